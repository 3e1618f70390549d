// The grid's default text editor: key and paste filters by editor kind, validation when the
// edit is left with Enter or Escape, and completion from the lookup list.
#include <cwctype>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Clipbrd.h"

namespace {

std::string UpperAscii(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return S;
}

std::string LowerAscii(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return S;
}

bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

TAdvInplaceEdit::TAdvInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {}

TAdvStringGrid* TAdvInplaceEdit::AdvGrid() const { return dynamic_cast<TAdvStringGrid*>(Grid_); }

void TAdvInplaceEdit::SetVAlign(bool V) {
  VAlign_ = V;
  if (HandleAllocated()) RecreateWnd();
}

void TAdvInplaceEdit::SetWordWrap(bool V) {
  WordWrap_ = V;
  if (HandleAllocated()) RecreateWnd();
}

void TAdvInplaceEdit::CreateParams(TCreateParams& Params) {
  TInplaceEdit::CreateParams(Params);
  TAdvStringGrid* G = dynamic_cast<TAdvStringGrid*>(GetParent());
  if (!G) G = AdvGrid();
  if (G) WordWrap_ = G->GetWordWrap();
  if (VAlign_) Params.Style |= 2;
  if (G && G->GetEditorKind() == edPassword) {
    Params.Style |= ES_PASSWORD;
    Params.Style &= ~static_cast<decltype(Params.Style)>(ES_MULTILINE);
  }
  if (WordWrap_) Params.Style &= ~static_cast<decltype(Params.Style)>(ES_AUTOHSCROLL);
  Params.Style |= ES_WANTRETURN;
  LookupArmed_ = true;
}

void TAdvInplaceEdit::CreateWnd() {
  TInplaceEdit::CreateWnd();
  if (TAdvStringGrid* G = AdvGrid()) {
    if (G->GetEditorKind() == edPassword)
      SendMessage(GetHandle(), EM_SETPASSWORDCHAR, static_cast<WPARAM>(G->GetPasswordChar()), 0);
    LengthLimit_ = static_cast<short>(G->GetEditLimit());
  }
}

void TAdvInplaceEdit::UpdateContents() {
  TInplaceEdit::UpdateContents();
  TAdvStringGrid* G = AdvGrid();
  if (!G) return;
  // The password style and the limit follow the kind chosen for this cell.
  LengthLimit_ = static_cast<short>(G->GetEditLimit());
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = false;
  TVAlignment VA = vtaTop;
  TAlignment HA = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State;
  TCanvas* C = G->GetCanvas();
  G->GetCellAppearance(G->GetCol(), G->GetRow(), Dir, Wrap, VA, HA, C->GetFont(), ColorTo, C->GetBrush(), true, false,
                       false, State);
  SetColor(C->GetBrush()->GetColor());
  GetFont()->Assign(C->GetFont());
  ContentCol_ = G->GetCol();
  ContentRow_ = G->GetRow();
}

void TAdvInplaceEdit::Change() {
  TInplaceEdit::Change();
  TAdvStringGrid* G = AdvGrid();
  if (G && !G->GetSuppressEditChange() && G->OnEditChange) G->OnEditChange(G, G->GetCol(), G->GetRow(), GetText());
}

// Answers false when the character is consumed here (dropped, refused or handled).
bool TAdvInplaceEdit::FilterChar(char32_t& Ch) {
  TAdvStringGrid* G = AdvGrid();
  if (!G) return true;
  const std::string Text = GetText();
  const Integer SelStart = GetSelStart(), SelLen = GetSelLength();
  if (Ch == '\n' && CtrlDown() && !G->GetNavigation()->GetAllowCtrlEnter()) return false;
  if (LengthLimit_ > 0 && static_cast<Integer>(Text.size()) == LengthLimit_ && SelLen == 0 && Ch != 8 && Ch != 27 &&
      Ch != 13)
    return false;
  const TEditorType K = G->GetEditorKind();
  const bool Control = Ch == 8 || Ch == 9 || Ch == 13 || Ch == 27;
  const bool Digit = Ch >= '0' && Ch <= '9';
  switch (K) {
    case edNumeric:
      if (Control || Digit) return true;
      if (Ch == '-' && Text.find('-') == std::string::npos && SelStart == 0) return true;
      MessageBeep(0);
      return false;
    case edPositiveNumeric:
      if (Control || Digit) return true;
      MessageBeep(0);
      return false;
    case edFloat: {
      const char Dec = FormatSettings.DecimalSeparator, Thou = FormatSettings.ThousandSeparator;
      const bool Candidate = Control || Digit || Ch == ',' || Ch == '-' || Ch == '.';
      if (!Candidate) return CtrlDown();
      const std::string Sel = GetSelText();
      if (Ch == static_cast<char32_t>(static_cast<unsigned char>(Dec)))
        return !(Text.find(Dec) != std::string::npos && Sel.find(Dec) == std::string::npos);
      if (Ch == static_cast<char32_t>(static_cast<unsigned char>(Thou))) return false;
      if (Ch == '-' && (SelStart != 0 || Text.find('-') != std::string::npos) && Sel.find('-') == std::string::npos) {
        MessageBeep(0);
        return false;
      }
      return true;
    }
    case edCapital:
    case edUpperCase:
      if (Ch < 0x80) {
        if (Ch >= 'a' && Ch <= 'z') Ch -= 32;
      } else {
        Ch = static_cast<char32_t>(std::towupper(static_cast<wint_t>(Ch)));
      }
      return true;
    case edLowerCase:
      if (Ch < 0x80) {
        if (Ch >= 'A' && Ch <= 'Z') Ch += 32;
      } else {
        Ch = static_cast<char32_t>(std::towlower(static_cast<wint_t>(Ch)));
      }
      return true;
    default:
      return true;
  }
}

void TAdvInplaceEdit::Paste() {
  TAdvStringGrid* G = AdvGrid();
  if (!G || !Clipboard()->HasFormat(CF_TEXT)) return;
  std::string Value = Clipboard()->GetAsText();
  if (Value.empty()) return;
  bool Allow = true;
  if (G->OnClipboardPaste) G->OnClipboardPaste(this, Allow);
  if (Allow && G->OnClipboardBeforePasteCell) G->OnClipboardBeforePasteCell(this, G->GetCol(), G->GetRow(), Value, Allow);
  const Integer VLen = static_cast<Integer>(Value.size());
  if (!Allow || !(LengthLimit_ < 1 || LengthLimit_ >= VLen)) return;
  const std::string Text = GetText();
  const Integer SelStart = std::min<Integer>(GetSelStart(), static_cast<Integer>(Text.size()));
  const Integer SelLen = std::min<Integer>(GetSelLength(), static_cast<Integer>(Text.size()) - SelStart);
  std::string New = Text.substr(0, SelStart) + Value + Text.substr(SelStart + SelLen);
  if (!(LengthLimit_ < 1 || LengthLimit_ >= static_cast<Integer>(New.size()))) return;
  switch (G->GetEditorKind()) {
    case edNumeric:
      if (ClassifyNumberText(New) != 0) return;
      break;
    case edPositiveNumeric:
      // Digits only, as typing allows: a pasted sign would slip a negative number in.
      if (ClassifyNumberText(New) != 0 || New.find_first_not_of("0123456789") != std::string::npos) return;
      break;
    case edFloat:
      if (ClassifyNumberText(New) > 1) return;
      break;
    case edMixedCase: New = MixedCaseText(New); break;
    case edLowerCase: New = LowerAscii(New); break;
    case edUpperCase: New = UpperAscii(New); break;
    default: break;
  }
  TCustomMaskEdit::SetText(New);
  G->SetCurrentEditText(New);
  if (SelLen > 0) {
    SetSelStart(SelStart);
    SetSelLength(VLen);
  } else {
    SetSelStart(SelStart + VLen);
    SetSelLength(0);
  }
}

void TAdvInplaceEdit::LookupComplete() {
  TAdvStringGrid* G = AdvGrid();
  if (!G || !LookupArmed_ || GetSelLength() != 0 || !G->GetLookup()) return;
  TStringList* Items = G->GetLookupItems();
  if (Items->GetCount() == 0) return;
  const bool Case = G->GetLookupCaseSensitive();
  const std::string Text = GetText();
  std::string Typed = Text.substr(0, std::min<size_t>(static_cast<size_t>(GetSelStart()), Text.size()));
  if (Typed.empty()) return;
  if (!Case) Typed = UpperAscii(Typed);
  for (Integer i = 0; i < Items->GetCount(); ++i) {
    const std::string Item = Items->GetStrings(i);
    const std::string Cmp = Case ? Item : UpperAscii(Item);
    if (Cmp.compare(0, Typed.size(), Typed) != 0) continue;
    std::string Rest = Item.substr(Typed.size());
    if (Rest.size() > 255) Rest.resize(255);
    TCustomMaskEdit::SetText(Text.substr(0, Typed.size()) + Rest);
    SetSelStart(static_cast<int>(Typed.size()));
    SetSelLength(static_cast<int>(Rest.size()));
    return;
  }
}

void TAdvInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  KeyDownSelStart_ = GetSelStart();
  LookupArmed_ = !(Key == VK_BACK || Key == VK_DELETE);
  TInplaceEdit::KeyDown(Key, Shift);
}

void TAdvInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  TInplaceEdit::KeyUp(Key, Shift);
  LookupComplete();
}

void TAdvInplaceEdit::WndProc(TMessage& M) {
  TAdvStringGrid* G = AdvGrid();
  switch (M.Msg) {
    case WM_CHAR: {
      if (!G) break;
      char32_t Ch = static_cast<char32_t>(M.WParam);
      if (G->GetExcelStyleDecimalSeparator() && Ch == '.' && (M.LParam & (1 << 22)))
        Ch = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
      const TEditorType K = G->GetEditorKind();
      if (Ch == 13 && G->GetNavigation()->GetLineFeedOnEnter() &&
          (K == edNormal || K == edCapital || K == edMixedCase || K == edLowerCase || K == edUpperCase))
        break;
      if (!FilterChar(Ch)) {
        M.Result = 1;
        return;
      }
      if (K == edMixedCase && Ch >= 32) {
        const Integer Pos = GetSelStart();
        M.WParam = static_cast<WPARAM>(Ch);
        TInplaceEdit::WndProc(M);
        TCustomMaskEdit::SetText(MixedCaseText(GetText()));
        SetSelStart(Pos + 1);
        SetSelLength(0);
        return;
      }
      M.WParam = static_cast<WPARAM>(Ch);
      break;
    }
    case WM_PASTE:
      Paste();
      return;
    case WM_COPY:
    case WM_CUT: {
      bool Allow = true;
      if (G) {
        auto& Ev = M.Msg == WM_COPY ? G->OnClipboardCopy : G->OnClipboardCut;
        if (Ev) Ev(this, Allow);
      }
      if (!Allow) return;
      break;
    }
    case WM_KEYDOWN: {
      if (!G) break;
      const Word Key = static_cast<Word>(M.WParam);
      if (Key == VK_ESCAPE) {
        TCustomMaskEdit::SetText(G->GetEditStartText());
        G->RestoreCellText();
        G->HideCellEditor();
        break;
      }
      if (Key == VK_RETURN && CtrlDown() && !G->GetNavigation()->GetAllowCtrlEnter()) {
        M.Result = 1;
        return;
      }
      const bool Shift = GetKeyState(VK_SHIFT) < 0;
      // Restores the text after a refused value; the editor stays on the cell.
      auto Restore = [this, G](const std::string& T) {
        TCustomMaskEdit::SetText(T);
        if (G->GetNavigation()->GetEditSelectAll())
          SelectAll();
        else
          SetSelStart(static_cast<int>(T.size()));
      };
      if (Key == VK_TAB && G->GetOptions().Contains(goTabs)) {
        if (G->ValidateCell(GetText())) {
          G->HideCellEditor();
          break;  // the grid's Tab handling moves on
        }
        Restore(G->GetCurrentCell());
        return;
      }
      const Integer Len = static_cast<Integer>(GetText().size());
      if (G->GetNavigation()->GetCursorWalkEditor() && Shift &&
          ((Key == VK_LEFT && GetSelStart() == 0) || (Key == VK_RIGHT && GetSelStart() + GetSelLength() == Len))) {
        const std::string Saved = G->GetOrigText();
        if (!G->ValidateCell(GetText())) {
          Restore(Saved);
          G->SetOrigText(Saved);
        } else {
          TCustomMaskEdit::SetText(G->GetValidatedText());
          G->HideCellEditor();
          G->SetFocus();
        }
        return;
      }
      // A single-line editor: Up and Down always leave it, the value validated first.
      if ((Key == VK_UP || Key == VK_DOWN) && !Shift && !CtrlDown()) {
        const std::string Saved = G->GetOrigText();
        if (!G->ValidateCell(GetText())) {
          Restore(Saved);
          G->SetOrigText(Saved);
          return;
        }
        TCustomMaskEdit::SetText(G->GetValidatedText());
        break;
      }
      if ((Key == VK_HOME || Key == VK_END) && !Shift && !CtrlDown()) {
        SetSelStart(Key == VK_HOME ? 0 : Len);
        SetSelLength(0);
        return;
      }
      if (Key == VK_RETURN && !G->GetNavigation()->GetLineFeedOnEnter() && !CtrlDown()) {
        const std::string Saved = G->GetOrigText();
        if (!G->ValidateCell(GetText())) {
          TCustomMaskEdit::SetText(G->GetCurrentCell());
          G->SetOrigText(Saved);
          return;
        }
      }
      break;
    }
    case WM_SETFOCUS:
      TInplaceEdit::WndProc(M);
      if (G) {
        G->SetSuppressEditChange(false);
        if (!G->GetNavigation()->GetEditSelectAll()) {
          SetSelStart(static_cast<int>(GetText().size()));
          SetSelLength(0);
        }
      }
      return;
    case WM_KILLFOCUS: {
      if (!G) break;
      G->SetEditStartChar(0);
      if (G->GetLookupHistory() && G->GetLookupItems()->IndexOf(GetText()) < 0 && !GetText().empty())
        G->GetLookupItems()->Add(GetText());
      TInplaceEdit::WndProc(M);
      const HWND To = reinterpret_cast<HWND>(M.WParam);
      TCustomForm* F = GetParentForm(G);
      if (F && F->HandleAllocated() && GetActiveWindow() == F->GetHandle()) {
        if (!G->HandleAllocated() || To != G->GetHandle()) {
          struct TEnd {
            TAdvStringGrid* G;
            ~TEnd() {
              G->HideCellEditor();
              G->SetEditorShown(false);
            }
          } End{G};
          G->ValidateCell(GetText());
        }
      } else {
        // Another window became active: the value waits for the next cell move.
        G->HideCellEditor();
      }
      G->DoEditingDone(ContentCol_, ContentRow_);
      return;
    }
    default: break;
  }
  TInplaceEdit::WndProc(M);
}
