// The grid's form of the engine: embedded controls, HREF/TITLE anchors, the no-wrap truncation
// and the grid's text preparation, on a real canvas.
#include <gtest/gtest.h>

#include <cstdlib>

#include "htmltext/MiniHtmlGrid.h"
#include "support/TestSupport.h"

namespace {

// Runs DrawMiniHtml on a 420 by 200 bitmap and checks both the values it returns and the pixels it
// leaves. A test passes a cell text to Draw, or to HitTest for a call without painting, and gets
// the reference parameters back in a TGridCall. Painted results are read from the canvas with
// Count or Dark. Calls within one test share the canvas, so Clear must come between two paintings
// that are compared.
struct TGridCall {
  bool Result = false;
  // "keep" tells a link that the call left alone from one it set to an empty string.
  std::string LinkUnderPoint = "keep", PlainText, FocusedLink, LinkTitle, ControlID, ControlValue, ControlType;
  Integer ExtentX = 0, ExtentY = 0, LinkCount = 0, PointedLink = 0;
  TRect PointedRect, ControlRect;
};

class GridHtml : public ::testing::Test {
 protected:
  // The bitmap comes first because c_ points into it, and Clear needs c_. Expected sizes are
  // measured with this same font, so it has to be set before a test computes them.
  void SetUp() override {
    bmp_ = std::make_unique<TBitmap>(420, 200);
    c_ = bmp_->GetCanvas();
    Clear();
    c_->GetFont()->SetName("Arial");
    c_->GetFont()->SetHeight(-13);
    c_->GetFont()->SetColor(clBlack);
  }
  void Clear() {
    c_->GetBrush()->SetColor(clWhite);
    c_->FillRect(Rect(0, 0, 420, 200));
  }
  struct TOpts {
    TRect Bounds = Rect(0, 0, 420, 200);
    // The default point lies outside the bounds, so a plain Draw has nothing under it.
    int X = -1, Y = -1;
    bool NoPaint = false, MeasureOnly = false, Wrap = true, ControlDown = false;
    std::string ControlID;
  };
  TGridCall Draw(const std::string& html, const TOpts& o) {
    TGridCall r;
    // ControlID goes both ways: it carries the wanted ID in and the found one out, so it must be
    // set before the call.
    r.ControlID = o.ControlID;
    r.Result = DrawMiniHtml(c_, html, o.Bounds, nullptr, o.X, o.Y, -1, -1, 1, o.NoPaint, o.MeasureOnly, false, false,
                            true, true, o.Wrap, o.ControlDown, 1.0, clBlue, clNone, clNone, clGray, r.LinkUnderPoint,
                            r.PlainText, r.FocusedLink, r.LinkTitle, r.ExtentX, r.ExtentY, r.LinkCount, r.PointedLink,
                            r.PointedRect, r.ControlRect, r.ControlID, r.ControlValue, r.ControlType, &cache_, nullptr,
                            nullptr);
    return r;
  }
  TGridCall Draw(const std::string& html) { return Draw(html, TOpts()); }
  // With NoPaint set, pixels of an earlier Draw stay as they are. Tests that look a control up by
  // ID alone pass a point such as (400, 150), away from the text.
  TGridCall HitTest(const std::string& html, int x, int y, const std::string& id = std::string()) {
    TOpts o;
    o.X = x;
    o.Y = y;
    o.NoPaint = true;
    o.ControlID = id;
    return Draw(html, o);
  }
  int Gh() { return c_->TextHeight("gh"); }
  static bool Near(TColor A, TColor B, int tol = 40) {
    // System colours hold an index instead of channels, so both sides are converted before they
    // are compared. Each channel must differ by less than tol: at 40, a difference of 39 matches
    // and 40 does not.
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    return std::abs(GetRValue(A) - GetRValue(B)) < tol && std::abs(GetGValue(A) - GetGValue(B)) < tol &&
           std::abs(GetBValue(A) - GetBValue(B)) < tol;
  }
  int Count(TColor C, TRect R, int tol = 40) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (Near(c_->GetPixels(x, y), C, tol)) ++n;
    return n;
  }
  int Dark(TRect R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        TColor p = ColorToRGB(c_->GetPixels(x, y));
        // A grey of 66 per channel sums to 198 and counts, one of 67 sums to 201 and does not.
        // Pure blue sums to 255, so link text is not taken for ink.
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 200) ++n;
      }
    return n;
  }

  std::unique_ptr<TBitmap> bmp_;
  // Borrowed from bmp_, which owns it.
  TCanvas* c_ = nullptr;
  THTMLPictureCache cache_;
};

const char* const kCheck = R"(<CONTROL TYPE="CHECK" ID="c1" VALUE="true" WIDTH="16">)";

}  // namespace

TEST_F(GridHtml, CheckBoxDrawsCheckedAndReportsItself) {
  TGridCall d = Draw(std::string("ab") + kCheck + "cd");
  int x0 = c_->TextWidth("ab") + 1;  // the line starts 1 pixel in
  // A window of 9 by 11 pixels inside the box, measured up from the bottom of the line so that it
  // follows the font's height.
  int checkedInk = Dark(Rect(x0 + 4, d.ExtentY - 13, x0 + 13, d.ExtentY - 2));
  EXPECT_EQ(d.ExtentX, c_->TextWidth("ab") + 16 + c_->TextWidth("cd"));
  EXPECT_EQ(d.ExtentY, std::max(Gh(), 16));
  Clear();
  // Only the value differs from the first cell, so the layout is the same and the window can be
  // reused.
  Draw(R"(ab<CONTROL TYPE="CHECK" ID="c1" VALUE="no" WIDTH="16">cd)");
  // The margin of 4 keeps a few stray pixels from passing for a mark.
  EXPECT_GT(checkedInk, Dark(Rect(x0 + 4, d.ExtentY - 13, x0 + 13, d.ExtentY - 2)) + 4) << "the check mark";

  TGridCall h = HitTest(std::string("ab") + kCheck + "cd", x0 + 8, d.ExtentY - 6);
  EXPECT_TRUE(h.Result);
  // A control reports this fixed word in place of an HREF.
  EXPECT_EQ(h.LinkUnderPoint, "ctrl");
  EXPECT_EQ(h.ControlID, "c1");
  EXPECT_EQ(h.ControlType, "CHECK");
  EXPECT_EQ(h.ControlValue, "true");
  EXPECT_EQ(h.ControlRect, Rect(x0, 0, x0 + 16, 16));

  // The point is over "ab" and the ID matches nothing, so neither way of finding a control
  // succeeds.
  TGridCall miss = HitTest(std::string("ab") + kCheck + "cd", 2, 5, "nothere");
  EXPECT_FALSE(miss.Result);
  EXPECT_EQ(miss.LinkUnderPoint, "keep");
  EXPECT_EQ(miss.ControlRect, Rect(0, 0, 0, 0));
  EXPECT_EQ(miss.ControlID, "nothere") << "a locate call leaves an ID that names no control as it was";
}

// A width beyond any screen keeps the control's box a box: its right edge after its left.
TEST_F(GridHtml, AHugeControlWidthIsBounded) {
  // The two ends of the 32-bit range and a plain large number. Adding the first to the pen
  // position after "ab" would pass the end of an Integer, and the second is negative.
  for (const char* W : {"2147483647", "-2147483648", "99999"}) {
    const std::string cell = std::string(R"(ab<CONTROL TYPE="EDIT" ID="e1" VALUE="one" WIDTH=")") + W + R"(">cd)";
    TGridCall d = Draw(cell);
    EXPECT_GE(d.ExtentX, 0) << W;
    TGridCall h = HitTest(cell, 400, 150, "e1");
    EXPECT_TRUE(h.Result) << W;
    EXPECT_GE(h.ControlRect.Right, h.ControlRect.Left) << W;
    EXPECT_GE(h.ControlRect.Left, 0) << W;
  }
  TGridCall img = Draw(R"(<IMG SRC="idx:0" WIDTH="2147483647" HEIGHT="2147483647">x)");
  EXPECT_GE(img.ExtentX, 0);
}

TEST_F(GridHtml, LocatesControlsByID) {
  const std::string cell = R"(<CONTROL TYPE="EDIT" ID="e1" VALUE="one" WIDTH="60"> <CONTROL TYPE="EDIT" ID="e2" )"
                           R"(VALUE="t&amp;o" WIDTH="70">)";
  int space = c_->TextWidth(" ");
  TGridCall e2 = HitTest(cell, 400, 150, "e2");
  EXPECT_TRUE(e2.Result);
  // The line starts at 1, then come e1's 60 pixels and the blank. With a blank of 4 pixels, e2
  // runs from 65 to 135. An edit box is 6 pixels higher than the text.
  EXPECT_EQ(e2.ControlRect, Rect(1 + 60 + space, 0, 1 + 60 + space + 70, Gh() + 6));
  EXPECT_EQ(e2.ControlValue, "t&o");
  EXPECT_EQ(e2.ControlType, "EDIT");
  // The point over e1 while e2 is named: the later one in the text wins.
  TGridCall both = HitTest(cell, 10, 5, "e2");
  EXPECT_EQ(both.ControlID, "e2");
  // No control is called "zz", so the point decides: x = 10 lies within e1, which runs from 1 to
  // 61.
  TGridCall first = HitTest(cell, 10, 5, "zz");
  EXPECT_EQ(first.ControlID, "e1");
  // A control without an ID is "under the point" of a locate call with an empty ID.
  TGridCall anon = HitTest(R"(x <CONTROL TYPE="BUTTON" VALUE="Go" WIDTH="40">)", 400, 150, "");
  EXPECT_TRUE(anon.Result);
  EXPECT_EQ(anon.ControlType, "BUTTON");
  // A painting call never keeps an incoming ID.
  TOpts paint;
  paint.ControlID = "e2";
  EXPECT_EQ(Draw(cell, paint).ControlID, "");
}

TEST_F(GridHtml, ControlBoxSizes) {
  // A button is hit-tested and raises its line as 18 pixels; a combo as 25; no WIDTH: no room.
  EXPECT_EQ(Draw(R"(x<CONTROL TYPE="BUTTON" ID="b" VALUE="Go" WIDTH="40">)").ExtentY, std::max(Gh(), 18));
  EXPECT_EQ(Draw(R"(x<CONTROL TYPE="COMBO" ID="b" VALUE="Go" WIDTH="40">)").ExtentY, 25);
  TGridCall none = Draw(R"(x<CONTROL TYPE="EDIT" ID="n" VALUE="zzz">y)");
  EXPECT_EQ(none.ExtentX, c_->TextWidth("xy"));
  EXPECT_EQ(none.ExtentY, Gh());
  // A WIDTH that is no number takes the box of the control before it.
  TGridCall kept = Draw(R"(<CONTROL TYPE="EDIT" ID="a" WIDTH="50"><CONTROL TYPE="EDIT" ID="b" WIDTH="5x">)");
  // The second box takes over the 50 of the first: 50 + 50 = 100.
  EXPECT_EQ(kept.ExtentX, 100);
  // Row 17 is the last one of an 18 pixel box that starts at 0, so a lower box would be missed.
  TGridCall b = HitTest(R"(x<CONTROL TYPE="BUTTON" ID="b" VALUE="Go" WIDTH="40">)", 20, 17);
  EXPECT_EQ(b.ControlID, "b");
  EXPECT_EQ(b.ControlRect.Height(), 18);
  // A control that does not fit after other text starts the next line.
  TOpts narrow;
  narrow.Bounds = Rect(0, 0, 60, 200);
  // The text line is Gh() high and the line of the moved edit box Gh() + 6.
  EXPECT_EQ(Draw(R"(abcd <CONTROL TYPE="EDIT" ID="a" WIDTH="50">)", narrow).ExtentY, Gh() + Gh() + 6);
}

TEST_F(GridHtml, ValuesDrawAsStored) {
  std::string cell = R"(<CONTROL TYPE="EDIT" ID="e" VALUE="" WIDTH="120">)";
  // The setter escapes the ampersand and quotes, which would otherwise end the VALUE attribute
  // early. The rest of the test needs the stored value, hence ASSERT.
  ASSERT_TRUE(MiniHtmlSetControlValue(cell, "e", "Tom & \"J\""));
  TGridCall h = HitTest(cell, 10, 5);
  EXPECT_EQ(h.ControlValue, "Tom & \"J\"");
  Draw(cell);
  // The value drawn equals the same text drawn without prefix processing.
  TBitmap ref(420, 200);
  TCanvas* rc = ref.GetCanvas();
  rc->GetBrush()->SetColor(clWhite);
  rc->FillRect(Rect(0, 0, 420, 200));
  rc->GetFont()->Assign(c_->GetFont());
  // The box starts at (1, 0) and its text is expected 2 pixels further right and 4 further down.
  TRect r{1 + 2, 0 + 4, 1 + 120, Gh() + 6};
  // Without DT_NOPREFIX, DrawText would take the ampersand as a mark to underline the next
  // character.
  DrawText(rc, "Tom & \"J\"", -1, &r, DT_NOPREFIX);
  int diff = 0;
  // Only the area of the text is compared, since the reference has no box border. The box ends at
  // 121, well right of column 110.
  for (int y = 4; y < Gh() + 4; ++y)
    for (int x = 3; x < 110; ++x)
      if (!Near(c_->GetPixels(x, y), rc->GetPixels(x, y), 60)) ++diff;
  EXPECT_LT(diff, 5);
  // A password shows stars, not the value.
  Clear();
  TGridCall pw = Draw(R"(<CONTROL TYPE="PASSWORD" ID="p" VALUE="secret" WIDTH="120">)");
  (void)pw;
  // The window stops at 118, short of the box's right edge at 121, so the border is not counted.
  EXPECT_EQ(Count(clBlack, Rect(60, 2, 118, Gh() + 4), 80), 0) << "six stars stay at the left";
}

TEST_F(GridHtml, AnchorsByHrefAndTitle) {
  const std::string html = R"(<a href="u1" title="T1">one</a> <A TITLE="T2" HREF="u2">two</A> <a>three</a>)";
  int oneX = 1 + c_->TextWidth("o");
  TGridCall h = HitTest(html, oneX, Gh() / 2);
  EXPECT_TRUE(h.Result);
  EXPECT_EQ(h.LinkUnderPoint, "u1");
  EXPECT_EQ(h.LinkTitle, "T2") << "the last title read, wherever the point is";
  // The anchor without HREF is counted too.
  EXPECT_EQ(h.LinkCount, 3);
  int threeX = 1 + c_->TextWidth("one two ") + 4;
  TGridCall none = HitTest(html, threeX, Gh() / 2);
  EXPECT_FALSE(none.Result) << "an anchor without HREF reports nothing";
  EXPECT_EQ(none.LinkUnderPoint, "keep");
  // ... but is drawn as a link.
  TOpts all;
  Draw(html, all);
  // Anti-aliased strokes are blue mixed with white, so a wide tolerance is needed to find enough
  // of them.
  EXPECT_GT(Count(clBlue, Rect(threeX - 4, 0, threeX + c_->TextWidth("three"), Gh() + 2), 90), 10);
}

TEST_F(GridHtml, TextPreparation) {
  EXPECT_EQ(Draw("a &amp; b").PlainText, "a & b") << "one ampersand, no prefix processing";
  EXPECT_EQ(Draw("Tom & Jerry").PlainText, "Tom & Jerry");
  // Each "<#" loses its "<" and takes the next ">" with it, so "<#FF0000>" becomes "#FF0000".
  EXPECT_EQ(Draw("<#FF0000> and <#00FF00>").PlainText, "#FF0000 and #00FF00") << "every <# is unescaped";
  EXPECT_EQ(Draw(R"(<OFS x="100">a)").ExtentX, c_->TextWidth("a")) << "no offset tag";
  TGridCall empty = Draw("");
  EXPECT_EQ(empty.ExtentY, Gh());
  EXPECT_EQ(empty.ExtentX, 0);
}

TEST_F(GridHtml, NoWrapTruncation) {
  TOpts o;
  o.Wrap = false;
  // Room for "a long" and the 1 pixel the line starts in, so "text" cannot fit.
  o.Bounds = Rect(0, 0, c_->TextWidth("a long") + 1, 200);
  TGridCall cut = Draw("a <b>long text</b><br>more", o);
  EXPECT_EQ(cut.ExtentY, Gh()) << "one line; the rest of the text is dropped";
  EXPECT_EQ(cut.PlainText.find("more"), std::string::npos);
  // The same words without the bold tags: here the line after the break is kept.
  TGridCall both = Draw("a long text<br>more", o);
  EXPECT_EQ(both.ExtentY, 2 * Gh());
  EXPECT_NE(both.PlainText.find("more"), std::string::npos);
  // Wrapping keeps all of it.
  o.Wrap = true;
  // The words before the break need at least two lines and "more" takes another.
  EXPECT_GT(Draw("a <b>long text</b><br>more", o).ExtentY, 2 * Gh());
}

TEST_F(GridHtml, PictureOfEveryControl) {
  bmp_->SetSize(300, 200);
  Clear();
  const std::string cell =
      R"(Edit <CONTROL TYPE="EDIT" ID="e" VALUE="text &amp; more" WIDTH="110"><br>)"
      R"(Password <CONTROL TYPE="PASSWORD" ID="p" VALUE="secret" WIDTH="90"><br>)"
      R"(Mask <CONTROL TYPE="MASK" ID="m" VALUE="12-34" WIDTH="60" PROP="00-00"><br>)"
      R"(Combo <CONTROL TYPE="COMBO" ID="c" VALUE="Second" WIDTH="110"><br>)"
      R"(<CONTROL TYPE="CHECK" ID="k1" VALUE="TRUE" WIDTH="16">checked <CONTROL TYPE="CHECK" ID="k2" VALUE="" WIDTH="16">not )"
      R"(<CONTROL TYPE="RADIO" ID="r1" VALUE="true" WIDTH="16">on <CONTROL TYPE="RADIO" ID="r2" VALUE="false" WIDTH="16">off<br>)"
      R"(<CONTROL TYPE="BUTTON" ID="b1" VALUE="Apply" WIDTH="70"> <CONTROL TYPE="BUTTON" ID="b2" VALUE="Pressed" WIDTH="70">)";
  TOpts o;
  o.Bounds = Rect(4, 4, 296, 196);
  o.ControlDown = true;
  o.X = 110;
  o.Y = 4 + 0;  // set below once the line of the buttons is known
  // Finds the second button by its ID first, because its place depends on the font and on the
  // lines above.
  TGridCall probe = HitTest(cell, 0, 0, "b2");
  // The probe used bounds starting at (0, 0) and the painting starts at (4, 4), so 4 is added to
  // each coordinate. The 10 and 8 put the point inside the button, which ControlDown then applies
  // to.
  o.X = probe.ControlRect.Left + 10 + 4;
  o.Y = probe.ControlRect.Top + 8 + 4;
  TGridCall d = Draw(cell, o);
  // Six lines, some of them made higher by their controls.
  EXPECT_GT(d.ExtentY, 6 * Gh());
  bmp_->SaveToPNGFile(OutputPath("htmlgrid-controls.png"));
}
