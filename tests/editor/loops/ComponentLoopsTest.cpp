// The nested loops of the components (drop-downs, menus, drags, the customizer's modal dialog)
// and the hooks they leave on their children: one table. Each loop has the owning form released
// or freed, or the component itself freed, from inside it (its idle turn, a timer, an item's
// handler), and is then ended by key and by mouse: the loop returns, nothing freed is touched
// (the sanitizer build reports it, the plain build with MALLOC_PERTURB_ crashes on it).
#include "editor/loops/LoopTable.h"
#include "support/ScreenSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvQuickAccessToolBar.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarCustomizer.h"
#include "toolbars/AdvToolBarCustomizerForm.h"
#include "toolbars/AdvToolBarStylers.h"

namespace {

using loops::TLoopRow;
using loops::TLoopScene;

// The band a quick access toolbar sits in.
class TCaptionBand : public TCustomControl, public IQuickAccessContainer {
 public:
  explicit TCaptionBand(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    Styler = new TAdvToolBarOfficeStyler(AOwner);
  }
  TRect QuickAccessBand() const override { return Rect(4, 2, 204, 28); }
  TCustomAdvToolBarStyler* QuickAccessStyler() const override { return Styler; }
  TAdvToolBarOfficeStyler* Styler;
};

void LeftClick(TPoint P) {
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  InputMouseUp(mbLeft, P);
}

// A dock panel along the top of the scene's form, holding one toolbar (kept in S.Data).
TAdvToolBar* DockedToolBar(TLoopScene& S) {
  auto* Panel = new TAdvDockPanel(S.Form);
  Panel->SetBounds(0, 0, 400, 60);
  Panel->SetParent(S.Form);
  auto* TB = new TAdvToolBar(S.Form);
  TB->SetParent(Panel);
  S.Data = TB;
  return TB;
}
TAdvToolBar* ToolBarOf(TLoopScene& S) { return static_cast<TAdvToolBar*>(S.Data); }

TPopupMenu* MenuWithOneItem(TComponent* Owner) {
  auto* M = new TAdvPopupMenu(Owner);
  auto* I = new TMenuItem(Owner);
  I->SetCaption("Item");
  M->GetItems()->Add(I);
  return M;
}

// Presses at the client point P of C and lets go: the loop runs inside the handling of the press.
void PressAt(TControl* C, TPoint P) {
  const TPoint S = C->ClientToScreen(P);
  InputMouseMove(S);
  InputMouseDown(mbLeft, S);
  InputMouseUp(mbLeft, S);
  Application->ProcessMessages();
}

// ---- Drop-downs and menus ----

void BuildGlowDropDown(TLoopScene& S) {
  auto* B = new TAdvGlowButton(S.Form);
  B->SetBounds(20, 100, 80, 24);
  B->SetParent(S.Form);
  B->SetDropDownButton(true);
  B->SetDropDownSplit(false);
  B->SetDropDownMenu(MenuWithOneItem(S.Form));
  S.Component = B;
}
void BuildToolBarButtonDropDown(TLoopScene& S) {
  auto* B = new TAdvToolBarButton(S.Form);
  B->SetAutoSize(false);
  B->SetBounds(1000, 0, 40, 24);
  B->SetParent(DockedToolBar(S));
  B->SetDropDownButton(true);
  B->SetDropDownMenu(MenuWithOneItem(S.Form));
  S.Component = B;
}
void BuildToolButtonDropDown(TLoopScene& S) {
  auto* B = new TAdvToolButton(S.Form);
  B->SetBounds(20, 100, 40, 24);
  B->SetParent(S.Form);
  B->SetDropDownMenu(MenuWithOneItem(S.Form));
  S.Component = B;
}
void RunPressNearLeft(TLoopScene& S) { PressAt(static_cast<TControl*>(S.Component), {10, 10}); }
void RunPressArrow(TLoopScene& S) {
  auto* B = static_cast<TControl*>(S.Component);
  PressAt(B, {B->GetWidth() - 4, B->GetHeight() / 2});
}

// A toolbar as a menu bar; its first menu is opened with the mouse.
void BuildMenuBar(TLoopScene& S) {
  TAdvToolBar* TB = DockedToolBar(S);
  auto* Menu = new TMainMenu(S.Form);
  auto* File = new TMenuItem(S.Form);
  File->SetCaption("&File");
  auto* Quit = new TMenuItem(S.Form);
  Quit->SetCaption("Quit");
  File->Add(Quit);
  Menu->GetItems()->Add(File);
  TB->SetMenu(Menu);
  S.Component = TB;
}
void RunMenuBar(TLoopScene& S) {
  auto* B = ToolBarOf(S)->GetArrangedControl(0);
  PressAt(B, {4, B->GetHeight() / 2});
}

// Alt alone puts the menu-bar toolbar into its keyboard menu mode: the toolbar runs the
// messages itself until Escape, a click elsewhere, or the toolbar going. A timer before the
// harness's tick sees the mode run, and with Drop presses Down: the hot button's menu opens,
// and the harness frees on its first idle turn.
void RunMenuModeKeys(TLoopScene& S, bool Drop) {
  TAdvToolBar* TB = ToolBarOf(S);
  auto InMode = std::make_shared<bool>(false);
  auto Watch = std::make_shared<TComponentWatch>(TB);
  auto Dropped = std::make_shared<bool>(false);
  auto See = [TB, Watch, InMode] { *InMode = *InMode || (!Watch->Gone() && TB->GetInMenuMode()); };
  if (Drop) {
    // The harness frees on the menu's first idle turn.
    auto Harness = MenuIdleHandler;
    MenuIdleHandler = [Harness, See, Dropped] {
      *Dropped = true;
      See();
      if (Harness) Harness();
    };
  }
  SetTimer(nullptr, 0, 10, [See, Drop](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    See();
    if (Drop) {
      InputKeyDown(VK_DOWN);
      InputKeyUp(VK_DOWN);
    }
  });
  InputKeyDown(VK_MENU);
  InputKeyUp(VK_MENU);
  Application->ProcessMessages();
  EXPECT_TRUE(*InMode) << "the menu mode did not run";
  EXPECT_EQ(*Dropped, Drop) << "the menu did not open in the mode";
  if (!Watch->Gone()) {
    EXPECT_FALSE(TB->GetInMenuMode());
  }
}
void RunMenuMode(TLoopScene& S) { RunMenuModeKeys(S, false); }
void RunMenuModeDropped(TLoopScene& S) { RunMenuModeKeys(S, true); }
// The mode also starts from the toolbar's own timer: Right on a leaf of an open menu moves to
// a menu button without a menu, which closes the menu and enters the mode on the next tick.
void BuildMenuBarWithCommand(TLoopScene& S) {
  BuildMenuBar(S);
  TAdvToolBar* TB = ToolBarOf(S);
  TMainMenu* Menu = TB->GetMenu();
  auto* Go = new TMenuItem(S.Form);
  Go->SetCaption("&Go");
  Menu->GetItems()->Add(Go);
  TB->SetMenu(nullptr);
  TB->SetMenu(Menu);
}
void RunMenuModeByTimer(TLoopScene& S) {
  TAdvToolBar* TB = ToolBarOf(S);
  auto InMode = std::make_shared<bool>(false);
  auto Watch = std::make_shared<TComponentWatch>(TB);
  auto Pressed = std::make_shared<bool>(false);
  // The harness frees on its tick, inside the mode, not on the menu's idle turn.
  MenuIdleHandler = [TB, Watch, InMode, Pressed] {
    if (*Pressed) return;
    *Pressed = true;
    InputKeyDown(VK_RIGHT);
    InputKeyUp(VK_RIGHT);
    SetTimer(nullptr, 0, 20, [TB, Watch, InMode](HWND, UINT, UINT_PTR Id, DWORD) {
      KillTimer(nullptr, Id);
      *InMode = !Watch->Gone() && TB->GetInMenuMode();
    });
  };
  RunMenuBar(S);
  AdvanceTestClock(60);  // the toolbar's tick, then the harness's inside the mode
  Application->ProcessMessages();
  EXPECT_TRUE(*Pressed) << "the menu did not open";
  EXPECT_TRUE(*InMode) << "the menu mode did not run";
  if (!Watch->Gone()) {
    EXPECT_FALSE(TB->GetInMenuMode());
  }
}

// Ends an open menu and then the mode: Escape twice, or two clicks away from the form.
void EndMenuModeDropped(TLoopScene& S) {
  for (int I = 0; I < 2; ++I) {
    if (S.End == loops::enKey) {
      InputKeyDown(VK_ESCAPE);
      InputKeyUp(VK_ESCAPE);
    } else {
      LeftClick({5, 900});
    }
  }
}

// The option window of a toolbar too short for its buttons, and its option menu.
void BuildOptionMenu(TLoopScene& S) {
  TAdvToolBar* TB = DockedToolBar(S);
  for (int I = 0; I < 5; ++I) {
    auto* B = new TAdvToolBarButton(S.Form);
    B->SetAutoSize(false);
    B->SetBounds(1000 + I, 0, 40, 24);
    B->SetParent(TB);
  }
  TB->SetOptionMenu(MenuWithOneItem(S.Form));
  TB->SetSizeLock(true);
  TB->SetWidth(120);
  TB->SetSizeLock(false);
  S.Component = TB;
}
void RunOptionMenu(TLoopScene& S) {
  TAdvToolBar* TB = ToolBarOf(S);
  const TRect R = TB->GetRightHandleRect();
  TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  TB->Perform(WM_LBUTTONUP, 0, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  Application->ProcessMessages();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  ASSERT_NE(P, nullptr);
  const TRect O = P->GetOptionsItem().Bounds;
  ASSERT_GT(O.Width(), 0);
  P->Perform(WM_MOUSEMOVE, 0, MakeLParam(O.Left + 4, O.Top + 4));
}

// The customize menu of a quick access toolbar.
void BuildQuickAccess(TLoopScene& S) {
  auto* Band = new TCaptionBand(S.Form);
  Band->SetBounds(0, 120, 400, 30);
  Band->SetParent(S.Form);
  auto* Q = new TAdvQuickAccessToolBar(S.Form);
  Q->SetParent(Band);
  Q->SetDropDownPopupMenu(MenuWithOneItem(S.Form));
  Q->SetShowCustomizeOption(true);
  S.Component = Q;
}
void RunQuickAccess(TLoopScene& S) {
  TAdvVistaButton* B = static_cast<TAdvQuickAccessToolBar*>(S.Component)->GetCustomizeButton();
  PressAt(B, {B->GetWidth() / 2, B->GetHeight() / 2});
}

// For the rows freed by the menu's item: the item frees, and the user chooses it (Down and
// Enter, or a click on it) once the menu shows.
void ChooseTheItem(TLoopScene& S) {
  ASSERT_GT(GetMenuPopupCount(), 0);
  TMenuItem* Parent = GetMenuPopupItem(GetMenuPopupWindow(1));
  ASSERT_TRUE(Parent && Parent->GetCount() > 0);
  TMenuItem* Item = Parent->GetItems(0);
  Item->OnClick = [&S](TObject*) { S.FreeNow(); };
  if (S.End == loops::enKey) {
    InputKeyDown(VK_DOWN);
    InputKeyDown(VK_RETURN);
    return;
  }
  TRect R;
  ASSERT_TRUE(GetMenuItemRect(GetMenuPopupWindow(1), Parent, 0, &R));
  LeftClick({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}
// Runs Run with the choice made on the menu's first idle turn.
std::function<void(TLoopScene&)> ByItem(void (*Run)(TLoopScene&)) {
  return [Run](TLoopScene& S) {
    auto Harness = MenuIdleHandler;
    auto Chosen = std::make_shared<bool>(false);
    MenuIdleHandler = [Harness, Chosen, &S] {
      if (Harness) Harness();
      if (*Chosen) return;
      *Chosen = true;
      S.EndNow();
    };
    Run(S);
  };
}

// ---- A glow button's repeated clicks while it is held ----

void BuildGlowRepeat(TLoopScene& S) {
  auto* B = new TAdvGlowButton(S.Form);
  B->SetParent(S.Form);
  B->SetBounds(20, 20, 80, 24);
  B->SetRepeatClick(true);
  B->SetInitRepeatPause(20);
  B->SetRepeatPause(20);
  auto Clicks = std::make_shared<int>(0);
  B->OnClick = [&S, Clicks](TObject*) {
    if (++*Clicks == 2) S.FreeNow();
  };
  S.Component = B;
}
void RunGlowRepeat(TLoopScene& S) {
  const TPoint P = Center(static_cast<TControl*>(S.Component));
  AdvanceTestClock(60);
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  Application->ProcessMessages();
  for (int I = 0; I < 5; ++I) {
    AdvanceTestClock(30);
    Application->ProcessMessages();
  }
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  }
  InputMouseUp(mbLeft, P);
  Application->ProcessMessages();
}

// ---- Drags ----

// The drag has no key of its own: Escape changes nothing, the release of the button ends it.
void EndDrag(TLoopScene& S) {
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  }
  TPoint P;
  GetCursorPos(&P);
  InputMouseUp(mbLeft, P);
}
void BuildGripDrag(TLoopScene& S) { S.Component = DockedToolBar(S); }
void BuildCaptionDrag(TLoopScene& S) {
  TAdvToolBar* TB = DockedToolBar(S);
  TB->Float(200, 200, false);
  S.Component = TB;
}
void RunDrag(TLoopScene& S) {
  TAdvToolBar* TB = ToolBarOf(S);
  const TPoint G = TB->GetDockState() == tdsFloating ? TPoint{10, 6} : TPoint{3, TB->GetHeight() / 2};
  const TPoint P = TB->ClientToScreen(G);
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  InputMouseMove({P.X + 10, P.Y + 10});
  Application->ProcessMessages();
}

// ---- The customizer's modal dialog ----

void BuildCustomizer(TLoopScene& S) {
  TAdvToolBar* TB = DockedToolBar(S);
  auto* B = new TAdvToolBarButton(S.Form);
  B->SetName("Open");
  B->SetCaption("Open");
  B->SetParent(TB);
  auto* C = new TToolBarLayoutCustomizer(S.Form);
  C->SetName("Cust");
  C->SetToolBar(TB);
  TB->SetCustomizer(C);
  S.Component = C;
}
void RunCustomizer(TLoopScene& S) { static_cast<TToolBarLayoutCustomizer*>(S.Component)->ShowCustomizer(); }
// A click on the dialog's Cancel while it still shows.
TPoint CancelOfDialog(TLoopScene&) {
  auto* D = dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog());
  return D ? Center(D->BtnCancel) : TPoint{5, 900};
}

// A panel's collapse animation hands out messages between its steps.
void BuildCollapse(TLoopScene& S) {
  auto* P = new TAdvPanel(S.Form);
  P->SetParent(S.Form);
  P->SetBounds(10, 10, 200, 200);
  P->GetCaption()->SetVisible(true);
  P->SetCollapsSteps(20);
  P->SetCollapsDelay(10);
  P->OnEndCollapsExpand = [](TObject* Sender) { (void)static_cast<TAdvPanel*>(Sender)->GetHeight(); };
  S.Component = P;
}
void RunCollapse(TLoopScene& S) { static_cast<TAdvPanel*>(S.Component)->SetCollaps(true); }
// The same animation started by the caption's button: the press goes on after it.
void BuildCollapseButton(TLoopScene& S) {
  BuildCollapse(S);
  static_cast<TAdvPanel*>(S.Component)->GetCaption()->SetMinMaxButton(true);
}
void RunCollapseButton(TLoopScene& S) {
  auto* P = static_cast<TAdvPanel*>(S.Component);
  const TRect R = P->MinMaxButtonRect();
  PressAt(P, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

const std::vector<TLoopRow>& ComponentRows() {
  using loops::kAllFrees;
  using loops::kFreeInHandler;
  static const std::vector<TLoopRow> Rows{
      {"glow button drop-down", BuildGlowDropDown, RunPressNearLeft},
      {"glow button drop-down freed by its item", BuildGlowDropDown, ByItem(RunPressNearLeft), kAllFrees,
       kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"toolbar button drop-down part", BuildToolBarButtonDropDown, RunPressArrow},
      {"toolbar button drop-down part freed by its item", BuildToolBarButtonDropDown, ByItem(RunPressArrow),
       kAllFrees, kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"tool button drop-down", BuildToolButtonDropDown, RunPressNearLeft},
      {"tool button drop-down freed by its item", BuildToolButtonDropDown, ByItem(RunPressNearLeft), kAllFrees,
       kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"menu-bar toolbar menu opened by mouse", BuildMenuBar, RunMenuBar},
      {"menu-bar toolbar menu opened by mouse freed by its item", BuildMenuBar, ByItem(RunMenuBar), kAllFrees,
       kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"menu-bar toolbar keyboard menu mode", BuildMenuBar, RunMenuMode},
      {"menu-bar toolbar keyboard menu mode with its menu dropped", BuildMenuBar, RunMenuModeDropped, kAllFrees, 0,
       nullptr, nullptr, EndMenuModeDropped},
      {"menu-bar toolbar menu mode entered by its timer", BuildMenuBarWithCommand, RunMenuModeByTimer},
      {"toolbar option window menu", BuildOptionMenu, RunOptionMenu},
      {"toolbar option window menu freed by its item", BuildOptionMenu, ByItem(RunOptionMenu), kAllFrees,
       kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"quick access customize menu", BuildQuickAccess, RunQuickAccess},
      {"quick access customize menu freed by its item", BuildQuickAccess, ByItem(RunQuickAccess), kAllFrees,
       kFreeInHandler, nullptr, nullptr, ChooseTheItem},
      {"docked toolbar grip drag", BuildGripDrag, RunDrag, kAllFrees, 0, nullptr, nullptr, EndDrag},
      {"floating toolbar caption drag", BuildCaptionDrag, RunDrag, kAllFrees, 0, nullptr, nullptr, EndDrag},
      {"toolbar customizer dialog", BuildCustomizer, RunCustomizer, kAllFrees, 0, nullptr, CancelOfDialog},
      {"panel collapse animation", BuildCollapse, RunCollapse},
      {"panel collapse animation by its caption button", BuildCollapseButton, RunCollapseButton},
      {"glow button repeat", BuildGlowRepeat, RunGlowRepeat, kAllFrees, kFreeInHandler},
  };
  return Rows;
}

QUENLOW_LOOP_TABLE(ComponentLoopsTest, ComponentRows);

// A hook that a toolbar gives a glow button on it stays with the toolbar: moved to the form or
// to a floating toolbar, the button clicks without reaching the toolbar once that is freed.
TEST(ComponentHooksTest, AGlowButtonMovedOffAToolBarLeavesItsHookBehind) {
  const struct {
    const char* Name;
    bool ToFloating;
    loops::TEnd Click;
  } Cases[] = {
      {"to the form, clicked", false, loops::enMouse},
      {"to the form, by key", false, loops::enKey},
      {"to a floating toolbar, clicked", true, loops::enMouse},
      {"to a floating toolbar, by key", true, loops::enKey},
  };
  for (const auto& C : Cases) {
    ResetApplication();
    auto* Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 400);
    auto* Panel = new TAdvDockPanel(Form);
    Panel->SetBounds(0, 0, 600, 60);
    Panel->SetParent(Form);
    auto* TB = new TAdvToolBar(Form);
    TB->SetParent(Panel);
    auto* Other = new TAdvToolBar(Form);
    Other->SetParent(Panel);
    auto* G = new TAdvGlowButton(Form);
    G->SetBounds(1000, 0, 60, 22);
    G->SetParent(TB);
    Form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(static_cast<bool>(G->OnInternalClick)) << C.Name;
    if (C.ToFloating) {
      Other->Float(200, 200, false);
      G->SetParent(Other);
    } else {
      G->SetBounds(20, 200, 60, 22);
      G->SetParent(Form);
    }
    Application->ProcessMessages();
    EXPECT_FALSE(static_cast<bool>(G->OnInternalClick)) << C.Name << ": the hook went with the move";
    delete TB;
    int Clicks = 0;
    G->OnClick = [&](TObject*) { ++Clicks; };
    if (C.Click == loops::enMouse) {
      LeftClick(Center(G));
    } else {
      G->SetFocus();
      Application->ProcessMessages();
      G->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    }
    Application->ProcessMessages();
    EXPECT_EQ(Clicks, 1) << C.Name;
    delete Form;
  }
  ResetApplication();
}

}  // namespace
