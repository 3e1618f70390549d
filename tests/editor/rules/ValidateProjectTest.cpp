// The check before a save, over whole fixture projects and small changes to them.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

// Checks the text that ValidateProject returns for a whole project. Run starts it at the first
// tree node with an empty text, and each problem adds a line that begins with a line break, so an
// empty result means that nothing was found. The tests compare the full text, which fixes the
// wording, the order and the absence of further lines at once. Open comes first, and later changes
// build on earlier ones.
class Validate : public EditorTest {
 protected:
  void Open(const std::string& Project) {
    form->LoadMasterFile(FixturePath("editor/rules.mf"));
    form->LoadDescriptionsFile(FixturePath("editor/descriptions.xml"));
    form->LoadProjectFile(FixturePath("editor/" + Project));
    form->BuildElementTree();
    form->ApplyOptionsActivation();
  }
  TTreeNode* Node(const std::string& Caption) {
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext())
      if (n->GetText() == Caption) return n;
    ADD_FAILURE() << "no node " << Caption;
    return nullptr;
  }
  TInfo* Info(const std::string& Caption) { return TForm2::NodeInfo(Node(Caption)); }
  void SetField(const std::string& Caption, const std::string& Name, const std::string& Value) {
    IXMLNode E = Info(Caption)->Node;
    IXMLNode f = form->FindDescendantByName(E, Name);
    if (!f) f = E->AddChild(Name);
    f->SetText(Value);
  }
  std::string Run() { return form->ValidateProject(form->TreeView1->GetItems()->GetFirstNode(), ""); }
};

TEST_F(Validate, CompleteProjectHasNoProblemsAndChangesNothing) {
  Open("complete.onx");
  const std::string before = form->xmlProjectFile->SaveToXML();
  EXPECT_EQ(Run(), "");
  // The second argument is the text collected so far. Problems are appended to it, so a project
  // without any hands it back unchanged.
  EXPECT_EQ(form->ValidateProject(form->TreeView1->GetItems()->GetFirstNode(), "so far"), "so far");
  // Comparing the whole XML before and after shows that the check writes nothing into the project,
  // not even an empty element.
  EXPECT_EQ(form->xmlProjectFile->SaveToXML(), before);
}

TEST_F(Validate, ProblemsAreListedInTreeOrder) {
  Open("problems.onx");
  EXPECT_EQ(Run(),
            "\r\nPlease define a Database for Connection1!"
            "\r\nYou need to specify a Report Type for Report1!"
            "\r\nYou need to specify an Output Type for Report1!"
            "\r\nYou need to specify a Filename for Report2!"
            "\r\nYou need to specify a Side for Report2!"
            "\r\nYou need to specify a Host for Email1!"
            "\r\nYou need to specify one or more recipients for Email1!"
            "\r\nYou need to specify a sender for Email1!"
            "\r\nThe Directory specified for the random file configuration of File1 does not exist!");
}

TEST_F(Validate, Connections) {
  Open("complete.onx");
  Info("Connection1")->Active = 0;
  Info("Connection2")->Active = 0;
  EXPECT_EQ(Run(), "\r\nYou need to define at least 1 active Connection!");

  Info("Connection1")->Active = 1;
  Info("Connection2")->Active = 1;
  SetField("Connection1", "Side", "a");
  SetField("Connection2", "Side", "a");
  // Equal sides are reported once for the pair, not once for each connection.
  EXPECT_EQ(Run(),
            "\r\nThe 2 connections must have different sides (one is A and one is B). To analyse one database only "
            "delete or deactivate one connection!");

  // The side line comes before the Database line.
  IXMLNode c1 = Info("Connection1")->Node;
  c1->RemoveChild(form->FindDescendantByName(c1, "Side"));
  c1->RemoveChild(form->FindDescendantByName(c1, "Database"));
  // Switching Connection2 off ends the comparison of sides, so the gaps of Connection1 are
  // reported on their own. Its node stays in the tree, which is why the lines still name
  // Connection1.
  Info("Connection2")->Active = 0;
  EXPECT_EQ(Run(),
            "\r\nPlease specify a side (A or B) for Connection1!"
            "\r\nPlease define a Database for Connection1!");
}

TEST_F(Validate, SingleConnectionWording) {
  Open("complete.onx");
  // One connection alone: take the second out of the tree.
  Node("Connection2")->Delete();
  EXPECT_EQ(Run(), "");
  IXMLNode c1 = Info("Connection1")->Node;
  c1->RemoveChild(form->FindDescendantByName(c1, "ServerName"));
  // With a single connection node the text says "the database connection" where a pair would be
  // told apart by caption. The line for no active connection changes as well, from "at least 1" to
  // "at least one".
  EXPECT_EQ(Run(), "\r\nPlease define a Server for the database connection!");
  Info("Connection1")->Active = 0;
  EXPECT_EQ(Run(), "\r\nYou need to define at least one active Connection!");
}

TEST_F(Validate, ComparisonsAndOutputGroups) {
  Open("complete.onx");
  Info("Structure")->Active = 0;
  Info("Data")->Active = 0;
  EXPECT_EQ(Run(), "\r\nStructure and/or Data need to be defined and active!");
  Info("Structure")->Active = 1;
  Info("Data")->Active = 1;

  // Reports stays active but is now empty, which is a problem of its own; switching the group off
  // settles it without a new report.
  Node("Report1")->Delete();
  EXPECT_EQ(Run(), "\r\nOne or more Reports need to be defined or the Reports element has to be deactivated!");
  Info("Reports")->Active = 0;
  EXPECT_EQ(Run(), "");

  // The Host element remains but holds no text, and that counts as missing.
  SetField("Email1", "Host", "");
  EXPECT_EQ(Run(), "\r\nYou need to specify a Host for Email1!");
}

TEST_F(Validate, RandomFileDirectory) {
  Open("complete.onx");
  IXMLNode file1 = Info("File1")->Node;
  file1->SetAttribute("DIR", "/nonexistent/quenlow-validate");
  EXPECT_EQ(Run(), "\r\nThe Directory specified for the random file configuration of File1 does not exist!");
  // The directory still does not exist, but it is not looked at for an inactive file.
  Info("File1")->Active = 0;
  EXPECT_EQ(Run(), "");
}

}  // namespace
