#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

class ElementTreeRules : public EditorTest {
 protected:

  IXMLNode Master(const std::string& path) {
    IXMLNode n = form->FindNodeByPath(form->xmlMasterFile->GetNode(), path);
    EXPECT_TRUE(n) << path;
    return n;
  }
  IXMLNode Project(const std::string& path) {
    IXMLNode n = form->FindNodeByPath(form->xmlProjectFile->GetNode(), path);
    EXPECT_TRUE(n) << path;
    return n;
  }
};

}  // namespace

TEST_F(ElementTreeRules, CaptionsComeFromTitleOrLocalName) {
  form->LoadMasterFile(FixturePath("editor/rules.mf"));
  EXPECT_EQ(form->ElementCaption(Master("ComparisonProject/Connections/litem/")), "Connection");
  EXPECT_EQ(form->ElementCaption(Master("ComparisonProject/Emails/Email/Host/")), "SMTP Host");  // TITLE
  EXPECT_EQ(TForm2::NumberedCaption("Connection", 2), "Connection2");
  form->xmlMasterFile->LoadFromXML("<p:root xmlns:p='urn:x'><Untitled/></p:root>");
  EXPECT_EQ(form->ElementCaption(Master("root/untitled/")), "Untitled");
  EXPECT_EQ(form->ElementCaption(nullptr), "");
}

TEST_F(ElementTreeRules, MandatoryElementsAndTheirCounts) {
  form->LoadMasterFile(FixturePath("editor/rules.mf"));
  struct Case { const char* path; bool mandatory; bool creates; Integer count; };
  const Case cases[] = {
      {"ComparisonProject/Connections/", true, true, 1},
      {"ComparisonProject/Connections/litem/", true, true, 2},        // default="2"
      {"ComparisonProject/Reports/Report/", true, true, 1},
      {"ComparisonProject/Emails/Email/", true, true, 3},
      {"ComparisonProject/Emails/MailServer/", true, true, 1},         // Mandatory= in other case
      {"ComparisonProject/Structure/", true, true, 1},                 // treeonly="false"
      {"ComparisonProject/Options/General/", true, false, 1},          // tree-only group
      {"ComparisonProject/RandomFiles/", true, false, 1},
      {"ComparisonProject/RandomFiles/CFGRANDOMFILE/", false, true, 1},
      {"ComparisonProject/Data/Tables/", false, true, 1},               // a value, not a tree element
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    IXMLNode m = Master(c.path);
    EXPECT_EQ(form->IsMandatoryElement(m), c.mandatory);
    EXPECT_EQ(form->CreatesProjectElement(m), c.creates);
    EXPECT_EQ(form->MandatoryNodeCount(m), c.count);
  }
}

// Counts that are not whole numbers must not stop the build.
TEST_F(ElementTreeRules, UnreadableCountsHaveSafeMeanings) {
  form->LoadMasterFile(FixturePath("editor/badnumbers/rules.mf"));
  EXPECT_EQ(form->MandatoryNodeCount(Master("ComparisonProject/Connections/litem/")), 1);   // "two"
  EXPECT_EQ(form->MandatoryNodeCount(Master("ComparisonProject/Emails/Email/")), 1);        // "3x"
  EXPECT_EQ(form->ReadCountBound(Master("ComparisonProject/Connections/"), "min"), std::nullopt);
  EXPECT_EQ(form->ReadCountBound(Master("ComparisonProject/Connections/"), "max"), 2);
  EXPECT_EQ(form->ReadCountBound(Master("ComparisonProject/Reports/"), "min"), std::nullopt);
  EXPECT_EQ(form->ReadCountBound(Master("ComparisonProject/Emails/"), "max"), std::nullopt);

  form->xmlMasterFile->LoadFromXML(
      "<r><a category='true' multiple='true' default='0'/><b category='true' multiple='true' default='-4'/>"
      "<c category='true' multiple='true' default=' 7'/><d category='true' multiple='TRUE' default='5'/>"
      "<e min='' max='99999999999'/></r>");
  EXPECT_EQ(form->MandatoryNodeCount(Master("r/a/")), 0);
  EXPECT_EQ(form->MandatoryNodeCount(Master("r/b/")), 0);
  EXPECT_EQ(form->MandatoryNodeCount(Master("r/c/")), 7);
  EXPECT_EQ(form->MandatoryNodeCount(Master("r/d/")), 1);   // "TRUE" is not "true": not multiple
  EXPECT_EQ(form->ReadCountBound(Master("r/e/"), "min"), std::nullopt);
  EXPECT_EQ(form->ReadCountBound(Master("r/e/"), "max"), std::nullopt);   // out of range
  EXPECT_EQ(form->ReadCountBound(Master("r/e/"), "MIN"), std::nullopt);
}

TEST_F(ElementTreeRules, OccurrencesAreTheFollowingSiblingsOfTheSameName) {
  form->LoadProjectFile(FixturePath("editor/repeated.onx"));
  struct Case { const char* path; size_t count; };
  const Case cases[] = {
      {"ComparisonProject/Connections/litem/", 2},
      {"ComparisonProject/Reports/Report/", 3},
      {"ComparisonProject/Emails/Email/", 2},            // MailServer after them is no occurrence
      {"ComparisonProject/CFGRANDOMFILE/", 3},
      {"ComparisonProject/Structure/", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<IXMLNode> run = form->ElementOccurrences(Project(c.path));
    EXPECT_EQ(run.size(), c.count);
    for (const IXMLNode& n : run) EXPECT_TRUE(SameText(n->GetLocalName(), run[0]->GetLocalName()));
  }
  form->xmlProjectFile->LoadFromXML("<r><f/><e id='1'/><!-- note --><E id='2'/><f/><e id='3'/><ex/></r>");
  std::vector<IXMLNode> run = form->ElementOccurrences(Project("r/e/"));
  // Case of the name ignored; comments and elements of other names are passed over, the f
  // before the first occurrence is not taken, and e id=3 after the f is not dropped.
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[1]->GetAttribute("id"), "2");
  EXPECT_EQ(run[2]->GetAttribute("id"), "3");
  EXPECT_TRUE(form->ElementOccurrences(nullptr).empty());
}

TEST_F(ElementTreeRules, ElementsOfAnotherOccurrenceAreNotBorrowed) {
  form->xmlMasterFile->LoadFromXML(
      "<r><rep category='true' multiple='true'><sf category='true' mandatory='required'/>"
      "<df category='true' mandatory='should'/></rep></r>");
  form->xmlProjectFile->LoadFromXML(
      "<r><rep id='1'><sf id='sf1'/><df id='df1'/></rep><rep id='2'><sf id='sf2'/></rep><rep id='3'/></r>");
  IXMLNode reps = Project("r/");
  std::vector<IXMLNode> occ = form->ElementOccurrences(Project("r/rep/"));
  ASSERT_EQ(occ.size(), 3u);
  IXMLNode sf1 = Project("r/rep/sf/"), df1 = Project("r/rep/df/");

  // The second report finds its own sf.
  Byte in = 1;
  EXPECT_EQ(form->ResolveOccurrence(sf1, occ[1], Master("r/rep/sf/"), in)->GetAttribute("id"), "sf2");
  EXPECT_EQ(in, 1);
  // It has no df of its own; df is not required, so the found element stays (the builder then
  // gives it no node, since it is not under this report).
  EXPECT_EQ(form->ResolveOccurrence(df1, occ[1], Master("r/rep/df/"), in), df1);
  EXPECT_EQ(in, 1);
  // The third report lacks the required sf: a new one is made in it, not in the first report.
  IXMLNode made = form->ResolveOccurrence(sf1, occ[2], Master("r/rep/sf/"), in);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(made->GetParentNode(), occ[2]);
  EXPECT_EQ(made->GetLocalName(), "sf");
  // An element under the parent itself is used as found.
  in = 1;
  EXPECT_EQ(form->ResolveOccurrence(sf1, occ[0], Master("r/rep/sf/"), in), sf1);
  EXPECT_EQ(in, 1);
  (void)reps;
}

TEST_F(ElementTreeRules, PathsMatchWithoutRegardToAsciiCase) {
  form->LoadMasterFile(FixturePath("editor/rules.mf"));
  form->LoadProjectFile(FixturePath("editor/letter-case.onx"));
  IXMLNode m = Master("ComparisonProject/Connections/litem/");
  IXMLNode e = Project("ComparisonProject/Connections/litem/");
  AnsiString masterPath = form->GetElementPath(form->xmlMasterFile->GetNode(), m);
  AnsiString projectPath = form->GetElementPath(form->xmlProjectFile->GetNode(), e);
  EXPECT_NE(masterPath, projectPath);
  EXPECT_TRUE(TForm2::SameElementPath(masterPath, projectPath));
  EXPECT_FALSE(TForm2::SameElementPath("a/\xC3\xA9/", "a/\xC3\x89/"));
  EXPECT_FALSE(TForm2::SameElementPath("a/b/", "a/b/c/"));
}

TEST_F(ElementTreeRules, DerivedActiveFlags) {
  struct Case { bool root; const char* caption; const char* parent; Byte inProject; Byte active; };
  const Case cases[] = {
      {true, "Project", "", 0, 1},
      {false, "Options", "Project", 0, 1},
      {false, "OPTIONS", "Project", 0, 1},
      {false, "General", "Options", 0, 1},     // direct child of options
      {false, "Deeper", "General", 0, 0},      // grandchild follows InProject
      {false, "Deeper", "General", 1, 1},
      {false, "Connection1", "Connections", 1, 1},
      {false, "Connection2", "Connections", 0, 0},
      {false, "Options2", "Project", 0, 0},    // only the exact caption
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(TForm2::DerivedActive(c.root, c.caption, c.parent, c.inProject), c.active);
  }
}

TEST_F(ElementTreeRules, NewElementInfoStartsOutsideTheProject) {
  form->xmlProjectFile->LoadFromXML("<r/>");
  std::unique_ptr<TInfo> info(form->NewElementInfo(1, form->xmlProjectFile->GetDocumentElement()));
  EXPECT_EQ(info->Active, 1);
  EXPECT_EQ(info->InProject, 0);
  EXPECT_EQ(info->Node, form->xmlProjectFile->GetDocumentElement());
  EXPECT_EQ(info->Description, "");
}
