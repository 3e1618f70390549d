// Every special editor kind over a merged area: placement, keys, validation, write-back, and a
// picture of each open editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGridEditors.h"
#include "grid/AdvUtil.h"
#include "grid/asgcheck.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/RtfReader.h"
#include "support/TestSupport.h"

namespace {

// The edited cell: the top-left of a merged area of two columns and two rows, away from the
// grid's top-left corner.
constexpr int MC = 2, MR = 3;

class EditorKindsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Form->SetBounds(100, 100, 300, 130);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 300, 130);
    G->SetColCount(4);
    G->SetRowCount(5);
    G->SetDefaultColWidth(60);
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    G->MergeCells(MC, MR, 2, 2);
    G->SetColors(MC, MR, clYellow);
    Link = new TPlainEditLink(Form);
    G->SetEditLink(Link);
    G->OnGetEditorType = [this](TObject*, Integer ACol, Integer ARow, TEditorType& K) {
      if (ACol == MC && ARow == MR) K = Kind;
    };
    G->OnCellValidate = [this](TObject*, Integer ACol, Integer ARow, std::string& V, bool& Valid) {
      Validated.push_back(V);
      EXPECT_EQ(ACol, MC);
      EXPECT_EQ(ARow, MR);
      Valid = V != "refused";
    };
    ShowForm();
    G->SetFocus();
    Pump();
  }
  void Open(TEditorType K) {
    Kind = K;
    G->SetCol(MC);
    G->SetRow(MR);
    G->ShowEditor();
    Pump();
  }
  TAdvStringGrid* G = nullptr;
  TPlainEditLink* Link = nullptr;
  TEditorType Kind = edNormal;
  std::vector<std::string> Validated;
};

struct EditorKindCase {
  TEditorType Kind;
  const char* Name;
  std::function<void(TAdvStringGrid*)> Fill;        // the cell before the edit
  std::function<void(TAdvStringGrid*)> Keys;       // what the user types
  std::function<std::string(TAdvStringGrid*)> Cell;  // the cell's text after Enter
  std::string Expected;
};

// Where each editor lies relative to the cell's merged rectangle R.
TRect ExpectedBounds(TEditorType K, const TRect& R, TAdvStringGrid* G) {
  const int W = R.Right - R.Left - 1, H = R.Bottom - R.Top - 1;
  const TPoint M = G->GetXYOffset();
  switch (K) {
    case edButton: return {R.Left - 1, R.Top - 1, R.Left + W + 1, R.Top + H + 1};
    case edUniEdit:
    case edUniMemo: return {R.Left + M.X + 1, R.Top + M.Y + 1, R.Left + W - M.X - 1, R.Top + H - M.Y - 1};
    default: return {R.Left, R.Top, R.Left + W, R.Top + H};
  }
}

TEST_F(EditorKindsTest, EachKindOpensOverTheWholeMergedAreaTakesKeysAndWritesBack) {
  G->GetComboEditor()->GetItems()->SetText("alpha\nbeta\n");
  G->GetUniComboEditor()->GetItems()->SetText("alpha\nbeta\n");
  G->OnEllipsClick = [](TObject*, Integer, Integer, std::string& S) { S = "pressed"; };
  const TDateTime Day = EncodeDate(2007, 12, 31);
  auto Text = [](const std::string& S) { return [S](TAdvStringGrid* Gr) { Gr->SetCells(MC, MR, S); }; };
  auto Plain = [](TAdvStringGrid* Gr) { return Gr->GetCells(MC, MR); };
  auto Wide = [](TAdvStringGrid* Gr) { return UTF8Encode(Gr->GetWideCells(MC, MR)); };
  const std::vector<EditorKindCase> Cases = {
      {edSpinEdit, "spin", Text("5"), [](TAdvStringGrid*) { Key(VK_PRIOR); }, Plain, "6"},
      {edComboEdit, "combo-edit", Text("alpha"), [](TAdvStringGrid* Gr) { Gr->GetComboEditor()->SelectAll(); Type("gamma"); }, Plain, "gamma"},
      {edComboList, "combo-list", Text("alpha"), [](TAdvStringGrid*) { Key(VK_DOWN); }, Plain, "beta"},
      {edEditBtn, "edit-button", Text("abc"), [](TAdvStringGrid*) { Key(VK_END); Type("!"); }, Plain, "abc!"},
      {edUnitEditBtn, "unit-edit", Text("12.5 kg"), [](TAdvStringGrid*) { Key(VK_END); Type("0"); }, Plain, "12.50 kg"},
      {edDateEdit, "date", Text(DateToStr(Day)), [](TAdvStringGrid*) { Key(VK_UP); }, Plain, ""},
      {edTimeEdit, "time", Text("10:30:00"), [](TAdvStringGrid*) { Key(VK_UP); }, Plain, ""},
      {edCheckBox, "check-box", Text("box"), [](TAdvStringGrid*) { Key(VK_SPACE); }, Plain, "box"},
      {edUniEdit, "unicode-edit", Text(EncodeWideCellText(u"\u0416")), [](TAdvStringGrid*) { Type("\xD1\x8B"); }, Wide, "\xD1\x8B"},
      {edUniComboEdit, "unicode-combo", Text(EncodeWideCellText(u"alpha")), [](TAdvStringGrid* Gr) { Gr->GetUniComboEditor()->SelectAll(); Type("\xE4\xB8\xAD"); }, Wide,
       "\xE4\xB8\xAD"},
      {edUniEditBtn, "unicode-edit-button", Text(EncodeWideCellText(u"x")), [](TAdvStringGrid*) { Type("yz"); }, Wide, "yz"},
      {edCustom, "custom", Text("own"), [](TAdvStringGrid*) { Type("link"); }, Plain, "link"},
  };
  for (const EditorKindCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Validated.clear();
    C.Fill(G);
    const std::string Before = G->GetCells(MC, MR);
    G->SetCol(MC);
    G->SetRow(MR);
    // The colour the grid paints the current cell's area in, before any editor is open.
    TColor CellBg = clNone;
    auto AtCell = [&](const TShot& Shot, int X, int Y) {
      TRect WR;
      GetWindowRect(G->GetHandle(), &WR);
      const TPoint O = G->ClientToScreen(TPoint{0, 0});
      return Shot.At(G, O.X - WR.Left + X, O.Y - WR.Top + Y);
    };
    {
      const TRect Area = G->MergedCellRect(MC, MR);
      TShot Shot(G);
      CellBg = AtCell(Shot, Area.Right - 3, Area.Bottom - 3);
    }
    Open(C.Kind);
    auto* E = dynamic_cast<TWinControl*>(C.Kind == edCheckBox ? static_cast<TControl*>(G->GetCheckEditor())
                                                                : G->GetActiveEditor());
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->GetVisible());
    // The editor lies over the whole merged area, not only its base cell.
    const TRect M = G->MergedCellRect(MC, MR);
    const TRect TL = G->CellRect(MC, MR), BR = G->CellRect(MC + 1, MR + 1);
    EXPECT_EQ(M, (TRect{TL.Left, TL.Top, BR.Right, BR.Bottom}));
    const TRect R = G->CellEditorRect(MC, MR);
    const TRect X = ExpectedBounds(C.Kind, R, G);
    EXPECT_EQ(E->GetLeft(), X.Left);
    EXPECT_EQ(E->GetTop(), X.Top);
    EXPECT_EQ(E->GetWidth(), X.Right - X.Left);
    if (C.Kind != edComboEdit && C.Kind != edComboList && C.Kind != edUniComboEdit) {
      EXPECT_EQ(E->GetHeight(), X.Bottom - X.Top);
    }
    UpdateAllWindows();
    ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath(std::string("grid-editor-") + C.Name + ".png")));
    {
      // Nothing of the cell shows around the editor: with the editor in another colour than
      // the cell, no run of the cell's colour is left inside the area (grid lines excluded).
      const TColor Own = E->GetColor();
      const TColor Other = CellBg == Sys(clWhite) ? clSilver : clWhite;
      E->SetColor(Other);
      E->Invalidate();
      TShot Shot(G);
      int Left = 0;
      for (int y = R.Top; y < R.Bottom - 1; ++y)
        for (int x = R.Left; x < R.Right - 1; ++x)
          // A strip of the cell is a solid run; the editor's own dotted focus frame is not.
          if (AtCell(Shot, x, y) == CellBg && AtCell(Shot, x + 1, y) == CellBg) ++Left;
      // The Unicode edit keeps the cell's text margins around it.
      if (C.Kind == edUniEdit)
        EXPECT_GT(Left, 0);
      else
        EXPECT_EQ(Left, 0);
      E->SetColor(Own);
    }

    C.Keys(G);
    std::string Shown;
    if (C.Kind == edDateEdit || C.Kind == edTimeEdit) Shown = G->GetDateEditor()->GetDisplayText();
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(E->GetVisible());
    EXPECT_FALSE(G->GetEditorActive());
    const std::string After = C.Cell(G);
    if (C.Kind == edDateEdit || C.Kind == edTimeEdit) {
      // A stepped field: the cell takes the picker's text.
      EXPECT_NE(After, Before);
      EXPECT_EQ(After, Shown);
    } else {
      EXPECT_EQ(After, C.Expected);
    }
    if (C.Kind == edCheckBox || C.Kind == edUniEdit || C.Kind == edUniComboEdit || C.Kind == edUniEditBtn)
      EXPECT_TRUE(Validated.empty());  // no 8-bit validation: the box stores nothing, wide kinds validate wide
    else
      EXPECT_EQ(Validated, std::vector<std::string>{G->GetCells(MC, MR)});
    G->SetEditorShown(false);
  }
}

TEST_F(EditorKindsTest, RichTextAndMemoEditorsKeepLinesAndEndOnFocusLoss) {
  G->SetCells(MC, MR, "plain");
  Open(edRichEdit);
  TAdvRichEdit* RE = G->GetRichEditor();
  ASSERT_TRUE(RE->GetVisible());
  const TRect R = G->CellEditorRect(MC, MR);
  EXPECT_EQ(RE->GetBoundsRect(), (TRect{R.Left, R.Top, R.Right - 1, R.Bottom - 1}));
  Type("rich");
  G->HideCellEditor();
  EXPECT_FALSE(RE->GetVisible());
  bool WasRtf = false;
  EXPECT_EQ(ReadRtf(G->GetCells(MC, MR), TRtfCharFormat(), &WasRtf).PlainText(), "rich");
  EXPECT_TRUE(WasRtf);

  // The memo takes Enter as a line break; Tab validates and leaves.
  G->SetWideCells(MC, MR, u"first");
  Open(edUniMemo);
  TGridUniMemo* M = G->GetUniMemoEditor();
  ASSERT_TRUE(M->GetVisible());
  Key(VK_END);
  Key(VK_RETURN);
  Type("second");
  EXPECT_TRUE(M->GetVisible());
  Key(VK_TAB);
  EXPECT_FALSE(M->GetVisible());
  EXPECT_EQ(G->GetWideCells(MC, MR), u"first\r\nsecond");
}

TEST_F(EditorKindsTest, SelectionMovesInTheRichTextEditorAreReported) {
  std::vector<TObject*> Reported;
  G->OnRichEditSelectionChange = [&](TObject* S) { Reported.push_back(S); };
  G->SetCells(MC, MR, "words");
  Open(edRichEdit);
  TAdvRichEdit* RE = G->GetRichEditor();
  ASSERT_TRUE(RE->GetVisible());
  Reported.clear();
  Key(VK_HOME);
  ASSERT_EQ(Reported.size(), 1u);
  EXPECT_EQ(Reported[0], G);
  InputKeyDown(VK_SHIFT);
  Key(VK_RIGHT);
  InputKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Reported.size(), 2u);
  EXPECT_EQ(RE->GetSelLength(), 1);
  Key(VK_HOME);  // the caret is already there: the selection still changes (it collapses)
  EXPECT_EQ(Reported.size(), 3u);
  Key(VK_HOME);  // nothing changes: nothing reported
  EXPECT_EQ(Reported.size(), 3u);
  G->HideCellEditor();
}

TEST_F(EditorKindsTest, RichTextFromTheCellIsReadWithinBounds) {
  // Nesting far beyond any document, an embedded object and a huge binary run: the editor
  // shows the text and nothing of the object.
  std::string Rtf = "{\\rtf1 before ";
  for (int i = 0; i < 5000; ++i) Rtf += "{";
  Rtf += "deep";
  for (int i = 0; i < 5000; ++i) Rtf += "}";
  Rtf += "{\\object{\\objdata 0102}}{\\pict\\bin999999999 xx} after}";
  G->SetCells(MC, MR, Rtf);
  Open(edRichEdit);
  const std::string Text = G->GetRichEditor()->GetDocument().PlainText();
  EXPECT_NE(Text.find("before"), std::string::npos);
  EXPECT_NE(Text.find("deep"), std::string::npos);
  EXPECT_EQ(Text.find("0102"), std::string::npos);
  G->HideCellEditor();
}

TEST_F(EditorKindsTest, PopupLinkOpensAtTheCellAndStoresWhenAnotherWindowIsActivated) {
  Link->SetEditStyle(esPopup);
  Link->SetAutoPopupWidth(true);
  Link->SetPopupHeight(60);
  G->SetCells(MC, MR, "start");
  Open(edCustom);
  TCustomForm* F = Link->GetPopupHostForm();
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(F->GetName(), "gridform");
  const TRect R = G->CellEditorRect(MC, MR);
  EXPECT_EQ((TPoint{F->GetLeft(), F->GetTop()}), G->ClientToScreen(TPoint{R.Left, R.Top}));
  EXPECT_EQ(F->GetWidth(), R.Right - R.Left);
  EXPECT_EQ(Link->Edit->GetParent(), F);
  EXPECT_EQ(Link->Edit->GetText(), "start");
  Link->Edit->SetText("popped");
  Link->PopupDeactivate(F);  // the user activated another window
  EXPECT_EQ(G->GetCells(MC, MR), "popped");
  EXPECT_FALSE(F->GetVisible());
  EXPECT_TRUE(G->GetIgnoreFocus());
  // A second opening reuses the form.
  Open(edCustom);
  EXPECT_EQ(Link->GetPopupHostForm(), F);
  Link->ClosePopup();
}

TEST_F(EditorKindsTest, FocusIsIgnoredOnlyWhileThePopupClosesNotEverAfter) {
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 110, 60, 20);
  Open(edNormal);  // the grid's own editor exists from here on
  Key(VK_ESCAPE);
  ASSERT_NE(G->GetInplaceEditor(), nullptr);
  Link->SetEditStyle(esPopup);
  G->SetCells(MC, MR, "start");
  Open(edCustom);
  TCustomForm* F = Link->GetPopupHostForm();
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->GetVisible());
  Link->Edit->SetText("popped");
  // The user clicks back into the grid's form: the popup stores and closes, and the focus the
  // grid gets back on the way reopens nothing.
  G->GetNavigation()->SetAlwaysEdit(true);
  Kind = edNormal;
  ::SetActiveWindow(Form->GetHandle());
  EXPECT_EQ(G->GetCells(MC, MR), "popped");
  EXPECT_FALSE(F->GetVisible());
  EXPECT_FALSE(G->GetEditorActive());
  Pump();
  EXPECT_FALSE(G->GetIgnoreFocus());
  // Later focus arrivals are the grid's again: the always-edit editor opens.
  Other->SetFocus();
  Pump();
  G->SetFocus();
  Pump();
  EXPECT_TRUE(G->GetEditorActive());
  EXPECT_TRUE(G->GetInplaceEditor()->GetVisible());
}

TEST_F(EditorKindsTest, RefusedValueIsRestoredAndTheEditorStaysOnItsCell) {
  G->SetCells(MC, MR, "abc");
  Open(edEditBtn);
  auto* E = G->GetEditBtnEditor();
  E->SelectAll();
  Type("refused");
  Key(VK_RETURN);
  EXPECT_EQ(Validated, std::vector<std::string>{"refused"});
  EXPECT_TRUE(E->GetVisible());  // reopened on the same cell
  EXPECT_EQ(G->GetCol(), MC);
  EXPECT_EQ(G->GetRow(), MR);
  EXPECT_EQ(G->GetCells(MC, MR), "abc");
  EXPECT_EQ(E->GetText(), "abc");
  Key(VK_ESCAPE);
  EXPECT_FALSE(E->GetVisible());
  EXPECT_EQ(G->GetCells(MC, MR), "abc");
}

TEST_F(EditorKindsTest, AcceptedEditsAreRecordedForUndoAndCheckerCorrects) {
  auto* Undo = new TAdvGridUndoRedo(Form);
  G->SetUndoRedo(Undo);
  // A checker that corrects a common misspelling and marks what it does not know.
  class TChecker : public TAdvStringGridCheck {
   public:
    using TAdvStringGridCheck::TAdvStringGridCheck;
    std::string Correct(int, int, const std::string& S) override { return S == "teh" ? "the" : S; }
    std::string MarkError(int, int, const std::string& S) override { return S == "xq" ? "<e>xq</e>" : S; }
  };
  auto* Checker = new TChecker(Form);
  Checker->SetAutoCorrect(true);
  Checker->SetAutoMarkError(true);
  G->SetCellChecker(Checker);

  G->SetCells(MC, MR, "old");
  Open(edEditBtn);
  G->GetEditBtnEditor()->SelectAll();
  Type("teh");
  Key(VK_RETURN);
  EXPECT_EQ(Validated, std::vector<std::string>{"the"});  // corrected before the event
  EXPECT_EQ(G->GetCells(MC, MR), "the");
  ASSERT_EQ(Undo->GetItems()->GetCount(), 1);
  EXPECT_EQ(Undo->GetItems()->GetItems(0)->OrigValue, "old");
  EXPECT_EQ(Undo->GetItems()->GetItems(0)->Value, "the");
  // The record is enough to undo the edit: its cell and its text before.
  const TUndoRedoItem* Item = Undo->GetItems()->GetItems(0);
  EXPECT_EQ(Item->Col, MC);
  EXPECT_EQ(Item->Row, MR);
  G->SetCells(Item->Col, Item->Row, Item->OrigValue);
  EXPECT_EQ(G->GetCells(MC, MR), "old");

  Open(edEditBtn);
  G->GetEditBtnEditor()->SelectAll();
  Type("xq");
  Key(VK_RETURN);
  EXPECT_EQ(G->GetCells(MC, MR), "<e>xq</e>");
  // A refused value records nothing.
  Open(edEditBtn);
  G->GetEditBtnEditor()->SelectAll();
  Type("refused");
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(Undo->GetItems()->GetCount(), 2);
  // The checker's removal is noticed.
  delete Checker;
  EXPECT_EQ(G->GetCellChecker(), nullptr);
  G->SetUndoRedo(nullptr);
}

TEST_F(EditorKindsTest, ComboChangeWithoutSelectedItemReportsNoTextAndNoObject) {
  TObject Tag;
  G->GetComboEditor()->GetItems()->AddObject("alpha", &Tag);
  std::vector<std::pair<Integer, std::string>> Seen;
  std::vector<TObject*> Objects;
  G->OnComboChange = [&](TObject*, Integer, Integer, Integer I, std::string S) { Seen.push_back({I, S}); };
  G->OnComboObjectChange = [&](TObject*, Integer, Integer, Integer, std::string, TObject* O) { Objects.push_back(O); };
  G->SetCells(MC, MR, "alpha");
  Open(edComboEdit);
  TASGComboBox* C = G->GetComboEditor();
  // The notification reaches the grid as its child's command.
  C->SetItemIndex(-1);
  SendMessage(G->GetHandle(), WM_COMMAND, MakeWParam(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(C->GetHandle()));
  C->SetItemIndex(0);
  SendMessage(G->GetHandle(), WM_COMMAND, MakeWParam(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(C->GetHandle()));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0], std::make_pair(Integer(-1), std::string()));
  EXPECT_EQ(Seen[1], std::make_pair(Integer(0), std::string("alpha")));
  EXPECT_EQ(Objects, (std::vector<TObject*>{nullptr, &Tag}));
  G->HideCellEditor();
}

}  // namespace
