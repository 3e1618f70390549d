// Values written in mini-HTML that ask for sizes and positions no screen has: each is bounded
// where it is read, the text around it still draws, and nothing of it reaches beyond the bounds
// it was given.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "htmltext/MiniHtml.h"
#include "htmltext/MiniHtmlGrid.h"
#include "support/TestSupport.h"

namespace {

bool Dark(TColor P) { return GetRValue(P) + GetGValue(P) + GetBValue(P) < 3 * 160; }

int CountDark(TCanvas* C, TRect R) {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (Dark(C->GetPixels(x, y))) ++n;
  return n;
}

std::unique_ptr<TBitmap> WhiteBitmap(int W, int H) {
  auto b = std::make_unique<TBitmap>(W, H);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, W, H));
  c->GetFont()->SetName("Arial");
  c->GetFont()->SetHeight(-13);
  c->GetFont()->SetColor(clBlack);
  return b;
}

void Render(TCanvas* C, const std::string& Html, TRect Bounds, bool Grid = false) {
  TMiniHtmlParams p;
  p.Canvas = C;
  p.Html = Html;
  p.Bounds = Bounds;
  TMiniHtmlOutput o;
  MiniHtmlRender(p, Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant(), o);
}

void SavePicture(TBitmap* B, const std::string& Name) {
  std::filesystem::create_directories(OutputPath(""));
  B->SaveToPNGFile(OutputPath(Name));
}

}  // namespace

// A font size no font can take, once painted, must not stop later text of any weight from
// drawing: sizes are bounded where they are set, and a font that fails is not kept.
TEST(MiniHtmlBounds, HugeFontSizeLeavesLaterTextDrawing) {
  for (const char* Html : {"<B></B><FONT size=\"100000\">A</FONT>", "<FONT size=\"2147483647\">A</FONT>",
                           "<FONT size=\"-2147483648\">A</FONT>"}) {
    SCOPED_TRACE(Html);
    auto Poison = WhiteBitmap(200, 60);
    Render(Poison->GetCanvas(), Html, Rect(0, 0, 200, 60));
    Render(Poison->GetCanvas(), Html, Rect(0, 0, 200, 60), true);
    for (bool Bold : {false, true}) {
      auto After = WhiteBitmap(200, 40);
      TCanvas* c = After->GetCanvas();
      if (Bold) c->GetFont()->SetStyle(TFontStyles{fsBold});
      c->TextOut(4, 4, "Normal text");
      SavePicture(After.get(), Bold ? "minihtml_after_huge_font_bold.png" : "minihtml_after_huge_font.png");
      EXPECT_GT(CountDark(c, Rect(0, 0, 200, 40)), 30) << (Bold ? "bold" : "normal weight");
      EXPECT_GT(c->TextWidth("Normal text"), 20);
    }
  }
}

// The font's own setters keep the size where a font can be made.
TEST(MiniHtmlBounds, FontSizeBoundedWhereItIsSet) {
  TFont f;
  for (Integer Size : {100000, INT_MAX, INT_MIN, -100000}) {
    SCOPED_TRACE(Size);
    f.SetSize(Size);
    EXPECT_LE(std::abs(f.GetHeight()), 32767);
    f.SetHeight(Size);
    EXPECT_LE(std::abs(f.GetHeight()), 32767);
  }
  f.SetSize(10);
  EXPECT_EQ(f.GetSize(), 10);
  f.SetHeight(-13);
  EXPECT_EQ(f.GetHeight(), -13);
}

// A word longer than the line can show draws as the part that can show: the same pixels for any
// length past that, the whole word in the plain text, and an extent past the rectangle.
TEST(MiniHtmlBounds, LongWordDrawsWhatShows) {
  for (bool Grid : {false, true})
    for (bool Wrap : {true, false}) {
      SCOPED_TRACE(std::string(Grid ? "grid" : "panel") + (Wrap ? ", wrapped" : ", single line"));
      std::unique_ptr<TBitmap> Shown[2];
      const size_t Lengths[2] = {400, 200000};
      for (int K = 0; K < 2; ++K) {
        Shown[K] = WhiteBitmap(200, 60);
        TMiniHtmlParams p;
        p.Canvas = Shown[K]->GetCanvas();
        p.Html = "<b>go</b> " + std::string(Lengths[K], 'w') + " &lt;end&gt;";
        p.Bounds = Rect(10, 10, 110, 50);
        p.WrapWords = Wrap;
        TMiniHtmlOutput o;
        MiniHtmlRender(p, Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant(), o);
        // The lines below the rectangle are not laid out; the word is whole in the plain text.
        const std::string Word = "go " + std::string(Lengths[K], 'w');
        EXPECT_TRUE(o.PlainText.compare(0, Word.size(), Word) == 0) << "the plain text holds " << o.PlainText.size()
                                                                     << " bytes";
        EXPECT_GT(o.ExtentX, 100);
      }
      SavePicture(Shown[1].get(), std::string("minihtml_long_word") + (Grid ? "_grid" : "") + (Wrap ? "_wrap" : "") + ".png");
      int Differ = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
          if (Shown[0]->GetCanvas()->GetPixels(x, y) != Shown[1]->GetCanvas()->GetPixels(x, y)) ++Differ;
      EXPECT_EQ(Differ, 0);
      EXPECT_GT(CountDark(Shown[1]->GetCanvas(), Rect(10, 10, 110, 50)), 30);
    }
}

// Indents and offsets written as any whole number lay out without overflow, and what they push
// past the rectangle is not drawn.
TEST(MiniHtmlBounds, IndentsAndOffsetsAreBounded) {
  for (const char* Html : {"<ind x=\"2147483647\">WWW", "WW<ind x=\"2147483600\">WW<ind x=\"2147483647\">WW",
                           "<ofs x=\"-2147483648\">WWW", "<ofs x=\"2147483647\">WWW</ofs><br>WWW",
                           "<p indent=\"2147483647\">WWW</p>", "<p indent=\"-2147483648\">WWW",
                           "<ul><li>a<ind x=\"2147483647\">b<li>c</ul>"}) {
    SCOPED_TRACE(Html);
    for (bool Grid : {false, true}) {
      auto B = WhiteBitmap(200, 60);
      TMiniHtmlParams p;
      p.Canvas = B->GetCanvas();
      p.Html = Html;
      p.Bounds = Rect(50, 10, 150, 50);
      TMiniHtmlOutput o;
      MiniHtmlRender(p, Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant(), o);
      EXPECT_LE(o.ExtentX, 2 * 32767 + 1000);
      EXPECT_GE(o.ExtentX, 0);
      p.MeasureOnly = true;
      MiniHtmlRender(p, Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant(), o);
    }
  }
}

// Lists nested deeper than any line can indent: the item is drawn where the deepest indent a
// line can reach puts it, the same for any depth past that, and the extent stays within it.
TEST(MiniHtmlBounds, DeepListsIndentNoFurtherThanALineReaches) {
  for (bool Grid : {false, true}) {
    SCOPED_TRACE(Grid ? "grid" : "panel");
    const TMiniHtmlVariant V = Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant();
    std::unique_ptr<TBitmap> Shown[2];
    const size_t Depths[2] = {3000, 30000};
    for (int K = 0; K < 2; ++K) {
      std::string Lists;
      Lists.reserve(Depths[K] * 4);
      for (size_t I = 0; I < Depths[K]; ++I) Lists += "<UL>";
      // Every "<UL>" ends a line: the item's line is the last, placed at the bitmap's top.
      // The bitmap shows the right end of a line 33,000 pixels wide.
      auto B = WhiteBitmap(24000, 24);
      TMiniHtmlParams p;
      p.Canvas = B->GetCanvas();
      p.Html = Lists;
      p.Bounds = Rect(-9000, 0, 24000, INT_MAX / 2);
      p.MeasureOnly = true;
      TMiniHtmlOutput Measured;
      MiniHtmlRender(p, V, Measured);
      p.Html = Lists + "<LI>item";
      TMiniHtmlOutput o;
      MiniHtmlRender(p, V, o);
      EXPECT_LE(o.ExtentX, 32767 + 100) << "a depth of " << Depths[K];
      p.MeasureOnly = false;
      p.Bounds = Rect(-9000, 4 - (Measured.ExtentY - (V.ExtentPadding ? 2 : 0)), 24000, 24);
      MiniHtmlRender(p, V, o);
      Shown[K] = std::move(B);
    }
    int Differ = 0, Dark = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24000; ++x) {
        if (Shown[0]->GetCanvas()->GetPixels(x, y) != Shown[1]->GetCanvas()->GetPixels(x, y)) ++Differ;
        if (::Dark(Shown[1]->GetCanvas()->GetPixels(x, y))) ++Dark;
      }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Dark, 20) << "the bullet and the item show";
  }
}

// A text of many tall lines is measured taller than its lines, whatever their number: each line
// is bounded, and the sum of them stays a positive extent (no wrap past the integer's range).
TEST(MiniHtmlBounds, ManyTallLinesMeasurePositive) {
  auto B = WhiteBitmap(200, 60);
  std::string Lines;
  for (int i = 0; i < 60000; ++i) Lines += "<BR>";
  for (const bool Grid : {false, true})
    for (const std::string& Html : {"<FONT size=\"24575\">A" + Lines + "B</FONT>", "<FONT size=\"24575\">A" + Lines.substr(0, 4 * 30000) + "B</FONT>"}) {
      SCOPED_TRACE(std::string(Grid ? "grid, " : "") + std::to_string(Html.size()) + " bytes");
      TMiniHtmlParams p;
      p.Canvas = B->GetCanvas();
      p.Html = Html;
      p.Bounds = Rect(0, 0, 200, 60);
      p.MeasureOnly = true;
      TMiniHtmlOutput o;
      MiniHtmlRender(p, Grid ? GridMiniHtmlVariant() : TMiniHtmlVariant(), o);
      EXPECT_GT(o.ExtentY, 30000 * 10);
      EXPECT_GT(o.ExtentX, 0);
    }
}
