// The search footer: its settings, the strip's layout, searching as one types, find next and
// previous, highlighting, closing, the keyboard shortcut and keeping the current cell above the
// strip; and a picture of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGridSearch.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/TestSupport.h"

namespace {

class SearchFooterTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Form->SetBounds(100, 100, 560, 300);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 540, 260);
    G->SetColCount(5);
    G->SetRowCount(30);
    G->SetDefaultColWidth(90);
    G->GetFont()->SetColor(clBlack);
    for (int r = 1; r < 30; ++r)
      for (int c = 1; c < 5; ++c) G->SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    G->GetSearchFooter()->SetVisible(true);
    ShowForm();
    P = G->GetSearchPanel();
  }
  // Types into the search edit as a user does.
  void Search(const std::string& Text) {
    P->GetEdit()->SetFocus();
    Pump();
    P->GetEdit()->SelectAll();
    if (Text.empty()) Key(VK_DELETE);
    else Type(Text);
  }
  static TPoint Mid(TControl* C) { return {C->GetLeft() + C->GetWidth() / 2, C->GetTop() + C->GetHeight() / 2}; }
  void ClickButton(TControl* B) { Click(P, Mid(B).X, Mid(B).Y); }
  TPoint Current() const { return {G->GetCol(), G->GetRow()}; }
  TAdvStringGrid* G = nullptr;
  TSearchPanel* P = nullptr;
};

TEST_F(SearchFooterTest, SettingsFireOnChangeAndAssignCopiesAllButAutoSearch) {
  TSearchFooter F;
  int Changes = 0;
  F.OnChange = [&](TObject*) { ++Changes; };
  EXPECT_EQ(F.GetFindNextCaption(), "Find &next");
  EXPECT_EQ(F.GetHintFindPrev(), "Find previous occurence");
  EXPECT_EQ(F.GetSearchColumn(), -1);
  EXPECT_TRUE(F.GetAutoSearch());
  F.SetVisible(false);  // unchanged: no event
  F.SetShowMatchCase(true);
  EXPECT_EQ(Changes, 0);
  F.SetShowClose(true);  // always fires
  F.SetColor(clRed);
  F.SetVisible(true);
  EXPECT_EQ(Changes, 3);
  F.SetAutoSearch(false);
  F.SetMatchCaseCaption("Case");
  F.SetSearchColumn(2);
  F.GetFont()->SetSize(14);
  TSearchFooter Copy;
  Copy.Assign(&F);
  EXPECT_EQ(Copy.GetColor(), clRed);
  EXPECT_TRUE(Copy.GetVisible());
  EXPECT_EQ(Copy.GetMatchCaseCaption(), "Case");
  EXPECT_EQ(Copy.GetSearchColumn(), 2);
  EXPECT_EQ(Copy.GetFont()->GetSize(), 14);
  EXPECT_TRUE(Copy.GetAutoSearch());
}

TEST_F(SearchFooterTest, TheStripLiesAtTheBottomAndFollowsTheSettings) {
  ASSERT_TRUE(P);
  EXPECT_TRUE(P->GetVisible());
  EXPECT_EQ(P->GetHeight(), 32);
  // The cells' client area ends where the strip begins.
  EXPECT_EQ(P->GetTop(), G->GetClientHeight());
  EXPECT_EQ(P->GetWidth(), G->GetClientWidth());
  EXPECT_EQ(G->SearchPanelHeight(), 32);
  EXPECT_EQ(P->GetEdit()->GetLeft(), 25);
  EXPECT_EQ(P->GetEdit()->GetTop(), 6);
  EXPECT_EQ(P->GetEdit()->GetWidth(), 110);
  EXPECT_EQ(P->GetFindNextButton()->GetBoundsRect(), (TRect{140, 5, 230, 28}));
  EXPECT_EQ(P->GetFindPrevButton()->GetBoundsRect(), (TRect{235, 5, 325, 28}));
  EXPECT_EQ(P->GetHighlightButton()->GetBoundsRect(), (TRect{330, 5, 420, 28}));
  EXPECT_EQ(P->GetCloseButton()->GetBoundsRect(), (TRect{5, 7, 19, 21}));
  EXPECT_EQ(P->GetMatchCase()->GetLeft(), 425);
  EXPECT_EQ(P->GetFindNextButton()->GetCaption(), "Find &next");
  EXPECT_EQ(P->GetFindNextButton()->GetHint(), "Find next occurence");
  EXPECT_EQ(P->GetMatchCase()->GetCaption(), "Match case");
  EXPECT_EQ(P->GetHighlightButton()->GetStyle(), tasCheck);
  // With an empty edit the caption buttons are disabled.
  EXPECT_FALSE(P->GetFindNextButton()->GetEnabled());
  EXPECT_FALSE(P->GetFindPrevButton()->GetEnabled());
  EXPECT_FALSE(P->GetHighlightButton()->GetEnabled());
  TSearchFooter* F = G->GetSearchFooter();
  F->SetShowHighLight(false);
  EXPECT_FALSE(P->GetHighlightButton()->GetVisible());
  EXPECT_EQ(P->GetHighlightButton()->GetHeight(), 0);
  EXPECT_EQ(P->GetMatchCase()->GetLeft(), 330);
  F->SetShowMatchCase(false);
  EXPECT_EQ(P->GetMatchCase()->GetHeight(), 0);
  F->SetFindNextCaption("Next");
  F->SetHintClose("");
  EXPECT_EQ(P->GetFindNextButton()->GetCaption(), "Next");
  EXPECT_FALSE(P->GetCloseButton()->GetShowHint());
  F->SetColorTo(clNone);
  EXPECT_EQ(P->GetColorTo(), clNone);
  const int Rows = G->GetVisibleRowCount();
  F->SetVisible(false);
  EXPECT_FALSE(P->GetVisible());
  EXPECT_EQ(P->GetHeight(), 0);
  EXPECT_EQ(G->SearchPanelHeight(), 0);
  EXPECT_GT(G->GetVisibleRowCount(), Rows);  // the rows take the strip's room back
  F->SetVisible(true);
  EXPECT_EQ(P->GetTop(), G->GetClientHeight());
  EXPECT_EQ(G->GetVisibleRowCount(), Rows);
}

TEST_F(SearchFooterTest, TypingSearchesSelectsAndColoursTheEdit) {
  Search("r7c2");
  EXPECT_EQ(Current(), (TPoint{2, 7}));
  EXPECT_EQ(G->GetLastFoundCell(), (TPoint{2, 7}));
  EXPECT_EQ(P->GetEdit()->GetColor(), clWindow);
  EXPECT_TRUE(P->GetFindNextButton()->GetEnabled());
  EXPECT_TRUE(P->GetHighlightButton()->GetEnabled());
  Search("nowhere");
  EXPECT_EQ(P->GetEdit()->GetColor(), clRed);
  EXPECT_EQ(Current(), (TPoint{2, 7}));
  EXPECT_EQ(G->GetLastFoundCell(), (TPoint{-1, -1}));
  Search("");
  EXPECT_EQ(P->GetEdit()->GetColor(), clWindow);
  EXPECT_FALSE(P->GetFindNextButton()->GetEnabled());
  // Match case, the active column and the search column restrict the search as one types.
  P->GetMatchCase()->SetChecked(true);
  Search("R9C3");
  EXPECT_EQ(P->GetEdit()->GetColor(), clRed);
  P->GetMatchCase()->SetChecked(false);
  G->GetSearchFooter()->SetSearchColumn(4);
  Search("r9");
  EXPECT_EQ(Current(), (TPoint{4, 9}));
  G->GetSearchFooter()->SetSearchColumn(-1);
  G->GetSearchFooter()->SetSearchActiveColumnOnly(true);
  Search("r12");
  EXPECT_EQ(Current(), (TPoint{4, 12}));
  // A handler may take the search over.
  std::string Seen;
  G->OnSearchEditChange = [&](TObject*, const std::string& V, bool& Default) {
    Seen = V;
    Default = false;
  };
  Search("r3");
  EXPECT_EQ(Seen, "r3");
  EXPECT_EQ(Current(), (TPoint{4, 12}));
}

TEST_F(SearchFooterTest, FindNextPreviousAndReturnContinueFromTheLastFoundCell) {
  Search("c3");
  EXPECT_EQ(Current(), (TPoint{3, 1}));
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{3, 2}));
  Key(VK_RETURN);  // Return in the edit is find next
  EXPECT_EQ(Current(), (TPoint{3, 3}));
  EXPECT_EQ(P->GetEdit()->GetText(), "c3");
  ClickButton(P->GetFindPrevButton());
  EXPECT_EQ(Current(), (TPoint{3, 2}));
  // Find next and previous ignore the match-case box.
  P->GetMatchCase()->SetChecked(true);
  P->GetEdit()->SetText("C3");
  EXPECT_EQ(P->GetEdit()->GetColor(), clRed);
  G->SetLastFoundCell({3, 28});
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{3, 29}));
  // After the last match find next finds nothing once, then starts again at the first cell.
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(G->GetLastFoundCell(), (TPoint{-1, -1}));
  EXPECT_EQ(Current(), (TPoint{3, 29}));
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{3, 1}));
}

TEST_F(SearchFooterTest, WithoutAutoSearchANewTextRestartsAtTheFirstCell) {
  G->GetSearchFooter()->SetAutoSearch(false);
  G->SetRow(5);
  Search("c2");
  EXPECT_EQ(Current(), (TPoint{1, 5}));  // typing does not search
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{2, 1}));
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{2, 2}));
  Search("r4c");
  ClickButton(P->GetFindNextButton());
  EXPECT_EQ(Current(), (TPoint{1, 4}));
  EXPECT_EQ(G->GetSearchFooter()->GetLastSearch(), "r4c");
}

TEST_F(SearchFooterTest, HighlightTagsOnlyTheStoredTextsThatMatch) {
  // Column 1 is shown through a display-text event; that text must never be stored.
  G->OnGetDisplText = [](TObject*, Integer ACol, Integer, std::string& V) {
    if (ACol == 1 && !V.empty()) V = "shown " + V;
  };
  Search("c2");
  ClickButton(P->GetHighlightButton());
  EXPECT_TRUE(P->GetHighlightButton()->GetDown());
  EXPECT_EQ(G->GetRawCell(2, 5), "r5<hi>c2</hi>");
  EXPECT_EQ(G->GetRawCell(1, 5), "r5c1");
  Search("shown");
  EXPECT_EQ(G->GetRawCell(2, 5), "r5c2");
  EXPECT_EQ(G->GetRawCell(1, 5), "r5c1");
  // While highlighting, typing searches the texts without their tags.
  Search("r6c2");
  EXPECT_EQ(G->GetRawCell(2, 6), "<hi>r6c2</hi>");
  EXPECT_EQ(Current(), (TPoint{2, 6}));
  ClickButton(P->GetHighlightButton());
  EXPECT_FALSE(P->GetHighlightButton()->GetDown());
  for (int r = 1; r < 30; ++r)
    for (int c = 1; c < 5; ++c) ASSERT_EQ(G->GetRawCell(c, r), "r" + std::to_string(r) + "c" + std::to_string(c));
}

// The highlight lives in the stored texts: whichever way the strip goes, it takes the tags with
// it, and every text is back byte for byte, the tags that cut across a bold one included.
TEST_F(SearchFooterTest, ClosingTheStripTakesTheHighlightOffTheTexts) {
  struct Case {
    const char* Name;
    std::function<void()> Close;
  };
  const std::vector<Case> Cases = {
      {"close button", [this] { ClickButton(P->GetCloseButton()); }},
      {"Visible set off", [this] { G->GetSearchFooter()->SetVisible(false); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    G->SetCells(2, 9, "<b>r9</b> bold");
    G->SetCells(3, 9, "r9 <i>and</i> r9");
    auto Texts = [&] {
      std::vector<std::string> V;
      for (int r = 0; r < G->GetRowCount(); ++r)
        for (int c = 0; c < G->GetColCount(); ++c) V.push_back(G->GetRawCell(c, r));
      return V;
    };
    const std::vector<std::string> Before = Texts();
    Search("r9");
    ClickButton(P->GetHighlightButton());
    ASSERT_EQ(G->GetRawCell(1, 9), "<hi>r9</hi>c1");
    ASSERT_EQ(G->GetRawCell(2, 9), "<hi><b>r9</hi></b> bold");
    C.Close();
    EXPECT_FALSE(P->GetVisible());
    EXPECT_EQ(Texts(), Before);
    EXPECT_FALSE(P->GetHighlightButton()->GetDown());
    // Shown again, the strip highlights nothing until asked.
    G->GetSearchFooter()->SetVisible(true);
    EXPECT_EQ(Texts(), Before);
  }
}

TEST_F(SearchFooterTest, CloseHidesTheStripAndCtrlFFocusesTheEdit) {
  G->SetFocus();
  Pump();
  InputKeyDown(VK_CONTROL, 0);
  InputKeyDown('F', 0);
  InputKeyUp('F');
  InputKeyUp(VK_CONTROL);
  Pump();
  EXPECT_TRUE(P->GetEdit()->Focused());
  int Changes = 0;
  G->GetSearchFooter()->OnChange = [&, Sync = G->GetSearchFooter()->OnChange](TObject* S) {
    ++Changes;
    Sync(S);
  };
  ClickButton(P->GetCloseButton());
  EXPECT_FALSE(G->GetSearchFooter()->GetVisible());
  EXPECT_FALSE(P->GetVisible());
  EXPECT_EQ(Changes, 1);
  // Hidden, Ctrl+F does nothing.
  G->SetFocus();
  Pump();
  EXPECT_FALSE(G->SearchFooterShortcut('F', TShiftState{ssCtrl}));
}

TEST_F(SearchFooterTest, TheCurrentCellStaysAboveTheStrip) {
  G->SetFocus();
  Pump();
  const int StripTop = G->GetSearchPanel()->GetTop();
  for (int i = 0; i < 40; ++i) {
    Key(VK_DOWN);
    ASSERT_LE(G->CellRect(G->GetCol(), G->GetRow()).Bottom, StripTop) << "row " << G->GetRow();
  }
  EXPECT_EQ(G->GetRow(), 29);
  const int Limit = StripTop;
  // Typing a search that finds a row further down brings it above the strip too.
  G->SetRow(1);
  G->SetTopRow(1);
  Search("r11c4");
  EXPECT_EQ(G->GetRow(), 11);
  EXPECT_LE(G->CellRect(4, 11).Bottom, Limit);
}

TEST_F(SearchFooterTest, PictureOfTheStrip) {
  Search("r2c");
  UpdateAllWindows();
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("search-footer.png")));
  TShot S(P);
  const int W = P->GetWidth(), H = P->GetHeight();
  auto Ink = [&](int L, int T, int R, int B) {
    int N = 0;
    for (int y = T; y < B; ++y)
      for (int x = L; x < R; ++x) {
        const TColor C = S.At(P, x, y);
        if (GetRValue(C) < 96 && GetGValue(C) < 96 && GetBValue(C) < 96) ++N;
      }
    return N;
  };
  // The gradient: white at the top of the strip, button face at its bottom.
  EXPECT_EQ(S.At(P, W - 20, 0), clWhite);
  const TColor Bottom = S.At(P, W - 20, H - 1), Face = Sys(clBtnFace);
  EXPECT_NEAR(GetRValue(Bottom), GetRValue(Face), 3);
  EXPECT_NEAR(GetGValue(Bottom), GetGValue(Face), 3);
  EXPECT_NEAR(GetBValue(Bottom), GetBValue(Face), 3);
  // The edit is a white box with the typed text in dark ink inside it.
  const TRect E = P->GetEdit()->GetBoundsRect();
  EXPECT_EQ(S.At(P, E.Right - 6, E.Top + 4), clWhite);
  EXPECT_GT(Ink(E.Left + 2, E.Top + 2, E.Right - 2, E.Bottom - 2), 10);
  // The caption of the find-next button lies inside the button, right of its glyph.
  TAdvGridButton* N = P->GetFindNextButton();
  const TRect Cap = N->GetCaptionRect();
  EXPECT_GT(Cap.Width(), 20);
  EXPECT_GE(Cap.Left, N->GetGlyphPos().X + 16);
  EXPECT_LE(Cap.Right, N->GetWidth());
  EXPECT_GT(Ink(N->GetLeft() + Cap.Left, N->GetTop() + Cap.Top, N->GetLeft() + Cap.Right, N->GetTop() + Cap.Bottom),
            15);
  // The find-next glyph: a blue arrow.
  const TPoint GP = N->GetGlyphPos();
  const TColor Arrow = S.At(P, N->GetLeft() + GP.X + 8, N->GetTop() + GP.Y + 9);
  EXPECT_GT(GetBValue(Arrow), 150);
  EXPECT_LT(GetRValue(Arrow), 120);
  // The match-case caption is drawn right of its box.
  const TRect M = P->GetMatchCase()->GetBoundsRect();
  EXPECT_GT(Ink(M.Left + 16, M.Top, M.Right, M.Bottom), 10);
}

}  // namespace
