// A table of nested loops and stored hooks. Each row starts one loop (a modal form, a menu, a
// drag, a capture, a drop-down ...) on a fresh shown form; from inside the loop something is
// freed (the owning form by Release() or delete, or the row's own component), then the loop is
// ended by key or by mouse. The check, for every row and every way: the loop returns, nothing
// hangs (a watchdog ends the process), and the sanitizers say nothing. In the plain build freed
// memory is overwritten (as MALLOC_PERTURB_ does), so a stale read shows there as well.
//
// A row is one line in a table file:
//   const std::vector<loops::TLoopRow>& MyRows() {
//     static const std::vector<loops::TLoopRow> Rows{
//         {"popup menu", BuildPopup, RunPopup},
//         {"scroll-bar tracking", BuildScroll, RunScroll, loops::kAllFrees, loops::kFreeInHandler},
//     };
//     return Rows;
//   }
//   QUENLOW_LOOP_TABLE(MyLoops, MyRows)
//
// Build puts the component on S.Form and sets S.Component. Run starts the loop and returns when
// the loop returned. Unless the row says kFreeInHandler, the harness frees and ends the loop from
// inside it: its timer ticks 50 ms (test clock) after the start, or the first menu idle comes,
// whichever is first (a row's own set-up timers use less). With kFreeInHandler the row calls
// S.FreeNow() and S.EndNow() from its own handler (a drop, a close-up, a scroll message), and a
// Run that drives the main loop itself moves the clock past the tick (AdvanceTestClock(60)).
// Optional per row: which frees apply (Frees), FreeComponent (how the component is freed,
// default delete), MousePoint (where the ending click goes) and EndInput (its own ending input).
// A loop of the framework counts itself with TNestedLoop (platform/windows/NestedLoop.h), so
// that a form released inside it is freed only when the outermost loop has returned.
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/windows/Windows.h"

namespace loops {

// What is freed from inside the loop.
enum TFree : unsigned {
  frFormRelease = 1u << 0,  // the owning form, by Release()
  frFormDelete = 1u << 1,   // the owning form, by delete
  frComponent = 1u << 2,    // the row's component (delete, or the row's FreeComponent)
};
constexpr unsigned kAllFrees = frFormRelease | frFormDelete | frComponent;
// How the loop is ended after the free.
enum TEnd { enKey, enMouse };
// Row options.
constexpr unsigned kFreeInHandler = 1u << 0;  // the row frees and ends from its own handler
constexpr unsigned kComponentStays = 1u << 1;  // FreeComponent frees a part only (a window handle)

struct TLoopScene {
  TForm* Form = nullptr;            // the owning form, shown at (100, 100) sized 400 x 300
  TComponent* Component = nullptr;  // set by the row's Build
  TFree Free = frFormRelease;
  TEnd End = enKey;
  std::function<void(TLoopScene&)> FreeComponent;  // from the row (default: delete Component)
  std::function<TPoint(TLoopScene&)> MousePoint;   // from the row (default: far from the form)
  std::function<void(TLoopScene&)> EndInput;       // from the row (default: Escape, or a click)
  void* Data = nullptr;                             // for the row's own state

  // Frees what this case frees (once).
  void FreeNow() {
    if (FreedOnce_) return;
    FreedOnce_ = true;
    switch (Free) {
      case frFormRelease:
        if (!FormWatch_->Gone()) Form->Release();
        break;
      case frFormDelete:
        if (!FormWatch_->Gone()) delete Form;
        break;
      case frComponent:
        if (!ComponentWatch_ || ComponentWatch_->Gone()) break;
        if (FreeComponent) FreeComponent(*this);
        else delete Component;
        break;
    }
  }
  // Queues the input that ends the loop: Escape, or a click (press and release) at MousePoint;
  // a row's EndInput, when given, queues its own for S.End.
  void EndNow() {
    if (EndInput) {
      EndInput(*this);
      return;
    }
    if (End == enKey) {
      InputKeyDown(VK_ESCAPE);
      InputKeyUp(VK_ESCAPE);
      return;
    }
    TPoint P = MousePoint ? MousePoint(*this) : TPoint{5, 900};
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
  }
  bool FormGone() const { return FormWatch_ && FormWatch_->Gone(); }
  bool ComponentGone() const { return ComponentWatch_ && ComponentWatch_->Gone(); }
  bool Entered() const { return Entered_; }

  // Harness side.
  std::unique_ptr<TComponentWatch> FormWatch_, ComponentWatch_;
  bool FreedOnce_ = false;
  bool Entered_ = false;
};

struct TLoopRow {
  std::string Name;
  std::function<void(TLoopScene&)> Build;  // builds on S.Form, sets S.Component
  std::function<void(TLoopScene&)> Run;    // starts the loop, returns when it returned
  unsigned Frees = kAllFrees;              // which frees apply to this row
  unsigned Options = 0;                    // kFreeInHandler
  std::function<void(TLoopScene&)> FreeComponent = nullptr;
  std::function<TPoint(TLoopScene&)> MousePoint = nullptr;
  std::function<void(TLoopScene&)> EndInput = nullptr;
};

struct TLoopCase {
  const TLoopRow* Row;
  TFree Free;
  TEnd End;
};

inline std::vector<TLoopCase> Cases(const std::vector<TLoopRow>& Rows) {
  std::vector<TLoopCase> Out;
  for (const TLoopRow& R : Rows)
    for (TFree F : {frFormRelease, frFormDelete, frComponent})
      if (R.Frees & F)
        for (TEnd E : {enKey, enMouse}) Out.push_back({&R, F, E});
  return Out;
}

inline std::string CaseName(const ::testing::TestParamInfo<TLoopCase>& Info) {
  std::string N;
  for (char C : Info.param.Row->Name) N += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  N += Info.param.Free == frFormRelease ? "_FormReleased" : Info.param.Free == frFormDelete ? "_FormDeleted" : "_ComponentFreed";
  N += Info.param.End == enKey ? "_ByKey" : "_ByMouse";
  return N;
}

// Ends the process when a row does not return in time: a loop that outlives what it uses.
class TWatchdog {
 public:
  TWatchdog(std::string Name, int Seconds) : Name_(std::move(Name)) {
    Thread_ = std::thread([this, Seconds] {
      std::unique_lock<std::mutex> L(M_);
      if (!CV_.wait_for(L, std::chrono::seconds(Seconds), [this] { return Done_; })) {
        std::fprintf(stderr, "nested loop did not return: %s\n", Name_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> L(M_);
      Done_ = true;
    }
    CV_.notify_all();
    Thread_.join();
  }

 private:
  std::string Name_;
  std::mutex M_;
  std::condition_variable CV_;
  bool Done_ = false;
  std::thread Thread_;
};

class TLoopTableTest : public ::testing::TestWithParam<TLoopCase> {
 protected:
  void SetUp() override {
    // Freed blocks are filled (the plain build's MALLOC_PERTURB_=165): a stale read sees junk.
    mallopt(M_PERTURB, 165);
    ResetApplication();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    if (Timer_) KillTimer(nullptr, Timer_);
    Timer_ = 0;
    ResetApplication();
    mallopt(M_PERTURB, 0);
  }

  void RunCase(const TLoopCase& C) {
    const TLoopRow& Row = *C.Row;
    TLoopScene S;
    S.Free = C.Free;
    S.End = C.End;
    S.FreeComponent = Row.FreeComponent;
    S.MousePoint = Row.MousePoint;
    S.EndInput = Row.EndInput;
    S.Form = new TForm(Application);
    S.Form->SetBounds(100, 100, 400, 300);
    S.Form->Show();
    Application->ProcessMessages();
    S.FormWatch_ = std::make_unique<TComponentWatch>(S.Form);
    ASSERT_TRUE(Row.Build) << Row.Name;
    Row.Build(S);
    if (S.Component) S.ComponentWatch_ = std::make_unique<TComponentWatch>(S.Component);
    ASSERT_TRUE(S.Component || !(C.Free & frComponent)) << Row.Name << ": Build sets no component";
    Application->ProcessMessages();

    // Inside the loop: the first timer tick or menu idle frees, then queues the end.
    auto Inside = [&S, &Row]() {
      if (S.Entered_) return;
      S.Entered_ = true;
      if (Row.Options & kFreeInHandler) return;
      S.FreeNow();
      S.EndNow();
    };
    MenuIdleHandler = Inside;
    // Later than a row's own set-up timers (10 ms).
    Timer_ = SetTimer(nullptr, 0, 50, [this, Inside](HWND, UINT, UINT_PTR, DWORD) {
      KillTimer(nullptr, Timer_);
      Timer_ = 0;
      Inside();
    });
    {
      TWatchdog Dog(Row.Name, 60);
      Row.Run(S);
    }
    MenuIdleHandler = nullptr;
    EXPECT_TRUE(S.Entered_) << Row.Name << ": the loop was not entered";
    if (Row.Options & kFreeInHandler) {
      EXPECT_TRUE(S.FreedOnce_) << Row.Name << ": the handler did not free";
    }
    // What was released goes with the messages now pending.
    Application->ProcessMessages();
    if (C.Free != frComponent) {
      EXPECT_TRUE(S.FormGone()) << Row.Name << ": the form outlived its release";
    } else if (!(Row.Options & kComponentStays)) {
      EXPECT_TRUE(S.ComponentGone()) << Row.Name << ": the component outlived its free";
    }
    // The rows' handlers refer to this scene: what is left goes while it still exists.
    if (!S.FormGone()) delete S.Form;
    Application->ProcessMessages();
  }

 private:
  UINT_PTR Timer_ = 0;
};

}  // namespace loops

// One table of rows as parameterised tests of their own suite.
#define QUENLOW_LOOP_TABLE(Suite, RowsFn)                                                   \
  class Suite : public ::loops::TLoopTableTest {};                                          \
  TEST_P(Suite, LoopReturnsAfterFree) { RunCase(GetParam()); }                              \
  INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::ValuesIn(::loops::Cases(RowsFn())), \
                           ::loops::CaseName)
