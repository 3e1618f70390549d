// Sequences for grids that carry a million rows. Elements live in blocks of a few hundred, so
// inserting, removing or moving one element costs one block plus the block index, never a pass
// over the whole sequence. A lookup by index remembers the block it hit last, which makes walks
// in order (filling, painting) as cheap as on a flat vector. With Summed, the sequence also
// answers the sum of the elements before an index (row pixel positions) from per-block sums;
// elements below zero add nothing to it (rows out of view keep their height there, negated).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Invariants.h"

template <class T, bool Summed = false>
class TBlockList {
 public:
  size_t Size() const { return Size_; }
  bool Empty() const { return Size_ == 0; }

  const T& Get(size_t I) const {
    if (I < Direct_) return Blocks_[I / BlockSize].Items[I % BlockSize];
    const size_t B = LocateSlow(I);
    return Blocks_[B].Items[I - Starts_[B]];
  }
  // The element at I when it is found without a search (in the full blocks at the start, counts
  // current), else nil: for callers with a slower way of their own.
  T* Direct(size_t I) {
    static_assert(!Summed, "a summed list changes its elements through Set");
    return I < Direct_ ? &Blocks_[I / BlockSize].Items[I % BlockSize] : nullptr;
  }
  // Writable access to an element; not for summed lists (use Set there).
  T& Ref(size_t I) {
    static_assert(!Summed, "a summed list changes its elements through Set");
    if (I < Direct_) return Blocks_[I / BlockSize].Items[I % BlockSize];
    const size_t B = LocateSlow(I);
    return Blocks_[B].Items[I - Starts_[B]];
  }
  void Set(size_t I, const T& V) {
    const size_t B = Locate(I);
    T& E = Blocks_[B].Items[I - Starts_[B]];
    if constexpr (Summed) {
      Blocks_[B].SumValid = false;
      DirtySum_ = std::min(DirtySum_, B);
    }
    E = V;
    QUENLOW_CHECK(*this);
  }
  void Swap(size_t A, size_t B) {
    if (A == B) return;
    T VA = Get(A);
    T VB = Get(B);
    Set(A, VB);
    Set(B, VA);
  }
  // Moves one element from From to To (the others between shift by one).
  void Move(size_t From, size_t To) {
    if (From == To) return;
    T V = Get(From);
    Erase(From, 1);
    Insert(To, 1, V);
  }
  // Moves Count elements from From so that the first of them stands at To afterwards (the
  // others between close up).
  void Move(size_t From, size_t Count, size_t To) {
    if (Count == 1) return Move(From, To);
    if (From == To || Count == 0) return;
    std::vector<T> V;
    V.reserve(Count);
    ForRange(From, From + Count, [&](size_t, const T& E) { V.push_back(E); });
    Erase(From, Count);
    if (To >= Size_) {
      for (const T& E : V) Insert(Size_, 1, E);
      return;
    }
    // Into one block, split afterwards: the cost is the block and the elements moved.
    const size_t B = Locate(To);
    auto& Items = Blocks_[B].Items;
    Items.insert(Items.begin() + static_cast<ptrdiff_t>(To - Starts_[B]), V.begin(), V.end());
    Blocks_[B].SumValid = false;
    Size_ += V.size();
    Touched(B);
    if (Items.size() > 2 * BlockSize) Split(B);
    QUENLOW_CHECK(*this);
  }

  void Insert(size_t Pos, size_t Count, const T& V) {
    if (Count == 0) return;
    if (Blocks_.empty()) Blocks_.emplace_back();
    if (Pos >= Size_ && Count > BlockSize) {
      AppendBlocks(Count, V);
      QUENLOW_CHECK(*this);
      return;
    }
    size_t B, Off;
    if (Pos >= Size_) {
      B = Blocks_.size() - 1;
      Off = Blocks_[B].Items.size();
    } else {
      B = Locate(Pos);
      Off = Pos - Starts_[B];
    }
    auto& Items = Blocks_[B].Items;
    Items.insert(Items.begin() + static_cast<ptrdiff_t>(Off), Count, V);
    Blocks_[B].SumValid = false;
    Size_ += Count;
    Touched(B);
    if (Items.size() > 2 * BlockSize) Split(B);
    QUENLOW_CHECK(*this);
  }

  void Erase(size_t Pos, size_t Count) {
    if (Pos >= Size_ || Count == 0) return;
    Count = std::min(Count, Size_ - Pos);
    const size_t B1 = Locate(Pos), O1 = Pos - Starts_[B1];
    const size_t B2 = Locate(Pos + Count - 1), O2 = Pos + Count - 1 - Starts_[B2];
    if (B1 == B2) {
      auto& It = Blocks_[B1].Items;
      It.erase(It.begin() + static_cast<ptrdiff_t>(O1), It.begin() + static_cast<ptrdiff_t>(O2 + 1));
      Blocks_[B1].SumValid = false;
    } else {
      auto& I1 = Blocks_[B1].Items;
      I1.erase(I1.begin() + static_cast<ptrdiff_t>(O1), I1.end());
      auto& I2 = Blocks_[B2].Items;
      I2.erase(I2.begin(), I2.begin() + static_cast<ptrdiff_t>(O2 + 1));
      Blocks_[B1].SumValid = Blocks_[B2].SumValid = false;
      Blocks_.erase(Blocks_.begin() + static_cast<ptrdiff_t>(B1 + 1), Blocks_.begin() + static_cast<ptrdiff_t>(B2));
    }
    Size_ -= Count;
    // Drop emptied blocks (B1, and B2 now standing right after it) and merge a small block into
    // its neighbour.
    for (size_t B = std::min(B1 + 2, Blocks_.size()); B-- > B1;)
      if (Blocks_[B].Items.empty()) Blocks_.erase(Blocks_.begin() + static_cast<ptrdiff_t>(B));
    if (B1 + 1 < Blocks_.size() && Blocks_[B1].Items.size() + Blocks_[B1 + 1].Items.size() <= BlockSize) {
      auto& A = Blocks_[B1].Items;
      auto& N = Blocks_[B1 + 1].Items;
      A.insert(A.end(), N.begin(), N.end());
      Blocks_[B1].SumValid = false;
      Blocks_.erase(Blocks_.begin() + static_cast<ptrdiff_t>(B1 + 1));
    }
    Touched(B1);
    QUENLOW_CHECK(*this);
  }

  void Resize(size_t N, const T& V) {
    if (N > Size_) Insert(Size_, N - Size_, V);
    else Erase(N, Size_ - N);
  }
  void Clear() {
    Blocks_.clear();
    Starts_.assign(1, 0);
    Sums_.assign(1, 0);
    Size_ = 0;
    DirtyCount_ = DirtySum_ = 0;
    Direct_ = 0;
    Hint_ = 0;
    QUENLOW_CHECK(*this);
  }
  // Replaces the contents with those of a flat vector.
  void Assign(const std::vector<T>& V) {
    Clear();
    for (size_t I = 0; I < V.size(); I += BlockSize) {
      Blocks_.emplace_back();
      Blocks_.back().Items.assign(V.begin() + static_cast<ptrdiff_t>(I),
                                  V.begin() + static_cast<ptrdiff_t>(std::min(V.size(), I + BlockSize)));
    }
    Size_ = V.size();
    QUENLOW_CHECK(*this);
  }
  std::vector<T> Flatten() const {
    std::vector<T> R;
    R.reserve(Size_);
    for (const auto& B : Blocks_) R.insert(R.end(), B.Items.begin(), B.Items.end());
    return R;
  }
  // Removes the elements at the given ascending indexes in one pass, appending them to Out (when
  // given); indexes at or beyond Size() are skipped.
  template <class I>
  void ExtractSorted(const std::vector<I>& Idx, std::vector<T>* Out) {
    std::vector<TBlock> NB;
    NB.reserve(Blocks_.size() + 1);
    TBlock Cur;
    Cur.Items.reserve(BlockSize);
    size_t k = 0, i = 0, Kept = 0;
    for (auto& B : Blocks_)
      for (T& E : B.Items) {
        while (k < Idx.size() && static_cast<size_t>(Idx[k]) < i) ++k;
        if (k < Idx.size() && static_cast<size_t>(Idx[k]) == i) {
          if (Out) Out->push_back(E);
          ++k;
        } else {
          Cur.Items.push_back(E);
          ++Kept;
          if (Cur.Items.size() == BlockSize) {
            NB.push_back(std::move(Cur));
            Cur = TBlock();
            Cur.Items.reserve(BlockSize);
          }
        }
        ++i;
      }
    if (!Cur.Items.empty()) NB.push_back(std::move(Cur));
    Blocks_ = std::move(NB);
    Size_ = Kept;
    DirtyCount_ = DirtySum_ = 0;
    Direct_ = 0;
    Hint_ = 0;
    QUENLOW_CHECK(*this);
  }
  // Puts Vals[k] at final index Pos[k] (ascending) in one pass; the other elements keep their
  // order around them, and places left over at the end take Fill.
  template <class I>
  void MergeSorted(const std::vector<I>& Pos, const std::vector<T>& Vals, const T& Fill) {
    const size_t N = std::max(Size_ + Vals.size(), Pos.empty() ? size_t(0) : static_cast<size_t>(Pos.back()) + 1);
    std::vector<TBlock> NB;
    NB.reserve(N / BlockSize + 2);
    TBlock Cur;
    Cur.Items.reserve(BlockSize);
    size_t k = 0, Bi = 0, Oi = 0;
    for (size_t t = 0; t < N; ++t) {
      if (k < Pos.size() && static_cast<size_t>(Pos[k]) == t) {
        Cur.Items.push_back(Vals[k++]);
      } else {
        while (Bi < Blocks_.size() && Oi >= Blocks_[Bi].Items.size()) ++Bi, Oi = 0;
        Cur.Items.push_back(Bi < Blocks_.size() ? Blocks_[Bi].Items[Oi++] : Fill);
      }
      if (Cur.Items.size() == BlockSize) {
        NB.push_back(std::move(Cur));
        Cur = TBlock();
        Cur.Items.reserve(BlockSize);
      }
    }
    if (!Cur.Items.empty()) NB.push_back(std::move(Cur));
    Blocks_ = std::move(NB);
    Size_ = N;
    DirtyCount_ = DirtySum_ = 0;
    Direct_ = 0;
    Hint_ = 0;
    QUENLOW_CHECK(*this);
  }
  // Fn(index, element) over [From, To), in order.
  template <class F>
  void ForRange(size_t From, size_t To, F&& Fn) const {
    To = std::min(To, Size_);
    if (From >= To) return;
    size_t B = Locate(From), I = From;
    for (; B < Blocks_.size() && I < To; ++B)
      for (size_t O = I - Starts_[B]; O < Blocks_[B].Items.size() && I < To; ++O, ++I) Fn(I, Blocks_[B].Items[O]);
  }
  // Writable walk over [From, To); not for summed lists.
  template <class F>
  void ForRangeRef(size_t From, size_t To, F&& Fn) {
    static_assert(!Summed, "a summed list changes its elements through Set");
    To = std::min(To, Size_);
    if (From >= To) return;
    size_t B = Locate(From), I = From;
    for (; B < Blocks_.size() && I < To; ++B)
      for (size_t O = I - Starts_[B]; O < Blocks_[B].Items.size() && I < To; ++O, ++I) Fn(I, Blocks_[B].Items[O]);
  }
  template <class F>
  void ForEach(F&& Fn) const {
    size_t I = 0;
    for (const auto& B : Blocks_)
      for (const T& E : B.Items) Fn(I++, E);
  }

  // The sum of the elements before index I (I may equal Size()).
  int64_t Prefix(size_t I) const {
    static_assert(Summed, "only a summed list answers prefix sums");
    if (I == 0 || Blocks_.empty()) return 0;
    if (I >= Size_) {
      RefreshSums();
      return Sums_[Blocks_.size()];
    }
    const size_t B = Locate(I);
    RefreshSums();
    return Sums_[B] + Blocks_[B].Cum[I - Starts_[B]];
  }

  // What the lookups stand on: no block empty or over twice the block size; the counts and sums
  // kept for the blocks before their dirty marks true; every index below Direct_ in block
  // index / BlockSize at place index % BlockSize; a list marked uniform full in every block but
  // the last. Walks the blocks, not the elements.
  void CheckInvariants() const {
    const size_t N = Blocks_.size();
    QUENLOW_INVARIANT(!Starts_.empty() && Starts_[0] == 0);
    size_t Before = 0;
    int64_t SumBefore = 0;
    for (size_t B = 0; B < N; ++B) {
      const TBlock& Blk = Blocks_[B];
      const size_t Len = Blk.Items.size();
      QUENLOW_INVARIANT(Len > 0 && Len <= 2 * BlockSize);
      if (B <= DirtyCount_ && B < Starts_.size()) QUENLOW_INVARIANT(Starts_[B] == Before);
      if (B < std::min(FullPrefix_, DirtyCount_)) QUENLOW_INVARIANT(Len == BlockSize);
      if (B * BlockSize < Direct_)
        QUENLOW_INVARIANT(Before == B * BlockSize && Len >= std::min(BlockSize, Direct_ - B * BlockSize));
      if constexpr (Summed) {
        if (B < DirtySum_) QUENLOW_INVARIANT(Blk.SumValid);
        if (Blk.SumValid) {
          QUENLOW_INVARIANT(Blk.Cum.size() == Len && Blk.Cum[0] == 0);
          QUENLOW_INVARIANT(Blk.Sum == Blk.Cum[Len - 1] + Counted(Blk.Items[Len - 1]));
        }
        if (B <= DirtySum_ && B < Sums_.size()) QUENLOW_INVARIANT(Sums_[B] == SumBefore);
        SumBefore += Blk.Sum;
      }
      Before += Len;
    }
    QUENLOW_INVARIANT(Before == Size_);
    QUENLOW_INVARIANT(Direct_ <= Size_);
    const bool CountsCurrent = DirtyCount_ >= N && Starts_.size() == N + 1;
    if (CountsCurrent) QUENLOW_INVARIANT(Starts_[N] == Size_);
    if (CountsCurrent && Uniform_)
      for (size_t B = 0; B + 1 < N; ++B) QUENLOW_INVARIANT(Blocks_[B].Items.size() == BlockSize);
  }

 private:
  static constexpr size_t BlockSize = 512;
  struct TBlock {
    std::vector<T> Items;
    int64_t Sum = 0;
    std::vector<int64_t> Cum;  // sums before each element, while SumValid (summed lists only)
    bool SumValid = false;
  };

  // What an element adds to the sums.
  static int64_t Counted(const T& E) {
    if constexpr (std::is_arithmetic_v<T>) return E > 0 ? E : 0;
    else return E;
  }
  // Block B changed its length: the blocks before it stay as they were.
  void Touched(size_t B) {
    DirtyCount_ = std::min(DirtyCount_, B);
    DirtySum_ = std::min(DirtySum_, B);
    Direct_ = std::min(Direct_, B * BlockSize);
  }
  // Count copies of V at the end: the last block filled up, then full blocks, so that making
  // room for a million rows builds each block once (not one block split afterwards).
  void AppendBlocks(size_t Count, const T& V) {
    const size_t B = Blocks_.size() - 1;
    auto& Last = Blocks_[B].Items;
    const size_t Head = Last.size() < BlockSize ? std::min(Count, BlockSize - Last.size()) : 0;
    Last.insert(Last.end(), Head, V);
    Blocks_[B].SumValid = false;
    size_t Left = Count - Head;
    while (Left > 0) {
      const size_t K = std::min(Left, BlockSize);
      Blocks_.emplace_back().Items.assign(K, V);
      Left -= K;
    }
    Size_ += Count;
    Touched(B);
  }
  void Split(size_t B) {
    std::vector<T> All = std::move(Blocks_[B].Items);
    std::vector<TBlock> Parts((All.size() + BlockSize - 1) / BlockSize);
    for (size_t P = 0; P < Parts.size(); ++P)
      Parts[P].Items.assign(All.begin() + static_cast<ptrdiff_t>(P * BlockSize),
                            All.begin() + static_cast<ptrdiff_t>(std::min(All.size(), (P + 1) * BlockSize)));
    Blocks_.erase(Blocks_.begin() + static_cast<ptrdiff_t>(B));
    Blocks_.insert(Blocks_.begin() + static_cast<ptrdiff_t>(B), std::make_move_iterator(Parts.begin()),
                   std::make_move_iterator(Parts.end()));
    Touched(B);
  }
  void RefreshCounts() const {
    const size_t N = Blocks_.size();
    if (DirtyCount_ >= N && Starts_.size() == N + 1) return;
    Starts_.resize(N + 1);
    Starts_[0] = 0;
    for (size_t B = std::min(DirtyCount_, N); B < N; ++B) Starts_[B + 1] = Starts_[B] + Blocks_[B].Items.size();
    // After a fill every block but the last is full: the block of an index is then a division.
    FullPrefix_ = std::min(FullPrefix_, std::min(DirtyCount_, N));
    while (FullPrefix_ + 1 < N && Blocks_[FullPrefix_].Items.size() == BlockSize) ++FullPrefix_;
    Uniform_ = FullPrefix_ + 1 >= N;
    // The last block may hold up to twice the block size before it splits: indexes past its
    // first BlockSize elements are not where a division puts them.
    Direct_ = Uniform_ ? std::min(Size_, N * BlockSize) : FullPrefix_ * BlockSize;
    DirtyCount_ = N;
    QUENLOW_CHECK(*this);
  }
  void RefreshSums() const {
    const size_t N = Blocks_.size();
    if (DirtySum_ >= N && Sums_.size() == N + 1) return;
    Sums_.resize(N + 1);
    Sums_[0] = 0;
    for (size_t B = std::min(DirtySum_, N); B < N; ++B) {
      auto& Blk = const_cast<TBlock&>(Blocks_[B]);
      if (!Blk.SumValid) {
        int64_t S = 0;
        Blk.Cum.resize(Blk.Items.size());
        for (size_t O = 0; O < Blk.Items.size(); ++O) {
          Blk.Cum[O] = S;
          S += Counted(Blk.Items[O]);
        }
        Blk.Sum = S;
        Blk.SumValid = true;
      }
      Sums_[B + 1] = Sums_[B] + Blk.Sum;
    }
    DirtySum_ = N;
    QUENLOW_CHECK(*this);
  }
  // The block of index I. Inline for the common case, an index in the full blocks at the start
  // whose counts are current (after a fill, every index): a division.
  size_t Locate(size_t I) const { return I < Direct_ ? I / BlockSize : LocateSlow(I); }
  [[gnu::noinline]] size_t LocateSlow(size_t I) const {
    RefreshCounts();
    const size_t N = Blocks_.size();
    if (Uniform_ && N > 0) return std::min(I / BlockSize, N - 1);
    if (Hint_ < N && Starts_[Hint_] <= I && I < Starts_[Hint_ + 1]) return Hint_;
    if (Hint_ + 1 < N && Starts_[Hint_ + 1] <= I && I < Starts_[Hint_ + 2]) return ++Hint_;
    Hint_ = static_cast<size_t>(std::upper_bound(Starts_.begin(), Starts_.end(), I) - Starts_.begin()) - 1;
    if (Hint_ >= N) Hint_ = N - 1;
    return Hint_;
  }

  std::vector<TBlock> Blocks_;
  mutable std::vector<size_t> Starts_{0};
  mutable std::vector<int64_t> Sums_{0};
  mutable size_t DirtyCount_ = 0, DirtySum_ = 0, Hint_ = 0;
  mutable bool Uniform_ = false;
  mutable size_t FullPrefix_ = 0;
  // Indexes below it lie in full blocks whose counts are current: block I / BlockSize, place
  // I % BlockSize. Lowered by every change of a block's length.
  mutable size_t Direct_ = 0;
  size_t Size_ = 0;
};

// The rows of a grid's storage that are out of view: one bit per stored row (set: hidden), rows
// beyond the bits shown. Counts of hidden rows per 512 rows turn a displayed index into a stored
// one and back with a search over the counts and a few words, never a pass over the rows, so
// hiding or showing many rows touches bits only.
class TRowMask {
 public:
  size_t Count() const { return Count_; }
  bool Any() const { return Count_ != 0; }
  bool Test(size_t I) const { return I / 64 < W_.size() && (W_[I / 64] >> (I % 64) & 1); }
  // Answers whether the bit changed.
  bool Set(size_t I) {
    if (!Mark(I)) return false;
    QUENLOW_CHECK(*this);
    return true;
  }
  bool Reset(size_t I) {
    if (!Test(I)) return false;
    W_[I / 64] &= ~(uint64_t(1) << (I % 64));
    --Count_;
    Dirty(I);
    QUENLOW_CHECK(*this);
    return true;
  }
  void Clear() {
    W_.clear();
    Cum_.clear();
    Count_ = 0;
    DirtyGroup_ = 0;
    QUENLOW_CHECK(*this);
  }
  // Hidden rows before I.
  size_t Rank(size_t I) const {
    if (!Count_) return 0;
    if (I >= W_.size() * 64) return Count_;
    Refresh();
    const size_t Wi = I / 64, G = Wi / GroupWords;
    size_t R = Cum_[G];
    for (size_t w = G * GroupWords; w < Wi; ++w) R += static_cast<size_t>(std::popcount(W_[w]));
    if (I % 64) R += static_cast<size_t>(std::popcount(W_[Wi] & ((uint64_t(1) << (I % 64)) - 1)));
    return R;
  }
  // Index of the D-th (from 0) shown row.
  size_t Select(size_t D) const {
    if (!Count_) return D;
    Refresh();
    const size_t Groups = Cum_.size() - 1;
    // Last group whose start has at most D shown rows before it.
    size_t Lo = 0, Hi = Groups + 1;
    while (Hi - Lo > 1) {
      const size_t M = (Lo + Hi) / 2;
      if (M * GroupWords * 64 - Cum_[M] <= D) Lo = M;
      else Hi = M;
    }
    if (Lo == Groups) return W_.size() * 64 + (D - (W_.size() * 64 - Count_));
    size_t Left = D - (Lo * GroupWords * 64 - Cum_[Lo]);
    for (size_t w = Lo * GroupWords; w < W_.size(); ++w) {
      const size_t Shown = 64 - static_cast<size_t>(std::popcount(W_[w]));
      if (Left < Shown) {
        uint64_t Z = ~W_[w];
        for (; Left; --Left) Z &= Z - 1;
        return w * 64 + static_cast<size_t>(std::countr_zero(Z));
      }
      Left -= Shown;
    }
    return W_.size() * 64 + Left;
  }
  // Count shown rows before Pos: the rows from Pos on move down.
  void Insert(size_t Pos, size_t Count) {
    if (!Count_ || !Count || Pos >= W_.size() * 64) return;
    W_.resize((W_.size() * 64 + Count + 63) / 64, 0);
    for (size_t i = W_.size(); i-- > Pos / 64;) {
      const size_t Lo = i * 64;
      uint64_t V = Lo >= Count ? Bits(Lo - Count) : (Count - Lo < 64 ? Bits(0) << (Count - Lo) : 0);
      V &= ~LowMask(Lo, Pos + Count);
      V |= W_[i] & LowMask(Lo, Pos);
      W_[i] = V;
    }
    Dirty(Pos);
    QUENLOW_CHECK(*this);
  }
  // Drops Count rows from Pos: the rows after them move up.
  void Erase(size_t Pos, size_t Count) {
    if (!Count_ || !Count || Pos >= W_.size() * 64) return;
    Count_ -= Rank(std::min(Pos + Count, W_.size() * 64)) - Rank(Pos);
    for (size_t i = Pos / 64; i < W_.size(); ++i) {
      const size_t Lo = i * 64;
      W_[i] = (Bits(Lo + Count) & ~LowMask(Lo, Pos)) | (W_[i] & LowMask(Lo, Pos));
    }
    Dirty(Pos);
    QUENLOW_CHECK(*this);
  }
  void Swap(size_t A, size_t B) {
    const bool TA = Test(A), TB = Test(B);
    if (TA == TB) return;
    if (TA) Reset(A), Set(B);
    else Reset(B), Set(A);
  }
  // One row from From to To (the rows between shift by one), as TBlockList::Move.
  void Move(size_t From, size_t To) {
    if (From == To || !Count_) return;
    const bool H = Test(From);
    if (H) Reset(From);
    Erase(From, 1);
    Insert(To, 1);
    if (H) Set(To);
  }
  // Count rows from From, the first landing at To.
  void Move(size_t From, size_t Count, size_t To) {
    if (From == To || !Count_ || Count == 0) return;
    std::vector<size_t> Hidden;
    ForEachHidden(From, From + Count, [&](size_t I) { Hidden.push_back(I - From); });
    for (size_t K : Hidden) Reset(From + K);
    Erase(From, Count);
    Insert(To, Count);
    for (size_t K : Hidden) Set(To + K);
  }
  // Removes the rows at the ascending indexes; the others close up.
  template <class I>
  void ExtractSorted(const std::vector<I>& Idx) {
    if (!Count_ || Idx.empty()) return;
    TRowMask N;
    size_t k = 0, Out = 0;
    const size_t End = W_.size() * 64;
    for (size_t i = 0; i < End; ++i) {
      while (k < Idx.size() && static_cast<size_t>(Idx[k]) < i) ++k;
      if (k < Idx.size() && static_cast<size_t>(Idx[k]) == i) continue;
      if (Test(i)) N.Mark(Out);
      ++Out;
    }
    *this = std::move(N);
    QUENLOW_CHECK(*this);
  }
  // Shown rows land at the ascending final indexes; the others keep their order around them.
  template <class I>
  void MergeSorted(const std::vector<I>& Pos) {
    if (!Count_ || Pos.empty()) return;
    TRowMask N;
    size_t k = 0, From = 0;
    for (size_t t = 0; From < W_.size() * 64; ++t) {
      if (k < Pos.size() && static_cast<size_t>(Pos[k]) == t) {
        ++k;
        continue;
      }
      if (Test(From++)) N.Mark(t);
    }
    *this = std::move(N);
    QUENLOW_CHECK(*this);
  }
  // Fn(index) for every hidden row in [From, To), ascending.
  template <class F>
  void ForEachHidden(size_t From, size_t To, F&& Fn) const {
    To = std::min(To, W_.size() * 64);
    for (size_t w = From / 64; w * 64 < To; ++w) {
      uint64_t V = W_[w];
      while (V) {
        const size_t I = w * 64 + static_cast<size_t>(std::countr_zero(V));
        V &= V - 1;
        if (I >= To) return;
        if (I >= From) Fn(I);
      }
    }
  }

  // What rank and select stand on: the count is the number of bits set, and the counts kept per
  // group of words before the dirty mark are the bits set before each group.
  void CheckInvariants() const {
    size_t Bits = 0;
    for (size_t w = 0; w < W_.size(); ++w) {
      if (w % GroupWords == 0) {
        const size_t G = w / GroupWords;
        if (G <= DirtyGroup_ && G < Cum_.size()) QUENLOW_INVARIANT(Cum_[G] == Bits);
      }
      Bits += static_cast<size_t>(std::popcount(W_[w]));
    }
    QUENLOW_INVARIANT(Count_ == Bits);
    const size_t Groups = (W_.size() + GroupWords - 1) / GroupWords;
    if (DirtyGroup_ >= Groups && Cum_.size() == Groups + 1) QUENLOW_INVARIANT(Cum_[Groups] == Count_);
  }

 private:
  static constexpr size_t GroupWords = 8;
  // The bits of positions in [Lo, Lo + 64) below Limit.
  static uint64_t LowMask(size_t Lo, size_t Limit) {
    if (Limit <= Lo) return 0;
    if (Limit - Lo >= 64) return ~uint64_t(0);
    return (uint64_t(1) << (Limit - Lo)) - 1;
  }
  // 64 bits from position P on (zero beyond the words).
  uint64_t Bits(size_t P) const {
    const size_t w = P / 64, o = P % 64;
    const uint64_t A = w < W_.size() ? W_[w] : 0;
    if (!o) return A;
    const uint64_t B = w + 1 < W_.size() ? W_[w + 1] : 0;
    return A >> o | B << (64 - o);
  }
  // Set without the check: a mask built bit by bit is checked once, whole.
  bool Mark(size_t I) {
    if (I / 64 >= W_.size()) W_.resize(I / 64 + 1, 0);
    uint64_t& W = W_[I / 64];
    const uint64_t B = uint64_t(1) << (I % 64);
    if (W & B) return false;
    W |= B;
    ++Count_;
    Dirty(I);
    return true;
  }
  void Dirty(size_t I) { DirtyGroup_ = std::min(DirtyGroup_, I / 64 / GroupWords); }
  void Refresh() const {
    const size_t Groups = (W_.size() + GroupWords - 1) / GroupWords;
    if (DirtyGroup_ >= Groups && Cum_.size() == Groups + 1) return;
    Cum_.resize(Groups + 1);
    Cum_[0] = 0;
    for (size_t G = std::min(DirtyGroup_, Groups); G < Groups; ++G) {
      size_t S = 0;
      for (size_t w = G * GroupWords; w < std::min(W_.size(), (G + 1) * GroupWords); ++w)
        S += static_cast<size_t>(std::popcount(W_[w]));
      Cum_[G + 1] = Cum_[G] + S;
    }
    DirtyGroup_ = Groups;
    QUENLOW_CHECK(*this);
  }

  std::vector<uint64_t> W_;
  size_t Count_ = 0;
  mutable std::vector<size_t> Cum_;
  mutable size_t DirtyGroup_ = 0;
};
