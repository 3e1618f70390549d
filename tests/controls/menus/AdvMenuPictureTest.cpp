/*
 * Clicks open the first drop-down of the menu that TProgramMenu builds, hovers its second row and
 * saves form and drop-down together as one PNG. The assertions cover only the steps and the
 * saving, not the picture's pixels, which are left to the eye.
 */
#include <gtest/gtest.h>

#include "controls/menus/MenuTestSupport.h"
#include "support/TestSupport.h"

using namespace menutest;

namespace {

class AdvMenuPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
  }
  void TearDown() override {
    CancelMenu();
    ResetApplication();
  }
};

TEST_F(AdvMenuPictureTest, ProgramMainMenuWithFileMenuOpen) {
  TProgramMenu P;
  P.Build();
  HWND W = P.Form->GetHandle();
  Click(Center([&] {
    TRect R;
    GetMenuItemRect(W, P.Menu->GetItems(), 0, &R);
    return R;
  }()));
  ASSERT_EQ(GetMenuPopupCount(), 1);
  HWND Drop = GetMenuPopupWindow(1);
  TRect OpenR;
  ASSERT_TRUE(GetMenuItemRect(Drop, nullptr, 1, &OpenR));
  InputMouseMove(Center(OpenR));
  Pump();
  ASSERT_TRUE(SaveScreenArea({W, Drop}, OutputPath("advmenu-olive.png")));
}

}  // namespace
