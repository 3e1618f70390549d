// The grid's looks: appearance style presets, theme schemes, the control look settings and the
// way each look decorates fixed cells, read back from the grid's window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

// Each test gets a fresh form holding one small grid, sets a look, style or scheme on it, and
// reads the result back in one of two ways: through the getters of the grid and its sub-objects,
// or through pixels that Shot copies from the window. The pixel tests take positions from
// CellRect, which can index the bitmap directly because both use client coordinates.
class GridLooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 860, 300);
    G = MakeGrid(0, 0);
    // The grid is already parented when the form is shown, and the messages this raises are
    // handled before the test body starts.
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { ResetApplication(); }
  // Three columns of 60 pixels take 180 of the 200 pixels of width, so every header cell lies in
  // view for the pixel tests.
  TAdvStringGrid* MakeGrid(int X, int Y) {
    auto* Grid = new TAdvStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(X, Y, 200, 130);
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    Grid->SetDefaultColWidth(60);
    Grid->GetFont()->SetColor(clBlack);
    return Grid;
  }
  // Forces a full repaint, then copies the client area from the window's device context into a
  // bitmap the caller owns. Invalidate comes first so that the update repaints everything;
  // otherwise a setter that requests no repaint would leave the previous look's pixels in the
  // copy.
  static std::unique_ptr<TBitmap> Shot(TWinControl* W) {
    W->Invalidate();
    UpdateAllWindows();
    auto B = std::make_unique<TBitmap>();
    B->SetSize(W->GetClientWidth(), W->GetClientHeight());
    HDC DC = GetDC(W->GetHandle());
    BitBlt(B->GetCanvas(), 0, 0, B->GetWidth(), B->GetHeight(), DC, 0, 0, SRCCOPY);
    ReleaseDC(W->GetHandle(), DC);
    return B;
  }
  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
};

TEST_F(GridLooksTest, AppearanceStylePresets) {
  struct Case {
    TAppearanceStyle Style;
    TColor From, To, Active, ActiveTo;
    // True when the style also writes its fixed gradient into the control look; when false, both
    // ends there are expected to be clNone.
    bool SameLook;
    TColor Footer, FooterTo, GridLine, Selection;
  };
  // Marks a colour the style must leave alone. The loop then expects the clRed or clLime it set
  // beforehand.
  const TColor Keep = clNone;
  // Colours are written blue, green, red: 0xFCE1CB is red 0xCB, green 0xE1, blue 0xFC. In the
  // asWindowsXP row the gradient is expected as a resolved RGB value, while the active colours
  // stay the symbolic clBtnFace.
  const Case Cases[] = {
      {asOffice2003Blue, 0xFCE1CB, 0xE0A57D, 0x94E6FB, 0x1595EE, true, 0xFCE1CB, 0xE0A57D, Keep, Keep},
      {asOffice2003Silver, 0xECE2E1, 0xB39698, 0x94E6FB, 0x1595EE, true, 0xECE2E1, 0xB39698, Keep, Keep},
      {asOffice2003Olive, 0xCFF0EA, 0x8CC0B1, 0x94E6FB, 0x1595EE, true, 0xCFF0EA, 0x8CC0B1, Keep, Keep},
      {asOffice2003Classic, clWhite, 0xCCD4D8, 0xD8D5D4, 0xD8D5D4, false, clWhite, 0xD8D5D4, Keep, Keep},
      {asOffice2007Luna, 0xFBF9F6, 0xE8DBD2, 0x9DD8F9, 0x5EC1F1, true, 0xFFEFE3, 0xFFD2AF, 0xE5D7D0, 0x5EC1F1},
      {asOffice2007Obsidian, 0xF7F7F7, 0xDEDEDE, 0x9DD8F9, 0x5EC1F1, true, 0xF2F1F0, 0xC9C2BD, 0xE5D7D0, 0x5EC1F1},
      {asWindowsXP, ColorToRGB(clBtnFace), ColorToRGB(clBtnFace), clBtnFace, clBtnFace, false, clBtnFace, clBtnFace,
       Keep, clHighlight},
      {asWhidbey, clWhite, ColorToRGB(clBtnFace), 0x94E6FB, 0x1595EE, false, 0xEBEEEF, 0x7E9898, Keep, clHighlight},
      {asOffice2007Silver, 0xF3F3F1, 0xCAC9C8, 0x99CCFF, 0x699CFF, true, 0xEEEEEE, 0xC1C1C1, 0xE5D7D0, 0x95C7F5},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Style));
    // A new grid per case keeps one style's colours from passing for the next one's. It needs no
    // parent because only properties are read.
    auto* Grid = new TAdvStringGrid(Form);
    // Red lines and a lime selection occur in no row of the table, so an untouched colour can be
    // told from one the style wrote.
    Grid->SetGridLineColor(clRed);
    Grid->SetSelectionColor(clLime);
    Grid->ApplyStyle(C.Style);
    EXPECT_EQ(Grid->GetFixedGradientFromColor(), C.From);
    EXPECT_EQ(Grid->GetFixedGradientToColor(), C.To);
    EXPECT_EQ(Grid->GetActiveCellColor(), C.Active);
    EXPECT_EQ(Grid->GetActiveCellColorTo(), C.ActiveTo);
    EXPECT_EQ(Grid->GetControlLook()->GetFixedGradientFrom(), C.SameLook ? C.From : clNone);
    EXPECT_EQ(Grid->GetControlLook()->GetFixedGradientTo(), C.SameLook ? C.To : clNone);
    EXPECT_EQ(Grid->GetSearchFooter()->GetColor(), C.Footer);
    EXPECT_EQ(Grid->GetSearchFooter()->GetColorTo(), C.FooterTo);
    EXPECT_EQ(Grid->GetGridLineColor(), C.GridLine == Keep ? clRed : C.GridLine);
    EXPECT_EQ(Grid->GetSelectionColor(), C.Selection == Keep ? clLime : C.Selection);
    delete Grid;
  }
}

TEST_F(GridLooksTest, CustomChangesNothingAndOnlyOffice2007SetsGridLines) {
  G->SetGridLineColor(clRed);
  const TColor From = G->GetFixedGradientFromColor(), Active = G->GetActiveCellColor();
  G->ApplyStyle(asCustom);
  EXPECT_EQ(G->GetFixedGradientFromColor(), From);
  EXPECT_EQ(G->GetActiveCellColor(), Active);
  EXPECT_EQ(G->GetGridLineColor(), clRed);
  G->ApplyStyle(asOffice2007Luna);
  G->ApplyStyle(asWindowsXP);
  // asWindowsXP does not set the line colour, so the value from asOffice2007Luna survives the
  // second style; neither clRed nor a default comes back.
  EXPECT_EQ(G->GetGridLineColor(), static_cast<TColor>(0xE5D7D0));
}

TEST_F(GridLooksTest, ThemeSchemes) {
  struct Case {
    Integer Scheme;
    TColor From, To, LookFrom, Active, ActiveTo, Footer, FooterTo;
  };
  const TColor Face = ColorToRGB(clBtnFace);
  const Case Cases[] = {
      {1, 0xFCE1CB, 0xE0A57D, 0xFCE1CB, 0x94E6FB, 0x1595EE, 0xFCE1CB, 0xE0A57D},
      {2, 0xCFF0EA, 0x8CC0B1, 0xCFF0EA, 0x94E6FB, 0x1595EE, 0xCFF0EA, 0x8CC0B1},
      {3, 0xECE2E1, 0xB39698, 0xECE2E1, 0x94E6FB, 0x1595EE, 0xECE2E1, 0xB39698},
      {0, clWhite, Face, clNone, clWhite, 0xFFD9B3, clWhite, 0xFFD9B3},
      {9, clWhite, Face, clNone, clWhite, 0xFFD9B3, clWhite, 0xFFD9B3},  // unknown: as none
  };
  // All schemes run on the same grid, so the order matters: scheme 0 follows scheme 3 and must
  // bring the control look's gradient back from 0xECE2E1 to clNone.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Scheme);
    G->ApplyThemeScheme(C.Scheme);
    EXPECT_EQ(G->GetFixedGradientFromColor(), C.From);
    EXPECT_EQ(G->GetFixedGradientToColor(), C.To);
    EXPECT_EQ(G->GetControlLook()->GetFixedGradientFrom(), C.LookFrom);
    EXPECT_EQ(G->GetActiveCellColor(), C.Active);
    EXPECT_EQ(G->GetActiveCellColorTo(), C.ActiveTo);
    EXPECT_EQ(G->GetSearchFooter()->GetColor(), C.Footer);
    EXPECT_EQ(G->GetSearchFooter()->GetColorTo(), C.FooterTo);
  }
  // No visual styles here: adapting to the theme gives scheme 0.
  G->ApplyThemeScheme(1);
  // Scheme 1 has just made the gradient start 0xFCE1CB, so the white expected below can only come
  // from switching adaptation on.
  G->SetAutoThemeAdapt(true);
  EXPECT_EQ(G->GetFixedGradientFromColor(), clWhite);
  EXPECT_EQ(G->GetSearchFooter()->GetColorTo(), static_cast<TColor>(0xFFD9B3));
}

TEST_F(GridLooksTest, ControlLookDefaultsGradientAndAssign) {
  TControlLook* L = G->GetControlLook();
  EXPECT_EQ(L->GetControlStyle(), csWinXP);
  EXPECT_EQ(L->GetCheckSize(), 15);
  EXPECT_EQ(L->GetRadioSize(), 10);
  EXPECT_EQ(L->GetColor(), clBlack);
  EXPECT_EQ(L->GetCommentColor(), clRed);
  EXPECT_EQ(L->GetProgressBorderColor(), static_cast<TColor>(0x808080));
  EXPECT_EQ(L->GetProgressMarginX(), 2);
  EXPECT_EQ(L->GetProgressMarginY(), 2);
  EXPECT_EQ(L->GetFixedGradientFrom(), clNone);
  EXPECT_TRUE(L->GetCheckedGlyph()->GetEmpty());

  // A colour reaches the grid as RGB; clNone leaves the grid's colour alone.
  L->SetFixedGradientFrom(clBtnFace);
  EXPECT_EQ(G->GetFixedGradientFromColor(), ColorToRGB(clBtnFace));
  L->SetFixedGradientTo(0x8CC0B1);
  EXPECT_EQ(G->GetFixedGradientToColor(), static_cast<TColor>(0x8CC0B1));
  L->SetFixedGradientFrom(clNone);
  EXPECT_EQ(G->GetFixedGradientFromColor(), ColorToRGB(clBtnFace));
  // The look itself does store clNone, so from here it and the grid hold different values.
  EXPECT_EQ(L->GetFixedGradientFrom(), clNone);

  // A look with no grid behind it. Its sizes, style, margin and colours all differ from the
  // defaults checked above, so finding them in L proves that Assign copied them.
  TControlLook S;
  S.SetCheckSize(20);
  S.SetRadioSize(5);
  S.SetControlStyle(csFlat);
  S.SetProgressMarginX(7);
  S.SetCommentColor(clBlue);
  S.SetColor(clMaroon);
  S.SetCheckAlwaysActive(true);
  S.SetDropDownAlwaysVisible(true);
  S.SetFlatButton(true);
  TBitmap Glyph;
  Glyph.SetSize(4, 4);
  S.SetCheckedGlyph(&Glyph);
  L->Assign(&S);
  EXPECT_EQ(L->GetCheckSize(), 20);
  EXPECT_EQ(L->GetRadioSize(), 5);
  EXPECT_EQ(L->GetControlStyle(), csFlat);
  EXPECT_EQ(L->GetProgressMarginX(), 7);
  EXPECT_EQ(L->GetCommentColor(), clBlue);
  EXPECT_EQ(L->GetColor(), clMaroon);
  EXPECT_TRUE(L->GetCheckAlwaysActive());
  EXPECT_EQ(L->GetCheckedGlyph()->GetWidth(), 4);
  EXPECT_NE(L->GetCheckedGlyph(), S.GetCheckedGlyph());  // a copy
  EXPECT_FALSE(L->GetDropDownAlwaysVisible());           // not copied
  EXPECT_FALSE(L->GetFlatButton());
  TSearchFooter Other;
  L->Assign(&Other);  // another class: ignored
  // Still 20 and not the default 15: the foreign object neither changed nor reset the look.
  EXPECT_EQ(L->GetCheckSize(), 20);
}

TEST_F(GridLooksTest, FixedCellsByLook) {
  const TColor Face = ColorToRGB(clBtnFace);
  // Applies a look, repaints, and samples four pixels of column 1's header. Top and Bottom lie a
  // few pixels inside the cell, clear of its edge lines. RightEdge and BottomEdge use Right - 1
  // and Bottom - 1, the last pixels inside, since a rectangle's right and bottom are exclusive.
  // The cell has no text that could cover a sample.
  auto Column = [&](TGridLook Look, bool Flat) {
    G->SetLook(Look);
    G->SetFlat(Flat);
    auto B = Shot(G);
    const TRect R = G->CellRect(1, 0);
    struct Px {
      TColor Top, Bottom, RightEdge, BottomEdge;
    };
    const int X = (R.Left + R.Right) / 2;
    return Px{B->GetCanvas()->GetPixels(X, R.Top + 3), B->GetCanvas()->GetPixels(X, R.Bottom - 4),
              B->GetCanvas()->GetPixels(R.Right - 1, (R.Top + R.Bottom) / 2),
              B->GetCanvas()->GetPixels(X, R.Bottom - 1)};
  };
  // glXP: white at the top fading to clBtnFace.
  auto XP = Column(glXP, false);
  // The sample lies three pixels down, where the fade has already begun, so slightly less than
  // full white is accepted.
  EXPECT_GE(GetRValue(XP.Top), 0xF8);
  EXPECT_LE(std::abs(GetGValue(XP.Bottom) - GetGValue(Face)), 12);
  EXPECT_NE(XP.Top, XP.Bottom);
  // glOrvane after loading: $C0C0C0 at the top to white, the reverse.
  G->SetLook(glOrvane);
  // Called by hand because this grid is built in code, not read from a stored form. The look is
  // set first, so that Loaded finds glOrvane.
  G->Loaded();
  EXPECT_EQ(G->GetFixedGradientFromColor(), static_cast<TColor>(0xC0C0C0));
  EXPECT_EQ(G->GetPopupButton()->GetGradFrom(), static_cast<TColor>(0xC0C0C0));
  auto Orvane = Column(glOrvane, false);
  EXPECT_LE(GetRValue(Orvane.Top), 0xC8);
  EXPECT_GE(GetRValue(Orvane.Bottom), 0xF0);
  // glStandard: plain FixedColor.
  auto Std = Column(glStandard, false);
  EXPECT_EQ(Std.Top, ColorToRGB(G->GetFixedColor()));
  EXPECT_EQ(Std.Bottom, Std.Top);
  // glClassic: a black line along the right and bottom.
  auto Classic = Column(glClassic, false);
  EXPECT_EQ(Classic.RightEdge, clBlack);
  EXPECT_EQ(Classic.BottomEdge, clBlack);
  // glListView without visual styles: a clBtnFace item.
  auto List = Column(glListView, false);
  EXPECT_EQ(List.Bottom, Face);
  // Flat switches the decoration off.
  auto Flat = Column(glXP, true);
  // The same look gave different top and bottom colours above, so equality here comes from the
  // flat setting.
  EXPECT_EQ(Flat.Top, Flat.Bottom);
  EXPECT_EQ(Flat.Top, ColorToRGB(G->GetFixedColor()));
}

TEST_F(GridLooksTest, ActiveHeadersUseTheActiveColours) {
  G->SetLook(glXP);
  G->SetActiveCellShow(true);
  G->SetActiveCellColor(clRed);
  // With both ends red the gradient is one solid colour, so a single pixel can be compared
  // exactly.
  G->SetActiveCellColorTo(clRed);
  G->SetCol(2);
  G->SetRow(3);
  auto B = Shot(G);
  // Samples 15 pixels right of the cell's centre, which in a 60-pixel column is still about 15
  // pixels from the right edge. It reads B, so the shot must be taken first.
  auto Mid = [&](int C, int R) {
    const TRect Rc = G->CellRect(C, R);
    return B->GetCanvas()->GetPixels((Rc.Left + Rc.Right) / 2 + 15, (Rc.Top + Rc.Bottom) / 2);
  };
  EXPECT_EQ(Mid(2, 0), clRed);   // header of the current column
  EXPECT_EQ(Mid(0, 3), clRed);   // header of the current row
  EXPECT_NE(Mid(1, 0), clRed);   // other headers keep the gradient
  EXPECT_NE(Mid(0, 2), clRed);
}

TEST_F(GridLooksTest, PictureOfTheLooks) {
  G->SetLook(glStandard);
  struct Shown {
    TGridLook Look;
    const char* Name;
    int X, Y;
  };
  // Grids are 200 by 130, so steps of 215 and 145 leave gaps of 15 pixels. The rightmost ends at
  // 645 + 200 = 845, within the form's 860.
  const Shown Looks[] = {{glStandard, "Standard", 0, 0},   {glSoft, "Soft", 215, 0},
                         {glClassic, "Classic", 430, 0},   {glOrvane, "Orvane", 645, 0},
                         {glXP, "XP", 0, 145},             {glListView, "ListView", 215, 145}};
  // The fixture's grid sits at (0, 0), where the first sample goes, so it is hidden.
  G->SetVisible(false);
  for (const Shown& S : Looks) {
    TAdvStringGrid* Grid = MakeGrid(S.X, S.Y);
    Grid->SetLook(S.Look);
    if (S.Look == glOrvane) Grid->Loaded();
    Grid->SetCells(1, 0, S.Name);
    Grid->SetCells(2, 0, "Value");
    Grid->SetCells(0, 1, "1");
    Grid->SetCells(1, 1, "cell");
  }
  TAdvStringGrid* Styled = MakeGrid(430, 145);
  Styled->ApplyStyle(asOffice2003Olive);
  Styled->SetCells(1, 0, "Olive");
  TAdvStringGrid* Active = MakeGrid(645, 145);
  // Lets the picture show the style's active colours on the headers of the current cell.
  Active->SetActiveCellShow(true);
  Active->ApplyStyle(asOffice2007Luna);
  Active->SetCells(1, 0, "Luna");
  auto B = Shot(Form);
  B->SaveToPNGFile(OutputPath("grid-looks.png"));
  // The picture is meant to be looked at; the only check is that the shot spans the form, whose
  // 860 pixels may lose a little to borders.
  EXPECT_GT(B->GetWidth(), 800);
}

}  // namespace
