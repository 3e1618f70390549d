// How the string grid draws a cell's graphic: check boxes and radio buttons in the control
// styles, buttons, bars, pies, range indicators, pictures, images, comments, rotated text, node
// glyphs and the tree lines that connect the nodes in column 0.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"

namespace {

// Glyph bitmaps of the program, decoded once: they are drawn for every visible check box.
TBitmap* ResourceGlyph(const std::string& Name) {
  // The cache owns each bitmap and nothing here erases an entry, so the returned pointer stays
  // good across later calls. Callers must not delete it.
  static std::map<std::string, std::unique_ptr<TBitmap>> Cache;
  auto It = Cache.find(Name);
  if (It != Cache.end()) return It->second.get();
  auto B = std::make_unique<TBitmap>();
  try {
    B->LoadFromResourceName(Name);
  } catch (const Exception&) {
    // A name that fails to load is stored as a null entry. The next call finds that entry and
    // returns null at once, so a missing resource is not looked up again on every paint.
    B.reset();
  }
  // The plain pointer has to be taken before the move, because B is empty afterwards.
  TBitmap* Result = B.get();
  Cache[Name] = std::move(B);
  return Result;
}

// Draws a glyph with its top-left pixel colour left out.
void DrawGlyph(TCanvas* C, const std::string& Name, Integer X, Integer Y) {
  TBitmap* B = ResourceGlyph(Name);
  if (!B || B->GetEmpty()) return;
  // These settings go onto the shared cached bitmap, not onto a copy. Pixel (0, 0) must therefore
  // hold the background colour in every glyph drawn this way.
  B->SetTransparentColor(B->GetCanvas()->GetPixels(0, 0));
  B->SetTransparent(true);
  C->Draw(X, Y, B);
}

// Pictures of file-picture cells, decoded once per file and again when the file changes. Only
// regular files of a sane size are read; a file that cannot be decoded draws nothing.
constexpr off_t MaxPictureFileSize = 64 * 1024 * 1024;
// The key to staleness is the pair of size and modification time. Size starts at -1, which no real
// file has, so a new entry can't match and is always decoded.
struct TCachedPicture {
  time_t MTime = 0;
  off_t Size = -1;
  std::unique_ptr<TPicture> Picture;
};

// The picture belongs to the cache. A later call for the same name can destroy it, when the file
// has changed or gone, so callers draw with the pointer at once and don't keep it.
TPicture* CachedFilePicture(const std::string& FileName) {
  static std::map<std::string, TCachedPicture> Cache;
  struct stat St {};
  if (FileName.empty() || ::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode) ||
      St.st_size > MaxPictureFileSize) {
    // Dropping the entry frees the old picture and makes a file that comes back later start from a
    // fresh decode. Erasing a name that was never cached does nothing.
    Cache.erase(FileName);
    return nullptr;
  }
  TCachedPicture& E = Cache[FileName];
  // A match also returns null when the last decode failed, so a broken file costs one stat call
  // for each paint and not a full decode.
  if (E.Size == St.st_size && E.MTime == St.st_mtime) return E.Picture.get();
  // The stamp is stored before decoding, so that a failed attempt is remembered as well as a
  // successful one.
  E.Size = St.st_size;
  E.MTime = St.st_mtime;
  E.Picture.reset();
  try {
    auto P = std::make_unique<TPicture>();
    P->LoadFromFile(FileName);
    // The picture enters the cache only after a complete load. If LoadFromFile throws, P is
    // destroyed and the entry keeps its null.
    E.Picture = std::move(P);
  } catch (const Exception&) {
    // Drawn as nothing; the next change of the file is tried again.
  }
  return E.Picture.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Check boxes

void TAdvStringGrid::DrawCheckGlyph(TCanvas* C, TRect G, bool Checked, bool Enabled, TGridControlStyle Style) {
  // Either look option overrides the caller's state. It affects only the drawing here, not whether
  // the cell can be edited.
  if (ControlLook_->GetNoDisabledCheckRadioLook() || ControlLook_->GetCheckAlwaysActive()) Enabled = true;
  const Integer Size = ControlLook_->GetCheckSize();
  if (Style == csBorland) {
    // Box and bevel in the grid's orientation; only the tick follows right-to-left reading.
    C->GetBrush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
    C->GetPen()->SetColor(clBtnFace);
    C->Rectangle(G);
    C->GetPen()->SetColor(clBtnHighlight);
    // The bevel is one continuous pen path: up the left side and along the top in the light
    // colour, then down the right and back along the bottom in the shadow colour. The second
    // colour starts where the first ended, so the calls can't be reordered.
    C->MoveTo(G.Left, G.Bottom - 1);
    C->LineTo(G.Left, G.Top);
    C->LineTo(G.Right - 1, G.Top);
    C->GetPen()->SetColor(clBtnShadow);
    C->LineTo(G.Right - 1, G.Bottom - 1);
    C->LineTo(G.Left, G.Bottom - 1);
  }
  // Right-to-left reading: the box is mirrored and drawn on the canvas turned back, so it stays
  // where the layout put it.
  const TGridCanvasOrientation Orientation(this, C, UseRightToLeftReading());
  // Outside the footer the two mirrorings cancel out: with a client width of 200, a box at 10..23
  // becomes 177..190 and then 10..23 again. In the footer MirrorTextArea only widens the box and
  // ToDevice leaves it so. Orientation must live to the end of the function, since its destructor
  // turns the canvas back.
  if (Orientation.IsTurned()) G = Orientation.ToDevice(MirrorTextArea(G));
  switch (Style) {
    case csClassic:
    case csFlat: {
      // The frame is a square of the look's check size centred in G, whatever G's own size is.
      // With a width of 20 and a size of 15 it starts 2 pixels in, as the division drops the half.
      TRect B{G.Left + (G.Width() - Size) / 2, G.Top + (G.Height() - Size) / 2, 0, 0};
      B.Right = B.Left + Size;
      B.Bottom = B.Top + Size;
      Cardinal State = DFCS_BUTTONCHECK;
      if (Checked) State |= DFCS_CHECKED;
      if (Style == csFlat) State |= DFCS_FLAT;
      if (!Enabled) State |= DFCS_INACTIVE;
      DrawFrameControl(C, B, DFC_BUTTON, State);
      break;
    }
    case csWinXP:
      DrawGlyph(C, Checked ? (Enabled ? "ASGCHK05" : "ASGCHK07") : (Enabled ? "ASGCHK06" : "ASGCHK08"), G.Left, G.Top);
      break;
    case csOrvane:
      DrawGlyph(C, Checked ? (Enabled ? "ASGCHK01" : "ASGCHK03") : (Enabled ? "ASGCHK02" : "ASGCHK04"), G.Left, G.Top);
      break;
    case csBorland:
      if (Checked) {
        // A grey tick would vanish in the grey box of a disabled check box: it is drawn light.
        C->GetPen()->SetColor(Enabled ? ControlLook_->GetColor() : clBtnHighlight);
        // Both strokes of the tick are drawn twice, one pixel apart, to make them thicker. For G
        // at 0,0..15,15 and a size of 15, T is -1, B is 14 and k is 7: the short stroke runs from
        // (2,7) to (2,13) and the long one from there to (13,2).
        const Integer T = G.Top - 1, B = G.Bottom - 1, k = Size / 2;
        C->MoveTo(G.Left + 2, G.Top + k), C->LineTo(G.Left + 2, B - 1);
        C->MoveTo(G.Left + 3, T + k), C->LineTo(G.Left + 3, B - 2);
        C->MoveTo(G.Left + 2, B - 1), C->LineTo(G.Right - 2, T + 3);
        C->MoveTo(G.Left + 3, B - 1), C->LineTo(G.Right - 1, T + 3);
      }
      break;
    case csGlyph: {
      TBitmap* B = Checked ? ControlLook_->GetCheckedGlyph() : ControlLook_->GetUnCheckedGlyph();
      // A missing or empty glyph draws nothing at all, so the cell then shows no box in either
      // state.
      if (B && !B->GetEmpty()) {
        B->SetTransparent(true);
        C->Draw(G.Left, G.Top, B);
      }
      break;
    }
    case csTheme:
      // Without visual styles there is no themed check box to draw.
      break;
  }
}

// Reflects a rectangle across the client width. Left and right swap roles so that the width stays
// positive: with a client width of 200, 10..50 becomes 150..190. Applying it twice gives the
// original back.
TRect TAdvStringGrid::MirrorRect(const TRect& R) const {
  const Integer W = GetClientWidth();
  return TRect{W - R.Right, R.Top, W - R.Left, R.Bottom};
}

TRect TAdvStringGrid::MirrorTextArea(const TRect& R) const {
  // In the footer the area is not mirrored. It grows by the horizontal text offset on both sides.
  if (FooterPainting_) return TRect{R.Left - XYOffset_.X, R.Top, R.Right + XYOffset_.X, R.Bottom};
  return MirrorRect(R);
}

// Alignment and reading order are tested separately, so a grid can flip the sides of its text
// without setting the right-to-left reading flag, or the other way round.
Cardinal TAdvStringGrid::DrawTextBiDiModeFlags(Cardinal F) const {
  // Centred text stays centred.
  if (UseRightToLeftAlignment()) {
    // DT_LEFT is zero and can't be tested for. Left-aligned text is recognised by having neither
    // DT_RIGHT nor DT_CENTER.
    if (F & DT_RIGHT) F &= ~static_cast<Cardinal>(DT_RIGHT);
    else if (!(F & DT_CENTER)) F |= DT_RIGHT;
  }
  if (UseRightToLeftReading()) F |= DT_RTLREADING;
  return F;
}

// ---------------------------------------------------------------------------------------------
// Canvas orientation

TGridCanvasOrientation::TGridCanvasOrientation(const TAdvStringGrid* Grid, TCanvas* Canvas, bool Turn)
    : Grid_(Grid), Canvas_(Canvas), Turned_(Turn) {
  if (!Turned_) return;
  // The canvas's earlier setting is kept, rather than assumed to be off, so that these objects can
  // be nested. When Turn is false nothing is saved and the destructor leaves the canvas alone.
  KeptRightToLeft_ = Canvas_->GetRightToLeft();
  Canvas_->SetRightToLeft(true);
}

// Restoring here covers early returns and exceptions too. The canvas has to outlive this object.
TGridCanvasOrientation::~TGridCanvasOrientation() {
  if (Turned_) Canvas_->SetRightToLeft(KeptRightToLeft_);
}

TRect TGridCanvasOrientation::ToDevice(const TRect& R) const {
  // The footer panel draws on a canvas of its own width: its areas are only widened.
  if (!Turned_ || Grid_->GetFooterPainting()) return R;
  return Grid_->MirrorRect(R);
}

// Unlike DrawTextBiDiModeFlags, this depends only on whether the canvas was turned: left and right
// then swap, centred text stays, and the reading flag is always added.
Cardinal TGridCanvasOrientation::TextFlags(Cardinal F) const {
  if (!Turned_) return F;
  if (F & DT_RIGHT) F &= ~static_cast<Cardinal>(DT_RIGHT);
  else if (!(F & DT_CENTER)) F |= DT_RIGHT;
  return F | DT_RTLREADING;
}

// ---------------------------------------------------------------------------------------------
// Radio groups

void TAdvStringGrid::DrawRadioGroup(TCanvas* C, TRect R, Integer ARow, Integer ACol, bool Selected, TStrings* Items,
                                    bool Disabled, bool Horizontal, Integer ItemIndex, Integer Count) {
  if (ControlLook_->GetNoDisabledCheckRadioLook() || ControlLook_->GetRadioAlwaysActive()) Disabled = false;
  const TGridControlStyle Style = ControlLook_->GetControlStyle();
  const bool Small = Style == csClassic || Style == csFlat;
  const bool Bitmaps = Style == csWinXP || Style == csOrvane || Style == csGlyph;
  // The look's radio size counts only for the two frame-control styles. The other styles use a
  // fixed 16-pixel cell, which the diamond coordinates below rely on.
  const Integer S = Small ? ControlLook_->GetRadioSize() : 16;
  const Integer TH = C->TextHeight("gh");
  // The row pitch is at least 16 for the larger buttons, so with a small font they still don't
  // overlap.
  const Integer Lh = Small ? TH : std::max(16, TH);
  const Integer KeptMode = SetBkMode(C, TRANSPARENT);
  const std::string CellText = GetCells(ACol, ARow);
  const TColor KeptFont = C->GetFont()->GetColor();
  // The font colour and background mode belong to the shared canvas, so both are put back at the
  // end of the function.
  if (Selected && ShowSelection_ && SelectionTextColor_ != clNone) C->GetFont()->SetColor(SelectionTextColor_);
  Integer TextSum = 0;
  for (Integer i = 1; i <= Count; ++i) {
    // A null list, or a Count beyond the list's end, gives empty captions instead of an invalid
    // read.
    const std::string Text = Items && i - 1 < Items->GetCount() ? Items->Get(i - 1) : std::string();
    // With an ItemIndex of -1 the cell's text picks the button. The comparison is exact, and items
    // with the same text are all shown as on.
    const bool On = i == ItemIndex + 1 || (ItemIndex == -1 && Text == CellText);
    Integer Left = 0, Top = 0;
    if (Horizontal) {
      // Each button starts after all earlier captions and button widths. With S at 16 and captions
      // 30 and 40 wide, the third one starts at R.Left + 70 + 32 + 2.
      Left = R.Left + TextSum + (i - 1) * S + 2;
      Top = R.Top + (R.Height() - S) / 2;
      if (Bitmaps) C->TextOut(Left + 16, Top + 1, Text);
      else C->TextOut(Left + S, Top - 2, Text);
      TextSum += C->TextWidth(Text);
    } else if (!Text.empty()) {
      Left = R.Left + 2;
      Top = R.Top + (i - 1) * Lh + 2;
      const Integer TX = Small ? R.Left + S + 6 : (Bitmaps ? R.Left + 18 : R.Left + 20);
      C->TextOut(TX, R.Top + (i - 1) * Lh + (Bitmaps ? 3 : 0), Text);
    } else {
      // An item without a caption has its button centred across the cell instead of placed at the
      // left.
      Left = R.Left + (R.Width() - S) / 2;
      Top = R.Top + (i - 1) * Lh + 2;
    }
    switch (Style) {
      case csClassic:
      case csFlat: {
        const Integer Side = Style == csFlat ? S + 2 : S;
        TRect B{Left, Top, Left + Side, Top + Side};
        Cardinal St = DFCS_BUTTONRADIO;
        if (Style == csFlat) St |= DFCS_FLAT;
        if (Disabled) St |= DFCS_INACTIVE;
        if (On) St |= DFCS_CHECKED;
        DrawFrameControl(C, B, DFC_BUTTON, St);
        break;
      }
      case csBorland: {
        C->GetBrush()->SetColor(clBtnFace);
        C->GetPen()->SetColor(clBtnFace);
        C->Polygon({TPoint{Left + 2, Top + 8}, TPoint{Left + 8, Top + 2}, TPoint{Left + 14, Top + 8},
                    TPoint{Left + 8, Top + 14}});
        // The light and dark edges swap when the button is on, which makes the diamond look
        // pressed in. The lower edges continue from the pen position that the upper ones left, so
        // the order matters.
        C->GetPen()->SetColor(On ? 0x808080 : clWhite);
        C->MoveTo(Left + 2, Top + 8), C->LineTo(Left + 8, Top + 2), C->LineTo(Left + 14, Top + 8);
        C->GetPen()->SetColor(On ? clWhite : 0x808080);
        C->LineTo(Left + 8, Top + 14), C->LineTo(Left + 2, Top + 8);
        if (On) {
          C->GetBrush()->SetColor(ControlLook_->GetColor());
          C->GetPen()->SetColor(ControlLook_->GetColor());
          C->Polygon({TPoint{Left + 6, Top + 8}, TPoint{Left + 8, Top + 6}, TPoint{Left + 10, Top + 8},
                      TPoint{Left + 8, Top + 10}});
        }
        C->GetBrush()->SetStyle(bsClear);
        break;
      }
      case csWinXP:
        DrawGlyph(C, On ? (Disabled ? "ASGRAD07" : "ASGRAD05") : (Disabled ? "ASGRAD08" : "ASGRAD06"), Left, Top);
        break;
      case csOrvane:
        DrawGlyph(C, On ? (Disabled ? "ASGRAD03" : "ASGRAD01") : (Disabled ? "ASGRAD04" : "ASGRAD02"), Left, Top);
        break;
      case csGlyph: {
        TBitmap* B = On ? ControlLook_->GetRadioOnGlyph() : ControlLook_->GetRadioOffGlyph();
        if (B && !B->GetEmpty()) {
          B->SetTransparent(true);
          C->Draw(Left, Top, B);
        }
        break;
      }
      case csTheme:
        break;
    }
  }
  C->GetFont()->SetColor(KeptFont);
  SetBkMode(C, KeptMode);
}

// ---------------------------------------------------------------------------------------------
// Nodes

void TAdvStringGrid::DrawNodeGlyph(TCanvas* C, TRect R, TCellGraphic* G, Integer ARow, bool NormalRow) {
  TCellNode* N = CellNode_.get();
  const Integer I = GetNodeIndent(ARow), NI = N->GetNodeIndent();
  const Integer Base = R.Left;
  // The glyph sits in the last indent step of the row. With R.Left 0, an indent of 40 and a step
  // of 20, the area is 20..40, the tree line is at 32 and the drawn box starts at 30.
  const Integer AreaLeft = Base + I - NI;
  const Integer H = R.Height();
  const bool Contracted = G->CellBoolean;
  if (N->GetShowTree() && NormalRow) {
    C->GetPen()->SetColor(N->GetTreeColor());
    C->GetPen()->SetWidth(1);
    // This is the same column that DrawTreeLines computes for X. Change both together, or the
    // lines of neighbouring rows no longer meet.
    const Integer X = AreaLeft + 2 + NI / 2;
    const Integer Next = ARow + 1 < GetRowCount() ? GetNodeIndent(ARow + 1) : 0;
    // The line leaves downwards only if the next row is indented too. A contracted node followed
    // by a shallower row ends its branch, so it gets no line.
    if (ARow + 1 < GetRowCount() && Next > 0 && !(Contracted && Next < I)) {
      C->MoveTo(X, R.Top + 6);
      C->LineTo(X, R.Bottom);
    }
    // The upper part joins this node to the row above when that row is at least as deep.
    if (ARow > 0 && GetNodeIndent(ARow - 1) >= I) {
      C->MoveTo(X, R.Top);
      C->LineTo(X, R.Top + 6);
    }
  }
  const Integer GL = Base + I - NI / 2 - 4;
  TColor Back = C->GetBrush()->GetColor();
  // Back is both the backdrop for transparent glyphs and the colour the brush gets back at the
  // end. clNone is no usable fill, so the fixed or the normal grid colour stands in for it.
  if (Back == clNone) Back = GetFixedCols() > 0 ? GetFixedColor() : GetColor();
  // The raised panel is only the ground for this type. Control goes on to the default case, and
  // the small box is drawn over it.
  if (N->GetNodeType() == cn3D) {
    C->GetBrush()->SetColor(N->GetColor());
    TRect A{AreaLeft, R.Top, Base + I, R.Bottom};
    C->FillRect(A);
    C->GetPen()->SetColor(clWhite);
    C->MoveTo(A.Left, A.Bottom - 1), C->LineTo(A.Left, A.Top), C->LineTo(A.Right - 1, A.Top);
    C->GetPen()->SetColor(0x808080);
    C->LineTo(A.Right - 1, A.Bottom - 1), C->LineTo(A.Left, A.Bottom - 1);
    C->GetBrush()->SetColor(Back);
  }
  switch (N->GetNodeType()) {
    case cnLeaf:
      DrawGlyph(C, Contracted ? "ASGLEAFCLOSE" : "ASGLEAFOPEN", GL, R.Top + (H - 12) / 2);
      return;
    case cnXP:
      DrawGlyph(C, Contracted ? "XPNODEC" : "XPNODEO", GL + 4, R.Top + (H - 10) / 2);
      return;
    case cnGlyph: {
      TBitmap* E = N->GetExpandGlyph();
      TBitmap* K = N->GetContractGlyph();
      // Both bitmaps are needed. If either is empty, the node falls back to the drawn box, so the
      // two states never mix styles.
      if (!E->GetEmpty() && !K->GetEmpty()) {
        TBitmap* B = Contracted ? K : E;
        // The contracted glyph's height centres both states, so the top edge stays put when the
        // node is toggled, even if the bitmaps differ in height.
        const Integer Y = R.Top + (H - K->GetHeight()) / 2;
        DrawTransparentBitmap(C, B, Back, TRect{GL, Y, GL + B->GetWidth(), Y + B->GetHeight()});
        return;
      }
      break;
    }
    default:
      break;
  }
  // In rows lower than 8 pixels the box stays at the row's top instead of moving above it. A
  // height of 20 puts it 6 pixels down.
  const Integer bl = GL + 4, bt = R.Top + std::max(0, H - 8) / 2;
  TRect Box{bl, bt, bl + 8, bt + 8};
  C->GetBrush()->SetColor(N->GetColor());
  if (N->GetNodeType() == cnFlat) {
    C->GetPen()->SetColor(N->GetNodeColor());
    C->Rectangle(TRect{Box.Left - 1, Box.Top - 1, Box.Right + 1, Box.Bottom + 1});
    C->MoveTo(bl + 1, bt + 3), C->LineTo(bl + 6, bt + 3);
    // The horizontal stroke is always there. The vertical one is added only for a contracted node,
    // turning the minus into a plus.
    if (Contracted) C->MoveTo(bl + 3, bt + 1), C->LineTo(bl + 3, bt + 6);
  } else {
    TRect E = Box;
    DrawEdge(C, E, Contracted ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_SOFT);
  }
  C->GetBrush()->SetColor(Back);
}

void TAdvStringGrid::DrawTreeLines(TCanvas* C, TRect R, Integer ARow) {
  TCellNode* N = CellNode_.get();
  // The level lives in the row's column-0 properties; they are made when missing.
  const Integer L = GetCellProperties(0, ARow)->NodeLevel;
  const Integer I = GetNodeIndent(ARow), NI = N->GetNodeIndent();
  // Centre of the row's own indent step. Ancestor lines lie whole steps to the left of it.
  const Integer X = R.Left + I - NI + NI / 2 + 2;
  const Integer Mid = R.Top + (R.Bottom - R.Top) / 2;
  C->GetPen()->SetColor(N->GetTreeColor());
  C->GetPen()->SetWidth(1);
  if (L > 0) {
    C->MoveTo(X, Mid);
    // Level 0 rows have no arm. The full tree option carries the arm across the whole cell instead
    // of ending it just past the indent.
    C->LineTo(N->GetShowTreeFull() ? R.Right : R.Left + I + 4, Mid);
  }
  switch (GetNodeLineKind(ARow)) {
    // Kind 1 stops at the arm, so nothing continues below this row. Kind 2 passes through and runs
    // 4 pixels past the bottom.
    case 1: C->MoveTo(X, R.Top), C->LineTo(X, Mid); break;
    case 2: C->MoveTo(X, R.Top), C->LineTo(X, R.Bottom + 4); break;
    default: break;
  }
  const bool Last = ARow >= GetRowCount() - 1;
  // The raw object is read here, so looking at the next row doesn't create properties for it. A
  // row without them counts as level 0.
  TCellProperties* NextP = Last ? nullptr : GetRawObject(0, ARow + 1);
  const Integer NextLevel = NextP ? NextP->NodeLevel : 0;
  for (Integer j = 1; j <= L; ++j) {
    // One column for each ancestor level, nearest first: with X at 72, a step of 20 and a level of
    // 3, they are 52, 32 and 12.
    const Integer XJ = X - NI * j;
    if (Last || NextLevel != 0) {
      C->MoveTo(XJ, R.Top);
      C->LineTo(XJ, R.Bottom + 4);
    } else if (L > j) {
      C->MoveTo(XJ, R.Top);
      C->LineTo(X - NI * (j - 1), Mid);
    }
  }
  C->GetPen()->SetStyle(psSolid);
}

// ---------------------------------------------------------------------------------------------
// One graphic

void TAdvStringGrid::DrawCellGraphic(TCanvas* C, TRect R, TCellGraphic* Gr, Integer ACol, Integer ARow,
                                     TGridDrawState AState, Integer SelRow, TAlignment HAlign, TVAlignment VAlign,
                                     Integer W, Integer H, Integer TextWidth) {
  if (!Gr) return;
  // ACol is the displayed column. Cell texts and edit rights are read by the real column, while
  // the merged area and the fixed-column test below keep using the displayed one.
  const Integer RCol = MapDisplayToRealCol(ACol);
  const TCellType T = Gr->CellType;
  // Kinds that fill or mark the whole cell, such as nodes, bars, rotated text and comments, work
  // from R. The others use this placed rectangle.
  const TRect G = PlaceCellGraphic(R, Gr, W, H, TextWidth, HAlign, VAlign);
  switch (T) {
    case ctBitmap: {
      // The cast gives null both for no object and for one of another class, and the cell then
      // shows no graphic.
      auto* B = dynamic_cast<TBitmap*>(Gr->CellObjectRef);
      if (!B || B->GetEmpty()) break;
      if (Gr->CellTransparent) {
        // With disjunct row selection the row's own flag decides, and fixed columns never count as
        // selected. Otherwise the cell's draw state decides.
        const bool Selected =
            ShowSelection_ && ((AState.Contains(gdSelected) && !MouseActions_->GetDisjunctRowSelect()) ||
                               (MouseActions_->GetDisjunctRowSelect() && GetRowSelect(SelRow) &&
                                GetOptions().Contains(goRowSelect) && ACol >= GetFixedCols()));
        const TColor Back = Selected ? SelectionColor_ : C->GetBrush()->GetColor();
        DrawTransparentBitmap(C, B, Back, TRect{G.Left, G.Top, G.Left + W, G.Top + H});
      } else {
        C->Draw(G.Left, G.Top, B);
      }
      break;
    }
    case ctIcon:
      if (auto* I = dynamic_cast<TGraphic*>(Gr->CellIcon)) C->Draw(G.Left, G.Top, I);
      break;
    case ctImageList:
      if (GridImages_ && Gr->CellIndex >= 0 && Gr->CellIndex < GridImages_->GetCount())
        GridImages_->Draw(C, G.Left, G.Top, Gr->CellIndex, true);
      break;
    case ctDataImage: {
      if (!GridImages_) break;
      Integer V = 0;
      if (!TryStrToInt(Trim(GetCells(RCol, ARow)), V)) break;
      // CellIndex is an offset added to the cell's number: a text of " 3 " with an offset of 10
      // shows image 13. Text that isn't a whole number shows none.
      const Integer Index = V + Gr->CellIndex;
      if (Index >= 0 && Index < GridImages_->GetCount()) GridImages_->Draw(C, G.Left, G.Top, Index, true);
      break;
    }
    case ctCheckBox:
    case ctRowCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox: {
      bool Checked = Gr->CellBoolean;
      // These two kinds keep their state in the cell's text, which must equal the checked value
      // exactly. The other two use the flag stored in the graphic.
      if (T == ctDataCheckBox || T == ctVirtCheckBox) {
        std::string True;
        GetCheckTrue(RCol, ARow, True);
        Checked = GetCells(RCol, ARow) == True;
      }
      bool Enabled = true;
      CanEdit(RCol, ARow, Enabled);
      DrawCheckGlyph(C, G, Checked, Enabled, ControlLook_->GetControlStyle());
      break;
    }
    case ctRotated: {
      const std::string Text = GetCells(RCol, ARow);
      if (Text.empty()) break;
      TRect TR = R;
      // The two codes number the positions differently: horizontally 1 is right and 2 is centre,
      // vertically 1 is centre and 2 is bottom.
      const Integer HA = HAlign == taRightJustify ? 1 : (HAlign == taCenter ? 2 : 0);
      const Integer VA = VAlign == vtaBottom ? 2 : (VAlign == vtaCenter ? 1 : 0);
      const Integer KeptOrientation = C->GetFont()->GetOrientation();
      PlaceRotatedText(TR, Gr->CellAngle, Text, HA, VA);
      // CellAngle is in degrees and the font wants tenths of a degree, so 90 becomes 900.
      C->GetFont()->SetOrientation(Gr->CellAngle * 10);
      // Saving the canvas state is what lets the clip be removed again. Without the restore,
      // everything drawn later would be cut to this cell.
      const Integer Saved = SaveDC(C);
      IntersectClipRect(C, R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
      const Integer KeptMode = SetBkMode(C, TRANSPARENT);
      C->GetBrush()->SetStyle(bsClear);
      C->TextOut(TR.Left, TR.Top, Text);
      C->GetBrush()->SetStyle(bsSolid);
      SetBkMode(C, KeptMode);
      RestoreDC(C, Saved);
      C->GetFont()->SetOrientation(KeptOrientation);
      break;
    }
    case ctNode: {
      // Fixed rows and footer rows get the glyph but no tree line. With 20 rows, one fixed and one
      // footer, rows 1 to 18 are normal.
      const bool Normal = ARow >= GetFixedRows() && ARow < GetRowCount() - FixedFooters_;
      DrawNodeGlyph(C, R, Gr, ARow, Normal);
      break;
    }
    case ctRadio: {
      auto* Items = dynamic_cast<TStrings*>(Gr->CellObjectRef);
      bool Editable = true;
      CanEdit(RCol, ARow, Editable);
      // If the placement gives an empty rectangle, the group uses the whole cell. CellBoolean
      // chooses the horizontal layout and CellIndex the selected item.
      DrawRadioGroup(C, G.Width() > 0 && G.Height() > 0 ? G : R, ARow, RCol, AState.Contains(gdSelected), Items,
                     !Editable, Gr->CellBoolean, Gr->CellIndex, Items ? Items->GetCount() : 0);
      break;
    }
    case ctImages: {
      auto* L = dynamic_cast<TIntList*>(Gr->CellObjectRef);
      if (!L || !GridImages_) break;
      Integer X = G.Left, Y = G.Top;
      for (Integer i = 0; i < L->GetCount(); ++i) {
        const Integer Index = L->GetItem(i);
        if (Index >= 0 && Index < GridImages_->GetCount()) GridImages_->Draw(C, X, Y, Index, true);
        // The position advances for an invalid index too, so the image keeps its empty slot and
        // the following ones don't shift.
        if (Gr->CellBoolean) X += GridImages_->GetWidth();
        else Y += GridImages_->GetHeight();
      }
      break;
    }
    case ctPicture: {
      auto* P = dynamic_cast<TPicture*>(Gr->CellObjectRef);
      if (!P || !P->GetGraphic()) break;
      // For pictures CellAngle is no angle: any value but zero stretches the picture to G.
      if (Gr->CellAngle != 0) C->StretchDraw(G, P->GetGraphic());
      else C->Draw(G.Left, G.Top, P->GetGraphic());
      break;
    }
    case ctFilePicture: {
      auto* F = dynamic_cast<TFilePicture*>(Gr->CellObjectRef);
      TPicture* P = F ? CachedFilePicture(F->GetFilename()) : nullptr;
      if (!P || !P->GetGraphic()) break;
      if (Gr->CellAngle != 0) C->StretchDraw(G, P->GetGraphic());
      else C->Draw(G.Left, G.Top, P->GetGraphic());
      break;
    }
    case ctProgress: {
      TRect B{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
      const TColor Bar = Gr->CellColor, Rest = Gr->CellColorTo;
      // With CellBoolean set, CellIndex and CellAngle carry the two text colours. Otherwise each
      // text colour inverts the one behind it, so a bar of 0x0000FF gets text of 0xFFFF00.
      const TColor FontOn = Gr->CellBoolean ? static_cast<TColor>(Gr->CellIndex) : (Bar ^ 0xFFFFFF);
      const TColor FontRest = Gr->CellBoolean ? static_cast<TColor>(Gr->CellAngle) : (Rest ^ 0xFFFFFF);
      Double V = 0;
      try {
        V = GetCellFloat(RCol, ARow);
      } catch (const Exception&) {
        // Text that can't be read as a number draws as a bar at 0 instead of breaking off the
        // paint.
        V = 0;
      }
      DrawProgressBar(C, B, Bar, FontOn, Rest, FontRest, V, ControlLook_->GetProgressMarginX(),
                      ControlLook_->GetProgressMarginY(), Gr->CellErrFrom, Gr->CellErrLen, Gr->CellText,
                      ControlLook_->GetProgressBorderColor());
      break;
    }
    case ctComment: {
      // clNone in the look switches off all comment triangles, including those with a colour of
      // their own.
      if (ControlLook_->GetCommentColor() == clNone) break;
      // Only clNone leaves the triangle to the look's colour: black (0) is a colour of its own.
      const TColor K = static_cast<TColor>(Gr->CellAngle) != clNone ? static_cast<TColor>(Gr->CellAngle)
                                                                    : ControlLook_->GetCommentColor();
      C->GetPen()->SetColor(K);
      C->GetBrush()->SetColor(K);
      C->Polygon({TPoint{R.Right - 7, R.Top + 1}, TPoint{R.Right - 2, R.Top + 1}, TPoint{R.Right - 2, R.Top + 6}});
      C->GetBrush()->SetColor(GetColor());
      break;
    }
    case ctButton:
    case ctBitButton: {
      const TRect M = MergedCellRect(ACol, ARow);
      // Painting also records where the button lies within its merged cell, x in the low part and
      // y times 65536: an offset of 12, 3 is stored as 196620.
      Gr->CellValue = (G.Left - M.Left) + (G.Top - M.Top) * 65536.0;
      const TColor KeptBk = GetBkColor(C);
      SetBkColor(C, clBtnFace);
      bool Enabled = true;
      // With the no-disabled look CanEdit isn't asked, and Enabled keeps its true.
      if (!ControlLook_->GetNoDisabledButtonLook()) CanEdit(RCol, ARow, Enabled);
      TRect B = G;
      Cardinal St = DFCS_BUTTONPUSH;
      if (ControlLook_->GetFlatButton()) St |= DFCS_FLAT;
      if (Gr->CellBoolean) St |= DFCS_PUSHED;
      if (!Enabled) St |= DFCS_INACTIVE;
      DrawFrameControl(C, B, DFC_BUTTON, St);
      const Integer In = Gr->CellBoolean ? 3 : 2;
      B = TRect{G.Left + In, G.Top + In, G.Right - In, G.Bottom - In};
      if (T == ctBitButton)
        if (auto* Glyph = dynamic_cast<TBitmap*>(Gr->CellObjectRef); Glyph && !Glyph->GetEmpty()) {
          const Integer Y = B.Top + (B.Height() - Glyph->GetHeight()) / 2;
          DrawTransparentBitmap(C, Glyph, clBtnFace,
                                TRect{B.Left, Y, B.Left + Glyph->GetWidth(), Y + Glyph->GetHeight()});
          // The caption is centred in what is left beside the glyph, not in the whole button.
          B.Left += Glyph->GetWidth() + 2;
        }
      const Integer KeptMode = SetBkMode(C, TRANSPARENT);
      const TColor KeptFont = C->GetFont()->GetColor();
      if (!Enabled) C->GetFont()->SetColor(clGrayText);
      DrawText(C, Gr->CellText, B, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      C->GetFont()->SetColor(KeptFont);
      SetBkMode(C, KeptMode);
      SetBkColor(C, KeptBk);
      break;
    }
    case ctProgressPie:
      // The pie has a fixed size of 20 by 20 from the placed corner, and CellAngle carries its
      // value.
      DrawProgressPie(C, TRect{G.Left, G.Top, G.Left + 20, G.Top + 20}, Gr->CellColor, Gr->CellAngle);
      break;
    case ctRangeIndicator: {
      TRect B{R.Left + ControlLook_->GetProgressMarginX(), R.Top + ControlLook_->GetProgressMarginY(),
              R.Right - ControlLook_->GetProgressMarginX(), R.Bottom - ControlLook_->GetProgressMarginY()};
      Integer V = 0;
      TryStrToInt(Trim(GetCells(RCol, ARow)), V);
      DrawRangeIndicator(C, B, V, Gr->CellIndex, Gr->CellBoolean, Gr->CellColor, Gr->CellColorTo);
      break;
    }
    case ctXPProgress: {
      TGridProgressAppearance* A = ProgressAppearance_.get();
      TXPProgressParams P;
      P.Level0Color = A->GetLevel0Color(), P.Level0ColorTo = A->GetLevel0ColorTo();
      P.Level1Color = A->GetLevel1Color(), P.Level1ColorTo = A->GetLevel1ColorTo();
      P.Level2Color = A->GetLevel2Color(), P.Level2ColorTo = A->GetLevel2ColorTo();
      P.Level3Color = A->GetLevel3Color(), P.Level3ColorTo = A->GetLevel3ColorTo();
      P.Level1Perc = A->GetLevel1Perc(), P.Level2Perc = A->GetLevel2Perc();
      P.BorderColor = A->GetBorderColor();
      P.ShowBorder = A->GetShowBorder(), P.Stacked = A->GetStacked(), P.ShowPercentage = A->GetShowPercentage();
      P.CompletionSmooth = A->GetCompletionSmooth(), P.ShowGradient = A->GetShowGradient();
      P.Steps = A->GetSteps();
      // The percentage gets a font of its own: the grid's font keeps its colour for later cells.
      TFont F;
      F.Assign(GetFont());
      F.SetColor(A->GetCompleteFontColor());
      // P only points to F, so F has to stay in scope until DrawXPProgress returns.
      P.Font = &F;
      P.Background = A->GetUnCompleteColor() == clNone ? C->GetBrush()->GetColor() : A->GetUnCompleteColor();
      P.Vertical = false;
      TRect B{R.Left + ControlLook_->GetProgressMarginX(), R.Top + ControlLook_->GetProgressMarginY(),
              R.Right - ControlLook_->GetProgressMarginX() - 1, R.Bottom - ControlLook_->GetProgressMarginY() - 1};
      Integer V = 0;
      TryStrToInt(Trim(GetCells(RCol, ARow)), V);
      // For this kind CellErrFrom and CellErrLen serve as the ends of the value range. With 0 and
      // 60, a cell value of 30 gives 50 percent.
      const Integer Span = Gr->CellErrLen - Gr->CellErrFrom;
      // An empty range has no percentage: the bar shows as empty.
      // Within the integers however far the value lies outside its range; the painter clamps the bar.
      const Double Q = Span == 0 ? 0 : static_cast<Double>(V) / Span * 100;
      // The limit must come before the cast, because converting a double outside the integer range
      // is undefined. A value of 2000000000 over a span of 1 would be 200000000000 and becomes
      // 2147483647.
      const Integer Perc = static_cast<Integer>(Round(std::max<Double>(-std::numeric_limits<Integer>::max(), std::min<Double>(Q, std::numeric_limits<Integer>::max()))));
      DrawXPProgress(C, B, Perc, P);
      break;
    }
    default:
      break;
  }
}
