// Edges and frame controls in a classic look of our own: bevels from the system colours,
// buttons, check boxes, radio buttons, scroll arrows, caption buttons and menu glyphs.
#include <algorithm>
#include <cmath>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"

using namespace gfx;

namespace {

// Fills a logical rectangle with a colour, leaving the canvas's brush alone.
void Fill(HDC DC, const TRect& R, TColor Color) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  FillPathRop(DC, [&](cairo_t* Cr) { RectPath(Cr, R, DC->DeviceOffset()); }, Color, pmCopy);
}

void Pixel(HDC DC, Integer X, Integer Y, TColor Color) {
  PlotPixels(DC, {Device(TPoint{X, Y}, DC->DeviceOffset())}, Color, pmCopy);
}

// One ring of an edge: top and left in TL, bottom and right in BR (which owns the far corners).
void Ring(HDC DC, TRect& R, Cardinal Sides, TColor TL, TColor BR) {
  if (Sides & BF_TOP) Fill(DC, {R.Left, R.Top, R.Right - 1, R.Top + 1}, TL);
  if (Sides & BF_LEFT) Fill(DC, {R.Left, R.Top, R.Left + 1, R.Bottom - 1}, TL);
  if (Sides & BF_BOTTOM) Fill(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, BR);
  if (Sides & BF_RIGHT) Fill(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, BR);
  if (Sides & BF_TOP) ++R.Top;
  if (Sides & BF_LEFT) ++R.Left;
  if (Sides & BF_BOTTOM) --R.Bottom;
  if (Sides & BF_RIGHT) --R.Right;
}

TRect Square(const TRect& R) {
  Integer S = std::min(R.Width(), R.Height());
  Integer X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
  return {X, Y, X + S, Y + S};
}

enum TArrow { arUp, arDown, arLeft, arRight };

// A solid triangle centred in R, its size from the smaller side.
void Arrow(HDC DC, const TRect& R, TArrow Dir, TColor Color) {
  Integer S = std::min(R.Width(), R.Height());
  Integer K = std::max(2, (S + 2) / 4);  // rows of the triangle; the base is 2K-1 wide
  Integer CX = R.Left + (R.Width() - 1) / 2, CY = R.Top + (R.Height() - 1) / 2;
  Integer X0 = CX - (K - 1) / 2, Y0 = CY - (K - 1) / 2;
  for (Integer I = 0; I < K; ++I) {
    Integer Half = K - 1 - I;  // row I counted from the base
    switch (Dir) {
      case arDown: Fill(DC, {CX - Half, Y0 + I, CX + Half + 1, Y0 + I + 1}, Color); break;
      case arUp: Fill(DC, {CX - Half, Y0 + K - 1 - I, CX + Half + 1, Y0 + K - I}, Color); break;
      case arRight: Fill(DC, {X0 + I, CY - Half, X0 + I + 1, CY + Half + 1}, Color); break;
      case arLeft: Fill(DC, {X0 + K - 1 - I, CY - Half, X0 + K - I, CY + Half + 1}, Color); break;
    }
  }
}

// A tick mark: the classic 7x7 shape (three pixels high per column) scaled to Size.
void Tick(HDC DC, Integer X, Integer Y, Integer Size, TColor Color) {
  static const int Top[7] = {2, 3, 4, 3, 2, 1, 0};
  double F = Size / 7.0;
  for (Integer I = 0; I < 7; ++I) {
    Integer C0 = static_cast<Integer>(std::lround(X + I * F));
    Integer C1 = std::max(C0 + 1, static_cast<Integer>(std::lround(X + (I + 1) * F)));
    Integer Y0 = static_cast<Integer>(std::lround(Y + Top[I] * F));
    Integer Y1 = std::max(Y0 + 1, static_cast<Integer>(std::lround(Y + (Top[I] + 3) * F)));
    Fill(DC, {C0, Y0, C1, Y1}, Color);
  }
}

void ButtonFace(HDC DC, TRect& R, Cardinal State) {
  if (State & DFCS_FLAT) {
    Ring(DC, R, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, R, clBtnFace);
    return;
  }
  if (State & (DFCS_PUSHED | DFCS_CHECKED)) {
    Ring(DC, R, BF_RECT, cl3DDkShadow, cl3DDkShadow);
    Ring(DC, R, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, R, (State & DFCS_CHECKED) && !(State & DFCS_PUSHED) ? BlendColor(clBtnFace, clBtnHighlight, 50)
                                                                    : clBtnFace);
    return;
  }
  Ring(DC, R, BF_RECT, clBtnHighlight, cl3DDkShadow);
  Ring(DC, R, BF_RECT, cl3DLight, clBtnShadow);
  Fill(DC, R, clBtnFace);
}

// A glyph in the face colour when enabled; embossed (highlight offset, shadow) when inactive.
template <typename F>
void Glyph(Cardinal State, F Draw) {
  if (State & DFCS_INACTIVE) {
    Draw(1, clBtnHighlight);
    Draw(0, clBtnShadow);
  } else {
    Draw(0, clBtnText);
  }
}

void CheckBox(HDC DC, TRect R, Cardinal State) {
  R = Square(R);
  if (R.Width() < 4) return;
  if (State & DFCS_FLAT) Ring(DC, R, BF_RECT, clBtnShadow, clBtnShadow);
  else {
    Ring(DC, R, BF_RECT, clBtnShadow, clBtnHighlight);
    Ring(DC, R, BF_RECT, cl3DDkShadow, cl3DLight);
  }
  // A 3-state box that is checked is the greyed (indeterminate) one: a grey tick on a face
  // between the button face and the highlight, so it never reads as plainly checked.
  bool Grayed = (State & DFCS_BUTTON3STATE) && (State & DFCS_CHECKED);
  TColor Face = clWindow;
  if (Grayed) Face = BlendColor(clBtnFace, clBtnHighlight, 50);
  else if (State & (DFCS_INACTIVE | DFCS_PUSHED)) Face = clBtnFace;
  Fill(DC, R, Face);
  if (State & DFCS_CHECKED) {
    Integer Size = std::max(3, R.Width() - 2);
    Tick(DC, R.Left + (R.Width() - Size) / 2, R.Top + (R.Height() - Size) / 2, Size,
         (State & DFCS_INACTIVE) || Grayed ? clBtnShadow : clWindowText);
  }
}

void RadioButton(HDC DC, TRect R, Cardinal State) {
  R = Square(R);
  Integer S = R.Width();
  if (S < 4) return;
  double C = (S - 1) / 2.0, Rad = S / 2.0;
  TColor Face = (State & (DFCS_INACTIVE | DFCS_PUSHED)) ? clBtnFace : clWindow;
  TColor Dot = (State & DFCS_INACTIVE) ? clBtnShadow : clWindowText;
  double DotR = std::max(1.5, S / 6.0);
  for (Integer Y = 0; Y < S; ++Y)
    for (Integer X = 0; X < S; ++X) {
      double DX = X - C, DY = Y - C, D = std::sqrt(DX * DX + DY * DY);
      if (D > Rad - 0.3) continue;
      bool TL = DX + DY < 0;
      TColor Col;
      if (D > Rad - 1.3) Col = (State & DFCS_FLAT) ? clBtnShadow : (TL ? clBtnShadow : clBtnHighlight);
      else if (D > Rad - 2.3 && !(State & DFCS_FLAT)) Col = TL ? cl3DDkShadow : cl3DLight;
      else if ((State & DFCS_CHECKED) && D < DotR) Col = Dot;
      else Col = Face;
      Pixel(DC, R.Left + X, R.Top + Y, Col);
    }
}

void ScrollButton(HDC DC, TRect R, Cardinal State) {
  Cardinal Kind = State & 0xFF;
  if (Kind == DFCS_SCROLLSIZEGRIP) {
    Fill(DC, R, clBtnFace);
    // Three diagonal ridges in the bottom-right corner, lit from the top left: counted from
    // the corner, a gap, two shadow lines and a highlight each.
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) {
        Integer J = (R.Right - 1 - X) + (R.Bottom - 1 - Y);
        if (J < 2 || J > 12) continue;
        if (J % 4 == 0) Pixel(DC, X, Y, clBtnHighlight);
        else if (J % 4 != 1) Pixel(DC, X, Y, clBtnShadow);
      }
    return;
  }
  TRect Face = R;
  if (State & DFCS_FLAT) {
    Ring(DC, Face, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, Face, clBtnFace);
  } else if (State & DFCS_PUSHED) {
    Ring(DC, Face, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, Face, clBtnFace);
  } else {
    ButtonFace(DC, Face, 0);
  }
  Integer Shift = (State & DFCS_PUSHED) ? 1 : 0;
  TArrow Dir = arDown;
  switch (Kind) {
    case DFCS_SCROLLUP: Dir = arUp; break;
    case DFCS_SCROLLLEFT: Dir = arLeft; break;
    case DFCS_SCROLLRIGHT: Dir = arRight; break;
    default: Dir = arDown; break;
  }
  Glyph(State, [&](Integer Off, TColor Col) {
    TRect G = R;
    G.Left += Shift + Off;
    G.Right += Shift + Off;
    G.Top += Shift + Off;
    G.Bottom += Shift + Off;
    Arrow(DC, G, Dir, Col);
  });
}

void CaptionButton(HDC DC, TRect R, Cardinal State) {
  TRect Face = R;
  ButtonFace(DC, Face, State & (DFCS_PUSHED | DFCS_FLAT));
  Integer Shift = (State & DFCS_PUSHED) ? 1 : 0;
  Integer S = std::max(4, std::min(R.Width(), R.Height()) / 2);
  Integer X = R.Left + (R.Width() - S) / 2 + Shift, Y = R.Top + (R.Height() - S) / 2 + Shift;
  Cardinal Kind = State & 0xFF;
  Glyph(State, [&](Integer Off, TColor Col) {
    Integer GX = X + Off, GY = Y + Off;
    switch (Kind) {
      case DFCS_CAPTIONCLOSE:
        for (Integer I = 0; I < S; ++I) {
          Fill(DC, {GX + I, GY + I, GX + I + 2, GY + I + 1}, Col);
          Fill(DC, {GX + S - 2 - I, GY + I, GX + S - I, GY + I + 1}, Col);
        }
        break;
      case DFCS_CAPTIONMIN: Fill(DC, {GX, GY + S - 2, GX + S - 2, GY + S}, Col); break;
      case DFCS_CAPTIONMAX:
        Fill(DC, {GX, GY, GX + S, GY + 2}, Col);
        Fill(DC, {GX, GY, GX + 1, GY + S}, Col);
        Fill(DC, {GX + S - 1, GY, GX + S, GY + S}, Col);
        Fill(DC, {GX, GY + S - 1, GX + S, GY + S}, Col);
        break;
      case DFCS_CAPTIONRESTORE: {
        Integer H = S * 2 / 3;
        for (Integer K = 0; K < 2; ++K) {
          Integer BX = GX + (K ? 0 : S - H), BY = GY + (K ? S - H : 0);
          Fill(DC, {BX, BY, BX + H, BY + 2}, Col);
          Fill(DC, {BX, BY, BX + 1, BY + H}, Col);
          Fill(DC, {BX + H - 1, BY, BX + H, BY + H}, Col);
          Fill(DC, {BX, BY + H - 1, BX + H, BY + H}, Col);
        }
        break;
      }
      default: {  // help: a question mark
        TRect T{GX, GY, GX + S, GY + S};
        TColor Old = SetTextColor(DC, Col);
        Integer Mode = SetBkMode(DC, TRANSPARENT);
        DrawText(DC, "?", T, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        SetBkMode(DC, Mode);
        SetTextColor(DC, Old);
        break;
      }
    }
  });
}

void MenuGlyph(HDC DC, TRect R, Cardinal State) {
  TColor Col = (State & DFCS_INACTIVE) ? clGrayText : clMenuText;
  TRect Sq = Square(R);
  switch (State & 0xFF) {
    case DFCS_MENUARROW: Arrow(DC, Sq, arRight, Col); break;
    case DFCS_MENUCHECK: {
      Integer S = std::max(3, Sq.Width() / 2 + 1);
      Tick(DC, Sq.Left + (Sq.Width() - S) / 2, Sq.Top + (Sq.Height() - S) / 2, S, Col);
      break;
    }
    default: {  // bullet
      Integer S = std::max(2, Sq.Width() / 3);
      double C = (S - 1) / 2.0;
      Integer X0 = Sq.Left + (Sq.Width() - S) / 2, Y0 = Sq.Top + (Sq.Height() - S) / 2;
      for (Integer Y = 0; Y < S; ++Y)
        for (Integer X = 0; X < S; ++X)
          if ((X - C) * (X - C) + (Y - C) * (Y - C) <= (S / 2.0) * (S / 2.0)) Pixel(DC, X0 + X, Y0 + Y, Col);
      break;
    }
  }
}

}  // namespace

bool DrawEdge(HDC DC, TRect& Rect, Cardinal Edge, Cardinal Flags) {
  if (!DC) return false;
  TRect R = Rect;
  Cardinal Sides = Flags & BF_RECT;
  Cardinal Outer = Edge & BDR_OUTER, Inner = Edge & BDR_INNER;
  bool Soft = Flags & BF_SOFT;
  if (Flags & BF_MONO) {
    if (Outer) Ring(DC, R, Sides, clWindowFrame, clWindowFrame);
    if (Inner) Ring(DC, R, Sides, clWindow, clWindow);
  } else if (Flags & BF_FLAT) {
    if (Outer) Ring(DC, R, Sides, clBtnShadow, clBtnShadow);
    if (Inner) Ring(DC, R, Sides, clBtnFace, clBtnFace);
  } else {
    if (Outer & BDR_RAISEDOUTER) Ring(DC, R, Sides, Soft ? clBtnHighlight : cl3DLight, cl3DDkShadow);
    else if (Outer & BDR_SUNKENOUTER) Ring(DC, R, Sides, Soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight);
    if (Inner & BDR_RAISEDINNER) Ring(DC, R, Sides, Soft ? cl3DLight : clBtnHighlight, clBtnShadow);
    else if (Inner & BDR_SUNKENINNER) Ring(DC, R, Sides, Soft ? clBtnShadow : cl3DDkShadow, cl3DLight);
  }
  if (Flags & BF_MIDDLE) Fill(DC, R, (Flags & BF_MONO) ? clWindow : clBtnFace);
  if (Flags & BF_ADJUST) Rect = R;
  return true;
}

bool DrawFrameControl(HDC DC, TRect& Rect, Cardinal Type, Cardinal State) {
  if (!DC) return false;
  switch (Type) {
    case DFC_BUTTON:
      if (State & DFCS_BUTTONPUSH) {
        TRect R = Rect;
        ButtonFace(DC, R, State);
        if (State & DFCS_ADJUSTRECT) Rect = R;
      } else if (State & DFCS_BUTTONRADIO) {
        RadioButton(DC, Rect, State);
      } else {
        CheckBox(DC, Rect, State);
      }
      return true;
    case DFC_SCROLL: ScrollButton(DC, Rect, State); return true;
    case DFC_CAPTION: CaptionButton(DC, Rect, State); return true;
    case DFC_MENU: MenuGlyph(DC, Rect, State); return true;
    default: return false;
  }
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  if (!Canvas) return;
  for (Integer I = 0; I < Width; ++I) Ring(Canvas, Rect, BF_RECT, TopColor, BottomColor);
}
