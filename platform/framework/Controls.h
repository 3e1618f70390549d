// Controls: TControl (windowless or windowed), TWinControl (a window handle and children),
// TGraphicControl and TCustomControl (with a canvas), size constraints, mouse capture of
// controls and the action links controls follow.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Graphics.h"
#include "platform/windows/Windows.h"

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = TSet<TAlign>;
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

enum TControlStyleFlag {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag>;
enum TControlStateFlag {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateFlag>;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TWndMethod = std::function<void(TMessage& Message)>;

// Dragging a control onto another one of the program (not between programs: see DragDrop.h).
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Shift state from key data / mouse flags and the current key state.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState GetShiftState();
// "&x" accelerator test: true when Caption marks Key (case-insensitive) with an ampersand.
bool IsAccel(Word Key, const std::string& Caption);

// What CM_HINTSHOW carries (lParam = THintInfo*): the control may change text, position,
// colour and timing; answering non-zero suppresses the hint.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;  // screen
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;  // client coordinates of HintControl
  TPoint CursorPos;  // client coordinates of HintControl
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  std::string HintStr;
  void* HintData = nullptr;
};

class TSizeConstraints : public TPersistent {
 public:
  explicit TSizeConstraints(TControl* Control) : Control_(Control) {}
  std::string ClassName() const override { return "TSizeConstraints"; }
  int GetMinWidth() const { return MinWidth_; }
  int GetMaxWidth() const { return MaxWidth_; }
  int GetMinHeight() const { return MinHeight_; }
  int GetMaxHeight() const { return MaxHeight_; }
  // A minimum above the maximum raises the maximum, a maximum below the minimum lowers the
  // minimum; 0 means no limit.
  void SetMinWidth(int V);
  void SetMaxWidth(int V);
  void SetMinHeight(int V);
  void SetMaxHeight(int V);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TControl* Control_;
  int MinWidth_ = 0, MaxWidth_ = 0, MinHeight_ = 0, MaxHeight_ = 0;
};

// A canvas that draws on a control (windowed: its DC; windowless: its parent's DC at its place).
class TControlCanvas : public TCanvas {
 public:
  std::string ClassName() const override { return "TControlCanvas"; }
  TControl* GetControl() const { return Control_; }
  void SetControl(TControl* C) { Control_ = C; }

 private:
  TControl* Control_ = nullptr;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  // The message path: WindowProc (replaceable; starts as WndProc) -> WndProc -> DefaultHandler.
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  LRESULT Perform(UINT Msg, WPARAM W = 0, LPARAM L = 0);

  TWinControl* GetParent() const { return Parent_; }
  virtual void SetParent(TWinControl* AParent);
  virtual bool HasParent() const { return Parent_ != nullptr; }

  // Geometry (parent client coordinates; screen coordinates for top-level forms).
  int GetLeft() const { return Left_; }
  int GetTop() const { return Top_; }
  int GetWidth() const { return Width_; }
  int GetHeight() const { return Height_; }
  void SetLeft(int V) { SetBounds(V, Top_, Width_, Height_); }
  void SetTop(int V) { SetBounds(Left_, V, Width_, Height_); }
  void SetWidth(int V) { SetBounds(Left_, Top_, V, Height_); }
  void SetHeight(int V) { SetBounds(Left_, Top_, Width_, V); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect GetBoundsRect() const { return Bounds(Left_, Top_, Width_, Height_); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect GetClientRect() const;
  int GetClientWidth() const { return GetClientRect().Width(); }
  int GetClientHeight() const { return GetClientRect().Height(); }
  virtual void SetClientWidth(int V);
  virtual void SetClientHeight(int V);
  void SetClientSize(int W, int H) {
    SetClientWidth(W);
    SetClientHeight(H);
  }
  // Screen position of the client area's top-left.
  virtual TPoint GetClientOrigin() const;
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  // Into the parent's client coordinates and back.
  TPoint ClientToParent(TPoint P, TWinControl* AParent = nullptr) const;
  TPoint ParentToClient(TPoint P, TWinControl* AParent = nullptr) const;

  TAlign GetAlign() const { return Align_; }
  void SetAlign(TAlign V);
  TAnchors GetAnchors() const { return Anchors_; }
  void SetAnchors(TAnchors V);
  TSizeConstraints* GetConstraints() { return Constraints_.get(); }
  bool GetAutoSize() const { return AutoSize_; }
  virtual void SetAutoSize(bool V);
  virtual void AdjustSize();

  TControlStyle ControlStyle;
  TControlState ControlState;

  bool GetVisible() const { return Visible_; }
  virtual void SetVisible(bool V);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible with every parent visible (and the top form shown).
  virtual bool Showing() const;
  bool GetEnabled() const { return Enabled_; }
  virtual void SetEnabled(bool V);
  // Enabled with every parent enabled.
  bool IsEnabledAll() const;

  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  bool GetParentColor() const { return ParentColor_; }
  void SetParentColor(bool V);
  TFont* GetFont() { return Font_.get(); }
  void SetFont(TFont* V) { Font_->Assign(V); }
  bool GetParentFont() const { return ParentFont_; }
  void SetParentFont(bool V);
  const std::string& GetCaption() const { return Text_; }
  void SetCaption(const std::string& V) { SetText(V); }
  const std::string& GetText() const { return Text_; }
  virtual void SetText(const std::string& V);

  const std::string& GetHint() const { return Hint_; }
  void SetHint(const std::string& V) { Hint_ = V; }
  bool GetShowHint() const { return ShowHint_; }
  void SetShowHint(bool V);
  bool GetParentShowHint() const { return ParentShowHint_; }
  void SetParentShowHint(bool V);
  TPopupMenu* GetPopupMenu() const { return PopupMenu_; }
  void SetPopupMenu(TPopupMenu* V);
  TCursor GetCursor() const { return Cursor_; }
  void SetCursor(TCursor V);
  TBiDiMode GetBiDiMode() const { return BiDiMode_; }
  void SetBiDiMode(TBiDiMode V) { BiDiMode_ = V; }
  bool UseRightToLeftReading() const { return BiDiMode_ != bdLeftToRight; }
  bool UseRightToLeftAlignment() const { return BiDiMode_ == bdRightToLeft; }
  bool GetMouseCapture() const;
  void SetMouseCapture(bool V);

  // Actions: the control follows the action's caption, enabled, checked, hint and visible
  // state, and executes it when clicked.
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* V);
  TControlActionLink* GetActionLink() const { return ActionLink_.get(); }
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual void InitiateAction();

  virtual void Invalidate();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  virtual void Update();
  void BringToFront();
  void SendToBack();
  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TContextPopupEvent OnContextPopup;

  // Dragging: with dmAutomatic a left press begins a drag that starts once the mouse moved
  // Threshold pixels (5 by default; Immediate starts at once). While it runs, the control under
  // the mouse is asked through DragOver whether it takes the drag; releasing over a control that
  // does drops on it (DragDrop); Escape or a lost capture cancels. OnEndDrag tells the source.
  TDragMode GetDragMode() const { return DragMode_; }
  void SetDragMode(TDragMode V) { DragMode_ = V; }
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  // A drag of this control is pending or running.
  bool Dragging() const;
  // Whether this control takes Source at (X, Y) (client coordinates): with OnDragOver it
  // answers, without it no control takes a drag.
  virtual bool DragOver(TObject* Source, int X, int Y, TDragState State);
  virtual void DragDrop(TObject* Source, int X, int Y);
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  virtual void DoEndDrag(TObject* Target, int X, int Y);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // Framework scaling of bounds and font (M/D).
  virtual void ChangeScale(int M, int D);
  // Whether the control has a window handle of its own.
  virtual bool IsWindowed() const { return false; }

 protected:
  friend class TWinControl;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  // A mouse or key message of the running drag (true when the drag used it).
  bool DragMessage(TMessage& Message);
  TDragMode DragMode_ = dmManual;
  virtual void Resize();
  virtual void Changed();
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  virtual void ConstrainedResize(int& NewWidth, int& NewHeight);
  virtual void VisibleChanging() {}
  void RequestAlign();
  bool TakesPartInAlign() const { return Align_ != alNone || Anchors_ != TAnchors{akLeft, akTop}; }
  void InvalidateControl(bool IsVisible, bool IsOpaque);
  virtual TControlActionLink* CreateActionLink();
  // Anchors: the distances kept from the parent's right and bottom edges.
  void UpdateAnchorRules();
  TRect AnchorBase_;
  static int AnchoringDepth_;  // > 0 while the parent aligns: bounds set then are not the user's
  TPoint AnchorParentSize_{-1, -1};

  TWinControl* Parent_ = nullptr;
  size_t ParentSlot_ = 0;  // the place in the parent's list of children
  int Left_ = 0, Top_ = 0, Width_ = 0, Height_ = 0;
  TAlign Align_ = alNone;
  TAnchors Anchors_{akLeft, akTop};
  std::unique_ptr<TSizeConstraints> Constraints_;
  bool AutoSize_ = false;
  bool Visible_ = true;
  bool Enabled_ = true;
  TColor Color_ = clWindow;
  bool ParentColor_ = false;
  std::unique_ptr<TFont> Font_;
  bool ParentFont_ = true;
  std::string Text_;
  std::string Hint_;
  bool ShowHint_ = false;
  bool ParentShowHint_ = true;
  TPopupMenu* PopupMenu_ = nullptr;
  TCursor Cursor_ = crDefault;
  TBiDiMode BiDiMode_ = bdLeftToRight;
  std::unique_ptr<TControlActionLink> ActionLink_;
  bool MouseInControl_ = false;

 private:
  void FontChanged(TObject*);
  bool FontChanging_ = false;
};

// The control that receives the mouse while a button is held (windowless controls capture
// through their parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control at a screen point (windowless ones included); null outside the program's windows.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled);
TWinControl* FindControl(HWND Handle);
TControl* FindVCLWindow(TPoint ScreenPos);
TCustomForm* GetParentForm(TControl* Control);
// The parts of a hint "short|long".
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);
// Shows a control's popup menu at a screen point; the menu code installs it.
extern std::function<void(TPopupMenu* Menu, int X, int Y, TControl* Control)> PopupMenuHandler;

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  struct {
    UINT style = 0;
  } WindowClass;
  std::string WinClassName;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }
  bool IsWindowed() const override { return true; }

  HWND GetHandle();
  bool HandleAllocated() const { return Handle_ != nullptr; }
  void HandleNeeded();
  virtual void CreateHandle();
  virtual void DestroyHandle();
  void RecreateWnd();
  // A parent window for a control without a parent control (popups on a foreign window).
  HWND GetParentWindow() const { return ParentWindow_; }
  void SetParentWindow(HWND V);

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  // Children: windowless first, then windowed, each in z-order (bottom first).
  int GetControlCount() const { return static_cast<int>(Controls_.Size() + WinControls_.Size()); }
  TControl* GetControls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false) const;
  void Broadcast(TMessage& Message);
  // Moves a child to the top (or bottom) of its kind's z-order.
  void SetZOrderOf(TControl* Control, bool TopMost);
  void NotifyControls(UINT Msg);

  // Alignment of children: alTop, alBottom, alLeft, alRight, alClient, then anchors.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  // AControl, when given, is the child whose place or visibility changed: among children that
  // ask for the same edge position it goes first, so a child shown again beside a splitter takes
  // its place before the splitter rather than after it.
  void Realign(TControl* AControl = nullptr);
  void DisableAlign() { ++AlignLevel_; }
  void EnableAlign();
  bool AlignDisabled() const { return AlignLevel_ > 0; }

  // Focus and tab order.
  virtual bool CanFocus() const;
  virtual bool Focused() const;
  virtual void SetFocus();
  bool GetTabStop() const { return TabStop_; }
  void SetTabStop(bool V);
  int GetTabOrder() const;
  void SetTabOrder(int V);
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  void SelectFirst();

  bool GetDoubleBuffered() const { return DoubleBuffered_; }
  void SetDoubleBuffered(bool V) { DoubleBuffered_ = V; }
  TBorderStyle GetBorderStyleWin() const { return BorderStyleWin_; }

  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TRect GetClientRect() const override;
  TPoint GetClientOrigin() const override;
  void SetVisible(bool V) override;
  void SetEnabled(bool V) override;
  void SetText(const std::string& V) override;
  // Paints the windowless children over DC (client coordinates), or only First and above.
  void PaintControls(HDC DC, TControl* First);

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The key pipeline (also used by forms with KeyPreview).
  bool DoKeyDown(TMessage& Message);
  virtual bool DoKeyPress(TMessage& Message);
  bool DoKeyUp(TMessage& Message);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void PaintWindow(HDC DC);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void SetZOrder(bool TopMost);
  void UpdateBoundsFromHandle();
  void PaintHandler(TMessage& Message);
  void MainWndProc(TMessage& Message);
  bool IsControlMouseMsg(TMessage& Message);
  void UpdateShowing();
  LRESULT CallDefWndProc(TMessage& Message);

  friend class TControl;
  friend class TCustomForm;
  HWND Handle_ = nullptr;
  HWND ParentWindow_ = nullptr;
  struct TChildSlot {
    static size_t& Of(TControl* C) { return C->ParentSlot_; }
  };
  struct TTabSlot {
    static size_t& Of(TWinControl* W) { return W->TabSlot_; }
  };
  // The children, graphic and windowed, each bottom to top; each child keeps its place in its
  // list, so that one goes without a search of the others.
  TPlacedList<TControl, TChildSlot> Controls_;
  TPlacedList<TWinControl, TChildSlot> WinControls_;
  TPlacedList<TWinControl, TTabSlot> TabList_;
  size_t TabSlot_ = 0;
  bool TabStop_ = false;
  bool DoubleBuffered_ = false;
  TBorderStyle BorderStyleWin_ = bsNone;
  int AlignLevel_ = 0;
  // Children whose place alignment decides (aligned, or anchored otherwise than left and top),
  // in the order aligning takes them (graphic controls, then windowed ones, each in z-order):
  // aligning looks at them alone, so a change to one of many other children costs nothing. The
  // list is made again when one of them comes, goes, changes its part or its z-order.
  int AlignedChildren_ = 0;
  std::vector<TControl*> AlignedOrder_;
  bool AlignedOrderStale_ = true;
  void AlignedChildChanged(int Delta) {
    AlignedChildren_ += Delta;
    AlignedOrderStale_ = true;
  }
  bool AlignPending_ = false;
  // The one child that asked for the alignment that is pending (see Realign).
  TControl* PendingAlignControl_ = nullptr;
  bool Aligning_ = false;
  bool SettingBounds_ = false;
  WNDPROC DefWndProc_;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  std::string ClassName() const override { return "TGraphicControl"; }
  TCanvas* GetCanvas() { return Canvas_.get(); }
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Paint() {}
  std::unique_ptr<TControlCanvas> Canvas_;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  std::string ClassName() const override { return "TCustomControl"; }
  TCanvas* GetCanvas() { return Canvas_.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  std::unique_ptr<TControlCanvas> Canvas_;
};

// Mouse facts the Parts ask for.
class TMouse {
 public:
  TPoint GetCursorPos() const;
  void SetCursorPos(TPoint P) const;
  HWND GetCapture() const { return ::GetCapture(); }
  void SetCapture(HWND W) const { ::SetCapture(W); }
  int GetWheelScrollLines() const { return 3; }
  bool GetMousePresent() const { return true; }
};
extern TMouse* Mouse;
