// A press before a modal box and its release while the box is up, for every kind of control that
// pairs the two: the tree, the grids, the buttons, the menus and an edit's drag. The release
// reaches nothing: the box holds the input, and a release whose press was cut off by the box is
// no click. Afterwards the control is left as it was after its press (a move without a button
// drags nothing), and a plain click acts once again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/AdvToolBtn.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Grids.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "support/ScreenSupport.h"
#include "toolbars/AdvToolBar.h"

namespace modalpress {

struct TSplitScene {
  TForm* Form = nullptr;
  TControl* Control = nullptr;
  int Acts = 0;                  // what the control did for a click (click, popup, item chosen)
  TMouseButton Button = mbLeft;  // the button pressed
  TPoint At;                     // where the press and the release go (screen)
  TPoint Away;                   // where the pointer moves afterwards, no button held (screen)
  std::function<std::string()> State;  // what a stale press would change on that move
  std::function<bool()> Pressed;       // the control still shows the press
  void* Data = nullptr;
};

struct TSplitRow {
  std::string Name;
  // Builds on S.Form, sets S.Control, S.At, S.Away and S.Button and counts the action in S.Acts.
  std::function<void(TSplitScene&)> Build;
  // Presses, then runs Modal while the button is still down (default: a press at S.At).
  std::function<void(TSplitScene&, const std::function<void()>& Modal)> Press = nullptr;
  // A whole click that acts once (default: a press and a release at S.At).
  std::function<void(TSplitScene&)> Click = nullptr;
};

void Pump() { Application->ProcessMessages(); }

void PressAndRun(TSplitScene& S, const std::function<void()>& Modal) {
  InputMouseMove(S.At);
  InputMouseDown(S.Button, S.At);
  Pump();
  Modal();
}

void PlainClick(TSplitScene& S) {
  AdvanceTestClock(1000);  // no double click with the press before
  InputMouseMove(S.At);
  InputMouseDown(S.Button, S.At);
  InputMouseUp(S.Button, S.At);
  Pump();
}

TPoint Inside(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }

// ---- The tree ----

void BuildTree(TSplitScene& S, TMouseButton B) {
  auto* T = new TTreeView(S.Form);
  T->SetBounds(10, 10, 200, 200);
  T->SetParent(S.Form);
  T->SetRightClickSelect(true);
  TTreeNode* First = T->GetItems()->Add(nullptr, "First");
  TTreeNode* Second = T->GetItems()->Add(nullptr, "Second");
  T->SetSelected(First);
  // As the editor's tree pops its menu up: on the release over the node the press selected.
  T->OnMouseUp = [&S, B](TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == B) ++S.Acts;
  };
  S.Control = T;
  S.Button = B;
  const TRect R = Second->DisplayRect(true);
  S.At = Inside(T, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  S.Away = Inside(T, 100, 150);
  S.State = [T] { return T->GetSelected() ? T->GetSelected()->GetText() : std::string("(none)"); };
}

// ---- The grids ----

std::string SelectionOf(TCustomGrid* G) {
  const TGridRect R = G->GetSelection();
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "-" + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}

template <class TGrid>
void BuildGrid(TSplitScene& S) {
  auto* G = new TGrid(S.Form);
  G->SetBounds(10, 10, 300, 200);
  G->SetParent(S.Form);
  G->SetColCount(5);
  G->SetRowCount(6);
  G->SetDefaultRowHeight(24);
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  G->OnClick = [&S](TObject*) { ++S.Acts; };
  S.Control = G;
  S.At = Inside(G, G->CellRect(1, 1).Left + 10, G->CellRect(1, 1).Top + 10);
  S.Away = Inside(G, G->CellRect(3, 4).Left + 10, G->CellRect(3, 4).Top + 10);
  S.State = [G] { return SelectionOf(G); };
}

// ---- Buttons ----

template <class TButtonKind>
TButtonKind* PlaceButton(TSplitScene& S, TWinControl* Parent, TRect R) {
  auto* B = new TButtonKind(S.Form);
  B->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  B->SetParent(Parent);
  B->OnClick = [&S](TObject*) { ++S.Acts; };
  S.Control = B;
  S.At = Center(B);
  S.Away = Inside(B, 2, 2);
  return B;
}

template <class TButtonKind>
void BuildButton(TSplitScene& S) {
  PlaceButton<TButtonKind>(S, S.Form, Rect(20, 20, 120, 50));
}

void BuildCheckBox(TSplitScene& S) {
  auto* C = PlaceButton<TCheckBox>(S, S.Form, Rect(20, 20, 160, 44));
  C->SetCaption("Check");
  S.State = [C] { return C->GetChecked() ? std::string("checked") : std::string("clear"); };
}

// A button that draws its own press: its look is its state.
template <class TButtonKind, class TLook>
void WatchLook(TSplitScene& S, TButtonKind* B, TLook PressedLook) {
  S.State = [B] { return std::to_string(static_cast<int>(B->GetState())); };
  S.Pressed = [B, PressedLook] { return B->GetState() == PressedLook; };
}

void BuildSpeedButton(TSplitScene& S) {
  WatchLook(S, PlaceButton<TSpeedButton>(S, S.Form, Rect(20, 20, 60, 46)), bsDown);
}
void BuildToolButton(TSplitScene& S) {
  WatchLook(S, PlaceButton<TAdvToolButton>(S, S.Form, Rect(20, 20, 60, 46)), absPressed);
}
void BuildGlowButton(TSplitScene& S) {
  auto* B = PlaceButton<TAdvGlowButton>(S, S.Form, Rect(20, 20, 120, 50));
  WatchLook(S, B, gpsPressed);
  // Held down, it clicks again and again: not while the box holds the input, nor after.
  B->SetRepeatClick(true);
  B->SetInitRepeatPause(20);
  B->SetRepeatPause(20);
}

void BuildToolBarButton(TSplitScene& S) {
  auto* Panel = new TAdvDockPanel(S.Form);
  Panel->SetBounds(0, 0, 400, 60);
  Panel->SetParent(S.Form);
  auto* TB = new TAdvToolBar(S.Form);
  TB->SetParent(Panel);
  auto* B = new TAdvToolBarButton(S.Form);
  B->SetAutoSize(false);
  B->SetBounds(1000, 0, 40, 24);
  B->SetParent(TB);
  B->OnClick = [&S](TObject*) { ++S.Acts; };
  Pump();
  S.Control = B;
  S.At = Center(B);
  S.Away = Inside(B, 2, 2);
  WatchLook(S, static_cast<TAdvCustomToolBarButton*>(B), tbsPressed);
}

// ---- Menus ----

TMenuItem* NewItem(TComponent* Owner, const char* Caption, TSplitScene& S) {
  auto* I = new TMenuItem(Owner);
  I->SetCaption(Caption);
  I->OnClick = [&S](TObject*) { ++S.Acts; };
  return I;
}

// The item of the open menu's first list at Index, in the middle (screen).
TPoint OpenItem(int Index) {
  HWND W = GetMenuPopupWindow(1);
  TMenuItem* Parent = W ? GetMenuPopupItem(W) : nullptr;
  TRect R{};
  if (!Parent || !GetMenuItemRect(W, Parent, Index, &R)) {
    ADD_FAILURE() << "no open menu";
    return {5, 900};
  }
  return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// A popup menu: its item is pressed while the menu shows, the box comes before the release.
void BuildPopup(TSplitScene& S) {
  auto* P = new TPopupMenu(S.Form);
  P->GetItems()->Add(NewItem(P, "First", S));
  P->GetItems()->Add(NewItem(P, "Second", S));
  S.Data = P;
  S.Control = S.Form;
  S.Away = Inside(S.Form, 300, 200);
  S.State = [] { return std::to_string(GetMenuPopupCount()); };
}
void RunPopup(TSplitScene& S, const std::function<void(TSplitScene&)>& InMenu) {
  auto* P = static_cast<TPopupMenu*>(S.Data);
  int Step = 0;
  MenuIdleHandler = [&S, &Step, InMenu] {
    if (Step++ == 0) {
      S.At = OpenItem(1);
      InMenu(S);
    } else if (MenuIsActive()) {
      InputKeyDown(VK_ESCAPE);
      InputKeyUp(VK_ESCAPE);
    }
  };
  const TPoint Origin = Inside(S.Form, 150, 60);
  P->Popup(Origin.X, Origin.Y);
  MenuIdleHandler = nullptr;
  Pump();
}
void PressPopupItem(TSplitScene& S, const std::function<void()>& Modal) {
  RunPopup(S, [Modal](TSplitScene& S) {
    InputMouseMove(S.At);
    InputMouseDown(mbLeft, S.At);
    Pump();
    Modal();
  });
}
void ClickPopupItem(TSplitScene& S) {
  RunPopup(S, [](TSplitScene& S) { PlainClick(S); });
}

// The form's menu bar: the press on its first item opens the list, the release would come on
// the list's first item.
void BuildBar(TSplitScene& S) {
  auto* M = new TMainMenu(S.Form);
  auto* File = new TMenuItem(M);
  File->SetCaption("&File");
  File->Add(NewItem(M, "Quit", S));
  M->GetItems()->Add(File);
  S.Form->SetMenu(M);
  Pump();
  TRect R{};
  EXPECT_TRUE(GetMenuItemRect(S.Form->GetHandle(), M->GetItems(), 0, &R));
  S.Data = M;
  S.Control = S.Form;
  S.Away = Inside(S.Form, 300, 200);
  S.State = [] { return std::to_string(GetMenuPopupCount()); };
  S.At = {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}
void PressBar(TSplitScene& S, const std::function<void()>& Modal) {
  InputMouseMove(S.At);
  InputMouseDown(mbLeft, S.At);
  Pump();
  ASSERT_EQ(GetMenuPopupCount(), 1) << "the bar's list did not open";
  // The release is carried onto the item.
  const TPoint Bar = S.At;
  S.At = OpenItem(0);
  InputMouseMove(S.At);
  Pump();
  Modal();
  S.At = Bar;
  if (MenuIsActive()) CancelMenu();
}
void ClickBarItem(TSplitScene& S) {
  PlainClick(S);
  ASSERT_EQ(GetMenuPopupCount(), 1) << "the bar's list did not open";
  const TPoint Bar = S.At;
  S.At = OpenItem(0);
  PlainClick(S);
  S.At = Bar;
}

// ---- An edit's selecting drag ----

void BuildEdit(TSplitScene& S) {
  auto* E = new TEdit(S.Form);
  E->SetBounds(20, 20, 300, 24);
  E->SetParent(S.Form);
  E->SetText("a text to select from");
  E->OnClick = [&S](TObject*) { ++S.Acts; };
  S.Control = E;
  S.At = Inside(E, 12, 12);
  S.Away = Inside(E, 280, 12);
  S.State = [E] { return std::to_string(E->GetSelStart()) + "+" + std::to_string(E->GetSelLength()); };
}

void PrintTo(const TSplitRow& Row, std::ostream* Out) { *Out << Row.Name; }

const std::vector<TSplitRow>& Rows() {
  static const std::vector<TSplitRow> Rows{
      {"tree, right button", [](TSplitScene& S) { BuildTree(S, mbRight); }},
      {"tree, left button", [](TSplitScene& S) { BuildTree(S, mbLeft); }},
      {"string grid", BuildGrid<TStringGrid>},
      {"advanced string grid", BuildGrid<TAdvStringGrid>},
      {"push button", BuildButton<TButton>},
      {"check box", BuildCheckBox},
      {"speed button", BuildSpeedButton},
      {"tool button", BuildToolButton},
      {"glow button", BuildGlowButton},
      {"toolbar button", BuildToolBarButton},
      {"popup menu item", BuildPopup, PressPopupItem, ClickPopupItem},
      {"menu bar item", BuildBar, PressBar, ClickBarItem},
      {"edit drag", BuildEdit},
  };
  return Rows;
}

class ModalPressTest : public ::testing::TestWithParam<TSplitRow> {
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
};

// The box, over the form, runs modally while the button is held; its loop gets the release at
// ReleaseAt and is then ended.
void RunBox(TSplitScene& S, TPoint ReleaseAt) {
  auto* Box = new TForm(Application);
  Box->SetBounds(520, 100, 200, 120);
  SetTimer(nullptr, 0, 10, [&S, ReleaseAt](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    InputMouseMove(ReleaseAt);
    InputMouseUp(S.Button, ReleaseAt);
  });
  SetTimer(nullptr, 0, 30, [Box](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Box->SetModalResult(mrCancel);
  });
  Box->ShowModal();
  delete Box;
}

TEST_P(ModalPressTest, TheReleaseDuringTheBoxIsNoClick) {
  const TSplitRow& Row = GetParam();
  for (bool OverTheBox : {false, true}) {
    SCOPED_TRACE(OverTheBox ? "released over the box" : "released over the control");
    TSplitScene S;
    S.Form = new TForm(Application);
    S.Form->SetBounds(100, 100, 400, 300);
    S.Form->Show();
    Pump();
    Row.Build(S);
    Pump();
    auto Modal = [&S, OverTheBox] { RunBox(S, OverTheBox ? TPoint{620, 160} : S.At); };
    if (Row.Press) Row.Press(S, Modal);
    else PressAndRun(S, Modal);
    Pump();
    EXPECT_EQ(S.Acts, 0) << "the release during the box acted";
    if (S.Pressed) {
      EXPECT_FALSE(S.Pressed()) << "drawn pressed after the box";
    }
    // Nothing of the press is left over: moving without a button drags nothing.
    const std::string Before = S.State ? S.State() : std::string();
    InputMouseMove(S.Away);
    Pump();
    InputMouseMove(S.At);
    Pump();
    if (S.State) {
      EXPECT_EQ(S.State(), Before) << "a move without a button went on with the press";
    }
    EXPECT_EQ(S.Acts, 0);
    // The control still works: a plain click acts once.
    if (Row.Click) Row.Click(S);
    else PlainClick(S);
    EXPECT_EQ(S.Acts, 1) << "a plain click after the box";
    delete S.Form;
    Pump();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ModalPressTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<TSplitRow>& Info) {
                           std::string N;
                           for (char C : Info.param.Name) N += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                           return N;
                         });

}  // namespace modalpress

namespace modalpress {

// A menu bar entered from the keyboard holds no press, only the keys: a box that comes up then
// takes them, and the menu ends.
TEST(ModalMenuKeys, ABoxThatComesUpOverAKeyboardMenuTakesTheKeys) {
  ResetApplication();
  UseTestClock(true);
  auto* Form = new TForm(Application);
  Form->SetBounds(100, 100, 400, 300);
  auto* M = new TMainMenu(Form);
  auto* File = new TMenuItem(M);
  File->SetCaption("&File");
  File->Add(new TMenuItem(M));
  M->GetItems()->Add(File);
  Form->SetMenu(M);
  Form->Show();
  Pump();
  Form->SetFocus();
  Pump();
  InputKeyDown(VK_MENU);
  InputKeyUp(VK_MENU);
  Pump();
  ASSERT_TRUE(MenuIsActive()) << "the bar did not take the keys";
  auto* Box = new TForm(Application);
  Box->SetBounds(520, 100, 200, 120);
  auto* Cancel = new TButton(Box);
  Cancel->SetParent(Box);
  Cancel->SetBounds(10, 10, 80, 24);
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  });
  // Should the keys not reach the box, it ends by itself a second later.
  SetTimer(nullptr, 0, 1000, [Box](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Box->SetModalResult(mrAbort);
  });
  EXPECT_EQ(Box->ShowModal(), mrCancel) << "the box did not get its Escape";
  EXPECT_FALSE(MenuIsActive());
  delete Box;
  delete Form;
  ResetApplication();
}

}  // namespace modalpress
