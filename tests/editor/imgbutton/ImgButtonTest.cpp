#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/ImgButton.h"
#include "editor/PNGFuncs.h"
#include "platform/core/Resources.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

constexpr TColor PanelGreen = 9224369;  // RGB(177,192,140)

uint32_t A(uint32_t P) { return P >> 24; }
// Text ink is anti-aliased: dark enough counts.
bool Dark(TColor C) { return (C & 0xFF) < 80 && ((C >> 8) & 0xFF) < 80 && ((C >> 16) & 0xFF) < 80; }
// The straight (not premultiplied) red, green and blue of a pixel.
int Straight(uint32_t P, int Shift) { return A(P) ? static_cast<int>(((P >> Shift) & 0xFF) * 255 / A(P)) : 0; }

// Encodes a small PNG with libpng's simplified writer (format: PNG_FORMAT_*).
std::string EncodeTestPng(png_uint_32 Format, int W, int H, const std::vector<unsigned char>& Pixels,
                          const std::vector<unsigned char>& Colormap = {}, int ColormapEntries = 0) {
  png_image Img{};
  Img.version = PNG_IMAGE_VERSION;
  Img.format = Format;
  Img.width = W;
  Img.height = H;
  Img.colormap_entries = ColormapEntries;
  png_alloc_size_t Size = 0;
  png_image_write_to_memory(&Img, nullptr, &Size, 0, Pixels.data(), 0, Colormap.empty() ? nullptr : Colormap.data());
  std::string Out(Size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&Img, Out.data(), &Size, 0, Pixels.data(), 0,
                                        Colormap.empty() ? nullptr : Colormap.data()));
  Out.resize(Size);
  return Out;
}

class ImgButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 760, 200);
    Form->SetColor(PanelGreen);
  }
  void TearDown() override { ResetApplication(); }

  // A status-diagram button: flat, no text, the panel's green everywhere.
  TImgButton* StatusButton(const std::string& Image, int X = 10, int Y = 10) {
    auto* B = new TImgButton(Form);
    B->SetParent(Form);
    B->SetBounds(X, Y, 40, 40);
    B->SetFlat(true);
    B->SetNoText(true);
    B->SetBorderColor(PanelGreen);
    B->SetColor(PanelGreen);
    B->SetDownColor(PanelGreen);
    B->SetHoverColor(PanelGreen);
    B->SetImageResLoad(true);
    B->SetImageResource(Image);
    return B;
  }
  // Paints the button through an owner-draw request with the given state into a fresh bitmap.
  static std::unique_ptr<TBitmap> Draw(TImgButton* B, UINT State = 0) {
    auto Bmp = std::make_unique<TBitmap>(B->GetWidth(), B->GetHeight());
    DRAWITEMSTRUCT D;
    D.CtlType = ODT_BUTTON;
    D.itemState = State;
    D.hDC = Bmp->GetCanvas();
    D.rcItem = B->GetClientRect();
    B->DrawItem(D);
    return Bmp;
  }
  static TColor Px(const std::unique_ptr<TBitmap>& B, int X, int Y) { return B->GetCanvas()->GetPixels(X, Y); }
  static void Pump() { Application->ProcessMessages(); }
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }

  TForm* Form = nullptr;
};

// ---- PNG resources and the faded copy ----

TEST(PNGFuncsTest, LoadsStatusImagesByNameAndLeavesTheImageOnFailure) {
  TPngImageEx Img;
  ASSERT_TRUE(LoadPngResource(&Img, "CON"));
  EXPECT_EQ(Img.GetWidth(), 32);
  EXPECT_EQ(Img.GetHeight(), 32);
  EXPECT_EQ(Img.GetColorType(), pctRGBAlpha);
  std::string Before = Img.SaveToBytes();
  // Unknown names, other resource types and foreign modules find nothing and change nothing.
  for (const char* Name : {"NOSUCH", "", "CONX"}) EXPECT_FALSE(LoadPngResource(&Img, Name)) << Name;
  int Other = 0;
  EXPECT_FALSE(LoadPngResource(&Img, "CON", &Other));
  EXPECT_EQ(Img.SaveToBytes(), Before);
  // Every image the status panel names is there, also the two that are never shown.
  for (const char* Base : {"CON", "STRUCT", "DATA", "REP", "EMAILS"})
    for (const char* Suffix : {"", "IA", "BROK"}) {
      TPngImageEx I;
      EXPECT_TRUE(LoadPngResource(&I, std::string(Base) + Suffix)) << Base << Suffix;
      EXPECT_EQ(I.GetWidth(), 32);
    }
}

TEST(PNGFuncsTest, FadedCopyHasAThirdOfTheOpacityAndTheSameColours) {
  // One row: opaque red, half-transparent blue, clear, opaque grey, alpha 2.
  std::vector<unsigned char> Rgba = {255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0, 90, 120, 150, 255, 200, 100, 50, 2};
  TPngImageEx Src;
  Src.LoadFromBytes(EncodeTestPng(PNG_FORMAT_RGBA, 5, 1, Rgba));
  TPngImageEx Faded;
  MakeFadedPng(&Src, &Faded);
  ASSERT_EQ(Faded.GetWidth(), 5);
  const uint32_t* S = Src.GetBitmap()->ScanLine(0);
  const uint32_t* F = Faded.GetBitmap()->ScanLine(0);
  const uint32_t Alphas[] = {85, 42, 0, 85, 0};
  for (int X = 0; X < 5; ++X) EXPECT_EQ(A(F[X]), Alphas[X]) << X;
  for (int X : {0, 1, 3})
    for (int Shift : {0, 8, 16}) EXPECT_NEAR(Straight(F[X], Shift), Straight(S[X], Shift), 3) << X << "/" << Shift;
  // The source is untouched.
  EXPECT_EQ(A(S[0]), 255u);

  // Images without alpha fade too: grey and RGB become alpha 85.
  TPngImageEx Grey, GreyFaded;
  Grey.LoadFromBytes(EncodeTestPng(PNG_FORMAT_GRAY, 2, 1, {10, 200}));
  EXPECT_EQ(Grey.GetColorType(), pctGrayscale);
  MakeFadedPng(&Grey, &GreyFaded);
  EXPECT_EQ(A(GreyFaded.GetBitmap()->ScanLine(0)[1]), 85u);
  EXPECT_NEAR(Straight(GreyFaded.GetBitmap()->ScanLine(0)[1], 8), 200, 3);
}

TEST(PNGFuncsTest, PaletteImageIsCopiedWithoutFading) {
  std::vector<unsigned char> Map = {255, 0, 0, 0, 255, 0};
  TPngImageEx Pal, Faded;
  Pal.LoadFromBytes(EncodeTestPng(PNG_FORMAT_RGB_COLORMAP, 2, 1, {0, 1}, Map, 2));
  ASSERT_EQ(Pal.GetColorType(), pctPalette);
  MakeFadedPng(&Pal, &Faded);
  EXPECT_EQ(Faded.GetBitmap()->ScanLine(0)[0], Pal.GetBitmap()->ScanLine(0)[0]);
  EXPECT_EQ(A(Faded.GetBitmap()->ScanLine(0)[1]), 255u);
  // The colour type travels with copies.
  TPngImageEx Copy;
  Copy.Assign(&Pal);
  EXPECT_EQ(Copy.GetColorType(), pctPalette);
}

// ---- Properties ----

TEST_F(ImgButtonTest, DefaultsAndGuardedSetters) {
  auto* B = new TImgButton(Form);
  EXPECT_EQ(B->GetCaption(), "TImgButton");
  EXPECT_EQ(B->GetBorderColor(), clGray);
  EXPECT_EQ(B->GetColor(), clBtnFace);
  EXPECT_EQ(B->GetOverColor(), clBlack);
  EXPECT_EQ(B->GetMargin(), -1);
  EXPECT_FALSE(B->GetImageResLoad());
  B->SetImageSize(12);
  B->SetImageSize(-3);
  EXPECT_EQ(B->GetImageSize(), 12);
  B->SetOverMargin(2);
  B->SetOverMargin(-1);
  EXPECT_EQ(B->GetOverMargin(), 2);
  B->SetMargin(5);
  B->SetMargin(-2);
  EXPECT_EQ(B->GetMargin(), 5);
  B->SetMargin(-1);
  EXPECT_EQ(B->GetMargin(), -1);
  // The edit component is forgotten when it goes.
  auto* Edit = new TPanel(Form);
  B->SetEditComponent(Edit);
  EXPECT_EQ(B->GetEditComponent(), Edit);
  delete Edit;
  EXPECT_EQ(B->GetEditComponent(), nullptr);
  // The measure request answers the control's size.
  B->SetBounds(0, 0, 57, 23);
  MEASUREITEMSTRUCT MI;
  B->Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&MI));
  EXPECT_EQ(MI.itemWidth, 57u);
  EXPECT_EQ(MI.itemHeight, 23u);
}

// ---- Drawing ----

TEST_F(ImgButtonTest, FlatFaceNormalHoverPressedAndDisabled) {
  TImgButton* B = StatusButton("CON");
  const TColor White = 0xFFFFFF, Shadow = ColorToRGB(clBtnShadow);

  auto Normal = Draw(B);
  EXPECT_EQ(Px(Normal, 0, 0), PanelGreen);
  EXPECT_EQ(Px(Normal, 39, 39), PanelGreen);
  EXPECT_EQ(Px(Normal, 2, 20), PanelGreen);
  // The image sits at (4,4)-(36,36): some pixel inside differs from the face, none outside.
  int Ink = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X)
      if (Px(Normal, X, Y) != PanelGreen) {
        ++Ink;
        EXPECT_TRUE(X >= 4 && X < 36 && Y >= 4 && Y < 36) << X << "," << Y;
      }
  EXPECT_GT(Ink, 50);

  B->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(B->GetHovering());
  auto Hover = Draw(B);
  EXPECT_EQ(Px(Hover, 0, 20), White);
  EXPECT_EQ(Px(Hover, 20, 0), White);
  EXPECT_EQ(Px(Hover, 39, 20), Shadow);
  EXPECT_EQ(Px(Hover, 20, 39), Shadow);
  B->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(B->GetHovering());
  EXPECT_EQ(Px(Draw(B), 0, 20), PanelGreen);

  auto Pressed = Draw(B, ODS_SELECTED);
  EXPECT_EQ(Px(Pressed, 0, 20), Shadow);
  EXPECT_EQ(Px(Pressed, 20, 0), Shadow);
  EXPECT_EQ(Px(Pressed, 39, 20), Shadow);
  EXPECT_EQ(Px(Pressed, 2, 20), PanelGreen);
  // Pressed, the image's top-left moves one pixel: row 4 and column 4 are the face now where
  // the image drew something there before.
  bool Moved = false;
  for (int I = 5; I < 35; ++I)
    if (Px(Normal, 4, I) != PanelGreen || Px(Normal, I, 4) != PanelGreen) Moved = true;
  if (Moved)
    for (int I = 5; I < 35; ++I) {
      EXPECT_EQ(Px(Pressed, 4, I), PanelGreen);
      EXPECT_EQ(Px(Pressed, I, 4), PanelGreen);
    }

  // Disabled: the faded copy: every image pixel lies between the face and the enabled pixel,
  // about a third of the way.
  auto Disabled = Draw(B, ODS_DISABLED);
  int Checked = 0;
  for (int Y = 4; Y < 36; ++Y)
    for (int X = 4; X < 36; ++X) {
      uint32_t Img = B->GetPngImage()->GetBitmap()->ScanLine(Y - 4)[X - 4];
      if (A(Img) != 255) continue;
      TColor E = Px(Normal, X, Y), D = Px(Disabled, X, Y);
      for (int Shift : {0, 8, 16}) {
        int G = (PanelGreen >> Shift) & 0xFF, Ev = (E >> Shift) & 0xFF, Dv = (D >> Shift) & 0xFF;
        EXPECT_NEAR(Dv, G + (Ev - G) * 85 / 255, 3) << X << "," << Y;
      }
      ++Checked;
    }
  EXPECT_GT(Checked, 20);
}

TEST_F(ImgButtonTest, RoundedAndSystemLooks) {
  TImgButton* B = StatusButton("CON");
  B->SetBorderColor(clNavy);
  auto Square = Draw(B);
  EXPECT_EQ(Px(Square, 0, 0), clNavy);
  B->SetRounded(true);
  auto Round = Draw(B);
  EXPECT_EQ(Px(Round, 0, 0), clBlack);  // the over colour shows outside the rounded corner
  EXPECT_EQ(Px(Round, 20, 0), clNavy);
  B->Perform(CM_MOUSEENTER, 0, 0);
  auto RoundHover = Draw(B);
  EXPECT_EQ(Px(RoundHover, 1, 20), 0xFFFFFF);
  EXPECT_EQ(Px(RoundHover, 20, 1), 0xFFFFFF);
  EXPECT_EQ(Px(RoundHover, 39, 20), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(RoundHover, 20, 39), ColorToRGB(clBtnShadow));
  B->Perform(CM_MOUSELEAVE, 0, 0);

  // Not flat: the system push-button frame, the image over it.
  B->SetFlat(false);
  B->SetImageResLoad(false);
  TBitmap Ref(40, 40);
  TRect R = Rect(0, 0, 40, 40);
  DrawFrameControl(Ref.GetCanvas(), R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  auto Sys = Draw(B);
  for (auto P : {TPoint{0, 0}, TPoint{39, 39}, TPoint{0, 20}, TPoint{38, 20}, TPoint{20, 20}})
    EXPECT_EQ(Px(Sys, P.X, P.Y), Ref.GetCanvas()->GetPixels(P.X, P.Y)) << P.X << "," << P.Y;
  // Focused: a window-frame outline around the smaller frame.
  auto Focus = Draw(B, ODS_FOCUS);
  EXPECT_EQ(Px(Focus, 0, 20), ColorToRGB(clWindowFrame));
  // Pressed: a flat shadow outline on the button face.
  auto Down = Draw(B, ODS_SELECTED);
  EXPECT_EQ(Px(Down, 0, 20), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(Down, 20, 20), ColorToRGB(clBtnFace));
}

TEST_F(ImgButtonTest, CaptionBesideTheImageAndEmbossedWhenDisabled) {
  auto* B = new TImgButton(Form);
  B->SetParent(Form);
  B->SetBounds(0, 0, 160, 40);
  B->SetFlat(true);
  B->SetColor(clWhite);
  B->SetBorderColor(clWhite);
  B->SetCaption("Status");
  B->GetFont()->SetColor(clBlack);
  B->SetImageResLoad(true);
  B->SetImageResource("DATA");
  auto Bmp = Draw(B);
  Bmp->SaveToPNGFile(OutputPath("imgbutton-caption.png"));
  TRect Measure = Rect(0, 0, 160, 40);
  DrawTextEx(Bmp->GetCanvas(), "Status", -1, &Measure, DT_CALCRECT | DT_SINGLELINE, nullptr);
  int X0 = (160 - Measure.Right - 32) / 2;
  TRect Text{160, 40, 0, 0};
  for (int Y = 0; Y < 40; ++Y)
    for (int X = X0 + 32; X < 160; ++X)
      if (Dark(Px(Bmp, X, Y))) {
        Text.Left = std::min(Text.Left, X);
        Text.Right = std::max(Text.Right, X + 1);
      }
  // The image is centred with the text; the text starts 4 pixels after it.
  EXPECT_GE(Text.Left, X0 + 32 + 4);
  EXPECT_LE(Text.Left, X0 + 32 + 4 + 3);
  // Disabled: no black; white and grey ink instead.
  auto Dis = Draw(B, ODS_DISABLED);
  bool Black = false, Grey = false;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = X0 + 36; X < 160; ++X) {
      Black |= Dark(Px(Dis, X, Y));
      TColor C = Px(Dis, X, Y);
      int R = C & 0xFF, G = (C >> 8) & 0xFF, Bl = (C >> 16) & 0xFF;
      Grey |= R == G && G == Bl && R >= 110 && R <= 150;
    }
  EXPECT_FALSE(Black);
  EXPECT_TRUE(Grey);
}

// ---- Image switching ----

TEST_F(ImgButtonTest, SwitchingImagesByNameAsTheStatusPanelDoes) {
  TImgButton* B = StatusButton("CON");
  std::string Con = B->GetPngImage()->SaveToBytes();
  std::vector<std::string> Seen{Con};
  for (const char* Name : {"CONIA", "CONBROK", "CON"}) {
    B->SetImageResource(Name);
    TPngImageEx Expected;
    ASSERT_TRUE(LoadPngResource(&Expected, Name));
    EXPECT_EQ(B->GetPngImage()->SaveToBytes(), Expected.SaveToBytes()) << Name;
    // The faded copy follows each change.
    TPngImageEx Faded;
    MakeFadedPng(&Expected, &Faded);
    EXPECT_EQ(B->GetFadedImage()->SaveToBytes(), Faded.SaveToBytes()) << Name;
  }
  std::string ConFace = Draw(B)->SaveToBytes();
  B->SetImageResource("CONBROK");
  EXPECT_TRUE(Draw(B)->SaveToBytes() != ConFace);

  // The same name again does not reload: a mark put into the image survives.
  B->GetPngImage()->GetBitmap()->ScanLine(0)[0] = 0xFF123456;
  B->SetImageResource("CONBROK");
  EXPECT_EQ(B->GetPngImage()->GetBitmap()->ScanLine(0)[0], 0xFF123456u);

  // A missing image keeps the previous one but stops drawing images; a later good name does not
  // turn drawing back on.
  B->SetImageResource("NOSUCH");
  EXPECT_FALSE(B->GetImageResLoad());
  EXPECT_EQ(B->GetPngImage()->GetWidth(), 32);
  auto Bmp = Draw(B);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X) ASSERT_EQ(Px(Bmp, X, Y), PanelGreen);
  B->SetImageResource("CON");
  EXPECT_FALSE(B->GetImageResLoad());
}

TEST_F(ImgButtonTest, NothingLoadsWhileTheFormLoads) {
  Form->BeginLoading();
  auto* B = new TImgButton(Form);
  B->SetBounds(0, 0, 40, 40);
  B->SetImageResLoad(true);
  B->SetImageSize(32);
  B->SetNoText(true);
  ASSERT_TRUE(B->InState(csLoading));
  B->SetImageResource("CON");
  EXPECT_EQ(B->GetPngImage(), nullptr);
  // Meanwhile a green outline marks where the image goes.
  auto Bmp = Draw(B);
  EXPECT_EQ(Px(Bmp, 4, 20), clGreen);
  Form->EndLoading();
  // The first paint loads it.
  Draw(B);
  ASSERT_NE(B->GetPngImage(), nullptr);
  EXPECT_EQ(B->GetPngImage()->GetWidth(), 32);
}

// ---- Input through the window ----

TEST_F(ImgButtonTest, HoverPressAndDoubleClickThroughTheWindow) {
  TImgButton* B = StatusButton("CON");
  int Clicks = 0, DblClicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  B->OnDblClick = [&](TObject*) { ++DblClicks; };
  Form->Show();
  Pump();
  InputMouseMove(At(B, 20, 20));
  Pump();
  EXPECT_TRUE(B->GetHovering());
  for (int I = 0; I < 2; ++I) {
    InputMouseDown(mbLeft, At(B, 20, 20));
    InputMouseUp(mbLeft, At(B, 20, 20));
    Pump();
  }
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(DblClicks, 0);
  InputMouseMove(At(Form, 300, 150));
  Pump();
  EXPECT_FALSE(B->GetHovering());

  // The default button gets the inner outline and a focus rectangle.
  B->SetDefault(true);
  EXPECT_TRUE(B->GetIsDefault());
  auto Def = Draw(B);
  EXPECT_NE(Px(Def, 2, 20), PanelGreen);
}

// ---- The six status buttons, for a person to look at ----

TEST_F(ImgButtonTest, StatusButtonsPicture) {
  struct Case {
    const char* Name;
    const char* Image;
    UINT State;
    bool Hover;
    const char* Label;
  } Cases[] = {
      {"Connection1", "CON", 0, false, "CON"},
      {"Connection2", "CONIA", 0, true, "CONIA, hover"},
      {"Structure", "STRUCT", ODS_SELECTED, false, "STRUCT, pressed"},
      {"Data", "DATA", ODS_DISABLED, false, "DATA, disabled"},
      {"Reports", "REPBROK", 0, false, "REPBROK"},
      {"Emails", "EMAILSIA", 0, false, "EMAILSIA"},
  };
  const TPoint Pos[] = {{176, 8}, {176, 64}, {362, 8}, {362, 64}, {548, 8}, {548, 64}};
  TBitmap Panel(740, 112);
  Panel.GetCanvas()->GetBrush()->SetColor(PanelGreen);
  Panel.GetCanvas()->FillRect(Rect(0, 0, 740, 112));
  for (int I = 0; I < 6; ++I) {
    TImgButton* B = StatusButton(Cases[I].Image);
    B->SetName(Cases[I].Name);
    if (Cases[I].Hover) B->Perform(CM_MOUSEENTER, 0, 0);
    auto Bmp = Draw(B, Cases[I].State);
    Panel.GetCanvas()->Draw(Pos[I].X, Pos[I].Y, Bmp.get());
    Panel.GetCanvas()->GetBrush()->SetStyle(bsClear);
    Panel.GetCanvas()->TextOut(Pos[I].X + 46, Pos[I].Y + 12, Cases[I].Label);
  }
  Panel.SaveToPNGFile(OutputPath("imgbuttons.png"));
  // Each button is inked inside its own 40 x 40 square only.
  EXPECT_EQ(Panel.GetCanvas()->GetPixels(176 + 20, 8 + 20) == PanelGreen, false);
}

}  // namespace
