/*
 * Exercises TAdvPanel with its caption, status bar, settings and styler, largely by what appears
 * on a shown form and how it answers mouse input. The fixture builds a new form for each of its
 * tests; a test adds panels, sets their properties and calls Show before it reads pixels or
 * clicks. The helpers take positions relative to a control and turn them into screen coordinates,
 * so tests don't depend on where the form stands. Tests about lifetime hold a TComponentWatch,
 * because the pointer to a freed panel or form can no longer be used to ask whether it exists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/AdvPanel.h"
#include "platform/core/ComponentWatch.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Shell.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

// Holds the form that the panels are placed on and the recorder for opened links. Tests that need
// neither, such as those for colour functions and settings objects, are plain TESTs.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 300);
  }
  void TearDown() override {
    ResetApplication();
  }
  // The outer bevel is switched off so that a panel's edge pixels show its border or fill. Tests
  // about bevels turn it on again.
  TAdvPanel* MakePanel(int X, int Y, int W, int H) {
    auto* P = new TAdvPanel(Form);
    P->SetParent(Form);
    P->SetBounds(X, Y, W, H);
    P->SetBevelOuter(bvNone);
    return P;
  }
  void Show() {
    Form->Show();
    Application->ProcessMessages();
  }
  // The colour of a panel's client pixel as shown on the form.
  TColor PixelAt(TControl* C, int X, int Y) { return PixelsIn(C, Rect(X, Y, X + 1, Y + 1))[0]; }
  // The colours of a rectangle of a panel's client pixels, row by row.
  std::vector<TColor> PixelsIn(TControl* C, TRect R) {
    // Pending paints are carried out first, so a test may call Invalidate and read pixels straight
    // away.
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
    // Cairo requires a flush before the pixel data of a surface is read directly.
    cairo_surface_flush(S);
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    std::vector<TColor> Out;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        TPoint P = C->ClientToScreen({X, Y});
        // The stride is in bytes, so the row offset is added to the byte pointer before the cast
        // to 32-bit pixels. The column is then counted in pixels.
        auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                                (P.Y - WR.Top) * cairo_image_surface_get_stride(S));
        Out.push_back(PixelToColor(Row[P.X - WR.Left]));
      }
    // The capture belongs to this method and is released here; the colours returned are copies.
    // Each PixelAt call makes a capture of its own, so larger areas are better read with one
    // PixelsIn call.
    cairo_surface_destroy(S);
    return Out;
  }
  // Press and release are both put in before the messages are processed, so the handlers of a
  // click have run when this returns.
  static void ClickAt(TControl* C, int X, int Y) {
    TPoint P = C->ClientToScreen({X, Y});
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    Application->ProcessMessages();
  }

  TForm* Form = nullptr;
  TLinkRecorder Links;  // anchors reach the link opener, which records instead of launching
};

TEST(PanelColours, GradientBandsMirrorHalvesAndMix) {
  TBitmap B(10, 128);
  // 128 rows in 64 bands give 2 rows to a band, and blue grows by 128 / 64 = 2 from one band to
  // the next. The last band is number 63, so it ends at 126 and never reaches the 128 asked for.
  PaintPanelGradient(B.GetCanvas(), RGB(0, 0, 0), RGB(0, 0, 128), false, Rect(0, 0, 10, 128), 64);
  std::set<TColor> Colours;
  for (int y = 0; y < 128; ++y) Colours.insert(B.GetCanvas()->GetPixels(5, y));
  EXPECT_EQ(Colours.size(), 64u);
  EXPECT_EQ(B.GetCanvas()->GetPixels(5, 0), RGB(0, 0, 0));
  EXPECT_EQ(B.GetCanvas()->GetPixels(5, 127), RGB(0, 0, 126));
  // Mirror: the first half runs Color -> ColorTo, the second ColorMirror -> ColorMirrorTo.
  TBitmap M(10, 100);
  // Each half has the same colour at both ends, which leaves a single sharp change in the middle,
  // between rows 49 and 50.
  PaintMirrorGradient(M.GetCanvas(), Rect(0, 0, 10, 100), clRed, clRed, clBlue, clBlue, gdVertical);
  EXPECT_EQ(M.GetCanvas()->GetPixels(5, 49), clRed);
  EXPECT_EQ(M.GetCanvas()->GetPixels(5, 50), clBlue);
  // The percentage is the share of the first colour: 100 returns it unchanged, and 50 turns 200,
  // 100, 0 mixed with black into 100, 50, 0.
  EXPECT_EQ(MixColorsByPercent(clBtnFace, clBlack, 100), clBtnFace);
  EXPECT_EQ(MixColorsByPercent(RGB(200, 100, 0), RGB(0, 0, 0), 50), RGB(100, 50, 0));
}

TEST_F(PanelTest, SolidFillGradientBorderAndBevels) {
  TAdvPanel* Solid = MakePanel(0, 0, 100, 60);
  Solid->SetColor(clYellow);
  Solid->SetColorMirror(clRed);  // no effect without ColorTo
  Solid->SetBorderColor(clNone);
  TAdvPanel* Grad = MakePanel(110, 0, 100, 128);
  Grad->SetColor(RGB(0, 0, 0));
  Grad->SetColorTo(RGB(0, 0, 128));
  Grad->SetBorderColor(clNone);
  TAdvPanel* Framed = MakePanel(220, 0, 100, 60);
  Framed->SetColor(clWhite);
  Framed->SetBorderColor(clRed);
  Framed->SetBorderWidth(1);
  TAdvPanel* Bevelled = MakePanel(0, 150, 100, 60);
  Bevelled->SetColor(clWhite);
  Bevelled->SetBorderColor(clNone);
  Bevelled->SetBevelOuter(bvRaised);
  Bevelled->SetBevelInner(bvLowered);
  Show();
  EXPECT_EQ(PixelAt(Solid, 0, 0), clYellow);
  EXPECT_EQ(PixelAt(Solid, 50, 59), clYellow);
  EXPECT_EQ(PixelAt(Grad, 50, 0), RGB(0, 0, 0));
  // The panel is 128 pixels high, so its bands are 2 rows each as in the gradient test: row 2
  // opens the second band, with blue 2, and row 126 lies in the last, with blue 126.
  EXPECT_EQ(PixelAt(Grad, 50, 2), RGB(0, 0, 2));
  EXPECT_EQ(PixelAt(Grad, 50, 126), RGB(0, 0, 126));
  EXPECT_EQ(PixelAt(Grad, 50, 127), RGB(0, 0, 0));  // without a border colour: a frame in Color
  SaveWindowToPNG(Form->GetHandle(), OutputPath("panel-fills.png"));
  EXPECT_EQ(PixelAt(Framed, 0, 0), clRed);
  EXPECT_EQ(PixelAt(Framed, 99, 59), clRed);
  // Two pixels in, the one-pixel red border is past and the fill shows.
  EXPECT_EQ(PixelAt(Framed, 2, 2), clWhite);
  // Raised outer bevel, then the inner lowered one inside it.
  EXPECT_EQ(PixelAt(Bevelled, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(Bevelled, 99, 59), ColorToRGB(clBtnShadow));
  // A raised bevel is light at the top left and dark at the bottom right, a lowered one the
  // reverse. Going inwards from either corner, the two colours therefore swap.
  EXPECT_EQ(PixelAt(Bevelled, 2, 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(Bevelled, 97, 57), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(Bevelled, 10, 10), clWhite);
}

TEST_F(PanelTest, BackgroundPicturePositions) {
  TBitmap Pic(10, 10);
  Pic.GetCanvas()->GetBrush()->SetColor(clRed);
  Pic.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
  std::string Bytes = Pic.SaveToBytes();
  TAdvImage Img;
  Img.LoadFromMemory(Bytes.data(), Bytes.size());
  // Inside is a pixel the picture must cover, Outside one it must leave in the panel's colour.
  // Most pairs lie on either side of a picture edge, so a shift by one pixel is noticed.
  struct Case {
    TBackGroundPosition Pos;
    TPoint Inside, Outside;
  };
  // A 100 x 60 panel without bevels: BevelWidth 1 still counts in the placement.
  const Case Cases[] = {
      {bpTopLeft, {0, 0}, {10, 10}},
      {bpTopRight, {89, 0}, {88, 0}},           // 100 - 10 - 1
      {bpBottomLeft, {0, 49}, {0, 48}},         // 60 - 10 - 1
      {bpBottomRight, {89, 49}, {99, 59}},
      {bpCenter, {44, 24}, {43, 24}},           // 89 div 2, 49 div 2
      {bpTiled, {95, 55}, {100, 100}},
  };
  for (const Case& C : Cases) {
    TAdvPanel* P = MakePanel(0, 0, 100, 60);
    P->SetColor(clWhite);
    P->SetBorderColor(clNone);
    P->SetBackground(&Img);
    P->SetBackgroundPosition(C.Pos);
    Show();
    EXPECT_EQ(PixelAt(P, C.Inside.X, C.Inside.Y), clRed) << C.Pos;
    // The tiled case gives 100,100, which is off the panel, to say that no pixel stays uncovered.
    if (C.Outside.X < 100) {
      EXPECT_EQ(PixelAt(P, C.Outside.X, C.Outside.Y), clWhite) << C.Pos;
    }
    // The next case puts its panel on the same spot, so this one has to go first.
    delete P;
  }
}

// The handler records the canvas it was given. With buffering, as a new panel has it, that is a
// different canvas from the panel's own; after SetBuffered(false) it is the panel's own.
TEST_F(PanelTest, OnPaintDrawsOnTheBufferOrTheControlCanvas) {
  TAdvPanel* P = MakePanel(10, 10, 80, 40);
  TCanvas* Seen = nullptr;
  TRect SeenRect;
  P->OnPaint = [&](TObject* Sender, TCanvas* C, TRect R) {
    EXPECT_EQ(Sender, P);
    Seen = C;
    SeenRect = R;
    C->GetBrush()->SetColor(clLime);
    C->FillRect(Rect(5, 5, 15, 15));
  };
  Show();
  EXPECT_EQ(PixelAt(P, 10, 10), clLime);
  EXPECT_NE(Seen, P->GetCanvas());
  EXPECT_EQ(SeenRect, Rect(0, 0, 80, 40));
  P->SetBuffered(false);
  P->Invalidate();
  // Reading the pixel also forces the repaint, so it must come before the check of Seen, which
  // would otherwise still hold the canvas of the first paint.
  EXPECT_EQ(PixelAt(P, 10, 10), clLime);
  EXPECT_EQ(Seen, P->GetCanvas());
}

TEST_F(PanelTest, FreedPictureContainerIsDropped) {
  TAdvPanel* P = MakePanel(10, 10, 120, 40);
  P->SetText("<img src=\"logo\"> text");
  auto* Pictures = new TPictureContainer(Form);
  // The item's name matches the src in the panel's text, so the text refers to this container when
  // it is drawn.
  Pictures->GetItems()->Add()->Name = "logo";
  P->SetPictureContainer(Pictures);
  Show();
  delete Pictures;
  // The panel has to clear its pointer when the container is deleted. Its text still names the
  // picture, so the repaint that follows would otherwise reach into freed memory.
  EXPECT_EQ(P->GetPictureContainer(), nullptr);
  P->Invalidate();
  UpdateAllWindows();  // paints without the freed container
}

TEST_F(PanelTest, AnchorsOpenOnlyWebAndMailLinksAndReportTheRest) {
  std::vector<std::string> Clicked;
  auto Make = [&](const std::string& Href, int Y) {
    TAdvPanel* P = MakePanel(0, Y, 200, 30);
    P->SetText("<a href=\"" + Href + "\">anchor text</a>");
    P->OnAnchorClick = [&](TObject*, const std::string& A) { Clicked.push_back(A); };
    return P;
  };
  std::vector<TAdvPanel*> Panels;
  const std::vector<std::string> Hrefs = {"http://example.org/a", "HTTPS://example.org", "mailto:me@example.org",
                                          "file:///etc/passwd", "chapter2", "javascript://x"};
  // Panels 30 pixels high stand 40 apart, from 0 to 200, so they don't overlap and each click
  // reaches one panel.
  for (size_t i = 0; i < Hrefs.size(); ++i) Panels.push_back(Make(Hrefs[i], static_cast<int>(i) * 40));
  Show();
  for (TAdvPanel* P : Panels) ClickAt(P, 6, 6);
  // The two lists don't overlap: a link handed to the opener raises no OnAnchorClick, and a
  // reported one isn't opened. The scheme is recognised whatever its case, as the second entry
  // shows.
  EXPECT_EQ(Links.Opened, (std::vector<std::string>{"http://example.org/a", "HTTPS://example.org", "mailto:me@example.org"}));
  EXPECT_EQ(Clicked, (std::vector<std::string>{"file:///etc/passwd", "chapter2", "javascript://x"}));
  // Beside the anchor nothing happens.
  ClickAt(Panels[4], 190, 25);
  EXPECT_EQ(Clicked.size(), 3u);
  // Hovering enters and leaves the anchor; the exit carries no text.
  std::vector<std::string> Hover;
  Panels[4]->OnAnchorEnter = [&](TObject*, const std::string& A) { Hover.push_back("enter " + A); };
  Panels[4]->OnAnchorExit = [&](TObject*, const std::string& A) { Hover.push_back("exit " + A); };
  // The first move stays off the anchor, so it adds nothing. The second enters the anchor and the
  // third leaves it, which gives exactly one pair of events.
  InputMouseMove(Panels[4]->ClientToScreen({150, 20}));
  InputMouseMove(Panels[4]->ClientToScreen({6, 6}));
  InputMouseMove(Panels[4]->ClientToScreen({150, 20}));
  Application->ProcessMessages();
  EXPECT_EQ(Hover, (std::vector<std::string>{"enter chapter2", "exit "}));
}

TEST_F(PanelTest, CaptionButtonAreasAndMinimiseToggle) {
  TAdvPanel* P = MakePanel(10, 10, 200, 100);
  TPanelCaption* Cap = P->GetCaption();
  Cap->SetVisible(true);
  Cap->SetCloseButton(true);
  Cap->SetMinMaxButton(true);
  // Buttons are 12 pixels square and 2 from the edge: 200 - 2 - 12 = 186 for the close button, and
  // the minimise button adjoins it at 186 - 12 = 174.
  EXPECT_EQ(P->CloseButtonRect(), Rect(186, 2, 198, 14));
  EXPECT_EQ(P->MinMaxButtonRect(), Rect(174, 2, 186, 14));
  Cap->SetButtonPosition(cbpLeft);
  EXPECT_EQ(P->CloseButtonRect(), Rect(2, 2, 14, 14));
  EXPECT_EQ(P->MinMaxButtonRect(), Rect(14, 2, 26, 14));
  Cap->SetPosition(cpLeft);
  // With the caption down the left side, the left button position counts from the bottom: 100 - 2
  // - 12 = 86 for the close button, then 74 for the other.
  EXPECT_EQ(P->CloseButtonRect(), Rect(2, 86, 14, 98));
  EXPECT_EQ(P->MinMaxButtonRect(), Rect(2, 74, 14, 86));
  Cap->SetPosition(cpTop);
  Cap->SetButtonPosition(cbpRight);
  // Without a close button its area is empty and the minimise button moves into its place.
  Cap->SetCloseButton(false);
  EXPECT_EQ(P->CloseButtonRect(), TRect{});
  EXPECT_EQ(P->MinMaxButtonRect(), Rect(186, 2, 198, 14));

  std::vector<std::string> Events;
  P->OnCaptionClick = [&](TObject*) { Events.push_back("caption"); };
  P->OnMinimize = [&](TObject*) { Events.push_back("min"); };
  P->OnMaximize = [&](TObject*) { Events.push_back("max"); };
  Show();
  // MinMaxCaption is still off here, so the click on the button gives "min" alone, with no caption
  // event.
  ClickAt(P, 190, 6);
  EXPECT_TRUE(P->GetCollaps());
  EXPECT_EQ(P->GetHeight(), 18);
  // With MinMaxCaption a click on the button toggles once and still reports the caption click.
  Cap->SetMinMaxCaption(true);
  ClickAt(P, 190, 6);
  EXPECT_FALSE(P->GetCollaps());
  EXPECT_EQ(P->GetHeight(), 100);
  // This point is on no button; with MinMaxCaption on, the caption itself toggles the panel.
  ClickAt(P, 50, 6);
  EXPECT_TRUE(P->GetCollaps());
  // The first click gives one event and the two later ones give two each plus the toggle first:
  // the panel has changed state before the caption click is reported.
  EXPECT_EQ(Events, (std::vector<std::string>{"min", "caption", "max", "caption", "min", "caption"}));
  // Close hides the panel and fires OnClose.
  P->SetCollaps(false);
  Cap->SetCloseButton(true);
  bool Closed = false;
  P->OnClose = [&](TObject*) { Closed = true; };
  // The same point hit the minimise button earlier. With the close button shown again, that area
  // belongs to it.
  ClickAt(P, 190, 6);
  EXPECT_TRUE(Closed);
  EXPECT_FALSE(P->GetVisible());
}

TEST_F(PanelTest, ThemedCaptionStillShowsItsButtons) {
  // This is shared by the whole program, so it is reset at the end of the test; later tests would
  // otherwise run with themes active.
  SystemFacts.ThemesActive = true;
  TAdvPanel* P = MakePanel(10, 10, 200, 100);
  P->SetColor(clWhite);
  TPanelCaption* Cap = P->GetCaption();
  Cap->SetVisible(true);
  Cap->SetShadeType(stXPCaption);
  Cap->SetCloseButton(true);
  Cap->SetMinMaxButton(true);
  Show();
  SaveWindowToPNG(Form->GetHandle(), OutputPath("panel-themed-caption.png"));
  // Close part at the right end of the bar, the minimise part beside it: each a button face
  // with a dark glyph.
  for (TRect Part : {Rect(184, 4, 198, 18), Rect(170, 4, 184, 18)}) {
    // Each area is 14 by 14, or 196 pixels. The limits are loose, since the exact shape of the
    // glyph doesn't matter, just that both a face and a glyph are there.
    int Face = 0, Dark = 0;
    for (TColor Px : PixelsIn(P, Part)) {
      Px = ColorToRGB(Px);
      if (Px == ColorToRGB(clBtnFace)) ++Face;
      if (GetRValue(Px) + GetGValue(Px) + GetBValue(Px) < 200) ++Dark;
    }
    EXPECT_GT(Face, 40) << Part.Left;
    EXPECT_GT(Dark, 4) << Part.Left;
  }
  ResetSystemFacts();
}

TEST_F(PanelTest, CollapsedHeightsAndEventOrder) {
  struct Case {
    TCaptionPosition Pos;
    bool StatusBar;
    int Collapsed;
  };
  // The status bar adds 18 pixels in either position: 18 becomes 36 and 20 becomes 38. A caption
  // at the top shrinks the height, one at the left the width.
  const Case Cases[] = {{cpTop, false, 18}, {cpTop, true, 36}, {cpLeft, false, 20}, {cpLeft, true, 38}};
  for (const Case& C : Cases) {
    TAdvPanel* P = MakePanel(0, 0, 150, 120);
    P->GetCaption()->SetVisible(true);
    P->GetCaption()->SetPosition(C.Pos);
    P->GetStatusBar()->SetVisible(C.StatusBar);
    P->SetCollaps(true);
    EXPECT_EQ(C.Pos == cpTop ? P->GetHeight() : P->GetWidth(), C.Collapsed);
    P->SetCollaps(false);
    EXPECT_EQ(C.Pos == cpTop ? P->GetHeight() : P->GetWidth(), C.Pos == cpTop ? 120 : 150);
    delete P;
  }

  class TLogPanel : public TAdvPanel {
   public:
    using TAdvPanel::TAdvPanel;
    // CollapsChanged uses this without a check, so it must be set before anything that can call
    // the method; the test does so right after construction.
    std::vector<std::string>* Log = nullptr;
    void CollapsChanged() override { Log->push_back("changed"); }
  };
  std::vector<std::string> Log;
  auto* P = new TLogPanel(Form);
  P->Log = &Log;
  P->SetParent(Form);
  P->SetBounds(0, 0, 150, 120);
  P->GetCaption()->SetVisible(true);
  // Drops whatever the set-up above may have logged, so that the expected list starts with the
  // first collapse.
  Log.clear();
  P->OnMinimize = [&](TObject*) { Log.push_back("min"); };
  P->OnMaximize = [&](TObject*) { Log.push_back("max"); };
  P->OnEndCollapsExpand = [&](TObject*) { Log.push_back("end"); };
  P->SetCollaps(true);
  P->SetCollaps(true);
  P->SetHeight(30);  // a collapsed panel keeps its full height
  P->SetCollaps(false);
  // Collapsing a panel that is already collapsed raises no second "min" but still gives "changed"
  // and "end". The three calls therefore add three, two and three entries.
  EXPECT_EQ(Log, (std::vector<std::string>{"min", "changed", "end", "changed", "end", "max", "changed", "end"}));
  EXPECT_EQ(P->GetHeight(), 120);

  // Without steps the colour stays; with steps the collapsed panel shows CollapsColor.
  P->SetColor(clWhite);
  P->SetCollapsColor(clGray);
  P->SetCollapsDelay(0);
  P->SetCollaps(true);
  EXPECT_EQ(P->GetColor(), clWhite);
  P->SetCollaps(false);
  P->SetCollapsSteps(4);
  P->SetCollaps(true);
  // CollapsColor replaces the panel's colour just for the collapsed state; the white set above
  // returns on expanding.
  EXPECT_EQ(P->GetColor(), clGray);
  EXPECT_EQ(P->GetHeight(), 18);
  P->SetCollaps(false);
  EXPECT_EQ(P->GetColor(), clWhite);
  EXPECT_EQ(P->GetHeight(), 120);
}

// The animation hands out messages between its steps: a form released meanwhile, or a posted
// message that frees the panel, ends it without touching the panel again.
TEST_F(PanelTest, CollapseAnimationStopsWhenThePanelIsFreedMidWay) {
  // Covers four combinations: the panel is collapsing or expanding, and either its whole form is
  // released or the panel alone is deleted.
  for (bool Expand : {false, true}) {
    for (bool WholeForm : {true, false}) {
      // A form of the test's own, because half of the cases destroy it and the fixture's form has
      // to survive.
      auto* F = new TForm(Application);
      F->SetBounds(0, 0, 300, 200);
      auto* P = new TAdvPanel(F);
      P->SetParent(F);
      P->SetBounds(0, 0, 150, 120);
      P->GetCaption()->SetVisible(true);
      P->SetCollapsSteps(4);
      F->Show();
      Application->ProcessMessages();
      // The panel is collapsed before any handler is attached, so Ends counts just the run under
      // test.
      if (Expand) P->SetCollaps(true);
      int Ends = 0;
      P->OnEndCollapsExpand = [&](TObject*) { ++Ends; };
      // The deletion sits behind a posted message, so it happens when the animation next processes
      // messages and not inside the panel's own event call.
      HWND Killer = AllocateHWnd([P](HWND, UINT Msg, WPARAM, LPARAM) -> LRESULT {
        if (Msg == WM_USER) delete P;
        return 0;
      });
      auto Free = [&](TObject*) {
        if (WholeForm) F->Release();
        else PostMessage(Killer, WM_USER, 0, 0);
      };
      if (Expand) P->OnMaximize = Free;
      else P->OnMinimize = Free;
      // Made while the panel and form still exist. After SetCollaps returns, P or F may be gone,
      // and the watch is what can still be asked.
      TComponentWatch Watch(WholeForm ? static_cast<TComponent*>(F) : P);
      P->SetCollaps(!Expand);
      // A released form waits for the animation's loop to end; a panel deleted outright ends it.
      if (WholeForm)
        Application->ProcessMessages();
      else
        EXPECT_EQ(Ends, 0);
      EXPECT_TRUE(Watch.Gone()) << Expand << WholeForm;
      DeallocateHWnd(Killer);
      // A released form has freed itself by now, so deleting it here as well would free it twice.
      // In the other cases just the panel went and the form is left to delete.
      if (!WholeForm) delete F;
    }
  }
}

// A panel that frees itself on closing waits while a loop still runs under the code that uses
// it: here a button on it runs a modal dialog, inside which the panel's close button is pressed.
TEST_F(PanelTest, PanelFreedOnCloseWaitsForTheLoopsBelow) {
  TAdvPanel* P = MakePanel(10, 10, 200, 120);
  P->GetCaption()->SetVisible(true);
  P->GetCaption()->SetCloseButton(true);
  P->SetFreeOnClose(true);
  auto* B = new TButton(P);
  // The panel is both owner and parent of the button, so freeing the panel would take the button,
  // whose handler is still running, with it.
  B->SetParent(P);
  B->SetBounds(20, 40, 80, 24);
  B->SetCaption("Ask");
  Show();
  TComponentWatch Watch(P);
  bool AliveAfterDialog = false;
  std::string CaptionAfterDialog;
  // The calls nest: the click runs this handler, ShowModal runs a message loop inside it, and the
  // timer closes the panel from within that loop. The panel may be freed once all of these have
  // returned, not before.
  B->OnClick = [&](TObject* Sender) {
    auto* Dlg = new TForm(Application);
    Dlg->SetBounds(150, 150, 200, 100);
    const TRect X = P->CloseButtonRect();
    // The centre of the close button in the panel's client coordinates, packed as a mouse message
    // carries it. Perform hands the messages straight to the panel while the dialog is up.
    const LPARAM At = MakeLParam((X.Left + X.Right) / 2, (X.Top + X.Bottom) / 2);
    // ShowModal doesn't return until the dialog closes, so the press has to come from a timer that
    // fires in the dialog's loop. Dlg and At are captured by value.
    SetTimer(nullptr, 0, 10, [&, Dlg, At](HWND, UINT, UINT_PTR Id, DWORD) {
      // Stopped first, so the press and the closing of the dialog happen once.
      KillTimer(nullptr, Id);
      P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
      P->Perform(WM_LBUTTONUP, 0, At);
      // The close posted the panel's free: let the dialog's loop meet it, then end the dialog.
      PostMessage(Dlg->GetHandle(), WM_CLOSE);
    });
    Dlg->ShowModal();
    // Asked before Sender is used, since a freed panel would have taken the button along and
    // reading its caption would fail worse than the check.
    AliveAfterDialog = !Watch.Gone();
    // The handler goes on with its sender, as handlers do after a dialog.
    if (AliveAfterDialog) CaptionAfterDialog = static_cast<TButton*>(Sender)->GetCaption();
    delete Dlg;
  };
  B->Click();
  EXPECT_TRUE(AliveAfterDialog) << "the panel went under the button's handler";
  EXPECT_EQ(CaptionAfterDialog, "Ask");
  // The panel is hidden at once on closing; just its destruction waits.
  EXPECT_FALSE(P->GetVisible());
  // The handler and the dialog's loop have ended, so processing messages now must carry out the
  // postponed free.
  Application->ProcessMessages();
  EXPECT_TRUE(Watch.Gone()) << "the panel outlived its close";
}

TEST_F(PanelTest, ChildrenHideWhileCollapsedAndKeepClearOfTheCaption) {
  TAdvPanel* P = MakePanel(0, 0, 150, 120);
  P->GetCaption()->SetVisible(true);
  auto* Child = new TAdvPanel(Form);
  Child->SetParent(P);
  Child->SetAlign(alClient);
  Show();
  // An alClient child would otherwise start at 0; the visible caption pushes it down.
  EXPECT_GE(Child->GetTop(), 20);
  P->SetCollaps(true);
  // Collapsing hides the child through its own Visible property, so expanding has to set it back,
  // as checked below.
  EXPECT_FALSE(Child->GetVisible());
  P->SetCollaps(false);
  EXPECT_TRUE(Child->GetVisible());
}

TEST_F(PanelTest, StylerPresetsReachPanelsAndCustomChangesNothing) {
  auto* Styler = new TAdvPanelStyler(Form);
  EXPECT_EQ(Styler->GetStyle(), psXP);
  // TColor holds its bytes as blue, green, red, so 0xE3F0F2 means red F2, green F0 and blue E3.
  // The same order applies to the other colour numbers in this test.
  EXPECT_EQ(Styler->GetSettings()->GetColorTo(), static_cast<TColor>(0xE3F0F2));
  TAdvPanel* P = MakePanel(0, 0, 150, 120);
  P->GetCaption()->SetText("Element Description");
  P->GetCaption()->SetVisible(true);
  P->SetStyler(Styler);
  int Changes = 0;
  Styler->GetSettings()->OnChange = [&, Styler](TObject*) { ++Changes; };
  Styler->GetSettings()->OnChange = nullptr;  // restore the styler's own hook below
  delete Styler;
  // Deleting the styler clears the panel's reference to it, which allows a new one to be attached
  // below.
  EXPECT_EQ(P->GetStyler(), nullptr);

  Styler = new TAdvPanelStyler(Form);
  P->SetStyler(Styler);
  // The styler is already attached, so a change of style must reach the panel at once, without a
  // further call.
  Styler->SetStyle(psOffice2003Olive);
  EXPECT_EQ(P->GetColor(), static_cast<TColor>(0xCFF0EA));
  EXPECT_EQ(P->GetColorTo(), static_cast<TColor>(0x8CC0B1));
  EXPECT_EQ(P->GetCaption()->GetColor(), static_cast<TColor>(0xC6EFE7));
  EXPECT_EQ(P->GetCaption()->GetGradientDirection(), gdVertical);
  EXPECT_EQ(P->GetCaption()->GetFont()->GetColor(), clBlack);
  EXPECT_EQ(P->GetStatusBar()->GetColor(), static_cast<TColor>(0x80B0A1));
  EXPECT_EQ(P->GetBorderStyle(), bsNone);
  EXPECT_EQ(P->GetCollapsColor(), clHighlight);
  // The caption's text and visibility are the panel's own.
  EXPECT_EQ(P->GetCaption()->GetText(), "Element Description");
  EXPECT_TRUE(P->GetCaption()->GetVisible());

  // psCustom changes no setting but still applies the settings once.
  P->SetColor(clRed);
  Styler->SetStyle(psCustom);
  // The red set directly on the panel is overwritten by the styler's unchanged settings, which
  // shows that they were applied again.
  EXPECT_EQ(P->GetColor(), static_cast<TColor>(0xCFF0EA));
  EXPECT_EQ(Styler->GetSettings()->GetColorTo(), static_cast<TColor>(0x8CC0B1));

  // ApplyStyle maps toolbar styles; asCustom and 10 are ignored.
  Styler->ApplyStyle(asOffice2007Luna);
  EXPECT_EQ(Styler->GetStyle(), psOffice2007Luna);
  EXPECT_EQ(P->GetColorMirror(), static_cast<TColor>(0xEDD8C7));
  Styler->ApplyStyle(asCustom);
  Styler->ApplyStyle(static_cast<TAppearanceStyle>(10));
  // Neither ignored value resets the style, so the last one that was mapped stays.
  EXPECT_EQ(Styler->GetStyle(), psOffice2007Luna);
  Styler->SetStyle(psXP);  // psXP leaves the body font colour
  EXPECT_EQ(P->GetFont()->GetColor(), static_cast<TColor>(0x723708));
  Styler->ApplyStyle(asOffice2003Olive);
  EXPECT_EQ(Styler->GetStyle(), psOffice2003Olive);

  // While the form loads, the panel takes the settings only in its Loaded.
  auto* F2 = new TForm(Application);
  // Everything up to EndLoading stands for a form being read in. The styler already has its style,
  // yet the panel keeps clBtnFace until loading ends.
  F2->BeginLoading();
  auto* S2 = new TAdvPanelStyler(F2);
  S2->SetStyle(psOffice2003Silver);
  auto* P2 = new TAdvPanel(F2);
  P2->SetStyler(S2);
  EXPECT_EQ(P2->GetColor(), clBtnFace);
  F2->EndLoading();
  EXPECT_EQ(P2->GetColor(), static_cast<TColor>(0xECE2E1));
}

TEST(PanelSettings, AssignCopiesEverySetting) {
  TAdvPanelSettings A, B;
  A.SetBorderWidth(3);
  A.SetColorTo(clRed);
  // Color and Height are plain members without a setter, so Assign has to copy them along with the
  // properties.
  A.Color = clBlue;
  A.GetCaption()->SetColor(clLime);
  A.GetCaption()->SetText("Title");
  A.GetStatusBar()->SetColorTo(clAqua);
  A.GetFont()->SetColor(clMaroon);
  A.SetTextVAlign(tvaBottom);
  A.Height = 77;
  int Changes = 0;
  B.OnChange = [&](TObject*) { ++Changes; };
  B.Assign(&A);
  // The whole copy is announced once, however many settings it changes, so a listener doesn't
  // react to a half-copied state.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(B.GetBorderWidth(), 3);
  EXPECT_EQ(B.GetColorTo(), clRed);
  EXPECT_EQ(B.Color, clBlue);
  EXPECT_EQ(B.GetCaption()->GetColor(), clLime);
  EXPECT_EQ(B.GetCaption()->GetText(), "Title");
  EXPECT_EQ(B.GetStatusBar()->GetColorTo(), clAqua);
  EXPECT_EQ(B.GetFont()->GetColor(), clMaroon);
  EXPECT_EQ(B.GetTextVAlign(), tvaBottom);
  EXPECT_EQ(B.Height, 77);
  TStringList Other;
  // A source of an unrelated class is passed over without an exception. The status bar does the
  // same, whereas the caption throws EInvalidCast.
  EXPECT_NO_THROW(B.Assign(&Other));
}

TEST(PanelCaption, SetterRulesAndAssign) {
  TPanelCaption C;
  C.SetShadeLight(100);
  // The value 100 isn't stored as given; the property reads 200 afterwards.
  EXPECT_EQ(C.GetShadeLight(), 200);
  int Changes = 0, States = 0;
  C.OnChange = [&](TObject*) { ++Changes; };
  C.OnStateChange = [&](TObject*) { ++States; };
  C.SetVisible(false);
  C.SetVisible(false);
  EXPECT_EQ(States, 2);  // every assignment counts
  C.SetHeight(20);       // unchanged: no notification
  // The two assignments of Visible account for both changes, as each raises OnChange as well as
  // OnStateChange. Height drops a value it already has, so it adds none.
  EXPECT_EQ(Changes, 2);
  TStringList Other;
  EXPECT_THROW(C.Assign(&Other), EInvalidCast);
  TPanelStatusBar SB;
  EXPECT_NO_THROW(SB.Assign(&Other));
}

}  // namespace
