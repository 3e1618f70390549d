// Small workbooks built in memory for the import tests: a zip writer (stored or deflated entries,
// with a size claim that may lie) and the fewest parts an .xlsx or .ods needs to be read.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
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
              "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + Ct + "sharedStrings+xml\"/></Types>", true, {}},
      {"_rels/.rels", Head + "<Relationships xmlns=\"" + Pkg + "\"><Relationship Id=\"rId1\" Type=\"" + Rel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>", true, {}},
      {"xl/workbook.xml", Head + "<workbook xmlns=\"" + Main + "\" xmlns:r=\"" + Rel + "\"><sheets>" + List + "</sheets></workbook>",
       true, {}},
      {"xl/_rels/workbook.xml.rels", Head + "<Relationships xmlns=\"" + Pkg + "\">" + Rels + "<Relationship Id=\"rIdS\" Type=\"" +
                                         Rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>", true, {}},
      {"xl/sharedStrings.xml", Head + "<sst xmlns=\"" + Main + "\">" + Strings + "</sst>", true, {}},
  };
  for (size_t i = 1; i <= Sheets.size(); ++i)
    Parts.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml",
                     Head + "<worksheet xmlns=\"" + Main + "\"><sheetData>" + Sheets[i - 1] + "</sheetData></worksheet>", true, {}});
  return Parts;
}

inline std::vector<TEntry> XlsxParts(const std::string& Rows, const std::string& Strings = std::string()) {
  return XlsxParts(std::vector<std::string>{Rows}, Strings);
}

// One table "S" whose rows are the given <table:table-row> elements.
inline std::vector<TEntry> OdsParts(const std::string& Rows) {
  return {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false, {}},
      {"content.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
       "<office:spreadsheet><table:table table:name=\"S\">" + Rows +
           "</table:table></office:spreadsheet></office:body></office:document-content>", true, {}},
  };
}

}  // namespace workbook
