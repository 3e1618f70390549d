// Painting primitives of the styled menus: pen-line gradients, gradient slices, gradient boxes,
// banded separator gradients and the background painter.
#include "controls/AdvMenus.h"

#include <algorithm>

#include "platform/core/Colors.h"

namespace {

// Both the style and the colour are set on each call, so whatever brush earlier painting left
// behind does not matter. The brush stays changed afterwards.
void FillSolid(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(R);
}

}  // namespace

void MenuGradientFill(TCanvas* Canvas, const TRect& R, TColor StartColor, TColor EndColor,
                      TGradientDirection Direction) {
  // Must come before the equality test below, so that a missing end colour takes the plain fill
  // and clNone is never split into channels.
  if (EndColor == clNone) EndColor = StartColor;
  // Sizes and colour steps in 64 bits, and a line only where one can show: R may reach the ends
  // of the integer range.
  const int64_t W = int64_t(R.Right) - R.Left, H = int64_t(R.Bottom) - R.Top;
  if (StartColor == EndColor) {
    FillSolid(Canvas, R, StartColor);
    return;
  }
  int R1, G1, B1, R2, G2, B2;
  SplitColor(StartColor, R1, G1, B1);
  SplitColor(EndColor, R2, G2, B2);
  const int64_t DR = R2 - R1, DG = G2 - G1, DB = B2 - B1;
  // Without a positive height there are no rows to draw, and a column would have no length or run
  // upwards from R.Top.
  if (H < 1) return;
  TPen* Pen = Canvas->GetPen();
  Pen->SetWidth(1);
  Pen->SetStyle(psSolid);
  auto Step = [&](int64_t I, int64_t N) {
    return PackColor(int(R1 + DR * I / N), int(G1 + DG * I / N), int(B1 + DB * I / N));
  };
  if (Direction == gdVertical) {
    int64_t From = 0, To = H;
    VisibleSteps(Canvas, true, R.Top, 1, From, To);
    for (int64_t I = From; I < To; ++I) {
      const Integer Y = Integer(R.Top + I);
      Pen->SetColor(Step(I, H));
      Canvas->MoveTo(R.Left, Y);
      // LineTo leaves out its end point, so column R.Right stays untouched, just as with FillRect.
      Canvas->LineTo(R.Right, Y);
    }
  } else if (Direction == gdHorizontal) {
    int64_t From = 0, To = W;
    VisibleSteps(Canvas, false, R.Left, 1, From, To);
    for (int64_t I = From; I < To; ++I) {
      const Integer X = Integer(R.Left + I);
      Pen->SetColor(Step(I, W));
      Canvas->MoveTo(X, R.Top);
      Canvas->LineTo(X, R.Bottom);
    }
  }
}

// Paints the piece of a gradient spanning Whole that falls inside Target, so that pieces painted
// separately join up. With Whole 0 to 100, Target 25 to 50 and a channel going from 0 to 200, the
// slice runs from 50 to 100.
void MenuGradientPart(TCanvas* Canvas, const TRect& Whole, const TRect& Target, TColor Color, TColor ColorTo,
                      TGradientDirection Direction) {
  TRect P{MenuMax(Whole.Left, Target.Left), MenuMax(Whole.Top, Target.Top), MenuMin(Whole.Right, Target.Right),
          MenuMin(Whole.Bottom, Target.Bottom)};
  // Rectangles that don't meet give a zero or negative size here. Passing this test also means
  // that Whole has at least one row and column, so N below cannot be zero.
  if (int64_t(P.Right) - P.Left <= 0 || int64_t(P.Bottom) - P.Top <= 0) return;
  if (ColorTo == clNone) ColorTo = Color;
  int R1, G1, B1, R2, G2, B2;
  SplitColor(Color, R1, G1, B1);
  SplitColor(ColorTo, R2, G2, B2);
  int64_t N, From, To;
  if (Direction == gdHorizontal) {
    N = int64_t(Whole.Right) - Whole.Left;
    From = int64_t(P.Left) - Whole.Left;
    To = int64_t(P.Right) - Whole.Left;
  } else {
    N = int64_t(Whole.Bottom) - Whole.Top;
    From = int64_t(P.Top) - Whole.Top;
    To = int64_t(P.Bottom) - Whole.Top;
  }
  auto At = [&](int64_t I) {
    return PackColor(int(R1 + (R2 - R1) * I / N), int(G1 + (G2 - G1) * I / N), int(B1 + (B2 - B1) * I / N));
  };
  // At(To) is the colour of the line just past the slice. It fits as the end colour because
  // MenuGradientFill stops one step before it, and a neighbouring slice starts with that same
  // colour.
  MenuGradientFill(Canvas, P, At(From), At(To), Direction);
}

// The frame goes on after the fill because FrameRect paints inside the edges of R. A clNone in
// Color or BorderColor leaves out that part, and the frame does not depend on Fill.
void MenuGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                     TColor BorderColor, bool Fill) {
  if (Fill && Color != clNone) MenuGradientFill(Canvas, R, Color, ColorTo, Direction);
  if (BorderColor != clNone) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

void MenuMirrorGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor MirrorColor,
                           TColor MirrorColorTo, TGradientDirection Direction, TColor BorderColor, bool Fill) {
  if (Fill && Color != clNone) {
    if (MirrorColor != clNone) {
      // The split is by height whatever the Direction. An odd height gives the extra row to the
      // lower half: Top 10 and Bottom 21 make Mid 15, with 5 rows above and 6 below.
      int Mid = int(R.Top + (int64_t(R.Bottom) - R.Top) / 2);
      MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, Mid}, Color, ColorTo, Direction);
      MenuGradientFill(Canvas, TRect{R.Left, Mid, R.Right, R.Bottom}, MirrorColor, MirrorColorTo, Direction);
    } else {
      MenuGradientFill(Canvas, R, Color, ColorTo, Direction);
    }
  }
  // Only the frame is drawn by this call, around both halves at once, so no border line appears at
  // Mid.
  MenuGradientBox(Canvas, R, clNone, clNone, Direction, BorderColor, false);
}

// Fades over a band at one or both ends and fills the rest plainly. With R from 0 to 100, Margin
// 10, GradientWidth 30 and gtLeft, the gradient covers 10 to 40 and plain ColorTo covers 40 to 90.
void MenuBandGradient(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                      TGradientType GradientType, int GradientWidth, int Margin) {
  if (ColorTo == clNone) ColorTo = Color;
  // Margins, widths and band edges in 64 bits, brought back within the integer range: R, the
  // width and the margin may each reach its ends.
  // A width below none counts as none: it would paint the solid part beyond R.
  auto S = [](int64_t V) { return SaturateInteger(V); };
  int64_t GW = std::max(0, GradientWidth);
  if (Direction == gdHorizontal) {
    R.Left = S(int64_t(R.Left) + Margin);
    R.Right = S(int64_t(R.Right) - Margin);
    const int64_t Width = int64_t(R.Right) - R.Left;
    // A band as long as the bar or longer is cut to the bar's length and leaves no plain part. If
    // the margins use up the whole bar, GW becomes zero or negative here and the test below ends
    // the call.
    if (GW < Width) {
      switch (GradientType) {
        case gtLeft: FillSolid(Canvas, TRect{S(R.Left + GW), R.Top, R.Right, R.Bottom}, ColorTo); break;
        case gtRight: FillSolid(Canvas, TRect{R.Left, R.Top, S(R.Right - GW), R.Bottom}, ColorTo); break;
        // The two ends share GradientWidth: a width of 30 leaves 15 pixels at each end for the
        // fade from Color in the middle to ColorTo at the edges.
        case gtBoth: FillSolid(Canvas, TRect{S(R.Left + GW / 2), R.Top, S(R.Right - GW / 2), R.Bottom}, Color); break;
      }
    } else {
      GW = Width;
    }
    if (GW <= 0) return;
    switch (GradientType) {
      case gtLeft: MenuGradientFill(Canvas, TRect{R.Left, R.Top, S(R.Left + GW), R.Bottom}, Color, ColorTo, gdHorizontal); break;
      case gtRight: MenuGradientFill(Canvas, TRect{S(R.Right - GW), R.Top, R.Right, R.Bottom}, ColorTo, Color, gdHorizontal); break;
      case gtBoth:
        MenuGradientFill(Canvas, TRect{R.Left, R.Top, S(R.Left + GW / 2), R.Bottom}, ColorTo, Color, gdHorizontal);
        MenuGradientFill(Canvas, TRect{S(R.Right - GW / 2), R.Top, R.Right, R.Bottom}, Color, ColorTo, gdHorizontal);
        break;
    }
  } else if (Direction == gdVertical) {
    R.Top = S(int64_t(R.Top) + Margin);
    R.Bottom = S(int64_t(R.Bottom) - Margin);
    const int64_t Height = int64_t(R.Bottom) - R.Top;
    // Doubled here and halved below, so each end gets the full GradientWidth in a vertical bar.
    // When the bar is too short for both, each end gets half the height.
    if (GradientType == gtBoth) GW *= 2;
    if (GW < Height) {
      switch (GradientType) {
        case gtLeft: FillSolid(Canvas, TRect{R.Left, R.Top, R.Right, S(R.Bottom - GW)}, ColorTo); break;
        case gtRight: FillSolid(Canvas, TRect{R.Left, S(R.Top + GW), R.Right, R.Bottom}, ColorTo); break;
        case gtBoth: FillSolid(Canvas, TRect{R.Left, S(R.Top + GW / 2), R.Right, S(R.Bottom - GW / 2)}, Color); break;
      }
    } else {
      GW = Height;
    }
    if (GW <= 0) return;
    // The horizontal bar turned a quarter to the left: the left end becomes the bottom and the
    // right end the top, with Color still at the outer edge.
    switch (GradientType) {
      case gtLeft: MenuGradientFill(Canvas, TRect{R.Left, S(R.Bottom - GW), R.Right, R.Bottom}, ColorTo, Color, gdVertical); break;
      case gtRight: MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, S(R.Top + GW)}, Color, ColorTo, gdVertical); break;
      case gtBoth:
        MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, S(R.Top + GW / 2)}, ColorTo, Color, gdVertical);
        MenuGradientFill(Canvas, TRect{R.Left, S(R.Bottom - GW / 2), R.Right, R.Bottom}, Color, ColorTo, gdVertical);
        break;
    }
  }
}

void DrawMenuBackground(TCanvas* Canvas, const TRect& R, TBackground* Background, bool WithColor) {
  auto S = [](int64_t V) { return SaturateInteger(V); };
  TRect RR{S(int64_t(R.Left) + Background->GetMarginX()), S(int64_t(R.Top) + Background->GetMarginY()),
           S(int64_t(R.Right) - Background->GetMarginX()), S(int64_t(R.Bottom) - Background->GetMarginY())};
  // The work bitmap holds only the part of RR that can show, at its place in RR (the window
  // origin), so a rectangle far larger than the canvas costs no more than the canvas.
  TRect Clip;
  GetClipBox(Canvas, &Clip);
  const TRect Part{MenuMax(RR.Left, Clip.Left), MenuMax(RR.Top, Clip.Top), MenuMin(RR.Right, Clip.Right),
                   MenuMin(RR.Bottom, Clip.Bottom)};
  TBitmap* Work = Background->GetWorkBitmap();
  Work->SetSize(Integer(std::max<int64_t>(0, int64_t(Part.Right) - Part.Left)),
                Integer(std::max<int64_t>(0, int64_t(Part.Bottom) - Part.Top)));
  // With nothing visible, the call ends before the work canvas is touched.
  if (Work->GetEmpty()) return;
  const int BW = S(int64_t(RR.Right) - RR.Left), BH = S(int64_t(RR.Bottom) - RR.Top);
  const int OX = S(int64_t(Part.Left) - RR.Left), OY = S(int64_t(Part.Top) - RR.Top);  // the work bitmap's place in RR
  bool HasPicture = Background->HasPicture();
  // GetImage marks a bitmap as transparent, so the test below lets the colour be painted beneath
  // bitmaps in every position.
  TGraphic* Picture = HasPicture ? Background->GetImage()->GetGraphic() : nullptr;
  AdvMenus::TBackgroundPosition Position = Background->GetPosition();
  TCanvas* WC = Work->GetCanvas();
  // From here on, drawing uses coordinates relative to the corner of RR. If RR starts at 100 and
  // the clip at 150, OX is 50 and a point at 50 lands in the bitmap's first column.
  SetWindowOrgEx(WC, OX, OY, nullptr);
  // Only an opaque picture that is tiled or stretched makes the colour needless. The other
  // positions can leave part of the area uncovered.
  if (WithColor && (!HasPicture || (Position != AdvMenus::bpTiled && Position != AdvMenus::bpStretched) || Picture->GetTransparent()))
    MenuGradientFill(WC, TRect{0, 0, BW, BH}, Background->GetColor(), Background->GetColorTo(),
                     Background->GetGradientDirection());
  if (HasPicture) {
    int PW = Picture->GetWidth(), PH = Picture->GetHeight();
    switch (Position) {
      case AdvMenus::bpTiled:
        // The size test prevents a division by zero and a loop that never advances. Each loop
        // starts at the tile border at or before the visible part: with OY 50 and PH 16 it starts
        // at 48, so the pattern stays fixed to RR.
        if (PW >= 1 && PH >= 1)
          for (int64_t Y = OY / PH * PH; Y < int64_t(OY) + Work->GetHeight(); Y += PH)
            for (int64_t X = OX / PW * PW; X < int64_t(OX) + Work->GetWidth(); X += PW) WC->Draw(S(X), S(Y), Picture);
        break;
      case AdvMenus::bpStretched: WC->StretchDraw(TRect{0, 0, BW, BH}, Picture); break;
      case AdvMenus::bpXY: WC->Draw(Background->GetOffsetX(), Background->GetOffsetY(), Picture); break;
      default: {
        int X, Y;
        Background->GetPicturePos(TRect{0, 0, BW, BH}, X, Y);
        WC->Draw(X, Y, Picture);
        break;
      }
    }
  }
  // The background keeps this bitmap between calls, so a shifted origin left on its canvas would
  // carry over into its next use.
  SetWindowOrgEx(WC, 0, 0, nullptr);
  Canvas->Draw(Part.Left, Part.Top, Work);
}
