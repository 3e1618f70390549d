// The element tree built from the fixture master file and projects: captions, flags, the
// project elements behind the nodes and what the build adds to the project.
#include <gtest/gtest.h>

#include <set>

#include "editor/Unit2.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

const char* const Default = "Enter the values of the selected element in the left column of the table.";

class ElementTree : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    form->DefaultDescription = Default;
  }

  // Loads the fixture master and descriptions of Folder ("editor" or "editor/badnumbers") and
  // a fixture project, then builds as every open road does.
  void Open(const std::string& Project, const std::string& Folder = "editor") {
    form->LoadMasterFile(FixturePath(Folder + "/rules.mf"));
    form->LoadDescriptionsFile(FixturePath(Folder + "/descriptions.xml"));
    form->LoadProjectFile(FixturePath("editor/" + Project));
    Build();
  }
  void Build() {
    form->BuildElementTree();
    form->ApplyOptionsActivation();
  }

  TTreeNodes* Items() { return form->TreeView1->GetItems(); }

  // One line per node in tree order: indent by level, caption, then P when found in the
  // project and A when Active, and "(tree only)" for a node without a project element.
  std::string Dump() {
    std::string out;
    for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
      TInfo* info = TForm2::NodeInfo(n);
      out += std::string(2 * n->GetLevel(), ' ') + n->GetText();
      if (!info) {
        out += " (no record)\n";
        continue;
      }
      out += std::string(" ") + (info->InProject ? "P" : "-") + (info->Active ? "A" : "-");
      if (!info->Node) out += " (tree only)";
      out += "\n";
    }
    return out;
  }

  TTreeNode* Node(const std::string& CaptionPath) {
    TTreeNode* n = nullptr;
    size_t start = 0;
    while (start <= CaptionPath.size()) {
      size_t slash = CaptionPath.find('/', start);
      std::string caption = CaptionPath.substr(start, slash - start);
      TTreeNode* c = n ? n->GetFirstChild() : Items()->GetFirstNode();
      while (c && c->GetText() != caption) c = c->GetNextSibling();
      if (!c) {
        ADD_FAILURE() << "no node " << CaptionPath;
        return nullptr;
      }
      n = c;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return n;
  }
  IXMLNode Element(const std::string& CaptionPath) {
    TTreeNode* n = Node(CaptionPath);
    return n && TForm2::NodeInfo(n) ? TForm2::NodeInfo(n)->Node : nullptr;
  }
  // The text of E's first child element named Name, or "(none)".
  static std::string ChildText(const IXMLNode& E, const std::string& Name) {
    IXMLNode c = E ? E->GetChildNodes()->FindNode(Name) : nullptr;
    return c ? c->GetText() : "(none)";
  }
  static std::string Attr(const IXMLNode& E, const std::string& Name) { return E ? E->GetAttribute(Name) : "(none)"; }
  IXMLNode Project(const std::string& Path) { return form->FindNodeByPath(form->xmlProjectFile->GetNode(), Path); }
  size_t ChildElements(const IXMLNode& E, const std::string& Name) {
    size_t count = 0;
    for (IXMLNode c = E ? E->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
      if (c->GetNodeType() == ntElement && SameText(c->GetLocalName(), Name)) ++count;
    return count;
  }

  // What must hold for every build: every node has a record, a node's element lies directly
  // in its parent node's element (when that has one), and no element stands behind two nodes.
  void ExpectSoundTree() {
    std::set<TXMLNode*> seen;
    for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
      SCOPED_TRACE(n->GetText());
      TInfo* info = TForm2::NodeInfo(n);
      ASSERT_TRUE(info);
      if (!info->Node) continue;
      EXPECT_TRUE(seen.insert(info->Node.get()).second) << "element shown twice";
      TInfo* parent = TForm2::NodeInfo(n->GetParent());
      if (parent && parent->Node) {
        EXPECT_EQ(info->Node->GetParentNode(), parent->Node);
      }
    }
  }
};

}  // namespace

TEST_F(ElementTree, CompleteProject) {
  Open("complete.onx");
  EXPECT_EQ(Dump(),
            "Project PA\n"
            "  Connections PA\n"
            "    Connection1 PA\n"
            "    Connection2 PA\n"
            "  Structure PA\n"
            "  Data PA\n"
            "    Row Filter PA\n"
            "  Reports PA\n"
            "    Report1 PA\n"
            "      Status Filters PA\n"
            "      Detail Filters --\n"   // the only element the project lacks
            "      Structure Setup PA\n"
            "      Data Setup PA\n"
            "  Emails PA\n"
            "    Email1 PA\n"
            "    Mail Server PA\n"
            "  Options PA\n"
            "    General -A (tree only)\n"
            "    Logging -A (tree only)\n"
            "  Random Files PA (tree only)\n"
            "    File1 PA\n"
            "    File2 PA\n");
  ExpectSoundTree();
  EXPECT_EQ(TForm2::NodeInfo(Node("Project"))->Node, form->xmlProjectFile->GetDocumentElement());
  EXPECT_EQ(ChildText(Element("Project/Connections/Connection2"), "Side"), "B");
  // The tree-only group shows the random files that live directly in the project element.
  EXPECT_EQ(Attr(Element("Project/Random Files/File2"), "ID"), "2");
  // The missing required element was made inside Report1.
  IXMLNode made = Element("Project/Reports/Report1/Detail Filters");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetParentNode(), Element("Project/Reports/Report1"));
}

TEST_F(ElementTree, DescriptionsFollowTheMasterPath) {
  Open("complete.onx");
  struct Case { const char* node; const char* starts; };
  const Case cases[] = {
      {"Project", "A command-line project"},
      {"Project/Connections/Connection2", "One database connection."},
      {"Project/Emails/Mail Server", "Settings shared by every e-mail"},
      {"Project/Options/Logging", "Where the run writes its log."},
      {"Project/Random Files/File1", "A file whose name is generated"},   // the repeated child's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    TInfo* info = TForm2::NodeInfo(Node(c.node));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Description.rfind(c.starts, 0), 0u) << info->Description;
  }
  // Without a descriptions file every node gets the default text.
  form->DisposeElementInfos(Items()->GetFirstNode());
  Items()->Clear();
  form->xmlDescriptionsFile->Clear();
  Build();
  for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext())
    EXPECT_EQ(TForm2::NodeInfo(n)->Description, Default) << n->GetText();
  // A project may hold millions of nodes: one text is kept once, not once per node.
  const AnsiString* shared = &TForm2::NodeInfo(Items()->GetFirstNode())->Description;
  for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext())
    EXPECT_EQ(&TForm2::NodeInfo(n)->Description, shared) << n->GetText();
}

// Everything but Data is missing: mandatory elements get inactive nodes and, unless tree-only,
// elements in the project; a mandatory multiple element gets its `default` number of them.
TEST_F(ElementTree, MissingMandatoryElementsAreCreatedInactive) {
  Open("missing.onx");
  EXPECT_EQ(Dump(),
            "Project PA\n"
            "  Connections --\n"
            "    Connection1 --\n"
            "    Connection2 --\n"
            "  Structure --\n"
            "  Data PA\n"
            "    Row Filter --\n"
            "  Reports --\n"
            "    Report1 --\n"
            "      Status Filters --\n"
            "      Detail Filters --\n"
            "      Structure Setup --\n"
            "      Data Setup --\n"
            "  Emails --\n"
            "    Email1 --\n"
            "    Email2 --\n"
            "    Email3 --\n"
            "    Mail Server --\n"
            "  Options -A\n"
            "    General -A (tree only)\n"
            "    Logging -A (tree only)\n"
            "  Random Files -- (tree only)\n");
  ExpectSoundTree();
  // The project now holds the created elements, in master order, and nothing for tree-only ones.
  IXMLNode root = form->xmlProjectFile->GetDocumentElement();
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Connections/"), "litem"), 2u);
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Emails/"), "Email"), 3u);
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Emails/"), "MailServer"), 1u);
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Reports/Report/"), "DataSetup"), 1u);
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Options/"), "General"), 0u);
  EXPECT_EQ(ChildElements(root, "RandomFiles"), 0u);
  EXPECT_EQ(ChildElements(root, "Data"), 1u);
  EXPECT_EQ(ChildElements(Project("ComparisonProject/Data/"), "Filter"), 1u);
  // Each numbered node has its own element.
  EXPECT_NE(Element("Project/Emails/Email1"), Element("Project/Emails/Email3"));
}

TEST_F(ElementTree, RepeatedElementsWithOthersAfterThem) {
  Open("repeated.onx");
  EXPECT_EQ(Dump(),
            "Project PA\n"
            "  Connections PA\n"
            "    Connection1 PA\n"
            "    Connection2 PA\n"
            "  Structure PA\n"
            "  Data --\n"
            "    Row Filter --\n"
            "  Reports PA\n"
            "    Report1 PA\n"
            "      Status Filters PA\n"
            "      Detail Filters --\n"
            "      Structure Setup --\n"
            "      Data Setup --\n"
            "    Report2 PA\n"
            "      Status Filters --\n"
            "      Detail Filters PA\n"
            "      Structure Setup --\n"
            "      Data Setup --\n"
            "    Report3 PA\n"
            "      Status Filters --\n"
            "      Detail Filters --\n"
            "      Structure Setup --\n"
            "      Data Setup --\n"
            "  Emails PA\n"
            "    Email1 PA\n"
            "    Email2 PA\n"
            "    Mail Server PA\n"   // its own node, not taken for a third e-mail
            "  Options PA\n"
            "    General -A (tree only)\n"
            "    Logging -A (tree only)\n"
            "  Random Files PA (tree only)\n"
            "    File1 PA\n"
            "    File2 PA\n"
            "    File3 PA\n");
  ExpectSoundTree();
  // Report2 keeps its own Detail Filters; Report1 got a new one rather than borrowing it.
  EXPECT_EQ(ChildText(Element("Project/Reports/Report2/Detail Filters"), "ShowColumns"), "False");
  EXPECT_EQ(ChildText(Element("Project/Reports/Report1/Detail Filters"), "ShowColumns"), "(none)");
  EXPECT_EQ(ChildText(Element("Project/Emails/Mail Server"), "Timeout"), "60");
  EXPECT_EQ(Attr(Element("Project/Random Files/File3"), "ID"), "3");
}

// Element names that differ from the master's only in case: the same tree, whole subtrees.
TEST_F(ElementTree, LetterCaseOfProjectNamesDoesNotMatter) {
  Open("letter-case.onx");
  EXPECT_EQ(Dump(),
            "Project PA\n"
            "  Connections PA\n"
            "    Connection1 PA\n"
            "    Connection2 PA\n"
            "  Structure PA\n"
            "  Data PA\n"
            "    Row Filter PA\n"
            "  Reports --\n"
            "    Report1 --\n"
            "      Status Filters --\n"
            "      Detail Filters --\n"
            "      Structure Setup --\n"
            "      Data Setup --\n"
            "  Emails --\n"
            "    Email1 --\n"
            "    Email2 --\n"
            "    Email3 --\n"
            "    Mail Server --\n"
            "  Options PA\n"
            "    General -A (tree only)\n"
            "    Logging -A (tree only)\n"
            "  Random Files -- (tree only)\n");
  ExpectSoundTree();
  EXPECT_EQ(ChildText(Element("Project/Connections/Connection2"), "side"), "b");
  EXPECT_EQ(Element("Project/Data/Row Filter"), Project("comparisonproject/DATA/filter/"));
  EXPECT_EQ(ChildElements(form->xmlProjectFile->GetDocumentElement(), "Connections"), 1u);   // none added
}

// Counts the master file garbles do not stop the build: an unreadable default counts 1.
TEST_F(ElementTree, UnreadableDefaultsCountOne) {
  Open("missing.onx", "editor/badnumbers");
  std::string tree = Dump();
  EXPECT_NE(tree.find("  Connections --\n    Connection1 --\n  Structure --\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  Emails --\n    Email1 --\n    Mail Server --\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  Random Files -- (tree only)\n"), std::string::npos) << tree;   // built to the end
  ExpectSoundTree();
}

TEST_F(ElementTree, ActiveFlagsAfterABuild) {
  form->xmlMasterFile->LoadFromXML(
      "<r category='true'><OPTIONS category='true' mandatory='should'><g category='true' mandatory='should'>"
      "<h category='true' mandatory='should'/></g></OPTIONS><x category='true' title='options' mandatory='should'/>"
      "<y category='true' mandatory='should'/></r>");
  form->xmlProjectFile->LoadFromXML("<?xml version='1.0'?><!-- new --><r/>");
  Build();
  // The root stays Active whatever its flags; captions "options" in any case and their direct
  // children are Active; a grandchild and every other node follow InProject.
  for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) TForm2::NodeInfo(n)->Active = 0;
  TForm2::NodeInfo(Items()->GetFirstNode())->InProject = 0;
  form->ApplyOptionsActivation();
  EXPECT_EQ(Dump(),
            "r -A\n"
            "  OPTIONS -A\n"
            "    g -A\n"
            "      h --\n"
            "  options -A\n"
            "  y --\n");
}

TEST_F(ElementTree, NewProjectGetsItsRootAndMandatoryElements) {
  Open("complete.onx");   // a tree from before is disposed and cleared as every road does
  form->DisposeElementInfos(Items()->GetFirstNode());
  Items()->Clear();
  form->xmlProjectFile->Clear();
  form->xmlProjectFile->SetActive(true);
  form->xmlProjectFile->SetVersion("1.0");
  form->xmlProjectFile->SetEncoding("UTF-8");
  Build();
  IXMLNode root = form->xmlProjectFile->GetDocumentElement();
  ASSERT_TRUE(root);
  ASSERT_TRUE(Items()->GetFirstNode());
  EXPECT_EQ(root->GetLocalName(), "ComparisonProject");
  EXPECT_EQ(TForm2::NodeInfo(Items()->GetFirstNode())->Node, root);
  std::string tree = Dump();
  EXPECT_EQ(tree.substr(0, tree.find('\n')), "Project -A");   // not found in the project, yet Active
  EXPECT_NE(tree.find("    Email3 --\n"), std::string::npos) << tree;
  EXPECT_EQ(ChildElements(root, "Connections"), 1u);
  ExpectSoundTree();
}

TEST_F(ElementTree, RootCaptionAndEmptyDocuments) {
  // Nothing is built while either document is empty.
  form->xmlProjectFile->LoadFromXML("<r/>");
  form->BuildElementTree();
  EXPECT_EQ(Items()->GetCount(), 0);
  form->xmlMasterFile->LoadFromXML("<r title='Ignored'><a category='true' mandatory='should'/></r>");
  form->xmlProjectFile->Clear();
  form->BuildElementTree();
  EXPECT_EQ(Items()->GetCount(), 0);
  // A master document element without category "true" gives a root with an empty caption.
  form->xmlProjectFile->LoadFromXML("<r/>");
  Build();
  EXPECT_EQ(Dump(), " PA\n  a --\n");
  EXPECT_EQ(Items()->GetFirstNode()->GetNextSibling(), nullptr);   // the only top-level node

  // A project whose document element is of another kind cannot take a second one: the build
  // fails with an error instead of making a malformed document.
  form->DisposeElementInfos(Items()->GetFirstNode());
  Items()->Clear();
  form->xmlProjectFile->LoadFromXML("<other/>");
  EXPECT_THROW(form->BuildElementTree(), Exception);
  EXPECT_EQ(Items()->GetCount(), 0);
  EXPECT_EQ(form->xmlProjectFile->GetNode()->GetChildNodes()->GetCount(), 1);
}

// Occurrences of a repeated element are its siblings of the same name only; the master walk
// goes on after them, and each occurrence gets its subtree once.
TEST_F(ElementTree, RepeatedElementsAmongOtherSiblings) {
  form->xmlMasterFile->LoadFromXML(
      "<r category='true'><e category='true' multiple='true' title='E'><s category='true'/></e>"
      "<f category='true'/><g category='true' mandatory='should'/></r>");
  form->xmlProjectFile->LoadFromXML(
      "<r><e id='1'><s/></e><f/><E id='2'><s/></E><!-- c --><e id='3'/><g/></r>");
  Build();
  EXPECT_EQ(Dump(),
            "r PA\n"
            "  E1 PA\n"
            "    s PA\n"
            "  E2 PA\n"
            "    s PA\n"
            "  E3 PA\n"   // after f, still an occurrence: nothing is dropped
            "  f PA\n"
            "  g PA\n");
  ExpectSoundTree();
  EXPECT_EQ(Attr(Element("r/E3"), "id"), "3");
}

// A missing mandatory multiple element with a default gets a subtree under each numbered node,
// not only under the last.
TEST_F(ElementTree, EachCreatedOccurrenceGetsItsSubtree) {
  form->xmlMasterFile->LoadFromXML(
      "<r category='true'><e category='true' multiple='true' mandatory='required' default='2' title='E'>"
      "<s category='true' mandatory='required' title='S'/></e></r>");
  form->xmlProjectFile->LoadFromXML("<r/>");
  Build();
  EXPECT_EQ(Dump(), "r PA\n  E1 --\n    S --\n  E2 --\n    S --\n");
  ExpectSoundTree();
  IXMLNode root = form->xmlProjectFile->GetDocumentElement();
  ASSERT_EQ(ChildElements(root, "e"), 2u);
  for (IXMLNode e = root->GetFirstChild(); e; e = e->GetNextSibling())
    if (e->GetNodeType() == ntElement) {
      EXPECT_EQ(ChildElements(e, "s"), 1u);
    }
}

// An element found under another occurrence of its parent that is not required gets no node
// there, and its children are not hung under the other occurrence a second time.
TEST_F(ElementTree, AnElementOfAnotherOccurrenceIsNotShownTwice) {
  form->xmlMasterFile->LoadFromXML(
      "<r category='true'><e category='true' multiple='true' title='E'>"
      "<x category='true' mandatory='should' title='X'><y category='true' title='Y'/></x></e></r>");
  form->xmlProjectFile->LoadFromXML("<r><e><x><y/></x></e><e/></r>");
  Build();
  EXPECT_EQ(Dump(), "r PA\n  E1 PA\n    X PA\n      Y PA\n  E2 PA\n");
  ExpectSoundTree();
}

// An element at exactly the master's path is found even when the first element of that name
// lies elsewhere.
TEST_F(ElementTree, AnElementAtTheExactPathIsPreferred) {
  form->xmlMasterFile->LoadFromXML(
      "<r category='true'><a category='true'><x category='true' title='inner x'/></a>"
      "<x category='true' title='outer x'/></r>");
  form->xmlProjectFile->LoadFromXML("<r><a><x id='inner'/></a><x id='outer'/></r>");
  Build();
  EXPECT_EQ(Dump(), "r PA\n  a PA\n    inner x PA\n  outer x PA\n");
  EXPECT_EQ(Attr(Element("r/outer x"), "id"), "outer");
  ExpectSoundTree();
}

// Many repeats, each with required children that some lack: every repeat gets its own nodes
// under its own node, found through the path index the build keeps.
TEST_F(ElementTree, ManyRepeatsEachGetTheirOwnSubtree) {
  form->LoadMasterFile(FixturePath("editor/rules.mf"));
  form->LoadDescriptionsFile(FixturePath("editor/descriptions.xml"));
  std::string xml = "<ComparisonProject><Reports>";
  const int Reports = 300;
  for (int i = 1; i <= Reports; ++i) {
    xml += "<Report><Name>R" + std::to_string(i) + "</Name>";
    if (i % 3) xml += "<StatusFilters><ShowIdentical>True</ShowIdentical></StatusFilters>";
    xml += "</Report>";
  }
  xml += "</Reports><Emails>";
  for (int i = 1; i <= Reports; ++i) xml += "<Email><To>" + std::to_string(i) + "@example.org</To></Email>";
  xml += "</Emails></ComparisonProject>";
  form->xmlProjectFile->LoadFromXML(xml);
  Build();
  ExpectSoundTree();
  TTreeNode* reports = Node("Project/Reports");
  ASSERT_TRUE(reports);
  ASSERT_EQ(reports->GetCount(), Reports);
  for (int i = 1; i <= Reports; ++i) {
    TTreeNode* report = reports->GetItem(i - 1);
    SCOPED_TRACE(report->GetText());
    EXPECT_EQ(report->GetText(), "Report" + std::to_string(i));
    IXMLNode element = TForm2::NodeInfo(report)->Node;
    EXPECT_EQ(ChildText(element, "Name"), "R" + std::to_string(i));
    // Status, detail, structure and data setup, each once, each an element of this report.
    ASSERT_EQ(report->GetCount(), 4);
    TTreeNode* status = report->GetItem(0);
    EXPECT_EQ(status->GetText(), "Status Filters");
    EXPECT_EQ(TForm2::NodeInfo(status)->Node->GetParentNode(), element);
  }
  EXPECT_EQ(Node("Project/Emails")->GetCount(), Reports + 1);  // the e-mails and the mail server
  EXPECT_EQ(form->FindTreeNodeByPath(form->FindNodeByPath(form->xmlMasterFile->GetNode(), "ComparisonProject/Reports/Report/")),
            reports->GetItem(Reports - 1));
}

// The exact-path lookup walks only where the path leads, yet finds what a full walk finds: the
// first element in document order at exactly that path, letter case aside.
TEST_F(ElementTree, FindNodeByExactPathFindsTheFirstElementAtThePath) {
  TXMLDocument doc;
  doc.LoadFromXML("<r><a><b id='deep'><c id='1'/></b></a><B><c id='other'/></B><b><x/><C id='2'/></b><b><c id='3'/></b></r>");
  IXMLNode docNode = doc.GetNode();
  auto id = [&](const std::string& Path) {
    IXMLNode n = form->FindNodeByExactPath(docNode, Path);
    return n ? n->GetAttribute("id") : std::string("(none)");
  };
  EXPECT_EQ(id("r/b/c/"), "other");  // "B" is "b" to a path
  EXPECT_EQ(id("R/A/B/"), "deep");
  EXPECT_EQ(id("r/a/b/c/"), "1");
  EXPECT_EQ(id("r/c/"), "(none)");
  EXPECT_EQ(id("r/b/x/y/"), "(none)");
  // Started inside the document, the walk covers the start, its later siblings and below.
  IXMLNode second = doc.GetDocumentElement()->GetChildNodes()->GetNodes(2);
  EXPECT_EQ(form->FindNodeByExactPath(second, "r/b/c/")->GetAttribute("id"), "2");
  EXPECT_EQ(form->FindNodeByExactPath(nullptr, "r/"), nullptr);
}

TEST_F(ElementTree, FindTreeNodeByPathGivesTheLastMatch) {
  Open("repeated.onx");
  IXMLNode masterDoc = form->xmlMasterFile->GetNode();
  EXPECT_EQ(form->FindTreeNodeByPath(form->FindNodeByPath(masterDoc, "ComparisonProject/Reports/Report/")),
            Node("Project/Reports/Report3"));
  EXPECT_EQ(form->FindTreeNodeByPath(form->FindNodeByPath(masterDoc, "ComparisonProject/")), Node("Project"));
  // Tree-only nodes have no element and are never found; neither is a value.
  EXPECT_EQ(form->FindTreeNodeByPath(form->FindNodeByPath(masterDoc, "ComparisonProject/Options/General/")), nullptr);
  EXPECT_EQ(form->FindTreeNodeByPath(form->FindNodeByPath(masterDoc, "ComparisonProject/Data/Tables/")), nullptr);
  EXPECT_EQ(form->FindTreeNodeByPath(nullptr), nullptr);
}

TEST_F(ElementTree, DisposeElementInfosFreesRecordsAndClearsTheirReferences) {
  Open("repeated.onx");
  TTreeNode* reports = Node("Project/Reports");
  // From a node: it, its following siblings and their subtrees; the nodes before keep theirs.
  form->DisposeElementInfos(reports);
  EXPECT_TRUE(TForm2::NodeInfo(Node("Project/Structure")));
  for (TTreeNode* n = reports; n; n = n->GetNext()) EXPECT_EQ(n->GetData(), nullptr) << n->GetText();
  // The walk stops at the first node without a record: the root's records are still there.
  form->DisposeElementInfos(reports);
  EXPECT_TRUE(TForm2::NodeInfo(Node("Project")));
  // Deleting a node frees a record still on it; the rest goes with the form (the sanitizer
  // build reports any record left behind).
  Node("Project/Connections")->Delete();
}
