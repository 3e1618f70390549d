// Shared fixture of the typed-edit tests: a shown form with helpers to type and press keys.
#pragma once

#include <gtest/gtest.h>

#include "controls/AdvEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/stdctrls/StdTestSupport.h"

class AdvEditTestBase : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    ResetFormatSettings();
    ResetClipboard();
  }
  void TearDown() override {
    ResetFormatSettings();
    StdCtrlsTest::TearDown();
  }
  template <class T = TAdvEdit>
  T* Make(int Left = 120, int Top = 20, int W = 150, int H = 21) {
    auto* E = new T(Form);
    E->SetParent(Form);
    E->SetBounds(Left, Top, W, H);
    return E;
  }
  // A second focusable control to move the focus to.
  TEdit* Other() {
    if (!Other_) {
      Other_ = new TEdit(Form);
      Other_->SetParent(Form);
      Other_->SetBounds(10, 250, 60, 21);
    }
    return Other_;
  }
  void Focus(TWinControl* C) {
    ShowForm();
    C->SetFocus();
    Pump();
  }
  TEdit* Other_ = nullptr;
};

// Edits between which text is dragged: the drag state starts and ends clean.
class AdvEditDragTestBase : public AdvEditTestBase {
 protected:
  void SetUp() override {
    AdvEditTestBase::SetUp();
    ResetDragDrop();
  }
  void TearDown() override {
    ResetDragDrop();
    AdvEditTestBase::TearDown();
  }
};
