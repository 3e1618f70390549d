// Wide string lists, the Unicode controls, and the editors of in-cell form controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/AdvGridEditors.h"
#include "grid/editors/EditorTestSupport.h"
#include "htmltext/MiniHtmlGrid.h"
#include "support/TestSupport.h"

namespace {

class UniControlTest : public EditorTest {};

TEST_F(UniControlTest, WideListsSplitLinesAndCompareWithoutCase) {
  struct SplitCase {
    WideString Text;
    std::vector<WideString> Lines;
  };
  const std::vector<SplitCase> Cases = {
      {u"a\nb\rc\u2028d", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"one\r\n", {u"one"}},
  };
  for (const SplitCase& C : Cases) {
    TWideStringList L;
    L.SetTextStr(C.Text);
    ASSERT_EQ(L.GetCount(), static_cast<Integer>(C.Lines.size()));
    for (size_t i = 0; i < C.Lines.size(); ++i) EXPECT_EQ(L.Get(static_cast<Integer>(i)), C.Lines[i]);
  }
  TWideStringList A, B;
  A.SetTextStr(u"\u0416ar\nbeta");
  B.SetTextStr(u"\u0436AR\nbeta");
  EXPECT_EQ(A.IndexOf(u"\u0436AR"), 0);  // found without regard to case
  EXPECT_FALSE(A.Equals(&B));            // but the lists differ
  // Through the 8-bit view the text is UTF-8.
  EXPECT_EQ(A.GetAnsiStrings()->GetStrings(0), "\xD0\x96" "ar");
  TStringList Copy;
  Copy.Assign(&A);
  EXPECT_EQ(Copy.GetStrings(1), "beta");
}

TEST_F(UniControlTest, ControlsKeepWideTextAndPassWideCharacters) {
  auto* E = new TAsgUniEdit(Form);
  E->SetParent(Form);
  auto* Btn = new TAsgUniEditBtn(Form);
  EXPECT_EQ(Btn->GetText(), "");  // unlike the 8-bit edit with button, which starts with "0"
  auto* M = new TAsgUniMemo(Form);
  EXPECT_TRUE(M->GetWordWrap());
  EXPECT_EQ(M->GetScrollBars(), ssNone);
  ShowForm();
  E->SetFocus();
  Pump();
  std::vector<char> Seen;
  E->OnKeyPress = [&](TObject*, char& K) { Seen.push_back(K); };
  E->Perform(WM_CHAR, 0x4E2D, 0);
  EXPECT_EQ(E->GetWideText(), u"\u4E2D");
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(Seen[0]), 255);  // the handlers see the stand-in
  E->OnKeyPress = [](TObject*, char& K) { K = 0; };
  E->Perform(WM_CHAR, 0x4E2E, 0);
  EXPECT_EQ(E->GetWideText(), u"\u4E2D");  // dropped by the handler

  auto* C = new TASGUniComboBox(Form);
  C->SetParent(Form);
  C->GetWideItems()->Add(u"\u00E9t\u00E9");
  C->GetWideItems()->Add(u"hiver");
  EXPECT_EQ(C->GetWideItems()->IndexOf(u"\u00C9T\u00C9"), 0);
  C->SetWideText(u"typed");
  C->GetWideItems()->Clear();
  EXPECT_EQ(C->GetWideText(), u"typed");  // the text survives emptying the list
}

// The Unicode combo draws its button and button border whatever the reading order: right to
// left paints the button area exactly as left to right.
TEST_F(UniControlTest, ComboDrawsItsButtonAlsoRightToLeft) {
  auto* C = new TASGUniComboBox(Form);
  C->SetParent(Form);
  C->SetBounds(10, 10, 150, 21);
  C->SetButtonWidth(16);
  ShowForm();
  C->SetFocus();  // active: the button border edge is drawn too
  Pump();
  const int W = C->GetWidth(), H = C->GetHeight(), From = W - C->GetButtonWidth() - 4;
  auto Button = [&] {
    C->Invalidate();
    TShot Shot(C);
    std::vector<TColor> Px;
    for (int Y = 0; Y < H; ++Y)
      for (int X = From; X < W; ++X) Px.push_back(Shot.At(C, X, Y));
    return Px;
  };
  const std::vector<TColor> Ltr = Button();
  // The button face with its dark arrow is there to compare.
  EXPECT_NE(std::count(Ltr.begin(), Ltr.end(), Sys(clBtnFace)), 0);
  EXPECT_NE(std::count(Ltr.begin(), Ltr.end(), Sys(clBtnText)), 0);
  C->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Button(), Ltr);
}

// Characters typed into a Unicode combo's edit part: above U+00FF they reach the key-press
// handler as character 255 and are typed as they came; a handler that drops the key drops the
// character. Enter or Escape with the list down only close it.
TEST_F(UniControlTest, ComboEditPartPassesWideCharactersThroughTheStandIn) {
  auto* C = new TASGUniComboBox(Form);
  C->SetParent(Form);
  C->GetWideItems()->Add(u"hiver");
  ShowForm();
  C->SetFocus();
  Pump();
  TCustomEdit* Edit = C->GetEditPart();
  ASSERT_NE(Edit, nullptr);
  std::vector<unsigned char> Seen;
  C->OnKeyPress = [&](TObject*, char& K) { Seen.push_back(static_cast<unsigned char>(K)); };
  Edit->Perform(WM_CHAR, 0x4E2D, 0);
  Edit->Perform(WM_CHAR, 'a', 0);
  EXPECT_EQ(C->GetWideText(), u"\u4E2Da");
  EXPECT_EQ(Seen, (std::vector<unsigned char>{255, 'a'}));
  C->OnKeyPress = [](TObject*, char& K) {
    if (static_cast<unsigned char>(K) == 255) K = 0;
  };
  Edit->Perform(WM_CHAR, 0x4E2E, 0);
  EXPECT_EQ(C->GetWideText(), u"\u4E2Da");
  C->OnKeyPress = nullptr;
  C->SetDroppedDown(true);
  Edit->Perform(WM_CHAR, VK_ESCAPE, 0);
  EXPECT_FALSE(C->GetDroppedDown());
  EXPECT_EQ(C->GetWideText(), u"\u4E2Da");
}

class CellControlTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetDefaultColWidth(150);
    G->SetDefaultRowHeight(30);
    ShowForm();
    G->SetFocus();
    Pump();
  }
  TAdvStringGrid* G = nullptr;
};

TEST_F(CellControlTest, EditControlsStoreTheirValueEscapedIntoTheTag) {
  G->SetCells(1, 1,
              "Name <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"a&amp;b\" WIDTH=\"50\"> "
              "<CONTROL TYPE=\"PASSWORD\" ID=\"p1\" VALUE=\"\" WIDTH=\"50\">");
  std::vector<std::string> Done;
  G->OnControlEditDone = [&](TObject* S, Integer ARow, Integer ACol, const std::string& ID, const std::string& T,
                             const std::string& V) {
    EXPECT_EQ(S, G);
    EXPECT_EQ(ARow, 1);
    EXPECT_EQ(ACol, 1);
    Done.push_back(ID + ":" + T + ":" + V);
  };
  G->FocusNextCellControl(1, 1, "");
  TControlEdit* E = G->GetControlEdit();
  ASSERT_TRUE(E->GetVisible());
  EXPECT_EQ(G->GetControlID(), "e1");
  EXPECT_EQ(E->GetText(), "a&b");
  // It lies inside the cell.
  const TRect R = G->CellRect(1, 1);
  EXPECT_GE(E->GetLeft(), R.Left);
  EXPECT_LE(E->GetLeft() + E->GetWidth(), R.Right);
  E->SelectAll();
  Type("x<\"y\">");
  Key(VK_TAB);  // stores and moves to the next control of the cell
  EXPECT_EQ(G->GetControlID(), "p1");
  EXPECT_EQ(E->GetPasswordChar(), U'*');
  Type("secret");
  Key(VK_RETURN);
  EXPECT_FALSE(E->GetVisible());
  EXPECT_EQ(G->GetControlType(), "");
  EXPECT_EQ(Done, (std::vector<std::string>{"e1:EDIT:x<\"y\">", "p1:PASSWORD:secret"}));
  const std::string Cell = G->GetCells(1, 1);
  EXPECT_NE(Cell.find("VALUE=\"x&lt;&quot;y&quot;&gt;\""), std::string::npos) << Cell;
  EXPECT_NE(Cell.find("VALUE=\"secret\""), std::string::npos) << Cell;
}

// The next control opens where the cell draws it: without the ellipsis setting (EnhTextSize)
// the cell wraps its text, whatever the grid's word wrap says, so a control after a long run of
// words is on a later line of the cell, not cut off with the words.
TEST_F(CellControlTest, NextControlOpensWhereTheCellDrawsIt) {
  G->SetRowHeights(1, 70);
  G->SetWordWrap(false);
  G->SetCells(1, 1,
              "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"a\" WIDTH=\"40\"> then some more words "
              "<CONTROL TYPE=\"EDIT\" ID=\"e2\" VALUE=\"b\" WIDTH=\"40\">");
  const TRect R = G->CellRect(1, 1);
  G->FocusNextCellControl(1, 1, "e1");
  TControlEdit* E = G->GetControlEdit();
  ASSERT_TRUE(E->GetVisible());
  EXPECT_EQ(G->GetControlID(), "e2");
  EXPECT_EQ(E->GetText(), "b");
  // On a later line after the words wrapped there (not alone at the start of a line), inside
  // the cell.
  EXPECT_GT(E->GetTop(), R.Top + 12);
  EXPECT_LT(E->GetTop() + E->GetHeight(), R.Bottom);
  EXPECT_GT(E->GetLeft(), R.Left + 20);
  EXPECT_LE(E->GetLeft() + E->GetWidth(), R.Right);
  Key(VK_RETURN);
}

TEST_F(CellControlTest, ComboControlAsksForItsListAndStoresTheChoice) {
  G->SetCells(1, 1, "<CONTROL TYPE=\"COMBO\" ID=\"c1\" VALUE=\"other\" WIDTH=\"80\">");
  int Asked = 0;
  G->OnControlComboList = [&](TObject*, Integer, Integer, const std::string& ID, const std::string&,
                              const std::string& Val, TStringList* Values, bool& Edit, Integer& DropCount) {
    ++Asked;
    EXPECT_EQ(ID, "c1");
    EXPECT_EQ(Val, "other");
    EXPECT_TRUE(Edit);
    EXPECT_EQ(DropCount, 8);
    Values->Clear();
    Values->Add("red");
    Values->Add("green");
    DropCount = 4;
  };
  G->FocusNextCellControl(1, 1, "");
  TControlCombo* C = G->GetControlCombo();
  ASSERT_TRUE(C->GetVisible());
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(C->GetText(), "other");  // a value that is no item is shown as it is
  EXPECT_EQ(C->GetItemIndex(), -1);
  EXPECT_EQ(C->GetDropDownCount(), 4);
  C->SetItemIndex(1);
  Key(VK_RETURN);
  EXPECT_FALSE(C->GetVisible());
  EXPECT_NE(G->GetCells(1, 1).find("VALUE=\"green\""), std::string::npos);
}

}  // namespace
