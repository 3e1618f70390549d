#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "controls/AdvGlowButton.h"
#include "controls/AdvHintInfo.h"
#include "controls/GDIPicture.h"
#include "support/TestSupport.h"

namespace {

// A 4 x 3 image in the given encoding: red, with a blue bottom-left pixel.
std::string ImageBytes(bool Png) {
  TBitmap B(4, 3);
  B.GetCanvas()->GetBrush()->SetColor(clRed);
  B.GetCanvas()->FillRect(Rect(0, 0, 4, 3));
  B.GetCanvas()->SetPixels(0, 2, clBlue);
  if (!Png) return B.SaveToBytes();
  // A name of this process's own: the suites of this file run side by side in other processes.
  std::string Path = OutputPath("gdip-source-" + std::to_string(getpid()) + ".png");
  B.SaveToPNGFile(Path);
  TMemoryStream S;
  S.LoadFromFile(Path);
  unlink(Path.c_str());
  return S.DataString();
}

TEST(GDIPPicture, KeepsBytesAndLearnsItsSizeOnlyWhenDrawnOrMeasured) {
  TGDIPPicture P;
  EXPECT_TRUE(P.GetEmpty());
  EXPECT_FALSE(P.MeasureImage());
  int Changes = 0;
  P.OnChange = [&](TObject*) { ++Changes; };
  std::string Png = ImageBytes(true);
  TStringStream S(Png);
  S.SetPosition(3);  // the whole stream counts, from its start
  P.LoadFromStream(&S);
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(P.GetEmpty());
  EXPECT_EQ(P.GetWidth(), 0);
  EXPECT_EQ(P.GetBytes(), Png);
  EXPECT_TRUE(P.MeasureImage());
  EXPECT_EQ(P.GetWidth(), 4);
  EXPECT_EQ(P.GetHeight(), 3);

  // A PNG is stretched into the rectangle, a BMP drawn at its own size with its bottom-left
  // colour transparent.
  TBitmap Target(20, 20);
  Target.GetCanvas()->GetBrush()->SetColor(clWhite);
  Target.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  P.Draw(Target.GetCanvas(), Rect(0, 0, 8, 6));
  EXPECT_EQ(Target.GetCanvas()->GetPixels(6, 1), clRed);
  EXPECT_EQ(Target.GetCanvas()->GetPixels(9, 1), clWhite);
  TGDIPPicture Bmp;
  std::string BmpBytes = ImageBytes(false);
  Bmp.LoadFromMemory(BmpBytes.data(), BmpBytes.size());
  Bmp.Draw(Target.GetCanvas(), Rect(10, 10, 20, 20));
  EXPECT_EQ(Target.GetCanvas()->GetPixels(11, 10), clRed);
  EXPECT_EQ(Target.GetCanvas()->GetPixels(14, 10), clWhite);  // not stretched
  EXPECT_EQ(Target.GetCanvas()->GetPixels(10, 12), clWhite);  // transparent corner
  EXPECT_EQ(Bmp.GetWidth(), 0);                               // a BMP draw caches nothing

  // Undecodable bytes draw nothing; measuring them gives 0 by 0 and still answers true.
  TGDIPPicture Junk;
  Junk.LoadFromMemory("nonsense", 8);
  Junk.Draw(Target.GetCanvas(), Rect(0, 0, 20, 20));
  EXPECT_TRUE(Junk.MeasureImage());
  EXPECT_EQ(Junk.GetWidth(), 0);
}

TEST(GDIPPicture, AssignCopiesBytesAndForeignSourcesOnlyEmpty) {
  TGDIPPicture A, B;
  std::string Png = ImageBytes(true);
  A.LoadFromMemory(Png.data(), Png.size());
  B.Assign(&A);
  A.LoadFromMemory("x", 1);
  EXPECT_EQ(B.GetBytes(), Png);
  EXPECT_FALSE(B.GetEmpty());
  TBitmap Other(2, 2);
  int Changes = 0;
  B.OnChange = [&](TObject*) { ++Changes; };
  EXPECT_NO_THROW(B.Assign(&Other));
  EXPECT_TRUE(B.GetEmpty());
  EXPECT_EQ(Changes, 0);
  std::vector<std::string> Events;
  B.OnChange = [&](TObject*) { Events.push_back("change"); };
  B.OnClear = [&](TObject*) { Events.push_back("clear"); };
  B.Assign(nullptr);
  EXPECT_EQ(Events, (std::vector<std::string>{"change", "clear"}));
  EXPECT_TRUE(B.GetBytes().empty());

  // Form data round trip: an empty picture writes nothing to restore.
  TGDIPPicture C;
  C.LoadFromMemory(Png.data(), Png.size());
  TMemoryStream Data;
  C.WriteData(&Data);
  TGDIPPicture D;
  D.ReadData(&Data);
  EXPECT_EQ(D.GetBytes(), Png);
  EXPECT_FALSE(D.GetEmpty());

  TGDIPPicture Missing;
  int Fired = 0;
  Missing.OnChange = [&](TObject*) { ++Fired; };
  EXPECT_NO_THROW(Missing.LoadFromFile(OutputPath("no-such-picture.png")));
  EXPECT_TRUE(Missing.GetEmpty());
  EXPECT_EQ(Fired, 0);
  // A file past the picture size limit (a picture at its start) is not read: empty, as missing.
  const std::string Huge = OutputPath("gdip-huge.bmp");
  WriteFileBytesAtomic(Huge, ImageBytes(false));
  ASSERT_EQ(truncate(Huge.c_str(), static_cast<off_t>(MaxGraphicFileBytes) + 1), 0);
  Missing.LoadFromFile(Huge);
  EXPECT_TRUE(Missing.GetEmpty());
  EXPECT_TRUE(Missing.GetBytes().empty());
  EXPECT_EQ(Fired, 0);
  std::remove(Huge.c_str());
}

TEST(AdvHintInfo, AssignCopiesDeeplyAndIgnoresOtherSources) {
  TAdvHintInfo Src, Dst;
  Src.SetTitle("Save");
  Src.GetNotes()->Add("Saves the project");
  Src.SetShowHelp(true);
  std::string Png = ImageBytes(true);
  Src.GetPicture()->LoadFromMemory(Png.data(), Png.size());
  Src.UnicodeTitle = u"S";
  Dst.Assign(&Src);
  Src.GetNotes()->Add("more");
  Src.GetPicture()->LoadFromMemory("x", 1);
  EXPECT_EQ(Dst.GetTitle(), "Save");
  EXPECT_EQ(Dst.GetNotes()->GetCount(), 1);
  EXPECT_TRUE(Dst.GetShowHelp());
  EXPECT_EQ(Dst.GetPicture()->GetBytes(), Png);
  EXPECT_EQ(Dst.UnicodeTitle, u"S");

  TStringList Other;
  EXPECT_NO_THROW(Dst.Assign(nullptr));
  EXPECT_NO_THROW(Dst.Assign(&Other));
  EXPECT_EQ(Dst.GetTitle(), "Save");

  // The picture setter copies: the caller keeps (and frees) its own object.
  auto Passed = std::make_unique<TGDIPPicture>();
  Passed->LoadFromMemory(Png.data(), Png.size());
  TGDIPPicture* Own = Dst.GetPicture();
  Dst.SetPicture(Passed.get());
  Passed.reset();
  EXPECT_EQ(Dst.GetPicture(), Own);
  EXPECT_EQ(Dst.GetPicture()->GetBytes(), Png);
}

TEST(AdvHintInfo, SystemFontFollowsVistaFact) {
  SystemFacts.IsVistaOrLater = false;
  EXPECT_EQ(SystemFontName(), "Tahoma");
  SystemFacts.IsVistaOrLater = true;
  EXPECT_EQ(SystemFontName(), "Segoe UI");
  ResetSystemFacts();
}

TEST(GlowButtonAppearance, DefaultsFollowTheShadingRule) {
  TGlowButtonAppearance A;
  EXPECT_EQ(A.ColorDown, static_cast<TColor>(0xF5D8CA));
  EXPECT_EQ(A.ColorCheckedTo, static_cast<TColor>(0xF9BDA0));
  EXPECT_EQ(A.ColorDisabled, static_cast<TColor>(0xF2F2F2));
  EXPECT_EQ(A.ColorMirrorDisabled, static_cast<TColor>(0xB6B6B6));
  EXPECT_EQ(A.ColorMirrorDownTo, static_cast<TColor>(0xFFDFDC));
  // 225 at -10 % is 202.5, which rounds to even; a zero channel takes max(p, 0).
  EXPECT_EQ(GetGValue(GlowShadeColor(RGB(0, 225, 0), -10, -10, -10)), 202);
  EXPECT_EQ(GlowShadeColor(RGB(0, 0, 0), 20, -5, 0), RGB(20, 0, 0));
}

TEST(GlowButtonAppearance, AssignFiresOnlyOnSystemFontChangeAndPresetsKeepWhatTheyDoNotName) {
  TGlowButtonAppearance A, B;
  int Changes = 0;
  A.OnChange = [&](TObject*) { ++Changes; };
  B.ColorHot = clRed;
  A.Assign(&B);
  EXPECT_EQ(A.ColorHot, clRed);
  EXPECT_EQ(Changes, 0);
  B.SetSystemFont(false);
  A.Assign(&B);
  EXPECT_EQ(Changes, 1);
  TStringList Other;
  EXPECT_THROW(A.Assign(&Other), EConvertError);

  TGlowButtonAppearance P;
  TColor Disabled = P.ColorDisabled;
  EXPECT_FALSE(ApplyGlowAppearanceStyle(&P, asCustom));
  EXPECT_FALSE(ApplyGlowAppearanceStyle(&P, static_cast<TAppearanceStyle>(10)));
  EXPECT_EQ(P.Color, clWhite);
  EXPECT_TRUE(ApplyGlowAppearanceStyle(&P, asOffice2007Luna));
  EXPECT_TRUE(ApplyGlowAppearanceStyle(&P, asOffice2003Blue));
  EXPECT_EQ(P.BorderColorChecked, static_cast<TColor>(0x45667B));  // Blue leaves it
  EXPECT_TRUE(ApplyGlowAppearanceStyle(&P, asOffice2003Olive));
  EXPECT_EQ(P.ColorMirrorTo, static_cast<TColor>(0x8CC0B1));
  EXPECT_EQ(P.GradientHot, ggVertical);
  EXPECT_EQ(P.ColorDisabled, Disabled);
  EXPECT_TRUE(P.GetSystemFont());
}

}  // namespace
