#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>

using namespace tbcore;

namespace {

class DockPanelTest : public ToolBarFixture {
 protected:
  // A toolbar of three fixed 24 x 24 buttons without handle: 85 long, 28 thick.
  TAdvToolBar* NewToolBar(TWinControl* Parent = nullptr) {
    auto* T = new TAdvToolBar(Form);
    T->SetShowRightHandle(false);
    for (int I = 0; I < 3; ++I) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetAutoSize(false);
      B->SetBounds(1000 + I, 0, 24, 24);
      B->SetParent(T);
    }
    if (Parent) T->SetParent(Parent);
    return T;
  }
  TRowCollection* Rows() const { return Panel->GetRows(); }
  Integer RowCount() const { return Rows()->GetCount(); }
  TRect RowBounds(Integer I) const { return Rows()->Items(I)->GetRowBounds(); }
  std::vector<TAdvCustomToolBar*> Row(Integer I) const {
    std::vector<TAdvCustomToolBar*> V;
    const auto& L = Rows()->Items(I)->GetRowToolBars();
    for (Integer J = 0; J < L.GetCount(); ++J) V.push_back(L[J]);
    return V;
  }
  static std::vector<TAdvCustomToolBar*> ListOf(const TDbgList<TAdvCustomToolBar*>& L) {
    std::vector<TAdvCustomToolBar*> V;
    for (Integer J = 0; J < L.GetCount(); ++J) V.push_back(L[J]);
    return V;
  }
  // Once loaded the panel locks its height when asked to.
  void Load() {
    Panel->BeginLoading();
    Panel->EndLoading();
  }
  template <class F>
  static std::string Raised(F Fn) {
    try {
      Fn();
    } catch (const Exception& E) {
      return E.what();
    }
    return "";
  }
};

TEST_F(DockPanelTest, OneToolBarMakesTheMainWindowRow) {
  // The fixture's toolbar is empty; give it the main window's three buttons.
  delete TB;
  TB = NewToolBar(Panel);
  const Integer W = Panel->GetWidth();
  ASSERT_EQ(W, Form->GetClientWidth()) << "aligned to the top";
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(RowBounds(0), Rect(1, 1, W - 1, 30));
  EXPECT_EQ(TB->GetLeft(), 3);
  EXPECT_EQ(TB->GetTop(), 1);
  EXPECT_EQ(TB->GetHeight(), 28);
  EXPECT_EQ(TB->GetRowIndex(), 0);
  EXPECT_EQ(Panel->GetHeight(), 30);
  EXPECT_EQ(ListOf(Panel->GetToolBars()), std::vector<TAdvCustomToolBar*>{TB});

  // Without rows the panel is MinimumSize thick; nonsense sizes are ignored.
  delete TB;
  TB = nullptr;
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Panel->GetHeight(), 3);
  for (Integer Bad : {0, -4}) {
    Panel->SetMinimumSize(Bad);
    EXPECT_EQ(Panel->GetMinimumSize(), 3);
  }
  Panel->SetMinimumSize(8);
  EXPECT_EQ(Panel->GetHeight(), 8);

  // While designed the panel keeps 13 extra pixels unless it uses its run-time height.
  Panel->SetDesigning(true);
  TB = NewToolBar(Panel);
  Rows()->LayoutRows();
  EXPECT_EQ(Panel->GetHeight(), 43);
  Panel->SetUseRunTimeHeight(true);
  EXPECT_EQ(Panel->GetHeight(), 30);
}

TEST_F(DockPanelTest, RowsComeAndGoWithToolBars) {
  delete TB;
  auto* A = NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  ASSERT_EQ(RowCount(), 2) << "a toolbar added at run time gets a new last row";
  EXPECT_EQ(Row(1), std::vector<TAdvCustomToolBar*>{B});
  EXPECT_EQ(RowBounds(1).Top, 30);
  EXPECT_EQ(B->GetTop(), 30);
  EXPECT_EQ(Panel->GetHeight(), 59);

  // Hidden: out of its row (the row goes) and listed as hidden; shown again: a new last row.
  A->SetVisible(false);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{B});
  EXPECT_EQ(B->GetRowIndex(), 0);
  EXPECT_EQ(B->GetTop(), 1);
  EXPECT_EQ(ListOf(Panel->GetHiddenToolBars()), std::vector<TAdvCustomToolBar*>{A});
  EXPECT_EQ(Panel->GetHeight(), 30);
  A->SetVisible(true);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Row(1), std::vector<TAdvCustomToolBar*>{A});
  EXPECT_TRUE(ListOf(Panel->GetHiddenToolBars()).empty());

  // Leaving the panel takes it out of every list.
  A->SetParent(Form);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(ListOf(Panel->GetToolBars()), std::vector<TAdvCustomToolBar*>{B});
  EXPECT_EQ(A->GetDockPanel(), nullptr);
  EXPECT_EQ(A->GetDockState(), tdsOther);

  // A freed toolbar leaves every row that holds it and both lists, whatever its row index says.
  A->SetParent(Panel);
  A->SetVisible(false);
  A->SetVisible(true);
  B->SetRowIndex(7);
  delete B;
  EXPECT_EQ(ListOf(Panel->GetToolBars()), std::vector<TAdvCustomToolBar*>{A});
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{A});
  A->SetVisible(false);
  A->SetRowIndex(-1);
  delete A;
  EXPECT_EQ(RowCount(), 0);
  EXPECT_TRUE(ListOf(Panel->GetToolBars()).empty());
  EXPECT_TRUE(ListOf(Panel->GetHiddenToolBars()).empty());
  TB = nullptr;
}

TEST_F(DockPanelTest, SidesOfThePanel) {
  delete TB;
  // A bottom panel grows upwards.
  Panel->SetAlign(daBottom);
  const Integer Bottom = Panel->GetTop() + Panel->GetHeight();
  NewToolBar(Panel);
  NewToolBar(Panel);
  EXPECT_EQ(Panel->GetTop() + Panel->GetHeight(), Bottom);
  EXPECT_EQ(Panel->GetHeight(), 59);

  // A left panel lays rows out across x; its toolbars stand upright.
  auto* Side = new TAdvDockPanel(Form);
  Side->SetParent(Form);
  Side->SetAlign(daLeft);
  auto* T = NewToolBar(Side);
  EXPECT_EQ(T->GetToolBarPosition(), daLeft);
  ASSERT_EQ(Side->GetRows()->GetCount(), 1);
  const TRect R = Side->GetRows()->Items(0)->GetRowBounds();
  EXPECT_EQ(R.Top, 1);
  EXPECT_EQ(R.Bottom, Side->GetHeight() - 1);
  EXPECT_EQ(T->GetTop(), 3);
  EXPECT_EQ(T->GetLeft(), R.Left);
  EXPECT_EQ(T->GetWidth(), 28);
  EXPECT_EQ(Side->GetWidth(), R.Right + 1);
  TB = nullptr;
}

TEST_F(DockPanelTest, LoadingSortsStreamedToolBarsIntoRows) {
  delete TB;
  struct Case {
    std::vector<TPoint> Stored;  // Left, Top of each toolbar in streaming order
    std::vector<std::vector<Integer>> Rows;  // which toolbars end up in which row, by order
  };
  for (const Case& K : {Case{{{90, 1}, {3, 1}}, {{1, 0}}}, Case{{{3, 30}, {3, 1}}, {{1}, {0}}}}) {
    SetUp();
    delete TB;
    Panel->BeginLoading();
    std::vector<TAdvToolBar*> Bars;
    for (TPoint P : K.Stored) {
      auto* T = NewToolBar();
      T->SetBounds(P.X, P.Y, T->GetWidth(), T->GetHeight());
      T->SetParent(Panel);
      Bars.push_back(T);
    }
    EXPECT_EQ(RowCount(), 0) << "loading only records them";
    Panel->EndLoading();
    EXPECT_TRUE(Panel->GetLoadComplete());
    ASSERT_EQ(RowCount(), static_cast<Integer>(K.Rows.size()));
    for (size_t R = 0; R < K.Rows.size(); ++R) {
      std::vector<TAdvCustomToolBar*> Want;
      for (Integer I : K.Rows[R]) Want.push_back(Bars[static_cast<size_t>(I)]);
      EXPECT_EQ(Row(static_cast<Integer>(R)), Want) << R;
    }
    TearDown();
  }
  TB = nullptr;
}

TEST_F(DockPanelTest, FullSizeRowsAndFailures) {
  delete TB;
  auto* A = NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  TRowCollectionItem* R0 = Rows()->Items(0);
  EXPECT_TRUE(R0->CanAddToolBar(B));
  A->SetFullSize(true);
  EXPECT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{A}) << "alone in a row at its old place";
  EXPECT_EQ(A->GetLeft(), 3);
  EXPECT_EQ(A->GetWidth(), Panel->GetWidth() - 2 - 4);
  EXPECT_FALSE(Rows()->Items(0)->CanAddToolBar(B)) << "nothing joins a full-size toolbar";
  B->SetFullSize(true);
  EXPECT_FALSE(Rows()->Items(0)->CanAddToolBar(B));
  EXPECT_TRUE(Rows()->Add()->CanAddToolBar(B)) << "an empty row takes anything";

  EXPECT_EQ(Raised([&] { Rows()->MoveToolBarToRow(B, 9); }), "Invalid Row Index");
  EXPECT_EQ(Raised([&] { Rows()->MoveToolBarToRow(B, -1); }), "Invalid Row Index");
  Integer P = 10, L = 50;
  EXPECT_EQ(Raised([&] { Rows()->Items(0)->MoveToolBarInRow(B, P, L); }), "Invalid ToolBar Index");
  EXPECT_EQ(Raised([&] { Rows()->Items(99); }), "Index out of bounds in list read access");
  EXPECT_EQ(Raised([&] { Panel->GetToolBars()[2]; }), "Index out of bounds in list read access");

  auto* Inner = new TAdvDockPanel(Form);
  EXPECT_EQ(Raised([&] { Inner->SetParent(Panel); }), "Invalid Parent");
  EXPECT_EQ(Raised([&] { Inner->SetParent(A); }), "Invalid Parent");
  EXPECT_EQ(Inner->GetParent(), nullptr);
  TB = nullptr;
}

TEST_F(DockPanelTest, LockedHeightKeepsTheRows) {
  delete TB;
  NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  Panel->SetLockHeight(true);
  Load();
  ASSERT_TRUE(Panel->HeightLocked());
  const Integer H = Panel->GetHeight();
  // A new toolbar must fit into a row with room: the last one first for a top panel.
  auto* C = NewToolBar(Panel);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Row(1), (std::vector<TAdvCustomToolBar*>{B, C}));
  // An emptied row stays, 26 pixels thick, and the panel keeps its height.
  C->SetVisible(false);
  B->SetVisible(false);
  ASSERT_EQ(RowCount(), 2);
  EXPECT_TRUE(Row(1).empty());
  Rows()->LayoutRows();
  EXPECT_EQ(RowBounds(1).Height(), 26 + 1);
  EXPECT_EQ(Panel->GetHeight(), H);
  TB = nullptr;
}

TEST_F(DockPanelTest, NoRoomInALockedPanel) {
  delete TB;
  auto* A = NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  A->SetFullSize(true);
  B->SetFullSize(true);
  Panel->SetLockHeight(true);
  Load();
  // Refused, and the panel keeps no trace of it.
  auto* D = NewToolBar(Panel);
  EXPECT_EQ(D->GetDockPanel(), nullptr);
  EXPECT_EQ(ListOf(Panel->GetToolBars()), (std::vector<TAdvCustomToolBar*>{A, B}));
  EXPECT_EQ(Rows()->IndexOfToolBar(D), -1);
  // Shown again with no room it stays hidden instead of standing in no row.
  A->SetVisible(false);
  ASSERT_EQ(ListOf(Panel->GetHiddenToolBars()), std::vector<TAdvCustomToolBar*>{A});
  ASSERT_EQ(RowCount(), 2);
  EXPECT_TRUE(Row(0).empty());
  EXPECT_EQ(Row(1), std::vector<TAdvCustomToolBar*>{B});
  A->SetVisible(true);
  EXPECT_FALSE(A->GetVisible());
  EXPECT_EQ(ListOf(Panel->GetHiddenToolBars()), std::vector<TAdvCustomToolBar*>{A});
  EXPECT_EQ(Rows()->IndexOfToolBar(A), -1);
  TB = nullptr;
}

TEST_F(DockPanelTest, MovesAlongARow) {
  delete TB;
  auto* A = NewToolBar(Panel);
  const Integer End = Panel->GetWidth() - 1;
  // Alone: stops 2 pixels inside either end.
  A->SetLeft(-40);
  EXPECT_EQ(A->GetLeft(), 3);
  A->SetLeft(5000);
  EXPECT_EQ(A->GetLeft() + A->GetWidth(), End - 2);
  A->SetLeft(3);

  // B joins the row 10 pixels after A (a gap of 8).
  auto* B = NewToolBar(Panel);
  B->SetBounds(A->GetLeft() + A->GetWidth() + 10, A->GetTop(), B->GetWidth(), B->GetHeight());
  ASSERT_EQ(Row(0), (std::vector<TAdvCustomToolBar*>{A, B}));
  ASSERT_EQ(B->GetLeft(), 98);
  // 15 to the left: only the 8 of the gap, the row has room after B so A does not shrink.
  B->SetLeft(83);
  EXPECT_EQ(B->GetLeft(), 90);
  EXPECT_EQ(A->GetWidth(), 85);
  // So far left that it passes its neighbour: they change places.
  B->SetLeft(0);
  EXPECT_EQ(Row(0), (std::vector<TAdvCustomToolBar*>{B, A}));
  EXPECT_EQ(B->GetLeft(), 3);
  EXPECT_EQ(A->GetLeft(), 90);
  // Dragging to the right pushes the neighbours along, never past them.
  B->SetLeft(40);
  EXPECT_EQ(B->GetLeft(), 40);
  EXPECT_EQ(A->GetLeft(), 127);
  A->SetLeft(200);
  EXPECT_EQ(A->GetLeft(), 200);
  B->SetLeft(150);
  EXPECT_EQ(B->GetLeft(), 150);
  EXPECT_EQ(A->GetLeft(), 237);
  EXPECT_EQ(Row(0), (std::vector<TAdvCustomToolBar*>{B, A}));

  // A toolbar alone in its row cannot be made narrower by hand; the row spreads room.
  A->SetTop(A->GetTop() + 4);
  ASSERT_EQ(RowCount(), 2);
  A->SetWidth(70);
  EXPECT_EQ(A->GetWidth(), 85);
  TB = nullptr;
}

TEST_F(DockPanelTest, MovesAcrossRows) {
  delete TB;
  auto* A = NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  B->SetBounds(90, 1, B->GetWidth(), B->GetHeight());
  ASSERT_EQ(RowCount(), 1) << "dragged into the band of the first row it joins it";
  ASSERT_EQ(Row(0), (std::vector<TAdvCustomToolBar*>{A, B}));
  EXPECT_EQ(Panel->GetHeight(), 30);

  struct Case {
    Integer Offset;  // from the row's top
    Integer Rows;
    Integer RowOfB;
  };
  // 2 pixels either way snap back; 4 down gives B a row below, 4 up a row above.
  for (Case K : {Case{2, 1, 0}, Case{-2, 1, 0}, Case{4, 2, 1}}) {
    B->SetTop(RowBounds(B->GetRowIndex()).Top + K.Offset);
    EXPECT_EQ(RowCount(), K.Rows) << K.Offset;
    EXPECT_EQ(B->GetRowIndex(), K.RowOfB) << K.Offset;
    EXPECT_EQ(B->GetTop(), RowBounds(B->GetRowIndex()).Top) << K.Offset;
  }
  // Alone in its row B stays put when nudged.
  B->SetTop(RowBounds(1).Top + 4);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(B->GetRowIndex(), 1);
  // Back up into A's row, then out above it.
  B->SetBounds(90, 1, B->GetWidth(), B->GetHeight());
  ASSERT_EQ(RowCount(), 1);
  B->SetTop(1 - 4);
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{B});
  EXPECT_EQ(Row(1), std::vector<TAdvCustomToolBar*>{A});

  // A row led by a full-size toolbar takes nobody: a new row is made next to it.
  B->SetFullSize(true);
  ASSERT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{B});
  A->SetTop(1);
  ASSERT_EQ(RowCount(), 2) << "its old row went";
  EXPECT_EQ(Row(0), std::vector<TAdvCustomToolBar*>{A});
  EXPECT_EQ(Row(1), std::vector<TAdvCustomToolBar*>{B});
  TB = nullptr;
}

TEST_F(DockPanelTest, MovesInASidePanel) {
  delete TB;
  Panel->SetAlign(daLeft);
  auto* A = NewToolBar(Panel);
  auto* B = NewToolBar(Panel);
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowBounds(1).Left, 30);
  // Into A's column by its Left, below A by its Top.
  B->SetBounds(A->GetLeft(), 150, B->GetWidth(), B->GetHeight());
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Row(0), (std::vector<TAdvCustomToolBar*>{A, B}));
  EXPECT_EQ(B->GetTop(), 150);
  EXPECT_EQ(B->GetLeft(), RowBounds(0).Left);
  // Towards the column start it closes the gap and stops 2 pixels after A.
  B->SetTop(50);
  EXPECT_EQ(B->GetTop(), A->GetTop() + A->GetHeight() + 2);
  // A lone toolbar of a side panel takes the shorter length it is asked for.
  B->SetLeft(B->GetLeft() + 4);
  ASSERT_EQ(RowCount(), 2);
  B->SetHeight(70);
  EXPECT_EQ(B->GetHeight(), 70);
  TB = nullptr;
}

TEST_F(DockPanelTest, PopupMenuAndStylerReachTheToolBars) {
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  Panel->SetToolBarStyler(Office);
  EXPECT_EQ(TB->GetStyler(), Office) << "a toolbar that follows its panel";
  auto* Menu = new TAdvPopupMenu(Form);
  Panel->SetPopupMenu(Menu);
  EXPECT_EQ(Menu->GetMenuStyler(), Office->GetActiveMenuStyler());
  delete Office;
  EXPECT_EQ(Panel->GetToolBarStyler(), nullptr);
  EXPECT_EQ(Panel->GetStyler(), Panel->GetInternalStyler());
  EXPECT_EQ(TB->GetStyler(), Panel->GetInternalStyler());
}

TEST_F(DockPanelTest, AToolBarForgetsAPanelThatGoes) {
  auto* Float = new TFloatingWindow(Form);
  Float->SetParent(Form);
  TB->SetParent(Float);
  ASSERT_EQ(TB->GetLastDockPanel(), Panel);
  EXPECT_TRUE(ListOf(Panel->GetToolBars()).empty());
  delete Panel;
  Panel = nullptr;
  EXPECT_EQ(TB->GetLastDockPanel(), nullptr);
  EXPECT_EQ(TB->GetDockPanel(), nullptr);
  // Freed with its panel, a docked toolbar takes nothing down with it.
  auto* Other = new TAdvDockPanel(Form);
  Other->SetParent(Form);
  auto* T = NewToolBar(Other);
  ASSERT_EQ(T->GetDockPanel(), Other);
  delete Other;
  EXPECT_EQ(TB->GetStyler(), TB->GetInternalStyler());
}

}  // namespace
