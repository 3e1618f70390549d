// The main window of the editor: its project documents, the element paths that tie them
// together, and the logic behind its element tree and property grid.
//
// The layout comes from the form resource (editor/forms/Unit2Form.cpp), built by the constructor;
// the window is shown only by the program, so tests create and drive it headless.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Process.h"
#include "platform/core/Types.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/xml/XMLDoc.h"

class TAdvStringGrid;
class TAdvDockPanel;
class TAdvToolBar;
class TAdvToolBarButton;
class TAdvToolBarOfficeStyler;
class TCustomAdvPanel;
class TAdvPanel;
class TAdvPanelStyler;
class TAdvMainMenu;
class TAdvPopupMenu;
class TAdvMenuOfficeStyler;
class TAdvToolButton;
class TRTFLabel;
class TImgButton;
class TImageList;
class TSplitter;
class TPanel;
class TCheckBox;
class TStatusBar;
class TMenuItem;
class TOpenDialog;
class TSaveDialog;
class THistoryFiles;
class TCanvas;
enum TEditorType : Byte;

// The record behind every element-tree node. A project may have millions of nodes and a master
// element few description texts, so the nodes of one text share it: each text is kept once for
// the life of the program.
struct TInfo {
  explicit TInfo(const AnsiString& SharedDescription) : Description(SharedDescription) {}
  Byte Active = 0;
  Byte InProject = 0;
  IXMLNode Node;  // the project element; none for a tree-only element the project lacks
  const AnsiString& Description;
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

  // ---- Components of the form (made by the form resource) ------------------------------------
  TAdvDockPanel* AdvDockPanel1 = nullptr;
  TAdvToolBar* AdvToolBar1 = nullptr;
  TAdvToolBarButton* advBtnNew = nullptr;
  TAdvToolBarButton* advBtnOpen = nullptr;
  TAdvToolBarButton* advButtonSave = nullptr;
  TAdvPanel* AdvPanel6 = nullptr;  // everything between toolbar and status bar
  TAdvPanel* AdvPanel1 = nullptr;  // holds the element tree
  TSplitter* Splitter1 = nullptr;
  TPanel* Panel1 = nullptr;        // the right area
  TAdvPanel* AdvPanel3 = nullptr;  // element description
  TAdvPanel* AdvPanel2 = nullptr;  // behind the property grid: the note for an element without values
  TCheckBox* chkGridActive = nullptr;
  TRTFLabel* lActive = nullptr;
  TAdvToolButton* btnAddRemoveItem = nullptr;
  TAdvPanel* AdvPanel4 = nullptr;  // project status
  TAdvPanel* AdvPanel5 = nullptr;
  TAdvStringGrid* AdvStringGrid2 = nullptr;  // the problem list
  TImgButton* Connection1 = nullptr;
  TImgButton* Connection2 = nullptr;
  TImgButton* Structure = nullptr;
  TImgButton* Data = nullptr;
  TImgButton* Reports = nullptr;
  TImgButton* Emails = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TAdvPopupMenu* AdvPopupMenu1 = nullptr;
  TMenuItem* AddItem1 = nullptr;
  TMenuItem* RemoveItem1 = nullptr;
  TImageList* ImageList1 = nullptr;
  TAdvMenuOfficeStyler* AdvMenuOfficeStyler1 = nullptr;
  TAdvToolBarOfficeStyler* AdvToolBarOfficeStyler1 = nullptr;
  TAdvPanelStyler* AdvPanelStyler1 = nullptr;  // captioned panels
  TAdvPanelStyler* AdvPanelStyler2 = nullptr;  // the others
  TAdvMainMenu* AdvMainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* New1 = nullptr;
  TMenuItem* Open1 = nullptr;
  TMenuItem* RecentProjects1 = nullptr;
  TMenuItem* Save1 = nullptr;
  TMenuItem* SaveAs1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TMenuItem* Run1 = nullptr;
  TMenuItem* RunScript1 = nullptr;
  TMenuItem* View1 = nullptr;
  TMenuItem* ShowHideDescriptionPanel1 = nullptr;
  TMenuItem* ShowHideProjectStatusPanel1 = nullptr;
  TMenuItem* Help1 = nullptr;
  TMenuItem* QuenlowHelp1 = nullptr;
  TMenuItem* About1 = nullptr;

  // The element tree; its nodes carry TInfo records as their data.
  TTreeView* TreeView1 = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The property grid: column 0 the caption, column 1 the value.
  TAdvStringGrid* AdvStringGrid1 = nullptr;

  // ---- Start-up and the window (Unit2Main.cpp) ----------------------------------------------
  AnsiString VersionText;
  AnsiString ErrorPrefix;
  AnsiString LocalAddress;
  Integer SelectedRow = 0;
  THistoryFiles* History = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void ShowHideDescriptionPanel1Click(TObject* Sender);
  void ShowHideProjectStatusPanel1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void About1Click(TObject* Sender);
  // The tree panel shows and the tree can take the focus.
  bool TreeCanFocus() const;
  // The panels and buttons of the right pane, for units that cannot see their classes.
  TWinControl* StatusDiagramParent() const;
  TWinControl* PropertyGridParent() const;
  void SetDescriptionText(const AnsiString& Text);
  void SetDescriptionCaption(const AnsiString& Text);
  void SetNoteText(const AnsiString& Text);
  AnsiString GetNoteText() const;
  AnsiString GetDescriptionText() const;
  AnsiString GetDescriptionCaption() const;
  // Hides the add/remove button, the Active check box and its label.
  void HideItemControls();
  void ShowActiveCheck();
  bool ItemButtonShowing() const;

  // ---- Opening and creating projects (Unit2Open.cpp) ----------------------------------------
  void Open1Click(TObject* Sender);
  void advBtnOpenClick(TObject* Sender);
  void OpenProjectDialog();
  // The open and save choosers start in the folder of the open project, else in the working
  // folder, where the master file and the projects are; the name last chosen is offered again.
  void StartInProjectFolder(TOpenDialog* Dialog);
  void HistoryItemClick(TObject* Sender, const AnsiString& FileName);
  void OpenProjectFile(const AnsiString& Path);
  // The steps the roads share: read the file first (a failure leaves the window as it was),
  // then throw the old project away, take the new one and show it.
  void OpenProjectRoad(const AnsiString& Name);
  bool ProjectMatchesMaster(TXMLDocument& Project, TXMLDocument& Master, const AnsiString& Name);
  // Master, when given, was read by ReadMasterFile and is taken as it is.
  void ResetProject(std::unique_ptr<TXMLDocument> Master = nullptr);
  void ShowProject();
  void ShowEditingPanes();
  void FocusTreeAndRefresh();
  void ClearPasswordMarks();
  static std::unique_ptr<TXMLDocument> NewProjectDocument();
  void New1Click(TObject* Sender);
  void advBtnNewClick(TObject* Sender);
  void NewProject();
  void AddToHistory();

  // ---- Selection and the right pane (Unit2Select.cpp) ---------------------------------------
  void ShowSelectedElement(TTreeView* Tree);
  void TreeView1Change(TObject* Sender, TTreeNode* Node);
  void TreeView1Collapsing(TObject* Sender, TTreeNode* Node, bool& AllowCollapse);
  void TreeView1Expanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
  void TreeView1KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void FillPropertyGrid(const IXMLNode& P, TTreeNode* T);
  // Takes F out of E and makes E's text "RandomFile" followed by the number F holds, when F
  // holds one and is all E holds; false (nothing changed) otherwise.
  bool ConvertRandomFile(const IXMLNode& E, const IXMLNode& F);
  // What the grid shows for a value that E holds as a random-file child, "RandomFile" and its
  // number: when E's only content is an element named randomfile (any case) holding a number.
  // Empty otherwise.
  static AnsiString RandomFileReferenceText(const IXMLNode& E);
  IXMLNode FindMasterElement(const IXMLNode& P) const;
  // The project element nested values are looked up below first: that of T or its nearest
  // ancestor with one.
  IXMLNode NestedScopeFor(const TTreeNode* T) const;
  // The value of a created "id" attribute: the caption trimmed, less its first "file".
  static AnsiString IdentifierFromCaption(const AnsiString& Caption);

  // ---- Value editors, choice lists and write-back (Unit2Edit.cpp) ----------------------------
  void AdvStringGrid1GetEditorType(TObject* Sender, Integer ACol, Integer ARow, TEditorType& AEditor);
  void FillLookupCombo(const AnsiString& Lookup);
  // The items of the list named Lookup, as FillLookupCombo adds them.
  std::vector<AnsiString> LookupItems(const AnsiString& Lookup) const;
  void AdvStringGrid1ComboChange(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex,
                                 const AnsiString& ASelection);
  void AdvStringGrid1SelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
  void AdvStringGrid1CellValidate(TObject* Sender, Integer ACol, Integer ARow, AnsiString& Value, bool& Valid);
  bool StorePropertyValue(Integer ACol, Integer ARow, const AnsiString& Text);
  bool CheckValueType(const AnsiString& ValueType, const AnsiString& Text);
  void DisableRows(const AnsiString& Names);
  void TreeView1Changing(TObject* Sender, TTreeNode* Node, bool& AllowChange);
  void AdvStringGrid1CellChanging(TObject* Sender, Integer OldRow, Integer OldCol, Integer NewRow, Integer NewCol,
                                  bool& Allow);
  void AdvStringGrid1IsPasswordCell(TObject* Sender, Integer ARow, Integer ACol, bool& IsPassword);
  // A drop-down editor closed, however it was left: a choice it wrote into the project stands
  // only if the cell kept it (Escape gives the cell its stored value back, and the project too).
  void AdvStringGrid1EditingDone(TObject* Sender);
  // Up, Down and the page keys in a closed drop-down list leave it as in every other editor,
  // instead of choosing another item: a key that moves from row to row changes no value.
  void ComboEditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // The project node a drop-down choice wrote while its editor is open, and what it held before;
  // the rows as they stood then (a report type choice brings other rows into line), for Escape.
  struct TRowBefore {
    IXMLNode Node;
    AnsiString Value, Cell;
    bool ReadOnly = false;
    TColor Color = clWindow;
  };
  IXMLNode ComboChoiceNode;
  AnsiString ComboChoiceWas;
  Integer ComboChoiceRow = -1;
  std::vector<TRowBefore> ComboChoiceRows;
  // A radio item chosen in a value cell (Unit2Radio.cpp).
  void AdvStringGrid1RadioMouseUp(TObject* Sender, Integer ACol, Integer ARow, Integer AIdx);
  TPropertyInfo* CellInfo(Integer ACol, Integer ARow) const;
  // Every value cell editable again (rows that hold more than text stay read-only).
  void EnableValueCells();
  bool ValueRefusedForTree = false;
  // Posted with a refusal for the tree: the change it refuses, if any, has come by then.
  static constexpr UINT WM_REFUSALDONE = WM_APP + 1;
  void WndProc(TMessage& Message) override;
  // The text being typed into row ARow's value cell, else the cell's text.
  AnsiString PendingValueText(Integer ARow) const;
  // Password nodes of connections typed since the project was loaded or created, whatever the
  // caption of their tree node; the nodes are held so that none is mistaken for another.
  std::map<const void*, IXMLNode> EditedPasswords;
  void MarkPasswordEdited(const IXMLNode& Node);
  bool PasswordWasEdited(const IXMLNode& PasswordNode) const;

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
  // The first child element of Parent with that name: the one at its own place below Parent,
  // never one nested deeper (as FindDescendantByName may give).
  IXMLNode FindChildByName(const IXMLNode& Parent, const AnsiString& Name) const;
  IXMLNode FindAttribute(const IXMLNode& Element, const AnsiString& Name) const;
  IXMLNode FindNodeByPath(const IXMLNode& StartNode, const AnsiString& Path) const;
  IXMLNode FindNodeByExactPath(const IXMLNode& StartNode, const AnsiString& Path) const;
  IXMLNode FindNodeByAttributeValue(const IXMLNode& StartNode, const AnsiString& AttrName,
                                    const AnsiString& Value) const;

  // The help text of the master element (or value) at Path, else DefaultDescription.
  AnsiString DescriptionByPath(const AnsiString& Path) const;
  AnsiString GetDescription(const IXMLNode& MasterNode) const;

  // ---- Element tree ------------------------------------------------------------------------
  TInfo* NewElementInfo(Byte Active, const IXMLNode& Node, const AnsiString& Description = AnsiString()) const;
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
  // The most occurrences a master file's `default` may ask the tree to make.
  static constexpr Integer MaxDefaultCount = 1000;
  // The most elements a master file's counts may ask the tree to make in all: each `default`
  // counted once under every element its ancestors' counts make.
  static constexpr int64_t MaxMadeElements = 200000;
  // Why a master file cannot serve: a `default` count past the `max` of its element's container
  // or past MaxDefaultCount, or counts that make more than MaxMadeElements in all; empty when its
  // counts are sound.
  AnsiString MasterCountFault(const IXMLNode& MasterDocument) const;
  // The occurrences of a repeated project element: it and every element sibling after it with the
  // same local name (ASCII case ignored). Elements of other names are no occurrences, and an
  // occurrence after one of them still counts, so that it keeps its node and is saved.
  std::vector<IXMLNode> ElementOccurrences(const IXMLNode& First) const;
  // A project element E found for master element M under the tree node whose element is
  // ParentElement: when E lies under another element of ParentElement's name (another occurrence
  // of a repeated parent), ParentElement's child of that name is taken instead, or for a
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
  // The same for a cell whose password was (Edited) or was not typed since loading.
  static AnsiString PasswordCellText(Integer ACol, const AnsiString& RowCaption, bool Edited, const AnsiString& Text);

  // ---- Property rows (Unit2Rows.cpp) ---------------------------------------------------------
  // The row the next value row of a fill is written to.
  Integer PropertyRowIndex = 0;
  TPropertyInfo* NewPropertyInfo(const IXMLNode& Node) const;
  // Releases every row record; leaves one empty row without records or cell properties.
  void ClearPropertyGrid();
  // The rows of First, its following siblings and all their descendants, in master order.
  // With a NestedScope each value is looked up below it only; without one, in the whole project.
  void AddNestedPropertyRows(const IXMLNode& First);
  void AddScopedNestedRows(const IXMLNode& First, const IXMLNode& Scope);
  IXMLNode NestedScope;
  // Below NestedScope (or NestedScope itself); with Anywhere, then in the whole project.
  IXMLNode FindNestedElement(const AnsiString& Name, bool Anywhere) const;
  // An element that holds nothing but (at most) one text: the only kind whose text may be set.
  static bool HoldsText(const IXMLNode& N);
  // The value shown for N: its text, or for an element with more, the text of its text children.
  static AnsiString ShownText(const IXMLNode& N);
  // Sets N's value; false and nothing changed for an element that holds more than text.
  static bool StoreNodeValue(const IXMLNode& N, const AnsiString& Text);
  void SetPropertyRowCount(Integer Value);
  Integer GetPropertyRowCount() const;
  // Writes a cell; a "Password" value cell shows the deciphered password (PropertyCellText).
  void SetPropertyCell(Integer ACol, Integer ARow, const AnsiString& Text);
  // The text of a row's value as the user sees and edits it.
  AnsiString ValueCellText(Integer ARow) const;
  // The row procedure: caption, record, description, value type, lookup and value of row Row
  // for master element M and value node N; DescriptionNode may be none. Advance raises
  // PropertyRowIndex and RowCount after the row.
  void MakePropertyRow(const IXMLNode& M, Integer Row, const IXMLNode& N, const IXMLNode& DescriptionNode,
                       const AnsiString& CaptionFallback, TRowValueMode Mode, bool Advance);
  // The default of a value of master element M whose record has ValueType.
  AnsiString DefaultPropertyValue(const IXMLNode& M, const AnsiString& ValueType) const;
  TPropertyInfo* PropertyInfo(Integer ARow) const;

  // ---- Saving and the output document (Unit2Save.cpp) ---------------------------------------
  void Save1Click(TObject* Sender);
  void advButtonSaveClick(TObject* Sender);
  void SaveAs1Click(TObject* Sender);
  // The steps the save commands share: end the edit, validate, ask for a name when needed (always
  // with AlwaysAsk), write. True only when the file was written.
  bool SaveProject(bool AlwaysAsk, bool CheckPendingEdit);
  // Builds the output document from the Active tree, saves it and reloads the saved file. False,
  // with a message, when the file could not be written; the project on screen then stays.
  // NameChosen: the user has just chosen the name (Save As), so a file gone from it is no reason
  // to refuse.
  bool WriteProject(bool NameChosen = false);
  void WriteElement(TTreeNode* T, IXMLNode O);
  // False, after saying so, while there is no project to save.
  bool HaveProjectToSave(const AnsiString& Message);

  // ---- Run dialog and product location (Unit2Run.cpp) ----------------------------------------
  AnsiString LocationsSection;
  AnsiString LocationsFile;
  // Set when the run command could not create LocationsFile: the Run button still runs.
  bool LocationsUnwritable = false;
  void RunScript1Click(TObject* Sender);
  // The product's folder stored in LocationsFile (set here), else the default one, stored then.
  AnsiString ReadProductFolder();
  // Stores Folder in LocationsFile. A write that fails (a full disk, say) is said, with Owner's
  // window as the parent, and false returned: the folder is only a convenience, the run goes on.
  bool RememberProductFolder(const AnsiString& Folder, HWND Owner);
  // The product's folder under the Program Files folder when it is installed there, else that
  // folder itself; empty when there is none.
  static AnsiString DefaultProductFolder();

  // ---- Problem dialog and problem report (Unit2Error.cpp) ------------------------------------
  AnsiString ErrorDescription;
  AnsiString ErrorEmail;
  AnsiString ErrorComment;
  // Where reports go: the error-log host (a reserved name that reaches nobody until the program
  // is given a real one) and its port, 0 for the default.
  AnsiString ErrorLogServer = "errorlog.quenlow.invalid";
  Integer ErrorLogPort = 0;
  // The application's exception handler.
  void ShowExceptionDialog(TObject* Sender, const Exception& E);
  void CaptureLocalAddress();
  // Queues a report of the fields above, as they are now, and starts the worker when idle: each
  // report is posted, none is dropped while another is on its way.
  void SendErrorReport();
  // The worker's body: posts the queued reports one after the other.
  void tdSendErrorRun(TThread* Sender);
  // Waits until the queued reports were posted or failed.
  void WaitForErrorReports();
  std::shared_ptr<struct TErrorReports> FErrorReports;

  // ---- Save-time validation (Unit2Validate.cpp) ---------------------------------------------
  // Text followed by one CR LF and message per problem of Node's sibling list and below.
  AnsiString ValidateProject(TTreeNode* Node, const AnsiString& Text) const;
  void ValidateProjectInto(TTreeNode* Node, AnsiString& Text) const;

  // ---- Project status and the problem list (Unit2Status.cpp, Unit2StatusDiagram.cpp) --------
  // Each "activeValid", "inactive" or "activeInvalid"; read by the flow diagram.
  AnsiString Connection1Status, Connection2Status, StructureStatus, DataStatus, ReportsStatus, EmailsStatus;
  // The caption a problem row keeps for its double click: the row's own copy.
  struct TProblemCaption : public TObject {
    explicit TProblemCaption(const AnsiString& C) : Caption(C) {}
    std::string ClassName() const override { return "TProblemCaption"; }
    AnsiString Caption;
  };
  void RefreshProjectStatus();
  void EvaluateStatus(TTreeNode* First);
  void AddProblemRow(const AnsiString& Message, const AnsiString& Caption);
  // The caption kept by a cell of the problem list, or none.
  const TProblemCaption* ProblemCaptionAt(Integer ACol, Integer ARow) const;
  void AdvStringGrid2DblClickCell(TObject* Sender, Integer ARow, Integer ACol);
  void ImageButtonClick(TObject* Sender);
  // Selects and shows, in tree order, every node captioned exactly Caption; the last one stays.
  void SelectNodesCaptioned(const AnsiString& Caption);
  void AdvPanel5Paint(TObject* Sender, TCanvas* ACanvas, const TRect& ARect);

  // ---- The Active check box and activation (Unit2Activate.cpp) ------------------------------
  void chkGridActiveClick(TObject* Sender);
  void chkGridActiveMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void chkGridActiveKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  // The change a user asked for with the box: the rules with their messages, the cascade, the
  // item button and the status.
  void ApplyActiveBoxChange();
  // Sets the box without taking it for a user's change.
  void SetActiveBoxChecked(bool Checked);
  void SetElementActiveByCaption(const AnsiString& Caption, Byte Value);
  // The cascade on one node: it, its subtree, and its parent when no child stays active.
  void SetElementActive(TTreeNode* Node, Byte Value);
  void SetSubtreeActive(Byte Value, TTreeNode* Node);

  // ---- Row states of the selected element (Unit2RowStates.cpp) -------------------------------
  void SetGridActiveColors(bool Active);
  void ApplyActiveState(bool Active);

  // ---- Adding and removing elements (Unit2AddRemove.cpp) -------------------------------------
  enum TItemOffer { ioNone, ioAdd, ioRemove };
  // What the selected node offers for its element E (none for a tree-only node).
  TItemOffer ItemOffer(const IXMLNode& E) const;
  IXMLNode MasterOfTreeNode(const TTreeNode* Node) const;
  void UpdateItemButton(const IXMLNode& Element, Byte Active);
  void UpdateItemPopup(const IXMLNode& Element, Integer X, Integer Y);
  void AddSubItem();
  void AddRequiredChildren(const IXMLNode& C, const IXMLNode& N, TTreeNode* T);
  void RemoveSubItem();
  void btnAddRemoveItemClick(TObject* Sender);
  void AddItem1Click(TObject* Sender);
  void RemoveItem1Click(TObject* Sender);
  void TreeView1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

 private:
  // Text, when given, is what the file Name holds (just written there): it is parsed instead of
  // reading the name again, which may lead elsewhere by now.
  bool LoadDocument(TXMLDocument& Document, const AnsiString& Name, const std::string* Text = nullptr);
  // LoadDocument for a master file: one whose counts cannot serve is refused as well.
  bool LoadMasterDocument(TXMLDocument& Document, const AnsiString& Name);
  // Empties a document that was read and says why it cannot be loaded.
  void RefuseDocument(TXMLDocument& Document, const AnsiString& Name, const AnsiString& Reason);
  // LoadDocument for a project: values given as CDATA or beside comments become plain text.
  bool LoadProjectDocument(TXMLDocument& Document, const AnsiString& Name, const std::string* Text = nullptr);
  // The recent list is a convenience: a failure to read or write it is said once, plainly, and
  // stops nothing.
  void UpdateHistory(const std::function<void()>& Step);
  bool FHistoryFailureShown = false;
  // A settings file (the recent list, the product's folder) written without the access list or
  // attributes of the file it replaced: said once for each file.
  void TellSettingsNotKept(const AnsiString& File, const AnsiString& What);
  std::set<AnsiString> FSettingsNotKeptShown;
  // The file ProjectFileName named when the project was opened or last saved, and its folder held
  // open: a save replaces that very file or refuses. A save to that name asks first when the name
  // has come to lead to another file since (replaced, or a link planted in its place), and refuses
  // when it leads nowhere or cannot be followed.
  TFileIdentity FProjectFileIdentity;
  AnsiString FProjectIdentityName;
  TFileAnchor FProjectAnchor;
  void RememberProjectFile(const TFileIdentity& Identity);
  // The folder and file a save of ProjectFileName replaces; false (said) when it must not be saved.
  bool ChooseSaveTarget(TFileAnchor& Fresh, const TFileAnchor*& Target, TFileIdentity& Expected, bool& AllowOwnerChange,
                        bool NameChosen);
  // The master file read afresh before anything is thrown away; false (reported) when a project
  // is open and the master cannot be read, so that the project stays.
  bool ReadMasterFile(std::unique_ptr<TXMLDocument>& Master);
  // One tree node under Parent for a master element: caption, record and description.
  // IndexKey, when given, is the element's lower-case path (shared by the occurrences of a repeat).
  TTreeNode* AddInfoNode(TTreeNode* Parent, const AnsiString& Caption, const IXMLNode& Element, Byte InProject,
                         const AnsiString& Description, const AnsiString* IndexKey = nullptr);
  // The project element for master element M: its path looked up from the project's document
  // node, preferring an element that lies at exactly that path.
  IXMLNode LookUpProjectElement(const AnsiString& Path) const;
  // While the tree is built: a new element of the project, under Parent, that the build makes.
  IXMLNode AddProjectChild(const IXMLNode& Parent, const AnsiString& Name) const;
  // While the tree is built: false when some name along Path names no element of the project,
  // so that neither lookup of the path can find one (answered without a walk).
  bool ProjectMayHoldPath(const AnsiString& Path) const;
  // The occurrences of a tree-only group's repeated children (a step of AddElementNodes).
  void AddTreeOnlyOccurrences(const IXMLNode& M, TTreeNode* GroupNode);
  // A node whose record is still set when it is deleted frees it.
  void TreeView1Deletion(TObject* Sender, TTreeNode* Node);
  // While the tree is built: the last node made for each element path (lower case), so a
  // parent is found without scanning the tree for every element of every repeat.
  void IndexTreeNode(TTreeNode* Node, const IXMLNode& Element, const AnsiString* Key = nullptr);
  std::unordered_map<AnsiString, TTreeNode*> FTreeNodesByPath;
  bool FTreeIndexed = false;
  // What the build asks of each master element, asked once per build (the master file does
  // not change meanwhile) instead of once for every repeat of its parent.
  struct TMasterFacts {
    AnsiString Caption, Path, LowerPath;
    bool Category = false, Multiple = false, Mandatory = false;
    std::optional<AnsiString> Description;
  };
  const TMasterFacts& MasterFacts(const IXMLNode& M) const;
  const AnsiString& MasterDescription(const IXMLNode& M) const;
  // Keyed by handle, so a cached element stays alive and its address is never taken again.
  mutable std::unordered_map<IXMLNode, TMasterFacts> FMasterFacts;
  // The captions the problem rows keep (the grid never frees its cell objects).
  std::vector<std::unique_ptr<TProblemCaption>> FProblemCaptions;
  // The program is setting the Active box; a user's toggle waits for its mouse-up; Space was
  // released over the box.
  bool FSettingActiveBox = false;
  bool FActiveBoxToggled = false;
  bool FActiveBoxSpace = false;
  // While the tree is built: FindNodeByPath's answers by start node and lower-case path
  // prefix, kept while no document gains or loses a node (XMLStructureGeneration), so the
  // walks over a long run of repeats to reach what follows it are made once.
  bool FPathLookupsOn = false;
  mutable uint64_t FPathLookupsGeneration = 0;
  mutable std::map<std::pair<IXMLNode, AnsiString>, IXMLNode> FPathLookups;
  // While the tree is built: how many elements of each lower-case local name the project holds,
  // true while every change of the documents since they were counted is one AddProjectChild
  // made (FProjectNamesGeneration); counted again otherwise. So a master of many siblings that
  // the project lacks costs the elements made, where each lookup walked every one made before.
  mutable std::unordered_map<AnsiString, size_t> FProjectNames;
  mutable uint64_t FProjectNamesGeneration = 0;
  mutable bool FProjectNamesOn = false;
};
