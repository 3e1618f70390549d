// The panel group: stacks the panels placed on it and scrolls them when they do not fit.
#include <algorithm>

#include "controls/AdvPanel.h"
#include "platform/framework/StdCtrls.h"

// Lays out child panels as rows of columns or as one horizontal strip, and drives a scroll bar
// whose position shifts the whole layout. Two workers share the job: UpdateScrollBar measures the
// panels and sets up the bar, and ArrangePanels reads the bar's visibility, thickness and position
// to place them. A movement of the bar comes back through ScrollChanged, which arranges again. An
// UpdateCount_ above zero stops both workers, Arranging_ stops a nested layout, and a null
// ScrollBar_ stops both during destruction.
TAdvPanelGroup::TAdvPanelGroup(TComponent* AOwner)
    : TAdvPanel(AOwner), DefaultPanel_(std::make_unique<TAdvPanelSettings>()) {
  // Owned by the group itself, not by the form, so it never shows up among the form's components.
  ScrollBar_ = new TScrollBar(nullptr);
  ScrollBar_->SetParent(this);
  ScrollBar_->SetAlign(alRight);
  ScrollBar_->SetKind(sbVertical);
  ScrollBar_->SetPosition(0);
  ScrollBar_->SetVisible(false);
  ScrollBar_->SetLargeChange(20);
  ScrollBar_->SetSmallChange(2);
  ScrollBar_->SetTabStop(false);
  // Hooked up last, so the settings above cannot call ScrollChanged.
  ScrollBar_->OnChange = [this](TObject* Sender) { ScrollChanged(Sender); };
}

TAdvPanelGroup::~TAdvPanelGroup() {
  // The panels belong to their form: hand them out of the group before the framework frees the
  // children with their parent; only the bar is ours.
  Panels_.clear();
  // ChildPanels returns a copy, so taking panels away from the group does not disturb this loop.
  for (TCustomAdvPanel* P : ChildPanels()) P->SetParent(nullptr);
  TScrollBar* Bar = ScrollBar_;
  ScrollBar_ = nullptr;  // the bar's removal re-aligns the group
  Bar->OnChange = nullptr;
  delete Bar;
}

void TAdvPanelGroup::SetGroupStyle(TGroupStyle V) {
  if (V == GroupStyle_) return;
  GroupStyle_ = V;
  UpdateScrollBar();
  ArrangePanels();
}

// Zero and negative values are ignored because Columns_ is a divisor in RowHeights and
// ArrangeVertical. The bar is measured before the layout, which subtracts its width.
void TAdvPanelGroup::SetColumns(Integer V) {
  if (V <= 0) return;
  Columns_ = V;
  UpdateScrollBar();
  ArrangePanels();
  UpdateScrollBar();
}

void TAdvPanelGroup::SetHorzPadding(Integer V) {
  if (V == HorzPadding_) return;
  HorzPadding_ = V;
  ArrangePanels();
}

void TAdvPanelGroup::SetVertPadding(Integer V) {
  if (V == VertPadding_) return;
  VertPadding_ = V;
  ArrangePanels();
}

void TAdvPanelGroup::SetDefaultPanel(TAdvPanelSettings* V) { DefaultPanel_->Assign(V); }

// An unmatched call leaves the count at zero. Reaching zero runs no layout by itself; the next
// call to UpdateScrollBar or ArrangePanels does.
void TAdvPanelGroup::EndUpdate() {
  if (UpdateCount_ > 0) --UpdateCount_;
}

void TAdvPanelGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TAdvPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A plain move changes neither size, so the panels are arranged only when the group really grew
  // or shrank.
  if (GetWidth() != GroupWidth_ || GetHeight() != GroupHeight_) ArrangePanels();
  GroupWidth_ = GetWidth();
  GroupHeight_ = GetHeight();
}

// ArrangePanels does nothing while csLoading is set, so the layout held back during loading is
// made up here.
void TAdvPanelGroup::Loaded() {
  TAdvPanel::Loaded();
  // A width change forces a layout pass of the framework.
  SetWidth(GetWidth() + 1);
  SetWidth(GetWidth() - 1);
  UpdateScrollBar();
  ArrangePanels();
  RebuildPanelList();
}

void TAdvPanelGroup::AlignControls(TControl* AControl, TRect& R) {
  TAdvPanel::AlignControls(AControl, R);
  UpdateScrollBar();
}

void TAdvPanelGroup::WndProc(TMessage& M) {
  TAdvPanel::WndProc(M);
  if (M.Msg == WM_SIZE && ScrollBar_) UpdateScrollBar();
}

void TAdvPanelGroup::CollapsChanged() {
  ArrangePanels();
  UpdateScrollBar();
}

void TAdvPanelGroup::PanelChanged() {
  UpdateScrollBar();
  ArrangePanels();
}

// Only the sign of the delta counts: with the small change of 2 from the constructor, one call
// moves the bar by 4. The event is reported as handled even when the bar is hidden.
bool TAdvPanelGroup::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
  int Step = 2 * ScrollBar_->GetSmallChange();
  if (WheelDelta < 0)
    ScrollBar_->SetPosition(ScrollBar_->GetPosition() + Step);
  else if (WheelDelta > 0)
    ScrollBar_->SetPosition(ScrollBar_->GetPosition() - Step);
  return true;
}

void TAdvPanelGroup::ScrollChanged(TObject*) {
  // The last useful position shows the final page: with a maximum of 500 and a page of 300, a
  // position of 450 is pulled back to 200.
  int Last = ScrollBar_->GetMax() - ScrollBar_->GetPageSize();
  if (ScrollBar_->GetPosition() > Last) ScrollBar_->SetPosition(std::max(0, Last));
  ArrangePanels();
}

// Child order, hidden panels included. The cast drops the scroll bar and other controls that are
// not panels.
std::vector<TCustomAdvPanel*> TAdvPanelGroup::ChildPanels() const {
  std::vector<TCustomAdvPanel*> L;
  for (int i = 0; i < GetControlCount(); ++i)
    if (auto* P = dynamic_cast<TCustomAdvPanel*>(GetControls(i))) L.push_back(P);
  return L;
}

// With two columns and visible heights 50, 80 and 30 the result is 80 and 30. A row whose panels
// are all hidden keeps the -1 mark and is left out, while a visible panel of height 0 still makes
// a row.
std::vector<int> TAdvPanelGroup::RowHeights() const {
  std::vector<TCustomAdvPanel*> L = ChildPanels();
  std::vector<int> Rows;
  int RowHeight = -1;
  for (size_t k = 0; k < L.size(); ++k) {
    if (L[k]->GetVisible()) RowHeight = std::max(RowHeight, L[k]->GetHeight());
    if ((k + 1) % Columns_ == 0 || k + 1 == L.size()) {
      if (RowHeight >= 0) Rows.push_back(RowHeight);
      RowHeight = -1;
    }
  }
  return Rows;
}

void TAdvPanelGroup::RebuildPanelList() { Panels_ = ChildPanels(); }

// Stretches the panel across the group but keeps its place along the stacking axis, because the
// layout sorts by that coordinate.
void TAdvPanelGroup::PlaceNewPanel(TCustomAdvPanel* P) {
  if (GroupStyle_ == gsVertical)
    P->SetBounds(HorzPadding_, std::max(P->GetTop(), VertPadding_), GetWidth() - 2 * HorzPadding_, P->GetHeight());
  else
    P->SetBounds(std::max(P->GetLeft(), HorzPadding_), VertPadding_, P->GetWidth(), GetHeight() - 2 * VertPadding_);
}

void TAdvPanelGroup::UpdateScrollBar() {
  if (UpdateCount_ > 0 || !ScrollBar_) return;
  bool Vertical = GroupStyle_ == gsVertical;
  ScrollBar_->SetKind(Vertical ? sbVertical : sbHorizontal);
  ScrollBar_->SetAlign(Vertical ? alRight : alBottom);
  if (Vertical)
    ScrollBar_->SetWidth(16);
  else
    ScrollBar_->SetHeight(16);
  // The total starts with one padding and adds another after each row or panel. With padding 5 and
  // rows of 80 and 30 it is 125, so a group 100 high needs the bar.
  int Total = Vertical ? VertPadding_ : HorzPadding_;
  if (Vertical) {
    for (int Row : RowHeights()) Total += Row + VertPadding_;
  } else {
    for (TCustomAdvPanel* P : ChildPanels())
      if (P->GetVisible()) Total += P->GetWidth() + HorzPadding_;
  }
  int Extent = Vertical ? GetHeight() : GetWidth();
  bool Needed = Extent < Total && Total > 0;
  // While everything fits, the range and position stay as they were; the layout ignores the
  // position of a hidden bar.
  if (Needed) {
    if (ScrollBar_->GetPosition() > Total) ScrollBar_->SetPosition(Total);
    ScrollBar_->SetMax(Total);
    ScrollBar_->SetPageSize(Extent);
    ScrollBar_->SetLargeChange(Extent / 3);
  }
  ScrollBar_->SetVisible(Extent < Total);
}

void TAdvPanelGroup::ArrangePanels() {
  if (InState(csLoading) || Arranging_ || UpdateCount_ > 0 || !ScrollBar_) return;
  Arranging_ = true;
  if (GroupStyle_ == gsVertical)
    ArrangeVertical();
  else
    ArrangeHorizontal();
  Arranging_ = false;
}

namespace {

// Bubble sort, ascending by key, ending with the first pass that swaps nothing. The comparison
// must stay strict: with >= two equal keys would swap forever.
template <typename Key>
void SortPanels(std::vector<TCustomAdvPanel*>& L, Key K) {
  // Neighbour swaps keep panels on the same line in child order.
  bool Swapped = true;
  while (Swapped) {
    Swapped = false;
    for (size_t i = 0; i + 1 < L.size(); ++i)
      if (K(L[i]) > K(L[i + 1])) {
        std::swap(L[i], L[i + 1]);
        Swapped = true;
      }
  }
}

}  // namespace

void TAdvPanelGroup::RepaintPanels(const std::vector<TCustomAdvPanel*>& L) {
  for (TCustomAdvPanel* P : L) {
    // Undoes the WM_SETREDRAW 0 that the layout sent to the visible panels; without it they would
    // stay frozen.
    if (ScrollSmooth_ && P->GetVisible()) P->Perform(WM_SETREDRAW, 1);
    P->Repaint();
    for (int i = 0; i < P->GetControlCount(); ++i) {
      auto* W = dynamic_cast<TWinControl*>(P->GetControls(i));
      if (!W || !W->GetVisible()) continue;
      W->Perform(WM_SETREDRAW, 0);
      W->Perform(WM_SETREDRAW, 1);
      W->Repaint();
    }
  }
  Repaint();
}

void TAdvPanelGroup::ArrangeVertical() {
  if (UpdateCount_ != 0) return;
  // Resizing panels can call back into the group; the raised count makes such calls return at
  // once, so it must be lowered again at the end.
  ++UpdateCount_;
  std::vector<TCustomAdvPanel*> L = ChildPanels();
  // The current top edges decide the order, not the child index, so a panel moved above another
  // comes first.
  SortPanels(L, [](TCustomAdvPanel* P) { return P->GetTop(); });
  bool Bar = ScrollBar_->GetVisible();
  int BarW = Bar ? ScrollBar_->GetWidth() : 0;
  // Scrolling is done by starting higher: a bar position of 40 moves the whole stack up by 40.
  int y = VertPadding_ - (Bar ? ScrollBar_->GetPosition() : 0);
  if (GetCaption()->GetVisible()) y += GetCaption()->GetHeight();
  if (ScrollSmooth_)
    for (TCustomAdvPanel* P : L)
      if (P->GetVisible()) P->Perform(WM_SETREDRAW, 0);
  // Slot is the distance between column starts and W the panel width. For a width of 416, a bar of
  // 16, padding 10 and two columns, Slot is 195 and W is 190, so the panels start at 10 and 205.
  int Slot = (GetWidth() - BarW - HorzPadding_) / Columns_;
  int W = (GetWidth() - 2 * HorzPadding_ - BarW) / Columns_;
  // A row ends after every Columns-th panel; it takes the height of its tallest visible panel, so
  // a hidden panel keeps its place in the count without letting the next row overlap this one.
  int RowHeight = -1;
  for (size_t k = 0; k < L.size(); ++k) {
    TCustomAdvPanel* P = L[k];
    int i = static_cast<int>(k) + 1;
    P->SetBounds(HorzPadding_ + ((i - 1) % Columns_) * Slot, y, W, P->GetHeight());
    if (P->GetVisible()) RowHeight = std::max(RowHeight, P->GetHeight());
    if (i % Columns_ == 0 || k + 1 == L.size()) {
      if (RowHeight >= 0) y += RowHeight + VertPadding_;
      RowHeight = -1;
    }
  }
  RepaintPanels(L);
  --UpdateCount_;
}

// One row: panels keep their widths and take the free height above the bar. A hidden panel is
// placed but does not advance x. With padding 5 and widths 100, 60 (hidden) and 80, the panels go
// to 5, 110 and 110.
void TAdvPanelGroup::ArrangeHorizontal() {
  if (UpdateCount_ != 0) return;
  ++UpdateCount_;
  std::vector<TCustomAdvPanel*> L = ChildPanels();
  SortPanels(L, [](TCustomAdvPanel* P) { return P->GetLeft(); });
  bool Bar = ScrollBar_->GetVisible();
  int BarH = Bar ? ScrollBar_->GetHeight() : 0;
  int x = HorzPadding_ - (Bar ? ScrollBar_->GetPosition() : 0);
  if (ScrollSmooth_)
    for (TCustomAdvPanel* P : L)
      if (P->GetVisible()) P->Perform(WM_SETREDRAW, 0);
  for (TCustomAdvPanel* P : L) {
    P->SetBounds(x, VertPadding_, P->GetWidth(), GetHeight() - 2 * VertPadding_ - BarH);
    if (P->GetVisible()) x += P->GetWidth() + HorzPadding_;
  }
  RepaintPanels(L);
  --UpdateCount_;
}
