// A desktop of two monitors: the styled popup menu keeps its point inside the whole desktop and
// opens at it, and an edit's lookup list opens under the edit, on the edit's monitor, as they
// would there alone.
#include <functional>
#include <string>

#include "controls/AdvMenus.h"
#include "controls/edits/EditTestSupport.h"
#include "platform/framework/Menus.h"
#include "support/MonitorSupport.h"

namespace {

// Each pass moves the form near a corner of one monitor, then lets every case open its popup and
// hand back the screen rectangle for the placement check.
class ControlsMonitorTest : public AdvEditTestBase {
 protected:
  void TearDown() override {
    // The handler captures locals of the test by reference, so it must not outlive a test that
    // ends early.
    MenuIdleHandler = nullptr;
    AdvEditTestBase::TearDown();
  }
};

TEST_F(ControlsMonitorTest, APopupMenuAndALookupListOpenOnTheMonitorOfTheirAnchor) {
  auto* Pop = new TAdvPopupMenu(Form);
  for (const char* Caption : {"Add Item", "Remove Item"}) {
    auto* I = new TMenuItem(Form);
    I->SetCaption(Caption);
    Pop->GetItems()->Add(I);
  }
  // Captured by reference, so the cases can be built before the edit exists; the loop creates it
  // before any case runs.
  TAdvEdit* Lookup = nullptr;
  const struct {
    const char* Name;
    std::function<TRect()> Open;
  } Cases[] = {
      {"a styled popup menu by the form's right edge",
       [&] {
         TRect R{};
         // Set before the popup call, since it has to measure the menu while open and then cancel
         // it.
         MenuIdleHandler = [&] {
           GetWindowRect(GetMenuPopupWindow(1), &R);
           CancelMenu();
         };
         Pop->PopupAtPoint(Form->ClientToScreen({Form->GetClientWidth() - 4, 30}));
         MenuIdleHandler = nullptr;
         return R;
       }},
      {"an edit's lookup list",
       [&] {
         // The edit is reused for every placement, so old text must not precede the typed "bc".
         Lookup->SetText("");
         Focus(Lookup);
         Type("bc");
         // Read before Escape; a list that did not open yields an empty rectangle.
         const TRect R = Lookup->GetLookupPopup()->GetVisible() ? Lookup->GetLookupPopup()->GetBoundsRect() : TRect{};
         Key(VK_ESCAPE);
         return R;
       }},
  };
  for (const TTwoMonitorDesktop& D : TwoMonitorDesktops())
    for (size_t M = 0; M < D.Monitors.size(); ++M) {
      Form->SetBoundsRect(NearTheCorner(D.Monitors[M].WorkArea, 400, 300));
      // Created once, after the form has its size: 60 - 56 leaves 4 pixels to the right, 30 - 21
      // leaves 9 below.
      if (!Lookup) {
        Lookup = Make(Form->GetClientWidth() - 60, Form->GetClientHeight() - 30, 56, 21);
        Lookup->GetLookup()->SetEnabled(true);
        Lookup->GetLookup()->GetDisplayList()->SetCommaText("bcd with a long text after it,bce,bcf,bcg");
      }
      ShowForm();
      for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(D.Name) + ", form on monitor " + std::to_string(M) + ": " + C.Name);
        EXPECT_TRUE(PlacedAsOnItsMonitorAlone(D, M, C.Open));
      }
    }
}

}  // namespace
