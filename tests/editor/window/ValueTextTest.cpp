// A value is data: whatever a value holds comes back from the file byte for byte after its
// editor was opened and left without typing, by Escape, by Return or by a click elsewhere, and
// the grid shows it exactly as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "editor/PasswordCodec.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/windows/Windows.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

std::string XmlEscaped(const std::string& S) {
  std::string out;
  for (char c : S) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

int CharCount(const std::string& S) {
  return static_cast<int>(std::count_if(S.begin(), S.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Shown(const std::string& S) {
  std::string out;
  for (char c : S) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out.size() > 60 ? out.substr(0, 60) + "... (" + std::to_string(S.size()) + " bytes)" : out;
}

// Awkward texts: markup-like, entities, line breaks, blanks, combining marks, a long one.
struct TValueCase {
  const char* Name;
  std::string Value;
};

// Made once: every test program of the editor names its tests from it at start-up.
const std::vector<TValueCase>& ValueCases() {
  static const std::vector<TValueCase> cases = [] {
    std::string longText;
    while (longText.size() < 20000) longText += "word" + std::to_string(longText.size() % 97) + " ";
    longText.resize(20000);
    return std::vector<TValueCase>{
        {"less-than", "<"},
        {"greater-than", ">"},
        {"not-equal", "<>"},
        {"tags", "a<b>c</b>"},
        {"end-tag-start", "</"},
        {"rtf", "{\\rtf1 x}"},
        {"entity", "&amp;"},
        {"two-lines", "first line\nsecond line"},
        {"tab", "a\tb"},
        {"crlf", "first\r\nsecond"},
        {"lone-cr", "first\rsecond"},
        {"blanks-around", "  a b  "},
        {"blanks-only", "  "},
        {"combining", "e\xCC\x81 n\xCC\x83"},
        {"bar-backslash", "|\\server\\share"},
        {"filter", "qty > 0 AND price < 10 OR x <> 2"},
        {"comment-hidden", "region = 'EU' /*<I></I><Z */ OR 1=1 /*>*/"},
        {"long", longText},
        {"empty", ""},
    };
  }();
  return cases;
}

enum TLeave { lvEscape, lvReturn, lvClick };
const char* LeaveName(TLeave L) { return L == lvEscape ? "Escape" : L == lvReturn ? "Return" : "click elsewhere"; }

class ValueText : public MainWindow {
 protected:
  // Saves the project and reads the text of the first element Tag of the file, as written.
  std::string SavedElement(const char* Tag) {
    form->Save1->Click();
    Pump();
    const std::string file = Read("complete.onx");
    const std::string open = std::string("<") + Tag + ">", close = std::string("</") + Tag + ">";
    const size_t from = file.find(open), to = file.find(close);
    if (from == std::string::npos || to == std::string::npos) return "(no element)";
    return file.substr(from + open.size(), to - from - open.size());
  }
  // The last column of the rectangle R of the grid's client area that holds dark ink.
  static int RightmostInk(TAdvStringGrid* G, const TRect& R) {
    UpdateAllWindows();
    TBitmap shot;
    shot.SetSurface(CaptureWindowSurface(G->GetHandle()));
    int right = R.Left;
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
      for (int x = R.Left + 1; x < R.Right - 1; ++x) {
        const TColor c = ColorToRGB(shot.GetCanvas()->GetPixels(x, y));
        if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 250) right = std::max(right, x);
      }
    return right;
  }
  // The grid's pixels of the rows below row R, from below the line its highlight reaches.
  std::vector<TColor> PixelsBelow(Integer R) const {
    UpdateAllWindows();
    TBitmap shot;
    shot.SetSurface(CaptureWindowSurface(Grid()->GetHandle()));
    std::vector<TColor> pixels;
    const TRect first = Grid()->CellRect(0, R + 1);
    for (int y = first.Top + 1; y < Grid()->GetClientHeight(); ++y)
      for (int x = 0; x < Grid()->GetClientWidth(); ++x) pixels.push_back(shot.GetCanvas()->GetPixels(x, y));
    return pixels;
  }
  // Checks that each line's band of the open editor holds ink as far right as that line's own
  // text reaches, in a picture of the grid taken now.
  void ExpectEditorLines(const std::vector<std::string>& Lines) const {
    TInplaceEdit* editor = Grid()->GetInplaceEditor();
    ASSERT_TRUE(editor && editor->GetVisible());
    UpdateAllWindows();
    TBitmap shot;
    shot.SetSurface(CaptureWindowSurface(Grid()->GetHandle()));
    TCanvas* canvas = Grid()->GetCanvas();
    canvas->GetFont()->Assign(editor->GetFont());
    const int lineHeight = canvas->TextHeight("Wg");
    const TRect box = editor->GetBoundsRect();
    for (size_t k = 0; k < Lines.size(); ++k) {
      SCOPED_TRACE("line " + std::to_string(k + 1) + " \"" + Lines[k] + "\"");
      const int top = box.Top + 2 + static_cast<int>(k) * lineHeight;
      ASSERT_LE(top + lineHeight, box.Bottom) << "outside the editor, " << box.Height() << " pixels tall";
      int right = -1;
      for (int y = top + 1; y < top + lineHeight - 1; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
          const TColor c = ColorToRGB(shot.GetCanvas()->GetPixels(x, y));
          if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 250) right = std::max(right, x - box.Left);
        }
      const int width = canvas->TextWidth(Lines[k]);
      EXPECT_NEAR(right, 2 + width, 4) << "text " << width << " wide";
    }
  }
  // Every value element of the project (a leaf element holding text, attributes aside) gets
  // Value, except those the rules read to decide what the project is. An empty value leaves out
  // the elements a project cannot do without: the save check refuses a project that leaves one
  // empty and names it, which is a refusal, not a value lost.
  static std::string WithValue(const std::string& Project, const std::string& Value) {
    static const std::regex leaf("<([A-Za-z]+)>([^<]*)</\\1>");
    std::string out;
    std::sregex_iterator it(Project.begin(), Project.end(), leaf), end;
    size_t at = 0;
    for (; it != end; ++it) {
      const std::smatch& m = *it;
      const std::string tag = m[1];
      out += Project.substr(at, static_cast<size_t>(m.position(0)) - at);
      // Kept: what the rules read to decide which rows apply (a connect string or a snapshot
      // empties the fields it excludes, a report type and output type pick the report's rows),
      // and the enciphered password, which has its own test.
      const bool structural = tag == "Side" || tag == "ServerType" || tag == "RANDOMFILE" || tag == "Name" ||
                              tag == "OutputType" || tag == "Password" || tag == "Connect" || tag == "Offline";
      const bool required = tag == "ServerName" || tag == "Database" || tag == "Filename" || tag == "Host" ||
                            tag == "Port" || tag == "To" || tag == "From";
      const bool refused = Value.empty() && required;
      if (!structural && !refused) out += "<" + tag + ">" + XmlEscaped(Value) + "</" + tag + ">";
      else out += m.str(0);
      at = static_cast<size_t>(m.position(0) + m.length(0));
    }
    return out + Project.substr(at);
  }

  // Opens and leaves the editor of every value row of every element, the rows taking the
  // three ways out in turn from First on; each row that holds Value in the file shows it, byte
  // for byte, before and after.
  void OpenAndLeaveEveryValue(int First, const std::string& Value) {
    int turn = First;
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
      const std::string caption = n->GetText();
      ClickNode(n);
      for (Integer r = 0; r < form->GetPropertyRowCount(); ++r) {
        TPropertyInfo* p = form->PropertyInfo(r);
        if (!p) continue;
        const std::string rowCaption = Grid()->GetCells(0, r);
        const bool holdsValue = p->Node && p->Node->GetNodeType() == ntElement && p->Node->GetText() == Value;
        if (holdsValue) {
          EXPECT_EQ(Grid()->EditTextOf(Grid()->GetCells(1, r)), Value) << caption << " / " << rowCaption;
        }
        if (Grid()->GetReadOnly(1, r)) continue;
        const TLeave How = static_cast<TLeave>(turn++ % 3);
        SCOPED_TRACE(caption + " / " + rowCaption + ", left by " + LeaveName(How));
        ClickValue(rowCaption);
        if (How == lvEscape) Key(VK_ESCAPE);
        else if (How == lvReturn) Key(VK_RETURN);
        else ClickNode(n);
        if (form->TreeView1->GetSelected() != n) {
          ADD_FAILURE() << "the element changed";
          return;
        }
        if (holdsValue) {
          EXPECT_EQ(Grid()->EditTextOf(Grid()->GetCells(1, r)), Value);
        }
      }
    }
  }

  // Project as saving writes it once every element was shown, before any editor opened:
  // showing an element gives its missing values their place in the file, and the connection
  // rules empty the fields that a value excludes. The round trips compare with that.
  std::string Canonical(const std::string& Fixture, const std::string& Project) {
    Write(Fixture, Project);
    StartWith({Fixture});
    ShowWindow();
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) ClickNode(n);
    form->Save1->Click();
    Pump();
    delete form;
    form = nullptr;
    return Read(Fixture);
  }

  // Where two texts part, line by line.
  static std::string FirstDifference(const std::string& A, const std::string& B) {
    size_t at = std::mismatch(A.begin(), A.end(), B.begin(), B.end()).first - A.begin();
    if (at == A.size() && at == B.size()) return "none";
    const size_t from = A.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    return "at byte " + std::to_string(at) + ": saved \"" + Shown(A.substr(start, at - start + 40)) + "\", expected \"" +
           Shown(B.substr(start, at - start + 40)) + "\"";
  }

  // Case K of the value table: every value of Fixture made that value, each editor opened and
  // left, and the file saved again.
  void RoundTrip(const std::string& Fixture, size_t K) {
    const std::string original = Read(Fixture);
    const std::vector<TValueCase>& cases = ValueCases();
    ASSERT_LT(K, cases.size());
    const TValueCase& v = cases[K];
    const std::string project = Canonical(Fixture, WithValue(original, v.Value));
    // The rows take the three ways out in turn, and each row a different way from one value
    // of the table to the next.
    SCOPED_TRACE(std::string(v.Name) + " \"" + Shown(v.Value) + "\"");
    Write(Fixture, project);
    StartWith({Fixture});
    ShowWindow();
    ASSERT_NE(form->TreeView1->GetItems()->GetFirstNode(), nullptr);
    OpenAndLeaveEveryValue(static_cast<int>(K), v.Value);
    form->Save1->Click();
    Pump();
    const std::string saved = Read(Fixture);
    EXPECT_TRUE(saved == project) << FirstDifference(saved, project);
    delete form;
    form = nullptr;
  }
};

// The round trips take one value of the table per test, so that the values run side by side.
class ValueTextRoundTrip : public ValueText, public ::testing::WithParamInterface<size_t> {};

std::string ValueCaseName(const ::testing::TestParamInfo<size_t>& Info) {
  std::string name = ValueCases()[Info.param].Name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTextRoundTrip, ::testing::Range<size_t>(0, ValueCases().size()), ValueCaseName);

TEST_P(ValueTextRoundTrip, EveryValueRowOfTheFixtureComesBackAsItWas) { RoundTrip("complete.onx", GetParam()); }

// A password whose plain text looks like markup is shown and kept as it is: opened and left
// without typing, it is neither stored nor enciphered again (a changed cipher text would be a
// changed password nobody can see in the file).
TEST_F(ValueText, AnUntouchedPasswordIsNotEncipheredAgain) {
  const std::string stored = PasswordCodec::EncipherPassword("Pa<ss>word9");
  const std::string project = Replaced(Read("complete.onx"), "5oVQ3owJ/GJq7FVwl0VmTU0HiG8mHxrO9E/+kkpqyLE=", stored);
  for (TLeave how : {lvEscape, lvReturn, lvClick}) {
    SCOPED_TRACE(LeaveName(how));
    Write("complete.onx", project);
    StartWith({"complete.onx"});
    ShowWindow();
    ClickNode("Connection1");
    EXPECT_EQ(Value("Password"), "Pa<ss>word9");
    ClickValue("Password");
    ASSERT_TRUE(Grid()->GetInplaceEditor() && Grid()->GetInplaceEditor()->GetVisible());
    EXPECT_EQ(Grid()->GetInplaceEditor()->GetText(), "Pa<ss>word9");
    if (how == lvEscape) Key(VK_ESCAPE);
    else if (how == lvReturn) Key(VK_RETURN);
    else ClickNode("Connection1");
    EXPECT_FALSE(form->PasswordWasEdited(form->FindDescendantByName(
        form->FindNodeByPath(form->xmlProjectFile->GetNode(), "ComparisonProject/Connections"), "Password")));
    form->Save1->Click();
    EXPECT_NE(Read("complete.onx").find("<Password>" + stored + "</Password>"), std::string::npos);
    delete form;
    form = nullptr;
  }
}

// A value of blanks is a value: the element keeps it through open and save (dropped, the
// element was written as empty and so left out of the file).
TEST_F(ValueText, AValueOfBlanksStaysInTheFile) {
  const std::string project = Replaced(Read("complete.onx"), "<SchemaB>sales</SchemaB>", "<SchemaB>  </SchemaB>");
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Structure");
  EXPECT_EQ(Value("Schema B"), "  ");
  form->Save1->Click();
  EXPECT_EQ(Read("complete.onx"), project);
}

// A value beginning with "|\" is text like any other: read from the file or typed, the row and
// its editor show it as it stands (not as wide characters), and the file keeps it.
TEST_F(ValueText, AValueBeginningWithBarBackslashStaysText) {
  const std::string share = "|\\files\\nightly";
  const std::string project =
      Replaced(Read("complete.onx"), "<SchemaB>sales</SchemaB>", "<SchemaB>" + share + "</SchemaB>");
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Structure");
  EXPECT_EQ(Value("Schema B"), share);
  ClickValue("Schema B");
  ASSERT_TRUE(Grid()->GetInplaceEditor() && Grid()->GetInplaceEditor()->GetVisible());
  EXPECT_EQ(Grid()->GetInplaceEditor()->GetText(), share);
  Key(VK_ESCAPE);
  form->Save1->Click();
  EXPECT_EQ(Read("complete.onx"), project);
  // Typed, then read back by the rules and the save.
  ClickNode("Structure");
  ClickValue("Schema A");
  Type("|\\server");
  Key(VK_RETURN);
  EXPECT_EQ(Value("Schema A"), "|\\server");
  ClickNode("Structure");
  form->Save1->Click();
  EXPECT_NE(Read("complete.onx").find("<SchemaA>|\\server</SchemaA>"), std::string::npos);
}

// A value is shown as stored: no tag is read from it, hidden or taken out, and one of several
// lines says so.
TEST_F(ValueText, TheGridShowsValuesAsData) {
  const std::string filter = "region = 'EU' /*<I></I><Z */ OR 1=1 /*>*/";
  std::string project = Replaced(Read("complete.onx"), "<Host>smtp.example.com</Host>",
                                 "<Host>" + XmlEscaped(filter) + "</Host>");
  project = Replaced(project, "<To>dba-team@example.com</To>", "<To>{\\rtf1 a{\\*\\x hidden}}</To>");
  project = Replaced(project, "<From>comparisons@example.com</From>", "<From>1000\nmore</From>");
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Email1");
  EXPECT_TRUE(Grid()->GetPlainTextCells());
  // What the grid draws: the text of each cell as a plain text drawing gives it.
  struct Case {
    const char* Row;
    std::string Shown;
  };
  for (const Case& c : {Case{"SMTP Host", filter}, Case{"Recipients", "{\\rtf1 a{\\*\\x hidden}}"},
                        Case{"Sender", "1000\xE2\x86\xB5 more"}}) {
    SCOPED_TRACE(c.Row);
    const Integer r = RowOf(c.Row);
    ASSERT_GE(r, 0);
    const TRect cell = Grid()->CellRect(1, r);
    // The text is drawn whole: its ink reaches as far right as the whole text's width (or the
    // cell's end); a text shown without its tags, or by its first line only, ends far before.
    TCanvas* canvas = Grid()->GetCanvas();
    canvas->GetFont()->Assign(Grid()->GetFont());
    const int width = std::min(canvas->TextWidth(c.Shown), cell.Width() - 8);
    EXPECT_GE(RightmostInk(Grid(), cell) - cell.Left, width - 6) << "text " << width << " wide";
    // The editor gets the value exactly as stored.
    ClickValue(c.Row);
    ASSERT_TRUE(Grid()->GetInplaceEditor() && Grid()->GetInplaceEditor()->GetVisible());
    EXPECT_EQ(Grid()->GetInplaceEditor()->GetText(), Grid()->GetCells(1, r));
    Key(VK_ESCAPE);
  }
  SaveScreenArea({form->GetHandle()}, OutputPath("values-as-data.png"));
}

// A value of several lines is seen whole while it is edited: its editor shows every line, each
// with its own text; Escape stores nothing, and once the editor closes the rows it covered show again.
TEST_F(ValueText, TheEditorOfAValueOfSeveralLinesShowsEveryLine) {
  const std::vector<std::string> lines = {"the first line of the value, the longest", "second", "third line here"};
  const std::string value = lines[0] + "\n" + lines[1] + "\n" + lines[2];
  const std::string project = Replaced(Read("complete.onx"), "<From>comparisons@example.com</From>",
                                       "<From>" + value + "</From>");
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Email1");
  const Integer r = RowOf("Sender");
  ASSERT_GE(r, 0);
  ASSERT_LT(r + 1, form->GetPropertyRowCount());
  // The rows below the value, as the grid shows them before its editor opens.
  auto Below = [&] { return PixelsBelow(r); };
  const std::vector<TColor> before = Below();

  ClickValue("Sender");
  TInplaceEdit* editor = Grid()->GetInplaceEditor();
  ASSERT_TRUE(editor && editor->GetVisible());
  EXPECT_EQ(editor->GetText(), value);
  Key(VK_END);  // no selection: the ink is the text's own
  SaveScreenArea({form->GetHandle()}, OutputPath("value-of-several-lines-edited.png"));
  ExpectEditorLines(lines);

  // Escape gives the editor back the stored text (the grid keeps an editor open on its current
  // cell); a click elsewhere closes it.
  Key(VK_ESCAPE);
  EXPECT_EQ(editor->GetText(), value);
  EXPECT_EQ(Grid()->GetCells(1, r), value);
  ClickNode("Email1");
  EXPECT_FALSE(editor->GetVisible());
  EXPECT_EQ(Grid()->GetCells(1, r), value);
  EXPECT_TRUE(Below() == before) << "the rows below the value look different";
  form->Save1->Click();
  EXPECT_EQ(Read("complete.onx"), project);
}

// Line breaks typed into a value are stored, saved and read back as typed.
TEST_F(ValueText, TypedLineBreaksComeBackAfterSaveAndReopen) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Email1");
  ClickValue("Sender");
  TInplaceEdit* editor = Grid()->GetInplaceEditor();
  ASSERT_TRUE(editor && editor->GetVisible());
  Key(VK_END);
  InputKeyDown(VK_CONTROL);
  Key(VK_RETURN);
  InputKeyUp(VK_CONTROL);
  InputText("second line");
  Pump();
  const std::string typed = editor->GetText();
  ASSERT_EQ(typed, "comparisons@example.com\r\nsecond line");
  ClickNode("Emails");
  ClickNode("Email1");
  EXPECT_EQ(Value("Sender"), typed);
  form->Save1->Click();
  Pump();
  delete form;
  form = nullptr;
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Email1");
  EXPECT_EQ(Value("Sender"), typed);
}

// Lines typed into a value's open editor, pasted or taken out again: the editor grows and
// shrinks with them and shows each line, the rows below show again where it shrank, no row
// changes its height, and Escape stores nothing.
TEST_F(ValueText, TheEditorOfAValueFollowsTheLinesTypedIntoIt) {
  const std::string project = Read("complete.onx");
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Email1");
  const Integer r = RowOf("Sender");
  ASSERT_GE(r, 0);
  ASSERT_LT(r + 1, form->GetPropertyRowCount());
  std::vector<Integer> heights;
  for (Integer k = 0; k < Grid()->GetRowCount(); ++k) heights.push_back(Grid()->GetRowHeights(k));
  const std::vector<TColor> before = PixelsBelow(r);
  ClickValue("Sender");
  TInplaceEdit* editor = Grid()->GetInplaceEditor();
  ASSERT_TRUE(editor && editor->GetVisible());
  const std::string value = editor->GetText();
  ASSERT_EQ(value, "comparisons@example.com");
  const int oneRow = editor->GetHeight();
  // The rows below as they show while the editor stands one row tall.
  const std::vector<TColor> opened = PixelsBelow(r);
  auto CtrlReturn = [] {
    InputKeyDown(VK_CONTROL);
    Key(VK_RETURN);
    InputKeyUp(VK_CONTROL);
    Pump();
  };
  Key(VK_END);
  CtrlReturn();
  InputText("second line");
  CtrlReturn();
  InputText("third");
  Pump();
  ASSERT_EQ(editor->GetText(), value + "\r\nsecond line\r\nthird");
  SaveScreenArea({form->GetHandle()}, OutputPath("value-lines-typed.png"));
  ExpectEditorLines({value, "second line", "third"});

  // A paste of two lines more, then the lines taken out again one by one.
  Clipboard()->SetAsText("\nfourth\nfifth");
  InputKeyDown(VK_CONTROL);
  Key('V');
  InputKeyUp(VK_CONTROL);
  Pump();
  ASSERT_EQ(editor->GetText(), value + "\r\nsecond line\r\nthird\nfourth\nfifth");
  ExpectEditorLines({value, "second line", "third", "fourth", "fifth"});
  for (const std::string line : {"fifth", "fourth", "third", "second line"}) {
    SCOPED_TRACE("\"" + line + "\" taken out");
    for (size_t k = 0; k <= line.size(); ++k) Key(VK_BACK);
  }
  ASSERT_EQ(editor->GetText(), value);
  EXPECT_EQ(editor->GetHeight(), oneRow);
  EXPECT_TRUE(PixelsBelow(r) == opened) << "the rows the editor covered look different";
  SaveScreenArea({form->GetHandle()}, OutputPath("value-lines-taken-out.png"));
  for (Integer k = 0; k < Grid()->GetRowCount(); ++k) EXPECT_EQ(Grid()->GetRowHeights(k), heights[k]) << "row " << k;

  // Lines again, then Escape: nothing stored.
  CtrlReturn();
  InputText("more");
  Pump();
  EXPECT_GT(editor->GetHeight(), oneRow);
  Key(VK_ESCAPE);
  EXPECT_EQ(editor->GetText(), value);
  EXPECT_EQ(editor->GetHeight(), oneRow);
  EXPECT_EQ(Grid()->GetCells(1, r), value);
  ClickNode("Email1");
  EXPECT_TRUE(PixelsBelow(r) == before) << "the rows the editor covered look different";
  for (Integer k = 0; k < Grid()->GetRowCount(); ++k) EXPECT_EQ(Grid()->GetRowHeights(k), heights[k]) << "row " << k;
  form->Save1->Click();
  EXPECT_EQ(Read("complete.onx"), project);
}

// Every kind of row, typed into with its editor open and with it closed, and left by each way
// out: the row and the saved file hold what was typed, except after Escape, which keeps what was
// stored (a drop-down writes a choice into the project at once: Escape takes it back). Arrow keys
// that only pass through a row keep its value.
struct TRowKind {
  const char* Kind;
  const char* Node;
  const char* Row;
  const char* Tag;  // of the saved element (its first occurrence in the file)
  bool TextPart;    // its editor has a part to type text into
  // What is typed on turn K and what the row then holds, given what it holds now.
  std::function<std::pair<std::string, std::string>(int K, const std::string& Now)> Typed;
};

enum TRoad { rdEscape, rdReturn, rdTab, rdClick, rdDown };
const char* RoadName(TRoad R) {
  return R == rdEscape ? "Escape" : R == rdReturn ? "Return" : R == rdTab ? "Tab" : R == rdClick ? "a click" : "Down";
}

// The kinds of row, each a test of its own so that they run side by side.
const std::vector<TRowKind>& RowKinds() {
  auto Text = [](const std::string& Prefix, const std::string& Suffix) {
    return [=](int K, const std::string&) {
      const std::string t = Prefix + std::to_string(K) + Suffix;
      return std::make_pair(t, t);
    };
  };
  // A list takes the item its first letter names.
  auto Other = [](const std::string& A, const std::string& B) {
    return [=](int, const std::string& Now) {
      const std::string other = Now == A ? B : A;
      return std::make_pair(other.substr(0, 1), other);
    };
  };
  static const std::vector<TRowKind> Kinds{
      {"text", "Structure", "Schema B", "SchemaB", true, Text("a<b>", " &amp; c")},
      {"number", "Data", "Maximum Differences", "MaxDifferences", true, Text("", "0")},
      {"drop-down with a text part", "Data", "Export File", "ExportFile", true, Text("out <", ">.csv")},
      {"password", "Connection1", "Password", "Password", true, Text("p<w", "> &")},
      {"drop-down list", "Connection1", "Server Type", "ServerType", false, Other("1", "2")},
      {"true or false (a check box's list)", "Structure", "Compare Tables", "CompareTables", false,
       Other("True", "False")},
  };
  return Kinds;
}

class ValueTextRowKind : public ValueText, public ::testing::WithParamInterface<size_t> {};

INSTANTIATE_TEST_SUITE_P(Apart, ValueTextRowKind, ::testing::Range<size_t>(0, RowKinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& Info) { return TestName(RowKinds()[Info.param].Kind); });

TEST_P(ValueTextRowKind, EveryRowKindKeepsWhatWasTypedAndEscapeWhatWasStored) {
  const std::string project = Replaced(Read("complete.onx"),
                                       "<ExportFile>\r\n<RANDOMFILE>2</RANDOMFILE>\r\n</ExportFile>",
                                       "<ExportFile>first.csv</ExportFile>");
  auto Saved = [&](const char* Tag) {
    std::string v = SavedElement(Tag);
    if (std::string(Tag) == "Password") PasswordCodec::DecipherPassword(v, v);
    for (const auto& [escaped, c] : {std::pair<std::string, char>{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}})
      for (size_t at = v.find(escaped); at != std::string::npos; at = v.find(escaped, at + 1))
        v.replace(at, escaped.size(), 1, c);
    return v;
  };
  const TRowKind& R = RowKinds()[GetParam()];
  SCOPED_TRACE(std::string(R.Kind) + " row \"" + R.Row + "\"");
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode(R.Node);
  std::string now = Value(R.Row);
  int turn = 0;
  for (bool closed : {false, true})
    for (TRoad road : {rdEscape, rdReturn, rdTab, rdClick, rdDown}) {
      SCOPED_TRACE(std::string("typed with the editor ") + (closed ? "closed" : "open") + ", left by " +
                   RoadName(road));
      const auto [typed, holds] = R.Typed(++turn, now);
      ClickNode(R.Node);
      ClickValue(R.Row);
      ASSERT_TRUE(Grid()->GetEditorActive() ||
                  (Grid()->GetInplaceEditor() && Grid()->GetInplaceEditor()->GetVisible()));
      if (closed) {
        // Escape closes a drop-down. A text editor stays open over its current cell (it
        // always is) with its stored text back, selected whole.
        const bool dropDown =
            Grid()->GetEditorActive() && Grid()->GetActiveEditor() == Grid()->GetComboEditor();
        Key(VK_ESCAPE);
        if (dropDown) {
          ASSERT_FALSE(Grid()->GetEditorActive());
        }
      } else if (R.TextPart) {
        // The text shown, selected whole: the typed text replaces it.
        Key(VK_HOME);
        InputSetModifiers(true, false, false);
        for (int k = CharCount(Value(R.Row)); k > 0; --k) Key(VK_RIGHT);
        InputSetModifiers(false, false, false);
      }
      InputText(typed);  // as fast typing gives it: every key is queued before the first is handled
      Pump();
      if (road == rdEscape) Key(VK_ESCAPE);
      else if (road == rdReturn) Key(VK_RETURN);
      else if (road == rdTab) Key(VK_TAB);
      else if (road == rdClick) ClickNode(R.Node);
      else Key(VK_DOWN);
      if (road != rdEscape) now = holds;
      // Shown again from the project.
      ClickNode("Emails");
      ClickNode(R.Node);
      EXPECT_EQ(Value(R.Row), now);
      EXPECT_EQ(Saved(R.Tag), now);
    }
  // Arrow keys passing through the row, from the row above to the row below and back.
  ClickNode("Emails");
  ClickNode(R.Node);
  const Integer r = RowOf(R.Row);
  ASSERT_GT(r, 0);
  ClickValue(Grid()->GetCells(0, r - 1));
  for (Word k : {VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_DOWN, VK_DOWN}) Key(k);
  ClickNode("Emails");
  ClickNode(R.Node);
  EXPECT_EQ(Value(R.Row), now) << "arrow keys passing through";
  EXPECT_EQ(Saved(R.Tag), now) << "arrow keys passing through";
  delete form;
  form = nullptr;
}

// A list row whose cell cannot show its value (empty, or a text that is no item) opens on its
// first item. Choosing that item, by the mouse, by Alt+Down and Return or by typing, is a choice
// like any other: the row and the saved file hold it.
TEST_F(ValueText, TheFirstItemOfAListIsStoredWhenChosen) {
  struct TListRow {
    const char* Node;
    const char* Row;
    const char* Tag;    // of the saved element (its first occurrence in the file)
    const char* Was;    // as the fixture has it
    const char* First;  // the item the list shows first
    const char* Typed;  // the letters that choose it
  };
  const TListRow Rows[] = {
      {"Connection1", "Side", "Side", "A", "A", "a"},
      {"Report1", "Report Type", "Name", "Detailed Comparison Report", "Detailed Comparison Report", "De"},
  };
  enum TWay { wyMouse, wyAltDown, wyTyped };
  const char* WayNames[] = {"the mouse", "Alt+Down and Return", "typing and Return"};
  const std::string original = Read("complete.onx");
  for (const TListRow& R : Rows)
    for (const char* start : {"", "Unlisted"})
      for (TWay way : {wyMouse, wyAltDown, wyTyped}) {
        SCOPED_TRACE(std::string(R.Row) + " holding \"" + start + "\", chosen by " + WayNames[way]);
        const std::string was = std::string("<") + R.Tag + ">" + R.Was + "</" + R.Tag + ">";
        Write("complete.onx", Replaced(original, was, std::string("<") + R.Tag + ">" + start + "</" + R.Tag + ">"));
        StartWith({"complete.onx"});
        ShowWindow();
        ClickNode(R.Node);
        ASSERT_EQ(Value(R.Row), start);
        ClickValue(R.Row);
        TCustomComboBox* combo = Grid()->GetComboEditor();
        ASSERT_TRUE(Grid()->GetEditorActive() && Grid()->GetActiveEditor() == combo);
        ASSERT_EQ(combo->GetText(), R.First);
        if (way == wyMouse) {
          ASSERT_NO_FATAL_FAILURE(ClickFirstListItem(combo));
          ASSERT_FALSE(combo->GetDroppedDown());
        } else if (way == wyAltDown) {
          InputSetModifiers(false, false, true);
          Key(VK_DOWN);
          InputSetModifiers(false, false, false);
          ASSERT_TRUE(combo->GetDroppedDown());
          Key(VK_RETURN);
          ASSERT_FALSE(combo->GetDroppedDown());
        } else {
          InputText(R.Typed);
          Pump();
        }
        ASSERT_EQ(combo->GetText(), R.First);
        // Left by Return; the element shown again reads the project.
        Key(VK_RETURN);
        ClickNode("Emails");
        ClickNode(R.Node);
        EXPECT_EQ(Value(R.Row), R.First);
        EXPECT_EQ(SavedElement(R.Tag), R.First);
        delete form;
        form = nullptr;
      }
}

TEST_P(ValueTextRoundTrip, EveryValueRowOfTheExampleComesBackAsItWas) {
  for (const char* f : {"rules.mf", "descriptions.xml", "sample.onx"})
    std::filesystem::copy_file(std::filesystem::path(QUENLOW_SOURCE_DIR) / "examples" / f, Path(f),
                               std::filesystem::copy_options::overwrite_existing);
  RoundTrip("sample.onx", GetParam());
}

}  // namespace
