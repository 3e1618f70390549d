// The docking toolbar places and sizes itself: one line docked, rows while floating, and the
// controls that do not fit move to the hidden list.

#include "toolbars/AdvToolBar.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

bool TAdvCustomToolBar::DragGripShown() const {
  return Styler_ && Styler_->GetDragGripStyle() != dsNone && DockState_ != tdsFloating;
}

void TAdvCustomToolBar::ArrangeControls(bool Resize) {
  if (InState(csLoading) || !ArrangedControls_) return;
  if (DockState_ == tdsOther && !AutoPositionControls_) return;
  TAlignOnce Once(this);
  Arranging_ = true;
  bool SizedFirst = false;
  const Integer N = ArrangedControls_->GetCount();
  if (DockState_ == tdsFloating) {
    if (FloatingRows_ > 1 && Resize) {
      Arranging_ = false;
      UpdateSize();
      Arranging_ = true;
      SizedFirst = true;
    }
    Integer X = 2, Y = CaptionHeight_ + 2;
    for (Integer I = 0; I < N; ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (!C->GetVisible()) {
        C->SetBounds(C->GetLeft(), Height_ + 2, C->GetWidth(), C->GetHeight());
        continue;
      }
      // A control wider than the whole row still starts in the row it finds empty.
      if (FloatingRows_ > 1 && X > 2 && Width_ - X - 2 < C->GetWidth()) {
        X = 2;
        Y += Thickness_;
      }
      C->SetBounds(X, Y, C->GetWidth(), C->GetHeight());
      X += C->GetWidth();
    }
  } else if (IsHorizontal()) {
    Integer Y = ShowCaption_ && CaptionPosition_ == AdvToolBar::cpTop ? CaptionHeight_ + 2 : 2;
    Integer X = StartOffset();
    for (Integer I = 0; I < N; ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (C->GetVisible() && !IsHidden(C)) {
        C->SetBounds(X, Y, C->GetWidth(), C->GetHeight());
        X += C->GetWidth();
      } else if (!C->GetVisible() || C->GetParent() == this) {
        C->SetBounds(C->GetLeft(), Height_ + 2, C->GetWidth(), C->GetHeight());
      }
    }
  } else {
    Integer X = ShowCaption_ && CaptionPosition_ == AdvToolBar::cpTop ? CaptionHeight_ + 2 : 2;
    Integer Y = StartOffset();
    for (Integer I = 0; I < N; ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (C->GetVisible() && !IsHidden(C)) {
        C->SetBounds(X, Y, C->GetWidth(), C->GetHeight());
        Y += C->GetHeight();
      } else if (!C->GetVisible() || C->GetParent() == this) {
        C->SetBounds(Width_ + 2, C->GetTop(), C->GetWidth(), C->GetHeight());
      }
    }
  }
  NotePlaced();
  Once.Done();
  Arranging_ = false;
  if (Resize && !SizedFirst) UpdateSize();
}

void TAdvCustomToolBar::UpdateSize() {
  if (!ArrangedControls_ || InState(csLoading)) return;
  auto* Cn = GetConstraints();
  const Integer N = ArrangedControls_->GetCount();
  if (DockState_ == tdsFloating) {
    Cn->SetMinWidth(0);
    Cn->SetMaxWidth(0);
    Cn->SetMinHeight(0);
    Cn->SetMaxHeight(0);
    Thickness_ = ComputeThickness(true);
    if (FloatingRows_ <= 1) {
      Integer W = MinLength_;
      for (Integer I = N - 1; I >= 0; --I) {
        TControl* C = ArrangedControls_->GetItems(I);
        if (!C->GetVisible()) continue;
        W = std::max(MinLength_, C->GetLeft() + C->GetWidth() + 2);
        break;
      }
      SetBounds(Left_, Top_, W, Thickness_ + CaptionHeight_);
    } else {
      TSize S = GetFloatingSize();
      SetBounds(Left_, Top_, S.cx, S.cy);
    }
    if (FloatingWindow_ && FloatingWindow_->Showing()) FloatingWindow_->FitToToolBar();
    return;
  }
  const bool Horz = IsHorizontal();
  Integer Shown = MinLength_;
  if (N > 0) {
    Shown = 15;
    for (Integer I = N - 1; I >= 0; --I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (!C->GetVisible() || IsHidden(C)) continue;
      Shown = Horz ? C->GetLeft() + C->GetWidth() : C->GetTop() + C->GetHeight();
      break;
    }
    Shown += HandleSize_;
  }
  Integer Full = StartOffset() + HandleSize_;
  Integer Across = 26;
  for (Integer I = 0; I < N; ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (!C->GetVisible()) continue;
    Full += LengthOf(C);
    if (!IsSeparator(C)) Across = std::max(Across, (Horz ? C->GetHeight() : C->GetWidth()) + 4);
  }
  if (Shown >= Full) Full = Shown;
  FullLength_ = Full;
  Thickness_ = ComputeThickness(false);
  if (FullSize_ || !AutoSizeTB_) return;
  const Integer Cap = ShowCaption_ ? CaptionHeight_ : 0;
  if (Horz) {
    Cn->SetMinHeight(0);
    Cn->SetMaxHeight(0);
    Cn->SetMinWidth(std::min(MinLength_, Shown));
    Cn->SetMaxWidth(Full);
    Integer W = Width_;
    if (W < Shown || (W > Shown && W > Full)) W = Shown;
    if (W != Width_ || Across + Cap != Height_) SetBounds(Left_, Top_, W, Across + Cap);
    FitSeparators();
  } else {
    Cn->SetMinWidth(0);
    Cn->SetMaxWidth(0);
    Cn->SetMinHeight(std::min(MinLength_, Shown));
    Cn->SetMaxHeight(Full);
    Integer H = Height_;
    if (H < Shown || (H > Shown && H > Full)) H = Shown;
    if (H != Height_ || Across + Cap != Width_) SetBounds(Left_, Top_, Across + Cap, H);
    FitSeparators();
  }
}

// A separator spans the toolbar across as it is now, not as it was when the separator joined:
// else separators added in one batch come out shorter than the same ones added one at a time.
void TAdvCustomToolBar::FitSeparators() {
  const bool Was = Arranging_;
  Arranging_ = true;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (auto* S = dynamic_cast<TAdvToolBarSeparator*>(ArrangedControls_->GetItems(I))) S->AdjustSize();
  Arranging_ = Was;
}

Integer TAdvCustomToolBar::GetFullLength() const {
  Integer Full = StartOffset() + HandleSize_;
  if (ArrangedControls_)
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (C->GetVisible()) Full += LengthOf(C);
    }
  return std::max(Full, MinLength_);
}

Integer TAdvCustomToolBar::ComputeThickness(bool ForFloating) const {
  Integer W = 0, H = 0, BW = 0, OtherH = 0;
  if (ArrangedControls_)
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (!C->GetVisible() || IsSeparator(C)) continue;
      W = std::max(W, C->GetWidth());
      H = std::max(H, C->GetHeight());
      if (dynamic_cast<TAdvCustomToolBarButton*>(C)) BW = std::max(BW, C->GetWidth());
      if (!dynamic_cast<TAdvCustomToolBarControl*>(C)) OtherH = std::max(OtherH, C->GetHeight());
    }
  Integer T;
  if (IsHorizontal()) T = H + 4;
  else if (ForFloating || DockState_ == tdsFloating) T = std::max(BW, OtherH) + 4;
  else T = W + 4;
  return std::max(T, 26);
}

void TAdvCustomToolBar::SetPosition(TDockAlign Value) {
  if (Value == Position_ || !ArrangedControls_) return;
  Position_ = Value;
  auto* Cn = GetConstraints();
  const bool Was = SizeLock_;
  SizeLock_ = true;
  if (!IsHorizontal()) {
    Cn->SetMinWidth(0);
    Cn->SetMaxWidth(0);
    Cn->SetMinHeight(MinLength_);
    Cn->SetMaxHeight(FullLength_);
    SetBounds(Left_, Top_, Thickness_, FullLength_);
  } else {
    Cn->SetMinHeight(0);
    Cn->SetMaxHeight(0);
    Cn->SetMinWidth(MinLength_);
    Cn->SetMaxWidth(FullLength_);
    SetBounds(Left_, Top_, FullLength_, Thickness_);
  }
  SizeLock_ = Was;
  Arranging_ = true;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(ArrangedControls_->GetItems(I))) TC->SetPosition(Value);
  Arranging_ = false;
  FullLength_ = GetFullLength();
  if (IsHorizontal()) {
    Cn->SetMinWidth(MinLength_);
    Cn->SetMaxWidth(FullLength_);
    SetBounds(Left_, Top_, FullLength_, Height_);
  } else {
    Cn->SetMinHeight(MinLength_);
    Cn->SetMaxHeight(FullLength_);
    SetBounds(Left_, Top_, Width_, FullLength_);
  }
  ArrangeControls(false);
  UpdateHiddenControls();
}

// ---- hiding what does not fit ----

void TAdvCustomToolBar::ReparentHidden(TControl* C) {
  if (C->GetParent() == this) return;
  const bool Was = Reparenting_;
  Reparenting_ = true;
  try {
    C->SetParent(this);
  } catch (...) {
    Reparenting_ = Was;
    throw;
  }
  Reparenting_ = Was;
}

// The separator that bounds the group of the control at Index: the one before the group, else
// the one after it; -1 when there is none.
Integer TAdvCustomToolBar::GroupSeparator(Integer Index) const {
  for (Integer I = Index - 1; I >= 0; --I)
    if (IsSeparator(ArrangedControls_->GetItems(I))) return I;
  for (Integer I = Index + 1; I < ArrangedControls_->GetCount(); ++I)
    if (IsSeparator(ArrangedControls_->GetItems(I))) return I;
  return -1;
}

// Whether no other member of the group of the control at Index is shown.
bool TAdvCustomToolBar::GroupOthersHidden(Integer Index) const {
  auto Shown = [this](TControl* C) { return C->GetVisible() && !IsHidden(C); };
  for (Integer I = Index - 1; I >= 0; --I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (IsSeparator(C)) break;
    if (Shown(C)) return false;
  }
  for (Integer I = Index + 1; I < ArrangedControls_->GetCount(); ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (IsSeparator(C)) break;
    if (Shown(C)) return false;
  }
  return true;
}

void TAdvCustomToolBar::RestoreHiddenControls() {
  if (!HiddenControls_) return;
  for (Integer I = 0; I < HiddenControls_->GetCount(); ++I) ReparentHidden(HiddenControls_->GetItems(I));
  HiddenControls_->Clear();
}

// The controls that do not fit, worked out from the controls as they are, as if none were hidden:
// the same controls, orders and length give the same hidden set however the toolbar came to them
// (added one at a time or in a batch, narrowed then widened), and asking twice changes nothing.
std::vector<TControl*> TAdvCustomToolBar::HiddenFromScratch() const {
  const Integer N = ArrangedControls_->GetCount();
  const Integer Available = (IsHorizontal() ? Width_ : Height_) - HandleSize_;
  std::unordered_set<TControl*> Hid;
  std::vector<TControl*> Order;
  auto Shown = [&](TControl* C) { return C->GetVisible() && !Hid.count(C); };

  // Each group of controls between separators, with how many of its members are shown and the
  // separator that bounds it (the one before it, else the one after), known once: hiding a
  // control then asks nothing of the others, however many buttons there are.
  std::unordered_map<TControl*, Integer> GroupOf;
  std::vector<Integer> GroupShown, GroupSep;
  Integer End = StartOffset(), ShownCount = 0;
  {
    Integer LastSep = -1;
    bool Open = false;  // the last group has no separator after it yet
    for (Integer I = 0; I < N; ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (C->GetVisible()) {
        End += LengthOf(C);
        ++ShownCount;
      }
      if (IsSeparator(C)) {
        if (Open && GroupSep.back() < 0) GroupSep.back() = I;
        Open = false;
        LastSep = I;
        continue;
      }
      if (!Open) {
        GroupShown.push_back(0);
        GroupSep.push_back(LastSep);
        Open = true;
      }
      GroupOf.emplace(C, static_cast<Integer>(GroupShown.size()) - 1);
      if (C->GetVisible()) ++GroupShown.back();
    }
  }
  if (ShownCount == 0) return Order;
  auto Hide = [&](TControl* C) {
    Hid.insert(C);
    Order.push_back(C);
    --ShownCount;
    if (const auto G = GroupOf.find(C); G != GroupOf.end()) --GroupShown[static_cast<size_t>(G->second)];
  };

  // The line is placed from the start offset on, so it ends after the lengths of all it shows.
  if (End >= Available) {
    Integer Excess = End - Available;
    // Controls past the cursor are hidden, invisible or separators, and stay so here.
    Integer Cursor = HidingOrder_->GetCount() - 1;
    while (Excess > 0) {
      TControl* C = nullptr;
      for (; Cursor >= 0 && !C; --Cursor) {
        TControl* H = HidingOrder_->GetItems(Cursor);
        // An invisible control takes no room; hiding it frees none.
        if (Shown(H) && !IsSeparator(H)) C = H;
      }
      if (!C) break;
      Hide(C);
      Excess -= LengthOf(C);
      // The only shown member of its group takes the group's separator along.
      const auto G = GroupOf.find(C);
      if (G == GroupOf.end() || GroupShown[static_cast<size_t>(G->second)] != 0) continue;
      const Integer S = GroupSep[static_cast<size_t>(G->second)];
      if (S < 0) continue;
      TControl* Sep = ArrangedControls_->GetItems(S);
      if (Shown(Sep)) {
        Hide(Sep);
        Excess -= LengthOf(Sep);
      }
    }
  }
  // Nothing left on the line: what fits beside the grip comes back, the last hidden first.
  if (ShownCount == 0) {
    Integer Free = Available - (DragGripShown() ? GripSize_ : 0);
    while (!Order.empty() && LengthOf(Order.back()) <= Free) {
      Free -= LengthOf(Order.back());
      Order.pop_back();
    }
  }
  return Order;
}

void TAdvCustomToolBar::UpdateHiddenControls() {
  if (!ArrangedControls_ || DockState_ != tdsDocked || Reparenting_ || InState(csLoading)) return;
  if (FullSize_) {
    if (HiddenControls_->GetCount() > 0) {
      RestoreHiddenControls();
      ArrangeControls(false);
    }
    return;
  }
  // The line as it stands first: a control brought back or sized since takes its place.
  ArrangeControls(false);
  const std::vector<TControl*> Target = HiddenFromScratch();
  std::vector<TControl*> Current;
  for (Integer I = 0; I < HiddenControls_->GetCount(); ++I) Current.push_back(HiddenControls_->GetItems(I));
  if (Current == Target) return;
  // What comes back leaves the option window first, the last hidden first.
  const std::unordered_set<TControl*> Stays(Target.begin(), Target.end());
  for (auto It = Current.rbegin(); It != Current.rend(); ++It)
    if (!Stays.count(*It)) {
      HiddenControls_->Remove(*It);
      ReparentHidden(*It);
    }
  HiddenControls_->Clear();
  for (TControl* C : Target) HiddenControls_->Add(C);
  ArrangeControls(false);
}

void TAdvCustomToolBar::ControlUsed(TControl* Control) {
  if (!ArrangedControls_ || ArrangedControls_->IndexOf(Control) < 0 || !AutoArrangeButtons_) return;
  HidingOrder_->Remove(Control);
  HidingOrder_->Insert(0, Control);
  if (IsHidden(Control)) {
    const Integer Idx = ArrangedControls_->IndexOf(Control);
    if (!IsSeparator(Control) && GroupOthersHidden(Idx)) {
      const Integer SepIdx = GroupSeparator(Idx);
      if (SepIdx >= 0 && IsHidden(ArrangedControls_->GetItems(SepIdx))) {
        TControl* Sep = ArrangedControls_->GetItems(SepIdx);
        ReparentHidden(Sep);
        HiddenControls_->Remove(Sep);
      }
    }
    HiddenControls_->Remove(Control);
    ReparentHidden(Control);
  }
  HideOptionWindow();
  UpdateHiddenControls();
}

// ---- floating rows ----

Integer TAdvCustomToolBar::GetMaxFloatingRows() const {
  if (!ArrangedControls_) return 1;
  Integer MaxLen = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (ArrangedControls_->GetItems(I)->GetVisible()) MaxLen = std::max(MaxLen, LengthOf(ArrangedControls_->GetItems(I)));
  const Integer L = std::max(MinLength_, MaxLen + 2);
  Integer Rows = 1, X = 2;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (!C->GetVisible()) continue;
    if (X > 2 && LengthOf(C) > L - X) {
      ++Rows;
      X = 2;
    }
    X += LengthOf(C);
  }
  return Rows;
}

TSize TAdvCustomToolBar::FloatingSizeFor(Integer Rows) const {
  Integer MaxLen = 0;
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I)
    if (ArrangedControls_->GetItems(I)->GetVisible()) MaxLen = std::max(MaxLen, LengthOf(ArrangedControls_->GetItems(I)));
  Integer W = std::max(MaxLen + 4, MinLength_);
  Integer MinFree = W;
  Integer Count = 1, X = 2;
  for (;;) {
    Count = 1;
    X = 2;
    for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
      TControl* C = ArrangedControls_->GetItems(I);
      if (!C->GetVisible()) continue;
      if (LengthOf(C) > W - X - 2) {
        MinFree = std::min(MinFree, W - X - 2);
        ++Count;
        X = 2;
      }
      X += LengthOf(C);
    }
    if (Count <= Rows) break;
    W += 10;
  }
  TSize S;
  S.cy = Count * Thickness_ + CaptionHeight_;
  if (Count >= 2) W -= std::min(MinFree, W - X - 2);
  S.cx = W;
  return S;
}

TSize TAdvCustomToolBar::GetFloatingSize() const { return FloatingSizeFor(FloatingRows_); }

bool TAdvCustomToolBar::GetFloatingSizeForRows(Integer Count, Integer& Height, Integer& Width) const {
  if (!ArrangedControls_ || Count < 1 || Count > GetMaxFloatingRows()) return false;
  TSize S = FloatingSizeFor(Count);
  Height = S.cy;
  Width = S.cx;
  return true;
}

void TAdvCustomToolBar::SetFloatingRows(Integer Count) {
  if (Count <= 0 || Count > GetMaxFloatingRows() || Count == FloatingRows_) return;
  FloatingRows_ = Count;
  if (InState(csLoading)) return;
  ArrangeControls(true);
  if (DockState_ == tdsFloating && FloatingWindow_) FloatingWindow_->FitToToolBar();
}

// ---- images ----

void TAdvCustomToolBar::SetImages(TCustomImageList* Value) {
  TCustomImageList* Old = Images_;
  if (Old && Value && Old != Value) {
    if (IsHorizontal()) SetBounds(Left_, Top_, Width_, Height_ + Value->GetHeight() - Old->GetHeight());
    else SetBounds(Left_, Top_, Width_ + Value->GetWidth() - Old->GetWidth(), Height_);
  } else if (Old && !Value) {
    if (IsHorizontal()) SetBounds(Left_, Top_, Width_, Height_ - Old->GetHeight());
    else SetBounds(Left_, Top_, Width_ - Old->GetWidth(), Height_);
  }
  Images_ = Value;
  if (Value) FreeNotification(Value);
  RecomputeControlSizes();
  ArrangeControls(true);
  if (Old) RecomputeControlSizes();
  Invalidate();
}
