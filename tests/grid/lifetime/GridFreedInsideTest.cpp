// A grid, or its form, freed by a handler the grid itself called, and hooks the grid leaves
// behind: the grid's code touches nothing of what went, and no hook calls into a freed grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/asgspin.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/DragDrop.h"
#include "tests/grid/lifetime/PopupEditLink.h"

namespace {

class GridFreedInsideTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetDragDrop();
    Form->SetBounds(50, 50, 900, 300);
  }
  void TearDown() override {
    ResetDragDrop();
    EditorTest::TearDown();
  }
  TAdvStringGrid* MakeGrid(TForm* F, int Left) {
    auto* G = new TAdvStringGrid(F);
    G->SetParent(F);
    G->SetBounds(Left, 0, 420, 260);
    G->SetColCount(5);
    G->SetRowCount(40);
    return G;
  }
  static TPoint At(TAdvStringGrid* G, int C, int R) {
    const TRect Rc = G->CellRect(C, R);
    return G->ClientToScreen({(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2});
  }
};

// Grids hooked into one form's OnResize unlink themselves in any order: the form's own handler
// still runs, and no freed grid's handler is called.
TEST_F(GridFreedInsideTest, GridsLeaveTheFormsResizeChainInAnyOrder) {
  struct TCase {
    const char* Name;
    std::vector<int> FreeOrder;  // indexes of the three grids
  };
  const std::vector<TCase> Cases{
      {"first then second", {0, 1}},
      {"second then first", {1, 0}},
      {"middle only", {1}},
      {"last only", {2}},
      {"all, first first", {0, 1, 2}},
      {"all, last first", {2, 1, 0}},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    UseTestClock(true);
    auto* F = new TForm(Application);
    F->SetBounds(50, 50, 600, 400);
    int Own = 0;
    F->OnResize = [&Own](TObject*) { ++Own; };
    std::vector<TAdvStringGrid*> Grids;
    for (int i = 0; i < 3; ++i) {
      auto* G = MakeGrid(F, i * 150);
      G->SetBounds(i * 150, 0, 140, 100);
      G->SetSizeWithForm(true);
      Grids.push_back(G);
    }
    F->Show();
    Pump();
    for (int i : C.FreeOrder) {
      delete Grids[static_cast<size_t>(i)];
      Grids[static_cast<size_t>(i)] = nullptr;
    }
    std::vector<int> Widths;
    for (TAdvStringGrid* G : Grids) Widths.push_back(G ? G->GetWidth() : 0);
    Own = 0;
    F->SetBounds(50, 50, 640, 430);
    Pump();
    EXPECT_EQ(Own, 1) << C.Name;
    // The grids that stay still follow the form.
    for (size_t i = 0; i < Grids.size(); ++i) {
      if (!Grids[i]) continue;
      EXPECT_EQ(Grids[i]->GetWidth(), Widths[i] + 40) << C.Name;
    }
  }
}

// The target's drop handlers free the source grid, its form, or the target grid: the drag
// returns and nobody writes into what went.
TEST_F(GridFreedInsideTest, OleDropHandlersFreeingAGridOrItsForm) {
  struct TCase {
    const char* Name;
    bool Dropped;  // OnOleDropped rather than OnOleDrop
    int What;      // 0 the source grid, 1 the source's form, 2 the target grid
  };
  const std::vector<TCase> Cases{
      {"drop frees source", false, 0}, {"dropped frees source", true, 0}, {"drop frees source form", false, 1},
      {"dropped frees source form", true, 1}, {"drop frees target", false, 2}, {"dropped frees target", true, 2},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    ResetDragDrop();
    UseTestClock(true);
    auto* SourceForm = new TForm(Application);
    SourceForm->SetBounds(50, 50, 440, 300);
    auto* TargetForm = new TForm(Application);
    TargetForm->SetBounds(500, 50, 440, 300);
    TAdvStringGrid* A = MakeGrid(SourceForm, 0);
    TAdvStringGrid* B = MakeGrid(TargetForm, 0);
    for (TAdvStringGrid* G : {A, B}) {
      G->GetDragDropSettings()->SetOleDropSource(true);
      G->GetDragDropSettings()->SetOleDropTarget(true);
    }
    SourceForm->Show();
    TargetForm->Show();
    Pump();
    A->SetCells(1, 1, "moved");
    A->SetSelection({1, 1, 1, 1});
    TComponent* Victim = C.What == 0 ? static_cast<TComponent*>(A) : C.What == 1 ? static_cast<TComponent*>(SourceForm) : B;
    TComponentWatch Gone(Victim);
    auto Free = [&] {
      if (!Gone.Gone()) delete Victim;
    };
    if (C.Dropped) B->OnOleDropped = [&](TObject*, TGridRect) { Free(); };
    else B->OnOleDrop = [&](TObject*, Integer, Integer, const std::string&, bool&) { Free(); };
    const TPoint To = At(B, 2, 3);
    QueueSimulatedDrag({{At(A, 1, 1)}, {To}, {To, 0}});
    A->StartOleDrag(1, 1);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << C.Name;
    // A target that went took nothing: the source keeps its cell.
    if (C.What == 2) {
      EXPECT_EQ(A->GetCells(1, 1), "moved") << C.Name;
    }
  }
}

// A custom editor link shown on the popup host form: two grids with one link each share the
// host; freeing the host under one link does not leave the other pointing at it.

TEST_F(GridFreedInsideTest, PopupEditLinksOfTwoGridsShareOneHost) {
  TAdvStringGrid* A = MakeGrid(Form, 0);
  TAdvStringGrid* B = MakeGrid(Form, 440);
  auto* LA = new TPopupLink(Form);
  auto* LB = new TPopupLink(Form);
  for (auto [G, L] : {std::pair{A, LA}, std::pair{B, LB}}) {
    L->SetEditStyle(esPopup);
    L->SetPopupWidth(120);
    L->SetPopupHeight(24);
    G->SetEditLink(L);
    G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& T) { T = edCustom; };
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  }
  ShowForm();
  auto Edit = [&](TAdvStringGrid* G, TPopupLink* L, const std::string& Text) {
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    Pump();
    ASSERT_NE(L->GetPopupHostForm(), nullptr);
    ASSERT_NE(L->Edit, nullptr);
    EXPECT_TRUE(L->Edit->GetVisible());
    L->Edit->SetText(Text);
    L->ClosePopup();
    EXPECT_EQ(G->GetCells(1, 1), Text);
  };
  Edit(A, LA, "first");
  Edit(B, LB, "second");
  EXPECT_EQ(LA->GetPopupHostForm(), LB->GetPopupHostForm());
  Edit(A, LA, "again");
  // The application frees the host (and the editors on it): the next edits make a new one, which
  // both links share again.
  delete LA->GetPopupHostForm();
  Edit(B, LB, "after");
  Edit(A, LA, "both");
  EXPECT_EQ(LA->GetPopupHostForm(), LB->GetPopupHostForm());
}

// Handlers that delete their own control while the control's code still runs: OnTopLeftChanged
// on every way the grid scrolls, and a spin edit's OnChange during a held button's repeat.
TEST_F(GridFreedInsideTest, TopLeftChangedDeletingItsGrid) {
  struct TCase {
    const char* Name;
    std::function<void(TAdvStringGrid*)> Scroll;
  };
  const std::vector<TCase> Cases{
      {"page down key", [](TAdvStringGrid* G) { Key(VK_NEXT); (void)G; }},
      {"arrow down past the last row shown", [](TAdvStringGrid* G) {
         G->SetRow(G->GetTopRow() + G->GetVisibleRowCount() - 1);
         Key(VK_DOWN);
       }},
      {"scroll message", [](TAdvStringGrid* G) { SendMessage(G->GetHandle(), WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0); }},
      {"top row set", [](TAdvStringGrid* G) { G->SetTopRow(10); }},
      {"row set out of view", [](TAdvStringGrid* G) { G->SetRow(30); }},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    ShowForm();
    G->SetFocus();
    G->SetRow(1);
    Pump();
    TComponentWatch Gone(G);
    G->OnTopLeftChanged = [G, &Gone](TObject*) {
      if (!Gone.Gone()) delete G;
    };
    C.Scroll(G);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << C.Name;
  }
}

TEST_F(GridFreedInsideTest, SpinEditDeletedByItsChangeWhileTheButtonRepeats) {
  for (TAsgSpinType T : {sptNormal, sptFloat, sptDate, sptTime}) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 300, 200);
    auto* E = new TAsgSpinEdit(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 120, 24);
    E->SetSpinType(T);
    ShowForm();
    TComponentWatch Gone(E);
    int Changes = 0;
    E->OnChange = [E, &Gone, &Changes](TObject*) {
      if (++Changes == 2 && !Gone.Gone()) delete E;
    };
    // Hold the up button: the first step on the press, then the repeat.
    TControl* Up = E->GetButton()->GetUpButton();
    const TPoint P = Up->ClientToScreen({Up->GetWidth() / 2, Up->GetHeight() / 2});
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
    AdvanceTestClock(1000);
    Pump();
    InputMouseUp(mbLeft, P);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << static_cast<int>(T);
  }
}

}  // namespace

namespace {

// The balloon hint's message hook sees the pointer leave and takes the balloon down; the grid's
// TTN_POP handler frees the grid (and the balloon with it) or its form: the hook stops there.
TEST_F(GridFreedInsideTest, BalloonHookWhenThePopFreesTheGrid) {
  for (bool WholeForm : {false, true}) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    ShowForm();
    G->GetBalloon()->SetEnable(true);
    G->SetCells(1, 1, "a balloon text");
    HWND B = G->GetBalloonWindow();
    ASSERT_NE(B, nullptr);
    const TPoint P = At(G, 1, 1);
    MoveTo(G, G->ScreenToClient(P).X, G->ScreenToClient(P).Y);
    AdvanceTestClock(600);
    ASSERT_TRUE(GetTooltipShown(B).Visible);
    TComponent* Victim = WholeForm ? static_cast<TComponent*>(Form) : G;
    TComponentWatch Gone(Victim);
    auto Old = G->WindowProc;
    G->WindowProc = [Old, Victim](TMessage& M) {
      if (M.Msg == WM_NOTIFY && M.LParam && reinterpret_cast<NMHDR*>(M.LParam)->code == TTN_POP) {
        // Freeing the grid frees this handler: only locals from here on.
        TComponent* V = Victim;
        delete V;
        return;
      }
      Old(M);
    };
    const TPoint Beside = Form->ClientToScreen(TPoint{470, 200});
    InputMouseMove(Beside);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << WholeForm;
    // Later messages pass the hook chain untroubled.
    InputMouseMove({Beside.X - 200, Beside.Y});
    Pump();
  }
}

}  // namespace

namespace {

// A typed character opens the inplace editor; OnKeyPress or OnEditChange, fired on the way, frees
// the grid or its form: the grid's key and edit handling stop there. Every editor kind the key
// opens takes the same path, the plain edit too.
TEST_F(GridFreedInsideTest, TypingThatOpensTheEditorFreesTheGrid) {
  // The key press as the grid fires it, or as the opened editor fires it for the key handed on.
  enum TEvent { evKeyPress, evEditorKeyPress, evEditChange };
  enum TFree { frGrid, frFormDelete, frFormRelease };
  struct TCase {
    TEditorType Editor;
    TEvent Event;
    TFree Free;
    bool RangeSelect = false;  // typing under range selection opens the editor through a click
  };
  std::vector<TCase> Cases;
  for (TEditorType E : {edNormal, edNumeric, edSpinEdit, edFloatSpinEdit, edComboEdit, edEditBtn})
    for (TEvent Ev : {evKeyPress, evEditorKeyPress, evEditChange})
      for (TFree F : {frGrid, frFormDelete, frFormRelease})
        // Only the combo fires the key press again for the key handed on.
        if (Ev != evEditorKeyPress || E == edComboEdit) Cases.push_back({E, Ev, F});
  for (TEvent Ev : {evKeyPress, evEditChange})
    for (TFree F : {frGrid, frFormDelete, frFormRelease}) Cases.push_back({edNormal, Ev, F, true});
  for (const TCase& C : Cases) {
    const std::string Name = "editor " + std::to_string(static_cast<int>(C.Editor)) +
                             (C.Event == evKeyPress         ? " key press"
                              : C.Event == evEditorKeyPress ? " editor's key press"
                                                            : " edit change") +
                             (C.RangeSelect ? " under range selection" : "") + " frees " +
                             (C.Free == frGrid ? "grid" : C.Free == frFormDelete ? "form" : "form by release");
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    G->GetMouseActions()->SetRangeSelectAndEdit(C.RangeSelect);
    G->OnGetEditorType = [E = C.Editor](TObject*, Integer, Integer, TEditorType& T) { T = E; };
    ShowForm();
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    Pump();
    TComponent* Victim = C.Free == frGrid ? static_cast<TComponent*>(G) : Form;
    TComponentWatch Gone(Victim);
    int Fired = 0;
    // Freeing the grid frees this handler: only locals from here on.
    auto FreeIt = [&Fired, Victim, &Gone, Free = C.Free] {
      if (++Fired > 1 || Gone.Gone()) return;
      if (Free == frFormRelease) static_cast<TForm*>(Victim)->Release();
      else delete Victim;
    };
    if (C.Event == evKeyPress) G->OnKeyPress = [FreeIt](TObject*, char&) { FreeIt(); };
    if (C.Event == evEditorKeyPress)
      G->OnKeyPress = [FreeIt, G](TObject* Sender, char&) {
        if (Sender != G) FreeIt();
      };
    if (C.Event == evEditChange) G->OnEditChange = [FreeIt](TObject*, Integer, Integer, const std::string&) { FreeIt(); };
    Type("7");
    Pump();
    EXPECT_GE(Fired, 1) << Name;
    EXPECT_TRUE(Gone.Gone()) << Name;
  }
}

}  // namespace
