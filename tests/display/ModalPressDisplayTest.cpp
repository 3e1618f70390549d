// A press made through the X server, a modal box that comes up while the button is held, and the
// release: the X server gives the release to the window of the press (its implicit grab) or to
// the box, and neither takes it for a click.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/DisplaySupport.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace {

class ModalPressDisplay : public TGtkDisplayTest {};

TEST_F(ModalPressDisplay, AReleaseWhileABoxIsUpIsNoClick) {
  const struct {
    const char* Name;
    bool Right;        // the tree's right button, else a speed button's left
    bool OverTheBox;   // the pointer goes onto the box before the release
  } Cases[] = {
      {"speed button, released where pressed", false, false},
      {"speed button, released over the box", false, true},
      {"tree, right button, released where pressed", true, false},
      {"tree, right button, released over the box", true, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TForm* F = ShowMappedForm("Press before a box", 80, 80, 360, 240);
    int Acts = 0;
    TControl* Target = nullptr;
    if (C.Right) {
      auto* T = new TTreeView(F);
      T->SetBounds(10, 10, 200, 200);
      T->SetParent(F);
      T->SetRightClickSelect(true);
      T->GetItems()->Add(nullptr, "First");
      T->GetItems()->Add(nullptr, "Second");
      T->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) { Acts += B == mbRight; };
      Target = T;
    } else {
      auto* B = new TSpeedButton(F);
      B->SetBounds(40, 40, 120, 40);
      B->SetParent(F);
      B->OnClick = [&](TObject*) { ++Acts; };
      Target = B;
    }
    Pump(200);
    const TPoint At = RealPoint(Target, C.Right ? TPoint{40, 8} : TPoint{60, 20});
    const int Button = C.Right ? 3 : 1;
    const int VK = C.Right ? VK_RBUTTON : VK_LBUTTON;
    Xdotool("mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " mousedown " + std::to_string(Button));
    for (int I = 0; I < 100 && GetKeyState(VK) >= 0; ++I) Pump(20);
    ASSERT_LT(GetKeyState(VK), 0) << "the press did not come";
    // The box, while the button is held; its loop gets the release and then ends.
    auto* Box = new TForm(Application);
    Box->SetBounds(500, 120, 200, 120);
    struct TRun {
      TForm* Box;
      int VK;
      int Ticks = 0;
    } Run{Box, VK};
    const std::string Release = (C.OverTheBox ? "xdotool mousemove 600 180 sleep 0.2 " : "xdotool ") +
                                std::string("mouseup ") + std::to_string(Button);
    RunInBackground("sleep 0.3; " + Release);
    const guint Source = g_timeout_add(20, [](gpointer P) -> gboolean {
      auto* R = static_cast<TRun*>(P);
      // Some time after the release came, or at the latest after five seconds.
      if ((GetKeyState(R->VK) >= 0 && ++R->Ticks > 10) || ++R->Ticks > 250) R->Box->SetModalResult(mrCancel);
      return G_SOURCE_CONTINUE;
    }, &Run);
    Box->ShowModal();
    g_source_remove(Source);
    delete Box;
    Pump(200);
    EXPECT_GE(GetKeyState(VK), 0) << "the release did not come";
    EXPECT_EQ(Acts, 0) << "the release while the box was up acted";
    if (!C.Right) {
      EXPECT_NE(static_cast<TSpeedButton*>(Target)->GetState(), bsDown) << "drawn pressed after the box";
    }
    // A plain click still acts once.
    Xdotool("mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " click " + std::to_string(Button));
    for (int I = 0; I < 100 && Acts == 0; ++I) Pump(20);
    EXPECT_EQ(Acts, 1) << "a plain click after the box";
    delete F;
    Pump(100);
  }
}

// A press the program gets whose release another client takes (the window manager's grab, a
// window of another program): the loops that follow the pointer until the release end once the
// seat's button is up, rather than holding the window until the next click.
TEST_F(ModalPressDisplay, ALoopWaitingForAReleaseEndsOnceTheButtonIsUp) {
  for (const bool ScrollBar : {false, true}) {
    SCOPED_TRACE(ScrollBar ? "a scroll bar's thumb" : "the form's size grip");
    TForm* F = ShowMappedForm("Released elsewhere", 80, 80, 360, 240);
    TControl* Target = nullptr;
    TPoint At;
    if (ScrollBar) {
      auto* M = new TMemo(F);
      M->SetBounds(10, 10, 200, 150);
      M->SetParent(F);
      M->SetScrollBars(ssVertical);
      for (int I = 0; I < 200; ++I) M->GetLines()->Add("line " + std::to_string(I));
      Target = M;
      At = {M->GetClientWidth() + GetSystemMetrics(SM_CXVSCROLL) / 2, GetSystemMetrics(SM_CXVSCROLL) + 3};
    } else {
      auto* S = new TStatusBar(F);
      S->SetParent(F);
      S->SetSizeGrip(true);
      Target = S;
      At = {S->GetClientWidth() - 4, S->GetClientHeight() - 4};
    }
    Pump(200);
    ASSERT_GE(GetKeyState(VK_LBUTTON), 0);
    // Only the press reaches the program; the seat's button is never down.
    HWND Root = F->GetHandle();
    const TPoint Screen = RealPoint(Target, At);
    const TRect Real = RealRect(Root);
    InputMouseButtonIn(Root, mbLeft, true, {Screen.X - Real.Left, Screen.Y - Real.Top}, Screen);
    // A loop that waited on would hold the test: Escape ends it after five seconds, and tells.
    struct TRescue {
      HWND W;
      bool Used = false;
    } Rescue{Root};
    const guint Source = g_timeout_add(5000, [](gpointer P) -> gboolean {
      auto* R = static_cast<TRescue*>(P);
      R->Used = true;
      PostMessage(R->W, WM_KEYDOWN, VK_ESCAPE, 0);
      return G_SOURCE_CONTINUE;
    }, &Rescue);
    Pump(400);
    g_source_remove(Source);
    EXPECT_FALSE(Rescue.Used) << "the loop waited for a release that never came";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the button is still believed down";
    delete F;
    Pump(100);
  }
}

}  // namespace
