// The interface between the window layer and what shows its top-level windows: the headless
// backend (an in-memory screen) or a native one. Child windows are never native: they live in
// the back buffer of their top-level window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"

class TWindowBackend {
 public:
  virtual ~TWindowBackend() = default;
  virtual std::string Name() const = 0;

  // A top-level or popup window came into being, went away, or changed.
  virtual void CreateNative(HWND) {}
  virtual void DestroyNative(HWND) {}
  virtual void ShowNative(HWND, bool /*Show*/, bool /*Activate*/) {}
  virtual void MoveNative(HWND) {}  // screen bounds changed (GetWindowRect)
  virtual void SetTitle(HWND, const std::string&) {}
  // Part of the back buffer (window coordinates) changed and should reach the screen.
  virtual void FlushNative(HWND, const TRect&) {}
  virtual void SetNativeCursor(HWND, TCursor) {}
  virtual void GrabPointer(HWND) {}
  virtual void UngrabPointer() {}
  virtual void ActivateNative(HWND) {}
  // Where the focused control's caret stands on the screen, for the input method's candidates.
  virtual void SetImeCaret(HWND /*TopLevel*/, const TRect& /*Screen*/) {}
  // What the focused window's text is for (on every focus change, and when it changes). A
  // backend without an input method has nobody to tell: nothing to do.
  virtual void SetImePurpose(HWND /*Focused*/, TImePurpose) {}
  // The keyboard focus is about to move from one window to another (either may be null): what an
  // input method composes for the one it leaves ends there, and the other begins afresh.
  virtual void FocusMoving(HWND /*From*/, HWND /*To*/) {}

  // Whether the pointer's button (1 left, 2 middle, 3 right) is down on the desktop now, or -1
  // where the backend cannot tell: the headless one's queue is the whole world.
  virtual int PointerButtonDown(int /*Button*/) const { return -1; }

  // Waits for input or until TimeoutMs passed (negative: no limit); input arrives through the
  // Input* functions of the layer.
  virtual void WaitForEvents(int64_t TimeoutMs) = 0;
  // Another thread posted a message: end a wait early.
  virtual void Wake() {}

  // The desktop's monitors now (the window layer makes sure of one primary among them).
  virtual std::vector<TMonitorInfo> Monitors() const = 0;
};

// Pointer input as a native window reports it: Root is the top-level window the event arrived
// in and InRoot the point in that window's own coordinates, which decide the window hit, so a
// top-level whose place on the screen is not known yet still takes each click where it shows;
// ScreenPoint is where the pointer is on the screen.
void InputMouseMoveIn(HWND Root, TPoint InRoot, TPoint ScreenPoint);
void InputMouseButtonIn(HWND Root, TMouseButton Button, bool Down, TPoint InRoot, TPoint ScreenPoint);
// The desktop minimised, maximised or restored a top-level window (a maximised window may be
// minimised too).
void InputWindowState(HWND Root, bool Minimized, bool Maximized);

// The headless backend: an in-memory screen of 1280 x 1024; waits only sleep.
std::unique_ptr<TWindowBackend> CreateHeadlessBackend();
// The monitors the headless backend reports from now on (tests of placement on a desktop of
// several); an empty list, and ResetWindowLayer, bring back the one screen of 1280 x 1024.
void SetHeadlessMonitors(std::vector<TMonitorInfo> Monitors);

// Installs the backend (the layer owns it); the headless one is used until another is set.
void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend);
TWindowBackend* GetWindowBackend();
