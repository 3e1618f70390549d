#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "editor/PasswordCodec.h"
#include "editor/SPHTMLHelp.h"
#include "editor/Unit2.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

class ProjectDocuments : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("editor-docs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    EditorTest::TearDown();
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Loads XML text into a document of the form->
  static void Load(TXMLDocument& doc, const std::string& xml) { doc.LoadFromXML(xml); }

  static std::string Id(const IXMLNode& node) { return node ? node->GetAttribute("id") : "(none)"; }

  std::filesystem::path dir_;
};

const char* const Nested =
    "<root id='root'>"
    "  <a id='a1'><x><b id='b-deep'><c id='c1'/></b></x><c id='c-other'/></a>"
    "  <A id='a2'><b id='b2'><c id='c2'/></b></A>"
    "  <p:q xmlns:p='urn:q' id='q'><Etape id='E'/><\xC3\x89tape id='E-acute'/></p:q>"
    "</root>";

}  // namespace

TEST_F(ProjectDocuments, ElementPathIsLocalNamesFromTheDocumentElement) {
  Load(*form->xmlProjectFile, Nested);
  IXMLNode doc = form->xmlProjectFile->GetNode();
  IXMLNode root = form->xmlProjectFile->GetDocumentElement();
  EXPECT_EQ(form->GetElementPath(doc, root), "root/");
  EXPECT_EQ(form->GetElementPath(doc, doc), "");
  EXPECT_EQ(form->GetElementPath(doc, nullptr), "");
  IXMLNode c = form->FindNodeByPath(doc, "root/a/x/b/c/");
  ASSERT_TRUE(c);
  EXPECT_EQ(form->GetElementPath(doc, c), "root/a/x/b/c/");
  // Prefixes are dropped, case is kept.
  EXPECT_EQ(form->GetElementPath(doc, form->FindNodeByPath(doc, "root/q/etape")), "root/q/Etape/");
  // A node of another document gives its path in its own document.
  Load(*form->xmlMasterFile, "<m><n/></m>");
  EXPECT_EQ(form->GetElementPath(doc, form->xmlMasterFile->GetDocumentElement()->GetFirstChild()), "m/n/");
}

TEST_F(ProjectDocuments, FindNodeByPathResolvesFirstDescendantAtAnyDepth) {
  Load(*form->xmlProjectFile, Nested);
  IXMLNode doc = form->xmlProjectFile->GetNode();
  struct Case { const char* path; const char* id; };
  const Case cases[] = {
      {"root/a/b/c/", "c1"},         // b two levels below a, c below that b
      {"root/a/b/c", "c1"},          // trailing "/" makes no difference
      {"ROOT/A/B/C/", "c1"},         // ASCII letters fold; the first "a" in document order wins
      {"root/b/", "b-deep"},         // any depth, not only children
      {"root/a/c/", "c1"},           // first c in document order below a
      {"root/c/b/", "(none)"},       // c has no b below it
      {"root/q/", "q"},              // prefix dropped
      {"root/q/ETAPE/", "E"},
      {"root/q/\xC3\xA9tape/", "(none)"},   // letters outside A-Z must match exactly
      {"root/q/\xC3\x89tape/", "E-acute"},
      {"root/missing/c/", "(none)"},
      {"root/", "root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Id(form->FindNodeByPath(doc, c.path)), c.id);
  }
}

TEST_F(ProjectDocuments, FindDescendantNeverReturnsItsStartNode) {
  Load(*form->xmlProjectFile, "<a id='outer'><a id='inner'><a id='innermost'/></a><b id='leaf'/></a>");
  IXMLNode outer = form->xmlProjectFile->GetDocumentElement();
  EXPECT_EQ(Id(form->FindDescendantByName(outer, "a")), "inner");
  EXPECT_EQ(Id(form->FindDescendantByName(outer, "B")), "leaf");
  IXMLNode leaf = form->FindDescendantByName(outer, "b");
  EXPECT_EQ(Id(form->FindDescendantByName(leaf, "b")), "(none)");   // no children at all
  EXPECT_EQ(Id(form->FindDescendantByName(nullptr, "b")), "(none)");
  // The sibling walk starts with the node itself, then its subtree, then the following siblings.
  IXMLNode inner = form->FindDescendantByName(outer, "a");
  EXPECT_EQ(Id(form->FindInSiblingsByName(inner, "a")), "inner");
  EXPECT_EQ(Id(form->FindInSiblingsByName(inner->GetFirstChild(), "b")), "(none)");  // leaf is not its sibling
  EXPECT_EQ(Id(form->FindInSiblingsByName(inner, "b")), "leaf");
}

TEST_F(ProjectDocuments, FindAttributeIsNullSafeAndFoldsCase) {
  Load(*form->xmlProjectFile, "<e Title='first' title='second' MANDATORY='should'><plain/></e>");
  IXMLNode e = form->xmlProjectFile->GetDocumentElement();
  EXPECT_EQ(form->FindAttribute(nullptr, "title"), nullptr);
  EXPECT_EQ(form->FindAttribute(e->GetFirstChild(), "title"), nullptr);   // no attributes
  EXPECT_EQ(form->FindAttribute(e, "category"), nullptr);
  ASSERT_TRUE(form->FindAttribute(e, "TITLE"));
  EXPECT_EQ(form->FindAttribute(e, "TITLE")->GetNodeValue(), "first");   // first in attribute order
  EXPECT_EQ(form->FindAttribute(e, "mandatory")->GetNodeValue(), "should");
}

TEST_F(ProjectDocuments, FindNodeByExactPathFindsALaterBranch) {
  Load(*form->xmlProjectFile, "<r><b><x/></b><B><c id='wanted'/></B></r>");
  IXMLNode doc = form->xmlProjectFile->GetNode();
  EXPECT_EQ(Id(form->FindNodeByPath(doc, "r/b/c/")), "(none)");   // stops at the first b
  EXPECT_EQ(Id(form->FindNodeByExactPath(doc, "r/b/c/")), "wanted");
  EXPECT_EQ(Id(form->FindNodeByExactPath(doc, "R/B/C/")), "wanted");
  EXPECT_EQ(Id(form->FindNodeByExactPath(doc, "r/c/")), "(none)");  // the whole path must agree
}

TEST_F(ProjectDocuments, FindNodeByAttributeValueFoldsNameAndValue) {
  Load(*form->xmlProjectFile,
       "<r><e id='1' kind='table'/><e id='2' Kind='VIEW' kind='Report'/><e id='3' kind='report'/></r>");
  IXMLNode doc = form->xmlProjectFile->GetNode();
  EXPECT_EQ(Id(form->FindNodeByAttributeValue(doc, "KIND", "Table")), "1");
  // A matching name with another value does not end the search of that element's attributes.
  EXPECT_EQ(Id(form->FindNodeByAttributeValue(doc, "kind", "report")), "2");
  EXPECT_EQ(Id(form->FindNodeByAttributeValue(doc, "kind", "none")), "(none)");
}

TEST_F(ProjectDocuments, LoadersReadFilesAndReportFailures) {
  std::string master = Write("rules.mf", "<project category='true'><a/></project>");
  std::string broken = Write("broken.xml", "<project><a></project>");
  TScriptedDialogs dialogs;
  form->LoadMasterFile(master);
  EXPECT_TRUE(dialogs.Requests().empty());
  EXPECT_FALSE(form->xmlMasterFile->IsEmpty());

  // A failed load empties the document that held something before, and the road goes on.
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  form->LoadMasterFile(broken);
  form->LoadDescriptionsFile((dir_ / "missing.xml").string());
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  const TDialogRequest& box = dialogs.Requests()[0];
  EXPECT_EQ(box.Kind, dkMessageBox);
  // The reason stands under the message: what the parser refused, and where.
  EXPECT_EQ(box.Text.rfind("File " + broken + " cannot be loaded!\r\nXML error in \"" + broken + "\", line 1, column ", 0), 0u)
      << box.Text;
  ASSERT_EQ(box.Buttons.size(), 1u);   // an OK box
  EXPECT_EQ(dialogs.Requests()[1].Text, "File " + (dir_ / "missing.xml").string() + " cannot be loaded!\r\nCannot read file \"" +
                                            (dir_ / "missing.xml").string() + "\": No such file or directory");
  EXPECT_TRUE(form->xmlMasterFile->IsEmpty());
  EXPECT_TRUE(form->xmlDescriptionsFile->IsEmpty());
}

// Every document the editor reads refuses a start tag of 10,000 or 40,000 attributes, naming the
// limit, before the parser spends the square of their number on it; the help index, read by a
// scan of its own, reads such a tag. The scaling table times both at n and 10n attributes.
TEST_F(ProjectDocuments, StartTagsWithTooManyAttributesAreRefused) {
  auto Attributes = [](int N) {
    std::string S;
    for (int I = 0; I < N; ++I) S += " a" + std::to_string(I) + "='v'";
    return S;
  };
  struct TRoad {
    const char* Name;
    std::function<void(const std::string&)> Load;
    TXMLDocument* Document;
  };
  const TRoad Roads[] = {
      {"project", [&](const std::string& F) { form->LoadProjectFile(F); }, form->xmlProjectFile.get()},
      {"master file", [&](const std::string& F) { form->LoadMasterFile(F); }, form->xmlMasterFile.get()},
      {"descriptions", [&](const std::string& F) { form->LoadDescriptionsFile(F); }, form->xmlDescriptionsFile.get()},
  };
  for (const TRoad& R : Roads)
    for (int N : {10000, 40000}) {
      SCOPED_TRACE(std::string(R.Name) + ", " + std::to_string(N) + " attributes");
      const std::string F = Write("hostile-" + std::to_string(N) + ".xml", "<?xml version='1.0'?>\n<project" + Attributes(N) + "/>");
      TScriptedDialogs dialogs;
      dialogs.Answer(mrOk);
      R.Load(F);
      ASSERT_EQ(dialogs.Requests().size(), 1u);
      EXPECT_EQ(dialogs.Requests()[0].Text, "File " + F + " cannot be loaded!\r\nXML error in \"" + F +
                                                "\", line 2: the start tag of <project> holds more than " +
                                                std::to_string(MaxXMLAttributes) + " attributes, the most one start tag may hold");
      EXPECT_TRUE(R.Document->IsEmpty());
    }

  // The help index has a reader of its own: a tag of many attributes still gives its one entry.
  for (int N : {10000, 40000}) {
    const std::string Index = "<ul><li><object type='text/sitemap'><param" + Attributes(N) +
                              " name='Name' value='Topic'><param name='Local' value='t.htm'></object></ul>";
    const std::vector<THelpEntry> Entries = ParseHelpSitemap(Index);
    ASSERT_EQ(Entries.size(), 1u) << N;
    EXPECT_EQ(Entries[0].Name, "Topic") << N;
  }
}

TEST_F(ProjectDocuments, AnUnansweredLoadFailureIsNoSilentSuccess) {
  // Without a scripted answer the headless box is reported, never passed over.
  SetUnexpectedDialogHandler(nullptr);
  EXPECT_THROW(form->LoadProjectFile(FixturePath("editor/not-well-formed.onx")), EUnexpectedDialog);
  EXPECT_TRUE(form->xmlProjectFile->IsEmpty());
}

TEST_F(ProjectDocuments, BareNamesResolveAgainstTheCurrentFolder) {
  Write("descriptions.xml", "<d description='x'/>");
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  form->LoadDescriptionsFile("descriptions.xml");
  form->LoadMasterFile("rules.mf");
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(form->xmlDescriptionsFile->IsEmpty());
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  // The name exactly as passed.
  EXPECT_EQ(dialogs.Requests()[0].Text, "File rules.mf cannot be loaded!\r\nCannot read file \"rules.mf\": No such file or directory");
}

TEST_F(ProjectDocuments, ProjectLoadClearsPasswordFlagsOnlyOnSuccess) {
  std::string good = Write("p.onx", "<project/>");
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  form->Connection1PasswordEdited = 1;
  form->Connection2PasswordEdited = 1;
  form->LoadProjectFile((dir_ / "nope.onx").string());
  form->LoadProjectFile(FixturePath("editor/not-well-formed.onx"));
  EXPECT_EQ(form->Connection1PasswordEdited, 1);
  EXPECT_EQ(form->Connection2PasswordEdited, 1);
  EXPECT_TRUE(form->xmlProjectFile->IsEmpty());
  form->LoadProjectFile(good);
  EXPECT_EQ(form->Connection1PasswordEdited, 0);
  EXPECT_EQ(form->Connection2PasswordEdited, 0);
  EXPECT_EQ(dialogs.Requests().size(), 2u);
}

TEST_F(ProjectDocuments, DescriptionsFallBackToTheDefault) {
  form->DefaultDescription = "Enter the values of the selected element in the left column of the table.";
  Load(*form->xmlMasterFile, "<project><connections><connection><password/><port/></connection></connections></project>");
  IXMLNode master = form->xmlMasterFile->GetNode();
  IXMLNode connection = form->FindNodeByPath(master, "project/connections/connection/");
  IXMLNode password = form->FindNodeByPath(master, "project/connections/connection/password/");
  IXMLNode port = form->FindNodeByPath(master, "project/connections/connection/port/");

  // No descriptions document at all.
  EXPECT_EQ(form->GetDescription(connection), form->DefaultDescription);

  Load(*form->xmlDescriptionsFile,
       "<Project><Connections><Connection DESCRIPTION='Where to connect.'>"
       "<Password description=''/><Port note='no description'/></Connection></Connections></Project>");
  EXPECT_EQ(form->GetDescription(connection), "Where to connect.");
  EXPECT_EQ(form->GetDescription(password), "");                   // present but empty is kept
  EXPECT_EQ(form->GetDescription(port), form->DefaultDescription);  // element without the attribute
  EXPECT_EQ(form->DescriptionByPath("project/reports/"), form->DefaultDescription);
}

TEST_F(ProjectDocuments, PasswordCellsAreDecipheredForDisplay) {
  const AnsiString stored = PasswordCodec::EncipherPassword("s3cret");
  struct Case { Integer col; const char* row; const char* node; Byte edited1, edited2; AnsiString text; AnsiString shown; };
  const Case cases[] = {
      {1, "Password", "Connection1", 0, 0, stored, "s3cret"},
      {1, "Password", "Connection1", 1, 0, stored, stored},         // typed since loading: shown as is
      {1, "Password", "Connection2", 1, 0, stored, "s3cret"},
      {1, "Password", "connection1", 0, 1, stored, stored},         // lower case follows the second flag
      {1, "password", "Connection1", 0, 0, stored, stored},         // caption compared exactly
      {0, "Password", "Connection1", 0, 0, stored, stored},         // only the value column
      {1, "Password", "Connection1", 0, 0, "plain text", "plain text"},
      {1, "Password", "Connection1", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.node);
    form->Connection1PasswordEdited = c.edited1;
    form->Connection2PasswordEdited = c.edited2;
    EXPECT_EQ(form->PropertyCellText(c.col, c.row, c.node, c.text), c.shown);
  }
}

// The form's own TakeHexByte: lower-case digits count 0, both characters are taken.
TEST_F(ProjectDocuments, TakeHexByteCountsLowerCaseAsZero) {
  struct Case { const char* in; int value; const char* rest; };
  const Case cases[] = {{"4100", 0x41, "00"}, {"ff", 0, ""}, {"Af", 0xA0, ""}, {"fA", 0x0A, ""}, {"e9", 9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    AnsiString s = c.in;
    EXPECT_EQ(form->TakeHexByte(s), c.value);
    EXPECT_EQ(s, c.rest);
  }
  AnsiString one = "A";
  EXPECT_THROW(form->TakeHexByte(one), EConvertError);
}
