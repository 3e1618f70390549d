// A drag of the gtk backend runs only while a mouse button is held: one asked for with every
// button up ends at once, and a click that comes after it drops nothing.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "display/DisplaySupport.h"

namespace {

class GtkDragButton : public TGtkDisplayTest {};

TEST_F(GtkDragButton, ADragRunsOnlyWhileTheButtonIsHeld) {
  const struct {
    const char* Name;
    bool Held;  // the button is down as the drag is asked for
    int Result;
    int Drops;
  } Cases[] = {
      {"every button up", false, DRAGDROP_S_CANCEL, 0},
      {"the left button held", true, DRAGDROP_S_DROP, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TForm* Form = ShowMappedForm("Drag button", 100, 100, 300, 200);
    int Drops = 0;
    TDropTarget T;
    T.OnDragEnter = [](const TDataObject&, int, TPoint, int) { return DROPEFFECT_COPY; };
    T.OnDragOver = [](int, TPoint, int) { return DROPEFFECT_COPY; };
    T.OnDrop = [&](const TDataObject&, int, TPoint, int) {
      ++Drops;
      return DROPEFFECT_COPY;
    };
    ASSERT_TRUE(RegisterDragDrop(Form->GetHandle(), &T));
    TRect R;
    GetWindowRect(Form->GetHandle(), &R);
    const TPoint P{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    Pump(300);
    Xdotool("mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y));
    Pump(150);
    if (C.Held) {
      Xdotool("mousedown 1");
      Pump(150);
    }
    // The pointer moves a little over the window; then comes a release, or a click as the
    // user goes on.
    const std::string Move = "xdotool mousemove " + std::to_string(P.X + 20) + " " + std::to_string(P.Y + 10);
    RunInBackground("sleep 0.4; " + Move + "; sleep 0.2; " + Move + "; sleep 0.4; xdotool " + (C.Held ? "mouseup 1" : "click 1"));
    TDataObject D;
    D.SetText("dragged");
    int Effect = -1;
    EXPECT_EQ(DragOrGiveUp(D, DROPEFFECT_COPY, &Effect), C.Result);
    Pump(1500);  // the script is done
    EXPECT_EQ(Drops, C.Drops);
    RevokeDragDrop(Form->GetHandle());
    delete Form;
    Pump(300);
  }
}

}  // namespace
