#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/RichEdit.h"
#include "platform/framework/comctrls/ComCtrlsTestSupport.h"

namespace {

TEST_F(ComCtrlsTest, RtfReaderGivesFormattingRunsAndParagraphs) {
  TRtfDocument D = ReadRtf(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}"
      "\\f0\\fs16 Plain {\\b bold} {\\i\\cf1 red}\\par\\pard\\qc\\f1\\fs24\\ul Centered\\ulnone\\line two\\par}");
  ASSERT_EQ(D.Paragraphs.size(), 2u);
  const auto& P0 = D.Paragraphs[0];
  ASSERT_EQ(P0.Runs.size(), 4u);
  EXPECT_EQ(P0.Runs[0].Text, "Plain ");
  EXPECT_EQ(P0.Runs[0].Format.FontName, "Arial");
  EXPECT_EQ(P0.Runs[0].Format.SizeHalfPoints, 16);
  EXPECT_FALSE(P0.Runs[0].Format.Bold);
  EXPECT_EQ(P0.Runs[1].Text, "bold");
  EXPECT_TRUE(P0.Runs[1].Format.Bold);
  EXPECT_EQ(P0.Runs[2].Text, " ");  // the group ended: bold is gone
  EXPECT_EQ(P0.Runs[3].Text, "red");
  EXPECT_TRUE(P0.Runs[3].Format.Italic);
  EXPECT_EQ(P0.Runs[3].Format.Color, RGB(255, 0, 0));
  EXPECT_EQ(P0.Format.Alignment, raLeft);
  const auto& P1 = D.Paragraphs[1];
  EXPECT_EQ(P1.Format.Alignment, raCenter);
  ASSERT_EQ(P1.Runs.size(), 2u);
  EXPECT_EQ(P1.Runs[0].Text, "Centered");
  EXPECT_TRUE(P1.Runs[0].Format.Underline);
  EXPECT_EQ(P1.Runs[0].Format.FontName, "Courier New");
  EXPECT_EQ(P1.Runs[1].Text, "\vtwo");
  EXPECT_EQ(D.PlainText(), "Plain bold red\r\nCentered\r\ntwo");
}

TEST_F(ComCtrlsTest, RtfReaderDecodesUnicodeEscapesAndCodePages) {
  struct TCase {
    const char* Rtf;
    const char* Text;
  };
  const TCase Cases[] = {
      {"{\\rtf1 \\u8364?x}", "\xE2\x82\xAC" "x"},                      // fallback skipped
      {"{\\rtf1\\uc2 \\u20320\\'c4\\'e3y}", "\xE4\xBD\xA0y"},          // two fallback bytes
      {"{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},            // surrogate pair
      {"{\\rtf1 caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC"},         // Windows-1252
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 \\'b9}", "\xC4\x85"},  // Windows-1250
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 \\'b7}", "\xE2\x80\xA2"},  // bullet
      {"{\\rtf1 a\\{b\\}c\\\\d\\~e}", "a{b}c\\d\xC2\xA0" "e"},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Rtf);
    EXPECT_EQ(ReadRtf(K.Rtf).PlainText(), K.Text);
  }
}

TEST_F(ComCtrlsTest, BrokenOrForeignRtfIsReadAsFarAsPossibleOrAsPlainText) {
  struct TCase {
    std::string Input;
    std::string Text;
  };
  const TCase Cases[] = {
      {"{\\rtf1 Hello {\\b bold", "Hello bold"},                 // groups never closed
      {"{\\rtf1 one} two}", "one"},                              // text after the document's end
      {"{\\rtf1 a{\\*\\unknown hidden}b{\\info{\\title t}}c}", "abc"},
      {"{\\rtf1 x\\bin5 {{{{{y}", "xy"},                         // binary data skipped
      {"{\\rtf1 \\verylongcontrolwordthatgoesonandonandonforeverz9 ok}", "ok"},
      {"{\\rtf1 \\fs99999999999999999999 big\\'4}", "big\x04"},
      {"{\\rtf1 \\u", ""},
      {"Just text\r\nline two", "Just text\r\nline two"},        // not RTF: plain text
      {std::string("caf\xE9", 4), "caf\xC3\xA9"},                // not UTF-8: Windows-1252
      {std::string("{\\rtf1 A\0B}", 11), "AB"},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Input);
    EXPECT_EQ(ReadRtf(K.Input).PlainText(), K.Text);
  }
  // Deep nesting stays bounded.
  std::string Deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}";
  EXPECT_EQ(ReadRtf(Deep).PlainText(), "deep after");
  bool WasRtf = true;
  ReadRtf("plain", TRtfCharFormat(), &WasRtf);
  EXPECT_FALSE(WasRtf);
}

TEST_F(ComCtrlsTest, RtfWriterRoundTripsFormatsAndSpecialCharacters) {
  TRtfDocument D;
  TRtfParagraph P;
  TRtfCharFormat F;
  F.FontName = "Courier New";
  F.SizeHalfPoints = 22;
  F.Bold = true;
  F.Color = RGB(0, 128, 0);
  P.Runs.push_back({"br{ace}s \\ and \xE2\x82\xAC \xE4\xBD\xA0 \xF0\x9F\x98\x80\ttab", F});
  TRtfCharFormat G;
  G.Italic = true;
  G.Underline = true;
  P.Runs.push_back({" second\vline", G});
  P.Format.Alignment = raRight;
  P.Format.LeftIndent = 360;
  D.Paragraphs.push_back(P);
  D.Paragraphs.push_back(TRtfParagraph{{{"last", TRtfCharFormat()}}, {}, {}});
  D.Paragraphs.push_back(TRtfParagraph{{}, {}, {}});  // a trailing empty paragraph survives
  TRtfDocument Back = ReadRtf(WriteRtf(D));
  ASSERT_EQ(Back.Paragraphs.size(), 3u);
  ASSERT_EQ(Back.Paragraphs[0].Runs.size(), 2u);
  EXPECT_EQ(Back.Paragraphs[0].Runs[0].Text, P.Runs[0].Text);
  EXPECT_TRUE(Back.Paragraphs[0].Runs[0].Format == F);
  EXPECT_TRUE(Back.Paragraphs[0].Runs[1].Format == G);
  EXPECT_EQ(Back.Paragraphs[0].Runs[1].Text, " second\vline");
  EXPECT_TRUE(Back.Paragraphs[0].Format == P.Format);
  EXPECT_EQ(Back.PlainText(), D.PlainText());
}

TEST_F(ComCtrlsTest, RtfNulIsDroppedOnEveryPathAndNeverWritten) {
  const std::string Sources[] = {
      "{\\rtf1\\pc A\\'00B}",                 // code page 437 through iconv
      "{\\rtf1\\ansi\\ansicpg1251 A\\'00B}",  // another iconv code page
      "{\\rtf1\\ansi A\\'00B}",              // Windows-1252
      "{\\rtf1 A\\u0?B}",                     // a Unicode escape
      "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 A\\'00B}",  // the symbol font
  };
  for (const std::string& Src : Sources) {
    TRtfDocument D = ReadRtf(Src);
    EXPECT_EQ(D.PlainText(), "AB") << Src;
    std::string Written = WriteRtf(D);
    EXPECT_EQ(Written.find("\\'00"), std::string::npos) << Src;
    EXPECT_EQ(ReadRtf(Written).PlainText(), "AB") << Src;
  }
  // A NUL that reaches the writer in memory is not written either.
  TRtfDocument D;
  D.Paragraphs.push_back(TRtfParagraph{{{std::string("A\0B", 3), TRtfCharFormat()}}, {}, {}});
  EXPECT_EQ(ReadRtf(WriteRtf(D)).PlainText(), "AB");
}

TEST_F(ComCtrlsTest, RichEditLoadsSavesAndFormatsTheSelection) {
  TForm* F = MakeForm(300, 200);
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->SetBounds(0, 0, 280, 150);
  TStringStream In("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello world\\par Second line\\par}");
  R->GetLines()->LoadFromStream(&In);
  ASSERT_EQ(R->GetLines()->GetCount(), 2);
  EXPECT_EQ(R->GetLines()->Get(1), "Second line");
  EXPECT_EQ(R->GetText(), "Hello world\r\nSecond line");
  // Bold on "world" only.
  R->SetSelStart(6);
  R->SetSelLength(5);
  R->GetSelAttributes()->SetStyle(TFontStyles{fsBold});
  EXPECT_TRUE(R->GetSelAttributes()->GetStyle().Contains(fsBold));
  const auto& P0 = R->GetDocument().Paragraphs[0];
  ASSERT_EQ(P0.Runs.size(), 2u);
  EXPECT_EQ(P0.Runs[1].Text, "world");
  EXPECT_TRUE(P0.Runs[1].Format.Bold);
  R->GetParagraph()->SetAlignment(taCenter);
  EXPECT_EQ(R->GetDocument().Paragraphs[0].Format.Alignment, raCenter);
  EXPECT_EQ(R->GetDocument().Paragraphs[1].Format.Alignment, raLeft);
  // Saved RTF reads back the same.
  TStringStream Out;
  R->GetLines()->SaveToStream(&Out);
  TRtfDocument Back = ReadRtf(Out.DataString());
  EXPECT_TRUE(Back.Paragraphs[0].Runs[1].Format.Bold);
  EXPECT_EQ(Back.Paragraphs[0].Format.Alignment, raCenter);
  // Typing keeps formats: text typed after "world" is bold, the rest unchanged.
  R->SetSelStart(11);
  R->SetSelLength(0);
  R->SetSelText("!");
  EXPECT_EQ(R->GetDocument().Paragraphs[0].Runs[1].Text, "world!");
  // Lines added after setting the insertion colour take it.
  R->SetSelStart(R->GetTextLen());
  R->GetSelAttributes()->SetColor(clRed);
  R->GetLines()->Add("red line");
  const auto& Last = R->GetDocument().Paragraphs.back();
  EXPECT_EQ(Last.Text(), "red line");
  EXPECT_EQ(Last.Runs[0].Format.Color, clRed);
  // Plain text mode saves text.
  R->SetPlainText(true);
  TStringStream Plain;
  R->GetLines()->SaveToStream(&Plain);
  EXPECT_EQ(Plain.DataString(), "Hello world!\r\nSecond line\r\nred line\r\n");
}

// Lines changed one by one and changed between BeginUpdate and EndUpdate leave the same document
// and the same text in the edit; a changed paragraph keeps one run per format.
TEST_F(ComCtrlsTest, RichEditLinesChangedInOrOutOfAnUpdate) {
  TForm* F = MakeForm();
  std::string Texts[2], Plain[2];
  for (int Batched = 0; Batched < 2; ++Batched) {
    auto* R = new TRichEdit(F);
    R->SetParent(F);
    R->SetBounds(0, 0, 300, 200);
    F->Show();
    Pump();
    R->SetText("{\\rtf1 first {\\b bold} end\\par second\\par third}");
    TStrings* L = R->GetLines();
    if (Batched) L->BeginUpdate();
    L->Add("fourth");
    L->Insert(0, "zero\r\nand a half");
    L->Put(3, "second again");
    L->Delete(4);
    L->Add("");
    EXPECT_EQ(L->GetCount(), 6);
    EXPECT_EQ(L->Get(3), "second again");
    if (Batched) {
      EXPECT_EQ(R->GetText(), "first bold end\r\nsecond\r\nthird") << "the edit follows at the end";
      L->EndUpdate();
    }
    Texts[Batched] = R->GetText();
    Plain[Batched] = L->GetText();
    for (const auto& P : R->GetDocument().Paragraphs)
      for (size_t I = 0; I < P.Runs.size(); ++I) {
        EXPECT_FALSE(P.Runs[I].Text.empty());
        if (I) {
          EXPECT_FALSE(P.Runs[I].Format == P.Runs[I - 1].Format);
        }
      }
    delete R;
  }
  EXPECT_EQ(Texts[0], "zero\r\nand a half\r\nfirst bold end\r\nsecond again\r\nfourth\r\n");
  EXPECT_EQ(Texts[1], Texts[0]);
  EXPECT_EQ(Plain[1], Plain[0]);
}

// A random run of line changes made one by one leaves what the same changes made inside an
// update leave (the document with its formats, the caret, the notifications), and the text, lines
// and laid-out lines of a rich edit given the same lines at once. Typing, formatting and loading
// between the changes make the edit's text one the lines did not write.
TEST_F(ComCtrlsTest, RichEditLinesChangedOneByOneAreThoseOfTheLinesSetAfresh) {
  const std::string Texts[] = {"",
                               "plain",
                               "two\r\nlines",
                               "lf\nonly",
                               "cr\ronly",
                               "\r\n",
                               "trailing\r\n",
                               "\r\nleading",
                               "caf\xC3\xA9 \xE2\x82\xAC",
                               "tab\there",
                               "a line long enough to wrap over several lines of this narrow edit, and then some"};
  struct TEdits {
    TRichEdit *One, *Batched, *Fresh;
  };
  for (bool Shown : {true, false}) {
    TForm* F = MakeForm(600, 400);
    auto Make = [&](int X) {
      auto* R = new TRichEdit(F);
      R->SetParent(F);
      R->SetBounds(X, 0, 150, 300);
      return R;
    };
    TEdits E{Make(0), Make(200), Make(400)};
    if (Shown) F->Show();
    Pump();
    int Changes[2] = {0, 0}, Selections[2] = {0, 0};
    E.One->OnChange = [&](TObject*) { ++Changes[0]; };
    E.Batched->OnChange = [&](TObject*) { ++Changes[1]; };
    E.One->OnSelectionChange = [&](TObject*) { ++Selections[0]; };
    E.Batched->OnSelectionChange = [&](TObject*) { ++Selections[1]; };
    std::mt19937 Random(46);
    auto Pick = [&](int N) { return N <= 0 ? 0 : static_cast<int>(Random() % static_cast<unsigned>(N)); };
    for (int Step = 0; Step < 400; ++Step) {
      TStrings* L = E.One->GetLines();
      const int Count = L->GetCount(), Len = E.One->GetTextLen();
      const std::string& S = Texts[Pick(static_cast<int>(std::size(Texts)))];
      const int Index = Pick(Count + 1), Kind = Pick(22);
      int Caret = Pick(Len + 1);
      // Not between the CR and LF of a break (typing there splits it).
      const std::string Now = E.One->GetText();
      const size_t At = Utf8ByteOffset(Now, static_cast<size_t>(Caret));
      if (At > 0 && At < Now.size() && Now[At - 1] == '\r' && Now[At] == '\n') --Caret;
      std::string Name;
      std::function<void(TRichEdit*)> Change;
      if (Kind < 4) {
        Name = "add";
        Change = [&](TRichEdit* R) { R->GetLines()->Add(S); };
      } else if (Kind < 8) {
        Name = "insert at " + std::to_string(Index);
        Change = [&](TRichEdit* R) { R->GetLines()->Insert(Index, S); };
      } else if (Kind < 14 && Count > 0) {
        Name = "delete " + std::to_string(std::min(Index, Count - 1));
        Change = [&](TRichEdit* R) { R->GetLines()->Delete(std::min(Index, Count - 1)); };
      } else if (Kind < 17 && Count > 0) {
        Name = "put " + std::to_string(std::min(Index, Count - 1));
        Change = [&](TRichEdit* R) { R->GetLines()->Put(std::min(Index, Count - 1), S); };
      } else if (Kind == 17) {
        Name = "typed at " + std::to_string(Caret);
        // Typed breaks are CR LF, as the Enter key types them.
        Change = [&](TRichEdit* R) {
          R->SetSelStart(Caret);
          R->SetSelText(AdjustLineBreaks(S));
        };
      } else if (Kind == 18) {
        Name = "bold and red from " + std::to_string(Caret);
        Change = [&](TRichEdit* R) {
          R->SetSelStart(Caret);
          R->SetSelLength(5);
          R->GetSelAttributes()->SetStyle(TFontStyles{fsBold});
          R->GetSelAttributes()->SetColor(clRed);
          R->GetParagraph()->SetAlignment(taCenter);
        };
      } else if (Kind == 19) {
        Name = "insertion colour at " + std::to_string(Caret);
        Change = [&](TRichEdit* R) {
          R->SetSelStart(Caret);
          R->GetSelAttributes()->SetColor(clBlue);
        };
      } else if (Kind == 20) {
        Name = Step % 2 ? "cleared" : "loaded";
        Change = [&](TRichEdit* R) {
          if (Step % 2) R->GetLines()->Clear();
          else R->SetText("{\\rtf1 first {\\b bold} end\\par\\qc second\\par third}");
        };
      } else {
        Name = "caret moved to " + std::to_string(Caret);
        Change = [&](TRichEdit* R) { R->SetSelStart(Caret); };
      }
      const std::string What = std::string(Shown ? "shown" : "hidden") + ", step " + std::to_string(Step) + ": " + Name +
                               " \"" + S + "\"";
      const int Before[2] = {Changes[0], Selections[0]};
      Change(E.One);
      TStrings* B = E.Batched->GetLines();
      B->BeginUpdate();
      const int BatchedBefore[2] = {Changes[1], Selections[1]};
      Change(E.Batched);
      B->EndUpdate();
      EXPECT_EQ(Changes[0] - Before[0], Changes[1] - BatchedBefore[0]) << What;
      EXPECT_LE(Changes[0] - Before[0], 1) << What;
      EXPECT_EQ(Selections[0] - Before[1], Selections[1] - BatchedBefore[1]) << What;
      E.Fresh->SetText("");
      E.Fresh->GetLines()->SetText(L->GetText());

      // The text and lines.
      const std::string T = E.One->GetText();
      ASSERT_EQ(T, E.One->GetDocument().PlainText()) << What;
      ASSERT_EQ(T, E.Batched->GetText()) << What;
      ASSERT_EQ(T, E.Fresh->GetText()) << What;
      if (E.One->HandleAllocated()) {
        EXPECT_EQ(GetWindowText(E.One->GetHandle()), T) << What;
      }
      ASSERT_EQ(L->GetCount(), E.Fresh->GetLines()->GetCount()) << What;
      for (Integer I = 0; I < L->GetCount(); ++I) EXPECT_EQ(L->Get(I), E.Fresh->GetLines()->Get(I)) << What << ", line " << I;
      // The document with its formats.
      const auto& P = E.One->GetDocument().Paragraphs;
      const auto& Q = E.Batched->GetDocument().Paragraphs;
      ASSERT_EQ(P.size(), Q.size()) << What;
      for (size_t I = 0; I < P.size(); ++I) {
        EXPECT_TRUE(P[I].Format == Q[I].Format) << What << ", paragraph " << I;
        EXPECT_TRUE(P[I].EndFormat == Q[I].EndFormat) << What << ", paragraph " << I;
        ASSERT_EQ(P[I].Runs.size(), Q[I].Runs.size()) << What << ", paragraph " << I;
        for (size_t K = 0; K < P[I].Runs.size(); ++K) {
          EXPECT_EQ(P[I].Runs[K].Text, Q[I].Runs[K].Text) << What << ", paragraph " << I;
          EXPECT_TRUE(P[I].Runs[K].Format == Q[I].Runs[K].Format) << What << ", paragraph " << I << ", run " << K;
        }
      }
      // The caret and the state of the edit.
      EXPECT_EQ(E.One->GetSelStart(), E.Batched->GetSelStart()) << What;
      EXPECT_EQ(E.One->GetSelLength(), E.Batched->GetSelLength()) << What;
      EXPECT_EQ(E.One->GetModified(), E.Batched->GetModified()) << What;
      EXPECT_EQ(E.One->GetCanUndo(), E.Batched->GetCanUndo()) << What;
      // The lines as laid out.
      auto Starts = [](TRichEdit* R) {
        std::vector<int> V;
        const int N = static_cast<int>(R->Perform(EM_GETLINECOUNT));
        for (int I = 0; I < N; ++I) V.push_back(static_cast<int>(R->Perform(EM_LINEINDEX, static_cast<WPARAM>(I))));
        return V;
      };
      const std::vector<int> Laid = Starts(E.One);
      ASSERT_EQ(Laid, Starts(E.Fresh)) << What;
      ASSERT_EQ(Laid, Starts(E.Batched)) << What;
      if (HasFailure()) break;
    }
    delete F;
  }
}

// An OnChange handler that frees the rich edit its lines or text changed: nothing touches the
// freed control afterwards, whichever way the change reached the edit.
TEST_F(ComCtrlsTest, RichEditFreedByItsOnChangeIsTouchedNoMore) {
  const std::pair<const char*, std::function<void(TRichEdit*)>> Changes[] = {
      {"line added", [](TRichEdit* R) { R->GetLines()->Add("added"); }},
      {"line inserted", [](TRichEdit* R) { R->GetLines()->Insert(0, "inserted\r\nin two"); }},
      {"line put", [](TRichEdit* R) { R->GetLines()->Put(1, "put"); }},
      {"line deleted", [](TRichEdit* R) { R->GetLines()->Delete(1); }},
      {"lines cleared", [](TRichEdit* R) { R->GetLines()->Clear(); }},
      {"lines changed in an update", [](TRichEdit* R) {
         R->GetLines()->BeginUpdate();
         R->GetLines()->Add("added");
         R->GetLines()->EndUpdate();
       }},
      {"text set", [](TRichEdit* R) { R->SetText("{\\rtf1 new\\par text}"); }},
  };
  for (const auto& [Name, Change] : Changes) {
    TForm* F = MakeForm();
    auto* R = new TRichEdit(F);
    R->SetParent(F);
    F->Show();
    Pump();
    R->GetLines()->Add("one");
    R->GetLines()->Add("two");  // the lines know where each paragraph lies in the edit's text now
    int Fired = 0;
    R->OnChange = [&](TObject*) {
      ++Fired;
      delete R;
    };
    Change(R);
    EXPECT_EQ(Fired, 1) << Name;
    EXPECT_EQ(F->GetComponentCount(), 0) << Name;
    delete F;
  }
}

// The rich edit's lines save as every other file does: a link that leads nowhere is refused
// with nothing created where it points, a read-only file is refused and kept as it was, and a
// link to a file writes that file and stays a link.
TEST_F(ComCtrlsTest, RichEditSavesAFileAsEveryOtherSaveDoes) {
  const std::string D = std::string(std::getenv("HOME")) + "/richsave";
  ASSERT_TRUE(ForceDirectories(D));
  TForm* F = MakeForm();
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->GetLines()->Add("saved text");
  const std::string Kept = D + "/kept.rtf", Nowhere = D + "/nowhere.rtf", Dangling = D + "/dangling.rtf";
  WriteFileBytesAtomic(Kept, "old");
  ASSERT_EQ(chmod(Kept.c_str(), 0444), 0);
  ASSERT_EQ(symlink(Nowhere.c_str(), Dangling.c_str()), 0);
  for (const std::string& Refused : {Kept, Dangling}) {
    SCOPED_TRACE(Refused);
    EXPECT_THROW(R->GetLines()->SaveToFile(Refused), EFCreateError);
  }
  EXPECT_EQ(ReadFileBytes(Kept), "old");
  EXPECT_FALSE(FileExists(Nowhere));
  const std::string Real = D + "/real.rtf", Link = D + "/link.rtf";
  WriteFileBytesAtomic(Real, "old");
  ASSERT_EQ(symlink(Real.c_str(), Link.c_str()), 0);
  R->GetLines()->SaveToFile(Link);
  struct stat St;
  ASSERT_EQ(lstat(Link.c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_EQ(ReadRtf(ReadFileBytes(Real)).PlainText(), "saved text");
  delete F;
}

TEST_F(ComCtrlsTest, FormatRangeWrapsAtTheRectangleWhateverTheWordWrapSetting) {
  TForm* F = MakeForm();
  auto* R = new TRichEdit(F);
  R->LoadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 one two three four five six seven eight nine ten}");
  int All = R->GetDocument().CharCount();
  TBitmap B(100, 100);
  TFormatRange FR;
  FR.hdc = FR.hdcTarget = B.GetCanvas();
  auto Height = [&](int WidthTwips) {
    FR.rc = Rect(0, 0, WidthTwips, 15000);
    EXPECT_EQ(R->FormatRange(FR, false), All);
    return FR.rc.Bottom;
  };
  for (bool Wrap : {true, false}) {
    R->SetWordWrap(Wrap);
    int OneLine = Height(15000);
    EXPECT_GE(Height(900), 3 * OneLine) << "word wrap " << Wrap;
  }
}

TEST_F(ComCtrlsTest, FormatRangeRendersInTwipsAndReportsWhatFits) {
  TForm* F = MakeForm();
  auto* R = new TRichEdit(F);
  R->SetWordWrap(false);
  R->LoadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 Active\\par Second\\par Third}");
  int All = R->GetDocument().CharCount();
  TBitmap B(41, 17);
  B.GetCanvas()->GetBrush()->SetColor(clWhite);
  B.GetCanvas()->FillRect(Rect(0, 0, 41, 17));
  TFormatRange FR;
  FR.hdc = FR.hdcTarget = B.GetCanvas();
  FR.rc = Rect(15, 15, 615, 255);  // the 41 x 17 label with its 1-pixel margin
  FR.rcPage = FR.rc;
  FR.chrg = {0, -1};
  int Next = static_cast<int>(R->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&FR)));
  EXPECT_EQ(Next, 7);  // "Active" and its paragraph end fit, "Second" does not
  EXPECT_GT(FR.rc.Bottom, 15);
  EXPECT_LE(FR.rc.Bottom, 255);
  int Dark = 0;
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 41; ++X)
      if ((ColorToRGB(B.GetCanvas()->GetPixels(X, Y)) & 0xFF) < 128) ++Dark;
  EXPECT_GT(Dark, 10);
  EXPECT_EQ(R->Perform(EM_FORMATRANGE, 0, 0), 0);
  // Measuring a tall rectangle takes everything and draws nothing.
  TBitmap Empty(100, 100);
  FR.hdc = FR.hdcTarget = Empty.GetCanvas();
  FR.rc = Rect(0, 0, 1500, 1500);
  EXPECT_EQ(R->FormatRange(FR, false), All);
  EXPECT_EQ(ColorToRGB(Empty.GetCanvas()->GetPixels(5, 5)), ColorToRGB(clWhite));
  // A background colour fills the rectangle.
  R->Perform(EM_SETBKGNDCOLOR, 0, RGB(0, 0, 255));
  FR.rc = Rect(0, 0, 1500, 1500);
  R->FormatRange(FR, true);
  EXPECT_EQ(ColorToRGB(Empty.GetCanvas()->GetPixels(90, 90)), RGB(0, 0, 255));
}

// A long paragraph is laid out only as far as the rectangle shows: what is drawn, and where the
// next page starts, must be what the whole paragraph laid out gives.
TEST_F(ComCtrlsTest, ALongParagraphDrawsAsIfLaidOutWhole) {
  TForm* F = MakeForm();
  auto Words = [](size_t Bytes) {
    std::string T;
    for (int I = 0; T.size() < Bytes; ++I) {
      T += std::string(1 + I % 11, static_cast<char>('a' + I % 26));
      T += I % 9 == 0 ? "{\\b caf\\'e9} " : " ";
    }
    return T;
  };
  auto Page = [&](const std::string& Body, int FirstChar, TBitmap& B, int& Next) {
    auto* R = new TRichEdit(F);
    R->LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 " + Body + "}");
    EXPECT_EQ(R->GetDocument().Paragraphs.size(), 1u);
    EXPECT_GT(R->GetDocument().CharCount(), FirstChar + 1400) << "the text runs past the page";
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(Rect(0, 0, 300, 300));
    TFormatRange FR;
    FR.hdc = FR.hdcTarget = B.GetCanvas();
    FR.rc = Rect(0, 0, 4500, 4500);
    FR.chrg = {FirstChar, -1};
    Next = R->FormatRange(FR, true);
    return FR.rc.Bottom;
  };
  auto Same = [](TBitmap& A, TBitmap& B) {
    for (int Y = 0; Y < 300; ++Y)
      for (int X = 0; X < 300; ++X)
        if (A.GetCanvas()->GetPixels(X, Y) != B.GetCanvas()->GetPixels(X, Y)) return false;
    return true;
  };
  const std::string Long = Words(300000);
  // Each short body is laid out whole (it fits the piece the layout grows to); the long one holds
  // it at its start and is laid out only in part.
  int FirstChar = 0;
  for (size_t Short : {2000u, 4000u}) {
    SCOPED_TRACE(Short);
    std::string Body = Long.substr(0, Long.rfind(' ', Short));
    TBitmap A(300, 300), B(300, 300);
    int NextA = 0, NextB = 0;
    int UsedA = Page(Body, FirstChar, A, NextA), UsedB = Page(Long, FirstChar, B, NextB);
    EXPECT_EQ(NextA, NextB);
    EXPECT_GT(NextA, FirstChar + 1000);
    EXPECT_EQ(UsedA, UsedB);
    EXPECT_TRUE(Same(A, B));
    B.SaveToPNGFile(OutputPath("richedit-long-paragraph-" + std::to_string(Short) + ".png"));
    FirstChar = NextB;  // the second round draws the second page
  }
}

// The window shows the line its bottom cuts (clipped), and a long document paints no more than
// the lines that show: the text drawn is the same whatever follows it.
TEST_F(ComCtrlsTest, TheWindowShowsTheLineItsBottomCuts) {
  struct TShown : TRichEdit {
    using TRichEdit::TRichEdit;
    using TRichEdit::PaintWindow;
  };
  TForm* F = MakeForm();
  auto Shot = [&](const std::string& Rtf, int Height, TBitmap& B) {
    auto* R = new TShown(F);
    R->SetParent(F);
    R->SetBounds(0, 0, 200, Height);
    R->LoadRtf(Rtf);
    B.SetSize(R->GetClientWidth(), R->GetClientHeight());
    R->PaintWindow(B.GetCanvas());
  };
  auto Ink = [](TBitmap& B, int Top, int Bottom) {
    int N = 0;
    for (int Y = Top; Y < Bottom; ++Y)
      for (int X = 0; X < B.GetWidth(); ++X)
        if ((ColorToRGB(B.GetCanvas()->GetPixels(X, Y)) & 0xFF) < 128) ++N;
    return N;
  };
  const std::string Head = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First\\par Second\\par Third";
  TBitmap Tall, Cut;
  Shot(Head + "}", 80, Tall);
  int LineH = 0;  // the bottom of the first line's ink, a little under one line's height
  for (int Y = 0; Y < Tall.GetHeight() && !LineH; ++Y)
    if (Ink(Tall, Y, Y + 1) == 0 && Ink(Tall, 0, Y) > 0) LineH = Y;
  ASSERT_GT(LineH, 5);
  Shot(Head + "}", LineH + LineH / 2 + 2, Cut);
  EXPECT_GT(Ink(Cut, LineH + 2, Cut.GetHeight()), 5) << "the cut second line shows its top";
  std::string Long = Head;
  for (int I = 0; I < 20000; ++I) Long += "\\par More text on more lines";
  TBitmap LongShot;
  Shot(Long + "}", 80, LongShot);
  EXPECT_EQ(Ink(LongShot, 0, 3 * LineH), Ink(Tall, 0, 3 * LineH));
}

}  // namespace
