#include "display/MonitorScreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/FaultShim.h"

bool UnderMonitors(const std::string& Layout, const std::string& Screen) {
  const char* Now = std::getenv("QUENLOW_MONITORS");
  if (dlsym(RTLD_DEFAULT, "quenlow_monitor_shim_loaded") && Now && Layout == Now) return true;
  if (std::getenv("QUENLOW_MONITOR_CHILD")) {
    ADD_FAILURE() << "the monitor shim " QUENLOW_MONITOR_SHIM " did not load in the child process";
    return false;
  }
  // The shim goes to the test program alone, not to the X server and the window manager.
  EXPECT_TRUE(RunTestAgain({"bash", QUENLOW_SOURCE_DIR "/tests/support/display-run.sh", "env",
                            "LD_PRELOAD=" + PreloadWith(QUENLOW_MONITOR_SHIM)},
                           {"QUENLOW_MONITORS=" + Layout, "QUENLOW_DISPLAY_SCREEN=" + Screen, "QUENLOW_MONITOR_CHILD=1"}))
      << "the test failed on the desktop " << Layout << "; its report is above";
  return false;
}

bool ChangeMonitors(const std::string& Layout) {
  setenv("QUENLOW_MONITORS", Layout.c_str(), 1);
  const int Want = static_cast<int>(std::count(Layout.begin(), Layout.end(), ';')) + 1;
  GdkDisplay* D = gdk_display_get_default();
  Display* X = gdk_x11_display_get_xdisplay(D);
  const Window Root = DefaultRootWindow(X);
  // A new physical size is a change of the screen the server announces; the size in pixels
  // stays, as the monitors' rectangles do not say it.
  static int Nudge = 0;
  Nudge = 1 - Nudge;
  XRRSetScreenSize(X, Root, DisplayWidth(X, DefaultScreen(X)), DisplayHeight(X, DefaultScreen(X)),
                   DisplayWidthMM(X, DefaultScreen(X)) + (Nudge ? 1 : -1), DisplayHeightMM(X, DefaultScreen(X)));
  XFlush(X);
  const gint64 End = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (gdk_display_get_n_monitors(D) != Want) {
    if (g_get_monotonic_time() > End) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10000);
  }
  return true;
}
