// The glow button tests' form, input helpers and screen captures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"

class GlowFixture : public ::testing::Test {
 protected:
  // Red 30, green 88, blue 30: a green that none of the solid looks uses, so a pixel of this
  // colour means the button left the form showing.
  static constexpr TColor FormColour = 0x00308830;

  void SetUp() override {
    ResetApplication();
    // Tests move time on with AdvanceTestClock, so timed changes do not depend on how fast the
    // machine runs.
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 420, 320);
    Form->SetColor(FormColour);
  }
  void TearDown() override {
    InputMouseLeaveAll();
    ResetApplication();
  }

  TAdvGlowButton* MakeButton(int X, int Y, int W, int H) {
    auto* B = new TAdvGlowButton(Form);
    B->SetParent(Form);
    B->SetBounds(X, Y, W, H);
    B->SetCaption("Button");
    B->OnClick = [this](TObject*) { ++Clicks; };
    return B;
  }
  void Show() {
    Form->Show();
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  // The input functions take screen points, while tests give positions relative to the control.
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  static void Hover(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    Pump();
  }
  static void Press(TControl* C, int X, int Y) {
    // The pointer is moved there first, so the button sees the mouse arrive before the press, as
    // with a real mouse.
    InputMouseMove(At(C, X, Y));
    InputMouseDown(mbLeft, At(C, X, Y));
    Pump();
  }
  static void Release(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    InputMouseUp(mbLeft, At(C, X, Y));
    Pump();
  }
  static void Key(Word VK) {
    InputKeyDown(VK);
    InputKeyUp(VK);
    Pump();
  }

  // The control's client area as shown on the form (the caller frees it).
  TBitmap* Capture(TControl* C) {
    // Carries out pending paints first; otherwise the surface could still show the state before
    // the last change.
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
    cairo_surface_flush(S);
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    TPoint O = C->ClientToScreen({0, 0});
    auto* B = new TBitmap(C->GetWidth(), C->GetHeight());
    int SW = cairo_image_surface_get_width(S), SH = cairo_image_surface_get_height(S);
    for (int y = 0; y < C->GetHeight(); ++y)
      for (int x = 0; x < C->GetWidth(); ++x) {
        // The surface covers the whole window, frame included, so screen positions are made
        // relative to the window's corner. With the window at 100 and the control at 114, x = 3
        // reads column 17.
        int SX = O.X - WR.Left + x, SY = O.Y - WR.Top + y;
        // Parts of the control outside the captured surface are skipped and keep the new bitmap's
        // initial pixels.
        if (SX < 0 || SY < 0 || SX >= SW || SY >= SH) continue;
        // Cairo's stride is in bytes and may exceed width * 4, so the row offset is added before
        // the cast to 32-bit pixels.
        auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + SY * cairo_image_surface_get_stride(S));
        B->GetCanvas()->SetPixels(x, y, PixelToColor(Row[SX]));
      }
    cairo_surface_destroy(S);
    return B;
  }
  // Takes a new capture for every call, so Capture suits scans of many pixels better. The point
  // must lie inside the form's window, as there is no range check as in Capture.
  TColor PixelAt(TControl* C, int X, int Y) {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
    cairo_surface_flush(S);
    TPoint P = C->ClientToScreen({X, Y});
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                            (P.Y - WR.Top) * cairo_image_surface_get_stride(S));
    TColor Col = PixelToColor(Row[P.X - WR.Left]);
    cairo_surface_destroy(S);
    return Col;
  }
  // The bounds of the pixels near a colour (each channel within Tol).
  static TRect ColourBounds(TBitmap* B, TColor Colour, int Tol = 0) {
    // Starts inside out, so the first match sets all four sides. Right and Bottom are exclusive:
    // one match at (5, 7) gives 5, 7, 6, 8, a width of 1.
    TRect R{B->GetWidth(), B->GetHeight(), 0, 0};
    for (int y = 0; y < B->GetHeight(); ++y)
      for (int x = 0; x < B->GetWidth(); ++x) {
        TColor P = B->GetCanvas()->GetPixels(x, y);
        if (std::abs(GetRValue(P) - GetRValue(Colour)) > Tol || std::abs(GetGValue(P) - GetGValue(Colour)) > Tol ||
            std::abs(GetBValue(P) - GetBValue(Colour)) > Tol)
          continue;
        R.Left = std::min(R.Left, x);
        R.Top = std::min(R.Top, y);
        R.Right = std::max(R.Right, x + 1);
        R.Bottom = std::max(R.Bottom, y + 1);
      }
    // Any match makes Right at least 1, so 0 means nothing matched. The inside-out start value is
    // then replaced by an empty rect.
    if (R.Right == 0) R = Rect(0, 0, 0, 0);
    return R;
  }
  // An image list of one solid red 16-by-16 image.
  TCustomImageList* RedImages() {
    auto* L = new TCustomImageList(Form);
    L->SetSize(16, 16);
    TBitmap Bmp(16, 16);
    Bmp.GetCanvas()->GetBrush()->SetColor(clRed);
    Bmp.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    L->Add(&Bmp, nullptr);
    return L;
  }

  TForm* Form = nullptr;
  int Clicks = 0;
};

// A popup menu that records where it was asked to show instead of tracking.
class TRecordingMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  void Popup(int X, int Y) override {
    // Recorded before OnShown runs, so the callback already finds this point at the end of Shown.
    Shown.push_back({X, Y});
    if (OnShown) OnShown();
  }
  std::vector<TPoint> Shown;
  std::function<void()> OnShown;
};
