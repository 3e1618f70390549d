#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/framework/Menus.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"

namespace {

// The program's main menu: captions, hints, shortcuts and enabled states.
struct TProgramMenu {
  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  std::map<std::string, TMenuItem*> Items;
  std::vector<std::string> Log;  // names of clicked items, with "(open)" when a menu was still open
};

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    ResetApplication();
  }
  static void Pump() { Application->ProcessMessages(); }
  static void Key(Word K) {
    InputKeyDown(K);
    InputKeyUp(K);
    Pump();
  }
  static void Chord(Word Mod1, Word K, Word Mod2 = 0) {
    InputKeyDown(Mod1);
    if (Mod2) InputKeyDown(Mod2);
    InputKeyDown(K);
    InputKeyUp(K);
    if (Mod2) InputKeyUp(Mod2);
    InputKeyUp(Mod1);
    Pump();
  }
  static TPoint Center(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  static void Click(TPoint P) {
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    Pump();
  }
  static TRect ItemRect(HWND W, TMenuItem* Parent, int Index) {
    TRect R;
    EXPECT_TRUE(GetMenuItemRect(W, Parent, Index, &R));
    return R;
  }

  TMenuItem* Add(TProgramMenu& P, TMenuItem* Parent, const std::string& Name, const std::string& Caption,
                 const std::string& Hint = "", TShortCut SC = 0, bool Enabled = true) {
    auto* I = new TMenuItem(P.Form);
    I->SetName(Name);
    I->SetCaption(Caption);
    I->SetHint(Hint);
    I->SetShortCut(SC);
    I->SetEnabled(Enabled);
    I->OnClick = [&P, Name](TObject*) { P.Log.push_back(Name + (MenuIsActive() ? "(open)" : "")); };
    Parent->Add(I);
    P.Items[Name] = I;
    return I;
  }

  // A shown form without a menu bar, and a popup menu of the form with the tree's two items.
  TPopupMenu* FormWithContextMenu(TProgramMenu& P) {
    P.Form = new TForm(Application);
    P.Form->SetBounds(100, 100, 300, 200);
    P.Form->Show();
    auto* Popup = new TPopupMenu(P.Form);
    Add(P, Popup->GetItems(), "AddItem1", "Add Item");
    Add(P, Popup->GetItems(), "RemoveItem1", "Remove Item");
    return Popup;
  }

  void Build(TProgramMenu& P) {
    P.Form = new TForm(Application);
    P.Form->SetCaption("Quenlow");
    P.Form->SetBounds(100, 80, 480, 300);
    P.Menu = new TMainMenu(P.Form);
    TMenuItem* Root = P.Menu->GetItems();
    TMenuItem* File = Add(P, Root, "File1", "&File");
    File->OnClick = nullptr;
    Add(P, File, "New1", "&New", "Create a New Project", ShortCut('N', {ssCtrl}));
    Add(P, File, "Open1", "&Open...", "Open an existing Project", ShortCut('O', {ssCtrl}));
    Add(P, File, "RecentProjects1", "Recent Projects", "Reopen a previously opened Project");
    Add(P, File, "N1", "-");
    Add(P, File, "Save1", "&Save", "Save the current Project", ShortCut('S', {ssCtrl}), false);
    Add(P, File, "SaveAs1", "Save &As...", "", ShortCut('S', {ssCtrl, ssAlt}), false);
    Add(P, File, "N2", "-");
    Add(P, File, "Exit1", "E&xit", "", ShortCut('E', {ssCtrl}));
    TMenuItem* Run = Add(P, Root, "Run1", "Run");
    Run->OnClick = nullptr;
    Add(P, Run, "RunScript1", "Run Script with Ondrel", "", 0, false);
    TMenuItem* View = Add(P, Root, "View1", " View");
    View->OnClick = nullptr;
    Add(P, View, "ShowHideDescriptionPanel1", "Show Description Panel", "", ShortCut('D', {ssCtrl}), false);
    Add(P, View, "ShowHideProjectStatusPanel1", "Show Project Status Panel", "", ShortCut('P', {ssCtrl}), false);
    TMenuItem* Help = Add(P, Root, "Help1", "Help");
    Help->OnClick = nullptr;
    Add(P, Help, "QuenlowHelp1", "Quenlow Help", "", ShortCut('H', {ssCtrl}));
    Add(P, Help, "N3", "-");
    Add(P, Help, "About1", "About ...", "", ShortCut('A', {ssCtrl}));
    P.Form->SetMenu(P.Menu);
    P.Form->Show();
    Pump();
  }
};

TEST_F(MenusTest, ShortCutValuesAndTexts) {
  struct {
    Word Key;
    TShiftState Shift;
    int Value;
    const char* Text;
  } Cases[] = {
      {'N', {ssCtrl}, 16462, "Ctrl+N"},       {'O', {ssCtrl}, 16463, "Ctrl+O"},
      {'S', {ssCtrl}, 16467, "Ctrl+S"},       {'S', {ssCtrl, ssAlt}, 49235, "Ctrl+Alt+S"},
      {'E', {ssCtrl}, 16453, "Ctrl+E"},       {'D', {ssCtrl}, 16452, "Ctrl+D"},
      {'P', {ssCtrl}, 16464, "Ctrl+P"},       {'H', {ssCtrl}, 16456, "Ctrl+H"},
      {'A', {ssCtrl}, 16449, "Ctrl+A"},       {VK_F5, {ssShift}, 0x2074, "Shift+F5"},
      {VK_DELETE, {}, VK_DELETE, "Del"},      {VK_RETURN, {ssAlt}, 0x800D, "Alt+Enter"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TShortCut SC = ShortCut(C.Key, C.Shift);
    EXPECT_EQ(SC, C.Value);
    EXPECT_EQ(ShortCutToText(SC), C.Text);
    EXPECT_EQ(TextToShortCut(C.Text), SC);
    Word K;
    TShiftState S;
    ShortCutToKey(SC, K, S);
    EXPECT_EQ(K, C.Key);
    EXPECT_TRUE(S == C.Shift);
  }
  EXPECT_EQ(TextToShortCut("ctrl+alt+s"), 49235);
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(StripHotkey("Save &As..."), "Save As...");
  EXPECT_EQ(StripHotkey("R&&D"), "R&D");
  EXPECT_EQ(GetHotkey("E&xit"), 'x');
  EXPECT_EQ(GetHotkey("R&&D"), 0);
}

TEST_F(MenusTest, ItemTreeRadioGroupsAndFinding) {
  TProgramMenu P;
  P.Form = new TForm(Application);
  auto* M = new TPopupMenu(P.Form);
  TMenuItem* A = Add(P, M->GetItems(), "A", "A");
  TMenuItem* B = Add(P, M->GetItems(), "B", "B");
  TMenuItem* C = Add(P, M->GetItems(), "C", "C");
  for (TMenuItem* I : {A, B, C}) {
    I->SetRadioItem(true);
    I->SetGroupIndex(205);
  }
  A->SetChecked(true);
  B->SetChecked(true);
  EXPECT_FALSE(A->GetChecked());
  EXPECT_TRUE(B->GetChecked());
  C->SetShortCut(0xABCD);
  EXPECT_EQ(M->FindItem(0xABCD, fkShortCut), C);
  EXPECT_EQ(M->FindItem(B->GetCommand(), fkCommand), B);
  EXPECT_EQ(C->GetParentMenu(), M);
  EXPECT_THROW(M->GetItems()->Add(A), EMenuError);  // already in a menu
  C->SetMenuIndex(0);
  EXPECT_EQ(M->GetItems()->GetItems(0), C);
  delete B;  // a freed item leaves its parent
  EXPECT_EQ(M->GetItems()->GetCount(), 2);
  EXPECT_EQ(M->GetItems()->IndexOf(A), 1);
}

TEST_F(MenusTest, MainMenuBarLaysOutTheProgramMenuAboveTheClientArea) {
  TProgramMenu P;
  Build(P);
  HWND W = P.Form->GetHandle();
  int BarH = GetMenuBarHeight(P.Form);
  EXPECT_GE(BarH, GetSystemMetrics(SM_CYMENU));
  TRect WR;
  GetWindowRect(W, &WR);
  EXPECT_EQ(P.Form->GetClientOrigin().Y, WR.Top + BarH);
  EXPECT_EQ(P.Form->GetClientHeight(), WR.Height() - BarH);

  TCanvas Measure;
  Measure.GetFont()->Assign(Screen->GetMenuFont());
  TMenuItem* Root = P.Menu->GetItems();
  int X = WR.Left;
  for (int i = 0; i < 4; ++i) {
    TRect R = ItemRect(W, Root, i);
    SCOPED_TRACE(Root->GetItems(i)->GetCaption());
    EXPECT_EQ(R.Left, X);  // side by side from the left edge
    EXPECT_EQ(R.Top, WR.Top);
    EXPECT_EQ(R.Height(), BarH);
    TRect T{0, 0, 0, 0};
    DrawText(&Measure, Root->GetItems(i)->GetCaption(), T, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(R.Width(), T.Width() + 12);
    EXPECT_EQ(MenuItemFromPoint(Center(R)), Root->GetItems(i));
    X = R.Right;
  }
  // The leading blank of " View" takes room.
  TRect Plain{0, 0, 0, 0};
  DrawText(&Measure, "View", Plain, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(ItemRect(W, Root, 2).Width(), Plain.Width() + 12);

  // A hidden item leaves the bar; the client area follows the bar when it goes.
  P.Items["Run1"]->SetVisible(false);
  EXPECT_EQ(ItemRect(W, Root, 1).Left, ItemRect(W, Root, 0).Right);
  EXPECT_EQ(MenuItemFromPoint(Center(ItemRect(W, Root, 1))), P.Items["View1"]);
  P.Form->SetMenu(nullptr);
  Pump();
  EXPECT_EQ(GetMenuBarHeight(P.Form), 0);
  EXPECT_EQ(P.Form->GetClientOrigin().Y, WR.Top);
}

TEST_F(MenusTest, MouseOpensDropDownBelowItsBarItemAndClickRunsAfterClosing) {
  TProgramMenu P;
  Build(P);
  HWND W = P.Form->GetHandle();
  TRect FileR = ItemRect(W, P.Menu->GetItems(), 0);
  Click(Center(FileR));
  ASSERT_TRUE(MenuIsActive());
  ASSERT_EQ(GetMenuPopupCount(), 1);
  HWND Drop = GetMenuPopupWindow(1);
  EXPECT_EQ(GetMenuPopupItem(Drop), P.Items["File1"]);
  EXPECT_EQ(GetMenuPopupLevel(Drop), 1);
  TRect DR;
  GetWindowRect(Drop, &DR);
  EXPECT_EQ(DR.Left, FileR.Left);
  EXPECT_EQ(DR.Top, FileR.Bottom);
  // Items sit inside the popup's frame of three pixels.
  TRect NewR = ItemRect(Drop, P.Items["File1"], 0);
  EXPECT_EQ(NewR.Left, DR.Left + MenuPopupFrame);
  EXPECT_EQ(NewR.Top, DR.Top + MenuPopupFrame);
  EXPECT_EQ(DR.Right - MenuPopupFrame, NewR.Right);

  // Hovering shows the item's hint; the bar item shows it open.
  InputMouseMove(Center(NewR));
  Pump();
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["New1"]);
  EXPECT_EQ(Application->GetHint(), "Create a New Project");
  EXPECT_EQ(GetMenuSelectedItem(0), P.Items["File1"]);

  // A disabled item is not chosen by a click.
  TRect SaveR = ItemRect(Drop, P.Items["File1"], 4);
  Click(Center(SaveR));
  EXPECT_TRUE(MenuIsActive());
  EXPECT_TRUE(P.Log.empty());

  // Moving along the bar switches drop-downs.
  TRect HelpR = ItemRect(W, P.Menu->GetItems(), 3);
  InputMouseMove(Center(HelpR));
  Pump();
  ASSERT_EQ(GetMenuPopupCount(), 1);
  EXPECT_EQ(GetMenuPopupItem(GetMenuPopupWindow(1)), P.Items["Help1"]);

  Click(Center(ItemRect(GetMenuPopupWindow(1), nullptr, 2)));
  EXPECT_EQ(P.Log, std::vector<std::string>{"About1"});  // run once, with the menu closed
  EXPECT_FALSE(MenuIsActive());
  EXPECT_EQ(GetMenuPopupCount(), 0);
  EXPECT_EQ(Application->GetHint(), "");

  // Pressing outside closes an open menu without choosing.
  Click(Center(FileR));
  ASSERT_TRUE(MenuIsActive());
  TRect FormR;
  GetWindowRect(W, &FormR);
  Click({FormR.Left + 300, FileR.Bottom + 150});
  EXPECT_FALSE(MenuIsActive());
  EXPECT_EQ(P.Log.size(), 1u);
}

TEST_F(MenusTest, KeyboardNavigationAndMnemonics) {
  TProgramMenu P;
  Build(P);
  // Alt alone selects the first bar item without opening it.
  Key(VK_MENU);
  ASSERT_TRUE(MenuIsActive());
  EXPECT_EQ(GetMenuSelectedItem(0), P.Items["File1"]);
  EXPECT_EQ(GetMenuPopupCount(), 0);
  // Down opens the drop-down on its first item; the separator is stepped over, the disabled
  // Save is reached but Enter does not choose it.
  Key(VK_DOWN);
  ASSERT_EQ(GetMenuPopupCount(), 1);
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["New1"]);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["RecentProjects1"]);
  Key(VK_DOWN);
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["Save1"]);
  Key(VK_RETURN);
  EXPECT_TRUE(MenuIsActive());
  EXPECT_TRUE(P.Log.empty());
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["Open1"]);
  // Right moves to the next drop-down; Left wraps back from File to Help.
  Key(VK_RIGHT);
  EXPECT_EQ(GetMenuSelectedItem(0), P.Items["Run1"]);
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["RunScript1"]);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(GetMenuSelectedItem(0), P.Items["Help1"]);
  // Escape closes the drop-down, then leaves the bar.
  Key(VK_ESCAPE);
  EXPECT_TRUE(MenuIsActive());
  EXPECT_EQ(GetMenuPopupCount(), 0);
  Key(VK_ESCAPE);
  EXPECT_FALSE(MenuIsActive());

  // Alt+F opens File; x chooses Exit through its mnemonic.
  Chord(VK_MENU, 'F');
  ASSERT_EQ(GetMenuPopupCount(), 1);
  EXPECT_EQ(GetMenuPopupItem(GetMenuPopupWindow(1)), P.Items["File1"]);
  Key('X');
  EXPECT_EQ(P.Log, std::vector<std::string>{"Exit1"});
  EXPECT_FALSE(MenuIsActive());

  // F10 enters the bar too; Enter opens, a mnemonic of a disabled item chooses nothing.
  Key(VK_F10);
  ASSERT_TRUE(MenuIsActive());
  Key(VK_RETURN);
  Key('S');
  EXPECT_TRUE(MenuIsActive());
  EXPECT_EQ(GetMenuSelectedItem(1), P.Items["Save1"]);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_FALSE(MenuIsActive());
  EXPECT_EQ(P.Log.size(), 1u);
}

// A focusable control that records the keys that reach it.
class TKeySink : public TCustomControl {
 public:
  explicit TKeySink(TComponent* Owner) : TCustomControl(Owner) { SetTabStop(true); }
  std::vector<Word> Keys;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override {
    Keys.push_back(Key);
    TCustomControl::KeyDown(Key, Shift);
  }
};

TEST_F(MenusTest, ShortcutsFireEnabledItemsOnceBeforeTheFocusedControl) {
  TProgramMenu P;
  Build(P);
  auto* Sink = new TKeySink(P.Form);
  Sink->SetParent(P.Form);
  Sink->SetBounds(10, 10, 100, 30);
  Sink->SetFocus();
  Pump();
  ASSERT_TRUE(Sink->Focused());

  Chord(VK_CONTROL, 'N');
  EXPECT_EQ(P.Log, std::vector<std::string>{"New1"});
  EXPECT_EQ(std::count(Sink->Keys.begin(), Sink->Keys.end(), Word('N')), 0);

  // Disabled items: nothing runs and the key goes on to the control.
  Chord(VK_CONTROL, 'S');
  Chord(VK_CONTROL, 'S', VK_MENU);
  Chord(VK_CONTROL, 'D');
  EXPECT_EQ(P.Log.size(), 1u);
  EXPECT_EQ(std::count(Sink->Keys.begin(), Sink->Keys.end(), Word('S')), 2);

  // Once enabled (as after opening a project), Save and Save As fire once each.
  P.Items["Save1"]->SetEnabled(true);
  P.Items["SaveAs1"]->SetEnabled(true);
  Chord(VK_CONTROL, 'S');
  Chord(VK_CONTROL, 'S', VK_MENU);
  EXPECT_EQ(P.Log, (std::vector<std::string>{"New1", "Save1", "SaveAs1"}));
  // An item under a disabled parent is not reachable either.
  P.Items["File1"]->SetEnabled(false);
  Chord(VK_CONTROL, 'O');
  EXPECT_EQ(P.Log.size(), 3u);
}

TEST_F(MenusTest, ContextMenuReturnsAfterTheChoiceWithTheHandlerRun) {
  TProgramMenu P;
  TPopupMenu* Popup = FormWithContextMenu(P);
  int Popups = 0;
  Popup->OnPopup = [&](TObject*) { ++Popups; };
  TBitmap Shot;
  int Idle = 0;
  MenuIdleHandler = [&] {
    ++Idle;
    ASSERT_EQ(GetMenuPopupCount(), 1);
    HWND W = GetMenuPopupWindow(1);
    TRect WR;
    GetWindowRect(W, &WR);
    EXPECT_EQ(WR.TopLeft(), Point(150, 160));
    ASSERT_TRUE(RenderMenuPopup(W, &Shot));
    Click(Center(ItemRect(W, Popup->GetItems(), 1)));
  };
  Popup->Popup(150, 160);
  EXPECT_EQ(Popups, 1);
  EXPECT_EQ(Idle, 1);
  EXPECT_EQ(P.Log, std::vector<std::string>{"RemoveItem1"});
  EXPECT_FALSE(MenuIsActive());
  EXPECT_FALSE(Shot.GetEmpty());

  // Near the bottom-right corner the menu opens up and to the left, on the work area.
  TRect Area = GetWorkArea();
  MenuIdleHandler = [&] {
    TRect WR;
    GetWindowRect(GetMenuPopupWindow(1), &WR);
    EXPECT_EQ(WR.Right, Area.Right - 2);
    EXPECT_EQ(WR.Bottom, Area.Bottom - 2);
    Key(VK_ESCAPE);
  };
  Popup->Popup(Area.Right - 2, Area.Bottom - 2);
  EXPECT_EQ(P.Log.size(), 1u);

  // Keyboard choice, and a right click on a control with this popup menu.
  auto* Sink = new TKeySink(P.Form);
  Sink->SetParent(P.Form);
  Sink->SetBounds(10, 10, 100, 40);
  Sink->SetPopupMenu(Popup);
  MenuIdleHandler = [&] {
    Key(VK_DOWN);
    Key(VK_RETURN);
  };
  TPoint At = Sink->ClientToScreen({20, 20});
  InputMouseDown(mbRight, At);
  InputMouseUp(mbRight, At);
  Pump();
  EXPECT_EQ(Popup->GetPopupComponent(), Sink);
  EXPECT_EQ(P.Log, (std::vector<std::string>{"RemoveItem1", "AddItem1"}));
  // Without anyone to answer, a headless popup gives up instead of hanging.
  MenuIdleHandler = nullptr;
  Popup->Popup(10, 10);
  EXPECT_FALSE(MenuIsActive());
}

// The release of the press that opened a menu chooses an item only where the pointer was carried
// onto it: not where the menu came to lie under a pointer that stayed (a menu opened at the
// press), and not on the bar item pressed; carried from the bar item onto an item, it chooses it.
TEST_F(MenusTest, TheReleaseOfTheOpeningPressChoosesOnlyWhereThePointerWasCarried) {
  TProgramMenu P;
  Build(P);
  auto* Popup = new TPopupMenu(P.Form);
  Add(P, Popup->GetItems(), "AddItem1", "Add Item");
  Add(P, Popup->GetItems(), "RemoveItem1", "Remove Item");
  // A press on the form opens the popup menu with its first item under the pointer.
  P.Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    const TPoint At = P.Form->ClientToScreen({X, Y});
    Popup->Popup(At.X - 10, At.Y - MenuPopupFrame - 4);
  };
  const TPoint OnForm = P.Form->ClientToScreen({150, 120});
  const TRect File = ItemRect(P.Form->GetHandle(), P.Menu->GetItems(), 0);
  struct {
    const char* Name;
    TPoint Press;
    std::function<TPoint()> Release;  // read once the menu is open
    std::vector<std::string> Want;
  } Cases[] = {
      {"released where a popup menu opened under it", OnForm, [&] { return OnForm; }, {}},
      {"released a pixel off", OnForm, [&] { return TPoint{OnForm.X + 1, OnForm.Y + 1}; }, {}},
      {"released on the bar item pressed", Center(File), [&] { return Center(File); }, {}},
      {"carried from the bar item onto an item", Center(File),
       [&] { return Center(ItemRect(GetMenuPopupWindow(1), P.Items["File1"], 1)); }, {"Open1"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    AdvanceTestClock(GetDoubleClickTime() + 1);  // each press a click of its own
    P.Log.clear();
    TMenuItem* Under = nullptr;
    bool Released = false;
    MenuIdleHandler = [&] {
      if (Released) return CancelMenu();
      Released = true;
      const TPoint At = C.Release();
      Under = MenuItemFromPoint(At);
      InputMouseMove(At);
      InputMouseUp(mbLeft, At);
    };
    InputMouseMove(C.Press);
    InputMouseDown(mbLeft, C.Press);
    Pump();
    // The bar's drop-down runs no loop of its own: the release is handed out here.
    if (!Released && MenuIsActive()) MenuIdleHandler(), Pump();
    EXPECT_TRUE(Released);
    if (C.Want.empty() && C.Press == OnForm) {
      EXPECT_EQ(Under, P.Items["AddItem1"]) << "the menu lay under the pointer";
    }
    EXPECT_EQ(P.Log, C.Want);
    CancelMenu();
    MenuIdleHandler = nullptr;
  }
}

// The system's menu-item height is the height a plain item is drawn at in the menu font in use,
// so that room reckoned with it is the room a menu takes.
TEST_F(MenusTest, TheSystemMenuItemHeightIsThatOfADrawnItem) {
  TProgramMenu P;
  TPopupMenu* Popup = FormWithContextMenu(P);
  const struct {
    const char* Name;
    int Height;
  } Fonts[] = {{"MS Sans Serif", -11}, {"Segoe UI", -12}, {"Arial", -20}, {"Tahoma", -8}};
  for (const auto& F : Fonts) {
    SCOPED_TRACE(std::string(F.Name) + " " + std::to_string(F.Height));
    Screen->GetMenuFont()->SetName(F.Name);
    Screen->GetMenuFont()->SetHeight(F.Height);
    TRect Item{};
    MenuIdleHandler = [&] {
      Item = ItemRect(GetMenuPopupWindow(1), Popup->GetItems(), 0);
      CancelMenu();
    };
    Popup->Popup(150, 160);
    EXPECT_EQ(Item.Height(), GetSystemMetrics(SM_CYMENU));
  }
}

struct TDrawCall {
  std::string Item;
  TRect Rect;
  TOwnerDrawState State;
  HWND Wnd;
  int Level;
};

TEST_F(MenusTest, OwnerDrawCallsGetStartingSizesMenuFontStatesAndRectangles) {
  TProgramMenu P;
  Screen->GetMenuFont()->SetName("Arial");
  Screen->GetMenuFont()->SetHeight(-11);
  P.Form = new TForm(Application);
  P.Form->SetBounds(100, 80, 480, 300);
  P.Menu = new TMainMenu(P.Form);
  P.Menu->SetOwnerDraw(true);
  std::map<std::string, TSize> Start;
  std::vector<TDrawCall> Draws;
  std::vector<std::string> Fonts;
  auto Hook = [&](TMenuItem* I) {
    I->OnMeasureItem = [&](TObject* S, TCanvas* C, int& W, int& H) {
      auto* It = static_cast<TMenuItem*>(S);
      Start[It->GetName()] = {W, H};
      Fonts.push_back(C->GetFont()->GetName() + "/" + std::to_string(C->GetFont()->GetHeight()));
      W = It->IsLine() ? 10 : 120;
      H = It->IsLine() ? 5 : 22;
    };
    I->OnAdvancedDrawItem = [&](TObject* S, TCanvas* C, TRect R, TOwnerDrawState St) {
      auto* It = static_cast<TMenuItem*>(S);
      HWND W = WindowFromMenuCanvas(C);
      Draws.push_back({It->GetName(), R, St, W, GetMenuPopupLevel(W)});
      Fonts.push_back(C->GetFont()->GetName() + "/" + std::to_string(C->GetFont()->GetHeight()));
      C->GetBrush()->SetColor(St.Contains(odSelected) ? clNavy : clWhite);
      C->FillRect(R);
      if (GetMenuPopupLevel(W) == 1) {
        // The popup's frame belongs to the item painting: a red ring of three pixels.
        HDC DC = GetWindowDC(W);
        TRect WR;
        GetWindowRect(W, &WR);
        DC->GetBrush()->SetColor(clRed);
        for (int k = 0; k < MenuPopupFrame; ++k) DC->FrameRect({k, k, WR.Width() - k, WR.Height() - k});
        ReleaseDC(W, DC);
      }
    };
  };
  TMenuItem* File = Add(P, P.Menu->GetItems(), "File1", "&File");
  Add(P, P.Menu->GetItems(), "Help1", "Help");
  Add(P, File, "New1", "&New", "", ShortCut('N', {ssCtrl}));
  Add(P, File, "N1", "-");
  Add(P, File, "Save1", "&Save", "", 0, false);
  TMenuItem* Def = Add(P, File, "Exit1", "E&xit");
  Def->SetDefault(true);
  Def->SetChecked(true);
  for (auto& [N, I] : P.Items) Hook(I);
  P.Form->SetMenu(P.Menu);
  P.Form->Show();
  Pump();

  // Root items start at the bar button size the framework would use, popup items at SM_CYMENU.
  TCanvas M;
  M.GetFont()->Assign(Screen->GetMenuFont());
  EXPECT_EQ(Start["File1"].cy, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(Start["File1"].cx, M.TextWidth("File") + 12);
  EXPECT_EQ(GetMenuBarHeight(P.Form), 22);
  TRect HelpR = ItemRect(P.Form->GetHandle(), P.Menu->GetItems(), 1);
  EXPECT_EQ(HelpR.Width(), 120);

  Draws.clear();
  Click(Center(ItemRect(P.Form->GetHandle(), P.Menu->GetItems(), 0)));
  InputMouseMove(Center(ItemRect(GetMenuPopupWindow(1), nullptr, 0)));
  Pump();
  UpdateAllWindows();
  EXPECT_EQ(Start["New1"].cy, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(Start["N1"].cy, GetSystemMetrics(SM_CYMENU) / 2);
  for (const std::string& F : Fonts) EXPECT_EQ(F, "Arial/-11");

  HWND Drop = GetMenuPopupWindow(1);
  std::map<std::string, TDrawCall> Last;
  for (const TDrawCall& D : Draws) Last[D.Item] = D;
  // The bar: the open item is selected, the other one plain; both on the form's window.
  EXPECT_TRUE(Last["File1"].State.Contains(odSelected));
  EXPECT_TRUE(Last["Help1"].State.Empty());
  EXPECT_EQ(Last["File1"].Wnd, P.Form->GetHandle());
  EXPECT_EQ(Last["File1"].Level, 0);
  // The popup: states, level 1, and rectangles that match GetMenuItemRect in client terms.
  EXPECT_TRUE(Last["New1"].State.Contains(odSelected));
  EXPECT_TRUE(Last["Save1"].State.Contains(odDisabled));
  EXPECT_FALSE(Last["Save1"].State.Contains(odSelected));
  EXPECT_TRUE(Last["Exit1"].State.Contains(odDefault));
  EXPECT_TRUE(Last["Exit1"].State.Contains(odChecked));
  const char* Names[] = {"New1", "N1", "Save1", "Exit1"};
  TRect WR;
  GetWindowRect(Drop, &WR);
  int Y = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(Names[i]);
    const TDrawCall& D = Last[Names[i]];
    EXPECT_EQ(D.Wnd, Drop);
    EXPECT_EQ(D.Level, 1);
    TRect S = ItemRect(Drop, P.Items["File1"], i);
    EXPECT_EQ(D.Rect, Rect(S.Left - WR.Left - MenuPopupFrame, S.Top - WR.Top - MenuPopupFrame,
                           S.Right - WR.Left - MenuPopupFrame, S.Bottom - WR.Top - MenuPopupFrame));
    EXPECT_EQ(D.Rect.Top, Y);
    EXPECT_EQ(D.Rect.Width(), 120);
    Y = D.Rect.Bottom;
  }
  EXPECT_EQ(WR.Height(), 22 * 3 + 5 + 2 * MenuPopupFrame);

  // What the handlers painted, frame included.
  TBitmap B;
  ASSERT_TRUE(RenderMenuPopup(Drop, &B));
  TCanvas* C = B.GetCanvas();
  for (int k = 0; k < MenuPopupFrame; ++k) EXPECT_EQ(C->GetPixels(k, WR.Height() / 2), clRed) << k;
  EXPECT_EQ(C->GetPixels(MenuPopupFrame + 5, MenuPopupFrame + 5), clNavy);        // New, selected
  EXPECT_EQ(C->GetPixels(MenuPopupFrame + 5, MenuPopupFrame + 22 + 8), clWhite);  // Save
  CancelMenu();
}

TEST_F(MenusTest, PictureOfTheFormWithAnOpenDropDown) {
  TProgramMenu P;
  Build(P);
  P.Form->SetColor(static_cast<TColor>(9224369));
  P.Items["File1"]->GetItems(0);
  Click(Center(ItemRect(P.Form->GetHandle(), P.Menu->GetItems(), 0)));
  ASSERT_EQ(GetMenuPopupCount(), 1);
  HWND Drop = GetMenuPopupWindow(1);
  InputMouseMove(Center(ItemRect(Drop, nullptr, 1)));
  Pump();
  ASSERT_TRUE(SaveScreenArea({P.Form->GetHandle(), Drop}, OutputPath("menu-form.png")));

  // The selected item is painted in the highlight colour, the frame in the classic edge.
  TBitmap B;
  ASSERT_TRUE(RenderMenuPopup(Drop, &B));
  TRect OpenR = ItemRect(Drop, nullptr, 1);
  TRect WR;
  GetWindowRect(Drop, &WR);
  EXPECT_EQ(B.GetCanvas()->GetPixels(OpenR.Left - WR.Left + 2, OpenR.Top - WR.Top + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(B.GetCanvas()->GetPixels(OpenR.Left - WR.Left + 2, OpenR.Bottom - WR.Top + 2), ColorToRGB(clMenu));
  CancelMenu();
}

}  // namespace
