// Base types of the runtime: integers, text, colours, geometry and small sets.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

using Integer = int32_t;
using Cardinal = uint32_t;
using LongInt = int32_t;
using LongWord = uint32_t;
using Int64 = int64_t;
using Byte = uint8_t;
using Word = uint16_t;
using SmallInt = int16_t;
using ShortInt = int8_t;
using Boolean = bool;
using Double = double;
using Extended = long double;
using TDateTime = double;

// 8-bit text holds UTF-8; wide text holds UTF-16 code units.
using AnsiString = std::string;
using String = std::string;
using WideString = std::u16string;
using WideChar = char16_t;

// Colour values: blue, green and red bytes from high to low; system colours have the top
// byte 0xFF and the index in the low byte; clNone and clDefault are reserved values.
using TColor = int32_t;

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  bool operator==(const TRect&) const = default;
};

inline TPoint Point(Integer X, Integer Y) { return {X, Y}; }
inline TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
// R grown by D on every side (shrunk when D is negative).
inline TRect Inflated(TRect R, Integer D) { return Rect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D); }
inline TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
  return {Left, Top, Left + Width, Top + Height};
}

// A set of a plain enumeration whose values are below 64, as the framework's sets are.
template <typename E>
class TSet {
 public:
  TSet() = default;
  TSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  bool Contains(E v) const { return bits_.test(static_cast<size_t>(v)); }
  TSet& Include(E v) { bits_.set(static_cast<size_t>(v)); return *this; }
  TSet& Exclude(E v) { bits_.reset(static_cast<size_t>(v)); return *this; }
  bool Empty() const { return bits_.none(); }
  TSet operator+(const TSet& o) const { TSet r; r.bits_ = bits_ | o.bits_; return r; }
  TSet operator-(const TSet& o) const { TSet r; r.bits_ = bits_ & ~o.bits_; return r; }
  TSet operator*(const TSet& o) const { TSet r; r.bits_ = bits_ & o.bits_; return r; }
  TSet& operator+=(const TSet& o) { bits_ |= o.bits_; return *this; }
  TSet& operator-=(const TSet& o) { bits_ &= ~o.bits_; return *this; }
  bool operator==(const TSet&) const = default;
  uint64_t Bits() const { return bits_.to_ullong(); }

 private:
  std::bitset<64> bits_;
};
