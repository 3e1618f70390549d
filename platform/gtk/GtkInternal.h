// What the window part of the gtk backend and its desktop services share.
#pragma once

#include <gtk/gtk.h>

// Plugs the clipboard, the file and folder choosers, drag and drop and the link opener of the
// desktop into the framework's hooks.
void InstallGtkServices();
// Makes the drawing area of a native window a drop site for drags from any program.
void GtkEnableDrops(GtkWidget* Area);

#include <exception>

// No exception may unwind through GTK's C frames. A handler's exception is kept and thrown again
// from WaitForEvents, once the main-loop iteration that ran the handler has returned to our code.
void KeepCallbackException() noexcept;
void RethrowCallbackException();

template <auto Fn>
struct TGuardedCallback;
template <class R, class... A, R (*Fn)(A...)>
struct TGuardedCallback<Fn> {
  static R Call(A... Args) noexcept {
    try {
      return Fn(Args...);
    } catch (...) {
      KeepCallbackException();
      return R();
    }
  }
};
// A C callback that runs Fn and keeps whatever it throws.
#define GUARDED(Fn) (&TGuardedCallback<&Fn>::Call)
#define GUARDED_CALLBACK(Fn) G_CALLBACK(GUARDED(Fn))
