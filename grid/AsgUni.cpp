/*
 * Offers UTF-16 lists and control text over lists and controls that hold UTF-8, converting on each
 * read and write. The wide list builds its operations on a few primitives such as Get, Insert,
 * Delete and PutObject, which a stand-alone list or a combo's items supply, and an adapter shows
 * the same list as UTF-8 strings. Update brackets are counted, so nested ones signal at the
 * outermost start and end. The edit, memo, button edit and combo send character input through one
 * shared routine; the combo also sets the chosen text before its notifications and paints its own
 * button and borders.
 */
#include "grid/AsgUni.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

// ---------------------------------------------------------------------------------------------
// Wide lists

Integer TAnsiStringsForWideStrings::GetCount() const { return Wide_->GetCount(); }
// The adapter keeps no strings of its own: each read encodes the wide text anew, so both views
// agree.
std::string TAnsiStringsForWideStrings::Get(Integer Index) const { return UTF8Encode(Wide_->Get(Index)); }
TObject* TAnsiStringsForWideStrings::GetObject(Integer Index) const { return Wide_->GetObject(Index); }
void TAnsiStringsForWideStrings::PutObject(Integer Index, TObject* AObject) { Wide_->PutObject(Index, AObject); }
void TAnsiStringsForWideStrings::Clear() { Wide_->Clear(); }
void TAnsiStringsForWideStrings::Delete(Integer Index) { Wide_->Delete(Index); }
void TAnsiStringsForWideStrings::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  // The string goes in first, because the object needs an entry at Index to be stored in.
  Wide_->Insert(Index, UTF8Decode(S));
  Wide_->PutObject(Index, AObject);
}

// The list owns the adapter, which points back to it, so a pointer to the adapter must not be kept
// longer than the list.
TWideStrings::TWideStrings() : AnsiStrings_(std::make_unique<TAnsiStringsForWideStrings>(this)) {}
TWideStrings::~TWideStrings() = default;

// The comparison ignores case and does not use the locale argument. IndexOf therefore finds ABC
// when asked for abc, while Equals compares exactly.
Integer WideTextCompare(const WideString& S1, const WideString& S2, Cardinal) {
  return WideCompareText(S1, S2);
}

WideString TWideStrings::GetTextStr() const {
  WideString R;
  // The last line gets a line end too. SetTextStr adds no empty line for it, so the text reads
  // back as the same list as long as no entry holds a line end itself.
  for (Integer i = 0; i < GetCount(); ++i) R += Get(i) + u"\r\n";
  return R;
}

// Replaces by deleting and inserting. The object is read first and put back last, because the
// deletion takes it away with the entry.
void TWideStrings::Put(Integer Index, const WideString& S) {
  TObject* O = GetObject(Index);
  Delete(Index);
  Insert(Index, S);
  PutObject(Index, O);
}

void TWideStrings::SetTextStr(const WideString& Value) {
  BeginUpdate();
  // The destructor ends the update on every way out, also when adding a line throws; otherwise the
  // list would stay in its updating state.
  struct TEnd {
    TWideStrings* L;
    ~TEnd() { L->EndUpdate(); }
  } End{this};
  Clear();
  const auto IsEnd = [](char16_t C) {
    // Besides CR and LF these are the zero character, vertical tab, form feed and the Unicode line
    // and paragraph separators. A zero therefore splits the text and does not end it.
    return C == 0 || C == 10 || C == 11 || C == 12 || C == 13 || C == 0x2028 || C == 0x2029;
  };
  size_t I = 0;
  const size_t N = Value.size();
  while (I < N) {
    size_t J = I;
    while (J < N && !IsEnd(Value[J])) ++J;
    Add(Value.substr(I, J - I));
    // CR followed by LF counts as one line end, while LF followed by CR counts as two. The text a,
    // CR LF, CR LF, b gives three lines, the middle one empty.
    if (J < N && Value[J] == 13 && J + 1 < N && Value[J + 1] == 10) ++J;
    I = J + 1;
  }
}

Integer TWideStrings::Add(const WideString& S) {
  // The count before the insertion is the index of the new entry.
  const Integer I = GetCount();
  Insert(I, S);
  return I;
}

Integer TWideStrings::AddObject(const WideString& S, TObject* AObject) {
  const Integer I = Add(S);
  PutObject(I, AObject);
  return I;
}

void TWideStrings::AddStrings(TStrings* Strings) {
  BeginUpdate();
  for (Integer i = 0; i < Strings->GetCount(); ++i) AddObject(UTF8Decode(Strings->GetStrings(i)), Strings->GetObject(i));
  EndUpdate();
}

// Strings must be another list: the count is read again on each pass and would grow with every
// line added.
void TWideStrings::AddStrings(TWideStrings* Strings) {
  BeginUpdate();
  for (Integer i = 0; i < Strings->GetCount(); ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
  EndUpdate();
}

void TWideStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  // All four values are copied before the first write. Put keeps the object that stood at the
  // index, so each object has to be set after its string.
  const WideString S1 = Get(Index1), S2 = Get(Index2);
  TObject* O1 = GetObject(Index1);
  TObject* O2 = GetObject(Index2);
  Put(Index1, S2);
  PutObject(Index1, O2);
  Put(Index2, S1);
  PutObject(Index2, O1);
  EndUpdate();
}

Integer TWideStrings::IndexOf(const WideString& S) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (WideTextCompare(Get(i), S, Locale_) == 0) return i;
  return -1;
}

// NewIndex counts after the removal: moving 0 to 2 in a, b, c gives b, c, a, and the highest valid
// target is the old count minus 1.
void TWideStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  const WideString S = Get(CurIndex);
  TObject* O = GetObject(CurIndex);
  Delete(CurIndex);
  Insert(NewIndex, S);
  PutObject(NewIndex, O);
  EndUpdate();
}

// Source must be a different list, since this one is emptied before the lines are read. Objects
// are copied as pointers, so both lists then refer to the same ones.
void TWideStrings::Assign(TPersistent* Source) {
  if (auto* W = dynamic_cast<TWideStrings*>(Source)) {
    BeginUpdate();
    Clear();
    AddStrings(W);
    EndUpdate();
    return;
  }
  if (auto* A = dynamic_cast<TStrings*>(Source)) {
    BeginUpdate();
    Clear();
    AddStrings(A);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

void TWideStrings::AssignTo(TPersistent* Dest) {
  if (auto* W = dynamic_cast<TWideStrings*>(Dest)) {
    W->Clear();
    W->AddStrings(this);
    return;
  }
  if (auto* A = dynamic_cast<TStrings*>(Dest)) {
    A->BeginUpdate();
    A->Clear();
    // Objects go along with the strings, which are encoded to UTF-8 for the narrow list.
    for (Integer i = 0; i < GetCount(); ++i) A->AddObject(UTF8Encode(Get(i)), GetObject(i));
    A->EndUpdate();
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TWideStrings::BeginUpdate() {
  // SetUpdateState is called when the count leaves 0 and again when it returns there, so
  // AddStrings inside Assign raises no signal of its own.
  if (UpdateCount_++ == 0) SetUpdateState(true);
}

void TWideStrings::EndUpdate() {
  // An end without a matching begin is ignored, so the count cannot fall below 0.
  if (UpdateCount_ > 0 && --UpdateCount_ == 0) SetUpdateState(false);
}

// Objects are not compared. A null list is unequal even to an empty one.
bool TWideStrings::Equals(TWideStrings* Other) const {
  if (!Other || Other->GetCount() != GetCount()) return false;
  for (Integer i = 0; i < GetCount(); ++i)
    if (Get(i) != Other->Get(i)) return false;
  return true;
}

WideString TWideStringList::Get(Integer Index) const {
  // A bad index throws for reading, deleting and inserting text, while GetObject answers null and
  // PutObject does nothing.
  if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Items_[static_cast<size_t>(Index)].S;
}
TObject* TWideStringList::GetObject(Integer Index) const {
  return Index >= 0 && Index < GetCount() ? Items_[static_cast<size_t>(Index)].O : nullptr;
}
void TWideStringList::PutObject(Integer Index, TObject* AObject) {
  if (Index >= 0 && Index < GetCount()) Items_[static_cast<size_t>(Index)].O = AObject;
}
void TWideStringList::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  Items_.erase(Items_.begin() + Index);
}
void TWideStringList::Insert(Integer Index, const WideString& S) {
  // An index equal to the count is allowed and appends, which Add relies on. The new entry starts
  // without an object.
  if (Index < 0 || Index > GetCount()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  Items_.insert(Items_.begin() + Index, TItem{S, nullptr});
}

// ---------------------------------------------------------------------------------------------
// Wide text of controls

WideString GetWideText(TControl* Control) { return Control ? UTF8Decode(Control->GetText()) : WideString(); }

void SetWideText(TControl* Control, const WideString& Text) {
  if (!Control) return;
  const std::string U = UTF8Encode(Text);
  // The control is written just when the text differs, so setting the same text again does not
  // touch it.
  if (Control->GetText() != U) Control->SetText(U);
}


// ---------------------------------------------------------------------------------------------
// Edit, memo, edit with button

TCustomUNIEdit::TCustomUNIEdit(TComponent* AOwner) : TCustomEdit(AOwner) { GetFont()->SetCharset(255); }

bool TCustomUNIEdit::DoKeyPress(TMessage& M) {
  // The second callback names TWinControl explicitly. An unqualified call would come back to this
  // override and recurse, and the qualified one also passes over the edit class's own handling.
  return UniKeyPress(M, [this](char& K) { KeyPress(K); }, [this](TMessage& X) { return TWinControl::DoKeyPress(X); });
}

TAsgUniCustomMemo::TAsgUniCustomMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
  GetFont()->SetCharset(255);
  SetWidth(200);
  SetHeight(100);
  SetAutoSize(false);
  SetWordWrap(true);
  SetScrollBars(ssNone);
  // Tab and Enter go to the dialog: the grid's memo editor asks for them itself.
  SetWantTabs(false);
}

bool TAsgUniCustomMemo::DoKeyPress(TMessage& M) {
  return UniKeyPress(M, [this](char& K) { KeyPress(K); }, [this](TMessage& X) { return TWinControl::DoKeyPress(X); });
}

void TAsgUniCustomMemo::WndProc(TMessage& M) {
  TCustomMemo::WndProc(M);
  // The base class writes its answer first and the bits are removed afterwards; in the other order
  // they would come back. With either bit set the dialog would not get the Tab key.
  if (M.Msg == WM_GETDLGCODE) M.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
}

TAsgUniEditBtn::TAsgUniEditBtn(TComponent* AOwner) : TAsgEditBtn(AOwner) {
  GetFont()->SetCharset(255);
  SetText("");
}

bool TAsgUniEditBtn::DoKeyPress(TMessage& M) {
  return UniKeyPress(M, [this](char& K) { KeyPress(K); }, [this](TMessage& X) { return TWinControl::DoKeyPress(X); });
}

// ---------------------------------------------------------------------------------------------
// Combo

WideString TComboBoxStrings::Get(Integer Index) const {
  // A bad index gives an empty string here, where TWideStringList throws.
  if (Index < 0 || Index >= GetCount()) return WideString();
  return UTF8Decode(Combo_->GetItems()->GetStrings(Index));
}
Integer TComboBoxStrings::GetCount() const { return Combo_->GetItems()->GetCount(); }
TObject* TComboBoxStrings::GetObject(Integer Index) const { return Combo_->GetItems()->GetObject(Index); }
void TComboBoxStrings::PutObject(Integer Index, TObject* AObject) { Combo_->GetItems()->PutObject(Index, AObject); }
// Passes the bracket of the wide list on to the combo's items, so that a long change there is one
// update for the combo as well.
void TComboBoxStrings::SetUpdateState(bool Updating) {
  if (Updating)
    Combo_->GetItems()->BeginUpdate();
  else
    Combo_->GetItems()->EndUpdate();
}
// The index is the one the combo's items report. TWideStrings::Add instead inserts at the end and
// returns the old count, which would not suit a list that chooses the place itself.
Integer TComboBoxStrings::Add(const WideString& S) { return Combo_->GetItems()->Add(UTF8Encode(S)); }
void TComboBoxStrings::Clear() {
  // The combo's text survives the emptying of its list.
  const WideString Text = GetWideText(Combo_);
  Combo_->GetItems()->Clear();
  SetWideText(Combo_, Text);
  // This comes after the text is back, so the repaint shows the restored text and not an empty
  // field.
  Combo_->Update();
}
void TComboBoxStrings::Delete(Integer Index) { Combo_->GetItems()->Delete(Index); }
// A linear search that decodes each item; the first match wins, and -1 means none.
Integer TComboBoxStrings::IndexOf(const WideString& S) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (WideTextCompare(Get(i), S, GetLocale()) == 0) return i;
  return -1;
}
void TComboBoxStrings::Insert(Integer Index, const WideString& S) {
  Combo_->GetItems()->Insert(Index, UTF8Encode(S));
}

// The wide items are a view on the combo's own items and store nothing, so a change through either
// one shows in both.
TASGUniCustomCombo::TASGUniCustomCombo(TComponent* AOwner)
    : TASGCustomCombo(AOwner), WideItems_(std::make_unique<TComboBoxStrings>(this)) {
  GetFont()->SetCharset(255);
}

bool TASGUniCustomCombo::DoKeyPress(TMessage& M) {
  // The hook sees every key, including those that the next line consumes.
  EditCharHook(M);
  if (UniKeyPress(M, [this](char& K) { KeyPress(K); }, [this](TMessage& X) { return TWinControl::DoKeyPress(X); })) return true;
  // Enter and Escape first close an open list and are used up by that. With the list closed the
  // result is false, and the key is left to the caller.
  if ((M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) && GetDroppedDown()) {
    SetDroppedDown(false);
    return true;
  }
  return false;
}

void TASGUniCustomCombo::KeyPress(char& Key) {
  // Backspace reaches only the handler; the combo's own typing does not see it.
  if (Key == 8) {
    if (OnKeyPress) OnKeyPress(this, Key);
    return;
  }
  TASGCustomCombo::KeyPress(Key);
}

void TASGUniCustomCombo::WndProc(TMessage& M) {
  if (M.Msg == CN_COMMAND && HiWord(M.WParam) == CBN_SELCHANGE) {
    // The chosen item's wide text is the text before the click and change notifications.
    const Integer I = GetItemIndex();
    // The leading :: selects the free function and not a member of the same name. With no item
    // chosen the text stays as it is.
    if (I >= 0) ::SetWideText(this, WideItems_->Get(I));
  }
  TASGCustomCombo::WndProc(M);
}

namespace {
// GetWindowRect gives screen coordinates, while painting on the window's context counts from its
// own corner, so just the size is kept.
TRect OriginRect(HWND Wnd) {
  TRect R;
  GetWindowRect(Wnd, &R);
  return Rect(0, 0, R.Width(), R.Height());
}
}  // namespace

void TASGUniCustomCombo::DrawButton(HDC DC) {
  TRect R = OriginRect(Handle_);
  const int CW = GetClientWidth();
  // The button takes the last ButtonWidth_ pixels of the client width: with 120 and 17 it starts
  // at 103, and at 104 after the one-pixel inset.
  R.Left += CW - ButtonWidth_;
  R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  if (IsWinXP_) {
    HTHEME Theme = OpenThemeData(Handle_, "combobox");
    // A negative result means that the key is down at this moment. The test does not look at where
    // the mouse is, so either button held anywhere gives the pressed look.
    const bool Pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
    DrawThemeBackground(Theme, DC, 1, Pressed ? 3 : 1, R, nullptr);
    CloseThemeData(Theme);
    return;
  }
  DrawFrameControl(DC, R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
  // Takes the button out of the clipping area, so that later painting on this context cannot cover
  // it. The themed branch has returned before this point.
  ExcludeClipRect(DC, CW - ButtonWidth_ - 4, 0, CW + 2, GetClientHeight());
}

void TASGUniCustomCombo::DrawButtonBorder(HDC DC) {
  const int CW = GetClientWidth(), CH = GetClientHeight();
  // The inner face of the button is excluded first, so the edge or fill below paints just the ring
  // around it.
  ExcludeClipRect(DC, CW - ButtonWidth_ + 4, 4, CW - 4, CH - 4);
  TRect R = OriginRect(Handle_);
  R.Left += CW - ButtonWidth_ - 2;
  R = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  // The edge is shown while the mouse is over the control, while it has the focus, or in the
  // designer when it is enabled. Otherwise the ring is filled flat in the button colour.
  const bool Active = MouseIn_ || Focused() || (InState(csDesigning) && GetEnabled());
  if (Active) {
    // An open list gives a flat sunken edge; a closed one gives an etched or raised edge,
    // depending on Etched_.
    DrawEdge(DC, R, GetDroppedDown() ? BDR_SUNKENOUTER : (Etched_ ? EDGE_ETCHED : EDGE_RAISED),
             GetDroppedDown() ? BF_RECT | BF_FLAT : BF_RECT);
  } else {
    TRect F{R.Left, R.Top + 1, R.Right - 1, R.Bottom - 1};
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(clBtnFace);
    DC->FillRect(F);
  }
  // The ring is painted now and is excluded too, so what is drawn afterwards on this context
  // leaves it alone.
  ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

void TASGUniCustomCombo::DrawControlBorder(HDC DC) {
  if (BorderHot()) {
    TASGCustomCombo::DrawControlBorder(DC);
    return;
  }
  // When the border is not hot, two rings in the parent's colour and a third in the control's own
  // colour make it blend in. Without a parent the button face colour is used.
  const TColor Outer = Parent_ ? Parent_->GetColor() : clBtnFace;
  TRect R = OriginRect(Handle_);
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(Outer);
  DC->FrameRect(R);
  // FrameRect draws a line one pixel wide, so the rectangle shrinks by one on each side before the
  // next ring.
  R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  DC->FrameRect(R);
  R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  DC->GetBrush()->SetColor(GetColor());
  DC->FrameRect(R);
}
