// Pixel tests of the canvas: lines, shapes, clipping, raster operations and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "support/PixelSupport.h"

namespace {

TColor Px(TCanvas* C, int X, int Y) { return C->GetPixels(X, Y); }


std::vector<uint32_t> Snapshot(TBitmap* B) {
  std::vector<uint32_t> V;
  for (int Y = 0; Y < B->GetHeight(); ++Y) V.insert(V.end(), B->ScanLine(Y), B->ScanLine(Y) + B->GetWidth());
  return V;
}

// A bitmap with a colourful pattern, so raster operations see varied pixels.
void Stripes(TBitmap* B) {
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) B->GetCanvas()->SetPixels(X, Y, RGB(X * 7 % 256, Y * 11 % 256, (X ^ Y) * 5 % 256));
}

}  // namespace

TEST(Canvas, NewBitmapIsWhiteAndKeepsContentWhenResized) {
  TBitmap B(4, 3);
  EXPECT_EQ(Px(B.GetCanvas(), 0, 0), clWhite);
  B.GetCanvas()->SetPixels(1, 1, clRed);
  B.SetSize(6, 6);
  EXPECT_EQ(Px(B.GetCanvas(), 1, 1), clRed);
  EXPECT_EQ(Px(B.GetCanvas(), 5, 5), clWhite);
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    TPoint From, To, LastDrawn;
  } Cases[] = {
      {{0, 0}, {10, 0}, {9, 0}},  {{10, 2}, {0, 2}, {1, 2}},  {{3, 0}, {3, 8}, {3, 7}},
      {{0, 0}, {5, 5}, {4, 4}},   {{5, 0}, {0, 5}, {1, 4}},   {{0, 0}, {8, 2}, {7, 2}},
  };
  for (const Case& K : Cases) {
    TBitmap B(16, 16);
    TCanvas* C = B.GetCanvas();
    C->MoveTo(K.From.X, K.From.Y);
    C->LineTo(K.To.X, K.To.Y);
    SCOPED_TRACE(testing::Message() << K.From.X << "," << K.From.Y << " -> " << K.To.X << "," << K.To.Y);
    EXPECT_EQ(Px(C, K.From.X, K.From.Y), clBlack);
    EXPECT_EQ(Px(C, K.LastDrawn.X, K.LastDrawn.Y), clBlack);
    EXPECT_EQ(Px(C, K.To.X, K.To.Y), clWhite);
    EXPECT_EQ(C->GetPenPos(), K.To);
  }
  // A polyline draws every inner vertex once and leaves the last point out.
  TBitmap B(16, 16);
  TPoint P[] = {{1, 1}, {6, 1}, {6, 6}};
  B.GetCanvas()->Polyline(P, 3);
  EXPECT_EQ(Px(B.GetCanvas(), 6, 1), clBlack);
  EXPECT_EQ(Px(B.GetCanvas(), 6, 5), clBlack);
  EXPECT_EQ(Px(B.GetCanvas(), 6, 6), clWhite);
  EXPECT_EQ(InkBounds(&B, clWhite), Rect(1, 1, 7, 6));
}

TEST(Canvas, DottedPenSkipsPixels) {
  TBitmap B(20, 3);
  B.GetCanvas()->GetPen()->SetStyle(psDot);
  B.GetCanvas()->MoveTo(0, 1);
  B.GetCanvas()->LineTo(20, 1);
  EXPECT_EQ(Px(B.GetCanvas(), 0, 1), clBlack);
  EXPECT_EQ(Px(B.GetCanvas(), 1, 1), clWhite);
  EXPECT_EQ(Px(B.GetCanvas(), 2, 1), clBlack);
}

TEST(Canvas, RectangleHasPenBorderBrushInsideAndExclusiveEdges) {
  TBitmap B(12, 10);
  TCanvas* C = B.GetCanvas();
  C->GetPen()->SetColor(clBlue);
  C->GetBrush()->SetColor(clRed);
  C->Rectangle(2, 2, 8, 6);
  EXPECT_EQ(InkBounds(&B, clWhite), Rect(2, 2, 8, 6));
  for (int X = 2; X < 8; ++X) {
    EXPECT_EQ(Px(C, X, 2), clBlue);
    EXPECT_EQ(Px(C, X, 5), clBlue);
  }
  EXPECT_EQ(Px(C, 2, 3), clBlue);
  EXPECT_EQ(Px(C, 7, 4), clBlue);
  EXPECT_EQ(Px(C, 3, 3), clRed);
  EXPECT_EQ(Px(C, 6, 4), clRed);

  // A clear brush leaves the inside alone; a clear pen fills one pixel short.
  TBitmap B2(12, 10);
  B2.GetCanvas()->GetBrush()->SetStyle(bsClear);
  B2.GetCanvas()->Rectangle(1, 1, 5, 5);
  EXPECT_EQ(Px(B2.GetCanvas(), 2, 2), clWhite);
  EXPECT_EQ(Px(B2.GetCanvas(), 4, 4), clBlack);
  TBitmap B3(12, 10);
  B3.GetCanvas()->GetPen()->SetStyle(psClear);
  B3.GetCanvas()->GetBrush()->SetColor(clGreen);
  B3.GetCanvas()->Rectangle(1, 1, 5, 5);
  EXPECT_EQ(InkBounds(&B3, clWhite), Rect(1, 1, 4, 4));

  // A pen of the brush's colour: the ring and the inside are one box, each pixel drawn once,
  // also in a mode that reads what is under it.
  TBitmap B4(12, 10);
  TCanvas* C4 = B4.GetCanvas();
  C4->GetBrush()->SetColor(clBlack);
  C4->FillRect(Rect(0, 0, 5, 10));
  for (TPenMode Mode : {pmCopy, pmXor, pmNot}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    TBitmap Before(12, 10);
    Before.GetCanvas()->Draw(0, 0, &B4);
    C4->GetPen()->SetColor(clLime);
    C4->GetPen()->SetMode(Mode);
    C4->GetBrush()->SetColor(clLime);
    C4->Rectangle(2, 2, 9, 7);
    for (int Y = 0; Y < 10; ++Y)
      for (int X = 0; X < 12; ++X) {
        const TColor Old = Before.GetCanvas()->GetPixels(X, Y);
        const bool In = X >= 2 && X < 9 && Y >= 2 && Y < 7;
        const TColor Want = !In ? Old : Mode == pmCopy ? clLime : Mode == pmXor ? (Old ^ clLime) : (~Old & 0xFFFFFF);
        EXPECT_EQ(C4->GetPixels(X, Y), Want) << X << "," << Y;
      }
  }
}

TEST(Canvas, FillRectFrameRectAndBrushColourMakesClearBrushSolid) {
  TBitmap B(10, 10);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetStyle(bsClear);
  C->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(InkBounds(&B, clWhite), TRect{});
  C->GetBrush()->SetColor(clLime);
  EXPECT_EQ(C->GetBrush()->GetStyle(), bsSolid);
  C->FillRect(Rect(1, 2, 4, 7));
  EXPECT_EQ(InkBounds(&B, clWhite), Rect(1, 2, 4, 7));
  C->GetBrush()->SetColor(clNavy);
  C->FrameRect(Rect(5, 5, 9, 9));
  EXPECT_EQ(Px(C, 5, 5), clNavy);
  EXPECT_EQ(Px(C, 8, 8), clNavy);
  EXPECT_EQ(Px(C, 6, 6), clWhite);
  EXPECT_EQ(Px(C, 9, 9), clWhite);
  // System colours are resolved.
  C->GetBrush()->SetColor(clBtnFace);
  C->FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(Px(C, 0, 0), ColorToRGB(clBtnFace));
}

TEST(Canvas, EllipseRoundRectAndPolygonStayInsideTheirBox) {
  TBitmap B(40, 40);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clYellow);
  C->Ellipse(2, 3, 22, 13);
  EXPECT_EQ(InkBounds(&B, clWhite), Rect(2, 3, 22, 13));
  EXPECT_EQ(Px(C, 12, 8), clYellow);
  EXPECT_EQ(Px(C, 2, 3), clWhite);  // corners of the box are outside the ellipse
  EXPECT_EQ(Px(C, 12, 3), clBlack);  // top of the outline

  TBitmap R(40, 40);
  R.GetCanvas()->RoundRect(0, 0, 20, 20, 8, 8);
  EXPECT_EQ(InkBounds(&R, clWhite), Rect(0, 0, 20, 20));
  EXPECT_EQ(Px(R.GetCanvas(), 0, 0), clWhite);
  EXPECT_EQ(Px(R.GetCanvas(), 10, 0), clBlack);
  EXPECT_EQ(Px(R.GetCanvas(), 0, 10), clBlack);

  TBitmap P(40, 40);
  P.GetCanvas()->GetBrush()->SetColor(clRed);
  P.GetCanvas()->Polygon({{5, 5}, {25, 5}, {15, 20}});
  EXPECT_EQ(InkBounds(&P, clWhite), Rect(5, 5, 26, 21));  // the outline covers every vertex
  EXPECT_EQ(Px(P.GetCanvas(), 15, 10), clRed);
  EXPECT_EQ(Px(P.GetCanvas(), 15, 20), clBlack);
}

TEST(Canvas, PixelsOutsideAreIgnoredAndReadAsNone) {
  TBitmap B(4, 4);
  TCanvas* C = B.GetCanvas();
  for (TPoint P : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{4, 0}, TPoint{0, 4}, TPoint{100000, 100000}}) {
    C->SetPixels(P.X, P.Y, clRed);
    EXPECT_EQ(C->GetPixels(P.X, P.Y), clNone);
  }
  EXPECT_EQ(InkBounds(&B, clWhite), TRect{});
}

TEST(Canvas, ClipRectanglesAndRegions) {
  TBitmap B(20, 20);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clRed);
  IntersectClipRect(C, 5, 5, 15, 15);
  ExcludeClipRect(C, 8, 8, 10, 10);
  C->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(InkBounds(&B, clWhite), Rect(5, 5, 15, 15));
  EXPECT_EQ(Px(C, 8, 8), clWhite);
  EXPECT_EQ(Px(C, 10, 10), clRed);
  EXPECT_EQ(C->GetClipRect(), Rect(5, 5, 15, 15));

  // Union of two rectangles, then no clip at all.
  HRGN A = CreateRectRgn(0, 0, 3, 3), Bx = CreateRectRgn(17, 17, 20, 20), U = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(U, A, Bx, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(C, U), COMPLEXREGION);
  C->GetBrush()->SetColor(clBlue);
  C->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(Px(C, 1, 1), clBlue);
  EXPECT_EQ(Px(C, 18, 18), clBlue);
  EXPECT_EQ(Px(C, 6, 6), clRed);
  HRGN Got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(C, Got), 1);
  EXPECT_TRUE(EqualRgn(Got, U));
  SelectClipRgn(C, nullptr);
  EXPECT_EQ(GetClipRgn(C, Got), 0);
  C->FillRect(Rect(6, 6, 7, 7));
  EXPECT_EQ(Px(C, 6, 6), clBlue);
  for (HRGN R : {A, Bx, U, Got}) DeleteObject(R);

  // A rounded region leaves the corners out; a difference removes the middle.
  HRGN Round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(Round, 0, 0));
  EXPECT_TRUE(PtInRegion(Round, 10, 0));
  EXPECT_TRUE(PtInRegion(Round, 19, 10));
  HRGN Hole = CreateRectRgn(5, 5, 15, 15);
  EXPECT_EQ(CombineRgn(Round, Round, Hole, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(Round, 10, 10));
  DeleteObject(Round);
  DeleteObject(Hole);
}

TEST(Canvas, OriginOffsetPaintsParentIntoChild) {
  // The child's area is (5,5)-(25,25) of the surface; the parent's drawing is shifted so that
  // the parent point (30,20) lands on the child's top-left.
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* Cr = cairo_create(S);
  cairo_set_source_rgb(Cr, 1, 1, 1);
  cairo_paint(Cr);
  cairo_destroy(Cr);
  TRect Base{5, 5, 25, 25};
  TCanvas C(S, {5, 5}, &Base);
  EXPECT_EQ(C.GetClipRect(), Rect(0, 0, 20, 20));
  SetWindowOrgEx(&C, 30, 20, nullptr);
  C.GetBrush()->SetColor(clRed);
  C.FillRect(Rect(30, 20, 35, 25));  // parent coordinates
  C.GetBrush()->SetColor(clBlue);
  C.FillRect(Rect(0, 0, 30, 20));  // left of and above the child: nothing shows
  SetWindowOrgEx(&C, 0, 0, nullptr);
  C.Detach();
  TCanvas Whole(S);
  EXPECT_EQ(Whole.GetPixels(5, 5), clRed);
  EXPECT_EQ(Whole.GetPixels(9, 9), clRed);
  EXPECT_EQ(Whole.GetPixels(10, 10), clWhite);
  EXPECT_EQ(Whole.GetPixels(4, 4), clWhite);
  EXPECT_EQ(Whole.GetPixels(25, 25), clWhite);
  Whole.Detach();
  cairo_surface_destroy(S);
}

TEST(Canvas, CanvasOverCairoContextTakesTranslationAndClip) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 50);
  cairo_t* Cr = cairo_create(S);
  cairo_set_source_rgb(Cr, 1, 1, 1);
  cairo_paint(Cr);
  cairo_translate(Cr, 10, 10);
  cairo_rectangle(Cr, 0, 0, 20, 20);
  cairo_clip(Cr);
  {
    TCanvas C(Cr);
    C.GetBrush()->SetColor(clGreen);
    C.FillRect(Rect(-10, -10, 100, 100));
  }
  TCanvas Whole(S);
  EXPECT_EQ(Whole.GetPixels(10, 10), clGreen);
  EXPECT_EQ(Whole.GetPixels(29, 29), clGreen);
  EXPECT_EQ(Whole.GetPixels(9, 9), clWhite);
  EXPECT_EQ(Whole.GetPixels(30, 30), clWhite);
  Whole.Detach();
  cairo_destroy(Cr);
  cairo_surface_destroy(S);
}

TEST(Canvas, XorDrawnTwiceRestores) {
  TBitmap B(30, 30);
  Stripes(&B);
  auto Before = Snapshot(&B);
  TCanvas* C = B.GetCanvas();
  C->GetPen()->SetMode(pmXor);
  C->GetPen()->SetColor(clWhite);
  C->GetBrush()->SetStyle(bsClear);
  for (int Pass = 0; Pass < 2; ++Pass) {
    C->MoveTo(1, 1);
    C->LineTo(28, 17);
    C->Rectangle(3, 3, 20, 25);
    C->DrawFocusRect(Rect(2, 4, 27, 26));
    if (Pass == 0) {
      EXPECT_NE(Snapshot(&B), Before);
    }
  }
  EXPECT_EQ(Snapshot(&B), Before);

  // A focus rectangle reaching far past the surface dots only what shows, as a smaller one
  // whose far edges also lie outside does.
  C->DrawFocusRect(Rect(-1000000001, 4, 1000000000, 1000000000));
  auto Huge = Snapshot(&B);
  C->DrawFocusRect(Rect(-1000000001, 4, 1000000000, 1000000000));
  EXPECT_EQ(Snapshot(&B), Before);
  C->DrawFocusRect(Rect(-11, 4, 40, 40));
  EXPECT_EQ(Snapshot(&B), Huge);
  C->DrawFocusRect(Rect(-11, 4, 40, 40));

  // An XOR copy of a bitmap twice restores as well.
  TBitmap Src(10, 10);
  Src.GetCanvas()->GetBrush()->SetColor(clAqua);
  Src.GetCanvas()->Ellipse(0, 0, 10, 10);
  C->SetCopyMode(cmSrcInvert);
  C->CopyRect(Rect(5, 5, 15, 15), Src.GetCanvas(), Rect(0, 0, 10, 10));
  EXPECT_NE(Snapshot(&B), Before);
  C->CopyRect(Rect(5, 5, 15, 15), Src.GetCanvas(), Rect(0, 0, 10, 10));
  EXPECT_EQ(Snapshot(&B), Before);
}

// Clips the canvas to a W x H box less a hole; the regions go with the object.
struct TClipWithHole {
  HRGN Clip, Hole;
  TClipWithHole(TCanvas* C, int W, int H, TRect R)
      : Clip(CreateRectRgn(0, 0, W, H)), Hole(CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom)) {
    CombineRgn(Clip, Clip, Hole, RGN_DIFF);
    SelectClipRgn(C, Clip);
  }
  ~TClipWithHole() {
    DeleteObject(Clip);
    DeleteObject(Hole);
  }
};

TEST(Canvas, ThickPenRingTouchesEachPixelOnceUnderEveryModeAndClip) {
  struct TCase {
    TPenMode Mode;
    uint32_t (*Op)(uint32_t D, uint32_t P);
  };
  const TCase Cases[] = {
      {pmCopy, [](uint32_t, uint32_t P) { return P; }},
      {pmXor, [](uint32_t D, uint32_t P) { return D ^ P; }},
      {pmNot, [](uint32_t D, uint32_t) { return ~D; }},
      {pmMask, [](uint32_t D, uint32_t P) { return D & P; }},
      {pmMergeNotPen, [](uint32_t D, uint32_t P) { return ~P | D; }},
  };
  const TColor Pen = RGB(0x35, 0xA7, 0x5C), Brush = RGB(0x12, 0x34, 0x56);
  for (const TCase& K : Cases) {
    SCOPED_TRACE(static_cast<int>(K.Mode));
    TBitmap B(30, 30);
    Stripes(&B);
    auto Before = Snapshot(&B);
    TCanvas* C = B.GetCanvas();
    // The hole in the clip must stay as it was whatever is drawn over it.
    TClipWithHole Clip(C, 30, 30, Rect(2, 10, 8, 14));
    C->GetPen()->SetMode(K.Mode);
    C->GetPen()->SetColor(Pen);
    C->GetPen()->SetWidth(3);
    C->GetBrush()->SetColor(Brush);
    C->Rectangle(1, 2, 25, 27);
    auto After = Snapshot(&B);
    const auto Word = [](TColor Col) {
      const uint32_t V = static_cast<uint32_t>(Col);
      return ((V & 0xFF) << 16) | (V & 0xFF00) | ((V >> 16) & 0xFF);
    };
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 30; ++X) {
        const uint32_t D = Before[static_cast<size_t>(Y * 30 + X)] & 0xFFFFFF;
        const bool InBox = X >= 1 && X < 25 && Y >= 2 && Y < 27;
        const bool Inside = X >= 4 && X < 22 && Y >= 5 && Y < 24;
        const bool Hidden = X >= 2 && X < 8 && Y >= 10 && Y < 14;
        uint32_t Want = D;
        if (InBox && !Hidden) Want = (Inside ? K.Op(D, Word(Brush)) : K.Op(D, Word(Pen))) & 0xFFFFFF;
        ASSERT_EQ(After[static_cast<size_t>(Y * 30 + X)] & 0xFFFFFF, Want) << X << "," << Y;
      }
  }
}

// Thin solid lines along rows and columns: each segment's pixels once with its end point left
// out, whichever way it runs, under a mode that shows double hits and a clip with a hole.
TEST(Canvas, ThinAxisLinesTouchEachSegmentPixelOnceUnderModeAndClip) {
  const TColor Pen = RGB(0x35, 0xA7, 0x5C);
  const uint32_t PenWord = 0x35A75C;
  TBitmap B(20, 20);
  Stripes(&B);
  auto Before = Snapshot(&B);
  TCanvas* C = B.GetCanvas();
  TClipWithHole Clip(C, 20, 20, Rect(4, 0, 7, 20));
  C->GetPen()->SetMode(pmXor);
  C->GetPen()->SetColor(Pen);
  // A zero-length segment, segments running left and up, and a crossing at 9,3.
  const TPoint P[] = {{2, 3}, {15, 3}, {15, 3}, {15, 12}, {9, 12}, {9, 1}, {12, 1}};
  C->Polyline(P, 7);
  int Hits[20][20] = {};
  for (size_t I = 0; I + 1 < std::size(P); ++I) {
    TPoint A = P[I];
    const int SX = (P[I + 1].X > A.X) - (P[I + 1].X < A.X), SY = (P[I + 1].Y > A.Y) - (P[I + 1].Y < A.Y);
    for (; A.X != P[I + 1].X || A.Y != P[I + 1].Y; A.X += SX, A.Y += SY) ++Hits[A.Y][A.X];
  }
  auto After = Snapshot(&B);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) {
      const uint32_t D = Before[static_cast<size_t>(Y * 20 + X)] & 0xFFFFFF;
      const bool Hidden = X >= 4 && X < 7;
      const uint32_t Want = !Hidden && Hits[Y][X] % 2 ? D ^ PenWord : D;
      ASSERT_EQ(After[static_cast<size_t>(Y * 20 + X)] & 0xFFFFFF, Want) << X << "," << Y;
    }
  EXPECT_EQ(Hits[3][9], 2);
}

TEST(Canvas, CopyModesAndBrushCopy) {
  TBitmap Src(4, 4);
  Src.GetCanvas()->GetBrush()->SetColor(clRed);
  Src.GetCanvas()->FillRect(Rect(0, 0, 2, 4));
  TBitmap D(8, 8);
  TCanvas* C = D.GetCanvas();
  C->CopyRect(Rect(0, 0, 8, 8), Src.GetCanvas(), Rect(0, 0, 4, 4));  // stretched 2x
  EXPECT_EQ(Px(C, 3, 7), clRed);
  EXPECT_EQ(Px(C, 4, 0), clWhite);
  C->SetCopyMode(cmSrcAnd);
  TBitmap Green(8, 8);
  Green.GetCanvas()->GetBrush()->SetColor(RGB(0, 255, 255));
  Green.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  C->CopyRect(Rect(0, 0, 8, 8), Green.GetCanvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(Px(C, 0, 0), clBlack);             // red AND cyan
  EXPECT_EQ(Px(C, 7, 7), RGB(0, 255, 255));    // white AND cyan

  // BrushCopy replaces one colour by the brush colour.
  TBitmap Out(4, 4);
  Out.GetCanvas()->GetBrush()->SetColor(clBlue);
  Out.GetCanvas()->BrushCopy(Rect(0, 0, 4, 4), &Src, Rect(0, 0, 4, 4), clWhite);
  EXPECT_EQ(Px(Out.GetCanvas(), 0, 0), clRed);
  EXPECT_EQ(Px(Out.GetCanvas(), 3, 3), clBlue);
}

TEST(Canvas, TransparentBitmapUsesBottomLeftPixel) {
  TBitmap Glyph(3, 3);
  Glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  Glyph.GetCanvas()->FillRect(Rect(0, 0, 3, 3));
  Glyph.GetCanvas()->SetPixels(1, 1, clBlack);
  EXPECT_EQ(Glyph.GetTransparentColor(), clFuchsia);
  Glyph.SetTransparent(true);
  TBitmap D(5, 5);
  D.GetCanvas()->Draw(1, 1, &Glyph);
  EXPECT_EQ(InkBounds(&D, clWhite), Rect(2, 2, 3, 3));
  // A fixed colour overrides the automatic one.
  Glyph.SetTransparentColor(clBlack);
  TBitmap D2(5, 5);
  D2.GetCanvas()->Draw(0, 0, &Glyph);
  EXPECT_EQ(Px(D2.GetCanvas(), 1, 1), clWhite);
  EXPECT_EQ(Px(D2.GetCanvas(), 0, 0), clFuchsia);
}

TEST(Canvas, EdgesAndFrames) {
  TBitmap B(20, 20);
  TRect R = Rect(0, 0, 20, 20);
  DrawEdge(B.GetCanvas(), R, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
  EXPECT_EQ(R, Rect(2, 2, 18, 18));
  TCanvas* C = B.GetCanvas();
  EXPECT_EQ(Px(C, 0, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(Px(C, 19, 19), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(Px(C, 1, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Px(C, 18, 18), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(C, 10, 10), ColorToRGB(clBtnFace));

  TBitmap S(10, 10);
  TRect R2 = Rect(0, 0, 10, 10);
  DrawEdge(S.GetCanvas(), R2, BDR_SUNKENOUTER, BF_TOPLEFT);
  EXPECT_EQ(R2, Rect(0, 0, 10, 10));
  EXPECT_EQ(Px(S.GetCanvas(), 5, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(S.GetCanvas(), 9, 9), clWhite);  // right and bottom not asked for

  TBitmap F(10, 10);
  TRect R3 = Rect(0, 0, 10, 10);
  Frame3D(F.GetCanvas(), R3, clWhite, clGray, 1);
  EXPECT_EQ(R3, Rect(1, 1, 9, 9));
  EXPECT_EQ(Px(F.GetCanvas(), 9, 0), clGray);
  EXPECT_EQ(Px(F.GetCanvas(), 0, 9), clGray);

  // A checked box differs from an unchecked one; a pushed button adjusts to its face.
  TBitmap K1(13, 13), K2(13, 13);
  TRect KR = Rect(0, 0, 13, 13);
  DrawFrameControl(K1.GetCanvas(), KR, DFC_BUTTON, DFCS_BUTTONCHECK);
  DrawFrameControl(K2.GetCanvas(), KR, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_NE(Snapshot(&K1), Snapshot(&K2));
  TRect PB = Rect(0, 0, 20, 10);
  TBitmap P(20, 10);
  DrawFrameControl(P.GetCanvas(), PB, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  EXPECT_EQ(PB, Rect(2, 2, 18, 8));
}

// The three states of a check box must be told apart at a glance: the greyed (3-state checked)
// box has a grey tick on a grey-ish face, never the black tick on the window colour.
TEST(Canvas, GreyedCheckBoxHasAGreyTickOnAGreyFace) {
  struct TLook {
    TColor Face;  // inside the frame, away from the tick
    int Ticks;    // pixels of the tick colour
  };
  auto Look = [](Cardinal State, TColor TickColor) {
    TBitmap B(13, 13);
    TRect R = Rect(0, 0, 13, 13);
    DrawFrameControl(B.GetCanvas(), R, DFC_BUTTON, State);
    TLook L{Px(B.GetCanvas(), 3, 3), 0};
    for (int Y = 2; Y < 11; ++Y)
      for (int X = 2; X < 11; ++X) L.Ticks += Px(B.GetCanvas(), X, Y) == ColorToRGB(TickColor);
    return L;
  };
  TColor Window = ColorToRGB(clWindow), Face = ColorToRGB(clBtnFace), Hi = ColorToRGB(clBtnHighlight);
  TLook Checked = Look(DFCS_BUTTONCHECK | DFCS_CHECKED, clWindowText);
  EXPECT_EQ(Checked.Face, Window);
  EXPECT_GT(Checked.Ticks, 10);
  TLook Greyed = Look(DFCS_BUTTON3STATE | DFCS_CHECKED, clWindowText);
  EXPECT_EQ(Greyed.Ticks, 0);
  EXPECT_NE(Greyed.Face, Window);
  // Grey-ish: each channel between the button face and the highlight.
  for (int Shift : {0, 8, 16}) {
    int C = (Greyed.Face >> Shift) & 0xFF;
    EXPECT_GE(C, (Face >> Shift) & 0xFF);
    EXPECT_LE(C, (Hi >> Shift) & 0xFF);
  }
  EXPECT_EQ(Look(DFCS_BUTTON3STATE | DFCS_CHECKED, clBtnShadow).Ticks, Checked.Ticks);
  // A disabled greyed box stays grey; a 3-state box that is not checked is a plain empty box.
  EXPECT_EQ(Look(DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_INACTIVE, clWindowText).Ticks, 0);
  TLook Empty = Look(DFCS_BUTTON3STATE, clBtnShadow);
  EXPECT_EQ(Empty.Face, Window);
  EXPECT_EQ(Empty.Ticks, 0);
}

// Shapes, fills, clips and copies at the ends of the integer range (a grid scrolled far, a huge
// row height, a file's sizes, an origin moved far): no sum of coordinates overflows, a shape
// wholly off the canvas leaves it blank instead of wrapping back into view, and a shape reaching
// into it from afar covers exactly the part that shows.
TEST(Canvas, ExtremeShapesNeitherOverflowNorWrap) {
  constexpr Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
  auto Sat = [](int64_t V) { return static_cast<Integer>(std::clamp<int64_t>(V, Min, Max)); };
  struct TPlace {
    const char* Name;
    TRect R;           // logical
    TPoint WindowOrg;  // and the origins it is drawn with
    TPoint ViewportOrg;
    TRect Shows;  // the part of R on the 20 x 20 canvas
  };
  const TPlace Places[] = {
      {"near the largest, right", {Max - 5, 0, Max, 20}, {}, {}, {}},
      {"near the smallest, left", {Min, 0, Min + 5, 20}, {}, {}, {}},
      {"near the largest, below", {0, Max - 5, 20, Max}, {}, {}, {}},
      {"near the smallest, above", {0, Min, 20, Min + 5}, {}, {}, {}},
      {"the window origin at the smallest", {0, 0, 10, 10}, {Min, Min}, {}, {}},
      {"the viewport origin at the largest", {0, 0, 10, 10}, {}, {Max, Max}, {}},
      {"reaching in from the smallest", {Min, Min, 10, 10}, {}, {}, {0, 0, 10, 10}},
      {"reaching out to the largest", {10, 10, Max, Max}, {}, {}, {10, 10, 20, 20}},
      {"the whole range", {Min, Min, Max, Max}, {}, {}, {0, 0, 20, 20}},
      {"turned inside out", {Max, Max, Min, Min}, {}, {}, {0, 0, 20, 20}},
      {"far off, brought back by the origin", {Max - 5, Max - 5, Max, Max}, {Max - 10, Max - 10}, {}, {5, 5, 10, 10}},
      {"from the smallest, moved by the viewport", {Min, Min, 10, 10}, {}, {Max, 5}, {0, 0, 20, 15}},
  };
  // What a drawing covers: exactly the part of R that shows; no more than that; no more, and
  // something where an edge of R shows; exactly the rest of the canvas.
  enum TCover { Fills, Within, Shows, Outside };
  TBitmap Red(4, 4);
  Red.GetCanvas()->GetBrush()->SetColor(clRed);
  Red.GetCanvas()->FillRect({0, 0, 4, 4});
  struct TOp {
    const char* Name;
    TCover Cover;
    bool Device;  // takes device units, so only placed without origins
    std::function<void(TCanvas*, const TRect&)> Draw;
  };
  // The corners of R's pixels, Inset more pixels within.
  auto Corners = [&](const TRect& R, std::vector<TPoint>& P, Integer Inset = 0) {
    const Integer L = Sat(int64_t(std::min(R.Left, R.Right)) + Inset), T = Sat(int64_t(std::min(R.Top, R.Bottom)) + Inset);
    const Integer Rt = Sat(int64_t(std::max(R.Left, R.Right)) - 1 - Inset);
    const Integer B = Sat(int64_t(std::max(R.Top, R.Bottom)) - 1 - Inset);
    P = {{L, T}, {Rt, T}, {Rt, B}, {L, B}, {L, T}};
  };
  // Fills the whole canvas within its clip, the origins put back (the clip stays where it is).
  auto FillCanvas = [](TCanvas* C) {
    SetWindowOrgEx(C, 0, 0, nullptr);
    SetViewportOrgEx(C, 0, 0, nullptr);
    C->FillRect({0, 0, 20, 20});
  };
  const TOp Ops[] = {
      {"Rectangle", Fills, false, [](TCanvas* C, const TRect& R) { C->Rectangle(R); }},
      {"wide-pen Rectangle", Fills, false,
       [](TCanvas* C, const TRect& R) {
         C->GetPen()->SetWidth(Max);
         C->Rectangle(R);
       }},
      {"FillRect", Fills, false, [](TCanvas* C, const TRect& R) { C->FillRect(R); }},
      {"hatched FillRect", Within, false,
       [](TCanvas* C, const TRect& R) {
         C->GetBrush()->SetStyle(bsDiagCross);
         C->FillRect(R);
       }},
      {"FrameRect", Shows, false, [](TCanvas* C, const TRect& R) { C->FrameRect(R); }},
      {"FillRect of a device context", Fills, false,
       [](TCanvas* C, const TRect& R) { ::FillRect(C, R, C->GetBrush()); }},
      {"FrameRect of a device context", Shows, false,
       [](TCanvas* C, const TRect& R) { ::FrameRect(C, R, C->GetBrush()); }},
      {"InvertRect", Fills, false, [](TCanvas* C, const TRect& R) { InvertRect(C, R); }},
      {"PatBlt", Within, false,
       [&](TCanvas* C, const TRect& R) {
         PatBlt(C, R.Left, R.Top, Sat(int64_t(R.Right) - R.Left), Sat(int64_t(R.Bottom) - R.Top), BLACKNESS);
       }},
      {"DrawFocusRect", Shows, false, [](TCanvas* C, const TRect& R) { C->DrawFocusRect(R); }},
      {"RoundRect", Within, false,
       [](TCanvas* C, const TRect& R) { C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, Min, Max); }},
      {"Ellipse", Within, false, [](TCanvas* C, const TRect& R) { C->Ellipse(R); }},
      {"Pie", Within, false,
       [](TCanvas* C, const TRect& R) { C->Pie(R.Left, R.Top, R.Right, R.Bottom, Max, Min, Min, Max); }},
      {"Arc", Within, false,
       [](TCanvas* C, const TRect& R) { C->Arc(R.Left, R.Top, R.Right, R.Bottom, Min, Min, Max, Max); }},
      {"Polygon", Shows, false,
       [&](TCanvas* C, const TRect& R) {
         std::vector<TPoint> P;
         Corners(R, P);
         C->Polygon(P.data(), 4);
       }},
      {"Polyline", Shows, false,
       [&](TCanvas* C, const TRect& R) {
         std::vector<TPoint> P;
         Corners(R, P);
         C->Polyline(P.data(), 5);
       }},
      {"wide-pen Polyline", Within, false,
       [&](TCanvas* C, const TRect& R) {
         std::vector<TPoint> P;
         Corners(R, P, 1);
         C->GetPen()->SetWidth(3);
         C->Polyline(P.data(), 5);
       }},
      {"LineTo", Within, false,
       [&](TCanvas* C, const TRect& R) {
         std::vector<TPoint> P;
         Corners(R, P);
         C->MoveTo(P[1].X, P[1].Y);
         C->LineTo(P[1].X, P[2].Y);
       }},
      {"Draw", Within, false, [&](TCanvas* C, const TRect& R) { C->Draw(R.Left, R.Top, &Red); }},
      {"StretchDraw", Fills, false, [&](TCanvas* C, const TRect& R) { C->StretchDraw(R, &Red); }},
      {"CopyRect", Fills, false,
       [&](TCanvas* C, const TRect& R) { C->CopyRect(R, Red.GetCanvas(), {0, 0, 4, 4}); }},
      {"StretchBlt inverting", Within, false,
       [&](TCanvas* C, const TRect& R) {
         StretchBlt(C, R.Left, R.Top, Sat(int64_t(R.Right) - R.Left), Sat(int64_t(R.Bottom) - R.Top), Red.GetCanvas(),
                    0, 0, 4, 4, SRCINVERT);
       }},
      {"IntersectClipRect", Fills, false,
       [&](TCanvas* C, const TRect& R) {
         IntersectClipRect(C, R.Left, R.Top, R.Right, R.Bottom);
         FillCanvas(C);
       }},
      {"ExcludeClipRect", Outside, false,
       [&](TCanvas* C, const TRect& R) {
         ExcludeClipRect(C, R.Left, R.Top, R.Right, R.Bottom);
         FillCanvas(C);
       }},
      {"SelectClipRgn", Fills, true,
       [&](TCanvas* C, const TRect& R) {
         HRGN Rgn = CreateRectRgnIndirect(R);
         OffsetRgn(Rgn, 1, 1);
         OffsetRgn(Rgn, -1, -1);
         SelectClipRgn(C, Rgn);
         DeleteObject(Rgn);
         FillCanvas(C);
       }},
  };
  for (const TPlace& Pl : Places)
    for (const TOp& Op : Ops) {
      const bool Moved = Pl.WindowOrg != TPoint{} || Pl.ViewportOrg != TPoint{};
      if (Op.Device && Moved) continue;
      SCOPED_TRACE(std::string(Op.Name) + ", " + Pl.Name);
      TBitmap B(20, 20);
      TCanvas* C = B.GetCanvas();
      C->GetBrush()->SetColor(clRed);
      SetWindowOrgEx(C, Pl.WindowOrg.X, Pl.WindowOrg.Y, nullptr);
      SetViewportOrgEx(C, Pl.ViewportOrg.X, Pl.ViewportOrg.Y, nullptr);
      Op.Draw(C, Pl.R);
      const TRect& S = Pl.Shows;
      bool Any = false;
      for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) {
          const bool Ink = B.ScanLine(Y)[X] != 0xFFFFFFFFu, In = X >= S.Left && X < S.Right && Y >= S.Top && Y < S.Bottom;
          Any = Any || Ink;
          if (Op.Cover == Fills) { ASSERT_EQ(Ink, In) << X << "," << Y; }
          else if (Op.Cover == Outside) { ASSERT_EQ(Ink, !In) << X << "," << Y; }
          else if (Ink) { ASSERT_TRUE(In) << X << "," << Y; }
        }
      // An outline shows where an edge of R lies on the canvas.
      if (Op.Cover == Shows && S.Right > S.Left && S != TRect{0, 0, 20, 20}) { EXPECT_TRUE(Any); }
    }
}

// Edges, frame controls and 3D frames at the ends of the integer range (a huge cell, a grid
// scrolled far, a frame width read from a file): no sum overflows, nothing loops over the declared
// size or width (only over what can show), a far-off one leaves the canvas blank instead of
// wrapping back into view, an adjusted rectangle saturates, and ordinary ones look as they did.
// The scaling table times such calls on rectangles of n and 10n.
TEST(Canvas, ExtremeEdgesAndFrameControlsNeitherOverflowNorLoop) {
  constexpr Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
  constexpr Integer Big = 1 << 30;
  auto Sat = [](int64_t V) { return static_cast<Integer>(std::clamp<int64_t>(V, Min, Max)); };
  struct TOp {
    const char* Name;
    Integer Inset;     // how far the call moves each side of its rectangle in
    uint32_t Picture;  // of the ordinary rectangles below, as drawn before (0: text, not compared)
    std::function<void(TCanvas*, TRect&)> Draw;
  };
  auto Edge = [](Cardinal E, Cardinal F) { return [=](TCanvas* C, TRect& R) { DrawEdge(C, R, E, F); }; };
  auto Control = [](Cardinal T, Cardinal S) { return [=](TCanvas* C, TRect& R) { DrawFrameControl(C, R, T, S); }; };
  auto Frame = [](Integer W) { return [=](TCanvas* C, TRect& R) { Frame3D(C, R, clRed, clBlue, W); }; };
  const TOp Ops[] = {
      {"raised edge, adjusted", 2, 0xaad6bb24, Edge(EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST)},
      {"soft sunken edge", 0, 0xa9bc1ddc, Edge(EDGE_SUNKEN, BF_RECT | BF_SOFT | BF_MIDDLE)},
      {"flat etched edge, adjusted", 2, 0x7b39cb41, Edge(EDGE_ETCHED, BF_RECT | BF_FLAT | BF_ADJUST)},
      {"mono bump edge", 0, 0x1c421f69, Edge(EDGE_BUMP, BF_RECT | BF_MONO | BF_MIDDLE)},
      {"top-left inner edge", 0, 0xc1d14fd5, Edge(BDR_RAISEDINNER, BF_TOPLEFT)},
      {"bottom-right outer edge", 0, 0x5889769c, Edge(BDR_SUNKENOUTER, BF_BOTTOMRIGHT | BF_MIDDLE)},
      {"push button, adjusted", 2, 0xfb1f739c, Control(DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT)},
      {"pushed button", 0, 0x2561a07c, Control(DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED)},
      {"flat button, adjusted", 1, 0xe061a66c, Control(DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_ADJUSTRECT)},
      {"check box", 0, 0x1c554911, Control(DFC_BUTTON, DFCS_BUTTONCHECK)},
      {"checked box", 0, 0x8c6f9e91, Control(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED)},
      {"greyed box", 0, 0xead20d75, Control(DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED)},
      {"flat inactive checked box", 0, 0x9b12cd0c, Control(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT | DFCS_INACTIVE)},
      {"radio button", 0, 0x50cc72f1, Control(DFC_BUTTON, DFCS_BUTTONRADIO)},
      {"checked radio button", 0, 0x6a7969a8, Control(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED)},
      {"flat pushed radio button", 0, 0x4a406d34, Control(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_FLAT | DFCS_PUSHED)},
      {"scroll up", 0, 0xd718fb4c, Control(DFC_SCROLL, DFCS_SCROLLUP)},
      {"pushed scroll down", 0, 0x51c0e04c, Control(DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED)},
      {"inactive scroll left", 0, 0x26836216, Control(DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE)},
      {"flat scroll right", 0, 0x0c477682, Control(DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT)},
      {"combo box button", 0, 0xaef2923c, Control(DFC_SCROLL, DFCS_SCROLLCOMBOBOX)},
      {"size grip", 0, 0xe8069ee1, Control(DFC_SCROLL, DFCS_SCROLLSIZEGRIP)},
      {"close button", 0, 0x6241cdfa, Control(DFC_CAPTION, DFCS_CAPTIONCLOSE)},
      {"inactive minimize button", 0, 0x26d9f75a, Control(DFC_CAPTION, DFCS_CAPTIONMIN | DFCS_INACTIVE)},
      {"pushed maximize button", 0, 0x3cd3c426, Control(DFC_CAPTION, DFCS_CAPTIONMAX | DFCS_PUSHED)},
      {"restore button", 0, 0x6bb12104, Control(DFC_CAPTION, DFCS_CAPTIONRESTORE)},
      {"help button", 0, 0, Control(DFC_CAPTION, DFCS_CAPTIONHELP)},
      {"menu arrow", 0, 0xfc68ae5b, Control(DFC_MENU, DFCS_MENUARROW)},
      {"menu check", 0, 0xcc965fac, Control(DFC_MENU, DFCS_MENUCHECK)},
      {"inactive menu bullet", 0, 0x03774161, Control(DFC_MENU, DFCS_MENUBULLET | DFCS_INACTIVE)},
      {"3D frame", 1, 0x7d4e106d, Frame(1)},
      {"3D frame, three wide", 3, 0xc6aea16d, Frame(3)},
      {"3D frame wider than it is", 12, 0xb296ca0f, Frame(12)},
      {"3D frame, widest", Max, 0xb296ca0f, Frame(Max)},
      {"3D frame, narrower than none", 0, 0xc1d14fd5, Frame(Min)},
      {"inverting copy from a source as large", 0, 0x607d24f7,
       [&](TCanvas* C, TRect& R) {
         TBitmap Src(4, 4);
         Src.GetCanvas()->SetPixels(1, 1, clRed);
         C->SetCopyMode(cmSrcInvert);
         C->CopyRect(R, Src.GetCanvas(), {0, 0, Sat(int64_t(R.Right) - R.Left), Sat(int64_t(R.Bottom) - R.Top)});
       }},
      {"region frame, widest", 0, 0,
       [](TCanvas* C, TRect& R) {
         HRGN Rgn = CreateRectRgnIndirect(R);
         FrameRgn(C, Rgn, C->GetBrush(), Max, Max);
         DeleteObject(Rgn);
       }},
  };
  struct TPlace {
    const char* Name;
    TRect R;
    bool Off;  // nothing of it can show on the 20 x 20 canvas
  };
  const TPlace Ordinary[] = {
      {"a cell", {2, 3, 18, 15}, false}, {"a box", {3, 3, 16, 16}, false}, {"inside out", {16, 17, 4, 2}, false}};
  const TPlace Extreme[] = {
      {"near the largest, right", {Max - 5, 0, Max, 20}, true},
      {"near the smallest, left", {Min, 0, Min + 5, 20}, true},
      {"near the largest, below", {0, Max - 5, 20, Max}, true},
      {"near the smallest, above", {0, Min, 20, Min + 5}, true},
      {"far off both ways", {Max - 20, Min, Max, Min + 20}, true},
      {"reaching in from the smallest", {Min, Min, 10, 10}, false},
      {"reaching out to the largest", {10, 10, Max, Max}, false},
      {"huge around the canvas", {-Big, -Big, Big, Big}, false},
      {"tall and thin", {2, Min, 18, Max}, false},
      {"the whole range", {Min, Min, Max, Max}, false},
      {"turned inside out", {Max, Max, Min, Min}, false},
  };
  auto Adjusted = [&](const TRect& R, Integer Inset) {
    return TRect{Sat(int64_t(R.Left) + Inset), Sat(int64_t(R.Top) + Inset), Sat(int64_t(R.Right) - Inset),
                 Sat(int64_t(R.Bottom) - Inset)};
  };
  for (const TOp& Op : Ops) {
    SCOPED_TRACE(Op.Name);
    uint32_t H = 2166136261u;  // the pictures' pixels, hashed
    for (const TPlace& Pl : Ordinary) {
      TBitmap B(20, 20);
      TRect R = Pl.R;
      Op.Draw(B.GetCanvas(), R);
      for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) H = (H ^ B.ScanLine(Y)[X]) * 16777619u;
      EXPECT_EQ(R, Adjusted(Pl.R, Op.Inset)) << Pl.Name;
    }
    if (Op.Picture) { EXPECT_EQ(H, Op.Picture) << std::hex << H; }
    // The first of them near the largest coordinates, brought back by the window origin.
    TBitmap Home(20, 20), Far(20, 20);
    TRect R = Ordinary[0].R;
    Op.Draw(Home.GetCanvas(), R);
    R = {Ordinary[0].R.Left + Max - 20, Ordinary[0].R.Top + Max - 20, Ordinary[0].R.Right + Max - 20,
         Ordinary[0].R.Bottom + Max - 20};
    SetWindowOrgEx(Far.GetCanvas(), Max - 20, Max - 20, nullptr);
    Op.Draw(Far.GetCanvas(), R);
    EXPECT_EQ(Snapshot(&Far), Snapshot(&Home));
    for (const TPlace& Pl : Extreme) {
      SCOPED_TRACE(Pl.Name);
      TBitmap B(20, 20);
      TRect R = Pl.R;
      Op.Draw(B.GetCanvas(), R);
      if (Pl.Off) { EXPECT_EQ(InkBounds(&B, clWhite), TRect{}); }
      EXPECT_EQ(R, Adjusted(Pl.R, Op.Inset));
    }
  }
}
