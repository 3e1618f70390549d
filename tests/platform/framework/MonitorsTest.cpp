// A desktop of two monitors: the window layer knows each of them, and every menu, hint, drop-down
// and dialog of the framework opens on the monitor of its anchor, as it would there alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/DateTimePicker.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "support/MonitorSupport.h"

namespace {

class MonitorsTest : public ::testing::Test {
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

TRect WindowRectOf(HWND W) {
  TRect R{};
  if (W) GetWindowRect(W, &R);
  return R;
}

std::vector<HWND> ShownTopLevels() {
  std::vector<HWND> R;
  for (HWND W : GetTopLevelWindows())
    if (IsWindowVisible(W)) R.push_back(W);
  return R;
}

// The top-level window that shows now and did not before.
HWND NewlyShown(const std::vector<HWND>& Before) {
  for (HWND W : GetTopLevelWindows())
    if (IsWindowVisible(W) && std::find(Before.begin(), Before.end(), W) == Before.end()) return W;
  return nullptr;
}

void PressKey(Word K) {
  InputKeyDown(K);
  InputKeyUp(K);
  Application->ProcessMessages();
}

// A click of its own, never the second of a double click.
void ClickAt(TPoint P) {
  AdvanceTestClock(1000);
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  InputMouseUp(mbLeft, P);
  Application->ProcessMessages();
}

// A main form with a menu bar, a popup menu with a submenu, a control with a hint, a combo box
// and a date picker, all near its right and bottom edges.
struct TPlacedForm {
  TForm* Form = nullptr;
  TMainMenu* Bar = nullptr;
  TPopupMenu* Context = nullptr;
  TButton* Hinted = nullptr;
  TComboBox* Combo = nullptr;
  TDateTimePicker* Date = nullptr;

  explicit TPlacedForm(const TRect& Place) {
    Form = new TForm(Application);
    Form->SetBoundsRect(Place);
    // An item of Parent holding Count items of its own.
    auto AddItems = [this](TMenuItem* Parent, const std::string& Caption, int Count) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption(Caption);
      Parent->Add(Item);
      for (int I = 0; I < Count; ++I) {
        auto* Sub = new TMenuItem(Form);
        Sub->SetCaption(Caption + " item with a long caption " + std::to_string(I));
        Item->Add(Sub);
      }
    };
    Bar = new TMainMenu(Form);
    AddItems(Bar->GetItems(), "&File", 12);
    Form->SetMenu(Bar);
    Context = new TPopupMenu(Form);
    AddItems(Context->GetItems(), "More", 10);
    Hinted = new TButton(Form);
    Hinted->SetParent(Form);
    Hinted->SetBounds(Form->GetClientWidth() - 90, 10, 80, 24);
    Hinted->SetHint("A hint long enough to need room beside the pointer on any monitor");
    Hinted->SetShowHint(true);
    Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(Form->GetClientWidth() - 210, Form->GetClientHeight() - 30, 200, 22);
    for (int I = 0; I < 12; ++I) Combo->GetItems()->Add("Choice " + std::to_string(I));
    Date = new TDateTimePicker(Form);
    Date->SetParent(Form);
    Date->SetBounds(Form->GetClientWidth() - 130, 50, 120, 22);
    Application->SetMainForm(Form);
    Form->Show();
    Application->ProcessMessages();
  }
};

struct TPlacementCase {
  const char* Name;
  std::function<TRect(TPlacedForm&)> Open;
};

TRect OpenCentredDialog(TPlacedForm& P, TPosition Position) {
  auto* D = new TForm(P.Form);
  D->SetPosition(Position);
  D->SetBounds(0, 0, 600, 500);
  D->Show();
  const TRect R = D->GetBoundsRect();
  delete D;
  return R;
}

const std::vector<TPlacementCase>& PlacementCases() {
  static const std::vector<TPlacementCase> C = {
      {"the menu bar's menu",
       [](TPlacedForm& P) {
         TRect Item;
         GetMenuItemRect(P.Form->GetHandle(), P.Bar->GetItems(), 0, &Item);
         ClickAt({(Item.Left + Item.Right) / 2, (Item.Top + Item.Bottom) / 2});
         const TRect R = WindowRectOf(GetMenuPopupWindow(1));
         CancelMenu();
         return R;
       }},
      {"a popup menu at the pointer",
       [](TPlacedForm& P) {
         TRect R;
         MenuIdleHandler = [&] {
           R = WindowRectOf(GetMenuPopupWindow(1));
           CancelMenu();
         };
         const TPoint At = P.Form->ClientToScreen({P.Form->GetClientWidth() - 4, P.Form->GetClientHeight() - 40});
         P.Context->Popup(At.X, At.Y);
         MenuIdleHandler = nullptr;
         return R;
       }},
      {"a submenu",
       [](TPlacedForm& P) {
         TRect R;
         MenuIdleHandler = [&] {
           if (GetMenuPopupCount() < 2) {
             // Taken by the menu's own loop once this returns.
             for (Word K : {VK_DOWN, VK_RIGHT}) {
               InputKeyDown(K);
               InputKeyUp(K);
             }
             return;
           }
           R = WindowRectOf(GetMenuPopupWindow(2));
           CancelMenu();
         };
         const TPoint At = P.Form->ClientToScreen({P.Form->GetClientWidth() - 4, 40});
         P.Context->Popup(At.X, At.Y);
         MenuIdleHandler = nullptr;
         return R;
       }},
      {"a control's hint",
       [](TPlacedForm& P) {
         Application->ActivateHint(P.Hinted->ClientToScreen({70, 12}));
         const TRect R = Application->GetHintWindow() ? Application->GetHintWindow()->GetBoundsRect() : TRect{};
         Application->CancelHint();
         return R;
       }},
      {"a combo box's list",
       [](TPlacedForm& P) {
         const std::vector<HWND> Before = ShownTopLevels();
         P.Combo->SetDroppedDown(true);
         const TRect R = WindowRectOf(NewlyShown(Before));
         P.Combo->SetDroppedDown(false);
         return R;
       }},
      {"a date picker's calendar",
       [](TPlacedForm& P) {
         const std::vector<HWND> Before = ShownTopLevels();
         ClickAt(P.Date->ClientToScreen({P.Date->GetWidth() - 6, 11}));
         const TRect R = WindowRectOf(NewlyShown(Before));
         PressKey(VK_ESCAPE);
         return R;
       }},
      {"a dialog centred on the main window", [](TPlacedForm& P) { return OpenCentredDialog(P, poMainFormCenter); }},
      {"a dialog centred on its owner", [](TPlacedForm& P) { return OpenCentredDialog(P, poOwnerFormCenter); }},
      {"a form centred on the screen", [](TPlacedForm& P) { return OpenCentredDialog(P, poScreenCenter); }},
      {"a message box",
       [](TPlacedForm&) {
         TForm* Box = CreateMessageDialog("Integer value (number) required!", mtWarning, TMsgDlgButtons{mbOK});
         Box->Show();
         const TRect R = Box->GetBoundsRect();
         delete Box;
         return R;
       }},
  };
  return C;
}

TEST_F(MonitorsTest, EveryMenuHintDropDownAndDialogOpensOnTheMonitorOfItsAnchor) {
  for (const TTwoMonitorDesktop& D : TwoMonitorDesktops())
    for (size_t M = 0; M < D.Monitors.size(); ++M) {
      TPlacedForm P(NearTheCorner(D.Monitors[M].WorkArea, 520, 360));
      for (const TPlacementCase& C : PlacementCases()) {
        SCOPED_TRACE(std::string(D.Name) + ", form on monitor " + std::to_string(M) + ": " + C.Name);
        EXPECT_TRUE(PlacedAsOnItsMonitorAlone(D, M, [&] { return C.Open(P); }));
      }
      delete P.Form;
      Application->ProcessMessages();
    }
}

// A dialog made once and shown again and again (the About box, the Run Script dialog) comes over
// the main window where that window is at each showing, on whichever monitor.
TEST_F(MonitorsTest, ADialogShownAgainComesOverTheMainWindowWhereverItIsNow) {
  const TTwoMonitorDesktop& D = TwoMonitorDesktops().front();
  TMonitorScope Scope(D.Monitors);
  auto* Main = new TForm(Application);
  Application->SetMainForm(Main);
  auto* Dialog = new TForm(Application);
  Dialog->SetPosition(poMainFormCenter);
  Dialog->SetBounds(0, 0, 280, 190);
  for (const TRect& Place : {Bounds(200, 150, 800, 600), Bounds(2400, 300, 800, 600), Bounds(900, 400, 800, 600)}) {
    SCOPED_TRACE(Place.Left);
    Main->SetBoundsRect(Place);
    Main->Show();
    Dialog->Show();
    EXPECT_EQ(Dialog->GetLeft(), Place.Left + (Place.Width() - 280) / 2);
    EXPECT_EQ(Dialog->GetTop(), Place.Top + (Place.Height() - 190) / 2);
    Dialog->Hide();
  }
}

// What the window layer and the screen tell of the desktop: each monitor by its point, the
// primary one's size and work area, every monitor together for the virtual screen; a monitor
// plugged in or out while the program runs is seen at once.
TEST_F(MonitorsTest, TheScreenKnowsEveryMonitorAndFollowsThemWhenTheyChange) {
  for (const TTwoMonitorDesktop& D : TwoMonitorDesktops()) {
    SCOPED_TRACE(D.Name);
    TMonitorScope Scope(D.Monitors);
    const TMonitorInfo& Primary = D.Monitors[D.Monitors[0].Primary ? 0 : 1];
    const TRect All = Rect(std::min(D.Monitors[0].Bounds.Left, D.Monitors[1].Bounds.Left),
                           std::min(D.Monitors[0].Bounds.Top, D.Monitors[1].Bounds.Top),
                           std::max(D.Monitors[0].Bounds.Right, D.Monitors[1].Bounds.Right),
                           std::max(D.Monitors[0].Bounds.Bottom, D.Monitors[1].Bounds.Bottom));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Primary.Bounds.Width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), Primary.Bounds.Height());
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), All.Left);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), All.Top);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), All.Width());
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), All.Height());
    EXPECT_EQ(GetWorkArea(), Primary.WorkArea);
    TRect SPI;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &SPI));
    EXPECT_EQ(SPI, Primary.WorkArea);
    EXPECT_EQ(Screen->GetDesktopRect(), All);
    EXPECT_EQ(Screen->GetDesktopWidth(), All.Width());
    EXPECT_EQ(Screen->GetWorkAreaRect(), Primary.WorkArea);
    ASSERT_EQ(Screen->GetMonitorCount(), 2);
    EXPECT_EQ(Screen->GetPrimaryMonitor()->BoundsRect, Primary.Bounds);
    for (size_t M = 0; M < 2; ++M) {
      const TMonitorInfo& Mon = D.Monitors[M];
      const TPoint Inside{Mon.Bounds.Right - 10, Mon.Bounds.Bottom - 10};
      EXPECT_EQ(GetMonitorRect(Inside), Mon.Bounds) << M;
      EXPECT_EQ(GetMonitorWorkArea(Inside), Mon.WorkArea) << M;
      EXPECT_EQ(Screen->MonitorFromPoint(Inside)->WorkareaRect, Mon.WorkArea) << M;
      EXPECT_EQ(Screen->MonitorFromPoint(Inside)->Primary, Mon.Primary) << M;
      EXPECT_EQ(Screen->GetMonitors(static_cast<int>(M))->BoundsRect, Mon.Bounds) << M;
      // Off every monitor: the nearest one; a window mostly on one: that one.
      const TPoint Beyond{Mon.Bounds.Left == All.Left ? All.Left - 500 : All.Right + 500, Mon.Bounds.Top + 20};
      EXPECT_EQ(GetMonitorRect(Beyond), Mon.Bounds) << M;
      EXPECT_EQ(MonitorOfRect(Bounds(Mon.Bounds.Left + 10, Mon.Bounds.Top + 10, 300, 200)).Bounds, Mon.Bounds) << M;
    }
  }
  // A monitor unplugged and plugged in again: the count follows, and a monitor object handed
  // out before stays valid.
  const TTwoMonitorDesktop& D = TwoMonitorDesktops().front();
  SetHeadlessMonitors(D.Monitors);
  TMonitor* Second = Screen->GetMonitors(1);
  ASSERT_NE(Second, nullptr);
  SetHeadlessMonitors({D.Monitors[0]});
  EXPECT_EQ(Screen->GetMonitorCount(), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetMonitorRect({2500, 100}), D.Monitors[0].Bounds) << "a point of the monitor gone belongs to the nearest one";
  EXPECT_EQ(Screen->GetDesktopWidth(), 1920);
  SetHeadlessMonitors(D.Monitors);
  EXPECT_EQ(Screen->GetMonitorCount(), 2);
  EXPECT_EQ(Screen->GetMonitors(1), Second);
  EXPECT_EQ(Second->BoundsRect, D.Monitors[1].Bounds);
  SetHeadlessMonitors({});
}

}  // namespace
