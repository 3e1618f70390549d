// Saving as a user saves: the commands, the validation gate, the file as written (byte for byte
// against the fixtures), edits carried into it, the reload afterwards, and failures that must
// leave the old file whole.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/PasswordCodec.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

class Saving : public MainWindow {
 protected:
  // Opens Name from the fixture folder's copy in the test folder.
  void Open(const std::string& Name) {
    Copy(Name);
    StartWith({Name});
    ShowWindow();
    ASSERT_NE(form->TreeView1->GetItems()->GetFirstNode(), nullptr) << Name;
  }
  static std::string Lf(std::string S) {
    std::string out;
    for (char c : S)
      if (c != '\r') out += c;
    return out;
  }
  // The text with LF line breaks turned into CR LF.
  static std::string CrLf(const std::string& S) {
    std::string out;
    for (char c : S) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
};

TEST_F(Saving, OpenThenSaveGivesBackEachFixture) {
  // Unchanged projects come back byte for byte: CR LF layout, attribute order, the stored
  // password and the RANDOMFILE child of a value that was never shown. Where a project lacks
  // the required Options element, the open added it; trimmed passwords lose their blanks; values
  // take the master's spelling, elements keep the project's.
  struct Case {
    const char* Fixture;
    std::vector<std::pair<std::string, std::string>> Changes;
  };
  const std::string options = "</Structure>\r\n<Options/>\r\n";
  const Case cases[] = {
      {"complete.onx", {}},
      {"repeated.onx", {}},
      // Elements the master file does not place there are left out; the random files and the
      // report's own status filters that share their names are the ones kept.
      {"stray-elements.onx",
       {{"<CFGRANDOMFILE ID=\"9\" DIR=\"/tmp\">stray_*.txt</CFGRANDOMFILE>\r\n", ""},
        {"<Remarks>\r\n<StatusFilters>\r\n<ShowIdentical>False</ShowIdentical>\r\n</StatusFilters>\r\n</Remarks>\r\n", ""}}},
      {"passwords.onx", {{"<Password>  RX+Mig==  </Password>", "<Password>RX+Mig==</Password>"},
                         {"</Structure>\r\n", options}}},
      {"password-not-base64.onx", {{"</Structure>\r\n", options}}},
      {"letter-case.onx",
       {{"<side>a</side>", "<Side>a</Side>"}, {"<SERVERNAME>", "<ServerName>"}, {"</SERVERNAME>", "</ServerName>"},
        {"<database>sales</database>", "<Database>sales</Database>"}, {"<side>b</side>", "<Side>b</Side>"},
        {"<connect>SalesTest</connect>", "<Connect>SalesTest</Connect>"}, {"<schemaa>dbo</schemaa>", "<SchemaA>dbo</SchemaA>"},
        {"<SCHEMAB>dbo</SCHEMAB>", "<SchemaB>dbo</SchemaB>"}, {"<tables>*</tables>", "<Tables>*</Tables>"},
        {"<errormode>1</errormode>", "<ErrorMode>1</ErrorMode>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fixture);
    Open(c.Fixture);
    std::string expected = Read(c.Fixture);
    for (const auto& [from, to] : c.Changes) expected = Replaced(expected, from, to);
    form->Save1->Click();
    EXPECT_EQ(Read(c.Fixture), expected);
    // Saved again after the reload: nothing moves any more.
    form->Save1->Click();
    EXPECT_EQ(Read(c.Fixture), expected);
    delete form;
    form = nullptr;
  }
}

TEST_F(Saving, ExampleProjectRoundTrips) {
  for (const char* f : {"rules.mf", "descriptions.xml", "sample.onx"})
    std::filesystem::copy_file(std::string(QUENLOW_SOURCE_DIR) + "/examples/" + f, Path(f),
                               std::filesystem::copy_options::overwrite_existing);
  StartWith({"sample.onx"});
  ShowWindow();
  const std::string before = Read("sample.onx");
  form->Save1->Click();
  EXPECT_EQ(Read("sample.onx"), before);
}

TEST_F(Saving, EditsAndDeactivationsReachTheFile) {
  Open("complete.onx");
  std::string expected = Read("complete.onx");
  // A typed value, a random-file reference typed with blanks around it, a typed password.
  ClickNode("Structure");
  ClickValue("Schema B");
  Type("reporting");
  Key(VK_RETURN);
  expected = Replaced(expected, "<SchemaB>sales</SchemaB>", "<SchemaB>reporting</SchemaB>");
  ClickNode("Data");
  IXMLNode exportFile = form->PropertyInfo(RowOf("Export File"))->Node;
  exportFile->SetText("  RandomFile12 ");
  expected = Replaced(expected, "<RANDOMFILE>2</RANDOMFILE>", "<RANDOMFILE>12</RANDOMFILE>");
  ClickNode("Connection1");
  ClickValue("Password");
  Type("n3w!");
  Key(VK_RETURN);
  // Showing the server connection emptied the values it disables: they are written, empty.
  expected = Replaced(expected, "<ServerType>1</ServerType>\r\n", "<ServerType>1</ServerType>\r\n<Connect></Connect>\r\n");
  expected = Replaced(expected, "</Password>\r\n", "</Password>\r\n<Offline></Offline>\r\n");
  // Mail Server switched off: it goes with everything below it.
  TTreeNode* mail = Node("Mail Server");
  ASSERT_NE(mail, nullptr);
  TForm2::NodeInfo(mail)->Active = 0;
  expected = Replaced(expected, "<MailServer>\r\n<Timeout>30</Timeout>\r\n<UseTls>True</UseTls>\r\n</MailServer>\r\n", "");
  // Logging switched off: its values leave the Options element, General's stay.
  TForm2::NodeInfo(Node("Logging"))->Active = 0;
  expected = Replaced(expected, "<LogFile>sales-comparison.log</LogFile>\r\n<AppendLog>False</AppendLog>\r\n", "");
  // An element's own text naming a random file is written as its RANDOMFILE child.
  TForm2::NodeInfo(Node("File2"))->Node->SetText(" randomfile3");
  expected = Replaced(expected, "DIR=\"\">sales_diff_*.csv</CFGRANDOMFILE>",
                      "DIR=\"\"><RANDOMFILE>3</RANDOMFILE>\r\n</CFGRANDOMFILE>");
  // An attribute the project element lacks is not written.
  IXMLNode file1 = TForm2::NodeInfo(Node("File1"))->Node;
  file1->RemoveAttribute("DIR");
  expected = Replaced(expected, "<CFGRANDOMFILE ID=\"1\" DIR=\"/tmp\">", "<CFGRANDOMFILE ID=\"1\">");

  form->Save1->Click();
  std::string saved = Read("complete.onx");
  // The typed password is enciphered; it deciphers to what was typed.
  const std::string open = "<Password>", close = "</Password>";
  const size_t a = saved.find(open) + open.size(), b = saved.find(close);
  const std::string stored = saved.substr(a, b - a);
  AnsiString plain;
  EXPECT_TRUE(PasswordCodec::DecipherPassword(stored, plain));
  EXPECT_EQ(plain, "n3w!");
  expected = Replaced(expected, "5oVQ3owJ/GJq7FVwl0VmTU0HiG8mHxrO9E/+kkpqyLE=", stored);
  EXPECT_EQ(saved, expected);

  // The saved file is what the window shows now: reloaded, first node selected, marks cleared.
  EXPECT_EQ(form->TreeView1->GetSelected(), form->TreeView1->GetItems()->GetFirstNode());
  EXPECT_TRUE(form->EditedPasswords.empty());
  EXPECT_EQ(form->Connection1PasswordEdited, 0);
  // Absent from the file, Mail Server comes back inactive.
  EXPECT_EQ(TForm2::NodeInfo(Node("Mail Server"))->Active, 0);
  EXPECT_EQ(HistoryKey(1), Path("complete.onx"));
  EXPECT_EQ(StatusText(), "complete.onx");
  ClickNode("Connection1");
  EXPECT_EQ(Value("Password"), "n3w!");
}

TEST_F(Saving, OnlyARandomFileReferenceBecomesARandomFileElement) {
  // A reference is "RandomFile" and digits, in any case, once trimmed; any other text that merely
  // holds the word is a value like any other and comes back as typed.
  struct Case {
    const char* Node;
    const char* Row;
    const char* Element;
    const char* Typed;
    const char* Written;  // between the element's tags
    const char* Shown;    // after the reload
  };
  const Case cases[] = {
      {"Logging", "Log File", "LogFile", "/srv/RandomFiles/keys.csv", "/srv/RandomFiles/keys.csv",
       "/srv/RandomFiles/keys.csv"},
      {"Logging", "Log File", "LogFile", "RandomFile", "RandomFile", "RandomFile"},
      {"Logging", "Log File", "LogFile", "randomfile3x", "randomfile3x", "randomfile3x"},
      {"Structure", "Schema B", "SchemaB", "myRandomFile3", "myRandomFile3", "myRandomFile3"},
      {"Structure", "Schema B", "SchemaB", "RandomFile -3", "RandomFile -3", "RandomFile -3"},
      {"Structure", "Schema B", "SchemaB", " RANDOMFILE7 ", "\r\n<RANDOMFILE>7</RANDOMFILE>\r\n", "RandomFile7"},
  };
  // Every typed password is enciphered, whatever it holds.
  const char* const passwords[] = {"myRandomFilePw", "RandomFile5", "randomfile"};
  Open("complete.onx");
  size_t p = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    ClickNode(c.Node);
    ClickValue(c.Row);
    Type(c.Typed);
    Key(VK_RETURN);
    const char* const password = passwords[p++ % std::size(passwords)];
    ClickNode("Connection1");
    ClickValue("Password");
    Type(password);
    Key(VK_RETURN);
    form->Save1->Click();

    const std::string saved = Read("complete.onx");
    const std::string open = std::string("<") + c.Element + ">", close = std::string("</") + c.Element + ">";
    const size_t a = saved.find(open) + open.size(), b = saved.find(close);
    ASSERT_LT(a, b);
    EXPECT_EQ(saved.substr(a, b - a), c.Written);
    const size_t pa = saved.find("<Password>") + 10, pb = saved.find("</Password>");
    ASSERT_LT(pa, pb);
    AnsiString plain;
    EXPECT_TRUE(PasswordCodec::DecipherPassword(saved.substr(pa, pb - pa), plain)) << saved.substr(pa, pb - pa);
    EXPECT_EQ(plain, password);

    ClickNode(c.Node);
    EXPECT_EQ(Value(c.Row), c.Shown);
    EXPECT_FALSE(Grid()->GetReadOnly(1, RowOf(c.Row)));
    ClickNode("Connection1");
    EXPECT_EQ(Value("Password"), password);
  }
}

TEST_F(Saving, ARandomFileReferenceSavesAlikeWhateverWasShownFirst) {
  // However a file spells its random-file references (as this program writes them, hand-made,
  // generated), an open and Save writes the same file as an open that first shows the element
  // holding one, and a number keeps its reference. A report's file name held so is a file name
  // before the report was ever shown: the save goes through. Written: what stands between the
  // value's tags.
  struct Case {
    const char* Stored;
    const char* Written;
    bool AsReportFile;
  };
  const Case cases[] = {
      {"<RANDOMFILE>2</RANDOMFILE>", "\r\n<RANDOMFILE>2</RANDOMFILE>\r\n", true},
      {"<RandomFile>2</RandomFile>", "\r\n<RANDOMFILE>2</RANDOMFILE>\r\n", true},
      {"<randomfile>2</randomfile>", "\r\n<RANDOMFILE>2</RANDOMFILE>\r\n", true},
      {"<RandomFile> 2 </RandomFile>", "\r\n<RANDOMFILE>2</RANDOMFILE>\r\n", true},
      {"<RandomFile>two</RandomFile>", "\r\n<RANDOMFILE>two</RANDOMFILE>\r\n", false},
  };
  const std::string complete = Read("complete.onx");
  auto between = [](const std::string& Text, const std::string& Element) {
    const std::string open = "<" + Element + ">", close = "</" + Element + ">";
    const size_t a = Text.find(open), b = Text.find(close);
    if (a == std::string::npos || b == std::string::npos || b < a) return std::string("(missing)");
    return Text.substr(a + open.size(), b - a - open.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    std::string text = Replaced(complete, "<RANDOMFILE>2</RANDOMFILE>", c.Stored);
    if (c.AsReportFile)
      text = Replaced(text, "<Filename>sales-comparison.html</Filename>",
                      std::string("<Filename>\r\n") + c.Stored + "\r\n</Filename>");
    std::string saved[2];
    for (int shown = 0; shown < 2; ++shown) {
      Write("refs.onx", text);
      StartWith({"refs.onx"});
      ShowWindow();
      if (shown) ClickNode("Data");
      form->Save1->Click();
      saved[shown] = Read("refs.onx");
      delete form;
      form = nullptr;
    }
    EXPECT_EQ(saved[0], saved[1]);
    EXPECT_EQ(between(saved[0], "ExportFile"), c.Written);
    if (c.AsReportFile) {
      EXPECT_EQ(between(saved[0], "Filename"), c.Written);
    }
  }
}

TEST_F(Saving, OneElementWithOneValueIsFiveLinesWithoutIndentation) {
  Open("complete.onx");
  for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode()->GetFirstChild(); n; n = n->GetNextSibling())
    if (n->GetText() != "Structure") TForm2::NodeInfo(n)->Active = 0;
  IXMLNode structure = TForm2::NodeInfo(Node("Structure"))->Node;
  for (const char* name : {"SchemaB", "CompareTables", "IgnoreComments"})
    structure->RemoveChild(form->FindDescendantByName(structure, name));
  ASSERT_TRUE(form->WriteProject());
  EXPECT_EQ(Read("complete.onx"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ComparisonProject>\r\n<Structure>\r\n"
            "<SchemaA>dbo</SchemaA>\r\n</Structure>\r\n</ComparisonProject>\r\n");
  // An Active element with nothing to write is an empty element.
  TForm2::NodeInfo(Node("Structure"))->Active = 1;
  for (const char* name : {"SchemaA", "SchemaB", "CompareTables", "IgnoreComments"}) {
    IXMLNode structureNow = TForm2::NodeInfo(Node("Structure"))->Node;
    if (IXMLNode v = form->FindDescendantByName(structureNow, name)) structureNow->RemoveChild(v);
  }
  for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode()->GetFirstChild(); n; n = n->GetNextSibling())
    if (n->GetText() != "Structure") TForm2::NodeInfo(n)->Active = 0;
  ASSERT_TRUE(form->WriteProject());
  EXPECT_EQ(Read("complete.onx"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ComparisonProject>\r\n<Structure/>\r\n"
            "</ComparisonProject>\r\n");
}

TEST_F(Saving, TheOutputPositionNeverClimbsPastTheDocumentElement) {
  Open("complete.onx");
  // Mail Server's element now lies under an element no output element is named like.
  IXMLNode stray = form->xmlProjectFile->CreateElement("Elsewhere");
  IXMLNode mail = TForm2::NodeInfo(Node("Mail Server"))->Node;
  stray->AppendChild(mail);
  ASSERT_TRUE(form->WriteProject());
  const std::string saved = Read("complete.onx");
  // Written below the document element, after the Emails it followed (the master has no such
  // path, so no values go with it).
  EXPECT_NE(saved.find("</Email>\r\n</Emails>\r\n<MailServer/>\r\n<Options>"), std::string::npos) << saved;
  EXPECT_EQ(saved.substr(saved.size() - 22), "</ComparisonProject>\r\n");
}

TEST_F(Saving, TheValidationGateKeepsTheFileAsItWas) {
  Copy("problems.onx");
  StartWith({"problems.onx"});
  ShowWindow();
  const std::string before = Read("problems.onx");
  const AnsiString problems = form->ValidateProject(form->TreeView1->GetItems()->GetFirstNode(), "");
  ASSERT_FALSE(problems.empty());
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  form->Save1->Click();
  ClickToolBarButton(form->advButtonSave);
  form->SaveAs1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 3u);
  for (const TDialogRequest& r : dialogs.Requests()) {
    EXPECT_EQ(r.Kind, dkMessageBox);
    EXPECT_EQ(r.Text, "The Project can not be saved!\r\n" + problems);
  }
  EXPECT_EQ(Read("problems.onx"), before);
}

TEST_F(Saving, UntitledAndSaveAsAskForTheName) {
  Open("complete.onx");
  // As after New: the name is the placeholder until the user gives one.
  form->ProjectFileName = "untitled.onx";
  TScriptedDialogs dialogs;
  dialogs.Cancel();
  form->Save1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Kind, dkSaveFile);
  EXPECT_EQ(dialogs.Requests()[0].Filter, "Command Line Files (*.onx)|*.onx");
  EXPECT_EQ(form->ProjectFileName, "untitled.onx");
  EXPECT_FALSE(FileExists(Path("untitled.onx")));

  dialogs.AnswerFile(Path("first.onx"));
  ClickToolBarButton(form->advButtonSave);
  EXPECT_EQ(form->ProjectFileName, Path("first.onx"));
  EXPECT_EQ(Read("first.onx"), Read("complete.onx"));
  // A named project is saved at once.
  form->Save1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 2u);

  // Save As always asks, and the new name heads the recent list.
  dialogs.Cancel();
  form->SaveAs1->Click();
  EXPECT_EQ(form->ProjectFileName, Path("first.onx"));
  dialogs.AnswerFile(Path("second.onx"));
  form->SaveAs1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 4u);
  EXPECT_EQ(Read("second.onx"), Read("complete.onx"));
  EXPECT_EQ(form->ProjectFileName, Path("second.onx"));
  EXPECT_EQ(HistoryKey(1), Path("second.onx"));
  EXPECT_EQ(HistoryKey(2), Path("first.onx"));
  EXPECT_EQ(StatusText(), Path("second.onx"));
}

TEST_F(Saving, AFailedWriteKeepsTheOldFileAndTheProject) {
  Open("complete.onx");
  const std::string before = Read("complete.onx");
  ClickNode("Structure");
  ClickValue("Schema B");
  Type("reporting");
  Key(VK_RETURN);
  const int nodes = form->TreeView1->GetItems()->GetCount();
  TTreeNode* selected = form->TreeView1->GetSelected();
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  // A folder nobody may write to. The superuser writes anywhere, so the save runs as nobody.
  ::chmod(Path("").c_str(), 0555);
  const bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
  form->Save1->Click();
  if (dropped) {
    EXPECT_EQ(::seteuid(0), 0);
  }
  ::chmod(Path("").c_str(), 0755);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text.rfind("The Project can not be saved!\r\n\r\nCannot save file", 0), 0u)
      << dialogs.Requests()[0].Text;
  EXPECT_NE(dialogs.Requests()[0].Text.find("Permission denied"), std::string::npos) << dialogs.Requests()[0].Text;
  EXPECT_EQ(Read("complete.onx"), before);
  EXPECT_TRUE(form->xmlModifiedProject->IsEmpty());
  // The window still shows the edited project.
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  EXPECT_EQ(form->TreeView1->GetSelected(), selected);
  EXPECT_EQ(Value("Schema B"), "reporting");
  // The next save starts afresh and succeeds.
  form->Save1->Click();
  EXPECT_NE(Read("complete.onx").find("<SchemaB>reporting</SchemaB>"), std::string::npos);
}

TEST_F(Saving, WithoutAProjectNothingIsWritten) {
  StartWith({});
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  form->Save1Click(nullptr);
  form->SaveAs1Click(nullptr);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "There is no project to save!");
  EXPECT_EQ(dialogs.Requests()[1].Text, "There is no project to save!");
}

}  // namespace
