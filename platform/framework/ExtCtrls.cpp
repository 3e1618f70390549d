// Panels and bevels.
#include "platform/framework/ExtCtrls.h"

#include <algorithm>

// Draws panels, which may have an outer bevel, a border band and an inner bevel around a caption,
// and bevels, which are plain boxes or lines. The panel setters store a value and then realign,
// repaint or recreate the window, depending on what the value affects. AdjustClientRect and Paint
// work out the frame separately, so a change to the ring widths in one must be matched in the
// other, or children will cover the frame or leave a gap.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable};
  Width_ = 185;
  Height_ = 41;
  Color_ = clBtnFace;
}

void TCustomPanel::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (BorderStyle_ == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomPanel::SetBevelInner(TBevelCut V) {
  BevelInner_ = V;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut V) {
  BevelOuter_ = V;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(int V) {
  // A ring is turned off through its cut, bvNone, so a width below 1 is raised to 1.
  BevelWidth_ = std::max(1, V);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderWidth(int V) {
  BorderWidth_ = std::max(0, V);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle V) {
  if (BorderStyle_ == V) return;
  BorderStyle_ = V;
  // CreateParams reads the border style only while a window is being made, so a repaint would not
  // show the change.
  RecreateWnd();
}
void TCustomPanel::SetAlignment(TAlignment V) {
  Alignment_ = V;
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  int B = BorderWidth_;
  if (BevelOuter_ != bvNone) B += BevelWidth_;
  if (BevelInner_ != bvNone) B += BevelWidth_;
  // A bvSpace ring counts like a drawn one: with both bevels on, bevel width 2 and border width 3,
  // B is 7. The max calls give an empty rectangle, not an inverted one, when the panel is smaller
  // than its frame.
  R = Rect(R.Left + B, R.Top + B, std::max(R.Left + B, R.Right - B), std::max(R.Top + B, R.Bottom - B));
}

void TCustomPanel::Paint() {
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  auto Colors = [](TBevelCut Cut, TColor& Top, TColor& Bottom) {
    Top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor T, B;
  if (BevelOuter_ != bvNone && BevelOuter_ != bvSpace) {
    Colors(BevelOuter_, T, B);
    // Frame3D shrinks R by the width it draws, so the border, the inner bevel and the fill each
    // start inside the previous ring.
    Frame3D(C, R, T, B, BevelWidth_);
  } else if (BevelOuter_ == bvSpace) {
    R = Rect(R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_);
  }
  Frame3D(C, R, Color_, Color_, BorderWidth_);
  if (BevelInner_ != bvNone && BevelInner_ != bvSpace) {
    Colors(BevelInner_, T, B);
    Frame3D(C, R, T, B, BevelWidth_);
  } else if (BevelInner_ == bvSpace) {
    R = Rect(R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_);
  }
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color_);
  C->FillRect(R);
  if (!Text_.empty()) {
    C->GetFont()->Assign(Font_.get());
    C->GetBrush()->SetStyle(bsClear);
    Cardinal F = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (Alignment_ == taCenter) F |= DT_CENTER;
    if (Alignment_ == taRightJustify) F |= DT_RIGHT;
    if (!IsEnabledAll()) C->GetFont()->SetColor(clGrayText);
    DrawText(C, Text_, R, F);
  }
}

void TCustomPanel::WndProc(TMessage& M) {
  // Centred text and the far bevel edges move with the size, so repainting just the newly exposed
  // strip would leave old pixels behind.
  if (M.Msg == WM_SIZE && FullRepaint_) Invalidate();
  TCustomControl::WndProc(M);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle.Include(csReplicatable);
  Width_ = 50;
  Height_ = 50;
}

void TBevel::SetShape(TBevelShape V) {
  Shape_ = V;
  Invalidate();
}
void TBevel::SetStyle(TBevelCut V) {
  Style_ = V;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* C = GetCanvas();
  TColor C1 = Style_ == bvLowered ? clBtnShadow : clBtnHighlight;
  TColor C2 = Style_ == bvLowered ? clBtnHighlight : clBtnShadow;
  int W = Width_, H = Height_;
  auto Line = [&](TColor Col, int X1, int Y1, int X2, int Y2) {
    C->GetPen()->SetColor(Col);
    C->GetPen()->SetWidth(1);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  switch (Shape_) {
    case bsBox: {
      TRect R = Rect(0, 0, W, H);
      Frame3D(C, R, C1, C2, 1);
      break;
    }
    case bsFrame: {
      TRect R = Rect(0, 0, W - 1, H - 1);
      // Two one-pixel frames, shifted by one pixel, look etched: at 50 by 50 the first spans
      // pixels 0 to 48 and the second 1 to 49.
      Frame3D(C, R, C1, C1, 1);
      R = Rect(1, 1, W, H);
      Frame3D(C, R, C2, C2, 1);
      break;
    }
    case bsTopLine: Line(C1, 0, 0, W, 0); Line(C2, 0, 1, W, 1); break;
    // LineTo leaves out its end point, so W reaches the last column. With H at 50 the rows are 48
    // and 49.
    case bsBottomLine: Line(C1, 0, H - 2, W, H - 2); Line(C2, 0, H - 1, W, H - 1); break;
    case bsLeftLine: Line(C1, 0, 0, 0, H); Line(C2, 1, 0, 1, H); break;
    case bsRightLine: Line(C1, W - 2, 0, W - 2, H); Line(C2, W - 1, 0, W - 1, H); break;
    case bsSpacer: break;
  }
}
