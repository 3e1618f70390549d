#include "tests/toolbars/core/ToolBarFixture.h"

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

using namespace tbcore;

namespace {

// Two rows of toolbars in an office preset, every button look on show, as the window shows them.
class ToolBarPictureTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Look.clear();
    Form->SetBounds(0, 0, 420, 160);
    Form->SetColor(clWhite);
    delete TB;
    TB = nullptr;
    Images = new TCustomImageList(Form);
    Images->SetSize(16, 16);
    for (TColor C : {clRed, clBlue, clGreen, clPurple, clTeal}) {
      TBitmap Img(16, 16);
      Img.GetCanvas()->GetBrush()->SetColor(C);
      Img.GetCanvas()->FillRect(Rect(2, 2, 14, 14));
      Img.GetCanvas()->GetBrush()->SetColor(clWhite);
      Img.GetCanvas()->FillRect(Rect(6, 6, 10, 10));
      Images->Add(&Img, nullptr);
    }
  }
  void TearDown() override {
    if (Surface) cairo_surface_destroy(Surface);
    Surface = nullptr;
    ToolBarFixture::TearDown();
  }
  TAdvToolBar* Bar(const std::string& Caption, int Buttons) {
    auto* T = new TAdvToolBar(Form);
    T->SetImages(Images);
    T->SetToolBarCaption(Caption);
    for (int I = 0; I < Buttons; ++I) {
      if (I == 3) {
        auto* S = new TAdvToolBarSeparator(Form);
        S->SetBounds(900 + I, 0, 10, 22);
        S->SetParent(T);
      }
      auto* B = new TAdvToolBarButton(Form);
      B->SetImageIndex(I % 5);
      B->SetBounds(1000 + I, 0, 23, 22);
      B->SetParent(T);
      Look.push_back(B);
    }
    T->SetParent(Panel);
    return T;
  }
  // The window as it stands, saved for a person to look at.
  void Capture(const std::string& Name) {
    UpdateAllWindows();
    if (Surface) cairo_surface_destroy(Surface);
    Surface = CaptureWindowSurface(Form->GetHandle());
    cairo_surface_flush(Surface);
    ASSERT_EQ(cairo_surface_write_to_png(Surface, OutputPath(Name).c_str()), CAIRO_STATUS_SUCCESS);
  }
  // A pixel of the captured window at a control's client point.
  TColor Pixel(TControl* C, int X, int Y) const {
    const TPoint P = C->ClientToScreen({X, Y});
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                            (P.Y - WR.Top) * cairo_image_surface_get_stride(Surface));
    return PixelToColor(Row[P.X - WR.Left]);
  }
  static bool Near(TColor A, TColor B, int Tolerance = 10) {
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    for (int Shift : {0, 8, 16})
      if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) > Tolerance)
        return false;
    return true;
  }
  static bool Grey(TColor C) {
    C = ColorToRGB(C);
    return GetRValue(C) == GetGValue(C) && GetGValue(C) == GetBValue(C);
  }

  TCustomImageList* Images = nullptr;
  std::vector<TAdvToolBarButton*> Look;
  cairo_surface_t* Surface = nullptr;
};

TEST_F(ToolBarPictureTest, TwoRowsInTheOfficePresetsWithEveryButtonLook) {
  for (TToolBarStyle Preset : {bsOffice2003Olive, bsOffice2003Blue}) {
    SetUp();
    auto* Office = new TAdvToolBarOfficeStyler(Form);
    Office->SetStyle(Preset);
    Panel->SetToolBarStyler(Office);
    auto* Top = Bar("Standard", 6);
    auto* Second = Bar("Format", 4);
    Second->SetShowRightHandle(false);
    Second->SetBounds(Top->GetLeft() + Top->GetWidth() + 40, Top->GetTop() + 30, Second->GetWidth(),
                      Second->GetHeight());
    ASSERT_EQ(Panel->GetRows()->GetCount(), 2);
    ASSERT_EQ(Second->GetRowIndex(), 1);
    ASSERT_EQ(Top->GetStyler(), Office);
    Form->Show();
    Application->ProcessMessages();

    // Normal, hot, pressed (held down by the mouse), checked and disabled.
    TAdvToolBarButton *Normal = Look[0], *Hot = Look[1], *Pressed = Look[2], *Checked = Look[3],
                      *Disabled = Look[4];
    InputMouseMove(Pressed->ClientToScreen({5, 5}));
    InputMouseDown(mbLeft, Pressed->ClientToScreen({5, 5}));
    Application->ProcessMessages();
    Hot->SetHot(true);
    Checked->SetGroupIndex(1);
    Checked->SetDown(true);
    Disabled->SetEnabled(false);
    ASSERT_EQ(Pressed->GetState(), tbsPressed);
    ASSERT_TRUE(Hot->GetHot());
    ASSERT_FALSE(Pressed->GetHot());
    Capture(Preset == bsOffice2003Olive ? "toolbar-rows-olive.png" : "toolbar-rows-blue.png");

    TButtonAppearance* A = Office->GetButtonAppearance();
    // The dock panel's own gradient shows between and beside the toolbars.
    TGradientBackground* Dock = Office->GetDockColor();
    if (Dock->GetDirection() == AdvToolBar::gdHorizontal)
      EXPECT_TRUE(Near(Pixel(Panel, Panel->GetWidth() - 2, 2), Dock->GetColorTo(), 12));
    else
      EXPECT_TRUE(Near(Pixel(Panel, Panel->GetWidth() - 2, 0), Dock->GetColor(), 12));
    // Each toolbar paints its background from the styler.
    EXPECT_TRUE(Near(Pixel(Top, 9, 2), Office->GetColor()->GetColor(), 12));
    EXPECT_TRUE(Near(Pixel(Second, 9, 2), Office->GetColor()->GetColor(), 12));
    // Rounded corners take the panel's colour; the square inner ones keep the toolbar's.
    EXPECT_TRUE(Near(Pixel(Top, 0, 0), Pixel(Panel, Top->GetLeft() - 1, Top->GetTop()), 12));
    EXPECT_FALSE(Near(Pixel(Top, 3, 3), Pixel(Panel, Top->GetLeft() - 1, Top->GetTop()), 4));
    // The drag grip's dots.
    EXPECT_EQ(Pixel(Top, 4, 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Pixel(Top, 6, 7), clWhite);
    // Normal: nothing behind the image.
    EXPECT_TRUE(Near(Pixel(Normal, 1, 1), Pixel(Top, Normal->GetLeft() + 1, 3), 6));
    // Hot, pressed and checked: their borders and faces.
    EXPECT_EQ(Pixel(Hot, 0, 0), A->GetBorderHotColor());
    EXPECT_TRUE(Near(Pixel(Hot, 2, 2), A->GetColorHot(), 12));
    EXPECT_EQ(Pixel(Pressed, 0, 0), A->GetBorderDownColor());
    EXPECT_TRUE(Near(Pixel(Pressed, 2, 2), A->GetColorDown(), 12));
    EXPECT_EQ(Pixel(Checked, 0, 0), A->GetBorderCheckedColor());
    EXPECT_TRUE(Near(Pixel(Checked, 2, 2), A->GetColorChecked(), 12));
    // The images sit at (4, 4); the disabled one is grey.
    EXPECT_EQ(Pixel(Normal, 4 + 4, 4 + 4), clRed);
    EXPECT_EQ(Pixel(Hot, 4 + 4, 4 + 4), clBlue);
    EXPECT_FALSE(Near(Pixel(Disabled, 4 + 4, 4 + 4), clTeal, 30));
    // The right handle ends the first toolbar; the second has none and ends in its border.
    EXPECT_TRUE(Near(Pixel(Top, Top->GetWidth() - 4, 1), Office->GetRightHandleColor(), 12));
    EXPECT_TRUE(Near(Pixel(Top, Top->GetWidth() - 4, Top->GetHeight() - 2), Office->GetRightHandleColorTo(), 24));
    // Its chevron shows only while controls are hidden.
    const Integer ChevronX = Top->GetWidth() - 5;
    EXPECT_NE(Pixel(Top, ChevronX, 6), clBlack);
    Top->SetSizeLock(true);
    Top->SetWidth(Top->GetWidth() - 30);
    Top->SetSizeLock(false);
    ASSERT_GT(Top->GetGrowRoom(), 0);
    Capture(Preset == bsOffice2003Olive ? "toolbar-chevron-olive.png" : "toolbar-chevron-blue.png");
    EXPECT_EQ(Pixel(Top, Top->GetWidth() - 5, 6), clBlack);

    InputMouseUp(mbLeft, Pressed->ClientToScreen({5, 5}));
    Application->ProcessMessages();
    TearDown();
  }
}

}  // namespace
