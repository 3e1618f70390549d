// The grid's special editor controls and their key protocol, the fixed-cell editor and the
// editors of in-cell form controls.
#include <algorithm>

#include "grid/AdvGridEditors.h"
#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Clipbrd.h"

// Throwing here means an editor that builds Grid_ through this call has a grid to work with, so
// its methods use Grid_ without a null test. A null Owner fails the cast and throws as well.
TAdvStringGrid* GridOfOwner(TComponent* Owner) {
  auto* G = dynamic_cast<TAdvStringGrid*>(Owner);
  if (!G) throw EAdvGridError("Editor owner must be a grid");
  return G;
}

namespace {

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the value
// negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

// Runs Run, which hands a message or change on to the control's own handling, and tells whether
// Control is still there: the handlers it reaches may free the grid, and its editors with it.
template <class TRun>
bool StillThere(TComponent* Control, TRun Run) {
  // The watch must exist before Run starts, and the answer comes from this local object, as
  // Control may be a dangling pointer by then. On false the caller has to return without touching
  // its own members.
  TComponentWatch Watch(Control);
  Run();
  return !Watch.Gone();
}

// Characters of a UTF-8 text (caret positions count characters).
int CharCount(const std::string& S) {
  // Bytes of the form 10xxxxxx continue a character and are skipped, so "aé", three bytes long,
  // counts as 2. An empty text gives 0.
  int N = 0;
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) ++N;
  return N;
}

bool IsArrow(Word K) { return K == VK_LEFT || K == VK_UP || K == VK_RIGHT || K == VK_DOWN; }

// Tab with goTabs: the editor closes, the grid takes the focus and moves on.
bool TabAdvance(TAdvStringGrid* G, Word Key, TShiftState Shift) {
  // False means nothing was done with the key, and the caller still has to deal with it. Once this
  // test is passed the result is true on each path, even when the grid is gone, so callers can
  // stop on true.
  if (Key != VK_TAB || !G->GetOptions().Contains(goTabs)) return false;
  // Closing the editor validates its value: the handlers may free the grid, the key is done then.
  TComponentWatch Watch(G);
  G->HideCellEditor();
  if (Watch.Gone()) return true;
  // The focus change can run handlers too, hence the second look at the watch before the grid
  // moves on. Shift reverses the direction.
  if (G->CanFocus()) G->SetFocus();
  if (Watch.Gone()) return true;
  G->AdvanceOnTab(Shift.Contains(ssShift));
  return true;
}

// Leaves the key with the grid: Tab-advance, or the grid's exit handling.
void LeaveWith(TAdvStringGrid* G, Word Key, TShiftState Shift) {
  if (!TabAdvance(G, Key, Shift)) G->EditorExitKey(Key, Shift);
}

// The value validated on the way out; a refused value puts the cell's text back into the
// editor (caret at the end) and the key ends there.
template <typename Edit>
bool ValidateOut(TAdvStringGrid* G, Edit* E, bool SetCurrent) {
  // SetCurrent writes the text into the current cell before it is validated. The text is copied
  // first because the editor may be refilled or freed during the validation. False covers both a
  // refused value and a freed grid, and in either case the caller must leave without using the
  // editor again.
  const std::string Text = E->GetText();
  if (SetCurrent) G->SetCurrentCell(Text);
  // A refused value opens the editor again, whose handlers may free the grid and this editor.
  TComponentWatch Watch(G);
  const bool Valid = G->ValidateCell(Text);
  if (Watch.Gone()) return false;
  if (!Valid) {
    E->SetText(G->GetCurrentCellText());
    E->SetSelStart(CharCount(E->GetText()));
    E->SetSelLength(0);
    E->Invalidate();
    return false;
  }
  // The text is read back from the cell after an accepted value too, so the editor shows what the
  // cell holds once validation is over.
  E->SetText(G->GetCurrentCellText());
  return true;
}

// GetCol counts displayed columns while the cell store is addressed by real ones, so the column is
// mapped first. The row is passed unchanged.
WideString CurrentWide(TAdvStringGrid* G) { return G->GetWideCells(G->MapDisplayToRealCol(G->GetCol()), G->GetRow()); }

// The wide counterpart of ValidateOut. It does not store the text itself, so callers hand it to
// the grid beforehand. The results mean the same: false for a refused value or a freed grid, and
// the caller stops there.
template <typename Edit>
bool ValidateWideOut(TAdvStringGrid* G, Edit* E) {
  TComponentWatch Watch(G);
  const bool Valid = G->ValidateWideCell(E->GetWideText());
  if (Watch.Gone()) return false;
  if (!Valid) {
    E->SetWideText(CurrentWide(G));
    E->SetSelStart(E->GetTextLen());
    E->SetSelLength(0);
    E->Invalidate();
    return false;
  }
  E->SetWideText(CurrentWide(G));
  return true;
}

// Answers CM_WANTSPECIALKEY for the editors that keep Enter, and Tab with goTabs.
bool WantsEnterTab(TAdvStringGrid* G, TMessage& M) {
  // The result tells whether the message was CM_WANTSPECIALKEY, not whether the key was claimed.
  // An editor that returns on true therefore keeps its base class from answering, while one that
  // calls the base first has the claim for Enter or Tab laid over the base's answer.
  if (M.Msg != CM_WANTSPECIALKEY) return false;
  if (M.WParam == VK_RETURN || (M.WParam == VK_TAB && G->GetOptions().Contains(goTabs))) M.Result = 1;
  return true;
}

// The Unicode editors put the caret after the text when they get the focus, unless the grid
// selects all of it.
void CaretToEndOnFocus(TAdvStringGrid* G, TCustomEdit* E, const TMessage& M) {
  // This has to run after the control has handled WM_SETFOCUS itself, otherwise that handling
  // could move the caret again. With EditSelectAll the selection is left alone.
  if (M.Msg != WM_SETFOCUS || G->GetNavigation()->GetEditSelectAll()) return;
  E->SetSelStart(E->GetTextLen());
  E->SetSelLength(0);
}

// A Unicode editor that loses the focus hands its text to the grid and closes.
// False when the validation, or the refused value's reopening, freed the grid (and the editor
// with it).
bool StoreWideAndHide(TComponent* Editor, TAdvStringGrid* G, const WideString& Text) {
  // The second step is reached only if the first left the editor in place. Text is held by
  // reference, so the caller's string has to last until both steps are done, which a temporary in
  // the call's argument list does.
  return StillThere(Editor, [G, &Text] { G->SetEditWideText(Text); }) && StillThere(Editor, [G] { G->HideCellEditor(); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Check box

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TCheckBox(AOwner), Grid_(GridOfOwner(AOwner)) {}

// Without a window handle there is nothing to rebuild, and calling RecreateWnd is skipped. The
// other editors' methods of this name follow the same rule.
void TGridCheckBox::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// The leaving keys close the editor and give the focus back to the grid. Return then advances, Up
// and Down are replayed on the grid, and Left, Right, PgUp, PgDn, End and Escape do no more than
// close. Other keys, Space and Home among them, stay with the check box.
void TGridCheckBox::KeyDown(Word& Key, TShiftState Shift) {
  const bool Leaving = Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END ||
                       IsArrow(Key);
  if (!Leaving) {
    TCheckBox::KeyDown(Key, Shift);
    return;
  }
  // The cell's text goes back into the caption before the editor closes, because closing validates
  // whatever the editor holds at that moment.
  if (Key == VK_ESCAPE) SetCaption(Grid_->GetCurrentCellText());
  Grid_->HideCellEditor();
  if (Grid_->CanFocus()) Grid_->SetFocus();
  if (Key == VK_RETURN)
    Grid_->AdvanceToNextCell(Grid_->GetCol(), Grid_->GetRow(), true, false, true, true, false);
  else if (Key == VK_UP || Key == VK_DOWN)
    Grid_->KeyDown(Key, Shift);
  // Cleared last, since Up and Down hand this same variable to the grid's KeyDown above.
  Key = 0;
}

// The grid pointer is copied into the lambda, so the call does not depend on this editor's own
// field. The inherited exit handling runs only if the editor outlived the closing. The other
// editors' DoExit methods are built the same way.
void TGridCheckBox::DoExit() {
  // Leaving validates the value, whose handlers may free the grid and this editor with it.
  if (!StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TCheckBox::DoExit();
}

// ---------------------------------------------------------------------------------------------
// Spin

TGridSpin::TGridSpin(TComponent* AOwner) : TAsgSpinEdit(AOwner), Grid_(GridOfOwner(AOwner)) {
  // Starting range for a new spin: 0 to 100 in steps of 1, until other limits are set.
  SetMaxValue(100);
  SetMinValue(0);
  SetIncrement(1);
}

void TGridSpin::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// Reports a button click to the handler that fits the spin type, with the real column, the row and
// the value in that type. At most one event fires for a click, and a spin type without an assigned
// handler stays silent.
void TGridSpin::SpinClick(bool Up) {
  TAdvStringGrid* G = Grid_;
  const Integer C = G->MapDisplayToRealCol(G->GetCol()), R = G->GetRow();
  switch (GetSpinType()) {
    case sptNormal:
      if (G->OnSpinClick) G->OnSpinClick(G, C, R, GetValue(), Up);
      break;
    case sptFloat:
      if (G->OnFloatSpinClick) G->OnFloatSpinClick(G, C, R, GetFloatValue(), Up);
      break;
    case sptDate:
      if (G->OnDateSpinClick) G->OnDateSpinClick(G, C, R, GetDateValue(), Up);
      break;
    case sptTime:
      if (G->OnTimeSpinClick) G->OnTimeSpinClick(G, C, R, GetTimeValue(), Up);
      break;
  }
}

void TGridSpin::UpClick(TObject* Sender) {
  // The inherited handling comes first, so the event carries the value as it stands after the
  // click was processed.
  TAsgSpinEdit::UpClick(Sender);
  SpinClick(true);
}

void TGridSpin::DownClick(TObject* Sender) {
  TAsgSpinEdit::DownClick(Sender);
  SpinClick(false);
}

// The grid's own stepping for the spin. PgUp and PgDn move by one increment, Home jumps to the
// maximum and End to the minimum, for the normal and float types only. For dates and times these
// keys leave the value as it is but still fire OnSpinClick and are used up. Up and Down do not
// step here; they leave the cell.
void TGridSpin::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  const bool Float = GetSpinType() == sptFloat, Stepped = GetSpinType() == sptNormal || Float;
  auto Fire = [&](bool Up) {
    if (G->OnSpinClick) G->OnSpinClick(G, G->GetCol(), G->GetRow(), GetValue(), Up);
  };
  switch (Key) {
    case VK_PRIOR:
      if (Stepped) {
        if (Float) {
          // A step is taken whole or not at all. With value 95, increment 10 and maximum 100, the
          // sum 105 is over the limit and the value stays 95 rather than being cut to 100. The
          // same holds downwards for PgDn.
          if (GetFloatValue() + GetIncrementFloat() <= GetMaxFloatValue()) SetFloatValue(GetFloatValue() + GetIncrementFloat());
        } else if (GetValue() + GetIncrement() <= GetMaxValue()) {
          SetValue(GetValue() + GetIncrement());
        }
      }
      // The event fires even when the limit stopped the step.
      Fire(true);
      Key = 0;
      return;
    case VK_NEXT:
      if (Stepped) {
        if (Float) {
          if (GetFloatValue() - GetIncrementFloat() >= GetMinFloatValue()) SetFloatValue(GetFloatValue() - GetIncrementFloat());
        } else if (GetValue() - GetIncrement() >= GetMinValue()) {
          SetValue(GetValue() - GetIncrement());
        }
      }
      Fire(false);
      Key = 0;
      return;
    case VK_END:
      if (Stepped) {
        if (Float) SetFloatValue(GetMinFloatValue());
        else SetValue(GetMinValue());
      }
      Fire(false);
      Key = 0;
      return;
    case VK_HOME:
      if (Stepped) {
        if (Float) SetFloatValue(GetMaxFloatValue());
        else SetValue(GetMaxValue());
      }
      Fire(true);
      Key = 0;
      return;
    case VK_ESCAPE: {
      // The cell's own text, not its value read back: a text that is no number stays as it was.
      SetText(G->GetEditStartText());
      // The key is kept in K and cleared for the caller before the grid is called, so it counts as
      // handled whatever the exit handling does.
      const Word K = Key;
      Key = 0;
      G->EditorExitKey(K, Shift);
      return;
    }
    case VK_TAB:
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN: {
      const Word K = Key;
      Key = 0;
      // On a refusal the spin keeps the focus with the cell's text restored, and the key goes no
      // further. LeaveWith is reached only with an accepted value and a living grid.
      if (!ValidateOut(G, this, true)) return;
      LeaveWith(G, K, Shift);
      return;
    }
    default: break;
  }
  TAsgSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::KeyPress(char& Key) {
  // Return has already been dealt with in KeyDown, so its character must not reach the edit as
  // input.
  if (Key == 13) {
    Key = 0;
    return;
  }
  TAsgSpinEdit::KeyPress(Key);
}

void TGridSpin::DoExit() {
  if (!StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TAsgSpinEdit::DoExit();
}

void TGridSpin::Change() {
  if (!StillThere(this, [this] { TAsgSpinEdit::Change(); })) return;
  TAdvStringGrid* G = Grid_;
  // Changes made while the spin is hidden are not reported to OnEditChange.
  if (G->OnEditChange && GetVisible()) G->OnEditChange(G, G->GetCol(), G->GetRow(), GetText());
}

void TGridSpin::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN: {
      // The grid's editor steps and leaves by these keys instead of the spin's own stepping.
      const Word K = static_cast<Word>(M.WParam);
      if (K == VK_UP || K == VK_DOWN || K == VK_PRIOR || K == VK_NEXT || K == VK_HOME || K == VK_END ||
          K == VK_TAB || K == VK_RETURN || K == VK_ESCAPE) {
        // DoKeyDown runs the KeyDown above directly. A true result ends the message here, and only
        // otherwise does it go on to the base class, whose own stepping would act on the same
        // keys.
        if (DoKeyDown(M)) return;
      }
      break;
    }
    case WM_CHAR:
      if (M.WParam == VK_TAB || M.WParam == VK_RETURN) return;
      break;
    case CM_WANTSPECIALKEY:
      // The base answers first and WantsEnterTab then sets the result, so a claim for Enter or Tab
      // is not overwritten by the inherited answer.
      TAsgSpinEdit::WndProc(M);
      WantsEnterTab(Grid_, M);
      return;
    default: break;
  }
  TAsgSpinEdit::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// Unicode edit, memo and edit with button

TGridUniEdit::TGridUniEdit(TComponent* AOwner) : TAsgUniEdit(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TGridUniEdit::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// Escape restores the cell's wide text and leaves. Tab, Return, Up and Down hand the text to the
// grid, validate it and leave if it was accepted. Left, Right and the paging keys belong to the
// edit and go to the base class.
void TGridUniEdit::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (Key == VK_ESCAPE) {
    SetWideText(CurrentWide(G));
    Key = 0;
    G->EditorExitKey(VK_ESCAPE, Shift);
    return;
  }
  if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
    const Word K = Key;
    Key = 0;
    // ValidateWideOut does not store anything, so the grid needs the typed text before the check.
    G->SetEditWideText(GetWideText());
    if (!ValidateWideOut(G, this)) return;
    LeaveWith(G, K, Shift);
    return;
  }
  TAsgUniEdit::KeyDown(Key, Shift);
}

void TGridUniEdit::KeyPress(char& Key) {
  if (Key == 13) {
    Key = 0;
    return;
  }
  TAsgUniEdit::KeyPress(Key);
}

void TGridUniEdit::DoExit() {
  if (!StoreWideAndHide(this, Grid_, GetWideText())) return;
  // The blank may be written only now: StoreWideAndHide has already taken the real text, and an
  // earlier write would put the blank into the grid.
  SetText(" ");
  TAsgUniEdit::DoExit();
}

void TGridUniEdit::WndProc(TMessage& M) {
  // The special-key query is answered here in full and does not reach the base class. The
  // characters of Tab and Return are dropped next, because KeyDown has acted on those keys. The
  // caret is moved last, after the base has handled the focus message and the editor is known to
  // exist.
  if (WantsEnterTab(Grid_, M)) return;
  if (M.Msg == WM_CHAR && (M.WParam == VK_TAB || M.WParam == VK_RETURN)) return;
  if (StillThere(this, [&] { TAsgUniEdit::WndProc(M); })) CaretToEndOnFocus(Grid_, this, M);
}

TGridUniMemo::TGridUniMemo(TComponent* AOwner) : TAsgUniMemo(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TGridUniMemo::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// Only Escape and Tab leave a memo. Return, Up and Down go to the base class, as they are needed
// to write and walk through several lines.
void TGridUniMemo::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (Key == VK_ESCAPE) {
    SetWideText(CurrentWide(G));
    Key = 0;
    G->EditorExitKey(VK_ESCAPE, Shift);
    return;
  }
  if (Key == VK_TAB) {
    Key = 0;
    // The memo writes the cell itself before validating, in addition to handing over the edit
    // text. A refusal then shows what the grid has in the cell after the check.
    G->SetWideCells(G->MapDisplayToRealCol(G->GetCol()), G->GetRow(), GetWideText());
    G->SetEditWideText(GetWideText());
    if (!ValidateWideOut(G, this)) return;
    if (G->GetOptions().Contains(goTabs)) {
      G->SetEditorActive(true);
      // The result can be ignored: with goTabs set and Tab as the key, TabAdvance handles it and
      // returns true.
      TabAdvance(G, VK_TAB, Shift);
    } else {
      G->EditorExitKey(VK_TAB, Shift);
    }
    return;
  }
  TAsgUniMemo::KeyDown(Key, Shift);
}

void TGridUniMemo::DoExit() {
  if (!StoreWideAndHide(this, Grid_, GetWideText())) return;
  Grid_->SetEditorShown(true);
  // Written after the text was stored, as in TGridUniEdit.
  SetText(" ");
  TAsgUniMemo::DoExit();
}

void TGridUniMemo::WndProc(TMessage& M) {
  if (WantsEnterTab(Grid_, M)) return;
  // Only the Tab character is dropped. Return must pass, or no line break could be typed.
  if (M.Msg == WM_CHAR && M.WParam == VK_TAB) return;
  if (StillThere(this, [&] { TAsgUniMemo::WndProc(M); })) CaretToEndOnFocus(Grid_, this, M);
}

TGridUniEditBtn::TGridUniEditBtn(TComponent* AOwner) : TAsgUniEditBtn(AOwner), Grid_(GridOfOwner(AOwner)) {
  // Whatever EllipsClick leaves in V replaces the text and is selected whole, so typing overwrites
  // it. The watch is a local variable because the handler itself belongs to the editor, and
  // nothing reached through this may be read once the editor is gone.
  OnClickBtn = [this](TObject*) {
    std::string V;
    // OnEllipsClick may free the grid, and this editor with it.
    TComponentWatch Watch(this);
    Grid_->EllipsClick(GetText(), V);
    if (Watch.Gone()) return;
    SetText(V);
    SelectAll();
    Invalidate();
  };
}

void TGridUniEditBtn::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// The same keys leave as in TGridUniEdit, but the text is written to the cell as well as to the
// grid's edit text before it is validated.
void TGridUniEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (Key == VK_ESCAPE) {
    SetWideText(CurrentWide(G));
    Key = 0;
    G->EditorExitKey(VK_ESCAPE, Shift);
    return;
  }
  if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
    const Word K = Key;
    Key = 0;
    G->SetWideCells(G->MapDisplayToRealCol(G->GetCol()), G->GetRow(), GetWideText());
    G->SetEditWideText(GetWideText());
    if (!ValidateWideOut(G, this)) return;
    LeaveWith(G, K, Shift);
    return;
  }
  TAsgUniEditBtn::KeyDown(Key, Shift);
}

void TGridUniEditBtn::KeyPress(char& Key) {
  if (Key == 13) {
    Key = 0;
    return;
  }
  TAsgUniEditBtn::KeyPress(Key);
}

void TGridUniEditBtn::DoExit() {
  // GetWideText is evaluated before the call, so the text survives the closing of the editor and
  // the blank set below it.
  if (!StoreWideAndHide(this, Grid_, GetWideText())) return;
  SetText(" ");
  TAsgUniEditBtn::DoExit();
}

void TGridUniEditBtn::WndProc(TMessage& M) {
  if (WantsEnterTab(Grid_, M)) return;
  if (M.Msg == WM_CHAR && (M.WParam == VK_TAB || M.WParam == VK_RETURN)) return;
  if (StillThere(this, [&] { TAsgUniEditBtn::WndProc(M); })) CaretToEndOnFocus(Grid_, this, M);
}

// ---------------------------------------------------------------------------------------------
// Combos

namespace {

// Leaving keys of the combo editors: in list mode (a drop-down list, or the list open) Tab,
// Enter, Escape, Left and Right; otherwise Tab, Enter, Escape, PgUp, PgDn, End, Up and Down.
bool ComboLeaves(TCustomComboBox* C, Word Key, TShiftState Shift, bool& ListMode) {
  // ListMode is set before the first return, so callers can rely on it whatever the answer. Up and
  // Down show the difference: in an open list they move through the items, in a closed editable
  // combo they leave the cell. Alt+Down stays with the combo, as it opens the list.
  ListMode = C->GetStyle() == csDropDownList || C->GetDroppedDown();
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) return false;
  if (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) return true;
  if (ListMode) return Key == VK_LEFT || Key == VK_RIGHT;
  return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_UP || Key == VK_DOWN;
}

// Completion of the typed start from a list; true when an item matched.
bool CompleteFrom(TCustomComboBox* C, TStrings* Items, bool Case, bool SelectItem) {
  // Only the text before the caret counts as typed. For "Ber" with the caret at 3 and an item
  // "Berlin", the rest is "lin", the text becomes "Berlin", the caret stays at 3 and "lin" is
  // selected, so the next letter typed replaces it.
  const std::string Text = C->GetText();
  // The caret counts characters; the typed start is compared byte for byte.
  const Integer Caret = C->GetSelStart();
  // The caret is turned from characters into bytes first: after "é" it stands at 1, but the prefix
  // is 2 bytes long.
  std::string Typed = Text.substr(0, Utf8ByteOffset(Text, static_cast<size_t>(Caret)));
  // An empty start would match the first item of the list, whatever it is.
  if (Typed.empty()) return false;
  if (!Case) Typed = UpperCase(Typed);
  for (Integer i = 0; i < Items->GetCount(); ++i) {
    const std::string Item = Items->GetStrings(i);
    const std::string Cmp = Case ? Item : UpperCase(Item);
    // The first match in list order wins, so the order of the items decides between "Berlin" and
    // "Bern" for "Ber".
    if (Cmp.compare(0, Typed.size(), Typed) != 0) continue;
    const std::string Rest = Utf8Copy(Item.substr(Typed.size()), 1, 255);
    // The typed letters keep their own case and only the rest comes from the item: "ber" turns
    // into "berlin", not "Berlin".
    const std::string New = Text.substr(0, Typed.size()) + Rest;
    // Choosing an item replaces the combo's text, so it must come before SetText. The caret and
    // the selection follow last, since setting a text resets them.
    if (SelectItem) C->SetItemIndex(i);
    C->SetText(New);
    C->SetSelStart(Caret);
    C->SetSelLength(static_cast<int>(Utf8Length(Rest)));
    return true;
  }
  return false;
}

void FitDropWidth(TCustomComboBox* C, TCanvas* Measure) {
  // Starting from the control's own width, the list can get wider but not narrower than the combo.
  // If there are more items than the list shows at once, a wider allowance is used. From a width
  // of 100, a text of 90 gives 115 with scrolling (75 < 90) and leaves 100 without it (95 is
  // enough).
  Integer W = C->GetWidth();
  const bool Scroll = C->GetDropDownCount() < C->GetItems()->GetCount();
  for (Integer i = 0; i < C->GetItems()->GetCount(); ++i) {
    const Integer T = Measure->TextWidth(C->GetItems()->GetStrings(i));
    if (Scroll) {
      if (W - 25 < T) W = T + 25;
    } else if (W - 5 < T) {
      W = T + 8;
    }
  }
  SendMessage(C->GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(W), 0);
}

// A choice in a combo editor's list reaches the application. With no item selected the text is
// empty and there is no object (item -1 is never read).
void SelectionChanged(TAdvStringGrid* G, TCustomComboBox* C) {
  const Integer I = C->GetItemIndex();
  TStrings* Items = C->GetItems();
  const bool Has = I >= 0 && I < Items->GetCount();
  const std::string T = Has ? Items->GetStrings(I) : std::string();
  // Both events get the real column. The index is passed as it is, so handlers see -1 when no item
  // is selected.
  const Integer RC = G->MapDisplayToRealCol(G->GetCol());
  if (G->OnComboChange) G->OnComboChange(G, RC, G->GetRow(), I, T);
  if (G->OnComboObjectChange) G->OnComboObjectChange(G, RC, G->GetRow(), I, T, Has ? Items->GetObject(I) : nullptr);
}

// The wheel over a combo editor steps its item and reports the change; true when handled.
bool ComboWheel(TAdvStringGrid* G, TCustomComboBox* C, TMessage& M) {
  if (M.Msg != WM_MOUSEWHEEL && M.Msg != G->GetWheelMessage()) return false;
  // The high word holds a signed distance: -120 arrives as 65416, and only the cast to short makes
  // it negative again. A negative distance goes to the next item, and from no selection (-1) that
  // is item 0.
  const auto Delta = static_cast<short>(HiWord(M.WParam));
  TStrings* Items = C->GetItems();
  if (Delta < 0) {
    if (C->GetItemIndex() + 1 < Items->GetCount()) C->SetItemIndex(C->GetItemIndex() + 1);
  } else if (C->GetItemIndex() > 0) {
    C->SetItemIndex(C->GetItemIndex() - 1);
  }
  // The change is reported for each wheel message, also when the first or last item kept the index
  // from moving.
  SelectionChanged(G, C);
  M.Result = 0;
  return true;
}

// The caret of a combo's edit part goes under the mouse when the edit began with a click.
void CaretToClick(TAdvStringGrid* G, TCustomComboBox* C) {
  // The flag is cleared only after the caret was placed. With no edit part, or with the mouse
  // outside it, the method returns early and the flag stays set.
  if (!G->GetCaretAtClick()) return;
  TCustomEdit* E = C->GetEditPart();
  if (!E) return;
  TPoint P;
  GetCursorPos(&P);
  // The cursor position comes in screen coordinates and has to be in the edit's own before it is
  // tested against its size and turned into a character position.
  P = E->ScreenToClient(P);
  if (P.X < 0 || P.Y < 0 || P.X >= E->GetWidth() || P.Y >= E->GetHeight()) return;
  E->SetSelStart(E->CharFromPos(P));
  E->SetSelLength(0);
  G->SetCaretAtClick(false);
}

}  // namespace

TGridCombo::TGridCombo(TComponent* AOwner) : TASGComboBox(AOwner), Grid_(GridOfOwner(AOwner)) { SetButtonWidth(16); }

void TGridCombo::AutoDropWidth() { FitDropWidth(this, Grid_->GetCanvas()); }

// The steps depend on their order: the open list takes its item, Escape restores the text, the
// value is validated, Tab may advance, and only then is the editor closed and the key given to the
// grid. Left, Right, PgUp, PgDn, End and Escape skip the validation made here.
void TGridCombo::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  // After Backspace or Delete the completion on key-up is switched off. Otherwise it would put
  // back at once the part the user has just removed.
  LookupArmed_ = Key != VK_BACK && Key != VK_DELETE;
  // ListMode is read before ComboKey handles Return below, and the later steps go by that first
  // state even if the list has closed meanwhile.
  bool ListMode = false;
  if (!ComboLeaves(this, Key, Shift, ListMode)) {
    TASGComboBox::KeyDown(Key, Shift);
    return;
  }
  Word K = Key;
  Key = 0;
  if (K == VK_RETURN && GetDroppedDown()) {
    // Return in the open list chooses the item it shows, the one it opened with included, before
    // it leaves the cell.
    TComponentWatch Watch(this);
    ComboKey(K, Shift);
    if (Watch.Gone()) return;
  }
  if (K == VK_ESCAPE) {
    const std::string Cur = G->GetCurrentCellText();
    SetText(Cur);
    // The item is selected again only if the cell's text is in the list. A text of its own is
    // restored as text alone.
    const Integer I = GetItems()->IndexOf(Cur);
    if (I >= 0) SetItemIndex(I);
  }
  if (K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) {
    if (!ValidateOut(G, this, true)) return;
  }
  if (TabAdvance(G, K, Shift)) return;
  if (ListMode) {
    TComponentWatch Watch(G);
    // Escape cancels the editor, while the other keys close it in the normal way, which validates
    // its value.
    if (K == VK_ESCAPE) G->CancelCellEditor();
    else G->HideCellEditor();
    if (Watch.Gone()) return;
    if (K == VK_LEFT || K == VK_RIGHT) {
      Word GK = K;
      G->KeyDown(GK, Shift);
    }
    // The arrow has been given to the grid's KeyDown just above. Passing 0 to EditorExitKey keeps
    // it from being acted on a second time.
    if (K == VK_PRIOR || K == VK_NEXT || IsArrow(K)) K = 0;
  } else if (K == VK_LEFT || K == VK_RIGHT) {
    K = 0;
  }
  G->EditorExitKey(K, Shift);
}

void TGridCombo::KeyUp(Word& Key, TShiftState Shift) {
  TASGComboBox::KeyUp(Key, Shift);
  // Completion waits for the key-up because only then is the typed character part of the text.
  // Return is left out, as it ends the edit.
  if (Key != VK_RETURN) LookupComplete();
}

void TGridCombo::LookupComplete() {
  TAdvStringGrid* G = Grid_;
  if (!LookupArmed_ || !G->GetLookup() || GetStyle() == csDropDownList) return;
  // The combo's own items come first, and a match there also becomes the selected item. The grid's
  // lookup list supplies text only: its positions do not refer to this combo's items.
  if (!CompleteFrom(this, GetItems(), G->GetLookupCaseSensitive(), true))
    CompleteFrom(this, G->GetLookupItems(), G->GetLookupCaseSensitive(), false);
}

void TGridCombo::KeyPress(char& Key) {
  TAdvStringGrid* G = Grid_;
  // The index from before the key is kept so that OnComboChange fires only when the inherited key
  // handling, or a handler on the way, moved the selection.
  const Integer Before = GetItemIndex();
  if (G->OnKeyPress) {
    // The handler may free the grid, and this combo with it.
    TComponentWatch Watch(this);
    G->OnKeyPress(this, Key);
    if (Watch.Gone()) return;
  }
  // OnReturnKey has to be called before the next line, which turns Return and Tab into 0 for the
  // base class.
  if (Key == 13 && OnReturnKey) OnReturnKey(this);
  if (Key == 9 || Key == 13) Key = 0;
  TASGComboBox::KeyPress(Key);
  if (GetItemIndex() != Before && G->OnComboChange)
    G->OnComboChange(this, G->MapDisplayToRealCol(G->GetCol()), G->GetRow(), GetItemIndex(),
                     GetItemIndex() >= 0 ? GetText() : std::string());
}

void TGridCombo::DoExit() {
  TAdvStringGrid* G = Grid_;
  const std::string T = GetText();
  // With the lookup history on, a text not yet in the list is added while the combo still holds
  // it, before closing. Empty texts and known ones are not added.
  if (G->GetLookupHistory() && !T.empty() && GetItems()->IndexOf(T) < 0) GetItems()->Add(T);
  if (!StillThere(this, [G] { G->HideCellEditor(); })) return;
  TASGComboBox::DoExit();
}

void TGridCombo::Change() {
  if (!StillThere(this, [this] { TASGComboBox::Change(); })) return;
  TAdvStringGrid* G = Grid_;
  if (G->OnEditChange && GetVisible()) G->OnEditChange(G, G->GetCol(), G->GetRow(), GetText());
}

void TGridCombo::WndProc(TMessage& M) {
  // The wheel is taken before anything else, so the base class does not step the item as well.
  if (ComboWheel(Grid_, this, M)) return;
  // A choice reaches the application through the grid's own handling of the notification.
  if (M.Msg == CM_WANTSPECIALKEY) {
    TASGComboBox::WndProc(M);
    WantsEnterTab(Grid_, M);
    return;
  }
  if (StillThere(this, [&] { TASGComboBox::WndProc(M); }) && M.Msg == WM_SETFOCUS) CaretToClick(Grid_, this);
}

TGridUniCombo::TGridUniCombo(TComponent* AOwner) : TASGUniComboBox(AOwner), Grid_(GridOfOwner(AOwner)) {
  SetButtonWidth(16);
}

void TGridUniCombo::AutoDropWidth() { FitDropWidth(this, Grid_->GetCanvas()); }

// Unlike TGridCombo this makes no difference between list mode and edit mode once a key leaves;
// ListMode is filled only because ComboLeaves needs the argument. The value is not validated here
// but handed to the grid, which handles the exit.
void TGridUniCombo::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  LookupArmed_ = Key != VK_BACK && Key != VK_DELETE;
  bool ListMode = false;
  if (!ComboLeaves(this, Key, Shift, ListMode)) {
    TASGUniComboBox::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  if (K == VK_ESCAPE) {
    SetWideText(CurrentWide(G));
    const Integer I = GetItems()->IndexOf(G->GetCurrentCell());
    if (I >= 0) SetItemIndex(I);
  }
  // This runs for Escape too. As the text was restored just above, the grid then receives the
  // cell's own value.
  G->SetEditWideText(GetWideText());
  if (TabAdvance(G, K, Shift)) return;
  G->EditorExitKey(K, Shift);
}

void TGridUniCombo::KeyUp(Word& Key, TShiftState Shift) {
  TASGUniComboBox::KeyUp(Key, Shift);
  if (Key != VK_RETURN) LookupComplete();
}

void TGridUniCombo::LookupComplete() {
  if (!LookupArmed_ || !Grid_->GetLookup() || GetStyle() == csDropDownList) return;
  // Only the combo's own items are searched; the grid's lookup list is not used for this editor.
  CompleteFrom(this, GetItems(), Grid_->GetLookupCaseSensitive(), true);
}

void TGridUniCombo::KeyPress(char& Key) {
  TAdvStringGrid* G = Grid_;
  const Integer Before = GetItemIndex();
  if (Key == 13 && OnReturnKey) OnReturnKey(this);
  if (Key == 9 || Key == 13) Key = 0;
  TASGUniComboBox::KeyPress(Key);
  if (GetItemIndex() != Before && G->OnComboChange)
    G->OnComboChange(this, G->MapDisplayToRealCol(G->GetCol()), G->GetRow(), GetItemIndex(),
                     GetItemIndex() >= 0 ? GetText() : std::string());
}

void TGridUniCombo::DoExit() {
  TAdvStringGrid* G = Grid_;
  const WideString T = GetWideText();
  if (G->GetLookupHistory() && !T.empty() && GetWideItems()->IndexOf(T) < 0) GetWideItems()->Add(T);
  if (!StoreWideAndHide(this, G, T)) return;
  // The blank is set for the editable style alone, and after T was stored.
  if (GetStyle() == csDropDown) SetText(" ");
  TASGUniComboBox::DoExit();
}

void TGridUniCombo::WndProc(TMessage& M) {
  if (ComboWheel(Grid_, this, M)) return;
  if (M.Msg == CN_COMMAND && HiWord(M.WParam) == CBN_SELCHANGE) {
    // The choice is reported after the base has processed the notification, and only if the combo
    // still exists, since SelectionChanged reads its index and items.
    if (StillThere(this, [&] { TASGUniComboBox::WndProc(M); })) SelectionChanged(Grid_, this);
    return;
  }
  if (M.Msg == CM_WANTSPECIALKEY) {
    TASGUniComboBox::WndProc(M);
    WantsEnterTab(Grid_, M);
    return;
  }
  if (StillThere(this, [&] { TASGUniComboBox::WndProc(M); }) && M.Msg == WM_SETFOCUS) CaretToClick(Grid_, this);
}

// ---------------------------------------------------------------------------------------------
// Date picker

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TDateTimePicker(AOwner), Grid_(GridOfOwner(AOwner)) {
  OnCloseUp = [this](TObject*) {
    if (Grid_->OnDatePickerCloseUp) Grid_->OnDatePickerCloseUp(Grid_, Grid_->GetRow(), Grid_->GetCol());
  };
}

void TGridDatePicker::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

void TGridDatePicker::DropDown() { TDateTimePicker::DropDown(); }
void TGridDatePicker::CloseUp() { TDateTimePicker::CloseUp(); }

// Escape first resets the value, whether or not the calendar is open. While it is open, Tab alone
// leaves the cell and the other keys, Escape included, go on to the picker. With the calendar
// closed, Tab, Return, Escape, PgUp, PgDn and End leave.
void TGridDatePicker::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (Key == VK_ESCAPE) {
    TDateTime D = 0;
    const std::string Cur = G->GetCurrentCell();
    // The cell's text is read according to the picker's kind, as a time or as a date with time. A
    // text that cannot be read, an empty cell for example, gives the current moment instead.
    const bool Ok = GetKind() == dtkTime ? TryStrToTime(Cur, D) : TryStrToDateTime(Cur, D);
    if (!Ok) D = Now();
    if (GetKind() == dtkTime) SetTime(D);
    else SetDate(D);
  }
  const bool Leaves = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
                      Key == VK_END;
  if (!Leaves || (GetDroppedDown() && Key != VK_TAB)) {
    TDateTimePicker::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  if (K == VK_TAB && G->GetOptions().Contains(goTabs)) {
    // TabAdvance is not used because the cell is written between the focus change and the advance.
    // The displayed text has to be taken before the editor closes, and the watch is asked after
    // each step that may run handlers.
    const std::string T = GetDisplayText();
    // Closing validates the value; the handlers may free the grid, this editor with it.
    TComponentWatch Watch(G);
    G->HideCellEditor();
    if (Watch.Gone()) return;
    if (G->CanFocus()) G->SetFocus();
    if (Watch.Gone()) return;
    G->SetCurrentCell(T);
    if (Watch.Gone()) return;
    G->AdvanceOnTab(Shift.Contains(ssShift));
    return;
  }
  G->EditorExitKey(K, Shift);
}

void TGridDatePicker::DoExit() {
  // While the calendar is open, losing the focus does not close the cell editor. The inherited
  // handling runs in that case as well.
  if (!GetDroppedDown() && !StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TDateTimePicker::DoExit();
}

void TGridDatePicker::DrawFrame() {
  if (!HandleAllocated()) return;
  // A window DC covers the border area too, which a client DC would not. It has to be given back
  // with ReleaseDC, so there is no return between the null test and the end.
  HDC DC = GetWindowDC(GetHandle());
  if (!DC) return;
  TRect R{0, 0, GetWidth(), GetHeight()};
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(clWindow);
  DC->FrameRect(R);
  // The second frame lies one pixel inside the first, which makes the border two pixels thick. For
  // a 100 by 20 control they are 0,0,100,20 and 1,1,99,19.
  R = TRect{1, 1, R.Right - 1, R.Bottom - 1};
  DC->FrameRect(R);
  ReleaseDC(GetHandle(), DC);
}

void TGridDatePicker::WndProc(TMessage& M) {
  if (WantsEnterTab(Grid_, M)) return;
  // The frame is drawn after the base has painted its border, or it would be painted over.
  if (StillThere(this, [&] { TDateTimePicker::WndProc(M); }) && M.Msg == WM_NCPAINT) DrawFrame();
}

// ---------------------------------------------------------------------------------------------
// Edit with button and unit edit

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TAsgEditBtn(AOwner), Grid_(GridOfOwner(AOwner)) {
  OnClickBtn = [this](TObject* Sender) { EllipsisClick(Sender); };
}

void TGridEditBtn::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// The button's action: the text goes to EllipsClick, and what comes back in V replaces it and is
// selected.
void TGridEditBtn::EllipsisClick(TObject*) {
  std::string V;
  // OnEllipsClick may free the grid, and this editor with it.
  TComponentWatch Watch(this);
  Grid_->EllipsClick(GetText(), V);
  if (Watch.Gone()) return;
  SetText(V);
  SelectAll();
  Invalidate();
}

void TGridEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  // The caret position is noted before the key moves it. KeyUp needs it to tell a caret that was
  // already at the start from one that has just arrived there.
  KeyDownSelStart_ = GetSelStart();
  const bool Leaving = (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
                        Key == VK_UP || Key == VK_DOWN) &&
                       !Shift.Contains(ssCtrl);
  if (!Leaving) {
    TAsgEditBtn::KeyDown(Key, Shift);
    return;
  }
  // The inherited KeyDown is skipped for leaving keys, so the handler is called from here. It can
  // set Key to 0 to keep the key from leaving the cell.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  if (Key == 0) return;
  const Word K = Key;
  Key = 0;
  if (K == VK_ESCAPE) SetText(G->GetEditStartText());
  if (K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) {
    if (!ValidateOut(G, this, true)) return;
  }
  LeaveWith(G, K, Shift);
}

// With CursorWalkEditor, Left and Right walk out of the cell at the ends of the text. Left
// requires the caret at 0 both before and after the key, so the press that moves it from 1 to 0
// stays in the cell. Right looks only at the position after the key. A selection or a held Shift
// prevents the walk.
void TGridEditBtn::KeyUp(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (G->GetNavigation()->GetCursorWalkEditor() && GetSelLength() == 0 && !Shift.Contains(ssShift) &&
      (Key == VK_RIGHT || Key == VK_LEFT)) {
    const bool Right = Key == VK_RIGHT;
    if ((Right && GetSelStart() == GetTextLen()) || (!Right && KeyDownSelStart_ == 0 && GetSelStart() == 0)) {
      Key = 0;
      // The span's X counts the extra columns of a merged cell. An ordinary cell gives a step of
      // 1; X = 2 in column 3 gives a step of 3 and the target 6. Going left is a plain step of one
      // column.
      const Integer Span = std::max(0, G->GetCellSpan(G->GetCol(), G->GetRow()).X) + 1;
      const Integer Target = Right ? G->GetCol() + Span : G->GetCol() - 1;
      // The border test stands before HasCellControl so that no target is looked up from the last
      // or first scrolling column. With 10 columns and 1 fixed on the right, column 8 is the last
      // and the test asks for less than 8.
      const bool Control = Right ? (G->GetCol() < G->GetColCount() - G->GetFixedRightCols() - 1 &&
                                    G->HasCellControl(G->MapDisplayToRealCol(Target), G->GetRow()))
                                 : (G->GetCol() > G->GetFixedCols() &&
                                    G->HasCellControl(G->MapDisplayToRealCol(Target), G->GetRow()));
      if (Control) {
        // A neighbour with a cell control is selected without opening an editor, and only if the
        // value is accepted. Otherwise the editor stays where it is.
        if (G->ValidateCell(GetText())) {
          G->HideCellEditor();
          G->SetCol(Target);
        }
      } else {
        if (G->CanFocus()) G->SetFocus();
        TNavigation* N = G->GetNavigation();
        const TAdvanceDirection D = N->GetAdvanceDirection();
        // The direction is switched to left-right for this one move and put back afterwards. It is
        // restored before ShowEditor, and not at all if the grid has gone, as N was obtained from
        // it.
        N->SetAdvanceDirection(adLeftRight);
        // Reopening calls the application's handlers, which may free the grid and this editor.
        TComponentWatch Watch(G);
        G->AdvanceToNextCell(G->GetCol(), G->GetRow(), true, false, Right, true, true);
        if (Watch.Gone()) return;
        N->SetAdvanceDirection(D);
        G->ShowEditor();
      }
      return;
    }
  }
  if (Key != VK_RETURN) TAsgEditBtn::KeyUp(Key, Shift);
}

// Decides whether a typed character reaches the edit; false drops it. The integer and float kinds
// are restricted, other editor kinds take anything.
bool TGridEditBtn::FilterChar(char32_t Ch) {
  const TEditorType K = Grid_->GetEditorKind();
  const std::string Text = GetText();
  const bool Control = Ch == 8 || Ch == 9 || Ch == 13 || Ch == 27;
  const bool Digit = Ch >= '0' && Ch <= '9';
  if (K == edNumericEditBtn) {
    if (Control || Digit) return true;
    // An integer takes one minus sign, and only with the caret at the very start.
    if (Ch == '-' && Text.find('-') == std::string::npos && GetSelStart() == 0) return true;
    MessageBeep(0);
    return false;
  }
  if (K == edFloatEditBtn) {
    const char Dec = FormatSettings.DecimalSeparator, Thou = FormatSettings.ThousandSeparator;
    const bool Candidate = Control || Digit || Ch == ',' || Ch == '-' || Ch == '.';
    // Characters outside the number set pass only while Ctrl is held, so that shortcuts such as
    // Ctrl+V, which arrive as control characters, still work.
    if (!Candidate) return CtrlHeld();
    const std::string Sel = GetSelText();
    // One decimal separator is allowed. A second is accepted only when the selection contains the
    // first, since typing replaces it: in "1.5" with ".5" selected, another "." is fine.
    if (Ch == static_cast<unsigned char>(Dec))
      return !(Text.find(Dec) != std::string::npos && Sel.find(Dec) == std::string::npos);
    if (Ch == static_cast<unsigned char>(Thou)) return false;
    if (Ch == '-' && (GetSelStart() != 0 || Text.find('-') != std::string::npos) && Sel.find('-') == std::string::npos) {
      MessageBeep(0);
      return false;
    }
  }
  return true;
}

void TGridEditBtn::Paste() {
  TAdvStringGrid* G = Grid_;
  if (!EditClipboardReady(this) || !Clipboard()->HasFormat(CF_TEXT)) return;
  std::string Value = Clipboard()->GetAsText();
  bool Allow = true;
  // The first handler can veto the paste, and then the second is not asked. A read-only or
  // disabled editor is tested last, so both handlers may be called although nothing gets inserted.
  if (G->OnClipboardPaste) G->OnClipboardPaste(this, Allow);
  if (Allow && G->OnClipboardBeforePasteCell) G->OnClipboardBeforePasteCell(this, G->GetCol(), G->GetRow(), Value, Allow);
  if (Allow && GetEditorEnabled() && !GetReadOnly()) SetSelText(Value);
}

void TGridEditBtn::Change() {
  if (!StillThere(this, [this] { TAsgEditBtn::Change(); })) return;
  TAdvStringGrid* G = Grid_;
  if (G->OnEditChange && GetVisible()) G->OnEditChange(G, G->GetCol(), G->GetRow(), GetText());
}

void TGridEditBtn::DoExit() {
  if (!StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TAsgEditBtn::DoExit();
}

void TGridEditBtn::WndProc(TMessage& M) {
  if (WantsEnterTab(Grid_, M)) return;
  if (M.Msg == WM_CHAR) {
    if (M.WParam == VK_RETURN) {
      M.Result = 0;
      return;
    }
    // Refused characters end here. Paste does not go through this filter: WM_PASTE is taken over
    // by Paste below and does not reach the base class.
    if (!FilterChar(static_cast<char32_t>(M.WParam))) return;
  }
  if (M.Msg == WM_PASTE) {
    Paste();
    return;
  }
  TAsgEditBtn::WndProc(M);
}

// Sorts the characters one by one: digits, comma, point and minus go to Value, the rest to Unit,
// each in its original order. "12.5kg" gives "12.5" and "kg"; "-3 cm" gives "-3" and " cm", the
// blank staying with the unit. Both results are cleared first, so an empty text gives two empty
// strings.
void SplitUnitText(const std::string& Text, std::string& Value, std::string& Unit) {
  Value.clear();
  Unit.clear();
  for (char C : Text) {
    if (C == ',' || C == '-' || C == '.' || (C >= '0' && C <= '9')) Value += C;
    else Unit += C;
  }
}

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TAsgUnitEditBtn(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TGridUnitEditBtn::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

void TGridUnitEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  const bool Leaving = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
                       Key == VK_UP || Key == VK_DOWN;
  if (!Leaving) {
    TAsgUnitEditBtn::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  if (K == VK_ESCAPE) {
    SetUnitID("");
    SetText(G->GetCurrentCellText());
  }
  if (K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) {
    // The cell holds number and unit as one text, "12" and "kg" as "12kg", while the editor keeps
    // them apart. That is why ValidateOut, which takes only the edit's text, does not fit here.
    const std::string Value = GetText() + GetUnitID();
    const Integer Caret = GetSelStart();
    G->SetCurrentCell(Value);
    // A refused value opens the editor again, whose handlers may free the grid and this editor.
    TComponentWatch Watch(G);
    const bool Valid = G->ValidateCell(Value);
    if (Watch.Gone()) return;
    if (!Valid) {
      // Only the value part goes back; the unit stays where it is shown.
      std::string Number, Unit;
      SplitUnitText(G->GetCurrentCellText(), Number, Unit);
      SetText(Number);
      // The caret returns to where it was, but not past the end: from position 5 with a restored
      // text of "12" it goes to 2.
      SetSelStart(std::min<Integer>(Caret, GetTextLen()));
      Invalidate();
      return;
    }
  }
  LeaveWith(G, K, Shift);
}

void TGridUnitEditBtn::DoExit() {
  if (!StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TAsgUnitEditBtn::DoExit();
}

void TGridUnitEditBtn::WndProc(TMessage& M) {
  if (WantsEnterTab(Grid_, M)) return;
  if (M.Msg == WM_CHAR && M.WParam == VK_RETURN) return;
  TAsgUnitEditBtn::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// Button

TGridButton::TGridButton(TComponent* AOwner) : TButton(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TGridButton::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

// Runs the ellipsis handler with the caption and stores the answer both as caption and in the
// cell. False means the button was freed during the call, and the caller must not go on to its
// inherited handling.
bool TGridButton::Press(bool BySpace) {
  std::string V;
  // OnEllipsClick may free the grid, and this button with it.
  TComponentWatch Watch(this);
  Grid_->EllipsClick(GetCaption(), V);
  if (Watch.Gone()) return false;
  SetCaption(V);
  Grid_->SetCurrentCell(GetCaption());
  if (BySpace) {
    // A handler may have moved the focus elsewhere, so after a press by Space the button takes it
    // back.
    if (CanFocus()) SetFocus();
    Invalidate();
  }
  return true;
}

// An arrow is given to the grid as a key message, and then the button is hidden and disabled and
// the grid gets the focus, followed by the matching key-up. Escape works the other way round: the
// button goes first, the cell's text is restored, and the grid sees the key last.
void TGridButton::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  if (IsArrow(Key)) {
    const Word K = Key;
    Key = 0;
    G->Perform(WM_KEYDOWN, K, 0);
    SetVisible(false);
    SetEnabled(false);
    G->SetEditorActive(false);
    if (G->CanFocus()) G->SetFocus();
    G->Perform(WM_KEYUP, K, 0);
    return;
  }
  if (Key == VK_ESCAPE) {
    Key = 0;
    SetVisible(false);
    SetEnabled(false);
    G->SetEditorActive(false);
    if (G->CanFocus()) G->SetFocus();
    G->RestoreCellText();
    G->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  TButton::KeyDown(Key, Shift);
}

void TGridButton::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    // Space acts on release and is not passed on, so the inherited handling cannot react to it
    // again.
    Press(true);
    Key = 0;
    return;
  }
  TButton::KeyUp(Key, Shift);
}

void TGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The cell is updated before the inherited mouse handling runs, and that is left out if the
  // button is gone.
  if (Button == mbLeft && !Press(false)) return;
  TButton::MouseUp(Button, Shift, X, Y);
}

void TGridButton::DoExit() {
  if (!StillThere(this, [G = Grid_] { G->HideCellEditor(); })) return;
  TButton::DoExit();
}

void TGridButton::WndProc(TMessage& M) {
  if (M.Msg == CM_WANTSPECIALKEY) {
    const Word K = static_cast<Word>(M.WParam);
    // Claiming Escape and the arrows brings them to KeyDown. Unclaimed, the form would use them
    // itself, the arrows for moving between controls.
    if (K == VK_ESCAPE || IsArrow(K)) {
      M.Result = 1;
      return;
    }
  }
  TButton::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// Rich-text editor

TAdvRichEdit::TAdvRichEdit(TComponent* AOwner) : TRichEdit(AOwner), Grid_(GridOfOwner(AOwner)) {
  OnResizeRequest = [this](TObject*, const TRect& R) { RequestResize(R); };
}

void TAdvRichEdit::RecreateEditorWnd() {
  if (HandleAllocated()) RecreateWnd();
}

void TAdvRichEdit::RequestResize(const TRect& Requested) {
  TAdvStringGrid* G = Grid_;
  // A rich edit that is not the grid's cell editor only records the size asked for and changes no
  // row.
  if (this != G->GetRichEditor()) {
    ReqWidth_ = Requested.Right - Requested.Left;
    ReqHeight_ = Requested.Bottom - Requested.Top;
    return;
  }
  if (!G->GetSizeWhileTyping()->GetHeight() || Locked_) return;
  const Integer H = Requested.Bottom - Requested.Top;
  const TRect Cell = G->CellRect(G->GetCol(), G->GetRow());
  // The row grows but does not shrink, and only while the cell's bottom stays inside the grid.
  // With H = 40, a row of 22, a cell top of 100 and a grid height of 300, 140 fits: the editor
  // becomes 44 high and the row 45. The same request then finds 45 and changes nothing.
  if (G->GetRowHeights(G->GetRow()) < H && Cell.Top + H < G->GetHeight()) {
    SetHeight(H + 4);
    G->SetRowHeights(G->GetRow(), H + 5);
    if (G->OnEndRowSize) G->OnEndRowSize(G, G->GetRow());
  }
}

void TAdvRichEdit::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = Grid_;
  // With neither word wrap nor multi-line cells there is no other line to move to, so Up and Down
  // go to the grid. The focus moves first, then the grid gets the key.
  if ((Key == VK_UP || Key == VK_DOWN) && !G->GetWordWrap() && !G->GetMultilinecells() && this == G->GetRichEditor()) {
    if (G->CanFocus()) G->SetFocus();
    G->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  TRichEdit::KeyDown(Key, Shift);
}

void TAdvRichEdit::WndProc(TMessage& M) {
  if (!StillThere(this, [&] { TRichEdit::WndProc(M); })) return;
  // For WM_KILLFOCUS, WParam is the window that receives the focus. The editor closes here only if
  // that is the grid itself, and not while the grid ignores focus changes.
  if (M.Msg == WM_KILLFOCUS && this == Grid_->GetRichEditor() && !Grid_->GetIgnoreFocus() &&
      Grid_->HandleAllocated() && reinterpret_cast<HWND>(M.WParam) == Grid_->GetHandle())
    Grid_->HideCellEditor();
  if (M.Msg == WM_CHAR || M.Msg == WM_PASTE || M.Msg == WM_CUT) {
    // Growing text asks for the height its layout now takes.
    const TSize S = MeasureRtf(GetDocument(), std::max(1, GetClientWidth() - 4), true);
    RequestResize(TRect{0, 0, S.cx, S.cy});
  }
}

// ---------------------------------------------------------------------------------------------
// Fixed-cell editor

TGridTransEdit::TGridTransEdit(TComponent* AOwner) : TEdit(AOwner), Grid_(dynamic_cast<TAdvStringGrid*>(AOwner)) {
  SetVisible(false);
}

// Returns true when the edit is over: the text was accepted and stored, or there is no grid to
// store it in. False means it was refused or the editor was freed by a handler, so a caller must
// not take false as a sign that the editor still exists.
bool TGridTransEdit::CommitEdit() {
  TAdvStringGrid* G = Grid_;
  if (!G) {
    SetVisible(false);
    return true;
  }
  std::string Text = GetText();
  bool Valid = true;
  // The handlers may free the grid, and this editor with it: false then, as nothing is left to edit.
  TComponentWatch Watch(this);
  if (G->OnCellValidate) G->OnCellValidate(G, Col_, Row_, Text, Valid);
  if (Watch.Gone()) return false;
  if (Valid) {
    // OnEditingDone is called before the cell is written, so its handler still finds the old text
    // in the grid.
    if (G->OnEditingDone) G->OnEditingDone(G);
    if (Watch.Gone()) return false;
    G->SetCells(Col_, Row_, StoredTextOf(Text));
    SetVisible(false);
    return true;
  }
  // After a refusal the edited cell is selected again and the editor, still visible, takes the
  // focus back.
  G->SetCol(Col_);
  G->SetRow(Row_);
  if (CanFocus()) SetFocus();
  return false;
}

void TGridTransEdit::KeyPress(char& Key) {
  if (Key == 13) {
    Key = 0;
    return;
  }
  TEdit::KeyPress(Key);
}

void TGridTransEdit::DoExit() {
  TComponentWatch Watch(this);
  TEdit::DoExit();
  // The commit follows the inherited exit handling and is skipped if that freed the editor.
  if (!Watch.Gone()) CommitEdit();
}

// ---------------------------------------------------------------------------------------------
// In-cell form control editors

TControlEdit::TControlEdit(TComponent* AOwner) : TMaskEdit(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TControlEdit::KeyPress(char& Key) {
  TAdvStringGrid* G = Grid_;
  if (Key == 13) {
    Key = 0;
    // OnExit is called by hand so that the value is taken over before the focus goes to the grid.
    if (OnExit) OnExit(this);
    if (G->CanFocus()) G->SetFocus();
    return;
  }
  if (Key == 9) {
    Key = 0;
    // The control's ID is read before OnExit runs, because the search for the next control must
    // start from this one, whatever the handler does. With AdvanceAuto the grid moves to the next
    // cell instead.
    const std::string ID = G->GetControlID();
    if (OnExit) OnExit(this);
    if (G->GetNavigation()->GetAdvanceAuto())
      G->AdvanceToNextCell(G->GetCol(), G->GetRow(), true, false, true, false, true);
    else
      G->FocusNextCellControl(G->GetCol(), G->GetRow(), ID);
    return;
  }
  TMaskEdit::KeyPress(Key);
}

void TControlEdit::WndProc(TMessage& M) {
  if (M.Msg == CM_WANTSPECIALKEY) {
    // Return is explicitly not claimed, while Tab is, so that Tab arrives in KeyPress as character
    // 9 rather than moving the focus within the form.
    if (M.WParam == VK_RETURN) {
      M.Result = 0;
      return;
    }
    if (M.WParam == VK_TAB) {
      M.Result = 1;
      return;
    }
  }
  TMaskEdit::WndProc(M);
}

TControlCombo::TControlCombo(TComponent* AOwner) : TASGComboBox(AOwner), Grid_(GridOfOwner(AOwner)) {}

void TControlCombo::KeyPress(char& Key) {
  TAdvStringGrid* G = Grid_;
  if (Key == 13 || Key == 9) {
    // Which key it was must be noted before Key is cleared. Both keys run OnExit first; Return
    // then goes back to the grid, and Tab moves on by the same rule as in TControlEdit.
    const bool Tab = Key == 9;
    Key = 0;
    const std::string ID = G->GetControlID();
    if (OnExit) OnExit(this);
    if (!Tab) {
      if (G->CanFocus()) G->SetFocus();
    } else if (G->GetNavigation()->GetAdvanceAuto()) {
      G->AdvanceToNextCell(G->GetCol(), G->GetRow(), true, false, true, false, true);
    } else {
      G->FocusNextCellControl(G->GetCol(), G->GetRow(), ID);
    }
    return;
  }
  TASGComboBox::KeyPress(Key);
}

void TControlCombo::WndProc(TMessage& M) {
  // Only Tab is claimed here, for KeyPress to handle. Queries about other keys are answered by the
  // combo itself.
  if (M.Msg == CM_WANTSPECIALKEY && M.WParam == VK_TAB) {
    M.Result = 1;
    return;
  }
  TASGComboBox::WndProc(M);
}
