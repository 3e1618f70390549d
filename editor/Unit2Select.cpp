// The right pane for the selected tree node, and the rows its element gets.
#include <cctype>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/StdCtrls.h"

namespace {

const char* const NoteWithAdding =
    "<P align=\"center\">This item has no properties.<br><br>Select a sub-item in the tree to view and edit their "
    "properties.<br><br>Add sub-items by clicking \"Add Item\" above.<br><br>Activate an inactive item first to be "
    "able to add sub-items.</P>";
const char* const NoteWithoutAdding =
    "<P align=\"center\">This item has no properties.<br><br>Select a sub-item in the tree to view and edit their "
    "properties.</P>";

bool AttributeIs(const TForm2& F, const IXMLNode& E, const char* Name, const char* Value) {
  IXMLNode a = F.FindAttribute(E, Name);
  return a && a->GetNodeValue() == Value;
}

bool IsValueCandidate(const TForm2& F, const IXMLNode& C) {
  return C->GetNodeType() == ntElement && AttributeIs(F, C, "property", "true");
}

// The text after "RandomFile" that the program itself writes: decimal digits only.
bool IsRandomFileNumber(const AnsiString& Text) {
  const AnsiString t = Trim(Text);
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// ---- The right pane ---------------------------------------------------------------------------

void TForm2::ShowSelectedElement(TTreeView* Tree) {
  HideItemControls();
  ClearPropertyGrid();
  TTreeNode* node = Tree ? Tree->GetSelected() : nullptr;
  if (TInfo* info = NodeInfo(node)) {
    if (!info->Description.empty()) SetDescriptionText(info->Description);
    if (node->GetParent()) ShowActiveCheck();
    FillPropertyGrid(info->Node, node);
    if (chkGridActive->GetChecked() != (info->Active == 1)) SetActiveBoxChecked(info->Active == 1);
    ApplyActiveState(chkGridActive->GetChecked());
    UpdateItemButton(info->Node, info->Active);
    const bool noValues = GetPropertyRowCount() == 1 && AdvStringGrid1->GetCells(0, 0).empty() &&
                          AdvStringGrid1->GetCells(1, 0).empty();
    if (noValues) {
      AdvStringGrid1->SetVisible(false);
      SetNoteText(ItemButtonShowing() ? NoteWithAdding : NoteWithoutAdding);
    } else {
      AdvStringGrid1->SetVisible(true);
      SetNoteText("");
    }
    node->Expand(false);
  }
  RefreshProjectStatus();
}

void TForm2::TreeView1Change(TObject*, TTreeNode* Node) {
  SetDescriptionCaption((Node ? Node->GetText() : AnsiString()) + " Element Description");
  ShowSelectedElement(TreeView1);
}

// A node the user opens or closes becomes the selected one; the nodes below it that an
// expand-all or collapse-all opens or closes on the way do not (each would refill the pane).
static bool ReachedOnTheWay(TTreeView* Tree, TTreeNode* Node) {
  return Tree->InSubtreeWalk() && Node != Tree->GetSubtreeWalkOrigin();
}

void TForm2::TreeView1Collapsing(TObject*, TTreeNode* Node, bool&) {
  if (ReachedOnTheWay(TreeView1, Node)) return;
  if (Node && TreeView1->GetSelected() != Node) TreeView1->SetSelected(Node);
}

void TForm2::TreeView1Expanding(TObject*, TTreeNode* Node, bool&) {
  if (ReachedOnTheWay(TreeView1, Node)) return;
  // Selecting a node opens its ancestors on the way: the selection stays where it goes.
  TTreeNode* selected = TreeView1->GetSelected();
  for (TTreeNode* n = selected ? selected->GetParent() : nullptr; n; n = n->GetParent())
    if (n == Node) return;
  if (Node && selected != Node) TreeView1->SetSelected(Node);
}

// Bound but deliberately idle: selection changes reach the right pane through OnChange.
void TForm2::TreeView1KeyUp(TObject*, Word&, TShiftState) {}

// ---- Rows of the selected element -------------------------------------------------------------

AnsiString TForm2::IdentifierFromCaption(const AnsiString& Caption) {
  AnsiString t = Trim(Caption);
  const size_t at = LowerCase(t).find("file");
  if (at != AnsiString::npos) t.erase(at, 4);
  return t;
}

AnsiString TForm2::RandomFileReferenceText(const IXMLNode& E) {
  // Only the form the program writes is taken for one, and only when nothing else would be lost.
  if (!E || E->GetNodeType() != ntElement || E->GetChildNodes()->GetCount() != 1) return "";
  const IXMLNode F = E->GetFirstChild();
  if (F->GetNodeType() != ntElement || LowerCase(F->GetLocalName()) != "randomfile" || !F->IsTextElement()) return "";
  // The blanks around the number are no part of it.
  const AnsiString t = Trim(F->GetText());
  return IsRandomFileNumber(t) ? "RandomFile" + t : AnsiString();
}

bool TForm2::ConvertRandomFile(const IXMLNode& E, const IXMLNode& F) {
  const AnsiString text = RandomFileReferenceText(E);
  if (text.empty() || E->GetFirstChild() != F) return false;
  E->RemoveChild(F);
  E->SetText(text);
  return true;
}

IXMLNode TForm2::FindMasterElement(const IXMLNode& P) const {
  if (!P || !xmlMasterFile->GetActive()) return nullptr;
  return FindNodeByPath(xmlMasterFile->GetNode(), GetElementPath(nullptr, P));
}

IXMLNode TForm2::NestedScopeFor(const TTreeNode* T) const {
  for (const TTreeNode* n = T; n; n = n->GetParent())
    if (TInfo* info = NodeInfo(n); info && info->Node) return info->Node;
  return nullptr;
}

void TForm2::FillPropertyGrid(const IXMLNode& P, TTreeNode* T) {
  PropertyRowIndex = 0;
  if (!xmlMasterFile->GetActive() || !T) return;
  const IXMLNode masterDoc = xmlMasterFile->GetNode();
  const IXMLNode descriptionsDoc = xmlDescriptionsFile->GetActive() ? xmlDescriptionsFile->GetNode() : nullptr;
  auto descriptionAt = [&](const AnsiString& Path) {
    return descriptionsDoc ? FindNodeByPath(descriptionsDoc, Path) : nullptr;
  };

  // Case 1: a grouping node without an element of its own.
  if (!P) {
    IXMLNode M = FindDescendantByName(masterDoc, T->GetText());
    if (!M) M = FindNodeByAttributeValue(masterDoc, "title", T->GetText());
    if (!M || !AttributeIs(*this, M, "treeonly", "true") || !AttributeIs(*this, M, "ignoreCategory", "true") ||
        !M->HasChildNodes())
      return;
    IXMLNode addSub = FindAttribute(M, "addSubItems");
    if (addSub && addSub->GetNodeValue() != "false") return;
    SetPropertyRowCount(PropertyRowIndex);
    AddScopedNestedRows(M->GetFirstChild(), NestedScopeFor(T));
    return;
  }

  // Case 2: a text element.
  if (P->IsTextElement()) {
    const IXMLNode M = FindMasterElement(P);
    if (!M) return;
    if (AttributeIs(*this, M, "property", "true")) {
      MakePropertyRow(M, 0, P, descriptionAt(GetElementPath(nullptr, P)), P->GetLocalName(), rvmRead, false);
      return;
    }
    if (!M->HasChildNodes()) return;
    IXMLNodeList children = M->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
      const IXMLNode C = children->GetNodes(i);
      if (!IsValueCandidate(*this, C)) continue;
      const IXMLNode D = descriptionAt(GetElementPath(nullptr, C));
      const Integer row = PropertyRowIndex;
      if (AttributeIs(*this, C, "attribute", "true")) {
        IXMLNode N = FindAttribute(P, C->GetLocalName());
        if (!N) {
          P->SetAttribute(C->GetLocalName(), "");
          N = FindAttribute(P, C->GetLocalName());
        }
        MakePropertyRow(C, row, N, D, C->GetLocalName(), rvmRead, true);
      } else if (AttributeIs(*this, C, "nodevalue", "true")) {
        MakePropertyRow(C, row, P, D, C->GetLocalName(), rvmRead, true);
      } else {
        IXMLNode title = FindAttribute(C, "title");
        SetPropertyCell(0, row, title ? title->GetNodeValue() : C->GetLocalName());
        ++PropertyRowIndex;
        SetPropertyRowCount(PropertyRowIndex);
      }
    }
    return;
  }

  // Not a text element: a container, or an empty value element.
  IXMLNode M = FindMasterElement(P);
  const bool container = P->HasChildNodes() || (M && M->HasChildNodes());
  if (!container) {
    // Case 4: an empty value element takes its default.
    if (M && AttributeIs(*this, M, "property", "true"))
      MakePropertyRow(M, 0, P, descriptionAt(GetElementPath(nullptr, P)), P->GetLocalName(), rvmDefaulted, false);
    return;
  }
  if (!M) return;

  // Case 3a: the values of the whole master subtree, found below P first.
  if (AttributeIs(*this, M, "ignoreCategory", "true")) {
    SetPropertyRowCount(PropertyRowIndex);
    AddScopedNestedRows(M->GetFirstChild(), P);
    return;
  }

  // Case 3b: one row per value candidate of the master element.
  const IXMLNode descriptionsOfP = descriptionAt(GetElementPath(nullptr, P));
  IXMLNodeList children = M->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) {
    const IXMLNode C = children->GetNodes(i);
    if (!IsValueCandidate(*this, C)) continue;
    IXMLNode category = FindAttribute(C, "category");
    if (category && category->GetNodeValue() != "false") continue;
    const Integer row = PropertyRowIndex;
    const AnsiString name = C->GetLocalName();

    if (AttributeIs(*this, C, "attribute", "true")) {
      IXMLNode N = FindAttribute(P, name);
      if (N) {
        MakePropertyRow(C, row, N, descriptionAt(GetElementPath(nullptr, C)), name, rvmRead, true);
      } else {
        P->SetAttribute(name, "");
        N = FindAttribute(P, name);
        MakePropertyRow(C, row, N, descriptionAt(GetElementPath(nullptr, C)), name, rvmDefaulted, false);
        TPropertyInfo* info = PropertyInfo(row);
        if (info && LowerCase(info->ValueType) == "integer" && !FindAttribute(C, "defaultValue") &&
            LowerCase(name) == "id") {
          const AnsiString id = IdentifierFromCaption(T->GetText());
          SetPropertyCell(1, row, id);
          N->SetNodeValue(id);
        }
        ++PropertyRowIndex;
        SetPropertyRowCount(PropertyRowIndex);
      }
      continue;
    }
    if (AttributeIs(*this, C, "nodevalue", "true")) {
      MakePropertyRow(C, row, P, descriptionAt(GetElementPath(nullptr, C)), name, rvmDefaulted, true);
      continue;
    }

    // Element row: the description by the value's position in the master element.
    IXMLNode D;
    if (descriptionsOfP && i < descriptionsOfP->GetChildNodes()->GetCount())
      D = descriptionsOfP->GetChildNodes()->GetNodes(i);
    bool found = false, made = false;
    IXMLNode emptyNamesake;
    IXMLNodeList pChildren = P->GetChildNodes();
    for (int j = 0; j < pChildren->GetCount(); ++j) {
      const IXMLNode child = pChildren->GetNodes(j);
      if (child->GetNodeType() != ntElement || LowerCase(child->GetLocalName()) != LowerCase(name)) continue;
      if (child->IsTextElement()) {
        found = made = true;
        MakePropertyRow(C, row, child, D, name, rvmRead, false);
      } else if (child->HasChildNodes()) {
        found = true;
        IXMLNodeList grand = child->GetChildNodes();
        for (int k = 0; k < grand->GetCount(); ++k) {
          const IXMLNode F = grand->GetNodes(k);
          if (LowerCase(F->GetLocalName()) != "randomfile") continue;
          ConvertRandomFile(child, F);
          break;
        }
        // Converted, it reads as its text; anything else it holds keeps it read-only.
        MakePropertyRow(C, row, child, D, name, rvmRead, false);
        made = true;
      } else if (!emptyNamesake) {
        emptyNamesake = child;
      }
    }
    if (!found) {
      // An empty namesake read from the file is the value's element; none: a new one.
      IXMLNode N = emptyNamesake ? emptyNamesake : P->AddChild(name);
      MakePropertyRow(C, row, N, D, name, rvmDefaulted, false);
      made = true;
    }
    if (made) {
      ++PropertyRowIndex;
      SetPropertyRowCount(PropertyRowIndex);
    }
  }
}
