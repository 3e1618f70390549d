// The property rows: one per value of the selected element, each backed by a TPropertyInfo.
#include <algorithm>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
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

void SetNodeValueText(const IXMLNode& N, const AnsiString& Text) {
  if (!N) return;
  if (N->GetNodeType() == ntElement)
    N->SetText(Text);
  else
    N->SetNodeValue(Text);
}

}  // namespace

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
  const TTreeNode* selected = TreeView1 ? TreeView1->GetSelected() : nullptr;
  const AnsiString nodeCaption = selected ? selected->GetText() : AnsiString();
  AdvStringGrid1->SetCells(ACol, ARow, PropertyCellText(ACol, AdvStringGrid1->GetCells(0, ARow), nodeCaption, Text));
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

  if (Mode == rvmRead) {
    SetPropertyCell(1, Row, NodeValueText(N));
  } else {
    const AnsiString value = DefaultPropertyValue(M, info->ValueType);
    SetPropertyCell(1, Row, value);
    SetNodeValueText(N, value);
  }

  if (Advance) {
    ++PropertyRowIndex;
    SetPropertyRowCount(PropertyRowIndex);
  }
}

void TForm2::AddNestedPropertyRows(const IXMLNode& First) {
  const IXMLNode projectDoc = xmlProjectFile->GetActive() ? xmlProjectFile->GetNode() : nullptr;
  const IXMLNode descriptionsDoc = xmlDescriptionsFile->GetActive() ? xmlDescriptionsFile->GetNode() : nullptr;
  for (IXMLNode X = First; X; X = X->GetNextSibling()) {
    if (X->GetNodeType() == ntElement) {
      bool present = false;
      if (AttributeText(*this, X, "property", present) == "true") {
        const AnsiString name = X->GetLocalName();
        const IXMLNode D = descriptionsDoc ? FindNodeByPath(descriptionsDoc, GetElementPath(nullptr, X)) : nullptr;
        IXMLNode N = FindDescendantByName(projectDoc, name);
        if (N && N->IsTextElement()) {
          MakePropertyRow(X, PropertyRowIndex, N, D, name, rvmRead, true);
        } else if (N) {
          MakePropertyRow(X, PropertyRowIndex, N, D, name, rvmDefaulted, true);
        } else {
          // The value goes under the project element of the nearest master ancestor the
          // project holds; missing levels in between are not made.
          IXMLNode target;
          for (IXMLNode B = X->GetParentNode(); B && B->GetNodeType() == ntElement; B = B->GetParentNode()) {
            target = FindDescendantByName(projectDoc, B->GetLocalName());
            if (target) break;
          }
          if (target) {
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
