#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/AdvUtil.h"
#include "platform/core/Colors.h"
#include "support/TestSupport.h"

namespace {

// A white bitmap to paint on; pixels are read back as colours.
class PaintTest : public ::testing::Test {
 protected:
  void Make(int W, int H) {
    Bmp = std::make_unique<TBitmap>(W, H);
    C = Bmp->GetCanvas();
  }
  TColor At(int X, int Y) { return C->GetPixels(X, Y); }
  void Save(const std::string& Name) { Bmp->SaveToPNGFile(OutputPath(Name)); }
  std::unique_ptr<TBitmap> Bmp;
  TCanvas* C = nullptr;
};

TEST_F(PaintTest, GradientRunsFromStartToEndColour) {
  Make(100, 40);
  DrawGradient(C, clRed, clBlue, 64, {0, 0, 100, 20}, true);
  EXPECT_EQ(At(0, 10), clRed);
  // The last band is the one before the end colour.
  TColor Last = At(99, 10);
  EXPECT_GE(GetBValue(Last), 250);
  EXPECT_LE(GetRValue(Last), 5);
  TColor Mid = At(50, 10);
  EXPECT_NEAR(GetRValue(Mid), 128, 6);
  EXPECT_NEAR(GetBValue(Mid), 128, 6);
  // Vertical, and the solid cases: no end colour, one step, no steps.
  DrawGradient(C, clWhite, clBlack, 10, {0, 20, 100, 40}, false);
  EXPECT_EQ(At(50, 20), clWhite);
  EXPECT_LE(GetRValue(At(50, 39)), 30);
  Save("gradient.png");
  for (int Steps : {1, 0}) {
    Make(10, 10);
    DrawGradient(C, clLime, clBlue, Steps, {0, 0, 10, 10}, true);
    EXPECT_EQ(At(9, 9), clLime) << Steps;
  }
  Make(10, 10);
  DrawGradient(C, clLime, clNone, 5, {0, 0, 10, 10}, true);
  EXPECT_EQ(At(0, 0), clLime);
  EXPECT_EQ(At(9, 9), clLime);
  EXPECT_EQ(BlendColorAt(clBlack, clWhite, 0, 10, 5), RGB(128, 128, 128));
  EXPECT_EQ(BlendColorAt(clBlack, clNone, 0, 10, 5), clBlack);
  EXPECT_EQ(BlendColorAt(clBlack, clWhite, 3, 3, 5), clBlack);  // no range: no failure
}

TEST_F(PaintTest, ProgressBarFillsItsShareAndFrames) {
  struct Case {
    double Value;
    int Max;
    const char* Fmt;
    int FilledTo;  // x where the fill ends inside the 100 pixel bar
  };
  for (const Case& K : {Case{150, 100, "", 100}, Case{50, 200, "%d of 200", 25}, Case{30, 100, "", 30},
                        Case{10, 0, "%d", 0}, Case{-5, 100, "", 0}}) {
    Make(120, 30);
    C->GetBrush()->SetColor(clWhite);
    // Bar 100 x 16 at (10, 7) after margins of 0.
    DrawProgressBar(C, {10, 7, 110, 23}, clRed, clWhite, clLime, clBlack, K.Value, 0, 0, 0, K.Max, K.Fmt, clBlack);
    if (K.FilledTo > 0) {
      EXPECT_EQ(At(10 + K.FilledTo - 1, 8), clRed) << K.Value;
    }
    if (K.FilledTo < 100) {
      EXPECT_EQ(At(10 + K.FilledTo, 8), clLime) << K.Value;
    }
    EXPECT_EQ(At(9, 15), clBlack);   // the border
    EXPECT_EQ(At(8, 15), clWhite);   // the ring in the cell colour
  }
  Make(120, 30);
  C->GetBrush()->SetColor(clWhite);
  DrawProgressBar(C, {10, 7, 110, 23}, clRed, clWhite, clLime, clBlack, 50, 0, 0, 0, 200, "%d of 200", clBlack);
  Save("progress.png");
}

// Without a format text the bar shows the share it fills: 50 of 0..200 reads "25%" over a
// quarter, painted exactly as 25 of 0..100; the text of 10..60 at 35 is "50%" too.
TEST_F(PaintTest, ProgressBarWithoutFormatShowsTheShareItFills) {
  auto Paint = [&](double Value, int Min, int Max) {
    Make(120, 30);
    C->GetBrush()->SetColor(clWhite);
    DrawProgressBar(C, {10, 7, 110, 23}, clRed, clWhite, clLime, clBlack, Value, 0, 0, Min, Max, "", clBlack);
    std::vector<TColor> Px;
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 120; ++X) Px.push_back(At(X, Y));
    return Px;
  };
  const auto Quarter = Paint(25, 0, 100);
  EXPECT_EQ(Paint(50, 0, 200), Quarter);
  Save("progress-share.png");
  EXPECT_EQ(Paint(35, 10, 60), Paint(50, 0, 100));
}

TEST_F(PaintTest, ProgressPieFillsClockwiseFromTwelve) {
  auto Pie = [&](int Perc) {
    Make(22, 22);
    C->GetBrush()->SetColor(clWhite);
    DrawProgressPie(C, {1, 1, 21, 21}, clBlue, Perc);
  };
  Pie(0);
  EXPECT_EQ(At(15, 6), clWhite);
  Pie(25);
  EXPECT_EQ(At(15, 6), clBlue);   // between 12 and 3 o'clock
  EXPECT_EQ(At(6, 15), clWhite);  // lower left stays
  Pie(100);
  EXPECT_EQ(At(6, 15), clBlue);
  EXPECT_EQ(At(15, 15), clBlue);
  Save("pie.png");
}

TEST_F(PaintTest, RangeIndicatorClampsTheValue) {
  Make(104, 20);
  DrawRangeIndicator(C, {0, 0, 104, 20}, -150, 100, false, clRed, clLime);
  // Inner rect 2..102, centre at 52: the whole left half is red.
  EXPECT_EQ(At(3, 10), clRed);
  EXPECT_EQ(At(51, 10), clRed);
  EXPECT_EQ(At(53, 10), clWhite);
  Make(104, 20);
  DrawRangeIndicator(C, {0, 0, 104, 20}, 50, 0, true, clRed, clLime);  // range 0 draws no bar
  EXPECT_EQ(At(60, 15), clWhite);
}

TEST_F(PaintTest, XPProgressBlocks) {
  TXPProgressParams P;
  P.Level0Color = clLime;
  P.Level1Color = clYellow;
  P.Level2Color = clRed;
  P.Level3Color = clBlue;
  P.ShowGradient = false;
  P.ShowPercentage = false;
  P.CompletionSmooth = false;
  P.Background = clWhite;
  // Inner length 100 pixels.
  Make(102, 12);
  DrawXPProgress(C, {0, 0, 102, 12}, 50, P);
  // 5 blocks of 7 from x = 2 with gaps of 2, then a block of 4.
  EXPECT_EQ(At(2, 6), clLime);
  EXPECT_EQ(At(8, 6), clLime);
  EXPECT_EQ(At(9, 6), clWhite);
  EXPECT_EQ(At(11, 6), clLime);
  EXPECT_EQ(At(2 + 45 + 3, 6), clLime);
  EXPECT_EQ(At(2 + 45 + 4, 6), clWhite);
  Make(102, 12);
  DrawXPProgress(C, {0, 0, 102, 12}, 9, P);
  EXPECT_EQ(At(9, 6), clLime);
  EXPECT_EQ(At(10, 6), clWhite);
  Make(102, 12);
  DrawXPProgress(C, {0, 0, 102, 12}, 1, P);
  EXPECT_EQ(At(2, 6), clWhite);
  // Stacked: 30 % in level 0, 20 % in level 1.
  P.Stacked = true;
  P.Level1Perc = 30;
  P.Level2Perc = 70;
  Make(102, 12);
  DrawXPProgress(C, {0, 0, 102, 12}, 50, P);
  EXPECT_EQ(At(30, 6), clLime);
  EXPECT_EQ(At(31, 6), clYellow);
  EXPECT_EQ(At(50, 6), clYellow);
  EXPECT_EQ(At(51, 6), clWhite);
  Make(102, 12);
  DrawXPProgress(C, {0, 0, 102, 12}, 100, P);
  EXPECT_EQ(At(100, 6), clBlue);
  // Past 100 % the bar ends at the bar's end in every mode, never over what lies beside it.
  struct Mode {
    bool Stacked, Smooth;
    TColor Full;
  };
  for (const Mode& M : {Mode{true, false, clBlue}, Mode{false, true, clBlue}, Mode{false, false, clBlue}}) {
    P.Stacked = M.Stacked;
    P.CompletionSmooth = M.Smooth;
    Make(102, 12);
    C->GetBrush()->SetColor(clFuchsia);
    C->FillRect({0, 0, 102, 12});
    DrawXPProgress(C, {0, 0, 52, 12}, 250, P);
    EXPECT_EQ(At(48, 6), M.Full) << M.Stacked << M.Smooth;
    for (int X = 52; X < 102; X += 5) EXPECT_EQ(At(X, 6), clFuchsia) << X << " " << M.Stacked << M.Smooth;
    Make(102, 12);
    DrawXPProgress(C, {0, 0, 52, 12}, -40, P);
    EXPECT_EQ(At(10, 6), clWhite) << "below 0 no bar";
  }
}

TEST_F(PaintTest, ComboButtonSitsAtTheRightEdge) {
  EXPECT_EQ(ComboButtonRect({0, 0, 100, 20}), (TRect{82, 1, 98, 19}));
  Make(100, 20);
  C->GetBrush()->SetColor(clWhite);
  C->FillRect({0, 0, 100, 20});
  DrawComboButton(C, nullptr, {0, 0, 100, 20}, true);  // no theme: the classic button
  EXPECT_EQ(At(81, 10), clWhite);
  EXPECT_EQ(At(98, 10), clWhite);
  EXPECT_NE(At(90, 2), clWhite);  // button face
  // The arrow is dark in the middle of the face.
  bool Dark = false;
  for (int X = 84; X < 96; ++X)
    for (int Y = 6; Y < 14; ++Y)
      if (At(X, Y) == clBlack || At(X, Y) == ColorToRGB(clBtnText)) Dark = true;
  EXPECT_TRUE(Dark);
  Save("combo.png");
}

TEST_F(PaintTest, TransparentBitmapAndZigzag) {
  TBitmap Glyph(4, 4);
  Glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  Glyph.GetCanvas()->FillRect({0, 0, 4, 4});
  Glyph.GetCanvas()->SetPixels(2, 2, clNavy);
  Make(10, 10);
  DrawTransparentBitmap(C, &Glyph, clYellow, {3, 3, 7, 7});
  EXPECT_EQ(At(3, 3), clYellow);
  EXPECT_EQ(At(5, 5), clNavy);
  EXPECT_THROW(DrawResourceBitmap(C, clWhite, {0, 0, 4, 4}, "NO_SUCH_GLYPH"), Exception);

  Make(100, 20);
  DrawErrorZigzag(nullptr, C, "abcdef", {0, 0, 100, 20}, 10, 1, 2);
  bool Red = false;
  for (int X = 0; X < 100; ++X)
    for (int Y = 10; Y < 16; ++Y)
      if (At(X, Y) == clRed) Red = true;
  EXPECT_TRUE(Red);
  // First and count are characters: the line starts under the first character of the range,
  // also after letters of more than one byte.
  struct Case {
    const char* Text;
    Integer First, Count;
    const char* Before;  // the text before the range
  };
  for (const Case& K : {Case{"\xC3\xA4\xC3\xA4X", 2, 1, "\xC3\xA4\xC3\xA4"}, Case{"\xC3\xA4\xC3\xB6" "bcd", 1, 2, "\xC3\xA4"},
                        Case{"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, 1, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"}}) {
    Make(100, 20);
    DrawErrorZigzag(nullptr, C, K.Text, {5, 0, 100, 20}, 10, K.First, K.Count);
    Integer Left = -1;
    for (int X = 0; X < 100 && Left < 0; ++X)
      for (int Y = 10; Y < 16; ++Y)
        if (At(X, Y) == clRed) Left = X;
    const Integer Expected = 5 + C->TextWidth(K.Before) + (K.First >= static_cast<Integer>(Utf8Length(K.Text)) ? 4 : 0);
    EXPECT_NEAR(Left, Expected, 1) << K.Text;
  }
  // A range beyond the text does not fail.
  DrawErrorZigzag(nullptr, C, "ab", {0, 0, 100, 20}, 10, 5, 3);
  DrawErrorZigzag(nullptr, C, "", {0, 0, 100, 20}, 10, 0, 1);
}

}  // namespace
