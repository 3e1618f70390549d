// The dock panel: toolbars docked in rows along one side of a form, the rows' layout and the
// moves a toolbar's new bounds turn into.

#include "toolbars/AdvToolBar.h"

namespace {

// Bounds set by the rows never call back into the panel.
void LockedBounds(TAdvCustomToolBar* T, Integer L, Integer Tp, Integer W, Integer H) {
  // The former lock state is put back, not simply cleared, so calls made while a caller already
  // holds the lock leave it locked, also when SetBounds throws.
  const bool Was = T->GetSizeLock();
  T->SetSizeLock(true);
  try {
    T->SetBounds(L, Tp, W, H);
  } catch (...) {
    T->SetSizeLock(Was);
    throw;
  }
  T->SetSizeLock(Was);
}

}  // namespace

// ---- panel ----

TAdvDockPanel::TAdvDockPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // Forgets any control or component of its owner that leaves, linked or not.
  SetSiblingNotices(true);
  ControlStyle.Include(csAcceptsControls);
  ControlStyle.Exclude(csCaptureMouse);
  ControlStyle.Exclude(csClickEvents);
  ControlStyle.Exclude(csOpaque);
  BackgroundBitmap_ = std::make_unique<TBitmap>();
  // Goes straight to the base class, since the panel's own SetAlign uses ToolBars_ and Rows_,
  // which do not exist yet.
  TControl::SetAlign(alTop);
  Align_ = daTop;
  InternalStyler_ = new TCustomAdvToolBarStyler(this);
  InternalStyler_->SetName("InternalStyler");
  InternalStyler_->AddControl(this);
  InternalStyler_->SetSubComponent(true);
  Rows_ = std::make_unique<TRowCollection>(this);
  ToolBars_ = std::make_unique<TDbgList<TAdvCustomToolBar*>>();
  HiddenToolBars_ = std::make_unique<TDbgList<TAdvCustomToolBar*>>();
  Persistence_ = std::make_unique<AdvToolBar::TPersistence>(this);
  Persistence_->OnChange = [this](TObject*) { PersistenceChanged(); };
  SetDoubleBuffered(true);
}

TAdvDockPanel::~TAdvDockPanel() {
  // A store that cannot be written costs the layout, never the shutdown.
  if (Persistence_->GetEnabled() && !InState(csDesigning)) {
    try {
      // Saved before anything is torn down, while rows and toolbars can still be read.
      SaveLayout();
    } catch (const Exception&) {
    }
  }
  // From here on Notification and LayoutRows see csDestroying and return at once, so the steps
  // below cannot start a new layout.
  Destroying();
  if (ToolBarStyler_) ToolBarStyler_->RemoveControl(this);
  // The toolbars outlive our lists only as long as it takes the framework to free them.
  for (Integer I = 0; I < ToolBars_->GetCount(); ++I) {
    TAdvCustomToolBar* T = ToolBars_->GetItems(I);
    // Clears the back pointers, as the toolbars may live on for a while and must not call into a
    // dead panel.
    if (T->DockPanel_ == this) T->DockPanel_ = nullptr;
    if (T->LastDockPanel_ == this) T->LastDockPanel_ = nullptr;
  }
  Rows_.reset();
  ToolBars_.reset();
  HiddenToolBars_.reset();
  BackgroundBitmap_.reset();
}

// The lock applies at run time and after loading. Before LoadComplete_ is set, rows may still be
// created freely to hold the streamed toolbars.
bool TAdvDockPanel::HeightLocked() const { return LockHeight_ && !InState(csDesigning) && LoadComplete_; }

void TAdvDockPanel::Loaded() {
  TCustomControl::Loaded();
  // Toolbars streamed in with the form, by their stored places.
  std::vector<TAdvCustomToolBar*> Sorted;
  const bool Horz = IsHorizontal();
  for (Integer I = 0; I < ToolBars_->GetCount(); ++I) {
    TAdvCustomToolBar* T = ToolBars_->GetItems(I);
    if (Rows_->IndexOfToolBar(T) >= 0) continue;  // placed already
    // An insertion sort by the coordinate across the rows, then by the one along them. In a
    // horizontal panel, toolbars at top/left 2/100, 30/4 and 2/4 come out as 2/4, 2/100, 30/4.
    // Equal places keep their list order.
    const Integer A1 = Horz ? T->GetTop() : T->GetLeft(), A2 = Horz ? T->GetLeft() : T->GetTop();
    size_t At = Sorted.size();
    for (size_t J = 0; J < Sorted.size(); ++J) {
      const Integer B1 = Horz ? Sorted[J]->GetTop() : Sorted[J]->GetLeft();
      const Integer B2 = Horz ? Sorted[J]->GetLeft() : Sorted[J]->GetTop();
      if (B1 > A1 || (B1 == A1 && B2 > A2)) {
        At = J;
        break;
      }
    }
    Sorted.insert(Sorted.begin() + static_cast<std::ptrdiff_t>(At), T);
  }
  for (TAdvCustomToolBar* T : Sorted) {
    // The stored place is read first because AddToolBar moves the toolbar to the start of its new
    // row.
    const Integer L = T->GetLeft(), Tp = T->GetTop();
    Rows_->Add()->AddToolBar(T);
    // Through the toolbar's own SetBounds, so toolbars stored in one row merge.
    T->SetBounds(L, Tp, T->GetWidth(), T->GetHeight());
  }
  // The saved layout first: the height lock holds only once it is in place.
  if (Persistence_->GetEnabled() && !InState(csDesigning)) LoadLayout();
  LoadComplete_ = true;
}

void TAdvDockPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (InState(csDestroying) || Operation != opRemove || !AComponent) return;
  if (ToolBarStyler_ && AComponent == static_cast<TComponent*>(ToolBarStyler_)) {
    // The styler is half gone: forget it without calling it.
    ToolBarStyler_ = nullptr;
    // With the pointer already null, SetToolBarStyler skips RemoveControl on the dying styler but
    // still refreshes the toolbars, the popup menu and the panel.
    SetToolBarStyler(nullptr);
    return;
  }
  ForgetToolBar(AComponent);
}

void TAdvDockPanel::ForgetToolBar(TComponent* ToolBar) {
  if (!Rows_) return;
  // Compares addresses and calls nothing on the component, which may be partly destroyed by now.
  auto Same = [ToolBar](TAdvCustomToolBar* T) { return static_cast<TComponent*>(T) == ToolBar; };
  bool Known = false;
  // Runs backwards, as do the loops below, so that a deletion does not shift entries still to be
  // visited.
  for (Integer R = Rows_->GetCount() - 1; R >= 0; --R) {
    TRowCollectionItem* Row = Rows_->Items(R);
    for (Integer I = Row->Count() - 1; I >= 0; --I)
      if (Same(Row->At(I))) {
        Row->RowToolBars_->Delete(I);
        Known = true;
      }
  }
  for (auto* L : {ToolBars_.get(), HiddenToolBars_.get()})
    for (Integer I = L->GetCount() - 1; I >= 0; --I)
      if (Same(L->GetItems(I))) {
        L->Delete(I);
        Known = true;
      }
  // Notices come for unrelated components too; those must not cause a layout.
  if (!Known) return;
  // A panel of locked height keeps its empty rows, since its set of rows is fixed.
  if (!HeightLocked())
    for (Integer R = Rows_->GetCount() - 1; R >= 0; --R)
      if (Rows_->Items(R)->Count() == 0) Rows_->Delete(R);
  if (!InState(csLoading)) Rows_->LayoutRows();
}

void TAdvDockPanel::SetParent(TWinControl* AParent) {
  // Neither a dock panel nor a toolbar can hold a dock panel; the call throws before the parent
  // changes.
  if (dynamic_cast<TAdvDockPanel*>(AParent) || dynamic_cast<TAdvCustomToolBar*>(AParent))
    throw Exception("Invalid Parent");
  TCustomControl::SetParent(AParent);
}

void TAdvDockPanel::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Runs after the base class has handled the message, so the rows are laid out with the new size.
  if (Message.Msg == WM_SIZE && Rows_ && !InState(csDestroying)) Rows_->LayoutRows();
}

void TAdvDockPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The old size is kept to tell real changes. LayoutRows sets the panel's size through
  // UpdateDockSize and so comes back here; once the size no longer changes the cycle ends.
  const Integer OldWidth = GetWidth(), OldHeight = GetHeight();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A panel without a window (its form not shown yet) is resized without a WM_SIZE: its rows
  // still take its new size, or a toolbar growing later fills the room of the old one.
  if (!HandleAllocated() && (GetWidth() != OldWidth || GetHeight() != OldHeight) && Rows_ && !InState(csLoading) &&
      !InState(csDestroying))
    Rows_->LayoutRows();
}

void TAdvDockPanel::SetAlign(TDockAlign Value) {
  if (Value == Align_) return;
  Align_ = Value;
  // Indexed by TDockAlign, so the order of the entries must follow that enumeration.
  static const TAlign Framework[] = {alLeft, alTop, alRight, alBottom};
  for (Integer I = 0; I < ToolBars_->GetCount(); ++I) ToolBars_->GetItems(I)->SetPosition(Value);
  TControl::SetAlign(Framework[Value]);
  // The rows run the other way now, whether or not the size changed.
  Rows_->LayoutRows();
}

void TAdvDockPanel::SetAlign(TAlign Value) {
  switch (Value) {
    case alLeft: SetAlign(daLeft); break;
    case alTop: SetAlign(daTop); break;
    case alRight: SetAlign(daRight); break;
    case alBottom: SetAlign(daBottom); break;
    // Alignments without a docking side go to the base class and leave Align_, and with it the
    // direction of the rows, as it was.
    default: TControl::SetAlign(Value); break;
  }
}

// The value counts while the panel has no rows; UpdateDockSize otherwise takes the size from the
// last row. Zero and negative values are ignored.
void TAdvDockPanel::SetMinimumSize(Integer Value) {
  if (Value <= 0 || Value == MinimumSize_) return;
  MinimumSize_ = Value;
  if (!InState(csDesigning)) Rows_->UpdateDockSize();
}

void TAdvDockPanel::SetUseRunTimeHeight(bool Value) {
  if (Value == UseRunTimeHeight_) return;
  UseRunTimeHeight_ = Value;
  Rows_->LayoutRows();
}

// Returns the toolbar's index within its row, not the row's index, or -1 when it was refused. With
// the height locked it must join an existing row; otherwise it gets a new one.
Integer TAdvDockPanel::AddToolBar(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar) return -1;
  Integer Row = -1;
  if (HeightLocked()) {
    // Looked up before anything is changed, so a refused toolbar is left untouched.
    Row = FindRowWithRoom(ToolBar);
    if (Row < 0) return -1;
  }
  // The link is off while the position changes, so the toolbar cannot reach this panel through it
  // before it has a row.
  ToolBar->DockPanel_ = nullptr;
  ToolBar->SetPosition(Align_);
  ToolBar->DockPanel_ = this;
  AdvToolBar::TPersistence* P = ToolBar->GetPersistence();
  P->SetEnabled(Persistence_->GetEnabled());
  P->SetKey(Persistence_->GetKey());
  P->SetLocation(Persistence_->GetLocation());
  if (ToolBars_->IndexOf(ToolBar) < 0) ToolBars_->Add(ToolBar);
  // Told when it goes, whoever owns it.
  FreeNotification(ToolBar);
  if (HeightLocked()) return Rows_->Items(Row)->AddToolBar(ToolBar);
  // During loading the toolbar is just listed; Loaded gives it a row once all stored places are
  // known.
  if (InState(csLoading)) return 0;
  return Rows_->Add()->AddToolBar(ToolBar);
}

void TAdvDockPanel::RemoveToolBar(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar) return;
  if (!InState(csLoading)) {
    Integer R = ToolBar->GetRowIndex();
    // The toolbar's stored row index can be out of date, so it is trusted only if that row really
    // holds the toolbar; otherwise all rows are searched.
    if (R < 0 || R >= Rows_->GetCount() || Rows_->Items(R)->GetRowToolBars().IndexOf(ToolBar) < 0)
      R = Rows_->IndexOfToolBar(ToolBar);
    if (R >= 0) Rows_->Items(R)->RemoveToolBar(ToolBar, true);
  }
  ToolBars_->Remove(ToolBar);
  HiddenToolBars_->Remove(ToolBar);
  ToolBar->RowIndex_ = -1;
}

// Turns bounds a toolbar is about to take into a move between or within rows. The arguments are
// rewritten to what the rows allow, and the rows' own changes go through LockedBounds so they do
// not return here.
void TAdvDockPanel::ToolBarBoundsChanging(TAdvCustomToolBar* ToolBar, int& ALeft, int& ATop, int& AWidth,
                                          int& AHeight) {
  if (InState(csLoading) || !ToolBar || !ToolBar->GetVisible()) return;
  // Only a toolbar in one of our rows is steered by them.
  if (Rows_->IndexOfToolBar(ToolBar) < 0) return;
  // The move across rows comes first because it can change the row, and the move along it must
  // work on the row the toolbar ended up in. That is why the index is read again below.
  if (IsHorizontal()) Rows_->MoveToolBarAcrossRows(ToolBar, ATop, AHeight);
  else Rows_->MoveToolBarAcrossRows(ToolBar, ALeft, AWidth);
  const Integer R = ToolBar->GetRowIndex();
  if (R < 0 || R >= Rows_->GetCount() || Rows_->Items(R)->GetRowToolBars().IndexOf(ToolBar) < 0) return;
  if (IsHorizontal()) Rows_->Items(R)->MoveToolBarInRow(ToolBar, ALeft, AWidth);
  else Rows_->Items(R)->MoveToolBarInRow(ToolBar, ATop, AHeight);
}

void TAdvDockPanel::ToolBarVisibilityChanged(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar) return;
  if (ToolBar->GetVisible()) HiddenToolBars_->Remove(ToolBar);
  else if (HiddenToolBars_->IndexOf(ToolBar) < 0) HiddenToolBars_->Add(ToolBar);
  Rows_->ToolBarVisibilityChanged(ToolBar);
}

void TAdvDockPanel::ToolBarFullSizeChanged(TAdvCustomToolBar* ToolBar) { Rows_->ToolBarFullSizeChanged(ToolBar); }

Integer TAdvDockPanel::FindRowWithRoom(TAdvCustomToolBar* ToolBar) const {
  const Integer N = Rows_->GetCount();
  // Rows count from the top or left, so this starts at the row farthest from the docked edge: the
  // last one for a panel at the top or left, the first one at the bottom or right.
  if (Align_ == daLeft || Align_ == daTop) {
    for (Integer I = N - 1; I >= 0; --I)
      if (Rows_->Items(I)->CanAddToolBar(ToolBar)) return I;
  } else {
    for (Integer I = 0; I < N; ++I)
      if (Rows_->Items(I)->CanAddToolBar(ToolBar)) return I;
  }
  return -1;
}

void TAdvDockPanel::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  // Null is let through even when no styler is set, which Notification relies on for its refresh.
  if (Value && Value == ToolBarStyler_) return;
  // The internal styler keeps the panel registered from the constructor on, so it is not
  // unregistered here.
  if (ToolBarStyler_ && ToolBarStyler_ != InternalStyler_) ToolBarStyler_->RemoveControl(this);
  ToolBarStyler_ = Value;
  if (Value) Value->AddControl(this);
  if (!InState(csDestroying) && !InState(csLoading))
    for (Integer I = 0; I < ToolBars_->GetCount(); ++I) {
      TAdvCustomToolBar* T = ToolBars_->GetItems(I);
      // The flag keeps its value; the setter is called for its effect, now that the panel's styler
      // is another one.
      T->SetParentStyler(T->GetParentStyler());
    }
  // Assigns the same menu again so that it receives the new styler's menu styler.
  SetPopupMenu(GetPopupMenu());
  Invalidate();
}

void TAdvDockPanel::StylerChanged(Integer Code) {
  if (InState(csDestroying)) return;
  SetColor(GetStyler()->GetDockColor()->GetColor());
  if (Code == tscMenuStyler) SetPopupMenu(GetPopupMenu());
  Invalidate();
}

void TAdvDockPanel::SetPopupMenu(TPopupMenu* Value) {
  TControl::SetPopupMenu(Value);
  if (auto* M = dynamic_cast<TAdvPopupMenu*>(Value))
    if (GetStyler()) M->SetMenuStyler(GetStyler()->GetActiveMenuStyler());
}

void TAdvDockPanel::Paint() {
  TCustomAdvToolBarStyler* S = GetStyler();
  // Everything is drawn into a bitmap of the panel's size and copied in one step at the end, so
  // half-painted states do not show.
  BackgroundBitmap_->SetSize(GetWidth(), GetHeight());
  const TRect R = GetClientRect();
  TCanvas* C = BackgroundBitmap_->GetCanvas();
  TGradientBackground* Dock = S->GetDockColor();
  if (Dock->GetColorTo() == clNone) {
    C->GetPen()->SetColor(Dock->GetColor());
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Dock->GetColor());
    C->Rectangle(R);
  } else {
    PaintGradientBand(C, Dock->GetColor(), Dock->GetColorTo(), Dock->GetDirection() == AdvToolBar::gdHorizontal, R,
                      Dock->GetSteps());
  }
  TBitmap* Pic = S->GetBackGround();
  if (Pic && !Pic->GetEmpty()) {
    const Integer PW = Pic->GetWidth(), PH = Pic->GetHeight();
    switch (S->GetBackGroundDisplay()) {
      case AdvToolBar::bdTile:
        // Tiles start one pixel inside the panel. At a width of 100 a picture 40 wide is drawn at
        // X = 1, 41 and 81.
        for (Integer Y = 1; Y < GetHeight() - 2; Y += PH)
          for (Integer X = 1; X < GetWidth() - 2; X += PW) C->Draw(X, Y, Pic);
        break;
      case AdvToolBar::bdCenter:
        C->Draw((GetWidth() - PW) / 2, (GetHeight() - PH) / 2, Pic);
        break;
      case AdvToolBar::bdStretch:
        C->StretchDraw(Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2), Pic);
        break;
    }
  }
  GetCanvas()->Draw(0, 0, BackgroundBitmap_.get());
}

// ---- rows ----

TRowCollection::TRowCollection(TAdvDockPanel* Owner)
    : TCollection(TCollection::ItemsOf<TRowCollectionItem>(), Owner), Owner_(Owner) {}

TRowCollectionItem* TRowCollection::Add() {
  auto* R = static_cast<TRowCollectionItem*>(TCollection::Add());
  // Gives the empty row its bounds right away; AddToolBar reads the row's start from them to place
  // the first toolbar.
  LayoutRows();
  return R;
}

TRowCollectionItem* TRowCollection::Insert(Integer Index) {
  auto* R = static_cast<TRowCollectionItem*>(TCollection::Insert(Index));
  LayoutRows();
  return R;
}

TRowCollectionItem* TRowCollection::Items(Integer Index) const {
  if (Index >= GetCount()) throw EListError("Index out of bounds in list read access");
  return static_cast<TRowCollectionItem*>(GetItem(Index));
}

Integer TRowCollection::IndexOfToolBar(TAdvCustomToolBar* ToolBar) const {
  for (Integer I = 0; I < GetCount(); ++I)
    if (Items(I)->GetRowToolBars().IndexOf(ToolBar) >= 0) return I;
  return -1;
}

void TRowCollection::MoveToolBarToRow(TAdvCustomToolBar* ToolBar, Integer Index) {
  if (Index < 0 || Index >= GetCount()) throw Exception("Invalid Row Index");
  // A move to the same row, or to one that cannot take the toolbar, is silently dropped, while a
  // bad index throws.
  if (!ToolBar || Index == ToolBar->GetRowIndex() || !Items(Index)->CanAddToolBar(ToolBar)) return;
  TRowCollectionItem* Target = Items(Index);
  const Integer OldIndex = ToolBar->GetRowIndex();
  TRowCollectionItem* Old = OldIndex >= 0 && OldIndex < GetCount() ? Items(OldIndex) : nullptr;
  // The old row is kept until the toolbar has arrived. Deleting it sooner would shift the row
  // indexes in the middle of the move.
  if (Old) Old->RemoveToolBar(ToolBar, false);
  Target->AddToolBar(ToolBar);
  if (Old) DeleteRowIfEmpty(Old);
}

void TRowCollection::DeleteRowIfEmpty(TRowCollectionItem* Row) {
  if (!Row || Row->Count() > 0 || Owner_->HeightLocked()) return;
  // Deleting a collection item also takes it out of its collection, so the remaining rows close up
  // and need a new layout.
  delete Row;
  LayoutRows();
}

// Callers use this for a toolbar that shares its row, so the old row survives the removal and
// Index still means the same place. An index past the end appends.
void TRowCollection::MoveToNewRow(TAdvCustomToolBar* ToolBar, Integer Index) {
  const Integer Old = ToolBar->GetRowIndex();
  if (Old >= 0 && Old < GetCount()) Items(Old)->RemoveToolBar(ToolBar, true);
  TRowCollectionItem* Row = Index >= GetCount() ? Add() : Insert(Index);
  Row->AddToolBar(ToolBar);
}

// Stacks the rows across the panel and lays out each one, then fits the panel to them. Bounds
// include the gap after the row, so each row begins where the one before ends: with a gap of 1 and
// two rows of 26, they span 1 to 28 and 28 to 55. MoveToolBarAcrossRows therefore finds no dead
// zone between rows.
void TRowCollection::LayoutRows() {
  if (!Owner_ || Owner_->InState(csDestroying)) return;
  const Integer Inset = Owner_->GetRowInset();
  if (Owner_->IsHorizontal()) {
    Integer Y = RowGap;
    for (Integer I = 0; I < GetCount(); ++I) {
      TRowCollectionItem* R = Items(I);
      R->SetRowBounds(Rect(Inset, Y, Owner_->GetWidth() - Inset, Y + R->RowSize() + RowGap));
      R->LayoutRow();
      Y += R->RowSize() + RowGap;
    }
  } else {
    Integer X = RowGap;
    for (Integer I = 0; I < GetCount(); ++I) {
      TRowCollectionItem* R = Items(I);
      R->SetRowBounds(Rect(X, Inset, X + R->RowSize() + RowGap, Owner_->GetHeight() - Inset));
      R->LayoutRow();
      X += R->RowSize() + RowGap;
    }
  }
  UpdateDockSize();
}

void TRowCollection::UpdateDockSize() {
  TAdvDockPanel* P = Owner_;
  // With the height locked the rows have to live with the size the panel has.
  if (!P || P->HeightLocked()) return;
  const bool Design = P->InState(csDesigning) && !P->GetUseRunTimeHeight();
  const Integer N = GetCount();
  Integer S;
  if (P->IsHorizontal()) {
    const Integer M = P->GetEndMargin();
    if (N == 0) S = Design ? 2 * M + 13 : P->GetMinimumSize();
    else S = Items(N - 1)->GetRowBounds().Bottom + M + (Design ? 13 : 0);
    // A panel at the bottom grows upwards in a single SetBounds. At top 400 and height 30, a
    // needed 58 moves the top to 372 and the lower edge stays at 430.
    if (P->GetAlign() == daBottom && S > P->GetHeight())
      P->SetBounds(P->GetLeft(), P->GetTop() - (S - P->GetHeight()), P->GetWidth(), S);
    else
      P->SetHeight(S);
  } else {
    const Integer M = P->GetRowInset();
    if (N == 0) S = Design ? 2 * M + 13 : P->GetMinimumSize();
    else S = Items(N - 1)->GetRowBounds().Right + M + (Design ? 13 : 0);
    // The same for a panel on the right, which grows to the left.
    if (P->GetAlign() == daRight && S > P->GetWidth())
      P->SetBounds(P->GetLeft() - (S - P->GetWidth()), P->GetTop(), S, P->GetHeight());
    else
      P->SetWidth(S);
  }
}

void TRowCollection::ToolBarFullSizeChanged(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar) return;
  const Integer Old = ToolBar->GetRowIndex();
  if (Old < 0 || Old >= GetCount()) return;
  // Takes the toolbar out and gives it a row of its own at the old index. If others stay behind,
  // their row moves down by one; if the old row was empty and got deleted, the index may now equal
  // the count, hence the test below.
  Items(Old)->RemoveToolBar(ToolBar, true);
  TRowCollectionItem* Row = Old >= GetCount() ? Add() : Insert(Old);
  Row->AddToolBar(ToolBar);
  Row->LayoutRow();
}

void TRowCollection::ToolBarVisibilityChanged(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar) return;
  if (!ToolBar->GetVisible()) {
    const Integer R = ToolBar->GetRowIndex();
    if (R >= 0 && R < GetCount()) Items(R)->RemoveToolBar(ToolBar, true);
    return;
  }
  // Already in a row, so there is nothing to place.
  if (IndexOfToolBar(ToolBar) >= 0) return;
  Integer Joined;
  if (Owner_->GetLockHeight() && GetCount() > 0) Joined = Items(GetCount() - 1)->AddToolBar(ToolBar);
  else Joined = Add()->AddToolBar(ToolBar);
  if (Joined < 0) {
    // No room in a locked panel: it stays hidden rather than float in no row.
    ToolBar->SetVisible(false);
  }
}

// Decides from the wanted cross position whether the toolbar stays, splits off or changes rows.
// For a row with top 28: 23 to 25 splits a shared toolbar into a new row above, 31 to 33 into one
// below, less than 22 seeks an upper row and more than 33 a lower one. Anything else snaps back to
// 28. Cross returns the position really reached.
void TRowCollection::MoveToolBarAcrossRows(TAdvCustomToolBar* ToolBar, Integer& Cross, Integer& Thickness) {
  const Integer Own = ToolBar->GetRowIndex();
  if (Own < 0 || Own >= GetCount()) return;
  const bool Horz = Owner_->IsHorizontal();
  auto Top = [Horz](const TRect& R) { return Horz ? R.Top : R.Left; };
  auto Bottom = [Horz](const TRect& R) { return Horz ? R.Bottom : R.Right; };
  auto CrossOf = [Horz](TAdvCustomToolBar* T) { return Horz ? T->GetTop() : T->GetLeft(); };
  TRowCollectionItem* Row = Items(Own);
  const TRect R = Row->GetRowBounds();
  const bool Shared = Row->Count() > 1;
  const bool MayAdd = !Owner_->HeightLocked();
  if (Cross >= Top(R) - 5 && Cross <= Top(R) - 3 && Shared) {
    // With the height locked no row can be added, so the toolbar stays and Cross is set back to
    // its present place.
    if (MayAdd) MoveToNewRow(ToolBar, Own);
    Cross = CrossOf(ToolBar);
  } else if (Cross < Top(R) - 6 && Own > 0) {
    for (Integer I = 0; I < GetCount(); ++I) {
      if (I == Own) continue;
      const TRect B = Items(I)->GetRowBounds();
      if (Top(B) <= Cross && Cross < Bottom(B)) {
        TRowCollectionItem* Target = Items(I);
        // A target that refuses, because a full-size toolbar is involved, is not joined; a new row
        // is put in its place and pushes it down.
        if (Target->CanAddToolBar(ToolBar)) {
          MoveToolBarToRow(ToolBar, I);
        } else if (MayAdd) {
          // The target's index may shift when the old row goes.
          Row->RemoveToolBar(ToolBar, true);
          Insert(Target->GetIndex())->AddToolBar(ToolBar);
        }
        break;
      }
    }
    Cross = CrossOf(ToolBar);
  } else if (Cross >= Top(R) + 3 && Cross <= Top(R) + 5 && Shared) {
    if (MayAdd) MoveToNewRow(ToolBar, Own + 1);
    Cross = CrossOf(ToolBar);
  } else if (Cross > Top(R) + 5 && Own < GetCount() - 1) {
    for (Integer I = Own + 1; I < GetCount(); ++I) {
      // Takes the first lower row that ends beyond the pointer. Below the last row nothing matches
      // and the toolbar stays.
      if (Cross < Bottom(Items(I)->GetRowBounds())) {
        TRowCollectionItem* Target = Items(I);
        if (Target->CanAddToolBar(ToolBar)) {
          MoveToolBarToRow(ToolBar, I);
        } else if (MayAdd) {
          Row->RemoveToolBar(ToolBar, true);
          // Read after the removal, which may have deleted the old row and moved the target up by
          // one.
          const Integer After = Target->GetIndex() + 1;
          (After >= GetCount() ? Add() : Insert(After))->AddToolBar(ToolBar);
        }
        break;
      }
    }
    Cross = CrossOf(ToolBar);
  } else {
    if (Horz && Owner_->InState(csDesigning) && Own == GetCount() - 1 && Shared && Cross > Top(R) + 5 && MayAdd)
      MoveToNewRow(ToolBar, GetCount());
    // The index is read again because the design-time step above may have moved the toolbar to a
    // new row.
    const Integer Now = ToolBar->GetRowIndex();
    Cross = Top(Items(Now >= 0 && Now < GetCount() ? Now : Own)->GetRowBounds());
  }
  const Integer Current = Horz ? ToolBar->GetHeight() : ToolBar->GetWidth();
  // A new thickness is applied under the lock, then all rows are laid out, since it can change
  // this row's size and shift the rows after it.
  if (Thickness != Current) {
    if (Horz) LockedBounds(ToolBar, ToolBar->GetLeft(), ToolBar->GetTop(), ToolBar->GetWidth(), Thickness);
    else LockedBounds(ToolBar, ToolBar->GetLeft(), ToolBar->GetTop(), Thickness, ToolBar->GetHeight());
    LayoutRows();
  }
}

// ---- one row ----

TRowCollectionItem::TRowCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection), RowToolBars_(std::make_unique<TDbgList<TAdvCustomToolBar*>>()) {}

TRowCollectionItem::~TRowCollectionItem() = default;

TRowCollection* TRowCollectionItem::Rows() const { return static_cast<TRowCollection*>(GetCollection()); }
TAdvDockPanel* TRowCollectionItem::Panel() const { return Rows()->GetDockPanel(); }
bool TRowCollectionItem::Horz() const { return Panel()->IsHorizontal(); }
TAdvCustomToolBar* TRowCollectionItem::At(Integer I) const { return RowToolBars_->GetItems(I); }
// Pos and Len measure along the row: left and width in a horizontal panel, top and height in a
// vertical one. Written in these terms, the layout below serves both directions.
Integer TRowCollectionItem::Pos(TAdvCustomToolBar* T) const { return Horz() ? T->GetLeft() : T->GetTop(); }
Integer TRowCollectionItem::Len(TAdvCustomToolBar* T) const { return Horz() ? T->GetWidth() : T->GetHeight(); }
Integer TRowCollectionItem::RowStart() const { return Horz() ? RowBounds_.Left : RowBounds_.Top; }
Integer TRowCollectionItem::RowEnd() const { return Horz() ? RowBounds_.Right : RowBounds_.Bottom; }

void TRowCollectionItem::SetPos(TAdvCustomToolBar* T, Integer V) const {
  if (Horz()) LockedBounds(T, V, T->GetTop(), T->GetWidth(), T->GetHeight());
  else LockedBounds(T, T->GetLeft(), V, T->GetWidth(), T->GetHeight());
}

void TRowCollectionItem::SetLen(TAdvCustomToolBar* T, Integer V) const {
  if (Horz()) LockedBounds(T, T->GetLeft(), T->GetTop(), V, T->GetHeight());
  else LockedBounds(T, T->GetLeft(), T->GetTop(), T->GetWidth(), V);
}

void TRowCollectionItem::SetCross(TAdvCustomToolBar* T, Integer V) const {
  if (Horz()) LockedBounds(T, T->GetLeft(), V, T->GetWidth(), T->GetHeight());
  else LockedBounds(T, V, T->GetTop(), T->GetWidth(), T->GetHeight());
}

void TRowCollectionItem::MoveRange(Integer A, Integer B, Integer D) const {
  if (D == 0) return;
  for (Integer K = A; K <= B; ++K) SetPos(At(K), Pos(At(K)) + D);
}

Integer TRowCollectionItem::RowSize() const {
  // The thickest toolbar sets the row's size, but an empty or thin row still takes 26.
  Integer S = 26;
  const bool H = Horz();
  for (Integer I = 0; I < Count(); ++I) S = std::max(S, H ? At(I)->GetHeight() : At(I)->GetWidth());
  return S;
}

// A full-size toolbar does not share a row. Free length is not tested, because LayoutRow shrinks
// toolbars to make room.
bool TRowCollectionItem::CanAddToolBar(TAdvCustomToolBar* ToolBar) const {
  if (Count() == 0) return true;
  if (At(0)->GetFullSize()) return false;
  return !(ToolBar && ToolBar->GetFullSize());
}

void TRowCollectionItem::SizeFullSize(TAdvCustomToolBar* T) const {
  const Integer G = Rows()->ToolBarGap;
  const Integer V = (RowEnd() - RowStart()) - 2 * G;
  TSizeConstraints* C = T->GetConstraints();
  if (Horz()) {
    // The minimum is dropped first so that the new maximum does not fall below the old minimum, as
    // it would when a row shrinks from 400 to 300. Both then end at V, which pins the length.
    C->SetMinWidth(0);
    C->SetMaxWidth(V);
    C->SetMinWidth(V);
  } else {
    C->SetMinHeight(0);
    C->SetMaxHeight(V);
    C->SetMinHeight(V);
  }
  SetLen(T, V);
}

Integer TRowCollectionItem::AddToolBar(TAdvCustomToolBar* ToolBar) {
  // Null, a toolbar already in this row and one that may not join all give -1 and change nothing.
  if (!ToolBar || RowToolBars_->IndexOf(ToolBar) >= 0 || !CanAddToolBar(ToolBar)) return -1;
  const Integer Index = RowToolBars_->Add(ToolBar);
  const Integer G = Rows()->ToolBarGap;
  if (ToolBar->GetFullSize()) {
    SizeFullSize(ToolBar);
    ToolBar->UpdateHiddenControls();
  } else {
    TAdvCustomToolBar* Prev = Index > 0 ? At(Index - 1) : nullptr;
    // Starts the toolbar one gap after its predecessor, or one gap into the row; LayoutRows then
    // settles any overrun.
    SetPos(ToolBar, (Prev ? Pos(Prev) + Len(Prev) : RowStart()) + G);
  }
  ToolBar->RowIndex_ = GetIndex();
  Rows()->LayoutRows();
  return Index;
}

void TRowCollectionItem::RemoveToolBar(TAdvCustomToolBar* ToolBar, bool DeleteIfEmpty) {
  // The toolbar's RowIndex_ is not touched here, so it can name a former row until the toolbar is
  // added again or the panel resets it.
  if (RowToolBars_->Remove(ToolBar) < 0) return;
  LayoutRow();
  if (DeleteIfEmpty) Rows()->DeleteRowIfEmpty(this);  // may free this row: nothing after it
}

// Free room between two neighbours beyond the required gap; a null P stands for the row's start
// and a null Q for its end. With a gap of 2, P at 2 with length 100 and Q at 110 leave 6. A
// negative result means they overlap or stand too close.
Integer TRowCollectionItem::Gap(TAdvCustomToolBar* P, TAdvCustomToolBar* Q) const {
  const Integer G = Rows()->ToolBarGap;
  if (P && Q) return Pos(Q) - (Pos(P) + Len(P)) - G;
  if (P) return RowEnd() - (Pos(P) + Len(P) + G);
  if (Q) return Pos(Q) - RowStart() - G;
  return 0;
}

void TRowCollectionItem::PullIntoGaps(Integer I, Integer& E) const {
  for (Integer K = I; K >= 0 && E < 0; --K) {
    const Integer G = std::min(Gap(K > 0 ? At(K - 1) : nullptr, At(K)), -E);
    if (G > 0) {
      MoveRange(K, I, -G);
      E += G;
    }
  }
}

void TRowCollectionItem::ShrinkInPlace(Integer I, Integer& E) const {
  for (Integer K = I; K >= 0 && E < 0; --K) {
    const Integer S = std::min(-E, At(K)->GetShrinkRoom());
    if (S >= 1) {
      SetLen(At(K), Len(At(K)) - S);
      MoveRange(K + 1, I, -S);
      E += S;
    }
  }
}

// Two passes. The first goes through the toolbars from the start, letting each grow into free room
// or give way to its successor; the second removes remaining overlaps and overrun at the row's
// end. Positions are changed under the size lock.
void TRowCollectionItem::LayoutRow() {
  const Integer N = Count();
  const Integer G = Rows()->ToolBarGap;
  const Integer Own = GetIndex();
  for (Integer I = 0; I < N; ++I) {
    TAdvCustomToolBar* T = At(I);
    SetCross(T, Horz() ? RowBounds_.Top : RowBounds_.Left);
    if (T->GetRowIndex() != Own) T->RowIndex_ = Own;
    // A full-size toolbar is alone in its row, so it fills the row and the first pass ends.
    if (I == 0 && T->GetFullSize()) {
      SizeFullSize(T);
      SetPos(T, RowStart() + G);
      break;
    }
    Integer E = Gap(T, I + 1 < N ? At(I + 1) : nullptr);
    if (E > 0) {
      // Free room after T goes to T first, then to the toolbars before it. Each one that grows
      // pushes those between it and T to the right.
      for (Integer K = I; K >= 0; --K) {
        const Integer Gr = std::min(At(K)->GetGrowRoom(), E);
        if (Gr > 0) {
          SetLen(At(K), Len(At(K)) + Gr);
          MoveRange(K + 1, I, Gr);
        }
        E -= Gr;
        if (E <= 0) break;
      }
    } else if (E < 0) {
      // Sliding comes before shrinking, so toolbars lose length only when there is no free room
      // left to use.
      PullIntoGaps(I, E);
      ShrinkInPlace(I, E);
    }
    Integer F = T->GetGrowRoom();
    for (Integer K = I; K >= 0 && F > 0; --K) {
      const Integer L = std::min(Gap(K > 0 ? At(K - 1) : nullptr, At(K)), F);
      if (L >= 1) {
        TAdvCustomToolBar* TK = At(K);
        if (Horz()) LockedBounds(TK, TK->GetLeft() - L, TK->GetTop(), TK->GetWidth() + L, TK->GetHeight());
        else LockedBounds(TK, TK->GetLeft(), TK->GetTop() - L, TK->GetWidth(), TK->GetHeight() + L);
        MoveRange(K + 1, I, -L);
        F -= L;
      }
    }
  }
  for (Integer J = 0; J < N; ++J) {
    if (J == 0) {
      const Integer D = Gap(nullptr, At(0));
      // D is negative here, so subtracting it pushes the toolbar right to its required gap; the
      // same goes for B below, where an overlap of 5 moves the next toolbar by 5.
      if (D < 0) SetPos(At(0), Pos(At(0)) - D);
    }
    if (J == N - 1) {
      Integer D = Gap(At(J), nullptr);
      if (D < 0) {
        // The pushes above may have driven the last toolbar past the row's end, so it is brought
        // back here.
        PullIntoGaps(J, D);
        ShrinkInPlace(J, D);
      }
    } else {
      const Integer B = Gap(At(J), At(J + 1));
      if (B < 0) SetPos(At(J + 1), Pos(At(J + 1)) - B);
    }
  }
}

// Handles one requested change, and a new position takes precedence over a new length. Position
// and Length come in as wished and go out as what the row allowed, with neighbours already moved
// or resized to suit.
void TRowCollectionItem::MoveToolBarInRow(TAdvCustomToolBar* ToolBar, Integer& Position, Integer& Length) {
  const Integer Idx = RowToolBars_->IndexOf(ToolBar);
  if (Idx < 0) throw Exception("Invalid ToolBar Index");
  const Integer N = Count();
  const Integer G = Rows()->ToolBarGap;
  const Integer P = Pos(ToolBar), W = Len(ToolBar);
  auto Before = [this](Integer K) { return K > 0 ? At(K - 1) : nullptr; };
  auto After = [this, N](Integer K) { return K + 1 < N ? At(K + 1) : nullptr; };
  auto RoomBefore = [&]() {
    Integer Sum = 0;
    for (Integer K = Idx; K >= 0; --K) Sum += Gap(Before(K), At(K));
    return Sum;
  };
  if (Position < P) {
    if (Position < RowStart() + G) Position = RowStart() + G;
    Integer D = P - Position;
    // The first toolbar has no neighbour on that side, so the clamped position stands as it is.
    if (Idx == 0) return;
    // Uses up the gaps on the left, nearest first, carrying the toolbars in between along. For a
    // move of 10 with gaps of 4 and 20, the toolbar moves 4 alone and then 6 together with its
    // neighbour.
    for (Integer K = Idx; K >= 0; --K) {
      Integer Gp = Gap(Before(K), At(K));
      if (Gp >= 1) {
        Gp = std::min(Gp, D);
        D -= Gp;
        MoveRange(K, Idx, -Gp);
      }
      if (D < 1) break;
    }
    if (D > 0 && Gap(At(N - 1), nullptr) < 1) {
      for (Integer K = Idx - 1; K >= 0; --K) {
        Integer Grow = 0;
        for (Integer M = Idx; M < N; ++M) Grow += At(M)->GetGrowRoom();
        // An earlier toolbar shrinks by no more than the move still needs and than the toolbars
        // from Idx on can take up.
        Integer S = std::min({At(K)->GetShrinkRoom(), D, Grow});
        D -= S;
        if (S > 0) {
          SetLen(At(K), Len(At(K)) - S);
          MoveRange(K + 1, Idx - 1, -S);
          for (Integer M = Idx; M < N && S > 0; ++M) {
            const Integer T = std::min(At(M)->GetGrowRoom(), S);
            TAdvCustomToolBar* TM = At(M);
            if (Horz()) LockedBounds(TM, TM->GetLeft() - T, TM->GetTop(), TM->GetWidth() + T, TM->GetHeight());
            else LockedBounds(TM, TM->GetLeft(), TM->GetTop() - T, TM->GetWidth(), TM->GetHeight() + T);
            S -= T;
          }
        }
        if (D <= 0) break;
      }
    }
    if (D > 0 && !ToolBar->InState(csLoading)) {
      // Swaps with the left neighbour once the wanted place comes within 5 of its start. With the
      // neighbour at 100 and the toolbar at 160, a remaining 56 asks for 104 and swaps; 50 asks
      // for 110 and does not.
      if (Pos(At(Idx - 1)) + 5 >= Pos(ToolBar) - D) {
        TAdvCustomToolBar* Left = At(Idx - 1);
        RowToolBars_->Delete(Idx - 1);
        // The deletion moved the dragged toolbar down to Idx - 1, so inserting at Idx puts the
        // neighbour right after it; LayoutRow then corrects the positions.
        RowToolBars_->Insert(Idx, Left);
        LayoutRow();
      }
    }
    // Reports the place really reached, which may fall short of the wish.
    Position = Pos(ToolBar);
    Length = Len(ToolBar);
  } else if (Position > P) {
    Integer D = Position - P;
    for (Integer K = Idx; K < N; ++K) {
      Integer Gp = Gap(At(K), After(K));
      if (Gp > 0) {
        Gp = std::min(Gp, D);
        D -= Gp;
        MoveRange(Idx, K, Gp);
      }
      if (D <= 0) break;
    }
    // Neighbours are resized only when the toolbars up to this one are packed without free room;
    // if the loop above moved it, there is a gap before it now.
    if (D > 0 && RoomBefore() <= 0) {
      Integer Grow = 0;
      for (Integer M = 0; M < Idx; ++M) Grow += At(M)->GetGrowRoom();
      // The move is cut to what the toolbars before it can take up by growing: with 30 wanted and
      // 12 of grow room, 12 remain.
      D = std::min(D, Grow);
      for (Integer H = N - 1; H >= Idx && D > 0; --H) {
        Integer S = std::min(At(H)->GetShrinkRoom(), D);
        D -= S;
        if (S > 0) {
          TAdvCustomToolBar* TH = At(H);
          if (Horz()) LockedBounds(TH, TH->GetLeft() + S, TH->GetTop(), TH->GetWidth() - S, TH->GetHeight());
          else LockedBounds(TH, TH->GetLeft(), TH->GetTop() + S, TH->GetWidth(), TH->GetHeight() - S);
          MoveRange(Idx + 1, H - 1, S);
          for (Integer M = Idx - 1; M >= 0 && S > 0; --M) {
            const Integer T = std::min(At(M)->GetGrowRoom(), S);
            SetLen(At(M), Len(At(M)) + T);
            MoveRange(M + 1, Idx - 1, T);
            S -= T;
          }
        }
      }
    }
    Position = Pos(ToolBar);
    Length = Len(ToolBar);
  } else if (Length < W) {
    // A toolbar alone in a horizontal row is laid out again, which may let it grow back into the
    // room; in other cases the shorter length stands.
    if (Horz() && N == 1) {
      LayoutRow();
      Length = Len(ToolBar);
    }
  } else if (Length > W) {
    Integer D = Length - W;
    // Grows into the gaps after the toolbar, nearest first. For 10 more with gaps of 4 and 20, it
    // takes 4, then pushes its neighbour 6 to the right and takes those too.
    for (Integer K = Idx; K < N; ++K) {
      Integer Gp = Gap(At(K), After(K));
      if (Gp >= 1) {
        Gp = std::min(Gp, D);
        D -= Gp;
        MoveRange(Idx + 1, K, Gp);
        SetLen(ToolBar, Len(ToolBar) + Gp);
      }
      if (D < 1) break;
    }
    // What is still wanted comes from the gaps before it: the toolbar slides left and lengthens by
    // the same amount, so its far end stays put. The neighbours keep their lengths, and growth
    // stops when the gaps are used up.
    if (D > 0 && RoomBefore() > 0) {
      for (Integer K = Idx; K >= 0; --K) {
        Integer Gp = Gap(Before(K), At(K));
        if (Gp >= 1) {
          Gp = std::min(Gp, D);
          D -= Gp;
          MoveRange(K, Idx, -Gp);
          SetLen(ToolBar, Len(ToolBar) + Gp);
        }
        if (D < 1) break;
      }
    }
    Position = Pos(ToolBar);
    Length = Len(ToolBar);
  }
}
