// Dragging one control onto another inside the program: the source holds the mouse while the
// drag runs; the control under the pointer is asked whether it takes the drag and gets the drop.

#include <cstdlib>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"

namespace {

struct TDragRun {
  TControl* Source = nullptr;
  bool Started = false;  // past the threshold
  TPoint Start;          // screen point of the press
  int Threshold = 5;
  TControl* Target = nullptr;
  bool Accepted = false;
  TPoint Last;  // screen point of the last move
};
TDragRun Drag;

TPoint TargetPoint(TControl* Target, TPoint Screen) { return Target->ScreenToClient(Screen); }

void MoveTo(TPoint P) {
  Drag.Last = P;
  TControl* T = FindDragTarget(P, false);
  if (T != Drag.Target) {
    if (TControl* Old = Drag.Target) {
      Drag.Target = nullptr;
      const TPoint Q = TargetPoint(Old, P);
      Old->DragOver(Drag.Source, Q.X, Q.Y, dsDragLeave);
      // The leave handler may have ended the drag or freed the control under the pointer.
      if (!Drag.Source) return;
      T = FindDragTarget(P, false);
    }
    Drag.Accepted = false;
    Drag.Target = T;
    if (T) {
      const TPoint Q = TargetPoint(T, P);
      Drag.Accepted = T->DragOver(Drag.Source, Q.X, Q.Y, dsDragEnter);
    }
  }
  // A handler may end the drag or free the target.
  if (Drag.Target && Drag.Source) {
    const TPoint Q = TargetPoint(Drag.Target, P);
    Drag.Accepted = Drag.Target->DragOver(Drag.Source, Q.X, Q.Y, dsDragMove);
  }
  if (Drag.Source && Drag.Started) ::SetCursor(Drag.Accepted ? crDrag : crNoDrop);
}

// Ends the run; with Drop a target that took the drag gets it. The state is cleared before any
// handler runs, so handlers may start a new drag or free the controls.
void Finish(bool Drop) {
  TDragRun R = Drag;
  Drag = TDragRun{};
  if (!R.Source) return;
  if (GetCaptureControl() == R.Source) SetCaptureControl(nullptr);
  if (!R.Started) return;
  ::SetCursor(crDefault);
  // The leave or drop handler may free the source, the target or their forms (an item
  // dropped on a bin): the source hears of the end only while it lives.
  TComponentWatch SourceWatch(R.Source), TargetWatch(R.Target);
  TControl* Target = Drop && R.Accepted ? R.Target : nullptr;
  if (R.Target && !Target) {
    const TPoint Q = TargetPoint(R.Target, R.Last);
    R.Target->DragOver(R.Source, Q.X, Q.Y, dsDragLeave);
  }
  TPoint Q{0, 0};
  if (Target) {
    Q = TargetPoint(Target, R.Last);
    Target->DragDrop(R.Source, Q.X, Q.Y);
  }
  if (SourceWatch.Gone()) return;
  R.Source->DoEndDrag(TargetWatch.Gone() ? nullptr : Target, Q.X, Q.Y);
}

}  // namespace

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (Drag.Source || InState(csDesigning)) return;
  // Taking the mouse first: a capture taken from this control must not end the new drag.
  SetCaptureControl(this);
  Drag = TDragRun{};
  Drag.Source = this;
  Drag.Threshold = Threshold < 0 ? 5 : Threshold;
  Drag.Start = Drag.Last = Mouse->GetCursorPos();
  if (Immediate) {
    Drag.Started = true;
    MoveTo(Drag.Start);
  }
}

void TControl::EndDrag(bool Drop) {
  if (Drag.Source == this) Finish(Drop);
}

bool TControl::Dragging() const { return Drag.Source == this; }

bool TControl::DragOver(TObject* Source, int X, int Y, TDragState State) {
  bool Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
  return Accept;
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

bool TControl::DragMessage(TMessage& M) {
  if (Drag.Source != this) return false;
  switch (M.Msg) {
    case WM_MOUSEMOVE: {
      const TPoint P = ClientToScreen(LParamToPoint(M.LParam));
      if (!Drag.Started) {
        if (std::abs(P.X - Drag.Start.X) <= Drag.Threshold && std::abs(P.Y - Drag.Start.Y) <= Drag.Threshold)
          return false;  // not a drag yet: the control sees the move
        Drag.Started = true;
      }
      MoveTo(P);
      return true;
    }
    case WM_LBUTTONUP: {
      if (!Drag.Started) {
        Finish(false);
        return false;  // a plain click: the control sees its release
      }
      Drag.Last = ClientToScreen(LParamToPoint(M.LParam));
      MoveTo(Drag.Last);
      Finish(true);
      return true;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (!Drag.Started) return false;
      Finish(false);
      return true;
    case WM_KEYDOWN:
    case CN_KEYDOWN:
      if (M.WParam == VK_ESCAPE && Drag.Started) {
        Finish(false);
        M.Result = 1;
        return true;
      }
      return false;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      Finish(false);
      return false;
    default: return false;
  }
}

// A control going away takes its part of a running drag with it.
void CancelDragOf(TControl* Control) {
  if (Drag.Target == Control) {
    Drag.Target = nullptr;
    Drag.Accepted = false;
  }
  if (Drag.Source == Control) Drag = TDragRun{};
}
