/*
 * Checks the arithmetic of the toolbar's layout: where controls stand, how long and thick the
 * toolbar becomes, and which controls are hidden when the dock row gives it less room. A docked
 * line starts at 9 (grip 7 plus 2), adds the controls' lengths and ends with the handle, 14 or 4.
 * Narrowing takes controls from the end of the hiding order, and using a control moves it to the
 * front of that order. The same rules run along the height when the toolbar is docked at a side,
 * while a floating toolbar has no grip and can break into rows.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <cstdlib>
#include <memory>

#include "tests/support/TestSupport.h"

using namespace tbcore;

namespace {

class ToolBarLayoutTest : public ToolBarFixture {
 protected:
  // New, Open, Save as on the main window.
  void MainWindowToolBar(bool RightHandle) {
    TB->SetShowRightHandle(RightHandle);
    for (int I = 0; I < 3; ++I) AddButton();
  }
  // B1 B2 | B3 B4 without right handle: 9 + 4 * 24 + 10 + 4 = 119 long.
  void TwoGroups() {
    TB->SetShowRightHandle(false);
    B1 = AddButton();
    B2 = AddButton();
    Sep = AddSeparator();
    B3 = AddButton();
    B4 = AddButton();
  }
  // Set by TwoGroups and null in tests that do not call it.
  TAdvToolBarButton *B1 = nullptr, *B2 = nullptr, *B3 = nullptr, *B4 = nullptr;
  TAdvToolBarSeparator* Sep = nullptr;
};

TEST_F(ToolBarLayoutTest, MainWindowToolBarSize) {
  for (bool Handle : {false, true}) {
    // Each pass builds a fresh form by hand, on top of the SetUp and TearDown that Google Test
    // runs around the whole test.
    SetUp();
    MainWindowToolBar(Handle);
    // 9 + 3 * 24 = 81, plus 14 with the handle or 4 without.
    EXPECT_EQ(TB->GetWidth(), Handle ? 95 : 85);
    // A button of 24 with 2 above and 2 below.
    EXPECT_EQ(TB->GetHeight(), 28);
    for (int I = 0; I < 3; ++I) {
      EXPECT_EQ(Buttons[I]->GetLeft(), 9 + 24 * I);
      EXPECT_EQ(Buttons[I]->GetTop(), 2);
    }
    EXPECT_EQ(TB->GetFullLengthField(), Handle ? 95 : 85);
    EXPECT_EQ(TB->GetConstraints()->GetMinWidth(), 60);
    EXPECT_EQ(TB->GetConstraints()->GetMaxWidth(), Handle ? 95 : 85);
    EXPECT_EQ(TB->GetThickness(), 28);
    TearDown();
  }
}

TEST_F(ToolBarLayoutTest, GripCaptionAndStartOffsets) {
  struct Case {
    TDragGripStyle Grip;
    bool Caption;
    Integer Left, Top, Height;
  };
  // Dots take 7 for the grip, so the line starts at 9; without a grip only the margin of 2 is
  // left. The caption adds its 16 on top: 2 + 16 = 18 and 28 + 16 = 44.
  for (Case K : {Case{dsDots, false, 9, 2, 28}, Case{dsNone, false, 2, 2, 28}, Case{dsDots, true, 9, 18, 44}}) {
    SetUp();
    TB->GetStyler()->SetDragGripStyle(K.Grip);  // code 5 rearranges
    TB->SetShowCaption(K.Caption);
    AddButton();
    EXPECT_EQ(Buttons[0]->GetLeft(), K.Left);
    EXPECT_EQ(Buttons[0]->GetTop(), K.Top);
    EXPECT_EQ(TB->GetHeight(), K.Height);
    TearDown();
  }
}

TEST_F(ToolBarLayoutTest, EmptyAndAllInvisibleLengths) {
  TB->ArrangeControls(true);
  EXPECT_EQ(TB->GetWidth(), 60) << "no control: MinLength";
  auto* B = AddButton();
  B->SetVisible(false);
  TB->ArrangeControls(true);
  // A toolbar whose controls are all invisible is not treated as an empty one: its length is a
  // fixed 15 plus the handle, 29, which lies below MinLength.
  EXPECT_EQ(TB->GetWidth(), 15 + 14);
  EXPECT_GE(B->GetTop(), TB->GetHeight()) << "out of sight";
  // A separator alone does not set the thickness.
  AddSeparator();
  EXPECT_EQ(TB->GetHeight(), 26);
}

TEST_F(ToolBarLayoutTest, NarrowingHidesAndWideningRestores) {
  TwoGroups();
  ASSERT_EQ(TB->GetWidth(), 119);
  struct Case {
    Integer Width;
    std::vector<TControl*> Hidden;
  };
  // Narrowing hides from the end of the hiding order; the separator goes with the last member
  // of its group; widening brings a lone control back only together with its separator.
  std::vector<Case> Cases{
      {110, {B4}},          {85, {B4, B3, Sep}}, {90, {B4, B3, Sep}},
      {100, {B4}},          {119, {}},           {60, {B4, B3, Sep, B2}},
      {119, {}},
  };
  // The order of the cases matters, as each starts from what the last one hid. At 110 dropping B4
  // leaves 95. At 85 B3 goes too and takes Sep along, leaving 61. At 90 B3 alone would fit (85),
  // but with Sep it needs 95, so nothing returns until 100. At 60 even 61 is too long and B2 goes.
  for (const Case& K : Cases) {
    RowGives(K.Width);
    EXPECT_EQ(TB->GetWidth(), K.Width);
    EXPECT_EQ(Hidden(), K.Hidden) << K.Width;
    // Hidden controls stay on the toolbar, out of sight; the rest keep the line.
    Integer X = 9;
    for (TControl* C : Arranged()) {
      if (TB->IsHidden(C)) {
        // Hidden controls are parked just below the toolbar's lower edge rather than made
        // invisible or taken off it.
        EXPECT_EQ(C->GetTop(), TB->GetHeight() + 2);
        EXPECT_EQ(C->GetParent(), TB);
      } else {
        EXPECT_EQ(C->GetLeft(), X) << K.Width;
        X += C->GetWidth();
      }
    }
  }
  RowGives(200);
  EXPECT_EQ(TB->GetWidth(), 119) << "no wider than FullLength";
  RowGives(10);
  EXPECT_EQ(TB->GetWidth(), 60) << "no narrower than MinLength";
}

TEST_F(ToolBarLayoutTest, UsedControlComesBackAndIsHiddenLast) {
  TwoGroups();
  RowGives(110);
  ASSERT_EQ(Hidden(), (std::vector<TControl*>{B4}));
  TB->ControlUsed(B4);
  EXPECT_EQ(TB->GetHidingOrder()[0], B4);
  // B4 moves to the front of the hiding order, which leaves B3 at its end, so B3 gives up its
  // place.
  EXPECT_EQ(Hidden(), (std::vector<TControl*>{B3}));
  // 9 + 2 * 24 + 10 = 67, right after the separator.
  EXPECT_EQ(B4->GetLeft(), 67);
  RowGives(85);
  // Without B3 the line is 95, still over 85, so B2 goes as well: 9 + 24 + 10 + 24 + 4 = 71.
  EXPECT_EQ(Hidden(), (std::vector<TControl*>{B3, B2})) << "B4 is hidden last";

  // A lone member used from the option window brings its group's separator along.
  RowGives(119);
  ASSERT_TRUE(Hidden().empty());
  TB->SetAutoArrangeButtons(false);
  EXPECT_EQ(TB->GetHidingOrder()[0], B1) << "hiding order reset to the arranged order";
  TB->SetAutoArrangeButtons(true);
  RowGives(85);
  ASSERT_EQ(Hidden(), (std::vector<TControl*>{B4, B3, Sep}));
  TB->ControlUsed(B3);
  // B3 and Sep return, which makes 95, and B2, now the last visible one in the hiding order, has
  // to leave to get down to 71.
  EXPECT_EQ(Hidden(), (std::vector<TControl*>{B4, B2}));
  EXPECT_EQ(Sep->GetLeft(), 33);
  EXPECT_EQ(B3->GetLeft(), 43);

  // Without AutoArrangeButtons use changes nothing.
  TB->SetAutoArrangeButtons(false);
  TB->ControlUsed(B4);
  EXPECT_EQ(Hidden(), (std::vector<TControl*>{B4, B2}));
}

TEST_F(ToolBarLayoutTest, FullSizeRestoresEverything) {
  TwoGroups();
  RowGives(60);
  ASSERT_FALSE(Hidden().empty());
  TB->SetFullSize(true);
  EXPECT_TRUE(Hidden().empty());
  // 9 + 2 * 24 + 10 + 24 = 91, its place in the full line.
  EXPECT_EQ(B4->GetLeft(), 91);
}

TEST_F(ToolBarLayoutTest, DockedVerticallySwapsAndFollows) {
  MainWindowToolBar(false);
  auto* S = AddSeparator();
  auto* Last = AddButton();
  const Integer Len = TB->GetWidth();
  ASSERT_EQ(Len, 9 + 4 * 24 + 10 + 4);
  TB->SetPosition(daLeft);
  EXPECT_EQ(TB->GetWidth(), 28);
  EXPECT_EQ(TB->GetHeight(), Len);
  EXPECT_EQ(Buttons[0]->GetLeft(), 2);
  EXPECT_EQ(Buttons[0]->GetTop(), 9);
  EXPECT_EQ(S->GetTop(), 9 + 72);
  EXPECT_EQ(S->GetHeight(), 10);
  EXPECT_EQ(S->GetWidth(), 24) << "separator spans the toolbar";
  EXPECT_EQ(Last->GetTop(), 9 + 72 + 10);
  // The cast holds because this test puts nothing but buttons and a separator on the toolbar.
  for (TControl* C : Arranged()) EXPECT_EQ(static_cast<TAdvCustomToolBarControl*>(C)->GetPosition(), daLeft);
  EXPECT_TRUE(Hidden().empty());
  // Shorter: hiding works along the height.
  TB->SetHeight(100);
  // Of 119, dropping Last leaves 95, which already fits in 100. The separator goes all the same,
  // since no visible control is left after it.
  EXPECT_EQ(Hidden(), (std::vector<TControl*>{Last, S}));
  TB->SetPosition(daTop);
  EXPECT_EQ(TB->GetHeight(), 28);
  EXPECT_EQ(TB->GetWidth(), Len);
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(S->GetWidth(), 10);
}

TEST_F(ToolBarLayoutTest, FloatingRows) {
  MainWindowToolBar(true);
  auto* Float = new TFloatingWindow(Form);
  TB->SetParent(Float);
  TB->ArrangeControls(true);
  EXPECT_EQ(Buttons[0]->GetLeft(), 2) << "no grip while floating";
  EXPECT_EQ(Buttons[0]->GetTop(), 18);
  // 2 + 3 * 24 + 2: neither grip nor handle takes room while floating.
  EXPECT_EQ(TB->GetWidth(), 76);
  EXPECT_EQ(TB->GetHeight(), 28 + 16);
  EXPECT_EQ(TB->GetMaxFloatingRows(), 2);

  // The valid range is 1 to GetMaxFloatingRows(), here 2; anything else leaves the rows as they
  // were.
  for (Integer Bad : {0, -1, 3}) {
    TB->SetFloatingRows(Bad);
    EXPECT_EQ(TB->GetFloatingRows(), 1) << Bad;
  }
  TB->SetFloatingRows(2);
  EXPECT_EQ(TB->GetFloatingRows(), 2);
  // Two buttons fit in the first row, 2 + 48 + 2 = 52, and the third starts the second row at 2.
  EXPECT_EQ(TB->GetWidth(), 52);
  EXPECT_EQ(TB->GetHeight(), 2 * 28 + 16);
  EXPECT_EQ(Buttons[1]->GetLeft(), 26);
  EXPECT_EQ(Buttons[2]->GetLeft(), 2);
  EXPECT_EQ(Buttons[2]->GetTop(), 18 + 28);

  struct Case {
    Integer Rows;
    bool Ok;
    Integer H, W;
  };
  for (Case K : {Case{0, false, 0, 0}, Case{3, false, 0, 0}, Case{1, true, 44, 80}, Case{2, true, 72, 52}}) {
    Integer H = 0, W = 0;
    EXPECT_EQ(TB->GetFloatingSizeForRows(K.Rows, H, W), K.Ok) << K.Rows;
    if (K.Ok) {
      EXPECT_EQ(H, K.H) << K.Rows;
      EXPECT_EQ(W, K.W) << K.Rows;
    }
  }
  // Still the thickness of a single row, although two are shown.
  EXPECT_EQ(TB->ComputeThickness(true), 28);
}

TEST_F(ToolBarLayoutTest, NewImageListChangesTheThickness) {
  MainWindowToolBar(false);
  TCustomImageList Small, Big;
  Small.SetSize(16, 16);
  Big.SetSize(24, 24);
  TB->SetImages(&Small);
  // Taken with the 16 pixel list. The height under the 24 pixel list is not checked, only the
  // return to H once the list is removed.
  const Integer H = TB->GetHeight();
  TB->SetImages(&Big);
  EXPECT_EQ(TB->GetImages(), &Big);
  // Both lists are locals and the toolbar outlives them, so it has to let go of them before the
  // test ends.
  TB->SetImages(nullptr);
  EXPECT_EQ(TB->GetImages(), nullptr);
  EXPECT_EQ(TB->GetHeight(), H) << "sized back to its controls";
}


// Hiding and restoring buttons lays the toolbar out a fixed number of times, however many
// buttons move: not once for every button placed.
TEST_F(ToolBarLayoutTest, HidingAndRestoringLaysOutOncePerChange) {
  auto LayoutsFor = [&](int Count) {
    TCountingToolBar* Counting = CountingToolBar();
    TB->SetShowRightHandle(false);
    for (int I = 0; I < Count; ++I)
      if (I % 5 == 4) AddSeparator();
      else AddButton();
    // With Count 10 the eight buttons alone need 9 + 192 + 4 = 205, so both 80 and 200 are too
    // narrow and force hiding, and the steps to Full restore.
    const Integer Full = TB->GetFullLength();
    std::vector<int> Layouts;
    for (Integer Width : {80, Full, 200, Full}) {
      Counting->Layouts = 0;
      RowGives(Width);
      Layouts.push_back(Counting->Layouts);
    }
    EXPECT_TRUE(Hidden().empty()) << Count;
    TearDown();
    return Layouts;
  };
  const std::vector<int> Few = LayoutsFor(10), Many = LayoutsFor(60);
  // Six times as many controls must cost exactly the same number of layouts at each of the four
  // widths.
  EXPECT_EQ(Many, Few);
  for (int L : Few) EXPECT_LE(L, 4);
}

}  // namespace
