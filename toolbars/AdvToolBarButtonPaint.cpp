// How toolbar buttons look and how big they make themselves.

#include <memory>

#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

namespace {

// Text measured the way painting draws it: one line in a generous box.
TSize MeasureCaption(TFont* Font, const AnsiString& Text) {
  // The tiny bitmap only lends a canvas to measure with, so a button without a window handle of
  // its own can be sized.
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.GetCanvas();
  C->SetFont(Font);
  TRect R{0, 0, 1000, 100};
  // DT_CALCRECT draws nothing and only rewrites R to the extent of the text.
  DrawText(C->GetHandle(), Text, R, DT_CALCRECT | DT_SINGLELINE);
  return {R.Right - R.Left, R.Bottom - R.Top};
}

Integer FontTextHeight(TFont* Font, const AnsiString& Text) {
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.GetCanvas();
  C->SetFont(Font);
  return C->TextHeight(Text);
}

void Line(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

}  // namespace

// ---- size ----

void TAdvCustomToolBarButton::AdjustSize() {
  // Without a parent, or with AutoSize_ off, the present bounds stay. Many setters call this
  // without checking, so both tests belong here.
  if (!Parent_ || !AutoSize_) return;
  Integer IW = 0, IH = 0, Index = -1;
  TCustomImageList* List = ImagesInEffect(Index, false);
  if (Index >= 0 && List) {
    IW = List->GetWidth();
    IH = List->GetHeight();
  } else {
    if (!Glyph_->GetEmpty()) {
      IW = Glyph_->GetWidth();
      IH = Glyph_->GetHeight();
    }
    // Takes the largest of the state images, so the button does not change its size when it turns
    // hot, pressed, checked or disabled.
    for (TBitmap* B : {GlyphHot_.get(), GlyphDown_.get(), GlyphChecked_.get(), GlyphDisabled_.get()})
      if (!B->GetEmpty()) {
        IW = std::max(IW, B->GetWidth());
        IH = std::max(IH, B->GetHeight());
      }
    // The picture counts only if there is no normal, hot, pressed or checked glyph. Its size then
    // replaces a size taken from the disabled glyph alone.
    if (Glyph_->GetEmpty() && GlyphHot_->GetEmpty() && GlyphDown_->GetEmpty() && GlyphChecked_->GetEmpty() &&
        Picture_->GetGraphic() && !Picture_->GetGraphic()->GetEmpty()) {
      IW = Picture_->GetWidth();
      IH = Picture_->GetHeight();
    }
  }
  TFont* F = CaptionFontFor(true);
  const Integer TW = ShowCaption_ && !GetCaption().empty() ? MeasureCaption(F, GetCaption()).cx : 0;
  // The letters g and h reach below and above the line, which gives a full line's height even for
  // a button without a caption.
  const Integer TH = FontTextHeight(F, "gh");
  const Integer M2 = 2 * Margin_;
  // Along the image and caption, and across them.
  Integer Length, Thick;
  const bool Vert = IsVertical();
  // From here the sums are made along and across the button, so one set of formulas serves both
  // directions. A vertical button runs down, so its image's height is the part along it.
  const Integer IL = Vert ? IH : IW;  // image along the button
  const Integer IA = Vert ? IW : IH;  // image across it
  if (GlyphPosition_ == gpLeft || GlyphPosition_ == gpRight) {
    // Spacing counts only between an image and a caption. With an image of 16, spacing 2, a
    // caption of 40 and margin 3 the length is 16 + 2 + 40 + 6 = 64; with the image alone it is
    // 22.
    Length = (IL > 0 && TW > 0 ? IL + Spacing_ + TW : IL > 0 ? IL : TW > 0 ? TW : 0) + M2;
    Thick = std::max(TH, IA) + M2;
  } else if (TW > 0) {
    // Image and caption are stacked, so the longer one sets the length and both add to the
    // thickness. With the same numbers and a text height of 13 that is 46 long and 13 + 16 + 2 + 6
    // = 37 thick.
    Length = std::max(IL, TW) + M2;
    Thick = TH + IA + Spacing_ + M2;
  } else {
    // Without a caption there is nothing to stack the image with.
    Length = IL + M2;
    Thick = std::max(TH, IA) + M2;
  }
  // Anything shorter than 16 becomes 15, so even an empty button can be seen and hit. The
  // drop-down part is added afterwards and always gets its full width.
  if (Length < 16) Length = 15;
  if (DropDownButton_) Length += DropDownWidth_;
  TAdvCustomToolBar* TB = OwnerToolBar_;
  bool SetThick = true;
  if (TB) {
    const Integer Across = Vert ? TB->GetWidth() : TB->GetHeight();
    if (TB->GetDockState() == tdsFloating) Thick = std::max(Thick, TB->GetThickness() - 4);
    else if (TB->GetShowCaption()) Thick = std::max(Thick, Across - TB->GetCaptionHeight() - 4);
    else Thick = std::max(Thick, Across - 4);
    // On a docked toolbar that does not position its controls itself, the button keeps its present
    // thickness and only the length follows the content.
    SetThick = TB->GetAutoPositionControls() || TB->GetDockState() == tdsFloating;
  }
  // A new size asks the toolbar to place its controls again (its AlignControls).
  if (Vert) SetBounds(Left_, Top_, SetThick ? Thick : Width_, Length);
  else SetBounds(Left_, Top_, Length, SetThick ? Thick : Height_);
}

// ---- shade ----

void TAdvCustomToolBarButton::MakeShade() {
  std::unique_ptr<TBitmap> Temp;
  TBitmap* Source = nullptr;
  Integer Index = ImageIndex_;
  TCustomImageList* List = OwnerToolBar_ ? OwnerToolBar_->GetImages() : nullptr;
  if (Index >= 0 && List) {
    Temp = std::make_unique<TBitmap>(List->GetWidth(), List->GetHeight());
    // A background the image does not use, so its shape stands out.
    Temp->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Temp->GetCanvas()->FillRect(Rect(0, 0, List->GetWidth(), List->GetHeight()));
    List->Draw(Temp->GetCanvas(), 0, 0, Index, true);
    Source = Temp.get();
    // Records where the shade came from, so that DrawContent can tell when the button has since
    // changed between list image and glyph.
    ShadeFromGlyph_ = false;
  } else if (!Glyph_->GetEmpty()) {
    Source = Glyph_.get();
    ShadeFromGlyph_ = true;
  } else {
    // With neither a list image nor a glyph there is nothing to outline, and the previous shade is
    // left alone.
    return;
  }
  const Integer W = Source->GetWidth(), H = Source->GetHeight();
  ShadeBitmap_->SetSize(W, H);
  // The lower left pixel stands for the background. It keeps its colour in the shade, which is
  // where DrawContent looks up the transparent colour.
  const TColor T = ColorToRGB(Source->GetCanvas()->GetPixels(0, H - 1));
  // A grey silhouette of the image on the image's own background colour.
  TCanvas* SC = Source->GetCanvas();
  TCanvas* DC = ShadeBitmap_->GetCanvas();
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) DC->SetPixels(X, Y, ColorToRGB(SC->GetPixels(X, Y)) == T ? T : clGray);
}

// ---- painting ----

void TAdvCustomToolBarButton::Paint() {
  // The enabled state is brought into State_ at painting time. Ending the tracking here means that
  // a press begun before the button was disabled does not become a click.
  if (!GetEnabled()) {
    State_ = tbsDisabled;
    Tracking_ = false;
  } else if (State_ == tbsDisabled) {
    // When enabled again, a grouped button that is down returns to its latched look and any other
    // starts from up.
    State_ = Down_ && GroupIndex_ != 0 ? tbsLatched : tbsUp;
  }
  // MouseUp leaves a check button in the up state after toggling it, so its pressed look is
  // restored from Down_ here.
  if (Style_ == tasCheck && Down_) State_ = tbsPressed;
  DrawButton(GetCanvas());
}

void TAdvCustomToolBarButton::DrawButton(TCanvas* ACanvas) {
  TButtonAppearance* A = ColourSource();
  TLook L;
  // For a check button tbsPressed means checked, not held by the mouse. It must skip the pressed
  // look below and take the checked one.
  const bool CheckPressed = Style_ == tasCheck && State_ == tbsPressed;
  if (!GetEnabled() || State_ == tbsDisabled) {
    L.TextColor = Appearance_->GetCaptionTextColor();
    L.Glyph = GlyphDisabled_.get();
  } else if ((State_ == tbsPressed || (Hot_ && State_ == tbsLatched) || MousePressed_) && !CheckPressed) {
    // A latched button under the mouse takes this look too, and MousePressed_ keeps it while the
    // mouse button is held. The second pair of colours is for the drop-down part, which appears
    // hot beside the pressed main part.
    L = {A->GetColorDown(), A->GetColorDownTo(), A->GetBorderDownColor(), A->GetCaptionTextColorDown(),
         A->GetColorHot(), A->GetColorHotTo(), A->GetGradientDirectionDown(), GlyphDown_.get()};
  } else if (State_ == tbsLatched || CheckPressed) {
    L = {A->GetColorChecked(), A->GetColorCheckedTo(), A->GetBorderCheckedColor(), A->GetCaptionTextColorChecked(),
         A->GetColorChecked(), A->GetColorCheckedTo(), A->GetGradientDirectionChecked(), GlyphChecked_.get()};
  } else if (Hot_) {
    L = {A->GetColorHot(), A->GetColorHotTo(), A->GetBorderHotColor(), A->GetCaptionTextColorHot(),
         A->GetColorHot(), A->GetColorHotTo(), A->GetGradientDirectionHot(), GlyphHot_.get()};
  } else {
    L.TextColor = A->GetCaptionTextColor();
    L.Glyph = Glyph_.get();
  }
  PaintLook(ACanvas, L);
}

void TAdvCustomToolBarButton::PaintLook(TCanvas* C, const TLook& L) {
  const bool Vert = IsVertical();
  const TRect R = GetClientRect();
  // The drop-down part is a strip at the end of the button. With a width of 60 and DropDownWidth_
  // 12, D covers 48 to 60 and CR, the main part, ends at 48.
  const TRect D = Vert ? Rect(R.Left, R.Bottom - DropDownWidth_, R.Right, R.Bottom)
                       : Rect(R.Right - DropDownWidth_, R.Top, R.Right, R.Bottom);
  const bool DropPart = DropDownButton_ && Style_ != tasCheck;
  TRect CR = R;
  if (DropPart) {
    if (Vert) CR.Bottom = D.Top;
    else CR.Right = D.Left;
  }
  const bool Horz = L.Direction == AdvToolBar::gdHorizontal;
  C->GetBrush()->SetStyle(bsSolid);
  if (L.Color != clNone && L.ColorTo != clNone) {
    // The strip's colours are laid over the whole button first and the main part is painted over
    // them, so this order matters: the other way round would hide the main part.
    if (DropPart) PaintGradientBand(C, L.DColor, L.DColorTo, Horz, R, 40);
    PaintGradientBand(C, L.Color, L.ColorTo, Horz, CR, 40);
  } else if (L.Color != clNone) {
    if (DropPart && L.DColor != clNone) {
      C->GetPen()->SetColor(L.DColor);
      C->GetBrush()->SetColor(L.DColor);
      C->Rectangle(R);
    }
    C->GetPen()->SetColor(L.Color);
    C->GetBrush()->SetColor(L.Color);
    C->Rectangle(CR);
  }
  if (L.Border != clNone) {
    // With a clear brush Rectangle draws only the outline; a solid one would wipe out the
    // background just painted.
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(L.Border);
    // With a split, the whole button is framed here and the main part again below, which also
    // draws the line between the two. Without it, a single frame runs on to the right edge of the
    // button.
    if (DropPart && DropDownSplit_) C->Rectangle(R);
    if (DropPart && !DropDownSplit_) C->Rectangle(CR.Left, CR.Top, R.Right, CR.Bottom);
    else C->Rectangle(CR);
    C->GetBrush()->SetStyle(bsSolid);
  }
  if (DropDownOpen_ && DropDownSplit_) {
    // Three sides only: the bottom stays open, where the menu hangs. The 1 is taken off because
    // the right edge of the rectangle lies just outside the button.
    C->GetPen()->SetColor(TColor(0x800000));
    if (!Vert)
      C->Polyline({{CR.Left, D.Bottom}, {CR.Left, D.Top}, {D.Right - 1, D.Top}, {D.Right - 1, D.Bottom}});
    else
      C->Polyline({{CR.Left, D.Bottom}, {CR.Left, CR.Top}, {D.Right - 1, CR.Top}, {D.Right - 1, D.Bottom}});
  }
  if (DropPart) {
    C->GetPen()->SetColor(clBlack);
    if (!Vert) {
      // A small triangle pointing down, in rows of 5, 3 and 1 pixels. LineTo leaves out its end
      // point, so X to X + 5 is five pixels. With D from 48 to 60 and a height of 22 it starts at
      // 51, 10.
      const Integer X = D.Left + (D.Width() - 5) / 2, Y = D.Top + (D.Height() - 3) / 2 + 1;
      Line(C, X, Y, X + 5, Y);
      Line(C, X + 1, Y + 1, X + 4, Y + 1);
      C->SetPixels(X + 2, Y + 2, clBlack);
    } else {
      // The same triangle turned to point left, in columns of 5, 3 and 1 pixels from right to
      // left.
      const Integer X = D.Left + (D.Width() - 3) / 2 + 1, Y = D.Top + (D.Height() - 5) / 2;
      Line(C, X, Y, X, Y + 5);
      Line(C, X - 1, Y + 1, X - 1, Y + 4);
      C->SetPixels(X - 2, Y + 2, clBlack);
    }
  }
  TBitmap* G = L.Glyph;
  // A state without a glyph of its own shows the normal one.
  if (G && G->GetEmpty() && !Glyph_->GetEmpty()) G = Glyph_.get();
  DrawContent(C, CR, G, L.TextColor);
}

void TAdvCustomToolBarButton::DrawContent(TCanvas* C, const TRect& CR, TBitmap* AGlyph, TColor TextColor) {
  C->SetFont(GetFont());
  const bool Vert = IsVertical();
  const Integer CW = CR.Width(), CH = CR.Height(), Hb = GetHeight();
  TFont* CapFont = CaptionFontFor(false);
  Integer TW = 0, TH = 0;
  const bool HasCaption = ShowCaption_ && !GetCaption().empty();
  if (HasCaption) {
    const TSize S = MeasureCaption(CapFont, GetCaption());
    TW = S.cx;
    TH = S.cy;
  }
  // Without a caption the image is centred: its width, height and spacing count as nothing.
  const Integer Sp = TW >= 1 && TH >= 1 ? Spacing_ : 0;
  Cardinal Format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // The start of a vertical caption when there is no image. The text runs down from P and its
  // height extends to the left, so P.X is near the right edge: with CW 22 and TH 13 it is 22 - 4 +
  // 1 = 19.
  TPoint P{CR.Right - (CW - TH) / 2 + 1, CR.Top + (CH - TW) / 2};
  TRect TR = CR;

  Integer Index = -1;
  TCustomImageList* List = ImagesInEffect(Index, true);
  enum { None, FromList, FromGlyph, FromPicture } Source = None;
  Integer IW = 0, IH = 0;
  // An image list wins over a glyph, and a glyph over the picture. If none is there, the caption
  // keeps the whole of CR.
  if (Index >= 0 && List) {
    Source = FromList;
    IW = List->GetWidth();
    IH = List->GetHeight();
  } else if (AGlyph && !AGlyph->GetEmpty()) {
    Source = FromGlyph;
    IW = AGlyph->GetWidth();
    IH = AGlyph->GetHeight();
  } else if (Picture_->GetGraphic() && !Picture_->GetGraphic()->GetEmpty()) {
    Source = FromPicture;
    IW = Picture_->GetWidth();
    IH = Picture_->GetHeight();
  }
  // Without a caption its height is the button's only for the horizontal side-by-side layouts.
  const Integer THb = HasCaption ? TH : 0;
  Integer X = 0, Y = 0;
  if (Source != None) {
    if (!Vert) {
      switch (GlyphPosition_) {
        case gpLeft:
          // Centres image, spacing and caption as one block. With CW 64, TW 40, Sp 2 and IW 16, X
          // is 6 / 2 = 3 and the caption starts at 21.
          X = (CW - TW - Sp - IW) / 2;
          Y = (Hb - IH) / 2;
          TR = Rect(X + IW + Sp, CR.Top, CR.Right, CR.Bottom);
          Format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
          break;
        case gpTop:
          X = (CW - IW) / 2;
          // The same centring from top to bottom: a height of 37 with a caption of 13, spacing 2
          // and an image of 16 puts the image at 3 and the caption at 21.
          Y = (Hb - THb - Sp - IH) / 2;
          TR = Rect(CR.Left, Y + IH + Sp, CR.Right, CR.Bottom);
          Format = DT_CENTER | DT_TOP | DT_SINGLELINE;
          break;
        case gpRight:
          // The mirror image of gpLeft: with the same numbers the image stands at 64 - 3 - 16 = 45
          // and the caption starts at 3, set against its right edge.
          X = CW - (CW - TW - Sp - IW) / 2 - IW;
          Y = (Hb - IH) / 2;
          TR = Rect((CW - TW - IW - Sp) / 2, CR.Top, Source == FromPicture ? X : X - Sp, CR.Bottom);
          Format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
          break;
        case gpBottom:
          X = (CW - IW) / 2;
          // Measured from the lower edge: 37 - 3 - 16 = 18 for the image, and the caption's box
          // runs from 3 to 16.
          Y = Hb - (Hb - THb - Sp - IH) / 2 - IH;
          TR = Rect(CR.Left, Y - Sp - TH, CR.Right, Y);
          Format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
          break;
      }
    } else {
      const bool CaptionAtOrigin = Source != FromList && (GlyphPosition_ == gpTop || GlyphPosition_ == gpRight);
      switch (GlyphPosition_) {
        case gpLeft:
          X = (CW - IW) / 2;
          // On a vertical button left means the upper end, where the turned text begins. With CH
          // 64 and the numbers above, the image is at 3 and the caption starts at 21.
          Y = (CH - TW - Sp - IH) / 2;
          P = {CR.Right - (CW - TH) / 2, Y + IH + Sp};
          break;
        case gpTop: {
          // The top of the turned text is its right side, so the image goes there and the caption
          // to its left. With CW 37 the image is at 37 - 3 - 16 = 18, and E, the right limit for
          // the text, is 16.
          X = CW - (CW - Sp - IW - THb) / 2 - IW;
          Y = (CH - IH) / 2;
          const Integer E = X - Sp;
          P = {E - ((E - CR.Left) - TH) / 2, CR.Top + (CH - TW) / 2};
          break;
        }
        case gpRight:
          X = (CW - IW) / 2;
          Y = CH - (CH - TW - Sp - IH) / 2 - IH;
          P = {CR.Right - (CW - TH) / 2, CR.Top + (CH - TW - IH - Sp) / 2};
          break;
        case gpBottom: {
          // The image goes to the left and the caption into the room from S to the right edge.
          // With CW 37, X is 3 and S is 21.
          X = (CW - Sp - IW - THb) / 2;
          Y = (CH - IH) / 2;
          const Integer S = X + Sp + IW;
          P = {CR.Right - ((CR.Right - S) - TH) / 2, CR.Top + (CH - TW) / 2};
          break;
        }
      }
      if (CaptionAtOrigin) P = {CR.Left, CR.Top};
    }
    // Only a fixed size can be too small for the content. If X came out as -10, an image of 16
    // with spacing 2 had its caption at 8; both move by 10, so the image starts at 0 and the
    // caption at 18, cut with an ellipsis.
    if (!AutoSize_) {
      if (!Vert && X < 0) {
        TR.Left += -X;
        X = 0;
        Format |= DT_END_ELLIPSIS;
      } else if (Vert && Y < 0) {
        TR.Top += -Y;
        P.Y += -Y + 1;
        Y = 0;
        Format |= DT_END_ELLIPSIS;
      }
    }
    // Comes after the layout and the correction above, so an explicit position replaces both.
    if (DrawPosition_->GetEnabled()) {
      X = DrawPosition_->GetImageX();
      Y = DrawPosition_->GetImageY();
    }
    // The grey shade under a hot image; a button made in code gets no Loaded, so its first hot
    // look builds the shade.
    if (MouseInControl_ && Hot_ && Shaded_ && GetEnabled() && State_ == tbsUp && !MousePressed_) {
      // The shade was made from another kind of image than the one shown now.
      const bool Stale = (Source == FromList && ShadeFromGlyph_) || (Source != FromList && !ShadeFromGlyph_);
      if (Stale || ShadeBitmap_->GetEmpty()) MakeShade();
      if (!ShadeBitmap_->GetEmpty()) {
        ShadeBitmap_->SetTransparentColor(ShadeBitmap_->GetCanvas()->GetPixels(0, ShadeBitmap_->GetHeight() - 1));
        ShadeBitmap_->SetTransparent(true);
        C->Draw(X + 2, Y + 2, ShadeBitmap_.get());
      }
    }
    switch (Source) {
      case FromList: {
        const bool DisabledList = OwnerToolBar_ && List == OwnerToolBar_->GetDisabledImages();
        // Images from the toolbar's disabled list already look disabled and are drawn as they are.
        // For any other list the last argument asks for the disabled look when the button is
        // disabled.
        List->Draw(C, X, Y, Index, GetEnabled() || DisabledList);
        break;
      }
      case FromPicture: {
        TPicture* Pic = Picture_.get();
        if (!GetEnabled() && PictureDisabled_->GetGraphic()) Pic = PictureDisabled_.get();
        Pic->GetGraphic()->SetTransparent(true);
        C->Draw(X, Y, Pic->GetGraphic());
        break;
      }
      case FromGlyph:
        // The lower left pixel gives the transparent colour. It is read anew at each painting,
        // since a different glyph may be passed for each state.
        AGlyph->SetTransparentColor(AGlyph->GetCanvas()->GetPixels(0, AGlyph->GetHeight() - 1));
        AGlyph->SetTransparent(true);
        C->Draw(X, Y, AGlyph);
        break;
      case None:
        break;
    }
  }
  if (!HasCaption) return;
  C->SetFont(CapFont);
  C->GetFont()->SetColor(TextColor);
  // Keeps the text from painting a box over the background. The solid style is put back at the
  // end.
  C->GetBrush()->SetStyle(bsClear);
  if (!AutoSize_) {
    // Catches what the earlier correction cannot see, such as gpRight, where the image stays
    // inside while the caption sticks out. With CW 44, TW 40, IW 16 and Sp 2 the caption would
    // start at -7; it starts at 1 instead, centred and cut.
    if (!Vert && TR.Left < 0) {
      TR.Left = 1;
      Format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    } else if (Vert && P.Y < 0) {
      P.Y = 1;
      Format |= DT_END_ELLIPSIS;
    }
  }
  if (DrawPosition_->GetEnabled()) {
    Format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT | DT_TOP;
    if (!Vert) TR = Rect(DrawPosition_->GetTextX(), DrawPosition_->GetTextY(), GetWidth(), GetHeight());
  }
  const bool Disabled = State_ == tbsDisabled;
  if (!Vert) {
    // A disabled caption looks engraved: a light copy one pixel to the right and down, then the
    // dark one over it. The order matters, as the dark text must lie on top.
    if (Disabled) {
      TRect Off = TR;
      Off.Left += 1;
      Off.Top += 1;
      Off.Right += 1;
      Off.Bottom += 1;
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C->GetHandle(), GetCaption(), Off, Format);
      C->GetFont()->SetColor(clBtnShadow);
    }
    DrawText(C->GetHandle(), GetCaption(), TR, Format);
  } else {
    // Text running downwards.
    C->GetFont()->SetOrientation(-900);
    if (Disabled) {
      C->GetFont()->SetColor(clBtnHighlight);
      DrawVerticalHotkeyText(C, GetCaption(), P);
      C->GetFont()->SetColor(clBtnShadow);
      // Here the light copy stands at P and the dark one is moved up and left, which gives the
      // same engraved look as the horizontal caption.
      DrawVerticalHotkeyText(C, GetCaption(), {P.X - 1, P.Y - 1});
    } else {
      DrawVerticalHotkeyText(C, GetCaption(), P);
    }
  }
  C->GetBrush()->SetStyle(bsSolid);
}

// ---- menu button ----

void TAdvToolBarMenuButton::DrawButton(TCanvas* ACanvas) {
  TCustomAdvToolBarStyler* S = OwnerStyler();
  // The menu's root colours apply only if the button follows the styler, the toolbar carries a
  // menu and the styler has an active menu styler. Otherwise Root stays null, and the branches
  // below fall back to button appearances.
  const bool MenuBar = ParentStyler_ && S && OwnerToolBar_ && OwnerToolBar_->GetMenu() && S->GetActiveMenuStyler();
  TRootItem* Root = MenuBar ? S->GetActiveMenuStyler()->GetRootItem() : nullptr;
  TButtonAppearance* Own = Appearance_.get();
  TButtonAppearance* A = ColourSource();
  TLook L;
  if (!GetEnabled() || State_ == tbsDisabled) {
    L.TextColor = Own->GetCaptionTextColor();
    L.Glyph = GlyphDisabled_.get();
  } else if (State_ == tbsPressed || State_ == tbsMenuOpen || MousePressed_ || (Hot_ && State_ == tbsLatched)) {
    // tbsMenuOpen leads here as well, so the button keeps its selected look for as long as its
    // menu is open.
    if (Root) {
      L = {Root->GetSelectedColor(), Root->GetSelectedColorTo(), Root->GetSelectedBorderColor(),
           Root->GetSelectedTextColor(), Root->GetHoverColor(), Root->GetHoverColorTo(),
           Root->GetSelectedGradientDirection() == gdHorizontal ? AdvToolBar::gdHorizontal : AdvToolBar::gdVertical,
           GlyphDown_.get()};
    } else {
      L = {A->GetColorDown(), A->GetColorDownTo(), A->GetBorderDownColor(), A->GetCaptionTextColorDown(),
           A->GetColorHot(), A->GetColorHotTo(), A->GetGradientDirectionDown(), GlyphDown_.get()};
    }
  } else if (State_ == tbsLatched) {
    L = {Own->GetColorChecked(), Own->GetColorCheckedTo(), Own->GetBorderCheckedColor(),
         Own->GetCaptionTextColorChecked(), Own->GetColorChecked(), Own->GetColorCheckedTo(),
         Own->GetGradientDirectionChecked(), GlyphChecked_.get()};
  } else if (Hot_) {
    if (Root)
      L = {Root->GetHoverColor(), Root->GetHoverColorTo(), Root->GetHoverBorderColor(), Root->GetHoverTextColor(),
           Root->GetHoverColor(), Root->GetHoverColorTo(),
           Root->GetHoverGradientDirection() == gdHorizontal ? AdvToolBar::gdHorizontal : AdvToolBar::gdVertical,
           GlyphHot_.get()};
    else
      L = {A->GetColorHot(), A->GetColorHotTo(), A->GetBorderHotColor(), A->GetCaptionTextColorHot(),
           A->GetColorHot(), A->GetColorHotTo(), A->GetGradientDirectionHot(), GlyphHot_.get()};
  } else {
    // At rest on a menu bar only the text colour comes from the root item, through its font.
    L.TextColor = Root ? Root->GetFont()->GetColor() : Own->GetCaptionTextColor();
    L.Glyph = Glyph_.get();
  }
  PaintLook(ACanvas, L);
}
