// The floating footer: its settings acting on the grid, the column totals of the footer row,
// template previews, rows appended under it, clicks and hints on its strip, and a picture of a
// grouped grid with summary rows and a footer of totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/AdvGridFooter.h"
#include "grid/AdvGridSearch.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/TestSupport.h"

namespace {

class FloatingFooterTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(4);
    G->SetRowCount(10);
    ShowForm();
    F = G->GetFloatingFooter();
  }
  Integer Last() const { return G->GetRowCount() - 1; }
  void Kind(Integer ACol, Byte K) { G->GetCellProperties(ACol, Last())->SetCalcKind(K); }
  // Column ACol of the data rows 1..8 from a list (the rest blank).
  void Fill(Integer ACol, const std::vector<std::string>& Texts) {
    for (Integer r = 1; r < 9; ++r) G->SetCells(ACol, r, r - 1 < static_cast<Integer>(Texts.size()) ? Texts[r - 1] : "");
  }
  TAdvStringGrid* G = nullptr;
  TFloatingFooter* F = nullptr;
};

TEST_F(FloatingFooterTest, VisibleAndStyleSetTheFootersAndThePanel) {
  TFooterPanel* P = G->GetFooterPanel();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->GetParent(), G);
  EXPECT_EQ(P->GetHeight(), 0);
  F->SetVisible(true);
  EXPECT_EQ(G->GetFixedFooters(), 1);
  EXPECT_TRUE(G->GetFooterRowFlag());
  EXPECT_TRUE(P->GetVisible());
  EXPECT_EQ(P->GetHeight(), F->GetHeight() - 1);
  // The panel sits at the bottom of the grid's client area.
  EXPECT_EQ(P->GetTop() + P->GetHeight(), G->GetClientHeight());
  // A preview style repaints but keeps the footer count until Visible is set again.
  F->SetFooterStyle(fsColumnPreview);
  EXPECT_EQ(G->GetFixedFooters(), 1);
  EXPECT_FALSE(G->GetFooterRowFlag());
  F->SetVisible(true);
  EXPECT_EQ(G->GetFixedFooters(), 0);
  G->SetDefaultRowHeight(30);
  EXPECT_EQ(F->GetHeight(), 30);
  EXPECT_EQ(P->GetHeight(), 30);
  F->SetVisible(false);
  EXPECT_EQ(P->GetHeight(), 0);
  EXPECT_FALSE(P->GetVisible());

  TFloatingFooter Other;
  Other.SetBorderColor(clRed);
  Other.SetCalculateHiddenRows(true);
  Other.SetColumn(3);
  Other.SetCustomTemplate("t");
  Other.SetColor(clYellow);
  Other.SetShowHint(true);
  Other.SetFooterStyle(fsCustomPreview);
  Other.SetVisible(true);
  Other.OnCalcFooter = [](TObject*, Integer, Integer, std::string&) {};
  F->Assign(&Other);
  EXPECT_TRUE(F->GetCalculateHiddenRows());
  EXPECT_EQ(F->GetColumn(), 3);
  EXPECT_EQ(F->GetCustomTemplate(), "t");
  EXPECT_EQ(F->GetColor(), clYellow);
  EXPECT_TRUE(F->GetShowHint());
  EXPECT_TRUE(P->GetShowHint());
  EXPECT_EQ(F->GetFooterStyle(), fsCustomPreview);
  EXPECT_TRUE(F->GetVisible());
  EXPECT_TRUE(P->GetVisible());
  EXPECT_EQ(F->GetBorderColor(), clNone);
  EXPECT_FALSE(F->OnCalcFooter);
  EXPECT_EQ(F->GetHeight(), 30);
}

TEST_F(FloatingFooterTest, TotalsOfEachKind) {
  struct Case {
    const char* Name;
    Byte Kind;
    std::vector<std::string> Texts;
    std::string Before, After;
  };
  const std::vector<Case> Cases = {
      {"sum skips text", 1, {"1", "x", "2"}, "", "3.00"},
      {"top bit ignored", 129, {"1", "x", "2"}, "", "3.00"},
      {"average over every row", 2, {"2", "4", "", "", "", "", "", "10"}, "", "2.00"},
      {"count of data rows", 3, {}, "", "8.00"},
      {"minimum past text", 4, {"x", "5", "-3", "7"}, "", "-3.00"},
      {"maximum past text", 5, {"x", "5", "-3", "7"}, "", "7.00"},
      {"minimum of nothing", 4, {"x", "y"}, "old", ""},
      {"maximum of nothing", 5, {}, "old", ""},
      {"custom without handler", 7, {"1"}, "old", ""},
      {"none", 0, {"1"}, "keep", "keep"},
      {"unused kind", 6, {"1"}, "keep", "keep"},
  };
  F->SetVisible(true);
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    Fill(1, K.Texts);
    G->SetCells(1, Last(), K.Before);
    Kind(1, K.Kind);
    G->RecalcFooter(-1);
    EXPECT_EQ(G->GetCells(1, Last()), K.After);
  }
  Fill(1, {"1", "x", "2"});
  EXPECT_DOUBLE_EQ(G->ColumnSum(1, 1, 3), 3);
  EXPECT_DOUBLE_EQ(G->ColumnAvg(1, 1, 3), 1);
  EXPECT_DOUBLE_EQ(G->ColumnAvg(1, 3, 1), 0);
  EXPECT_DOUBLE_EQ(G->ColumnMin(1, 2, 3), 2);
  EXPECT_DOUBLE_EQ(G->ColumnMax(1, 2, 2), 0);

  // Totals follow the switches: a hidden footer, another style or calculation off leave it.
  Kind(1, 1);
  G->SetCells(1, Last(), "keep");
  F->SetEnableCalculation(false);
  G->RecalcFooter(1);
  EXPECT_EQ(G->GetCells(1, Last()), "keep");
  F->SetEnableCalculation(true);
  F->SetFooterStyle(fsColumnPreview);
  G->RecalcFooter(1);
  EXPECT_EQ(G->GetCells(1, Last()), "keep");
  F->SetFooterStyle(fsFixedLastRow);
  G->RecalcFooter(2);
  EXPECT_EQ(G->GetCells(1, Last()), "keep");
  G->RecalcFooter(1);
  EXPECT_EQ(G->GetCells(1, Last()), "3.00");
}

TEST_F(FloatingFooterTest, CustomTotalsAndHiddenRows) {
  F->SetVisible(true);
  Fill(2, {"1", "2", "4", "8"});
  G->SetCells(2, Last(), "99");
  Kind(2, 1);
  Kind(3, 7);
  std::vector<Integer> Asked;
  F->OnCalcFooter = [&](TObject* Sender, Integer ACol, Integer ARow, std::string& Value) {
    EXPECT_EQ(Sender, G);
    Asked = {ACol, ARow};
    Value = "custom";
  };
  G->HideRow(3);
  G->RecalcFooter(-1);
  EXPECT_EQ(G->GetCells(2, Last()), "11.00");
  EXPECT_EQ(G->GetCells(3, Last()), "custom");
  EXPECT_EQ(Asked, (std::vector<Integer>{3, 8}));
  // Counting hidden rows takes the hidden one in, never the footer row itself.
  F->SetCalculateHiddenRows(true);
  G->RecalcFooter(-1);
  EXPECT_EQ(G->GetCells(2, Last()), "15.00");
  EXPECT_EQ(Asked, (std::vector<Integer>{3, 9}));
  // Expanding and contracting nodes, validated edits and row keys recalculate.
  G->UnHideRow(3);
  EXPECT_EQ(G->GetCells(2, Last()), "15.00");
  G->SetCells(2, 1, "101");
  G->AddNode(1, 2);
  G->ContractNode(1);
  EXPECT_EQ(G->GetCells(2, Last()), "115.00");
}

TEST_F(FloatingFooterTest, GroupHeadersAndSummaryRowsAreNoData) {
  F->SetVisible(true);
  // Numeric keys: the headers hold numbers that must not count.
  const char* Keys[] = {"5", "5", "7", "7", "7", "9", "9", "9"};
  for (Integer r = 1; r < 9; ++r) {
    G->SetCells(1, r, "1");
    G->SetCells(3, r, Keys[r - 1]);
  }
  G->GetGrouping()->SetSummary(true);
  G->GroupByColumn(3);
  Kind(1, 1);
  G->RecalcFooter(-1);
  EXPECT_EQ(G->GetCells(1, Last()), "8.00");
  EXPECT_DOUBLE_EQ(G->ColumnSum(1, 1, Last() - 1), 8);
}

TEST_F(FloatingFooterTest, TemplatesTakeTheCurrentRow) {
  G->SetRow(4);
  G->SetCells(0, 4, "R4");
  G->SetCells(2, 4, "7");
  struct Case {
    std::string Template, Expanded;
  };
  const std::vector<Case> Cases = {
      {"Total: <#2> items", "Total: 7 items"},
      {"Row <#0>, <#x>, end", "Row R4, , end"},
      {"<#2><#2>", "77"},
      {"<#99>z<#-1>", "z"},
      {"a <#2 b", "a <#2 b"},
      {"a > <#2>", "a > 7"},
      {"", ""},
  };
  for (const Case& K : Cases) EXPECT_EQ(G->GetFooterPanel()->ExpandTemplate(K.Template), K.Expanded) << K.Template;
}

TEST_F(FloatingFooterTest, TheFooterRowIsNeverCurrentAndMovesDownOnAppend) {
  F->SetVisible(true);
  G->SetFocus();
  Fill(2, {"1", "2", "3", "4", "5", "6", "7", "8"});
  Kind(2, 1);
  G->SetColors(2, Last(), clYellow);
  G->RecalcFooter(-1);
  G->SetCol(2);
  G->SetRow(8);
  Key(VK_DOWN);
  EXPECT_EQ(G->GetRow(), 8);
  EXPECT_EQ(G->GetRowCount(), 10);
  G->GetNavigation()->SetAppendOnArrowDown(true);
  Key(VK_DOWN);
  EXPECT_EQ(G->GetRowCount(), 11);
  EXPECT_EQ(G->GetRow(), 9);
  EXPECT_EQ(G->GetCells(2, 8), "8");
  EXPECT_EQ(G->GetCells(2, 9), "");
  EXPECT_FALSE(G->HasCellProperties(2, 9));
  // The footer row keeps its kinds and colours: a new value counts.
  EXPECT_EQ(G->GetCells(2, 10), "36.00");
  EXPECT_EQ(G->GetCellProperties(2, 10)->GetBrushColor(), clYellow);
  G->SetCells(2, 9, "4");
  G->RecalcFooter(2);
  EXPECT_EQ(G->GetCells(2, 10), "40.00");

  // An edit advancing past the last cell appends its row above the footer as well.
  G->GetNavigation()->SetAdvanceOnEnter(true);
  G->GetNavigation()->SetAdvanceInsert(true);
  G->SetCol(3);
  G->SetRow(9);
  G->AdvanceToNextCell(3, 9, false, false, true, false, false);
  EXPECT_EQ(G->GetRowCount(), 12);
  EXPECT_EQ(G->GetRow(), 10);
  EXPECT_EQ(G->GetCells(2, 10), "");
  EXPECT_EQ(G->GetCells(2, 11), "40.00");
}

TEST_F(FloatingFooterTest, ClicksAndHintsReportTheFooterColumn) {
  F->SetVisible(true);
  TFooterPanel* P = G->GetFooterPanel();
  std::vector<Integer> Clicked;
  bool ClickFired = false;
  G->OnClick = [&](TObject*) { ClickFired = true; };
  G->OnClickCell = [&](TObject* Sender, Integer ARow, Integer ACol) {
    EXPECT_EQ(Sender, G);
    EXPECT_TRUE(ClickFired);
    Clicked = {ARow, ACol};
  };
  Click(P, 5, 5);
  EXPECT_EQ(Clicked, (std::vector<Integer>{9, 0}));
  // The strip's columns line up with the grid's.
  const Integer W = G->CellRect(1, 1).Left;
  Click(P, G->CellRect(2, 1).Left + 5, 5);
  EXPECT_EQ(Clicked, (std::vector<Integer>{9, 2}));
  EXPECT_EQ(P->FooterColumnAt(W - 1), 0);
  EXPECT_EQ(P->FooterColumnAt(W + 1), 1);
  EXPECT_EQ(P->FooterColumnAt(399), -1);

  std::vector<Integer> Hinted;
  G->OnGridHint = [&](TObject*, Integer ARow, Integer ACol, std::string& Hint) {
    Hinted = {ARow, ACol};
    Hint = "col " + std::to_string(ACol);
  };
  THintInfo HI;
  HI.CursorPos = {W + 3, 4};
  EXPECT_EQ(P->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&HI)), 1);  // ShowHint off
  EXPECT_EQ(Hinted, (std::vector<Integer>{9, 1}));
  EXPECT_EQ(P->GetHintColumn(), -1);
  F->SetShowHint(true);
  EXPECT_EQ(P->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&HI)), 0);
  EXPECT_EQ(HI.HintStr, "col 1");
  EXPECT_EQ(P->GetHintColumn(), 1);
  P->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(P->GetHintColumn(), -1);
}

// A grouped grid with coloured headers and summary rows above a footer of totals, as a user
// sees it: the footer strip stays under the cells with the sum in the value column.
TEST_F(FloatingFooterTest, GroupedGridWithFooterPicture) {
  Form->SetBounds(100, 100, 420, 330);
  G->SetBounds(0, 0, 400, 310);
  G->SetColCount(4);
  G->SetRowCount(8);
  G->SetColWidths(0, 40);
  G->SetCells(1, 0, "Item");
  G->SetCells(2, 0, "Region");
  G->SetCells(3, 0, "Amount");
  const char* Rows[][3] = {{"apples", "North", "12"}, {"pears", "South", "30"}, {"plums", "North", "8"},
                           {"grapes", "South", "25"}, {"lemons", "East", "5"},  {"figs", "North", "20"}};
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 3; ++c) G->SetCells(c + 1, r + 1, Rows[r][c]);
  F->SetVisible(true);
  F->SetColor(clSilver);
  F->SetBorderColor(clRed);
  G->SetCells(1, Last(), "Total");
  TGrouping* Gr = G->GetGrouping();
  Gr->SetSummary(true);
  Gr->SetHeaderColor(0xF0D0A0);
  Gr->SetSummaryColor(0xA0F0F0);
  G->GroupByColumn(2);
  // Amount is now column 2: the footer sums it.
  Kind(2, 1);
  G->RecalcFooter(-1);
  ASSERT_EQ(G->GetCells(2, Last()), "100.00");
  UpdateAllWindows();
  SaveWindowToPNG(Form->GetHandle(), OutputPath("floating_footer_grouped.png"));

  TFooterPanel* P = G->GetFooterPanel();
  TShot Shot(Form);
  // The border line along the strip's top, over the painted part.
  EXPECT_EQ(Shot.At(P, 10, 0), Sys(clRed));
  EXPECT_EQ(Shot.At(P, P->PaintedWidth() - 5, 0), Sys(clRed));
  // The strip's own colour in the total's cell, its text inside that cell.
  const Integer L = G->CellRect(2, 1).Left, R = G->CellRect(2, 1).Right;
  Integer Dark = 0, MinX = 10000, MaxX = -1;
  for (Integer y = 1; y < P->GetHeight(); ++y)
    for (Integer x = 0; x < P->GetWidth(); ++x) {
      const TColor C = Shot.At(P, x, y);
      if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60 && x >= L && x < R) {
        ++Dark;
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
      }
    }
  EXPECT_GT(Dark, 20);
  EXPECT_GE(MinX, L);
  EXPECT_LT(MaxX, R);
  // A grey line ends the last footer cell, the grid's colour follows it.
  EXPECT_EQ(Shot.At(P, R - 1, 5), Sys(0x808080));
  EXPECT_EQ(Shot.At(P, R + 10, 5), Sys(G->GetColor()));
  // Header and summary rows carry their colours in the grid above the strip.
  const TRect H = G->CellRect(2, 1), S = G->CellRect(2, G->GetNodeSpan(1) + 1);
  ASSERT_TRUE(G->IsSummaryRow(G->GetNodeSpan(1) + 1));
  EXPECT_EQ(Shot.At(G, H.Right - 3, H.Top + 3), Sys(0xF0D0A0));
  EXPECT_EQ(Shot.At(G, S.Right - 3, S.Top + 3), Sys(0xA0F0F0));
  EXPECT_EQ(G->GetCells(1, 1), "East");
}

}  // namespace

namespace {

// Dark pixels on the strip, left and right end.
struct TInk {
  int Count = 0, MinX = 100000, MaxX = -1;
};

TEST_F(FloatingFooterTest, PreviewsShowTheCurrentRowFramed) {
  G->SetCells(2, 3, "short");
  G->SetCells(2, 4, "a much longer text here");
  G->SetRow(3);
  F->SetFooterStyle(fsColumnPreview);
  F->SetColumn(2);
  F->SetColor(clSilver);
  F->SetVisible(true);
  TFooterPanel* P = G->GetFooterPanel();
  auto InkOf = [P](const TShot& Shot) {
    TInk I;
    for (int y = 1; y < P->GetHeight() - 1; ++y)
      for (int x = 1; x < P->GetWidth() - 1; ++x) {
        const TColor C = Shot.At(P, x, y);
        if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60) {
          ++I.Count;
          I.MinX = std::min(I.MinX, x);
          I.MaxX = std::max(I.MaxX, x);
        }
      }
    return I;
  };
  TInk Short, Long;
  {
    TShot Shot(Form);
    Short = InkOf(Shot);
    // Framed: white along the top, grey along the bottom; silver inside.
    EXPECT_EQ(Shot.At(P, 20, 0), Sys(clWhite));
    EXPECT_EQ(Shot.At(P, 20, P->GetHeight() - 1), Sys(0x808080));
    EXPECT_EQ(Shot.At(P, P->PaintedWidth() - 3, P->GetHeight() / 2), Sys(clSilver));
  }
  G->SetRow(4);
  {
    TShot Shot(Form);
    Long = InkOf(Shot);
  }
  EXPECT_GT(Short.Count, 10);
  EXPECT_GT(Long.MaxX - Long.MinX, Short.MaxX - Short.MinX + 40);
  SaveWindowToPNG(Form->GetHandle(), OutputPath("floating_footer_preview.png"));

  // A template with tags: the cell's text is filled in and drawn as formatted text.
  F->SetFooterStyle(fsCustomPreview);
  F->SetCustomTemplate("<b>Row:</b> <#2>");
  TInk Tagged;
  {
    TShot Shot(Form);
    Tagged = InkOf(Shot);
  }
  EXPECT_GT(Tagged.MaxX - Tagged.MinX, Long.MaxX - Long.MinX);
  SaveWindowToPNG(Form->GetHandle(), OutputPath("floating_footer_template.png"));
}

}  // namespace

namespace {

// Both strips at once: the search strip at the very bottom, the footer right above it, in
// either order of showing them.
TEST_F(FloatingFooterTest, FooterStacksAboveTheSearchStrip) {
  for (const bool FooterFirst : {true, false}) {
    SCOPED_TRACE(FooterFirst ? "footer first" : "search strip first");
    F->SetVisible(false);
    G->GetSearchFooter()->SetVisible(false);
    if (FooterFirst) F->SetVisible(true);
    G->GetSearchFooter()->SetVisible(true);
    F->SetVisible(true);
    Pump();
    TControl* S = G->GetSearchPanel();
    TFooterPanel* P = G->GetFooterPanel();
    EXPECT_EQ(S->GetTop() + S->GetHeight(), G->GetClientHeight() + G->SearchPanelHeight());
    EXPECT_EQ(P->GetTop() + P->GetHeight(), S->GetTop());
    EXPECT_GT(P->GetHeight(), 0);
  }
}

// Text pasted past the last data row grows the grid above the footer row: the footer row keeps
// its calculation and stays last, and its total takes the pasted values.
TEST_F(FloatingFooterTest, PasteThatGrowsTheGridKeepsTheFooterRowLast) {
  G->SetRowCount(5);
  F->SetVisible(true);
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  G->GetNavigation()->SetAllowClipboardRowGrow(true);
  for (int r = 1; r <= 3; ++r) G->SetCells(1, r, std::to_string(r));
  G->SetCells(2, 3, "beside");
  Kind(1, 1);
  G->SetColors(1, Last(), clYellow);
  G->RecalcFooter(-1);
  ASSERT_EQ(G->GetCells(1, 4), "6.00");
  EXPECT_EQ(G->PasteTextAt(1, 3, "10\r\n20\r\n30\r\n"), 4);
  EXPECT_EQ(G->GetRowCount(), 7);
  const std::vector<std::string> Want = {"1", "2", "10", "20", "30"};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(G->GetCells(1, r), Want[r - 1]) << r;
  EXPECT_EQ(G->GetCells(2, 3), "beside");
  for (int r = 4; r <= 5; ++r) {
    EXPECT_EQ(G->GetCells(2, r), "") << r;
    EXPECT_FALSE(G->HasCellProperties(1, r)) << r;
  }
  EXPECT_EQ(G->GetCellProperties(1, 6)->GetBrushColor(), clYellow);
  G->RecalcFooter(-1);
  EXPECT_EQ(G->GetCells(1, 6), "63.00");

  // The grid's own cell stream grows the grid the same way.
  G->GetNavigation()->SetAllowFmtClipboard(true);
  G->SetSelection({1, 1, 1, 2});
  G->CopyToClipboard();
  EXPECT_EQ(G->PasteClipboardAt(1, 5), 2);
  EXPECT_EQ(G->GetRowCount(), 8);
  EXPECT_EQ(G->GetCells(1, 5), "1");
  EXPECT_EQ(G->GetCells(1, 6), "2");
  EXPECT_EQ(G->GetCellProperties(1, 7)->GetBrushColor(), clYellow);
  G->RecalcFooter(-1);
  EXPECT_EQ(G->GetCells(1, 7), "36.00");

  // Without growing, what would land on the footer row is dropped.
  G->GetNavigation()->SetAllowClipboardRowGrow(false);
  G->SetCells(2, 7, "Total");
  EXPECT_EQ(G->PasteTextAt(2, 6, "p\r\nq\r\n"), 3);
  EXPECT_EQ(G->GetCells(2, 6), "p");
  EXPECT_EQ(G->GetCells(2, 7), "Total");
  EXPECT_EQ(G->GetRowCount(), 8);
}

}  // namespace
