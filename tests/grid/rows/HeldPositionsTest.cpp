// Positions the grid holds by row index (an open editor, a disjunct and persistent row selection,
// a drag source, a merged area) across every change that moves, hides, shows, removes or inserts
// rows or columns: each record (an id, its value) stays whole, the held position stays on its
// record, and a refused or cancelled edit leaves every record as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grid/AdvObj.h"
#include "grid/RecordGridTest.h"
#include "grid/import/WorkbookBuilder.h"
#include "grid/rows/MergedAreaCheck.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/DragDrop.h"

namespace {

// Files the imports read, written once for the whole program: records idA / kA and idB / kB below
// a heading line, as a CSV file and as a sheet.
struct TImportFiles {
  std::string Dir, Csv, Sheet;
  TImportFiles() {
    char T[] = "/tmp/quenlow-held-XXXXXX";
    if (!mkdtemp(T)) return;
    Dir = T;
    Csv = Dir + "/records.csv";
    std::ofstream(Csv) << "#;name;value;group\r\nrA;idA;kA;g1\r\nrB;idB;kB;g2\r\n";
    auto Cell = [](const std::string& Ref, const std::string& T) {
      return "<c r=\"" + Ref + "\" t=\"inlineStr\"><is><t>" + T + "</t></is></c>";
    };
    std::string Rows;
    const char* Lines[3][4] = {{"#", "name", "value", "group"}, {"rA", "idA", "kA", "g1"}, {"rB", "idB", "kB", "g2"}};
    for (int r = 0; r < 3; ++r) {
      Rows += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (int c = 0; c < 4; ++c) Rows += Cell(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), Lines[r][c]);
      Rows += "</row>";
    }
    Sheet = Dir + "/records.xlsx";
    std::ofstream(Sheet, std::ios::binary) << workbook::Zip(workbook::XlsxParts(Rows));
  }
  ~TImportFiles() {
    std::error_code E;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, E);
  }
};
const TImportFiles& ImportFiles() {
  static const TImportFiles F;
  return F;
}
const TRecords Imported{{"idA", "kA"}, {"idB", "kB"}};

// Every record idN given the value V.
TRecords AllValues(const std::string& V) {
  TRecords R;
  for (int r = 1; r < 10; ++r) R["id" + std::to_string(r)] = V;
  return R;
}

// Data the application reloads: as many records as the grid holds, all of them new, so that a
// row held across the reload holds another record afterwards. Record idRn in row 10 - n.
TRecords Reloaded() {
  TRecords R;
  for (int n = 1; n < 10; ++n) R["idR" + std::to_string(n)] = "kR" + std::to_string(n);
  return R;
}
std::string ReloadedTextStream() {
  std::string S = "4,10\r\n";
  for (int n = 1; n < 10; ++n)
    S += "1," + std::to_string(10 - n) + ",idR" + std::to_string(n) + "\r\n2," + std::to_string(10 - n) + ",kR" +
         std::to_string(n) + "\r\n";
  return S;
}

struct TChange;
struct TEditorCase;

class HeldPositionsTest : public RecordGridTest {
 public:
  static std::vector<TChange> Changes();
  static std::vector<TEditorCase> EditorCases();
  static TRecords After(const TChange& Ch, TRecords Want, const std::set<std::string>& Selected);
  std::set<std::string> SelectedRecords();
  void SetUp() override {
    ResetDragDrop();
    RecordGridTest::SetUp();
  }
  // Column 3 the group.
  void Prepare() override {
    for (int r = 1; r < 10; ++r) G->SetCells(3, r, r % 2 ? "g1" : "g2");
  }
  void TearDown() override {
    ResetDragDrop();
    EditorTest::TearDown();
  }
  Integer RowOf(const std::string& Id) const {
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (G->GetCells(1, r) == Id) return r;
    return -1;
  }
  // Every record in view, by id; a record shown twice fails.
  TRecords Shown() const {
    TRecords R;
    // Rows made fixed still hold their records.
    for (int r = 0; r < G->GetRowCount(); ++r) {
      const std::string Id = G->GetCells(1, r);
      if (Id.rfind("id", 0) != 0) continue;
      EXPECT_EQ(R.count(Id), 0u) << Id << " shown twice";
      // A Unicode editor stores its text in the wide form.
      R[Id] = UTF8Encode(G->GetWideCells(2, r));
    }
    return R;
  }
  // Every record of the grid: rows out of view are brought back first.
  TRecords All() {
    if (G->GetFilterActive()) G->SetFilterActive(false);
    if (G->NumHiddenRows()) G->UnHideAllRows();
    return Shown();
  }
  // The reloaded data as a cell stream of a whole grid, loaded over this one.
  void LoadReloadedStream() {
    std::unique_ptr<TAdvStringGrid> Src(new TAdvStringGrid(nullptr));
    Src->SetColCount(4);
    Src->SetRowCount(10);
    TStringStream Text(ReloadedTextStream());
    Src->LoadCellsFromStream(&Text);
    TMemoryStream M;
    Src->SaveCellStream(TGridRect{0, 0, 3, 9}, &M);
    M.SetPosition(0);
    G->LoadCellStream({0, 0}, &M);
  }
};

// One change of rows or columns, by the application's call or by the user's input; Expect
// brings the model of records up to date (a record gone leaves it).
struct TChange {
  const char* Name;
  std::function<void(HeldPositionsTest&)> Prepare = nullptr;
  std::function<void(HeldPositionsTest&)> Run = nullptr;
  std::vector<std::string> Gone = {};
  // The user's input selects a row of its own (a press on a row header).
  bool Selects = false;
  // Records the change brings; Replaces: every record before it goes.
  TRecords Comes = {};
  bool Replaces = false;
  // The records in the rows selected when it runs go too (a cut of the disjunct row selection).
  bool CutsSelected = false;
  // Values it gives records it keeps (a clear or a paste over their value cells).
  TRecords Sets = {};
  // It moves no row and selects none of its own (fixed parts, the selection, merged areas): only
  // an open edit is held through it.
  bool EditOnly = false;
  // It writes over rows where they stand (a clear, a paste, a load): the rows selected stay so.
  bool InPlace = false;
  // It works on the selection, which a drag's source is.
  bool OnSelection = false;
};

std::vector<TChange> HeldPositionsTest::Changes() {
  auto Filter = [](HeldPositionsTest& T) {
    TFilterData* F = T.G->GetFilter()->Add();
    F->SetColumn(3);
    F->SetCondition("g1");
    T.G->SetFilterActive(true);
  };
  // The clipboard holds Text, which the grid may paste without goEditing.
  auto Clipped = [](const char* Text) {
    return [Text](HeldPositionsTest& T) {
      T.G->GetNavigation()->SetAllowClipboardAlways(true);
      Clipboard()->SetAsText(Text);
    };
  };
  return {
      // The key alone ends the edit.
      {"no change", nullptr, [](HeldPositionsTest&) {}, {}},
      {"rows inserted above", nullptr, [](HeldPositionsTest& T) { T.G->InsertRows(1, 1); }, {}},
      {"rows inserted below", nullptr, [](HeldPositionsTest& T) { T.G->InsertRows(8, 2); }, {}},
      {"row removed above", nullptr, [](HeldPositionsTest& T) { T.G->RemoveRows(2, 1); }, {"id2"}},
      {"row removed below", nullptr, [](HeldPositionsTest& T) { T.G->RemoveRows(8, 1); }, {"id8"}},
      {"row hidden above", nullptr, [](HeldPositionsTest& T) { T.G->HideRow(3); }, {}},
      {"rows hidden around", nullptr, [](HeldPositionsTest& T) { T.G->HideRows(4, 6); }, {}},
      {"row shown again", [](HeldPositionsTest& T) { T.G->HideRow(2); },
       [](HeldPositionsTest& T) { T.G->UnHideRows(2, 2); }, {}},
      {"all rows shown again", [](HeldPositionsTest& T) { T.G->HideRows(1, 2); },
       [](HeldPositionsTest& T) { T.G->UnHideAllRows(); }, {}},
      {"rows swapped", nullptr, [](HeldPositionsTest& T) { T.G->SwapRows(5, 6); }, {}},
      {"rows swapped elsewhere", nullptr, [](HeldPositionsTest& T) { T.G->SwapRows(2, 8); }, {}},
      {"row moved by a call", nullptr, [](HeldPositionsTest& T) { T.G->MoveRow(7, 2); }, {}},
      {"row moved by its header",
       [](HeldPositionsTest& T) { T.G->SetOptions(T.G->GetOptions() + TGridOptions{goRowMoving}); },
       [](HeldPositionsTest& T) {
         const TPoint A = T.Mid(0, 7), B = T.Mid(0, 2);
         HeldPositionsTest::Press(T.G, A.X, A.Y);
         HeldPositionsTest::MoveTo(T.G, A.X, (A.Y + B.Y) / 2);
         HeldPositionsTest::MoveTo(T.G, B.X, B.Y);
         HeldPositionsTest::Release(T.G, B.X, B.Y);
         AdvanceTestClock(1000);
       },
       {},
       true},
      {"sorted by a call",
       nullptr,
       [](HeldPositionsTest& T) {
         T.G->GetSortSettings()->SetDirection(sdDescending);
         T.G->SortByColumn(2);
       },
       {}},
      {"sorted by a header click",
       [](HeldPositionsTest& T) {
         T.G->GetSortSettings()->SetShow(true);
         T.G->GetSortSettings()->SetColumn(2);
         T.G->GetSortSettings()->SetDirection(sdAscending);
       },
       [](HeldPositionsTest& T) { T.ClickCell(2, 0); }, {}},
      {"filtered", nullptr, Filter, {}},
      {"filter switched off", Filter, [](HeldPositionsTest& T) { T.G->SetFilterActive(false); }, {}},
      {"node contracted", [](HeldPositionsTest& T) { T.G->AddNode(2, 3); },
       [](HeldPositionsTest& T) { T.G->ContractNode(2); }, {}},
      {"node expanded",
       [](HeldPositionsTest& T) {
         T.G->AddNode(2, 3);
         T.G->ContractNode(2);
       },
       [](HeldPositionsTest& T) { T.G->ExpandNode(2); }, {}},
      {"grouped", nullptr, [](HeldPositionsTest& T) { T.G->GroupByColumn(3); }, {}},
      {"grouping removed", [](HeldPositionsTest& T) { T.G->GroupByColumn(3); },
       [](HeldPositionsTest& T) { T.G->RemoveGrouping(); }, {}},
      {"row count shrunk", nullptr, [](HeldPositionsTest& T) { T.G->SetRowCount(8); }, {"id8", "id9"}},
      {"column inserted", nullptr, [](HeldPositionsTest& T) { T.G->InsertCols(3, 1); }, {}},
      {"column removed", nullptr, [](HeldPositionsTest& T) { T.G->RemoveCols(3, 1); }, {}},
      {"CSV imported over the grid", nullptr, [](HeldPositionsTest& T) { T.G->ImportCsvFile(ImportFiles().Csv); }, {},
       false, Imported, true},
      {"CSV imported after the rows", nullptr,
       [](HeldPositionsTest& T) { T.G->ImportCsv(ImportFiles().Csv, true, -1); }, {}, false, Imported},
      {"sheet imported over the grid", nullptr,
       [](HeldPositionsTest& T) { T.G->ImportExcelFile(ImportFiles().Sheet); }, {}, false, Imported, true},
      {"pasted, the grid growing",
       [](HeldPositionsTest& T) { T.G->GetNavigation()->SetAllowClipboardAlways(true); },
       [](HeldPositionsTest& T) { T.G->PasteTextAt(1, 8, "idA\tkA\r\nidB\tkB\r\nidC\tkC\r\n"); }, {"id8", "id9"}, false,
       {{"idA", "kA"}, {"idB", "kB"}, {"idC", "kC"}}},
      {"selected rows cut",
       [](HeldPositionsTest& T) {
         T.G->GetNavigation()->SetAllowClipboardAlways(true);
         T.G->GetMouseActions()->SetDisjunctRowSelect(true);
       },
       [](HeldPositionsTest& T) {
         T.G->SetRowSelect(T.G->RowSelectIndexOf(T.RowOf("id8")), true);
         T.G->CutToClipboard();
       },
       {"id8"}, false, {}, false, true},
      {"grid cleared", nullptr, [](HeldPositionsTest& T) { T.G->ClearAll(); }, {}, false, {}, true},
      {.Name = "edited row cleared",
       .Run = [](HeldPositionsTest& T) { T.G->ClearRows(T.RowOf("id5"), 1); },
       .Gone = {"id5"},
       .InPlace = true},
      {.Name = "rows cleared around",
       .Run = [](HeldPositionsTest& T) { T.G->ClearCellRange(1, 4, 3, 6); },
       .Gone = {"id4", "id5", "id6"},
       .InPlace = true},
      {.Name = "value column cleared",
       .Run = [](HeldPositionsTest& T) { T.G->ClearCols(2, 1); },
       .Sets = AllValues(""),
       .InPlace = true},
      {.Name = "normal cells cleared",
       .Run = [](HeldPositionsTest& T) { T.G->ClearNormalCells(); },
       .Replaces = true,
       .InPlace = true},
      // The selection is the edited cell.
      {.Name = "selected cells cleared",
       .Run = [](HeldPositionsTest& T) { T.G->ClearSelectedCells(); },
       .Sets = {{"id5", ""}},
       .InPlace = true,
       .OnSelection = true},
      {.Name = "selected rows cleared",
       .Prepare = [](HeldPositionsTest& T) { T.G->GetMouseActions()->SetDisjunctRowSelect(true); },
       .Run =
           [](HeldPositionsTest& T) {
             T.G->SetRowSelect(T.G->RowSelectIndexOf(T.RowOf("id8")), true);
             T.G->ClearSelectedCells();
           },
       .Gone = {"id8"},
       .CutsSelected = true},
      {.Name = "record pasted over the edited row",
       .Prepare = [](HeldPositionsTest& T) { T.G->GetNavigation()->SetAllowClipboardAlways(true); },
       .Run = [](HeldPositionsTest& T) { T.G->PasteTextAt(1, T.RowOf("id5"), "idR\tkR"); },
       .Gone = {"id5"},
       .Comes = {{"idR", "kR"}},
       .InPlace = true},
      {.Name = "clipboard pasted at the edited row",
       .Prepare = Clipped("idR\tkR"),
       .Run = [](HeldPositionsTest& T) { T.G->PasteClipboardAt(1, T.RowOf("id5")); },
       .Gone = {"id5"},
       .Comes = {{"idR", "kR"}},
       .InPlace = true},
      // The selection is the edited cell.
      {.Name = "clipboard pasted over the selection",
       .Prepare = Clipped("kR"),
       .Run = [](HeldPositionsTest& T) { T.G->PasteFromClipboard(); },
       .Sets = {{"id5", "kR"}},
       .InPlace = true,
       .OnSelection = true},
      {.Name = "text dropped from another program",
       .Prepare = [](HeldPositionsTest& T) { T.G->GetDragDropSettings()->SetOleDropTarget(true); },
       .Run =
           [](HeldPositionsTest& T) {
             TDataObject D;
             D.SetText("kR");
             const TPoint P = T.G->ClientToScreen(T.Mid(2, T.RowOf("id5")));
             DispatchExternalDrag(0, D, MK_LBUTTON, P, DROPEFFECT_COPY);
             DispatchExternalDrag(2, D, 0, P, DROPEFFECT_COPY);
           },
       .Sets = {{"id5", "kR"}},
       .InPlace = true},
      {.Name = "cell stream loaded over the grid",
       .Run = [](HeldPositionsTest& T) { T.LoadReloadedStream(); },
       .Comes = Reloaded(),
       .Replaces = true,
       .InPlace = true},
      {.Name = "text stream loaded over the grid",
       .Run =
           [](HeldPositionsTest& T) {
             TStringStream S(ReloadedTextStream());
             T.G->LoadCellsFromStream(&S);
           },
       .Comes = Reloaded(),
       .Replaces = true,
       .InPlace = true},
      {.Name = "fixed rows over the edited row",
       .Run = [](HeldPositionsTest& T) { T.G->SetFixedRows(6); },
       .EditOnly = true},
      {.Name = "fixed columns over the edited column",
       .Run = [](HeldPositionsTest& T) { T.G->SetFixedCols(3); },
       .EditOnly = true},
      {.Name = "selection moved",
       .Run = [](HeldPositionsTest& T) { T.G->SetSelection(TGridRect{2, 7, 2, 7}); },
       .EditOnly = true},
      // id3 and id7 selected, id7 pressed and dragged to row 1: the drop inserts their rows there
      // and the move clears the rows they came from.
      {.Name = "disjunct rows moved by OLE",
       .Prepare =
           [](HeldPositionsTest& T) {
             TDragDropSettings* DD = T.G->GetDragDropSettings();
             DD->SetOleDropSource(true);
             DD->SetOleDropTarget(true);
             DD->SetOleInsertRows(true);
             DD->SetOleRemoveRows(false);
             T.G->GetNavigation()->SetAllowClipboardAlways(true);
             T.G->GetMouseActions()->SetDisjunctRowSelect(true);
           },
       .Run =
           [](HeldPositionsTest& T) {
             // The edited record stays out: a drag carries a rich text cell as its plain text.
             T.G->SetRowSelect(T.G->RowSelectIndexOf(T.RowOf("id5")), false);
             for (const char* Id : {"id3", "id7"}) T.G->SetRowSelect(T.G->RowSelectIndexOf(T.RowOf(Id)), true);
             const Integer From = T.RowOf("id7");
             T.G->SetSelection(TGridRect{1, From, 3, From});
             const TPoint A = T.G->ClientToScreen(T.Mid(1, From)), B = T.G->ClientToScreen(T.Mid(1, 1));
             QueueSimulatedDrag({{A, MK_LBUTTON}, {{A.X, (A.Y + B.Y) / 2}, MK_LBUTTON}, {B, MK_LBUTTON}, {B, 0}});
             T.G->StartOleDrag(From, 1);
           },
       .Selects = true},
      // The area's base is id4's value cell, which the merged records show.
      {.Name = "cells merged over the edited cell",
       .Run = [](HeldPositionsTest& T) { T.G->MergeCells(2, 4, 1, 3); },
       .Sets = {{"id5", "k4"}, {"id6", "k4"}},
       .EditOnly = true},
  };
}

// The kinds of editor held open: how each is given a new value, the text that value is stored
// as (read from the editor where it has a form of its own), and the key that accepts it.
struct TEditorCase {
  const char* Name;
  TEditorType Kind;
  std::function<void(HeldPositionsTest&)> Enter;
  std::function<std::string(HeldPositionsTest&)> Value;
  Word Accept = VK_RETURN;
  // Set before the editor opens.
  std::function<void(HeldPositionsTest&)> Before = nullptr;
};

std::vector<TEditorCase> HeldPositionsTest::EditorCases() {
  auto Is = [](const char* V) { return [V](HeldPositionsTest&) { return std::string(V); }; };
  auto Date = [](HeldPositionsTest& T) { return T.G->GetDateEditor()->GetDisplayText(); };
  return {
      {"text editor", edNormal, [](HeldPositionsTest&) { HeldPositionsTest::Type("X"); }, Is("k5X")},
      {"editable drop-down", edComboEdit, [](HeldPositionsTest& T) { T.G->GetComboEditor()->SetText("B"); }, Is("B")},
      {"drop-down list", edComboList, [](HeldPositionsTest& T) { T.G->GetComboEditor()->SetItemIndex(1); }, Is("B")},
      // The cell's text is none of the items: the list opens on the application's fallback item.
      {"drop-down list on its fallback item", edComboList,
       [](HeldPositionsTest& T) { T.G->GetComboEditor()->SetItemIndex(1); }, Is("B"), VK_RETURN,
       [](HeldPositionsTest& T) { T.G->SetComboFallbackIndex(0); }},
      {"spin editor", edSpinEdit, [](HeldPositionsTest& T) { T.G->GetSpinEditor()->SetValue(42); }, Is("42")},
      {"edit with button", edEditBtn, [](HeldPositionsTest& T) { T.G->GetEditBtnEditor()->SetText("B"); }, Is("B")},
      {"date picker", edDateEdit, [](HeldPositionsTest& T) { T.G->GetDateEditor()->SetDate(EncodeDate(2007, 12, 31)); },
       Date},
      {"time picker", edTimeEdit, [](HeldPositionsTest& T) { T.G->GetDateEditor()->SetTime(EncodeTime(10, 30, 0, 0)); },
       Date},
      {"Unicode edit", edUniEdit, [](HeldPositionsTest& T) { T.G->GetUniEditor()->SetWideText(u"B"); }, Is("B")},
      {"Unicode drop-down", edUniComboEdit, [](HeldPositionsTest& T) { T.G->GetUniComboEditor()->SetWideText(u"B"); },
       Is("B")},
      {"Unicode drop-down list", edUniComboList,
       [](HeldPositionsTest& T) { T.G->GetUniComboEditor()->SetItemIndex(1); }, Is("B")},
      {"Unicode drop-down list on its fallback item", edUniComboList,
       [](HeldPositionsTest& T) { T.G->GetUniComboEditor()->SetItemIndex(1); }, Is("B"), VK_RETURN,
       [](HeldPositionsTest& T) { T.G->SetComboFallbackIndex(0); }},
      {"Unicode edit with button", edUniEditBtn,
       [](HeldPositionsTest& T) { T.G->GetUniEditBtnEditor()->SetWideText(u"B"); }, Is("B")},
      // Return is a new line in a memo: Tab leaves it.
      {"Unicode memo", edUniMemo, [](HeldPositionsTest& T) { T.G->GetUniMemoEditor()->SetWideText(u"B"); }, Is("B"),
       VK_TAB},
      {"rich text editor", edRichEdit, [](HeldPositionsTest& T) { T.G->GetRichEditor()->SetText("B"); },
       [](HeldPositionsTest& T) { return T.G->GetRichEditor()->GetRtfText(); }},
      {"application's own editor", edCustom, [](HeldPositionsTest& T) { T.Link->Edit->SetText("B"); }, Is("B")},
  };
}

// The model after a change: what it takes and brings. Selected: the records in the rows selected
// as it ran.
TRecords HeldPositionsTest::After(const TChange& Ch, TRecords Want, const std::set<std::string>& Selected) {
  if (Ch.Replaces) Want.clear();
  for (const std::string& Id : Ch.Gone) Want.erase(Id);
  if (Ch.CutsSelected)
    for (const std::string& Id : Selected) Want.erase(Id);
  for (const auto& [Id, V] : Ch.Sets)
    if (Want.count(Id)) Want[Id] = V;
  for (const auto& [Id, V] : Ch.Comes) Want[Id] = V;
  return Want;
}

std::set<std::string> HeldPositionsTest::SelectedRecords() {
  std::set<std::string> S;
  for (int r = 1; r < G->GetRowCount(); ++r)
    if (G->GetRowSelect(G->RowSelectIndexOf(r)) && G->GetCells(1, r).rfind("id", 0) == 0) S.insert(G->GetCells(1, r));
  return S;
}

// Each change a test of its own: the table runs in parallel.
class HeldPositionsByChange : public HeldPositionsTest, public ::testing::WithParamInterface<size_t> {};

std::string ChangeName(const ::testing::TestParamInfo<size_t>& Info) {
  // Built once: gtest names every row at each start of the program.
  static const std::vector<TChange> All = HeldPositionsTest::Changes();
  std::string N;
  for (const char C : std::string(All[Info.param].Name))
    if (isalnum(static_cast<unsigned char>(C))) N += C;
    else if (C == ' ' && !N.empty() && N.back() != '_') N += '_';
  return N;
}

INSTANTIATE_TEST_SUITE_P(Changes, HeldPositionsByChange, ::testing::Range(size_t(0), HeldPositionsTest::Changes().size()),
                         ChangeName);

// An edit of id5's value is open while the rows change; Return or Escape follow. Accepted, the
// value reaches id5 alone; refused or cancelled, no record changes.
TEST_P(HeldPositionsByChange, AnOpenEditEndsOnItsOwnRecord) {
  const TChange Ch = Changes()[GetParam()];
  for (const TEditorCase& E : EditorCases())
    for (const bool Refuse : {false, true})
      for (const Word End : {E.Accept, Word(VK_ESCAPE), Word(VK_DOWN)}) {
        TearDown();
        SetUp();
        const std::string Trace = std::string(Ch.Name) + " / " + E.Name + (Refuse ? " / refused" : " / accepted") +
                                  (End == VK_ESCAPE ? " / Escape" : End == VK_DOWN ? " / Down" : " / accepted by its key");
        SCOPED_TRACE(Trace);
        G->GetComboEditor()->GetItems()->SetText("A\nB\n");
        G->GetUniComboEditor()->GetItems()->SetText("A\nB\n");
        G->OnGetEditorType = [&](TObject*, Integer ACol, Integer, TEditorType& K) {
          if (ACol == 2) K = E.Kind;
        };
        std::vector<std::string> Asked;
        G->OnCellValidate = [&](TObject*, Integer ACol, Integer ARow, std::string& V, bool& Valid) {
          Asked.push_back(G->GetCells(1, ARow) + "=" + V + "@" + std::to_string(ACol));
          if (Refuse) Valid = false;
        };
        G->OnCellValidateWide = [&](TObject*, Integer ACol, Integer ARow, WideString& V, bool& Valid) {
          Asked.push_back(G->GetCells(1, ARow) + "=" + UTF8Encode(V) + "@" + std::to_string(ACol));
          if (Refuse) Valid = false;
        };
        if (E.Before) E.Before(*this);
        if (Ch.Prepare) Ch.Prepare(*this);
        const Integer Row = RowOf("id5");
        ASSERT_GT(Row, 0);
        G->SetTopRow(1);
        ClickCell(2, Row);
        Key(VK_F2);
        E.Enter(*this);
        Pump();
        const std::string Value = E.Value(*this);
        const std::set<std::string> Selected = SelectedRecords();
        Ch.Run(*this);
        Pump();
        // The key ends an edit the change left open; on a closed one it would start another.
        if (G->GetEditorShown() || G->GetEditorActive() || G->GetEditorMode()) Key(End);
        // A refused value keeps the editor open (showing the cell's text its own way): the user
        // gives up. A key that went on to another record left nothing there to give up.
        if ((G->GetEditorShown() || G->GetEditorActive() || G->GetEditorMode()) &&
            (End != VK_DOWN || G->GetRow() == RowOf("id5")))
          Key(VK_ESCAPE);
        // Accepted, the value is stored once validated; a change that leaves the edit open lets
        // Escape cancel it, and then nothing was asked.
        TRecords Want = Model;
        if (!Refuse && !Asked.empty()) Want["id5"] = Value;
        EXPECT_EQ(All(), After(Ch, Want, Selected));
        // Whatever was asked was asked about id5's value, in its own column.
        for (const std::string& A : Asked) {
          EXPECT_EQ(A.substr(0, 4), "id5=") << A;
          EXPECT_EQ(A.substr(A.size() - 2), "@2") << A;
        }
      }
}

// A drag of id7's row to row 2 within the grid, held while the application changes the rows: the
// drop lands id7 at row 2, once, takes it from wherever it went, and moves no other record.
TEST_P(HeldPositionsByChange, ADragSourceLandsItsOwnRecord) {
  const TChange Ch = Changes()[GetParam()];
  // The user's input cannot come while the mouse holds a drag. A cut or a clear empties records in
  // place: the drag moves its row, emptied (a disjunct row selection drags its own rows); so does a
  // change of the selection, which is the drag's row. Fixed parts and merges move no row.
  if (Ch.Selects || Ch.EditOnly || Ch.OnSelection || std::string(Ch.Name).find("click") != std::string::npos ||
      Ch.CutsSelected || (Ch.Replaces && Ch.Comes.empty()))
    GTEST_SKIP();
  for (const bool Ole : {false, true}) {
    TearDown();
    SetUp();
    SCOPED_TRACE(Ole ? "OLE move" : "row moved by its header");
    G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect} - TGridOptions{goEditing});
    if (Ch.Prepare) Ch.Prepare(*this);
    G->SetTopRow(1);
    std::vector<std::string> Want;
    bool Ran = false, Kept = false;
    auto RunOnce = [&] {
      if (Ran) return;
      Ran = true;
      Ch.Run(*this);
      Kept = RowOf("id7") > 0;
      for (int r = 1; r < G->GetRowCount(); ++r)
        if (G->GetCells(1, r) != "id7") Want.push_back(G->GetCells(1, r));
      Want.insert(Want.begin() + 1, "id7");
    };
    const Integer From = RowOf("id7");
    ASSERT_GT(From, 0);
    if (Ole) {
      TDragDropSettings* DD = G->GetDragDropSettings();
      DD->SetOleDropSource(true);
      DD->SetOleDropTarget(true);
      DD->SetOleInsertRows(true);
      DD->SetOleRemoveRows(true);
      G->GetNavigation()->SetAllowClipboardAlways(true);
      G->SetSelection(TGridRect{1, From, 3, From});
      G->OnOleDragOver = [&](TObject*, Integer, Integer, bool&) { RunOnce(); };
      const TPoint A = G->ClientToScreen(Mid(1, From)), B = G->ClientToScreen(Mid(1, 2));
      QueueSimulatedDrag({{A, MK_LBUTTON}, {{A.X, (A.Y + B.Y) / 2}, MK_LBUTTON}, {B, MK_LBUTTON}, {B, 0}});
      G->StartOleDrag(From, 1);
    } else {
      G->SetOptions(G->GetOptions() + TGridOptions{goRowMoving});
      const TPoint A = Mid(0, From), B = Mid(0, 2);
      Press(G, A.X, A.Y);
      MoveTo(G, A.X, (A.Y + B.Y) / 2);
      RunOnce();
      Pump();
      MoveTo(G, B.X, B.Y);
      Release(G, B.X, B.Y);
      AdvanceTestClock(1000);
    }
    Pump();
    ASSERT_TRUE(Ran);
    std::vector<std::string> Got;
    for (int r = 1; r < G->GetRowCount(); ++r) Got.push_back(G->GetCells(1, r));
    // A header drag moves a record of the grid: one gone has nothing to move.
    if (!Ole && !Kept) Want.erase(Want.begin() + 1);
    EXPECT_EQ(Got, Want);
  }
}

// A merged area over rows 7 and 8 (values and groups) through each change, among them those that
// take, cut, replace or paste over only part of it: the areas stay whole, and every record is
// shown once.
TEST_P(HeldPositionsByChange, AMergedAreaStaysWhole) {
  const TChange Ch = Changes()[GetParam()];
  if (Ch.Selects) GTEST_SKIP();
  G->SetOptions(G->GetOptions() - TGridOptions{goEditing});
  if (Ch.Prepare) Ch.Prepare(*this);
  G->MergeCells(2, 7, 2, 2);
  Ch.Run(*this);
  Pump();
  ExpectMergedAreasSound(G, Ch.Name);
  Shown();
  All();
  ExpectMergedAreasSound(G, std::string(Ch.Name) + ", all rows shown");
}

// The application changes the rows from its handlers of the edit's end: the value lands in the
// record edited, wherever that record went, and in no other.
TEST_F(HeldPositionsTest, HandlersThatMoveRowsLeaveTheValueInTheEditedRecord) {
  struct Case {
    const char* Name;
    bool FromValidate;
    std::function<void(HeldPositionsTest&)> Move;
    bool Refuse;
  };
  const std::vector<Case> Cases = {
      {"sorted from OnCellValidate", true,
       [](HeldPositionsTest& T) {
         T.G->GetSortSettings()->SetDirection(sdDescending);
         T.G->SortByColumn(1);
       },
       false},
      {"sorted from OnCellValidate, value refused", true,
       [](HeldPositionsTest& T) {
         T.G->GetSortSettings()->SetDirection(sdDescending);
         T.G->SortByColumn(1);
       },
       true},
      {"sorted from OnCellsChanged", false,
       [](HeldPositionsTest& T) {
         T.G->GetSortSettings()->SetDirection(sdDescending);
         T.G->SortByColumn(1);
       },
       false},
      {"row removed above from OnCellValidate", true, [](HeldPositionsTest& T) { T.G->RemoveRows(2, 1); }, false},
      {"row inserted above from OnCellsChanged", false, [](HeldPositionsTest& T) { T.G->InsertRows(1, 1); }, false},
      {"edited row removed from OnCellValidate", true, [](HeldPositionsTest& T) { T.G->RemoveRows(5, 1); }, false},
  };
  for (const Case& C : Cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(C.Name);
    bool Done = false;
    auto MoveOnce = [&] {
      if (Done) return;
      Done = true;
      C.Move(*this);
    };
    G->OnCellValidate = [&](TObject*, Integer, Integer, std::string&, bool& Valid) {
      if (C.FromValidate) MoveOnce();
      if (C.Refuse) Valid = false;
    };
    G->OnCellsChanged = [&](TObject*, const TRect&) {
      if (!C.FromValidate) MoveOnce();
    };
    ClickCell(2, 5);
    Key(VK_F2);
    Type("X");
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    TRecords Want = Model;
    if (std::string(C.Name).find("edited row removed") != std::string::npos) Want.erase("id5");
    else if (!C.Refuse) Want["id5"] = "k5X";
    if (std::string(C.Name).find("row removed above") != std::string::npos) Want.erase("id2");
    EXPECT_EQ(All(), Want);
  }
}

// A disjunct row selection kept by record (persistent) while the rows change: the records
// selected by the user stay selected, and no other.
TEST_F(HeldPositionsTest, PersistentRowSelectionStaysOnItsRecordsThroughEveryChange) {
  for (const TChange& Ch : Changes()) {
    TearDown();
    SetUp();
    SCOPED_TRACE(Ch.Name);
    G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect} - TGridOptions{goEditing});
    G->GetMouseActions()->SetDisjunctRowSelect(true);
    G->GetMouseActions()->SetRowSelectPersistent(true);
    G->GetNavigation()->SetMoveRowOnSort(true);
    if (Ch.Prepare) Ch.Prepare(*this);
    G->SetTopRow(1);
    ClickCell(1, RowOf("id5"));
    ClickCell(1, RowOf("id7"), TShiftState{ssCtrl});
    if (Ch.Selects || Ch.EditOnly || Ch.InPlace) continue;
    const std::set<std::string> Selected = SelectedRecords();
    Ch.Run(*this);
    Pump();
    // The records themselves, and the selection on those of them still there.
    const TRecords Records = After(Ch, Model, Selected);
    EXPECT_EQ(All(), Records);
    std::set<std::string> Want, Got;
    for (const char* Id : {"id5", "id7"})
      if (Records.count(Id) && !Ch.Comes.count(Id)) Want.insert(Id);
    for (int r = 1; r < G->GetRowCount(); ++r)
      if (G->IsCellSelected(1, r) && G->GetCells(1, r).rfind("id", 0) == 0) Got.insert(G->GetCells(1, r));
    EXPECT_EQ(Got, Want);
  }
}

// Seen: a refusing validator, (2,5) edited, then RemoveRows(2,1) and Return: id5 kept the
// refused text and id6 lost its value.
TEST_F(HeldPositionsTest, RefusedEditDoesNotStayAfterRowsRemovedAbove) {
  G->OnCellValidate = [](TObject*, Integer, Integer, std::string&, bool& Valid) { Valid = false; };
  ClickCell(2, 5);
  Key(VK_F2);
  Type("BAD");
  G->RemoveRows(2, 1);
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  Model.erase("id2");
  EXPECT_EQ(All(), Model);
}

// A spin editor over a text that is no number, its value refused: given up by Escape or by a
// click on another cell, the cell keeps its text.
TEST_F(HeldPositionsTest, RefusedSpinValueGivenUpLeavesTheCellsText) {
  for (const bool ClickAway : {false, true}) {
    TearDown();
    SetUp();
    SCOPED_TRACE(ClickAway ? "click away" : "Escape");
    G->OnGetEditorType = [](TObject*, Integer ACol, Integer, TEditorType& K) {
      if (ACol == 2) K = edSpinEdit;
    };
    G->OnCellValidate = [](TObject*, Integer, Integer, std::string&, bool& Valid) { Valid = false; };
    ClickCell(2, 5);
    Key(VK_F2);
    G->GetSpinEditor()->SetValue(42);
    Key(VK_RETURN);
    if (ClickAway) ClickCell(2, 7);
    for (int i = 0; i < 2 && (G->GetEditorShown() || G->GetEditorActive() || G->GetEditorMode()); ++i) Key(VK_ESCAPE);
    EXPECT_EQ(All(), Model);
  }
}

// A disjunct, persistent row selection while rows are hidden: Ctrl+click and right click select
// the record clicked, and the readers of the selection find it.
TEST_F(HeldPositionsTest, PersistentRowSelectionStoresTheRecordClickedWhileRowsAreHidden) {
  G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect} - TGridOptions{goEditing});
  G->GetMouseActions()->SetDisjunctRowSelect(true);
  G->GetMouseActions()->SetRowSelectPersistent(true);
  G->GetMouseActions()->SetSelectOnRightClick(true);
  TFilterData* F = G->GetFilter()->Add();
  F->SetColumn(3);
  F->SetCondition("g2");
  G->SetFilterActive(true);  // id2, id4, id6, id8 shown
  ASSERT_EQ(G->GetCells(1, 2), "id4");
  ClickCell(1, 1);
  ClickCell(1, 3, TShiftState{ssCtrl});
  ClickCell(1, 4, TShiftState{ssCtrl});
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(G->IsCellSelected(1, r), r != 2) << G->GetCells(1, r);
  // A right click with Ctrl takes another record into the selection, a Ctrl+click leaves it out.
  {
    const TPoint P = Mid(1, 2);
    InputKeyDown(VK_CONTROL);
    InputMouseMove(Screen(G, P.X, P.Y));
    InputMouseDown(mbRight, Screen(G, P.X, P.Y));
    InputMouseUp(mbRight, Screen(G, P.X, P.Y));
    InputKeyUp(VK_CONTROL);
    Pump();
  }
  EXPECT_TRUE(G->IsCellSelected(1, 2)) << "id4 taken in by a right click";
  ClickCell(1, 2, TShiftState{ssCtrl});
  EXPECT_FALSE(G->IsCellSelected(1, 2)) << "id4 left out again";
  G->RemoveSelectedRows();
  for (const char* Id : {"id2", "id6", "id8"}) Model.erase(Id);
  EXPECT_EQ(All(), Model);
}

// A disjunct, persistent row selection made by the keyboard (and by the grid's other roads
// that select the current row) while rows are hidden: the records shown in the selected rows are
// selected, and no hidden record.
TEST_F(HeldPositionsTest, PersistentRowSelectionByKeysStoresTheRecordsShownWhileRowsAreHidden) {
  struct Case {
    const char* Name;
    std::function<void(HeldPositionsTest&)> Hide;
    std::function<void(HeldPositionsTest&)> Select;
    std::set<std::string> Want;
  };
  // id2, id4, id6, id8 shown in rows 1-4.
  auto Filter = [](HeldPositionsTest& T) {
    TFilterData* F = T.G->GetFilter()->Add();
    F->SetColumn(3);
    F->SetCondition("g2");
    T.G->SetFilterActive(true);
  };
  // id1, id4 ... id9 shown: id2 and id3 under a contracted node at id1.
  auto Node = [](HeldPositionsTest& T) {
    T.G->AddNode(1, 3);
    T.G->ContractNode(1);
  };
  auto CtrlA = [](HeldPositionsTest&) {
    InputKeyDown(VK_CONTROL);
    Key('A');
    InputKeyUp(VK_CONTROL);
  };
  auto ShiftDown = [](HeldPositionsTest& T) {
    T.ClickCell(1, 1);
    InputKeyDown(VK_SHIFT);
    Key(VK_DOWN);
    Key(VK_DOWN);
    InputKeyUp(VK_SHIFT);
  };
  auto DownSpace = [](HeldPositionsTest& T) {
    T.ClickCell(1, 1);
    Key(VK_DOWN);
    Key(VK_SPACE);
  };
  auto Down = [](HeldPositionsTest& T) {
    T.ClickCell(1, 1);
    Key(VK_DOWN);
  };
  auto Find = [](HeldPositionsTest& T) {
    TPoint Found{-1, -1};
    T.G->FindCell({-1, -1}, "k6", Found, TFindOptions{fdWholeCell, fdSelect});
  };
  auto ReturnAdvances = [](HeldPositionsTest& T) {
    T.G->SetOptions(T.G->GetOptions() + TGridOptions{goEditing} - TGridOptions{goRowSelect});
    T.G->GetNavigation()->SetAdvanceOnEnter(true);
    T.G->GetNavigation()->SetAdvanceDirection(adTopBottom);
    T.ClickCell(2, 1);
    Key(VK_F2);
    Key(VK_RETURN);
  };
  auto RowCheckBox = [](HeldPositionsTest& T) {
    T.G->GetMouseActions()->SetHotmailRowSelect(true);
    T.G->ToggleCheckBox(0, 3, false);
  };
  const std::vector<Case> Cases = {
      {"Ctrl+A, filter", Filter, CtrlA, {"id2", "id4", "id6", "id8"}},
      {"Ctrl+A, contracted node", Node, CtrlA, {"id1", "id4", "id5", "id6", "id7", "id8", "id9"}},
      {"Shift+Down, filter", Filter, ShiftDown, {"id2", "id4", "id6"}},
      {"Shift+Down, contracted node", Node, ShiftDown, {"id1", "id4", "id5"}},
      {"Down, filter", Filter, Down, {"id4"}},
      {"Space takes the row out, filter", Filter, DownSpace, {}},
      {"Space takes the row out, contracted node", Node, DownSpace, {}},
      {"find that selects, filter", Filter, Find, {"id6"}},
      {"Return that advances, filter", Filter, ReturnAdvances, {"id4"}},
      {"row check box, filter", Filter, RowCheckBox, {"id6"}},
  };
  for (const Case& C : Cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(C.Name);
    G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect} - TGridOptions{goEditing});
    G->GetMouseActions()->SetDisjunctRowSelect(true);
    G->GetMouseActions()->SetRowSelectPersistent(true);
    C.Hide(*this);
    ASSERT_GT(G->NumHiddenRows(), 0);
    G->SetFocus();
    Pump();
    C.Select(*this);
    Pump();
    All();
    std::set<std::string> Got;
    for (int r = 1; r < G->GetRowCount(); ++r)
      if (G->GetRowSelect(r)) Got.insert(G->GetCells(1, r));
    EXPECT_EQ(Got, C.Want);
  }
}

// A drag that moves id6 within the grid to row 2, the drop inserting rows and the source being
// cleared (rows not removed): id6 once, in its new place; every other record kept.
TEST_F(HeldPositionsTest, OleMoveWithInsertedRowsClearsTheDraggedRecord) {
  G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect});
  G->GetNavigation()->SetAllowClipboardAlways(true);
  TDragDropSettings* DD = G->GetDragDropSettings();
  DD->SetOleDropSource(true);
  DD->SetOleDropTarget(true);
  DD->SetOleInsertRows(true);
  DD->SetOleRemoveRows(false);
  G->SetSelection(TGridRect{1, 6, 3, 6});
  const TRect S = G->CellRect(1, 6), D = G->CellRect(1, 2);
  const TPoint From = G->ClientToScreen({(S.Left + S.Right) / 2, (S.Top + S.Bottom) / 2});
  const TPoint To = G->ClientToScreen({(D.Left + D.Right) / 2, (D.Top + D.Bottom) / 2});
  QueueSimulatedDrag({{From, MK_LBUTTON}, {To, MK_LBUTTON}, {To, 0}});
  G->StartOleDrag(6, 1);
  Pump();
  EXPECT_EQ(G->GetCells(1, 2), "id6");
  EXPECT_EQ(All(), Model);
}

// An import that replaces the grid's data replaces the rows out of view too.
TEST_F(HeldPositionsTest, ImportReplacesRowsOutOfViewToo) {
  char Dir[] = "/tmp/quenlow-held-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string Csv = std::string(Dir) + "/three.csv";
  std::ofstream(Csv) << "n1;v1\r\nn2;v2\r\nn3;v3\r\n";
  struct Case {
    const char* Name;
    std::function<void(HeldPositionsTest&)> Hide;
  };
  const std::vector<Case> Cases = {
      {"filter", [](HeldPositionsTest& T) {
         TFilterData* F = T.G->GetFilter()->Add();
         F->SetColumn(3);
         F->SetCondition("g1");
         T.G->SetFilterActive(true);
       }},
      {"contracted node", [](HeldPositionsTest& T) {
         T.G->AddNode(2, 4);
         T.G->ContractNode(2);
       }},
  };
  for (const Case& C : Cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(C.Name);
    C.Hide(*this);
    ASSERT_GT(G->NumHiddenRows(), 0);
    G->ImportCsvFile(Csv);
    EXPECT_EQ(All(), TRecords{});
    EXPECT_EQ(G->GetRowCount(), 3);
    EXPECT_EQ(G->GetCells(0, 0), "n1");
    EXPECT_EQ(G->GetCells(1, 2), "v3");
  }
  std::filesystem::remove_all(Dir);
}

}  // namespace
