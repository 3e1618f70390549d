// The status bar: panels of given widths (the last one reaches the right edge) or one simple
// text, with a size grip when the form can be resized.
#include <algorithm>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"

// Panel setters store a value and report it through Changed, and the collection's Update repaints
// the whole bar. Paint then lays the panels out from left to right with PanelRect, or shows the
// simple text instead. GripShown decides in one place whether the corner sizes the form, so hit
// testing, mouse presses and painting agree. The grip's 14 pixel square appears as a literal in
// both WndProc and Paint, and those must change together.
void TStatusPanel::SetText(const std::string& V) {
  if (Text_ == V) return;
  Text_ = V;
  Changed(false);
}
void TStatusPanel::SetWidth(int V) {
  if (Width_ == V) return;
  // True here, because PanelRect adds up the widths and a new one moves the panels to its right.
  Width_ = V;
  Changed(true);
}
void TStatusPanel::SetAlignment(TStatusPanelAlignment V) {
  Alignment_ = V;
  Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel V) {
  Bevel_ = V;
  Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle V) {
  Style_ = V;
  Changed(false);
}
void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TStatusPanel*>(Source)) {
    // Fields are copied directly rather than through the setters, so the whole assignment raises
    // one Changed.
    Text_ = S->Text_;
    Width_ = S->Width_;
    Alignment_ = S->Alignment_;
    Bevel_ = S->Bevel_;
    Style_ = S->Style_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TStatusPanels::TStatusPanels(TStatusBar* Bar) : TCollection(TCollection::ItemsOf<TStatusPanel>(), Bar), Bar_(Bar) {}

void TStatusPanels::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (Bar_) Bar_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  Panels_ = std::make_unique<TStatusPanels>(this);
  Color_ = clBtnFace;
  SetBounds(Left_, Top_, 200, 19);
  SetAlign(alBottom);
  ControlStyle.Exclude(csSetCaption);
}

// The panels go while the bar is still whole, since their collection holds a pointer back to it
// and calls Invalidate through it.
TStatusBar::~TStatusBar() { Panels_.reset(); }

void TStatusBar::SetSimplePanel(bool V) {
  if (SimplePanel_ == V) return;
  SimplePanel_ = V;
  Invalidate();
}
void TStatusBar::SetSimpleText(const std::string& V) {
  if (SimpleText_ == V) return;
  SimpleText_ = V;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool V) {
  SizeGrip_ = V;
  Invalidate();
}

bool TStatusBar::GripShown() const {
  if (!SizeGrip_) return false;
  TCustomForm* F = GetParentForm(const_cast<TStatusBar*>(this));
  if (!F || (F->GetBorderStyle() != bsSizeable && F->GetBorderStyle() != bsSizeToolWin)) return false;
  // A maximised form cannot be sized by its corner.
  if (F->HandleAllocated() && IsZoomed(F->GetHandle())) return false;
  // Only a bar at the form's bottom-right corner carries the grip.
  return GetParent() == F && Left_ + Width_ >= F->GetClientWidth() && Top_ + Height_ >= F->GetClientHeight();
}

// Widths 50, 80 and 50 in a 300 wide bar give 0 to 50, 50 to 130 and 130 to 300. If the bar is
// only 100 wide, the last panel starts at 130 and the max makes it empty instead of inverted. An
// index out of range gives an empty rectangle.
TRect TStatusBar::PanelRect(int Index) {
  int X = 0;
  int N = Panels_->GetCount();
  for (int I = 0; I < N; ++I) {
    int W = Panels_->GetItem(I)->GetWidth();
    int Right = I == N - 1 ? GetClientWidth() : X + W;
    if (I == Index) return Rect(X, 2, std::max(X, Right), GetClientHeight());
    X += W;
  }
  return {};
}

void TStatusBar::WndProc(TMessage& M) {
  if (M.Msg == WM_ERASEBKGND) {
    // Paint fills the whole client area, so a separate erase would only add flicker.
    M.Result = 1;
    return;
  }
  if (M.Msg == WM_NCHITTEST) {
    // The base class answers first; the corner test then overrides its result.
    TCustomControl::WndProc(M);
    if (GripShown()) {
      TPoint P = ScreenToClient(LParamToPoint(M.LParam));
      if (P.X >= GetClientWidth() - 14 && P.Y >= GetClientHeight() - 14) M.Result = HTBOTTOMRIGHT;
    }
    return;
  }
  // The grip is the form's corner: a press on it sizes the form, as its frame's corner does, and
  // never the bar itself.
  if (M.Msg == WM_NCLBUTTONDOWN && M.WParam == HTBOTTOMRIGHT && GripShown()) {
    TCustomForm* F = GetParentForm(this);
    if (F && F->HandleAllocated()) {
      M.Result = SendMessage(F->GetHandle(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, M.LParam);
      return;
    }
  }
  TCustomControl::WndProc(M);
}

void TStatusBar::Paint() {
  TCanvas* C = GetCanvas();
  TRect CR = GetClientRect();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color_);
  C->FillRect(CR);
  C->GetFont()->Assign(GetFont());
  bool Grip = GripShown();
  auto DrawPanelText = [&](TRect R, const std::string& Text, TStatusPanelAlignment A) {
    R.Left += 2;
    R.Right -= 2;
    Cardinal F = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (A == spaCenter) F |= DT_CENTER;
    else if (A == spaRightJustify) F |= DT_RIGHT;
    C->GetBrush()->SetStyle(bsClear);
    DrawText(C, Text, R, F);
  };
  if (SimplePanel_ || Panels_->GetCount() == 0) {
    TRect R = Rect(0, 2, CR.Right - (Grip ? 14 : 0), CR.Bottom);
    if (SimplePanel_) {
      TRect B = R;
      DrawEdge(C, B, BDR_SUNKENOUTER, BF_RECT);
    }
    DrawPanelText(R, SimpleText_, spaLeftJustify);
  } else {
    for (int I = 0; I < Panels_->GetCount(); ++I) {
      TStatusPanel* P = Panels_->GetItem(I);
      TRect R = PanelRect(I);
      // The last panel gives up the grip's width so that its text does not run beneath it.
      if (I == Panels_->GetCount() - 1 && Grip) R.Right = std::max(R.Left, R.Right - 14);
      if (R.Right <= R.Left) continue;
      // The bevel ends two pixels early, which leaves a gap before the next panel. A slot from 50
      // to 130 gets a bevel from 50 to 128, contents from 51 to 127 and text from 53 to 125.
      TRect B = Rect(R.Left, R.Top, R.Right - 2, R.Bottom);
      if (P->GetBevel() == pbLowered) DrawEdge(C, B, BDR_SUNKENOUTER, BF_RECT);
      else if (P->GetBevel() == pbRaised) DrawEdge(C, B, BDR_RAISEDINNER, BF_RECT);
      TRect T = Rect(B.Left + 1, B.Top + 1, B.Right - 1, B.Bottom - 1);
      if (P->GetStyle() == psOwnerDraw) {
        if (OnDrawPanel) OnDrawPanel(this, P, T);
      } else {
        DrawPanelText(T, P->GetText(), P->GetAlignment());
      }
    }
  }
  if (Grip) {
    TRect G = Rect(CR.Right - 14, CR.Bottom - 14, CR.Right, CR.Bottom);
    DrawFrameControl(C, G, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}
