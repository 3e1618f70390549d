// Nodes, node lists and the document object; parsing is in XMLLoad.cpp, writing in XMLWrite.cpp.
#include "platform/xml/XMLDoc.h"

#include "platform/xml/XMLInternal.h"

#include <libxml/tree.h>

#include <algorithm>
#include <atomic>

namespace {

// Keeps an XML tree editable through shared handles: parents own their children through shared
// pointers, while each child holds a plain back pointer and its own index. Edits that move a node
// run in a fixed order: check that it may be held, detach it from its old parent, then insert it,
// so a refused edit leaves both trees as they were. Detaching and inserting renumber the siblings
// behind the change and advance one process-wide counter. Node lists store only their owner and
// read its vectors on each call. Document options reach the nodes through the document node at the
// root of the tree.
const char* const CRLF = "\r\n";

void CheckName(const std::string& Name, const char* What) {
  // xmlValidateQName returns 0 for a valid name, and its second argument 0 refuses blanks around
  // the name. The empty test comes first and gives the same error.
  if (Name.empty() || xmlValidateQName(reinterpret_cast<const xmlChar*>(Name.c_str()), 0) != 0)
    throw EXMLDocError(std::string("\"") + Name + "\" is not a valid " + What + " name");
}

IXMLNode NewText(const std::string& Value) { return std::make_shared<TXMLNode>(ntText, std::string(), Value); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TXMLNode

TXMLNode::TXMLNode(TNodeType NodeType, std::string Name, std::string Value)
    : FNodeType(NodeType), FName(std::move(Name)), FValue(std::move(Value)) {
  FSubtreeNames = LowerNameBits(LocalNameView());
}

// Builds a small set signature for a name, so that the signatures of a whole subtree can be merged
// with OR. Different names may share bits, so a match means "perhaps" and a missing bit means
// "certainly not".
uint64_t TXMLNode::LowerNameBits(std::string_view Name) {
  if (Name.empty()) return 0;
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the name folded to ASCII lower case
  for (char c : Name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // Only the low twelve bits are used below, so higher bits are mixed into them first.
  h ^= h >> 29;
  // Two six-bit fields of the hash each pick one of 64 bits. Fields of 5 and 9 give 0x20 | 0x200 =
  // 0x220; equal fields leave a single bit set.
  return (uint64_t{1} << (h & 63)) | (uint64_t{1} << ((h >> 6) & 63));
}

// Ancestors hold the bits of their descendants already, so the climb stops at the first that
// has them all.
void TXMLNode::NoteSubtreeNames(uint64_t Bits) {
  // Bits of 0, as text and comment nodes have, end the loop at once. Stopping early is right only
  // while every insertion passes its bits upward, so a child must not be linked in without this
  // call.
  for (TXMLNode* n = this; n && (n->FSubtreeNames & Bits) != Bits; n = n->FParent) n->FSubtreeNames |= Bits;
}

TXMLNode::~TXMLNode() {
  // Children that someone still holds become free-standing nodes.
  for (auto& child : FChildren) child->FParent = nullptr;
}

std::string TXMLNode::GetNodeName() const {
  switch (FNodeType) {
    case ntText: return "#text";
    case ntCData: return "#cdata-section";
    case ntComment: return "#comment";
    case ntDocument: return "#document";
    case ntDocFragment: return "#document-fragment";
    default: return FName;
  }
}

std::string TXMLNode::GetLocalName() const {
  switch (FNodeType) {
    case ntElement:
    case ntAttribute: {
      size_t colon = FName.find(':');
      return colon == std::string::npos ? FName : FName.substr(colon + 1);
    }
    case ntProcessingInstr:
    case ntEntityRef: return FName;
    default: return std::string();
  }
}

std::string TXMLNode::GetPrefix() const {
  if (FNodeType != ntElement && FNodeType != ntAttribute) return std::string();
  size_t colon = FName.find(':');
  return colon == std::string::npos ? std::string() : FName.substr(0, colon);
}

std::string TXMLNode::GetNodeValue() {
  switch (FNodeType) {
    // Elements go from here to GetText, and all other types go from GetText to here. Both sides
    // must split on ntElement in the same way, or the two would call each other without end.
    case ntElement: return GetText();
    case ntDocument:
    case ntDocFragment: return std::string();
    default: return FValue;
  }
}

void TXMLNode::SetNodeValue(const std::string& Value) {
  switch (FNodeType) {
    case ntElement: SetText(Value); break;
    case ntDocument:
    case ntDocFragment: throw EXMLDocError("A document node holds no value");
    default: FValue = Value;
  }
}

std::string TXMLNode::GetText() {
  if (FNodeType != ntElement) return GetNodeValue();
  if (FChildren.empty()) {
    // Reading an element without children changes the tree: HasChildNodes turns true and the
    // structure generation moves on. Code that walks or caches the structure must expect this from
    // a plain read.
    InsertAt(0, NewText(std::string()));
    return std::string();
  }
  if (FChildren.size() == 1 && (FChildren[0]->FNodeType == ntText || FChildren[0]->FNodeType == ntCData))
    return FChildren[0]->FValue;
  throw EXMLDocError("Element \"" + FName + "\" does not contain a single text node");
}

void TXMLNode::SetText(const std::string& Value) {
  if (FNodeType != ntElement) {
    SetNodeValue(Value);
    return;
  }
  if (FChildren.empty()) {
    InsertAt(0, NewText(Value));
    return;
  }
  if (FChildren.size() == 1 && (FChildren[0]->FNodeType == ntText || FChildren[0]->FNodeType == ntCData)) {
    // The existing text node is kept and only its data changes, so handles to it see the new text
    // and the structure generation stays the same.
    FChildren[0]->FValue = Value;
    return;
  }
  throw EXMLDocError("Element \"" + FName + "\" does not contain a single text node");
}

bool TXMLNode::IsTextElement() const {
  return FNodeType == ntElement && FChildren.size() == 1 && FChildren[0]->FNodeType == ntText;
}

// The list takes a shared handle to this node, so it stays usable after the node has left its
// document. shared_from_this needs a node already owned by a shared_ptr, which is why nodes are
// made with make_shared.
IXMLNodeList TXMLNode::GetChildNodes() { return std::make_shared<TXMLNodeList>(shared_from_this(), false); }

IXMLNodeList TXMLNode::GetAttributeNodes() { return std::make_shared<TXMLNodeList>(shared_from_this(), true); }

IXMLNode TXMLNode::GetParentNode() const { return FParent ? FParent->shared_from_this() : IXMLNode(); }

// Must agree with GetLocalName: the subtree bits are built from this view, while list lookups
// compare the copied name. A difference would let a walk skip a subtree that holds the name.
std::string_view TXMLNode::LocalNameView() const {
  switch (FNodeType) {
    case ntElement:
    case ntAttribute: {
      // The view is taken before cutting, so substr yields a view into FName. FName.substr would
      // make a temporary string, and a view of that would dangle on return.
      const std::string_view name = FName;
      const size_t colon = name.find(':');
      return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    case ntProcessingInstr:
    case ntEntityRef: return FName;
    default: return {};
  }
}

IXMLNode TXMLNode::GetFirstChild() const { return FChildren.empty() ? IXMLNode() : FChildren.front(); }

IXMLNode TXMLNode::GetLastChild() const { return FChildren.empty() ? IXMLNode() : FChildren.back(); }

// A node without a parent has FIndex 0, just like a first child, so the parent pointer has to
// decide.
int TXMLNode::GetIndex() const { return FParent ? static_cast<int>(FIndex) : -1; }

IXMLNode TXMLNode::GetNextSibling() const {
  if (!FParent || FIndex + 1 >= FParent->FChildren.size()) return IXMLNode();
  return FParent->FChildren[FIndex + 1];
}

IXMLNode TXMLNode::GetPreviousSibling() const {
  if (!FParent || FIndex == 0) return IXMLNode();
  return FParent->FChildren[FIndex - 1];
}

IXMLNode TXMLNode::GetAttributeNode(const std::string& Name) const {
  for (const auto& a : FAttributes)
    if (a->FName == Name) return a;
  return IXMLNode();
}

bool TXMLNode::HasAttribute(const std::string& Name) const { return GetAttributeNode(Name) != nullptr; }

std::string TXMLNode::GetAttribute(const std::string& Name) const {
  IXMLNode a = GetAttributeNode(Name);
  return a ? a->FValue : std::string();
}

void TXMLNode::SetAttribute(const std::string& Name, const std::string& Value) {
  if (FNodeType != ntElement) throw EXMLDocError("Only elements have attributes");
  if (IXMLNode a = GetAttributeNode(Name)) {
    // Writing into the existing node keeps the attribute's place in the order and lets handles to
    // it see the new value.
    a->FValue = Value;
    return;
  }
  CheckName(Name, "attribute");
  // The new attribute node gets no parent pointer: attributes are not children, so GetParentNode
  // gives null for it and GetIndex gives -1.
  FAttributes.push_back(std::make_shared<TXMLNode>(ntAttribute, Name, Value));
}

// A node of the same name is replaced in its own position, so the list gains no second attribute
// of that name. Handles to the replaced node keep it with its old value. Attr must not be null;
// TXMLNodeList::Add checks that before calling.
void TXMLNode::SetAttributeNode(const IXMLNode& Attr) {
  for (auto& a : FAttributes)
    if (a->FName == Attr->FName) {
      a = Attr;
      return;
    }
  FAttributes.push_back(Attr);
}

void TXMLNode::RemoveAttribute(const std::string& Name) {
  std::erase_if(FAttributes, [&](const IXMLNode& a) { return a->FName == Name; });
}

const TXMLNode* TXMLNode::Root() const {
  const TXMLNode* n = this;
  while (n->FParent) n = n->FParent;
  return n;
}

// Only the root's options count, so an element in a detached subtree or a fragment is never
// indented. The ntElement test also keeps line breaks out of the document node, which may not hold
// text.
bool TXMLNode::AutoIndent() const {
  const TXMLNode* root = Root();
  return FNodeType == ntElement && root->FNodeType == ntDocument && root->FOptions.Contains(doNodeAutoIndent);
}

// Throws without having changed anything, so callers run it before Detach. Replacing names a child
// that is about to leave, and it matters only for the rule of one document element.
void TXMLNode::CheckCanHold(const IXMLNode& Child, const TXMLNode* Replacing) const {
  if (!Child) throw EXMLDocError("No node given");
  if (FNodeType != ntElement && FNodeType != ntDocument && FNodeType != ntDocFragment)
    throw EXMLDocError("A " + GetNodeName() + " node cannot hold child nodes");
  switch (Child->FNodeType) {
    case ntDocument:
    case ntAttribute:
    case ntDocType:
    case ntEntity:
    case ntNotation: throw EXMLDocError("A " + Child->GetNodeName() + " node cannot be a child node");
    default: break;
  }
  // The climb starts at this node, so it refuses both the node itself and its ancestors. Otherwise
  // the tree would become a ring: Root would never end, and the shared handles would keep each
  // other alive.
  for (const TXMLNode* n = this; n; n = n->FParent)
    if (n == Child.get()) throw EXMLDocError("A node cannot be put inside itself");
  if (FNodeType == ntDocument) {
    if (Child->FNodeType == ntText || Child->FNodeType == ntCData || Child->FNodeType == ntEntityRef)
      throw EXMLDocError("A document cannot hold text outside its document element");
    // Child itself is passed over so that the document element can be moved within its own
    // document, and Replacing so that it can be exchanged for another one.
    if (Child->FNodeType == ntElement)
      for (const auto& c : FChildren)
        if (c->FNodeType == ntElement && c != Child && c.get() != Replacing) throw EXMLDocError("The document already has a document element");
  }
}

namespace {
// Counts insertions and removals of children; moving a node adds two, one for Detach and one for
// InsertAt. Changes to values or attributes do not move it. Relaxed order keeps the count exact
// across threads but does not make other threads' node changes visible.
std::atomic<uint64_t> StructureGeneration{0};
void StructureChanged() { StructureGeneration.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t XMLStructureGeneration() { return StructureGeneration.load(std::memory_order_relaxed); }

void TXMLNode::Detach() {
  if (!FParent) return;
  TXMLNode* parent = FParent;
  size_t at = FIndex;
  IXMLNode keep = parent->FChildren[at];  // the caller holds a handle too; keep us alive across the erase
  FParent = nullptr;
  FIndex = 0;
  parent->FChildren.erase(parent->FChildren.begin() + static_cast<std::ptrdiff_t>(at));
  // Only the siblings behind the gap have moved, so renumbering starts at the gap. Every index
  // must be right again before the next edit, because Detach and the sibling getters use FIndex
  // directly.
  parent->Reindex(at);
  StructureChanged();
}

void TXMLNode::Reindex(size_t From) {
  for (size_t i = From; i < FChildren.size(); ++i) FChildren[i]->FIndex = i;
}

// Does no checks of its own: Child must be allowed here and must have no parent, or its old parent
// would go on listing it. A position past the end is cut to the end, so 99 among three children
// inserts at 3.
void TXMLNode::InsertAt(size_t Pos, const IXMLNode& Child) {
  Child->FParent = this;
  NoteSubtreeNames(Child->FSubtreeNames);
  Pos = std::min(Pos, FChildren.size());
  FChildren.insert(FChildren.begin() + static_cast<std::ptrdiff_t>(Pos), Child);
  Reindex(Pos);
  StructureChanged();
}

// Only the first element appended to an empty parent gets a line break before it; later ones use
// the break that follows their predecessor. Appending a and then b gives CRLF, a, CRLF, b, CRLF.
void TXMLNode::AutoIndentAppend(const IXMLNode& Child) {
  bool indent = Child->FNodeType == ntElement && AutoIndent();
  if (indent && FChildren.empty()) InsertAt(0, NewText(CRLF));
  InsertAt(FChildren.size(), Child);
  if (indent) InsertAt(FChildren.size(), NewText(CRLF));
}

IXMLNode TXMLNode::AddChild(const std::string& Name, int Index) {
  CheckName(Name, "element");
  IXMLNode child = std::make_shared<TXMLNode>(ntElement, Name, std::string());
  CheckCanHold(child);
  // An explicit index inserts just the element, with no line breaks even when auto-indent is on.
  if (Index >= 0) InsertAt(static_cast<size_t>(Index), child);
  else AutoIndentAppend(child);
  return child;
}

IXMLNode TXMLNode::AppendChild(const IXMLNode& NewChild) {
  CheckCanHold(NewChild);
  // The copy keeps the node alive even if NewChild refers to the very slot in a child vector that
  // Detach erases.
  IXMLNode keep = NewChild;
  keep->Detach();
  AutoIndentAppend(keep);
  return keep;
}

IXMLNode TXMLNode::InsertBefore(const IXMLNode& NewChild, const IXMLNode& RefChild) {
  if (!RefChild) return AppendChild(NewChild);
  if (RefChild->FParent != this) throw EXMLDocError("The reference node is not a child of this node");
  CheckCanHold(NewChild);
  // Has to return before Detach: once detached, the reference node would report index -1, which
  // turns into a huge position and would send the node to the end.
  if (NewChild == RefChild) return NewChild;
  IXMLNode keep = NewChild;
  keep->Detach();
  // The index is read after Detach because taking out an earlier sibling shifts it. Putting A
  // before C in A B C first leaves B C, where C is at 1, and the result is B A C.
  InsertAt(static_cast<size_t>(RefChild->GetIndex()), keep);
  return keep;
}

IXMLNode TXMLNode::RemoveChild(const IXMLNode& Child) {
  if (!Child || Child->FParent != this) throw EXMLDocError("The node is not a child of this node");
  IXMLNode keep = Child;
  keep->Detach();
  return keep;
}

IXMLNode TXMLNode::ReplaceChild(const IXMLNode& NewChild, const IXMLNode& OldChild) {
  if (!OldChild || OldChild->FParent != this) throw EXMLDocError("The node is not a child of this node");
  if (NewChild == OldChild) return OldChild;
  CheckCanHold(NewChild, OldChild.get());
  IXMLNode keepNew = NewChild;
  IXMLNode keepOld = OldChild;
  keepNew->Detach();
  // Read after the new node has left and before the old one does. Replacing C by A in A B C leaves
  // B C, so the position is 1 and the result is B A.
  size_t pos = static_cast<size_t>(keepOld->GetIndex());
  keepOld->Detach();
  InsertAt(pos, keepNew);
  return keepOld;
}

// The copy has no parent and shares no nodes with the original. Attributes are always copied,
// children only when Deep. Going through InsertAt sets the parent pointers, indexes and subtree
// bits of the copy, and also advances the structure generation for each copied child.
IXMLNode TXMLNode::CloneNode(bool Deep) const {
  auto copy = std::make_shared<TXMLNode>(FNodeType, FName, FValue);
  copy->FNamespaceURI = FNamespaceURI;
  copy->FOptions = FOptions;
  for (const auto& a : FAttributes) copy->FAttributes.push_back(a->CloneNode(false));
  if (Deep)
    for (const auto& c : FChildren) copy->InsertAt(copy->FChildren.size(), c->CloneNode(true));
  return copy;
}

std::string TXMLNode::GetXML() const {
  std::string out;
  WriteXMLNode(*this, out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// TXMLNodeList

IXMLNode TXMLNodeList::GetNodes(int Index) const {
  const auto& items = Items();
  if (Index < 0 || Index >= static_cast<int>(items.size()))
    throw EXMLDocError("List index out of bounds (" + std::to_string(Index) + ")");
  return items[static_cast<size_t>(Index)];
}

// Two passes make an exact qualified name win over a local match that stands earlier. With
// children "p:item" and "item", looking for "item" gives the second; if only "p:item" is there,
// the second pass finds it.
IXMLNode TXMLNodeList::FindNode(const std::string& Name) const {
  for (const auto& n : Items())
    if (n->FName == Name && (n->FNodeType == ntElement || n->FNodeType == ntAttribute)) return n;
  for (const auto& n : Items())
    if ((n->FNodeType == ntElement || n->FNodeType == ntAttribute) && n->GetLocalName() == Name) return n;
  return IXMLNode();
}

// A lookup by name can therefore edit the document, and it raises an error if the name is invalid
// or the owner cannot hold the element. FindNode searches in the same way without creating
// anything. Owners outside a document and attribute lists give null on a miss.
IXMLNode TXMLNodeList::GetNodes(const std::string& Name) const {
  IXMLNode found = FindNode(Name);
  if (found || FAttributes) return found;
  const TXMLNode* root = FOwner->Root();
  if (root->FNodeType == ntDocument && root->FOptions.Contains(doNodeAutoCreate)) return FOwner->AddChild(Name);
  return found;
}

IXMLNode TXMLNodeList::First() const { return Items().empty() ? IXMLNode() : Items().front(); }

IXMLNode TXMLNodeList::Last() const { return Items().empty() ? IXMLNode() : Items().back(); }

// Compares handles, not content, so an equal clone is not found.
int TXMLNodeList::IndexOf(const IXMLNode& Node) const {
  const auto& items = Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == Node) return static_cast<int>(i);
  return -1;
}

int TXMLNodeList::Add(const IXMLNode& Node) {
  if (FAttributes) {
    if (!Node || Node->FNodeType != ntAttribute) throw EXMLDocError("Only attributes go into an attribute list");
    FOwner->SetAttributeNode(Node);
    return IndexOf(Node);
  }
  FOwner->AppendChild(Node);
  // The node need not be last, since auto-indent may put a line break after it: added to an empty
  // element, it ends up at index 1 of three.
  return IndexOf(Node);
}

void TXMLNodeList::Insert(int Index, const IXMLNode& Node) {
  if (FAttributes || Index < 0 || Index >= GetCount()) {
    Add(Node);
    return;
  }
  // The target is the node now at Index, not the number itself. If Node comes from an earlier
  // place in the same list, it ends up at Index - 1.
  FOwner->InsertBefore(Node, GetNodes(Index));
}

// Returns the index the node had, or -1 without an error when it is not in the list.
int TXMLNodeList::Remove(const IXMLNode& Node) {
  int i = IndexOf(Node);
  if (i >= 0) Delete(i);
  return i;
}

void TXMLNodeList::Delete(int Index) {
  // Fetched for both kinds of list, because this call raises the error for a bad index before the
  // erase below uses it.
  IXMLNode n = GetNodes(Index);
  if (FAttributes) FOwner->FAttributes.erase(FOwner->FAttributes.begin() + Index);
  else FOwner->RemoveChild(n);
}

// Deletes from the back, so no remaining sibling has to be renumbered.
void TXMLNodeList::Clear() {
  while (GetCount() > 0) Delete(GetCount() - 1);
}

// ---------------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() : FOptions{doNodeAutoCreate, doAttrNull, doAutoPrefix, doNamespaceDecl} {}

TXMLDocument::~TXMLDocument() = default;

// Activating an active document keeps its content. Deactivating only drops the document's own
// handle: nodes held elsewhere survive, and the node destructor clears the parent pointers of the
// top-level ones.
void TXMLDocument::SetActive(bool Value) {
  if (Value && !FDocNode) {
    FDocNode = std::make_shared<TXMLNode>(ntDocument, std::string(), std::string());
    // Nodes find the options by climbing to the document node and cannot reach this object, so the
    // copy there has to follow FOptions; SetOptions does the same for a live document.
    FDocNode->FOptions = FOptions;
  } else if (!Value) {
    FDocNode.reset();
  }
}

bool TXMLDocument::IsEmpty() const { return !FDocNode || FDocNode->FChildren.empty(); }

void TXMLDocument::SetOptions(TXMLDocOptions Value) {
  FOptions = Value;
  if (FDocNode) FDocNode->FOptions = Value;
}

IXMLNode TXMLDocument::GetNode() {
  SetActive(true);
  return FDocNode;
}

IXMLNode TXMLDocument::GetDocumentElement() const {
  if (!FDocNode) return IXMLNode();
  // The declaration, comments or processing instructions may stand before the element, so the
  // first child is not enough.
  for (const auto& c : FDocNode->FChildren)
    if (c->FNodeType == ntElement) return c;
  return IXMLNode();
}

void TXMLDocument::SetDocumentElement(const IXMLNode& Element) {
  if (!Element || Element->FNodeType != ntElement) throw EXMLDocError("The document element must be an element");
  IXMLNode doc = GetNode();
  // Replacing keeps the element's place among comments and instructions. Appending while the old
  // element is still there would be refused as a second document element.
  if (IXMLNode old = GetDocumentElement()) doc->ReplaceChild(Element, old);
  else doc->AppendChild(Element);
}

IXMLNode TXMLDocument::CreateElement(const std::string& TagName, const std::string& NamespaceURI) {
  CheckName(TagName, "element");
  auto node = std::make_shared<TXMLNode>(ntElement, TagName, std::string());
  node->FNamespaceURI = NamespaceURI;
  return node;
}

// The type decides what the two strings mean. For text, CDATA and comments the first is the data
// and the second is ignored; otherwise the first is the name and AddlData is the namespace URI,
// attribute value or instruction data. A fragment uses neither. The node is returned without a
// parent.
IXMLNode TXMLDocument::CreateNode(const std::string& NameOrData, TNodeType NodeType, const std::string& AddlData) {
  switch (NodeType) {
    case ntElement: return CreateElement(NameOrData, AddlData);
    case ntAttribute:
      CheckName(NameOrData, "attribute");
      return std::make_shared<TXMLNode>(ntAttribute, NameOrData, AddlData);
    case ntText:
    case ntCData:
    case ntComment: return std::make_shared<TXMLNode>(NodeType, std::string(), NameOrData);
    case ntProcessingInstr: {
      std::string lower = NameOrData;
      // Folded so that "XML" and "Xml" are refused along with "xml", which CheckName would accept
      // as a name.
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (lower == "xml") throw EXMLDocError("The XML declaration is set through Version and Encoding");
      CheckName(NameOrData, "processing instruction");
      return std::make_shared<TXMLNode>(ntProcessingInstr, NameOrData, AddlData);
    }
    case ntDocFragment: return std::make_shared<TXMLNode>(ntDocFragment, std::string(), std::string());
    default: throw EXMLDocError("Nodes of type " + std::to_string(NodeType) + " cannot be created");
  }
}

IXMLNode TXMLDocument::Declaration() const {
  if (!FDocNode) return IXMLNode();
  for (const auto& c : FDocNode->FChildren)
    if (c->FNodeType == ntProcessingInstr && c->FName == "xml") return c;
  return IXMLNode();
}

// Looks for Name as a whole word followed by = and a quoted value. In version="1.0"
// encoding="UTF-8", encoding is found at 14, the opening quote is at 23 and the closing one at 29,
// so five characters from 24 are returned. A hit that does not fit is passed over and the search
// goes on; with none left, the result is empty.
std::string XMLDeclarationPart(const std::string& Data, const std::string& Name) {
  size_t pos = 0;
  while ((pos = Data.find(Name, pos)) != std::string::npos) {
    bool startsWord = pos == 0 || Data[pos - 1] == ' ' || Data[pos - 1] == '\t';
    size_t p = pos + Name.size();
    while (p < Data.size() && (Data[p] == ' ' || Data[p] == '\t')) ++p;
    if (startsWord && p < Data.size() && Data[p] == '=') {
      ++p;
      while (p < Data.size() && (Data[p] == ' ' || Data[p] == '\t')) ++p;
      if (p < Data.size() && (Data[p] == '"' || Data[p] == '\'')) {
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind.
        size_t end = Data.find(Data[p], p + 1);
        if (end != std::string::npos) return Data.substr(p + 1, end - p - 1);
      }
    }
    pos += Name.size();
  }
  return std::string();
}

std::string TXMLDocument::DeclarationPart(const char* Name) const {
  IXMLNode decl = Declaration();
  return decl ? XMLDeclarationPart(decl->FValue, Name) : std::string();
}

// Reads all three parts, changes one and writes the whole declaration anew, because XML fixes
// their order. An empty encoding or standalone drops that part, while an empty version becomes
// 1.0. Anything else in the old declaration is lost.
void TXMLDocument::SetDeclarationPart(const char* Name, const std::string& Value) {
  std::string version = DeclarationPart("version");
  std::string encoding = DeclarationPart("encoding");
  std::string standalone = DeclarationPart("standalone");
  std::string key = Name;
  if (key == "version") version = Value;
  else if (key == "encoding") encoding = Value;
  else standalone = Value;
  // Checked before GetNode is called, so a refused value neither activates the document nor adds a
  // declaration. These characters could end the quoted value early or break the markup.
  for (const std::string* part : {&version, &encoding, &standalone})
    if (part->find_first_of("\"<>&") != std::string::npos)
      throw EXMLDocError("\"" + *part + "\" is not a valid declaration value");
  std::string data = "version=\"" + (version.empty() ? std::string("1.0") : version) + "\"";
  if (!encoding.empty()) data += " encoding=\"" + encoding + "\"";
  if (!standalone.empty()) data += " standalone=\"" + standalone + "\"";
  IXMLNode decl = Declaration();
  if (!decl) {
    decl = std::make_shared<TXMLNode>(ntProcessingInstr, "xml", std::string());
    // XML allows the declaration only at the very start, so it goes in front of all other
    // children.
    GetNode()->InsertAt(0, decl);
  }
  decl->FValue = data;
}

std::string TXMLDocument::GetVersion() const { return DeclarationPart("version"); }
void TXMLDocument::SetVersion(const std::string& Value) { SetDeclarationPart("version", Value); }
std::string TXMLDocument::GetEncoding() const { return DeclarationPart("encoding"); }
void TXMLDocument::SetEncoding(const std::string& Value) { SetDeclarationPart("encoding", Value); }
std::string TXMLDocument::GetStandAlone() const { return DeclarationPart("standalone"); }
void TXMLDocument::SetStandAlone(const std::string& Value) { SetDeclarationPart("standalone", Value); }
