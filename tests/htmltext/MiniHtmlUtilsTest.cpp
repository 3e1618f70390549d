// Text helpers and markup reading of the mini-HTML engine.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "htmltext/MiniHtmlMarkup.h"
#include "htmltext/MiniHtmlUtils.h"
#include "platform/core/Colors.h"

TEST(MiniHtmlColours, HexAndNames) {
  // Red sits in the lowest byte of the result, the reverse of the written order: FF, 80, 00 come
  // back as 0x0080FF. Text too short to hold the digits, as in the next check, gives 0, the same
  // value as black.
  EXPECT_EQ(MiniHtmlHexColor("#FF8000"), 0x0080FF);
  EXPECT_EQ(MiniHtmlHexColor("#F"), 0);
  EXPECT_EQ(MiniHtmlHexColor("#000000"), 0);
  // A byte needs both of its digits: a single "A" gives 0, while "1F" gives 16 + 15 = 31.
  EXPECT_EQ(MiniHtmlHexByte("A"), 0);
  EXPECT_EQ(MiniHtmlHexByte("1F"), 31);
  EXPECT_EQ(MiniHtmlColorByName("clred"), clRed);
  EXPECT_EQ(MiniHtmlColorByName("clinfobk"), clInfoBk);
  EXPECT_EQ(MiniHtmlColorByName("clhighlight"), clHighlight);
  EXPECT_EQ(MiniHtmlColorByName("clRed"), 0) << "the caller lower-cases";
  EXPECT_EQ(MiniHtmlColorByName("purpleish"), 0);
  // As the tag text reaches them: upper-cased, then looked up lower-cased.
  EXPECT_EQ(MiniHtmlColorValue("CLRED"), clRed);
  EXPECT_EQ(MiniHtmlColorValue("#00FF00"), clLime);
  EXPECT_EQ(MiniHtmlColorValue("RED"), 0) << "a word not in the table is black";
}

TEST(MiniHtmlNumbers, ToIntReadsLikeTheRuntime) {
  // The two functions part ways on text with a tail. "-5" is whole and keeps its sign, but "-5x"
  // is not whole and yields the bare digits, 5. Eleven nines come back as nine of them, so the
  // value stays within an int, and the text does not count as whole.
  struct { const char* text; int value; bool whole; } cases[] = {
      {"12abc", 12, false}, {"-5x", 5, false}, {"-5", -5, true}, {"$10", 16, true},
      {"0x1F", 31, true},   {"", 0, false},    {"  42", 42, true}, {"80", 80, true},
      {"8a0", 8, false},    {"99999999999", 999999999, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MiniHtmlToInt(c.text), c.value) << c.text;
    EXPECT_EQ(MiniHtmlIsInt(c.text), c.whole) << c.text;
  }
}

TEST(MiniHtmlSearch, CaseFreeSearchAndReplace) {
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(MiniHtmlPosNoCase("bc", "aBcd"), 2);
  EXPECT_EQ(MiniHtmlPosNoCase("x", "abc"), 0);
  // Starting from -1, a value no search returns here, shows that the call really wrote the
  // position.
  int pos = -1;
  EXPECT_EQ(MiniHtmlPosOut("CD", "abcd", pos), 3);
  EXPECT_EQ(pos, 3);
  std::string s = "a &AMP; b &amp;";
  // Case is ignored in the search, so the upper-case "&AMP;" is the first match and the later
  // "&amp;" stays.
  EXPECT_TRUE(MiniHtmlReplaceFirst("&amp;", "&&", s));
  EXPECT_EQ(s, "a && b &amp;");
  EXPECT_FALSE(MiniHtmlReplaceFirst("zz", "y", s));
}

TEST(MiniHtmlPreparation, HashLineBreaksAndEntities) {
  // Without the flag one "<#" is taken, together with the next ">", and the second pair keeps its
  // brackets.
  EXPECT_EQ(MiniHtmlUnescapeHash("<#FF0000> and <#00FF00>"), "#FF0000 and <#00FF00>");
  EXPECT_EQ(MiniHtmlUnescapeHash("<#FF0000> and <#00FF00>", true), "#FF0000 and #00FF00");
  EXPECT_EQ(MiniHtmlUnescapeHash("no hash"), "no hash");
  // With true the pair "\r\n" makes one "<BR>", not two. With false the breaks vanish and nothing
  // takes their place, so "a" and "b" join.
  EXPECT_EQ(MiniHtmlLineBreaksToBr("a\r\nb", true), "a<BR>b");
  EXPECT_EQ(MiniHtmlLineBreaksToBr("a\r\nb\n", false), "ab");

  // An ampersand comes out doubled in this default form; the grid form, compared further down,
  // gives a single one.
  EXPECT_EQ(MiniHtmlReplaceEntities("Tom &amp; Jerry"), "Tom && Jerry");
  EXPECT_EQ(MiniHtmlReplaceEntities("&QUOT;q&quot;"), "\"q\"");
  EXPECT_EQ(MiniHtmlReplaceEntities("&euro;&permil;&trade;&sect;&reg;&copy;&para;"),
            "\u20AC\u2030\u2122\u00A7\u00AE\u00A9\u00B6");
  // "&amp;" can form a new entity with the text after it; sweeps go on until nothing changes.
  EXPECT_EQ(MiniHtmlReplaceEntities("&amp;quot;"), "&\"");
  EXPECT_EQ(MiniHtmlReplaceEntities("&nbsp;&lt;"), "&nbsp;&lt;") << "run entities wait for the runs";
  EXPECT_EQ(MiniHtmlReplaceRunEntities("&lt;b&gt;&nbsp;x"), "<b> x");
  EXPECT_EQ(MiniHtmlReplaceRunEntities("&LT;"), "&LT;") << "only while written in lower case";
  // While one in lower case is left, the first in any case goes: those after the last one in
  // lower case stay.
  EXPECT_EQ(MiniHtmlReplaceRunEntities("&LT;&lt;&LT;"), "<<&LT;");
  // Each entity is judged by itself. "&GT;" goes because "&gt;" still follows it, and "&Nbsp;"
  // because "&nbsp;" does; "&NBSP;" and "&lT;" stand after the last lower-case one of their kind
  // and stay.
  EXPECT_EQ(MiniHtmlReplaceRunEntities("&GT;a&Nbsp;&gt;b&nbsp;&NBSP;&lt;&lT;"), ">a >b &NBSP;<&lT;");
  EXPECT_EQ(MiniHtmlReplaceRunEntities("&&lt;lt;;"), "&<lt;;");
}

namespace {

// Every "<#" taken one at a time, the first one left in the text each time: the rule, written
// plainly.
std::string UnescapeEveryHashOneByOne(std::string S) {
  // The search restarts at the front because a removal can join a "<" to a later "#". "<<##>>"
  // first becomes "<##>", then "##". Each round erases at least one character, so the loop ends.
  for (size_t P = S.find("<#"); P != std::string::npos; P = S.find("<#")) {
    const size_t Gt = S.find('>', P + 1);
    S.erase(P, 1);
    // Erasing the "<" moved the ">" one place left, hence Gt - 1. With no ">" after it, just the
    // "<" goes: "<#" becomes "#".
    if (Gt != std::string::npos) S.erase(Gt - 1, 1);
  }
  return S;
}

}  // namespace

// Taking a "<#" away can make a new one of the characters around it; the every-"<#" form ends
// where taking them one by one ends.
TEST(MiniHtmlPreparation, EveryHashAsIfTakenOneByOne) {
  std::vector<std::string> Texts = {
      "<#FF0000>a<#00FF00>", "<<#>>x>", "<#a<>#b>", "<<<#>>", "<#", "#<#<#>", "<>#<#>", "<\r#>", ">><#",
      "<<##>>", "a<#b<#c>>d>e",
  };
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  unsigned Seed = 12345;
  for (int I = 0; I < 3000; ++I) {
    std::string T;
    // Lengths run from 0 to 16, so the empty text is covered too.
    for (int K = 0, N = I % 17; K < N; ++K) {
      Seed = Seed * 1103515245u + 12345u;
      // The index comes from the upper bits, since the low bits of such a generator repeat in
      // short cycles. The unsigned product simply wraps.
      T += "<#>a\r"[(Seed >> 16) % 5];
    }
    Texts.push_back(T);
  }
  for (const std::string& T : Texts) {
    const std::string Expected = UnescapeEveryHashOneByOne(T);
    EXPECT_EQ(MiniHtmlUnescapeHash(T, true), Expected) << T;
  }
}

namespace {

// The nine entities replaced everywhere, then again, until nothing changes: the rule, written
// plainly.
std::string SweepEntities(std::string S, bool Grid) {
  // Both arrays share one index, so their order must match.
  const char* Names[] = {"&amp;", "&quot;", "&sect;", "&permil;", "&reg;", "&copy;", "&para;", "&trade;", "&euro;"};
  const char* Texts[] = {Grid ? "&" : "&&", "\"", "\xC2\xA7", "\xE2\x80\xB0", "\xC2\xAE", "\xC2\xA9",
                         "\xC2\xB6", "\xE2\x84\xA2", "\xE2\x82\xAC"};
  auto Lower = [](std::string T) {
    // The cast matters once replacements have put UTF-8 bytes in the text: std::tolower is
    // undefined for negative values other than EOF.
    for (char& C : T) C = char(std::tolower(static_cast<unsigned char>(C)));
    return T;
  };
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int E = 0; E < 9; ++E) {
      const std::string Name = Names[E];
      // Lower-casing keeps the length, so a position found in the copy fits S. The search resumes
      // behind the inserted text, leaving new entities to the next sweep: "&amp;amp;" becomes
      // "&&amp;" in the first and "&&&" in the second, when Grid is false.
      for (size_t P = Lower(S).find(Name); P != std::string::npos; P = Lower(S).find(Name, P + std::strlen(Texts[E]))) {
        S.replace(P, Name.size(), Texts[E]);
        Changed = true;
      }
    }
  }
  return S;
}

}  // namespace

// "&amp;" forms new entities with the text after it, in chains of any length: one pass ends
// where replacing until nothing changes ends, in both forms.
TEST(MiniHtmlPreparation, EntitiesAsIfReplacedUntilNoneIsLeft) {
  std::vector<std::string> Texts = {"&amp;amp;amp;quot;", "&AMP;Amp;euro;", "&&amp;;amp;", "&amp;&quot;",
                                    "x&amp;pa&amp;ra;", "&amp;amp;amp;amp;amp;amp;amp;amp;"};
  // Fragments rather than whole entities, so that names also form across the joins, such as "&" +
  // "euro;", or "&amp;" + "quot" + ";".
  const char* Pieces[] = {"&", "amp;", "AMP", ";", "quot", "euro;", "a", "x", "&amp;"};
  unsigned Seed = 777;
  for (int I = 0; I < 3000; ++I) {
    std::string T;
    for (int K = 0, N = I % 11; K < N; ++K) {
      Seed = Seed * 1103515245u + 12345u;
      T += Pieces[(Seed >> 16) % 9];
    }
    Texts.push_back(T);
  }
  for (bool Grid : {false, true})
    for (const std::string& T : Texts) EXPECT_EQ(MiniHtmlReplaceEntities(T, Grid), SweepEntities(T, Grid)) << T;
}

TEST(MiniHtmlStrip, PlainText) {
  // A hidden part is dropped only when it opens with a lower-case "<z>" and is closed; otherwise
  // its text stays. "<br>" and "<HR>" turn into line breaks, an unclosed "<" is kept as text, and
  // entities are left alone.
  struct { const char* in; const char* out; } cases[] = {
      {"<b>Problem</b><br>Details", "Problem\r\nDetails"},
      {"a<z>hidden</z>b", "ab"},
      {"a<Z>hidden</z>b", "ahiddenb"},
      {"x > 5 <i>y", "x > 5 y"},
      {"ab<cd", "ab<cd"},
      {"one<HR>two", "one\r\ntwo"},
      {"&amp;", "&amp;"},
      {"<b>x</b><z>h</z>y", "xy"},
      {"a<z>open", "aopen"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMiniHtml(c.in), c.out) << c.in;
}

TEST(MiniHtmlTags, LettersDecideTheTag) {
  TMiniHtmlVariant v;
  // Closing tags are told apart less finely than opening ones: "</BODY>" reads as the end of
  // blinking and "</SUP>" as the end of mtSub. Closing is set even for an unknown "</q>", but not
  // for the empty "</>".
  struct { const char* rest; TMiniHtmlTagKind kind; bool closing; } cases[] = {
      {"<b>x", mtBold, false},        {"</B>x", mtBold, true},      {"<BLINK>", mtBlink, false},
      {"<BLUE>", mtBlink, false},     {"</BODY>", mtBlink, true},   {"<BODY bgcolor>", mtBody, false},
      {"<br>", mtBreak, false},       {"<BX>", mtNone, false},      {"<Fancy>", mtFont, false},
      {"<hi>", mtHighlight, false},   {"</HR>", mtHighlight, true}, {"<hr>", mtRule, false},
      {"<i>", mtItalic, false},       {"<IND x=\"1\">", mtIndent, false}, {"<img src>", mtImage, false},
      {"<li>", mtListItem, false},    {"<OFS x>", mtOffset, false}, {"<OX>", mtNone, false},
      {"<p>", mtParagraph, false},    {"<ROT a>", mtRotate, false}, {"<s>", mtStrike, false},
      {"<shad>", mtShadow, false},    {"<sub>", mtSub, false},      {"<SUP>", mtSup, false},
      {"<SUBX>", mtNone, false},      {"</SUP>", mtSub, true},      {"</SHAD>", mtShadow, true},
      {"</STRIKE>", mtStrike, true},  {"<u>", mtUnderline, false},  {"<ul>", mtList, false},
      {"</ul>", mtList, true},        {"<z>", mtHidden, false},     {"<CONTROL>", mtNone, false},
      {"<Q>", mtNone, false},         {"</q>", mtNone, true},       {"</>", mtNone, false},
  };
  for (const auto& c : cases) {
    TMiniHtmlTag t = MiniHtmlReadTag(c.rest, v);
    EXPECT_EQ(t.Kind, c.kind) << c.rest;
    EXPECT_EQ(t.Closing, c.closing) << c.rest;
  }
  // Both switches are turned against their defaults: the table above reads "<OFS x>" as an offset
  // and "<CONTROL>" as nothing.
  TMiniHtmlVariant grid;
  grid.OffsetTag = false;
  grid.ControlTag = true;
  EXPECT_EQ(MiniHtmlReadTag("<OFS x=\"3\">", grid).Kind, mtNone);
  EXPECT_EQ(MiniHtmlReadTag("<CONTROL>", grid).Kind, mtControl);
}

TEST(MiniHtmlTags, AttributeValues) {
  std::string tag = "<FONT face=\"Arial\" color=\"#ff0000\" BGCOLOR=\"clYellow\" size=\"2\">";
  std::string up = UpperCase(tag);
  EXPECT_EQ(MiniHtmlAttr(up, up, "FACE"), "ARIAL");
  // The leading space keeps the name from matching the tail of BGCOLOR.
  EXPECT_EQ(MiniHtmlAttr(up, up, " COLOR"), "#FF0000");
  EXPECT_EQ(MiniHtmlColorValue(MiniHtmlAttr(up, up, " COLOR")), clRed) << "lower-case hex digits work";
  EXPECT_EQ(MiniHtmlAttr(up, up, "BGCOLOR"), "CLYELLOW");
  EXPECT_EQ(MiniHtmlSizeAttr(up), 2);
  EXPECT_EQ(MiniHtmlFontSize(2), 10);
  // Size 2 is translated to 10, whereas 9 passes through unchanged.
  EXPECT_EQ(MiniHtmlFontSize(9), 9);
  EXPECT_EQ(MiniHtmlSizeAttr("<FONT SIZE = 3>"), 3);
  EXPECT_EQ(MiniHtmlSizeAttr("<FONT SIZE=\"BIG\">"), 0);
  EXPECT_EQ(MiniHtmlSizeAttr("<FONT SIZE=3 COLOR=\"CLRED\">"), 0) << "read after the colour's quote";
  // BGCOLOR also matches inside BGCOLORTO when it comes first.
  std::string p = "<P BGCOLORTO=\"CLRED\" BGCOLOR=\"CLBLUE\">";
  EXPECT_EQ(MiniHtmlAttr(p, p, "BGCOLOR"), "CLRED");
  // The anchor value keeps its case, unlike the upper-cased attributes above, and an unquoted one
  // reads as empty.
  EXPECT_EQ(MiniHtmlAnchorValue("<a href=\"Mixed.Case\">"), "Mixed.Case");
  EXPECT_EQ(MiniHtmlAnchorValue("<a href=none>"), "");
  EXPECT_EQ(MiniHtmlAttrNoCase("<IND X=\"80\">", "x"), "80");
  EXPECT_EQ(MiniHtmlAttrNoCase("<rot a=\"90\">", "A"), "90");
  EXPECT_EQ(MiniHtmlTagText("<b>rest"), "<b>");
  // With no ">" there is no complete tag, so the result is empty.
  EXPECT_EQ(MiniHtmlTagText("<b rest"), "");
}
