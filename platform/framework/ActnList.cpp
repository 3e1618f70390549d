/*
 * Carries a command's state out to the links registered with it, and a link's Execute back to the
 * command's handler. Most TCustomAction setters tell the links first, then store the value, then
 * call Change, which fires OnChange on the action and on its links. Handlers may free the objects
 * involved, so code that still needs an object after such a call asks a TComponentWatch first.
 * Links and lists hold plain pointers, which destructors and Notification clear.
 */
#include "platform/framework/ActnList.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/ImgList.h"

// ---- Actions ----

TBasicAction::~TBasicAction() {
  Destroying();
  // Walks a copy, because SetAction(nullptr) comes back through UnRegisterChanges and edits
  // Clients_. Entries can be null when the action is freed in the middle of a walk.
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(Clients_))
    if (L) L->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Link) {
  if (std::find(Clients_.begin(), Clients_.end(), Link) == Clients_.end()) Clients_.push_back(Link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Link) {
  // During a walk the slot is nulled, not erased, to keep later indexes still. With links A, B, C
  // and the walk at index 0, erasing A would move B to 0, and the next step, index 1, would skip
  // it.
  if (Walking_ > 0)
    std::replace(Clients_.begin(), Clients_.end(), Link, static_cast<TBasicActionLink*>(nullptr));
  else
    Clients_.erase(std::remove(Clients_.begin(), Clients_.end(), Link), Clients_.end());
}

bool TBasicAction::ForEachClient(const std::function<void(TBasicActionLink*)>& F) {
  struct Walk {
    TBasicAction* Action;
    // Must stay declared after Action, which its initializer reads.
    TComponentWatch Watch{Action};
    explicit Walk(TBasicAction* A) : Action(A) { ++Action->Walking_; }
    ~Walk() {
      // A freed action has no counter or list left to touch. In nested walks only the outermost
      // removes the holes, since the outer ones still rely on their indexes.
      if (Watch.Gone() || --Action->Walking_ > 0) return;
      auto& C = Action->Clients_;
      C.erase(std::remove(C.begin(), C.end(), nullptr), C.end());
    }
  } W(this);
  // Indexes, not iterators: a link registered on the way is appended and told as well.
  for (size_t i = 0; i < Clients_.size(); ++i) {
    if (Clients_[i]) F(Clients_[i]);
    // Must come before the loop condition, which reads Clients_ again.
    if (W.Watch.Gone()) return false;
  }
  return true;
}

void TBasicAction::Change() {
  TComponentWatch Watch(this);
  if (OnChange) OnChange(this);
  if (!Watch.Gone()) ForEachClient([](TBasicActionLink* L) { L->Change(); });
}

void TContainedAction::SetActionList(TActionList* V) {
  if (V == ActionList_) return;
  // Leaves the old list first: AddAction overwrites ActionList_ without taking the action out of
  // another list.
  if (ActionList_) ActionList_->RemoveAction(this);
  if (V) V->AddAction(this);
}

bool TCustomAction::TellLinks(const std::function<void(TActionLink*)>& F) {
  return ForEachClient([&F](TBasicActionLink* L) {
    if (auto* A = dynamic_cast<TActionLink*>(L)) F(A);
  });
}

void TCustomAction::SetCaption(const std::string& V) {
  // False from TellLinks means this action is gone, so no member may be touched after it.
  if (V == Caption_ || !TellLinks([&V](TActionLink* L) { L->SetCaption(V); })) return;
  Caption_ = V;
  Change();
}

void TCustomAction::SetChecked(bool V) {
  // A linked button that a group releases on the way clears its action: not this one again.
  if (V == Checked_ || Checking_) return;
  Checking_ = true;
  TComponentWatch Watch(this);
  try {
    // Links hear before Checked_ changes. A button that is up, linked to an unchecked action,
    // still matches (false == false) and goes down; with Checked_ stored first it would no longer
    // match and would stay up. Checking_ is not reset on this return, as the action no longer
    // exists.
    if (!TellLinks([V](TActionLink* L) { L->SetChecked(V); })) return;
    Checked_ = V;
    if (V && GroupIndex_ > 0 && ActionList_) {
      // Group 0 means ungrouped. The count is read afresh on each pass because handlers may change
      // the list. The nested calls pass false, so they start no group loop of their own.
      for (int i = 0; i < ActionList_->GetActionCount(); ++i) {
        auto* A = dynamic_cast<TCustomAction*>(ActionList_->GetActions(i));
        if (A && A != this && A->GroupIndex_ == GroupIndex_) A->SetChecked(false);
        if (Watch.Gone()) return;
        // A handler may have taken this action out of its list.
        if (!ActionList_) break;
      }
    }
  } catch (...) {
    // Left set, the flag would make SetChecked ignore later calls.
    if (!Watch.Gone()) Checking_ = false;
    throw;
  }
  // Cleared before Change, so an OnChange handler can set the checked state again.
  Checking_ = false;
  Change();
}

void TCustomAction::SetEnabled(bool V) {
  if (V == Enabled_ || !TellLinks([V](TActionLink* L) { L->SetEnabled(V); })) return;
  Enabled_ = V;
  Change();
}

void TCustomAction::SetGroupIndex(int V) {
  if (V == GroupIndex_ || !TellLinks([V](TActionLink* L) { L->SetGroupIndex(V); })) return;
  GroupIndex_ = V;
  Change();
}

void TCustomAction::SetHint(const std::string& V) {
  if (V == Hint_ || !TellLinks([&V](TActionLink* L) { L->SetHint(V); })) return;
  Hint_ = V;
  Change();
}

void TCustomAction::SetImageIndex(int V) {
  if (V == ImageIndex_ || !TellLinks([V](TActionLink* L) { L->SetImageIndex(V); })) return;
  ImageIndex_ = V;
  Change();
}

void TCustomAction::SetVisible(bool V) {
  if (V == Visible_ || !TellLinks([V](TActionLink* L) { L->SetVisible(V); })) return;
  Visible_ = V;
  Change();
}

// The linked menu items show the shortcut and take the help context.
void TCustomAction::SetShortCut(int V) {
  // TActionLink has no setter for this value, so links learn of it only through Change, once it is
  // stored.
  if (V == ShortCut_) return;
  ShortCut_ = V;
  Change();
}

void TCustomAction::SetHelpContext(int V) {
  if (V == HelpContext_) return;
  HelpContext_ = V;
  Change();
}

bool TCustomAction::Execute() {
  // OnUpdate and the handlers told of the check may free the action.
  TComponentWatch Watch(this);
  // Runs first so that OnUpdate can enable or disable the action for this very call.
  Update();
  if (Watch.Gone() || !Enabled_) return false;
  // Toggles before OnExecute: for an unchecked action the handler normally reads GetChecked() as
  // true.
  if (AutoCheck_) SetChecked(!Checked_);
  if (Watch.Gone()) return false;
  return TBasicAction::Execute();
}

TActionList::~TActionList() {
  Destroying();
  // Actions can outlive the list, so their back pointers are cleared.
  for (TContainedAction* A : Actions_) A->ActionList_ = nullptr;
}

void TActionList::AddAction(TContainedAction* A) {
  if (!A || std::find(Actions_.begin(), Actions_.end(), A) != Actions_.end()) return;
  Actions_.push_back(A);
  A->ActionList_ = this;
  A->FreeNotification(this);
}

void TActionList::RemoveAction(TContainedAction* A) {
  // An action that is not in this list keeps its ActionList_.
  if (!ForgetAction(A)) return;
  A->ActionList_ = nullptr;
}

// Compares addresses only and writes nothing to A, because Notification calls it for a component
// that is being freed.
bool TActionList::ForgetAction(const TComponent* A) {
  // From the back: a form frees its actions from the last one made.
  auto It = std::find(Actions_.rbegin(), Actions_.rend(), A);
  if (It == Actions_.rend()) return false;
  // A reverse iterator's base() is one past its element, hence the step. For a match at index 2 of
  // three, It.base() is end() and next(It).base() is index 2.
  Actions_.erase(std::next(It).base());
  return true;
}

void TActionList::SetImages(TCustomImageList* V) {
  if (V == Images_) return;
  Images_ = V;
  if (V) V->FreeNotification(this);
  ImagesChanged();
}

void TActionList::ImagesChanged() {
  if (InState(csDestroying)) return;
  // A handler told of the change may free actions (read from the list as it stands), or the list.
  TComponentWatch Watch(this);
  for (size_t i = 0; i < Actions_.size(); ++i) {
    Actions_[i]->Change();
    if (Watch.Gone()) return;
  }
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  ForgetAction(AComponent);
  if (static_cast<void*>(AComponent) == static_cast<void*>(Images_)) {
    // Cleared before the actions are told, so handlers asking GetImages get null and not the
    // departing list.
    Images_ = nullptr;
    ImagesChanged();
  }
}

bool UncheckAction(TControl* Control) {
  TComponentWatch Watch(Control);
  if (auto* A = dynamic_cast<TCustomAction*>(Control->GetAction())) A->SetChecked(false);
  return !Watch.Gone();
}

// ---- Links ----

TBasicActionLink::~TBasicActionLink() {
  // Action_ is already null if the action died first, since its destructor detaches its links.
  if (Action_) Action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* V) {
  if (V == Action_) return;
  if (Action_) Action_->UnRegisterChanges(this);
  Action_ = V;
  if (Action_) Action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!Action_) return false;
  // The action's handler may free this link (with its control or menu item), the action, or the
  // form holding them: afterwards only locals are used.
  TBasicAction* Action = Action_;
  TComponentWatch Watch(Action);
  // Set only while the action runs, so its handler can ask which component started it.
  Action->SetActionComponent(AComponent);
  bool R = false;
  try {
    R = Action->Execute();
  } catch (...) {
    if (!Watch.Gone()) Action->SetActionComponent(nullptr);
    throw;
  }
  if (!Watch.Gone()) Action->SetActionComponent(nullptr);
  return R;
}

bool TBasicActionLink::Update() { return Action_ && Action_->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(Action_);
}

bool TActionLink::IsCaptionLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsCheckedLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsEnabledLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsHintLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }
bool TActionLink::IsVisibleLinked() { return dynamic_cast<TCustomAction*>(Action_) != nullptr; }

// A virtual call in a constructor reaches this class's version only, which is why
// TButtonActionLink calls AssignClient again in its own.
TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// A client that is not a control gives null; the linked tests then answer false and the setters do
// nothing.
void TControlActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TControl*>(AClient); }

// Linked only while both captions are equal: "Open" on the action and "Open file" on the control
// gives false.
bool TControlActionLink::IsCaptionLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return A && FClient && FClient->GetCaption() == A->GetCaption();
}
bool TControlActionLink::IsEnabledLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return A && FClient && FClient->GetEnabled() == A->GetEnabled();
}
bool TControlActionLink::IsHintLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return A && FClient && FClient->GetHint() == A->GetHint();
}
// While SetVisible tells the links, GetVisible on the action still returns the old value.
bool TControlActionLink::IsVisibleLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return A && FClient && FClient->GetVisible() == A->GetVisible();
}
void TControlActionLink::SetCaption(const std::string& V) {
  if (FClient) FClient->SetCaption(V);
}
void TControlActionLink::SetEnabled(bool V) {
  if (FClient) FClient->SetEnabled(V);
}
void TControlActionLink::SetHint(const std::string& V) {
  if (FClient) FClient->SetHint(V);
}
void TControlActionLink::SetVisible(bool V) {
  if (FClient) FClient->SetVisible(V);
}
