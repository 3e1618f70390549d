// The grid's looks: the control look settings, the colour presets of themes and appearance
// styles, and the decoration the looks give to fixed cells.
#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"

// ---------------------------------------------------------------------------------------------
// TControlLook

TControlLook::TControlLook(TAdvStringGrid* AGrid)
    : Grid_(AGrid),
      CheckedGlyph_(std::make_unique<TBitmap>()),
      UnCheckedGlyph_(std::make_unique<TBitmap>()),
      RadioOnGlyph_(std::make_unique<TBitmap>()),
      RadioOffGlyph_(std::make_unique<TBitmap>()) {}

TControlLook::~TControlLook() = default;

// The setters end here. A look built without a grid just stores its values, since there is nothing
// to repaint.
void TControlLook::Changed() {
  if (Grid_) Grid_->Invalidate();
}

// V itself is not kept. The bitmap made in the constructor stays in place and takes its content
// through Assign, as in the three setters below.
void TControlLook::SetCheckedGlyph(TBitmap* V) {
  CheckedGlyph_->Assign(V);
  Changed();
}
void TControlLook::SetUnCheckedGlyph(TBitmap* V) {
  UnCheckedGlyph_->Assign(V);
  Changed();
}
void TControlLook::SetRadioOnGlyph(TBitmap* V) {
  RadioOnGlyph_->Assign(V);
  Changed();
}
void TControlLook::SetRadioOffGlyph(TBitmap* V) {
  RadioOffGlyph_->Assign(V);
  Changed();
}

// Keeps V as given but hands the grid the ColorToRGB value. clNone is stored here and not passed
// on, so the grid then keeps the gradient start it already has.
void TControlLook::SetFixedGradientFrom(TColor V) {
  FixedGradientFrom_ = V;
  if (V != clNone && Grid_) Grid_->SetFixedGradientFromColor(ColorToRGB(V));
  Changed();
}
void TControlLook::SetFixedGradientTo(TColor V) {
  FixedGradientTo_ = V;
  if (V != clNone && Grid_) Grid_->SetFixedGradientToColor(ColorToRGB(V));
  Changed();
}

// A source of another type, or this object itself, changes nothing. The fields are written
// directly rather than through the setters, so the grid is invalidated once at the end.
void TControlLook::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TControlLook*>(Source);
  if (!S || S == this) return;
  CheckSize_ = S->CheckSize_;
  RadioSize_ = S->RadioSize_;
  ControlStyle_ = S->ControlStyle_;
  CheckedGlyph_->Assign(S->CheckedGlyph_.get());
  UnCheckedGlyph_->Assign(S->UnCheckedGlyph_.get());
  RadioOnGlyph_->Assign(S->RadioOnGlyph_.get());
  RadioOffGlyph_->Assign(S->RadioOffGlyph_.get());
  ProgressMarginX_ = S->ProgressMarginX_;
  ProgressMarginY_ = S->ProgressMarginY_;
  CommentColor_ = S->CommentColor_;
  Color_ = S->Color_;
  ProgressBorderColor_ = S->ProgressBorderColor_;
  CheckAlwaysActive_ = S->CheckAlwaysActive_;
  RadioAlwaysActive_ = S->RadioAlwaysActive_;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Look, theme scheme and appearance styles

void TAdvStringGrid::SetLook(TGridLook V) {
  Look_ = V;
  Invalidate();
  // While loading, or before the window exists, there is nothing to lay out or draw on, so storing
  // the look and invalidating is enough.
  if (!InState(csLoading) && HandleAllocated()) {
    // The look border takes the non-client area: lay the window out again.
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    DrawLookBorder();
  }
}

// The search footer gets the flag either way, but only switching on recolours. Switching off
// leaves the current colours standing.
void TAdvStringGrid::SetAutoThemeAdapt(bool V) {
  AutoThemeAdapt_ = V;
  SearchFooter_->SetAutoThemeAdapt(V);
  if (V) ThemeAdapt();
}

void TAdvStringGrid::ThemeAdapt() { ApplyThemeScheme(GetXPColorScheme()); }

// Schemes 1 to 3 pick a table entry. Any other number, zero and negatives included, takes the
// neutral white and button-face colours in the else branch.
void TAdvStringGrid::ApplyThemeScheme(Integer Scheme) {
  struct Colours {
    TColor From, To;
  };
  // Entry 0 only fills the slot so that Scheme can index directly. Entries 1, 2 and 3 hold the
  // same pairs as asOffice2003Blue, asOffice2003Olive and asOffice2003Silver in ApplyStyle.
  static const Colours Schemes[4] = {{0, 0}, {0xFCE1CB, 0xE0A57D}, {0xCFF0EA, 0x8CC0B1}, {0xECE2E1, 0xB39698}};
  if (Scheme >= 1 && Scheme <= 3) {
    const Colours& S = Schemes[Scheme];
    SetFixedGradientFromColor(S.From);
    SetFixedGradientToColor(S.To);
    ControlLook_->SetFixedGradientFrom(S.From);
    ControlLook_->SetFixedGradientTo(S.To);
    SetActiveCellColor(0x94E6FB);
    SetActiveCellColorTo(0x1595EE);
    SearchFooter_->SetColor(S.From);
    SearchFooter_->SetColorTo(S.To);
  } else {
    SetFixedGradientFromColor(clWhite);
    SetFixedGradientToColor(clBtnFace);
    // clNone does not reach the grid through this setter, so the white to button-face gradient set
    // just above survives.
    ControlLook_->SetFixedGradientFrom(clNone);
    ControlLook_->SetFixedGradientTo(clNone);
    SetActiveCellColor(clWhite);
    SetActiveCellColorTo(0xFFD9B3);
    SearchFooter_->SetColor(clWhite);
    SearchFooter_->SetColorTo(0xFFD9B3);
  }
  Invalidate();
}

// The switch only fills P, and the calls after it apply the preset in one place. A new style
// therefore needs just one more case.
void TAdvStringGrid::ApplyStyle(TAppearanceStyle AStyle) {
  struct Preset {
    TColor From, To, Active, ActiveTo;
    // True gives the control look the same gradient as the fixed cells; false resets the look's
    // own gradient to clNone.
    bool SameLook;
    TColor Footer, FooterTo, GridLine, Selection;
  };
  const TColor N = clNone;
  Preset P{};
  switch (AStyle) {
    case asOffice2003Blue: P = {0xFCE1CB, 0xE0A57D, 0x94E6FB, 0x1595EE, true, 0xFCE1CB, 0xE0A57D, N, N}; break;
    case asOffice2003Silver: P = {0xECE2E1, 0xB39698, 0x94E6FB, 0x1595EE, true, 0xECE2E1, 0xB39698, N, N}; break;
    case asOffice2003Olive: P = {0xCFF0EA, 0x8CC0B1, 0x94E6FB, 0x1595EE, true, 0xCFF0EA, 0x8CC0B1, N, N}; break;
    case asOffice2003Classic: P = {clWhite, 0xCCD4D8, 0xD8D5D4, 0xD8D5D4, false, clWhite, 0xD8D5D4, N, N}; break;
    case asOffice2007Luna:
      P = {0xFBF9F6, 0xE8DBD2, 0x9DD8F9, 0x5EC1F1, true, 0xFFEFE3, 0xFFD2AF, 0xE5D7D0, 0x5EC1F1};
      break;
    case asOffice2007Obsidian:
      P = {0xF7F7F7, 0xDEDEDE, 0x9DD8F9, 0x5EC1F1, true, 0xF2F1F0, 0xC9C2BD, 0xE5D7D0, 0x5EC1F1};
      break;
    case asWindowsXP:
      P = {clBtnFace, clBtnFace, clBtnFace, clBtnFace, false, clBtnFace, clBtnFace, N, clHighlight};
      break;
    case asWhidbey: P = {clWhite, clBtnFace, 0x94E6FB, 0x1595EE, false, 0xEBEEEF, 0x7E9898, N, clHighlight}; break;
    case asOffice2007Silver:
      P = {0xF3F3F1, 0xCAC9C8, 0x99CCFF, 0x699CFF, true, 0xEEEEEE, 0xC1C1C1, 0xE5D7D0, 0x95C7F5};
      break;
    default:  // asCustom and anything newer: the colours stay as the user set them
      Invalidate();
      return;
  }
  SetFixedGradientFromColor(P.From);
  SetFixedGradientToColor(P.To);
  SetActiveCellColor(P.Active);
  SetActiveCellColorTo(P.ActiveTo);
  if (P.SameLook) {
    ControlLook_->SetFixedGradientFrom(P.From);
    ControlLook_->SetFixedGradientTo(P.To);
  } else {
    ControlLook_->SetFixedGradientFrom(clNone);
    ControlLook_->SetFixedGradientTo(clNone);
  }
  SearchFooter_->SetColor(P.Footer);
  SearchFooter_->SetColorTo(P.FooterTo);
  if (P.GridLine != clNone) SetGridLineColor(P.GridLine);
  if (P.Selection != clNone) SetSelectionColor(P.Selection);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Fixed cell decoration

void TAdvStringGrid::DrawLookBackground(TCanvas* C, Integer ACol, Integer ARow, const TRect& R) {
  const TGridLook L = Look_;
  if (L == glOrvane || L == glXP) {
    TColor From = FixedGradientFrom_, To = FixedGradientTo_;
    if (ActiveCellShow_) {
      const Integer FC = GetFixedCols(), FR = GetFixedRows();
      // Only the innermost fixed column and the lowest fixed row mark the current cell. With one
      // of each and the current cell at column 3, row 5, cells (0,5) and (3,0) take the active
      // colours.
      if ((FC > 0 && ACol == FC - 1 && ARow == GetRow()) || (FR > 0 && ARow == FR - 1 && ACol == GetCol())) {
        From = ActiveCellColor_;
        To = ActiveCellColorTo_;
      }
    }
    const TColor KeptBrush = C->GetBrush()->GetColor();
    DrawGradient(C, From, To, 32, R, false);
    C->GetBrush()->SetColor(KeptBrush);
    // Only the brush colour is put back. The style stays bsClear, so code drawing after this must
    // not count on a filled brush.
    C->GetBrush()->SetStyle(bsClear);
  } else if (L == glListView) {
    // No visual-style header on this platform: the classic flat header item.
    const TColor KeptBrush = C->GetBrush()->GetColor();
    C->GetBrush()->SetColor(clBtnFace);
    C->GetPen()->SetColor(clWhite);
    C->Rectangle(R);
    C->GetBrush()->SetColor(KeptBrush);
    C->GetBrush()->SetStyle(bsClear);
  }
}

void TAdvStringGrid::DrawLookDecoration(TCanvas* C, TRect R) {
  const TGridOptions O = GetOptions();
  const TColor Half = HalveColor(GetFixedColor());
  auto Line = [C](TColor Colour, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->GetPen()->SetColor(Colour);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetStyle(psSolid);
  switch (Look_) {
    case glClassic: {
      // DrawEdge works on a fresh copy each time, so the black lines below start from R as it was
      // passed.
      TRect E = R;
      DrawEdge(C, E, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
      E = R;
      DrawEdge(C, E, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
      C->GetPen()->SetColor(clBlack);
      C->MoveTo(R.Right - 1, R.Top);
      C->LineTo(R.Right - 1, R.Bottom - 1);
      // LineTo leaves out its end point, so aiming one pixel past the left edge makes the line
      // cover R.Left too.
      C->LineTo(R.Left - 1, R.Bottom - 1);
      break;
    }
    case glOrvane:
    case glXP:
    case glSoft:
      // Without the 3D setting, glSoft gets a plain black frame just outside R, its horizontal and
      // vertical sides switched by their own grid options.
      if (Look_ == glSoft && !GetCtl3D()) {
        C->GetPen()->SetColor(clBlack);
        if (O.Contains(goFixedHorzLine)) {
          Line(clBlack, R.Left - 1, R.Top - 1, R.Right + 1, R.Top - 1);
          Line(clBlack, R.Left - 1, R.Bottom + 1, R.Right + 1, R.Bottom + 1);
        }
        if (O.Contains(goFixedVertLine)) {
          Line(clBlack, R.Left - 1, R.Top - 1, R.Left - 1, R.Bottom + 1);
          Line(clBlack, R.Right + 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
        }
        break;
      }
      // R grows by one pixel on every side but the bottom. {10,20,50,40} becomes {9,19,51,40},
      // which puts the dark line at y=39 and the white one at y=20 and down x=10.
      R = TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom};
      if (O.Contains(goFixedHorzLine)) {
        Line(Half, R.Left, R.Bottom - 1, R.Right - 1, R.Bottom - 1);
        C->GetPen()->SetColor(clWhite);
        C->MoveTo(R.Right, R.Top + 1);
        C->LineTo(R.Left + 1, R.Top + 1);
        C->LineTo(R.Left + 1, R.Bottom - 1);
      }
      // Only glSoft draws a divider between columns. In the example above it is dark at x=49, the
      // cell's last column, and white at x=50, one pixel beyond it.
      if (Look_ == glSoft && O.Contains(goFixedVertLine)) {
        Line(Half, R.Right - 2, R.Top, R.Right - 2, R.Bottom - 1);
        Line(clWhite, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1);
      }
      break;
    // Looks not listed, glListView among them, get no decoration here.
    default:
      break;
  }
}
