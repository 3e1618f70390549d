// The main window of the editor: its project documents, the element paths that tie them
// together, and the logic behind its element tree and property grid.
//
// The form resource (panels, grids, menus) comes with the main window; until then TForm2
// makes its element tree itself and never shows a window, so tests can create it headless.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/xml/XMLDoc.h"

class TAdvStringGrid;

// The record behind every element-tree node.
struct TInfo {
  Byte Active = 0;
  Byte InProject = 0;
  IXMLNode Node;  // the project element; none for a tree-only element the project lacks
  AnsiString Description;
};

// The record behind each value row of the property grid, hung on the row's value cell.
struct TPropertyInfo : public TObject {
  std::string ClassName() const override { return "TPropertyInfo"; }
  IXMLNode Node;  // the element, attribute or selected element that holds the value
  AnsiString ValueType;
  AnsiString Description;
  AnsiString Lookup;
};

// How the row procedure takes a value: as the project holds it, or as the master's default
// written into the project.
enum TRowValueMode { rvmRead, rvmDefaulted };

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* AOwner);
  ~TForm2() override;
  std::string ClassName() const override { return "TForm2"; }

  // The element tree; its nodes carry TInfo records as their data.
  TTreeView* TreeView1 = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The property grid: column 0 the caption, column 1 the value.
  TAdvStringGrid* AdvStringGrid1 = nullptr;

  // ---- Project documents ----------------------------------------------------------------
  std::unique_ptr<TXMLDocument> xmlMasterFile;
  std::unique_ptr<TXMLDocument> xmlDescriptionsFile;
  std::unique_ptr<TXMLDocument> xmlProjectFile;
  std::unique_ptr<TXMLDocument> xmlModifiedProject;

  AnsiString MasterFileName;
  AnsiString DescriptionsFileName;
  AnsiString ProjectFileName;
  AnsiString DefaultDescription;

  // A connection's password was typed since the project was loaded or created.
  Byte Connection1PasswordEdited = 0;
  Byte Connection2PasswordEdited = 0;

  // Each loader takes the name as given (a bare name is resolved against the current folder);
  // a file that cannot be loaded is reported and leaves its document empty.
  void LoadMasterFile(const AnsiString& Name);
  void LoadDescriptionsFile(const AnsiString& Name);
  void LoadProjectFile(const AnsiString& Name);

  // ---- Element paths and lookups (names compared with ASCII letters folded) -------------
  AnsiString GetElementPath(const IXMLNode& DocumentNode, const IXMLNode& Node) const;
  IXMLNode FindDescendantByName(const IXMLNode& Node, const AnsiString& Name) const;
  IXMLNode FindInSiblingsByName(const IXMLNode& Node, const AnsiString& Name) const;
  IXMLNode FindAttribute(const IXMLNode& Element, const AnsiString& Name) const;
  IXMLNode FindNodeByPath(const IXMLNode& StartNode, const AnsiString& Path) const;
  IXMLNode FindNodeByExactPath(const IXMLNode& StartNode, const AnsiString& Path) const;
  IXMLNode FindNodeByAttributeValue(const IXMLNode& StartNode, const AnsiString& AttrName,
                                    const AnsiString& Value) const;

  // The help text of the master element (or value) at Path, else DefaultDescription.
  AnsiString DescriptionByPath(const AnsiString& Path) const;
  AnsiString GetDescription(const IXMLNode& MasterNode) const;

  // ---- Element tree ------------------------------------------------------------------------
  TInfo* NewElementInfo(Byte Active, const IXMLNode& Node) const;
  static TInfo* NodeInfo(const TTreeNode* Node) { return Node ? static_cast<TInfo*>(Node->GetData()) : nullptr; }

  // Builds the tree from the master file and the project (nothing when either is empty);
  // missing mandatory elements are added to the project on the way.
  void BuildElementTree();
  void AddRootElement(const IXMLNode& MasterElement);
  // The nodes of a master element, its following siblings and their descendants.
  void AddElementNodes(const IXMLNode& FirstMaster);
  // The last tree node (in tree order) whose project element has the master node's path
  // (ASCII case ignored, so a project spelt in other case still gets its subtrees).
  TTreeNode* FindTreeNodeByPath(const IXMLNode& MasterNode) const;
  // Every node's Active flag as it stands after a build.
  void ApplyOptionsActivation();
  // Frees the records of Node, its following siblings and all their descendants (stopping at
  // the first node without one) and clears the nodes' data, so none points at a freed record.
  void DisposeElementInfos(TTreeNode* Node);

  // ---- Element tree decisions (what the tree builder asks of the master and the project) --
  // The element's attribute of that name (found without regard to case) holds exactly Value.
  bool HasAttributeValue(const IXMLNode& Element, const AnsiString& Name, const AnsiString& Value) const;
  // Tree caption of a master element: its title, else its local name.
  AnsiString ElementCaption(const IXMLNode& MasterNode) const;
  // The caption of the j-th occurrence of a repeated element, numbered from 1.
  static AnsiString NumberedCaption(const AnsiString& Caption, Integer Number);
  // A tree element that gets its node even when the project lacks it.
  bool IsMandatoryElement(const IXMLNode& MasterNode) const;
  // Whether a node made for a missing element also gets an element in the project.
  bool CreatesProjectElement(const IXMLNode& MasterNode) const;
  // How many nodes a missing mandatory element gets: its `default` for a multiple element
  // (none below 1; 1 when the text is not a whole number), otherwise 1.
  Integer MandatoryNodeCount(const IXMLNode& MasterNode) const;
  // A `min` or `max` bound; a text that is not a whole number counts as absent.
  std::optional<Integer> ReadCountBound(const IXMLNode& MasterNode, const AnsiString& Name) const;
  // The occurrences of a repeated project element: it and every element sibling after it with the
  // same local name (ASCII case ignored). Elements of other names are no occurrences, and an
  // occurrence after one of them still counts, so that it keeps its node and is saved.
  std::vector<IXMLNode> ElementOccurrences(const IXMLNode& First) const;
  // A project element E found for master element M under the tree node whose element is
  // ParentElement: when E lies under another element of ParentElement's name (another occurrence
  // of a repeated parent), the element of that name below ParentElement is taken instead, or for a
  // "required" M a new one is appended there (InProject becomes 0). Returns the element to use.
  IXMLNode ResolveOccurrence(const IXMLNode& E, const IXMLNode& ParentElement, const IXMLNode& M,
                             Byte& InProject) const;
  // Paths of tree nodes and master elements agree without regard to ASCII case, as every other
  // name comparison does.
  static bool SameElementPath(const AnsiString& A, const AnsiString& B);
  // The Active flag derived after a build: the root keeps 1, a node captioned "options" (any
  // case) or a direct child of one is 1, any other node is Active when it was found in the project.
  static Byte DerivedActive(bool IsRoot, const AnsiString& Caption, const AnsiString& ParentCaption,
                            Byte InProject);

  // ---- Password cells ---------------------------------------------------------------------
  // The flag that applies under a tree node: exactly "Connection1" gives the first, every other
  // caption the second.
  Byte PasswordEditedFor(const AnsiString& NodeCaption) const;
  // The text a property cell shows for Text: the value cell of the row captioned exactly
  // "Password" shows the deciphered password unless it was typed since loading; every other
  // cell, and a text that does not decipher, shows Text as it is.
  AnsiString PropertyCellText(Integer ACol, const AnsiString& RowCaption, const AnsiString& NodeCaption,
                              const AnsiString& Text) const;
  Byte TakeHexByte(AnsiString& S) const;

  // ---- Property rows (Unit2Rows.cpp) ---------------------------------------------------------
  // The row the next value row of a fill is written to.
  Integer PropertyRowIndex = 0;
  TPropertyInfo* NewPropertyInfo(const IXMLNode& Node) const;
  // Releases every row record; leaves one empty row without records or cell properties.
  void ClearPropertyGrid();
  // The rows of First, its following siblings and all their descendants, in master order.
  void AddNestedPropertyRows(const IXMLNode& First);
  void SetPropertyRowCount(Integer Value);
  Integer GetPropertyRowCount() const;
  // Writes a cell; a "Password" value cell shows the deciphered password (PropertyCellText).
  void SetPropertyCell(Integer ACol, Integer ARow, const AnsiString& Text);
  // The row procedure: caption, record, description, value type, lookup and value of row Row
  // for master element M and value node N; DescriptionNode may be none. Advance raises
  // PropertyRowIndex and RowCount after the row.
  void MakePropertyRow(const IXMLNode& M, Integer Row, const IXMLNode& N, const IXMLNode& DescriptionNode,
                       const AnsiString& CaptionFallback, TRowValueMode Mode, bool Advance);
  // The default of a value of master element M whose record has ValueType.
  AnsiString DefaultPropertyValue(const IXMLNode& M, const AnsiString& ValueType) const;
  TPropertyInfo* PropertyInfo(Integer ARow) const;

  // ---- Save-time validation (Unit2Validate.cpp) ---------------------------------------------
  // Text followed by one CR LF and message per problem of Node's sibling list and below.
  AnsiString ValidateProject(TTreeNode* Node, const AnsiString& Text) const;

 private:
  bool LoadDocument(TXMLDocument& Document, const AnsiString& Name);
  // One tree node under Parent for a master element: caption, record and description.
  TTreeNode* AddInfoNode(TTreeNode* Parent, const AnsiString& Caption, const IXMLNode& Element, Byte InProject,
                         const AnsiString& Description);
  // The project element for master element M: its path looked up from the project's document
  // node, preferring an element that lies at exactly that path.
  IXMLNode LookUpProjectElement(const AnsiString& Path) const;
  // The occurrences of a tree-only group's repeated children (a step of AddElementNodes).
  void AddTreeOnlyOccurrences(const IXMLNode& M, TTreeNode* GroupNode);
  // A node whose record is still set when it is deleted frees it.
  void TreeView1Deletion(TObject* Sender, TTreeNode* Node);
};
