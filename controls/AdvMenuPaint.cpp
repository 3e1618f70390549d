// Painting primitives of the styled menus: pen-line gradients, gradient slices, gradient boxes,
// banded separator gradients and the background painter.
#include "controls/AdvMenus.h"

#include "platform/core/Colors.h"

namespace {

void FillSolid(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(R);
}

}  // namespace

void MenuGradientFill(TCanvas* Canvas, const TRect& R, TColor StartColor, TColor EndColor,
                      TGradientDirection Direction) {
  if (EndColor == clNone) EndColor = StartColor;
  int W = RectWidth(R), H = RectHeight(R);
  if (StartColor == EndColor) {
    FillSolid(Canvas, R, StartColor);
    return;
  }
  int R1, G1, B1, R2, G2, B2;
  SplitColor(StartColor, R1, G1, B1);
  SplitColor(EndColor, R2, G2, B2);
  int DR = R2 - R1, DG = G2 - G1, DB = B2 - B1;
  if (H < 1) return;
  TPen* Pen = Canvas->GetPen();
  Pen->SetWidth(1);
  Pen->SetStyle(psSolid);
  if (Direction == gdVertical) {
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
      int I = Y - R.Top;
      Pen->SetColor(PackColor(R1 + DR * I / H, G1 + DG * I / H, B1 + DB * I / H));
      Canvas->MoveTo(R.Left, Y);
      Canvas->LineTo(R.Left + W, Y);
    }
  } else if (Direction == gdHorizontal) {
    for (int X = R.Left; X < R.Right; ++X) {
      int I = X - R.Left;
      Pen->SetColor(PackColor(R1 + DR * I / W, G1 + DG * I / W, B1 + DB * I / W));
      Canvas->MoveTo(X, R.Top);
      Canvas->LineTo(X, R.Bottom);
    }
  }
}

void MenuGradientPart(TCanvas* Canvas, const TRect& Whole, const TRect& Target, TColor Color, TColor ColorTo,
                      TGradientDirection Direction) {
  TRect P{MenuMax(Whole.Left, Target.Left), MenuMax(Whole.Top, Target.Top), MenuMin(Whole.Right, Target.Right),
          MenuMin(Whole.Bottom, Target.Bottom)};
  if (RectWidth(P) <= 0 || RectHeight(P) <= 0) return;
  if (ColorTo == clNone) ColorTo = Color;
  int R1, G1, B1, R2, G2, B2;
  SplitColor(Color, R1, G1, B1);
  SplitColor(ColorTo, R2, G2, B2);
  int N, From, To;
  if (Direction == gdHorizontal) {
    N = RectWidth(Whole);
    From = P.Left - Whole.Left;
    To = P.Right - Whole.Left;
  } else {
    N = RectHeight(Whole);
    From = P.Top - Whole.Top;
    To = P.Bottom - Whole.Top;
  }
  TColor Start = PackColor(R1 + (R2 - R1) * From / N, G1 + (G2 - G1) * From / N, B1 + (B2 - B1) * From / N);
  TColor End = PackColor(R1 + (R2 - R1) * To / N, G1 + (G2 - G1) * To / N, B1 + (B2 - B1) * To / N);
  MenuGradientFill(Canvas, P, Start, End, Direction);
}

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
      int Mid = R.Top + (R.Bottom - R.Top) / 2;
      MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, Mid}, Color, ColorTo, Direction);
      MenuGradientFill(Canvas, TRect{R.Left, Mid, R.Right, R.Bottom}, MirrorColor, MirrorColorTo, Direction);
    } else {
      MenuGradientFill(Canvas, R, Color, ColorTo, Direction);
    }
  }
  MenuGradientBox(Canvas, R, clNone, clNone, Direction, BorderColor, false);
}

void MenuBandGradient(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                      TGradientType GradientType, int GradientWidth, int Margin) {
  if (ColorTo == clNone) ColorTo = Color;
  int GW = GradientWidth;
  if (Direction == gdHorizontal) {
    R.Left += Margin;
    R.Right -= Margin;
    if (GW < RectWidth(R)) {
      switch (GradientType) {
        case gtLeft: FillSolid(Canvas, TRect{R.Left + GW, R.Top, R.Right, R.Bottom}, ColorTo); break;
        case gtRight: FillSolid(Canvas, TRect{R.Left, R.Top, R.Right - GW, R.Bottom}, ColorTo); break;
        case gtBoth: FillSolid(Canvas, TRect{R.Left + GW / 2, R.Top, R.Right - GW / 2, R.Bottom}, Color); break;
      }
    } else {
      GW = RectWidth(R);
    }
    if (GW <= 0) return;
    switch (GradientType) {
      case gtLeft: MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Left + GW, R.Bottom}, Color, ColorTo, gdHorizontal); break;
      case gtRight: MenuGradientFill(Canvas, TRect{R.Right - GW, R.Top, R.Right, R.Bottom}, ColorTo, Color, gdHorizontal); break;
      case gtBoth:
        MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Left + GW / 2, R.Bottom}, ColorTo, Color, gdHorizontal);
        MenuGradientFill(Canvas, TRect{R.Right - GW / 2, R.Top, R.Right, R.Bottom}, Color, ColorTo, gdHorizontal);
        break;
    }
  } else if (Direction == gdVertical) {
    R.Top += Margin;
    R.Bottom -= Margin;
    if (GradientType == gtBoth) GW *= 2;
    if (GW < RectHeight(R)) {
      switch (GradientType) {
        case gtLeft: FillSolid(Canvas, TRect{R.Left, R.Top, R.Right, R.Bottom - GW}, ColorTo); break;
        case gtRight: FillSolid(Canvas, TRect{R.Left, R.Top + GW, R.Right, R.Bottom}, ColorTo); break;
        case gtBoth: FillSolid(Canvas, TRect{R.Left, R.Top + GW / 2, R.Right, R.Bottom - GW / 2}, Color); break;
      }
    } else {
      GW = RectHeight(R);
    }
    if (GW <= 0) return;
    switch (GradientType) {
      case gtLeft: MenuGradientFill(Canvas, TRect{R.Left, R.Bottom - GW, R.Right, R.Bottom}, ColorTo, Color, gdVertical); break;
      case gtRight: MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, R.Top + GW}, Color, ColorTo, gdVertical); break;
      case gtBoth:
        MenuGradientFill(Canvas, TRect{R.Left, R.Top, R.Right, R.Top + GW / 2}, ColorTo, Color, gdVertical);
        MenuGradientFill(Canvas, TRect{R.Left, R.Bottom - GW / 2, R.Right, R.Bottom}, Color, ColorTo, gdVertical);
        break;
    }
  }
}

void DrawMenuBackground(TCanvas* Canvas, const TRect& R, TBackground* Background, bool WithColor) {
  TRect RR{R.Left + Background->GetMarginX(), R.Top + Background->GetMarginY(), R.Right - Background->GetMarginX(),
           R.Bottom - Background->GetMarginY()};
  TBitmap* Work = Background->GetWorkBitmap();
  Work->SetSize(MenuMax(0, RectWidth(RR)), MenuMax(0, RectHeight(RR)));
  if (Work->GetEmpty()) return;
  int BW = Work->GetWidth(), BH = Work->GetHeight();
  bool HasPicture = Background->HasPicture();
  TGraphic* Picture = HasPicture ? Background->GetImage()->GetGraphic() : nullptr;
  AdvMenus::TBackgroundPosition Position = Background->GetPosition();
  TCanvas* WC = Work->GetCanvas();
  if (WithColor && (!HasPicture || (Position != AdvMenus::bpTiled && Position != AdvMenus::bpStretched) || Picture->GetTransparent()))
    MenuGradientFill(WC, TRect{0, 0, BW, BH}, Background->GetColor(), Background->GetColorTo(),
                     Background->GetGradientDirection());
  if (HasPicture) {
    int PW = Picture->GetWidth(), PH = Picture->GetHeight();
    switch (Position) {
      case AdvMenus::bpTiled:
        if (PW >= 1 && PH >= 1)
          for (int Y = 0; Y < BH; Y += PH)
            for (int X = 0; X < BW; X += PW) WC->Draw(X, Y, Picture);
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
  Canvas->Draw(RR.Left, RR.Top, Work);
}
