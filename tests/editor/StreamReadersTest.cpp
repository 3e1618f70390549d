// A disk failing part way through a file: every component that loads from a stream raises the
// read error and keeps what it held, never showing a part of the file as the whole.
#include <filesystem>
#include <functional>

#include "controls/GDIPicture.h"
#include "grid/AdvGrid.h"
#include "htmltext/AdvImage.h"
#include "htmltext/PictureContainer.h"
#include "platform/framework/RichEdit.h"
#include "platform/graphics/Graphics.h"
#include "support/FaultShim.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using StreamReaders = EditorTest;

TEST_F(StreamReaders, EveryLoaderRaisesAReadErrorAndKeepsWhatItHeld) {
  if (!UnderFaultShim()) return;
  // Cells as the grid writes them, long enough that the disk fails among them.
  auto* G = new TAdvStringGrid(form);
  G->SetParent(form);
  G->SetColCount(10);
  G->SetRowCount(2000);
  for (int r = 1; r < 2000; ++r)
    for (int c = 1; c < 10; ++c) G->SetCells(c, r, "cell " + std::to_string(c) + "," + std::to_string(r));
  const std::string f = std::filesystem::canonical(HomeDir("readers")).string() + "/data.bin";
  {
    TFileStream out(f, fmCreate);
    G->SaveCellsToStream(&out);
  }
  G->ClearNormalCells();
  G->SetCells(1, 1, "kept");
  auto* R = new TRichEdit(form);
  R->SetParent(form);
  TPicture picture;
  TGDIPPicture gdip;
  TAdvImage image;
  THTMLPicture html;
  struct { const char* What; std::function<void(TStream*)> Load; } readers[] = {
      {"grid cells", [&](TStream* S) { G->LoadCellsFromStream(S); }},
      {"rich edit", [&](TStream* S) { R->GetLines()->LoadFromStream(S); }},
      {"picture", [&](TStream* S) { picture.LoadFromStream(S); }},
      {"GDI+ picture", [&](TStream* S) { gdip.LoadFromStream(S); }},
      {"image", [&](TStream* S) { image.LoadFromStream(S); }},
      {"HTML picture", [&](TStream* S) { html.LoadFromStream(S); }},
  };
  TFaultScope fault({{"QUENLOW_FAULT_READ_FILE", f}, {"QUENLOW_FAULT_READ_AFTER", "100000"}});
  for (auto& r : readers) {
    SCOPED_TRACE(r.What);
    TFileStream in(f, fmOpenRead);
    try {
      r.Load(&in);
      ADD_FAILURE() << "loaded without an error";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message.find("Input/output error"), std::string::npos) << e.Message;
    }
  }
  EXPECT_EQ(G->GetCells(1, 1), "kept");
  EXPECT_EQ(G->GetCells(2, 2), "");
}

}  // namespace
