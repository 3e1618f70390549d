#include "tests/toolbars/core/ToolBarFixture.h"

#include <memory>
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
  // Once a drop-down shows, Down and Enter run its first item; the next idle turn closes it.
  void RunFirstItemWhenShown() {
    auto Typed = std::make_shared<bool>(false);
    MenuIdleHandler = [Typed] {
      if (!*Typed) InputKeyDown(VK_DOWN, 0), InputKeyDown(VK_RETURN, 0);
      else CancelMenu();
      *Typed = true;
    };
  }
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

// The arrows pass over a disabled or hidden menu: Enter must never run its commands.
TEST_F(MenuModeTest, ArrowsPassOverDisabledAndHiddenMenus) {
  Menu->GetItems()->GetItems(1)->SetEnabled(false);
  TB->SetMenu(Menu);
  auto Run = [&](std::vector<Word> Keys, bool Leave = true) {
    std::vector<std::string> Seen;
    HHOOK Watch = nullptr;
    // Passes every message on: the open menus take their keys further down the chain.
    Watch = SetWindowsHookEx(WH_GETMESSAGE, [&](int Code, WPARAM W, LPARAM L) {
      if (Code == HC_ACTION && reinterpret_cast<TMsg*>(L)->message == WM_KEYDOWN) Seen.push_back(Hot());
      return CallNextHookEx(Watch, Code, W, L);
    });
    for (Word K : Keys) InputKeyDown(K, 0);
    if (Leave) InputKeyDown(VK_ESCAPE, 0);
    TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0);
    UnhookWindowsHookEx(Watch);
    return Seen;
  };
  EXPECT_EQ(Run({VK_RIGHT, VK_RIGHT, VK_LEFT}), (std::vector<std::string>{"&File", "&View", "&File", "&View"}));
  Menu->GetItems()->GetItems(2)->SetVisible(false);
  TB->UpdateMenuButtons();
  EXPECT_EQ(Run({VK_RIGHT, VK_LEFT}), (std::vector<std::string>{"&File", "&File", "&File"}));
  // Enter after Right drops File's menu, never Edit's; a second Enter runs its first item.
  int FileRuns = 0, EditRuns = 0;
  Menu->GetItems()->GetItems(0)->GetItems(0)->OnClick = [&](TObject*) {
    ++FileRuns;
    InputKeyDown(VK_ESCAPE, 0);  // then leave the menu mode
  };
  Menu->GetItems()->GetItems(1)->GetItems(0)->OnClick = [&](TObject*) { ++EditRuns; };
  RunFirstItemWhenShown();
  Run({VK_RIGHT, VK_RETURN}, false);
  MenuIdleHandler = nullptr;
  EXPECT_EQ(EditRuns, 0);
  EXPECT_EQ(FileRuns, 1);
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

// A toolbar freed while its keyboard menu mode runs: by a menu item it dropped, by a key
// handler, or with its form released. The mode ends with it, and the next toolbar starts clean.
class MenuModeFreedTest : public MenuModeTest {
 protected:
  void TearDown() override {
    MenuIdleHandler = nullptr;
    MenuModeTest::TearDown();
  }
  void FreeToolBar() {
    delete TB;
    TB = nullptr;
  }
  // Alt starts the menu mode; the keys queued free the toolbar, which ends the mode.
  void AltUntilFreed() {
    TAdvToolBar* Self = TB;
    EXPECT_EQ(Self->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
    EXPECT_EQ(TB, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    Application->ProcessMessages();
  }
  // A second menu bar on the same form takes Alt and Esc as usual afterwards.
  void NextToolBarWorks() {
    auto* TB2 = new TAdvToolBar(Form);
    TB2->SetParent(Panel);
    TB2->SetMenu(Menu);
    Application->ProcessMessages();
    std::string HotSeen;
    InputKeyDown(VK_ESCAPE, 0);
    MenuIdleHandler = nullptr;
    HHOOK Watch = SetWindowsHookEx(WH_GETMESSAGE, [&](int Code, WPARAM W, LPARAM L) {
      if (Code == HC_ACTION && reinterpret_cast<TMsg*>(L)->message == WM_KEYDOWN && TB2->GetHotButton())
        HotSeen = TB2->GetHotButton()->GetCaption();
      return CallNextHookEx(nullptr, Code, W, L);
    });
    EXPECT_EQ(TB2->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
    UnhookWindowsHookEx(Watch);
    EXPECT_EQ(HotSeen, "&File");
    EXPECT_FALSE(TB2->GetKeyboardTracking());
    EXPECT_EQ(GetCapture(), nullptr);
  }
};

TEST_F(MenuModeFreedTest, AMenuItemThatFreesTheToolBar) {
  TB->SetMenu(Menu);
  TMenuItem* File = Menu->GetItems()->GetItems(0);
  bool Clicked = false;
  File->GetItems(0)->OnClick = [&](TObject*) {
    Clicked = true;
    FreeToolBar();
  };
  // Enter drops File's menu; once it shows, its only item runs.
  RunFirstItemWhenShown();
  InputKeyDown(VK_RETURN, 0);
  AltUntilFreed();
  EXPECT_TRUE(Clicked);
  ASSERT_EQ(File->GetCount(), 1) << "the lent items went back to their item";
  EXPECT_EQ(File->GetItems(0)->GetCaption(), "Item");
  NextToolBarWorks();
}

// The top-level item's own OnClick, run as its menu drops, frees the toolbar.
TEST_F(MenuModeFreedTest, AMenuThatFreesTheToolBarAsItDrops) {
  TB->SetMenu(Menu);
  Menu->GetItems()->GetItems(1)->OnClick = [&](TObject*) { FreeToolBar(); };
  InputKeyDown(VK_RIGHT, 0);
  InputKeyDown(VK_RETURN, 0);
  AltUntilFreed();
  EXPECT_EQ(Menu->GetItems()->GetItems(1)->GetCount(), 1) << "nothing was lent";
  NextToolBarWorks();
}

TEST_F(MenuModeFreedTest, AKeyHandlerThatFreesTheToolBar) {
  TB->SetMenu(Menu);
  HHOOK Closer = nullptr;
  Closer = SetWindowsHookEx(WH_GETMESSAGE, [&](int Code, WPARAM W, LPARAM L) {
    auto* M = reinterpret_cast<TMsg*>(L);
    if (Code == HC_ACTION && M->message == WM_KEYDOWN && M->wParam == VK_F5 && TB) FreeToolBar();
    return CallNextHookEx(Closer, Code, W, L);
  });
  InputKeyDown(VK_RIGHT, 0);
  InputKeyDown(VK_F5, 0);
  AltUntilFreed();
  UnhookWindowsHookEx(Closer);
  NextToolBarWorks();
}

TEST_F(MenuModeFreedTest, TheFormReleasedWhileTheMenuModeRuns) {
  TB->SetMenu(Menu);
  auto* Other = new TForm(Application);
  Other->SetBounds(0, 0, 100, 100);
  TForm* Doomed = Form;
  Doomed->Release();
  EXPECT_EQ(TB->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  Application->ProcessMessages();
  // Everything of the form went; the hooks went with its toolbar.
  Form = Other;
  Panel = new TAdvDockPanel(Form);
  Panel->SetBounds(0, 0, 600, 60);
  Panel->SetParent(Form);
  Menu = new TMainMenu(Form);
  auto* Item = new TMenuItem(Form);
  Item->SetCaption("&File");
  Menu->GetItems()->Add(Item);
  Form->Show();
  NextToolBarWorks();
}
