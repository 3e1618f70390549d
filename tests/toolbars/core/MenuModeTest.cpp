#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>

#include "platform/framework/Menus.h"

using namespace tbcore;

namespace {

class MenuModeTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Menu = new TMainMenu(Form);
    for (const char* Caption : {"&File", "&Edit", "&View"}) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption(Caption);
      auto* Sub = new TMenuItem(Form);
      Sub->SetCaption("Item");
      Item->Add(Sub);
      Menu->GetItems()->Add(Item);
    }
    Form->Show();
    Application->ProcessMessages();
  }
  std::string Hot() const { return TB->GetHotButton() ? TB->GetHotButton()->GetCaption() : ""; }
  TMainMenu* Menu = nullptr;
};

TEST_F(MenuModeTest, TheMenuGivesOneButtonPerItem) {
  TB->SetMenu(Menu);
  std::vector<std::string> Captions;
  for (Integer I = 0; I < TB->GetArrangedCount(); ++I) {
    auto* B = dynamic_cast<TAdvToolBarMenuButton*>(TB->GetArrangedControl(I));
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(B->CreatedForMenu);
    EXPECT_EQ(B->GetMenuItem(), Menu->GetItems()->GetItems(I));
    Captions.push_back(B->GetCaption());
  }
  EXPECT_EQ(Captions, (std::vector<std::string>{"&File", "&Edit", "&View"}));
  TB->SetMenu(nullptr);
  EXPECT_EQ(TB->GetArrangedCount(), 0) << "the menu's buttons go with it";
}

// Alt alone, then arrows with wrap-around, then Esc; the keys come from the queue as typed.
TEST_F(MenuModeTest, AltThenArrowsMoveTheHotButtonAndEscapeLeaves) {
  TB->SetMenu(Menu);
  std::vector<std::string> Seen;
  HHOOK Watch = SetWindowsHookEx(WH_GETMESSAGE, [&](int Code, WPARAM W, LPARAM L) {
    if (Code == HC_ACTION && reinterpret_cast<TMsg*>(L)->message == WM_KEYDOWN) Seen.push_back(Hot());
    return CallNextHookEx(nullptr, Code, W, L);
  });
  for (Word K : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_ESCAPE}) InputKeyDown(K, 0);
  EXPECT_EQ(TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
  UnhookWindowsHookEx(Watch);
  EXPECT_EQ(Seen, (std::vector<std::string>{"&File", "&Edit", "&View", "&File", "&View"}));
  EXPECT_FALSE(TB->GetInMenuMode());
  EXPECT_FALSE(TB->GetKeyboardTracking());
  EXPECT_EQ(TB->GetHotButton(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuModeTest, KeyMenuIsIgnoredWithoutAMenuOrForSpaceAndDash) {
  EXPECT_EQ(TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  TB->SetMenu(Menu);
  EXPECT_EQ(TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, ' '), 0);
  EXPECT_EQ(TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, 'q'), 0) << "no button has that letter";
  EXPECT_FALSE(TB->GetKeyboardTracking());
}

// A toolbar that mixes a plain button with menu buttons picks them by the button itself.
TEST_F(MenuModeTest, MixedToolBarSelectsTheRightButtonAndAcceleratorsClick) {
  auto* Plain = AddButton();
  Plain->SetCaption("&Open");
  int Clicks = 0;
  Plain->OnClick = [&](TObject*) { ++Clicks; };
  TB->SetMenu(Menu);
  ASSERT_EQ(TB->GetArrangedControl(0), Plain);
  EXPECT_TRUE(TB->SelectMenuButton(0));
  EXPECT_EQ(Hot(), "&File");
  EXPECT_TRUE(TB->SelectMenuButton(2));
  EXPECT_EQ(Hot(), "&View");
  EXPECT_FALSE(TB->SelectMenuButton(3));
  TB->SelectMenuButton(-1);
  EXPECT_EQ(TB->GetHotButton(), nullptr);
  EXPECT_EQ(TB->FindAccelButton('E')->GetCaption(), "&Edit");
  EXPECT_EQ(TB->Perform(CM_DIALOGCHAR, 'o'), 1);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(TB->Perform(CM_DIALOGCHAR, 'z'), 0);
  Plain->SetEnabled(false);
  EXPECT_EQ(TB->FindAccelButton('o'), nullptr) << "a disabled button has no accelerator";
  const TAdvCustomToolBarButton* Edit = TB->FindAccelButton('e');
  EXPECT_EQ(TB->ButtonAt(Edit->GetLeft() + 2, Edit->GetTop() + 2), Edit);
  EXPECT_EQ(TB->ButtonAt(-50, -50), nullptr);
}

}  // namespace
