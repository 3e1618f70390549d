// A program that takes the CLIPBOARD selection of its display and then stops itself, as a program
// that hangs while it holds the clipboard: no request for its content is ever answered. Given a
// number, it takes the clipboard that many times first, from two windows in turn, as programs
// that each copy and hang would. It writes a line to its standard output once it owns the
// clipboard; the test ends it.
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  Display* D = XOpenDisplay(NULL);
  if (!D) return 1;
  long Times = argc > 1 ? strtol(argv[1], NULL, 10) : 1;
  if (Times < 1) Times = 1;
  Window W[2];
  for (int I = 0; I < 2; ++I) W[I] = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  Atom Clipboard = XInternAtom(D, "CLIPBOARD", False);
  for (long I = 0; I < Times; ++I) XSetSelectionOwner(D, Clipboard, W[I % 2], CurrentTime);
  XSync(D, False);
  if (XGetSelectionOwner(D, Clipboard) != W[(Times - 1) % 2]) return 2;
  puts("owner");
  fflush(stdout);
  raise(SIGSTOP);
  return 0;
}
