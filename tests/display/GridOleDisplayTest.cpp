// A CSV file dragged from another window onto the grid through XDND (the pointer moved by the X
// server's test extension) is imported into the grid; the grid's drop markers hide again.
#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "grid/AdvGrid.h"
#include "display/DisplaySupport.h"
#include "grid/AdvObj.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

TForm* ShowForm(const std::string& Caption, int X, int Y, int W, int H) {
  auto* F = new TForm(Application);
  F->SetCaption(Caption);
  F->SetBounds(X, Y, W, H);
  return F;
}

void WaitMapped(TForm* F) {
  F->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
  for (int I = 0; I < 100 && Win && !gtk_widget_get_mapped(Win); ++I) Pump(20);
  Pump(150);
}

// The steps are ordered: both windows are mapped before their positions are read, and the button
// is pressed before the drag is asked for, because a drag requested with every button up ends at
// once.
TEST(GtkGridOle, CsvFileDroppedThroughXdndIsImported) {
  std::string Error;
  ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
  ResetApplication();
  char T[] = "/tmp/quenlow-xdnd-XXXXXX";
  ASSERT_NE(mkdtemp(T), nullptr);
  const std::string Dir = T, Csv = Dir + "/dropped list.csv";
  // The first field of the second line holds the delimiter inside quotes, so a plain split at each
  // semicolon would give three cells instead of two. The space in the file name has to survive the
  // transfer as well. The temporary stream closes at the end of this statement, so the file is
  // complete before the drag begins.
  std::ofstream(Csv) << "Name;Size\r\n\"big; file\";12\r\nsmall;3\r\n";

  TForm* Source = ShowForm("Files", 60, 60, 200, 150);
  TForm* Target = ShowForm("Grid", 420, 80, 420, 260);
  auto* G = new TAdvStringGrid(Target);
  G->SetParent(Target);
  G->SetBounds(0, 0, 400, 240);
  G->GetDragDropSettings()->SetOleDropTarget(true);
  std::string Dropped;
  G->OnOleDrop = [&](TObject*, int R, int C, const std::string& Name, bool&) {
    // The path is kept only when row and column are both -1; a drop reported for a particular cell
    // leaves Dropped empty and fails the comparison below.
    if (R == -1 && C == -1) Dropped = Name;
  };
  WaitMapped(Source);
  WaitMapped(Target);

  TRect SR;
  GetWindowRect(Source->GetHandle(), &SR);
  const TPoint From{(SR.Left + SR.Right) / 2, (SR.Top + SR.Bottom) / 2};
  const TRect Cell = G->CellRect(2, 3);
  // CellRect answers in the grid's client coordinates, while xdotool moves the pointer in screen
  // coordinates.
  const TPoint To = G->ClientToScreen({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  Xdotool("mousemove " + std::to_string(From.X) + " " + std::to_string(From.Y));
  Xdotool("mousedown 1");
  Pump(150);
  // The moves run in a separate shell because DragOrGiveUp holds this thread until the drag ends.
  // The first sleep leaves time for the drag to start.
  std::string S = "sleep 0.4";
  // Multiplying before dividing makes the last step land exactly on the target: from 160 to 460
  // the stops are 210, 260 and so on up to 460.
  for (int I = 1; I <= 6; ++I)
    S += "; xdotool mousemove " + std::to_string(From.X + (To.X - From.X) * I / 6) + " " +
         std::to_string(From.Y + (To.Y - From.Y) * I / 6) + "; sleep 0.1";
  S += "; xdotool mousemove " + std::to_string(To.X + 2) + " " + std::to_string(To.Y + 1) + "; sleep 0.5; xdotool mouseup 1";
  const gchar* Argv[] = {"/bin/sh", "-c", S.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(Argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr));

  TDataObject D;
  D.SetFiles({Csv});
  // Starts at a value that is not the copy effect, so the later check shows that the drag wrote
  // its result here.
  int Effect = -1;
  EXPECT_EQ(DragOrGiveUp(D, DROPEFFECT_COPY, &Effect), DRAGDROP_S_DROP);
  Pump(300);
  EXPECT_EQ(Effect, DROPEFFECT_COPY);
  EXPECT_EQ(Dropped, Csv);
  // Cells are addressed by column, then row: (0, 1) is the first field of the second line.
  EXPECT_EQ(G->GetCells(0, 0), "Name");
  EXPECT_EQ(G->GetCells(0, 1), "big; file");
  EXPECT_EQ(G->GetCells(1, 2), "3");
  EXPECT_EQ(G->GetRowCount(), 3);
  EXPECT_FALSE(G->GetArrowWindow(2)->GetVisible());
  ResetApplication();
  // With an error code, a failed removal does not throw out of the test.
  std::error_code E;
  std::filesystem::remove_all(Dir, E);
}

}  // namespace
