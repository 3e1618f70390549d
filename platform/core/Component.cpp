#include "platform/core/Component.h"

#include <algorithm>

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  if (!(IsAsciiLetter(Ident[0]) || Ident[0] == '_')) return false;
  return std::all_of(Ident.begin(), Ident.end(), [](char C) { return IsAsciiAlnum(C) || C == '_'; });
}

namespace {
// Names are told apart as SameText does: ASCII letters without regard to case.
std::string NameKey(const std::string& Name) { return UpperCase(Name); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Free-notification links

size_t TComponent::TLinks::Find(const TComponent* C) const {
  if (Index_) {
    auto It = Index_->find(C);
    return It == Index_->end() ? npos : It->second;
  }
  // From the back: a watch is linked and unlinked there.
  for (size_t I = Items_.size(); I-- > 0;)
    if (Items_[I].Other == C) return I;
  return npos;
}

unsigned char TComponent::TLinks::Facts(const TComponent* C) const {
  const size_t I = Find(C);
  return I == npos ? 0 : Items_[I].Facts;
}

void TComponent::TLinks::Include(TComponent* C, unsigned char Facts) {
  if (const size_t I = Find(C); I != npos) {
    Items_[I].Facts |= Facts;
    return;
  }
  if (Index_) Index_->emplace(C, Items_.size());
  Items_.push_back({C, Facts});
  if (++Live_ > 16 && !Index_) Compact();
}

void TComponent::TLinks::Exclude(TComponent* C, unsigned char Facts) {
  const size_t I = Find(C);
  if (I == npos) return;
  Items_[I].Facts &= static_cast<unsigned char>(~Facts);
  if (Items_[I].Facts) return;
  Items_[I].Other = nullptr;
  if (Index_) Index_->erase(C);
  --Live_;
  while (!Items_.empty() && !Items_.back().Other) Items_.pop_back();
  if (Items_.size() > 2 * Live_ + 16) Compact();
}

void TComponent::TLinks::Compact() {
  Items_.erase(std::remove_if(Items_.begin(), Items_.end(), [](const TRecord& R) { return !R.Other; }), Items_.end());
  if (Live_ <= 16) {
    Index_.reset();
    return;
  }
  if (!Index_) Index_ = std::make_unique<std::unordered_map<const TComponent*, size_t>>();
  Index_->clear();
  for (size_t I = 0; I < Items_.size(); ++I) Index_->emplace(Items_[I].Other, I);
}

// Live_ counts the records; a record holds at least one fact and is the only one of its
// component; the index, when there is one, finds every record and nothing else; the last
// place is never a hole.
void TComponent::TLinks::CheckInvariants() const {
  size_t Live = 0;
  std::unordered_set<const TComponent*> Seen;
  for (size_t I = 0; I < Items_.size(); ++I) {
    const TRecord& R = Items_[I];
    if (!R.Other) continue;
    ++Live;
    QUENLOW_INVARIANT(R.Facts != 0 && (R.Facts & ~(Made | Asked)) == 0);
    QUENLOW_INVARIANT(Seen.insert(R.Other).second);
    if (Index_) {
      auto It = Index_->find(R.Other);
      QUENLOW_INVARIANT(It != Index_->end() && It->second == I);
    }
  }
  QUENLOW_INVARIANT(Live == Live_);
  QUENLOW_INVARIANT(!Index_ || Index_->size() == Live_);
  QUENLOW_INVARIANT(Items_.empty() || Items_.back().Other);
}

namespace {
// The same facts as the other end records them.
unsigned char Mirrored(unsigned char Facts) {
  return static_cast<unsigned char>(((Facts & 1) << 1) | ((Facts & 2) >> 1));
}
}  // namespace

void TComponent::Link(TComponent* C, unsigned char Facts, bool Wanted) {
  if (!Wanted && !(FreeNotifies_.Facts(C) & Facts)) return;
  if (Wanted) {
    FreeNotifies_.Include(C, Facts);
    C->FreeNotifies_.Include(this, Mirrored(Facts));
  } else {
    FreeNotifies_.Exclude(C, Facts);
    C->FreeNotifies_.Exclude(this, Mirrored(Facts));
  }
  LinksChanged(C);
}

void TComponent::Unlink(TComponent* C) { Link(C, Made | Asked, false); }

void TComponent::LinksChanged(TComponent* C) {
  if constexpr (InvariantsChecked) {
    QUENLOW_INVARIANT(C->FreeNotifies_.Facts(this) == Mirrored(FreeNotifies_.Facts(C)));
    for (TComponent* E : {this, C}) {
      if (++E->LinkChangesUnchecked_ > E->FreeNotifies_.Size()) {
        E->LinkChangesUnchecked_ = 0;
        E->CheckLinks();
      }
    }
  }
}

void TComponent::CheckLinks() const {
  QUENLOW_CHECK(FreeNotifies_);
  FreeNotifies_.ForEach([this](const TComponent* Other, unsigned char Facts) {
    QUENLOW_INVARIANT(Other != this);
    QUENLOW_INVARIANT(Other->FreeNotifies_.Facts(this) == Mirrored(Facts));
  });
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) {
    if (AOwner->InState(csLoading)) State_.Include(csLoading);
    if (AOwner->InState(csDesigning)) State_.Include(csDesigning);
    AOwner->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  Destroying();
  // Everyone linked to this component, whichever end made the link.
  while (!FreeNotifies_.Empty()) {
    TComponent* C = FreeNotifies_.Back();
    Unlink(C);
    C->Notification(this, opRemove);
  }
  DestroyComponents();
  if (Owner_) Owner_->RemoveComponent(this);
}

TComponent* TComponent::GetComponents(int Index) const {
  if (Index < 0 || Index >= GetComponentCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Components_[static_cast<size_t>(Index)];
}

int TComponent::GetComponentIndex() const {
  return Owner_ ? static_cast<int>(Owner_->Components_.Find(this)) : -1;
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty() || Names_.empty()) return nullptr;
  auto It = Names_.find(NameKey(AName));
  return It == Names_.end() ? nullptr : It->second;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->Owner_ == this) return;
  if (!AComponent->Name_.empty() && FindComponent(AComponent->Name_))
    throw EComponentError("A component named " + AComponent->Name_ + " already exists");
  if (AComponent->Owner_) AComponent->Owner_->RemoveComponent(AComponent);
  Components_.PushBack(AComponent);
  if (!AComponent->Name_.empty()) Names_[NameKey(AComponent->Name_)] = AComponent;
  AComponent->Owner_ = this;
  AComponent->ForwardingChanged();
  OwnerChanged();
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->Owner_ != this) return;
  Notification(AComponent, opRemove);
  // What the notification ran may have moved it to another owner already.
  if (AComponent->Owner_ == this) Detach(AComponent);
}

void TComponent::Detach(TComponent* AComponent) {
  Components_.Remove(AComponent);
  if (!AComponent->Name_.empty()) {
    auto It = Names_.find(NameKey(AComponent->Name_));
    if (It != Names_.end() && It->second == AComponent) Names_.erase(It);
  }
  const bool Was = Forwards(), GoesWas = GoesForwards();
  const bool Out = Forwards_.Remove(AComponent), GoingOut = Going_.Remove(AComponent);
  if ((Out && Forwards() != Was) || (GoingOut && GoesForwards() != GoesWas)) ForwardingChanged();
  AComponent->Owner_ = nullptr;
  OwnerChanged();
}

void TComponent::OwnerChanged() {
  if constexpr (InvariantsChecked) {
    if (++OwnerChangesUnchecked_ > Components_.Size()) {
      OwnerChangesUnchecked_ = 0;
      QUENLOW_CHECK(*this);
    }
  }
}

void TComponent::DestroyComponents() {
  // Each goes from the end of the list, so the list never closes up behind it.
  while (!Components_.Empty()) {
    TComponent* C = Components_.Back();
    Detach(C);
    // The others still hear that it goes.
    Notification(C, opRemove);
    delete C;
  }
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == Name_) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (Owner_ && !NewName.empty()) {
    TComponent* Other = Owner_->FindComponent(NewName);
    if (Other && Other != this) throw EComponentError("A component named " + NewName + " already exists");
  }
  if (Owner_) {
    auto& Names = Owner_->Names_;
    if (!Name_.empty()) {
      auto It = Names.find(NameKey(Name_));
      if (It != Names.end() && It->second == this) Names.erase(It);
    }
    if (!NewName.empty()) Names[NameKey(NewName)] = this;
  }
  Name_ = NewName;
}

void TComponent::SetDesigning(bool Value) {
  if (Value) State_.Include(csDesigning);
  else State_.Exclude(csDesigning);
  for (TComponent* C : Components_) C->SetDesigning(Value);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  State_.Include(csFreeNotification);
  AComponent->State_.Include(csFreeNotification);
  Link(AComponent, Made, true);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  Link(AComponent, Made, false);
}

void TComponent::SetSiblingNotices(bool Wanted, bool WhileOwnerGoes) {
  HearsSiblings_ = Wanted;
  HearsWhileOwnerGoes_ = Wanted && WhileOwnerGoes;
  ForwardingChanged();
}

namespace {
// Puts C in or out of List, which keeps the order of the owner's components (a component just
// made goes last). True when the list changed.
template <class TList, class TAll>
bool PlaceInOrder(TList& List, const TAll& All, TComponent* C, bool Wanted) {
  if (Wanted == List.Contains(C)) return false;
  if (!Wanted) return List.Remove(C);
  const size_t Mine = All.IndexOf(C);
  size_t Lo = 0, Hi = List.Size();
  while (Lo < Hi) {
    const size_t Mid = Lo + (Hi - Lo) / 2;
    if (All.IndexOf(List[Mid]) < Mine) Lo = Mid + 1;
    else Hi = Mid;
  }
  List.Insert(Lo, C);
  return true;
}
}  // namespace

void TComponent::ForwardingChanged() {
  TComponent* O = Owner_;
  if (!O) return;
  const bool Was = O->Forwards(), GoesWas = O->GoesForwards();
  const bool Changed = PlaceInOrder(O->Forwards_, O->Components_, this, Forwards());
  if (!(PlaceInOrder(O->Going_, O->Components_, this, GoesForwards()) || Changed)) return;
  O->OwnerChanged();
  if (O->Forwards() != Was || O->GoesForwards() != GoesWas) O->ForwardingChanged();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent != this) {
    // Both sides forget every link between them: a component told early of another's end must
    // not stay in the going component's list, or that list would name it after it is freed.
    Unlink(AComponent);
  }
  // Only a removal concerns the other owned components: one may hold the component that goes.
  // Telling each of them of every insert too made adding N components cost N squared.
  if (Operation != opRemove) return;
  TellOwned(AComponent, Operation);
}

void TComponent::TellOwned(TComponent* AComponent, TOperation Operation) {
  if (!InState(csDestroying)) {
    for (size_t i = 0; i < Forwards_.Size(); ++i)
      if (TComponent* C = Forwards_[i]; C != AComponent) C->Notification(AComponent, Operation);
    return;
  }
  // Everything this component holds goes with it: only those that asked to hear of it even then
  // are told, and those linked to the one that goes, now, while it is still whole (its own end
  // would tell them only once its class is gone).
  for (size_t i = 0; i < Going_.Size(); ++i)
    if (TComponent* C = Going_[i]; C != AComponent) C->Notification(AComponent, Operation);
  if (!AComponent || AComponent->FreeNotifies_.Empty()) return;
  std::vector<TComponent*> Linked;
  AComponent->FreeNotifies_.ForEach([&](TComponent* C, unsigned char) {
    if (C->Owner_ == this && C->Forwards() && !Going_.Contains(C)) Linked.push_back(C);
  });
  // Each is told only while still linked: one told before may have freed or unlinked it.
  for (TComponent* C : Linked)
    if (AComponent->FreeNotifies_.Facts(C)) C->Notification(AComponent, Operation);
}

void TComponent::CheckInvariants() const {
  QUENLOW_CHECK(Components_);
  QUENLOW_CHECK(Forwards_);
  QUENLOW_CHECK(Going_);
  size_t Forwarding = 0, Going = 0, Named = 0;
  for (TComponent* C : Components_) {
    QUENLOW_INVARIANT(C->Owner_ == this);
    if (C->Forwards()) {
      QUENLOW_INVARIANT(Forwarding < Forwards_.Size() && Forwards_[Forwarding] == C);
      ++Forwarding;
    }
    if (C->GoesForwards()) {
      QUENLOW_INVARIANT(Going < Going_.Size() && Going_[Going] == C);
      ++Going;
    }
    if (!C->Name_.empty()) {
      auto It = Names_.find(NameKey(C->Name_));
      QUENLOW_INVARIANT(It != Names_.end() && It->second == C);
      ++Named;
    }
  }
  QUENLOW_INVARIANT(Forwarding == Forwards_.Size());
  QUENLOW_INVARIANT(Going == Going_.Size());
  CheckLinks();
  QUENLOW_INVARIANT(Named == Names_.size());
}

void TComponent::BeginLoading() { State_.Include(csLoading); }

void TComponent::CallLoaded(std::unordered_set<TComponent*>& Done) {
  for (size_t i = 0; i < Components_.Size(); ++i) {
    TComponent* C = Components_[i];
    if (C->InState(csLoading) && Done.insert(C).second) C->Loaded();
  }
  for (size_t i = 0; i < Components_.Size(); ++i) Components_[i]->CallLoaded(Done);
}

void TComponent::EndLoading() {
  std::unordered_set<TComponent*> Done{this};
  if (InState(csLoading)) Loaded();
  CallLoaded(Done);
}

void TComponent::Loaded() { State_.Exclude(csLoading); }

void TComponent::Destroying() {
  if (State_.Contains(csDestroying)) return;
  State_.Include(csDestroying);
  for (TComponent* C : Components_) C->Destroying();
}
