// Finding cells: the scan over a range of cells in either direction, row by row or column by
// column, the cell test (contains, starts with, equals, or a condition), and the wrapper that
// reports the search's progress.
#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtmlGrid.h"

namespace {

struct TFindRange {
  Integer FirstCol = 0, LastCol = -1, FirstRow = 0, LastRow = -1;
};

// One step from the start cell towards the first cell to test (the scan takes it from there).
void StepFromStart(Integer& X, Integer& Y, const TFindRange& R, bool RowByRow, bool Backward) {
  if (RowByRow) {
    if (!Backward) {
      if (X > R.LastCol && Y > R.LastRow) X = R.FirstCol, Y = R.FirstRow;
      else if (X > R.LastCol) ++Y;
      else ++X;
    } else {
      if (X < R.FirstCol && Y < R.FirstRow) X = R.LastCol, Y = R.LastRow;
      else if (X < R.FirstCol) --Y;
      else --X;
    }
  } else {
    if (!Backward) {
      if (Y <= R.LastRow) ++Y;
      else if (X > R.LastCol) X = R.FirstCol, Y = R.FirstRow;
      else ++X;
    } else {
      if (Y >= R.FirstRow) --Y;
      else if (X < R.FirstCol) X = R.LastCol, Y = R.LastRow;
      else --X;
    }
  }
}

}  // namespace

void TAdvStringGrid::SearchCells(TPoint Start, const std::string& Text, TPoint& Found, TFindOptions Options,
                                 bool Wide, const WideString& WideText) {
  // 1.
  Found = TPoint{-1, -1};
  FindOptions_ = Options;
  const bool Case = Options.Contains(fdCaseSensitive);
  FindText_ = Case ? Text : AnsiUpperCase(Text);
  FindWideText_ = Case ? WideText : WideUpperCase(WideText);
  // 2.
  const Integer CC = GetColCount(), RC = GetRowCount();
  const Integer FC = TBaseGrid::GetFixedCols(), FR = TBaseGrid::GetFixedRows();
  if (CC == FC || CC == 0 || RC == FR || RC == 0) return;
  // 3.
  TFindRange R;
  if (Options.Contains(fdFixedCells)) {
    R = {0, CC - 1, 0, RC - 1};
  } else {
    R = {FC, CC - FixedRightCols_ - 1, FR, RC - FixedFooters_ - 1};
  }
  if (Options.Contains(fdHiddenColumns)) R.LastCol += NumHiddenColumns();
  const bool RowByRow = Options.Contains(fdRowByRow), Backward = Options.Contains(fdBackward);
  const Integer Dir = Backward ? -1 : 1;
  // 4. The first cell, then the restrictions of the range.
  const bool FromStart = Start.X == -1 && Start.Y == -1;
  Integer X, Y;
  if (FromStart) {
    X = Backward ? R.LastCol : R.FirstCol;
    Y = Backward ? R.LastRow : R.FirstRow;
  } else {
    X = Start.X;
    Y = Start.Y;
    StepFromStart(X, Y, R, RowByRow, Backward);
  }
  bool RowFixed = false, ColFixed = false;
  if (Options.Contains(fdCurrentRow)) Y = R.FirstRow = R.LastRow = GetRow(), RowFixed = true;
  if (Options.Contains(fdSearchRow)) Y = R.FirstRow = R.LastRow = FindSearchRow_, RowFixed = true;
  if (Options.Contains(fdCurrentCol)) X = R.FirstCol = R.LastCol = GetCol(), ColFixed = true;
  if (Options.Contains(fdSearchColumn)) X = R.FirstCol = R.LastCol = FindSearchColumn_, ColFixed = true;
  // Restricting the axis the step moved along would put the scan back on the start cell, and
  // a find-next would answer the same cell for ever: the step is taken inside the restricted
  // range instead.
  if (!FromStart && ((RowByRow && ColFixed) || (!RowByRow && RowFixed))) {
    X = Start.X;
    Y = Start.Y;
    if (RowFixed) Y = R.FirstRow;
    if (ColFixed) X = R.FirstCol;
    if (X == Start.X && Y == Start.Y) StepFromStart(X, Y, R, RowByRow, Backward);
  }
  // 5. The scan; it does not wrap around.
  auto InCols = [&](Integer C) { return C >= R.FirstCol && C <= R.LastCol; };
  auto InRows = [&](Integer Rw) { return Rw >= R.FirstRow && Rw <= R.LastRow; };
  bool Hit = false;
  if (RowByRow) {
    for (; InRows(Y) && !Hit; Y += Dir) {
      for (; InCols(X); X += Dir) {
        ReportProgress(1, Y);
        if (CellMatchesFind(X, Y, Wide)) {
          Hit = true;
          break;
        }
      }
      if (Hit) break;
      X = Backward ? R.LastCol : R.FirstCol;
    }
  } else {
    for (; InCols(X) && !Hit; X += Dir) {
      for (; InRows(Y); Y += Dir) {
        ReportProgress(1, Y);
        if (CellMatchesFind(X, Y, Wide)) {
          Hit = true;
          break;
        }
      }
      if (Hit) break;
      Y = Backward ? R.LastRow : R.FirstRow;
    }
  }
  if (!Hit) return;
  // 6.
  Found = TPoint{X, Y};
  LastFoundCell_ = Found;
  if (!Options.Contains(fdSelect)) return;
  if (MouseActions_->GetDisjunctRowSelect()) {
    ClearRowSelect();
    SetRowSelect(RowSelectIndexOf(Y), true);
    return;
  }
  // A fixed cell found with fdFixedCells cannot become the current cell.
  const Integer Col = Options.Contains(fdHiddenColumns) ? MapRealToDisplayCol(X) : X;
  if (Y >= FR && Y < RC && Col >= FC && Col < CC) {
    if (Y != GetRow()) SetRow(Y);
    SetCol(Col);
  }
}

void TAdvStringGrid::FindCell(TPoint Start, const std::string& Text, TPoint& Found, TFindOptions Options) {
  ReportProgress(0, -1);
  SearchCells(Start, Text, Found, Options, false, WideString());
  ReportProgress(Found.X < 0 ? 2 : 4, -1);
}

bool TAdvStringGrid::CellMatchesFind(Integer ACol, Integer ARow, bool Wide) {
  // 1.
  if (!FindOptions_.Contains(fdHiddenColumns)) ACol = MapDisplayToRealCol(ACol);
  // 2.
  const bool Case = FindOptions_.Contains(fdCaseSensitive);
  std::string S = GetCells(ACol, ARow);
  WideString W;
  if (Wide) {
    W = DecodeWideCellText(S);
    if (!Case) W = WideUpperCase(W);
  }
  if (!Case) S = AnsiUpperCase(S);
  if (FindOptions_.Contains(fdStripHTML)) S = StripMiniHtml(S);
  // 3. Two double quotes stand for an empty cell.
  if (FindText_ == "\"\"") return S.empty();
  if (FindWideText_ == u"\"\"") return W.empty();
  // 4.
  Integer P;
  if (Wide) {
    P = WideTextPos(FindWideText_, W);
  } else {
    const size_t At = FindText_.empty() ? std::string::npos : S.find(FindText_);
    P = At == std::string::npos ? 0 : static_cast<Integer>(At) + 1;
  }
  const bool PosOk = FindOptions_.Contains(fdAtStart) ? P == 1 : P > 0;
  // 5.
  if (FindOptions_.Contains(fdCondition)) return MatchFilterCondition(FindText_, S, Case);
  if (!PosOk) return false;
  if (FindOptions_.Contains(fdWholeCell)) return Wide ? FindWideText_ == W : FindText_ == S;
  return true;
}
