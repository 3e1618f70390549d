// Undoing sorts while rows come and go from view: filters, hidden rows, contracted nodes and
// grouping applied and removed in different orders around the sorts. After each step every
// record (an id, its key, its group) is checked against a model of the records: its cells, its
// place among the stored rows, whether it is out of view, and the order shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"

namespace {

struct TRec {
  std::string Key, Group;
};

// What the grid should hold: the records in stored order (rows out of view counted), those out
// of view, the order to go back to, and the nodes with their spans.
struct TOrderModel {
  std::map<std::string, TRec> Recs;
  std::vector<std::string> Stored, Original;
  std::set<std::string> Hidden, Contracted;
  std::map<std::string, std::set<std::string>> HiddenBy;  // the records each contracted node took out of view
  std::map<std::string, int> Nodes;
  bool Grouped = false;

  size_t At(const std::string& Id) const { return std::find(Stored.begin(), Stored.end(), Id) - Stored.begin(); }
  // The records in view, ordered by Less among themselves; a contracted node takes the records
  // out of view in its block along, right behind it; other records out of view keep their places.
  void SortShown(const std::function<bool(const std::string&, const std::string&)>& Less) {
    std::vector<size_t> Slots;
    std::vector<std::vector<std::string>> Units;
    for (size_t i = 0; i < Stored.size(); ++i) {
      if (Hidden.count(Stored[i])) continue;
      Units.push_back({Stored[i]});
      Slots.push_back(i);
      const size_t End = Contracted.count(Stored[i]) ? i + static_cast<size_t>(Nodes.at(Stored[i])) : i + 1;
      for (; i + 1 < std::min(End, Stored.size()) && Hidden.count(Stored[i + 1]); ++i)
        Units.back().push_back(Stored[i + 1]), Slots.push_back(i + 1);
    }
    std::stable_sort(Units.begin(), Units.end(), [&](const auto& A, const auto& B) { return Less(A[0], B[0]); });
    size_t k = 0;
    for (const auto& U : Units)
      for (const auto& Id : U) Stored[Slots[k++]] = Id;
  }
  std::function<bool(const std::string&, const std::string&)> ByKey(bool Asc) const {
    return [this, Asc](const std::string& A, const std::string& B) {
      return Asc ? Recs.at(A).Key < Recs.at(B).Key : Recs.at(B).Key < Recs.at(A).Key;
    };
  }
};

class SortUndoTest : public ::testing::Test {
 public:
  // Records id1 .. id6 below a fixed row: id in column 1, key in column 2, group in column 3;
  // column 0 is left to node glyphs.
  void SetUp() override {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(4);
    G->SetRowCount(7);
    const char* Keys = "ecabfd";
    for (int i = 1; i <= 6; ++i) {
      const std::string Id = "id" + std::to_string(i);
      M.Recs[Id] = {std::string(1, Keys[i - 1]), i % 2 ? "g1" : "g2"};
      M.Stored.push_back(Id);
      Put(i, Id);
    }
    M.Original = M.Stored;
  }
  void Put(Integer Row, const std::string& Id) {
    G->SetCells(1, Row, Id);
    G->SetCells(2, Row, M.Recs[Id].Key);
    G->SetCells(3, Row, M.Recs[Id].Group);
  }
  Integer RealOf(const std::string& Id) const {
    for (Integer r = 0; r < G->GetRowCount() + G->NumHiddenRows(); ++r)
      if (const auto* R = G->StoredRow(r))
        if (TStringGrid::RowText(*R, 1) == Id) return r;
    ADD_FAILURE() << Id << " is gone";
    return 0;
  }
  Integer ShownOf(const std::string& Id) const { return G->MapRealToDisplayRow(RealOf(Id)); }

  // Every stored row holding a record, in order, against the model; then the rows in view.
  void Check(const std::string& What) const {
    std::vector<std::string> Ids, Shown, WantShown;
    for (Integer r = 0; r < G->GetRowCount() + G->NumHiddenRows(); ++r) {
      const auto* R = G->StoredRow(r);
      const std::string Id = R ? TStringGrid::RowText(*R, 1) : "";
      if (Id.rfind("id", 0) != 0) continue;
      Ids.push_back(Id);
      ASSERT_TRUE(M.Recs.count(Id)) << What << ": " << Id << " was never there";
      EXPECT_EQ(G->IsHiddenRow(r), M.Hidden.count(Id) == 1) << What << ": " << Id << " out of view";
      EXPECT_EQ(TStringGrid::RowText(*R, 2), M.Recs.at(Id).Key) << What << ": key of " << Id;
      EXPECT_EQ(TStringGrid::RowText(*R, 3), M.Grouped ? "" : M.Recs.at(Id).Group) << What << ": group of " << Id;
    }
    EXPECT_EQ(Ids, M.Stored) << What;
    for (Integer d = 0; d < G->GetRowCount(); ++d)
      if (G->GetCells(1, d).rfind("id", 0) == 0) Shown.push_back(G->GetCells(1, d));
    for (const auto& Id : M.Stored)
      if (!M.Hidden.count(Id)) WantShown.push_back(Id);
    EXPECT_EQ(Shown, WantShown) << What;
  }

  std::unique_ptr<TAdvStringGrid> G;
  TOrderModel M;
};

// One step on the grid and the same step on the model.
struct TStep {
  std::string Name;
  std::function<void(SortUndoTest&, TAdvStringGrid&, TOrderModel&)> Run;
};

class SortUndoSteps : public SortUndoTest {
 public:
  static TStep Sort(bool Asc) {
    return {Asc ? "sort" : "sort down", [Asc](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.GetSortSettings()->SetDirection(Asc ? sdAscending : sdDescending);
              G.SortByColumn(2);
              M.SortShown(M.ByKey(Asc));
            }};
  }
  static TStep SortChildren(bool Asc) {
    return {"sort children", [Asc](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.GetSortSettings()->SetDirection(Asc ? sdAscending : sdDescending);
              G.SortNodeChildren(-1, 2);
              for (const auto& [Id, Span] : M.Nodes) {
                const auto B = M.Stored.begin() + static_cast<long>(M.At(Id)) + 1;
                std::stable_sort(B, B + Span - 1, M.ByKey(Asc));
              }
            }};
  }
  static TStep Restore() {
    return {"restore", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.RestoreOriginalOrder();
              M.Stored = M.Original;
            }};
  }
  static TStep FilterOn() {
    return {"filter on", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.GetFilter()->Clear();
              TFilterData* F = G.GetFilter()->Add();
              F->SetColumn(3);
              F->SetCondition("g1");
              G.SetFilterActive(true);
              for (const auto& Id : M.Stored)
                if (M.Recs[Id].Group != "g1") M.Hidden.insert(Id);
            }};
  }
  static TStep FilterOff() {
    return {"filter off", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.SetFilterActive(false);
              M.Hidden.clear();
            }};
  }
  static TStep Hide(const std::string& Id) {
    return {"hide " + Id, [Id](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.HideRow(T.RealOf(Id));
              M.Hidden.insert(Id);
            }};
  }
  static TStep ShowAll() {
    return {"show all", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.UnHideAllRows();
              M.Hidden.clear();
            }};
  }
  static TStep Node(const std::string& Id, int Span) {
    return {"node " + Id, [Id, Span](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.AddNode(T.RealOf(Id), Span);
              M.Nodes[Id] = Span;
            }};
  }
  // Contracting hides the node's next rows in view; expanding shows the rows that contracting
  // hid, wherever a sort carried them meanwhile.
  static TStep Contract(const std::string& Id) {
    return {"contract " + Id, [Id](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.ContractNode(T.RealOf(Id));
              if (!M.Contracted.insert(Id).second) return;
              int Left = M.Nodes[Id] - 1;
              for (size_t i = M.At(Id) + 1; i < M.Stored.size() && Left > 0; ++i)
                if (M.Hidden.insert(M.Stored[i]).second) --Left, M.HiddenBy[Id].insert(M.Stored[i]);
            }};
  }
  static TStep Expand(const std::string& Id) {
    return {"expand " + Id, [Id](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.ExpandNode(T.RealOf(Id));
              if (!M.Contracted.erase(Id)) return;
              for (const std::string& Child : M.HiddenBy[Id]) M.Hidden.erase(Child);
              M.HiddenBy.erase(Id);
            }};
  }
  static TStep Remove(const std::string& Id) {
    return {"remove " + Id, [Id](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.RemoveRows(T.ShownOf(Id), 1);
              for (auto* L : {&M.Stored, &M.Original}) L->erase(std::find(L->begin(), L->end(), Id));
              M.Hidden.erase(Id);
            }};
  }
  // A record inserted above Before goes back after the record stored above it.
  static TStep Insert(const std::string& Id, const std::string& Before) {
    return {"insert " + Id, [Id, Before](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              const Integer At = T.ShownOf(Before);
              G.InsertRows(At, 1);
              M.Recs[Id] = {"c" + Id, "g1"};
              T.Put(At, Id);
              const size_t P = M.At(Before);
              const auto O = P == 0 ? M.Original.begin()
                                    : std::find(M.Original.begin(), M.Original.end(), M.Stored[P - 1]) + 1;
              M.Original.insert(O, Id);
              M.Stored.insert(M.Stored.begin() + static_cast<long>(P), Id);
            }};
  }
  // A row added at the end by the row count follows the last record.
  static TStep Append(const std::string& Id) {
    return {"append " + Id, [Id](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.SetRowCount(G.GetRowCount() + 1);
              M.Recs[Id] = {"c" + Id, "g1"};
              T.Put(G.GetRowCount() - 1, Id);
              M.Original.insert(std::find(M.Original.begin(), M.Original.end(), M.Stored.back()) + 1, Id);
              M.Stored.push_back(Id);
            }};
  }
  static TStep Swap(const std::string& A, const std::string& B) {
    return {"swap " + A + " " + B, [A, B](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.SwapRows(T.ShownOf(A), T.ShownOf(B));
              std::swap(M.Stored[M.At(A)], M.Stored[M.At(B)]);
            }};
  }
  // The row lands where Where stands (all rows in view).
  static TStep Move(const std::string& Id, const std::string& Where) {
    return {"move " + Id, [Id, Where](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              G.MoveRow(T.ShownOf(Id), T.ShownOf(Where));
              const long To = static_cast<long>(M.At(Where));
              M.Stored.erase(M.Stored.begin() + static_cast<long>(M.At(Id)));
              M.Stored.insert(M.Stored.begin() + To, Id);
            }};
  }
  // Every record replaced by the same records (all in view) in a new order, which is then the
  // order to go back to: from a text stream the grid wrote, from a CSV file, or typed in again
  // after the cells were cleared.
  enum TReload { ByStream, ByCsv, ByClearing };
  static TStep Reload(TReload How) {
    const char* Names[] = {"reload from a stream", "import a CSV file", "clear and fill again"};
    return {Names[How], [How](SortUndoTest& T, TAdvStringGrid& G, TOrderModel& M) {
              if (How == ByStream) {
                TMemoryStream S;
                G.SaveCellsToStream(&S);
                S.SetPosition(0);
                G.LoadCellsFromStream(&S);
              } else {
                std::reverse(M.Stored.begin(), M.Stored.end());
                std::string Csv = ",,,\n";
                for (const auto& Id : M.Stored) Csv += "," + Id + "," + M.Recs[Id].Key + "," + M.Recs[Id].Group + "\n";
                if (How == ByCsv) {
                  const std::string Path = ::testing::TempDir() + "sort-undo-reload.csv";
                  std::ofstream(Path, std::ios::binary) << Csv;
                  G.ImportCsvFile(Path);
                  std::remove(Path.c_str());
                } else {
                  G.ClearNormalCells();
                  for (size_t i = 0; i < M.Stored.size(); ++i) T.Put(static_cast<Integer>(i) + 1, M.Stored[i]);
                }
              }
              M.Original = M.Stored;
            }};
  }
  static TStep Group() {
    return {"group", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.GetSortSettings()->SetDirection(sdAscending);
              G.GroupByColumn(3);
              M.SortShown([&M](const std::string& A, const std::string& B) { return M.Recs[A].Group < M.Recs[B].Group; });
              M.Grouped = true;
            }};
  }
  static TStep Ungroup() {
    return {"ungroup", [](SortUndoTest&, TAdvStringGrid& G, TOrderModel& M) {
              G.RemoveGrouping();
              M.Grouped = false;
              M.Hidden.clear();
            }};
  }
};

TEST_F(SortUndoSteps, UndoingSortsPutsEveryRecordBackWhateverCameAndWentFromView) {
  using S = SortUndoSteps;
  const std::vector<std::pair<const char*, std::vector<TStep>>> Cases = {
      {"filtered while sorting", {S::FilterOn(), S::Sort(true), S::FilterOff(), S::Restore()}},
      {"filtered while restoring", {S::Sort(true), S::FilterOn(), S::Restore(), S::FilterOff()}},
      {"filter changes between sorts",
       {S::FilterOn(), S::Sort(false), S::FilterOff(), S::Sort(true), S::FilterOn(), S::Restore(), S::FilterOff()}},
      {"hidden while sorting", {S::Hide("id3"), S::Hide("id5"), S::Sort(true), S::ShowAll(), S::Restore()}},
      {"hidden while restoring", {S::Sort(false), S::Hide("id2"), S::Restore(), S::ShowAll()}},
      {"node contracted while restoring",
       {S::Node("id2", 3), S::Sort(false), S::Contract("id2"), S::Restore(), S::Expand("id2")}},
      {"node contracted while sorting",
       {S::Node("id2", 3), S::Contract("id2"), S::Sort(true), S::Expand("id2"), S::Restore()}},
      {"node children sorted, then contracted",
       {S::Node("id2", 4), S::SortChildren(true), S::SortChildren(false), S::Contract("id2"), S::Restore(),
        S::Expand("id2")}},
      {"grouped and ungrouped", {S::Sort(false), S::Group(), S::Ungroup(), S::Restore()}},
      {"grouped, then filtered", {S::Group(), S::Ungroup(), S::FilterOn(), S::Restore(), S::FilterOff()}},
      {"removed while filtered", {S::Sort(true), S::FilterOn(), S::Remove("id3"), S::Restore(), S::FilterOff()}},
      {"removed after the filter", {S::FilterOn(), S::Sort(false), S::FilterOff(), S::Remove("id2"), S::Restore()}},
      {"moved among sorted rows", {S::Sort(false), S::Move("id1", "id6"), S::Move("id4", "id3"), S::Restore()}},
      {"appended, then swapped", {S::Sort(false), S::Append("id7"), S::Swap("id7", "id2"), S::Restore()}},
      {"inserted among sorted rows", {S::Sort(false), S::Insert("id7", "id3"), S::Restore()}},
      {"reloaded from a stream after a sort", {S::Sort(false), S::Reload(S::ByStream), S::Restore()}},
      {"imported after a sort, then sorted", {S::Sort(true), S::Reload(S::ByCsv), S::Sort(false), S::Restore()}},
      {"cleared and filled after a sort", {S::Sort(false), S::Reload(S::ByClearing), S::Restore()}},
      {"inserted, then sorted again",
       {S::Hide("id4"), S::Sort(true), S::Insert("id7", "id5"), S::Sort(false), S::ShowAll(), S::Restore()}},
  };
  for (const auto& [Name, Steps] : Cases) {
    M = TOrderModel();
    SetUp();
    std::string What = Name;
    for (const auto& St : Steps) {
      St.Run(*this, *G, M);
      What += ", " + St.Name;
      Check(What);
    }
  }
}

}  // namespace
