// Nodes: adding, contracting and expanding blocks of rows at several levels, parents, glyph
// hits, and rows inserted and removed around them.
#include <gtest/gtest.h>

#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

class NodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 500);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 380, 480);
    G->SetColCount(3);
    G->SetRowCount(12);
    for (int r = 0; r < 12; ++r) G->SetCells(1, r, "r" + std::to_string(r));
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { ResetApplication(); }
  // The texts of column 1 from row 1 on, as shown.
  std::string Shown() {
    std::string S;
    for (int r = 1; r < G->GetRowCount(); ++r) S += G->GetCells(1, r) + " ";
    return S;
  }
  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
};

TEST_F(NodesTest, AddNodeSetsLevelsAndMovesOffColumnZero) {
  G->SetCol(0);
  EXPECT_FALSE(G->HasNodes());
  G->AddNode(2, 3);
  EXPECT_TRUE(G->HasNodes());
  EXPECT_EQ(G->GetCol(), 1);
  EXPECT_TRUE(G->IsNode(2));
  EXPECT_FALSE(G->IsNode(3));
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(G->GetCellProperties(0, r)->NodeLevel, 1) << r;
  EXPECT_EQ(G->GetNodeLevel(2), 1);
  EXPECT_EQ(G->GetNodeLevel(3), -1);
  EXPECT_EQ(G->GetNodeSpan(2), 3);
  EXPECT_EQ(G->GetNodeSpan(3), -1);
  EXPECT_EQ(G->GetNodeIndent(3), 12);
  EXPECT_FALSE(G->IsNodeContracted(2));
  G->AddNodeSpan(2, 1);
  EXPECT_EQ(G->GetNodeSpan(2), 4);
}

// A span past the last row covers only the rows there are: rows added later are no children.
TEST_F(NodesTest, ASpanPastTheLastRowStopsAtIt) {
  G->AddNode(9, 10);  // rows 9-11 exist
  EXPECT_EQ(G->GetNodeSpan(9), 3);
  for (int r = 9; r <= 11; ++r) EXPECT_EQ(G->GetCellProperties(0, r)->NodeLevel, 1) << r;
  G->SetRowCount(15);
  for (int r = 12; r < 15; ++r) {
    G->SetCells(1, r, "r" + std::to_string(r));
    EXPECT_FALSE(G->HasCellProperties(0, r)) << r;
    EXPECT_EQ(G->GetNodeIndent(r), 0) << r;
  }
  G->ContractNode(9);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r12 r13 r14 ");
  G->ExpandNode(9);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 r13 r14 ");
}

// ClearAll takes the nodes away first, so rows a contracted node held out of view come back
// (cleared) instead of lingering in the hidden store.
TEST_F(NodesTest, ClearAllRemovesTheNodesAndKeepsTheRows) {
  G->AddNode(2, 3);
  G->AddNode(6, 2);
  G->ContractNode(2);
  ASSERT_EQ(G->GetRowCount(), 10);
  G->ClearAll();
  EXPECT_FALSE(G->HasNodes());
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_EQ(G->NumHiddenRows(), 0);
  for (int r = 0; r < 12; ++r) {
    EXPECT_FALSE(G->IsNode(r)) << r;
    EXPECT_EQ(G->GetCells(1, r), "") << r;
  }
}

TEST_F(NodesTest, ContractHidesTheChildRowsAndExpandBringsThemBack) {
  G->AddNode(2, 3);
  G->SetRowHeights(3, 40);
  G->SetColors(1, 3, clYellow);
  G->ContractNode(2);
  EXPECT_TRUE(G->IsNodeContracted(2));
  EXPECT_EQ(G->GetRowCount(), 10);
  EXPECT_EQ(Shown(), "r1 r2 r5 r6 r7 r8 r9 r10 r11 ");
  G->ExpandNode(2);
  EXPECT_FALSE(G->IsNodeContracted(2));
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_EQ(G->GetCells(1, 3), "r3");
  EXPECT_EQ(G->GetRowHeights(3), 40);
  EXPECT_EQ(G->GetColors(1, 3), clYellow);
}

TEST_F(NodesTest, NestedNodesAtSeveralLevels) {
  G->AddNode(1, 6);  // rows 1-6
  G->AddNode(2, 3);  // rows 2-4 inside
  EXPECT_EQ(G->GetNodeLevel(1), 1);
  EXPECT_EQ(G->GetNodeLevel(2), 2);
  EXPECT_EQ(G->GetParentNodeRow(3), 2);
  EXPECT_EQ(G->GetParentNodeRow(5), 1);
  EXPECT_EQ(G->GetParentNodeRow(1), 1);  // a node without ancestor answers itself
  EXPECT_EQ(G->GetParentNodeRow(9), -1);
  G->ContractNode(2);
  EXPECT_EQ(Shown(), "r1 r2 r5 r6 r7 r8 r9 r10 r11 ");
  G->ContractNode(1);
  EXPECT_EQ(Shown(), "r1 r7 r8 r9 r10 r11 ");
  G->ExpandNode(1);
  // The whole block comes back, the nested node expanded.
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 ");
  EXPECT_FALSE(G->IsNodeContracted(2));
}

TEST_F(NodesTest, ExpandOneAndAllNodes) {
  G->AddNode(1, 3);
  G->AddNode(4, 3);
  G->AddNode(7, 0);  // up to the next node: to the end here
  G->ContractAllNodes();
  EXPECT_EQ(Shown(), "r1 r4 r7 ");
  G->ExpandAllNodes();
  EXPECT_EQ(G->GetRowCount(), 12);
  G->GetCellNode()->SetExpandOne(true);
  G->ContractAllNodes();
  G->ExpandNode(1);
  G->ExpandNode(4);
  EXPECT_TRUE(G->IsNodeContracted(1));
  EXPECT_EQ(Shown(), "r1 r4 r5 r6 r7 ");
  // A span-0 node alone contracts the rows up to the next node.
  G->GetCellNode()->SetExpandOne(false);
  G->ExpandAllNodes();
  G->ContractNode(7);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 ");
}

TEST_F(NodesTest, GlyphHitsAndRemoval) {
  G->AddNode(2, 3);
  EXPECT_TRUE(G->IsNodeGlyphHit(2, 6));
  EXPECT_FALSE(G->IsNodeGlyphHit(2, 12));  // the right edge is exclusive
  EXPECT_FALSE(G->IsNodeGlyphHit(2, 0));
  G->ContractNode(2);
  G->RemoveNode(2);
  EXPECT_FALSE(G->IsNode(2));
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_EQ(G->GetCellProperties(0, 3)->NodeLevel, 0);
  EXPECT_FALSE(G->HasNodes());
  G->AddNode(1, 2);
  G->AddNode(5, 2);
  G->ContractNode(5);
  G->RemoveAllNodes();
  EXPECT_FALSE(G->HasNodes());
  EXPECT_EQ(G->GetRowCount(), 12);
}

TEST_F(NodesTest, RowsInsertedAndRemovedAroundNodes) {
  G->AddNode(2, 3);
  G->AddNode(6, 2);
  G->ContractNode(6);
  // A child row inserted in the first block widens it; the hidden rows of the second follow.
  G->InsertNodeChildRow(3, 1);
  EXPECT_EQ(G->GetNodeSpan(2), 4);
  EXPECT_EQ(G->GetCellProperties(0, 4)->NodeLevel, 1);
  G->ExpandNode(G->RealRowOf(7));
  EXPECT_EQ(G->GetCells(1, 8), "r7");
  // Removing it narrows the block again.
  G->RemoveNodeChildRow(4);
  EXPECT_EQ(G->GetNodeSpan(2), 3);
  EXPECT_EQ(Shown(), "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 ");
  // Plain rows before a contracted node keep its hidden block with it.
  G->ContractNode(6);
  G->InsertRealRow(1);
  G->ExpandNode(7);
  EXPECT_EQ(G->GetCells(1, 8), "r7");
  const Integer Peak = G->GetPeakRowCount();
  G->RemoveRealRow(1);
  EXPECT_EQ(G->GetPeakRowCount(), Peak - 1);
  EXPECT_EQ(G->GetCells(1, 7), "r7");
}

// A child row that cannot go where the offset puts it is refused before any span grows or any
// node opens; an offset that fits once the node is open is taken, and the row lands at it
// whatever other nodes close meanwhile.
TEST_F(NodesTest, AChildRowOutsideTheGridChangesNothing) {
  struct Case {
    const char* Name;
    int Row, Offset;
    bool ExpandOne;
    const char* After;  // the rows as shown then; empty: refused
  };
  const Case Cases[] = {
      {"before the first row", 7, -10, false, ""},
      {"past the end of a contracted node", 2, 20, false, ""},
      {"past the end of a nested node", 7, 6, false, ""},
      {"at the end once the node is open", 2, 10, false,
       "13:r0 r1 r2[4+1] r3 r4 r5[5+1] r6[2+2] r7 r8 r9 r10 r11  "},
      {"into a nested node, one node at a time", 7, 1, true, "11:r0 r1 r2[3-1] r5[6+1] r6[3+2] r7  r8 r9 r10 r11 "},
      // The offset names a row of a node that opening the outer one closes: the row lands below it.
      {"onto a row whose node closes, one node at a time", 5, 2, true, "10:r0 r1 r2[3-1] r5[6+1] r6[2-2]  r8 r9 r10 r11 "},
  };
  // Rows as shown with their node state: text, and span/contracted/level for node rows.
  auto State = [&] {
    std::string S = std::to_string(G->GetRowCount()) + ":";
    for (int r = 0; r < G->GetRowCount(); ++r) {
      S += G->GetCells(1, r);
      if (G->IsNode(r))
        S += "[" + std::to_string(G->GetNodeSpan(r)) + (G->IsNodeContracted(r) ? "-" : "+") +
             std::to_string(G->GetNodeLevel(r)) + "]";
      S += " ";
    }
    return S;
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    G->AddNode(2, 3);
    G->AddNode(5, 5);
    G->AddNode(6, 2);
    G->ContractNode(2);
    G->GetCellNode()->SetExpandOne(C.ExpandOne);
    const std::string Before = State();
    if (!*C.After) {
      EXPECT_THROW(G->InsertNodeChildRow(C.Row, C.Offset), EAdvGridError);
      EXPECT_EQ(State(), Before);
      continue;
    }
    G->InsertNodeChildRow(C.Row, C.Offset);
    EXPECT_EQ(State(), C.After);
  }
}

TEST_F(NodesTest, TreeSheet) {
  G->SetColWidths(0, 60);
  G->AddNode(1, 6);
  G->AddNode(2, 3);
  G->AddNode(8, 3);
  G->ContractNode(8);
  G->Invalidate();
  UpdateAllWindows();
  TBitmap B;
  B.SetSize(G->GetClientWidth(), G->GetClientHeight());
  HDC DC = GetDC(G->GetHandle());
  BitBlt(B.GetCanvas(), 0, 0, B.GetWidth(), B.GetHeight(), DC, 0, 0, SRCCOPY);
  ReleaseDC(G->GetHandle(), DC);
  B.SaveToPNGFile(OutputPath("nodes_tree.png"));
  // Tree lines in the tree colour run down column 0 of the block.
  int Grey = 0;
  const TRect C = G->CellRect(0, 4);
  for (int y = C.Top; y < C.Bottom; ++y)
    for (int x = C.Left; x < C.Right; ++x)
      if (B.GetCanvas()->GetPixels(x, y) == ColorToRGB(clGray)) ++Grey;
  EXPECT_GT(Grey, 10);
}

}  // namespace
