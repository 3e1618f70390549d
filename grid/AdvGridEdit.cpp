// The grid's editing layer: which editor a cell gets, showing it over the cell, moving its
// value back and validating the value before the current cell may move.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

namespace {

bool IsDefaultEditorKind(TEditorType K) {
  switch (K) {
    case edNormal:
    case edNumeric:
    case edPositiveNumeric:
    case edFloat:
    case edCapital:
    case edMixedCase:
    case edPassword:
    case edLowerCase:
    case edUpperCase:
      return true;
    default:
      return false;
  }
}

// Clears the flag on every way out, exceptions included.
struct TFlagGuard {
  bool& Flag;
  ~TFlagGuard() { Flag = false; }
};

}  // namespace

void TAdvStringGrid::CreateCellEditors() {
  ComboEditor_ = new TASGComboBox(this);
  ComboEditor_->SetVisible(false);
  ComboEditor_->SetEnabled(false);
  ComboEditor_->SetParent(this);
  CheckEditor_ = new TCheckBox(this);
  CheckEditor_->SetVisible(false);
  CheckEditor_->SetEnabled(false);
  CheckEditor_->SetParent(this);
  SpinEditor_ = new TAsgSpinEdit(this);
  EditBtnEditor_ = new TAsgEditBtn(this);
  UnitEditor_ = new TAsgUnitEditBtn(this);
  ButtonEditor_ = new TButton(this);
  for (TWinControl* C : {static_cast<TWinControl*>(SpinEditor_), static_cast<TWinControl*>(EditBtnEditor_),
                         static_cast<TWinControl*>(UnitEditor_), static_cast<TWinControl*>(ButtonEditor_)}) {
    C->SetVisible(false);
    C->SetEnabled(false);
    C->SetParent(this);
  }
  // Both buttons ask the application for the cell's value.
  EditBtnEditor_->OnClickBtn = [this](TObject*) { EllipsClick(); };
  UnitEditor_->OnClickBtn = [this](TObject*) { EllipsClick(); };
  ButtonEditor_->OnClick = [this](TObject*) { EllipsClick(); };
}

// ---------------------------------------------------------------------------------------------
// Editor choice

bool TAdvStringGrid::CanEditShow() {
  if (Validating_) return false;
  bool Result = TBaseGrid::CanEditShow();
  if (Designing()) return Result;
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  if (Result && !EditorActive_ && GetCellControl(B.X, B.Y)) return false;
  if (Result && !EditorActive_) {
    SuppressEditChange_ = true;
    EditStartText_ = GetCurrentCell();
    // The value is validated against the cell being opened, whatever cell was recorded last.
    if (!EditorShown_) RememberEditCell(GetCol(), GetRow());
    EditorKind_ = DefaultEditor_;
    GetEditorType(B.X, B.Y, EditorKind_);
    if (EditorKind_ == edNone) return false;
    EditorActive_ = true;
    if (!IsDefaultEditorKind(EditorKind_)) {
      const TPoint D = GetBaseCell(GetCol(), GetRow());
      ShowCellEditor(D.X, D.Y);
      return false;
    }
    InplaceEditorUsed_ = true;
  }
  if (Result) EditorShown_ = true;
  return Result;
}

// ---------------------------------------------------------------------------------------------
// Special editors

void TAdvStringGrid::ShowCellEditor(Integer ACol, Integer ARow) {
  EditorShown_ = true;
  EditDonePending_ = true;
  TRect R = MergedCellRect(ACol, ARow);
  const Integer RealCol = MapDisplayToRealCol(ACol);
  const Integer W = R.Right - R.Left - 1, H = R.Bottom - R.Top - 1;
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = false;
  TVAlignment VA = vtaTop;
  TAlignment HA = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State;
  GetCellAppearance(ACol, GetRow(), Dir, Wrap, VA, HA, GetCanvas()->GetFont(), ColorTo, GetCanvas()->GetBrush(), true,
                    false, false, State);
  const TColor CellColor = GetCanvas()->GetBrush()->GetColor();
  ActiveEditor_ = nullptr;
  if (EditorKind_ != edCustom) LastEditValid_ = true;
  const std::string EditText = GetEditText(ACol, ARow);
  auto ForwardStartKey = [this](TWinControl* C) {
    if (EditStartChar_ != 0 && C->HandleAllocated())
      PostMessage(C->GetHandle(), WM_CHAR, static_cast<WPARAM>(EditStartChar_), 0);
  };
  auto ComboFinish = [&](const std::string& Text) {
    ComboEditor_->SetText(Text);
    ComboEditor_->SetColor(CellColor);
    ComboEditor_->SetVisible(true);
    const bool Soft = Look_ == glSoft || Look_ == glOrvane || Look_ == glXP || Look_ == glListView;
    ComboEditor_->SetFlat(Soft);
    ComboEditor_->SetEtched(Soft);
    if (ComboEditor_->CanFocus()) ComboEditor_->SetFocus();
    ComboEditor_->SetDroppedDown(MouseActions_->GetDirectComboDrop());
  };
  switch (EditorKind_) {
    case edComboEdit:
      EditorActive_ = true;
      ComboEditor_->SetBounds(R.Left, R.Top, 0, 0);
      ComboEditor_->SetEnabled(true);
      ComboEditor_->SetDroppedDown(false);
      ComboEditor_->SetStyle(csDropDown);
      ComboEditor_->SetBounds(R.Left, R.Top, W,
                              ComboEditor_->GetItemHeight() * (ComboEditor_->GetDropDownCount() + 1) + H);
      ComboFinish(EditText);
      ForwardStartKey(ComboEditor_);
      ActiveEditor_ = ComboEditor_;
      break;
    case edComboList: {
      EditorActive_ = true;
      ComboEditor_->SetBounds(R.Left, R.Top, 0, 0);
      ComboEditor_->SetDroppedDown(false);
      ComboEditor_->SetEnabled(true);
      ComboEditor_->SetStyle(csDropDownList);
      TStrings* Items = ComboEditor_->GetItems();
      const Integer Found = Items->IndexOf(GetCells(RealCol, ARow));
      bool FellBack = false;
      if (Found >= 0) {
        ComboEditor_->SetItemIndex(Found);
      } else if (ComboFallbackIndex_ == -1) {
        ComboEditor_->SetItemIndex(Items->GetCount() > 0 ? 0 : -1);
        FellBack = true;
      } else {
        ComboEditor_->SetItemIndex(ComboFallbackIndex_ < Items->GetCount() ? ComboFallbackIndex_ : -1);
      }
      ComboEditor_->SetBounds(R.Left, R.Top, W,
                              ComboEditor_->GetItemHeight() * (ComboEditor_->GetDropDownCount() + 1) + H);
      // A list combo shows only its items: the cell text stands when it is one of them,
      // otherwise the item the fallback chose.
      ComboFinish(ComboEditor_->GetItemIndex() >= 0 ? Items->GetStrings(ComboEditor_->GetItemIndex()) : EditText);
      if (FellBack && Items->GetCount() > 0) {
        if (OnComboChange) OnComboChange(this, RealCol, ARow, 0, Items->GetStrings(0));
        if (OnComboObjectChange) OnComboObjectChange(this, RealCol, ARow, 0, Items->GetStrings(0), Items->GetObject(0));
      }
      ForwardStartKey(ComboEditor_);
      ActiveEditor_ = ComboEditor_;
      break;
    }
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: {
      EditorActive_ = true;
      SpinEditor_->SetBounds(R.Left, R.Top, W, H);
      SpinEditor_->SetVisible(true);
      SpinEditor_->SetEnabled(true);
      SpinEditor_->SetColor(CellColor);
      SpinEditor_->SetExcelStyleDecimalSeparator(ExcelStyleDecimalSeparator_);
      SpinEditor_->SetText(EditText);
      if (EditorKind_ == edSpinEdit) {
        SpinEditor_->SetSpinType(sptNormal);
        Integer V = 0;
        SpinEditor_->SetValue(TryStrToInt(EditText, V) ? V : 0);
      } else if (EditorKind_ == edFloatSpinEdit) {
        SpinEditor_->SetSpinType(sptFloat);
        Double V = 0;
        SpinEditor_->SetFloatValue(TryStrToFloat(CleanNumberText(EditText), V) ? V : 0);
      } else if (EditorKind_ == edTimeSpinEdit) {
        SpinEditor_->SetSpinType(sptTime);
        SpinEditor_->SetText(EditText);
      } else {
        TDateTime D = 0;
        if (EditText.empty() || !TryStrToDate(EditText, D)) D = Now();
        SpinEditor_->SetDateValue(D);
        SpinEditor_->SetSpinType(sptDate);
      }
      if (SpinEditor_->CanFocus()) SpinEditor_->SetFocus();
      ForwardStartKey(SpinEditor_);
      ActiveEditor_ = SpinEditor_;
      break;
    }
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
      EditorActive_ = true;
      EditBtnEditor_->SetBounds(R.Left, R.Top, W, H);
      EditBtnEditor_->SetText(EditText);
      EditBtnEditor_->SetMaxLength(GetEditLimit());
      EditBtnEditor_->SetVisible(true);
      EditBtnEditor_->SetEnabled(true);
      EditBtnEditor_->SetColor(CellColor);
      if (EditBtnEditor_->CanFocus()) EditBtnEditor_->SetFocus();
      ForwardStartKey(EditBtnEditor_);
      ActiveEditor_ = EditBtnEditor_;
      break;
    case edUnitEditBtn: {
      EditorActive_ = true;
      UnitEditor_->SetBounds(R.Left, R.Top, W, H);
      UnitEditor_->SetMaxLength(GetEditLimit());
      std::string Value, Unit;
      for (char c : EditText) {
        if (c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
          Value += c;
        else
          Unit += c;
      }
      UnitEditor_->SetUnitID(Unit);
      UnitEditor_->SetText(Value);
      UnitEditor_->SetVisible(true);
      UnitEditor_->SetEnabled(true);
      UnitEditor_->SetColor(CellColor);
      if (UnitEditor_->CanFocus()) UnitEditor_->SetFocus();
      ForwardStartKey(UnitEditor_);
      ActiveEditor_ = UnitEditor_;
      break;
    }
    case edButton:
      EditorActive_ = true;
      ButtonEditor_->SetBounds(R.Left - 1, R.Top - 1, W + 2, H + 2);
      ButtonEditor_->SetCaption(EditText);
      ButtonEditor_->SetVisible(true);
      ButtonEditor_->SetEnabled(true);
      if (ButtonEditor_->CanFocus()) ButtonEditor_->SetFocus();
      ActiveEditor_ = ButtonEditor_;
      break;
    case edCheckBox:
      EditorActive_ = true;
      CheckEditor_->SetBounds(R.Left, R.Top, W, H);
      CheckEditor_->SetCaption(EditText);
      CheckEditor_->SetEnabled(true);
      CheckEditor_->SetChecked(false);
      CheckEditor_->SetVisible(true);
      if (CheckEditor_->CanFocus()) CheckEditor_->SetFocus();
      break;
    default:
      // The other special kinds have no control in this grid yet: nothing is shown, and the
      // cell keeps its text.
      break;
  }
  EditStartChar_ = 0;
}

void TAdvStringGrid::EditorToCell(Integer ACol, Integer ARow) {
  const Integer RealCol = MapDisplayToRealCol(ACol);
  EditStartChar_ = 0;
  switch (EditorKind_) {
    case edComboEdit:
    case edComboList:
      if (EditorActive_) {
        StoreEditedText(RealCol, ARow, ComboEditor_->GetText());
        ComboEditor_->SetVisible(false);
        ComboEditor_->SetEnabled(false);
      }
      break;
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
      if (EditorKind_ == edSpinEdit)
        SetCellInteger(RealCol, ARow, SpinEditor_->GetValue());
      else if (EditorKind_ == edFloatSpinEdit)
        SetCellFloat(RealCol, ARow, SpinEditor_->GetFloatValue());
      else if (EditorKind_ == edTimeSpinEdit)
        StoreEditedText(RealCol, ARow, SpinEditor_->GetText());
      else
        SetDates(RealCol, ARow, SpinEditor_->GetDateValue());
      SpinEditor_->SetEnabled(false);
      SpinEditor_->SetVisible(false);
      break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
      if (EditorActive_) {
        StoreEditedText(RealCol, ARow, EditBtnEditor_->GetText());
        EditBtnEditor_->SetEnabled(false);
        EditBtnEditor_->SetVisible(false);
      }
      break;
    case edUnitEditBtn:
      StoreEditedText(RealCol, ARow, UnitEditor_->GetText() + UnitEditor_->GetUnitID());
      UnitEditor_->SetEnabled(false);
      UnitEditor_->SetVisible(false);
      break;
    case edButton:
      ButtonEditor_->SetEnabled(false);
      ButtonEditor_->SetVisible(false);
      break;
    case edCheckBox:
      CheckEditor_->SetEnabled(false);
      CheckEditor_->SetVisible(false);
      break;
    default:
      break;
  }
  EditorActive_ = false;
  ActiveEditor_ = nullptr;
  if (EditorKind_ != edNormal && EditDonePending_) DoEditingDone(RealCol, ARow);
  EditDonePending_ = false;
}

void TAdvStringGrid::HideCellEditor() {
  if (!EditorActive_) return;
  if (IsDefaultEditorKind(EditorKind_)) {
    EditorActive_ = false;
    HideEditor();
  } else {
    const TPoint B = GetBaseCell(GetCol(), GetRow());
    EditorToCell(B.X, B.Y);
  }
}

void TAdvStringGrid::EditCurrentCell() {
  EditorActive_ = false;
  ShowEditor();
  // Without a focused window the framework shows nothing; a special kind is still reopened.
  if (!EditorActive_) {
    EditStartText_ = GetCurrentCell();
    EditorKind_ = DefaultEditor_;
    const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
    GetEditorType(B.X, B.Y, EditorKind_);
    if (EditorKind_ != edNone && !IsDefaultEditorKind(EditorKind_)) {
      EditorActive_ = true;
      const TPoint D = GetBaseCell(GetCol(), GetRow());
      ShowCellEditor(D.X, D.Y);
    }
  }
}

void TAdvStringGrid::DoEditingDone(Integer, Integer) {
  if (OnEditingDone) OnEditingDone(this);
}

void TAdvStringGrid::StoreEditedText(Integer ACol, Integer ARow, const std::string& Value) {
  TBaseGrid::SetEditText(DisplayColOf(ACol), ARow, Value);
  SetCells(ACol, ARow, Value);
}

void TAdvStringGrid::RestoreCellText() {
  SetCells(MapDisplayToRealCol(GetCol()), GetRow(), EditStartText_);
  SetCells(GetCol(), GetRow(), GetCells(GetCol(), GetRow()));
}

// ---------------------------------------------------------------------------------------------
// Cell selection

bool TAdvStringGrid::SelectCell(int ACol, int ARow) {
  if (InternalMove_) return true;
  bool Allow = true;
  if (ACol < 0 || ARow < 0) return false;
  if (IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow) && !GetOptions().Contains(goRangeSelect)) {
    const TPoint B = GetBaseCell(ACol, ARow);
    InternalMove_ = true;
    TFlagGuard G{InternalMove_};
    MoveColRow(B.X, B.Y, true, true);
    RepaintCell(B.X, B.Y);
    if (MouseActions_->GetDirectEdit()) ShowEditor();
    return false;
  }
  if (ARow != GetRow() && OnRowChanging) OnRowChanging(this, GetRow(), ARow, Allow);
  if (ACol != GetCol() && OnColChanging) OnColChanging(this, GetCol(), ACol, Allow);
  if ((ACol != GetCol() || ARow != GetRow()) && !Advancing_ && OnCellChanging)
    OnCellChanging(this, GetRow(), GetCol(), ARow, ACol, Allow);
  if (ACol == 0 && HasNodes() && !GetOptions().Contains(goRowSelect)) return false;
  if (!Allow) return false;

  const TGridRect OldSel = GetSelection();
  const Integer OldCol = GetCol(), OldRow = GetRow();
  const Integer RealCol = MapDisplayToRealCol(ACol);
  std::string NewText = GetCells(RealCol, ARow);
  TInplaceEdit* IE = GetInplaceEditor();
  const bool EditorFocused = IE && IE->Focused();

  auto SetEditingOption = [this](bool On) {
    TGridOptions O = GetOptions();
    if (On)
      O.Include(goEditing);
    else
      O.Exclude(goEditing);
    TBaseGrid::SetOptions(O);
  };
  if (GetCellControl(RealCol, ARow)) {
    bool Can = true;
    CanEdit(RealCol, ARow, Can);
    EditingSuspended_ = false;
    if (!GetOptions().Contains(goEditing) && !GetOptions().Contains(goRowSelect) && Can) {
      SkipInvalidateOnce_ = true;
      SetEditingOption(true);
    }
  } else {
    bool Can = GetOptions().Contains(goEditing) || EditingSuspended_;
    CanEdit(RealCol, ARow, Can);
    if (Can) {
      EditingSuspended_ = false;
      if (!GetOptions().Contains(goEditing)) {
        SkipInvalidateOnce_ = true;
        if (!EditorShown_) RememberEditCell(ACol, ARow);
        SetEditingOption(true);
      }
      if (EditorShown_) {
        HideCellEditor();
        NewText = GetCells(RealCol, ARow);
      }
    } else {
      if (EditorShown_) {
        HideCellEditor();
        NewText = GetCells(RealCol, ARow);
      }
      if (GetOptions().Contains(goEditing)) {
        EditingSuspended_ = true;
        SkipInvalidateOnce_ = true;
        SetEditingOption(false);
      }
    }
  }

  bool Result;
  if (EditorShown_ && !EditorFocused) {
    Result = ValidateCell(GetCurrentCell());
    if (Result) Result = TBaseGrid::SelectCell(ACol, ARow);
  } else if (IsFixed(ACol, ARow) && ACol >= TBaseGrid::GetFixedCols() && ARow >= TBaseGrid::GetFixedRows()) {
    // Footers, right fixed columns and cells the hooks call fixed are refused; a program may
    // still put the current cell on the ordinary fixed rows and columns, which keys and mouse
    // never reach.
    Result = false;
  } else {
    Result = TBaseGrid::SelectCell(ACol, ARow);
  }

  if (ActiveCellShow_) {
    RepaintActiveHeaders(OldCol, OldRow, ACol, ARow);
    if (OldSel.Left != OldCol && OldSel.Top != OldRow) RepaintActiveHeaders(OldSel.Left, OldSel.Top, ACol, ARow);
  }
  if (!InState(csLoading) && ARow != LastRowUpdate_ && OnRowUpdate) {
    OnRowUpdate(this, LastRowUpdate_, ARow);
    LastRowUpdate_ = ARow;
  }
  EditStartText_ = NewText;
  return Result;
}

bool TAdvStringGrid::IsCellEditable(Integer ACol, Integer ARow) {
  if (!GetOptions().Contains(goEditing) && !MouseActions_->GetRangeSelectAndEdit() && !EditingSuspended_)
    return false;
  TPoint B{ACol, ARow};
  if (IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow)) B = GetBaseCell(ACol, ARow);
  bool Can = true;
  CanEdit(B.X, B.Y, Can);
  bool Fixed = false;
  IsFixedCell(MapDisplayToRealCol(B.X), B.Y, Fixed);
  return Can && !Fixed;
}

bool TAdvStringGrid::CellIsPassword(Integer ACol, Integer ARow) {
  bool Result = false;
  IsPasswordCell(ACol, ARow, Result);
  return Result;
}

void TAdvStringGrid::RepaintActiveHeaders(Integer OldCol, Integer OldRow, Integer NewCol, Integer NewRow) {
  const Integer FR = TBaseGrid::GetFixedRows(), FC = TBaseGrid::GetFixedCols();
  if (FR > 0) RepaintCell(OldCol, FR - 1);
  if (FC > 0) RepaintCell(FC - 1, OldRow);
  if (FR > 0) RepaintCell(NewCol, FR - 1);
  if (FC > 0) RepaintCell(FC - 1, NewRow);
}

void TAdvStringGrid::ResetColumnOrder() {}

// ---------------------------------------------------------------------------------------------
// Validation

void TAdvStringGrid::RememberEditCell(Integer ACol, Integer ARow) {
  EditCol_ = ACol;
  EditRow_ = ARow;
  OrigText_ = GetRawCell(MapDisplayToRealCol(ACol), ARow);
  OrigWideText_ = GetWideCells(MapDisplayToRealCol(ACol), ARow);
}

void TAdvStringGrid::CellValidated(Integer ACol, Integer, std::string&, bool&) { RecalcFooter(ACol); }

void TAdvStringGrid::CellsChanged(const TRect& R) {
  if (OnCellsChanged) OnCellsChanged(this, R);
  AllCellsChanged();
}

void TAdvStringGrid::AllCellsChanged() {
  for (Integer c = 0; c < GetColCount(); ++c) RecalcFooter(c);
}

bool TAdvStringGrid::ValidateCell(const std::string& NewValue) {
  if (!EditorShown_ || Validating_) return true;
  EditorShown_ = false;
  Validating_ = true;
  bool Valid = true;
  const Integer RealCol = MapDisplayToRealCol(EditCol_);
  ValidatedText_ = NewValue;
  struct TFinish {
    TAdvStringGrid* G;
    ~TFinish() {
      G->RememberEditCell(G->GetCol(), G->GetRow());
      G->Validating_ = false;
    }
  } Finish{this};
  if (NewValue == OrigText_) return true;

  const bool AdvanceOnEnter = Navigation_->GetAdvanceOnEnter();
  Navigation_->SetAdvanceOnEnter(false);
  struct TRestoreAdvance {
    TNavigation* N;
    bool V;
    ~TRestoreAdvance() { N->SetAdvanceOnEnter(V); }
  } RestoreAdvance{Navigation_.get(), AdvanceOnEnter};

  std::string V = NewValue;
  if (OnCellValidate) OnCellValidate(this, RealCol, EditRow_, V, Valid);
  if (ShowModified_->GetEnabled() && TBaseGrid::GetFixedCols() > 0 && V != OrigText_) {
    SetRowModified(GetRow(), true);
    RepaintCell(0, GetRow());
  }
  if (Valid) CellValidated(RealCol, EditRow_, V, Valid);
  if (Valid) CellsChanged(Rect(RealCol, EditRow_, RealCol, EditRow_));
  ValidatedText_ = V;
  if (Valid) {
    SetCells(RealCol, EditRow_, V);
    if (!IsBaseCell(RealCol, EditRow_)) {
      const TPoint B = GetBaseCell(RealCol, EditRow_);
      SetCells(B.X, B.Y, V);
    }
  } else {
    LastEditValid_ = false;
    const bool Changed = V != NewValue;
    if (!Changed && EditorActive_) Validating_ = false;
    HideEditor();
    SetCells(RealCol, EditRow_, Changed ? V : OrigText_);
    // Back to the edited cell, without the move asking for another validation.
    {
      InternalMove_ = true;
      TFlagGuard G{InternalMove_};
      if (EditCol_ < GetColCount() && EditRow_ < GetRowCount()) MoveColRow(EditCol_, EditRow_, true, true);
    }
    Validating_ = false;
    EditorShown_ = true;
    EditCurrentCell();
    if (!Changed && EditCol_ != GetCol()) InvalidateEditor();
  }
  OrigText_ = GetRawCell(RealCol, EditRow_);
  return Valid;
}

bool TAdvStringGrid::ValidateWideCell(const WideString& NewValue) {
  if (!EditorShown_ || Validating_) return true;
  EditorShown_ = false;
  Validating_ = true;
  bool Valid = true;
  const Integer RealCol = MapDisplayToRealCol(EditCol_);
  struct TFinish {
    TAdvStringGrid* G;
    ~TFinish() {
      G->RememberEditCell(G->GetCol(), G->GetRow());
      G->Validating_ = false;
    }
  } Finish{this};
  if (NewValue != OrigWideText_) {
    std::string Dummy;
    bool DummyValid = true;
    CellValidated(RealCol, EditRow_, Dummy, DummyValid);
    WideString V = NewValue;
    if (OnCellValidateWide) OnCellValidateWide(this, RealCol, EditRow_, V, Valid);
    if (Valid) {
      SetWideCells(RealCol, EditRow_, V);
      CellsChanged(Rect(RealCol, EditRow_, RealCol, EditRow_));
    } else {
      const bool Changed = V != NewValue;
      HideEditor();
      SetWideCells(RealCol, EditRow_, Changed ? V : OrigWideText_);
      {
        InternalMove_ = true;
        TFlagGuard G{InternalMove_};
        if (EditCol_ < GetColCount() && EditRow_ < GetRowCount()) MoveColRow(EditCol_, EditRow_, true, true);
      }
      Validating_ = false;
      EditorShown_ = true;
      EditCurrentCell();
      if (!Changed && EditCol_ != GetCol()) InvalidateEditor();
    }
    OrigWideText_ = GetWideCells(RealCol, EditRow_);
  }
  return Valid;
}
