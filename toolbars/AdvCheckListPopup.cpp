// The check list that "Add or Remove Buttons" opens: a cascade of popup lists whose rows show
// and hide the toolbar's controls.

#include <algorithm>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "platform/framework/ActnList.h"
#include "toolbars/AdvOptionWindow.h"

namespace {
// A graphic drawn at its size centred in the cell, or stretched into it when it does not fit.
void DrawFitted(TCanvas* C, TGraphic* G, const TRect& Cell) {
  // A missing or empty graphic draws nothing, so callers may pass whatever the control holds.
  if (!G || G->GetEmpty()) return;
  // Both sides must fit, or the graphic is stretched. A 16x16 image in a 24x22 cell is drawn 4
  // right and 3 down of the cell's corner; in a 24x12 cell its height fails and it is squeezed
  // into the whole cell.
  if (Cell.Width() >= G->GetWidth() && Cell.Height() >= G->GetHeight())
    C->Draw(Cell.Left + (Cell.Width() - G->GetWidth()) / 2, Cell.Top + (Cell.Height() - G->GetHeight()) / 2, G);
  else
    C->StretchDraw(Cell, G);
}

// The image Index of a list when there is one, else the control's own graphic.
void DrawListImageOr(TCanvas* C, TCustomImageList* IL, Integer Index, TGraphic* Own, const TRect& Cell) {
  // A negative index or a missing list falls back to the control's own graphic.
  if (Index >= 0 && IL) {
    TBitmap Bmp(IL->GetWidth(), IL->GetHeight());
    Bmp.SetTransparent(true);
    IL->Draw(Bmp.GetCanvas(), 0, 0, Index);
    DrawFitted(C, &Bmp, Cell);
  } else {
    DrawFitted(C, Own, Cell);
  }
}
}  // namespace

// ---- panels ----

TATBPopupPanel::TATBPopupPanel(TComponent* AOwner) : TATBCustomPopupPanel(AOwner) {}

// Sizes the panel in two passes: the first finds one width for all rows and whether an image
// column is needed, the second stacks the rows. RowAt, InvalidateRow and PaintRow depend on the
// Bounds set here, so this must run again after rows or captions change.
void TATBPopupPanel::ArrangeRows() {
  Integer W = 0;
  TCanvas* C = GetCanvas();
  for (Integer I = 0; I < RowCount(); ++I) {
    TATBMenuItem* R = Row(I);
    W = std::max<Integer>(W, C->TextWidth(R->Caption) + 7);
    if (R->HasChildren()) W += 30;
    // One button with an image is enough to give every row the image column, which keeps the
    // captions aligned. The flag is switched on here and not off again.
    if (!ShowImages_)
      if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(R->Data))
        if (B->GetImageIndex() >= 0 || !B->GetGlyph()->GetEmpty()) ShowImages_ = true;
  }
  if (Styler_ && ShowIconBar_) W += Styler_->GetIconBar()->GetSize();
  if (ShowImages_) W += ImageWidth_;
  W = std::max<Integer>(W, 70);
  // Y ends one margin below the last row, so it serves as the panel's height. With a margin of 2
  // and a row height of 22, three rows start at 2, 26 and 50 and the height is 74.
  Integer Y = TopMargin_;
  for (Integer I = 0; I < RowCount(); ++I) {
    Row(I)->Bounds = Rect(LeftMargin_, Y, LeftMargin_ + W, Y + RowHeight_);
    Y += RowHeight_ + TopMargin_;
  }
  SetWidth(W + 2 * LeftMargin_);
  SetHeight(Y);
  Invalidate();
}

// Right and bottom edges are exclusive, and the margins between rows belong to no row and give -1.
Integer TATBPopupPanel::RowAt(Integer X, Integer Y) const {
  for (Integer I = 0; I < RowCount(); ++I) {
    const TRect& B = Row(I)->Bounds;
    if (X >= B.Left && X < B.Right && Y >= B.Top && Y < B.Bottom) return I;
  }
  return -1;
}

// Takes -1 and stale indexes quietly, which lets SetHotRow pass the old and the new row without
// testing either.
void TATBPopupPanel::InvalidateRow(Integer Index) {
  if (Index < 0 || Index >= RowCount() || !HandleAllocated()) return;
  const TRect R = Row(Index)->Bounds;
  InvalidateRect(GetHandle(), &R, true);
}

void TATBPopupPanel::SetHotRow(Integer Index) {
  if (Index == HotRow_) return;
  // The open list belongs to the row that is losing the highlight, so it closes before the index
  // changes.
  CloseSubList();
  InvalidateRow(HotRow_);
  HotRow_ = Index;
  InvalidateRow(HotRow_);
}

void TATBPopupPanel::CloseSubList() {
  // The window is kept after closing; OpenSubList fills it again for the next row.
  if (SubList_ && SubList_->GetVisible()) SubList_->CloseUp();
}

void TATBPopupPanel::ResetRows() {
  CloseSubList();
  HotRow_ = OpenRow_ = -1;
}

// Rows that are not checkable, such as those that just lead to a further list, ignore the click.
void TATBPopupPanel::ClickRow(Integer Index) {
  if (Index < 0 || Index >= RowCount()) return;
  if (Row(Index)->Checkable) ToggleRow(Index);
}

void TATBPopupPanel::ToggleRow(Integer Index) {
  TATBMenuItem* R = Row(Index);
  // Data is null once the control has been freed; see ForgetControl.
  if (!R->Data) return;
  R->Data->SetVisible(!R->Data->GetVisible());
  // The tick is read back from the control rather than flipped by itself, so it shows the state
  // the control really took.
  R->Checked = R->Data->GetVisible();
  InvalidateRow(Index);
}

// Shows the children of the hot row beside it. Nothing happens when no row is hot, when its list
// is open already or when it has no children. One child window, owned by this panel, is made on
// first use and serves all rows in turn.
void TATBPopupPanel::OpenSubList() {
  if (HotRow_ < 0 || HotRow_ == OpenRow_ || HotRow_ >= RowCount() || !Row(HotRow_)->HasChildren()) return;
  CloseSubList();
  auto* Mine = dynamic_cast<TATBPopupWindow*>(GetParent());
  if (!SubList_) {
    SubList_ = TATBPopupWindow::CreateNew(this);
    SubList_->SetUpAsPopup(10, 10);
    if (HandleAllocated()) SubList_->SetParentWindow(GetHandle());
    SubList_->SetAdvToolBar(Mine ? Mine->GetAdvToolBar() : nullptr);
    // Once the child is gone this window may again hide when it loses activation, and no row
    // counts as open.
    SubList_->OnHide = [this](TObject*) {
      if (auto* W = dynamic_cast<TATBPopupWindow*>(GetParent())) W->SetHideOnDeactivate(true);
      OpenRow_ = -1;
    };
    // Losing activation in the child folds up the whole cascade: this window closes too and then
    // tells its own listener, which in a nested list is the same handler one level up.
    SubList_->OnDeActivateHide = [this](TObject*) {
      if (auto* W = dynamic_cast<TATBPopupWindow*>(GetParent())) {
        W->CloseUp();
        if (W->OnDeActivateHide) W->OnDeActivateHide(W);
      }
    };
  }
  TATBPopupPanel* P = SubList_->GetPopupPanel();
  P->SetShowIconBar(true);
  P->SetStyler(Styler_);
  P->SetRootItem(Row(HotRow_));
  // Set after CloseSubList above, because hiding a visible child resets OpenRow_ to -1.
  OpenRow_ = HotRow_;
  SubList_->SizeToPanel();
  // Showing the child can take activation away from this window, which would then hide itself and
  // its child, so the flag is cleared before ShowBeside.
  if (Mine) Mine->SetHideOnDeactivate(false);
  SubList_->ShowBeside(this, Row(HotRow_)->Bounds, 2);
}

void TATBPopupPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TATBCustomPopupPanel::MouseMove(Shift, X, Y);
  const Integer R = RowAt(X, Y);
  // Over a margin R is -1 and the last row stays hot, so the highlight does not flicker between
  // rows.
  if (R >= 0 && R != HotRow_ && !Shift.Contains(ssLeft)) {
    SetHotRow(R);
    OpenSubList();
  }
}

void TATBPopupPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TATBCustomPopupPanel::MouseUp(Button, Shift, X, Y);
  const Integer R = RowAt(X, Y);
  if (R >= 0) ClickRow(R);
}

void TATBPopupPanel::WndProc(TMessage& M) {
  TATBCustomPopupPanel::WndProc(M);
  // With a list open the pointer is probably on its way into it. Clearing the hot row then would
  // close that list through SetHotRow.
  if (M.Msg == CM_MOUSELEAVE && OpenRow_ < 0) SetHotRow(-1);
}

void TATBPopupPanel::Paint() {
  TATBCustomPopupPanel::Paint();
  TCanvas* C = GetCanvas();
  TRect Inner = GetClientRect();
  Inner = Rect(Inner.Left + LeftMargin_, Inner.Top + TopMargin_, Inner.Right - LeftMargin_, Inner.Bottom - TopMargin_);
  // The strip starts with no width and grows by the icon bar, the image column or both; if neither
  // is on, nothing is painted. It comes before the rows so that a hot row's fill covers it.
  TRect Strip = Rect(Inner.Left, Inner.Top, Inner.Left, Inner.Bottom);
  if (Styler_) {
    TIconBar* IB = Styler_->GetIconBar();
    if (ShowIconBar_) {
      Strip.Right += IB->GetSize() + (ShowImages_ ? ImageWidth_ : 0);
      ImageColorTo_ = IB->GetColorTo();
    } else if (ShowImages_) {
      ImageColor_ = IB->GetColor();
      ImageColorTo_ = IB->GetColorTo();
      Strip.Right += ImageWidth_;
    }
    if (Strip.Right > Strip.Left) {
      // A gradient needs both colours. If one is clNone the strip gets the plain first colour, and
      // if that one is clNone it stays unpainted.
      if (IB->GetColor() == clNone || IB->GetColorTo() == clNone) {
        C->GetBrush()->SetColor(IB->GetColor());
        C->GetPen()->SetColor(IB->GetColor());
        if (IB->GetColor() != clNone) C->Rectangle(Strip);
      } else {
        PaintGradientBand(C, IB->GetColor(), IB->GetColorTo(), true, Strip, 40);
      }
    }
  }
  for (Integer I = 0; I < RowCount(); ++I) PaintRow(C, I);
}

void TATBPopupPanel::PaintCheck(TCanvas* C, const TRect& R, bool Hot) {
  if (!Styler_) return;
  // A hot row takes its check colours from the selected item, so the tick's box suits the
  // highlight behind it.
  TCheckRadioBar* Src = Hot ? static_cast<TCheckRadioBar*>(Styler_->GetSelectedItem())
                            : static_cast<TCheckRadioBar*>(Styler_->GetIconBar());
  const TColor Col = Src->GetCheckColor(), ColTo = Src->GetCheckColorTo();
  if (Col != clNone && ColTo != clNone) PaintGradientBand(C, Col, ColTo, true, R, 16);
  else if (Col != clNone) {
    C->GetBrush()->SetColor(Col);
    C->GetPen()->SetColor(Col);
    C->Rectangle(R);
  }
  const TColor Frame = Hot ? Styler_->GetSelectedItem()->GetBorderColor() : Styler_->GetIconBar()->GetCheckBorder();
  if (Frame != clNone) {
    // A clear brush lets Rectangle draw the frame without wiping out the fill just made; the solid
    // style is put back for the next caller.
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(Frame);
    C->Rectangle(R);
    C->GetBrush()->SetStyle(bsSolid);
  }
  TBitmap* G = Styler_->GetGlyphs()->GetCheck();
  if (G && !G->GetEmpty())
    C->Draw(R.Left + (R.Width() - G->GetWidth()) / 2, R.Top + (R.Height() - G->GetHeight()) / 2, G);
}

void TATBPopupPanel::PaintImage(TCanvas* C, TControl* Control, const TRect& Cell) {
  TCustomImageList* IL = nullptr;
  Integer Index = -1;
  if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(Control)) {
    if (auto* W = dynamic_cast<TATBPopupWindow*>(GetParent()); W && W->GetAdvToolBar()) IL = W->GetAdvToolBar()->GetImages();
    Index = B->GetImageIndex();
    // A linked action wins over the button: its index replaces the button's own, and its action
    // list's images replace the toolbar's if it has any. A null Control matches neither cast and
    // leaves the cell empty.
    if (auto* A = dynamic_cast<TCustomAction*>(B->GetAction()); A && A->GetActionList()) {
      Index = A->GetImageIndex();
      if (A->GetActionList()->GetImages()) IL = A->GetActionList()->GetImages();
    }
    DrawListImageOr(C, IL, Index, B->GetGlyph(), Cell);
  } else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(Control)) {
    IL = G->GetImages();
    Index = G->GetImageIndex();
    DrawListImageOr(C, IL, Index, G->GetPicture(), Cell);
  }
}

// Paints from back to front: highlight, check cell, image cell, caption, submenu arrow. TextX
// moves right past each column in use, so the caption starts after the last one.
void TATBPopupPanel::PaintRow(TCanvas* C, Integer Index) {
  TATBMenuItem* R = Row(Index);
  const TRect B = R->Bounds;
  const bool Hot = Index == HotRow_;
  if (Hot && Styler_) {
    TSelectedItem* S = Styler_->GetSelectedItem();
    if (S->GetColor() == clNone || S->GetColorTo() == clNone) {
      C->GetBrush()->SetColor(S->GetColor());
      C->GetPen()->SetColor(S->GetColor());
      if (S->GetColor() != clNone) C->Rectangle(B);
    } else {
      PaintGradientBand(C, S->GetColor(), S->GetColorTo(), S->GetGradientDirection() == gdHorizontal, B, 40);
    }
    if (S->GetBorderColor() != clNone) {
      C->GetBrush()->SetStyle(bsClear);
      C->GetPen()->SetColor(S->GetBorderColor());
      C->Rectangle(B);
      C->GetBrush()->SetStyle(bsSolid);
    }
  }
  Integer TextX = B.Left;
  if (ShowIconBar_ && Styler_) {
    const TRect Cell = Rect(B.Left, B.Top, B.Left + Styler_->GetIconBar()->GetSize(), B.Bottom);
    TextX = Cell.Right;
    // In a checkable row the icon cell is kept for the tick. Other rows use it for their image,
    // but just when there is no image column, or the image would appear twice.
    if (R->Checkable) {
      if (R->Checked && R->Enabled) PaintCheck(C, Rect(Cell.Left + 1, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 1), Hot);
    } else if (!ShowImages_) {
      PaintImage(C, R->Data, Cell);
    }
  }
  if (ShowImages_) {
    const TRect Cell = Rect(TextX, B.Top, TextX + ImageWidth_, B.Bottom);
    PaintImage(C, R->Data, Cell);
    TextX = Cell.Right;
  }
  C->GetFont()->Assign(GetFont());
  // The caption is drawn without a background so the highlight or strip stays visible behind it.
  C->GetBrush()->SetStyle(bsClear);
  TRect TR = Rect(TextX + 4, B.Top, B.Right, B.Bottom);
  DrawText(C, R->Caption, TR, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  C->GetBrush()->SetStyle(bsSolid);
  if (R->HasChildren() && Styler_) {
    TBitmap* G = Styler_->GetGlyphs()->GetSubMenu();
    if (G && !G->GetEmpty()) {
      // Centres the arrow near the right edge. For a row from 2 to 24 that ends at 100, M is 10,
      // CY is 13 and CX is 93, so an 8x8 glyph is drawn at (89, 9).
      const Integer M = (B.Top + B.Bottom - 5) / 2;
      const Integer CX = ((B.Right - 8) + (B.Right - 5)) / 2, CY = (M + M + 6) / 2;
      C->Draw(CX - G->GetWidth() / 2, CY - G->GetHeight() / 2, G);
    }
  }
}

// ---- window ----

void TATBPopupWindow::HideOnTimer() {
  CloseUp();
  // Makes the timer fire once per deactivation.
  HideTimer_->SetEnabled(false);
  if (OnDeActivateHide) OnDeActivateHide(this);
}

TATBPopupWindow* TATBPopupWindow::CreateNew(TComponent* AOwner) {
  auto* W = new TATBPopupWindow(AOwner);
  W->PopupPanel_ = new TATBPopupPanel(W);
  W->PopupPanel_->SetParent(W);
  return W;
}

TATBPopupWindow::~TATBPopupWindow() {
  Destroying();
  // The panel is a component owned by the window and is freed by the base class, after the member
  // Root_ has gone, so it must let go of the rows first.
  if (PopupPanel_) PopupPanel_->SetRootItem(nullptr);
}

void TATBPopupWindow::CreateRootItem() {
  // The assignment frees the old tree while the panel still points into it, so the new root has to
  // be handed over at once.
  Root_ = std::make_unique<TATBMenuItem>();
  if (PopupPanel_) PopupPanel_->SetRootItem(Root_.get());
}

void TATBPopupWindow::SetRowControl(TATBMenuItem* Row, TControl* Control) {
  Row->Data = Control;
  // Asks to be told when the control is freed; Notification then clears the row. A control stored
  // in Data without this could leave a dangling pointer.
  if (Control) Control->FreeNotification(this);
}

namespace {
bool ForgetControl(TATBMenuItem* Item, const TComponent* Control) {
  bool Found = false;
  for (Integer I = 0; I < Item->Count(); ++I) {
    TATBMenuItem* R = Item->Items(I);
    if (R->Data == Control) {
      R->Data = nullptr;
      Found = true;
    }
    // The recursive call stands first so that an earlier match cannot short-circuit it: one
    // control may sit in several rows, and all of them must be cleared.
    Found = ForgetControl(R, Control) || Found;
  }
  return Found;
}
}  // namespace

void TATBPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TToolBarPopupForm::Notification(AComponent, Operation);
  if (Operation == opRemove && Root_ && ForgetControl(Root_.get(), AComponent) && PopupPanel_ &&
      !InState(csDestroying))
    PopupPanel_->Invalidate();
}

void TATBPopupWindow::SizeToPanel() { TToolBarPopupForm::SizeToPanel(PopupPanel_); }

void TATBPopupWindow::CloseUp() {
  // Closes the lists below before hiding this one; each child does the same for its own.
  if (PopupPanel_) PopupPanel_->ResetRows();
  Hide();
}

void TATBPopupWindow::WndProc(TMessage& M) {
  // WM_ACTIVATE is handled wholly here and does not reach the base class.
  if (M.Msg != WM_ACTIVATE) {
    TToolBarPopupForm::WndProc(M);
    return;
  }
  if (LoWord(M.WParam) != WA_INACTIVE) {
    if (PopupPanel_ && PopupPanel_->CanFocus()) PopupPanel_->SetFocus();
    // Keeps the owning window's caption looking active while the popup has the activation.
    KeepCaptionActive(AdvToolBar_ && AdvToolBar_->HandleAllocated() ? AdvToolBar_->GetHandle() : CreatorWindow());
  } else {
    HideAfterDeactivate();
  }
}
