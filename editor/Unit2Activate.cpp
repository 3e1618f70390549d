// The Active check box beside the property grid: which changes of an element's Active flag are
// allowed, and the cascade of an allowed change over the tree.
#include "editor/ProjectRules.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/StdCtrls.h"

using namespace ProjectRules;

namespace {

const char* const DifferentSides =
    "The 2 connections must have different sides (one is A and one is B). To analyse one database only delete or "
    "deactivate one connection!";
const char* const ConnectionFields =
    "(Connect, Offline or a manual connection with Server and Database plus User and Password if needed)";

// The line of one activation finding, for a selected structure or data node.
AnsiString ActivationLine(const TFinding& F) {
  // The caption appears only in the findings that name one connection, so the other kinds leave it
  // unused.
  const AnsiString& c = F.Caption;
  // Pair selects between two wordings of the same finding. With Pair set and the caption
  // "Connection1", fkNoSide gives "Please specify a side (A or B) for Connection1!"; without Pair
  // the sentence names no connection.
  switch (F.Kind) {
    case fkNoActiveConnection:
      return "You need to define at least 1 active Connection!";
    case fkTwoActiveNeeded:
      return F.Pair ? "You need to define 2 active Connections to do a data comparison!"
                    : "You need to define 2 active connections to do a data comparison!";
    case fkNoSide:
      return F.Pair ? "Please specify a side (A or B) for " + c + "!"
                    : AnsiString("Please specify a connection side (A or B)!");
    case fkNoConnection:
      // The AnsiString around the second literal is needed: two plain character pointers cannot be
      // joined with +.
      return F.Pair ? "Please define " + c + " " + ConnectionFields + "!"
                    : AnsiString("Please define a connection ") + ConnectionFields + "!";
    case fkNoServer:
      return F.Pair ? "Please define a Server for " + c + "!"
                    : AnsiString("Please define a Server for the database connection!");
    case fkNoDatabase:
      return F.Pair ? "Please define a Database for " + c + "!"
                    : AnsiString("Please define a Database within the manual connection!");
    case fkSameSides:
      return DifferentSides;
    case fkBothProperlyDefined:
      return "You need to properly define the both connections to do a data comparison!";
    case fkDefineConnection1And2:
      return "You need to define Connection1 and/or Connection2!";
    case fkProperlyDefineConnection1:
      return "You need to properly define Connection1 and/or define Connection2!";
    case fkProperlyDefineConnection2:
      return "You need to properly define Connection2 and/or define Connection1!";
    case fkConnectionToBeProperlyDefined:
      return "You need to properly define " + c + "!";
    case fkTwoProperlyDefinedNeeded:
      return "You need to properly define 2 active connections to do a data comparison!";
    // A kind without a case gives an empty text, which shows as a blank line in the message that
    // ApplyActiveBoxChange builds.
    default:
      return AnsiString();
  }
}

// The parent is a report node with a project element: its children are its features and fields.
bool UnderReport(const TTreeNode* Parent) {
  TInfo* info = TForm2::NodeInfo(Parent);
  return info && info->Node && IsReportNode(Parent);
}

}  // namespace

// Sets the box from code with FSettingActiveBox raised, so that chkGridActiveClick can tell this
// change from a user's toggle. The former value is put back rather than false, also on an
// exception: the click handler calls this method itself, and a nested call must not end the outer
// one's protection.
void TForm2::SetActiveBoxChecked(bool Checked) {
  const bool was = FSettingActiveBox;
  FSettingActiveBox = true;
  try {
    chkGridActive->SetChecked(Checked);
  } catch (...) {
    FSettingActiveBox = was;
    throw;
  }
  FSettingActiveBox = was;
}

// Corrects the box but does not itself write an Active flag; that is left to ApplyActiveBoxChange,
// which runs through the same order of cases. A change to one chain of conditions has to be made
// in the other too.
void TForm2::chkGridActiveClick(TObject*) {
  const bool byUser = !FSettingActiveBox;
  TTreeNode* node = TreeView1->GetSelected();
  if (node && NodeInfo(node)) {
    const bool checked = chkGridActive->GetChecked();
    TTreeNode* parent = node->GetParent();
    TInfo* parentInfo = NodeInfo(parent);
    if (!parent) {
      // The root has no parent and its box always goes back to checked.
      SetActiveBoxChecked(true);
    } else if (!parentInfo) {
      // Nothing to decide by.
    } else if (parentInfo->Active != 1) {
      SetActiveBoxChecked(false);
    } else if (UnderReport(parent)) {
      // An unavailable feature leaves the box as it is here; ApplyActiveBoxChange clears it
      // together with its message.
      if (IsReportFeatureNode(node) && FeatureAvailable(*this, node)) ApplyActiveState(checked);
    } else if (IsStructureNode(node) || IsDataNode(node)) {
      // A single finding clears the box, whichever way it was toggled.
      if (!ActivationFindings(*this, TreeView1, node).empty())
        SetActiveBoxChecked(false);
      else
        ApplyActiveState(checked);
    } else if (IsReportsGroup(node) || IsEmailsGroup(node)) {
      if (AnyActiveComparison(TreeView1, true) || AnyActiveComparison(TreeView1, false))
        ApplyActiveState(checked);
      else
        SetActiveBoxChecked(false);
    } else {
      ApplyActiveState(checked);
    }
  }
  // A change made by code ends here, so it neither marks a toggle nor writes flags.
  if (!byUser) return;
  // A user's toggle acts once: at once from the keyboard, from the mouse on its release.
  if (FActiveBoxSpace) {
    FActiveBoxSpace = false;
    FActiveBoxToggled = false;
    ApplyActiveBoxChange();
  } else {
    FActiveBoxToggled = true;
  }
}

void TForm2::chkGridActiveMouseUp(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  // Only the left-button release that toggled the box acts; any other release changes nothing.
  const bool toggled = FActiveBoxToggled;
  // Cleared before the change is applied, because that may open a message, and the same toggle
  // must not count again.
  FActiveBoxToggled = false;
  if (Button == mbLeft && toggled) ApplyActiveBoxChange();
}

void TForm2::chkGridActiveKeyUp(TObject*, Word& Key, TShiftState) {
  // The box toggles on the release of Space, right after this event.
  if (Key == VK_SPACE) FActiveBoxSpace = true;
}

// Carries out a user's toggle: writes the flags through SetElementActive, or tells why the change
// is refused.
void TForm2::ApplyActiveBoxChange() {
  TTreeNode* node = TreeView1->GetSelected();
  if (!node) return;
  // Read after chkGridActiveClick has corrected the box, so this is the corrected state and not
  // necessarily what the user clicked.
  const Byte value = chkGridActive->GetChecked() ? 1 : 0;
  TTreeNode* parent = node->GetParent();
  TInfo* parentInfo = NodeInfo(parent);
  if (!parent) {
    ShowMessage("Deactivating the Project is not allowed");
  } else if (!parentInfo) {
    // Nothing to decide by.
  } else if (parentInfo->Active != 1) {
    ShowMessage("Activating with inactive Parent Element is not allowed");
  } else if (UnderReport(parent)) {
    if (IsReportFeatureNode(node)) {
      if (FeatureAvailable(*this, node)) {
        SetElementActive(node, value);
      } else {
        SetActiveBoxChecked(false);
        ShowMessage("This feature is not available with the current Report Type!");
      }
    }
  } else if (IsStructureNode(node) || IsDataNode(node)) {
    const std::vector<TFinding> findings = ActivationFindings(*this, TreeView1, node);
    if (findings.empty()) {
      SetElementActive(node, value);
    } else {
      // This line break and the one before each finding leave an empty line between the
      // introduction and the list.
      AnsiString text = "This element is not available as there are errors in the connection specification.\r\n";
      for (const TFinding& f : findings) text += "\r\n" + ActivationLine(f);
      ShowMessage(text);
    }
  } else if (IsReportsGroup(node) || IsEmailsGroup(node)) {
    if (AnyActiveComparison(TreeView1, true) || AnyActiveComparison(TreeView1, false))
      SetElementActive(node, value);
    else
      ShowMessage("This element is not available. Structure and/or Data need to be activated first!");
  } else {
    SetElementActive(node, value);
  }

  // The selection may have gone while a message stood open.
  node = TreeView1->GetSelected();
  // UpdateItemButton enables the add/remove button only for an Active of 1, so it has to run after
  // the flag was written.
  if (TInfo* info = NodeInfo(node)) UpdateItemButton(info->Node, info->Active);
  if (TreeView1->CanFocus()) TreeView1->SetFocus();
  RefreshProjectStatus();
}

// Ignores case and changes only the first match in tree order; later nodes with the same caption
// stay untouched, and no match changes nothing. None of the checks made for a user's toggle apply
// here.
void TForm2::SetElementActiveByCaption(const AnsiString& Caption, Byte Value) {
  const AnsiString wanted = LowerCase(Caption);
  for (TTreeNode* n = TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext())
    if (LowerCase(n->GetText()) == wanted) {
      SetElementActive(n, Value);
      return;
    }
}

// Gives the node and everything below it the same flag, then switches the parent off if none of
// its children is active any more. With children at 1 and 0, deactivating the first leaves 0 and
// 0, so the parent becomes 0. Activating never switches a parent on; ApplyActiveBoxChange refuses
// that case beforehand.
void TForm2::SetElementActive(TTreeNode* Node, Byte Value) {
  if (!Node) return;
  if (TInfo* info = NodeInfo(Node)) info->Active = Value;
  // Starts at the first child, since SetSubtreeActive also walks the siblings of the node it gets;
  // passing Node would change its neighbours.
  SetSubtreeActive(Value, Node->GetFirstChild());
  // One level up only, and never the root.
  TTreeNode* parent = Node->GetParent();
  if (!parent || !parent->GetParent()) return;
  for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
    if (TInfo* info = NodeInfo(c); info && info->Active == 1) return;
  if (TInfo* info = NodeInfo(parent)) info->Active = 0;
}

// Covers the given node, its following siblings and all their descendants; null ends the
// recursion. A node without a record is passed over, but its children are still visited.
void TForm2::SetSubtreeActive(Byte Value, TTreeNode* Node) {
  for (TTreeNode* n = Node; n; n = n->GetNextSibling()) {
    if (TInfo* info = NodeInfo(n)) info->Active = Value;
    SetSubtreeActive(Value, n->GetFirstChild());
  }
}
