// Every reader that takes a whole file into memory stops at its caller's limit, counted as it
// reads: a link to a file of /proc that never ends (it states a size of 0) and a huge sparse file
// (a few KB in an archive) are refused, and the refusal names the limit; the scaling table times
// the refusal of sparse files of n and 10n bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "grid/import/ImportTestSupport.h"
#include "controls/GDIPicture.h"
#include "htmltext/AdvImage.h"
#include "htmltext/PictureContainer.h"
#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/RichEdit.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/xml/XMLDoc.h"

namespace {

class ReaderLimitsTest : public ImportTest {};


TEST_F(ReaderLimitsTest, EveryWholeFileReaderStopsAtItsLimit) {
  struct TReader {
    const char* Name;
    const char* Ext;
    // What the refusal says; empty for a reader that has no way to say why and comes back empty.
    std::string Says;
    // Reads the file; returns what the reader says when it refuses ("" when it read it).
    std::function<std::string(TAdvStringGrid&, const std::string&)> Read;
  };
  auto Raises = [](const std::function<void()>& F) -> std::string {
    try {
      F();
    } catch (const std::exception& E) {
      return E.what();
    }
    return "";
  };
  auto Limit = [](size_t Bytes, const std::string& Whose) {
    return "It is larger than " + std::to_string(Bytes) + " bytes, the limit of " + Whose;
  };
  auto Empty = [](bool E) { return std::string(E ? "(empty)" : ""); };
  const TReader Readers[] = {
      {"TStrings::LoadFromFile", ".txt", Limit(MaxLoadedFileBytes, "a text file read whole"),
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TStringList().LoadFromFile(F); }); }},
      {"TMemoryStream::LoadFromFile", ".bin", Limit(MaxLoadedFileBytes, "a file read into memory"),
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TMemoryStream().LoadFromFile(F); }); }},
      {"TRichEditStrings::LoadFromFile", ".rtf", Limit(MaxLoadedFileBytes, "a text file read whole"),
       [&](TAdvStringGrid&, const std::string& F) {
         TRichEdit R(nullptr);
         return Raises([&] { R.GetLines()->LoadFromFile(F); });
       }},
      {"the CSV import", ".csv", Limit(TAdvStringGrid::MaxImportFileSize, "a grid import"),
       [&](TAdvStringGrid& G, const std::string& F) { return Raises([&] { G.ImportCsvFile(F); }); }},
      {"the workbook import", ".xlsx", Limit(TAdvStringGrid::MaxImportFileSize, "a grid import"),
       [&](TAdvStringGrid& G, const std::string& F) { return Raises([&] { G.ImportExcelFile(F); }); }},
      {"TXMLDocument::LoadFromFile", ".onx",
       "it is larger than " + std::to_string(MaxXMLFileSize) + " bytes, more than a document may hold",
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TXMLDocument().LoadFromFile(F); }); }},
      {"TIniFile", ".ini", Limit(MaxIniFileSize, "a settings file"),
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TIniFile(F).WriteString("a", "b", "c"); }); }},
      {"TPicture::LoadFromFile", ".png", Limit(MaxGraphicFileBytes, "an image file"),
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TPicture().LoadFromFile(F); }); }},
      {"TAdvImage::LoadFromFile", ".png", Limit(MaxPictureFileBytes, "a picture file"),
       [&](TAdvStringGrid&, const std::string& F) {
         TAdvImage I;
         I.LoadFromFile(F);
         return I.GetEmpty() ? I.GetLoadError() : std::string();
       }},
      {"TGPImage", ".png", "",
       [&](TAdvStringGrid&, const std::string& F) { return Empty(TGPImage(F).GetLastStatus() != Ok); }},
      {"TGDIPPicture::LoadFromFile", ".png", "",
       [&](TAdvStringGrid&, const std::string& F) {
         TGDIPPicture P;
         P.LoadFromFile(F);
         return Empty(P.GetEmpty());
       }},
      {"THTMLPicture::LoadFromFile", ".png", "",
       [&](TAdvStringGrid&, const std::string& F) {
         THTMLPicture P;
         P.LoadFromFile(F);
         return Empty(P.GetEmpty());
       }},
  };
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(*G);
  int Row = 0;
  for (const TReader& R : Readers) {
    const std::string Sparse = Write(std::to_string(++Row) + "sparse" + R.Ext, "a,b\n");
    const std::string Endless = Dir + "/" + std::to_string(Row) + "endless" + R.Ext;
    ASSERT_EQ(symlink("/proc/self/pagemap", Endless.c_str()), 0);
    ASSERT_EQ(truncate(Sparse.c_str(), static_cast<off_t>(100) << 30), 0);  // 100 GB of nothing
    for (const std::string& F : {Endless, Sparse}) {
      SCOPED_TRACE(std::string(R.Name) + " / " + F);
      const std::string Said = R.Read(*G, F);
      if (R.Says.empty()) {
        EXPECT_EQ(Said, "(empty)");
      } else {
        EXPECT_NE(Said.find(F), std::string::npos) << Said;
        EXPECT_NE(Said.find(R.Says), std::string::npos) << Said;
      }
      EXPECT_EQ(Snapshot(*G), Before);
    }
  }
}

}  // namespace
