// Texts the benchmarks give the controls.
#pragma once

#include <cstdint>
#include <random>
#include <string>

// A long text of words, as a user pastes it into a value; the same text for the same length.
inline std::string Prose(int64_t Chars) {
  static const char* const Vocabulary[] = {"comparison", "of", "the", "two", "databases", "shows", "AVA", "Type",
                                           "rows", "that", "differ", "in", "their", "values", "and", "keys"};
  std::mt19937 R(11);
  std::string T;
  while (static_cast<int64_t>(T.size()) < Chars) {
    T += Vocabulary[R() % 16];
    T += ' ';
  }
  T.resize(static_cast<size_t>(Chars));
  return T;
}
