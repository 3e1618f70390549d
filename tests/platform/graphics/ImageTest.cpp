// Images: PNG alpha through load and draw, BMP reading and writing, pictures, image lists and
// the vector-drawing stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/Themes.h"
#include "support/TestSupport.h"

namespace {

bool Near(TColor A, TColor B, int Tol = 3) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= Tol && std::abs(GetGValue(A) - GetGValue(B)) <= Tol &&
         std::abs(GetBValue(A) - GetBValue(B)) <= Tol;
}

}  // namespace

TEST(Images, PngAlphaKeptThroughLoadAndDraw) {
  TPngImage Png;
  Png.LoadFromFile(FixturePath("graphics/quadrants.png"));
  ASSERT_EQ(Png.GetWidth(), 16);
  ASSERT_EQ(Png.GetHeight(), 16);
  const uint32_t* Top = Png.GetBitmap()->ScanLine(0);
  EXPECT_EQ(Top[0] >> 24, 255u);
  EXPECT_EQ(Top[12] >> 24, 128u);
  EXPECT_EQ(Png.GetBitmap()->ScanLine(12)[2], 0u);

  TBitmap Paper(20, 20);
  Paper.GetCanvas()->Draw(2, 2, &Png);
  TCanvas* C = Paper.GetCanvas();
  EXPECT_EQ(C->GetPixels(3, 3), clRed);                           // opaque
  EXPECT_TRUE(Near(C->GetPixels(14, 3), RGB(127, 127, 255)));     // half blue over white
  EXPECT_EQ(C->GetPixels(3, 14), clWhite);                        // fully transparent
  EXPECT_EQ(C->GetPixels(14, 14), clBlack);

  // Saved and read again, the alpha is the same.
  std::string Bytes = Png.SaveToBytes();
  TPngImage Again;
  Again.LoadFromBytes(Bytes);
  EXPECT_EQ(Again.GetBitmap()->ScanLine(0)[12], Png.GetBitmap()->ScanLine(0)[12]);
  EXPECT_EQ(Again.GetBitmap()->ScanLine(12)[2], 0u);
}

TEST(Images, BmpReadWriteAndBadBytes) {
  TBitmap B;
  B.LoadFromFile(FixturePath("graphics/rgb3x2.bmp"));
  ASSERT_EQ(B.GetWidth(), 3);
  ASSERT_EQ(B.GetHeight(), 2);
  TCanvas* C = B.GetCanvas();
  EXPECT_EQ(C->GetPixels(0, 0), clRed);
  EXPECT_EQ(C->GetPixels(1, 0), clWhite);
  EXPECT_EQ(C->GetPixels(0, 1), clBlue);
  EXPECT_EQ(C->GetPixels(2, 1), clFuchsia);
  EXPECT_EQ(B.GetTransparentColor(), clBlue);  // bottom-left

  TBitmap Copy;
  Copy.LoadFromBytes(B.SaveToBytes());
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) EXPECT_EQ(Copy.GetCanvas()->GetPixels(X, Y), C->GetPixels(X, Y));

  // Broken or cut input raises a clear error and never reads past the data.
  std::string Good = B.SaveToBytes();
  for (std::string Bad : {std::string(), std::string("BM"), Good.substr(0, Good.size() - 4), std::string("GIF89a....")}) {
    TBitmap X;
    EXPECT_THROW(X.LoadFromBytes(Bad), EInvalidGraphic);
    EXPECT_TRUE(X.GetEmpty());
  }
  EXPECT_EQ(DecodeGraphic("\x89PNG\r\n\x1a\n garbage", 18), nullptr);
  TBitmap R;
  EXPECT_THROW(R.LoadFromResourceName("NO_SUCH_GLYPH"), EResNotFound);
}

TEST(Images, BitmapSizedOneSideAtATime) {
  // Width first, then height, as form code sets them: the bitmap exists once both are set.
  TBitmap B;
  B.SetWidth(10);
  EXPECT_TRUE(B.GetEmpty());
  EXPECT_EQ(B.GetWidth(), 10);
  B.SetHeight(5);
  ASSERT_FALSE(B.GetEmpty());
  EXPECT_EQ(B.GetHeight(), 5);
  B.GetCanvas()->GetBrush()->SetColor(clRed);
  B.GetCanvas()->FillRect(Rect(0, 0, 10, 5));
  EXPECT_EQ(B.GetCanvas()->GetPixels(9, 4), clRed);
}

TEST(Images, PictureChoosesFormatAndKeepsOldGraphicOnFailure) {
  TPicture P;
  int Changes = 0;
  P.OnChange = [&](TObject*) { ++Changes; };
  P.LoadFromFile(FixturePath("graphics/quadrants.png"));
  EXPECT_EQ(P.GetGraphic()->ClassName(), "TPngImage");
  EXPECT_EQ(P.GetWidth(), 16);
  EXPECT_GE(Changes, 1);
  EXPECT_THROW(P.LoadFromFile(FixturePath("graphics/missing.png")), Exception);
  EXPECT_THROW(P.LoadFromFile("picture.xyz"), EInvalidGraphic);
  EXPECT_EQ(P.GetWidth(), 16);

  TPicture Q;
  Q.Assign(&P);
  EXPECT_NE(Q.GetGraphic(), P.GetGraphic());
  EXPECT_EQ(Q.GetHeight(), 16);
  EXPECT_TRUE(TPicture::SupportsExtension(".PNG"));
  EXPECT_NE(TPicture::GraphicFilter().find("*.bmp"), std::string::npos);

  // Asking for the bitmap of a PNG picture replaces it by an empty bitmap.
  EXPECT_TRUE(Q.GetBitmap()->GetEmpty());
}

// A picture file that is no file, or more than a picture: a named pipe, a folder, a file past
// the size limit (a valid picture at its start). Each fails at once.
TEST(Images, PictureFromANamedPipeFolderOrHugeFileFailsAtOnce) {
  alarm(20);  // a wait on the pipe ends the test run instead of hanging it
  std::string Dir = std::string(std::getenv("HOME")) + "/pics";
  ForceDirectories(Dir + "/folder.png");
  std::string Pipe = Dir + "/pipe.png";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0644), 0);
  const std::string Huge = Dir + "/huge.bmp";
  {
    TBitmap B;
    B.SetSize(2, 2);
    B.SaveToFile(Huge);
    ASSERT_EQ(truncate(Huge.c_str(), static_cast<off_t>(MaxGraphicFileBytes) + 1), 0);
  }
  for (const std::string& F : {Pipe, Dir + "/folder.png", Huge}) {
    TPicture P;
    EXPECT_THROW(P.LoadFromFile(F), EFOpenError) << F;
    EXPECT_EQ(TGPImage(F).GetLastStatus(), GenericError) << F;
  }
  alarm(0);
}

TEST(Images, ImageListDisabledLookDiffersFromEnabled) {
  TPngImage Png;
  Png.LoadFromFile(FixturePath("graphics/quadrants.png"));
  TImageList List(8, 8);
  EXPECT_EQ(List.AddPng(&Png), 0);  // cut into two 8-pixel images
  EXPECT_EQ(List.GetCount(), 2);

  TBitmap On(8, 8), Off(8, 8);
  List.Draw(On.GetCanvas(), 0, 0, 0, true);
  List.Draw(Off.GetCanvas(), 0, 0, 0, false);
  TColor E = On.GetCanvas()->GetPixels(2, 2), D = Off.GetCanvas()->GetPixels(2, 2);
  EXPECT_EQ(E, clRed);
  EXPECT_NE(D, E);
  EXPECT_EQ(GetRValue(D), GetGValue(D));  // grey
  EXPECT_EQ(GetGValue(D), GetBValue(D));
  // Transparent pixels stay transparent in the greyed look.
  TImageList Whole(16, 16);
  Whole.AddPng(&Png);
  TBitmap Grey(16, 16);
  Whole.Draw(Grey.GetCanvas(), 0, 0, 0, false);
  EXPECT_EQ(Grey.GetCanvas()->GetPixels(3, 14), clWhite);
  EXPECT_NE(Grey.GetCanvas()->GetPixels(14, 14), clBlack);

  // Masks: colour key and mask bitmap.
  TBitmap Glyph(8, 8);
  Glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  Glyph.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Glyph.GetCanvas()->SetPixels(3, 3, clNavy);
  EXPECT_EQ(List.AddMasked(&Glyph, clFuchsia), 2);
  TBitmap Out(8, 8);
  List.Draw(Out.GetCanvas(), 0, 0, 2);
  EXPECT_EQ(Out.GetCanvas()->GetPixels(3, 3), clNavy);
  EXPECT_EQ(Out.GetCanvas()->GetPixels(0, 0), clWhite);

  TChangeLink Link;
  int Notes = 0, Freed = 0;
  Link.OnChange = [&](TObject*) { ++Notes; };
  {
    TImageList Temp(4, 4);
    Link.OnFree = [&](TObject*) { ++Freed; };
    Temp.RegisterChanges(&Link);
    Temp.Add(&Glyph, nullptr);
    EXPECT_EQ(Notes, 1);
  }
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Link.GetSender(), nullptr);
}

TEST(VectorDrawing, GradientFirstAndLastRows) {
  TBitmap B(40, 100);
  {
    TGPGraphics G(B.GetCanvas());
    TGPLinearGradientBrush Br(TGPRectF{0, 0, 40, 100}, MakeColor(255, 255, 0, 0), MakeColor(255, 0, 0, 255),
                              LinearGradientModeVertical);
    G.FillRectangle(&Br, 0, 0, 40, 100);
  }
  TCanvas* C = B.GetCanvas();
  EXPECT_TRUE(Near(C->GetPixels(20, 0), clRed, 4));
  EXPECT_TRUE(Near(C->GetPixels(20, 99), clBlue, 4));
  TColor Mid = C->GetPixels(20, 50);
  EXPECT_NEAR(GetRValue(Mid), 127, 6);
  EXPECT_NEAR(GetBValue(Mid), 127, 6);
  EXPECT_EQ(C->GetPixels(0, 30), C->GetPixels(39, 30));  // vertical: rows are even

  // A path gradient: the centre colour in the middle, the surround colour near the outline.
  TBitmap P(60, 60);
  {
    TGPGraphics G(P.GetCanvas());
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPGraphicsPath Path;
    Path.AddEllipse(0, 0, 60, 60);
    TGPPathGradientBrush Br(&Path);
    Br.SetCenterColor(MakeColor(255, 255, 255, 0));
    ARGB Around = MakeColor(255, 0, 128, 0);
    Integer N = 1;
    Br.SetSurroundColors(&Around, &N);
    G.FillPath(&Br, &Path);
  }
  EXPECT_TRUE(Near(P.GetCanvas()->GetPixels(30, 30), clYellow, 12));
  EXPECT_TRUE(Near(P.GetCanvas()->GetPixels(30, 2), RGB(0, 128, 0), 24));
  EXPECT_EQ(P.GetCanvas()->GetPixels(1, 1), clWhite);
}

TEST(VectorDrawing, PathsTransformsAndText) {
  TBitmap B(100, 60);
  {
    TGPGraphics G(B.GetCanvas());
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    G.SetPixelOffsetMode(PixelOffsetModeHighQuality);
    TGPPen Pen(MakeColor(255, 0, 0, 0), 2.0f);
    TGPGraphicsPath Path;
    Path.StartFigure();
    Path.AddLine(0.0f, -2.0f, 40.0f, -2.0f);
    Path.AddLine(40.0f, 2.0f, 0.0f, 2.0f);
    Path.CloseFigure();
    G.TranslateTransform(10, 30);
    G.DrawPath(&Pen, &Path);
    G.ResetTransform();
  }
  EXPECT_EQ(B.GetCanvas()->GetPixels(30, 28), clBlack);  // the bar's top edge, moved by the transform
  EXPECT_EQ(B.GetCanvas()->GetPixels(30, 10), clWhite);

  // Text: measured size matches where it is drawn, trimmed text stays in its box.
  TBitmap T(300, 60);
  TGPGraphics G(T.GetCanvas());
  TGPFont F("Tahoma", 9, FontStyleRegular, UnitPoint);
  TGPStringFormat Fmt(StringFormatFlagsNoWrap);
  Fmt.SetAlignment(StringAlignmentCenter);
  Fmt.SetLineAlignment(StringAlignmentCenter);
  Fmt.SetTrimming(StringTrimmingEllipsisCharacter);
  TGPRectF Box{0, 0, 80, 30}, Bounds;
  G.MeasureString(AnsiString("A long caption for a small button"), &F, Box, &Fmt, &Bounds);
  EXPECT_LE(Bounds.Width, 80);
  EXPECT_GT(Bounds.Width, 40);
  TGPRectF Free;
  G.MeasureString(AnsiString("A long caption for a small button"), &F, TGPRectF{0, 0, 4096, 4096}, &Fmt, &Free);
  EXPECT_GT(Free.Width, 80);
  TGPSolidBrush Black(MakeColor(255, 0, 0, 0));
  G.DrawString(AnsiString("A long caption for a small button"), &F, Box, &Fmt, &Black);
  for (int X = 81; X < 300; ++X)
    for (int Y = 0; Y < 60; ++Y) ASSERT_EQ(T.GetCanvas()->GetPixels(X, Y), clWhite) << X << "," << Y;
  EXPECT_TRUE(TGPFontFamily("Tahoma").IsAvailable());
  EXPECT_FALSE(ThemesActive());
  EXPECT_EQ(OpenThemeData(nullptr, "button"), nullptr);
  EXPECT_TRUE(TGPFontFamily("Liberation Sans").IsAvailable());
  EXPECT_FALSE(TGPFontFamily("No Such Face Anywhere").IsAvailable());
}
