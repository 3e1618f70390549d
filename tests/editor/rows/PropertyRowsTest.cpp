// Property rows made from the fixture master file: captions, values, the records behind them,
// defaults written into the project, and clearing the grid.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// SetUp installs this text as the form's DefaultDescription, so a row whose description equals it
// is one for which the descriptions file gave none.
const char* const Default = "Enter the values of the selected element in the left column of the table.";

// Each test opens a project against the same master and descriptions files, fills the grid from
// one master subtree, then checks three places that must agree: the grid's cells, the record
// behind each row and the project's XML. The fill can write into the project as well as read it,
// so tests look up project nodes by path both before and after it.
class PropertyRows : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    form->DefaultDescription = Default;
  }
  // The three files are loaded before the tree is built, and options activation runs last, on the
  // finished tree. Tests that look at a tree node's Active value rely on that state.
  void Open(const std::string& Project) {
    form->LoadMasterFile(FixturePath("editor/rules.mf"));
    form->LoadDescriptionsFile(FixturePath("editor/descriptions.xml"));
    form->LoadProjectFile(FixturePath("editor/" + Project));
    form->BuildElementTree();
    form->ApplyOptionsActivation();
  }
  IXMLNode Master(const std::string& Path) { return form->FindNodeByPath(form->xmlMasterFile->GetNode(), Path); }
  // A path the project lacks gives an empty node, which tests use to assert that an element is
  // absent.
  IXMLNode Project(const std::string& Path) { return form->FindNodeByPath(form->xmlProjectFile->GetNode(), Path); }
  // The nested rows of a master element's subtree, numbered from 0 as a fill does.
  void Nested(const std::string& MasterPath) {
    // Clearing leaves one blank row, and the index is set back to 0 so that the fill starts on
    // that row. Passing the first child makes rows for what lies below the element, not for the
    // element itself. The master path must exist, since the result is dereferenced unchecked.
    form->ClearPropertyGrid();
    form->PropertyRowIndex = 0;
    form->AddNestedPropertyRows(Master(MasterPath)->GetFirstChild());
  }
  // Walks the whole tree in display order and returns the first match, or nullptr, so callers
  // assert on the result before using it.
  TTreeNode* NodeByCaption(const std::string& Caption) {
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext())
      if (n->GetText() == Caption) return n;
    return nullptr;
  }
  TAdvStringGrid* Grid() { return form->AdvStringGrid1; }

  struct Row {
    const char* Caption;
    const char* Value;
    const char* ValueType;
    const char* Lookup;
    const char* Description;  // nullptr: the default description
  };
  // A failed ASSERT here leaves only this helper, and the calling test runs on; a caller that goes
  // on to use a record must check it again.
  void ExpectRows(const std::vector<Row>& Rows) {
    ASSERT_EQ(form->GetPropertyRowCount(), static_cast<Integer>(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const Integer R = static_cast<Integer>(r);
      EXPECT_EQ(Grid()->GetCells(0, R), Rows[r].Caption);
      EXPECT_EQ(Grid()->GetCells(1, R), Rows[r].Value);
      TPropertyInfo* info = form->PropertyInfo(R);
      ASSERT_NE(info, nullptr);
      ASSERT_TRUE(info->Node);
      // The cell and the project node must hold the same text. A password row can't pass this,
      // because its cell shows the deciphered value while its node stays enciphered.
      EXPECT_EQ(info->Node->GetText(), Rows[r].Value);
      EXPECT_EQ(info->ValueType, Rows[r].ValueType);
      EXPECT_EQ(info->Lookup, Rows[r].Lookup);
      EXPECT_EQ(info->Description, Rows[r].Description ? Rows[r].Description : Default);
    }
  }
};

TEST_F(PropertyRows, ReadsValuesWithTheirRecordsInMasterOrder) {
  Open("complete.onx");
  Nested("ComparisonProject/Structure");
  // Notes has property="True", which is no value.
  ExpectRows({
      {"Schema A", "dbo", "string", "", "Schema compared on side A."},
      {"Schema B", "sales", "string", "", "Schema compared on side B."},
      {"Compare Tables", "True", "boolean", "truefalse", "Compare the definitions of tables."},
      {"Ignore Comments", "False", "Boolean", "", "Leave comments out when comparing object definitions."},
  });
  ASSERT_NE(form->PropertyInfo(0), nullptr);
  // Compares the nodes themselves, not their text: the record must point into the project, not at
  // the master element that described the row.
  EXPECT_EQ(form->PropertyInfo(0)->Node, Project("ComparisonProject/Structure/SchemaA"));
}

TEST_F(PropertyRows, AttributeNamesInOtherCaseAndMissingDescriptions) {
  Open("complete.onx");
  Nested("ComparisonProject/Emails/Email");
  // TITLE, ValueType and DefaultValue are found in any case; Subject has no description.
  ASSERT_EQ(form->GetPropertyRowCount(), 5);
  EXPECT_EQ(Grid()->GetCells(0, 0), "SMTP Host");
  EXPECT_EQ(form->PropertyInfo(1)->ValueType, "integer");
  EXPECT_EQ(Grid()->GetCells(1, 1), "587");
  EXPECT_EQ(Grid()->GetCells(0, 4), "Subject");
  EXPECT_EQ(form->PropertyInfo(4)->Description, Default);
}

TEST_F(PropertyRows, MissingValuesGetDefaultsUnderTheNearestAncestorTheProjectHolds) {
  Open("missing.onx");
  TTreeNode* structure = NodeByCaption("Structure");
  ASSERT_NE(structure, nullptr);
  ASSERT_EQ(TForm2::NodeInfo(structure)->Active, 0);
  form->TreeView1->SetSelected(structure);
  ASSERT_FALSE(Project("ComparisonProject/Options/General"));

  Nested("ComparisonProject/Options");
  // date is no known value type: its defaultValue is not used.
  ExpectRows({
      {"Error Mode", "0", "integer", "errormode", "What happens on an error: 0 stops, 1 skips the object, 2 skips the table, 3 ignores it."},
      {"Sound When Done", "None", "string", "SOUND", "Sound played when the run has finished."},
      {"Run After", "", "date", "", form->PropertyInfo(2)->Description.c_str()},
      {"Log File", "", "string", "", form->PropertyInfo(3)->Description.c_str()},
      {"Append to Log", "True", "boolean", "truefalse", form->PropertyInfo(4)->Description.c_str()},
  });
  // Appended directly under Options, without the General and Logging levels.
  IXMLNode options = Project("ComparisonProject/Options");
  EXPECT_EQ(form->PropertyInfo(0)->Node->GetParentNode(), options);
  EXPECT_EQ(form->PropertyInfo(4)->Node->GetParentNode(), options);
  EXPECT_FALSE(Project("ComparisonProject/Options/General"));
  // Active was 0 before the fill; writing defaults while Structure is the selected node has
  // switched it to 1.
  EXPECT_EQ(TForm2::NodeInfo(structure)->Active, 1);
}

TEST_F(PropertyRows, DefaultsByValueType) {
  Open("missing.onx");
  // Structure exists empty in the project: every value is appended with its default; a
  // Boolean (any case) without defaultValue becomes "False".
  Nested("ComparisonProject/Structure");
  // Schema B shows the default "dbo" here, where complete.onx gives "sales", so the value can't
  // have come from a project element.
  ExpectRows({
      {"Schema A", "dbo", "string", "", "Schema compared on side A."},
      {"Schema B", "dbo", "string", "", "Schema compared on side B."},
      {"Compare Tables", "True", "boolean", "truefalse", "Compare the definitions of tables."},
      {"Ignore Comments", "False", "Boolean", "", "Leave comments out when comparing object definitions."},
  });
  // The default has to reach the project's XML, not just the cell.
  EXPECT_EQ(Project("ComparisonProject/Structure/IgnoreComments")->GetText(), "False");
}

TEST_F(PropertyRows, EmptyElementGetsItsDefaultAndTheFirstNamesakeIsTaken) {
  Open("complete.onx");
  IXMLNode schemaA = Project("ComparisonProject/Structure/SchemaA");
  // Removing the text child leaves the element present but empty, which is a different case from
  // an element that is absent.
  schemaA->RemoveChild(schemaA->GetFirstChild());
  ASSERT_FALSE(schemaA->HasChildNodes());
  Nested("ComparisonProject/Structure");
  EXPECT_EQ(Grid()->GetCells(1, 0), "dbo");
  // schemaA was fetched before the fill, so this shows that the existing element was filled in
  // rather than replaced by a new one.
  EXPECT_EQ(schemaA->GetText(), "dbo");

  // A report's Side is looked up in the whole project: the first Side is Connection1's.
  Nested("ComparisonProject/Reports/Report");
  ASSERT_GE(form->GetPropertyRowCount(), 4);
  EXPECT_EQ(Grid()->GetCells(0, 3), "Side");
  EXPECT_EQ(Grid()->GetCells(1, 3), "A");
  EXPECT_EQ(form->PropertyInfo(3)->Node, Project("ComparisonProject/Connections/litem/Side"));
}

TEST_F(PropertyRows, ASubtreeWithoutValuesMakesNoRows) {
  Open("complete.onx");
  form->ClearPropertyGrid();
  form->PropertyRowIndex = 0;
  IXMLNode leaf = Master("ComparisonProject/Structure/SchemaA");
  form->AddNestedPropertyRows(leaf->GetFirstChild());  // none
  // One row is also what a cleared grid has, so the count alone doesn't show that a value was
  // found; the blank caption and the null record do.
  EXPECT_EQ(form->GetPropertyRowCount(), 1);
  EXPECT_EQ(Grid()->GetCells(0, 0), "");
  EXPECT_EQ(form->PropertyInfo(0), nullptr);
}

TEST_F(PropertyRows, ClearingLeavesOneEmptyRowWithoutRecordsOrCellProperties) {
  Open("complete.onx");
  Nested("ComparisonProject/Emails");
  ASSERT_EQ(form->GetPropertyRowCount(), 7);
  // Gives the clear a cell property to remove; the loop below finds it gone at column 0, row 2.
  Grid()->GetCellProperties(0, 2)->SetBrushColor(clRed);
  // A record one row past the last, as an interrupted fill leaves it.
  Grid()->SetObjects(1, 7, form->NewPropertyInfo(nullptr));
  form->ClearPropertyGrid();
  EXPECT_EQ(form->GetPropertyRowCount(), 1);
  EXPECT_EQ(Grid()->GetColCount(), 2);
  // The seven rows were 0 to 6 and the extra record sits at 7, so the loop runs to 7 although the
  // grid now has one row. Cells beyond the row count must be emptied too, or a later, longer fill
  // could meet old records.
  for (Integer r = 0; r <= 7; ++r) {
    EXPECT_EQ(Grid()->GetCells(0, r), "") << r;
    EXPECT_EQ(Grid()->GetCells(1, r), "") << r;
    EXPECT_EQ(form->PropertyInfo(r), nullptr) << r;
    EXPECT_FALSE(Grid()->HasCellProperties(0, r)) << r;
    EXPECT_FALSE(Grid()->HasCellProperties(1, r)) << r;
  }
  // A second clear over the empty grid is harmless.
  form->ClearPropertyGrid();
  EXPECT_EQ(form->GetPropertyRowCount(), 1);
}

TEST_F(PropertyRows, PasswordCellShowsTheDecipheredValue) {
  Open("complete.onx");
  form->TreeView1->SetSelected(NodeByCaption("Connection1"));
  Nested("ComparisonProject/Connections/litem");
  // Stays -1 when no caption matches, so the assertion after the loop stops the test before a bad
  // row index is used.
  Integer passwordRow = -1;
  for (Integer r = 0; r < form->GetPropertyRowCount(); ++r)
    if (Grid()->GetCells(0, r) == "Password") passwordRow = r;
  ASSERT_GE(passwordRow, 0);
  EXPECT_EQ(Grid()->GetCells(1, passwordRow), "R3ader#7");
  // Only the cell gets the readable password; the record's node still holds the enciphered text.
  EXPECT_EQ(form->PropertyInfo(passwordRow)->Node->GetText(), "5oJC1qvC/IMx1YYse7JfXY4QcE3iAchL8T/+osqkpPV=");
}

}  // namespace
