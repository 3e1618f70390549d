// From process start to the first painted frame: the editor started on the example project,
// beside a bare GTK window started and watched the same way. Needs a display (run it under
// xvfb-run); each run forks the program, polls the X server until the window shows its content,
// then ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Searches depth first and returns the first viewable window whose title equals Title exactly, or
// 0 when there is none. A window with the right title that is not yet mapped does not end the
// search; its children are still tried.
Window FindViewable(Display* D, Window W, const char* Title) {
  char* name = nullptr;
  if (XFetchName(D, W, &name) && name) {
    const bool same = std::string(name) == Title;
    XFree(name);
    XWindowAttributes a;
    if (same && XGetWindowAttributes(D, W, &a) && a.map_state == IsViewable) return W;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(D, W, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = FindViewable(D, children[i], Title);
    if (children) XFree(children);
  }
  return found;
}

// Pixels of the rectangle for which Match holds (0 when the window cannot be read).
int Count(Display* D, Window W, int X, int Y, int Wd, int Ht, const std::function<bool(unsigned long)>& Match) {
  // The rectangle is relative to W. XGetImage fails if it reaches outside the window, so a window
  // still too small counts as 0 and is polled again.
  XImage* img = XGetImage(D, W, X, Y, static_cast<unsigned>(Wd), static_cast<unsigned>(Ht), AllPlanes, ZPixmap);
  if (!img) return 0;
  int n = 0;
  for (int y = 0; y < Ht; ++y)
    for (int x = 0; x < Wd; ++x)
      if (Match(XGetPixel(img, x, y))) ++n;
  XDestroyImage(img);
  return n;
}

// The window counts as painted once at least MinPixels pixels of the rectangle satisfy Match: 150
// of 180 x 120 for the editor, all 100 of 10 x 10 for the bare window.
struct TProbe {
  const char* Title;
  int X, Y, W, H, MinPixels;
  std::function<bool(unsigned long)> Match;
};

// Xlib's default handler ends the process on a protocol error, and a window may vanish between
// being listed and being read.
int OnlyErrorsIgnored(Display*, XErrorEvent*) { return 0; }

void StartUntilPainted(benchmark::State& State, const char* Program, const std::string& Dir,
                       const std::string& Argument, const TProbe& Probe) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    State.SkipWithError("no display");
    return;
  }
  XSetErrorHandler(OnlyErrorsIgnored);
  // Named by the benchmark's own pid, so all iterations share one home and later starts find what
  // earlier ones left there.
  const std::string home = std::filesystem::temp_directory_path() / ("quenlow-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  for (auto _ : State) {
    // Taken before the fork, so process creation and exec are part of the measured time.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // _exit keeps the forked copy from running the benchmark's exit handlers or flushing its
      // buffers.
      if (::chdir(Dir.c_str()) != 0) ::_exit(127);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      if (Argument.empty())
        ::execl(Program, Program, static_cast<char*>(nullptr));
      else
        ::execl(Program, Program, Argument.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool painted = false;
    while (!painted && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      if (Window w = FindViewable(d, DefaultRootWindow(d), Probe.Title))
        painted = Count(d, w, Probe.X, Probe.Y, Probe.W, Probe.H, Probe.Match) >= Probe.MinPixels;
      // The pause adds up to about half a millisecond to the measured time.
      if (!painted) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Read before the kill and the wait, so shutdown is not counted.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!painted) {
      State.SkipWithError("the window never showed its content");
      break;
    }
    State.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(home);
  XCloseDisplay(d);
}

// The three channels sum to under 200 of 765: 0x404040 gives 192 and is dark, 0x336699 gives 306
// and is not.
bool Dark(unsigned long P) { return ((P >> 16) & 255) + ((P >> 8) & 255) + (P & 255) < 200; }

void BM_EditorFirstFrame(benchmark::State& State) {
  // The tree's captions are drawn: the example project is open.
  StartUntilPainted(State, QUENLOW_PROGRAM, QUENLOW_SOURCE_DIR "/examples", "sample.onx",
                    {"Quenlow", 20, 60, 180, 120, 150, Dark});
}

void BM_BareGtkWindowFirstFrame(benchmark::State& State) {
  StartUntilPainted(State, BARE_GTK_WINDOW, QUENLOW_SOURCE_DIR "/examples", "",
                    {"Bare", 300, 200, 10, 10, 100, [](unsigned long P) { return (P & 0xFFFFFF) == 0x336699; }});
}

BENCHMARK(BM_BareGtkWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_EditorFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
