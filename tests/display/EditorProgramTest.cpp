// The real program on a real display: started on a fixture project, a tree node clicked, a value
// typed, and the window as the X server shows it saved for a person to look at.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "display/KeySupport.h"
#include "editor/PasswordCodec.h"
#include "platform/gtk/GtkBackend.h"
#include "support/LocaleSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& Command) {
  gchar* out = nullptr;
  gint status = 0;
  g_spawn_command_line_sync(Command.c_str(), &out, nullptr, &status, nullptr);
  std::string s = out ? out : "";
  g_free(out);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string ReadFile(const fs::path& Path) {
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(Path.c_str(), &text, &size, nullptr)) return "(unreadable)";
  std::string s(text, size);
  g_free(text);
  return s;
}

// Where a window's client area is on the screen, as the X server has it (a window manager's
// frame around it is not counted), in the form "X=..\nY=..\nWIDTH=..\nHEIGHT=..".
std::string ClientGeometry(const std::string& Window) {
  const std::string info = Shell("xwininfo -id " + Window);
  std::string out;
  for (auto [label, key] : {std::pair{"Absolute upper-left X:", "X="}, {"Absolute upper-left Y:", "Y="},
                            {"Width:", "WIDTH="}, {"Height:", "HEIGHT="}}) {
    const size_t at = info.find(label);
    if (at == std::string::npos) continue;
    out += std::string(key) + std::to_string(std::stoi(info.substr(at + std::strlen(label)))) + "\n";
  }
  return out;
}

void Pause(int Ms) { g_usleep(static_cast<gulong>(Ms) * 1000); }

// The screen's pixels of a rectangle.
GdkPixbuf* Grab(int X, int Y, int W, int H) {
  gdk_display_sync(gdk_display_get_default());
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), X, Y, W, H);
}

guint32 PixelAt(GdkPixbuf* P, int X, int Y) {
  const guchar* p = gdk_pixbuf_get_pixels(P) + Y * gdk_pixbuf_get_rowstride(P) + X * gdk_pixbuf_get_n_channels(P);
  return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
}

// Pixels within a rectangle of the picture that differ from Background by more than a little.
int InkIn(GdkPixbuf* P, int X0, int Y0, int X1, int Y1) {
  const guint32 bg = PixelAt(P, X0, Y0);
  int ink = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) {
      const guint32 c = PixelAt(P, x, y);
      int d = std::abs(int(c >> 16) - int(bg >> 16)) + std::abs(int((c >> 8) & 255) - int((bg >> 8) & 255)) +
              std::abs(int(c & 255) - int(bg & 255));
      if (d > 90) ++ink;
    }
  return ink;
}

int DifferentPixels(GdkPixbuf* A, GdkPixbuf* B, int X0, int Y0, int X1, int Y1) {
  int n = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x)
      if (PixelAt(A, x, y) != PixelAt(B, x, y)) ++n;
  return n;
}

// The program's window, waited for a minute at most: a program that shows another window instead
// (only its About box, as under a Turkish locale once) fails the test instead of holding it.
std::string MainWindow() { return Shell("timeout 60 xdotool search --sync --onlyvisible --name '^Quenlow$'"); }

// Each test runs the program in the C locale and in the locale of users whose case rules differ
// from English: Turkish folds 'i' to the dotted capital and writes a decimal comma.
class EditorProgram : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (::testing::UnitTest::GetInstance()->current_test_info()->value_param()) locale_ = GetParam();
    if (!locale_.empty()) {
      REQUIRE_TEST_LOCALE(locale_);
      // Only the program looks its locale up there: this process's own locale loads under
      // LOCPATH would leave the C library's copies of the search list behind.
      if (const char* P = std::getenv("LOCPATH")) locpath_ = P;
      ::unsetenv("LOCPATH");
    }
    std::string error;
    ASSERT_TRUE(InstallGtkBackend(&error)) << error;
    dir_ = fs::temp_directory_path() / ("quenlow-program-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "config");
    for (const char* f : {"rules.mf", "descriptions.xml", "complete.onx"})
      fs::copy_file(FixturePath(std::string("editor/") + f), dir_ / f, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Start(const std::string& Project) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::setenv("HOME", dir_.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
      if (!locale_.empty()) {
        // As a user of that language starts it: the toolkit takes the locale from these (and
        // finds it through the LOCPATH that SetUp found).
        if (!locpath_.empty()) {
          ::setenv("LOCPATH", locpath_.c_str(), 1);
          // The C library leaves a copy of LOCPATH's search list behind at each load; the
          // suppression that names it needs symbols in the program's leak report.
          const char* A = std::getenv("ASAN_OPTIONS");
          ::setenv("ASAN_OPTIONS", (std::string(A ? A : "") + ":symbolize=1").c_str(), 1);
        }
        ::setenv("LANG", locale_.c_str(), 1);
        ::setenv("LC_ALL", locale_.c_str(), 1);
      }
      if (log_.empty()) {
        // A GTK critical is a program error: it stops the program, and the test sees it.
        ::setenv("G_DEBUG", "fatal-criticals", 1);
      } else {
        // The test reads the criticals itself, to tell ours from GTK's own.
        ::unsetenv("G_DEBUG");
        if (!::freopen(log_.c_str(), "w", stderr)) ::_exit(127);
      }
      ::execl(QUENLOW_PROGRAM, QUENLOW_PROGRAM, Project.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Starts the program on Project and waits for its window, whose place is then (x_, y_).
  void Launch(const std::string& Project) {
    Start(Project);
    const std::string window = MainWindow();
    ASSERT_FALSE(window.empty());
    Shell("xdotool windowactivate --sync " + window);
    Pause(800);
    const std::string geometry = ClientGeometry(window);
    const size_t xAt = geometry.find("X="), yAt = geometry.find("Y=");
    ASSERT_NE(xAt, std::string::npos);
    ASSERT_NE(yAt, std::string::npos);
    x_ = std::stoi(geometry.substr(xAt + 2));
    y_ = std::stoi(geometry.substr(yAt + 2));
  }
  // A left click at (X, Y) of the window.
  void Click(int X, int Y) {
    Shell("xdotool mousemove " + std::to_string(x_ + X) + " " + std::to_string(y_ + Y));
    Pause(200);
    Shell("xdotool mousedown 1");
    Pause(80);
    Shell("xdotool mouseup 1");
    Pause(500);
  }
  // File > Exit (Ctrl+E); the program ends by itself, without an error.
  void ExitByMenu() {
    Shell("xdotool key ctrl+e");
    // A sanitized program checks its heap for leaks as it ends, which on a busy machine takes
    // seconds: the wait ends as soon as it has exited.
    int status = -1;
    for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) Pause(100);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (status == -1) {
      // Still running: ended here, or it would outlive the test holding ctest's output pipe.
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  // The saved project is Original with Schema B's value "sales" made Value, and nothing else changed.
  void ExpectSavedSchemaB(const std::string& Original, const std::string& Value) {
    std::string expected = Original;
    const std::string from = "<SchemaB>sales</SchemaB>";
    ASSERT_NE(expected.find(from), std::string::npos);
    expected.replace(expected.find(from), from.size(), "<SchemaB>" + Value + "</SchemaB>");
    EXPECT_EQ(ReadFile(dir_ / "complete.onx"), expected);
  }

  fs::path dir_;
  pid_t pid_ = -1;
  std::string log_;  // where the program's errors go; empty: criticals stop it
  std::string locale_;  // the program's locale; empty: the test's own
  std::string locpath_;  // where the program finds it
  int x_ = 0, y_ = 0;
};

TEST_P(EditorProgram, OpensTheProjectTakesAClickAndATypedValue) {
  Start("complete.onx");
  const std::string window = MainWindow();
  ASSERT_FALSE(window.empty());
  Shell("xdotool windowactivate --sync " + window);
  Pause(800);
  // The client area's place on the screen.
  const std::string geometry = ClientGeometry(window);
  int x = 0, y = 0, w = 0, h = 0;
  for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
    const size_t at = geometry.find(key);
    ASSERT_NE(at, std::string::npos) << geometry;
    const int v = std::stoi(geometry.substr(at + std::strlen(key)));
    if (key[0] == 'X') x = v;
    if (key[0] == 'Y') y = v;
    if (key[0] == 'W') w = v;
    if (key[0] == 'H') h = v;
  }
  ASSERT_GE(w, 792);
  ASSERT_GE(h, 566);

  GdkPixbuf* opened = Grab(x, y, w, h);
  ASSERT_NE(opened, nullptr);
  gdk_pixbuf_save(opened, OutputPath("program-opened.png").c_str(), "png", nullptr, nullptr);
  // The tree is filled; the right pane shows the root's description.
  EXPECT_GT(InkIn(opened, 30, 60, 200, 180), 300);
  EXPECT_GT(InkIn(opened, 220, 64, 780, 90), 200);

  // A click on "Structure", the third row of the tree.
  auto click = [&](int X, int Y) {
    Shell("xdotool mousemove " + std::to_string(x + X) + " " + std::to_string(y + Y));
    Pause(200);
    Shell("xdotool mousedown 1");
    Pause(80);
    Shell("xdotool mouseup 1");
    Pause(500);
  };
  click(68, 90);
  GdkPixbuf* selected = Grab(x, y, w, h);
  gdk_pixbuf_save(selected, OutputPath("program-selected.png").c_str(), "png", nullptr, nullptr);
  // The property grid came up with the Structure values.
  EXPECT_GT(InkIn(selected, 230, 180, 560, 260), 300);

  // Schema B's value typed anew from the keyboard.
  click(450, 209);
  Shell("xdotool key --delay 40 Home shift+End");
  Shell("xdotool type --delay 40 reporting");
  Shell("xdotool key Return");
  Pause(500);
  GdkPixbuf* edited = Grab(x, y, w, h);
  gdk_pixbuf_save(edited, OutputPath("program-edited.png").c_str(), "png", nullptr, nullptr);
  EXPECT_GT(DifferentPixels(selected, edited, 370, 200, 560, 218), 40);
  // Enter advanced to the next value, whose editor opened there; the values below it stay.
  EXPECT_EQ(DifferentPixels(selected, edited, 370, 245, 560, 260), 0);

  g_object_unref(edited);
  g_object_unref(selected);
  g_object_unref(opened);
}

// Ctrl+S writes the typed value into the file; everything else stays byte for byte.
TEST_P(EditorProgram, CtrlSSavesTheTypedValueAndNothingElse) {
  const std::string original = ReadFile(dir_ / "complete.onx");
  Launch("complete.onx");
  // Structure, then Schema B's value typed anew; the editor is still open when Ctrl+S comes.
  Click(68, 90);
  Click(450, 209);
  Shell("xdotool key --delay 40 Home shift+End");
  Shell("xdotool type --delay 40 reporting");
  Pause(300);
  Shell("xdotool key ctrl+s");
  Pause(1000);
  GdkPixbuf* saved = Grab(x_, y_, 800, 600);
  gdk_pixbuf_save(saved, OutputPath("program-saved.png").c_str(), "png", nullptr, nullptr);
  // Reloaded after the save: the root is selected again and its note shows where the grid was.
  EXPECT_GT(InkIn(saved, 350, 135, 660, 180), 100);
  g_object_unref(saved);
  ExitByMenu();

  ExpectSavedSchemaB(original, "reporting");
}

// A value typed with dead keys and AltGr under a German layout and saved with the key of Ctrl+S
// under a Russian group: the file holds the accented value, everything else stays byte for byte.
TEST_F(EditorProgram, AValueTypedWithDeadKeysIsSavedByCtrlSUnderARussianGroup) {
  const std::string original = ReadFile(dir_ / "complete.onx");
  struct TUsLayoutAfter {
    ~TUsLayoutAfter() { UseLayout("-layout us"); }
  } restore;
  const TSimpleInputMethod inputMethod;  // the program inherits it
  UseLayout("-layout de");
  Launch("complete.onx");
  Click(68, 90);
  Click(450, 209);
  PressKeys("Home shift+End dead_acute e dead_circumflex a dead_grave o at EuroSign");
  UseLayout("-layout ru,us");
  PressKeys("ctrl+Cyrillic_yeru");
  Pause(1000);
  UseLayout("-layout us");
  ExitByMenu();

  ExpectSavedSchemaB(original, "\u00e9\u00e2\u00f2@\u20ac");
}

// Values that merely hold the word "randomfile" are saved as typed, the password enciphered, and
// the program opened on the saved file shows them as typed again.
TEST_P(EditorProgram, ValuesHoldingRandomFileSurviveSaveAndReopen) {
  const std::string path = "/srv/RandomFiles/sales.snp", password = "myRandomFilePw";
  // Tree rows from the top: the root, Connections, then (expanded) Connection1 and Connection2.
  // Value rows of a connection: Password is the seventh, Offline Snapshot the eighth.
  const int connection1 = 90, connection2 = 106, passwordRow = 314, offlineRow = 335, value = 450;
  auto openConnections = [&] {
    Click(68, 74);
    Shell("xdotool key Right");
    Pause(300);
  };
  // The text of a value cell, as its editor copies it to the clipboard.
  auto cellText = [&](int Row) {
    Click(value, Row);
    Shell("xdotool key --delay 40 Home shift+End ctrl+c");
    Pause(300);
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string s = text ? text : "(nothing)";
    g_free(text);
    Shell("xdotool key Escape");
    Pause(200);
    return s;
  };

  Launch("complete.onx");
  openConnections();
  Click(68, connection1);
  Click(value, passwordRow);
  Shell("xdotool key --delay 40 Home shift+End");
  Shell("xdotool type --delay 40 " + password);
  Shell("xdotool key Return");
  Pause(300);
  Click(68, connection2);
  Click(value, offlineRow);
  Shell("xdotool key --delay 40 Home shift+End");
  Shell("xdotool type --delay 40 " + path);
  Shell("xdotool key Return");
  Pause(300);
  GdkPixbuf* typed = Grab(x_, y_, 800, 600);
  gdk_pixbuf_save(typed, OutputPath("program-randomfile-typed.png").c_str(), "png", nullptr, nullptr);
  g_object_unref(typed);
  Shell("xdotool key ctrl+s");
  Pause(1000);
  ExitByMenu();

  const std::string saved = ReadFile(dir_ / "complete.onx");
  EXPECT_NE(saved.find("<Offline>" + path + "</Offline>"), std::string::npos) << saved;
  const size_t a = saved.find("<Password>") + 10, b = saved.find("</Password>");
  ASSERT_LT(a, b) << saved;
  AnsiString plain;
  EXPECT_TRUE(PasswordCodec::DecipherPassword(saved.substr(a, b - a), plain)) << saved.substr(a, b - a);
  EXPECT_EQ(plain, password);

  // Opened again: both values show as typed.
  Launch("complete.onx");
  openConnections();
  Click(68, connection1);
  EXPECT_EQ(cellText(passwordRow), password);
  Click(68, connection2);
  EXPECT_EQ(cellText(offlineRow), path);
  GdkPixbuf* reopened = Grab(x_, y_, 800, 600);
  gdk_pixbuf_save(reopened, OutputPath("program-randomfile-reopened.png").c_str(), "png", nullptr, nullptr);
  g_object_unref(reopened);
  ExitByMenu();
}

// The file chooser closed with Escape leaves the program running, without a GTK critical.
TEST_P(EditorProgram, TheFileChooserClosesCleanly) {
  Launch("complete.onx");
  for (int round = 0; round < 2; ++round) {
    Shell("xdotool key ctrl+o");
    ASSERT_FALSE(Shell("xdotool search --sync --onlyvisible --name '^Open'").empty());
    Pause(800);
    Shell("xdotool key Escape");
    Pause(800);
    int status = 0;
    ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the program ended: " << status;
  }
  ExitByMenu();
}

// A path typed into the file chooser as soon as it shows, as a quick user does: the first key
// opens its location entry, the keys after it must all land there though the entry shows a frame
// later, and nothing raises a GTK critical. The chooser takes the path and closes.
TEST_P(EditorProgram, APathTypedIntoTheFileChooserArrivesWhole) {
  fs::copy_file(dir_ / "complete.onx", dir_ / "typed.onx");
  // The chooser's location entry may run its inline completion before GTK has loaded the folder's
  // model (GTK_IS_TREE_MODEL, a race inside GTK that tools/gtk-chooser-typing.c shows without us);
  // any other critical, a key dropped on an unrealized widget among them, is ours.
  log_ = (dir_ / "stderr.txt").string();
  Launch("complete.onx");
  Shell("xdotool key ctrl+o");
  ASSERT_FALSE(Shell("xdotool search --sync --onlyvisible --name '^Open'").empty());
  Shell("xdotool type --delay 12 '" + (dir_ / "typed.onx").string() + "'");
  Pause(1000);
  Shell("xdotool key Return");
  // A loaded machine may take a while to open the project; a path that lost a key never closes it.
  std::string chooser = "open";
  for (int i = 0; i < 30 && !chooser.empty(); ++i) {
    Pause(500);
    chooser = Shell("xdotool search --onlyvisible --name '^Open'");
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the program ended: " << status;
  EXPECT_EQ(chooser, "") << "the chooser did not take the path";
  ExitByMenu();
  std::ifstream Log(log_);
  for (std::string Line; std::getline(Log, Line);)
    if (Line.find("CRITICAL") != std::string::npos) {
      EXPECT_NE(Line.find("GTK_IS_TREE_MODEL"), std::string::npos) << Line;
    }
}

}  // namespace

namespace {

// The window's client area on the screen. A window manager puts the window into a frame of
// its own: the place on the screen is read as the X server gives it, not relative to the frame.
bool WindowGeometry(const std::string& Window, int& X, int& Y, int& W, int& H) {
  const std::string info = Shell("xwininfo -id " + Window);
  for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
    const size_t at = info.find(key);
    if (at == std::string::npos) return false;
    const int v = std::stoi(info.substr(at + std::strlen(key)));
    (key[0] == 'W' ? W : key[0] == 'H' ? H : key[20] == 'X' ? X : Y) = v;
  }
  return true;
}

// Pixels of a rectangle that are pure black: text, lines, or a part of the window nobody painted.
int BlackIn(GdkPixbuf* P, int X0, int Y0, int X1, int Y1) {
  int n = 0;
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) n += PixelAt(P, x, y) == 0;
  return n;
}

}  // namespace

// Under a window manager the window is made larger and smaller as a user does: its contents
// follow, the status bar at the bottom, the grid to the right edge, nothing left unpainted.
TEST_P(EditorProgram, TheWindowFollowsItsSizeUnderAWindowManager) {
  if (Shell("sh -c 'command -v openbox'").empty()) GTEST_SKIP() << "openbox is not installed (tools/install-deps.sh)";
  GPid wm = 0;
  gchar* argv[] = {const_cast<gchar*>("openbox"), const_cast<gchar*>("--sm-disable"), nullptr};
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &wm, nullptr));
  struct TStopWm {
    GPid Pid;
    ~TStopWm() {
      ::kill(Pid, SIGTERM);
      int status = 0;
      ::waitpid(Pid, &status, 0);
    }
  } stopWm{wm};
  Pause(1000);
  Start("complete.onx");
  const std::string window = MainWindow();
  ASSERT_FALSE(window.empty());
  Shell("xdotool windowactivate --sync " + window);
  Pause(800);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(WindowGeometry(window, x, y, w, h));
  GdkPixbuf* before = Grab(x, y, w, h);
  ASSERT_NE(before, nullptr);
  // The status bar's colour, read half-way along it (past the text of its one panel).
  const guint32 bar = PixelAt(before, w / 2, h - 8);
  g_object_unref(before);

  struct Case {
    int W, H;
  };
  for (const Case& c : {Case{1100, 820}, Case{900, 650}}) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    Shell("xdotool windowsize --sync " + window + " " + std::to_string(c.W) + " " + std::to_string(c.H));
    Pause(1200);
    ASSERT_TRUE(WindowGeometry(window, x, y, w, h));
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
    GdkPixbuf* shot = Grab(x, y, w, h);
    ASSERT_NE(shot, nullptr);
    gdk_pixbuf_save(shot, OutputPath("program-resized-" + std::to_string(c.W) + ".png").c_str(), "png", nullptr,
                    nullptr);
    // The strips along the right and bottom edges are painted (a few black pixels of text or
    // lines at most; left unpainted they are black throughout).
    EXPECT_LT(BlackIn(shot, w - 24, 0, w, h), 24 * h / 20);
    EXPECT_LT(BlackIn(shot, 0, h - 24, w, h), 24 * w / 20);
    // The status bar lies along the new bottom edge, across the whole width.
    EXPECT_EQ(PixelAt(shot, w / 2, h - 8), bar);
    EXPECT_EQ(PixelAt(shot, w - 40, h - 8), bar);
    g_object_unref(shot);
  }
  ExitByMenu();
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorProgram, ::testing::Values("C.UTF-8", "tr_TR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& I) {
                           std::string N = I.param;
                           for (char& C : N)
                             if (!IsAsciiAlnum(C)) C = '_';
                           return N;
                         });
