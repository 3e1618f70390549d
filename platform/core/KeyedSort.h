// Sorting by a key that is costly to make (a folded text): each key made once, not twice per
// comparison, and the sort kept within the caches on long lists. The keys lie end to end in one
// buffer; the sort moves 16-byte records holding the next 8 bytes of a key and its place, and reads
// the keys again only to go 8 bytes further within a run of records that still tie. Keys compare
// as unsigned bytes, as std::string's operator< does; equal keys keep their order.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The keys of a list, one per item, laid end to end.
class TSortKeys {
 public:
  // Room for Count keys of Bytes bytes in all (folding seldom changes a text's length).
  void Reserve(size_t Count, size_t Bytes) {
    Ends_.reserve(Count);
    Bytes_.reserve(Bytes);
  }
  void Add(std::string_view Key) {
    Bytes_.append(Key);
    Ends_.push_back(Bytes_.size());
  }
  size_t Size() const { return Ends_.size(); }
  std::string_view operator[](size_t I) const {
    const size_t Begin = I ? Ends_[I - 1] : 0;
    return {Bytes_.data() + Begin, Ends_[I] - Begin};
  }

 private:
  std::string Bytes_;
  std::vector<size_t> Ends_;
};

namespace KeyedSortDetail {

// Up to 8 bytes of a key as a number that orders as the bytes do (zeros after a shorter end).
inline uint64_t Head(const char* P, size_t Len) {
  uint64_t H = 0;
  if (Len >= 8) {
    std::memcpy(&H, P, 8);
    if constexpr (std::endian::native == std::endian::little) H = __builtin_bswap64(H);
    return H;
  }
  for (size_t I = 0; I < Len; ++I) H |= static_cast<uint64_t>(static_cast<unsigned char>(P[I])) << (56 - 8 * I);
  return H;
}

// Tail: how many key bytes are left from the head on (9 for more than 8) above the item's place.
// With equal heads the key that ends sooner is a prefix of the other, so it goes first; ties left
// with 9 need the next 8 bytes; ties with fewer are equal keys, ordered by their places.
struct TRecord {
  uint64_t Head;
  uint64_t Tail;
};

inline bool Less(const TRecord& A, const TRecord& B) { return A.Head != B.Head ? A.Head < B.Head : A.Tail < B.Tail; }

// Sorts records that stand in the order of their places by head and rest, keeping that order
// among ties, in time linear in their number: one counting pass, then a stable scatter for each
// byte that differs, the least significant first. Short runs go to std::sort.
inline void SortRun(TRecord* Begin, TRecord* End, std::vector<TRecord>& Scratch) {
  const size_t M = static_cast<size_t>(End - Begin);
  if (M < 256) {
    std::sort(Begin, End, Less);
    return;
  }
  if (Scratch.size() < M) Scratch.resize(M);
  // Digits 0 to 7: the head's bytes, lowest first; digit 8: the rest.
  const auto Digit = [](const TRecord& R, int D) -> size_t {
    return D == 8 ? static_cast<size_t>(R.Tail >> 32) : static_cast<size_t>(R.Head >> (8 * D) & 0xFF);
  };
  size_t Count[9][256] = {};
  for (const TRecord* R = Begin; R != End; ++R)
    for (int D = 0; D < 9; ++D) ++Count[D][Digit(*R, D)];
  TRecord* Src = Begin;
  TRecord* Dst = Scratch.data();
  for (int D : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
    size_t* C = Count[D];
    if (C[Digit(*Src, D)] == M) continue;  // the same in every record
    for (size_t V = 0, Sum = 0; V < 256; ++V) Sum += std::exchange(C[V], Sum);
    for (const TRecord* R = Src; R != Src + M; ++R) Dst[C[Digit(*R, D)]++] = *R;
    std::swap(Src, Dst);
  }
  if (Src != Begin) std::copy(Src, Src + M, Begin);
}

}  // namespace KeyedSortDetail

// The places of the keys in their stable order.
inline std::vector<size_t> StableOrder(const TSortKeys& Keys) {
  using KeyedSortDetail::TRecord;
  const size_t N = Keys.Size();
  std::vector<size_t> Order(N);
  if (N < 2 || N > UINT32_MAX) {
    for (size_t I = 0; I < N; ++I) Order[I] = I;
    if (N > UINT32_MAX) std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Keys[A] < Keys[B]; });
    return Order;
  }
  const auto Fill = [&](TRecord& R, size_t Index, size_t Depth) {
    const std::string_view K = Keys[Index];
    const size_t Rest = K.size() - Depth;
    R.Head = KeyedSortDetail::Head(K.data() + Depth, std::min<size_t>(Rest, 8));
    R.Tail = static_cast<uint64_t>(std::min<size_t>(Rest, 9)) << 32 | Index;
  };
  std::vector<TRecord> Records(N);
  for (size_t I = 0; I < N; ++I) Fill(Records[I], I, 0);
  struct TRun {
    size_t Begin, End, Depth;
  };
  std::vector<TRun> Runs{{0, N, 0}};
  std::vector<TRecord> Scratch;
  while (!Runs.empty()) {
    const TRun Run = Runs.back();
    Runs.pop_back();
    const auto Begin = Records.begin() + static_cast<ptrdiff_t>(Run.Begin);
    const auto End = Records.begin() + static_cast<ptrdiff_t>(Run.End);
    if (Run.Depth > 0)
      for (auto R = Begin; R != End; ++R) Fill(*R, static_cast<uint32_t>(R->Tail), Run.Depth);
    // A run stands in the order of places: the first is the input, later ones tied on all before.
    KeyedSortDetail::SortRun(&*Begin, &*End, Scratch);
    for (size_t G = Run.Begin; G < Run.End;) {
      const uint64_t Head = Records[G].Head, Rest = Records[G].Tail >> 32;
      size_t H = G + 1;
      while (H < Run.End && Records[H].Head == Head && Records[H].Tail >> 32 == Rest) ++H;
      if (H - G > 1 && Rest == 9) Runs.push_back({G, H, Run.Depth + 8});
      G = H;
    }
  }
  for (size_t I = 0; I < N; ++I) Order[I] = static_cast<uint32_t>(Records[I].Tail);
  return Order;
}

// The places of Items in their stable order by Key(item).
template <class T, class KeyFn>
std::vector<size_t> StableOrderByKey(const std::vector<T>& Items, KeyFn Key) {
  TSortKeys Keys;
  Keys.Reserve(Items.size(), 0);
  for (const T& Item : Items) Keys.Add(Key(Item));
  return StableOrder(Keys);
}
