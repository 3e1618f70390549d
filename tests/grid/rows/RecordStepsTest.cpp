// The records a user points at, through the steps that take a row or move rows and columns while
// some records are out of view (a contracted node, a hidden row, a filter): Delete and Insert by
// key and by menu, column and row moves beside a merged area, imports that widen a grid with
// fixed right columns, a footer and merged areas across them, and a block of the whole grid pasted
// at and away from its origin. After each step every record keeps its cells, the records shown
// are those in view in their order, merged areas are whole whenever their records are, and the
// fixed rows and footers keep their texts (the record model's check).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridSearch.h"
#include "grid/RecordModel.h"
#include "grid/editors/EditorTestSupport.h"
#include "grid/import/WorkbookBuilder.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Menus.h"

namespace {

// The pairs of a view and a step a table runs, those Keep takes, each a test of its own named
// after both.
using TCases = std::vector<std::pair<size_t, size_t>>;
TCases Pairs(size_t Views, size_t Steps, const std::function<bool(size_t, size_t)>& Keep) {
  TCases All;
  for (size_t v = 0; v < Views; ++v)
    for (size_t s = 0; s < Steps; ++s)
      if (Keep(v, s)) All.push_back({v, s});
  return All;
}
std::string PairName(const std::string& View, const std::string& Step) {
  std::string N;
  for (const char C : View + " " + Step) N += isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return N;
}

// id1 .. id9 with their keys k1 .. k9 below a fixed row and above a footer row; nodes as a case
// makes them.
class RecordStepsTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    SavedPopup = PopupMenuHandler;
  }
  void TearDown() override {
    PopupMenuHandler = SavedPopup;
    EditorTest::TearDown();
  }
  void NewGrid() {
    Form->SetBounds(50, 50, 460, 340);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 440, 320);
    G->SetColCount(3);
    G->SetRowCount(11);
    G->SetFixedFooters(1);
    for (int r = 0; r < 11; ++r) G->SetRowHeights(r, 22);
    M = TRecordModel{};
    M.Fields = {"id", "key"};
    for (const std::string F : {"id", "key"}) {
      M.FixedTexts[F] = {"h" + F};
      M.FooterTexts[F] = {"f" + F};
      G->SetCells(M.ColOf(F), 0, "h" + F);
      G->SetCells(M.ColOf(F), 10, "f" + F);
    }
    for (int n = 1; n <= 9; ++n) {
      const std::string Id = "id" + std::to_string(n);
      M.Records[Id] = {{"id", Id}, {"key", "k" + std::to_string(n)}};
      M.Order.push_back(Id);
      G->SetCells(1, n, Id);
      G->SetCells(2, n, "k" + std::to_string(n));
    }
    G->GetNavigation()->SetAllowDeleteRow(true);
    G->GetNavigation()->SetAllowInsertRow(true);
    G->GetMouseActions()->SetSelectOnRightClick(true);
    // The application names the row it is given: the record the test follows.
    G->OnAutoInsertRow = [this](TObject*, Integer ARow) { G->SetCells(1, ARow, "idNew"); };
    // A menu of the application over the grid: its items take the current row, as the keys do.
    auto* Menu = new TPopupMenu(Form);
    for (const char* Caption : {"Insert row", "Delete row"}) {
      auto* Item = new TMenuItem(Menu);
      Item->SetCaption(Caption);
      Menu->GetItems()->Add(Item);
    }
    Menu->GetItems()->GetItems(0)->OnClick = [this](TObject*) { G->AutoInsertRow(G->GetRow()); };
    Menu->GetItems()->GetItems(1)->OnClick = [this](TObject*) { G->AutoDeleteRow(G->GetRow()); };
    G->SetPopupMenu(Menu);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  int RowOf(const std::string& Id) const { return ShownRowOfRecord(G, Id); }
  int RealRowOf(const std::string& Id) const { return RealRowOfRecord(G, Id); }
  TPoint Mid(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  // The record's row made current by a click on it, as a user points at it.
  void PointAt(const std::string& Id) {
    ASSERT_GE(RowOf(Id), 0) << Id << " in view";
    const TPoint P = Mid(1, RowOf(Id));
    Click(G, P.X, P.Y);
    AdvanceTestClock(1000);
    ASSERT_EQ(G->GetRow(), RowOf(Id));
  }
  // A right click on the record's row and the menu item chosen.
  void ChooseFromMenu(const std::string& Id, const std::string& Caption) {
    ASSERT_GE(RowOf(Id), 0) << Id << " in view";
    TPopupMenu* Shown = nullptr;
    PopupMenuHandler = [&](TPopupMenu* Menu, int, int, TControl*) { Shown = Menu; };
    const TPoint P = Screen(G, Mid(1, RowOf(Id)).X, Mid(1, RowOf(Id)).Y);
    InputMouseMove(P);
    InputMouseDown(mbRight, P);
    InputMouseUp(mbRight, P);
    Pump();
    ASSERT_NE(Shown, nullptr);
    ASSERT_EQ(G->GetRow(), RowOf(Id));
    Shown->GetItems()->Find(Caption)->Click();
    Pump();
  }
  // The nodes by their head record, each with the records of its block below it.
  std::map<std::string, std::vector<std::string>> Nodes;
  std::set<std::string> Contracted, Out;
  void AddNode(const std::string& Head, std::vector<std::string> Children) {
    G->AddNode(RealRowOf(Head), static_cast<int>(Children.size()) + 1);
    Nodes[Head] = std::move(Children);
  }
  void Contract(const std::string& Head) {
    G->ContractNode(RealRowOf(Head));
    Contracted.insert(Head);
  }
  // Out of view: the records Out holds, and the blocks of contracted nodes.
  void Sync() {
    M.Hidden = Out;
    for (const std::string& H : Contracted)
      for (const std::string& Id : Nodes[H]) M.Hidden.insert(Id);
  }
  // The nodes whose blocks hold a record, and the innermost of them ("" for none).
  std::set<std::string> Holders(const std::string& Id) const {
    std::set<std::string> In;
    for (const auto& [H, Block] : Nodes)
      if (std::count(Block.begin(), Block.end(), Id)) In.insert(H);
    return In;
  }
  std::string NodeOf(const std::string& Id) const {
    std::string In;
    for (const std::string& H : Holders(Id))
      if (In.empty() || Nodes.at(H).size() < Nodes.at(In).size()) In = H;
    return In;
  }
  // Each block in the records' order.
  void SortBlocks() {
    for (auto& [H, Block] : Nodes)
      std::sort(Block.begin(), Block.end(), [&](const std::string& A, const std::string& B) {
        return std::find(M.Order.begin(), M.Order.end(), A) < std::find(M.Order.begin(), M.Order.end(), B);
      });
  }
  // The nodes hold the blocks the model says: opened, every record out of view by a node shows;
  // closed, each node's block goes; and each record in view is indented by the nodes over it.
  void ExpectNodesHoldTheirBlocks(const std::string& Step) {
    G->ExpandAllNodes();
    Contracted.clear();
    Sync();
    ExpectRecordModel(G, M, Step + ", all nodes open");
    for (const std::string& Id : M.Shown()) {
      const TCellProperties* P = G->GetRawObject(0, RowOf(Id));
      EXPECT_EQ(P ? P->NodeLevel : 0, static_cast<int>(Holders(Id).size() + Nodes.count(Id)))
          << Step << ": " << Id << "'s level";
    }
    G->ContractAllNodes();
    for (const auto& [H, Block] : Nodes)
      if (!Out.count(H)) Contracted.insert(H);
    Sync();
    ExpectRecordModel(G, M, Step + ", all nodes closed");
    G->ExpandAllNodes();
    Contracted.clear();
    Sync();
    ExpectRecordModel(G, M, Step + ", all nodes open again");
  }
  // The nodes as above, then again with every record back in view: the filter off, the hidden
  // rows shown.
  void ExpectEveryRecordBack(const std::string& Step) {
    ExpectNodesHoldTheirBlocks(Step);
    G->SetFilterActive(false);
    G->UnHideAllRows();
    Out.clear();
    Sync();
    ExpectRecordModel(G, M, Step + ", every record in view");
    ExpectNodesHoldTheirBlocks(Step + ", every record in view");
  }
  TAdvStringGrid* G = nullptr;
  TRecordModel M;
  decltype(PopupMenuHandler) SavedPopup;
};

// What lies out of view when the user points at a record.
struct TView {
  const char* Name;
  std::function<void(RecordStepsTest&)> Make;
  // The records out of view: no step points at them.
  std::set<std::string> Away;
};

const std::vector<TView>& Views() {
  static const std::vector<TView> V = {
      // A node at id2 over id3 and id4, contracted; an open node at id6 over id7.
      {"contracted node",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7"});
         T.Contract("id2");
       },
       {"id3", "id4"}},
      // The same nodes open, the row of id4 hidden.
      {"hidden row among nodes",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7"});
         T.G->HideRow(T.RealRowOf("id4"));
         T.Out.insert("id4");
       },
       {"id4"}},
      // The same nodes open, id3 filtered out.
      {"filter among nodes",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7"});
         FilterRecords(T.G, "!id3");
         T.Out.insert("id3");
       },
       {"id3"}},
      // The same nodes open, the row of the node id6 filtered out, its record id7 in view.
      {"node's row filtered out",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7"});
         FilterRecords(T.G, "!id6");
         T.Out.insert("id6");
       },
       {"id6"}},
      // The same nodes open, the row of the node id2 hidden, its records id3 and id4 in view.
      {"node's row hidden",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7"});
         T.G->HideRow(T.RealRowOf("id2"));
         T.Out.insert("id2");
       },
       {"id2"}},
      // A node inside a node: id6 over id7 .. id9, id7 over id8, both open; id2 contracted.
      {"nested nodes",
       [](RecordStepsTest& T) {
         T.AddNode("id2", {"id3", "id4"});
         T.AddNode("id6", {"id7", "id8", "id9"});
         T.AddNode("id7", {"id8"});
         T.Contract("id2");
       },
       {"id3", "id4"}},
      {"hidden rows",
       [](RecordStepsTest& T) {
         T.G->HideRows(T.RealRowOf("id3"), T.RealRowOf("id4"));
         T.Out = {"id3", "id4"};
       },
       {"id3", "id4"}},
      // One record in view, the others filtered out.
      {"one record in view",
       [](RecordStepsTest& T) {
         FilterRecords(T.G, "id6");
         for (const std::string& Id : T.M.Order)
           if (Id != "id6") T.Out.insert(Id);
       },
       {"id1", "id2", "id3", "id4", "id5", "id7", "id8", "id9"}},
      {"filter",
       [](RecordStepsTest& T) {
         FilterRecords(T.G, "!id5");
         T.Out.insert("id5");
       },
       {"id5"}},
  };
  return V;
}

// The user's step on a record and where it leaves the records: Delete removes the record pointed
// at (a node's block stays, out of the node); Insert puts a new record before it, or after it
// (after a contracted node's block), inside the node the user pointed into.
struct TRowStep {
  const char* Name;
  std::string On;
  enum { Delete, InsertBefore, InsertAfter } Kind;
  bool ByMenu = false;
};

const std::vector<TRowStep>& RowSteps() {
  static const std::vector<TRowStep> S = {
      {"Delete on id6", "id6", TRowStep::Delete},
      {"Delete on id9", "id9", TRowStep::Delete},
      {"Delete on id8", "id8", TRowStep::Delete},
      {"Delete on id2", "id2", TRowStep::Delete},
      {"Delete on id7", "id7", TRowStep::Delete},
      {"Insert before id6", "id6", TRowStep::InsertBefore},
      {"Insert before id2", "id2", TRowStep::InsertBefore},
      {"Insert before id7", "id7", TRowStep::InsertBefore},
      {"Insert after id7", "id7", TRowStep::InsertAfter},
      {"Insert after id8", "id8", TRowStep::InsertAfter},
      {"Insert after id2", "id2", TRowStep::InsertAfter},
      {"Insert after id6", "id6", TRowStep::InsertAfter},
      {"Insert after id9", "id9", TRowStep::InsertAfter},
      {"menu Delete on id6", "id6", TRowStep::Delete, true},
      {"menu Delete on id7", "id7", TRowStep::Delete, true},
      {"menu Insert before id6", "id6", TRowStep::InsertBefore, true},
      {"menu Insert before id8", "id8", TRowStep::InsertBefore, true},
  };
  return S;
}

const TCases& RowStepCases() {
  static const TCases C = Pairs(Views().size(), RowSteps().size(),
                                [](size_t v, size_t s) { return !Views()[v].Away.count(RowSteps()[s].On); });
  return C;
}

class RowStepsUnderViews : public RecordStepsTest, public ::testing::WithParamInterface<size_t> {};

std::string RowStepName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, s] = RowStepCases()[Info.param];
  return PairName(Views()[v].Name, RowSteps()[s].Name);
}

INSTANTIATE_TEST_SUITE_P(Records, RowStepsUnderViews, ::testing::Range(size_t(0), RowStepCases().size()), RowStepName);

TEST_P(RowStepsUnderViews, TheRecordPointedAtIsTheOneChanged) {
  const TView& V = Views()[RowStepCases()[GetParam()].first];
  const TRowStep& S = RowSteps()[RowStepCases()[GetParam()].second];
  NewGrid();
  V.Make(*this);
  Sync();
  ExpectRecordModel(G, M, V.Name);
  EXPECT_EQ(M.Hidden, V.Away);
  const std::string Step = std::string(V.Name) + ": " + S.Name;
  if (S.Kind == TRowStep::Delete) {
    if (S.ByMenu) ChooseFromMenu(S.On, "Delete row");
    else {
      PointAt(S.On);
      Key(VK_DELETE);
    }
    // The record goes; a node it headed goes with it, its block staying in view where it was.
    M.Records.erase(S.On);
    std::erase(M.Order, S.On);
    Out.erase(S.On);
    Contracted.erase(S.On);
    Nodes.erase(S.On);
    for (auto& [H, Block] : Nodes) std::erase(Block, S.On);
  } else {
    G->GetNavigation()->SetInsertPosition(S.Kind == TRowStep::InsertAfter ? pInsertAfter : pInsertBefore);
    if (S.ByMenu) ChooseFromMenu(S.On, "Insert row");
    else {
      PointAt(S.On);
      Key(VK_INSERT);
    }
    // Before the record pointed at, in its node; after it (before the next record in view): a
    // contracted node's block passed, an open node's first record, else in the record's node.
    std::string Node = NodeOf(S.On);
    auto At = std::find(M.Order.begin(), M.Order.end(), S.On);
    if (S.Kind == TRowStep::InsertAfter) {
      if (!Contracted.count(S.On) && Nodes.count(S.On)) Node = S.On;
      ++At;
      while (At != M.Order.end() && M.Hidden.count(*At)) ++At;
    }
    M.Order.insert(At, "idNew");
    M.Records["idNew"] = {{"id", "idNew"}, {"key", ""}};
    // Every node whose block reaches the new record's place takes it.
    for (std::string H = Node; !H.empty(); H = NodeOf(H)) Nodes[H].push_back("idNew");
    SortBlocks();
  }
  Sync();
  ExpectRecordModel(G, M, Step);
  // One row per record between the fixed row and the footer: none left empty in a record's place.
  EXPECT_EQ(G->GetRowCount() + G->NumHiddenRows(), static_cast<int>(M.Records.size()) + 2) << Step;
  if (S.Kind != TRowStep::Delete) {
    EXPECT_EQ(G->GetCells(1, G->GetRow()), "idNew") << Step << ": the new row is current";
  }
  ExpectEveryRecordBack(Step);
}

// A removal of a block of shown rows by a call: the records shown from From through Through go,
// and only they; records out of view between them stay, in their places.
struct TRemoval {
  const char* Name;
  std::string From, Through;
  enum { Rows, Simple, Range } Call;
};

const std::vector<TRemoval>& Removals() {
  static const std::vector<TRemoval> S = [] {
    std::vector<TRemoval> V;
    auto Add = [&V](const char* Name, const char* From, const char* Through) {
      V.push_back({Name, From, Through, TRemoval::Rows});
      V.push_back({Name, From, Through, TRemoval::Simple});
      V.push_back({Name, From, Through, TRemoval::Range});
    };
    Add("id2 through id5", "id2", "id5");
    Add("id4 through id6", "id4", "id6");
    Add("id1 through id9", "id1", "id9");
    Add("id5 through id9", "id5", "id9");
    return V;
  }();
  return S;
}

// The views out of nodes (a removal by a call leaves the nodes' bookkeeping to its caller) with
// records out of view between others, and one more: several records filtered out, two of them
// between id2 and id5.
const std::vector<TView>& RemovalViews() {
  static const std::vector<TView> V = [] {
    std::vector<TView> R;
    for (const TView& W : Views())
      if (std::string(W.Name) == "hidden rows" || std::string(W.Name) == "filter")
        R.push_back(W);
    R.push_back({"several filtered out",
                 [](RecordStepsTest& T) {
                   FilterRecords(T.G, "id1|id2|id5|id6|id9");
                   T.Out = {"id3", "id4", "id7", "id8"};
                 },
                 {"id3", "id4", "id7", "id8"}});
    return R;
  }();
  return V;
}

const char* RemovalCallName(const TRemoval& R) {
  return R.Call == TRemoval::Rows ? "RemoveRows" : R.Call == TRemoval::Simple ? "RemoveRowsSimple" : "DeleteRowRange";
}

// The blocks that hold records out of view between their ends.
const TCases& RemovalCases() {
  static const TCases C = Pairs(RemovalViews().size(), Removals().size(), [](size_t v, size_t s) {
    const std::set<std::string>& Away = RemovalViews()[v].Away;
    const TRemoval& R = Removals()[s];
    if (Away.count(R.From) || Away.count(R.Through)) return false;
    const auto Num = [](const std::string& Id) { return std::stoi(Id.substr(2)); };
    return std::any_of(Away.begin(), Away.end(), [&](const std::string& Id) {
      return Num(Id) > Num(R.From) && Num(Id) < Num(R.Through);
    });
  });
  return C;
}

class RemovalsUnderViews : public RecordStepsTest, public ::testing::WithParamInterface<size_t> {};

std::string RemovalName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, s] = RemovalCases()[Info.param];
  return PairName(RemovalViews()[v].Name, std::string(RemovalCallName(Removals()[s])) + " " + Removals()[s].Name);
}

INSTANTIATE_TEST_SUITE_P(Records, RemovalsUnderViews, ::testing::Range(size_t(0), RemovalCases().size()), RemovalName);

TEST_P(RemovalsUnderViews, OnlyTheShownRecordsNamedGo) {
  const TView& V = RemovalViews()[RemovalCases()[GetParam()].first];
  const TRemoval& S = Removals()[RemovalCases()[GetParam()].second];
  NewGrid();
  V.Make(*this);
  Sync();
  ExpectRecordModel(G, M, V.Name);
  const std::string Step = std::string(V.Name) + ": " + RemovalCallName(S) + " " + S.Name;
  const Integer From = RowOf(S.From), Count = RowOf(S.Through) - From + 1;
  switch (S.Call) {
    case TRemoval::Rows: G->RemoveRows(From, Count); break;
    case TRemoval::Simple: G->RemoveRowsSimple(From, Count); break;
    case TRemoval::Range: G->DeleteRowRange(From, Count); break;
  }
  const std::vector<std::string> Shown = M.Shown();
  const auto First = std::find(Shown.begin(), Shown.end(), S.From);
  for (auto It = First; It != Shown.end() && It <= std::find(Shown.begin(), Shown.end(), S.Through); ++It) {
    M.Records.erase(*It);
    std::erase(M.Order, *It);
  }
  Sync();
  ExpectRecordModel(G, M, Step);
  EXPECT_EQ(G->GetRowCount() + G->NumHiddenRows(), static_cast<int>(M.Records.size()) + 2) << Step;
  ExpectEveryRecordBack(Step);
}

// A search from the footer's strip over records some of whose keys hold tags of their own (a
// highlight among them, in either case, and a merged area whose covered key differs from the
// shown one), by every road the highlight is put on and taken off, while rows move or go out of
// view in between. Once the highlight is off every key is back byte for byte.
class RecordSearchTest : public RecordStepsTest {
 public:
  void NewSearchGrid() {
    NewGrid();
    const std::map<std::string, std::string> Keys = {{"id3", "Status: <HI>overdue</HI>"},
                                                      {"id5", "<hi>k5</hi> due"},
                                                      {"id7", "k7 <b>due</b>"},
                                                      {"id8", "k8 <HI>hot</HI>"},
                                                      {"id9", "k9 due"}};
    for (const auto& [Id, K] : Keys) {
      G->SetCells(2, RowOf(Id), K);
      M.Records[Id]["key"] = K;
    }
    G->MergeCells(2, RowOf("id8"), 1, 2);
    M.Areas.push_back({"key", {"id8", "id9"}});
    G->GetSearchFooter()->SetVisible(true);
    Pump();
    P = G->GetSearchPanel();
  }
  void Search(const std::string& Text) {
    P->GetEdit()->SetFocus();
    Pump();
    P->GetEdit()->SelectAll();
    Type(Text);
  }
  void ClickButton(TControl* B) { Click(P, B->GetLeft() + B->GetWidth() / 2, B->GetTop() + B->GetHeight() / 2); }
  // The highlight is on: a key shows it where a record in view holds the text.
  void ExpectHighlighted(const std::string& Text) {
    bool Held = false, Any = false;
    for (const std::string& Id : M.Shown()) Held = Held || M.Records[Id]["key"].find(Text) != std::string::npos;
    for (int r = 0; r < G->GetRowCount(); ++r) Any = Any || G->GetRawCell(2, r).find("<hi>") != std::string::npos;
    EXPECT_EQ(Any, Held) << "highlight of " << Text;
  }
  TSearchPanel* P = nullptr;
};

struct TSearchRoad {
  const char* Name;
  std::function<void(RecordSearchTest&)> Run;
  // Records the road needs in view.
  std::vector<std::string> Uses = {};
};

const std::vector<TSearchRoad>& SearchRoads() {
  static const std::vector<TSearchRoad> S = {
      {"typed with the highlight button up", [](RecordSearchTest& T) { T.Search("due"); }},
      {"highlight button down and up",
       [](RecordSearchTest& T) {
         T.Search("due");
         T.ClickButton(T.P->GetHighlightButton());
         T.ExpectHighlighted("due");
         T.ClickButton(T.P->GetHighlightButton());
       }},
      {"typed on while highlighting, then the strip closed",
       [](RecordSearchTest& T) {
         T.Search("du");
         T.ClickButton(T.P->GetHighlightButton());
         T.Search("due");
         T.ExpectHighlighted("due");
         T.Search("hot");
         T.ClickButton(T.P->GetCloseButton());
       }},
      {"HighlightInGrid then UnHighlightInGrid",
       [](RecordSearchTest& T) {
         T.G->HighlightInGrid(false, false, "due");
         T.ExpectHighlighted("due");
         T.G->UnHighlightInGrid(false);
       }},
      {"highlighted, two records exchanged, released",
       [](RecordSearchTest& T) {
         T.Search("due");
         T.ClickButton(T.P->GetHighlightButton());
         T.G->SwapRows(T.RowOf("id5"), T.RowOf("id7"));
         std::iter_swap(std::find(T.M.Order.begin(), T.M.Order.end(), "id5"),
                        std::find(T.M.Order.begin(), T.M.Order.end(), "id7"));
         T.ClickButton(T.P->GetHighlightButton());
       },
       {"id5", "id7"}},
      {"highlighted, a record hidden, released",
       [](RecordSearchTest& T) {
         T.Search("due");
         T.ClickButton(T.P->GetHighlightButton());
         T.G->HideRow(T.RealRowOf("id7"));
         T.Out.insert("id7");
         T.ClickButton(T.P->GetHighlightButton());
       },
       {"id7"}},
  };
  return S;
}

// The views out of nodes with records in view that hold tags of their own.
const TCases& SearchCases() {
  static const TCases C = Pairs(Views().size(), SearchRoads().size(), [](size_t v, size_t s) {
    const std::string V = Views()[v].Name;
    if (V != "hidden rows" && V != "filter") return false;
    for (const std::string& Id : SearchRoads()[s].Uses)
      if (Views()[v].Away.count(Id)) return false;
    return true;
  });
  return C;
}

class SearchesUnderViews : public RecordSearchTest, public ::testing::WithParamInterface<size_t> {};

std::string SearchName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, s] = SearchCases()[Info.param];
  return PairName(Views()[v].Name, SearchRoads()[s].Name);
}

INSTANTIATE_TEST_SUITE_P(Records, SearchesUnderViews, ::testing::Range(size_t(0), SearchCases().size()), SearchName);

TEST_P(SearchesUnderViews, EveryKeyComesBackByteForByte) {
  const TView& V = Views()[SearchCases()[GetParam()].first];
  const TSearchRoad& S = SearchRoads()[SearchCases()[GetParam()].second];
  NewSearchGrid();
  V.Make(*this);
  Sync();
  ExpectRecordModel(G, M, V.Name);
  const std::string Step = std::string(V.Name) + ": " + S.Name;
  S.Run(*this);
  Sync();
  ExpectRecordModel(G, M, Step);
  ExpectEveryRecordBack(Step);
}

// A row moved onto another, by every road a move takes: a call (the grid's or the framework's),
// a drag of its header (with the grid's drag image or the framework's), a drag and drop of the
// selected row, and an exchange of two rows. A move takes a record to the place of the one it is
// moved onto: before it when moving up, after it when moving down (after a contracted node's
// block); a drop puts it before the row dropped on; an exchange puts each where the other was. A
// contracted node takes its block along; the record leaves the nodes it was in and joins those
// whose block it lands in (a node it lands right below, open, takes it as its first record). A
// node whose records are in view does not move without them: the move is refused, as a drop of a
// node's row is (it carries the row's texts, not its node) and an exchange of a node holding
// records. A drop of several selected rows carries the records in view from From through Through,
// each leaving the nodes it was in; the rows out of view between them stay.
struct TRowMove {
  const char* Name;
  std::string From, To;
  enum TRoad { Call, FrameworkCall, Header, FrameworkHeader, Dropped, Swapped } Road;
  std::string Through = "";
};

const char* RoadName(TRowMove::TRoad R) {
  static const char* const Names[] = {"by a call", "by the framework s call", "by its header",
                                      "by its header without the drag image", "dragged and dropped", "exchanged"};
  return Names[R];
}

const std::vector<TRowMove>& RowMoves() {
  using R = TRowMove;
  static const std::vector<TRowMove> S = [] {
    std::vector<TRowMove> V;
    auto Add = [&V](const char* Name, const char* From, const char* To, std::initializer_list<R::TRoad> Roads) {
      for (R::TRoad Road : Roads) V.push_back({Name, From, To, Road});
    };
    Add("id2 to the bottom", "id2", "id9", {R::Call, R::FrameworkCall, R::Header, R::FrameworkHeader, R::Dropped});
    Add("id9 onto id2", "id9", "id2", {R::Call, R::Dropped});
    Add("id1 onto id2", "id1", "id2", {R::Call, R::Header, R::Dropped});
    Add("id7 to the top", "id7", "id1", {R::Call, R::Header, R::Dropped});
    Add("id7 to the bottom", "id7", "id9", {R::Call, R::FrameworkHeader, R::Dropped});
    Add("id1 onto id7", "id1", "id7", {R::Call, R::Dropped});
    Add("id9 onto id7", "id9", "id7", {R::Call});
    Add("id1 onto id6", "id1", "id6", {R::Call});
    Add("id6 to the top", "id6", "id1", {R::Call, R::Header, R::Dropped});
    Add("id5 onto id3", "id5", "id3", {R::Call, R::Dropped});
    Add("id1 onto id3", "id1", "id3", {R::FrameworkCall});
    Add("id8 to the top", "id8", "id1", {R::Call, R::Dropped});
    Add("id1 onto id8", "id1", "id8", {R::Call, R::Dropped});
    Add("id2 and id9", "id2", "id9", {R::Swapped});
    Add("id7 and id1", "id7", "id1", {R::Swapped});
    Add("id9 and id3", "id9", "id3", {R::Swapped});
    Add("id1 and id8", "id1", "id8", {R::Swapped});
    // Right below a contracted node's block, not between the node and its records.
    Add("id9 onto id5", "id9", "id5", {R::Call, R::Header, R::Dropped});
    Add("id1 onto id5", "id1", "id5", {R::Call, R::Dropped});
    auto Rows = [&V](const char* Name, const char* From, const char* Through, const char* To) {
      V.push_back({Name, From, To, R::Dropped, Through});
    };
    Rows("id7 through id8 onto id1", "id7", "id8", "id1");
    Rows("id4 through id5 onto id9", "id4", "id5", "id9");
    Rows("id1 through id3 onto id8", "id1", "id3", "id8");
    Rows("id5 through id6 onto id2", "id5", "id6", "id2");
    Rows("id1 through id5 onto id9", "id1", "id5", "id9");
    return V;
  }();
  return S;
}

const TCases& RowMoveCases() {
  static const TCases C = Pairs(Views().size(), RowMoves().size(), [](size_t v, size_t m) {
    const TRowMove& Mv = RowMoves()[m];
    for (const std::string& Id : {Mv.From, Mv.To, Mv.Through})
      if (Views()[v].Away.count(Id)) return false;
    return true;
  });
  return C;
}

class RowMovesUnderViews : public RecordStepsTest, public ::testing::WithParamInterface<size_t> {
 public:
  void SetUp() override {
    ResetDragDrop();
    RecordStepsTest::SetUp();
  }
  void TearDown() override {
    ResetDragDrop();
    RecordStepsTest::TearDown();
  }
  // A point of the row's header clear of any node glyph.
  TPoint Header(int R) const {
    const TRect Rc = G->CellRect(0, R);
    return {Rc.Right - 6, (Rc.Top + Rc.Bottom) / 2};
  }
};

std::string RowMoveName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, m] = RowMoveCases()[Info.param];
  return PairName(Views()[v].Name, std::string(RowMoves()[m].Name) + " " + RoadName(RowMoves()[m].Road));
}

INSTANTIATE_TEST_SUITE_P(Records, RowMovesUnderViews, ::testing::Range(size_t(0), RowMoveCases().size()), RowMoveName);

TEST_P(RowMovesUnderViews, ANodeMovesWithItsBlockOrTheMoveIsRefused) {
  const TView& V = Views()[RowMoveCases()[GetParam()].first];
  const TRowMove& Mv = RowMoves()[RowMoveCases()[GetParam()].second];
  NewGrid();
  G->SetOptions(G->GetOptions() + TGridOptions{goRowMoving});
  V.Make(*this);
  Sync();
  ExpectRecordModel(G, M, V.Name);
  const std::string Step = std::string(V.Name) + ": " + Mv.Name + " " + RoadName(Mv.Road);
  const Integer From = RowOf(Mv.From), To = RowOf(Mv.To);
  switch (Mv.Road) {
    case TRowMove::Call: G->DoMoveRow(From, To); break;
    case TRowMove::FrameworkCall: G->MoveRow(From, To); break;
    case TRowMove::Swapped: G->SwapRows(From, To); break;
    case TRowMove::FrameworkHeader: G->SetEnhRowColMove(false); [[fallthrough]];
    case TRowMove::Header: DragMouse(G, Header(From), Header(To)); break;
    case TRowMove::Dropped: {
      TDragDropSettings* DD = G->GetDragDropSettings();
      DD->SetOleDropSource(true);
      DD->SetOleDropTarget(true);
      DD->SetOleInsertRows(true);
      DD->SetOleRemoveRows(true);
      G->SetOptions(G->GetOptions() + TGridOptions{goRowSelect});
      G->GetNavigation()->SetAllowClipboardAlways(true);
      G->SetSelection(TGridRect{1, From, 2, Mv.Through.empty() ? From : RowOf(Mv.Through)});
      const TPoint A = G->ClientToScreen(Mid(1, From)), B = G->ClientToScreen(Mid(1, To));
      QueueSimulatedDrag({{A, MK_LBUTTON}, {{A.X, (A.Y + B.Y) / 2}, MK_LBUTTON}, {B, MK_LBUTTON}, {B, 0}});
      G->StartOleDrag(From, 1);
      break;
    }
  }
  Pump();
  const bool Drop = Mv.Road == TRowMove::Dropped, Swap = Mv.Road == TRowMove::Swapped;
  // The records moved: those dropped, or the one moved with a node's block.
  std::vector<std::string> Unit;
  if (Drop) {
    const std::vector<std::string> Shown = M.Shown();
    const auto First = std::find(Shown.begin(), Shown.end(), Mv.From);
    Unit.assign(First, std::find(Shown.begin(), Shown.end(), Mv.Through.empty() ? Mv.From : Mv.Through) + 1);
  } else {
    Unit.push_back(Mv.From);
    if (Nodes.count(Mv.From)) Unit.insert(Unit.end(), Nodes[Mv.From].begin(), Nodes[Mv.From].end());
  }
  bool InView = false;
  if (Nodes.count(Mv.From) && !Contracted.count(Mv.From))
    for (const std::string& Id : Nodes[Mv.From]) InView = InView || !M.Hidden.count(Id);
  auto Holding = [&](const std::string& Id) { return Nodes.count(Id) && !Nodes[Id].empty(); };
  const bool DropsNode = std::any_of(Unit.begin(), Unit.end(), [&](const std::string& Id) { return Nodes.count(Id) > 0; });
  const bool Refused = Drop ? DropsNode : Swap ? Holding(Mv.From) || Holding(Mv.To) : InView;
  if (Swap && !Refused) {
    std::iter_swap(std::find(M.Order.begin(), M.Order.end(), Mv.From), std::find(M.Order.begin(), M.Order.end(), Mv.To));
    for (auto& [H, Block] : Nodes)
      for (std::string& Id : Block) Id = Id == Mv.From ? Mv.To : Id == Mv.To ? Mv.From : Id;
    SortBlocks();
  } else if (!Refused) {
    auto IndexOf = [&](const std::string& Id) { return std::find(M.Order.begin(), M.Order.end(), Id) - M.Order.begin(); };
    const bool Down = !Drop && IndexOf(Mv.From) < IndexOf(Mv.To);
    // The nodes each record leaves (a node moved along keeps its block).
    std::map<std::string, std::set<std::string>> Left;
    for (const std::string& Id : Unit)
      for (const std::string& H : Holders(Id))
        if (std::find(Unit.begin(), Unit.end(), H) == Unit.end()) Left[Id].insert(H);
    std::set<std::string> Joined = Holders(Mv.To);
    if (Down && Nodes.count(Mv.To) && !Contracted.count(Mv.To)) Joined.insert(Mv.To);
    for (const std::string& Id : Unit) std::erase(M.Order, Id);
    auto At = M.Order.begin() + IndexOf(Mv.To);
    if (Down) At += 1 + static_cast<long>(Contracted.count(Mv.To) ? Nodes[Mv.To].size() : 0);
    M.Order.insert(At, Unit.begin(), Unit.end());
    for (const std::string& Id : Unit) {
      for (const std::string& H : Left[Id])
        if (!Joined.count(H)) std::erase(Nodes[H], Id);
      for (const std::string& H : Joined)
        if (!Left[Id].count(H)) Nodes[H].push_back(Id);
    }
    SortBlocks();
  }
  Sync();
  ExpectRecordModel(G, M, Step);
  EXPECT_EQ(G->GetRowCount() + G->NumHiddenRows(), static_cast<int>(M.Records.size()) + 2) << Step;
  ExpectEveryRecordBack(Step);
}

// Records id1 .. id8 with a key, a value and a note, below a fixed row; the keys and values of
// id3 .. id5 merged into one area.
class RecordMovesTest : public RecordStepsTest {
 public:
  void NewMoveGrid() {
    Form->SetBounds(50, 50, 460, 300);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 440, 280);
    G->SetColCount(5);
    G->SetRowCount(9);
    for (int r = 0; r < 9; ++r) G->SetRowHeights(r, 22);
    for (int c = 0; c < 5; ++c) G->SetColWidths(c, 70);
    G->SetOptions(G->GetOptions() + TGridOptions{goColMoving, goRowMoving});
    M = TRecordModel{};
    M.Fields = {"id", "key", "value", "note"};
    for (const std::string& F : M.Fields) {
      M.FixedTexts[F] = {"h" + F};
      G->SetCells(M.ColOf(F), 0, "h" + F);
    }
    for (int n = 1; n <= 8; ++n) {
      const std::string Id = "id" + std::to_string(n), N = std::to_string(n);
      M.Records[Id] = {{"id", Id}, {"key", "k" + N}, {"value", "v" + N}, {"note", "n" + N}};
      M.Order.push_back(Id);
      for (const std::string& F : M.Fields) G->SetCells(M.ColOf(F), n, M.Records[Id][F]);
    }
    G->MergeCells(2, 3, 2, 3);
    M.Areas.push_back({"key", {"id3", "id4", "id5"}, false, {"value"}});
    ShowForm();
    G->SetFocus();
    Pump();
  }
  void Drag(TPoint From, TPoint To) { DragMouse(G, From, To); }
};

// Where the area's records are when a column or row moves.
struct TMoveView {
  const char* Name;
  std::function<void(RecordMovesTest&)> Make;
  std::set<std::string> Away;
};

const std::vector<TMoveView>& MoveViews() {
  static const std::vector<TMoveView> V = {
      {"all in view", [](RecordMovesTest&) {}, {}},
      {"area's middle row hidden", [](RecordMovesTest& T) { T.G->HideRow(T.RealRowOf("id4")); }, {"id4"}},
      {"area's base row hidden", [](RecordMovesTest& T) { T.G->HideRow(T.RealRowOf("id3")); }, {"id3"}},
      {"area's rows under a contracted node",
       [](RecordMovesTest& T) {
         T.G->AddNode(T.RealRowOf("id2"), 3);
         T.G->ContractNode(T.RealRowOf("id2"));
       },
       {"id3", "id4"}},
      {"area's last row filtered out",
       [](RecordMovesTest& T) {
         FilterRecords(T.G, "!id5");
       },
       {"id5"}},
  };
  return V;
}

// A move by a call or by the user's drag of a header: columns by field, rows by record. One that
// would part the area's fields or records is refused, however many of its records are in view.
struct TMove {
  const char* Name;
  bool Rows;
  std::string From, To;
  bool Refused;
  bool ByDrag = false;
};

const std::vector<TMove>& Moves() {
  static const std::vector<TMove> V = {
      {"key column moved past the value", false, "key", "note", true},
      {"value column moved before the id", false, "value", "id", true},
      {"key column dragged past the value", false, "key", "note", true, true},
      {"note column moved before the key: the area moves whole", false, "note", "key", false},
      {"id column moved past the value: the area moves whole", false, "id", "value", false},
      {"note column dragged before the key", false, "note", "key", false, true},
      {"id5 moved to the top", true, "id5", "id1", true},
      {"id3 moved to the bottom", true, "id3", "id8", true},
      {"id7 moved into the area", true, "id7", "id5", true},
      {"id7 dragged into the area", true, "id7", "id5", true, true},
      {"id8 moved to the top: the area moves whole", true, "id8", "id1", false},
      {"id1 dragged to the bottom", true, "id1", "id8", false, true},
  };
  return V;
}

const TCases& MoveCases() {
  static const TCases C = Pairs(MoveViews().size(), Moves().size(), [](size_t v, size_t m) {
    const TMove& Mv = Moves()[m];
    return !Mv.Rows || (!MoveViews()[v].Away.count(Mv.From) && !MoveViews()[v].Away.count(Mv.To));
  });
  return C;
}

class MovesUnderViews : public RecordMovesTest, public ::testing::WithParamInterface<size_t> {};

std::string MoveName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, m] = MoveCases()[Info.param];
  return PairName(MoveViews()[v].Name, Moves()[m].Name);
}

INSTANTIATE_TEST_SUITE_P(Records, MovesUnderViews, ::testing::Range(size_t(0), MoveCases().size()), MoveName);

TEST_P(MovesUnderViews, AnAreaMovesWholeOrTheMoveIsRefused) {
  const TMoveView& V = MoveViews()[MoveCases()[GetParam()].first];
  const TMove& Mv = Moves()[MoveCases()[GetParam()].second];
  NewMoveGrid();
  V.Make(*this);
  M.Hidden = V.Away;
  ExpectRecordModel(G, M, V.Name);
  const std::string Step = std::string(V.Name) + ": " + Mv.Name;
  // From and To as the grid shows them now.
  const int From = Mv.Rows ? RowOf(Mv.From) : M.ColOf(Mv.From), To = Mv.Rows ? RowOf(Mv.To) : M.ColOf(Mv.To);
  if (Mv.ByDrag) {
    const TPoint A = Mv.Rows ? Mid(0, From) : Mid(From, 0), B = Mv.Rows ? Mid(0, To) : Mid(To, 0);
    Drag(A, B);
  } else if (Mv.Rows) {
    G->DoMoveRow(From, To);
  } else {
    G->DoMoveColumn(From, To);
  }
  // The item moved takes the place of the one it was moved onto, the others between closing up.
  auto Move = [](std::vector<std::string>& L, const std::string& F, const std::string& T) {
    const auto f = std::find(L.begin(), L.end(), F), t = std::find(L.begin(), L.end(), T);
    if (f < t) std::rotate(f, f + 1, t + 1);
    else std::rotate(t, f, f + 1);
  };
  if (!Mv.Refused) Move(Mv.Rows ? M.Order : M.Fields, Mv.From, Mv.To);
  ExpectRecordModel(G, M, Step);
  // Every record back in view: the area is whole where its records and fields are.
  G->SetFilterActive(false);
  G->ExpandAllNodes();
  G->UnHideAllRows();
  M.Hidden.clear();
  ExpectRecordModel(G, M, Step + ", all in view again");
}

// Records id1 .. id8 (id, key, value and a fixed right column) between a fixed row and a footer
// row, with merged areas: the right column of id4 .. id6, id2's value with its right cell, and
// the footer from the id to the right column.
class RecordImportsTest : public RecordStepsTest {
 public:
  void SetUp() override {
    RecordStepsTest::SetUp();
    char T[] = "/tmp/quenlow-records-XXXXXX";
    ASSERT_NE(mkdtemp(T), nullptr);
    Dir = T;
  }
  void TearDown() override {
    std::error_code E;
    std::filesystem::remove_all(Dir, E);
    RecordStepsTest::TearDown();
  }
  void NewImportGrid() {
    Form->SetBounds(50, 50, 500, 300);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 280);
    G->SetColCount(5);
    G->SetRowCount(10);
    G->SetFixedFooters(1);
    G->SetFixedRightCols(1);
    G->SetSaveFixedCells(false);
    M = TRecordModel{};
    M.Fields = {"id", "key", "value", "right"};
    for (const std::string& F : M.Fields) {
      M.FixedTexts[F] = {"h" + F};
      M.FooterTexts[F] = {"f" + F};
      G->SetCells(M.ColOf(F), 0, "h" + F);
      G->SetCells(M.ColOf(F), 9, "f" + F);
    }
    for (int n = 1; n <= 8; ++n) {
      const std::string Id = "id" + std::to_string(n), N = std::to_string(n);
      M.Records[Id] = {{"id", Id}, {"key", "k" + N}, {"value", "v" + N}, {"right", "r" + N}};
      M.Order.push_back(Id);
      for (const std::string& F : M.Fields) G->SetCells(M.ColOf(F), n, M.Records[Id][F]);
    }
    G->MergeCells(4, 4, 1, 3);
    M.Areas.push_back({"right", {"id4", "id5", "id6"}});
    G->MergeCells(3, 2, 2, 1);
    M.Areas.push_back({"value", {"id2"}, false, {"right"}});
    G->MergeCells(1, 9, 4, 1);
    M.FooterAreas.push_back({0, {"id", "key", "value", "right"}});
    ShowForm();
  }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string P = Dir + "/" + Name;
    std::ofstream(P, std::ios::binary) << Bytes;
    return P;
  }
  // A field the import adds, right of the value and left of the fixed right column.
  void AddField(const std::string& F) {
    M.Fields.insert(M.Fields.end() - 1, F);
    for (auto& [Id, R] : M.Records) R[F] = "";
    M.FixedTexts[F] = {""};
    M.FooterTexts[F] = {""};
  }
  // The records shown replaced, row by row, by new ones: the right column's texts and areas stay
  // with their rows, the records out of view go.
  void ReplaceShown(const std::vector<std::map<std::string, std::string>>& New) {
    const std::vector<std::string> Was = M.Shown();
    std::vector<TRecordModel::TArea> Areas;
    for (const TRecordModel::TArea& A : M.Areas) {
      if (A.Field != "right" || !A.Across.empty()) continue;
      std::vector<std::string> Ids;
      for (const std::string& Id : A.Ids) {
        const auto At = std::find(Was.begin(), Was.end(), Id);
        if (At == Was.end() || static_cast<size_t>(At - Was.begin()) >= New.size()) break;
        Ids.push_back(New[static_cast<size_t>(At - Was.begin())].at("id"));
      }
      // Whole only when all its rows were in view one below the other.
      const auto First = std::find(Was.begin(), Was.end(), A.Ids.front());
      if (Ids.size() == A.Ids.size() && std::equal(A.Ids.begin(), A.Ids.end(), First)) Areas.push_back({"right", Ids});
    }
    M.Areas = Areas;
    M.Records.clear();
    M.Order.clear();
    M.Hidden.clear();
    for (size_t k = 0; k < New.size(); ++k) {
      auto R = New[k];
      R["right"] = k < Was.size() ? RightOf[Was[k]] : "";
      M.Records[R["id"]] = R;
      M.Order.push_back(R["id"]);
    }
  }
  std::map<std::string, std::string> RightOf;
  std::string Dir;
};

// Rows out of view when the import comes.
const std::vector<TMoveView>& ImportViews() {
  static const std::vector<TMoveView> V = {
      {"all in view", nullptr, {}},
      {"id5 hidden", nullptr, {"id5"}},
      {"id3 filtered out", nullptr, {"id3"}},
      {"id8 under a contracted node", nullptr, {"id8"}},
  };
  return V;
}

struct TImport {
  const char* Name;
  enum { CsvAppend, Stream, CsvReplace, Sheet } Kind;
};

const std::vector<TImport>& Imports() {
  static const std::vector<TImport> V = {
      {"CSV appended one field wider", TImport::CsvAppend},
      {"text stream one field wider", TImport::Stream},
      {"CSV one field wider over the records", TImport::CsvReplace},
      {"sheet one field wider over the records", TImport::Sheet},
  };
  return V;
}

const TCases& ImportCases() {
  static const TCases C = Pairs(ImportViews().size(), Imports().size(), [](size_t, size_t) { return true; });
  return C;
}

class ImportsUnderViews : public RecordImportsTest, public ::testing::WithParamInterface<size_t> {};

std::string ImportName(const ::testing::TestParamInfo<size_t>& Info) {
  const auto [v, i] = ImportCases()[Info.param];
  return PairName(ImportViews()[v].Name, Imports()[i].Name);
}

INSTANTIATE_TEST_SUITE_P(Records, ImportsUnderViews, ::testing::Range(size_t(0), ImportCases().size()), ImportName);

// Every row's fixed right cells move right of the imported fields, in view or not; an area moves
// whole with them or, reaching across, is split, each cell keeping its own text.
TEST_P(ImportsUnderViews, FixedRightCellsAndAreasMoveWhole) {
  const size_t View = ImportCases()[GetParam()].first;
  const TImport& I = Imports()[ImportCases()[GetParam()].second];
  NewImportGrid();
  for (const auto& [Id, R] : M.Records) RightOf[Id] = R.at("right");
  switch (View) {
    case 1: G->HideRow(RealRowOf("id5")); break;
    case 2: {
      FilterRecords(G, "!id3");
      break;
    }
    case 3:
      G->AddNode(RealRowOf("id7"), 2);
      G->ContractNode(RealRowOf("id7"));
      break;
  }
  M.Hidden = ImportViews()[View].Away;
  const std::string Step = std::string(ImportViews()[View].Name) + ": " + I.Name;
  ExpectRecordModel(G, M, ImportViews()[View].Name);
  // The new records of a file over the records in view: as many as there are.
  std::vector<std::map<std::string, std::string>> New;
  const char* Letters = "ABCDEFGH";
  for (size_t k = 0; k < (I.Kind == TImport::CsvAppend ? 2 : M.Shown().size()); ++k) {
    const std::string L(1, Letters[k]);
    New.push_back({{"id", "id" + L}, {"key", "k" + L}, {"value", "v" + L}, {"extra", "e" + L}});
  }
  std::string Csv;
  for (const auto& R : New) Csv += R.at("id") + "," + R.at("key") + "," + R.at("value") + "," + R.at("extra") + "\r\n";
  switch (I.Kind) {
    case TImport::CsvAppend:
      G->ImportCsv(Write("new.csv", Csv), true, -1);
      AddField("extra");
      for (const auto& R : New) {
        M.Records[R.at("id")] = R;
        M.Records[R.at("id")]["right"] = "";
        M.Order.push_back(R.at("id"));
      }
      break;
    case TImport::Stream: {
      // The records in view get an extra field: the stream names each cell of it.
      const std::vector<std::string> Shown = M.Shown();
      std::string S = "4," + std::to_string(G->GetRowCount() - 2) + "\r\n";
      for (size_t k = 0; k < Shown.size(); ++k) S += "3," + std::to_string(k) + ",e" + Shown[k] + "\r\n";
      TStringStream Stream(S);
      G->LoadCellsFromStream(&Stream);
      AddField("extra");
      for (const std::string& Id : Shown) M.Records[Id]["extra"] = "e" + Id;
      break;
    }
    case TImport::CsvReplace:
      G->ImportCsv(Write("new.csv", Csv), false, -1);
      AddField("extra");
      ReplaceShown(New);
      break;
    case TImport::Sheet: {
      std::string Rows;
      for (size_t k = 0; k < New.size(); ++k) {
        Rows += "<row r=\"" + std::to_string(k + 1) + "\">";
        const char* Fields[] = {"id", "key", "value", "extra"};
        for (int c = 0; c < 4; ++c)
          Rows += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(k + 1) +
                  "\" t=\"inlineStr\"><is><t>" + New[k].at(Fields[c]) + "</t></is></c>";
        Rows += "</row>";
      }
      G->ImportExcelFile(Write("new.xlsx", workbook::Zip(workbook::XlsxParts(Rows))));
      AddField("extra");
      ReplaceShown(New);
      break;
    }
  }
  ExpectRecordModel(G, M, Step);
  // The footer's right cell written: it takes the text itself, no record changes.
  G->SetCells(M.ColOf("right"), G->GetRowCount() - 1, "written");
  M.FooterTexts["right"] = {"written"};
  ExpectRecordModel(G, M, Step + ", footer's right cell written");
  // Every record back in view.
  G->SetFilterActive(false);
  G->ExpandAllNodes();
  G->UnHideAllRows();
  M.Hidden.clear();
  ExpectRecordModel(G, M, Step + ", all in view again");
}

// A block of the whole grid (its fixed cells left out) copied and pasted at a cell: the grid is
// emptied and every record lands at its source place plus the target, each pasted column with its
// own width and each row with its own height, wherever the target lies.
TEST_F(RecordStepsTest, AFullGridBlockKeepsEachRecordAndSizeWhereverItLands) {
  const TPoint Targets[] = {{0, 0}, {1, 1}, {2, 0}, {0, 3}, {2, 3}};
  const Integer Widths[] = {30, 50, 70, 90}, Heights[] = {18, 26, 34, 20, 28, 24};
  for (const TPoint T : Targets) {
    const std::string Step = "pasted at " + std::to_string(T.X) + "," + std::to_string(T.Y);
    SCOPED_TRACE(Step);
    ResetClipboard();
    delete G;
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetColCount(4);
    G->SetRowCount(6);
    G->SetSaveFixedCells(false);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    G->GetNavigation()->SetAllowFmtClipboard(true);
    G->GetNavigation()->SetAllowClipboardColGrow(true);
    G->GetNavigation()->SetAllowClipboardRowGrow(true);
    M = TRecordModel{};
    M.Fields = {"id", "key", "value"};
    for (int c = 0; c < 4; ++c) G->SetColWidths(c, Widths[c]);
    for (int r = 0; r < 6; ++r) G->SetRowHeights(r, Heights[r]);
    for (int n = 1; n <= 5; ++n) {
      const std::string Id = "id" + std::to_string(n);
      M.Records[Id] = {{"id", Id}, {"key", "k" + std::to_string(n)}, {"value", "v" + std::to_string(n)}};
      M.Order.push_back(Id);
      for (const std::string& F : M.Fields) G->SetCells(M.ColOf(F), n, M.Records[Id][F]);
    }
    G->SetSelection(TGridRect{1, 1, 3, 5});
    G->CopyToClipboard();
    // Sized otherwise since the copy.
    for (int c = 0; c < 4; ++c) G->SetColWidths(c, 64);
    for (int r = 0; r < 6; ++r) G->SetRowHeights(r, 22);
    G->SetSelection(TGridRect{T.X, T.Y, T.X, T.Y});
    G->PasteFromClipboard();
    // The records moved right by the target's column, down by its row.
    for (int k = 0; k < T.X; ++k) {
      M.Fields.insert(M.Fields.begin(), "pad" + std::to_string(k));
      for (auto& [Id, R] : M.Records) R["pad" + std::to_string(k)] = "";
    }
    ExpectRecordModel(G, M, Step);
    EXPECT_EQ(G->GetCells(T.X + 1, T.Y + 1), "id1");
    EXPECT_EQ(G->GetColCount(), T.X + 4);
    EXPECT_EQ(G->GetRowCount(), T.Y + 6);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(G->GetColWidths(T.X + c), Widths[c]) << "pasted column " << c;
    for (int r = 0; r < 6; ++r) EXPECT_EQ(G->GetRowHeights(T.Y + r), Heights[r]) << "pasted row " << r;
    // The grid's own columns and rows before the target keep their sizes.
    for (int c = 0; c < T.X; ++c) EXPECT_EQ(G->GetColWidths(c), 64) << "column " << c;
    for (int r = 0; r < T.Y; ++r) EXPECT_EQ(G->GetRowHeights(r), 22) << "row " << r;
  }
  ResetClipboard();
}

}  // namespace
