// Drawing routines that the toolbar controls share: stepped gradients, colour blends, grip
// lines, vertical captions and the glow-style faces drawn with GDI+.
#include <cmath>

#include "controls/AdvMenuUtil.h"
#include "controls/GDIPicture.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ImgList.h"
#include "toolbars/AdvToolBar.h"

// Paints N solid bands, each one colour step further from FromColor. ToColor itself is not
// reached, as the last band is N - 1 steps along. With R 101 pixels wide and 4 steps, Span is 100
// and the bands cover 0-26, 25-51, 50-76 and 75-101, ends exclusive.
void PaintGradientBand(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                       Integer Steps) {
  // Spans and band edges in 64 bits, and only the bands that can show: R may reach the ends of
  // the integer range, and a span of billions of pixels takes as many steps.
  const int64_t Left = R.Left, Top = R.Top;
  // At least one band, and no more bands than pixels to paint them in.
  const int64_t Span = Horizontal ? int64_t(R.Right) - 1 - Left : int64_t(R.Bottom) - 1 - Top;
  // The lower bound of 1 also guards the divisions below when Steps is zero or negative or R is
  // empty.
  const int64_t N = std::max<int64_t>(1, std::min<int64_t>(Steps, std::max<int64_t>(1, Span)));
  // System colours such as clBtnFace are indexes, not RGB values, so they are resolved before
  // their channels are read.
  const TColor From = ColorToRGB(FromColor), To = ColorToRGB(ToColor);
  const double IncR = double(GetRValue(To) - GetRValue(From)) / N;
  const double IncG = double(GetGValue(To) - GetGValue(From)) / N;
  const double IncB = double(GetBValue(To) - GetBValue(From)) / N;
  const double Thickness = double(Span) / N;
  int64_t First = 0, Last = N;
  VisibleSteps(Canvas, !Horizontal, Horizontal ? Left : Top, Thickness, First, Last);
  for (int64_t I = First; I < Last; ++I) {
    const TColor Band = RGB(GetRValue(From) + RoundToInt(I * IncR), GetGValue(From) + RoundToInt(I * IncG),
                            GetBValue(From) + RoundToInt(I * IncB));
    // The pen takes the band's colour as well, otherwise Rectangle would outline each band in the
    // pen's former colour.
    Canvas->GetPen()->SetColor(Band);
    Canvas->GetBrush()->SetColor(Band);
    // The offset is rounded from the product each time instead of being summed up, so rounding
    // errors do not pile up across many bands.
    const int64_t Offset = Round(I * Thickness), Reach = Offset + Round(Thickness) + 1;
    // Bands overlap by one pixel so that no gap shows between them.
    // A band rounded up past the far edge is cut there: nothing is painted outside R.
    if (Horizontal)
      Canvas->Rectangle(SaturateInteger(Left + Offset), R.Top, SaturateInteger(std::min<int64_t>(Left + Reach, R.Right)),
                        R.Bottom);
    else
      Canvas->Rectangle(R.Left, SaturateInteger(Top + Offset), R.Right,
                        SaturateInteger(std::min<int64_t>(Top + Reach, R.Bottom)));
  }
}

namespace AdvToolBar {
// Percent is the weight of Color1: channels 255 and 0 at 40 percent give 102. At 100 and above or
// 0 and below the colour comes back as it was passed, so a system colour stays a system colour
// there; a blend is plain RGB.
TColor MixColorsByPercent(TColor Color1, TColor Color2, Integer Percent) {
  if (Percent >= 100) return Color1;
  if (Percent <= 0) return Color2;
  const TColor C1 = ColorToRGB(Color1), C2 = ColorToRGB(Color2);
  const double P = Percent / 100.0;
  auto Mix = [P](int A, int B) { return RoundToInt(P * A + (1 - P) * B); };
  return RGB(Mix(GetRValue(C1), GetRValue(C2)), Mix(GetGValue(C1), GetGValue(C2)), Mix(GetBValue(C1), GetBValue(C2)));
}
}  // namespace AdvToolBar

// Draws a bevelled bar 3 pixels across, centred on the line from P1 to P2. P1 must be the top or
// left end. Raised puts white on the top left sides and shadow on the others; sunken swaps the
// two.
void DrawGripLine3D(TCanvas* Canvas, TPoint P1, TPoint P2, bool Vertical, bool Raised) {
  const TColor First = Raised ? clWhite : clBtnShadow;
  const TColor Second = Raised ? clBtnShadow : clWhite;
  TPen* Pen = Canvas->GetPen();
  if (Vertical) {
    Pen->SetColor(First);
    Canvas->MoveTo(P1.X - 1, P1.Y - 1);
    Canvas->LineTo(P2.X - 1, P2.Y);
    Canvas->LineTo(P2.X + 1, P2.Y);
    Pen->SetColor(Second);
    // LineTo leaves out its end pixel, so this corner is still unpainted and takes the second
    // colour.
    Canvas->MoveTo(P2.X + 1, P2.Y);
    Canvas->LineTo(P2.X + 1, P1.Y);
    Canvas->LineTo(P2.X - 1, P1.Y);
  } else {
    Pen->SetColor(First);
    Canvas->MoveTo(P1.X - 1, P1.Y + 1);
    Canvas->LineTo(P1.X - 1, P1.Y - 1);
    Canvas->LineTo(P2.X + 1, P2.Y - 1);
    Pen->SetColor(Second);
    Canvas->MoveTo(P2.X + 1, P2.Y - 1);
    Canvas->LineTo(P2.X + 1, P2.Y + 1);
    Canvas->LineTo(P1.X, P1.Y + 1);
  }
}

// Draws the caption and underlines its hotkey by hand. The text is taken to run downwards from P,
// so widths are added to Y and the underline is a vertical line.
void DrawVerticalHotkeyText(TCanvas* Canvas, const AnsiString& Text, TPoint P) {
  // Find the hotkey: "&&" is a literal ampersand, the last single "&" before a character wins.
  AnsiString Before, Key;
  AnsiString Plain;  // the text as drawn
  bool HasKey = false;
  for (size_t I = 0; I < Text.size();) {
    if (Text[I] == '&') {
      if (I + 1 < Text.size() && Text[I + 1] == '&') {
        Plain += '&';
        I += 2;
        continue;
      }
      if (I + 1 >= Text.size()) break;  // a lone "&" at the end marks nothing
      // The key may be a multi-byte UTF-8 character. Its length is capped at the bytes left, so a
      // sequence cut off at the end of the text is not read past it.
      const size_t N = std::min(static_cast<size_t>(Utf8SequenceLength(static_cast<unsigned char>(Text[I + 1]))), Text.size() - I - 1);
      HasKey = true;
      // A later hotkey overwrites an earlier one. For "E&xit" Before is "E" and Key is "x", so the
      // underline starts after the width of "E".
      Before = Plain;
      Key = Text.substr(I + 1, N);
      Plain += Key;
      I += 1 + N;
      continue;
    }
    Plain += Text[I];
    ++I;
  }
  Canvas->TextOut(P.X, P.Y, StripHotkey(Text));
  if (!HasKey) return;
  const Integer H = Canvas->TextHeight(Plain);
  const Integer Y1 = P.Y + Canvas->TextWidth(Before);
  Canvas->GetPen()->SetColor(Canvas->GetFont()->GetColor());
  // The text's height extends to the left of P.X, which puts the underline at its far side, P.X -
  // H + 1.
  Canvas->MoveTo(P.X - H + 1, Y1);
  Canvas->LineTo(P.X - H + 1, Y1 + Canvas->TextWidth(Key));
}

// Makes an opaque ARGB value. The channels are moved one by one because TColor keeps red in the
// lowest byte and ARGB keeps blue there.
ARGB MakeGDIPColor(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return MakeColor(255, static_cast<Byte>(GetRValue(C)), static_cast<Byte>(GetGValue(C)), static_cast<Byte>(GetBValue(C)));
}

// Traces the outline clockwise from the top edge. Width and Height are distances between opposite
// lines, so the outline covers one pixel more each way and callers pass the size less one.
void DrawRoundRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height,
                          Integer Radius) {
  const float x = X, y = Y, w = Width, h = Height, r = Radius, d = 2.0f * Radius;
  TGPGraphicsPath Path;
  Path.AddLine(x + r, y, x + w - d, y);
  // The arc takes the box of a full circle, a start angle and a sweep. It begins at x + w - r
  // while the line before it ended at x + w - d; the path joins the two points with a straight
  // piece along the same edge.
  Path.AddArc(x + w - d, y, d, d, 270, 90);
  Path.AddLine(x + w, y + r, x + w, y + h - d);
  Path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
  Path.AddLine(x + w - d, y + h, x + r, y + h);
  Path.AddArc(x, y + h - d, d, d, 90, 90);
  Path.AddLine(x, y + h - d, x, y + r);
  Path.AddArc(x, y, d, d, 180, 90);
  Path.CloseFigure();
  Graphics->DrawPath(Pen, &Path);
}

void DrawRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height) {
  const float x = X, y = Y, w = Width, h = Height;
  TGPGraphicsPath Path;
  Path.AddLine(x, y, x + w, y);
  Path.AddLine(x + w, y, x + w, y + h);
  Path.AddLine(x + w, y + h, x, y + h);
  Path.AddLine(x, y + h, x, y);
  Path.CloseFigure();
  Graphics->DrawPath(Pen, &Path);
}

namespace {
// Whatever is not diagonal becomes vertical, ggRadial included, so callers have to branch off to
// FillRadial first.
TLinearGradientMode LinearMode(TGDIPGradient G) {
  switch (G) {
    case ggDiagonalForward: return LinearGradientModeForwardDiagonal;
    case ggDiagonalBackward: return LinearGradientModeBackwardDiagonal;
    default: return LinearGradientModeVertical;
  }
}

// The ellipse only shapes the gradient; Fill is what gets painted. A path gradient leaves pixels
// outside its path alone, so callers first lay down a solid fill in the surround colour for the
// corners.
void FillRadial(TGPGraphics& G, float EX, float EY, float EW, float EH, TGPPointF Centre, TColor CentreColor,
                TColor Surround, const TGPRectF& Fill) {
  TGPGraphicsPath Ellipse;
  Ellipse.AddEllipse(EX, EY, EW, EH);
  TGPPathGradientBrush Brush(&Ellipse);
  Brush.SetCenterPoint(Centre);
  Brush.SetCenterColor(MakeGDIPColor(CentreColor));
  ARGB Colors[1] = {MakeGDIPColor(Surround)};
  Integer Count = 1;
  Brush.SetSurroundColors(Colors, &Count);
  G.FillRectangle(&Brush, Fill);
}
}  // namespace

// Paints from back to front: lower half, upper half, border, focus rings, caption, picture and
// last the drop-down arrow. Each step relies on the earlier ones lying beneath it.
void DrawGlowFace(TCanvas* Canvas, const TGlowFaceParams& P) {
  const TRect R = P.R;
  // The arrow strip: 13 pixels along the bottom or the right edge.
  TRect TextArea = R;
  TRect Strip = R;
  // Sizes and sums of R's coordinates in 64 bits, brought back within the integer range where
  // they become coordinates again: R may reach its ends.
  auto S = [](int64_t V) { return SaturateInteger(V); };
  // The strip is computed in any case, but the text area gives up its room only when there is a
  // drop-down.
  if (P.ArrowBottom) Strip.Top = S(R.Bottom - 13LL);
  else Strip.Left = S(R.Right - 13LL);
  if (P.DropDown) {
    if (P.ArrowBottom) TextArea.Bottom = Strip.Top;
    else TextArea.Right = Strip.Left;
  }
  const int64_t W = int64_t(R.Right) - R.Left, H = int64_t(R.Bottom) - R.Top;
  int64_t M = H / 2;

  {
    // Lower, mirror half.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(P.ColorMirror);
    Canvas->FillRect(Rect(R.Left, S(R.Top + M), R.Right, R.Bottom));
    TGPGraphics G(Canvas);
    // The mirror fill reaches two pixels past the bottom edge; the face keeps it inside.
    G.SetClip(TGPRectF{float(R.Left), float(R.Top), float(W), float(H)});
    // Starts one pixel in from the left and below the dividing line. With H = 24, M is 12 and the
    // fill runs from row 13 to row 26, which is why the clip is set.
    const TGPRectF Fill{float(R.Left + 1LL), float(R.Top + M + 1), float(W - 1), float(M + 1)};
    if (P.GradientMirror == ggRadial) {
      // The ellipse is as tall as the whole face but starts at the dividing line, so its centre
      // falls on the bottom edge and only its upper half shows: the glow rises from below.
      FillRadial(G, R.Left, R.Top + M, W, H, {float(R.Left + W / 2), float(R.Bottom)}, P.ColorMirrorTo,
                 P.ColorMirror, Fill);
    } else {
      TGPLinearGradientBrush Brush(TGPRectF{float(R.Left), float(R.Top + M), float(W), float(M)},
                                   MakeGDIPColor(P.ColorMirror), MakeGDIPColor(P.ColorMirrorTo),
                                   LinearMode(P.GradientMirror));
      G.FillRectangle(&Brush, Fill);
    }
  }
  {
    // Upper half.
    Canvas->GetBrush()->SetColor(P.Color);
    Canvas->FillRect(Rect(R.Left, R.Top, R.Right, S(R.Top + M)));
    TGPGraphics G(Canvas);
    // Makes the fill end at the dividing line for odd heights too. For H = 25, M is 12 and M2 is
    // 13, so the height is 11 and rows 1 to 11 are filled; H = 24 gives the same rows.
    const int64_t M2 = (H % 2 != 0) ? M + 1 : M;
    const TGPRectF Fill{float(R.Left + 1LL), float(R.Top + 1LL), float(W - 1), float(H - M2 - 1)};
    if (P.Gradient == ggRadial) {
      // The counterpart of the mirror half: the ellipse is moved up by M, so its centre lies on
      // the top edge.
      FillRadial(G, R.Left, R.Top - M, W, H, {float(R.Left + W / 2), float(R.Top)}, P.ColorTo, P.Color, Fill);
    } else {
      // A vertical gradient runs through all its colours within the upper half. A diagonal one is
      // stretched over the whole face, so the upper half shows only part of it.
      const TGPRectF Box = P.Gradient == ggVertical ? TGPRectF{float(R.Left), float(R.Top), float(W), float(M)}
                                                     : TGPRectF{float(R.Left), float(R.Top), float(W), float(H)};
      TGPLinearGradientBrush Brush(Box, MakeGDIPColor(P.Color), MakeGDIPColor(P.ColorTo), LinearMode(P.Gradient));
      G.FillRectangle(&Brush, Fill);
    }
    M = M2;
  }

  TGPGraphics G(Canvas);
  G.SetSmoothingMode(SmoothingModeAntiAlias);
  if (P.BorderColor != clNone) {
    TGPPen Pen(MakeGDIPColor(P.BorderColor), 1);
    // With W - 1 and H - 1 the right and bottom lines fall on the last column and row inside R.
    if (P.RoundedBorder) DrawRoundRectOutline(&G, &Pen, R.Left, R.Top, S(W - 1), S(H - 1), 3);
    else DrawRectOutline(&G, &Pen, R.Left, R.Top, S(W - 1), S(H - 1));
  }
  if (P.Focus) {
    // One and two pixels inside the border.
    TGPPen Light(MakeGDIPColor(TColor(0xE4AD89)), 1);
    DrawRoundRectOutline(&G, &Light, S(R.Left + 1LL), S(R.Top + 1LL), S(W - 3), S(H - 3), 3);
    TGPPen Grey(MakeGDIPColor(clGray), 2);
    DrawRoundRectOutline(&G, &Grey, S(R.Left + 2LL), S(R.Top + 2LL), S(W - 5), S(H - 5), 3);
  }

  // Content sizes.
  Integer IW = 0, IH = 0;
  // A picture takes precedence over the image list, whose index -1 stands for no image.
  const bool HasPicture = P.Picture && !P.Picture->GetEmpty();
  const bool HasImage = !HasPicture && P.Images && P.ImageIndex != -1;
  if (HasPicture) {
    IW = P.Picture->GetWidth();
    IH = P.Picture->GetHeight();
  } else if (HasImage) {
    IW = P.Images->GetWidth();
    IH = P.Images->GetHeight();
  }
  const int64_t TW = int64_t(TextArea.Right) - TextArea.Left, TH = int64_t(TextArea.Bottom) - TextArea.Top;
  // This place, centred in the whole face, holds when there is no caption. With one, the switch
  // below replaces it. The lower bound of 0 keeps an oversized picture at the top left instead of
  // pushing it out.
  int64_t CX = R.Left + std::max<int64_t>(0, (W - IW) / 2), CY = R.Top + std::max<int64_t>(0, (H - IH) / 2);

  if (!P.Caption.empty()) {
    TFont* Font = P.Font ? P.Font : Canvas->GetFont();
    Integer Style = FontStyleRegular;
    if (Font->GetStyle().Contains(fsBold)) Style |= FontStyleBold;
    if (Font->GetStyle().Contains(fsItalic)) Style |= FontStyleItalic;
    if (Font->GetStyle().Contains(fsUnderline)) Style |= FontStyleUnderline;
    TGPFont GFont(Font->GetName(), float(Font->GetSize()), Style, UnitPoint);
    TGPSolidBrush TextBrush(MakeGDIPColor(P.Enabled ? Font->GetColor() : clGray));
    TGPStringFormat Format;
    Format.SetAlignment(StringAlignmentCenter);
    Format.SetLineAlignment(StringAlignmentCenter);
    Format.SetHotkeyPrefix(HotkeyPrefixShow);
    if (P.AntiAlias == 1) G.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    else if (P.AntiAlias == 2) G.SetTextRenderingHint(TextRenderingHintAntiAlias);
    TGPRectF Layout{float(R.Left), float(R.Top), float(TW), float(TH)};
    TGPRectF Box;
    // The caption is measured by the engine that later draws it: GDI+ when AntiAlias is set, plain
    // GDI when it is 0.
    if (P.AntiAlias != 0) {
      G.MeasureString(P.Caption, &GFont, Layout, &Format, &Box);
    } else {
      Canvas->GetFont()->Assign(Font);
      TRect Calc = Rect(S(Round(Layout.X)), S(Round(Layout.Y)), S(Round(Layout.X) + 2), S(Round(Layout.Y)));
      DrawText(Canvas->GetHandle(), P.Caption, Calc, DT_CALCRECT | DT_WORDBREAK);
      Box = {float(Calc.Left), float(Calc.Top), float(Calc.Right - Calc.Left), float(Calc.Bottom - Calc.Top)};
    }
    // Shares the area between picture and caption: 0 puts the picture left of the text, 1 above, 2
    // right and anything else below. Layout shrinks to what the picture leaves over.
    if (IW > 0) {
      switch (P.Layout) {
        case 0:
          Layout.X = R.Left + 2LL + IW;
          Layout.Width = TW - 2 - IW;
          // Box.X is where the text would start if it had the area to itself. At origin 0 with
          // area 100, picture 16 and GDI+ text 40 wide, Box.X is 30 and the picture covers 22-38;
          // the text, centred in 18-100, starts at 39.
          CX = std::max<int64_t>(2, Round(Box.X - IW / 2));
          CY = R.Top + std::max<int64_t>(0, (TH - IH) / 2);
          break;
        case 1:
          Layout.Y = int64_t(R.Top) + IH;
          Layout.Height = TH - 2 - IH;
          CX = R.Left + std::max<int64_t>(0, (TW - IW) / 2);
          // Sets the picture directly on top of the centred text. At origin 0 with area height 60,
          // picture 16 and text 14, the picture covers rows 14-30 and the text starts at 30.
          CY = std::max<int64_t>(2, std::max<int64_t>(0, Round(Layout.Height - Box.Height) / 2) + Round(Layout.Y) - IH);
          break;
        case 2:
          // Measured from the face's own left edge, so faces away from the origin lay out alike.
          Layout.X = R.Left + 2LL;
          Layout.Width = TW - 4 - IW;
          // The picture follows the text, but stops 2 pixels before the end of the area. With area
          // 100, picture 16 and text 40, the text covers 22-62 and the picture starts at 20 + 40 +
          // 4 = 64.
          CX = R.Left + std::min<int64_t>(std::max<int64_t>(0, Round(Layout.Width - Box.Width) / 2) + Round(Box.Width) + 4,
                                          TW - IW - 2);
          CY = R.Top + std::max<int64_t>(0, (TH - IH) / 2);
          break;
        default:
          Layout.Y = R.Top + 2LL;
          Layout.Height = TH - 2 - IH;
          CX = R.Left + std::max<int64_t>(0, (TW - IW) / 2);
          CY = R.Top + std::min<int64_t>(std::max<int64_t>(0, Round(Layout.Height - Box.Height) / 2) + Round(Box.Height + 2),
                                         TH - IH - 2);
          break;
      }
    }
    if (P.AntiAlias != 0) {
      G.DrawString(P.Caption, &GFont, Layout, &Format, &TextBrush);
    } else {
      TRect LR = Rect(S(Round(Layout.X)), S(Round(Layout.Y)), S(Round(Layout.X + Layout.Width)),
                      S(Round(Layout.Y + Layout.Height)));
      // Without a transparent background GDI would paint a solid box behind the text, over the
      // gradient.
      SetBkMode(Canvas->GetHandle(), TRANSPARENT);
      Canvas->GetFont()->SetColor(P.Enabled ? Font->GetColor() : clGray);
      DrawText(Canvas->GetHandle(), P.Caption, LR, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
  }

  if (HasPicture) P.Picture->Draw(Canvas, Rect(S(CX), S(CY), S(CX + IW), S(CY + IH)));
  else if (HasImage) P.Images->Draw(Canvas, S(CX), S(CY), P.ImageIndex, P.ImageEnabled);

  if (P.DropDown) {
    TPen* Pen = Canvas->GetPen();
    if (P.DropDownSplit) {
      Pen->SetColor(P.BorderColor);
      if (P.ArrowBottom) {
        Canvas->MoveTo(Strip.Left, Strip.Top);
        Canvas->LineTo(Strip.Right, Strip.Top);
      } else {
        Canvas->MoveTo(Strip.Left, Strip.Top);
        Canvas->LineTo(Strip.Left, Strip.Bottom);
      }
    }
    // Rows of 5, 3 and 1 pixels pointing down, centred in the strip.
    Pen->SetColor(P.Enabled ? clBlack : clGray);
    // A strip from 87 to 100 gives AX = 93. LineTo leaves out its end pixel, so row 0 covers
    // 91-95, row 1 covers 92-94 and row 2 only 93.
    const int64_t AX = (int64_t(Strip.Left) + Strip.Right) / 2, AY = (int64_t(Strip.Top) + Strip.Bottom) / 2 - 1;
    for (Integer Row = 0; Row < 3; ++Row) {
      Canvas->MoveTo(S(AX - 2 + Row), S(AY + Row));
      Canvas->LineTo(S(AX + 3 - Row), S(AY + Row));
    }
  }
}

// Packs its arguments into a parameter record for DrawGlowFace. Picture, images and drop-down are
// not set, so they keep the record's defaults.
void DrawOptionGlowFace(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                        TColor ColorMirrorTo, TGDIPGradient Gradient, TGDIPGradient GradientMirror,
                        TColor BorderColor, bool Rounded, bool Focus, Integer AntiAlias, bool Enabled, TFont* Font,
                        const AnsiString& Caption) {
  TGlowFaceParams P;
  P.R = R;
  P.Color = Color;
  P.ColorTo = ColorTo;
  P.ColorMirror = ColorMirror;
  P.ColorMirrorTo = ColorMirrorTo;
  P.Gradient = Gradient;
  P.GradientMirror = GradientMirror;
  P.BorderColor = BorderColor;
  P.RoundedBorder = Rounded;
  P.Focus = Focus;
  P.AntiAlias = AntiAlias;
  P.Enabled = Enabled;
  P.Font = Font;
  P.Caption = Caption;
  DrawGlowFace(Canvas, P);
}

// Drops hint windows and windowed controls that cannot take the focus. Controls without a window
// stay in the list, as do null entries, since both casts yield null for them. The order of the
// rest is kept; a null list is ignored.
void RemoveUnfocusableControls(std::vector<TControl*>* List) {
  if (!List) return;
  auto Gone = [](TControl* C) {
    if (dynamic_cast<THintWindow*>(C)) return true;
    auto* W = dynamic_cast<TWinControl*>(C);
    return W && !W->CanFocus();
  };
  List->erase(std::remove_if(List->begin(), List->end(), Gone), List->end());
}
