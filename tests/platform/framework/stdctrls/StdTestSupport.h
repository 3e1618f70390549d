// Shared fixture of the standard-control tests: a fresh application, a shown form, input helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

// Drives controls through simulated keyboard, text and mouse input. The helpers end in Pump, so
// that pending messages are handled before the test checks anything. SetUp creates the form
// without showing it; a test that needs it on screen calls ShowForm itself. TLogParent stands
// apart from the fixture and writes command and notify messages that reach it into a list the test
// supplies.
class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 300);
  }
  void TearDown() override { ResetApplication(); }
  static void Pump() { Application->ProcessMessages(); }
  void ShowForm() {
    Form->Show();
    Pump();
  }
  static void Key(Word VK) {
    InputKeyDown(VK);
    InputKeyUp(VK);
    Pump();
  }
  // A key with modifiers held.
  static void KeyWith(Word VK, bool Shift, bool Ctrl, bool Alt = false) {
    if (Shift) InputKeyDown(VK_SHIFT, 0);
    if (Ctrl) InputKeyDown(VK_CONTROL, 0);
    if (Alt) InputKeyDown(VK_MENU, 0);
    InputKeyDown(VK);
    InputKeyUp(VK);
    // Modifiers go up after the key and in the reverse order of going down, so the key is both
    // pressed and released while they are held.
    if (Alt) InputKeyUp(VK_MENU);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
  }
  static void Type(const std::string& Utf8) {
    InputText(Utf8);
    Pump();
  }
  static void Click(TControl* C, int X, int Y, TMouseButton B = mbLeft) {
    TPoint P = C->ClientToScreen({X, Y});
    InputMouseMove(P);
    InputMouseDown(B, P);
    InputMouseUp(B, P);
    Pump();
  }
  TForm* Form = nullptr;
};

// A parent that records the notifications its children send.
class TLogParent : public TCustomControl {
 public:
  explicit TLogParent(TComponent* Owner) : TCustomControl(Owner) {}
  std::vector<std::string>* Log = nullptr;
  // Nothing is logged while Log is null; the message goes on to the base class either way.
  void WndProc(TMessage& M) override {
    if (Log && M.Msg == WM_COMMAND) Log->push_back("WM_COMMAND " + std::to_string(HiWord(M.WParam)));
    if (Log && M.Msg == WM_NOTIFY) Log->push_back("WM_NOTIFY " + std::to_string(static_cast<int>(reinterpret_cast<NMHDR*>(M.LParam)->code)));
    TCustomControl::WndProc(M);
  }
};
