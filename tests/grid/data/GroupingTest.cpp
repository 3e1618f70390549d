// Grouping and sub-grouping: header nodes over runs of equal values, summary rows, merged and
// coloured headers, and removal giving back the grid as it was (in the sorted order).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

using TTable = std::vector<std::vector<std::string>>;

class GroupingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 500);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 480);
    G->SetColCount(4);
    G->SetRowCount(6);
    G->SetColWidths(2, 77);
    const char* Rows[][3] = {{"n1", "B", "1"}, {"n2", "A", "2"}, {"n3", "B", "3"}, {"n4", "A", "4"}, {"n5", "C", "5"}};
    G->SetCells(1, 0, "Name");
    G->SetCells(2, 0, "Key");
    G->SetCells(3, 0, "Value");
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) G->SetCells(c + 1, r + 1, Rows[r][c]);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { ResetApplication(); }
  TTable Table() {
    TTable T;
    for (int r = 0; r < G->GetRowCount(); ++r) {
      T.emplace_back();
      for (int c = 0; c < G->GetColCount(); ++c) T.back().push_back(G->GetCells(c, r));
    }
    return T;
  }
  // Row kinds as letters: H header node, S summary, '.' anything else.
  std::string Kinds() {
    std::string S;
    for (int r = G->GetFixedRows(); r < G->GetRowCount(); ++r)
      S += G->IsNode(r) ? 'H' : (G->IsSummaryRow(r) ? 'S' : '.');
    return S;
  }
  // Keys in column 2, a second key in column 3, over seven records.
  void AddSubKeys() {
    const char* Sub[] = {"x", "y", "x", "y", "x"};
    for (int r = 1; r < 6; ++r) G->SetCells(3, r, Sub[r - 1]);
    G->SetRowCount(8);
    G->SetCells(1, 6, "n6");
    G->SetCells(2, 6, "A");
    G->SetCells(3, 6, "y");
    G->SetCells(1, 7, "n7");
    G->SetCells(2, 7, "B");
    G->SetCells(3, 7, "z");
  }
  // Column c of the rows from the first normal row on.
  std::string Column(int c) {
    std::string S;
    for (int r = G->GetFixedRows(); r < G->GetRowCount(); ++r) S += G->GetCells(c, r) + "|";
    return S;
  }
  // Nothing grouping leaves behind: nodes, summary graphics, merges, colours.
  void ExpectNoTraces() {
    EXPECT_FALSE(G->HasNodes());
    for (int r = 0; r < G->GetRowCount(); ++r)
      for (int c = 0; c < G->GetColCount(); ++c) {
        EXPECT_FALSE(G->IsNode(r) || G->IsSummaryRow(r)) << r;
        EXPECT_FALSE(G->IsMergedCell(c, r)) << c << "," << r;
        if (G->HasCellProperties(c, r)) {
          EXPECT_EQ(G->GetCellProperties(c, r)->GetBrushColor(), clNone) << c << "," << r;
          EXPECT_EQ(G->GetCellProperties(c, r)->FontColor, clNone) << c << "," << r;
        }
      }
  }
  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
};

TEST_F(GroupingTest, HeadersOverRunsOfEqualValuesAndTheColumnTakenOut) {
  G->GroupByColumn(2);
  EXPECT_EQ(G->GetGroupColumn(), 2);
  EXPECT_EQ(G->GetColCount(), 3);
  EXPECT_EQ(Kinds(), "H..H..H.");
  EXPECT_EQ(Column(1), "A|n2|n4|B|n1|n3|C|n5|");
  EXPECT_EQ(Column(2), "|2|4||1|3||5|");
  EXPECT_EQ(G->GetNodeSpan(1), 3);
  EXPECT_EQ(G->GetNodeSpan(4), 3);
  EXPECT_EQ(G->GetNodeSpan(7), 2);
  EXPECT_EQ(G->GetCells(2, 0), "Value");
  EXPECT_EQ(G->GetRow(), 1);
  // The headers are grouping's own: their tag tells them from sub-group headers.
  EXPECT_EQ(G->GetGraphicObject(0, 1)->CellTag, -1);
  // Contracting a group hides its rows only.
  G->ContractNode(4);
  EXPECT_EQ(Column(1), "A|n2|n4|B|C|n5|");
}

TEST_F(GroupingTest, GroupingByColumnOneEndsWithTheTextsInColumnOne) {
  G->GroupByColumn(1);
  EXPECT_EQ(Kinds(), "H.H.H.H.H.");
  EXPECT_EQ(Column(1), "n1|B|n2|A|n3|B|n4|A|n5|C|");
  EXPECT_EQ(Column(2), "|1||2||3||4||5|");
}

TEST_F(GroupingTest, SummaryRowsFollowEachGroupOutsideItsBlock) {
  G->SetFixedFooters(1);
  G->SetRowCount(7);
  G->SetCells(1, 6, "total");
  G->GetGrouping()->SetSummary(true);
  G->GetGrouping()->SetSummaryColor(clYellow);
  G->GetGrouping()->SetHeaderColor(clAqua);
  // The footer row stays where it is and is no group member: n5 is the last data row.
  G->GroupByColumn(2);
  EXPECT_EQ(Kinds(), "H..SH..SH.S.");
  EXPECT_EQ(Column(1), "A|n2|n4||B|n1|n3||C|n5||total|");
  EXPECT_EQ(G->GetNodeSpan(1), 3);
  EXPECT_EQ(G->GetCellProperties(1, 4)->GetBrushColor(), clYellow);
  EXPECT_EQ(G->GetCellProperties(2, 1)->GetBrushColor(), clAqua);
  EXPECT_FALSE(G->HasCellProperties(1, 2) && G->GetCellProperties(1, 2)->GetBrushColor() != clNone);
  // Contracting the group leaves its summary in view.
  G->ContractNode(1);
  EXPECT_EQ(Column(1), "A||B|n1|n3||C|n5||total|");
  EXPECT_TRUE(G->IsSummaryRow(2));
}

TEST_F(GroupingTest, MergedHeadersAndSummariesAreOneCellFromColumnOne) {
  TGrouping* Gr = G->GetGrouping();
  Gr->SetSummary(true);
  Gr->SetMergeHeader(true);
  Gr->SetMergeSummary(true);
  Gr->SetHeaderColor(clAqua);
  Gr->SetHeaderTextColor(clRed);
  Gr->SetSummaryColor(clYellow);
  G->GroupByColumn(2);
  for (int r = 1; r < G->GetRowCount(); ++r) {
    const bool Merged = G->IsNode(r) || G->IsSummaryRow(r);
    EXPECT_EQ(G->IsMergedCell(1, r), Merged) << r;
    if (!Merged) continue;
    EXPECT_EQ(G->GetCellSpan(1, r).X, G->GetColCount() - 2) << r;
    EXPECT_EQ(G->GetCellProperties(1, r)->GetBrushColor(), G->IsNode(r) ? clAqua : clYellow) << r;
  }
  EXPECT_EQ(G->GetCellProperties(1, 1)->FontColor, clRed);
}

// Removing a grouping gives back every cell, the column's width and header, in sorted order,
// and leaves nothing of the outline behind, whatever the settings.
TEST_F(GroupingTest, RemovalRestoresTheGridExactly) {
  struct Case {
    const char* Name;
    bool Summary, MergeHeader, MergeSummary, Colours, Footer;
    int Column;
  };
  const Case Cases[] = {
      {"plain", false, false, false, false, false, 2},
      {"summary", true, false, false, false, false, 2},
      {"colours", true, false, false, true, false, 2},
      {"merged", true, true, true, true, false, 2},
      {"footer", true, false, false, true, true, 2},
      {"column one", true, true, false, false, false, 1},
      {"last column", false, false, true, true, true, 3},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    SetUp();
    if (K.Footer) {
      G->SetRowCount(7);
      G->SetFixedFooters(1);
      G->SetCells(K.Column, 6, "foot");
    }
    TGrouping* Gr = G->GetGrouping();
    Gr->SetSummary(K.Summary);
    Gr->SetMergeHeader(K.MergeHeader);
    Gr->SetMergeSummary(K.MergeSummary);
    if (K.Colours) {
      Gr->SetHeaderColor(clAqua);
      Gr->SetHeaderColorTo(clBlue);
      Gr->SetHeaderTextColor(clRed);
      Gr->SetSummaryColor(clYellow);
      Gr->SetSummaryColorTo(clLime);
      Gr->SetSummaryTextColor(clGreen);
    }
    G->SortByColumn(K.Column);
    const TTable Sorted = Table();
    const int Width = G->GetColWidths(K.Column);
    G->GroupByColumn(K.Column);
    EXPECT_NE(Table(), Sorted);
    G->RemoveGrouping();
    EXPECT_EQ(Table(), Sorted);
    EXPECT_EQ(G->GetColWidths(K.Column), Width);
    EXPECT_EQ(G->GetGroupColumn(), -1);
    ExpectNoTraces();
    TearDown();
  }
  SetUp();
}

TEST_F(GroupingTest, EmptyKeysMakeOneGroupAndEdgesAreIgnored) {
  for (int r = 1; r < 6; ++r) G->SetCells(2, r, "");
  G->GroupByColumn(2);
  EXPECT_EQ(Kinds(), "H.....");
  EXPECT_EQ(G->GetNodeSpan(1), 6);
  G->RemoveGrouping();
  EXPECT_EQ(Column(1), "n1|n2|n3|n4|n5|");

  // A fixed column and column 0 (the node glyphs' column) are never grouped; removing what is
  // not there does nothing.
  const TTable Before = Table();
  G->GroupByColumn(0);
  G->SetFixedCols(2);
  G->GroupByColumn(1);
  G->SetFixedCols(1);
  G->GroupByColumn(9);
  G->RemoveGrouping();
  G->RemoveSubGrouping(2);
  EXPECT_EQ(Table(), Before);
  EXPECT_FALSE(G->HasNodes());
}

TEST_F(GroupingTest, GroupingAgainRemovesThePreviousGroupingFirst) {
  G->GroupByColumn(2);
  // Column 2 is now the values: group by them.
  G->GroupByColumn(3);
  EXPECT_EQ(G->GetGroupColumn(), 3);
  EXPECT_EQ(G->GetColCount(), 3);
  EXPECT_EQ(Kinds(), "H.H.H.H.H.");
  EXPECT_EQ(Column(1), "1|n1|2|n2|3|n3|4|n4|5|n5|");
  EXPECT_EQ(Column(2), "|B||A||B||A||C|");
  G->RemoveGrouping();
  EXPECT_EQ(Column(3), "1|2|3|4|5|");
  ExpectNoTraces();
}

TEST_F(GroupingTest, SubGroupsInsideGroupsAndTheirRemoval) {
  AddSubKeys();
  G->GetGrouping()->SetSummary(true);
  G->GroupByColumn(2);
  // A: n2 y, n4 y, n6 y; B: n1 x, n3 x, n7 z; C: n5 x.
  EXPECT_EQ(Column(1), "A|n2|n4|n6||B|n1|n3|n7||C|n5||");
  const TTable Grouped = Table();
  G->SubGroupByColumn(2);
  EXPECT_EQ(G->GetSubGroupColumn(), 2);
  EXPECT_EQ(G->GetGroupColumn(), 2);
  EXPECT_EQ(Kinds(), "HH...SHH..H.SHH.SS");
  // Sub-group headers show the value in the column after it; the values themselves are out.
  EXPECT_EQ(Column(3), "|y||||||x|||z||||x||||");
  EXPECT_EQ(Column(2), std::string(18, '|'));
  EXPECT_EQ(G->GetGraphicObject(0, 2)->CellTag, 2);
  EXPECT_EQ(G->GetNodeLevel(1), 1);
  EXPECT_EQ(G->GetNodeLevel(2), 2);
  EXPECT_EQ(G->GetNodeSpan(1), 5);
  EXPECT_EQ(G->GetNodeSpan(2), 4);
  EXPECT_EQ(G->GetNodeSpan(7), 6);
  EXPECT_EQ(G->GetNodeSpan(8), 3);
  EXPECT_EQ(G->GetNodeSpan(11), 2);
  // Contracting a sub-group hides its rows inside the open group.
  G->ContractNode(8);
  EXPECT_EQ(Column(1), "A||n2|n4|n6||B|||n7||C||n5|||");
  G->ExpandNode(8);

  G->RemoveSubGrouping(2);
  EXPECT_EQ(G->GetSubGroupColumn(), -1);
  EXPECT_EQ(Table(), Grouped);
  EXPECT_EQ(G->GetNodeSpan(6), 4);

  // Removing the grouping of a sub-grouped grid undoes both.
  G->SubGroupByColumn(2);
  G->RemoveGrouping();
  EXPECT_EQ(Column(1), "n2|n4|n6|n1|n3|n7|n5|");
  EXPECT_EQ(Column(2), "A|A|A|B|B|B|C|");
  EXPECT_EQ(Column(3), "y|y|y|x|x|z|x|");
  ExpectNoTraces();
}

// With one node open at a time, sub-grouping and its removal still walk every group: the
// outline is the one built without it, every node open, and the setting stays.
TEST_F(GroupingTest, SubGroupingWithOneNodeOpenAtATimeWalksEveryGroup) {
  AddSubKeys();
  G->GetGrouping()->SetSummary(true);
  G->GetCellNode()->SetExpandOne(true);
  G->GroupByColumn(2);
  const TTable Grouped = Table();
  G->SubGroupByColumn(2);
  EXPECT_EQ(Kinds(), "HH...SHH..H.SHH.SS");
  EXPECT_EQ(Column(1), "A||n2|n4|n6||B||n1|n3||n7||C||n5|||");
  EXPECT_EQ(Column(3), "|y||||||x|||z||||x||||");
  EXPECT_EQ(G->GetNodeSpan(7), 6);
  G->RemoveSubGrouping(2);
  EXPECT_EQ(Table(), Grouped);
  EXPECT_TRUE(G->GetCellNode()->GetExpandOne());
  // The setting still rules a node opened afterwards.
  G->ContractNode(1);
  G->ExpandNode(1);
  EXPECT_EQ(Column(1), "A|n2|n4|n6||B||C||");
}

}  // namespace
