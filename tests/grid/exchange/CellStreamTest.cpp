// The binary cell stream: round trips of texts, properties, merged areas and graphics between
// grids, full-grid blocks, 32-bit cell indexes, the stored range origin, file pictures, and a
// table of malformed and truncated streams that each leave the grid unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "support/TestSupport.h"

namespace {

// Checks that a block of cells survives being written to the grid's binary stream and read back,
// and that a bad stream is refused without touching the grid. Save turns a range into a byte
// string and Load feeds such a string to a grid at a target cell; the round-trip tests then
// compare cells, properties and graphics. For bad input, TBytes and the small builders after it
// assemble streams by hand: a header, one range record, cell records with optional property,
// graphic and object records, and a closing count. Those tests compare a Snapshot taken before the
// load with one taken after. The last tests send blocks through the shared clipboard and so reset
// it before and after use.
std::unique_ptr<TAdvStringGrid> MakeGrid(int Cols = 8, int Rows = 12) {
  auto G = std::make_unique<TAdvStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  return G;
}

// R is inclusive on all four sides: TGridRect{1, 1, 2, 2} saves 2 x 2 cells. The result is a plain
// byte string, so a test can cut or patch it before loading it again.
std::string Save(TAdvStringGrid* G, TGridRect R) {
  TMemoryStream M;
  G->SaveCellStream(R, &M);
  return M.DataString();
}

// Target is the cell where the range's top-left corner lands, not an offset; a full-grid block is
// the exception. Exceptions from the load pass through to the caller, which the EXPECT_THROW
// checks rely on.
void Load(TAdvStringGrid* G, TPoint Target, const std::string& Bytes) {
  TStringStream M(Bytes);
  G->LoadCellStream(Target, &M);
}

// Everything a failed load must leave as it was: sizes, every cell's text, properties and
// graphic kind.
std::string Snapshot(TAdvStringGrid* G) {
  std::string S = std::to_string(G->GetColCount()) + "x" + std::to_string(G->GetRowCount()) + ";";
  for (int r = 0; r < G->GetRowCount(); ++r)
    for (int c = 0; c < G->GetColCount(); ++c) {
      S += G->GetCells(c, r) + "|";
      // The "p" mark is written for a cell that has properties at all, so a failed load that
      // merely attached default properties to an empty cell would also show up as a difference.
      if (G->HasCellProperties(c, r)) {
        TCellProperties* P = G->GetCellProperties(c, r);
        S += "p" + std::to_string(P->GetBrushColor()) + "/" + std::to_string(P->CellSpanX);
        if (TCellGraphic* Gr = P->GetGraphic()) S += "g" + std::to_string(Gr->CellType);
      }
      S += ";";
    }
  return S;
}

// A grid grown by a failed load is too large to snapshot: its size is checked first.
::testing::AssertionResult SizeKept(TAdvStringGrid* G, int Cols, int Rows) {
  // Compares the two sizes only and walks no cells, so it stays quick even if a bad block had
  // stretched the grid to some two billion columns.
  if (G->GetColCount() == Cols && G->GetRowCount() == Rows) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the grid became " << G->GetColCount() << " x " << G->GetRowCount();
}

// Builds streams byte by byte, to make the malformed ones.
struct TBytes {
  std::string B;
  // Keeps only the low byte of V. Returning *this lets the fields of a record be chained in the
  // order they appear in the stream.
  TBytes& U8(int V) {
    B += static_cast<char>(V);
    return *this;
  }
  // Writes the low byte first whatever the machine's byte order: 0x1FFFFFFF becomes FF FF FF 1F.
  TBytes& U32(uint32_t V) {
    for (int i = 0; i < 4; ++i) B += static_cast<char>((V >> (8 * i)) & 0xFF);
    return *this;
  }
  // A string is its 32-bit byte count followed by the bytes, with no terminator: "64" takes six
  // bytes, 02 00 00 00 and then the two digits.
  TBytes& Str(const std::string& S) {
    U32(static_cast<uint32_t>(S.size()));
    B += S;
    return *this;
  }
  // A record is a tag byte, the 32-bit length of its fields, then the fields. Cell(1, 1, "a") has
  // 4 + 4 + 5 + 1 = 14 bytes of fields, so its record takes 19. Since the length is taken from F,
  // a wrong length has to be written by hand with U8 and U32.
  TBytes& Rec(char Tag, const TBytes& F) {
    U8(Tag);
    return Str(F.B);
  }
};

// Four signature bytes and then the version, which puts the version at index 4, where the "unknown
// version" case replaces it. The chain runs on a temporary, but the result is returned by value
// and so is copied before the temporary dies.
TBytes Header() { return TBytes().U8('Q').U8('G').U8('C').U8('S').U8(1); }
// W and H are comma lists. For an ordinary block they must hold one entry per column and per row
// of the range, all numbers and none negative; the malformed cases break each of these rules.
TBytes Range(uint32_t Cols, uint32_t Rows, int L, int T, const std::string& W, const std::string& H, bool Full = false) {
  return TBytes().U32(Cols).U32(Rows).U32(static_cast<uint32_t>(L)).U32(static_cast<uint32_t>(T)).Str(W).Str(H).U8(Full).U32(7);
}
// C and R are the indexes in the source grid, not offsets into the range: a range at (1, 1) starts
// with cell (1, 1). HasProp announces a property record right after this one, and is an int so
// that a test can also write the illegal value 2.
TBytes Cell(uint32_t C, uint32_t R, const std::string& Text, int HasProp = 0) {
  return TBytes().U32(C).U32(R).Str(Text).U8(HasProp);
}
// Align goes first and Flag last; a Flag of 1 announces a graphic record. The two 0xFFFFFFFF
// values, -1 as signed numbers, stand where the merge case further down writes a span of 1 and 1.
// The fields must add up to the exact record length, because leftover bytes are refused too.
TBytes Props(int Align = 0, int Flag = 0) {
  TBytes P;
  P.U8(Align).U8(0).U8(1).U32(0xFF).U8(0).U32(0).U32(0x1FFFFFFF).U8(0).Str("").U8(1);
  P.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U32(0).U32(0).U8(0).U8(0).U8(Flag);
  return P;
}
// Holds only the description of the graphic. The object behind it follows in a record of its own:
// 'B' for a bitmap, 'F' for a picture, 'S' for a list.
TBytes Graphic(int Type) {
  TBytes G;
  G.U8(Type).U8(0).U8(0).U32(0).U8(0).U8(0).U32(0).U32(0).U32(0).U32(0).U32(0).Str("").U32(0x1FFFFFFF).U32(0x1FFFFFFF);
  return G;
}
// N counts cells, not records: a cell with properties and a graphic still counts once.
TBytes End(uint32_t N) { return TBytes().U32(N); }
// A full grid of one cell at (Left, Top) that carries the widths and heights of WCount columns
// and HCount rows.
std::string FullGridBlock(int Left, int Top, int WCount, int HCount) {
  // List(3) gives "1,1,1". The leading "1" is fixed, so the list is never empty.
  auto List = [](int N) {
    std::string L = "1";
    for (int i = 1; i < N; ++i) L += ",1";
    return L;
  };
  TBytes S = Header();
  // The range covers one cell, yet with the Full flag set the grid must reach from index 0 to that
  // cell. At Left = 2000 with one width, 2001 columns would be needed and only one is described.
  S.Rec('P', Range(1, 1, Left, Top, List(WCount), List(HCount), true));
  S.Rec('C', Cell(static_cast<uint32_t>(Left), static_cast<uint32_t>(Top), "a")).Rec('E', End(1));
  return S.B;
}
// This is 2,147,483,632, which is 15 below the largest signed 32-bit number. The cell's index
// therefore still fits, and such a block has to be refused for the size it asks for, not for an
// overflow.
constexpr int kFar = 0x7FFFFFF0;

// A valid two-cell stream: range 2 x 2 at (1, 1), cell (1, 1) "a" with properties, (2, 2) "b".
std::string ValidStream() {
  // Cells (2, 1) and (1, 2) are left out, as a stream may skip empty cells; the closing count is
  // therefore 2 for a range of four cells.
  TBytes S = Header();
  S.Rec('P', Range(2, 2, 1, 1, "64,64", "20,20"));
  S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props());
  S.Rec('C', Cell(2, 2, "b"));
  S.Rec('E', End(2));
  return S.B;
}

TEST(CellStreamTest, TextsPropertiesAndMergedAreasTravelBetweenGrids) {
  auto A = MakeGrid(), B = MakeGrid();
  A->SetCells(2, 3, "plain");
  A->SetCells(3, 3, "two\r\nlines\ttab");
  A->SetColors(3, 3, clRed);
  A->SetReadOnly(3, 3, true);
  TCellProperties* P = A->GetCellProperties(3, 3);
  P->SetAlignment(taCenter);
  P->FontName = "Arial";
  P->FontSize = 11;
  P->FontStyle = TFontStyles{fsBold, fsItalic};
  P->BorderWidth = 2;
  A->MergeCells(2, 4, 2, 2);
  A->SetCells(2, 4, "merged");
  // The range starts at (2, 3) and is loaded at (1, 1), so everything moves one column left and
  // two rows up: (3, 3) arrives at (2, 1) and the merged area's base (2, 4) at (1, 2).
  const std::string Bytes = Save(A.get(), TGridRect{2, 3, 4, 5});
  Load(B.get(), {1, 1}, Bytes);
  EXPECT_EQ(B->GetCells(1, 1), "plain");
  EXPECT_EQ(B->GetCells(2, 1), "two\r\nlines\ttab");
  EXPECT_EQ(B->GetColors(2, 1), clRed);
  EXPECT_TRUE(B->GetReadOnly(2, 1));
  TCellProperties* Q = B->GetCellProperties(2, 1);
  EXPECT_EQ(Q->GetAlignment(), taCenter);
  EXPECT_EQ(Q->FontName, "Arial");
  EXPECT_EQ(Q->FontSize, 11);
  EXPECT_TRUE(Q->FontStyle.Contains(fsItalic));
  EXPECT_EQ(Q->BorderWidth, 2);
  EXPECT_EQ(B->GetCells(1, 2), "merged");
  EXPECT_TRUE(B->IsMergedCell(2, 3));
  // The covered cell must point at the base's new place. Had the source index been kept, it would
  // still name (2, 4).
  EXPECT_EQ(B->GetBaseCell(2, 3).X, 1);
  EXPECT_EQ(B->GetBaseCell(2, 3).Y, 2);
  // The span counts the columns beyond the base, so an area two columns wide has a span of 1.
  EXPECT_EQ(B->GetCellSpan(1, 2).X, 1);
}

TEST(CellStreamTest, TheBlockLandsByItsRangeNotByItsFirstFilledCell) {
  auto A = MakeGrid(), B = MakeGrid();
  A->SetCells(3, 4, "x");  // the range's top-left (1, 1) is empty
  Load(B.get(), {2, 2}, Save(A.get(), TGridRect{1, 1, 3, 4}));
  // From (1, 1) to (2, 2) is one step each way, so (3, 4) arrives at (4, 5). Taking the first
  // filled cell as the origin would have put "x" at (2, 2).
  EXPECT_EQ(B->GetCells(4, 5), "x");
  // Empty cells without properties make a stream of the range alone.
  auto E = MakeGrid();
  const std::string Empty = Save(E.get(), TGridRect{1, 1, 2, 2});
  const std::string Before = Snapshot(B.get());
  Load(B.get(), {1, 1}, Empty);
  // The target still holds "x" here, so this also shows that loading a block without cells does
  // not clear anything.
  EXPECT_EQ(Snapshot(B.get()), Before);
}

TEST(CellStreamTest, CellIndexesBeyondSixteenBitsRoundTrip) {
  auto A = MakeGrid(3, 70010), B = MakeGrid(3, 70010);
  // Kept in 16 bits, 70001 would become 4465, still a legal row of this grid, so the text would
  // land in the wrong place without any error.
  A->SetCells(1, 70001, "far");
  A->SetCells(2, 70002, "farther");
  Load(B.get(), {0, 69999}, Save(A.get(), TGridRect{1, 70001, 2, 70002}));
  EXPECT_EQ(B->GetCells(0, 69999), "far");
  EXPECT_EQ(B->GetCells(1, 70000), "farther");
}

TEST(CellStreamTest, FullGridEmptiesTheTargetAndTakesTheSourceSize) {
  auto A = MakeGrid(3, 4), B = MakeGrid(6, 9);
  A->SetColWidths(1, 90);
  A->SetRowHeights(2, 33);
  A->SetCells(2, 3, "corner");
  B->SetCells(5, 8, "gone");
  std::string Progress;
  // The handler sits on A, the grid that saves. Its four rows report 0, 33, 67 and 100 percent,
  // that is row * 100 / 3, rounded.
  A->OnFileProgress = [&](TObject*, SmallInt P) { Progress += std::to_string(P) + ","; };
  Load(B.get(), {0, 0}, Save(A.get(), TGridRect{0, 0, 2, 3}));
  EXPECT_EQ(Progress, "0,33,67,100,");
  EXPECT_EQ(B->GetColCount(), 3);
  EXPECT_EQ(B->GetRowCount(), 4);
  EXPECT_EQ(B->GetColWidths(1), 90);
  EXPECT_EQ(B->GetRowHeights(2), 33);
  EXPECT_EQ(B->GetCells(2, 3), "corner");
  // Column 5 and row 8 no longer exist in a grid of 3 x 4; reading such a cell gives an empty
  // text.
  EXPECT_EQ(B->GetCells(5, 8), "");

  // The whole grid without its fixed cells: the last column and row are not cut off.
  A->SetSaveFixedCells(false);
  // The range now starts at (1, 1) and still counts as the full grid. Two columns from index 1
  // need 1 + 2 = 3 columns, and three rows need 1 + 3 = 4 rows.
  Load(B.get(), {0, 0}, Save(A.get(), TGridRect{1, 1, 2, 3}));
  EXPECT_EQ(B->GetColCount(), 3);
  EXPECT_EQ(B->GetRowCount(), 4);
  EXPECT_EQ(B->GetColWidths(1), 90);
  EXPECT_EQ(B->GetRowHeights(2), 33);
  EXPECT_EQ(B->GetCells(2, 3), "corner");
}

TEST(CellStreamTest, GraphicsTravelWhenTheGraphicOwnsTheirObject) {
  auto A = MakeGrid(), B = MakeGrid();
  TBitmap Glyph(4, 3);
  // Each kind of graphic gets its own column in row 1. The block is loaded at (1, 3), so the
  // columns stay the same and only the row changes.
  A->AddBitButton(1, 1, 40, 20, "Go", &Glyph, haLeft, vaTop);
  auto Items = std::make_unique<TStringList>();
  Items->Add("one");
  Items->Add("two");
  A->AddRadio(2, 1, true, Items.get(), 1);
  A->AddMultiImage(3, 1, {4, 7, 2}, true, haLeft, vaTop);
  A->AddProgress(4, 1, clRed, clBlue);
  A->SetCellFloat(4, 1, 42);
  A->AddComment(5, 1, "note");
  TBitmap NotOwned(2, 2);
  A->SetCells(6, 1, "bmp");
  A->AddBitmap(6, 1, &NotOwned, false, haLeft, vaTop);
  auto Pic = std::make_unique<TPicture>();
  Pic->LoadFromFile(FixturePath("graphics/quadrants.png"));
  A->AddPicture(7, 1, Pic.get(), 0, 0, haLeft, vaTop);
  // CellCreated marks the object as belonging to the graphic. Pic must let go of it afterwards, or
  // the picture would be deleted twice. The bitmap in column 6 gets no such mark here and arrives
  // without its graphic.
  A->GetCellGraphic(7, 1)->CellCreated = true;
  Pic.release();  // the graphic owns it now

  Load(B.get(), {1, 3}, Save(A.get(), TGridRect{1, 1, 7, 1}));
  TCellType T;
  ASSERT_TRUE(B->GetCellType(1, 3, T));
  EXPECT_EQ(T, ctBitButton);
  // The cast also checks that the load rebuilt an object of the right class, not just some object.
  auto* BB = dynamic_cast<TBitmap*>(B->GetCellGraphic(1, 3)->CellObjectRef);
  ASSERT_NE(BB, nullptr);
  EXPECT_EQ(BB->GetWidth(), 4);
  EXPECT_EQ(B->GetCellGraphic(1, 3)->CellText, "Go");
  TStrings* R = B->GetRadioItems(2, 3);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->GetCommaText(), "one,two");
  auto* L = dynamic_cast<TIntList*>(static_cast<TObject*>(B->GetCellImages(3, 3)));
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->GetCommaText(), "4,7,2");
  EXPECT_EQ(L->GetCol(), 3);
  ASSERT_TRUE(B->GetCellType(4, 3, T));
  EXPECT_EQ(T, ctProgress);
  EXPECT_EQ(B->GetCellGraphic(4, 3)->CellColor, clRed);
  std::string Comment;
  EXPECT_TRUE(B->GetCellComment(5, 3, Comment));
  EXPECT_EQ(Comment, "note");
  // A bitmap the grid does not own: properties and text, no graphic.
  EXPECT_EQ(B->GetCells(6, 3), "bmp");
  EXPECT_TRUE(B->HasCellProperties(6, 3));
  // GetCellType returns false for a cell without a graphic, even when the cell has properties.
  EXPECT_FALSE(B->GetCellType(6, 3, T));
  auto* P = dynamic_cast<TPicture*>(B->GetCellGraphic(7, 3)->CellObjectRef);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->GetWidth(), static_cast<TPicture*>(A->GetCellGraphic(7, 1)->CellObjectRef)->GetWidth());
  // Without this, two pictures that both failed to load would pass the comparison above as 0 == 0.
  EXPECT_GT(P->GetWidth(), 0);
}

TEST(CellStreamTest, FilePicturesLoadOnlyFromRegularFilesUnderTheCap) {
  auto A = MakeGrid(), B = MakeGrid();
  const std::string Png = FixturePath("graphics/quadrants.png");
  A->AddFilePicture(1, 1, Png, 0, 0, haLeft, vaTop);
  A->AddFilePicture(2, 1, Png, 0, 0, haLeft, vaTop);
  std::string Bytes = Save(A.get(), TGridRect{1, 1, 2, 1});
  // Point the second name at something that is no regular file, of the same length.
  const std::string Dir = std::filesystem::path(Png).parent_path().string();
  std::string Other = Dir + "/";
  // Padding with slashes keeps the replacement as long as the original name, so the stored string
  // and record lengths stay right and the load gets as far as opening the file. Extra slashes
  // still name the same folder.
  Other += std::string(Png.size() - Other.size(), '/');
  // Both cells store the same name; rfind finds the last one, which belongs to cell (2, 1).
  const size_t At = Bytes.rfind(Png);
  ASSERT_NE(At, std::string::npos);
  Bytes.replace(At, Png.size(), Other);
  Load(B.get(), {1, 1}, Bytes);
  TCellType T;
  ASSERT_TRUE(B->GetCellType(1, 1, T));
  EXPECT_EQ(T, ctFilePicture);
  auto* F = dynamic_cast<TFilePicture*>(B->GetCellGraphic(1, 1)->CellObjectRef);
  ASSERT_NE(F, nullptr);
  EXPECT_GT(F->GetWidth(), 0);
  // A file that cannot be used is no format error: the load goes on, and the cell keeps its
  // properties without the graphic.
  EXPECT_TRUE(B->HasCellProperties(2, 1));
  EXPECT_FALSE(B->GetCellType(2, 1, T));  // the folder is not loaded
}

TEST(CellStreamTest, MalformedAndTruncatedStreamsLeaveTheGridUnchanged) {
  const std::string Valid = ValidStream();
  {
    // The untouched stream must load first. Otherwise the cases below could all be refused for a
    // fault in the builders instead of the one they are meant to show.
    auto G = MakeGrid();
    Load(G.get(), {1, 1}, Valid);
    EXPECT_EQ(G->GetCells(1, 1), "a");
    EXPECT_EQ(G->GetCells(2, 2), "b");
  }
  // Supplies a correct header and range, so that a case has to add only the part it breaks. The
  // range covers columns and rows 1 to 2, which is why cell (3, 1) counts as outside.
  auto Base = [] {
    TBytes S = Header();
    S.Rec('P', Range(2, 2, 1, 1, "64,64", "20,20"));
    return S;
  };
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // Rules to keep in mind when adding a case: cells come in strictly ascending order, so a
  // repeated one is refused as well; a flag of 1 must be followed by its record; a count must be
  // backed by data, unlike the list that claims 1,000,000 strings and holds none; and the closing
  // record ends the stream.
  std::vector<Case> Cases = {
      {"empty", ""},
      {"wrong signature", "QGCX" + Valid.substr(4)},
      {"unknown version", Valid.substr(0, 4) + '\x02' + Valid.substr(5)},
      {"trailing bytes", Valid + "x"},
      {"no closing record", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a")); return S.B; }()},
      {"closing count too small", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a")).Rec('E', End(0)); return S.B; }()},
      {"cell before the range", [&] { TBytes S = Header(); S.Rec('C', Cell(1, 1, "a")).Rec('E', End(1)); return S.B; }()},
      {"empty range", [&] { TBytes S = Header(); S.Rec('P', Range(0, 2, 1, 1, "", "20,20")).Rec('E', End(0)); return S.B; }()},
      {"widths do not match", [&] { TBytes S = Header(); S.Rec('P', Range(2, 2, 1, 1, "64", "20,20")).Rec('E', End(0)); return S.B; }()},
      {"too many widths", [&] { TBytes S = Header(); S.Rec('P', Range(2, 2, 1, 1, "64,64,64", "20,20")).Rec('E', End(0)); return S.B; }()},
      {"width no number", [&] { TBytes S = Header(); S.Rec('P', Range(2, 2, 1, 1, "64,x", "20,20")).Rec('E', End(0)); return S.B; }()},
      {"height negative", [&] { TBytes S = Header(); S.Rec('P', Range(2, 2, 1, 1, "64,64", "20,-5")).Rec('E', End(0)); return S.B; }()},
      {"huge range without widths", [&] { TBytes S = Header(); S.Rec('P', Range(0xFFFFFFFF, 2, 0, 0, "1", "1,1")).Rec('E', End(0)); return S.B; }()},
      {"range past the last index", [&] { TBytes S = Header(); S.Rec('P', Range(2, 2, 0x7FFFFFFF, 1, "1,1", "1,1")).Rec('E', End(0)); return S.B; }()},
      {"cell outside the range", [&] { TBytes S = Base(); S.Rec('C', Cell(3, 1, "a")).Rec('E', End(1)); return S.B; }()},
      {"cells out of order", [&] { TBytes S = Base(); S.Rec('C', Cell(2, 2, "b")).Rec('C', Cell(1, 1, "a")).Rec('E', End(2)); return S.B; }()},
      {"cell twice", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a")).Rec('C', Cell(1, 1, "a")).Rec('E', End(2)); return S.B; }()},
      {"flag neither 0 nor 1", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 2)).Rec('E', End(1)); return S.B; }()},
      {"properties missing", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('E', End(1)); return S.B; }()},
      {"alignment unknown", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(7)).Rec('E', End(1)); return S.B; }()},
      {"graphic missing", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('E', End(1)); return S.B; }()},
      {"cell type unknown", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(99)).Rec('E', End(1)); return S.B; }()},
      {"node graphic", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctNode)).Rec('E', End(1)); return S.B; }()},
      {"bitmap record missing", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctBitmap)).Rec('E', End(1)); return S.B; }()},
      {"bitmap that is no bitmap", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctBitmap)).Rec('B', TBytes().Str("BMnonsense")).Rec('E', End(1)); return S.B; }()},
      {"picture that is no picture", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctPicture)).Rec('F', TBytes().Str("\x89PNG garbage")).Rec('E', End(1)); return S.B; }()},
      {"list counts more than it holds", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctRadio)).Rec('S', TBytes().U32(1000000)).Rec('E', End(1)); return S.B; }()},
      {"image index no number", [&] { TBytes S = Base(); S.Rec('C', Cell(1, 1, "a", 1)).Rec('R', Props(0, 1)).Rec('G', Graphic(ctImages)).Rec('S', TBytes().U32(1).Str("x")).Rec('E', End(1)); return S.B; }()},
      {"text longer than its record", [&] { TBytes S = Base(); TBytes C; C.U32(1).U32(1).U32(100).B += "abc"; C.U8(0); S.Rec('C', C).Rec('E', End(1)); return S.B; }()},
      {"record longer than the stream", [&] { TBytes S = Base(); S.U8('C').U32(0x7FFFFFFF).B += "xx"; return S.B; }()},
      {"record with extra bytes", [&] { TBytes S = Base(); TBytes C = Cell(1, 1, "a"); C.U8(0); S.Rec('C', C).Rec('E', End(1)); return S.B; }()},
      // A full grid takes its size from its origin: the origin's columns and rows come with it.
      {"full grid at a far origin", FullGridBlock(kFar, kFar, 1, 1)},
      {"full grid at an origin past its widths", FullGridBlock(2000, 0, 1, 1)},
      {"full grid at an origin past its heights", FullGridBlock(0, 2000, 1, 1)},
      {"merge reaching outside", [&] {
         TBytes S = Base();
         TBytes P;
         P.U8(0).U8(0).U8(1).U32(0xFF).U8(0).U32(0).U32(0x1FFFFFFF).U8(0).Str("").U8(1);
         // The span of 1 and 1 makes the area at (2, 2) reach to (3, 3), outside the 2 x 2 range.
         // The 8 x 12 grid would have room for it, so the check has to be made against the range.
         P.U32(1).U32(1).U32(0).U32(0).U32(0).U8(0).U8(0).U8(0);
         S.Rec('C', Cell(2, 2, "a", 1)).Rec('R', P).Rec('E', End(1));
         return S.B;
       }()},
  };
  // Every cut of the valid stream.
  for (size_t n = 0; n < Valid.size(); ++n) Cases.push_back({"truncated", Valid.substr(0, n)});
  // The valid stream is 146 bytes long, so its cuts add 146 cases, from length 0 to 145; the full
  // length is left out because it loads.
  for (const Case& C : Cases) {
    // The truncated cases share one name, and only the byte count tells them apart in a failure
    // message.
    SCOPED_TRACE(C.Name + std::string(" ") + std::to_string(C.Bytes.size()));
    auto G = MakeGrid();
    // These are the two cells the valid stream writes. A cut inside the closing record comes after
    // both have been read, so a load that stored cells while still reading would overwrite "keep"
    // and "also".
    G->SetCells(1, 1, "keep");
    G->SetColors(2, 2, clLime);
    G->SetCells(2, 2, "also");
    const std::string Before = Snapshot(G.get());
    EXPECT_THROW(Load(G.get(), {1, 1}, C.Bytes), EReadError);
    EXPECT_TRUE(SizeKept(G.get(), 8, 12));
    if (SizeKept(G.get(), 8, 12)) {
      EXPECT_EQ(Snapshot(G.get()), Before);
    }
  }
}

TEST(CellStreamTest, InvalidClipboardBlocksPasteNothing) {
  ResetClipboard();
  auto G = MakeGrid();
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  G->GetNavigation()->SetAllowFmtClipboard(true);
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(G.get());
  std::string Cut = ValidStream();
  // The closing record ends with its 4-byte count, so dropping three bytes leaves both cells whole
  // and only one byte of the count.
  Cut.resize(Cut.size() - 3);
  // Any program may offer a block: one that asks for a grid larger than it carries is refused.
  for (const std::string& Bad : {Cut, FullGridBlock(kFar, kFar, 1, 1)}) {
    // Open and Close hold the two formats together as one clipboard content. The text is there on
    // purpose: falling back to it after the bad block would overwrite "keep".
    Clipboard()->Open();
    Clipboard()->SetAsText("text");
    Clipboard()->SetData(CF_GRIDCELLS(), Bad);
    Clipboard()->Close();
    EXPECT_THROW(G->PasteClipboardAt(1, 1), EReadError);
    EXPECT_TRUE(SizeKept(G.get(), 8, 12));
    if (SizeKept(G.get(), 8, 12)) {
      EXPECT_EQ(Snapshot(G.get()), Before);
    }
  }
  ResetClipboard();
}

TEST(CellStreamTest, PasteGrowsTheGridUnderTheGrowSettings) {
  ResetClipboard();
  auto A = MakeGrid(), B = MakeGrid(4, 4), C = MakeGrid(4, 4);
  A->GetNavigation()->SetAllowFmtClipboard(true);
  A->SetCells(1, 1, "a");
  A->SetCells(3, 3, "z");
  A->SetSelection(TGridRect{1, 1, 3, 3});
  A->CopyToClipboard();
  B->GetNavigation()->SetAllowFmtClipboard(true);
  // The result counts all 3 x 3 cells of the block, although only two were filled. Pasted at (2,
  // 2) the block ends at (4, 4), so a grid of 4 x 4 has to grow to 5 x 5.
  EXPECT_EQ(B->PasteClipboardAt(2, 2), 9);
  EXPECT_EQ(B->GetColCount(), 5);
  EXPECT_EQ(B->GetRowCount(), 5);
  EXPECT_EQ(B->GetCells(4, 4), "z");
  C->GetNavigation()->SetAllowFmtClipboard(true);
  C->GetNavigation()->SetAllowClipboardColGrow(false);
  C->GetNavigation()->SetAllowClipboardRowGrow(false);
  // Without growth only cells (2, 2) to (3, 3) have room. An ordinary block is cut off at the edge
  // rather than refused, unlike the full-grid block in the next test.
  C->PasteClipboardAt(2, 2);
  EXPECT_EQ(C->GetColCount(), 4);
  EXPECT_EQ(C->GetRowCount(), 4);
  EXPECT_EQ(C->GetCells(2, 2), "a");
  EXPECT_EQ(C->GetCells(4, 4), "");  // outside the grid: dropped
  ResetClipboard();
}

// A full-grid block empties the grid and lands at its source indexes plus the target: pasted
// away from the origin, the grid grows to hold all of it, or the paste is refused and nothing
// changes; no cell of the block or of the grid is lost either way.
TEST(CellStreamTest, AFullGridBlockPastedAwayFromTheOriginLosesNoCell) {
  struct Case {
    const char* Name;
    bool Grow;
    const char* Block;  // cells (2, 2) to (4, 4) afterwards; nullptr: refused
  };
  const Case Cases[] = {
      {"grid may grow", true, "a1,b1,c1|a2,b2,c2|a3,b3,c3"},
      {"grid may not grow", false, nullptr},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetClipboard();
    auto G = MakeGrid(4, 4);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    // With the fixed cells left out of the save, selecting (1, 1) to (3, 3) of a 4 x 4 grid makes
    // the copied block a full-grid one, which is what this test needs.
    G->SetSaveFixedCells(false);
    G->GetNavigation()->SetAllowFmtClipboard(true);
    G->GetNavigation()->SetAllowClipboardColGrow(C.Grow);
    G->GetNavigation()->SetAllowClipboardRowGrow(C.Grow);
    // Each text names its own place, a letter for the column and a digit for the row, so a shifted
    // or lost cell shows in the joined result.
    for (int c = 1; c < 4; ++c)
      for (int r = 1; r < 4; ++r) G->SetCells(c, r, std::string(1, static_cast<char>('a' + c - 1)) + std::to_string(r));
    // Ctrl+A, Ctrl+C, then Ctrl+V at the current cell (1, 1).
    G->SetSelection(TGridRect{1, 1, 3, 3});
    G->CopyToClipboard();
    G->SetSelection(TGridRect{1, 1, 1, 1});
    const std::string Before = Snapshot(G.get());
    if (!C.Block) {
      // The block itself is well formed; it is the grow setting that forbids it, hence
      // EAdvGridError and not the EReadError of a bad stream.
      EXPECT_THROW(G->PasteFromClipboard(), EAdvGridError);
      EXPECT_EQ(Snapshot(G.get()), Before);
      continue;
    }
    // Source index plus target: (1, 1) + (1, 1) puts the first cell at (2, 2) and the last, (3,
    // 3), at (4, 4), so five columns and rows are needed.
    G->PasteFromClipboard();
    EXPECT_EQ(G->GetColCount(), 5);
    EXPECT_EQ(G->GetRowCount(), 5);
    std::string Block;
    for (int r = 2; r <= 4; ++r)
      for (int c = 2; c <= 4; ++c) Block += G->GetCells(c, r) + (c < 4 ? "," : r < 4 ? "|" : "");
    EXPECT_EQ(Block, C.Block);
  }
  ResetClipboard();
}

}  // namespace
