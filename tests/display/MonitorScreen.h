// A desktop of several monitors for the display tests. The virtual X server has one output, so
// the calling test runs again in an X server and a window manager of its own whose screen holds
// every monitor, with tests/support/MonitorShim.c preloaded to show GDK the monitors asked for.
#pragma once

#include <string>

// Monitors as the shim reads them: "x,y,width,height" each, ";" between them, ",primary" after
// the primary one. True in the process that has them: the test goes on. Elsewhere the calling
// test is run again on such a desktop (Screen: the X server's "widthxheightxdepth"), its result
// reported as this test's, and false returned: the caller returns at once.
//   if (!UnderMonitors("0,0,1920,1080,primary;1920,0,1920,1080")) return;
bool UnderMonitors(const std::string& Layout, const std::string& Screen = "3840x1080x24");

// Plugs monitors in or out while the test runs: the shim answers with the new layout from now
// on, and the X server tells the program that the screen changed. Returns once GDK has as many
// monitors as the layout.
bool ChangeMonitors(const std::string& Layout);
