// Copy, cut and paste of cell blocks through the clipboard: plain text (fields separated by
// TAB, rows ended by CR LF, fields with TAB, line breaks or quotes quoted the spreadsheet
// way), the RTF of a cell and the grid's own cell stream; smart paste that repeats a value,
// continues a series or repeats a block over the selection; the clipboard keys.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "platform/framework/Clipbrd.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Text blocks

// A field goes out quoted when it holds what would split it: TAB, a line break or a quote;
// inner quotes are doubled.
std::string QuoteField(const std::string& V) {
  if (V.find_first_of("\t\r\n\"") == std::string::npos) return V;
  std::string R = "\"";
  for (char C : V) {
    if (C == '"') R += '"';
    R += C;
  }
  return R + '"';
}

// Line breaks inside a cell travel as LF, as spreadsheets keep them.
std::string CellBreaksToLF(const std::string& V) {
  if (V.find('\r') == std::string::npos) return V;
  std::string R;
  for (size_t i = 0; i < V.size(); ++i) {
    if (V[i] == '\r') {
      R += '\n';
      if (i + 1 < V.size() && V[i + 1] == '\n') ++i;
    } else {
      R += V[i];
    }
  }
  return R;
}

struct TTextLine {
  std::vector<std::string> Fields;
  bool Break = false;  // ended by a line break
};

bool IsEmptyLine(const TTextLine& L) { return L.Fields.size() == 1 && L.Fields[0].empty(); }

// Parses a block within its size. Outside quotes CR LF, LF and CR end a line and TAB ends a
// field. A field opening with a quote runs to the closing quote ("" is a quote; line breaks in
// it become the cell's CR LF); what follows the closing quote up to the next TAB or line break
// is kept as it stands. A quote that never closes is an ordinary character. #11 (the old
// one-line form of a line break) becomes CR LF. After a final line break the empty rest is a
// line of its own.
std::vector<TTextLine> ParseTextBlock(const std::string& T) {
  std::vector<TTextLine> Lines;
  const size_t N = T.size();
  size_t i = 0;
  TTextLine Line;
  bool LineOpen = N > 0;
  while (LineOpen) {
    std::string F;
    if (i < N && T[i] == '"') {
      std::string Q;
      size_t j = i + 1;
      bool Closed = false;
      while (j < N) {
        const char C = T[j];
        if (C == '"') {
          if (j + 1 < N && T[j + 1] == '"') {
            Q += '"';
            j += 2;
            continue;
          }
          Closed = true;
          ++j;
          break;
        }
        if (C == '\r' || C == '\n') {
          Q += "\r\n";
          j += (C == '\r' && j + 1 < N && T[j + 1] == '\n') ? 2 : 1;
          continue;
        }
        Q += C;
        ++j;
      }
      if (Closed) {
        F = Q;
        i = j;
      }
    }
    while (i < N && T[i] != '\t' && T[i] != '\r' && T[i] != '\n') F += T[i++];
    std::string Field;
    for (char C : F) {
      if (C == '\x0B') Field += "\r\n";
      else Field += C;
    }
    Line.Fields.push_back(std::move(Field));
    if (i < N && T[i] == '\t') {
      ++i;
      continue;
    }
    if (i < N) {  // a line break
      Line.Break = true;
      i += (T[i] == '\r' && i + 1 < N && T[i + 1] == '\n') ? 2 : 1;
      Lines.push_back(std::move(Line));
      Line = TTextLine();
      continue;  // the rest after a final break is a line too
    }
    Lines.push_back(std::move(Line));
    LineOpen = false;
  }
  return Lines;
}

// The block a parsed text fills: columns of its widest line, rows without the empty rest.
TPoint BlockOf(const std::vector<TTextLine>& Lines) {
  Integer Rows = static_cast<Integer>(Lines.size()), Cols = 0;
  if (Rows > 0 && !Lines.back().Break && IsEmptyLine(Lines.back()) && Rows > 1) --Rows;
  for (Integer r = 0; r < Rows; ++r) Cols = std::max(Cols, static_cast<Integer>(Lines[r].Fields.size()));
  return {Cols, Rows};
}

// ---------------------------------------------------------------------------------------------
// Series

// The date Steps steps after Start: whole years or months keep the day where the month has
// it and take the month's last day where it does not.
bool SeriesDate(TDateTime Start, Integer Mode, Int64 Step, TDateTime PlainStep, Int64 Count, TDateTime& Out) {
  if (Mode == 0) {
    Out = Start + PlainStep * static_cast<double>(Count);
    return std::isfinite(Out) && std::fabs(Out) < 3e6;
  }
  Word Y, M, D;
  DecodeDate(Start, Y, M, D);
  const double Time = Start - std::trunc(Start);
  Int64 NY = Y, NM = M;
  if (Mode == 3) {
    Out = Start + static_cast<double>(Step * Count);
    return std::fabs(Out) < 3e6;
  }
  if (Mode == 1) NY += Step * Count;
  else {
    const Int64 Months = (static_cast<Int64>(Y) * 12 + (M - 1)) + Step * Count;
    if (Months < 0) return false;
    NY = Months / 12;
    NM = Months % 12 + 1;
  }
  if (NY < 1 || NY > 9999) return false;
  const Word Last = DaysInAMonth(static_cast<Word>(NY), static_cast<Word>(NM));
  Out = EncodeDate(static_cast<Word>(NY), static_cast<Word>(NM), std::min<Word>(D, Last));
  if (Time != 0) Out += Out >= 0 ? std::fabs(Time) : -std::fabs(Time);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hooks

void TAdvStringGrid::BeforePaste() {}
void TAdvStringGrid::AfterPaste() {}
void TAdvStringGrid::CellsPasted(TPoint, const TGridRect&, bool) {}

void TAdvStringGrid::PasteCell(Integer ACol, Integer ARow, const std::string& Value) {
  const Integer RC = MapDisplayToRealCol(ACol);
  // A field that lands on a covered cell of a merged area is that cell's own text (shown again
  // once the area is split); written through Cells it would overwrite the base cell's field.
  if (IsCoveredCell(RC, ARow)) {
    SetRawCell(RC, ARow, Value);
    return;
  }
  if (HasCheckBox(RC, ARow)) {
    std::string TrueText;
    GetCheckTrue(RC, ARow, TrueText);
    SetCheckBoxState(RC, ARow, Value == TrueText);
  } else {
    SetCells(RC, ARow, Value);
  }
  if (RC != ACol) RepaintCell(ACol, ARow);
}

// ---------------------------------------------------------------------------------------------
// Selection

void TAdvStringGrid::ExtendSelectionToMerged() {
  const TGridRect S = GetSelection();
  TGridRect N = S;
  if (IsMergedCell(S.Left, S.Top)) {
    const TPoint B = GetBaseCell(S.Left, S.Top);
    N.Left = std::min(N.Left, B.X);
    N.Top = std::min(N.Top, B.Y);
  }
  if (IsMergedCell(S.Right, S.Bottom)) {
    const TPoint B = GetBaseCell(S.Right, S.Bottom);
    const TPoint Span = GetCellSpan(S.Right, S.Bottom);
    N.Right = std::max(N.Right, B.X + Span.X);
    N.Bottom = std::max(N.Bottom, B.Y + Span.Y);
  }
  if (!(N == S)) SetSelection(N);
}

// ---------------------------------------------------------------------------------------------
// Copy and cut

void TAdvStringGrid::CopyToClipboard() {
  ExtendSelectionToMerged();
  if (!(MouseActions_->GetDisjunctRowSelect() || MouseActions_->GetDisjunctColSelect()) ||
      Navigation_->GetAllowFmtClipboard())
    CopyRangeToClipboard(GetSelection(), false);
  else
    CopyRangeToClipboard(TGridRect{SaveFirstCol(), SaveFirstRow(), SaveLastCol(), SaveLastRow()}, true);
  LastCopy_ = true;
}

void TAdvStringGrid::CopyRangeToClipboard(const TGridRect& Range, bool Disjunct) {
  CopyOrigin_ = {Range.Left, Range.Top};
  ReportProgress(0, 0);
  const bool RowDisjunct =
      Disjunct && MouseActions_->GetDisjunctRowSelect() && !MouseActions_->GetDisjunctColSelect();
  const bool ColDisjunct = Disjunct && MouseActions_->GetDisjunctColSelect();
  std::vector<Integer> Rows, Cols;
  for (Integer r = Range.Top; r <= Range.Bottom; ++r) {
    const Integer Q = MouseActions_->GetRowSelectPersistent() ? MapDisplayToRealRow(r) : r;
    if (!RowDisjunct || GetRowSelect(Q)) Rows.push_back(r);
  }
  for (Integer c = Range.Left; c <= Range.Right; ++c)
    if (!ColDisjunct || GetColSelect(c)) Cols.push_back(c);
  // The progress of a measuring pass, then of the writing pass.
  const bool AllRows = Range.Top <= GetFixedRows() && Range.Bottom >= GetRowCount() - GetFixedFooters() - 1;
  for (Integer r : Rows) ReportProgress(AllRows ? 1 : 3, r);
  std::string Text;
  for (Integer r : Rows) {
    ReportProgress(1, r);
    std::string Line;
    for (size_t k = 0; k < Cols.size(); ++k) {
      const Integer RC = MapDisplayToRealCol(Cols[k]);
      std::string Value = SaveCell(RC, r);
      if (Value.size() >= 2 && Value[0] == '|' && Value[1] == '\\') Value = UTF8Encode(DecodeWideCellText(Value));
      if (!Navigation_->GetCopyHTMLTagsToClipboard() &&
          (Value.find("</") != std::string::npos || UpperTextPos("<B", Value) > 0 || UpperTextPos("<I", Value) > 0)) {
        Value = GetStrippedCell(RC, r);
      } else if (LooksLikeRtf(Value)) {
        // Only RTF goes through the rich edit: other text holding "{\" is shown as it stands, and
        // the rich edit's plain text of it would lose its last line breaks and its bytes that are
        // not UTF-8.
        CellToRichEdit(RC, r);
        Value = GetHiddenRichEdit()->GetLines()->GetText();
        while (!Value.empty() && (Value.back() == '\n' || Value.back() == '\r')) Value.pop_back();
      }
      // The clipboard's text ends at a NUL: one inside a cell is dropped there, so that the rest of
      // the cell and of the block are copied.
      if (Value.find('\0') != std::string::npos) Value.erase(std::remove(Value.begin(), Value.end(), '\0'), Value.end());
      if (k) Line += '\t';
      Line += QuoteField(CellBreaksToLF(Value));
    }
    Text += Line;
    if (Range.Bottom > Range.Top) Text += "\r\n";
  }
  TClipboard* CB = Clipboard();
  CB->Open();
  CB->SetAsText(Text);
  if (Navigation_->GetAllowRTFClipboard()) CopyCellRTFToClipboard(Range.Left, Range.Top);
  if (Navigation_->GetAllowFmtClipboard()) CopyCellStreamToClipboard(Range);
  CB->Close();
  ReportProgress(2, 0);
}

void TAdvStringGrid::CopyCellRTFToClipboard(Integer ACol, Integer ARow) {
  const std::string S = GetCells(ACol, ARow);
  if (S.find("{\\") == std::string::npos) return;
  Clipboard()->SetData(CF_RTF(), S);
}

void TAdvStringGrid::CopyCellStreamToClipboard(const TGridRect& Range) {
  TMemoryStream M;
  SaveCellStream(Range, &M);
  Clipboard()->SetData(CF_GRIDCELLS(), M.DataString());
}

void TAdvStringGrid::CutToClipboard() {
  // An open edit ends on its own record first: the cut takes what it stored.
  EndEditForRowChange();
  CopyToClipboard();
  const bool Always = Navigation_->GetAllowClipboardAlways(), FreeProps = Navigation_->GetAllowFmtClipboard();
  const TGridRect Sel = GetSelection();
  const bool RowDisjunct = MouseActions_->GetDisjunctRowSelect(), ColDisjunct = MouseActions_->GetDisjunctColSelect();
  auto InCut = [&](Integer ACol, Integer ARow) {
    if (RowDisjunct) return GetRowSelect(RowSelectIndexOf(ARow));
    if (ColDisjunct) return GetColSelect(ACol);
    return ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom;
  };
  // The properties of a merged cell hold its area together: they go only with the whole area.
  auto AreaInCut = [&](Integer ACol, Integer ARow) {
    if (!IsMergedCell(ACol, ARow)) return true;
    const TPoint B = GetBaseCell(ACol, ARow), Span = GetCellSpan(B.X, B.Y);
    for (Integer c = B.X; c <= B.X + std::max(Span.X, 0); ++c)
      for (Integer r = B.Y; r <= B.Y + std::max(Span.Y, 0); ++r)
        if (!InCut(c, r)) return false;
    return true;
  };
  // A cell is cleared only where it may be edited; its properties go only with its text, and
  // never those that make a row a node or a summary.
  auto Cut = [&](Integer ACol, Integer ARow, bool Props) {
    if (!Always && !IsCellEditable(ACol, ARow)) return;
    const Integer RC = MapDisplayToRealCol(ACol);
    SetCells(RC, ARow, std::string());
    if (!Props || !HasCellProperties(RC, ARow) || !AreaInCut(ACol, ARow)) return;
    if (TCellGraphic* G = GetGraphicObject(RC, ARow);
        G && (G->CellType == ctNode || G->CellType == ctSummary || G == SharedGraphic_))
      return;
    FreeCellProperties(RC, ARow);
  };
  BeginUpdate();
  if (RowDisjunct) {
    for (Integer r = GetFixedRows(); r < GetRowCount(); ++r)
      if (InCut(0, r))
        for (Integer c = 0; c < GetColCount(); ++c) Cut(c, r, true);
  } else if (ColDisjunct) {
    for (Integer c = GetFixedCols(); c < GetColCount(); ++c)
      if (GetColSelect(c))
        for (Integer r = 0; r < GetRowCount(); ++r) Cut(c, r, true);
  } else {
    for (Integer r = Sel.Top; r <= Sel.Bottom; ++r)
      for (Integer c = Sel.Left; c <= Sel.Right; ++c) Cut(c, r, FreeProps);
  }
  EndUpdate();
  LastCopy_ = false;
  if (NumHiddenColumns() > 0) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Paste

void TAdvStringGrid::MeasureTextBlock(const std::string& Text, TPoint& Size) {
  const std::vector<TTextLine> Lines = ParseTextBlock(Text);
  Integer X = 0, Breaks = 0, Empty = 0;
  for (const TTextLine& L : Lines) {
    X = std::max(X, static_cast<Integer>(L.Fields.size()));
    if (L.Break) ++Breaks;
    if (IsEmptyLine(L)) ++Empty;
  }
  Size = {X, Breaks - Empty};
}

Integer TAdvStringGrid::PasteTextAt(Integer ACol, Integer ARow, const std::string& Text) {
  PastedBlock_ = {0, 0};
  if (ACol < 0 || ARow < 0) return 0;
  if (!GetOptions().Contains(goEditing) && !Navigation_->GetAllowClipboardAlways() &&
      !MouseActions_->GetRangeSelectAndEdit())
    return 0;
  // An open edit ends on its own record first: the paste lands over what it stored.
  EndEditForRowChange();
  const std::vector<TTextLine> Lines = ParseTextBlock(Text);
  PastedBlock_ = BlockOf(Lines);
  const bool Always = Navigation_->GetAllowClipboardAlways();
  const bool ColGrow = Navigation_->GetAllowClipboardColGrow(), RowGrow = Navigation_->GetAllowClipboardRowGrow();
  // The grid grows once, as far as the block reaches: a column for every field stored, a row
  // for every line that text follows, within the limits.
  auto Stored = [&](const TTextLine& L) {
    const size_t N = L.Fields.size();
    return N > 0 && !L.Break && L.Fields.back().empty() ? N - 1 : N;
  };
  Int64 Widest = 0;
  for (const TTextLine& L : Lines) Widest = std::max<Int64>(Widest, static_cast<Int64>(Stored(L)));
  BeginUpdate();
  if (ColGrow && ACol + Widest > GetColCount())
    SetColCount(static_cast<Integer>(std::min<Int64>(ACol + Widest, std::max(MaxClipboardColCount, GetColCount()))));
  const Integer End = GetRowCount() - (FooterRowShown() ? 1 : 0);
  if (RowGrow && ARow < End && ARow + static_cast<Int64>(PastedBlock_.Y) > End) {
    const Int64 Wanted = GetRowCount() + (ARow + static_cast<Int64>(PastedBlock_.Y) - End);
    GrowRowsAboveFooter(static_cast<Integer>(std::min<Int64>(Wanted, std::max(MaxClipboardRowCount, GetRowCount()))));
  }
  // A shown footer row holds the totals, not pasted data.
  const Integer DataEnd = GetRowCount() - (FooterRowShown() ? 1 : 0);
  Integer Fields = 0, LastCol = ACol, LastRow = ARow;
  for (size_t li = 0; li < Lines.size(); ++li) {
    const TTextLine& L = Lines[li];
    const Int64 r64 = static_cast<Int64>(ARow) + static_cast<Int64>(li);
    const Integer r = static_cast<Integer>(std::min<Int64>(r64, std::numeric_limits<Integer>::max()));
    ReportPasteProgress(3, r);
    for (size_t fi = 0; fi < L.Fields.size(); ++fi) {
      ++Fields;
      // The empty rest after a final line break stores nothing.
      if (fi >= Stored(L)) continue;
      const Int64 c64 = static_cast<Int64>(ACol) + static_cast<Int64>(fi);
      if (c64 >= GetColCount() || r64 >= DataEnd) continue;
      const Integer c = static_cast<Integer>(c64);
      if (!Always && !IsCellEditable(c, r)) continue;
      std::string Value = L.Fields[fi];
      bool Allow = true;
      if (Value.size() >= 2 && Value[0] == '|' && Value[1] == '\\') {
        // A copy writes a wide cell as its text: a field that is text (UTF-8 without a NUL) is a
        // text beginning with "|\", kept as it reads; only other bytes are the stored wide form.
        WideString W = IsTypedBarBackslashText(Value) ? UTF8Decode(Value) : DecodeWideCellText(Value);
        if (OnClipboardBeforePasteWideCell) OnClipboardBeforePasteWideCell(this, c, r, W, Allow);
        Value = EncodeWideCellText(W);
      } else if (OnClipboardBeforePasteCell) {
        OnClipboardBeforePasteCell(this, c, r, Value, Allow);
      }
      if (!Allow) continue;
      PasteCell(c, r, Value);
      LastCol = std::max(LastCol, c);
      LastRow = std::max(LastRow, r);
    }
  }
  EndUpdate();
  CellsPasted(CopyOrigin_, TGridRect{ACol, ARow, LastCol, LastRow}, LastCopy_);
  CellsChanged(Rect(MapDisplayToRealCol(ACol), ARow, MapDisplayToRealCol(LastCol), LastRow));
  return Fields;
}

Integer TAdvStringGrid::PasteClipboardAt(Integer ACol, Integer ARow) {
  PastedBlock_ = {0, 0};
  EndEditForRowChange();
  TClipboard* CB = Clipboard();
  if (Navigation_->GetAllowFmtClipboard() && CB->HasFormat(CF_GRIDCELLS()))
    return PasteCellStreamAt(ACol, ARow, CB->GetData(CF_GRIDCELLS()));
  if (Navigation_->GetAllowRTFClipboard() && CB->HasFormat(CF_RTF())) {
    std::string S = CB->GetData(CF_RTF());
    if (const size_t Z = S.find('\0'); Z != std::string::npos) S.resize(Z);
    if (IsCellEditable(ACol, ARow) && ARow < GetRowCount() - (FooterRowShown() ? 1 : 0)) PasteCell(ACol, ARow, S);
    return 0;
  }
  if (CB->HasFormat(CF_TEXT)) return PasteTextAt(ACol, ARow, CB->GetAsText());
  return 0;
}

void TAdvStringGrid::PasteFromClipboard() {
  // Another program's copy comes later: the paste is made then, and only when the grid still
  // holds the focus, the selection and the edit it was asked over.
  auto Moment = [this] { return std::tuple(GetFocus(), GetSelection(), GetCol(), GetRow(), EditSession_); };
  if (!Clipboard()->ReadyFor(this, [this, Moment, Asked = Moment()] {
        if (Moment() == Asked) PasteFromClipboard();
      }))
    return;
  ReportPasteProgress(0, 0);
  ExtendSelectionToMerged();
  const TGridRect S = GetSelection();
  const Integer n =
      PasteClipboardAt(GetOptions().Contains(goRowSelect) ? GetFixedCols() : S.Left, S.Top);
  if (!Navigation_->GetAllowSmartClipboard()) return;
  const TPoint Block = PastedBlock_;
  const Integer SelCols = S.Right - S.Left + 1, SelRows = S.Bottom - S.Top + 1;
  // A block of the selection's size fills it exactly: nothing to repeat or continue.
  if (Block.X == SelCols && Block.Y == SelRows) return;
  const bool Always = Navigation_->GetAllowClipboardAlways();
  // A shown footer row holds the totals: no repeat, series or fill reaches it.
  const Integer DataEnd = GetRowCount() - (FooterRowShown() ? 1 : 0);
  auto Editable = [&](Integer c, Integer r) { return r < DataEnd && (Always || IsCellEditable(c, r)); };
  // Offers a value to the event (never for the top-left cell) and stores it.
  auto Store = [&](Integer c, Integer r, std::string Value) {
    bool Allow = true;
    if (!(c == S.Left && r == S.Top) && OnClipboardBeforePasteCell) OnClipboardBeforePasteCell(this, c, r, Value, Allow);
    if (Allow) PasteCell(c, r, Value);
    return Allow;
  };
  auto Text = [&](Integer c, Integer r) { return GetCells(MapDisplayToRealCol(c), r); };
  BeforePaste();
  const bool Single = n >= 1 && Block.X == 1 && Block.Y == 1;
  if (Single && SelCols * SelRows > 1) {
    for (Integer c = S.Left; c <= S.Right; ++c)
      for (Integer r = S.Top; r <= S.Bottom; ++r) {
        if (!Editable(c, r)) continue;
        std::string Value = Text(S.Left, S.Top);
        const Integer RL = MapDisplayToRealCol(S.Left);
        if (bool State = false; HasCheckBox(RL, S.Top) && GetCheckBoxState(RL, S.Top, State)) {
          if (State) GetCheckTrue(RL, S.Top, Value);
          else GetCheckFalse(RL, S.Top, Value);
        }
        if (Store(c, r, Value)) CellsPasted(CopyOrigin_, TGridRect{c, r, c, r}, true);
      }
  }
  AfterPaste();
  const bool OneCol = S.Left == S.Right, OneRow = S.Top == S.Bottom;
  if (n < 2 || Single || (!OneCol && !OneRow) || (OneCol && OneRow)) {
    ReportPasteProgress(2, 0);
    AllCellsChanged();
    return;
  }
  // The selection's cells in order: column by column, top to bottom.
  std::vector<TPoint> Cells;
  for (Integer c = S.Left; c <= S.Right; ++c)
    for (Integer r = S.Top; r <= S.Bottom; ++r) Cells.push_back({c, r});
  const std::string T1 = Text(S.Left, S.Top);
  const std::string T2 = OneCol ? Text(S.Left, S.Top + 1) : Text(S.Left + 1, S.Top);
  const char DateSep = FormatSettings.DateSeparator, TimeSep = FormatSettings.TimeSeparator;
  const char DecSep = FormatSettings.DecimalSeparator;
  auto DateLike = [&](const std::string& V) {
    return HasTwoDateSeparators(V) || V.find(TimeSep) != std::string::npos;
  };
  if (DateLike(T1) && DateLike(T2)) {
    TDateTime D1, D2;
    if (!TryStrToDateTime(T1, D1) || !TryStrToDateTime(T2, D2)) return;
    Word Y1, M1, Dd1, Y2, M2, Dd2;
    DecodeDate(D1, Y1, M1, Dd1);
    DecodeDate(D2, Y2, M2, Dd2);
    const bool DY = Y1 != Y2, DM = M1 != M2, DD = Dd1 != Dd2;
    Integer Mode = 0;
    Int64 Step = 0;
    if (DY && !DM && !DD) Mode = 1, Step = Int64(Y2) - Y1;
    else if (DM && !DY && !DD) Mode = 2, Step = Int64(M2) - M1;
    else if (DD && !DY && !DM) Mode = 3, Step = Int64(Dd2) - Dd1;
    const bool TimeOnly = T1.find(DateSep) == std::string::npos;
    for (size_t i = 0; i < Cells.size(); ++i) {
      TDateTime V;
      if (!SeriesDate(D1, Mode, Step, D2 - D1, static_cast<Int64>(i), V)) return;
      if (!Editable(Cells[i].X, Cells[i].Y)) continue;
      Store(Cells[i].X, Cells[i].Y,
            FormatDateTime(TimeOnly ? FormatSettings.LongTimeFormat : FormatSettings.ShortDateFormat, V));
    }
    return;
  }
  if (T1.find(DecSep) == std::string::npos && T2.find(DecSep) == std::string::npos) {
    Int64 V1 = 0, V2 = 0;
    if (TryStrToInt64(T1, V1) && TryStrToInt64(T2, V2)) {
      Int64 Step;
      if (__builtin_sub_overflow(V2, V1, &Step)) return;
      Int64 V = V1;
      for (size_t i = 0; i < Cells.size(); ++i) {
        if (Editable(Cells[i].X, Cells[i].Y)) Store(Cells[i].X, Cells[i].Y, std::to_string(V));
        if (i + 1 < Cells.size() && __builtin_add_overflow(V, Step, &V)) return;
      }
      return;
    }
    // Texts that are no numbers: the pasted block repeats down the column or along the row.
    if (OneCol) {
      for (Integer r = S.Top + Block.Y; Block.Y > 0 && r <= S.Bottom; ++r)
        if (Editable(S.Left, r)) Store(S.Left, r, Text(S.Left, r - Block.Y));
    } else {
      for (Integer c = S.Left + Block.X; Block.X > 0 && c <= S.Right; ++c)
        if (Editable(c, S.Top)) Store(c, S.Top, Text(c - Block.X, S.Top));
    }
    ReportPasteProgress(2, 0);
    AllCellsChanged();
    return;
  }
  Double F1 = 0, F2 = 0;
  if (!TryStrToFloat(T1, F1) || !TryStrToFloat(T2, F2)) return;
  const Double Step = F2 - F1;
  for (size_t i = 0; i < Cells.size(); ++i) {
    if (!Editable(Cells[i].X, Cells[i].Y)) continue;
    const Double V = F1 + Step * static_cast<Double>(i);
    std::string Out;
    if (!FormatNumberText(GetFloatFormat(), V, Out)) Out = FloatToStr(V);
    Store(Cells[i].X, Cells[i].Y, Out);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TAdvStringGrid::ClipboardShortCutKey(Word Key, TShiftState Shift) {
  if (!Navigation_->GetAllowClipboardShortCuts()) return false;
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftDown = Shift.Contains(ssShift);
  enum { None, Cut, Paste, Copy } Action = None;
  if ((Ctrl && Key == 'X') || (ShiftDown && !Ctrl && Key == VK_DELETE)) Action = Cut;
  else if ((Ctrl && Key == 'V') || (ShiftDown && !Ctrl && Key == VK_INSERT)) Action = Paste;
  else if (Ctrl && (Key == 'C' || Key == VK_INSERT)) Action = Copy;
  if (Action == None) return false;
  bool Allow = true;
  auto& Event = Action == Cut ? OnClipboardCut : Action == Paste ? OnClipboardPaste : OnClipboardCopy;
  if (Event) Event(this, Allow);
  if (!Allow) return true;
  if (Action == Cut) CutToClipboard();
  else if (Action == Paste) PasteFromClipboard();
  else CopyToClipboard();
  return true;
}
