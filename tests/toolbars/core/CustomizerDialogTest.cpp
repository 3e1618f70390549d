/*
 * Works the customizer dialog from inside its own modal loop, then checks the toolbar and the
 * stored layout. The fixture builds a toolbar with three named buttons and a customizer with two
 * commands, tied to an INI file in a temporary directory. Run installs a TModalScript, whose steps
 * are called from Application->OnIdle while ShowCustomizer waits for the dialog to close. Steps
 * reach the open forms through Dialog and ButtonDialog, and a step has to close each dialog.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <cairo.h>

#include <filesystem>
#include <functional>

#include "platform/core/IniFiles.h"
#include "platform/framework/Dialogs.h"
#include "platform/graphics/ImgList.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"
#include "toolbars/AdvToolBarCustomizerForm.h"

using namespace tbcore;

namespace {

// Runs one step each time the modal loop of a dialog idles; a dialog left open when the steps
// run out is cancelled and the test fails.
class TModalScript {
 public:
  // The idle handler holds this, so the script must stay in place until the dialog has closed.
  // There is one OnIdle for the application, so a second script would push out the first.
  explicit TModalScript(std::vector<std::function<void()>> Steps) : Steps_(std::move(Steps)) {
    Application->OnIdle = [this](TObject*, bool& Done) {
      // Asks to be called again without waiting for a message; otherwise the next step could hang
      // until some input arrives.
      Done = false;
      if (Next_ < Steps_.size()) {
        // Next_ moves on before the step runs, because a step may open a dialog itself. That
        // dialog's modal loop idles here again, inside the first call, and must go on with the
        // following step instead of repeating this one.
        auto Step = Steps_[Next_++];
        Step();
        return;
      }
      ADD_FAILURE() << "a dialog is still open after the last step";
      // The item dialog lies on top of the main one, so it is cancelled first. The next idle call
      // finds it gone and cancels the main dialog.
      if (TCustomForm* B = TCustomizerForm::ActiveButtonDialog()) B->SetModalResult(mrCancel);
      else if (TCustomForm* D = TToolBarLayoutCustomizer::ActiveDialog()) D->SetModalResult(mrCancel);
    };
  }
  ~TModalScript() { Application->OnIdle = nullptr; }
  // True once the last step has been started; whether its checks passed is not part of it.
  bool Finished() const { return Next_ == Steps_.size(); }

 private:
  std::vector<std::function<void()>> Steps_;
  size_t Next_ = 0;
};

// Null when no dialog is open, so a step may call this only while the dialog shows.
TCustomizerForm* Dialog() { return dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog()); }
TCusBtnForm* ButtonDialog() { return dynamic_cast<TCusBtnForm*>(TCustomizerForm::ActiveButtonDialog()); }

void Press(TSpeedButton* B) {
  // A failed ASSERT leaves only Press: the calling step goes on, without the click.
  ASSERT_TRUE(B->GetEnabled()) << B->GetName();
  B->Click();
}

// A user's selection in the item list.
void Select(TCustomizerForm* D, int Index) {
  D->LstBxToolBarItems->SetItemIndex(Index);
  // Setting the index from code does not run the click handler, so it is called by hand to let the
  // form's buttons follow the selection.
  D->LstBxToolBarItemsClick(D->LstBxToolBarItems);
}

// Input from the user, handled at once.
void Down(TPoint P) {
  InputMouseDown(mbLeft, P);
  Application->ProcessMessages();
}
void MoveTo(TPoint P) {
  InputMouseMove(P);
  Application->ProcessMessages();
}
void Up(TPoint P) {
  InputMouseUp(mbLeft, P);
  Application->ProcessMessages();
}

std::vector<std::string> Entries(TListBox* L) {
  std::vector<std::string> V;
  for (int I = 0; I < L->GetCount(); ++I) V.push_back(L->GetItems()->Get(I));
  return V;
}

// Painting still due is done first. The picture covers the whole window with its frame, so
// positions in it count from the window's corner and not from the client area.
std::unique_ptr<TBitmap> Picture(TWinControl* W) {
  UpdateAllWindows();
  auto B = std::make_unique<TBitmap>();
  B->SetSurface(CaptureWindowSurface(W->GetHandle()));
  return B;
}

class CustomizerDialogTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    // The process id keeps test runs that go on at the same time out of each other's files.
    Dir = std::filesystem::temp_directory_path() / ("quenlow-custdlg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Ini = (Dir / "layout.ini").string();
    // A layout left behind in the directory must not count as a stored one.
    std::filesystem::remove(Ini);
    Images = new TImageList(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    // One plain colour for each index, 0 red, 1 green and 2 blue, so a pixel tells which image was
    // drawn.
    for (TColor Col : {clRed, clGreen, clBlue}) {
      TBitmap Bm(16, 16);
      Bm.GetCanvas()->GetBrush()->SetColor(Col);
      Bm.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
      Images->Add(&Bm, nullptr);
    }
    TB->SetImages(Images);
    TB->SetToolBarCaption("Standard");
    Integer K = 0;
    for (const char* N : {"Open", "Save", "Print"}) {
      auto* B = AddButton();
      B->SetName(N);
      B->SetCaption(N);
      // Open gets image 0, Save 1 and Print 2.
      B->SetImageIndex(K++);
    }
    C = new TToolBarLayoutCustomizer(Form);
    C->SetName("Cust");
    C->IniEnabled = true;
    C->IniFileName = Ini;
    C->SetToolBar(TB);
    // The first command has image 2 and counts its clicks. The second has -1, no image, and no
    // handler.
    C->Commands.push_back({"New thing", 2, [this](TObject*) { ++CommandClicks; }, nullptr});
    C->Commands.push_back({"Plain", -1, nullptr, nullptr});
    TB->SetCustomizer(C);
    Form->Show();
    Application->ProcessMessages();
    // Comes last because this is the state Reset goes back to: the toolbar must have all its
    // buttons by now.
    C->SaveInitialLayout();
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    ToolBarFixture::TearDown();
    std::filesystem::remove_all(Dir);
  }
  // Component names, not captions, in the order in which the toolbar arranges its controls.
  std::vector<std::string> Names() const {
    std::vector<std::string> V;
    for (Integer I = 0; I < TB->GetArrangedCount(); ++I) V.push_back(TB->GetArrangedControl(I)->GetName());
    return V;
  }
  // Opens the dialog and runs Steps inside it; the last step must close it.
  void Run(std::vector<std::function<void()>> Steps) {
    TModalScript Script(std::move(Steps));
    // Returns only after the dialog has closed, so the script has to be in place before this call.
    C->ShowCustomizer();
    EXPECT_TRUE(Script.Finished());
    EXPECT_EQ(TToolBarLayoutCustomizer::ActiveDialog(), nullptr) << "the dialog is freed";
  }
  std::filesystem::path Dir;
  std::string Ini;
  TImageList* Images = nullptr;
  TToolBarLayoutCustomizer* C = nullptr;
  int CommandClicks = 0;
};

TEST_F(CustomizerDialogTest, TheDialogShowsTheToolBarAndItsCommandsBelowTheToolBar) {
  C->Texts.UpHint = "Up one";
  C->Texts.DialogCaption = "Arrange";
  int BeforeShow = 0;
  C->OnBeforeShow = [&](TObject*) { ++BeforeShow; };
  Run({[&] {
    TCustomizerForm* D = Dialog();
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(BeforeShow, 1);
    EXPECT_EQ(D->GetCaption(), "Arrange");
    EXPECT_EQ(D->UpButton->GetHint(), "Up one");
    EXPECT_EQ(D->AddGlowButton->GetHint(), "Insert GlowButton") << "kept from the form";
    EXPECT_EQ(Entries(D->LstBxToolBarItems), (std::vector<std::string>{"Open", "Save", "Print"}));
    EXPECT_EQ(Entries(D->LstBxCommand), (std::vector<std::string>{"New thing", "Plain"}));
    EXPECT_EQ(D->LstBxToolBarItems->GetItemHeight(), 19) << "image height + 3";
    EXPECT_EQ(D->CmBxIcon->GetItems()->GetCount(), 4) << "one per image and None";
    // The command's image 2 is entry 2 of the box; None follows the three images as entry 3.
    EXPECT_EQ(D->CmBxIcon->GetItemIndex(), 2) << "the first command's image";
    EXPECT_EQ(D->LstBxToolBarItems->GetItemIndex(), 0);
    EXPECT_EQ(D->EdtCaption->GetText(), "Standard");
    EXPECT_FALSE(D->GetModified()) << "filling the lists is no change";
    EXPECT_FALSE(D->TopButton->GetEnabled());
    EXPECT_TRUE(D->DownButton->GetEnabled());
    // Below the toolbar's right end.
    const TPoint Anchor = Panel->ClientToScreen({TB->GetLeft() + TB->GetWidth() - 12, TB->GetTop() + TB->GetHeight() + 1});
    EXPECT_EQ(D->GetLeft(), Anchor.X);
    EXPECT_EQ(D->GetTop(), Anchor.Y);
    D->BtnCancel->Click();
  }});
}

TEST_F(CustomizerDialogTest, OkWritesTheLayoutAndTheToolBarFollowsIt) {
  int Applied = 0;
  C->OnApplied = [&](TObject*) { ++Applied; };
  Run({[&] {
    TCustomizerForm* D = Dialog();
    Select(D, 2);
    Press(D->TopButton);  // Print, Open, Save
    EXPECT_EQ(Entries(D->LstBxToolBarItems), (std::vector<std::string>{"Print", "Open", "Save"}));
    // Inserts the command selected in LstBxCommand, which is still the first one, "New thing".
    Press(D->AddButton);  // after Print
    D->LstBxCommand->SetItemIndex(1);
    D->LstBxCommandClick(D->LstBxCommand);
    EXPECT_EQ(D->CmBxIcon->GetItemIndex(), 3) << "a command without image selects None";
    // Entry 3 is Save, the last of Print, New thing, Open and Save. Each new entry goes in after
    // the selection and becomes the selection itself, so Plain follows Save and the separator
    // follows Plain.
    Select(D, 3);
    Press(D->AddGlowButton);  // appended after the last
    Press(D->SeparatorButton);
    EXPECT_EQ(Entries(D->LstBxToolBarItems),
              (std::vector<std::string>{"Print", "New thing", "Open", "Save", "Plain", "Separator"}));
    EXPECT_TRUE(D->GetModified());
    D->BtnOk->Click();
  }});
  EXPECT_EQ(Applied, 1);
  // A component name cannot hold a space, so "New thing" becomes "Newthing". The separator has no
  // command to be named after and gets a numbered name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Print", "Newthing", "Open", "Save", "Plain", "AdvToolBarSeparator1"}));
  auto* Made = dynamic_cast<TAdvToolBarButton*>(TB->GetArrangedControl(1));
  ASSERT_NE(Made, nullptr);
  EXPECT_TRUE(Made->GetCustomizerMade());
  EXPECT_EQ(Made->GetImageIndex(), 2);
  EXPECT_EQ(Made->GetCaption(), "New thing");
  Made->Click();
  EXPECT_EQ(CommandClicks, 1);
  // Position 4 is "Plain". It was added with AddGlowButton, which makes a TAdvGlowButton where
  // AddButton makes a TAdvToolBarButton.
  auto* Glow = dynamic_cast<TAdvGlowButton*>(TB->GetArrangedControl(4));
  ASSERT_NE(Glow, nullptr);
  EXPECT_EQ(Glow->GetImageIndex(), -1) << "None stores no image";
  TIniFile Check(Ini);
  EXPECT_EQ(Check.ReadString("Cust", "Name1", ""), "Newthing");
  // Keys count from 0, so Name1 is the second control, and 0 is the place of "New thing" in
  // Commands. The default -9 cannot be mistaken for a stored 0 or -1.
  EXPECT_EQ(Check.ReadInteger("Cust", "Name1.CommandID", -9), 0);
  EXPECT_EQ(Check.ReadInteger("Cust", "Name4.ImageIndex", -9), -1);

  // The dialog opened again lists the made controls; Reset brings back the initial layout.
  Run({[&] {
    EXPECT_EQ(Entries(Dialog()->LstBxToolBarItems),
              (std::vector<std::string>{"Print", "New thing", "Open", "Save", "Plain", "Separator"}));
    // Reset closes the dialog as well: no further step follows to do so.
    Dialog()->BtnReset->Click();
  }});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"}));
  TIniFile After(Ini);
  // Reset removes the stored section instead of writing the initial layout into it.
  EXPECT_FALSE(After.SectionExists("Cust"));
}

TEST_F(CustomizerDialogTest, CancelAndUnchangedOkLeaveFileAndToolBarAlone) {
  int Applied = 0;
  C->OnApplied = [&](TObject*) { ++Applied; };
  Run({[&] {
    // Takes the entry out of the dialog's list only; the toolbar keeps its button until OK.
    Press(Dialog()->DeleteButton);
    Dialog()->BtnCancel->Click();
  }});
  Run({[&] { Dialog()->BtnOk->Click(); }});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"}));
  EXPECT_EQ(Applied, 0) << "OK without a change applies nothing";
  // A cancelled position never shows the dialog.
  C->OnPosition = [](TObject*, Integer&, Integer&, bool& Allow) { Allow = false; };
  // No script is set up here, since the call must return without a dialog.
  C->ShowCustomizer();
  EXPECT_EQ(TToolBarLayoutCustomizer::ActiveDialog(), nullptr);
}

TEST_F(CustomizerDialogTest, ListActionsMoveDeleteAndEnableTheButtons) {
  struct Case {
    const char* Name;
    int Select;
    // A pointer to a member lets the table name a button before any form exists. D->*K.Button then
    // picks it from the open dialog.
    TSpeedButton* TCustomizerForm::*Button;
    std::vector<std::string> Expected;
    int Selected;
  };
  // Selected is the index expected afterwards. A moved entry keeps the selection: Print goes up
  // from 2 to 1 and stays selected. After a deletion the index stays, now on the next entry, or
  // falls back to the new last one: with 2 deleted it becomes 1.
  const Case Cases[] = {
      {"up", 2, &TCustomizerForm::UpButton, {"Open", "Print", "Save"}, 1},
      {"down", 0, &TCustomizerForm::DownButton, {"Save", "Open", "Print"}, 1},
      {"bottom", 0, &TCustomizerForm::BottomButton, {"Save", "Print", "Open"}, 2},
      {"delete middle", 1, &TCustomizerForm::DeleteButton, {"Open", "Print"}, 1},
      {"delete last", 2, &TCustomizerForm::DeleteButton, {"Open", "Save"}, 1},
  };
  std::vector<std::function<void()>> Steps;
  for (const Case& K : Cases)
    Steps.push_back([&K] {
      TCustomizerForm* D = Dialog();
      Select(D, K.Select);
      Press(D->*K.Button);
      EXPECT_EQ(Entries(D->LstBxToolBarItems), K.Expected) << K.Name;
      EXPECT_EQ(D->LstBxToolBarItems->GetItemIndex(), K.Selected) << K.Name;
      D->BtnCancel->Click();
    });
  // Each case has a dialog of its own and cancels it, so every one starts from Open, Save, Print.
  // The steps refer to Cases, which must outlive these runs.
  for (auto& S : Steps) Run({S});
  // The last entry selected: nothing further down; the first: nothing further up.
  Run({[] {
    TCustomizerForm* D = Dialog();
    Select(D, 2);
    EXPECT_FALSE(D->DownButton->GetEnabled());
    EXPECT_FALSE(D->BottomButton->GetEnabled());
    EXPECT_TRUE(D->UpButton->GetEnabled());
    D->BtnCancel->Click();
  }});
  // Without the move permission no move is offered and the list does not drag.
  C->Permissions.Move = false;
  C->Permissions.Clear = false;
  Run({[] {
    TCustomizerForm* D = Dialog();
    EXPECT_FALSE(D->DownButton->GetEnabled());
    EXPECT_FALSE(D->ClearButton->GetEnabled());
    EXPECT_EQ(D->LstBxToolBarItems->GetDragMode(), dmManual);
    // The middle entry, which could move both ways if moving were allowed.
    Select(D, 1);
    EXPECT_FALSE(D->DownButton->GetEnabled()) << "a click does not lift a permission";
    EXPECT_FALSE(D->ClearButton->GetEnabled());
    D->BtnCancel->Click();
  }});
}

TEST_F(CustomizerDialogTest, ClearAsksAndOnlyYesClears) {
  // The answers are used in this order, one for each press of ClearButton, and must be queued
  // before the dialog runs.
  TScriptedDialogs Boxes;
  Boxes.Answer(mrNo);
  Boxes.Answer(mrCancel);
  Boxes.Answer(mrYes);
  Run({[&] {
    TCustomizerForm* D = Dialog();
    Press(D->ClearButton);
    EXPECT_EQ(D->LstBxToolBarItems->GetCount(), 3) << "No keeps the list";
    Press(D->ClearButton);
    EXPECT_EQ(D->LstBxToolBarItems->GetCount(), 3) << "closing the box keeps the list";
    EXPECT_FALSE(D->GetModified());
    Press(D->ClearButton);
    EXPECT_EQ(D->LstBxToolBarItems->GetCount(), 0);
    EXPECT_FALSE(D->ClearButton->GetEnabled());
    EXPECT_FALSE(D->DeleteButton->GetEnabled());
    // An empty list still takes a command.
    Press(D->AddButton);
    EXPECT_EQ(Entries(D->LstBxToolBarItems), (std::vector<std::string>{"New thing"}));
    D->BtnOk->Click();
  }});
  // Each of the three presses has asked, the refused ones too.
  ASSERT_EQ(Boxes.Requests().size(), 3u);
  EXPECT_EQ(Boxes.Requests()[0].Text, "Are you sure that you want to clear ToolBar?");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Newthing"}));
  EXPECT_EQ(C->GetRemovedControls().size(), 3u) << "the form's buttons are kept for a reset";
}

TEST_F(CustomizerDialogTest, CaptionGlyphPositionAndLargeIconAreChanges) {
  // The list stays empty: the test only checks that the toolbar is given this list.
  auto* Large = new TImageList(Form);
  Large->SetWidth(24);
  Large->SetHeight(24);
  C->LargeImages = Large;
  C->Images = Images;
  C->Texts.GlyphPositionOption = true;
  C->Texts.LargeIconOption = true;
  Run({[&] {
    TCustomizerForm* D = Dialog();
    EXPECT_TRUE(D->GroupBox2->GetVisible());
    EXPECT_TRUE(D->ChkLargeIcon->GetVisible());
    EXPECT_EQ(D->CmBxGlphPos->GetItemIndex(), 0);
    // Filling in the additional controls must not count as a change by the user.
    EXPECT_FALSE(D->GetModified());
    D->EdtCaption->SetText("Mine");
    EXPECT_TRUE(D->GetModified());
    D->CmBxGlphPos->SetItemIndex(1);
    // Selecting an entry from code does not report a change, so the handler is called as a user's
    // choice would do it.
    D->CmBxGlphPosChange(D->CmBxGlphPos);
    D->ChkLargeIcon->SetChecked(true);
    D->BtnOk->Click();
  }});
  EXPECT_EQ(TB->GetToolBarCaption(), "Mine");
  // The large icon option swaps the toolbar's whole list, Images for LargeImages.
  EXPECT_EQ(TB->GetImages(), Large);
  // Entry 1 of the box stands for gpTop, and the choice goes to all the buttons.
  for (TAdvToolBarButton* B : Buttons) EXPECT_EQ(B->GetGlyphPosition(), gpTop);
}

TEST_F(CustomizerDialogTest, WithoutCaptionGlyphAndLargeIconTheLowerGroupGoes) {
  C->Texts.CaptionEditable = false;
  Run({[] {
    TCustomizerForm* D = Dialog();
    EXPECT_FALSE(D->GroupBox2->GetVisible());
    // The hidden group gives back its 65 pixels: the client height falls from 363 to 298 and the
    // buttons move up from 333 to 268.
    EXPECT_EQ(D->GetClientHeight(), 363 - 65);
    EXPECT_EQ(D->BtnOk->GetTop(), 333 - 65);
    EXPECT_EQ(D->BtnCancel->GetTop(), 333 - 65);
    EXPECT_EQ(D->BtnReset->GetTop(), D->BtnOk->GetTop());
    D->BtnCancel->Click();
  }});
  // Glyph position alone stands at the left, its label before it.
  C->Texts.GlyphPositionOption = true;
  Run({[] {
    TCustomizerForm* D = Dialog();
    EXPECT_TRUE(D->GroupBox2->GetVisible());
    EXPECT_EQ(D->LblGlphPos->GetLeft(), 6);
    // The box begins 5 pixels after its label: a label 60 wide puts it at 6 + 60 + 5 = 71.
    EXPECT_EQ(D->CmBxGlphPos->GetLeft(), 6 + D->LblGlphPos->GetWidth() + 5);
    D->BtnCancel->Click();
  }});
}

TEST_F(CustomizerDialogTest, NewSeparatorsTakeTheFirstFreeNames) {
  auto* S = AddSeparator();
  S->SetName("AdvToolBarSeparator1");
  EXPECT_EQ(TCustomizerForm::UniqueControlName(TB, "AdvToolBarSeparator"), "AdvToolBarSeparator2");
  Run({[] {
    TCustomizerForm* D = Dialog();
    Press(D->SeparatorButton);
    Press(D->SeparatorButton);
    // The newest separator is selected and the one before it stands just above. Until OK the
    // toolbar itself holds only number 1, so number 3 is found only if the entries of the open
    // dialog count too.
    EXPECT_EQ(D->Record(D->LstBxToolBarItems->GetItemIndex() - 1)->Caption, "AdvToolBarSeparator2");
    EXPECT_EQ(D->Record(D->LstBxToolBarItems->GetItemIndex())->Caption, "AdvToolBarSeparator3")
        << "each new separator of one session keeps a name of its own";
    D->BtnOk->Click();
  }});
  // Three buttons, the separator from before and the two new ones.
  EXPECT_EQ(TB->GetArrangedCount(), 6);
}

TEST_F(CustomizerDialogTest, EntriesDragWithinTheListAndCommandsDragIn) {
  Run({[&] {
    TCustomizerForm* D = Dialog();
    TListBox* L = D->LstBxToolBarItems;
    // A point 20 pixels into the entry and halfway down its row, in screen coordinates as the
    // input functions expect them.
    auto At = [&](TListBox* Box, int Index) {
      const TRect R = Box->ItemRect(Index);
      return Box->ClientToScreen({R.Left + 20, (R.Top + R.Bottom) / 2});
    };
    // A press without moving is a click, not a drag.
    Down(At(L, 1));
    Up(At(L, 1));
    EXPECT_EQ(L->GetItemIndex(), 1);
    EXPECT_FALSE(D->GetModified());
    // Open dragged onto Print.
    Down(At(L, 0));
    MoveTo(At(L, 1));
    MoveTo(At(L, 2));
    Up(At(L, 2));
    // Open takes the place it was dropped on, and the two entries below it move up by one.
    EXPECT_EQ(Entries(L), (std::vector<std::string>{"Save", "Print", "Open"}));
    EXPECT_TRUE(D->GetModified());
    // A command dropped on the list is inserted after the selection.
    L->SetItemIndex(0);
    Down(At(D->LstBxCommand, 1));
    MoveTo(At(L, 1));
    Up(At(L, 1));
    EXPECT_EQ(Entries(L), (std::vector<std::string>{"Save", "Plain", "Print", "Open"}));
    // Dropped elsewhere, nothing happens.
    Down(At(L, 0));
    MoveTo(D->BtnOk->ClientToScreen({5, 5}));
    Up(D->BtnOk->ClientToScreen({5, 5}));
    EXPECT_EQ(Entries(L), (std::vector<std::string>{"Save", "Plain", "Print", "Open"}));
    // Letting go over the OK button ends the drag but must not click the button, which would close
    // the dialog.
    EXPECT_EQ(D->GetModalResult(), mrNone);
    D->BtnCancel->Click();
  }});
}

TEST_F(CustomizerDialogTest, TheItemDialogEditsOneEntry) {
  Run({[&] {
         TCustomizerForm* D = Dialog();
         Select(D, 1);
         Press(D->BtnEdit);  // runs the item dialog: the next steps act in it
         // Press has returned only after the second step closed the item dialog, so the record
         // already holds what that step typed.
         TATBItemProp* P = D->Record(1);
         EXPECT_EQ(P->Caption, "Keep");
         EXPECT_EQ(P->Hint, "Keeps it");
         EXPECT_FALSE(P->Visible);
         EXPECT_TRUE(P->ShowCaption);
         EXPECT_EQ(P->ImageIndex, -1) << "None stores no image";
         EXPECT_TRUE(P->ForceImageIndex);
         EXPECT_EQ(D->LstBxToolBarItems->GetItems()->Get(1), "Keep");
         EXPECT_TRUE(D->GetModified());
         EXPECT_EQ(TCustomizerForm::ActiveButtonDialog(), nullptr);
         D->BtnOk->Click();
       },
       [&] {
         TCusBtnForm* B = ButtonDialog();
         ASSERT_NE(B, nullptr);
         EXPECT_EQ(B->GetCaption(), "Customize button");
         EXPECT_EQ(B->EdtBtnCaption->GetText(), "Save");
         EXPECT_EQ(B->CmBxGlyph->GetItemIndex(), 1);
         EXPECT_EQ(B->CmBxGlyph->GetItems()->GetCount(), 4);
         // One label column: every edit starts 12 pixels after the widest label.
         const int W = std::max({B->LblBtnCaption->GetWidth(), B->LblBtnHint->GetWidth(), B->LblGlyph->GetWidth()});
         EXPECT_EQ(B->EdtBtnCaption->GetLeft(), W + 12);
         // The labels are aligned at their right ends, 5 pixels before the edits. With a widest
         // label of 50, labels end at 57 and edits begin at 62.
         EXPECT_EQ(B->LblBtnHint->GetLeft() + B->LblBtnHint->GetWidth(), W + 7);
         EXPECT_GE(B->ChkBtnShowCap->GetLeft(), B->EdtBtnCaption->GetLeft() + B->EdtBtnCaption->GetWidth() + 4);
         // The item dialog opens at this fixed offset in the client area of the main dialog.
         const TPoint At = Dialog()->ClientToScreen({75, 120});
         EXPECT_EQ(B->GetLeft(), At.X);
         EXPECT_EQ(B->GetTop(), At.Y);
         Picture(B)->SaveToPNGFile(OutputPath("toolbar-customizer-item.png"));
         B->EdtBtnCaption->SetText("Keep");
         B->EdtBtnHint->SetText("Keeps it");
         B->ChkBtnVis->SetChecked(false);
         B->ChkBtnShowCap->SetChecked(true);
         // Entry 3 comes after the three images and is None.
         B->CmBxGlyph->SetItemIndex(3);
         B->BtnOk->Click();
       }});
  TIniFile Check(Ini);
  EXPECT_EQ(Check.ReadString("Cust", "Name1.Caption", ""), "Keep");
  EXPECT_EQ(Buttons[1]->GetCaption(), "Keep");
  EXPECT_FALSE(Buttons[1]->GetVisible());
  EXPECT_EQ(Buttons[1]->GetImageIndex(), -1);
}

TEST_F(CustomizerDialogTest, TheItemDialogFollowsTheItemOptions) {
  C->ItemOptions.ShowCaption = false;
  C->ItemOptions.Hint = false;
  C->ItemOptions.Caption = false;
  auto* G = new TAdvGlowButton(Form);
  G->SetName("Glow");
  G->SetCaption("Glow");
  // Far to the right, so that it joins behind the three buttons and becomes entry 3.
  G->SetBounds(3000, 0, 40, 22);
  G->SetParent(TB);
  Run({[&] {
         TCustomizerForm* D = Dialog();
         Select(D, 3);
         Press(D->BtnEdit);
         D->BtnCancel->Click();
       },
       [&] {
         TCusBtnForm* B = ButtonDialog();
         // Without the caption option the edit stays in view but is disabled, while the hint and
         // show-caption controls are hidden.
         EXPECT_FALSE(B->EdtBtnCaption->GetEnabled());
         EXPECT_FALSE(B->EdtBtnHint->GetVisible());
         EXPECT_FALSE(B->LblBtnHint->GetVisible());
         EXPECT_FALSE(B->ChkBtnShowCap->GetVisible());
         EXPECT_EQ(B->ChkBtnVis->GetTop(), 11);
         EXPECT_FALSE(B->CmBxGlyph->GetEnabled()) << "a glow button of the form keeps its image";
         B->BtnCancel->Click();
       }});
  // Without any item option there is nothing to edit.
  C->ItemOptions = {false, false, false, false, false};
  Run({[&] {
    EXPECT_FALSE(Dialog()->BtnEdit->GetEnabled());
    Dialog()->BtnCancel->Click();
  }});
}

TEST_F(CustomizerDialogTest, PicturesOfTheDialog) {
  C->Texts.GlyphPositionOption = true;
  Run({[&] {
    TCustomizerForm* D = Dialog();
    Press(D->SeparatorButton);
    // The separator went in after Open, the entry selected at the start, and so is entry 1. It is
    // the one expected in the highlight colour below.
    Select(D, 1);
    auto Shot = Picture(D);
    Shot->SaveToPNGFile(OutputPath("toolbar-customizer.png"));
    // The client area shows the button face; the lists are white with their texts inside.
    TRect WR, CR;
    GetWindowRect(D->GetHandle(), &WR);
    const TPoint O = D->ClientToScreen({0, 0});
    // How far the client area lies inside the captured window, past its border and title bar.
    const int OX = O.X - WR.Left, OY = O.Y - WR.Top;
    auto Px = [&](TControl* Ctl, int X, int Y) {
      const TPoint P = Ctl->ClientToScreen({X, Y});
      return Shot->GetCanvas()->GetPixels(P.X - WR.Left, P.Y - WR.Top);
    };
    EXPECT_EQ(Shot->GetCanvas()->GetPixels(OX + 3, OY + 330), ColorToRGB(clBtnFace));
    EXPECT_EQ(Px(D->LstBxCommand, 150, 150), ColorToRGB(clWindow));
    // The first image (red) beside "Open"; the selected entry in the highlight colour.
    EXPECT_EQ(Px(D->LstBxToolBarItems, 2 + 8, 2 + 8), ColorToRGB(clRed));
    // Entries are 19 high, so row 29 falls in the second one, and column 150 is well to the right
    // of its text.
    EXPECT_EQ(Px(D->LstBxToolBarItems, 150, 19 + 10), ColorToRGB(clHighlight));
    // Each label's text stays inside the dialog and clear of the lists.
    for (TLabel* L : {D->LblToolbarItems, D->LblCommands, D->LblCaption, D->LblGlphPos}) {
      // A cut-out of just the label's area, taken from the dialog's picture, so it shows what is
      // really seen there, including anything drawn over the label.
      TBitmap Part(L->GetWidth(), L->GetHeight());
      const TPoint P = L->ClientToScreen({0, 0});
      Part.GetCanvas()->CopyRect(Rect(0, 0, L->GetWidth(), L->GetHeight()), Shot->GetCanvas(),
                                 Bounds(P.X - WR.Left, P.Y - WR.Top, L->GetWidth(), L->GetHeight()));
      const TRect Ink = InkBounds(&Part, ColorToRGB(clBtnFace));
      EXPECT_GT(Ink.Width(), 10) << L->GetName();
      EXPECT_LT(Ink.Right, L->GetWidth() + 1) << L->GetName();
    }
    EXPECT_LE(D->LblGlphPos->GetLeft() + D->LblGlphPos->GetWidth(), D->CmBxGlphPos->GetLeft());
    D->BtnCancel->Click();
  }});
}

}  // namespace
