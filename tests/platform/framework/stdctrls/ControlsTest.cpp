/*
 * Runs edit-mask, combo box, check box, button and date-time picker controls on a real form, feeds
 * them keys, mouse input and messages, and checks the state and the notifications that result. The
 * form comes from the StdCtrlsTest fixture, and the tests pump messages after focus changes so
 * that pending work is done before they look. Loggers on the parent, the control and its events
 * append to one list per test, so the lists prove order as well as content. Most tables reuse one
 * control from row to row; in the combo and check box tables each row starts from the state the
 * row before it left, so rows can't be moved freely.
 */
#include <gtest/gtest.h>

#include "platform/framework/DateTimePicker.h"
#include "platform/framework/Mask.h"
#include "platform/framework/stdctrls/StdTestSupport.h"

namespace {

// ---- Edit masks ----

TEST_F(StdCtrlsTest, EditMaskLanguage) {
  // EditText is what the box shows, blanks included; Masked is what GetMaskedText returns. In
  // Masked, open places become spaces and trailing ones are dropped: "12_-___" gives "12 -". The
  // second mask part decides whether literals stay in it (1 gives "123-456", 0 gives "123456"),
  // and the third is the blank character.
  struct TCase {
    const char* Mask;
    std::string Typed;
    std::string EditText, Masked;
    bool Complete;
  };
  const TCase Cases[] = {
      {"000-000;1;_", "123456", "123-456", "123-456", true},
      {"000-000;0;_", "123456", "123-456", "123456", true},
      {"000-000;1;_", "12", "12_-___", "12 -", false},  // stored literals stay
      {"999;1;_", "7", "7__", "7", true},                    // optional digits may stay empty
      {"000;1;_", "1a2x3", "123", "123", true},              // letters are refused in digit places
      {">LLL;1;_", "abc", "ABC", "ABC", true},               // upper-case shift
      {"<LLL;1;_", "XyZ", "xyz", "xyz", true},
      {">L<ll;1;_", "hEL", "Hel", "Hel", true},
      {"LL\\-00;1;*", "ab12", "ab-12", "ab-12", true},     // escaped literal, '*' blank
      {"LL\\-00;1;*", "a", "a*-**", "a -", false},
      {"aaa;1;_", "1b", "1b_", "1b", true},
      {"CC;1;_", "é!", "é!", "é!", true},                    // any character, multi-byte too
      {"#99;1;_", "-12", "-12", "-12", true},
      {"00_00;1;_", "1234", "12 34", "12 34", true},         // '_' is a blank literal
  };
  ShowForm();
  auto* E = new TMaskEdit(Form);
  E->SetParent(Form);
  E->SetBounds(10, 10, 150, 21);
  Pump();
  for (const auto& C : Cases) {
    // One edit serves every row, so the mask is replaced first and the text of the previous row is
    // then cleared under the new mask.
    E->SetEditMask(C.Mask);
    E->SetText("");
    E->SetFocus();
    Pump();
    // After the first row the edit already has the focus, so the caret is put at the first place
    // explicitly; typing must not depend on where the last row ended.
    E->SetSelStart(0);
    Type(C.Typed);
    EXPECT_EQ(E->GetEditText(), C.EditText) << C.Mask << " typed " << C.Typed;
    EXPECT_EQ(E->GetMaskedText(), C.Masked) << C.Mask << " typed " << C.Typed;
    // A separate parser judges completeness from the edit text, where open places are still
    // visible. "7__" is complete for 999, whose digits are optional, but "12_-___" is not for
    // 000-000.
    TEditMaskParser P(C.Mask);
    EXPECT_EQ(P.Complete(E->GetEditText()), C.Complete) << C.Mask;
  }
}

TEST_F(StdCtrlsTest, MaskEditBackspaceSkipsLiteralsAndIncompleteEntryIsRefused) {
  ShowForm();
  auto* E = new TMaskEdit(Form);
  E->SetParent(Form);
  E->SetEditMask("00/00;1;_");
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetTop(50);
  E->SetFocus();
  Pump();
  E->SetSelStart(0);
  Type("123");
  EXPECT_EQ(E->GetEditText(), "12/3_");
  // The caret stands after the 3. The first backspace blanks it, giving "12/__", and the slash
  // itself is never removed.
  Key(VK_BACK);
  Key(VK_BACK);  // over the literal onto the 2
  EXPECT_EQ(E->GetEditText(), "1_/__");
  // Setting Text fits the value into the mask.
  E->SetText("0102");
  EXPECT_EQ(E->GetEditText(), "01/02");
  // One digit leaves required places open. The value comes from code and not from keys, so the
  // test marks the edit as modified itself before the focus moves.
  E->SetText("7");
  E->SetModified(true);
  std::string Error;
  // The refusal on leaving the edit surfaces through the application's exception handler, not as a
  // throw out of SetFocus, so the message is collected here.
  Application->OnException = [&](TObject*, const Exception& X) { Error = X.Message; };
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Error, "Invalid input value.  Use escape key to abandon changes");
  // Called directly, the same check throws to its caller.
  EXPECT_THROW(E->ValidateEdit(), EDBEditError);
}

// ---- Combo box ----

class TLogCombo : public TComboBox {
 public:
  explicit TLogCombo(TComponent* Owner) : TComboBox(Owner) {}
  // Null until the test attaches a list; messages that arrive before that are handled but not
  // logged.
  std::vector<std::string>* Log = nullptr;
  void WndProc(TMessage& M) override {
    // The high word of WParam holds the notification code. The entry is written before the
    // inherited handling runs, so an OnChange fired by that handling appears after its CN_COMMAND.
    if (Log && M.Msg == CN_COMMAND) Log->push_back("CN_COMMAND " + std::to_string(HiWord(M.WParam)));
    TComboBox::WndProc(M);
  }
};

// Parent and combo write into the same Log, which is how a test can see that the parent got a
// notification before the combo got its reflection.
class ComboTest : public StdCtrlsTest {
 protected:
  // Builds a focused combo with five items inside a logging parent. A second call makes another
  // pair on the same form and points Parent at the new one; the earlier combo stays alive.
  TLogCombo* Make(TComboBoxStyle Style) {
    Parent = new TLogParent(Form);
    Parent->SetParent(Form);
    Parent->SetBounds(0, 0, 300, 200);
    Parent->Log = &Log;
    auto* C = new TLogCombo(Form);
    C->SetParent(Parent);
    C->SetStyle(Style);
    C->SetBounds(10, 10, 150, 21);
    C->Log = &Log;
    // The tests rely on these positions: Apple 0, Banana 1, Cherry 2, Citrus 3, Date 4. Two items
    // share the letter C so that repeated typing has somewhere to go.
    for (const char* S : {"Apple", "Banana", "Cherry", "Citrus", "Date"}) C->GetItems()->Add(S);
    C->OnChange = [this](TObject*) { Log.push_back("OnChange"); };
    ShowForm();
    C->SetFocus();
    Pump();
    // Notifications caused by filling, showing and focusing are dropped, so a test starts with an
    // empty log.
    Log.clear();
    return C;
  }
  // Each notification arrives at the parent and comes back reflected.
  static std::vector<std::string> Pairs(std::initializer_list<UINT> Codes) {
    // Keeps the order of the codes: Pairs({CBN_EDITUPDATE}) is "WM_COMMAND 6", "CN_COMMAND 6".
    std::vector<std::string> R;
    for (UINT C : Codes) {
      R.push_back("WM_COMMAND " + std::to_string(C));
      R.push_back("CN_COMMAND " + std::to_string(C));
    }
    return R;
  }
  // Drops the OnChange entries so that a log can be compared with Pairs, which knows only
  // messages.
  static std::vector<std::string> Commands(const std::vector<std::string>& L) {
    std::vector<std::string> R;
    for (const auto& S : L)
      if (S.rfind("OnChange", 0) != 0) R.push_back(S);
    return R;
  }
  TLogParent* Parent = nullptr;
  std::vector<std::string> Log;
};

TEST_F(ComboTest, KeysSelectWithNotificationsInOrder) {
  TLogCombo* C = Make(csDropDownList);
  struct TCase {
    const char* Name;
    std::function<void()> Do;
    std::vector<std::string> Expect;
    int Index;
  };
  // The index runs on from row to row: nothing selected, then 0, Cherry at 2, Citrus at 3, Date at
  // 4, and back to 0 with Home. Opening, closing with Enter and cancelling with Escape leave it
  // alone. Up at index 0 must send nothing, not a repeated CBN_SELCHANGE.
  const TCase Cases[] = {
      {"down on a closed list selects", [] { Key(VK_DOWN); }, Pairs({CBN_SELCHANGE}), 0},
      {"typing a letter selects", [] { Type("c"); }, Pairs({CBN_SELCHANGE}), 2},
      {"the same letter again goes on", [] { Type("c"); }, Pairs({CBN_SELCHANGE}), 3},
      {"F4 drops the list", [] { Key(VK_F4); }, Pairs({CBN_DROPDOWN}), 3},
      {"down in the open list", [] { Key(VK_DOWN); }, Pairs({CBN_SELCHANGE}), 4},
      {"enter closes and keeps", [] { Key(VK_RETURN); }, Pairs({CBN_SELENDOK, CBN_CLOSEUP}), 4},
      {"alt+down drops, escape closes", [] { KeyWith(VK_DOWN, false, false, true); Key(VK_ESCAPE); },
       Pairs({CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}), 4},
      {"home selects the first", [] { Key(VK_HOME); }, Pairs({CBN_SELCHANGE}), 0},
      {"up at the first does nothing", [] { Key(VK_UP); }, {}, 0},
  };
  for (const auto& K : Cases) {
    Log.clear();
    K.Do();
    EXPECT_EQ(Commands(Log), K.Expect) << K.Name;
    EXPECT_EQ(C->GetItemIndex(), K.Index) << K.Name;
  }
  EXPECT_EQ(C->GetText(), "Apple");
  EXPECT_FALSE(C->GetDroppedDown());
}

TEST_F(ComboTest, MouseSelectsFromTheDroppedList) {
  TLogCombo* C = Make(csDropDown);
  C->SetItemIndex(1);
  Log.clear();
  TRect WR;
  GetWindowRect(C->GetHandle(), &WR);
  // Five pixels in from the right edge, which lands on the drop button and not in the edit part.
  TPoint Button{WR.Right - 5, WR.Top + 5};
  InputMouseMove(Button);
  InputMouseDown(mbLeft, Button);
  InputMouseUp(mbLeft, Button);
  Pump();
  ASSERT_TRUE(C->GetDroppedDown());
  EXPECT_EQ(Commands(Log), Pairs({CBN_DROPDOWN}));
  HWND List = C->GetListHandle();
  ASSERT_NE(List, nullptr);
  TRect LR;
  // With item height h, the point below lies 1 + 2h + h/2 under the top of the list, the middle of
  // the row with index 2. For h = 16 that is 41 pixels.
  GetWindowRect(List, &LR);
  // The third item of the list.
  TPoint Item{LR.Left + 20, LR.Top + 1 + C->GetItemHeight() * 2 + C->GetItemHeight() / 2};
  Log.clear();
  InputMouseMove(Item);
  InputMouseDown(mbLeft, Item);
  InputMouseUp(mbLeft, Item);
  Pump();
  EXPECT_FALSE(C->GetDroppedDown());
  // With the mouse, CBN_SELCHANGE comes after the list has closed; an arrow key in the open list
  // sends it at once, while the list stays open.
  EXPECT_EQ(Commands(Log), Pairs({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(C->GetItemIndex(), 2);
  EXPECT_EQ(C->GetText(), "Cherry");
  EXPECT_EQ(C->GetEditPart()->GetText(), "Cherry");
  // Typing in the edit part is an edit change, with OnChange.
  Log.clear();
  // The single letter replaces "Cherry" completely, so the picked text must still be selected at
  // this point.
  Type("s");
  EXPECT_EQ(C->GetText(), "s");
  std::vector<std::string> Expect = Pairs({CBN_EDITUPDATE, CBN_EDITCHANGE});
  Expect.push_back("OnChange");
  std::vector<std::string> Got;
  for (const auto& S : Log) Got.push_back(S);
  // CBN_EDITCHANGE's reflection fires OnChange right after it.
  EXPECT_EQ(Got, (std::vector<std::string>{"WM_COMMAND 6", "CN_COMMAND 6", "WM_COMMAND 5", "CN_COMMAND 5", "OnChange"}));
  // A click outside the open list closes it without a selection.
  Key(VK_F4);
  Log.clear();
  // This point is outside the 300 by 200 parent as well as the list, so the press can't hit an
  // item or the combo.
  TPoint Away = Form->ClientToScreen({350, 250});
  InputMouseDown(mbLeft, Away);
  InputMouseUp(mbLeft, Away);
  Pump();
  EXPECT_FALSE(C->GetDroppedDown());
  EXPECT_EQ(Commands(Log), Pairs({CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// A character sent to a box with an edit part (as a grid sends the key that opened it) goes into
// the edit part, with its key event; entered, the box shows its whole text selected, whatever
// caret an earlier edit left, so that the first key typed replaces it.
TEST_F(ComboTest, ACharacterSentToTheBoxGoesIntoItsEditPart) {
  TLogCombo* C = Make(csDropDown);
  std::string Pressed;
  // Collects each character the handler sees, to show that the sent key and the typed ones both
  // pass through OnKeyPress once.
  C->OnKeyPress = [&](TObject*, char& K) { Pressed += K; };
  C->SetText("Banana");
  C->SetFocus();
  Pump();
  // Leaves a bare caret in the middle of "Banana". On return the selection must be 0 to 6, the
  // whole word, and not this position.
  C->SetSelStart(2);
  C->SetSelLength(0);
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 250, 60, 21);
  Other->SetFocus();
  Pump();
  C->SetFocus();
  Pump();
  EXPECT_EQ(C->GetSelStart(), 0);
  EXPECT_EQ(C->GetSelLength(), 6);
  // The message goes to the box's own window, not to the edit part. The "o" replaces the selected
  // "Banana", and the keys typed next are appended to it.
  SendMessage(C->GetHandle(), WM_CHAR, 'o', 0);
  Type("ut");
  EXPECT_EQ(C->GetText(), "out");
  EXPECT_EQ(Pressed, "out");
  // A box without an edit part still selects by the typed letter.
  TLogCombo* L = Make(csDropDownList);
  L->SetItemIndex(0);
  L->SetFocus();
  Pump();
  SendMessage(L->GetHandle(), WM_CHAR, 'c', 0);
  EXPECT_EQ(L->GetText(), "Cherry");
  // Left and entered again, the box finds by the letters typed since: joined to the "c" typed
  // before it was left, a "b" would find nothing.
  Other->SetFocus();
  Pump();
  L->SetFocus();
  Pump();
  SendMessage(L->GetHandle(), WM_CHAR, 'b', 0);
  EXPECT_EQ(L->GetText(), "Banana");
}

TEST_F(ComboTest, TextAndMessages) {
  TLogCombo* C = Make(csDropDownList);
  C->SetItemIndex(1);
  C->SetText("Nothing like it");  // not an item: the selection stays
  EXPECT_EQ(C->GetItemIndex(), 1);
  EXPECT_EQ(C->GetText(), "Banana");
  // Matching ignores case, but the text shown is the item's own spelling.
  C->SetText("cherry");
  EXPECT_EQ(C->GetItemIndex(), 2);
  EXPECT_EQ(C->Perform(CB_GETCURSEL), 2);
  // Item 4 is "Date"; the length of 4 leaves out the terminating zero, so a caller's buffer needs
  // one more byte.
  EXPECT_EQ(C->Perform(CB_GETLBTEXTLEN, 4), 4);
  char Buf[16] = {};
  EXPECT_EQ(C->Perform(CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(Buf)), 4);
  EXPECT_STREQ(Buf, "Date");
  // A start index of -1 searches from the first item. The match ignores case but needs the whole
  // string, so "Cit" finds nothing and returns -1.
  EXPECT_EQ(C->Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("CITRUS")), 3);
  EXPECT_EQ(C->Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Cit")), -1);
  // Both calls return the index of the new item: 5 at the end of five items, then 0 for the
  // insertion in front, which shifts the others up by one.
  EXPECT_EQ(C->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Elder")), 5);
  EXPECT_EQ(C->Perform(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Acai")), 0);
  // An index past the end is answered with -1.
  EXPECT_EQ(C->Perform(CB_GETLBTEXT, 99, reinterpret_cast<LPARAM>(Buf)), -1);
  C->Perform(CB_SETITEMHEIGHT, 0, 20);
  EXPECT_EQ(C->GetItemHeight(), 20);
  // Index 0 set the height of the list items; -1 addresses the box itself. The control ends up 4
  // pixels taller than the value given, 24 becoming 28.
  C->Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 24);
  EXPECT_EQ(C->GetHeight(), 28);
  EXPECT_EQ(C->Perform(CB_SETDROPPEDWIDTH, 300), 300);
  C->Perform(CB_RESETCONTENT);
  EXPECT_EQ(C->GetItems()->GetCount(), 0);
  EXPECT_EQ(C->GetItemIndex(), -1);
  // Items keep their objects; sorting puts new items in order.
  TObject Tag;
  C->SetSorted(true);
  // "b" is added first, at index 0, and "a" then pushes it to 1. The object must move along with
  // its string, and the item data message returns the same pointer.
  C->GetItems()->AddObject("b", &Tag);
  C->GetItems()->Add("a");
  EXPECT_EQ(C->GetItems()->Get(0), "a");
  EXPECT_EQ(C->GetItems()->GetObject(1), &Tag);
  EXPECT_EQ(C->Perform(CB_GETITEMDATA, 1), reinterpret_cast<LRESULT>(&Tag));
}

// ---- Check box and buttons ----

TEST_F(StdCtrlsTest, CheckBoxClickRules) {
  auto* B = new TCheckBox(Form);
  B->SetParent(Form);
  B->SetBounds(10, 10, 120, 17);
  B->SetCaption("Active");
  std::vector<std::string> Log;
  // Reads the state inside the handler, so an entry also proves that the state had changed before
  // OnClick fired.
  B->OnClick = [&](TObject*) { Log.push_back(B->GetChecked() ? "click on" : "click off"); };
  B->OnMouseUp = [&](TObject*, TMouseButton Btn, TShiftState, int, int) { Log.push_back(Btn == mbLeft ? "up left" : "up right"); };
  ShowForm();
  B->SetFocus();
  Pump();
  struct TCase {
    const char* Name;
    std::function<void()> Do;
    std::vector<std::string> Expect;
    bool Checked;
  };
  // Setting a different state from code fires OnClick just as a user's click does; setting the
  // same state doesn't. For a left click, OnClick comes before OnMouseUp, and the right button
  // never toggles.
  const TCase Cases[] = {
      {"program change", [&] { B->SetChecked(true); }, {"click on"}, true},
      {"program change to the same state", [&] { B->SetChecked(true); }, {}, true},
      {"space", [&] { Key(VK_SPACE); }, {"click off"}, false},
      {"left click", [&] { Click(B, 5, 8); }, {"click on", "up left"}, true},
      {"right click", [&] { Click(B, 5, 8, mbRight); }, {"up right"}, true},
      {"press inside, release outside", [&] {
         // The box is 17 pixels high, so y = 60 is well below it. The release still reaches the
         // box, as "up left" shows, but there is no click and the state stays on.
         TPoint In = B->ClientToScreen({5, 8}), Out = B->ClientToScreen({5, 60});
         InputMouseDown(mbLeft, In);
         InputMouseMove(Out);
         InputMouseUp(mbLeft, Out);
         Pump();
       }, {"up left"}, true},
  };
  for (const auto& C : Cases) {
    Log.clear();
    C.Do();
    EXPECT_EQ(Log, C.Expect) << C.Name;
    EXPECT_EQ(B->GetChecked(), C.Checked) << C.Name;
  }
  // With the third state allowed, space takes an unchecked box to grayed, not to checked.
  B->SetAllowGrayed(true);
  B->SetChecked(false);
  Key(VK_SPACE);
  EXPECT_EQ(B->GetState(), cbGrayed);
}

TEST_F(StdCtrlsTest, DefaultAndCancelButtons) {
  auto* E = new TEdit(Form);
  E->SetParent(Form);
  auto* Ok = new TButton(Form);
  Ok->SetParent(Form);
  Ok->SetBounds(10, 40, 75, 25);
  Ok->SetCaption("OK");
  // The default button answers Enter only while no other button has the focus; the table below
  // checks both sides of this.
  Ok->SetDefault(true);
  Ok->SetModalResult(mrOk);
  auto* Cancel = new TButton(Form);
  Cancel->SetParent(Form);
  Cancel->SetBounds(100, 40, 75, 25);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  auto* Other = new TButton(Form);
  Other->SetParent(Form);
  Other->SetBounds(190, 40, 75, 25);
  Other->SetCaption("&Help");
  std::vector<std::string> Log;
  Ok->OnClick = [&](TObject*) { Log.push_back("ok"); };
  Cancel->OnClick = [&](TObject*) { Log.push_back("cancel"); };
  Other->OnClick = [&](TObject*) { Log.push_back("help"); };
  ShowForm();
  struct TCase {
    const char* Name;
    TWinControl* Focus;
    Word Key;
    std::vector<std::string> Expect;
    TModalResult Result;
  };
  const TCase Cases[] = {
      {"enter in an edit clicks the default button", E, VK_RETURN, {"ok"}, mrOk},
      {"escape clicks the cancel button", E, VK_ESCAPE, {"cancel"}, mrCancel},
      {"enter on a focused button clicks that button", Other, VK_RETURN, {"help"}, mrNone},
      {"space clicks the focused button", Cancel, VK_SPACE, {"cancel"}, mrCancel},
      {"escape with the focus on another button still cancels", Other, VK_ESCAPE, {"cancel"}, mrCancel},
  };
  for (const auto& C : Cases) {
    C.Focus->SetFocus();
    Pump();
    // The result is reset for each row. Without this, the Help row, which expects mrNone, would
    // still see the mrCancel of the row before it.
    Form->SetModalResult(mrNone);
    Log.clear();
    Key(C.Key);
    EXPECT_EQ(Log, C.Expect) << C.Name;
    EXPECT_EQ(Form->GetModalResult(), C.Result) << C.Name;
  }
  // A typed Enter never reaches the edit as a character.
  EXPECT_EQ(E->GetText(), "");
  // A mouse click fires on release inside only.
  Log.clear();
  Click(Other, 10, 10);
  EXPECT_EQ(Log, std::vector<std::string>{"help"});
}

// ---- Date-time picker ----

TEST_F(StdCtrlsTest, DateTimePickerStepsFieldsAndNotifies) {
  auto* P = new TLogParent(Form);
  P->SetParent(Form);
  P->SetBounds(0, 0, 300, 200);
  std::vector<std::string> Log;
  P->Log = &Log;
  auto* D = new TDateTimePicker(Form);
  D->SetParent(P);
  D->SetBounds(10, 10, 160, 21);
  D->SetFormat("dd/MM/yyyy");
  // Unlike the log, this count is not reset between rows. Five changes for five rows show that
  // SetDateTime from code does not fire OnChange.
  int Changes = 0;
  D->OnChange = [&](TObject*) { ++Changes; };
  ShowForm();
  D->SetFocus();
  Pump();
  struct TCase {
    const char* Name;
    std::vector<Word> Keys;
    TDateTime Start;
    std::string Expect;
  };
  // Stepping one field doesn't carry into the next: the day goes from 31 to 1 within January.
  // Stepping the month or year cuts the day to what the new month has, so 31 January 2024 becomes
  // 29 February. Left and Right only move between fields, so each row expects a single
  // notification however many keys it sends.
  const TCase Cases[] = {
      {"up steps the day", {VK_UP}, EncodeDate(2024, 1, 31), "01/01/2024"},  // wraps inside the month
      {"down steps the day back", {VK_DOWN}, EncodeDate(2024, 3, 1), "31/03/2024"},
      {"right then up steps the month", {VK_RIGHT, VK_UP}, EncodeDate(2024, 1, 31), "29/02/2024"},
      {"the year", {VK_RIGHT, VK_RIGHT, VK_DOWN}, EncodeDate(2024, 2, 29), "28/02/2023"},  // clamped to the month
      {"left wraps to the year", {VK_LEFT, VK_UP}, EncodeDate(1999, 12, 31), "31/12/2000"},
  };
  for (const auto& C : Cases) {
    D->SetFormat("dd/MM/yyyy");  // selects the first field again
    D->SetDateTime(C.Start);
    Log.clear();
    for (Word K : C.Keys) Key(K);
    EXPECT_EQ(D->GetDisplayText(), C.Expect) << C.Name;
    EXPECT_EQ(Log, std::vector<std::string>{"WM_NOTIFY " + std::to_string(static_cast<int>(DTN_DATETIMECHANGE))}) << C.Name;
  }
  EXPECT_EQ(Changes, 5);
  // Typed digits fill a field and move on.
  D->SetFormat("dd/MM/yyyy");
  D->SetDateTime(EncodeDate(2024, 5, 5));
  // Two digits complete the day, so "07" goes into the month without an arrow key. The year is not
  // touched.
  Type("1207");
  EXPECT_EQ(D->GetDisplayText(), "12/07/2024");
  // A time picker steps hours and minutes.
  D->SetKind(dtkTime);
  D->SetFormat("HH:mm");
  D->SetDateTime(EncodeDate(2024, 1, 1) + EncodeTime(23, 59, 0, 0));
  // The hour wraps from 23 to 00 and the minutes stay at 59.
  Key(VK_UP);
  EXPECT_EQ(D->GetDisplayText(), "00:59");
  Key(VK_RIGHT);
  // The minute wraps from 59 to 00 without raising the hour.
  Key(VK_UP);
  EXPECT_EQ(D->GetDisplayText(), "00:00");
}

TEST_F(StdCtrlsTest, DateTimePickerCalendarNotifications) {
  auto* P = new TLogParent(Form);
  P->SetParent(Form);
  P->SetBounds(0, 0, 300, 200);
  std::vector<std::string> Log;
  P->Log = &Log;
  auto* D = new TDateTimePicker(Form);
  D->SetParent(P);
  D->SetBounds(10, 10, 160, 21);
  // The time of day is there to show that picking a date in the calendar changes the date alone.
  D->SetDateTime(EncodeDate(2024, 6, 15) + EncodeTime(10, 30, 0, 0));
  std::vector<std::string> Events;
  D->OnDropDown = [&](TObject*) { Events.push_back("dropdown"); };
  D->OnCloseUp = [&](TObject*) { Events.push_back("closeup"); };
  D->OnChange = [&](TObject*) { Events.push_back("change"); };
  ShowForm();
  D->SetFocus();
  Pump();
  // Builds the text of a log entry for a code. The cast to int makes the number signed, as in the
  // entries it is compared with.
  auto N = [](UINT C) { return "WM_NOTIFY " + std::to_string(static_cast<int>(C)); };
  Key(VK_F4);
  ASSERT_TRUE(D->GetDroppedDown());
  Key(VK_RIGHT);  // the next day in the calendar
  // Enter takes over the highlighted day, and the change is reported before the close.
  Key(VK_RETURN);
  EXPECT_FALSE(D->GetDroppedDown());
  EXPECT_EQ(Log, (std::vector<std::string>{N(DTN_DROPDOWN), N(DTN_DATETIMECHANGE), N(DTN_CLOSEUP)}));
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "change", "closeup"}));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", D->GetDateTime()), "2024-06-16 10:30");  // the time is kept
  // Escape closes without a change; the Enter of a dropped calendar never reaches the form.
  Log.clear();
  KeyWith(VK_DOWN, false, false, true);
  // Moves the highlight only. Since no change is logged before or after Escape, arrow keys in the
  // calendar report nothing until the day is accepted.
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_EQ(Log, (std::vector<std::string>{N(DTN_DROPDOWN), N(DTN_CLOSEUP)}));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", D->GetDateTime()), "2024-06-16");
  // A click on a day of the calendar picks it.
  Key(VK_F4);
  // Drops the entry for opening the list, so that the final check covers the click alone.
  Log.clear();
  TRect WR;
  GetWindowRect(D->GetHandle(), &WR);
  // The calendar is a top-level window of its own and not a child of the picker, so it is looked
  // up by class name among the visible ones.
  std::vector<HWND> Tops = GetTopLevelWindows();
  HWND Cal = nullptr;
  for (HWND H : Tops)
    if (GetWindowClassName(H) == "TMonthCalendarPopup" && IsWindowVisible(H)) Cal = H;
  ASSERT_NE(Cal, nullptr);
  TRect CR;
  GetWindowRect(Cal, &CR);
  // June 2024 starts on a Saturday: the first row shows 26 May .. 1 June; the third row starts 9 June.
  TPoint Day{CR.Left + 1 + 24 * 0 + 12, CR.Top + 1 + 22 + 18 + 17 * 2 + 8};
  // The point is 13 pixels from the left, the middle of the first 24-pixel column, and 83 from the
  // top: the rows begin at 41, two rows of 17 are skipped, and 8 more reach the middle of the
  // third. That cell is Sunday, 9 June.
  InputMouseMove(Day);
  InputMouseDown(mbLeft, Day);
  InputMouseUp(mbLeft, Day);
  Pump();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", D->GetDateTime()), "2024-06-09");
  // A click both picks and closes, in the same order as Enter.
  EXPECT_EQ(Log, (std::vector<std::string>{N(DTN_DATETIMECHANGE), N(DTN_CLOSEUP)}));
}

}  // namespace
