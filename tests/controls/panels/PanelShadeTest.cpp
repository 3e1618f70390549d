#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "controls/AdvPanel.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

struct TRGB {
  int R, G, B;
};

TRGB Channels(TColor C) { return {GetRValue(C), GetGValue(C), GetBValue(C)}; }

class PanelShadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 420, 560);
  }
  void TearDown() override { ResetApplication(); }

  TAdvPanel* MakePanel(int X, int Y, int W, int H, TShadeType ST, TColor CapColor = RGB(255, 128, 0)) {
    auto* P = new TAdvPanel(Form);
    P->SetParent(Form);
    P->SetBounds(X, Y, W, H);
    P->SetBevelOuter(bvNone);
    P->GetCaption()->SetVisible(true);
    P->GetCaption()->SetColor(CapColor);
    P->GetCaption()->SetShadeType(ST);
    return P;
  }
  static TColor ShadePixel(TCustomAdvPanel* P, int X, int Y) {
    return P->GetCaptionShadeBitmap()->GetCanvas()->GetPixels(X, Y);
  }
  cairo_surface_t* Capture() {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
    cairo_surface_flush(S);
    return S;
  }
  TColor PixelAt(cairo_surface_t* S, TControl* C, int X, int Y) {
    TPoint P = C->ClientToScreen({X, Y});
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                            (P.Y - WR.Top) * cairo_image_surface_get_stride(S));
    return PixelToColor(Row[P.X - WR.Left]);
  }

  TForm* Form = nullptr;
};

// A 200 x 20 top caption in RGB(255, 128, 0) with the default light of 200: each pixel is the
// colour scaled by (200 - v) / 255 for the effect's intensity v at that point.
TEST_F(PanelShadeTest, EveryEffectGivesItsIntensityAtKnownPoints) {
  struct Case {
    TShadeType Type;
    int X, Y;
    TRGB Want;
  };
  const std::vector<Case> Cases = {
      {stNormal, 7, 7, {255, 128, 0}},
      {stXPCaption, 7, 7, {255, 128, 0}},
      {stBitmap, 7, 7, {255, 128, 0}},
      {stDiagShade, 0, 0, {227, 113, 0}},     // v = (200 - 255) div 2 = -27
      {stDiagShade, 100, 10, {164, 82, 0}},   // t = -55 + 64 + 64
      {stHShade, 0, 5, {77, 38, 0}},          // v = (239 + 8) div 2
      {stHShade, 100, 5, {137, 68, 0}},
      {stHShadeInv, 0, 5, {196, 98, 0}},      // the column of x = W lands at 0
      {stHShadeInv, 199, 5, {78, 39, 0}},
      {stVShade, 50, 0, {198, 99, 0}},
      {stVShade, 50, 19, {142, 71, 0}},
      {stVShadeInv, 50, 0, {139, 69, 0}},     // the row of y = H lands at 0
      {stHBump, 0, 3, {76, 38, 0}},           // s = 128: c = 248
      {stHBump, 100, 3, {136, 68, 0}},        // s = 0: c = 128
      {stVBump, 9, 0, {195, 97, 0}},          // s = -127: c = 11
      {stSoftBump, 100, 10, {136, 68, 0}},
      {stSoftBump, 0, 0, {135, 67, 0}},
      {stHardBump, 100, 10, {136, 68, 0}},    // middle: the vertical bump
      {stHardBump, 0, 10, {77, 38, 0}},       // left end: v = 247 div 2
      {stHardBump, 199, 10, {192, 96, 0}},    // right end: v = (128 div 16 + 8) div 2
      {stLMetal, 0, 0, {227, 113, 0}},        // no streak reaches the corner
      {stRMetal, 0, 0, {227, 113, 0}},
      {stIRadial, 100, 10, {200, 100, 0}},    // centre: full light
      {stIRadial, 0, 0, {89, 44, 0}},         // r = 100 of Rd = 180
      {stORadial, 100, 10, {0, 0, 0}},
      {stORadial, 0, 0, {111, 55, 0}},
  };
  TAdvPanel* P = MakePanel(0, 0, 200, 60, stNormal);
  for (const Case& C : Cases) {
    P->GetCaption()->SetShadeType(C.Type);
    ASSERT_EQ(P->GetCaptionShadeBitmap()->GetWidth(), 200);
    ASSERT_EQ(P->GetCaptionShadeBitmap()->GetHeight(), 20);
    TRGB Got = Channels(ShadePixel(P, C.X, C.Y));
    EXPECT_EQ(Got.R, C.Want.R) << "type " << C.Type << " at " << C.X << "," << C.Y;
    EXPECT_EQ(Got.G, C.Want.G) << "type " << C.Type << " at " << C.X << "," << C.Y;
    EXPECT_EQ(Got.B, C.Want.B) << "type " << C.Type << " at " << C.X << "," << C.Y;
  }
}

TEST_F(PanelShadeTest, NoiseAndMetalDifferAtEveryRebuildWithinTheirRange) {
  for (TShadeType ST : {stNoise, stLMetal, stRMetal}) {
    TAdvPanel* P = MakePanel(0, 0, 200, 60, ST);
    std::vector<TColor> First;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 20; ++y) First.push_back(ShadePixel(P, x, y));
    P->GetCaption()->SetShadeGrain(P->GetCaption()->GetShadeGrain());  // a rebuild
    int Differ = 0, i = 0;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 20; ++y) Differ += ShadePixel(P, x, y) != First[i++];
    EXPECT_GT(Differ, 0) << "type " << ST;
  }
  // Noise of grain 32: v in 64..79, so red is 121..136.
  TAdvPanel* N = MakePanel(0, 0, 200, 60, stNoise);
  for (int x = 0; x < 200; x += 7)
    for (int y = 0; y < 20; y += 3) {
      int R = GetRValue(ShadePixel(N, x, y));
      EXPECT_GE(R, 121);
      EXPECT_LE(R, 136);
    }
}

TEST_F(PanelShadeTest, LightUsesItsLowByteAndNegativeShadesWrap) {
  TAdvPanel* P = MakePanel(0, 0, 200, 60, stHShade);
  P->GetCaption()->SetShadeLight(300);  // low byte 44; column 100 has v = 63, so d = -19
  TRGB Got = Channels(ShadePixel(P, 100, 5));
  EXPECT_EQ(Got.R, 237);  // -19 & 255
  EXPECT_EQ(Got.G, 247);  // 128 * -19 div 255 = -9
  EXPECT_EQ(Got.B, 0);
}

TEST_F(PanelShadeTest, LeftCaptionShadesOverThePanelHeight) {
  TAdvPanel* P = MakePanel(0, 0, 120, 100, stNormal);
  P->GetCaption()->SetPosition(cpLeft);
  P->GetCaption()->SetShadeType(stVShade);
  ASSERT_EQ(P->GetCaptionShadeBitmap()->GetWidth(), 20);
  ASSERT_EQ(P->GetCaptionShadeBitmap()->GetHeight(), 100);
  EXPECT_EQ(GetRValue(ShadePixel(P, 5, 50)), 169);  // v = (119 + 8) div 4
}

TEST_F(PanelShadeTest, DegenerateSizesStillShadeAndPaint) {
  // Square radial bitmaps and bump ends narrower than six pixels divide by zero as written.
  TAdvPanel* Sq = MakePanel(0, 0, 40, 20, stIRadial);
  EXPECT_EQ(Sq->GetCaptionShadeBitmap()->GetWidth(), 20 * 2);
  Sq->SetWidth(20);
  Sq->GetCaption()->SetShadeType(stORadial);
  Sq->GetCaption()->SetShadeType(stIRadial);
  EXPECT_EQ(GetRValue(ShadePixel(Sq, 10, 10)), 200);
  TAdvPanel* Thin = MakePanel(0, 30, 4, 20, stHardBump);
  EXPECT_EQ(Thin->GetCaptionShadeBitmap()->GetWidth(), 4);
  Form->Show();
  Application->ProcessMessages();
  UpdateAllWindows();
}

TEST_F(PanelShadeTest, ShapesAndBitmapBandsOnScreen) {
  const TColor Body = RGB(0, 160, 0);
  auto Make = [&](int Y, TShadeType ST, TCaptionShape Shape) {
    TAdvPanel* P = MakePanel(10, Y, 200, 40, ST, RGB(255, 0, 0));
    P->SetColor(Body);
    P->GetCaption()->SetShape(Shape);
    return P;
  };
  TAdvPanel* Rounded = Make(10, stVShade, csRounded);
  TAdvPanel* Semi = Make(60, stVShade, csSemiRounded);
  TAdvPanel* Rect3D = Make(110, stVShade, csRectangle);
  TAdvPanel* EmptyBitmap = Make(160, stBitmap, csRectangle);
  Form->Show();
  Application->ProcessMessages();
  cairo_surface_t* S = Capture();
  // Inside the band: the red shading.
  for (TAdvPanel* P : {Rounded, Semi, Rect3D}) {
    TRGB Mid = Channels(PixelAt(S, P, 100, 10));
    EXPECT_GT(Mid.R, 100);
    EXPECT_EQ(Mid.G, 0);
  }
  // The upper outline is white, the 3-D edge grey at the bottom and right.
  EXPECT_EQ(PixelAt(S, Rounded, 100, 0), clWhite);
  EXPECT_EQ(PixelAt(S, Semi, 100, 0), clWhite);
  EXPECT_EQ(PixelAt(S, Rect3D, 100, 0), clWhite);
  EXPECT_EQ(PixelAt(S, Rect3D, 100, 17), clGray);  // the band ends 2 bevel widths short
  EXPECT_EQ(PixelAt(S, Rect3D, 199, 10), clGray);
  // Rounded: no shading in the top-left corner; semi-rounded keeps that corner square.
  // Grey lower outline of both rounded shapes.
  EXPECT_EQ(PixelAt(S, Rounded, 100, 17), clGray);
  EXPECT_EQ(PixelAt(S, Rounded, 197, 13), clGray);
  EXPECT_EQ(PixelAt(S, Semi, 100, 17), clGray);
  TRGB RoundCorner = Channels(PixelAt(S, Rounded, 2, 2));
  EXPECT_FALSE(RoundCorner.G == 0 && RoundCorner.R > 100);
  TRGB SemiCorner = Channels(PixelAt(S, Semi, 2, 2));
  EXPECT_GT(SemiCorner.R, 100);
  EXPECT_EQ(SemiCorner.G, 0);
  // Right corners of both are rounded.
  TRGB RightCorner = Channels(PixelAt(S, Semi, 198, 2));
  EXPECT_FALSE(RightCorner.G == 0 && RightCorner.R > 100);
  // An empty caption background leaves the band undrawn over the panel's own colour.
  EXPECT_EQ(PixelAt(S, EmptyBitmap, 100, 10), Body);
  cairo_surface_destroy(S);
}

TEST_F(PanelShadeTest, BitmapBackgroundsStretchTheirEdges) {
  TBitmap Bg;
  Bg.SetSize(40, 20);
  Bg.GetCanvas()->GetBrush()->SetColor(clBlue);
  Bg.GetCanvas()->FillRect(Rect(0, 0, 40, 20));
  Bg.GetCanvas()->GetBrush()->SetColor(clYellow);
  Bg.GetCanvas()->FillRect(Rect(0, 0, 3, 20));     // left edge
  Bg.GetCanvas()->FillRect(Rect(37, 0, 40, 20));   // right edge
  auto Make = [&](int Y, TShadeType ST) {
    TAdvPanel* P = MakePanel(10, Y, 200, 40, ST);
    P->SetColor(clWhite);
    P->GetCaption()->SetBackground(&Bg);
    return P;
  };
  TAdvPanel* Stretch = Make(10, stBitmap);
  TAdvPanel* RStretch = Make(60, stBitmapRStretch);
  TAdvPanel* LStretch = Make(110, stBitmapLStretch);
  Form->Show();
  Application->ProcessMessages();
  cairo_surface_t* S = Capture();
  EXPECT_EQ(PixelAt(S, Stretch, 100, 10), clBlue);     // the middle stretched over the band
  EXPECT_EQ(PixelAt(S, RStretch, 20, 10), clBlue);     // the bitmap at the left
  EXPECT_EQ(PixelAt(S, RStretch, 150, 10), clYellow);  // its right edge stretched on
  EXPECT_EQ(PixelAt(S, LStretch, 180, 10), clBlue);    // the bitmap at the right
  EXPECT_EQ(PixelAt(S, LStretch, 50, 10), clYellow);   // its left edge stretched before it
  cairo_surface_destroy(S);
}

TEST_F(PanelShadeTest, SheetOfEveryShading) {
  Form->SetBounds(0, 0, 460, 24 * 22 + 40);
  const char* Names[] = {"stNormal", "stNoise", "stDiagShade", "stHShade", "stVShade", "stHBump", "stVBump",
                         "stSoftBump", "stHardBump", "stLMetal", "stRMetal", "stIRadial", "stORadial",
                         "stHShadeInv", "stVShadeInv", "stXPCaption", "stBitmap", "stBitmapRStretch",
                         "stBitmapLStretch"};
  TBitmap Bg;
  Bg.SetSize(60, 20);
  PaintPanelGradient(Bg.GetCanvas(), clNavy, clAqua, true, Rect(0, 0, 60, 20), 16);
  int Y = 4;
  auto Add = [&](TShadeType ST, TCaptionShape Shape, const std::string& Text) {
    TAdvPanel* P = MakePanel(4, Y, 440, 22, ST, RGB(70, 110, 200));
    P->SetColor(clWhite);
    P->GetCaption()->SetShape(Shape);
    P->GetCaption()->SetBackground(&Bg);
    P->GetCaption()->SetText(Text);
    P->GetCaption()->GetFont()->SetColor(clWhite);
    Y += 24;
  };
  for (int i = 0; i <= stBitmapLStretch; ++i) Add(static_cast<TShadeType>(i), csRectangle, Names[i]);
  Add(stVBump, csRounded, "stVBump csRounded");
  Add(stVBump, csSemiRounded, "stVBump csSemiRounded");
  Form->Show();
  Application->ProcessMessages();
  cairo_surface_t* S = Capture();
  EXPECT_EQ(cairo_surface_write_to_png(S, OutputPath("panel-shades.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(S);
}

}  // namespace
