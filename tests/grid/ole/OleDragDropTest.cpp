// The grid's drag and drop through the platform's headless drags: moves and copies within a grid
// and between two grids (started by the mouse and by StartOleDrag), drops on the drag's own
// cells, refused and cancelled drags, header rows, column drags, rich text and dropped files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/DragDrop.h"
#include "support/TestSupport.h"

namespace {

class OleDragDropTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetDragDrop();
    SetRTFDropEnabled(false);
    Form->SetBounds(50, 50, 900, 300);
    A = MakeGrid(0);
    B = MakeGrid(440);
    ShowForm();
    A->SetFocus();
    Pump();
  }
  void TearDown() override {
    ResetDragDrop();
    SetRTFDropEnabled(false);
    EditorTest::TearDown();
  }
  TAdvStringGrid* MakeGrid(int Left) {
    auto* G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(Left, 0, 420, 260);
    G->SetColCount(5);
    G->SetRowCount(8);
    G->GetNavigation()->SetAllowClipboardAlways(true);
    G->GetDragDropSettings()->SetOleDropSource(true);
    G->GetDragDropSettings()->SetOleDropTarget(true);
    return G;
  }
  static TPoint At(TAdvStringGrid* G, int C, int R) {
    const TRect Rc = G->CellRect(C, R);
    return G->ClientToScreen({(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2});
  }
  // Drags the selection of From, pressed at (C, R), to the screen point To.
  static void DragTo(TAdvStringGrid* From, int C, int R, TPoint To, int Keys = MK_LBUTTON) {
    QueueSimulatedDrag({{At(From, C, R), Keys}, {To, Keys}, {To, Keys & ~static_cast<int>(MK_LBUTTON)}});
    From->StartOleDrag(R, C);
    Pump();
  }
  static void Fill(TAdvStringGrid* G, std::vector<std::vector<std::string>> Rows, int C0, int R0) {
    for (size_t r = 0; r < Rows.size(); ++r)
      for (size_t c = 0; c < Rows[r].size(); ++c) G->SetCells(C0 + static_cast<int>(c), R0 + static_cast<int>(r), Rows[r][c]);
  }
  TAdvStringGrid* A = nullptr;
  TAdvStringGrid* B = nullptr;
};

TEST_F(OleDragDropTest, DropEffectFollowsCtrlAndTheAllowedEffects) {
  EXPECT_EQ(DropEffectFromKeys(TShiftState{ssCtrl}, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
  EXPECT_EQ(DropEffectFromKeys(TShiftState{}, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(DropEffectFromKeys(TShiftState{}, DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(DropEffectFromKeys(TShiftState{ssShift}, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
}

// The mouse starts the drag: a press inside the selection that moves far enough.
TEST_F(OleDragDropTest, MouseMovesCellsWithinTheGrid) {
  Fill(A, {{"a", "b"}}, 1, 1);
  A->SetSelection({1, 1, 2, 1});
  int Stops = 0, Effect = -1;
  A->OnOleDragStop = [&](TObject*, int E) { ++Stops, Effect = E; };
  TGridRect Dropped{};
  A->OnOleDropped = [&](TObject*, TGridRect R) { Dropped = R; };
  const TPoint Target = At(A, 1, 4);
  QueueSimulatedDrag({{Target}, {Target, 0}});
  const TRect P = A->CellRect(1, 1);
  Press(A, P.Left + 5, P.Top + 5);
  MoveTo(A, P.Left + 25, P.Top + 12);
  EXPECT_EQ(Stops, 1);
  EXPECT_EQ(Effect, DROPEFFECT_MOVE);
  EXPECT_EQ(A->GetCells(1, 4), "a");
  EXPECT_EQ(A->GetCells(2, 4), "b");
  EXPECT_EQ(A->GetCells(1, 1), "");
  EXPECT_EQ(A->GetCells(2, 1), "");
  EXPECT_EQ(Dropped, (TGridRect{1, 4, 2, 4}));
  EXPECT_EQ(A->GetSelection(), (TGridRect{1, 4, 2, 4}));
}

// Cells holding tabs, line breaks and quotes arrive whole; Ctrl copies and the source keeps them.
TEST_F(OleDragDropTest, CopyBetweenGridsKeepsAwkwardCellsWhole) {
  Fill(A, {{"tab\there", "two\r\nlines"}, {"say \"hi\"", "plain"}}, 1, 2);
  A->SetSelection({1, 2, 2, 3});
  DragTo(A, 1, 2, At(B, 2, 3), MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(B->GetCells(2, 3), "tab\there");
  EXPECT_EQ(B->GetCells(3, 3), "two\r\nlines");
  EXPECT_EQ(B->GetCells(2, 4), "say \"hi\"");
  EXPECT_EQ(B->GetCells(3, 4), "plain");
  EXPECT_EQ(A->GetCells(1, 2), "tab\there");  // copied, not moved
  EXPECT_EQ(A->GetCells(2, 3), "plain");
  // Without Ctrl the other grid's drop moves them.
  A->SetSelection({1, 3, 2, 3});
  DragTo(A, 1, 3, At(B, 1, 6));
  EXPECT_EQ(B->GetCells(1, 6), "say \"hi\"");
  EXPECT_EQ(A->GetCells(1, 3), "");
  EXPECT_EQ(A->GetCells(2, 3), "");
}

// A move dropped on the cells it came from changes nothing; one that overlaps them keeps what
// it pasted and clears only the rest.
TEST_F(OleDragDropTest, MoveOntoItsOwnCellsLosesNothing) {
  Fill(A, {{"a", "b"}}, 2, 1);
  A->SetSelection({2, 1, 3, 1});
  int Drops = 0;
  A->OnOleDrop = [&](TObject*, int, int, const std::string&, bool&) { ++Drops; };
  DragTo(A, 2, 1, At(A, 3, 1));
  EXPECT_EQ(Drops, 0);
  EXPECT_EQ(A->GetCells(2, 1), "a");
  EXPECT_EQ(A->GetCells(3, 1), "b");

  A->SetSelection({2, 1, 3, 1});
  DragTo(A, 2, 1, At(A, 1, 1));
  EXPECT_EQ(A->GetCells(1, 1), "a");
  EXPECT_EQ(A->GetCells(2, 1), "b");
  EXPECT_EQ(A->GetCells(3, 1), "");

  // Whole rows removed by a move keep the rows the drop pasted.
  A->SetOptions(A->GetOptions() + TGridOptions{goRowSelect});
  A->GetDragDropSettings()->SetOleRemoveRows(true);
  A->ClearNormalCells();
  Fill(A, {{"r2"}, {"r3"}, {"r4"}}, 1, 2);
  A->SetCells(1, 5, "r5");
  A->SetSelection({1, 3, 4, 4});
  DragTo(A, 1, 3, At(A, 1, 2));
  EXPECT_EQ(A->GetCells(1, 1), "");
  EXPECT_EQ(A->GetCells(1, 2), "r3");
  EXPECT_EQ(A->GetCells(1, 3), "r4");
  EXPECT_EQ(A->GetCells(1, 4), "r5");
  EXPECT_EQ(A->GetRowCount(), 7);
}

// A move of whole rows removes the rows dragged, those in view: a row out of view between them
// (hidden, filtered out) was not dragged and stays, to come back with the others.
TEST_F(OleDragDropTest, AMoveOfRowsLeavesTheRowsOutOfViewBetweenThem) {
  const struct {
    const char* Name;
    bool Filter;
  } Cases[] = {{"hidden row", false}, {"filtered out", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    A->SetRowCount(8);
    A->SetOptions(A->GetOptions() + TGridOptions{goRowSelect});
    A->GetDragDropSettings()->SetOleRemoveRows(true);
    Fill(A, {{"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"}, {"r6"}, {"r7"}}, 1, 1);
    if (C.Filter) {
      TFilterData* F = A->GetFilter()->Add();
      F->SetColumn(1);
      F->SetCondition("!r3");
      A->SetFilterActive(true);
    } else {
      A->HideRow(3);
    }
    // r2 and r4, shown one below the other, dragged to the other grid.
    A->SetSelection({1, 2, 4, 3});
    DragTo(A, 1, 2, At(B, 1, 1));
    EXPECT_EQ(B->GetCells(1, 1), "r2");
    EXPECT_EQ(B->GetCells(1, 2), "r4");
    A->SetFilterActive(false);
    A->UnHideAllRows();
    std::string Left;
    for (int r = 1; r < A->GetRowCount(); ++r) Left += A->GetCells(1, r) + " ";
    EXPECT_EQ(Left, "r1 r3 r5 r6 r7 ");
  }
}

TEST_F(OleDragDropTest, RefusedAndCancelledDragsChangeNothing) {
  Fill(A, {{"keep"}}, 1, 1);
  A->SetSelection({1, 1, 1, 1});
  int Stops = 0;
  A->OnOleDragStop = [&](TObject*, int) { ++Stops; };
  // The target's handler refuses: the moving source keeps its cell.
  B->OnOleDrop = [](TObject*, int, int, const std::string&, bool& Allow) { Allow = false; };
  DragTo(A, 1, 1, At(B, 1, 2));
  EXPECT_EQ(B->GetCells(1, 2), "");
  EXPECT_EQ(A->GetCells(1, 1), "keep");
  EXPECT_EQ(Stops, 0);
  // Escape cancels.
  B->OnOleDrop = nullptr;
  QueueSimulatedDrag({{At(A, 1, 1)}, {At(B, 1, 2)}}, true);
  TGridDropSource Src(A);
  int Effect = -1;
  EXPECT_EQ(StartTextDrag(&Src, "x", "", DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(B->GetCells(1, 2), "");
  // Releasing the button drops.
  QueueSimulatedDrag({{At(B, 1, 2)}, {At(B, 1, 2), 0}});
  EXPECT_EQ(StartTextDrag(&Src, "x", "", DROPEFFECT_COPY, Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, DROPEFFECT_COPY);
  EXPECT_EQ(Src.LastEffect, DROPEFFECT_COPY);
  EXPECT_EQ(B->GetCells(1, 2), "x");
}

TEST_F(OleDragDropTest, HeaderRowsRefuseTextUnlessTheGridHasOnlyThem) {
  TGridDropSource Src(A);
  int Effect = -1;
  QueueSimulatedDrag({{At(B, 2, 0)}, {At(B, 2, 0), 0}});
  EXPECT_EQ(StartTextDrag(&Src, "head", "", DROPEFFECT_COPY, Effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(B->GetCells(2, 0), "");
  EXPECT_FALSE(B->GetArrowWindow(2)->GetVisible());
  // A list that holds only its header row takes the drop into a new row below it.
  B->SetFixedRowAlways(true);
  B->SetRowCount(1);
  B->GetDragDropSettings()->SetOleInsertRows(true);
  QueueSimulatedDrag({{At(B, 2, 0)}, {At(B, 2, 0), 0}});
  EXPECT_EQ(StartTextDrag(&Src, "lands", "", DROPEFFECT_COPY, Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(B->GetCells(2, 1), "lands");
  EXPECT_EQ(B->GetCells(2, 0), "");
}

// Another program's text dropped with rows inserted for it grows the grid no further than a paste
// of the same text would: a line per row up to the limit of a paste, the rest left out.
TEST_F(OleDragDropTest, ATextDropInsertingRowsStopsAtThePastesRowLimit) {
  const int Limit = 1 << 20;
  B->GetDragDropSettings()->SetOleInsertRows(true);
  std::string Text;
  for (int I = 0; I < Limit + 10; ++I) Text += "a\n";
  TDataObject D;
  D.SetText(Text);
  EXPECT_EQ(DispatchExternalDrag(2, D, 0, At(B, 1, 2), DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(B->GetRowCount(), Limit);
  EXPECT_EQ(B->GetCells(1, 2), "a");
  EXPECT_EQ(B->GetCells(1, Limit - 1), "a");
}

// A column drag offers the column only (and an empty text, so that text targets take it): the
// drop raises OnOleDropCol and pastes nothing.
TEST_F(OleDragDropTest, ColumnDragRaisesOnOleDropCol) {
  A->GetDragDropSettings()->SetOleColumnDragDrop(true);
  A->SetCells(3, 0, "Header");
  int Col = -1, Row = -1, Dropped = -1;
  B->OnOleDropCol = [&](TObject*, int R, int C, int D) { Row = R, Col = C, Dropped = D; };
  int Stops = 0, Effect = -1;
  A->OnOleDragStop = [&](TObject*, int E) { ++Stops, Effect = E; };
  QueueSimulatedDrag({{At(B, 2, 0)}, {At(B, 2, 0), 0}});
  A->StartOleDrag(0, 3);
  EXPECT_EQ(Dropped, 3);
  EXPECT_EQ(Col, 2);
  EXPECT_EQ(Row, 0);
  EXPECT_EQ(B->GetCells(2, 0), "");
  EXPECT_EQ(Stops, 1);
  EXPECT_EQ(Effect, DROPEFFECT_MOVE);
  EXPECT_EQ(A->GetCells(3, 0), "Header");  // the handler moves the column, not the drag
  EXPECT_FALSE(A->GetPopupButton()->GetVisible());
  // Over normal rows a column drag is refused.
  QueueSimulatedDrag({{At(B, 2, 3)}, {At(B, 2, 3), 0}});
  Dropped = -1;
  A->StartOleDrag(0, 3);
  EXPECT_EQ(Dropped, -1);
  EXPECT_EQ(Stops, 1);  // refused: the drag was cancelled
}

TEST_F(OleDragDropTest, RichTextGoesIntoOneCellOnlyWhenEnabled) {
  const std::string Rtf = "{\\rtf1 bold\\b text}";
  TDataObject D = MakeSourceData("plain\ttext", Rtf, -1);
  EXPECT_FALSE(D.HasFormat(CF_RTF()));  // rich-text drops are off
  EXPECT_EQ(DispatchExternalDrag(2, D, 0, At(B, 1, 2), DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(B->GetCells(1, 2), "plain");
  EXPECT_EQ(B->GetCells(2, 2), "text");
  B->GetDragDropSettings()->SetOleDropRTF(true);
  D = MakeSourceData("plain\ttext", Rtf, -1);
  ASSERT_TRUE(D.HasFormat(CF_RTF()));
  EXPECT_EQ(DispatchExternalDrag(2, D, 0, At(B, 1, 4), DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(B->GetCells(1, 4), Rtf);
  EXPECT_EQ(B->GetCells(2, 4), "");
}

// The dragged text is the selection's text as copying gives it: rich-text cells travel as their
// plain text, and disjunct rows are those selected, looked up through their real rows.
TEST_F(OleDragDropTest, DraggedTextIsTheSelectionTextOfTheCells) {
  Fill(A, {{"{\\rtf1 bold\\b  words}"}}, 1, 1);
  A->SetWideCells(2, 1, u"\u0416\u00E9");
  A->SetSelection({1, 1, 2, 1});
  DragTo(A, 1, 1, At(B, 1, 1), MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(B->GetCells(1, 1), "bold words");
  EXPECT_EQ(B->GetCells(2, 1), "\xD0\x96\xC3\xA9");  // wide text arrives as its UTF-8 text

  // Persistent row selection: row 4 is selected by its real index while row 2 is hidden.
  Fill(A, {{"r2"}, {"r3"}, {"r4"}, {"r5"}}, 1, 2);
  A->SetOptions(A->GetOptions() + TGridOptions{goRowSelect});
  A->GetMouseActions()->SetDisjunctRowSelect(true);
  A->GetMouseActions()->SetRowSelectPersistent(true);
  A->HideRow(2);
  A->SetRowSelect(4, true);  // real row 4, shown as row 3
  A->SetSelection({0, 3, 4, 3});
  std::string Dropped;
  B->OnOleDrop = [&](TObject*, int, int, const std::string& T, bool& Allow) {
    Dropped = T;
    Allow = false;
  };
  DragTo(A, 1, 3, At(B, 1, 5), MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(Dropped, "\tr4\t\t\t");  // the selection's columns, the fixed one included
}

TEST_F(OleDragDropTest, DroppedFilesAreImportedByExtension) {
  char T[] = "/tmp/quenlow-ole-XXXXXX";
  ASSERT_NE(mkdtemp(T), nullptr);
  const std::string Dir = T;
  std::ofstream(Dir + "/data.csv") << "x;y\r\n1;2\r\n";
  std::ofstream(Dir + "/data.csv.txt") << "not;csv\r\n";
  std::filesystem::copy_file(FixturePath("grid/workbooks/book.xlsx"), Dir + "/book.xlsx");
  auto DropFiles = [&](std::vector<std::string> Files) {
    TDataObject D;
    D.SetFiles(Files);
    return DispatchExternalDrag(2, D, 0, At(B, 1, 1), DROPEFFECT_COPY);
  };
  std::vector<std::string> Asked;
  B->OnOleDropFile = [&](TObject*, int R, int C, const std::string& F, bool& Allow) {
    Asked.push_back(F);
    EXPECT_EQ(R, 1);
    EXPECT_EQ(C, 1);
    Allow = F.find("refused") == std::string::npos;
  };
  EXPECT_EQ(DropFiles({Dir + "/data.csv", Dir + "/book.xlsx"}), DROPEFFECT_NONE);  // two files: nothing
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(DropFiles({Dir + "/data.csv.txt"}), DROPEFFECT_NONE);
  EXPECT_EQ(DropFiles({Dir + "/refused.csv"}), DROPEFFECT_NONE);
  EXPECT_EQ(B->GetCells(0, 0), "");
  EXPECT_EQ(DropFiles({Dir + "/data.csv"}), DROPEFFECT_COPY);
  EXPECT_EQ(B->GetCells(0, 0), "x");
  EXPECT_EQ(B->GetCells(1, 1), "2");
  EXPECT_EQ(DropFiles({Dir + "/book.xlsx"}), DROPEFFECT_COPY);
  EXPECT_EQ(B->GetCells(0, 0), "b2");
  // The grid's own handler refuses a file.
  B->OnOleDrop = [](TObject*, int R, int C, const std::string&, bool& Allow) { Allow = !(R == -1 && C == -1); };
  EXPECT_EQ(DropFiles({Dir + "/data.csv"}), DROPEFFECT_NONE);
  EXPECT_EQ(B->GetCells(0, 0), "b2");
  EXPECT_EQ(Asked.size(), 5u);
  // A file that cannot be read is reported, not thrown into the drag.
  B->OnOleDrop = nullptr;
  std::string Reported;
  Application->OnException = [&](TObject*, const Exception& E) { Reported = E.Message; };
  EXPECT_EQ(DropFiles({Dir + "/gone.csv"}), DROPEFFECT_NONE);
  EXPECT_EQ(Reported, "Cannot open file " + Dir + "/gone.csv");
  std::error_code E;
  std::filesystem::remove_all(Dir, E);
}

}  // namespace
