// Tests of what programs do when the machine says no: a write refused under a folder (a read-only
// or full disk), a read failing part way (a failing disk). tests/support/FaultShim.c, preloaded,
// does the refusing; its environment variables say where and how.
#pragma once

#include <string>
#include <utility>
#include <vector>

// True in a process the shim is loaded in: the test goes on. Elsewhere the calling test is run
// again in a child process with the shim preloaded, its result reported as this test's, and
// false returned: the caller returns at once.
//   if (!UnderFaultShim()) return;
bool UnderFaultShim();

// Sets the shim's variables for its lifetime (a row of a table), then unsets them.
class TFaultScope {
 public:
  explicit TFaultScope(std::vector<std::pair<std::string, std::string>> Vars);
  ~TFaultScope();
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> Vars_;
};
