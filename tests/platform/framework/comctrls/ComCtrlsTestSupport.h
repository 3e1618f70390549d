// Shared fixture of the common-control tests: a clean application, test clock, clipboard and
// drag state, and a failure for any dialog nobody expected.
#pragma once

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include "platform/framework/Clipbrd.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Forms.h"

class ComCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    ResetClipboard();
    ResetDragDrop();
    Previous_ = SetUnexpectedDialogHandler(
        [](const TDialogRequest& R) { ADD_FAILURE() << "Unexpected " << DescribeDialogRequest(R); });
  }
  void TearDown() override {
    SetUnexpectedDialogHandler(std::move(Previous_));
    ResetDragDrop();
    ResetApplication();
  }
  static void Pump() { Application->ProcessMessages(); }
  static TForm* MakeForm(int W = 300, int H = 200) {
    auto* F = new TForm(Application);
    F->SetBounds(100, 100, W, H);
    return F;
  }
  static void Key(Word VK) {
    InputKeyDown(VK);
    InputKeyUp(VK);
    Pump();
  }

 private:
  TUnexpectedDialogHandler Previous_;
};
