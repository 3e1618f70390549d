#include <functional>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Shell.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/comctrls/ComCtrlsTestSupport.h"

namespace {

// Answers are used up in the order they were queued, one per box, so the four here must match the
// four calls below. The boxes return at once with the scripted result.
TEST_F(ComCtrlsTest, MessageBoxesGoToTheResponderWithTextCaptionAndButtons) {
  TScriptedDialogs Dialogs;
  Dialogs.Answer(IDOK);
  Dialogs.Answer(IDNO);
  Dialogs.Answer(mrYes);
  Dialogs.Answer(mrOk);
  EXPECT_EQ(MessageBox(nullptr, "File X cannot be loaded!", "", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Save?", "Warning!", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(MessageDlg("Remove it?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrYes);
  // Set before ShowMessage, whose box takes its caption from the application title.
  Application->SetTitle("Quenlow Editor");
  ShowMessage("Done");
  ASSERT_EQ(Dialogs.Requests().size(), 4u);
  const auto& R = Dialogs.Requests();
  EXPECT_EQ(R[0].Text, "File X cannot be loaded!");
  // An empty caption passed to MessageBox is reported as "Error".
  EXPECT_EQ(R[0].Caption, "Error");
  EXPECT_EQ(R[1].Caption, "Warning!");
  // The kind of box is derived from the icon flag: MB_ICONEXCLAMATION arrives as mtWarning.
  EXPECT_EQ(R[1].DlgType, mtWarning);
  ASSERT_EQ(R[1].Buttons.size(), 2u);
  EXPECT_EQ(R[1].Buttons[0].first, "Yes");
  EXPECT_EQ(R[1].Buttons[1].second, mrNo);
  EXPECT_EQ(R[2].Caption, "Confirmation");
  EXPECT_EQ(R[3].Caption, "Quenlow Editor");
  // No answer is left over, so each box asked exactly once.
  EXPECT_EQ(Dialogs.Pending(), 0u);
}

TEST_F(ComCtrlsTest, UnexpectedBoxIsReportedWithItsText) {
  std::vector<std::string> Seen;
  // No scripted answers exist in this test, so the box goes to this handler. The previous handler
  // is kept to be put back at the end.
  TUnexpectedDialogHandler Old = SetUnexpectedDialogHandler([&](const TDialogRequest& R) { Seen.push_back(R.Text); });
  MessageBox(nullptr, "Position out of range", "", MB_OK | MB_ICONERROR);
  EXPECT_EQ(Seen, std::vector<std::string>{"Position out of range"});
  // With no handler installed, an unexpected box throws instead, and the exception carries the
  // text of the box.
  SetUnexpectedDialogHandler(nullptr);
  try {
    ShowMessage("Nobody expects this");
    ADD_FAILURE() << "no exception";
  } catch (const EUnexpectedDialog& E) {
    EXPECT_NE(E.Message.find("Nobody expects this"), std::string::npos);
  }
  SetUnexpectedDialogHandler(std::move(Old));
}

TEST_F(ComCtrlsTest, FileAndFolderDialogsAskTheResponderAndApplyTheDefaultExtension) {
  TForm* F = MakeForm();
  TScriptedDialogs Dialogs;
  auto* Save = new TSaveDialog(F);
  Save->SetFilter("Command Line Files (*.onx)|*.onx");
  // Given as a filter pattern with its star, yet only ".onx" may end up on the file name.
  Save->SetDefaultExt("*.onx");
  Save->SetFileName("untitled.onx");
  // This answer has no extension and gets the default one; the next answer already ends in .xml
  // and must keep it.
  Dialogs.AnswerFile("/tmp/projects/new");
  ASSERT_TRUE(Save->Execute());
  EXPECT_EQ(Save->GetFileName(), "/tmp/projects/new.onx");
  Dialogs.AnswerFile("/tmp/projects/other.xml");
  ASSERT_TRUE(Save->Execute());
  EXPECT_EQ(Save->GetFileName(), "/tmp/projects/other.xml");
  auto* Open = new TOpenDialog(F);
  Open->SetFilter("Command Line Files (*.onx)|*.onx");
  Dialogs.Cancel();
  EXPECT_FALSE(Open->Execute());
  // The folder requests further down are read through this same reference as R[3] and R[4], so it
  // has to follow the list as it grows.
  const auto& R = Dialogs.Requests();
  // Two saves and one open: a cancelled dialog is recorded as well.
  ASSERT_EQ(R.size(), 3u);
  EXPECT_EQ(R[0].Kind, dkSaveFile);
  EXPECT_EQ(R[0].FileName, "untitled.onx");
  EXPECT_EQ(R[2].Kind, dkOpenFile);
  auto Filters = ParseFileFilter(R[2].Filter);
  ASSERT_EQ(Filters.size(), 1u);
  EXPECT_EQ(Filters[0].Name, "Command Line Files (*.onx)");
  EXPECT_EQ(Filters[0].Patterns, std::vector<std::string>{"*.onx"});
  // The folder browser: trailing separator removed, current folder when empty, no new folder.
  std::string Folder;
  Dialogs.AnswerFile("/opt/Ondrel V4");
  ASSERT_TRUE(BrowseForFolder("Select the folder", "/opt/", false, Folder));
  EXPECT_EQ(Folder, "/opt/Ondrel V4");
  Dialogs.Cancel();
  EXPECT_FALSE(BrowseForFolder("Select the folder", "", false, Folder));
  EXPECT_EQ(R[3].StartFolder, "/opt");
  EXPECT_FALSE(R[3].NewFolderButton);
  EXPECT_EQ(R[4].StartFolder, ExcludeTrailingPathDelimiter(GetCurrentDir()));
}

TEST_F(ComCtrlsTest, MessageDialogFormHasButtonsWithResultsAndDefaults) {
  std::unique_ptr<TForm> Box(CreateMessageDialog("Deactivating the Project is not allowed", mtWarning,
                                                 TMsgDlgButtons{mbOK, mbCancel}));
  // The parts of the box are found by component name. The cast gives null both for a missing
  // component and for one of another class, which the assertions below catch.
  auto* Ok = dynamic_cast<TButton*>(Box->FindComponent("OK"));
  auto* Cancel = dynamic_cast<TButton*>(Box->FindComponent("Cancel"));
  ASSERT_NE(Ok, nullptr);
  ASSERT_NE(Cancel, nullptr);
  EXPECT_EQ(Ok->GetModalResult(), mrOk);
  EXPECT_TRUE(Ok->GetDefault());
  EXPECT_TRUE(Cancel->GetCancel());
  EXPECT_EQ(Box->GetCaption(), "Warning");
  // Buttons sit below the text, inside the form.
  auto* Msg = dynamic_cast<TControl*>(Box->FindComponent("Message"));
  ASSERT_NE(Msg, nullptr);
  EXPECT_GE(Ok->GetTop(), Msg->GetTop() + Msg->GetHeight());
  EXPECT_LE(Cancel->GetLeft() + Cancel->GetWidth(), Box->GetClientWidth());
  Box->Show();
  UpdateAllWindows();
  EXPECT_TRUE(SaveWindowToPNG(Box->GetHandle(), OutputPath("comctrls-messagebox.png")));
}

// A box never outgrows the monitor: 60 problems leave the OK button on screen, 5,000 still draw
// their text (scrolling) instead of a window too large to paint.
TEST_F(ComCtrlsTest, LongMessagesScrollInsideABoxThatFitsTheScreen) {
  // The box is measured against the work area, the part of the screen left free by panels and
  // docks.
  const TRect Work = Screen->GetWorkAreaRect();
  for (int Count : {60, 5000}) {
    SCOPED_TRACE(Count);
    std::string Text = "The Project can not be saved!\r\n";
    for (int I = 1; I <= Count; ++I) Text += "\r\nConnection " + std::to_string(I) + ": the Server Name is not set";
    std::unique_ptr<TForm> Box(CreateMessageDialog(Text, mtError, TMsgDlgButtons{mbOK}));
    auto* Ok = dynamic_cast<TButton*>(Box->FindComponent("OK"));
    // In a long box the component named "Message" is a memo; in a short one it is not, which the
    // last check of this test relies on.
    auto* Memo = dynamic_cast<TMemo*>(Box->FindComponent("Message"));
    ASSERT_NE(Ok, nullptr);
    ASSERT_NE(Memo, nullptr) << "a long text scrolls";
    EXPECT_LE(Box->GetHeight(), Work.Height());
    EXPECT_LE(Box->GetWidth(), Work.Width());
    EXPECT_LE(Ok->GetTop() + Ok->GetHeight(), Box->GetClientHeight());
    EXPECT_GE(Ok->GetTop(), Memo->GetTop() + Memo->GetHeight());
    // The heading and the empty line after it add two lines: 60 problems make 62 lines, and the
    // last one has index 61.
    EXPECT_EQ(Memo->GetLines()->GetCount(), Count + 2);
    EXPECT_EQ(Memo->GetLines()->Get(Count + 1), "Connection " + std::to_string(Count) + ": the Server Name is not set");
    EXPECT_TRUE(Memo->GetReadOnly());
    Box->Show();
    UpdateAllWindows();
    // One picture is enough, and the smaller count gives it.
    if (Count == 60) {
      EXPECT_TRUE(SaveWindowToPNG(Box->GetHandle(), OutputPath("comctrls-long-messagebox.png")));
    }
  }
  // A short text stays a plain label.
  std::unique_ptr<TForm> Short(CreateMessageDialog("Done", mtInformation, TMsgDlgButtons{mbOK}));
  // The cast gives null because the component is not a memo.
  EXPECT_EQ(dynamic_cast<TMemo*>(Short->FindComponent("Message")), nullptr);
}

// The box refusing a save with a problem per line opens on its first problems, scrolls to its last
// (by the scroll bar and by the keys) and copies its text whole, characters of other scripts in it.
TEST_F(ComCtrlsTest, ABoxOfManyProblemsReachesItsLastProblemAndCopiesWhole) {
  const int Count = 3000;
  std::string Text = "The Project can not be saved!\r\n";
  for (int I = 1; I <= Count; ++I)
    Text += "\r\nRandom file " + std::to_string(I) + ": the folder /home/användare/データ/run" + std::to_string(I) +
            " does not exist";
  // The colon ends the number, so the search matches the whole of it and not just its first
  // digits.
  const std::string LastProblem = "Random file " + std::to_string(Count) + ":";
  // rfind counts bytes while the memo counts characters. The folder name in each line holds
  // letters of two and three bytes, seven extra bytes a line, so over 2,999 earlier lines the two
  // counts drift apart by 20,993.
  const int LastProblemAt = static_cast<int>(Utf8Length(Text.substr(0, Text.rfind(LastProblem))));
  std::unique_ptr<TForm> Box(CreateMessageDialog(Text, mtError, TMsgDlgButtons{mbOK}));
  auto* Memo = dynamic_cast<TMemo*>(Box->FindComponent("Message"));
  ASSERT_NE(Memo, nullptr);
  Box->Show();
  UpdateAllWindows();
  const TRect Client = Memo->GetClientRect();
  const TRect Fmt = Memo->GetFormatRect();
  // The character at the top left and the one at the start of the last row shown.
  auto TopChar = [&] { return Memo->CharFromPos({Fmt.Left + 1, Fmt.Top + 1}); };
  auto BottomChar = [&] { return Memo->CharFromPos({Fmt.Left + 1, Fmt.Bottom - 2}); };
  // Control is held down around the other key, as a user would press it, and Pump delivers the
  // queued input before the caller looks at the memo.
  auto CtrlKey = [](Word VK) {
    InputKeyDown(VK_CONTROL, 0);
    InputKeyDown(VK);
    InputKeyUp(VK);
    InputKeyUp(VK_CONTROL);
    Pump();
  };
  // Only the vertical position counts. A character scrolled out of view lies above or below the
  // client area.
  auto Shows = [&](int Char) {
    const TPoint P = Memo->PosFromChar(Char);
    return P.Y >= Client.Top && P.Y < Client.Bottom;
  };
  EXPECT_EQ(TopChar(), 0);
  EXPECT_TRUE(Shows(0));
  struct TWay {
    const char* Name;
    std::function<void()> ToEnd, ToStart;
  };
  const TWay Ways[] = {
      {"scroll bar to the bottom and the top",
       [&] { Memo->Perform(WM_VSCROLL, SB_BOTTOM, 0); },
       [&] { Memo->Perform(WM_VSCROLL, SB_TOP, 0); }},
      {"Ctrl+End and Ctrl+Home",
       [&] {
         // Keys go to the focused control, so the memo needs the focus here; the way back with
         // Ctrl+Home relies on it still being there.
         Memo->SetFocus();
         CtrlKey(VK_END);
       },
       [&] { CtrlKey(VK_HOME); }},
      {"page by page",
       [&] {
         // Paging stops once the last row shown has reached the last problem, or the last line is
         // at the top. The limit of Count steps ends the loop even if scrolling has no effect.
         for (int I = 0; I < Count && Memo->Perform(EM_GETFIRSTVISIBLELINE) + 1 < Memo->Perform(EM_GETLINECOUNT) &&
                         BottomChar() < LastProblemAt;
              ++I)
           Memo->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
       },
       [&] { Memo->Perform(WM_VSCROLL, SB_TOP, 0); }},
  };
  for (const TWay& W : Ways) {
    SCOPED_TRACE(W.Name);
    W.ToEnd();
    UpdateAllWindows();
    EXPECT_GE(BottomChar(), LastProblemAt) << "the last problem shows";
    // The position after the last character must be in view too, so the end of the text is reached
    // and not just the start of its last line.
    EXPECT_TRUE(Shows(Memo->GetTextLen()));
    EXPECT_FALSE(Shows(0));
    W.ToStart();
    UpdateAllWindows();
    EXPECT_EQ(TopChar(), 0);
  }
  Memo->SelectAll();
  Memo->CopyToClipboard();
  // The selection length is in characters, so the UTF-8 text is counted the same way before
  // comparing.
  EXPECT_EQ(Memo->GetSelLength(), static_cast<int>(Utf8Length(Text)));
  EXPECT_EQ(Clipboard()->GetAsText(), Text);
}

TEST_F(ComCtrlsTest, ClipboardRoundTripsTextAndNamedFormats) {
  UINT Cells = RegisterClipboardFormat("TAdvStringGrid Cells");
  // Format names are compared without regard to case, so the second spelling gets the same number,
  // while the name read back keeps the first spelling.
  EXPECT_EQ(RegisterClipboardFormat("tadvstringgrid cells"), Cells);
  EXPECT_GE(Cells, 0xC000u);
  EXPECT_EQ(GetClipboardFormatName(Cells), "TAdvStringGrid Cells");
  EXPECT_NE(RegisterClipboardFormat("Grid Column"), Cells);
  // The length is passed because the text holds a zero byte: without it the string would end after
  // "ID". The nine bytes are two letters, a zero, two more bytes and "tail".
  std::string Binary("ID\0\x01\xFFtail", 9);
  TClipboard* C = Clipboard();
  // Between Open and Close the three formats gather into one clipboard content. Outside such a
  // pair, SetAsText replaces everything, as shown further down.
  C->Open();
  C->SetAsText("a\tb\r\nc\td");
  C->SetData(CF_RTF(), "{\\rtf1 a}");
  C->SetData(Cells, Binary);
  C->Close();
  EXPECT_EQ(C->GetAsText(), "a\tb\r\nc\td");
  EXPECT_TRUE(C->HasFormat(CF_RTF()));
  EXPECT_EQ(C->GetData(Cells), Binary);  // zero bytes kept, length exact
  char Small[3];
  // The result is the full size, 9, although only 3 bytes fit the buffer, so a caller can tell
  // that the data was cut.
  EXPECT_EQ(C->GetBuffer(Cells, Small, sizeof Small), Binary.size());
  EXPECT_EQ(std::string(Small, 3), std::string("ID\0", 3));
  // A copy of its own replaces everything.
  C->SetAsText("only text");
  EXPECT_FALSE(C->HasFormat(Cells));
  EXPECT_EQ(C->GetAsText(), "only text");
  // A native clipboard's content is what reading sees once another program took it.
  TClipboardData Published;
  SetClipboardHooks({[&](const TClipboardData& D) { Published = D; },
                     [](std::function<void(bool, TClipboardData)> Done) {
                       // Calls Done before returning, so the content is there at once. The 19
                       // bytes are 14 of text, a zero and "junk"; reading as text must stop at the
                       // zero.
                       Done(true, {{CF_TEXT, std::string("from elsewhere\0junk", 19)}});
                       return true;
                     },
                     {}});
  C->SetAsText("mine");
  EXPECT_EQ(Published.at(CF_TEXT), "mine");
  // While the program still owns the clipboard, reading gives its own copy and not what the second
  // hook would supply.
  EXPECT_EQ(C->GetAsText(), "mine");
  // Tells the clipboard that another program has taken it; from here on reads go through the
  // second hook.
  ClipboardOwnerChanged();
  EXPECT_EQ(C->GetAsText(), "from elsewhere");
  // The first hook writes to the local Published, so the hooks must be removed before the test
  // returns.
  SetClipboardHooks({});
}

// A control that can be a drag source or a drop target.
class TDropBox : public TCustomControl {
 public:
  explicit TDropBox(TComponent* Owner) : TCustomControl(Owner) {}
};

TEST_F(ComCtrlsTest, SimulatedDragFromOneControlToAnotherReportsTheEffect) {
  TForm* F = MakeForm(300, 120);
  auto* A = new TDropBox(F);
  auto* B = new TDropBox(F);
  A->SetParent(F);
  B->SetParent(F);
  A->SetBounds(10, 10, 100, 80);
  B->SetBounds(150, 10, 100, 80);
  F->Show();
  Pump();
  std::vector<std::string> Log;
  std::string Dropped;
  TDropTarget Target;
  // The format is looked at only on entering; the later calls choose the effect from the keys and
  // the allowed effects alone.
  Target.OnDragEnter = [&](const TDataObject& D, int K, TPoint, int Allowed) {
    Log.push_back("enter");
    return D.HasFormat(CF_TEXT) ? StandardDropEffect(K, Allowed) : DROPEFFECT_NONE;
  };
  Target.OnDragOver = [&](int K, TPoint, int Allowed) {
    Log.push_back("over");
    return StandardDropEffect(K, Allowed);
  };
  Target.OnDragLeave = [&]() { Log.push_back("leave"); };
  Target.OnDrop = [&](const TDataObject& D, int K, TPoint P, int Allowed) {
    Log.push_back("drop");
    Dropped = D.GetText();
    // The drop point arrives in screen coordinates. Converted back to B it must give the X of the
    // last queued point, 50.
    EXPECT_EQ(B->ScreenToClient(P).X, 50);
    return StandardDropEffect(K, Allowed);
  };
  ASSERT_TRUE(RegisterDragDrop(B->GetHandle(), &Target));
  EXPECT_FALSE(RegisterDragDrop(B->GetHandle(), &Target));  // once per window
  TDataObject Data;
  Data.SetText("cell text");
  Data.SetRtf("{\\rtf1 cell text}");
  IDropSource Source;
  // Ctrl held: a copy.
  QueueSimulatedDrag({{A->ClientToScreen({50, 40}), MK_LBUTTON | MK_CONTROL},
                      {B->ClientToScreen({40, 40}), MK_LBUTTON | MK_CONTROL},
                      {B->ClientToScreen({50, 40}), MK_LBUTTON | MK_CONTROL}});
  int Effect = -1;
  EXPECT_EQ(DoDragDrop(Data, &Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, DROPEFFECT_COPY);
  EXPECT_EQ(Dropped, "cell text");
  // The first point lies over A, which has no target and logs nothing. The first point over B
  // enters, the second moves over it, and the release there drops.
  EXPECT_EQ(Log, (std::vector<std::string>{"enter", "over", "drop"}));
  // Without keys a move; leaving the target again and releasing over A cancels.
  QueueSimulatedDrag({{B->ClientToScreen({50, 40})}});
  EXPECT_EQ(DoDragDrop(Data, &Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, DROPEFFECT_MOVE);
  // The drag just made logged its own calls, which would otherwise mix with those of the next one.
  Log.clear();
  QueueSimulatedDrag({{B->ClientToScreen({50, 40})}, {A->ClientToScreen({50, 40})}});
  EXPECT_EQ(DoDragDrop(Data, &Source, DROPEFFECT_COPY, &Effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(Effect, DROPEFFECT_NONE);
  EXPECT_EQ(Log, (std::vector<std::string>{"enter", "leave"}));
  // Escape cancels over the target.
  QueueSimulatedDrag({{B->ClientToScreen({50, 40})}}, true);
  EXPECT_EQ(DoDragDrop(Data, &Source, DROPEFFECT_COPY, &Effect), DRAGDROP_S_CANCEL);
  // Target is a local, so its registration is given up before it goes out of scope.
  EXPECT_TRUE(RevokeDragDrop(B->GetHandle()));
  // File lists from elsewhere are read within their length.
  TDataObject Ext;
  const char Raw[] = "/tmp/a.csv\0/tmp/b";  // the last name is not terminated
  // One less than the array size leaves out the terminator the compiler adds: 17 bytes, ending
  // right after "/tmp/b". The reader must take the length as the end of the last name.
  Ext.SetDataFrom(CF_HDROP, Raw, sizeof Raw - 1);
  EXPECT_EQ(Ext.GetFiles(), (std::vector<std::string>{"/tmp/a.csv", "/tmp/b"}));
}

TEST_F(ComCtrlsTest, DestroyedWindowLeavesNoDropTargetBehind) {
  TForm* F = MakeForm(300, 120);
  auto* A = new TDropBox(F);
  A->SetParent(F);
  F->Show();
  Pump();
  TDropTarget Target;
  // Kept in a variable because the control cannot be asked for its handle once it is deleted.
  HWND HA = A->GetHandle();
  ASSERT_TRUE(RegisterDragDrop(HA, &Target));
  // Freed without revoking, directly or with its parent's window.
  delete A;
  // Revoking returns false when nothing is registered, which shows that the destroyed window took
  // its registration along.
  EXPECT_FALSE(RevokeDragDrop(HA));
  TCreateWindowParams P;
  P.Style = WS_POPUP;
  P.Width = P.Height = 50;
  // Plain windows without controls: destroying the parent must also clear the target registered on
  // its child.
  HWND Top = CreateWindowEx(P);
  P.Style = WS_CHILD;
  P.Parent = Top;
  HWND Child = CreateWindowEx(P);
  ASSERT_TRUE(RegisterDragDrop(Child, &Target));
  DestroyWindow(Top);
  EXPECT_FALSE(RevokeDragDrop(Child));
}

TEST_F(ComCtrlsTest, LinkOpenerOpensOnlyWebAndMailLinks) {
  // Records the links that would be opened, so the test starts no browser or mail client.
  TLinkRecorder Rec;
  struct TCase {
    const char* Link;
    const char* Opened;  // "" when refused
  };
  const TCase Cases[] = {
      {"http://example.com/a?b=1", "http://example.com/a?b=1"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"www.example.com", "http://www.example.com"},
      {"mailto:support@example.com", "mailto:support@example.com"},
      // A mail link reaches the mail client with its address and only subject, body, cc and bcc:
      // "attach" and the like would send the user's files.
      {"mailto:a@example.com?subject=Hi&attach=/etc/passwd", "mailto:a@example.com?subject=Hi"},
      {"mailto:a@example.com?ATTACH=/etc/passwd&Body=x%20y&cc=b@example.com&bcc=c@example.com&attachment=~/.ssh/id_rsa",
       "mailto:a@example.com?Body=x%20y&cc=b@example.com&bcc=c@example.com"},
      {"mailto:a@example.com?%61ttach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:?to=a@example.com&subject=x", "mailto:?subject=x"},
      {"mailto:a@example.com?%73ubject=x&&=y&subject", "mailto:a@example.com?%73ubject=x"},
      {"  https://example.com  ", "https://example.com"},
      {"/etc/passwd", ""},
      {"file:///etc/passwd", ""},
      {"sh -c 'rm -rf ~'", ""},
      {"http://example.com; rm -rf ~", ""},
      {"http://example.com\n--help", ""},
      {"javascript:alert(1)", ""},
      {"-http://example.com", ""},
      {"http://", ""},
      {"http:///path", ""},
      {"", ""},
  };
  std::vector<std::string> Expected;
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Link);
    bool Ok = ShellOpenLink(K.Link);
    EXPECT_EQ(Ok, *K.Opened != 0);
    if (*K.Opened) Expected.push_back(K.Opened);
  }
  // Refused links add nothing to Expected, so this also shows that none of them reached the
  // recorder, and that the others arrived in order.
  EXPECT_EQ(Rec.Opened, Expected);
}

}  // namespace
