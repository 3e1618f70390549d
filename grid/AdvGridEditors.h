// The special editor controls the grid shows over a cell, the editor of fixed cells, the link
// through which an application brings its own editor, and the editors of in-cell form controls.
// Each knows its grid and adds the grid's key protocol: which keys leave it, how the value is
// validated on the way out and what happens when it loses the focus.
#pragma once

#include <string>

#include "grid/AdvGrid.h"
#include "grid/AsgUni.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"

// The grid a control belongs to: its owner, which must be a grid.
TAdvStringGrid* GridOfOwner(TComponent* Owner);

// The editor kinds served by the grid's own in-place edit (plain, numeric, case and password
// edits).
bool IsDefaultEditorKind(TEditorType Kind);
// The unit editor's halves of a cell text: the digits, ",", "-" and "." make the value, every
// other character (blanks included) the unit.
void SplitUnitText(const std::string& Text, std::string& Value, std::string& Unit);

// Unlike most of the editors below, this one overrides no WndProc: its grid behaviour hangs on the
// key and exit handlers alone.
class TGridCheckBox : public TCheckBox {
 public:
  explicit TGridCheckBox(TComponent* AOwner);
  std::string ClassName() const override { return "TGridCheckBox"; }
  void RecreateEditorWnd();

 protected:
  // Key comes by reference: by the framework's convention a handler that sets it to 0 swallows the
  // key, so the control does not act on it as well. A key used to leave the cell has to be cleared
  // this way.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  // A plain pointer with no default value, so the constructor must set it before a message or key
  // handler can run. It is not owned here: the grid is the component owner and frees this control,
  // never the other way round.
  TAdvStringGrid* Grid_;
};

class TGridSpin : public TAsgSpinEdit {
 public:
  explicit TGridSpin(TComponent* AOwner);
  std::string ClassName() const override { return "TGridSpin"; }
  void RecreateEditorWnd();
  void UpClick(TObject* Sender) override;
  void DownClick(TObject* Sender) override;
  // Sees each window message before the control does. What it does not deal with has to go on to
  // the inherited WndProc, or the control stops painting and taking input.
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Runs when the focus moves away. The inherited DoExit is what fires OnExit, so a path that
  // skips it also silences that event.
  void DoExit() override;
  void Change() override;
  // One routine for both directions, told apart by the flag, so a rule about stepping need not be
  // written twice.
  void SpinClick(bool Up);
  TAdvStringGrid* Grid_;
};

class TGridUniEdit : public TAsgUniEdit {
 public:
  explicit TGridUniEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TGridUniEdit"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  TAdvStringGrid* Grid_;
};

class TGridUniMemo : public TAsgUniMemo {
 public:
  explicit TGridUniMemo(TComponent* AOwner);
  std::string ClassName() const override { return "TGridUniMemo"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  TAdvStringGrid* Grid_;
};

class TGridUniEditBtn : public TAsgUniEditBtn {
 public:
  explicit TGridUniEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TGridUniEditBtn"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  TAdvStringGrid* Grid_;
};

// Shares no grid-specific base with TGridCombo, though the two have nearly the same members. A
// change to the key, lookup or drop-down rules of one has to be carried over to the other by hand.
class TGridUniCombo : public TASGUniComboBox {
 public:
  explicit TGridUniCombo(TComponent* AOwner);
  std::string ClassName() const override { return "TGridUniCombo"; }
  // Does nothing, so code that treats the combos like the other editors can make the call, but the
  // window stays as it is.
  void RecreateEditorWnd() {}
  void WndProc(TMessage& Message) override;
  // Fits the drop-down width to the items.
  void AutoDropWidth();
  // Empty until someone assigns it, so it has to be tested before it is called.
  TNotifyEvent OnReturnKey;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void LookupComplete();
  TAdvStringGrid* Grid_;
  // Belongs to the control and not to a cell: a value left by one edit is still there when the
  // same combo opens over another cell, unless it is set again.
  bool LookupArmed_ = true;
};

class TGridCombo : public TASGComboBox {
 public:
  explicit TGridCombo(TComponent* AOwner);
  std::string ClassName() const override { return "TGridCombo"; }
  void RecreateEditorWnd() {}
  void WndProc(TMessage& Message) override;
  void AutoDropWidth();
  TNotifyEvent OnReturnKey;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  // TGridUniCombo has no such override, so work done here on a text change has no counterpart
  // there.
  void Change() override;
  void LookupComplete();
  TAdvStringGrid* Grid_;
  bool LookupArmed_ = true;
};

class TGridDatePicker : public TDateTimePicker {
 public:
  explicit TGridDatePicker(TComponent* AOwner);
  std::string ClassName() const override { return "TGridDatePicker"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  // DropDown and CloseUp bracket the time the calendar is open; state set in the first has to be
  // undone in the second.
  void DropDown() override;
  void CloseUp() override;
  void DrawFrame();
  TAdvStringGrid* Grid_;
};

class TGridEditBtn : public TAsgEditBtn {
 public:
  explicit TGridEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TGridEditBtn"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;
  // Has the shape of a notify event, so it can be assigned as a click handler as it stands.
  void EllipsisClick(TObject* Sender);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  void Change() override;
  // Takes a whole code point and not a byte, so a character that needs several bytes in UTF-8 is
  // judged once, as a unit.
  bool FilterChar(char32_t Ch);
  // Pasted text arrives in one piece and not as key presses, so a check made only per typed
  // character would not see it.
  void Paste();
  TAdvStringGrid* Grid_;
  Integer KeyDownSelStart_ = 0;
};

class TGridUnitEditBtn : public TAsgUnitEditBtn {
 public:
  explicit TGridUnitEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TGridUnitEditBtn"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  TAdvStringGrid* Grid_;
};

class TGridButton : public TButton {
 public:
  explicit TGridButton(TComponent* AOwner);
  std::string ClassName() const override { return "TGridButton"; }
  void RecreateEditorWnd();
  void WndProc(TMessage& Message) override;

 protected:
  // Once Press has returned false this object is gone: the handler must return at once, without
  // reading Grid_, clearing a member or calling the inherited handler.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExit() override;
  // False when OnEllipsClick freed the grid, and this button with it.
  bool Press(bool BySpace);
  TAdvStringGrid* Grid_;
};

class TAdvRichEdit : public TRichEdit {
 public:
  explicit TAdvRichEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvRichEdit"; }
  void RecreateEditorWnd();
  bool GetLocked() const { return Locked_; }
  // A flag and not a counter, so locks do not nest: after two calls with true, a single call with
  // false unlocks.
  void SetLocked(bool V) { Locked_ = V; }
  // Width and height stay 0 until a request has been kept, so 0 means nothing was measured yet.
  Integer GetReqWidth() const { return ReqWidth_; }
  Integer GetReqHeight() const { return ReqHeight_; }
  // A size request of the control: the measuring editor keeps it, the cell editor may grow
  // its row while typing.
  void RequestResize(const TRect& Requested);
  void WndProc(TMessage& Message) override;

 protected:
  // There is no DoExit override in this class, so losing the focus gets no treatment of its own
  // here.
  void KeyDown(Word& Key, TShiftState Shift) override;
  TAdvStringGrid* Grid_;
  bool Locked_ = false;
  Integer ReqWidth_ = 0, ReqHeight_ = 0;
};

// The editor of fixed cells edited by the mouse.
class TGridTransEdit : public TEdit {
 public:
  explicit TGridTransEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TGridTransEdit"; }
  Integer GetCol() const { return Col_; }
  // Column and row are stored unchecked and start at 0, so both must be set before CommitEdit;
  // otherwise the text is meant for cell 0,0.
  void SetCol(Integer V) { Col_ = V; }
  Integer GetRow() const { return Row_; }
  void SetRow(Integer V) { Row_ = V; }
  // Validates and stores the text; false (focus kept) when refused.
  bool CommitEdit();

 protected:
  void KeyPress(char& Key) override;
  // Leaving by focus and leaving by key can both end in a commit, so a second CommitEdit for the
  // same edit has to be harmless.
  void DoExit() override;
  TAdvStringGrid* Grid_;
  Integer Col_ = 0, Row_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Custom editor link

enum TEditStyle { esInplace, esPopup };

// The base class is a set of neutral defaults: it has no control, creates none and returns an
// empty text. A usable link overrides at least GetEditorControl, CreateEditorControl and the two
// text methods.
class TEditLink : public TComponent {
 public:
  explicit TEditLink(TComponent* AOwner);
  std::string ClassName() const override { return "TEditLink"; }

  virtual void HandleEditorKey(Word& Key, TShiftState Shift);
  // Null until a derived link overrides it, so callers must test the result.
  virtual TWinControl* GetEditorControl() { return nullptr; }
  virtual void CreateEditorControl(TWinControl*) {}
  virtual void PopupClosing() {}
  virtual void FocusEditor(bool Show);
  virtual void PlaceEditor(TRect R);
  virtual void SetEditorVisible(bool Visible);
  virtual void ApplyProperties() {}
  virtual void ApplyCellLook(TColor, TFont*) {}
  // Without an override the result is empty whatever the user typed, and storing it would clear
  // the cell.
  virtual std::string GetEditorText() { return std::string(); }
  virtual void SetEditorText(const std::string&) {}

  void StoreToCell(const std::string& Text);
  void RestoreControl();
  void CommitAndHide();
  void ClosePopup();
  void PopupDeactivate(TObject* Sender);

  // Null before the first grid is set, so test it before use.
  TAdvStringGrid* GetLinkedGrid() const { return LinkedGrid_; }
  // The grid is watched: a link outlives the grid it last served.
  void SetLinkedGrid(TAdvStringGrid* V);
  // The framework calls this when a watched component is being freed. LinkedGrid_ must not survive
  // that, as it would point to a dead grid. A derived link that overrides this has to call it too.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TPoint GetEditedCell() const { return EditedCell_; }
  // Starts at 0,0, which is also a real cell, so the value alone cannot tell that no cell is being
  // edited.
  void SetEditedCell(TPoint V) { EditedCell_ = V; }
  TCustomForm* GetPopupHostForm() const { return PopupHostForm_; }
  // Only stores the pointer: no ownership passes, and a form held before is not freed.
  void SetPopupHostForm(TCustomForm* V) { PopupHostForm_ = V; }
  bool GetKeyExitRunning() const { return KeyExitRunning_; }

  TEditStyle GetEditStyle() const { return EditStyle_; }
  void SetEditStyle(TEditStyle V) { EditStyle_ = V; }
  Integer GetPopupWidth() const { return PopupWidth_; }
  // The popup setters take any number unchecked. Sizes start at 0 and positions at -1, so the
  // placing code has to cope with both.
  void SetPopupWidth(Integer V) { PopupWidth_ = V; }
  Integer GetPopupHeight() const { return PopupHeight_; }
  void SetPopupHeight(Integer V) { PopupHeight_ = V; }
  Integer GetPopupLeft() const { return PopupLeft_; }
  void SetPopupLeft(Integer V) { PopupLeft_ = V; }
  Integer GetPopupTop() const { return PopupTop_; }
  void SetPopupTop(Integer V) { PopupTop_ = V; }
  bool GetAutoPopupWidth() const { return AutoPopupWidth_; }
  void SetAutoPopupWidth(bool V) { AutoPopupWidth_ = V; }
  bool GetWantKeyLeftRight() const { return WantKeyLeftRight_; }
  // These key switches start false, and setting one only records it; nothing is sent to an editor
  // already open.
  void SetWantKeyLeftRight(bool V) { WantKeyLeftRight_ = V; }
  bool GetWantKeyUpDown() const { return WantKeyUpDown_; }
  void SetWantKeyUpDown(bool V) { WantKeyUpDown_ = V; }
  bool GetWantKeyHomeEnd() const { return WantKeyHomeEnd_; }
  void SetWantKeyHomeEnd(bool V) { WantKeyHomeEnd_ = V; }
  bool GetWantKeyPriorNext() const { return WantKeyPriorNext_; }
  void SetWantKeyPriorNext(bool V) { WantKeyPriorNext_ = V; }
  bool GetWantKeyReturn() const { return WantKeyReturn_; }
  void SetWantKeyReturn(bool V) { WantKeyReturn_ = V; }
  bool GetWantKeyEscape() const { return WantKeyEscape_; }
  void SetWantKeyEscape(bool V) { WantKeyEscape_ = V; }
  Integer GetTag() const { return Tag_; }
  void SetTag(Integer V) { Tag_ = V; }

 private:
  TAdvStringGrid* LinkedGrid_ = nullptr;
  TPoint EditedCell_{0, 0};
  TCustomForm* PopupHostForm_ = nullptr;
  bool KeyExitRunning_ = false;
  bool Hooked_ = false;
  TEditStyle EditStyle_ = esInplace;
  Integer PopupWidth_ = 0, PopupHeight_ = 0, PopupLeft_ = -1, PopupTop_ = -1;
  bool AutoPopupWidth_ = false;
  bool WantKeyLeftRight_ = false, WantKeyUpDown_ = false, WantKeyHomeEnd_ = false, WantKeyPriorNext_ = false;
  bool WantKeyReturn_ = false, WantKeyEscape_ = false;
  Integer Tag_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Editors of in-cell form controls

class TControlEdit : public TMaskEdit {
 public:
  explicit TControlEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TControlEdit"; }
  void WndProc(TMessage& Message) override;

 protected:
  void KeyPress(char& Key) override;
  TAdvStringGrid* Grid_;
};

// Handles messages and character keys only: with no KeyDown or DoExit override, arrow keys and
// focus loss keep the behaviour of the base combo unless WndProc steps in.
class TControlCombo : public TASGComboBox {
 public:
  explicit TControlCombo(TComponent* AOwner);
  std::string ClassName() const override { return "TControlCombo"; }
  void WndProc(TMessage& Message) override;

 protected:
  void KeyPress(char& Key) override;
  TAdvStringGrid* Grid_;
};
