#include <cairo.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/framework/Forms.h"
#include "display/DisplaySupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarStylers.h"

namespace {

// Moves the real pointer from From to To in steps with the button held, then releases it; runs
// beside our own drag loop.
void ScriptDrag(TPoint From, TPoint To) {
  std::string S = "sleep 0.4";
  for (int I = 1; I <= 8; ++I) {
    const int X = From.X + (To.X - From.X) * I / 8, Y = From.Y + (To.Y - From.Y) * I / 8;
    S += "; xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y) + "; sleep 0.1";
  }
  S += "; sleep 0.3; xdotool mouseup 1";
  RunInBackground(S);
}

// Presses at From and lets the script carry the pointer to To; returns when the drag ended.
void DragWithThePointer(TPoint From, TPoint To) {
  Xdotool("mousemove " + std::to_string(From.X) + " " + std::to_string(From.Y));
  Pump(150);
  ScriptDrag(From, To);
  Xdotool("mousedown 1");
  // The press starts our drag loop, which returns at the release.
  guint Safety = g_timeout_add(8000, [](gpointer) -> gboolean {
    ADD_FAILURE() << "the drag did not end";
    g_spawn_command_line_sync("xdotool mouseup 1", nullptr, nullptr, nullptr, nullptr);
    return G_SOURCE_REMOVE;
  }, nullptr);
  Pump(2200);
  g_source_remove(Safety);
}

// The main form of a test: a top dock panel with one toolbar of three buttons, in the styler's
// olive preset.
struct TToolBarForm {
  TForm* F = nullptr;
  TAdvToolBarOfficeStyler* Styler = nullptr;
  TAdvDockPanel* Panel = nullptr;
  TAdvToolBar* TB = nullptr;
};

TToolBarForm MakeToolBarForm(const char* Caption, int Height) {
  TToolBarForm R;
  R.F = new TForm(Application);
  R.F->SetCaption(Caption);
  R.F->SetBounds(100, 100, 400, Height);
  R.Styler = new TAdvToolBarOfficeStyler(R.F);
  R.Styler->SetStyle(bsOffice2003Olive);
  R.Panel = new TAdvDockPanel(R.F);
  R.Panel->SetParent(R.F);
  R.Panel->SetToolBarStyler(R.Styler);
  R.TB = new TAdvToolBar(R.F);
  R.TB->SetToolBarCaption("Tools");
  for (const char* Button : {"Open", "Save", "Run"}) {
    auto* B = new TAdvToolBarButton(R.F);
    B->SetCaption(Button);
    B->SetShowCaption(true);
    B->SetBounds(1000, 0, 23, 22);
    B->SetParent(R.TB);
  }
  R.TB->SetParent(R.Panel);
  Application->SetMainForm(R.F);
  return R;
}

// Shows the form and waits until it is on the screen.
void ShowAndWait(TForm* F) {
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  ASSERT_NE(Win, nullptr);
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(Win); ++i) Pump(20);
  Pump(300);
}

TEST(GtkDisplay, AToolBarDraggedOutFloatsInAWindowOfItsOwnAndDocksBack) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  auto [F, Styler, Panel, TB] = MakeToolBarForm("Quenlow floating toolbar test", 260);
  ShowAndWait(F);

  // By the grip, well below the form's top panel: it floats.
  const TPoint Grip = TB->ClientToScreen({3, TB->GetHeight() / 2});
  DragWithThePointer(Grip, {Grip.X + 60, Grip.Y + 140});
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TFloatingWindow* FW = TB->GetFloatingWindow();
  ASSERT_NE(FW, nullptr);
  auto* Native = static_cast<GtkWidget*>(GetNativeWidget(FW->GetHandle()));
  ASSERT_NE(Native, nullptr) << "a top-level window of its own";
  for (int i = 0; i < 50 && !gtk_widget_get_mapped(Native); ++i) Pump(20);
  EXPECT_TRUE(gtk_widget_get_mapped(Native));
  TRect R;
  GetWindowRect(FW->GetHandle(), &R);
  EXPECT_GT(R.Top, Grip.Y + 60) << "where the pointer let go";
  Pump(200);
  ASSERT_TRUE(SaveScreenArea({F->GetHandle(), FW->GetHandle()}, OutputPath("gtk-toolbar-floating.png")));
  ASSERT_TRUE(SaveNativeWindowPNG(FW->GetHandle(), OutputPath("gtk-toolbar-floating-window.png")));
  {
    // The frame in the styler's colour around the toolbar.
    cairo_surface_t* S = CaptureWindowSurface(FW->GetHandle());
    ASSERT_NE(S, nullptr);
    cairo_surface_flush(S);
    const auto* Row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(S) +
                                                        FW->GetHeight() / 2 * cairo_image_surface_get_stride(S));
    const TColor Frame = Styler->GetFloatingWindowBorderColor();
    const uint32_t Want = (GetRValue(Frame) << 16) | (GetGValue(Frame) << 8) | GetBValue(Frame);
    EXPECT_EQ(Row[1] & 0xFFFFFF, Want);
    cairo_surface_destroy(S);
  }

  // By its caption back over the panel: docked again, the window gone.
  const TPoint Caption = TB->ClientToScreen({10, 6});
  const TPoint Home = Panel->ClientToScreen({120, Panel->GetHeight() / 2});
  DragWithThePointer(Caption, Home);
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_EQ(TB->GetDockPanel(), Panel);
  EXPECT_EQ(TB->GetFloatingWindow(), nullptr);
  Pump(200);
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-toolbar-docked-back.png")));
  ResetApplication();
}

// Pumps for Ms, handling at most a bounded number of events per round, and returns how many
// activations the program's windows saw meanwhile.
int CountActivations(int Ms, const int& Count) {
  const int Before = Count;
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < End) {
    Application->ProcessMessages();
    for (int I = 0; I < 200 && g_main_context_iteration(nullptr, FALSE); ++I) {
    }
    g_usleep(5000);
  }
  return Count - Before;
}

// Float over the form, dock, float again, close with the pointer, show the toolbar, hide and
// show the form: the two windows must not answer each other's activation for ever.
TEST(GtkDisplay, AClosedFloatingToolBarShownAgainDoesNotFightTheFormForActivation) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  auto [F, Styler, Panel, TB] = MakeToolBarForm("Quenlow floating toolbar activation test", 300);
  int Activations = 0;
  F->OnActivate = [&](TObject*) { ++Activations; };
  ShowAndWait(F);

  // Out over the form itself.
  TPoint Grip = TB->ClientToScreen({3, TB->GetHeight() / 2});
  DragWithThePointer(Grip, {Grip.X + 40, Grip.Y + 90});
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TRect R;
  GetWindowRect(TB->GetFloatingWindow()->GetHandle(), &R);
  TRect FR;
  GetWindowRect(F->GetHandle(), &FR);
  ASSERT_TRUE(R.Top < FR.Bottom && R.Left < FR.Right) << "the floating window overlaps the form";
  DragWithThePointer(TB->ClientToScreen({10, 6}), Panel->ClientToScreen({120, Panel->GetHeight() / 2}));
  ASSERT_EQ(TB->GetDockState(), tdsDocked);
  Grip = TB->ClientToScreen({3, TB->GetHeight() / 2});
  DragWithThePointer(Grip, {Grip.X + 40, Grip.Y + 90});
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TFloatingWindow* FW = TB->GetFloatingWindow();
  int FloatActivations = 0;
  FW->OnActivate = [&](TObject*) { ++FloatActivations; };

  // The close button, pressed and released with the pointer.
  const TRect Close = TB->GetCloseButtonRect();
  const TPoint At = TB->ClientToScreen({(Close.Left + Close.Right) / 2, (Close.Top + Close.Bottom) / 2});
  Xdotool("mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y));
  Pump(150);
  Xdotool("click 1");
  Pump(400);
  EXPECT_FALSE(TB->GetVisible()) << "closed";

  TB->SetVisible(true);
  Pump(300);
  F->Hide();
  Pump(300);
  F->Show();
  // Settling takes a few activations at most; a ping-pong gives hundreds.
  CountActivations(1000, Activations);
  const int FloatBefore = FloatActivations;
  EXPECT_LE(CountActivations(1500, Activations), 1);
  EXPECT_LE(FloatActivations - FloatBefore, 1);
  ResetApplication();
}

}  // namespace
