/*
 * Opens a popup menu and clicks its second item from within the menu's own loop, since Popup
 * returns only once the menu has ended. The click therefore comes from MenuIdleHandler, which is
 * set before Popup and cleared after it. What the handler observes is stored in locals of the test
 * and checked when Popup is back.
 */
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/Menus.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

// Runs the GLib main context alone, without Application's message processing. The deadline is in
// microseconds, so 20 becomes 20000; pending work is drained without blocking, with a 5 ms sleep
// between rounds.
void PumpGtk(int Ms) {
  gint64 End = g_get_monotonic_time() + Ms * 1000;
  while (g_get_monotonic_time() < End) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

// A context menu is a native popup with a pointer grab; a click on its item ends Popup with the
// item's handler run.
TEST(GtkDisplay, PopupMenuIsANativePopupAndReturnsAfterTheClick) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow menu test");
  F->SetBounds(100, 100, 300, 200);
  Application->SetMainForm(F);
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  ASSERT_NE(Win, nullptr);
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(Win); ++i) PumpGtk(20);
  Application->ProcessMessages();

  auto* Popup = new TPopupMenu(F);
  std::vector<std::string> Log;
  for (const char* Caption : {"Add Item", "Remove Item"}) {
    auto* I = new TMenuItem(F);
    I->SetCaption(Caption);
    // The suffix records whether the menu was still active when the handler ran; the expected log
    // has none, so the menu must have closed first.
    I->OnClick = [&Log, Caption](TObject*) { Log.push_back(std::string(Caption) + (MenuIsActive() ? " (open)" : "")); };
    Popup->GetItems()->Add(I);
  }
  bool Mapped = false, Grabbed = false;
  int Idle = 0;
  MenuIdleHandler = [&] {
    // Only the first idle call acts; later ones must not send a second click.
    if (++Idle > 1) return;
    HWND W = GetMenuPopupWindow(1);
    ASSERT_NE(W, nullptr);
    auto* PW = static_cast<GtkWidget*>(GetNativeWidget(W));
    ASSERT_NE(PW, nullptr);
    for (int i = 0; i < 100 && !gtk_widget_get_mapped(PW); ++i) PumpGtk(20);
    Mapped = gtk_widget_get_mapped(PW);
    Grabbed = GetCapture() == W;
    PumpGtk(100);
    SaveNativeWindowPNG(W, OutputPath("gtk-popup-menu.png"));
    TRect R;
    // Index 1 is "Remove Item". The rectangle is used as screen coordinates, and the popup's
    // corner is subtracted for the local ones: a centre at 250 in a popup starting at 160 gives
    // 90.
    ASSERT_TRUE(GetMenuItemRect(W, Popup->GetItems(), 1, &R));
    TRect WR;
    GetWindowRect(W, &WR);
    GdkWindow* Target = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(PW)));
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_window_get_display(Target));
    for (GdkEventType T : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* E = gdk_event_new(T);
      E->button.button = 1;
      E->button.x_root = (R.Left + R.Right) / 2;
      E->button.y_root = (R.Top + R.Bottom) / 2;
      E->button.x = E->button.x_root - WR.Left;
      E->button.y = E->button.y_root - WR.Top;
      E->button.time = GDK_CURRENT_TIME;
      // Freeing the event drops a reference to its window, so the event needs one of its own.
      E->any.window = GDK_WINDOW(g_object_ref(Target));
      // An event built by hand carries no device until one is set.
      gdk_event_set_device(E, gdk_seat_get_pointer(Seat));
      gtk_main_do_event(E);
      gdk_event_free(E);
    }
  };
  Popup->Popup(160, 170);
  // The handler refers to locals of this test and must not outlive them.
  MenuIdleHandler = nullptr;
  EXPECT_TRUE(Mapped);
  EXPECT_TRUE(Grabbed);
  EXPECT_EQ(Log, std::vector<std::string>{"Remove Item"});
  EXPECT_FALSE(MenuIsActive());
  EXPECT_EQ(GetCapture(), nullptr);
  ResetApplication();
}

}  // namespace
