// Workbooks written by other programs (tests/fixtures/grid/workbooks/written, made by its
// make_written.py): every cell of every sheet imports as the writing program shows it in its own
// CSV export of the sheet, read beside the book; the cells of formulas stored without a result
// import empty, as nothing else is in the file.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "grid/import/ImportTestSupport.h"
#include "support/TestSupport.h"

namespace {

using WrittenBooksTest = ImportTest;

std::string Written(const std::string& Name) { return FixturePath("grid/workbooks/written/" + Name); }

// The rows of a CSV export (comma, double quotes, no line breaks inside cells in these books).
std::vector<std::vector<std::string>> ReadCsv(const std::string& Path) {
  std::ifstream In(Path);
  std::vector<std::vector<std::string>> Rows;
  for (std::string Line; std::getline(In, Line);) {
    std::vector<std::string> Row(1);
    bool Quoted = false;
    for (size_t i = 0; i < Line.size(); ++i) {
      const char C = Line[i];
      if (C == '"' && Quoted && i + 1 < Line.size() && Line[i + 1] == '"') Row.back() += '"', ++i;
      else if (C == '"') Quoted = !Quoted;
      else if (C == ',' && !Quoted) Row.emplace_back();
      else Row.back() += C;
    }
    Rows.push_back(Row);
  }
  return Rows;
}

// A value as the export shows it, in the grid's own texts: dates and times by the locale, the
// Booleans as the grid names them, numbers as the grid writes them.
std::string GridText(const std::string& S) {
  int Y = 0, M = 0, D = 0, H = 0, N = 0, Sec = 0;
  char Tail = 0;
  if (std::sscanf(S.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &Y, &M, &D, &H, &N, &Sec, &Tail) == 6 ||
      std::sscanf(S.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &M, &D, &Y, &H, &N, &Sec, &Tail) == 6)
    return DateTimeToStr(EncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D)) + (H * 3600 + N * 60 + Sec) / 86400.0);
  if (std::sscanf(S.c_str(), "%4d-%2d-%2d%c", &Y, &M, &D, &Tail) == 3) return DateToStr(EncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D)));
  if (S == "TRUE") return "True";
  if (S == "FALSE") return "False";
  double V = 0;
  std::istringstream In(S);
  In.imbue(std::locale::classic());
  if (!S.empty() && In >> V && In.peek() == EOF) return FloatToStr(V);
  return S;
}

TEST_F(WrittenBooksTest, EveryCellAsTheWritingProgramShowsIt) {
  const std::vector<std::string> Three = {"Calc", "Other", "Third"};
  const struct {
    const char* Book;
    const char* Oracle;  // the book whose export holds the values
    std::vector<std::string> Sheets;
    std::set<std::string> NoResult;  // "sheet!column,row" of formulas stored without a result
    // Cells of kinds this table does not take up: in the .ods, a number shown in a Boolean format,
    // and a date-time in a time format, stored as a duration since the calendar's day 0.
    std::set<std::string> Unchecked = {};
  } Cases[] = {
      // Number, text, Boolean, error and date results of formulas on three sheets; date-times in a
      // time-only and in a date-only format; a text in a format that shows a prefix.
      {"results.xlsx", "results.xlsx", Three, {}},
      {"results.xls", "results.xlsx", Three, {}},
      {"results.ods", "results.ods", Three, {}, {"Calc!3,0", "Calc!2,1"}},
      // The same sheets with their ids out of order (3, 1, 2).
      {"ids.xlsx", "results.xlsx", Three, {}},
      // Without the shared strings part its relationships name: the shared strings are empty.
      {"nostrings.xlsx", "results.xlsx", Three, {"Calc!0,2"}},
      // Formulas stored without a result.
      {"noresults.xlsx", "noresults.xlsx", Three,
       {"Calc!1,0", "Calc!2,0", "Calc!3,0", "Calc!1,1", "Calc!1,2", "Other!1,0", "Other!2,0", "Third!0,0", "Third!1,0"}},
      // The 1904 date system.
      {"date1904.xlsx", "date1904.xlsx", {"Dates"}, {}},
      {"date1904.xls", "date1904.xls", {"Dates"}, {}},
      // Numbers with blanks around them, one formula without a result.
      {"padded.xlsx", "padded.xlsx", {"Padded"}, {"Padded!1,0"}},
  };
  for (const auto& C : Cases)
    for (const std::string& Sheet : C.Sheets) {
      SCOPED_TRACE(std::string(C.Book) + " " + Sheet);
      const auto Csv = ReadCsv(Written(std::string(C.Oracle) + "-" + Sheet + ".csv"));
      ASSERT_FALSE(Csv.empty());
      G = std::make_unique<TAdvStringGrid>(nullptr);
      try {
        G->ImportExcelSheet(Written(C.Book), Sheet);
      } catch (const std::exception& E) {
        ADD_FAILURE() << E.what();
        continue;
      }
      EXPECT_EQ(G->GetRowCount(), static_cast<int>(Csv.size()));
      for (int r = 0; r < static_cast<int>(Csv.size()); ++r)
        for (int c = 0; c < std::max(G->GetColCount(), static_cast<int>(Csv[r].size())); ++c) {
          const std::string Where = Sheet + "!" + std::to_string(c) + "," + std::to_string(r);
          if (C.Unchecked.count(Where)) continue;
          const std::string Shown = c < static_cast<int>(Csv[r].size()) ? Csv[r][c] : std::string();
          EXPECT_EQ(G->GetCells(c, r), C.NoResult.count(Where) ? std::string() : GridText(Shown)) << Where;
        }
    }
}

}  // namespace
