// The looks the program's forms give the main window's toolbar and the program's own tool
// buttons, as a user sees them: the toolbar's size and the parts it shows docked and floating,
// and the buttons' colours and frames in each state.
#include <cairo.h>

#include <functional>
#include <string>

#include "controls/AdvToolBtn.h"
#include "editor/AboutBox.h"
#include "editor/ErrorForm.h"
#include "editor/RunScriptDialog.h"
#include "editor/forms/FormResources.h"
#include "tests/editor/window/MainWindowSupport.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"
#include "toolbars/AdvToolBar.h"

namespace {

// The colour at (X, Y) of control C, as C's window stands on the screen.
TColor PixelOf(TControl* C, int X, int Y) {
  UpdateAllWindows();
  TCustomForm* F = GetParentForm(C);
  if (!F) return clNone;
  const HWND H = F->GetHandle();
  cairo_surface_t* S = CaptureWindowSurface(H);
  if (!S) return clNone;
  cairo_surface_flush(S);
  TRect WR;
  GetWindowRect(H, &WR);
  const TPoint P = C->ClientToScreen({X, Y});
  const auto* Row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(S) +
                                                      (P.Y - WR.Top) * cairo_image_surface_get_stride(S));
  const TColor Colour = PixelToColor(Row[P.X - WR.Left]);
  cairo_surface_destroy(S);
  return Colour;
}

class OwnLooks : public MainWindow {};

TEST_F(OwnLooks, TheMainToolBarShowsNoPartThatOpensNothing) {
  StartWith({});
  ShowWindow();
  TAdvToolBar* TB = form->AdvToolBar1;
  EXPECT_FALSE(TB->GetShowRightHandle());
  EXPECT_FALSE(TB->GetShowOptionIndicator());
  EXPECT_TRUE(TB->GetAllowFloating());
  // The grip, three 24-pixel buttons and the right end; the buttons and their frame high.
  EXPECT_EQ(TB->GetWidth(), 2 + 7 + 3 * 24 + 4);
  EXPECT_EQ(TB->GetHeight(), 24 + 4);
  ASSERT_TRUE(SaveScreenArea({form->GetHandle()}, OutputPath("main-toolbar.png")));
  // Past the last button the toolbar shows its own face, as it does between the grip and the
  // first button: no handle of its own colour, no chevron, no arrow.
  const TControl* last = form->advButtonSave;
  const int y = TB->GetHeight() / 2;
  const TColor face = PixelOf(TB, form->advBtnNew->GetLeft() - 1, y);
  for (int x = last->GetLeft() + last->GetWidth(); x < TB->GetWidth() - 1; ++x)
    EXPECT_EQ(PixelOf(TB, x, y), face) << x;

  // Floating: the caption holds the close button and no option button left of it.
  TB->Float(300, 200, true);
  Pump();
  ASSERT_NE(TB->GetFloatingWindow(), nullptr);
  ASSERT_TRUE(SaveScreenArea({TB->GetFloatingWindow()->GetHandle()}, OutputPath("main-toolbar-floating.png")));
  const TRect close = TB->GetCloseButtonRect();
  ASSERT_GT(close.Width(), 0);
  const TColor caption = PixelOf(TB, close.Left - 2 - TB->GetCaptionHeight() / 2, close.Top + close.Height() / 2);
  for (int x = close.Left - TB->GetCaptionHeight() - 2; x < close.Left - 1; ++x)
    for (int yy = close.Top; yy < close.Bottom; ++yy) EXPECT_EQ(PixelOf(TB, x, yy), caption) << x << "," << yy;
}

TEST_F(OwnLooks, TheProgramsToolButtonsAreOliveInEveryState) {
  // Each of the program's own tool buttons, on its form: the stored look, then the face and frame
  // a user sees at rest, hovered, pressed and latched down.
  StartWith({});
  ShowWindow();
  auto* about = new TAboutBox(Application);
  auto* problem = new TfError(Application);
  auto* run = new TRunScriptDialog(Application);
  form->btnAddRemoveItem->SetCaption("Add Item");
  form->AdvPanel1->SetVisible(true);
  form->Panel1->SetVisible(true);
  struct Case {
    const char* Name;
    TForm* Form;
    TAdvToolButton* Button;
  };
  const Case cases[] = {
      {"About box Close", about, about->btnCloseAboutBox},
      {"problem dialog Close", problem, problem->btnCloseAboutBox},
      {"add and remove", form, form->btnAddRemoveItem},
      {"run dialog Run", run, run->btnRunScript},
      {"run dialog Cancel", run, run->btnCancelScript},
  };
  const TColor olive = FormResources::OliveGreen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TAdvToolButton* B = c.Button;
    EXPECT_EQ(B->GetWidth(), 81);
    EXPECT_EQ(B->GetHeight(), 22);
    EXPECT_TRUE(B->GetFlat());
    EXPECT_TRUE(B->GetRounded());
    EXPECT_FALSE(B->GetAutoThemeAdapt());
    for (TColor colour : {B->GetColor(), B->GetColorHot(), B->GetColorDown(), B->GetColorChecked(),
                          B->GetBorderHotColor(), B->GetBorderDownColor()})
      EXPECT_EQ(colour, olive);
    EXPECT_EQ(B->GetBorderColor(), clBlack);

    c.Form->Show();
    Pump();
    // Left of the centred caption, and the middle of the top edge.
    auto look = [&] { return std::make_pair(PixelOf(B, 5, B->GetHeight() / 2), PixelOf(B, B->GetWidth() / 2, 0)); };
    InputMouseMove(B->ClientToScreen({-20, -20}));
    Pump();
    EXPECT_EQ(look(), std::make_pair(olive, TColor(clBlack))) << "at rest";
    InputMouseMove(B->ClientToScreen({5, 5}));
    Pump();
    ASSERT_TRUE(B->GetHot());
    EXPECT_EQ(look(), std::make_pair(olive, olive)) << "hovered";
    InputMouseDown(mbLeft, B->ClientToScreen({5, 5}));
    Pump();
    EXPECT_EQ(look(), std::make_pair(olive, olive)) << "pressed";
    // Released outside: no click.
    InputMouseMove(B->ClientToScreen({-20, -20}));
    InputMouseUp(mbLeft, B->ClientToScreen({-20, -20}));
    Pump();
    // The checked look of a latched button, which the forms never use but store.
    B->SetStyle(tasCheck);
    B->SetDown(true);
    Pump();
    EXPECT_EQ(look().first, olive) << "checked";
    B->SetDown(false);
    B->SetStyle(tasButton);
    c.Form->Hide();
    Pump();
  }
  delete run;
  delete problem;
  delete about;
}

}  // namespace
