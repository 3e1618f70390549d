// Sorting by folded keys must give exactly the order of a stable sort that compares the texts
// pair by pair: on long lists, on texts that share long beginnings, on equal texts and on texts
// that differ only in letter case or in bytes such as NUL and 0xFF.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/KeyedSort.h"
#include "platform/core/SysUtils.h"

namespace {

struct TTextSet {
  const char* Name;
  size_t Count;
  std::vector<std::string> Beginnings;  // each text starts with one of these
  size_t MaxTail;                       // then up to this many pieces drawn from Pieces()
};

const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> P = {"a", "A", "b", "B", "z", " ", std::string(1, '\0'), "\xFF",
                                             "\xC3\xA4", "\xC3\x84", "0", "9"};
  return P;
}

std::vector<std::string> MakeTexts(const TTextSet& Set, unsigned Seed) {
  std::mt19937 R(Seed);
  std::vector<std::string> Texts;
  for (size_t I = 0; I < Set.Count; ++I) {
    std::string T = Set.Beginnings[R() % Set.Beginnings.size()];
    const size_t Tail = Set.MaxTail ? R() % (Set.MaxTail + 1) : 0;
    for (size_t K = 0; K < Tail; ++K) T += Pieces()[R() % Pieces().size()];
    Texts.push_back(T);
  }
  return Texts;
}

// Beginnings of 7, 8, 9, 16, 17 and 40 bytes, in several letter cases.
const std::vector<std::string> kShared = {"",
                                          "commonp",
                                          "common p",
                                          "COMMON P",
                                          "common pr",
                                          "Common Pr",
                                          "common prefix 16",
                                          "common prefix 17!",
                                          "COMMON PREFIX 17!",
                                          "a common beginning of forty bytes, long",
                                          "A COMMON BEGINNING OF FORTY BYTES, LONG"};

const std::vector<TTextSet>& TextSets() {
  static const std::vector<TTextSet> S = {
      {"none", 0, {"x"}, 0},
      {"one", 1, {"x"}, 2},
      {"a few short texts", 12, {"", "a", "A"}, 3},
      {"just below the long-list way", 255, kShared, 3},
      {"just at the long-list way", 256, kShared, 3},
      {"many sharing long beginnings", 1200, kShared, 4},
      {"many equal texts", 600, kShared, 0},
      {"texts differing only past 40 bytes", 600, {"a common beginning of forty bytes, long"}, 2},
      {"one beginning, many equal after it", 400, {"common prefix 16"}, 1},
      {"beginnings parting just past 16 bytes", 300,
       {"sixteen byte prefix one", "sixteen byte prefox two", "SIXTEEN BYTE PREFIX ONE"}, 2},
  };
  return S;
}

std::vector<size_t> PairwiseOrder(const std::vector<std::string>& Texts, bool CaseSensitive) {
  std::vector<size_t> Order(Texts.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
    return (CaseSensitive ? AnsiCompareStr(Texts[A], Texts[B]) : AnsiCompareText(Texts[A], Texts[B])) < 0;
  });
  return Order;
}

TEST(KeyedSort, OrderIsThePairwiseStableOrder) {
  // One working memory and one key list kept through every case, as a caller sorting again and
  // again keeps them: longer and shorter lists in turn must not see what a sort before left.
  TKeyedSortSpace Kept;
  TSortKeys KeptKeys;
  std::vector<size_t> KeptOrder;
  for (const TTextSet& Set : TextSets())
    for (bool CaseSensitive : {false, true}) {
      SCOPED_TRACE(std::string(Set.Name) + (CaseSensitive ? ", case-sensitive" : ", case ignored"));
      const auto Texts = MakeTexts(Set, 11);
      const auto Fold = [&](const std::string& T) { return CaseSensitive ? T : AnsiUpperCase(T); };
      const auto Expected = PairwiseOrder(Texts, CaseSensitive);
      EXPECT_EQ(StableOrderByKey(Texts, Fold), Expected);
      // The same order told with where equal keys follow each other.
      TSortKeys Keys;
      for (const auto& T : Texts) Keys.Add(Fold(T));
      std::vector<char> Same;
      ASSERT_EQ(StableOrder(Keys, &Same), Expected);
      ASSERT_EQ(Same.size(), Texts.size());
      for (size_t K = 0; K < Same.size(); ++K)
        EXPECT_EQ(Same[K] != 0, K > 0 && Fold(Texts[Expected[K - 1]]) == Fold(Texts[Expected[K]])) << "at " << K;
      KeptKeys.Clear();
      for (const auto& T : Texts) KeptKeys.Add(Fold(T));
      StableOrder(KeptKeys, KeptOrder, Kept);
      EXPECT_EQ(KeptOrder, Expected);
    }
}

// The string list's sort and its bulk loads, on the same texts: sorting keeps equal items in
// their order, and a bulk load ends as adding one by one does, for every rule on duplicates.
TEST(StringList, SortAndBulkLoadsOfManyTextsFollowThePairwiseOrder) {
  for (const TTextSet& Set : TextSets())
    for (bool CaseSensitive : {false, true}) {
      SCOPED_TRACE(std::string(Set.Name) + (CaseSensitive ? ", case-sensitive" : ", case ignored"));
      const auto Texts = MakeTexts(Set, 5);
      const auto Order = PairwiseOrder(Texts, CaseSensitive);
      std::vector<std::string> Expected;
      for (size_t I : Order) Expected.push_back(Texts[I]);
      TStringList Sorted;
      Sorted.SetCaseSensitive(CaseSensitive);
      Sorted.AddStrings(Texts);
      Sorted.SetSorted(true);
      EXPECT_EQ(Sorted.ToVector(), Expected);

      const auto Before = MakeTexts(Set, 6);
      for (TDuplicates D : {dupIgnore, dupAccept, dupError}) {
        SCOPED_TRACE("duplicates " + std::to_string(D));
        auto Fresh = [&] {
          auto L = std::make_unique<TStringList>();
          L->SetSorted(true);
          L->SetCaseSensitive(CaseSensitive);
          L->SetDuplicates(dupAccept);
          for (size_t I = 0; I < Before.size(); I += 3) L->Add(Before[I]);
          L->SetDuplicates(D);
          return L;
        };
        auto One = Fresh();
        bool OneRefused = false;
        try {
          for (const auto& T : Texts) One->Add(T);
        } catch (const EStringListError&) {
          OneRefused = true;
        }
        auto Bulk = Fresh();
        bool BulkRefused = false;
        try {
          Bulk->AddStrings(Texts);
        } catch (const EStringListError&) {
          BulkRefused = true;
        }
        EXPECT_EQ(Bulk->ToVector(), One->ToVector());
        EXPECT_EQ(BulkRefused, OneRefused);
      }
    }
}

}  // namespace
