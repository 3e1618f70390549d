#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "controls/menus/MenuTestSupport.h"

using namespace menutest;

namespace {

int Red(TCanvas* C, int X, int Y) { return C->GetPixels(X, Y) & 0xFF; }

TBitmap* White(TBitmap& B, int W, int H) {
  B.SetSize(W, H);
  B.GetCanvas()->GetBrush()->SetColor(clWhite);
  B.GetCanvas()->FillRect(TRect{0, 0, W, H});
  return &B;
}

TEST(MenuPaintTest, GradientFillsAndSlices) {
  TBitmap B;
  TCanvas* C = White(B, 100, 100)->GetCanvas();
  // One pen line per row; the last row stops one step short of the end colour.
  MenuGradientFill(C, TRect{0, 0, 10, 4}, 0x000000, 0x0000FF, gdVertical);
  EXPECT_EQ(Red(C, 5, 0), 0);
  EXPECT_EQ(Red(C, 5, 1), 63);
  EXPECT_EQ(Red(C, 5, 2), 127);
  EXPECT_EQ(Red(C, 5, 3), 191);
  EXPECT_EQ(C->GetPixels(5, 4), clWhite);
  // Horizontal, and clNone as the end colour fills solid.
  MenuGradientFill(C, TRect{20, 0, 24, 2}, 0x000000, 0x0000FF, gdHorizontal);
  EXPECT_EQ(Red(C, 21, 1), 63);
  MenuGradientFill(C, TRect{30, 0, 40, 5}, clLime, clNone, gdVertical);
  EXPECT_EQ(C->GetPixels(30, 0), clLime);
  EXPECT_EQ(C->GetPixels(39, 4), clLime);
  EXPECT_EQ(C->GetPixels(40, 4), clWhite);

  // A slice of a 100-row gradient: rows 50-59 from red 127 to red 150.
  White(B, 100, 100);
  MenuGradientPart(C, TRect{0, 0, 10, 100}, TRect{0, 50, 10, 60}, 0x000000, 0x0000FF, gdVertical);
  EXPECT_EQ(C->GetPixels(5, 49), clWhite);
  EXPECT_EQ(Red(C, 5, 50), 127);
  EXPECT_EQ(Red(C, 5, 59), 150);
  EXPECT_EQ(C->GetPixels(5, 60), clWhite);
  // A target outside the whole rectangle paints nothing.
  MenuGradientPart(C, TRect{0, 0, 10, 10}, TRect{20, 20, 30, 30}, clRed, clBlue, gdVertical);
  EXPECT_EQ(C->GetPixels(25, 25), clWhite);
}

TEST(MenuPaintTest, BoxesAndBands) {
  TBitmap B;
  TCanvas* C = White(B, 120, 40)->GetCanvas();
  // Mirror box 21 rows high: 10 rows of the first pair, 11 of the mirror pair.
  MenuMirrorGradientBox(C, TRect{0, 0, 10, 21}, clRed, clNone, clLime, clNone, gdVertical, clNone, true);
  EXPECT_EQ(C->GetPixels(5, 9), clRed);
  EXPECT_EQ(C->GetPixels(5, 10), clLime);
  EXPECT_EQ(C->GetPixels(5, 20), clLime);
  // A box with colour clNone paints only its frame.
  MenuGradientBox(C, TRect{20, 0, 30, 10}, clNone, clNone, gdVertical, clBlue, true);
  EXPECT_EQ(C->GetPixels(20, 5), clBlue);
  EXPECT_EQ(C->GetPixels(29, 9), clBlue);
  EXPECT_EQ(C->GetPixels(25, 5), clWhite);

  // Gradient width 0: the whole band (less the margins) in colour for gtBoth, colour-to else.
  struct {
    TGradientType Type;
    TColor Expected;
  } Solid[] = {{gtBoth, clRed}, {gtLeft, clBlue}, {gtRight, clBlue}};
  for (const auto& S : Solid) {
    White(B, 120, 40);
    MenuBandGradient(C, TRect{0, 0, 100, 1}, clRed, clBlue, gdHorizontal, S.Type, 0, 2);
    EXPECT_EQ(C->GetPixels(1, 0), clWhite) << S.Type;
    EXPECT_EQ(C->GetPixels(2, 0), S.Expected) << S.Type;
    EXPECT_EQ(C->GetPixels(97, 0), S.Expected) << S.Type;
    EXPECT_EQ(C->GetPixels(98, 0), clWhite) << S.Type;
  }
  // Horizontal gtBoth, width 10: 5 pixels fade in, 90 solid, 5 fade out.
  White(B, 120, 40);
  MenuBandGradient(C, TRect{0, 0, 100, 1}, clBlack, clWhite, gdHorizontal, gtBoth, 10, 0);
  EXPECT_EQ(C->GetPixels(0, 0), clWhite);         // colour-to at the end
  EXPECT_NE(C->GetPixels(4, 0), clBlack);         // still fading
  EXPECT_EQ(C->GetPixels(5, 0), clBlack);         // solid from here
  EXPECT_EQ(C->GetPixels(94, 0), clBlack);
  EXPECT_EQ(C->GetPixels(95, 0), clBlack);        // the fade out starts at colour
  EXPECT_NE(C->GetPixels(99, 0), clBlack);
  // Vertical gtBoth fades over the full gradient width at each end.
  White(B, 120, 40);
  MenuBandGradient(C, TRect{0, 0, 1, 40}, clBlack, clWhite, gdVertical, gtBoth, 5, 0);
  EXPECT_NE(C->GetPixels(0, 4), clBlack);
  EXPECT_EQ(C->GetPixels(0, 5), clBlack);
  EXPECT_EQ(C->GetPixels(0, 34), clBlack);
  EXPECT_NE(C->GetPixels(0, 36), clBlack);
}

TEST(MenuPaintTest, RectanglesPicturesAndRotatedFonts) {
  TRect R{0, 0, 24, 20};
  CenterRect(R, 16, 16);
  EXPECT_EQ(R, (TRect{4, 2, 20, 18}));
  TBitmap* None = nullptr;
  EXPECT_EQ(BitmapRect(None), (TRect{0, 0, 0, 0}));

  TBackground BG;
  int X = -1, Y = -1;
  BG.GetPicturePos(TRect{0, 0, 100, 50}, X, Y);  // no picture: the corner
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  BG.GetImage()->GetBitmap()->SetSize(20, 10);
  BG.SetPosition(AdvMenus::bpBottomRight);
  BG.SetOffsetX(-2);
  BG.SetOffsetY(-2);
  BG.GetPicturePos(TRect{0, 0, 100, 50}, X, Y);
  EXPECT_EQ(X, 78);
  EXPECT_EQ(Y, 38);
  BG.SetPosition(AdvMenus::bpCenter);
  BG.GetPicturePos(TRect{0, 0, 100, 50}, X, Y);
  EXPECT_EQ(X, 38);
  EXPECT_EQ(Y, 18);
  // A picture in a background is a transparent bitmap.
  EXPECT_TRUE(BG.GetImage()->GetBitmap()->GetTransparent());

  TFont F;
  F.SetName("Tahoma");
  F.SetHeight(-13);
  F.SetStyle(TFontStyles{fsBold, fsItalic});
  F.SetPitch(fpVariable);
  HFONT H = CreateRotatedFont(&F, -90);
  TLogFont L;
  ASSERT_GT(GetObject(H, L), 0);
  EXPECT_EQ(L.lfEscapement, -900);
  EXPECT_EQ(L.lfOrientation, 0);
  EXPECT_EQ(L.lfHeight, -13);
  EXPECT_EQ(L.lfWeight, 700);
  EXPECT_EQ(L.lfItalic, 1);
  EXPECT_EQ(L.lfUnderline, 0);
  EXPECT_EQ(L.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(L.lfPitchAndFamily, 2);
  EXPECT_EQ(L.lfFaceName, "Tahoma");
  DeleteObject(H);
}

TEST(MenuPaintTest, BackgroundComposesColourAndPicture) {
  TBackground BG;
  BG.SetColor(clRed);
  BG.SetColorTo(clNone);
  BG.SetMarginX(2);
  BG.SetMarginY(1);
  TBitmap Pic(4, 4);
  Pic.GetCanvas()->GetBrush()->SetColor(clBlue);
  Pic.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
  Pic.GetCanvas()->SetPixels(0, 3, clLime);  // the see-through colour (bottom-left)
  BG.GetImage()->SetGraphic(&Pic);
  BG.SetPosition(AdvMenus::bpTopLeft);
  TBitmap B;
  TCanvas* C = White(B, 30, 20)->GetCanvas();
  DrawMenuBackground(C, TRect{0, 0, 30, 20}, &BG, true);
  EXPECT_EQ(C->GetPixels(1, 5), clWhite);  // margin
  EXPECT_EQ(C->GetPixels(2, 0), clWhite);
  EXPECT_EQ(C->GetPixels(3, 2), clBlue);   // picture at the margins' corner
  EXPECT_EQ(C->GetPixels(2, 4), clRed);    // its transparent pixel shows the colour
  EXPECT_EQ(C->GetPixels(20, 10), clRed);
  EXPECT_EQ(BG.GetWorkBitmap()->GetWidth(), 26);
  EXPECT_EQ(BG.GetWorkBitmap()->GetHeight(), 18);
  // Tiled: copies every picture-width across the work bitmap.
  BG.SetPosition(AdvMenus::bpTiled);
  DrawMenuBackground(C, TRect{0, 0, 30, 20}, &BG, true);
  EXPECT_EQ(C->GetPixels(2 + 8 + 1, 1 + 4 + 1), clBlue);
  EXPECT_EQ(C->GetPixels(2 + 8, 1 + 4 + 3), clRed);
}

// The set pixels of each glyph, row by row, exactly as the program's glyph bitmaps hold them.
std::set<std::pair<int, int>> SetPixels(TBitmap* G) {
  std::set<std::pair<int, int>> S;
  for (int Y = 0; Y < G->GetHeight(); ++Y)
    for (int X = 0; X < G->GetWidth(); ++X)
      if ((G->GetCanvas()->GetPixels(X, Y) & 0xFFFFFF) == 0) S.insert({X, Y});
  return S;
}

std::set<std::pair<int, int>> Runs(std::initializer_list<std::array<int, 3>> L) {
  std::set<std::pair<int, int>> S;
  for (const auto& R : L)
    for (int X = R[1]; X <= R[2]; ++X) S.insert({X, R[0]});
  return S;
}

TEST(MenuPaintTest, GlyphsArePixelExactAndDrawInTheirColour) {
  TMenuGlyphs G;
  EXPECT_EQ(SetPixels(G.GetSubMenu()), Runs({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 2}, {5, 0, 1}, {6, 0, 0}}));
  EXPECT_EQ(SetPixels(G.GetCheck()), Runs({{4, 11, 11}, {5, 10, 11}, {6, 9, 11}, {7, 4, 4}, {7, 8, 10}, {8, 4, 5},
                                           {8, 7, 9}, {9, 4, 8}, {10, 5, 7}, {11, 6, 6}}));
  EXPECT_EQ(SetPixels(G.GetRadio()), Runs({{5, 6, 9}, {6, 5, 10}, {7, 5, 10}, {8, 5, 10}, {9, 5, 10}, {10, 6, 9}}));
  EXPECT_EQ(G.GetCheck()->GetWidth(), 16);
  EXPECT_EQ(G.GetCheck()->GetHeight(), 16);

  // Drawn: the set pixels take the colour, the rest leaves the background alone.
  TBitmap B;
  TCanvas* C = White(B, 40, 40)->GetCanvas();
  C->GetBrush()->SetColor(clYellow);
  C->FillRect(TRect{0, 0, 40, 40});
  DrawMenuGlyph(C, 10, 20, G.GetSubMenu(), clRed);
  std::set<std::pair<int, int>> Red;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X) {
      TColor P = C->GetPixels(X, Y);
      if (P == clRed) Red.insert({X - 10, Y - 20});
      else EXPECT_EQ(P, clYellow) << X << "," << Y;
    }
  EXPECT_EQ(Red, SetPixels(G.GetSubMenu()));
}

}  // namespace
