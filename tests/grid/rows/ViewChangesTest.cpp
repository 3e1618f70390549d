// Changes of the view (a filter, hidden rows, contracted nodes, grouping, sub-grouping) over
// records with a merged area, two fixed rows and two footers, applied and taken back in every
// order: after each step every record keeps its cells, the records shown are those in view in
// their order, the merged area is whole whenever its records are, and the fixed rows and footers
// keep their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/RecordModel.h"
#include "platform/framework/Forms.h"
#include "support/GridFormFixture.h"

namespace {

class ViewChangesTest : public ShownFormTest {
 public:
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
  int RowOf(const std::string& Id) const { return ShownRowOfRecord(G, Id); }
  int RealRowOf(const std::string& Id) const { return RealRowOfRecord(G, Id); }
  // Why records are out of view: the filter, a hide, a contracted node's block.
  std::set<std::string> Filtered, HiddenRows, NodeOut;
  void Sync() {
    M.Hidden = Filtered;
    M.Hidden.insert(HiddenRows.begin(), HiddenRows.end());
    M.Hidden.insert(NodeOut.begin(), NodeOut.end());
  }
  // A node contracting hides the records of its block still in view; expanding shows only those.
  void Contract(const std::vector<std::string>& Block) {
    for (const std::string& Id : Block)
      if (!M.Hidden.count(Id)) NodeOut.insert(Id);
  }
  TAdvStringGrid* G = nullptr;
  TRecordModel M;
  std::set<std::string> Active;  // the changes applied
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
         FilterRecords(T.G, "!id3");
       },
       [](ViewChangesTest& T) { T.G->SetFilterActive(false); },
       // A record a contracted node hid is tested when the node expands.
       [](ViewChangesTest& T) { T.Filtered.insert("id3"); },
       [](ViewChangesTest& T) {
         T.Filtered.clear();
         T.HiddenRows.clear();
         T.NodeOut.clear();
         // The nodes say so: none is contracted over rows in view.
         for (int r = 0; r < T.G->GetRowCount(); ++r) EXPECT_FALSE(T.G->IsNodeContracted(r)) << "row " << r;
       }},
      // Hiding a row that a node's block hid already keeps it out when the node expands.
      {"hidden row",
       [](ViewChangesTest& T) {
         const int R = T.RealRowOf("id5");
         T.G->HideRows(R, R);
       },
       [](ViewChangesTest& T) {
         const int R = T.RealRowOf("id5");
         T.G->UnHideRows(R, R);
       },
       [](ViewChangesTest& T) {
         T.HiddenRows.insert("id5");
         T.NodeOut.erase("id5");
       },
       [](ViewChangesTest& T) {
         T.HiddenRows.erase("id5");
         T.NodeOut.erase("id5");
       }},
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
       [](ViewChangesTest& T) { T.Contract({"id8"}); }, [](ViewChangesTest& T) { T.NodeOut.erase("id8"); }},
      // A node whose block holds the row hidden otherwise: expanding it leaves that row out. Its
      // records are neighbours in every order, grouped or sub-grouped or not: it stays through them.
      {"node over id5",
       [](ViewChangesTest& T) {
         const int R = T.RealRowOf("id4");
         T.G->AddNode(R, 2);
         T.G->ContractNode(R);
       },
       [](ViewChangesTest& T) {
         const int R = T.RealRowOf("id4");
         EXPECT_TRUE(T.G->IsNode(T.G->DisplayRowOf(R))) << "id4's node kept";
         T.G->ExpandNode(R);
         T.G->RemoveNode(R);
       },
       [](ViewChangesTest& T) { T.Contract({"id5"}); }, [](ViewChangesTest& T) { T.NodeOut.erase("id5"); }},
      // Every node contracted (the groups too) and expanded again: rows out of view otherwise
      // stay out, and a group hides its own records only.
      {"all contracted", [](ViewChangesTest& T) { T.G->ContractAllNodes(); },
       [](ViewChangesTest& T) { T.G->ExpandAllNodes(); },
       [](ViewChangesTest& T) {
         T.NodeOut.clear();
         T.Sync();
         if (T.Active.count("grouping") || T.Active.count("sub-grouping")) {
           std::vector<std::string> All;
           for (const auto& [Id, R] : T.M.Records) All.push_back(Id);
           T.Contract(All);
         }
         if (T.Active.count("contracted node")) T.Contract({"id8"});
         if (T.Active.count("node over id5")) T.Contract({"id5"});
       },
       [](ViewChangesTest& T) { T.NodeOut.clear(); }},
      // Grouping and ungrouping expand every node.
      {"grouping", [](ViewChangesTest& T) { T.G->GroupByColumn(2); },
       [](ViewChangesTest& T) { T.G->RemoveGrouping(); },
       [](ViewChangesTest& T) {
         TakeKeyOut(T);
         T.NodeOut.clear();
       },
       [](ViewChangesTest& T) {
         PutKeyBack(T);
         T.NodeOut.clear();
       }},
      {"sub-grouping",
       [](ViewChangesTest& T) {
         T.G->GroupByColumn(2);
         T.G->SubGroupByColumn(2);
       },
       [](ViewChangesTest& T) { T.G->RemoveGrouping(); },
       [](ViewChangesTest& T) {
         TakeKeyOut(T);
         T.M.Emptied.insert("sub");
         T.NodeOut.clear();
       },
       [](ViewChangesTest& T) {
         PutKeyBack(T);
         T.M.Emptied.erase("sub");
         T.NodeOut.clear();
       }},
  };
  return C;
}

// One grouping at a time. The node over id7 reaches the footers once id7 ends its group; a
// node's row out of view inside a contracted group is not where its real row says.
bool Combinable(const std::vector<size_t>& Set) {
  std::set<std::string> S;
  for (size_t i : Set) S.insert(Changes()[i].Name);
  const bool Grouped = S.count("grouping") || S.count("sub-grouping");
  return !(S.count("grouping") && S.count("sub-grouping")) && !(Grouped && S.count("contracted node")) &&
         !(Grouped && S.count("node over id5") && S.count("all contracted"));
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
      Filtered.clear(), HiddenRows.clear(), NodeOut.clear(), Active.clear();
      std::string Steps;
      ExpectRecordModel(G, M, "start");
      auto Step = [&](const TViewChange& C, bool Apply) {
        Steps += std::string(Steps.empty() ? "" : ", ") + (Apply ? "+" : "-") + C.Name;
        (Apply ? C.Apply : C.Remove)(*this);
        if (Apply) Active.insert(C.Name);
        else Active.erase(C.Name);
        (Apply ? C.Applied : C.Removed)(*this);
        Sync();
        ExpectRecordModel(G, M, Steps);
      };
      for (size_t i : On) Step(Changes()[i], true);
      for (size_t i : Off) Step(Changes()[i], false);
      if (HasFailure()) return;
    } while (std::next_permutation(Off.begin(), Off.end()));
  } while (std::next_permutation(On.begin(), On.end()));
}

}  // namespace

// Each group contracted alone hides exactly its own records, and expanded shows them again but
// for id3, whether the filter or a hide took id3 out before the grouping or after it.
TEST_F(ViewChangesTest, AGroupContractsItsOwnRecords) {
  const struct {
    const char* Name;
    bool Filter, Before;
  } Cases[] = {{"filter before", true, true}, {"filter after", true, false},
               {"hide before", false, true}, {"hide after", false, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewGrid();
    auto Out = [&] {
      if (!C.Filter) {
        G->HideRow(RealRowOf("id3"));
        return;
      }
      G->GetFilter()->Add()->SetColumn(1);
      G->GetFilter()->GetItems(0)->SetCondition("!id3");
      G->SetFilterActive(true);
    };
    if (C.Before) Out();
    G->GroupByColumn(2);
    if (!C.Before) Out();
    for (const std::string Key : {"A", "B"}) {
      SCOPED_TRACE(Key);
      int H = -1;
      for (int r = 0; r < G->GetRowCount(); ++r)
        if (G->IsNode(r) && G->GetCells(1, r) == Key) H = r;
      ASSERT_GE(H, 0);
      std::vector<std::string> Want;
      for (int r = 0; r < G->GetRowCount() + G->NumHiddenRows(); ++r)
        if (const std::string Id = G->GetCellByRealRow(1, r); IsRecordId(Id) && Id != "id3" && M.Records[Id]["key"] != Key)
          Want.push_back(Id);
      auto Shown = [&] {
        std::vector<std::string> S;
        for (int r = 0; r < G->GetRowCount(); ++r)
          if (IsRecordId(G->GetCells(1, r))) S.push_back(G->GetCells(1, r));
        return S;
      };
      const std::vector<std::string> Expanded = Shown();
      G->ContractNode(G->RealRowOf(H));
      EXPECT_EQ(Shown(), Want);
      EXPECT_EQ(G->GetCells(1, G->GetRowCount() - 2), "f0id") << "the footers stay";
      G->ExpandNode(G->RealRowOf(H));
      EXPECT_EQ(Shown(), Expanded);
      EXPECT_EQ(Expanded.size(), M.Records.size() - 1) << "every record but id3";
    }
  }
}

// A node operation given the real row of a row out of view leaves the node shown in its place
// (the next row in view) as it is.
TEST_F(ViewChangesTest, ANodeOperationOnARowOutOfViewTouchesNoOtherNode) {
  const struct {
    const char* Name;
    std::function<void(TAdvStringGrid*, int)> Op;
  } Cases[] = {{"contract", [](TAdvStringGrid* G, int R) { G->ContractNode(R); }},
               {"expand", [](TAdvStringGrid* G, int R) { G->ExpandNode(R); }},
               {"remove", [](TAdvStringGrid* G, int R) { G->RemoveNode(R); }},
               {"add", [](TAdvStringGrid* G, int R) { G->AddNode(R, 3); }}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewGrid();
    // id4 a node of its own, out of view; id5 heads id5 and id6.
    G->AddNode(RealRowOf("id4"), 1);
    G->AddNode(RealRowOf("id5"), 2);
    G->HideRow(RealRowOf("id4"));
    if (std::string(C.Name) == "expand") G->ContractNode(RealRowOf("id5"));
    const bool Contracted = G->IsNodeContracted(RowOf("id5"));
    const int Rows = G->GetRowCount();
    C.Op(G, RealRowOf("id4"));
    ASSERT_GE(RowOf("id5"), 0);
    EXPECT_TRUE(G->IsNode(RowOf("id5")));
    EXPECT_EQ(G->GetNodeSpan(RowOf("id5")), 2);
    EXPECT_EQ(G->IsNodeContracted(RowOf("id5")), Contracted);
    EXPECT_EQ(G->GetRowCount(), Rows);
  }
}
