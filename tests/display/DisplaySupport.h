// What the display tests share: pumping our message loop and GTK's together, a form shown and
// mapped, and a drag between windows that cannot hang the run.
#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/DragDrop.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

// Hands GTK an event for a window as if it came from the seat's keyboard or pointer, and frees it.
inline void Send(GdkEvent* E, GdkWindow* W, bool Keyboard = false) {
  E->any.window = GDK_WINDOW(g_object_ref(W));
  GdkSeat* Seat = gdk_display_get_default_seat(gdk_window_get_display(W));
  gdk_event_set_device(E, Keyboard ? gdk_seat_get_keyboard(Seat) : gdk_seat_get_pointer(Seat));
  gtk_main_do_event(E);
  gdk_event_free(E);
}

// Runs both loops for Ms milliseconds, so the X server's answers arrive and are dispatched.
inline void Pump(int Ms) {
  const gint64 End = g_get_monotonic_time() + static_cast<gint64>(Ms) * 1000;
  while (g_get_monotonic_time() < End) {
    Application->ProcessMessages();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
  Application->ProcessMessages();
}

// Runs xdotool with Args (a pointer or key action through the X server) and waits for it.
inline void Xdotool(const std::string& Args) {
  const std::string Cmd = "xdotool " + Args;
  gint Status = 0;
  ASSERT_TRUE(g_spawn_command_line_sync(Cmd.c_str(), nullptr, nullptr, &Status, nullptr));
  ASSERT_EQ(Status, 0) << Cmd;
}

// Runs a shell script in the background, while the test's own loop goes on.
inline void RunInBackground(const std::string& Script) {
  const gchar* Argv[] = {"/bin/sh", "-c", Script.c_str(), nullptr};
  GError* Err = nullptr;
  ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(Argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &Err))
      << (Err ? Err->message : "");
}

// A form of the application, shown, once its window is on the screen.
inline TForm* ShowMappedForm(const std::string& Caption, int X, int Y, int W, int H) {
  auto* F = new TForm(Application);
  F->SetCaption(Caption);
  F->SetBounds(X, Y, W, H);
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  for (int I = 0; I < 100 && Win && !gtk_widget_get_mapped(Win); ++I) Pump(20);
  Pump(100);
  return F;
}

// Where a native window's client area really is on the screen, as the X server has it.
inline TRect RealRectOf(GtkWidget* W) {
  GdkWindow* G = W ? gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(W))) : nullptr;
  if (!G || !gtk_widget_get_mapped(W)) return {};
  gint X = 0, Y = 0;
  gdk_window_get_origin(G, &X, &Y);
  return Bounds(X, Y, gdk_window_get_width(G), gdk_window_get_height(G));
}
inline TRect RealRect(HWND TopLevel) { return RealRectOf(static_cast<GtkWidget*>(GetNativeWidget(TopLevel))); }

// A point of a control (client coordinates) where it really is on the screen: its place in its
// top-level window, read from the window tree alone, added to the window's real origin.
inline TPoint RealPoint(TControl* C, TPoint P) {
  TWinControl* Host = dynamic_cast<TWinControl*>(C) ? static_cast<TWinControl*>(C) : C->GetParent();
  if (Host != C) P = {P.X + C->GetLeft(), P.Y + C->GetTop()};
  HWND Root = GetAncestorRoot(Host->GetHandle());
  TPoint S = P;
  ClientToScreen(Host->GetHandle(), &S);
  TRect Believed;
  GetWindowRect(Root, &Believed);
  const TRect Real = RealRect(Root);
  return {S.X - Believed.Left + Real.Left, S.Y - Believed.Top + Real.Top};
}

// DoDragDrop with the pointer scripted elsewhere: a drag that never ends is reported and cancelled
// with Escape rather than hanging the run.
inline int DragOrGiveUp(TDataObject& Data, int Allowed, int* Effect) {
  IDropSource Src;
  const guint Safety = g_timeout_add(8000, [](gpointer) -> gboolean {
    ADD_FAILURE() << "the drag did not end";
    g_spawn_command_line_sync("xdotool key Escape mouseup 1", nullptr, nullptr, nullptr, nullptr);
    return G_SOURCE_REMOVE;
  }, nullptr);
  const int R = DoDragDrop(Data, &Src, Allowed, Effect);
  g_source_remove(Safety);
  return R;
}

// The GTK backend installed, and a fresh application before and after each test.
class TGtkDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Error;
    ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
    ResetApplication();
  }
  void TearDown() override { ResetApplication(); }
};
