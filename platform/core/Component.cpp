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

void TComponent::TLinks::Add(TComponent* C) {
  if (Index_) Index_->emplace(C, Items_.size());
  Items_.push_back(C);
  if (++Live_ > 16 && !Index_) Compact();
}

size_t TComponent::TLinks::Find(TComponent* C) const {
  if (Index_) {
    auto It = Index_->find(C);
    return It == Index_->end() ? npos : It->second;
  }
  // From the back: a watch is linked and unlinked there.
  for (size_t I = Items_.size(); I-- > 0;)
    if (Items_[I] == C) return I;
  return npos;
}

bool TComponent::TLinks::Remove(TComponent* C) {
  const size_t I = Find(C);
  if (I == npos) return false;
  Items_[I] = nullptr;
  if (Index_) Index_->erase(C);
  --Live_;
  while (!Items_.empty() && !Items_.back()) Items_.pop_back();
  if (Items_.size() > 2 * Live_ + 16) Compact();
  return true;
}

void TComponent::TLinks::Compact() {
  Items_.erase(std::remove(Items_.begin(), Items_.end(), nullptr), Items_.end());
  if (Live_ <= 16) {
    Index_.reset();
    return;
  }
  if (!Index_) Index_ = std::make_unique<std::unordered_map<TComponent*, size_t>>();
  Index_->clear();
  for (size_t I = 0; I < Items_.size(); ++I) Index_->emplace(Items_[I], I);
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
  // Everyone who asked to hear about this component's end.
  while (!FreeNotifies_.Empty()) {
    TComponent* C = FreeNotifies_.Back();
    FreeNotifies_.Remove(C);
    C->FreeNotifies_.Remove(this);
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
  const bool Was = Forwards();
  if (Forwards_.Remove(AComponent) && Forwards() != Was) ForwardingChanged();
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
  if (!FreeNotifies_.Contains(AComponent)) {
    FreeNotifies_.Add(AComponent);
    AComponent->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  if (!FreeNotifies_.Remove(AComponent)) return;
  AComponent->RemoveFreeNotification(this);
}

void TComponent::SetSiblingNotices(bool Wanted) {
  if (Wanted == HearsSiblings_) return;
  HearsSiblings_ = Wanted;
  ForwardingChanged();
}

void TComponent::ForwardingChanged() {
  TComponent* O = Owner_;
  if (!O || Forwards() == O->Forwards_.Contains(this)) return;
  const bool Was = O->Forwards();
  if (Forwards()) {
    // In the order of the owner's components (a component just made goes last).
    const size_t Mine = O->Components_.IndexOf(this);
    size_t Lo = 0, Hi = O->Forwards_.Size();
    while (Lo < Hi) {
      const size_t Mid = Lo + (Hi - Lo) / 2;
      if (O->Components_.IndexOf(O->Forwards_[Mid]) < Mine) Lo = Mid + 1;
      else Hi = Mid;
    }
    O->Forwards_.Insert(Lo, this);
  } else {
    O->Forwards_.Remove(this);
  }
  O->OwnerChanged();
  if (O->Forwards() != Was) O->ForwardingChanged();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    // Both sides forget the link: a component told early of another's end must not stay in the
    // going component's list, or that list would name it after it is freed.
    FreeNotifies_.Remove(AComponent);
    AComponent->FreeNotifies_.Remove(this);
  }
  // Only a removal concerns the other owned components: one may hold the component that goes.
  // Telling each of them of every insert too made adding N components cost N squared.
  if (Operation != opRemove) return;
  TellOwned(AComponent, Operation);
}

void TComponent::TellOwned(TComponent* AComponent, TOperation Operation) {
  // Also while the owner itself is being freed: a free-notification link is one for both of its
  // ends, so a component may hold another whose link the other's own setter already dropped.
  for (size_t i = 0; i < Forwards_.Size(); ++i)
    if (TComponent* C = Forwards_[i]; C != AComponent) C->Notification(AComponent, Operation);
}

void TComponent::CheckInvariants() const {
  QUENLOW_CHECK(Components_);
  QUENLOW_CHECK(Forwards_);
  size_t Forwarding = 0, Named = 0;
  for (TComponent* C : Components_) {
    QUENLOW_INVARIANT(C->Owner_ == this);
    if (C->Forwards()) {
      QUENLOW_INVARIANT(Forwarding < Forwards_.Size() && Forwards_[Forwarding] == C);
      ++Forwarding;
    }
    if (!C->Name_.empty()) {
      auto It = Names_.find(NameKey(C->Name_));
      QUENLOW_INVARIANT(It != Names_.end() && It->second == C);
      ++Named;
    }
  }
  QUENLOW_INVARIANT(Forwarding == Forwards_.Size());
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
