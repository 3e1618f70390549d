// Every reader that takes a whole file into memory stops at its caller's limit, counted as it
// reads: a link to a file of /proc that never ends (it states a size of 0) and a huge sparse file
// (a few KB in an archive) are refused within a second, and the refusal names the limit.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "grid/import/ImportTestSupport.h"
#include "htmltext/AdvImage.h"
#include "platform/core/Classes.h"

namespace {

class ReaderLimitsTest : public ImportTest {};

#if defined(__SANITIZE_ADDRESS__)
constexpr double OneSecond = 3;
#else
constexpr double OneSecond = 1;
#endif

TEST_F(ReaderLimitsTest, EveryWholeFileReaderStopsAtItsLimit) {
  struct TReader {
    const char* Name;
    const char* Ext;
    Int64 Limit;
    const char* LimitName;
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
  const TReader Readers[] = {
      {"TStrings::LoadFromFile", ".txt", Int64(MaxLoadedFileBytes), "a text file read whole",
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TStringList().LoadFromFile(F); }); }},
      {"TMemoryStream::LoadFromFile", ".bin", Int64(MaxLoadedFileBytes), "a file read into memory",
       [&](TAdvStringGrid&, const std::string& F) { return Raises([&] { TMemoryStream().LoadFromFile(F); }); }},
      {"the CSV import", ".csv", TAdvStringGrid::MaxImportFileSize, "a grid import",
       [&](TAdvStringGrid& G, const std::string& F) { return Raises([&] { G.ImportCsvFile(F); }); }},
      {"the workbook import", ".xlsx", TAdvStringGrid::MaxImportFileSize, "a grid import",
       [&](TAdvStringGrid& G, const std::string& F) { return Raises([&] { G.ImportExcelFile(F); }); }},
      {"TAdvImage::LoadFromFile", ".png", Int64(MaxPictureFileBytes), "a picture file",
       [&](TAdvStringGrid&, const std::string& F) {
         TAdvImage I;
         I.LoadFromFile(F);
         return I.GetEmpty() ? I.GetLoadError() : std::string();
       }},
  };
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(*G);
  for (const TReader& R : Readers) {
    const std::string Endless = Dir + "/endless" + R.Ext, Sparse = Dir + "/sparse" + R.Ext;
    ASSERT_EQ(symlink("/proc/self/pagemap", Endless.c_str()), 0);
    Write("sparse" + std::string(R.Ext), "a,b\n");
    ASSERT_EQ(truncate(Sparse.c_str(), static_cast<off_t>(100) << 30), 0);  // 100 GB of nothing
    for (const std::string& F : {Endless, Sparse}) {
      SCOPED_TRACE(std::string(R.Name) + " / " + F);
      // Refused within a second (the sanitizers slow every step, so their build gets more): reading
      // until memory runs out takes a minute and more, and filling memory up to the limit first
      // took seconds.
      const auto Start = std::chrono::steady_clock::now();
      const std::string Said = R.Read(*G, F);
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), OneSecond);
      EXPECT_NE(Said.find(F), std::string::npos) << Said;
      EXPECT_NE(Said.find("It is larger than " + std::to_string(R.Limit) + " bytes, the limit of " + R.LimitName),
                std::string::npos)
          << Said;
      EXPECT_EQ(Snapshot(*G), Before);
    }
  }
}

}  // namespace
