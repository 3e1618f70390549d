// The window layer: handles in a window tree, message sending and the queue, timers, focus,
// capture, cursors, painting into Cairo back buffers, scroll bars, hooks and system facts.
// Everything runs on the UI thread; PostMessage may also be called from other threads.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/windows/Messages.h"

using UINT_PTR = uintptr_t;
using SHORT = int16_t;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

// ---- Cursors (negative ids are the standard shapes; programs may use their own positive ids) ----
using TCursor = int;
enum : TCursor {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
  crSize = -22,
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// ---- Device contexts ----
// A device context is a canvas (HDC = TCanvas*) over the back buffer of the window's top-level
// window, with the client (or whole-window) top-left as logical 0,0 and a base clip of the
// visible, invalid part.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  TRect rcPaint;
};

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* PS);
void EndPaint(HWND Wnd, const PAINTSTRUCT* PS);
HDC GetDC(HWND Wnd);        // client area
HDC GetWindowDC(HWND Wnd);  // whole window, non-client area included
int ReleaseDC(HWND Wnd, HDC DC);
// Makes Canvas draw where DC draws (same surface, origin, base clip, origins and clip region);
// a control's own canvas follows the paint DC this way. Works for any canvas with a surface.
void AttachCanvasToDC(TCanvas* Canvas, HDC DC);

// ---- Windows ----
struct TCreateWindowParams {
  DWORD ExStyle = 0;
  std::string ClassName;
  std::string WindowName;
  DWORD Style = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND Parent = nullptr;  // WS_CHILD: the parent; otherwise the owner
  WNDPROC WndProc;        // empty: DefWindowProc
  UINT ClassStyle = 0;
  TColor Background = 0x1FFFFFFF;  // clNone: no background erase by DefWindowProc
  void* CreateParam = nullptr;     // lParam of WM_NCCREATE/WM_CREATE
};

HWND CreateWindowEx(const TCreateWindowParams& Params);
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
// Called with each window that DestroyWindow takes down, before its WM_DESTROY: registries keyed
// by window handle drop the handle there, since a later window may be given the same address.
using TWindowDestroyedProc = void (*)(HWND Wnd);
void AddWindowDestroyedListener(TWindowDestroyedProc Proc);

// Message-only windows (timers, notifiers): not in the tree, never shown.
HWND AllocateHWnd(WNDPROC Proc);
void DeallocateHWnd(HWND Wnd);

HWND GetParent(HWND Wnd);        // parent of a child, owner of a top-level window
HWND GetAncestorRoot(HWND Wnd);  // the top-level window containing Wnd
HWND GetWindowOwner(HWND Wnd);
HWND SetParent(HWND Child, HWND NewParent);
// Children bottom to top in z-order.
std::vector<HWND> GetChildWindows(HWND Wnd);
// Top-level windows bottom to top (topmost ones last).
std::vector<HWND> GetTopLevelWindows();
bool IsChild(HWND Parent, HWND Wnd);

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8, SW_SHOWNOACTIVATE = 4, SW_MINIMIZE = 6, SW_MAXIMIZE = 3, SW_RESTORE = 9 };
bool ShowWindow(HWND Wnd, int Cmd);
bool IsWindowVisible(HWND Wnd);  // the window and all its ancestors
// A top-level window that the desktop shows minimised (a minimised window stays visible), or
// maximised.
bool IsIconic(HWND Wnd);
bool IsZoomed(HWND Wnd);
bool EnableWindow(HWND Wnd, bool Enable);
bool IsWindowEnabled(HWND Wnd);

// Special insert-after values for SetWindowPos.
HWND const HWND_TOP = reinterpret_cast<HWND>(0);
HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
enum : UINT {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_FRAMECHANGED = 0x0020,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  SWP_NOOWNERZORDER = 0x0200,
};
// lParam of WM_WINDOWPOSCHANGED (WM_MOVE and WM_SIZE follow it).
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint = true);
// Children of Parent moved between these two calls leave their old places to be repainted once,
// at the outermost end, instead of each move looking among all its siblings.
void BeginChildMoves(HWND Parent);
void EndChildMoves(HWND Parent);
bool BringWindowToTop(HWND Wnd);

// The window rectangle in screen coordinates; the client rectangle from 0,0.
bool GetWindowRect(HWND Wnd, TRect* R);
bool GetClientRect(HWND Wnd, TRect* R);
// The window rectangle in its parent's client coordinates (screen for top-level windows).
TRect GetWindowBoundsInParent(HWND Wnd);
bool ClientToScreen(HWND Wnd, TPoint* P);

// Input-method composition. While an input method composes a sequence (its preedit), the backend
// sends the focused window WM_IME_COMPOSITION with LParam pointing at a TImeComposition; an empty
// Text ends the composition (what the method commits arrives as typed characters, as always). A
// control that shows the composition at its caret says where that caret stands (client
// coordinates) with SetImeCaretRect, so the method's candidate window opens beside it.
struct TImeComposition {
  std::string Text;     // UTF-8
  int CursorBytes = 0;  // the method's cursor inside Text
};
void SetImeCaretRect(HWND Wnd, const TRect& Client);
// What a window's text is for, as the input method is told while the window has the focus: a
// password's method stores nothing of what it composes and offers no words of its own.
enum TImePurpose { ipFreeForm, ipPassword };
void SetImePurpose(HWND Wnd, TImePurpose Purpose);
TImePurpose GetImePurpose(HWND Wnd);
bool ScreenToClient(HWND Wnd, TPoint* P);
// Converts points from one window's client coordinates to another's (nullptr = screen).
void MapWindowPoints(HWND From, HWND To, TPoint* Points, int Count);

enum : int { GWL_WNDPROC = -4, GWL_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_USERDATA = -21 };
intptr_t GetWindowLongPtr(HWND Wnd, int Index);
intptr_t SetWindowLongPtr(HWND Wnd, int Index, intptr_t Value);  // style changes send WM_STYLECHANGED
// Replaces the window procedure and returns the previous one (subclassing).
WNDPROC SetWindowProc(HWND Wnd, WNDPROC Proc);
WNDPROC GetWindowProc(HWND Wnd);
LRESULT CallWindowProc(const WNDPROC& Proc, HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
std::string GetWindowClassName(HWND Wnd);
UINT GetClassStyle(HWND Wnd);
void SetClassStyle(HWND Wnd, UINT Style);
void SetWindowBackground(HWND Wnd, TColor Color);

bool SetWindowText(HWND Wnd, const std::string& Text);
std::string GetWindowText(HWND Wnd);
// Bytes [From, To) of the text the window keeps become Text, as the default WM_SETTEXT of the
// whole new text would leave it, for a window whose long text changes a piece at a time.
void ReplaceWindowText(HWND Wnd, size_t From, size_t To, const std::string& Text);

// A polygonal window shape in window coordinates; an empty list removes it.
void SetWindowRgn(HWND Wnd, const std::vector<TPoint>& Polygon, bool Redraw = true);

// The deepest visible, enabled window at a screen point that does not answer HTTRANSPARENT.
HWND WindowFromPoint(TPoint ScreenPoint);
// The direct child at a client point (or Wnd itself, or nullptr outside).
HWND ChildWindowFromPoint(HWND Wnd, TPoint ClientPoint);

// ---- Messages ----
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM W = 0, LPARAM L = 0);
bool PostMessage(HWND Wnd, UINT Msg, WPARAM W = 0, LPARAM L = 0);
void PostQuitMessage(int ExitCode);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
// Waits for a message (painting and timers included); false when WM_QUIT was retrieved.
bool GetMessage(TMsg* Msg, HWND Wnd = nullptr, UINT Min = 0, UINT Max = 0);
bool PeekMessage(TMsg* Msg, HWND Wnd, UINT Min, UINT Max, UINT Remove);
bool TranslateMessage(const TMsg* Msg);
LRESULT DispatchMessage(const TMsg* Msg);
// Blocks until some input, posted message, timer or paint is pending.
void WaitMessage();
// Ids from 0xC000 up; the same name gives the same id.
UINT RegisterWindowMessage(const std::string& Name);
DWORD GetMessageTime();
TPoint GetMessagePos();
// True while inside SendMessage from another thread (never: all sends are on the UI thread).
inline bool InSendMessage() { return false; }

// ---- Time and timers ----
// Milliseconds since start; under the test clock the value only moves with AdvanceTestClock.
DWORD GetTickCount();
// Timers have a 10 ms resolution (shorter intervals become 10 ms). With a null window the id
// is allocated and returned; the callback, when given, is called instead of sending WM_TIMER.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc = nullptr);
bool KillTimer(HWND Wnd, UINT_PTR Id);
// The test clock: time stops; AdvanceTestClock moves it forward, firing due timers in the order
// of their due times (and processing the messages they cause) on the way.
void UseTestClock(bool Enable);
bool TestClockActive();
void AdvanceTestClock(DWORD Milliseconds);
void Sleep(DWORD Milliseconds);

// ---- Focus, activation, capture, keys, cursor ----
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND Wnd);
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND Wnd);
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
// Bit 15 set while the key is down; bit 0 toggles on each press.
SHORT GetKeyState(int VirtualKey);
SHORT GetAsyncKeyState(int VirtualKey);
bool GetCursorPos(TPoint* P);
bool SetCursorPos(int X, int Y);
TCursor SetCursor(TCursor Cursor);
TCursor GetCursor();
// A program's own cursor shape under a positive id: an ARGB32 picture (the layer keeps its own
// reference) with its hot spot; defining an id again replaces the shape. A native backend shows
// it; an id without a shape shows the default arrow.
void DefineCursorImage(TCursor Id, cairo_surface_t* Image, TPoint HotSpot);
// The shape of an id and its hot spot, null when none was defined.
cairo_surface_t* GetCursorImage(TCursor Id, TPoint* HotSpot = nullptr);

// ---- Painting ----
enum : UINT {
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* R);
bool RedrawWindow(HWND Wnd, const TRect* R, UINT Flags);
bool UpdateWindow(HWND Wnd);
bool GetUpdateRect(HWND Wnd, TRect* R, bool Erase);
// Paints every pending window now (tests call it before looking at pixels).
void UpdateAllWindows();

// ---- Scroll bars of a window (WS_HSCROLL / WS_VSCROLL) ----
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);
// Disabled arrows are drawn greyed and ignore the pointer. Arrows: which arrows to disable
// (ESB_ENABLE_BOTH enables both again); Bar may be SB_BOTH.
enum : UINT { ESB_ENABLE_BOTH = 0, ESB_DISABLE_LTUP = 1, ESB_DISABLE_RTDN = 2, ESB_DISABLE_BOTH = 3 };
bool EnableScrollBar(HWND Wnd, int Bar, UINT Arrows);
UINT GetScrollBarDisabledArrows(HWND Wnd, int Bar);  // the ESB_DISABLE_* bits in force

// ---- Hooks ----
using HOOKPROC = std::function<LRESULT(int Code, WPARAM W, LPARAM L)>;
struct THookRecord;
using HHOOK = THookRecord*;
enum : int { WH_MSGFILTER = -1, WH_KEYBOARD = 2, WH_GETMESSAGE = 3, WH_CALLWNDPROC = 4, WH_MOUSE = 7 };
enum : int { HC_ACTION = 0, MSGF_DIALOGBOX = 0, MSGF_MENU = 2, MSGF_SCROLLBAR = 5, MSGF_NEXTWINDOW = 6 };
// The newest hook runs first; CallNextHookEx passes on to the older one. WH_GETMESSAGE sees
// every message GetMessage/PeekMessage removes (lParam = TMsg*, which it may change);
// WH_MSGFILTER sees the messages that a modal loop offers through CallMsgFilter.
HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc);
bool UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM W, LPARAM L);
// True when a hook handled the message (the loop then skips it).
bool CallMsgFilter(TMsg* Msg, int Code);

// ---- System facts ----
enum : UINT { SPI_GETWORKAREA = 0x0030, SPI_GETWHEELSCROLLLINES = 0x0068 };
bool SystemParametersInfo(UINT Action, UINT Param, void* Value);
enum : int {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_CXDRAG = 68,
  SM_CYDRAG = 69,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
  SM_XVIRTUALSCREEN = 76,
  SM_YVIRTUALSCREEN = 77,
  SM_CXVIRTUALSCREEN = 78,
  SM_CYVIRTUALSCREEN = 79,
  SM_CMONITORS = 80,
  SM_SWAPBUTTON = 23,
};
int GetSystemMetrics(int Index);
UINT GetDoubleClickTime();
// One monitor of the desktop in screen coordinates: its rectangle, its work area (what the
// desktop's panels leave) and whether it is the primary one.
struct TMonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};
// Every monitor as the desktop has it now, so one plugged in or out while the program runs is
// seen at the next call; never empty, exactly one primary.
std::vector<TMonitorInfo> GetMonitors();
// The monitor that holds a point, else the one nearest to it.
TMonitorInfo MonitorOfPoint(TPoint P);
// The monitor that holds most of a rectangle (a window), else the one nearest to its centre.
TMonitorInfo MonitorOfRect(const TRect& R);
TRect GetMonitorRect(TPoint P);
TRect GetMonitorWorkArea(TPoint P);
// The primary monitor's work area.
TRect GetWorkArea();
// What every monitor covers together (the virtual screen).
TRect GetDesktopRect();
void MessageBeep(UINT Type = 0);

// ---- Synthetic input (what a backend feeds in; tests call it directly) ----
// Points are screen coordinates. The messages are posted; ProcessPendingMessages() (or the loop)
// delivers them.
void InputMouseMove(TPoint ScreenPoint);
void InputMouseDown(TMouseButton Button, TPoint ScreenPoint);
void InputMouseUp(TMouseButton Button, TPoint ScreenPoint);
void InputMouseWheel(TPoint ScreenPoint, int Delta);
// A key press; Char is the character it types (0 for none; KeyCharDefault: what the key types
// on a US layout with the current Shift and Control state), which TranslateMessage turns into
// WM_CHAR. Numpad marks a key of the numeric keypad.
constexpr uint32_t KeyCharDefault = 0xFFFFFFFFu;
void InputKeyDown(Word VirtualKey, uint32_t Char = KeyCharDefault, bool Numpad = false);
void InputKeyUp(Word VirtualKey, bool Numpad = false);
// Text from an input method: WM_CHAR (or WM_SYSCHAR under Alt) per character to the focus.
void InputText(const std::string& Utf8);
// The pointer left every window of the program.
void InputMouseLeaveAll();
// Which modifier keys the input source reports as down.
void InputSetModifiers(bool Shift, bool Control, bool Alt);

// The layer's own loop step: retrieves and dispatches everything pending, painting and due
// timers included, without waiting. Returns the number of messages handled.
int ProcessPendingMessages();

// The character a key types when the input source gives none (letters, digits, space, Return,
// Tab, Escape, Backspace), honouring Shift and Control.
uint32_t DefaultCharForKey(Word VirtualKey, bool Shift, bool Control);

// ---- Menu bars ----
// A top-level window may show a menu bar at the top of its non-client area, above the client
// area. The menu code installs these handlers; the window layer asks them for the bar's height,
// paints the bar through them and answers HTMENU inside it.
struct TMenuBarHandler {
  std::function<int(HWND Wnd, int Width)> Height;                // 0: no bar
  std::function<void(HWND Wnd, HDC DC, const TRect& Bar)> Paint;  // window coordinates
  // The height of a plain menu item in the menu font, which SM_CYMENU reports.
  std::function<int()> ItemHeight;
};
// A plain menu item's height in the default menu font.
constexpr int DefaultMenuItemHeight = 19;
void SetMenuBarHandler(TMenuBarHandler Handler);
// The bar in window coordinates (empty when the window shows none).
TRect GetMenuBarRect(HWND Wnd);
// Repaints the bar; when its height changed, the client area is recomputed.
void DrawMenuBar(HWND Wnd);

// ---- Pictures ----
// Writes the window (as currently painted, non-client area included) to a PNG file.
bool SaveWindowToPNG(HWND Wnd, const std::string& Path);
// A copy of the window's pixels as an ARGB32 surface (caller destroys it).
cairo_surface_t* CaptureWindowSurface(HWND Wnd);
// The back buffer of a top-level window (owned by the layer).
cairo_surface_t* GetWindowBackBuffer(HWND TopLevel);

// Resets the layer between tests: destroys every window, clears the queue, hooks, timers,
// capture, focus and key state, and returns to the real clock.
void ResetWindowLayer();
