// The grid's copy and paste through the X clipboard of the gtk backend: what another program
// reads of a copied block, a block with its properties pasted into a second grid from the
// clipboard GTK holds, and text another program copied pasted into cells.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"

namespace {

void PumpFor(int Ms) {
  gint64 End = g_get_monotonic_time() + Ms * 1000;
  while (g_get_monotonic_time() < End) {
    Application->ProcessMessages();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

class GridClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Error;
    ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
    ResetApplication();
    ResetClipboard();
    Form = new TForm(Application);
    Form->SetBounds(120, 120, 500, 300);
    for (TAdvStringGrid** G : {&A, &B}) {
      *G = new TAdvStringGrid(Form);
      (*G)->SetParent(Form);
      (*G)->SetColCount(5);
      (*G)->SetRowCount(6);
      (*G)->SetOptions((*G)->GetOptions() + TGridOptions{goEditing});
      (*G)->GetNavigation()->SetAllowFmtClipboard(true);
    }
    A->SetBounds(0, 0, 240, 200);
    B->SetBounds(250, 0, 240, 200);
    Form->Show();
    PumpFor(150);
  }
  void TearDown() override {
    ResetClipboard();
    ResetApplication();
  }
  TForm* Form = nullptr;
  TAdvStringGrid *A = nullptr, *B = nullptr;
};

TEST_F(GridClipboard, CopiedBlocksTravelThroughTheXClipboard) {
  GtkClipboard* C = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  A->SetCells(1, 1, "Gr\xC3\xBC\xC3\x9F" "e");
  A->SetCells(2, 1, "two\r\nlines");
  A->SetCells(1, 2, "x");
  A->SetColors(1, 2, clRed);
  A->SetSelection(TGridRect{1, 1, 2, 2});
  A->CopyToClipboard();
  gchar* T = gtk_clipboard_wait_for_text(C);
  ASSERT_NE(T, nullptr);
  // GTK hands text to other programs with LF line ends.
  EXPECT_STREQ(T, "Gr\xC3\xBC\xC3\x9F" "e\t\"two\nlines\"\nx\t\n");
  g_free(T);
  EXPECT_TRUE(gtk_clipboard_wait_is_target_available(
      C, gdk_atom_intern("application/x-quenlow-TAdvStringGrid%20Cells", FALSE)));

  // The second grid reads the block back from the X clipboard, properties included.
  B->SetSelection(TGridRect{2, 3, 2, 3});
  B->PasteFromClipboard();
  EXPECT_EQ(B->GetCells(2, 3), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(B->GetCells(3, 3), "two\r\nlines");
  EXPECT_EQ(B->GetCells(2, 4), "x");
  EXPECT_EQ(B->GetColors(2, 4), clRed);

  // Text another program copied lands in cells.
  gtk_clipboard_set_text(C, "p\tq\nr", -1);
  PumpFor(50);
  B->SetSelection(TGridRect{1, 1, 1, 1});
  B->PasteFromClipboard();
  EXPECT_EQ(B->GetCells(1, 1), "p");
  EXPECT_EQ(B->GetCells(2, 1), "q");
  EXPECT_EQ(B->GetCells(1, 2), "r");
}

}  // namespace
