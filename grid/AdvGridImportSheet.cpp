// Spreadsheet import: the workbook file is read directly, .xlsx and .ods through liborcus and the
// older binary .xls through FreeXL; the chosen sheet's used range is placed into the grid.
#include <typeinfo>
#include <freexl.h>
#include <libxml/xmlreader.h>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/import_interface_view.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/xml/XMLDoc.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

namespace {

namespace ss = orcus::spreadsheet;

// One sheet as its cells (row and column 0-based) with their texts.
struct TSheetData {
  std::string Name;
  std::map<std::pair<Integer, Integer>, std::string> Cells;
};

// Far above what any real sheet holds, far below what a crafted file could make us allocate: a
// zip entry may unpack to 50 times the file (at least 64 MB, at most 1 GB), and the cells may
// hold as much text together.
size_t UnpackLimit(size_t FileSize) {
  constexpr size_t Floor = size_t(64) << 20, Ceiling = size_t(1) << 30;
  return FileSize >= Ceiling / 50 ? Ceiling : std::max(Floor, FileSize * 50);
}

std::string Megabytes(size_t Bytes) { return IntToStr(static_cast<Int64>(Bytes >> 20)) + " MB"; }

struct TWorkbookData {
  std::vector<TSheetData> Sheets;
  Integer Active = 0;
  size_t TextLimit = UnpackLimit(0), TextBytes = 0;
  // Every cell text passes here: repeat counts and shared strings multiply a small file's text.
  void Store(TSheetData& S, std::pair<Integer, Integer> RC, const std::string& Text) {
    if (Text.size() > TextLimit - TextBytes) throw std::runtime_error("the cells hold more than " + Megabytes(TextLimit) + " of text");
    TextBytes += Text.size();
    S.Cells[RC] = IsValidUtf8(Text) ? Text : ValidUtf8(Text);
  }
  static std::string ValidUtf8(const std::string& Text) {
    std::string R;
    for (char32_t C : Utf8ToCodePoints(Text)) R += Utf8FromCodePoint(C);
    return R;
  }
};

// A NaN is no number the file holds: it reads as an empty cell, never as a text of its own.
std::string NumberText(double V) { return std::isnan(V) ? std::string() : FloatToStr(V); }

// A time of day (no date part) reads as a time, not as a time on the first day of the calendar;
// a duration of a day or more keeps its hours.
std::string TimeText(Integer H, Integer N, double S) {
  if (H >= 0 && H < 24 && N >= 0 && S >= 0) return TimeToStr((H * 3600.0 + N * 60.0 + S) / 86400.0);
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%d:%02d:%02d", H, N, static_cast<int>(S));
  return Buf;
}

// A serial date-time: without a date part it is a time of day. A workbook in the 1904 date system
// counts its days from 1904-01-01, 1,462 days after the other system's day 0.
std::string SerialText(double V, bool Date1904 = false) {
  if (V >= 0 && V < 1) return TimeToStr(V);
  return DateTimeToStr(Date1904 ? V + 1462 : V);
}

std::string DateText(Integer Y, Integer M, Integer D, Integer H, Integer N, double S) {
  TDateTime T = 0;
  if (!TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), T)) return IntToStr(Y) + "-" + IntToStr(M) + "-" + IntToStr(D);
  const double Secs = H * 3600.0 + N * 60.0 + S;
  return DateTimeToStr(T + Secs / 86400.0);
}

// Built-in date and time formats of the workbook formats, and custom codes with date or time
// letters outside quotes and brackets.
bool IsDateFormat(size_t Id, const std::string& Code) {
  if ((Id >= 14 && Id <= 22) || (Id >= 45 && Id <= 47)) return true;
  bool Quote = false, Bracket = false;
  for (char C : Code) {
    if (C == '"') Quote = !Quote;
    else if (!Quote && C == '[') Bracket = true;
    else if (!Quote && C == ']') Bracket = false;
    else if (!Quote && !Bracket && std::strchr("dDmMyYhHsS", C)) return true;
  }
  return false;
}

class TSharedStrings : public ss::iface::import_shared_strings {
 public:
  size_t append(std::string_view s) override {
    Items.emplace_back(s);
    return Items.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { Segments += s; }
  size_t commit_segments() override {
    Items.push_back(Segments);
    Segments.clear();
    return Items.size() - 1;
  }
  std::vector<std::string> Items;
  std::string Segments;
};

// Only the number formats of cell formats matter here: they tell dates from numbers.
class TStyles : public ss::iface::import_styles {
 public:
  using CE = ss::color_elem_t;
  void set_font_count(size_t) override {}
  void set_font_bold(bool) override {}
  void set_font_italic(bool) override {}
  void set_font_name(std::string_view) override {}
  void set_font_size(double) override {}
  void set_font_underline(ss::underline_t) override {}
  void set_font_underline_width(ss::underline_width_t) override {}
  void set_font_underline_mode(ss::underline_mode_t) override {}
  void set_font_underline_type(ss::underline_type_t) override {}
  void set_font_underline_color(CE, CE, CE, CE) override {}
  void set_font_color(CE, CE, CE, CE) override {}
  void set_strikethrough_style(ss::strikethrough_style_t) override {}
  void set_strikethrough_type(ss::strikethrough_type_t) override {}
  void set_strikethrough_width(ss::strikethrough_width_t) override {}
  void set_strikethrough_text(ss::strikethrough_text_t) override {}
  size_t commit_font() override { return Fonts++; }
  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(ss::fill_pattern_t) override {}
  void set_fill_fg_color(CE, CE, CE, CE) override {}
  void set_fill_bg_color(CE, CE, CE, CE) override {}
  size_t commit_fill() override { return Fills++; }
  void set_border_count(size_t) override {}
  void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
  void set_border_color(ss::border_direction_t, CE, CE, CE, CE) override {}
  void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
  size_t commit_border() override { return Borders++; }
  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  size_t commit_cell_protection() override { return Protections++; }
  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t id) override { FmtId = id; }
  void set_number_format_code(std::string_view s) override { FmtCode = s; }
  size_t commit_number_format() override {
    Formats[FmtId] = FmtCode;
    FmtCode.clear();
    return FmtId;
  }
  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t) override {}
  void set_xf_fill(size_t) override {}
  void set_xf_border(size_t) override {}
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t index) override { XfFormat = index; }
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
  void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
  size_t commit_cell_xf() override {
    auto It = Formats.find(XfFormat);
    XfIsDate.push_back(IsDateFormat(XfFormat, It == Formats.end() ? std::string() : It->second));
    XfFormat = 0;
    return XfIsDate.size() - 1;
  }
  size_t commit_cell_style_xf() override { XfFormat = 0; return StyleXfs++; }
  size_t commit_dxf() override { XfFormat = 0; return Dxfs++; }
  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return CellStyles++; }
  bool IsDate(size_t Xf) const { return Xf < XfIsDate.size() && XfIsDate[Xf]; }

 private:
  size_t Fonts = 0, Fills = 0, Borders = 0, Protections = 0, StyleXfs = 0, Dxfs = 0, CellStyles = 0;
  size_t FmtId = 0, XfFormat = 0;
  std::string FmtCode;
  std::map<size_t, std::string> Formats;
  std::vector<bool> XfIsDate;
};

class TOrcusFactory;

class TSheetView : public ss::iface::import_sheet_view {
 public:
  TSheetView(TWorkbookData& B, Integer Index) : B_(B), Index_(Index) {}
  void set_sheet_active() override { B_.Active = Index_; }
  void set_split_pane(double, double, const ss::address_t&, ss::sheet_pane_t) override {}
  void set_frozen_pane(ss::col_t, ss::row_t, const ss::address_t&, ss::sheet_pane_t) override {}
  void set_selected_range(ss::sheet_pane_t, ss::range_t) override {}

 private:
  TWorkbookData& B_;
  Integer Index_;
};

using TCellPos = std::pair<Integer, Integer>;

// The numbers of a sheet's cells (a date format may turn them into dates at the end of the file),
// and the cells whose number the reader could not read (a NaN: their text is read again).
struct TSheetNumbers {
  std::map<TCellPos, double> Values;
  std::set<TCellPos> Unread;
};

// A formula cell keeps the result the workbook stored with it; a formula stored without a result
// stays empty.
class TFormula : public ss::iface::import_formula {
 public:
  // The sheet by its index: the list of sheets grows while the workbook is read.
  TFormula(TWorkbookData& B, Integer Index, TSheetNumbers& Numbers) : B_(B), Index_(Index), Numbers_(Numbers) {}
  void set_position(ss::row_t row, ss::col_t col) override {
    Row_ = row, Col_ = col;
    Has_ = IsNumber_ = false;
  }
  void set_formula(ss::formula_grammar_t, std::string_view) override {}
  void set_shared_formula_index(size_t) override {}
  void set_result_string(std::string_view value) override { Set(std::string(value)); }
  void set_result_value(double value) override {
    if (std::isnan(value)) {  // no result, or one the reader could not read: the sheet part tells
      Has_ = IsNumber_ = false;
      Numbers_.Unread.insert({Row_, Col_});
      return;
    }
    Set(NumberText(value));
    IsNumber_ = true;
    Number_ = value;
  }
  void set_result_bool(bool value) override { Set(value ? "True" : "False"); }
  void set_result_empty() override { Set(std::string()); }
  void commit() override {
    if (!Has_) return;
    B_.Store(B_.Sheets[static_cast<size_t>(Index_)], {Row_, Col_}, Value_);
    if (IsNumber_) Numbers_.Values[{Row_, Col_}] = Number_;
    else Numbers_.Values.erase({Row_, Col_});
  }

 private:
  void Set(std::string V) {
    Value_ = std::move(V);
    Has_ = true;
    IsNumber_ = false;
  }
  TWorkbookData& B_;
  Integer Index_;
  TSheetNumbers& Numbers_;
  Integer Row_ = 0, Col_ = 0;
  bool Has_ = false, IsNumber_ = false;
  double Number_ = 0;
  std::string Value_;
};

class TSheet : public ss::iface::import_sheet {
 public:
  TSheet(TWorkbookData& B, Integer Index, const TSharedStrings& Str, const TStyles& Sty)
      : B_(B), Index_(Index), Str_(Str), Sty_(Sty), View_(B, Index), Formula_(B, Index, Numbers_) {}
  ss::iface::import_sheet_view* get_sheet_view() override { return &View_; }
  ss::iface::import_formula* get_formula() override { return &Formula_; }
  void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { Put(row, col, std::string(s)); }
  void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
    Put(row, col, sindex < Str_.Items.size() ? Str_.Items[sindex] : std::string());
    if (row >= 0 && col >= 0 && row <= MaxRow && col <= MaxCol) StringIds_[{row, col}] = sindex;
  }
  void set_value(ss::row_t row, ss::col_t col, double value) override {
    if (std::isnan(value)) Numbers_.Unread.insert({row, col});  // e.g. blanks around the number
    else SetNumber({row, col}, value);
  }
  void SetNumber(TCellPos RC, double value) {
    Put(RC.first, RC.second, NumberText(value));
    Numbers_.Values[RC] = value;
  }
  bool IsUnread(TCellPos RC) const { return Numbers_.Unread.count(RC) != 0; }
  void set_bool(ss::row_t row, ss::col_t col, bool value) override { Put(row, col, value ? "True" : "False"); }
  void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    Put(row, col, DateText(year, month, day, hour, minute, second));
  }
  void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override { Xf_[{row, col}] = xf_index; }
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override {
    auto It = Data().Cells.find({src_row, src_col});
    if (It == Data().Cells.end()) return;
    const std::string V = It->second;
    for (ss::row_t r = 1; r <= range_size && src_row + r <= MaxRow; ++r) Put(src_row + r, src_col, V);
  }
  ss::range_size_t get_sheet_size() const override { return {MaxRow + 1, MaxCol + 1}; }

  // Beyond these a cell is out of any sheet of the supported formats.
  static constexpr ss::row_t MaxRow = 1048575;
  static constexpr ss::col_t MaxCol = 16383;

 private:
  TSheetData& Data() { return B_.Sheets[static_cast<size_t>(Index_)]; }
  void Put(ss::row_t row, ss::col_t col, const std::string& V) {
    if (row < 0 || col < 0 || row > MaxRow || col > MaxCol) return;
    B_.Store(Data(), {row, col}, V);
  }

 public:
  // The shared strings as read from their part: liborcus 0.17 hands an empty text (<t/>) on as the
  // text before it.
  void ApplySharedStrings(const std::vector<std::string>& Items) {
    for (const auto& [RC, Id] : StringIds_)
      if (Id < Items.size()) B_.Store(Data(), RC, Items[Id]);
  }

  // A number whose cell format is a date format (a formula's result too) is a serial date; the
  // formats may come after the sheets, so this waits for the end of the file.
  void ApplyDateFormats(bool Date1904) {
    for (const auto& [RC, Xf] : Xf_) {
      auto N = Numbers_.Values.find(RC);
      if (N != Numbers_.Values.end() && Sty_.IsDate(Xf)) Data().Cells[RC] = SerialText(N->second, Date1904);
    }
  }

 private:
  TWorkbookData& B_;
  Integer Index_;
  const TSharedStrings& Str_;
  const TStyles& Sty_;
  TSheetView View_;
  TSheetNumbers Numbers_;
  TFormula Formula_;
  std::map<std::pair<Integer, Integer>, size_t> Xf_;
  std::map<std::pair<Integer, Integer>, size_t> StringIds_;
};

// A1 references ("B2", "$A$1", "Sheet1!A1:C3"); the sheet part is not needed here.
class TResolver : public ss::iface::import_reference_resolver {
 public:
  ss::src_address_t resolve_address(std::string_view A) override {
    const size_t Bang = A.rfind('!');
    if (Bang != std::string_view::npos) A = A.substr(Bang + 1);
    size_t i = 0;
    long Col = 0, Row = 0;
    if (i < A.size() && A[i] == '$') ++i;
    const size_t L = i;
    while (i < A.size() && IsAsciiLetter(A[i]) && Col <= 1 << 20) Col = Col * 26 + (UpCase(A[i++]) - 'A' + 1);
    if (i < A.size() && A[i] == '$') ++i;
    const size_t D = i;
    while (i < A.size() && std::isdigit(static_cast<unsigned char>(A[i])) && Row <= 1 << 24) Row = Row * 10 + (A[i++] - '0');
    if (i == L || D == i || i != A.size() || Col == 0 || Row == 0)
      throw std::runtime_error("invalid cell reference " + std::string(A));
    return {0, static_cast<ss::row_t>(Row - 1), static_cast<ss::col_t>(Col - 1)};
  }
  ss::src_range_t resolve_range(std::string_view R) override {
    const size_t Colon = R.find(':');
    if (Colon == std::string_view::npos) {
      const ss::src_address_t A = resolve_address(R);
      return {A, A};
    }
    return {resolve_address(R.substr(0, Colon)), resolve_address(R.substr(Colon + 1))};
  }
};

class TOrcusFactory : public ss::iface::import_factory {
 public:
  explicit TOrcusFactory(TWorkbookData& B) : B_(B) {}
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &Resolver_; }
  ss::iface::import_shared_strings* get_shared_strings() override { return &Strings_; }
  ss::iface::import_styles* get_styles() override { return &Styles_; }
  ss::iface::import_sheet* append_sheet(ss::sheet_t sheet_index, std::string_view name) override {
    if (sheet_index != static_cast<ss::sheet_t>(B_.Sheets.size())) return nullptr;
    B_.Sheets.push_back({std::string(name), {}});
    Sheets_.push_back(std::make_unique<TSheet>(B_, sheet_index, Strings_, Styles_));
    ByName_.emplace(std::string(name), Sheets_.size() - 1);  // the first of a name is the one found
    return Sheets_.back().get();
  }
  ss::iface::import_sheet* get_sheet(std::string_view name) override {
    const auto It = ByName_.find(std::string(name));
    return It == ByName_.end() ? nullptr : Sheets_[It->second].get();
  }
  // The reader asks for a sheet by its id in the workbook less one (where it sets formula results),
  // not by its place: ids are out of order once sheets were moved, deleted or copied.
  ss::iface::import_sheet* get_sheet(ss::sheet_t sheet_index) override {
    size_t Place = static_cast<size_t>(sheet_index);
    if (!PlaceOfId_.empty()) {
      const auto It = PlaceOfId_.find(sheet_index);
      if (It == PlaceOfId_.end()) return nullptr;
      Place = It->second;
    }
    return sheet_index >= 0 && Place < Sheets_.size() ? Sheets_[Place].get() : nullptr;
  }
  // Ids[i] is the id of the sheet at place i.
  void SetSheetIds(const std::vector<long>& Ids) {
    for (size_t i = 0; i < Ids.size(); ++i)
      if (Ids[i] >= 1) PlaceOfId_.emplace(static_cast<ss::sheet_t>(Ids[i] - 1), i);
  }
  TSheet* SheetAt(size_t Place) { return Place < Sheets_.size() ? Sheets_[Place].get() : nullptr; }
  bool Date1904 = false;
  void finalize() override {
    for (auto& S : Sheets_) S->ApplyDateFormats(Date1904);
  }
  void ApplySharedStrings(const std::vector<std::string>& Items) {
    for (auto& S : Sheets_) S->ApplySharedStrings(Items);
  }

 private:
  TWorkbookData& B_;
  TResolver Resolver_;
  TSharedStrings Strings_;
  TStyles Styles_;
  std::vector<std::unique_ptr<TSheet>> Sheets_;
  std::unordered_map<std::string, size_t> ByName_;  // a sheet's name -> its place in Sheets_
  std::unordered_map<ss::sheet_t, size_t> PlaceOfId_;  // a sheet's id less one -> its place
};

// ---------------------------------------------------------------------------------------------
// .xlsx cells liborcus 0.17 passes to no interface: inline strings <c t="inlineStr"><is>...</is></c>
// (the form streaming writers use), ISO dates, error values and string results without a formula;
// and shared strings, of which it gives an empty one as the one before it. The sheet and shared
// strings parts are read here for them.

// The entries of a workbook's zip archive, its directory read once: reading it for each part
// read would cost the count of parts for each sheet.
class TZipParts {
 public:
  explicit TZipParts(const std::string& Data)
      : Blob_(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()), Zip_(&Blob_) {
    Zip_.load();
  }
  std::string Entry(const std::string& Name) const {
    std::string S;
    if (!TryEntry(Name, S)) throw std::runtime_error("no " + Name + " in the file");
    return S;
  }
  bool TryEntry(const std::string& Name, std::string& S) const {
    std::vector<unsigned char> Buf;
    if (!Zip_.read_file_entry(Name, Buf)) return false;
    // The archive reader ends the entry with a zero byte of its own.
    if (!Buf.empty() && Buf.back() == 0) Buf.pop_back();
    S.assign(Buf.begin(), Buf.end());
    return true;
  }

 private:
  orcus::zip_archive_stream_blob Blob_;
  orcus::zip_archive Zip_;
};

std::string XmlStr(const xmlChar* S) { return S ? reinterpret_cast<const char*>(S) : std::string(); }

std::string XmlAttr(xmlTextReaderPtr R, const char* Name, const char* Uri = nullptr) {
  xmlChar* V = Uri ? xmlTextReaderGetAttributeNs(R, reinterpret_cast<const xmlChar*>(Name), reinterpret_cast<const xmlChar*>(Uri))
                   : xmlTextReaderGetAttribute(R, reinterpret_cast<const xmlChar*>(Name));
  std::string S = XmlStr(V);
  xmlFree(V);
  return S;
}

// Walks the elements of a part: Visit(reader, node type, local name) for each node.
template <class TVisit>
void WalkXml(const std::string& Xml, const std::string& Part, TVisit&& Visit) {
  CheckXMLAttributeCounts(Xml, Part);
  xmlTextReaderPtr R = xmlReaderForMemory(Xml.data(), static_cast<int>(Xml.size()), Part.c_str(), nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!R) throw std::runtime_error(Part + " cannot be read");
  struct TFree {
    xmlTextReaderPtr R;
    ~TFree() { xmlFreeTextReader(R); }
  } Free{R};
  int Rc;
  while ((Rc = xmlTextReaderRead(R)) == 1) Visit(R, xmlTextReaderNodeType(R), XmlStr(xmlTextReaderConstLocalName(R)));
  if (Rc < 0) throw std::runtime_error(Part + " is not well-formed");
}

// The part a relationship's target names, from the folder of the part that holds the relationship.
std::string PartPath(const std::string& From, const std::string& Target) {
  std::string Path = !Target.empty() && Target[0] == '/' ? Target.substr(1) : From.substr(0, From.rfind('/') + 1) + Target;
  std::vector<std::string> Parts;
  for (size_t B = 0; B <= Path.size();) {
    const size_t E = std::min(Path.find('/', B), Path.size());
    const std::string Seg = Path.substr(B, E - B);
    if (Seg == "..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Seg.empty() && Seg != ".") {
      Parts.push_back(Seg);
    }
    B = E + 1;
  }
  std::string R;
  for (const std::string& P : Parts) R += (R.empty() ? "" : "/") + P;
  return R;
}

// "B12" -> row 11, column 1; false for anything else.
bool CellRef(const std::string& A, Integer& Row, Integer& Col) {
  size_t i = 0;
  long C = 0, Rw = 0;
  while (i < A.size() && IsAsciiLetter(A[i]) && C <= 1 << 20) C = C * 26 + (UpCase(A[i++]) - 'A' + 1);
  const size_t D = i;
  while (i < A.size() && std::isdigit(static_cast<unsigned char>(A[i])) && Rw <= 1 << 24) Rw = Rw * 10 + (A[i++] - '0');
  if (D == 0 || D == i || i != A.size() || C == 0 || Rw == 0) return false;
  Row = static_cast<Integer>(Rw - 1), Col = static_cast<Integer>(C - 1);
  return true;
}

// The cells of one sheet part that liborcus 0.17 drops: inline strings (their text the runs of <is>
// without the phonetic guide <rPh>), and the values of ISO dates (t="d"), errors (t="e") and string
// results without a formula (t="str") and Boolean results of formulas (t="b") where it stored nothing; and the numbers it could not read
// (blanks around them) or passed to no interface, a formula's result too. Positions are counted as liborcus counts them (an
// element without "r" follows the one before).
void ReadDroppedCells(const std::string& Xml, const std::string& Part, TWorkbookData& B, TSheetData& S, TSheet* Sheet, Integer MaxRow,
                      Integer MaxCol) {
  enum { None, Inline, Date, Value, Bool, Number } Kind = None;
  Integer Row = -1, Col = -1;
  bool InText = false;
  Integer Is = 0, Phonetic = 0;
  std::string Text;
  WalkXml(Xml, Part, [&](xmlTextReaderPtr R, int Type, const std::string& Name) {
    if (Type == XML_READER_TYPE_ELEMENT) {
      const bool Empty = xmlTextReaderIsEmptyElement(R) == 1;
      if (Name == "row") {
        Integer N = 0;
        const std::string Ref = XmlAttr(R, "r");
        Row = !Ref.empty() && TryStrToInt(Ref, N) && N >= 1 ? N - 1 : Row + 1;
        Col = -1;
      } else if (Name == "c") {
        Integer RR = 0, CC = 0;
        if (CellRef(XmlAttr(R, "r"), RR, CC)) Row = RR, Col = CC;
        else ++Col;
        const std::string T = XmlAttr(R, "t");
        Kind = Empty ? None : T == "inlineStr" ? Inline : T == "d" ? Date : T == "e" || T == "str" ? Value : T == "b" ? Bool : None;
        if (!Empty && (T.empty() || T == "n") && Sheet && (Sheet->IsUnread({Row, Col}) || !S.Cells.count({Row, Col}))) {
          Kind = Number;
          size_t Xf = 0;  // its format, which tells a date: a cell passed to no interface has none yet
          const std::string Style = XmlAttr(R, "s");
          const auto [P, Ec] = std::from_chars(Style.data(), Style.data() + Style.size(), Xf);
          if (!Style.empty() && Ec == std::errc() && P == Style.data() + Style.size()) Sheet->set_format(Row, Col, Xf);
        }
        Text.clear();
      } else if (Kind == Inline && Name == "is" && !Empty) {
        ++Is;
      } else if (Is && Name == "rPh" && !Empty) {
        ++Phonetic;
      } else if (Is && !Phonetic && Name == "t" && !Empty) {
        InText = true;
      } else if ((Kind == Date || Kind == Value || Kind == Bool || Kind == Number) && Name == "v" && !Empty) {
        InText = true;
      }
    } else if (Type == XML_READER_TYPE_END_ELEMENT) {
      if (Name == "t" || Name == "v") InText = false;
      else if (Name == "rPh" && Phonetic) --Phonetic;
      else if (Name == "is" && Is) --Is;
      else if (Name == "c" && Kind != None) {
        const bool Inside = Row >= 0 && Col >= 0 && Row <= MaxRow && Col <= MaxCol;
        if (Inside && Kind == Number) {
          // The number without the blanks around it; a text that is no number stays as it is.
          const size_t From = Text.find_first_not_of(" \t\r\n"), To = Text.find_last_not_of(" \t\r\n");
          const std::string_view V = From == std::string::npos ? std::string_view() : std::string_view(Text).substr(From, To - From + 1);
          double D = 0;
          const auto [P, Ec] = std::from_chars(V.data(), V.data() + V.size(), D);
          if (!V.empty() && Ec == std::errc() && P == V.data() + V.size() && !std::isnan(D)) Sheet->SetNumber({Row, Col}, D);
          else if (!V.empty()) B.Store(S, {Row, Col}, std::string(V));
        } else if (Inside && (Kind == Inline || !S.Cells.count({Row, Col}))) {
          int Y = 0, M = 0, D = 0, H = 0, N = 0;
          double Sec = 0;
          TCLocaleScope CNumbers;  // the seconds are written with '.'
          if (Kind == Date && std::sscanf(Text.c_str(), "%d-%d-%dT%d:%d:%lf", &Y, &M, &D, &H, &N, &Sec) >= 3)
            Text = DateText(Y, M, D, H, N, Sec);
          else if (Kind == Date && std::sscanf(Text.c_str(), "%d:%d:%lf", &H, &N, &Sec) == 3)
            Text = TimeText(H, N, Sec);
          else if (Kind == Bool && (Text == "0" || Text == "1"))
            Text = Text == "1" ? "True" : "False";
          if (Kind == Inline || !Text.empty()) B.Store(S, {Row, Col}, Text);
        }
        Kind = None;
      }
    } else if (InText && (Type == XML_READER_TYPE_TEXT || Type == XML_READER_TYPE_CDATA ||
                          Type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || Type == XML_READER_TYPE_WHITESPACE)) {
      Text += XmlStr(xmlTextReaderConstValue(R));
    }
  });
}

// The texts of a shared strings part, each <si> its runs without the phonetic guide.
std::vector<std::string> ReadSharedStrings(const std::string& Xml, const std::string& Part) {
  std::vector<std::string> Items;
  std::string Cur;
  bool InSi = false, InText = false;
  Integer Phonetic = 0;
  WalkXml(Xml, Part, [&](xmlTextReaderPtr R, int Type, const std::string& Name) {
    if (Type == XML_READER_TYPE_ELEMENT) {
      const bool Empty = xmlTextReaderIsEmptyElement(R) == 1;
      if (Name == "si") {
        Cur.clear();
        if (Empty) Items.push_back(std::string());
        else InSi = true;
      } else if (InSi && Name == "rPh" && !Empty) {
        ++Phonetic;
      } else if (InSi && !Phonetic && Name == "t" && !Empty) {
        InText = true;
      }
    } else if (Type == XML_READER_TYPE_END_ELEMENT) {
      if (Name == "t") InText = false;
      else if (Name == "rPh" && Phonetic) --Phonetic;
      else if (Name == "si" && InSi) {
        Items.push_back(Cur);
        InSi = false;
      }
    } else if (InText && (Type == XML_READER_TYPE_TEXT || Type == XML_READER_TYPE_CDATA ||
                          Type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || Type == XML_READER_TYPE_WHITESPACE)) {
      Cur += XmlStr(xmlTextReaderConstValue(R));
    }
  });
  return Items;
}

// liborcus reads bytes that are not UTF-8 (the cell texts get U+FFFD for them); the XML parser
// here would stop at them, so they are replaced first, as the cell texts would have them.
std::string ValidPart(const TZipParts& Zip, const std::string& Part) {
  std::string Xml = Zip.Entry(Part);
  return IsValidUtf8(Xml) ? Xml : TWorkbookData::ValidUtf8(Xml);
}

// What the workbook part says of the package: its sheets in order (name, part, id), the shared
// strings part if there is one, and the date system.
struct TWorkbookParts {
  struct TSheetPart {
    std::string Name, Part;
    long Id = 0;
  };
  std::vector<TSheetPart> Sheets;
  std::string Strings;
  bool Date1904 = false;
};

TWorkbookParts ReadWorkbookParts(const TZipParts& Zip) {
  TWorkbookParts W;
  std::string Workbook = "xl/workbook.xml";
  // The package's main part is the one of type officeDocument.
  WalkXml(Zip.Entry("_rels/.rels"), "_rels/.rels", [&](xmlTextReaderPtr R, int Type, const std::string& Name) {
    if (Type == XML_READER_TYPE_ELEMENT && Name == "Relationship") {
      const std::string T = XmlAttr(R, "Type");
      if (T.size() >= 15 && T.compare(T.size() - 15, 15, "/officeDocument") == 0) Workbook = PartPath("", XmlAttr(R, "Target"));
    }
  });
  std::map<std::string, std::string> Rels;
  {
    const size_t Slash = Workbook.rfind('/');
    const std::string RelsPart = (Slash == std::string::npos ? std::string() : Workbook.substr(0, Slash + 1)) + "_rels/" +
                                 Workbook.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".rels";
    WalkXml(Zip.Entry(RelsPart), RelsPart, [&](xmlTextReaderPtr R, int Type, const std::string& Name) {
      if (Type != XML_READER_TYPE_ELEMENT || Name != "Relationship" || XmlAttr(R, "TargetMode") == "External") return;
      const std::string T = XmlAttr(R, "Type"), Target = PartPath(Workbook, XmlAttr(R, "Target"));
      Rels[XmlAttr(R, "Id")] = Target;
      if (T.size() >= 14 && T.compare(T.size() - 14, 14, "/sharedStrings") == 0) W.Strings = Target;
    });
  }
  static constexpr const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  WalkXml(Zip.Entry(Workbook), Workbook, [&](xmlTextReaderPtr R, int Type, const std::string& Name) {
    if (Type != XML_READER_TYPE_ELEMENT) return;
    if (Name == "sheet") {
      auto It = Rels.find(XmlAttr(R, "id", RelNs));
      long Id = 0;
      const std::string IdText = XmlAttr(R, "sheetId");
      const auto [P, Ec] = std::from_chars(IdText.data(), IdText.data() + IdText.size(), Id);
      if (Ec != std::errc() || P != IdText.data() + IdText.size() || Id < 1 || Id > 0x7FFFFFFF) Id = 0;
      W.Sheets.push_back({XmlAttr(R, "name"), It == Rels.end() ? std::string() : It->second, Id});
    } else if (Name == "workbookPr") {
      const std::string V = XmlAttr(R, "date1904");
      W.Date1904 = V == "1" || V == "true";
    }
  });
  return W;
}

void ReadXlsxDroppedCells(const TZipParts& Zip, const TWorkbookParts& W, TWorkbookData& B, TOrcusFactory& Factory, Integer MaxRow,
                          Integer MaxCol) {
  // A package without the shared strings part its relationships name has no shared strings.
  std::string Strings;
  if (!W.Strings.empty() && Zip.TryEntry(W.Strings, Strings))
    Factory.ApplySharedStrings(ReadSharedStrings(IsValidUtf8(Strings) ? Strings : TWorkbookData::ValidUtf8(Strings), W.Strings));
  // The last sheet of each name, found at once for each part (a search of all sheets per sheet
  // costs the square of their count).
  std::unordered_map<std::string, size_t> ByName;
  for (size_t i = 0; i < B.Sheets.size(); ++i) ByName[B.Sheets[i].Name] = i;
  for (const auto& Sheet : W.Sheets) {
    if (Sheet.Part.empty()) continue;
    const auto Found = ByName.find(Sheet.Name);
    if (Found == ByName.end()) continue;
    ReadDroppedCells(ValidPart(Zip, Sheet.Part), Sheet.Part, B, B.Sheets[Found->second], Factory.SheetAt(Found->second), MaxRow, MaxCol);
  }
}

// ---------------------------------------------------------------------------------------------
// OpenDocument: content.xml read here, because liborcus 0.17 passes no Boolean cells and keeps only
// the last paragraph of a multi-line cell.

// A sheet this big is refused rather than expanded from its repeat counts; nor may its cells cost
// more than the bound on the file's text, at what one stored cell takes at least.
constexpr size_t MaxSheetCells = 20000000;
constexpr size_t CellCost = 64;

class TOdsReader {
 public:
  explicit TOdsReader(TWorkbookData& B) : B_(B) {}
  void Read(const std::string& Xml) {
    CheckXMLAttributeCounts(Xml, "content.xml");
    xmlTextReaderPtr R = xmlReaderForMemory(Xml.data(), static_cast<int>(Xml.size()), "content.xml", nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!R) throw std::runtime_error("content.xml cannot be read");
    struct TFree {
      xmlTextReaderPtr R;
      ~TFree() { xmlFreeTextReader(R); }
    } Free{R};
    int Rc;
    while ((Rc = xmlTextReaderRead(R)) == 1) {
      const int Type = xmlTextReaderNodeType(R);
      const std::string Name = Str(xmlTextReaderConstLocalName(R));
      if (Type == XML_READER_TYPE_ELEMENT) {
        const bool Empty = xmlTextReaderIsEmptyElement(R) == 1;
        if (Name == "table" && Ns(R, TableNs)) {
          B_.Sheets.push_back({Attr(R, "name", TableNs), {}});
          Row_ = -1;
        } else if (Name == "table-row" && Ns(R, TableNs)) {
          ++Row_;
          Col_ = 0;
          RowRepeat_ = Count(Attr(R, "number-rows-repeated", TableNs));
          if (Empty) EndRow();
        } else if ((Name == "table-cell" || Name == "covered-table-cell") && Ns(R, TableNs)) {
          StartCell(R);
          if (Empty) EndCell();
        } else if (InCell_ && IsAside(R, Name)) {
          if (!Empty) ++Aside_;
        } else if (Aside_ > 0) {
          // A comment's or a shape's own paragraphs are not the cell's text.
        } else if (InCell_ && Name == "p" && Ns(R, TextNs)) {
          Para_.clear();
          if (Empty) Paras_.push_back(std::string());
          else InPara_ = true;
        } else if (InPara_ && Name == "s" && Ns(R, TextNs)) {
          Para_.append(std::min<size_t>(Count(Attr(R, "c", TextNs)), 1000), ' ');
        } else if (InPara_ && Name == "tab" && Ns(R, TextNs)) {
          Para_ += '\t';
        } else if (InPara_ && Name == "line-break" && Ns(R, TextNs)) {
          Para_ += "\r\n";
        }
      } else if (Type == XML_READER_TYPE_END_ELEMENT) {
        if (Aside_ > 0) {
          if (IsAside(R, Name)) --Aside_;
        } else if (Name == "p" && InPara_) {
          Paras_.push_back(Para_);
          InPara_ = false;
        } else if ((Name == "table-cell" || Name == "covered-table-cell") && InCell_) {
          EndCell();
        } else if (Name == "table-row" && Ns(R, TableNs)) {
          EndRow();
        }
      } else if ((Type == XML_READER_TYPE_TEXT || Type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
                  Type == XML_READER_TYPE_CDATA) &&
                 InPara_ && Aside_ == 0) {
        Para_ += Str(xmlTextReaderConstValue(R));
      }
    }
    if (Rc < 0) throw std::runtime_error("content.xml is not well-formed");
  }

 private:
  static constexpr const char* TableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
  static constexpr const char* TextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
  static constexpr const char* OfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
  static constexpr const char* CalcExtNs = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
  static std::string Str(const xmlChar* S) { return S ? reinterpret_cast<const char*>(S) : std::string(); }
  static constexpr const char* DrawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
  static bool Ns(xmlTextReaderPtr R, const char* Uri) { return Str(xmlTextReaderConstNamespaceUri(R)) == Uri; }
  // What a cell holds beside its text: a comment (annotation), or a shape or frame anchored in it.
  static bool IsAside(xmlTextReaderPtr R, const std::string& Name) {
    return (Name == "annotation" && Ns(R, OfficeNs)) || Ns(R, DrawNs);
  }
  static std::string Attr(xmlTextReaderPtr R, const char* Name, const char* Uri) {
    xmlChar* V = xmlTextReaderGetAttributeNs(R, reinterpret_cast<const xmlChar*>(Name), reinterpret_cast<const xmlChar*>(Uri));
    std::string S = Str(V);
    xmlFree(V);
    return S;
  }
  static Integer Count(const std::string& S) {
    Integer N = 1;
    if (!S.empty() && !TryStrToInt(S, N)) N = 1;
    return std::clamp<Integer>(N, 1, TSheet::MaxRow + 1);
  }
  void StartCell(xmlTextReaderPtr R) {
    InCell_ = true;
    Aside_ = 0;
    Paras_.clear();
    ColRepeat_ = Count(Attr(R, "number-columns-repeated", TableNs));
    const std::string VT = Attr(R, "value-type", OfficeNs);
    Value_.clear();
    HasValue_ = true;
    if (VT == "float" || VT == "percentage" || VT == "currency") {
      const std::string V = Attr(R, "value", OfficeNs);
      double D = 0;
      const auto [P, Ec] = std::from_chars(V.data(), V.data() + V.size(), D);
      Value_ = Ec == std::errc() && P == V.data() + V.size() ? NumberText(D) : V;
    } else if (VT == "date") {
      int Y = 0, M = 0, Dd = 0, H = 0, N = 0;
      double Sec = 0;
      const std::string V = Attr(R, "date-value", OfficeNs);
      TCLocaleScope CNumbers;
      Value_ = std::sscanf(V.c_str(), "%d-%d-%dT%d:%d:%lf", &Y, &M, &Dd, &H, &N, &Sec) >= 3 ? DateText(Y, M, Dd, H, N, Sec) : V;
    } else if (VT == "time") {
      int H = 0, N = 0;
      double Sec = 0;
      const std::string V = Attr(R, "time-value", OfficeNs);
      TCLocaleScope CNumbers;
      Value_ = std::sscanf(V.c_str(), "PT%dH%dM%lfS", &H, &N, &Sec) == 3 ? TimeText(H, N, Sec) : V;
    } else if (VT == "boolean") {
      Value_ = Attr(R, "boolean-value", OfficeNs) == "true" ? "True" : "False";
    } else if (xmlChar* V = VT == "string" ? xmlTextReaderGetAttributeNs(R, BAD_CAST "string-value", BAD_CAST OfficeNs) : nullptr) {
      // The text itself, not as its format shows it (a prefix, blanks); an error result shows as
      // its paragraph.
      Value_ = Str(V);
      xmlFree(V);
      if (Attr(R, "value-type", CalcExtNs) == "error") Value_.clear(), HasValue_ = false;
    } else {
      HasValue_ = false;  // a text: its paragraphs
    }
  }
  void EndCell() {
    InCell_ = InPara_ = false;
    std::string Text = Value_;
    if (!HasValue_)
      for (size_t i = 0; i < Paras_.size(); ++i) Text += (i ? "\r\n" : "") + Paras_[i];
    if (!Text.empty() && Row_ >= 0 && !B_.Sheets.empty()) {
      TSheetData& S = B_.Sheets.back();
      // The repeat counts are weighed before they are expanded: their text, and the cells, each of
      // which costs far more than its text.
      const size_t Rows = static_cast<size_t>(std::max<Integer>(0, std::min(RowRepeat_, TSheet::MaxRow + 1 - Row_)));
      const size_t Cols = static_cast<size_t>(std::max<Integer>(0, std::min(ColRepeat_, TSheet::MaxCol + 1 - Col_)));
      const size_t Cells = Rows * Cols;
      if (Cells && Text.size() > (B_.TextLimit - B_.TextBytes) / Cells)
        throw std::runtime_error("the cells hold more than " + Megabytes(B_.TextLimit) + " of text");
      const size_t CellLimit = std::min(MaxSheetCells, B_.TextLimit / CellCost);
      if (Cells > CellLimit - std::min(CellLimit, S.Cells.size()))
        throw std::runtime_error("the sheet has more than " + IntToStr(static_cast<Int64>(CellLimit)) + " cells");
      for (size_t rr = 0; rr < Rows; ++rr)
        for (size_t cc = 0; cc < Cols; ++cc) B_.Store(S, {Row_ + static_cast<Integer>(rr), Col_ + static_cast<Integer>(cc)}, Text);
    }
    Col_ += ColRepeat_;
  }
  void EndRow() {
    Row_ += RowRepeat_ - 1;
    RowRepeat_ = 1;
  }
  TWorkbookData& B_;
  Integer Row_ = -1, Col_ = 0, RowRepeat_ = 1, ColRepeat_ = 1;
  bool InCell_ = false, InPara_ = false, HasValue_ = false;
  int Aside_ = 0;  // depth inside a comment or shape of the cell
  std::string Value_, Para_;
  std::vector<std::string> Paras_;
};

void ReadOds(const std::string& Data, TWorkbookData& B) { TOdsReader(B).Read(TZipParts(Data).Entry("content.xml")); }

// The sheet an OpenDocument file shows first: the view setting "ActiveTable" of settings.xml.
std::string OdsActiveTable(const std::string& Data) {
  try {
    const std::string X = TZipParts(Data).Entry("settings.xml");
    const size_t K = X.find("config:name=\"ActiveTable\"");
    if (K == std::string::npos) return std::string();
    const size_t B = X.find('>', K), E = B == std::string::npos ? B : X.find('<', B);
    if (E == std::string::npos) return std::string();
    std::string V = X.substr(B + 1, E - B - 1), R;
    static const std::pair<const char*, char> Entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                                            {"&quot;", '"'}, {"&apos;", '\''}};
    for (size_t i = 0; i < V.size();) {
      bool Done = false;
      for (const auto& [Name, Ch] : Entities)
        if (V.compare(i, std::strlen(Name), Name) == 0) {
          R += Ch;
          i += std::strlen(Name);
          Done = true;
          break;
        }
      if (!Done) R += V[i++];
    }
    return R;
  } catch (const std::exception&) {
    return std::string();  // no view settings: the first sheet
  }
}

// The workbook streams of a compound file, and the active sheet of one: the index in its WINDOW1
// record. Any damage gives sheet 0; FreeXL judges the rest.
class TCompoundFile {
 public:
  explicit TCompoundFile(const std::string& D) : D_(D) {}
  // Every directory entry's name within its 64 bytes: FreeXL converts a name with the length the
  // entry states, reading past the entry when it is longer.
  bool NamesFit() {
    if (Directory().empty() && D_.size() >= 512) return false;
    // FreeXL reckons sector offsets in 32 bits: every FAT and directory sector must lie in the file.
    const uint32_t FatCount = U32(0x2C);
    for (uint32_t i = 0; i < FatCount && i < 109; ++i)
      if (!Valid(U32(0x4C + 4 * i))) return false;
    uint32_t S = U32(0x30);
    for (size_t n = 0; S != 0xFFFFFFFE; ++n) {
      if (!Valid(S) || n > Fat_.size()) return false;
      const size_t Off = SectorOffset(S);
      for (size_t E = Off; E + 128 <= Off + Sector_; E += 128)
        if (U16(E + 0x40) > 64) return false;
      S = S < Fat_.size() ? Fat_[S] : 0xFFFFFFFF;
    }
    return true;
  }

  // Visit sees each stream named "Workbook" or "Book", in the directory's order, in every way it
  // may be read.
  template <class TVisit>
  void ForEachWorkbook(TVisit&& Visit) {
    const std::string Dir = Directory();
    std::string Root;
    for (size_t E = 0; E + 128 <= Dir.size(); E += 128) {
      const unsigned NameLen = static_cast<unsigned char>(Dir[E + 0x40]) | static_cast<unsigned char>(Dir[E + 0x41]) << 8;
      std::string Name;
      for (unsigned i = 0; i + 2 < NameLen && i < 64; i += 2) Name += Dir[E + i];
      const uint32_t Start = Le32(Dir, E + 0x74), Size = Le32(Dir, E + 0x78);
      if (E == 0) {
        Root = Chain(Start, Fat_, false, Size);
        std::vector<uint32_t> MiniFat;
        const std::string MF = Chain(U32(0x3C), Fat_, false, std::string::npos);
        for (size_t i = 0; i + 4 <= MF.size(); i += 4) MiniFat.push_back(Le32(MF, i));
        MiniFat_ = std::move(MiniFat);
        continue;
      }
      if (Name != "Workbook" && Name != "Book") continue;
      // A stream under the mini stream's cutoff (4096 bytes, whatever the header says) lies in the
      // mini stream; FreeXL reads it from the sectors all the same, and reads whole sectors.
      if (Size < 4096) Visit(MiniChain(Root, Start, Size));
      Visit(Chain(Start, Fat_, false, (static_cast<size_t>(Size) + Sector_ - 1) / Sector_ * Sector_));
    }
  }

  static unsigned Le16(const std::string& S, size_t O) {
    return O + 2 <= S.size() ? static_cast<unsigned char>(S[O]) | static_cast<unsigned char>(S[O + 1]) << 8 : 0;
  }
  static uint32_t Le32(const std::string& S, size_t O) { return Le16(S, O) | static_cast<uint32_t>(Le16(S, O + 2)) << 16; }

  static Integer Window1Tab(const std::string& W) {
    for (size_t P = 0; P + 4 <= W.size();) {
      const unsigned Type = Le16(W, P), Len = Le16(W, P + 2);
      if (Type == 0x003D && Len >= 12 && P + 4 + 12 <= W.size()) return static_cast<Integer>(Le16(W, P + 4 + 10));
      if (Type == 0x000A) break;  // the end of the workbook globals
      P += 4 + Len;
    }
    return 0;
  }

 private:
  // The directory stream, the FAT read on the way; empty for a header of no known form.
  std::string Directory() {
    if (D_.size() < 512) return std::string();
    const unsigned Shift = U16(0x1E), MiniShift = U16(0x20);
    if (Shift < 9 || Shift > 12 || MiniShift != 6) return std::string();
    Sector_ = 1u << Shift;
    // The FAT from the header's DIFAT entries and the DIFAT chain.
    std::vector<uint32_t> FatSectors;
    for (unsigned i = 0; i < 109; ++i) FatSectors.push_back(U32(0x4C + 4 * i));
    uint32_t Dif = U32(0x44);
    for (unsigned n = 0; n < U32(0x48) && n < 1000 && Valid(Dif); ++n) {
      const size_t Off = SectorOffset(Dif);
      const unsigned Per = Sector_ / 4 - 1;
      for (unsigned i = 0; i < Per; ++i) FatSectors.push_back(U32(Off + 4 * i));
      Dif = U32(Off + 4 * Per);
    }
    // Only sectors inside the file need an entry. A DIFAT that loops or names a sector again
    // would otherwise make the table, and a looping chain walked through it, many times the file.
    const size_t Sectors = D_.size() / Sector_ > 0 ? D_.size() / Sector_ - 1 : 0;
    Fat_.clear();
    for (uint32_t S : FatSectors) {
      if (Fat_.size() >= Sectors) break;
      if (!Valid(S)) continue;
      const size_t Off = SectorOffset(S);
      for (unsigned i = 0; i < Sector_ / 4; ++i) Fat_.push_back(U32(Off + 4 * i));
    }
    return Chain(U32(0x30), Fat_, false, std::string::npos);
  }
  unsigned U16(size_t O) const { return Le16(D_, O); }
  uint32_t U32(size_t O) const { return Le32(D_, O); }
  size_t SectorOffset(uint32_t S) const { return (static_cast<size_t>(S) + 1) * Sector_; }
  bool Valid(uint32_t S) const { return S < 0xFFFFFFFA && SectorOffset(S) + Sector_ <= D_.size(); }
  // The sectors of a chain, at most Limit bytes; a loop or a bad entry ends it.
  std::string Chain(uint32_t S, const std::vector<uint32_t>& Fat, bool, size_t Limit) const {
    std::string R;
    for (size_t n = 0; Valid(S) && n <= Fat.size() && R.size() < Limit; ++n) {
      R.append(D_, SectorOffset(S), Sector_);
      S = S < Fat.size() ? Fat[S] : 0xFFFFFFFE;
    }
    if (Limit != std::string::npos && R.size() > Limit) R.resize(Limit);
    return R;
  }
  std::string MiniChain(const std::string& Root, uint32_t S, size_t Limit) const {
    std::string R;
    for (size_t n = 0; S < 0xFFFFFFFA && n <= MiniFat_.size() && R.size() < Limit; ++n) {
      if ((static_cast<size_t>(S) + 1) * 64 > Root.size()) break;
      R.append(Root, static_cast<size_t>(S) * 64, 64);
      S = S < MiniFat_.size() ? MiniFat_[S] : 0xFFFFFFFE;
    }
    if (R.size() > Limit) R.resize(Limit);
    return R;
  }
  const std::string& D_;
  unsigned Sector_ = 512;
  std::vector<uint32_t> Fat_, MiniFat_;
};

// What FreeXL does not give of an .xls sheet as the file stores it, read from the sheet's own
// records: the result stored with each formula (FreeXL gives none), and the serial number of each
// number cell (FreeXL drops the date or the time of a date-time with the cell format's). BIFF5
// and BIFF8 workbook streams; an older one gives nothing here. Only cells inside the range the
// sheet's dimensions give are kept, and a damaged record ends the walk.
class TXlsSheetValues {
 public:
  enum TKind : uint8_t { Number, Text, Bool, Error, Empty };
  struct TValue {
    uint32_t Row;
    uint16_t Col;
    TKind Kind;
    bool Date;  // a number in a date format
    double Num;
    std::string Str;
  };
  bool Date1904 = false;

  // Sheet is the place of the sheet among the worksheets the workbook lists.
  TXlsSheetValues(const std::string& W, unsigned Sheet, uint32_t Rows, uint16_t Cols, size_t TextLimit)
      : W_(W), Rows_(Rows), Cols_(Cols), TextLimit_(TextLimit) {
    if (W.size() < 8 || U16(0) != 0x0809) return;
    const unsigned Version = U16(4);
    if (Version != 0x0600 && Version != 0x0500) return;
    Biff8_ = Version == 0x0600;
    Walk(Sheet);
    // Row order, as the import reads the cells; of two records for one cell the later holds.
    auto ByPlace = [](const TValue& A, const TValue& B) { return std::tie(A.Row, A.Col) < std::tie(B.Row, B.Col); };
    std::stable_sort(Values_.begin(), Values_.end(), ByPlace);
  }

  // The values in row order, each cell once (the last record of it).
  const TValue* Find(uint32_t Row, uint16_t Col) {
    while (Next_ < Values_.size() && std::tie(Values_[Next_].Row, Values_[Next_].Col) < std::tie(Row, Col)) ++Next_;
    size_t i = Next_;
    if (i >= Values_.size() || Values_[i].Row != Row || Values_[i].Col != Col) return nullptr;
    while (i + 1 < Values_.size() && Values_[i + 1].Row == Row && Values_[i + 1].Col == Col) ++i;
    return &Values_[i];
  }

  static std::string ErrorText(unsigned Code) {
    switch (Code) {
      case 0x00: return "#NULL!";
      case 0x07: return "#DIV/0!";
      case 0x0F: return "#VALUE!";
      case 0x17: return "#REF!";
      case 0x1D: return "#NAME?";
      case 0x24: return "#NUM!";
      case 0x2A: return "#N/A";
      default: return "#N/A";
    }
  }

 private:
  unsigned U16(size_t O) const { return TCompoundFile::Le16(W_, O); }
  uint32_t U32(size_t O) const { return TCompoundFile::Le32(W_, O); }
  double F64(size_t O) const {
    const uint64_t Bits = U32(O) | static_cast<uint64_t>(U32(O + 4)) << 32;
    double D;
    std::memcpy(&D, &Bits, 8);
    return D;
  }
  static double Rk(uint32_t V) {
    double D;
    if (V & 2) {
      D = static_cast<double>(static_cast<int32_t>(V) >> 2);
    } else {
      const uint64_t Bits = static_cast<uint64_t>(V & 0xFFFFFFFC) << 32;
      std::memcpy(&D, &Bits, 8);
    }
    return V & 1 ? D / 100 : D;
  }

  // A string of Count characters at O within a record ending at End, and in the CONTINUE records
  // after it (each begins with its own flags byte in BIFF8).
  std::string ReadString(size_t O, size_t End, size_t Count, bool Wide, size_t Next) {
    std::u32string Out;
    char16_t High = 0;
    while (Out.size() < Count) {
      const size_t Width = Wide ? 2 : 1;
      while (Out.size() < Count && O + Width <= End) {
        const char16_t U = static_cast<char16_t>(Wide ? U16(O) : static_cast<unsigned char>(W_[O]));
        O += Width;
        if (U >= 0xD800 && U < 0xDC00) {
          High = U;
          continue;
        }
        if (U >= 0xDC00 && U < 0xE000 && High) Out += static_cast<char32_t>(0x10000 + ((High - 0xD800) << 10) + (U - 0xDC00));
        else Out += U >= 0xD800 && U < 0xE000 ? U'\uFFFD' : static_cast<char32_t>(U);
        High = 0;
      }
      if (Out.size() >= Count || Next + 4 > W_.size() || U16(Next) != 0x003C) break;
      const size_t Len = U16(Next + 2);
      if (Next + 4 + Len > W_.size() || Len == 0) break;
      O = Next + 4;
      End = O + Len;
      Next = End;
      if (Biff8_) Wide = W_[O++] & 1;
    }
    std::string R;
    for (char32_t C : Out) R += Utf8FromCodePoint(C);
    return R;
  }

  void Add(TValue V) {
    if (V.Row >= Rows_ || V.Col >= Cols_) return;
    if (V.Str.size() > TextLimit_ - std::min(TextLimit_, TextBytes_)) throw std::runtime_error("the cells hold more than " + Megabytes(TextLimit_) + " of text");
    TextBytes_ += V.Str.size();
    Values_.push_back(std::move(V));
  }

  void Walk(unsigned Sheet) {
    std::map<unsigned, std::string> Formats;  // number format id -> code
    std::vector<unsigned> XfFormat;
    std::vector<uint32_t> Worksheets;  // where the listed worksheets begin
    size_t Depth = 0, Globals = 0;
    bool InSheet = false;
    // The string result waiting for its record, which follows the formula's (after its shared or
    // array formula, if any).
    size_t Pending = std::string::npos;
    for (size_t P = 0; P + 4 <= W_.size();) {
      const unsigned Type = U16(P), Len = U16(P + 2);
      const size_t B = P + 4, End = B + Len;
      if (End > W_.size()) return;
      if (Type != 0x0207 && Type != 0x04BC && Type != 0x0221 && Type != 0x0236 && Type != 0x003C) Pending = std::string::npos;
      if (Type == 0x0809) {
        if (Depth == 0 && Globals >= 1) InSheet = Sheet < Worksheets.size() && P == Worksheets[Sheet];
        ++Depth;
      } else if (Type == 0x000A) {
        if (Depth > 0 && --Depth == 0) {
          if (InSheet) return;
          ++Globals;
        }
      } else if (Depth == 1 && Globals == 0) {  // the workbook globals
        if (Type == 0x0022 && Len >= 2) Date1904 = U16(B) == 1;
        else if (Type == 0x0085 && Len >= 6 && static_cast<unsigned char>(W_[B + 5]) == 0) Worksheets.push_back(U32(B));
        else if (Type == 0x00E0 && Len >= 4) XfFormat.push_back(U16(B + 2));
        else if (Type == 0x041E && Len >= (Biff8_ ? 5u : 3u)) {
          const size_t Count = Biff8_ ? U16(B + 2) : static_cast<unsigned char>(W_[B + 2]);
          Formats[U16(B)] = Biff8_ ? ReadString(B + 5, End, Count, W_[B + 4] & 1, End) : ReadString(B + 3, End, Count, false, End);
        }
      } else if (InSheet && Depth == 1) {
        auto IsDate = [&](unsigned Xf) {
          if (Xf >= XfFormat.size()) return false;
          const auto It = Formats.find(XfFormat[Xf]);
          return IsDateFormat(XfFormat[Xf], It == Formats.end() ? std::string() : It->second);
        };
        if (Type == 0x0006 && Len >= 20) {
          TValue V{U16(B), static_cast<uint16_t>(U16(B + 2)), Number, false, 0, {}};
          if (U16(B + 12) == 0xFFFF) {
            const unsigned Kind = static_cast<unsigned char>(W_[B + 6]), Value = static_cast<unsigned char>(W_[B + 8]);
            if (Kind == 0) V.Kind = Text;
            else if (Kind == 1) V.Kind = Bool, V.Str = Value ? "True" : "False";
            else if (Kind == 2) V.Kind = Error, V.Str = ErrorText(Value);
            else V.Kind = Empty;
          } else {
            V.Num = F64(B + 6);
            V.Date = IsDate(U16(B + 4));
          }
          const bool WaitsForText = V.Kind == Text;
          const size_t Before = Values_.size();
          Add(std::move(V));
          if (WaitsForText && Values_.size() > Before) Pending = Before;
        } else if (Type == 0x0207 && Pending != std::string::npos && Len >= 2) {
          std::string T = Biff8_ ? (Len >= 3 ? ReadString(B + 3, End, U16(B), W_[B + 2] & 1, End) : std::string())
                                 : ReadString(B + 2, End, U16(B), false, End);
          if (T.size() > TextLimit_ - std::min(TextLimit_, TextBytes_)) throw std::runtime_error("the cells hold more than " + Megabytes(TextLimit_) + " of text");
          TextBytes_ += T.size();
          Values_[Pending].Str = std::move(T);
          Pending = std::string::npos;
        } else if (Type == 0x0203 && Len >= 14) {
          Add({U16(B), static_cast<uint16_t>(U16(B + 2)), Number, IsDate(U16(B + 4)), F64(B + 6), {}});
        } else if (Type == 0x027E && Len >= 10) {
          Add({U16(B), static_cast<uint16_t>(U16(B + 2)), Number, IsDate(U16(B + 4)), Rk(U32(B + 6)), {}});
        } else if (Type == 0x00BD && Len >= 12) {
          const unsigned Row = U16(B), First = U16(B + 2);
          for (size_t i = 0; B + 4 + i * 6 + 6 <= End - 2; ++i)
            Add({Row, static_cast<uint16_t>(std::min<size_t>(First + i, 0xFFFF)), Number, IsDate(U16(B + 4 + i * 6)), Rk(U32(B + 6 + i * 6)), {}});
        }
      }
      P = End;
    }
  }

  const std::string& W_;
  uint32_t Rows_;
  uint16_t Cols_;
  size_t TextLimit_, TextBytes_ = 0;
  bool Biff8_ = true;
  std::vector<TValue> Values_;
  size_t Next_ = 0;
};

// A line break of a workbook cell (LF) becomes the grid's (CR LF).
std::string CellLineBreaks(const std::string& S) {
  if (S.find('\n') == std::string::npos) return S;
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\n' && (i == 0 || S[i - 1] != '\r')) R += '\r';
    R += S[i];
  }
  return R;
}

[[noreturn]] void CannotRead(const std::string& FileName, const std::string& Reason) {
  throw EAdvGridError("Cannot read workbook " + FileName + ": " + Reason);
}

std::string FreeXLReason(int Code) {
  switch (Code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "out of memory";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return "the file cannot be read";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "damaged compound document";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_CRAFTED_FILE: return "damaged workbook records";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "no workbook in the file";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "unsupported character set";
    default: return "error " + IntToStr(Code);
  }
}

// FreeXL gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"; they read as the
// other formats' dates do.
std::string XlsDateText(const std::string& S) {
  int Y = 0, M = 0, D = 0, H = 0, N = 0;
  double Sec = 0;
  TCLocaleScope CNumbers;
  if (std::sscanf(S.c_str(), "%d-%d-%d %d:%d:%lf", &Y, &M, &D, &H, &N, &Sec) >= 3) return DateText(Y, M, D, H, N, Sec);
  if (std::sscanf(S.c_str(), "%d:%d:%lf", &H, &N, &Sec) == 3) return TimeText(H, N, Sec);
  return S;
}

// FreeXL holds 16 bytes for every cell in a sheet's range as its dimensions record states it,
// before it reads a cell; a second such record in a sheet, a sheet without its end record, a
// beginning record of any version inside a sheet, or a listed sheet without its substream make
// it allocate a range again and lose the first. A short record is read with the bytes the record
// before it left behind. So the records are walked first, up to the end of the last listed sheet
// (the reader stops there): every sheet listed where a substream begins, every substream ended,
// one whole dimensions record in each, no record past the stream's end, every range within the
// format's sheet, and the ranges together within the limit and one full sheet.
void CheckXlsRecords(const std::string& W, size_t ByteLimit) {
  // A stream that does not begin with a beginning record is refused by the reader before it reads
  // on: so are the sectors of a small workbook stream read as if it were not in the mini stream.
  const unsigned First = TCompoundFile::Le16(W, 0);
  if (W.size() < 4 || (First != 0x0809 && First != 0x0409 && First != 0x0209 && First != 0x0009)) return;
  constexpr size_t FormatRows = 65536, FormatCols = 256;
  const size_t CellLimit = ByteLimit / 16 + FormatRows * FormatCols;
  auto U16 = [&](size_t O) -> size_t { return TCompoundFile::Le16(W, O); };
  auto U32 = [&](size_t O) -> size_t { return TCompoundFile::Le32(W, O); };
  auto Damaged = [] { throw std::runtime_error(FreeXLReason(FREEXL_CRAFTED_FILE)); };
  const bool Biff8 = U16(0) != 0x0809 || U16(4) == 0x0600;
  std::vector<bool> Open;  // the substreams begun and not ended, whether each had its range
  std::vector<size_t> Listed, Begun;  // where the sheet list says sheets begin, and where they do
  size_t Cells = 0;
  for (size_t P = 0; P + 4 <= W.size();) {
    const size_t Type = U16(P), Len = U16(P + 2), Body = P + 4;
    if (Body + Len > W.size()) Damaged();
    if (Type == 0x0809 || Type == 0x0409 || Type == 0x0209 || Type == 0x0009) {
      if (Open.empty()) Begun.push_back(P);
      Open.push_back(false);
    } else if (Type == 0x000A) {
      if (!Open.empty()) Open.pop_back();
      if (Open.empty() && Begun.size() > Listed.size()) break;  // the globals and every listed sheet
    } else if (Type == 0x0085) {
      Listed.push_back(U32(Body));
    } else if (Type == 0x0200) {
      if (Len < (Biff8 ? 14u : 10u) || (!Open.empty() && Open.back())) Damaged();
      if (!Open.empty()) Open.back() = true;
      const size_t Rows = Biff8 ? U32(Body + 4) : U16(Body + 2), Cols = Biff8 ? U16(Body + 10) : U16(Body + 6);
      if (Rows > FormatRows || Cols > FormatCols)
        throw std::runtime_error("a sheet spans " + IntToStr(static_cast<Int64>(Rows)) + " rows and " +
                                 IntToStr(static_cast<Int64>(Cols)) + " columns, more than the format allows");
      Cells += Rows * Cols;
      if (Cells > CellLimit) throw std::runtime_error("the sheets span more than " + IntToStr(static_cast<Int64>(CellLimit)) + " cells");
    }
    P = Body + Len;
  }
  if (!Open.empty()) Damaged();
  // Substreams begin further on each time: Begun is in order, and each listed sheet is looked up.
  for (size_t At : Listed)
    if (!std::binary_search(Begun.begin(), Begun.end(), At)) Damaged();
}

// The reader opens a file by name: it is handed the bytes that were checked, in an unnamed
// in-memory file, so that a file changed after the checks cannot get past them. Without such a
// file the named one is read.
class TCheckedBytes {
 public:
  TCheckedBytes(const std::string& Data, const std::string& FileName) : Path(FileName) {
    Fd_ = memfd_create("workbook", MFD_CLOEXEC);
    if (Fd_ < 0) return;
    if (!WriteAll(Fd_, Data)) {
      close(Fd_);
      Fd_ = -1;
      return;
    }
    Path = "/proc/self/fd/" + std::to_string(Fd_);
  }
  ~TCheckedBytes() {
    if (Fd_ >= 0) close(Fd_);
  }
  TCheckedBytes(const TCheckedBytes&) = delete;
  TCheckedBytes& operator=(const TCheckedBytes&) = delete;
  std::string Path;

 private:
  int Fd_ = -1;
};

// Only the sheet the import takes is read: the last one of the given name, else the active one
// (the first if the active one is not listed). The reader walks its list of sheets from the first
// for every sheet named or selected, so no other sheet is selected, and names are asked for only
// when one is looked for. B holds that one sheet, or none when the name is not there.
// Stream is the workbook stream the checks walked.
void ReadXls(const std::string& FileName, const std::string& Data, const std::string& Stream, const std::string& SheetName,
             Integer Active, TWorkbookData& B) {
  const void* H = nullptr;
  const TCheckedBytes Checked(Data, FileName);
  int Rc = freexl_open(Checked.Path.c_str(), &H);
  if (Rc != FREEXL_OK) {
    if (H) freexl_close(H);
    CannotRead(FileName, FreeXLReason(Rc));
  }
  struct TClose {
    const void* H;
    ~TClose() { freexl_close(H); }
  } Close{H};
  auto Check = [&](int Code) {
    if (Code != FREEXL_OK) CannotRead(FileName, FreeXLReason(Code));
  };
  unsigned int Count = 0;
  Check(freexl_get_info(H, FREEXL_BIFF_SHEET_COUNT, &Count));
  if (Count == 0) return;
  auto NameOf = [&](unsigned short i) {
    const char* Name = nullptr;
    Check(freexl_get_worksheet_name(H, i, &Name));
    return std::string(Name ? Name : "");
  };
  unsigned short Index = Active >= 0 && static_cast<unsigned int>(Active) < Count ? static_cast<unsigned short>(Active) : 0;
  if (!SheetName.empty()) {
    bool Found = false;
    // The reader counts sheets past the 65,536 it can name.
    for (unsigned int i = 0; i < Count && i <= 0xFFFF; ++i)
      if (NameOf(static_cast<unsigned short>(i)) == SheetName) {
        Index = static_cast<unsigned short>(i);
        Found = true;
      }
    if (!Found) return;
  }
  TSheetData S;
  S.Name = SheetName.empty() ? NameOf(Index) : SheetName;
  Check(freexl_select_active_worksheet(H, Index));
  unsigned int Rows = 0;
  unsigned short Cols = 0;
  Check(freexl_worksheet_dimensions(H, &Rows, &Cols));
  TXlsSheetValues Stored(Stream, Index, Rows, Cols, B.TextLimit);
  for (unsigned int r = 0; r < Rows && r <= static_cast<unsigned int>(TSheet::MaxRow); ++r)
    for (unsigned short c = 0; c < Cols; ++c) {
      FreeXL_CellValue V;
      Check(freexl_get_cell_value(H, r, c, &V));
      const TXlsSheetValues::TValue* X = Stored.Find(r, c);
      std::string T;
      switch (V.type) {
        case FREEXL_CELL_INT: T = IntToStr(V.value.int_value); break;
        case FREEXL_CELL_DOUBLE: T = NumberText(V.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: T = V.value.text_value ? V.value.text_value : ""; break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          // The whole date-time the cell holds, whichever part its format shows.
          T = X && X->Kind == TXlsSheetValues::Number ? SerialText(X->Num, Stored.Date1904)
                                                      : XlsDateText(V.value.text_value ? V.value.text_value : "");
          break;
        default:  // a formula: the result stored with it
          if (!X || X->Kind == TXlsSheetValues::Empty) continue;
          T = X->Kind != TXlsSheetValues::Number ? X->Str : X->Date ? SerialText(X->Num, Stored.Date1904) : NumberText(X->Num);
          if (T.empty()) continue;
      }
      B.Store(S, {static_cast<Integer>(r), static_cast<Integer>(c)}, T);
    }
  B.Sheets.push_back(std::move(S));
}

// The zip reader allocates what an entry's header claims and inflates into it, so every entry is
// weighed before it is read: by its claim, and a deflated one by what it truly unpacks to.
void CheckZipEntries(const std::string& Data, size_t Limit) {
  auto U16 = [&](size_t O) -> size_t {
    return O + 2 <= Data.size() ? static_cast<unsigned char>(Data[O]) | static_cast<unsigned char>(Data[O + 1]) << 8 : 0;
  };
  auto U32 = [&](size_t O) -> size_t { return U16(O) | U16(O + 2) << 16; };
  // The end record is in the last 64 KB (its comment is shorter); the reader takes the last one.
  size_t End = std::string::npos;
  for (size_t P = Data.size() >= 22 ? Data.size() - 22 : std::string::npos; P != std::string::npos && Data.size() - P <= 22 + 65535; --P) {
    if (U32(P) == 0x06054b50) {
      End = P;
      break;
    }
    if (P == 0) break;
  }
  if (End == std::string::npos) return;  // not a zip archive: the reader refuses it
  const size_t Count = U16(End + 10);
  size_t P = U32(End + 16), Total = 0;
  auto TooBig = [&](const std::string& Name) {
    throw std::runtime_error(Name + " unpacks to more than " + Megabytes(Limit));
  };
  std::vector<unsigned char> Out(1 << 16);
  for (size_t i = 0; i < Count && P + 46 <= Data.size() && U32(P) == 0x02014b50; ++i) {
    const size_t Method = U16(P + 10), Packed = U32(P + 20), Size = U32(P + 24);
    const size_t NameLen = U16(P + 28), Local = U32(P + 42);
    const std::string Name = Data.substr(P + 46, std::min(NameLen, Data.size() - (P + 46)));
    P += 46 + NameLen + U16(P + 30) + U16(P + 32);
    if (Size > Limit || Size > Limit - Total) TooBig(Name);
    Total += Size;
    // The reader also allocates the packed size it is told, so a claim past the file is refused.
    if (Packed > Data.size()) throw std::runtime_error(Name + " claims more bytes than the file holds");
    if (Local + 30 > Data.size() || U32(Local) != 0x04034b50) continue;
    if (U32(Local + 18) > Data.size()) throw std::runtime_error(Name + " claims more bytes than the file holds");
    if (U32(Local + 22) > Limit) TooBig(Name);
    if (Method != 8) continue;
    const size_t Start = Local + 30 + U16(Local + 26) + U16(Local + 28);
    if (Start > Data.size()) continue;
    z_stream Z{};
    if (inflateInit2(&Z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data() + Start));
    Z.avail_in = static_cast<uInt>(std::min(Packed, Data.size() - Start));
    int Rc = Z_OK;
    while (Rc == Z_OK && Z.total_out <= Limit) {
      Z.next_out = Out.data();
      Z.avail_out = static_cast<uInt>(Out.size());
      Rc = inflate(&Z, Z_NO_FLUSH);
      if (Rc == Z_BUF_ERROR && Z.avail_out != 0) break;  // the input ended
      if (Rc == Z_BUF_ERROR) Rc = Z_OK;
    }
    const size_t Unpacked = Z.total_out;
    inflateEnd(&Z);
    if (Unpacked > Limit) TooBig(Name);
  }
}

// An .xls gives only the sheet the import takes (see ReadXls); the other formats give every sheet.
void ReadWorkbook(const std::string& FileName, const std::string& SheetName, TWorkbookData& B) {
  std::string Data, Reason;
  // Refuses pipes, devices and folders before opening: a pipe would be waited on for ever.
  if (!ReadWholeFile(FileName, Data, Reason, static_cast<size_t>(TAdvStringGrid::MaxImportFileSize), "a grid import"))
    throw EAdvGridError("Cannot open file " + FileName + ": " + Reason);
  B.TextLimit = UnpackLimit(Data.size());
  if (Data.size() >= 8 && std::memcmp(Data.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) {
    if (!TCompoundFile(Data).NamesFit()) CannotRead(FileName, FreeXLReason(FREEXL_CFBF_INVALID_SIGNATURE));
    Integer Active = 0;
    bool First = true;
    std::string Stream;
    try {
      TCompoundFile(Data).ForEachWorkbook([&](const std::string& W) {
        CheckXlsRecords(W, B.TextLimit);
        if (First) Active = TCompoundFile::Window1Tab(W), Stream = W;
        First = false;
      });
      ReadXls(FileName, Data, Stream, SheetName, Active, B);
    } catch (const EAdvGridError&) {
      throw;
    } catch (const std::exception& E) {
      CannotRead(FileName, E.what());
    }
    return;
  }
  // Format detection already unpacks entries.
  try {
    CheckZipEntries(Data, B.TextLimit);
  } catch (const std::exception& E) {
    CannotRead(FileName, E.what());
  }
  orcus::format_t Kind = orcus::format_t::unknown;
  try {
    Kind = orcus::detect(reinterpret_cast<const unsigned char*>(Data.data()), Data.size());
  } catch (const std::exception&) {
  }
  TOrcusFactory Factory(B);
  try {
    if (Kind == orcus::format_t::xlsx) {
      // The sheets' ids and the date system are needed while the reader runs; a package too
      // damaged to tell them is refused as the reader refuses it.
      std::unique_ptr<TZipParts> Zip;
      TWorkbookParts Parts;
      std::string Damage;
      try {
        Zip = std::make_unique<TZipParts>(Data);
        Parts = ReadWorkbookParts(*Zip);
        std::vector<long> Ids;
        for (const auto& S : Parts.Sheets) Ids.push_back(S.Id);
        Factory.SetSheetIds(Ids);
        Factory.Date1904 = Parts.Date1904;
      } catch (const std::exception& E) {
        Damage = E.what();
      }
      orcus::orcus_xlsx Filter(&Factory);
      Filter.read_stream(Data);
      if (!Damage.empty()) throw std::runtime_error(Damage);
      ReadXlsxDroppedCells(*Zip, Parts, B, Factory, TSheet::MaxRow, TSheet::MaxCol);
    } else if (Kind == orcus::format_t::ods) {
      ReadOds(Data, B);
      const std::string Active = OdsActiveTable(Data);
      for (size_t i = 0; i < B.Sheets.size(); ++i)
        if (!Active.empty() && B.Sheets[i].Name == Active) B.Active = static_cast<Integer>(i);
    } else {
      CannotRead(FileName, "not a workbook of a known format (.xlsx, .ods, .xls)");
    }
    Factory.finalize();
  } catch (const EAdvGridError&) {
    throw;
  } catch (const std::exception& E) {
    CannotRead(FileName, E.what());
  }
}

}  // namespace

namespace {
// Whether a class derived from the grid takes the cells an import loads (its own LoadCell).
bool LoadCellOverridden(TAdvStringGrid& G) {
#if defined(__GNUC__) && !defined(__clang__)
  using TLoadCell = void (*)(TAdvStringGrid*, Integer, Integer, const std::string&);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  return (TLoadCell)(G.*(&TAdvStringGrid::LoadCell)) != (TLoadCell)(&TAdvStringGrid::LoadCell);
#pragma GCC diagnostic pop
#else
  // A compiler that cannot name the function a virtual call reaches: any derived class is taken
  // to load its cells itself, which costs a call per empty cell and loses nothing.
  return typeid(G) != typeid(TAdvStringGrid);
#endif
}
}  // namespace

void TAdvStringGrid::ImportExcelSheet(const std::string& FileName, const std::string& SheetName) {
  const TCursor SavedCursor = Screen ? Screen->GetCursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  // However the import ends: the cursor comes back and the grid's dependants hear of it.
  struct TFinish {
    TAdvStringGrid* G;
    TCursor C;
    ~TFinish() {
      if (Screen) Screen->SetCursor(C);
      G->CellsChanged(TRect{0, 0, G->GetColCount(), G->GetRowCount()});
      G->AllCellsChanged();
    }
  } Finish{this, SavedCursor};

  TWorkbookData Book;
  ReadWorkbook(FileName, SheetName, Book);
  const TSheetData* Sheet = nullptr;
  if (!SheetName.empty()) {
    for (const TSheetData& S : Book.Sheets)
      if (S.Name == SheetName) Sheet = &S;
    if (!Sheet) throw EAdvGridError("Excel worksheet " + SheetName + " not found");
  } else if (Book.Active >= 0 && static_cast<size_t>(Book.Active) < Book.Sheets.size()) {
    Sheet = &Book.Sheets[static_cast<size_t>(Book.Active)];
  } else if (!Book.Sheets.empty()) {
    Sheet = &Book.Sheets.front();
  } else {
    CannotRead(FileName, "the workbook has no sheet");
  }

  // The used range; an empty sheet's is its first cell.
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  if (!Sheet->Cells.empty()) {
    Left = Right = Sheet->Cells.begin()->first.second;
    Top = Sheet->Cells.begin()->first.first;
    Bottom = Sheet->Cells.rbegin()->first.first;
    for (const auto& [RC, Text] : Sheet->Cells) {
      Left = std::min(Left, RC.second);
      Right = std::max(Right, RC.second);
    }
  }
  const Integer FC = GetFixedCols(), FR = GetFixedRows();
  const Integer OffC = SaveFixedCells_ ? 0 : FC, OffR = SaveFixedCells_ ? 0 : FR;
  const Integer Cols = Right - Left + 1, Rows = Bottom - Top + 1;
  if (Cols > MaxImportCols - OffC - FixedRightCols_)
    throw EAdvGridError("Too many columns to import: more than " + IntToStr(MaxImportCols));
  if (Rows > MaxImportRows - OffR) throw EAdvGridError("Too many lines to import: more than " + IntToStr(MaxImportRows));
  // A load handler sees every cell of the used range, an empty one as "": as many calls as a
  // sheet may hold cells, no more (two cells far apart span billions).
  const bool Handled = OnLoadCell || LoadCellOverridden(*this);
  if (Handled && static_cast<size_t>(Rows) * static_cast<size_t>(Cols) > MaxSheetCells)
    CannotRead(FileName, "the used range has more than " + IntToStr(static_cast<Int64>(MaxSheetCells)) + " cells for the load handler");

  // Checked: from here on the grid changes. Rows out of view are old data: the sheet replaces
  // them with the rest.
  ReplacingData();
  ForgetOriginalOrder();
  if (NumHiddenRows()) {
    DiscardHiddenRows();
    RepositionCellControls();
  }
  // The fixed footer rows and right columns are set aside and put back below and right of the
  // sheet's cells.
  TFooterAside Footer(*this, ImportFooterRows(OffR, false), ImportRightCols(OffC));
  Footer.Reset();
  SetColCount(Cols + OffC + std::max(Footer.Cols(), FixedRightCols_));
  SetRowCount(Rows + OffR + std::max(Footer.Count(), FixedFooters_));
  Footer.Restore();
  if (FC < GetColCount() && GetFixedCols() != FC) SetFixedCols(FC);
  if (FR < GetRowCount() && GetFixedRows() != FR) SetFixedRows(FR);
  // The range's cells that the sheet leaves empty are empty in the grid: what the grid held there
  // is emptied, row by stored row. Only the cells the sheet holds are then read, in row order, so
  // that two cells far apart cost two cells, not the range between them.
  // (No row is out of view here: a stored row is the displayed one.)
  std::vector<TPoint> Held;  // the cells holding text
  ForStoredRows(OffR, OffR + Rows, [&](int Row, const TRowRef* R) {
    if (R)
      for (int c = OffC; c < std::min(OffC + Cols, R->Size); ++c)
        if (!R->Cells[c].Text.empty()) Held.push_back({c, Row});
  });
  for (const TPoint& P : Held) SetRawCell(P.X, P.Y, std::string());
  if (!Handled) {
    for (const auto& [RC, Text] : Sheet->Cells) LoadCell(OffC + RC.second - Left, OffR + RC.first - Top, CellLineBreaks(Text));
    return;
  }
  auto Next = Sheet->Cells.begin();
  for (Integer r = 0; r < Rows; ++r)
    for (Integer c = 0; c < Cols; ++c) {
      const bool Holds = Next != Sheet->Cells.end() && Next->first == std::make_pair(Top + r, Left + c);
      LoadCell(OffC + c, OffR + r, Holds ? CellLineBreaks(Next->second) : std::string());
      if (Holds) ++Next;
    }
}

