// The main window of the editor: its project documents, the element paths that tie them
// together, and the logic behind its element tree and property grid.
//
// The window itself (form resource, tree view, grids, panels) is added when the framework
// layer is there; until then TForm2 holds the document logic and can be made headless.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/xml/XMLDoc.h"

// The record behind every element-tree node.
struct TInfo {
  Byte Active = 0;
  Byte InProject = 0;
  IXMLNode Node;  // the project element; none for a tree-only element the project lacks
  AnsiString Description;
};

class TForm2 : public TObject {
 public:
  TForm2();
  ~TForm2() override;
  std::string ClassName() const override { return "TForm2"; }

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

  // ---- Element tree records ---------------------------------------------------------------
  TInfo* NewElementInfo(Byte Active, const IXMLNode& Node) const;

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
  // The occurrences of a repeated project element: it and the element siblings after it with the
  // same local name, up to the first element of another name (text and comments between are passed
  // over), so that nothing after the run is taken for an occurrence.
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

 private:
  bool LoadDocument(TXMLDocument& Document, const AnsiString& Name);
};
