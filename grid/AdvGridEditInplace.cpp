// The grid's default text editor: key and paste filters by editor kind, validation when the
// edit is left with Enter or Escape, and completion from the lookup list.
#include <cwctype>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"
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
  // The grid's handlers asked while filling may free the grid, and this editor with it.
  TComponentWatch Watch(this);
  TInplaceEdit::UpdateContents();
  if (Watch.Gone()) return;
  TAdvStringGrid* G = AdvGrid();
  if (!G) return;
  G->NoteEditorFilled(GetText());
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
  if (Watch.Gone()) return;
  SetColor(C->GetBrush()->GetColor());
  GetFont()->Assign(C->GetFont());
  ContentCol_ = G->GetCol();
  ContentRow_ = G->GetRow();
}

void TAdvInplaceEdit::Change() {
  TAdvStringGrid* G = AdvGrid();
  // A line break typed, pasted or deleted in the open editor: its height follows its lines as on
  // opening. A text being filled in is placed when the editor is moved onto its cell.
  if (G && HandleAllocated() && GetVisible() && !IsFilling() && G->GetCol() == ContentCol_ &&
      G->GetRow() == ContentRow_) {
    FitToLines(G->PlacedEditorRect(G->GetCol(), G->GetRow()));
  }
  TInplaceEdit::Change();
  if (G && !G->GetSuppressEditChange() && G->OnEditChange) G->OnEditChange(G, G->GetCol(), G->GetRow(), GetText());
}

// Answers false when the character is consumed here (dropped, refused or handled).
bool TAdvInplaceEdit::FilterChar(char32_t& Ch) {
  TAdvStringGrid* G = AdvGrid();
  if (!G) return true;
  const std::string Text = GetText();
  const Integer SelStart = GetSelStart(), SelLen = GetSelLength();
  if (Ch == '\n' && CtrlDown() && !G->GetNavigation()->GetAllowCtrlEnter()) return false;
  // The limit counts characters, as the caret and the selection do.
  if (LengthLimit_ > 0 && static_cast<Integer>(Utf8Length(Text)) == LengthLimit_ && SelLen == 0 && Ch != 8 &&
      Ch != 27 && Ch != 13)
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
  if (!G || !EditClipboardReady(this) || !Clipboard()->HasFormat(CF_TEXT)) return;
  std::string Value = Clipboard()->GetAsText();
  if (Value.empty()) return;
  bool Allow = true;
  if (G->OnClipboardPaste) G->OnClipboardPaste(this, Allow);
  if (Allow && G->OnClipboardBeforePasteCell) G->OnClipboardBeforePasteCell(this, G->GetCol(), G->GetRow(), Value, Allow);
  // Lengths, the caret and the selection count characters; the text is cut at their bytes.
  const Integer VLen = static_cast<Integer>(Utf8Length(Value));
  if (!Allow || !(LengthLimit_ < 1 || LengthLimit_ >= VLen)) return;
  const std::string Text = GetText();
  const Integer SelStart = GetSelStart(), SelLen = GetSelLength();
  const size_t From = Utf8ByteOffset(Text, static_cast<size_t>(SelStart));
  const size_t To = Utf8ByteOffset(Text, static_cast<size_t>(SelStart + SelLen));
  std::string New = Text.substr(0, From) + Value + Text.substr(To);
  if (!(LengthLimit_ < 1 || LengthLimit_ >= static_cast<Integer>(Utf8Length(New)))) return;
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
  // The caret counts characters; the typed start is compared byte for byte.
  const Integer Caret = GetSelStart();
  std::string Typed = Text.substr(0, Utf8ByteOffset(Text, static_cast<size_t>(Caret)));
  if (Typed.empty()) return;
  if (!Case) Typed = UpperAscii(Typed);
  for (Integer i = 0; i < Items->GetCount(); ++i) {
    const std::string Item = Items->GetStrings(i);
    const std::string Cmp = Case ? Item : UpperAscii(Item);
    if (Cmp.compare(0, Typed.size(), Typed) != 0) continue;
    const std::string Rest = Utf8Copy(Item.substr(Typed.size()), 1, 255);
    TCustomMaskEdit::SetText(Text.substr(0, Typed.size()) + Rest);
    SetSelStart(Caret);
    SetSelLength(static_cast<int>(Utf8Length(Rest)));
    return;
  }
}

void TAdvInplaceEdit::BoundsChanged() {
  TAdvStringGrid* G = AdvGrid();
  if (!G || !HandleAllocated()) {
    TInplaceEdit::BoundsChanged();
    return;
  }
  const TRect R = G->PlacedEditorRect(G->GetCol(), G->GetRow());
  SetWindowPos(GetHandle(), nullptr, R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1,
               SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
  TRect F{2, 2, GetWidth() - 2, GetHeight()};
  SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&F));
  FitToLines(R);
  SendMessage(GetHandle(), WM_USER + 49, 0, 0);
}

void TAdvInplaceEdit::FitToLines(const TRect& R) {
  TAdvStringGrid* G = AdvGrid();
  // A text of several lines gets the height of its lines, as far as the grid shows them, so that
  // the user sees what the cell shows while editing it; the rows below are covered only meanwhile.
  // Never less than the cell.
  const int CellHeight = R.Bottom - R.Top - 1;
  int Height = CellHeight;
  if (GetText().find_first_of("\r\n") != std::string::npos) {
    const int Lines = static_cast<int>(SendMessage(GetHandle(), EM_GETLINECOUNT, 0, 0));
    const int Room = G->GetClientHeight() - R.Top - 1;
    Height = std::max(CellHeight, std::min(Lines * LineHeight() + 2, Room));
  }
  if (Height == GetHeight()) return;
  // What the editor covered shows again where it shrank.
  Invalidate();
  SetWindowPos(GetHandle(), nullptr, R.Left, R.Top, R.Right - R.Left - 1, Height,
               SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
  const TRect F{2, 2, GetWidth() - 2, GetHeight()};
  SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&F));
  // From the first line on; the caret's line stays in view when the lines need more room.
  SendMessage(GetHandle(), EM_LINESCROLL, 0, -static_cast<LPARAM>(SendMessage(GetHandle(), EM_GETLINECOUNT, 0, 0)));
  SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
  Invalidate();
}

bool TAdvInplaceEdit::CaretOnFirstLine() {
  return SendMessage(GetHandle(), EM_LINEFROMCHAR, static_cast<WPARAM>(GetSelStart()), 0) == 0;
}

bool TAdvInplaceEdit::CaretOnLastLine() {
  const LRESULT Caret = SendMessage(GetHandle(), EM_LINEFROMCHAR, static_cast<WPARAM>(GetSelStart()), 0);
  const LRESULT Last = SendMessage(GetHandle(), EM_LINEFROMCHAR, static_cast<WPARAM>(GetTextLen()), 0);
  return Caret >= Last;
}

void TAdvInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = AdvGrid();
  KeyDownSelStart_ = GetSelStart();
  LookupArmed_ = !(Key == VK_BACK || Key == VK_DELETE);
  if (G && Key == VK_RETURN) {
    // The value was validated by the key-down message.
    if (!G->GetNavigation()->GetAllowCtrlEnter()) G->SetEditorShown(false);
    if ((Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) && G->GetSizeWhileTyping()->GetHeight() &&
        G->GetMultilinecells()) {
      G->SizeRowWhileTyping(G->GetRow());
      if (G->OnEndRowSize) G->OnEndRowSize(G, G->GetRow());
    }
  }
  // Up and Down move the caret between the lines of a multi-line text.
  if (Key == VK_UP && !CaretOnFirstLine()) return;
  if (Key == VK_DOWN && !CaretOnLastLine()) return;
  TInplaceEdit::KeyDown(Key, Shift);
}

void TAdvInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  TAdvStringGrid* G = AdvGrid();
  if (G && G->GetNavigation()->GetCursorWalkEditor() && GetSelLength() == 0 && !Shift.Contains(ssShift)) {
    TNavigation* N = G->GetNavigation();
    auto Walk = [&](bool Forward) {
      const TAdvanceDirection D = N->GetAdvanceDirection();
      N->SetAdvanceDirection(adLeftRight);
      struct TBack {
        TNavigation* N;
        TAdvanceDirection D;
        ~TBack() { N->SetAdvanceDirection(D); }
      } Back{N, D};
      G->AdvanceToNextCell(G->GetCol(), G->GetRow(), Forward, false, Forward, true, true);
    };
    if (Key == VK_LEFT && KeyDownSelStart_ == 0 && GetSelStart() == 0) {
      Key = 0;
      if (G->GetCol() > G->GetFixedCols() && G->HasCellControl(G->MapDisplayToRealCol(G->GetCol() - 1), G->GetRow())) {
        if (G->ValidateCell(GetText())) {
          G->HideCellEditor();
          G->SetCol(G->GetCol() - 1);
        }
      } else {
        if (G->ValidateCell(GetText())) G->HideCellEditor();
        Walk(false);
        Key = VK_RETURN;
      }
    } else if (Key == VK_RIGHT && GetSelStart() == GetTextLen()) {
      Key = 0;
      const Integer Span = std::max(0, G->GetCellSpan(G->GetCol(), G->GetRow()).X) + 1;
      if (G->GetCol() < G->GetColCount() - G->GetFixedRightCols() - 1 &&
          G->HasCellControl(G->MapDisplayToRealCol(G->GetCol() + Span), G->GetRow())) {
        if (G->ValidateCell(GetText())) {
          G->HideCellEditor();
          G->SetCol(G->GetCol() + Span);
        }
      } else {
        Walk(true);
        Key = VK_RETURN;
      }
    }
  }
  if (Key == VK_LEFT || Key == VK_RIGHT) return;
  TInplaceEdit::KeyUp(Key, Shift);
  LookupComplete();
  if (!G) return;
  if (G->GetSizeWhileTyping()->GetWidth()) G->SizeColumnWhileTyping(G->GetCol());
  if (G->GetSizeWhileTyping()->GetHeight() && G->GetWordWrap()) {
    G->SizeRowWhileTyping(G->GetRow());
    if (G->OnEndRowSize) G->OnEndRowSize(G, G->GetRow());
  }
}

void TAdvInplaceEdit::KeyPress(char& Key) {
  TAdvStringGrid* G = AdvGrid();
  if (G && Key == 13 && !G->GetNavigation()->GetLineFeedOnEnter()) {
    // A refused value opens the editor again, whose handlers may free the grid and this editor.
    TComponentWatch Watch(this);
    const bool Valid = G->ValidateCell(GetText());
    if (Watch.Gone()) {
      Key = 0;
      return;
    }
    if (!Valid) {
      TCustomMaskEdit::SetText(G->GetCurrentCellText());
      Key = 0;
      return;
    }
  }
  {
    // The grid's key handling may free the grid, and this editor with it.
    TComponentWatch Watch(this);
    TInplaceEdit::KeyPress(Key);
    if (Watch.Gone()) return;
  }
  // A full mask moves on by itself.
  if (G && G->GetNavigation()->GetAdvanceAuto() && !GetEditMask().empty() &&
      GetText().find(' ') == std::string::npos && GetSelStart() == GetTextLen()) {
    char CR = 13;
    G->KeyPress(CR);
  }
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
      // A refused value opens the editor again, whose handlers may free the grid and this editor.
      TComponentWatch Watch(this);
      const Word Key = static_cast<Word>(M.WParam);
      if (Key == VK_ESCAPE) {
        // Hiding stores the editor's text: the start text only into the cell its edit began on.
        const bool Open = G->GetEditorShown() && G->GetCol() == G->GetEditCol() && G->GetRow() == G->GetEditRow();
        TCustomMaskEdit::SetText(Open ? G->GetEditStartText() : G->GetCurrentCellText());
        G->RestoreCellText();
        G->HideCellEditor();
        break;
      }
      if (Key == VK_RETURN && CtrlDown() && !G->GetNavigation()->GetAllowCtrlEnter()) {
        M.Result = 1;
        return;
      }
      const bool Shift = GetKeyState(VK_SHIFT) < 0;
      // After a refused value the editor shows what the cell holds now: the text from before the
      // edit, or the value the validator put in its place. The editor stays on the cell.
      auto Restore = [this, G](const std::string& T) {
        TCustomMaskEdit::SetText(T);
        if (G->GetNavigation()->GetEditSelectAll())
          SelectAll();
        else
          SetSelStart(static_cast<int>(T.size()));
      };
      if (Key == VK_TAB && G->GetOptions().Contains(goTabs)) {
        const bool Valid = G->ValidateCell(GetText());
        if (Watch.Gone()) return;
        if (Valid) {
          G->HideCellEditor();
          G->AdvanceOnTab(Shift);
          return;
        }
        Restore(G->GetCurrentCellText());
        return;
      }
      const Integer Len = static_cast<Integer>(GetText().size());
      if (G->GetNavigation()->GetCursorWalkEditor() && Shift &&
          ((Key == VK_LEFT && GetSelStart() == 0) || (Key == VK_RIGHT && GetSelStart() + GetSelLength() == Len))) {
        bool Valid = false;
        {
          // The text reaches the cell before it is validated; the store itself validates nothing.
          G->SetValidatingFlag(true);
          struct TEnd {
            TAdvStringGrid* G;
            ~TEnd() { G->SetValidatingFlag(false); }
          } End{G};
          G->SetCurrentCell(GetText());
        }
        Valid = G->ValidateCell(GetText());
        if (Watch.Gone()) return;
        if (!Valid) {
          Restore(G->GetCurrentCellText());
          Invalidate();
        } else {
          TCustomMaskEdit::SetText(G->GetValidatedText());
          G->HideCellEditor();
          G->SetFocus();
        }
        return;
      }
      // Up on the first line or Down on the last one leaves the text: store and validate.
      if ((Key == VK_UP && CaretOnFirstLine()) || (Key == VK_DOWN && CaretOnLastLine())) {
        {
          G->SetValidatingFlag(true);
          struct TEnd {
            TAdvStringGrid* G;
            ~TEnd() { G->SetValidatingFlag(false); }
          } End{G};
          G->SetCurrentCell(GetText());
        }
        const bool Valid = G->ValidateCell(GetText());
        if (Watch.Gone()) return;
        if (!Valid) {
          Restore(G->GetCurrentCellText());
          Invalidate();
          return;
        }
        TCustomMaskEdit::SetText(G->GetValidatedText());
        TInplaceEdit::WndProc(M);
        if (G->GetMouseActions()->GetDisjunctRowSelect()) {
          G->ClearRowSelect();
          G->SetRowSelect(G->RowSelectIndexOf(G->GetRow()), true);
        }
        return;
      }
      if ((Key == VK_HOME || Key == VK_END) && !Shift && !CtrlDown()) {
        SetSelStart(Key == VK_HOME ? 0 : Len);
        SetSelLength(0);
        return;
      }
      if (Key == VK_RETURN && !G->GetNavigation()->GetLineFeedOnEnter() && !CtrlDown()) {
        const bool Valid = G->ValidateCell(GetText());
        if (Watch.Gone()) return;
        if (!Valid) {
          Restore(G->GetCurrentCellText());
          return;
        }
        TCustomMaskEdit::SetText(G->GetCurrentCellText());
      }
      break;
    }
    case CM_WANTSPECIALKEY:
      TInplaceEdit::WndProc(M);
      if (G && M.WParam == VK_TAB && G->GetOptions().Contains(goTabs)) M.Result = 1;
      return;
    case WM_SETFOCUS:
      TInplaceEdit::WndProc(M);
      if (G) {
        G->SetSuppressEditChange(false);
        if (!GetEditMask().empty() && !G->GetCaretAtClick() && G->GetNavigation()->GetImproveMaskSel()) {
          SetSelStart(0);
          SetSelLength(1);
        } else {
          if (!G->GetNavigation()->GetEditSelectAll()) {
            SetSelStart(GetTextLen());
            SetSelLength(0);
          }
          if (G->GetCaretAtClick()) {
            TPoint P;
            GetCursorPos(&P);
            P = ScreenToClient(P);
            if (P.X >= 0 && P.Y >= 0 && P.X < GetWidth() && P.Y < GetHeight()) {
              const LRESULT C = SendMessage(GetHandle(), EM_CHARFROMPOS, 0, MakeLParam(P.X, P.Y));
              SetSelStart(LoWord(static_cast<DWORD>(C)));
              SetSelLength(0);
              G->SetCaretAtClick(false);
            }
          }
        }
      }
      return;
    case WM_KILLFOCUS: {
      if (!G) break;
      // The focus change, the validation and a refused value's reopening run the application's
      // handlers, which may free the grid and this editor with it.
      TComponentWatch Watch(G);
      G->SetEditStartChar(0);
      if (G->GetLookupHistory() && G->GetLookupItems()->IndexOf(GetText()) < 0 && !GetText().empty())
        G->GetLookupItems()->Add(GetText());
      TInplaceEdit::WndProc(M);
      if (Watch.Gone()) return;
      const HWND To = reinterpret_cast<HWND>(M.WParam);
      TCustomForm* F = GetParentForm(G);
      if (F && F->HandleAllocated() && GetActiveWindow() == F->GetHandle()) {
        if (!G->HandleAllocated() || To != G->GetHandle()) {
          struct TEnd {
            TAdvStringGrid* G;
            const TComponentWatch& Watch;
            ~TEnd() {
              if (Watch.Gone()) return;
              G->HideCellEditor();
              if (!Watch.Gone()) G->SetEditorShown(false);
            }
          } End{G, Watch};
          G->ValidateCell(GetText());
          if (Watch.Gone()) return;
          TCustomMaskEdit::SetText(G->GetCurrentCellText());
        }
        if (Watch.Gone()) return;
        G->SelectCell(ContentCol_, ContentRow_);
        if (Watch.Gone()) return;
        G->SetSuppressEditChange(true);
        TCustomMaskEdit::SetText(G->GetCurrentCellText());
        if (Watch.Gone()) return;
        G->SetSuppressEditChange(false);
      } else {
        // Another window became active: the value waits for the next cell move.
        G->HideCellEditor();
        if (Watch.Gone()) return;
      }
      G->DoEditingDone(ContentCol_, ContentRow_);
      return;
    }
    case WM_LBUTTONDBLCLK:
      // The click lands on the editor, not the grid: the cell's event is fired from here.
      TInplaceEdit::WndProc(M);
      if (G && G->OnDblClickCell) G->OnDblClickCell(G, G->GetRow(), G->GetCol());
      return;
    default: break;
  }
  TInplaceEdit::WndProc(M);
}
