// The text of a string grid cell in 16 bytes: up to 15 bytes in place, a longer text on the heap.
// Most cells hold short texts (names, numbers, codes), so a million rows of ten cells take half
// the memory of std::string cells, and writing a short text is a few moves, not a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/Invariants.h"

class TCellText {
 public:
  TCellText() noexcept { Raw_[TagAt] = 0; }
  TCellText(const TCellText& O) : TCellText() { Assign(O.View()); }
  TCellText(TCellText&& O) noexcept {
    std::memcpy(Raw_, O.Raw_, sizeof Raw_);
    O.Raw_[TagAt] = 0;
    QUENLOW_CHECK(*this);
  }
  TCellText& operator=(const TCellText& O) {
    if (this != &O) Assign(O.View());
    return *this;
  }
  TCellText& operator=(TCellText&& O) noexcept {
    if (this != &O) {
      Release();
      std::memcpy(Raw_, O.Raw_, sizeof Raw_);
      O.Raw_[TagAt] = 0;
    }
    QUENLOW_CHECK(*this);
    return *this;
  }
  TCellText& operator=(std::string_view S) {
    Assign(S);
    return *this;
  }
  ~TCellText() { Release(); }

  std::string_view View() const noexcept {
    if (IsLong()) return {LongData(), LongSize()};
    return {Raw_, static_cast<unsigned char>(Raw_[TagAt])};
  }
  std::string Str() const { return std::string(View()); }
  size_t size() const noexcept { return IsLong() ? LongSize() : static_cast<unsigned char>(Raw_[TagAt]); }
  bool empty() const noexcept { return size() == 0; }

  void Assign(std::string_view S) {
    if (S.size() <= InPlace && !IsLong()) {
      CopyShort(Raw_, S.data(), S.size());
      Raw_[TagAt] = static_cast<char>(S.size());
    } else {
      AssignLong(S);
    }
    QUENLOW_CHECK(*this);
  }

  friend bool operator==(const TCellText& A, std::string_view B) noexcept { return A.View() == B; }

  // What reading stands on: the tag is a length in place (at most 15) or Long, and a text on the
  // heap is longer than what fits in place (a short text always goes back in place).
  void CheckInvariants() const {
    const auto Tag = static_cast<unsigned char>(Raw_[TagAt]);
    QUENLOW_INVARIANT(Tag <= InPlace || Tag == Long);
    if (Tag == Long) QUENLOW_INVARIANT(LongData() != nullptr && LongSize() > InPlace);
  }

 private:
  static constexpr size_t InPlace = 15, TagAt = 15;
  // The tag byte holds the length of a text in place, or Long for one on the heap, whose address
  // and 32-bit length then take the first twelve bytes.
  static constexpr unsigned char Long = 0x80;

  bool IsLong() const noexcept { return static_cast<unsigned char>(Raw_[TagAt]) == Long; }
  const char* LongData() const noexcept {
    const char* P;
    std::memcpy(&P, Raw_, sizeof P);
    return P;
  }
  size_t LongSize() const noexcept {
    uint32_t N;
    std::memcpy(&N, Raw_ + sizeof(char*), sizeof N);
    return N;
  }
  void Release() noexcept {
    if (IsLong()) delete[] LongData();
  }
  // N <= 15 bytes, as two overlapping moves of 8 or 4 bytes (or up to three single bytes); the
  // source may lie in the destination.
  static void CopyShort(char* D, const char* S, size_t N) noexcept {
    if (N >= 8) {
      uint64_t A, B;
      std::memcpy(&A, S, 8);
      std::memcpy(&B, S + N - 8, 8);
      std::memcpy(D, &A, 8);
      std::memcpy(D + N - 8, &B, 8);
    } else if (N >= 4) {
      uint32_t A, B;
      std::memcpy(&A, S, 4);
      std::memcpy(&B, S + N - 4, 4);
      std::memcpy(D, &A, 4);
      std::memcpy(D + N - 4, &B, 4);
    } else if (N > 0) {
      const char A = S[0], B = S[N / 2], C = S[N - 1];
      D[0] = A;
      D[N / 2] = B;
      D[N - 1] = C;
    }
  }
  void AssignLong(std::string_view S);

  alignas(8) char Raw_[16];
};
