// Small workbooks built in memory for the import tests: a zip writer (stored or deflated entries,
// with a size claim that may lie), the fewest parts an .xlsx or .ods needs to be read, and an .xls
// from the records of its sheets.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace workbook {

struct TEntry {
  std::string Name, Data;
  bool Deflate = true;
  std::optional<uint32_t> ClaimedSize;  // the uncompressed size the headers state, if not the true one
  std::optional<uint32_t> ClaimedPacked;  // the packed size the central directory states, if not the true one
};

inline void Le(std::string& S, uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) S += static_cast<char>((V >> (8 * i)) & 0xFF);
}

inline std::string RawDeflate(const std::string& In) {
  z_stream Z{};
  deflateInit2(&Z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string Out(deflateBound(&Z, In.size()), '\0');
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  Z.avail_in = static_cast<uInt>(In.size());
  Z.next_out = reinterpret_cast<Bytef*>(Out.data());
  Z.avail_out = static_cast<uInt>(Out.size());
  deflate(&Z, Z_FINISH);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

inline std::string Zip(const std::vector<TEntry>& Entries) {
  std::string Out, Dir;
  for (const TEntry& E : Entries) {
    const std::string Body = E.Deflate ? RawDeflate(E.Data) : E.Data;
    const uint32_t Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(E.Data.data()), static_cast<uInt>(E.Data.size())));
    const uint32_t Size = E.ClaimedSize ? *E.ClaimedSize : static_cast<uint32_t>(E.Data.size());
    const uint32_t Offset = static_cast<uint32_t>(Out.size());
    std::string Common;
    Le(Common, 20, 2);                   // version needed
    Le(Common, 0, 2);                    // flags
    Le(Common, E.Deflate ? 8 : 0, 2);    // method
    Le(Common, 0, 4);                    // time and date
    Le(Common, Crc, 4);
    Le(Common, static_cast<uint32_t>(Body.size()), 4);
    Le(Common, Size, 4);
    Le(Common, static_cast<uint32_t>(E.Name.size()), 2);
    Le(Common, 0, 2);                    // extra
    Le(Out, 0x04034b50, 4);
    Out += Common + E.Name + Body;
    Le(Dir, 0x02014b50, 4);
    Le(Dir, 20, 2);                      // made by
    if (E.ClaimedPacked) {
      std::string Central = Common;
      const uint32_t V = *E.ClaimedPacked;
      for (int b = 0; b < 4; ++b) Central[14 + b] = static_cast<char>((V >> (8 * b)) & 0xFF);
      Dir += Central;
    } else {
      Dir += Common;
    }
    Le(Dir, 0, 2);                       // comment
    Le(Dir, 0, 2);                       // disk
    Le(Dir, 0, 2);                       // internal attributes
    Le(Dir, 0, 4);                       // external attributes
    Le(Dir, Offset, 4);
    Dir += E.Name;
  }
  const uint32_t DirOffset = static_cast<uint32_t>(Out.size());
  Out += Dir;
  Le(Out, 0x06054b50, 4);
  Le(Out, 0, 4);
  Le(Out, static_cast<uint32_t>(Entries.size()), 2);
  Le(Out, static_cast<uint32_t>(Entries.size()), 2);
  Le(Out, static_cast<uint32_t>(Dir.size()), 4);
  Le(Out, DirOffset, 4);
  Le(Out, 0, 2);
  return Out;
}

// Sheets "S1", "S2"... whose cells are the given <row> elements; Strings are the shared strings' <si>.
inline std::vector<TEntry> XlsxParts(const std::vector<std::string>& Sheets, const std::string& Strings = std::string()) {
  const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const std::string Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string Pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string Ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::string Types, List, Rels;
  for (size_t i = 1; i <= Sheets.size(); ++i) {
    const std::string N = std::to_string(i);
    Types += "<Override PartName=\"/xl/worksheets/sheet" + N + ".xml\" ContentType=\"" + Ct + "worksheet+xml\"/>";
    List += "<sheet name=\"S" + N + "\" sheetId=\"" + N + "\" r:id=\"rId" + N + "\"/>";
    Rels += "<Relationship Id=\"rId" + N + "\" Type=\"" + Rel + "/worksheet\" Target=\"worksheets/sheet" + N + ".xml\"/>";
  }
  std::vector<TEntry> Parts = {
      {"[Content_Types].xml",
       Head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + Ct + "sheet.main+xml\"/>" + Types +
              "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + Ct + "sharedStrings+xml\"/></Types>", true, {}, {}},
      {"_rels/.rels", Head + "<Relationships xmlns=\"" + Pkg + "\"><Relationship Id=\"rId1\" Type=\"" + Rel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>", true, {}, {}},
      {"xl/workbook.xml", Head + "<workbook xmlns=\"" + Main + "\" xmlns:r=\"" + Rel + "\"><sheets>" + List + "</sheets></workbook>",
       true, {}, {}},
      {"xl/_rels/workbook.xml.rels", Head + "<Relationships xmlns=\"" + Pkg + "\">" + Rels + "<Relationship Id=\"rIdS\" Type=\"" +
                                         Rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>", true, {}, {}},
      {"xl/sharedStrings.xml", Head + "<sst xmlns=\"" + Main + "\">" + Strings + "</sst>", true, {}, {}},
  };
  for (size_t i = 1; i <= Sheets.size(); ++i)
    Parts.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml",
                     Head + "<worksheet xmlns=\"" + Main + "\"><sheetData>" + Sheets[i - 1] + "</sheetData></worksheet>", true, {}, {}});
  return Parts;
}

inline std::vector<TEntry> XlsxParts(const std::string& Rows, const std::string& Strings = std::string()) {
  return XlsxParts(std::vector<std::string>{Rows}, Strings);
}

// Tables, each a name and its <table:table-row> elements.
inline std::vector<TEntry> OdsParts(const std::vector<std::pair<std::string, std::string>>& Tables) {
  std::string Body;
  for (const auto& [Name, Rows] : Tables) Body += "<table:table table:name=\"" + Name + "\">" + Rows + "</table:table>";
  return {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false, {}, {}},
      {"content.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
       "<office:spreadsheet>" + Body + "</office:spreadsheet></office:body></office:document-content>", true, {}, {}},
  };
}

// One table "S" whose rows are the given <table:table-row> elements.
inline std::vector<TEntry> OdsParts(const std::string& Rows) { return OdsParts({{"S", Rows}}); }

// One BIFF8 record of an .xls workbook stream.
inline std::string XlsRecord(uint16_t Type, const std::string& Body = std::string()) {
  std::string R;
  Le(R, Type, 2);
  Le(R, static_cast<uint32_t>(Body.size()), 2);
  return R + Body;
}

// A sheet's range: rows and columns past its last used ones.
inline std::string XlsDimensions(uint32_t Rows, uint16_t Cols) {
  std::string B;
  Le(B, 0, 4);
  Le(B, Rows, 4);
  Le(B, 0, 2);
  Le(B, Cols, 2);
  Le(B, 0, 2);
  return XlsRecord(0x0200, B);
}

// A cell record: its place, the default format, then Value.
inline std::string XlsCell(uint16_t Type, uint16_t Row, uint16_t Col, const std::string& Value) {
  std::string B;
  Le(B, Row, 2);
  Le(B, Col, 2);
  Le(B, 0, 2);
  return XlsRecord(Type, B + Value);
}

inline std::string XlsNumber(uint16_t Row, uint16_t Col, double V) {
  char D[8];
  std::memcpy(D, &V, 8);
  return XlsCell(0x0203, Row, Col, std::string(D, 8));
}

inline const std::string XlsEnd = XlsRecord(0x000A);

// The workbook's window, whose active sheet is Active (0-based).
inline std::string XlsWindow(uint16_t Active) {
  std::string B;
  for (uint32_t V : {0u, 0u, 10000u, 8000u, 0x38u, uint32_t{Active}, 0u, 1u, 600u}) Le(B, V, 2);
  return XlsRecord(0x003D, B);
}

// The shared strings, 8-bit each, and a cell showing the Index-th of them.
inline std::string XlsStrings(const std::vector<std::string>& Strings) {
  std::string B;
  Le(B, static_cast<uint32_t>(Strings.size()), 4);
  Le(B, static_cast<uint32_t>(Strings.size()), 4);
  for (const std::string& S : Strings) {
    Le(B, static_cast<uint32_t>(S.size()), 2);
    Le(B, 0, 1);
    B += S;
  }
  return XlsRecord(0x00FC, B);
}
inline std::string XlsStringCell(uint16_t Row, uint16_t Col, uint32_t Index) {
  std::string I;
  Le(I, Index, 4);
  return XlsCell(0x00FD, Row, Col, I);
}

// An .xls of the given sheets, each a name and the records after its beginning (its end record
// included, so that a test can leave it out): a compound file whose one stream "Workbook" holds
// the workbook globals, then the sheets. ClaimedSize is the stream size the directory states, if
// not the true one; Globals are records that go into the globals after the list of sheets.
inline std::string Xls(const std::vector<std::pair<std::string, std::string>>& Sheets,
                       std::optional<uint32_t> ClaimedSize = std::nullopt, const std::string& Globals = std::string()) {
  auto Bof = [](uint16_t Kind) {
    std::string B;
    Le(B, 0x0600, 2);  // BIFF8
    Le(B, Kind, 2);
    Le(B, 0x0DBB, 2);
    Le(B, 0x07CC, 2);
    Le(B, 0, 4);
    Le(B, 6, 4);
    return XlsRecord(0x0809, B);
  };
  auto SheetEntry = [](const std::string& Name, uint32_t Offset) {
    std::string B;
    Le(B, Offset, 4);
    Le(B, 0, 2);  // visible worksheet
    Le(B, static_cast<uint32_t>(Name.size()), 1);
    Le(B, 0, 1);  // 8-bit characters
    return XlsRecord(0x0085, B + Name);
  };
  size_t Offset = Bof(5).size() + Globals.size() + XlsEnd.size();
  for (const auto& S : Sheets) Offset += SheetEntry(S.first, 0).size();
  std::string Head = Bof(5), Body;
  for (const auto& S : Sheets) {
    Head += SheetEntry(S.first, static_cast<uint32_t>(Offset + Body.size()));
    Body += Bof(0x10) + S.second;
  }
  std::string Stream = Head + Globals + XlsEnd + Body;
  // Padded to whole sectors, and to 4 KB at least: a smaller stream would go in the mini stream.
  Stream.resize(std::max<size_t>(4096, (Stream.size() + 511) / 512 * 512), '\0');
  const uint32_t N = static_cast<uint32_t>(Stream.size() / 512), Free = 0xFFFFFFFF, End = 0xFFFFFFFE;
  // The sector table covers the stream, its own sectors and the directory's.
  uint32_t FatSectors = 1;
  while (N + FatSectors + 1 > FatSectors * 128) ++FatSectors;
  const uint32_t Dir = N + FatSectors;
  std::string H("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  H.resize(0x18, '\0');
  for (uint32_t V : {0x3Eu, 3u, 0xFFFEu, 9u, 6u}) Le(H, V, 2);
  H.resize(0x2C, '\0');
  for (uint32_t V : {FatSectors, Dir, 0u, 4096u, End, 0u, End, 0u}) Le(H, V, 4);
  for (uint32_t i = 0; i < 109; ++i) Le(H, i < FatSectors ? N + i : Free, 4);
  std::string Fat;
  for (uint32_t i = 0; i + 1 < N; ++i) Le(Fat, i + 1, 4);
  Le(Fat, End, 4);
  for (uint32_t i = 0; i < FatSectors; ++i) Le(Fat, 0xFFFFFFFD, 4);
  Le(Fat, End, 4);  // the directory
  while (Fat.size() < FatSectors * 512) Le(Fat, Free, 4);
  auto Entry = [](const std::string& Name, uint8_t Kind, uint32_t Child, uint32_t Start, uint32_t Size) {
    std::string E;
    for (char C : Name) E += std::string{C, '\0'};
    E.resize(64, '\0');
    Le(E, static_cast<uint32_t>(Name.size() + 1) * 2, 2);
    Le(E, Kind, 1);
    Le(E, 1, 1);  // black
    for (uint32_t V : {0xFFFFFFFFu, 0xFFFFFFFFu, Child}) Le(E, V, 4);
    E.resize(0x74, '\0');
    Le(E, Start, 4);
    Le(E, Size, 4);
    E.resize(128, '\0');
    return E;
  };
  std::string D = Entry("Root Entry", 5, 1, End, 0) + Entry("Workbook", 2, 0xFFFFFFFF, 0, ClaimedSize ? *ClaimedSize : static_cast<uint32_t>(Stream.size()));
  D.resize(512, '\0');
  return H + Stream + Fat + D;
}

}  // namespace workbook
