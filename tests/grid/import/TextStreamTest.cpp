// The grid's text stream and Assign: round trips, where a reader stops, malformed streams that
// leave the grid unchanged, and cells that only a direct copy keeps.
#include <string>
#include <vector>

#include "grid/AdvUtil.h"
#include "grid/import/ImportTestSupport.h"

namespace {

using TextStreamTest = ImportTest;

TEST_F(TextStreamTest, WritesTheDocumentedLinesAndReadsThemBack) {
  G->SetColCount(3);
  G->SetRowCount(4);
  G->SetColWidths(1, 90);
  G->SetCells(1, 0, "head");
  G->SetCells(2, 3, "two\r\nlines");
  TMemoryStream M;
  G->SaveCellsToStream(&M);
  EXPECT_EQ(M.DataString(),
            "3,4\r\ncw 0,64\r\ncw 1,90\r\ncw 2,64\r\n1,0,head\r\n2,3,two\t\blines\r\n");

  TAdvStringGrid T(nullptr);
  T.SetMultilinecells(true);
  M.SetPosition(0);
  T.LoadCellsFromStream(&M);
  EXPECT_EQ(T.GetColCount(), 3);
  EXPECT_EQ(T.GetRowCount(), 4);
  EXPECT_EQ(T.GetColWidths(1), 90);
  EXPECT_EQ(T.GetCells(1, 0), "head");
  EXPECT_EQ(T.GetCells(2, 3), "two\r\nlines");
  EXPECT_EQ(M.GetPosition(), M.GetSize());
  // Without Multilinecells only the first line is kept.
  TAdvStringGrid One(nullptr);
  M.SetPosition(0);
  One.LoadCellsFromStream(&M);
  EXPECT_EQ(One.GetCells(2, 3), "two");
}

// Streams written before texts could be escaped: every cell reads as it always did, a text that
// begins with ESC too, and what was read writes out and reads back the same.
TEST_F(TextStreamTest, StreamsWrittenBeforeTheEscapesReadAsBefore) {
  const struct {
    const char* Name;
    std::string Line, Cell;  // as an older writer wrote it, as it reads
  } Cases[] = {
      {"colour sequence", "\x1B[31mred", "\x1B[31mred"},
      {"ESC r", "\x1Br", "\x1Br"},
      {"two ESCs", "\x1B\x1Bx", "\x1B\x1Bx"},
      {"ESC alone", "\x1B", "\x1B"},
      {"ESC and a line break", "\x1Bone\t\btwo", "\x1Bone\r\ntwo"},
      {"plain", "plain", "plain"},
      {"a line break", "one\t\btwo", "one\r\ntwo"},
  };
  std::string Old = "2," + std::to_string(std::size(Cases)) + "\r\n";
  for (size_t i = 0; i < std::size(Cases); ++i) Old += "1," + std::to_string(i) + "," + Cases[i].Line + "\r\n";
  for (bool Again : {false, true}) {
    TAdvStringGrid T(nullptr);
    T.SetMultilinecells(true);
    TStringStream S(Old);
    T.LoadCellsFromStream(&S);
    for (size_t i = 0; i < std::size(Cases); ++i)
      EXPECT_EQ(T.GetCells(1, static_cast<int>(i)), Cases[i].Cell) << Cases[i].Name << (Again ? ", written again" : "");
    if (Again) break;
    TMemoryStream M;
    T.SaveCellsToStream(&M);
    Old = M.DataString();
  }
}

TEST_F(TextStreamTest, SaveRangeWithoutFixedCells) {
  G->SetSaveFixedCells(false);
  G->SetColCount(4);
  G->SetRowCount(5);
  G->SetCells(0, 0, "fixed");
  G->SetCells(1, 1, "first");
  G->SetCells(3, 4, "last");
  TMemoryStream M;
  G->SaveCellsToStream(&M);
  EXPECT_NE(M.DataString().find("3,4\r\n"), std::string::npos);
  EXPECT_NE(M.DataString().find("0,0,first\r\n2,3,last\r\n"), std::string::npos);
  EXPECT_EQ(M.DataString().find("fixed"), std::string::npos);
  TAdvStringGrid T(nullptr);
  T.SetSaveFixedCells(false);
  M.SetPosition(0);
  T.LoadCellsFromStream(&M);
  EXPECT_EQ(T.GetCells(1, 1), "first");
  EXPECT_EQ(T.GetCells(3, 4), "last");
  EXPECT_EQ(T.GetColCount(), 4);
  EXPECT_EQ(T.GetRowCount(), 5);
}

// A stream the grid writes reads back to the same cells and size, round after round, whatever
// fixed rows and columns lie at either end and whether the fixed cells are saved: the fixed cells
// a stream leaves out keep what the reading grid holds in them.
TEST_F(TextStreamTest, RoundTripsKeepFixedFootersAndRightColumns) {
  struct TCase {
    Integer Footers, RightCols;
    bool SaveFixed;
  };
  const TCase Cases[] = {
      {1, 0, false}, {0, 1, false}, {2, 2, false}, {1, 1, true}, {2, 2, true}, {0, 0, false},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE("footers " + std::to_string(K.Footers) + ", right columns " + std::to_string(K.RightCols) +
                 (K.SaveFixed ? ", fixed cells saved" : ", fixed cells not saved"));
    auto Make = [&](TAdvStringGrid& T) {
      T.SetSaveFixedCells(K.SaveFixed);
      T.SetColCount(6);
      T.SetRowCount(7);
      T.SetFixedCols(1);
      T.SetFixedRows(1);
      T.SetFixedFooters(K.Footers);
      T.SetFixedRightCols(K.RightCols);
    };
    TAdvStringGrid A(nullptr);
    Make(A);
    for (Integer c = 0; c < 6; ++c)
      for (Integer r = 0; r < 7; ++r) A.SetCells(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
    const std::string Before = Snapshot(A);
    for (int Round = 1; Round <= 3; ++Round) {
      SCOPED_TRACE("round " + std::to_string(Round));
      TMemoryStream M;
      A.SaveCellsToStream(&M);
      M.SetPosition(0);
      A.LoadCellsFromStream(&M);
      EXPECT_EQ(A.GetColCount(), 6);
      EXPECT_EQ(A.GetRowCount(), 7);
      EXPECT_EQ(Snapshot(A), Before);
    }
    // Into another grid set up alike: the written cells land where they were.
    TMemoryStream M;
    A.SaveCellsToStream(&M);
    TAdvStringGrid B(nullptr);
    Make(B);
    M.SetPosition(0);
    B.LoadCellsFromStream(&M);
    EXPECT_EQ(B.GetColCount(), 6);
    EXPECT_EQ(B.GetRowCount(), 7);
    for (Integer c = 0; c < 6; ++c)
      for (Integer r = 0; r < 7; ++r) {
        const bool Written = K.SaveFixed || (c >= 1 && c < 6 - K.RightCols && r >= 1 && r < 7 - K.Footers);
        EXPECT_EQ(B.GetCells(c, r), Written ? A.GetCells(c, r) : std::string()) << c << "," << r;
      }
  }
}

// A grid whose last rows are empty reads back at its size: the stream carries its last row.
TEST_F(TextStreamTest, EmptyLastRowsReadBackAtTheirSize) {
  G->SetColCount(3);
  G->SetRowCount(5000);
  G->SetCells(1, 1, "a");
  TMemoryStream M;
  G->SaveCellsToStream(&M);
  TAdvStringGrid T(nullptr);
  M.SetPosition(0);
  T.LoadCellsFromStream(&M);
  EXPECT_EQ(T.GetColCount(), 3);
  EXPECT_EQ(T.GetRowCount(), 5000);
  EXPECT_EQ(T.GetCells(1, 1), "a");
}

TEST_F(TextStreamTest, ReaderStopsAtALineWithoutTwoCommas) {
  const std::string Data = "3,3\r\n1,1,a\r\nnext part\r\n2,2,b\r\n";
  TStringStream S(Data);
  G->LoadCellsFromStream(&S);
  EXPECT_EQ(G->GetCells(1, 1), "a");
  EXPECT_EQ(G->GetCells(2, 2), "");
  EXPECT_EQ(S.GetPosition(), static_cast<Int64>(Data.find("next")));
}

struct BadStream {
  std::string Name, Data;
};

TEST_F(TextStreamTest, MalformedStreamsChangeNothing) {
  const std::vector<BadStream> Cases = {
      {"header not a number", "x,3\r\n1,1,a\r\n"},
      {"header without rows", "3\r\n"},
      {"negative header", "-1,3\r\n"},
      {"header beyond the cap", "5,99999999999\r\n"},
      {"too many columns", "100000,2\r\n"},
      {"cell beyond the header", "3,3\r\n1,1,a\r\n3,1,b\r\n"},
      {"cell row beyond the header", "3,3\r\n1,3,b\r\n"},
      {"negative cell", "3,3\r\n-1,1,b\r\n"},
      {"cell number not a number", "3,3\r\n1,1,a\r\n1x,1,b\r\n"},
      {"width not a number", "3,3\r\ncw 1,wide\r\n"},
      {"negative width", "3,3\r\ncw 1,-5\r\n"},
      // A header may ask only for the size its lines carry.
      {"header rows with no lines", "1023,49999998\r\n"},
      {"header rows far past the last cell", "3,100000\r\n1,1,a\r\n"},
      {"header columns far past the widths", "1000,2\r\ncw 0,64\r\n0,1,a\r\n"},
  };
  G->SetCells(1, 1, "keep");
  G->SetColWidths(2, 77);
  const std::string Before = Snapshot(*G);
  const Integer Cols = G->GetColCount(), Rows = G->GetRowCount();
  for (const auto& C : Cases) {
    TStringStream S(C.Data);
    EXPECT_ANY_THROW(G->LoadCellsFromStream(&S)) << C.Name;
    // A grid grown by a failed load is too large to snapshot.
    if (G->GetColCount() != Cols || G->GetRowCount() != Rows) {
      ADD_FAILURE() << C.Name << ": the grid became " << G->GetColCount() << " x " << G->GetRowCount();
      G->SetColCount(Cols);
      G->SetRowCount(Rows);
    }
    EXPECT_EQ(Snapshot(*G), Before) << C.Name;
    EXPECT_EQ(G->GetColWidths(2), 77) << C.Name;
  }
}

TEST_F(TextStreamTest, AssignCopiesCellsThatTheLineFormatWouldChange) {
  G->SetColCount(4);
  G->SetRowCount(3);
  G->SetColWidths(3, 120);
  const std::string Tabbed = "a\tb\bc";
  const std::string Multi = "one\r\ntwo\tthree";
  const std::string Wide = EncodeWideCellText(u"\u0d0a\u4e2d");  // holds a CR byte and a LF byte
  G->SetCells(1, 1, Tabbed);
  G->SetCells(2, 1, Multi);
  G->SetCells(3, 2, Wide);
  TAdvStringGrid T(nullptr);
  T.Assign(G.get());
  EXPECT_EQ(T.GetCells(1, 1), Tabbed);
  EXPECT_EQ(T.GetCells(2, 1), Multi);
  EXPECT_EQ(T.GetCells(3, 2), Wide);
  EXPECT_EQ(T.GetColWidths(3), 120);
  EXPECT_EQ(Snapshot(T), Snapshot(*G));
}

}  // namespace
