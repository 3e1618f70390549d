// Keys of the keyboard layouts users have, pressed through the X server: dead keys, Compose,
// AltGr and non-Latin groups type into a value cell, a dialog edit and a typed edit what a GTK
// entry on the same display gets, and Ctrl+S, Ctrl+C and Ctrl+V work with every group active.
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
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

// A place that takes typed text: how it gets the focus, and how its text is set and read.
struct TTarget {
  std::string Name;
  std::function<void()> Focus;
  std::function<void(const std::string&)> Set;
  std::function<std::string()> Get;
  bool OnMainForm = false;  // where the Ctrl+S menu item is
  std::vector<std::pair<Word, TShiftState>>* KeysDown = nullptr;  // its key-downs, where they are seen
};

struct TTyped {
  const char* Keys;
  const char* Text;
};

// The keys of a group that lie where a US layout has S, C, V and F.
struct TShortcutKeys {
  const char *CtrlS, *CtrlC, *CtrlV, *AltF;
};
constexpr TShortcutKeys Latin{"ctrl+s", "ctrl+c", "ctrl+v", "alt+f"};
constexpr TShortcutKeys Cyrillic{"ctrl+Cyrillic_yeru", "ctrl+Cyrillic_es", "ctrl+Cyrillic_em", "alt+Cyrillic_a"};

struct TLayout {
  const char* Setxkbmap;
  int Group;
  std::vector<TTyped> Typed;
  TShortcutKeys Keys;
};

class KeyboardLayouts : public TKeyboardDisplayTest {};

TEST_F(KeyboardLayouts, TypedTextAndShortcutsMatchAGtkEntryInEveryLayout) {
  // The reference: GTK's own entry in a window of its own.
  GtkWidget* Entry = gtk_entry_new();
  ShowReference("Quenlow reference entry", {Entry}, 600, 420);

  // The main form: a value cell of the grid, a typed edit and a menu with Ctrl+S.
  auto* Main = new TForm(Application);
  Main->SetCaption("Quenlow keys");
  Main->SetBounds(40, 40, 460, 300);
  int Saves = 0;
  AddSaveMenu(Main, [&](TObject*) { ++Saves; });
  auto* Grid = new TAdvStringGrid(Main);
  Grid->SetParent(Main);
  Grid->SetBounds(10, 10, 420, 120);
  Grid->SetColCount(2);
  Grid->SetRowCount(3);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  auto* Typed = new TAdvEdit(Main);
  Typed->SetParent(Main);
  Typed->SetBounds(10, 150, 300, 24);
  Typed->SetEditType(etString);

  // A dialog with a plain edit.
  auto* Dialog = new TForm(Application);
  Dialog->SetCaption("Quenlow dialog");
  Dialog->SetBorderStyle(bsDialog);
  Dialog->SetBounds(560, 40, 300, 120);
  auto* DialogEdit = new TEdit(Dialog);
  DialogEdit->SetParent(Dialog);
  DialogEdit->SetBounds(10, 10, 260, 24);
  std::vector<std::pair<Word, TShiftState>> DialogKeys;
  DialogEdit->OnKeyDown = [&](TObject*, Word& K, TShiftState S) { DialogKeys.push_back({K, S}); };
  auto Native = [](TForm* F) { return static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle())); };
  Main->Show();
  Dialog->Show();
  for (GtkWidget* W : {Reference, Native(Main), Native(Dialog)}) {
    ASSERT_NE(W, nullptr);
    for (int I = 0; I < 100 && !gtk_widget_get_mapped(W); ++I) Pump(20);
    ASSERT_TRUE(gtk_widget_get_mapped(W));
  }
  Pump(200);

  auto FocusOn = [&](TForm* F, TWinControl* C) {
    if (!gtk_window_is_active(GTK_WINDOW(Native(F)))) ActivateWindow(Native(F));
    C->SetFocus();
    Pump(50);
  };
  const std::vector<TTarget> Targets = {
      {"GTK entry", [&] { FocusReference(Entry); },
       [&](const std::string& T) { gtk_entry_set_text(GTK_ENTRY(Entry), T.c_str()); },
       [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(Entry))); }},
      {"dialog edit", [&] { FocusOn(Dialog, DialogEdit); }, [&](const std::string& T) { DialogEdit->SetText(T); },
       [&] { return DialogEdit->GetText(); }, false, &DialogKeys},
      {"value cell",
       [&] {
         FocusOn(Main, Grid);
         Grid->SetCol(1);
         Grid->SetRow(1);
         Grid->ShowEditor();
         Pump(50);
       },
       [&](const std::string& T) {
         Grid->HideEditor();
         Grid->SetCells(1, 1, T);
       },
       [&] {
         Grid->HideEditor();
         return Grid->GetCells(1, 1);
       },
       true},
      {"typed edit", [&] { FocusOn(Main, Typed); }, [&](const std::string& T) { Typed->SetText(T); },
       [&] { return Typed->GetText(); }, true},
  };

  const std::vector<TLayout> Layouts = {
      {"-layout us -option compose:ralt", 0,
       {{"H i exclam", "Hi!"}, {"Multi_key apostrophe e", "\u00e9"}, {"Multi_key o c", "\u00a9"}},
       Latin},
      {"-layout de", 0,
       {{"dead_acute e dead_circumflex a dead_grave o", "\u00e9\u00e2\u00f2"},
        {"at EuroSign", "@\u20ac"},
        {"odiaeresis ssharp", "\u00f6\u00df"}},
       Latin},
      {"-layout us -variant intl", 0,
       {{"dead_acute space E U dead_acute space", "'EU'"},
        {"dead_diaeresis u dead_acute e", "\u00fc\u00e9"},
        {"adiaeresis", "\u00e4"}},
       Latin},
      {"-layout fr", 0,
       {{"dead_circumflex e dead_diaeresis i", "\u00ea\u00ef"},
        {"eacute egrave ccedilla agrave", "\u00e9\u00e8\u00e7\u00e0"},
        {"1 2 at", "12@"}},
       Latin},
      {"-layout ru,us", 0,
       {{"Cyrillic_pe Cyrillic_er Cyrillic_i Cyrillic_ve Cyrillic_ie Cyrillic_te",
         "\u043f\u0440\u0438\u0432\u0435\u0442"}},
       Cyrillic},
      {"-layout ru,us", 1, {{"a b c", "abc"}}, Latin},
  };

  for (const TLayout& L : Layouts) {
    SCOPED_TRACE(std::string(L.Setxkbmap) + ", group " + std::to_string(L.Group));
    UseLayout(L.Setxkbmap, L.Group);
    ASSERT_EQ(ActiveGroup(), L.Group);
    // Target by target, so that the focus moves between windows only a few times.
    std::vector<std::string> RefText(L.Typed.size());
    for (const TTarget& Tg : Targets) {
      SCOPED_TRACE(Tg.Name);
      for (size_t R = 0; R < L.Typed.size(); ++R) {
        const TTyped& T = L.Typed[R];
        SCOPED_TRACE(T.Keys);
        Tg.Set("");
        Tg.Focus();
        if (Tg.KeysDown) Tg.KeysDown->clear();
        PressKeys(T.Keys);
        const std::string Got = Tg.Get();
        EXPECT_EQ(Got, T.Text);
        if (Tg.KeysDown) {
          // A key that the input method takes for a sequence has no key-down of its own: at most
          // one key-down (modifiers aside) per character typed.
          const auto Keys = std::count_if(Tg.KeysDown->begin(), Tg.KeysDown->end(), [](const auto& K) {
            return K.first != VK_SHIFT && K.first != VK_CONTROL && K.first != VK_MENU;
          });
          EXPECT_LE(Keys, static_cast<long>(g_utf8_strlen(T.Text, -1))) << "key-downs";
        }
        if (&Tg == &Targets.front()) RefText[R] = Got;
        else EXPECT_EQ(Got, RefText[R]) << "differs from the GTK entry";
      }
      Tg.Set("copy me");
      Tg.Focus();
      PressKeys("Home shift+End");
      Clipboard()->SetAsText("stale");
      PressKeys(L.Keys.CtrlC);
      EXPECT_EQ(Clipboard()->GetAsText(), "copy me") << "Ctrl+C";
      PressKeys(std::string("End ") + L.Keys.CtrlV);
      if (Tg.OnMainForm) {
        const int Before = Saves;
        PressKeys(L.Keys.CtrlS);
        EXPECT_EQ(Saves, Before + 1) << "Ctrl+S";
      }
      EXPECT_EQ(Tg.Get(), "copy mecopy me") << "Ctrl+V";
      if (Tg.KeysDown) {
        Tg.KeysDown->clear();
        PressKeys(L.Keys.AltF);
        const std::pair<Word, TShiftState> AltF{'F', TShiftState{ssAlt}};
        const bool Seen = std::find(Tg.KeysDown->begin(), Tg.KeysDown->end(), AltF) != Tg.KeysDown->end();
        EXPECT_TRUE(Seen) << "Alt+F";
      }
    }
  }
}

}  // namespace
