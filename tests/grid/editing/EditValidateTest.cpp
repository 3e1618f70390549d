/*
 * Drives a live string grid on a form through its editing cycle: choosing an editor for a cell,
 * opening it, storing or refusing the value, and moving the selection. A test installs handlers on
 * the grid, makes a cell current with SetCol and SetRow, opens the editor, then acts through
 * setters or simulated keys and checks cell text, editor visibility and event counts. The
 * table-driven tests run several cases over one grid, so a pass closes its editor and resets the
 * cell, or the next case would start from leftover state. Later tests also send edited text
 * through the clipboard and through streams, where the grid's stored form of wide text must not
 * leak out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/core/Classes.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/StdCtrls.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/TestSupport.h"

namespace {

class EditingTest : public EditorTest {
 protected:
  // The base SetUp runs first because Form is used straight after it, both as owner and as parent
  // of the grid.
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    // The option set is changed in a local and then written back; including goEditing in O alone
    // would leave the grid as it was.
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    G->SetCells(1, 1, "one");
    G->SetCells(2, 1, "two");
    G->SetCells(1, 2, "three");
    ShowForm();
    G->SetFocus();
    Pump();
  }
  // Opens an edit of cell (1, 1) and leaves the value Text in that cell, as an editor does.
  void EditWith(const std::string& Text) {
    // ShowEditor opens on the current cell while SetCells writes to (1, 1), so callers must make
    // (1, 1) current first. The text goes into the cell and not into the editor control, so a
    // later ValidateCell can only restore the old text from what was remembered when the editor
    // opened.
    G->ShowEditor();
    G->SetCells(1, 1, Text);
  }
  TAdvStringGrid* G = nullptr;
};

// Expected state right after ShowEditor for one editor kind. Active is separate from the two
// visibility flags: edDataCheckBox counts as active with neither control shown, while edNone is
// not active at all.
struct KindCase {
  TEditorType Kind;
  bool DefaultEditorShown;
  bool ComboShown;
  bool Active;
};

TEST_F(EditingTest, EditorKindPerCellChoosesTheControl) {
  const std::vector<KindCase> Cases = {
      {edNormal, true, false, true},      {edNumeric, true, false, true},  {edPassword, true, false, true},
      {edUpperCase, true, false, true},   {edComboList, false, true, true}, {edComboEdit, false, true, true},
      {edNone, false, false, false},      {edDataCheckBox, false, false, true},
  };
  for (const KindCase& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Kind));
    std::vector<std::pair<int, int>> Asked;
    // The handler gets the kind by reference and overwrites it, so the check on K has to come
    // before the assignment.
    G->OnGetEditorType = [&](TObject* Sender, Integer ACol, Integer ARow, TEditorType& K) {
      EXPECT_EQ(Sender, G);
      EXPECT_EQ(K, edNormal);  // starts from DefaultEditor
      Asked.push_back({ACol, ARow});
      K = C.Kind;
    };
    // The list holds the cell's own text, so a combo opens on "one" and storing it back on closing
    // leaves the cell unchanged.
    G->GetComboEditor()->GetItems()->SetText("one\ntwo\n");
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    // Opening must ask for the kind exactly once. This is an ASSERT because the next line reads
    // Asked[0], which an empty vector does not have.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], std::make_pair(1, 1));
    EXPECT_EQ(G->GetEditorKind(), C.Kind);
    EXPECT_EQ(G->GetEditorActive(), C.Active);
    // The in-place editor pointer can be null, for instance when no default editor was needed so
    // far, so it is tested before its visibility.
    const bool DefaultShown = G->GetInplaceEditor() && G->GetInplaceEditor()->GetVisible();
    EXPECT_EQ(DefaultShown, C.DefaultEditorShown);
    EXPECT_EQ(G->GetComboEditor()->GetVisible(), C.ComboShown);
    if (C.ComboShown) {
      EXPECT_EQ(G->GetActiveEditor(), G->GetComboEditor());
      EXPECT_EQ(G->GetComboEditor()->GetText(), "one");
    }
    G->HideCellEditor();
    G->HideEditor();
    EXPECT_FALSE(G->GetEditorActive());
    EXPECT_FALSE(G->GetComboEditor()->GetVisible());
    EXPECT_EQ(G->GetCells(1, 1), "one");  // the combo stored the same text back
    // The shown flag is cleared by hand so that the next kind starts from a closed editor.
    G->SetEditorShown(false);
  }
}

TEST_F(EditingTest, ComboListValueReachesTheCellAndEditingDoneFiresOnce) {
  int Done = 0;
  G->OnEditingDone = [&](TObject*) { ++Done; };
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edComboList; };
  G->GetComboEditor()->GetItems()->SetText("one\ntwo\n");
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  // Items count from 0, so index 1 is "two". The value is expected in the cell once the combo is
  // hidden.
  G->GetComboEditor()->SetItemIndex(1);
  G->HideCellEditor();
  // The second call finds the edit already ended, so it must not raise OnEditingDone again; Done
  // stays at 1.
  G->HideCellEditor();
  EXPECT_EQ(G->GetCells(1, 1), "two");
  EXPECT_EQ(Done, 1);
}

struct FallbackCase {
  TEditorType Kind;
  // -1 selects item 0 and reports it through OnComboChange; 0 or more selects that item without an
  // event. With "alpha" and "beta" over a cell holding "one", -1 gives index 0 and one event, and
  // Return stores "alpha", while 1 gives index 1, no event, and the cell keeps "one".
  Integer Fallback;
  std::string Items;
  // OnComboChange calls counted up to the return of ShowEditor.
  int Events;
  Integer Index;
  std::string CellAfterReturn;  // the list left at once
  bool WideCell = false;        // the cell holds its text as wide text
};

TEST_F(EditingTest, ComboListFallsBackWhenTheTextIsNotAnItem) {
  const std::vector<FallbackCase> Cases = {
      {edComboList, -1, "alpha\nbeta\n", 1, 0, "alpha"},  // default: item 0, announced
      {edComboList, 0, "alpha\nbeta\n", 0, 0, "one"},     // chosen fallback: silent
      {edComboList, 1, "alpha\nbeta\n", 0, 1, "one"},
      // An empty list: nothing to announce, nothing chosen, nothing stored.
      {edComboList, -1, "", 0, -1, "one"},
      {edComboList, 0, "", 0, -1, "one"},
      {edUniComboList, -1, "", 0, -1, "one"},
      {edUniComboList, 0, "", 0, -1, "one"},
      {edUniComboList, -1, "", 0, -1, "one", true},
      // A chosen fallback over items: the list shows it, the cell keeps its text.
      {edUniComboList, 0, "alpha\nbeta\n", 0, 0, "one"},
      {edUniComboList, 1, "alpha\nbeta\n", 0, 1, "one", true},
  };
  for (const FallbackCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Kind) + ": " + std::to_string(C.Fallback) + " over \"" + C.Items + "\"");
    // The two getters return different combo types, so both are cast to the common base to give
    // the conditional one type.
    TASGCustomCombo* Combo = C.Kind == edComboList ? static_cast<TASGCustomCombo*>(G->GetComboEditor())
                                                   : static_cast<TASGCustomCombo*>(G->GetUniComboEditor());
    int Events = 0;
    G->OnComboChange = [&](TObject* S, Integer ACol, Integer ARow, Integer Idx, std::string Sel) {
      ++Events;
      EXPECT_EQ(S, G);
      EXPECT_EQ(ACol, 1);
      EXPECT_EQ(ARow, 1);
      // In the table only the -1 fallback over a filled list raises the event, so the index and
      // text can be fixed here.
      EXPECT_EQ(Idx, 0);
      EXPECT_EQ(Sel, "alpha");
    };
    // ShowEditor calls this handler before the combo looks up the cell text, so filling the list
    // and setting the fallback here takes effect for the same opening.
    G->OnGetEditorType = [&](TObject*, Integer, Integer, TEditorType& K) {
      K = C.Kind;
      Combo->GetItems()->SetText(C.Items);
      G->SetComboFallbackIndex(C.Fallback);
    };
    if (C.WideCell) G->SetWideCells(1, 1, u"one");
    // GetCells gives the stored form, which for a wide cell is not the plain text. Keeping it lets
    // the check after Return prove that the stored form is unchanged, not just the text it decodes
    // to.
    const std::string Stored = G->GetCells(1, 1);
    // Leaving the column and coming back enters (1, 1) anew, so the edit does not continue from
    // the previous case.
    G->SetCol(2);
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    EXPECT_EQ(Events, C.Events);
    EXPECT_EQ(Combo->GetItemIndex(), C.Index);
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(Combo->GetVisible());
    EXPECT_EQ(UTF8Encode(G->GetWideCells(1, 1)), C.CellAfterReturn);
    if (C.CellAfterReturn == "one") {
      EXPECT_EQ(G->GetCells(1, 1), Stored);
    }
    G->SetEditorShown(false);
    G->HideCellEditor();
    G->HideEditor();
    // An earlier case may have stored "alpha" or wide text, so the cell is put back to narrow
    // "one".
    G->SetCells(1, 1, "one");
  }
}

TEST_F(EditingTest, ComboListFindsTheCellTextIgnoringCase) {
  G->SetCells(1, 1, "BETA");
  G->OnGetEditorType = [&](TObject*, Integer, Integer, TEditorType& K) {
    K = edComboList;
    G->GetComboEditor()->GetItems()->SetText("alpha\nbeta\n");
  };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  // "BETA" matches "beta" at index 1. The default fallback would have given index 0, so 1 can only
  // come from a match that ignores case.
  EXPECT_EQ(G->GetComboEditor()->GetItemIndex(), 1);
}

// ---- Validation ----

struct ValidateCase {
  const char* Name;
  std::string Typed;
  // The "unchanged" row also sets this to true, yet expects the answer true with 0 calls: if the
  // handler were asked, the case would fail.
  bool Refuse;
  std::string Replace;  // empty: the handler leaves the value
  // Expected both as the result of ValidateCell and as GetLastEditValid afterwards.
  bool Answer;
  std::string CellAfter;
  int Calls;
};

TEST_F(EditingTest, ValidateCellAcceptsRefusesAndKeepsOrRestores) {
  const std::vector<ValidateCase> Cases = {
      {"unchanged text asks nobody", "one", true, "", true, "one", 0},
      {"accepted", "uno", false, "", true, "uno", 1},
      {"accepted and corrected", "uno", false, "UNO", true, "UNO", 1},
      {"refused: original back", "bad", true, "", false, "one", 1},
      {"refused with a new value: that value stays", "bad", true, "fixed", false, "fixed", 1},
  };
  for (const ValidateCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    G->SetCells(1, 1, "one");
    G->SetCol(2);
    G->SetCol(1);
    G->SetRow(1);
    int Calls = 0;
    G->OnCellValidate = [&](TObject* S, Integer ACol, Integer ARow, std::string& V, bool& Valid) {
      ++Calls;
      EXPECT_EQ(S, G);
      EXPECT_EQ(ACol, 1);
      EXPECT_EQ(ARow, 1);
      EXPECT_EQ(V, C.Typed);
      // V is a reference to the value being validated, so assigning it replaces what gets stored.
      // This also holds on refusal: "bad" replaced by "fixed" leaves "fixed" in the cell, where a
      // plain refusal brings back "one".
      if (!C.Replace.empty()) V = C.Replace;
      Valid = !C.Refuse;
    };
    EditWith(C.Typed);
    EXPECT_TRUE(G->GetEditorShown());
    EXPECT_EQ(G->ValidateCell(C.Typed), C.Answer);
    EXPECT_EQ(Calls, C.Calls);
    EXPECT_EQ(G->GetCells(1, 1), C.CellAfter);
    EXPECT_EQ(G->GetLastEditValid(), C.Answer);
    EXPECT_FALSE(G->GetValidating());
    if (!C.Answer) {
      // back on the edited cell with the editor open again
      EXPECT_EQ(G->GetCol(), 1);
      EXPECT_EQ(G->GetRow(), 1);
      EXPECT_TRUE(G->GetEditorShown());
      // After a refusal the reopened edit takes the cell's present text as its original, so a
      // replacement such as "fixed" becomes the text that a later restore would return to.
      EXPECT_EQ(G->GetOrigText(), C.CellAfter);
    }
    G->HideCellEditor();
    G->SetEditorShown(false);
    // The handler refers to this pass's Calls, and the next pass already moves the selection
    // before it installs its own handler, so it must not outlive the pass.
    G->OnCellValidate = nullptr;
  }
}

TEST_F(EditingTest, MovingAwayValidatesAndARefusalKeepsTheCurrentCell) {
  G->SetCol(1);
  G->SetRow(1);
  G->OnCellValidate = [](TObject*, Integer, Integer, std::string& V, bool& Valid) { Valid = V != "bad"; };
  // edComboEdit accepts free text, so the test can put in values that are in no list.
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edComboEdit; };
  G->ShowEditor();
  G->GetComboEditor()->SetText("bad");
  G->SetRow(2);  // refused: the move does not happen and the cell is put back
  EXPECT_EQ(G->GetRow(), 1);
  EXPECT_EQ(G->GetCells(1, 1), "one");
  EXPECT_TRUE(G->GetComboEditor()->GetVisible());  // reopened
  // Ending the edit validates it too: the refused text never stays in the cell.
  G->GetComboEditor()->SetText("bad");
  // Same outcome as the refused move: "bad" is rejected, "one" comes back and the combo is open
  // again, so hiding is not guaranteed to close an editor holding a refused value.
  G->HideCellEditor();
  EXPECT_EQ(G->GetCells(1, 1), "one");
  EXPECT_TRUE(G->GetComboEditor()->GetVisible());
  G->GetComboEditor()->SetText("good");
  G->HideCellEditor();
  // "good" was accepted when the editor was hidden, so nothing holds the move back now.
  G->SetRow(2);
  EXPECT_EQ(G->GetRow(), 2);
  EXPECT_EQ(G->GetCells(1, 1), "good");
}

TEST_F(EditingTest, NestedValidationAnswersTrueWithoutFiringAgain) {
  G->SetCol(1);
  G->SetRow(1);
  int Calls = 0;
  bool Nested = false;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string&, bool& Valid) {
    ++Calls;
    // While a validation is running, a second ValidateCell returns true at once. Without that
    // guard this handler would call itself without end.
    Nested = G->ValidateCell("other");
    Valid = true;
  };
  EditWith("new");
  EXPECT_TRUE(G->ValidateCell("new"));
  EXPECT_TRUE(Nested);
  EXPECT_EQ(Calls, 1);
}

TEST_F(EditingTest, AThrowingHandlerStillEndsTheValidation) {
  G->SetCol(1);
  G->SetRow(1);
  G->OnCellValidate = [](TObject*, Integer, Integer, std::string&, bool&) { throw Exception("boom"); };
  EditWith("new");
  // The exception must reach the caller, but the validating flag has to be cleared on the way out;
  // if it stayed set, later calls would be taken for nested ones and accept anything.
  EXPECT_THROW(G->ValidateCell("new"), Exception);
  EXPECT_FALSE(G->GetValidating());
  EXPECT_EQ(G->GetEditCol(), 1);
  EXPECT_EQ(G->GetEditRow(), 1);
}

TEST_F(EditingTest, AcceptedValueReportsTheChangedCell) {
  G->SetCol(1);
  G->SetRow(1);
  std::vector<TRect> Changed;
  // Installed before EditWith, so the single report expected below also means that opening the
  // editor and writing the cell raise none of their own.
  G->OnCellsChanged = [&](TObject*, TRect R) { Changed.push_back(R); };
  EditWith("new");
  EXPECT_TRUE(G->ValidateCell("new"));
  ASSERT_EQ(Changed.size(), 1u);
  EXPECT_EQ(Changed[0].Left, 1);
  EXPECT_EQ(Changed[0].Top, 1);
  // Right and Bottom are inclusive: a single cell is reported as 1, 1, 1, 1 and not with edges one
  // past it.
  EXPECT_EQ(Changed[0].Right, 1);
  EXPECT_EQ(Changed[0].Bottom, 1);
}

// ---- Cell selection ----

TEST_F(EditingTest, VetoEventsShareOneAllowFlag) {
  G->SetCol(1);
  G->SetRow(1);
  std::vector<std::string> Log;
  // The handlers run in the order row, column, cell and pass one flag along. Here the row handler
  // clears it, the column handler sees it cleared and sets it again, and the cell handler sees it
  // set, so the move from (1, 1) to (2, 2) goes ahead: the last value decides.
  G->OnRowChanging = [&](TObject*, Integer OldRow, Integer NewRow, bool& Allow) {
    Log.push_back("row " + std::to_string(OldRow) + ">" + std::to_string(NewRow));
    Allow = false;
  };
  G->OnColChanging = [&](TObject*, Integer, Integer, bool& Allow) {
    Log.push_back(std::string("col ") + (Allow ? "allowed" : "refused"));
    Allow = true;
  };
  // This event passes row before column, while the log text puts the column first.
  G->OnCellChanging = [&](TObject*, Integer OldRow, Integer OldCol, Integer NewRow, Integer NewCol, bool& Allow) {
    Log.push_back("cell " + std::to_string(OldCol) + "," + std::to_string(OldRow) + ">" + std::to_string(NewCol) +
                  "," + std::to_string(NewRow) + (Allow ? " allowed" : " refused"));
  };
  G->MoveColRow(2, 2, true, true);
  EXPECT_EQ(G->GetCol(), 2);
  EXPECT_EQ(G->GetRow(), 2);
  EXPECT_EQ(Log, (std::vector<std::string>{"row 1>2", "col refused", "cell 1,1>2,2 allowed"}));
  Log.clear();
  G->OnColChanging = nullptr;
  // With no column handler to set the flag again, the row handler's refusal stands and the row
  // stays at 2.
  G->MoveColRow(2, 3, true, true);  // only the row handler: refused
  EXPECT_EQ(G->GetRow(), 2);
}

TEST_F(EditingTest, ReadOnlyCellSuspendsEditingAndAnEditableOneRestoresIt) {
  G->SetCol(1);
  G->SetRow(1);
  G->SetReadOnly(2, 1, true);
  // Entering the read-only cell takes goEditing out of the grid's options and marks editing as
  // suspended; going back to an editable cell restores it. Code that reads the options in between
  // sees editing off.
  G->SetCol(2);
  EXPECT_FALSE(G->GetOptions().Contains(goEditing));
  EXPECT_TRUE(G->GetEditingSuspended());
  EXPECT_FALSE(G->IsCellEditable(2, 1));
  // The answer is per cell: (1, 1) is editable even while goEditing is suspended because of the
  // current cell.
  EXPECT_TRUE(G->IsCellEditable(1, 1));
  G->SetCol(1);
  EXPECT_TRUE(G->GetOptions().Contains(goEditing));
  EXPECT_FALSE(G->GetEditingSuspended());
}

TEST_F(EditingTest, FixedCellsAndNegativeCoordinatesAreNotSelected) {
  G->SetCol(1);
  G->SetRow(1);
  G->SetFixedFooters(1);
  // With one fixed footer the last row cannot be selected, so the move leaves the row at 1.
  G->MoveColRow(1, G->GetRowCount() - 1, true, true);
  EXPECT_EQ(G->GetRow(), 1);
  EXPECT_FALSE(G->IsCellEditable(0, 1));
}

TEST_F(EditingTest, EscapeRestoresTheStartText) {
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  EXPECT_EQ(G->GetEditStartText(), "one");
  G->SetCells(1, 1, "typed");
  // The start text was taken when the editor opened, so text written to the cell since then is
  // dropped. The restore is called directly, without sending an Escape key.
  G->RestoreCellText();
  EXPECT_EQ(G->GetCells(1, 1), "one");
}

TEST_F(EditingTest, PasswordCellsAskTheHook) {
  // The hook receives row before column, whereas CellIsPassword takes column first; mixing them up
  // would test cell (1, 2).
  G->OnIsPasswordCell = [](TObject*, Integer ARow, Integer ACol, bool& P) { P = ACol == 2 && ARow == 1; };
  EXPECT_TRUE(G->CellIsPassword(2, 1));
  EXPECT_FALSE(G->CellIsPassword(1, 1));
}


struct SpecialCase {
  TEditorType Kind;
  std::string Cell;
  std::string Stored;  // after leaving the editor unchanged
};

TEST_F(EditingTest, SpecialEditorsShowTheCellValueAndStoreItBack) {
  const std::vector<SpecialCase> Cases = {
      {edSpinEdit, "42", "42"},
      {edSpinEdit, "x", "x"},  // not a number, left untouched: the cell keeps its text
      {edEditBtn, "text", "text"},
      {edUnitEditBtn, "12.5 kg", "12.5 kg"},
      {edButton, "caption", "caption"},  // a button stores nothing
  };
  for (const SpecialCase& C : Cases) {
    SCOPED_TRACE(C.Cell);
    G->SetCells(1, 1, C.Cell);
    G->OnGetEditorType = [&](TObject*, Integer, Integer, TEditorType& K) { K = C.Kind; };
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    ASSERT_NE(G->GetActiveEditor(), nullptr);
    EXPECT_TRUE(G->GetActiveEditor()->GetVisible());
    // A special editor takes the place of the in-place editor; the two must not be visible
    // together.
    EXPECT_FALSE(G->GetInplaceEditor() && G->GetInplaceEditor()->GetVisible());
    G->HideCellEditor();
    EXPECT_FALSE(G->GetEditorActive());
    EXPECT_EQ(G->GetCells(1, 1), C.Stored);
    G->SetEditorShown(false);
  }
}

TEST_F(EditingTest, UnitEditorSplitsValueAndUnitAndTakesTheStartKey) {
  G->SetCells(1, 1, "12.5 kg");
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edUnitEditBtn; };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  EXPECT_EQ(G->GetUnitEditor()->GetText(), "12.5");
  // The unit keeps its leading space, so value and unit joined again give exactly "12.5 kg".
  EXPECT_EQ(G->GetUnitEditor()->GetUnitID(), " kg");
  G->HideCellEditor();
  G->SetEditorShown(false);
  G->SetEditStartChar('7');
  G->SetCells(1, 1, "");
  G->ShowEditor();
  // Opening the editor consumes the start character and resets it to 0, so it cannot leak into the
  // next edit. The editor's text is checked only after the message queue has been pumped.
  EXPECT_EQ(G->GetEditStartChar(), 0u);
  Pump();
  EXPECT_EQ(G->GetUnitEditor()->GetText(), "7");
}

// A refused value resets only the value part: the unit stays once, the caret stays where it
// was, and a second Enter with nothing typed stores the cell's own text again.
TEST_F(EditingTest, UnitEditorRefusedValueResetsOnlyTheValuePart) {
  G->SetCells(1, 1, "12.5 kg");
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edUnitEditBtn; };
  std::vector<std::string> Seen;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool& Valid) {
    Seen.push_back(V);
    Valid = V != "13 kg";
  };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  TAsgUnitEditBtn* U = G->GetUnitEditor();
  U->SelectAll();
  Type("13");
  // The caret is moved off the end of "13" so that the check below can tell a kept position from
  // one reset to the start or the end.
  U->SetSelStart(1);
  Key(VK_RETURN);
  EXPECT_EQ(U->GetText(), "12.5");
  EXPECT_EQ(U->GetUnitID(), " kg");
  EXPECT_EQ(U->GetSelStart(), 1);
  EXPECT_EQ(G->GetCells(1, 1), "12.5 kg");
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(1, 1), "12.5 kg");
  EXPECT_EQ(Seen, std::vector<std::string>{"13 kg"});  // the unchanged value needs no validation
}

TEST_F(EditingTest, SpinEditorStoresItsValueAsAnInteger) {
  G->SetCells(1, 1, "5");
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edSpinEdit; };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  EXPECT_EQ(G->GetSpinEditor()->GetValue(), 5);
  G->GetSpinEditor()->SetValue(9);
  G->HideCellEditor();
  EXPECT_EQ(G->GetCells(1, 1), "9");
}


TEST_F(EditingTest, ComboEditorSitsOverTheCellInTheCellColour) {
  G->SetColors(1, 1, 0xCCFFCC);
  G->OnGetEditorType = [&](TObject*, Integer, Integer, TEditorType& K) {
    K = edComboList;
    G->GetComboEditor()->GetItems()->SetText("one\ntwo\n");
  };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  const TRect R = G->CellRect(1, 1);
  TASGComboBox* C = G->GetComboEditor();
  EXPECT_EQ(C->GetLeft(), R.Left);
  EXPECT_EQ(C->GetTop(), R.Top);
  // Right is exclusive in a pixel rectangle, so the width is the plain difference, unlike the cell
  // range in the change report.
  EXPECT_EQ(C->GetWidth(), R.Right - R.Left);  // the whole cell, up to its grid line
  EXPECT_EQ(C->GetColor(), 0xCCFFCC);
  // Windows are painted before the capture so that the image shows the combo. Only writing the
  // picture is checked, not its contents, and the surface must be destroyed here.
  UpdateAllWindows();
  cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(cairo_surface_write_to_png(S, OutputPath("grid-combo-editor.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(S);
}

}  // namespace

// An editor opened and left without a keystroke changes nothing and raises no change event,
// whatever the cell holds: its text without tags is what the editor was given, not an edit.
TEST_F(EditingTest, AnEditorLeftWithoutTypingChangesNothing) {
  // Tagged text makes editor text and cell text differ without any edit: "<b>bold</b>" is edited
  // as "bold". The other values contain angle brackets as comparisons, as unknown tags or as
  // unfinished ones, and must survive just as well.
  const std::vector<std::string> Texts = {"<b>bold</b>", "a<b>c</b>", "qty > 0 AND price < 10 OR x <> 2",
                                          "Pa<ss>word9", "Nightly <prod> vs <test> done", "a<>b", "<", "</"};
  enum TLeave { Escape, Return, Tab, ClickOtherCell, ValidateFromOutside };
  for (const std::string& Text : Texts)
    for (TLeave How : {Escape, Return, Tab, ClickOtherCell, ValidateFromOutside}) {
      SCOPED_TRACE(Text + " left by " + std::to_string(How));
      G->SetCells(1, 1, Text);
      G->SetCells(1, 2, "three");
      int Validations = 0;
      G->OnCellValidate = [&](TObject*, Integer, Integer, std::string&, bool&) { ++Validations; };
      G->SetFocus();
      G->SetCol(1);
      // Going to row 2 and back makes (1, 1) freshly entered, so no edit state carries over from
      // the previous way of leaving.
      G->SetRow(2);
      G->SetRow(1);
      Pump();
      G->ShowEditor();
      Pump();
      ASSERT_TRUE(G->GetInplaceEditor() && G->GetInplaceEditor()->GetVisible());
      switch (How) {
        case Escape: Key(VK_ESCAPE); break;
        case Return: Key(VK_RETURN); break;
        case Tab: Key(VK_TAB); break;
        case ClickOtherCell: {
          const TRect R = G->CellRect(1, 2);
          Click(G, R.Left + 5, (R.Top + R.Bottom) / 2);
          break;
        }
        // Passes the cell's stored text, tags included, as outside code would. It must be accepted
        // as unchanged without calling the handler.
        case ValidateFromOutside: EXPECT_TRUE(G->ValidateCell(G->GetCells(1, 1))); break;
      }
      G->HideEditor();
      Pump();
      EXPECT_EQ(G->GetCells(1, 1), Text);
      EXPECT_EQ(G->GetCells(1, 2), "three");
      EXPECT_EQ(Validations, 0);
      G->OnCellValidate = nullptr;
      G->SetEditorShown(false);
    }
  // Typing still counts, also back to the text the editor was given.
  G->SetCells(1, 1, "<b>bold</b>");
  std::vector<std::string> Values;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool&) { Values.push_back(V); };
  G->SetCol(1);
  G->SetRow(1);
  G->ShowEditor();
  Pump();
  Key(VK_END);
  Type("X");
  Key(VK_RETURN);
  // The editor was given "bold", so an actual edit stores "boldX" and the tags are gone.
  EXPECT_EQ(G->GetCells(1, 1), "boldX");
  EXPECT_EQ(Values, std::vector<std::string>{"boldX"});
  G->OnCellValidate = nullptr;
}

namespace {

// The text editor edits a wide cell's text, not the bytes of its stored form; a pasted text that
// begins with "|\" is that text, and only bytes that are no text are the stored wide form.
TEST_F(EditingTest, WideCellsEditAndPasteAsTheirText) {
  G->SetWideCells(2, 2, u"\u65E5\u672C");
  G->SetCol(2);
  G->SetRow(2);
  Pump();
  G->ShowEditor();
  Pump();
  // The editor holds the same two characters in UTF-8, three bytes each.
  EXPECT_EQ(G->GetInplaceEditor()->GetText(), "\xE6\x97\xA5\xE6\x9C\xAC");
  G->HideEditor();
  G->PasteTextAt(1, 2, "|\\server");
  EXPECT_EQ(UTF8Encode(G->GetWideCells(1, 2)), "|\\server");
  // Here the pasted bytes are the encoded wide form itself, so they are decoded and the cell ends
  // up with the two characters.
  G->PasteTextAt(1, 1, EncodeWideCellText(u"\u65E5\u672C"));
  EXPECT_EQ(G->GetWideCells(1, 1), u"\u65E5\u672C");
}

}  // namespace

namespace {

// F2 on cell (Col, Row): the editor opens on the cell's text.
void OpenEditorAt(TAdvStringGrid* Gr, Integer Col, Integer Row) {
  Gr->SetCol(Col);
  Gr->SetRow(Row);
  // Messages are handled before F2 so that the key meets the new current cell, and again
  // afterwards so that the editor is open on return.
  Application->ProcessMessages();
  InputKeyDown(VK_F2);
  InputKeyUp(VK_F2);
  Application->ProcessMessages();
}

// A text beginning with "|\" that a user types or pastes is that text wherever it goes next: on
// screen and in the editor, in a copy, in the cell stream and in the text stream. The grid's wide
// form begins the same way, so such a text must not be stored as bytes the wide form reads.
TEST_F(EditingTest, TypedBarBackslashTextReadsBackAsTyped) {
  // One way of getting a text into cell (1, 2). The later checks are the same for each way, so how
  // a text came in must make no difference to how it reads back.
  struct TRoad {
    const char* Name;
    std::function<void(TAdvStringGrid*, const std::string&)> Put;  // into cell (1, 2)
  };
  const std::vector<TRoad> Roads = {
      {"typed",
       [](TAdvStringGrid* Gr, const std::string& T) {
         OpenEditorAt(Gr, 1, 2);
         Gr->GetInplaceEditor()->SetText("");
         Type(T);
         Key(VK_RETURN);
       }},
      {"typed after the cell's text",
       [](TAdvStringGrid* Gr, const std::string& T) {
         Gr->SetCells(1, 2, "");
         OpenEditorAt(Gr, 1, 2);
         // "|" is stored alone and the rest is added in a second edit. Neither typed part begins
         // with "|\", only the joined text does, so the check has to look at the final value and
         // not at what was typed.
         Type(T.substr(0, 1));
         Key(VK_RETURN);
         OpenEditorAt(Gr, 1, 2);
         Key(VK_END);
         Type(T.substr(1));
         Key(VK_RETURN);
       }},
      {"typed, validated from the cell as a form reads it",
       [](TAdvStringGrid* Gr, const std::string& T) {
         OpenEditorAt(Gr, 1, 2);
         Gr->GetInplaceEditor()->SetText("");
         Type(T);
         // The argument is the cell's stored form, which may differ from the typed text, yet the
         // handler must still be given the text as typed.
         Gr->ValidateCell(Gr->GetCells(1, 2));
         Gr->HideEditor();
         Pump();
       }},
      {"pasted", [](TAdvStringGrid* Gr, const std::string& T) { Gr->PasteTextAt(1, 2, T); }},
      {"wide cell", [](TAdvStringGrid* Gr, const std::string& T) { Gr->SetWideCells(1, 2, UTF8Decode(T)); }},
  };
  const std::vector<std::string> Texts = {"|\\server", "|\\", "|\\\xE6\x97\xA5\xE6\x9C\xAC", "|\\ab c", "|\\|\\x"};
  for (const TRoad& R : Roads)
    for (const std::string& T : Texts) {
      SCOPED_TRACE(std::string(R.Name) + ": " + T);
      G->SetCells(1, 2, "three");
      std::vector<std::string> Validated;
      G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool&) { Validated.push_back(V); };
      R.Put(G, T);
      G->OnCellValidate = nullptr;
      // Not every way has to raise a validation, so the value is compared only when the handler
      // was called.
      if (!Validated.empty()) { EXPECT_EQ(Validated.back(), T) << "validated"; }
      EXPECT_EQ(UTF8Encode(G->GetWideCells(1, 2)), T) << "as shown";
      // The editor opened on it.
      G->SetCol(1);
      G->SetRow(2);
      Pump();
      G->ShowEditor();
      Pump();
      EXPECT_EQ(G->GetInplaceEditor()->GetText(), T) << "in the editor";
      G->HideEditor();
      Pump();
      // A copy, and that copy pasted.
      G->SetSelection(TGridRect{1, 2, 1, 2});
      G->CopyToClipboard();
      EXPECT_EQ(Clipboard()->GetAsText(), T) << "copied";
      // Pasting the clipboard text into another cell shows that the copy carries plain text that
      // is not taken for the wide form on its way back in.
      G->PasteTextAt(2, 2, Clipboard()->GetAsText());
      EXPECT_EQ(UTF8Encode(G->GetWideCells(2, 2)), T) << "copied and pasted";
      // The cell stream and the text stream, into a grid of their own.
      {
        TMemoryStream M;
        G->SaveCellStream(TGridRect{1, 2, 1, 2}, &M);
        TAdvStringGrid B(nullptr);
        // The receiving grid is sized so that column 1, row 2 exists before the stream is loaded
        // there.
        B.SetColCount(3);
        B.SetRowCount(4);
        // Saving leaves the stream at its end, so it is rewound before reading.
        M.SetPosition(0);
        B.LoadCellStream(TPoint{1, 2}, &M);
        EXPECT_EQ(UTF8Encode(B.GetWideCells(1, 2)), T) << "cell stream";
      }
      {
        TMemoryStream M;
        G->SaveCellsToStream(&M);
        TAdvStringGrid B(nullptr);
        M.SetPosition(0);
        B.LoadCellsFromStream(&M);
        EXPECT_EQ(UTF8Encode(B.GetWideCells(1, 2)), T) << "text stream";
      }
    }
}

}  // namespace

namespace {

// A refusal answered in a box of its own leaves the editor filled for no cell while the focus is
// elsewhere; the grid filled anew with fewer rows, then resized or scrolled, never shows it over
// another cell with the refused cell's text, and the editor opened there holds that cell's own.
TEST_F(EditingTest, AnEditorLeftByARefusalInABoxShowsOverNoOtherCell) {
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  // Placed just below the grid, which is 240 high, so it can take the focus away without covering
  // a cell.
  Other->SetBounds(0, 244, 100, 14);
  Other->SetTabOrder(0);
  struct TWay {
    const char* Name;
    std::function<void()> Move;
  };
  const std::vector<TWay> Ways = {
      {"nothing more", [] {}},
      {"grid resized", [&] { G->SetBounds(0, 0, 380, 230); }},
      {"grid scrolled", [&] {
         // Thirty rows make room to scroll, and top row 2 moves the current row 1 out of view.
         G->SetRowCount(30);
         G->SetTopRow(2);
       }},
  };
  for (const TWay& W : Ways) {
    SCOPED_TRACE(W.Name);
    G->SetBounds(0, 0, 400, 240);
    G->SetRowCount(5);
    G->SetCells(1, 1, "one");
    G->SetCells(1, 3, "four");
    G->SetCol(1);
    G->SetRow(3);
    G->SetFocus();
    Pump();
    int Boxes = 0;
    G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool& Valid) {
      Valid = V != "bad";
      if (Valid) return;
      // The box takes the focus and is closed with Return from its own loop.
      ++Boxes;
      TForm* Box = CreateMessageDialog("Not a value", mtError, TMsgDlgButtons{mbOK});
      // The timer is set before ShowModal because that call blocks until the box closes. The box's
      // own message loop delivers the timer, which stops itself first so that it fires once and
      // then presses Return.
      SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        InputKeyDown(VK_RETURN);
        InputKeyUp(VK_RETURN);
      });
      Box->ShowModal();
      delete Box;
      // Moves the focus out of the grid before the handler returns, so the refusal is finished
      // while the grid is unfocused.
      Other->SetFocus();
    };
    G->ShowEditor();
    Pump();
    TInplaceEdit* E = G->GetInplaceEditor();
    ASSERT_TRUE(E && E->GetVisible());
    E->SelectAll();
    Type("bad");
    Key(VK_RETURN);
    ASSERT_EQ(Boxes, 1);
    ASSERT_EQ(G->GetCells(1, 3), "four");
    // Filled anew: the current cell is now (1, 1).
    G->SetRowCount(2);
    ASSERT_EQ(G->GetRow(), 1);
    W.Move();
    Pump();
    // A hidden editor is fine too. If it is visible, it must hold the current cell's text, "one",
    // and neither "bad" nor "four".
    if (E->GetVisible()) {
      EXPECT_EQ(E->GetText(), G->GetCells(G->GetCol(), G->GetRow())) << "shown over row " << G->GetRow();
    }
    // Getting the focus back may open the editor again, so the same check is repeated for the
    // newly opened one.
    G->SetFocus();
    Pump();
    if (E->GetVisible()) {
      EXPECT_EQ(E->GetText(), G->GetCells(G->GetCol(), G->GetRow())) << "opened on row " << G->GetRow();
    }
    EXPECT_EQ(G->GetCells(1, 1), "one");
    // The text of row 3 is still expected after the row count dropped to 2, so neither the refused
    // value nor the current cell's text was written there.
    EXPECT_EQ(G->GetCells(1, 3), "four");
    // Cleared before the editor is hidden, because hiding can validate and a refusal would open
    // another box.
    G->OnCellValidate = nullptr;
    G->HideCellEditor();
    G->HideEditor();
    G->SetEditorShown(false);
  }
}

}  // namespace
