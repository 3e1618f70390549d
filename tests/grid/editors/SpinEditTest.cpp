/*
 * Drives spin edits for integers, floats, dates and times through characters, keys, clipboard
 * messages, mouse presses and a test clock, and checks the text, focus and layout that result.
 * Most tests get a focused edit from Make, then run a table of cases on it, with Place resetting
 * text and selection. Char sends one character message straight to the window, while Key, Type and
 * the mouse helpers imitate a user. Formats come from the global FormatSettings, so a test that
 * depends on them sets them before it places its text. Button repeats follow AdvanceTestClock, not
 * real time.
 */
#include <gtest/gtest.h>

#include <climits>

#include "grid/asgspin.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"

namespace {

class SpinTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetClipboard();
  }
  // The form is shown before SetFocus, since a window that is not visible cannot take the focus.
  // No limits are set here: a new integer edit shows 0 and goes up to 100, which later tests count
  // on. The form owns the edit.
  TAsgSpinEdit* Make(TAsgSpinType Kind = sptNormal) {
    auto* E = new TAsgSpinEdit(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 120, 21);
    E->SetSpinType(Kind);
    ShowForm();
    E->SetFocus();
    Pump();
    return E;
  }
  // The cast keeps a byte above 127 from being sign-extended in the message parameter. SendMessage
  // returns only after the edit has handled the character, so no Pump is needed.
  static void Char(TAsgSpinEdit* E, char C) { SendMessage(E->GetHandle(), WM_CHAR, static_cast<unsigned char>(C), 0); }
  // The text goes in first, because the selection refers to it. Positions count characters, not
  // bytes: in "é1.5" a start of 1 and a length of 2 select "1.".
  static void Place(TAsgSpinEdit* E, const std::string& Text, int SelStart, int SelLength = 0) {
    E->SetText(Text);
    E->SetSelStart(SelStart);
    E->SetSelLength(SelLength);
  }
};

// ---- Typing ----

TEST_F(SpinTest, TypingKeepsOnlyCharactersOfTheKind) {
  // A character is judged against the text that remains without the selection. A minus typed into
  // "-12" is refused, but typed over the selected minus it is accepted. A time takes two
  // separators, so "10:30" may get another and "10:30:00" may not.
  struct {
    const char* Name;
    TAsgSpinType Kind;
    std::string Start;
    int SelStart, SelLength;
    char Ch;
    std::string Expect;
  } Cases[] = {
      {"digit", sptNormal, "12", 2, 0, '3', "123"},
      {"leading minus", sptNormal, "12", 0, 0, '-', "-12"},
      {"minus not at the start", sptNormal, "12", 1, 0, '-', "12"},
      {"second minus", sptNormal, "-12", 0, 0, '-', "-12"},
      {"minus over the selected minus", sptNormal, "-12", 0, 1, '-', "-12"},
      {"letter", sptNormal, "12", 2, 0, 'a', "12"},
      {"enter in an integer", sptNormal, "12", 2, 0, '\r', "12"},
      {"enter in a float", sptFloat, "1.5", 3, 0, '\r', "1.5"},
      {"decimal point", sptFloat, "12", 2, 0, '.', "12."},
      {"second decimal point", sptFloat, "1.2", 3, 0, '.', "1.2"},
      {"decimal point over the selected one after a multi-byte character", sptFloat, "é1.5", 1, 2, '.', "é.5"},
      {"thousand separator", sptFloat, "1", 1, 0, ',', "1"},
      {"time separator in a number", sptNormal, "1", 1, 0, ':', "1"},
      {"time separator in a date", sptDate, "1/2/2008", 8, 0, ':', "1/2/2008"},
      {"date separator in a date", sptDate, "1/2", 3, 0, '/', "1/2/"},
      {"date separator in a time", sptTime, "10", 2, 0, '/', "10"},
      {"second time separator", sptTime, "10:30", 5, 0, ':', "10:30:"},
      {"third time separator", sptTime, "10:30:00", 8, 0, ':', "10:30:00"},
      {"backspace", sptNormal, "12", 2, 0, '\b', "1"},
  };
  for (const auto& C : Cases) {
    TAsgSpinEdit* E = Make(C.Kind);
    Place(E, C.Start, C.SelStart, C.SelLength);
    Char(E, C.Ch);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    // Without the delete, the edits of earlier cases would pile up on the form at the same place.
    delete E;
  }
}

TEST_F(SpinTest, FloatPrecisionLimitsDigitsAfterTheSeparatorOnly) {
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  TAsgSpinEdit* E = Make(sptFloat);
  E->SetPrecision(2);
  // With a precision of 2, "1,25" takes no more digits after the comma, wherever the caret stands
  // there. At position 1 the digit joins the whole part and gives "13,25". Replacing the selected
  // 5 by 9 leaves two decimals, so it is allowed.
  struct {
    const char* Name;
    int SelStart, SelLength;
    char Ch;
    std::string Expect;
  } Cases[] = {
      {"caret at the end", 4, 0, '3', "1,25"},
      {"caret right after the comma", 2, 0, '3', "1,25"},
      {"caret before the comma", 1, 0, '3', "13,25"},
      {"a selection may be replaced", 3, 1, '9', "1,29"},
      {"the thousand separator", 1, 0, '.', "1,25"},
  };
  for (const auto& C : Cases) {
    Place(E, "1,25", C.SelStart, C.SelLength);
    Char(E, C.Ch);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
  }
  // The keypad's decimal key types the locale's separator when asked to.
  E->SetExcelStyleDecimalSeparator(true);
  Place(E, "7", 1);
  // The key arrives with a point as its character, yet the edit must show a comma.
  InputKeyDown(VK_DECIMAL, '.', true);
  InputKeyUp(VK_DECIMAL, true);
  Pump();
  EXPECT_EQ(E->GetText(), "7,");
  Place(E, "7", 1);
  Type(".");  // the main keyboard's point is the thousand separator here
  EXPECT_EQ(E->GetText(), "7");
}

TEST_F(SpinTest, ControlKeysThatAreNotValidAreDropped) {
  TAsgSpinEdit* E = Make();
  Clipboard()->SetAsText("clip");
  // All the text is selected, so a copy that got through would put "12" on the clipboard in place
  // of "clip".
  Place(E, "12", 0, 2);
  Char(E, 3);  // Ctrl+C
  EXPECT_EQ(Clipboard()->GetAsText(), "clip");
  Char(E, 22);  // Ctrl+V
  EXPECT_EQ(E->GetText(), "12");
  // Beyond ASCII nothing belongs to a number.
  Place(E, "12", 2);
  // Type is used because Char can send only a single byte.
  Type("é");
  EXPECT_EQ(E->GetText(), "12");
}

TEST_F(SpinTest, DisabledEditorOnlyStepsThroughButtonsAndKeys) {
  TAsgSpinEdit* E = Make();
  E->SetEditorEnabled(false);
  E->SetValue(7);
  EXPECT_EQ(E->GetText(), "7");
  // Setting the value with the editor disabled leaves the whole text selected, here one character.
  EXPECT_EQ(E->GetSelStart(), 0);
  EXPECT_EQ(E->GetSelLength(), 1);
  Type("3");
  Char(E, '\b');
  EXPECT_EQ(E->GetText(), "7");
  // The caret stands before the 7, so a Delete that got through would have something to remove.
  E->SetSelStart(0);
  Key(VK_DELETE);
  EXPECT_EQ(E->GetText(), "7");
  // One value exposes both messages: a paste would turn the text into 55, and a cut would put 7 on
  // the clipboard.
  Clipboard()->SetAsText("55");
  E->SelectAll();
  E->Perform(WM_PASTE);
  E->Perform(WM_CUT);
  EXPECT_EQ(E->GetText(), "7");
  EXPECT_EQ(Clipboard()->GetAsText(), "55");
  Key(VK_UP);
  EXPECT_EQ(E->GetText(), "8");
  // With the editor enabled again paste works.
  E->SetEditorEnabled(true);
  // Selecting everything makes the paste replace the 8 instead of adding to it.
  E->SelectAll();
  E->Perform(WM_PASTE);
  EXPECT_EQ(E->GetText(), "55");
}

// ---- Values and stepping ----

TEST_F(SpinTest, StepsStopAtTheLimitsOfEachKind) {
  TAsgSpinEdit* E = Make();
  // A step that passes a limit lands on it: 98 plus 5 gives 100. Equal limits switch the check
  // off, so 200 steps to 201 with both at 5. Text that is no number counts as the minimum before
  // the step, so "abc" with a minimum of 10 gives 11. The largest int stays as it is instead of
  // overflowing.
  struct {
    const char* Name;
    int Min, Max, Increment;
    std::string Start;
    Word Key;
    std::string Expect;
  } Ints[] = {
      {"up", 0, 100, 1, "5", VK_UP, "6"},
      {"page up", 0, 100, 1, "5", VK_PRIOR, "6"},
      {"down", 0, 100, 1, "5", VK_DOWN, "4"},
      {"page down", 0, 100, 1, "5", VK_NEXT, "4"},
      {"increment", 0, 100, 5, "3", VK_UP, "8"},
      {"at the top", 0, 100, 1, "100", VK_UP, "100"},
      {"past the top", 0, 100, 5, "98", VK_UP, "100"},
      {"at the bottom", 0, 100, 1, "0", VK_DOWN, "0"},
      {"equal limits mean none", 5, 5, 1, "200", VK_UP, "201"},
      {"equal limits, below", 5, 5, 1, "-1", VK_DOWN, "-2"},
      {"unconvertible text starts at the minimum", 10, 20, 1, "abc", VK_UP, "11"},
      {"no wrap at the end of the range", 0, 0, 1, "2147483647", VK_UP, "2147483647"},
  };
  // Each case sets both limits and the increment before its text, so nothing of the previous case
  // remains.
  for (const auto& C : Ints) {
    E->SetMinValue(C.Min);
    E->SetMaxValue(C.Max);
    E->SetIncrement(C.Increment);
    E->SetText(C.Start);
    Key(C.Key);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
  }

  E->SetSpinType(sptFloat);
  // The increment set for the integers does not count here: floats step by 0.1. A precision of 0
  // writes as few decimals as needed, while 2 pads 1.1 to "1.10". 99.95 would become 100.05 and is
  // held at 100.
  struct {
    const char* Name;
    double Min, Max;
    int Precision;
    std::string Start;
    Word Key;
    std::string Expect;
  } Floats[] = {
      {"shortest form", 0, 100, 0, "0.2", VK_UP, "0.3"},
      {"fixed decimals", 0, 100, 2, "1", VK_UP, "1.10"},
      {"down", 0, 100, 0, "1", VK_DOWN, "0.9"},
      {"top", 0, 100, 0, "99.95", VK_UP, "100"},
      {"bottom", 0, 100, 0, "0.05", VK_DOWN, "0"},
      {"equal limits mean none", 3, 3, 0, "-4", VK_DOWN, "-4.1"},
      {"unconvertible text starts at the minimum", 2, 9, 0, "x", VK_UP, "2.1"},
  };
  for (const auto& C : Floats) {
    E->SetMinFloatValue(C.Min);
    E->SetMaxFloatValue(C.Max);
    E->SetPrecision(C.Precision);
    E->SetText(C.Start);
    Key(C.Key);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
  }
}

TEST_F(SpinTest, DateStepsThePartUnderTheCaret) {
  TAsgSpinEdit* E = Make(sptDate);
  // The separators before the caret decide which part steps; right before a separator it is still
  // the part to the left. A step carries over, so a month up from 12/31/2007 gives 1/31/2008. A
  // month step shortens the day when needed: 3/31/2008 down becomes 2/29/2008.
  struct {
    const char* Name;
    const char* Format;
    char Sep;
    std::string Start;
    int Caret;
    Word Key;
    std::string Expect;
  } Cases[] = {
      {"month first: month", "m/d/yyyy", '/', "12/31/2007", 0, VK_UP, "1/31/2008"},
      {"month first: day", "m/d/yyyy", '/', "12/31/2007", 4, VK_UP, "1/1/2008"},
      {"month first: year", "m/d/yyyy", '/', "12/31/2007", 8, VK_UP, "12/31/2008"},
      {"month keeps the day in the month", "m/d/yyyy", '/', "3/31/2008", 0, VK_DOWN, "2/29/2008"},
      {"caret right before a separator", "m/d/yyyy", '/', "12/31/2007", 2, VK_UP, "1/31/2008"},
      {"day first: day", "d.m.yyyy", '.', "31.12.2007", 1, VK_UP, "1.1.2008"},
      {"day first: month", "d.m.yyyy", '.', "31.12.2007", 3, VK_UP, "31.1.2008"},
      {"day first: year down", "d.m.yyyy", '.', "31.12.2007", 7, VK_DOWN, "31.12.2006"},
  };
  for (const auto& C : Cases) {
    FormatSettings.ShortDateFormat = C.Format;
    FormatSettings.DateSeparator = C.Sep;
    Place(E, C.Start, C.Caret);
    Key(C.Key);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    // The order follows from the format; in this table the formats that start with the month are
    // the ones with a slash.
    EXPECT_EQ(E->GetMonthFirst(), C.Sep == '/') << C.Name;
  }
  ResetFormatSettings();
  // The caret stays where it was, so the same part steps again.
  Place(E, "12/31/2007", 8);
  Key(VK_UP);
  EXPECT_EQ(E->GetSelStart(), 8);

  // 29 February into a year without it: the error reaches the caller, the text stays.
  Place(E, "2/29/2008", 7);
  // Caret 7 is in the year, and 2/29/2009 does not exist. Unlike a month step, a year step does
  // not shorten the day. UpClick is called directly so that the exception arrives at EXPECT_THROW.
  EXPECT_THROW(E->UpClick(E), EConvertError);
  EXPECT_EQ(E->GetText(), "2/29/2008");

  // Limits, and the empty text as today.
  E->SetMinDateValue(EncodeDate(2008, 1, 1));
  E->SetMaxDateValue(EncodeDate(2008, 12, 31));
  // A day up would give 1/1/2009, past the maximum, so the date stays.
  Place(E, "12/31/2008", 4);
  Key(VK_UP);
  EXPECT_EQ(E->GetText(), "12/31/2008");
  E->SetText("");
  // A TDateTime counts in days, so the tolerance is one day and the time of day does not matter.
  EXPECT_NEAR(E->GetDateValue(), Now(), 1.0);
  E->SetText("not a date");
  EXPECT_EQ(E->GetDateValue(), EncodeDate(2008, 1, 1));
}

TEST_F(SpinTest, TimeStepsWrapAroundMidnight) {
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  TAsgSpinEdit* E = Make(sptTime);
  // A step carries into the larger parts and the whole wraps within one day: a minute up from
  // 23:59:00 gives 00:00:00, and a second up from 10:00:59 gives 10:01:00. A caret at the very
  // end, 8, still means the seconds.
  struct {
    const char* Name;
    std::string Start;
    int Caret;
    Word Key;
    std::string Expect;
  } Cases[] = {
      {"hour down past midnight", "00:30:00", 0, VK_DOWN, "23:30:00"},
      {"hour up past midnight", "23:30:00", 1, VK_UP, "00:30:00"},
      {"minute", "23:59:00", 3, VK_UP, "00:00:00"},
      {"second down", "00:00:00", 6, VK_DOWN, "23:59:59"},
      {"second up", "10:00:59", 8, VK_UP, "10:01:00"},
  };
  for (const auto& C : Cases) {
    Place(E, C.Start, C.Caret);
    Key(C.Key);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
  }
  E->SetText("nonsense");
  // Text that is no time reads as 0, which is midnight.
  EXPECT_EQ(E->GetTimeValue(), 0);
}

TEST_F(SpinTest, KindChangeRewritesTheTextAndReadOnlyRefusesSteps) {
  TAsgSpinEdit* E = Make(sptFloat);
  E->SetText("2.5");
  E->SetSpinType(sptNormal);
  EXPECT_EQ(E->GetText(), "0");  // "2.5" is no integer: the minimum
  E->SetText("42");
  E->SetSpinType(sptFloat);
  E->SetPrecision(3);
  // The new precision is applied to the text at once, without a step or a loss of focus.
  EXPECT_EQ(E->GetText(), "42.000");
  E->SetReadOnly(true);
  Key(VK_UP);
  EXPECT_EQ(E->GetText(), "42.000");
}

TEST_F(SpinTest, LeavingTheEditPutsTheValueInItsLimits) {
  TAsgSpinEdit* E = Make();
  auto* Next = new TEdit(Form);
  Next->SetParent(Form);
  Next->SetBounds(10, 60, 80, 21);
  E->SetText("500");
  // SetText accepts 500 as it is; only the loss of focus brings it down to the default maximum of
  // 100.
  Next->SetFocus();
  Pump();
  EXPECT_EQ(E->GetText(), "100");
  // Enter as Tab moves on to the next control.
  E->SetReturnIsTab(true);
  E->SetFocus();
  Pump();
  // The 7 lies within the limits, so leaving the edit must not change it.
  E->SetText("7");
  E->SetSelStart(1);
  Key(VK_RETURN);
  EXPECT_TRUE(Next->Focused());
  EXPECT_EQ(E->GetText(), "7");
}

// ---- The buttons ----

TEST_F(SpinTest, HeldButtonRepeatsAfter400AndThenEvery100Milliseconds) {
  TAsgSpinEdit* E = Make();
  E->SetMaxValue(1000);
  TAdvTimerSpeedButton* Up = E->GetButton()->GetUpButton();
  // The advances add up to 0, 399, 400, 499, 500 and 700 milliseconds. The press itself does not
  // step; the first step comes at 400 and the next at 500. The last advance covers two intervals,
  // 600 and 700, and both steps must happen.
  struct {
    DWORD Advance;
    const char* Expect;
  } Steps[] = {{0, "0"}, {399, "0"}, {1, "1"}, {99, "1"}, {1, "2"}, {200, "4"}};
  Press(Up, 5, 3);
  for (auto S : Steps) {
    AdvanceTestClock(S.Advance);
    EXPECT_EQ(E->GetText(), S.Expect) << "after +" << S.Advance;
  }
  // Releasing over the button is the click of the release.
  Release(Up, 5, 3);
  EXPECT_EQ(E->GetText(), "5");
  AdvanceTestClock(1000);
  EXPECT_EQ(E->GetText(), "5");

  // A short press steps once; dragged off before the release it does not repeat nor click.
  Click(Up, 5, 3);
  EXPECT_EQ(E->GetText(), "6");
  TAdvTimerSpeedButton* Down = E->GetButton()->GetDownButton();
  // Had the pointer stayed on the button, 700 milliseconds would have brought four steps, at 400,
  // 500, 600 and 700.
  Press(Down, 5, 3);
  MoveTo(Form, 300, 200);
  AdvanceTestClock(700);
  Release(Form, 300, 200);
  EXPECT_EQ(E->GetText(), "6");
}

// Lets the first up click through and throws on the second, before the inherited step, so the text
// keeps the value of the first. Clicks also counts the refused call, which shows whether the
// repeat went on.
class TFailingSpin : public TAsgSpinEdit {
 public:
  using TAsgSpinEdit::TAsgSpinEdit;
  int Clicks = 0;
  void UpClick(TObject* Sender) override {
    if (++Clicks == 2) throw EInvalidOperation("step refused");
    TAsgSpinEdit::UpClick(Sender);
  }
};

TEST_F(SpinTest, AnErrorInARepeatedClickStopsTheRepeat) {
  auto* E = new TFailingSpin(Form);
  E->SetParent(Form);
  E->SetBounds(10, 10, 120, 21);
  ShowForm();
  std::vector<std::string> Errors;
  // An error raised in the repeat timer has no caller in the test to catch it; it arrives at the
  // application's handler, which collects the messages.
  Application->OnException = [&](TObject*, const Exception& X) { Errors.push_back(X.Message); };
  TAdvTimerSpeedButton* Up = E->GetButton()->GetUpButton();
  Press(Up, 5, 3);
  AdvanceTestClock(400);
  EXPECT_EQ(E->GetText(), "1");
  AdvanceTestClock(100);
  EXPECT_EQ(Errors, std::vector<std::string>{"step refused"});
  EXPECT_FALSE(Up->GetRepeatTimer()->GetEnabled());
  // A timer still running would click five more times in this span, but the count stays at 2.
  AdvanceTestClock(500);
  EXPECT_EQ(E->Clicks, 2);
  // The release is away from the button, so it adds no click of its own.
  Release(Form, 300, 200);
}

TEST_F(SpinTest, SpinButtonLayoutGlyphsAndKeys) {
  TAsgSpinEdit* E = Make();
  TAsgSpinButton* B = E->GetButton();
  // Placed inside the client edge, the edit text stopping before it.
  EXPECT_EQ(B->GetBoundsRect(), Rect(E->GetWidth() - 15 - 5, 0, E->GetWidth() - 5, E->GetHeight() - 5));
  EXPECT_EQ(E->GetFormatRect().Right, E->GetClientWidth() - 15 - 2);
  EXPECT_EQ(B->GetUpButton()->GetBoundsRect(), Rect(0, 0, 15, B->GetHeight() / 2));
  // The lower button starts one pixel above the end of the upper one, so the two share a row.
  EXPECT_EQ(B->GetDownButton()->GetTop(), B->GetHeight() / 2 - 1);
  EXPECT_EQ(B->GetDownButton()->GetBoundsRect().Bottom, B->GetHeight());

  E->SetDirection(spHorizontal);
  EXPECT_EQ(B->GetWidth(), 20);
  EXPECT_EQ(B->GetUpButton()->GetArrowKind(), arRight);
  EXPECT_EQ(B->GetDownButton()->GetArrowKind(), arLeft);
  EXPECT_EQ(B->GetDownButton()->GetLeft(), 0);
  EXPECT_EQ(B->GetUpButton()->GetLeft(), 11);
  E->SetDirection(spVertical);
  EXPECT_EQ(B->GetWidth(), 15);
  EXPECT_EQ(B->GetUpButton()->GetArrowKind(), arUp);

  // No bitmap brings the built-in arrow back, one image.
  TBitmap Two;
  Two.SetWidth(20);
  Two.SetHeight(10);
  B->SetDownGlyph(&Two);
  B->SetDownNumGlyphs(2);
  EXPECT_EQ(B->GetDownNumGlyphs(), 2);
  // Passing no bitmap must also put the image count back from 2 to 1, or the single arrow would be
  // split in two.
  B->SetDownGlyph(nullptr);
  EXPECT_EQ(B->GetDownNumGlyphs(), 1);
  TBitmap Builtin;
  Builtin.LoadFromResourceName("AsgSpinDown");
  EXPECT_EQ(B->GetDownGlyph()->GetWidth(), Builtin.GetWidth());

  // A spin button on its own: the arrow keys click and move the focus rectangle.
  auto* Alone = new TAsgSpinButton(Form);
  Alone->SetParent(Form);
  Alone->SetBounds(200, 10, 15, 25);
  Alone->SetTabStop(true);
  std::vector<std::string> Log;
  // The sender must be the spin button itself, not the inner button that was clicked.
  Alone->OnUpClick = [&](TObject* S) { Log.push_back(S == Alone ? "up" : "?"); };
  Alone->OnDownClick = [&](TObject* S) { Log.push_back(S == Alone ? "down" : "?"); };
  Alone->SetFocus();
  Pump();
  EXPECT_TRUE(Alone->GetUpButton()->ButtonFlags.Contains(bfFocusRect));
  Key(VK_DOWN);
  Key(VK_SPACE);
  Key(VK_UP);
  // Down clicks the lower button and moves the focus there, so Space clicks that one again; Up
  // then clicks the upper button and takes the focus back.
  EXPECT_EQ(Log, (std::vector<std::string>{"down", "down", "up"}));
  EXPECT_EQ(Alone->GetFocusedButton(), Alone->GetUpButton());
  EXPECT_FALSE(Alone->GetDownButton()->ButtonFlags.Contains(bfFocusRect));

  // A removed focus control is forgotten.
  auto* Target = new TEdit(Form);
  Alone->SetFocusControl(Target);
  // The spin button does not own its focus control, so it must drop the pointer when the control
  // is destroyed.
  delete Target;
  EXPECT_EQ(Alone->GetFocusControl(), nullptr);
}

TEST_F(SpinTest, PressingAButtonFocusesTheEdit) {
  TAsgSpinEdit* E = Make();
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 60, 80, 21);
  Other->SetFocus();
  Pump();
  // The edit is at its minimum of 0, so the click changes the focus but not the text.
  Click(E->GetButton()->GetDownButton(), 5, 4);
  EXPECT_TRUE(E->Focused());
  EXPECT_EQ(E->GetText(), "0");  // at the minimum already
}

}  // namespace

namespace {

TEST_F(SpinTest, LoadingShowsTheStoredDateAndTime) {
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  struct {
    TAsgSpinType Kind;
    TDateTime Stored;
    const char* Expect;
  } Cases[] = {
      {sptDate, EncodeDate(2009, 2, 28), "2/28/2009"},
      {sptTime, EncodeTime(7, 5, 9, 0), "07:05:09"},
  };
  for (auto C : Cases) {
    // Make is not used, because the properties have to be set between BeginLoading and EndLoading.
    auto* E = new TAsgSpinEdit(Form);
    E->BeginLoading();
    E->SetParent(Form);
    E->SetSpinType(C.Kind);
    // While loading the values are only kept; the text follows once loading ends.
    if (C.Kind == sptDate) E->SetDateValue(C.Stored);
    else E->SetTimeValue(C.Stored);
    // The text set last during loading must not win: EndLoading replaces this "0" with the stored
    // date or time.
    E->SetText("0");
    E->EndLoading();
    EXPECT_EQ(E->GetText(), C.Expect);
    delete E;
  }
}

TEST_F(SpinTest, EditAlignChoosesTheTextAlignmentStyle) {
  TAsgSpinEdit* E = Make();
  E->SetText("12");
  // Left alignment has no style bit of its own, so 0 is expected under the mask of the other two.
  struct {
    TEditAlign Align;
    DWORD Expect;
  } Cases[] = {{eaRight, ES_RIGHT}, {eaCenter, ES_CENTER}, {eaLeft, 0}};
  for (auto C : Cases) {
    E->SetEditAlign(C.Align);
    // The handle is asked for in every round, because a change of alignment makes a new window and
    // an earlier handle would be stale.
    auto Style = static_cast<DWORD>(GetWindowLongPtr(E->GetHandle(), GWL_STYLE));
    EXPECT_EQ(Style & static_cast<DWORD>(ES_RIGHT | ES_CENTER), C.Expect) << C.Align;
    EXPECT_TRUE(Style & ES_MULTILINE);
    EXPECT_EQ(E->GetText(), "12");
  }
  // The buttons are still in place after the window was made again.
  EXPECT_EQ(E->GetButton()->GetLeft(), E->GetWidth() - 15 - 5);
}

}  // namespace
