// Grouping, sub-grouping and their removal over records with merged areas of their own (one in
// every record, areas down a field inside a group and across two groups, blocks), with merged or
// coloured headers and summaries: after each step every record keeps its cells, an area stays
// whole exactly while its records stand together (and is split for good once they stood apart),
// the outline's own rows are merged as the settings say, and no other cell is merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/RecordModel.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"

namespace {

// An area of records' cells: Width fields from Field on, over the records Ids one below the other.
struct TBlock {
  std::string Field;
  int Width;
  std::vector<std::string> Ids;
  bool Broken = false;
};

class GroupingMergesTest : public ShownFormTest {
 protected:
  // id1 .. id8 under one fixed row: a key, a sub key and two values each.
  void NewGrid(const std::vector<TBlock>& Blocks) {
    delete G;
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 480);
    M = TRecordModel{};
    M.Fields = {"id", "key", "sub", "v1", "v2"};
    const char* Keys = "BABAAABA";
    const char* Subs = "xxyyyyxx";
    G->SetColCount(6);
    G->SetRowCount(9);
    for (int c = 1; c <= 5; ++c) {
      const std::string& F = M.Fields[static_cast<size_t>(c - 1)];
      M.FixedTexts[F] = {"h" + F};
      G->SetCells(c, 0, "h" + F);
    }
    for (int n = 1; n <= 8; ++n) {
      const std::string Id = "id" + std::to_string(n);
      M.Records[Id] = {{"id", Id},
                       {"key", std::string(1, Keys[n - 1])},
                       {"sub", std::string(1, Subs[n - 1])},
                       {"v1", "a" + std::to_string(n)},
                       {"v2", "b" + std::to_string(n)}};
      M.Order.push_back(Id);
      for (int c = 1; c <= 5; ++c) G->SetCells(c, n, M.Records[Id][M.Fields[static_cast<size_t>(c - 1)]]);
    }
    Areas = Blocks;
    for (const TBlock& B : Areas)
      G->MergeCells(M.ColOf(B.Field), RowOf(B.Ids.front()), B.Width, static_cast<int>(B.Ids.size()));
  }
  int RowOf(const std::string& Id) {
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (G->GetCells(1, r) == Id) return r;
    return -1;
  }
  // The records in the grid's order, which the grouping's sort made: checked to be sorted by key.
  void TakeOrder() {
    std::vector<std::string> Order;
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (const std::string Id = G->GetRawCell(M.ColOf("id"), r); IsRecordId(Id)) Order.push_back(Id);
    EXPECT_TRUE(std::is_permutation(Order.begin(), Order.end(), M.Order.begin(), M.Order.end()));
    EXPECT_TRUE(std::is_sorted(Order.begin(), Order.end(), [&](const std::string& A, const std::string& B) {
      return M.Records[A]["key"] < M.Records[B]["key"];
    }));
    if (std::is_permutation(Order.begin(), Order.end(), M.Order.begin(), M.Order.end())) M.Order = Order;
  }
  // The records' areas, the outline's merged rows, and nothing else merged.
  void ExpectMerges(const std::string& Step, bool Grouped, Integer TextCol) {
    SCOPED_TRACE(Step);
    std::map<std::string, int> Row;
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (const std::string Id = G->GetRawCell(M.ColOf("id"), r); IsRecordId(Id)) Row[Id] = r;
    std::vector<std::vector<bool>> Covered(static_cast<size_t>(G->GetRowCount()), std::vector<bool>(static_cast<size_t>(G->GetColCount())));
    auto Cover = [&](int C, int R, int W, int H) {
      for (int r = R; r < R + H; ++r)
        for (int c = C; c < C + W; ++c) Covered[static_cast<size_t>(r)][static_cast<size_t>(c)] = true;
    };
    for (TBlock& B : Areas) {
      bool Together = true;
      for (size_t k = 1; k < B.Ids.size(); ++k) Together = Together && Row[B.Ids[k]] == Row[B.Ids[k - 1]] + 1;
      if (!Together) B.Broken = true;
      if (B.Broken) continue;
      const int C = M.ColOf(B.Field), R = Row[B.Ids.front()];
      EXPECT_EQ(G->GetCellSpan(C, R).X, B.Width - 1) << B.Field << " of " << B.Ids.front();
      EXPECT_EQ(G->GetCellSpan(C, R).Y, static_cast<int>(B.Ids.size()) - 1) << B.Field << " of " << B.Ids.front();
      for (const std::string& Id : B.Ids)
        for (int c = C; c < C + B.Width; ++c) EXPECT_EQ(G->GetBaseCell(c, Row[Id]), (TPoint{C, R})) << Id << " column " << c;
      Cover(C, R, B.Width, static_cast<int>(B.Ids.size()));
    }
    TGrouping* Gr = G->GetGrouping();
    for (int r = G->GetFixedRows(); r < G->GetRowCount() && Grouped; ++r) {
      const bool Header = G->IsNode(r) && !IsRecordId(G->GetRawCell(M.ColOf("id"), r));
      if ((Header && Gr->GetMergeHeader()) || (G->IsSummaryRow(r) && Gr->GetMergeSummary())) {
        // A sub-group's header and summary from the column after its key, a group's from column 1.
        const Integer From = G->GetGraphicObject(0, r)->CellTag == -1 ? 1 : TextCol;
        EXPECT_EQ(G->GetCellSpan(From, r), (TPoint{G->GetColCount() - 1 - From, 0})) << "outline row " << r;
        Cover(From, r, G->GetColCount() - From, 1);
      }
    }
    for (int r = 0; r < G->GetRowCount(); ++r)
      for (int c = 0; c < G->GetColCount(); ++c)
        EXPECT_TRUE(Covered[static_cast<size_t>(r)][static_cast<size_t>(c)] || !G->IsMergedCell(c, r)) << c << "," << r;
  }
  TAdvStringGrid* G = nullptr;
  TRecordModel M;
  std::vector<TBlock> Areas;
};

TEST_F(GroupingMergesTest, AreasStayWholeExactlyWhileTheirRecordsStandTogether) {
  std::vector<TBlock> EveryRecord;
  for (int n = 1; n <= 8; ++n) EveryRecord.push_back({"v1", 2, {"id" + std::to_string(n)}});
  const struct {
    const char* Name;
    std::vector<TBlock> Blocks;
  } Layouts[] = {
      {"a merge in every record", EveryRecord},
      // id4 .. id6 share their key and sub key; id1, id2 and id7, id8 fall into different groups.
      {"areas down a field", {{"v1", 1, {"id4", "id5", "id6"}}, {"v2", 1, {"id1", "id2"}}, {"v2", 1, {"id7", "id8"}}}},
      {"blocks", {{"v1", 2, {"id5", "id6"}}, {"v1", 2, {"id7", "id8"}}}},
  };
  const struct {
    const char* Name;
    bool Summary, MergeHeader, MergeSummary, Colours;
  } Settings[] = {
      {"plain", false, false, false, false},
      {"coloured summaries", true, false, false, true},
      {"merged headers and summaries", true, true, true, true},
      {"merged headers only", false, true, false, false},
  };
  for (const auto& L : Layouts)
    for (const auto& S : Settings) {
      SCOPED_TRACE(std::string(L.Name) + ", " + S.Name);
      NewGrid(L.Blocks);
      TGrouping* Gr = G->GetGrouping();
      Gr->SetSummary(S.Summary);
      Gr->SetMergeHeader(S.MergeHeader);
      Gr->SetMergeSummary(S.MergeSummary);
      if (S.Colours) {
        Gr->SetHeaderColor(clAqua);
        Gr->SetSummaryColor(clYellow);
      }
      ExpectRecordModel(G, M, "start");
      ExpectMerges("start", false, 0);

      G->GroupByColumn(2);
      TakeOrder();
      std::erase(M.Fields, std::string("key"));
      ExpectRecordModel(G, M, "grouped");
      ExpectMerges("grouped", true, 0);

      // The sub keys stand in column 2 once the keys are out; their headers show them in column 3.
      G->SubGroupByColumn(2);
      M.Emptied.insert("sub");
      ExpectRecordModel(G, M, "sub-grouped");
      ExpectMerges("sub-grouped", true, 3);

      G->RemoveSubGrouping(2);
      M.Emptied.clear();
      ExpectRecordModel(G, M, "sub-grouping removed");
      ExpectMerges("sub-grouping removed", true, 0);

      G->SubGroupByColumn(2);
      G->RemoveGrouping();
      M.Fields.insert(M.Fields.begin() + 1, "key");
      ExpectRecordModel(G, M, "grouping removed");
      ExpectMerges("grouping removed", false, 0);
      EXPECT_FALSE(G->HasNodes());
      if (HasFailure()) return;
    }
}

// Sub-grouping a field whose equal neighbours stand merged (one area down the field per run of
// equal values): every record keeps its value through the sub-grouping and its removal, each run
// gets one header with its value, and the areas stay whole under their headers.
TEST_F(GroupingMergesTest, SubGroupingKeepsTheValuesOfMergedEqualNeighbours) {
  const struct {
    const char* Name;
    bool Summary, MergeHeader, MergeSummary;
  } Settings[] = {
      {"plain", false, false, false},
      {"summaries", true, false, false},
      {"merged headers and summaries", true, true, true},
  };
  // The sub-grouped field's headers: the values of its runs, top to bottom.
  auto Headers = [&](Integer TextCol) {
    std::vector<std::string> H;
    for (int r = G->GetFixedRows(); r < G->GetRowCount(); ++r)
      if (G->IsNode(r) && G->GetGraphicObject(0, r)->CellTag == TextCol - 1) H.push_back(G->GetRawCell(TextCol, r));
    return H;
  };
  // The runs of equal sub keys inside each group, in the records' order.
  auto Runs = [&] {
    std::vector<std::string> H;
    std::string Key, Sub;
    for (const std::string& Id : M.Order) {
      if (H.empty() || M.Records[Id]["key"] != Key || M.Records[Id]["sub"] != Sub) H.push_back(M.Records[Id]["sub"]);
      Key = M.Records[Id]["key"];
      Sub = M.Records[Id]["sub"];
    }
    return H;
  };
  for (const auto& S : Settings) {
    SCOPED_TRACE(S.Name);
    // Not grouped: the sub keys x x y y y y x x, merged by the grid's own column merge.
    NewGrid({});
    G->GetGrouping()->SetSummary(S.Summary);
    G->GetGrouping()->SetMergeHeader(S.MergeHeader);
    G->GetGrouping()->SetMergeSummary(S.MergeSummary);
    G->MergeColumnCells(M.ColOf("sub"), true);
    Areas = {{"sub", 1, {"id1", "id2"}}, {"sub", 1, {"id3", "id4", "id5", "id6"}}, {"sub", 1, {"id7", "id8"}}};
    ExpectMerges("column merged", false, 0);
    G->SubGroupByColumn(3);
    M.Emptied.insert("sub");
    ExpectRecordModel(G, M, "sub-grouped");
    ExpectMerges("sub-grouped", true, 4);
    EXPECT_EQ(Headers(4), (std::vector<std::string>{"x", "y", "x"}));
    G->RemoveSubGrouping(3);
    M.Emptied.clear();
    ExpectRecordModel(G, M, "sub-grouping removed");
    ExpectMerges("sub-grouping removed", false, 0);

    // Inside groups: group A holds the sub keys x y y y x, the three y merged.
    NewGrid({});
    G->GetGrouping()->SetSummary(S.Summary);
    G->GetGrouping()->SetMergeHeader(S.MergeHeader);
    G->GetGrouping()->SetMergeSummary(S.MergeSummary);
    G->GroupByColumn(2);
    TakeOrder();
    std::erase(M.Fields, std::string("key"));
    G->MergeCells(M.ColOf("sub"), RowOf("id4"), 1, 3);
    Areas = {{"sub", 1, {"id4", "id5", "id6"}}};
    G->SubGroupByColumn(2);
    M.Emptied.insert("sub");
    ExpectRecordModel(G, M, "grouped, sub-grouped");
    ExpectMerges("grouped, sub-grouped", true, 3);
    EXPECT_EQ(Headers(3), Runs());
    G->RemoveSubGrouping(2);
    M.Emptied.clear();
    ExpectRecordModel(G, M, "grouped, sub-grouping removed");
    G->RemoveGrouping();
    M.Fields.insert(M.Fields.begin() + 1, "key");
    ExpectRecordModel(G, M, "grouping removed");
  }
}

}  // namespace
