// The toolbar paints itself: caption bar, background, bevel, drag grip, right handle with its
// chevron and option arrow, rounded corners that blend into the dock panel, and its border.

#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

namespace {

// GDI's LineTo stops short of its end point, so a horizontal run covers X1 up to X2 - 1: from L +
// 5 to L + 12 is seven pixels, and L + 8 to L + 9 is a single one. The glyph coordinates below
// count on this. The colour comes from whatever pen the caller has set.
void Seg(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

// Rectangle outlines with the pen and fills with the brush, so both get the same colour; otherwise
// the previous pen colour would show as a frame. Both stay changed on return.
void FillSolid(TCanvas* C, const TRect& R, TColor Color) {
  C->GetPen()->SetColor(Color);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->Rectangle(R);
}

// The clear brush leaves the interior as already painted. It goes back to solid at the end, but
// the pen keeps the frame colour.
void Frame(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetStyle(bsClear);
  C->GetPen()->SetColor(Color);
  C->Rectangle(R);
  C->GetBrush()->SetStyle(bsSolid);
}

// Callers recognise this marker by Left being negative. An empty TRect{} would not do, because its
// Left is 0, which is a valid position.
const TRect NoRect{-1, -1, -1, -1};

}  // namespace

// ---- geometry ----

TRect TAdvCustomToolBar::GetCaptionRect() const {
  const Integer W = Width_, H = Height_, CH = CaptionHeight_;
  // A floating bar has its caption along the top whatever ShowCaption_ and CaptionPosition_ say;
  // those two matter only for the other dock states.
  if (DockState_ == tdsFloating) return Rect(0, 0, W, CH);
  if (!ShowCaption_) return TRect{};
  const bool Top = CaptionPosition_ == AdvToolBar::cpTop;
  if (IsHorizontal()) return Top ? Rect(0, 0, W, CH) : Rect(0, H - CH, W, H);
  // On a vertical bar cpTop stands for the left edge and the other position for the right edge,
  // with CaptionHeight_ used as the strip's width.
  return Top ? Rect(0, 0, CH, H) : Rect(W - CH, 0, W, H);
}

TRect TAdvCustomToolBar::GetBackgroundRect() const {
  TRect R = Rect(0, 0, Width_, Height_);
  const TRect Cap = GetCaptionRect();
  // An empty caption rectangle means no caption, so the body takes the whole control. Without this
  // test a hidden caption on the far side would set R.Bottom or R.Right to 0.
  if (Cap.Right <= Cap.Left || Cap.Bottom <= Cap.Top) return R;
  if (DockState_ == tdsFloating) {
    R.Top = Cap.Bottom;
    return R;
  }
  const bool Top = CaptionPosition_ == AdvToolBar::cpTop;
  if (IsHorizontal()) {
    if (Top) R.Top = Cap.Bottom;
    else R.Bottom = Cap.Top;
  } else {
    if (Top) R.Left = Cap.Right;
    else R.Right = Cap.Left;
  }
  return R;
}

TRect TAdvCustomToolBar::GetCloseButtonRect() const {
  if (DockState_ != tdsFloating || !ShowClose_) return TRect{};
  const TRect Cap = GetCaptionRect();
  // Keeps one pixel clear of the caption's top, right and bottom. With a width of 200 and a
  // caption height of 20 this gives 179, 1, 199, 19.
  return Rect(Cap.Right - CaptionHeight_ - 1, Cap.Top + 1, Cap.Right - 1, Cap.Bottom - 1);
}

TRect TAdvCustomToolBar::GetOptionButtonRect() const {
  if (DockState_ != tdsFloating || !ShowOptionIndicator_) return TRect{};
  const TRect Cap = GetCaptionRect();
  // The close button's slot is worked out again here because GetCloseButtonRect returns an empty
  // rectangle when ShowClose_ is off, and the option button then takes that very slot. With both
  // shown it moves left by its own width plus a gap of two: at width 200 and caption height 20 it
  // spans 157 to 177, beside a close button starting at 179.
  const TRect Close = Rect(Cap.Right - CaptionHeight_ - 1, Cap.Top + 1, Cap.Right - 1, Cap.Bottom - 1);
  if (!ShowClose_) return Close;
  return Rect(Close.Left - CaptionHeight_ - 2, Close.Top, Close.Left - 2, Close.Bottom);
}

TRect TAdvCustomToolBar::GetCaptionOptionRect() const {
  // The caption carries the option button only on a horizontal, non-floating bar without
  // ShowRightHandle_. The right handle draws its own option arrow, so the two places exclude each
  // other.
  if (!IsHorizontal() || DockState_ == tdsFloating || !ShowCaption_ || !ShowOptionIndicator_ || ShowRightHandle_)
    return NoRect;
  const TRect Cap = GetCaptionRect();
  return Rect(Cap.Right - CaptionHeight_ + 1, Cap.Top + 2, Cap.Right - 1, Cap.Bottom - 1);
}

TRect TAdvCustomToolBar::GetDragGripRect() const {
  return IsHorizontal() ? Rect(1, 1, GripSize_, Height_) : Rect(1, 1, Width_, GripSize_);
}

bool TAdvCustomToolBar::RightHandleShown() const {
  return ShowRightHandle_ && DockState_ != tdsFloating && !FullSize_;
}

TRect TAdvCustomToolBar::GetRightHandleRect() const {
  // Styler_ must be set before this is called, since the corner style decides the final size. For
  // a horizontal bar 200 wide and 26 high with HandleSize_ 12, rounded corners give 188, 0, 201,
  // 27 and square ones 187, 1, 199, 25.
  TRect R = IsHorizontal() ? Rect(Width_ - HandleSize_, 0, Width_ + 1, Height_ + 1)
                           : Rect(0, Height_ - HandleSize_, Width_, Height_);
  if (!Styler_->GetRoundedCorners()) {
    if (IsHorizontal()) R = Rect(R.Left - 1, R.Top + 1, R.Right - 2, R.Bottom - 2);
    else R = Rect(R.Left + 1, R.Top, R.Right - 1, R.Bottom - 1);
  }
  return R;
}

// Parts repaint with the whole toolbar: it is double buffered, so nothing flickers.
void TAdvCustomToolBar::DrawDragGrip() { Invalidate(); }
void TAdvCustomToolBar::DrawRightHandle() { Invalidate(); }
void TAdvCustomToolBar::DrawCloseButton() { Invalidate(); }
void TAdvCustomToolBar::DrawOptionButton() { Invalidate(); }

// Takes toolbar coordinates and returns the colour the dock has at that spot. Tries the panel's
// background bitmap first, then its styler's plain dock colour; without a panel it uses the
// parent's colour, then clBtnFace.
TColor TAdvCustomToolBar::DockPixel(Integer X, Integer Y) const {
  if (DockPanel_) {
    TBitmap* B = DockPanel_->GetBackgroundBitmap();
    if (B && !B->GetEmpty()) {
      // Left_ and Top_ convert to panel coordinates. The corner painters ask for pixels just
      // outside the bar, so the clamp keeps the lookup inside the bitmap: at Left_ 0, an X of -1
      // reads column 0.
      const Integer PX = std::clamp<Integer>(Left_ + X, 0, B->GetWidth() - 1);
      const Integer PY = std::clamp<Integer>(Top_ + Y, 0, B->GetHeight() - 1);
      return B->GetCanvas()->GetPixels(PX, PY);
    }
    return DockPanel_->GetStyler()->GetDockColor()->GetColor();
  }
  return Parent_ ? Parent_->GetColor() : clBtnFace;
}

// ---- paint ----

void TAdvCustomToolBar::Paint() {
  // The painters called below use Styler_ without testing it, so this check guards them all.
  if (!Styler_) return;
  TCanvas* C = GetCanvas();
  // The order is that of layers. The background would cover the bevel, grip and handle if it came
  // after them, the rounded corners must replace pixels already painted there, and the border's
  // curve goes over those corner pixels.
  PaintCaption(C);
  PaintBackground(C);
  PaintBevel(C);
  PaintDragGrip(C);
  PaintRightHandle(C);
  PaintRoundedCorners(C);
  PaintBorder(C);
  DrawMDIButtons(C);
}

void TAdvCustomToolBar::PaintCaption(TCanvas* C) {
  const TRect Cap = GetCaptionRect();
  if (Cap.Right <= Cap.Left || Cap.Bottom <= Cap.Top) return;
  TCaptionAppearance* A = Styler_->GetCaptionAppearance();
  const TColor From = A->GetCaptionColor(), To = A->GetCaptionColorTo();
  // Two colours give a gradient, one gives a solid fill with whichever is set, and none leaves the
  // caption area unfilled.
  if (From != clNone && To != clNone) PaintGradientBand(C, From, To, false, Cap, 80);
  else if (From != clNone || To != clNone) FillSolid(C, Cap, From != clNone ? From : To);
  if (A->GetCaptionBorderColor() != clNone) Frame(C, Cap, A->GetCaptionBorderColor());
  const bool Floating = DockState_ == tdsFloating;
  if (!Caption_.empty()) {
    // The bar's own CaptionFont_ is used only when it floats without a ParentStyler_. The text
    // colour is set after the font, since assigning the font would replace it.
    C->SetFont(Floating && !ParentStyler_ ? CaptionFont_.get() : Styler_->GetCaptionFont());
    C->GetFont()->SetColor(A->GetCaptionTextColor());
    // A clear brush keeps the text from painting a filled box over the gradient.
    C->GetBrush()->SetStyle(bsClear);
    if (Floating) {
      // The text ends at the leftmost button shown. The option button lies left of the close
      // button, so it is tested first.
      Integer X = Cap.Right;
      if (ShowOptionIndicator_) X = GetOptionButtonRect().Left;
      else if (ShowClose_) X = GetCloseButtonRect().Left;
      TRect TR = Rect(Cap.Left + 3, Cap.Top, X, Cap.Bottom);
      DrawText(C->GetHandle(), Caption_, TR, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    } else {
      const bool Horz = IsHorizontal();
      // Text starts three pixels in, or three pixels past the grip when that is shown. The same
      // offset serves as Left on a horizontal bar and as Top on a vertical one.
      const Integer Start = DragGripShown() ? GripSize_ + 3 : 3;
      const Integer EndCut = RightHandleShown() ? HandleSize_ + 2 : 0;
      TRect TR = Cap;
      if (Horz) {
        TR.Left = Start;
        TR.Right -= EndCut;
        // Overwriting TR.Right loses no cut for the handle: a valid option rectangle requires
        // ShowRightHandle_ to be off, which makes EndCut 0.
        const TRect Opt = GetCaptionOptionRect();
        if (Opt.Left >= 0) TR.Right = Opt.Left;
        Cardinal Align = CaptionAlignment_ == taRightJustify ? DT_RIGHT
                         : CaptionAlignment_ == taCenter     ? DT_CENTER
                                                             : DT_LEFT;
        DrawText(C->GetHandle(), Caption_, TR, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | Align);
      } else {
        TR.Top = Start;
        TR.Bottom -= EndCut;
        const Integer TW = C->TextWidth(StripHotkey(Caption_));
        Integer X, Y;
        if (Position_ == daLeft) {
          // Orientation counts tenths of a degree counterclockwise, so the text begins at Y and
          // runs towards smaller values.
          C->GetFont()->SetOrientation(900);  // reading upwards
          X = TR.Left;
          // Y is the lower end of the text here, so left justified starts at the bottom. Centred,
          // with Top 10, Bottom 110 and a text width of 40, Y is 110 - 30 = 80 and the text
          // reaches up to 40, leaving 30 at each end.
          Y = CaptionAlignment_ == taLeftJustify    ? TR.Bottom - 2
              : CaptionAlignment_ == taRightJustify ? TR.Top + TW + 2
                                                    : TR.Bottom - (TR.Bottom - TR.Top - TW) / 2;
        } else {
          C->GetFont()->SetOrientation(-900);  // reading downwards
          // Turned this way, the letters extend to the left of X, hence the right edge as origin.
          // Y is now the upper end of the text: the centred example above starts at 40 and ends at
          // 80.
          X = TR.Right;
          Y = CaptionAlignment_ == taLeftJustify    ? TR.Top
              : CaptionAlignment_ == taRightJustify ? TR.Bottom - TW - 5
                                                    : TR.Top + (TR.Bottom - TR.Top - TW) / 2;
        }
        DrawVerticalHotkeyText(C, Caption_, {X, Y});
        // The canvas font outlives this call, so later text would come out rotated without the
        // reset.
        C->GetFont()->SetOrientation(0);
      }
    }
    C->GetBrush()->SetStyle(bsSolid);
  }
  if (Floating) {
    PaintOptionButton(C);
    PaintCloseButton(C);
  }
}

// The face of a floating caption's option or close button, in the menu styler's colours when
// pressed or hot; leaves the pen in the glyph's colour.
void TAdvCustomToolBar::PaintCaptionButtonFace(TCanvas* C, const TRect& R, bool Down, bool Hot) {
  TCaptionAppearance* A = Styler_->GetCaptionAppearance();
  TCustomAdvMenuStyler* M = Styler_->GetActiveMenuStyler();
  // Defaults for an idle button, and for any state when there is no active menu styler: the face
  // matches the caption's start colour, with a white glyph.
  TColor Pen = A->GetCaptionColor(), Brush = A->GetCaptionColor(), Glyph = clWhite;
  // Pressed wins over hot, and keeps the white glyph while hot switches to black.
  if (Down && M) {
    Pen = clBlack;
    Brush = M->GetRootItem()->GetColor();
  } else if (Hot && M) {
    Pen = clBlack;
    Brush = M->GetRootItem()->GetHoverColor();
    Glyph = clBlack;
  }
  C->GetPen()->SetColor(Pen);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Brush);
  C->Rectangle(R);
  C->GetPen()->SetColor(Glyph);
}

void TAdvCustomToolBar::PaintOptionButton(TCanvas* C) {
  if (DockState_ != tdsFloating || !ShowOptionIndicator_) return;
  const TRect R = GetOptionButtonRect();
  PaintCaptionButtonFace(C, R, OptionDown, OptionHot);
  const Integer L = R.Left, B = R.Bottom;
  // Rows of seven, five, three and one pixels form an arrow pointing down, placed from the
  // button's bottom left corner.
  Seg(C, L + 5, B - 10, L + 12, B - 10);
  Seg(C, L + 6, B - 9, L + 11, B - 9);
  Seg(C, L + 7, B - 8, L + 10, B - 8);
  Seg(C, L + 8, B - 7, L + 9, B - 7);
}

void TAdvCustomToolBar::PaintCloseButton(TCanvas* C) {
  if (DockState_ != tdsFloating || !ShowClose_) return;
  const TRect R = GetCloseButtonRect();
  PaintCaptionButtonFace(C, R, CloseDown, CloseHot);
  const Integer X = R.Left + 4, Y = R.Top + 4;
  // Each diagonal is drawn twice, the second starting one pixel further right, to thicken the
  // cross.
  Seg(C, X, Y + 7, X + 8, Y);
  Seg(C, X + 1, Y + 7, X + 7, Y);
  Seg(C, X, Y + 1, X + 8, Y + 8);
  Seg(C, X + 1, Y + 1, X + 7, Y + 8);
}

void TAdvCustomToolBar::PaintBackground(TCanvas* C) {
  // A full size bar takes the dock's colours instead of the toolbar's own. When it also floats,
  // the end colour is set to the start colour, which makes the fill flat.
  TGradientBackground* G = FullSize_ ? Styler_->GetDockColor() : Styler_->GetColor();
  TColor From = G->GetColor(), To = G->GetColorTo();
  const bool Floating = DockState_ == tdsFloating;
  if (FullSize_ && Floating) To = From;
  bool Horz = G->GetDirection() == AdvToolBar::gdHorizontal;
  // The two swaps are independent and can cancel out: a vertical, full size bar without
  // ParentStyler_ turns gdHorizontal to false and back to true.
  if (!IsHorizontal() && !ParentStyler_) Horz = !Horz;
  if (FullSize_) Horz = !Horz;
  TRect BR = GetBackgroundRect();
  const TRect Wide = Rect(BR.Left, BR.Top, BR.Right + 1, BR.Bottom + 1);
  if (To == clNone) {
    FillSolid(C, BR, From);
  } else if (!Floating || FloatingRows_ <= 1) {
    PaintGradientBand(C, From, To, Horz, Wide, G->GetSteps());
  } else {
    // Each floating row gets the full gradient instead of one stretched over all of them. With the
    // body from 20 to 72 and Thickness_ 26, bands start at 20 and 46. Thickness_ must be positive
    // for the loop to advance.
    for (Integer Y = BR.Top; Y < BR.Bottom; Y += Thickness_)
      PaintGradientBand(C, From, To, Horz, Rect(Wide.Left, Y, Wide.Right, Y + Thickness_), G->GetSteps());
  }
  TBitmap* Pic = Styler_->GetBackGround();
  if (Pic && !Pic->GetEmpty()) {
    const Integer PW = Pic->GetWidth(), PH = Pic->GetHeight();
    switch (Styler_->GetBackGroundDisplay()) {
      case AdvToolBar::bdTile:
        for (Integer Y = 1; Y < Height_ - 2; Y += PH)
          for (Integer X = 1; X < Width_ - 2; X += PW) C->Draw(X, Y, Pic);
        break;
      case AdvToolBar::bdCenter:
        // A picture larger than the bar gets a negative origin, so its middle stays visible: 120
        // wide on a bar of 100 starts at -10.
        C->Draw((Width_ - PW) / 2, (Height_ - PH) / 2, Pic);
        break;
      case AdvToolBar::bdStretch:
        C->StretchDraw(Rect(BR.Left + 2, BR.Top + 2, BR.Right - 2, BR.Bottom - 2), Pic);
        break;
    }
  }
}

void TAdvCustomToolBar::PaintBevel(TCanvas* C) {
  if (!Styler_->GetShowToolBarBevel() || DockState_ == tdsFloating) return;
  const Integer W = Width_, H = Height_;
  switch (Styler_->GetToolBarBevel()) {
    case bvLowered:
      // Shadow on the top and left with white on the bottom and right looks sunken; the raised
      // case swaps the two colours. bvSpace is painted like bvRaised.
      C->GetPen()->SetColor(clBtnShadow);
      C->Polyline({{1, H}, {1, 1}, {W, 1}});
      C->GetPen()->SetColor(TColor(0xFFFFFF));
      C->Polyline({{W - 1, 1}, {W - 1, H - 1}, {1, H - 1}});
      break;
    case bvRaised:
    case bvSpace:
      C->GetPen()->SetColor(TColor(0xFFFFFF));
      C->Polyline({{0, H}, {0, 0}, {W, 0}});
      C->GetPen()->SetColor(clBtnShadow);
      C->Polyline({{W - 1, 0}, {W - 1, H - 1}, {0, H - 1}});
      break;
    default:
      break;
  }
}

void TAdvCustomToolBar::PaintDragGrip(TCanvas* C) {
  if (!DragGripShown()) return;
  TRect R = GetDragGripRect();
  const bool Horz = IsHorizontal();
  TBitmap* Img = Styler_->GetDragGripImage();
  // A styler image replaces the drawn grip altogether, so GetDragGripStyle has no effect then.
  if (Img && !Img->GetEmpty()) {
    C->StretchDraw(R, Img);
    return;
  }
  Integer L = R.Left, T = R.Top;
  const Integer Rt = R.Right, B = R.Bottom;
  auto Square = [C](Integer X, Integer Y, TColor Col) {
    C->GetPen()->SetColor(Col);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Col);
    // Right and bottom are exclusive, so this is two by two pixels and consists of outline only;
    // that is why the pen needs the colour too.
    C->Rectangle(X, Y, X + 2, Y + 2);
  };
  switch (Styler_->GetDragGripStyle()) {
    case dsDots: {
      if (Horz) {
        L += 3;
        T += 4;
        // Dots repeat every four pixels. With B at 26, N is 18 / 4 = 4 and the dots start at 5, 9,
        // 13 and 17, leaving a margin at the end.
        const Integer N = (B - 8) / 4;
        for (Integer I = 0; I < N; ++I, T += 4) {
          // White goes first, one pixel down and right; the shadow square then covers part of it,
          // and the rest remains as a highlight.
          Square(L + 1, T + 1, TColor(0xFFFFFF));
          Square(L, T, clBtnShadow);
        }
      } else {
        L += 4;
        T += 3;
        const Integer N = (Rt - 8) / 4;
        for (Integer I = 0; I < N; ++I, L += 4) {
          Square(L + 1, T + 1, TColor(0xFFFFFF));
          Square(L, T, clBtnShadow);
        }
      }
      break;
    }
    case dsSingleLine:
      if (Horz) DrawGripLine3D(C, {L + 4, T + 3}, {L + 4, B - 4}, true, true);
      else DrawGripLine3D(C, {Rt - 5, T + 4}, {L + 3, T + 4}, false, true);
      break;
    case dsDoubleLine:
      if (Horz) {
        DrawGripLine3D(C, {L + 2, T + 3}, {L + 2, B - 4}, true, true);
        DrawGripLine3D(C, {L + 5, T + 3}, {L + 5, B - 4}, true, true);
      } else {
        DrawGripLine3D(C, {Rt - 5, T + 2}, {L + 3, T + 2}, false, true);
        DrawGripLine3D(C, {Rt - 5, T + 5}, {L + 3, T + 5}, false, true);
      }
      break;
    case dsFlatDots:
      // Strokes three pixels long lie across the grip on every second pixel. With B at 26 there
      // are nine, from 5 to 21.
      C->GetPen()->SetColor(TColor(0xA5A5A5));
      if (Horz)
        for (Integer I = 0; I < (B - 8) / 2; ++I) Seg(C, L + 2, T + 2 * I + 4, L + 5, T + 2 * I + 4);
      else
        for (Integer I = 0; I < (Rt - 8) / 2; ++I) Seg(C, L + 2 * I + 4, T + 2, L + 2 * I + 4, T + 5);
      break;
    case dsNone:
      break;
  }
}

void TAdvCustomToolBar::PaintRightHandle(TCanvas* C) {
  if (GetCaptionOptionRect().Left >= 0) {
    PaintCaptionOption(C);
    return;
  }
  if (!RightHandleShown()) return;
  const TRect R = GetRightHandleRect();
  const bool Horz = IsHorizontal();
  TButtonAppearance* BA = Styler_->GetButtonAppearance();
  TColor Col, ColTo, Border;
  if (RightHandleDown) {
    Col = Styler_->GetRightHandleColorDown();
    ColTo = Styler_->GetRightHandleColorDownTo();
    Border = BA->GetBorderDownColor();
  } else if (RightHandleHot) {
    Col = Styler_->GetRightHandleColorHot();
    ColTo = Styler_->GetRightHandleColorHotTo();
    Border = BA->GetBorderHotColor();
  } else {
    Col = Styler_->GetRightHandleColor();
    ColTo = Styler_->GetRightHandleColorTo();
    Border = BA->GetBorderColor();
  }
  TBitmap* Img = Styler_->GetRightHandleImage();
  // The image stands in for the whole handle: fill, border, chevron and option arrow are all
  // skipped.
  if (Img && !Img->GetEmpty()) {
    C->StretchDraw(R, Img);
    return;
  }
  const bool Round = Styler_->GetRoundedCorners();
  // The inner corners further down are painted with ColTo, so it needs a real colour even when the
  // styler gives just one.
  if (Round && ColTo == clNone) ColTo = Col;
  // The fill leaves the first three pixels of the handle's rectangle to the toolbar body.
  const TRect Fill = Horz ? Rect(R.Left + 3, R.Top, R.Right, R.Bottom) : Rect(R.Left, R.Top + 3, R.Right, R.Bottom);
  if (Col == clNone || ColTo == clNone) FillSolid(C, Fill, Col != clNone ? Col : ColTo);
  else PaintGradientBand(C, Col, ColTo, !Horz, Fill, 16);
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  const bool Chevron = GetGrowRoom() > 0;
  if (!Round) {
    if (Border != clNone) Frame(C, Horz ? Rect(L + 3, T, Rt - 1, B - 1) : Rect(L, T + 3, Rt, B), Border);
    C->GetPen()->SetColor(clBlack);
    if (Chevron) {
      if (Horz) {
        // Two angle marks side by side point right; on a vertical bar they are stacked and point
        // down.
        C->Polyline({{L + 8, T + 3}, {L + 11, T + 6}, {L + 7, T + 10}});
        C->Polyline({{L + 6, T + 3}, {L + 9, T + 6}, {L + 5, T + 10}});
      } else {
        C->Polyline({{L + 3, T + 6}, {L + 5, T + 8}, {L + 8, T + 5}});
        C->Polyline({{L + 3, T + 8}, {L + 5, T + 10}, {L + 8, T + 7}});
      }
    }
    if (ShowOptionIndicator_) {
      if (Horz) {
        // A bar of five pixels, a gap, then rows of five, three and one pixels make a down arrow
        // with a line above it. The vertical form is the same figure turned to point right.
        Seg(C, Rt - 9, B - 9, Rt - 4, B - 9);
        Seg(C, Rt - 9, B - 7, Rt - 4, B - 7);
        Seg(C, Rt - 8, B - 6, Rt - 5, B - 6);
        C->SetPixels(Rt - 7, B - 5, clBlack);
      } else {
        Seg(C, Rt - 9, T + 6, Rt - 9, T + 11);
        Seg(C, Rt - 6, T + 6, Rt - 6, T + 11);
        Seg(C, Rt - 5, T + 7, Rt - 5, T + 10);
        C->SetPixels(Rt - 4, T + 8, clBlack);
      }
    }
    return;
  }
  // Outer corners show the dock panel; inner ones continue the handle into the body.
  const Integer W = Width_, H = Height_;
  // DX and DY point into the handle, so subtracting them samples outside. For the top right corner
  // at width 200, pixel (199, 0) takes the dock's (200, -1), (198, 0) takes (198, -1) and (199, 1)
  // takes (200, 1).
  auto Corner = [&](Integer X, Integer Y, Integer DX, Integer DY, TColor Colour, bool FromDock) {
    for (auto [PX, PY] : {std::pair{X, Y}, std::pair{X + DX, Y}, std::pair{X, Y + DY}})
      C->SetPixels(PX, PY, FromDock ? DockPixel(PX + (PX == X ? -DX : 0), PY + (PY == Y ? -DY : 0)) : Colour);
  };
  if (Horz) {
    Corner(W - 1, 0, -1, 1, clNone, true);
    Corner(W - 1, H - 1, -1, -1, clNone, true);
    // Col and ColTo follow the fill's gradient, which runs top to bottom on a horizontal bar and
    // left to right on a vertical one.
    Corner(Fill.Left, 0, 1, 1, Col, false);
    Corner(Fill.Left, H - 1, 1, -1, ColTo, false);
  } else {
    Corner(0, H - 1, 1, -1, clNone, true);
    Corner(W - 1, H - 1, -1, -1, clNone, true);
    Corner(0, Fill.Top, 1, 1, Col, false);
    Corner(W - 1, Fill.Top, -1, 1, ColTo, false);
  }
  if (Chevron) {
    if (Horz) {
      // Black strokes first, then the same marks in white one pixel right and down, which gives an
      // engraved look. The option arrow below uses the same method.
      C->GetPen()->SetColor(clBlack);
      Seg(C, Rt - 6, T + 5, Rt - 6, T + 8);
      Seg(C, Rt - 6, T + 6, Rt - 4, T + 6);
      Seg(C, Rt - 10, T + 5, Rt - 10, T + 8);
      Seg(C, Rt - 10, T + 6, Rt - 8, T + 6);
      C->GetPen()->SetColor(clWhite);
      Seg(C, Rt - 5, T + 7, Rt - 5, T + 9);
      Seg(C, Rt - 5, T + 7, Rt - 3, T + 7);
      Seg(C, Rt - 9, T + 7, Rt - 9, T + 9);
      Seg(C, Rt - 9, T + 7, Rt - 7, T + 7);
    } else {
      C->GetPen()->SetColor(clBlack);
      Seg(C, L + 5, T + 5, L + 8, T + 5);
      Seg(C, L + 6, T + 5, L + 6, T + 7);
      Seg(C, L + 5, T + 9, L + 8, T + 9);
      Seg(C, L + 6, T + 9, L + 6, T + 11);
      C->GetPen()->SetColor(clWhite);
      Seg(C, L + 7, T + 6, L + 9, T + 6);
      Seg(C, L + 7, T + 6, L + 7, T + 8);
      Seg(C, L + 7, T + 10, L + 9, T + 10);
      Seg(C, L + 7, T + 10, L + 7, T + 12);
    }
  }
  if (ShowOptionIndicator_) {
    if (Horz) {
      C->GetPen()->SetColor(clBlack);
      Seg(C, Rt - 9, B - 11, Rt - 4, B - 11);
      Seg(C, Rt - 9, B - 8, Rt - 4, B - 8);
      Seg(C, Rt - 8, B - 7, Rt - 5, B - 7);
      C->SetPixels(Rt - 7, B - 6, clBlack);
      C->GetPen()->SetColor(clWhite);
      Seg(C, Rt - 8, B - 10, Rt - 3, B - 10);
      Seg(C, Rt - 5, B - 7, Rt - 3, B - 7);
      Seg(C, Rt - 6, B - 6, Rt - 4, B - 6);
      C->SetPixels(Rt - 6, B - 5, clWhite);
    } else {
      C->GetPen()->SetColor(clBlack);
      Seg(C, Rt - 9, T + 5, Rt - 9, T + 10);
      Seg(C, Rt - 6, T + 5, Rt - 6, T + 10);
      Seg(C, Rt - 5, T + 6, Rt - 5, T + 9);
      C->SetPixels(Rt - 4, T + 7, clBlack);
      C->GetPen()->SetColor(clWhite);
      Seg(C, Rt - 8, T + 6, Rt - 8, T + 11);
      Seg(C, Rt - 5, T + 9, Rt - 5, T + 11);
      Seg(C, Rt - 4, T + 8, Rt - 2, T + 8);
      C->SetPixels(Rt - 4, T + 9, clWhite);
    }
  }
}

void TAdvCustomToolBar::PaintCaptionOption(TCanvas* C) {
  const TRect R = GetCaptionOptionRect();
  TGlowButtonAppearance* G = Styler_->GetGlowButtonAppearance();
  TCaptionAppearance* CA = Styler_->GetCaptionAppearance();
  // At rest the button draws nothing, picture included, so the caption shows through. A running
  // fade still paints after the mouse has left.
  if (!CaptionOptionDown && !CaptionOptionHot && CaptionOptionPhase == cfStopped) return;
  const bool Fading = CaptionOptionDown ? CaptionOptionPhase == cfPress : CaptionOptionPhase == cfHover;
  TColor Col, ColTo, Mir, MirTo, Border;
  TGDIPGradient Gr, GrM;
  if (CaptionOptionDown) {
    Col = G->ColorDown, ColTo = G->ColorDownTo, Mir = G->ColorMirrorDown, MirTo = G->ColorMirrorDownTo;
    Border = G->BorderColorDown, Gr = G->GradientDown, GrM = G->GradientMirrorDown;
    if (Fading) {
      // While the press fade runs, the pressed colours are blended with the hot ones; in any other
      // phase they are used as they are.
      const Integer P = CaptionOptionPressFade;
      Col = AdvToolBar::MixColorsByPercent(Col, G->ColorHot, P);
      ColTo = AdvToolBar::MixColorsByPercent(ColTo, G->ColorHotTo, P);
      Mir = AdvToolBar::MixColorsByPercent(Mir, G->ColorMirrorHot, P);
      MirTo = AdvToolBar::MixColorsByPercent(MirTo, G->ColorMirrorHotTo, P);
      Border = AdvToolBar::MixColorsByPercent(Border, G->BorderColorHot, P);
    }
  } else {
    Col = G->ColorHot, ColTo = G->ColorHotTo, Mir = G->ColorMirrorHot, MirTo = G->ColorMirrorHotTo;
    Border = G->BorderColorHot, Gr = G->GradientHot, GrM = G->GradientMirrorHot;
    if (Fading) {
      const Integer P = CaptionOptionHoverFade;
      const TColor Cap = CA->GetCaptionColor();
      // A single-colour caption has clNone as its second colour, which is no real colour to blend
      // with, so the first one stands in.
      const TColor CapTo = CA->GetCaptionColorTo() != clNone ? CA->GetCaptionColorTo() : Cap;
      Col = AdvToolBar::MixColorsByPercent(Col, Cap, P);
      ColTo = AdvToolBar::MixColorsByPercent(ColTo, CapTo, P);
      Mir = AdvToolBar::MixColorsByPercent(Mir, Cap, P);
      MirTo = AdvToolBar::MixColorsByPercent(MirTo, CapTo, P);
      Border = AdvToolBar::MixColorsByPercent(Border, G->BorderColor, P);
    }
  }
  DrawOptionGlowFace(C, R, Col, ColTo, Mir, MirTo, Gr, GrM, Border, true, false, static_cast<Integer>(AntiAlias_),
                     GetEnabled(), GetFont(), "");
  TGDIPPicture* Pic = OptionPicture_.get();
  // A disabled bar falls back to the normal picture when no disabled one is loaded.
  if (!GetEnabled() && !OptionDisabledPicture_->GetEmpty()) Pic = OptionDisabledPicture_.get();
  if (Pic->GetEmpty()) return;
  // Centres the picture, but pins an oversized one to the top left: in a width of 18, a picture of
  // 12 is offset by 3 and one of 24 by 0.
  const Integer X = R.Left + std::max<Integer>(0, (R.Width() - Pic->GetWidth()) / 2);
  const Integer Y = R.Top + std::max<Integer>(0, (R.Height() - Pic->GetHeight()) / 2);
  C->Draw(X, Y, Pic);
}

void TAdvCustomToolBar::PaintRoundedCorners(TCanvas* C) {
  // Bevel lines run into the corners, so rounding applies only without a bevel. PaintBorder tests
  // the same style and bevel values to choose its shape; change the two together.
  if (!Styler_->GetRoundedCorners() || Styler_->GetToolBarBevel() != bvNone || FullSize_) return;
  if (DockState_ != tdsDocked || !DockPanel_) return;
  const TRect BR = GetBackgroundRect();
  // Each corner pixel and its two neighbours along the edges take what lies just outside.
  auto Corner = [&](Integer X, Integer Y, Integer DX, Integer DY) {
    C->SetPixels(X, Y, DockPixel(X - DX, Y - DY));
    C->SetPixels(X + DX, Y, DockPixel(X + DX, Y - DY));
    C->SetPixels(X, Y + DY, DockPixel(X - DX, Y + DY));
  };
  // Right and Bottom are exclusive, so the last painted column and row are one less.
  const Integer L = BR.Left, T = BR.Top, R = BR.Right - 1, B = BR.Bottom - 1;
  Corner(L, T, 1, 1);
  if (IsHorizontal()) {
    Corner(L, B, 1, -1);
    // With a right handle shown, that end of the bar belongs to PaintRightHandle, which has its
    // own corner treatment. On a vertical bar the handle sits at the bottom, so the bottom pair is
    // left out instead.
    if (!RightHandleShown()) {
      Corner(R, T, -1, 1);
      Corner(R, B, -1, -1);
    }
  } else {
    Corner(R, T, -1, 1);
    if (!RightHandleShown()) {
      Corner(L, B, 1, -1);
      Corner(R, B, -1, -1);
    }
  }
}

void TAdvCustomToolBar::PaintBorder(TCanvas* C) {
  const TColor Border = Styler_->GetBorderColor();
  if (Border == clNone || DockState_ == tdsFloating) return;
  const TRect BR = GetBackgroundRect();
  C->GetBrush()->SetStyle(bsClear);
  C->GetPen()->SetColor(Border);
  // The 6 is the diameter of the corner ellipse, giving a radius of three pixels.
  if (Styler_->GetRoundedCorners() && Styler_->GetToolBarBevel() == bvNone) C->RoundRect(BR, 6, 6);
  else C->Rectangle(BR.Left, BR.Top, BR.Right + 1, BR.Bottom + 1);
  C->GetBrush()->SetStyle(bsSolid);
}
