/*
 * Mouse messages are sent straight to a full-size toolbar whose form has a maximised child, and
 * the tests check what its minimise, restore and close buttons draw and do to that child. The
 * lookup set in SetUp supplies the child; the tests then change its border icons and window state,
 * redraw the toolbar and read the button rectangles and flags back. Mouse steps go in the order
 * press, move, release, and their effect shows in the close counter or in the child's window
 * state.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include "platform/framework/Menus.h"
#include "tests/support/TestSupport.h"

using namespace tbcore;

namespace {

// The platform has no MDI; a lookup that names a maximised child stands in for one, so that the
// buttons' drawing and mouse handling can run.
class MDIButtonsTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    Child = new TForm(Form);
    Child->SetWindowState(wsMaximized);
    Child->OnClose = [this](TObject*, TCloseAction&) { ++Closes; };
    // Only the fixture's form has a child; for another form the answer is null. The lambda holds
    // this fixture, so TearDown takes it out before the form goes.
    SetMDIChildLookup([this](TCustomForm* F) { return F == Form ? Child : nullptr; });
    TB->SetMenu(new TMainMenu(Form));
    TB->SetFullSize(true);
    // This comes after the menu and the full size: switched on without full size, the property
    // stays false, as the last test shows.
    TB->SetAutoMDIButtons(true);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    SetMDIChildLookup(nullptr);
    ToolBarFixture::TearDown();
  }
  static TPoint Mid(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  void Press(TPoint P) { TB->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y)); }
  void Move(TPoint P, bool Held) { TB->Perform(WM_MOUSEMOVE, Held ? WPARAM(MK_LBUTTON) : WPARAM(0), MakeLParam(P.X, P.Y)); }
  void Release(TPoint P) { TB->Perform(WM_LBUTTONUP, 0, MakeLParam(P.X, P.Y)); }
  TForm* Child = nullptr;
  int Closes = 0;
};

TEST_F(MDIButtonsTest, TheButtonsShowTheirGlyphsAtTheEndOfTheToolBar) {
  EXPECT_TRUE(TB->GetAutoMDIButtons());
  Child->SetBorderIcons({biSystemMenu, biMinimize});  // no maximise box: a grey restore glyph
  TB->Invalidate();
  auto Pic = Shot(TB);
  EXPECT_TRUE(TB->GetMDIButtonsShown());
  Pic->SaveToPNGFile(OutputPath("toolbar-mdi-buttons.png"));
  const TRect Close = TB->GetMDICloseRect();
  // With a toolbar W wide the close button spans W - 21 to W - 3, and a gap of one pixel puts the
  // restore button's right edge at W - 22.
  EXPECT_EQ(Close.Right, TB->GetWidth() - 3);
  EXPECT_EQ(Close.Width(), 18);
  const TRect Restore = TB->GetMDIRestoreRect(), Min = TB->GetMDIMinimizeRect();
  EXPECT_EQ(Restore.Right, Close.Left - 1);
  EXPECT_EQ(Min.Right, Restore.Left - 1);
  auto Px = [&](Integer X, Integer Y) { return Pic->GetCanvas()->GetPixels(X, Y); };
  // The X: both diagonals from the glyph's corner (X, Y).
  const Integer X = Close.Left + 5, Y = Close.Top + 5;
  EXPECT_EQ(Px(X, Y + 1), clBlack);
  EXPECT_EQ(Px(X + 4, Y + 4), clBlack);
  EXPECT_EQ(Px(X, Y + 7), clBlack);
  const Integer RX = Restore.Left + 5, RY = Restore.Top + 5;
  EXPECT_EQ(Px(RX + 4, RY), TColor(0x00808080)) << "without a maximise box the restore glyph is grey";
  EXPECT_EQ(Px(RX, RY + 6), TColor(0x00808080));
  const Integer MX = Min.Left + 6, MY = Min.Bottom - 6;
  EXPECT_EQ(Px(MX + 2, MY), clBlack);
  EXPECT_EQ(Px(MX + 2, MY + 1), clBlack);
  // Floating, or without a maximised child, no buttons.
  Child->SetWindowState(wsNormal);
  TB->Invalidate();
  Shot(TB);
  EXPECT_FALSE(TB->GetMDIButtonsShown());
}

TEST_F(MDIButtonsTest, CloseActsOnlyOverItselfRestoreAndMinimiseAnywhere) {
  Shot(TB);
  const TRect Close = TB->GetMDICloseRect();
  Move(Mid(Close), false);
  EXPECT_TRUE(TB->GetMDIButtonHot(0));
  Press(Mid(Close));
  EXPECT_TRUE(TB->GetMDIButtonDown(0));
  // The button is still held here, so leaving the close button must end its hot look before the
  // release comes.
  Move({5, 5}, true);
  EXPECT_FALSE(TB->GetMDIButtonHot(0));
  Release({5, 5});
  EXPECT_FALSE(TB->GetMDIButtonDown(0));
  EXPECT_EQ(Closes, 0) << "released away from the close button";
  Press(Mid(Close));
  Release(Mid(Close));
  EXPECT_EQ(Closes, 1);

  // Restore needs the maximise box; then it acts wherever the mouse is released.
  Child->SetBorderIcons({biSystemMenu, biMinimize});
  Press(Mid(TB->GetMDIRestoreRect()));
  Release({5, 5});
  EXPECT_EQ(Child->GetWindowState(), wsMaximized);
  Child->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
  Press(Mid(TB->GetMDIRestoreRect()));
  Release({5, 5});
  EXPECT_EQ(Child->GetWindowState(), wsNormal);
  // The restore above made the child normal, and the buttons show only for a maximised one, so it
  // is maximised and drawn again before minimise is pressed.
  Child->SetWindowState(wsMaximized);
  TB->Invalidate();
  Shot(TB);
  Press(Mid(TB->GetMDIMinimizeRect()));
  Release({5, 5});
  EXPECT_EQ(Child->GetWindowState(), wsMinimized);
}

TEST_F(MDIButtonsTest, WithoutFullSizeOrMenuTheButtonsSwitchOff) {
  TB->SetAutoMDIButtons(false);
  TB->SetFullSize(false);
  // SetUp left the property on, so it is switched off first; this call then really asks for it
  // anew, with full size gone.
  TB->SetAutoMDIButtons(true);
  EXPECT_FALSE(TB->GetAutoMDIButtons());
  Shot(TB);
  EXPECT_FALSE(TB->GetMDIButtonsShown());
}

}  // namespace
