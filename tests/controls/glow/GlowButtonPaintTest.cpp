// How glow buttons look: halves, borders, looks per state, images, captions, drop-down parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "platform/framework/Forms.h"
#include "controls/glow/GlowTestSupport.h"
#include "support/TestSupport.h"

using namespace AdvGlowButton;

namespace {

// An empty subclass of the shared fixture, so that these tests run as a suite of their own.
class GlowPaintTest : public GlowFixture {};

// Compares channel by channel, so a large miss in one channel is not averaged away by the others.
// The channel values promote to int before the subtraction, so the difference may go negative and
// std::abs is needed.
bool Near(TColor A, TColor B, int Tol = 6) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= Tol && std::abs(GetGValue(A) - GetGValue(B)) <= Tol &&
         std::abs(GetBValue(A) - GetBValue(B)) <= Tol;
}

// One solid colour per look, so a face pixel names the look.
void SolidLooks(TGlowButtonAppearance* A) {
  // The four references are the two colours of the upper half and the two of the lower half. With
  // one value in all of them neither gradient varies, and tests can compare face pixels exactly.
  auto Set = [](TColor& C1, TColor& C2, TColor& C3, TColor& C4, TColor V) { C1 = C2 = C3 = C4 = V; };
  // Colours are written 0x00BBGGRR: 0x0000C0FF below is red FF, green C0, blue 00, an orange. The
  // five values must stay distinct, or a pixel could no longer tell two looks apart.
  Set(A->Color, A->ColorTo, A->ColorMirror, A->ColorMirrorTo, 0x00D0D0D0);
  Set(A->ColorHot, A->ColorHotTo, A->ColorMirrorHot, A->ColorMirrorHotTo, 0x0000C0FF);
  Set(A->ColorDown, A->ColorDownTo, A->ColorMirrorDown, A->ColorMirrorDownTo, 0x000060C0);
  Set(A->ColorChecked, A->ColorCheckedTo, A->ColorMirrorChecked, A->ColorMirrorCheckedTo, 0x0080FF80);
  Set(A->ColorDisabled, A->ColorDisabledTo, A->ColorMirrorDisabled, A->ColorMirrorDisabledTo, 0x00A0A0A0);
}

TEST_F(GlowPaintTest, DefaultFaceIsWhiteAboveAndFadesToSilverBelow) {
  // With height 41 the middle is row 20, so rows 3 and 17 sample the upper half, and rows 21 to 39
  // the lower one.
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  // MakeButton gives each button a caption; it is cleared here because text would put ink at the
  // sampled points around x = 50.
  B->SetCaption("");
  Show();
  EXPECT_EQ(PixelAt(B, 50, 3), clWhite);
  EXPECT_EQ(PixelAt(B, 50, 17), clWhite);
  EXPECT_TRUE(Near(PixelAt(B, 50, 21), clWhite, 8));
  EXPECT_TRUE(Near(PixelAt(B, 50, 39), clSilver, 12)) << std::hex << PixelAt(B, 50, 39);
  // The lower half darkens steadily toward the bottom.
  EXPECT_GT(GetRValue(PixelAt(B, 50, 25)), GetRValue(PixelAt(B, 50, 35)));
  // A silver border, and a standalone button shows the form in its corner pixels.
  EXPECT_TRUE(Near(PixelAt(B, 50, 0), clSilver, 30)) << std::hex << PixelAt(B, 50, 0);
  EXPECT_EQ(PixelAt(B, 0, 0), FormColour);
  EXPECT_EQ(PixelAt(B, 99, 40), FormColour);
}

// Each table row builds a fresh button, applies one state and reads a pixel from both halves. A
// new state needs only a new row with its expected colour.
TEST_F(GlowPaintTest, EachStateTakesItsLook) {
  struct Case {
    const char* Name;
    // Runs after Show, so hovering, pressing and focusing act on a button that is already on
    // screen.
    std::function<void(TAdvGlowButton*)> Setup;
    TColor Face;
  };
  std::vector<Case> Cases = {
      {"normal", [](TAdvGlowButton*) {}, 0x00D0D0D0},
      {"hot",
       [this](TAdvGlowButton* B) {
         Hover(B, 30, 20);
         // Moves the test clock on before the pixels are read, because the check expects the full
         // hot colour and not a mix on the way to it.
         AdvanceTestClock(400);
       },
       0x0000C0FF},
      {"down",
       [this](TAdvGlowButton* B) {
         Press(B, 30, 20);
         AdvanceTestClock(400);
       },
       0x000060C0},
      {"checked",
       [](TAdvGlowButton* B) {
         // Group settings come before SetDown: a VCL speed button with group index 0 does not stay
         // down.
         B->SetGroupIndex(1);
         B->SetAllowAllUp(true);
         B->SetDown(true);
       },
       0x0080FF80},
      {"disabled", [](TAdvGlowButton* B) { B->SetEnabled(false); }, 0x00A0A0A0},
      {"disabled, ShowDisabled off",
       [](TAdvGlowButton* B) {
         // With ShowDisabled off the disabled button must keep the normal D0 face instead of the
         // A0 disabled one.
         B->SetShowDisabled(false);
         B->SetEnabled(false);
       },
       0x00D0D0D0},
      {"focused with hot focus",
       [](TAdvGlowButton* B) {
         // Focus alone must bring up the hot colour here; the mouse is not moved over the button.
         B->SetFocusType(ftHot);
         B->SetTabStop(true);
         B->SetFocus();
       },
       0x0000C0FF},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
    B->SetCaption("");
    SolidLooks(B->GetAppearance());
    Show();
    C.Setup(B);
    // Row 10 checks the main colour pair and row 30 the mirror pair, so a state that switches only
    // one half fails.
    EXPECT_EQ(PixelAt(B, 50, 10), C.Face) << std::hex << PixelAt(B, 50, 10);
    EXPECT_EQ(PixelAt(B, 50, 30), C.Face) << std::hex << PixelAt(B, 50, 30);
    // The "down" case still holds the left button. Releasing it here keeps that input state out of
    // the next case; in the other cases no press is pending.
    Release(B, 30, 20);
    // Every case puts its button at the same place on the form, so the old one has to go first.
    delete B;
  }
}

TEST_F(GlowPaintTest, FocusRingAndDisabledInkStayGrey) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  SolidLooks(B->GetAppearance());
  B->SetTabStop(true);
  Show();
  B->SetFocus();
  Pump();
  // The ring colour one pixel in, the dotted grey ring two pixels in.
  EXPECT_TRUE(Near(PixelAt(B, 50, 1), 0xE4AD89, 40)) << std::hex << PixelAt(B, 50, 1);
  bool GreyDot = false;
  // The ring is dotted, so no single pixel is sure to hit a dot. Ten neighbours on row 2 are
  // scanned and one grey hit is enough.
  for (int x = 10; x < 20; ++x) GreyDot = GreyDot || Near(PixelAt(B, x, 2), clGray, 40);
  EXPECT_TRUE(GreyDot);

  // Disabled with ShowDisabled off: normal face, but the arrow and caption in grey.
  TAdvGlowButton* D = MakeButton(10, 60, 100, 41);
  D->SetCaption("Wide caption");
  D->SetAntiAlias(aaNone);
  D->SetDropDownButton(true);
  D->SetShowDisabled(false);
  SolidLooks(D->GetAppearance());
  D->SetEnabled(false);
  Pump();
  TBitmap* Shot = Capture(D);
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(50, 5), TColor(0x00D0D0D0));
  // Ink (caption and arrow) is there, and none of it darker than grey.
  int Ink = 0, Dark = 0;
  // Leaves out two pixels on every side, so the border is not counted as ink.
  for (int y = 2; y < 39; ++y)
    for (int x = 2; x < 98; ++x) {
      TColor P = Shot->GetCanvas()->GetPixels(x, y);
      // The face has red D0, so anything under B0 counts as ink. Grey is 80, so anything under 78
      // is darker than grey, with 8 levels of slack. Dark pixels count in both totals.
      if (GetRValue(P) < 0xB0) ++Ink;
      if (GetRValue(P) < 0x78) ++Dark;
    }
  EXPECT_GT(Ink, 20);
  EXPECT_EQ(Dark, 0);
  delete Shot;
}

TEST_F(GlowPaintTest, GroupPositionsSquareTheirInnerCorners) {
  // The three buttons touch: 10 + 60 = 70 and 70 + 60 = 130, so each joint has no form colour
  // between its neighbours.
  TAdvGlowButton* L = MakeButton(10, 10, 60, 30);
  TAdvGlowButton* M = MakeButton(70, 10, 60, 30);
  TAdvGlowButton* R = MakeButton(130, 10, 60, 30);
  for (auto* B : {L, M, R}) {
    B->SetCaption("");
    SolidLooks(B->GetAppearance());
    B->GetAppearance()->BorderColor = clNavy;
  }
  L->SetPosition(bpLeft);
  M->SetPosition(bpMiddle);
  R->SetPosition(bpRight);
  Show();
  // The middle button keeps its own face in all four corner pixels.
  for (TPoint P : {TPoint{0, 0}, TPoint{59, 0}, TPoint{0, 29}, TPoint{59, 29}})
    EXPECT_NE(PixelAt(M, P.X, P.Y), FormColour) << P.X << "," << P.Y;
  // Only the outer corners of the end buttons are cut away to the form; the corners at a joint
  // keep the button's own pixels.
  EXPECT_EQ(PixelAt(L, 0, 0), FormColour);
  EXPECT_NE(PixelAt(L, 59, 0), FormColour);
  EXPECT_EQ(PixelAt(R, 59, 29), FormColour);
  EXPECT_NE(PixelAt(R, 0, 29), FormColour);
  // Outer edges in the border colour; the joints lighter than the border.
  EXPECT_TRUE(Near(PixelAt(M, 30, 0), clNavy, 10)) << std::hex << PixelAt(M, 30, 0);
  EXPECT_FALSE(Near(PixelAt(M, 0, 15), clNavy, 10));
}

TEST_F(GlowPaintTest, ImageBesideOrAboveTheCaption) {
  auto* List = RedImages();
  struct Case {
    TButtonLayout Layout;
    bool ImageLeftOfText;
    bool ImageAboveText;
  };
  // The flags cover only the left and top layouts. For right and bottom both are false, and the
  // checks on C.Layout further down take over.
  for (Case C : {Case{blGlyphLeft, true, false}, Case{blGlyphTop, false, true}, Case{blGlyphRight, false, false},
                 Case{blGlyphBottom, false, false}}) {
    SCOPED_TRACE(static_cast<int>(C.Layout));
    TAdvGlowButton* B = MakeButton(10, 10, 120, 60);
    B->SetCaption("Open");
    B->GetFont()->SetColor(clBlack);
    B->SetImages(List);
    B->SetImageIndex(0);
    B->SetLayout(C.Layout);
    Show();
    TBitmap* Shot = Capture(B);
    // Zero tolerance works for the image because it is solid red and drawn unscaled. The caption
    // gets 60 per channel for its smoothed edges, which still shuts out red, whose red channel is
    // 255.
    TRect Img = ColourBounds(Shot, clRed);
    TRect Txt = ColourBounds(Shot, clBlack, 60);
    // These stop the test when image or text was not found. ColourBounds then returns all zeros,
    // and a check such as Img.Right <= Txt.Left could pass with nothing drawn.
    ASSERT_EQ(Img.Width(), 16);
    ASSERT_EQ(Img.Height(), 16);
    ASSERT_GT(Txt.Width(), 5);
    if (C.ImageLeftOfText) {
      EXPECT_LE(Img.Right, Txt.Left);
    }
    if (C.ImageAboveText) {
      EXPECT_LE(Img.Bottom, Txt.Top);
    }
    if (C.Layout == blGlyphRight) {
      EXPECT_GE(Img.Left, Txt.Right);
    }
    if (C.Layout == blGlyphBottom) {
      EXPECT_GE(Img.Top, Txt.Bottom);
    }
    // Image and caption together stay inside the face.
    EXPECT_GE(Img.Left, 2);
    // Right is exclusive, so 118 on a 120-pixel button leaves two free columns, matching the two
    // on the left.
    EXPECT_LE(Img.Right, 118);
    delete Shot;
    delete B;
  }
}

TEST_F(GlowPaintTest, PlatformTextBesideALeftGlyphIsCentredOnlyVertically) {
  TAdvGlowButton* B = MakeButton(10, 10, 200, 40);
  B->SetAntiAlias(aaNone);
  B->SetCaption("Open");
  B->GetFont()->SetColor(clBlack);
  B->SetImages(RedImages());
  B->SetImageIndex(0);
  B->SetLayout(blGlyphLeft);
  Show();
  TBitmap* Shot = Capture(B);
  Shot->SaveToPNGFile(OutputPath("glow-glyph-left-platform-text.png"));
  TRect Img = ColourBounds(Shot, clRed);
  TRect Txt = ColourBounds(Shot, clBlack, 60);
  ASSERT_EQ(Img.Width(), 16);
  ASSERT_GT(Txt.Width(), 5);
  EXPECT_LE(Img.Right, Txt.Left);
  EXPECT_LT(Txt.Left, 50) << "the caption starts beside the image, not in the middle";
  // The button is 40 high, so its middle is row 20. The slack of 4 allows for ink that does not
  // fill the line evenly above and below.
  EXPECT_NEAR((Txt.Top + Txt.Bottom) / 2, 20, 4);
  delete Shot;
}

TEST_F(GlowPaintTest, BackslashNBreaksTheCaption) {
  TAdvGlowButton* One = MakeButton(10, 10, 120, 60);
  One->SetCaption("Line");
  One->GetFont()->SetColor(clBlack);
  TAdvGlowButton* Two = MakeButton(10, 80, 120, 60);
  // The C++ literal holds a backslash followed by the letter n, two characters, and not a newline.
  // The button itself has to turn them into a line break.
  Two->SetCaption("Line\\nLine");
  Two->GetFont()->SetColor(clBlack);
  Show();
  TBitmap* S1 = Capture(One);
  TBitmap* S2 = Capture(Two);
  TRect T1 = ColourBounds(S1, clBlack, 60), T2 = ColourBounds(S2, clBlack, 60);
  // Two lines must be over one and a half times as high as one: ink 10 high needs more than 15.
  // The width check catches a caption left on one line, which would be about twice as wide.
  EXPECT_GT(T2.Height(), T1.Height() * 3 / 2);
  EXPECT_LE(T2.Width(), T1.Width() + 2);
  delete S1;
  delete S2;
}

TEST_F(GlowPaintTest, DropDownArrowAndSplitHighlight) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  SolidLooks(B->GetAppearance());
  B->SetDropDownButton(true);
  Show();
  // The arrow: 5 black pixels in a row, centred in the 13-pixel strip.
  int StripLeft = 100 - 13;
  // StripLeft is 87, so AX = 87 + 4 = 91 and AY = 19 + 1 = 20. The top row spans x 91 to 95, the
  // tip is at (93, 22) and the white pixel lies right below it.
  int AX = StripLeft + (13 - 5) / 2, AY = (41 - 3) / 2 + 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelAt(B, AX + i, AY), clBlack);
  EXPECT_EQ(PixelAt(B, AX + 2, AY + 2), clBlack);
  EXPECT_EQ(PixelAt(B, AX + 2, AY + 3), clWhite);

  // Hot over the button part: the button part darker, the drop-down part in the hot colours.
  Hover(B, 20, 20);
  AdvanceTestClock(400);
  TColor Hot = 0x0000C0FF;
  // Row 5 is well above the arrow, so both samples read plain face colour.
  EXPECT_EQ(PixelAt(B, 95, 5), Hot);
  EXPECT_EQ(PixelAt(B, 20, 5), GlowShadeColor(Hot, -10, -10, -10));
  // Over the drop-down part: the other way round.
  Hover(B, 95, 20);
  // No clock step this time: the button is already hot, and the two parts are expected to swap
  // shades at once.
  Pump();
  EXPECT_EQ(PixelAt(B, 20, 5), Hot);
  EXPECT_EQ(PixelAt(B, 95, 5), GlowShadeColor(Hot, -10, -10, -10));
}

TEST_F(GlowPaintTest, AutoSizeAddsTheDropDownPart) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  B->SetImages(RedImages());
  B->SetImageIndex(0);
  B->SetAutoSize(true);
  Show();
  // Content 16 + spacing; then 3 spacings, 2 margins and 2 more wide, 2 spacings and 2 margins high.
  EXPECT_EQ(B->GetWidth(), 16 + 2 + 3 * 2 + 2 * 2 + 2);
  EXPECT_EQ(B->GetHeight(), 16 + 2 + 2 * 2 + 2 * 2);
  int Plain = B->GetHeight();
  B->SetDropDownButton(true);
  B->SetDropDownPosition(dpBottom);
  Pump();
  // The strip at the bottom adds its 13 pixels to the height, 26 + 13 = 39. Moving it to the right
  // must take them off again.
  EXPECT_EQ(B->GetHeight(), Plain + 13);
  B->SetDropDownPosition(dpRight);
  Pump();
  EXPECT_EQ(B->GetHeight(), Plain);
}

TEST_F(GlowPaintTest, GradientKindsFillTheirHalves) {
  TGlowContent P;
  // The first four colours are the upper pair, then the mirror pair; the two gradient kinds at the
  // end apply to the upper and lower half in that order.
  P.Look = {clWhite, clBlue, clRed, clLime, clBlack, ggRadial, ggDiagonalForward};
  P.BorderSingle = false;
  TBitmap B(80, 40);
  GlowPaintContent(B.GetCanvas(), Rect(0, 0, 80, 40), P, false);
  TCanvas* C = B.GetCanvas();
  // Radial upper half: the To colour at the middle of its top edge, the first colour at the sides.
  EXPECT_GT(GetBValue(C->GetPixels(40, 1)), 200);
  EXPECT_LT(GetRValue(C->GetPixels(40, 1)), 80);
  EXPECT_GT(GetRValue(C->GetPixels(1, 18)), GetRValue(C->GetPixels(40, 1)));
  // Diagonal lower half: mirror To at its top-left, mirror at its bottom-right.
  EXPECT_TRUE(Near(C->GetPixels(0, 20), clLime, 60)) << std::hex << C->GetPixels(0, 20);
  EXPECT_TRUE(Near(C->GetPixels(79, 39), clRed, 60)) << std::hex << C->GetPixels(79, 39);
  // Measure mode draws nothing.
  TBitmap M(80, 40);
  // Fuchsia is not among the look's colours, so a painted pixel would show against it.
  M.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  M.GetCanvas()->FillRect(Rect(0, 0, 80, 40));
  P.Caption = "Measure";
  TSize S = GlowPaintContent(M.GetCanvas(), Rect(0, 0, 80, 40), P, true);
  EXPECT_GT(S.cx, 20);
  EXPECT_EQ(M.GetCanvas()->GetPixels(40, 20), clFuchsia);
}

TEST_F(GlowPaintTest, TransparentFaceAndDrawEvent) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  SolidLooks(B->GetAppearance());
  B->SetTransparent(true);
  std::vector<TGlowButtonState> States;
  B->OnDrawButton = [&](TObject*, TCanvas* C, TRect R, TGlowButtonState S) {
    States.push_back(S);
    C->SetPixels(R.Right / 2, R.Bottom / 2, clFuchsia);  // drawn on the face before it is shown
  };
  Show();
  EXPECT_EQ(PixelAt(B, 30, 10), FormColour);  // not hot: no face of its own
  EXPECT_EQ(PixelAt(B, 50, 20), clFuchsia);
  // Calling back() on an empty vector is undefined, so the test stops here if the event never ran.
  ASSERT_FALSE(States.empty());
  // Only the latest paint counts, since a button may be painted several times before the check.
  EXPECT_EQ(States.back(), gbsNormal);
  Hover(B, 30, 20);
  AdvanceTestClock(400);
  EXPECT_EQ(PixelAt(B, 30, 10), TColor(0x0000C0FF));
  EXPECT_EQ(States.back(), gbsHot);
  Press(B, 30, 20);
  AdvanceTestClock(400);
  // PixelAt repaints pending windows by itself, but no pixel is read after this press, so the
  // paint that records the pressed state is asked for here.
  UpdateAllWindows();
  EXPECT_EQ(States.back(), gbsPressed);
  Release(B, 30, 20);
}

TEST_F(GlowPaintTest, PictureDrawsWhereTheImageGoes) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  B->SetCaption("");
  SolidLooks(B->GetAppearance());
  B->GetPicture()->LoadFromFile(FixturePath("graphics/quadrants.png"));
  // Stops at once if the fixture image did not load, rather than failing later on pixel colours.
  ASSERT_FALSE(B->GetPicture()->GetEmpty());
  Show();
  TBitmap* Shot = Capture(B);
  // Centred 16-by-16: the corners of that square are not the face colour, outside they are.
  int X0 = (100 - 16) / 2, Y0 = (41 - 16) / 2;
  EXPECT_NE(Shot->GetCanvas()->GetPixels(X0 + 1, Y0 + 1), TColor(0x00D0D0D0));
  EXPECT_NE(Shot->GetCanvas()->GetPixels(X0 + 14, Y0 + 14), TColor(0x00D0D0D0));
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(X0 - 2, Y0 + 8), TColor(0x00D0D0D0));
  EXPECT_EQ(Shot->GetCanvas()->GetPixels(X0 + 18, Y0 + 8), TColor(0x00D0D0D0));
  delete Shot;
  // A picture change re-lays an auto-sized button.
  B->SetAutoSize(true);
  Pump();
  EXPECT_EQ(B->GetWidth(), 16 + 2 + 3 * 2 + 2 * 2 + 2);
}

TEST_F(GlowPaintTest, AppearanceColoursDoNotRepaintButSystemFontDoes) {
  TAdvGlowButton* B = MakeButton(10, 10, 100, 41);
  Show();
  // Paints everything first, so that an update region found later can only come from the change
  // under test.
  UpdateAllWindows();
  TRect R;
  // ColorHot is a plain field and assigning it runs no setter, so the window stays valid.
  // SetSystemFont does invalidate it.
  B->GetAppearance()->ColorHot = clRed;
  EXPECT_FALSE(GetUpdateRect(B->GetHandle(), &R, false));
  B->GetAppearance()->SetSystemFont(false);
  EXPECT_TRUE(GetUpdateRect(B->GetHandle(), &R, false));
  UpdateAllWindows();
  B->ApplyStyle(asCustom);  // changes nothing but repaints
  EXPECT_TRUE(GetUpdateRect(B->GetHandle(), &R, false));
  EXPECT_EQ(B->GetAppearance()->ColorHot, clRed);
}

TEST_F(GlowPaintTest, BlendAndKeyTipLooks) {
  EXPECT_EQ(GlowBlendColor(clRed, clBlue, 100), clRed);
  EXPECT_EQ(GlowBlendColor(clRed, clBlue, 0), clBlue);
  EXPECT_EQ(GlowBlendColor(clRed, clBlue, -5), clBlue);
  // The last argument is the first colour's share in percent: 200 * 40 / 100 = 80 red and 100 * 60
  // / 100 = 60 blue. Shares below 0 act as 0.
  EXPECT_EQ(GlowBlendColor(RGB(200, 0, 0), RGB(0, 0, 100), 40), RGB(80, 0, 60));

  TAdvGlowButton* B = MakeButton(50, 50, 100, 41);
  B->SetShortCutHint("O");
  Show();
  B->ShowShortCutHint();
  Pump();
  TShortCutHintWindow* W = B->GetShortCutHintWindow();
  ASSERT_NE(W, nullptr);
  TBitmap Shot(W->GetClientWidth(), W->GetClientHeight());
  // The hint is a window of its own and PixelAt captures only the form, so the hint is painted
  // into a bitmap instead.
  W->PaintTo(Shot.GetCanvas());
  int Hh = W->GetClientHeight();
  EXPECT_EQ(Shot.GetCanvas()->GetPixels(W->GetClientWidth() / 2, 0), clGray);
  // White at the top, silver toward the bottom.
  EXPECT_GE(GetRValue(Shot.GetCanvas()->GetPixels(1, 1)), 0xF0);
  // Column 1 and rows 1 and Hh - 2 lie just inside the border, so the comparison sees the gradient
  // and not the grey frame.
  EXPECT_GT(GetRValue(Shot.GetCanvas()->GetPixels(1, 1)), GetRValue(Shot.GetCanvas()->GetPixels(1, Hh - 2)));
}

}  // namespace
