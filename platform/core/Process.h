// Starting programs, worker threads and the host's address.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Classes.h"

// Starts Program with Args as its arguments (no shell, nothing is interpreted), detached and not
// waited for, in WorkingDir when given. True when the program was started; false when it could
// not be (missing, not executable). A program that is a bare name is searched on PATH.
bool StartProcess(const std::string& Program, const std::vector<std::string>& Args,
                  const std::string& WorkingDir = std::string());

// A worker: Start runs Execute (or the OnExecute body) once on a new thread. GetRunning tells
// whether it still runs; WaitFor blocks until it ends. A start while running is refused.
class TThread : public TObject {
 public:
  TThread() = default;
  explicit TThread(std::function<void(TThread* Sender)> Body) : OnExecute(std::move(Body)) {}
  // Waits for a running body; the object must outlive its thread.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  std::string ClassName() const override { return "TThread"; }

  // False when the body is still running from an earlier start.
  bool Start();
  bool GetRunning() const { return running_.load(); }
  bool GetFinished() const { return finished_.load(); }
  // Asks the body to stop; it checks GetTerminated.
  void Terminate() { terminated_.store(true); }
  bool GetTerminated() const { return terminated_.load(); }
  void WaitFor();
  // The message of an exception that escaped the body, "" when none.
  std::string GetFatalError() const;

  std::function<void(TThread* Sender)> OnExecute;

 protected:
  virtual void Execute() {
    if (OnExecute) OnExecute(this);
  }

 private:
  void Join();
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> terminated_{false};
  mutable std::mutex lock_;
  std::string fatal_;
};

// The first IPv4 address of an interface that is up and not loopback; "127.0.0.1" when only the
// loopback has one; "" when the interfaces cannot be read.
std::string GetLocalIPAddress();
