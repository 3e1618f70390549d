// Forms, the application object, the screen, hint windows and the help manager.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Controls.h"

class TMainMenu;
class THintWindow;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using TFormBorderStyle = TBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TShowHintEvent = std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TCustomForm : public TWinControl {
  friend class TWinControl;

 public:
  explicit TCustomForm(TComponent* AOwner);
  // A form without a stored description (the framework's CreateNew).
  static TCustomForm* CreateNew(TComponent* AOwner) { return new TCustomForm(AOwner); }
  ~TCustomForm() override;
  std::string ClassName() const override { return "TCustomForm"; }

  void Show();
  void Hide();
  // Runs a modal loop until ModalResult is set (Close sets mrCancel); the other forms are
  // disabled meanwhile. Raises EInvalidOperation "Cannot make a visible window modal".
  virtual int ShowModal();
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now pending are handled.
  void Release();
  void SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  // Fires OnCreate once (after the form was built).
  void DoCreate();

  TModalResult GetModalResult() const { return ModalResult_; }
  void SetModalResult(TModalResult V) { ModalResult_ = V; }
  TWinControl* GetActiveControl() const { return ActiveControl_; }
  void SetActiveControl(TWinControl* V);
  bool GetActive() const { return Active_; }
  TFormState FormState;

  TFormBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TFormBorderStyle V);
  TBorderIcons GetBorderIcons() const { return BorderIcons_; }
  void SetBorderIcons(TBorderIcons V);
  TPosition GetPosition() const { return Position_; }
  void SetPosition(TPosition V) { Position_ = V; }
  TFormStyle GetFormStyle() const { return FormStyle_; }
  void SetFormStyle(TFormStyle V);
  TWindowState GetWindowState() const { return WindowState_; }
  void SetWindowState(TWindowState V) { WindowState_ = V; }
  bool GetKeyPreview() const { return KeyPreview_; }
  void SetKeyPreview(bool V) { KeyPreview_ = V; }
  TMainMenu* GetMenu() const { return Menu_; }
  void SetMenu(TMainMenu* V);
  int GetBorderWidth() const { return BorderWidth_; }
  void SetBorderWidth(int V);
  bool GetAutoScroll() const { return AutoScroll_; }
  void SetAutoScroll(bool V) { AutoScroll_ = V; }
  int GetPixelsPerInch() const { return 96; }
  TCanvas* GetCanvas() { return Canvas_.get(); }
  int GetHelpContext() const { return HelpContext_; }
  void SetHelpContext(int V) { HelpContext_ = V; }

  void SetVisible(bool V) override;
  bool Showing() const override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void SetWindowToMonitor();
  void CloseModal();

  TModalResult ModalResult_ = mrNone;
  TWinControl* ActiveControl_ = nullptr;
  TWinControl* FocusedControl_ = nullptr;
  bool Active_ = false;
  TFormBorderStyle BorderStyle_ = bsSizeable;
  TBorderIcons BorderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition Position_ = poDesigned;
  TFormStyle FormStyle_ = fsNormal;
  TWindowState WindowState_ = wsNormal;
  bool KeyPreview_ = false;
  TMainMenu* Menu_ = nullptr;
  int BorderWidth_ = 0;
  bool AutoScroll_ = false;
  int HelpContext_ = 0;
  bool CreatedFired_ = false;
  std::unique_ptr<TControlCanvas> Canvas_;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  static TForm* CreateNew(TComponent* AOwner) { return new TForm(AOwner); }
  std::string ClassName() const override { return "TForm"; }
};

// A popup window that shows a hint text at screen coordinates without taking the focus.
class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);
  std::string ClassName() const override { return "THintWindow"; }
  // Shows the hint in Rect (screen coordinates).
  virtual void ActivateHint(TRect Rect, const std::string& AHint);
  virtual void ActivateHintData(TRect Rect, const std::string& AHint, void* AData);
  // The rectangle (from 0,0) the hint needs, wrapped at MaxWidth.
  virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData);
  void ReleaseHandle();
  bool IsHintMsg(const TMsg& Msg) const;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
};
using THintWindowClass = std::function<THintWindow*(TComponent* Owner)>;

// Help requests go to the viewer registered with the help manager.
class IHelpViewer {
 public:
  virtual ~IHelpViewer() = default;
  virtual std::string GetViewerName() { return "viewer"; }
  virtual bool ShowTableOfContents(const std::string& HelpFile) = 0;
  virtual bool ShowKeyword(const std::string& HelpFile, const std::string& Keyword) = 0;
  virtual bool ShowTopic(const std::string& HelpFile, const std::string& Topic) = 0;
  virtual bool ShowContext(const std::string& HelpFile, int Context) = 0;
  virtual void CloseAll() {}
};

class THelpManager {
 public:
  void RegisterViewer(IHelpViewer* Viewer);
  void UnregisterViewer(IHelpViewer* Viewer);
  IHelpViewer* GetViewer() const { return Viewers_.empty() ? nullptr : Viewers_.back(); }
  bool ShowTableOfContents(const std::string& HelpFile);
  bool ShowKeyword(const std::string& HelpFile, const std::string& Keyword);
  bool ShowTopic(const std::string& HelpFile, const std::string& Topic);
  bool ShowContext(const std::string& HelpFile, int Context);
  void CloseAll();

 private:
  std::vector<IHelpViewer*> Viewers_;
};

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <typename T>
  void CreateForm(T*& Reference) {
    Reference = nullptr;
    try {
      T* F = new T(this);
      Reference = F;
      if (!MainForm_) MainForm_ = F;
      F->DoCreate();
    } catch (const Exception& E) {
      HandleException(this, &E);
    }
  }
  // Shows the main form and runs the loop until the application terminates.
  void Run();
  void ProcessMessages();
  // Handles one message, waiting (and running idle work) when there is none.
  void HandleMessage();
  void Terminate();
  bool GetTerminated() const { return Terminated_; }
  void ResetTerminated() { Terminated_ = false; }
  TCustomForm* GetMainForm() const { return MainForm_; }
  void SetMainForm(TCustomForm* V) { MainForm_ = V; }
  const std::string& GetTitle() const { return Title_; }
  void SetTitle(const std::string& V) { Title_ = V; }
  const std::string& GetHelpFile() const { return HelpFile_; }
  void SetHelpFile(const std::string& V) { HelpFile_ = V; }
  std::string GetExeName() const;
  HWND GetHandle() const { return Handle_; }
  bool GetActive() const;

  // Exceptions from event handlers and message handling end here: OnException when set, else
  // ShowException (which writes the message to standard error).
  void HandleException(TObject* Sender, const Exception* E = nullptr);
  void HandleCurrentException(TObject* Sender);
  void ShowException(const Exception& E);
  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;

  // Hints.
  bool GetShowHint() const { return ShowHint_; }
  void SetShowHint(bool V);
  TColor HintColor = clInfoBk;
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  THintWindowClass HintWindowClass;
  void CancelHint();
  void ActivateHint(TPoint CursorPos);
  void HideHint();
  THintWindow* GetHintWindow() const { return HintWindow_; }
  const std::string& GetHint() const { return Hint_; }
  void SetHint(const std::string& V);
  // Mouse tracking for CM_MOUSEENTER / CM_MOUSELEAVE and hints.
  void DoMouseIdle();
  TControl* GetMouseControl() const { return MouseControl_; }

  // Help.
  THelpManager* GetHelpManager() { return &HelpManager_; }
  bool HelpContext(int Context);
  bool HelpKeyword(const std::string& Keyword);
  bool HelpJump(const std::string& Topic);
  bool HelpShowTableOfContents();

  // Modal bookkeeping.
  int ModalLevel() const { return ModalLevel_; }
  void ModalStarted() { ++ModalLevel_; }
  void ModalFinished() { --ModalLevel_; }
  void BringToFront();

  // The message pre-processing of the loop: key messages go to the focused control first
  // (CN_KEYDOWN, CN_CHAR ...), hints and mouse tracking are updated. True when handled.
  bool ProcessMessage(TMsg& Msg);
  bool IsKeyMsg(TMsg& Msg);
  // Forgets a control that is going away (mouse, hint and capture tracking).
  void ControlDestroyed(TControl* C);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Idle(const TMsg& Msg);
  void HintTimerExpired();
  void StartHintTimer(int Value);
  void StopHintTimer();
  bool Terminated_ = false;
  TCustomForm* MainForm_ = nullptr;
  std::string Title_, HelpFile_, Hint_;
  HWND Handle_ = nullptr;
  bool ShowHint_ = true;
  THintWindow* HintWindow_ = nullptr;
  TControl* HintControl_ = nullptr;
  TControl* MouseControl_ = nullptr;
  bool HintActive_ = false;
  bool HintShown_ = false;
  UINT_PTR HintTimer_ = 0;
  int ModalLevel_ = 0;
  THelpManager HelpManager_;
};

class TMonitor {
 public:
  int MonitorNum = 0;
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int GetLeft() const { return BoundsRect.Left; }
  int GetTop() const { return BoundsRect.Top; }
  int GetWidth() const { return BoundsRect.Width(); }
  int GetHeight() const { return BoundsRect.Height(); }
  TRect GetBoundsRect() const { return BoundsRect; }
  TRect GetWorkareaRect() const { return WorkareaRect; }
  bool GetPrimary() const { return Primary; }
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;
  std::string ClassName() const override { return "TScreen"; }
  int GetFormCount() const { return static_cast<int>(Forms_.size()); }
  TCustomForm* GetForms(int Index) const { return Forms_.at(static_cast<size_t>(Index)); }
  TCustomForm* GetActiveForm() const { return ActiveForm_; }
  TWinControl* GetActiveControl() const { return ActiveControl_; }
  // A cursor other than crDefault overrides every control's cursor.
  TCursor GetCursor() const { return Cursor_; }
  void SetCursor(TCursor V);
  // The primary monitor's size.
  int GetWidth() const;
  int GetHeight() const;
  // What all the monitors cover together.
  TRect GetDesktopRect() const;
  int GetDesktopLeft() const { return GetDesktopRect().Left; }
  int GetDesktopTop() const { return GetDesktopRect().Top; }
  int GetDesktopWidth() const { return GetDesktopRect().Width(); }
  int GetDesktopHeight() const { return GetDesktopRect().Height(); }
  // The primary monitor's work area.
  TRect GetWorkAreaRect() const;
  int GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
  int GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }
  int GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
  int GetPixelsPerInch() const { return 96; }
  // The monitors as the desktop has them at the call; a TMonitor stays valid as long as the
  // screen and shows the monitor of its number as last asked.
  int GetMonitorCount();
  TMonitor* GetMonitors(int Index);
  TMonitor* GetPrimaryMonitor();
  // The monitor holding the point (the rectangle's largest part, the window), else the nearest.
  TMonitor* MonitorFromPoint(TPoint P);
  TMonitor* MonitorFromRect(const TRect& R);
  TMonitor* MonitorFromWindow(HWND W);
  // Installed font families, sorted.
  const std::vector<std::string>& GetFonts();
  TFont* GetMenuFont();
  TFont* GetHintFont();
  TFont* GetIconFont();
  void ControlDestroyed(TControl* C);
  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

  // Bookkeeping called by forms.
  void AddForm(TCustomForm* F);
  void RemoveForm(TCustomForm* F);
  void SetActiveForm(TCustomForm* F);
  void SetActiveControl(TWinControl* C);

 private:
  std::vector<TCustomForm*> Forms_;
  TCustomForm* ActiveForm_ = nullptr;
  TWinControl* ActiveControl_ = nullptr;
  TCursor Cursor_ = crDefault;
  std::vector<std::string> Fonts_;
  // Refreshed from the window layer at each question; never shrinks, so a monitor handed out
  // stays valid.
  std::vector<std::unique_ptr<TMonitor>> Monitors_;
  int RefreshMonitors();
  TMonitor* MonitorLike(const TMonitorInfo& M);
  std::unique_ptr<TFont> MenuFont_, HintFont_, IconFont_;
};

extern TApplication* Application;
extern TScreen* Screen;

// The work area of the monitor of the form the user works in (the active one, else the main
// one, other than Except), else the primary monitor's: where a window that belongs to no form goes.
TRect ActiveWorkArea(const TCustomForm* Except = nullptr);

// Fresh Application and Screen objects and a clean window layer (tests call it between cases).
void ResetApplication();
