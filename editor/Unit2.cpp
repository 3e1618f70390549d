#include "editor/Unit2.h"

#include "editor/PasswordCodec.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "editor/forms/FormResources.h"

namespace {

// The same options for all four documents, so that elements the editor appends are laid out
// alike whichever document they land in.
const TXMLDocOptions DocumentOptions = {doNodeAutoCreate, doNodeAutoIndent, doAttrNull, doAutoPrefix,
                                        doNamespaceDecl};

std::unique_ptr<TXMLDocument> NewDocument() {
  auto doc = std::make_unique<TXMLDocument>();
  doc->SetOptions(DocumentOptions);
  return doc;
}

// The depth-first walk over Node, its descendants, its following siblings and theirs, in
// document order; stops at the first node for which Match is true.
template <typename Pred>
IXMLNode WalkFrom(IXMLNode Node, const Pred& Match) {
  for (; Node; Node = Node->GetNextSibling()) {
    if (Match(Node)) return Node;
    if (Node->HasChildNodes()) {
      if (IXMLNode found = WalkFrom(Node->GetFirstChild(), Match)) return found;
    }
  }
  return nullptr;
}

// WalkFrom over raw nodes for a local name, for the walks that visit a whole document: no
// handle is copied per node, and no subtree that cannot hold the name is entered.
template <typename Pred>
TXMLNode* WalkNodesFrom(TXMLNode* Node, uint64_t NameBits, const Pred& Match) {
  for (; Node; Node = Node->NextSiblingNode()) {
    if (!Node->MayHoldLowerName(NameBits)) continue;
    if (Match(*Node)) return Node;
    if (TXMLNode* child = Node->FirstChildNode())
      if (TXMLNode* found = WalkNodesFrom(child, NameBits, Match)) return found;
  }
  return nullptr;
}

// Name is lower case already; names compare as LowerCase compares them (ASCII letters only).
bool SameLowerName(std::string_view Name, std::string_view LowerName) {
  if (Name.size() != LowerName.size()) return false;
  for (size_t i = 0; i < Name.size(); ++i) {
    char c = Name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != LowerName[i]) return false;
  }
  return true;
}

}  // namespace

TForm2::TForm2(TComponent* AOwner)
    : TForm(AOwner),
      xmlMasterFile(NewDocument()),
      xmlDescriptionsFile(NewDocument()),
      xmlProjectFile(NewDocument()),
      xmlModifiedProject(NewDocument()) {
  CreateForm2Resource(this);
  TreeView1->OnDeletion = [this](TObject* Sender, TTreeNode* Node) { TreeView1Deletion(Sender, Node); };
}

std::unique_ptr<TXMLDocument> TForm2::NewProjectDocument() { return NewDocument(); }

TForm2::~TForm2() {
  // A report on its way is posted before the window goes.
  WaitForErrorReports();
  // The tree view goes with the form's components and tells nobody about its nodes then.
  if (TreeView1) DisposeElementInfos(TreeView1->GetItems()->GetFirstNode());
  // The row records belong to the form, not to the grid.
  if (AdvStringGrid1) ClearPropertyGrid();
}

// ---- Loaders ----------------------------------------------------------------------------------

namespace {

// Values written by hand as CDATA (<A><![CDATA[a<b]]></A>) or with a comment among their text
// are the same values as plain text: made plain text here, so that they show, edit and save as
// values (escaped) instead of being left out of the next save. Elements with element children
// keep their content.
void MergeValueText(TXMLNode* E) {
  bool text = false, other = false, element = false;
  for (TXMLNode* c = E->FirstChildNode(); c; c = c->NextSiblingNode()) {
    switch (c->GetNodeType()) {
      case ntElement: element = true; break;
      case ntText: break;
      case ntCData: text = true; break;
      case ntComment:
      case ntProcessingInstr: other = true; break;
      default: element = true;
    }
  }
  if (element) {
    for (TXMLNode* c = E->FirstChildNode(); c; c = c->NextSiblingNode())
      if (c->GetNodeType() == ntElement) MergeValueText(c);
    return;
  }
  if (!text && !other) return;
  AnsiString value;
  bool hasText = false;
  for (TXMLNode* c = E->FirstChildNode(); c; c = c->NextSiblingNode())
    if (c->GetNodeType() == ntText || c->GetNodeType() == ntCData) {
      value += c->GetNodeValue();
      hasText = true;
    }
  // An element holding only a comment stays as it is: it has no value to keep.
  if (!hasText) return;
  const IXMLNode self = E->shared_from_this();
  while (self->HasChildNodes()) self->RemoveChild(self->GetFirstChild());
  self->SetText(value);
}

}  // namespace

bool TForm2::LoadDocument(TXMLDocument& Document, const AnsiString& Name, const std::string* Text) {
  AnsiString reason;
  try {
    if (Text) {
      Document.LoadFromXML(*Text, Name);
      Document.SetFileName(Name);
    } else {
      Document.LoadFromFile(Name);
    }
    return true;
  } catch (const std::bad_alloc&) {
    reason = "There is not enough memory to read it.";
  } catch (const std::exception& E) {
    reason = E.what();
  }
  RefuseDocument(Document, Name, reason);
  return false;
}

void TForm2::RefuseDocument(TXMLDocument& Document, const AnsiString& Name, const AnsiString& Reason) {
  Document.Clear();
  // The reason under the message: what the parser refused and where, why the file could not be
  // read at all, or what in it cannot serve.
  ShowMessage("File " + Name + " cannot be loaded!" + (Reason.empty() ? AnsiString() : "\r\n" + Reason));
}

bool TForm2::LoadProjectDocument(TXMLDocument& Document, const AnsiString& Name, const std::string* Text) {
  // A value of blanks is a value: dropped, its element would be written as empty and lost.
  Document.SetKeepBlankValues(true);
  if (!LoadDocument(Document, Name, Text)) return false;
  if (IXMLNode root = Document.GetDocumentElement()) MergeValueText(root.get());
  return true;
}

bool TForm2::LoadMasterDocument(TXMLDocument& Document, const AnsiString& Name) {
  if (!LoadDocument(Document, Name)) return false;
  // Its counts make tree nodes and project elements: one past any bound would take the memory
  // of the machine before the tree showed.
  const AnsiString fault = MasterCountFault(Document.GetNode());
  if (fault.empty()) return true;
  RefuseDocument(Document, Name, fault);
  return false;
}

void TForm2::LoadMasterFile(const AnsiString& Name) { LoadMasterDocument(*xmlMasterFile, Name); }

void TForm2::LoadDescriptionsFile(const AnsiString& Name) { LoadDocument(*xmlDescriptionsFile, Name); }

void TForm2::LoadProjectFile(const AnsiString& Name) {
  if (LoadProjectDocument(*xmlProjectFile, Name)) {
    Connection1PasswordEdited = 0;
    Connection2PasswordEdited = 0;
  }
}

// ---- Element paths and lookups ----------------------------------------------------------------

AnsiString TForm2::GetElementPath(const IXMLNode& DocumentNode, const IXMLNode& Node) const {
  AnsiString path;
  // A node outside DocumentNode gets its path within its own document: the walk also ends at
  // any document node, never climbing past it.
  for (IXMLNode n = Node; n && n != DocumentNode && n->GetNodeType() != ntDocument; n = n->GetParentNode())
    path = n->GetLocalName() + "/" + path;
  return path;
}

IXMLNode TForm2::FindInSiblingsByName(const IXMLNode& Node, const AnsiString& Name) const {
  const AnsiString name = LowerCase(Name);
  TXMLNode* found = WalkNodesFrom(Node.get(), TXMLNode::LowerNameBits(name),
                                  [&](const TXMLNode& n) { return SameLowerName(n.LocalNameView(), name); });
  return found ? found->shared_from_this() : nullptr;
}

IXMLNode TForm2::FindDescendantByName(const IXMLNode& Node, const AnsiString& Name) const {
  if (!Node || !Node->HasChildNodes()) return nullptr;
  return FindInSiblingsByName(Node->GetFirstChild(), Name);
}

IXMLNode TForm2::FindChildByName(const IXMLNode& Parent, const AnsiString& Name) const {
  if (!Parent) return nullptr;
  for (IXMLNode C = Parent->GetFirstChild(); C; C = C->GetNextSibling())
    if (C->GetNodeType() == ntElement && SameText(C->GetLocalName(), Name)) return C;
  return nullptr;
}

IXMLNode TForm2::FindAttribute(const IXMLNode& Element, const AnsiString& Name) const {
  if (!Element || Element->GetNodeType() != ntElement) return nullptr;
  const AnsiString name = LowerCase(Name);
  IXMLNodeList attrs = Element->GetAttributeNodes();
  for (int i = 0; i < attrs->GetCount(); ++i) {
    IXMLNode a = attrs->GetNodes(i);
    if (LowerCase(a->GetLocalName()) == name) return a;
  }
  return nullptr;
}

IXMLNode TForm2::FindNodeByPath(const IXMLNode& StartNode, const AnsiString& Path) const {
  if (FPathLookupsOn && FPathLookupsGeneration != XMLStructureGeneration()) {
    FPathLookups.clear();
    FPathLookupsGeneration = XMLStructureGeneration();
  }
  IXMLNode node = StartNode;
  size_t from = 0;
  for (;;) {
    const size_t slash = Path.find('/', from);
    const AnsiString name = Path.substr(from, slash == AnsiString::npos ? AnsiString::npos : slash - from);
    if (FPathLookupsOn) {
      auto key = std::make_pair(StartNode, LowerCase(Path.substr(0, slash)));
      auto it = FPathLookups.find(key);
      if (it != FPathLookups.end()) {
        node = it->second;
      } else {
        node = FindDescendantByName(node, name);
        FPathLookups.emplace(std::move(key), node);
      }
    } else {
      node = FindDescendantByName(node, name);
    }
    if (!node || slash == AnsiString::npos || slash + 1 == Path.size()) return node;
    from = slash + 1;
  }
}

namespace {

// The walk of FindNodeByExactPath: Prefix is the path of Node's parent. Only a node whose own
// path begins Path can hold a match, so nothing else is entered, and the first match in
// document order is the one a walk of every node would find.
IXMLNode WalkExactPath(IXMLNode Node, const AnsiString& Prefix, const AnsiString& Path) {
  for (; Node; Node = Node->GetNextSibling()) {
    const bool isDocument = Node->GetNodeType() == ntDocument;
    const AnsiString own = isDocument ? AnsiString() : Prefix + LowerCase(Node->GetLocalName()) + "/";
    if (!isDocument && own == Path) return Node;
    if (Node->HasChildNodes() && Path.compare(0, own.size(), own) == 0)
      if (IXMLNode found = WalkExactPath(Node->GetFirstChild(), own, Path)) return found;
  }
  return nullptr;
}

}  // namespace

IXMLNode TForm2::FindNodeByExactPath(const IXMLNode& StartNode, const AnsiString& Path) const {
  if (!StartNode) return nullptr;
  return WalkExactPath(StartNode, LowerCase(GetElementPath(nullptr, StartNode->GetParentNode())), LowerCase(Path));
}

IXMLNode TForm2::FindNodeByAttributeValue(const IXMLNode& StartNode, const AnsiString& AttrName,
                                          const AnsiString& Value) const {
  const AnsiString name = LowerCase(AttrName), value = LowerCase(Value);
  return WalkFrom(StartNode, [&](const IXMLNode& n) {
    if (n->GetNodeType() != ntElement) return false;
    IXMLNodeList attrs = n->GetAttributeNodes();
    for (int i = 0; i < attrs->GetCount(); ++i) {
      IXMLNode a = attrs->GetNodes(i);
      if (LowerCase(a->GetLocalName()) == name && LowerCase(a->GetNodeValue()) == value) return true;
    }
    return false;
  });
}

AnsiString TForm2::DescriptionByPath(const AnsiString& Path) const {
  if (xmlDescriptionsFile->GetActive()) {
    IXMLNode node = FindNodeByPath(xmlDescriptionsFile->GetNode(), Path);
    if (IXMLNode attr = FindAttribute(node, "description")) return attr->GetNodeValue();
  }
  return DefaultDescription;
}

AnsiString TForm2::GetDescription(const IXMLNode& MasterNode) const {
  return DescriptionByPath(GetElementPath(nullptr, MasterNode));
}

// ---- Password cells ---------------------------------------------------------------------------

Byte TForm2::PasswordEditedFor(const AnsiString& NodeCaption) const {
  return NodeCaption == "Connection1" ? Connection1PasswordEdited : Connection2PasswordEdited;
}

AnsiString TForm2::PropertyCellText(Integer ACol, const AnsiString& RowCaption, const AnsiString& NodeCaption,
                                    const AnsiString& Text) const {
  return PasswordCellText(ACol, RowCaption, PasswordEditedFor(NodeCaption) != 0, Text);
}

AnsiString TForm2::PasswordCellText(Integer ACol, const AnsiString& RowCaption, bool Edited, const AnsiString& Text) {
  if (ACol != 1 || RowCaption != "Password") return Text;
  if (Edited || Text.empty()) return Text;
  AnsiString plain;
  return PasswordCodec::DecipherPassword(Text, plain) ? plain : Text;
}

Byte TForm2::TakeHexByte(AnsiString& S) const { return PasswordCodec::TakeHexByte(S); }
