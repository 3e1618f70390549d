/*
 * Draws toolbar buttons and separators into bitmaps with Shot and reads single pixels from them,
 * which pins down where images, captions, arrows and frames land. SetUp puts a one-image list on
 * TB and shows the form; Button then adds buttons that use this image. RedBounds finds the image
 * by its red, while HasColour and HasNear search a whole shot for a colour. Mouse and key input
 * goes through the message queue, so the tests call ProcessMessages before they look at its
 * effect.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <string>

#include "platform/framework/Menus.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"

using namespace tbcore;

namespace {

class ButtonPaintTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    UseTestClock(true);
    Images = new TCustomImageList(Form);
    Images->SetSize(16, 16);
    TBitmap Img(16, 16);
    Img.GetCanvas()->GetBrush()->SetColor(clRed);
    // Red with a clear last row and column, as icons leave their edges clear.
    Img.GetCanvas()->GetBrush()->SetColor(clWhite);
    // White covers the whole bitmap first and red then only 0 to 14 each way, so row 15 and column
    // 15 stay white.
    Img.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    Img.GetCanvas()->GetBrush()->SetColor(clRed);
    Img.GetCanvas()->FillRect(Rect(0, 0, 15, 15));
    // White is the mask colour, so the white edges become clear: the list's images measure 16 by
    // 16, but only 15 by 15 pixels show red.
    Images->AddMasked(&Img, clWhite);
    TB->SetImages(Images);
    Form->Show();
  }
  void TearDown() override {
    // The menu test's handler refers to locals of that test. Clearing it here also covers a test
    // that an ASSERT ended early.
    MenuIdleHandler = nullptr;
    ToolBarFixture::TearDown();
  }
  TAdvToolBarButton* Button(const std::string& Caption = "", bool ShowCaption = false) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetImageIndex(0);
    B->SetCaption(Caption);
    B->SetShowCaption(ShowCaption);
    // Each button starts one pixel right of the last, at 1000, 1001 and so on, which puts new
    // buttons behind those already in place and in the order they were made.
    B->SetBounds(1000 + static_cast<Integer>(Buttons.size()), 0, 23, 22);
    B->SetParent(TB);
    Buttons.push_back(B);
    Application->ProcessMessages();
    return B;
  }
  // Where the red image shows in the button.
  static TRect RedBounds(TBitmap* B) {
    // Starts inside out, so the first red pixel sets all four sides. Without any red it is
    // returned like this, with a negative width.
    TRect R{B->GetWidth(), B->GetHeight(), 0, 0};
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      for (int X = 0; X < B->GetWidth(); ++X)
        if (B->GetCanvas()->GetPixels(X, Y) == clRed) {
          R.Left = std::min(R.Left, X);
          R.Top = std::min(R.Top, Y);
          // Right and bottom are exclusive: red in columns 4 to 18 gives Left 4 and Right 19.
          R.Right = std::max(R.Right, X + 1);
          R.Bottom = std::max(R.Bottom, Y + 1);
        }
    return R;
  }
  // C may be a system colour such as clBtnShadow, so it is turned into its RGB value before it is
  // compared with a pixel.
  static bool HasColour(TBitmap* B, TColor C) {
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      for (int X = 0; X < B->GetWidth(); ++X)
        if (B->GetCanvas()->GetPixels(X, Y) == ColorToRGB(C)) return true;
    return false;
  }
  // Text is smoothed: its strongest pixels come close to the colour.
  static bool HasNear(TBitmap* B, TColor C) {
    const TColor Want = ColorToRGB(C);
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      for (int X = 0; X < B->GetWidth(); ++X) {
        const TColor P = B->GetCanvas()->GetPixels(X, Y);
        // The differences of the three channels are added up. A pixel 4 off in each channel still
        // counts, one 13 off in a single channel does not.
        if (std::abs(GetRValue(P) - GetRValue(Want)) + std::abs(GetGValue(P) - GetGValue(Want)) +
                std::abs(GetBValue(P) - GetBValue(Want)) <=
            12)
          return true;
      }
    return false;
  }
  TCustomImageList* Images = nullptr;
};

TEST_F(ButtonPaintTest, ImagePlacesForEveryGlyphPosition) {
  // The main window's buttons: the image at (4, 4).
  auto* Plain = Button();
  // A 16-pixel image centred in a 24-pixel button starts at (24 - 16) / 2 = 4, and its 15 red
  // pixels end before 19.
  EXPECT_EQ(RedBounds(Shot(Plain).get()), Rect(4, 4, 19, 19));
  // Without a caption the image is centred whatever the glyph position says.
  for (TGlyphPosition P : {gpLeft, gpTop, gpRight, gpBottom}) {
    Plain->SetGlyphPosition(P);
    const TRect R = RedBounds(Shot(Plain).get());
    // The clear edges lie right and below, so the left and top of the red are those of the image
    // itself.
    EXPECT_EQ(R.Left, (Plain->GetWidth() - 16) / 2) << P;
    EXPECT_EQ(R.Top, (Plain->GetHeight() - 16) / 2) << P;
  }
  // With a caption the image goes to its side of the text.
  auto* C = Button("Open", true);
  struct Case {
    TGlyphPosition Pos;
    bool ImageFirstAlong;  // image left of (or above) the caption ink
  };
  for (Case K : {Case{gpLeft, true}, Case{gpRight, false}, Case{gpTop, true}, Case{gpBottom, false}}) {
    C->SetGlyphPosition(K.Pos);
    Application->ProcessMessages();
    auto B = Shot(C);
    B->SaveToPNGFile(OutputPath("toolbar-button-glyph-" + std::to_string(K.Pos) + ".png"));
    const TRect Img = RedBounds(B.get());
    // The comparisons below mean something only if the whole image was found, so a missing or
    // clipped one ends the test here.
    ASSERT_EQ(Img.Width(), 15) << K.Pos;
    // Caption ink: dark pixels outside the image.
    TRect Ink{B->GetWidth(), B->GetHeight(), 0, 0};
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      for (int X = 0; X < B->GetWidth(); ++X) {
        const TColor P = B->GetCanvas()->GetPixels(X, Y);
        // Pure red has 255 in its red channel and so is never taken for ink.
        if (GetRValue(P) < 90 && GetGValue(P) < 90 && GetBValue(P) < 90) {
          Ink.Left = std::min(Ink.Left, X);
          Ink.Top = std::min(Ink.Top, Y);
          Ink.Right = std::max(Ink.Right, X + 1);
          Ink.Bottom = std::max(Ink.Bottom, Y + 1);
        }
      }
    ASSERT_GT(Ink.Width(), 5) << K.Pos;
    if (K.Pos == gpLeft || K.Pos == gpRight) {
      // Two checks for each side: with gpLeft the first comparison must hold and the second must
      // not, with gpRight the reverse. If image and text overlap, neither comparison holds and one
      // of the checks fails.
      EXPECT_EQ(K.ImageFirstAlong, Img.Right <= Ink.Left) << K.Pos;
      EXPECT_EQ(!K.ImageFirstAlong, Ink.Right <= Img.Left) << K.Pos;
    } else {
      EXPECT_EQ(K.ImageFirstAlong, Img.Bottom <= Ink.Top) << K.Pos;
      EXPECT_EQ(!K.ImageFirstAlong, Ink.Bottom <= Img.Top) << K.Pos;
    }
  }
}

TEST_F(ButtonPaintTest, LooksOfTheStates) {
  auto* N = Button();
  auto* D = Button("Off", true);
  D->SetEnabled(false);
  // Normal and disabled faces stay flat whatever their own colours say.
  for (auto* B : {N, D}) {
    B->SetParentStyler(false);
    // Neither the image nor the captions use lime, so a lime pixel in a shot would come from these
    // settings.
    B->GetAppearance()->SetColor(clLime);
    B->GetAppearance()->SetColorTo(clLime);
    B->GetAppearance()->SetBorderColor(clLime);
  }
  const TColor Behind = Shot(TB).get()->GetCanvas()->GetPixels(N->GetLeft() + 1, N->GetTop() + 1);
  EXPECT_EQ(Shot(N)->GetCanvas()->GetPixels(1, 1), Behind);
  EXPECT_FALSE(HasColour(Shot(N).get(), clLime));
  EXPECT_FALSE(HasColour(Shot(D).get(), clLime));
  // The disabled caption: once in the highlight colour a pixel down and right, then in shadow.
  auto DS = Shot(D);
  DS->SaveToPNGFile(OutputPath("toolbar-button-disabled.png"));
  EXPECT_TRUE(HasNear(DS.get(), clBtnHighlight));
  EXPECT_TRUE(HasNear(DS.get(), clBtnShadow));
  EXPECT_FALSE(HasColour(DS.get(), clRed)) << "the image greyed";

  // Hot and shaded: a grey copy of the image 2 pixels right and down; pressed: none.
  InputMouseMove(N->ClientToScreen({2, 2}));
  Application->ProcessMessages();
  ASSERT_TRUE(N->GetHot());
  auto H = Shot(N);
  H->SaveToPNGFile(OutputPath("toolbar-button-hot.png"));
  // The red covers 4 to 18 each way. A copy moved by 2 covers 6 to 20, so (20, 20) lies outside
  // the image and shows the copy alone.
  EXPECT_EQ(H->GetCanvas()->GetPixels(4 + 16, 4 + 16), clGray);
  EXPECT_EQ(RedBounds(H.get()), Rect(4, 4, 19, 19));
  InputMouseDown(mbLeft, N->ClientToScreen({2, 2}));
  Application->ProcessMessages();
  EXPECT_NE(Shot(N)->GetCanvas()->GetPixels(4 + 16, 4 + 16), clGray);
  InputMouseUp(mbLeft, N->ClientToScreen({2, 2}));
  Application->ProcessMessages();
}

TEST_F(ButtonPaintTest, DropDownArrowAndOpenMenuFrame) {
  auto* Menu = new TPopupMenu(Form);
  auto* Item = new TMenuItem(Menu);
  Item->SetCaption("One");
  Menu->GetItems()->Add(Item);
  auto* B = Button();
  B->SetDropDownButton(true);
  B->SetDropDownMenu(Menu);
  Application->ProcessMessages();
  // The image button's 24 pixels and 12 more for the drop-down part. The arrow's place below is
  // worked out from this width, hence the ASSERT.
  ASSERT_EQ(B->GetWidth(), 24 + 12);
  // A small black triangle pointing down, inside the 12-pixel part at the right end.
  auto S = Shot(B);
  // The arrow is 5 wide and 3 high. Integer division gives X = 24 + 7 / 2 = 27 and, for a height
  // of 24, Y = 21 / 2 + 1 = 11.
  const Integer X = 24 + (12 - 5) / 2, Y = (B->GetHeight() - 3) / 2 + 1;
  for (Integer I = 0; I < 5; ++I) EXPECT_EQ(S->GetCanvas()->GetPixels(X + I, Y), clBlack) << I;
  // The tip is the middle pixel two rows down, (29, 13) in that example. The row below it must be
  // free of the arrow.
  EXPECT_EQ(S->GetCanvas()->GetPixels(X + 2, Y + 2), clBlack);
  EXPECT_NE(S->GetCanvas()->GetPixels(X + 2, Y + 3), clBlack);
  // While its menu shows, a navy frame open at the bottom surrounds the button.
  std::unique_ptr<TBitmap> Open;
  // Runs while the menu is open, the only time the frame can be captured. Just the first call
  // takes the picture, so a later one cannot replace it; Escape then closes the menu and lets the
  // test go on.
  MenuIdleHandler = [&] {
    if (!Open) Open = Shot(B);
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  };
  // Three pixels from the right end, 36 - 3 = 33, lies in the drop-down part, which begins at 24.
  const TPoint P = B->ClientToScreen({B->GetWidth() - 3, 4});
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  Application->ProcessMessages();
  InputMouseUp(mbLeft, P);
  Application->ProcessMessages();
  // Open is still null if the handler never ran, and the lines below dereference it.
  ASSERT_TRUE(Open);
  // A TColor keeps blue in its high byte, so this is half-strength blue without red or green.
  const TColor Navy = TColor(0x800000);
  EXPECT_EQ(Open->GetCanvas()->GetPixels(0, 5), Navy);
  EXPECT_EQ(Open->GetCanvas()->GetPixels(10, 0), Navy);
  EXPECT_EQ(Open->GetCanvas()->GetPixels(B->GetWidth() - 1, 5), Navy);
  EXPECT_NE(Open->GetCanvas()->GetPixels(10, B->GetHeight() - 1), Navy) << "open towards the menu";
  EXPECT_NE(Shot(B)->GetCanvas()->GetPixels(0, 5), Navy) << "gone with the menu";
}

TEST_F(ButtonPaintTest, VerticalButtonsTurnTheirCaption) {
  Panel->SetAlign(daLeft);
  auto* B = Button("Rotated caption", true);
  Application->ProcessMessages();
  ASSERT_EQ(B->GetPosition(), daLeft);
  EXPECT_GT(B->GetHeight(), B->GetWidth());
  auto S = Shot(B);
  S->SaveToPNGFile(OutputPath("toolbar-vertical-button.png"));
  const TRect Ink = InkBounds(S.get(), S->GetCanvas()->GetPixels(0, S->GetHeight() - 1));
  EXPECT_GT(Ink.Height(), 2 * Ink.Width()) << "text runs down the button";
  const TRect Img = RedBounds(S.get());
  EXPECT_EQ(Img.Width(), 15);
  // This also shows that the image is not turned with the text: a clockwise quarter turn would
  // bring the clear bottom row to the left and move the red by one pixel.
  EXPECT_EQ(Img.Left, (B->GetWidth() - 16) / 2) << "image above the caption, centred across";
}

TEST_F(ButtonPaintTest, SeparatorIsAnEtchedLine) {
  auto* L = Button();
  auto* S = AddSeparator();
  Button();
  Application->ProcessMessages();
  ASSERT_EQ(S->GetLeft(), L->GetLeft() + L->GetWidth());
  auto P = Shot(S);
  // A separator is 10 pixels wide and its line stands in the middle, at column 5.
  const Integer X = 10 / 2;
  EXPECT_EQ(P->GetCanvas()->GetPixels(X, 3), ColorToRGB(clBtnShadow));
  // The line keeps 3 rows free at both ends: at a height of 24 it goes from row 3 to row 20.
  EXPECT_EQ(P->GetCanvas()->GetPixels(X, S->GetHeight() - 4), ColorToRGB(clBtnShadow));
  EXPECT_NE(P->GetCanvas()->GetPixels(X, 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(P->GetCanvas()->GetPixels(X + 1, 4), clWhite);
  S->SetSeparatorStyle(ssBlank);
  EXPECT_NE(Shot(S)->GetCanvas()->GetPixels(X, 3), ColorToRGB(clBtnShadow));
  // Copies only from another separator.
  auto* Other = new TAdvToolBarSeparator(Form);
  Other->SetLineColor(clRed);
  S->Assign(Other);
  EXPECT_EQ(S->GetLineColor(), clRed);
  // Other was given no style, so this is the one a new separator starts with. It replaces the
  // ssBlank set above.
  EXPECT_EQ(S->GetSeparatorStyle(), ssOffice2003);
  EXPECT_THROW(S->Assign(Images), Exception);
}

}  // namespace
