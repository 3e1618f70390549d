/*
 * Drives the grid's in-place text editor with window messages and simulated input, then checks the
 * editor's text, caret, size and the cell behind it. The fixture builds a form with one editable
 * grid; its Open helper installs the editor kind, fills cell (1, 1), shows the editor and places
 * the caret, and Close takes the editor away again so that table-driven tests can start the next
 * case afresh. The tests go from filtering of single characters and pastes, through lookup
 * completion and change events, to leaving by key or by focus, where validation decides what the
 * cell keeps. The last one follows the editor's height as lines are added and removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"

namespace {

// Shared fixture: one focused, editable grid on a shown form. Tests set their own event handlers
// and options on it before calling Open, since the editor takes its kind and text while it opens.
class InplaceTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    // The options are a copied set, so the added flag reaches the grid only through SetOptions.
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  // Opens the default editor of cell (1, 1) with the given kind and text, caret at Caret.
  TAdvInplaceEdit* Open(TEditorType Kind, const std::string& Text, int Caret, int SelLen = 0) {
    // The handler stays installed after Open returns, hence Kind is captured by value. It answers
    // for every cell, and each later Open replaces it.
    G->OnGetEditorType = [Kind](TObject*, Integer, Integer, TEditorType& K) { K = Kind; };
    G->SetCells(1, 1, Text);
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    auto* E = dynamic_cast<TAdvInplaceEdit*>(G->GetInplaceEditor());
    EXPECT_NE(E, nullptr);
    E->SetSelStart(Caret);
    E->SetSelLength(SelLen);
    return E;
  }
  // Sends WM_CHAR straight to the editor's window, without a key-down. The message has been
  // handled when SendMessage returns, so callers can check the text at once without pumping.
  static void Char(TAdvInplaceEdit* E, char32_t C) { SendMessage(E->GetHandle(), WM_CHAR, C, 0); }
  void Close() {
    G->HideCellEditor();
    G->HideEditor();
    G->SetEditorShown(false);
  }
  TAdvStringGrid* G = nullptr;
};

// One typed character: Text, Caret and SelLen describe the editor before it, After is the whole
// text afterwards. A SelLen of 0 means a plain caret.
struct KeyCase {
  TEditorType Kind;
  std::string Text;
  int Caret, SelLen;
  char32_t Key;
  std::string After;
};

// The outcome depends on the caret and the selection as well as the character. In "1.5" with caret
// 1 and two characters selected, the typed separator replaces ".5" and gives "1."; with the caret
// at 3 and no selection the same key leaves "1.5". The mixed-case row shows that text already
// there is recased too: a space after "hello" gives "Hello ".
TEST_F(InplaceTest, EveryKeystrokeIsFilteredByTheEditorKind) {
  const std::vector<KeyCase> Cases = {
      {edNormal, "ab", 2, 0, 'x', "abx"},
      {edNormal, "ab", 2, 0, '-', "ab-"},
      {edPassword, "ab", 2, 0, 'x', "abx"},
      {edNumeric, "12", 2, 0, '3', "123"},
      {edNumeric, "12", 0, 0, '-', "-12"},   // minus at the start
      {edNumeric, "-12", 0, 0, '-', "-12"},  // a second minus refused
      {edNumeric, "12", 1, 0, '-', "12"},    // minus after a digit refused
      {edNumeric, "12", 2, 0, 'a', "12"},
      {edNumeric, "12", 2, 0, 8, "1"},  // Backspace passes
      {edPositiveNumeric, "12", 0, 0, '-', "12"},
      {edPositiveNumeric, "12", 2, 0, '7', "127"},
      {edFloat, "1.5", 3, 0, '.', "1.5"},   // second separator dropped
      {edFloat, "1.5", 1, 2, '.', "1."},    // selection covers the first: passes
      {edFloat, "15", 2, 0, '.', "15."},
      {edFloat, "15", 2, 0, ',', "15"},     // thousand separator dropped
      {edFloat, "15", 0, 0, '-', "-15"},
      {edFloat, "15", 1, 0, '-', "15"},
      {edFloat, "-15", 0, 0, '-', "-15"},
      {edFloat, "15", 2, 0, 'e', "15"},     // outside the candidates, no Ctrl
      {edCapital, "Ab", 2, 0, 'c', "AbC"},
      {edUpperCase, "", 0, 0, 'q', "Q"},
      {edLowerCase, "ab", 2, 0, 'Q', "abq"},
      {edMixedCase, "hello", 5, 0, ' ', "Hello "},
  };
  for (const KeyCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Kind) + " '" + C.Text + "' + " + std::to_string(static_cast<int>(C.Key)));
    auto* E = Open(C.Kind, C.Text, C.Caret, C.SelLen);
    ASSERT_NE(E, nullptr);
    Char(E, C.Key);
    EXPECT_EQ(E->GetText(), C.After);
    // The editor must be gone before the next case, whose Open asks for another kind and fills in
    // another text.
    Close();
  }
}

TEST_F(InplaceTest, DoubleClickInTheEditorFiresTheCellsDoubleClick) {
  std::vector<TPoint> Fired;  // (column, row) of each event
  // The event passes the row before the column, so the two are swapped into the point. Cell (2, 3)
  // has unequal coordinates, which makes a mix-up of the order visible.
  G->OnDblClickCell = [&](TObject* S, Integer ARow, Integer ACol) {
    EXPECT_EQ(S, G);
    Fired.push_back({ACol, ARow});
  };
  G->SetCells(2, 3, "abc");
  G->SetCol(2);
  G->SetRow(3);
  G->ShowEditor();
  auto* E = dynamic_cast<TAdvInplaceEdit*>(G->GetInplaceEditor());
  ASSERT_NE(E, nullptr);
  ASSERT_TRUE(E->GetVisible());
  SendMessage(E->GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(3, 3));
  EXPECT_EQ(Fired, (std::vector<TPoint>{{2, 3}}));
  // A real double click of the pointer on the open editor.
  Click(E, 4, 4);
  // The second click at the same spot completes the double click. The pair must add exactly one
  // event to the one from the message sent above.
  Click(E, 4, 4);
  EXPECT_EQ(Fired, (std::vector<TPoint>{{2, 3}, {2, 3}}));
  EXPECT_TRUE(E->GetVisible());
}

// Recasing rewrites the whole text, which must not throw the caret to either end: "hllo world"
// with 'e' typed at 1 becomes "Hello World", and the caret stands at 2, right after the new
// letter.
TEST_F(InplaceTest, MixedCaseKeepsTheCaretAfterTheTypedCharacter) {
  auto* E = Open(edMixedCase, "hllo world", 1);
  Char(E, 'e');
  EXPECT_EQ(E->GetText(), "Hello World");
  EXPECT_EQ(E->GetSelStart(), 2);
}

TEST_F(InplaceTest, LengthLimitDropsCharactersButNotEditingKeys) {
  G->SetMaxEditLength(3);
  auto* E = Open(edNormal, "abc", 3);
  EXPECT_EQ(E->GetLengthLimit(), 3);
  Char(E, 'd');
  EXPECT_EQ(E->GetText(), "abc");
  Char(E, 8);
  EXPECT_EQ(E->GetText(), "ab");
  E->SetText("abc");
  // The text is at its limit of 3, but the typed character replaces the selected "bc", so the
  // result is shorter and the character is let through.
  E->SetSelStart(1);
  E->SetSelLength(2);
  Char(E, 'z');
  EXPECT_EQ(E->GetText(), "az");
}

struct PasteCase {
  TEditorType Kind;
  std::string Text;
  int Caret, SelLen;
  std::string Clip;
  std::string After;
};

// A paste is taken whole or not at all where the kind restricts characters: "23a" into a numeric
// "1" does not leave "123", and ".2" into "1.5" is dropped because of its second separator. The
// case-changing kinds convert the existing text along with the pasted part, so "a" plus "bc"
// becomes "ABC".
TEST_F(InplaceTest, PasteIsFilteredByTheEditorKind) {
  const std::vector<PasteCase> Cases = {
      {edNumeric, "1", 1, 0, "23a", "1"},  // digits then a letter: nothing changes
      {edNormal, "1", 1, 0, "23a", "123a"},
      {edNumeric, "1", 1, 0, "23", "123"},
      {edPositiveNumeric, "1", 0, 0, "-", "1"},
      {edFloat, "1", 1, 0, ".25", "1.25"},
      {edFloat, "1.5", 3, 0, ".2", "1.5"},
      {edUpperCase, "a", 1, 0, "bc", "ABC"},
      {edLowerCase, "A", 1, 0, "BC", "abc"},
      {edNormal, "abcd", 1, 2, "XY", "aXYd"},  // replaces the selection
  };
  for (const PasteCase& C : Cases) {
    SCOPED_TRACE(C.Clip + " into " + std::to_string(C.Kind));
    Clipboard()->SetAsText(C.Clip);
    auto* E = Open(C.Kind, C.Text, C.Caret, C.SelLen);
    SendMessage(E->GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(E->GetText(), C.After);
    Close();
  }
}

TEST_F(InplaceTest, PasteEventsMayRefuseOrChangeTheText) {
  Clipboard()->SetAsText("abc");
  std::vector<std::string> Log;
  // This event comes first and decides on the paste as a whole; its sender is the editor, not the
  // grid. The per-cell event follows and may replace the text, here "abc" by "xyz".
  G->OnClipboardPaste = [&](TObject* S, bool& Allow) {
    Log.push_back("paste");
    EXPECT_EQ(S, G->GetInplaceEditor());
    Allow = true;
  };
  G->OnClipboardBeforePasteCell = [&](TObject*, Integer ACol, Integer ARow, std::string& V, bool&) {
    Log.push_back("cell " + std::to_string(ACol) + "," + std::to_string(ARow));
    V = "xyz";
  };
  auto* E = Open(edNormal, "", 0);
  SendMessage(E->GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(E->GetText(), "xyz");
  EXPECT_EQ(Log, (std::vector<std::string>{"paste", "cell 1,1"}));
  Close();
  G->OnClipboardPaste = [](TObject*, bool& Allow) { Allow = false; };
  E = Open(edNormal, "keep", 4);
  SendMessage(E->GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(E->GetText(), "keep");
}

TEST_F(InplaceTest, LookupCompletesFromTheListInOrder) {
  G->SetLookup(true);
  // List order matters: "Berlin" stands before "Bern", so "ber" completes to the former although
  // both match.
  G->GetLookupItems()->SetText("Berlin\nBern\nbergen\n");
  auto* E = Open(edNormal, "", 0);
  struct Step {
    std::string Typed;
    bool Case;
    std::string Text;
  };
  const std::vector<Step> Steps = {
      {"ber", false, "berlin"},  // typed part kept, the rest from the first match
      {"bern", false, "bern"},
      {"berg", true, "bergen"},
      {"Berg", true, "Berg"},  // case-sensitive: no match
      {"x", false, "x"},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Typed);
    G->SetLookupCaseSensitive(S.Case);
    E->SetText(S.Typed);
    E->SetSelStart(static_cast<int>(S.Typed.size()));
    E->SetSelLength(0);
    // The key-down and key-up are sent directly and no WM_CHAR goes with them, so the 'A' inserts
    // nothing. The pair only sets off the completion of the text put in above.
    Word K = 'A';
    SendMessage(E->GetHandle(), WM_KEYDOWN, K, 0);
    SendMessage(E->GetHandle(), WM_KEYUP, K, 0);
    EXPECT_EQ(E->GetText(), S.Text);
    EXPECT_EQ(E->GetSelStart(), static_cast<int>(S.Typed.size()));
    // The completed tail is left selected, so further typing would replace it: "ber" becomes
    // "berlin" with the caret at 3 and the 3 characters of "lin" selected. Without a match, or
    // with a full one, the length is 0.
    EXPECT_EQ(E->GetSelLength(), static_cast<int>(S.Text.size() - S.Typed.size()));
  }
  // Backspace disarms the completion.
  E->SetText("be");
  E->SetSelStart(2);
  SendMessage(E->GetHandle(), WM_KEYDOWN, VK_BACK, 0);
  SendMessage(E->GetHandle(), WM_KEYUP, VK_BACK, 0);
  EXPECT_FALSE(E->GetLookupArmed());
}

TEST_F(InplaceTest, EnterRefusedByValidationPutsTheCellTextBack) {
  G->OnCellValidate = [](TObject*, Integer, Integer, std::string& V, bool& Valid) { Valid = V != "bad"; };
  auto* E = Open(edNormal, "good", 4);
  E->SetText("bad");
  // The refused text is put in the cell as well, so "good" can come back only from what was kept
  // when the edit began.
  G->SetCells(1, 1, "bad");
  SendMessage(E->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(G->GetCells(1, 1), "good");
  EXPECT_EQ(E->GetText(), "good");
  EXPECT_FALSE(G->GetLastEditValid());
}

TEST_F(InplaceTest, EscapeRestoresTheTextTheEditBeganWith) {
  auto* E = Open(edNormal, "start", 5);
  Char(E, 'x');
  SendMessage(E->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(G->GetCells(1, 1), "start");
}

// The handler is installed before Open, so a report of the initial "a" would show up in Seen. Only
// the typed character may be reported, with the complete new text "ab".
TEST_F(InplaceTest, EditChangeIsReportedOnlyAfterTheEditorWasFilled) {
  std::vector<std::string> Seen;
  G->OnEditChange = [&](TObject* S, Integer, Integer, std::string V) {
    EXPECT_EQ(S, G);
    Seen.push_back(V);
  };
  auto* E = Open(edNormal, "a", 1);
  G->SetSuppressEditChange(false);
  Char(E, 'b');
  EXPECT_EQ(Seen, (std::vector<std::string>{"ab"}));
}


struct LeaveCase {
  const char* Name;
  Word Key;
  bool Shift;
  std::string Typed;
  bool Valid;
  std::string Cell;  // also what a refused value's reopened editor shows
};

// Each key that leaves the editor must ask the validator once and act on its answer. Tab
// navigation and cursor walking are switched on first, as the cases leave by Tab and by the arrow
// keys.
TEST_F(InplaceTest, LeavingKeysValidateFirst) {
  TGridOptions O = G->GetOptions();
  O.Include(goTabs);
  G->SetOptions(O);
  G->GetNavigation()->SetCursorWalkEditor(true);
  const std::vector<LeaveCase> Cases = {
      {"tab refused", VK_TAB, false, "bad", false, "good"},
      {"tab accepted", VK_TAB, false, "fine", true, "fine"},
      {"down refused", VK_DOWN, false, "bad", false, "good"},
      {"up accepted", VK_UP, false, "fine", true, "fine"},
      {"shift+right at the end refused", VK_RIGHT, true, "bad", false, "good"},
      {"shift+right at the end accepted", VK_RIGHT, true, "fine", true, "fine"},
      // The validator refuses and gives its own value: the cell and the editor take it.
      {"tab refused with a correction", VK_TAB, false, "107", false, "55"},
      {"return refused with a correction", VK_RETURN, false, "107", false, "55"},
      {"down refused with a correction", VK_DOWN, false, "107", false, "55"},
      {"up refused with a correction", VK_UP, false, "107", false, "55"},
      {"shift+right refused with a correction", VK_RIGHT, true, "107", false, "55"},
  };
  int Calls = 0;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool& Valid) {
    ++Calls;
    // The correction is itself refused: "107" becomes "55", which then fails the next line. That
    // separates a refusal with a replacement, where "55" is kept, from a plain refusal of "bad",
    // where the old "good" returns.
    if (V == "107") V = "55";
    Valid = V != "bad" && V != "55";
  };
  for (const LeaveCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Calls = 0;
    // Starts from another row, so that Open really moves to (1, 1) even after a refused case that
    // stayed there.
    G->SetCol(1);
    G->SetRow(2);
    auto* E = Open(edNormal, "good", 4);
    E->SetText(C.Typed);
    G->SetCells(1, 1, C.Typed);
    // Shift+Right leaves the editor only from the end of the text, so the caret goes behind the
    // last character.
    E->SetSelStart(static_cast<int>(C.Typed.size()));
    if (C.Shift) {
      InputKeyDown(VK_SHIFT);
      Pump();
    }
    Key(C.Key);
    if (C.Shift) InputKeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(G->GetCells(1, 1), C.Cell);
    if (!C.Valid) {
      EXPECT_FALSE(G->GetLastEditValid());
      EXPECT_EQ(E->GetText(), C.Cell);
      EXPECT_EQ(G->GetRow(), 1);
      // Giving up keeps what the editor showed, and asks nobody again.
      Key(VK_ESCAPE);
      Pump();
      EXPECT_EQ(G->GetCells(1, 1), C.Cell);
    }
    // Counted after the Escape and before Close, so a second validation by either the leaving key
    // or the Escape would fail here.
    EXPECT_EQ(Calls, 1);
    Close();
  }
}

TEST_F(InplaceTest, FocusLeavingForAnotherControlValidates) {
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 245, 100, 20);
  Pump();
  std::vector<std::string> Seen;
  G->OnCellValidate = [&](TObject*, Integer, Integer, std::string& V, bool& Valid) {
    Seen.push_back(V);
    Valid = true;
  };
  auto* E = Open(edNormal, "old", 3);
  // The editor itself must hold the focus first; otherwise moving to the other control would not
  // be a focus loss of the editor.
  E->SetFocus();
  Pump();
  Char(E, 'x');
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Seen, (std::vector<std::string>{"oldx"}));
  EXPECT_EQ(G->GetCells(1, 1), "oldx");
  EXPECT_FALSE(G->GetEditorActive());
  EXPECT_FALSE(G->GetEditorShown());
}

}  // namespace


namespace {

// The editor of an open cell follows the lines of its text as it changes, the way it is sized on
// opening: as tall as its lines, no further than the grid's bottom, never less than the cell; the
// rows keep their heights and Escape stores nothing.
TEST_F(InplaceTest, TheOpenEditorFollowsItsLines) {
  G->SetRowCount(30);
  // Row heights before any editing, compared after every step: the editor grows over the rows
  // below and must not resize them.
  const std::vector<Integer> Heights = [&] {
    std::vector<Integer> H;
    for (Integer r = 0; r < G->GetRowCount(); ++r) H.push_back(G->GetRowHeights(r));
    return H;
  }();
  // Outlives the test: the grid still validates when it is freed.
  auto Validated = std::make_shared<std::vector<std::string>>();
  G->OnCellValidate = [Validated](TObject*, Integer, Integer, std::string& V, bool&) { Validated->push_back(V); };
  auto* E = Open(edNormal, "one", 3);
  // The height for a single line is the lower bound later on, and Room, measured from the editor's
  // top to the grid's bottom, is the upper one.
  const int Cell = E->GetHeight();
  const int Top = E->GetTop();
  const int Room = G->GetClientHeight() - Top - 1;
  // The canvas measures with its own font, so it takes the editor's before the line height is
  // read.
  G->GetCanvas()->GetFont()->Assign(E->GetFont());
  const int Line = G->GetCanvas()->TextHeight("Wg");
  // Three lines have to fit, or the small steps would already run into the upper bound and show no
  // growth.
  ASSERT_LT(3 * Line + 2, Room);
  const std::string Many = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt";
  ASSERT_GT(23 * Line + 2, Room) << "the pasted lines must reach past the grid's bottom";
  auto CtrlReturn = [] {
    InputKeyDown(VK_CONTROL);
    Key(VK_RETURN);
    InputKeyUp(VK_CONTROL);
    Pump();
  };
  // Puts the caret behind the first occurrence of Before. In "one\r\ntwo\r\nthree", "two\r\n" is
  // found at 5 and is 5 long, so the caret lands at 10, and Backspace then joins "two" and
  // "three".
  auto CaretTo = [&](const std::string& Before) {
    const std::string T = E->GetText();
    ASSERT_NE(T.find(Before), std::string::npos) << Before;
    E->SetSelStart(static_cast<int>(T.find(Before) + Before.size()));
    E->SetSelLength(0);
  };
  struct Step {
    const char* What;
    std::function<void()> Do;
    std::string Text;
    int Lines;
  };
  // The steps build on one another: each starts from the text and caret the previous one left, so
  // they cannot be reordered or run alone.
  const std::vector<Step> Steps = {
      {"Ctrl+Return", CtrlReturn, "one\r\n", 2},
      {"a word on the new line", [] { Type("two"); }, "one\r\ntwo", 2},
      {"another line", [&] { CtrlReturn(); Type("three"); }, "one\r\ntwo\r\nthree", 3},
      {"a paste of many lines", [&] {
         Clipboard()->SetAsText(Many);
         SendMessage(E->GetHandle(), WM_PASTE, 0, 0);
         Pump();
       }, "one\r\ntwo\r\nthree" + Many, 22},
      {"the pasted lines taken out again", [&] {
         // Selects exactly the pasted part: it begins at 15, after two lines of 5 characters with
         // their breaks and the 5 of "three".
         E->SetSelStart(static_cast<int>(std::string("one\r\ntwo\r\nthree").size()));
         E->SetSelLength(static_cast<int>(Many.size()));
         Key(VK_BACK);
       }, "one\r\ntwo\r\nthree", 3},
      {"a line break deleted", [&] { CaretTo("two\r\n"); Key(VK_BACK); }, "one\r\ntwothree", 2},
      {"the last line break deleted", [&] { CaretTo("one\r\n"); Key(VK_BACK); }, "onetwothree", 1},
      {"a line break in the middle of a word", [&] { CaretTo("onetwo"); CtrlReturn(); }, "onetwo\r\nthree", 2},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    ASSERT_TRUE(E->GetVisible());
    ASSERT_EQ(E->GetText(), S.Text);
    EXPECT_EQ(E->GetTop(), Top);
    // Text height plus 2 pixels, capped by Room and never below Cell. With a line of 16, a Cell of
    // 22 and a Room of 190, one line gives 22 instead of 18, three give 50, and 22 lines give 190
    // instead of 354.
    EXPECT_EQ(E->GetHeight(), std::max(Cell, std::min(S.Lines * Line + 2, Room)))
        << S.Lines << " lines of " << Line << " pixels, " << Room << " pixels to the grid's bottom";
    // The caret's line shows; from the first line on while every line fits.
    const int First = static_cast<int>(SendMessage(E->GetHandle(), EM_GETFIRSTVISIBLELINE, 0, 0));
    const int Caret = static_cast<int>(SendMessage(E->GetHandle(), EM_LINEFROMCHAR, E->GetSelStart(), 0));
    if (S.Lines * Line + 2 <= Room) {
      EXPECT_EQ(First, 0);
    }
    EXPECT_GE(Caret, First);
    // Both line numbers count from zero, so the left side is the lower edge of the caret's line,
    // which must lie within the editor even when the text has scrolled.
    EXPECT_LT((Caret - First + 1) * Line, E->GetHeight());
    for (Integer r = 0; r < G->GetRowCount(); ++r) EXPECT_EQ(G->GetRowHeights(r), Heights[r]) << "row " << r;
  }
  // Escape: the cell as it was, the editor back to one row.
  SendMessage(E->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(G->GetCells(1, 1), "one");
  EXPECT_EQ(E->GetText(), "one");
  EXPECT_EQ(E->GetHeight(), Cell);
  // Neither the growing and shrinking nor the Escape may have asked the validator.
  EXPECT_TRUE(Validated->empty());
  for (Integer r = 0; r < G->GetRowCount(); ++r) EXPECT_EQ(G->GetRowHeights(r), Heights[r]) << "row " << r;
}

}  // namespace
