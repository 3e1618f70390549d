// The splitter: finds its neighbour, drags its size within the limits and tells OnMoved.
#include "platform/framework/Splitter.h"

#include <algorithm>

// A drag starts in MouseDown, which picks the neighbour and fixes its starting size and upper
// limit. MouseMove then resizes that neighbour, and MouseUp reports the end and forgets it.
// Control_, DownPos_, StartSize_ and MaxSize_ belong to one drag, and Dragging_ guards the later
// steps, so a move without a press that found a neighbour changes nothing.
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  Align_ = alLeft;
  SetBounds(0, 0, 3, 100);
  Cursor_ = crHSplit;
  ParentColor_ = true;
}

void TSplitter::SetBeveled(bool V) {
  Beveled_ = V;
  Invalidate();
}

// Edge lies one pixel outside the bar on the neighbour's side and is tested only along the
// resizing direction. A left-aligned bar at 100 gives X 99, which hits a control spanning 0 to
// 100. The first match in control order wins.
TControl* TSplitter::FindControl() const {
  TWinControl* P = GetParent();
  if (!P) return nullptr;
  TPoint Edge;
  switch (Align_) {
    case alLeft: Edge = {Left_ - 1, Top_}; break;
    case alRight: Edge = {Left_ + Width_, Top_}; break;
    case alTop: Edge = {Left_, Top_ - 1}; break;
    case alBottom: Edge = {Left_, Top_ + Height_}; break;
    default: return nullptr;
  }
  for (int I = 0; I < P->GetControlCount(); ++I) {
    TControl* C = P->GetControls(I);
    if (C == this || !C->GetVisible() || C->GetAlign() != Align_) continue;
    TRect R = C->GetBoundsRect();
    bool Hit = Horizontal() ? (Edge.Y >= R.Top && Edge.Y < R.Bottom) : (Edge.X >= R.Left && Edge.X < R.Right);
    if (Hit) return C;
  }
  return nullptr;
}

void TSplitter::WndProc(TMessage& M) {
  if (M.Msg == CM_MOUSEENTER || M.Msg == WM_SETCURSOR) Cursor_ = Horizontal() ? crVSplit : crHSplit;
  TGraphicControl::WndProc(M);
}

void TSplitter::Paint() {
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  if (Beveled_) {
    if (Horizontal()) R = Rect(R.Left, R.Top + 1, R.Right, R.Bottom - 1);
    else R = Rect(R.Left + 1, R.Top, R.Right - 1, R.Bottom);
    Frame3D(C, R, clBtnHighlight, clBtnShadow, 1);
  }
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  Control_ = FindControl();
  if (!Control_) return;
  // Parent coordinates, because the bar itself shifts as its neighbour is resized.
  DownPos_ = ClientToParent({X, Y});
  StartSize_ = Horizontal() ? Control_->GetHeight() : Control_->GetWidth();
  // The rest of the parent (less the other aligned controls' share) bounds the size.
  TWinControl* P = GetParent();
  int Total = Horizontal() ? P->GetClientHeight() : P->GetClientWidth();
  int Others = 0;
  for (int I = 0; I < P->GetControlCount(); ++I) {
    TControl* C = P->GetControls(I);
    if (C == Control_ || !C->GetVisible()) continue;
    TAlign A = C->GetAlign();
    if (Horizontal() ? (A == alTop || A == alBottom) : (A == alLeft || A == alRight))
      Others += Horizontal() ? C->GetHeight() : C->GetWidth();
  }
  // Others includes this bar: a 400 wide parent holding just a 3 wide bar besides the neighbour
  // gives 400 - 3 - 30 = 367 at MinSize_ 30. The max keeps the range valid for std::clamp.
  MaxSize_ = std::max(MinSize_, Total - Others - MinSize_);
  Dragging_ = true;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!Dragging_ || !Control_) return;
  TPoint P = ClientToParent({X, Y});
  int Delta = Horizontal() ? P.Y - DownPos_.Y : P.X - DownPos_.X;
  // A right or bottom neighbour grows as the pointer moves left or up.
  if (Align_ == alRight || Align_ == alBottom) Delta = -Delta;
  int NewSize = std::clamp(StartSize_ + Delta, MinSize_, MaxSize_);
  bool Accept = true;
  if (OnCanResize) OnCanResize(this, NewSize, Accept);
  if (!Accept) return;
  if (Horizontal()) Control_->SetHeight(NewSize);
  else Control_->SetWidth(NewSize);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !Dragging_) return;
  Dragging_ = false;
  if (Control_ && OnMoved) OnMoved(this);
  Control_ = nullptr;
}
