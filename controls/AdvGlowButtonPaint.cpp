// The glow button's content painter (faces, borders, drop-down part, image and caption, and the
// measuring for automatic sizing) and the key-tip window.
#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/AdvGlowButton.h"

using namespace AdvGlowButton;

namespace {

TColor ShadeOne(TColor C, Integer Percent) { return GlowShadeColor(C, Percent, Percent, Percent); }

ARGB Argb(TColor C) { return ColorToARGB(C, 255); }

// Fills one half: solid in its first colour, then the gradient of its kind.
void FillHalf(TGPGraphics& G, const TGPRectF& R, TColor First, TColor Second, TGDIPGradient Kind, bool Upper) {
  // GDI+ cannot build a linear gradient brush over an empty rectangle, so a half without area
  // leaves before any brush is made.
  if (R.Width <= 0 || R.Height <= 0) return;
  // The solid fill lies under the gradient, so pixels that a radial path does not reach still get
  // the first colour. A kind without a case in the switch shows this fill alone.
  TGPSolidBrush Solid(Argb(First));
  G.FillRectangle(&Solid, R);
  switch (Kind) {
    case ggVertical:
    case ggDiagonalForward:
    case ggDiagonalBackward: {
      TLinearGradientMode Mode = Kind == ggVertical          ? LinearGradientModeVertical
                                 : Kind == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                             : LinearGradientModeBackwardDiagonal;
      // Upper: first colour at the top; lower: second (mirror To) at the top.
      TGPLinearGradientBrush B(R, Argb(Upper ? First : Second), Argb(Upper ? Second : First), Mode);
      G.FillRectangle(&B, R);
      break;
    }
    case ggRadial: {
      TGPGraphicsPath Path;
      float W = R.X + R.Width, H = R.Y + R.Height;  // right and bottom coordinates, as sizes
      if (Upper)
        Path.AddEllipse(R.X, R.Y - R.Height / 2 + 2, W, H);
      else
        Path.AddEllipse(R.X, R.Y, W, H);
      TGPPathGradientBrush B(&Path);
      // The glow's centre lies on the outer edge of the half: the top edge for the upper half, the
      // bottom edge for the lower one. The two glows therefore spread towards the middle of the
      // face.
      B.SetCenterPoint(MakePoint(R.X + R.Width / 2, Upper ? R.Y : R.Y + R.Height));
      B.SetCenterColor(Argb(Second));
      ARGB Surround = Argb(First);
      // The count is passed by address because GDI+ both reads and writes it. One surround colour
      // serves the whole outline.
      Integer Count = 1;
      B.SetSurroundColors(&Surround, &Count);
      G.FillRectangle(&B, R);
      break;
    }
  }
}

// Both halves of a rectangle in the look's colours.
void FillFace(TGPGraphics& G, const TRect& R, const TGlowLook& L) {
  // In 64 bits: R may reach the ends of the integer range.
  const int64_t W = int64_t(R.Right) - R.Left, H = int64_t(R.Bottom) - R.Top;
  // The halves overlap, so an odd height leaves no unpainted row. With Top 0 and Bottom 21, H / 2
  // is 10: the upper half takes rows 0 to 10 and the lower one starts at row 9. The lower half is
  // filled second and wins on the shared rows.
  TGPRectF Up = MakeRect(R.Left, R.Top, W, (R.Bottom - H / 2) - R.Top);
  TGPRectF Lo = MakeRect(R.Left, R.Top + H / 2 - 1, W, R.Bottom - (R.Top + H / 2 - 1));
  FillHalf(G, Up, L.Color, L.ColorTo, L.Gradient, true);
  FillHalf(G, Lo, L.ColorMirror, L.ColorMirrorTo, L.GradientMirror, false);
}

TGlowLook ShadedLook(const TGlowLook& L, Integer Percent) {
  // Starting from a full copy keeps the border colour and the gradient kinds; just the four face
  // colours are shaded.
  TGlowLook S = L;
  S.Color = ShadeOne(L.Color, Percent);
  S.ColorTo = ShadeOne(L.ColorTo, Percent);
  S.ColorMirror = ShadeOne(L.ColorMirror, Percent);
  S.ColorMirrorTo = ShadeOne(L.ColorMirrorTo, Percent);
  return S;
}

// A rectangle outline with corners of radius Rad on the chosen sides.
void AddRoundRect(TGPGraphicsPath& P, float X, float Y, float W, float H, float Rad, bool LeftRound,
                  bool RightRound) {
  // The outline runs clockwise from the top left corner. GDI+ joins each new piece to the end of
  // the last one with a straight line, so only corners are added here and the edges between them
  // come by themselves. CloseFigure adds the left edge.
  float D = Rad * 2;
  // An arc needs a box with some size, so a radius of zero or less falls back to square corners.
  if (Rad <= 0) LeftRound = RightRound = false;
  P.StartFigure();
  if (LeftRound) {
    P.AddArc(X, Y, D, D, 180, 90);
  } else {
    // A line of no length puts the bare corner point into the figure, for the next piece to join
    // on to.
    P.AddLine(X, Y, X, Y);
  }
  if (RightRound) {
    P.AddArc(X + W - D, Y, D, D, 270, 90);
    P.AddArc(X + W - D, Y + H - D, D, D, 0, 90);
  } else {
    P.AddLine(X + W, Y, X + W, Y + H);
  }
  if (LeftRound) {
    P.AddArc(X, Y + H - D, D, D, 90, 90);
  } else {
    P.AddLine(X, Y + H, X, Y + H);
  }
  P.CloseFigure();
}

void DrawArrow(TCanvas* C, int X, int Y, TDropDownDirection Dir, bool Enabled) {
  // The arrow is set pixel by pixel on the canvas, so it stays sharp and takes no part in the
  // smoothing used for the faces and borders.
  TColor Ink = Enabled ? clBlack : clGray;
  if (Dir == ddDown) {
    // Each row loses one pixel at both ends: 5, 3, then 1, which gives a triangle 5 wide and 3
    // high with its tip at X + 2, Y + 2.
    for (int Row = 0; Row < 3; ++Row)
      for (int Col = Row; Col < 5 - Row; ++Col) C->SetPixels(X + Col, Y + Row, Ink);
    // The light edge under the slanted sides.
    C->SetPixels(X, Y + 1, clWhite);
    C->SetPixels(X + 1, Y + 2, clWhite);
    C->SetPixels(X + 2, Y + 3, clWhite);
    C->SetPixels(X + 3, Y + 2, clWhite);
    C->SetPixels(X + 4, Y + 1, clWhite);
  } else {
    // 3 wide, 5 high, pointing right, in the same 5-by-3 placement box turned.
    for (int Col = 0; Col < 3; ++Col)
      for (int Row = Col; Row < 5 - Col; ++Row) C->SetPixels(X + Col, Y - 1 + Row, Ink);
    C->SetPixels(X, Y + 4, clWhite);
    C->SetPixels(X + 1, Y + 3, clWhite);
    C->SetPixels(X + 2, Y + 2, clWhite);
  }
}

// Turns the two typed characters backslash and n (or N) into one line break, or into one space
// when the image size is forced. "Save\nAs" becomes two lines, or "Save As". A backslash at the
// very end has no letter after it and is kept.
std::string CaptionLines(const std::string& S, bool Forced) {
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 1 < S.size() && (S[i + 1] == 'n' || S[i + 1] == 'N')) {
      R += Forced ? ' ' : '\n';
      // Skips the letter as well, since both characters were replaced by one.
      ++i;
    } else {
      R += S[i];
    }
  }
  return R;
}

bool UseGdipText(const TGlowContent& P) {
  // GDI+ text needs a font family that GDI+ can load; otherwise the caption goes through DrawText.
  // GlowPaintContent asks once and hands the answer to both measuring and drawing, because the two
  // text engines give different widths.
  return P.AntiAlias != aaNone && P.Font && TGPFontFamily(P.Font->GetName()).IsAvailable();
}

Integer GdipFontStyle(TFont* F) {
  Integer S = FontStyleRegular;
  if (F->GetStyle().Contains(fsBold)) S |= FontStyleBold;
  if (F->GetStyle().Contains(fsItalic)) S |= FontStyleItalic;
  if (F->GetStyle().Contains(fsUnderline)) S |= FontStyleUnderline;
  return S;
}

void SetupFormat(TGPStringFormat& F, const TGlowContent& P) {
  // Measuring and drawing both take their format from here. If they differed, the box that the
  // image is placed from would no longer match the drawn caption.
  F.SetFormatFlags(P.WordWrap ? 0 : StringFormatFlagsNoWrap);
  F.SetTrimming(P.Trimming);
  // An ampersand underlines the letter after it instead of being printed, as DrawText does by
  // default.
  F.SetHotkeyPrefix(HotkeyPrefixShow);
  F.SetAlignment(P.Layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                 : P.Layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                    : StringAlignmentCenter);
  F.SetLineAlignment(P.Layout == blGlyphTopAdjusted      ? StringAlignmentNear
                     : P.Layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                         : StringAlignmentCenter);
}

// The image's own size (before spacing).
TSize ImageSize(const TGlowContent& P) {
  TSize S{0, 0};
  // The sources are tried in a fixed order: glyph, picture, image list. DrawImage starts from the
  // same order, so a change here belongs there too. A bitmap of one pixel or less in either
  // direction counts as no glyph.
  if (P.Glyph && P.Glyph->GetWidth() > 1 && P.Glyph->GetHeight() > 1)
    S = {P.Glyph->GetWidth(), P.Glyph->GetHeight()};
  else if (P.Picture && !P.Picture->GetEmpty() && P.Picture->MeasureImage())
    S = {P.Picture->GetWidth(), P.Picture->GetHeight()};
  else if (P.Images && P.ImageIndex >= 0)
    S = {P.Images->GetWidth(), P.Images->GetHeight()};
  // The forced size replaces a real size only. Without an image the result stays 0 by 0, so no
  // room is kept for a picture that is not there.
  if (P.ForcedImageSize.cx > 0 && (S.cx > 0 || S.cy > 0)) S = P.ForcedImageSize;
  return S;
}

void DrawImage(TCanvas* C, const TGlowContent& P, int X, int Y) {
  bool Forced = P.ForcedImageSize.cx > 0;
  if (P.Glyph && P.Glyph->GetWidth() > 1 && P.Glyph->GetHeight() > 1) {
    P.Glyph->SetTransparent(true);
    if (Forced)
      C->StretchDraw(Bounds(X, Y, P.ForcedImageSize.cx, P.ForcedImageSize.cy), P.Glyph);
    else
      C->Draw(X, Y, P.Glyph);
  } else if (P.Picture && !P.Picture->GetEmpty()) {
    // Measured before the width and height are read, in the same order as in ImageSize.
    P.Picture->MeasureImage();
    TSize S = Forced ? P.ForcedImageSize : TSize{P.Picture->GetWidth(), P.Picture->GetHeight()};
    P.Picture->Draw(C, Bounds(X, Y, S.cx, S.cy));
  } else if (P.Images && P.ImageIndex >= 0) {
    P.Images->Draw(C, X, Y, P.ImageIndex, P.ImageEnabled);
  }
}

// Caption box (tx, ty, tw, th) in Area.
TGPRectF MeasureCaption(TCanvas* C, const TGlowContent& P, const std::string& Text, const TGPRectF& Area,
                        bool Gdip, bool SingleLine = false) {
  // An empty caption gives a box without size at the area's corner.
  TGPRectF Box{Area.X, Area.Y, 0, 0};
  if (Text.empty()) return Box;
  if (Gdip) {
    TGPGraphics G(C);
    TGPFont Font(P.Font->GetName(), static_cast<float>(P.Font->GetSize()), GdipFontStyle(P.Font));
    TGPStringFormat F;
    SetupFormat(F, P);
    // MeasureString applies the alignment of the format, so Box comes back already placed within
    // Area. The DrawText branch gets a size alone and has to work out the position itself.
    G.MeasureString(Text, &Font, Area, &F, &Box);
  } else {
    C->GetFont()->Assign(P.Font);
    // The width is the limit for wrapping; DT_CALCRECT draws nothing and stretches the rectangle
    // to the height the text needs.
    TRect R = Rect(0, 0, static_cast<int>(Area.Width), 0);
    DrawText(C, Text, R, DT_CALCRECT | (P.WordWrap && !SingleLine ? DT_WORDBREAK : DT_SINGLELINE));
    Box.Width = static_cast<float>(R.Width());
    Box.Height = static_cast<float>(R.Height());
    // The box sits where DrawCaption's flags put the text, so the image placed from it stays
    // beside the caption.
    switch (P.Layout) {
      case blGlyphLeft:
      case blGlyphLeftAdjusted: Box.X = Area.X; break;
      case blGlyphRightAdjusted: Box.X = Area.X + Area.Width - Box.Width; break;
      default: Box.X = Area.X + (Area.Width - Box.Width) / 2; break;
    }
    switch (P.Layout) {
      case blGlyphTopAdjusted: Box.Y = Area.Y; break;
      case blGlyphBottomAdjusted: Box.Y = Area.Y + Area.Height - Box.Height; break;
      default: Box.Y = Area.Y + (Area.Height - Box.Height) / 2; break;
    }
  }
  return Box;
}

void DrawCaption(TCanvas* C, const TGlowContent& P, const std::string& Text, const TRect& R, bool Gdip) {
  if (Text.empty() || R.Width() <= 0 || R.Height() <= 0) return;
  TColor Ink = P.Enabled ? P.Font->GetColor() : clGray;
  if (Gdip) {
    TGPGraphics G(C);
    G.SetTextRenderingHint(P.AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                      : TextRenderingHintAntiAliasGridFit);
    TGPFont Font(P.Font->GetName(), static_cast<float>(P.Font->GetSize()), GdipFontStyle(P.Font));
    TGPStringFormat F;
    SetupFormat(F, P);
    TGPSolidBrush B(Argb(Ink));
    G.DrawString(Text, &Font, MakeRect(R.Left, R.Top, R.Width(), R.Height()), &F, &B);
    return;
  }
  C->GetFont()->Assign(P.Font);
  C->GetFont()->SetColor(Ink);
  // Without a clear brush DrawText would fill the text's background over the face already painted.
  // The solid style is put back after drawing.
  C->GetBrush()->SetStyle(bsClear);
  Cardinal Flags = P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  switch (P.Layout) {
    case blGlyphLeft: Flags |= DT_VCENTER; break;
    case blGlyphLeftAdjusted: Flags |= DT_VCENTER; break;
    case blGlyphRightAdjusted: Flags |= DT_VCENTER | DT_RIGHT; break;
    case blGlyphTopAdjusted: Flags |= DT_CENTER | DT_TOP; break;
    case blGlyphBottomAdjusted: Flags |= DT_CENTER | DT_BOTTOM; break;
    default: Flags |= DT_CENTER | DT_VCENTER; break;
  }
  TRect T = R;
  if (P.Layout == blGlyphLeftAdjusted) T.Left += 2;
  // DrawText honours DT_VCENTER for single lines only, so wrapped text has to be moved down by
  // hand.
  if (P.WordWrap && (Flags & DT_VCENTER)) {
    // Several lines: centre the measured block, as single-line centring does not.
    TRect M = Rect(0, 0, T.Width(), 0);
    DrawText(C, Text, M, DT_CALCRECT | DT_WORDBREAK);
    int Top = T.Top + (T.Height() - M.Height()) / 2;
    // A block taller than its area starts at the top instead of above it. With a height of 20 and
    // a text of 30 the centred top would be -5, and 0 is used.
    T.Top = std::max(T.Top, Top);
  }
  DrawText(C, Text, T, Flags);
  C->GetBrush()->SetStyle(bsSolid);
}

}  // namespace

TColor GlowBlendColor(TColor C1, TColor C2, Integer Percent) {
  // Percent is the share of C1. At either end the colour is returned just as it was passed,
  // without going through ColorToRGB.
  if (Percent >= 100) return C1;
  if (Percent <= 0) return C2;
  TColor A = ColorToRGB(C1), B = ColorToRGB(C2);
  double X = Percent / 100.0;
  // Each channel is mixed by itself: at 25 percent, 200 and 100 give 0.25 * 200 + 0.75 * 100 =
  // 125.
  auto Mix = [X](int P, int Q) { return RoundToInt(X * P + (1 - X) * Q) & 0xFF; };
  return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}

TSize GlowPaintContent(TCanvas* C, const TRect& ClientR, const TGlowContent& Given, bool MeasureOnly) {
  // Declared at function level because P.Font is a plain pointer to it and must stay valid until
  // the last caption call.
  std::unique_ptr<TFont> DefaultFont;
  // Works on a copy, so the fallback font is never written into the caller's content.
  TGlowContent P = Given;
  if (!P.Font) {
    DefaultFont = std::make_unique<TFont>();
    P.Font = DefaultFont.get();
  }
  TRect Content = ClientR;
  TRect Strip{0, 0, 0, 0};
  // The strip is cut off Content, so image and caption are centred in what remains, while faces,
  // border and focus ring still use the whole of ClientR.
  if (P.DropDownButton) {
    if (P.DropDownPosition == dpBottom) {
      Strip = Rect(ClientR.Left, ClientR.Bottom - GlowDropDownSize, ClientR.Right, ClientR.Bottom);
      Content.Bottom = Strip.Top;
    } else {
      Strip = Rect(ClientR.Right - GlowDropDownSize, ClientR.Top, ClientR.Right, ClientR.Bottom);
      Content.Right = Strip.Left;
    }
  }

  bool Forced = P.ForcedImageSize.cx > 0;
  std::string Text = CaptionLines(P.Caption, Forced);
  bool Gdip = UseGdipText(P);
  TSize Img = ImageSize(P);
  int IW = Img.cx, IH = Img.cy;
  // Spacing joins IW only when an image and a caption stand together. Img.cx keeps the bare width,
  // which is what centres an image without a caption.
  if (!Text.empty() && IW > 0) IW += P.Spacing;

  if (MeasureOnly) {
    // The large area stands for no limit, so the caption is measured at its natural width. Nothing
    // is painted in this mode, and the result does not include the drop-down strip.
    TGPRectF Box = MeasureCaption(C, P, Text, MakeRect(0, 0, 4096, 4096), Gdip, true);
    // Rounded up, since a width of 40.2 cut down to 40 could clip the last letter.
    int TW = Text.empty() ? 0 : static_cast<int>(std::ceil(Box.Width));
    int TH = Text.empty() ? 0 : static_cast<int>(std::ceil(Box.Height));
    bool Vert = P.Layout == blGlyphTop || P.Layout == blGlyphBottom || P.Layout == blGlyphTopAdjusted ||
                P.Layout == blGlyphBottomAdjusted;
    // With a 16 by 16 image, spacing 4 and a caption of 40 by 13, IW is 20. Stacked, this gives
    // max(24, 44) = 44 by 16 + 4 + 13 = 33; side by side it gives 64 by 20.
    if (Vert) return {std::max(IW + P.Spacing, TW + P.Spacing), IH + P.Spacing + TH};
    return {IW + P.Spacing + TW, std::max(IH + P.Spacing, TH + P.Spacing)};
  }

  TGPGraphics G(C);
  G.SetSmoothingMode(SmoothingModeAntiAlias);

  // Background.
  if (!P.SkipBackground) {
    if (P.DropDownButton && P.DropDownSplit && P.Highlighted) {
      TRect Button = ClientR, Drop = ClientR;
      if (P.DropDownPosition == dpBottom) {
        // The button face reaches one pixel into the strip, so the dividing line drawn later at
        // the strip's first row or column lies on the button face.
        Button.Bottom = ClientR.Bottom - (GlowDropDownSize - 1);
        Drop.Top = Button.Bottom;
      } else {
        Button.Right = ClientR.Right - (GlowDropDownSize - 1);
        Drop.Left = Button.Right;
      }
      bool DropHot = P.DropDownState == 2;
      // In drop-down state 2 the drop part gets the shaded look and the button the plain one; in
      // the other states it is the other way round.
      FillFace(G, Button, DropHot ? P.Look : ShadedLook(P.Look, -10));
      FillFace(G, Drop, DropHot ? ShadedLook(P.Look, -10) : P.Look);
    } else {
      FillFace(G, ClientR, P.Look);
    }
  }

  // Border.
  if (P.BorderSingle) {
    // A one-pixel pen draws on the coordinate itself, so the far edges are at width - 1 and height
    // - 1. With the full size the right and bottom lines would fall outside the button.
    float X = ClientR.Left, Y = ClientR.Top, W = ClientR.Width() - 1, H = ClientR.Height() - 1;
    float Rad = P.Rounded ? 3.0f : 0.0f;
    TGPPen Pen(Argb(P.Look.BorderColor));
    TGPPen Joint(Argb(ShadeOne(P.Look.BorderColor, -5)));
    TGPPen Light(Argb(ShadeOne(clWhite, -10)));
    TGPPen* Inner = P.Hot ? &Joint : &Light;
    // Corners are rounded only on the outer sides of a button group. The sides shared with a
    // neighbour are then drawn over in a shaded colour, from Y + 1 to Y + H - 1, so that the
    // border colour stays at the ends.
    switch (P.Position) {
      case bpStandalone: {
        TGPGraphicsPath Path;
        AddRoundRect(Path, X, Y, W, H, Rad, true, true);
        G.DrawPath(&Pen, &Path);
        break;
      }
      case bpLeft: {
        TGPGraphicsPath Path;
        AddRoundRect(Path, X, Y, W, H, Rad, true, false);
        G.DrawPath(&Pen, &Path);
        G.DrawLine(&Joint, X + W, Y + 1, X + W, Y + H - 1);
        break;
      }
      case bpRight: {
        TGPGraphicsPath Path;
        AddRoundRect(Path, X, Y, W, H, Rad, false, true);
        G.DrawPath(&Pen, &Path);
        G.DrawLine(Inner, X, Y + 1, X, Y + H - 1);
        break;
      }
      case bpMiddle: {
        G.DrawRectangle(&Pen, X, Y, W, H);
        G.DrawLine(Inner, X, Y + 1, X, Y + H - 1);
        G.DrawLine(&Joint, X + W, Y + 1, X + W, Y + H - 1);
        break;
      }
    }
  }

  // Focus ring.
  if (P.FocusRing) {
    float X = ClientR.Left, Y = ClientR.Top, W = ClientR.Width() - 1, H = ClientR.Height() - 1;
    TGPPen Ring(Argb(0xE4AD89));
    TGPGraphicsPath R1;
    // The solid ring lies one pixel inside the border and the dotted one a pixel further in. Each
    // step of the origin takes two off the size, which keeps the rings centred.
    AddRoundRect(R1, X + 1, Y + 1, W - 2, H - 2, P.Rounded ? 3.0f : 0.0f, true, true);
    G.DrawPath(&Ring, &R1);
    TGPPen Dots(Argb(clGray));
    Dots.SetDashStyle(DashStyleDot);
    TGPGraphicsPath R2;
    AddRoundRect(R2, X + 2, Y + 2, W - 4, H - 4, P.Rounded ? 3.0f : 0.0f, true, true);
    G.DrawPath(&Dots, &R2);
  }

  // Image and caption.
  int L = Content.Left, T = Content.Top, W = Content.Width(), H = Content.Height();
  if (Text.empty()) {
    // An image larger than the content starts at its top left corner, because the offsets stop at
    // 0.
    if (Img.cx > 0) DrawImage(C, P, L + std::max(0, (W - Img.cx) / 2), T + std::max(0, (H - Img.cy) / 2));
  } else {
    // The caption is measured over the whole content area, not over the narrower Cap. The image
    // positions below start from this box, and Cap then moves the caption clear of the image.
    TGPRectF Box = MeasureCaption(C, P, Text, MakeRect(L, T, W, H), Gdip);
    double tx = Box.X, tw = Box.Width, th = Box.Height;
    TRect Cap = Rect(L, T, L + W, T + H);
    int ix = 0, iy = T + std::max(0, (H - IH) / 2);
    if (Img.cx > 0) {
      switch (P.Layout) {
        case blGlyphLeft:
        case blGlyphLeftAdjusted:
          Cap = Rect(L + IW + 2, T, L + W, T + H);
          // With L 0, W 140, IW 20 and a centred caption 40 wide, tx is 50 and the image starts at
          // 40. Cap runs from 22 to 140, so the caption starts at 61, just right of a 16-pixel
          // image.
          ix = std::max(2, RoundToInt(tx - IW / 2));
          break;
        case blGlyphRight: {
          Cap = Rect(L + 2, T, L + 2 + (W - IW - 4), T + H);
          // This is the caption's right end when centred in Cap, plus a gap. With W 140, IW 20 and
          // tw 40 it is 76 / 2 + 40 + 4 = 82, while the caption covers 40 to 80.
          ix = std::max(0, RoundToInt(W - IW - 4 - tw) / 2) + RoundToInt(tw) + 4;
          // A long caption would push the image out of the content, so it is held two pixels
          // inside the right edge.
          if (W - IW < ix) ix = W - IW - 2;
          ix += L;
          break;
        }
        case blGlyphRightAdjusted:
          Cap = Rect(L + 2, T, L + 2 + (W - IW - 4), T + H);
          ix = L + W - IW - 2;
          break;
        case blGlyphTop:
          Cap = Rect(L, T + IH, L + W, T + H - 2);
          ix = L + std::max(0, (W - IW) / 2);
          // Image and caption are centred as one block. With T 0, H 60, IH 32 and th 13 the free
          // height is 13, so the image starts at 6 and the caption is centred from row 32 down.
          iy = std::max(2, std::max(0, RoundToInt(H - IH - 2 - th) / 2) + T);
          break;
        case blGlyphTopAdjusted:
          Cap = Rect(L, T + IH, L + W, T + H - 2);
          ix = L + std::max(0, (W - IW) / 2);
          iy = std::max(2, T);
          break;
        case blGlyphBottom:
          Cap = Rect(L, T + 2, L + W, T + H - IH);
          ix = L + std::max(0, (W - IW) / 2);
          iy = std::max(0, RoundToInt(H - IH - 2 - th) / 2) + RoundToInt(th + 2);
          if (H - IH < iy) iy = H - IH - 2;
          iy += T;
          break;
        case blGlyphBottomAdjusted:
          Cap = Rect(L, T + 2, L + W, T + H - IH);
          ix = L + std::max(0, (W - IW) / 2);
          iy = H / 2 + RoundToInt(th + 2);
          // The image is held inside the bottom edge: with H 60, IH 32 and th 13, iy would be 45
          // and becomes 26.
          if (H - IH < iy) iy = H - IH - 2;
          iy += T;
          break;
      }
      DrawImage(C, P, ix, iy);
    }
    DrawCaption(C, P, Text, Cap, Gdip);
  }

  // Drop-down part.
  if (P.DropDownButton) {
    if (P.Highlighted && P.DropDownSplit) {
      C->GetPen()->SetColor(P.Look.BorderColor);
      C->GetPen()->SetStyle(psSolid);
      if (P.DropDownPosition == dpBottom) {
        // Inset at both ends so that the dividing line does not run over the outer border.
        C->MoveTo(Strip.Left + 1, Strip.Top);
        C->LineTo(Strip.Right - 1, Strip.Top);
      } else {
        C->MoveTo(Strip.Left, Strip.Top + 1);
        C->LineTo(Strip.Left, Strip.Bottom - 1);
      }
    }
    DrawArrow(C, Strip.Left + (Strip.Width() - 5) / 2, Strip.Top + (Strip.Height() - 3) / 2 + 1,
              P.DropDownDirection, P.Enabled);
  }
  return {0, 0};
}

// ---- Key-tip window ----

TShortCutHintWindow::TShortCutHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void TShortCutHintWindow::PaintTo(TCanvas* C) {
  TRect R = GetClientRect();
  const int Bands = 32;
  int H = R.Height();
  for (int i = 0; i < Bands; ++i) {
    // Band 0 has no share of silver and band 31 is all silver, so the window goes from white at
    // the top to silver at the bottom.
    TColor Col = GlowBlendColor(clSilver, clWhite, RoundToInt(i * 100.0 / (Bands - 1)));
    int Y0 = R.Top + RoundToInt(i * H / static_cast<double>(Bands));
    // Each band ends where the same formula starts the next, so rounding leaves no gaps. In a
    // window 20 high, band 0 covers row 0 and band 1 is empty.
    int Y1 = R.Top + RoundToInt((i + 1) * H / static_cast<double>(Bands));
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Col);
    C->FillRect(Rect(R.Left, Y0, R.Right, Y1));
  }
  C->GetFont()->Assign(GetFont());
  // The clear brush serves RoundRect below as well; a solid one would fill over the bands and the
  // text.
  C->GetBrush()->SetStyle(bsClear);
  TRect T = R;
  DrawText(C, GetCaption(), T, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  C->GetPen()->SetColor(clGray);
  C->RoundRect(R, 3, 3);
  C->GetBrush()->SetStyle(bsSolid);
}

void TShortCutHintWindow::Paint() { PaintTo(GetCanvas()); }

void TShortCutHintWindow::WndProc(TMessage& M) {
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;  // the bands cover everything
    return;
  }
  THintWindow::WndProc(M);
}
