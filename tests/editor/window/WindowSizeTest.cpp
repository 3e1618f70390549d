// The main window follows its size: every panel, the tree, the property grid and the status bar
// are laid out again when the window is made larger or smaller.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

class WindowSize : public ItemWindow {
 protected:
  // A control's rectangle in the form's client coordinates.
  TRect InForm(TControl* C) const {
    const TPoint P = form->ScreenToClient(C->GetParent()->ClientToScreen({C->GetLeft(), C->GetTop()}));
    return Bounds(P.X, P.Y, C->GetWidth(), C->GetHeight());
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

}  // namespace
