// The Active check box as a user works it: the rules that refuse a change, with their messages,
// and the cascade of an allowed change.
#include <gtest/gtest.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

// Works the Active check box through clicks and keys in a shown window, and after each action
// compares the box, the flag of the node and the message. A test starts the editor with StartWith
// and ShowWindow and then selects a node, because the box acts on the selected one. Where a
// refusal is expected, an answer is queued in TScriptedDialogs beforehand, and a Pending count of
// 0 at the end proves that every queued answer was used. The text here opens each refusal caused
// by the connections; a further line break and the reason follow it.
const char* const Headline = "This element is not available as there are errors in the connection specification.\r\n";

class ActiveBox : public ItemWindow {};

TEST_F(ActiveBox, RefusalsKeepTheFlagsAndSaySo) {
  Copy("missing.onx");
  StartWith({"missing.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;

  // Under an inactive parent nothing can be switched on.
  ClickNode("Report1");
  // The box must be off at this point, or the click below would be an attempt to switch off and
  // would meet another rule.
  ASSERT_FALSE(form->chkGridActive->GetChecked());
  dialogs.Answer(mrOk);
  ClickActiveBox();
  EXPECT_EQ(dialogs.Requests().back().Text, "Activating with inactive Parent Element is not allowed");
  // The click has already toggled the box when the rule refuses, so the box has to be set back;
  // the flag must not change at all.
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  EXPECT_FALSE(Active("Report1"));

  // Reports and e-mails need an active comparison first.
  ClickNode("Reports");
  dialogs.Answer(mrOk);
  ClickActiveBox();
  EXPECT_EQ(dialogs.Requests().back().Text,
            "This element is not available. Structure and/or Data need to be activated first!");
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  EXPECT_FALSE(Active("Reports"));

  // The root stays active: its box is never shown, but a toggle of it is refused.
  ClickNode("Project");
  EXPECT_FALSE(form->chkGridActive->GetVisible());
  dialogs.Answer(mrOk);
  // A hidden box cannot be clicked, so the test sets its new state and calls the release handler
  // directly, in the order a real click would follow.
  form->chkGridActive->SetChecked(false);
  form->chkGridActiveMouseUp(form->chkGridActive, mbLeft, TShiftState{}, 0, 0);
  EXPECT_EQ(dialogs.Requests().back().Text, "Deactivating the Project is not allowed");
  EXPECT_TRUE(form->chkGridActive->GetChecked());
  EXPECT_TRUE(Active("Project"));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(ActiveBox, ReportFeaturesFollowTheReportType) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  IXMLNode name = At("ComparisonProject/Reports/Report/Name");

  // "status filters" in any case is a feature; with "Structure Details" it is unavailable.
  Node("Status Filters")->SetText("STATUS filters");
  // This changes only the XML. The grid and the box learn of the new type when a node is next
  // shown, hence the ClickNode after each such change.
  name->SetText("Structure Details");
  ClickNode("STATUS filters");
  EXPECT_FALSE(Active("STATUS filters"));  // shown active, the grid state switched it off
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  dialogs.Answer(mrOk);
  ClickActiveBox();
  EXPECT_EQ(dialogs.Requests().back().Text, "This feature is not available with the current Report Type!");
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  EXPECT_FALSE(Active("STATUS filters"));

  name->SetText("Detailed Comparison Report");
  // The feature is already selected. Going to Report1 first makes the next click a new selection,
  // which shows the feature again under the new report type.
  ClickNode("Report1");
  ClickNode("STATUS filters");
  ClickActiveBox();
  EXPECT_TRUE(Active("STATUS filters"));
  EXPECT_TRUE(form->chkGridActive->GetChecked());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(ActiveBox, TheCascadeOverSubtreeAndParent) {
  StartWith({"complete.onx"});
  ShowWindow();
  // Deactivating: the node with everything below it.
  ClickNode("Report1");
  ClickActiveBox();
  EXPECT_FALSE(Active("Report1"));
  // Detail Filters is left out because it was inactive from the start and would prove nothing
  // about the cascade.
  for (const char* f : {"Status Filters", "Structure Setup", "Data Setup"}) EXPECT_FALSE(Active(f)) << f;
  // The last active child of a first-level element takes that element with it.
  EXPECT_FALSE(Active("Reports"));
  // Activating turns on everything below, even what was off before.
  ClickNode("Reports");
  ClickActiveBox();
  EXPECT_TRUE(Active("Reports"));
  EXPECT_TRUE(Active("Report1"));
  EXPECT_TRUE(Active("Detail Filters"));  // created inactive with the project
  // The status text is brought up to date together with the flags.
  EXPECT_EQ(form->ReportsStatus, "activeValid");

  // The root is never switched off by the cascade.
  for (TTreeNode* c = Node("Project")->GetFirstChild(); c; c = c->GetNextSibling()) form->SetElementActive(c, 0);
  // All children of the root are off now. One level lower this would switch the parent off as
  // well, as Reports showed above.
  EXPECT_TRUE(Active("Project"));
}

TEST_F(ActiveBox, TheSelectedNodeChangesNotItsFirstNamesake) {
  Copy("repeated.onx");
  StartWith({"repeated.onx"});
  ShowWindow();
  // Every report has "Detail Filters"; the second report's is toggled.
  TTreeNode* second = Node("Detail Filters", 2);
  // Makes sure that the second namesake really lies under the second report, since the rest of the
  // test rests on it.
  ASSERT_EQ(second->GetParent()->GetText(), "Report2");
  // The states are recorded rather than assumed: the first must stay equal and the second must
  // differ, whichever way the click turns it.
  const bool before1 = Active("Detail Filters", 1), before2 = Active("Detail Filters", 2);
  second->GetParent()->Expand(false);
  // The node is selected by its pointer, as its caption alone would not tell it from the one in
  // the first report.
  form->TreeView1->SetSelected(second);
  Pump();
  ClickActiveBox();
  EXPECT_EQ(Active("Detail Filters", 1), before1);
  EXPECT_NE(Active("Detail Filters", 2), before2);
}

TEST_F(ActiveBox, SpaceActsLikeTheMouseAndOnlyALeftReleaseThatToggledActs) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  ClickNode("Emails");
  ASSERT_TRUE(Active("Emails"));
  // The space key goes to the control with the focus, so the box needs it before the key is sent.
  form->chkGridActive->SetFocus();
  Key(VK_SPACE);
  EXPECT_FALSE(form->chkGridActive->GetChecked());
  EXPECT_FALSE(Active("Emails"));
  EXPECT_FALSE(Active("Email1"));
  EXPECT_EQ(form->EmailsStatus, "inactive");  // the status was refreshed
  // After the change the focus is back on the tree, so that the keyboard can move on to the next
  // node.
  EXPECT_EQ(form->TreeView1->GetHandle(), GetFocus());

  // The right button neither toggles nor acts: no cascade again, no message.
  ClickNode("Email1");
  // Email1 lies under the inactive Emails, so a click that acted would be refused with a message.
  // The empty request list below therefore shows that the right button did nothing.
  ClickActiveBox(mbRight);
  EXPECT_FALSE(Active("Email1"));
  EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(ActiveBox, ComparisonActivationWording) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // SetFields here changes only the fields named and leaves the others as the fixture has them, so
  // clearing a connection takes all five. An empty list, as in "all well", changes nothing.
  const Fields none = {{"Side", ""}, {"ServerName", ""}, {"Database", ""}, {"Offline", ""}, {"Connect", ""}};
  // One row holds the state of both connections and the line expected for each comparison. Shape
  // defaults to Pair so that the first table can leave it out. Single removes Connection2, and
  // Childless also strips Connection1 of its fields.
  struct Case {
    const char* Name;
    Byte Active1, Active2;
    Fields Fields1, Fields2;
    const char* Structure;  // the line for a selected Structure node, nullptr: allowed
    const char* Data;
    enum { Pair, Single, Childless } Shape = Pair;
  };
  const char* const sides =
      "The 2 connections must have different sides (one is A and one is B). To analyse one database only delete or "
      "deactivate one connection!";
  // With one active connection Data gets the same line whatever else is wrong, since it needs two;
  // only Structure names the actual gap. "Half defined" means that the Side is cleared while the
  // other fields stay. For the same sides, only Connection1 is changed, to "b", and the fixture's
  // Connection2 supplies the matching side.
  const Case pairs[] = {
      {"pair, both inactive", 0, 0, {}, {}, "You need to define at least 1 active Connection!",
       "You need to define 2 active Connections to do a data comparison!"},
      {"pair, one active, no side", 1, 0, {{"Side", ""}}, {}, "Please specify a side (A or B) for Connection1!",
       "You need to define 2 active Connections to do a data comparison!"},
      {"pair, one active, no connection", 1, 0, none, {},
       "Please specify a side (A or B) for Connection1!\r\nPlease define Connection1 (Connect, Offline or a manual "
       "connection with Server and Database plus User and Password if needed)!",
       "You need to define 2 active Connections to do a data comparison!"},
      {"pair, one active, no server", 0, 1, {}, {{"Offline", ""}, {"Database", "x"}},
       "Please define a Server for Connection2!", "You need to define 2 active Connections to do a data comparison!"},
      {"pair, one active, no database", 0, 1, {}, {{"Offline", ""}, {"ServerName", "x"}},
       "Please define a Database for Connection2!", "You need to define 2 active Connections to do a data comparison!"},
      {"pair, both active, same sides", 1, 1, {{"Side", "b"}}, {}, sides, sides},
      {"pair, both active, neither defined", 1, 1, none, none, "You need to define Connection1 and/or Connection2!",
       "You need to properly define the both connections to do a data comparison!"},
      {"pair, both active, Connection1 half defined", 1, 1, {{"Side", ""}}, none,
       "You need to properly define Connection1 and/or define Connection2!",
       "You need to properly define the both connections to do a data comparison!"},
      {"pair, both active, Connection2 half defined", 1, 1, none, {{"Side", ""}},
       "You need to properly define Connection2 and/or define Connection1!",
       "You need to properly define the both connections to do a data comparison!"},
      {"pair, both active, all well", 1, 1, {}, {}, nullptr, nullptr},
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.Name);
    // Opening the project again drops the changes of the case before, including a removed
    // connection.
    form->OpenProjectFile(Path("complete.onx"));
    if (c.Shape != Case::Pair) {
      // A single connection: the second one goes first.
      ClickNode("Connection2");
      ClickItemButton();
      // A failed ASSERT leaves only this lambda, so the remaining cases still run.
      ASSERT_EQ(Node("Connection2"), nullptr);
    }
    if (c.Shape == Case::Childless)
      while (Connection(0)->HasChildNodes()) Connection(0)->RemoveChild(Connection(0)->GetFirstChild());
    SetFields(0, c.Fields1);
    if (c.Shape == Case::Pair) SetFields(1, c.Fields2);
    SetActive("Connection1", c.Active1);
    // After a removal there is no second node whose flag could be set.
    if (Node("Connection2")) SetActive("Connection2", c.Active2);
    for (const char* target : {"Structure", "Data"}) {
      const char* line = std::string(target) == "Structure" ? c.Structure : c.Data;
      // Switched off first (the status check may do it anyway), then switched on by the user.
      SetActive(target, false);
      ClickNode(target);
      // The requests of all cases pile up in one list, so the number before the click shows
      // whether this click added exactly one or none.
      const size_t asked = dialogs.Requests().size();
      if (line) dialogs.Answer(mrOk);
      ClickActiveBox();
      if (line) {
        // This is an ASSERT because the next line reads the last request, which would otherwise
        // belong to an earlier click.
        ASSERT_EQ(dialogs.Requests().size(), asked + 1) << target;
        EXPECT_EQ(dialogs.Requests().back().Text, Headline + std::string("\r\n") + line) << target;
        EXPECT_FALSE(form->chkGridActive->GetChecked()) << target;
        EXPECT_FALSE(Active(target)) << target;
      } else {
        EXPECT_EQ(dialogs.Requests().size(), asked) << target;
        EXPECT_TRUE(Active(target)) << target;
      }
    }
  };
  // Kept in a variable that outlives the table, as the rows hold only the pointer from c_str().
  const std::string noConnection =
      "Please define a connection (Connect, Offline or a manual connection with Server and Database plus User and "
      "Password if needed)!";
  // A single connection with a gap gives both comparisons the same line. They differ only when the
  // connection is inactive or has no fields, where Data asks for two. The texts are compared
  // exactly: Data reads "2 active connections" here but "2 active Connections" for a pair.
  const Case singles[] = {
      {"single, no side", 1, 0, {{"Side", ""}}, {}, "Please specify a connection side (A or B)!",
       "Please specify a connection side (A or B)!", Case::Single},
      {"single, no connection", 1, 0, {{"ServerName", ""}, {"Database", ""}}, {},
       noConnection.c_str(), noConnection.c_str(), Case::Single},
      {"single, no server", 1, 0, {{"ServerName", ""}}, {}, "Please define a Server for the database connection!",
       "Please define a Server for the database connection!", Case::Single},
      {"single, no database", 1, 0, {{"Database", ""}}, {}, "Please define a Database within the manual connection!",
       "Please define a Database within the manual connection!", Case::Single},
      {"single, without fields", 1, 0, {}, {}, "You need to properly define Connection1!",
       "You need to properly define 2 active connections to do a data comparison!", Case::Childless},
      {"single, inactive", 0, 0, {}, {}, "You need to define at least 1 active Connection!",
       "You need to define 2 active connections to do a data comparison!", Case::Single},
  };
  for (const Case& c : pairs) check(c);
  for (const Case& c : singles) check(c);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
