/*
 * Exercises TASGComboBox on a real form and the cell checker that corrects and marks text around
 * validation. The combo tests share one form: they place a combo on it, change properties or move
 * the pointer, then read properties back or sample pixels, so the form must be shown and messages
 * pumped before a pixel or focus check means anything. The checker tests need no window: they pass
 * a string through CheckCellText and compare the text the validator saw, the final text and the
 * order of the calls.
 */
#include <gtest/gtest.h>

#include "grid/asgcheck.h"
#include "grid/asgcombo.h"
#include "grid/editors/EditorTestSupport.h"

namespace {

constexpr TColor kParentColor = 0x00C0E0C0;  // a pale green no system colour shares

// Combos are created with Form as owner and parent, so the tests never delete them.
class ComboTest : public EditorTest {
 protected:
  // Colours the form before anything is drawn, so a pixel equal to kParentColor shows that the
  // parent's colour came through. It also shows the form, which makes it unsuitable for a test
  // that needs a combo without a window.
  TASGComboBox* Make(TComboBoxStyle Style = csDropDown, int Left = 10) {
    Form->SetColor(kParentColor);
    auto* C = new TASGComboBox(Form);
    C->SetParent(Form);
    C->SetStyle(Style);
    C->SetBounds(Left, 10, 150, 21);
    C->GetItems()->Add("one");
    C->GetItems()->Add("two");
    ShowForm();
    return C;
  }
  // Left edge of the drawn button border, in window coordinates.
  static int ButtonBorderLeft(TASGComboBox* C) { return C->GetClientWidth() - C->GetButtonWidth() - 2; }
};

TEST_F(ComboTest, PropertiesKeepTheirRanges) {
  TASGComboBox* C = Make();
  EXPECT_EQ(C->GetButtonWidth(), GetSystemMetrics(SM_CXVSCROLL) + 4);
  EXPECT_TRUE(C->GetFlat());
  EXPECT_FALSE(C->GetEtched());
  EXPECT_EQ(C->GetDropWidth(), 0);
  // The rows run in order on one combo, and a width out of range leaves the previous one standing:
  // 13 keeps the starting 21, while 33 and -1 keep the 32 set just before. 14 and 32 are the
  // accepted ends. The 21 in the first row is the default, so it relies on a scroll bar 17 pixels
  // wide.
  struct {
    int Set, Expect;
  } Widths[] = {{13, 21}, {14, 14}, {32, 32}, {33, 32}, {-1, 32}, {20, 20}};
  for (auto W : Widths) {
    C->SetButtonWidth(W.Set);
    EXPECT_EQ(C->GetButtonWidth(), W.Expect) << W.Set;
  }
  // The number holds one version part per byte, high byte first: 0x01020001 reads 1.2.0.1. Setting
  // the text changes nothing.
  EXPECT_EQ(C->GetVersionNumber(), 0x01020001u);
  EXPECT_EQ(C->GetVersion(), "1.2.0.1");
  C->SetVersion("9.9.9.9");
  EXPECT_EQ(C->GetVersion(), "1.2.0.1");
  // Flat and Ctl3D are opposites: setting one flips the other.
  C->SetFlat(false);
  EXPECT_TRUE(C->GetCtl3D());
  C->SetFlat(true);
  EXPECT_FALSE(C->GetCtl3D());
}

TEST_F(ComboTest, DropWidthReachesTheListOnlyWhenPositive) {
  // Built by hand because Make shows the form, which would create the window and defeat the
  // HandleAllocated check below.
  auto* C = new TASGComboBox(Form);
  C->SetParent(Form);
  C->SetBounds(10, 10, 120, 21);
  C->GetItems()->Add("one");
  // Zero and negative widths are stored as given, yet no window is created to pass them on.
  for (int W : {0, -40}) {
    C->SetDropWidth(W);
    EXPECT_EQ(C->GetDropWidth(), W);
    EXPECT_EQ(C->GetDroppedWidth(), 0);
  }
  EXPECT_FALSE(C->HandleAllocated());
  // A positive width creates the window to send it.
  C->SetDropWidth(260);
  EXPECT_TRUE(C->HandleAllocated());
  EXPECT_EQ(C->GetDroppedWidth(), 260);
  ShowForm();
  C->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(C->GetDroppedDown());
  // Measures the list window itself: 260 is wider than the 120 of the combo, so the width cannot
  // have come from the control.
  TRect LR;
  GetWindowRect(C->GetListHandle(), &LR);
  EXPECT_EQ(LR.Width(), 260);
  C->SetDroppedDown(false);
}

TEST_F(ComboTest, DisabledFlatComboShowsItsParentsColour) {
  TASGComboBox* Own = Make(csDropDown, 10);
  auto* Inherits = new TASGComboBox(Form);
  Inherits->SetParent(Form);
  Inherits->SetParentColor(true);
  ASSERT_EQ(Inherits->GetColor(), kParentColor);

  // Disabling swaps in the parent's colour and sets the parent-colour flag; enabling must bring
  // back both the yellow and the cleared flag.
  Own->SetColor(clYellow);
  Own->SetEnabled(false);
  EXPECT_EQ(Own->GetColor(), kParentColor);
  EXPECT_TRUE(Own->GetParentColor());
  Own->SetEnabled(true);
  EXPECT_EQ(Own->GetColor(), clYellow);
  EXPECT_FALSE(Own->GetParentColor());

  // The parent-colour flag survives the round trip too.
  Inherits->SetEnabled(false);
  Inherits->SetEnabled(true);
  EXPECT_TRUE(Inherits->GetParentColor());
  // Recolouring the form proves that the combo really follows its parent again, beyond what the
  // flag reports.
  Form->SetColor(clAqua);
  EXPECT_EQ(Inherits->GetColor(), clAqua);

  // A combo that paints as the framework does keeps its colour.
  auto* Plain = new TASGComboBox(Form);
  Plain->SetParent(Form);
  Plain->SetFlat(false);
  Plain->SetColor(clYellow);
  Plain->SetEnabled(false);
  EXPECT_EQ(Plain->GetColor(), clYellow);
}

TEST_F(ComboTest, FlatBorderFollowsHoverAndFocus) {
  TASGComboBox* C = Make();
  C->SetColor(clWhite);
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 100, 100, 21);
  // Focus alone makes the border hot, so it has to sit elsewhere before the cold border is
  // sampled.
  Other->SetFocus();
  Pump();
  // Not hot: two rings of the parent's colour replace the sunken client edge.
  EXPECT_EQ(WindowPixel(C, 0, 10), kParentColor);
  EXPECT_EQ(WindowPixel(C, 1, 10), kParentColor);

  // Hover without FocusBorder changes nothing but the flag.
  MoveTo(C, 20, 8);
  EXPECT_TRUE(C->GetMouseInControl());
  EXPECT_EQ(WindowPixel(C, 1, 10), kParentColor);

  C->SetFocusBorder(true);
  // The pointer leaves and comes back so that the hover starts afresh with FocusBorder on.
  MoveTo(Form, 300, 200);
  EXPECT_FALSE(C->GetMouseInControl());
  MoveTo(C, 20, 8);
  // Hot: a sunken outer edge, then a ring of button face, then one of the control's colour.
  EXPECT_EQ(WindowPixel(C, 0, 10), Sys(clBtnShadow));
  EXPECT_EQ(WindowPixel(C, 1, 10), Sys(clBtnFace));
  EXPECT_EQ(WindowPixel(C, 2, 10), clWhite);
  MoveTo(Form, 300, 200);
  EXPECT_EQ(WindowPixel(C, 1, 10), kParentColor);

  // Focus alone makes it hot as well.
  C->SetFocus();
  Pump();
  EXPECT_EQ(WindowPixel(C, 1, 10), Sys(clBtnFace));
}

TEST_F(ComboTest, MouseStateOnlyFollowsWhileEnabledAndAutoFocusTakesFocus) {
  TASGComboBox* C = Make();
  MoveTo(C, 20, 8);
  ASSERT_TRUE(C->GetMouseInControl());
  C->SetEnabled(false);
  MoveTo(Form, 300, 200);
  EXPECT_TRUE(C->GetMouseInControl());  // kept until a leave while enabled
  C->SetEnabled(true);

  // The edit takes the focus first, so the combo can gain it below only through the pointer
  // entering with AutoFocus on.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 100, 100, 21);
  Pump();
  Other->SetFocus();
  Pump();
  C->SetAutoFocus(true);
  MoveTo(C, 20, 8);
  EXPECT_TRUE(C->Focused());
}

TEST_F(ComboTest, ButtonBorderIsRaisedOrEtchedOnlyForLeftToRightDropDowns) {
  TASGComboBox* C = Make(csDropDownList);
  // With a client width of 150 and a button of 21, the sampled column is 150 - 21 - 2 = 127.
  int X = ButtonBorderLeft(C);
  int Y = C->GetHeight() / 2;
  TColor Raised = WindowPixel(C, X, Y);
  EXPECT_EQ(Raised, Sys(clBtnFace));
  C->SetEtched(true);
  EXPECT_EQ(WindowPixel(C, X, Y), Sys(clBtnShadow));

  // Right to left: background filled, but neither button nor its border.
  C->SetBiDiMode(bdRightToLeft);
  C->Invalidate();
  EXPECT_NE(WindowPixel(C, X, Y), Sys(clBtnShadow));

  TASGComboBox* Simple = Make(csSimple, 200);
  // Make gives a height of 21; the simple style shows its list permanently and needs the extra
  // height.
  Simple->SetBounds(200, 10, 150, 120);
  Simple->SetEtched(true);
  EXPECT_NE(WindowPixel(Simple, ButtonBorderLeft(Simple), 10), Sys(clBtnShadow));
}

TEST_F(ComboTest, NonFlatComboPaintsAsTheFrameworkDoes) {
  Form->SetColor(kParentColor);
  auto* Focus = new TEdit(Form);  // keeps the focus away from both combos
  Focus->SetParent(Form);
  Focus->SetBounds(200, 10, 80, 21);
  auto* Framework = new TComboBox(Form);
  Framework->SetParent(Form);
  Framework->SetBounds(10, 10, 150, 21);
  auto* Ours = new TASGComboBox(Form);
  Ours->SetParent(Form);
  Ours->SetFlat(false);
  Ours->SetBounds(10, 60, 150, 21);
  // The casts give both pointers one type, which the braced list needs. Same item, size and focus
  // state leave the painting as the only possible difference.
  for (auto* C : {static_cast<TCustomComboBox*>(Framework), static_cast<TCustomComboBox*>(Ours)}) {
    C->GetItems()->Add("alpha");
    C->SetItemIndex(0);
  }
  ShowForm();
  TShot Shot(Form);
  // ASSERT stops at the first differing pixel instead of reporting thousands.
  for (int Y = 0; Y < Framework->GetHeight(); ++Y)
    for (int X = 0; X < Framework->GetWidth(); ++X)
      ASSERT_EQ(Shot.At(Framework, X, Y), Shot.At(Ours, X, Y)) << X << "," << Y;
}

// ---- Cell checker ----

class TLogChecker : public TAdvStringGridCheck {
 public:
  using TAdvStringGridCheck::TAdvStringGridCheck;
  // One list for both kinds of call, so their order is checked along with their arguments.
  std::vector<std::string> Log;
  // Changes just the one word "teh", which lets a case tell corrected text from untouched text.
  std::string Correct(int ACol, int ARow, const std::string& S) override {
    Log.push_back("correct " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + S);
    return S == "teh" ? "the" : S;
  }
  std::string MarkError(int ACol, int ARow, const std::string& S) override {
    Log.push_back("mark " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + S);
    return "<e>" + S + "</e>";
  }
};

TEST(CellCheckerTest, CorrectsBeforeAndMarksAfterValidation) {
  // Seen is the text handed to the validator and Result the text left afterwards. With both
  // options on, "teh" is corrected to "the", validated as "the", then marked as "<e>the</e>". A
  // refusal by the validator does not prevent marking.
  struct {
    const char* Name;
    bool AutoCorrect, AutoMark, Valid;
    std::string Seen, Result;
    std::vector<std::string> Log;
  } Cases[] = {
      {"neither: never called", false, false, true, "teh", "teh", {}},
      {"correct only", true, false, true, "the", "the", {"correct 2,3 teh"}},
      {"mark only", false, true, true, "teh", "<e>teh</e>", {"mark 2,3 teh"}},
      {"both", true, true, true, "the", "<e>the</e>", {"correct 2,3 teh", "mark 2,3 the"}},
      {"marked when invalid too", false, true, false, "teh", "<e>teh</e>", {"mark 2,3 teh"}},
  };
  for (const auto& C : Cases) {
    // A new checker for each case starts with an empty log.
    TLogChecker Checker(nullptr);
    Checker.SetAutoCorrect(C.AutoCorrect);
    Checker.SetAutoMarkError(C.AutoMark);
    std::string Value = "teh", Seen;
    bool Valid = CheckCellText(&Checker, 2, 3, Value, [&](std::string& V) {
      Seen = V;
      return C.Valid;
    });
    EXPECT_EQ(Valid, C.Valid) << C.Name;
    EXPECT_EQ(Seen, C.Seen) << C.Name;
    EXPECT_EQ(Value, C.Result) << C.Name;
    EXPECT_EQ(Checker.Log, C.Log) << C.Name;
  }
}

TEST(CellCheckerTest, BaseCheckerLeavesTextAsItWas) {
  TAdvStringGridCheck Base(nullptr);
  EXPECT_FALSE(Base.GetGotoCell() || Base.GetAutoCorrect() || Base.GetAutoMarkError() || Base.GetUseCorrect() ||
               Base.GetUseMarkError());
  Base.SetAutoCorrect(true);
  Base.SetAutoMarkError(true);
  std::string Value = "anything";
  // Without a validator the text counts as valid.
  EXPECT_TRUE(CheckCellText(&Base, 0, 0, Value, nullptr));
  EXPECT_EQ(Value, "anything");
  EXPECT_EQ(Base.Correct(1, 1, "x y"), "x y");
  EXPECT_EQ(Base.MarkError(1, 1, "x y"), "x y");
  // No checker: the text is validated as it stands.
  Value = "teh";
  // The validator's refusal is passed back even when there is no checker, and "teh" stays
  // uncorrected.
  EXPECT_FALSE(CheckCellText(nullptr, 0, 0, Value, [](std::string& V) { return V == "the"; }));
  EXPECT_EQ(Value, "teh");
}

}  // namespace
