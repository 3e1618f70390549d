// Desktops of two monitors for the headless placement tables, and the rule they check: what opens
// for an anchor on one monitor (a menu, a hint, a drop-down, a dialog over its form) lies just where
// it lies on a desktop of that monitor alone; the other monitor, primary or not, changes nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/Backend.h"
#include "platform/windows/Windows.h"

struct TTwoMonitorDesktop {
  const char* Name;
  std::vector<TMonitorInfo> Monitors;
};

// The left one primary with a panel at its foot, a taller one right of it; the mirror (the right
// one primary, its panel at its foot); the primary at the origin with another left of it that
// begins higher, so that the desktop reaches into negative coordinates.
inline const std::vector<TTwoMonitorDesktop>& TwoMonitorDesktops() {
  static const std::vector<TTwoMonitorDesktop> D = {
      {"left primary",
       {{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true}, {Rect(1920, 0, 3840, 1200), Rect(1920, 0, 3840, 1200), false}}},
      {"right primary",
       {{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080), false}, {Rect(1920, 0, 3840, 1200), Rect(1920, 0, 3840, 1160), true}}},
      {"primary right of another",
       {{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true}, {Rect(-1600, -300, 0, 900), Rect(-1600, -300, 0, 900), false}}},
  };
  return D;
}

// Sets the headless monitors for its lifetime.
class TMonitorScope {
 public:
  explicit TMonitorScope(std::vector<TMonitorInfo> M) { SetHeadlessMonitors(std::move(M)); }
  ~TMonitorScope() { SetHeadlessMonitors({}); }
  TMonitorScope(const TMonitorScope&) = delete;
  TMonitorScope& operator=(const TMonitorScope&) = delete;
};

// Opens the window for an anchor on monitor M of the desktop and again on a desktop of M alone
// (Open opens it, reads its screen rectangle, closes it): both rectangles are the same, and on M.
inline ::testing::AssertionResult PlacedAsOnItsMonitorAlone(const TTwoMonitorDesktop& D, size_t M, const std::function<TRect()>& Open) {
  TRect Both, Alone;
  {
    TMonitorScope Scope(D.Monitors);
    Both = Open();
  }
  {
    TMonitorInfo Only = D.Monitors[M];
    Only.Primary = true;
    TMonitorScope Scope({Only});
    Alone = Open();
  }
  SetHeadlessMonitors({});
  auto Text = [](const TRect& R) {
    return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + ")-(" + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom) + ")";
  };
  const TRect W = D.Monitors[M].Bounds;
  if (Alone.Width() <= 0 || Alone.Left < W.Left || Alone.Top < W.Top || Alone.Right > W.Right || Alone.Bottom > W.Bottom)
    return ::testing::AssertionFailure() << "on its monitor alone it lies at " << Text(Alone) << ", off the monitor " << Text(W);
  if (Both != Alone)
    return ::testing::AssertionFailure() << "with both monitors it lies at " << Text(Both) << ", on its monitor alone at "
                                         << Text(Alone);
  return ::testing::AssertionSuccess();
}

// A form's bounds near the bottom-right corner of a work area, where what opens from it meets the
// monitor's edges.
inline TRect NearTheCorner(const TRect& Work, int W, int H) { return Bounds(Work.Right - W - 8, Work.Bottom - H - 8, W, H); }
