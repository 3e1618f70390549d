/*
 * Checks the option button in a toolbar's caption: its hover and press fades, its click event and
 * its hints. SetUp switches to the test clock, so the tests step the fades with AdvanceTestClock.
 * Mouse messages go straight to TB through Perform, at points taken from Opt. The results are read
 * both from the toolbar's fade fields and from the colour of one pixel.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

using namespace tbcore;

namespace {

class CaptionOptionTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    AddButton();
    TB->SetShowRightHandle(false);
    TB->SetShowCaption(true);
    Form->Show();
    Application->ProcessMessages();
    // Read last, once the caption is on and the messages are handled. Centre and CentrePixel rely
    // on it, so a test that moves the button has to read it again.
    Opt = TB->GetCaptionOptionRect();
  }
  LPARAM At(Integer X, Integer Y) { return MakeLParam(X, Y); }
  LPARAM Centre() { return At((Opt.Left + Opt.Right) / 2, (Opt.Top + Opt.Bottom) / 2); }
  TColor CentrePixel() {
    auto B = Shot(TB);
    // The middle column, but only two rows below the top edge.
    return B->GetCanvas()->GetPixels((Opt.Left + Opt.Right) / 2, Opt.Top + 2);
  }
  TRect Opt{};
};

// Entering fades the hot look in over five 40 ms steps, leaving fades it out again.
TEST_F(CaptionOptionTest, HoverFadesInAndOutInFortyMillisecondSteps) {
  ASSERT_GT(Opt.Width(), 0);
  const TColor Plain = CentrePixel();
  TB->Perform(WM_MOUSEMOVE, 0, Centre());
  EXPECT_TRUE(TB->CaptionOptionHot);
  std::vector<Integer> Seen;
  TColor Midway = clNone;
  for (int I = 0; I < 7; ++I) {
    AdvanceTestClock(40);
    Seen.push_back(TB->CaptionOptionHoverFade);
    // After the second tick the fade stands at 40, well short of its end.
    if (I == 1) Midway = CentrePixel();
  }
  // Each tick adds 20. The count runs one step past 100 and stops at 120, so the seventh tick
  // changes nothing.
  EXPECT_EQ(Seen, (std::vector<Integer>{20, 40, 60, 80, 100, 120, 120}));
  EXPECT_EQ(TB->CaptionOptionPhase, TAdvCustomToolBar::cfStopped);
  const TColor Full = CentrePixel();
  EXPECT_NE(Full, Plain);
  EXPECT_NE(Midway, Full) << "halfway the hot look is blended with the caption";
  EXPECT_NE(Midway, Plain);

  TB->Perform(WM_MOUSEMOVE, 0, At(2, Opt.Bottom + 4));
  EXPECT_FALSE(TB->CaptionOptionHot);
  EXPECT_EQ(TB->CaptionOptionPhase, TAdvCustomToolBar::cfHover);
  for (int I = 0; I < 8; ++I) AdvanceTestClock(40);
  EXPECT_EQ(TB->CaptionOptionPhase, TAdvCustomToolBar::cfStopped);
  // The way out likewise ends one step beyond its range, at -20 instead of 0.
  EXPECT_EQ(TB->CaptionOptionHoverFade, -20);
  EXPECT_EQ(CentrePixel(), Plain);
}

TEST_F(CaptionOptionTest, PressFiresTheOptionClickAndThePressedLookFadesAfterRelease) {
  TPoint Client{-1, -1}, ScreenPt{-1, -1};
  TB->OnOptionClick = [&](TObject*, TPoint C, TPoint S) { Client = C, ScreenPt = S; };
  TB->Perform(WM_MOUSEMOVE, 0, Centre());
  TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Centre());
  EXPECT_TRUE(TB->CaptionOptionDown);
  EXPECT_EQ(TB->CaptionOptionPhase, TAdvCustomToolBar::cfPress);
  // The event has already fired on the press, before any release. Its first point is in the
  // coordinates of the toolbar's parent, 12 pixels in from the right end and 1 below the bottom;
  // the second is the same point on the screen.
  const TPoint Expected{TB->GetLeft() + TB->GetWidth() - 12, TB->GetTop() + TB->GetHeight() + 1};
  EXPECT_EQ(Client.X, Expected.X);
  EXPECT_EQ(Client.Y, Expected.Y);
  EXPECT_EQ(ScreenPt.X, Panel->ClientToScreen(Expected).X);
  for (int I = 0; I < 6; ++I) AdvanceTestClock(40);
  EXPECT_EQ(TB->CaptionOptionPressFade, 120);
  TB->Perform(WM_LBUTTONUP, 0, Centre());
  EXPECT_TRUE(TB->CaptionOptionDown) << "the pressed look fades out first";
  for (int I = 0; I < 8; ++I) AdvanceTestClock(40);
  EXPECT_FALSE(TB->CaptionOptionDown);
  EXPECT_EQ(TB->CaptionOptionPhase, TAdvCustomToolBar::cfStopped);

  // Leaving while pressed drops both states at once, without a tick of the clock.
  TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Centre());
  TB->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(TB->CaptionOptionDown);
  EXPECT_FALSE(TB->CaptionOptionHot);
}

TEST_F(CaptionOptionTest, HintsNameTheCloseAndOptionButtons) {
  TB->SetHintCloseButton("Close it");
  TB->SetHintOptionButton("More");
  TB->SetShowRightHandle(true);
  auto HintAt = [&](TRect R) {
    // The text goes in as "toolbar", so getting it back means that the toolbar put no hint of its
    // own there.
    THintInfo Info;
    Info.HintControl = TB;
    Info.HintStr = "toolbar";
    Info.CursorPos = {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    TB->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    return Info.HintStr;
  };
  EXPECT_EQ(HintAt(TB->GetRightHandleRect()), "More");
  EXPECT_EQ(HintAt(Rect(2, 2, 4, 4)), "toolbar");
  TB->SetShowHint(false);
  EXPECT_EQ(HintAt(TB->GetRightHandleRect()), "toolbar");
  TB->SetShowHint(true);
  TB->Float(100, 100, true);
  Application->ProcessMessages();
  EXPECT_EQ(HintAt(TB->GetCloseButtonRect()), "Close it");
  EXPECT_EQ(HintAt(TB->GetOptionButtonRect()), "More");
  TB->SetHintCloseButton("");
  EXPECT_EQ(HintAt(TB->GetCloseButtonRect()), "toolbar");
}

}  // namespace
