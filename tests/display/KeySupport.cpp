// The X side of KeySupport.h, in a unit of its own: the X headers' names (Time, Screen, Status,
// None ...) clash with the framework's.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

namespace {
Display* Dpy() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
}  // namespace

void XLockKeyboardGroup(int Group) {
  XkbLockGroup(Dpy(), XkbUseCoreKbd, static_cast<unsigned>(Group));
  XSync(Dpy(), False);
}

int XActiveKeyboardGroup() {
  XkbStateRec S{};
  XkbGetState(Dpy(), XkbUseCoreKbd, &S);
  return S.group;
}

bool XFindKey(const std::string& Name, unsigned& Code, int& Level) {
  const KeySym Sym = XStringToKeysym(Name.c_str());
  if (Sym == NoSymbol) return false;
  XkbDescPtr Xkb = XkbGetMap(Dpy(), XkbAllClientInfoMask, XkbUseCoreKbd);
  if (!Xkb) return false;
  const int Active = XActiveKeyboardGroup();
  Code = 0;
  Level = 99;
  for (int K = Xkb->min_key_code; K <= Xkb->max_key_code; ++K) {
    const int Groups = XkbKeyNumGroups(Xkb, K);
    if (Groups == 0) continue;
    // A key with fewer groups gives its first group's symbols in the others (the default wrap).
    const int G = Active < Groups ? Active : Active % Groups;
    const int Width = XkbKeyGroupWidth(Xkb, K, G);
    for (int L = 0; L < Width && L < Level; ++L)
      if (XkbKeySymEntry(Xkb, K, L, G) == Sym) {
        Code = static_cast<unsigned>(K);
        Level = L;
      }
  }
  XkbFreeKeyboard(Xkb, 0, True);
  return Code != 0;
}

unsigned XKeycodeOf(const std::string& Name) { return XKeysymToKeycode(Dpy(), XStringToKeysym(Name.c_str())); }

void XFakeKey(unsigned Code, bool Down) {
  XTestFakeKeyEvent(Dpy(), Code, Down ? True : False, CurrentTime);
  XSync(Dpy(), False);
}

unsigned long XWindowOf(GtkWidget* TopLevel) { return gdk_x11_window_get_xid(gtk_widget_get_window(TopLevel)); }

void XFakePointer(int X, int Y) {
  XTestFakeMotionEvent(Dpy(), -1, X, Y, CurrentTime);
  XSync(Dpy(), False);
}

void XFakeButton(bool Down) {
  XTestFakeButtonEvent(Dpy(), 1, Down ? True : False, CurrentTime);
  XSync(Dpy(), False);
}
