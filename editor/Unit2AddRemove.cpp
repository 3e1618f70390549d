// Adding and removing the elements the master file lets a user repeat: the offer on the tool
// button and the tree's popup menu, the new item with its required elements, and the removal
// that renumbers the remaining occurrences.
#include "controls/AdvMenus.h"
#include "controls/AdvToolBtn.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"

namespace {

const char* const AddCaption = "Add Item";
const char* const RemoveCaption = "Remove Item";

// The first child element of a master element (none: nothing can be added below it).
IXMLNode FirstChildElement(const IXMLNode& M) {
  if (!M) return nullptr;
  for (IXMLNode c = M->GetFirstChild(); c; c = c->GetNextSibling())
    if (c->GetNodeType() == ntElement) return c;
  return nullptr;
}

}  // namespace

// ---- The offer -------------------------------------------------------------------------------------

IXMLNode TForm2::MasterOfTreeNode(const TTreeNode* Node) const {
  if (!Node || !xmlMasterFile->GetActive()) return nullptr;
  const IXMLNode masterDoc = xmlMasterFile->GetNode();
  TInfo* info = NodeInfo(Node);
  if (info && info->Node) return FindNodeByPath(masterDoc, GetElementPath(nullptr, info->Node));
  IXMLNode M = FindDescendantByName(masterDoc, Node->GetText());
  return M ? M : FindNodeByAttributeValue(masterDoc, "title", Node->GetText());
}

TForm2::TItemOffer TForm2::ItemOffer(const IXMLNode& E) const {
  TTreeNode* S = TreeView1->GetSelected();
  if (!S) return ioNone;
  const IXMLNode M = MasterOfTreeNode(S);
  // Adding needs a master element to take the new item's name from.
  const bool canAdd = HasAttributeValue(M, "addSubItems", "true") && FirstChildElement(M);
  if (!E) return canAdd ? ioAdd : ioNone;
  if (!M || M->GetAttributeNodes()->GetCount() == 0) return ioNone;
  auto bounds = [this](const IXMLNode& Container, Integer& Min, Integer& Max) {
    IXMLNode min = FindAttribute(Container, "min"), max = FindAttribute(Container, "max");
    if (!min || !max) return false;
    Min = StrToInt(min->GetNodeValue());
    Max = StrToInt(max->GetNodeValue());
    return true;
  };
  Integer min = 0, max = 0;
  if (HasAttributeValue(M, "addSubItems", "true")) {
    if (!canAdd) return ioNone;
    if (!bounds(M, min, max)) return ioAdd;
    const Integer n = S->GetCount();
    return min <= n && n < max ? ioAdd : ioNone;
  }
  const IXMLNode container = M->GetParentNode();
  if (HasAttributeValue(M, "multiple", "true") && container && container->GetNodeType() == ntElement &&
      HasAttributeValue(container, "addSubItems", "true")) {
    if (!bounds(container, min, max)) return ioRemove;
    const Integer p = S->GetParent() ? S->GetParent()->GetCount() : 0;
    return min < p && p <= max ? ioRemove : ioNone;
  }
  return ioNone;
}

void TForm2::UpdateItemButton(const IXMLNode& Element, Byte Active) {
  const TItemOffer offer = ItemOffer(Element);
  if (offer != ioNone) {
    btnAddRemoveItem->SetVisible(true);
    btnAddRemoveItem->SetCaption(offer == ioAdd ? AddCaption : RemoveCaption);
    btnAddRemoveItem->SetEnabled(Active == 1);
  }
  TTreeNode* S = TreeView1->GetSelected();
  SetDescriptionCaption((S ? S->GetText() : AnsiString()) + " Element Description");
}

void TForm2::UpdateItemPopup(const IXMLNode& Element, Integer X, Integer Y) {
  const TItemOffer offer = ItemOffer(Element);
  TTreeNode* S = TreeView1->GetSelected();
  SetDescriptionCaption((S ? S->GetText() : AnsiString()) + " Element Description");
  if (offer == ioNone) return;
  AddItem1->SetVisible(offer == ioAdd);
  RemoveItem1->SetVisible(offer == ioRemove);
  const TPoint at = TreeView1->ClientToScreen({X, Y});
  AdvPopupMenu1->Popup(at.X, at.Y);
}

void TForm2::TreeView1MouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbRight) return;
  // The popup is for the node under the pointer, the one the right press selected: after a
  // press that was refused, or one carried to another node, the selected node is another.
  TTreeNode* S = TreeView1->GetSelected();
  if (!S || TreeView1->GetNodeAt(X, Y) != S) return;
  TInfo* info = NodeInfo(S);
  if (info && info->Active == 1) UpdateItemPopup(info->Node, X, Y);
}

// ---- Adding ----------------------------------------------------------------------------------------

void TForm2::AddSubItem() {
  TTreeNode* S = TreeView1->GetSelected();
  TInfo* info = NodeInfo(S);
  if (!info || !xmlMasterFile->GetActive()) return;
  const IXMLNode masterDoc = xmlMasterFile->GetNode();
  const IXMLNode E = info->Node;
  const IXMLNode M = MasterOfTreeNode(S);
  const IXMLNode K = FirstChildElement(M);
  if (!K) return;

  if (E) {
    const IXMLNode N = E->AddChild(K->GetLocalName());
    const IXMLNode NM = FindNodeByPath(masterDoc, GetElementPath(nullptr, N));
    TInfo* record = NewElementInfo(1, N);
    record->InProject = 1;
    const AnsiString caption = NumberedCaption(NM ? ElementCaption(NM) : N->GetLocalName(), S->GetCount() + 1);
    TTreeNode* T = TreeView1->GetItems()->AddChildObject(S, caption, record);
    if (NM && NM->HasChildNodes()) AddRequiredChildren(NM->GetFirstChild(), N, T);
    return;
  }

  // A tree-only group: its items sit in the element of the group's master parent.
  const IXMLNode masterParent = M->GetParentNode();
  if (!masterParent || !xmlProjectFile->GetActive()) return;
  const IXMLNode P = FindNodeByPath(xmlProjectFile->GetNode(), GetElementPath(nullptr, masterParent));
  if (!P) return;
  const IXMLNode N = P->AddChild(K->GetLocalName());
  TInfo* record = NewElementInfo(1, N);
  record->InProject = 1;
  IXMLNode title = FindAttribute(K, "title");
  const AnsiString caption = NumberedCaption(title ? title->GetNodeValue() : N->GetLocalName(), S->GetCount() + 1);
  TreeView1->GetItems()->AddChildObject(S, caption, record);
}

void TForm2::AddRequiredChildren(const IXMLNode& C, const IXMLNode& N, TTreeNode* T) {
  for (IXMLNode c = C; c; c = c->GetNextSibling()) {
    if (c->GetNodeType() != ntElement) continue;
    if (!HasAttributeValue(c, "category", "true") || !HasAttributeValue(c, "mandatory", "required")) continue;
    const IXMLNode element = N->AddChild(c->GetLocalName());
    TInfo* record = NewElementInfo(0, element);
    record->InProject = 1;
    TTreeNode* node = TreeView1->GetItems()->AddChildObject(T, ElementCaption(c), record);
    // Only below an element made here: anything required deeper belongs to it.
    if (c->HasChildNodes()) AddRequiredChildren(c->GetFirstChild(), element, node);
  }
}

// ---- Removing --------------------------------------------------------------------------------------

void TForm2::RemoveSubItem() {
  TTreeNode* S = TreeView1->GetSelected();
  if (!S) return;
  // The tree frees a record its node still holds when the node goes: take the record off first,
  // with all it is needed for.
  std::unique_ptr<TInfo> R(NodeInfo(S));
  S->SetData(nullptr);
  const IXMLNode X = R ? R->Node : nullptr;
  const IXMLNode parent = X ? X->GetParentNode() : nullptr;
  const AnsiString path = X ? GetElementPath(nullptr, X) : AnsiString();
  TTreeNode* container = S->GetParent();

  // The selection goes to another occurrence, else to the container: never to an element of
  // another kind that happens to follow the occurrences.
  auto occurrence = [&](TTreeNode* n) {
    TInfo* info = NodeInfo(n);
    return info && info->Node && X && info->Node->GetParentNode() == parent &&
           GetElementPath(nullptr, info->Node) == path;
  };
  TTreeNode* next = nullptr;
  for (TTreeNode* n = S->GetNextSibling(); n && !next; n = n->GetNextSibling())
    if (occurrence(n)) next = n;
  for (TTreeNode* n = S->GetPrevSibling(); n && !next; n = n->GetPrevSibling())
    if (occurrence(n)) next = n;
  if (!next) next = container;
  if (next) TreeView1->SetSelected(next);

  if (S->GetFirstChild()) {
    DisposeElementInfos(S->GetFirstChild());
    S->DeleteChildren();
  }
  S->Delete();

  if (X && parent) parent->RemoveChild(X);
  if (X) {
    // The remaining occurrences are numbered 1, 2, ... again.
    const IXMLNode master = xmlMasterFile->GetActive() ? FindNodeByPath(xmlMasterFile->GetNode(), path) : nullptr;
    const AnsiString caption = master ? ElementCaption(master) : X->GetLocalName();
    Integer count = 0;
    for (TTreeNode* n = TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
      if (!occurrence(n)) continue;
      TInfo* info = NodeInfo(n);
      n->SetText(NumberedCaption(caption, ++count));
      if (info->Node->GetLocalName() == "CFGRANDOMFILE")
        if (IXMLNode id = FindAttribute(info->Node, "ID")) id->SetNodeValue(IdentifierFromCaption(n->GetText()));
    }
  }
  // A container left without items is switched off.
  if (container && !container->GetFirstChild())
    if (TInfo* info = NodeInfo(container)) info->Active = 0;
}

// ---- Commands --------------------------------------------------------------------------------------

void TForm2::btnAddRemoveItemClick(TObject*) {
  const AnsiString caption = btnAddRemoveItem->GetCaption();
  if (caption == AddCaption)
    AddSubItem();
  else if (caption == RemoveCaption)
    RemoveSubItem();
  if (TreeView1->CanFocus()) TreeView1->SetFocus();
  ShowSelectedElement(TreeView1);
  TTreeNode* S = TreeView1->GetSelected();
  SetDescriptionCaption((S ? S->GetText() : AnsiString()) + " Element Description");
}

void TForm2::AddItem1Click(TObject*) {
  AddSubItem();
  ShowSelectedElement(TreeView1);
  TTreeNode* S = TreeView1->GetSelected();
  SetDescriptionCaption((S ? S->GetText() : AnsiString()) + " Element Description");
}

void TForm2::RemoveItem1Click(TObject*) {
  RemoveSubItem();
  ShowSelectedElement(TreeView1);
  TTreeNode* S = TreeView1->GetSelected();
  SetDescriptionCaption((S ? S->GetText() : AnsiString()) + " Element Description");
}
