// Edges and frame controls in a classic look of our own: bevels from the system colours,
// buttons, check boxes, radio buttons, scroll arrows, caption buttons and menu glyphs.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"

using namespace gfx;

namespace {

// A rectangle in 64 bits: the insets, centres and glyph sizes taken from a caller's rectangle at
// the ends of the integer range stay exact, and Device() brings them onto the surface.
struct TBox {
  int64_t Left, Top, Right, Bottom;
  int64_t Width() const { return Right - Left; }
  int64_t Height() const { return Bottom - Top; }
};

TBox Box(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }
TRect Saturated(const TBox& B) {
  return {SaturateInteger(B.Left), SaturateInteger(B.Top), SaturateInteger(B.Right), SaturateInteger(B.Bottom)};
}

// What can show of the canvas, in logical units (empty when nothing can): loops over rows,
// columns or rings of a rectangle go over this part only, never over its declared size.
TBox Seen(HDC DC) {
  const auto& V = DC->VisibleRects();
  if (V.empty()) return {0, 0, 0, 0};
  TBox B = Box(V[0]);
  for (const TRect& R : V) B = {std::min<int64_t>(B.Left, R.Left), std::min<int64_t>(B.Top, R.Top),
                                std::max<int64_t>(B.Right, R.Right), std::max<int64_t>(B.Bottom, R.Bottom)};
  const TPoint O = DC->DeviceOffset();
  return {B.Left - O.X, B.Top - O.Y, B.Right - O.X, B.Bottom - O.Y};
}

// The steps I in [From, To) whose line Base + I lies within [Lo, Hi).
void Steps(int64_t& From, int64_t& To, int64_t Base, int64_t Lo, int64_t Hi) {
  From = std::max(From, Lo - Base);
  To = std::min(To, Hi - Base);
}

// Fills a logical rectangle with a colour, leaving the canvas's brush alone.
void Fill(HDC DC, const TBox& R, TColor Color) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  const TPoint O = DC->DeviceOffset();
  const TRect D{Device(R.Left, O.X), Device(R.Top, O.Y), Device(R.Right, O.X), Device(R.Bottom, O.Y)};
  if (D.Right <= D.Left || D.Bottom <= D.Top) return;
  FillPathRop(DC, [&](cairo_t* Cr) { cairo_rectangle(Cr, D.Left, D.Top, D.Right - D.Left, D.Bottom - D.Top); }, Color,
              pmCopy);
}

void Pixel(HDC DC, int64_t X, int64_t Y, TColor Color) {
  const TPoint O = DC->DeviceOffset();
  PlotPixels(DC, {TPoint{Device(X, O.X), Device(Y, O.Y)}}, Color, pmCopy);
}

// One ring of an edge: top and left in TL, bottom and right in BR (which owns the far corners).
void Ring(HDC DC, TBox& R, Cardinal Sides, TColor TL, TColor BR) {
  if (Sides & BF_TOP) Fill(DC, {R.Left, R.Top, R.Right - 1, R.Top + 1}, TL);
  if (Sides & BF_LEFT) Fill(DC, {R.Left, R.Top, R.Left + 1, R.Bottom - 1}, TL);
  if (Sides & BF_BOTTOM) Fill(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, BR);
  if (Sides & BF_RIGHT) Fill(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, BR);
  if (Sides & BF_TOP) ++R.Top;
  if (Sides & BF_LEFT) ++R.Left;
  if (Sides & BF_BOTTOM) --R.Bottom;
  if (Sides & BF_RIGHT) --R.Right;
}

TBox Square(const TBox& R) {
  int64_t S = std::min(R.Width(), R.Height());
  int64_t X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
  return {X, Y, X + S, Y + S};
}

enum TArrow { arUp, arDown, arLeft, arRight };

// A solid triangle centred in R, its size from the smaller side.
void Arrow(HDC DC, const TBox& R, TArrow Dir, TColor Color) {
  int64_t S = std::min(R.Width(), R.Height());
  int64_t K = std::max<int64_t>(2, (S + 2) / 4);  // rows of the triangle; the base is 2K-1 wide
  int64_t CX = R.Left + (R.Width() - 1) / 2, CY = R.Top + (R.Height() - 1) / 2;
  int64_t X0 = CX - (K - 1) / 2, Y0 = CY - (K - 1) / 2;
  // Only the rows that can show: row I lies I from the near side (down, right) or from the far one.
  const TBox V = Seen(DC);
  const bool Vertical = Dir == arUp || Dir == arDown;
  const int64_t Lo = Vertical ? V.Top - Y0 : V.Left - X0, Hi = Vertical ? V.Bottom - Y0 : V.Right - X0;
  const bool Near = Dir == arDown || Dir == arRight;
  const int64_t From = std::max<int64_t>(0, Near ? Lo : K - Hi), To = std::min(K, Near ? Hi : K - Lo);
  for (int64_t I = From; I < To; ++I) {
    int64_t Half = K - 1 - I;  // row I counted from the base
    switch (Dir) {
      case arDown: Fill(DC, {CX - Half, Y0 + I, CX + Half + 1, Y0 + I + 1}, Color); break;
      case arUp: Fill(DC, {CX - Half, Y0 + K - 1 - I, CX + Half + 1, Y0 + K - I}, Color); break;
      case arRight: Fill(DC, {X0 + I, CY - Half, X0 + I + 1, CY + Half + 1}, Color); break;
      case arLeft: Fill(DC, {X0 + K - 1 - I, CY - Half, X0 + K - I, CY + Half + 1}, Color); break;
    }
  }
}

// A tick mark: the classic 7x7 shape (three pixels high per column) scaled to Size.
void Tick(HDC DC, int64_t X, int64_t Y, int64_t Size, TColor Color) {
  static const int Top[7] = {2, 3, 4, 3, 2, 1, 0};
  double F = Size / 7.0;
  for (int64_t I = 0; I < 7; ++I) {
    int64_t C0 = std::llround(X + I * F);
    int64_t C1 = std::max<int64_t>(C0 + 1, std::llround(X + (I + 1) * F));
    int64_t Y0 = std::llround(Y + Top[I] * F);
    int64_t Y1 = std::max<int64_t>(Y0 + 1, std::llround(Y + (Top[I] + 3) * F));
    Fill(DC, {C0, Y0, C1, Y1}, Color);
  }
}

void ButtonFace(HDC DC, TBox& R, Cardinal State) {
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

void CheckBox(HDC DC, TBox R, Cardinal State) {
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
    int64_t Size = std::max<int64_t>(3, R.Width() - 2);
    Tick(DC, R.Left + (R.Width() - Size) / 2, R.Top + (R.Height() - Size) / 2, Size,
         (State & DFCS_INACTIVE) || Grayed ? clBtnShadow : clWindowText);
  }
}

void RadioButton(HDC DC, TBox R, Cardinal State) {
  R = Square(R);
  int64_t S = R.Width();
  if (S < 4) return;
  double C = (S - 1) / 2.0, Rad = S / 2.0;
  TColor Face = (State & (DFCS_INACTIVE | DFCS_PUSHED)) ? clBtnFace : clWindow;
  TColor Dot = (State & DFCS_INACTIVE) ? clBtnShadow : clWindowText;
  double DotR = std::max(1.5, S / 6.0);
  const TBox V = Seen(DC);
  int64_t Y1 = 0, Y2 = S, X1 = 0, X2 = S;
  Steps(Y1, Y2, R.Top, V.Top, V.Bottom);
  Steps(X1, X2, R.Left, V.Left, V.Right);
  for (int64_t Y = Y1; Y < Y2; ++Y)
    for (int64_t X = X1; X < X2; ++X) {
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

void ScrollButton(HDC DC, TBox R, Cardinal State) {
  Cardinal Kind = State & 0xFF;
  if (Kind == DFCS_SCROLLSIZEGRIP) {
    Fill(DC, R, clBtnFace);
    // Three diagonal ridges in the bottom-right corner, lit from the top left: counted from
    // the corner, a gap, two shadow lines and a highlight each. They lie within 13 pixels of it.
    const TBox V = Seen(DC);
    int64_t Y1 = std::max(R.Top, R.Bottom - 13), Y2 = R.Bottom, X1 = std::max(R.Left, R.Right - 13), X2 = R.Right;
    Steps(Y1, Y2, 0, V.Top, V.Bottom);
    Steps(X1, X2, 0, V.Left, V.Right);
    for (int64_t Y = Y1; Y < Y2; ++Y)
      for (int64_t X = X1; X < X2; ++X) {
        int64_t J = (R.Right - 1 - X) + (R.Bottom - 1 - Y);
        if (J < 2 || J > 12) continue;
        if (J % 4 == 0) Pixel(DC, X, Y, clBtnHighlight);
        else if (J % 4 != 1) Pixel(DC, X, Y, clBtnShadow);
      }
    return;
  }
  TBox Face = R;
  if (State & DFCS_FLAT) {
    Ring(DC, Face, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, Face, clBtnFace);
  } else if (State & DFCS_PUSHED) {
    Ring(DC, Face, BF_RECT, clBtnShadow, clBtnShadow);
    Fill(DC, Face, clBtnFace);
  } else {
    ButtonFace(DC, Face, 0);
  }
  int64_t Shift = (State & DFCS_PUSHED) ? 1 : 0;
  TArrow Dir = arDown;
  switch (Kind) {
    case DFCS_SCROLLUP: Dir = arUp; break;
    case DFCS_SCROLLLEFT: Dir = arLeft; break;
    case DFCS_SCROLLRIGHT: Dir = arRight; break;
    default: Dir = arDown; break;
  }
  Glyph(State, [&](int64_t Off, TColor Col) {
    TBox G = R;
    G.Left += Shift + Off;
    G.Right += Shift + Off;
    G.Top += Shift + Off;
    G.Bottom += Shift + Off;
    Arrow(DC, G, Dir, Col);
  });
}

void CaptionButton(HDC DC, TBox R, Cardinal State) {
  TBox Face = R;
  ButtonFace(DC, Face, State & (DFCS_PUSHED | DFCS_FLAT));
  int64_t Shift = (State & DFCS_PUSHED) ? 1 : 0;
  int64_t S = std::max<int64_t>(4, std::min(R.Width(), R.Height()) / 2);
  int64_t X = R.Left + (R.Width() - S) / 2 + Shift, Y = R.Top + (R.Height() - S) / 2 + Shift;
  Cardinal Kind = State & 0xFF;
  Glyph(State, [&](int64_t Off, TColor Col) {
    int64_t GX = X + Off, GY = Y + Off;
    switch (Kind) {
      case DFCS_CAPTIONCLOSE: {
        // Row I of the cross lies at GY + I: only the rows that can show.
        const TBox V = Seen(DC);
        int64_t From = 0, To = S;
        Steps(From, To, GY, V.Top, V.Bottom);
        for (int64_t I = From; I < To; ++I) {
          Fill(DC, {GX + I, GY + I, GX + I + 2, GY + I + 1}, Col);
          Fill(DC, {GX + S - 2 - I, GY + I, GX + S - I, GY + I + 1}, Col);
        }
        break;
      }
      case DFCS_CAPTIONMIN: Fill(DC, {GX, GY + S - 2, GX + S - 2, GY + S}, Col); break;
      case DFCS_CAPTIONMAX:
        Fill(DC, {GX, GY, GX + S, GY + 2}, Col);
        Fill(DC, {GX, GY, GX + 1, GY + S}, Col);
        Fill(DC, {GX + S - 1, GY, GX + S, GY + S}, Col);
        Fill(DC, {GX, GY + S - 1, GX + S, GY + S}, Col);
        break;
      case DFCS_CAPTIONRESTORE: {
        int64_t H = S * 2 / 3;
        for (int64_t K = 0; K < 2; ++K) {
          int64_t BX = GX + (K ? 0 : S - H), BY = GY + (K ? S - H : 0);
          Fill(DC, {BX, BY, BX + H, BY + 2}, Col);
          Fill(DC, {BX, BY, BX + 1, BY + H}, Col);
          Fill(DC, {BX + H - 1, BY, BX + H, BY + H}, Col);
          Fill(DC, {BX, BY + H - 1, BX + H, BY + H}, Col);
        }
        break;
      }
      default: {  // help: a question mark
        TRect T = Saturated({GX, GY, GX + S, GY + S});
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

void MenuGlyph(HDC DC, TBox R, Cardinal State) {
  TColor Col = (State & DFCS_INACTIVE) ? clGrayText : clMenuText;
  TBox Sq = Square(R);
  switch (State & 0xFF) {
    case DFCS_MENUARROW: Arrow(DC, Sq, arRight, Col); break;
    case DFCS_MENUCHECK: {
      int64_t S = std::max<int64_t>(3, Sq.Width() / 2 + 1);
      Tick(DC, Sq.Left + (Sq.Width() - S) / 2, Sq.Top + (Sq.Height() - S) / 2, S, Col);
      break;
    }
    default: {  // bullet
      int64_t S = std::max<int64_t>(2, Sq.Width() / 3);
      double C = (S - 1) / 2.0;
      int64_t X0 = Sq.Left + (Sq.Width() - S) / 2, Y0 = Sq.Top + (Sq.Height() - S) / 2;
      const TBox V = Seen(DC);
      int64_t Y1 = 0, Y2 = S, X1 = 0, X2 = S;
      Steps(Y1, Y2, Y0, V.Top, V.Bottom);
      Steps(X1, X2, X0, V.Left, V.Right);
      for (int64_t Y = Y1; Y < Y2; ++Y)
        for (int64_t X = X1; X < X2; ++X)
          if ((X - C) * (X - C) + (Y - C) * (Y - C) <= (S / 2.0) * (S / 2.0)) Pixel(DC, X0 + X, Y0 + Y, Col);
      break;
    }
  }
}

}  // namespace

bool DrawEdge(HDC DC, TRect& Rect, Cardinal Edge, Cardinal Flags) {
  if (!DC) return false;
  TBox R = Box(Rect);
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
  if (Flags & BF_ADJUST) Rect = Saturated(R);
  return true;
}

bool DrawFrameControl(HDC DC, TRect& Rect, Cardinal Type, Cardinal State) {
  if (!DC) return false;
  switch (Type) {
    case DFC_BUTTON:
      if (State & DFCS_BUTTONPUSH) {
        TBox R = Box(Rect);
        ButtonFace(DC, R, State);
        if (State & DFCS_ADJUSTRECT) Rect = Saturated(R);
      } else if (State & DFCS_BUTTONRADIO) {
        RadioButton(DC, Box(Rect), State);
      } else {
        CheckBox(DC, Box(Rect), State);
      }
      return true;
    case DFC_SCROLL: ScrollButton(DC, Box(Rect), State); return true;
    case DFC_CAPTION: CaptionButton(DC, Box(Rect), State); return true;
    case DFC_MENU: MenuGlyph(DC, Box(Rect), State); return true;
    default: return false;
  }
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  if (!Canvas) return;
  // Ring K draws on the lines Left + K, Right - 1 - K, Top + K and Bottom - 1 - K only, so only
  // the rings with one of those lines across what can show are drawn, in their order; a width of
  // millions of rings costs no more than the surface is wide.
  const TBox R = Box(Rect), V = Seen(Canvas);
  const int64_t N = std::max(0, Width);
  std::vector<std::pair<int64_t, int64_t>> Spans = {
      {V.Left - R.Left, V.Right - R.Left}, {R.Right - V.Right, R.Right - V.Left},
      {V.Top - R.Top, V.Bottom - R.Top}, {R.Bottom - V.Bottom, R.Bottom - V.Top}};
  std::sort(Spans.begin(), Spans.end());
  int64_t Next = 0;  // rings before this one are drawn or cannot show
  for (auto [From, To] : Spans) {
    for (int64_t K = std::max(From, Next); K < std::min(To, N); ++K) {
      TBox Inset{R.Left + K, R.Top + K, R.Right - K, R.Bottom - K};
      Ring(Canvas, Inset, BF_RECT, TopColor, BottomColor);
    }
    Next = std::max(Next, To);
  }
  Rect = Saturated({R.Left + N, R.Top + N, R.Right - N, R.Bottom - N});
}
