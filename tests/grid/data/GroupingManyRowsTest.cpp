// Grouping, sub-grouping and their removal on a shown grid of thousands of records whose keys
// repeat, under every setting of summaries and merged headers and summaries: the outline's rows
// reach past several blocks of the grid's row store, and after each step every record keeps
// every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "tests/grid/RecordModel.h"
#include "support/GridFormFixture.h"

namespace {

class GroupingManyRowsTest : public ShownFormTest {};

TEST_F(GroupingManyRowsTest, EveryRecordKeepsItsCellsUnderEverySetting) {
  // 500 records grow past 512 rows as the outline's rows go in; 2,000 fill several blocks first.
  for (int Records : {500, 2000})
  for (int Setting = 0; Setting < 8; ++Setting) {
    const bool Summary = Setting & 1, MergeHeader = Setting & 2, MergeSummary = Setting & 4;
    SCOPED_TRACE(testing::Message() << Records << " records, summary " << Summary << ", merged headers "
                                    << MergeHeader << ", merged summaries " << MergeSummary);
    TAdvStringGrid* G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 480);
    TRecordModel M;
    M.Fields = {"id", "key", "sub", "v"};
    G->SetColCount(5);
    G->SetRowCount(Records + 1);
    for (int c = 1; c <= 4; ++c) {
      const std::string& F = M.Fields[static_cast<size_t>(c - 1)];
      M.FixedTexts[F] = {"h" + F};
      G->SetCells(c, 0, "h" + F);
    }
    for (int n = 1; n <= Records; ++n) {
      // Each key twice, far apart; three sub keys inside a group.
      char Key[16];
      std::snprintf(Key, sizeof Key, "k%04d", (n * 7) % (Records / 2));
      const std::string Id = "id" + std::to_string(n);
      M.Records[Id] = {{"id", Id}, {"key", Key}, {"sub", "s" + std::to_string(n % 3)}, {"v", "v" + std::to_string(n)}};
      M.Order.push_back(Id);
      for (int c = 1; c <= 4; ++c) G->SetCells(c, n, M.Records[Id][M.Fields[static_cast<size_t>(c - 1)]]);
    }
    TGrouping* Gr = G->GetGrouping();
    Gr->SetSummary(Summary);
    Gr->SetMergeHeader(MergeHeader);
    Gr->SetMergeSummary(MergeSummary);
    Application->ProcessMessages();
    ExpectRecordModel(G, M, "start");

    G->GroupByColumn(2);
    std::vector<std::string> Order;
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (const std::string Id = G->GetRawCell(M.ColOf("id"), r); IsRecordId(Id)) Order.push_back(Id);
    ASSERT_TRUE(std::is_permutation(Order.begin(), Order.end(), M.Order.begin(), M.Order.end()));
    EXPECT_TRUE(std::is_sorted(Order.begin(), Order.end(), [&](const std::string& A, const std::string& B) {
      return M.Records[A]["key"] < M.Records[B]["key"];
    }));
    M.Order = Order;
    std::erase(M.Fields, std::string("key"));
    ExpectRecordModel(G, M, "grouped");
    EXPECT_EQ(G->GetRowCount(), Records + 1 + Records / 2 * (Summary ? 2 : 1));

    G->SubGroupByColumn(2);
    M.Emptied.insert("sub");
    ExpectRecordModel(G, M, "sub-grouped");
    G->RemoveSubGrouping(2);
    M.Emptied.clear();
    ExpectRecordModel(G, M, "sub-grouping removed");
    G->SubGroupByColumn(2);
    G->RemoveGrouping();
    M.Fields.insert(M.Fields.begin() + 1, "key");
    ExpectRecordModel(G, M, "grouping removed");
    EXPECT_EQ(G->GetRowCount(), Records + 1);
    EXPECT_FALSE(G->HasNodes());
    delete G;
    if (HasFailure()) return;
  }
}

// A grid of 1,024 records set at once, one row inserted at 1,000: every row reads its record
// (the inserted one empty), and a text written to the last row comes back.
TEST_F(GroupingManyRowsTest, ARowInsertedNearTheEndOfBlocksOfRowsLeavesEveryRowReadable) {
  for (int Rows : {511, 512, 513, 1024, 1025, 1536}) {
    SCOPED_TRACE(testing::Message() << Rows << " rows");
    TAdvStringGrid* G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetColCount(3);
    G->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r) G->SetCells(1, r, "r" + std::to_string(r));
    const int At = Rows - 24;
    G->InsertRows(At, 1);
    ASSERT_EQ(G->GetRowCount(), Rows + 1);
    for (int r = Rows; r >= 0; --r)
      ASSERT_EQ(G->GetCells(1, r), r < At ? "r" + std::to_string(r) : r == At ? std::string() : "r" + std::to_string(r - 1))
          << "row " << r;
    G->SetCells(2, Rows, "last");
    EXPECT_EQ(G->GetCells(2, Rows), "last");
    delete G;
  }
}

}  // namespace
