// The XML document object model the editor works on: a document, shared node handles and
// live node lists. Files are parsed by libxml2 (never fetching anything, never expanding
// external entities) into our own nodes, and written back by our own writer as UTF-8.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

// Every failure of the XML layer: a file that cannot be read or parsed, a refused edit, a
// failed save.
class EXMLDocError : public Exception { using Exception::Exception; };

// DOM node types with their DOM numbers.
enum TNodeType {
  ntReserved = 0,
  ntElement = 1,
  ntAttribute = 2,
  ntText = 3,
  ntCData = 4,
  ntEntityRef = 5,
  ntEntity = 6,
  ntProcessingInstr = 7,
  ntComment = 8,
  ntDocument = 9,
  ntDocType = 10,
  ntDocFragment = 11,
  ntNotation = 12
};

enum TXMLDocOption {
  doNodeAutoCreate,
  doNodeAutoIndent,  // appending an element to an element puts CR LF text nodes around it
  doAttrNull,
  doAutoPrefix,
  doNamespaceDecl,
  doAutoSave
};
using TXMLDocOptions = TSet<TXMLDocOption>;

// Deepest element nesting a loaded document may have (the document element is level 1).
constexpr int MaxXMLNestingDepth = 256;
// The longest text (one run of text, a CDATA section, a comment, an attribute value) and the
// longest name a loaded document may hold, in bytes. The writer refuses to save more, so every
// saved file loads again.
constexpr size_t MaxXMLTextLength = 10000000;
constexpr size_t MaxXMLNameLength = 50000;
// The most attributes one start tag of a loaded document may hold (namespace declarations and
// the defaults its document type gives the element count too): the parser takes time in the
// square of their number. Far beyond any real file.
constexpr size_t MaxXMLAttributes = 1000;
// Raises EXMLDocError, naming Source and the limit, for XML bytes with a start tag of more than
// MaxXMLAttributes attributes; a linear scan, for every reader of XML to call before it parses.
void CheckXMLAttributeCounts(std::string_view Bytes, const std::string& Source);
// The largest file a document is read from or saved to, in bytes. Reading counts what it reads
// (a file's stated size can be 0 and the data never end, as in /proc).
constexpr size_t MaxXMLFileSize = size_t(64) << 20;
// The longest piece of markup (a start tag with its attributes, a comment, a CDATA section, a
// processing instruction) as it stands in the file, escapes and all: the parser reads each whole
// before it goes on and refuses to hold 10,000,000 bytes at once, with a little of what
// follows. The writer refuses longer ones.
constexpr size_t MaxXMLMarkupLength = MaxXMLTextLength - 16384;

class TXMLNode;
class TXMLNodeList;
class TXMLDocument;

// A node handle. Handles are shared and keep their node (and its subtree) alive, also after
// the node was removed from its document. A null handle stands for "no node".
using IXMLNode = std::shared_ptr<TXMLNode>;
using IXMLNodeList = std::shared_ptr<TXMLNodeList>;

// A number that changes whenever a node of any document gains or loses a child: answers
// found by walking documents stay true while it stays the same (names never change).
uint64_t XMLStructureGeneration();

class TXMLNode : public std::enable_shared_from_this<TXMLNode> {
 public:
  // Nodes are made by a document (CreateElement, CreateNode, AddChild) or by loading.
  TXMLNode(TNodeType NodeType, std::string Name, std::string Value);
  ~TXMLNode();
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

  TNodeType GetNodeType() const { return FNodeType; }
  // The qualified name for elements and attributes ("p:name"), the target of a processing
  // instruction, "#text", "#cdata-section", "#comment" or "#document" for the others.
  std::string GetNodeName() const;
  // The name without its namespace prefix.
  std::string GetLocalName() const;
  std::string GetPrefix() const;
  const std::string& GetNamespaceURI() const { return FNamespaceURI; }

  // Element: its text, as Text. Other nodes: their character data (attribute value, text,
  // comment, processing-instruction data). The document node has none and refuses a value.
  std::string GetNodeValue();
  void SetNodeValue(const std::string& Value);

  // Element: the text of its single text or CDATA child. An element without children gets an
  // empty text child (reading and setting both do that); an element with any other content
  // raises EXMLDocError. Setting replaces the single text or CDATA child's data, so the
  // element is left with exactly one child. Other nodes: as NodeValue.
  std::string GetText();
  void SetText(const std::string& Value);
  // An element whose only child is one text node (a CDATA section does not count).
  bool IsTextElement() const;

  bool HasChildNodes() const { return !FChildren.empty(); }
  IXMLNodeList GetChildNodes();
  IXMLNodeList GetAttributeNodes();
  IXMLNode GetParentNode() const;
  IXMLNode GetFirstChild() const;
  IXMLNode GetLastChild() const;
  IXMLNode GetNextSibling() const;
  IXMLNode GetPreviousSibling() const;
  // The node's index among its parent's children, -1 without a parent.
  int GetIndex() const;
  // For walks over many nodes, which would otherwise copy a handle and a name per node: the
  // local name read in place (as GetLocalName gives it), the first child and the next sibling
  // without a handle (null when there is none). Valid while the node stays in its tree.
  std::string_view LocalNameView() const;
  TXMLNode* FirstChildNode() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
  TXMLNode* NextSiblingNode() const {
    return FParent && FIndex + 1 < FParent->FChildren.size() ? FParent->FChildren[FIndex + 1].get() : nullptr;
  }
  // Walks looking for a local name skip the subtrees that cannot hold it: every node keeps the
  // bits of the local names in its subtree (its own included), folded to ASCII lower case. The
  // bits may still claim a name the subtree lost, never miss one it holds. A walk asks with the
  // bits of the folded name it looks for; the empty name has none, so it skips nothing.
  static uint64_t LowerNameBits(std::string_view LowerName);
  bool MayHoldLowerName(uint64_t Bits) const { return (FSubtreeNames & Bits) == Bits; }

  // Attributes (elements only). Names are qualified names compared exactly; a missing
  // attribute reads as the empty text.
  bool HasAttribute(const std::string& Name) const;
  std::string GetAttribute(const std::string& Name) const;
  // Sets the value, adding the attribute at the end when the element has none of that name.
  void SetAttribute(const std::string& Name, const std::string& Value);
  void RemoveAttribute(const std::string& Name);
  IXMLNode GetAttributeNode(const std::string& Name) const;

  // Appends a new element named Name (at Index when Index >= 0) and returns it. In a document
  // with doNodeAutoIndent, appending to an element puts CR LF text nodes around it.
  IXMLNode AddChild(const std::string& Name, int Index = -1);
  // Appends an existing node, taking it out of where it was first. Returns the node.
  IXMLNode AppendChild(const IXMLNode& NewChild);
  // Inserts NewChild before RefChild (a child of this node), or appends it when RefChild is
  // null.
  IXMLNode InsertBefore(const IXMLNode& NewChild, const IXMLNode& RefChild);
  // Takes a child out; the returned handle keeps it (with its subtree) alive and readable.
  IXMLNode RemoveChild(const IXMLNode& Child);
  IXMLNode ReplaceChild(const IXMLNode& NewChild, const IXMLNode& OldChild);
  IXMLNode CloneNode(bool Deep) const;

  // The node written as XML text (no declaration, no added layout).
  std::string GetXML() const;

 private:
  friend class TXMLNodeList;
  friend class TXMLDocument;
  friend struct TXMLBuilder;
  friend struct TXMLWriter;

  void CheckCanHold(const IXMLNode& Child, const TXMLNode* Replacing = nullptr) const;
  void InsertAt(size_t Pos, const IXMLNode& Child);
  void Reindex(size_t From);
  void Detach();
  const TXMLNode* Root() const;
  bool AutoIndent() const;
  void AutoIndentAppend(const IXMLNode& Child);
  void SetAttributeNode(const IXMLNode& Attr);
  void NoteSubtreeNames(uint64_t Bits);

  TNodeType FNodeType;
  uint64_t FSubtreeNames = 0;  // see MayHoldLowerName
  std::string FName;   // qualified name (elements, attributes) or PI target
  std::string FValue;  // character data
  std::string FNamespaceURI;
  TXMLNode* FParent = nullptr;  // the parent owns its children; cleared when it goes
  size_t FIndex = 0;            // position in FParent->FChildren, kept by every change of it
  std::vector<IXMLNode> FChildren;
  std::vector<IXMLNode> FAttributes;
  TXMLDocOptions FOptions;  // document node only
};

// A live view of a node's children or attributes.
class TXMLNodeList {
 public:
  TXMLNodeList(IXMLNode Owner, bool Attributes) : FOwner(std::move(Owner)), FAttributes(Attributes) {}
  int GetCount() const { return static_cast<int>(Items().size()); }
  int Count() const { return GetCount(); }
  // Raises EXMLDocError for an index out of range.
  IXMLNode GetNodes(int Index) const;
  // First node whose name (qualified name, else local name) equals Name exactly; in a list of
  // children with doNodeAutoCreate a missing element is created.
  IXMLNode GetNodes(const std::string& Name) const;
  IXMLNode FindNode(const std::string& Name) const;
  IXMLNode First() const;
  IXMLNode Last() const;
  int IndexOf(const IXMLNode& Node) const;
  // Children lists only.
  int Add(const IXMLNode& Node);
  void Insert(int Index, const IXMLNode& Node);
  int Remove(const IXMLNode& Node);
  void Delete(int Index);
  void Clear();

 private:
  const std::vector<IXMLNode>& Items() const { return FAttributes ? FOwner->FAttributes : FOwner->FChildren; }
  IXMLNode FOwner;
  bool FAttributes;
};

// A document: inactive (no DOM document at all) or active with a document node. Loading
// detects the encoding (byte-order mark or declaration); all text in memory is UTF-8.
class TXMLDocument : public TObject {
 public:
  TXMLDocument();
  ~TXMLDocument() override;
  std::string ClassName() const override { return "TXMLDocument"; }

  bool GetActive() const { return FDocNode != nullptr; }
  // True makes an empty document when there is none; false drops the document.
  void SetActive(bool Value);
  // Inactive, or active without any child node (a declaration counts as a child).
  bool IsEmpty() const;
  void Clear() { SetActive(false); }

  TXMLDocOptions GetOptions() const { return FOptions; }
  void SetOptions(TXMLDocOptions Value);
  // On: an element that holds nothing but blanks keeps them as its text when loaded (a value
  // of blanks); off, as by default, they are dropped like the layout between elements.
  bool GetKeepBlankValues() const { return FKeepBlankValues; }
  void SetKeepBlankValues(bool Value) { FKeepBlankValues = Value; }
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }

  // Replace the document with the parsed file or bytes; on failure the document is left
  // inactive and EXMLDocError names the file and the line.
  void LoadFromFile(const std::string& FileName);
  // The file LoadFromFile read last (device and inode of what it opened), empty before.
  const TFileIdentity& GetFileIdentity() const { return FFileIdentity; }
  void LoadFromXML(std::string_view Bytes, const std::string& SourceName = "");
  // Writes the document as UTF-8 to a temporary file beside the target and renames it over
  // the target; on failure EXMLDocError is raised and the previous file is left as it was.
  void SaveToFile(const std::string& FileName);
  void SaveToFile() { SaveToFile(FFileName); }
  // The document as it would be saved.
  std::string SaveToXML() const;
  std::string GetXML() const { return SaveToXML(); }

  // The document node (activates the document).
  IXMLNode GetNode();
  IXMLNodeList GetChildNodes() { return GetNode()->GetChildNodes(); }
  IXMLNode GetDocumentElement() const;
  void SetDocumentElement(const IXMLNode& Element);
  IXMLNode CreateElement(const std::string& TagName, const std::string& NamespaceURI = "");
  IXMLNode CreateNode(const std::string& NameOrData, TNodeType NodeType = ntElement,
                      const std::string& AddlData = "");
  // Adds the document element (only one is allowed).
  IXMLNode AddChild(const std::string& TagName) { return GetNode()->AddChild(TagName); }

  // The XML declaration, a processing-instruction child "xml" of the document node. Setting
  // a part adds the declaration when there is none.
  std::string GetVersion() const;
  void SetVersion(const std::string& Value);
  std::string GetEncoding() const;
  void SetEncoding(const std::string& Value);
  std::string GetStandAlone() const;
  void SetStandAlone(const std::string& Value);

 private:
  IXMLNode Declaration() const;
  std::string DeclarationPart(const char* Name) const;
  void SetDeclarationPart(const char* Name, const std::string& Value);

  IXMLNode FDocNode;
  TXMLDocOptions FOptions;
  std::string FFileName;
  bool FKeepBlankValues = false;
  TFileIdentity FFileIdentity;
};

// Writes Node as XML text into Out (used by the document writer and GetXML).
void WriteXMLNode(const TXMLNode& Node, std::string& Out);
