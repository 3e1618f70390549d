// The status-diagram images embedded in the program: found by name, decoded with their alpha,
// and recognisably the base picture, its greyed copy and its broken copy.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/core/Resources.h"
#include "platform/graphics/Graphics.h"
#include "support/TestSupport.h"

namespace {

const std::array<const char*, 5> BaseNames = {"CON", "STRUCT", "DATA", "REP", "EMAILS"};
const std::array<const char*, 3> Suffixes = {"", "IA", "BROK"};
const TColor PanelGreen = RGB(177, 192, 140);

std::unique_ptr<TPngImage> LoadImage(const std::string& Name) {
  const TEmbeddedResource* R = FindResource(Name, "PNG");
  if (!R) return nullptr;
  auto Png = std::make_unique<TPngImage>();
  Png->LoadFromMemory(R->Data, R->Size);
  return Png;
}

uint32_t Pixel(TPngImage& Png, int X, int Y) { return Png.GetBitmap()->ScanLine(Y)[X]; }
unsigned Alpha(uint32_t P) { return P >> 24; }
// Channels of a premultiplied pixel, un-premultiplied.
unsigned Channel(uint32_t P, int Shift) {
  unsigned A = Alpha(P);
  return A ? ((P >> Shift) & 0xFF) * 255 / A : 0;
}
unsigned Red(uint32_t P) { return Channel(P, 16); }
unsigned Green(uint32_t P) { return Channel(P, 8); }
unsigned Blue(uint32_t P) { return Channel(P, 0); }

}  // namespace

TEST(StatusImages, EveryNameEmbeddedAs32x32WithAlpha) {
  for (const char* Base : BaseNames)
    for (const char* Suffix : Suffixes) {
      std::string Name = std::string(Base) + Suffix;
      SCOPED_TRACE(Name);
      const TEmbeddedResource* R = FindResource(Name, "PNG");
      ASSERT_NE(R, nullptr);
      EXPECT_LT(R->Size, 8192u);
      auto Png = LoadImage(Name);
      ASSERT_EQ(Png->GetWidth(), 32);
      ASSERT_EQ(Png->GetHeight(), 32);
      for (auto [X, Y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(Alpha(Pixel(*Png, X, Y)), 0u);
      // The picture fills the middle: most of the central 16 x 16 is fully opaque.
      int Opaque = 0;
      for (int Y = 8; Y < 24; ++Y)
        for (int X = 8; X < 24; ++X) Opaque += Alpha(Pixel(*Png, X, Y)) == 255;
      EXPECT_GT(Opaque, 256 / 2);
      EXPECT_EQ(Alpha(Pixel(*Png, 16, 16)), 255u);
    }

  // Lookup ignores ASCII case; a wrong name or type finds nothing.
  EXPECT_EQ(FindResource("conbrok", "png"), FindResource("CONBROK", "PNG"));
  EXPECT_EQ(FindResource("CONNECTION", "PNG"), nullptr);
  EXPECT_EQ(FindResource("CONI", "PNG"), nullptr);
  EXPECT_EQ(FindResource("", "PNG"), nullptr);
  EXPECT_EQ(FindResource("CON", "BITMAP"), nullptr);
}

TEST(StatusImages, InactiveIsGreyAndLighterBrokenCarriesARedBadge) {
  for (const char* Base : BaseNames) {
    SCOPED_TRACE(Base);
    auto Normal = LoadImage(Base);
    auto Inactive = LoadImage(std::string(Base) + "IA");
    auto Broken = LoadImage(std::string(Base) + "BROK");
    ASSERT_TRUE(Normal && Inactive && Broken);

    // Greyed: the same outline, no colour, brighter overall.
    long SumNormal = 0, SumInactive = 0;
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) {
        uint32_t N = Pixel(*Normal, X, Y), I = Pixel(*Inactive, X, Y);
        ASSERT_EQ(Alpha(N) > 0, Alpha(I) > 0) << X << "," << Y;
        if (Alpha(I) < 255) continue;
        EXPECT_NEAR(static_cast<int>(Red(I)), static_cast<int>(Green(I)), 1);
        EXPECT_NEAR(static_cast<int>(Green(I)), static_cast<int>(Blue(I)), 1);
        SumNormal += Red(N) * 30 + Green(N) * 59 + Blue(N) * 11;
        SumInactive += Red(I) * 30 + Green(I) * 59 + Blue(I) * 11;
      }
    EXPECT_GT(SumInactive, SumNormal);

    // Broken: the picture untouched away from the bottom-right corner, a red mark in it.
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 32; ++X) ASSERT_EQ(Pixel(*Broken, X, Y), Pixel(*Normal, X, Y)) << X << "," << Y;
    int RedPixels = 0;
    for (int Y = 18; Y < 32; ++Y)
      for (int X = 18; X < 32; ++X) {
        uint32_t P = Pixel(*Broken, X, Y);
        RedPixels += Alpha(P) == 255 && Red(P) > 180 && Green(P) < 80 && Blue(P) < 80;
      }
    EXPECT_GT(RedPixels, 30);
  }
}

// All fifteen on the panel's green as the buttons show them, and 4x enlarged for a close look.
TEST(StatusImages, SheetOnPanelGreenSaved) {
  constexpr int Cell = 40, Zoom = 4, ZoomCell = 32 * Zoom + 8;
  const int SmallWidth = 5 * Cell + 8;
  TBitmap Sheet(SmallWidth + 5 * ZoomCell, 3 * ZoomCell + 8);
  TCanvas* C = Sheet.GetCanvas();
  C->GetBrush()->SetColor(PanelGreen);
  C->FillRect(Rect(0, 0, Sheet.GetWidth(), Sheet.GetHeight()));
  for (size_t I = 0; I < BaseNames.size(); ++I)
    for (size_t V = 0; V < Suffixes.size(); ++V) {
      auto Png = LoadImage(std::string(BaseNames[I]) + Suffixes[V]);
      ASSERT_NE(Png, nullptr);
      int X0 = 8 + I * Cell, Y0 = 8 + V * Cell;
      C->Draw(X0, Y0, Png.get());
      // Enlarge what was composited, pixel by pixel, so the sheet shows the exact pixels.
      for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 32; ++X) {
          C->GetBrush()->SetColor(C->GetPixels(X0 + X, Y0 + Y));
          int ZX = SmallWidth + I * ZoomCell + X * Zoom, ZY = 8 + V * ZoomCell + Y * Zoom;
          C->FillRect(Rect(ZX, ZY, ZX + Zoom, ZY + Zoom));
        }
    }
  // The transparent corners show the green, the drawn middle does not.
  EXPECT_EQ(C->GetPixels(8, 8), PanelGreen);
  EXPECT_NE(C->GetPixels(8 + 16, 8 + 16), PanelGreen);
  Sheet.SaveToPNGFile(OutputPath("status-images.png"));
}
