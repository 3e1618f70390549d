// The main window follows its size: every panel, the tree, the property grid and the status bar
// are laid out again when the window is made larger or smaller.
#include <gtest/gtest.h>

#include "controls/AdvPanel.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Splitter.h"
#include "platform/windows/Backend.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

class WindowSize : public ItemWindow {
 protected:
  // A control's rectangle in the form's client coordinates.
  TRect InForm(TControl* C) const {
    const TPoint P = form->ScreenToClient(C->GetParent()->ClientToScreen({C->GetLeft(), C->GetTop()}));
    return Bounds(P.X, P.Y, C->GetWidth(), C->GetHeight());
  }
  // The colour of a pixel of the form's client area, as the window stands on the screen.
  uint32_t FormPixel(TPoint P) const {
    UpdateAllWindows();
    cairo_surface_t* s = CaptureWindowSurface(form->GetHandle());
    if (!s) return 0;
    TRect w;
    GetWindowRect(form->GetHandle(), &w);
    const TPoint origin = form->ClientToScreen({0, 0});
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + (P.Y + origin.Y - w.Top) * cairo_image_surface_get_stride(s) +
                                                          (P.X + origin.X - w.Left) * 4);
    cairo_surface_destroy(s);
    return p & 0xFFFFFF;
  }
};

TEST_F(WindowSize, EveryPanelFollowsTheWindowsSize) {
  Copy("complete.onx");
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Structure");
  ASSERT_TRUE(form->AdvStringGrid1->GetVisible());
  const int w0 = form->GetClientWidth(), h0 = form->GetClientHeight();
  const TRect grid0 = InForm(form->AdvStringGrid1), tree0 = InForm(form->TreeView1);
  const TRect status0 = InForm(PanelControl(form->AdvPanel4)), bar0 = InForm(form->StatusBar1);
  struct Case {
    int DW, DH;
  };
  for (const Case& c : {Case{400, 300}, Case{120, 40}, Case{0, 0}, Case{-100, -60}}) {
    SCOPED_TRACE(std::to_string(c.DW) + " x " + std::to_string(c.DH));
    form->SetBounds(form->GetLeft(), form->GetTop(), form->GetWidth() + (w0 + c.DW - form->GetClientWidth()),
                    form->GetHeight() + (h0 + c.DH - form->GetClientHeight()));
    Pump();
    ASSERT_EQ(form->GetClientWidth(), w0 + c.DW);
    ASSERT_EQ(form->GetClientHeight(), h0 + c.DH);
    // The status bar stays at the bottom across the whole width.
    const TRect bar = InForm(form->StatusBar1);
    EXPECT_EQ(bar.Bottom, form->GetClientHeight());
    EXPECT_EQ(bar.Width(), bar0.Width() + c.DW);
    // The tree keeps its width and takes the height.
    const TRect tree = InForm(form->TreeView1);
    EXPECT_EQ(tree.Width(), tree0.Width());
    EXPECT_EQ(tree.Height(), tree0.Height() + c.DH);
    // The status panel stays as high as it was, above the status bar, across the right area.
    const TRect status = InForm(PanelControl(form->AdvPanel4));
    EXPECT_EQ(status.Height(), status0.Height());
    EXPECT_EQ(status.Bottom, bar.Top);
    EXPECT_EQ(status.Width(), status0.Width() + c.DW);
    // The property grid, anchored on all sides, takes the rest.
    const TRect grid = InForm(form->AdvStringGrid1);
    EXPECT_EQ(grid.Left, grid0.Left);
    EXPECT_EQ(grid.Top, grid0.Top);
    EXPECT_EQ(grid.Width(), grid0.Width() + c.DW);
    EXPECT_EQ(grid.Height(), grid0.Height() + c.DH);
  }
}

// The value column and the problem list's one column reach the right edge of their grid at
// every size, a maximised window's included, and the problem list's highlight goes with it.
TEST_F(WindowSize, TheValueColumnAndTheProblemListFollowTheirPane) {
  Copy("complete.onx");
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Structure");
  ASSERT_TRUE(form->AdvStringGrid1->GetVisible());
  TAdvStringGrid* const list = form->AdvStringGrid2;
  struct Case {
    int W, H;
  };
  // Larger, smaller, larger again, a maximised window on a wide screen, and back.
  for (const Case& c : {Case{1200, 800}, Case{700, 560}, Case{1000, 700}, Case{3840, 2100}, Case{792, 566}}) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    form->SetBounds(form->GetLeft(), form->GetTop(), form->GetWidth() + c.W - form->GetClientWidth(),
                    form->GetHeight() + c.H - form->GetClientHeight());
    Pump();
    ASSERT_EQ(form->GetClientWidth(), c.W);
    for (TAdvStringGrid* g : {form->AdvStringGrid1, list}) {
      SCOPED_TRACE(g->GetName());
      // The last column ends at the client area's right edge (its grid line may take the last pixel).
      EXPECT_NEAR(g->CellRect(1, 0).Right, g->GetClientWidth(), 1);
      // The caption or number column keeps its width.
      EXPECT_EQ(g->GetColWidths(0), g == list ? 20 : 150);
    }
    // The problem list's selected row is painted in its selection colour up to the right edge.
    const TRect row = list->CellRect(1, list->GetRow());
    const TPoint edge = form->ScreenToClient(list->ClientToScreen({list->GetClientWidth() - 3, row.Top + 2}));
    const TPoint inside = form->ScreenToClient(list->ClientToScreen({row.Left + 3, row.Top + 2}));
    EXPECT_EQ(FormPixel(edge), FormPixel(inside));
  }
}

// A user's mouse on the open project's window: the divider stands between the tree and the right
// area and dragging it sizes the tree; the status bar's size grip sizes the window, as its frame
// corner does, and the status bar keeps its height, its place and the project's path.
TEST_F(WindowSize, TheDividerSizesTheTreeAndTheGripSizesTheWindow) {
  Copy("complete.onx");
  StartWith({"complete.onx"});
  ShowWindow();
  const TRect tree0 = InForm(form->AdvPanel1), divider0 = InForm(form->Splitter1), right0 = InForm(form->Panel1);
  EXPECT_EQ(tree0.Left, 0);
  EXPECT_EQ(tree0.Width(), 213);
  EXPECT_EQ(divider0.Left, tree0.Right) << "the divider stands right of the tree";
  EXPECT_EQ(right0.Left, divider0.Right);
  // The whole drag is queued before it is handed out: a press that starts a sizing loop runs it
  // until the release.
  auto drag = [&](TPoint From, TPoint By) {
    InputMouseMove(From);
    InputMouseDown(mbLeft, From);
    InputMouseMove({From.X + By.X / 2, From.Y + By.Y / 2});
    InputMouseMove({From.X + By.X, From.Y + By.Y});
    InputMouseUp(mbLeft, {From.X + By.X, From.Y + By.Y});
    Pump();
  };
  for (int by : {60, -100}) {
    SCOPED_TRACE("divider dragged by " + std::to_string(by));
    const int width = InForm(form->AdvPanel1).Width();
    drag(form->Splitter1->ClientToScreen({1, form->Splitter1->GetHeight() / 2}), {by, 0});
    EXPECT_EQ(InForm(form->AdvPanel1).Width(), width + by);
    EXPECT_EQ(InForm(form->Splitter1).Left, InForm(form->AdvPanel1).Right);
    EXPECT_EQ(InForm(form->Panel1).Left, InForm(form->Splitter1).Right);
  }

  TStatusBar* const bar = form->StatusBar1;
  const std::string path = bar->GetPanels()->GetItem(0)->GetText();
  ASSERT_FALSE(path.empty());
  // A maximised window has no grip to size it by.
  const std::pair<TPoint, bool> grips[] = {{{80, 50}, false}, {{-120, -90}, false}, {{60, 40}, true}};
  for (auto [by, maximised] : grips) {
    SCOPED_TRACE("grip dragged by " + std::to_string(by.X) + ", " + std::to_string(by.Y) + (maximised ? ", maximised" : ""));
    InputWindowState(form->GetHandle(), false, maximised);
    TRect window0;
    GetWindowRect(form->GetHandle(), &window0);
    const int barHeight = bar->GetHeight();
    drag(bar->ClientToScreen({bar->GetClientWidth() - 4, bar->GetClientHeight() - 4}), by);
    TRect window;
    GetWindowRect(form->GetHandle(), &window);
    EXPECT_EQ(window.TopLeft(), window0.TopLeft());
    EXPECT_EQ(window.Width(), window0.Width() + (maximised ? 0 : by.X));
    EXPECT_EQ(window.Height(), window0.Height() + (maximised ? 0 : by.Y));
    const TRect b = InForm(bar);
    EXPECT_EQ(b.Height(), barHeight);
    EXPECT_EQ(b.Bottom, form->GetClientHeight());
    EXPECT_EQ(b.Width(), form->GetClientWidth());
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), path);
  }
}

}  // namespace
