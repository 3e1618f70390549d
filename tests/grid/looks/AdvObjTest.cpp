// The grid's helper objects: notifying integer lists and the sort column list, the owning
// control list, picture file references, the move arrows, the floating header caption and the
// styled grid button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "support/PixelSupport.h"
#include "support/TestSupport.h"

namespace {

// ---- TIntList ----

TEST(IntListTest, CommaTextAndNotifications) {
  // Values are added one at a time and Text is the comma form they must give. Text is also read
  // back in the round trip, so it has to be written just as the list writes it, without spaces or
  // quotes.
  struct Case {
    std::vector<Integer> Values;
    const char* Text;
  };
  const Case Cases[] = {{{3, 1, 2}, "3,1,2"}, {{}, ""}, {{-5, 0, 2147483647}, "-5,0,2147483647"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    // The two constructor arguments come back as Col and Row in every notification, so the handler
    // below expects 4 and 7 whichever item was added.
    TIntList L(4, 7);
    int Calls = 0;
    L.OnChange = [&](TObject* S, Integer Col, Integer Row) {
      EXPECT_EQ(S, &L);
      EXPECT_EQ(Col, 4);
      EXPECT_EQ(Row, 7);
      ++Calls;
    };
    for (Integer V : C.Values) L.Add(V);
    EXPECT_EQ(Calls, static_cast<int>(C.Values.size()));
    EXPECT_EQ(L.GetCommaText(), C.Text);
    // Round trip: cleared silently, one notification per item.
    TIntList M(0, 0);
    // 99 goes in before the handler is hooked, so it is not counted. It gives SetCommaText
    // something to clear: for the empty text the list must end up empty with no call at all.
    M.Add(99);
    int MCalls = 0;
    M.OnChange = [&](TObject*, Integer, Integer) { ++MCalls; };
    M.SetCommaText(C.Text);
    EXPECT_EQ(M.GetCommaText(), C.Text);
    EXPECT_EQ(MCalls, static_cast<int>(C.Values.size()));
  }
}

TEST(IntListTest, OperationsNotifyExceptInsert) {
  TIntList L(0, 0);
  int Calls = 0;
  L.OnChange = [&](TObject*, Integer, Integer) { ++Calls; };
  EXPECT_EQ(L.Add(10), 0);
  EXPECT_EQ(L.Add(20), 1);
  L.Insert(0, 5);  // silent
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(L.GetCommaText(), "5,10,20");
  // The insert moved 10 from index 0 to index 1, so this replaces 10 and leaves 5,11,20.
  L.SetItem(1, 11);
  EXPECT_EQ(Calls, 3);
  EXPECT_TRUE(L.Has(11));
  EXPECT_FALSE(L.Has(10));
  L.Remove(42);  // absent: nothing, no notification
  EXPECT_EQ(Calls, 3);
  // The list becomes 5,11,20,5. Remove searches from the front and takes index 0, so the 5 at the
  // end survives.
  L.Add(5);
  L.Remove(5);  // only the first of two
  EXPECT_EQ(L.GetCommaText(), "11,20,5");
  L.Delete(0);
  EXPECT_EQ(L.GetCommaText(), "20,5");
  // Six calls: the first two Adds, SetItem, the third Add, the Remove that found its value, and
  // Delete. The Insert and the Remove of 42 contribute none.
  EXPECT_EQ(Calls, 6);
}

TEST(IntListTest, BoundsAndBadCommaText) {
  TIntList L(0, 0);
  L.Add(1);
  // With one item the only valid index is 0, so the index equal to the count must throw, as must a
  // negative one.
  EXPECT_THROW(L.GetItem(1), EListError);
  EXPECT_THROW(L.GetItem(-1), EListError);
  EXPECT_THROW(L.SetItem(5, 0), EListError);
  EXPECT_THROW(L.Delete(1), EListError);
  // The calls that threw must leave the list as it was.
  EXPECT_EQ(L.GetCommaText(), "1");
  // The items before the bad one stay.
  EXPECT_THROW(L.SetCommaText("4,x,6"), EConvertError);
  // The old 1 is cleared first, then items are converted from left to right: 4 is stored before x
  // throws, and 6 is not reached. A failed call therefore does not restore the old contents.
  EXPECT_EQ(L.GetCommaText(), "4");
  // Quotes round an item and a space after the comma are accepted on reading, and the text written
  // back has neither.
  L.SetCommaText("\"7\", 8");
  EXPECT_EQ(L.GetCommaText(), "7,8");
}

// ---- TSortIndexList ----

TEST(SortIndexListTest, DirectionBitAndLookup) {
  TSortIndexList L;
  int Calls = 0;
  L.OnChange = [&](TObject*, Integer, Integer) { ++Calls; };
  // The direction lives in the top bit of the stored item: descending sets it, so column 2 is held
  // as 0x80000002, while ascending column 5 is held as plain 5.
  L.AddSortColumn(2, false);
  L.AddSortColumn(5, true);
  // A descending item is negative as a signed Integer, so it is compared as an unsigned value.
  EXPECT_EQ(static_cast<uint32_t>(L.GetItem(0)), 0x80000002u);
  EXPECT_EQ(L.GetItem(1), 5);
  struct Case {
    Integer Col, Index;
  };
  // The lookup must ignore the direction bit, or descending column 2 would not be found at index
  // 0. Column 0 is tried as well, since it is absent but a legal column number.
  for (const Case& C : {Case{2, 0}, Case{5, 1}, Case{7, -1}, Case{0, -1}}) EXPECT_EQ(L.IndexOfColumn(C.Col), C.Index);
  EXPECT_EQ(L.GetSortColumn(0), 2);
  EXPECT_FALSE(L.GetSortAscending(0));
  // The argument is a column number, not an index. Toggling flips the top bit in place, so the
  // item keeps its position in the sort order.
  L.ToggleSortDirection(2);
  EXPECT_EQ(L.GetItem(0), 2);
  EXPECT_TRUE(L.GetSortAscending(0));
  // Two added columns and one toggle, each notifying once.
  EXPECT_EQ(Calls, 3);
  L.ToggleSortDirection(7);  // absent: nothing
  EXPECT_EQ(Calls, 3);
  EXPECT_EQ(L.GetCommaText(), "2,5");
}

// ---- TControlList ----

struct CountedItem : TControlItem {
  // The counter is held by reference and raised in the destructor, so it must outlive every item.
  // The 1 and 2 handed to the base are what the test reads back as X and Y.
  CountedItem(int& C) : TControlItem(1, 2, nullptr), Count(C) {}
  ~CountedItem() override { ++Count; }
  int& Count;
};

TEST(ControlListTest, OwnsItsEntries) {
  // Declared outside the inner block, so that the count can still be read once the list's
  // destructor has run.
  int Freed = 0;
  {
    TControlList L;
    L.Add(new CountedItem(Freed));
    L.Add(new CountedItem(Freed));
    L.Add(new CountedItem(Freed));
    EXPECT_EQ(L.GetItem(1)->X, 1);
    EXPECT_EQ(L.GetItem(1)->Y, 2);
    L.Delete(0);
    EXPECT_EQ(Freed, 1);
    EXPECT_EQ(L.GetCount(), 2);
    // Two entries are left, so index 5 is out of range. It must throw without freeing an entry,
    // which the unchanged count confirms.
    EXPECT_THROW(L.Delete(5), EListError);
    EXPECT_EQ(Freed, 1);
  }
  // One entry was freed by Delete and the other two by the list's destructor. A count above three
  // would mean that an entry was freed twice.
  EXPECT_EQ(Freed, 3);
}

// ---- TFilePicture ----

TEST(FilePictureTest, SizeReadAndDrawnStretched) {
  const std::string Path = OutputPath("filepicture-source.bmp");
  {
    // Writes the source picture, 6 by 4 pixels of plain red, so that the test needs no file
    // prepared beforehand.
    TPicture P;
    TBitmap* B = P.GetBitmap();
    B->SetSize(6, 4);
    B->GetCanvas()->GetBrush()->SetColor(clRed);
    B->GetCanvas()->FillRect(TRect{0, 0, 6, 4});
    P.SaveToFile(Path);
  }
  TFilePicture F;
  // The null canvas proves the point: with an empty name Draw has to return before it uses the
  // canvas.
  F.Draw(nullptr, TRect{0, 0, 1, 1});  // no name: nothing drawn, nothing touched
  F.SetFilename(Path);
  EXPECT_EQ(F.GetWidth(), 6);
  EXPECT_EQ(F.GetHeight(), 4);
  TBitmap Out;
  Out.SetSize(40, 40);
  Out.GetCanvas()->GetBrush()->SetColor(clWhite);
  Out.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
  F.Draw(Out.GetCanvas(), TRect{5, 5, 35, 25});
  // The 6 by 4 picture must fill the whole 30 by 20 target, neither keeping its own size nor
  // spilling over the edge.
  EXPECT_EQ(InkBounds(&Out, clWhite), (TRect{5, 5, 35, 25}));
  EXPECT_EQ(Out.GetCanvas()->GetPixels(20, 15), clRed);

  TFilePicture Copy;
  Copy.Assign(&F);
  EXPECT_EQ(Copy.GetFilename(), Path);
  EXPECT_EQ(Copy.GetWidth(), 6);
  EXPECT_EQ(Copy.GetHeight(), 4);

  // A missing file fails both when named and when painted.
  TFilePicture Missing;
  EXPECT_ANY_THROW(Missing.SetFilename(OutputPath("no-such-picture.png")));
  // The name is kept even though setting it threw, which is why the Draw below fails on the same
  // file instead of returning early as it does for an empty name.
  EXPECT_EQ(Missing.GetFilename(), OutputPath("no-such-picture.png"));
  EXPECT_ANY_THROW(Missing.Draw(Out.GetCanvas(), TRect{0, 0, 5, 5}));
}

// ---- Windows of the grid ----

class GridHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a reset application, and TearDown resets it again, so forms and state
    // do not carry over from one test to the next.
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { ResetApplication(); }
  TForm* Form = nullptr;
};

TEST_F(GridHelpersTest, GridCreatesArrowsAndCaptionHidden) {
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  Form->Show();
  Application->ProcessMessages();
  // The index is the arrow's direction, and the tips show which is which: 0 points up with its tip
  // at (5,0), 1 down at (5,8), 2 right at (8,5) and 3 left at (0,5).
  const std::vector<std::vector<TPoint>> Expected = {
      {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}},
      {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}},
      {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}},
      {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}}};
  for (Integer d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    TArrowWindow* A = G->GetArrowWindow(d);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->GetDirection(), d);
    EXPECT_EQ(A->GetColor(), RGB(0, 255, 0));
    EXPECT_FALSE(A->GetVisible());
    EXPECT_EQ(A->GetOwner(), G);
    EXPECT_EQ(A->GetParent(), G);
    EXPECT_EQ(TArrowWindow::ArrowPoints(d), Expected[d]);
    // WS_VISIBLE is masked out, and what is left must be exactly WS_POPUP. The arrow is thus a
    // top-level popup without border or child style, although its Parent is the grid.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(A->GetHandle(), GWL_STYLE)) & ~WS_VISIBLE, WS_POPUP);
  }
  // There are four directions, 0 to 3; an index past them gives null instead of throwing.
  EXPECT_EQ(G->GetArrowWindow(4), nullptr);
  ASSERT_NE(G->GetPopupButton(), nullptr);
  EXPECT_FALSE(G->GetPopupButton()->GetVisible());
  EXPECT_EQ(G->GetPopupButton()->GetColor(), clBtnFace);
  EXPECT_EQ(G->GetPopupButton()->GetGradFrom(), clNone);
}

// ---- TPopupButton ----

TEST(PopupButtonTest, PlainCaptionAndMiniHtml) {
  TPopupButton P(nullptr);
  P.SetBounds(0, 0, 120, 22);
  P.GetFont()->SetColor(clBlack);
  // Paints the button on a fresh bitmap and returns the bounds of what differs from the button
  // face, with the top-left pixel. The caption and flat setting stay on P afterwards, and the
  // later direct PaintTo calls rely on that.
  auto Ink = [&](const std::string& Caption, bool Flat) {
    P.SetCaption(Caption);
    P.SetFlat(Flat);
    TBitmap B;
    B.SetSize(120, 22);
    P.PaintTo(B.GetCanvas(), TRect{0, 0, 120, 22});
    return std::make_pair(InkBounds(&B, ColorToRGB(clBtnFace)), B.GetCanvas()->GetPixels(0, 0));
  };
  const auto Plain = Ink("Name", true);
  const auto Html = Ink("<b>Name</b>", true);
  const auto Tags = Ink("<b>Name", true);  // no closing tag: plain text, tags and all
  EXPECT_GT(Plain.first.Width(), 10);
  // Centred plain text.
  EXPECT_NEAR(Plain.first.Left + Plain.first.Right, 120, 3);
  // Mini-HTML starts at the left and shows the word, not its tags.
  EXPECT_LT(Html.first.Left, Plain.first.Left);
  EXPECT_LT(Html.first.Width(), Tags.first.Width());
  // Seven characters are drawn instead of four, so the text must be clearly wider than the plain
  // word; half as much again leaves room for narrow letters.
  EXPECT_GT(Tags.first.Width(), Plain.first.Width() * 3 / 2);
  // The 3D frame: white top-left, grey bottom-right.
  const auto Framed = Ink("", false);
  EXPECT_EQ(Framed.second, clWhite);
  TBitmap B;
  B.SetSize(120, 22);
  // P still has the empty caption and the 3D frame from the last Ink call, so the bottom-right
  // corner at (119,21) shows the frame alone.
  P.PaintTo(B.GetCanvas(), TRect{0, 0, 120, 22});
  EXPECT_EQ(B.GetCanvas()->GetPixels(119, 21), RGB(128, 128, 128));
  // Gradient top to bottom.
  P.SetFlat(true);
  P.SetGradFrom(0xC0C0C0);
  P.SetGradTo(clWhite);
  P.PaintTo(B.GetCanvas(), TRect{0, 0, 120, 22});
  // The limits leave a little slack for how the gradient is stepped: the top row may be slightly
  // lighter than 0xC0, and the bottom row need not reach full white.
  EXPECT_LE(GetRValue(B.GetCanvas()->GetPixels(60, 0)), 0xC4);
  EXPECT_GT(GetRValue(B.GetCanvas()->GetPixels(60, 21)), 0xF0);
}

// ---- TAdvGridButton ----

class TestButton : public TAdvGridButton {
 public:
  using TAdvGridButton::TAdvGridButton;
  using TAdvGridButton::MouseDown;
  using TAdvGridButton::MouseUp;
  // Calls the two mouse handlers directly, with the press and the release at the same point in the
  // button's own coordinates. A point outside the button therefore tests a release outside it.
  void ClickAt(int X, int Y) {
    MouseDown(mbLeft, {}, X, Y);
    MouseUp(mbLeft, {}, X, Y);
  }
};

TEST_F(GridHelpersTest, ButtonDefaults) {
  TAdvGridButton B(nullptr);
  EXPECT_EQ(B.GetWidth(), 22);
  EXPECT_EQ(B.GetHeight(), 23);
  EXPECT_TRUE(B.GetFlat());
  EXPECT_TRUE(B.GetShaded());
  EXPECT_EQ(B.GetColor(), clBtnFace);
  EXPECT_EQ(B.GetColorHot(), 0x00CAC7C7);
  EXPECT_EQ(B.GetColorDown(), 0x00D8D3D2);
  EXPECT_EQ(B.GetColorChecked(), clGray);
  EXPECT_EQ(B.GetMargin(), -1);
  EXPECT_EQ(B.GetSpacing(), 4);
  EXPECT_EQ(B.GetLayout(), blGlyphLeft);
  EXPECT_EQ(B.GetStyle(), tasButton);
  EXPECT_TRUE(B.ControlStyle.Contains(csCaptureMouse));
  EXPECT_TRUE(B.ControlStyle.Contains(csDoubleClicks));
  B.SetMargin(-2);  // below -1: ignored
  EXPECT_EQ(B.GetMargin(), -1);
  B.SetMargin(3);
  EXPECT_EQ(B.GetMargin(), 3);
}

TEST_F(GridHelpersTest, DownNeedsAGroupOrTheCheckStyle) {
  TAdvGridButton B(Form);
  B.SetParent(Form);
  // With no group index and the plain button style there is nothing to hold the button down, so
  // the request is dropped.
  B.SetDown(true);
  EXPECT_FALSE(B.GetDown());
  B.SetStyle(tasCheck);
  B.SetDown(true);
  EXPECT_TRUE(B.GetDown());
  B.SetDown(false);
  EXPECT_FALSE(B.GetDown());
}

TEST_F(GridHelpersTest, GroupButtonsAreExclusive) {
  auto* A = new TestButton(Form);
  auto* B = new TestButton(Form);
  auto* Other = new TestButton(Form);
  for (auto* X : {A, B, Other}) X->SetParent(Form);
  A->SetGroupIndex(1);
  B->SetGroupIndex(1);
  Other->SetGroupIndex(2);
  // Put down first, so that the check further on can show that changes in group 1 leave group 2
  // alone.
  Other->SetDown(true);
  A->SetDown(true);
  EXPECT_EQ(A->GetState(), bsExclusive);
  B->SetDown(true);
  EXPECT_FALSE(A->GetDown());
  EXPECT_TRUE(B->GetDown());
  EXPECT_TRUE(Other->GetDown());  // another group
  B->SetDown(false);              // AllowAllUp off: ignored
  EXPECT_TRUE(B->GetDown());
  // AllowAllUp travels to the group's other buttons.
  B->SetAllowAllUp(true);
  // Putting A down also raises B. Once A is released as well, the whole group is up, and the click
  // below starts from a raised B.
  A->SetDown(true);
  EXPECT_TRUE(A->GetAllowAllUp());
  A->SetDown(false);
  EXPECT_FALSE(A->GetDown());
  // A click inside a group button puts it down and clicks.
  int Clicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  B->ClickAt(5, 5);
  EXPECT_TRUE(B->GetDown());
  EXPECT_EQ(Clicks, 1);
  B->ClickAt(50, 50);  // released outside: no click, stays down
  EXPECT_TRUE(B->GetDown());
  EXPECT_EQ(B->GetState(), bsExclusive);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(GridHelpersTest, GroupButtonsFollowTheirActionsAndOnlyTheirOwnKind) {
  // Two actions of one group: checking one puts its button down and the other's up, as it
  // unchecks the other action. A speed button of the same group number is no member.
  auto* List = new TActionList(Form);
  TAction* Actions[2];
  TestButton* Buttons[2];
  for (int i = 0; i < 2; ++i) {
    Actions[i] = new TAction(Form);
    Actions[i]->SetActionList(List);
    Actions[i]->SetGroupIndex(1);
    Buttons[i] = new TestButton(Form);
    Buttons[i]->SetParent(Form);
    Buttons[i]->SetGroupIndex(1);
    Buttons[i]->SetAllowAllUp(true);
    Buttons[i]->SetAction(Actions[i]);
  }
  auto* Speed = new TSpeedButton(Form);
  Speed->SetParent(Form);
  Speed->SetGroupIndex(1);
  // Down before either action is checked: if the grid buttons treated it as a member of their
  // group, the first SetChecked would raise it.
  Speed->SetDown(true);
  Actions[0]->SetChecked(true);
  EXPECT_TRUE(Buttons[0]->GetDown());
  EXPECT_TRUE(Speed->GetDown()) << "another kind's group";
  Actions[1]->SetChecked(true);
  EXPECT_FALSE(Buttons[0]->GetDown());
  EXPECT_TRUE(Buttons[1]->GetDown());
  EXPECT_FALSE(Actions[0]->GetChecked());
  // Released by a member, a button clears its action.
  Buttons[0]->SetDown(true);
  // Button 1 goes up because its neighbour went down, not through its own action, yet that action
  // must be unchecked too, or the two would disagree.
  EXPECT_FALSE(Buttons[1]->GetDown());
  EXPECT_FALSE(Actions[1]->GetChecked());
  // The group follows the action while the button kept the action's group.
  Actions[0]->SetGroupIndex(3);
  EXPECT_EQ(Buttons[0]->GetGroupIndex(), 3);
}

TEST_F(GridHelpersTest, CheckStyleTogglesAndDropDownPartDoesNotClick) {
  auto* B = new TestButton(Form);
  B->SetParent(Form);
  B->SetStyle(tasCheck);
  int Clicks = 0, Drops = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  B->OnDropDown = [&](TObject*) { ++Drops; };
  // The button starts up and each click flips it, so three clicks give down, up, down. OnClick
  // fires on all three, including the one that releases it.
  const bool Expected[] = {true, false, true};
  for (bool E : Expected) {
    B->ClickAt(5, 5);
    EXPECT_EQ(B->GetDown(), E);
  }
  EXPECT_EQ(Clicks, 3);
  B->SetStyle(tasButton);
  B->SetDropDownButton(true);
  // At a width of 60 the drop-down part starts at x = 60 - 12 = 48, so 55 falls inside it and 47
  // is the last pixel of the clicking part.
  B->SetWidth(60);
  B->ClickAt(55, 5);  // the right 12 pixels
  EXPECT_EQ(Drops, 1);
  EXPECT_EQ(Clicks, 3);
  B->ClickAt(47, 5);  // just left of them
  EXPECT_EQ(Drops, 1);
  EXPECT_EQ(Clicks, 4);
}

// The drop-down part's menu opens below the button, or above it where the screen has no room
// below, and never over it.
TEST_F(GridHelpersTest, TheDropDownMenuOpensClearOfTheButton) {
  const TRect Scr = GetWorkArea();
  auto* Menu = new TPopupMenu(Form);
  // Twenty items make the menu far taller than the space left under the button at the screen's
  // bottom, which forces the case where it must open above.
  for (int I = 0; I < 20; ++I) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption("Item " + std::to_string(I + 1));
    Menu->GetItems()->Add(Item);
  }
  auto* B = new TestButton(Form);
  B->SetParent(Form);
  B->SetDropDownButton(true);
  B->SetDropDownMenu(Menu);
  B->SetBounds(10, 10, 60, 24);
  const struct {
    const char* Name;
    int FormTop;
  } Places[] = {{"at the screen's top", Scr.Top}, {"at the screen's bottom", Scr.Bottom - 60}};
  for (const auto& P : Places) {
    SCOPED_TRACE(P.Name);
    Form->SetBounds(Scr.Left + 100, P.FormTop, 300, 60);
    Form->Show();
    Application->ProcessMessages();
    TRect Popup{};
    // The menu is on screen only while ClickAt runs, so its rectangle is taken from inside the
    // idle handler. CancelMenu then closes it so that ClickAt can return.
    MenuIdleHandler = [&] {
      if (GetMenuPopupCount() > 0) GetWindowRect(GetMenuPopupWindow(1), &Popup);
      CancelMenu();
    };
    B->ClickAt(55, 5);
    // The handler refers to Popup, which lives for one pass of the loop, so it is removed before
    // that pass ends.
    MenuIdleHandler = nullptr;
    const TPoint At = B->ClientToScreen({0, 0});
    const TRect Btn = Bounds(At.X, At.Y, B->GetWidth(), B->GetHeight());
    // Without this check a menu that did not open would pass: an empty Popup has Bottom 0, which
    // counts as above a button lying lower on the screen.
    ASSERT_GT(Popup.Height(), 0) << "the menu opened";
    EXPECT_TRUE(Popup.Bottom <= Btn.Top || Popup.Top >= Btn.Bottom)
        << "the menu (" << Popup.Top << ".." << Popup.Bottom << ") covers its button (" << Btn.Top << ".." << Btn.Bottom << ")";
  }
}

// Makes a glyph with a 2-pixel border of Back round a block of Ink, so the corners hold the
// background and the middle the ink. The caller owns the bitmap.
std::unique_ptr<TBitmap> SquareGlyph(int W, int H, TColor Back, TColor Ink) {
  auto G = std::make_unique<TBitmap>();
  G->SetSize(W, H);
  G->GetCanvas()->GetBrush()->SetColor(Back);
  G->GetCanvas()->FillRect(TRect{0, 0, W, H});
  G->GetCanvas()->GetBrush()->SetColor(Ink);
  G->GetCanvas()->FillRect(TRect{2, 2, W - 2, H - 2});
  return G;
}

TEST_F(GridHelpersTest, GlyphPlacementDisabledGreyAndShadow) {
  TAdvGridButton B(nullptr);
  B.SetBounds(0, 0, 80, 24);
  auto G = SquareGlyph(10, 10, clFuchsia, RGB(30, 60, 90));
  B.SetGlyph(G.get());
  // The disabled copy is grey: ((r + g + b) / 3) / 2 + 96.
  EXPECT_EQ(B.GetGlyphDisabled()->GetCanvas()->GetPixels(5, 5), RGB(126, 126, 126));
  // Fuchsia gives 510 / 3 = 170, then 85, then 181: the disabled copy greys the background too,
  // unlike the shadow. The ink above gives 180 / 3 = 60, then 30, then 126.
  const Integer FuchsiaGrey = ((255 + 0 + 255) / 3) / 2 + 96;
  EXPECT_EQ(B.GetGlyphDisabled()->GetCanvas()->GetPixels(0, 0), RGB(FuchsiaGrey, FuchsiaGrey, FuchsiaGrey));
  // The shadow keeps the transparent colour and greys the rest.
  B.SetShaded(true);
  EXPECT_EQ(B.GetShadow()->GetCanvas()->GetPixels(0, 9), clFuchsia);
  EXPECT_EQ(B.GetShadow()->GetCanvas()->GetPixels(5, 5), RGB(128, 128, 128));

  TBitmap Out;
  Out.SetSize(80, 24);
  B.PaintTo(Out.GetCanvas());
  EXPECT_EQ(B.GetGlyphPos(), (TPoint{0, 0}));  // no caption
  EXPECT_EQ(Out.GetCanvas()->GetPixels(5, 5), RGB(30, 60, 90));

  // With a caption the glyph and caption are centred as a pair (Margin -1, Spacing 4).
  B.SetCaption("Go");
  B.PaintTo(Out.GetCanvas());
  const TRect T = B.GetCaptionRect();
  const TPoint P = B.GetGlyphPos();
  // The glyph is 10 pixels wide, so P.X + 10 is its right edge and the difference is the Spacing.
  EXPECT_EQ(T.Left - (P.X + 10), 4);
  // The flat frame takes 2 pixels on each side.
  EXPECT_NEAR(P.X - 2, 78 - T.Right, 1);
  // The frame leaves 24 - 4 = 20 pixels of height, so the glyph sits (20 - 10 + 1) / 2 = 5 below
  // the frame, at y = 7.
  EXPECT_EQ(P.Y, 2 + (20 - 10 + 1) / 2);
  B.SetLayout(blGlyphRight);
  B.PaintTo(Out.GetCanvas());
  EXPECT_EQ(B.GetGlyphPos().X - B.GetCaptionRect().Right, 4);
}

TEST_F(GridHelpersTest, FlatFaceColoursByState) {
  TAdvGridButton B(nullptr);
  B.SetBounds(0, 0, 30, 20);
  B.SetColor(0x00DDEEFF);
  B.SetBorderColor(clNavy);
  TBitmap Out;
  Out.SetSize(30, 20);
  B.PaintTo(Out.GetCanvas());
  EXPECT_EQ(Out.GetCanvas()->GetPixels(15, 10), 0x00DDEEFF);
  EXPECT_EQ(Out.GetCanvas()->GetPixels(1, 10), clNavy);  // R shrank by 1: outline at x = 1
  B.SetStyle(tasCheck);
  B.SetDown(true);
  B.PaintTo(Out.GetCanvas());
  // A checked button takes ColorChecked, clGray by default, in place of the Color set above.
  EXPECT_EQ(Out.GetCanvas()->GetPixels(15, 10), ColorToRGB(clGray));
  B.SetColorCheckedTo(clWhite);
  B.PaintTo(Out.GetCanvas());
  // With ColorCheckedTo set the checked face runs from grey to white down the button, so a row
  // near the top and one near the bottom must differ.
  EXPECT_NE(Out.GetCanvas()->GetPixels(15, 2), Out.GetCanvas()->GetPixels(15, 17));  // a gradient
}

TEST(GridButtonSchemeTest, SchemeColours) {
  struct Case {
    Integer Scheme;
    TColor Color, ColorTo, Hot, Down, Checked, Border;
  };
  // Schemes 1 to 3 differ only in the two face colours; their hot, down, checked and border
  // colours are the same.
  const Case Cases[] = {
      {0, clBtnFace, clNone, 0x00EED2C1, 0x00E2B598, 0x00E8E6E1, 0x00C56A31},
      {1, 0x00FDEADA, 0x00E4AE88, 0x00CCF4FF, 0x004E91FE, 0x008ED3FF, clBlack},
      {2, 0x00CFF0EA, 0x008CC0B1, 0x00CCF4FF, 0x004E91FE, 0x008ED3FF, clBlack},
      {3, 0x00ECE2E1, 0x00B39698, 0x00CCF4FF, 0x004E91FE, 0x008ED3FF, clBlack},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Scheme);
    TAdvGridButton B(nullptr);
    // Flat, Rounded and BorderColor are first set to the opposite of what is expected below, so
    // the checks prove that SetColorScheme itself resets them.
    B.SetFlat(false);
    B.SetRounded(true);
    B.SetBorderColor(clRed);
    B.SetColorScheme(C.Scheme);
    EXPECT_EQ(B.GetColor(), C.Color);
    EXPECT_EQ(B.GetColorTo(), C.ColorTo);
    EXPECT_EQ(B.GetColorHot(), C.Hot);
    EXPECT_EQ(B.GetColorDown(), C.Down);
    EXPECT_EQ(B.GetColorChecked(), C.Checked);
    EXPECT_EQ(B.GetBorderHotColor(), C.Border);
    EXPECT_EQ(B.GetBorderDownColor(), C.Border);
    EXPECT_EQ(B.GetBorderColor(), clNone);
    EXPECT_FALSE(B.GetRounded());
    EXPECT_TRUE(B.GetFlat());
  }
  struct Name {
    const char* N;
    Integer S;
  };
  // Names are matched with their case, so normalcolor is unknown; unknown and empty names fall
  // back to scheme 0.
  for (const Name& N : {Name{"NormalColor", 1}, Name{"HomeStead", 2}, Name{"Metallic", 3}, Name{"normalcolor", 0},
                        Name{"Royale", 0}, Name{"", 0}})
    EXPECT_EQ(XPColorSchemeOfName(N.N), N.S) << N.N;
  EXPECT_EQ(GetXPColorScheme(), 0);  // no visual styles on this platform
  TAdvGridButton B(nullptr);
  B.SetAutoThemeAdapt(true);
  // Turning the adaption on applies the current scheme at once: this is the hot colour of scheme
  // 0, not the 0x00CAC7C7 a new button starts with.
  EXPECT_EQ(B.GetColorHot(), 0x00EED2C1);
}

}  // namespace
