// A paste of another program's copy that comes late belongs to the edit it was asked in: when the
// user has cancelled that edit, gone to another cell (the grid reuses its editor there), or closed
// and reopened the editor, the answer changes no cell and no editor.
#include <functional>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/stdctrls/StdTestSupport.h"
#include "support/SlowClipboardOwner.h"

namespace {

// Where a paste goes: the editor of a kind (or the grid's own cells, edNone) and how it is asked.
struct TPasteInto {
  const char* Name;
  TEditorType Kind;
  std::function<TWinControl*(TAdvStringGrid*)> Editor;
};

TWinControl* Inplace(TAdvStringGrid* G) { return G->GetInplaceEditor(); }

const TPasteInto Targets[] = {
    {"the text editor", edNormal, Inplace},
    {"the number editor", edNumeric, Inplace},
    {"the upper-case editor", edUpperCase, Inplace},
    {"the password editor", edPassword, Inplace},
    {"the edit with a button", edEditBtn, [](TAdvStringGrid* G) -> TWinControl* { return G->GetEditBtnEditor(); }},
    {"the grid's cells", edNone, nullptr},
};

// What happens between the paste and the answer.
struct TMoment {
  const char* Name;
  bool Pastes;
  bool EditorsOnly;
  std::function<void(TAdvStringGrid*)> Then;
};

class LatePasteTest : public StdCtrlsTest {
 protected:
  void TearDown() override {
    ResetClipboard();
    StdCtrlsTest::TearDown();
  }
};

TEST_F(LatePasteTest, ALateAnswerPastesOnlyIntoTheEditItWasAskedIn) {
  auto ClickCell = [](TAdvStringGrid* G, int C, int R) {
    const TRect Cell = G->CellRect(C, R);
    Click(G, (Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
  };
  const TMoment Moments[] = {
      {"nothing happens before it answers", true, false, nullptr},
      {"Escape before it answers", false, true, [](TAdvStringGrid*) { Key(VK_ESCAPE); }},
      {"a click on the cell below before it answers", false, false, [&](TAdvStringGrid* G) { ClickCell(G, 1, 2); }},
      {"the program moves to the cell below before it answers", false, false, [](TAdvStringGrid* G) { G->SetRow(2); }},
      {"the editor is closed and opened again on its cell before it answers", false, true,
       [](TAdvStringGrid* G) {
         Key(VK_ESCAPE);
         G->ShowEditor();
         Pump();
       }},
  };
  ShowForm();
  for (const TPasteInto& T : Targets)
    for (const TMoment& M : Moments) {
      if (M.EditorsOnly && T.Kind == edNone) continue;
      SCOPED_TRACE(std::string(T.Name) + ": " + M.Name);
      auto* G = new TAdvStringGrid(Form);
      G->SetParent(Form);
      G->SetBounds(0, 0, 380, 200);
      G->SetDefaultColWidth(120);
      // Moving on keeps the editor open: the same editor then edits the next cell.
      G->SetOptions(G->GetOptions() + TGridOptions{goEditing} + (T.Kind == edNone ? TGridOptions{} : TGridOptions{goAlwaysShowEditor}));
      const TEditorType Kind = T.Kind == edNone ? edNormal : T.Kind;
      G->OnGetEditorType = [Kind](TObject*, Integer, Integer, TEditorType& Out) { Out = Kind; };
      // Both cells hold the same text: only the edit they are in tells them apart.
      G->SetCells(1, 1, "11");
      G->SetCells(1, 2, "11");
      G->SetFocus();
      G->SetCol(1);
      G->SetRow(1);
      Pump();
      TSlowOwner Owner;
      TWinControl* E = nullptr;
      if (T.Kind == edNone) {
        G->PasteFromClipboard();
      } else {
        G->ShowEditor();
        Pump();
        E = T.Editor(G);
        ASSERT_TRUE(E && E->GetVisible());
        E->Perform(WM_PASTE);
      }
      ASSERT_EQ(Owner.Asked(), 1u);
      if (M.Then) M.Then(G);
      Owner.Answer(true, "345");
      if (M.Pastes) {
        const std::string Now = E ? E->GetText() : G->GetCells(1, 1);
        EXPECT_NE(Now.find("345"), std::string::npos) << Now;
      } else {
        if (E) {
          EXPECT_EQ(E->GetText().find("345"), std::string::npos) << E->GetText();
        }
        EXPECT_EQ(G->GetCells(1, 1), "11");
        EXPECT_EQ(G->GetCells(1, 2).find("345"), std::string::npos) << G->GetCells(1, 2);
      }
      delete G;
      Pump();
    }
}

}  // namespace
