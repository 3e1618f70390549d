// The rows each shape of selected element gets, read back from the grid and the project.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

TEST_F(MainWindow, EveryShapeOfElementGetsItsRows) {
  StartWith({"complete.onx"});
  ShowWindow();
  struct Case {
    const char* Node;
    std::vector<Row> Rows;
  };
  const Case cases[] = {
      // A tree-only group of merged values: found below the nearest element (Options).
      {"General", {{"Error Mode", "0"}, {"Sound When Done", "None"}, {"Run After", "2024-06-01"}}},
      // A single text value.
      {"Row Filter", {{"Row Filter", "region = 'EU'"}}},
      // A text element with attributes: attribute and node-value rows, read.
      {"File1", {{"RandomFile ID", "1"}, {"Directory", "/tmp"}, {"File Name Mask", "sales_a_*.csv"}}},
      // A merged container: the values of its whole master subtree.
      {"Options",
       {{"Error Mode", "0"}, {"Sound When Done", "None"}, {"Run After", "2024-06-01"},
        {"Log File", "sales-comparison.log"}, {"Append to Log", "False"}}},
      // A container: one row per value; category FALSE and true make none; the random-file
      // child is read as its name.
      {"Data", {{"Tables", "*"}, {"Maximum Differences", "1000"}, {"Export File", "RandomFile2"}}},
      {"Connection1",
       {{"Side", "A"}, {"Server Type", "1"}, {"Connect", ""}, {"Server Name", "db-prod.example.com"},
        {"Database", "sales"}, {"User", "reader"}, {"Password", "R3ader#7"}, {"Offline Snapshot", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Node);
    ClickNode(c.Node);
    EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), c.Node);
    ExpectRows(c.Rows);
  }
  // What the fill wrote: the random file became text, missing values were appended empty.
  EXPECT_EQ(At(form, "ComparisonProject/Data/ExportFile")->GetXML(), "<ExportFile>RandomFile2</ExportFile>");
  EXPECT_TRUE(At(form, "ComparisonProject/Connections/litem/Connect"));
  // Descriptions come with the rows.
  ClickNode("Data");
  EXPECT_EQ(form->PropertyInfo(1)->Description, "Stop comparing a table after this many differences.");

  // A grouping node whose master element offers adding makes no rows.
  ClickNode("Random Files");
  EXPECT_FALSE(Grid()->GetVisible());
}

TEST_F(MainWindow, EmptyValueElementsTakeTheirDefaults) {
  StartWith({"missing.onx"});
  ShowWindow();
  // An empty value element (the mandatory Row Filter the build added) takes its default.
  ClickNode("Row Filter");
  ExpectRows({{"Row Filter", ""}});
  EXPECT_TRUE(At(form, "ComparisonProject/Data/Filter")->IsTextElement());
  // A new container gets every value appended in master order, each with its default.
  ClickNode("Structure");
  ExpectRows({{"Schema A", "dbo"}, {"Schema B", "dbo"}, {"Compare Tables", "True"}, {"Ignore Comments", "False"}});
  EXPECT_EQ(At(form, "ComparisonProject/Structure/IgnoreComments")->GetText(), "False");
}

TEST_F(MainWindow, RandomFileIdentifiersAndEmptyNamesakes) {
  Write("ids.onx",
        "<?xml version=\"1.0\"?><ComparisonProject><Structure><SchemaA/></Structure>"
        "<CFGRANDOMFILE/><CFGRANDOMFILE ID=\"7\"/></ComparisonProject>");
  StartWith({"ids.onx"});
  ShowWindow();
  // A created ID is the caption less its "file"; the node value takes the mask's default.
  ClickNode("File1");
  ExpectRows({{"RandomFile ID", "1"}, {"Directory", ""}, {"File Name Mask", "diff_*.tmp"}});
  ClickNode("File2");
  ExpectRows({{"RandomFile ID", "7"}, {"Directory", ""}, {"File Name Mask", "diff_*.tmp"}});
  IXMLNode first = At(form, "ComparisonProject/CFGRANDOMFILE");
  EXPECT_EQ(first->GetAttribute("ID"), "1");
  EXPECT_EQ(first->GetText(), "diff_*.tmp");
  // Shown again, the element is a text element with attributes: every value is read.
  ClickNode("File1");
  ExpectRows({{"RandomFile ID", "1"}, {"Directory", ""}, {"File Name Mask", "diff_*.tmp"}});

  // The empty SchemaA read from the file holds the value: no second SchemaA is added.
  ClickNode("Structure");
  EXPECT_EQ(Value("Schema A"), "dbo");
  IXMLNode structure = At(form, "ComparisonProject/Structure");
  int schemas = 0;
  for (IXMLNode n = structure->GetFirstChild(); n; n = n->GetNextSibling())
    if (n->GetNodeType() == ntElement && n->GetLocalName() == "SchemaA") ++schemas;
  EXPECT_EQ(schemas, 1);
  EXPECT_EQ(form->PropertyInfo(RowOf("Schema A"))->Node->GetText(), "dbo");

  EXPECT_EQ(TForm2::IdentifierFromCaption(" File12 "), "12");
  EXPECT_EQ(TForm2::IdentifierFromCaption("\tFILE3\r"), "3");
  EXPECT_EQ(TForm2::IdentifierFromCaption("Item 4"), "Item 4");
}

TEST_F(MainWindow, OnlyTheRandomFileFormTheProgramWritesIsConverted) {
  Write("random.onx",
        "<?xml version=\"1.0\"?><ComparisonProject><Data><ExportFile><RANDOMFILE>2b</RANDOMFILE></ExportFile>"
        "</Data><Reports><Report><Filename><randomfile> 12 </randomfile><x/></Filename></Report></Reports>"
        "</ComparisonProject>");
  StartWith({"random.onx"});
  ShowWindow();
  ClickNode("Data");
  // Not a number: shown read-only, the element untouched.
  const Integer row = RowOf("Export File");
  ASSERT_GE(row, 0);
  EXPECT_TRUE(Grid()->GetReadOnly(1, row));
  EXPECT_EQ(At(form, "ComparisonProject/Data/ExportFile")->GetXML(),
            "<ExportFile><RANDOMFILE>2b</RANDOMFILE></ExportFile>");
  // A number beside another element: nothing may be lost, so nothing is converted.
  ClickNode("Report1");
  EXPECT_TRUE(Grid()->GetReadOnly(1, RowOf("Filename")));
  EXPECT_EQ(At(form, "ComparisonProject/Reports/Report/Filename")->GetXML(),
            "<Filename><randomfile> 12 </randomfile><x/></Filename>");
}

// A value element that holds an element or a comment is shown read-only and never rewritten;
// before, the fill set its text and stopped half-way with an exception.
TEST_F(MainWindow, ValueElementsHoldingMarkupStayUntouched) {
  Write("markup.onx",
        "<?xml version=\"1.0\"?><ComparisonProject><Options><ErrorMode>1</ErrorMode>"
        "<Sound><b/>Beep</Sound><LogFile>run.log</LogFile></Options></ComparisonProject>");
  StartWith({"markup.onx"});
  ShowWindow();
  ClickNode("Options");
  ExpectRows({{"Error Mode", "1"}, {"Sound When Done", "Beep"}, {"Run After", ""}, {"Log File", "run.log"},
              {"Append to Log", "True"}});
  EXPECT_TRUE(Grid()->GetReadOnly(1, 1));
  EXPECT_FALSE(Grid()->GetReadOnly(1, 0));
  EXPECT_EQ(At(form, "ComparisonProject/Options/Sound")->GetXML(), "<Sound><b/>Beep</Sound>");

  // The complete project's export file, reached by the nested rows of Data's master element.
  form->OpenProjectFile("complete.onx");
  form->ClearPropertyGrid();
  form->PropertyRowIndex = 0;
  form->AddNestedPropertyRows(form->FindNodeByPath(form->xmlMasterFile->GetNode(), "ComparisonProject/Data/")
                                  ->GetFirstChild());
  EXPECT_EQ(Value("Export File"), "");
  EXPECT_TRUE(Grid()->GetReadOnly(1, RowOf("Export File")));
  EXPECT_EQ(Value("Row Filter"), "region = 'EU'");  // the rows after it are made too
  EXPECT_EQ(At(form, "ComparisonProject/Data/ExportFile")->GetXML(),
            "<ExportFile><RANDOMFILE>2</RANDOMFILE></ExportFile>");
}

TEST_F(MainWindow, NestedValuesAreFoundBelowTheSelectedElementFirst) {
  Write("scope.onx",
        "<?xml version=\"1.0\"?><ComparisonProject><Data><Sound>Beep</Sound></Data>"
        "<Options><Sound>None</Sound></Options><Reports/></ComparisonProject>");
  StartWith({"scope.onx"});
  ShowWindow();
  ClickNode("Options");
  EXPECT_EQ(Value("Sound When Done"), "None");
  EXPECT_EQ(form->PropertyInfo(RowOf("Sound When Done"))->Node->GetParentNode()->GetLocalName(), "Options");
  // Missing values go below Options, not below the first element of a master ancestor's name.
  EXPECT_TRUE(At(form, "ComparisonProject/Options/ErrorMode"));

  // Missing levels along the master path are made (those with elements of their own).
  form->ClearPropertyGrid();
  form->PropertyRowIndex = 0;
  form->AddNestedPropertyRows(
      form->FindNodeByPath(form->xmlMasterFile->GetNode(), "ComparisonProject/Reports/")->GetFirstChild());
  IXMLNode show = form->PropertyInfo(RowOf("Show Identical"))->Node;
  EXPECT_EQ(form->GetElementPath(nullptr, show), "ComparisonProject/Reports/Report/StatusFilters/ShowIdentical/");
  EXPECT_EQ(form->GetElementPath(nullptr, form->PropertyInfo(RowOf("Report Type"))->Node),
            "ComparisonProject/Reports/Report/Name/");
}

// A nested value is shown, edited and saved in the selected element, never in a namesake that
// another element holds (a hand-edited file, or one from another version).
TEST_F(MainWindow, NestedValuesAreEditedInTheSelectedElementOnly) {
  using Edits = std::vector<std::pair<std::string, std::string>>;
  const std::string noSound = "<Sound>None</Sound>\r\n";
  struct Case {
    const char* Why;
    Edits Changes;          // made to the complete project
    const char* Stray;      // where a namesake lies, which keeps its text when saved
    const char* StrayText;  // "" when no Sound may lie there
  };
  const Case cases[] = {
      {"both hold one", {{"<Tables>*</Tables>", "<Tables>*</Tables><Sound>Stray</Sound>"}}, "ComparisonProject/Data/Sound",
       "Stray"},
      {"missing, a namesake in Data",
       {{"<Tables>*</Tables>", "<Tables>*</Tables><Sound>Stray</Sound>"}, {noSound, ""}},
       "ComparisonProject/Data/Sound", "Stray"},
      {"missing, a namesake in Structure",
       {{"<SchemaA>dbo</SchemaA>", "<SchemaA>dbo</SchemaA><Sound>Stray</Sound>"}, {noSound, ""}},
       "ComparisonProject/Structure/Sound", "Stray"},
      {"missing, a namesake of its group elsewhere",
       {{"<Tables>*</Tables>", "<Tables>*</Tables><General><Retries>2</Retries></General>"}, {noSound, ""}},
       "ComparisonProject/Data/General/Sound", ""},
  };
  const std::string complete = Read("complete.onx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    std::string project = complete;
    for (const auto& [from, to] : c.Changes) project = Replaced(project, from, to);
    Write("scope.onx", project);
    delete form;
    form = nullptr;
    StartWith({"scope.onx"});
    ShowWindow();
    ClickNode("Options");
    EXPECT_EQ(Value("Sound When Done"), "None");
    ClickValue("Sound When Done");
    Type("Beep");
    Key(VK_RETURN);
    form->Save1->Click();
    // Saved and read back: the value sits in Options, the namesake keeps its own.
    delete form;
    form = nullptr;
    StartWith({"scope.onx"});
    ShowWindow();
    const std::string saved = Read("scope.onx");
    IXMLNode sound = At(form, "ComparisonProject/Options/Sound");
    ASSERT_TRUE(sound) << saved;
    EXPECT_EQ(sound->GetText(), "Beep") << saved;
    IXMLNode stray = At(form, c.Stray);
    if (!*c.StrayText) {
      EXPECT_FALSE(stray) << saved;
    } else if (stray) {
      EXPECT_EQ(stray->GetText(), c.StrayText) << saved;
    }
    const size_t beep = saved.find("<Sound>Beep</Sound>");
    EXPECT_EQ(beep, saved.rfind("<Sound>Beep</Sound>")) << saved;
    EXPECT_LT(saved.find("<Options>"), beep) << saved;
    EXPECT_LT(beep, saved.find("</Options>")) << saved;
    ClickNode("Options");
    EXPECT_EQ(Value("Sound When Done"), "Beep");
  }
}

}  // namespace
