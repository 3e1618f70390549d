// The advanced string grid in a real GTK window: a click moves the current cell, a double click
// reaches OnDblClickCell, an arrow key moves on and the wheel scrolls, all through GDK events.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGrid.h"
#include "display/DisplaySupport.h"
#include "grid/AdvObj.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

// A form holding one five-column grid; Show() puts it in a real window and waits until it is
// mapped, and Pointer() sends a pointer event at a screen point to the form's drawing area.
class GtkGridInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Error;
    ASSERT_TRUE(InstallGtkBackend(&Error)) << Error;
    ResetApplication();
    F = new TForm(Application);
    F->SetBounds(100, 100, 420, 260);
    G = new TAdvStringGrid(F);
    G->SetParent(F);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(5);
  }
  void TearDown() override { ResetApplication(); }

  void Show() {
    Application->SetMainForm(F);
    F->Show();
    Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
    ASSERT_NE(Win, nullptr);
    for (int i = 0; i < 100 && !gtk_widget_get_mapped(Win); ++i) Pump(20);
    ASSERT_TRUE(gtk_widget_get_mapped(Win));
    Pump(200);
    AreaWin = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(Win)));
    FormOrigin = F->ClientToScreen({0, 0});
  }

  TPoint At(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return G->ClientToScreen({(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2});
  }

  // Button events press the first button; motion carries State; a scroll goes down.
  void Pointer(GdkEventType T, TPoint P, guint State = 0) {
    GdkEvent* E = gdk_event_new(T);
    const double X = P.X - FormOrigin.X, Y = P.Y - FormOrigin.Y;
    if (T == GDK_MOTION_NOTIFY) {
      E->motion.x_root = P.X;
      E->motion.y_root = P.Y;
      E->motion.x = X;
      E->motion.y = Y;
      E->motion.state = State;
      E->motion.time = GDK_CURRENT_TIME;
    } else if (T == GDK_SCROLL) {
      E->scroll.direction = GDK_SCROLL_DOWN;
      E->scroll.x_root = P.X;
      E->scroll.y_root = P.Y;
      E->scroll.x = X;
      E->scroll.y = Y;
      E->scroll.time = GDK_CURRENT_TIME;
    } else {
      E->button.button = 1;
      E->button.x_root = P.X;
      E->button.y_root = P.Y;
      E->button.x = X;
      E->button.y = Y;
      E->button.time = GDK_CURRENT_TIME;
    }
    Send(E, AreaWin, false);
  }

  TForm* F = nullptr;
  TAdvStringGrid* G = nullptr;
  GtkWidget* Win = nullptr;
  GdkWindow* AreaWin = nullptr;
  TPoint FormOrigin{};
};

TEST_F(GtkGridInput, GridInARealWindowTakesClicksKeysAndTheWheel) {
  F->SetCaption("Quenlow grid input");
  G->SetRowCount(300);
  std::vector<std::pair<int, int>> Dbl;
  G->OnDblClickCell = [&](TObject*, Integer R, Integer C) { Dbl.push_back({R, C}); };
  Show();
  if (HasFatalFailure()) return;
  const TPoint P = At(3, 4);
  Pointer(GDK_BUTTON_PRESS, P);
  Pointer(GDK_BUTTON_RELEASE, P);
  Pump(100);
  EXPECT_EQ(G->GetCol(), 3);
  EXPECT_EQ(G->GetRow(), 4);
  EXPECT_TRUE(G->Focused());
  // A second press right away is a double click.
  Pointer(GDK_BUTTON_PRESS, P);
  Pointer(GDK_BUTTON_RELEASE, P);
  Pump(100);
  EXPECT_EQ(Dbl, (std::vector<std::pair<int, int>>{{4, 3}}));

  for (GdkEventType T : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* K = gdk_event_new(T);
    K->key.keyval = GDK_KEY_Down;
    K->key.time = GDK_CURRENT_TIME;
    Send(K, gtk_widget_get_window(Win), true);
  }
  Pump(100);
  EXPECT_EQ(G->GetRow(), 5);

  Pointer(GDK_SCROLL, P);
  Pump(100);
  // The wheel moves by its lines in the grid's step and one row more in the framework's.
  EXPECT_EQ(G->GetRow(), 5 + G->GetWheelLines() + 1);

  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-grid-input.png")));
}

// Node children sorted by header clicks in a real window, the node contracted, and the click that
// undoes the sort: once expanded, the children stand in their order before the sorts.
TEST_F(GtkGridInput, UndoSortClickPutsContractedChildrenBack) {
  F->SetCaption("Quenlow undo sort");
  G->SetRowCount(7);
  const std::string Keys = "ecabfd";
  for (int r = 1; r <= 6; ++r) {
    G->SetCells(1, r, "id" + std::to_string(r));
    G->SetCells(2, r, Keys.substr(static_cast<size_t>(r - 1), 1));
  }
  G->AddNode(1, 4);  // id2 .. id4 its children; id5 and id6 stay in view
  G->GetSortSettings()->SetShow(true);
  G->GetSortSettings()->SetUndoSort(true);
  Show();
  if (HasFatalFailure()) return;
  auto Ids = [&] {
    std::string S;
    for (int r = 1; r < G->GetRowCount(); ++r) S += G->GetCells(1, r).substr(2);
    return S;
  };
  auto ClickHeader = [&] {
    const TPoint P = At(2, 0);
    Pointer(GDK_BUTTON_PRESS, P);
    Pointer(GDK_BUTTON_RELEASE, P);
    Pump(600);  // apart from the next click, so that no double click is made of them
  };
  ClickHeader();
  EXPECT_EQ(Ids(), "134256");
  ClickHeader();
  EXPECT_EQ(Ids(), "124356");
  G->ContractNode(1);
  ClickHeader();
  EXPECT_EQ(G->GetSortSettings()->GetColumn(), -1);
  G->ExpandNode(1);
  EXPECT_EQ(Ids(), "123456");
}

// A column dragged by its header in a real window: the drag image and the arrows are native
// popup windows above the form, gone after the release; a header under the pointer shows the
// grid's own cursor picture.
TEST_F(GtkGridInput, ColumnMoveShowsNativeDragImageAndArrows) {
  F->SetCaption("Quenlow grid move");
  G->SetRowCount(20);
  TGridOptions O = G->GetOptions();
  O.Include(goColMoving);
  G->SetOptions(O);
  for (int c = 1; c < 5; ++c) G->SetCells(c, 0, "head" + std::to_string(c));
  Show();
  if (HasFatalFailure()) return;
  auto Drag = [&](GdkEventType T, TPoint P) {
    Pointer(T, P, GDK_BUTTON1_MASK);
    Pump(30);
  };
  Drag(GDK_BUTTON_PRESS, At(1, 0));
  Drag(GDK_MOTION_NOTIFY, At(2, 0));
  Drag(GDK_MOTION_NOTIFY, At(3, 0));
  TPopupButton* Image = G->GetPopupButton();
  ASSERT_TRUE(Image->GetVisible());
  ASSERT_TRUE(Image->HandleAllocated());
  auto* ImageWin = static_cast<GtkWidget*>(GetNativeWidget(Image->GetHandle()));
  ASSERT_NE(ImageWin, nullptr);
  for (int i = 0; i < 50 && !gtk_widget_get_mapped(ImageWin); ++i) Pump(20);
  EXPECT_TRUE(gtk_widget_get_mapped(ImageWin));
  EXPECT_EQ(Image->GetCaption(), "head1");
  TArrowWindow* Up = G->GetArrowWindow(0);
  ASSERT_TRUE(Up->GetVisible());
  auto* UpWin = static_cast<GtkWidget*>(GetNativeWidget(Up->GetHandle()));
  ASSERT_NE(UpWin, nullptr);
  for (int i = 0; i < 50 && !gtk_widget_get_mapped(UpWin); ++i) Pump(20);
  EXPECT_TRUE(gtk_widget_get_mapped(UpWin));
  Drag(GDK_BUTTON_RELEASE, At(3, 0));
  Pump(100);
  EXPECT_FALSE(Image->GetVisible());
  EXPECT_FALSE(gtk_widget_get_mapped(ImageWin));
  EXPECT_EQ(G->GetCells(3, 0), "head1");
  // Hovering a column header with column selection shows the grid's own cursor picture.
  G->GetMouseActions()->SetColSelect(true);
  Pointer(GDK_MOTION_NOTIFY, At(2, 0));
  Pump(100);
  GdkCursor* Cur = gdk_window_get_cursor(AreaWin);
  ASSERT_NE(Cur, nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(Cur), GDK_CURSOR_IS_PIXMAP);
}

// The selection resizer dragged with the X server's pointer: the two cells 1 and 2 grow down to
// row 5 as the series 1 to 5, and no other cell of the column changes.
TEST_F(GtkGridInput, SelectionResizerDraggedByThePointerContinuesTheSeries) {
  F->SetCaption("Quenlow selection resizer");
  G->SetRowCount(9);
  G->SetOptions(G->GetOptions() + TGridOptions{goRangeSelect});
  G->SetSelectionRectangle(true);
  G->SetSelectionResizer(true);
  for (int r = 0; r < G->GetRowCount(); ++r) G->SetCells(1, r, "x" + std::to_string(r));
  G->SetCells(1, 1, "1");
  G->SetCells(1, 2, "2");
  G->SetSelection({1, 1, 1, 2});
  Show();
  if (HasFatalFailure()) return;
  auto Xdotool = [](const std::string& Args) {
    const std::string Cmd = "xdotool " + Args;
    gint Status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(Cmd.c_str(), nullptr, nullptr, &Status, nullptr));
    ASSERT_EQ(Status, 0) << Cmd;
  };
  auto MoveTo = [&](TPoint P) {
    Xdotool("mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y));
    Pump(60);
  };
  const TRect Corner = G->CellRect(1, 2);
  const TPoint From = G->ClientToScreen({Corner.Right - 2, Corner.Bottom - 2}), To = At(1, 5);
  MoveTo(From);
  Xdotool("mousedown 1");
  Pump(100);
  for (int I = 1; I <= 6; ++I) MoveTo({From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6});
  Xdotool("mouseup 1");
  Pump(200);
  EXPECT_TRUE((G->GetSelection() == TGridRect{1, 1, 1, 5}));
  const std::vector<std::string> Want = {"x0", "1", "2", "3", "4", "5", "x6", "x7", "x8"};
  for (int r = 0; r < G->GetRowCount(); ++r) EXPECT_EQ(G->GetCells(1, r), Want[static_cast<size_t>(r)]) << "row " << r;
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-grid-resizer.png")));
}

}  // namespace

// Mini-HTML cells in a real window, for a person to look at: a 10,000,000-character word shows
// the part of it that fits its cell, also while the pointer passes over it; nested lists indent
// by level.
TEST_F(GtkGridInput, LongHtmlWordAndNestedListsShowInARealWindow) {
  F->SetCaption("Quenlow grid mini-HTML");
  G->SetColWidths(2, 150);
  G->SetRowHeights(2, 70);
  G->SetCells(1, 1, "<b>x</b>" + std::string(10000000, 'x'));
  G->SetCells(2, 2, "<ul><li>one<ul><li>two<ul><li>three</ul></ul><li>four");
  Show();
  if (HasFatalFailure()) return;
  const TPoint P = At(1, 1);
  for (int I = 0; I < 5; ++I) Pointer(GDK_MOTION_NOTIFY, {P.X + I, P.Y});
  Pump(100);
  G->Invalidate();
  Pump(100);
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("gtk-grid-minihtml.png")));
}

