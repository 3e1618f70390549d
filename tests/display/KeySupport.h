// Keys pressed through the X server (XTest) under a keyboard layout set with setxkbmap, as a user
// of that layout presses them: a key is named by the keysym it gives in the active group, and
// the Shift and AltGr it needs at that level are held for it.
#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "display/DisplaySupport.h"
#include "platform/framework/Menus.h"

// KeySupport.cpp, where the X headers are.
void XLockKeyboardGroup(int Group);
int XActiveKeyboardGroup();
// The key and the lowest level at which the active group gives the keysym named Name.
bool XFindKey(const std::string& Name, unsigned& Code, int& Level);
unsigned XKeycodeOf(const std::string& KeysymName);
void XFakeKey(unsigned Code, bool Down);
unsigned long XWindowOf(GtkWidget* TopLevel);
// The pointer to screen point (X, Y), and its first button pressed or released there.
void XFakePointer(int X, int Y);
void XFakeButton(bool Down);

// GTK's own input method (its dead keys and Compose table), or another module GTK ships (its
// Vietnamese "viqr"), for the windows made while it lives, whatever input method the desktop that
// runs the tests has.
class TSimpleInputMethod {
 public:
  explicit TSimpleInputMethod(const char* Module = "gtk-im-context-simple") {
    if (const char* Was = g_getenv("GTK_IM_MODULE")) Was_ = Was, Had_ = true;
    g_setenv("GTK_IM_MODULE", Module, TRUE);
  }
  ~TSimpleInputMethod() {
    if (Had_) g_setenv("GTK_IM_MODULE", Was_.c_str(), TRUE);
    else g_unsetenv("GTK_IM_MODULE");
  }

 private:
  std::string Was_;
  bool Had_ = false;
};

// The server's layout (setxkbmap arguments, e.g. "-layout ru,us" or "-layout us -option compose:ralt"),
// with Group active, once our keymap has followed it.
inline void UseLayout(const std::string& SetxkbmapArgs, int Group = 0) {
  const std::string Cmd = "setxkbmap -option '' " + SetxkbmapArgs;
  gint Status = 0;
  ASSERT_TRUE(g_spawn_command_line_sync(Cmd.c_str(), nullptr, nullptr, &Status, nullptr));
  ASSERT_EQ(Status, 0) << Cmd;
  XLockKeyboardGroup(Group);
  Pump(300);
}

inline int ActiveGroup() { return XActiveKeyboardGroup(); }

// Presses each blank-separated key in turn: "dead_acute e", "ctrl+Cyrillic_es", "shift+End".
// A prefix ctrl+, alt+ or shift+ holds that modifier too.
inline void PressKeys(const std::string& Keys) {
  std::istringstream In(Keys);
  for (std::string Token; In >> Token;) {
    std::vector<unsigned> Held;
    size_t Plus;
    while ((Plus = Token.find('+')) != std::string::npos && Plus > 0 && Plus + 1 < Token.size()) {
      const std::string Mod = Token.substr(0, Plus);
      Token = Token.substr(Plus + 1);
      Held.push_back(XKeycodeOf(Mod == "ctrl" ? "Control_L" : Mod == "alt" ? "Alt_L" : "Shift_L"));
    }
    unsigned Code = 0;
    int Level = 0;
    ASSERT_TRUE(XFindKey(Token, Code, Level)) << Token << " is on no key of group " << ActiveGroup();
    // Level 1 is Shift's, 2 AltGr's, 3 both.
    if (Level & 1) Held.push_back(XKeycodeOf("Shift_L"));
    if (Level & 2) {
      unsigned AltGr = 0;
      int AltGrLevel = 0;
      ASSERT_TRUE(XFindKey("ISO_Level3_Shift", AltGr, AltGrLevel)) << "no AltGr for " << Token;
      Held.push_back(AltGr);
    }
    for (unsigned C : Held) XFakeKey(C, true);
    XFakeKey(Code, true);
    XFakeKey(Code, false);
    for (auto It = Held.rbegin(); It != Held.rend(); ++It) XFakeKey(*It, false);
    Pump(20);
  }
  Pump(40);
}

// Gives the X input focus to a top-level window through the window manager.
inline void ActivateWindow(GtkWidget* TopLevel) {
  Xdotool("windowactivate --sync " + std::to_string(XWindowOf(TopLevel)));
  for (int I = 0; I < 100 && !gtk_window_is_active(GTK_WINDOW(TopLevel)); ++I) Pump(20);
  Pump(50);
}

// Keys typed under a layout and an input method into our controls and into GTK's own entries in
// a window of their own, the reference the typed text is compared with.
class TKeyboardDisplayTest : public TGtkDisplayTest {
 protected:
  explicit TKeyboardDisplayTest(const char* InputMethodModule = "gtk-im-context-simple")
      : InputMethod(InputMethodModule) {}
  void TearDown() override {
    // A run of all display tests on one server goes on with the layout the others expect.
    UseLayout("-layout us");
    if (Reference) gtk_widget_destroy(Reference);
    TGtkDisplayTest::TearDown();
  }
  // The reference window, at X, Y, holding Entries one under the other.
  void ShowReference(const char* Title, std::initializer_list<GtkWidget*> Entries, int X, int Y) {
    Reference = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(Reference), Title);
    GtkWidget* Box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    for (GtkWidget* E : Entries) gtk_box_pack_start(GTK_BOX(Box), E, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(Reference), Box);
    gtk_window_move(GTK_WINDOW(Reference), X, Y);
    gtk_widget_show_all(Reference);
  }

  // A File menu on F whose Save item has Ctrl+S.
  static void AddSaveMenu(TForm* F, TNotifyEvent OnSave) {
    auto* Menu = new TMainMenu(F);
    auto* File = new TMenuItem(F);
    File->SetCaption("&File");
    auto* Save = new TMenuItem(F);
    Save->SetCaption("&Save");
    Save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    Save->OnClick = std::move(OnSave);
    File->Add(Save);
    Menu->GetItems()->Add(File);
    F->SetMenu(Menu);
  }
  void FocusReference(GtkWidget* Entry) {
    if (!gtk_window_is_active(GTK_WINDOW(Reference))) ActivateWindow(Reference);
    gtk_widget_grab_focus(Entry);
    Pump(50);
  }

  TSimpleInputMethod InputMethod;
  GtkWidget* Reference = nullptr;
};
