#include "platform/core/Component.h"

#include <algorithm>

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  if (!(IsAsciiLetter(Ident[0]) || Ident[0] == '_')) return false;
  return std::all_of(Ident.begin(), Ident.end(), [](char C) { return IsAsciiAlnum(C) || C == '_'; });
}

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
  while (!FreeNotifies_.empty()) {
    TComponent* C = FreeNotifies_.back();
    FreeNotifies_.pop_back();
    auto& Theirs = C->FreeNotifies_;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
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
  if (!Owner_) return -1;
  auto& L = Owner_->Components_;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : Components_)
    if (SameText(C->Name_, AName)) return C;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->Owner_ == this) return;
  if (!AComponent->Name_.empty() && FindComponent(AComponent->Name_))
    throw EComponentError("A component named " + AComponent->Name_ + " already exists");
  if (AComponent->Owner_) AComponent->Owner_->RemoveComponent(AComponent);
  Components_.push_back(AComponent);
  AComponent->Owner_ = this;
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->Owner_ != this) return;
  Notification(AComponent, opRemove);
  Components_.erase(std::remove(Components_.begin(), Components_.end(), AComponent), Components_.end());
  AComponent->Owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!Components_.empty()) {
    TComponent* C = Components_.back();
    Components_.pop_back();
    C->Owner_ = nullptr;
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
  if (std::find(FreeNotifies_.begin(), FreeNotifies_.end(), AComponent) == FreeNotifies_.end()) {
    FreeNotifies_.push_back(AComponent);
    AComponent->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  auto It = std::find(FreeNotifies_.begin(), FreeNotifies_.end(), AComponent);
  if (It == FreeNotifies_.end()) return;
  FreeNotifies_.erase(It);
  AComponent->RemoveFreeNotification(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    // Both sides forget the link: a component told early of another's end must not stay in the
    // going component's list, or that list would name it after it is freed.
    FreeNotifies_.erase(std::remove(FreeNotifies_.begin(), FreeNotifies_.end(), AComponent), FreeNotifies_.end());
    auto& Theirs = AComponent->FreeNotifies_;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
  }
  // Only a removal concerns the other owned components: one may hold the component that goes.
  // Telling each of them of every insert too made adding N components cost N squared.
  if (Operation != opRemove) return;
  for (size_t i = 0; i < Components_.size(); ++i)
    if (Components_[i] != AComponent) Components_[i]->Notification(AComponent, Operation);
}

void TComponent::BeginLoading() { State_.Include(csLoading); }

void TComponent::CallLoaded(std::vector<TComponent*>& Done) {
  for (size_t i = 0; i < Components_.size(); ++i) {
    TComponent* C = Components_[i];
    if (C->InState(csLoading) && std::find(Done.begin(), Done.end(), C) == Done.end()) {
      Done.push_back(C);
      C->Loaded();
    }
  }
  for (size_t i = 0; i < Components_.size(); ++i) Components_[i]->CallLoaded(Done);
}

void TComponent::EndLoading() {
  std::vector<TComponent*> Done{this};
  if (InState(csLoading)) Loaded();
  CallLoaded(Done);
}

void TComponent::Loaded() { State_.Exclude(csLoading); }

void TComponent::Destroying() {
  if (State_.Contains(csDestroying)) return;
  State_.Include(csDestroying);
  for (TComponent* C : Components_) C->Destroying();
}
