// CSV import and the grid's text stream. Both read and check their whole input before the grid
// changes, so a file or stream that is refused leaves every cell as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

namespace {

// Pipes, devices and folders are refused before they are opened: a pipe would be waited on for ever.
// A file past MaxImportFileSize, counted as read (a file of /proc states no size and never ends),
// is refused naming the limit.
std::string ReadImportFile(const std::string& FileName) {
  std::string Data, Reason;
  const std::string Limit = "a grid import";
  if (!ReadWholeFile(FileName, Data, Reason, static_cast<size_t>(TAdvStringGrid::MaxImportFileSize), Limit))
    throw EAdvGridError("Cannot open file " + FileName + (EndsText(Limit, Reason) ? ": " + Reason : std::string()));
  return Data;
}

// Physical lines of a text: LF, CR LF and CR each end one.
class TLineReader {
 public:
  explicit TLineReader(std::string_view Text) : T_(Text) {
    if (T_.size() >= 3 && std::memcmp(T_.data(), "\xEF\xBB\xBF", 3) == 0) P_ = 3;
  }
  bool More() const { return P_ < T_.size(); }
  bool Next(std::string_view& Line) {
    if (P_ >= T_.size()) return false;
    const char* B = T_.data();
    const size_t N = T_.size();
    // Remembered, so that a file without LF is not searched to its end for every line.
    if (NextLF_ == std::string_view::npos || NextLF_ < P_) {
      const void* L = std::memchr(B + P_, '\n', N - P_);
      NextLF_ = L ? static_cast<size_t>(static_cast<const char*>(L) - B) : N;
    }
    const size_t LF = NextLF_;
    const void* C = std::memchr(B + P_, '\r', LF - P_);
    size_t End, After;
    if (C) {
      End = static_cast<size_t>(static_cast<const char*>(C) - B);
      After = End + 1 < N && B[End + 1] == '\n' ? End + 2 : End + 1;
    } else {
      End = LF;
      After = LF < N ? LF + 1 : N;
    }
    Line = T_.substr(P_, End - P_);
    P_ = After;
    ++Lines_;
    return true;
  }
  Integer LinesRead() const { return Lines_; }

 private:
  std::string_view T_;
  size_t P_ = 0;
  size_t NextLF_ = std::string_view::npos;
  Integer Lines_ = 0;
};

// CountUnpairedQuotes in one pass: a run of Ch of odd length counts, and so does the run that
// ends the text whatever its length.
Integer CountOddRuns(char Ch, std::string_view S) {
  Integer Count = 0;
  size_t i = 0;
  while (i < S.size()) {
    if (S[i] != Ch) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < S.size() && S[j] == Ch) ++j;
    if (j == S.size() || (j - i) % 2 == 1) ++Count;
    i = j;
  }
  return Count;
}

Integer CountChar(char Ch, std::string_view S) {
  Integer Count = 0;
  for (char C : S) Count += C == Ch;
  return Count;
}

char DetectCsvDelimiter(std::string_view L1, std::string_view L2) {
  static constexpr char Candidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
  char Delim = '\0';
  Integer Best = 0;
  for (char C : Candidates) {
    const Integer C1 = CountOddRuns(C, L1), C2 = CountOddRuns(C, L2);
    if (C1 == C2 && C1 > Best) Delim = C, Best = C1;
  }
  if (Best == 0)
    for (char C : Candidates) {
      const Integer C1 = CountChar(C, L1), C2 = CountChar(C, L2);
      if (C1 == C2 && C1 > Best) Delim = C, Best = C1;
    }
  if (Best == 0)
    for (char C : Candidates) {
      const Integer C1 = CountChar(C, L1), C2 = CountChar(C, L2);
      if (C1 > Best || C2 > Best) Delim = C, Best = std::max(C1, C2);
    }
  return Delim;
}

// The index of the quote that ends a run of an odd number of quotes from From on (UnpairedQuotePos:
// a quote that ends the text always does); npos when there is none.
size_t ClosingQuote(const std::string& S, size_t From) {
  size_t i = From;
  const size_t N = S.size();
  while (i < N) {
    const void* Q = std::memchr(S.data() + i, '"', N - i);
    if (!Q) return std::string::npos;
    i = static_cast<size_t>(static_cast<const char*>(Q) - S.data());
    size_t j = i;
    while (j < N && S[j] == '"') ++j;
    if (j == N || (j - i) % 2 == 1) return j - 1;
    i = j;
  }
  return std::string::npos;
}

// All fields of a CSV file, in one buffer: a field's text ends at FieldEnd[k], a record's fields
// end at RecordEnd[r], and LineEnd[r] counts the physical lines read up to its end.
struct TCsvData {
  std::string Text;
  std::vector<size_t> FieldEnd;
  std::vector<size_t> RecordEnd;
  std::vector<Integer> LineEnd;
  size_t MaxFields = 0;
};

// Appends a field with #11 made CR LF. Inside a quoted field a doubled quote stands for one;
// any other quote is text as it stands.
void AppendField(std::string& Out, const char* B, const char* E, bool Quoted) {
  if (E <= B) return;
  const size_t Len = static_cast<size_t>(E - B);
  if ((!Quoted || !std::memchr(B, '"', Len)) && !std::memchr(B, '\x0B', Len)) {
    Out.append(B, Len);
    return;
  }
  for (const char* P = B; P < E; ++P) {
    if (*P == '\x0B') Out += "\r\n";
    else Out += *P;
    if (Quoted && *P == '"' && P + 1 < E && P[1] == '"') ++P;
  }
}

class TCsvParser {
 public:
  TCsvParser(std::string_view Text, char Delim, bool Oem) : R_(Text), Delim_(Delim), Oem_(Oem) {}

  // Reads up to MaxRecords records (-1: all), each into D. Every record is weighed as it is read:
  // what it costs here and in the grid (a row as wide as its own fields, after FirstCol cells),
  // against ByteLimit; a file over it is refused before it is read on.
  void Run(TCsvData& D, Integer MaxRecords, Integer RowLimit, Integer FirstCol, size_t ByteLimit) {
    Integer Records = 0;
    size_t Bytes = 0;
    while ((MaxRecords == -1 || Records < MaxRecords) && ReadLine()) {
      if (Records >= RowLimit) throw EAdvGridError("Too many lines to import: more than " + IntToStr(RowLimit));
      const size_t Fields = D.FieldEnd.size(), Text = D.Text.size();
      ParseRecord(D);
      D.RecordEnd.push_back(D.FieldEnd.size());
      D.LineEnd.push_back(R_.LinesRead());
      const size_t N = D.FieldEnd.size() - Fields;
      Bytes += (D.Text.size() - Text) + N * sizeof(size_t) + 64 +
               (N ? (static_cast<size_t>(FirstCol) + N) * sizeof(TStringGrid::TCell) : 0);
      if (Bytes > ByteLimit) throw std::length_error("the cells need more than " + IntToStr(static_cast<Int64>(ByteLimit >> 20)) + " MB");
      ++Records;
    }
  }

 private:
  bool ReadLine() {
    std::string_view V;
    if (!R_.Next(V)) return false;
    Line_.assign(V.data(), V.size());
    if (Oem_) OemToAnsiText(Line_);
    return true;
  }
  // A quoted field that runs across the line break goes on with the next line.
  bool JoinNextLine() {
    std::string_view V;
    if (!R_.Next(V)) return false;
    std::string Next(V);
    if (Oem_) OemToAnsiText(Next);
    Line_ += "\r\n";
    Line_ += Next;
    return true;
  }
  void Emit(TCsvData& D, const char* B, const char* E, bool Quoted) {
    AppendField(D.Text, B, E, Quoted);
    D.FieldEnd.push_back(D.Text.size());
  }
  void ParseRecord(TCsvData& D) {
    const size_t First = D.FieldEnd.size();
    size_t P = 0;
    // How far the closing quote of the quoted field at P was searched: a field that never closes
    // joins every following line, and each join searches only the new text.
    size_t ScanFrom = std::string::npos;
    for (;;) {
      size_t Q = std::string::npos;
      if (P < Line_.size() && Line_[P] == '"') {
        Q = ClosingQuote(Line_, ScanFrom == std::string::npos ? P + 1 : ScanFrom);
        if (Q == std::string::npos) {
          // The text searched does not end in a quote (one there would close the field).
          ScanFrom = Line_.size();
          if (JoinNextLine()) continue;
        }
      }
      ScanFrom = std::string::npos;
      size_t Dl = Delim_ ? Line_.find(Delim_, P) : std::string::npos;
      if (Dl == std::string::npos) break;
      const char* B = Line_.data();
      if (B[P] == '"') {
        if (Q == std::string::npos) {
          // Unterminated at the end of the file: the rest is the field.
          Emit(D, B + P + 1, B + Line_.size(), true);
          P = Line_.size();
        } else {
          Emit(D, B + P + 1, B + Q, true);
          Dl = Line_.find(Delim_, Q + 1);
          P = Dl == std::string::npos ? Line_.size() : Dl + 1;
        }
      } else {
        Emit(D, B + P, B + Dl, false);
        P = Dl + 1;
      }
    }
    if (P < Line_.size()) {
      const char* B = Line_.data() + P;
      const char* E = Line_.data() + Line_.size();
      const bool Quoted = *B == '"';
      if (Quoted) {
        ++B;
        if (B < E && E[-1] == '"') --E;
      }
      Emit(D, B, E, Quoted);
    }
    D.MaxFields = std::max(D.MaxFields, D.FieldEnd.size() - First);
  }

  TLineReader R_;
  char Delim_;
  bool Oem_;
  std::string Line_;
};

// One line of a text stream: up to CR, and a LF after the CR is skipped.
bool NextStreamLine(const std::string& Data, size_t& Pos, std::string_view& Line) {
  if (Pos >= Data.size()) return false;
  const size_t CR = Data.find('\r', Pos);
  const size_t End = CR == std::string::npos ? Data.size() : CR;
  Line = std::string_view(Data).substr(Pos, End - Pos);
  Pos = End;
  if (Pos < Data.size()) ++Pos;
  if (CR != std::string::npos && Pos < Data.size() && Data[Pos] == '\n') ++Pos;
  return true;
}

Integer StreamNumber(std::string_view S) { return StrToInt(std::string(S)); }

// A cell line's text: CR as TAB and LF as BS reads back only when the text has neither of these
// and a CR comes with a LF (the reader turns TAB and BS back only in a text holding a BS). Any
// other text (a TAB beside a line break, a lone CR, a wide cell's bytes) is written after an ESC,
// with CR as ESC "r" and ESC doubled. Only a stream whose header says so (a third field "esc",
// which older readers refused) holds such texts: in an older stream a text beginning with ESC is
// that text, and the header is written only when a text needs it, so other streams stay as they were.
constexpr char StreamEsc = '\x1B';
constexpr std::string_view StreamEscHeader = ",esc";

bool StreamPlainText(const std::string& S) {
  const bool CR = S.find('\r') != std::string::npos;
  return (S.empty() || S[0] != StreamEsc) && S.find('\b') == std::string::npos &&
         !(CR && (S.find('\t') != std::string::npos || S.find('\n') == std::string::npos));
}

std::string StreamCellText(const std::string& S, bool Escapes) {
  if (!Escapes || StreamPlainText(S)) return LineBreaksToTabBs(S);
  std::string R(1, StreamEsc);
  for (char C : S) {
    if (C == '\r') R += "\x1Br";
    else if (C == StreamEsc) R += "\x1B\x1B";
    else R += C;
  }
  return R;
}

// The reverse of StreamCellText for a text written after an ESC.
std::string StreamEscapedText(std::string_view S) {
  std::string R;
  for (size_t i = 1; i < S.size(); ++i) {
    if (S[i] == StreamEsc && i + 1 < S.size()) {
      R += S[i + 1] == 'r' ? '\r' : S[i + 1];
      ++i;
    } else {
      R += S[i];
    }
  }
  return R;
}

// What an import may take for the cells of a file: 50 times its size, at least 64 MB, at most 1 GB
// (the bound the workbook import puts on unpacked parts and cell text).
size_t ImportByteLimit(size_t FileSize) {
  constexpr size_t Floor = size_t(64) << 20, Ceiling = size_t(1) << 30;
  return FileSize >= Ceiling / 50 ? Ceiling : std::max(Floor, FileSize * 50);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Footer rows set aside

TAdvStringGrid::TFooterAside::TFooterAside(TAdvStringGrid& G, Integer Rows, Integer Cols)
    : G_(G), Rows_(Rows), Cols_(Cols) {
  const Integer RC = G.GetRowCount(), CC = G.GetColCount();
  // The cells set aside come back elsewhere: an area reaching into them from the cells that stay
  // cannot move whole, and is split first, each of its cells keeping its own text.
  if (Rows > 0 || Cols > 0) G.SplitMergedAreasAcross(RC - Rows, CC - Cols);
  auto Take = [&](Integer c, Integer r) {
    std::string T = G.GetRawCell(c, r);
    TCellProperties* P = G.GetRawObject(c, r);
    if (!T.empty() || P) Cells_.push_back({c < CC - Cols ? c : c - CC, r < RC - Rows ? r : r - RC, std::move(T), P});
  };
  // Rows past a row's stored cells hold nothing: only the stored ones are looked at. Rows out of
  // view have right cells too, which move with the others.
  if (Cols > 0)
    G.ForStoredRows(0, RC + G.NumHiddenRows(), [&](int S, const TRowRef* R) {
      if (!R) return;
      if (!G.IsHiddenRow(S)) {
        if (const Integer r = G.DisplayRowOf(S); r < RC - Rows)
          for (Integer c = CC - Cols; c < std::min(CC, R->Size); ++c) Take(c, r);
        return;
      }
      for (Integer c = CC - Cols; c < std::min(CC, R->Size); ++c) {
        auto* P = static_cast<TCellProperties*>(RowObject(*R, c));
        if (!R->Cells[c].Text.empty() || P) Cells_.push_back({c - CC, S, R->Cells[c].Text.Str(), P, true});
      }
    });
  for (Integer r = std::max(0, RC - Rows); r < RC; ++r)
    for (Integer c = 0; c < CC; ++c) Take(c, r);
}

TAdvStringGrid::TFooterAside::~TFooterAside() {
  // Taken out and never put back (an exception between): freed, not lost.
  if (Out_)
    for (TCell& C : Cells_) G_.FreeTakenProps(C.Props);
}

void TAdvStringGrid::TFooterAside::Reset() {
  const Integer RC = G_.GetRowCount(), CC = G_.GetColCount();
  for (const TCell& C : Cells_) {
    const Integer Col = C.Col < 0 ? CC + C.Col : C.Col;
    if (C.OutOfView) G_.SetStoredCell(Col, C.Row, std::string(), nullptr);
    else G_.ResetCell(Col, C.Row < 0 ? RC + C.Row : C.Row);
  }
  Out_ = true;
}

void TAdvStringGrid::TFooterAside::Restore() {
  const Integer RC = G_.GetRowCount(), CC = G_.GetColCount();
  for (TCell& C : Cells_) {
    const Integer Col = C.Col < 0 ? CC + C.Col : C.Col, Row = C.Row < 0 ? RC + C.Row : C.Row;
    // A cell whose place is gone, or lies among the other kind's cells now, goes with it.
    if (Col < 0 || Row < 0 || (C.Col >= 0 && Col >= CC - Cols_) || (!C.OutOfView && C.Row >= 0 && Row >= RC - Rows_)) {
      G_.FreeTakenProps(C.Props);
      continue;
    }
    if (C.OutOfView) {
      G_.SetStoredCell(Col, C.Row, std::move(C.Text), C.Props);
      continue;
    }
    G_.SetRawCell(Col, Row, C.Text);
    G_.SetRawObject(Col, Row, C.Props);
  }
  Cells_.clear();
  Out_ = false;
}

Integer TAdvStringGrid::ImportFooterRows(Integer FirstRow, bool Append) {
  const bool Floating = Append && FloatingFooter_->GetVisible() && GetRowCount() > 0;
  return std::max(std::clamp(FixedFooters_, 0, std::max(0, GetRowCount() - FirstRow)), Floating ? 1 : 0);
}

Integer TAdvStringGrid::ImportRightCols(Integer FirstCol) const {
  return std::clamp(FixedRightCols_, 0, std::max(0, GetColCount() - FirstCol));
}

void TAdvStringGrid::FreeTakenProps(TCellProperties* P) {
  if (!P) return;
  if (TCellGraphic* G = P->GetGraphic();
      G && (G->CellType == ctVirtCheckBox || G->CellType == ctRowCheckBox) && G == SharedGraphic_)
    P->ReleaseGraphic();
  delete P;
}

// ---------------------------------------------------------------------------------------------
// CSV

void TAdvStringGrid::ImportCsv(const std::string& FileName, bool Append, Integer MaxLines) {
  const std::string Data = ReadImportFile(FileName);
  // An open edit ends on its own record before the import replaces or adds rows.
  if (Append) EndEditForRowChange();
  else ReplacingData();
  const Integer FirstCol = SaveFixedCells_ ? 0 : GetFixedCols();
  const Integer FirstRow = SaveFixedCells_ ? 0 : GetFixedRows();
  // The footer rows and right columns are set aside and put back below and right of the data.
  const Integer FooterRows = ImportFooterRows(FirstRow, Append);
  const Integer RightCols = ImportRightCols(FirstCol);
  const Integer StartRow = Append ? GetRowCount() - FooterRows : FirstRow;

  char Delim = CsvDelimiter_;
  if (Delim == '\0') {
    TLineReader R(Data);
    std::string_view L1, L2;
    R.Next(L1);
    R.Next(L2);
    Delim = DetectCsvDelimiter(L1, L2);
  }
  TCsvData Csv;
  try {
    // Bounded as the workbook import is: by the file's size.
    TCsvParser(Data, Delim, GetOemConvert()).Run(Csv, MaxLines, MaxImportRows - StartRow, FirstCol, ImportByteLimit(Data.size()));
  } catch (const EAdvGridError&) {
    throw;
  } catch (const std::exception& E) {
    throw EAdvGridError("Cannot read CSV file " + FileName + ": " + (dynamic_cast<const std::bad_alloc*>(&E) ? "out of memory" : E.what()));
  }
  // Columns grow as far as the file reaches; only the grid's column index bounds them.
  const Int64 MaxCols = std::numeric_limits<Integer>::max();
  if (FirstCol + static_cast<Int64>(Csv.MaxFields) + std::max(RightCols, FixedRightCols_) > MaxCols)
    throw EAdvGridError("Too many columns to import: the grid holds at most " + IntToStr(static_cast<Integer>(MaxCols)) +
                        " columns");

  // Checked: from here on the grid changes. Should it fail all the same (memory, an OnLoadCell
  // handler), the grid's dimensions and the footer row go back to what they were.
  const Integer OldCols = GetColCount(), OldRows = GetRowCount(), OldPeak = PeakRowCount_;
  TFooterAside Footer(*this, FooterRows, RightCols);
  // The cells an import over the grid replaces are set aside, not cleared, until it has succeeded.
  struct TAside {
    Integer Col, Row;
    std::string Text;
    TCellProperties* Props;
  };
  std::vector<TAside> Aside;
  const Integer DataEnd = OldRows - FooterRows;
  auto StoredWidth = [&](Integer Row) {
    const TRowRef* R = CellRow(FirstCol, Row);
    return R ? std::min(R->Size, GetColCount()) : 0;
  };
  auto ClearTexts = [&](Integer From, Integer To) {  // only the texts: the import writes no others
    for (Integer r = From; r <= To; ++r) {
      const TRowRef* R = CellRow(FirstCol, r);
      const Integer Width = R ? R->Size : 0;
      for (Integer c = FirstCol; c < Width; ++c)
        if (!GetRawCell(c, r).empty()) SetRawCell(c, r, std::string());
    }
  };
  try {
    Footer.Reset();
    if (!Append)
      for (Integer r = FirstRow; r < DataEnd; ++r)
        for (Integer c = FirstCol, W = StoredWidth(r); c < W; ++c) {
          TCellProperties* P = GetRawObject(c, r);
          std::string T = GetRawCell(c, r);
          if (T.empty() && !P) continue;
          Aside.push_back({c, r, std::move(T), P});
          SetRawObject(c, r, nullptr);
          SetRawCell(c, r, std::string());
        }

    const Integer Records = static_cast<Integer>(Csv.RecordEnd.size());
    const Integer NeedCols = FirstCol + static_cast<Integer>(Csv.MaxFields) + std::max(RightCols, FixedRightCols_);
    // The floating footer's row goes below the data even when no fixed footer row is counted.
    SetRowCount(StartRow + Records + std::max(FooterRows, FixedFooters_));
    PeakRowCount_ = GetRowCount();

    Integer TotalLines = 0;
    if (OnFileProgress) {
      TLineReader R(Data);
      std::string_view L;
      while (R.Next(L)) ++TotalLines;
    }
    Integer LastProgress = -1;
    size_t K = 0, Start = 0;
    for (Integer r = 0; r < Records; ++r) {
      const Integer Row = StartRow + r;
      Integer Col = FirstCol;
      // Each row as wide as its own fields: a short line beside one very long one stays short.
      const size_t RecordStart = r ? Csv.RecordEnd[static_cast<size_t>(r) - 1] : 0;
      if (Csv.RecordEnd[static_cast<size_t>(r)] > RecordStart)
        ReserveRowCells(Row, FirstCol + static_cast<Integer>(Csv.RecordEnd[static_cast<size_t>(r)] - RecordStart));
      for (; K < Csv.RecordEnd[static_cast<size_t>(r)]; ++K, ++Col) {
        const size_t End = Csv.FieldEnd[K];
        LoadCell(Col, Row, Csv.Text.substr(Start, End - Start));
        Start = End;
      }
      if (OnFileProgress && TotalLines > 0) {
        const Integer P = static_cast<Integer>(
            std::lround(static_cast<double>(Csv.LineEnd[static_cast<size_t>(r)]) * 100.0 / TotalLines));
        if (P != LastProgress) {
          LastProgress = P;
          OnFileProgress(this, static_cast<SmallInt>(P));
        }
      }
    }
    // The columns grow once the rows are stored, so that no row is sized to the new width.
    if (NeedCols > GetColCount()) SetColCount(NeedCols);
    Footer.Restore();
  } catch (const std::exception& E) {
    Footer.Reset();
    // Every imported text goes, also in rows past the old end (the storage keeps rows beyond
    // RowCount); then what was set aside comes back.
    ClearTexts(Append ? StartRow : FirstRow, std::max(GetRowCount(), StartRow + static_cast<Integer>(Csv.RecordEnd.size())) - 1);
    for (TAside& A : Aside) {
      SetRawCell(A.Col, A.Row, A.Text);
      if (A.Props) SetRawObject(A.Col, A.Row, A.Props);
    }
    if (GetColCount() != OldCols) SetColCount(OldCols);
    if (GetRowCount() != OldRows) SetRowCount(OldRows);
    PeakRowCount_ = OldPeak;
    Footer.Restore();
    CellsChanged(TRect{0, 0, GetColCount(), GetRowCount()});
    AllCellsChanged();
    if (dynamic_cast<const EAdvGridError*>(&E)) throw;
    throw EAdvGridError("Cannot read CSV file " + FileName + ": " + (dynamic_cast<const std::bad_alloc*>(&E) ? "out of memory" : E.what()));
  }
  // The properties of the replaced cells are freed as clearing them frees them.
  for (TAside& A : Aside) FreeTakenProps(A.Props);
  // Rows out of view (a filter, a contracted node) were data of the grid too: shown again
  // later, they would stand among the imported rows.
  if (!Append && NumHiddenRows()) {
    DiscardHiddenRows();
    RepositionCellControls();
  }
  if (!Append) ForgetOriginalOrder();
  if (!Append) CellsChanged(Rect(FirstCol, FirstRow, OldCols - 1, DataEnd - 1));
  CellsChanged(TRect{0, 0, GetColCount(), GetRowCount()});
  AllCellsChanged();
}

// ---------------------------------------------------------------------------------------------
// Text stream

void TAdvStringGrid::SaveCellsToStream(TStream* Stream) {
  const Integer FC = SaveFirstCol(), FR = SaveFirstRow();
  bool Escapes = false;
  for (Integer r = FR; r <= SaveLastRow() && !Escapes; ++r)
    for (Integer c = FC; c <= SaveLastCol() && !Escapes; ++c) Escapes = !StreamPlainText(SaveCell(c, r));
  std::string Out = IntToStr(SaveColCount()) + "," + IntToStr(SaveRowCount()) +
                    (Escapes ? std::string(StreamEscHeader) : std::string()) + "\r\n";
  for (Integer i = 0; i < GetColCount(); ++i) Out += "cw " + IntToStr(i) + "," + IntToStr(GetColWidths(i)) + "\r\n";
  Stream->WriteString(Out);
  ReportProgress(0, -1);
  for (Integer r = FR; r <= SaveLastRow(); ++r) {
    ReportProgress(1, r);
    Out.clear();
    for (Integer c = FC; c <= SaveLastCol(); ++c) {
      const std::string S = SaveCell(c, r);
      if (S.empty()) continue;
      Out += IntToStr(c - FC) + "," + IntToStr(r - FR) + "," + StreamCellText(S, Escapes) + "\r\n";
    }
    // The reader takes no more rows than the lines reach: an empty last row is written empty.
    if (Out.empty() && r == SaveLastRow() && SaveLastCol() >= FC) Out = "0," + IntToStr(r - FR) + ",\r\n";
    if (!Out.empty()) Stream->WriteString(Out);
  }
  ReportProgress(2, -1);
}

void TAdvStringGrid::LoadCellsFromStream(TStream* Stream) {
  struct TWidth {
    Integer Col, Width;
  };
  struct TCellLine {
    Integer Col, Row;
    std::string_view Text;
  };
  const Int64 Origin = Stream->GetPosition();
  const std::string Data = Stream->ReadRest();
  const Integer FC = SaveFirstCol(), FR = SaveFirstRow();
  // The fixed right columns and footer rows the writer left out lie after the cells it wrote:
  // they are put back with the fixed cells in front, or each load would take their place.
  const Integer TailCols = GetColCount() - 1 - SaveLastCol(), TailRows = GetRowCount() - 1 - SaveLastRow();
  Integer Cols = GetColCount(), Rows = GetRowCount();
  bool Header = false, Escapes = false;
  size_t Pos = 0;
  std::string_view Line;
  if (NextStreamLine(Data, Pos, Line) && !Line.empty()) {
    if (Line.size() > StreamEscHeader.size() && Line.substr(Line.size() - StreamEscHeader.size()) == StreamEscHeader) {
      Escapes = true;
      Line.remove_suffix(StreamEscHeader.size());
    }
    const size_t Comma = Line.find(',');
    const Integer NC = StreamNumber(Line.substr(0, Comma));
    const Integer NR = StreamNumber(Comma == std::string_view::npos ? std::string_view() : Line.substr(Comma + 1));
    if (NC < 0 || NR < 0 || NC > MaxImportCols - FC - TailCols || NR > MaxImportRows - FR - TailRows)
      throw EAdvGridError("Invalid text stream header " + std::string(Line));
    Cols = NC + FC + TailCols;
    Rows = NR + FR + TailRows;
    Header = true;
  }
  std::vector<TWidth> Widths;
  std::vector<TCellLine> Cells;
  size_t Stop = Data.size();
  for (;;) {
    const size_t LineStart = Pos;
    if (!NextStreamLine(Data, Pos, Line)) break;
    if (Line.substr(0, 2) == "cw") {
      const std::string_view Rest = Line.substr(std::min<size_t>(3, Line.size()));
      const size_t Comma = Rest.find(',');
      const Integer C = StreamNumber(Rest.substr(0, Comma));
      const Integer W = StreamNumber(Comma == std::string_view::npos ? std::string_view() : Rest.substr(Comma + 1));
      if (W < 0 || W > 0xFFFF) throw EAdvGridError("Invalid column width in text stream: " + std::string(Line));
      // Widths of columns the grid does not have (fixed right columns outside the save range).
      if (C >= 0 && C < Cols) Widths.push_back({C, W});
      continue;
    }
    const size_t C1 = Line.find(',');
    const size_t C2 = C1 == std::string_view::npos ? C1 : Line.find(',', C1 + 1);
    if (C1 == 0 || C2 == std::string_view::npos || C2 == C1 + 1) {
      Stop = LineStart;
      break;
    }
    const Integer C = StreamNumber(Line.substr(0, C1)), R = StreamNumber(Line.substr(C1 + 1, C2 - C1 - 1));
    // A stream with its counts holds cells within them; one without may fill the grid.
    if (C < 0 || R < 0 || C >= Cols - FC - (Header ? TailCols : 0) || R >= Rows - FR - (Header ? TailRows : 0))
      throw EAdvGridError("Text stream cell " + IntToStr(C) + "," + IntToStr(R) + " lies outside the grid");
    Cells.push_back({C + FC, R + FR, Line.substr(C2 + 1)});
  }

  // A header may ask only for what the lines carry: rows up to the last cell and columns up to
  // the widths or cells given, and past them no more than the stream has bytes, so that a few
  // bytes never make a grid of millions of rows.
  if (Header) {
    Integer RowsGiven = 0, ColsGiven = 0;
    for (const TCellLine& L : Cells) {
      RowsGiven = std::max(RowsGiven, L.Row - FR + 1);
      ColsGiven = std::max(ColsGiven, L.Col - FC + 1);
    }
    ColsGiven = std::max(ColsGiven, static_cast<Integer>(Widths.size()));
    const Int64 Slack = static_cast<Int64>(Stop);
    if (Rows - FR - TailRows > RowsGiven + Slack || Cols - FC - TailCols > ColsGiven + Slack)
      throw EAdvGridError("Invalid text stream header " + IntToStr(Cols - FC - TailCols) + "," +
                          IntToStr(Rows - FR - TailRows) + ": its lines hold " + IntToStr(ColsGiven) + " columns and " +
                          IntToStr(RowsGiven) + " rows");
  }

  // Checked: from here on the grid changes.
  if (Header) ReplacingData();
  else EndEditForRowChange();
  if (Header) {
    // The footer rows and right columns the writer left out keep their texts below and right of
    // the loaded cells.
    TFooterAside Footer(*this, std::max(0, std::min(TailRows, GetRowCount() - FR)),
                        std::max(0, std::min(TailCols, GetColCount() - FC)));
    Footer.Reset();
    SetColCount(Cols);
    SetRowCount(Rows);
    Footer.Restore();
  }
  for (const TWidth& W : Widths) SetColWidths(W.Col, W.Width);
  const bool Multi = GetMultilinecells();
  for (const TCellLine& L : Cells)
    LoadCell(L.Col, L.Row,
             Escapes && !L.Text.empty() && L.Text[0] == StreamEsc ? StreamEscapedText(L.Text) : TabBsToLineBreaks(std::string(L.Text), Multi));
  Stream->SetPosition(Origin + static_cast<Int64>(Stop));
  if (Header) ForgetOriginalOrder();
  CellsChanged(TRect{0, 0, GetColCount(), GetRowCount()});
  AllCellsChanged();
}
