// The grid's editing layer: which editor a cell gets, showing it over the cell, moving its
// value back and validating the value before the current cell may move.
#include <algorithm>
#include <memory>

#include "grid/AdvGridEditors.h"
#include "grid/AdvUtil.h"
#include "grid/asgcheck.h"
#include "htmltext/MiniHtmlGrid.h"
#include "platform/core/ComponentWatch.h"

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

namespace {

// Whether a form is still on the screen's list: a freed form has left it.
bool FormExists(const TCustomForm* F) {
  if (!Screen) return false;
  for (int i = 0; i < Screen->GetFormCount(); ++i)
    if (Screen->GetForms(i) == F) return true;
  return false;
}

// Clears the flag on every way out, exceptions included.
struct TFlagGuard {
  bool& Flag;
  ~TFlagGuard() { Flag = false; }
};

}  // namespace

void TAdvStringGrid::FreeCellEditors() {
  ActiveEditor_ = nullptr;
  auto Free = [](auto*& C) {
    delete C;
    C = nullptr;
  };
  Free(ComboEditor_);
  Free(CheckEditor_);
  Free(SpinEditor_);
  Free(EditBtnEditor_);
  Free(UnitEditor_);
  Free(ButtonEditor_);
  Free(RichEditor_);
  Free(UniEditor_);
  Free(UniComboEditor_);
  Free(UniEditBtnEditor_);
  Free(UniMemoEditor_);
  Free(DateEditor_);
  Free(TransEditor_);
  Free(ControlEdit_);
  Free(ControlCombo_);
}

void TAdvStringGrid::CreateCellEditors() {
  ComboEditor_ = new TGridCombo(this);
  CheckEditor_ = new TGridCheckBox(this);
  SpinEditor_ = new TGridSpin(this);
  EditBtnEditor_ = new TGridEditBtn(this);
  UnitEditor_ = new TGridUnitEditBtn(this);
  ButtonEditor_ = new TGridButton(this);
  RichEditor_ = new TAdvRichEdit(this);
  RichEditor_->OnSelectionChange = [this](TObject*) { RichEditSelectionChanged(); };
  UniEditor_ = new TGridUniEdit(this);
  UniComboEditor_ = new TGridUniCombo(this);
  UniEditBtnEditor_ = new TGridUniEditBtn(this);
  UniMemoEditor_ = new TGridUniMemo(this);
  if (DatePickerAvailable()) DateEditor_ = new TGridDatePicker(this);
  for (TWinControl* C :
       std::initializer_list<TWinControl*>{ComboEditor_, CheckEditor_, SpinEditor_, EditBtnEditor_, UnitEditor_,
                                           ButtonEditor_, RichEditor_, UniEditor_, UniComboEditor_, UniEditBtnEditor_,
                                           UniMemoEditor_}) {
    C->SetVisible(false);
    C->SetEnabled(false);
    C->SetParent(this);
  }
  if (DateEditor_) {
    DateEditor_->SetVisible(false);
    DateEditor_->SetEnabled(false);
  }
  // The editors take the size of the cell, not of their font.
  for (TWinControl* C : std::initializer_list<TWinControl*>{SpinEditor_, EditBtnEditor_, UnitEditor_, UniEditor_,
                                                              UniEditBtnEditor_, UniMemoEditor_})
    C->SetAutoSize(false);
  TransEditor_ = new TGridTransEdit(this);
  TransEditor_->SetParent(this);
  ControlEdit_ = new TControlEdit(this);
  ControlEdit_->SetVisible(false);
  ControlEdit_->SetParent(this);
  ControlCombo_ = new TControlCombo(this);
  ControlCombo_->SetVisible(false);
  ControlCombo_->SetParent(this);
  // Editors with buttons draw them themed when the grid does; the text editors sit borderless
  // in their cell.
  for (TASGCustomCombo* C : std::initializer_list<TASGCustomCombo*>{ComboEditor_, UniComboEditor_})
    C->SetIsWinXP(ThemesActive_);
  SpinEditor_->SetIsWinXP(ThemesActive_);
  for (TAsgEditBtn* E : std::initializer_list<TAsgEditBtn*>{EditBtnEditor_, UniEditBtnEditor_}) E->SetIsWinXP(ThemesActive_);
  for (TAsgEditBtn* E : std::initializer_list<TAsgEditBtn*>{EditBtnEditor_, UnitEditor_, UniEditBtnEditor_})
    E->SetButtonCaption("...");
  for (TCustomEdit* E : std::initializer_list<TCustomEdit*>{SpinEditor_, TransEditor_, UniEditor_, UniMemoEditor_,
                                                            UniEditBtnEditor_, EditBtnEditor_, UnitEditor_})
    E->SetBorderStyle(bsNone);
}

// ---------------------------------------------------------------------------------------------
// Editor choice

bool TAdvStringGrid::CanEditShow() {
  if (Validating_) return false;
  bool Result = TBaseGrid::CanEditShow();
  if (Designing()) return Result;
  const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
  if (Result && !EditorActive_ && HasCellControl(B.X, B.Y)) return false;
  if (Result && !EditorActive_) {
    // The cell's display text and editor kind come from handlers, which may free the grid.
    TComponentWatch Watch(this);
    SuppressEditChange_ = true;
    EditStartText_ = GetCurrentCell();
    if (Watch.Gone()) return false;
    // The value is validated against the cell being opened, whatever cell was recorded last.
    if (!EditorShown_) RememberEditCell(GetCol(), GetRow());
    if (Watch.Gone()) return false;
    EditorKind_ = DefaultEditor_;
    GetEditorType(B.X, B.Y, EditorKind_);
    if (Watch.Gone() || EditorKind_ == edNone) return false;
    EditorActive_ = true;
    if (!IsDefaultEditorKind(EditorKind_)) {
      const TPoint D = GetBaseCell(GetCol(), GetRow());
      ShowCellEditor(D.X, D.Y);
      return false;
    }
    InplaceEditorUsed_ = true;
  }
  // While a special editor is open the framework's editor stays hidden, or it would cover it.
  if (Result && EditorActive_ && !IsDefaultEditorKind(EditorKind_)) return false;
  if (Result) EditorShown_ = true;
  return Result;
}

// ---------------------------------------------------------------------------------------------
// Special editors

TRect TAdvStringGrid::CellEditorRect(Integer ACol, Integer ARow) const {
  TRect R = MergedCellRect(ACol, ARow);
  R.Right += GetGridLineWidth();
  R.Bottom += GetGridLineWidth();
  return R;
}

TRect TAdvStringGrid::PlacedEditorRect(Integer ACol, Integer ARow) const {
  TRect R = CellEditorRect(ACol, ARow);
  if (GetBiDiMode() == bdRightToLeft) R.Left += 1;
  return R;
}

void TAdvStringGrid::ShowCellEditor(Integer ACol, Integer ARow) {
  NewEditSession();
  EditorShown_ = true;
  EditDonePending_ = true;
  const TRect R = PlacedEditorRect(ACol, ARow);
  const Integer RealCol = MapDisplayToRealCol(ACol);
  const Integer W = R.Right - R.Left - 1, H = R.Bottom - R.Top - 1;
  // Nearly every step below can reach an application handler (the cell's look, text and display
  // text asked for, the editor filled, focused, dropped down or told of its text, the application's
  // own editor driven, the opening key handed on), and any of them may free the grid or its form:
  // the grid stops at once then, and so does every helper here.
  TComponentWatch Watch(this);
  auto Gone = [&Watch] { return Watch.Gone(); };
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = false;
  TVAlignment VA = vtaTop;
  TAlignment HA = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State;
  GetCellAppearance(ACol, GetRow(), Dir, Wrap, VA, HA, GetCanvas()->GetFont(), ColorTo, GetCanvas()->GetBrush(), true,
                    false, false, State);
  if (Gone()) return;
  const TColor CellColor = GetCanvas()->GetBrush()->GetColor();
  TFont CellFont;
  CellFont.Assign(GetCanvas()->GetFont());
  ActiveEditor_ = nullptr;
  if (EditorKind_ != edCustom) LastEditValid_ = true;
  const std::string EditText = GetEditText(ACol, ARow);
  if (Gone()) return;
  // The editor takes the key that opened it at once rather than posted: characters typed behind
  // it are queued already and must land after it. It is the active editor by then.
  auto SendStartKey = [this, &Gone](TWinControl* C) {
    if (!Gone() && EditStartChar_ != 0 && C->HandleAllocated())
      SendMessage(C->GetHandle(), WM_CHAR, static_cast<WPARAM>(EditStartChar_), 0);
  };
  // True while the grid is still there.
  auto Focus = [&Gone](TWinControl* C) {
    if (C->CanFocus()) C->SetFocus();
    return !Gone();
  };
  // The edit-with-button editors show, take the focus and the cell's height the same way.
  auto RevealEditBtn = [&](TWinControl* E) {
    E->SetVisible(true);
    E->SetEnabled(true);
    E->SetColor(CellColor);
    if (!Focus(E)) return;
    E->SetHeight(H);
    ActiveEditor_ = E;
    SendStartKey(E);
  };
  const bool Soft = Look_ == glSoft || Look_ == glOrvane || Look_ == glXP || Look_ == glListView;
  // True while the grid is still there.
  auto ComboFinish = [&](const std::string& Text) {
    ComboEditor_->SetText(Text);
    if (Gone()) return false;
    ComboEditor_->SetColor(CellColor);
    ComboEditor_->SetVisible(true);
    ComboEditor_->SetFlat(Soft);
    ComboEditor_->SetEtched(Soft);
    if (Navigation_->GetAutoComboDropSize())
      static_cast<TGridCombo*>(ComboEditor_)->AutoDropWidth();
    else if (ComboEditor_->GetDropWidth() > 0)
      SendMessage(ComboEditor_->GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(ComboEditor_->GetDropWidth()), 0);
    if (!Focus(ComboEditor_)) return false;
    ComboEditor_->SetDroppedDown(MouseActions_->GetDirectComboDrop());
    return !Gone();
  };
  auto ComboHeight = [&](TCustomComboBox* C) { return C->GetItemHeight() * (C->GetDropDownCount() + 1) + H; };
  // The drop-down was filled for the cell: its text as filled, untouched, stands for the cell's own.
  auto NoteFilled = [this](Integer C, Integer Row, const std::string& Text) {
    EditGivenCell_ = GetBaseCell(C, Row);
    EditGivenText_ = Text;
    EditGivenFrom_ = GetRawCell(EditGivenCell_.X, EditGivenCell_.Y);
  };
  switch (EditorKind_) {
    case edComboEdit:
      EditorActive_ = true;
      ComboEditor_->SetBounds(R.Left, R.Top, 0, 0);
      ComboEditor_->SetEnabled(true);
      ComboEditor_->SetDroppedDown(false);
      ComboEditor_->SetStyle(csDropDown);
      // The edit part fills the cell.
      SendMessage(ComboEditor_->GetHandle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), H - 6);
      ComboEditor_->SetBounds(R.Left, R.Top, W, ComboHeight(ComboEditor_));
      if (!ComboFinish(EditText)) return;
      NoteFilled(RealCol, ARow, ComboEditor_->GetText());
      ActiveEditor_ = ComboEditor_;
      SendStartKey(ComboEditor_);
      break;
    case edComboList: {
      EditorActive_ = true;
      ComboEditor_->SetBounds(R.Left, R.Top, 0, 0);
      ComboEditor_->SetDroppedDown(false);
      ComboEditor_->SetEnabled(true);
      ComboEditor_->SetStyle(csDropDownList);
      // As for the editable combo, the closed combo fills the cell.
      SendMessage(ComboEditor_->GetHandle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), H - 6);
      TStrings* Items = ComboEditor_->GetItems();
      const std::string Cell = GetCells(RealCol, ARow);
      if (Gone()) return;
      const Integer Found = Items->IndexOf(Cell);
      bool FellBack = false;
      if (Found >= 0) {
        ComboEditor_->SetItemIndex(Found);
      } else if (ComboFallbackIndex_ == -1) {
        // Without items nothing is chosen: the cell keeps its text unless the user picks one.
        ComboEditor_->SetItemIndex(Items->GetCount() > 0 ? 0 : -1);
        FellBack = Items->GetCount() > 0;
      } else {
        ComboEditor_->SetItemIndex(ComboFallbackIndex_ < Items->GetCount() ? ComboFallbackIndex_ : -1);
      }
      if (Gone()) return;
      ComboEditor_->SetBounds(R.Left, R.Top, W, ComboHeight(ComboEditor_));
      // A list combo shows only its items: the cell text stands when it is one of them,
      // otherwise the item the fallback chose.
      if (!ComboFinish(ComboEditor_->GetItemIndex() >= 0 ? Items->GetStrings(ComboEditor_->GetItemIndex()) : EditText))
        return;
      // Closed without a choice, a list that cannot show the cell's text leaves it as it was.
      if (!FellBack) NoteFilled(RealCol, ARow, ComboEditor_->GetText());
      if (FellBack) {
        if (OnComboChange) OnComboChange(this, RealCol, ARow, 0, Items->GetStrings(0));
        if (Gone()) return;
        if (OnComboObjectChange) OnComboObjectChange(this, RealCol, ARow, 0, Items->GetStrings(0), Items->GetObject(0));
        if (Gone()) return;
      }
      ActiveEditor_ = ComboEditor_;
      SendStartKey(ComboEditor_);
      break;
    }
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: {
      EditorActive_ = true;
      auto* S = static_cast<TGridSpin*>(SpinEditor_);
      S->RecreateEditorWnd();
      S->SetBounds(R.Left, R.Top, W, H);
      S->SetVisible(true);
      S->SetEnabled(true);
      S->SetColor(CellColor);
      S->SetExcelStyleDecimalSeparator(ExcelStyleDecimalSeparator_);
      S->SetText(EditText);
      if (Gone()) return;
      if (EditorKind_ == edSpinEdit) {
        S->SetSpinType(sptNormal);
        Integer V = 0;
        S->SetValue(TryStrToInt(EditText, V) ? V : 0);
      } else if (EditorKind_ == edFloatSpinEdit) {
        S->SetSpinType(sptFloat);
        Double V = 0;
        S->SetFloatValue(TryStrToFloat(CleanNumberText(EditText), V) ? V : 0);
      } else if (EditorKind_ == edTimeSpinEdit) {
        S->SetSpinType(sptTime);
        S->SetText(EditText);
      } else {
        TDateTime D = 0;
        if (EditText.empty() || !TryStrToDate(EditText, D)) D = Now();
        S->SetDateValue(D);
        S->SetSpinType(sptDate);
      }
      // The spin's reading of the cell (a text that is no number reads as 0), left untouched,
      // stands for the cell's own text.
      NoteFilled(RealCol, ARow, S->GetText());
      if (Gone() || !Focus(S)) return;
      ActiveEditor_ = S;
      SendStartKey(S);
      break;
    }
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn: {
      EditorActive_ = true;
      auto* E = static_cast<TGridEditBtn*>(EditBtnEditor_);
      E->RecreateEditorWnd();
      E->SetBounds(R.Left, R.Top, W, E->GetHeight());
      E->SetText(EditText);
      if (Gone()) return;
      E->SetMaxLength(GetEditLimit());
      RevealEditBtn(E);
      break;
    }
    case edUnitEditBtn: {
      EditorActive_ = true;
      auto* E = static_cast<TGridUnitEditBtn*>(UnitEditor_);
      E->RecreateEditorWnd();
      E->SetBounds(R.Left, R.Top, W, E->GetHeight());
      E->SetMaxLength(GetEditLimit());
      std::string Value, Unit;
      SplitUnitText(EditText, Value, Unit);
      E->SetUnitID(Unit);
      E->SetText(Value);
      if (Gone()) return;
      RevealEditBtn(E);
      break;
    }
    case edButton: {
      EditorActive_ = true;
      auto* B = static_cast<TGridButton*>(ButtonEditor_);
      B->RecreateEditorWnd();
      B->SetBounds(R.Left - 1, R.Top - 1, W + 2, H + 2);
      B->SetCaption(EditText);
      B->SetVisible(true);
      B->SetEnabled(true);
      if (!Focus(B)) return;
      ActiveEditor_ = B;
      break;
    }
    case edCheckBox: {
      EditorActive_ = true;
      auto* C = static_cast<TGridCheckBox*>(CheckEditor_);
      C->RecreateEditorWnd();
      C->SetBounds(R.Left, R.Top, W, H);
      C->SetCaption(EditText);
      C->SetEnabled(true);
      // Clearing a box a former edit left checked fires its OnClick.
      C->SetChecked(false);
      if (Gone()) return;
      C->SetState(cbUnchecked);
      if (Gone()) return;
      C->SetVisible(true);
      if (!Focus(C)) return;
      break;
    }
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: {
      if (!DatePickerAvailable() || !DateEditor_) break;
      EditorActive_ = true;
      TGridDatePicker* D = DateEditor_;
      D->SetParent(this);
      D->RecreateEditorWnd();
      TDateTime V = 0;
      if (EditorKind_ == edTimeEdit) {
        if (EditText.empty() || !TryStrToTime(EditText, V)) V = Now();
        D->SetTime(V);
        if (Gone()) return;
        D->SetKind(dtkTime);
        D->SetBounds(R.Left, R.Top, W, H);
      } else {
        if (EditText.empty() || !TryStrToDateTime(EditText, V)) V = Now();
        D->SetDate(V);
        if (Gone()) return;
        D->SetKind(dtkDate);
        D->SetDateMode(EditorKind_ == edDateEditUpDown ? dmUpDown : dmComboBox);
        D->SetBounds(R.Left, R.Top, W, D->GetHeight() < H ? H : D->GetHeight());
      }
      D->SetEnabled(true);
      D->SetVisible(true);
      D->SetColor(CellColor);
      if (!Focus(D)) return;
      if (EditorKind_ != edTimeEdit && MouseActions_->GetDirectDateDrop() && D->HandleAllocated()) {
        SendMessage(D->GetHandle(), WM_KEYDOWN, VK_F4, 0);
        if (Gone()) return;
      }
      ActiveEditor_ = D;
      break;
    }
    case edCustom: {
      if (!EditLink_) break;
      EditorActive_ = true;
      TEditLink* L = EditLink_;
      L->SetLinkedGrid(this);
      L->SetEditedCell(TPoint{RealCol, ARow});
      if (L->GetEditStyle() == esPopup) {
        if (L->GetAutoPopupWidth()) L->SetPopupWidth(R.Right - R.Left);
        // A host freed elsewhere (by the application) is forgotten: a form that is no longer
        // on the screen's list is not touched.
        if (TCustomForm* Host = L->GetPopupHostForm(); Host && !FormExists(Host)) L->SetPopupHostForm(nullptr);
        if (!L->GetPopupHostForm()) {
          // One popup host per application, shared by every link: freeing it here would pull
          // it (and the controls on it) from under the links of other grids.
          auto* F = dynamic_cast<TCustomForm*>(Application->FindComponent("gridform"));
          if (!F) {
            if (TComponent* Old = Application->FindComponent("gridform")) delete Old;
            if (Gone()) return;
            F = new TForm(Application);
            F->SetName("gridform");
          }
          L->SetPopupHostForm(F);
        }
        TCustomForm* F = L->GetPopupHostForm();
        // Another link's control on the shared host stays hidden under this link's.
        for (int i = 0; i < F->GetControlCount(); ++i) {
          TWinControl* Own = L->GetEditorControl();
          if (Gone()) return;
          if (TControl* C = F->GetControls(i); C != Own) C->SetVisible(false);
        }
        const TPoint P = (L->GetPopupLeft() == -1 || L->GetPopupTop() == -1)
                             ? ClientToScreen(TPoint{R.Left, R.Top})
                             : TPoint{L->GetPopupLeft(), L->GetPopupTop()};
        F->SetLeft(P.X);
        F->SetTop(P.Y);
        // The host outlives the links that share it: a link freed since is not called.
        auto Link = std::make_shared<TComponentWatch>(L);
        F->OnDeactivate = [L, Link](TObject* Sender) {
          if (!Link->Gone()) L->PopupDeactivate(Sender);
        };
        F->SetWidth(0);
        F->SetHeight(0);
        F->SetBorderStyle(bsNone);
        // Shown, the host takes the activation from the grid's form, whose handlers run.
        F->Show();
        if (Gone()) return;
        F->SetLeft(P.X);
        F->SetTop(P.Y);
        F->SetWidth(L->GetPopupWidth());
        F->SetHeight(L->GetPopupHeight());
        L->CreateEditorControl(F);
        if (Gone()) return;
        L->PlaceEditor(TRect{0, 0, L->GetPopupWidth(), L->GetPopupHeight()});
      } else {
        L->CreateEditorControl(this);
        if (Gone()) return;
        L->PlaceEditor(R);
      }
      // Each step of the application's editor is its own code, free to free the grid.
      if (Gone()) return;
      L->SetEditorVisible(true);
      if (Gone()) return;
      L->ApplyCellLook(CellColor, &CellFont);
      if (Gone()) return;
      L->ApplyProperties();
      if (Gone()) return;
      if (OnGetEditorProp) OnGetEditorProp(this, RealCol, ARow, L);
      if (Gone()) return;
      L->SetEditorText(EditText);
      if (Gone()) return;
      L->FocusEditor(true);
      if (Gone()) return;
      TWinControl* C = L->GetEditorControl();
      if (Gone()) return;
      ActiveEditor_ = C;
      if (C) SendStartKey(C);
      break;
    }
    case edRichEdit: {
      EditorActive_ = true;
      TAdvRichEdit* E = RichEditor_;
      E->RecreateEditorWnd();
      E->SetParent(this);
      E->SetBorderStyle(bsNone);
      E->SetHideSelection(false);
      E->SetBounds(R.Left, R.Top, W, H);
      E->SetLocked(true);
      const std::string Rtf = GetCells(RealCol, ARow);
      if (Gone()) return;
      E->LoadRtf(Rtf);
      if (Gone()) return;
      if (Navigation_->GetEditSelectAll()) {
        E->SelectAll();
        if (Gone()) return;
      }
      E->SetVisible(true);
      E->SetEnabled(true);
      if (E->HandleAllocated()) {
        TRect F{2, 2, R.Right - R.Left - 2, R.Bottom - R.Top - 2};
        SendMessage(E->GetHandle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&F));
      }
      E->SetColor(CellColor);
      if (!Focus(E)) return;
      E->SetLocked(false);
      ActiveEditor_ = E;
      SendStartKey(E);
      break;
    }
    case edUniEdit:
    case edUniMemo: {
      EditorActive_ = true;
      TCustomEdit* E = EditorKind_ == edUniEdit ? static_cast<TCustomEdit*>(UniEditor_)
                                                : static_cast<TCustomEdit*>(UniMemoEditor_);
      if (EditorKind_ == edUniEdit)
        UniEditor_->RecreateEditorWnd();
      else
        UniMemoEditor_->RecreateEditorWnd();
      const TPoint M = XYOffset_;
      E->SetBounds(R.Left + M.X + 1, R.Top + M.Y + 1, W - 2 * M.X - 2, H - 2 * M.Y - 2);
      E->SetVisible(true);
      E->SetEnabled(true);
      E->SetColor(CellColor);
      E->GetFont()->Assign(GetFont());
      WideString T = GetWideCells(RealCol, ARow);
      if (Gone()) return;
      if (OnGetEditWideText) OnGetEditWideText(this, RealCol, ARow, T);
      if (Gone()) return;
      SetWideText(E, T);
      if (Gone() || !Focus(E)) return;
      if (EditorKind_ == edUniMemo && !T.empty()) {
        E->SelectAll();
        if (Gone()) return;
      }
      ActiveEditor_ = E;
      SendStartKey(E);
      break;
    }
    case edUniComboEdit:
    case edUniComboList: {
      TGridUniCombo* C = UniComboEditor_;
      {
        // The items are laid in again, so that the list shows what the application left.
        TStringList Copy;
        Copy.Assign(C->GetItems());
        C->GetItems()->Clear();
        C->GetItems()->AddStrings(&Copy);
      }
      EditorActive_ = true;
      C->SetBounds(R.Left, R.Top, 0, 0);
      C->SetDroppedDown(false);
      C->SetEnabled(true);
      C->SetStyle(EditorKind_ == edUniComboEdit ? csDropDown : csDropDownList);
      SendMessage(C->GetHandle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), H - 6);
      WideString T = GetWideCells(RealCol, ARow);
      if (Gone()) return;
      if (OnGetEditWideText) OnGetEditWideText(this, RealCol, ARow, T);
      if (Gone()) return;
      // As for the plain list: only the default fallback (the first item) is a choice.
      bool FellBack = false;
      if (EditorKind_ == edUniComboList) C->SetItemIndex(C->GetWideItems()->IndexOf(T));
      if (C->GetItemIndex() < 0 && EditorKind_ == edUniComboList) {
        C->SetItemIndex(ComboFallbackIndex_ == -1 ? (C->GetItems()->GetCount() > 0 ? 0 : -1)
                                                  : (ComboFallbackIndex_ < C->GetItems()->GetCount() ? ComboFallbackIndex_ : -1));
        FellBack = ComboFallbackIndex_ == -1 && C->GetItemIndex() >= 0;
      }
      if (Gone()) return;
      C->SetBounds(R.Left, R.Top, W, ComboHeight(C));
      if (EditorKind_ == edUniComboEdit || C->GetItemIndex() < 0) C->SetWideText(T);
      if (Gone()) return;
      if (EditorKind_ == edUniComboList && !FellBack) NoteFilled(RealCol, ARow, C->GetText());
      C->SetColor(CellColor);
      C->SetVisible(true);
      C->GetFont()->Assign(GetFont());
      C->SetFlat(Soft);
      C->SetEtched(Soft);
      if (Navigation_->GetAutoComboDropSize()) C->AutoDropWidth();
      if (!Focus(C)) return;
      C->SetDroppedDown(MouseActions_->GetDirectComboDrop());
      if (Gone()) return;
      if (C->GetDropWidth() > 0)
        SendMessage(C->GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(C->GetDropWidth()), 0);
      ActiveEditor_ = C;
      SendStartKey(C);
      break;
    }
    case edUniEditBtn: {
      EditorActive_ = true;
      TGridUniEditBtn* E = UniEditBtnEditor_;
      E->RecreateEditorWnd();
      E->SetBounds(R.Left, R.Top, W, H);
      E->SetVisible(true);
      E->SetEnabled(true);
      E->SetColor(CellColor);
      E->GetFont()->Assign(GetFont());
      WideString T = GetWideCells(RealCol, ARow);
      if (Gone()) return;
      if (OnGetEditWideText) OnGetEditWideText(this, RealCol, ARow, T);
      if (Gone()) return;
      E->SetWideText(T);
      if (Gone() || !Focus(E)) return;
      ActiveEditor_ = E;
      SendStartKey(E);
      break;
    }
    default:
      // edDataCheckBox: the edit state is set, no control is shown.
      break;
  }
  if (Gone()) return;
  EditStartChar_ = 0;
}

void TAdvStringGrid::EditorToCell(Integer ACol, Integer ARow) {
  const Integer RealCol = MapDisplayToRealCol(ACol);
  EditStartChar_ = 0;
  // Focus moving while the value is stored is no exit from the grid.
  struct TStoring {
    bool& F;
    bool Was;
    ~TStoring() { F = Was; }
  } Storing{StoringEdit_, StoringEdit_};
  StoringEdit_ = true;
  // A cancelled edit closes its editor and leaves the cell as it was.
  const bool Keep = CancellingEdit_;
  auto Close = [](TWinControl* C) {
    C->SetEnabled(false);
    C->SetVisible(false);
  };
  switch (EditorKind_) {
    case edComboEdit:
    case edComboList:
      if (EditorActive_) {
        const TPoint B = GetBaseCell(RealCol, ARow);
        const std::string T = ComboEditor_->GetText();
        const bool Untouched = B == EditGivenCell_ && (T == EditGivenText_ || T == EditGivenFrom_);
        if (!Keep) StoreEditedText(RealCol, ARow, Untouched ? EditGivenFrom_ : T);
        EditGivenCell_ = TPoint{-1, -1};
        ComboEditor_->SetVisible(false);
        ComboEditor_->SetEnabled(false);
      }
      break;
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
      if (!Keep) {
        // The text is what was validated: a number stores in the cell's number form, a text that
        // is none stays as it is (the spin would read it as its minimum, a value nobody validated).
        const std::string T = SpinEditor_->GetText();
        const bool Untouched = GetBaseCell(RealCol, ARow) == EditGivenCell_ && T == EditGivenText_;
        EditGivenCell_ = TPoint{-1, -1};
        Integer I = 0;
        Double F = 0;
        TDateTime D = 0;
        if (Untouched)
          StoreEditedText(RealCol, ARow, EditGivenFrom_);
        else if (EditorKind_ == edSpinEdit && TryStrToInt(T, I))
          SetCellInteger(RealCol, ARow, I);
        else if (EditorKind_ == edFloatSpinEdit && TryStrToFloat(T, F))
          SetCellFloat(RealCol, ARow, F);
        else if (EditorKind_ == edDateSpinEdit && TryStrToDate(T, D))
          SetDates(RealCol, ARow, D);
        else
          StoreEditedText(RealCol, ARow, T);
      }
      Close(SpinEditor_);
      break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
      if (EditorActive_) {
        if (!Keep) StoreEditedText(RealCol, ARow, EditBtnEditor_->GetText());
        Close(EditBtnEditor_);
      }
      break;
    case edUnitEditBtn:
      if (!Keep) StoreEditedText(RealCol, ARow, UnitEditor_->GetText() + UnitEditor_->GetUnitID());
      Close(UnitEditor_);
      break;
    case edButton: Close(ButtonEditor_); break;
    case edCheckBox: Close(CheckEditor_); break;
    case edDateEdit:
    case edDateEditUpDown:
      if (DatePickerAvailable() && DateEditor_) {
        if (!Keep)
          StoreEditedText(RealCol, ARow, DateEditor_->GetChecked() ? DateEditor_->GetDisplayText() : std::string());
        Close(DateEditor_);
      }
      break;
    case edTimeEdit:
      if (DatePickerAvailable() && DateEditor_) {
        // The picker shows its own format, or the long time format without one.
        if (!Keep) StoreEditedText(RealCol, ARow, DateEditor_->GetDisplayText());
        Close(DateEditor_);
      }
      break;
    case edCustom:
      if (EditLink_) {
        if (!Keep) StoreEditedText(RealCol, ARow, EditLink_->GetEditorText());
        if (EditLink_->GetEditStyle() != esPopup) EditLink_->SetEditorVisible(false);
        EditLink_->RestoreControl();
      }
      break;
    case edRichEdit:
      if (!Keep) StoreEditedText(RealCol, ARow, RichEditor_->GetRtfText());
      Close(RichEditor_);
      break;
    case edUniEdit:
    case edUniComboEdit:
    case edUniComboList:
    case edUniEditBtn:
    case edUniMemo: {
      TWinControl* E = EditorKind_ == edUniEdit     ? static_cast<TWinControl*>(UniEditor_)
                       : EditorKind_ == edUniMemo   ? static_cast<TWinControl*>(UniMemoEditor_)
                       : EditorKind_ == edUniEditBtn ? static_cast<TWinControl*>(UniEditBtnEditor_)
                                                     : static_cast<TWinControl*>(UniComboEditor_);
      WideString T = GetWideText(E);
      // A list with no item selected holds no choice of the user's (it has no items, or none the
      // fallback could take), nor does one left on the item it was filled with: the cell keeps
      // its text.
      const bool Given = EditorKind_ == edUniComboList && GetBaseCell(RealCol, ARow) == EditGivenCell_ &&
                         UniComboEditor_->GetText() == EditGivenText_;
      if (EditorKind_ == edUniComboList) EditGivenCell_ = TPoint{-1, -1};
      const bool NoChoice = EditorKind_ == edUniComboList && (Given || UniComboEditor_->GetItemIndex() < 0);
      if (!Keep && !NoChoice) {
        if (OnSetEditWideText) OnSetEditWideText(this, RealCol, ARow, T);
        SetWideCells(RealCol, ARow, T);
      }
      Close(E);
      // Nor is there anything to validate (closing the list handed its empty text over).
      if (NoChoice) EditWideText_ = GetWideCells(RealCol, ARow);
      break;
    }
    default: break;
  }
  EditorActive_ = false;
  ActiveEditor_ = nullptr;
  if (EditorKind_ != edNormal && EditDonePending_) DoEditingDone(RealCol, ARow);
  EditDonePending_ = false;
}

void TAdvStringGrid::CancelCellEditor() {
  CancellingEdit_ = true;
  TFlagGuard Cancelling{CancellingEdit_};
  HideCellEditor();
}

void TAdvStringGrid::HideCellEditor() {
  // Hiding a focused editor makes it lose the focus, and its focus loss ends the edit: that
  // second call finds the edit already being ended.
  if (!EditorActive_ || ClosingEditor_) return;
  NewEditSession();
  HideEditor();
  if (!IsDefaultEditorKind(EditorKind_)) {
    const TPoint B = GetBaseCell(GetCol(), GetRow());
    ClosingEditor_ = true;
    TFlagGuard Closing{ClosingEditor_};
    EditorToCell(B.X, B.Y);
  }
  EditorActive_ = false;
  SelectCell(GetCol(), GetRow());
}

void TAdvStringGrid::EditCurrentCell() {
  // Scrolling and opening call the application's handlers, which may free the grid.
  TComponentWatch Watch(this);
  if (HasCellControl(MapDisplayToRealCol(GetCol()), GetRow())) return;
  if (GetRow() < GetTopRow()) SetTopRow(GetRow());
  if (!Watch.Gone() && GetCol() < GetLeftCol()) SetLeftCol(GetCol());
  if (Watch.Gone()) return;
  EditorActive_ = false;
  ShowEditor();
  if (Watch.Gone()) return;
  // Without a focused window the framework shows nothing; a special kind is still reopened.
  if (!EditorActive_) {
    EditStartText_ = GetCurrentCell();
    if (Watch.Gone()) return;
    EditorKind_ = DefaultEditor_;
    const TPoint B = GetBaseCell(MapDisplayToRealCol(GetCol()), GetRow());
    GetEditorType(B.X, B.Y, EditorKind_);
    if (Watch.Gone()) return;
    if (EditorKind_ != edNone && !IsDefaultEditorKind(EditorKind_)) {
      EditorActive_ = true;
      const TPoint D = GetBaseCell(GetCol(), GetRow());
      ShowCellEditor(D.X, D.Y);
    }
  }
}

void TAdvStringGrid::DoEditingDone(Integer ACol, Integer ARow) {
  if (OnEditingDone) OnEditingDone(this);
  if (HandleAllocated()) PostMessage(GetHandle(), WM_GRIDEDITDONE(), static_cast<WPARAM>(ACol), ARow);
  SearchFooterRepaint();
}

void TAdvStringGrid::StoreEditedText(Integer ACol, Integer ARow, const std::string& Value) {
  const std::string Stored = StoredTextOf(Value);
  TBaseGrid::SetEditText(DisplayColOf(ACol), ARow, Stored);
  SetCells(ACol, ARow, Stored);
}

void TAdvStringGrid::RestoreCellText() {
  // The start text belongs to the edit still open, and to its own cell: an edit already left, or
  // a move that took the current cell elsewhere, leaves every cell as it is.
  if (!EditorShown_ || GetCol() != EditCol_ || GetRow() != EditRow_) return;
  SetCells(MapDisplayToRealCol(GetCol()), GetRow(), EditStartText_);
  SetCells(GetCol(), GetRow(), GetCells(GetCol(), GetRow()));
}

// ---------------------------------------------------------------------------------------------
// Cell selection

bool TAdvStringGrid::SelectCell(int ACol, int ARow) {
  if (InternalMove_) return true;
  bool Allow = true;
  if (!FooterSelectCell(ACol, ARow)) return false;
  SearchFooterRevealRow(ACol, ARow);
  if (ACol < 0 || ARow < 0) return false;
  if (IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow) && !GetOptions().Contains(goRangeSelect)) {
    const TPoint B = GetBaseCell(ACol, ARow);
    InternalMove_ = true;
    // Opening the editor calls the application's handlers, which may free the grid.
    TComponentWatch Watch(this);
    struct TMoved {
      bool& Flag;
      const TComponentWatch& Watch;
      ~TMoved() {
        if (!Watch.Gone()) Flag = false;
      }
    } Moved{InternalMove_, Watch};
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
  const Integer RefusalsBefore = Refusals_;

  auto SetEditingOption = [this](bool On) {
    TGridOptions O = GetOptions();
    if (On)
      O.Include(goEditing);
    else
      O.Exclude(goEditing);
    TBaseGrid::SetOptions(O);
  };
  if (HasCellControl(RealCol, ARow)) {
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
  // OnSelectCell may free the grid (a picker form deleted): nothing of it is read after that.
  TComponentWatch Watch(this);
  if (Refusals_ != RefusalsBefore) {
    // The edit ended above and its value was refused: the editor is open again on its cell.
    Result = false;
  } else if (EditorShown_ && !EditorFocused) {
    const std::string Current = GetCurrentCell();
    // The wide text a Unicode editor left; the text editor shows a wide cell as its text and has
    // stored what it holds already, where the empty wide text would wipe the cell.
    const bool Wide = Current.size() >= 2 && Current[0] == '|' && Current[1] == '\\' && EditorKind_ >= edUniEdit &&
                      EditorKind_ <= edUniMemo;
    Result = Wide ? ValidateWideCell(EditWideText_) : ValidateCell(Current);
    if (Result) Result = TBaseGrid::SelectCell(ACol, ARow);
  } else if (IsFixed(ACol, ARow)) {
    Result = false;
  } else {
    Result = TBaseGrid::SelectCell(ACol, ARow);
  }
  if (Watch.Gone()) return false;

  if (!RowIndicator_->GetEmpty() && TBaseGrid::GetFixedCols() > 0) {
    RepaintCell(0, OldRow);
    RepaintCell(0, ARow);
  }
  if (ActiveCellShow_) {
    RepaintActiveHeaders(OldCol, OldRow, ACol, ARow);
    if (OldSel.Left != OldCol && OldSel.Top != OldRow) RepaintActiveHeaders(OldSel.Left, OldSel.Top, ACol, ARow);
  }
  if (GetActiveRowShow()) {
    RepaintRow(ARow);
    RepaintRow(OldSel.Top);
    if (OldRow != OldSel.Top) RepaintRow(OldRow);
  }
  if (SelectionRectangle_) InvalidateGridRect(OldSel);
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


// ---------------------------------------------------------------------------------------------
// Validation

void TAdvStringGrid::RememberEditCell(Integer ACol, Integer ARow) {
  EditCol_ = ACol;
  EditRow_ = ARow;
  OrigText_ = GetRawCell(MapDisplayToRealCol(ACol), ARow);
  // The display text handlers may free the grid.
  TComponentWatch Watch(this);
  WideString Wide = GetWideCells(MapDisplayToRealCol(ACol), ARow);
  if (!Watch.Gone()) OrigWideText_ = std::move(Wide);
}

void TAdvStringGrid::RowsChanging() {
  FollowedEditRow_ = nullptr;
  if (InState(csDestroying)) return;
  HoldDragRows();
  if (!Validating_) {
    EndEditForRowChange();
    return;
  }
  // The edit is being validated and a handler moves rows: its record is known by its row's
  // storage, which moves with it. Sized to the grid's width, no write of a cell moves it.
  if (EditRow_ < 0 || EditRow_ >= GetRowCount()) return;
  ReserveRowCells(EditRow_, AllColCount());
  if (const TRowRef* R = StoredRow(MapDisplayToRealRow(EditRow_))) FollowedEditRow_ = R->Cells;
}

void TAdvStringGrid::RowsChanged() {
  FollowDragRows();
  if (!FollowedEditRow_) return;
  const void* Cells = FollowedEditRow_;
  FollowedEditRow_ = nullptr;
  Integer Found = -1;
  ForStoredRows(0, GetRowCount() + NumHiddenRows(), [&](int Row, const TRowRef* R) {
    if (R && R->Cells == Cells) Found = Row;
  });
  EditRow_ = Found < 0 || IsHiddenRow(Found) ? -1 : MapRealToDisplayRow(Found);
}

void TAdvStringGrid::EndEditForRowChange() {
  if (!EditorShown_ || ClosingEditor_ || EndingForRowChange_) return;
  EndingForRowChange_ = true;
  TFlagGuard Ending{EndingForRowChange_};
  // The edited cell, not the current one: a move may have taken the current row along already.
  if (EditRow_ < 0 || EditRow_ >= GetRowCount() || EditCol_ < 0 || EditCol_ >= GetColCount()) {
    DropCellEditor();
    return;
  }
  const Integer RealCol = MapDisplayToRealCol(EditCol_);
  if (EditorActive_ && !IsDefaultEditorKind(EditorKind_)) {
    // A special editor gives its value to its cell, which is then validated, as when it closes.
    const TPoint B = GetBaseCell(EditCol_, EditRow_);
    HideEditor();
    {
      ClosingEditor_ = true;
      TFlagGuard Closing{ClosingEditor_};
      EditorToCell(B.X, B.Y);
    }
    EditorActive_ = false;
    const std::string Current = GetCells(RealCol, EditRow_);
    const bool Wide = Current.size() >= 2 && Current[0] == '|' && Current[1] == '\\' && EditorKind_ >= edUniEdit &&
                      EditorKind_ <= edUniMemo;
    if (Wide)
      ValidateWideCell(EditWideText_);
    else
      ValidateCell(Current);
  } else {
    TInplaceEdit* IE = GetInplaceEditor();
    const bool Open = GetEditorMode() && IE && IE->GetVisible();
    if (ValidateCell(Open ? IE->GetText() : GetCells(RealCol, EditRow_)) && Open) HideCellEditor();
  }
  // Whatever is still open (a refused value) writes nowhere once its cell moves.
  if (EditorShown_ || EditorActive_ || GetEditorMode()) DropCellEditor();
}

void TAdvStringGrid::CellValidated(Integer ACol, Integer, std::string&, bool&) { RecalcFooter(ACol); }

void TAdvStringGrid::CellsChanged(const TRect& R) {
  if (OnCellsChanged) OnCellsChanged(this, R);
  AllCellsChanged();
}

void TAdvStringGrid::AllCellsChanged() { RecalcFooter(-1); }

bool TAdvStringGrid::ValidateCell(const std::string& Given) {
  if (!EditorShown_ || Validating_) return true;
  // A caller that read the cell (the grid when the focus left its editor, a form reading its
  // grid) may give the stored wide form: what is validated, handed to the handlers and stored
  // is its text, as the editors show it.
  const bool StoredWide = Given.size() >= 2 && Given[0] == '|' && Given[1] == '\\' && !IsTypedBarBackslashText(Given);
  const std::string NewValue = StoredWide ? EditorTextOf(Given) : Given;
  EditorShown_ = false;
  Validating_ = true;
  bool Valid = true;
  const Integer RealCol = MapDisplayToRealCol(EditCol_);
  ValidatedText_ = NewValue;
  // A refused value opens the editor again, whose handlers may free the grid: nothing of it is
  // touched after that.
  TComponentWatch Watch(this);
  struct TFinish {
    TAdvStringGrid* G;
    const TComponentWatch& Watch;
    ~TFinish() {
      if (Watch.Gone()) return;
      G->RememberEditCell(G->GetCol(), G->GetRow());
      G->Validating_ = false;
    }
  } Finish{this, Watch};
  if (Given == OrigText_ || StoredTextOf(NewValue) == OrigText_) return true;
  // The editor left with the text it was given: nothing was edited, whatever the cell holds.
  // So is a drop-down or spin editor left with the text it was filled with (a list may not hold
  // the cell's text, a spin reads a text that is no number as 0).
  const bool Spin = EditorKind_ == edSpinEdit || EditorKind_ == edFloatSpinEdit || EditorKind_ == edTimeSpinEdit ||
                    EditorKind_ == edDateSpinEdit;
  const bool ComboGiven = (EditorKind_ == edComboList || EditorKind_ == edComboEdit || Spin) && EditorActive_ &&
                          EditGivenCell_ == GetBaseCell(RealCol, EditRow_) && NewValue == EditGivenText_;
  if ((ComboGiven || IsEditorGivenText(RealCol, EditRow_, NewValue)) && EditGivenFrom_ == OrigText_) {
    if (GetRawCell(RealCol, EditRow_) != OrigText_) SetCells(RealCol, EditRow_, OrigText_);
    return true;
  }

  const bool AdvanceOnEnter = Navigation_->GetAdvanceOnEnter();
  Navigation_->SetAdvanceOnEnter(false);
  struct TRestoreAdvance {
    TNavigation* N;
    bool V;
    const TComponentWatch& Watch;
    ~TRestoreAdvance() {
      if (!Watch.Gone()) N->SetAdvanceOnEnter(V);
    }
  } RestoreAdvance{Navigation_.get(), AdvanceOnEnter, Watch};

  std::string V = NewValue;
  if (CellChecker_ && CellChecker_->GetAutoCorrect()) V = CellChecker_->Correct(RealCol, EditRow_, V);
  const Integer RowBefore = EditRow_;
  if (OnCellValidate) OnCellValidate(this, RealCol, EditRow_, V, Valid);
  if (Watch.Gone()) return false;
  // The handlers may move rows: the edit's row follows its record, and a record gone from view
  // takes nothing more.
  auto Present = [this] { return EditRow_ >= 0 && EditRow_ < GetRowCount(); };
  if (ShowModified_->GetEnabled() && TBaseGrid::GetFixedCols() > 0 && StoredTextOf(V) != OrigText_ && Present()) {
    const Integer Marked = EditRow_ == RowBefore ? GetRow() : EditRow_;
    SetRowModified(Marked, true);
    RepaintCell(0, Marked);
  }
  if (Valid && Present()) CellValidated(RealCol, EditRow_, V, Valid);
  if (CellChecker_ && CellChecker_->GetAutoMarkError() && Present()) V = CellChecker_->MarkError(RealCol, EditRow_, V);
  // Handlers see the text as typed; the cell keeps its stored form.
  const std::string Stored = StoredTextOf(V);
  if (Valid && GetUndoRedo() && Present()) GetUndoRedo()->RegisterChange(RealCol, EditRow_, OrigText_, Stored);
  if (Valid && Present()) CellsChanged(Rect(RealCol, EditRow_, RealCol, EditRow_));
  ValidatedText_ = V;
  if (!Present()) {
    if (!Valid) {
      LastEditValid_ = false;
      ++Refusals_;
      HideEditor();
    }
    return Valid;
  }
  if (Valid) {
    SetCells(RealCol, EditRow_, Stored);
    if (!IsBaseCell(RealCol, EditRow_)) {
      const TPoint B = GetBaseCell(RealCol, EditRow_);
      SetCells(B.X, B.Y, Stored);
    }
  } else if (EndingForRowChange_) {
    // The edit ends before rows move: a refused value is dropped, the editor stays closed.
    LastEditValid_ = false;
    ++Refusals_;
    HideEditor();
    SetCells(RealCol, EditRow_, V != NewValue ? Stored : OrigText_);
  } else {
    LastEditValid_ = false;
    ++Refusals_;
    const bool Changed = V != NewValue;
    if (!Changed && EditorActive_) Validating_ = false;
    HideEditor();
    const std::string Back = Changed ? Stored : OrigText_;
    SetCells(RealCol, EditRow_, Back);
    // Back to the edited cell, without the move asking for another validation.
    {
      InternalMove_ = true;
      TFlagGuard G{InternalMove_};
      if (EditCol_ < GetColCount() && EditRow_ < GetRowCount()) MoveColRow(EditCol_, EditRow_, true, true);
    }
    Validating_ = false;
    EditorShown_ = true;
    EditCurrentCell();
    if (Watch.Gone()) return false;
    // The editor opened again may have stored its own reading of the cell (a spin editor reads a
    // text that is no number as 0): the cell keeps its text, which a cancel leaves.
    if (EditRow_ >= 0 && EditRow_ < GetRowCount() && GetRawCell(RealCol, EditRow_) != Back) SetCells(RealCol, EditRow_, Back);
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
  // As in ValidateCell: a handler, or the editor opened again, may free the grid.
  TComponentWatch Watch(this);
  struct TFinish {
    TAdvStringGrid* G;
    const TComponentWatch& Watch;
    ~TFinish() {
      if (Watch.Gone()) return;
      G->RememberEditCell(G->GetCol(), G->GetRow());
      G->Validating_ = false;
    }
  } Finish{this, Watch};
  if (NewValue != OrigWideText_) {
    std::string Dummy;
    bool DummyValid = true;
    CellValidated(RealCol, EditRow_, Dummy, DummyValid);
    WideString V = NewValue;
    if (OnCellValidateWide) OnCellValidateWide(this, RealCol, EditRow_, V, Valid);
    if (Watch.Gone()) return false;
    if (EditRow_ < 0 || EditRow_ >= GetRowCount()) {
      // Its record left the view in a handler: nothing more is stored.
      if (!Valid) {
        ++Refusals_;
        HideEditor();
      }
      return Valid;
    }
    if (Valid) {
      SetWideCells(RealCol, EditRow_, V);
      CellsChanged(Rect(RealCol, EditRow_, RealCol, EditRow_));
    } else if (EndingForRowChange_) {
      HideEditor();
      ++Refusals_;
      SetWideCells(RealCol, EditRow_, V != NewValue ? V : OrigWideText_);
    } else {
      const bool Changed = V != NewValue;
      HideEditor();
      ++Refusals_;
      SetWideCells(RealCol, EditRow_, Changed ? V : OrigWideText_);
      {
        InternalMove_ = true;
        TFlagGuard G{InternalMove_};
        if (EditCol_ < GetColCount() && EditRow_ < GetRowCount()) MoveColRow(EditCol_, EditRow_, true, true);
      }
      Validating_ = false;
      EditorShown_ = true;
      EditCurrentCell();
      if (Watch.Gone()) return false;
      if (!Changed && EditCol_ != GetCol()) InvalidateEditor();
    }
    OrigWideText_ = GetWideCells(RealCol, EditRow_);
  }
  return Valid;
}
