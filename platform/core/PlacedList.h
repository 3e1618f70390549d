// An ordered list of distinct items, each of which is in at most one list of its kind at a time
// (an owner's components, a parent's children, a menu's items) and keeps its own place in it, so
// that asking an item's index or taking it out needs no search of the list.
//
// Taking out the first or the last item moves nothing; taking out one in between leaves a hole,
// and the holes are closed in one pass by the next call that needs indexes (an index, a place, an
// insert). So freeing n items costs n in any order, and a list read by index between removals
// costs what an erase from a plain vector would. Iterating skips the holes; code that changes the
// list while it walks it walks a copy (ToVector).
//
// TSlotOf names where an item keeps its place: static size_t& Of(T* Item).
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/core/Invariants.h"

template <class T, class TSlotOf>
class TPlacedList {
 public:
  size_t Size() const { return Slots_.size() - Begin_ - Holes_; }
  bool Empty() const { return Size() == 0; }
  T* operator[](size_t Index) const {
    Pack();
    return Slots_[Begin_ + Index];
  }
  T* Front() const { return Slots_[Begin_]; }  // the ends are never holes
  T* Back() const { return Slots_.back(); }
  bool Contains(const T* Item) const {
    if (!Item) return false;
    const size_t S = TSlotOf::Of(const_cast<T*>(Item));
    return S >= Begin_ && S < Slots_.size() && Slots_[S] == Item;
  }
  // The index of an item of this list.
  size_t IndexOf(const T* Item) const {
    Pack();
    return TSlotOf::Of(const_cast<T*>(Item)) - Begin_;
  }
  // The index, or -1 when the item is not in this list.
  long Find(const T* Item) const { return Contains(Item) ? static_cast<long>(IndexOf(Item)) : -1; }

  void PushBack(T* Item) {
    TSlotOf::Of(Item) = Slots_.size();
    Slots_.push_back(Item);
    Changed();
  }
  void Insert(size_t Index, T* Item) {
    if (Index >= Size()) return PushBack(Item);
    if (Index == 0 && Begin_ > 0) {
      Slots_[--Begin_] = Item;
      TSlotOf::Of(Item) = Begin_;
      Changed();
      return;
    }
    Pack();
    if (Index == 0) {
      // Room at the front for as many again, so that adds at the front move the list only now
      // and then.
      MakeRoom(Size() / 2 + 1);
      Slots_[--Begin_] = Item;
      TSlotOf::Of(Item) = Begin_;
      QUENLOW_CHECK(*this);
      return;
    }
    const size_t At = Begin_ + Index;
    Slots_.insert(Slots_.begin() + static_cast<std::ptrdiff_t>(At), Item);
    Renumber(At);
    QUENLOW_CHECK(*this);
  }
  // False when the item is not in this list.
  bool Remove(T* Item) {
    if (!Contains(Item)) return false;
    const size_t S = TSlotOf::Of(Item);
    Slots_[S] = nullptr;
    ++Holes_;
    while (Slots_.size() > Begin_ && !Slots_.back()) {
      Slots_.pop_back();
      --Holes_;
    }
    while (Begin_ < Slots_.size() && !Slots_[Begin_]) {
      ++Begin_;
      --Holes_;
    }
    if (Begin_ == Slots_.size()) {
      Clear();
    } else if (Begin_ > 16 && Begin_ > Size()) {
      // Room left at the front by removals is given back once it outgrows the list.
      Pack(true);
    }
    Changed();
    return true;
  }
  void Clear() {
    Slots_.clear();
    Begin_ = Holes_ = 0;
  }

  // Places Begin_ onwards hold the list: Holes_ of them empty, never the first or the last, and
  // every item there names its own place; the places before Begin_ are empty.
  void CheckInvariants() const {
    QUENLOW_INVARIANT(Begin_ <= Slots_.size());
    QUENLOW_INVARIANT(Slots_.size() == Begin_ || (Slots_[Begin_] && Slots_.back()));
    size_t Holes = 0;
    for (size_t I = 0; I < Slots_.size(); ++I) {
      T* Item = Slots_[I];
      if (I < Begin_) {
        QUENLOW_INVARIANT(!Item);
      } else if (!Item) {
        ++Holes;
      } else {
        QUENLOW_INVARIANT(TSlotOf::Of(Item) == I);
      }
    }
    QUENLOW_INVARIANT(Holes == Holes_);
  }
  std::vector<T*> ToVector() const {
    std::vector<T*> R;
    R.reserve(Size());
    for (T* Item : *this) R.push_back(Item);
    return R;
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T* const&;
    const_iterator(const std::vector<T*>* Slots, size_t At) : Slots_(Slots), At_(At) { Skip(); }
    T* operator*() const { return (*Slots_)[At_]; }
    const_iterator& operator++() {
      ++At_;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& O) const { return At_ == O.At_; }
    bool operator!=(const const_iterator& O) const { return At_ != O.At_; }

   private:
    void Skip() {
      while (At_ < Slots_->size() && !(*Slots_)[At_]) ++At_;
    }
    const std::vector<T*>* Slots_;
    size_t At_;
  };
  const_iterator begin() const { return const_iterator(&Slots_, Begin_); }
  const_iterator end() const { return const_iterator(&Slots_, Slots_.size()); }

 private:
  // After a change that moved at most a few places: the whole invariant is walked once the list
  // has seen as many such changes as it holds items, so that the checks cost the test builds a
  // constant share per change however long the list grows.
  void Changed() const {
    if constexpr (InvariantsChecked) {
      // What every change must keep at once: the ends are items.
      QUENLOW_INVARIANT(Begin_ <= Slots_.size());
      QUENLOW_INVARIANT(Slots_.size() == Begin_ || (Slots_[Begin_] && Slots_.back()));
      QUENLOW_INVARIANT(Holes_ <= Slots_.size() - Begin_);
      if (++ChangesUnchecked_ > Size()) {
        ChangesUnchecked_ = 0;
        QUENLOW_CHECK(*this);
      }
    }
  }
  // Closes the holes (and with Front the room at the front too).
  void Pack(bool Front = false) const {
    if (!Holes_ && !(Front && Begin_)) return;
    size_t To = 0;
    for (size_t From = Begin_; From < Slots_.size(); ++From)
      if (T* Item = Slots_[From]) {
        Slots_[To] = Item;
        TSlotOf::Of(Item) = To++;
      }
    Slots_.resize(To);
    Begin_ = Holes_ = 0;
    QUENLOW_CHECK(*this);
  }
  void MakeRoom(size_t Room) {
    Slots_.insert(Slots_.begin(), Room, nullptr);
    Begin_ += Room;
    Renumber(Begin_);
  }
  void Renumber(size_t From) const {
    for (size_t I = From; I < Slots_.size(); ++I) TSlotOf::Of(Slots_[I]) = I;
  }
  // Places Begin_ onwards hold the list (with Holes_ holes, never at either end); the places
  // before Begin_ are empty room.
  mutable std::vector<T*> Slots_;
  mutable size_t Begin_ = 0;
  mutable size_t Holes_ = 0;
  mutable size_t ChangesUnchecked_ = 0;
};
