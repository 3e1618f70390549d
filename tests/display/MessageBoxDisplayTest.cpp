// Message boxes in real windows: a long text scrolls inside a box that fits the screen, with its
// OK button on screen and its text drawn, however many lines it holds.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/framework/Dialogs.h"
#include "display/DisplaySupport.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "support/TestSupport.h"

namespace {

// Pixels of the rectangle that differ clearly from its top-left pixel.
int Ink(GdkPixbuf* P, int X0, int Y0, int X1, int Y1) {
  const int n = gdk_pixbuf_get_n_channels(P), stride = gdk_pixbuf_get_rowstride(P);
  const guchar* px = gdk_pixbuf_get_pixels(P);
  auto at = [&](int X, int Y) { return px + Y * stride + X * n; };
  const guchar* bg = at(X0, Y0);
  int ink = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) {
      const guchar* c = at(x, y);
      if (std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]) > 90) ++ink;
    }
  return ink;
}

struct TSeen {
  int Count = 0;
  TRect Box{};   // the box's frame on the screen
  int TextInk = 0, ButtonInk = 0;
  int Ticks = 0;  // since the box showed
  std::string Png;
};

class MessageBoxDisplay : public TGtkDisplayTest {};

TEST_F(MessageBoxDisplay, LongTextsScrollAndTheButtonStaysOnScreen) {
  GdkWindow* root = gdk_get_default_root_window();
  const int screenH = gdk_window_get_height(root), screenW = gdk_window_get_width(root);
  for (int Count : {60, 5000}) {
    SCOPED_TRACE(Count);
    std::string Text = "The Project can not be saved!\r\n";
    for (int I = 1; I <= Count; ++I) Text += "\r\nConnection " + std::to_string(I) + ": the Server Name is not set";
    TSeen seen;
    seen.Count = Count;
    seen.Png = OutputPath("display-long-messagebox-" + std::to_string(Count) + ".png");
    // While the box runs its modal loop: look at the screen, then press its default button.
    g_timeout_add(
        300,
        [](gpointer Data) -> gboolean {
          auto* s = static_cast<TSeen*>(Data);
          TCustomForm* box = nullptr;
          for (int i = 0; i < Screen->GetFormCount(); ++i)
            if (Screen->GetForms(i)->GetCaption() == "Error" && Screen->GetForms(i)->GetVisible()) box = Screen->GetForms(i);
          // Looked at once it has been on the screen a while (and painted).
          if (!box || ++s->Ticks < 4) return G_SOURCE_CONTINUE;
          s->Box = Rect(box->GetLeft(), box->GetTop(), box->GetLeft() + box->GetWidth(), box->GetTop() + box->GetHeight());
          gdk_display_sync(gdk_display_get_default());
          GdkWindow* root = gdk_get_default_root_window();
          GdkPixbuf* shot =
              gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
          if (shot) {
            gdk_pixbuf_save(shot, s->Png.c_str(), "png", nullptr, nullptr);
            // The text area, and the strip of the buttons along the bottom (what of them is on
            // the screen).
            const TRect b = s->Box;
            const int right = std::min<int>(b.Right, gdk_pixbuf_get_width(shot));
            const int bottom = std::min<int>(b.Bottom, gdk_pixbuf_get_height(shot));
            if (b.Top + 60 < bottom) s->TextInk = Ink(shot, b.Left + 50, b.Top + 12, right - 20, b.Top + 60);
            if (b.Bottom - 40 < bottom) s->ButtonInk = Ink(shot, b.Left + 4, b.Bottom - 40, right - 4, bottom);
            g_object_unref(shot);
          }
          box->SetModalResult(mrOk);
          return G_SOURCE_REMOVE;
        },
        &seen);
    EXPECT_EQ(MessageBox(nullptr, Text, "Error", MB_ICONERROR | MB_OK), IDOK);
    EXPECT_GT(seen.Box.Bottom, seen.Box.Top);
    EXPECT_GE(seen.Box.Top, 0) << seen.Box.Left << "," << seen.Box.Top << " " << seen.Box.Right << "," << seen.Box.Bottom;
    EXPECT_LE(seen.Box.Bottom, screenH);
    EXPECT_LE(seen.Box.Right, screenW);
    EXPECT_GT(seen.TextInk, 300) << "the text is drawn";
    EXPECT_GT(seen.ButtonInk, 100) << "the OK button is on screen";
  }
}

}  // namespace
