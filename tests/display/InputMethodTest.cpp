// Input methods through the X server, under GTK's Vietnamese method (viqr) and the US
// international layout's dead keys: what a method commits is typed before the key that ended its
// sequence, a sequence left in one control never reaches the next, and the focused control is
// shown the composition with the candidate place at its caret, as a GTK entry on the same display
// behaves. A typed edit's prefix and suffix hold against the same keys and against a drag
// released outside it.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/AdvEdit.h"
#include "display/DisplaySupport.h"
#include "display/KeySupport.h"
#include "grid/AdvGrid.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

// A control that shows what the input method composes at its caret, as an edit does, and keeps
// what reaches it.
class TCompositionProbe : public TCustomControl {
 public:
  explicit TCompositionProbe(TComponent* Owner) : TCustomControl(Owner) { SetTabStop(true); }
  std::vector<std::string> Compositions;
  std::string Shown, Typed;

  // The caret stands after the composition, in client coordinates.
  TRect CaretRect() {
    GetCanvas()->GetFont()->SetSize(14);
    const int X = 6 + (Shown.empty() ? 0 : GetCanvas()->TextWidth(Shown));
    return Rect(X, 4, X + 3, GetHeight() - 4);
  }

 protected:
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      case WM_IME_COMPOSITION:
        Shown = reinterpret_cast<const TImeComposition*>(M.LParam)->Text;
        Compositions.push_back(Shown);
        Invalidate();
        SetImeCaretRect(GetHandle(), CaretRect());
        return;
      case WM_CHAR:
        Typed += Utf8FromCodePoint(static_cast<char32_t>(M.WParam));
        return;
      case WM_SETFOCUS:
        SetImeCaretRect(GetHandle(), CaretRect());
        Invalidate();
        break;
      case WM_KILLFOCUS:
        Invalidate();
        break;
      default: break;
    }
    TCustomControl::WndProc(M);
  }
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(GetClientRect());
    C->GetFont()->SetSize(14);
    C->GetFont()->SetColor(clBlack);
    C->TextOut(6, 4, Shown);
    if (!Focused()) return;
    C->GetBrush()->SetColor(clBlack);
    C->FillRect(CaretRect());
  }
};

// A place that takes typed text, with a second one a click moves the focus to.
struct TImePlace {
  std::string Name;
  std::function<void()> Focus, ClickOther, Clear;
  std::function<std::string()> Get, GetOther;
};

struct TImeRow {
  const char* Keys;
  bool ClickOther;        // then a click on the other place,
  const char* KeysAfter;  // and these keys there
  const char* First;
  const char* Other;
};

struct TImeLayout {
  const char* Setxkbmap;
  std::vector<TImeRow> Rows;
};

class InputMethods : public TKeyboardDisplayTest {
 protected:
  InputMethods() : TKeyboardDisplayTest("viqr") {}
};

void ClickOnScreen(TPoint Screen) {
  Xdotool("mousemove " + std::to_string(Screen.X) + " " + std::to_string(Screen.Y) + " click 1");
  Pump(150);
}

TPoint ScreenCenterOf(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }

// The screen's pixel at P (0xRRGGBB).
guint32 ScreenPixel(TPoint P) {
  GdkPixbuf* Shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), P.X, P.Y, 1, 1);
  if (!Shot) return 0xFFFFFFFF;
  const guchar* Px = gdk_pixbuf_get_pixels(Shot);
  const guint32 V = (static_cast<guint32>(Px[0]) << 16) | (static_cast<guint32>(Px[1]) << 8) | Px[2];
  g_object_unref(Shot);
  return V;
}

// Dark pixels the screen shows in R.
int DarkScreenPixels(const TRect& R) {
  GdkPixbuf* Shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), R.Left, R.Top, R.Width(), R.Height());
  if (!Shot) return -1;
  int Dark = 0;
  const int Stride = gdk_pixbuf_get_rowstride(Shot), Ch = gdk_pixbuf_get_n_channels(Shot);
  for (int Y = 0; Y < R.Height(); ++Y)
    for (int X = 0; X < R.Width(); ++X) {
      const guchar* Px = gdk_pixbuf_get_pixels(Shot) + Y * Stride + X * Ch;
      if (Px[0] + Px[1] + Px[2] < 3 * 96) ++Dark;
    }
  g_object_unref(Shot);
  return Dark;
}

TEST_F(InputMethods, CommittedTextIsTypedAndSequencesEndWhereTheFocusLeaves) {
  // The reference: two GTK entries, the second where a click moves the focus.
  GtkWidget* Entry1 = gtk_entry_new();
  GtkWidget* Entry2 = gtk_entry_new();
  ShowReference("Quenlow reference entries", {Entry1, Entry2}, 620, 420);

  auto* Main = new TForm(Application);
  Main->SetCaption("Quenlow input methods");
  Main->SetBounds(40, 40, 460, 320);
  // Save, as the editor's: the edit in progress ends, and its value is what is saved.
  std::function<std::string()> SaveReads;
  std::vector<std::string> Saved;
  AddSaveMenu(Main, [&](TObject*) { Saved.push_back(SaveReads ? SaveReads() : "?"); });
  auto Place = [&](auto* C, int L, int T, int W, int H) {
    C->SetParent(Main);
    C->SetBounds(L, T, W, H);
    return C;
  };
  auto* Edit1 = Place(new TEdit(Main), 10, 10, 200, 24);
  auto* Edit2 = Place(new TEdit(Main), 230, 10, 200, 24);
  auto* Typed = Place(new TAdvEdit(Main), 10, 44, 200, 24);
  auto* Grid = Place(new TAdvStringGrid(Main), 10, 80, 420, 100);
  Grid->SetColCount(2);
  Grid->SetRowCount(3);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  auto* Weight = Place(new TAdvEdit(Main), 10, 200, 200, 24);
  Weight->SetPrefix("$ ");
  Weight->SetSuffix(" kg");
  auto* Probe = Place(new TCompositionProbe(Main), 230, 200, 200, 40);
  Main->Show();
  GtkWidget* MainWindow = static_cast<GtkWidget*>(GetNativeWidget(Main->GetHandle()));
  for (GtkWidget* W : {Reference, MainWindow}) {
    ASSERT_NE(W, nullptr);
    for (int I = 0; I < 100 && !gtk_widget_get_mapped(W); ++I) Pump(20);
    ASSERT_TRUE(gtk_widget_get_mapped(W));
  }
  Pump(200);

  auto FocusOn = [&](TWinControl* C) {
    if (!gtk_window_is_active(GTK_WINDOW(MainWindow))) ActivateWindow(MainWindow);
    C->SetFocus();
    Pump(50);
  };
  auto EntryCenter = [&](GtkWidget* E) {
    gint X = 0, Y = 0, WX = 0, WY = 0;
    gtk_widget_translate_coordinates(E, Reference, gtk_widget_get_allocated_width(E) / 2,
                                     gtk_widget_get_allocated_height(E) / 2, &X, &Y);
    gdk_window_get_origin(gtk_widget_get_window(Reference), &WX, &WY);
    return TPoint{WX + X, WY + Y};
  };
  auto CellCenter = [&](int Row) {
    const TRect R = Grid->CellRect(1, Row);
    return Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  };
  auto Cell = [&](int Row) {
    Grid->HideEditor();
    return Grid->GetCells(1, Row);
  };
  const std::vector<TImePlace> Targets = {
      {"GTK entry", [&] { FocusReference(Entry1); },
       [&] { ClickOnScreen(EntryCenter(Entry2)); },
       [&] {
         for (GtkWidget* E : {Entry1, Entry2}) {
           gtk_entry_reset_im_context(GTK_ENTRY(E));
           gtk_entry_set_text(GTK_ENTRY(E), "");
         }
       },
       [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(Entry1))); },
       [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(Entry2))); }},
      {"edit", [&] { FocusOn(Edit1); }, [&] { ClickOnScreen(ScreenCenterOf(Edit2)); },
       [&] {
         Edit1->SetText("");
         Edit2->SetText("");
       },
       [&] { return Edit1->GetText(); }, [&] { return Edit2->GetText(); }},
      {"typed edit", [&] { FocusOn(Typed); }, [&] { ClickOnScreen(ScreenCenterOf(Edit2)); },
       [&] {
         Typed->SetText("");
         Edit2->SetText("");
       },
       [&] { return Typed->GetText(); }, [&] { return Edit2->GetText(); }},
      {"value cell",
       [&] {
         FocusOn(Grid);
         Grid->SetCol(1);
         Grid->SetRow(1);
         Grid->ShowEditor();
         Pump(50);
       },
       [&] { ClickOnScreen(CellCenter(2)); },
       [&] {
         Grid->HideEditor();
         Grid->SetCells(1, 1, "");
         Grid->SetCells(1, 2, "");
       },
       [&] { return Cell(1); }, [&] { return Cell(2); }},
  };

  const std::vector<TImeLayout> Layouts = {
      {"-layout us",
       {{"H a n o i Return", false, "", "Hanoi", ""},
        {"H u e Tab", false, "", "Hue", ""},
        {"H a n o i", true, "x Return", "Hano", "x"}}},
      {"-layout us -variant intl", {{"dead_acute", true, "e Return", "", "e"}}},
  };
  for (const TImeLayout& L : Layouts) {
    SCOPED_TRACE(L.Setxkbmap);
    UseLayout(L.Setxkbmap);
    std::vector<std::pair<std::string, std::string>> RefGot(L.Rows.size());
    for (const TImePlace& Tg : Targets) {
      SCOPED_TRACE(Tg.Name);
      for (size_t R = 0; R < L.Rows.size(); ++R) {
        const TImeRow& Row = L.Rows[R];
        SCOPED_TRACE(Row.Keys);
        Tg.Clear();
        Tg.Focus();
        PressKeys(Row.Keys);
        if (Row.ClickOther) {
          Tg.ClickOther();
          PressKeys(Row.KeysAfter);
        }
        const std::pair<std::string, std::string> Got{Tg.Get(), Tg.GetOther()};
        EXPECT_EQ(Got.first, Row.First);
        EXPECT_EQ(Got.second, Row.Other) << "the other place";
        if (&Tg == &Targets.front()) RefGot[R] = Got;
        else EXPECT_EQ(Got, RefGot[R]) << "differs from the GTK entries";
      }
    }
  }

  // Ctrl+S while a sequence is pending: a GTK window's shortcuts come before its input method, and
  // the pending character is typed first, as any key that does not continue the sequence types it.
  UseLayout("-layout us");
  for (const TImePlace* Tg : {&Targets[1], &Targets[3]}) {
    SCOPED_TRACE(Tg->Name);
    Tg->Clear();
    Tg->Focus();
    SaveReads = Tg->Get;
    Saved.clear();
    PressKeys("H a n o i ctrl+s");
    EXPECT_EQ(Saved, std::vector<std::string>{"Hanoi"});
  }
  SaveReads = nullptr;

  // The composition is shown at the probe's caret, and the method's candidates are placed where
  // that caret is on the screen; a click elsewhere ends it there, typing nothing.
  UseLayout("-layout us");
  FocusOn(Probe);
  PressKeys("a asciicircum");
  EXPECT_EQ(Probe->Shown, "\u00e2");
  EXPECT_EQ(Probe->Compositions, (std::vector<std::string>{"a", "\u00e2"}));
  TRect Location;
  ASSERT_TRUE(GetImeCaretLocation(Main->GetHandle(), &Location));
  gint AX = 0, AY = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(MainWindow))), &AX, &AY);
  const TPoint CaretOnScreen{AX + Location.Left + 1, AY + (Location.Top + Location.Bottom) / 2};
  EXPECT_EQ(ScreenPixel(CaretOnScreen), 0x000000u) << "the candidate place is not the caret's";
  const TRect Composed = Bounds(CaretOnScreen.X - 12, AY + Location.Top, 10, Location.Height());
  EXPECT_GT(DarkScreenPixels(Composed), 2) << "the composition is not drawn before the caret";
  ClickOnScreen(ScreenCenterOf(Edit2));
  ASSERT_FALSE(Probe->Compositions.empty());
  EXPECT_EQ(Probe->Compositions.back(), "");
  EXPECT_EQ(Probe->Typed, "");
  EXPECT_EQ(DarkScreenPixels(Composed), 0) << "the ended composition is still shown";

  // A typed edit's prefix and suffix: keys and a drag released outside edit only the value.
  const struct {
    const char* Name;
    std::function<void()> Do;
    const char* Window;
  } Weights[] = {
      {"ctrl+a, typing", [] { PressKeys("ctrl+a 1 2 3 4 5"); }, "$ 12345 kg"},
      {"ctrl+delete", [] { PressKeys("Home ctrl+Delete"); }, "$  kg"},
      {"ctrl+shift+right, typing", [] { PressKeys("Home ctrl+shift+Right 7"); }, "$ 7 kg"},
      {"a drag released outside, typing",
       [&] {
         const TPoint From = Weight->ClientToScreen(Weight->PosFromChar(2));
         Xdotool("mousemove " + std::to_string(From.X + 1) + " " + std::to_string(From.Y + 6) + " mousedown 1");
         Pump(100);
         for (int X : {Weight->GetWidth() - 6, Weight->GetWidth() + 30, Weight->GetWidth() + 90}) {
           const TPoint P = Weight->ClientToScreen({X, 8});
           Xdotool("mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y));
           Pump(60);
         }
         Xdotool("mouseup 1");
         Pump(100);
         PressKeys("9");
       },
       "$ 9 kg"},
  };
  for (const auto& W : Weights) {
    SCOPED_TRACE(W.Name);
    Weight->SetText("12");
    FocusOn(Weight);
    W.Do();
    EXPECT_EQ(Weight->TCustomEdit::GetText(), W.Window);
    const std::string Shown = Weight->TCustomEdit::GetText();
    EXPECT_EQ(Weight->GetText(), Shown.size() >= 5 ? Shown.substr(2, Shown.size() - 5) : "?");
  }
  ASSERT_TRUE(SaveNativeWindowPNG(Main->GetHandle(), OutputPath("gtk-input-methods.png")));

  // A key whose press the method took keeps its release, though a dialog took the keyboard
  // before the release came: the dialog's control hears no key-up of a key it never saw pressed.
  TForm* Dialog = ShowMappedForm("Quenlow dialog", 560, 40, 300, 120);
  auto* DialogEdit = new TEdit(Dialog);
  DialogEdit->SetParent(Dialog);
  DialogEdit->SetBounds(10, 10, 260, 24);
  std::vector<Word> KeyUps;
  DialogEdit->OnKeyUp = [&](TObject*, Word& Key, TShiftState) { KeyUps.push_back(Key); };
  Edit1->SetText("");
  FocusOn(Edit1);
  unsigned A = 0;
  int Level = 0;
  ASSERT_TRUE(XFindKey("a", A, Level));
  XFakeKey(A, true);
  Pump(60);
  ActivateWindow(static_cast<GtkWidget*>(GetNativeWidget(Dialog->GetHandle())));
  DialogEdit->SetFocus();
  Pump(50);
  XFakeKey(A, false);
  Pump(100);
  EXPECT_EQ(std::count(KeyUps.begin(), KeyUps.end(), Word('A')), 0);
  EXPECT_EQ(Edit1->GetText(), "") << "the composition left behind was typed";
  EXPECT_EQ(DialogEdit->GetText(), "");
}

}  // namespace
