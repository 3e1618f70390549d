// The grid's settings objects: their setters with effects and their Assign rules. A source of
// another class is ignored by every Assign here.
#include "grid/AdvGrid.h"

namespace {
// One value for the whole process, not one per grid: SetRTFDropEnabled and GetRTFDropEnabled reach
// the same flag whichever settings object is involved.
bool RTFDropEnabled = false;
}  // namespace

void SetRTFDropEnabled(bool Value) { RTFDropEnabled = Value; }
bool GetRTFDropEnabled() { return RTFDropEnabled; }

// ---- TMouseActions ----

bool TMouseActions::Designing() const { return Grid_ && Grid_->InState(csDesigning); }

// The flag also matters to the sort: while it is on, a column 0 cell without properties is no
// longer taken to be free of a check box, so its cell type is asked for instead.
void TMouseActions::SetHotmailRowSelect(bool V) {
  HotmailRowSelect_ = V;
  if (Grid_) Grid_->Invalidate();
}

// The three disjunct modes exclude each other at design time only. At run time a setter leaves the
// other two alone, so rows and columns can both be on; IsCellSelected then tests rows first and
// never gets to the column test.
void TMouseActions::SetDisjunctRowSelect(bool V) {
  DisjunctRowSelect_ = V;
  if (V && Designing()) DisjunctColSelect_ = DisjunctCellSelect_ = false;
}

void TMouseActions::SetDisjunctColSelect(bool V) {
  DisjunctColSelect_ = V;
  if (V && Designing()) DisjunctRowSelect_ = DisjunctCellSelect_ = false;
}

void TMouseActions::SetDisjunctCellSelect(bool V) {
  DisjunctCellSelect_ = V;
  if (V && Designing()) DisjunctRowSelect_ = DisjunctColSelect_ = false;
}

// Writes the fields directly instead of going through the setters, so the disjunct flags arrive in
// the combination the source holds, even at design time, and no repaint is asked for here.
void TMouseActions::Assign(TPersistent* Source) {
  // The cast also yields null for a null Source, so that case returns here as well, before
  // anything is changed.
  auto* S = dynamic_cast<TMouseActions*>(Source);
  if (!S) return;
  ColSelect_ = S->ColSelect_;
  RowSelect_ = S->RowSelect_;
  AllSelect_ = S->AllSelect_;
  DirectEdit_ = S->DirectEdit_;
  DirectComboDrop_ = S->DirectComboDrop_;
  DirectDateDrop_ = S->DirectDateDrop_;
  DisjunctRowSelect_ = S->DisjunctRowSelect_;
  DisjunctColSelect_ = S->DisjunctColSelect_;
  DisjunctCellSelect_ = S->DisjunctCellSelect_;
  AllColumnSize_ = S->AllColumnSize_;
  AllRowSize_ = S->AllRowSize_;
  CaretPositioning_ = S->CaretPositioning_;
  SizeFixedCol_ = S->SizeFixedCol_;
  FixedRowsEdit_ = S->FixedRowsEdit_;
  FixedColsEdit_ = S->FixedColsEdit_;
  RangeSelectAndEdit_ = S->RangeSelectAndEdit_;
  NoAutoRangeScroll_ = S->NoAutoRangeScroll_;
  PreciseCheckBoxCheck_ = S->PreciseCheckBoxCheck_;
  CheckAllCheck_ = S->CheckAllCheck_;
  NodeAllExpandContract_ = S->NodeAllExpandContract_;
  MoveRowOnNodeClick_ = S->MoveRowOnNodeClick_;
  RowSelectPersistent_ = S->RowSelectPersistent_;
  SelectOnRightClick_ = S->SelectOnRightClick_;
  NoScrollOnPartialRow_ = S->NoScrollOnPartialRow_;
  WheelIncrement_ = S->WheelIncrement_;
  WheelAction_ = S->WheelAction_;
  AutoSizeColOnDblClick_ = S->AutoSizeColOnDblClick_;
}

// ---- TNavigation ----

void TNavigation::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TNavigation*>(Source);
  // The copy goes through the class's assignment operator rather than a list of fields, unlike the
  // Assign of TMouseActions above.
  if (S) *this = *S;
}

// ---- TColumnSize ----

void TColumnSize::SetStretch(bool V) {
  // Stored before the call below because ApplyColumnStretch reads the flag back through
  // GetStretch. When V is false that call leaves the widths as they are; it does not bring back
  // the width from before the stretch.
  Stretch_ = V;
  // Without a parent only the flag is kept. TAdvStringGrid::SizeChanged applies it when the column
  // or row count next changes under a parent.
  if (Grid_ && Grid_->GetParent()) Grid_->ApplyColumnStretch(StretchColumn_);
}

// ---- TGrouping ----

void TGrouping::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGrouping*>(Source);
  if (!S) return;
  // Plain field copies: nothing here repaints or notifies, so a caller that needs the new colours
  // on screen has to see to that itself.
  HeaderColor_ = S->HeaderColor_;
  HeaderColorTo_ = S->HeaderColorTo_;
  HeaderTextColor_ = S->HeaderTextColor_;
  HeaderUnderline_ = S->HeaderUnderline_;
  MergeHeader_ = S->MergeHeader_;
  MergeSummary_ = S->MergeSummary_;
  SummaryColor_ = S->SummaryColor_;
  SummaryColorTo_ = S->SummaryColorTo_;
  SummaryTextColor_ = S->SummaryTextColor_;
  SummaryLine_ = S->SummaryLine_;
}

// ---- TDragDropSettings ----

void TDragDropSettings::SetOleDropRTF(bool V) {
  // Two things change here: the process-wide switch, where the last call from any settings object
  // decides, and this object's own field, which keeps what was asked of this object.
  SetRTFDropEnabled(V);
  OleDropRTF_ = V;
}

void TDragDropSettings::SetOleDropTarget(bool V) {
  // Stored before the early return, so a value set at design time or without a grid is kept.
  // UpdateDropTarget is passed no value, which is another reason for the field to be up to date
  // first.
  OleDropTarget_ = V;
  if (!Grid_ || Grid_->InState(csDesigning)) return;
  Grid_->UpdateDropTarget();
}

// ---- TBalloonSettings ----

void TBalloonSettings::SetEnable(bool V) {
  // The field changes before the event, so a handler that reads it sees the new value. The event
  // comes on every call, even when V equals the old value.
  Enable_ = V;
  if (OnEnableChange) OnEnableChange(this);
}

void TBalloonSettings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TBalloonSettings*>(Source);
  if (!S) return;
  // Enable_ is copied below as a field, not through SetEnable, so OnEnableChange is not raised by
  // an Assign. The handler itself is not copied either.
  TextColor_ = S->TextColor_;
  BackgroundColor_ = S->BackgroundColor_;
  InitialDelay_ = S->InitialDelay_;
  AutoHideDelay_ = S->AutoHideDelay_;
  ReshowDelay_ = S->ReshowDelay_;
  Enable_ = S->Enable_;
}

// ---- TShowModified ----

void TShowModified::SetColor(TColor V) {
  // As with SetEnable above, the new colour is in place when the handler runs, and setting the
  // same colour again still calls it.
  Color_ = V;
  if (OnChange) OnChange(this);
}

void TShowModified::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TShowModified*>(Source);
  if (!S) return;
  // Copied without raising OnChange. Enabled_ decides whether SwapRows and the sort carry the
  // modified flags along with the rows, so taking it over changes that behaviour from the next
  // exchange on.
  Color_ = S->Color_;
  Enabled_ = S->Enabled_;
}

// ---- Drag scrolling ----

void TDragScrollDelays::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDragScrollDelays*>(Source);
  if (S) *this = *S;
}

void TDragScrollMargins::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDragScrollMargins*>(Source);
  if (S) *this = *S;
}

void TDragScrollOptions::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDragScrollOptions*>(Source);
  if (!S) return;
  // The nested objects are filled through their own Assign rather than replaced, so a pointer to
  // this object's margins or delays stays good.
  Margins_.Assign(&S->Margins_);
  Delays_.Assign(&S->Delays_);
  Active_ = S->Active_;
}

// ---- TGridProgressAppearance ----

void TGridProgressAppearance::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridProgressAppearance*>(Source);
  if (!S) return;
  // The whole-object copy below also overwrites OnChange with the source's handler. It is saved
  // here and put back before Changed() runs; otherwise this object would from then on report to
  // whoever listens to the source.
  TNotifyEvent Keep = OnChange;
  *this = *S;
  OnChange = Keep;
  Changed();
}

// ---- THTMLSettings ----

void THTMLSettings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<THTMLSettings*>(Source);
  if (!S) return;
  // The column widths belong to this object and must outlast the whole-object copy, so they are
  // set aside here and put back after it. Any further field that should stay with its owner needs
  // the same treatment.
  std::vector<Integer> Keep = ColWidths_;
  *this = *S;
  ColWidths_ = Keep;
}

// ---- TPrintSettings ----

TPrintSettings::TPrintSettings(TAdvStringGrid* AGrid) : Grid_(AGrid) {}

// Grid_ is not among the copied fields, so the settings stay tied to the grid given to the
// constructor.
void TPrintSettings::Assign(TPersistent* Source) {
  // Only print settings are copied; any other source leaves these as they are.
  auto* S = dynamic_cast<TPrintSettings*>(Source);
  if (!S) return;
  Time_ = S->Time_;
  Date_ = S->Date_;
  PageNr_ = S->PageNr_;
  Title_ = S->Title_;
  PageNumSep_ = S->PageNumSep_;
  DateFormat_ = S->DateFormat_;
  // The fonts, and the title lines further down, are copied by content into this object's own
  // instances. Later changes to the source's fonts or lines do not show up here.
  Font_.Assign(&S->Font_);
  HeaderFont_.Assign(&S->HeaderFont_);
  FooterFont_.Assign(&S->FooterFont_);
  FixedFont_.Assign(&S->FixedFont_);
  Borders_ = S->Borders_;
  BorderStyle_ = S->BorderStyle_;
  TitleText_ = S->TitleText_;
  TitleLines_.Assign(&S->TitleLines_);
  Centered_ = S->Centered_;
  RepeatFixedRows_ = S->RepeatFixedRows_;
  RepeatFixedCols_ = S->RepeatFixedCols_;
  FooterSize_ = S->FooterSize_;
  HeaderSize_ = S->HeaderSize_;
  LeftSize_ = S->LeftSize_;
  RightSize_ = S->RightSize_;
  ColumnSpacing_ = S->ColumnSpacing_;
  RowSpacing_ = S->RowSpacing_;
  TitleSpacing_ = S->TitleSpacing_;
  Orientation_ = S->Orientation_;
  PagePrefix_ = S->PagePrefix_;
  PageSuffix_ = S->PageSuffix_;
  FixedHeight_ = S->FixedHeight_;
  UseFixedHeight_ = S->UseFixedHeight_;
  FixedWidth_ = S->FixedWidth_;
  UseFixedWidth_ = S->UseFixedWidth_;
  FitToPage_ = S->FitToPage_;
  NoAutoSize_ = S->NoAutoSize_;
  PrintGraphics_ = S->PrintGraphics_;
  JobName_ = S->JobName_;
  NoAutoSizeRow_ = S->NoAutoSizeRow_;
  PageNumberOffset_ = S->PageNumberOffset_;
  MaxPagesOffset_ = S->MaxPagesOffset_;
  UseDisplayFont_ = S->UseDisplayFont_;
  UseDefaultOrientation_ = S->UseDefaultOrientation_;
}

