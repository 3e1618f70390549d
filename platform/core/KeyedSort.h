// Sorting by a key that is costly to make (a folded text): each key made once, not twice per
// comparison.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The places of Items in their stable order by Key(item).
template <class T, class KeyFn>
std::vector<size_t> StableOrderByKey(const std::vector<T>& Items, KeyFn Key) {
  std::vector<std::pair<std::string, size_t>> Keyed;
  Keyed.reserve(Items.size());
  for (size_t I = 0; I < Items.size(); ++I) Keyed.emplace_back(Key(Items[I]), I);
  std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<size_t> Order;
  Order.reserve(Keyed.size());
  for (const auto& K : Keyed) Order.push_back(K.second);
  return Order;
}
