// Cell types: the questions other layers ask about a cell's graphic (radio groups, check boxes,
// buttons, comments, error ranges), the state they change, hit tests, and the operations that
// attach a graphic of a given kind to a cell.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"

namespace {

// A new check box kind must be added here to be toggled, hit-tested and placed as one; its state
// also needs a case in GetCheckBoxState and SetCheckBoxState.
bool IsCheckKind(TCellType T) {
  return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox || T == ctRowCheckBox;
}

bool IsClickableKind(TCellType T) { return IsCheckKind(T) || T == ctRadio || T == ctButton || T == ctBitButton; }

Integer RoundPx(Double V) { return static_cast<Integer>(Round(V)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCellGraphic

bool TCellGraphic::GetPictureSize(Integer AvailWidth, Integer AvailHeight, Integer& Width, Integer& Height) const {
  // Width and Height are written just when the result is true; a graphic of another kind, or one
  // without its picture object, leaves them untouched.
  Integer pw = 0, ph = 0;
  if (CellType == ctPicture) {
    auto* P = dynamic_cast<TPicture*>(CellObjectRef);
    if (!P) return false;
    pw = P->GetWidth();
    ph = P->GetHeight();
  } else if (CellType == ctFilePicture) {
    auto* P = dynamic_cast<TFilePicture*>(CellObjectRef);
    if (!P) return false;
    pw = P->GetWidth();
    ph = P->GetHeight();
  } else {
    return false;
  }
  // For pictures CellIndex holds the margin, as AddPicture stores it. It is taken off once per
  // direction: 100 available with a margin of 4 leaves 96.
  const Integer w = AvailWidth - CellIndex, h = AvailHeight - CellIndex;
  const bool Larger = pw > w || ph > h;
  // The smaller of the two scales wins, so the picture keeps its proportions and fits both ways:
  // 200 by 100 in a room of 100 by 100 has scales 0.5 and 1 and becomes 100 by 50. A picture
  // without width or height gets the scale 1 instead of a division by zero.
  auto Fit = [&](bool Cap) {
    Double fx = pw <= 0 ? 1.0 : static_cast<Double>(w) / pw;
    Double fy = ph <= 0 ? 1.0 : static_cast<Double>(h) / ph;
    if (Cap) fx = std::min(fx, 1.0), fy = std::min(fy, 1.0);
    if (fx < fy) Width = w, Height = RoundPx(ph * fx);
    else Width = RoundPx(pw * fy), Height = h;
  };
  // CellAngle carries the stretch mode here. For a picture of 50 by 50 in a room of 100 by 80,
  // mode 1 gives 100 by 80, mode 2 gives 80 by 80, and modes 3 and 4 keep 50 by 50 because they
  // act just on pictures that are too large. Other values keep the natural size.
  switch (CellAngle) {
    case 1: Width = w, Height = h; break;
    case 2: Fit(false); break;
    case 3:
      if (Larger) Width = w, Height = h;
      else Width = pw, Height = ph;
      break;
    case 4:
      if (Larger) Fit(true);
      else Width = pw, Height = ph;
      break;
    default: Width = pw, Height = ph; break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Radio groups

bool TAdvStringGrid::GetRadioIndex(Integer ACol, Integer ARow, Integer& Index) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G) return false;
  // Index is filled for a graphic of another kind too, so it means a radio choice just when the
  // result is true. A negative value means that the choice follows the cell's text.
  Index = G->CellIndex;
  return G->CellType == ctRadio;
}

TStrings* TAdvStringGrid::GetRadioItems(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return nullptr;
  // A position inside a merged block is led to its base cell, which holds the graphic. The result
  // is the cell's own list and not a copy, so changing it changes the items.
  const TPoint B = GetBaseCell(ACol, ARow);
  TCellGraphic* G = GetCellGraphic(B.X, B.Y);
  if (!G || G->CellType != ctRadio) return nullptr;
  return dynamic_cast<TStrings*>(G->CellObjectRef);
}

bool TAdvStringGrid::IsRadioCell(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return false;
  const TPoint B = GetBaseCell(ACol, ARow);
  TCellGraphic* G = GetCellGraphic(B.X, B.Y);
  return G && G->CellType == ctRadio;
}

bool TAdvStringGrid::SelectNextRadioItem(Integer ACol, Integer ARow, bool RespectReadOnly) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G || G->CellType != ctRadio) return false;
  // RadioAlwaysActive skips the question to CanEdit, so the choice can then change in a cell that
  // is otherwise read-only.
  if (RespectReadOnly && !ControlLook_->GetRadioAlwaysActive()) {
    bool Allow = true;
    CanEdit(ACol, ARow, Allow);
    if (!Allow) return false;
  }
  auto* Items = dynamic_cast<TStrings*>(G->CellObjectRef);
  const Integer Count = Items ? Items->GetCount() : 0;
  if (Count == 0) return false;
  // With a negative CellIndex the current item is looked up by the cell's text. A text not in the
  // list gives -1, so the step leads to item 0.
  Integer Current = G->CellIndex >= 0 ? G->CellIndex : Items->IndexOf(GetCells(ACol, ARow));
  Integer Next = Current + 1;
  // After the last item the choice starts over: with 3 items, 2 goes to 3 and from there to 0.
  if (Next >= Count) Next = 0;
  // A negative CellIndex is left alone, because it marks the cell as one whose choice is read from
  // its text.
  if (G->CellIndex >= 0) G->CellIndex = Next;
  G->CellTag = Next;
  SetCells(ACol, ARow, Items->Get(Next));
  // The cell is addressed by its real column up to here, while RepaintCell takes the displayed
  // one.
  RepaintCell(DisplayColOf(ACol), ARow);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Check boxes

bool TAdvStringGrid::HasCheckBox(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return false;
  const TPoint B = GetBaseCell(ACol, ARow);
  TCellGraphic* G = GetCellGraphic(B.X, B.Y);
  return G && IsCheckKind(G->CellType);
}

bool TAdvStringGrid::IsCheckBoxHit(Integer ACol, Integer ARow, Integer X, Integer Y) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G || !IsCheckKind(G->CellType)) return false;
  // Without the precise setting the whole cell counts as the box.
  if (!MouseActions_->GetPreciseCheckBoxCheck()) return true;
  // The square where the painter puts the box.
  const TRect Box = CellGraphicRect(DisplayColOf(ACol), ARow);
  // The right and bottom edges are outside, so a box from 10 to 23 answers for 10 up to 22.
  return X >= Box.Left && X < Box.Right && Y >= Box.Top && Y < Box.Bottom;
}

// The state has three homes: a flag in the graphic, the cell's text, or the row's selection. The
// result says whether the cell has a check box state; State is left untouched when it is false.
bool TAdvStringGrid::GetCheckBoxState(Integer ACol, Integer ARow, bool& State) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G) return false;
  switch (G->CellType) {
    case ctCheckBox:
      State = G->CellBoolean;
      return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
      std::string True;
      GetCheckTrue(ACol, ARow, True);
      // The text must equal the checked text exactly; a blank or some other text reads as
      // unchecked.
      State = GetCells(ACol, ARow) == True;
      return true;
    }
    case ctRowCheckBox:
      // A row check box has a state in column 0 alone, where it stands for the selection of its
      // row.
      if (ACol != 0) return false;
      State = GetRowSelect(RowSelectIndexOf(ARow));
      return true;
    default:
      return false;
  }
}

// The writing counterpart of GetCheckBoxState. Unlike ToggleCheckBox it does not ask CanEdit and
// registers no undo step itself, which suits changes made by code.
bool TAdvStringGrid::SetCheckBoxState(Integer ACol, Integer ARow, bool State) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G) return false;
  switch (G->CellType) {
    case ctCheckBox:
      G->CellBoolean = State;
      RepaintCell(DisplayColOf(ACol), ARow);
      return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
      std::string S;
      if (State) GetCheckTrue(ACol, ARow, S);
      else GetCheckFalse(ACol, ARow, S);
      SetCells(ACol, ARow, S);
      return true;
    }
    case ctRowCheckBox:
      if (ACol != 0) return false;
      SetRowSelect(RowSelectIndexOf(ARow), State);
      RepaintRow(ARow);
      return true;
    default:
      return false;
  }
}

void TAdvStringGrid::CheckAllInColumn(Integer ACol) {
  // Rows without a check box in this column just answer false and stay unchanged.
  for (Integer r = GetFixedRows(); r < GetRowCount(); ++r) SetCheckBoxState(ACol, r, true);
}

void TAdvStringGrid::UncheckAllInColumn(Integer ACol) {
  for (Integer r = GetFixedRows(); r < GetRowCount(); ++r) SetCheckBoxState(ACol, r, false);
}

bool TAdvStringGrid::ToggleCheckBox(Integer ACol, Integer ARow, bool RespectReadOnly) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G || !IsCheckKind(G->CellType)) return false;
  // CheckAlwaysActive skips CanEdit, so a box in a read-only cell can still be clicked.
  if (RespectReadOnly && !ControlLook_->GetCheckAlwaysActive()) {
    bool Allow = true;
    CanEdit(ACol, ARow, Allow);
    if (!Allow) return false;
  }
  // Both texts are fetched for each kind of box, because the undo entry below records the change
  // as text even where the state is a flag or a selection.
  std::string True, False;
  GetCheckTrue(ACol, ARow, True);
  GetCheckFalse(ACol, ARow, False);
  std::string Orig, Value;
  if (G->CellType == ctCheckBox) {
    // The old text must be taken before the flag is flipped, or undo would record the new state
    // twice.
    Orig = G->CellBoolean ? True : False;
    G->CellBoolean = !G->CellBoolean;
    Value = G->CellBoolean ? True : False;
  } else if (G->CellType == ctRowCheckBox) {
    // The box of a row check box is the row's selection; writing a check text into column 0
    // would put "Y" or "N" into the row header.
    const bool Was = GetRowSelect(RowSelectIndexOf(ARow));
    Orig = Was ? True : False;
    SetRowSelect(RowSelectIndexOf(ARow), !Was);
    Value = Was ? False : True;
    RepaintRow(ARow);
  } else {
    Orig = GetCells(ACol, ARow);
    // A text other than the checked one counts as unchecked, so toggling a blank cell checks it.
    Value = Orig != True ? True : False;
    SetCells(ACol, ARow, Value);
  }
  RepaintCell(DisplayColOf(ACol), ARow);
  // The change is registered after it has been made, and a grid without an undo object skips this
  // step.
  if (TAdvGridUndoRedo* U = GetUndoRedo()) U->RegisterChange(ACol, ARow, Orig, Value);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Buttons and other cell controls

void TAdvStringGrid::SetButtonDown(Integer ACol, Integer ARow, bool Down) {
  // ACol is a displayed column: it is mapped to find the graphic but used as it stands for the
  // repaint. CellBoolean means pressed for a button and checked for a ctCheckBox, so the caller
  // has to pass a button cell.
  TCellGraphic* G = GetCellGraphic(MapDisplayToRealCol(ACol), ARow);
  if (!G) return;
  G->CellBoolean = Down;
  RepaintCell(ACol, ARow);
}

bool TAdvStringGrid::IsButtonCell(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return false;
  const TPoint B = GetBaseCell(ACol, ARow);
  TCellGraphic* G = GetCellGraphic(B.X, B.Y);
  return G && (G->CellType == ctButton || G->CellType == ctBitButton);
}

void TAdvStringGrid::GetButtonRect(Integer ACol, Integer ARow, TRect& Rect) {
  TCellGraphic* G = GetCellGraphic(MapDisplayToRealCol(ACol), ARow);
  if (!G) return;
  const TRect C = MergedCellRect(ACol, ARow);
  // CellValue packs the button's offset inside the cell, x in the low 16 bits and y in the next
  // 16. CellIndex packs width and height the same way, as AddButton writes them. Rect stays
  // untouched if the cell has no graphic.
  const Integer V = static_cast<Integer>(Round(G->CellValue));
  Rect.Left = C.Left + (V & 0xFFFF);
  Rect.Top = C.Top + ((V >> 16) & 0xFFFF);
  Rect.Right = Rect.Left + (G->CellIndex & 0xFFFF);
  Rect.Bottom = Rect.Top + ((G->CellIndex >> 16) & 0xFFFF);
  // Full alignment replaces the stored offset and size in its direction with the cell's edges.
  if (G->CellVAlign == vaFull) Rect.Top = C.Top, Rect.Bottom = C.Bottom;
  if (G->CellHAlign == haFull) Rect.Left = C.Left, Rect.Right = C.Right;
}

bool TAdvStringGrid::HasCellControl(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0) return false;
  const TPoint B = GetBaseCell(ACol, ARow);
  TCellGraphic* G = GetCellGraphic(B.X, B.Y);
  return G && IsClickableKind(G->CellType);
}

bool TAdvStringGrid::GetCellComment(Integer ACol, Integer ARow, std::string& Comment) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  if (!G || G->CellType != ctComment) return false;
  Comment = G->CellText;
  return true;
}

void TAdvStringGrid::GetCellErrorRange(Integer ACol, Integer ARow, Integer& ErrFrom, Integer& ErrLen) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  ErrFrom = G ? G->CellErrFrom : 0;
  ErrLen = G ? G->CellErrLen : 0;
}

bool TAdvStringGrid::CanInsertRow(Integer ARow) {
  // Without a handler insertion is allowed; a handler has to set Can to false to forbid it.
  bool Can = true;
  if (OnCanInsertRow) OnCanInsertRow(this, ARow, Can);
  return Can;
}

// ---------------------------------------------------------------------------------------------
// Link display

void TAdvStringGrid::SetURLColor(TColor V) {
  URLColor_ = V;
  // The colour matters just while links are shown, so a repaint is saved otherwise. SetURLShow
  // itself has to repaint in both directions.
  if (URLShow_) Invalidate();
}

void TAdvStringGrid::SetURLFull(bool V) {
  URLFull_ = V;
  if (URLShow_) Invalidate();
}

void TAdvStringGrid::SetURLShow(bool V) {
  URLShow_ = V;
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Attaching graphics

namespace {
// Sets what the kinds have in common and hands the same graphic back. CellIndex, CellAngle,
// CellBoolean and the error fields change their meaning with the kind, so the methods below fill
// them separately.
TCellGraphic* Fill(TCellGraphic* G, TCellType T, TCellHAlign H, TCellVAlign V) {
  G->CellType = T;
  G->CellHAlign = H;
  G->CellVAlign = V;
  return G;
}
}  // namespace

TCellGraphic* TAdvStringGrid::AddBitmap(Integer ACol, Integer ARow, TBitmap* ABitmap, bool Transparent,
                                        TCellHAlign HAlign, TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctBitmap, HAlign, VAlign);
  // The pointer is stored and the bitmap is not copied, so it has to outlive its use in the cell.
  // AddIcon and AddPicture work the same way, while AddBitButton makes a copy.
  G->CellObjectRef = ABitmap;
  G->CellTransparent = Transparent;
  return G;
}

TCellGraphic* TAdvStringGrid::AddIcon(Integer ACol, Integer ARow, TIcon* AIcon, TCellHAlign HAlign,
                                      TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctIcon, HAlign, VAlign);
  G->CellIcon = AIcon;
  return G;
}

TCellGraphic* TAdvStringGrid::AddImageIdx(Integer ACol, Integer ARow, Integer Index, TCellHAlign HAlign,
                                          TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctImageList, HAlign, VAlign);
  G->CellIndex = Index;
  return G;
}

TCellGraphic* TAdvStringGrid::AddDataImage(Integer ACol, Integer ARow, Integer Offset, TCellHAlign HAlign,
                                           TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctDataImage, HAlign, VAlign);
  G->CellIndex = Offset;
  return G;
}

TCellGraphic* TAdvStringGrid::AddMultiImage(Integer ACol, Integer ARow, const std::vector<Integer>& Indexes,
                                            bool SideBySide, TCellHAlign HAlign, TCellVAlign VAlign) {
  auto* L = new TIntList(ACol, ARow);
  for (Integer I : Indexes) L->Add(I);
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctImages, HAlign, VAlign);
  G->CellObjectRef = L;
  // The flag decides the direction in which GetCellGraphicInfo adds up the size: 3 images of 16 by
  // 16 take 48 by 16 side by side and 16 by 48 stacked.
  G->CellBoolean = SideBySide;
  return G;
}

TCellGraphic* TAdvStringGrid::AddCheckBox(Integer ACol, Integer ARow, bool State, bool Data) {
  // A data check box keeps its state in the cell's text, so attaching it overwrites that text. The
  // plain one keeps a flag in the graphic and leaves the text free to stand beside the box.
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), Data ? ctDataCheckBox : ctCheckBox, haBeforeText, vaCenter);
  if (Data) {
    std::string S;
    if (State) GetCheckTrue(ACol, ARow, S);
    else GetCheckFalse(ACol, ARow, S);
    SetCells(ACol, ARow, S);
  } else {
    G->CellBoolean = State;
  }
  return G;
}

TCellGraphic* TAdvStringGrid::AddVirtCheckBox(Integer ACol, Integer ARow) {
  // The state is whatever the cell's display text says, so nothing is written here.
  return Fill(CreateCellGraphic(ACol, ARow), ctVirtCheckBox, haBeforeText, vaCenter);
}

TCellGraphic* TAdvStringGrid::AddRotated(Integer ACol, Integer ARow, Integer Angle, const std::string& Text) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctRotated, haLeft, vaTop);
  G->CellAngle = Angle;
  SetCells(ACol, ARow, Text);
  return G;
}

TCellGraphic* TAdvStringGrid::AddRadio(Integer ACol, Integer ARow, bool SideBySide, TStrings* Items,
                                       Integer Index) {
  auto* L = new TStringList();
  // The items are copied, so the caller keeps its list and later changes to it do not reach the
  // cell. Without a list the cell starts with no items.
  if (Items) L->Assign(Items);
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctRadio, haLeft, vaTop);
  G->CellObjectRef = L;
  G->CellCreated = true;
  G->CellBoolean = SideBySide;
  G->CellIndex = Index;
  return G;
}

TCellGraphic* TAdvStringGrid::AddPicture(Integer ACol, Integer ARow, TPicture* APicture, Integer StretchMode,
                                         Integer Margin, TCellHAlign HAlign, TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctPicture, HAlign, VAlign);
  G->CellObjectRef = APicture;
  // GetPictureSize reads these two fields back, the stretch mode from CellAngle and the margin
  // from CellIndex.
  G->CellAngle = StretchMode;
  G->CellIndex = Margin;
  return G;
}

TCellGraphic* TAdvStringGrid::AddFilePicture(Integer ACol, Integer ARow, const std::string& FileName,
                                             Integer StretchMode, Integer Margin, TCellHAlign HAlign,
                                             TCellVAlign VAlign) {
  // A file that cannot be read is reported here, before the cell changes.
  auto P = std::make_unique<TFilePicture>();
  P->SetFilename(FileName);
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctFilePicture, HAlign, VAlign);
  // Up to this point the unique_ptr frees the picture if something throws; release then hands the
  // object over to the graphic.
  G->CellObjectRef = P.release();
  G->CellCreated = true;
  G->CellAngle = StretchMode;
  G->CellIndex = Margin;
  return G;
}

TCellGraphic* TAdvStringGrid::AddProgress(Integer ACol, Integer ARow, TColor Color, TColor RestColor) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctProgress, haLeft, vaTop);
  G->CellColor = Color;
  G->CellColorTo = RestColor;
  // For progress bars the two error fields hold the minimum and maximum, here 0 and 100;
  // AddProgressFormatted replaces them afterwards.
  G->CellErrFrom = 0;
  G->CellErrLen = 100;
  return G;
}

TCellGraphic* TAdvStringGrid::AddProgressFormatted(Integer ACol, Integer ARow, TColor Color, TColor RestColor,
                                                   TColor FontColor, TColor RestFontColor, const std::string& Fmt,
                                                   Integer Minimum, Integer Maximum) {
  TCellGraphic* G = AddProgress(ACol, ARow, Color, RestColor);
  // The flag marks the formatted variant. The two font colours travel as integers in CellIndex and
  // CellAngle, which have other meanings for other kinds.
  G->CellBoolean = true;
  G->CellIndex = static_cast<Integer>(FontColor);
  G->CellAngle = static_cast<Integer>(RestFontColor);
  G->CellText = Fmt;
  G->CellErrFrom = Minimum;
  G->CellErrLen = Maximum;
  return G;
}

TCellGraphic* TAdvStringGrid::AddProgressPie(Integer ACol, Integer ARow, TColor Color, Integer Percentage) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctProgressPie, haLeft, vaCenter);
  G->CellColor = Color;
  G->CellAngle = Percentage;
  return G;
}

TCellGraphic* TAdvStringGrid::AddRangeIndicator(Integer ACol, Integer ARow, Integer Range, TColor NegColor,
                                                TColor PosColor, bool ShowValue) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctRangeIndicator, haLeft, vaTop);
  G->CellIndex = Range;
  G->CellColor = NegColor;
  G->CellColorTo = PosColor;
  G->CellBoolean = ShowValue;
  return G;
}

TCellGraphic* TAdvStringGrid::AddXPProgress(Integer ACol, Integer ARow, Integer Minimum, Integer Maximum) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctXPProgress, haLeft, vaTop);
  G->CellErrFrom = Minimum;
  G->CellErrLen = Maximum;
  return G;
}

TCellGraphic* TAdvStringGrid::AddComment(Integer ACol, Integer ARow, const std::string& Comment, TColor Color) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctComment, haLeft, vaTop);
  G->CellText = Comment;
  // The comment's colour is carried in CellAngle; its text goes to CellText, where GetCellComment
  // reads it.
  G->CellAngle = static_cast<Integer>(Color);
  return G;
}

TCellGraphic* TAdvStringGrid::AddButton(Integer ACol, Integer ARow, Integer BWidth, Integer BHeight,
                                        const std::string& Caption, TCellHAlign HAlign, TCellVAlign VAlign) {
  TCellGraphic* G = Fill(CreateCellGraphic(ACol, ARow), ctButton, HAlign, VAlign);
  // Width and height share one integer, 16 bits each: 80 by 25 becomes 0x00190050. GetButtonRect
  // and GetCellGraphicInfo unpack it, so the three places have to change together.
  G->CellIndex = (BWidth & 0xFFFF) | ((BHeight & 0xFFFF) << 16);
  G->CellText = Caption;
  return G;
}

TCellGraphic* TAdvStringGrid::AddBitButton(Integer ACol, Integer ARow, Integer BWidth, Integer BHeight,
                                           const std::string& Caption, TBitmap* Glyph, TCellHAlign HAlign,
                                           TCellVAlign VAlign) {
  auto* B = new TBitmap();
  // The glyph is copied, so the caller's bitmap is not needed afterwards; without one the button
  // gets an empty bitmap.
  if (Glyph) B->Assign(Glyph);
  TCellGraphic* G = AddButton(ACol, ARow, BWidth, BHeight, Caption, HAlign, VAlign);
  G->CellType = ctBitButton;
  G->CellObjectRef = B;
  G->CellCreated = true;
  return G;
}

// ---------------------------------------------------------------------------------------------
// Graphic size and placement

TCellGraphic* TAdvStringGrid::GetCellGraphicInfo(Integer ACol, Integer ARow, TCellVAlign& VAlign,
                                                 TCellHAlign& HAlign, bool& TextBeside, Integer& Height,
                                                 Integer& Width) {
  TCellGraphic* G = GetCellGraphic(ACol, ARow);
  // The outputs get their defaults before the null test, so a caller may use them when the cell
  // has no graphic. ACol is a real column here.
  VAlign = vaTop;
  HAlign = haLeft;
  TextBeside = true;
  Height = Width = 0;
  if (!G) return nullptr;
  VAlign = G->CellVAlign;
  HAlign = G->CellHAlign;
  auto Images = [&](Integer N) {
    if (!GridImages_) return;
    if (G->CellBoolean) Width = GridImages_->GetWidth() * N, Height = GridImages_->GetHeight();
    else Width = GridImages_->GetWidth(), Height = GridImages_->GetHeight() * N;
  };
  switch (G->CellType) {
    case ctBitmap:
      if (auto* B = dynamic_cast<TGraphic*>(G->CellObjectRef)) Width = B->GetWidth(), Height = B->GetHeight();
      break;
    case ctIcon:
      if (auto* B = dynamic_cast<TGraphic*>(G->CellIcon)) Width = B->GetWidth(), Height = B->GetHeight();
      break;
    case ctImageList:
      Width = GridImages_ ? GridImages_->GetWidth() : 0;
      Height = GridImages_ ? GridImages_->GetHeight() : 0;
      break;
    case ctDataImage:
      if (GridImages_) {
        Width = GridImages_->GetWidth(), Height = GridImages_->GetHeight();
        TextBeside = false;
      }
      break;
    case ctCheckBox:
      Width = Height = ControlLook_->GetCheckSize();
      break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
      Width = Height = ControlLook_->GetCheckSize();
      // For these kinds the text or the selection is the state, so no text is laid out beside the
      // box; a ctCheckBox leaves room for it.
      TextBeside = false;
      break;
    case ctImages:
      if (auto* L = dynamic_cast<TIntList*>(G->CellObjectRef)) Images(L->GetCount());
      break;
    case ctPicture:
    case ctFilePicture: {
      // The size is measured on the displayed, possibly merged cell, because the stretch modes
      // depend on the room there is. If the picture is missing, width and height keep their 0.
      const TPoint M = MergedCellSize(DisplayColOf(ACol), ARow);
      G->GetPictureSize(M.X, M.Y, Width, Height);
      break;
    }
    case ctButton:
    case ctBitButton:
      Width = G->CellIndex & 0xFFFF;
      Height = (G->CellIndex >> 16) & 0xFFFF;
      break;
    case ctProgressPie:
      Width = Height = 20;
      break;
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
    case ctXPProgress:
      TextBeside = false;
      break;
    default:
      break;
  }
  if (ACol == 0 && G->CellType == ctNode)
    if (TCellProperties* P = GetRawObject(0, ARow)) Width = P->NodeLevel * 12 + 4;
  return G;
}

TRect TAdvStringGrid::PlaceCellGraphic(TRect R, const TCellGraphic* G, Integer w, Integer h, Integer TextWidth,
                                       TAlignment HAlign, TVAlignment VAlign) {
  const TCellType T = G->CellType;
  // Nodes, bars and range indicators use the rectangle as given; other kinds are moved in by the
  // offset less 1, so an offset of 2 leaves 1 pixel on each side.
  if (T != ctNode && T != ctProgress && T != ctRangeIndicator && T != ctXPProgress) {
    R.Left += XYOffset_.X - 1;
    R.Right -= XYOffset_.X - 1;
    R.Top += XYOffset_.Y - 1;
    R.Bottom -= XYOffset_.Y - 1;
  }
  // The text brings a gap of 2 pixels with it: a width of 40 counts as 42, and no text counts as 0
  // without a gap.
  const Integer t = TextWidth > 0 ? TextWidth + 2 : 0;
  const Integer Rw = R.Right - R.Left, Rh = R.Bottom - R.Top;
  TRect P{0, 0, 0, 0};
  // When text and graphic together are wider than the cell, the computed left edge falls outside;
  // the graphic is then held at the left border.
  auto Clamp = [&] {
    if (P.Left < R.Left) P.Left = R.Left + 1;
  };
  bool RightSet = false;
  switch (G->CellHAlign) {
    case haLeft: P.Left = R.Left + 1; break;
    case haRight:
      P.Right = R.Right - 1, P.Left = P.Right - w, RightSet = true;
      break;
    case haCenter: P.Left = w < Rw ? R.Left + (Rw - w) / 2 : R.Left + 1; break;
    case haBeforeText:
      // In a rectangle from 0 to 100 with t = 42 and w = 13, right alignment puts the graphic at
      // 100 - 42 - 13 = 45, directly before the text, and centring puts it at (100 - 42 - 13) / 2
      // = 22.
      if (HAlign == taRightJustify) P.Left = R.Right - t - w, Clamp();
      else if (HAlign == taCenter) P.Left = R.Left + (Rw - t - w) / 2, Clamp();
      else P.Left = R.Left + 1;
      break;
    case haAfterText:
      if (HAlign == taRightJustify) P.Right = R.Right - 1, P.Left = P.Right - w, RightSet = true;
      else if (HAlign == taCenter) P.Left = R.Left + t + (Rw - t - w) / 2, Clamp();
      else P.Left = R.Left + t;
      break;
    case haFull:
      P.Left = R.Left, P.Right = R.Right, RightSet = true;
      break;
  }
  // Alignments that fix the right edge themselves are left alone; for the rest the edge follows
  // from the left one and the width.
  if (!RightSet) P.Right = P.Left + w;

  TCellVAlign V = G->CellVAlign;
  // A check box follows the cell's vertical alignment once that differs from the grid's default;
  // otherwise its own setting holds.
  if (IsCheckKind(T) && VAlign != VAlignment_)
    V = VAlign == vtaTop ? vaTop : (VAlign == vtaCenter ? vaCenter : vaBottom);
  bool BottomSet = false;
  switch (V) {
    case vaTop:
    case vaAboveText: P.Top = R.Top + 1; break;
    case vaBottom:
      P.Bottom = R.Bottom - 1, P.Top = P.Bottom - h, BottomSet = true;
      break;
    case vaCenter: P.Top = h < Rh ? R.Top + (Rh - h) / 2 : R.Top + 1; break;
    case vaUnderText:
      P.Top = R.Bottom - h, P.Bottom = R.Bottom, BottomSet = true;
      break;
    case vaFull:
      P.Top = R.Top, P.Bottom = R.Bottom, BottomSet = true;
      break;
  }
  if (!BottomSet) P.Bottom = P.Top + h;

  // For check boxes the horizontal place is worked out again from the cell's alignment and
  // replaces the result above. In a rectangle from 0 to 100 with t = 42 and w = 13, a
  // right-aligned ctCheckBox starts at 44 and a data check box at 86; centred, they start at 16
  // and 43.
  if (IsCheckKind(T)) {
    if (HAlign == taRightJustify) P.Left = T == ctCheckBox ? R.Right - t - w - 1 : R.Right - w - 1;
    else if (HAlign == taCenter)
      P.Left = T == ctCheckBox && t > 0 ? R.Left - w + std::max(0, R.Right - t - R.Left) / 2
                                        : R.Left + std::max(0, R.Right - w - R.Left) / 2;
    else P.Left = R.Left + 1;
    Clamp();
    P.Right = P.Left + w;
  }
  return P;
}

TRect TAdvStringGrid::CellGraphicRect(Integer ACol, Integer ARow) {
  // The graphic is stored by real column, while the rectangle, the alignment and the fixed test
  // below work with the displayed one.
  const Integer RCol = MapDisplayToRealCol(ACol);
  TCellVAlign CV;
  TCellHAlign CH;
  bool Beside = true;
  Integer H = 0, W = 0;
  TCellGraphic* G = GetCellGraphicInfo(RCol, ARow, CV, CH, Beside, H, W);
  if (!G) return TRect{0, 0, 0, 0};
  const bool Fixed = IsFixed(ACol, ARow) || ACol < GetFixedCols() || ARow < GetFixedRows();
  const Integer Shrink = Fixed ? 1 : GetGridLineWidth();
  TRect R = MergedCellRect(ACol, ARow);
  R = TRect{R.Left + Shrink, R.Top + Shrink, R.Right - Shrink, R.Bottom - Shrink};
  // One word carries both alignments, the horizontal in the low byte and the vertical in the high
  // byte.
  const Word A = GetCellAlignment(ACol, ARow);
  const TAlignment HA = static_cast<TAlignment>(A & 0xFF);
  const TVAlignment VA = static_cast<TVAlignment>(A >> 8);
  // The text step answers the width of plain text beside a graphic; measure it the same way.
  Integer TextWidth = 0;
  if (Beside && HA != taLeftJustify) TextWidth = MeasureTextBesideGraphic(ACol, ARow, R, W, H, CH, CV);
  return PlaceCellGraphic(R, G, W, H, TextWidth, HA, VA);
}

Integer TAdvStringGrid::MeasureTextBesideGraphic(Integer ACol, Integer ARow, TRect R, Integer GW, Integer GH,
                                                 TCellHAlign CH, TCellVAlign CV) {
  const Integer RCol = MapDisplayToRealCol(ACol);
  TCanvas* C = GetCanvas();
  std::string Text = GetFormattedCell(C, RCol, ARow);
  // Text of another kind than plain gets no width here, so the graphic is placed as if the cell
  // were empty.
  if (Text.empty() || CellTextKind(Text) != ckPlain) return 0;
  // GetCellAppearance and the zoom below change the canvas font, so it is saved here and put back
  // after measuring. The brush passed along is a local one, which leaves the canvas brush alone.
  TFont KeptFont;
  KeptFont.Assign(C->GetFont());
  TCellGradientDirection Dir = GradientVertical;
  bool Wrap = WordWrap_;
  TVAlignment VA = vtaTop;
  TAlignment HA = taLeftJustify;
  TColor ColorTo = clNone;
  TGridDrawState State;
  TBrush Brush;
  GetCellAppearance(ACol, ARow, Dir, Wrap, VA, HA, C->GetFont(), ColorTo, &Brush, true, false, false, State);
  if (ZoomFactor_ != 0) C->GetFont()->SetSize(C->GetFont()->GetSize() + ZoomFactor_);
  R.Left += XYOffset_.X;
  R.Right -= XYOffset_.X;
  R.Top += XYOffset_.Y;
  // The graphic's share is taken off the text rectangle before measuring, because with word wrap
  // the width left over decides where lines break.
  if (CH == haBeforeText) R.Left += GW;
  if (CH == haAfterText) R.Right -= GW;
  if (CV == vaAboveText) R.Top += GH;
  if (CV == vaUnderText) R.Bottom -= GH;
  // DT_CALCRECT makes DrawText fit R to the text without drawing anything; the width is then read
  // from R.
  Cardinal F = DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT;
  if (CountTextLines(Text, Multilinecells_) <= 1 && !Wrap) {
    Text = TakeFirstLine(Text, false);
    F |= DT_SINGLELINE;
  } else if (Wrap) {
    F |= DT_WORDBREAK;
  }
  DrawText(C, Text, R, F);
  C->GetFont()->Assign(&KeptFont);
  return R.Right - R.Left + 2;
}
