// The look and editability of the property grid for the selected element: greyed-green and
// disabled when the element is inactive; rows that the current settings make meaningless
// emptied and locked when it is active.
#include "editor/ProjectRules.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"

using namespace ProjectRules;

namespace {

constexpr TColor InactiveGridColor = 9224369;

bool Contains(const AnsiString& S, const char* Part) { return S.find(Part) != AnsiString::npos; }
AnsiString LowerCaption(const TTreeNode* N) { return N ? LowerCase(N->GetText()) : AnsiString(); }

}  // namespace

void TForm2::SetGridActiveColors(bool Active) {
  const TColor color = Active ? clWindow : InactiveGridColor;
  AdvStringGrid1->SetColor(color);
  AdvStringGrid1->SetFixedColor(color);
  for (Integer r = 0; r < AdvStringGrid1->GetRowCount(); ++r) AdvStringGrid1->SetRowColor(r, color);
  AdvStringGrid1->SetEnabled(Active);
}

void TForm2::ApplyActiveState(bool Active) {
  SetGridActiveColors(Active);
  TTreeNode* node = TreeView1->GetSelected();
  TInfo* info = NodeInfo(node);
  if (!info) return;
  const AnsiString caption = LowerCaption(node), parentCaption = LowerCaption(node->GetParent());

  // Reports: the Side row and the features that fit the report type.
  if (Active) {
    if (IsReportNode(node)) {
      for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
        TPropertyInfo* row = CellInfo(1, r);
        if (!row || LowerCase(row->Lookup) != "reporttype") continue;
        const AnsiString type = ValueCellText(r);
        if (type == "Detailed Comparison Report" || type == "Structure Compare Results" ||
            type == "Data Compare Results")
          DisableRows("Side");
        else if (type == "Structure Details")
          EnableValueCells();
      }
    } else if (IsReportFeatureNode(node)) {
      TInfo* reportInfo = NodeInfo(node->GetParent());
      if (reportInfo && reportInfo->Node) {
        const bool on = FeatureAvailable(*this, node);
        info->Active = on ? 1 : 0;
        SetGridActiveColors(on);
        SetActiveBoxChecked(on);
        SetSubtreeActive(info->Active, node->GetFirstChild());
      }
    }
  }

  // Connections: fields that exclude each other.
  if (Contains(caption, "connection") && Contains(parentCaption, "connection") && info->Node &&
      info->Node->HasChildNodes()) {
    const AnsiString locked = LockedConnectionFields(*this, info->Node);
    if (Active && !locked.empty()) DisableRows(locked);
  }

  // Random files: the identifier is the program's, not the user's.
  if (Active && Contains(caption, "file") && Contains(parentCaption, "random files")) {
    for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
      if (LowerCase(AdvStringGrid1->GetCells(0, r)) != "randomfile id") continue;
      AdvStringGrid1->SetReadOnly(1, r, true);
      AdvStringGrid1->SetColors(1, r, clSilver);
    }
  }

  // The structure comparison: the schema rows that the deciding connection's Side leaves.
  if (caption == "structure") {
    for (TTreeNode* c : ConnectionNodes(TreeView1)) {
      const TSchemaSideDecision decision = SchemaSideDecision(*this, c);
      if (decision.Action == ssNothing) continue;
      if (Active) {
        for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
          TPropertyInfo* row = CellInfo(1, r);
          if (!row || !row->Node) continue;
          const AnsiString name = row->Node->GetLocalName();
          if (SchemaRowLocked(*this, decision, name)) DisableRows(name);
        }
      }
      SetSubtreeActive(0, node->GetFirstChild());
    }
  }
}
