// The stateless cell painters of the grid: gradients, progress bars and pies, range indicators,
// XP progress bars, error zigzags, combo buttons and transparent bitmaps.
#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/AdvUtil.h"
#include "platform/core/Colors.h"
#include "platform/graphics/Themes.h"

namespace {

Integer Nearest(Extended X) { return static_cast<Integer>(Round(X)); }

// Each channel is cut to its low byte, so a value outside 0 to 255 wraps within its own channel
// and does not spill into another.
TColor Compose(Integer R, Integer G, Integer B) { return RGB(R & 0xFF, G & 0xFF, B & 0xFF); }

// Pen and brush get the same colour, so the outline that Rectangle draws merges with the fill.
// Both stay changed for the caller.
void SolidRect(TCanvas* C, const TRect& R, TColor Color) {
  C->GetPen()->SetColor(Color);
  C->GetPen()->SetStyle(psSolid);
  C->GetBrush()->SetColor(Color);
  C->GetBrush()->SetStyle(bsSolid);
  C->Rectangle(R);
}

}  // namespace

// Draws Steps bands side by side, each in one colour. The last band stops one step short of the
// end colour: with 4 steps a channel going from 0 to 200 takes 0, 50, 100 and 150. A ToColor of
// clNone gives a plain fill.
void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& R,
                  bool Horizontal) {
  TColor From = ColorToRGB(FromColor);
  if (ToColor == clNone) {
    SolidRect(Canvas, R, From);
    return;
  }
  TColor To = ColorToRGB(ToColor);
  if (Steps <= 0) Steps = 1;
  // The count is cut to 16 bits, so 65536 becomes 0; the second test then keeps the divisions
  // below from dividing by zero.
  Steps &= 0xFFFF;
  if (Steps == 0) Steps = 1;
  const Integer FR = GetRValue(From), FG = GetGValue(From), FB = GetBValue(From);
  const Integer DR = GetRValue(To) - FR, DG = GetGValue(To) - FG, DB = GetBValue(To) - FB;
  // Size keeps its fraction and each offset is n * Size, so rounding errors do not add up: 100
  // pixels in 8 steps put band 4 at exactly 50.
  const Extended Size = static_cast<Extended>(Horizontal ? R.Width() : R.Height()) / Steps;
  const Integer Band = Nearest(Size);
  for (Integer n = 0; n < Steps; ++n) {
    TColor C = Compose(FR + Nearest(static_cast<Extended>(n) * DR / Steps),
                       FG + Nearest(static_cast<Extended>(n) * DG / Steps),
                       FB + Nearest(static_cast<Extended>(n) * DB / Steps));
    Integer O = static_cast<int16_t>(Nearest(n * Size) & 0xFFFF);
    Canvas->GetPen()->SetColor(C);
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetBrush()->SetColor(C);
    Canvas->GetBrush()->SetStyle(bsSolid);
    // The extra pixel closes gaps left by rounding. For 10 pixels in 3 steps the bands are 3 wide
    // and start at 0, 3 and 7; without it the pixel at 6 would stay unpainted.
    if (Horizontal)
      Canvas->Rectangle(R.Left + O, R.Top, R.Left + O + Band + 1, R.Bottom);
    else
      Canvas->Rectangle(R.Left, R.Top + O, R.Right, R.Top + O + Band + 1);
  }
}

TColor BlendColorAt(TColor Color, TColor ColorTo, Integer Low, Integer High, Integer Position) {
  if (ColorTo == clNone) return Color;
  TColor A = ColorToRGB(Color), B = ColorToRGB(ColorTo);
  // Equal limits have no blend range: the start colour stands.
  if (High == Low) return A;
  // Span is a floating value, because an integer division would cut small channel differences to
  // 0. With limits 0 and 100 and a channel going from 0 to 200, Position 25 gives 50.
  const Extended Span = High - Low;
  auto Ch = [&](Integer C, Integer T) { return C + Nearest((T - C) / Span * Position); };
  return Compose(Ch(GetRValue(A), GetRValue(B)), Ch(GetGValue(A), GetGValue(B)), Ch(GetBValue(A), GetBValue(B)));
}

// Unlike SolidRect this draws no outline and leaves the pen alone, but the brush keeps the new
// colour.
void FillRectColor(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->GetBrush()->SetColor(Color);
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->FillRect(R);
}

// The text is drawn twice at the same place, clipped once to the filled part and once to the rest,
// so its colour changes exactly at the bar's edge. The brush colour on entry is taken as the
// cell's colour and must be set before the call.
void DrawProgressBar(TCanvas* Canvas, TRect R, TColor Color, TColor FontColor, TColor RestColor,
                     TColor RestFontColor, Double Value, Integer MarginX, Integer MarginY, Integer Minimum,
                     Integer Maximum, const std::string& Fmt, TColor BorderColor) {
  const TColor CellColor = Canvas->GetBrush()->GetColor();
  std::string Text;
  // The value is limited before rounding, since it may not fit an Integer. A NaN fails all three
  // tests and ends as -2000000000.
  Integer V = (Value > -2e9 && Value < 2e9) ? Nearest(Value) : (Value > 0 ? 2000000000 : -2000000000);
  // The filled share is the value's place between minimum and maximum, kept within the bar so
  // that a value out of range never paints over the neighbour; an empty range fills nothing.
  const Extended Range = static_cast<Extended>(Maximum) - Minimum;
  // For a minimum of 50, a maximum of 250 and a value of 100 the share is 50 * 100 / 200 = 25.
  Integer P = Range <= 0 ? 0 : Nearest((static_cast<Extended>(V) - Minimum) * 100 / Range);
  // Without a format the text is that share, so that it reads what the bar shows (the value
  // itself when there is no range to take a share of).
  if (Fmt.empty()) Text = IntToStr(Range <= 0 ? V : P) + "%";
  else FormatNumberText(Fmt, V, Text);
  // The limit comes after the text is built: with a range of 0 to 200 a value of 300 fills the
  // whole bar while the default text reads 150%.
  if (P > 100) P = 100;
  if (P < 0) P = 0;

  R.Left += MarginX;
  R.Right -= MarginX;
  R.Top += MarginY;
  R.Bottom -= MarginY;
  const Integer W = R.Width(), H = R.Height();
  TRect Filled = R, Rest = R;
  // A share of 25 over 80 pixels fills 20. When the margins leave a negative width, the two tests
  // below bring the edge back to R.Left, as the left limit is applied last.
  Filled.Right = R.Left + Nearest(static_cast<Extended>(P) * W / 100);
  if (Filled.Right > R.Right) Filled.Right = R.Right;
  if (Filled.Right < R.Left) Filled.Right = R.Left;
  Rest.Left = Filled.Right;

  TSize TS = Canvas->TextExtent(Text);
  // The text is centred on the whole bar and not on one part, so both passes draw it at the same
  // point.
  Integer X = R.Left + (W - TS.cx) / 2;
  Integer Y = R.Top + (H - TS.cy) / 2;

  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetPen()->SetColor(Color);
  SetBkColor(Canvas, Color);
  SetTextColor(Canvas, FontColor);
  // The opaque flag fills the rectangle with the background colour, so this one call paints both
  // the bar and its share of the text.
  ExtTextOut(Canvas, X, Y, ETO_CLIPPED | ETO_OPAQUE, &Filled, Text);
  Canvas->GetBrush()->SetColor(RestColor);
  Canvas->GetPen()->SetColor(RestColor);
  SetBkColor(Canvas, RestColor);
  SetTextColor(Canvas, RestFontColor);
  ExtTextOut(Canvas, X, Y, ETO_CLIPPED | ETO_OPAQUE, &Rest, Text);

  Canvas->GetPen()->SetColor(CellColor);
  // Two frames lie outside the bar: the border at one pixel and a ring in the cell's colour at
  // two. The margins have to leave room for them.
  TRect F = {R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
  if (BorderColor != clNone) {
    Canvas->GetBrush()->SetColor(BorderColor);
    Canvas->FrameRect(F);
  }
  // This also gives the brush back the colour it had on entry.
  Canvas->GetBrush()->SetColor(CellColor);
  F = {F.Left - 1, F.Top - 1, F.Right + 1, F.Bottom + 1};
  Canvas->FrameRect(F);
}

void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor Color, Integer Percentage) {
  const Integer W = R.Width(), H = R.Height();
  Canvas->GetPen()->SetWidth(1);
  Canvas->GetPen()->SetStyle(psSolid);
  Canvas->GetPen()->SetColor(RGB(128, 128, 128));
  Canvas->Ellipse(R);
  const TPoint Top = {R.Left + W / 2, R.Top};
  const TPoint Centre = {R.Left + W / 2, R.Top + H / 2};
  // The angle runs clockwise from 12 o'clock. At 25 percent the sine is 1 and the cosine 0, which
  // puts End at 3 o'clock; the cosine part is subtracted because y grows downwards.
  const Extended A = Percentage / 100.0L * 2 * M_PI;
  const TPoint End = {R.Left + Nearest((W + 1) * 0.5L * std::sin(A)) + W / 2,
                      R.Top - Nearest((H + 1) * 0.5L * std::cos(A)) + H / 2};
  TColor Kept = Canvas->GetBrush()->GetColor();
  // At 100 percent both rays point to 12 o'clock and no longer bound a full pie, so the whole
  // ellipse is filled.
  if (Percentage >= 100) {
    Canvas->GetBrush()->SetColor(Color);
    Canvas->Ellipse(R);
  } else if (Percentage > 0) {
    // Clockwise from 12 o'clock to the value is counter-clockwise from the value to 12.
    Canvas->GetBrush()->SetColor(Color);
    Canvas->Pie(R.Left, R.Top, R.Right, R.Bottom, End.X, End.Y, Top.X, Top.Y);
  }
  Canvas->MoveTo(Top.X, Top.Y);
  Canvas->LineTo(Centre.X, Centre.Y);
  Canvas->MoveTo(Centre.X, Centre.Y);
  Canvas->LineTo(End.X, End.Y);
  if (Percentage <= 0) Canvas->GetBrush()->SetColor(Kept);
}

// Zero lies in the middle of the cell: negative values grow to the left of it and others to the
// right.
void DrawRangeIndicator(TCanvas* Canvas, TRect R, Integer Value, Integer Range, bool ShowValue, TColor NegColor,
                        TColor PosColor) {
  R = {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
  const Integer Half = R.Width() / 2;
  const Integer Mid = R.Left + Half;
  if (Range < 0) Range = -Range;
  // Limiting Value itself also changes the text: 150 in a range of 100 is shown as 100, and a
  // range of 0 shows 0.
  if (Value > Range) Value = Range;
  if (Value < -Range) Value = -Range;
  // A range of 0 has no scale: no bar.
  Integer Len = Range == 0 ? 0 : Nearest(static_cast<Extended>(Value) * Half / Range);
  // Len has the sign of Value. With Half at 50, a range of 200 and a value of -100 it is -25, so
  // the bar goes from Mid - 25 to Mid.
  if (Value < 0) SolidRect(Canvas, {Mid + Len, R.Top, Mid, R.Bottom}, NegColor);
  else SolidRect(Canvas, {Mid, R.Top, Mid + Len, R.Bottom}, PosColor);
  if (ShowValue) {
    std::string S = IntToStr(Value);
    Integer KeptMode = SetBkMode(Canvas, TRANSPARENT);
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->TextOut(R.Left + (R.Width() - Canvas->TextWidth(S)) / 2, R.Top, S);
    SetBkMode(Canvas, KeptMode);
  }
}

namespace {

// One filled part of an XP progress bar in a level's colours; the gradient runs across the bar.
void XPPart(TCanvas* C, const TRect& R, TColor Col, TColor ColTo, const TXPProgressParams& P) {
  // Lengths rounded down to 0 arrive here as empty rectangles. They must be skipped, since Band +
  // 1 in DrawGradient would still paint a line.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  if (!P.ShowGradient) {
    FillRectColor(C, R, Col);
    return;
  }
  if (!P.Vertical) {
    // Two mirrored gradients put Col along the middle of the bar and ColTo along both edges.
    Integer Mid = R.Top + R.Height() / 2;
    DrawGradient(C, ColTo, Col, P.Steps, {R.Left, R.Top, R.Right, Mid}, false);
    DrawGradient(C, Col, ColTo, P.Steps, {R.Left, Mid, R.Right, R.Bottom}, false);
  } else {
    Integer Mid = R.Left + R.Width() / 2;
    DrawGradient(C, ColTo, Col, P.Steps, {R.Left, R.Top, Mid, R.Bottom}, true);
    DrawGradient(C, Col, ColTo, P.Steps, {Mid, R.Top, R.Right, R.Bottom}, true);
  }
}

// The rectangle of a segment from Start to Start + Len along the bar inside Inset.
TRect Segment(const TRect& R, Integer Inset, Integer Start, Integer Len, bool Vertical) {
  if (!Vertical) return {R.Left + Inset + Start, R.Top + Inset, R.Left + Inset + Start + Len, R.Bottom - Inset};
  // A vertical bar grows from the bottom: for R from 0 to 100, Inset 1, Start 10 and Len 30 the
  // segment spans 59 to 89.
  return {R.Left + Inset, R.Bottom - Inset - Start - Len, R.Right - Inset, R.Bottom - Inset - Start};
}

}  // namespace

// Paints the background and frame, then the filled parts, the percentage text and the frame once
// more. Pen, brush and, if P.Font is set, the canvas font stay changed.
void DrawXPProgress(TCanvas* Canvas, TRect R, Integer Percentage, const TXPProgressParams& P) {
  const TColor Back = P.Background;
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(Back);
  Canvas->GetPen()->SetColor(P.ShowBorder ? P.BorderColor : Back);
  Canvas->GetPen()->SetStyle(psSolid);
  Canvas->GetPen()->SetWidth(1);
  Canvas->Rectangle(R);
  // The two pixels taken off are the frame lines at both ends.
  const Integer L = (P.Vertical ? R.Height() : R.Width()) - 2;
  // The bar stays inside its cell whatever the value; the text tells the value itself.
  const Integer Pc = std::max(0, std::min(Percentage, 100));
  if (Pc > 0) {
    if (P.Stacked) {
      // Each level covers its own stretch. With limits 30 and 70, a percentage of 80 and L at 200,
      // the parts are 60, 80 and 20 long, together 160. The part above the second limit uses the
      // Level3 colours.
      Integer L1 = Nearest(std::min(Pc, P.Level1Perc) / 100.0L * L);
      XPPart(Canvas, Segment(R, 1, 0, L1, P.Vertical), P.Level0Color, P.Level0ColorTo, P);
      Integer L2 = 0;
      if (Pc > P.Level1Perc) {
        L2 = Nearest((std::min(Pc, P.Level2Perc) - P.Level1Perc) / 100.0L * L);
        XPPart(Canvas, Segment(R, 1, L1, L2, P.Vertical), P.Level1Color, P.Level1ColorTo, P);
      }
      if (Pc > P.Level2Perc) {
        // At 100 percent the last part takes what is left, so rounding leaves no gap: with limits
        // 30 and 70 and L at 98 the parts would be 29, 39 and 29, one short, and the remainder
        // gives 30.
        Integer L3 = Pc >= 100 ? L - L1 - L2 : Nearest((Pc - P.Level2Perc) / 100.0L * L);
        Integer Start = L1 + L2 + (P.Vertical ? 1 : 0);
        XPPart(Canvas, Segment(R, 1, Start, L3, P.Vertical), P.Level3Color, P.Level3ColorTo, P);
      }
    } else {
      TColor Col, ColTo;
      // Here the whole bar has one colour pair. A percentage equal to a limit already belongs to
      // the level above it.
      if (Pc < P.Level1Perc) Col = P.Level0Color, ColTo = P.Level0ColorTo;
      else if (Pc < P.Level2Perc) Col = P.Level1Color, ColTo = P.Level1ColorTo;
      else if (Pc < 100) Col = P.Level2Color, ColTo = P.Level2ColorTo;
      else Col = P.Level3Color, ColTo = P.Level3ColorTo;
      if (P.CompletionSmooth) {
        XPPart(Canvas, Segment(R, 1, 0, Nearest(Pc / 100.0L * L), P.Vertical), Col, ColTo, P);
      } else {
        Integer N = Nearest(static_cast<Extended>(Pc) * L / 100);
        if (N <= 9) {
          if (N > 1) XPPart(Canvas, Segment(R, 2, 0, N - 1, P.Vertical), Col, ColTo, P);
        } else {
          // Blocks are 7 pixels long and repeat every 9. For N at 40 there are four, at 0, 9, 18
          // and 27, and the remainder of 4 adds a piece of 3 at 36. A remainder of 1 or 2 is
          // skipped.
          Integer Blocks = N / 9, Pos = 0;
          for (Integer b = 0; b < Blocks; ++b, Pos += 9)
            XPPart(Canvas, Segment(R, 2, Pos, 7, P.Vertical), Col, ColTo, P);
          Integer Remainder = N % 9;
          if (Remainder > 2) XPPart(Canvas, Segment(R, 2, Pos, Remainder - 1, P.Vertical), Col, ColTo, P);
        }
        Canvas->GetBrush()->SetStyle(bsClear);
      }
    }
  }
  if (P.ShowPercentage) {
    std::string Text = IntToStr(Percentage) + "%";
    if (P.Font) Canvas->GetFont()->Assign(P.Font);
    Integer KeptMode = SetBkMode(Canvas, TRANSPARENT);
    Canvas->GetBrush()->SetStyle(bsClear);
    // The size is measured before the font is turned, so cx is the length along the text in both
    // directions.
    TSize TS = Canvas->TextExtent(Text);
    if (!P.Vertical) {
      Canvas->TextOut(R.Left + R.Width() / 2 - TS.cx / 2, R.Top + R.Height() / 2 - TS.cy / 2, Text);
    } else {
      // Orientation is in tenths of a degree. The text then runs upwards, so it starts half its
      // length below the centre. Without the reset to 0, later text on this canvas would be turned
      // too.
      Canvas->GetFont()->SetOrientation(900);
      Canvas->TextOut(R.Left + R.Width() / 2 - TS.cy / 2, R.Top + R.Height() / 2 + TS.cx / 2, Text);
      Canvas->GetFont()->SetOrientation(0);
    }
    SetBkMode(Canvas, KeptMode);
  }
  // The frame is drawn again because a full vertical stacked bar reaches over its top line. The
  // clear brush keeps the content.
  Canvas->GetPen()->SetColor(P.ShowBorder ? P.BorderColor : Back);
  Canvas->GetBrush()->SetStyle(bsClear);
  Canvas->Rectangle(R);
}

void DrawErrorZigzag(TWinControl* /*Owner*/, TCanvas* Canvas, const std::string& Text, const TRect& R,
                     Integer YOffset, Integer First, Integer Count) {
  // Character positions of a single-line text as an edit control lays it out: the width of the
  // text before the character, from the left edge, at the top. The edit counts characters, not
  // the bytes of their UTF-8 sequences.
  const Integer Len = static_cast<Integer>(Utf8Length(Text));
  // The index is a character count held within the text; it must be turned into a byte offset, or
  // a multi-byte character would be cut in two.
  auto XOf = [&](Integer Index) {
    Index = std::max(0, std::min(Index, Len));
    return Canvas->TextWidth(Text.substr(0, Utf8ByteOffset(Text, static_cast<size_t>(Index))));
  };
  TPoint Start, End;
  if (First >= Len) Start = {XOf(Len) + 4, 0};
  else Start = {XOf(First), 0};
  // When the run reaches the end of the text, the line goes to 4 pixels past the left edge of the
  // last character; otherwise to the left edge of the run's last character.
  if (First + Count >= Len) End = {XOf(Len > 0 ? Len - 1 : 0) + 4, Start.Y};
  else End = {XOf(First + Count - 1), 0};
  Canvas->GetPen()->SetColor(RGB(255, 0, 0));
  Canvas->GetPen()->SetWidth(2);
  Canvas->GetPen()->SetStyle(psSolid);
  Integer X = R.Left + Start.X;
  const Integer Base = R.Top + End.Y + YOffset;
  Canvas->MoveTo(X, R.Top + Start.Y + YOffset + 3);
  bool Up = true;
  const Integer EndX = R.Left + End.X;
  // X moves before the test, so at least one stroke is drawn even for a run of one character. From
  // 10 with EndX at 16 the strokes end at 13, 16 and 19.
  for (;;) {
    X += 3;
    Canvas->LineTo(X, Up ? Base : Base + 3);
    Up = !Up;
    if (X > EndX) break;
  }
  Canvas->GetPen()->SetWidth(1);
}

// For a right edge of 100 the button spans 82 to 98.
TRect ComboButtonRect(const TRect& R) { return {R.Right - 18, R.Top + 1, R.Right - 2, R.Bottom - 1}; }

void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed) {
  TRect B = ComboButtonRect(R);
  if (Themed) {
    HTHEME Theme = OpenThemeData(Window, "combobox");
    // A failed theme drawing counts like a missing theme, and the handle is closed in both
    // outcomes before the return.
    bool Done = Theme && DrawThemeBackground(Theme, Canvas, 1, 1, B, nullptr);
    if (Theme) CloseThemeData(Theme);
    // Without theme data the classic button stands in.
    if (Done) return;
  }
  DrawFrameControl(Canvas, B, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
}

// The bitmap is drawn unscaled with its corner at the top left of R; the right and bottom of R are
// not used.
void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, TColor Background, const TRect& R) {
  if (!Bitmap || Bitmap->GetEmpty()) return;
  const Integer W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  TBitmap Copy(W, H);
  TCanvas* C = Copy.GetCanvas();
  C->GetBrush()->SetColor(Background);
  // The top-left pixel gives the transparent colour. Every pixel of that colour, inside the
  // picture too, becomes Background.
  TColor Key = Bitmap->GetCanvas()->GetPixels(0, 0);
  C->BrushCopy({0, 0, W, H}, Bitmap, {0, 0, W, H}, Key);
  Canvas->Draw(R.Left, R.Top, &Copy);
}

void DrawResourceBitmap(TCanvas* Canvas, TColor Background, const TRect& R, const std::string& Name) {
  TBitmap B;
  B.LoadFromResourceName(Name);
  DrawTransparentBitmap(Canvas, &B, Background, R);
}

bool CallUpdateLayeredWindow(HWND, HDC, const TPoint*, const TSize*, HDC, const TPoint*, TColor, const void*, DWORD) {
  return true;
}

bool CallSetLayeredWindowAttributes(HWND, TColor, Byte, DWORD) { return true; }
