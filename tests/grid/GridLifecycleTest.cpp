// Loading, destruction and window-level upkeep of the string grid: what Loaded applies, the
// balloon window, the cursor put back, scroll-bar arrows and the editors the grid makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/asgcheck.h"
#include "htmltext/PictureContainer.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Forms.h"

namespace {

// A shown form with a grid on it, so that the grid has a real window. The form owns the grid, and
// G is a plain pointer to it: a test that deletes the grid must clear G.
class GridLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 500, 300);
    G = new TAdvStringGrid(Form.get());
    G->SetParent(Form.get());
    Form->Show();
  }
  void TearDown() override {
    // Frees the grid along with the form. The system facts are global, and the theme test changes
    // them, so they are put back for the next test.
    Form.reset();
    ResetSystemFacts();
  }
  std::unique_ptr<TForm> Form;
  TAdvStringGrid* G = nullptr;
};

TEST_F(GridLifecycleTest, LoadedSetsTheLinkCursorAndHandsDropKindsToTheTarget) {
  G->GetDragDropSettings()->SetOleDropTarget(true);
  ASSERT_TRUE(G->GetDropTargetRegistered());
  // Changed once the target is already registered, so the checks below read the target's own flags
  // and not just the grid's settings.
  G->GetDragDropSettings()->SetOleAcceptText(false);
  G->SetDefaultRowHeight(27);
  G->Loaded();
  EXPECT_EQ(GridURLCursor(), crHandPoint);
  // The default row height at the time of loading becomes the least row height.
  EXPECT_EQ(G->MinRowHeight, 27);
  EXPECT_EQ(G->MinColWidth, 10);
  ASSERT_NE(G->GetDropTarget(), nullptr);
  EXPECT_FALSE(G->GetDropTarget()->AcceptText);
  EXPECT_TRUE(G->GetDropTarget()->AcceptFiles);
}

TEST_F(GridLifecycleTest, BalloonWindowFollowsEnableAndGoesWithTheGrid) {
  EXPECT_EQ(G->GetBalloonWindow(), nullptr);
  G->GetBalloon()->SetInitialDelay(300);
  G->GetBalloon()->SetEnable(true);
  // The handle is kept so that IsWindow can tell a destroyed window from one the grid merely
  // stopped reporting.
  HWND B = G->GetBalloonWindow();
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(IsWindow(B));
  EXPECT_EQ(GetWindowClassName(B), "Tooltips_Class32");
  G->GetBalloon()->SetEnable(true);  // fired again: still one window
  EXPECT_EQ(G->GetBalloonWindow(), B);
  G->GetBalloon()->SetEnable(false);
  EXPECT_EQ(G->GetBalloonWindow(), nullptr);
  EXPECT_FALSE(IsWindow(B));

  // The balloon belongs to the form's window: it outlives a new window of the grid, and goes
  // with the form's window (the grid forgets it then).
  G->GetBalloon()->SetEnable(true);
  // Taken anew, since the first window was destroyed when the balloon was switched off.
  B = G->GetBalloonWindow();
  ASSERT_NE(B, nullptr);
  G->RecreateWnd();
  // Gives the grid its new window before the check, so the balloon is seen to outlast the whole
  // exchange and not only the loss of the old window.
  G->HandleNeeded();
  EXPECT_EQ(G->GetBalloonWindow(), B);
  EXPECT_TRUE(IsWindow(B));
  Form->DestroyHandle();
  EXPECT_FALSE(IsWindow(B));
  EXPECT_EQ(G->GetBalloonWindow(), nullptr);
}

TEST_F(GridLifecycleTest, DestructorPutsTheLoadedCursorBack) {
  // Made without an owner because the test deletes it itself, and nothing else may free it.
  auto* Grid = new TAdvStringGrid(nullptr);
  Grid->SetCursor(crCross);
  Grid->Loaded();
  // Moves the cursor away from the one present at Loaded; otherwise the destructor's step back
  // could not be seen.
  Grid->SetCursor(crHandPoint);
  TCursor Seen = 12345;
  TWndMethod Old = Grid->WindowProc;
  // After the delete the grid can't be asked, so the cursor is recorded from inside its
  // destructor, when the change is announced. Seen starts at 12345, which would remain if no such
  // message came. The old procedure still gets every message.
  Grid->WindowProc = [&, Old](TMessage& M) {
    if (M.Msg == CM_CURSORCHANGED) Seen = Grid->GetCursor();
    Old(M);
  };
  delete Grid;
  EXPECT_EQ(Seen, crCross);
}

// The editors' window procedures call into the grid: freeing a grid with an open combo editor
// must not reach the grid after its own part is gone.
TEST_F(GridLifecycleTest, FreeingAGridWithAnOpenComboEditor) {
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edComboList; };
  G->GetComboEditor()->GetItems()->SetText("one\ntwo\n");
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  // Without a window for the editor the rest would pass without testing anything, so the test
  // stops here.
  ASSERT_TRUE(G->GetComboEditor()->HandleAllocated());
  // The high word of the parameter is the wheel movement, and -120 is one notch towards the user.
  // This sends a message through the editor's window procedure while it is open.
  SendMessage(G->GetComboEditor()->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(-120) << 16, 0);
  delete G;
  G = nullptr;
  // The grid has taken itself off its owner's list; if it were still there, TearDown would free it
  // a second time.
  EXPECT_EQ(Form->GetComponentCount(), 0);
}

// What the grid holds of other components is forgotten when they go, whether they belong to the
// grid's form or to another one.
TEST_F(GridLifecycleTest, HeldComponentsAreForgottenWhenTheyGoWhoeverOwnsThem) {
  // Hold makes a component for the given owner and links it to the grid; Holds tells whether the
  // grid still refers to it.
  struct TCase {
    const char* Name;
    std::function<TComponent*(TComponent* Owner)> Hold;
    std::function<bool()> Holds;
  };
  const TCase Cases[] = {
      {"picture container",
       [&](TComponent* O) {
         auto* C = new TPictureContainer(O);
         G->SetPictureContainer(C);
         return C;
       },
       [&] { return G->GetPictureContainer() != nullptr; }},
      {"grid images",
       [&](TComponent* O) {
         auto* C = new TImageList(O);
         G->SetGridImages(C);
         return C;
       },
       [&] { return G->GetGridImages() != nullptr; }},
      {"cell checker",
       [&](TComponent* O) {
         auto* C = new TAdvStringGridCheck(O);
         G->SetCellChecker(C);
         return C;
       },
       [&] { return G->GetCellChecker() != nullptr; }},
  };
  // Stands for a second form that has no tie to the grid. In the VCL's scheme an owner tells its
  // own components when one of them goes, but a component of another form is reported only to
  // those that asked for notice, so both owners are tried.
  TForm Other(nullptr);
  for (const TCase& C : Cases)
    for (TComponent* Owner : {static_cast<TComponent*>(Form.get()), static_cast<TComponent*>(&Other)}) {
      SCOPED_TRACE(std::string(C.Name) + (Owner == Form.get() ? " of the grid's form" : " of another form"));
      TComponent* Held = C.Hold(Owner);
      EXPECT_TRUE(C.Holds());
      // Deleting also takes the component off its owner's list, so the form does not free it
      // again. The check that follows only compares the grid's pointer with null and never touches
      // the freed object.
      delete Held;
      EXPECT_FALSE(C.Holds());
    }
}

TEST_F(GridLifecycleTest, ScrollBarAlwaysDisablesTheArrowsOfABarWithNothingToScroll) {
  G->SetRowCount(3);
  G->SetColCount(3);
  HWND H = G->GetHandle();
  G->SetScrollBarAlways(saBoth);
  G->SetRowCount(3);  // applies the setting
  // Both bars must be there although three rows and columns fit the grid; only their arrows are
  // disabled.
  EXPECT_TRUE(GetWindowLongPtr(H, GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(GetWindowLongPtr(H, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_VERT), ESB_DISABLE_BOTH);
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_HORZ), ESB_DISABLE_BOTH);
  G->SetRowCount(200);  // rows to scroll: the vertical arrows work again
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_VERT), ESB_ENABLE_BOTH);
  // Each bar is judged on its own: 200 rows wake the vertical arrows, while the three columns
  // still leave nothing to scroll sideways.
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_HORZ), ESB_DISABLE_BOTH);
  G->SetColCount(40);
  EXPECT_EQ(GetScrollBarDisabledArrows(H, SB_HORZ), ESB_ENABLE_BOTH);
}

TEST_F(GridLifecycleTest, EditorsTakeTheThemeFlagTheirCaptionsAndNoBorder) {
  for (bool Themes : {false, true}) {
    SCOPED_TRACE(Themes);
    // Set before the grid is made, since the flags are read straight after construction, without a
    // parent or a call to Loaded. A new grid in each pass keeps the first setting from carrying
    // over.
    SystemFacts.ThemesActive = Themes;
    TAdvStringGrid Grid(nullptr);
    EXPECT_EQ(Grid.GetThemesActive(), Themes);
    EXPECT_EQ(Grid.GetComboEditor()->GetIsWinXP(), Themes);
    EXPECT_EQ(Grid.GetUniComboEditor()->GetIsWinXP(), Themes);
    EXPECT_EQ(Grid.GetSpinEditor()->GetIsWinXP(), Themes);
    EXPECT_EQ(Grid.GetEditBtnEditor()->GetIsWinXP(), Themes);
    EXPECT_EQ(Grid.GetUniEditBtnEditor()->GetIsWinXP(), Themes);
    // The casts bring the editors to one common base, which a braced list needs to have a single
    // element type.
    for (TAsgEditBtn* E : {static_cast<TAsgEditBtn*>(Grid.GetEditBtnEditor()), static_cast<TAsgEditBtn*>(Grid.GetUnitEditor()),
                           static_cast<TAsgEditBtn*>(Grid.GetUniEditBtnEditor())}) {
      EXPECT_EQ(E->GetButtonCaption(), "...");
      EXPECT_EQ(E->GetBorderStyle(), bsNone);
    }
    for (TCustomEdit* E : {static_cast<TCustomEdit*>(Grid.GetSpinEditor()), static_cast<TCustomEdit*>(Grid.GetFixedCellEditor()),
                           static_cast<TCustomEdit*>(Grid.GetUniEditor()), static_cast<TCustomEdit*>(Grid.GetUniMemoEditor())})
      EXPECT_EQ(E->GetBorderStyle(), bsNone);
  }
}

}  // namespace
