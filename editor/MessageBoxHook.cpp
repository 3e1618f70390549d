/*
 * Keeps one replaceable message function behind a lock and passes each text to it, or to standard
 * error when none is set.
 */
#include "editor/MessageBoxHook.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

TMessageBoxHook& CurrentHook() {
  static TMessageBoxHook hook;
  return hook;
}

}  // namespace

void ShowEditorMessage(const AnsiString& Text) {
  TMessageBoxHook hook;
  {
    std::lock_guard<std::mutex> guard(HookLock());
    // Copied so that the hook runs with the lock released and may itself call
    // SetEditorMessageHook.
    hook = CurrentHook();
  }
  if (hook) {
    hook(Text);
  } else {
    std::fprintf(stderr, "%s\n", Text.c_str());
  }
}

TMessageBoxHook SetEditorMessageHook(TMessageBoxHook Hook) {
  std::lock_guard<std::mutex> guard(HookLock());
  TMessageBoxHook old = std::move(CurrentHook());
  CurrentHook() = std::move(Hook);
  return old;
}
