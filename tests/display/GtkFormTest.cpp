/*
 * Shows a form with two painted controls, sends it a click and a key press as GDK events, then
 * checks the handlers and the pixels of a saved picture. The stages build on each other: the click
 * focuses the right control, the focus brings it the key, and the same focus turns its fill yellow
 * in the picture. Positions are taken from the mapped form, so the window has to be on the screen
 * before any event is built.
 */
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/framework/Forms.h"
#include "display/DisplaySupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

class TPaintBox : public TCustomControl {
 public:
  TPaintBox(TComponent* Owner, TColor Fill) : TCustomControl(Owner), Fill_(Fill) { SetTabStop(true); }

 protected:
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(Focused() ? clYellow : Fill_);
    C->FillRect(GetClientRect());
    // The fill is done by now; a clear brush lets Rectangle draw just the outline and keeps the
    // caption from painting a background.
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(clBlack);
    C->Rectangle(GetClientRect());
    C->GetFont()->SetColor(clBlack);
    C->TextOut(8, 8, GetCaption());
  }
  void WndProc(TMessage& M) override {
    // Paint picks its colour from the focus, so gaining or losing it has to request a repaint. The
    // message still goes on to the base class.
    if (M.Msg == WM_SETFOCUS || M.Msg == WM_KILLFOCUS) Invalidate();
    TCustomControl::WndProc(M);
  }

 private:
  TColor Fill_;
};

TEST(GtkDisplay, FormWithTwoPaintedControlsTakesClickAndKey) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  EXPECT_EQ(GetWindowBackend()->Name(), "gtk");
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow display test");
  F->SetBounds(100, 100, 260, 140);
  auto* A = new TPaintBox(F, RGB(200, 60, 60));
  auto* B = new TPaintBox(F, RGB(60, 120, 220));
  A->SetParent(F);
  B->SetParent(F);
  A->SetBounds(20, 20, 100, 80);
  B->SetBounds(140, 20, 100, 80);
  A->SetCaption("Left");
  B->SetCaption("Right");
  int Clicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  std::string Typed;
  B->OnKeyPress = [&](TObject*, char& K) { Typed += K; };
  std::vector<Word> Keys;
  B->OnKeyDown = [&](TObject*, Word& K, TShiftState) { Keys.push_back(K); };
  // Focus is given on the press, so the key events sent later arrive at this control.
  B->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { B->SetFocus(); };
  Application->SetMainForm(F);
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  ASSERT_NE(Win, nullptr);
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(Win); ++i) Pump(20);
  ASSERT_TRUE(gtk_widget_get_mapped(Win));
  Pump(200);

  GtkWidget* Area = gtk_bin_get_child(GTK_BIN(Win));
  GdkWindow* AreaWin = gtk_widget_get_window(Area);
  TPoint P = B->ClientToScreen({30, 30});
  // The form's own place, not the one it asked for: a window manager may have put it elsewhere,
  // or not yet where it asked.
  const TPoint Origin = F->ClientToScreen({0, 0});
  for (GdkEventType T : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* E = gdk_event_new(T);
    E->button.button = 1;
    E->button.x_root = P.X;
    E->button.y_root = P.Y;
    // The event also needs the position inside the form: B starts at (140, 20), so its point (30,
    // 30) becomes (170, 50) wherever the window manager put the window.
    E->button.x = P.X - Origin.X;
    E->button.y = P.Y - Origin.Y;
    E->button.time = GDK_CURRENT_TIME;
    Send(E, AreaWin, false);
  }
  Pump(100);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(B->Focused());

  GdkEvent* K = gdk_event_new(GDK_KEY_PRESS);
  K->key.keyval = GDK_KEY_k;
  K->key.time = GDK_CURRENT_TIME;
  // Keys go to the top-level window, not to the drawing area that got the click; the focused
  // control then receives them.
  Send(K, gtk_widget_get_window(Win), true);
  GdkEvent* KU = gdk_event_new(GDK_KEY_RELEASE);
  KU->key.keyval = GDK_KEY_k;
  KU->key.time = GDK_CURRENT_TIME;
  Send(KU, gtk_widget_get_window(Win), true);
  Pump(200);
  // Key down reports the virtual key, an upper-case letter, while key press reports the typed
  // character.
  EXPECT_EQ(Keys, std::vector<Word>{'K'});
  EXPECT_EQ(Typed, "k");

  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-form.png")));
  GdkPixbuf* Shot = gdk_pixbuf_new_from_file(OutputPath("gtk-form.png").c_str(), nullptr);
  ASSERT_NE(Shot, nullptr);
  auto Px = [&](int X, int Y) {
    // Rows may be padded and pixels may carry alpha, so the offset uses the picture's own stride
    // and channel count. The bytes 200, 60, 60 pack to 0xC83C3C.
    const guchar* D = gdk_pixbuf_get_pixels(Shot) + Y * gdk_pixbuf_get_rowstride(Shot) + X * gdk_pixbuf_get_n_channels(Shot);
    return (static_cast<unsigned>(D[0]) << 16) | (D[1] << 8) | D[2];
  };
  // Both samples lie at (50, 70) inside their control, clear of the outline and below the caption.
  EXPECT_EQ(Px(70, 90), 0xC83C3Cu);   // A
  EXPECT_EQ(Px(190, 90), 0xFFFF00u);  // B, focused
  g_object_unref(Shot);
  ResetApplication();
}

}  // namespace
