// Character-based helpers of the edit's own code: edit positions count characters, not bytes.
#pragma once

#include <algorithm>
#include <string>

#include "platform/core/SysUtils.h"

namespace AdvEditChars {

inline int ULen(const std::string& S) { return static_cast<int>(Utf8Length(S)); }

// Count characters from the 0-based character position From.
inline std::string USub(const std::string& S, int From, int Count = 1 << 30) {
  if (From < 0) {
    Count += From;
    From = 0;
  }
  if (Count <= 0) return "";
  size_t B = Utf8ByteOffset(S, static_cast<size_t>(From));
  if (B >= S.size()) return "";
  size_t E = Utf8ByteOffset(S, static_cast<size_t>(From) + static_cast<size_t>(std::min(Count, ULen(S))));
  return S.substr(B, E - B);
}

}  // namespace AdvEditChars
