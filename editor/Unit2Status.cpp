// The project status: the six status boxes, the problem list below them, and the jumps from a
// problem or a box to its element in the tree.
#include "editor/ProjectRules.h"
#include "editor/Unit2.h"
#include "editor/Unit2StatusBoxes.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Menus.h"

using namespace ProjectRules;
using namespace StatusBoxes;

namespace {

const char* const OneActiveConnection = "You need to define at least 1 active Connection!";
const char* const DifferentSides =
    "The 2 connections must have different sides (one is A and one is B). To analyse one database only delete or "
    "deactivate one connection!";

// The status wording of a connection finding: A for a pair with one active connection, B
// for two active ones and for a single connection.
AnsiString ConnectionProblem(TFindingKind Kind, const AnsiString& Caption, bool WordingA) {
  // WordingA changes only the text for fkNoConnection; the other kinds read the same for a pair
  // and a single connection.
  switch (Kind) {
    case fkNotDefined:
      return Caption + " needs to be defined!";
    case fkNoSide:
      return "No Side (A or B) specified for " + Caption + "!";
    case fkNoConnection:
      return WordingA ? "No Connection defined (Connect, Offline or a manual connection with Server and Database plus "
                        "User and Password if needed) for " +
                            Caption + "!"
                      : "No Connection (Connect, Offline or a manual connection with Server and Database plus User "
                        "and Password if needed) defined for " +
                            Caption + "!";
    case fkNoServer:
      return "No Server defined for " + Caption + "!";
    case fkNoDatabase:
      return "No Database defined for " + Caption + "!";
    default:
      // Kinds that have no connection wording give an empty text. AddProblemRow takes a last row
      // with an empty message for a free one, so such a row would be overwritten by the next
      // problem.
      return AnsiString();
  }
}

AnsiString OutputFieldProblem(const TFinding& F) {
  switch (F.Kind) {
    case fkNoReportType:
      return "No Report Type specified for " + F.Caption + "!";
    case fkNoOutputType:
      return "No Output Type specified for " + F.Caption + "!";
    case fkNoFilename:
      return "No Filename specified for " + F.Caption + "!";
    case fkNoReportSide:
      return "No Side specified for " + F.Caption + "!";
    case fkNoHost:
      return "No Host specified for " + F.Caption + "!";
    case fkNoPort:
      return "No Port specified for " + F.Caption + "!";
    case fkNoRecipients:
      return "No Recipient specified for " + F.Caption + "!";
    case fkNoSender:
      return "No Sender specified for " + F.Caption + "!";
    default:
      return AnsiString();
  }
}

// A root node gives an empty caption, and a problem row with that target jumps only to nodes whose
// own text is empty.
AnsiString ParentCaption(const TTreeNode* Node) {
  return Node->GetParent() ? Node->GetParent()->GetText() : AnsiString();
}

}  // namespace

// ---- Refresh and evaluation ----------------------------------------------------------------------

void TForm2::RefreshProjectStatus() {
  // All boxes start out valid and the evaluation only moves them away from that. This has to come
  // first, because EvaluateStatus reads these states back when it decides about Structure, Data,
  // Reports and Emails.
  for (TBox b : {bxConnection1, bxConnection2, bxStructure, bxData, bxReports, bxEmails}) SetBoxState(*this, b, ActiveValid);

  // The grid is emptied before FProblemCaptions, since its cells hold plain pointers to the
  // captions owned there. One blank row is left, which AddProblemRow fills first.
  AdvStringGrid2->RemoveRows(0, AdvStringGrid2->GetRowCount());
  AdvStringGrid2->ClearAll();
  AdvStringGrid2->SetRowCount(1);
  FProblemCaptions.clear();

  TTreeNode* first = TreeView1->GetItems()->GetFirstNode();
  EvaluateStatus(first);

  // An empty tree is no project that could run.
  const bool ok = first && AdvStringGrid2->GetRowCount() == 1 && AdvStringGrid2->GetCells(0, 0).empty() &&
                  AdvStringGrid2->GetCells(1, 0).empty();
  // Only the problem list decides whether the script can run, not the boxes. With one complete
  // active connection and the other inactive, a box shows inactive, yet the list can stay empty
  // and the button enabled.
  RunScript1->SetEnabled(ok);
  if (ok) AdvStringGrid2->SetCells(1, 0, "The Project is ok.");
  StatusDiagramParent()->Repaint();
}

// Appends a problem, where Caption is the text of the tree node a double click jumps to. The first
// problem fills the blank row 0 and is numbered 1; the second finds that message filled, grows the
// list to two rows and becomes number 2 in row 1.
void TForm2::AddProblemRow(const AnsiString& Message, const AnsiString& Caption) {
  TAdvStringGrid* list = AdvStringGrid2;
  if (!list->GetCells(1, list->GetRowCount() - 1).empty()) list->SetRowCount(list->GetRowCount() + 1);
  const Integer row = list->GetRowCount() - 1;
  list->SetCells(0, row, IntToStr(list->GetRowCount()));
  list->SetCells(1, row, Message);
  // The grid gets a raw pointer while the form keeps ownership. Each caption is allocated on its
  // own, so growth of the vector does not move it, and the pointer holds until the next refresh
  // clears the vector.
  FProblemCaptions.push_back(std::make_unique<TProblemCaption>(Caption));
  list->SetObjects(1, row, FProblemCaptions.back().get());
}

// Gives null for a cell whose object is missing or of another type; AddProblemRow attaches
// captions to column 1 only.
const TForm2::TProblemCaption* TForm2::ProblemCaptionAt(Integer ACol, Integer ARow) const {
  return dynamic_cast<const TProblemCaption*>(AdvStringGrid2->GetObjects(ACol, ARow));
}

// Walks the tree depth first, handling a node before its children and these before its next
// sibling. Connections placed above Structure and Data have therefore set their box states by the
// time those are tested. The flag structureInactive lives for one sibling level, so Data sees it
// only from a Structure node before it on the same level.
void TForm2::EvaluateStatus(TTreeNode* First) {
  bool structureInactive = false;
  for (TTreeNode* n = First; n; n = n->GetNextSibling()) {
    TInfo* info = NodeInfo(n);
    if (info) {
      const AnsiString caption = n->GetText();

      if (IsConnectionsGroup(n) && info->Active != 1) {
        SetBoxState(*this, bxConnection1, Inactive);
        SetBoxState(*this, bxConnection2, Inactive);
      }

      if (IsConnectionNode(n) && info->Node) {
        // Each finding of one connection marks its box and lists the problem.
        auto test = [&](TTreeNode* c, bool wordingA, const AnsiString& notDefinedCaption, bool askSide) {
          const IXMLNode P = ElementOf(c);
          if (askSide && P->HasChildNodes() && !FieldPresent(*this, P, "Side")) ShowMessage("no side for " + c->GetText());
          for (TFindingKind k : ConnectionFindings(*this, P)) {
            SetConnectionBoxState(*this, c->GetText(), ActiveInvalid);
            // The row normally jumps to the connection itself; only a connection that is not
            // defined uses the caption passed in, which for a single connection is its parent.
            AddProblemRow(ConnectionProblem(k, c->GetText(), wordingA),
                          k == fkNotDefined ? notDefinedCaption : c->GetText());
          }
        };
        switch (ClassifyConnection(n)) {
          case ccPair: {
            // Both connections of a pair are handled here, at the first one. ccPair has to
            // guarantee a next sibling with a TInfo, as both are used without a check.
            TTreeNode* second = n->GetNextSibling();
            const Byte f1 = info->Active, f2 = NodeInfo(second)->Active;
            const bool a2 = f2 == 1;
            if (f1 == 0 && f2 == 0) {
              SetBoxState(*this, bxConnection1, Inactive);
              SetBoxState(*this, bxConnection2, Inactive);
              AddProblemRow(OneActiveConnection, ParentCaption(n));
            } else if ((f1 == 1 && f2 == 0) || (f1 == 0 && f2 == 1)) {
              // The inactive box is picked by position in the pair: with f1 = 0 and f2 = 1, a2 is
              // true, Connection1 goes inactive and the second node is tested. A missing side is
              // not asked for, because there is no second database to tell apart.
              SetBoxState(*this, a2 ? bxConnection1 : bxConnection2, Inactive);
              TTreeNode* active = a2 ? second : n;
              test(active, true, active->GetText(), false);
            } else {
              test(n, false, n->GetText(), true);
              test(second, false, second->GetText(), true);
              // Equal sides are a fault of the pair, so both boxes turn invalid but a single row
              // is added, leading to the parent node.
              if (SidesEqual(*this, info->Node, ElementOf(second))) {
                SetBoxState(*this, bxConnection1, ActiveInvalid);
                SetBoxState(*this, bxConnection2, ActiveInvalid);
                AddProblemRow(DifferentSides, ParentCaption(n));
              }
            }
            break;
          }
          case ccSingle:
            if (info->Active == 1) {
              // The box of the connection that has no node would otherwise keep the valid state
              // from the reset, and Data would count it as usable.
              if (caption == "Connection1") SetBoxState(*this, bxConnection2, Inactive);
              if (caption == "Connection2") SetBoxState(*this, bxConnection1, Inactive);
              test(n, false, ParentCaption(n), false);
            } else {
              SetConnectionBoxState(*this, caption, Inactive);
              AddProblemRow(OneActiveConnection, ParentCaption(n));
            }
            break;
          case ccSkipped:
            break;
        }
      }

      if (IsStructureNode(n)) {
        // Structure needs one valid connection, Data below needs both. With Connection1 valid and
        // Connection2 inactive, Structure is left alone and Data gets SetElementActive with 0. A
        // refresh can thus change elements and not just report on them.
        if (Connection1Status != ActiveValid && Connection2Status != ActiveValid) SetElementActive(n, 0);
        if (info->Active != 1) {
          SetBoxState(*this, bxStructure, Inactive);
          structureInactive = true;
        }
      }
      if (IsDataNode(n)) {
        if (Connection1Status != ActiveValid || Connection2Status != ActiveValid) SetElementActive(n, 0);
        if (info->Active != 1) {
          SetBoxState(*this, bxData, Inactive);
          // An inactive Data is a problem only if Structure is inactive too, as either one is
          // enough for a project.
          if (structureInactive) AddProblemRow("Structure and/or Data need to be defined and active!", caption);
        }
      }
      // Reports and Emails follow the same rules: either Structure or Data must be valid, an
      // inactive group is no problem, and an active group without children is one.
      for (const bool reports : {true, false}) {
        if (!(reports ? IsReportsGroup(n) : IsEmailsGroup(n))) continue;
        if (StructureStatus != ActiveValid && DataStatus != ActiveValid) SetElementActive(n, 0);
        const TBox box = reports ? bxReports : bxEmails;
        if (info->Active != 1) {
          SetBoxState(*this, box, Inactive);
        } else if (!n->GetFirstChild()) {
          SetBoxState(*this, box, ActiveInvalid);
          AddProblemRow(reports ? "One or more Reports need to be defined or the Reports element has to be deactivated!"
                                : "One or more Emails need to be defined or the Emails element has to be deactivated!",
                        caption);
        }
      }
      if (IsReportNode(n) || IsEmailNode(n)) {
        for (const TFinding& f : OutputFieldFindings(*this, n)) {
          SetBoxState(*this, IsReportNode(n) ? bxReports : bxEmails, ActiveInvalid);
          AddProblemRow(OutputFieldProblem(f), caption);
        }
      }
    }
    if (n->GetFirstChild()) EvaluateStatus(n->GetFirstChild());
  }
}

// ---- Jumps ---------------------------------------------------------------------------------------

void TForm2::SelectNodesCaptioned(const AnsiString& Caption) {
  // There is no stop at the first match, so among nodes with the same caption the last one stays
  // selected. Showing an element refreshes the status, so Caption must not refer to text owned by
  // FProblemCaptions.
  for (TTreeNode* n = TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
    if (n->GetText() != Caption) continue;
    if (!n->IsVisible()) n->MakeVisible();
    TreeView1->SetSelected(n);
    ShowSelectedElement(TreeView1);
  }
}

void TForm2::AdvStringGrid2DblClickCell(TObject*, Integer ARow, Integer ACol) {
  // The event passes the row first, ProblemCaptionAt expects the column first.
  const TProblemCaption* kept = ProblemCaptionAt(ACol, ARow);
  // Selecting may refresh the status, which frees the row's copy: take it first.
  if (kept) SelectNodesCaptioned(AnsiString(kept->Caption));
}

void TForm2::ImageButtonClick(TObject* Sender) {
  // The jump relies on the component's Name being equal to the caption of its tree node; renaming
  // either one alone makes the click find nothing.
  if (auto* box = dynamic_cast<TComponent*>(Sender)) SelectNodesCaptioned(box->GetName());
}
