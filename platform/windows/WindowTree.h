// Internal state of the window layer, shared by its source files and the native backends.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

#include "platform/core/PlacedList.h"
#include "platform/windows/Backend.h"
#include "platform/windows/Windows.h"

struct TScrollBarState {
  SCROLLINFO Info;
  bool Visible = false;
  UINT DisabledArrows = 0;  // ESB_DISABLE_* bits
};

struct TWindow {
  std::string ClassName;
  std::string Text;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  UINT ClassStyle = 0;
  TColor Background = 0x1FFFFFFF;
  TRect Rect;    // in the parent's client coordinates; screen coordinates for top-level windows
  TRect Client;  // client area relative to the window's top-left
  HWND Parent = nullptr;
  HWND Owner = nullptr;
  struct TChildSlot {
    static size_t& Of(TWindow* W) { return W->ChildSlot; }
  };
  // Bottom to top; each child keeps its place (ChildSlot), so that one goes without a search.
  TPlacedList<TWindow, TChildSlot> Children;
  size_t ChildSlot = 0;
  WNDPROC Proc;
  intptr_t UserData = 0;
  intptr_t Id = 0;
  bool MessageOnly = false;
  bool Destroying = false;
  bool Created = false;
  uint64_t Serial = 0;  // tells a window from a later one at the same address
  TImePurpose ImePurpose = ipFreeForm;

  // Painting state (client coordinates).
  bool HasUpdate = false;
  TRect Update;
  bool Erase = false;
  bool NcDirty = false;
  bool NoRedraw = false;
  bool Painting = false;
  bool PaintQueued = false;  // in TState::PaintQueue, or parked while it does not show
  bool PaintParked = false;  // queued but hidden: in TState::PaintParked
  // Painting order: the window's place in a pre-order walk of every tree (its key in
  // TState::PaintQueue), and one past its last descendant's, valid while TState::NumberedEpoch ==
  // TState::OrderEpoch.
  uint64_t PaintOrder = 0;
  uint64_t PaintOrderEnd = 0;
  // Among its siblings: its place bottom to top, and the union of the rectangles of the shown
  // siblings above it; valid while the parent's SiblingsStale is false.
  size_t ZIndex = 0;
  TRect HigherBox;
  bool SiblingsStale = true;  // of this window's children
  // While children are moved in a batch, the places they left (client coordinates), invalidated
  // once with the children there when the batch ends.
  int ChildMoves = 0;
  TRect MovedFrom;

  TScrollBarState Scroll[2];
  std::vector<TPoint> Region;

  // Top-level windows only.
  bool Minimized = false;  // the desktop shows it minimised
  bool Maximized = false;  // the desktop shows it maximised
  cairo_surface_t* Buffer = nullptr;
  void* Native = nullptr;
  TRect Flush;  // back-buffer area waiting for FlushNative
};

namespace wl {

bool IsTopLevel(HWND W);
bool Alive(HWND W);
// A window a loop goes on using after it handed out messages: Gone() once the window was
// destroyed, even when a new one took its address.
class TWindowWatch {
 public:
  explicit TWindowWatch(HWND W) : W_(W), Serial_(Alive(W) ? W->Serial : 0) {}
  bool Gone() const { return !Alive(W_) || W_->Serial != Serial_; }

 private:
  HWND W_;
  uint64_t Serial_;
};
TPoint ClientOriginInRoot(HWND W);  // client 0,0 in root window coordinates
TPoint WindowOriginInRoot(HWND W);  // window 0,0 in root window coordinates
TPoint ClientOriginOnScreen(HWND W);
// The deepest window at InRoot (the top-level Root's own window coordinates), or null when Root
// does not take the pointer there.
HWND WindowFromPointInRoot(HWND Root, TPoint InRoot);
void RecalcClient(HWND W);
void EnsureBuffer(HWND Root);
void InvalidateTree(HWND W, const TRect* R, bool Erase, bool Children, bool Frame);
void AddFlush(HWND Root, const TRect& RootRect);
void FlushPending();
bool NextPaintWindow(HWND* W);
void PaintNow(HWND W);
void DestroyAll();

// Non-client area, scroll bars and the move/size loop (NonClient.cpp).
// SM_CYMENU: what the menus report (TMenuBarHandler), else DefaultMenuItemHeight.
int MenuItemHeight();
LRESULT DefNcHitTest(HWND W, TPoint Screen);
void DefNcPaint(HWND W);
void DefNcCalcSize(HWND W, TRect* WindowRectInParent);
bool DefNcButtonDown(HWND W, LRESULT Hit, TPoint Screen);
TRect ScrollBarRect(HWND W, int Bar);  // window coordinates; empty if none

// Queue side (Queue.cpp).
void PurgeWindow(HWND W);
void OnWindowDestroyed(HWND W);
// A modal window disables Root: the presses that went into it are cut off from their releases,
// and the windows that took them hear WM_CANCELMODE.
void CutPressesInto(HWND Root);
void UpdateKeyStateFrom(const TMsg& M);
int64_t NowMs();
int64_t NextTimerDue();

bool RectEmpty(const TRect& R);
TRect Intersect(const TRect& A, const TRect& B);
TRect Union(const TRect& A, const TRect& B);
TRect OffsetRect(const TRect& R, int DX, int DY);
bool PtIn(const TRect& R, TPoint P);

struct TState {
  std::unordered_set<HWND> Live;
  std::vector<HWND> TopLevels;  // bottom to top
  // Windows waiting to paint, in painting order; those that do not show wait aside.
  std::set<std::pair<uint64_t, HWND>> PaintQueue;
  std::unordered_set<HWND> PaintParked;
  uint64_t OrderEpoch = 1;  // moves on whenever a window comes, goes or changes its z-order
  uint64_t NumberedEpoch = 0;
  HWND Focus = nullptr;
  HWND Active = nullptr;
  HWND Capture = nullptr;
  HWND Hover = nullptr;
  TPoint CursorPos{-1, -1};
  TCursor Cursor = crDefault;
  std::unique_ptr<TWindowBackend> Backend;
};
TState& S();

}  // namespace wl
