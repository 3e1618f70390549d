// The HTML static text on a form: auto size, anchors by keyboard and mouse, links, the timer and
// the frame drawn on every repaint.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <iterator>

#include "htmltext/HTMLText.h"
#include "htmltext/PictureContainer.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Shell.h"
#include "support/TestSupport.h"

namespace {

// Gives each test a fresh form holding one HTML text of known place, size, font and colour.
// SetHtml changes the markup and pumps, so the text has been painted before a test looks at it;
// Pixel then reads back what was drawn, and Screen turns a place in the text into the screen
// position that the simulated mouse input takes. A test that invalidates or sends input itself has
// to call Pump before it checks the result.
class StaticText : public ::testing::Test {
 protected:
  // The application is reset before the clock is switched and the form is made, so no window of an
  // earlier test takes part. The white background matters later: InkBox is called with clWhite and
  // counts all other colours as text.
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 400, 200);
    Form->SetColor(clBtnFace);
    Text = new THTMLStaticText(Form);
    Text->SetParent(Form);
    Text->SetBounds(10, 10, 300, 60);
    Text->GetFont()->SetName("Tahoma");
    Text->GetFont()->SetHeight(-12);
    Text->SetColor(clWhite);
    Form->Show();
    Pump();
  }
  void TearDown() override { ResetApplication(); }
  // Messages go first because their handlers may invalidate a window; the update after them then
  // paints that too.
  static void Pump() {
    Application->ProcessMessages();
    UpdateAllWindows();
  }
  void SetHtml(const std::string& html) {
    Text->GetHTMLText()->SetText(html);
    Pump();
  }
  // X and Y are client coordinates of the text and are not checked, so they must lie inside the
  // captured surface. Each call captures the window anew and releases the surface before it
  // returns.
  TColor Pixel(int X, int Y) {
    cairo_surface_t* S = CaptureWindowSurface(Text->GetHandle());
    // Cairo requires a flush before the pixels of a surface are read directly, or pending drawing
    // could be missed.
    cairo_surface_flush(S);
    // The stride counts bytes and may include padding, so it is added to the byte pointer before
    // the cast to 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S));
    uint32_t v = row[X] & 0xFFFFFF;
    cairo_surface_destroy(S);
    // The surface keeps red in bits 16 to 23, while a TColor keeps it in the low byte. 0x8CC0B1
    // therefore comes back as RGB(140, 192, 177).
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  TPoint Screen(int X, int Y) { return Text->ClientToScreen({X, Y}); }

  TForm* Form = nullptr;
  THTMLStaticText* Text = nullptr;
};

// Three anchors, so the focus index runs from 0 to 2 and a wrap at either end can be told from a
// plain step.
const char* const kThree = R"(<a href="one">One</a> and <a href="two">Two</a> and <a href="three">Three</a>)";

}  // namespace

TEST_F(StaticText, AutoSizeFollowsTheText) {
  int calls = 0;
  // The checks inside the handler require that the control already has its new size when the event
  // arrives.
  Text->OnNewSize = [&](TObject*, Integer W, Integer H) {
    ++calls;
    EXPECT_EQ(W, Text->GetWidth());
    EXPECT_EQ(H, Text->GetHeight());
  };
  Text->SetAutoSizing(true);
  // The two breaks make three lines, the middle one empty, which is where the 3 * gh below comes
  // from. The tags differ in case on purpose of the check: <b> is closed by </B>.
  SetHtml("<b>Application Problem</B><br><br>There is a problem which is unexpected.");
  // The bitmap only lends a canvas: with the text's own font it measures a line without touching
  // the window.
  TBitmap m(1, 1);
  m.GetCanvas()->GetFont()->Assign(Text->GetFont());
  int gh = m.GetCanvas()->TextHeight("gh");
  EXPECT_EQ(Text->GetLastTextHeight(), 3 * gh + 2);
  EXPECT_EQ(Text->GetHeight(), Text->GetLastTextHeight() + 6);
  EXPECT_EQ(Text->GetWidth(), 300) << "vertical sizing keeps the width";
  EXPECT_EQ(calls, 1);
  Text->Invalidate();
  Pump();
  EXPECT_EQ(calls, 1) << "the same text changes nothing";

  // Under alClient the parent sets the size. The shorter text that follows would shrink the
  // control if auto sizing still acted, and the count staying at 1 shows that the resize by
  // alignment is not reported either.
  Text->SetAlign(alClient);
  int h = Text->GetHeight(), w = Text->GetWidth();
  SetHtml("one line");
  EXPECT_EQ(Text->GetHeight(), h);
  EXPECT_EQ(Text->GetWidth(), w);
  EXPECT_EQ(calls, 1);
}

TEST_F(StaticText, ArrowKeysMoveTheFocusAnchor) {
  std::vector<std::string> pressed;
  Text->OnAnchorKeypress = [&](TObject*, const std::string& A) { pressed.push_back(A); };
  Text->SetTabStop(true);
  SetHtml("no anchors");
  Text->SetFocus();
  Pump();
  EXPECT_EQ(Text->GetFocusAnchorIndex(), 0) << "focus starts on the first anchor";
  // With no anchors the last index is 0 - 1 = -1, so a Left that wraps from 0 ends on "none", and
  // Right steps from there back to 0.
  Text->Perform(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(Text->GetFocusAnchorIndex(), -1);
  Text->Perform(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Text->GetFocusAnchorIndex(), 0);

  SetHtml(kThree);  // a new text resets the anchors
  EXPECT_EQ(Text->GetFocusAnchorIndex(), -1);
  Text->Perform(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Text->GetFocusAnchorIndex(), 0);
  Text->Perform(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(Text->GetFocusAnchorIndex(), 2) << "from the first, Left wraps to the third";
  EXPECT_EQ(Text->GetFocusAnchorHref(), "three");
  // Down moves like Right: from 2, the last of three, it wraps to 0. That leaves the focus on
  // "one", which the Enter below must report.
  Text->Perform(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Text->GetFocusAnchorIndex(), 0);
  // Answering 1 claims the arrow key for the control; otherwise the form would use it to move the
  // focus to another control.
  EXPECT_EQ(Text->Perform(CM_WANTSPECIALKEY, VK_UP), 1);
  char enter = 13;
  Text->Perform(WM_CHAR, enter);
  Pump();
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], "one");

  // Without focus no focus anchor is drawn, and Enter with none reports an empty anchor.
  SetHtml("plain");
  // The new text has put the index back to -1, yet the handler is still called, so a handler must
  // be ready for an empty string.
  Text->Perform(WM_CHAR, enter);
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[1], "");
}

TEST_F(StaticText, AnchorsUnderTheMouse) {
  std::vector<std::string> clicks, enters, exits;
  Text->OnAnchorClick = [&](TObject*, const std::string& A) { clicks.push_back(A); };
  Text->OnAnchorEnter = [&](TObject*, const std::string& A) { enters.push_back(A); };
  Text->OnAnchorExit = [&](TObject*, const std::string& A) { exits.push_back(A); };
  SetHtml(R"(<a href="local">Here</a> <a href="mailto:a@b.org">Mail</a> <a href="file:///etc/passwd">File</a>)");
  TBitmap m(1, 1);
  m.GetCanvas()->GetFont()->Assign(Text->GetFont());
  // Half a line down is the middle of the only line. Each x below is the width of the text before
  // the word plus a few pixels, which lands inside the word.
  int y = m.GetCanvas()->TextHeight("gh") / 2;
  int mailX = 1 + m.GetCanvas()->TextWidth("Here ") + 5;
  int fileX = 1 + m.GetCanvas()->TextWidth("Here Mail ") + 5;
  // The recorder has to exist before the clicks, since the links they open are read from its
  // Opened list.
  TLinkRecorder links;
  TRect hover;
  EXPECT_EQ(Text->AnchorAt(5, y, hover), "local");
  // AnchorAt also updates the hover index. That index counts from 1, unlike the focus index, where
  // the first anchor is 0.
  EXPECT_EQ(Text->GetHoverAnchorIndex(), 1);
  EXPECT_EQ(Text->AnchorAt(mailX, 40, hover), "") << "below the text";

  InputMouseMove(Screen(5, y));
  Pump();
  EXPECT_EQ(Text->GetCursor(), crHandPoint);
  ASSERT_FALSE(enters.empty());
  EXPECT_EQ(enters.back(), "local");
  InputMouseDown(mbLeft, Screen(5, y));
  InputMouseUp(mbLeft, Screen(5, y));
  Pump();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], "local");

  // Neither click may reach OnAnchorClick. The mail link is handed on to be opened, while the file
  // link ends in neither list.
  InputMouseDown(mbLeft, Screen(mailX, y));
  InputMouseUp(mbLeft, Screen(mailX, y));
  InputMouseDown(mbLeft, Screen(fileX, y));
  InputMouseUp(mbLeft, Screen(fileX, y));
  Pump();
  EXPECT_EQ(clicks.size(), 1u) << "links are opened, not clicked";
  ASSERT_EQ(links.Opened.size(), 1u) << "only http, https and mailto are opened";
  EXPECT_EQ(links.Opened[0], "mailto:a@b.org");

  // This point is below the line and to the right of the words. The exit event then carries an
  // empty string and not the anchor that was left.
  InputMouseMove(Screen(250, 45));
  Pump();
  EXPECT_EQ(Text->GetCursor(), crDefault);
  ASSERT_FALSE(exits.empty());
  EXPECT_EQ(exits.back(), "");
}

TEST_F(StaticText, TimerRunsOnlyWhileNeeded) {
  // The blink tag alone does not start the timer; EnableBlink is needed too.
  SetHtml("<BlInK>now</blink> you see it");
  EXPECT_FALSE(Text->TimerRunning());
  Text->SetMiniScroll(true);
  EXPECT_FALSE(Text->TimerRunning()) << "mini scroll alone does not start it";
  Text->SetMiniScroll(false);
  Text->SetEnableBlink(true);
  EXPECT_TRUE(Text->TimerRunning());
  bool phase = Text->GetBlinkPhase();
  // The phase turns on the fifth tick. 450 ms in all is still short of it and 550 ms is past it,
  // which fits ticks of 100 ms.
  AdvanceTestClock(450);
  EXPECT_EQ(Text->GetBlinkPhase(), phase);
  AdvanceTestClock(100);
  EXPECT_NE(Text->GetBlinkPhase(), phase) << "every fifth tick toggles";
  // Auto scroll goes on before blinking goes off, so the timer has a reason to run at every moment
  // and must not be stopped by the blink setter.
  Text->SetAutoScroll(true);
  Text->SetEnableBlink(false);
  EXPECT_TRUE(Text->TimerRunning()) << "auto scroll still needs it";
  Text->SetAutoScroll(false);
  EXPECT_FALSE(Text->TimerRunning());
  Text->SetEnableBlink(true);
  Text->SetEnableBlink(false);
  EXPECT_FALSE(Text->TimerRunning());
  EXPECT_FALSE(Text->GetBlinkPhase());
  Text->SetEnableBlink(true);
  EXPECT_TRUE(Text->TimerRunning()) << "a stopped timer starts again";

  // Form loading: Loaded starts it for mini scroll too.
  auto* T2 = new THTMLStaticText(Form);
  // Loading has to begin before the property is set. The handle is made during loading as well, so
  // the first check shows that neither the property nor the window starts the timer before
  // EndLoading.
  T2->BeginLoading();
  T2->SetParent(Form);
  T2->SetMiniScroll(true);
  T2->GetHandle();
  EXPECT_FALSE(T2->TimerRunning());
  T2->EndLoading();
  EXPECT_TRUE(T2->TimerRunning());
}

TEST_F(StaticText, EveryRepaintDrawsTheFrameInTheControlColours) {
  Text->SetColor(RGB(140, 192, 177));
  Text->SetBevelOuter(bvRaised);
  Text->SetBevelWidth(2);
  SetHtml("<a href=\"x\">link</a>");
  // (150, 50) is clear of the link and the bevel and shows the plain background; x = 0 lies on the
  // raised bevel's light left edge. The last check uses x = 299, the final column of a width of
  // 300, for its dark right edge.
  TColor face = Pixel(150, 50), edge = Pixel(0, 30);
  EXPECT_EQ(face, RGB(140, 192, 177));
  EXPECT_EQ(edge, ColorToRGB(clBtnHighlight));
  // A repaint from the mouse or keyboard shows the same frame and background.
  Text->DrawContent(false);
  EXPECT_EQ(Pixel(150, 50), face);
  EXPECT_EQ(Pixel(0, 30), edge);
  EXPECT_EQ(Pixel(299, 30), ColorToRGB(clBtnShadow));
}

TEST_F(StaticText, PictureOfAHoveredAnchor) {
  Text->SetHover(true);
  Text->SetHoverColor(RGB(255, 240, 160));
  Text->SetHoverFontColor(clRed);
  Text->SetBevelOuter(bvLowered);
  Text->SetColor(RGB(240, 246, 255));
  Text->SetShadowColor(RGB(200, 200, 200));
  SetHtml(R"(<b>Application Problem</b><br>Read the <a href="https://example.org/help">help pages</a> or )"
          R"(<a href="mailto:support@example.org">write to us</a>. <shad>Shadowed</shad> text.)");
  TBitmap m(1, 1);
  m.GetCanvas()->GetFont()->Assign(Text->GetFont());
  int gh = m.GetCanvas()->TextHeight("gh");
  // Ten pixels into "help pages", and one and a half lines down from a top margin of 2, so in the
  // middle of the second line.
  TPoint p{2 + m.GetCanvas()->TextWidth("Read the ") + 10, 2 + gh + gh / 2};
  InputMouseMove(Screen(p.X, p.Y));
  Pump();
  EXPECT_EQ(Text->GetHoverAnchorIndex(), 1);
  EXPECT_EQ(Text->GetCursor(), crHandPoint);
  // One pixel below the top of the second line, to meet the hover background and not a stroke of
  // the letters.
  EXPECT_EQ(Pixel(p.X, 2 + gh + 1), RGB(255, 240, 160)) << "the hovered anchor's background";
  ASSERT_TRUE(SaveWindowToPNG(Text->GetHandle(), OutputPath("statictext.png")));
}

namespace {

// A picture for the container, Left its left half's colour and Right its right half's.
void AddPicture(TPictureContainer* Container, const std::string& Name, int W, int H, TColor Left, TColor Right) {
  TBitmap b(W, H);
  b.GetCanvas()->GetBrush()->SetColor(Left);
  // Rounding up gives the middle column of an odd width to the left. A width of 1 is thus all
  // Left, and the right rectangle is empty; a width of 8 splits 4 and 4.
  b.GetCanvas()->FillRect(Rect(0, 0, (W + 1) / 2, H));
  b.GetCanvas()->GetBrush()->SetColor(Right);
  b.GetCanvas()->FillRect(Rect((W + 1) / 2, 0, W, H));
  const std::string path = OutputPath("body-" + Name + ".png");
  b.SaveToPNGFile(path);
  // The picture goes through a PNG file because the item loads encoded bytes. Binary mode keeps
  // them unchanged.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TPictureItem* item = Container->GetItems()->Add();
  // The name is what the BACKGROUND, BGTOPLEFT and BGTOPRIGHT attributes refer to.
  item->Name = Name;
  item->GetPicture()->LoadFromMemory(bytes.data(), bytes.size());
}

}  // namespace

// The body's tiled background, with its top-left and top-right pictures over it.
TEST_F(StaticText, BodyBackgroundAndCornerPictures) {
  auto* Pictures = new TPictureContainer(Form);
  AddPicture(Pictures, "tile", 8, 8, RGB(0, 0, 200), RGB(250, 220, 0));
  AddPicture(Pictures, "tl", 12, 10, RGB(200, 0, 0), RGB(200, 0, 0));
  AddPicture(Pictures, "tr", 14, 6, RGB(0, 160, 0), RGB(0, 160, 0));
  Text->SetPictureContainer(Pictures);
  // The body holds just a space, so no letters cover the pixels checked below.
  SetHtml(R"(<BODY BACKGROUND="tile" BGTOPLEFT="tl" BGTOPRIGHT="tr"> </BODY>)");
  ASSERT_TRUE(SaveWindowToPNG(Text->GetHandle(), OutputPath("statictext-body.png")));
  const int W = Text->GetWidth(), H = Text->GetHeight();
  // The tiles, from the body's top left, repeat every 8 pixels across and down.
  EXPECT_EQ(Pixel(17, 40), RGB(0, 0, 200));
  // 17 % 8 = 1 is in the blue left half of a tile and 21 % 8 = 5 in the yellow right half. Row 40
  // is well below both corner pictures.
  EXPECT_EQ(Pixel(21, 40), RGB(250, 220, 0));
  // The start of a tile close to the right edge. For a width of 300 it is 290 / 8 * 8 = 288, so
  // columns 289 and 293 are read, both inside the text.
  const int X = (W - 10) / 8 * 8;
  EXPECT_EQ(Pixel(X + 1, H - 1), RGB(0, 0, 200));
  EXPECT_EQ(Pixel(X + 5, H - 1), RGB(250, 220, 0));
  // Top left: 12 x 10 of red.
  EXPECT_EQ(Pixel(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(Pixel(11, 9), RGB(200, 0, 0));
  // Column 12 is the first past the picture, and 12 % 8 = 4 begins the yellow half.
  EXPECT_EQ(Pixel(12, 2), RGB(250, 220, 0)) << "the tile beside it";
  EXPECT_EQ(Pixel(2, 10), RGB(0, 0, 200)) << "the tile below it";
  // Top right: 14 x 6 of green, ending at the body's right edge.
  EXPECT_EQ(Pixel(W - 1, 0), RGB(0, 160, 0));
  // W - 14 is the picture's first column and 5 its last row; the two checks after it step one
  // pixel outside, to the left and below.
  EXPECT_EQ(Pixel(W - 14, 5), RGB(0, 160, 0));
  EXPECT_NE(Pixel(W - 15, 2), RGB(0, 160, 0));
  EXPECT_NE(Pixel(W - 1, 6), RGB(0, 160, 0));
}

// An auto-sizing text lays its body out far wider and taller than itself: a 1 x 1 tile still
// fills only what shows, in one ordinary paint, however it sizes.
TEST_F(StaticText, AutoSizingTextTilesOnlyWhatShows) {
  auto* Pictures = new TPictureContainer(Form);
  AddPicture(Pictures, "dot", 1, 1, RGB(30, 120, 90), RGB(30, 120, 90));
  Text->SetPictureContainer(Pictures);
  Text->SetAutoSizeType(asBoth);
  Text->SetAutoSizing(true);
  SetHtml(R"(<BODY BACKGROUND="dot">Some text</BODY>)");
  EXPECT_LT(Text->GetWidth(), 300) << "sized to the text";
  // The last pixel of the last row: tiling that stopped short of the final size would show here
  // first.
  EXPECT_EQ(Pixel(Text->GetWidth() - 1, Text->GetHeight() - 1), RGB(30, 120, 90));
  EXPECT_EQ(Pixel(0, 0), RGB(30, 120, 90));
  // This paint starts with the size already settled, unlike the one in which the control was
  // resized.
  Text->Invalidate();
  Pump();
  EXPECT_EQ(Pixel(1, Text->GetHeight() - 2), RGB(30, 120, 90));
}

// A small tile of six colours fills the whole body as one pattern: every pixel is the tile's
// pixel at its place from the body's top left, also after a repaint of a part that starts
// inside a tile.
TEST_F(StaticText, ASmallTileRepeatsFromTheBodysTopLeft) {
  // Indexed by row, then column. All six colours differ, so a pattern shifted by a single pixel
  // across or down is wrong everywhere.
  const TColor Tile[2][3] = {{RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220)},
                             {RGB(250, 220, 0), RGB(0, 200, 200), RGB(120, 0, 120)}};
  TBitmap b(3, 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) b.GetCanvas()->SetPixels(X, Y, Tile[Y][X]);
  const std::string path = OutputPath("body-six.png");
  b.SaveToPNGFile(path);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto* Pictures = new TPictureContainer(Form);
  TPictureItem* item = Pictures->GetItems()->Add();
  item->Name = "six";
  item->GetPicture()->LoadFromMemory(bytes.data(), bytes.size());
  Text->SetPictureContainer(Pictures);
  SetHtml(R"(<BODY BACKGROUND="six"> </BODY>)");
  // Wrong pixels are counted and reported once; a failure over 300 x 60 could otherwise print
  // 18,000 messages.
  auto Check = [&](const TRect& R, const char* What) {
    int Wrong = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (Pixel(X, Y) != Tile[Y % 2][X % 3]) ++Wrong;
    EXPECT_EQ(Wrong, 0) << What;
  };
  Check(Rect(0, 0, Text->GetWidth(), Text->GetHeight()), "the whole text");
  // A part that starts in the middle of a tile repaints with the same tiles.
  TRect Part = Rect(7, 5, 101, 33);
  // The part starts at 7 % 3 = 1 and 5 % 2 = 1, so its first pixel must be Tile[1][1]. Tiles laid
  // from the part's own corner would put Tile[0][0] there.
  InvalidateRect(Text->GetHandle(), &Part, false);
  Pump();
  ASSERT_TRUE(SaveWindowToPNG(Text->GetHandle(), OutputPath("statictext-six.png")));
  Check(Part, "the repainted part");
}

namespace {

// The box of the pixels that differ from Background in a captured window; empty when none.
TRect InkBox(HWND W, TColor Background) {
  cairo_surface_t* S = CaptureWindowSurface(W);
  cairo_surface_flush(S);
  const int Width = cairo_image_surface_get_width(S), Height = cairo_image_surface_get_height(S);
  const uint32_t Back = ColorToRGB(Background);
  // Swaps red and blue to match the surface: RGB(240, 246, 255) is 0xFFF6F0 as a TColor and
  // 0xF0F6FF here.
  const uint32_t BackRGB = ((Back & 0xFF) << 16) | (Back & 0xFF00) | ((Back >> 16) & 0xFF);
  // The box starts inside out, so the first differing pixel sets all four sides. Right and Bottom
  // are exclusive: a lone pixel at (5, 7) gives 5, 7, 6, 8. A Right still at -1 means that nothing
  // differed.
  TRect Box{Width, Height, -1, -1};
  for (int Y = 0; Y < Height; ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S));
    for (int X = 0; X < Width; ++X)
      if ((Row[X] & 0xFFFFFF) != BackRGB) {
        Box.Left = std::min(Box.Left, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Right = std::max(Box.Right, X + 1);
        Box.Bottom = std::max(Box.Bottom, Y + 1);
      }
  }
  cairo_surface_destroy(S);
  return Box.Right < 0 ? TRect{} : Box;
}

}  // namespace

// An auto-sizing text, in every alignment across and down: it is measured as if it had all the
// room it needs, then sized, and drawn where its own area puts it, so the text shows inside the
// control at its alignment, and its anchor is found where it is drawn.
TEST_F(StaticText, EveryAlignmentOfAnAutoSizingTextShowsWhereItsAnchorIs) {
  struct TAcross {
    const char* Name;
    const char* Align;
  };
  const TAcross Across[] = {{"left", "left"}, {"centre", "center"}, {"right", "right"}};
  const struct {
    const char* Name;
    HTMLText::TVAlignment V;
  } Down[] = {{"top", HTMLText::tvaTop}, {"centre", HTMLText::tvaCenter}, {"bottom", HTMLText::tvaBottom}};
  const struct {
    const char* Name;
    TAutoSizeType Type;
  } Sizing[] = {{"vertical", asVertical}, {"horizontal", asHorizontal}, {"both", asBoth}};
  for (const auto& Z : Sizing)
    for (const auto& A : Across)
      for (const auto& V : Down) {
        SCOPED_TRACE(std::string(Z.Name) + " sizing, " + A.Name + " across, " + V.Name + " down");
        // Auto sizing is off while the bounds, type and alignment are set, so each case starts
        // from 300 x 60 and not from the size the case before it left.
        Text->SetAutoSizing(false);
        Text->SetBounds(10, 10, 300, 60);
        Text->SetAutoSizeType(Z.Type);
        Text->SetVAlignment(V.V);
        Text->SetAutoSizing(true);
        SetHtml(std::string("<P align=\"") + A.Align + "\"><a href=\"go\">Anchor</a></P>");
        Text->Invalidate();
        Pump();
        const int W = Text->GetWidth(), H = Text->GetHeight();
        const TRect Ink = InkBox(Text->GetHandle(), clWhite);
        EXPECT_GT(Ink.Width(), 0) << "nothing shows";
        // An empty box has no margins and no middle, so the remaining checks would say nothing.
        if (Ink.Width() <= 0) continue;
        EXPECT_GE(Ink.Left, 0);
        EXPECT_GE(Ink.Top, 0);
        EXPECT_LE(Ink.Right, W);
        EXPECT_LE(Ink.Bottom, H);
        // Where the size stayed, the text keeps its place in it.
        const int L = Ink.Left, R = W - Ink.Right, T = Ink.Top, B = H - Ink.Bottom;
        // Vertical sizing keeps the width, so only here does the alignment across leave room
        // beside the text. L, R, T and B are the gaps between the text and the control's edges.
        if (Z.Type == asVertical) {
          EXPECT_EQ(W, 300);
          // Align is a char pointer; making one side a std::string compares the letters and not
          // the addresses.
          if (A.Align == std::string("left")) {
            EXPECT_LT(L, 10);
          }
          if (A.Align == std::string("center")) {
            // The slack allows for an odd pixel left over and for the blank edges of the letters.
            EXPECT_LE(std::abs(L - R), 3) << L << " " << R;
          }
          if (A.Align == std::string("right")) {
            EXPECT_LT(R, 10);
          }
        } else {
          EXPECT_LT(W, 150) << "sized to the text";
        }
        // The same for the height: it stays 60 here, and the alignment down decides which gap is
        // small.
        if (Z.Type == asHorizontal) {
          EXPECT_EQ(H, 60);
          if (V.V == HTMLText::tvaTop) {
            EXPECT_LT(T, 10);
          }
          if (V.V == HTMLText::tvaCenter) {
            EXPECT_LE(std::abs(T - B), 3) << T << " " << B;
          }
          if (V.V == HTMLText::tvaBottom) {
            EXPECT_LT(B, 10);
          }
        } else {
          EXPECT_LT(H, 40) << "sized to the text";
        }
        // Saves four pictures: centred across, middle and bottom, for each sizing that leaves one
        // direction free.
        if (A.Align == std::string("center") && V.V != HTMLText::tvaTop && Z.Type != asBoth) {
          ASSERT_TRUE(SaveWindowToPNG(Text->GetHandle(), OutputPath(std::string("statictext-autosize-") + Z.Name +
                                                                    "-centre-" + V.Name + ".png")));
        }
        // The anchor is where it shows, and nowhere else.
        TRect Hover;
        EXPECT_EQ(Text->AnchorAt((Ink.Left + Ink.Right) / 2, (Ink.Top + Ink.Bottom) / 2, Hover), "go");
        if (Z.Type == asVertical) {
          // Picks the side without text. Right-aligned text starts past 150 of 300, so x = 2 is
          // tried; left and centred text start before it, so x = 297 is.
          const int Away = Ink.Left > W / 2 ? 2 : W - 3;
          EXPECT_EQ(Text->AnchorAt(Away, (Ink.Top + Ink.Bottom) / 2, Hover), "");
        }
        if (Z.Type == asHorizontal) {
          // The same choice down: bottom-aligned text starts below 30 of 60 and is tested at y =
          // 2, the others at y = 57.
          const int Away = Ink.Top > H / 2 ? 2 : H - 3;
          EXPECT_EQ(Text->AnchorAt((Ink.Left + Ink.Right) / 2, Away, Hover), "");
        }
      }
}
