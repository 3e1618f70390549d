// The project rules on the fixture projects: connections, comparisons, outputs, report types,
// connection fields, schema sides and activation, each complete and incomplete.
#include <gtest/gtest.h>

#include <map>

#include "editor/ProjectRules.h"
#include "tests/editor/EditorTestSupport.h"

using namespace ProjectRules;

namespace {

// Runs the rule functions of ProjectRules on fixture projects loaded into a real form and compares
// the findings they return. A test calls Open first, which fills the form and its tree, then
// changes the project and asks the rules again. The helpers change two separate things: the field
// helpers edit the XML element behind a tree node, while SetActive sets the flag kept in the
// node's TInfo. The rules see both at the next call, with no rebuilding of the tree. Changes add
// up within a test, so the order of its steps matters.
class Rules : public EditorTest {
 protected:
  // Has to run before Node, Element or SetActive, which search the tree built here. The activation
  // comes last because it works on the finished tree.
  void Open(const std::string& Project) {
    form->LoadMasterFile(FixturePath("editor/rules.mf"));
    form->LoadDescriptionsFile(FixturePath("editor/descriptions.xml"));
    form->LoadProjectFile(FixturePath("editor/" + Project));
    form->BuildElementTree();
    form->ApplyOptionsActivation();
  }
  // Walks the whole tree in display order and returns the first node with exactly this caption, so
  // upper and lower case matter and a later node of the same name is not reached.
  TTreeNode* Node(const std::string& Caption) {
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext())
      if (n->GetText() == Caption) return n;
    // ADD_FAILURE records the failure without leaving the function. The ASSERT macros cannot be
    // used here, as they need a function that returns void.
    ADD_FAILURE() << "no node " << Caption;
    return nullptr;
  }
  IXMLNode Element(const std::string& Caption) { return TForm2::NodeInfo(Node(Caption))->Node; }
  // Writes the flag of this one node only. Parents and children keep theirs, so a test that needs
  // a whole group off must set each node itself.
  void SetActive(const std::string& Caption, Byte Active) { TForm2::NodeInfo(Node(Caption))->Active = Active; }
  // Replaces a connection's fields; an empty value makes an empty element.
  void SetFields(const IXMLNode& E, const std::vector<std::pair<std::string, std::string>>& Fields) {
    while (E->HasChildNodes()) E->RemoveChild(E->GetFirstChild());
    // The fields are added in the order given. A field left out and a field with an empty value
    // are thus different inputs: the first has no element, the second an element without text.
    for (auto& [name, value] : Fields) {
      IXMLNode f = E->AddChild(name);
      if (!value.empty()) f->SetText(value);
    }
  }
  void SetField(const IXMLNode& E, const std::string& Name, const std::string& Value) {
    // A field that exists is overwritten in place, so that no second one of the same name arises;
    // only a missing one is added.
    IXMLNode f = form->FindDescendantByName(E, Name);
    if (!f) f = E->AddChild(Name);
    f->SetText(Value);
  }
  void RemoveField(const IXMLNode& E, const std::string& Name) {
    // A missing field is no error and leaves the element as it was. The removal goes through the
    // field's own parent, because the search covers descendants and not just direct children.
    if (IXMLNode f = form->FindDescendantByName(E, Name)) f->GetParentNode()->RemoveChild(f);
  }
  std::vector<TFinding> Connections() { return ConnectionCheck(*form, form->TreeView1); }
};

TEST_F(Rules, ConnectionFindings) {
  Open("complete.onx");
  const IXMLNode E = Element("Connection1");
  struct Case {
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<TFindingKind> Expected;
  };
  // The kinds are compared in order, so {Side "c", ServerName "s"} must give the side first and
  // the database second. An element without fields yields fkNotDefined alone, not a list of
  // everything it lacks. User and Password by themselves do not count as the start of a manual
  // connection: that case ends in fkNoConnection, not in a missing server or database.
  const std::vector<Case> cases = {
      {{}, {fkNotDefined}},
      {{{"Side", "a"}, {"Connect", "Sales"}}, {}},
      {{{"Side", "A"}, {"ServerName", "s"}, {"Connect", "Sales"}}, {}},  // Connect is tested first
      {{{"Side", "b"}, {"ServerName", "s"}}, {fkNoDatabase}},
      {{{"Side", "B"}, {"Database", "d"}}, {fkNoServer}},
      {{{"Side", "a"}, {"User", "u"}, {"Password", "p"}}, {fkNoConnection}},
      {{{"Side", ""}, {"Offline", "snap"}}, {fkNoSide}},  // an empty Side is not set
      {{{"Side", "c"}, {"ServerName", "s"}}, {fkNoSide, fkNoDatabase}},
      {{{"ServerName", "s"}, {"Database", "d"}, {"Connect", ""}}, {fkNoSide}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The same element is refilled for each case, so no field carries over from the case before.
    SetFields(E, cases[i].Fields);
    EXPECT_EQ(ConnectionFindings(*form, E), cases[i].Expected) << "case " << i;
  }
}

TEST_F(Rules, ConnectionCheckOverTheTree) {
  Open("complete.onx");
  EXPECT_TRUE(Connections().empty());
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 2);

  SetField(Element("Connection2"), "Side", "a");
  // "a" and "A" are the same side, so the comparison ignores case. The finding concerns both
  // connections and therefore carries no caption, and neither of the two is counted as valid.
  SetField(Element("Connection1"), "Side", "A");
  EXPECT_EQ(Connections(), (std::vector<TFinding>{{fkSameSides, "", true}}));
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 0);

  SetField(Element("Connection2"), "Side", "b");
  RemoveField(Element("Connection1"), "Database");
  // An inactive connection is neither checked nor counted. What remains is Connection1 without its
  // Database: one finding and a count of 0.
  SetActive("Connection2", 0);
  EXPECT_EQ(Connections(), (std::vector<TFinding>{{fkNoDatabase, "Connection1", true}}));
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 0);

  // Without an active connection the general finding stands alone; the Database still missing from
  // Connection1 is no longer reported.
  SetActive("Connection1", 0);
  EXPECT_EQ(Connections(), (std::vector<TFinding>{{fkNoActiveConnection, "", true}}));
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 0);
}

TEST_F(Rules, ValidConnectionCountCountsOnlyAWrongSideAsASideFailure) {
  Open("complete.onx");
  // A missing Side does not lower the count, which stays at 2 here and is 1 once Connection1 is
  // inactive. In ConnectionFindings the same gap is reported as fkNoSide.
  RemoveField(Element("Connection2"), "Side");
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 2);
  SetActive("Connection1", 0);
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 1);
  // With one active connection its Side is judged by its value, and "x" is neither A nor B, so the
  // count drops from 1 to 0.
  SetField(Element("Connection2"), "Side", "x");
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 0);
  // Two Sides that are set and differ count both, whatever they hold.
  SetActive("Connection1", 1);
  EXPECT_EQ(ValidConnectionCount(*form, form->TreeView1), 2);
}

TEST_F(Rules, ActivationFormOfComparisons) {
  Open("complete.onx");
  EXPECT_TRUE(ActivationFindings(*form, form->TreeView1, Node("Structure")).empty());
  EXPECT_TRUE(ActivationFindings(*form, form->TreeView1, Node("Data")).empty());

  // Sides A and B: the flags are not consulted, though Connection2 lacks every field.
  SetFields(Element("Connection2"), {{"Side", "B"}});
  EXPECT_TRUE(ActivationFindings(*form, form->TreeView1, Node("Data")).empty());
  // The connection check still reports Connection2, so an empty activation result does not mean
  // that the connections are complete.
  EXPECT_EQ(Connections(), (std::vector<TFinding>{{fkNoConnection, "Connection2", true}}));

  // Without a Side on Connection2 the flags decide, by the exact caption.
  SetFields(Element("Connection2"), {{"Offline", "snap"}});
  EXPECT_EQ(ActivationFindings(*form, form->TreeView1, Node("Data")),
            (std::vector<TFinding>{{fkBothProperlyDefined, "", true}}));
  // One properly defined connection is enough for Structure, and Connection1 still is one; Data
  // asks for both.
  EXPECT_TRUE(ActivationFindings(*form, form->TreeView1, Node("Structure")).empty());
  // The new caption stays for the rest of the test, so the node has to be looked up as "data" from
  // here on.
  Node("Data")->SetText("data");
  EXPECT_TRUE(ActivationFindings(*form, form->TreeView1, Node("data")).empty());

  SetFields(Element("Connection2"), {});
  SetFields(Element("Connection1"), {});
  EXPECT_EQ(ActivationFindings(*form, form->TreeView1, Node("Structure")),
            (std::vector<TFinding>{{fkDefineConnection1And2, "", true}}));
  // Connect without a Side makes Connection1 half defined, which changes the finding from defining
  // the connections to defining this one properly.
  SetFields(Element("Connection1"), {{"Connect", "Sales"}});
  EXPECT_EQ(ActivationFindings(*form, form->TreeView1, Node("Structure")),
            (std::vector<TFinding>{{fkProperlyDefineConnection1, "", true}}));

  SetActive("Connection1", 0);
  SetActive("Connection2", 0);
  EXPECT_EQ(ActivationFindings(*form, form->TreeView1, Node("Structure")),
            (std::vector<TFinding>{{fkNoActiveConnection, "", true}}));
  // Here the lower-case caption still gets the answer meant for Data, unlike in the flag check
  // above, where it passed.
  EXPECT_EQ(ActivationFindings(*form, form->TreeView1, Node("data")),
            (std::vector<TFinding>{{fkTwoActiveNeeded, "", true}}));
}

TEST_F(Rules, OutputChecks) {
  Open("problems.onx");
  // A missing report type and a missing output type are reported together, in this order; the
  // first does not end the check.
  EXPECT_EQ(OutputFieldFindings(*form, Node("Report1")),
            (std::vector<TFinding>{{fkNoReportType, "Report1"}, {fkNoOutputType, "Report1"}}));
  EXPECT_EQ(OutputFieldFindings(*form, Node("Report2")),
            (std::vector<TFinding>{{fkNoFilename, "Report2"}, {fkNoReportSide, "Report2"}}));
  EXPECT_EQ(OutputFieldFindings(*form, Node("Email1")),
            (std::vector<TFinding>{{fkNoHost, "Email1"}, {fkNoRecipients, "Email1"}, {fkNoSender, "Email1"}}));

  // A printed report needs no Filename; a report type in other case needs no Side.
  SetField(Element("Report2"), "OutputType", "Printer");
  SetField(Element("Report2"), "Name", "structure details");
  EXPECT_TRUE(OutputFieldFindings(*form, Node("Report2")).empty());
  // An inactive element gives no findings, although Email1 still lacks its host, recipients and
  // sender.
  SetActive("Email1", 0);
  EXPECT_TRUE(OutputFieldFindings(*form, Node("Email1")).empty());

  EXPECT_TRUE(IsFileOutputType("PDF"));
  EXPECT_FALSE(IsFileOutputType("Printer"));
  // The node passed is neither of the comparisons; the answer follows the flags of Structure and
  // Data and turns true once both are off.
  EXPECT_FALSE(NoComparisonAmong(Node("Connections")));
  SetActive("Structure", 0);
  SetActive("Data", 0);
  EXPECT_TRUE(NoComparisonAmong(Node("Connections")));
}

TEST_F(Rules, ReportTypes) {
  Open("complete.onx");
  struct Case {
    const char* Type;  // nullptr: no Name
    bool Status, Detail, StructureSetup, DataSetup;
  };
  // Report types are matched in exact case. "Data Compare Results" turns all four features off,
  // while "data compare results" is an unknown type and, like a missing Name, leaves all four on.
  const Case cases[] = {
      {"Detailed Comparison Report", true, false, true, true},
      {"Structure Compare Results", true, false, false, false},
      {"Structure Details", false, true, false, false},
      {"Data Compare Results", false, false, false, false},
      {"data compare results", true, true, true, true},
      {nullptr, true, true, true, true},
  };
  for (const Case& c : cases) {
    if (c.Type)
      SetField(Element("Report1"), "Name", c.Type);
    else
      RemoveField(Element("Report1"), "Name");
    SCOPED_TRACE(c.Type ? c.Type : "(none)");
    EXPECT_EQ(FeatureAvailable(*form, Node("Status Filters")), c.Status);
    EXPECT_EQ(FeatureAvailable(*form, Node("Detail Filters")), c.Detail);
    EXPECT_EQ(FeatureAvailable(*form, Node("Structure Setup")), c.StructureSetup);
    EXPECT_EQ(FeatureAvailable(*form, Node("Data Setup")), c.DataSetup);
  }
  EXPECT_TRUE(IsReportFeatureNode(Node("Status Filters")));
  EXPECT_TRUE(ReportUsesSide("Structure Details"));
  EXPECT_FALSE(ReportUsesSide("structure details"));

  using V = std::vector<AnsiString>;
  EXPECT_EQ(OutputTypesFor("Detailed Comparison Report"), V{"HTML"});
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments; a list with one entry does without them.
  EXPECT_EQ(OutputTypesFor("Data Compare Results"), (V{"Printer", "CSV", "HTML", "XML", "Excel", "Word"}));
  EXPECT_EQ(DefaultOutputType("Structure Details"), "Printer");
  EXPECT_EQ(DefaultOutputType("Detailed Comparison Report"), "HTML");
  EXPECT_EQ(ReportTypesOffered(2, true, true).size(), 4u);
  EXPECT_EQ(ReportTypesOffered(2, false, true), (V{"Data Compare Results", "Structure Details"}));
  // With 1 as the first argument only "Structure Details" is left, and only while the first flag
  // is true. With 2 the same type is offered even when that flag is false, and with 0 nothing is.
  EXPECT_EQ(ReportTypesOffered(1, true, true), V{"Structure Details"});
  EXPECT_EQ(ReportTypesOffered(1, false, true), V{});
  EXPECT_EQ(ReportTypesOffered(0, true, true), V{});
}

TEST_F(Rules, ConnectionFieldsThatExcludeEachOther) {
  Open("complete.onx");
  const IXMLNode E = Element("Connection1");
  // The result is one comma-separated text, so the order of the names counts. Connect takes
  // precedence: given together with Database, it locks Database too. Database alone leaves
  // ServerName, User and Password free, as they belong to the same manual connection, and a Side
  // locks nothing.
  const std::pair<std::vector<std::pair<std::string, std::string>>, const char*> cases[] = {
      {{{"Connect", "c"}, {"Database", "d"}}, "ServerName,User,Password,Database,Offline"},
      {{{"Database", "d"}}, "Connect,Offline"},
      {{{"Offline", "o"}}, "Connect,ServerName,User,Password,Database"},
      {{{"Side", "a"}}, ""},
  };
  for (auto& [fields, locked] : cases) {
    SetFields(E, fields);
    EXPECT_EQ(LockedConnectionFields(*form, E), locked);
  }
}

TEST_F(Rules, SchemaRowsFollowTheDecidingConnection) {
  Open("complete.onx");
  // With Connection1 off, Connection2 decides, although the node passed below is that of
  // Connection1.
  SetActive("Connection1", 0);
  SetField(Element("Connection2"), "Side", "B");
  const TSchemaSideDecision d = SchemaSideDecision(*form, Node("Connection1"));
  // The row checks below depend on this action, so the test stops here if it is another one.
  ASSERT_EQ(d.Action, ssByConnection);
  // Side B locks the row of schema A and leaves that of schema B free, whatever the case of the
  // row's name. CompareTables is locked as well while one connection decides.
  EXPECT_TRUE(SchemaRowLocked(*form, d, "SchemaA"));
  EXPECT_FALSE(SchemaRowLocked(*form, d, "schemab"));
  EXPECT_TRUE(SchemaRowLocked(*form, d, "CompareTables"));

  SetActive("Connection1", 1);
  EXPECT_EQ(SchemaSideDecision(*form, Node("Connection1")).Action, ssNothing);
  // Both connections are active, but neither "q" nor "z" is a side. The schema rows then stay free
  // while other rows, such as Tables, are locked.
  SetFields(Element("Connection1"), {{"Side", "q"}, {"ServerName", "s"}});
  SetFields(Element("Connection2"), {{"Side", "z"}});
  const TSchemaSideDecision other = SchemaSideDecision(*form, Node("Connection1"));
  EXPECT_EQ(other.Action, ssOtherRowsOnly);
  EXPECT_FALSE(SchemaRowLocked(*form, other, "SchemaA"));
  EXPECT_TRUE(SchemaRowLocked(*form, other, "Tables"));
}

TEST_F(Rules, ActivationRules) {
  Open("complete.onx");
  TTreeView* tree = form->TreeView1;
  EXPECT_EQ(ActivationVerdict(*form, tree, tree->GetItems()->GetFirstNode(), false), avRootStaysActive);
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Connection1"), false), avAllowed);
  // Detail Filters is unavailable for a Detailed Comparison Report.
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Detail Filters"), true), avFeatureUnavailable);
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Status Filters"), false), avAllowed);

  SetActive("Connection1", 0);
  SetActive("Connection2", 0);
  std::vector<TFinding> findings;
  // The last argument is optional; when given, it receives the findings behind a refused
  // comparison.
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Structure"), true, &findings), avComparisonRefused);
  EXPECT_EQ(findings.size(), 1u);

  SetActive("Structure", 0);
  SetActive("Data", 0);
  // With no comparison active, Reports is refused even when the value passed is false.
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Reports"), false), avNeedsComparison);
  SetActive("Reports", 0);
  // Report1 is judged by the flag of its parent, which was set just above without touching Report1
  // itself.
  EXPECT_EQ(ActivationVerdict(*form, tree, Node("Report1"), true), avParentInactive);
}

}  // namespace
