// A model of the records a grid holds (column 1 the id, one field per column) and of what the
// grid shows of them, with the check of a grid against it: every record's cells, rows out of view
// read by their real rows; the records shown and their order; the merged areas, by the records
// they join; the texts of the fixed rows and footers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

struct TRecordModel {
  // The fields in the grid's columns from column 1 on (the id first); a field taken out of the
  // grid leaves the list.
  std::vector<std::string> Fields;
  // Every record by id: its value of each field.
  std::map<std::string, std::map<std::string, std::string>> Records;
  // Every record in the grid's order.
  std::vector<std::string> Order;
  // Records out of view.
  std::set<std::string> Hidden;
  // Fields whose cells are emptied while their value stands elsewhere (a sub-grouping's header).
  std::set<std::string> Emptied;
  // Merged areas over one field of adjacent records (and the fields Across right of it). Whole
  // while its records are all shown one below the other and its fields stand side by side; cut
  // while some are out of view; broken for good once its records are shown apart.
  struct TArea {
    std::string Field;
    std::vector<std::string> Ids;
    bool Broken = false;
    std::vector<std::string> Across = {};
  };
  std::vector<TArea> Areas;
  // The texts of each field in the fixed rows and in the footers, top to bottom.
  std::map<std::string, std::vector<std::string>> FixedTexts, FooterTexts;
  // Merged areas along a footer row over adjacent fields: whole while the fields stand side by
  // side (every cell shows the first field's text), split for good once they do not (every cell
  // shows its own).
  struct TFooterArea {
    size_t Footer;
    std::vector<std::string> Fields;
    bool Broken = false;
  };
  std::vector<TFooterArea> FooterAreas;

  std::vector<std::string> Shown() const {
    std::vector<std::string> S;
    for (const std::string& Id : Order)
      if (!Hidden.count(Id)) S.push_back(Id);
    return S;
  }
  int ColOf(const std::string& Field) const {
    const auto It = std::find(Fields.begin(), Fields.end(), Field);
    return It == Fields.end() ? -1 : static_cast<int>(It - Fields.begin()) + 1;
  }
};

inline bool IsRecordId(const std::string& S) { return S.rfind("id", 0) == 0; }

// The shown row of the record whose id column holds Id, -1 when none shows it.
inline int ShownRowOfRecord(TAdvStringGrid* G, const std::string& Id, int IdCol = 1) {
  for (int r = 0; r < G->GetRowCount(); ++r)
    if (G->GetCells(IdCol, r) == Id) return r;
  return -1;
}
// The filter on: only the records whose id meets Condition stay in view.
inline void FilterRecords(TAdvStringGrid* G, const std::string& Condition, int IdCol = 1) {
  TFilterData* F = G->GetFilter()->Add();
  F->SetColumn(IdCol);
  F->SetCondition(Condition);
  G->SetFilterActive(true);
}
// Its real row, in view or not.
inline int RealRowOfRecord(TAdvStringGrid* G, const std::string& Id, int IdCol = 1) {
  for (int r = 0; r < G->GetRowCount() + G->NumHiddenRows(); ++r)
    if (G->GetCellByRealRow(IdCol, r) == Id) return r;
  return -1;
}

// The grid against the model, after the step named.
inline void ExpectRecordModel(TAdvStringGrid* G, TRecordModel& M, const std::string& Step) {
  SCOPED_TRACE(Step);
  const int IdCol = M.ColOf("id");
  // Every record once, shown or not, with its cells.
  std::set<std::string> Seen;
  const int Total = G->GetRowCount() + G->NumHiddenRows();
  for (int r = 0; r < Total; ++r) {
    const std::string Id = G->GetCellByRealRow(IdCol, r);
    if (!IsRecordId(Id)) continue;
    EXPECT_TRUE(Seen.insert(Id).second) << Id << " held twice";
    ASSERT_TRUE(M.Records.count(Id)) << Id;
    EXPECT_EQ(G->IsHiddenRow(r), M.Hidden.count(Id) > 0) << Id << " out of view";
    for (const std::string& F : M.Fields) {
      const std::string Want = M.Emptied.count(F) ? std::string() : M.Records[Id][F];
      // A covered cell shows its area's text: the text stored is read.
      const std::string Got = G->IsHiddenRow(r) ? G->GetCellByRealRow(M.ColOf(F), r)
                                                : G->GetRawCell(M.ColOf(F), G->MapRealToDisplayRow(r));
      EXPECT_EQ(Got, Want) << Id << "'s " << F;
    }
  }
  EXPECT_EQ(Seen.size(), M.Records.size()) << "records held";
  // The records shown, in order.
  std::vector<std::string> Shown;
  std::map<std::string, int> RowOf;
  for (int r = 0; r < G->GetRowCount(); ++r) {
    const std::string Id = G->GetCells(IdCol, r);
    if (!IsRecordId(Id)) continue;
    Shown.push_back(Id);
    RowOf[Id] = r;
  }
  EXPECT_EQ(Shown, M.Shown());
  // Merged areas.
  for (TRecordModel::TArea& A : M.Areas) {
    const int C = M.ColOf(A.Field), W = static_cast<int>(A.Across.size());
    bool AllShown = true, Together = true;
    for (size_t k = 0; k < A.Ids.size(); ++k) {
      if (!RowOf.count(A.Ids[k])) AllShown = false;
      else if (k > 0 && RowOf.count(A.Ids[k - 1]) && RowOf[A.Ids[k]] != RowOf[A.Ids[k - 1]] + 1) Together = false;
    }
    for (int k = 0; k < W; ++k) Together = Together && M.ColOf(A.Across[static_cast<size_t>(k)]) == C + k + 1;
    if (AllShown && !Together) A.Broken = true;
    const bool Whole = AllShown && !A.Broken;
    for (size_t k = 0; k < A.Ids.size(); ++k) {
      if (!RowOf.count(A.Ids[k])) continue;
      const int R = RowOf[A.Ids[k]];
      for (int dx = 0; dx <= W; ++dx) {
        const std::string& F = dx ? A.Across[static_cast<size_t>(dx - 1)] : A.Field;
        const int X = M.ColOf(F);
        EXPECT_EQ(G->IsMergedCell(X, R), Whole) << A.Ids[k] << "'s " << F << " merged";
        if (!Whole) continue;
        const TPoint B = G->GetBaseCell(X, R);
        EXPECT_TRUE(B.X == C && B.Y == RowOf[A.Ids.front()]) << A.Ids[k] << "'s " << F << " in its area";
        EXPECT_EQ(G->GetCellSpan(B.X, B.Y), (TPoint{W, static_cast<int>(A.Ids.size()) - 1})) << A.Field << " area's size";
      }
    }
  }
  // Fixed rows and footers.
  const int FF = G->GetFixedFooters();
  for (const auto& [F, Texts] : M.FixedTexts) {
    if (M.ColOf(F) < 0) continue;
    for (size_t k = 0; k < Texts.size(); ++k)
      EXPECT_EQ(G->GetCells(M.ColOf(F), static_cast<int>(k)), Texts[k]) << F << " in fixed row " << k;
  }
  // The field whose text a footer cell shows: that of its area's first field while whole.
  std::map<std::pair<size_t, std::string>, std::string> ShownFrom;
  for (TRecordModel::TFooterArea& A : M.FooterAreas) {
    const int C = M.ColOf(A.Fields.front()), R = G->GetRowCount() - FF + static_cast<int>(A.Footer);
    for (size_t k = 0; k < A.Fields.size(); ++k)
      if (M.ColOf(A.Fields[k]) != C + static_cast<int>(k)) A.Broken = true;
    for (const std::string& F : A.Fields) {
      const int X = M.ColOf(F);
      if (X < 0) continue;
      EXPECT_EQ(G->IsMergedCell(X, R), !A.Broken) << F << " merged in footer " << A.Footer;
      if (A.Broken) continue;
      ShownFrom[{A.Footer, F}] = A.Fields.front();
      EXPECT_EQ(G->GetBaseCell(X, R), (TPoint{C, R})) << F << " in its footer area";
      EXPECT_EQ(G->GetCellSpan(X, R), (TPoint{static_cast<int>(A.Fields.size()) - 1, 0})) << "footer area's size";
    }
  }
  for (const auto& [F, Texts] : M.FooterTexts) {
    if (M.ColOf(F) < 0) continue;
    for (size_t k = 0; k < Texts.size() && static_cast<int>(k) < FF; ++k) {
      const auto From = ShownFrom.find({k, F});
      const std::string Want = From == ShownFrom.end() ? Texts[k] : M.FooterTexts[From->second][k];
      EXPECT_EQ(G->GetCells(M.ColOf(F), G->GetRowCount() - FF + static_cast<int>(k)), Want) << F << " in footer " << k;
    }
  }
}
