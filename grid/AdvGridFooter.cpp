// The floating footer: its settings, the column totals it computes into the grid's last row,
// and the panel that shows that row (or a preview of the current row) under the cells.
#include "grid/AdvGridFooter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "grid/AdvGridSearch.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtml.h"
#include "platform/framework/Forms.h"

namespace {

// A cell's text as a number; blanks and text that holds no number give nothing.
std::optional<Double> TextNumber(const std::string& Text) {
  // A lone "-" left after cleaning is refused like a blank, so a cell holding just a dash counts
  // as no number instead of reaching the conversion.
  const std::string S = CleanNumberText(Text);
  if (S.empty() || S == "-") return std::nullopt;
  Double V = 0;
  if (!TryStrToFloat(S, V)) return std::nullopt;
  return V;
}

// CalcFooter matches these values against the byte that GetCalcKind returns. A value with no case
// there, such as 0 or 6, leaves the footer cell's text as it is.
enum TFooterCalc : Byte { fcNone = 0, fcSum = 1, fcAvg = 2, fcCount = 3, fcMin = 4, fcMax = 5, fcCustom = 7 };

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFloatingFooter

void TFloatingFooter::Assign(TPersistent* Source) {
  // A source of another class, a null one and the object itself are ignored without an error.
  auto* S = dynamic_cast<TFloatingFooter*>(Source);
  if (!S || S == this) return;
  CalculateHiddenRows_ = S->CalculateHiddenRows_;
  Color_ = S->Color_;
  Column_ = S->Column_;
  CustomTemplate_ = S->CustomTemplate_;
  // The style is stored directly, ahead of SetVisible, because SetVisible reads it to decide
  // whether the last row is reserved as a fixed footer.
  FooterStyle_ = S->FooterStyle_;
  SetVisible(S->Visible_);
  SetShowHint(S->ShowHint_);
}

// Sizes and shows the panel, then tells the grid whether its last row is a fixed footer. Without a
// grid just the flag is kept. Setting the same value again is not short-circuited, and
// SetFooterStyle relies on that to bring the fixed footer count up to date later.
void TFloatingFooter::SetVisible(bool V) {
  Visible_ = V;
  if (!Grid_) return;
  if (TFooterPanel* P = Grid_->GetFooterPanel()) {
    // With Height_ at 24 the panel gets 23 pixels; hiding gives it 0, and a Height_ of 0 cannot
    // turn into a negative size.
    const Integer H = V ? std::max(0, Height_ - 1) : 0;
    if (V && !P->GetVisible()) {
      // Coming into view it starts above a shown search strip, so that the bottom alignment
      // keeps the strip at the very bottom and this panel right above it.
      Integer Bottom = Grid_->GetClientHeight();
      // With a client height of 400, a search strip whose top is at 370 and H at 23, the panel
      // starts at 347 and ends where the strip begins.
      if (TSearchPanel* S = Grid_->GetSearchPanel(); S && S->GetVisible()) Bottom = std::min(Bottom, S->GetTop());
      P->SetBounds(0, Bottom - H, Grid_->GetClientWidth(), H);
    }
    P->SetHeight(H);
    P->SetVisible(V);
  }
  // The two previews show the current row and take no row away from the data, so just
  // fsFixedLastRow reserves one.
  const bool LastRow = V && FooterStyle_ == fsFixedLastRow;
  Grid_->SetFixedFooters(LastRow ? 1 : 0);
  Grid_->SetFooterRowFlag(LastRow);
  Grid_->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle V) {
  FooterStyle_ = V;
  if (!Grid_) return;
  // The fixed footer count stays as it is until Visible is set again.
  Grid_->SetFooterRowFlag(Visible_ && V == fsFixedLastRow);
  Grid_->Invalidate();
  InvalidatePanel();
}

void TFloatingFooter::SetColumn(Integer V) {
  Column_ = V;
  InvalidatePanel();
}

void TFloatingFooter::SetCustomTemplate(const std::string& V) {
  CustomTemplate_ = V;
  InvalidatePanel();
}

void TFloatingFooter::SetColor(TColor V) {
  Color_ = V;
  InvalidatePanel();
}

void TFloatingFooter::SetBorderColor(TColor V) {
  // An unchanged colour causes no repaint. Paint draws the line along the panel's top edge with
  // this colour and leaves it out for clNone.
  if (BorderColor_ == V) return;
  BorderColor_ = V;
  InvalidatePanel();
}

void TFloatingFooter::SetShowHint(bool V) {
  ShowHint_ = V;
  if (Grid_ && Grid_->GetFooterPanel()) Grid_->GetFooterPanel()->SetShowHint(V);
}

void TFloatingFooter::SetHeight(Integer V) {
  // While the footer is hidden the value is just stored; SetVisible works out the panel's height
  // from it when the footer comes into view.
  Height_ = V;
  if (Visible_ && Grid_ && Grid_->GetFooterPanel()) Grid_->GetFooterPanel()->SetHeight(V);
}

void TFloatingFooter::InvalidatePanel() {
  if (Grid_ && Grid_->GetFooterPanel()) Grid_->GetFooterPanel()->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Totals

void TAdvStringGrid::InvalidateFooter() {
  if (FooterPanel_ && FloatingFooter_->GetVisible()) FooterPanel_->Invalidate();
}

// This repaints the strip and computes nothing; the totals change through RecalcFooter.
void TAdvStringGrid::FooterRowChanged() { InvalidateFooter(); }

// FooterCol is a real column index, and -1 stands for the whole set of columns, hidden ones
// included.
void TAdvStringGrid::RecalcFooter(Integer FooterCol) { CalcFooter(FooterCol); }

namespace {

// Min and Max stay unset until a number turns up. That lets CalcFooter tell a column without
// numbers from one whose least value is 0, a difference ColumnMin and ColumnMax give up by
// answering 0.
struct TColumnTotals {
  Double Sum = 0;
  std::optional<Double> Min, Max;
};

}  // namespace

// The rows counted and their values. Rows up to the last shown data row are displayed rows;
// a range reaching past it is read by real rows, hidden ones included.
static TColumnTotals GatherColumn(TAdvStringGrid* G, Integer ACol, Integer FromRow, Integer ToRow) {
  TColumnTotals T;
  // With 12 rows and a visible footer in row 11 the last shown data row is 10. A ToRow of 10 is
  // read by displayed rows; CalcFooter adds the hidden rows to ToRow, so 3 of them make it 13 and
  // switch the loop to real rows.
  const Integer LastShown = G->GetRowCount() - (G->GetFloatingFooter()->GetVisible() ? 2 : 1);
  const bool RealRows = ToRow > LastShown;
  const bool Grouped = G->GetGroupColumn() != -1 || G->GetSubGroupColumn() != -1;
  G->ReportProgress(0, -1);
  for (Integer r = std::max(0, FromRow); r <= ToRow; ++r) {
    // A hidden row has no place on screen: it counts as it stands.
    Integer Shown = r;
    // In real-row mode r indexes the stored rows, while the merge and group tests below need the
    // place on screen. The two numbers differ as soon as a row above is hidden, so they are kept
    // apart.
    if (RealRows) Shown = G->IsHiddenRow(r) ? -1 : G->DisplayRowOf(r);
    if (Shown >= 0) {
      // A cell covered by a merged block is passed over, so the block's number enters the totals
      // once, through its base cell.
      if (!G->IsBaseCell(ACol, Shown)) continue;
      // Group headers and summary rows are no data.
      if (Grouped && (G->IsNode(Shown) || G->IsSummaryRow(Shown))) continue;
    }
    G->ReportProgress(1, r);
    // The reading must follow the same numbering as r: GetCellByRealRow for stored rows, GetCells
    // for displayed ones.
    const auto V = TextNumber(RealRows ? G->GetCellByRealRow(ACol, r) : G->GetCells(ACol, r));
    if (!V) continue;
    T.Sum += *V;
    if (!T.Min || *V < *T.Min) T.Min = *V;
    if (!T.Max || *V > *T.Max) T.Max = *V;
  }
  G->ReportProgress(2, -1);
  return T;
}

Double TAdvStringGrid::ColumnSum(Integer ACol, Integer FromRow, Integer ToRow) {
  return GatherColumn(this, ACol, FromRow, ToRow).Sum;
}

Double TAdvStringGrid::ColumnAvg(Integer ACol, Integer FromRow, Integer ToRow) {
  // Besides an empty range this keeps the divisor from being 0, which ToRow = FromRow - 1 would
  // give.
  if (ToRow < FromRow) return 0;
  // The divisor is the number of rows in the range, those without a number too: 10, blank, 20 and
  // 30 in rows 1 to 4 give 60 / 4 = 15.
  return GatherColumn(this, ACol, FromRow, ToRow).Sum / (ToRow - FromRow + 1);
}

// Cells without a number are passed over, the first one too; without any number the answer is 0.
Double TAdvStringGrid::ColumnMin(Integer ACol, Integer FromRow, Integer ToRow) {
  return GatherColumn(this, ACol, FromRow, ToRow).Min.value_or(0);
}

Double TAdvStringGrid::ColumnMax(Integer ACol, Integer FromRow, Integer ToRow) {
  // The greatest value starts from the first number found and not from 0, so a column holding -5
  // and -2 answers -2.
  return GatherColumn(this, ACol, FromRow, ToRow).Max.value_or(0);
}

// Fills the footer cells in the grid's last row according to the calculation kind in their
// properties. It does nothing unless the footer is visible, shows the last row and has calculation
// enabled, so callers may call it freely after a change.
void TAdvStringGrid::CalcFooter(Integer FooterCol) {
  TFloatingFooter* F = FloatingFooter_.get();
  if (!F->GetVisible() || F->GetFooterStyle() != fsFixedLastRow || !F->GetEnableCalculation()) return;
  const Integer Last = GetRowCount() - 1;
  if (Last < 0) return;
  // Every real column has a footer cell, those after hidden columns too.
  const Integer First = FooterCol == -1 ? 0 : FooterCol;
  const Integer End = FooterCol == -1 ? GetTotalColCount() : FooterCol + 1;
  const Integer h = F->GetCalculateHiddenRows() ? NumHiddenRows() : 0;
  const Integer FR = TBaseGrid::GetFixedRows();
  // The range stops above the footer row, so an old total is not added to the new one. With 12
  // rows it ends at 10; with 3 hidden rows to count it ends at 13, which makes GatherColumn read
  // by real rows.
  const Integer To = GetRowCount() - 2 + h;
  for (Integer c = std::max(0, First); c < End; ++c) {
    // The kind lives in the cell's properties; a footer cell without them has nothing to compute
    // and keeps its text.
    if (!HasCellProperties(c, Last)) continue;
    const Byte Kind = GetCellProperties(c, Last)->GetCalcKind();
    switch (Kind) {
      case fcSum:
        SetCellFloat(c, Last, ColumnSum(c, FR, To));
        break;
      case fcAvg:
        SetCellFloat(c, Last, ColumnAvg(c, FR, To));
        break;
      case fcCount:
        // This counts rows, whatever their cells hold: 12 rows with 1 fixed row give 12 - 1 - 1 =
        // 10, and 3 hidden rows to count make it 13.
        SetCellFloat(c, Last, h + GetRowCount() - 1 - FR);
        break;
      case fcMin:
      case fcMax: {
        // GatherColumn is called directly because ColumnMin and ColumnMax would turn a missing
        // value into 0.
        const TColumnTotals T = GatherColumn(this, c, FR, To);
        const std::optional<Double> V = Kind == fcMin ? T.Min : T.Max;
        // Nothing to take the least or most of: the footer stays empty rather than show a 0.
        if (V) SetCellFloat(c, Last, *V);
        else SetCells(c, Last, std::string());
        break;
      }
      case fcCustom: {
        std::string Value;
        // The handler gets the footer's row number raised by the hidden rows when these count,
        // while the text goes to the displayed last row. Without a handler Value stays empty and
        // the cell is cleared.
        if (F->OnCalcFooter) F->OnCalcFooter(this, c, GetRowCount() - 1 + h, Value);
        SetCells(c, Last, Value);
        break;
      }
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Selection, appending

bool TAdvStringGrid::FooterSelectCell(Integer ACol, Integer ARow) {
  // The result says whether the cell may become current. A hidden footer covers nothing, and a
  // negative row has no cell to scroll to.
  if (!FloatingFooter_->GetVisible() || ARow < 0) return true;
  // The footer covers the bottom of the client area: the cell is scrolled above it.
  const Integer FH = FloatingFooter_->GetHeight();
  const Integer Visible = GetVisibleRowCount();
  const Integer FR = TBaseGrid::GetFixedRows();
  if (FloatingFooter_->GetFooterStyle() == fsFixedLastRow) {
    // A row below the visible ones is brought to the bottom of the view: with 10 visible rows, 1
    // fixed row and ARow 15 the top row becomes 15 - 10 + 1 = 6, so rows 6 to 15 show.
    if (ARow >= GetTopRow() + Visible) SetTopRow(std::max(FR, ARow - Visible + FR));
    // The row may still lie partly under the strip. With a client height of 300 and a footer of
    // 24, a cell whose bottom is past 278 moves the view on by one row. The last row is left out
    // because it is the footer itself.
    if (GetClientHeight() - FH + 2 < MergedCellRect(std::max(0, ACol), ARow).Bottom && ARow < GetRowCount() - 1)
      SetTopRow(GetTopRow() + 1);
    // The footer row itself is never current.
    return ARow != GetRowCount() - 1;
  }
  // Both previews are drawn from the current row, so a change of selection makes the strip out of
  // date.
  InvalidateFooter();
  if (GetClientHeight() - FH + 2 < MergedCellRect(std::max(0, ACol), ARow).Bottom && ARow < GetRowCount())
    SetTopRow(GetTopRow() + 1);
  return true;
}

bool TAdvStringGrid::FooterRowShown() const {
  return FloatingFooter_->GetVisible() && FloatingFooter_->GetFooterStyle() == fsFixedLastRow;
}

// A paste that needs rows: the footer row stays last and the new rows go in above it, empty
// (rows dropped earlier keep their data in the storage).
void TAdvStringGrid::GrowRowsAboveFooter(Integer NewCount) {
  // Rows are added here and not removed: a smaller or equal count leaves the grid as it is.
  if (NewCount <= GetRowCount()) return;
  if (!FooterRowShown()) {
    SetRowCount(NewCount);
    return;
  }
  // Growing from 10 rows to 13 gives At = 9 and Added = 3: the new rows become 9 to 11 and the
  // footer moves from 9 to 12.
  const Integer At = GetRowCount() - 1, Added = NewCount - GetRowCount();
  InsertRows(At, Added, true);
  ClearRows(At, Added);
}

bool TAdvStringGrid::AppendRowAboveFooter() {
  // False tells the caller that nothing was appended, because no footer row needs to be kept last.
  if (!FooterRowShown()) return false;
  InsertRows(GetRowCount() - 1, 1, true);
  // The row count is read again after the insertion. With 10 rows the new row goes in at 9, the
  // count becomes 11, and 11 - 2 = 9 clears that same row.
  ClearRows(GetRowCount() - 2, 1);
  return true;
}

// Only a footer that shows the last row moves; the previews leave the rows alone.
void TAdvStringGrid::FooterRowAppended() {
  // The grid must already have its extra last row when this is called; the code moves cells and
  // does not change the row count.
  if (!FloatingFooter_->GetVisible() || FloatingFooter_->GetFooterStyle() != fsFixedLastRow) return;
  // The footer row moved one row up with the append: its cells (texts and properties, which
  // carry the calculation kinds) go down to the new last row and leave the row above empty.
  const Integer NewLast = GetRowCount() - 1, Old = NewLast - 1;
  if (Old < 0) return;
  for (Integer c = 0; c < GetTotalColCount(); ++c) {
    // Rows dropped earlier keep their data: what the new row still held goes first.
    if (HasCellProperties(c, NewLast)) FreeCellProperties(c, NewLast);
    SetRawCell(c, NewLast, GetRawCell(c, Old));
    TCellProperties* P = GetRawObject(c, Old);
    SetRawObject(c, NewLast, P);
    if (P) {
      // The properties object itself moves, so its owner fields must name the new row. The old
      // slot is then set to null to keep two cells from sharing one object.
      P->OwnerCol = c;
      P->OwnerRow = NewLast;
    }
    SetRawObject(c, Old, nullptr);
    SetRawCell(c, Old, std::string());
  }
  // The data range now reaches one row further, so the moved totals are computed again.
  RecalcFooter(-1);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TFooterPanel

TFooterPanel::TFooterPanel(TAdvStringGrid* AGrid) : TCustomPanel(AGrid), Grid_(AGrid) {
  // The panel starts hidden and without height; SetVisible places it when the footer is switched
  // on.
  SetAlign(alBottom);
  SetBevelOuter(bvNone);
  SetBorderWidth(0);
  SetHeight(0);
  SetVisible(false);
}

namespace {

// One shown column of the footer: its displayed index and its edges in panel coordinates
// (left-to-right; mirrored when painted right-to-left).
struct TFooterColumn {
  // Right leaves out the grid line, so the next column's Left is this Right plus the line width.
  Integer Col, Left, Right;
};

// Lists the fixed columns, then those from the scrolled left column on, which keeps the strip in
// line with the cells above. With 1 fixed column of 20, a left column 4 of 64 and a line of 1,
// column 0 spans 0 to 20 and column 4 spans 21 to 85. The last column may reach past Width.
std::vector<TFooterColumn> FooterColumns(TAdvStringGrid* G, Integer Width) {
  std::vector<TFooterColumn> Cols;
  TGridDrawInfo Info;
  G->CalcDrawInfo(Info);
  const Integer Line = Info.Horz.EffectiveLineWidth;
  Integer X = 0;
  for (Integer c = 0; c < G->GetFixedCols() && c < G->GetColCount(); ++c) {
    Cols.push_back({c, X, X + G->GetColWidths(c)});
    X += G->GetColWidths(c) + Line;
  }
  for (Integer c = std::max(G->GetLeftCol(), G->GetFixedCols()); c < G->GetColCount() && X < Width; ++c) {
    Cols.push_back({c, X, X + G->GetColWidths(c)});
    X += G->GetColWidths(c) + Line;
  }
  return Cols;
}

}  // namespace

Integer TFooterPanel::PaintedWidth() {
  const std::vector<TFooterColumn> Cols = FooterColumns(Grid_, GetClientWidth());
  return Cols.empty() ? 0 : std::min(GetClientWidth(), Cols.back().Right);
}

Integer TFooterPanel::FooterColumnAt(Integer X) {
  // The columns are summed from the left, so a right-to-left position is mirrored first: 290 in a
  // width of 300 becomes 10.
  if (Grid_->UseRightToLeftReading()) X = GetClientWidth() - X;
  Integer Sum = 0, Found = -1;
  TGridDrawInfo Info;
  Grid_->CalcDrawInfo(Info);
  const Integer Line = Info.Horz.EffectiveLineWidth;
  auto Walk = [&](Integer From, Integer To) {
    // Widths are added until the sum passes X. Widths 20 and 64 with a line of 1 give 21 and 86,
    // so X = 30 stops in the second column. A line's pixels belong to the column before it, and a
    // hit in the fixed columns leaves the second walk nothing to do.
    for (Integer c = From; c < To && Sum <= X; ++c) {
      Sum += Grid_->GetColWidths(c) + Line;
      Found = c;
    }
  };
  Walk(0, std::min(Grid_->GetFixedCols(), Grid_->GetColCount()));
  Walk(std::max(Grid_->GetLeftCol(), Grid_->GetFixedCols()), Grid_->GetColCount());
  return X < Sum ? Found : -1;
}

std::string TFooterPanel::ExpandTemplate(const std::string& Template) {
  std::string Rest = Template, Result;
  const Integer Row = Grid_->GetRow();
  for (;;) {
    const size_t Tag = Rest.find("<#");
    if (Tag == std::string::npos) break;
    const size_t Close = Rest.find('>', Tag + 2);
    // An unclosed tag is plain text: the rest goes as it stands.
    if (Close == std::string::npos) break;
    // Finished text moves to Result and is not searched again, so a cell text that itself contains
    // "<#" is not expanded.
    Result += Rest.substr(0, Tag);
    Integer n = 0;
    // A tag whose content is no number, or a number outside the columns, disappears without adding
    // text.
    if (TryStrToInt(Rest.substr(Tag + 2, Close - Tag - 2), n) && n >= 0 && n < Grid_->GetTotalColCount())
      Result += Grid_->GetCells(n, Row);
    Rest.erase(0, Close + 1);
  }
  return Result + Rest;
}

void TFooterPanel::Paint() {
  TCanvas* C = GetCanvas();
  const TRect Client = GetClientRect();
  const bool RTL = Grid_->UseRightToLeftReading();
  // The strip is split at the end of the shown columns: with a client width of 400 and columns up
  // to 300, Part is 0 to 300 and Rest 300 to 400. Read right-to-left, Part is 100 to 400 and Rest
  // 0 to 100, filled in the grid's own colour.
  const Integer W = PaintedWidth();
  TRect Part = Client;
  TRect Rest = Client;
  if (RTL) {
    Part.Left = std::max(Client.Left, Client.Right - W);
    Rest.Right = Part.Left;
  } else {
    Part.Right = std::min(Client.Right, Client.Left + W);
    Rest.Left = Part.Right;
  }
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Grid_->GetColor());
  C->GetPen()->SetColor(Grid_->GetColor());
  if (Rest.Right > Rest.Left) C->FillRect(Rest);

  TFloatingFooter* F = Grid_->GetFloatingFooter();
  // The flag tells the grid that drawing is for the footer. It must be cleared when a paint
  // handler throws too, hence the catch that resets it and throws on.
  Grid_->SetFooterPainting(true);
  Integer LineEnd = RTL ? Part.Left : Client.Right;
  try {
    if (F->GetFooterStyle() == fsFixedLastRow) {
      PaintFixedLastRow(C, Part);
      const std::vector<TFooterColumn> Cols = FooterColumns(Grid_, GetClientWidth());
      if (!Cols.empty()) LineEnd = RTL ? Client.Right - Cols.back().Right : Cols.back().Right;
    } else {
      PaintPreview(C, Part);
    }
  } catch (...) {
    Grid_->SetFooterPainting(false);
    throw;
  }
  Grid_->SetFooterPainting(false);
  if (F->GetBorderColor() != clNone) {
    C->GetPen()->SetColor(F->GetBorderColor());
    C->GetPen()->SetWidth(1);
    C->MoveTo(RTL ? Client.Right : 0, 0);
    C->LineTo(LineEnd, 0);
  }
}

void TFooterPanel::PaintFixedLastRow(TCanvas* C, const TRect& Part) {
  TFloatingFooter* F = Grid_->GetFloatingFooter();
  C->GetBrush()->SetColor(F->GetColor());
  C->GetPen()->SetColor(F->GetColor());
  C->FillRect(Part);
  const Integer H = GetClientHeight(), CW = GetClientWidth();
  const bool RTL = Grid_->UseRightToLeftReading();
  const TGridOptions O = Grid_->GetOptions();
  const bool Soft = Grid_->GetLook() == glSoft && !Grid_->GetFlat();
  const Integer Row = Grid_->GetRowCount() - 1;
  const std::vector<TFooterColumn> Cols = FooterColumns(Grid_, CW);
  auto Mirror = [&](TRect R) {
    if (!RTL) return R;
    return TRect{CW - R.Right, R.Top, CW - R.Left, R.Bottom};
  };
  // The lines come in a pass of their own, before the contents. The content rectangles below end
  // at Right - 1, so in left-to-right reading their fills leave the grey line standing.
  for (const TFooterColumn& FC : Cols) {
    const TRect L = Mirror(TRect{FC.Left, 0, FC.Right, H});
    C->GetPen()->SetWidth(1);
    if (O.Contains(goFixedVertLine) && Soft) {
      C->GetPen()->SetColor(clWhite);
      C->MoveTo(L.Left, 0);
      C->LineTo(L.Left, H);
    }
    if (O.Contains(goFixedHorzLine) && Soft) {
      C->GetPen()->SetColor(clWhite);
      C->MoveTo(L.Left, 0);
      C->LineTo(L.Right - 1, 0);
    }
    if (O.Contains(goFixedVertLine)) {
      C->GetPen()->SetColor(0x808080);
      C->MoveTo(L.Right - 1, 0);
      C->LineTo(L.Right - 1, H);
    }
  }
  for (size_t i = 0; i < Cols.size(); ++i) {
    const TFooterColumn& FC = Cols[i];
    const Integer Col = FC.Col;
    // The displayed index serves the widths and events, the real index the merge data and cell
    // properties; with hidden columns the two differ.
    const Integer Real = Grid_->RealColOf(Col);
    if (Row < 0 || Grid_->IsCoveredCell(Real, Row)) continue;
    Integer Right = FC.Right;
    const TPoint Span = Grid_->GetCellSpan(Real, Row);
    if (Span.X > 0) {
      // The merged cell reaches as far as the columns it spans that are shown.
      for (size_t k = i + 1; k < Cols.size() && Cols[k].Col <= Col + Span.X; ++k) Right = Cols[k].Right;
    }
    const TRect R = Mirror(TRect{FC.Left, 0, Right - 1, H});
    const bool Fixed = Col < Grid_->GetFixedCols();
    C->GetFont()->Assign(Grid_->GetFont());
    if (!Fixed) {
      if (Grid_->OnGetCellColor) {
        // clNone serves as a marker: if the handler leaves it in place, no background is filled
        // and the footer's colour stays.
        C->GetBrush()->SetColor(clNone);
        Grid_->OnGetCellColor(Grid_, Row, Col, TGridDrawState{gdFixed}, C->GetBrush(), C->GetFont());
        if (C->GetBrush()->GetColor() != clNone) C->FillRect(R);
      }
      if (Grid_->HasCellProperties(Real, Row)) {
        // The cell's own colour is filled after the handler's and so covers it.
        const TColor B = Grid_->GetCellProperties(Real, Row)->GetBrushColor();
        if (B != clNone) {
          C->GetBrush()->SetColor(B);
          C->FillRect(R);
        }
      }
      // A handler replaces the drawing of the cell's content, but not the backgrounds filled
      // above. Fixed columns skip this whole block.
      if (Grid_->OnFooterPaint) {
        Grid_->OnFooterPaint(this, Col, C, R);
        continue;
      }
    }
    C->GetBrush()->SetColor(F->GetColor());
    Grid_->DrawCellContent(C, Col, Row, R, TGridDrawState{gdFixed});
  }
}

void TFooterPanel::PaintPreview(TCanvas* C, const TRect& Part) {
  TFloatingFooter* F = Grid_->GetFloatingFooter();
  C->GetBrush()->SetColor(F->GetColor());
  C->GetPen()->SetColor(F->GetColor());
  C->FillRect(Part);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(0x808080);
  C->MoveTo(Part.Left, Part.Bottom - 1);
  C->LineTo(Part.Right - 1, Part.Bottom - 1);
  C->LineTo(Part.Right - 1, Part.Top - 1);
  C->GetPen()->SetColor(clWhite);
  C->MoveTo(Part.Left, Part.Bottom - 1);
  C->LineTo(Part.Left, Part.Top);
  C->LineTo(Part.Right - 1, Part.Top);
  // The grid's selection text colour is borrowed as black for the preview and must be put back on
  // both ways out, or the grid's own cells would be painted with it.
  const TColor KeptSelText = Grid_->SelectionTextColor_;
  Grid_->SelectionTextColor_ = clBlack;
  try {
    C->GetFont()->Assign(Grid_->GetFont());
    if (F->GetFooterStyle() == fsColumnPreview) {
      if (Grid_->OnFooterPaint) Grid_->OnFooterPaint(this, F->GetColumn(), C, Part);
      else if (F->GetColumn() >= 0 && F->GetColumn() < Grid_->GetColCount())
        Grid_->DrawCellContent(C, F->GetColumn(), Grid_->GetRow(), Part, TGridDrawState{});
    } else if (Grid_->Designing()) {
      // At design time the template is shown as typed, with its tags, instead of being filled from
      // a row.
      C->GetBrush()->SetStyle(bsClear);
      C->TextRect(Part, Part.Left + 2, Part.Top + 2, F->GetCustomTemplate());
    } else {
      TRect R = Part;
      R.Top += 2;
      std::string Link, Plain, Focused;
      Integer XS = 0, YS = 0, Links = 0, Pointed = -1;
      TRect PR;
      C->GetBrush()->SetStyle(bsClear);
      DrawMiniHtml(C, ExpandTemplate(F->GetCustomTemplate()), R, Grid_->GetGridImages(), 0, 0, -1, -1, 1, false,
                   false, false, false, true, false, !Grid_->GetEnhTextSize(), 1.0, Grid_->GetURLColor(), clNone,
                   clNone, 0x808080, Link, Plain, Focused, XS, YS, Links, Pointed, PR, Grid_->GetPictureCache(),
                   Grid_->GetPictureContainer(), 0);
    }
  } catch (...) {
    Grid_->SelectionTextColor_ = KeptSelText;
    throw;
  }
  Grid_->SelectionTextColor_ = KeptSelText;
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  // HintCol_ is set when a hint is shown, so -1 means there is nothing to cancel. Cancelling on a
  // change of column lets the next column ask for its own hint.
  if (!Grid_->GetFloatingFooter()->GetShowHint() || HintCol_ == -1) return;
  const Integer Col = FooterColumnAt(X);
  if (Col != HintCol_) {
    if (Application) Application->CancelHint();
    HintCol_ = Col;
  }
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Grid_->OnClick) Grid_->OnClick(Grid_);
  // The row passed is the grid's last row, whatever the footer style, and the column is -1 for a
  // click beyond the columns.
  if (Grid_->OnClickCell) Grid_->OnClickCell(Grid_, Grid_->GetRowCount() - 1, FooterColumnAt(X));
}

void TFooterPanel::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_HINTSHOW: {
      auto* HI = reinterpret_cast<THintInfo*>(M.LParam);
      const bool Show = Grid_->GetFloatingFooter()->GetShowHint();
      const Integer Col = HI ? FooterColumnAt(HI->CursorPos.X) : -1;
      if (HI && Grid_->OnGridHint && Col != -1) Grid_->OnGridHint(Grid_, Grid_->GetRowCount() - 1, Col, HI->HintStr);
      HintCol_ = Show ? Col : -1;
      // In this message a result of 0 lets the hint appear and any other value suppresses it.
      // HintCol_ is recorded just before, for MouseMove to compare with.
      M.Result = Show ? 0 : 1;
      return;
    }
    case CM_MOUSELEAVE:
      HintCol_ = -1;
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(M);
}
