// The table of events whose handlers free what they were fired for (see EventFreesTest.cpp):
// the kinds of control with the events each fires. Kinds whose headers cannot meet in one file
// (the grid's) add themselves from a file of their own.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/windows/Windows.h"
#include "support/ScreenSupport.h"

namespace eventfrees {

enum TEvent {
  evClick,          // a left click
  evDblClick,       // two left clicks
  evMouseDown,
  evMouseUp,
  evContextPopup,   // a right click
  evMouseWheel,
  evKeyDown,        // a key while focused
  evKeyUp,
  evKeyPress,
  evFormPreview,    // the form's OnKeyDown with KeyPreview, for a key the control has
  evEnter,          // Tab from the other control onto this one
  evExit,           // Tab from this control to the other one
  evExitFreesNext,  // Tab from this control: its OnExit frees the control taking the focus
  evKeyReturn,      // OnKeyDown for Return (an in-place edit done)
  evKeyEscape,      // OnKeyDown for Escape (an in-place edit given up)
  evMouseEnter,     // the pointer moves onto the control
  evMouseLeave,     // the pointer moves from the control onto the other one
  evLeaveFreesNext, // likewise: OnMouseLeave frees the control being entered
  evOwn,            // an event of the kind's own (TKind::Own)
};

inline const char* EventName(TEvent E) {
  static const char* Names[] = {"Click",   "DblClick", "MouseDown",   "MouseUp", "ContextPopup",
                                "MouseWheel", "KeyDown", "KeyUp",     "KeyPress", "FormPreview",
                                "Enter",   "Exit",     "ExitFreesNext", "KeyReturn", "KeyEscape",
                                "MouseEnter", "MouseLeave", "LeaveFreesNext", "Own"};
  return Names[E];
}

enum TFreeWhat { fwControl, fwFormDelete, fwFormRelease };

inline void Click(TMouseButton B, TPoint P) {
  InputMouseMove(P);
  InputMouseDown(B, P);
  InputMouseUp(B, P);
}
inline void DblClick(TPoint P) {
  Click(mbLeft, P);
  Click(mbLeft, P);
}
inline void Key(Word K, bool Numpad = false) {
  InputKeyDown(K, KeyCharDefault, Numpad);
  InputKeyUp(K, Numpad);
}
inline void Focus(TControl* C) {
  dynamic_cast<TWinControl*>(C)->SetFocus();
  Application->ProcessMessages();
}

// An event a kind fires of its own: Arm makes Free its handler, Drive fires it as a user does.
struct TOwnEvent {
  const char* Name;
  std::function<void(TControl*, std::function<void()>)> Arm;
  std::function<void(TControl*)> Drive;
};

struct TKind {
  const char* Name;
  std::function<TControl*(TForm*)> Make;
  std::vector<TEvent> Events;
  std::vector<TOwnEvent> Own = {};
};

template <class T>
T* As(TControl* C) {
  return dynamic_cast<T*>(C);
}

// What frees the control from a kind's own handler.
using TFree = std::function<void()>;

inline const std::vector<TEvent>& MouseEvents() {
  static const std::vector<TEvent> E{evClick,        evDblClick,   evMouseDown,  evMouseUp,
                                     evContextPopup, evMouseEnter, evMouseLeave, evLeaveFreesNext};
  return E;
}
inline const std::vector<TEvent>& AllEvents() {
  static const std::vector<TEvent> E{evClick,      evDblClick, evMouseDown, evMouseUp,       evContextPopup,
                                     evMouseWheel, evKeyDown,  evKeyUp,     evKeyPress,      evFormPreview,
                                     evEnter,      evExit,     evExitFreesNext, evMouseEnter, evMouseLeave,
                                     evLeaveFreesNext};
  return E;
}
// An edit that may serve in place: Return and Escape end it.
inline const std::vector<TEvent>& EditEvents() {
  static const std::vector<TEvent> E = [] {
    std::vector<TEvent> V = AllEvents();
    V.insert(V.end(), {evKeyReturn, evKeyEscape});
    return V;
  }();
  return E;
}

template <class T>
TControl* Place(TForm* F, T* C, int W = 80, int H = 24) {
  C->SetParent(F);
  C->SetBounds(20, 60, W, H);
  return C;
}

// Every kind of the table; a file adds its kinds with a static AddKinds.
inline std::deque<TKind>& Kinds() {
  static std::deque<TKind> K;
  return K;
}
inline bool AddKinds(std::vector<TKind> More) {
  for (TKind& K : More) Kinds().push_back(std::move(K));
  return true;
}

}  // namespace eventfrees
