#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <string>

#include "controls/AdvMenus.h"
#include "platform/framework/Menus.h"

using namespace tbcore;

namespace {

// A menu bar toolbar whose items each hold two leaves; drop-downs are watched from the idle
// handler of the popup loop, which runs the steps one after another.
class MenuDropTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Menu = new TMainMenu(Form);
    for (const char* Caption : {"&File", "&Edit", "&View"}) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption(Caption);
      for (const char* Leaf : {"One", "Two"}) {
        auto* Sub = new TMenuItem(Form);
        Sub->SetCaption(std::string(Caption + 1) + Leaf);
        Item->Add(Sub);
      }
      Menu->GetItems()->Add(Item);
    }
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    ToolBarFixture::TearDown();
  }
  TAdvCustomToolBarButton* Button(int I) { return dynamic_cast<TAdvCustomToolBarButton*>(TB->GetArrangedControl(I)); }
  // The caption of the item whose children the open popup shows ("" when none is open).
  std::string OpenFirstChild() {
    if (GetMenuPopupCount() == 0) return "";
    TMenuItem* P = GetMenuPopupItem(GetMenuPopupWindow(1));
    return P && P->GetCount() ? P->GetItems(0)->GetCaption() : "";
  }
  void Steps(std::vector<std::function<void()>> S) {
    auto Shared = std::make_shared<std::vector<std::function<void()>>>(std::move(S));
    auto Next = std::make_shared<size_t>(0);
    MenuIdleHandler = [Shared, Next] {
      if (*Next < Shared->size()) (*Shared)[(*Next)++]();
      else CancelMenu();
    };
  }
  TMainMenu* Menu = nullptr;
};

TEST_F(MenuDropTest, ADropDownLendsTheItemsToATemporaryMenuAndTakesThemBack) {
  TB->SetMenu(Menu);
  TMenuItem* File = Menu->GetItems()->GetItems(0);
  int Clicks = 0;
  File->OnClick = [&](TObject*) { ++Clicks; };
  std::string Seen;
  int CountWhileOpen = -1;
  Steps({[&] {
    Seen = OpenFirstChild();
    CountWhileOpen = File->GetCount();
  }});
  EXPECT_TRUE(TB->TrackButtonMenu(Button(0)));
  EXPECT_EQ(Clicks, 1) << "the item is clicked first, so that it can fill itself";
  EXPECT_EQ(Seen, "FileOne");
  EXPECT_EQ(CountWhileOpen, 0) << "the children were lent to the temporary menu";
  Application->ProcessMessages();  // the note that the menu closed
  EXPECT_EQ(TB->GetTempMenu(), nullptr);
  ASSERT_EQ(File->GetCount(), 2);
  EXPECT_EQ(File->GetItems(0)->GetCaption(), "FileOne");
  EXPECT_EQ(File->GetItems(1)->GetCaption(), "FileTwo");
  EXPECT_TRUE(TB->GetNoMenuOpen());
  EXPECT_FALSE(TB->TrackButtonMenu(nullptr));
}

// Right on a leaf opens the next button's menu, Left on a top-level item the previous one
// (wrapping); the keys are typed while the menus are open.
TEST_F(MenuDropTest, ArrowKeysInAnOpenMenuMoveToTheNeighbouringButtons) {
  TB->SetMenu(Menu);
  std::vector<std::string> Opened;
  auto Record = [&] { Opened.push_back(OpenFirstChild()); };
  // Each step leaves input behind, else the idle headless loop closes the menu. The hook has
  // selected the first item, a leaf, when the first key comes.
  Steps({[&] { Record(), InputKeyDown(VK_RIGHT); }, [&] { Record(), InputKeyDown(VK_LEFT); },
         [&] { Record(), InputKeyDown(VK_LEFT); }, Record});
  TB->TrackButtonMenu(Button(0));
  Application->ProcessMessages();
  EXPECT_EQ(Opened, (std::vector<std::string>{"FileOne", "EditOne", "FileOne", "ViewOne"}));
  Application->ProcessMessages();
  EXPECT_EQ(TB->GetTempMenu(), nullptr);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Menu->GetItems()->GetItems(I)->GetCount(), 2) << I;
}

// For a right-to-left menu the two arrows are exchanged.
TEST_F(MenuDropTest, RightToLeftMenusExchangeTheArrows) {
  Menu->SetBiDiMode(bdRightToLeft);
  TB->SetMenu(Menu);
  std::vector<std::string> Opened;
  Steps({[&] {
           Opened.push_back(OpenFirstChild());
           InputKeyDown(VK_LEFT);
         },
         [&] { Opened.push_back(OpenFirstChild()); }});
  TB->TrackButtonMenu(Button(0));
  Application->ProcessMessages();
  EXPECT_EQ(Opened, (std::vector<std::string>{"FileOne", "EditOne"}));
}

TEST_F(MenuDropTest, MenusOpenBesideOrAboveTheButtonAsThePositionAsks) {
  TB->SetMenu(Menu);
  TRect Popup{};
  auto Watch = [&] { GetWindowRect(GetMenuPopupWindow(1), &Popup); };
  Steps({Watch});
  TB->TrackButtonMenu(Button(1));
  Application->ProcessMessages();
  const TPoint Below = Button(1)->ClientToScreen({0, Button(1)->GetHeight()});
  EXPECT_EQ(Popup.Left, Below.X);
  EXPECT_NEAR(Popup.Top, Below.Y, 1);

  // Near the bottom of the monitor the menu opens above the button.
  const TRect Mon = GetMonitorRect({0, 0});
  Form->SetTop(Mon.Bottom - 40 - Form->GetHeight() + Form->GetClientHeight());
  Form->SetTop(Mon.Bottom - (Button(1)->ClientToScreen({0, 0}).Y - Form->GetTop()) - Button(1)->GetHeight() - 5);
  Application->ProcessMessages();
  Steps({Watch});
  TB->TrackButtonMenu(Button(1));
  Application->ProcessMessages();
  EXPECT_LT(Popup.Top, Button(1)->ClientToScreen({0, 0}).Y - GetSystemMetrics(SM_CYMENU));

  // A toolbar on the right side opens its menus to the left of its buttons.
  Form->SetTop(0);
  Panel->SetAlign(alRight);
  Panel->SetWidth(40);
  Application->ProcessMessages();
  ASSERT_EQ(TB->GetToolBarPosition(), daRight);
  Steps({Watch});
  TB->TrackButtonMenu(Button(1));
  Application->ProcessMessages();
  const TPoint Left = Button(1)->ClientToScreen({0, 1});
  EXPECT_LT(Popup.Left, Left.X);
  EXPECT_LE(Popup.Right, Left.X);
}

// A click on a menu bar's button near each edge of the screen drops menus of 3 to 20 items clear
// of the button, on the screen, and the release of that click runs no item, whatever lies under
// the pointer when the menu is open.
TEST_F(MenuDropTest, AClickOnAMenuButtonOpensTheMenuClearOfItAndRunsNothing) {
  const TRect Scr = GetWorkArea();
  const struct {
    const char* Name;
    TDockAlign Side;
    TPoint At;  // the form's top-left
  } Places[] = {
      {"top bar at the screen's top", daTop, {200, Scr.Top}},
      {"top bar low on the screen", daTop, {200, Scr.Bottom - 90}},
      {"bottom bar at the screen's bottom", daBottom, {200, Scr.Bottom - 200}},
      {"left bar at the screen's left bottom", daLeft, {Scr.Left, Scr.Bottom - 200}},
      {"right bar at the screen's right edge", daRight, {Scr.Right - 300, 300}},
      {"right bar at the screen's right bottom", daRight, {Scr.Right - 300, Scr.Bottom - 200}},
  };
  std::vector<std::string> Log;
  auto* Long = new TMainMenu(Form);
  auto* File = new TMenuItem(Form);
  File->SetCaption("&File");
  Long->GetItems()->Add(File);
  for (const auto& P : Places)
    for (int Count : {3, 8, 20}) {
      SCOPED_TRACE(std::string(P.Name) + ", " + std::to_string(Count) + " items");
      Log.clear();
      while (File->GetCount() > Count) delete File->GetItems(File->GetCount() - 1);
      while (File->GetCount() < Count) {
        auto* Item = new TMenuItem(Form);
        Item->SetCaption("File item " + std::to_string(File->GetCount() + 1));
        Item->OnClick = [&Log, Item](TObject*) { Log.push_back(Item->GetCaption()); };
        File->Add(Item);
      }
      TB->SetMenu(nullptr);
      Panel->SetAlign(P.Side);
      TB->SetMenu(Long);
      Form->SetBounds(P.At.X, P.At.Y, 300, 200);
      Application->ProcessMessages();
      ASSERT_EQ(TB->GetToolBarPosition(), P.Side);
      TControl* B = Button(0);
      const TPoint At = B->ClientToScreen({0, 0});
      const TRect Btn = Bounds(At.X, At.Y, B->GetWidth(), B->GetHeight());
      TRect Popup{};
      Steps({[&] { GetWindowRect(GetMenuPopupWindow(1), &Popup); }});
      const TPoint Mid{(Btn.Left + Btn.Right) / 2, (Btn.Top + Btn.Bottom) / 2};
      InputMouseMove(Mid);
      InputMouseDown(mbLeft, Mid);
      InputMouseUp(mbLeft, Mid);
      Application->ProcessMessages();
      Application->ProcessMessages();
      ASSERT_GT(Popup.Height(), Count * GetSystemMetrics(SM_CYMENU)) << "the menu opened";
      // A styled drop-down lays its top border on the button's bottom row, where it joins it.
      EXPECT_TRUE(Popup.Right <= Btn.Left || Popup.Left >= Btn.Right || Popup.Bottom <= Btn.Top || Popup.Top >= Btn.Bottom - 1)
          << "the menu (" << Popup.Left << "," << Popup.Top << "," << Popup.Right << "," << Popup.Bottom
          << ") covers its button (" << Btn.Left << "," << Btn.Top << "," << Btn.Right << "," << Btn.Bottom << ")";
      EXPECT_TRUE(Popup.Left >= Scr.Left && Popup.Top >= Scr.Top && Popup.Right <= Scr.Right && Popup.Bottom <= Scr.Bottom);
      EXPECT_EQ(Log, std::vector<std::string>{});
      EXPECT_FALSE(MenuIsActive());
    }
  TB->SetMenu(nullptr);
}

TEST_F(MenuDropTest, UpdateMenuButtonsRefreshesAndRebuildsWhenAnItemHasNoButton) {
  TB->SetMenu(Menu);
  auto* Edit = Button(1);
  Menu->GetItems()->GetItems(1)->SetCaption("&Change");
  TB->UpdateMenuButtons();
  EXPECT_EQ(Button(1), Edit) << "a held item keeps its button";
  EXPECT_EQ(Edit->GetCaption(), "&Change");
  auto* Help = new TMenuItem(Form);
  Help->SetCaption("&Help");
  Menu->GetItems()->Add(Help);
  TB->UpdateMenuButtons();
  ASSERT_EQ(TB->GetArrangedCount(), 4);
  EXPECT_EQ(Button(3)->GetMenuItem(), Help);
}

// Alt pressed and released alone on a form without a menu bar enters the toolbar's menu mode.
TEST_F(MenuDropTest, ALoneAltReachesAMenuToolBarOnAFormWithoutMenuBar) {
  TB->SetMenu(Menu);
  std::vector<std::string> Hot;
  static HHOOK Watch;
  Watch = SetWindowsHookEx(WH_GETMESSAGE, [&](int Code, WPARAM W, LPARAM L) {
    auto* M = reinterpret_cast<TMsg*>(L);
    if (Code == HC_ACTION && M->message == WM_SYSCOMMAND && (M->wParam & 0xFFF0) == SC_KEYMENU) {
      InputKeyDown(VK_RIGHT);
      InputKeyDown(VK_ESCAPE);
    }
    if (Code == HC_ACTION && M->message == WM_KEYDOWN && TB->GetHotButton())
      Hot.push_back(TB->GetHotButton()->GetCaption());
    return CallNextHookEx(Watch, Code, W, L);  // the menu engine listens after us
  });
  InputKeyDown(VK_MENU);
  InputKeyUp(VK_MENU);
  Application->ProcessMessages();
  UnhookWindowsHookEx(Watch);
  EXPECT_EQ(Hot, (std::vector<std::string>{"&File", "&Edit"}));
  EXPECT_FALSE(TB->GetKeyboardTracking());
}

}  // namespace
