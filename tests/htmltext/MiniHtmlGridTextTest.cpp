// The grid's text routines: escaping, controls in a cell text, plain text and highlighting.
#include <gtest/gtest.h>

#include <random>

#include "htmltext/MiniHtmlGrid.h"

// Checks the grid's string routines, which need no canvas. Escaping must be undone exactly by
// unescaping, because control values are escaped when written into a tag and unescaped when read.
// Control tags are then parsed, walked and rewritten, and text is stripped, searched and
// highlighted. Text positions count from 1, with 0 for not found. The highlighter is checked
// against fixed results and then, on random texts, against HighlightByCounting, which builds the
// same result step by step.
TEST(GridEscape, RoundTripsEveryValue) {
  EXPECT_EQ(MiniHtmlEscape("a&b<c>"), "a&amp;b&lt;c&gt;");
  EXPECT_EQ(MiniHtmlEscape("say \"hi\""), "say &quot;hi&quot;");
  // Values that look like escapes themselves survive storing and reading back unchanged.
  for (const std::string v : {"a&b<c>\"d\"", "*amp;", "&amp;quot;", "&amp;lt;", "&lt;b&gt;", "&&", "", "&AMP;",
                              "\xC3\xA9t\xC3\xA9 & \"q\""}) {
    // "&AMP;" is stored as "&amp;AMP;", and a single pass turns that back into "&AMP;" without
    // reading the result as an entity again.
    EXPECT_EQ(MiniHtmlUnescape(MiniHtmlEscape(v)), v) << v;
  }
  // One pass: what an entity produces is never read again.
  EXPECT_EQ(MiniHtmlUnescape("&amp;quot;"), "&quot;");
  EXPECT_EQ(MiniHtmlUnescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(MiniHtmlUnescape("&LT;x&Gt;"), "<x>");
  // A lone ampersand and an entity that is never finished stay as text.
  EXPECT_EQ(MiniHtmlUnescape("a & b &am"), "a & b &am");
  EXPECT_EQ(MiniHtmlPasswordMask("abcde"), "*****");
  // The text has 3 characters in 5 bytes, as each accented letter takes two bytes in UTF-8.
  EXPECT_EQ(MiniHtmlPasswordMask("\xC3\xA9t\xC3\xA9"), "***") << "one star per character, not per byte";
  EXPECT_EQ(MiniHtmlPasswordMask(""), "");
}

TEST(GridControls, ParseReadsTheFiveAttributes) {
  std::string type, id, value, width, prop;
  // The text begins after the tag's name. Keys match in any case, the type comes back in capitals
  // and the value unescaped.
  MiniHtmlParseControl(R"( type="edit" id="name" value="a &amp; b" width="80">)", type, id, value, width, prop);
  EXPECT_EQ(type, "EDIT");
  EXPECT_EQ(id, "name");
  EXPECT_EQ(value, "a & b");
  EXPECT_EQ(width, "80");
  EXPECT_EQ(prop, "");
  // A key without quotes takes the next quoted value of the tag.
  MiniHtmlParseControl(R"( ID=x VALUE="v" WIDTH="10" PROP="!99")", type, id, value, width, prop);
  EXPECT_EQ(id, "v");
  EXPECT_EQ(prop, "!99");
  // The variables still hold the first tag's results, so this shows that a missing attribute is
  // cleared and not left at "EDIT".
  EXPECT_EQ(type, "");
}

TEST(GridControls, WalksFindTabAndRewrite) {
  const std::string cell =
      R"(<CONTROL TYPE="CHECK" ID="c1" VALUE="TRUE" WIDTH="16"> x <control type="edit" id="e1" value="a" width="50">)"
      R"( <CONTROL TYPE="MASK" ID="m1" VALUE="" WIDTH="40" PROP="000-000">)";
  EXPECT_TRUE(MiniHtmlHasControls("a<control"));
  EXPECT_FALSE(MiniHtmlHasControls("a<contro"));
  // An empty ID asks for the first stop, which is e1: the check box c1 is passed over. The last
  // control and an unknown ID both give an empty result.
  struct {
    const char* id;
    const char* next;
  } tabs[] = {{"", "e1"}, {"c1", "e1"}, {"e1", "m1"}, {"m1", ""}, {"zz", ""}};
  for (const auto& t : tabs) {
    // Filled beforehand so that a result left unwritten would show.
    std::string r = "junk";
    MiniHtmlNextControlID(cell, t.id, r);
    EXPECT_EQ(r, t.next) << "after '" << t.id << "'";
  }
  std::string prop;
  MiniHtmlControlProp(cell, "m1", prop);
  EXPECT_EQ(prop, "000-000");
  MiniHtmlControlProp(cell, "e1", prop);
  EXPECT_EQ(prop, "");
  // Only tags with a blank after the name are walked.
  MiniHtmlNextControlID(R"(<CONTROL>  <CONTROLX ID="q">)", "", prop);
  EXPECT_EQ(prop, "");

  std::string s = R"(pre <control type="edit" id="e1" value="x" width="80" extra="1"> post)";
  std::string before = s;
  EXPECT_FALSE(MiniHtmlSetControlValue(s, "E1", "y")) << "IDs are compared exactly";
  EXPECT_EQ(s, before);
  EXPECT_TRUE(MiniHtmlSetControlValue(s, "e1", "say \"hi\" & <go>"));
  // The tag is written anew in a fixed order with its type in capitals. The unknown attribute
  // "extra" is dropped, while the text around the tag stays.
  EXPECT_EQ(s, R"(pre <CONTROL ID="e1" VALUE="say &quot;hi&quot; &amp; &lt;go&gt;" WIDTH="80" TYPE="EDIT"> post)");
  std::string type, id, value, width, p2;
  // "pre <" is 5 characters long, so parsing starts at the tag's name.
  MiniHtmlParseControl(s.substr(5), type, id, value, width, p2);
  EXPECT_EQ(value, "say \"hi\" & <go>") << "a stored value reads back exactly";

  std::string m = R"(<CONTROL TYPE="MASK" ID="m" VALUE="1" WIDTH="40" PROP="99">)";
  ASSERT_TRUE(MiniHtmlSetControlValue(m, "m", "2"));
  EXPECT_EQ(m, R"(<CONTROL ID="m" VALUE="2" WIDTH="40" TYPE="MASK" PROP="99">)");
}

TEST(GridPlainText, StripRemoveTagsAndPositions) {
  // BR and HR become line breaks and other tags vanish, but entities stay escaped. A lone ">" and
  // a "<" that never closes are kept as text.
  struct {
    const char* in;
    const char* strip;
  } strips[] = {{"a<br>b<B>c</B>", "a\r\nbc"},   {"x>y<b>z", "x>yz"},           {"a<b", "a<b"},
                {"<Z>hid</Z>&amp;", "hid&amp;"}, {"r<HR>s<hr>", "r\r\ns\r\n"}};
  for (const auto& t : strips) {
    std::string r;
    StripMiniHtml(t.in, r);
    EXPECT_EQ(r, t.strip) << t.in;
  }
  std::string r;
  // Unlike stripping, this leaves no line break for a BR, so visible positions count characters of
  // the text alone.
  MiniHtmlRemoveTags("a<br>b", r);
  EXPECT_EQ(r, "ab");

  // The position found is right after the visible character before it, ahead of any tags between:
  // the third one of "ab<b>cd" gives 3, where the tag starts, not 6. One past the end is still
  // valid, further on gives 0.
  struct {
    const char* html;
    int n;
    int pos;
  } positions[] = {{"ab<b>cd", 3, 3}, {"ab", 3, 3}, {"ab", 4, 0}, {"", 1, 1}, {"<i>a</i>", 2, 5}, {"a<b", 2, 2},
                   {"a<b", 3, 0}};
  for (const auto& t : positions) EXPECT_EQ(MiniHtmlVisibleToHtmlPos(t.html, t.n), t.pos) << t.html << " " << t.n;

  int p = -1;
  // The start is the number of characters to skip: after "xa" the next match begins at 4.
  EXPECT_EQ(MiniHtmlFindFrom("AB", "xabab", 2, false, p), 4);
  EXPECT_EQ(MiniHtmlFindFrom("AB", "xabab", 2, true, p), 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(MiniHtmlPosUpperOut("CD", "abcd", p), 3);
  EXPECT_EQ(p, 3);
}

TEST(GridHighlight, WrapsMatchesOfTheVisibleText) {
  // The opening tag goes before any tags that precede the match and the closing one right after
  // its last letter, so highlights may cross other tags. Matches do not overlap: "aaa" holds "aa"
  // once.
  struct {
    const char* html;
    const char* search;
    bool cs;
    const char* result;
  } cases[] = {
      {"x<b>yz</b>y", "y", false, "x<HI><b>y</HI>z<HI></b>y</HI>"},
      {"abab", "ab", false, "<HI>ab</HI><HI>ab</HI>"},
      {"ab<i>ab</i>", "ab", false, "<HI>ab</HI><HI><i>ab</HI></i>"},
      {"aAa", "A", true, "a<HI>A</HI>a"},
      {"aaa", "aa", false, "<HI>aa</HI>a"},
      {"abc", "", false, "abc"},
      {"a <b>long</b> text", "g t", false, "a <b>lon<HI>g</b> t</HI>ext"},
  };
  for (const auto& t : cases) {
    std::string r;
    MiniHtmlHighlight(t.html, t.search, "HI", t.cs, r);
    EXPECT_EQ(r, t.result) << t.html << " / " << t.search;
    std::string back;
    MiniHtmlUnhighlight(r, "hi", back);
    EXPECT_EQ(back, t.html);
  }
  std::string r;
  MiniHtmlUnhighlight("<hi>a</HI><HI >b", "HI", r);
  EXPECT_EQ(r, "a<HI >b");
}

// The highlight made as it always was: each match placed by counting from the start of the text
// so far, its tags inserted one at a time.
std::string HighlightByCounting(const std::string& S, const std::string& Search, const std::string& Tag, bool CS) {
  std::string Result = S, visible;
  // Matches are looked up in this copy, which never changes, while Result grows with each inserted
  // tag.
  MiniHtmlRemoveTags(S, visible);
  int start = 0;
  const std::string open = "<" + Tag + ">", close = "</" + Tag + ">";
  for (;;) {
    int p = 0;
    if (MiniHtmlFindFrom(Search, visible, start, CS, p) == 0) break;
    int e = p + int(Search.size());
    int hp = MiniHtmlVisibleToHtmlPos(Result, p);
    // Steps over the closing tag of a match that ends right here. In "<HI>ab</HI>ab" the third
    // visible character gives 7, and adding 5 moves it to 12, the second "a".
    if (hp > 0 && Result.compare(size_t(hp - 1), close.size(), close) == 0) hp += int(close.size());
    if (hp > 0) {
      Result.insert(size_t(hp - 1), open);
      // Looked up after the opening tag is in, so its length is already counted. If no end is
      // found, that tag is taken out again.
      int he = MiniHtmlVisibleToHtmlPos(Result, e);
      if (he > 0) Result.insert(size_t(he - 1), close);
      else Result.erase(size_t(hp - 1), open.size());
    }
    // Skips everything up to the end of the match: one of 2 characters at position 1 gives e = 3
    // and start = 2.
    start = e - 1;
  }
  return Result;
}

// Texts of tags, stray brackets, tags that never close and end tags of the highlight itself give
// the same highlight as counting from the start did.
TEST(GridHighlight, OnePassGivesWhatCountingGave) {
  const char* Pieces[] = {"a", "A", "b", "ab", " ", "<b>", "</b>", "<", ">", "</HI>", "<HI>", "&amp;", "<br>", "aa"};
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 R(61);
  for (int t = 0; t < 3000; ++t) {
    std::string html;
    // Counts down to 0 inclusive, which makes 1 to 12 pieces.
    for (int k = int(R() % 12); k >= 0; --k) html += Pieces[R() % (sizeof(Pieces) / sizeof(*Pieces))];
    for (const char* search : {"a", "A", "ab", "aa", "b a", ">"})
      for (bool cs : {false, true}) {
        std::string r;
        MiniHtmlHighlight(html, search, "HI", cs, r);
        ASSERT_EQ(r, HighlightByCounting(html, search, "HI", cs)) << html << " / " << search << " / " << cs;
      }
  }
}
