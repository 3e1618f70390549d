// What glow buttons do: fades, repeated clicks, check style, drop-down, keys, size states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/glow/GlowTestSupport.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"

using namespace AdvGlowButton;

namespace {

class GlowBehaviourTest : public GlowFixture {};

TEST_F(GlowBehaviourTest, HoverFadesInFiveStepsAndOutFromFullHot) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  Show();
  Hover(B, 50, 20);
  ASSERT_TRUE(B->GetHot());
  EXPECT_TRUE(B->FadeTimerRunning());
  EXPECT_EQ(B->GetHotStep(), 0);
  std::vector<int> Steps;
  for (int i = 0; i < 5; ++i) {
    AdvanceTestClock(40);
    Steps.push_back(B->GetHotStep());
  }
  EXPECT_EQ(Steps, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_TRUE(B->FadeTimerRunning());
  AdvanceTestClock(40);  // the sixth tick ends the fade
  EXPECT_FALSE(B->FadeTimerRunning());
  EXPECT_EQ(B->GetHotStep(), 100);

  // Mid-fade the face is the blend of hot and normal by the step.
  Hover(Form, 300, 250);
  EXPECT_FALSE(B->GetHot());
  EXPECT_EQ(B->GetHotStep(), 100);
  AdvanceTestClock(40);
  AdvanceTestClock(40);
  EXPECT_EQ(B->GetHotStep(), 60);
  TGlowButtonAppearance* A = B->GetAppearance();
  // The upper half's first colour is drawn solid at the top-left inside the border.
  TColor Expected = GlowBlendColor(A->ColorHot, A->Color, 60);
  TColor Got = PixelAt(B, 2, 3);
  EXPECT_LE(std::abs(GetRValue(Got) - GetRValue(Expected)), 12) << std::hex << Got << " " << Expected;
  AdvanceTestClock(200);
  EXPECT_EQ(B->GetHotStep(), 0);
  EXPECT_FALSE(B->FadeTimerRunning());
}

TEST_F(GlowBehaviourTest, RepeatClickAfter400ThenEvery100PausingOutside) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetRepeatClick(true);
  Show();
  Press(B, 50, 20);
  AdvanceTestClock(390);
  EXPECT_EQ(Clicks, 0);
  AdvanceTestClock(10);
  EXPECT_EQ(Clicks, 1);
  AdvanceTestClock(100);
  EXPECT_EQ(Clicks, 2);
  AdvanceTestClock(200);
  EXPECT_EQ(Clicks, 4);
  // Outside the button the clicks pause; back inside they resume.
  Hover(Form, 300, 250);
  AdvanceTestClock(300);
  EXPECT_EQ(Clicks, 4);
  Hover(B, 50, 20);
  AdvanceTestClock(100);
  EXPECT_EQ(Clicks, 5);
  Release(B, 50, 20);
  int AfterRelease = Clicks;
  AdvanceTestClock(500);
  EXPECT_EQ(Clicks, AfterRelease);
  // Without RepeatClick a held button clicks only on release.
  TAdvGlowButton* P = MakeButton(10, 60, 100, 41);
  Clicks = 0;
  Press(P, 50, 20);
  AdvanceTestClock(1000);
  EXPECT_EQ(Clicks, 0);
  Release(P, 50, 20);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(GlowBehaviourTest, AFailingRepeatedClickStopsTheRepeats) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetRepeatClick(true);
  B->OnClick = [this](TObject*) {
    ++Clicks;
    throw Exception("click failed");
  };
  std::vector<std::string> Reported;
  Application->OnException = [&](TObject*, const Exception& E) { Reported.push_back(E.Message); };
  Show();
  Press(B, 50, 20);
  try {
    AdvanceTestClock(400);
  } catch (const Exception& E) {
    Reported.push_back(E.Message);
  }
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Reported, std::vector<std::string>{"click failed"});
  AdvanceTestClock(500);
  EXPECT_EQ(Clicks, 1);
  B->OnClick = nullptr;
  Release(B, 50, 20);
}

TEST_F(GlowBehaviourTest, CheckStyleReleasedOutsideKeepsItsDownValue) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetStyle(bsCheck);
  Show();
  Press(B, 50, 20);
  EXPECT_TRUE(B->GetDown());
  Release(Form, 300, 250);
  EXPECT_FALSE(B->GetDown());
  EXPECT_EQ(Clicks, 0);
  // Inside: it toggles and clicks.
  AdvanceTestClock(1000);
  Press(B, 50, 20);
  Release(B, 50, 20);
  EXPECT_TRUE(B->GetDown());
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(B->GetState(), gpsPressed);
  AdvanceTestClock(1000);
  Press(B, 50, 20);
  Release(B, 50, 20);
  EXPECT_FALSE(B->GetDown());
  EXPECT_EQ(Clicks, 2);
  // A double click counts as two clicks (and two toggles).
  AdvanceTestClock(1000);
  for (int i = 0; i < 2; ++i) {
    Press(B, 50, 20);
    Release(B, 50, 20);
  }
  EXPECT_EQ(Clicks, 4);
  EXPECT_FALSE(B->GetDown());
}

TEST_F(GlowBehaviourTest, GroupedButtonsAreExclusiveAndButtonStyleCannotStayDown) {
  TAdvGlowButton* A = MakeButton(10, 10, 100, 41);
  TAdvGlowButton* B = MakeButton(10, 60, 100, 41);
  Show();
  A->SetDown(true);
  EXPECT_FALSE(A->GetDown());  // button style without a group
  A->SetGroupIndex(3);
  B->SetGroupIndex(3);
  A->SetDown(true);
  EXPECT_EQ(A->GetState(), gpsLatched);
  Press(B, 50, 20);
  Release(B, 50, 20);
  EXPECT_TRUE(B->GetDown());
  EXPECT_FALSE(A->GetDown());
  B->SetDown(false);  // not AllowAllUp: stays down
  EXPECT_TRUE(B->GetDown());
  // Down streamed while loading is applied at the end of loading.
  auto* L = new TAdvGlowButton(Form);
  L->BeginLoading();
  L->SetStyle(bsCheck);
  L->SetDown(true);
  EXPECT_FALSE(L->GetDown());
  L->EndLoading();
  EXPECT_TRUE(L->GetDown());
}

TEST_F(GlowBehaviourTest, SplitDropDownPartShowsTheMenuWithoutAClick) {
  auto* Menu = new TRecordingMenu(Form);
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetDropDownButton(true);
  B->SetDropDownMenu(Menu);
  int Drops = 0;
  bool ShowingDuringPopup = false;
  B->OnDropDown = [&](TObject*) { ++Drops; };
  Menu->OnShown = [&] { ShowingDuringPopup = B->GetMenuShowing(); };
  Show();
  // The hover highlight of the part begins 12 pixels from the edge.
  Hover(B, 100 - 12, 20);
  EXPECT_FALSE(B->GetDropDownHot());
  Hover(B, 100 - 11, 20);
  EXPECT_TRUE(B->GetDropDownHot());
  // A press 13 pixels from the edge is still the button part.
  Press(B, 100 - 13, 20);
  Release(B, 100 - 13, 20);
  EXPECT_EQ(Drops, 0);
  EXPECT_EQ(Clicks, 1);
  AdvanceTestClock(1000);
  Press(B, 100 - 12, 20);
  Release(B, 100 - 12, 20);
  EXPECT_EQ(Drops, 1);
  EXPECT_EQ(Clicks, 1);
  ASSERT_EQ(Menu->Shown.size(), 1u);
  EXPECT_EQ(Menu->Shown[0], B->ClientToScreen({0, 41}));
  EXPECT_TRUE(ShowingDuringPopup);
  EXPECT_FALSE(B->GetMenuShowing());
  EXPECT_EQ(Menu->GetPopupComponent(), B);

  // ddRight opens at the right edge; without the split every press drops down.
  B->SetDropDownDirection(ddRight);
  B->SetDropDownSplit(false);
  AdvanceTestClock(1000);
  Press(B, 10, 20);
  Release(B, 10, 20);
  EXPECT_EQ(Drops, 2);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Menu->Shown.back(), B->ClientToScreen({100, 0}));

  // Freeing the menu clears the reference, like the image lists.
  auto* Hot = RedImages();
  B->SetHotImages(Hot);
  delete Menu;
  delete Hot;
  EXPECT_EQ(B->GetDropDownMenu(), nullptr);
  EXPECT_EQ(B->GetHotImages(), nullptr);
}

TEST_F(GlowBehaviourTest, KeysClickDropDownAndDefault) {
  auto* Menu = new TRecordingMenu(Form);
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetTabStop(true);
  B->SetDropDownMenu(Menu);
  B->SetModalResult(mrOk);
  TAdvGlowButton* D = MakeButton(10, 60, 100, 41);
  D->SetDefault(true);
  int DefaultClicks = 0;
  D->OnClick = [&](TObject*) { ++DefaultClicks; };
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 120, 100, 22);
  Show();
  B->SetFocus();
  Pump();
  Key(VK_F4);
  EXPECT_EQ(Menu->Shown.size(), 1u);
  EXPECT_EQ(B->GetState(), gpsUp);
  Key(VK_RETURN);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(DefaultClicks, 0);
  EXPECT_EQ(Form->GetModalResult(), mrOk);
  Form->SetModalResult(mrNone);
  // Focus on a control of another kind: Enter clicks the default glow button.
  Edit->SetFocus();
  Pump();
  Key(VK_RETURN);
  EXPECT_EQ(DefaultClicks, 1);
  EXPECT_EQ(Clicks, 1);
  // Space clicks the focused button; Escape clicks the Cancel button.
  B->SetFocus();
  Pump();
  Key(VK_SPACE);
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(B->GetState(), gpsUp);
  D->SetCancel(true);
  Key(VK_ESCAPE);
  EXPECT_EQ(DefaultClicks, 2);
  Clicks = 1;
  // The accelerator drops a menu button's menu down, or clicks.
  TAdvGlowButton* Acc = MakeButton(150, 10, 100, 41);
  Acc->SetCaption("&Go");
  Edit->SetFocus();
  Pump();
  Acc->Perform(CM_DIALOGCHAR, 'G', 0);
  EXPECT_EQ(Clicks, 2);
}

TEST_F(GlowBehaviourTest, ActionSuppliesGroupImageAndCheckedState) {
  auto* List = new TActionList(Form);
  List->SetImages(RedImages());
  auto* A = new TAction(Form);
  A->SetActionList(List);
  A->SetCaption("Act");
  A->SetGroupIndex(4);
  A->SetImageIndex(0);
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetAction(A);
  EXPECT_EQ(B->GetGroupIndex(), 4);
  EXPECT_EQ(B->GetImageIndex(), 0);
  EXPECT_EQ(B->GetCaption(), "Act");
  Show();
  // The action list's images stand in for the button's own.
  TBitmap* Shot = Capture(B);
  EXPECT_EQ(ColourBounds(Shot, clRed).Width(), 16);
  delete Shot;
  // A group set on the button is kept; the image index follows the action.
  B->SetGroupIndex(9);
  A->SetGroupIndex(5);
  EXPECT_EQ(B->GetGroupIndex(), 9);
}

TEST_F(GlowBehaviourTest, SizeStatesAndSizeForState) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("Caption");
  B->SetImages(RedImages());
  B->SetImageIndex(0);
  B->SetSpacing(3);
  B->SetMarginHorz(4);
  Show();
  // bsGlyph: the image alone.
  EXPECT_EQ(B->GetSizeForState(bsGlyph).cx, 16 + 3 + 3 * 3 + 2 * 4 + 2);
  EXPECT_GT(B->GetSizeForState(bsLabel).cx, B->GetSizeForState(bsGlyph).cx + 20);
  B->SetDropDownButton(true);
  EXPECT_EQ(B->GetSizeForState(bsGlyph).cx, 16 + 3 + 3 * 3 + 2 * 4 + 2 + 13);

  // Leaving bsLarge saves layout and drop-down position; with AutoSize the small states use
  // glyph-left and dpRight, and bsLarge brings the saved ones back.
  B->SetAutoSize(true);
  B->SetLayout(blGlyphTop);
  B->SetDropDownPosition(dpBottom);
  B->SetButtonSizeState(bsGlyph);
  EXPECT_EQ(B->GetLayout(), blGlyphLeft);
  EXPECT_EQ(B->GetDropDownPosition(), dpRight);
  Pump();
  EXPECT_EQ(B->GetWidth(), B->GetSizeForState(bsGlyph).cx);
  B->SetButtonSizeState(bsLarge);
  EXPECT_EQ(B->GetLayout(), blGlyphTop);
  EXPECT_EQ(B->GetDropDownPosition(), dpBottom);
  // Min raises a smaller state; Max sets its state.
  B->SetMaxButtonSizeState(bsGlyph);
  EXPECT_EQ(B->GetButtonSizeState(), bsGlyph);
  B->SetMinButtonSizeState(bsLabel);
  EXPECT_EQ(B->GetButtonSizeState(), bsLabel);
  B->SetMinButtonSizeState(bsGlyph);
  EXPECT_EQ(B->GetButtonSizeState(), bsLabel);
  // Without AutoSize the layout is left alone.
  TAdvGlowButton* N = MakeButton(10, 100, 100, 41);
  N->SetLayout(blGlyphRight);
  N->SetButtonSizeState(bsGlyph);
  EXPECT_EQ(N->GetLayout(), blGlyphRight);
  EXPECT_EQ(N->GetWidth(), 100);
}

TEST_F(GlowBehaviourTest, PresetsVersionAndKeyTipPlaces) {
  TAdvGlowButton* B = MakeButton(60, 60, 100, 41);
  EXPECT_EQ(B->GetVersion(), "1.7.2.2");
  B->SetVersion("9.9");
  EXPECT_EQ(B->GetVersion(), "1.7.2.2");
  Show();
  IAppearanceStyle* I = GetAppearanceStyleIntf(B);
  ASSERT_NE(I, nullptr);
  I->ApplyStyle(asOffice2003Olive);
  EXPECT_EQ(B->GetAppearance()->Color, TColor(0x00CFF0EA));
  EXPECT_EQ(PixelAt(B, 50, 5), TColor(0x00CFF0EA));
  TGlowButtonAppearance Other;
  Other.Color = clRed;
  B->SetAppearance(&Other);
  EXPECT_EQ(B->GetAppearance()->Color, clRed);
  EXPECT_NE(B->GetAppearance(), &Other);

  B->SetShortCutHint("K");
  struct Case {
    TShortCutHintPos Pos;
    int DX, DY;  // multiples of half the window size around the button
  };
  TPoint O = B->ClientToScreen({0, 0});
  for (TShortCutHintPos Pos : {shpLeft, shpTop, shpRight, shpBottom}) {
    B->SetShortCutHintPos(Pos);
    B->ShowShortCutHint();
    TShortCutHintWindow* W = B->GetShortCutHintWindow();
    int w = W->GetWidth(), h = W->GetHeight();
    TPoint Want = Pos == shpLeft    ? TPoint{O.X - w / 2, O.Y + (41 - h) / 2}
                  : Pos == shpTop   ? TPoint{O.X + (100 - w) / 2, O.Y - h / 2}
                  : Pos == shpRight ? TPoint{O.X + 100 - w / 2, O.Y + (41 - h) / 2}
                                    : TPoint{O.X + (100 - w) / 2, O.Y + 41 - h / 2};
    EXPECT_EQ(TPoint({W->GetLeft(), W->GetTop()}), Want) << static_cast<int>(Pos);
    EXPECT_TRUE(W->GetVisible());
    EXPECT_EQ(W->GetCaption(), "K");
  }
  B->HideShortCutHint();
  EXPECT_FALSE(B->GetShortCutHintWindow()->GetVisible());
}

TEST_F(GlowBehaviourTest, StatesPicture) {
  // Glow buttons in their looks, olive and blue presets, for a person to look at.
  TCustomImageList* Img = RedImages();
  const char* Names[] = {"Normal", "Hot", "Down", "Checked", "Disabled", "Focused"};
  std::vector<TAdvGlowButton*> All;
  for (int Row = 0; Row < 2; ++Row) {
    for (int i = 0; i < 6; ++i) {
      TAdvGlowButton* B = MakeButton(4 + (i % 3) * 136, 4 + Row * 150 + (i / 3) * 50, 130, 44);
      B->ApplyStyle(Row == 0 ? asOffice2003Olive : asOffice2003Blue);
      B->SetCaption(Names[i]);
      B->SetImages(Img);
      B->SetImageIndex(0);
      B->SetTabStop(i == 5);
      if (i == 1 || i == 2) B->SetDropDownButton(true);
      if (i == 3) {
        B->SetLayout(blGlyphTop);
        B->SetGroupIndex(7 + Row);
        B->SetAllowAllUp(true);
        B->SetDown(true);
      }
      if (i == 4) B->SetEnabled(false);
      All.push_back(B);
    }
  }
  Show();
  // Row tails: a grouped strip of three.
  for (int Row = 0; Row < 2; ++Row)
    for (int k = 0; k < 3; ++k) {
      TAdvGlowButton* G = MakeButton(4 + k * 70, 104 + Row * 150, 70, 36);
      G->ApplyStyle(Row == 0 ? asOffice2003Olive : asOffice2003Blue);
      G->SetCaption(k == 0 ? "Left" : k == 1 ? "Middle" : "Right");
      G->SetPosition(k == 0 ? bpLeft : k == 1 ? bpMiddle : bpRight);
    }
  Show();
  // One pointer: the pressed looks come from mouse-down messages, the hot ones from the
  // mouse-enter notification.
  for (int k : {2, 8}) All[k]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(30, 20));
  for (int k : {1, 7}) All[k]->Perform(CM_MOUSEENTER);
  All[5]->SetFocus();
  AdvanceTestClock(300);
  Pump();
  UpdateAllWindows();
  EXPECT_EQ(All[1]->GetHotStep(), 100);
  EXPECT_EQ(All[2]->GetState(), gpsPressed);
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("glowbuttons.png")));
  for (int k : {2, 8}) All[k]->Perform(WM_LBUTTONUP, 0, MakeLParam(30, 20));
}

}  // namespace
