/*
 * Checks how a TAdvPanelGroup places its child panels in a column, a grid or a row, and how its
 * scroll bar follows the length of the stack. The fixture gives each test a form with a 216 x 400
 * group, and AddPanels fills it and has it arranged. The tests then change a panel or the group
 * and compare positions with sums worked out from the padding of 8. Collapsing a panel or setting
 * a padding re-arranges the group by itself, while a new top or visibility is followed here by an
 * explicit ArrangePanels call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/AdvPanel.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

class PanelGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 600, 600);
    Group = new TAdvPanelGroup(Form);
    Group->SetParent(Form);
    // The expected sums leave no room for a bevel: a panel in one column is 216 - 2 * 8 = 200
    // wide.
    Group->SetBevelOuter(bvNone);
    Group->SetBounds(0, 0, 216, 400);
  }
  void TearDown() override { ResetApplication(); }

  // The group orders panels by their tops, so the start positions decide the order. Added runs on
  // across calls: after a batch of 3 the next panel starts at 1030, below the arranged ones. The
  // width of 50 is replaced in a vertical group but kept in a horizontal row.
  std::vector<TAdvPanel*> AddPanels(int N, int H = 100) {
    std::vector<TAdvPanel*> L;
    for (int i = 0; i < N; ++i) {
      auto* P = new TAdvPanel(Form);
      P->SetParent(Group);
      P->SetBevelOuter(bvNone);
      P->GetCaption()->SetVisible(true);
      P->SetBounds(0, 1000 + 10 * Added++, 50, H);  // below those placed before
      L.push_back(P);
    }
    Group->ArrangePanels();
    return L;
  }

  TForm* Form = nullptr;
  TAdvPanelGroup* Group = nullptr;
  int Added = 0;
};

TEST_F(PanelGroupTest, DefaultsAndIgnoredColumns) {
  EXPECT_EQ(Group->GetGroupStyle(), gsVertical);
  EXPECT_EQ(Group->GetColumns(), 1);
  EXPECT_EQ(Group->GetHorzPadding(), 8);
  EXPECT_EQ(Group->GetVertPadding(), 8);
  EXPECT_FALSE(Group->GetScrollBar()->GetVisible());
  Group->SetColumns(0);
  Group->SetColumns(-3);
  EXPECT_EQ(Group->GetColumns(), 1);
}

TEST_F(PanelGroupTest, OneColumnStacksAndCollapsingMovesTheRestUp) {
  auto P = AddPanels(3);
  EXPECT_EQ(P[0]->GetTop(), 8);
  EXPECT_EQ(P[1]->GetTop(), 116);
  EXPECT_EQ(P[2]->GetTop(), 224);
  for (TAdvPanel* X : P) {
    EXPECT_EQ(X->GetLeft(), 8);
    EXPECT_EQ(X->GetWidth(), 200);
  }
  P[0]->SetCollaps(true);  // the panel tells the group
  // The collapsed height is taken from the panel instead of being fixed here; the panels below
  // must move up by exactly the difference.
  int Lost = 100 - P[0]->GetHeight();
  EXPECT_EQ(P[1]->GetTop(), 116 - Lost);
  EXPECT_EQ(P[2]->GetTop(), 224 - Lost);
  P[0]->SetCollaps(false);
  EXPECT_EQ(P[2]->GetTop(), 224);
}

TEST_F(PanelGroupTest, OrderFollowsTheTopsAndPaddingChangesReArrange) {
  auto P = AddPanels(3);
  P[2]->SetTop(0);  // moved above the others
  Group->ArrangePanels();
  EXPECT_EQ(P[2]->GetTop(), 8);
  EXPECT_EQ(P[0]->GetTop(), 116);
  // No ArrangePanels call follows: the setter itself must move the panels, the second one to 4 +
  // 100 + 4 = 108.
  Group->SetVertPadding(4);
  EXPECT_EQ(P[2]->GetTop(), 4);
  EXPECT_EQ(P[0]->GetTop(), 108);
  Group->SetHorzPadding(10);
  EXPECT_EQ(P[0]->GetLeft(), 10);
  EXPECT_EQ(P[0]->GetWidth(), 196);
}

TEST_F(PanelGroupTest, HiddenPanelsKeepTheirColumnPlaceButAddNoHeight) {
  auto P = AddPanels(3);
  P[1]->SetVisible(false);
  Group->ArrangePanels();
  EXPECT_EQ(P[2]->GetTop(), 116);

  // Two columns: panel 2 hidden still holds the right-hand place of row 1; row 2 starts below
  // panel 1 instead of over it.
  auto Q = AddPanels(1);
  Group->SetColumns(2);
  P[1]->SetVisible(false);
  Group->ArrangePanels();
  // Slot is the step between left edges, 104, and W the panel width, 100, so the columns cover 8
  // to 108 and 112 to 212.
  int Slot = (216 - 8) / 2, W = (216 - 16) / 2;
  EXPECT_EQ(P[0]->GetLeft(), 8);
  EXPECT_EQ(P[1]->GetLeft(), 8 + Slot);
  EXPECT_EQ(P[2]->GetLeft(), 8);
  EXPECT_EQ(Q[0]->GetLeft(), 8 + Slot);
  EXPECT_EQ(P[0]->GetWidth(), W);
  EXPECT_EQ(P[2]->GetTop(), 116);
  EXPECT_EQ(Q[0]->GetTop(), 116);
}

TEST_F(PanelGroupTest, ScrollBarOnlyWhenTheStackIsTallerThanTheGroup) {
  auto P = AddPanels(3);  // 8 + 3 * 108 = 332 of 400
  Group->UpdateScrollBar();
  EXPECT_FALSE(Group->GetScrollBar()->GetVisible());
  auto More = AddPanels(1);  // 440
  Group->UpdateScrollBar();
  TScrollBar* Bar = Group->GetScrollBar();
  ASSERT_TRUE(Bar->GetVisible());
  EXPECT_EQ(Bar->GetMax(), 440);
  EXPECT_EQ(Bar->GetPageSize(), 400);
  // The bar came after the last arrangement, so the narrower width is checked after another pass.
  Group->ArrangePanels();
  EXPECT_EQ(P[0]->GetWidth(), 200 - 16);  // room for the bar
  // Scrolling moves the panels; the position stops at the last page.
  Bar->SetPosition(1000);
  // The furthest position is Max less one page, 440 - 400 = 40.
  EXPECT_EQ(Bar->GetPosition(), 40);
  EXPECT_EQ(P[0]->GetTop(), 8 - 40);
  // Collapsing one makes the stack fit again.
  P[0]->SetCollaps(true);
  // The bar goes without another UpdateScrollBar call, provided the collapsed panel gives up the
  // 40 pixels of excess.
  EXPECT_FALSE(Bar->GetVisible());
  (void)More;
}

TEST_F(PanelGroupTest, MouseWheelScrollsByTwiceTheSmallChange) {
  AddPanels(5);
  Group->UpdateScrollBar();
  ASSERT_TRUE(Group->GetScrollBar()->GetVisible());
  // The wheel distance is in the high word, and -120 is one notch down. Five panels need 8 + 5 *
  // 108 = 548, which leaves 148 to scroll, so the step of 4 is not cut short by the end of the
  // range.
  EXPECT_EQ(Group->Perform(WM_MOUSEWHEEL, MakeWParam(0, -120), 0), 1);
  EXPECT_EQ(Group->GetScrollBar()->GetPosition(), 4);
  Group->Perform(WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
  EXPECT_EQ(Group->GetScrollBar()->GetPosition(), 0);
}

TEST_F(PanelGroupTest, HorizontalRow) {
  Group->SetBounds(0, 0, 400, 216);
  Group->SetGroupStyle(gsHorizontal);
  auto P = AddPanels(3);
  EXPECT_EQ(P[0]->GetLeft(), 8);
  EXPECT_EQ(P[1]->GetLeft(), 8 + 50 + 8);
  EXPECT_EQ(P[2]->GetLeft(), 8 + 2 * 58);
  for (TAdvPanel* X : P) {
    EXPECT_EQ(X->GetTop(), 8);
    EXPECT_EQ(X->GetHeight(), 200);
  }
  P[0]->SetWidth(300);  // 8 + 3 * 58 + 250 > 400
  Group->UpdateScrollBar();
  EXPECT_TRUE(Group->GetScrollBar()->GetVisible());
  EXPECT_EQ(Group->GetScrollBar()->GetKind(), sbHorizontal);
}

TEST_F(PanelGroupTest, WindowCreationPlacesPanelsOnlyWhileDesigning) {
  Form->Show();
  Application->ProcessMessages();
  auto* Run = new TAdvPanel(Form);
  Run->SetBounds(30, 200, 50, 60);
  Run->SetParent(Group);
  // Forces the window into being, the moment at which a panel may place itself in the group.
  Run->HandleNeeded();
  EXPECT_EQ(Run->GetLeft(), 30);  // at run time the new window changes nothing
  EXPECT_EQ(Run->GetWidth(), 50);

  auto* Designed = new TAdvPanel(Form);
  Designed->SetDesigning(true);
  // A top of 2 sorts this panel before Run at 200, so Run ends at 8 + 60 + 8 = 76.
  Designed->SetBounds(30, 2, 50, 60);
  Designed->SetParent(Group);
  Designed->HandleNeeded();
  EXPECT_EQ(Designed->GetLeft(), 8);
  EXPECT_EQ(Designed->GetTop(), 8);
  EXPECT_EQ(Designed->GetWidth(), 200);
  EXPECT_EQ(Designed->GetHeight(), 60);
  EXPECT_EQ(Run->GetTop(), 76);  // its move while designing re-arranged the group
}

TEST_F(PanelGroupTest, LoadingArrangesOnceAtTheEnd) {
  auto* G = new TAdvPanelGroup(Form);
  G->BeginLoading();
  G->SetParent(Form);
  G->SetBevelOuter(bvNone);
  G->SetBounds(300, 0, 216, 300);
  std::vector<TAdvPanel*> L;
  for (int i = 0; i < 2; ++i) {
    auto* P = new TAdvPanel(Form);
    P->SetParent(G);
    // The tops are 50 and then 10, so creation order and top order differ and the later panel must
    // come first.
    P->SetBounds(0, 50 - 40 * i, 30, 100);
    L.push_back(P);
  }
  G->SetColumns(1);
  EXPECT_EQ(L[0]->GetLeft(), 0);  // nothing moves while loading
  G->EndLoading();
  EXPECT_EQ(L[1]->GetTop(), 8);  // ordered by their tops
  EXPECT_EQ(L[0]->GetTop(), 116);
  EXPECT_EQ(G->GetWidth(), 216);
}

TEST_F(PanelGroupTest, FreeingTheGroupLeavesThePanelsToTheirForm) {
  auto P = AddPanels(2);
  delete Group;
  Group = nullptr;
  EXPECT_EQ(P[0]->GetParent(), nullptr);
  // Parent and owner are separate links: losing the group clears the first, while the form still
  // owns the panel and lists it among its components.
  EXPECT_EQ(P[1]->GetOwner(), Form);
  EXPECT_EQ(P[1]->GetComponentIndex() >= 0, true);
}

}  // namespace
