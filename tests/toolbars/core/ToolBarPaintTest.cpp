/*
 * Checks what the toolbar and its dock panel really paint, by reading pixels from a capture of the
 * shown window, together with the rectangles the painting uses. Each test changes the styler or
 * the toolbar, lets the change reach the screen through ProcessMessages or Invalidate, takes a
 * Shot and samples points whose colour the layout fixes. Several shots are also saved as PNG files
 * for a look by eye. Flat areas are compared exactly, while gradients and smoothed text get a
 * tolerance.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>

#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"

using namespace tbcore;

namespace {

class ToolBarPaintTest : public ToolBarFixture {
 protected:
  // Shot reads the window's surface, so the form has to be shown and its messages processed before
  // a test can sample anything. The three buttons of 24 make the toolbar 95 long with its handle.
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Form->SetColor(clWhite);
    for (int I = 0; I < 3; ++I) AddButton();
    Form->Show();
    Application->ProcessMessages();
  }
  // Compares channel by channel, so every one of the three must lie within the tolerance.
  // ColorToRGB comes first because a system colour is a code and not a set of channels.
  static bool Near(TColor A, TColor B, int Tolerance = 10) {
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    for (int Shift : {0, 8, 16})
      if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) > Tolerance)
        return false;
    return true;
  }
  // Smoothed black text: some pixel close to black.
  static bool Dark(TBitmap* B, const TRect& R) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const TColor P = B->GetCanvas()->GetPixels(X, Y);
        if (GetRValue(P) < 40 && GetGValue(P) < 40 && GetBValue(P) < 40) return true;
      }
    return false;
  }
  // Wants an exact match, so it suits solid fills and not smoothed edges.
  static bool Any(TBitmap* B, const TRect& R, TColor C) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (B->GetCanvas()->GetPixels(X, Y) == ColorToRGB(C)) return true;
    return false;
  }
};

TEST_F(ToolBarPaintTest, DockedCaptionBarAndText) {
  TB->SetToolBarCaption("Tools");
  TB->SetShowCaption(true);
  TCaptionAppearance* A = TB->GetStyler()->GetCaptionAppearance();
  A->SetCaptionTextColor(clBlack);
  Application->ProcessMessages();
  // The caption takes the top 16 rows over the full width and the background the rest; the two
  // meet at 16 without overlapping.
  EXPECT_EQ(TB->GetCaptionRect(), Rect(0, 0, TB->GetWidth(), 16));
  EXPECT_EQ(TB->GetBackgroundRect(), Rect(0, 16, TB->GetWidth(), TB->GetHeight()));
  EXPECT_EQ(Buttons[0]->GetTop(), 16 + 2) << "controls below the caption";
  auto S = Shot(TB);
  S->SaveToPNGFile(OutputPath("toolbar-caption.png"));
  // A solid grey bar (no second colour), the text after the grip, the handle at the end.
  const Integer Handle = TB->GetWidth() - TB->GetHandleSize();
  // Sampled just before the handle and near the top edge, beyond the short text, so only the bar
  // itself can be there.
  EXPECT_EQ(S->GetCanvas()->GetPixels(Handle - 3, 1), clGray);
  EXPECT_TRUE(Dark(S.get(), Rect(TB->GetGripSize() + 3, 0, Handle, 16)));
  // The text starts 3 after the grip, at 10, and "Tools" must end within 40 pixels, so nothing
  // dark may follow from 50 on.
  EXPECT_FALSE(Dark(S.get(), Rect(TB->GetGripSize() + 3 + 40, 0, Handle, 16))) << "a short caption";
  // No caption colours: no bar, but the caption is still written.
  A->SetCaptionColor(clNone);
  A->SetCaptionColorTo(clNone);
  TB->Invalidate();
  auto N = Shot(TB);
  EXPECT_FALSE(Any(N.get(), Rect(TB->GetGripSize() + 3, 0, Handle, 16), clGray));
  EXPECT_TRUE(Dark(N.get(), Rect(TB->GetGripSize() + 3, 0, Handle, 16)));
  // With the caption option button in place of the handle the text ends before it.
  TB->SetShowRightHandle(false);
  // Without the handle the toolbar is 85 wide, which gives Rect(70, 2, 84, 15).
  EXPECT_EQ(TB->GetCaptionOptionRect(), Rect(TB->GetWidth() - 16 + 1, 2, TB->GetWidth() - 1, 15));
  TB->SetShowOptionIndicator(false);
  // A rectangle of -1 on every side stands for a button that is not there.
  EXPECT_EQ(TB->GetCaptionOptionRect(), Rect(-1, -1, -1, -1));
}

TEST_F(ToolBarPaintTest, BevelSquareHandleAndRoundedCorners) {
  auto* XP = new TAdvToolBarOfficeStyler(Form);
  XP->SetStyle(bsWindowsXP);
  Panel->SetToolBarStyler(XP);
  // The checks below rest on these two traits of the preset, so the test stops here if the preset
  // lacks them.
  ASSERT_TRUE(XP->GetShowToolBarBevel());
  ASSERT_FALSE(XP->GetRoundedCorners());
  Application->ProcessMessages();
  auto S = Shot(TB);
  S->SaveToPNGFile(OutputPath("toolbar-xp.png"));
  const Integer W = TB->GetWidth(), H = TB->GetHeight();
  if (XP->GetToolBarBevel() == bvRaised) {
    EXPECT_EQ(S->GetCanvas()->GetPixels(0, H / 2), clWhite) << "raised: light left edge";
    EXPECT_EQ(S->GetCanvas()->GetPixels(W / 2, 0), clWhite) << "raised: light top edge";
  }
  // The square handle: narrowed, so the toolbar's own background shows at its very top.
  const TRect R = TB->GetRightHandleRect();
  // For a toolbar of 95 by 28 this is Rect(80, 1, 94, 27), one pixel inside the edges.
  EXPECT_EQ(R, Rect(W - 14 - 1, 1, W + 1 - 2, H + 1 - 2));

  // The office presets round every corner into the dock panel.
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  Office->SetStyle(bsOffice2003Blue);
  Panel->SetToolBarStyler(Office);
  TB->SetShowRightHandle(false);
  Application->ProcessMessages();
  // Dropping the handle shortened the toolbar by 10, so the width is read again; its height has
  // not changed and H still serves.
  const Integer W2 = TB->GetWidth();
  auto O = Shot(TB);
  O->SaveToPNGFile(OutputPath("toolbar-rounded.png"));
  auto P = Shot(Panel);
  for (TPoint C : {TPoint{0, 0}, TPoint{W2 - 1, 0}, TPoint{0, H - 1}, TPoint{W2 - 1, H - 1}}) {
    const TColor Dock = P->GetCanvas()->GetPixels(TB->GetLeft() + C.X, TB->GetTop() + C.Y);
    EXPECT_TRUE(Near(O->GetCanvas()->GetPixels(C.X, C.Y), Dock, 8)) << C.X << "," << C.Y;
  }
  // A point 3 pixels in must differ from the corner, which shows that the toolbar has a colour of
  // its own there.
  EXPECT_FALSE(Near(O->GetCanvas()->GetPixels(3, 3), P->GetCanvas()->GetPixels(TB->GetLeft(), TB->GetTop()), 3));
}

TEST_F(ToolBarPaintTest, FloatingCaptionWithItsButtons) {
  auto* Float = new TFloatingWindow(Form);
  Float->SetBounds(20, 60, 200, 80);
  Float->Show();
  TB->SetToolBarCaption("Floating");
  TB->SetParent(Float);
  TB->ArrangeControls(true);
  Application->ProcessMessages();
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  const Integer W = TB->GetWidth();
  EXPECT_EQ(TB->GetCaptionRect(), Rect(0, 0, W, 16));
  // At the floating width of 76 the close button is Rect(59, 1, 75, 15) and the option button
  // Rect(41, 1, 57, 15), two pixels apart.
  EXPECT_EQ(TB->GetCloseButtonRect(), Rect(W - 17, 1, W - 1, 15));
  EXPECT_EQ(TB->GetOptionButtonRect(), Rect(W - 17 - 18, 1, W - 17 - 2, 15));
  EXPECT_EQ(TB->GetCaptionOptionRect(), Rect(-1, -1, -1, -1));
  TB->SetShowClose(false);
  EXPECT_EQ(TB->GetOptionButtonRect(), Rect(W - 17, 1, W - 1, 15)) << "in the close button's place";
  // Put back before the shot, since the pixels checked below belong to both buttons.
  TB->SetShowClose(true);
  TB->Invalidate();
  auto S = Shot(TB);
  S->SaveToPNGFile(OutputPath("toolbar-floating.png"));
  // The close button's white cross and the option button's white arrow on the grey bar.
  const TRect Close = TB->GetCloseButtonRect();
  EXPECT_EQ(S->GetCanvas()->GetPixels(Close.Left + 4, Close.Top + 4 + 1), clWhite);
  const TRect Opt = TB->GetOptionButtonRect();
  EXPECT_EQ(S->GetCanvas()->GetPixels(Opt.Left + 5, Opt.Bottom - 10), clWhite);
  // A point inside the option button but off its arrow still shows the bar, so the button has no
  // fill of its own.
  EXPECT_EQ(S->GetCanvas()->GetPixels(Opt.Left + 2, Opt.Top + 2), clGray);
  EXPECT_EQ(Buttons[0]->GetLeft(), 2) << "no grip while floating";
}

TEST_F(ToolBarPaintTest, BackgroundGradientsAndPictures) {
  TCustomAdvToolBarStyler* S = TB->GetStyler();
  // G belongs to the test, which frees it at the end. After each change it is handed to the styler
  // again.
  auto* G = new TGradientBackground();
  G->SetColor(clRed);
  G->SetColorTo(clNone);
  S->SetColor(G);
  TB->Invalidate();
  EXPECT_EQ(Shot(TB)->GetCanvas()->GetPixels(TB->GetWidth() / 2, 2), clRed) << "no second colour: solid";
  G->SetColorTo(clBlue);
  G->SetDirection(AdvToolBar::gdVertical);
  S->SetColor(G);
  TB->Invalidate();
  auto V = Shot(TB);
  // Row 1 of a vertical gradient has to be close to the first colour, and the tolerance of 20
  // allows for the step already made.
  EXPECT_TRUE(Near(V->GetCanvas()->GetPixels(TB->GetWidth() / 2 + 3, 1), clRed, 20)) << "top to bottom";
  // A background picture, centred.
  TBitmap Pic(6, 6);
  Pic.GetCanvas()->GetBrush()->SetColor(clLime);
  Pic.GetCanvas()->FillRect(Rect(0, 0, 6, 6));
  S->SetBackGroundDisplay(AdvToolBar::bdCenter);
  S->SetBackGround(&Pic);
  TB->Invalidate();
  auto C = Shot(TB);
  const TRect Ink = InkBounds(C.get(), C->GetCanvas()->GetPixels(0, 0));
  (void)Ink;
  // One pixel inside the picture's top left corner. At 95 by 28 the picture starts at 44, 11, so
  // the sample is 45, 12.
  EXPECT_EQ(C->GetCanvas()->GetPixels((TB->GetWidth() - 6) / 2 + 1, (TB->GetHeight() - 6) / 2 + 1), clLime);
  delete G;
}

TEST_F(ToolBarPaintTest, GradientStepsAreBoundedBothWays) {
  // Zero or fewer steps paint one band; more steps than pixels paint one band per pixel.
  for (Integer Steps : {0, -5}) {
    TBitmap B(20, 10);
    // Painted white first, so that any column the band fails to cover would show.
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(Rect(0, 0, 20, 10));
    PaintGradientBand(B.GetCanvas(), clRed, clBlue, true, Rect(0, 0, 20, 10), Steps);
    EXPECT_EQ(B.GetCanvas()->GetPixels(0, 5), clRed) << Steps;
    // The last column is red as well: a single band uses the first colour throughout and never
    // reaches the second.
    EXPECT_EQ(B.GetCanvas()->GetPixels(19, 5), clRed) << Steps;
  }
  TBitmap B(20, 10);
  // A million steps over 20 columns must come down to one per column. The loop below asks for a
  // strict rise, so two neighbours sharing a shade would fail; the last column is left out.
  PaintGradientBand(B.GetCanvas(), clBlack, clWhite, true, Rect(0, 0, 20, 10), 1000000);
  // Each pixel column its own shade, rising left to right.
  for (Integer X = 1; X < 19; ++X)
    EXPECT_GT(GetRValue(B.GetCanvas()->GetPixels(X, 5)), GetRValue(B.GetCanvas()->GetPixels(X - 1, 5))) << X;
}

TEST_F(ToolBarPaintTest, DockPanelPaintsItsOwnBackground) {
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  Panel->SetToolBarStyler(Office);
  // Set after the panel has taken the styler, so the new colours have to arrive through the
  // styler's change notice.
  Office->SetStyle(bsOffice2003Olive);
  Application->ProcessMessages();
  auto P = Shot(Panel);
  TGradientBackground* D = Office->GetDockColor();
  const Integer W = Panel->GetWidth();
  const bool Horz = D->GetDirection() == AdvToolBar::gdHorizontal;
  // Sampled near the right end, well clear of the toolbar. A horizontal gradient has reached its
  // second colour there, while a vertical one still shows its first in the top row.
  EXPECT_TRUE(Near(P->GetCanvas()->GetPixels(Horz ? W - 2 : W - 2, Horz ? 1 : 0), Horz ? D->GetColorTo() : D->GetColor(), 12));
  EXPECT_EQ(Panel->GetColor(), D->GetColor()) << "the styler's change gave the panel its colour";
  // The bitmap the toolbars read their corners from holds the same picture.
  TBitmap* BB = Panel->GetBackgroundBitmap();
  ASSERT_EQ(BB->GetWidth(), W);
  EXPECT_EQ(BB->GetCanvas()->GetPixels(W - 2, 1), P->GetCanvas()->GetPixels(W - 2, 1));
  // A solid dock colour.
  auto* G = new TGradientBackground();
  // Copies the preset's settings first, so that only the two colours differ from the dock colour
  // in use.
  G->Assign(D);
  G->SetColor(clYellow);
  G->SetColorTo(clNone);
  Office->SetDockColor(G);
  Panel->Invalidate();
  EXPECT_EQ(Shot(Panel)->GetCanvas()->GetPixels(W - 2, 1), clYellow);
  delete G;
}

TEST_F(ToolBarPaintTest, SideCaptionsReadAlongTheToolBar) {
  TB->SetToolBarCaption("Tools");
  TB->SetShowCaption(true);
  TB->SetCaptionAlignment(taCenter);
  TB->GetStyler()->GetCaptionAppearance()->SetCaptionTextColor(clBlack);
  for (TDockAlign Side : {daLeft, daRight}) {
    // The toolbar takes its side from the panel it stands on, so only the panel is turned.
    Panel->SetAlign(Side);
    Application->ProcessMessages();
    ASSERT_EQ(TB->GetToolBarPosition(), Side);
    const TRect Cap = TB->GetCaptionRect();
    // At a side the caption is a strip 16 wide along the whole height, where at the top it was 16
    // high along the width.
    ASSERT_EQ(Cap, Rect(0, 0, 16, TB->GetHeight()));
    auto S = Shot(TB);
    S->SaveToPNGFile(OutputPath(Side == daLeft ? "toolbar-caption-left.png" : "toolbar-caption-right.png"));
    // Dark text pixels: all in the strip, running along it, centred between grip and handle.
    TRect Ink{S->GetWidth(), S->GetHeight(), 0, 0};
    for (int Y = 0; Y < S->GetHeight(); ++Y)
      for (int X = 0; X < S->GetWidth(); ++X) {
        const TColor P = S->GetCanvas()->GetPixels(X, Y);
        // Rows from the handle downwards are left out, so that nothing drawn on the handle is
        // taken for text.
        if (GetRValue(P) < 60 && GetGValue(P) < 60 && GetBValue(P) < 60 && Y < TB->GetHeight() - TB->GetHandleSize()) {
          Ink.Left = std::min(Ink.Left, X);
          Ink.Top = std::min(Ink.Top, Y);
          Ink.Right = std::max(Ink.Right, X + 1);
          Ink.Bottom = std::max(Ink.Bottom, Y + 1);
        }
      }
    ASSERT_GT(Ink.Height(), 0) << Side;
    EXPECT_LE(Ink.Right, 16) << Side;
    // Text of five letters written along the strip is much taller than wide; written across it, it
    // would fail here.
    EXPECT_GT(Ink.Height(), 2 * Ink.Width()) << Side;
    const Integer Start = TB->GetGripSize() + 3, End = TB->GetHeight() - TB->GetHandleSize() - 2;
    const Integer Mid = (Ink.Top + Ink.Bottom) / 2;
    // For a toolbar 95 long the text has the room from 10 to 79, so its middle must lie within 4
    // of 44.
    EXPECT_NEAR(Mid, (Start + End) / 2, 4) << Side;
  }
}

}  // namespace
