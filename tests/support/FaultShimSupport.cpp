#include "support/FaultShim.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

#ifdef QUENLOW_FAULT_SHIM
namespace {

// The sanitizer runtime must come first among the loaded libraries: it goes in front of the shim.
int FindSanitizerRuntime(struct dl_phdr_info* Info, size_t, void* Out) {
  const char* name = Info->dlpi_name;
  if (name && std::strstr(name, "/libasan.so")) {
    *static_cast<std::string*>(Out) = name;
    return 1;
  }
  return 0;
}

}  // namespace
#endif

bool UnderFaultShim() {
  if (dlsym(RTLD_DEFAULT, "quenlow_fault_shim_loaded")) return true;
#ifndef QUENLOW_FAULT_SHIM
  ADD_FAILURE() << "this test program is built without the fault shim";
  return false;
#else
  if (std::getenv("QUENLOW_FAULT_SHIM_CHILD")) {
    ADD_FAILURE() << "the fault shim " QUENLOW_FAULT_SHIM " did not load in the child process";
    return false;
  }
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::string preload = QUENLOW_FAULT_SHIM;
  std::string runtime;
  dl_iterate_phdr(FindSanitizerRuntime, &runtime);
  if (!runtime.empty()) preload = runtime + ":" + preload;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
  env.push_back("LD_PRELOAD=" + preload);
  env.push_back("QUENLOW_FAULT_SHIM_CHILD=1");
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", arg = filter;
  argv = {self.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "cannot start the test again under the fault shim";
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test failed under the fault shim (status " << status << "); its report is above";
  return false;
#endif
}

TFaultScope::TFaultScope(std::vector<std::pair<std::string, std::string>> Vars) : Vars_(std::move(Vars)) {
  for (const auto& [name, value] : Vars_) setenv(name.c_str(), value.c_str(), 1);
}

TFaultScope::~TFaultScope() {
  for (const auto& v : Vars_) unsetenv(v.first.c_str());
}
