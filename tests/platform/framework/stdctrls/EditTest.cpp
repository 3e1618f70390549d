#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/stdctrls/StdTestSupport.h"
#include "platform/graphics/Graphics.h"

namespace {

struct TStep {
  std::string Text;  // typed as characters when not empty
  Word Key = 0;
  bool Shift = false;
  bool Ctrl = false;
};
TStep T(const std::string& S) { return {S}; }
TStep K(Word Key, bool Shift = false, bool Ctrl = false) { return {"", Key, Shift, Ctrl}; }

struct TEditCase {
  const char* Name;
  std::string Start;
  int SelStart, SelLen;
  std::vector<TStep> Steps;
  std::string Expect;
  int ExpectSelStart, ExpectSelLen;
  std::string Clipboard = "";  // put on the clipboard before the steps when not empty
};

class EditTest : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    ResetClipboard();
  }
  // A memo that does not wrap, with both scroll bars, at Left on the form.
  TMemo* MemoScrollingBothWays(int Left, int Width, int Height) {
    auto* X = new TMemo(Form);
    X->SetParent(Form);
    X->SetBounds(Left, 10, Width, Height);
    X->SetWordWrap(false);
    X->SetScrollBars(ssBoth);
    return X;
  }
  TEdit* MakeEdit() {
    auto* E = new TEdit(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 200, 21);
    ShowForm();
    E->SetFocus();
    Pump();
    return E;
  }
  void Run(TEdit* E, const TEditCase& C) {
    E->SetText(C.Start);
    E->ClearUndo();
    E->SetSelStart(C.SelStart);
    E->SetSelLength(C.SelLen);
    if (!C.Clipboard.empty()) Clipboard()->SetAsText(C.Clipboard);
    for (const TStep& S : C.Steps) {
      if (!S.Text.empty()) Type(S.Text);
      else KeyWith(S.Key, S.Shift, S.Ctrl);
    }
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    EXPECT_EQ(E->GetSelStart(), C.ExpectSelStart) << C.Name;
    EXPECT_EQ(E->GetSelLength(), C.ExpectSelLen) << C.Name;
  }
};

TEST_F(EditTest, TypingAndCaretMovesStepOverWholeCharacters) {
  TEdit* E = MakeEdit();
  ASSERT_TRUE(E->Focused());
  const TEditCase Cases[] = {
      {"ascii", "", 0, 0, {T("abc")}, "abc", 3, 0},
      {"accents", "", 0, 0, {T("café")}, "café", 4, 0},
      {"cjk in the middle", "ab", 1, 0, {T("日本")}, "a日本b", 3, 0},
      {"backspace a cjk character", "a日本", 3, 0, {K(VK_BACK)}, "a日", 2, 0},
      {"delete before a cjk character", "é日x", 1, 0, {K(VK_DELETE)}, "éx", 1, 0},
      {"left over a cjk character", "日本", 2, 0, {K(VK_LEFT), T("x")}, "日x本", 2, 0},
      {"shift+left selects, typing replaces", "héllo", 5, 0, {K(VK_LEFT, true), K(VK_LEFT, true), T("P")}, "hélP", 4, 0},
      {"home and end", "abc", 1, 0, {K(VK_END), T("d"), K(VK_HOME), T("z")}, "zabcd", 1, 0},
      {"ctrl+left goes a word back", "one two", 7, 0, {K(VK_LEFT, false, true), T("x")}, "one xtwo", 5, 0},
      {"ctrl+a selects all", "abc", 1, 0, {K('A', false, true)}, "abc", 0, 3},
      {"shift+end selects to the end", "añb", 1, 0, {K(VK_END, true)}, "añb", 1, 2},
      {"right with a selection collapses to its end", "abcd", 1, 2, {K(VK_RIGHT)}, "abcd", 3, 0},
  };
  for (const auto& C : Cases) Run(E, C);
}

TEST_F(EditTest, ClipboardAndUndo) {
  TEdit* E = MakeEdit();
  const TEditCase Cases[] = {
      {"copy then paste at the end", "hello", 0, 2, {K('C', false, true), K(VK_END), K('V', false, true)}, "hellohe", 7, 0},
      {"cut a cjk character, undo restores", "日本語", 1, 1, {K('X', false, true)}, "日語", 1, 0},
      {"undo twice redoes", "日本語", 1, 1, {K('X', false, true), K('Z', false, true), K('Z', false, true)}, "日語", 1, 0},
      {"a typing run is one undo step", "ab", 2, 0, {T("cde"), K('Z', false, true)}, "ab", 2, 0},
      {"paste replaces the selection, undo brings it back", "abc", 0, 3, {K('V', false, true), K('Z', false, true)}, "abc", 0, 3, "xyz"},
      {"shift+insert pastes, ctrl+insert copies", "ab", 0, 1, {K(VK_INSERT, false, true), K(VK_END), K(VK_INSERT, true)}, "aba", 3, 0},
      {"shift+delete cuts", "abc", 1, 1, {K(VK_DELETE, true), K(VK_END), K('V', false, true)}, "acb", 3, 0},
      {"a pasted line break ends a single-line paste", "", 0, 0, {K('V', false, true)}, "one", 3, 0, "one\r\ntwo"},
  };
  for (const auto& C : Cases) Run(E, C);
  // The edits use the application's clipboard: a cut is there for everyone, and a copy made
  // elsewhere (another format in the same copy) pastes.
  E->SetText("日本語");
  E->SetSelStart(2);
  E->SetSelLength(1);
  E->CutToClipboard();
  EXPECT_EQ(Clipboard()->GetAsText(), "語");
  EXPECT_EQ(Clipboard()->GetFormats(), std::vector<UINT>{CF_TEXT});
  Clipboard()->Open();
  Clipboard()->SetData(CF_RTF(), "{\\rtf1 x}");
  Clipboard()->SetAsText("外");
  Clipboard()->Close();
  E->SetSelStart(0);
  E->PasteFromClipboard();
  EXPECT_EQ(E->GetText(), "外日本");
  // An empty clipboard pastes nothing and leaves the selection.
  Clipboard()->Clear();
  E->SelectAll();
  KeyWith('V', false, true);
  EXPECT_EQ(E->GetText(), "外日本");
  EXPECT_EQ(E->GetSelLength(), 3);
}

TEST_F(EditTest, PasswordMasksDisplayAndRefusesCopy) {
  TEdit* E = MakeEdit();
  E->SetPasswordChar('*');
  E->SetText("sécret");
  EXPECT_EQ(E->Perform(EM_GETPASSWORDCHAR), '*');
  EditClipboardSetText("before");
  E->SelectAll();
  E->CopyToClipboard();
  E->CutToClipboard();
  EXPECT_EQ(EditClipboardGetText(), "before");
  EXPECT_EQ(E->GetText(), "sécret");  // the value stays readable to the program
  // Positions follow the mask characters, not the hidden text.
  TCanvas C;
  C.GetFont()->Assign(E->GetFont());
  EXPECT_EQ(E->PosFromChar(3).X - E->PosFromChar(0).X, C.TextWidth("***"));
  EXPECT_NE(C.TextWidth("***"), C.TextWidth("séc"));
  // Typing into a password edit stores the characters.
  E->SetSelStart(6);
  Type("ü");
  EXPECT_EQ(E->GetText(), "sécretü");
}

TEST_F(EditTest, MaxLengthCountsCharacters) {
  TEdit* E = MakeEdit();
  struct TCase {
    const char* Name;
    int Max;
    std::string Start;
    int SelStart, SelLen;
    std::string Typed, Pasted, Expect;
  };
  const TCase Cases[] = {
      {"typing stops at the limit", 3, "ab", 2, 0, "cd", "", "abc"},
      {"a selection makes room", 3, "abc", 1, 1, "x", "", "axc"},
      {"a paste is cut to the room left", 3, "a", 1, 0, "", "12345", "a12"},
      {"multi-byte characters count once", 2, "", 0, 0, "日本語", "", "日本"},
      {"zero means no limit", 0, "", 0, 0, "abcdefghij", "", "abcdefghij"},
  };
  for (const auto& C : Cases) {
    E->SetMaxLength(0);
    E->SetText(C.Start);
    E->SetMaxLength(C.Max);
    E->SetSelStart(C.SelStart);
    E->SetSelLength(C.SelLen);
    if (!C.Typed.empty()) Type(C.Typed);
    if (!C.Pasted.empty()) {
      EditClipboardSetText(C.Pasted);
      E->PasteFromClipboard();
    }
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
  }
}

TEST_F(EditTest, ChangeFiresOncePerChangeAndModifiedFollowsTheUser) {
  TEdit* E = MakeEdit();
  int Changes = 0;
  E->OnChange = [&](TObject*) { ++Changes; };
  E->SetText("x");
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(E->GetModified());
  E->SetText("x");
  EXPECT_EQ(Changes, 1);
  E->SetSelStart(1);
  Type("yz");
  EXPECT_EQ(Changes, 3);
  EXPECT_TRUE(E->GetModified());
  Key(VK_LEFT);  // moving the caret is no change
  EXPECT_EQ(Changes, 3);
  // Read-only refuses typing and paste, without a change.
  E->SetReadOnly(true);
  Type("q");
  EditClipboardSetText("p");
  E->PasteFromClipboard();
  EXPECT_EQ(E->GetText(), "xyz");
  EXPECT_EQ(Changes, 3);
  // An edit without a window reports changes too.
  auto* Loose = new TEdit(Form);
  int LooseChanges = 0;
  Loose->OnChange = [&](TObject*) { ++LooseChanges; };
  Loose->SetText("a");
  EXPECT_EQ(LooseChanges, 1);
}

TEST_F(EditTest, EditMessagesAnswerInCharacters) {
  TEdit* E = MakeEdit();
  E->SetText("añb日");
  E->Perform(EM_SETSEL, 1, 3);
  DWORD S = 0, En = 0;
  E->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&S), reinterpret_cast<LPARAM>(&En));
  EXPECT_EQ(S, 1u);
  EXPECT_EQ(En, 3u);
  EXPECT_EQ(E->GetSelText(), "ñb");
  E->Perform(EM_SETSEL, 0, static_cast<LPARAM>(-1));
  EXPECT_EQ(E->GetSelLength(), 4);
  // Positions of characters, and nothing past the end.
  for (int i = 0; i < 4; ++i) {
    LRESULT P = E->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(i));
    ASSERT_NE(P, -1);
    LRESULT C = E->Perform(EM_CHARFROMPOS, 0, MakeLParam(LoWord(static_cast<uintptr_t>(P)) + 1, HiWord(static_cast<uintptr_t>(P)) + 2));
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(C)), i);
  }
  EXPECT_EQ(E->Perform(EM_POSFROMCHAR, 4), -1);
  EXPECT_GE(static_cast<uintptr_t>(E->Perform(EM_POSFROMCHAR, 4)) & 0xFFFF, 65535u);
  // The formatting rectangle applies to multi-line edits only.
  TRect Before;
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Before));
  TRect R = Rect(5, 3, 100, 18);
  E->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
  TRect After;
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&After));
  EXPECT_EQ(After, Before);

  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 40, 200, 100);
  Pump();
  M->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
  M->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&After));
  EXPECT_EQ(After, R);
  M->SetText("one\r\ntwo\r\nthree");
  EXPECT_EQ(M->Perform(EM_GETLINECOUNT), 3);
  EXPECT_EQ(M->Perform(EM_LINEFROMCHAR, 5), 1);
  EXPECT_EQ(M->Perform(EM_LINEINDEX, 2), 10);
  EXPECT_EQ(M->GetLines()->GetCount(), 3);
  EXPECT_EQ(M->GetLines()->Get(2), "three");
  EXPECT_EQ(M->Perform(EM_POSFROMCHAR, 5) >> 16, M->Perform(EM_POSFROMCHAR, 6) >> 16);
  EXPECT_GT(M->Perform(EM_POSFROMCHAR, 5) >> 16, M->Perform(EM_POSFROMCHAR, 0) >> 16);
}

TEST_F(EditTest, MemoTakesReturnsAndTabsAsItsPropertiesSay) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 10, 200, 100);
  M->SetFocus();
  Pump();
  Type("ab");
  Key(VK_RETURN);
  Type("c");
  EXPECT_EQ(M->GetText(), "ab\r\nc");
  EXPECT_EQ(M->GetLines()->GetText(), "ab\r\nc\r\n");
  Key(VK_UP);
  Type("X");
  EXPECT_EQ(M->GetText(), "aXb\r\nc");
  EXPECT_FALSE(M->Perform(WM_GETDLGCODE) & DLGC_WANTTAB);
  M->SetWantTabs(true);
  EXPECT_TRUE(M->Perform(WM_GETDLGCODE) & DLGC_WANTTAB);
  M->SetWantReturns(false);
  EXPECT_FALSE(M->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
  // Backspace after a line break removes CR and LF together.
  M->SetText("a\r\nb");
  M->SetSelStart(3);
  Key(VK_BACK);
  EXPECT_EQ(M->GetText(), "ab");
  // Ctrl+Return (a line feed) breaks the line too, also where Return itself is not taken.
  M->SetSelStart(1);
  InputKeyDown(VK_CONTROL);
  Key(VK_RETURN);
  InputKeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(M->GetText(), "a\r\nb");
}

// Where a word-wrapping memo starts each line: found by measuring every run on its own, one
// character more at a time, as plainly as it can be said, and breaking only where Pango puts a
// caret stop in the paragraph. The memo must break at the same places.
std::vector<int> LineStartsMeasuredOneByOne(TFont* Font, const std::string& T, int W) {
  TBitmap Bitmap(1, 1);
  TCanvas& C = *Bitmap.GetCanvas();
  C.GetFont()->Assign(Font);
  std::vector<int> Starts;
  size_t B = 0;
  int Ch = 0;
  for (;;) {
    const size_t E = T.find_first_of("\r\n", B);
    const size_t ParaEnd = E == std::string::npos ? T.size() : E;
    std::vector<PangoLogAttr> Attrs(Utf8Length(T.substr(B, ParaEnd - B)) + 1);
    pango_get_log_attrs(T.data() + B, static_cast<int>(ParaEnd - B), -1, pango_language_get_default(), Attrs.data(),
                        static_cast<int>(Attrs.size()));
    const auto Stop = [&](size_t P) { return P >= ParaEnd || Attrs[Utf8Length(T.substr(B, P - B))].is_cursor_position; };
    size_t LB = B;
    do {
      Starts.push_back(Ch);
      size_t End = ParaEnd;
      if (LB < ParaEnd && C.TextWidth(T.substr(LB, ParaEnd - LB)) > W) {
        size_t Fit = LB, LastBlank = std::string::npos;
        for (size_t P = LB; P < ParaEnd;) {
          const size_t Q = Utf8NextChar(T, P);
          if (C.TextWidth(T.substr(LB, Q - LB)) > W) break;
          if (T[P] == ' ' || T[P] == '\t') LastBlank = Q;
          Fit = Q;
          P = Q;
        }
        End = LastBlank != std::string::npos ? LastBlank : Fit > LB ? Fit : Utf8NextChar(T, LB);
        while (End > Utf8NextChar(T, LB) && !Stop(End)) End = Utf8PrevChar(T, End);
        while (!Stop(End)) End = Utf8NextChar(T, End);
      }
      Ch += static_cast<int>(Utf8Length(T.substr(LB, End - LB)));
      LB = End;
    } while (LB < ParaEnd);
    if (E == std::string::npos) break;
    const size_t Len = T[E] == '\r' && E + 1 < T.size() && T[E + 1] == '\n' ? 2 : 1;
    Ch += static_cast<int>(Len);
    B = E + Len;
  }
  return Starts;
}

TEST_F(EditTest, WordWrapBreaksWhereMeasuringEachRunDoes) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  Pump();
  const std::string Texts[] = {
      "The quick brown fox jumps over the lazy dog and keeps on running past the end of the line",
      "AVAVAVAV WAVE Type To Yo LTA VA AWAY Tr. Ty, P. F. AT&T yo-yo kerning pairs at every break AV",
      "Supercalifragilisticexpialidociousandthensomemorewithoutanyblankatallanywhereinsight",
      "  leading blanks,   runs   of   blanks,  and trailing ones     ",
      "tab\tseparated\tcolumns\tthat\tgo\ton\tand\ton\tpast\tthe\tedge",
      "first paragraph that wraps once or twice\r\n\r\nsecond after an empty one\nthird\rfourth wraps too here",
      "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3092\u6298\u308a\u8fd4\u3059\u3068\u3053\u308d\u3092\u898b\u308b\u30c6\u30b9\u30c8\u3067\u3059",
      "cafe\u0301 re\u0301sume\u0301 na\u0308ive combining marks e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd and English mixed \u05e2\u05d1\u05e8\u05d9\u05ea text here",
      "office affine ffi fl fluffy waffle ligatures where a font has them affluent officer",
      "emoji \U0001F600\U0001F600 and \U0001F44D\U0001F3FD skin tone, flags \U0001F1E9\U0001F1EA end",
      "x",
      "",
      "W",
  };
  for (int Width : {24, 60, 97, 150, 260}) {
    M->SetBounds(10, 10, Width, 200);
    const int W = M->GetFormatRect().Width();
    for (const std::string& T : Texts) {
      M->SetText(T);
      std::vector<int> Got;
      const int Count = static_cast<int>(M->Perform(EM_GETLINECOUNT));
      for (int L = 0; L < Count; ++L) Got.push_back(static_cast<int>(M->Perform(EM_LINEINDEX, static_cast<WPARAM>(L))));
      EXPECT_EQ(Got, LineStartsMeasuredOneByOne(M->GetFont(), T, W)) << "width " << W << ": " << T;
    }
  }
}

// A paragraph of many thousand characters, with blanks and without, breaks at the same places as
// a short one: it is laid out in pieces, and no break moves where two pieces meet, nor where the
// pieces stop laying out simply (at a tab).
TEST_F(EditTest, LongParagraphsBreakWhereMeasuringEachRunDoes) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  Pump();
  std::string Words, Solid;
  while (Words.size() < 9000) Words += "AVAVAV WAVE Type To Yo LTA VA AWAY Tr. Ty, P. F. AT&T yo-yo kerning AV ";
  while (Solid.size() < 9000) Solid += "AVWAYToTyLTfjVA\xC3\xA9\xC3\x85";
  for (int Width : {260}) {
    M->SetBounds(10, 10, Width, 200);
    const int W = M->GetFormatRect().Width();
    const std::string Tabbed = Words.substr(0, 4200) + "\t" + Words.substr(0, 300);
    for (const std::string& T : {Words, Solid, Tabbed}) {
      M->SetText(T);
      std::vector<int> Got;
      const int Count = static_cast<int>(M->Perform(EM_GETLINECOUNT));
      for (int L = 0; L < Count; ++L) Got.push_back(static_cast<int>(M->Perform(EM_LINEINDEX, static_cast<WPARAM>(L))));
      EXPECT_EQ(Got, LineStartsMeasuredOneByOne(M->GetFont(), T, W)) << "width " << W << ", " << T.size() << " bytes";
    }
  }
}

// A memo whose text changes keeps the lines of the paragraphs before the change and lays out the
// rest: after every change its lines are those a memo given the same text at once has.
TEST_F(EditTest, LinesAfterATextChangeAreThoseOfTheTextLaidOutAfresh) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 10, 120, 200);
  auto* Fresh = new TMemo(Form);
  Fresh->SetParent(Form);
  Fresh->SetBounds(150, 10, 120, 200);
  Pump();
  auto Starts = [](TMemo* X) {
    std::vector<int> V;
    const int Count = static_cast<int>(X->Perform(EM_GETLINECOUNT));
    for (int L = 0; L < Count; ++L) V.push_back(static_cast<int>(X->Perform(EM_LINEINDEX, static_cast<WPARAM>(L))));
    return V;
  };
  const std::string Long = "a paragraph long enough to wrap over a few lines of this narrow memo";
  std::string Solid;
  while (Solid.size() < 3000) Solid += "AVWAYToTyLTfjVA";
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const std::vector<TStep> Steps = {
      {"first text", [&] { M->SetText(Long); }},
      {"paragraph appended", [&] { M->SetText(M->GetText() + "\r\n" + Long); }},
      {"lines added", [&] { M->GetLines()->Add("short"); M->GetLines()->Add(Long); }},
      {"line inserted at the top", [&] { M->GetLines()->Insert(0, Long); }},
      {"middle line changed", [&] { M->GetLines()->Put(2, "changed " + Long); }},
      {"middle line deleted", [&] { M->GetLines()->Delete(1); }},
      {"ends in a CR", [&] { M->SetText(M->GetText() + "\r"); }},
      {"the CR becomes CR LF", [&] { M->SetText(M->GetText() + "\nnext " + Long); }},
      {"typed at the end", [&] {
         M->SetFocus();
         M->SetSelStart(static_cast<int>(M->GetText().size()));
         Type(" and more words typed");
       }},
      {"typed a return in the middle", [&] {
         M->SetSelStart(30);
         Key(VK_RETURN);
       }},
      {"font changed", [&] { M->GetFont()->SetSize(12); Fresh->GetFont()->SetSize(12); }},
      {"appended after the font change", [&] { M->SetText(M->GetText() + "\r\n" + Long); }},
      {"narrower", [&] { M->SetWidth(90); Fresh->SetWidth(90); }},
      {"text shortened", [&] { M->SetText(M->GetText().substr(0, 100)); }},
      {"emptied", [&] { M->SetText(""); }},
      {"filled again", [&] { M->SetText(Long + "\n" + Long); }},
      // Changes inside paragraphs of many lines: the lines well before the change stay, and
      // those after it are laid out until they start where lines of before started.
      {"long paragraphs", [&] { M->SetText(Long + " " + Long + " " + Long + " " + Long + "\r\n" + Solid + "\r\nend"); }},
      {"typed in the middle of one", [&] {
         M->SetSelStart(150);
         Type("inserted words ");
       }},
      {"a blank there deleted", [&] {
         M->SetSelStart(static_cast<int>(M->GetText().find(' ', 170)) + 1);
         Key(VK_BACK);
       }},
      {"a word cut in two", [&] { Type(" "); }},
      {"a return typed there", [&] { Key(VK_RETURN); }},
      {"the return taken back", [&] { Key(VK_BACK); }},
      {"deleted over a line's start", [&] {
         M->SetSelStart(200);
         M->SetSelLength(30);
         Key(VK_DELETE);
       }},
      {"typed into the paragraph without blanks", [&] {
         M->SetSelStart(static_cast<int>(M->GetText().find("\r\n")) + 300);
         Type("WAV");
       }},
      {"typed at its end", [&] {
         M->SetSelStart(static_cast<int>(M->GetText().rfind("\r\n")));
         Type("AVA");
       }},
      {"lines pasted into it", [&] {
         Clipboard()->SetAsText("pasted\r\n" + Long + "\r\nand more");
         M->SetSelStart(static_cast<int>(M->GetText().find("\r\n")) + 100);
         KeyWith('V', false, true);
       }},
  };
  for (const TStep& S : Steps) {
    S.Do();
    Pump();
    Fresh->SetText("");
    Fresh->SetText(M->GetText());
    EXPECT_EQ(Starts(M), Starts(Fresh)) << S.Name;
  }
}

// A memo with both scroll bars scrolls as far as its widest line, whatever changed the lines: the
// range after each change is that of a memo given the same text afresh.
TEST_F(EditTest, TheHorizontalRangeFollowsTheWidestLineThroughEveryChange) {
  ShowForm();
  TMemo* M = MemoScrollingBothWays(10, 120, 200);
  TMemo* Fresh = MemoScrollingBothWays(150, 120, 200);
  Pump();
  auto Range = [](TMemo* X) {
    SCROLLINFO SI{};
    SI.fMask = SIF_ALL;
    GetScrollInfo(X->GetHandle(), SB_HORZ, &SI);
    return SI.nMax;
  };
  const std::string Wide = "the widest line of all the lines of this memo, by far";
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const std::vector<TStep> Steps = {
      {"first text", [&] { M->SetText("short\r\n" + Wide + "\r\nmiddling line"); }},
      {"typed on a short line", [&] {
         M->SetFocus();
         M->SetSelStart(5);
         Type(" grows");
       }},
      {"caret moved down", [&] { Key(VK_DOWN); }},
      {"the widest line deleted", [&] { M->GetLines()->Delete(1); }},
      {"a wider line added", [&] { M->GetLines()->Add(Wide + Wide); }},
      {"a return typed in the widest line", [&] {
         M->SetSelStart(static_cast<int>(M->GetText().size()) - 20);
         Key(VK_RETURN);
       }},
      {"backspace joins it again", [&] { Key(VK_BACK); }},
      {"font changed", [&] { M->GetFont()->SetSize(12); Fresh->GetFont()->SetSize(12); }},
      {"a line put in the middle", [&] { M->GetLines()->Put(1, "x"); }},
      {"emptied", [&] { M->SetText(""); }},
      {"filled again", [&] { M->SetText(Wide + "\n" + Wide.substr(0, 10)); }},
  };
  for (const TStep& S : Steps) {
    S.Do();
    Pump();
    Fresh->SetText("");
    Fresh->SetText(M->GetText());
    Pump();
    EXPECT_EQ(Range(M), Range(Fresh)) << S.Name;
  }
  EXPECT_GT(Range(M), M->GetClientWidth()) << "the widest line is wider than the memo";
}

// A word-wrapping memo breaks a word without blanks between the clusters a user sees as one
// character, never inside one: each line starts where Pango puts a caret stop in the paragraph.
TEST_F(EditTest, AWrappedWordBreaksBetweenClusters) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 10, 90, 300);
  Pump();
  const char* const Clusters[] = {
      "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88",                                      // Thai letter, vowel and tone
      "\xC3\xA9\xCC\x81\xCC\x81",                                                    // e acute and two more accents
      "e\xCC\x81",                                                                   // decomposed e acute
      "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB",                                      // Hangul jamo of one syllable
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",                                           // a flag
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // a family
      "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF",                          // Devanagari conjunct and vowel
  };
  for (const char* C : Clusters) {
    SCOPED_TRACE(C);
    std::string Text;
    for (int I = 0; I < 40; ++I) Text += C;
    M->SetText(Text);
    Pump();
    const auto N = static_cast<int>(g_utf8_strlen(Text.c_str(), -1));
    std::vector<PangoLogAttr> A(static_cast<size_t>(N) + 1);
    pango_get_log_attrs(Text.c_str(), static_cast<int>(Text.size()), -1, pango_language_get_default(), A.data(), N + 1);
    const int Lines = static_cast<int>(M->Perform(EM_GETLINECOUNT));
    EXPECT_GT(Lines, 1);
    for (int L = 0; L < Lines; ++L) {
      const int Start = static_cast<int>(M->Perform(EM_LINEINDEX, static_cast<WPARAM>(L)));
      EXPECT_TRUE(A[static_cast<size_t>(Start)].is_cursor_position) << "line " << L << " starts at " << Start;
    }
  }
}

// A memo that does not wrap keeps its long line laid out in pieces and hands it each change: after
// keys, deletes, pastes (with and without line breaks) and undo at both ends and in the middle of
// the line, every position is drawn where a memo given the same text afresh draws it, a click
// there finds what it finds there, and the horizontal range is the same.
TEST_F(EditTest, ALongLineOfAMemoThatDoesNotWrapAnswersAsTheSameTextSetAfresh) {
  ShowForm();
  TMemo* M = MemoScrollingBothWays(10, 200, 120);
  TMemo* Fresh = MemoScrollingBothWays(230, 200, 120);
  Pump();
  std::string Long;
  for (int I = 0; Long.size() < 7000; ++I)
    Long += "word" + std::to_string(I) + (I % 5 ? " " : " \xC3\xA4\xC3\xB6 \xE6\x97\xA5\xE6\x9C\xAC ") +
            (I % 11 ? "" : "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ");
  const int LongStart = 7;  // "first\r\n"
  const int LongChars = static_cast<int>(Utf8ToCodePoints(Long).size());
  // Short lines of as many bytes and other widths below it, which a change above moves.
  M->SetText("first\r\n" + Long + "\r\niiii\r\nWWWW\r\niWiW\r\nmmmm\r\nlast");
  M->SetFocus();
  Pump();
  auto At = [&](int InLong) { M->SetSelStart(LongStart + InLong); };
  // The character position of the first Needle in the text, plus Plus characters.
  auto Find = [&](const std::string& Needle, int Plus) {
    const std::string T = M->GetText();
    return static_cast<int>(Utf8ToCodePoints(T.substr(0, T.find(Needle))).size()) + Plus;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    int Lines;  // the memo's lines after it
  };
  const std::vector<TStep> Steps = {
      {"typed at the end of the long line", [&] { At(LongChars); Type("xyz \xC3\xA9"); }, 7},
      {"backspace there", [&] { Key(VK_BACK); Key(VK_BACK); }, 7},
      {"typed in the middle", [&] { At(3000); Type("\xC3\xBC\xE6\x97\xA5 inserted "); }, 7},
      {"a run deleted", [&] {
         At(2000);
         M->SetSelLength(40);
         Key(VK_DELETE);
       }, 7},
      {"pasted without a line break", [&] {
         Clipboard()->SetAsText("pasted words of a paste ");
         At(4000);
         KeyWith('V', false, true);
       }, 7},
      {"undone", [&] { KeyWith('Z', false, true); }, 7},
      {"typed at the start", [&] { At(0); Type("start "); }, 7},
      {"pasted with a line break", [&] {
         Clipboard()->SetAsText("one\r\ntwo");
         At(1000);
         KeyWith('V', false, true);
       }, 8},
      {"the break taken back", [&] {
         M->SetSelStart(Find("one\r\ntwo", 5));
         Key(VK_BACK);
       }, 7},
      {"typed at the end again", [&] { At(LongChars + 30); Type(" and the last words"); }, 7},
      {"a short line deleted", [&] {
         M->SetSelStart(Find("\r\nWWWW\r\n", 2));
         M->SetSelLength(6);
         Key(VK_DELETE);
       }, 6},
      {"typed at the end of the text", [&] { KeyWith(VK_END, false, true); Type(" and the last words"); }, 6},
  };
  auto Range = [](TMemo* X) {
    SCROLLINFO SI{};
    SI.fMask = SIF_ALL;
    GetScrollInfo(X->GetHandle(), SB_HORZ, &SI);
    return SI.nMax;
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Do();
    Pump();
    Fresh->SetText(M->GetText());
    Pump();
    ASSERT_EQ(M->Perform(EM_GETLINECOUNT), S.Lines);
    ASSERT_EQ(Range(M), Range(Fresh));
    const int Len = M->GetTextLen(), Caret = M->GetSelStart();
    std::vector<int> Places = {0, LongStart, Caret, std::max(0, Caret - 1), std::min(Len, Caret + 1), Len};
    for (int P = LongStart; P < Len; P += 397) Places.push_back(P);
    for (int L = 0; L < static_cast<int>(M->Perform(EM_GETLINECOUNT)); ++L) {
      const int Start = static_cast<int>(M->Perform(EM_LINEINDEX, static_cast<WPARAM>(L)));
      Places.push_back(Start + static_cast<int>(M->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start))));
    }
    // Drawn places relative to the long line's start: the two memos scroll differently.
    const TPoint M0 = M->PosFromChar(LongStart), F0 = Fresh->PosFromChar(LongStart);
    for (int P : Places) {
      const TPoint A = M->PosFromChar(P), B = Fresh->PosFromChar(P);
      EXPECT_EQ(A.X - M0.X, B.X - F0.X) << "at " << P;
      EXPECT_EQ(A.Y - M0.Y, B.Y - F0.Y) << "at " << P;
      // A click a pixel right of it finds what a click there in the other memo finds.
      EXPECT_EQ(M->CharFromPos({A.X + 1, A.Y + 2}), Fresh->CharFromPos({B.X + 1, B.Y + 2})) << "at " << P;
    }
  }
}

// The memo's lines read, changed one by one and changed between BeginUpdate and EndUpdate all
// give the text a list of the same lines would.
TEST_F(EditTest, MemoLinesFollowTheText) {
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 10, 200, 100);
  ShowForm();
  TStrings* L = M->GetLines();
  M->SetText("one\ntwo\r\nthree\rfour");
  EXPECT_EQ(L->GetCount(), 4);
  EXPECT_EQ(L->GetText(), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(L->Get(3), "four");
  // Typed text is read again.
  M->SetSelStart(3);
  Type("!");
  EXPECT_EQ(L->Get(0), "one!");
  EXPECT_EQ(L->GetText(), "one!\r\ntwo\r\nthree\r\nfour\r\n");

  TStringList Same;
  Same.SetText(L->GetText());
  auto Check = [&](const char* Step) {
    EXPECT_EQ(L->GetText(), Same.GetText()) << Step;
    EXPECT_EQ(L->GetCount(), Same.GetCount()) << Step;
    for (Integer I = 0; I < Same.GetCount(); ++I) EXPECT_EQ(L->Get(I), Same.Get(I)) << Step;
  };
  L->Add("five");
  Same.Add("five");
  Check("add");
  L->Insert(0, "zero");
  Same.Insert(0, "zero");
  Check("insert");
  L->Delete(2);
  Same.Delete(2);
  Check("delete");
  L->Put(1, "ONE");
  Same.Put(1, "ONE");
  Check("put");
  L->BeginUpdate();
  Same.BeginUpdate();
  for (int I = 0; I < 50; ++I) {
    L->Add("line " + std::to_string(I));
    Same.Add("line " + std::to_string(I));
  }
  L->Delete(0);
  Same.Delete(0);
  L->Put(3, "three again");
  Same.Put(3, "three again");
  Check("inside an update");
  L->EndUpdate();
  Same.EndUpdate();
  Check("after the update");
  EXPECT_EQ(M->GetText(), Same.GetText());
  EXPECT_THROW(L->Get(Same.GetCount()), EStringListError);
  L->Clear();
  EXPECT_EQ(L->GetCount(), 0);
  EXPECT_EQ(M->GetText(), "");
}

// A random run of line changes made one by one leaves the text, caret and notifications the same
// changes made inside an update leave, the lines a list given the same changes holds, and the
// lines a memo given the same text at once lays out. A text set with other breaks, typing and
// breaks inside a line put between the changes make the memo's text one the lines did not write.
TEST_F(EditTest, MemoLinesChangedOneByOneAreThoseOfTheTextSetAfresh) {
  const std::string Texts[] = {"",         "plain", "two\r\nlines", "lf\nonly",  "caf\xC3\xA9 \xE2\x82\xAC",
                               "tab\there", "a line long enough to wrap over several lines of this narrow memo"};
  ShowForm();
  auto Make = [&](int X) {
    auto* M = new TMemo(Form);
    M->SetParent(Form);
    M->SetBounds(X, 10, 120, 200);
    return M;
  };
  TMemo *One = Make(10), *Batched = Make(140), *Fresh = Make(270);
  Pump();
  int Changes[2] = {0, 0};
  One->OnChange = [&](TObject*) { ++Changes[0]; };
  Batched->OnChange = [&](TObject*) { ++Changes[1]; };
  TStringList Same;
  auto Starts = [](TMemo* X) {
    std::vector<int> V;
    const int Count = static_cast<int>(X->Perform(EM_GETLINECOUNT));
    for (int L = 0; L < Count; ++L) V.push_back(static_cast<int>(X->Perform(EM_LINEINDEX, static_cast<WPARAM>(L))));
    return V;
  };
  std::mt19937 Random(46);
  auto Pick = [&](int N) { return N <= 0 ? 0 : static_cast<int>(Random() % static_cast<unsigned>(N)); };
  // A random change of the lines for a memo whose lines number Count now; Later: not the first
  // change of an update, when the memo's own text is not yet the lines' (so none reads it).
  auto PickChange = [&](int Count, bool Later, std::string& Name) -> std::function<void(TMemo*)> {
    const int Index = Pick(Count + 1);
    int Kind = Pick(Later ? 15 : 16);
    if (Kind >= 6 && Kind < 14 && Count == 0) Kind = 0;
    const std::string S = Texts[Pick(static_cast<int>(std::size(Texts)))];
    Name += (Name.empty() ? "" : ", ");
    if (Kind < 4) {
      Name += "add \"" + S + "\"";
      return [=](TMemo* M) { M->GetLines()->Add(S); };
    } else if (Kind < 6) {
      Name += "insert at " + std::to_string(Index) + " \"" + S + "\"";
      return [=](TMemo* M) { M->GetLines()->Insert(Index, S); };
    } else if (Kind < 11 && Count > 0) {
      Name += "delete " + std::to_string(std::min(Index, Count - 1));
      return [=](TMemo* M) { M->GetLines()->Delete(std::min(Index, Count - 1)); };
    } else if (Kind < 14 && Count > 0) {
      Name += "put " + std::to_string(std::min(Index, Count - 1)) + " \"" + S + "\"";
      return [=](TMemo* M) { M->GetLines()->Put(std::min(Index, Count - 1), S); };
    } else if (Kind == 14 && Later) {
      Name += "text set \"" + S + "\"";
      return [=](TMemo* M) { M->SetText(S + "\r\n" + S); };
    } else if (Kind == 14) {
      Name += "text set with LF breaks \"" + S + "\"";
      return [=](TMemo* M) { M->SetText(StringReplace(M->GetText(), "\r\n", "\n", {rfReplaceAll}) + S); };
    }
    Name += "typed at the end \"" + S + "\"";
    return [=](TMemo* M) {
      M->SetSelStart(M->GetTextLen());
      M->SetSelText(S);
    };
  };
  // Single changes, each in an update of its own; then updates of several changes, made one by
  // one in the other memo: the lines read inside the update are those of the one by one changes.
  for (int Step = 0; Step < 300; ++Step) {
    TStrings* L = One->GetLines();
    const int Changes_ = Step < 200 ? 1 : 2 + Pick(4);
    std::string Name;
    const int Before[2] = {Changes[0], Changes[1]};
    One->SetSelStart(Pick(One->GetTextLen() + 1));
    Batched->SetSelStart(One->GetSelStart());
    Batched->GetLines()->BeginUpdate();
    for (int K = 0; K < Changes_; ++K) {
      const auto Change = PickChange(L->GetCount(), K > 0, Name);
      Change(One);
      Change(Batched);
      const std::string What = "step " + std::to_string(Step) + ": " + Name + ", in the update";
      ASSERT_EQ(Batched->GetLines()->GetCount(), L->GetCount()) << What;
      for (Integer I = 0; I < L->GetCount(); ++I) EXPECT_EQ(Batched->GetLines()->Get(I), L->Get(I)) << What << ", line " << I;
    }
    Batched->GetLines()->EndUpdate();
    const std::string What = "step " + std::to_string(Step) + ": " + Name;
    Same.SetText(One->GetText());
    Fresh->SetText("");
    Fresh->SetText(One->GetText());
    ASSERT_EQ(One->GetText(), Batched->GetText()) << What;
    EXPECT_EQ(GetWindowText(One->GetHandle()), One->GetText()) << What;
    if (Changes_ == 1) {
      EXPECT_EQ(Changes[0] - Before[0], Changes[1] - Before[1]) << What;
      EXPECT_EQ(One->GetSelStart(), Batched->GetSelStart()) << What;
      EXPECT_EQ(One->GetSelLength(), Batched->GetSelLength()) << What;
      EXPECT_EQ(One->GetModified(), Batched->GetModified()) << What;
      EXPECT_EQ(One->GetCanUndo(), Batched->GetCanUndo()) << What;
    }
    ASSERT_EQ(L->GetCount(), Same.GetCount()) << What;
    for (Integer I = 0; I < Same.GetCount(); ++I) EXPECT_EQ(L->Get(I), Same.Get(I)) << What << ", line " << I;
    EXPECT_EQ(L->GetText(), Same.GetText()) << What;
    ASSERT_EQ(Starts(One), Starts(Fresh)) << What;
    ASSERT_EQ(Starts(One), Starts(Batched)) << What;
  }
}

// A change that joins or parts the bytes of one character (a memo holding text that is not
// UTF-8, as a Latin-1 file read through its lines) leaves the lines below where they were.
TEST_F(EditTest, AChangeThatJoinsTheBytesOfACharacterKeepsTheLinesBelow) {
  ShowForm();
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(10, 10, 200, 120);
  const struct {
    const char* Name;
    std::string Text;
    int Caret;
    std::function<void()> Change;
  } Cases[] = {
      {"a character between a lead byte and its continuation taken out", "\xC3Z\xA9\r\nsecond\r\nthird", 2, [] { Key(VK_BACK); }},
      {"a character typed between a lead byte and its continuation", "\xC3\xA9\r\nsecond\r\nthird", 1, [] { Type("Z"); }},
  };
  for (const auto& C : Cases) {
    M->SetText(C.Text);
    M->SetFocus();
    Pump();
    M->SetSelStart(C.Caret);
    C.Change();
    Pump();
    // Down to the third line, at its start, and a character typed there.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_HOME);
    Type("#");
    EXPECT_EQ(M->GetLines()->Get(2), "#third") << C.Name;
  }
}

TEST_F(EditTest, MouseSelectsByDraggingAndWordsByDoubleClick) {
  TEdit* E = MakeEdit();
  E->SetText("hello wide world");
  TPoint P0 = E->PosFromChar(0), P5 = E->PosFromChar(5);
  TPoint S0 = E->ClientToScreen({P0.X + 1, P0.Y + 3}), S5 = E->ClientToScreen({P5.X + 1, P5.Y + 3});
  InputMouseMove(S0);
  InputMouseDown(mbLeft, S0);
  InputMouseMove(S5);
  InputMouseUp(mbLeft, S5);
  Pump();
  EXPECT_EQ(E->GetSelStart(), 0);
  EXPECT_EQ(E->GetSelText(), "hello");
  AdvanceTestClock(1000);
  TPoint P8 = E->PosFromChar(8);
  TPoint S8 = E->ClientToScreen({P8.X + 1, P8.Y + 3});
  InputMouseMove(S8);
  InputMouseDown(mbLeft, S8);
  InputMouseUp(mbLeft, S8);
  InputMouseDown(mbLeft, S8);
  InputMouseUp(mbLeft, S8);
  Pump();
  EXPECT_EQ(E->GetSelText(), "wide");
}

// A click that the queue takes for the second of a double click, since the first one came on the
// same control a moment before the focus went elsewhere, still gives that control the focus.
TEST_F(EditTest, ASecondClickAfterTheFocusLeftTakesItBack) {
  TEdit* Other = MakeEdit();
  const std::vector<std::pair<const char*, std::function<TWinControl*()>>> Kinds = {
      {"edit", [&] { return new TEdit(Form); }},
      {"memo", [&] { return new TMemo(Form); }},
      {"list box", [&] { return new TListBox(Form); }},
      {"combo box", [&] { return new TComboBox(Form); }},
      {"button", [&] { return new TButton(Form); }},
      {"check box", [&] { return new TCheckBox(Form); }},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.first);
    TWinControl* C = K.second();
    C->SetParent(Form);
    C->SetBounds(10, 40, 120, 40);
    Pump();
    AdvanceTestClock(1000);
    const TPoint S = C->ClientToScreen({5, 5});
    InputMouseMove(S);
    InputMouseDown(mbLeft, S);
    InputMouseUp(mbLeft, S);
    Pump();
    Other->SetFocus();
    Pump();
    InputMouseDown(mbLeft, S);
    InputMouseUp(mbLeft, S);
    Pump();
    EXPECT_TRUE(C->Focused());
    delete C;
  }
}

}  // namespace

namespace {

// A click lands before the first character whose middle lies right of it, also far into a line
// longer than the edit, however the characters' widths differ.
TEST_F(EditTest, AClickFindsTheCharacterUnderIt) {
  TEdit* E = MakeEdit();
  std::string Long;
  for (int i = 0; Long.size() < 3000; ++i) Long += (i % 3 ? "iW " : "mm\xC3\xB1 ");
  TBitmap B;
  TCanvas* C = B.GetCanvas();
  C->GetFont()->Assign(E->GetFont());
  for (const std::string& Text : {std::string("iiiWWWiii"), std::string("a\xC3\xB1" "b\xE6\x97\xA5" "c"), Long}) {
    SCOPED_TRACE(Text.substr(0, 20));
    E->SetText(Text);
    E->SetSelStart(static_cast<int>(Utf8Length(Text)));  // scrolled to the end
    const int Count = static_cast<int>(Utf8Length(Text));
    const LRESULT Origin = E->Perform(EM_POSFROMCHAR, 0);
    const int X0 = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Origin)));
    const int Y = HiWord(static_cast<uintptr_t>(Origin)) + 2;
    // The character the rule names, from prefixes measured one by one.
    std::vector<int> Prefix(1, 0);
    for (int I = 1; I <= Count; ++I)
      Prefix.push_back(C->TextWidth(Text.substr(0, Utf8ByteOffset(Text, static_cast<size_t>(I)))));
    for (int X = 1; X < E->GetClientWidth() - 1; X += 3) {
      int Expect = Count;
      for (int I = 1; I <= Count; ++I) {
        const int Sum = Prefix[static_cast<size_t>(I) - 1] + Prefix[static_cast<size_t>(I)];
        if (X - X0 < Sum / 2 + Sum % 2) {
          Expect = I - 1;
          break;
        }
      }
      const LRESULT Got = E->Perform(EM_CHARFROMPOS, 0, MakeLParam(X, Y));
      EXPECT_EQ(LoWord(static_cast<uintptr_t>(Got)), Expect) << "at x " << X;
    }
  }
}

}  // namespace

namespace {

std::string ToUtf8(const std::u32string& U) {
  std::string S;
  for (char32_t C : U) S += Utf8FromCodePoint(C);
  return S;
}

// A memo of many lines of characters of several bytes, one that wraps and one with both scroll
// bars: typing at its start, middle and end, paging, Ctrl+End, words and selections leave the
// text, the caret and the selected text as a model of the text as characters says.
TEST_F(EditTest, AMemoOfManyMultiByteLinesKeepsItsPositionsInCharacters) {
  ShowForm();
  const int LineCount = 300;
  std::string Start;
  for (int I = 0; I < LineCount; ++I) Start += "Zeile " + std::to_string(I) + " äö 日本語 ω\r\n";
  for (const bool Wrap : {true, false}) {
    SCOPED_TRACE(Wrap ? "wrapping" : "both scroll bars");
    auto* M = new TMemo(Form);
    M->SetParent(Form);
    M->SetBounds(10, 10, 360, 150);  // wide enough that no line wraps
    M->SetWordWrap(Wrap);
    M->SetScrollBars(Wrap ? ssVertical : ssBoth);
    Pump();
    M->SetText(Start);
    M->SetFocus();
    Pump();
    TBitmap B;
    B.GetCanvas()->GetFont()->Assign(M->GetFont());
    const int Page = std::max(1, M->GetFormatRect().Height() / B.GetCanvas()->TextHeight("Wg"));
    ASSERT_LT(3 * Page, LineCount);
    std::u32string Model = Utf8ToCodePoints(Start);
    int Caret = 0, SelLen = 0;
    auto LineStart = [&](int Line) {
      size_t At = 0;
      for (int L = 0; L < Line; ++L) At = Model.find(U'\n', At) + 1;
      return static_cast<int>(At);
    };
    auto Insert = [&](const std::string& S) {
      const std::u32string U = Utf8ToCodePoints(S);
      Model.replace(static_cast<size_t>(Caret), static_cast<size_t>(SelLen), U);
      Caret += static_cast<int>(U.size());
      SelLen = 0;
    };
    // A key pressed Times at a column of a line, then Ctrl+Z.
    auto KeysUndone = [&](int Line, int Column, Word VK, int Times) {
      M->SetSelStart(LineStart(Line) + Column);
      for (int I = 0; I < Times; ++I) Key(VK);
      KeyWith('Z', false, true);
    };
    auto LastLine = [&] { return static_cast<int>(std::count(Model.begin(), Model.end(), U'\n')); };
    struct TStep {
      const char* Name;
      std::function<void()> Do, Expect;
    };
    const std::vector<TStep> Steps = {
        {"typed at the start", [&] { KeyWith(VK_HOME, false, true); Type("αβ"); }, [&] { Caret = 0; Insert("αβ"); }},
        {"typed in the middle", [&] { M->SetSelStart(LineStart(150) + 9); Type("日x"); },
         [&] { Caret = LineStart(150) + 9; Insert("日x"); }},
        {"typed at the end", [&] { KeyWith(VK_END, false, true); Type("ωz"); },
         [&] { Caret = static_cast<int>(Model.size()); Insert("ωz"); }},
        {"a return typed in the middle of a line", [&] { M->SetSelStart(LineStart(40) + 12); Key(VK_RETURN); },
         [&] { Caret = LineStart(40) + 12; Insert("\r\n"); }},
        {"a run of backspaces over characters of three bytes, undone", [&] { KeysUndone(60, 15, VK_BACK, 3); },
         [&] { Caret = LineStart(60) + 15; }},
        {"undone again, the run is back", [&] { KeyWith('Z', false, true); },
         [&] {
           Caret = LineStart(60) + 12;
           Model.erase(static_cast<size_t>(Caret), 3);
         }},
        {"a run of deletes forward, undone", [&] { KeysUndone(70, 9, VK_DELETE, 4); },
         [&] { Caret = LineStart(70) + 9; }},
        {"typed after a page down, undone", [&] { Key(VK_NEXT); Type("xyz"); KeyWith('Z', false, true); }, [&] {
           // A page down from the same column of a line like it.
           Caret = LineStart(70 + Page) + 9;
         }},
        {"two pages down from the top", [&] { KeyWith(VK_HOME, false, true); Key(VK_NEXT); Key(VK_NEXT); },
         [&] { Caret = LineStart(2 * Page); }},
        {"two lines selected", [&] { KeyWith(VK_DOWN, true, false); KeyWith(VK_DOWN, true, false); },
         [&] { SelLen = LineStart(2 * Page + 2) - Caret; }},
        {"typing replaces the selection", [&] { Type("ü"); }, [&] { Insert("ü"); }},
        {"backspace takes a character of two bytes", [&] { Key(VK_BACK); },
         [&] {
           Model.erase(static_cast<size_t>(Caret) - 1, 1);
           --Caret;
         }},
        {"a page down and up again", [&] { Key(VK_NEXT); Key(VK_PRIOR); }, [&] {}},
        {"Ctrl+End", [&] { KeyWith(VK_END, false, true); }, [&] { Caret = static_cast<int>(Model.size()); }},
        {"a word back, then another over the line break", [&] { KeyWith(VK_LEFT, false, true); KeyWith(VK_LEFT, false, true); },
         [&] { Caret = static_cast<int>(Model.rfind(U'ω', static_cast<size_t>(LineStart(LastLine())) - 1)); }},
        {"shift+end selects the last word of the line before", [&] { KeyWith(VK_END, true, false); },
         [&] { SelLen = 1; }},
        {"a line deleted by selecting it", [&] { KeyWith(VK_HOME, false, false); KeyWith(VK_DOWN, true, false); Key(VK_DELETE); },
         [&] {
           Caret = LineStart(LastLine() - 1);
           SelLen = 0;
           Model.erase(static_cast<size_t>(Caret), static_cast<size_t>(LineStart(LastLine()) - Caret));
         }},
    };
    for (const TStep& S : Steps) {
      S.Do();
      S.Expect();
      EXPECT_EQ(M->GetText(), ToUtf8(Model)) << S.Name;
      EXPECT_EQ(M->GetSelStart(), Caret) << S.Name;
      EXPECT_EQ(M->GetSelLength(), SelLen) << S.Name;
      EXPECT_EQ(M->GetSelText(), ToUtf8(Model.substr(static_cast<size_t>(Caret), static_cast<size_t>(SelLen)))) << S.Name;
      EXPECT_EQ(M->GetTextLen(), static_cast<int>(Model.size())) << S.Name;
      // The caret's line is the number of line breaks before it.
      const int Line = static_cast<int>(std::count(Model.begin(), Model.begin() + Caret, U'\n'));
      EXPECT_EQ(M->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(Caret)), Line) << S.Name;
    }
    delete M;
  }
}

}  // namespace

namespace {

// What the input method composes shows at the caret, before the characters after it, and stays
// out of the text; an empty composition takes it away again.
TEST_F(EditTest, TheInputMethodsCompositionShowsAtTheCaretAndStaysOutOfTheText) {
  TEdit* E = MakeEdit();
  E->SetText("ab");
  E->SetSelStart(1);
  const int From = E->PosFromChar(1).X + 2;
  // Dark pixels right of the caret.
  auto Dark = [&] {
    E->Invalidate();
    UpdateWindow(E->GetHandle());
    cairo_surface_t* S = CaptureWindowSurface(E->GetHandle());
    cairo_surface_flush(S);
    const int W = cairo_image_surface_get_width(S), H = cairo_image_surface_get_height(S);
    const int Stride = cairo_image_surface_get_stride(S);
    const unsigned char* D = cairo_image_surface_get_data(S);
    int N = 0;
    for (int Y = 0; Y < H; ++Y)
      for (int X = From; X < W; ++X) {
        const uint32_t P = *reinterpret_cast<const uint32_t*>(D + Y * Stride + X * 4);
        N += ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF) < 3 * 100;
      }
    cairo_surface_destroy(S);
    return N;
  };
  const int Alone = Dark();
  TImeComposition Composing{"WWW", 3};
  E->Perform(WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&Composing));
  EXPECT_EQ(E->GetText(), "ab");
  EXPECT_EQ(E->GetSelStart(), 1);
  EXPECT_GT(Dark(), Alone + 30) << "the composition is not drawn at the caret";
  TImeComposition Ended;
  E->Perform(WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&Ended));
  EXPECT_EQ(Dark(), Alone);
  EXPECT_EQ(E->GetText(), "ab");
}

}  // namespace
