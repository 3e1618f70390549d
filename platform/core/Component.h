// Components: ownership, names, free notification, component state and the loading protocol
// that form builders follow.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Classes.h"

enum TOperation { opInsert, opRemove };
enum TComponentStateFlag { csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance };
using TComponentState = TSet<TComponentStateFlag>;

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* GetOwner() const { return Owner_; }
  int GetComponentCount() const { return static_cast<int>(Components_.size()); }
  TComponent* GetComponents(int Index) const;
  int GetComponentIndex() const;
  TComponent* FindComponent(const std::string& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

  const std::string& GetName() const { return Name_; }
  // Raises EComponentError for a name that is not an identifier or is taken within the owner.
  virtual void SetName(const std::string& NewName);
  intptr_t GetTag() const { return Tag_; }
  void SetTag(intptr_t Value) { Tag_ = Value; }

  TComponentState GetComponentState() const { return State_; }
  bool InState(TComponentStateFlag F) const { return State_.Contains(F); }
  void SetDesigning(bool Value);
  void SetSubComponent(bool Value) { SubComponent_ = Value; }
  bool IsSubComponent() const { return SubComponent_; }

  // AComponent will be told (Notification opRemove) when this component goes, and the other
  // way round.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Passed on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  // The loading protocol: BeginLoading marks this component (and components created with it as
  // owner while it loads) csLoading; EndLoading calls Loaded on this component, then on the
  // owned components in creation order (each clears its own csLoading).
  void BeginLoading();
  void EndLoading();
  virtual void Loaded();

  // Marks csDestroying (also on owned components).
  void Destroying();

 protected:
  TComponent* Owner_ = nullptr;
  std::vector<TComponent*> Components_;
  std::vector<TComponent*> FreeNotifies_;
  std::string Name_;
  intptr_t Tag_ = 0;
  TComponentState State_;
  bool SubComponent_ = false;

 private:
  void CallLoaded(std::vector<TComponent*>& Done);
};

bool IsValidIdent(const std::string& Ident);
