// The toolbars' popup form and popup panel.

#include "toolbars/AdvToolBarPopup.h"

namespace {
// The outermost window above a window (the caption that should look active).
HWND OutermostOf(HWND W) {
  // Last trails one step behind W, so the topmost window is returned rather than the null that
  // ends the loop. The limit of 100 steps bounds the climb.
  HWND Last = W;
  for (int Depth = 0; W && Depth < 100; ++Depth) {
    Last = W;
    W = GetParent(W);
  }
  return Last;
}
}  // namespace

// ---- form ----

TToolBarPopupForm::TToolBarPopupForm(TComponent* AOwner) : TCustomForm(AOwner), OwnerAtCreation_(AOwner) {
  HideTimer_ = new TTimer(this);
  HideTimer_->SetEnabled(false);
  HideTimer_->SetInterval(1);
  HideTimer_->OnTimer = [this](TObject*) { HideOnTimer(); };
}

void TToolBarPopupForm::HideOnTimer() {
  Hide();
  // Stopping the timer makes it fire once for each deactivation; left running, it would hide the
  // popup again right after its next showing.
  HideTimer_->SetEnabled(false);
}

void TToolBarPopupForm::CreateParams(TCreateParams& P) {
  TCustomForm::CreateParams(P);
  // A popup owned by the window of the control that opens it, never a child inside it.
  P.Style = (P.Style | WS_POPUP) & ~WS_CHILD;
}

void TToolBarPopupForm::SetUpAsPopup() {
  SetBorderIcons({});
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetVisible(false);
}

void TToolBarPopupForm::SetUpAsPopup(Integer Width, Integer Height) {
  SetUpAsPopup();
  SetWidth(Width);
  SetHeight(Height);
  SetAutoScroll(false);
  SetBorderWidth(0);
}

void TToolBarPopupForm::ShowBeside(TControl* Anchor, const TRect& Item, Integer Gap) {
  TPoint P = Anchor->ClientToScreen({Item.Right + Gap, Item.Top});
  const TRect WA = GetMonitorWorkArea(P);
  const Integer W = GetWidth(), H = GetHeight();
  // With a work area ending at 1040, a popup 200 high at 900 overshoots by 62 and moves up to 838,
  // which leaves two pixels free below it.
  if (P.Y + H + 2 > WA.Bottom) P.Y -= P.Y + H + 2 - WA.Bottom;
  // A list taller than the screen keeps its first rows reachable.
  if (P.Y < WA.Top) P.Y = WA.Top;
  // On this side the popup ends at the item's left edge; Gap is not applied.
  if (P.X + W > WA.Right) P.X = Anchor->ClientToScreen({Item.Left, 0}).X - W;
  SetBounds(P.X, P.Y, W, H);
  Show();
}

void TToolBarPopupForm::HideAfterDeactivate() {
  if (HideOnDeactivate_ && GetVisible()) HideTimer_->SetEnabled(true);
}

HWND TToolBarPopupForm::CreatorWindow() const {
  if (auto* W = dynamic_cast<TWinControl*>(OwnerAtCreation_); W && W->HandleAllocated()) return W->GetHandle();
  return nullptr;
}

void TToolBarPopupForm::KeepCaptionActive(HWND W) {
  // WM_NCACTIVATE with 1 has the caption drawn as active without moving the activation itself.
  if (W) SendMessage(OutermostOf(W), WM_NCACTIVATE, 1, 0);
}

void TToolBarPopupForm::SizeToPanel(TToolBarPopupPanel* Panel) {
  if (!Panel) return;
  SetHeight(Panel->GetContentHeight());
  SetWidth(Panel->GetWidth());
}

void TToolBarPopupForm::WndProc(TMessage& M) {
  TCustomForm::WndProc(M);
  if (M.Msg != WM_NCHITTEST) return;
  // The packed screen coordinates are signed: on a monitor left of the primary one 0xFFF6 means
  // -10, which an unsigned read would turn into 65526.
  TPoint P{static_cast<int16_t>(LoWord(M.LParam)), static_cast<int16_t>(HiWord(M.LParam))};
  P = ScreenToClient(P);
  // In a form of 200 by 100 the grip starts at X 191 and Y 91. Answering HTBOTTOMRIGHT leaves the
  // resizing to Windows.
  if (P.X > GetWidth() - 10 && P.Y > GetHeight() - 10) M.Result = HTBOTTOMRIGHT;
}

// ---- panel ----

TToolBarPopupPanel::TToolBarPopupPanel(TComponent* AOwner, Integer Margin)
    : TCustomPanel(AOwner), TopMargin_(Margin), LeftMargin_(Margin) {
  SetColor(TColor(0x00F7F8F9));
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
}

void TToolBarPopupPanel::Paint() {
  TCustomPanel::Paint();
  TCanvas* C = GetCanvas();
  if (ColorTo_ != clNone)
    PaintGradientBand(C, GetColor(), ColorTo_, GradientDirection_ == AdvToolBar::gdHorizontal, GetClientRect(), 40);
  const Integer W = GetWidth(), H = GetHeight();
  C->GetBrush()->SetStyle(bsClear);
  C->GetPen()->SetColor(WindowBorderColor_);
  C->MoveTo(0, 0), C->LineTo(0, H);
  C->MoveTo(0, 0), C->LineTo(W - 1, 0);
  C->MoveTo(0, H - 1), C->LineTo(W - 1, H - 1);
  // LineTo leaves out its end point, so this line runs on to -1 to include the top right corner
  // pixel.
  C->MoveTo(W - 1, H), C->LineTo(W - 1, -1);
  C->GetBrush()->SetStyle(bsSolid);
}
