// Actions and action links: a command with caption, enabled, checked and hint state that the
// controls linked to it follow and execute.
#pragma once

#include <functional>
#include <vector>

#include "platform/framework/Controls.h"

class TBasicActionLink;
class TActionLink;
class TCustomImageList;
class TActionList;

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  std::string ClassName() const override { return "TBasicAction"; }
  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  virtual bool Update();
  TComponent* GetActionComponent() const { return ActionComponent_; }
  void SetActionComponent(TComponent* V) { ActionComponent_ = V; }
  void RegisterChanges(TBasicActionLink* Link);
  void UnRegisterChanges(TBasicActionLink* Link);
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  TNotifyEvent OnChange;

 protected:
  void Change();
  // Hands F every link registered now, in order; a link that leaves on the way (its control
  // freed by a handler) is passed over. False when the action itself was freed on the way.
  bool ForEachClient(const std::function<void(TBasicActionLink*)>& F);
  std::vector<TBasicActionLink*> Clients_;
  TComponent* ActionComponent_ = nullptr;

 private:
  int Walking_ = 0;  // walks of Clients_ under way: a link that leaves meanwhile leaves a hole
};

class TContainedAction : public TBasicAction {
  friend class TActionList;

 public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  std::string ClassName() const override { return "TContainedAction"; }
  TActionList* GetActionList() const { return ActionList_; }
  void SetActionList(TActionList* V);
  const std::string& GetCategory() const { return Category_; }
  void SetCategory(const std::string& V) { Category_ = V; }

 protected:
  TActionList* ActionList_ = nullptr;
  std::string Category_;
};

class TCustomAction : public TContainedAction {
 public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
  std::string ClassName() const override { return "TCustomAction"; }
  const std::string& GetCaption() const { return Caption_; }
  void SetCaption(const std::string& V);
  bool GetChecked() const { return Checked_; }
  // Checking an action of a group unchecks the others of the same list and group.
  void SetChecked(bool V);
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool V);
  int GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(int V);
  const std::string& GetHint() const { return Hint_; }
  void SetHint(const std::string& V);
  int GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(int V);
  bool GetVisible() const { return Visible_; }
  void SetVisible(bool V);
  bool GetAutoCheck() const { return AutoCheck_; }
  void SetAutoCheck(bool V) { AutoCheck_ = V; }
  int GetShortCut() const { return ShortCut_; }
  void SetShortCut(int V);
  int GetHelpContext() const { return HelpContext_; }
  void SetHelpContext(int V);
  bool Execute() override;

 private:
  // Tells each link of a new value before the action takes it, so that a link can still compare
  // its control with the old one. False when the action was freed on the way.
  bool TellLinks(const std::function<void(TActionLink*)>& F);
  std::string Caption_, Hint_;
  bool Checked_ = false, Enabled_ = true, Visible_ = true, AutoCheck_ = false;
  bool Checking_ = false;
  int GroupIndex_ = 0, ImageIndex_ = -1, ShortCut_ = 0, HelpContext_ = 0;
};

class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
  std::string ClassName() const override { return "TAction"; }
};

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TActionList() override;
  std::string ClassName() const override { return "TActionList"; }
  int GetActionCount() const { return static_cast<int>(Actions_.size()); }
  TContainedAction* GetActions(int Index) const { return Actions_.at(static_cast<size_t>(Index)); }
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  void AddAction(TContainedAction* A);
  void RemoveAction(TContainedAction* A);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The controls of the actions show and measure the list's images: they are told of a new list.
  void ImagesChanged();
  // Takes A out of Actions_; false when it is not there.
  bool ForgetAction(const TComponent* A);
  std::vector<TContainedAction*> Actions_;
  TCustomImageList* Images_ = nullptr;
};

// Clears the checked state of Control's action, for a grouped button that another member of its
// group released; false when the action's handlers freed Control.
bool UncheckAction(TControl* Control);

// The client side of an action: its virtuals tell which properties follow the action and set
// them on the client.
class TBasicActionLink : public TObject {
 public:
  explicit TBasicActionLink(TObject* AClient) : Client_(AClient) {}
  ~TBasicActionLink() override;
  std::string ClassName() const override { return "TBasicActionLink"; }
  TBasicAction* GetAction() const { return Action_; }
  void SetAction(TBasicAction* V);
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void Change();
  TNotifyEvent OnChange;

 protected:
  virtual void AssignClient(TObject*) {}
  TObject* Client_;
  TBasicAction* Action_ = nullptr;
};

class TActionLink : public TBasicActionLink {
 public:
  using TBasicActionLink::TBasicActionLink;
  std::string ClassName() const override { return "TActionLink"; }
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsVisibleLinked();
  virtual void SetCaption(const std::string&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetGroupIndex(int) {}
  virtual void SetHint(const std::string&) {}
  virtual void SetImageIndex(int) {}
  virtual void SetVisible(bool) {}
};

class TControlActionLink : public TActionLink {
 public:
  explicit TControlActionLink(TObject* AClient);
  std::string ClassName() const override { return "TControlActionLink"; }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  void SetCaption(const std::string& V) override;
  void SetEnabled(bool V) override;
  void SetHint(const std::string& V) override;
  void SetVisible(bool V) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TControl* FClient = nullptr;
};

// The action link of a grouped button class B (GetCaption, GetGroupIndex, SetGroupIndex,
// GetAllowAllUp, GetDown, SetDown): caption, checked state and group follow the action.
template <typename B>
class TButtonActionLink : public TControlActionLink {
 public:
  explicit TButtonActionLink(TObject* AClient) : TControlActionLink(AClient) { AssignClient(AClient); }
  bool IsCaptionLinked() override {
    auto* A = dynamic_cast<TCustomAction*>(Action_);
    return TControlActionLink::IsCaptionLinked() && Button_ && A && Button_->GetCaption() == A->GetCaption();
  }
  bool IsCheckedLinked() override {
    auto* A = dynamic_cast<TCustomAction*>(Action_);
    return TActionLink::IsCheckedLinked() && Button_ && A && Button_->GetGroupIndex() != 0 &&
           Button_->GetAllowAllUp() && Button_->GetDown() == A->GetChecked();
  }
  bool IsGroupIndexLinked() override {
    auto* A = dynamic_cast<TCustomAction*>(Action_);
    return Button_ && A && Button_->GetGroupIndex() == A->GetGroupIndex();
  }
  void SetChecked(bool Value) override {
    if (IsCheckedLinked()) Button_->SetDown(Value);
  }
  void SetGroupIndex(int Value) override {
    if (IsGroupIndexLinked()) Button_->SetGroupIndex(Value);
  }

 protected:
  void AssignClient(TObject* AClient) override {
    TControlActionLink::AssignClient(AClient);
    Button_ = dynamic_cast<B*>(AClient);
  }
  B* Button_ = nullptr;
};
