// A press inside an edit's selection waits for a drag. However the press ends (a release inside
// or outside, a move away, another window taking the mouse), a later pass of the pointer with
// no button held starts no drag: the text never leaves the edit without the button down.
#include "controls/AdvEdDD.h"
#include "controls/edits/EditTestSupport.h"

#include <functional>

namespace {

class AdvEditDragWaitTest : public AdvEditDragTestBase {
 protected:
  static TPoint Centre(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }
};

TEST_F(AdvEditDragWaitTest, APressInTheSelectionDragsOnlyWhileTheButtonIsDown) {
  enum TEnd { ReleaseInside, ReleaseOutside, MoveOutAndRelease, CaptureTaken, DragWithTheButton };
  const struct {
    const char* Name;
    TEnd End;
    const char* Target;  // what the other edit holds once the pointer passed over the source
  } Cases[] = {
      {"released inside without a move", ReleaseInside, ""},
      {"released outside the edit without a move", ReleaseOutside, ""},
      {"moved out quickly and released there", MoveOutAndRelease, ""},
      {"another window took the mouse", CaptureTaken, ""},
      {"dragged with the button down", DragWithTheButton, "1234"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Source = Make(120, 20, 200);
    auto* Target = Make(120, 80, 200);
    auto* Away = Make(120, 160, 200);  // neither source nor target of drags
    Source->SetText("1234");
    Source->SetOleDropSource(true);
    Target->SetOleDropTarget(true);
    Focus(Source);
    Source->SelectAll();
    const TPoint In = Centre(Source), Out = Centre(Away);
    // Wherever a drag would go, it ends on the target (a later click there, say).
    const std::vector<TDragStep> ToTarget = {{Centre(Target), MK_LBUTTON}, {Centre(Target), 0}};
    InputMouseMove(In);
    InputMouseDown(mbLeft, In);
    Pump();
    switch (C.End) {
      case ReleaseInside: InputMouseUp(mbLeft, In); break;
      case ReleaseOutside: InputMouseUp(mbLeft, Out); break;
      case MoveOutAndRelease:
        // The move with the button down is a drag; it ends over the edit that takes nothing.
        QueueSimulatedDrag({{Out, MK_LBUTTON}, {Out, 0}});
        InputMouseMove(Out);
        Pump();
        InputMouseUp(mbLeft, Out);
        break;
      case CaptureTaken:
        SetCapture(Away->GetHandle());
        InputMouseUp(mbLeft, Out);
        Pump();
        ReleaseCapture();
        break;
      case DragWithTheButton:
        QueueSimulatedDrag(ToTarget);
        InputMouseMove({In.X + 4, In.Y});
        Pump();
        InputMouseUp(mbLeft, Centre(Target));
        break;
    }
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    // Now the pointer passes over the source with no button held.
    QueueSimulatedDrag(ToTarget);
    InputMouseMove(Out);
    InputMouseMove(In);
    InputMouseMove({In.X + 4, In.Y});
    InputMouseMove(Out);
    Pump();
    EXPECT_EQ(Target->GetText(), C.Target);
    EXPECT_EQ(Source->GetText(), std::string(C.Target).empty() ? "1234" : "");
    ResetDragDrop();
    delete Away;
    delete Target;
    delete Source;
  }
}

}  // namespace
