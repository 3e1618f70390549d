// Editing the values of the property grid: the editor of a cell, the lists of choices, the
// check and the write-back of a typed value, and the rows a value disables.
#include <algorithm>

#include "editor/ProjectRules.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "grid/asgcombo.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Dialogs.h"

using namespace ProjectRules;

namespace {

// IsReportType compares with these texts exactly, case included, so a cell holding "structure
// details" does not count as a report type.
const AnsiString ReportTypeNames[] = {"Detailed Comparison Report", "Structure Compare Results", "Structure Details",
                                      "Data Compare Results"};

bool IsReportType(const AnsiString& S) {
  for (const AnsiString& t : ReportTypeNames)
    if (S == t) return true;
  return false;
}

// The text a value node holds (an element's text, an attribute's value).
AnsiString StoredValue(const IXMLNode& N) {
  // An empty result can mean no node, a node that holds no text, or a value that really is empty;
  // callers cannot tell these apart.
  if (!N || !TForm2::HoldsText(N)) return AnsiString();
  return N->GetNodeType() == ntElement ? N->GetText() : N->GetNodeValue();
}

// Some tree node captioned Caption (any case) is Active.
bool ComparisonOn(TTreeView* Tree, const AnsiString& Caption) {
  // Only the node's text is lowered, so Caption must be passed in lower case: "Structure" would
  // match nothing.
  for (TTreeNode* n = Tree->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
    TInfo* info = TForm2::NodeInfo(n);
    if (info && info->Active == 1 && LowerCase(n->GetText()) == Caption) return true;
  }
  return false;
}

}  // namespace

// ---- Editors and lists of choices ---------------------------------------------------------------

TPropertyInfo* TForm2::CellInfo(Integer ACol, Integer ARow) const {
  // Null covers a grid already gone as well as a cell without a TPropertyInfo, so the result is
  // tested before use.
  return AdvStringGrid1 ? dynamic_cast<TPropertyInfo*>(AdvStringGrid1->GetObjects(ACol, ARow)) : nullptr;
}

void TForm2::AdvStringGrid1GetEditorType(TObject*, Integer ACol, Integer ARow, TEditorType& AEditor) {
  TPropertyInfo* info = CellInfo(ACol, ARow);
  if (!info || info->Lookup.empty()) return;
  const AnsiString lookup = LowerCase(info->Lookup);
  // A password row keeps the editor type the grid passed in, as does a row without a lookup.
  if (lookup == "password") return;
  AEditor = lookup == "sound" || lookup == "randomfiles" ? edComboEdit : edComboList;
  FillLookupCombo(info->Lookup);
}

// The lookup name is matched without regard to case. Most lists are fixed; the random files,
// output types and report types depend on what the tree and grid show at the moment of the call.
// An unknown name gives an empty list.
std::vector<AnsiString> TForm2::LookupItems(const AnsiString& Lookup) const {
  const AnsiString lookup = LowerCase(Lookup);
  if (lookup == "rowdelimiter") return {"{CR}{LF}", "{CR}", "{LF}", "Semicolon", "Comma", "Tab", "Vertical Bar"};
  if (lookup == "columndelimiter") return {"Comma", "Semicolon", "Tab", "Vertical Bar"};
  if (lookup == "textqualifier") return {"Double Quote {\"}", "Single Quote {'}"};
  if (lookup == "saveformat") return {"ANSI", "Unicode"};
  if (lookup == "side") return {"A", "B"};
  if (lookup == "servertype") return {"1", "2"};
  if (lookup == "sound")
    return {"None",          "SystemDefault", "SystemAsterisk", "SystemExclamation",
            "SystemStart",   "SystemExit",    "SystemHand",     "SystemQuestion"};
  if (lookup == "truefalse") return {"True", "False"};
  if (lookup == "errormode") return {"0", "1", "2", "3"};
  if (lookup == "randomfiles") {
    std::vector<AnsiString> items;
    for (TTreeNode* n = TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
      if (n->GetText() != "Random Files") continue;
      // The names come from the number of children, not from their captions: a "Random Files" node
      // with three children gives RandomFile1, RandomFile2 and RandomFile3.
      for (Integer i = 1; i <= n->GetCount(); ++i) items.push_back("RandomFile" + IntToStr(i));
    }
    return items;
  }
  if (lookup == "outputtype") {
    // The output types on offer depend on the report type shown in another row of the same grid.
    // Without such a row the text stays empty and is passed on like that.
    AnsiString reportType;
    for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
      TPropertyInfo* info = CellInfo(1, r);
      if (info && LowerCase(info->Lookup) == "reporttype") reportType = ValueCellText(r);
    }
    return OutputTypesFor(reportType);
  }
  if (lookup == "reporttype") {
    const bool structure = ComparisonOn(TreeView1, "structure"), data = ComparisonOn(TreeView1, "data");
    if (!structure && !data) return {};
    return ReportTypesOffered(ValidConnectionCount(*this, TreeView1), structure, data);
  }
  return {};
}

void TForm2::FillLookupCombo(const AnsiString& Lookup) {
  TStrings* items = AdvStringGrid1->GetComboEditor()->GetItems();
  // The one combo editor serves every row, so the choices of the row edited before must go first.
  items->Clear();
  for (const AnsiString& item : LookupItems(Lookup)) items->Add(item);
  AdvStringGrid1->SetComboFallbackIndex(0);
}

// Writes a choice to the project at once, without waiting for the editor to close. A new report
// type also adjusts the output type and Side rows. The state before the first choice is kept, and
// AdvStringGrid1EditingDone uses it to undo all of this.
void TForm2::AdvStringGrid1ComboChange(TObject*, Integer ACol, Integer ARow, Integer, const AnsiString& ASelection) {
  TPropertyInfo* info = CellInfo(ACol, ARow);
  if (info && info->Node && HoldsText(info->Node)) {
    // What was stored and shown before the first choice of this editor, for Escape to put back.
    if (ComboChoiceNode != info->Node) {
      // The node also marks that the snapshot is taken: a second choice in the same editor finds
      // it equal and skips this block, so the values from before the first choice survive.
      ComboChoiceNode = info->Node;
      ComboChoiceWas = StoredValue(info->Node);
      ComboChoiceRow = ARow;
      ComboChoiceRows.clear();
      // Rows without a node get an entry too, so that the position in ComboChoiceRows equals the
      // row number when the rows are put back.
      for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
        TPropertyInfo* row = CellInfo(1, r);
        const IXMLNode node = row ? row->Node : IXMLNode();
        ComboChoiceRows.push_back({node, StoredValue(node), AdvStringGrid1->GetCells(1, r),
                                   AdvStringGrid1->GetReadOnly(1, r), AdvStringGrid1->GetColors(1, r)});
      }
    }
    // This must follow the snapshot, which would otherwise record the new choice as the old value.
    StoreNodeValue(info->Node, ASelection);
  }
  if (!info || LowerCase(info->Lookup) != "reporttype" || !IsReportType(ASelection)) return;
  std::vector<AnsiString> allowed = OutputTypesFor(ASelection);
  for (AnsiString& a : allowed) a = LowerCase(a);
  for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
    TPropertyInfo* output = CellInfo(1, r);
    if (!output || LowerCase(output->Lookup) != "outputtype") continue;
    const AnsiString text = ValueCellText(r);
    // An output type that the new report type also allows is kept; otherwise the cell and the
    // project both get the default of that report type.
    if (std::find(allowed.begin(), allowed.end(), LowerCase(text)) != allowed.end()) {
      StoreNodeValue(output->Node, text);
    } else {
      const AnsiString def = DefaultOutputType(ASelection);
      AdvStringGrid1->SetCells(1, r, def);
      StoreNodeValue(output->Node, def);
    }
    if (ASelection == "Structure Details")
      EnableValueCells();
    else
      DisableRows("Side");
  }
}

// Ends a combo edit. The snapshot is moved out and the members are emptied before anything can
// return, so the next editor starts with a fresh one.
void TForm2::AdvStringGrid1EditingDone(TObject*) {
  const IXMLNode node = std::move(ComboChoiceNode);
  ComboChoiceNode = nullptr;
  std::vector<TRowBefore> before = std::move(ComboChoiceRows);
  ComboChoiceRows.clear();
  if (!node || ComboChoiceRow < 0 || ComboChoiceRow >= GetPropertyRowCount()) return;
  TPropertyInfo* info = CellInfo(1, ComboChoiceRow);
  // The row may show another node by now, and the old values must not be written into that one.
  if (!info || info->Node != node) return;
  // Left by Escape the cell shows its stored value again: so does the project, and so do the
  // rows the choice brought into line.
  if (ValueCellText(ComboChoiceRow) != ComboChoiceWas) return;
  // Suppose a new report type replaced the output type and cleared Side: here both get back their
  // value, cell text, read-only state and colour. Only what differs is written, and a row that now
  // shows another node is passed over.
  for (Integer r = 0; r < GetPropertyRowCount() && r < static_cast<Integer>(before.size()); ++r) {
    const TRowBefore& was = before[static_cast<size_t>(r)];
    TPropertyInfo* row = CellInfo(1, r);
    if (!row || row->Node != was.Node) continue;
    if (was.Node && StoredValue(was.Node) != was.Value) StoreNodeValue(was.Node, was.Value);
    if (AdvStringGrid1->GetCells(1, r) != was.Cell) AdvStringGrid1->SetCells(1, r, was.Cell);
    if (AdvStringGrid1->GetReadOnly(1, r) != was.ReadOnly) AdvStringGrid1->SetReadOnly(1, r, was.ReadOnly);
    if (AdvStringGrid1->GetColors(1, r) != was.Color) AdvStringGrid1->SetColors(1, r, was.Color);
  }
}

void TForm2::ComboEditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  auto* combo = dynamic_cast<TCustomComboBox*>(Sender);
  const bool rowKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
  // With the list closed these keys move between rows instead of changing the choice. With the
  // list open they belong to the list, and Alt is left alone because Alt+Down opens it.
  if (!combo || !rowKey || Shift.Contains(ssAlt) || combo->GetDroppedDown()) return;
  if (!AdvStringGrid1->GetEditorActive() || AdvStringGrid1->GetActiveEditor() != combo) return;
  // Key is a reference, so its value is saved before it is set to 0, which keeps the combo box
  // from handling the key as well.
  const Word key = Key;
  Key = 0;
  AdvStringGrid1->EditorExitKey(key, Shift);
}

// ---- Selection, validation and write-back --------------------------------------------------------

void TForm2::AdvStringGrid1SelectCell(TObject*, Integer ACol, Integer ARow, bool&) {
  // TreeView1Changing reads this row to know which pending value to validate.
  SelectedRow = ARow;
  TTreeNode* selected = TreeView1->GetSelected();
  SetDescriptionCaption(selected ? selected->GetText() + " Element Description: " + AdvStringGrid1->GetCells(0, ARow)
                                 : AnsiString("Element Description"));
  if (TPropertyInfo* info = CellInfo(ACol, ARow)) SetDescriptionText(info->Description);
  const AnsiString value = ACol == 1 ? ValueCellText(ARow) : AdvStringGrid1->GetCells(ACol, ARow);
  if (!IsReportType(value)) return;
  for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
    TPropertyInfo* output = CellInfo(1, r);
    if (!output || LowerCase(output->Lookup) != "outputtype") continue;
    // Only an empty output type is filled in; one already chosen stands.
    if (AdvStringGrid1->GetCells(1, r).empty()) {
      const AnsiString def = DefaultOutputType(value);
      AdvStringGrid1->SetCells(1, r, def);
      if (output->Node) StoreNodeValue(output->Node, def);
    }
    if (value != "Structure Details") DisableRows("Side");
  }
}

void TForm2::AdvStringGrid1CellValidate(TObject*, Integer ACol, Integer ARow, AnsiString& Value, bool& Valid) {
  // The grid checks a pending value itself when the focus leaves it for the tree, before the
  // tree asks to change its selection: that change is refused too. Where the focus went is taken
  // before the message box, whose closing gives the tree the focus whatever the user did.
  const bool leavingForTree = TreeView1->HandleAllocated() && GetFocus() == TreeView1->GetHandle();
  // A refused value has not been written: the type check in StorePropertyValue comes before the
  // store.
  Valid = StorePropertyValue(ACol, ARow, Value);
  if (!Valid && leavingForTree) {
    ValueRefusedForTree = true;
    // The message is posted, not sent, so the flag outlasts the current input and WndProc clears
    // it afterwards. A flag left set would refuse a later, valid change of the selection.
    PostMessage(GetHandle(), WM_REFUSALDONE, 0, 0);
  }
  RefreshProjectStatus();
}

// Returns false only when the text fails its type check. A cell with nothing to write counts as
// valid.
bool TForm2::StorePropertyValue(Integer ACol, Integer ARow, const AnsiString& Text) {
  TPropertyInfo* P = CellInfo(ACol, ARow);
  if (!P || !P->Node) return true;
  if (!HoldsText(P->Node)) return true;  // shown read-only; never rewritten
  if (!Text.empty()) {
    if (P->ValueType.empty()) {
      // No value type: taken as a string.
      StoreNodeValue(P->Node, Text);
    } else {
      if (!CheckValueType(P->ValueType, Text)) return false;
      StoreNodeValue(P->Node, Text);
      if (P->Node->GetNodeType() == ntElement && xmlMasterFile->GetActive()) {
        const IXMLNode M = FindNodeByPath(xmlMasterFile->GetNode(), GetElementPath(nullptr, P->Node));
        // The master element at the same path may name, in its "disable" attribute, the rows that
        // lose their value once this one is set.
        if (IXMLNode disable = FindAttribute(M, "disable")) DisableRows(disable->GetNodeValue());
      }
    }
  } else {
    // An emptied value skips the type check. It also unlocks the value rows, after which the
    // connection rules lock theirs again.
    StoreNodeValue(P->Node, "");
    for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
      TPropertyInfo* info = CellInfo(1, r);
      if (info && info->Node && !HoldsText(info->Node)) continue;
      AdvStringGrid1->SetReadOnly(1, r, false);
      AdvStringGrid1->SetColors(1, r, clWindow);
      if (!info || !info->Node) continue;
      const IXMLNode parent = info->Node->GetParentNode();
      if (parent && parent->GetNodeType() == ntElement && LowerCase(parent->GetLocalName()) == "litem" &&
          parent->HasChildNodes()) {
        // This is asked anew for each row because the loop unlocks as it goes: a lock set on row 3
        // while r is 2 is lifted when r becomes 3, and that pass has to set it again.
        const AnsiString locked = LockedConnectionFields(*this, parent);
        if (!locked.empty()) DisableRows(locked);
      }
    }
  }
  MarkPasswordEdited(P->Node);
  return true;
}

void TForm2::MarkPasswordEdited(const IXMLNode& Node) {
  if (!Node || LowerCase(Node->GetLocalName()) != "password") return;
  const IXMLNode parent = Node->GetParentNode();
  if (!parent || parent->GetNodeType() != ntElement || LowerCase(parent->GetLocalName()) != "litem") return;
  // The key is the node's address, so PasswordWasEdited answers for this very node, not for
  // another one with the same name or path.
  EditedPasswords[Node.get()] = Node;
  if (TTreeNode* selected = TreeView1->GetSelected()) {
    if (selected->GetText() == "Connection1")
      Connection1PasswordEdited = 1;
    else if (selected->GetText() == "Connection2")
      Connection2PasswordEdited = 1;
  }
}

bool TForm2::PasswordWasEdited(const IXMLNode& PasswordNode) const {
  return PasswordNode && EditedPasswords.count(PasswordNode.get()) > 0;
}

// Empty text or an empty type is refused without a message; the other refusals tell the user why.
// StorePropertyValue handles both empty cases itself before calling.
bool TForm2::CheckValueType(const AnsiString& ValueType, const AnsiString& Text) {
  if (ValueType.empty() || Text.empty()) return false;
  const AnsiString type = LowerCase(ValueType);
  if (type == "integer") {
    Integer n = 0;
    if (TryStrToInt(Text, n)) return true;
    MessageBox(GetHandle(), "Integer value (number) required!", Application->GetTitle(), MB_OK);
    return false;
  }
  if (type == "boolean") {
    const AnsiString lower = LowerCase(Text);
    if (lower == "true" || lower == "false") return true;
    MessageBox(GetHandle(), "Boolean value (true/false) required!", Application->GetTitle(), MB_OK);
    return false;
  }
  if (type == "string") return true;
  MessageBox(GetHandle(), "The value type \"" + ValueType + "\" is unknown: the value cannot be checked!",
             Application->GetTitle(), MB_OK);
  return false;
}

void TForm2::DisableRows(const AnsiString& Names) {
  AnsiString rest = Names;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // For "side,port" the first pass takes "side" and leaves "port"; the second finds no comma,
    // takes the remainder and ends the loop. Spaces are not trimmed, so names must be separated by
    // a bare comma.
    const AnsiString name = LowerCase(rest.substr(0, comma));
    rest = comma == AnsiString::npos ? AnsiString() : rest.substr(comma + 1);
    if (name.empty()) continue;
    for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
      TPropertyInfo* info = CellInfo(1, r);
      if (!info || !info->Node || LowerCase(info->Node->GetLocalName()) != name) continue;
      // The project is written first: if the node does not take the empty value, the row keeps its
      // text and is not locked.
      if (!StoreNodeValue(info->Node, "")) continue;
      AdvStringGrid1->SetCells(1, r, "");
      AdvStringGrid1->SetReadOnly(1, r, true);
      AdvStringGrid1->SetColors(1, r, clSilver);
    }
  }
}

// Lifts the lock and the colour only; values that DisableRows cleared do not come back. Rows whose
// node holds no text stay read-only.
void TForm2::EnableValueCells() {
  for (Integer r = 0; r < GetPropertyRowCount(); ++r) {
    TPropertyInfo* info = CellInfo(1, r);
    if (info && info->Node && !HoldsText(info->Node)) continue;
    AdvStringGrid1->SetReadOnly(1, r, false);
    AdvStringGrid1->SetColors(1, r, clWindow);
  }
}

// Gives what the user sees in the row, including text still in an open editor and not yet stored,
// so that TreeView1Changing can validate it.
AnsiString TForm2::PendingValueText(Integer ARow) const {
  TAdvStringGrid* grid = AdvStringGrid1;
  if (grid->GetEditorActive() && grid->GetEditRow() == ARow) {
    TControl* editor = grid->GetActiveEditor();
    if (editor && editor == grid->GetComboEditor()) return grid->GetComboEditor()->GetText();
    if (grid->GetInplaceEditor() && grid->GetEditorMode()) return grid->GetInplaceEditor()->GetText();
  }
  return ValueCellText(ARow);
}

void TForm2::WndProc(TMessage& Message) {
  if (Message.Msg == WM_REFUSALDONE) {
    ValueRefusedForTree = false;
    return;
  }
  TForm::WndProc(Message);
}

void TForm2::TreeView1Changing(TObject*, TTreeNode*, bool& AllowChange) {
  // ValidateCell stands first so that it runs even when an earlier refusal already decides the
  // result.
  const bool valid = AdvStringGrid1->ValidateCell(PendingValueText(SelectedRow)) && !ValueRefusedForTree;
  // A refusal counts for one attempt only; the next one is judged by its own value.
  ValueRefusedForTree = false;
  if (TreeView1->CanFocus()) SetActiveControl(TreeView1);
  AllowChange = valid;
}

// Bound but deliberately idle: moving between cells needs no check of its own (validation does
// it), and no property cell is masked.
void TForm2::AdvStringGrid1CellChanging(TObject*, Integer, Integer, Integer, Integer, bool&) {}

void TForm2::AdvStringGrid1IsPasswordCell(TObject*, Integer, Integer, bool&) {}
