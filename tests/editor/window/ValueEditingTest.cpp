// Editing values in the property grid as a user does: the editor each row opens, the lists of
// choices, the checks of typed values and what reaches the project document.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "grid/asgcombo.h"
#include "platform/framework/ComCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/windows/Windows.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

std::vector<std::string> ComboItems(TAdvStringGrid* G) {
  std::vector<std::string> items;
  TStrings* s = G->GetComboEditor()->GetItems();
  for (int i = 0; i < s->GetCount(); ++i) items.push_back(s->Get(i));
  return items;
}

class Editing : public MainWindow {
 protected:
  // The editor the row asks for, with the items it is given.
  TEditorType EditorFor(const std::string& Caption) {
    TEditorType kind = edNormal;
    form->AdvStringGrid1GetEditorType(Grid(), 1, RowOf(Caption), kind);
    return kind;
  }
};

TEST_F(Editing, EachListOfChoices) {
  StartWith({"complete.onx"});
  ShowWindow();
  using Items = std::vector<std::string>;
  struct Case {
    const char* Node;
    const char* Row;
    TEditorType Kind;
    Items List;
  };
  const Case cases[] = {
      {"Connection1", "Side", edComboList, {"A", "B"}},
      {"Connection1", "Server Type", edComboList, {"1", "2"}},
      {"General", "Error Mode", edComboList, {"0", "1", "2", "3"}},
      {"General", "Sound When Done", edComboEdit,
       {"None", "SystemDefault", "SystemAsterisk", "SystemExclamation", "SystemStart", "SystemExit", "SystemHand",
        "SystemQuestion"}},
      {"Data", "Export File", edComboEdit, {"RandomFile1", "RandomFile2"}},
      {"Structure", "Compare Tables", edComboList, {"True", "False"}},
      {"Report1", "Report Type", edComboList,
       {"Detailed Comparison Report", "Structure Compare Results", "Structure Details", "Data Compare Results"}},
      {"Report1", "Output Type", edComboList, {"HTML"}},
      {"Data Setup", "Row Delimiter", edComboList,
       {"{CR}{LF}", "{CR}", "{LF}", "Semicolon", "Comma", "Tab", "Vertical Bar"}},
      {"Data Setup", "Column Delimiter", edComboList, {"Comma", "Semicolon", "Tab", "Vertical Bar"}},
      {"Data Setup", "Text Qualifier", edComboList, {"Double Quote {\"}", "Single Quote {'}"}},
      {"Data Setup", "Save Format", edComboList, {"ANSI", "Unicode"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Node) + " / " + c.Row);
    ClickNode(c.Node);
    Grid()->SetComboFallbackIndex(-1);
    EXPECT_EQ(EditorFor(c.Row), c.Kind);
    EXPECT_EQ(ComboItems(Grid()), c.List);
    EXPECT_EQ(Grid()->GetComboFallbackIndex(), 0);
  }
  // A password and a value without a list keep the default editor, shown in clear text.
  ClickNode("Connection1");
  EXPECT_EQ(EditorFor("Password"), edNormal);
  EXPECT_EQ(EditorFor("Database"), edNormal);
  bool masked = false;
  form->AdvStringGrid1IsPasswordCell(Grid(), RowOf("Password"), 1, masked);
  EXPECT_FALSE(masked);

  // The report types follow the comparisons switched on and the usable connections.
  TInfo* structure = TForm2::NodeInfo(Node("Structure"));
  structure->Active = 0;
  EXPECT_EQ(form->LookupItems("reporttype"), (Items{"Data Compare Results", "Structure Details"}));
  TForm2::NodeInfo(Node("Data"))->Active = 0;
  EXPECT_EQ(form->LookupItems("ReportType"), Items{});
  structure->Active = 1;
  TForm2::NodeInfo(Node("Connection2"))->Active = 0;
  EXPECT_EQ(form->LookupItems("reporttype"), Items{"Structure Details"});
  EXPECT_EQ(form->LookupItems("nothing"), Items{});
}

TEST_F(Editing, ClickingAListCellOpensTheDropDownOnTheCellsItem) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Connection2");
  ClickValue("Side");
  TASGComboBox* combo = Grid()->GetComboEditor();
  EXPECT_TRUE(combo->GetVisible());
  EXPECT_EQ(ComboItems(Grid()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(combo->GetText(), "B");

  // The drop-down button is drawn at the cell's right end: its arrow is dark ink.
  UpdateAllWindows();
  const Integer row = RowOf("Side");
  const TRect cell = Grid()->CellRect(1, row);
  TRect comboRect;
  GetWindowRect(combo->GetHandle(), &comboRect);
  const TPoint cellRight = Grid()->ClientToScreen({cell.Right, cell.Top});
  EXPECT_LE(comboRect.Right, cellRight.X + 1);
  TBitmap shot;
  shot.SetSurface(CaptureWindowSurface(combo->GetHandle()));
  SaveScreenArea({combo->GetHandle()}, OutputPath("list-cell-editor.png"));
  int arrow = 0;
  for (int y = 0; y < comboRect.Height(); ++y)
    for (int x = comboRect.Width() - 16; x < comboRect.Width(); ++x)
      if (ColorToRGB(shot.GetCanvas()->GetPixels(x, y)) == 0) ++arrow;
  EXPECT_GE(arrow, 6);

  // A click on the button opens the list; a click on an item puts it in the cell.
  ASSERT_NO_FATAL_FAILURE(ClickFirstListItem(combo));
  EXPECT_EQ(combo->GetText(), "A");
  EXPECT_EQ(form->PropertyInfo(row)->Node->GetText(), "A");
  Key(VK_RETURN);
  EXPECT_EQ(Value("Side"), "A");
}

TEST_F(Editing, ChoosingAReportTypeBringsTheOutputTypeInLine) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Report1");
  const Integer type = RowOf("Report Type"), output = RowOf("Output Type"), side = RowOf("Side");
  IXMLNode report = At(form, "ComparisonProject/Reports/Report");
  auto choose = [&](const std::string& Type) {
    Grid()->SetCells(1, type, Type);
    form->AdvStringGrid1ComboChange(Grid(), 1, type, 0, Type);
  };
  Grid()->SetCells(1, output, "Printer");
  choose("Detailed Comparison Report");
  EXPECT_EQ(Value("Output Type"), "HTML");
  EXPECT_EQ(form->FindDescendantByName(report, "OutputType")->GetText(), "HTML");
  EXPECT_EQ(form->FindDescendantByName(report, "Name")->GetText(), "Detailed Comparison Report");
  EXPECT_TRUE(Grid()->GetReadOnly(1, side));
  EXPECT_EQ(Value("Side"), "");
  choose("Structure Details");
  EXPECT_EQ(Value("Output Type"), "HTML");
  EXPECT_FALSE(Grid()->GetReadOnly(1, side));
  Grid()->SetCells(1, output, "PDF");
  choose("Data Compare Results");
  EXPECT_EQ(Value("Output Type"), "Printer");
  EXPECT_EQ(form->FindDescendantByName(report, "OutputType")->GetText(), "Printer");

  // Selecting a report type cell fills an empty output type with its default.
  Grid()->SetCells(1, type, "Structure Details");
  Grid()->SetCells(1, output, "");
  bool can = true;
  form->AdvStringGrid1SelectCell(Grid(), 1, type, can);
  EXPECT_EQ(Value("Output Type"), "Printer");
  EXPECT_TRUE(Grid()->GetReadOnly(1, side));  // Structure Details leaves Side as it stands
  EXPECT_EQ(form->SelectedRow, type);
  EXPECT_EQ(form->GetDescriptionCaption(), "Report1 Element Description: Report Type");
  EXPECT_EQ(form->GetDescriptionText(), form->PropertyInfo(type)->Description);
}

// A report type chosen and taken back by Escape leaves the project and the rows as they were:
// the output type it brought into line and the Side it emptied and locked come back too.
TEST_F(Editing, EscapeAfterAReportTypeChoicePutsBackEveryRowItChanged) {
  std::string project = Read("complete.onx");
  using TSwap = std::pair<std::string, std::string>;
  const TSwap swaps[] = {{"<Name>Detailed Comparison Report</Name>", "<Name>Structure Details</Name>"},
                         {"<OutputType>HTML</OutputType>", "<OutputType>PDF</OutputType>\r\n<Side>A</Side>"}};
  for (const auto& [from, to] : swaps) {
    const size_t at = project.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    project.replace(at, from.size(), to);
  }
  Write("complete.onx", project);
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Report1");
  form->Save1->Click();
  Pump();
  const std::string saved = Read("complete.onx");
  ClickNode("Reports");
  ClickNode("Report1");
  const Integer side = RowOf("Side");
  ASSERT_GE(side, 0);
  ASSERT_EQ(Value("Side"), "A");
  ASSERT_FALSE(Grid()->GetReadOnly(1, side));
  ClickValue("Report Type");
  InputText("D");  // the next item from the letter: "Data Compare Results"
  Pump();
  ASSERT_EQ(Value("Output Type"), "Printer");
  ASSERT_TRUE(Grid()->GetReadOnly(1, side));
  Key(VK_ESCAPE);
  EXPECT_EQ(Value("Report Type"), "Structure Details");
  EXPECT_EQ(Value("Output Type"), "PDF");
  EXPECT_EQ(Value("Side"), "A");
  EXPECT_FALSE(Grid()->GetReadOnly(1, side));
  EXPECT_EQ(Grid()->GetColors(1, side), clWindow);
  ClickNode("Reports");
  ClickNode("Report1");
  EXPECT_EQ(Value("Report Type"), "Structure Details");
  EXPECT_EQ(Value("Side"), "A");
  form->Save1->Click();
  Pump();
  EXPECT_EQ(Read("complete.onx"), saved);
}

TEST_F(Editing, TypedValuesAreCheckedAndWrittenIntoTheProject) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  ClickNode("Data");
  IXMLNode max = At(form, "ComparisonProject/Data/MaxDifferences");

  ClickValue("Maximum Differences");
  Type("12a");
  dialogs.Answer(mrOk);
  Key(VK_RETURN);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "Integer value (number) required!");
  EXPECT_EQ(max->GetText(), "1000");

  // A refused value keeps the element selected.
  ClickValue("Maximum Differences");
  Type("x");
  dialogs.Answer(mrOk);
  ClickNode("Structure");
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Data");
  EXPECT_EQ(max->GetText(), "1000");

  for (const char* ok : {"12", "0", "$1F"}) {
    ClickValue("Maximum Differences");
    Type(ok);
    Key(VK_RETURN);
    EXPECT_EQ(max->GetText(), ok);
  }
  // An empty text is always taken.
  ClickValue("Maximum Differences");
  Type("");
  Key(VK_RETURN);
  EXPECT_EQ(max->GetText(), "");

  ClickNode("Structure");
  IXMLNode ignore = At(form, "ComparisonProject/Structure/IgnoreComments");
  ClickValue("Ignore Comments");
  Type("yes");
  dialogs.Answer(mrOk);
  Key(VK_RETURN);
  EXPECT_EQ(dialogs.Requests().back().Text, "Boolean value (true/false) required!");
  EXPECT_EQ(ignore->GetText(), "False");
  ClickValue("Ignore Comments");
  Type("TRUE");
  Key(VK_RETURN);
  EXPECT_EQ(ignore->GetText(), "TRUE");

  // A value type the program does not know is refused with a message saying so.
  ClickNode("General");
  ClickValue("Run After");
  Type("2025-01-01");
  dialogs.Answer(mrOk);
  Key(VK_RETURN);
  EXPECT_EQ(dialogs.Requests().back().Text, "The value type \"date\" is unknown: the value cannot be checked!");
  EXPECT_EQ(At(form, "ComparisonProject/Options/Schedule")->GetText(), "2024-06-01");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(Editing, ARefusedValueRefusesOnlyTheTreeChangePendingThen) {
  StartWith({"complete.onx"});
  ShowWindow();
  std::vector<std::string> messages;
  const TDialogResponder previous = SetDialogResponder([&](const TDialogRequest& Request) {
    messages.push_back(Request.Text);
    // Closing the modal box activates the main window again, and that focuses the tree.
    form->FormActivate(form);
    return TDialogAnswer{mrOk, {}, {}, 0};
  });
  IXMLNode max = At(form, "ComparisonProject/Data/MaxDifferences");
  // How the bad value is left; the element selected right after; the one selected after a
  // further click on Structure.
  struct Case {
    const char* Leave;  // "Enter", or the tree node clicked
    const char* Then;
  };
  const Case cases[] = {
      {"Enter", "Data"},      // refused on Enter: no tree change was pending
      {"Structure", "Data"},  // refused as the tree asked to change: that change is refused
      {"Data", "Data"},       // the focus went to the tree without a change of selection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Leave);
    messages.clear();
    ClickNode("Data");
    ClickValue("Maximum Differences");
    Type("12a");
    if (std::string(c.Leave) == "Enter") Key(VK_RETURN);
    else ClickNode(c.Leave);
    EXPECT_EQ(messages, std::vector<std::string>{"Integer value (number) required!"});
    EXPECT_EQ(max->GetText(), "1000");
    EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), c.Then);
    // Only the change pending at the refusal is refused: the next one goes through.
    ClickNode("Structure");
    EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Structure");
  }
  SetDialogResponder(previous);
}

TEST_F(Editing, ValueTypeCheck) {
  StartWith({});
  TScriptedDialogs dialogs;
  struct Case {
    const char* Type;
    const char* Text;
    bool Valid;
    const char* Message;
  };
  const Case cases[] = {
      {"integer", "12", true, nullptr},        {"Integer", " -7", true, nullptr},
      {"integer", "0x1A", true, nullptr},       {"integer", "12a", false, "Integer value (number) required!"},
      {"integer", "99999999999", false, "Integer value (number) required!"},
      {"boolean", "False", true, nullptr},     {"BOOLEAN", "no", false, "Boolean value (true/false) required!"},
      {"string", "anything", true, nullptr},   {"integer", "", false, nullptr},
      {"", "12", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Text);
    if (c.Message) dialogs.Answer(mrOk);
    const size_t before = dialogs.Requests().size();
    EXPECT_EQ(form->CheckValueType(c.Type, c.Text), c.Valid);
    if (c.Message) {
      ASSERT_EQ(dialogs.Requests().size(), before + 1);
      EXPECT_EQ(dialogs.Requests().back().Text, c.Message);
    } else {
      EXPECT_EQ(dialogs.Requests().size(), before);
    }
  }
}

TEST_F(Editing, ARowWithoutValueTypeStoresItsTextAsAString) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Data");
  TPropertyInfo* info = form->PropertyInfo(RowOf("Tables"));
  info->ValueType.clear();
  EXPECT_TRUE(form->StorePropertyValue(1, RowOf("Tables"), "orders"));
  EXPECT_EQ(At(form, "ComparisonProject/Data/Tables")->GetText(), "orders");
}

TEST_F(Editing, DisableListsAndConnectionFieldRules) {
  StartWith({"complete.onx"});
  ShowWindow();
  // A connection with a server locks Connect when shown: start from one without fields.
  IXMLNode connection = At(form, "ComparisonProject/Connections/litem");
  for (const char* field : {"ServerName", "Database", "User", "Password"})
    form->FindDescendantByName(connection, field)->SetText("");
  ClickNode("Connection1");
  ClickValue("Connect");
  Type("sales-dsn");
  Key(VK_RETURN);
  EXPECT_EQ(form->FindDescendantByName(connection, "Connect")->GetText(), "sales-dsn");
  for (const char* row : {"Server Name", "Database", "User", "Password", "Offline Snapshot"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Value(row), "");
    EXPECT_TRUE(Grid()->GetReadOnly(1, RowOf(row)));
    EXPECT_EQ(form->PropertyInfo(RowOf(row))->Node->GetText(), "");
  }
  EXPECT_FALSE(Grid()->GetReadOnly(1, RowOf("Side")));

  // Clearing Connect makes every row editable, then the field rules lock what the rest needs.
  form->FindDescendantByName(connection, "Offline")->SetText("/srv/x.snp");
  ClickValue("Connect");
  Type("");
  Key(VK_RETURN);
  EXPECT_EQ(form->FindDescendantByName(connection, "Connect")->GetText(), "");
  EXPECT_FALSE(Grid()->GetReadOnly(1, RowOf("Offline Snapshot")));
  for (const char* row : {"Server Name", "Database", "User", "Password", "Connect"}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(Grid()->GetReadOnly(1, RowOf(row)));
  }
  form->DisableRows("side,,NOPE,");
  EXPECT_TRUE(Grid()->GetReadOnly(1, RowOf("Side")));
  EXPECT_EQ(form->FindDescendantByName(connection, "Side")->GetText(), "");
}

TEST_F(Editing, PasswordsShowDecipheredUntilTyped) {
  StartWith({"complete.onx"});
  ShowWindow();
  ClickNode("Connection1");
  EXPECT_EQ(Value("Password"), "R3ader#7");
  IXMLNode password = At(form, "ComparisonProject/Connections/litem/Password");
  const std::string stored = password->GetText();
  ClickValue("Password");
  Type("n3w!");
  Key(VK_RETURN);
  EXPECT_EQ(password->GetText(), "n3w!");
  EXPECT_TRUE(form->PasswordWasEdited(password));
  EXPECT_EQ(form->Connection1PasswordEdited, 1);
  // Shown again as typed, not deciphered.
  ClickNode("Connection2");
  ClickNode("Connection1");
  EXPECT_EQ(Value("Password"), "n3w!");

  // The mark belongs to the connection's own password, whatever its node is called. (An
  // offline snapshot locks the password: the second connection goes online first.)
  form->FindDescendantByName(At(form, "ComparisonProject/Connections")->GetChildNodes()->GetNodes(1), "Offline")
      ->SetText("");
  Node("Connection2")->SetText("connection2");
  ClickNode("connection2");
  IXMLNode second = form->PropertyInfo(RowOf("Password"))->Node;
  EXPECT_FALSE(form->PasswordWasEdited(second));
  ClickValue("Password");
  Type("pw2");
  Key(VK_RETURN);
  EXPECT_TRUE(form->PasswordWasEdited(second));
  EXPECT_EQ(form->Connection2PasswordEdited, 0);

  // A new project starts without marks.
  form->New1->Click();
  EXPECT_FALSE(form->PasswordWasEdited(password));
  EXPECT_EQ(form->Connection1PasswordEdited, 0);
  EXPECT_NE(stored, "n3w!");
}

TEST_F(Editing, UntouchedStoredPasswordsStayAsRead) {
  Copy("passwords.onx");
  StartWith({"passwords.onx"});
  ShowWindow();
  std::vector<std::string> before;
  for (IXMLNode l = At(form, "ComparisonProject/Connections")->GetFirstChild(); l; l = l->GetNextSibling())
    if (l->GetNodeType() == ntElement) before.push_back(form->FindDescendantByName(l, "Password")->GetText());
  ASSERT_EQ(before.size(), 2u);
  ClickNode("Connection1");
  EXPECT_EQ(Value("Password"), "Gr\xC3\xBC\xC3\x9F" "e!2024");
  ClickNode("Connection2");
  EXPECT_EQ(Value("Password"), "x");
  ClickNode("Structure");
  std::vector<std::string> after;
  for (IXMLNode l = At(form, "ComparisonProject/Connections")->GetFirstChild(); l; l = l->GetNextSibling())
    if (l->GetNodeType() == ntElement) after.push_back(form->FindDescendantByName(l, "Password")->GetText());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(form->PasswordWasEdited(form->FindDescendantByName(At(form, "ComparisonProject/Connections"), "Password")));
}
}  // namespace
