// Awkward texts set into the edits, memos, combos, rich edits and string lists and read back:
// each comes back byte for byte, or the road's table says what it gives instead and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/stdctrls/StdTestSupport.h"

namespace {

// Feeds one table of difficult strings through many ways of storing text in a control or list and
// compares what comes out. Each test hands Expect a label, a function that stores a string and
// reads it back, and, where needed, the differences it accepts. Expect runs that function on every
// Awkward entry, and both sides of the comparison pass through Shown so that a failure prints
// readable bytes.
struct TAwkward {
  const char* Name;
  std::string Text;
};

// The Name of an entry is also the key under which a TLosses table refers to it, so renaming one
// means renaming it there too.
const std::vector<TAwkward>& Awkward() {
  static const std::vector<TAwkward> T = {
      {"plain", "plain"},
      {"tab", "a\tb"},
      {"crlf", "a\r\nb"},
      {"lf", "a\nb"},
      {"cr", "a\rb"},
      {"line break at end", "a\r\n"},
      {"two line breaks at end", "a\r\n\r\n"},
      {"only a line break", "\r\n"},
      {"blanks around", "  a b  "},
      {"quotes and separators", "\"q\", 'x'; a=b"},
      {"markup", "<b>x</b> &amp; &#65;"},
      {"bar backslash", "|\\x"},
      {"rtf specials", "\\par {x} \\'41 \\u65?"},
      {"percent", "100% %s %d"},
      {"non-ascii", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bom", "\xEF\xBB\xBFx"},
      {"not utf-8", "a\xFF\xC3 b\x80"},
      {"long", std::string(20000, 'y') + "end"},
      {"empty", ""},
  };
  return T;
}

// The "long" text, for example, becomes 60 times y followed by "... (20003 bytes)".
std::string Shown(const std::string& S) {
  std::string R;
  // Unsigned, so that byte 0xC3 is formatted as C3; a negative char would widen to FFFFFFC3.
  for (unsigned char C : S.substr(0, 60)) {
    if (C < 0x20 || C >= 0x7F) {
      char B[8];
      std::snprintf(B, sizeof B, "\\x%02X", C);
      R += B;
    } else {
      R += static_cast<char>(C);
    }
  }
  return R + (S.size() > 60 ? "... (" + std::to_string(S.size()) + " bytes)" : "");
}

struct TLoss {
  std::string Gives, Why;
};
using TLosses = std::map<std::string, TLoss>;

class TextRoundTrip : public StdCtrlsTest {
 protected:
  // Each text through Road comes back as it was, or as Losses say.
  static void Expect(const char* Road, const std::function<std::string(const std::string&)>& Through, const TLosses& Losses = {}) {
    for (const TAwkward& A : Awkward()) {
      auto L = Losses.find(A.Name);
      const std::string Want = L == Losses.end() ? A.Text : L->second.Gives;
      EXPECT_EQ(Shown(Through(A.Text)), Shown(Want)) << Road << ": " << A.Name << (L == Losses.end() ? "" : " (" + L->second.Why + ")");
    }
    // A loss whose name matches no text would never be looked up above, so a misspelt or outdated
    // entry fails here.
    for (const auto& [Name, Loss] : Losses) {
      bool Known = false;
      for (const TAwkward& A : Awkward()) Known |= Name == A.Name;
      EXPECT_TRUE(Known) << Road << ": " << Name;
    }
  }
};

// One control of each kind takes all the texts in turn, so each text must also fully replace the
// one before it.
TEST_F(TextRoundTrip, EditsMemosAndCombosGiveBackTheirText) {
  ShowForm();
  auto* E = new TEdit(Form);
  E->SetParent(Form);
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  auto* C = new TComboBox(Form);
  C->SetParent(Form);
  auto* K = new TMaskEdit(Form);
  K->SetParent(Form);
  Expect("edit", [&](const std::string& S) { E->SetText(S); return E->GetText(); });
  Expect("memo", [&](const std::string& S) { M->SetText(S); return M->GetText(); });
  Expect("combo", [&](const std::string& S) { C->SetText(S); return C->GetText(); });
  Expect("combo item", [&](const std::string& S) {
    // Clearing first makes the new item number 0, the one selected below.
    C->GetItems()->Clear();
    C->GetItems()->Add(S);
    C->SetItemIndex(0);
    return C->GetText();
  });
  Expect("masked edit without a mask", [&](const std::string& S) { K->SetText(S); return K->GetText(); });
}

TEST_F(TextRoundTrip, RichEditGivesBackItsTextAndItsRtf) {
  ShowForm();
  auto* R = new TRichEdit(Form);
  R->SetParent(Form);
  const std::string Paragraphs = "a paragraph ends in CR LF";
  // Read as Windows-1252, the bytes FF, C3 and 80 are three characters, which come back in UTF-8
  // as C3 BF, C3 83 and E2 82 AC.
  const TLosses Losses = {
      {"lf", {"a\r\nb", Paragraphs}},
      {"cr", {"a\r\nb", Paragraphs}},
      {"bom", {"x", "plain text is read as a file's bytes, whose byte order mark is no text"}},
      {"not utf-8", {"a\xC3\xBF\xC3\x83 b\xE2\x82\xAC", "plain text that is not UTF-8 is read as Windows-1252"}},
  };
  Expect("rich edit text", [&](const std::string& S) { R->SetText(S); return R->GetText(); }, Losses);
  Expect("rich edit RTF", [&](const std::string& S) {
    R->SetText(S);
    const std::string Rtf = R->GetRtfText();
    // Emptied so that the text read below can only come from the RTF.
    R->SetText("");
    R->LoadRtf(Rtf);
    return R->GetText();
  }, Losses);
  Expect("rich edit lines stream", [&](const std::string& S) {
    R->SetText(S);
    TMemoryStream Stream;
    R->GetLines()->SaveToStream(&Stream);
    R->SetText("");
    // Saving leaves the position at the end, where loading would find nothing to read.
    Stream.SetPosition(0);
    R->GetLines()->LoadFromStream(&Stream);
    return R->GetText();
  }, Losses);
  // As lines, a last line break adds no line, in the rich edit as in any list of strings.
  R->GetLines()->SetText("a\r\nb\r\n");
  EXPECT_EQ(R->GetLines()->GetCount(), 2);
  // Set on the control itself, "a\r\n" is expected to keep its final break; set through the lines,
  // the break is dropped.
  EXPECT_EQ(R->GetText(), "a\r\nb");
}

TEST_F(TextRoundTrip, StringListsGiveBackEveryItem) {
  // Each text as an item between two others and as the value of a name.
  auto Items = [](TStringList& L, const std::string& S) {
    L.Clear();
    L.Add(S);
    L.Add("name=" + S);
    L.Add(S);
  };
  // Yields the item if all three places agree, otherwise a note in brackets that matches no
  // awkward text, so the failure shows what went wrong.
  auto Back = [](const TStringList& L) {
    if (L.GetCount() != 3 || L[0] != L[2]) return std::string("(") + std::to_string(L.GetCount()) + " items)";
    // The text may hold an equals sign itself, as in a=b, so the value must be everything after
    // the first one.
    return L.GetValue("name") == L[0] ? L[0] : std::string("(the value differs)");
  };
  Expect("comma text", [&](const std::string& S) {
    TStringList A, B;
    Items(A, S);
    B.SetCommaText(A.GetCommaText());
    return Back(B);
  });
  Expect("strict delimited text", [&](const std::string& S) {
    TStringList A, B;
    // Both lists need the same settings, since one writes the text and the other parses it. The
    // chosen delimiter and quote both occur in the "quotes and separators" text, which therefore
    // tests the quoting.
    for (TStringList* L : {&A, &B}) {
      L->SetStrictDelimiter(true);
      L->SetDelimiter(';');
      L->SetQuoteChar('\'');
    }
    Items(A, S);
    B.SetDelimitedText(A.GetDelimitedText());
    return Back(B);
  });
}

}  // namespace
