#include "tests/toolbars/core/ToolBarFixture.h"

#include <cairo.h>

#include "controls/AdvGlowButton.h"
#include "platform/framework/Menus.h"
#include "platform/windows/Backend.h"
#include "tests/support/TestSupport.h"
#include "toolbars/AdvOptionWindow.h"

using namespace tbcore;

namespace {

// A docked toolbar too short for its five buttons: the last ones are hidden and the right
// handle offers them in the option window.
class OptionWindowTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    TB->SetToolBarCaption("Standard");
    AddCaptionedButtons(5);
    Form->Show();
    RowGives(120);
    Application->ProcessMessages();
  }
  void OpenByRightHandle() {
    const TRect R = TB->GetRightHandleRect();
    TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    TB->Perform(WM_LBUTTONUP, 0, MakeLParam((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    Application->ProcessMessages();
  }
  // What a window shows, as a bitmap of its size.
  std::unique_ptr<TBitmap> Picture(TWinControl* W) {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(W->GetHandle());
    auto B = std::make_unique<TBitmap>();
    B->SetSurface(S);
    return B;
  }
};

TEST_F(OptionWindowTest, TheRightHandleOpensTheHiddenButtonsAndTheEntries) {
  ASSERT_GE(TB->GetHiddenControls().GetCount(), 2);
  TB->SetAutoOptionMenu(true);
  int Clicks = 0;
  TB->OnOptionClick = [&](TObject*, TPoint, TPoint) { ++Clicks; };
  OpenByRightHandle();
  EXPECT_EQ(Clicks, 1);
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->GetVisible());
  TControlSelectorPanel* P = TB->GetOptionPanel();
  ASSERT_EQ(P->GetItems().size(), static_cast<size_t>(TB->GetHiddenControls().GetCount()));
  for (TControl* C : P->GetItems()) EXPECT_EQ(C->GetParent(), P);
  // The window stands below the right end of the toolbar.
  const TPoint Anchor = Panel->ClientToScreen({TB->GetLeft() + TB->GetWidth() - 12, TB->GetTop() + TB->GetHeight() + 1});
  EXPECT_EQ(W->GetLeft(), Anchor.X);
  EXPECT_EQ(W->GetTop(), Anchor.Y);
  EXPECT_EQ(W->GetWidth(), P->GetWidth());
  EXPECT_EQ(W->GetHeight(), P->GetHeight());
  // The add/remove entry takes the bottom row, the width of the content less the margins.
  const TSelectorItem& AR = P->GetAddRemoveItem();
  EXPECT_EQ(AR.Bounds.Bottom, P->GetHeight() - 3);
  EXPECT_EQ(AR.Bounds.Width(), P->GetWidth() - 6);
  EXPECT_EQ(P->GetOptionsItem().Bounds.Width(), 0) << "no option menu, no options entry";

  auto Shot = Picture(W);
  Shot->SaveToPNGFile(OutputPath("toolbar-option-window.png"));
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(0, 0), TColor(0x00808080)) << "the window frame";
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(1, 1) & 0xFFFFFF, 0x00F7F8F9);
  // The separator line 4 pixels above the entry.
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(P->GetWidth() / 2, AR.Bounds.Top - 4), TColor(0x00808080));

  // A click on a button inside hides the window; the buttons come home when they fit again.
  auto* B = dynamic_cast<TAdvToolBarButton*>(P->GetItems().front());
  ASSERT_NE(B, nullptr);
  B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  B->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
  Application->ProcessMessages();
  EXPECT_FALSE(W->GetVisible());
  RowGives(400);
  Application->ProcessMessages();
  EXPECT_EQ(TB->GetHiddenControls().GetCount(), 0);
  for (TAdvToolBarButton* X : Buttons) EXPECT_EQ(X->GetParent(), TB);
}

TEST_F(OptionWindowTest, LosingActivationHidesTheWindowThroughItsTimer) {
  TB->SetAutoOptionMenu(true);
  OpenByRightHandle();
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_TRUE(W->GetVisible());
  SetActiveWindow(W->GetHandle());
  SetActiveWindow(Form->GetHandle());
  EXPECT_TRUE(W->GetVisible()) << "hidden on the timer's tick, not at once";
  AdvanceTestClock(20);
  EXPECT_FALSE(W->GetVisible());
}

// Nothing hidden, no entries, no option menu: nothing to show.
TEST_F(OptionWindowTest, AnEmptyWindowIsNotShown) {
  RowGives(400);
  Application->ProcessMessages();
  TB->SetAutoOptionMenu(false);
  OpenByRightHandle();
  ASSERT_NE(TB->GetOptionWindow(), nullptr);
  EXPECT_FALSE(TB->GetOptionWindow()->GetVisible());
  EXPECT_TRUE(TB->GetOptionPanel()->IsEmpty());
}

// A toolbar at the right of the screen opens its window to its left when it is docked on the
// right, flush with the monitor's right edge otherwise.
TEST_F(OptionWindowTest, TheWindowStaysOnTheMonitor) {
  TB->SetAutoOptionMenu(true);
  const TRect Mon = GetMonitorRect({0, 0});
  const Integer End = Panel->ClientToScreen({TB->GetLeft() + TB->GetWidth(), 0}).X;
  Form->SetLeft(Form->GetLeft() + Mon.Right - 20 - End);
  Application->ProcessMessages();
  OpenByRightHandle();
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_TRUE(W->GetVisible());
  EXPECT_EQ(W->GetLeft() + W->GetWidth(), Mon.Right);
}

// The window keeps above the bottom of the monitor it opens on, also where the desktop's work
// area reaches further down (a second monitor below the first).
TEST_F(OptionWindowTest, TheWindowStaysAboveTheMonitorsBottom) {
  SetHeadlessMonitors({{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1024), true}, {Rect(0, 1024, 1280, 2048), Rect(0, 1024, 1280, 2048), false}});
  struct TBack {
    ~TBack() { SetHeadlessMonitors({}); }
  } Back;
  TB->SetAutoOptionMenu(true);
  const TRect Mon = GetMonitorRect({0, 0});
  const Integer Under = Panel->ClientToScreen({0, TB->GetTop() + TB->GetHeight()}).Y;
  Form->SetTop(Form->GetTop() + Mon.Bottom - 20 - Under);
  Application->ProcessMessages();
  OpenByRightHandle();
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_TRUE(W->GetVisible());
  ASSERT_GT(W->GetHeight(), 20);
  EXPECT_EQ(W->GetTop() + W->GetHeight(), Mon.Bottom - 2);
}

// So many hidden buttons that they are taller than the monitor: the window stands on the
// monitor, top and bottom, and scrolls them, so that every button and both entries can be
// reached by the wheel and by the keys, and clicked where they then show.
TEST_F(OptionWindowTest, AWindowTallerThanTheMonitorStaysOnItAndScrolls) {
  std::vector<TAdvToolBarButton*> More;
  for (int I = 0; I < 150; ++I) {
    auto* B = AddButton(40, 24);
    B->SetCaption("More" + std::to_string(I));
    B->SetShowCaption(true);
    More.push_back(B);
  }
  TB->SetAutoOptionMenu(true);
  RowGives(120);
  Application->ProcessMessages();
  OpenByRightHandle();
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  ASSERT_TRUE(W->GetVisible());
  const TRect Mon = GetMonitorRect({0, 0});
  ASSERT_GT(P->GetHeight(), Mon.Height()) << "the buttons are taller than the monitor";
  EXPECT_EQ(W->GetTop(), Mon.Top);
  EXPECT_LE(W->GetTop() + W->GetHeight(), Mon.Bottom);
  EXPECT_EQ(W->GetScrollPos(), 0);
  EXPECT_EQ(W->GetScrollMax(), P->GetHeight() - W->GetClientHeight());
  Picture(W)->SaveToPNGFile(OutputPath("toolbar-option-window-tall-top.png"));

  // What the window shows at each scroll position, in the panel's coordinates.
  std::vector<std::pair<int, int>> Shown;
  auto Note = [&] { Shown.push_back({W->GetScrollPos(), W->GetScrollPos() + W->GetClientHeight()}); };
  auto Reachable = [&](const TRect& R) {
    for (auto [Top, Bottom] : Shown)
      if (R.Top >= Top && R.Bottom <= Bottom) return true;
    return false;
  };
  auto CheckAll = [&](const char* Way) {
    for (TControl* C : P->GetItems())
      EXPECT_TRUE(Reachable(C->GetBoundsRect())) << Way << ": " << C->GetName() << " at " << C->GetTop();
    EXPECT_TRUE(Reachable(P->GetAddRemoveItem().Bounds)) << Way << ": the add or remove entry";
  };

  // By the wheel, a notch at a time, down to the end.
  const TPoint Over = W->ClientToScreen({W->GetWidth() / 2, W->GetClientHeight() / 2});
  InputMouseMove(Over);
  Note();
  for (int Notch = 0; Notch < 200 && W->GetScrollPos() < W->GetScrollMax(); ++Notch) {
    InputMouseWheel(Over, -WHEEL_DELTA);
    Application->ProcessMessages();
    Note();
  }
  EXPECT_EQ(W->GetScrollPos(), W->GetScrollMax()) << "the wheel reached the end";
  CheckAll("wheel");
  Picture(W)->SaveToPNGFile(OutputPath("toolbar-option-window-tall-end.png"));
  // The last button, clicked where it shows now.
  int Clicks = 0;
  More.back()->OnClick = [&](TObject*) { ++Clicks; };
  ASSERT_EQ(More.back()->GetParent(), P);
  const TPoint Last = More.back()->ClientToScreen({5, 5});
  EXPECT_GE(Last.Y, W->GetTop());
  EXPECT_LT(Last.Y, W->GetTop() + W->GetHeight());

  // By the keys: Home, then Down and Page Down to the end; End and Home jump.
  Shown.clear();
  InputKeyDown(VK_HOME);
  InputKeyUp(VK_HOME);
  Application->ProcessMessages();
  EXPECT_EQ(W->GetScrollPos(), 0);
  Note();
  for (int Step = 0; Step < 200 && W->GetScrollPos() < W->GetScrollMax(); ++Step) {
    const Word K = Step % 2 ? VK_NEXT : VK_DOWN;
    InputKeyDown(K);
    InputKeyUp(K);
    Application->ProcessMessages();
    Note();
  }
  CheckAll("keys");
  InputKeyDown(VK_HOME);
  InputKeyUp(VK_HOME);
  InputKeyDown(VK_END);
  InputKeyUp(VK_END);
  Application->ProcessMessages();
  EXPECT_EQ(W->GetScrollPos(), W->GetScrollMax());

  InputMouseMove(Last);
  InputMouseDown(mbLeft, Last);
  InputMouseUp(mbLeft, Last);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1) << "the last button is clicked where it shows";
}

TEST_F(OptionWindowTest, EntryWidthsFollowTheLongerCaption) {
  TControlSelectorPanel* P = new TControlSelectorPanel(Form);
  P->SetParent(Form);
  P->SetAddRemoveText("x");
  EXPECT_EQ(P->GetAddRemoveItem().Width, 130);
  P->SetAddRemoveText(std::string(60, 'W'));
  EXPECT_GT(P->GetAddRemoveItem().Width, 130);
  // A control wider than the entries widens the content to its width plus the margins.
  P->SetAddRemoveText("x");
  auto* Wide = AddButton(200, 22);
  P->AddControl(Wide);
  EXPECT_EQ(P->AddControl(Wide), 0) << "listed once";
  P->ArrangeItems();
  EXPECT_EQ(P->GetWidth(), 206);
  EXPECT_EQ(P->GetAddRemoveItem().Bounds.Width(), 200);
  EXPECT_EQ(P->GetHeight(), 3 + 3 + 22 + 20 + 8) << "the top margin counts twice, leaving one at the bottom";
  P->SetShowAddRemove(false);
  P->ArrangeItems();
  EXPECT_EQ(P->GetHeight(), 3 + 3 + 22);
  EXPECT_FALSE(P->IsEmpty());
}

// With an option menu both entries show, options above "Add or Remove Buttons".
TEST_F(OptionWindowTest, OptionsStandAboveAddRemove) {
  auto* Menu = new TPopupMenu(Form);
  auto* Item = new TMenuItem(Form);
  Item->SetCaption("Reset toolbar");
  Menu->GetItems()->Add(Item);
  TB->SetOptionMenu(Menu);
  TB->SetAutoOptionMenu(true);
  OpenByRightHandle();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  EXPECT_EQ(P->GetOptionsItem().Bounds.Bottom, P->GetAddRemoveItem().Bounds.Top);
  TB->SetAutoOptionMenu(false);
  TB->HideOptionWindow();
  OpenByRightHandle();
  EXPECT_EQ(P->GetOptionsItem().Bounds.Bottom, P->GetHeight() - 3) << "alone it takes the bottom row";
}

// "Add or Remove Buttons" lists the toolbar; its row opens the buttons, whose rows toggle them.
TEST_F(OptionWindowTest, TheCheckListShowsAndHidesButtons) {
  auto* Sep = AddSeparator();
  (void)Sep;
  TB->SetAutoOptionMenu(true);
  OpenByRightHandle();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  const TRect AR = P->GetAddRemoveItem().Bounds;
  P->Perform(WM_MOUSEMOVE, 0, MakeLParam(AR.Left + 5, AR.Top + 5));
  EXPECT_TRUE(P->GetAddRemoveDown());
  TATBPopupWindow* First = P->GetAddRemovePopup();
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(First->GetVisible());
  EXPECT_FALSE(TB->GetOptionWindow()->GetHideOnDeactivate());
  TATBMenuItem* Root = First->GetRootItem();
  ASSERT_EQ(Root->Count(), 1);
  EXPECT_EQ(Root->Items(0)->Caption, "Standard");
  ASSERT_EQ(Root->Items(0)->Count(), 5) << "separators are not listed";
  EXPECT_EQ(First->GetLeft(), P->ClientToScreen({AR.Right, AR.Top}).X);

  TATBPopupPanel* FP = First->GetPopupPanel();
  const TRect R0 = Root->Items(0)->Bounds;
  FP->Perform(WM_MOUSEMOVE, 0, MakeLParam(R0.Left + 4, R0.Top + 4));
  EXPECT_EQ(FP->GetHotRow(), 0);
  TATBPopupWindow* Second = FP->GetSubListWindow();
  ASSERT_NE(Second, nullptr);
  EXPECT_TRUE(Second->GetVisible());
  EXPECT_EQ(Second->GetLeft(), FP->ClientToScreen({R0.Right + 2, 0}).X);

  TATBPopupPanel* SP = Second->GetPopupPanel();
  TATBMenuItem* Row1 = Root->Items(0)->Items(1);
  EXPECT_TRUE(Row1->Checked);
  EXPECT_EQ(Row1->Data, Buttons[1]);
  SP->Perform(WM_LBUTTONUP, 0, MakeLParam(Row1->Bounds.Left + 4, Row1->Bounds.Top + 4));
  EXPECT_FALSE(Buttons[1]->GetVisible());
  EXPECT_FALSE(Row1->Checked);
  SP->Perform(WM_LBUTTONUP, 0, MakeLParam(Row1->Bounds.Left + 4, Row1->Bounds.Top + 4));
  EXPECT_TRUE(Buttons[1]->GetVisible());
  EXPECT_TRUE(Row1->Checked);

  auto Shot = Picture(Second);
  Shot->SaveToPNGFile(OutputPath("toolbar-check-list.png"));
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(0, 0), TColor(0x00808080));

  // Losing activation closes the whole cascade and the option window with it.
  SetActiveWindow(Second->GetHandle());
  SetActiveWindow(Form->GetHandle());
  AdvanceTestClock(20);
  AdvanceTestClock(20);
  EXPECT_FALSE(Second->GetVisible());
  EXPECT_FALSE(First->GetVisible());
  EXPECT_FALSE(TB->GetOptionWindow()->GetVisible());
}

// Hidden buttons stay in the window's panel after it closes: a group reaches them there, and
// from there it reaches the toolbar.
TEST_F(OptionWindowTest, AGroupStaysExclusiveAcrossTheOptionWindow) {
  TAdvToolBarButton* OnBar = Buttons[0];
  TAdvToolBarButton* Hidden = Buttons[4];
  OnBar->SetGroupIndex(1);
  Hidden->SetGroupIndex(1);
  OpenByRightHandle();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  ASSERT_EQ(Hidden->GetParent(), P);
  OnBar->SetDown(true);
  Hidden->SetDown(true);
  EXPECT_FALSE(OnBar->GetDown()) << "released from the window";
  TB->HideOptionWindow();
  ASSERT_FALSE(TB->GetOptionWindow()->GetVisible());
  ASSERT_EQ(Hidden->GetParent(), P);
  OnBar->SetDown(true);
  EXPECT_TRUE(OnBar->GetDown());
  EXPECT_FALSE(Hidden->GetDown()) << "released on the toolbar's word";
  EXPECT_EQ(Hidden->GetState(), tbsUp);
}

// A glow button used in the window closes it, as a toolbar button does.
TEST_F(OptionWindowTest, AGlowButtonClickedInTheWindowClosesIt) {
  auto* G = new TAdvGlowButton(Form);
  G->SetCaption("Glow");
  G->SetBounds(2000, 0, 40, 24);
  G->SetParent(TB);
  RowGives(120);
  Application->ProcessMessages();
  ASSERT_GE(TB->GetHiddenControls().IndexOf(G), 0);
  OpenByRightHandle();
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_TRUE(W->GetVisible());
  ASSERT_EQ(G->GetParent(), TB->GetOptionPanel());
  int Clicks = 0;
  G->OnClick = [&](TObject*) { ++Clicks; };
  G->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  G->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(W->GetVisible());
  // A control used by any other road (a dropped menu) closes it as well.
  OpenByRightHandle();
  ASSERT_TRUE(W->GetVisible());
  TB->ControlUsed(Buttons[0]);
  EXPECT_FALSE(W->GetVisible());
}

// A True read while the form loads goes through the setter's check once loading ends.
TEST_F(OptionWindowTest, AutoMDIButtonsReadWhileLoadingIsCheckedAfterwards) {
  for (bool Ready : {false, true}) {
    auto* T = new TAdvToolBar(Form);
    T->SetParent(Panel);
    T->BeginLoading();
    if (Ready) {
      T->SetMenu(new TMainMenu(Form));
      T->SetFullSize(true);
    }
    T->SetAutoMDIButtons(true);
    EXPECT_TRUE(T->GetAutoMDIButtons()) << "only stored while loading";
    T->EndLoading();
    EXPECT_EQ(T->GetAutoMDIButtons(), Ready);
    delete T;
  }
}

// A button freed while the check list is open: its row forgets it, and clicking the row
// (or painting it) no longer reaches the freed button.
TEST_F(OptionWindowTest, ACheckListRowForgetsAFreedButton) {
  TB->SetAutoOptionMenu(true);
  OpenByRightHandle();
  TControlSelectorPanel* P = TB->GetOptionPanel();
  const TRect AR = P->GetAddRemoveItem().Bounds;
  P->Perform(WM_MOUSEMOVE, 0, MakeLParam(AR.Left + 5, AR.Top + 5));
  TATBPopupWindow* First = P->GetAddRemovePopup();
  ASSERT_NE(First, nullptr);
  TATBPopupPanel* FP = First->GetPopupPanel();
  const TRect R0 = First->GetRootItem()->Items(0)->Bounds;
  FP->Perform(WM_MOUSEMOVE, 0, MakeLParam(R0.Left + 4, R0.Top + 4));
  TATBPopupWindow* Second = FP->GetSubListWindow();
  ASSERT_NE(Second, nullptr);
  TATBMenuItem* Row1 = First->GetRootItem()->Items(0)->Items(1);
  ASSERT_EQ(Row1->Data, Buttons[1]);
  delete Buttons[1];
  EXPECT_EQ(Row1->Data, nullptr);
  const bool Checked = Row1->Checked;
  Second->GetPopupPanel()->Perform(WM_LBUTTONUP, 0, MakeLParam(Row1->Bounds.Left + 4, Row1->Bounds.Top + 4));
  EXPECT_EQ(Row1->Checked, Checked);
  Picture(Second);
  // The other rows still toggle their buttons.
  TATBMenuItem* Row2 = First->GetRootItem()->Items(0)->Items(2);
  Second->GetPopupPanel()->Perform(WM_LBUTTONUP, 0, MakeLParam(Row2->Bounds.Left + 4, Row2->Bounds.Top + 4));
  EXPECT_FALSE(Buttons[2]->GetVisible());
}

// A list taller than the screen opens with its top on the screen, not pushed above it.
TEST_F(OptionWindowTest, AListTallerThanTheScreenKeepsItsTopOnIt) {
  const TRect WA = GetWorkArea();
  TATBPopupWindow* W = TATBPopupWindow::CreateNew(Form);
  W->SetUpAsPopup(10, 10);
  W->SetBounds(0, 0, 80, WA.Height() + 300);
  W->ShowBeside(Form, Rect(20, 40, 60, 60), 0);
  EXPECT_EQ(W->GetTop(), WA.Top);
  // One that fits still moves up just enough to end above the bottom.
  W->Hide();
  W->SetBounds(0, 0, 80, 200);
  const TPoint Low = Form->ClientToScreen({0, 0});
  W->ShowBeside(Form, Rect(20, WA.Bottom - Low.Y - 50, 60, WA.Bottom - Low.Y - 30), 0);
  EXPECT_EQ(W->GetTop() + W->GetHeight() + 2, WA.Bottom);
}

TEST_F(OptionWindowTest, MDIButtonsNeedFullSizeAndMenuAndNeverShowWithoutMDI) {
  TB->SetAutoMDIButtons(true);
  EXPECT_FALSE(TB->GetAutoMDIButtons());
  auto* M = new TMainMenu(Form);
  auto* Item = new TMenuItem(Form);
  Item->SetCaption("&File");
  M->GetItems()->Add(Item);
  TB->SetMenu(M);
  TB->SetFullSize(true);
  TB->SetAutoMDIButtons(true);
  EXPECT_TRUE(TB->GetAutoMDIButtons());
  Form->SetBounds(Form->GetLeft(), Form->GetTop(), 500, 300);
  Application->ProcessMessages();
  EXPECT_FALSE(TB->GetMDIButtonsShown());
  EXPECT_EQ(TB->GetMDICloseRect().Width(), 0);
  TB->CloseMDIChild();
  TB->SetAutoMDIButtons(false);
  EXPECT_FALSE(TB->GetAutoMDIButtons());
}

}  // namespace
