// The element tree: one node for every master element with category "true" that the project
// holds or that the master file declares mandatory, repeated elements once per occurrence.
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"

#include <unordered_set>

#include "platform/core/SysUtils.h"

namespace {

// The one kept copy of a description text; never freed, so a node may outlive its form.
const AnsiString& SharedDescription(const AnsiString& Text) {
  static auto& Texts = *new std::unordered_set<AnsiString>;
  return *Texts.insert(Text).first;
}

}  // namespace

TInfo* TForm2::NewElementInfo(Byte Active, const IXMLNode& Node, const AnsiString& Description) const {
  TInfo* info = new TInfo(SharedDescription(Description));
  info->Active = Active;
  info->InProject = 0;
  info->Node = Node;
  return info;
}

void TForm2::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == TreeView1) TreeView1 = nullptr;
  if (Operation == opRemove && AComponent == AdvStringGrid1) AdvStringGrid1 = nullptr;
}

void TForm2::TreeView1Deletion(TObject* Sender, TTreeNode* Node) {
  (void)Sender;
  // The index may now point at a freed node: the lookups scan the tree from here on.
  FTreeNodesByPath.clear();
  FTreeIndexed = false;
  delete NodeInfo(Node);
  Node->SetData(nullptr);
}

void TForm2::BuildElementTree() {
  if (!TreeView1 || xmlMasterFile->IsEmpty() || xmlProjectFile->IsEmpty()) return;
  IXMLNode master = xmlMasterFile->GetDocumentElement();
  if (!master) return;
  TTreeNodes* items = TreeView1->GetItems();
  // Nodes made before this build are not in the index, so it serves only a tree built from
  // empty; otherwise the lookups scan.
  FTreeNodesByPath.clear();
  FMasterFacts.clear();
  FTreeIndexed = items->GetCount() == 0;
  FPathLookupsOn = true;
  FPathLookups.clear();
  FPathLookupsGeneration = XMLStructureGeneration();
  FProjectNamesOn = true;
  FProjectNames.clear();
  FProjectNamesGeneration = XMLStructureGeneration() - 1;  // counted at the first lookup
  auto done = [&] {
    FTreeNodesByPath.clear();
    FMasterFacts.clear();
    FTreeIndexed = false;
    FPathLookupsOn = false;
    FPathLookups.clear();
    FProjectNamesOn = false;
    FProjectNames.clear();
    items->EndUpdate();
  };
  items->BeginUpdate();
  try {
    AddRootElement(master);
  } catch (...) {
    done();
    throw;
  }
  done();
}

const TForm2::TMasterFacts& TForm2::MasterFacts(const IXMLNode& M) const {
  auto [it, added] = FMasterFacts.try_emplace(M);
  TMasterFacts& f = it->second;
  if (added) {
    f.Caption = ElementCaption(M);
    f.Path = GetElementPath(nullptr, M);
    f.LowerPath = LowerCase(f.Path);
    f.Category = HasAttributeValue(M, "category", "true");
    f.Multiple = HasAttributeValue(M, "multiple", "true");
    f.Mandatory = IsMandatoryElement(M);
  }
  return f;
}

const AnsiString& TForm2::MasterDescription(const IXMLNode& M) const {
  const TMasterFacts& f = MasterFacts(M);
  if (!f.Description) FMasterFacts[M].Description = GetDescription(M);
  return *f.Description;
}

void TForm2::IndexTreeNode(TTreeNode* Node, const IXMLNode& Element, const AnsiString* Key) {
  if (!FTreeIndexed || !Element) return;
  // Nodes are made in tree order, so the last one made for a path is the last in the tree.
  if (Key) FTreeNodesByPath[*Key] = Node;
  else FTreeNodesByPath[LowerCase(GetElementPath(xmlProjectFile->GetNode(), Element))] = Node;
}

TTreeNode* TForm2::AddInfoNode(TTreeNode* Parent, const AnsiString& Caption, const IXMLNode& Element,
                               Byte InProject, const AnsiString& Description, const AnsiString* IndexKey) {
  TInfo* info = NewElementInfo(InProject, Element, Description);
  info->InProject = InProject;
  TTreeNode* node = TreeView1->GetItems()->AddChildObject(Parent, Caption, info);
  IndexTreeNode(node, Element, IndexKey);
  return node;
}

void TForm2::AddRootElement(const IXMLNode& MasterElement) {
  const AnsiString caption =
      HasAttributeValue(MasterElement, "category", "true") ? ElementCaption(MasterElement) : AnsiString();
  IXMLNode projectDoc = xmlProjectFile->GetNode();
  IXMLNode element = FindNodeByPath(projectDoc, GetElementPath(nullptr, MasterElement));
  Byte inProject = 1;
  if (!element) {
    element = AddProjectChild(projectDoc, MasterElement->GetLocalName());
    inProject = 0;
  }
  TInfo* info = NewElementInfo(1, element, GetDescription(MasterElement));
  info->InProject = inProject;
  IndexTreeNode(TreeView1->GetItems()->AddObject(nullptr, caption, info), element);
  if (MasterElement->HasChildNodes()) AddElementNodes(MasterElement->GetFirstChild());
}

bool TForm2::ProjectMayHoldPath(const AnsiString& Path) const {
  if (!FProjectNamesOn) return true;
  if (FProjectNamesGeneration != XMLStructureGeneration()) {
    // A change the build did not make: every element is counted again, without recursion.
    FProjectNames.clear();
    std::vector<TXMLNode*> pending{xmlProjectFile->GetNode().get()};
    while (!pending.empty()) {
      TXMLNode* n = pending.back();
      pending.pop_back();
      for (TXMLNode* c = n->FirstChildNode(); c; c = c->NextSiblingNode())
        if (c->GetNodeType() == ntElement) {
          ++FProjectNames[LowerCase(AnsiString(c->LocalNameView()))];
          pending.push_back(c);
        }
    }
    FProjectNamesGeneration = XMLStructureGeneration();
  }
  for (size_t from = 0; from < Path.size();) {
    size_t slash = Path.find('/', from);
    if (slash == AnsiString::npos) slash = Path.size();
    if (slash > from && !FProjectNames.count(LowerCase(Path.substr(from, slash - from)))) return false;
    from = slash + 1;
  }
  return true;
}

IXMLNode TForm2::AddProjectChild(const IXMLNode& Parent, const AnsiString& Name) const {
  const bool counted = FProjectNamesOn && FProjectNamesGeneration == XMLStructureGeneration();
  IXMLNode element = Parent->AddChild(Name);
  if (counted) {
    ++FProjectNames[LowerCase(Name)];
    FProjectNamesGeneration = XMLStructureGeneration();
  }
  return element;
}

IXMLNode TForm2::LookUpProjectElement(const AnsiString& Path) const {
  // A name the project lacks: neither walk below could find an element.
  if (!ProjectMayHoldPath(Path)) return nullptr;
  IXMLNode projectDoc = xmlProjectFile->GetNode();
  IXMLNode e = FindNodeByPath(projectDoc, Path);
  // The first element of each name may lie at another depth than the path says; an element at
  // exactly the path is the one the tree can show, so it is preferred.
  if (!e || !SameElementPath(GetElementPath(projectDoc, e), Path)) {
    if (IXMLNode exact = FindNodeByExactPath(projectDoc, Path)) e = exact;
  }
  return e;
}

// Each node made for a master element with a project element gets M's subtree built right
// away, while it is the last node with M's path; a node without an element has none (its
// children would otherwise be hung under an older node of the same path).
void TForm2::AddElementNodes(const IXMLNode& FirstMaster) {
  for (IXMLNode M = FirstMaster; M; M = M->GetNextSibling()) {
    IXMLNode masterParent = M->GetParentNode();
    TTreeNode* P = masterParent ? FindTreeNodeByPath(masterParent) : nullptr;
    if (!P) return;

    const TMasterFacts& facts = MasterFacts(M);
    const AnsiString& caption = facts.Caption;
    const AnsiString& path = facts.Path;
    const bool isCategory = facts.Category;
    const bool isMultiple = facts.Multiple;
    auto buildSubtree = [&] {
      if (M->HasChildNodes()) AddElementNodes(M->GetFirstChild());
    };

    IXMLNode E = isCategory ? LookUpProjectElement(path) : nullptr;
    if (E) {
      Byte inProject = 1;
      TInfo* R = NodeInfo(P);
      IXMLNode parentElement = R ? R->Node : nullptr;
      E = ResolveOccurrence(E, parentElement, M, inProject);
      if (!parentElement || E->GetParentNode() != parentElement) continue;  // not under this parent
      const AnsiString& description = MasterDescription(M);
      if (isMultiple) {
        // The occurrences are siblings of one local name: they share their lower-case path.
        const AnsiString key = FTreeIndexed ? LowerCase(GetElementPath(xmlProjectFile->GetNode(), E)) : AnsiString();
        Integer j = 0;
        for (const IXMLNode& occurrence : ElementOccurrences(E)) {
          AddInfoNode(P, NumberedCaption(caption, ++j), occurrence, inProject, description, &key);
          buildSubtree();
        }
      } else {
        AddInfoNode(P, caption, E, inProject, description);
        buildSubtree();
      }
      continue;
    }

    if (!facts.Mandatory) continue;
    const bool numbered = isMultiple && FindAttribute(M, "default");
    const Integer count = MandatoryNodeCount(M);
    const bool createsElement = CreatesProjectElement(M);
    const AnsiString description = GetDescription(M);
    for (Integer i = 1; i <= count; ++i) {
      IXMLNode element;
      if (createsElement) {
        TInfo* R = NodeInfo(P);
        if (R && R->Node) element = AddProjectChild(R->Node, M->GetLocalName());
      }
      TTreeNode* node = AddInfoNode(P, numbered ? NumberedCaption(caption, i) : caption, element, 0, description);
      if (element) buildSubtree();
      else if (!isMultiple && HasAttributeValue(M, "treeonly", "true")) AddTreeOnlyOccurrences(M, node);
    }
  }
}

void TForm2::AddTreeOnlyOccurrences(const IXMLNode& M, TTreeNode* GroupNode) {
  TInfo* group = NodeInfo(GroupNode);
  IXMLNode projectDoc = xmlProjectFile->GetNode();
  for (IXMLNode D = M->GetFirstChild(); D; D = D->GetNextSibling()) {
    if (!HasAttributeValue(D, "category", "true") || !HasAttributeValue(D, "multiple", "true")) continue;
    IXMLNode home = FindNodeByPath(projectDoc, GetElementPath(nullptr, M->GetParentNode()));
    // The entries at their own path: one of that name nested in another element is none of them.
    IXMLNode first = FindChildByName(home, D->GetLocalName());
    if (!first) continue;
    group->InProject = 1;
    IXMLNode title = FindAttribute(D, "title");
    const AnsiString description = GetDescription(D);
    Integer j = 0;
    for (const IXMLNode& occurrence : ElementOccurrences(first)) {
      AnsiString caption = title ? title->GetNodeValue() : occurrence->GetLocalName();
      AddInfoNode(GroupNode, NumberedCaption(caption, ++j), occurrence, 1, description);
    }
  }
}

TTreeNode* TForm2::FindTreeNodeByPath(const IXMLNode& MasterNode) const {
  if (!TreeView1 || !MasterNode) return nullptr;
  if (FTreeIndexed) {
    auto it = FTreeNodesByPath.find(MasterFacts(MasterNode).LowerPath);
    return it == FTreeNodesByPath.end() ? nullptr : it->second;
  }
  const AnsiString masterPath = GetElementPath(nullptr, MasterNode);
  IXMLNode projectDoc = xmlProjectFile->GetNode();
  TTreeNode* found = nullptr;
  for (TTreeNode* n = TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
    TInfo* info = NodeInfo(n);
    if (info && info->Node && SameElementPath(GetElementPath(projectDoc, info->Node), masterPath)) found = n;
  }
  return found;
}

void TForm2::ApplyOptionsActivation() {
  if (!TreeView1) return;
  TTreeNode* root = TreeView1->GetItems()->GetFirstNode();
  for (TTreeNode* n = root; n; n = n->GetNext()) {
    TInfo* info = NodeInfo(n);
    if (!info) continue;
    const AnsiString parentCaption = n->GetParent() ? n->GetParent()->GetText() : AnsiString();
    info->Active = DerivedActive(n == root, n->GetText(), parentCaption, info->InProject);
  }
}

void TForm2::DisposeElementInfos(TTreeNode* Node) {
  for (TTreeNode* n = Node; n; n = n->GetNextSibling()) {
    TInfo* info = NodeInfo(n);
    if (!info) return;
    if (TTreeNode* child = n->GetFirstChild()) DisposeElementInfos(child);
    delete info;
    n->SetData(nullptr);
  }
}
