#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/graphics/ImgList.h"
#include "controls/AdvMenuUtil.h"
#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "toolbars/AdvToolBar.h"
#include "support/PixelSupport.h"

namespace {

int R(TColor C) { return C & 0xFF; }
int G(TColor C) { return (C >> 8) & 0xFF; }
int B(TColor C) { return (C >> 16) & 0xFF; }
// Within Tol on every channel.
bool Near(TColor A, TColor Bc, int Tol) {
  A = ColorToRGB(A);
  Bc = ColorToRGB(Bc);
  return std::abs(R(A) - R(Bc)) <= Tol && std::abs(G(A) - G(Bc)) <= Tol && std::abs(B(A) - B(Bc)) <= Tol;
}

std::unique_ptr<TBitmap> WhiteBitmap(int W, int H) {
  auto Bmp = std::make_unique<TBitmap>(W, H);
  Bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
  Bmp->GetCanvas()->FillRect(Rect(0, 0, W, H));
  return Bmp;
}

TEST(ToolBarDrawing, GradientBandSteps) {
  struct Case {
    const char* Name;
    TColor From, To;
    bool Horizontal;
    int Steps;
    std::vector<std::pair<TPoint, TColor>> Pixels;
  };
  const TColor Grey128 = RGB(128, 128, 128);
  const Case Cases[] = {
      // No steps count as one: the whole rectangle in the from colour, edges included.
      {"0 steps", clRed, clBlue, true, 0, {{{0, 0}, clRed}, {{10, 3}, clRed}, {{5, 2}, clRed}}},
      {"equal colours", clLime, clLime, false, 64, {{{0, 0}, clLime}, {{10, 3}, clLime}, {{3, 2}, clLime}}},
      // Two bands over 11 pixels: 0..5 black, 5..10 the rounded half step (127.5 -> 128).
      {"2 horizontal", clBlack, clWhite, true, 2, {{{0, 1}, clBlack}, {{4, 1}, clBlack}, {{5, 1}, Grey128}, {{10, 1}, Grey128}}},
      // Over 4 rows the second band would reach row 4; it stays inside the rectangle.
      {"2 vertical", clBlack, clWhite, false, 2, {{{1, 1}, clBlack}, {{1, 2}, Grey128}, {{1, 3}, Grey128}}},
      // System colours are resolved.
      {"system colour", clBtnFace, clBtnFace, true, 4, {{{6, 2}, ColorToRGB(clBtnFace)}}},
  };
  for (const Case& C : Cases) {
    auto Bmp = WhiteBitmap(13, 6);
    PaintGradientBand(Bmp->GetCanvas(), C.From, C.To, C.Horizontal, Rect(0, 0, 11, 4), C.Steps);
    for (auto& [P, Want] : C.Pixels) EXPECT_EQ(Bmp->GetCanvas()->GetPixels(P.X, P.Y), Want) << C.Name << " at " << P.X << "," << P.Y;
    // Nothing outside the rectangle.
    EXPECT_EQ(Bmp->GetCanvas()->GetPixels(11, 1), clWhite) << C.Name;
    EXPECT_EQ(Bmp->GetCanvas()->GetPixels(1, 4), clWhite) << C.Name;
  }
}

TEST(ToolBarDrawing, GradientBandRunsFromTheFirstToNearlyTheSecondColour) {
  auto Bmp = WhiteBitmap(200, 10);
  PaintGradientBand(Bmp->GetCanvas(), RGB(0, 0, 0), RGB(255, 128, 64), true, Rect(0, 0, 200, 10), 64);
  TCanvas* C = Bmp->GetCanvas();
  EXPECT_EQ(C->GetPixels(0, 5), RGB(0, 0, 0));
  // The last band is one step short of the end colour.
  EXPECT_TRUE(Near(C->GetPixels(198, 5), RGB(251, 126, 63), 1)) << std::hex << C->GetPixels(198, 5);
  for (int X = 1; X < 199; ++X) EXPECT_GE(R(C->GetPixels(X, 5)), R(C->GetPixels(X - 1, 5))) << X;
}

TEST(ToolBarDrawing, MixColorsByPercent) {
  struct Case {
    TColor C1, C2;
    int P;
    TColor Want;
  };
  const Case Cases[] = {
      {clBtnFace, clRed, 100, clBtnFace},  // the first colour as it is, system colour included
      {clBtnFace, clRed, 150, clBtnFace},
      {clRed, clBtnShadow, 0, clBtnShadow},
      {clRed, clBtnShadow, -20, clBtnShadow},
      {clWhite, clBlack, 50, RGB(128, 128, 128)},  // 127.5 rounds to even
      {RGB(10, 20, 30), RGB(20, 40, 61), 50, RGB(15, 30, 46)},
      {RGB(200, 0, 0), RGB(0, 0, 100), 25, RGB(50, 0, 75)},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(AdvToolBar::MixColorsByPercent(C.C1, C.C2, C.P), C.Want) << C.P;
  // Resolved when blended.
  EXPECT_EQ(AdvToolBar::MixColorsByPercent(clBtnFace, clBtnFace, 50), ColorToRGB(clBtnFace));
}

TEST(ToolBarDrawing, CenterRectAndGdipColour) {
  struct Case {
    TRect In;
    int W, H;
    TRect Want;
  };
  const Case Cases[] = {
      {Rect(0, 0, 10, 10), 4, 4, Rect(3, 3, 7, 7)},
      {Rect(0, 0, 5, 5), 2, 2, Rect(1, 1, 3, 3)},
      {Rect(-5, -5, 0, 0), 2, 2, Rect(-3, -3, -1, -1)},  // division truncates toward zero
      {Rect(0, 0, 4, 4), 10, 2, Rect(-3, 1, 7, 3)},
  };
  for (const Case& C : Cases) {
    TRect Got = C.In;
    CenterRect(Got, C.W, C.H);
    EXPECT_EQ(Got.Left, C.Want.Left);
    EXPECT_EQ(Got.Top, C.Want.Top);
    EXPECT_EQ(Got.Right, C.Want.Right);
    EXPECT_EQ(Got.Bottom, C.Want.Bottom);
  }
  EXPECT_EQ(MakeGDIPColor(clRed), 0xFFFF0000u);
  EXPECT_EQ(MakeGDIPColor(TColor(0x00123456)), 0xFF563412u);
  const TColor Face = ColorToRGB(clBtnFace);
  EXPECT_EQ(MakeGDIPColor(clBtnFace), MakeColor(255, Byte(R(Face)), Byte(G(Face)), Byte(B(Face))));
}

TEST(ToolBarDrawing, GripLinesRaisedAndSunken) {
  const TColor Shadow = ColorToRGB(clBtnShadow);
  for (bool Raised : {true, false}) {
    const TColor First = Raised ? clWhite : Shadow, Second = Raised ? Shadow : clWhite;
    auto Bmp = std::make_unique<TBitmap>(20, 20);
    TCanvas* C = Bmp->GetCanvas();
    C->GetBrush()->SetColor(clBlack);
    C->FillRect(Rect(0, 0, 20, 20));
    DrawGripLine3D(C, Point(5, 2), Point(5, 10), true, Raised);
    EXPECT_EQ(C->GetPixels(4, 1), First);   // left column from P1 - (1, 1)
    EXPECT_EQ(C->GetPixels(4, 6), First);
    EXPECT_EQ(C->GetPixels(5, 10), First);  // the bottom, to P2.x + 1
    EXPECT_EQ(C->GetPixels(6, 6), Second);  // right column back up
    EXPECT_EQ(C->GetPixels(5, 2), Second);  // and the top back left
    EXPECT_EQ(C->GetPixels(5, 6), clBlack);  // the middle is left alone
    EXPECT_EQ(C->GetPixels(8, 6), clBlack);

    C->FillRect(Rect(0, 0, 20, 20));
    DrawGripLine3D(C, Point(2, 5), Point(10, 5), false, Raised);
    EXPECT_EQ(C->GetPixels(1, 6), First);  // up the left end
    EXPECT_EQ(C->GetPixels(6, 4), First);  // along the top
    EXPECT_EQ(C->GetPixels(11, 5), Second);  // down the right end
    EXPECT_EQ(C->GetPixels(6, 6), Second);  // back along the bottom
    EXPECT_EQ(C->GetPixels(6, 5), clBlack);
  }
}

// Whether the column X is entirely Colour from Y1 up to (not including) Y2.
bool SolidColumn(TCanvas* C, int X, int Y1, int Y2, TColor Colour) {
  for (int Y = Y1; Y < Y2; ++Y)
    if (C->GetPixels(X, Y) != Colour) return false;
  return true;
}

TEST(ToolBarDrawing, VerticalHotkeyTextUnderline) {
  auto Draw = [](const AnsiString& Text, std::unique_ptr<TBitmap>& Out) {
    Out = WhiteBitmap(60, 120);
    TCanvas* C = Out->GetCanvas();
    C->GetFont()->SetName("Tahoma");
    C->GetFont()->SetHeight(-11);
    C->GetFont()->SetOrientation(2700);
    C->GetFont()->SetColor(clRed);
    SetBkMode(C->GetHandle(), TRANSPARENT);
    DrawVerticalHotkeyText(C, Text, Point(40, 10));
  };
  std::unique_ptr<TBitmap> Bmp;
  Draw("O&pen", Bmp);
  TCanvas* C = Bmp->GetCanvas();
  const int H = C->TextHeight("Open");
  const int Y1 = 10 + C->TextWidth("O"), Y2 = Y1 + C->TextWidth("p");
  ASSERT_GT(Y2, Y1);
  EXPECT_TRUE(SolidColumn(C, 40 - H + 1, Y1, Y2, clRed));
  EXPECT_NE(C->GetPixels(40 - H + 1, Y2), clRed);

  // Doubled ampersands draw one "&" each and underline nothing: the same pixels as the plain text.
  Draw("A&&B", Bmp);
  auto Plain = WhiteBitmap(60, 120);
  TCanvas* P = Plain->GetCanvas();
  P->GetFont()->Assign(Bmp->GetCanvas()->GetFont());
  SetBkMode(P->GetHandle(), TRANSPARENT);
  P->TextOut(40, 10, "A&B");
  int Differ = 0;
  for (int Y = 0; Y < 120; ++Y)
    for (int X = 0; X < 60; ++X) Differ += Bmp->GetCanvas()->GetPixels(X, Y) != P->GetPixels(X, Y);
  EXPECT_EQ(Differ, 0);

  // A lone "&" at the end marks nothing; it is not drawn either.
  Draw("Ab&", Bmp);
  const int Hb = Bmp->GetCanvas()->TextHeight("Ab");
  EXPECT_FALSE(SolidColumn(Bmp->GetCanvas(), 40 - Hb + 1, 10, 10 + Bmp->GetCanvas()->TextWidth("Ab"), clRed));
}

TEST(ToolBarDrawing, GlowFaceBorderAndRadialHalves) {
  TGlowFaceParams P;
  P.R = Rect(10, 10, 70, 50);
  P.Color = RGB(40, 40, 40);
  P.ColorTo = RGB(250, 250, 250);
  P.ColorMirror = RGB(40, 40, 40);
  P.ColorMirrorTo = RGB(250, 250, 250);
  P.Gradient = ggRadial;
  P.GradientMirror = ggRadial;
  P.BorderColor = clNone;
  auto Bmp = WhiteBitmap(80, 60);
  TCanvas* C = Bmp->GetCanvas();
  DrawGlowFace(C, P);
  // Brightest at the middle of the top edge (upper half) and of the bottom edge (lower half).
  EXPECT_TRUE(Near(C->GetPixels(40, 11), RGB(250, 250, 250), 40)) << std::hex << C->GetPixels(40, 11);
  EXPECT_TRUE(Near(C->GetPixels(40, 48), RGB(250, 250, 250), 40)) << std::hex << C->GetPixels(40, 48);
  EXPECT_LT(R(C->GetPixels(12, 12)), 120);
  EXPECT_LT(R(C->GetPixels(12, 47)), 120);
  EXPECT_LT(R(C->GetPixels(40, 29)), R(C->GetPixels(40, 11)));
  // No border: the edge pixels keep the fill.
  EXPECT_LT(R(C->GetPixels(10, 20)), 120);
  EXPECT_EQ(C->GetPixels(9, 20), clWhite);

  // With a border colour, a rectangular outline of (left, top, W - 1, H - 1).
  P.BorderColor = clRed;
  P.Gradient = P.GradientMirror = ggVertical;
  Bmp = WhiteBitmap(80, 60);
  DrawGlowFace(Bmp->GetCanvas(), P);
  EXPECT_TRUE(Near(Bmp->GetCanvas()->GetPixels(10, 30), clRed, 90)) << std::hex << Bmp->GetCanvas()->GetPixels(10, 30);
  EXPECT_TRUE(Near(Bmp->GetCanvas()->GetPixels(40, 10), clRed, 90));
  EXPECT_TRUE(Near(Bmp->GetCanvas()->GetPixels(69, 30), clRed, 90));
  // Nothing is painted below or right of the face.
  for (int X = 8; X < 80; ++X) EXPECT_EQ(Bmp->GetCanvas()->GetPixels(X, 50), clWhite) << X;
  for (int Y = 8; Y < 60; ++Y) EXPECT_EQ(Bmp->GetCanvas()->GetPixels(70, Y), clWhite) << Y;
  // The rounded outline leaves the corner pixel to the fill.
  P.RoundedBorder = true;
  Bmp = WhiteBitmap(80, 60);
  DrawGlowFace(Bmp->GetCanvas(), P);
  EXPECT_TRUE(Near(Bmp->GetCanvas()->GetPixels(40, 10), clRed, 90));
  EXPECT_FALSE(Near(Bmp->GetCanvas()->GetPixels(10, 10), clRed, 90));
  // Focus: a grey two-pixel outline two pixels inside.
  P.Focus = true;
  Bmp = WhiteBitmap(80, 60);
  DrawGlowFace(Bmp->GetCanvas(), P);
  EXPECT_TRUE(Near(Bmp->GetCanvas()->GetPixels(40, 12), clGray, 50)) << std::hex << Bmp->GetCanvas()->GetPixels(40, 12);
  P.Focus = false;
  P.RoundedBorder = false;
  Bmp = WhiteBitmap(80, 60);
  DrawGlowFace(Bmp->GetCanvas(), P);
  // Vertical halves: upper half runs from Color at the top toward ColorTo at the middle.
  EXPECT_LT(R(Bmp->GetCanvas()->GetPixels(40, 12)), R(Bmp->GetCanvas()->GetPixels(40, 28)));
}

TEST(ToolBarDrawing, GlowFaceDropDownArrowAndCaption) {
  TGlowFaceParams P;
  P.R = Rect(0, 0, 60, 24);
  P.Color = P.ColorTo = P.ColorMirror = P.ColorMirrorTo = clWhite;
  P.BorderColor = clBlue;
  P.DropDown = true;
  P.DropDownSplit = true;
  auto Bmp = WhiteBitmap(60, 24);
  DrawGlowFace(Bmp->GetCanvas(), P);
  TCanvas* C = Bmp->GetCanvas();
  // The arrow strip is the right 13 pixels; the split line sits on its inner edge.
  EXPECT_EQ(C->GetPixels(47, 12), clBlue);
  const int AX = (47 + 60) / 2, AY = 12 - 1;
  EXPECT_EQ(C->GetPixels(AX - 2, AY), clBlack);
  EXPECT_EQ(C->GetPixels(AX + 2, AY), clBlack);
  EXPECT_EQ(C->GetPixels(AX, AY + 2), clBlack);
  EXPECT_EQ(C->GetPixels(AX - 1, AY + 2), clWhite);

  // Disabled: the arrow is grey.
  P.Enabled = false;
  Bmp = WhiteBitmap(60, 24);
  DrawGlowFace(Bmp->GetCanvas(), P);
  EXPECT_EQ(Bmp->GetCanvas()->GetPixels(AX, AY + 2), clGray);

  // A caption is drawn inside the text area, left of the strip, in each anti-alias mode.
  for (int Mode : {0, 1, 2}) {
    TFont F;
    F.SetName("Tahoma");
    F.SetSize(8);
    F.SetColor(clRed);
    P.Enabled = true;
    P.Font = &F;
    P.Caption = "Go";
    P.AntiAlias = Mode;
    P.BorderColor = clNone;
    Bmp = WhiteBitmap(60, 24);
    DrawGlowFace(Bmp->GetCanvas(), P);
    int Ink = 0, InkInStrip = 0;
    for (int Y = 0; Y < 24; ++Y)
      for (int X = 0; X < 60; ++X) {
        const TColor Px = Bmp->GetCanvas()->GetPixels(X, Y);
        if (R(Px) > 150 && G(Px) < 120) (X < 47 ? Ink : InkInStrip)++;
      }
    EXPECT_GT(Ink, 5) << Mode;
    EXPECT_EQ(InkInStrip, 0) << Mode;
  }
}

TEST(ToolBarDrawing, GlowFaceImagePlacement) {
  TImageList Images(8, 8);
  TBitmap Red(8, 8);
  Red.GetCanvas()->GetBrush()->SetColor(clRed);
  Red.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Images.Add(&Red, nullptr);
  TGlowFaceParams P;
  P.R = Rect(20, 10, 80, 40);
  P.Color = P.ColorTo = P.ColorMirror = P.ColorMirrorTo = clWhite;
  P.Images = &Images;
  P.ImageIndex = 0;
  // Without a caption the image is centred in the face.
  auto Bmp = WhiteBitmap(100, 50);
  DrawGlowFace(Bmp->GetCanvas(), P);
  TCanvas* C = Bmp->GetCanvas();
  EXPECT_EQ(C->GetPixels(20 + 26, 10 + 11), clRed);
  EXPECT_EQ(C->GetPixels(20 + 33, 10 + 18), clRed);
  EXPECT_EQ(C->GetPixels(20 + 25, 10 + 11), clWhite);
  EXPECT_EQ(C->GetPixels(20 + 34, 10 + 18), clWhite);

  // Index -1 draws no image.
  P.ImageIndex = -1;
  Bmp = WhiteBitmap(100, 50);
  DrawGlowFace(Bmp->GetCanvas(), P);
  EXPECT_EQ(Bmp->GetCanvas()->GetPixels(20 + 30, 10 + 15), clWhite);

  // With a caption and layout 0 the image sits left of the text, vertically centred.
  TFont F;
  F.SetName("Tahoma");
  F.SetSize(8);
  F.SetColor(clBlue);
  P.ImageIndex = 0;
  P.Font = &F;
  P.Caption = "Text";
  P.AntiAlias = 2;
  Bmp = WhiteBitmap(100, 50);
  DrawGlowFace(Bmp->GetCanvas(), P);
  C = Bmp->GetCanvas();
  int ImgLeft = 100, TextLeft = 100;
  for (int X = 0; X < 100; ++X)
    for (int Y = 10; Y < 40; ++Y) {
      const TColor Px = C->GetPixels(X, Y);
      if (Px == clRed) ImgLeft = std::min(ImgLeft, X);
      if (B(Px) > 150 && R(Px) < 100) TextLeft = std::min(TextLeft, X);
    }
  EXPECT_LT(ImgLeft, TextLeft);
  EXPECT_GE(ImgLeft, 20);
  EXPECT_EQ(C->GetPixels(ImgLeft, 10 + 11), clRed);  // top = (30 - 8) div 2
  EXPECT_NE(C->GetPixels(ImgLeft, 10 + 10), clRed);
}

// Where the image lands relative to the caption for each layout, on a face away from the origin.
TEST(ToolBarDrawing, GlowFaceLayoutsPlaceImageAroundText) {
  TImageList Images(8, 8);
  TBitmap Red(8, 8);
  Red.GetCanvas()->GetBrush()->SetColor(clRed);
  Red.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Images.Add(&Red, nullptr);
  TFont F;
  F.SetName("Tahoma");
  F.SetSize(8);
  F.SetColor(clBlue);
  struct Box {
    int L = 1000, T = 1000, R = -1, B = -1;
    void Add(int X, int Y) {
      L = std::min(L, X), T = std::min(T, Y), R = std::max(R, X), B = std::max(B, Y);
    }
  };
  for (int Layout = 0; Layout < 4; ++Layout) {
    TGlowFaceParams P;
    P.R = Rect(30, 20, 130, 80);
    P.Color = P.ColorTo = P.ColorMirror = P.ColorMirrorTo = clWhite;
    P.Images = &Images;
    P.ImageIndex = 0;
    P.Font = &F;
    P.Caption = "Text";
    P.AntiAlias = 2;
    P.Layout = Layout;
    auto Bmp = WhiteBitmap(160, 100);
    DrawGlowFace(Bmp->GetCanvas(), P);
    Box Img, Txt;
    for (int Y = 0; Y < 100; ++Y)
      for (int X = 0; X < 160; ++X) {
        const TColor Px = Bmp->GetCanvas()->GetPixels(X, Y);
        if (Px == clRed) Img.Add(X, Y);
        else if (B(Px) > 150 && R(Px) < 100) Txt.Add(X, Y);
      }
    SCOPED_TRACE(Layout);
    ASSERT_GE(Img.R, 0);
    ASSERT_GE(Txt.R, 0);
    // Everything stays on the face.
    EXPECT_GE(std::min(Img.L, Txt.L), 30);
    EXPECT_GE(std::min(Img.T, Txt.T), 20);
    EXPECT_LT(std::max(Img.R, Txt.R), 130);
    EXPECT_LT(std::max(Img.B, Txt.B), 80);
    switch (Layout) {
      case 0: EXPECT_LT(Img.R, Txt.L); break;
      case 1: EXPECT_LT(Img.B, Txt.T); break;
      case 2: EXPECT_GT(Img.L, Txt.R); break;
      default: EXPECT_GT(Img.T, Txt.B); break;
    }
  }
}

TEST(ToolBarDrawing, RemoveUnfocusableControls) {
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 200, 100);
  Form->Show();
  auto* Focusable = new TWinControl(Form);
  Focusable->SetParent(Form);
  auto* Disabled = new TWinControl(Form);
  Disabled->SetParent(Form);
  Disabled->SetEnabled(false);
  auto* Hint = new THintWindow(Form);
  auto* Label = new TGraphicControl(Form);
  Label->SetParent(Form);
  std::vector<TControl*> List = {Hint, Focusable, Disabled, Label, Focusable};
  RemoveUnfocusableControls(&List);
  EXPECT_EQ(List, (std::vector<TControl*>{Focusable, Label, Focusable}));
  RemoveUnfocusableControls(nullptr);
  ResetApplication();
}


// The gradient, band and face painters of the menus, panels, tool buttons and toolbars with
// rectangles, widths, margins and step counts at the ends of the integer range (a huge cell or
// item, a grid scrolled far, sizes read from a file): no sum overflows, nothing steps over the
// declared size (only over what can show), a far-off rectangle leaves the canvas blank instead
// of wrapping back into view, one reaching in from afar paints only its part, and ordinary
// rectangles look as they did. The scaling table times such painters on rectangles of n and 10n.
TEST(ToolBarDrawing, ExtremePaintersNeitherOverflowNorLoop) {
  constexpr Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
  constexpr Integer Big = 1 << 30;
  TBackground Tiled;
  Tiled.SetColor(clRed);
  Tiled.SetColorTo(clBlue);
  Tiled.SetMarginX(2);
  Tiled.SetMarginY(1);
  TBitmap Tile(3, 3);
  Tile.GetCanvas()->GetBrush()->SetColor(clLime);
  Tile.GetCanvas()->FillRect(TRect{0, 0, 3, 3});
  Tile.GetCanvas()->SetPixels(1, 1, clBlack);
  Tiled.GetImage()->SetGraphic(&Tile);
  Tiled.SetPosition(AdvMenus::bpTiled);
  TBackground Wide;  // margins at the largest
  Wide.SetColor(clRed);
  Wide.SetColorTo(clBlue);
  Wide.SetMarginX(Max);
  Wide.SetMarginY(Max);
  auto Face = [](const TRect& R, bool Focus, bool DropDown) {
    TGlowFaceParams P;
    P.R = R;
    P.Color = RGB(40, 40, 40);
    P.ColorTo = RGB(250, 250, 250);
    P.ColorMirror = RGB(90, 10, 10);
    P.ColorMirrorTo = RGB(250, 200, 200);
    P.BorderColor = clNavy;
    P.RoundedBorder = Focus;
    P.Focus = Focus;
    P.DropDown = P.DropDownSplit = DropDown;
    return P;
  };
  struct TPainter {
    const char* Name;
    uint32_t Picture;  // of the ordinary rectangles below, as painted before (0: not compared)
    std::function<void(TCanvas*, const TRect&)> Paint;
    Integer Spill = 0;  // pixels its last band reaches past the far edges, as it always did
  };
  const TPainter Painters[] = {
      {"menu gradient, vertical", 0x708c75ba, [](TCanvas* C, const TRect& R) { MenuGradientFill(C, R, clRed, clBlue, gdVertical); }},
      {"menu gradient, horizontal", 0xc71b96da,
       [](TCanvas* C, const TRect& R) { MenuGradientFill(C, R, clYellow, clNavy, gdHorizontal); }},
      {"menu gradient slice", 0x09b2d236,
       [](TCanvas* C, const TRect& R) { MenuGradientPart(C, R, {4, 2, 15, 20}, clRed, clBlue, gdVertical); }},
      {"menu gradient slice, horizontal", 0x8fd1d4d4,
       [](TCanvas* C, const TRect& R) { MenuGradientPart(C, R, {4, 2, 15, 20}, clRed, clBlue, gdHorizontal); }},
      {"menu gradient box", 0x18a04149,
       [](TCanvas* C, const TRect& R) { MenuGradientBox(C, R, clRed, clBlue, gdHorizontal, clBlack, true); }},
      {"menu mirror box", 0xcde3ea34,
       [](TCanvas* C, const TRect& R) {
         MenuMirrorGradientBox(C, R, clRed, clBlue, clLime, clNavy, gdVertical, clBlack, true);
       }},
      {"menu band, both ends", 0xeacb4e61,
       [](TCanvas* C, const TRect& R) { MenuBandGradient(C, R, clRed, clBlue, gdHorizontal, gtBoth, 6, 1); }},
      {"menu band, vertical", 0xd11a9a5d,
       [](TCanvas* C, const TRect& R) { MenuBandGradient(C, R, clRed, clBlue, gdVertical, gtLeft, 5, 2); }},
      {"menu band, widest", 0,
       [](TCanvas* C, const TRect& R) { MenuBandGradient(C, R, clRed, clBlue, gdVertical, gtBoth, Max, 0); }},
      {"menu band, margins at the ends", 0,
       [](TCanvas* C, const TRect& R) {
         MenuBandGradient(C, R, clRed, clBlue, gdHorizontal, gtRight, Min, Max);
         MenuBandGradient(C, R, clRed, clBlue, gdVertical, gtBoth, Min, Max);
       }},
      {"menu background, tiled", 0x3a398fce, [&](TCanvas* C, const TRect& R) { DrawMenuBackground(C, R, &Tiled, true); }},
      {"menu background, margins at the ends", 0,
       [&](TCanvas* C, const TRect& R) { DrawMenuBackground(C, R, &Wide, true); }},
      {"panel gradient", 0xd868905c, [](TCanvas* C, const TRect& R) { PaintPanelGradient(C, clRed, clBlue, false, R, 64); }},
      {"panel gradient, most steps", 0,
       [](TCanvas* C, const TRect& R) { PaintPanelGradient(C, clRed, clBlue, true, R, Max); }},
      {"panel mirror gradient", 0xcf40ff97,
       [](TCanvas* C, const TRect& R) { PaintMirrorGradient(C, R, clRed, clBlue, clLime, clNavy, gdVertical); }},
      {"tool button gradient", 0xd194f50d,
       [](TCanvas* C, const TRect& R) { DrawToolButtonGradient(C, clRed, clBlue, clBlack, R); }, 1},
      {"tool button gradient, horizontal", 0x1d4fa276,
       [](TCanvas* C, const TRect& R) { DrawToolButtonGradient(C, clRed, clBlue, clNone, R, true); }, 1},
      {"toolbar band", 0x1985362e, [](TCanvas* C, const TRect& R) { PaintGradientBand(C, clRed, clBlue, true, R, 40); }},
      {"toolbar band, most steps", 0xf76f9660,
       [](TCanvas* C, const TRect& R) { PaintGradientBand(C, clRed, clBlue, false, R, Max); }},
      {"glow face", 0x4abd572b, [&](TCanvas* C, const TRect& R) { DrawGlowFace(C, Face(R, false, false)); }},
      {"glow face, focused, drop-down", 0x8f9b204a, [&](TCanvas* C, const TRect& R) { DrawGlowFace(C, Face(R, true, true)); }},
  };
  struct TPlace {
    const char* Name;
    TRect R;
    TRect Shows;  // the part of R on the 20 x 20 canvas: the most that may be painted
  };
  const TRect Canvas{0, 0, 20, 20};
  const TPlace Ordinary[] = {{"a cell", {2, 3, 18, 15}, {2, 3, 18, 15}}, {"a box", {3, 3, 16, 16}, {3, 3, 16, 16}}};
  const TPlace Extreme[] = {
      {"near the largest, right", {Max - 5, 0, Max, 20}, {}},
      {"near the smallest, left", {Min, 0, Min + 5, 20}, {}},
      {"near the largest, below", {0, Max - 5, 20, Max}, {}},
      {"near the smallest, above", {0, Min, 20, Min + 5}, {}},
      {"reaching in from the smallest", {Min, Min, 10, 10}, {0, 0, 10, 10}},
      {"reaching out to the largest", {10, 10, Max, Max}, {10, 10, 20, 20}},
      {"huge around the canvas", {-Big, -Big, Big, Big}, Canvas},
      {"tall and thin", {2, Min, 18, Max}, {2, 0, 18, 20}},
      {"the whole range", {Min, Min, Max, Max}, Canvas},
      {"turned inside out", {Max, Max, Min, Min}, Canvas},
  };
  for (const TPainter& P : Painters) {
    SCOPED_TRACE(P.Name);
    uint32_t H = 2166136261u;  // the pictures' pixels, hashed
    for (const TPlace& Pl : Ordinary) {
      auto Bmp = WhiteBitmap(20, 20);
      P.Paint(Bmp->GetCanvas(), Pl.R);
      for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) H = (H ^ Bmp->ScanLine(Y)[X]) * 16777619u;
    }
    if (P.Picture) { EXPECT_EQ(H, P.Picture) << std::hex << H; }
    for (const TPlace& Pl : Extreme) {
      SCOPED_TRACE(Pl.Name);
      auto Bmp = WhiteBitmap(20, 20);
      P.Paint(Bmp->GetCanvas(), Pl.R);
      for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X)
          if (Bmp->ScanLine(Y)[X] != 0xFFFFFFFFu) {
            ASSERT_TRUE(X >= Pl.Shows.Left && X < Pl.Shows.Right + P.Spill && Y >= Pl.Shows.Top &&
                        Y < Pl.Shows.Bottom + P.Spill)
                << X << "," << Y;
          }
    }
  }
}

}  // namespace
