// A desktop of two monitors: what a toolbar opens (its option window, its buttons' menus, the
// customizer) and where a floating toolbar comes back open on the monitor of the toolbar, as they
// would there alone.
#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <string>

#include "platform/core/IniFiles.h"
#include "platform/framework/Menus.h"
#include "support/MonitorSupport.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvToolBarCustomizer.h"

using namespace tbcore;

namespace {

// Holds two toolbars on one panel: TB with five captioned buttons, for the option window, the
// customizer and the floating place, and a menu bar for the dropped menu.
class ToolBarMonitorTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
    TB->SetName("Main");
    TB->SetToolBarCaption("Standard");
    AddCaptionedButtons(5);
    Menu = new TMainMenu(Form);
    for (const char* Caption : {"&File", "&Edit"}) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption(Caption);
      // Fourteen long captions make each menu tall and wide, so that its place near a screen edge
      // matters. Caption + 1 skips the ampersand, giving "File item with a long caption 0" and so
      // on.
      for (int I = 0; I < 14; ++I) {
        auto* Sub = new TMenuItem(Form);
        Sub->SetCaption(std::string(Caption + 1) + " item with a long caption " + std::to_string(I));
        Item->Add(Sub);
      }
      Menu->GetItems()->Add(Item);
    }
    MenuBar = new TAdvToolBar(Form);
    MenuBar->SetParent(Panel);
    MenuBar->SetMenu(Menu);
    // The process id keeps test programs that run side by side from sharing a file, and a leftover
    // of the same name is removed before use.
    File = ::testing::TempDir() + "/toolbars-monitors-" + std::to_string(::getpid()) + ".ini";
    std::remove(File.c_str());
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    ToolBarFixture::TearDown();
    std::remove(File.c_str());
  }
  TMainMenu* Menu = nullptr;
  TAdvToolBar* MenuBar = nullptr;
  std::string File;
};

struct TToolBarPlacement {
  const char* Name;
  // Opens the thing and returns its screen rectangle, empty if nothing opened. It runs again for
  // each monitor, so it must close what it opened and put the toolbar back as it was.
  std::function<TRect(const TRect& Work)> Open;
};

TEST_F(ToolBarMonitorTest, WhatAToolBarOpensStandsOnTheMonitorOfTheToolBar) {
  const std::vector<TToolBarPlacement> Cases = {
      {"the option window",
       [this](const TRect&) {
         TB->SetAutoOptionMenu(true);
         RowGives(120);
         Application->ProcessMessages();
         const TRect H = TB->GetRightHandleRect();
         TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2));
         TB->Perform(WM_LBUTTONUP, 0, MakeLParam((H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2));
         Application->ProcessMessages();
         TOptionSelectorWindow* W = TB->GetOptionWindow();
         // The bounds are copied while the window is up; a missing or hidden window gives an empty
         // rectangle.
         const TRect R = W && W->GetVisible() ? W->GetBoundsRect() : TRect{};
         TB->HideOptionWindow();
         RowGives(400);
         Application->ProcessMessages();
         return R;
       }},
      {"a menu button's menu",
       [this](const TRect&) {
         TRect R{};
         // Runs inside the popup's own loop: it notes where the menu stands and then cancels it,
         // which lets TrackButtonMenu return.
         MenuIdleHandler = [&] {
           GetWindowRect(GetMenuPopupWindow(1), &R);
           CancelMenu();
         };
         MenuBar->TrackButtonMenu(dynamic_cast<TAdvCustomToolBarButton*>(MenuBar->GetArrangedControl(1)));
         Application->ProcessMessages();
         // The handler refers to the local R, so it must be gone before this function returns.
         MenuIdleHandler = nullptr;
         return R;
       }},
      {"the customizer dialog",
       [this](const TRect&) {
         auto* C = new TToolBarLayoutCustomizer(Form);
         C->SetToolBar(TB);
         TRect R{};
         C->OnPosition = [&R](TObject*, Integer& X, Integer& Y, bool& Allow) {
           // Only the proposed corner is known here, so the rectangle is 1 by 1 and stands for the
           // position alone.
           R = Bounds(X, Y, 1, 1);
           Allow = false;
         };
         C->ShowCustomizer();
         delete C;
         return R;
       }},
      {"a floating toolbar's stored place",
       [this](const TRect& Work) {
         {
           // The ini object lives in its own block, so it is closed before LoadState reads the
           // file.
           TIniFile Ini(File);
           Ini.WriteString("Layout", "Main.Name", "Main");
           Ini.WriteInteger("Layout", "Main.State", 1);
           // The place depends on the monitor under test: a work area ending at 1920, 1040 stores
           // 1620, 840.
           Ini.WriteInteger("Layout", "Main.Left", Work.Right - 300);
           Ini.WriteInteger("Layout", "Main.Top", Work.Bottom - 200);
         }
         AdvToolBar::TPersistence* P = TB->GetPersistence();
         P->SetLocation(AdvToolBar::plIniFile);
         P->SetKey(File);
         P->SetSection("Layout");
         P->SetEnabled(true);
         TB->LoadState();
         // Persistence is on just for the load, so the steps that follow run with it off.
         P->SetEnabled(false);
         TFloatingWindow* F = TB->GetFloatingWindow();
         const TRect R = F ? F->GetBoundsRect() : TRect{};
         // Docks the toolbar again, after its floating bounds were copied, so that the next
         // monitor starts from a docked toolbar.
         TB->SetParent(Panel);
         Application->ProcessMessages();
         return R;
       }},
  };
  for (const TTwoMonitorDesktop& D : TwoMonitorDesktops())
    for (size_t M = 0; M < D.Monitors.size(); ++M) {
      const TRect Work = D.Monitors[M].WorkArea;
      // The form moves to the monitor under test before the cases run, since each of them opens
      // relative to the toolbar's present place or to this work area.
      Form->SetBoundsRect(NearTheCorner(Work, 600, 400));
      Form->Show();
      Application->ProcessMessages();
      for (const TToolBarPlacement& C : Cases) {
        SCOPED_TRACE(std::string(D.Name) + ", toolbar on monitor " + std::to_string(M) + ": " + C.Name);
        EXPECT_TRUE(PlacedAsOnItsMonitorAlone(D, M, [&] { return C.Open(Work); }));
      }
    }
}

}  // namespace
