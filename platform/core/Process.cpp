/*
 * Starts outside programs, runs a body on a worker thread and finds the host's IPv4 address.
 * StartProcess resolves the program to a path, spawns it and hands its pid to a detached waiter,
 * so the caller gets only a yes or no. A thread object publishes its state through atomic flags,
 * while the error text is shared under lock_. Each new run first collects the thread of the one
 * before.
 */
#include "platform/core/Process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// POSIX leaves this declaration to the program; passing it on gives the child our environment.
extern char** environ;

namespace {

// Reaps started programs so they do not linger as zombies: each start gets a small waiter.
void ReapLater(pid_t pid) {
  // The pid is captured by value because the waiter outlives this call.
  std::thread([pid] {
    int status;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// X_OK also holds for a directory that may be entered, so access alone does not prove a program.
bool IsExecutable(const std::string& Path) { return access(Path.c_str(), X_OK) == 0 && FileExists(Path); }

std::string FindProgram(const std::string& Program) {
  if (Program.find('/') != std::string::npos) return IsExecutable(Program) ? Program : std::string();
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t i = 0;
  // The <= lets an empty last entry count: with "/bin:" the second round starts at 5, the length,
  // finds an empty entry and tries the current directory.
  while (i <= p.size()) {
    size_t e = p.find(':', i);
    if (e == std::string::npos) e = p.size();
    std::string dir = p.substr(i, e - i);
    std::string cand = (dir.empty() ? std::string(".") : dir) + "/" + Program;
    if (IsExecutable(cand)) return cand;
    i = e + 1;
  }
  return std::string();
}

}  // namespace

bool StartProcess(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkingDir) {
  if (Program.empty()) return false;
  std::string exe = FindProgram(Program);
  if (exe.empty()) return false;
  if (!WorkingDir.empty() && !DirectoryExists(WorkingDir)) return false;

  // posix_spawn takes pointers to writable text, so the arguments are copied. The list must be
  // complete before pointers are taken, as growing it could move the strings.
  std::vector<std::string> argvText;
  argvText.push_back(Program);
  argvText.insert(argvText.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  // The change happens in the child; a chdir here would move all our threads.
  if (!WorkingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, WorkingDir.c_str());
#endif
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child gets its own process group, so the terminal's signals meant for us skip it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  // The error comes back as the result, not in errno.
  int rc = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  ReapLater(pid);
  return true;
}

// ---------------------------------------------------------------------------------------------

TThread::~TThread() { Join(); }

void TThread::Join() {
  if (thread_.joinable()) {
    // A thread cannot join itself, so a wait called from within the body lets go of the thread and
    // returns at once.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
}

bool TThread::Start() {
  if (running_.load()) return false;
  Join();  // the previous run has ended; collect its thread
  {
    std::lock_guard<std::mutex> g(lock_);
    fatal_.clear();
  }
  // The flags are set before the thread exists: set later, they could overwrite what a very short
  // body left. A Terminate sent before Start is forgotten here.
  terminated_.store(false);
  finished_.store(false);
  running_.store(true);
  thread_ = std::thread([this] {
    // An exception leaving a thread's function would end the whole program, so its text is kept
    // for GetFatalError.
    try {
      Execute();
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> g(lock_);
      fatal_ = e.what();
    } catch (...) {
      std::lock_guard<std::mutex> g(lock_);
      fatal_ = "Unknown exception";
    }
    // Set before running_ is cleared, so whoever sees the run over also sees it finished.
    finished_.store(true);
    running_.store(false);
  });
  return true;
}

void TThread::WaitFor() { Join(); }

std::string TThread::GetFatalError() const {
  std::lock_guard<std::mutex> g(lock_);
  return fatal_;
}

// ---------------------------------------------------------------------------------------------

std::string GetLocalIPAddress() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::string();
  std::string found, loopback;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface without an address has a null ifa_addr, which must be tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
    char buf[INET_ADDRSTRLEN];
    auto* in = reinterpret_cast<struct sockaddr_in*>(a->ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) continue;
    if (a->ifa_flags & IFF_LOOPBACK) {
      if (loopback.empty()) loopback = buf;
    } else if (found.empty()) {
      found = buf;
    }
  }
  freeifaddrs(list);
  if (!found.empty()) return found;
  // The fixed address is given whichever loopback address was found, for instance for 127.0.1.1.
  return loopback.empty() ? std::string() : std::string("127.0.0.1");
}
