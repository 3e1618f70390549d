/*
 * Clicks toolbar buttons on a shown form with hand-made GDK events and counts which handlers run.
 * The test builds the form, dock panel, toolbar and two buttons, one of them disabled, and waits
 * for the window to be mapped before asking the buttons for their screen positions. ClickAt turns
 * each position into a motion, a press and a release, then pumps, so the counters can be read as
 * soon as it returns.
 */
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/framework/Forms.h"
#include "display/DisplaySupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarStylers.h"

namespace {

// A mouse click as GTK delivers it: move there, press, release.
void ClickAt(GdkWindow* W, TPoint Screen, TPoint Origin) {
  GdkEvent* M = gdk_event_new(GDK_MOTION_NOTIFY);
  M->motion.x_root = Screen.X;
  M->motion.y_root = Screen.Y;
  // Window coordinates are the screen point less the window's origin: screen x 130 with origin x
  // 105 gives 25.
  M->motion.x = Screen.X - Origin.X;
  M->motion.y = Screen.Y - Origin.Y;
  M->motion.time = GDK_CURRENT_TIME;
  Send(M, W);
  for (GdkEventType T : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* E = gdk_event_new(T);
    E->button.button = 1;
    E->button.x_root = Screen.X;
    E->button.y_root = Screen.Y;
    E->button.x = Screen.X - Origin.X;
    E->button.y = Screen.Y - Origin.Y;
    E->button.time = GDK_CURRENT_TIME;
    Send(E, W);
  }
  Pump(100);
}

TEST(GtkDisplay, ToolBarButtonClickedWithTheMouse) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow toolbar test");
  F->SetBounds(100, 100, 300, 120);
  auto* Styler = new TAdvToolBarOfficeStyler(F);
  Styler->SetStyle(bsOffice2003Olive);
  auto* Panel = new TAdvDockPanel(F);
  Panel->SetParent(F);
  Panel->SetToolBarStyler(Styler);
  auto* TB = new TAdvToolBar(F);
  auto* Open = new TAdvToolBarButton(F);
  auto* Save = new TAdvToolBarButton(F);
  Open->SetCaption("Open");
  Save->SetCaption("Save");
  // Both lefts lie far outside the 300 wide form, so the clicks below ask the shown buttons where
  // they are instead of using these numbers.
  Open->SetBounds(1000, 0, 23, 22);
  Save->SetBounds(1001, 0, 23, 22);
  Open->SetShowCaption(true);
  Save->SetShowCaption(true);
  Open->SetParent(TB);
  Save->SetParent(TB);
  Save->SetEnabled(false);
  TB->SetParent(Panel);
  int Opened = 0, Saved = 0;
  Open->OnClick = [&](TObject*) { ++Opened; };
  Save->OnClick = [&](TObject*) { ++Saved; };
  Application->SetMainForm(F);
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  ASSERT_NE(Win, nullptr);
  // Gives up after 100 rounds; the assertion below then stops the test before any click.
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(Win); ++i) Pump(20);
  ASSERT_TRUE(gtk_widget_get_mapped(Win));
  Pump(200);

  GdkWindow* AreaWin = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(Win)));
  const TPoint Origin = F->ClientToScreen({0, 0});
  ClickAt(AreaWin, Open->ClientToScreen({Open->GetWidth() / 2, Open->GetHeight() / 2}), Origin);
  EXPECT_EQ(Opened, 1);
  ClickAt(AreaWin, Save->ClientToScreen({Save->GetWidth() / 2, Save->GetHeight() / 2}), Origin);
  EXPECT_EQ(Saved, 0) << "a disabled button fires nothing";
  // The click on the disabled button must not reach its neighbour either.
  EXPECT_EQ(Opened, 1);
  // Near the corner this time, not the centre.
  ClickAt(AreaWin, Open->ClientToScreen({3, 3}), Origin);
  EXPECT_EQ(Opened, 2);
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-toolbar.png")));
  ResetApplication();
}

}  // namespace
