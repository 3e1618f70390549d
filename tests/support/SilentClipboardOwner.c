// A program that takes the CLIPBOARD selection of its display and then stops itself, as a program
// that hangs while it holds the clipboard: no request for its content is ever answered. It writes
// a line to its standard output once it owns the clipboard; the test ends it.
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>

int main(void) {
  Display* D = XOpenDisplay(NULL);
  if (!D) return 1;
  Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  Atom Clipboard = XInternAtom(D, "CLIPBOARD", False);
  XSetSelectionOwner(D, Clipboard, W, CurrentTime);
  XSync(D, False);
  if (XGetSelectionOwner(D, Clipboard) != W) return 2;
  puts("owner");
  fflush(stdout);
  raise(SIGSTOP);
  return 0;
}
