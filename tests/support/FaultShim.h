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

// Runs the calling test again in a child process, its program's command line after Command (a
// program and its arguments that start it, or nothing), the variables of Env set (NAME=value);
// true when it passed. Its report goes to the same output.
bool RunTestAgain(const std::vector<std::string>& Command, const std::vector<std::string>& Env);
// The LD_PRELOAD value that loads Library into a test program: after the sanitizer runtime, which
// must come first, when the program has one.
std::string PreloadWith(const std::string& Library);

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
