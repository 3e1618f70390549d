// Layout, drawing and hit-testing of mini-HTML text on a real canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "htmltext/MiniHtml.h"
#include "htmltext/MiniHtmlGrid.h"
#include "support/TestSupport.h"

namespace {

class MiniHtmlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp_ = std::make_unique<TBitmap>(400, 300);
    c_ = bmp_->GetCanvas();
    c_->GetBrush()->SetColor(clWhite);
    c_->FillRect(Rect(0, 0, 400, 300));
    c_->GetFont()->SetName("Arial");
    c_->GetFont()->SetHeight(-13);
    c_->GetFont()->SetColor(clBlack);
  }
  TMiniHtmlParams Params(const std::string& html, TRect bounds = Rect(0, 0, 400, 300)) {
    TMiniHtmlParams p;
    p.Canvas = c_;
    p.Html = html;
    p.Bounds = bounds;
    p.Cache = &cache_;
    p.PictureContainer = &container_;
    return p;
  }
  TMiniHtmlOutput Measure(const std::string& html, int width = 400) {
    TMiniHtmlOutput o;
    TMiniHtmlParams p = Params(html, Rect(0, 0, width, 300));
    p.MeasureOnly = true;
    MiniHtmlRender(p, TMiniHtmlVariant(), o);
    return o;
  }
  int Gh() { return c_->TextHeight("gh"); }
  int Width(const std::string& s) { return c_->TextWidth(s); }
  static bool Near(TColor A, TColor B) {
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    return std::abs(GetRValue(A) - GetRValue(B)) < 24 && std::abs(GetGValue(A) - GetGValue(B)) < 24 &&
           std::abs(GetBValue(A) - GetBValue(B)) < 24;
  }
  // Pixels of about colour C inside R (text is anti-aliased).
  int Count(TColor C, TRect R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (Near(c_->GetPixels(x, y), C)) ++n;
    return n;
  }
  // Leftmost column in R holding a pixel darker than mid grey; -1 when none.
  int FirstInk(TRect R) {
    for (int x = R.Left; x < R.Right; ++x)
      for (int y = R.Top; y < R.Bottom; ++y) {
        TColor p = c_->GetPixels(x, y);
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 128) return x;
      }
    return -1;
  }
  void LoadContainerPicture(const std::string& name, const std::string& fixture) {
    std::ifstream in(FixturePath("htmltext/" + fixture), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TPictureItem* item = container_.GetItems()->Add();
    item->Name = name;
    item->GetPicture()->LoadFromMemory(bytes.data(), bytes.size());
  }

  std::unique_ptr<TBitmap> bmp_;
  TCanvas* c_ = nullptr;
  THTMLPictureCache cache_;
  TPictureContainer container_;
};

}  // namespace

TEST_F(MiniHtmlFixture, ExtentsOfEmptyAndPlainText) {
  TMiniHtmlOutput o;
  bool hit = MiniHtmlRender(Params(""), TMiniHtmlVariant(), o);
  EXPECT_FALSE(hit);
  EXPECT_EQ(o.ExtentX, 0);
  EXPECT_EQ(o.ExtentY, Gh() + 2);
  EXPECT_EQ(Count(clBlack, Rect(0, 0, 400, 300)), 0);

  o = Measure("Hello");
  EXPECT_EQ(o.ExtentX, Width("Hello") + 2);
  EXPECT_EQ(o.ExtentY, Gh() + 2);
  o = Measure("one<br>two\r\nthree");
  EXPECT_EQ(o.ExtentY, 3 * Gh() + 2);
  EXPECT_EQ(o.PlainText, "one\rtwo\rthree");

  // Only lines that fit are laid out when painting.
  TMiniHtmlOutput clipped;
  MiniHtmlRender(Params("a<br>b<br>c<br>d", Rect(0, 0, 100, 2 * Gh() + 1)), TMiniHtmlVariant(), clipped);
  EXPECT_EQ(clipped.ExtentY, 2 * Gh() + 2);
  EXPECT_EQ(clipped.PlainText, "a\rb\r");
  TMiniHtmlOutput measured = Measure("a<br>b<br>c<br>d", 100);
  EXPECT_EQ(measured.ExtentY, 4 * Gh() + 2) << "measuring lays out every line";
}

TEST_F(MiniHtmlFixture, WrappingAndEllipsis) {
  std::string text = "alpha beta gamma";
  int wide = Width("alpha beta ") + 4;
  EXPECT_EQ(Measure(text, wide).ExtentY, 2 * Gh() + 2);
  EXPECT_EQ(Measure(text, 1000).ExtentY, Gh() + 2);
  // A single word wider than the rectangle stays whole on its own line.
  EXPECT_EQ(Measure("extraordinarily x", 30).ExtentY, 2 * Gh() + 2);

  TMiniHtmlParams p = Params(text, Rect(0, 0, wide, 100));
  p.WrapWords = false;
  TMiniHtmlOutput o;
  MiniHtmlRender(p, TMiniHtmlVariant(), o);
  EXPECT_EQ(o.ExtentY, Gh() + 2) << "no wrapping: one line";
  // The ellipsis keeps the drawing inside the rectangle.
  EXPECT_EQ(FirstInk(Rect(wide, 0, 400, 100)), -1);
  EXPECT_GT(Count(clBlack, Rect(0, 0, wide, 100)), 0);
}

TEST_F(MiniHtmlFixture, WordsCutByTagsStayTogether) {
  int narrow = Width("Hel") + 3;
  // Without the tag the word breaks nowhere either, but the cut word must not break at the tag.
  EXPECT_EQ(Measure("Hel<b>lo</b> world", narrow).ExtentY, 2 * Gh() + 2);
  EXPECT_EQ(Measure("<b>Application Problem</B> x").PlainText, "Application Problem x");
}

TEST_F(MiniHtmlFixture, AnchorsFocusHoverAndThePointedRectangle) {
  std::string html = "<a href=\"one\">first</a> and <a href=\"two\">second</a>";
  int firstW = Width("first");
  TMiniHtmlParams p = Params(html);
  p.NoPaint = true;
  p.PointX = 1 + firstW / 2;
  p.PointY = Gh() / 2;
  TMiniHtmlOutput o;
  o.PointedRect = Rect(-5, -5, -5, -5);
  EXPECT_TRUE(MiniHtmlRender(p, TMiniHtmlVariant(), o));
  EXPECT_EQ(o.LinkUnderPoint, "one");
  EXPECT_EQ(o.PointedLink, 1);
  EXPECT_EQ(o.LinkCount, 2);
  EXPECT_EQ(o.PointedRect.Left, 1);
  EXPECT_EQ(o.PointedRect.Top, 0);
  EXPECT_EQ(o.PointedRect.Right, 1 + firstW);
  EXPECT_EQ(o.PointedRect.Bottom, Gh());

  // Below the last line over the anchor's x: the link is named but the point is not over it.
  p.PointY = 3 * Gh();
  TMiniHtmlOutput below;
  below.LinkUnderPoint = "kept";
  EXPECT_FALSE(MiniHtmlRender(p, TMiniHtmlVariant(), below));
  EXPECT_EQ(below.LinkUnderPoint, "one");

  // Nothing under the point: in/out values stay as passed.
  p.PointX = 300;
  p.PointY = 5;
  TMiniHtmlOutput none;
  none.LinkUnderPoint = "kept";
  none.PointedRect = Rect(1, 2, 3, 4);
  EXPECT_FALSE(MiniHtmlRender(p, TMiniHtmlVariant(), none));
  EXPECT_EQ(none.LinkUnderPoint, "kept");
  EXPECT_EQ(none.PointedRect, Rect(1, 2, 3, 4));
  EXPECT_EQ(none.PointedLink, -1);

  // Focus 0 is the first anchor; hover 1 is the first anchor too.
  TMiniHtmlParams paint = Params(html);
  paint.FocusIndex = 0;
  paint.HoverIndex = 1;
  paint.HoverColor = clYellow;
  paint.HoverFontColor = clRed;
  TMiniHtmlOutput painted;
  MiniHtmlRender(paint, TMiniHtmlVariant(), painted);
  EXPECT_EQ(painted.FocusedLink, "one");
  EXPECT_GT(Count(clYellow, Rect(1, 0, 1 + firstW, Gh())), 10) << "hovered anchor on the hover colour";
  EXPECT_GT(Count(clRed, Rect(1, 0, 1 + firstW, Gh())), 3);
  int secondLeft = 1 + Width("first and ");
  EXPECT_EQ(Count(clYellow, Rect(secondLeft, 0, secondLeft + Width("second"), Gh())), 0);
  EXPECT_GT(Count(clBlue, Rect(secondLeft, 0, secondLeft + Width("second"), Gh())), 3) << "URLColor";
  EXPECT_EQ(Count(clBlue, Rect(1 + firstW, 0, secondLeft, Gh())), 0) << "colour back after the anchor";
}

TEST_F(MiniHtmlFixture, Entities) {
  EXPECT_EQ(Measure("a&amp;b").ExtentX, Width("a&b") + 2) << "&amp; shows one ampersand";
  EXPECT_EQ(Measure("Tom & Jerry").ExtentX, Width("Tom & Jerry") + 2) << "DT_NOPREFIX for \" & \"";
  EXPECT_EQ(Measure("&lt;b&gt;x").PlainText, "<b>x");
  EXPECT_EQ(Measure("&lt;b&gt;x").ExtentX, Width("<b>x") + 2) << "not read as a tag";
  EXPECT_EQ(Measure("5&euro; &copy;").PlainText, "5\u20AC \u00A9");
  EXPECT_EQ(Measure("<#FF0000> code").PlainText, "#FF0000 code");
  EXPECT_EQ(Measure("text<b never closed").PlainText, "text");
}

TEST_F(MiniHtmlFixture, FontColoursAndHighlight) {
  MiniHtmlRender(Params("<font color=\"clred\">RRRR</font> <font color=\"#00ff00\">GGGG</font> "
                        "<font color=\"unknown\">KKKK</font></hi>KK"),
                 TMiniHtmlVariant(), *std::make_unique<TMiniHtmlOutput>());
  bmp_->SaveToPNGFile(OutputPath("minihtml-colours.png"));
  int r = Width("RRRR"), g0 = 1 + Width("RRRR "), g1 = g0 + Width("GGGG");
  EXPECT_GT(Count(clRed, Rect(1, 0, 1 + r, Gh())), 5);
  EXPECT_GT(Count(clLime, Rect(g0, 0, g1, Gh())), 5) << "lower-case hex digits";
  EXPECT_EQ(Count(clRed, Rect(g0, 0, 400, Gh())), 0);
  EXPECT_GT(Count(clBlack, Rect(g1, 0, 400, Gh())), 5) << "unknown names and a stray </HI> give black";

  c_->GetBrush()->SetColor(clWhite);
  c_->FillRect(Rect(0, 0, 400, 300));
  TMiniHtmlOutput o;
  MiniHtmlRender(Params("<font bgcolor=\"clyellow\">on yellow</font> plain"), TMiniHtmlVariant(), o);
  EXPECT_GT(Count(clYellow, Rect(1, 0, 1 + Width("on yellow"), Gh())), 20);
  EXPECT_EQ(Count(clYellow, Rect(2 + Width("on yellow "), 0, 400, Gh())), 0) << "background restored";
  EXPECT_EQ(c_->GetBrush()->GetColor(), clWhite) << "brush colour restored after the call";
}

TEST_F(MiniHtmlFixture, IndentTag) {
  MiniHtmlRender(Params("ab<IND x=\"80\">cd<br>abcdefghijklmnop<ind x=\"20\">Z"), TMiniHtmlVariant(),
                 *std::make_unique<TMiniHtmlOutput>());
  EXPECT_EQ(FirstInk(Rect(1 + Width("ab") + 2, 0, 400, Gh())) >= 80, true);
  EXPECT_LT(FirstInk(Rect(1 + Width("ab") + 2, 0, 400, Gh())), 84);
  EXPECT_EQ(Measure("ab<IND x=\"80\">cd").ExtentX, 80 + Width("cd") + 2);
  EXPECT_EQ(Measure("ab<IND x=\"8a\">cd").ExtentX, Width("abcd") + 2) << "x must be a number";
  EXPECT_EQ(Measure("abcdefghijklmnopqrstuv<IND x=\"20\">cd").ExtentX, Width("abcdefghijklmnopqrstuvcd") + 2);
}

TEST_F(MiniHtmlFixture, SubscriptAndSuperscript) {
  int plain = Measure("x").ExtentY;
  TMiniHtmlOutput sub = Measure("H<sub>2</sub>O");
  EXPECT_GT(sub.ExtentY, plain);
  EXPECT_EQ(sub.ExtentY, plain + int(unsigned(Gh()) / 4));
  TMiniHtmlOutput both = Measure("x<sup>2</sup>y<sub>i</sub>");
  EXPECT_EQ(both.ExtentY, plain + 2 * int(unsigned(Gh()) / 4));
  // An unclosed subscript ends with its line.
  EXPECT_EQ(Measure("a<sub>b<br>c").ExtentY, 2 * Gh() + int(unsigned(Gh()) / 4) + 2);
}

TEST_F(MiniHtmlFixture, PicturesAndTheirSizes) {
  LoadContainerPicture("pic", "anim3.gif");
  EXPECT_EQ(Measure("<img src=\"pic\">").ExtentX, 20 + 2);
  EXPECT_EQ(Measure("<img src=\"PIC\" width=\"40\" height=\"30\">").ExtentY, 30 + 2);
  EXPECT_EQ(Measure("<img src=\"pic\" width=\"40\">").ExtentX, 20 + 2) << "one size alone is ignored";
  EXPECT_EQ(Measure("<img src=\"nothing\">x").ExtentX, Width("x") + 2) << "missing pictures take no room";
  EXPECT_EQ(Measure("<img src=\"pic\" wrap>").ExtentY, Gh() + 2) << "WRAP keeps the line height";
  // Too wide for what is left of the line: the picture starts the next line; alone on a line
  // narrower than itself it stays.
  std::string filler = "mmmmmmmm";
  int lineW = Width(filler) + 1 + 10;
  EXPECT_EQ(Measure(filler + "<img src=\"pic\">", lineW + 1).ExtentY, 2 * Gh() + 2);
  EXPECT_EQ(Measure(filler + "<img src=\"pic\">", lineW + 30).ExtentY, Gh() + 2);
  EXPECT_EQ(Measure("<img src=\"pic\">", 10).ExtentX, 20 + 2);
  EXPECT_EQ(Measure("<img src=\"pic\">", 10).ExtentY, Gh() + 2);

  // Addresses go through the cache: loaded once, kept empty on failure, never fetched.
  std::string file = "FILE://" + FixturePath("htmltext/anim3.gif");
  EXPECT_EQ(Measure("<img src=\"" + file + "\">").ExtentX, 22);
  EXPECT_EQ(Measure("<img src=\"" + file + "\">").ExtentX, 22);
  EXPECT_EQ(cache_.GetCount(), 1);
  EXPECT_EQ(Measure("<img src=\"https://example.invalid/x.gif\">x").ExtentX, Width("x") + 2);
  EXPECT_EQ(Measure("<img src=\"FILE:///no/such.gif\">").ExtentX, 0);
  EXPECT_EQ(cache_.GetCount(), 3);
  EXPECT_TRUE(cache_.PictureByAddress("https://example.invalid/x.gif")->GetEmpty());

  // Drawn at the pen position.
  MiniHtmlRender(Params("<img src=\"pic\">"), TMiniHtmlVariant(), *std::make_unique<TMiniHtmlOutput>());
  EXPECT_EQ(c_->GetPixels(5, 5), clRed);
  EXPECT_EQ(c_->GetPixels(25, 5), clWhite);
}

TEST_F(MiniHtmlFixture, BodyAndParagraphBackgrounds) {
  TMiniHtmlOutput o;
  MiniHtmlRender(Params("<body bgcolor=\"clyellow\">text", Rect(10, 10, 110, 60)), TMiniHtmlVariant(), o);
  EXPECT_EQ(c_->GetPixels(100, 55), clYellow);
  EXPECT_EQ(c_->GetPixels(150, 55), clWhite);

  SetUp();
  TMiniHtmlParams sel = Params("<body bgcolor=\"clyellow\">text", Rect(10, 10, 110, 60));
  sel.InSelection = true;
  MiniHtmlRender(sel, TMiniHtmlVariant(), o);
  EXPECT_EQ(c_->GetPixels(100, 55), clWhite) << "no body background in a selection";

  SetUp();
  MiniHtmlRender(Params("<p bgcolor=\"#0000FF\" bgcolorto=\"#FF0000\">gradient</p>after", Rect(0, 0, 200, 100)),
                 TMiniHtmlVariant(), o);
  TColor left = c_->GetPixels(0, 2), right = c_->GetPixels(199, 2);
  EXPECT_GT(GetBValue(left), 200);
  EXPECT_GT(GetRValue(right), 200);
  EXPECT_EQ(c_->GetPixels(150, Gh() + 8), clWhite) << "the background ends with </P>";

  SetUp();
  MiniHtmlRender(Params("<body bgcolor=\"clwhite\" bgcolorto=\"clblack\" dir=\"v\">x", Rect(0, 0, 50, 100)),
                 TMiniHtmlVariant(), o);
  EXPECT_GT(GetRValue(c_->GetPixels(40, 2)), GetRValue(c_->GetPixels(40, 97)) + 150) << "vertical gradient";
}

TEST_F(MiniHtmlFixture, ListBullets) {
  TMiniHtmlOutput o = Measure("<ul><li>one<li>two</ul>");
  EXPECT_EQ(o.ExtentY, 3 * Gh() + 2) << "<UL> ends its line; two items make two lines";
  EXPECT_EQ(o.ExtentX, 12 + Width("one") + 2);
  MiniHtmlRender(Params("<ul><li>one</li><li>two</ul>"), TMiniHtmlVariant(), o);
  // The bullet sits in the first 12 pixels of the item's line, the text after them.
  EXPECT_GE(FirstInk(Rect(0, Gh(), 400, 2 * Gh())), 1);
  EXPECT_LT(FirstInk(Rect(0, Gh(), 400, 2 * Gh())), 12);
  EXPECT_GE(FirstInk(Rect(12, Gh(), 400, 2 * Gh())), 12);
}

TEST_F(MiniHtmlFixture, ClosingAListGoesUpALevelOnTheSameLine) {
  EXPECT_EQ(Measure("<ul><li>a</li></ul>after").ExtentY, 3 * Gh() + 2);
  EXPECT_EQ(Measure("<u>x</ul>y").ExtentY, Gh() + 2) << "at level 0 it only ends the underline";
  // Nested: "one", then "two" a level deeper, then "three" back at the first level, then "tail"
  // outside the list on the line of the last </UL>.
  std::string nested = "<ul><li>one<ul><li>two</li></ul><li>three</li></ul>tail";
  EXPECT_EQ(Measure(nested).ExtentY, 5 * Gh() + 2);
  MiniHtmlRender(Params(nested), TMiniHtmlVariant(), *std::make_unique<TMiniHtmlOutput>());
  bmp_->SaveToPNGFile(OutputPath("minihtml-lists.png"));
  auto line = [&](int n) { return Rect(0, n * Gh(), 400, (n + 1) * Gh()); };
  EXPECT_EQ(FirstInk(line(0)), -1) << "<UL> ends the empty first line";
  // Level 1: bullet in the first 12 pixels, text after them; level 2 is 12 pixels further in.
  for (int n : {1, 3}) {
    EXPECT_GE(FirstInk(line(n)), 1) << n;
    EXPECT_LT(FirstInk(line(n)), 12) << n;
  }
  EXPECT_GE(FirstInk(line(2)), 13);
  EXPECT_LT(FirstInk(line(2)), 24);
  EXPECT_GE(FirstInk(Rect(24, 2 * Gh(), 400, 3 * Gh())), 25) << "second-level text";
  EXPECT_LE(FirstInk(line(4)), 2) << "the text after the list starts at the left";
  EXPECT_LT(FirstInk(Rect(0, 5 * Gh(), 400, 300)), 0) << "nothing below";
}

TEST_F(MiniHtmlFixture, RotatedTextRisesFromItsLine) {
  // Room above the line for the turned word.
  const int top = 120;
  std::string word = "Upward";
  int W = Width(word), x0 = 1 + Width("Base ");
  MiniHtmlRender(Params("Base <rot a=\"90\">" + word + "</rot>after", Rect(0, top, 400, 300)), TMiniHtmlVariant(),
                 *std::make_unique<TMiniHtmlOutput>());
  bmp_->SaveToPNGFile(OutputPath("minihtml-rotated.png"));
  // The turned word stands in a column about one line high wide at its pen position, reaching
  // about its own width above the line.
  TRect column = Rect(x0 - Gh(), top - W - 4, x0 + Gh(), top);
  EXPECT_GT(Count(clBlack, column), 20);
  int highest = -1;
  for (int y = column.Top; y < column.Bottom && highest < 0; ++y)
    if (FirstInk(Rect(column.Left, y, column.Right, y + 1)) >= 0) highest = y;
  EXPECT_NEAR(highest, top + Gh() - W, 6);
  // Nothing of it lies where the word would run flat; the text after it is flat again.
  EXPECT_EQ(FirstInk(Rect(x0 + Gh(), top, x0 + W - 2, top + Gh())), -1);
  EXPECT_GE(FirstInk(Rect(x0 + W - 2, top, 400, top + Gh())), x0 + W - 2);
  EXPECT_EQ(FirstInk(Rect(x0 + Gh(), 0, 400, top)), -1);
  EXPECT_EQ(c_->GetFont()->GetOrientation(), 0) << "the canvas font is left unturned";
  // Whole circles more turn the same way; an angle past the integers' range wraps safely.
  Integer kept = 0;
  bool has = false;
  for (auto [angle, orientation] : {std::pair{90, 900}, {450, 900}, {-90, -900}, {911111111, 710}, {-2147483647 - 1, -1280}}) {
    MiniHtmlSelectRotatedFont(c_, angle, kept, has);
    EXPECT_EQ(c_->GetFont()->GetOrientation(), orientation) << angle;
    MiniHtmlRestoreFont(c_, kept, has);
  }
  EXPECT_EQ(c_->GetFont()->GetOrientation(), 0);
}

TEST_F(MiniHtmlFixture, RotationAcrossALineBreakEndsAtItsClosingTag) {
  // Room above the lines for the turned words, and left of them for their ascent.
  const int left = 40, top = 120;
  const std::string text = "<rot a=\"90\">ab<br>cd</rot>flatword";
  const int lineH = Measure("x").ExtentY - 2;
  ASSERT_EQ(Measure(text).ExtentY, 2 * lineH + 2) << "laid out as two flat lines";
  MiniHtmlRender(Params(text, Rect(left, top, 400, 300)), TMiniHtmlVariant(), *std::make_unique<TMiniHtmlOutput>());
  bmp_->SaveToPNGFile(OutputPath("minihtml-rotated-break.png"));
  const int x0 = left + 1, line2 = top + lineH, x1 = x0 + Width("cd"), W = Width("flatword");
  // "ab" and "cd" stand up from their lines at the start.
  EXPECT_GT(Count(clBlack, Rect(x0 - Gh(), top - Width("ab") - 4, x0 + Gh() / 2, top + lineH)), 10);
  EXPECT_GT(Count(clBlack, Rect(x0 - Gh(), line2 - Width("cd") - 4, x0 + Gh() / 2, line2 + lineH)), 10);
  // The word after </ROT> runs flat along the second line; nothing right of the turned column
  // stands above it.
  EXPECT_GT(Count(clBlack, Rect(x1 + 4, line2, x1 + W, line2 + lineH)), 20);
  EXPECT_EQ(FirstInk(Rect(x0 + Gh() / 2, 0, 400, line2)), -1);
  EXPECT_EQ(c_->GetFont()->GetOrientation(), 0);
}

TEST_F(MiniHtmlFixture, ALargerFontCarriedToTheNextLineSetsItsBands) {
  std::string big = "<font size=\"24\">";
  int H = Measure(big + "a").ExtentY - 2;
  ASSERT_GT(H, Gh() + 4);
  std::string text = big + "a<br>b<br>c<br>d";
  ASSERT_EQ(Measure(text).ExtentY, 4 * H + 2);
  // The third line would end below the bottom by more than a small "gh": it is not laid out.
  TMiniHtmlOutput o;
  MiniHtmlRender(Params(text, Rect(0, 0, 200, 2 * H + Gh() + 1)), TMiniHtmlVariant(), o);
  EXPECT_EQ(o.ExtentY, 2 * H + 2);
  // A point just below the top of the large anchor text on the second line is over it.
  TMiniHtmlParams p = Params(big + "x<br><a href=\"t\">link</a>");
  p.NoPaint = true;
  p.PointX = 4;
  p.PointY = H + 3;
  TMiniHtmlOutput hit;
  EXPECT_TRUE(MiniHtmlRender(p, TMiniHtmlVariant(), hit));
  EXPECT_EQ(hit.LinkUnderPoint, "t");
}

TEST_F(MiniHtmlFixture, DrawMiniHtmlTakesItsParameterList) {
  std::string link, plain, focused;
  int ex = 0, ey = 0, count = 0, pointed = 0;
  TRect pr;
  bool hit = DrawMiniHtml(c_, "<b>Application Problem</B><br><br><a href=\"x\">go</a>", Rect(0, 0, 300, 200),
                          nullptr, 2, 2 * Gh() + 3, -1, -1, 1, false, false, false, false, true, true, true, 1.0,
                          clBlue, clNone, clNone, clGray, link, plain, focused, ex, ey, count, pointed, pr,
                          &cache_, &container_, 0);
  EXPECT_TRUE(hit);
  EXPECT_EQ(link, "x");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ey, 3 * Gh() + 2);
  EXPECT_EQ(plain, "Application Problem\r\rgo");
}

TEST_F(MiniHtmlFixture, RendersAPageOfMixedMarkup) {
  LoadContainerPicture("logo", "anim3.gif");
  bmp_->SetSize(420, 260);
  c_->GetBrush()->SetColor(clWhite);
  c_->FillRect(Rect(0, 0, 420, 260));
  std::string page =
      "<font face=\"Arial\" size=\"4\"><b>Mini-HTML page</b></font><br>"
      "Plain, <b>bold</b>, <i>italic</i>, <u>underlined</u>, <s>struck</s> and "
      "<font color=\"clred\">red</font>, <font color=\"#008000\">green</font>, "
      "<font bgcolor=\"clyellow\">marked</font> text with H<sub>2</sub>O and x<sup>2</sup>.<br>"
      "<p bgcolor=\"#A0C0FF\" bgcolorto=\"#FFFFFF\">A paragraph on a gradient</p>"
      "<ul><li>first item<li>second item with <a href=\"one\">a link</a> in hover<li>"
      "third: <img src=\"logo\"> a picture</ul>"
      "<shad>Shadowed</shad>, <e>errror</e> underline &amp; entities &euro; &copy;<hr>"
      "<p align=\"center\">centred <a href=\"two\">second link</a></p>";
  TMiniHtmlParams p = Params(page, Rect(4, 4, 416, 256));
  p.HoverIndex = 1;
  p.HoverColor = clInfoBk;
  p.HoverFontColor = clRed;
  p.FocusIndex = 1;
  p.LineGap = 2;
  TMiniHtmlOutput o;
  MiniHtmlRender(p, TMiniHtmlVariant(), o);
  bmp_->SaveToPNGFile(OutputPath("minihtml-page.png"));
  EXPECT_EQ(o.LinkCount, 2);
  EXPECT_EQ(o.FocusedLink, "two");
  EXPECT_GT(Count(clRed, Rect(0, 0, 420, 260)), 20);
  EXPECT_GT(Count(clYellow, Rect(0, 0, 420, 260)), 20);
}

// Long words are cut into pieces too, far from any entity, and in the grid's form a "<#" takes
// its ">" from a later piece: wherever the pieces fall, every line comes out as if the whole
// text had been prepared first, in both forms, and a word passed over where it cannot show still
// reaches the plain text whole.
TEST_F(MiniHtmlFixture, PiecesCutInsideLongWordsShowAsIfPreparedWhole) {
  const TMiniHtmlVariant Grid = GridMiniHtmlVariant(), Panel;
  for (const TMiniHtmlVariant* Form : {&Panel, &Grid})
    for (size_t Shift = 0; Shift < 24; Shift += 5) {
      std::string T = "<#c " + std::string(3000 + Shift, 'w') + "&amp;amp;quot;" + std::string(2100, 'v') +
                      "<b>x</b>" + std::string(4000, 'y') + "\xC3\xA9" + std::string(2500, 'e') + "\r\nz " +
                      (Form->UnescapeEveryHash ? "<<#q>> " : "") + std::string(2200 - Shift, 'u') + "&euro;&lt;" +
                      std::string(3000, 'k') + (Form->UnescapeEveryHash ? " end<#" : " end");
      const std::string Whole = MiniHtmlLineBreaksToBr(
          MiniHtmlUnescapeHash(MiniHtmlReplaceEntities(T, Form->SingleAmpersand), Form->UnescapeEveryHash), true);
      ASSERT_EQ(Whole.find("<#"), std::string::npos);
      for (bool Wrap : {true, false})
        for (bool MeasureOnly : {true, false}) {
          SCOPED_TRACE(std::string(Form == &Grid ? "grid" : "panel") + (Wrap ? ", wrapping" : "") +
                       (MeasureOnly ? ", measuring" : "") + ", shift " + std::to_string(Shift));
          auto Run = [&](const std::string& Html) {
            TMiniHtmlOutput O;
            TMiniHtmlParams P = Params(Html, Rect(0, 0, 300, 200000));
            P.WrapWords = Wrap;
            P.MeasureOnly = MeasureOnly;
            P.NoPaint = !MeasureOnly;
            MiniHtmlRender(P, *Form, O);
            return O;
          };
          const TMiniHtmlOutput A = Run(T), B = Run(Whole);
          EXPECT_EQ(A.PlainText, B.PlainText);
          EXPECT_NE(A.PlainText.find(std::string(4000, 'y')), std::string::npos);
          EXPECT_EQ(A.ExtentX, B.ExtentX);
          EXPECT_EQ(A.ExtentY, B.ExtentY);
        }
    }
}

namespace {

// A long text of every kind of content, and the same text prepared by hand (entities, line
// breaks; its one "<#" unescaped).
struct LongHtmlText {
  std::string text, prepared;
  LongHtmlText() {
    text = "<#FF0000> starts it. ";
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    for (int i = 0; text.size() < 40000; ++i) {
      switch (i % 7) {
        case 0: text += "Word <b>bold</b> &amp;quot; ten&euro; a &lt; b &nbsp;x\r\n"; break;
        case 1: text += "<a href=\"u" + std::to_string(i) + "\">link " + std::to_string(i) + "</a> "; break;
        case 2: text += "a > b and 3<4 stay text, <font color=\"clred\">red</font> "; break;
        case 3: for (int k = 0; k < 40; ++k) text += words; break;        // a long stretch without tags
        case 4: text += std::string(2500, 'w') + " "; break;               // one word longer than a piece
        case 5: text += "line\rbreaks\nand\r\nmore <i>it</i>alic "; break;
        default: text += words + "<br>"; break;
      }
    }
    prepared = MiniHtmlLineBreaksToBr(MiniHtmlReplaceEntities(text), true);
    EXPECT_EQ(prepared.find("<#"), 0u);
    prepared.erase(0, 1);
    prepared.erase(prepared.find('>'), 1);
  }
};
const LongHtmlText& LongText() {
  static const LongHtmlText t;
  return t;
}

// Wrapping and not wrapping are tests of their own, so that they run side by side.
class MiniHtmlLongText : public MiniHtmlFixture, public ::testing::WithParamInterface<bool> {};

}  // namespace

// A long text is prepared piece by piece as its lines reach it: every line must come out as if
// the whole text had been prepared first. The same text prepared by hand cuts its pieces
// elsewhere, so the two must agree line for line.
TEST_P(MiniHtmlLongText, ALongTextPreparedAsItsLinesReachItShowsAsIfPreparedWhole) {
  const std::string& text = LongText().text;
  const std::string& prepared = LongText().prepared;
  ASSERT_EQ(prepared.find("#"), 0u);
  {
    const bool wrap = GetParam();
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    auto run = [&](const std::string& html, bool measureOnly) {
      TMiniHtmlOutput o;
      TMiniHtmlParams p = Params(html, Rect(0, 0, 400, measureOnly ? 300 : 200000));
      p.WrapWords = wrap;
      p.MeasureOnly = measureOnly;
      p.NoPaint = !measureOnly;
      p.PointX = 30;
      p.PointY = 3000;
      MiniHtmlRender(p, TMiniHtmlVariant(), o);
      return o;
    };
    for (bool measureOnly : {true, false}) {
      TMiniHtmlOutput a = run(text, measureOnly), b = run(prepared, measureOnly);
      EXPECT_EQ(a.PlainText, b.PlainText);
      EXPECT_GT(a.PlainText.size(), 30000u);
      EXPECT_EQ(a.ExtentX, b.ExtentX);
      EXPECT_EQ(a.ExtentY, b.ExtentY);
      EXPECT_EQ(a.LinkCount, b.LinkCount);
      EXPECT_EQ(a.LinkUnderPoint, b.LinkUnderPoint);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MiniHtmlFixture, MiniHtmlLongText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return std::string(I.param ? "Wrapping" : "NotWrapping"); });

// Wherever the pieces fall in a text dense with entities, line breaks and tags, it shows as if
// prepared whole.
TEST_P(MiniHtmlLongText, ADenseTextPreparedAsItsLinesReachItShowsAsIfPreparedWhole) {
  const std::string dense = "a&amp;b &euro;\r\n<b>x</b>&quot;y ";
  for (size_t shift = 0; shift < dense.size(); ++shift) {
    std::string t = std::string(shift, 'z') + " ";
    while (t.size() < 5000) t += dense;
    std::string p = MiniHtmlLineBreaksToBr(MiniHtmlReplaceEntities(t), true);
    {
      const bool wrap = GetParam();
      TMiniHtmlOutput a, b;
      TMiniHtmlParams pa = Params(t), pb = Params(p);
      pa.WrapWords = pb.WrapWords = wrap;
      pa.MeasureOnly = pb.MeasureOnly = true;
      MiniHtmlRender(pa, TMiniHtmlVariant(), a);
      MiniHtmlRender(pb, TMiniHtmlVariant(), b);
      ASSERT_EQ(a.PlainText, b.PlainText) << "shift " << shift << (wrap ? ", wrapping" : "");
      ASSERT_EQ(a.ExtentY, b.ExtentY) << "shift " << shift << (wrap ? ", wrapping" : "");
    }
  }
}

// The same long text drawn: the first lines look the same both ways; and an unescaped "<#" takes
// a ">" along.
TEST_F(MiniHtmlFixture, ALongTextPreparedAsItsLinesReachItShowsAsIfPreparedWhole) {
  const std::string& text = LongText().text;
  const std::string& prepared = LongText().prepared;
  // Unescaping the first "<#" takes away the first ">" after it, so a later tag runs on to a ">"
  // far after it; and in the grid's form every "<#" goes, each taking a ">" along.
  std::string many;
  while (many.size() < 3000) many += "word ";
  const std::string hashes = "<#00 " + many + "<b> " + many + "<i>x</i> end";
  auto measure = [&](const std::string& html, const TMiniHtmlVariant& form) {
    TMiniHtmlOutput o;
    TMiniHtmlParams p = Params(html);
    p.MeasureOnly = true;
    MiniHtmlRender(p, form, o);
    return o;
  };
  std::string whole = hashes;
  whole.erase(0, 1);
  whole.erase(whole.find('>'), 1);
  EXPECT_EQ(measure(hashes, TMiniHtmlVariant()).PlainText, measure(whole, TMiniHtmlVariant()).PlainText);
  EXPECT_NE(measure(hashes, TMiniHtmlVariant()).PlainText.find(" end"), std::string::npos);
  const std::string chain = many + "<<#a> " + many + "x> " + many;
  const std::string chainWhole = many + "#a " + many + "x " + many;
  EXPECT_EQ(measure(chain, GridMiniHtmlVariant()).PlainText, measure(chainWhole, GridMiniHtmlVariant()).PlainText);
  // Drawn into the window, the first lines look the same both ways.
  auto paint = [&](const std::string& html) {
    c_->GetBrush()->SetColor(clWhite);
    c_->FillRect(Rect(0, 0, 400, 300));
    TMiniHtmlOutput o;
    MiniHtmlRender(Params(html), TMiniHtmlVariant(), o);
    std::vector<TColor> px;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) px.push_back(c_->GetPixels(x, y));
    return px;
  };
  std::vector<TColor> a = paint(text);
  EXPECT_EQ(a, paint(prepared));
  EXPECT_LT(Count(clWhite, Rect(0, 0, 400, 300)), 400 * 300 * 95 / 100) << "the text is drawn";
}
