// The standard controls: the edit engine (TCustomEdit and the memo), combo box, list box,
// push button, check box, radio button, label and scroll bar. They are our own windows, drawn
// with our canvas in a plain classic look.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/EditLineLayout.h"

// ---- Owner draw records (WM_DRAWITEM / WM_MEASUREITEM and their reflections) ----
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT {
  ODS_SELECTED = 0x0001,
  ODS_GRAYED = 0x0002,
  ODS_DISABLED = 0x0004,
  ODS_CHECKED = 0x0008,
  ODS_FOCUS = 0x0010,
  ODS_DEFAULT = 0x0020,
  ODS_COMBOBOXEDIT = 0x1000,
  ODS_HOTLIGHT = 0x0040,
  ODS_NOACCEL = 0x0100,
  ODS_NOFOCUSRECT = 0x0200,
};
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  TRect rcItem;
  uintptr_t itemData = 0;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  uintptr_t itemData = 0;
};
enum TOwnerDrawStateFlag {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// EM_SETMARGINS flags.
enum : WPARAM { EC_LEFTMARGIN = 1, EC_RIGHTMARGIN = 2 };

// The text of the edit controls on the clipboard service (its CF_TEXT).
// A paste asks first: true when the clipboard can be read now; else the edit is sent WM_PASTE
// again once another program's copy has come (the window goes on meanwhile), and never when it
// does not come, nor when the edit it was asked in has ended or changed since: the focus moved,
// the text or selection differ, or the container that reuses the edit (a grid) began another.
bool EditClipboardReady(TControl* Edit);
// Asked of the ancestors of an edit whose paste waits: a container that reuses one edit for many
// values answers with the number of its current edit, changed whenever it starts or ends one.
enum : UINT { CM_EDITSESSION = CM_BASE + 0x400 };
bool EditClipboardHasText();
std::string EditClipboardGetText();
void EditClipboardSetText(const std::string& Text);

// Sends Code to the parent window as WM_COMMAND (id in the low word, code in the high word,
// the control's window as lParam); the parent reflects it to the control as CN_COMMAND.
void SendCommandNotify(TWinControl* Control, UINT Code);

// ---------------------------------------------------------------------------------------------
// The edit engine. Positions count characters (a UTF-8 sequence is one character; CR LF is two,
// and the caret never stands between them).

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;
  std::string ClassName() const override { return "TCustomEdit"; }

  void SetText(const std::string& V) override;
  int GetSelStart() const;
  void SetSelStart(int V);
  int GetSelLength() const;
  void SetSelLength(int V);
  std::string GetSelText() const;
  void SetSelText(const std::string& V);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  bool GetCanUndo() const { return CanUndo_; }
  void Clear() { SetText(""); }
  // Characters of the text (UTF-8 sequences counted once).
  int GetTextLen() const;

  int GetMaxLength() const { return MaxLength_; }
  void SetMaxLength(int V);
  char32_t GetPasswordChar() const { return PasswordChar_; }
  void SetPasswordChar(char32_t V);
  bool GetReadOnly() const { return ReadOnly_; }
  void SetReadOnly(bool V);
  TEditCharCase GetCharCase() const { return CharCase_; }
  void SetCharCase(TEditCharCase V);
  bool GetAutoSelect() const { return AutoSelect_; }
  void SetAutoSelect(bool V) { AutoSelect_ = V; }
  bool GetHideSelection() const { return HideSelection_; }
  void SetHideSelection(bool V);
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  bool GetModified() const { return Modified_; }
  void SetModified(bool V) { Modified_ = V; }
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V);
  bool GetOEMConvert() const { return false; }
  void SetAutoSize(bool V) override;
  void AdjustSize() override;

  // Geometry of the text (client coordinates).
  TPoint PosFromChar(int Index);
  int CharFromPos(TPoint P);
  int LineFromChar(int Index);
  TRect GetFormatRect() const { return FmtRect_; }
  int GetCaretPos() const { return Caret_; }
  // Counts the changes of the text, so a reader can tell whether what it derived still holds.
  unsigned GetTextVersion() const { return TextVersion_; }

  TNotifyEvent OnChange;

  void WndProc(TMessage& Message) override;
  // A press that finds the edit without the focus gives it the focus; false when that freed the edit.
  bool FocusByMouse();
  void DefaultHandler(TMessage& Message) override;

 protected:
  friend class TMemoStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  virtual void Change();
  // The edit styles in force: the window's when it exists, else those the properties give.
  DWORD EditStyle() const;
  bool IsMultiLine() const { return (EditStyle() & ES_MULTILINE) != 0; }
  // The text is drawn masked: a one-line edit with a password character (a multi-line edit shows
  // its text whatever the character).
  bool Masked() const { return PasswordChar_ && !IsMultiLine(); }
  // The default handling of the edit window (keys, characters, mouse, EM_* messages).
  bool EditDefault(TMessage& M);
  // Replaces the selection by S as the user would (MaxLength, case, read-only honoured);
  // false when nothing changed.
  bool InsertText(const std::string& S, bool Typing, bool Program = false);
  void DeleteRange(int From, int To, int Kind);
  TPoint PointOf(int Pos);
  void SetEditText(const std::string& S);  // WM_SETTEXT semantics
  void StartAfresh();
  // Bytes [From, To) of the text become S, with what WM_SETTEXT of the whole new text does to
  // the caret, undo and notifications, and at a cost of the bytes changed, not of the whole text.
  // False when the text stays the same (nothing is sent then).
  bool ReplaceEditText(size_t From, size_t To, const std::string& S);
  // Notification after a change by the user or program; the bytes before ChangedFrom are those
  // the text had before. The window is given the whole text unless it has it already.
  void TextChanged(size_t ChangedFrom = 0, bool WindowHasText = false);
  void ScrollCaretIntoView();
  void InvalidateText();
  void UpdateScrollBars();

  struct TLine {
    int Start = 0;  // character index
    int Length = 0;  // characters, without the line break
    size_t ByteStart = 0;
    size_t ByteLength = 0;
    int Width = -1;  // pixels, while the widths are kept (see LineWidths_)
    bool Pending = false;  // a whole paragraph not yet broken into the lines it wraps into
  };
  // The lines of the text. A word-wrapping edit lists a paragraph as one pending line until it is
  // looked at (painted, scrolled to, the caret in it): BreakPending, BreakAround and BreakAll
  // break them. Start and ByteStart of every line, pending or not, are those of the text.
  const std::vector<TLine>& Lines();
  // Breaks the pending paragraphs among lines [From, To) into their lines; TopLine_ stays on the
  // line of the text it was on. Returns the number of lines added.
  int BreakPending(int From, int To);
  // Lines [Anchor - Before, Anchor + After] broken; returns where line Anchor went.
  int BreakAround(int Anchor, int Before, int After);
  // Every line broken, for what counts lines from the first (line numbers, the line count).
  void BreakAll();
  // Scrolls line Li into view (the lines from the top one to it broken); returns where it went.
  int ShowLine(int Li);
  // Whether the window holds the text as it is, so that a change can hand it just the piece.
  bool WindowHasText() const;
  // Byte offset in the text of character Pos, read from the line that holds it while the lines are
  // those of the text (the cost of that line), else counted from the start.
  size_t ByteOf(int Pos) const;
  // The lines are made again from scratch: the font, the width or the style changed.
  void InvalidateLines();
  // Alone: widths of single characters in C's font, kept across the paragraphs of one layout.
  static int WrapParagraph(TCanvas& C, const std::string& T, size_t B, size_t ParaEnd, int Ch, int W,
                           std::vector<TLine>& Out, std::unordered_map<char32_t, int64_t>& Alone,
                           const std::function<bool(size_t)>& Stop = nullptr);
  int LineHeight();
  int LineIndexOf(int CharIndex);
  std::string DisplayText(const TLine& L);
  int LineX(const TLine& L, int CharsInLine);  // width of the line (CharsInLine its length), else CaretX
  int LineOffsetX(const TLine& L);             // alignment offset
  // The line as it is drawn: a one-line edit keeps its own, changed with the text piece by piece;
  // the lines of a multi-line edit are laid out as they are looked at, the last few kept.
  TEditLineLayout& LineLayout(const TLine& L);
  bool LineInStep() const;
  int CaretX(const TLine& L, int CharsInLine);  // x of the caret at a position within the line (no scroll)
  void PaintPreeditLine(HDC DC, const TLine& L, int X0, int Y, TColor TextColor);
  void ResetFormatRect();
  void SetCaret(int Pos, bool Extend);
  int WordStart(int Pos) const;
  int WordEnd(int Pos) const;
  // The caret stops after and before Pos: whole characters as drawn, a line break as one.
  int NextPos(int Pos);
  int PrevPos(int Pos);
  // The caret one step left or right as drawn (the line's logical start or end past its edge).
  int MoveVisually(int Pos, bool Right);
  void Backspace();
  // The undo step from here: the whole text (SnapshotForUndo), or the bytes [B, E) about to become
  // NewSize bytes.
  void SnapshotForUndo(int Kind);
  void RecordForUndo(int Kind, size_t B, size_t E, size_t NewSize);
  void MeasureFont(TCanvas& C);

  int SelAnchor_ = 0;
  int Caret_ = 0;
  int MaxLength_ = 0;
  char32_t PasswordChar_ = 0;
  bool ReadOnly_ = false;
  TEditCharCase CharCase_ = ecNormal;
  bool AutoSelect_ = true;
  bool HideSelection_ = true;
  TBorderStyle BorderStyle_ = bsSingle;
  TAlignment Alignment_ = taLeftJustify;
  bool Modified_ = false;
  bool CanUndo_ = false;
  // What undo puts back: the whole text, or (UndoWhole_ false) the bytes that bytes
  // [UndoFrom_, UndoFrom_ + UndoLen_) of the text replaced.
  std::string UndoText_;
  bool UndoWhole_ = true;
  size_t UndoFrom_ = 0, UndoLen_ = 0;
  int UndoAnchor_ = 0, UndoCaret_ = 0;
  int UndoKind_ = 0;  // 1 typing, 2 deleting: runs of the same kind share one undo step
  int ScrollX_ = 0;
  int TopLine_ = 0;
  TRect FmtRect_;
  bool FmtRectSet_ = false;
  int LeftMargin_ = 2, RightMargin_ = 2;
  bool MouseSelecting_ = false;
  bool MouseFocusing_ = false;
  bool CaretVisible_ = true;
  int PreferredX_ = -1;
  std::vector<TLine> Lines_;
  std::unique_ptr<TEditLineLayout> Line_;  // a one-line edit's line as drawn
  unsigned LineVersion_ = ~0u;       // the text version Line_ holds
  struct TKeptLine {
    std::string Text;
    std::unique_ptr<TEditLineLayout> Layout;
    uint64_t Used = 0;
    // Where the text holds Text while it is at Version: a change in it is handed to the layout,
    // and the line there finds it without comparing its text.
    size_t ByteStart = 0;
    unsigned Version = ~0u;
  };
  std::vector<TKeptLine> KeptLines_;  // a multi-line edit's lines laid out lately
  // The kept layout of line L found by its place, or null.
  TEditLineLayout* KeptLayoutAt(const TLine& L);
  // The kept layouts follow a change of bytes [From, OldEnd) into [From, NewEnd).
  void KeptLinesChanged(size_t From, size_t OldEnd, size_t NewEnd);
  uint64_t KeptClock_ = 0;
  // What the input method is composing, shown at the caret and not yet in the text, with its
  // cursor (bytes into it).
  std::string Preedit_;
  int PreeditCursor_ = 0;
  size_t PendingLines_ = 0;  // lines of Lines_ still Pending
  bool LinesLazy_ = false;   // paragraphs are left pending as the lines are made
  // Widths of single characters in the lines' font (see WrapParagraph), kept while it lasts.
  std::unordered_map<char32_t, int64_t> AloneWidths_;
  // The widths of the lines, how many lines have each, for the horizontal scroll range: kept up
  // to date as lines are made again, so that only the lines a change made are measured.
  std::map<int, size_t> LineWidths_;
  bool WidthsKept_ = false;
  bool LinesValid_ = false;
  int LinesWidth_ = -1;
  bool LinesWrapped_ = false, LinesMulti_ = false;  // how Lines_ was laid out
  // Whether only the text changed since Lines_ were made, and the first byte that may differ.
  bool LinesTextOnly_ = false;
  size_t LinesChangedAt_ = 0;
  // A change known to have made bytes [.., OldEnd) into [.., NewEnd) and the characters Chars
  // more: the lines of the paragraphs after it are kept, moved. A second change before the lines
  // are made again forgets it.
  struct TChangeEnd {
    bool Known = false;
    size_t OldEnd = 0, NewEnd = 0;
    int Chars = 0;
  };
  TChangeEnd NextChangeEnd_, LinesChangeEnd_;
  int CreatingText_ = 0;
  unsigned TextVersion_ = 0;
  DWORD ExtraStyle_ = 0;  // styles a descendant adds that the engine must know before a window exists
  DWORD RemovedStyle_ = 0;
  bool WantsAllChars_ = false;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  std::string ClassName() const override { return "TEdit"; }
};

// A TStrings view of a memo's lines (CR LF separated in the text).
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomEdit* Memo) : Memo_(Memo) {}
  std::string ClassName() const override { return "TMemoStrings"; }
  Integer GetCount() const override;
  std::string Get(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;
  std::string GetText() const override;
  void SetText(const std::string& Value) override;

 protected:
  // Between BeginUpdate and EndUpdate the lines change in a list of their own and the memo gets
  // its text once at the end.
  void SetUpdateState(bool Updating) override;

 private:
  struct TSpan {
    size_t Start, Length;  // bytes of the memo's text, without the line break
  };
  // Where each line of the memo's text lies, found again only when the text changed.
  const std::vector<TSpan>& Index() const;
  // Outside an update, a change by line S without breaks of its own replaces just the bytes it
  // changes when the memo's text is as the lines write it, each line ended by CR LF; otherwise
  // it writes the whole text.
  bool CanReplace(const std::string& S) const;
  // Bytes [From, To) of the memo's text become S; the spans were moved to the text it makes.
  void Replace(size_t From, size_t To, const std::string& S);
  void ShiftSpans(size_t FromLine, size_t Delta);
  std::string Line(size_t I) const;
  std::vector<std::string>& Edited();
  void Join(const std::vector<std::string>& L);
  void CheckIndex(Integer Index, Integer Count) const;
  TCustomEdit* Memo_;
  mutable std::vector<TSpan> Spans_;
  mutable bool SpansValid_ = false;
  mutable unsigned SpansVersion_ = 0;
  mutable size_t SpansTextSize_ = 0;
  mutable bool SpansNormal_ = false;  // every line ends in CR LF
  std::vector<std::string> Pending_;
  bool HasPending_ = false;
};

class TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  std::string ClassName() const override { return "TCustomMemo"; }
  TStrings* GetLines() { return Lines_.get(); }
  void SetLines(TStrings* V) { Lines_->Assign(V); }
  TScrollStyle GetScrollBars() const { return ScrollBars_; }
  void SetScrollBars(TScrollStyle V);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  bool GetWantReturns() const { return WantReturns_; }
  void SetWantReturns(bool V) { WantReturns_ = V; }
  bool GetWantTabs() const { return WantTabs_; }
  void SetWantTabs(bool V) { WantTabs_ = V; }
  // Caret position as column (X) and line (Y).
  TPoint GetCaretPosXY();
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char& Key) override;

 private:
  std::unique_ptr<TMemoStrings> Lines_;
  TScrollStyle ScrollBars_ = ssNone;
  bool WordWrap_ = true;
  bool WantReturns_ = true;
  bool WantTabs_ = false;
};

class TMemo : public TCustomMemo {
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
  std::string ClassName() const override { return "TMemo"; }
};

// ---------------------------------------------------------------------------------------------
// List box

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TCustomListBox;
// The items of a list box or combo box: a string list that repaints its control on change.
class TControlItems : public TStringList {
 public:
  explicit TControlItems(std::function<void()> OnChanged) : Changed_(std::move(OnChanged)) {}
  std::string ClassName() const override { return "TStrings"; }

 protected:
  void Changed() override {
    TStringList::Changed();
    if (Changed_) Changed_();
  }

 private:
  std::function<void()> Changed_;
};

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  std::string ClassName() const override { return "TCustomListBox"; }
  TStrings* GetItems() { return Items_.get(); }
  void SetItems(TStrings* V) { Items_->Assign(V); }
  int GetItemIndex() const { return ItemIndex_; }
  void SetItemIndex(int V);
  int GetCount() const { return Items_->GetCount(); }
  int GetItemHeight() const { return ItemHeight_; }
  void SetItemHeight(int V);
  TListBoxStyle GetStyle() const { return Style_; }
  void SetStyle(TListBoxStyle V);
  bool GetSorted() const { return Items_->GetSorted(); }
  void SetSorted(bool V);
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  int GetTopIndex() const { return TopIndex_; }
  void SetTopIndex(int V);
  int ItemAtPos(TPoint P, bool Existing) const;
  TRect ItemRect(int Index) const;
  void Clear() { Items_->Clear(); }
  TCanvas* GetCanvas() { return Canvas_.get(); }
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void SelectFromUser(int Index);
  int VisibleCount() const;
  void MakeVisible(int Index);
  void UpdateScroll();
  std::unique_ptr<TControlItems> Items_;
  std::unique_ptr<TControlCanvas> Canvas_;
  int ItemIndex_ = -1;
  int ItemHeight_ = 16;
  int TopIndex_ = 0;
  TListBoxStyle Style_ = lbStandard;
  TBorderStyle BorderStyle_ = bsSingle;
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
  std::string ClassName() const override { return "TListBox"; }
};

// ---------------------------------------------------------------------------------------------
// Combo box

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox;
class TComboListPopup;

// The edit part of a combo box: a borderless edit whose keys go through the combo first.
class TComboEditPart : public TCustomEdit {
 public:
  TComboEditPart(TComponent* AOwner, TCustomComboBox* Combo);
  std::string ClassName() const override { return "TComboBoxEdit"; }
  void WndProc(TMessage& Message) override;

 protected:
  void Change() override;

 private:
  TCustomComboBox* Combo_;
};

class TCustomComboBox : public TWinControl {
  friend class TComboEditPart;
  friend class TComboListPopup;

 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  std::string ClassName() const override { return "TCustomComboBox"; }

  TStrings* GetItems() { return Items_.get(); }
  void SetItems(TStrings* V);
  int GetItemIndex() const { return ItemIndex_; }
  void SetItemIndex(int V);
  TComboBoxStyle GetStyle() const { return Style_; }
  void SetStyle(TComboBoxStyle V);
  int GetDropDownCount() const { return DropDownCount_; }
  void SetDropDownCount(int V) { DropDownCount_ = V < 1 ? 1 : V; }
  int GetItemHeight() const { return ItemHeight_; }
  void SetItemHeight(int V);
  bool GetDroppedDown() const;
  void SetDroppedDown(bool V);
  bool GetSorted() const { return Items_->GetSorted(); }
  void SetSorted(bool V);
  int GetMaxLength() const { return MaxLength_; }
  void SetMaxLength(int V);
  int GetDroppedWidth() const { return DroppedWidth_; }
  int GetSelStart() const;
  void SetSelStart(int V);
  int GetSelLength() const;
  void SetSelLength(int V);
  std::string GetSelText() const;
  void SelectAll();
  void Clear();
  void AddItem(const std::string& S, TObject* O) { Items_->AddObject(S, O); }
  // The edit part (null for drop-down lists) and the list window (exists while dropped down).
  TCustomEdit* GetEditPart() const { return Edit_; }
  HWND GetEditHandle();
  HWND GetListHandle();
  TCanvas* GetCanvas() { return Canvas_.get(); }

  void SetText(const std::string& V) override;
  bool Focused() const override;
  void SetFocus() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  // Combo keys (arrows, F4, Alt+Down, Enter and Escape while dropped, typing in a list);
  // true when the key was used.
  bool ComboKey(Word Key, TShiftState Shift);
  bool ComboChar(char32_t Ch);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;
  bool HasEditPart() const { return Style_ == csDropDown || Style_ == csSimple; }
  bool IsOwnerDraw() const { return Style_ == csOwnerDrawFixed || Style_ == csOwnerDrawVariable; }
  TRect ButtonRect() const;
  TRect EditRect() const;
  int EditHeight() const;
  void PlaceEdit();
  void ItemsChanged();
  // Selection by the user: moves the selection, updates the text, notifies CBN_SELCHANGE.
  void SelectByUser(int Index);
  void OpenList();
  void CloseList(bool Accept);
  void Notify(UINT Code);
  void SyncEditText();
  int ItemHeightOf(int Index);
  int FindExact(const std::string& S, int After) const;
  int FindPrefix(const std::string& S, int After) const;

  std::unique_ptr<TControlItems> Items_;
  std::unique_ptr<TControlCanvas> Canvas_;
  TComboEditPart* Edit_ = nullptr;
  TComboListPopup* List_ = nullptr;
  int ItemIndex_ = -1;
  TComboBoxStyle Style_ = csDropDown;
  int DropDownCount_ = 8;
  int ItemHeight_ = 16;
  int EditHeight_ = 0;  // 0: from the font
  int DroppedWidth_ = 0;
  int MaxLength_ = 0;
  bool Dropped_ = false;
  int HotIndex_ = -1;
  int SyncingText_ = 0;
  std::string ListText_;  // text of a drop-down list combo (the selected item)
  std::string TypedPrefix_;
  DWORD TypedTick_ = 0;
  bool ButtonPressed_ = false;
};

class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
  std::string ClassName() const override { return "TComboBox"; }
};

// ---------------------------------------------------------------------------------------------
// Buttons

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner);
  std::string ClassName() const override { return "TButtonControl"; }
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  void WndProc(TMessage& Message) override;
  // The checked state of a check box or radio button, which an action drives; set from the
  // action it runs no click, which would run the action again.
  virtual bool GetActionChecked() const { return false; }
  void SetActionChecked(bool V);
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 protected:
  TControlActionLink* CreateActionLink() override;
  // A push button has no checked state to show; check boxes and radio buttons override this.
  virtual void SetCheckedState(bool) {}
  // The pushed look while the left button or Space is held over the control.
  bool Pressed_ = false;
  bool SpaceDown_ = false;
  bool WordWrap_ = false;
  bool ClicksDisabled_ = false;
  void DrawCaption(TCanvas* C, TRect R, Cardinal Flags, bool Enabled);
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::string ClassName() const override { return "TButton"; }
  bool GetDefault() const { return Default_; }
  void SetDefault(bool V);
  bool GetCancel() const { return Cancel_; }
  void SetCancel(bool V) { Cancel_ = V; }
  TModalResult GetModalResult() const { return ModalResult_; }
  void SetModalResult(TModalResult V) { ModalResult_ = V; }
  // The default button look: the focused button, or the Default one while no button has the focus.
  bool IsActiveDefault() const { return Active_; }
  void Click() override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;
  bool Default_ = false;
  bool Cancel_ = false;
  bool Active_ = false;
  TModalResult ModalResult_ = mrNone;
};

class TCustomCheckBox : public TButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomCheckBox"; }
  bool GetChecked() const { return State_ == cbChecked; }
  void SetChecked(bool V) { SetState(V ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState() const { return State_; }
  void SetState(TCheckBoxState V);
  bool GetActionChecked() const override { return GetChecked(); }
  bool GetAllowGrayed() const { return AllowGrayed_; }
  void SetAllowGrayed(bool V) { AllowGrayed_ = V; }
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V);
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Toggle();
  void SetCheckedState(bool V) override { SetChecked(V); }
  void PaintWindow(HDC DC) override;
  TCheckBoxState State_ = cbUnchecked;
  bool AllowGrayed_ = false;
  TAlignment Alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
  std::string ClassName() const override { return "TCheckBox"; }
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);
  std::string ClassName() const override { return "TRadioButton"; }
  bool GetChecked() const { return Checked_; }
  // Checking one clears the other radio buttons of the same parent; OnClick fires on a change
  // to checked.
  void SetChecked(bool V);
  bool GetActionChecked() const override { return Checked_; }
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V);
  void WndProc(TMessage& Message) override;

 protected:
  void SetCheckedState(bool V) override { SetChecked(V); }
  void PaintWindow(HDC DC) override;
  bool Checked_ = false;
  TAlignment Alignment_ = taRightJustify;
};

// ---------------------------------------------------------------------------------------------
// Label

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomLabel"; }
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V);
  TTextLayout GetLayout() const { return Layout_; }
  void SetLayout(TTextLayout V);
  bool GetTransparent() const { return !ControlStyle.Contains(csOpaque); }
  void SetTransparent(bool V);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  bool GetShowAccelChar() const { return ShowAccelChar_; }
  void SetShowAccelChar(bool V);
  TWinControl* GetFocusControl() const { return FocusControl_; }
  void SetFocusControl(TWinControl* V);
  void SetAutoSize(bool V) override;
  void AdjustSize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
  virtual void DoDrawText(TRect& Rect, Cardinal Flags);
  Cardinal DrawFlags() const;
  TAlignment Alignment_ = taLeftJustify;
  TTextLayout Layout_ = tlTop;
  bool WordWrap_ = false;
  bool ShowAccelChar_ = true;
  TWinControl* FocusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
  std::string ClassName() const override { return "TLabel"; }
};

// ---------------------------------------------------------------------------------------------
// Group box: an etched frame with its caption at the top left that holds other controls.

class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomGroupBox"; }
  // Children stand inside the frame, below the caption.
  void AdjustClientRect(TRect& Rect) override;
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
  std::string ClassName() const override { return "TGroupBox"; }
};

// ---------------------------------------------------------------------------------------------
// Scroll bar

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* AOwner);
  std::string ClassName() const override { return "TScrollBar"; }
  TScrollBarKind GetKind() const { return Kind_; }
  void SetKind(TScrollBarKind V);
  int GetPosition() const { return Position_; }
  void SetPosition(int V);
  int GetMin() const { return Min_; }
  void SetMin(int V) { SetParams(Position_, V, Max_); }
  int GetMax() const { return Max_; }
  void SetMax(int V) { SetParams(Position_, Min_, V); }
  int GetPageSize() const { return PageSize_; }
  void SetPageSize(int V);
  int GetSmallChange() const { return SmallChange_; }
  void SetSmallChange(int V) { SmallChange_ = V; }
  int GetLargeChange() const { return LargeChange_; }
  void SetLargeChange(int V) { LargeChange_ = V; }
  void SetParams(int APosition, int AMin, int AMax);
  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  void WndProc(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  void CreateParams(TCreateParams& Params) override;
  virtual void Change();
  virtual void Scroll(TScrollCode Code, int& Pos);
  void DoScroll(int Code);
  TRect ArrowRect(bool First) const;
  TRect ThumbRect() const;
  int TrackLength() const;
  TScrollBarKind Kind_ = sbHorizontal;
  int Position_ = 0, Min_ = 0, Max_ = 100, PageSize_ = 0;
  int SmallChange_ = 1, LargeChange_ = 1;
  int Pressed_ = -1;  // 0 first arrow, 1 second arrow, 2 page before, 3 page after, 4 thumb
  int DragOffset_ = 0;
};

// Helpers shared by the standard controls.
namespace StdCtrlsDetail {
// Paints the classic push-button face (raised or pushed) and returns the content rectangle.
TRect DrawButtonFace(TCanvas* C, TRect R, bool Pushed, bool IsDefault, bool Flat);
// The caption of a control without its accelerator ampersands ("&&" stays one "&").
std::string StripAccel(const std::string& S);
}  // namespace StdCtrlsDetail
