/*
 * Reruns the current gtest test in a child process and turns the child's exit status into a pass
 * or a failure here. UnderFaultShim decides by whether the shim's symbol is already loaded: the
 * child finds it and runs the test body, while the parent only spawns, waits and reports. The
 * fault variables live in the process environment, which the shim reads at each call.
 */
#include "support/FaultShim.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The sanitizer runtime must come first among the loaded libraries: it goes in front of a shim.
int FindSanitizerRuntime(struct dl_phdr_info* Info, size_t, void* Out) {
  const char* name = Info->dlpi_name;
  if (name && std::strstr(name, "/libasan.so")) {
    *static_cast<std::string*>(Out) = name;
    // A nonzero result ends the walk over the loaded libraries.
    return 1;
  }
  return 0;
}

}  // namespace

std::string PreloadWith(const std::string& Library) {
  std::string runtime;
  dl_iterate_phdr(FindSanitizerRuntime, &runtime);
  return runtime.empty() ? Library : runtime + ":" + Library;
}

bool RunTestAgain(const std::vector<std::string>& Command, const std::vector<std::string>& Env) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // Compares up to and including '=': for "LD_PRELOAD=x" that is 11 characters, so an inherited
    // LD_PRELOAD is dropped but LD_PRELOAD_X stays. Each entry of Env needs its '='.
    for (const std::string& v : Env) replaced = replaced || std::strncmp(*e, v.c_str(), v.find('=') + 1) == 0;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), Env.begin(), Env.end());
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot tell which program runs the test";
    return false;
  }
  // readlink writes no terminator; the size passed above left room for it.
  self[n] = '\0';
  std::vector<std::string> args = Command;
  args.push_back(self);
  args.push_back(filter);
  std::vector<char*> envp, argv;
  // These pointers reach into env and args, which must stay unchanged until the spawn.
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "cannot start the test again as " << args.front();
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool UnderFaultShim() {
  if (dlsym(RTLD_DEFAULT, "quenlow_fault_shim_loaded")) return true;
#ifndef QUENLOW_FAULT_SHIM
  ADD_FAILURE() << "this test program is built without the fault shim";
  return false;
#else
  // Stops a child without the shim from spawning children endlessly.
  if (std::getenv("QUENLOW_FAULT_SHIM_CHILD")) {
    ADD_FAILURE() << "the fault shim " QUENLOW_FAULT_SHIM " did not load in the child process";
    return false;
  }
  EXPECT_TRUE(RunTestAgain({}, {"LD_PRELOAD=" + PreloadWith(QUENLOW_FAULT_SHIM), "QUENLOW_FAULT_SHIM_CHILD=1"}))
      << "the test failed under the fault shim; its report is above";
  return false;
#endif
}

TFaultScope::TFaultScope(std::vector<std::pair<std::string, std::string>> Vars) : Vars_(std::move(Vars)) {
  for (const auto& [name, value] : Vars_) setenv(name.c_str(), value.c_str(), 1);
}

TFaultScope::~TFaultScope() {
  for (const auto& v : Vars_) unsetenv(v.first.c_str());
}
