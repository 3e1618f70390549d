// The look and editability of the property grid for the element shown: the inactive colours,
// and the rows that reports, connections, random files and the structure comparison lock.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

constexpr TColor InactiveGreen = 9224369;

class RowStates : public ItemWindow {
 protected:
  // Holds only when the row exists, is read-only and is silver in its value column. RowOf gives a
  // negative number for a missing row, so the range test comes first and keeps that number away
  // from the grid.
  bool Locked(const std::string& Row) const {
    const Integer r = RowOf(Row);
    return r >= 0 && Grid()->GetReadOnly(1, r) && Grid()->GetColors(1, r) == clSilver;
  }
  // Not the opposite of Locked: a missing row, or one that is read-only without being silver,
  // fails both, so a failed check can mean any of these.
  bool Free(const std::string& Row) const {
    const Integer r = RowOf(Row);
    return r >= 0 && !Grid()->GetReadOnly(1, r) && Grid()->GetColors(1, r) != clSilver;
  }
};

TEST_F(RowStates, AnInactiveElementShowsAGreenDisabledGrid) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Detail Filters");  // created with the project, inactive
  ASSERT_FALSE(Active("Detail Filters"));
  EXPECT_EQ(Grid()->GetColor(), InactiveGreen);
  EXPECT_EQ(Grid()->GetFixedColor(), InactiveGreen);
  EXPECT_FALSE(Grid()->GetEnabled());
  EXPECT_EQ(Value("Show Columns"), "True");  // nothing is emptied
  // The same grid serves every node, so moving to an active element has to undo the green and
  // enable it again.
  ClickNode("Data");
  EXPECT_EQ(Grid()->GetColor(), clWindow);
  EXPECT_EQ(Grid()->GetFixedColor(), clWindow);
  EXPECT_TRUE(Grid()->GetEnabled());
}

TEST_F(RowStates, ReportTypesDecideSideAndFeatures) {
  StartWith({"complete.onx"});
  ShowWindow();
  IXMLNode name = At("ComparisonProject/Reports/Report/Name");
  IXMLNode report = name->GetParentNode();
  // Gives the report a side to lose: the first type must leave the "A" alone, the second must
  // empty it.
  report->AddChild("Side")->SetText("A");

  // The type is set in the document, past the grid, so it takes the click that follows to show its
  // effect on the rows.
  name->SetText("Structure Details");
  ClickNode("Report1");
  for (const char* row : {"Report Type", "Output Type", "Filename", "Side"}) EXPECT_TRUE(Free(row)) << row;
  EXPECT_EQ(Value("Side"), "A");
  // An active Detail Filters stays active under "Structure Details".
  SetActive("Detail Filters", true);
  ClickNode("Detail Filters");
  EXPECT_TRUE(Active("Detail Filters"));
  EXPECT_TRUE(form->chkGridActive->GetChecked());

  name->SetText("Data Compare Results");
  ClickNode("Report1");
  EXPECT_TRUE(Locked("Side"));
  EXPECT_EQ(Value("Side"), "");
  // The emptying reaches the project too, not just the cell shown.
  EXPECT_EQ(form->FindDescendantByName(report, "Side")->GetText(), "");

  // Under "Detailed Comparison Report" the detail filters go off when shown, box and grid too.
  name->SetText("Detailed Comparison Report");
  ClickNode("Detail Filters");
  // The element was still active from the step above, so only this click can have switched it off.
  EXPECT_FALSE(Active("Detail Filters"));
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  EXPECT_EQ(Grid()->GetColor(), InactiveGreen);
}

TEST_F(RowStates, ConnectionFieldsAndRandomFileIdentifiers) {
  StartWith({"complete.onx"});
  ShowWindow();
  SetFields(0, {{"Connect", "SalesDSN"}});
  ClickNode("Connection1");
  for (const char* row : {"Server Name", "User", "Password", "Database", "Offline Snapshot"}) {
    EXPECT_TRUE(Locked(row)) << row;
    EXPECT_EQ(Value(row), "") << row;
  }
  EXPECT_EQ(form->FindDescendantByName(Connection(0), "ServerName")->GetText(), "");
  EXPECT_TRUE(Free("Connect"));
  EXPECT_TRUE(Free("Side"));

  ClickNode("File1");
  EXPECT_TRUE(Locked("RandomFile ID"));
  // Unlike the connection rows above, this locked row keeps its value.
  EXPECT_EQ(Value("RandomFile ID"), "1");
  EXPECT_TRUE(Free("Directory"));
}

TEST_F(RowStates, TheDecidingConnectionsSideLeavesOneSchema) {
  StartWith({"complete.onx"});
  ShowWindow();
  struct Case {
    const char* Name;
    bool StructureActive;
    bool RemoveSide;
    std::vector<const char*> LockedRows, FreeRows;
  };
  const Case cases[] = {
      {"side a", true, false, {"Schema B", "Compare Tables", "Ignore Comments"}, {"Schema A"}},
      {"no side element", true, true, {"Compare Tables", "Ignore Comments"}, {"Schema A", "Schema B"}},
      {"structure inactive", false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Opened afresh for each case, because showing Structure empties values and the second case
    // removes an element.
    form->OpenProjectFile(Path("complete.onx"));
    // A lower-case side must count like "A": the first case then locks Schema B and leaves Schema
    // A free.
    SetFields(0, {{"Side", "a"}});
    if (c.RemoveSide) Connection(0)->RemoveChild(form->FindDescendantByName(Connection(0), "Side"));
    // With the second connection off, the first one's side decides.
    SetActive("Connection2", false);
    SetActive("Structure", c.StructureActive);
    ClickNode("Structure");
    for (const char* row : c.LockedRows) {
      EXPECT_TRUE(Locked(row)) << row;
      EXPECT_EQ(Value(row), "") << row;
    }
    for (const char* row : c.FreeRows) EXPECT_TRUE(Free(row)) << row;
    // Here the lists are empty and only the values count: side "a" would have emptied Schema B and
    // Compare Tables had Structure been active.
    if (!c.StructureActive) {
      for (const char* row : {"Schema A", "Schema B", "Compare Tables"}) EXPECT_NE(Value(row), "") << row;
    }
  }
}

}  // namespace
