// The nested loops of the components (drop-downs, menus, drags, the customizer's modal dialog)
// and the hooks they leave on their children: one table. Each loop has the owning form released
// or freed, or the component itself freed, from inside it (its idle turn, a timer, an item's
// handler), and is then ended by key and by mouse: the loop returns, nothing freed is touched
// (the sanitizer build reports it, the plain build with MALLOC_PERTURB_ crashes on it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "controls/AdvToolBtn.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Timer.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvQuickAccessToolBar.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarCustomizer.h"
#include "toolbars/AdvToolBarCustomizerForm.h"
#include "toolbars/AdvToolBarStylers.h"

namespace {

// What is freed from inside the loop.
enum TFreed { fdReleaseForm, fdDeleteForm, fdDeleteComponent };
// Where it is freed: the loop's own idle turn (or a timer its message loop hands out), or the
// handler of the item the user chooses.
enum TWhere { whInside, whItem };
// How the user ends the loop.
enum TEnd { enKey, enMouse };

// The kind of loop, which says how a row reaches inside it.
enum TLoopKind { lkPopup, lkModal, lkDrag };

// A shown form with a dock panel along its top holding one toolbar.
struct TWorld {
  TForm* Form = nullptr;
  TAdvDockPanel* Panel = nullptr;
  TAdvToolBar* TB = nullptr;
};

struct TLoopRow {
  const char* Name;
  TLoopKind Kind;
  // Builds what the row needs on the world's form; returns the component freed by
  // fdDeleteComponent.
  std::function<TComponent*(TWorld&)> Build;
  // Starts the loop as a user does; returns when the loop has ended.
  std::function<void(TWorld&, TComponent*)> Enter;
  // The item whose handler may free (popups only; null when the row has no item to choose).
  std::function<TMenuItem*(TWorld&, TComponent*)> Item = nullptr;
};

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

TPoint Center(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }

void Click(TPoint P) {
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  InputMouseUp(mbLeft, P);
}

// Far from every window of the rows.
TPoint Away() {
  const TRect M = GetMonitorRect({0, 0});
  return {M.Right - 5, M.Bottom - 5};
}

TPopupMenu* MenuWithOneItem(TComponent* Owner) {
  auto* M = new TAdvPopupMenu(Owner);
  auto* I = new TMenuItem(Owner);
  I->SetCaption("Item");
  M->GetItems()->Add(I);
  return M;
}

TMenuItem* FirstItem(TPopupMenu* M) { return M ? M->GetItems()->GetItems(0) : nullptr; }

// Presses at the client point P of C; the loop runs inside the handling of the press.
void PressAt(TControl* C, TPoint P) {
  const TPoint S = C->ClientToScreen(P);
  InputMouseMove(S);
  InputMouseDown(mbLeft, S);
  Application->ProcessMessages();
  InputMouseUp(mbLeft, S);
  Application->ProcessMessages();
}

// The hidden buttons of a toolbar shown in its option window.
TControlSelectorPanel* OpenOptionWindow(TAdvToolBar* TB) {
  const TRect R = TB->GetRightHandleRect();
  TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  TB->Perform(WM_LBUTTONUP, 0, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  Application->ProcessMessages();
  return TB->GetOptionPanel();
}

const std::vector<TLoopRow>& Rows() {
  static const std::vector<TLoopRow> R = {
      {"GlowButtonDropDown", lkPopup,
       [](TWorld& W) -> TComponent* {
         auto* B = new TAdvGlowButton(W.Form);
         B->SetBounds(20, 100, 80, 24);
         B->SetParent(W.Form);
         B->SetDropDownButton(true);
         B->SetDropDownSplit(false);
         B->SetDropDownMenu(MenuWithOneItem(W.Form));
         return B;
       },
       [](TWorld&, TComponent* C) { PressAt(static_cast<TControl*>(C), {10, 10}); },
       [](TWorld&, TComponent* C) { return FirstItem(static_cast<TAdvGlowButton*>(C)->GetDropDownMenu()); }},
      {"ToolBarButtonDropDownPart", lkPopup,
       [](TWorld& W) -> TComponent* {
         auto* B = new TAdvToolBarButton(W.Form);
         B->SetAutoSize(false);
         B->SetBounds(1000, 0, 40, 24);
         B->SetParent(W.TB);
         B->SetDropDownButton(true);
         B->SetDropDownMenu(MenuWithOneItem(W.Form));
         return B;
       },
       [](TWorld&, TComponent* C) {
         auto* B = static_cast<TControl*>(C);
         PressAt(B, {B->GetWidth() - 4, B->GetHeight() / 2});
       },
       [](TWorld&, TComponent* C) { return FirstItem(static_cast<TAdvToolBarButton*>(C)->GetDropDownMenu()); }},
      {"ToolButtonDropDown", lkPopup,
       [](TWorld& W) -> TComponent* {
         auto* B = new TAdvToolButton(W.Form);
         B->SetBounds(20, 100, 40, 24);
         B->SetParent(W.Form);
         B->SetDropDownMenu(MenuWithOneItem(W.Form));
         return B;
       },
       [](TWorld&, TComponent* C) { PressAt(static_cast<TControl*>(C), {10, 10}); },
       [](TWorld&, TComponent* C) { return FirstItem(static_cast<TAdvToolButton*>(C)->GetDropDownMenu()); }},
      {"MenuBarToolBarByMouse", lkPopup,
       [](TWorld& W) -> TComponent* {
         auto* Menu = new TMainMenu(W.Form);
         auto* File = new TMenuItem(W.Form);
         File->SetCaption("&File");
         auto* Quit = new TMenuItem(W.Form);
         Quit->SetCaption("Quit");
         File->Add(Quit);
         Menu->GetItems()->Add(File);
         W.TB->SetMenu(Menu);
         Application->ProcessMessages();
         return W.TB;
       },
       [](TWorld& W, TComponent*) {
         auto* B = static_cast<TControl*>(W.TB->GetArrangedControl(0));
         PressAt(B, {4, B->GetHeight() / 2});
       },
       [](TWorld&, TComponent*) -> TMenuItem* {
         // The item lent to the open drop-down.
         if (GetMenuPopupCount() == 0) return nullptr;
         TMenuItem* P = GetMenuPopupItem(GetMenuPopupWindow(1));
         return P && P->GetCount() ? P->GetItems(0) : nullptr;
       }},
      {"OptionWindowOptionMenu", lkPopup,
       [](TWorld& W) -> TComponent* {
         for (int I = 0; I < 5; ++I) {
           auto* B = new TAdvToolBarButton(W.Form);
           B->SetAutoSize(false);
           B->SetBounds(1000 + I, 0, 40, 24);
           B->SetParent(W.TB);
         }
         W.TB->SetOptionMenu(MenuWithOneItem(W.Form));
         W.TB->SetSizeLock(true);
         W.TB->SetWidth(120);
         W.TB->SetSizeLock(false);
         Application->ProcessMessages();
         return W.TB;
       },
       [](TWorld& W, TComponent*) {
         TControlSelectorPanel* P = OpenOptionWindow(W.TB);
         ASSERT_NE(P, nullptr);
         const TRect R = P->GetOptionsItem().Bounds;
         ASSERT_GT(R.Width(), 0);
         P->Perform(WM_MOUSEMOVE, 0, MakeLParam(R.Left + 4, R.Top + 4));
       },
       [](TWorld& W, TComponent*) { return FirstItem(W.TB->GetOptionMenu()); }},
      {"QuickAccessCustomizeMenu", lkPopup,
       [](TWorld& W) -> TComponent* {
         auto* Band = new TCaptionBand(W.Form);
         Band->SetBounds(0, 120, 500, 30);
         Band->SetParent(W.Form);
         auto* Q = new TAdvQuickAccessToolBar(W.Form);
         Q->SetParent(Band);
         Q->SetDropDownPopupMenu(MenuWithOneItem(W.Form));
         Q->SetShowCustomizeOption(true);
         Application->ProcessMessages();
         return Q;
       },
       [](TWorld&, TComponent* C) {
         TAdvVistaButton* B = static_cast<TAdvQuickAccessToolBar*>(C)->GetCustomizeButton();
         PressAt(B, {B->GetWidth() / 2, B->GetHeight() / 2});
       },
       [](TWorld&, TComponent* C) {
         return FirstItem(static_cast<TAdvQuickAccessToolBar*>(C)->GetDropDownPopupMenu());
       }},
      {"DockedToolBarGripDrag", lkDrag,
       [](TWorld& W) -> TComponent* { return W.TB; },
       [](TWorld& W, TComponent*) {
         const TPoint S = W.TB->ClientToScreen({3, W.TB->GetHeight() / 2});
         InputMouseMove(S);
         InputMouseDown(mbLeft, S);
         InputMouseMove({S.X + 10, S.Y});
         Application->ProcessMessages();
       }},
      {"FloatingToolBarCaptionDrag", lkDrag,
       [](TWorld& W) -> TComponent* {
         W.TB->Float(200, 200, false);
         Application->ProcessMessages();
         return W.TB;
       },
       [](TWorld& W, TComponent*) {
         const TPoint S = W.TB->ClientToScreen({10, 6});
         InputMouseMove(S);
         InputMouseDown(mbLeft, S);
         InputMouseMove({S.X + 10, S.Y + 10});
         Application->ProcessMessages();
       }},
      {"CustomizerDialog", lkModal,
       [](TWorld& W) -> TComponent* {
         auto* B = new TAdvToolBarButton(W.Form);
         B->SetName("Open");
         B->SetCaption("Open");
         B->SetParent(W.TB);
         auto* C = new TToolBarLayoutCustomizer(W.Form);
         C->SetName("Cust");
         C->SetToolBar(W.TB);
         W.TB->SetCustomizer(C);
         return C;
       },
       [](TWorld&, TComponent* C) { static_cast<TToolBarLayoutCustomizer*>(C)->ShowCustomizer(); }},
  };
  return R;
}

struct TLoopCase {
  size_t Row;
  TFreed Freed;
  TWhere Where;
  TEnd End;
};

void PrintTo(const TLoopCase& C, std::ostream* Os) { *Os << Rows()[C.Row].Name; }

std::string CaseName(const ::testing::TestParamInfo<TLoopCase>& I) {
  static const char* const Freed[] = {"ReleaseForm", "DeleteForm", "DeleteComponent"};
  static const char* const Where[] = {"Inside", "ByItem"};
  static const char* const End[] = {"Key", "Mouse"};
  const TLoopCase& C = I.param;
  return std::string(Rows()[C.Row].Name) + "_" + Freed[C.Freed] + "_" + Where[C.Where] + "_" + End[C.End];
}

std::vector<TLoopCase> AllCases() {
  std::vector<TLoopCase> V;
  for (size_t R = 0; R < Rows().size(); ++R)
    for (TFreed F : {fdReleaseForm, fdDeleteForm, fdDeleteComponent})
      for (TWhere W : {whInside, whItem})
        for (TEnd E : {enKey, enMouse}) {
          if (W == whItem && !Rows()[R].Item) continue;
          // A drag ends with the button's release only.
          if (Rows()[R].Kind == lkDrag && E == enKey) continue;
          V.push_back({R, F, W, E});
        }
  return V;
}

class ComponentLoopsTest : public ::testing::TestWithParam<TLoopCase> {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(false);
    W.Form = new TForm(Application);
    W.Form->SetBounds(0, 0, 600, 400);
    W.Panel = new TAdvDockPanel(W.Form);
    W.Panel->SetBounds(0, 0, 600, 60);
    W.Panel->SetParent(W.Form);
    W.TB = new TAdvToolBar(W.Form);
    W.TB->SetParent(W.Panel);
    W.Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    if (Application) Application->OnIdle = nullptr;
    delete Timer;
    ResetApplication();
  }
  TWorld W;
  TTimer* Timer = nullptr;
};

TEST_P(ComponentLoopsTest, TheLoopReturnsAndTouchesNothingFreed) {
  const TLoopCase& K = GetParam();
  const TLoopRow& Row = Rows()[K.Row];
  TComponent* C = Row.Build(W);
  ASSERT_NE(C, nullptr);
  TComponentWatch FormWatch(W.Form), Watch(C);
  TForm* Form = W.Form;
  auto Free = [&, Form, C] {
    switch (K.Freed) {
      case fdReleaseForm: Form->Release(); break;
      case fdDeleteForm: delete Form; break;
      case fdDeleteComponent: delete C; break;
    }
  };
  // Ends the loop as the user would: Escape, or a click away from it (on the dialog's Cancel
  // button while a dialog still shows).
  auto End = [&] {
    if (K.End == enKey) {
      InputKeyDown(VK_ESCAPE, 0);
      InputKeyUp(VK_ESCAPE);
      return;
    }
    if (Row.Kind == lkDrag) {
      TPoint P;
      GetCursorPos(&P);
      InputMouseUp(mbLeft, P);
      return;
    }
    auto* D = dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog());
    Click(D ? Center(D->BtnCancel) : Away());
  };
  // Chooses the item whose handler frees: Down and Enter, or a click on it.
  auto Choose = [&] {
    TMenuItem* Item = Row.Item(W, C);
    ASSERT_NE(Item, nullptr);
    Item->OnClick = [Free](TObject*) { Free(); };
    if (K.End == enKey) {
      InputKeyDown(VK_DOWN, 0);
      InputKeyDown(VK_RETURN, 0);
      return;
    }
    TRect R;
    ASSERT_TRUE(GetMenuItemRect(GetMenuPopupWindow(1), Item->GetParent(), Item->GetMenuIndex(), &R));
    Click({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  };
  int Turns = 0;
  bool Hung = false;
  auto Turn = [&] {
    if (++Turns == 1) {
      if (K.Where == whItem) {
        Choose();
      } else {
        Free();
        End();
      }
      return;
    }
    if (Turns < 200) return;
    // Still running long after the user ended it.
    Hung = true;
    if (Row.Kind == lkPopup) CancelMenu();
    else if (TCustomForm* D = TToolBarLayoutCustomizer::ActiveDialog()) D->SetModalResult(mrCancel);
  };
  switch (Row.Kind) {
    case lkPopup: MenuIdleHandler = Turn; break;
    case lkModal:
      Application->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        Turn();
      };
      break;
    case lkDrag:
      Timer = new TTimer(nullptr);
      Timer->SetInterval(1);
      Timer->OnTimer = [&](TObject*) {
        Timer->SetEnabled(false);
        Free();
        End();
      };
      Timer->SetEnabled(true);
      break;
  }
  Row.Enter(W, C);
  MenuIdleHandler = nullptr;
  Application->OnIdle = nullptr;
  Application->ProcessMessages();
  EXPECT_FALSE(Hung) << "the loop went on after the user ended it";
  EXPECT_TRUE(Turns > 0 || Row.Kind == lkDrag) << "the loop never ran";
  if (K.Freed == fdDeleteComponent) EXPECT_TRUE(Watch.Gone());
  else EXPECT_TRUE(FormWatch.Gone()) << "the released form is freed once the loops have ended";
  EXPECT_EQ(TToolBarLayoutCustomizer::ActiveDialog(), nullptr);
  EXPECT_EQ(GetMenuPopupCount(), 0);
  // The application goes on: a fresh form shows and takes input.
  auto* Next = new TForm(Application);
  Next->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(IsWindowEnabled(Next->GetHandle())) << "no window is left disabled by a modal loop";
  delete Next;
  if (!FormWatch.Gone()) delete W.Form;
}

INSTANTIATE_TEST_SUITE_P(Loops, ComponentLoopsTest, ::testing::ValuesIn(AllCases()), CaseName);

// A hook that a toolbar gives a glow button on it stays with the toolbar: moved to the form or
// to a floating toolbar, the button clicks without reaching the toolbar once that is freed.
TEST(ComponentHooksTest, AGlowButtonMovedOffAToolBarLeavesItsHookBehind) {
  const struct {
    const char* Name;
    bool ToFloating;
    TEnd Click;
  } Cases[] = {
      {"to the form, clicked", false, enMouse},
      {"to the form, by key", false, enKey},
      {"to a floating toolbar, clicked", true, enMouse},
      {"to a floating toolbar, by key", true, enKey},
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
    if (C.Click == enMouse) {
      Click(Center(G));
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
