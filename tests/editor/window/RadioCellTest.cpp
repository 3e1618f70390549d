// A radio group in a value cell of the property grid, clicked as a user does: the chosen item's
// text reaches the project element behind the row, and the row's description is shown.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

class RadioCell : public MainWindow {};

TEST_F(RadioCell, ChosenItemIsStoredAndTheDescriptionShown) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Data");
  IXMLNode max = At(form, "ComparisonProject/Data/MaxDifferences");
  const Integer r = RowOf("Maximum Differences");
  ASSERT_GE(r, 0);
  TStringList items;
  items.SetText("10\n500\n2000");
  Grid()->SetRowHeights(r, 60);
  Grid()->AddRadio(1, r, false, &items, 0);
  Grid()->SetTopRow(std::max(0, std::min(r, Grid()->GetTopRow())));
  Pump();
  const TRect rect = Grid()->CellRect(1, r);
  // The third item, 16 pixels per item in the default control style.
  const TPoint at = Grid()->ClientToScreen({rect.Left + 8, rect.Top + 40});
  InputMouseMove(at);
  InputMouseDown(mbLeft, at);
  InputMouseUp(mbLeft, at);
  Pump();
  EXPECT_EQ(max->GetText(), "2000");
  EXPECT_EQ(form->GetDescriptionText(), form->PropertyInfo(r)->Description);
}

}  // namespace
