#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <string>

#include "platform/windows/Backend.h"

using namespace tbcore;

namespace {

// Drags with the mouse as a user does: the whole gesture is queued, then handled.
class FloatDockTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    TB->SetName("Main");
    TB->SetShowRightHandle(false);
    for (int I = 0; I < 3; ++I) AddButton();
    Form->Show();
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  // Presses at From (client point of C), moves by each step in turn, releases at the last.
  static void Drag(TControl* C, TPoint From, const std::vector<TPoint>& Steps) {
    TPoint P = C->ClientToScreen(From);
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    for (TPoint D : Steps) {
      P = {P.X + D.X, P.Y + D.Y};
      InputMouseMove(P);
    }
    InputMouseUp(mbLeft, P);
    Pump();
  }
  // The middle of the grip of a docked toolbar, or of the caption of a floating one.
  static TPoint Grip(TAdvCustomToolBar* T) {
    return T->GetDockState() == tdsFloating ? TPoint{10, 6} : TPoint{3, T->GetHeight() / 2};
  }
  TAdvDockPanel* BottomPanel() {
    auto* P = new TAdvDockPanel(Form);
    P->SetAlign(daBottom);
    P->SetParent(Form);
    Pump();
    return P;
  }
};

TEST_F(FloatDockTest, WithinTheRowTheToolBarFollowsThePointer) {
  const Integer L0 = TB->GetLeft();
  Drag(TB, Grip(TB), {{10, 0}, {20, 0}, {20, 2}});
  EXPECT_EQ(TB->GetLeft(), L0 + 50);
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_FALSE(TB->GetDragging());
  EXPECT_EQ(GetCapture(), nullptr) << "the capture goes with the drag";
  // Locked: the grip does not drag.
  TB->SetLocked(true);
  Drag(TB, Grip(TB), {{30, 0}});
  EXPECT_EQ(TB->GetLeft(), L0 + 50);
}

TEST_F(FloatDockTest, DownToAnotherRow) {
  auto* Second = new TAdvToolBar(Form);
  Second->SetParent(Panel);
  Pump();
  ASSERT_EQ(Panel->GetRows()->GetCount(), 2);
  ASSERT_EQ(Second->GetRowIndex(), 1);
  // Pulled below the first row onto the second, right of the other toolbar.
  Drag(TB, Grip(TB), {{150, 0}, {0, 10}, {0, 10}, {0, 6}});
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_EQ(TB->GetRowIndex(), Second->GetRowIndex());
  EXPECT_EQ(Panel->GetRows()->GetCount(), 1);
}

TEST_F(FloatDockTest, OutToFloatOntoAnotherPanelAndBackByClose) {
  std::vector<std::string> Log;
  TB->OnUnDocked = [&](TObject*) { Log.push_back("undocked"); };
  TB->OnDocked = [&](TObject*, TAdvDockPanel* P) { Log.push_back(P == Panel ? "docked top" : "docked other"); };
  TAdvDockPanel* Bottom = BottomPanel();
  // Far below the panel: it floats where the pointer is.
  Drag(TB, Grip(TB), {{0, 40}, {0, 60}, {0, 60}});
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TFloatingWindow* F = TB->GetFloatingWindow();
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(F->GetParent(), nullptr) << "a window of its own";
  EXPECT_TRUE(F->GetVisible());
  EXPECT_EQ(TB->GetParent(), F);
  EXPECT_EQ(F->GetWidth(), TB->GetWidth() + 6);
  EXPECT_EQ(TB->GetLeft(), 3);
  EXPECT_EQ(TB->GetDockPanel(), nullptr);
  EXPECT_EQ(Panel->GetToolBars().IndexOf(TB), -1);

  // By its caption onto the bottom panel.
  const TPoint Target = Bottom->ClientToScreen({100, Bottom->GetHeight() / 2});
  const TPoint From = TB->ClientToScreen(Grip(TB));
  Drag(TB, Grip(TB), {{5, 5}, {Target.X - From.X - 5, Target.Y - From.Y - 5}});
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_EQ(TB->GetDockPanel(), Bottom);
  EXPECT_EQ(TB->GetFloatingWindow(), nullptr);
  EXPECT_EQ(TB->GetToolBarPosition(), daBottom);

  // Floated from there and closed: back into the panel it came from.
  Drag(TB, Grip(TB), {{0, -40}, {0, -60}, {0, -60}});
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TB->SetAutoDockOnClose(true);
  const TRect Close = TB->GetCloseButtonRect();
  Drag(TB, {Close.Left + 4, Close.Top + 4}, {});
  EXPECT_EQ(TB->GetDockPanel(), Bottom);
  EXPECT_EQ(TB->GetFloatingWindow(), nullptr);
  EXPECT_EQ(Log, (std::vector<std::string>{"undocked", "docked other", "undocked", "docked other"}));
}

TEST_F(FloatDockTest, CloseWithoutAutoDockHidesAndTellsAndShowingBringsTheWindowBack) {
  bool Closed = false;
  TB->OnClose = [&](TObject*) { Closed = true; };
  TB->Float(300, 200, true);
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  TFloatingWindow* F = TB->GetFloatingWindow();
  EXPECT_EQ(F->GetLeft(), 300);
  const TRect Close = TB->GetCloseButtonRect();
  Drag(TB, {Close.Left + 4, Close.Top + 4}, {});
  EXPECT_TRUE(Closed);
  EXPECT_FALSE(TB->GetVisible());
  EXPECT_FALSE(F->GetVisible());
  TB->SetVisible(true);
  EXPECT_TRUE(F->GetVisible());
}

TEST_F(FloatDockTest, APanelThatRefusesIsNeverEntered) {
  TAdvDockPanel* Bottom = BottomPanel();
  auto* Full = new TAdvToolBar(Form);
  Full->SetFullSize(true);
  Full->SetParent(Bottom);
  Bottom->SetLockHeight(true);
  Bottom->BeginLoading();
  Bottom->EndLoading();
  EXPECT_FALSE(TB->CanDockTo(Bottom));
  // Set by hand: refused, and the toolbar stays where it was.
  TB->SetParent(Bottom);
  EXPECT_EQ(TB->GetParent(), Panel);
  EXPECT_EQ(TB->GetDockPanel(), Panel);
  EXPECT_EQ(Bottom->GetToolBars().IndexOf(TB), -1);
  // Dragged over it: it floats instead.
  TB->Float(200, 150, true);
  const TPoint Target = Bottom->ClientToScreen({100, 10});
  const TPoint From = TB->ClientToScreen(Grip(TB));
  Drag(TB, Grip(TB), {{Target.X - From.X, Target.Y - From.Y}});
  EXPECT_EQ(TB->GetDockState(), tdsFloating);
  // A close that cannot go back closes plainly.
  Panel->SetLockHeight(true);
  auto* Other = new TAdvToolBar(Form);
  Other->SetFullSize(true);
  Other->SetParent(Panel);
  Panel->BeginLoading();
  Panel->EndLoading();
  TB->SetAutoDockOnClose(true);
  ASSERT_FALSE(TB->CanDockTo(Panel));
  TB->CloseToolBar();
  EXPECT_EQ(TB->GetDockState(), tdsFloating);
  EXPECT_FALSE(TB->GetVisible());
  EXPECT_NE(TB->GetParent(), Panel);
}

TEST_F(FloatDockTest, NotAllowedToFloatOrNotDockableThere) {
  TB->SetAllowFloating(false);
  Drag(TB, Grip(TB), {{0, 40}, {0, 60}, {0, 60}});
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_EQ(TB->GetDockPanel(), Panel);
  TAdvDockPanel* Bottom = BottomPanel();
  TB->SetDockableTo({daTop});
  EXPECT_FALSE(TB->CanDockTo(Bottom));
  EXPECT_TRUE(TB->CanDockTo(Panel));
  TB->SetDockMode(dmParentDockPanelOnly);
  TB->SetDockableTo({daTop, daBottom});
  TB->Float(200, 150, true);
  const TPoint Target = Bottom->ClientToScreen({100, 10});
  const TPoint From = TB->ClientToScreen(Grip(TB));
  Drag(TB, Grip(TB), {{Target.X - From.X, Target.Y - From.Y}});
  EXPECT_EQ(TB->GetDockState(), tdsFloating) << "only the panel it came from";
}

// The floating window leaves the screen with its form and comes back with it, whether the form
// is hidden or the desktop minimises it, and also when the toolbar floats while the form is away.
TEST_F(FloatDockTest, TheWindowFollowsItsForm) {
  const struct {
    const char* Name;
    std::function<void(TForm*)> Away, Back;
  } Cases[] = {
      {"hidden", [](TForm* F) { F->Hide(); }, [](TForm* F) { F->Show(); }},
      {"minimised", [](TForm* F) { InputWindowState(F->GetHandle(), true, false); },
       [](TForm* F) { InputWindowState(F->GetHandle(), false, false); }},
  };
  for (const auto& C : Cases)
    for (bool FloatsWhileAway : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (FloatsWhileAway ? ", floated while away" : ""));
      if (FloatsWhileAway) C.Away(Form);
      TB->Float(200, 150, true);
      TFloatingWindow* F = TB->GetFloatingWindow();
      ASSERT_NE(F, nullptr);
      EXPECT_EQ(TB->GetOwnerForm(), Form);
      if (!FloatsWhileAway) {
        ASSERT_TRUE(F->GetVisible());
        C.Away(Form);
      }
      AdvanceTestClock(50);
      EXPECT_FALSE(F->GetVisible());
      EXPECT_TRUE(TB->GetHiddenWithForm());
      C.Back(Form);
      SetActiveWindow(Form->GetHandle());
      AdvanceTestClock(50);
      EXPECT_TRUE(F->GetVisible());
      EXPECT_EQ(GetActiveWindow(), Form->GetHandle()) << "the form brought back keeps the activation";
      TB->SetParent(Panel);
      ASSERT_EQ(TB->GetDockState(), tdsDocked);
    }
}

TEST_F(FloatDockTest, AVerticalToolBarFloatsHorizontal) {
  Panel->SetAlign(daLeft);
  ASSERT_FALSE(TB->IsHorizontal());
  TB->Float(200, 150, true);
  EXPECT_TRUE(TB->IsHorizontal());
  EXPECT_EQ(TB->GetCaptionRect().Top, 0);
}

// The frame: its size, its colour, and rows changed by dragging an edge.
TEST_F(FloatDockTest, TheWindowFramesItsToolBarAndEdgesChangeRows) {
  for (int I = 0; I < 5; ++I) AddButton();
  TB->Float(200, 150, true);
  TFloatingWindow* F = TB->GetFloatingWindow();
  const Integer B = F->GetBorderWidth();
  EXPECT_EQ(F->GetWidth(), TB->GetWidth() + 2 * (B + 1));
  EXPECT_EQ(F->GetHeight(), TB->GetHeight() + 2 * (B + 1));
  EXPECT_EQ(TB->GetLeft(), B + 1);
  Pump();
  auto Shot = [&] {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(F->GetHandle());
    cairo_surface_flush(S);
    const auto* Row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(S) +
                                                        F->GetHeight() / 2 * cairo_image_surface_get_stride(S));
    const uint32_t Px = Row[1] & 0xFFFFFF;
    cairo_surface_destroy(S);
    return Px;
  };
  EXPECT_EQ(Shot(), 0x6D6D6Du) << "the frame";
  F->SetBorderColor(clNone);
  F->Invalidate();
  EXPECT_NE(Shot(), 0x6D6D6Du);

  // The bottom edge pulled down: more rows, the window grows; pulled back: as before.
  ASSERT_EQ(TB->GetFloatingRows(), 1);
  const Integer H1 = F->GetHeight(), W1 = F->GetWidth();
  const TPoint Edge = F->ClientToScreen({F->GetWidth() / 2, F->GetHeight() - 2});
  InputMouseMove(Edge);
  InputMouseDown(mbLeft, Edge);
  InputMouseMove({Edge.X, Edge.Y + 3});
  Pump();
  EXPECT_EQ(TB->GetFloatingRows(), 1) << "not yet beyond 5 pixels";
  InputMouseMove({Edge.X, Edge.Y + 8});
  Pump();
  EXPECT_EQ(TB->GetFloatingRows(), 2);
  EXPECT_GT(F->GetHeight(), H1);
  EXPECT_LT(F->GetWidth(), W1);
  InputMouseMove({Edge.X, F->ClientToScreen({0, H1 - 10}).Y});
  Pump();
  EXPECT_EQ(TB->GetFloatingRows(), 1);
  InputMouseUp(mbLeft, Edge);
  Pump();
  EXPECT_FALSE(F->GetSizing());
  // The left edge keeps the right edge in place.
  const Integer Right = F->GetLeft() + F->GetWidth();
  const TPoint LeftEdge = F->ClientToScreen({2, F->GetHeight() / 2});
  InputMouseMove(LeftEdge);
  InputMouseDown(mbLeft, LeftEdge);
  InputMouseMove({LeftEdge.X + 8, LeftEdge.Y});
  InputMouseUp(mbLeft, {LeftEdge.X + 8, LeftEdge.Y});
  Pump();
  EXPECT_EQ(TB->GetFloatingRows(), 2);
  EXPECT_EQ(F->GetLeft() + F->GetWidth(), Right);
}

}  // namespace
