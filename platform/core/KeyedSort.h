// Sorting by a key that is costly to make (a folded text): each key made once, not twice per
// comparison, and the sort kept within the caches on long lists: it moves 24-byte records holding
// 16 bytes of a key and its place, and reads the keys again only to go past those bytes. Keys
// compare as unsigned bytes, as std::string's operator< does; equal keys keep their order.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The keys of a list, one per item, their bytes kept one after another: a long list's keys are
// then read in order, not from as many small blocks scattered over the heap.
class TSortKeys {
 public:
  void Reserve(size_t Count) { Ends_.reserve(Count); }
  // Empties the keys and keeps their memory for the next list.
  void Clear() {
    Bytes_.clear();
    Ends_.clear();
    Longest_ = 0;
  }
  void Add(std::string_view Key) {
    Longest_ = std::max(Longest_, Key.size());
    Bytes_.append(Key);
    Ends_.push_back(Bytes_.size());
  }
  size_t Size() const { return Ends_.size(); }
  size_t Longest() const { return Longest_; }
  std::string_view operator[](size_t I) const {
    const size_t Begin = I ? Ends_[I - 1] : 0;
    return std::string_view(Bytes_).substr(Begin, Ends_[I] - Begin);
  }

 private:
  std::string Bytes_;
  std::vector<size_t> Ends_;
  size_t Longest_ = 0;
};

namespace KeyedSortDetail {

// Up to 8 bytes of a key as a number that orders as the bytes do (zeros after a shorter end).
inline uint64_t Bytes8(const char* P, size_t Len) {
  uint64_t H = 0;
  if (Len >= 8) {
    std::memcpy(&H, P, 8);
    if constexpr (std::endian::native == std::endian::little) H = __builtin_bswap64(H);
    return H;
  }
  for (size_t I = 0; I < Len; ++I) H |= static_cast<uint64_t>(static_cast<unsigned char>(P[I])) << (56 - 8 * I);
  return H;
}

// A key's 16 bytes from a depth on (the window, zeros past its end), its length and its place.
struct TRecord {
  uint64_t Hi, Lo;
  uint32_t Length;
  uint32_t Place;
};

// Byte P of the window, one up, or 0 where the key has ended: a key that ends sorts before the
// keys that go on from there.
inline size_t Digit(const TRecord& R, size_t Depth, size_t P) {
  if (R.Length - Depth <= P) return 0;
  return 1 + static_cast<size_t>((P < 8 ? R.Hi >> (56 - 8 * P) : R.Lo >> (120 - 8 * P)) & 0xFF);
}

}  // namespace KeyedSortDetail

// The working memory of StableOrder, kept by a caller between sorts.
class TKeyedSortSpace {
 public:
  struct TRun {
    size_t Begin, End, Depth, P;  // the records share the key bytes before Depth + P
    bool InScratch;
  };

 private:
  friend void StableOrder(const TSortKeys&, std::vector<size_t>&, TKeyedSortSpace&, std::vector<char>*);
  using TRecord = KeyedSortDetail::TRecord;
  // Left unset until filled: on a long list the records are most of the memory the sort touches.
  static TRecord* Table(std::unique_ptr<TRecord[]>& T, size_t& Capacity, size_t N) {
    if (Capacity < N) {
      T.reset(new TRecord[N]);
      Capacity = N;
    }
    return T.get();
  }
  TRecord* Records(size_t N) { return Table(Records_, RecordsCapacity_, N); }
  TRecord* Scratch(size_t N) { return Table(Scratch_, ScratchCapacity_, N); }
  std::unique_ptr<TRecord[]> Records_, Scratch_;
  size_t RecordsCapacity_ = 0, ScratchCapacity_ = 0;
  std::vector<TRun> Runs_;
};

// The places of the keys in their stable order; when Same is given, it tells for each place in
// the order whether its key equals the one before it.
//
// A most-significant-byte-first radix sort: a run of records sharing the bytes before some place
// is spread by the byte there into runs that share one byte more; the spread is stable, so a run
// stays in the order of places. Bytes that every record of a run shares are passed over at once.
// Runs of a few records are sorted by comparing their windows and, where the windows tie, the keys
// beyond them. A key is read again only when a long run of records still ties past its window.
//
// Space is the sort's working memory, which a caller that sorts long lists again and again keeps:
// fresh pages from the system cost more than the sort's own work on some machines.
inline void StableOrder(const TSortKeys& Keys, std::vector<size_t>& Order, TKeyedSortSpace& Space,
                        std::vector<char>* Same = nullptr) {
  using namespace KeyedSortDetail;
  const size_t N = Keys.Size();
  Order.resize(N);
  if (Same) Same->assign(N, 0);
  if (N < 2 || N > UINT32_MAX || Keys.Longest() > UINT32_MAX) {
    for (size_t I = 0; I < N; ++I) Order[I] = I;
    if (N > 1) std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Keys[A] < Keys[B]; });
    if (Same)
      for (size_t I = 1; I < N; ++I) (*Same)[I] = Keys[Order[I - 1]] == Keys[Order[I]];
    return;
  }
  const auto Fill = [&](TRecord& R, uint32_t Place, size_t Depth) {
    const std::string_view K = Keys[Place];
    const size_t Rest = K.size() - Depth;
    R.Hi = Bytes8(K.data() + Depth, std::min<size_t>(Rest, 8));
    R.Lo = Rest > 8 ? Bytes8(K.data() + Depth + 8, std::min<size_t>(Rest - 8, 8)) : 0;
    R.Length = static_cast<uint32_t>(K.size());
    R.Place = Place;
  };
  // Records by their windows; with equal windows the key that ends sooner first (it is a prefix
  // of the other), then by the bytes past the windows. 0 for equal keys.
  const auto Compare = [&](const TRecord& A, const TRecord& B, size_t Depth) -> int {
    if (A.Hi != B.Hi) return A.Hi < B.Hi ? -1 : 1;
    if (A.Lo != B.Lo) return A.Lo < B.Lo ? -1 : 1;
    const size_t RA = std::min<size_t>(A.Length - Depth, 17), RB = std::min<size_t>(B.Length - Depth, 17);
    if (RA != RB) return RA < RB ? -1 : 1;
    if (RA < 17) return 0;
    const std::string_view KA = Keys[A.Place].substr(Depth + 16), KB = Keys[B.Place].substr(Depth + 16);
    const int C = KA.compare(KB);
    return C < 0 ? -1 : C > 0 ? 1 : 0;
  };
  // A spread writes a run into the other table, and its runs are spread back from there, so no
  // run is copied back after each byte; a run that is done ends up in Records.
  TRecord* const Records = Space.Records(N);
  TRecord* Scratch = nullptr;
  for (size_t I = 0; I < N; ++I) Fill(Records[I], static_cast<uint32_t>(I), 0);
  using TRun = TKeyedSortSpace::TRun;
  std::vector<TRun>& Runs = Space.Runs_;
  Runs.assign(1, TRun{0, N, 0, 0, false});
  size_t Count[257];
  const auto MarkEqual = [&](size_t From, size_t To) {
    if (Same)
      for (size_t K = From + 1; K < To; ++K) (*Same)[K] = 1;
  };
  while (!Runs.empty()) {
    const TRun Run = Runs.back();
    Runs.pop_back();
    TRecord* const Table = Run.InScratch ? Scratch : Records;
    TRecord* const Begin = Table + Run.Begin;
    TRecord* const End = Table + Run.End;
    const size_t M = Run.End - Run.Begin;
    const auto Done = [&] {
      if (Run.InScratch) std::copy(Begin, End, Records + Run.Begin);
    };
    if (M < 32) {
      std::sort(Begin, End, [&](const TRecord& A, const TRecord& B) {
        const int C = Compare(A, B, Run.Depth);
        return C != 0 ? C < 0 : A.Place < B.Place;
      });
      if (Same)
        for (size_t K = 1; K < M; ++K) (*Same)[Run.Begin + K] = Compare(Begin[K - 1], Begin[K], Run.Depth) == 0;
      Done();
      continue;
    }
    if (Run.P == 16) {
      // Past the window: skip what every key of the run shares (keys with long beginnings in
      // common are read once, in order), then read 16 bytes from there.
      const size_t From = Run.Depth + 16;
      const std::string_view First = Keys[Begin->Place].substr(From);
      size_t Shared = First.size();
      for (const TRecord* R = Begin + 1; R != End && Shared > 0; ++R) {
        const std::string_view K = Keys[R->Place].substr(From, Shared);
        Shared = static_cast<size_t>(std::mismatch(K.begin(), K.end(), First.begin()).first - K.begin());
      }
      for (TRecord* R = Begin; R != End; ++R) Fill(*R, R->Place, From + Shared);
      Runs.push_back({Run.Begin, Run.End, From + Shared, 0, Run.InScratch});
      continue;
    }
    std::fill(std::begin(Count), std::end(Count), 0);
    for (const TRecord* R = Begin; R != End; ++R) ++Count[Digit(*R, Run.Depth, Run.P)];
    const size_t First = Digit(*Begin, Run.Depth, Run.P);
    if (Count[First] == M) {
      if (First == 0) {  // every key ends here: all equal, already in the order of places
        MarkEqual(Run.Begin, Run.End);
        Done();
        continue;
      }
      // Every record has this byte: the window bytes from P on that every record shares with the
      // first (and every key has) are passed over at once.
      size_t Shared = 16 - Run.P;
      for (const TRecord* R = Begin; R != End && Shared > 0; ++R) {
        const uint64_t Hi = R->Hi ^ Begin->Hi, Lo = R->Lo ^ Begin->Lo;
        const size_t Equal = Hi ? std::countl_zero(Hi) / 8 : Lo ? 8 + std::countl_zero(Lo) / 8 : 16;
        Shared = std::min({Shared, Equal - Run.P, R->Length - Run.Depth - Run.P});
      }
      Runs.push_back({Run.Begin, Run.End, Run.Depth, Run.P + Shared, Run.InScratch});
      continue;
    }
    if (!Scratch) Scratch = Space.Scratch(N);
    TRecord* const Other = (Run.InScratch ? Records : Scratch) + Run.Begin;
    size_t Start[257];
    for (size_t V = 0, Sum = 0; V < 257; ++V) {
      Start[V] = Sum;
      Sum += Count[V];
    }
    for (const TRecord* R = Begin; R != End; ++R) Other[Start[Digit(*R, Run.Depth, Run.P)]++] = *R;
    for (size_t V = 0, B = Run.Begin; V < 257; B += Count[V], ++V) {
      if (Count[V] == 0) continue;
      if (Count[V] == 1 || V == 0) {  // one record, or keys that end here (equal, in order)
        if (V == 0) MarkEqual(B, B + Count[V]);
        if (!Run.InScratch) std::copy(Scratch + B, Scratch + B + Count[V], Records + B);
        continue;
      }
      Runs.push_back({B, B + Count[V], Run.Depth, Run.P + 1, !Run.InScratch});
    }
  }
  for (size_t I = 0; I < N; ++I) Order[I] = Records[I].Place;
}

inline std::vector<size_t> StableOrder(const TSortKeys& Keys, std::vector<char>* Same = nullptr) {
  std::vector<size_t> Order;
  TKeyedSortSpace Space;
  StableOrder(Keys, Order, Space, Same);
  return Order;
}

namespace KeyedSortDetail {

// A key as an unsigned integer in the same order: keys that compare equal map to one value.
inline uint64_t OrderBits(uint64_t K) { return K; }
inline uint64_t OrderBits(double K) {
  uint64_t U;
  const double Z = K == 0 ? 0.0 : K;  // -0 and 0 are equal
  std::memcpy(&U, &Z, sizeof U);
  return U >> 63 ? ~U : U | uint64_t(1) << 63;
}
inline bool Unordered(uint64_t) { return false; }
inline bool Unordered(double K) { return K != K; }

}  // namespace KeyedSortDetail

// Sorts items by their keys (Item.Key, an unsigned 64-bit integer or a double), equal keys
// keeping their order, as std::stable_sort with the key's own compare does, in passes of a byte
// of the key from the lowest up: each pass reads and writes the items once, where a merge sort
// compares its way through about twenty rounds. Answers false, sorting nothing, when a key is
// unordered (not a number). Scratch, when given, is working memory the caller keeps between sorts;
// otherwise it is taken when a pass is needed.
template <class T>
bool RadixSortByKey(std::vector<T>& Items, bool Descending, std::vector<T>* Scratch = nullptr) {
  using namespace KeyedSortDetail;
  const size_t N = Items.size();
  std::vector<std::array<uint32_t, 256>> Counts(8);
  for (auto& C : Counts) C.fill(0);
  const uint64_t Flip = Descending ? ~uint64_t(0) : 0;
  for (const T& I : Items) {
    if (Unordered(I.Key)) return false;
    const uint64_t B = OrderBits(I.Key) ^ Flip;
    for (size_t d = 0; d < 8; ++d) ++Counts[d][B >> (8 * d) & 0xFF];
  }
  std::unique_ptr<T[]> Buffer;
  T* From = Items.data();
  T* To = nullptr;
  for (size_t d = 0; d < 8; ++d) {
    auto& C = Counts[d];
    // A byte that every key shares orders nothing.
    if (std::find(C.begin(), C.end(), static_cast<uint32_t>(N)) != C.end()) continue;
    if (!To) {
      if (Scratch) {
        Scratch->resize(N);
        To = Scratch->data();
      } else {
        Buffer.reset(new T[N]);
        To = Buffer.get();
      }
    }
    uint32_t Sum = 0;
    for (auto& Cnt : C) Sum += std::exchange(Cnt, Sum);
    for (size_t k = 0; k < N; ++k) {
      const uint64_t B = OrderBits(From[k].Key) ^ Flip;
      To[C[B >> (8 * d) & 0xFF]++] = From[k];
    }
    std::swap(From, To);
  }
  if (From != Items.data()) std::copy(From, From + N, Items.data());
  return true;
}

// The places of Items in their stable order by Key(item).
template <class T, class KeyFn>
std::vector<size_t> StableOrderByKey(const std::vector<T>& Items, KeyFn Key) {
  TSortKeys Keys;
  Keys.Reserve(Items.size());
  for (const T& Item : Items) Keys.Add(Key(Item));
  return StableOrder(Keys);
}
