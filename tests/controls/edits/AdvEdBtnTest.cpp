// The edit with a button and the directory edit.
#include <filesystem>

#include "controls/AdvDirectoryEdit.h"
#include "controls/edits/EditTestSupport.h"
#include "platform/framework/Dialogs.h"
#include "support/TestSupport.h"

namespace {

// Puts two kinds of edit on a form and works them with simulated keys and clicks: one with an
// attached button, and one whose button opens a folder browser. The cases cover the geometry that
// edit and button share, the ways to reach the click event, and what a browser's answer does to
// the value, the modified state and the close event. A scripted dialog object stands in for the
// browser and has to exist, with its answer set, before the browser is opened. The placement case
// needs no window, only rectangles.
class AdvEdBtnTest : public AdvEditTestBase {};

TEST_F(AdvEdBtnTest, LayoutAndMargins) {
  auto* E = Make<TAdvEditBtn>(120, 20, 150, 8);
  ShowForm();
  // Lower than the text needs: it grows to the minimum height.
  EXPECT_GT(E->GetHeight(), 8);
  TEditButton* B = E->GetEditButton();
  EXPECT_EQ(B->GetWidth(), 16);  // its own button width, whatever it was given
  EXPECT_EQ(E->GetButtonWidth(), 16);
  EXPECT_EQ(E->GetRightTextMargin(), 18);
  E->SetButtonWidth(18);
  EXPECT_EQ(E->GetRightTextMargin(), 19);
  EXPECT_EQ(B->GetWidth(), 18);
  // The button's left edge lies 22 pixels before the edit's right edge, 18 for the button and 4
  // for the border. The format rectangle checked below ends 22 pixels before the client edge,
  // which keeps text from running under the button.
  EXPECT_EQ(B->GetLeft(), E->GetWidth() - 18 - 4);  // bordered: c = 4
  EXPECT_EQ(B->GetButton()->GetWidth(), 18);
  EXPECT_EQ(E->GetFormatRect().Right, E->GetClientWidth() - 18 - 4);
  EXPECT_EQ(E->GetVersion(), "1.3.1.0");
  E->SetButtonHint("Pick");
  EXPECT_TRUE(B->GetShowHint());
}

TEST_F(AdvEdBtnTest, ClickAndF4FireOnClickBtn) {
  auto* E = Make<TAdvEditBtn>();
  int Clicks = 0;
  E->OnClickBtn = [&](TObject*) { ++Clicks; };
  // The focus starts elsewhere, otherwise the later focus check would pass without the click
  // having moved it.
  Focus(Other());
  TSpeedButton* SB = E->GetEditButton()->GetButton();
  Click(SB, 4, 4);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(E->Focused());  // the click moves the focus to the edit
  const struct {
    bool Ctrl, Alt;
    int Expect;
  } Keys[] = {{false, false, 2}, {true, false, 2}, {false, true, 2}};
  // The counter runs on across the rows: the click left it at 1, plain F4 makes it 2, and the Ctrl
  // and Alt rows expect it to stay at 2. The plain row therefore has to come first.
  for (const auto& K : Keys) {
    KeyWith(VK_F4, false, K.Ctrl, K.Alt);
    EXPECT_EQ(Clicks, K.Expect) << K.Ctrl << K.Alt;
  }
}

TEST_F(AdvEdBtnTest, EditorDisabledRefusesInputButButtonWorks) {
  auto* E = Make<TAdvEditBtn>();
  E->SetText("keep");
  E->SetEditorEnabled(false);
  int Clicks = 0;
  E->OnClickBtn = [&](TObject*) { ++Clicks; };
  Focus(E);
  // With the caret behind the fourth character, a backspace that got through would delete the "p".
  E->SetSelStart(4);
  Type("x");
  Key(VK_BACK);
  // This text serves two checks: the paste must not bring it into the edit, and the cut must not
  // replace it with "keep".
  Clipboard()->SetAsText("pasted");
  E->PasteFromClipboard();
  E->SelectAll();
  E->CutToClipboard();
  KeyWith(VK_DELETE, false, false);
  EXPECT_EQ(E->GetText(), "keep");
  EXPECT_EQ(Clipboard()->GetAsText(), "pasted");
  Key(VK_F4);
  Click(E->GetEditButton()->GetButton(), 4, 4);
  EXPECT_EQ(Clicks, 2);
}

TEST_F(AdvEdBtnTest, CtrlEnterIsFollowedByUp) {
  auto* E = Make<TAdvEditBtn>();
  std::vector<Word> Seen;
  E->OnKeyDown = [&](TObject*, Word& K, TShiftState) { Seen.push_back(K); };
  Focus(E);
  KeyWith(VK_RETURN, false, true);
  // The search accepts VK_UP at any position, so the other key codes recorded along the way do not
  // matter.
  EXPECT_NE(std::find(Seen.begin(), Seen.end(), static_cast<Word>(VK_UP)), Seen.end());
}

TEST_F(AdvEdBtnTest, ThemeStateOfTheDropDownButton) {
  auto* E = Make<TAdvEditBtn>();
  E->SetButtonStyle(AdvEdBtn::bsDropDown);
  ShowForm();
  auto* SB = E->GetEditButton()->GetButton();
  EXPECT_EQ(SB->ThemeState(), 1);
  // Only the edit is disabled; its button has to follow by itself.
  E->SetEnabled(false);
  EXPECT_EQ(SB->ThemeState(), 4);
}

class DirectoryEditTest : public AdvEditTestBase {};

TEST_F(DirectoryEditTest, BrowserStartsAtTheValueAndReplacesIt) {
  auto* E = Make<TAdvDirectoryEdit>();
  E->SetAllowNewFolder(false);
  E->SetBrowseDialogText("Select Ondrel Directory:");
  EXPECT_EQ(E->GetButtonWidth(), 18);
  EXPECT_EQ(E->GetEditType(), 0);
  std::string Tmp = std::filesystem::temp_directory_path().string();
  std::vector<std::pair<std::string, bool>> Closed;
  E->OnDialogClose = [&](TObject*, std::string D, bool Ok) { Closed.emplace_back(D, Ok); };
  Focus(E);
  {
    // Empty value, cancelled: the browser starts at the current folder, the value stays empty.
    TScriptedDialogs D;
    D.Cancel();
    E->DoClickBtn();
    ASSERT_EQ(D.Requests().size(), 1u);
    EXPECT_EQ(D.Requests()[0].Kind, dkFolder);
    EXPECT_EQ(D.Requests()[0].StartFolder, GetCurrentDir());
    EXPECT_EQ(D.Requests()[0].Caption, "Select Ondrel Directory:");
    EXPECT_FALSE(D.Requests()[0].NewFolderButton);
    EXPECT_EQ(E->GetText(), "");
    EXPECT_TRUE(Closed.empty());
  }
  {
    TScriptedDialogs D;
    D.AnswerFile(Tmp);
    KeyWith(VK_F4, false, true);  // F4 opens it even with Ctrl held
    ASSERT_EQ(D.Requests().size(), 1u);
    EXPECT_EQ(E->GetText(), Tmp);
    EXPECT_TRUE(E->GetModifiedState());
  }
  {
    // The same folder again: value and modified state untouched, but the close event fires.
    E->SetModifiedState(false);
    TScriptedDialogs D;
    D.AnswerFile(Tmp);
    E->DoClickBtn();
    // The folder picked in the previous block is now the value, so the browser starts there and no
    // longer at the current folder.
    EXPECT_EQ(D.Requests()[0].StartFolder, Tmp);
    EXPECT_FALSE(E->GetModifiedState());
  }
  // Three browsers were opened, but the cancelled one fires no close event.
  EXPECT_EQ(Closed.size(), 2u);
}

TEST_F(DirectoryEditTest, ValidatesAnExistingDirectory) {
  auto* E = Make<TAdvDirectoryEdit>();
  E->SetShowError(true);
  // A known colour is set first, so that the return from red can be checked once the folder
  // exists.
  E->SetColor(clWhite);
  E->SetText("/no/such/folder/here");
  EXPECT_TRUE(E->GetErrorState());
  EXPECT_EQ(E->GetColor(), clRed);
  E->SetText(std::filesystem::temp_directory_path().string());
  EXPECT_FALSE(E->GetErrorState());
  EXPECT_EQ(E->GetColor(), clWhite);
}

TEST_F(DirectoryEditTest, BrowserPlacementStaysInTheWorkArea) {
  const TRect Area = Rect(0, 0, 1000, 800);
  const TSize B{300, 400};
  const struct {
    const char* Name;
    TRect Edit;
    TPoint Expect;
  } Cases[] = {
      {"room below and right", Rect(100, 100, 250, 121), {100, 121}},
      {"near the right edge", Rect(800, 100, 950, 121), {500, 121}},
      {"near the bottom", Rect(100, 600, 250, 621), {100, 400}},
      {"bottom exactly at the edge moves up", Rect(100, 379, 250, 400), {100, 400}},
  };
  // Near the right edge 800 + 300 passes 1000, so the expected left is 800 - 300 = 500. Near the
  // bottom 621 + 400 passes 800, so the expected top is 800 - 400 = 400.
  for (const auto& C : Cases) {
    TPoint P = TAdvDirectoryEdit::BrowserPosition(C.Edit, B, Area);
    EXPECT_EQ(P.X, C.Expect.X) << C.Name;
    EXPECT_EQ(P.Y, C.Expect.Y) << C.Name;
  }
}

}  // namespace
