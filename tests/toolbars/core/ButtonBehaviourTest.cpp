/*
 * Drives toolbar buttons with simulated mouse and key input and checks their states, events,
 * menus, images and hover colours. Input is queued in screen coordinates and takes effect when
 * Pump() runs the message loop; handlers write to Log, which the tests compare in order. A click
 * that opens a menu returns only after the menu has closed, so the keys for it have to be placed
 * in MenuIdleHandler before the click.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>

#include "platform/framework/ActnList.h"
#include "platform/framework/Menus.h"

using namespace tbcore;

namespace {

class ButtonBehaviourTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    // Timers then follow AdvanceTestClock and not real time, which the hover test needs.
    UseTestClock(true);
    Log.clear();
    Form->Show();
    Pump();
  }
  void TearDown() override {
    // The handler is global, so it is cleared here to keep one test's keys from reaching a menu in
    // the next.
    MenuIdleHandler = nullptr;
    ToolBarFixture::TearDown();
  }
  // A button of its own size, named for the log.
  TAdvToolBarButton* Button(const std::string& Name) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetName(Name);
    // The left edge grows by one with each button already listed: 1000 with none, 1001 with one. A
    // later button therefore starts to the right of the earlier ones.
    B->SetBounds(1000 + static_cast<Integer>(Buttons.size()), 0, 23, 22);
    B->SetParent(TB);
    // Name is captured by value because the parameter is gone by the time a click arrives.
    B->OnClick = [this, Name](TObject*) { Log.push_back("click " + Name); };
    Buttons.push_back(B);
    Pump();
    return B;
  }
  static void Pump() { Application->ProcessMessages(); }
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  // Moves the pointer before pressing, as a real mouse would. The button stays held until Release,
  // which may be given another point to let go outside the control.
  static void Press(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    InputMouseDown(mbLeft, At(C, X, Y));
    Pump();
  }
  static void Release(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    InputMouseUp(mbLeft, At(C, X, Y));
    Pump();
  }
  static void ClickAt(TControl* C, int X = 5, int Y = 5) {
    Press(C, X, Y);
    Release(C, X, Y);
  }
  // Does not pump, because it is called from MenuIdleHandler while a menu is open and taking the
  // input.
  static void Key(Word K) {
    InputKeyDown(K);
    InputKeyUp(K);
  }
  std::vector<std::string> Log;
};

TEST_F(ButtonBehaviourTest, PressTracksThePointerAndClicksInsideOnly) {
  auto* B = Button("B");
  auto* Other = Button("Other");
  Press(B, 5, 5);
  EXPECT_EQ(B->GetState(), tbsPressed);
  EXPECT_TRUE(B->GetMousePressed());
  // Column 60 lies beyond the button, yet the held button still follows the pointer and comes up.
  InputMouseMove(At(B, 60, 5));
  Pump();
  EXPECT_EQ(B->GetState(), tbsUp) << "outside while held";
  // Rows run from 0 to height - 1, so this point is one row past the last and still counts as
  // inside.
  InputMouseMove(At(B, 6, B->GetHeight()));
  Pump();
  EXPECT_EQ(B->GetState(), tbsPressed) << "the bottom edge row counts as inside";
  Release(B, 60, 5);
  EXPECT_TRUE(Log.empty()) << "released outside: no click";
  EXPECT_FALSE(B->GetMousePressed());

  ClickAt(B);
  EXPECT_EQ(Log, std::vector<std::string>{"click B"});
  EXPECT_EQ(B->GetState(), tbsUp);
  // A click tells the toolbar: B is now the last to be hidden.
  ClickAt(Other);
  // Index 0 holds the button clicked most recently, here Other after B.
  EXPECT_EQ(TB->GetHidingOrder()[0], Other);

  // Disabled: nothing happens.
  B->SetEnabled(false);
  Pump();
  ClickAt(B);
  // The two entries are the earlier clicks on B and Other; the disabled button added none.
  EXPECT_EQ(Log.size(), 2u);
  EXPECT_EQ(B->GetState(), tbsDisabled) << "painted disabled";
}

TEST_F(ButtonBehaviourTest, GroupsCheckStyleAndDownStates) {
  auto* Plain = Button("Plain");
  Plain->SetDown(true);
  EXPECT_FALSE(Plain->GetDown()) << "a plain button in no group never stays down";

  auto* G1 = Button("G1");
  auto* G2 = Button("G2");
  G1->SetGroupIndex(1);
  G2->SetGroupIndex(1);
  ClickAt(G1);
  EXPECT_TRUE(G1->GetDown());
  EXPECT_EQ(G1->GetState(), tbsLatched);
  ClickAt(G2);
  EXPECT_TRUE(G2->GetDown());
  EXPECT_FALSE(G1->GetDown()) << "released by the other member";
  EXPECT_EQ(G1->GetState(), tbsUp);
  // Clicking the member that is already down changes no state but still raises OnClick, which is
  // why "click G2" appears three times in the log below.
  ClickAt(G2);
  EXPECT_TRUE(G2->GetDown()) << "the down member stays without AllowAllUp";
  // Set on G2 alone and read back from G1. From here on a click on the down member may release it
  // and leave the whole group up.
  G2->SetAllowAllUp(true);
  EXPECT_TRUE(G1->GetAllowAllUp()) << "the group shares AllowAllUp";
  ClickAt(G2);
  EXPECT_FALSE(G2->GetDown());
  EXPECT_EQ(Log, (std::vector<std::string>{"click G1", "click G2", "click G2", "click G2"}));

  // A check button toggles on every click and shows pressed while down.
  auto* C = Button("C");
  C->SetDropDownButton(true);
  C->SetStyle(tasCheck);
  EXPECT_FALSE(C->GetDropDownButton()) << "check style drops the drop-down part";
  // The order of the calls does not matter: check style clears the drop-down part that was set
  // before it and refuses one set after it.
  C->SetDropDownButton(true);
  EXPECT_FALSE(C->GetDropDownButton());
  ClickAt(C);
  EXPECT_TRUE(C->GetDown());
  Pump();
  // A check button that is down shows tbsPressed, where a grouped button that is down shows
  // tbsLatched.
  EXPECT_EQ(C->GetState(), tbsPressed);
  ClickAt(C);
  EXPECT_FALSE(C->GetDown());

  // An action's checked state reaches a linked button.
  auto* List = new TActionList(Form);
  auto* A = new TAction(Form);
  A->SetActionList(List);
  A->SetGroupIndex(1);
  A->SetImageIndex(3);
  // Linking carries the image index over even though the action list has no images. The action's
  // group equals the one G1 already had.
  G1->SetAction(A);
  EXPECT_EQ(G1->GetImageIndex(), 3) << "the action's image";
  EXPECT_EQ(G1->GetGroupIndex(), 1);
}

TEST_F(ButtonBehaviourTest, DropDownPartsAndMenusByMouseAndKeys) {
  auto* Menu = new TPopupMenu(Form);
  std::vector<std::string> Chosen;
  for (const char* Caption : {"First", "Second"}) {
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption(Caption);
    Item->OnClick = [&Chosen, Caption](TObject*) { Chosen.push_back(Caption); };
    Menu->GetItems()->Add(Item);
  }
  auto* D = Button("D");
  D->SetDropDownButton(true);
  D->SetDropDownMenu(Menu);
  // An ASSERT, because the clicks below aim by this width: 27 - 3 = 24 falls in the arrow part and
  // 3 falls outside it.
  ASSERT_EQ(D->GetWidth(), 27);
  D->OnDropDown = [this](TObject*) { Log.push_back("dropdown"); };
  std::vector<TPoint> Shown;
  std::vector<bool> OpenWhileShown;
  // Records the position and the open flag while the menu is up, since both can no longer be seen
  // once the click returns.
  Menu->OnPopup = [&](TObject*) {
    Shown.push_back(Menu->GetPopupPoint());
    OpenWhileShown.push_back(D->GetDropDownOpen());
  };
  // The arrow part opens the menu below the button; the keys choose an item.
  MenuIdleHandler = [] {
    // The first down key selects "First" and the second "Second", which return then chooses.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
  };
  ClickAt(D, D->GetWidth() - 3, 5);
  EXPECT_EQ(Log, std::vector<std::string>{"dropdown"});
  ASSERT_EQ(Shown.size(), 1u);
  // The button's position is relative to its toolbar, so the toolbar converts its lower left
  // corner to the screen.
  EXPECT_EQ(Shown[0], TB->ClientToScreen({D->GetLeft(), D->GetTop() + D->GetHeight()}));
  EXPECT_EQ(OpenWhileShown, std::vector<bool>{true});
  EXPECT_FALSE(D->GetDropDownOpen());
  EXPECT_EQ(Chosen, std::vector<std::string>{"Second"});
  // Elsewhere it is a plain button; without the split the whole button opens the menu.
  MenuIdleHandler = [] { Key(VK_ESCAPE); };
  ClickAt(D, 3, 5);
  EXPECT_EQ(Log.back(), "click D");
  D->SetDropDownSplit(false);
  ClickAt(D, 3, 5);
  EXPECT_EQ(Log.back(), "dropdown");
  // One popup from the arrow and one from the button without the split; the click at 3 with the
  // split on opened none.
  EXPECT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Chosen.size(), 1u) << "escape chose nothing";

  // A menu button opens its menu through its toolbar on the press.
  auto* M = new TAdvToolBarMenuButton(Form);
  M->SetCaption("File");
  M->SetShowCaption(true);
  M->SetDropDownMenu(Menu);
  M->SetBounds(3000, 0, 30, 22);
  M->SetParent(TB);
  Pump();
  MenuIdleHandler = [] {
    Key(VK_DOWN);
    Key(VK_RETURN);
  };
  // There is no release yet, so the third popup comes from the press alone. One down key and
  // return choose "First".
  Press(M, 4, 4);
  EXPECT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Chosen, (std::vector<std::string>{"Second", "First"}));
  EXPECT_EQ(M->GetState(), tbsUp) << "the toolbar hands the state back when the menu closes";
  Release(M, 4, 4);

  // A freed menu is forgotten.
  delete Menu;
  EXPECT_EQ(D->GetDropDownMenu(), nullptr);
  EXPECT_EQ(M->GetDropDownMenu(), nullptr);
  // With its menu gone the unsplit button still acts as a drop-down: the last log entry is not a
  // click.
  ClickAt(D, 3, 5);
  EXPECT_EQ(Log.back(), "dropdown");
}

TEST_F(ButtonBehaviourTest, HoverFollowsTheMouseAndTheLeaveTimer) {
  auto* B = Button("B");
  auto* C = Button("C");
  B->OnMouseEnter = [this](TObject*) { Log.push_back("enter"); };
  B->OnMouseLeave = [this](TObject*) { Log.push_back("leave"); };
  InputMouseMove(At(B, 5, 5));
  Pump();
  EXPECT_TRUE(B->GetHot());
  EXPECT_TRUE(B->GetMouseInControl());
  EXPECT_TRUE(B->GetLeaveTimer()->GetEnabled());
  EXPECT_EQ(TB->GetHotButton(), B);
  InputMouseMove(At(C, 5, 5));
  Pump();
  EXPECT_FALSE(B->GetHot());
  EXPECT_TRUE(C->GetHot());
  EXPECT_EQ(TB->GetHotButton(), C);
  EXPECT_EQ(Log, (std::vector<std::string>{"enter", "leave"}));
  // A missed leave is caught by the timer.
  InputMouseMove(At(B, 5, 5));
  Pump();
  // SetCursorPos stands in for a pointer that leaves without the button being told, so only the
  // leave timer can notice.
  SetCursorPos(0, 0);
  AdvanceTestClock(20);  // the system's timer resolution, not the button's 1 ms
  Pump();
  EXPECT_FALSE(B->GetHot());
  EXPECT_FALSE(B->GetMouseInControl());
  EXPECT_FALSE(B->GetLeaveTimer()->GetEnabled());
  // The log ends with the second "enter": the timer clears the hot state and stops itself without
  // raising OnMouseLeave.
  EXPECT_EQ(Log.back(), "enter") << "no event for the caught leave";
}

TEST_F(ButtonBehaviourTest, GlyphsImagesAndTheirOwners) {
  auto* B = Button("B");
  TBitmap G(2, 1);
  G.GetCanvas()->SetPixels(0, 0, clWhite);
  G.GetCanvas()->SetPixels(1, 0, clBlack);
  // Setting the glyph also produces the disabled one, with its range narrowed towards grey: white
  // goes from 255 to 223 and black from 0 to 96.
  B->SetGlyph(&G);
  EXPECT_EQ(B->GetGlyphDisabled()->GetCanvas()->GetPixels(0, 0), RGB(223, 223, 223));
  EXPECT_EQ(B->GetGlyphDisabled()->GetCanvas()->GetPixels(1, 0), RGB(96, 96, 96));

  auto* Images = new TCustomImageList(Form);
  Images->SetSize(16, 16);
  TB->SetImages(Images);
  B->SetImageIndex(0);
  // The toolbar drops its reference to the freed list, and the button's image index goes back to
  // -1 with it.
  delete Images;
  EXPECT_EQ(TB->GetImages(), nullptr);
  EXPECT_EQ(B->GetImageIndex(), -1);
  EXPECT_EQ(B->GetVersion(), "2.9.1.0");
}

TEST_F(ButtonBehaviourTest, MenuItemsAndMenuBarLooks) {
  auto* Main = new TMainMenu(Form);
  auto* Item = new TMenuItem(Main);
  Item->SetCaption("&File");
  Item->SetHint("File commands");
  Item->SetImageIndex(2);
  Item->SetEnabled(false);
  Main->GetItems()->Add(Item);
  auto* M = new TAdvToolBarMenuButton(Form);
  M->SetShowCaption(true);
  M->SetBounds(3000, 0, 30, 22);
  M->SetParent(TB);
  // Linking takes the caption, hint, image index and enabled state from the item, overriding what
  // the button had.
  M->SetMenuItem(Item);
  EXPECT_EQ(M->GetCaption(), "&File");
  EXPECT_EQ(M->GetHint(), "File commands");
  EXPECT_EQ(M->GetImageIndex(), 2);
  EXPECT_FALSE(M->GetEnabled());
  delete Item;
  EXPECT_EQ(M->GetMenuItem(), nullptr) << "a freed item is dropped";
  // The button took the disabled state from the item and has to be enabled again for the hover
  // check below.
  M->SetEnabled(true);

  // On a menu bar a hot menu button takes the menu styler's root item colours.
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  Office->SetStyle(bsOffice2003Olive);
  Panel->SetToolBarStyler(Office);
  TB->SetMenu(Main);
  TRootItem* Root = Office->GetActiveMenuStyler()->GetRootItem();
  // Guards the colour checks: with clNone there would be no hover colour to compare with.
  ASSERT_NE(Root->GetHoverColor(), clNone);
  InputMouseMove(At(M, 3, 3));
  Pump();
  ASSERT_TRUE(M->GetHot());
  auto S = Shot(M);
  // The corner pixel belongs to the border; the pixel at 2, 2 lies inside it, on the face.
  EXPECT_EQ(S->GetCanvas()->GetPixels(0, 0), Root->GetHoverBorderColor());
  const TColor Face = S->GetCanvas()->GetPixels(2, 2);
  // Compares the red channel only and allows a difference of 16, so 200 against 216 passes and 200
  // against 217 fails. ColorToRGB comes first because a system colour holds no red value to read.
  EXPECT_LE(std::abs(GetRValue(Face) - GetRValue(ColorToRGB(Root->GetHoverColor()))), 16);
}

}  // namespace
