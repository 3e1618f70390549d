// Saving after the tree itself was changed as a user changes it: an item added, one removed, an
// element switched off with the Active box; the file holds exactly those changes.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

class SavingItems : public ItemWindow {};

TEST_F(SavingItems, AddedRemovedAndSwitchedOffElementsReachTheFile) {
  StartWith({"complete.onx"});
  ShowWindow();
  std::string expected = Read("complete.onx");

  // A second report, given a type and an output that needs no file.
  ClickNode("Reports");
  ClickItemButton();
  ClickNode("Report2");
  IXMLNode report = TForm2::NodeInfo(Node("Report2"))->Node;
  form->FindDescendantByName(report, "Name")->SetText("Structure Compare Results");
  form->FindDescendantByName(report, "OutputType")->SetText("Printer");
  expected = Replaced(expected, "</Report>\r\n</Reports>",
                      "</Report>\r\n<Report>\r\n<Name>Structure Compare Results</Name>\r\n<OutputType>Printer</OutputType>"
                      "\r\n<Filename></Filename>\r\n<Side></Side>\r\n</Report>\r\n</Reports>");
  // The only e-mail removed; Mail Server keeps its group.
  ClickNode("Email1");
  ClickItemButton();
  expected = Replaced(expected,
                      "<Emails>\r\n<Email>\r\n<Host>smtp.example.com</Host>\r\n<Port>587</Port>\r\n<To>dba-team@example.com</To>"
                      "\r\n<From>comparisons@example.com</From>\r\n<Subject>R\xC3\xA9sum\xC3\xA9: sales comparison \xE2\x9C\x93"
                      "</Subject>\r\n</Email>\r\n<MailServer>",
                      "<Emails>\r\n<MailServer>");
  // Structure switched off with the Active box.
  ClickNode("Structure");
  ClickActiveBox();
  EXPECT_FALSE(Active("Structure"));
  expected = Replaced(expected,
                      "<Structure>\r\n<SchemaA>dbo</SchemaA>\r\n<SchemaB>sales</SchemaB>\r\n<CompareTables>True"
                      "</CompareTables>\r\n<IgnoreComments>False</IgnoreComments>\r\n</Structure>\r\n",
                      "");

  TScriptedDialogs dialogs;
  form->Save1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 0u);
  EXPECT_EQ(Read("complete.onx"), expected);
}

}  // namespace
