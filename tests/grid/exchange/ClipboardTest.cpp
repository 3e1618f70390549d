// Clipboard copy, cut and paste of the string grid: the text form and its quoting, round trips
// within a grid and between grids (text, RTF, the grid's own cell format), smart paste with its
// series, growth under the clipboard-grow settings, cut, the clipboard keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"

namespace {

// Checks what the string grid puts on the clipboard and what it makes of the content when pasting.
// Most tests select a block in one of two 6 x 12 grids, copy or cut it, paste it elsewhere, and
// compare the cells joined into one string by Block; others hand text straight to PasteTextAt.
// Further on, a grid subclass logs the paste hooks, and a second fixture sends real key presses to
// a grid on a shown form. The clipboard outlives a test, so both fixtures reset it before and
// after; this one also resets the format settings, on which the dates and decimals of the series
// depend.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClipboard();
    ResetFormatSettings();
    A = MakeGrid();
    B = MakeGrid();
  }
  void TearDown() override {
    ResetClipboard();
    ResetFormatSettings();
  }
  // Columns run from 0 to 5 and rows from 0 to 11, with the first ones fixed. Paste checks
  // goEditing, and goRangeSelect allows the blocks of several cells.
  static std::unique_ptr<TAdvStringGrid> MakeGrid() {
    auto G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(6);
    G->SetRowCount(12);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing, goRangeSelect});
    return G;
  }
  static void Select(TAdvStringGrid* G, int L, int T, int R, int Bt) { G->SetSelection(TGridRect{L, T, R, Bt}); }
  // The texts of a block, rows joined by '|' and cells by ','.
  static std::string Block(TAdvStringGrid* G, int L, int T, int R, int Bt) {
    // Both ends are included, and an empty cell leaves nothing between its separators: "a,|b," is
    // two rows whose second column is empty.
    std::string S;
    for (int r = T; r <= Bt; ++r) {
      if (r > T) S += '|';
      for (int c = L; c <= R; ++c) S += (c > L ? "," : "") + G->GetCells(c, r);
    }
    return S;
  }
  std::unique_ptr<TAdvStringGrid> A, B;
};

TEST_F(ClipboardTest, CopyWritesTabsAndLineBreaksAndQuotesWhatWouldSplitAField) {
  A->SetCells(1, 1, "a");
  A->SetCells(2, 1, "b");
  A->SetCells(1, 2, "c");
  A->SetCells(2, 2, "d");
  Select(A.get(), 1, 1, 2, 2);
  A->CopyToClipboard();
  // With more than one cell the last row also gets a line break, so the text has as many line
  // breaks as rows.
  EXPECT_EQ(Clipboard()->GetAsText(), "a\tb\r\nc\td\r\n");
  EXPECT_EQ(A->GetCopyOrigin().X, 1);
  EXPECT_TRUE(A->GetLastCopy());

  struct Case {
    const char* Cell;
    const char* Copied;
  } Cases[] = {
      {"plain", "plain"},
      {"two\r\nlines", "\"two\nlines\""},  // CR dropped, quoted
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},  // inner quotes doubled
      {"", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Cell);
    A->SetCells(3, 3, C.Cell);
    Select(A.get(), 3, 3, 3, 3);
    A->CopyToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), C.Copied);  // one cell: no line break after it
  }
}

TEST_F(ClipboardTest, CopyGivesDecodedUnicodeAndPlainTextOfTaggedCells) {
  // A wide cell goes out as its text, not the internal form whose zero bytes would cut it.
  A->SetWideCells(1, 1, u"A\u00e9\u4e2d");
  A->SetCells(2, 1, "<b>bold</b> text");
  Select(A.get(), 1, 1, 2, 1);
  A->GetNavigation()->SetCopyHTMLTagsToClipboard(false);
  A->CopyToClipboard();
  // The wide characters come out as UTF-8: U+00E9 as C3 A9 and U+4E2D as E4 B8 AD.
  EXPECT_EQ(Clipboard()->GetAsText(), "A\xC3\xA9\xE4\xB8\xAD\tbold text");
  A->GetNavigation()->SetCopyHTMLTagsToClipboard(true);
  A->CopyToClipboard();
  EXPECT_EQ(Clipboard()->GetAsText(), "A\xC3\xA9\xE4\xB8\xAD\t<b>bold</b> text");
}

TEST_F(ClipboardTest, TextRoundTripsBetweenGridsAndWithinAGrid) {
  const std::vector<std::string> Texts = {"plain", "two\r\nlines", "tab\there", "say \"hi\"",
                                          "\"quoted\"", "", "trailing\r\n", "\xC3\xA9t\xC3\xA9"};
  // Text i goes to column 1 + i % 3 and row 1 + i / 3, so the eighth (i = 7) lands in (2, 3), and
  // (3, 3) stays empty as a ninth, untouched cell.
  for (size_t i = 0; i < Texts.size(); ++i) A->SetCells(1 + static_cast<int>(i % 3), 1 + static_cast<int>(i / 3), Texts[i]);
  Select(A.get(), 1, 1, 3, 3);
  A->CopyToClipboard();
  // Selecting only the top-left cell is enough: the 3 x 3 block spreads from there to (4, 6).
  Select(B.get(), 2, 4, 2, 4);
  B->PasteFromClipboard();
  EXPECT_EQ(Block(B.get(), 2, 4, 4, 6), Block(A.get(), 1, 1, 3, 3));
  // Within the grid, to another place.
  Select(A.get(), 2, 7, 2, 7);
  A->PasteFromClipboard();
  EXPECT_EQ(Block(A.get(), 2, 7, 4, 9), Block(A.get(), 1, 1, 3, 3));
}

TEST_F(ClipboardTest, PasteParsesLineEndsQuotesAndTheOldFormWithinTheBlock) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Cells;  // rows 1..3, columns 1..2
    // Counts the fields read, not the cells filled. The "CR LF" case gives 5 because the final
    // line break opens one more line with a single empty field; the same text without it gives 4.
    int Fields;
    // X is the number of columns. Y is 0 for one line and 1 for two, and a final line break does
    // not raise it. In the "empty lines" case it stays 1 although "b" lands in the third row.
    TPoint Size;
  } Cases[] = {
      {"CR LF", "a\tb\r\nc\td\r\n", "a,b|c,d|,", 5, {2, 1}},
      {"LF", "a\tb\nc\td", "a,b|c,d|,", 4, {2, 1}},
      {"CR", "a\rb\r", "a,|b,|,", 3, {1, 1}},
      {"quoted line break", "\"x\ny\"\tz\r\n", "x\r\ny,z|,|,", 3, {2, 0}},
      {"quoted CR LF, TAB and quotes", "\"p\r\nq\"\t\"t\tu \"\"v\"\"\"", "p\r\nq,t\tu \"v\"|,|,", 2, {2, 0}},
      {"text after the closing quote stays", "\"ab\"cd\te", "abcd,e|,|,", 2, {2, 0}},
      {"a quote that never closes is a character", "\"open\tx\r\ny", "\"open,x|y,|,", 3, {2, 1}},
      {"old one-line form", "\"l1\x0Bl2\"\tq", "l1\r\nl2,q|,|,", 2, {2, 0}},
      {"empty lines", "a\r\n\r\nb", "a,|,|b,", 3, {1, 1}},
      {"nothing", "", ",|,|,", 0, {0, 0}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto G = MakeGrid();
    EXPECT_EQ(G->PasteTextAt(1, 1, C.Text), C.Fields);
    EXPECT_EQ(Block(G.get(), 1, 1, 2, 3), C.Cells);
    // Starts at -1 so that a call that left S alone would fail, even for the empty text, where 0
    // and 0 are expected.
    TPoint S{-1, -1};
    G->MeasureTextBlock(C.Text, S);
    EXPECT_EQ(S.X, C.Size.X);
    EXPECT_EQ(S.Y, C.Size.Y);
  }
}

TEST_F(ClipboardTest, PasteRespectsEditingSettingsVetoesAndCheckBoxes) {
  // Editing off: nothing, unless the clipboard may always be used.
  A->SetOptions(A->GetOptions() - TGridOptions{goEditing});
  EXPECT_EQ(A->PasteTextAt(1, 1, "x"), 0);
  EXPECT_EQ(A->GetCells(1, 1), "");
  A->GetNavigation()->SetAllowClipboardAlways(true);
  EXPECT_EQ(A->PasteTextAt(1, 1, "x"), 1);
  EXPECT_EQ(A->GetCells(1, 1), "x");
  // Fixed cells are not editable; a vetoed cell keeps its text; the event may change a value.
  B->SetCells(2, 1, "keep");
  // The handler changes the value even where it refuses the cell, to show that a veto wins over a
  // changed value.
  B->OnClipboardBeforePasteCell = [](TObject*, Integer ACol, Integer, std::string& V, bool& Allow) {
    if (ACol == 2) Allow = false;
    V += "!";
  };
  // Starts in the fixed column: "f" is dropped there, "v" becomes "v!" in column 1, and "w" is
  // refused in column 2. Refused cells still use up their field, so the later ones do not shift.
  B->PasteTextAt(0, 1, "f\tv\tw");
  EXPECT_EQ(Block(B.get(), 0, 1, 2, 1), ",v!,keep");
  // A check box is ticked exactly by the check-true text.
  B->OnClipboardBeforePasteCell = nullptr;
  B->AddCheckBox(1, 3, false, false);
  B->PasteTextAt(1, 3, "Y");
  bool State = false;
  ASSERT_TRUE(B->GetCheckBoxState(1, 3, State));
  EXPECT_TRUE(State);
  // "N" is nothing special here; a text other than the check-true one clears the tick.
  B->PasteTextAt(1, 3, "N");
  ASSERT_TRUE(B->GetCheckBoxState(1, 3, State));
  EXPECT_FALSE(State);
  // Negative targets paste nothing.
  EXPECT_EQ(B->PasteTextAt(-1, 2, "x"), 0);
}

TEST_F(ClipboardTest, PasteGrowsOnlyUnderTheGrowSettingsAndUpToTheLimit) {
  // Three fields from column 4 reach column 6, and three lines from row 10 reach row 12, which
  // needs 7 columns and 13 rows. The final line break must not add a fourteenth row.
  A->PasteTextAt(4, 10, "a\tb\tc\r\nd\te\tf\r\ng\r\n");
  EXPECT_EQ(A->GetColCount(), 7);
  EXPECT_EQ(A->GetRowCount(), 13);
  EXPECT_EQ(Block(A.get(), 4, 10, 6, 12), "a,b,c|d,e,f|g,,");

  B->GetNavigation()->SetAllowClipboardColGrow(false);
  B->GetNavigation()->SetAllowClipboardRowGrow(false);
  B->PasteTextAt(4, 10, "a\tb\tc\r\nd\te\tf\r\ng\r\n");
  EXPECT_EQ(B->GetColCount(), 6);
  EXPECT_EQ(B->GetRowCount(), 12);
  // Only columns 4 to 5 and rows 10 to 11 exist. What does not fit is dropped and does not wrap
  // into other cells.
  EXPECT_EQ(Block(B.get(), 4, 10, 5, 11), "a,b|d,e");

  // A line wider than the column limit grows the grid to the limit and drops the rest.
  auto G = MakeGrid();
  // This many tabs place "end" more than ten columns past the limit, so the last column that
  // exists must stay empty.
  std::string Wide(TAdvStringGrid::MaxClipboardColCount + 10, '\t');
  Wide += "end";
  G->PasteTextAt(1, 1, Wide);
  EXPECT_EQ(G->GetColCount(), TAdvStringGrid::MaxClipboardColCount);
  EXPECT_EQ(G->GetCells(TAdvStringGrid::MaxClipboardColCount - 1, 1), "");
}

TEST_F(ClipboardTest, SmartPasteFillsRepeatsAndContinuesSeries) {
  A->GetNavigation()->SetAllowSmartClipboard(true);
  // A copied 2 x 2 block into a 2 x 2 selection fills exactly that block.
  B->SetCells(1, 1, "a");
  B->SetCells(2, 1, "b");
  B->SetCells(1, 2, "c");
  B->SetCells(2, 2, "d");
  Select(B.get(), 1, 1, 2, 2);
  B->CopyToClipboard();
  // Sits directly under the selection, to catch a paste that writes a row more than was selected,
  // for instance for the final line break of the copied text.
  A->SetCells(1, 3, "below");
  Select(A.get(), 1, 1, 2, 2);
  A->PasteFromClipboard();
  EXPECT_EQ(Block(A.get(), 1, 1, 2, 3), "a,b|c,d|below,");

  // A single value fills a 10-cell selection.
  B->SetCells(1, 1, "v");
  Select(B.get(), 1, 1, 1, 1);
  B->CopyToClipboard();
  Select(A.get(), 1, 1, 2, 5);
  A->PasteFromClipboard();
  EXPECT_EQ(Block(A.get(), 1, 1, 2, 5), "v,v|v,v|v,v|v,v|v,v");

  // Smart paste takes the step from two copied cells and carries it on through five selected ones:
  // 1 and 3 give a step of 2, 10 and 7 a step of -3.
  struct Case {
    const char* Name;
    std::string T1, T2;
    // True lays the two values and the selection down column 1, false along row 1.
    bool Column;
    // Written with commas for both directions; the loop below turns them into '|' for columns,
    // since Block separates rows that way.
    const char* Expect;  // the 5 cells of the selection
  } Cases[] = {
      {"integers", "1", "3", true, "1,3,5,7,9"},
      {"integers along a row", "10", "7", false, "10,7,4,1,-2"},
      {"64-bit integers", "4000000000", "5000000000", true, "4000000000,5000000000,6000000000,7000000000,8000000000"},
      {"decimals with the float format", "1.5", "2", true, "1.50,2.00,2.50,3.00,3.50"},
      {"days", "1/30/2024", "1/31/2024", true, "1/30/2024,1/31/2024,2/1/2024,2/2/2024,2/3/2024"},
      // The day stays at the month's last day where the month is shorter.
      {"months", "1/31/2024", "3/31/2024", true, "1/31/2024,3/31/2024,5/31/2024,7/31/2024,9/30/2024"},
      {"years", "2/29/2092", "2/29/2096", true, "2/29/2092,2/29/2096,2/28/2100,2/29/2104,2/29/2108"},
      {"a plain step when more than one part differs", "2/29/2024", "2/28/2025", true,
       "2/29/2024,2/28/2025,2/28/2026,2/28/2027,2/28/2028"},
      {"texts repeat the block", "x", "y", true, "x,y,x,y,x"},
  };
  // Dates are worked out from the first value, not from the one before. With a step of four years
  // 2/29/2096 leads to 2/28/2100, as 2100 is no leap year, but the next is 2/29/2104 again. From
  // 2/29/2024 to 2/28/2025 month, day or year alone do not explain the step, so its 365 days are
  // added each time.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto S = MakeGrid();
    auto T = MakeGrid();
    T->GetNavigation()->SetAllowSmartClipboard(true);
    S->SetCells(1, 1, C.T1);
    S->SetCells(C.Column ? 1 : 2, C.Column ? 2 : 1, C.T2);
    Select(S.get(), 1, 1, C.Column ? 1 : 2, C.Column ? 2 : 1);
    S->CopyToClipboard();
    Select(T.get(), 1, 1, C.Column ? 1 : 5, C.Column ? 5 : 1);
    T->PasteFromClipboard();
    std::string Expect = C.Expect;
    if (C.Column)
      for (char& Ch : Expect)
        if (Ch == ',') Ch = '|';
    EXPECT_EQ(C.Column ? Block(T.get(), 1, 1, 1, 5) : Block(T.get(), 1, 1, 5, 1), Expect);
  }
}

TEST_F(ClipboardTest, SmartPasteNeverOverwritesAForeignBlockOfTheSelectionsSize) {
  A->GetNavigation()->SetAllowSmartClipboard(true);
  // Two line breaks for three rows: a row count taken from the breaks alone would come out as 2,
  // not match the selection, and lose "c" or start repeating.
  Clipboard()->SetAsText("a\r\nb\r\nc");  // three rows, no final line break
  Select(A.get(), 1, 1, 1, 3);
  A->PasteFromClipboard();
  EXPECT_EQ(Block(A.get(), 1, 1, 1, 3), "a|b|c");
  // A foreign single value with a final line break still fills the selection.
  Clipboard()->SetAsText("z\r\n");
  Select(A.get(), 2, 1, 2, 3);
  A->PasteFromClipboard();
  EXPECT_EQ(Block(A.get(), 2, 1, 2, 3), "z|z|z");
}

TEST_F(ClipboardTest, RtfAndTheGridsOwnFormatTravelWithTheText) {
  A->GetNavigation()->SetAllowRTFClipboard(true);
  const std::string Rtf = "{\\rtf1\\ansi Hello \\b world\\b0\\par}";
  A->SetCells(1, 1, Rtf);
  Select(A.get(), 1, 1, 1, 1);
  A->CopyToClipboard();
  EXPECT_EQ(Clipboard()->GetData(CF_RTF()), Rtf);
  EXPECT_EQ(Clipboard()->GetAsText(), "Hello world");  // the plain text of the RTF
  B->GetNavigation()->SetAllowRTFClipboard(true);
  // The result counts text fields and block cells, so it is 0 here although the cell receives the
  // RTF.
  EXPECT_EQ(B->PasteClipboardAt(2, 2), 0);
  EXPECT_EQ(B->GetCells(2, 2), Rtf);

  // The cell format carries properties; a grid without it takes the text.
  A->GetNavigation()->SetAllowRTFClipboard(false);
  A->GetNavigation()->SetAllowFmtClipboard(true);
  A->SetCells(1, 1, "red");
  A->SetColors(1, 1, clRed);
  A->SetCells(2, 2, "two");
  Select(A.get(), 1, 1, 2, 2);
  A->CopyToClipboard();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_GRIDCELLS()));
  auto Plain = MakeGrid();
  // This grid does not take the cell format and reads the text: four cells plus the empty field
  // after the last line break make 5. The cell format pasted into B below gives exactly 4.
  EXPECT_EQ(Plain->PasteClipboardAt(3, 3), 5);
  EXPECT_EQ(Block(Plain.get(), 3, 3, 4, 4), "red,|,two");
  EXPECT_FALSE(Plain->HasCellProperties(3, 3));
  B->GetNavigation()->SetAllowRTFClipboard(false);
  B->GetNavigation()->SetAllowFmtClipboard(true);
  EXPECT_EQ(B->PasteClipboardAt(3, 3), 4);
  EXPECT_EQ(Block(B.get(), 3, 3, 4, 4), "red,|,two");
  EXPECT_EQ(B->GetColors(3, 3), clRed);
}

// Records what each paste reports.
class PasteWatchGrid : public TAdvStringGrid {
 public:
  using TAdvStringGrid::TAdvStringGrid;
  // Logs the origin, the pasted area and the copy flag, as in "2,3 1,6-2,7 copy;". The hooks share
  // one string, so their order is checked along with their values.
  void CellsPasted(TPoint Origin, const TGridRect& Area, bool WasCopy) override {
    Log += std::to_string(Origin.X) + "," + std::to_string(Origin.Y) + " " + std::to_string(Area.Left) + "," +
           std::to_string(Area.Top) + "-" + std::to_string(Area.Right) + "," + std::to_string(Area.Bottom) +
           (WasCopy ? " copy;" : " cut;");
  }
  void BeforePaste() override { Log += "before;"; }
  void AfterPaste() override { Log += "after;"; }
  std::string Log;
};

TEST_F(ClipboardTest, PastedBlocksReportTheirOriginOnlyToTheGridThatCopiedThem) {
  PasteWatchGrid W(nullptr), Other(nullptr);
  for (TAdvStringGrid* G : {static_cast<TAdvStringGrid*>(&W), static_cast<TAdvStringGrid*>(&Other)}) {
    G->SetColCount(6);
    G->SetRowCount(10);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    G->GetNavigation()->SetAllowFmtClipboard(true);
  }
  W.SetCells(2, 3, "x");
  W.SetSelection(TGridRect{2, 3, 3, 4});
  W.CopyToClipboard();
  W.PasteClipboardAt(1, 6);
  // Two columns and two rows from (1, 6) end at (2, 7). The area covers the whole copied block,
  // although only its first cell held text.
  EXPECT_EQ(W.Log, "before;2,3 1,6-2,7 copy;after;");
  Other.PasteClipboardAt(1, 1);
  // The other grid knows nothing of the copy: it reports the origin as -1, -1 and the flag as
  // false, logged as "cut", so a handler must look at the origin before it relies on the flag.
  EXPECT_EQ(Other.Log, "before;-1,-1 1,1-2,2 cut;after;");
}

TEST_F(ClipboardTest, CutClearsEditableCellsAndFreesOnlyTheirProperties) {
  A->GetNavigation()->SetAllowFmtClipboard(true);
  A->SetCells(1, 1, "a");
  A->SetColors(1, 1, clRed);
  A->SetCells(2, 1, "ro");
  A->SetColors(2, 1, clBlue);
  A->SetReadOnly(2, 1, true);
  // The event passes the row before the column, the reverse of the cell methods.
  A->OnCanEditCell = [](TObject*, Integer ARow, Integer ACol, bool& Can) { Can = !(ACol == 2 && ARow == 1); };
  Select(A.get(), 1, 1, 2, 1);
  A->CutToClipboard();
  EXPECT_FALSE(A->GetLastCopy());
  // The protected cell is still copied; only clearing it is refused.
  EXPECT_EQ(Clipboard()->GetAsText(), "a\tro");
  EXPECT_EQ(A->GetCells(1, 1), "");
  EXPECT_FALSE(A->HasCellProperties(1, 1));
  EXPECT_EQ(A->GetCells(2, 1), "ro");  // may not be edited: unchanged
  EXPECT_EQ(A->GetColors(2, 1), clBlue);
  // The cut block pastes back with its properties.
  Select(A.get(), 3, 5, 3, 5);
  // The source cell has lost its color by now, so the red can only come from the clipboard.
  A->PasteFromClipboard();
  EXPECT_EQ(A->GetCells(3, 5), "a");
  EXPECT_EQ(A->GetColors(3, 5), clRed);

  // With the clipboard always allowed the protected cell goes too.
  A->GetNavigation()->SetAllowClipboardAlways(true);
  Select(A.get(), 2, 1, 2, 1);
  A->CutToClipboard();
  EXPECT_EQ(A->GetCells(2, 1), "");
}

TEST_F(ClipboardTest, CutKeepsNodeRows) {
  A->GetNavigation()->SetAllowFmtClipboard(true);
  A->GetNavigation()->SetAllowClipboardAlways(true);
  // The node in row 2 spans three rows including its own, so contracting it hides two: 12 rows
  // become 10.
  A->AddNode(2, 3);
  A->SetCells(1, 2, "parent");
  Select(A.get(), 0, 2, 2, 3);
  A->CutToClipboard();
  EXPECT_EQ(A->GetCells(1, 2), "");
  EXPECT_TRUE(A->IsNode(2));
  // Folding and unfolding after the cut shows that the node still works, beyond merely being
  // reported by IsNode.
  A->ContractNode(2);
  EXPECT_EQ(A->GetRowCount(), 10);
  A->ExpandNode(2);
  EXPECT_EQ(A->GetRowCount(), 12);
}

TEST_F(ClipboardTest, ExtendSelectionToMergedCoversMergedCorners) {
  A->MergeCells(1, 1, 2, 2);
  A->MergeCells(3, 3, 2, 2);
  // The corner (2, 2) is covered by the area based at (1, 1), and (3, 3) is the base of one
  // reaching to (4, 4), so the selection has to grow at both ends.
  Select(A.get(), 2, 2, 3, 3);
  A->ExtendSelectionToMerged();
  const TGridRect S = A->GetSelection();
  EXPECT_EQ(S.Left, 1);
  EXPECT_EQ(S.Top, 1);
  EXPECT_EQ(S.Right, 4);
  EXPECT_EQ(S.Bottom, 4);
}

class ClipboardKeysTest : public EditorTest {
 protected:
  // The base class has to run first, because the grid is created on its Form. The keys need a grid
  // that is shown and has the focus, so ShowForm comes before SetFocus.
  void SetUp() override {
    EditorTest::SetUp();
    ResetClipboard();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(6);
    G->SetRowCount(10);
    G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
    G->GetMouseActions()->SetRangeSelectAndEdit(true);
    G->GetNavigation()->SetAllowClipboardShortCuts(true);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  void TearDown() override {
    ResetClipboard();
    EditorTest::TearDown();
  }
  // Modifiers go down before the key and come up after it, so they are held while the key is
  // handled. Pump then lets the grid react before the caller checks anything.
  static void Chord(Word VK, bool Shift, bool Ctrl) {
    if (Shift) InputKeyDown(VK_SHIFT, 0);
    if (Ctrl) InputKeyDown(VK_CONTROL, 0);
    InputKeyDown(VK, 0);
    InputKeyUp(VK);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(ClipboardKeysTest, ShortcutsCopyPasteAndCutAfterTheirEvents) {
  std::string Events;
  // The copy and paste handlers leave their flag alone and the action goes ahead, so it arrives as
  // true; only the cut handler below turns it off.
  G->OnClipboardCopy = [&](TObject* S, bool&) { Events += S == G ? "copy;" : "?;"; };
  G->OnClipboardPaste = [&](TObject*, bool&) { Events += "paste;"; };
  G->OnClipboardCut = [&](TObject*, bool& Allow) {
    Events += "cut;";
    Allow = false;
  };
  G->SetCells(1, 1, "k");
  G->SetCol(1);
  G->SetRow(1);
  Chord('C', false, true);
  EXPECT_EQ(Clipboard()->GetAsText(), "k");
  G->SetCol(2);
  G->SetRow(3);
  Chord(VK_INSERT, true, false);  // Shift+Insert pastes
  EXPECT_EQ(G->GetCells(2, 3), "k");
  Chord('X', false, true);  // the event refuses the cut
  EXPECT_EQ(G->GetCells(2, 3), "k");
  Clipboard()->SetAsText("w");
  Chord('V', false, true);
  EXPECT_EQ(G->GetCells(2, 3), "w");
  // The refused cut is listed too: the event comes before the action and is what decides about it.
  EXPECT_EQ(Events, "copy;paste;cut;paste;");
  // Without the setting the keys do nothing here.
  G->GetNavigation()->SetAllowClipboardShortCuts(false);
  Clipboard()->SetAsText("none");
  Chord('V', false, true);
  EXPECT_EQ(G->GetCells(2, 3), "w");
}

}  // namespace
