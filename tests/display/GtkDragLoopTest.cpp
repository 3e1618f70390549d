// The gtk backend's drag loop (an XDND drag run while GTK owns the pointer) with the window it
// started from, or the window it is dragged to, freed from inside the loop by a timer (set as
// the pointer reaches the target); then the
// drag is ended by a drop or by Escape. The loop returns, nothing freed is touched (the GTK
// criticals are fatal in these tests), and no drag is left running.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/ComponentWatch.h"
#include "display/DisplaySupport.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

// Moves the real pointer from From to To with the button held, then ends the drag there: the
// button let go, or Escape first.
void ScriptPointer(TPoint From, TPoint To, bool Escape) {
  std::string S = "sleep 0.4";
  for (int I = 1; I <= 6; ++I) {
    int X = From.X + (To.X - From.X) * I / 6, Y = From.Y + (To.Y - From.Y) * I / 6;
    S += "; xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y) + "; sleep 0.1";
  }
  S += "; xdotool mousemove " + std::to_string(To.X + 3) + " " + std::to_string(To.Y + 2) + "; sleep 0.5";
  if (Escape) S += "; xdotool key Escape; sleep 0.2";
  S += "; xdotool mouseup 1";
  RunInBackground(S);
}

class GtkDragLoop : public TGtkDisplayTest {};

TEST_F(GtkDragLoop, AWindowFreedInsideTheDragLeavesNothingBehind) {
  enum TWhat { SourceReleased, SourceDeleted, TargetReleased, TargetDeleted };
  const struct {
    const char* Name;
    TWhat What;
    bool Escape;
  } Cases[] = {
      {"source released, dropped", SourceReleased, false},   {"source released, Escape", SourceReleased, true},
      {"source deleted, dropped", SourceDeleted, false},     {"source deleted, Escape", SourceDeleted, true},
      {"target released, dropped", TargetReleased, false},   {"target deleted, dropped", TargetDeleted, false},
  };
  for (const auto& C : Cases) {
    TForm* Source = ShowMappedForm("Drag source", 60, 60, 200, 150);
    TForm* Target = ShowMappedForm("Drop target", 420, 80, 260, 200);
    TComponentWatch SourceWatch(Source), TargetWatch(Target);
    int Drops = 0;
    TDropTarget T;
    // Armed as the pointer reaches the target: the timer fires inside the drag's loop.
    std::function<void()> Arm;
    T.OnDragEnter = [&](const TDataObject&, int, TPoint, int) {
      if (Arm) Arm();
      Arm = nullptr;
      return DROPEFFECT_COPY;
    };
    T.OnDragOver = [](int, TPoint, int) { return DROPEFFECT_COPY; };
    T.OnDrop = [&](const TDataObject&, int, TPoint, int) {
      ++Drops;
      return DROPEFFECT_COPY;
    };
    ASSERT_TRUE(RegisterDragDrop(Target->GetHandle(), &T)) << C.Name;
    TRect SR, TR;
    GetWindowRect(Source->GetHandle(), &SR);
    GetWindowRect(Target->GetHandle(), &TR);
    const TPoint From{(SR.Left + SR.Right) / 2, (SR.Top + SR.Bottom) / 2};
    const TPoint To{(TR.Left + TR.Right) / 2, (TR.Top + TR.Bottom) / 2};
    TForm* Victim = C.What == SourceReleased || C.What == SourceDeleted ? Source : Target;
    const bool Delete = C.What == SourceDeleted || C.What == TargetDeleted;
    TComponentWatch VictimWatch(Victim);
    UINT_PTR Timer = 0;
    Arm = [&] {
      Timer = SetTimer(nullptr, 0, 50, [&](HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        Timer = 0;
        if (VictimWatch.Gone()) return;
        if (Delete) delete Victim;
        else Victim->Release();
      });
    };
    // From a still pointer over the source, with the windows settled.
    Pump(400);
    Xdotool("mousemove " + std::to_string(From.X) + " " + std::to_string(From.Y));
    Pump(150);
    Xdotool("mousedown 1");
    Pump(150);
    ScriptPointer(From, To, C.Escape);
    TDataObject D;
    D.SetText("dragged");
    int Effect = -1;
    const int R = DragOrGiveUp(D, DROPEFFECT_COPY, &Effect);
    if (Timer) KillTimer(nullptr, Timer);
    Pump(300);
    EXPECT_TRUE(VictimWatch.Gone()) << C.Name;
    // A released target waits for the loop and may still take the drop; a freed one takes none.
    if (C.Escape || C.What == TargetDeleted) {
      EXPECT_EQ(R, DRAGDROP_S_CANCEL) << C.Name;
      EXPECT_EQ(Drops, 0) << C.Name;
    }
    // The next drag starts afresh: none is left running.
    if (!TargetWatch.Gone()) RevokeDragDrop(Target->GetHandle());
    if (!SourceWatch.Gone()) delete Source;
    if (!TargetWatch.Gone()) delete Target;
    Pump(500);
  }
}

}  // namespace
