// The property rows: one per value of the selected element, each backed by a TPropertyInfo.
#include <algorithm>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/core/SysUtils.h"

namespace {

AnsiString AttributeText(const TForm2& Form, const IXMLNode& Element, const AnsiString& Name, bool& Present) {
  IXMLNode a = Form.FindAttribute(Element, Name);
  Present = a != nullptr;
  return a ? a->GetNodeValue() : AnsiString();
}

AnsiString NodeValueText(const IXMLNode& N) {
  if (!N) return AnsiString();
  return N->GetNodeType() == ntElement ? N->GetText() : N->GetNodeValue();
}

}  // namespace

bool TForm2::HoldsText(const IXMLNode& N) {
  if (!N || N->GetNodeType() != ntElement || !N->HasChildNodes()) return true;
  IXMLNodeList children = N->GetChildNodes();
  if (children->GetCount() != 1) return false;
  const TNodeType kind = children->GetNodes(0)->GetNodeType();
  return kind == ntText || kind == ntCData;
}

AnsiString TForm2::ShownText(const IXMLNode& N) {
  if (!N) return AnsiString();
  if (N->GetNodeType() != ntElement) return N->GetNodeValue();
  if (HoldsText(N)) return N->GetText();
  // Only the character data of an element that holds more than text.
  AnsiString text;
  IXMLNodeList children = N->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) {
    const IXMLNode c = children->GetNodes(i);
    if (c->GetNodeType() == ntText || c->GetNodeType() == ntCData) text += c->GetNodeValue();
  }
  return Trim(text);
}

bool TForm2::StoreNodeValue(const IXMLNode& N, const AnsiString& Text) {
  if (!N || !HoldsText(N)) return false;
  if (N->GetNodeType() == ntElement)
    N->SetText(Text);
  else
    N->SetNodeValue(Text);
  return true;
}

TPropertyInfo* TForm2::NewPropertyInfo(const IXMLNode& Node) const {
  auto* info = new TPropertyInfo;
  info->Node = Node;
  return info;
}

TPropertyInfo* TForm2::PropertyInfo(Integer ARow) const {
  if (!AdvStringGrid1) return nullptr;
  return dynamic_cast<TPropertyInfo*>(AdvStringGrid1->GetObjects(1, ARow));
}

void TForm2::SetPropertyRowCount(Integer Value) {
  if (AdvStringGrid1) AdvStringGrid1->SetRowCount(Value);
}

Integer TForm2::GetPropertyRowCount() const { return AdvStringGrid1 ? AdvStringGrid1->GetRowCount() : 0; }

void TForm2::SetPropertyCell(Integer ACol, Integer ARow, const AnsiString& Text) {
  if (!AdvStringGrid1) return;
  // A password typed since loading is shown as typed; the mark belongs to its node.
  const TPropertyInfo* info = ACol == 1 ? PropertyInfo(ARow) : nullptr;
  const bool edited = info && PasswordWasEdited(info->Node);
  // A text beginning with "|\" goes in as the grid keeps typed text, or it would read as wide
  // characters.
  AdvStringGrid1->SetCells(ACol, ARow,
                           StoredTextOf(PasswordCellText(ACol, AdvStringGrid1->GetCells(0, ARow), edited, Text)));
}

AnsiString TForm2::ValueCellText(Integer ARow) const {
  return AdvStringGrid1 ? AdvStringGrid1->EditTextOf(AdvStringGrid1->GetCells(1, ARow)) : AnsiString();
}

void TForm2::ClearPropertyGrid() {
  if (!AdvStringGrid1) return;
  TAdvStringGrid* grid = AdvStringGrid1;
  const Integer rows = grid->GetRowCount();
  for (Integer r = 0; r < rows; ++r) {
    if (TPropertyInfo* info = PropertyInfo(r)) {
      grid->SetObjects(1, r, nullptr);
      delete info;
    }
  }
  // A fill that stopped half-way may have left a record one row past the last row.
  if (TPropertyInfo* info = PropertyInfo(rows)) {
    grid->SetObjects(1, rows, nullptr);
    delete info;
  }
  grid->RemoveRows(0, rows);
  grid->SetRowCount(1);
  // Every cell text and cell property goes, also those kept beyond the last row.
  const Integer lastRow = std::max({rows, grid->GetPeakRowCount(), grid->GetRowCount()});
  const Integer lastCol = std::max(grid->GetColCount(), grid->GetPeakColCount());
  for (Integer r = 0; r <= lastRow; ++r)
    for (Integer c = 0; c < lastCol; ++c) grid->SetRawCell(c, r, AnsiString());
  grid->FreeAllCellProperties();
}

AnsiString TForm2::DefaultPropertyValue(const IXMLNode& M, const AnsiString& ValueType) const {
  const AnsiString type = LowerCase(ValueType);
  bool present = false;
  if (type == "boolean") {
    AnsiString v = AttributeText(*this, M, "defaultValue", present);
    return present ? v : AnsiString("False");
  }
  if (type == "integer" || type == "string") return AttributeText(*this, M, "defaultValue", present);
  return AnsiString();
}

void TForm2::MakePropertyRow(const IXMLNode& M, Integer Row, const IXMLNode& N, const IXMLNode& DescriptionNode,
                             const AnsiString& CaptionFallback, TRowValueMode Mode, bool Advance) {
  bool present = false;
  AnsiString caption = AttributeText(*this, M, "title", present);
  SetPropertyCell(0, Row, present ? caption : CaptionFallback);

  TPropertyInfo* info = PropertyInfo(Row);
  const bool reused = info != nullptr;
  if (reused)
    info->Node = N;
  else
    info = NewPropertyInfo(N);

  IXMLNode description = FindAttribute(DescriptionNode, "description");
  info->Description = description ? description->GetNodeValue() : DefaultDescription;
  if (!reused) AdvStringGrid1->SetObjects(1, Row, info);

  AnsiString text = AttributeText(*this, M, "valuetype", present);
  if (present) info->ValueType = text;
  text = AttributeText(*this, M, "lookup", present);
  if (present) info->Lookup = text;

  if (!HoldsText(N)) {
    // An element that holds elements or comments is shown, never rewritten.
    SetPropertyCell(1, Row, ShownText(N));
    AdvStringGrid1->SetReadOnly(1, Row, true);
    AdvStringGrid1->SetColors(1, Row, clSilver);
  } else if (Mode == rvmRead) {
    SetPropertyCell(1, Row, NodeValueText(N));
  } else {
    const AnsiString value = DefaultPropertyValue(M, info->ValueType);
    SetPropertyCell(1, Row, value);
    StoreNodeValue(N, value);
  }

  if (Advance) {
    ++PropertyRowIndex;
    SetPropertyRowCount(PropertyRowIndex);
  }
}

void TForm2::AddScopedNestedRows(const IXMLNode& First, const IXMLNode& Scope) {
  const IXMLNode previous = NestedScope;
  NestedScope = Scope;
  try {
    AddNestedPropertyRows(First);
  } catch (...) {
    NestedScope = previous;
    throw;
  }
  NestedScope = previous;
}

IXMLNode TForm2::FindNestedElement(const AnsiString& Name, bool Anywhere) const {
  if (NestedScope) {
    if (SameText(NestedScope->GetLocalName(), Name)) return NestedScope;
    if (IXMLNode found = FindDescendantByName(NestedScope, Name)) return found;
    if (!Anywhere) return nullptr;
  }
  return xmlProjectFile->GetActive() ? FindDescendantByName(xmlProjectFile->GetNode(), Name) : nullptr;
}

void TForm2::AddNestedPropertyRows(const IXMLNode& First) {
  const IXMLNode descriptionsDoc = xmlDescriptionsFile->GetActive() ? xmlDescriptionsFile->GetNode() : nullptr;
  for (IXMLNode X = First; X; X = X->GetNextSibling()) {
    if (X->GetNodeType() == ntElement) {
      bool present = false;
      if (AttributeText(*this, X, "property", present) == "true") {
        const AnsiString name = X->GetLocalName();
        const IXMLNode D = descriptionsDoc ? FindNodeByPath(descriptionsDoc, GetElementPath(nullptr, X)) : nullptr;
        // A namesake outside the selected element belongs to another element: the value is
        // missing here, and is made here, so an edit never lands in that other element.
        IXMLNode N = FindNestedElement(name, false);
        if (N && N->IsTextElement()) {
          MakePropertyRow(X, PropertyRowIndex, N, D, name, rvmRead, true);
        } else if (N) {
          MakePropertyRow(X, PropertyRowIndex, N, D, name, rvmDefaulted, true);
        } else {
          // The value goes under the project element of the nearest master ancestor the
          // project holds (the climb ends at the document element), with the levels in between
          // that have elements of their own.
          IXMLNode target;
          std::vector<IXMLNode> levels;
          // An ancestor within the selected element first; only without one, anywhere.
          for (const bool anywhere : {false, true}) {
            levels.clear();
            for (IXMLNode B = X->GetParentNode(); B && B->GetNodeType() == ntElement; B = B->GetParentNode()) {
              target = FindNestedElement(B->GetLocalName(), anywhere);
              if (target) break;
              if (CreatesProjectElement(B)) levels.push_back(B);
            }
            if (target || !NestedScope) break;
          }
          if (target) {
            for (auto level = levels.rbegin(); level != levels.rend(); ++level)
              target = target->AddChild((*level)->GetLocalName());
            N = target->AddChild(name);
            MakePropertyRow(X, PropertyRowIndex, N, D, name, rvmDefaulted, true);
            if (TInfo* selected = TreeView1 ? NodeInfo(TreeView1->GetSelected()) : nullptr) selected->Active = 1;
          } else {
            // Nowhere to put it: the caption alone, without a record.
            AnsiString caption = AttributeText(*this, X, "title", present);
            SetPropertyCell(0, PropertyRowIndex, present ? caption : name);
            ++PropertyRowIndex;
            SetPropertyRowCount(PropertyRowIndex);
          }
        }
      }
    }
    if (X->HasChildNodes()) AddNestedPropertyRows(X->GetFirstChild());
  }
}
