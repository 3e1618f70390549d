/*
 * Starts real programs, runs a thread object through start, wait and restart, and parses the
 * reported local address. Outcomes that arrive later are awaited, by polling or WaitFor, before
 * being checked.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/Process.h"

namespace {

TEST(StartProcessTest, StartsWithArgumentsAndNoShell) {
  EXPECT_TRUE(StartProcess("/bin/true", {}));
  EXPECT_TRUE(StartProcess("true", {}));  // found on PATH
  EXPECT_FALSE(StartProcess("/nonexistent/program", {"x"}));
  EXPECT_FALSE(StartProcess("", {}));
  // Arguments reach the program as they are: shell syntax is not interpreted.
  std::string dir = std::string(std::getenv("HOME")) + "/proc";
  ForceDirectories(dir);
  std::string marker = dir + "/made; echo hacked";
  ASSERT_TRUE(StartProcess("/usr/bin/touch", {marker}));
  // The file may appear only after StartProcess returns, so poll for up to 200 × 10 ms, about 2 s.
  for (int i = 0; i < 200 && !FileExists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(FileExists(marker));
  // A shell would have cut the name at the semicolon and created this file instead.
  EXPECT_FALSE(FileExists(dir + "/made"));
}

TEST(ThreadTest, RunsOncePerStartAndReportsRunning) {
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  TThread t([&](TThread*) {
    ++runs;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_FALSE(t.GetRunning());
  ASSERT_TRUE(t.Start());
  EXPECT_TRUE(t.GetRunning());
  EXPECT_FALSE(t.Start());  // still running: refused
  // Must precede WaitFor: the body loops until it sees this. It stays true, so the second run ends
  // at once.
  release = true;
  t.WaitFor();
  EXPECT_FALSE(t.GetRunning());
  EXPECT_TRUE(t.GetFinished());
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  EXPECT_EQ(runs.load(), 2);

  TThread failing([](TThread*) { throw Exception("boom"); });
  failing.Start();
  failing.WaitFor();
  EXPECT_EQ(failing.GetFatalError(), "boom");
}

TEST(LocalAddress, IsDottedIPv4) {
  std::string ip = GetLocalIPAddress();
  ASSERT_FALSE(ip.empty());
  in_addr a;
  // inet_pton returns 1 only for a well-formed address, 0 otherwise.
  EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &a), 1) << ip;
}

}  // namespace
