// Shared fixture of the editor tests: a fresh application with a headless TForm2, and a
// failure for any message box a test did not script.
#pragma once

#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    previous_ = SetUnexpectedDialogHandler(
        [](const TDialogRequest& R) { ADD_FAILURE() << "Unexpected " << DescribeDialogRequest(R); });
    form = new TForm2(Application);
  }
  void TearDown() override {
    delete form;
    SetUnexpectedDialogHandler(std::move(previous_));
    ResetApplication();
  }

  TForm2* form = nullptr;

 private:
  TUnexpectedDialogHandler previous_;
};
