/*
 * Drives the edit with a button and its unit variant on a shown form with simulated mouse and
 * keyboard input, then checks callbacks, text, geometry and painted pixels. Make creates, shows
 * and focuses the control, and the input helpers pump messages, so a check can follow directly. A
 * unit menu is handled from inside MenuIdleHandler, which is set before the click that opens the
 * menu and leaves its findings in locals that are read once the click returns.
 */
#include <gtest/gtest.h>

#include "grid/ASGEdit.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"

namespace {

class EditBtnTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetClipboard();
  }
  void TearDown() override {
    // Handlers capture locals of the test body by reference, so one left set would outlive what it
    // refers to.
    MenuIdleHandler = nullptr;
    EditorTest::TearDown();
  }
  // The form owns the new control. Top lets a second editor stand below the first, and focus comes
  // after the form is shown so that the keys that follow reach this editor.
  template <class T>
  T* Make(int Top = 10) {
    auto* E = new T(Form);
    E->SetParent(Form);
    E->SetBounds(10, Top, 160, 21);
    ShowForm();
    E->SetFocus();
    Pump();
    return E;
  }
  // Pixels darker than mid grey inside R (client coordinates of W).
  static int DarkPixels(TWinControl* W, const TRect& R) {
    // Pending painting is done first, or the capture could show the look from before the last
    // change.
    UpdateAllWindows();
    HWND Top = GetAncestorRoot(W->GetHandle());
    TRect TR;
    GetWindowRect(Top, &TR);
    // The surface covers the whole top-level window, so client coordinates go through the screen
    // and back by the window's corner.
    TPoint Origin = W->ClientToScreen({0, 0});
    cairo_surface_t* S = CaptureWindowSurface(Top);
    cairo_surface_flush(S);
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
      auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                              (Origin.Y - TR.Top + Y) * cairo_image_surface_get_stride(S));
      for (int X = R.Left; X < R.Right; ++X) {
        uint32_t P = Row[Origin.X - TR.Left + X];
        // The three channels together must stay below 300: (99, 100, 100) counts, (100, 100, 100)
        // does not.
        if ((P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF) < 3 * 100) ++N;
      }
    }
    cairo_surface_destroy(S);
    return N;
  }
};

TEST_F(EditBtnTest, F4AndTheButtonFireOnClickBtnWithTheirOwnSender) {
  auto* E = Make<TAsgEditBtn>();
  std::vector<TObject*> Senders;
  E->OnClickBtn = [&](TObject* S) { Senders.push_back(S); };
  EXPECT_EQ(E->GetText(), "0");
  Key(VK_F4);
  TAsgEditButton* B = E->GetButton();
  ASGEdit::TAdvSpeedButton* Btn = B->GetButton();
  Click(Btn, 5, 5);
  // Pressed on the button, released elsewhere: still a click.
  Press(Btn, 5, 5);
  Release(Form, 350, 200);
  // F4 reports the edit itself, while both mouse clicks report the box around the speed button,
  // not the inner button that was hit.
  ASSERT_EQ(Senders.size(), 3u);
  EXPECT_EQ(Senders[0], E);
  EXPECT_EQ(Senders[1], B);
  EXPECT_EQ(Senders[2], B);
  // The right button does nothing.
  InputMouseDown(mbRight, Screen(Btn, 5, 5));
  InputMouseUp(mbRight, Screen(Btn, 5, 5));
  Pump();
  EXPECT_EQ(Senders.size(), 3u);

  // A click from elsewhere hands the focus to the edit.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 100, 80, 21);
  // The focus is moved away first, so the last check can pass only if the click brings it back.
  Other->SetFocus();
  Pump();
  Click(Btn, 5, 5);
  EXPECT_TRUE(E->Focused());
}

TEST_F(EditBtnTest, DisabledEditorIgnoresEveryEditButKeepsTheButton) {
  auto* E = Make<TAsgEditBtn>();
  int Clicks = 0;
  E->OnClickBtn = [&](TObject*) { ++Clicks; };
  E->SetText("abc");
  E->SetEditorEnabled(false);
  Clipboard()->SetAsText("pasted");
  // The caret stands after the text for Backspace and before it for Delete, so each key has a
  // character it could remove.
  E->SetSelStart(3);
  Type("x");
  Key(VK_BACK);
  E->SetSelStart(0);
  Key(VK_DELETE);
  E->SelectAll();
  // The messages go straight to the edit with everything selected. The clipboard still holding
  // "pasted" shows that the refused cut copied nothing either.
  E->Perform(WM_PASTE);
  E->Perform(WM_CUT);
  EXPECT_EQ(E->GetText(), "abc");
  EXPECT_EQ(Clipboard()->GetAsText(), "pasted");
  Click(E->GetButton()->GetButton(), 5, 5);
  Key(VK_F4);
  // One from the mouse click and one from F4.
  EXPECT_EQ(Clicks, 2);

  // Enabled: typing works, but Enter never splits the value into lines.
  E->SetEditorEnabled(true);
  E->SetText("ab");
  E->SetSelStart(2);
  Type("c");
  Key(VK_RETURN);
  EXPECT_EQ(E->GetText(), "abc");
  // Read-only refuses paste and cut as well.
  E->SetReadOnly(true);
  E->SelectAll();
  E->Perform(WM_PASTE);
  E->Perform(WM_CUT);
  EXPECT_EQ(E->GetText(), "abc");
}

TEST_F(EditBtnTest, LayoutLeavesRoomForTheButtonAndTheUnit) {
  auto* E = Make<TAsgEditBtn>();
  TAsgEditButton* B = E->GetButton();
  // At a width of 160 the button runs from 137 to 155, which is 18 wide.
  EXPECT_EQ(B->GetBoundsRect(), Rect(E->GetWidth() - 18 - 5, 0, E->GetWidth() - 5, E->GetHeight() - 5));
  EXPECT_EQ(B->GetButton()->GetBoundsRect(), B->GetClientRect());
  TRect R = E->GetFormatRect();
  EXPECT_EQ(R.Left, 1);
  EXPECT_EQ(R.Top, 1);
  EXPECT_EQ(R.Right, E->GetClientWidth() - 18 - 3);
  E->SetButtonWidth(30);
  // Resizing by one pixel gives the edit a size change after the new button width, and the checks
  // read the layout that follows both.
  E->SetWidth(E->GetWidth() + 1);
  EXPECT_EQ(B->GetWidth(), 30);
  EXPECT_EQ(E->GetFormatRect().Right, E->GetClientWidth() - 30 - 3);

  auto* U = Make<TAsgUnitEditBtn>(50);
  EXPECT_EQ(U->GetUnitSpace(), 20);
  EXPECT_TRUE(U->GetRightAlign());
  EXPECT_TRUE(GetWindowLongPtr(U->GetHandle(), GWL_STYLE) & ES_RIGHT);
  int BW = U->GetButton()->GetWidth();
  EXPECT_EQ(U->GetFormatRect().Right, U->GetClientWidth() - BW - 3 - 20 - 3);
  U->SetUnitSpace(0);
  // Without unit space its gap of 3 goes too, so the text gains 23 pixels, not 20.
  EXPECT_EQ(U->GetFormatRect().Right, U->GetClientWidth() - BW - 3);

  // Too low an edit grows to the font's minimum.
  E->SetHeight(5);
  EXPECT_GT(E->GetHeight(), 5);
}

TEST_F(EditBtnTest, UnitMenuChoosesTheUnit) {
  auto* U = Make<TAsgUnitEditBtn>();
  TStringList L;
  L.Add("cm");
  L.Add("m");
  L.Add("km");
  U->SetUnits(&L);
  // A null list leaves the units as they were, hence the count of 3 below.
  U->SetUnits(nullptr);
  ASSERT_EQ(U->GetUnits()->GetCount(), 3);
  U->SetUnitID("cm");
  int Fired = 0;
  U->OnClickBtn = [&](TObject*) { ++Fired; };

  TPoint Origin = U->ClientToScreen({0, 0});
  TPoint MenuAt;
  std::vector<std::string> Captions;
  // Runs while the menu is open and clicks the middle of the item at index 1, "m". A failed
  // assertion in here leaves only the handler, not the test.
  MenuIdleHandler = [&] {
    ASSERT_EQ(GetMenuPopupCount(), 1);
    HWND W = GetMenuPopupWindow(1);
    TRect WR;
    GetWindowRect(W, &WR);
    MenuAt = WR.TopLeft();
    TMenuItem* Root = GetMenuPopupItem(W);
    for (int I = 0; I < Root->GetCount(); ++I) Captions.push_back(Root->GetItems(I)->GetCaption());
    TRect IR;
    ASSERT_TRUE(GetMenuItemRect(W, nullptr, 1, &IR));
    TPoint C{(IR.Left + IR.Right) / 2, (IR.Top + IR.Bottom) / 2};
    InputMouseMove(C);
    InputMouseDown(mbLeft, C);
    InputMouseUp(mbLeft, C);
  };
  // A strip 20 pixels wide that ends 3 pixels left of the button, where the unit is painted. The
  // same strip is measured again after the choice.
  int Before = DarkPixels(U, Rect(U->GetClientWidth() - U->GetButton()->GetWidth() - 23, 2,
                                  U->GetClientWidth() - U->GetButton()->GetWidth() - 3, U->GetClientHeight()));
  Click(U->GetButton()->GetButton(), 5, 5);
  EXPECT_EQ(MenuAt, Point(Origin.X + U->GetClientWidth() - 15, Origin.Y + U->GetClientHeight()));
  EXPECT_EQ(Captions, (std::vector<std::string>{"cm", "m", "km"}));
  EXPECT_EQ(U->GetUnitID(), "m");
  // On a unit edit with units the button opens the menu and does not fire OnClickBtn.
  EXPECT_EQ(Fired, 0);
  int After = DarkPixels(U, Rect(U->GetClientWidth() - U->GetButton()->GetWidth() - 23, 2,
                                 U->GetClientWidth() - U->GetButton()->GetWidth() - 3, U->GetClientHeight()));
  EXPECT_GT(Before, 0);
  EXPECT_LT(After, Before);  // "m" has less ink than "cm"

  // Command ids are the unit's index plus one, so 3 picks "km", while 0 and 4 fall outside the
  // list. A nonzero notification code is ignored. The rows build on each other, starting from the
  // "m" chosen above.
  struct {
    int Id, Code;
    const char* Expect;
  } Commands[] = {{0, 0, "m"}, {4, 0, "m"}, {3, 0, "km"}, {1, EN_CHANGE, "km"}, {1, 0, "cm"}};
  for (auto C : Commands) {
    SendMessage(U->GetHandle(), WM_COMMAND, MakeWParam(C.Id, C.Code), 0);
    EXPECT_EQ(U->GetUnitID(), C.Expect) << C.Id << "/" << C.Code;
  }
}

TEST_F(EditBtnTest, UnitTextWithAmpersandShowsAsItStands) {
  auto* U = Make<TAsgUnitEditBtn>();
  U->GetUnits()->Add("R&D");
  std::string Shown;
  MenuIdleHandler = [&] {
    HWND W = GetMenuPopupWindow(1);
    // An ampersand in a caption normally marks a hotkey, so the comparison uses the caption with
    // the hotkey marking taken out.
    Shown = StripHotkey(GetMenuPopupItem(W)->GetItems(0)->GetCaption());
    Key(VK_ESCAPE);
  };
  U->ClickButton(U);
  EXPECT_EQ(Shown, "R&D");
  EXPECT_EQ(U->GetUnitID(), "");
}

// Near the screen's bottom a long unit menu opens above the edit instead of over it.
TEST_F(EditBtnTest, TheUnitMenuOpensClearOfTheEdit) {
  auto* U = Make<TAsgUnitEditBtn>();
  for (int I = 0; I < 20; ++I) U->GetUnits()->Add("unit " + std::to_string(I));
  const TRect Scr = GetWorkArea();
  // The form is only 60 pixels high at the bottom of the work area, which leaves no room for
  // twenty items below the edit.
  Form->SetBounds(Scr.Left + 100, Scr.Bottom - 60, 300, 60);
  Pump();
  TRect Popup{};
  MenuIdleHandler = [&] {
    GetWindowRect(GetMenuPopupWindow(1), &Popup);
    Key(VK_ESCAPE);
  };
  U->ClickButton(U);
  const TPoint At = U->ClientToScreen({0, 0});
  // An empty rectangle at the origin would pass the overlap check below without any menu having
  // been measured.
  ASSERT_GT(Popup.Height(), 0);
  const TRect Edit = Bounds(At.X, At.Y, U->GetClientWidth(), U->GetClientHeight());
  // Being clear on any one side is enough for two rectangles not to overlap.
  EXPECT_TRUE(Popup.Right <= Edit.Left || Popup.Left >= Edit.Right || Popup.Bottom <= Edit.Top || Popup.Top >= Edit.Bottom)
      << "the menu (" << Popup.Left << "," << Popup.Top << "," << Popup.Right << "," << Popup.Bottom << ") covers the edit at "
      << At.X << "," << At.Y;
}

TEST_F(EditBtnTest, SpeedButtonLooks) {
  auto* E = Make<TAsgEditBtn>();
  E->SetButtonCaption("...");
  ASGEdit::TAdvSpeedButton* Btn = E->GetButton()->GetButton();
  TAsgEditButton* Box = E->GetButton();
  // Classic: a push-button frame, dark outer edge at the bottom right.
  EXPECT_EQ(WindowPixel(Box, Box->GetWidth() - 1, Box->GetHeight() - 1), Sys(cl3DDkShadow));
  Box->SetFlat(true);
  EXPECT_TRUE(Btn->GetFlat());
  // Flat and up: a raised inner edge (highlight top left, shadow bottom right).
  EXPECT_EQ(WindowPixel(Box, 0, 0), Sys(clBtnHighlight));
  EXPECT_EQ(WindowPixel(Box, Box->GetWidth() - 1, Box->GetHeight() - 1), Sys(clBtnShadow));
  // The button is held down here, so the hot state and the sunken edge can be read before the
  // release.
  Press(Btn, 5, 5);
  EXPECT_TRUE(Btn->GetHot());
  EXPECT_EQ(WindowPixel(Box, 0, 0), Sys(clBtnShadow));  // sunken while down
  Release(Btn, 5, 5);
  MoveTo(Form, 350, 200);
  EXPECT_FALSE(Btn->GetHot());
  // The caption sits in the middle.
  TRect Ink{Box->GetWidth(), Box->GetHeight(), 0, 0};
  TShot Shot(Box);
  // The outermost pixels are left out so that the frame is not taken for ink.
  for (int Y = 1; Y < Box->GetHeight() - 1; ++Y)
    for (int X = 1; X < Box->GetWidth() - 1; ++X)
      if (Shot.At(Box, X, Y) == clBlack) {
        Ink.Left = std::min(Ink.Left, X);
        Ink.Right = std::max(Ink.Right, X + 1);
        Ink.Top = std::min(Ink.Top, Y);
        Ink.Bottom = std::max(Ink.Bottom, Y + 1);
      }
  ASSERT_LT(Ink.Left, Ink.Right);
  // Left plus Right is twice the centre, so a difference of 2 allows one pixel off the middle. In
  // a box 18 wide, ink from 5 to 14 gives 19 and passes.
  EXPECT_LE(std::abs((Ink.Left + Ink.Right) - Box->GetWidth()), 2);
}

}  // namespace
