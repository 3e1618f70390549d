// A sheet with every primitive, saved as a picture for a person to look at.
#include <gtest/gtest.h>

#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "support/TestSupport.h"

namespace {

// Leaves the brush clear, the font height at -11 and the text colour at clWindowText. Sections
// that fill something therefore choose their brush colour after the label, and sections that need
// another font size set it themselves.
void Label(TCanvas* C, int X, int Y, const char* Text) {
  C->GetBrush()->SetStyle(bsClear);
  C->GetFont()->SetColor(clGray);
  C->GetFont()->SetHeight(-11);
  C->TextOut(X, Y, Text);
  C->GetFont()->SetColor(clWindowText);
}

}  // namespace

// One canvas carries its pen, brush, font and clip from section to section, so a setting that is
// not put back shows up in the drawings below it. Moving a section means checking what it
// inherits.
TEST(Sheet, EveryPrimitivePaintedAndSaved) {
  TBitmap B(640, 520);
  TCanvas* C = B.GetCanvas();
  C->GetFont()->SetName("Tahoma");

  // Row 1: lines, rectangles, round rectangles, ellipses, pies, polygons.
  Label(C, 10, 4, "lines");
  C->GetPen()->SetColor(clBlack);
  // A fan: the left ends step by 6 and the right ends by 12, so the first line is level and the
  // last runs from (10, 50) to (70, 80).
  for (int I = 0; I < 6; ++I) {
    C->MoveTo(10, 20 + I * 6);
    C->LineTo(70, 20 + I * 12);
  }
  C->GetPen()->SetStyle(psDot);
  C->MoveTo(10, 95);
  C->LineTo(80, 95);
  C->GetPen()->SetStyle(psDash);
  C->MoveTo(10, 100);
  C->LineTo(80, 100);
  // Back to solid before widening, since a plain GDI pen is dotted or dashed only at a width of
  // one pixel.
  C->GetPen()->SetStyle(psSolid);
  C->GetPen()->SetWidth(3);
  C->GetPen()->SetColor(clRed);
  C->MoveTo(10, 110);
  C->LineTo(80, 115);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(clBlack);

  Label(C, 100, 4, "rectangle / round");
  C->GetBrush()->SetColor(RGB(255, 220, 150));
  C->Rectangle(100, 20, 160, 60);
  C->GetBrush()->SetColor(RGB(180, 220, 255));
  C->RoundRect(100, 70, 180, 115, 12, 12);
  C->GetBrush()->SetStyle(bsDiagCross);
  C->GetBrush()->SetColor(clNavy);
  C->Rectangle(165, 20, 195, 60);

  Label(C, 210, 4, "ellipse / pie / polygon");
  C->GetBrush()->SetColor(clYellow);
  C->Ellipse(210, 20, 270, 60);
  C->GetBrush()->SetColor(clLime);
  // The last two points give directions from the centre (305, 45): right and straight up. GDI goes
  // counterclockwise between them by default, so this is the top right quarter.
  C->Pie(280, 20, 330, 70, 330, 45, 305, 20);
  C->GetBrush()->SetColor(clFuchsia);
  C->Polygon({{210, 115}, {240, 70}, {270, 115}});
  C->GetBrush()->SetColor(clAqua);
  C->Polygon({{300, 75}, {320, 95}, {300, 115}, {280, 95}});

  // XOR lines drawn over a filled area, and a focus rectangle.
  Label(C, 350, 4, "xor pen / focus");
  C->GetBrush()->SetColor(clTeal);
  C->FillRect(Rect(350, 20, 420, 70));
  // XOR with white flips every colour bit, so teal (0, 128, 128) turns into (255, 127, 127). Where
  // both diagonals cover a pixel, the second one turns it back to teal.
  C->GetPen()->SetMode(pmXor);
  C->GetPen()->SetColor(clWhite);
  C->MoveTo(350, 20);
  C->LineTo(420, 70);
  C->MoveTo(350, 70);
  C->LineTo(420, 20);
  // Without this the outlines and lines that follow would still combine with what lies under them.
  C->GetPen()->SetMode(pmCopy);
  C->GetPen()->SetColor(clBlack);
  C->DrawFocusRect(Rect(350, 80, 420, 110));

  // Edges and frame controls.
  Label(C, 440, 4, "edges");
  const Cardinal Edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP, BDR_RAISEDINNER, BDR_SUNKENOUTER};
  for (int I = 0; I < 6; ++I) {
    // Three cells to a row: index 4 is column 1, row 1, at (505, 65).
    TRect R = Bounds(440 + (I % 3) * 65, 20 + (I / 3) * 45, 58, 38);
    DrawEdge(C, R, Edges[I], BF_RECT | BF_MIDDLE);
  }

  Label(C, 10, 130, "frame controls");
  struct {
    Cardinal Type, State;
  } Controls[] = {
      {DFC_BUTTON, DFCS_BUTTONPUSH},
      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTONCHECK},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
      {DFC_BUTTON, DFCS_BUTTONRADIO},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {DFC_SCROLL, DFCS_SCROLLUP},
      {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
      {DFC_SCROLL, DFCS_SCROLLLEFT},
      {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
      {DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE},
      {DFC_CAPTION, DFCS_CAPTIONMAX},
      {DFC_CAPTION, DFCS_CAPTIONMIN},
      {DFC_MENU, DFCS_MENUCHECK},
      {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
  };
  int I = 0;
  for (auto K : Controls) {
    // DFCS_BUTTONCHECK is zero, so a check box cannot be recognised by a bit of its own. A button
    // without the push bit is taken as a check box or radio button and gets a 13 x 13 square.
    bool Box = K.Type == DFC_BUTTON && !(K.State & DFCS_BUTTONPUSH);
    // With a pitch of 34 the eighteenth control spans 588 to 618, still inside the 640 wide sheet;
    // two more would not fit.
    TRect R = Box ? Bounds(10 + I * 34, 150, 13, 13) : Bounds(10 + I * 34, 150, 30, 20);
    DrawFrameControl(C, R, K.Type, K.State);
    ++I;
  }

  // Text: DrawText flags in outlined cells.
  Label(C, 10, 180, "DrawText");
  struct {
    const char* Text;
    Cardinal Flags;
  } Texts[] = {
      {"Left, top", DT_SINGLELINE},
      {"Centred both ways", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
      {"Right, bottom", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM},
      {"A caption that is much too long for its cell", DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER},
      {"/home/user/projects/deep/folder/project.onx", DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_VCENTER},
      {"Word break wraps this text over several lines in the cell", DT_WORDBREAK},
      {"&File and &&Save", DT_SINGLELINE | DT_VCENTER},
      {"Col1\tCol2\tCol3", DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER},
  };
  // The counter of the control row is used again, so it has to restart for the grid of cells.
  I = 0;
  for (auto K : Texts) {
    TRect R = Bounds(10 + (I % 4) * 155, 196 + (I / 4) * 56, 150, 50);
    // FrameRect paints with the brush, not the pen. The colour is set on each pass because the
    // brush is made clear again for the text below.
    C->GetBrush()->SetColor(clBlack);
    C->FrameRect(R);
    // A separate, inset rectangle keeps the text off the frame.
    TRect T = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    C->GetBrush()->SetStyle(bsClear);
    DrawText(C, K.Text, T, K.Flags);
    ++I;
  }

  // Fonts: styles, sizes, opaque text, rotated text.
  Label(C, 10, 312, "fonts");
  C->GetBrush()->SetStyle(bsClear);
  int X = 10;
  const TFontStyles Styles[] = {{}, {fsBold}, {fsItalic}, {fsUnderline}, {fsStrikeOut}};
  for (const TFontStyles& S : Styles) {
    C->GetFont()->SetStyle(S);
    C->GetFont()->SetHeight(-13);
    C->TextOut(X, 328, "Style");
    // Measured while the style is still selected, so a wider bold word pushes the next sample
    // further along. X ends up where the Segoe UI sample starts.
    X += C->TextWidth("Style") + 10;
  }
  C->GetFont()->SetStyle({});
  C->GetFont()->SetName("Segoe UI");
  C->GetFont()->SetSize(12);
  C->TextOut(X, 324, "Segoe UI 12pt");
  C->GetFont()->SetName("Tahoma");
  C->GetFont()->SetSize(8);
  // A solid brush makes TextOut fill the box behind the text with the brush colour.
  C->GetBrush()->SetColor(clHighlight);
  C->GetFont()->SetColor(clHighlightText);
  C->TextOut(10, 352, " Opaque highlighted text ");
  C->GetFont()->SetColor(clWindowText);
  C->GetBrush()->SetStyle(bsClear);
  // Orientation is in tenths of a degree, counterclockwise: 900 runs upward from the start point,
  // -900 downward.
  C->GetFont()->SetOrientation(900);
  C->TextOut(600, 470, "Rotated 90");
  C->GetFont()->SetOrientation(-900);
  C->TextOut(620, 330, "Rotated -90");
  // The labels below use this same font and would come out turned.
  C->GetFont()->SetOrientation(0);

  // Clipping with a rounded region.
  Label(C, 250, 352, "clip region");
  HRGN Rgn = CreateRoundRectRgn(250, 368, 330, 418, 20, 20);
  HRGN Hole = CreateRectRgn(280, 385, 300, 400);
  // The first region is both source and target, and ends up as the rounded shape with a 20 x 15
  // window cut out.
  CombineRgn(Rgn, Rgn, Hole, RGN_DIFF);
  SelectClipRgn(C, Rgn);
  C->GetBrush()->SetColor(clMaroon);
  // Larger than the region on all sides, so the visible outline comes from the clip alone.
  C->FillRect(Rect(240, 360, 340, 430));
  // Removes the clip; otherwise the rest of the sheet would be confined to the region.
  SelectClipRgn(C, nullptr);
  DeleteObject(Rgn);
  DeleteObject(Hole);

  // Images: PNG with alpha over a checker board, image list enabled and disabled, stretched.
  Label(C, 350, 352, "images");
  for (int Y = 0; Y < 4; ++Y)
    for (int Xc = 0; Xc < 8; ++Xc) {
      C->GetBrush()->SetColor((Xc + Y) % 2 ? clSilver : clWhite);
      C->FillRect(Bounds(350 + Xc * 8, 368 + Y * 8, 8, 8));
    }
  TPngImage Png;
  Png.LoadFromFile(FixturePath("graphics/quadrants.png"));
  C->Draw(350, 368, &Png);
  C->StretchDraw(Bounds(370, 368, 32, 32), &Png);
  TImageList List(16, 16);
  List.AddPng(&Png);
  List.Draw(C, 410, 368, 0, true);
  List.Draw(C, 430, 368, 0, false);

  // Vector drawing: anti-aliased arrow path, gradients, path gradient, string.
  Label(C, 10, 380, "vector");
  {
    // Lives only in this block, so it is gone before the canvas is copied and saved.
    TGPGraphics G(C);
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    G.SetPixelOffsetMode(PixelOffsetModeHighQuality);
    TGPPen Pen(MakeColor(255, 177, 192, 140), 2.0f);
    TGPGraphicsPath Arrow;
    float L = 90, H = 20;
    Arrow.StartFigure();
    // The arrow is built along the x axis with its tail at the origin: the shaft edges lie 0.6
    // either side, the head starts at x = 70 and the tip is at 90.
    Arrow.AddLine(0, -0.03f * H, L - H, -0.03f * H);
    Arrow.AddLine(L - H, -0.05f * H, L - H, -0.2f * H);
    Arrow.AddLine(L - H, -0.2f * H, L, 0);
    Arrow.AddLine(L, 0, L - H, 0.2f * H);
    Arrow.AddLine(L - H, 0.2f * H, L - H, 0.03f * H);
    Arrow.AddLine(L - H, 0.03f * H, 0, 0.03f * H);
    Arrow.CloseFigure();
    TGPMatrix M;
    // Turning about the origin keeps the tail in place and moves the tip to about (85, 31); the
    // translation then puts the tail at (10, 400).
    M.Rotate(20, MatrixOrderPrepend);
    Arrow.Transform(&M);
    G.TranslateTransform(10, 400, MatrixOrderPrepend);
    G.DrawPath(&Pen, &Arrow);
    // Otherwise the rectangle at (110, 400) would land at (120, 800), below the sheet.
    G.ResetTransform();
    TGPPen Frame(MakeColor(255, 177, 192, 140), 3.0f);
    G.DrawRectangle(&Frame, 110, 400, 60, 40);

    // The gradient rectangle equals the filled one, so the colours run through exactly once; a
    // larger fill would repeat them.
    TGPLinearGradientBrush V(TGPRectF{190, 396, 60, 50}, MakeColor(255, 255, 255, 255), MakeColor(255, 60, 120, 200),
                             LinearGradientModeVertical);
    G.FillRectangle(&V, 190, 396, 60, 50);
    TGPLinearGradientBrush D(TGPRectF{190, 456, 60, 50}, MakeColor(255, 255, 200, 0), MakeColor(255, 200, 0, 0),
                             LinearGradientModeForwardDiagonal);
    G.FillRectangle(&D, 190, 456, 60, 50);
    TGPGraphicsPath E;
    E.AddEllipse(10, 450, 80, 60);
    TGPPathGradientBrush PG(&E);
    PG.SetCenterColor(MakeColor(255, 255, 255, 220));
    ARGB Around = MakeColor(255, 240, 160, 40);
    // One colour serves the whole edge. The count goes by pointer because GDI+ also writes back
    // how many it used.
    Integer N = 1;
    PG.SetSurroundColors(&Around, &N);
    G.FillPath(&PG, &E);
    TGPPen Dash(MakeColor(255, 0, 0, 160), 1.5f);
    Dash.SetDashStyle(DashStyleDash);
    // GDI+ angles run clockwise from the right: from the left, over the top, to the bottom,
    // leaving the lower left quarter open.
    G.DrawArc(&Dash, 100, 450, 70, 60, 180, 270);
    TGPFont F("Segoe UI", 9, FontStyleBold);
    TGPStringFormat Fmt;
    Fmt.SetAlignment(StringAlignmentCenter);
    Fmt.SetLineAlignment(StringAlignmentCenter);
    Fmt.SetHotkeyPrefix(HotkeyPrefixShow);
    TGPSolidBrush Ink(MakeColor(255, 20, 20, 20));
    TGPRectF Box{270, 440, 120, 40};
    G.DrawRectangle(&Dash, Box);
    G.DrawString(AnsiString("&Glow button text that wraps"), &F, Box, &Fmt, &Ink);
  }

  std::string Path = OutputPath("graphics-sheet.png");
  ForceDirectories(ExtractFileDir(Path));
  B.SaveToPNGFile(Path);
  // The small controls enlarged three times, pixel for pixel.
  TBitmap Detail(3 * 640, 3 * 180);
  // Source rows 125 to 305 hold the frame controls and both rows of DrawText cells, which end at
  // 302. A control at y = 150 appears at 75.
  Detail.GetCanvas()->CopyRect(Rect(0, 0, 3 * 640, 3 * 180), C, Rect(0, 125, 640, 305));
  Detail.SaveToPNGFile(OutputPath("graphics-sheet-detail.png"));
  // Only the saved file's readability and size are checked here; how the drawings look is left to
  // the viewer.
  TPngImage Check;
  Check.LoadFromFile(Path);
  EXPECT_EQ(Check.GetWidth(), 640);
  EXPECT_EQ(Check.GetHeight(), 520);
}
