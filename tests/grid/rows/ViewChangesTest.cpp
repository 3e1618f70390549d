// Changes of the view (a filter, hidden rows, a contracted node, grouping, sub-grouping) over
// records with a merged area, two fixed rows and two footers, applied and taken back in every
// order: after each step every record keeps its cells, the records shown are those in view in
// their order, the merged area is whole whenever its records are, and the fixed rows and footers
// keep their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/RecordModel.h"
#include "platform/framework/Forms.h"

namespace {

class ViewChangesTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 500);
    Form->Show();
  }
  void TearDown() override { ResetApplication(); }
  // id1 .. id8 under two fixed rows and above two footers, keys in column 2; the values of id4,
  // id5 and id6 merged.
  void NewGrid() {
    delete G;
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 480, 480);
    M = TRecordModel{};
    M.Fields = {"id", "key", "sub", "value"};
    const char* Keys = "BABAAABA";
    const char* Subs = "xxyyyyxx";
    G->SetColCount(5);
    G->SetRowCount(12);
    G->SetFixedRows(2);
    G->SetFixedFooters(2);
    for (int c = 1; c <= 4; ++c) {
      const std::string& F = M.Fields[static_cast<size_t>(c - 1)];
      for (int k = 0; k < 2; ++k) {
        M.FixedTexts[F].push_back("h" + std::to_string(k) + F);
        M.FooterTexts[F].push_back("f" + std::to_string(k) + F);
        G->SetCells(c, k, M.FixedTexts[F].back());
        G->SetCells(c, 10 + k, M.FooterTexts[F].back());
      }
    }
    for (int n = 1; n <= 8; ++n) {
      const std::string Id = "id" + std::to_string(n);
      M.Records[Id] = {{"id", Id},
                       {"key", std::string(1, Keys[n - 1])},
                       {"sub", std::string(1, Subs[n - 1])},
                       {"value", "v" + std::to_string(n)}};
      M.Order.push_back(Id);
      for (int c = 1; c <= 4; ++c) G->SetCells(c, n + 1, M.Records[Id][M.Fields[static_cast<size_t>(c - 1)]]);
    }
    G->MergeCells(4, 5, 1, 3);
    M.Areas.push_back({"value", {"id4", "id5", "id6"}});
  }
  int RowOf(const std::string& Id) {
    for (int r = 0; r < G->GetRowCount(); ++r)
      if (G->GetCells(1, r) == Id) return r;
    return -1;
  }
  int RealRowOf(const std::string& Id) {
    for (int r = 0; r < G->GetRowCount() + G->NumHiddenRows(); ++r)
      if (G->GetCellByRealRow(1, r) == Id) return r;
    return -1;
  }
  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
  TRecordModel M;
};

// A change of the view, what it does to the grid and to the model, and how it is taken back.
struct TViewChange {
  const char* Name;
  std::function<void(ViewChangesTest&)> Apply, Remove;
  std::function<void(ViewChangesTest&)> Applied, Removed;
};

// Grouping sorts the records by their keys (every record, in view or not), equal keys in the
// sort's own order: the model takes the grid's order once it is seen to be sorted.
void TakeKeyOut(ViewChangesTest& T) {
  std::vector<std::string> Order;
  for (int r = 0; r < T.G->GetRowCount() + T.G->NumHiddenRows(); ++r)
    if (const std::string Id = T.G->GetCellByRealRow(1, r); IsRecordId(Id)) Order.push_back(Id);
  TRecordModel& M = T.M;
  EXPECT_TRUE(std::is_permutation(Order.begin(), Order.end(), M.Order.begin(), M.Order.end()));
  EXPECT_TRUE(std::is_sorted(Order.begin(), Order.end(), [&](const std::string& A, const std::string& B) {
    return M.Records[A]["key"] < M.Records[B]["key"];
  })) << "sorted by the keys";
  if (std::is_permutation(Order.begin(), Order.end(), M.Order.begin(), M.Order.end())) M.Order = Order;
  std::erase(M.Fields, std::string("key"));
}
void PutKeyBack(ViewChangesTest& T) { T.M.Fields.insert(T.M.Fields.begin() + 1, "key"); }

const std::vector<TViewChange>& Changes() {
  static const std::vector<TViewChange> C = {
      // A filter shows every row again when it goes, also rows hidden otherwise.
      {"filter",
       [](ViewChangesTest& T) {
         TFilterData* F = T.G->GetFilter()->Add();
         F->SetColumn(1);
         F->SetCondition("!id3");
         T.G->SetFilterActive(true);
       },
       [](ViewChangesTest& T) { T.G->SetFilterActive(false); }, [](ViewChangesTest& T) { T.M.Hidden.insert("id3"); },
       [](ViewChangesTest& T) { T.M.Hidden.clear(); }},
      {"hidden row",
       [](ViewChangesTest& T) {
         const int R = T.G->RealRowOf(T.RowOf("id5"));
         T.G->HideRows(R, R);
       },
       [](ViewChangesTest& T) {
         const int R = T.RealRowOf("id5");
         T.G->UnHideRows(R, R);
       },
       [](ViewChangesTest& T) { T.M.Hidden.insert("id5"); }, [](ViewChangesTest& T) { T.M.Hidden.erase("id5"); }},
      {"contracted node",
       [](ViewChangesTest& T) {
         const int R = T.G->RealRowOf(T.RowOf("id7"));
         T.G->AddNode(R, 2);
         T.G->ContractNode(R);
       },
       [](ViewChangesTest& T) {
         const int R = T.G->RealRowOf(T.RowOf("id7"));
         T.G->ExpandNode(R);
         T.G->RemoveNode(R);
       },
       [](ViewChangesTest& T) { T.M.Hidden.insert("id8"); }, [](ViewChangesTest& T) { T.M.Hidden.erase("id8"); }},
      {"grouping", [](ViewChangesTest& T) { T.G->GroupByColumn(2); },
       [](ViewChangesTest& T) { T.G->RemoveGrouping(); }, TakeKeyOut, PutKeyBack},
      {"sub-grouping",
       [](ViewChangesTest& T) {
         T.G->GroupByColumn(2);
         T.G->SubGroupByColumn(2);
       },
       [](ViewChangesTest& T) { T.G->RemoveGrouping(); },
       [](ViewChangesTest& T) {
         TakeKeyOut(T);
         T.M.Emptied.insert("sub");
       },
       [](ViewChangesTest& T) {
         PutKeyBack(T);
         T.M.Emptied.erase("sub");
       }},
  };
  return C;
}

// A grouping takes the outline over: it is not combined with another outline.
bool Combinable(const std::vector<size_t>& Set) {
  int Outlines = 0;
  for (size_t i : Set) Outlines += std::string(Changes()[i].Name) != "filter" && std::string(Changes()[i].Name) != "hidden row"
                                       ? 1
                                       : 0;
  return Outlines <= 1;
}

// The sets of changes combined, each a test of its own: the table runs in parallel.
const std::vector<std::vector<size_t>>& Combinations() {
  static std::vector<std::vector<size_t>> All;
  if (!All.empty()) return All;
  const size_t N = Changes().size();
  for (unsigned Mask = 1; Mask < (1u << N); ++Mask) {
    std::vector<size_t> Set;
    for (size_t i = 0; i < N; ++i)
      if (Mask & (1u << i)) Set.push_back(i);
    if (Set.size() <= 3 && Combinable(Set)) All.push_back(Set);
  }
  return All;
}

class ViewChangesInEveryOrder : public ViewChangesTest, public ::testing::WithParamInterface<size_t> {};

std::string CombinationName(const ::testing::TestParamInfo<size_t>& Info) {
  std::string N;
  for (size_t i : Combinations()[Info.param])
    for (const char C : std::string(Changes()[i].Name) + " ")
      if (isalnum(static_cast<unsigned char>(C))) N += C;
      else if (C == ' ' && !N.empty() && N.back() != '_') N += '_';
  if (!N.empty() && N.back() == '_') N.pop_back();
  return N;
}

INSTANTIATE_TEST_SUITE_P(Changes, ViewChangesInEveryOrder, ::testing::Range(size_t(0), Combinations().size()),
                         CombinationName);

TEST_P(ViewChangesInEveryOrder, EveryRecordStaysWhole) {
  const std::vector<size_t> Set = Combinations()[GetParam()];
  std::vector<size_t> On = Set;
  do {
    std::vector<size_t> Off = Set;
    do {
      NewGrid();
      std::string Steps;
      ExpectRecordModel(G, M, "start");
      auto Step = [&](const TViewChange& C, bool Apply) {
        Steps += std::string(Steps.empty() ? "" : ", ") + (Apply ? "+" : "-") + C.Name;
        (Apply ? C.Apply : C.Remove)(*this);
        (Apply ? C.Applied : C.Removed)(*this);
        ExpectRecordModel(G, M, Steps);
      };
      for (size_t i : On) Step(Changes()[i], true);
      for (size_t i : Off) Step(Changes()[i], false);
      if (HasFailure()) return;
    } while (std::next_permutation(Off.begin(), Off.end()));
  } while (std::next_permutation(On.begin(), On.end()));
}

}  // namespace
