// Components: ownership, names, free notification, component state and the loading protocol
// that form builders follow.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Invariants.h"
#include "platform/core/PlacedList.h"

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
  int GetComponentCount() const { return static_cast<int>(Components_.Size()); }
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
  // way round. Each call is a link of its own: RemoveFreeNotification(AComponent) on this
  // component undoes this one only, so a link the other end made (AComponent->FreeNotification
  // (this)) stays until that end drops it or one of the two goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // A removal is passed on to every owned component that hears its siblings (see
  // SetSiblingNotices), and to those that own such a component.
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
  // A component hears of the removal of the other components of its owner (and of what its owner
  // is told of otherwise) unless it says here that it does not need to: one whose references to
  // other components are all held through FreeNotification is told of those directly. The kinds
  // made by the thousand (controls, menu items) say so, so that freeing or moving n of them does
  // not tell each of the others.
  // While the owner itself is being freed, everything it holds goes with it: a component is told
  // then of its siblings' going only when its class asks here with WhileOwnerGoes, or when it
  // is linked to the one that goes. A component that asks nothing (actions, image lists, timers)
  // holds its siblings through FreeNotification, so freeing an owner of n of them costs n, not n
  // squared.
  void SetSiblingNotices(bool Wanted, bool WhileOwnerGoes = true);

  TComponent* Owner_ = nullptr;
  std::string Name_;
  intptr_t Tag_ = 0;
  TComponentState State_;
  bool SubComponent_ = false;

 private:
  struct TOwnerSlot {
    static size_t& Of(TComponent* C) { return C->OwnerSlot_; }
  };
  struct TForwardSlot {
    static size_t& Of(TComponent* C) { return C->ForwardSlot_; }
  };
  struct TGoingSlot {
    static size_t& Of(TComponent* C) { return C->GoingSlot_; }
  };
  // What links this component to others, one record per other component, in the order they were
  // first linked; found without a search once there are many (a component watched by every cell
  // a grid paints). A record holds the links each end made: this component's record of B holds
  // Made when this->FreeNotification(B) was called and Asked when B->FreeNotification(this) was;
  // B's record of this holds the same two facts the other way round.
  enum : unsigned char { Made = 1, Asked = 2 };
  class TLinks {
   public:
    bool Empty() const { return Live_ == 0; }
    size_t Size() const { return Live_; }
    // The links held with C (0 when none).
    unsigned char Facts(const TComponent* C) const;
    void Include(TComponent* C, unsigned char Facts);
    void Exclude(TComponent* C, unsigned char Facts);
    TComponent* Back() const { return Items_.back().Other; }  // never a hole
    template <class TVisit>
    void ForEach(TVisit Visit) const {
      for (const TRecord& R : Items_)
        if (R.Other) Visit(R.Other, R.Facts);
    }
    void CheckInvariants() const;

   private:
    struct TRecord {
      TComponent* Other;
      unsigned char Facts;
    };
    static constexpr size_t npos = static_cast<size_t>(-1);
    size_t Find(const TComponent* C) const;
    void Compact();
    std::vector<TRecord> Items_;
    std::unique_ptr<std::unordered_map<const TComponent*, size_t>> Index_;
    size_t Live_ = 0;
  };
  // A link made or dropped between this component and C, and every link between them dropped.
  void Link(TComponent* C, unsigned char Facts, bool Wanted);
  void Unlink(TComponent* C);
  // The links between this component and C agree at both ends; now and then all of this
  // component's links are checked so.
  void LinksChanged(TComponent* C);
  void CheckLinks() const;
  // Whether the owner passes its removals on to this component, and whether it does so while the
  // owner itself is being freed.
  bool Forwards() const { return HearsSiblings_ || !Forwards_.Empty(); }
  bool GoesForwards() const { return HearsWhileOwnerGoes_ || !Going_.Empty(); }
  // The removal of AComponent passed on to the owned components that hear it.
  void TellOwned(TComponent* AComponent, TOperation Operation);
  // Puts this component in or out of its owner's Forwards_ and Going_ after a change of
  // Forwards() or GoesForwards().
  void ForwardingChanged();
  // Takes an owned component out of the lists (not telling anyone).
  void Detach(TComponent* AComponent);
  void CallLoaded(std::unordered_set<TComponent*>& Done);

  TPlacedList<TComponent, TOwnerSlot> Components_;
  // The owned components that Forwards(), and those that GoesForwards(), in the order of
  // Components_.
  TPlacedList<TComponent, TForwardSlot> Forwards_;
  TPlacedList<TComponent, TGoingSlot> Going_;
  // The owned components by name, in capitals.
  std::unordered_map<std::string, TComponent*> Names_;
  TLinks FreeNotifies_;
  size_t OwnerSlot_ = 0;
  size_t ForwardSlot_ = 0;
  size_t GoingSlot_ = 0;
  bool HearsSiblings_ = true;
  bool HearsWhileOwnerGoes_ = false;
  size_t LinkChangesUnchecked_ = 0;
  // Checks the whole invariant once as many changes as there are components have passed, so
  // that the test builds' checks cost a constant share of each change.
  void OwnerChanged();
  size_t OwnerChangesUnchecked_ = 0;

 public:
  // The owner's indexes: Components_, Forwards_ and Going_ keep their own invariants; every
  // component of Components_ names this one as its owner, each one of Forwards_ (of Going_) is one
  // of Components_ that Forwards() (GoesForwards()), in the same order, and Names_ maps each named
  // one. The links: every record of this component's is matched by the other end's record of
  // this one, with the same facts seen from there.
  void CheckInvariants() const;
};

bool IsValidIdent(const std::string& Ident);
