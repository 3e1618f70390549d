// Alt pressed alone, as typed: it enters the keyboard menu mode of a menu-bar toolbar, and a
// second lone Alt leaves it for good, so what is typed next reaches the focused control. An Alt
// that ends the mode, or that is held through a click, is no lone Alt: its release enters nothing.
#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>
#include <vector>

#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"

using namespace tbcore;

namespace {

class LoneAltTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Runs = 0;
    Menu = new TMainMenu(Form);
    for (const char* Caption : {"&File", "&Edit"}) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption(Caption);
      auto* Sub = new TMenuItem(Form);
      Sub->SetCaption("&One");
      Sub->OnClick = [this](TObject*) { ++Runs; };
      Item->Add(Sub);
      Menu->GetItems()->Add(Item);
    }
    TB->SetMenu(Menu);
    Edit = new TEdit(Form);
    Edit->SetBounds(10, 100, 200, 24);
    Edit->SetParent(Form);
    Form->Show();
    Application->ProcessMessages();
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    ToolBarFixture::TearDown();
  }
  // Not a key: Alt held down through a click into the edit.
  static constexpr Word AltClick = 0;
  // Presses and lets go of each key in turn, the next one once the program is idle, as a person
  // types; the mode's loop and a dropped menu's loop wait for keys like any other. Once they are all typed, a mode
  // still running is ended with Escape, so that a fault shows as a result and not as a loop that
  // waits for ever. Returns whether the toolbar was in the menu mode as key At was typed.
  bool TypeKeys(const std::vector<Word>& Keys, size_t At) {
    size_t Next = 0;
    bool ModeAt = false, Finished = false;
    int Escapes = 0;
    auto Feed = [&] {
      if (Next == At) ModeAt = TB->GetKeyboardTracking();
      if (Next < Keys.size() && Keys[Next] == AltClick) {
        ++Next;
        const TPoint P = Edit->ClientToScreen({5, 5});
        InputKeyDown(VK_MENU);
        InputMouseDown(mbLeft, P);
        InputMouseUp(mbLeft, P);
        InputKeyUp(VK_MENU);
      } else if (Next < Keys.size()) {
        InputKeyDown(Keys[Next]);
        InputKeyUp(Keys[Next++]);
      } else if (TB->GetKeyboardTracking() && Escapes++ < 3) {
        InputKeyDown(VK_ESCAPE);
        InputKeyUp(VK_ESCAPE);
      } else {
        Finished = true;
      }
    };
    Application->OnIdle = [&](TObject*, bool& Done) {
      Done = false;
      Feed();
    };
    // A menu dropped from the toolbar takes the keys in its own loop.
    MenuIdleHandler = Feed;
    while (!Finished) Application->HandleMessage();
    Application->OnIdle = nullptr;
    MenuIdleHandler = nullptr;
    return ModeAt;
  }
  TMainMenu* Menu = nullptr;
  TEdit* Edit = nullptr;
  int Runs = 0;
};

TEST_F(LoneAltTest, EachLoneAltTogglesTheMenuModeAndTypingReachesTheEdit) {
  const struct {
    const char* Name;
    std::vector<Word> Before;  // keys typed before the text
    bool ModeAfter;            // the toolbar is in the menu mode once those are handled
  } Cases[] = {
      {"no Alt", {}, false},
      {"Alt twice", {VK_MENU, VK_MENU}, false},
      {"Alt four times", {VK_MENU, VK_MENU, VK_MENU, VK_MENU}, false},
      {"Alt, Escape", {VK_MENU, VK_ESCAPE}, false},
      {"Alt held through a click", {AltClick}, false},
      {"Alt, then Alt held through a click", {VK_MENU, AltClick}, false},
      {"Alt once", {VK_MENU}, true},
      {"Alt three times", {VK_MENU, VK_MENU, VK_MENU}, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    std::vector<Word> Keys = C.Before;
    for (char Ch : std::string("HELLO")) Keys.push_back(static_cast<Word>(Ch));
    EXPECT_EQ(TypeKeys(Keys, C.Before.size()), C.ModeAfter);
    // In the mode the letters are the toolbar's: E drops the Edit menu and O runs its item.
    EXPECT_EQ(Edit->GetText(), C.ModeAfter ? "" : "hello");
    EXPECT_EQ(Runs, C.ModeAfter ? 1 : 0);
    EXPECT_FALSE(TB->GetKeyboardTracking());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

}  // namespace
