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
