#include "platform/gtk/GtkBackend.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>

#include "platform/gtk/GtkInternal.h"
#include "platform/windows/Backend.h"

namespace {
std::exception_ptr& PendingCallbackException() {
  static std::exception_ptr E;
  return E;
}
}  // namespace

void KeepCallbackException() noexcept {
  // The first one counts: later ones are most likely its consequences.
  if (!PendingCallbackException()) PendingCallbackException() = std::current_exception();
}

void RethrowCallbackException() {
  std::exception_ptr E = PendingCallbackException();
  if (!E) return;
  PendingCallbackException() = nullptr;
  // The message loop hands an Exception to the application's handler; give it one.
  try {
    std::rethrow_exception(E);
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& X) {
    throw Exception(X.what());
  } catch (...) {
    throw Exception("Unknown exception in a window event");
  }
}

namespace {

struct TNative {
  GtkWidget* Window = nullptr;
  GtkWidget* Area = nullptr;
  GtkIMContext* IM = nullptr;
  HWND Wnd = nullptr;
  bool Resizable = false;
  bool Following = false;  // taking the size the window manager gave: no resize back
  // While the input method filters a key press, or ends a composition, what it commits: it is
  // typed in its place (before or after the key's own action, or for the control it was for).
  bool Collecting = false;
  std::string Committed;
  // The composition last shown to the focused control, and where its caret was last said to be
  // (window coordinates).
  std::string Preedit;
  int PreeditCursor = 0;
  GdkRectangle ImeCaret{0, 0, 0, 0};
  bool ImeCaretSet = false;
};

// Keys whose press an input method took (a dead key, a step of a Compose sequence): their release
// is the input method's too, in whatever window it arrives (a dialog may have opened meanwhile).
std::set<guint16>& SwallowedKeys() {
  static std::set<guint16> S;
  return S;
}

std::map<HWND, TNative*>& Natives() {
  static std::map<HWND, TNative*> M;
  return M;
}

HWND WindowOf(gpointer Data) {
  auto* N = static_cast<TNative*>(Data);
  return IsWindow(N->Wnd) ? N->Wnd : nullptr;
}

void SetModifiers(guint State) {
  InputSetModifiers((State & GDK_SHIFT_MASK) != 0, (State & GDK_CONTROL_MASK) != 0, (State & GDK_MOD1_MASK) != 0);
}

gboolean OnDraw(GtkWidget*, cairo_t* Cr, gpointer Data) {
  HWND W = WindowOf(Data);
  if (!W) return FALSE;
  cairo_surface_t* Buffer = GetWindowBackBuffer(W);
  if (!Buffer) return FALSE;
  cairo_set_source_surface(Cr, Buffer, 0, 0);
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(Cr);
  return TRUE;
}

TMouseButton ButtonOf(guint B) { return B == 3 ? mbRight : B == 2 ? mbMiddle : mbLeft; }

// The point of a pointer event in the native window's own coordinates: the event window is the
// drawing area, which covers the whole window.
TPoint InArea(GdkWindow* EventWindow, TNative* N, double X, double Y) {
  TPoint P{static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y))};
  GdkWindow* Area = gtk_widget_get_window(N->Area);
  if (EventWindow && Area && EventWindow != Area) {
    gint EX = 0, EY = 0, AX = 0, AY = 0;
    gdk_window_get_origin(EventWindow, &EX, &EY);
    gdk_window_get_origin(Area, &AX, &AY);
    P = {P.X + EX - AX, P.Y + EY - AY};
  }
  return P;
}

TPoint OnScreen(double X, double Y) { return {static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y))}; }

gboolean OnButton(GtkWidget*, GdkEventButton* E, gpointer Data) {
  HWND W = WindowOf(Data);
  if (!W) return FALSE;
  SetModifiers(E->state);
  TPoint P = InArea(E->window, static_cast<TNative*>(Data), E->x, E->y);
  // GDK reports press, press, double-press: the layer detects double clicks itself.
  if (E->type == GDK_BUTTON_PRESS || E->type == GDK_BUTTON_RELEASE)
    InputMouseButtonIn(W, ButtonOf(E->button), E->type == GDK_BUTTON_PRESS, P, OnScreen(E->x_root, E->y_root));
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* E, gpointer Data) {
  HWND W = WindowOf(Data);
  if (!W) return FALSE;
  SetModifiers(E->state);
  InputMouseMoveIn(W, InArea(E->window, static_cast<TNative*>(Data), E->x, E->y), OnScreen(E->x_root, E->y_root));
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* E, gpointer Data) {
  if (!WindowOf(Data)) return FALSE;
  SetModifiers(E->state);
  TPoint P = OnScreen(E->x_root, E->y_root);
  if (E->direction == GDK_SCROLL_UP) InputMouseWheel(P, WHEEL_DELTA);
  else if (E->direction == GDK_SCROLL_DOWN) InputMouseWheel(P, -WHEEL_DELTA);
  else if (E->direction == GDK_SCROLL_SMOOTH && E->delta_y != 0) InputMouseWheel(P, static_cast<int>(-E->delta_y * WHEEL_DELTA));
  return TRUE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* E, gpointer Data) {
  if (WindowOf(Data) && E->mode == GDK_CROSSING_NORMAL && !GetCapture()) InputMouseLeaveAll();
  return FALSE;
}

bool IsPrintable(guint Keyval) {
  gunichar U = gdk_keyval_to_unicode(Keyval);
  return U >= 32 && U != 127;
}

// The virtual key of a key press: that of the symbol the active group gives. A key whose symbol
// has none (a shifted digit of a French layout, a Cyrillic letter) takes that of its first level,
// then that of the same key in another group, as GTK's accelerators match: Ctrl+S is the key of
// the Latin S under a Russian group too, while the text typed stays the active group's.
Word VirtualKeyOf(const GdkEventKey* E, bool* Numpad) {
  Word VK = GdkKeyvalToVirtualKey(E->keyval, Numpad);
  if (VK) return VK;
  GdkKeymap* Map = gdk_keymap_get_for_display(E->window ? gdk_window_get_display(E->window) : gdk_display_get_default());
  GdkKeymapKey* Keys = nullptr;
  guint* Vals = nullptr;
  gint N = 0;
  if (!Map || !gdk_keymap_get_entries_for_keycode(Map, E->hardware_keycode, &Keys, &Vals, &N)) return 0;
  for (int OtherGroups = 0; OtherGroups < 2 && !VK; ++OtherGroups)
    for (gint I = 0; I < N && !VK; ++I)
      if (Keys[I].level == 0 && (Keys[I].group != E->group) == (OtherGroups == 1))
        VK = GdkKeyvalToVirtualKey(Vals[I], Numpad);
  g_free(Keys);
  g_free(Vals);
  return VK;
}

std::string EndComposition(TNative* N);

gboolean OnKey(GtkWidget*, GdkEventKey* E, gpointer Data) {
  auto* N = static_cast<TNative*>(Data);
  if (!WindowOf(Data)) return FALSE;
  SetModifiers(E->state);
  bool Numpad = false;
  const Word VK = VirtualKeyOf(E, &Numpad);
  if (E->type != GDK_KEY_PRESS) {
    const bool Swallowed = SwallowedKeys().erase(E->hardware_keycode) > 0;
    gtk_im_context_filter_keypress(N->IM, E);
    if (VK && !Swallowed) InputKeyUp(VK, Numpad);
    return TRUE;
  }
  // Every press goes to the input method first: dead keys, Compose sequences and input methods
  // type what they commit, and a key they take for a sequence types nothing of its own. A new
  // press of a key whose release never came to us is the key's own again.
  SwallowedKeys().erase(E->hardware_keycode);
  const std::string ComposedBefore = N->Preedit;
  N->Collecting = true;
  N->Committed.clear();
  const bool Filtered = gtk_im_context_filter_keypress(N->IM, E);
  N->Collecting = false;
  std::string Text;
  Text.swap(N->Committed);
  const bool Shortcut = (E->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
  if (Filtered && Text.empty() && Shortcut && !ComposedBefore.empty() && N->Preedit == ComposedBefore) {
    // A shortcut (Ctrl+S, Alt+F) that the method swallowed while composing, changing nothing: a
    // GTK window runs its shortcuts before its method sees the key. The composition ends as a
    // key that does not continue it ends one, typing what it shows, and the shortcut acts.
    Text = EndComposition(N);
    if (Text.empty()) Text = ComposedBefore;
  } else if (Filtered) {
    if (Text.empty()) {
      SwallowedKeys().insert(E->hardware_keycode);
      return TRUE;
    }
    if (VK) InputKeyDown(VK, 0u, Numpad);
    InputText(Text);
    return TRUE;
  }
  // A key the input method leaves alone may end a sequence it held ("Hanoi" then Return commits
  // the "i"): that text is typed before the key acts, so Return or Tab ends an edit with it.
  if (!Text.empty()) InputText(Text);
  // A command key, or a combination with Ctrl or Alt, types what the framework makes of it; a
  // printable key still types its own character.
  const bool Command = Shortcut || !IsPrintable(E->keyval);
  if (VK) InputKeyDown(VK, Command ? KeyCharDefault : 0u, Numpad);
  if (!Command) {
    gchar Buf[8] = {};
    g_unichar_to_utf8(gdk_keyval_to_unicode(E->keyval), Buf);
    InputText(Buf);
  }
  return TRUE;
}

void OnCommit(GtkIMContext*, gchar* Text, gpointer Data) {
  if (!WindowOf(Data) || !Text) return;
  auto* N = static_cast<TNative*>(Data);
  if (N->Collecting) N->Committed += Text;
  else InputText(Text);  // an input method that commits later, on its own
}

// The focused control shows what the method composes at its caret; an empty text ends it.
void SendComposition(TNative* N, const std::string& Text, int CursorChars) {
  const char* Cursor = g_utf8_offset_to_pointer(Text.c_str(), std::max(0, CursorChars));
  const int CursorBytes = static_cast<int>(Cursor - Text.c_str());
  if (Text == N->Preedit && CursorBytes == N->PreeditCursor) return;
  N->Preedit = Text;
  N->PreeditCursor = CursorBytes;
  HWND F = GetFocus();
  if (!F) return;
  TImeComposition C{Text, CursorBytes};
  SendMessage(F, WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&C));
}

void OnPreeditChanged(GtkIMContext* IM, gpointer Data) {
  if (!WindowOf(Data)) return;
  gchar* Str = nullptr;
  gint Cursor = 0;
  gtk_im_context_get_preedit_string(IM, &Str, nullptr, &Cursor);
  const std::string Text = Str ? Str : "";
  g_free(Str);
  const gint Chars = static_cast<gint>(g_utf8_strlen(Text.c_str(), -1));
  SendComposition(static_cast<TNative*>(Data), Text, std::clamp<gint>(Cursor, 0, Chars));
}

void OnPreeditEnd(GtkIMContext*, gpointer Data) {
  if (WindowOf(Data)) SendComposition(static_cast<TNative*>(Data), std::string(), 0);
}

// Ends what the method composes in the window, as a GTK entry's does when its focus leaves and
// its reset drops what is still pending (a dead key, an open sequence): a method that commits its
// composition when the focus leaves does so, and that text is returned.
std::string EndComposition(TNative* N) {
  N->Collecting = true;
  N->Committed.clear();
  gtk_im_context_focus_out(N->IM);
  gtk_im_context_reset(N->IM);
  if (gtk_window_is_active(GTK_WINDOW(N->Window))) gtk_im_context_focus_in(N->IM);
  N->Collecting = false;
  SendComposition(N, std::string(), 0);
  std::string Text;
  Text.swap(N->Committed);
  return Text;
}

// The window the backend last presented, until its focus arrives: the focus changes that come
// in meanwhile answer earlier presents of ours, and activating for them again would start two
// windows presenting each other for ever. A present whose focus never comes stops counting after
// a while, so the user's own focus changes are never held back for long.
struct TPresenting {
  HWND Wnd = nullptr;
  gint64 Since = 0;
};
TPresenting& Presenting() {
  static TPresenting P;
  return P;
}
constexpr gint64 PresentSettleUs = 500 * 1000;

bool EchoOfOurPresent(HWND W) {
  TPresenting& P = Presenting();
  if (!P.Wnd) return false;
  if (P.Wnd == W || g_get_monotonic_time() - P.Since > PresentSettleUs) {
    P.Wnd = nullptr;
    return false;
  }
  return true;
}

// The window whose focus-in is being answered: it has the focus already, so activating it
// presents nothing.
HWND& FocusArriving() {
  static HWND W = nullptr;
  return W;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer Data) {
  HWND W = WindowOf(Data);
  if (W && !EchoOfOurPresent(W) && GetActiveWindow() != W && IsWindowEnabled(W) &&
      !(GetWindowLongPtr(W, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
    HWND Was = FocusArriving();
    FocusArriving() = W;
    SetActiveWindow(W);
    FocusArriving() = Was;
  }
  auto* N = static_cast<TNative*>(Data);
  if (N->IM) gtk_im_context_focus_in(N->IM);
  return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer Data) {
  auto* N = static_cast<TNative*>(Data);
  if (!WindowOf(Data)) return FALSE;  // being destroyed: its input method is gone already
  gtk_im_context_focus_out(N->IM);
  return FALSE;
}

// Where the window's client area (the drawing area) is on the screen, as the X server has it now.
bool RealBounds(TNative* N, TRect* R) {
  GdkWindow* G = gtk_widget_get_window(N->Area);
  if (!G || !gtk_widget_get_mapped(N->Window)) return false;
  gint X = 0, Y = 0;
  gdk_window_get_origin(G, &X, &Y);
  *R = Bounds(X, Y, gdk_window_get_width(G), gdk_window_get_height(G));
  return true;
}

// The window manager placed, moved, maximised or restored the window, or gave it a new size:
// the window takes the place and size its client area really has, so every point mapped through
// it (clicks, popups, saved positions) is true, and its form lays itself out again.
void FollowNative(TNative* N) {
  HWND W = N->Wnd;
  TRect Real, R;
  if (!IsWindow(W) || N->Following || !RealBounds(N, &Real) || !GetWindowRect(W, &R)) return;
  // A window that cannot be resized keeps its size: the area may lag behind a size we asked for.
  if (!N->Resizable) Real = Bounds(Real.Left, Real.Top, R.Width(), R.Height());
  if (Real == R || Real.Width() < 1 || Real.Height() < 1) return;
  N->Following = true;
  try {
    SetWindowPos(W, nullptr, Real.Left, Real.Top, Real.Width(), Real.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    N->Following = false;
    throw;
  }
  N->Following = false;
}

void OnSizeAllocate(GtkWidget*, GdkRectangle*, gpointer Data) {
  if (WindowOf(Data)) FollowNative(static_cast<TNative*>(Data));
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer Data) {
  if (WindowOf(Data)) FollowNative(static_cast<TNative*>(Data));
  return FALSE;
}

void OnMapped(GtkWidget*, gpointer Data) {
  if (WindowOf(Data)) FollowNative(static_cast<TNative*>(Data));
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* E, gpointer Data) {
  if (HWND W = WindowOf(Data); W && (E->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)))
    InputWindowState(W, (E->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0,
                     (E->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer Data) {
  if (HWND W = WindowOf(Data)) PostMessage(W, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

const char* CursorName(TCursor C) {
  switch (C) {
    case crArrow: case crDefault: return "default";
    case crCross: return "crosshair";
    case crIBeam: return "text";
    case crSizeNESW: return "nesw-resize";
    case crSizeNS: case crVSplit: return "ns-resize";
    case crSizeNWSE: return "nwse-resize";
    case crSizeWE: case crHSplit: return "ew-resize";
    case crHourGlass: case crSQLWait: return "wait";
    case crAppStart: return "progress";
    case crNo: case crNoDrop: return "not-allowed";
    case crHelp: return "help";
    case crHandPoint: return "pointer";
    case crSizeAll: return "move";
    case crDrag: case crMultiDrag: return "copy";
    case crNone: return "none";
    default: return "default";
  }
}

class TGtkBackend : public TWindowBackend {
 public:
  std::string Name() const override { return "gtk"; }

  void CreateNative(HWND W) override {
    if (Natives().count(W)) return;
    auto* N = new TNative;
    N->Wnd = W;
    DWORD Style = static_cast<DWORD>(GetWindowLongPtr(W, GWL_STYLE));
    DWORD Ex = static_cast<DWORD>(GetWindowLongPtr(W, GWL_EXSTYLE));
    bool Popup = (Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION;
    N->Window = gtk_window_new(Popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(N->Window), GetWindowText(W).c_str());
    if (Ex & WS_EX_TOOLWINDOW) gtk_window_set_type_hint(GTK_WINDOW(N->Window), GDK_WINDOW_TYPE_HINT_UTILITY);
    if (Ex & WS_EX_TOPMOST) gtk_window_set_keep_above(GTK_WINDOW(N->Window), TRUE);
    if (Ex & WS_EX_NOACTIVATE) gtk_window_set_accept_focus(GTK_WINDOW(N->Window), FALSE);
    N->Resizable = !Popup && (Style & WS_THICKFRAME) != 0;
    gtk_window_set_resizable(GTK_WINDOW(N->Window), (Style & WS_THICKFRAME) != 0);
    N->Area = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(N->Window), N->Area);
    gtk_widget_add_events(N->Area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK);
    gtk_widget_add_events(N->Window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(N->Area, "draw", GUARDED_CALLBACK(OnDraw), N);
    g_signal_connect(N->Area, "button-press-event", GUARDED_CALLBACK(OnButton), N);
    g_signal_connect(N->Area, "button-release-event", GUARDED_CALLBACK(OnButton), N);
    g_signal_connect(N->Area, "motion-notify-event", GUARDED_CALLBACK(OnMotion), N);
    g_signal_connect(N->Area, "scroll-event", GUARDED_CALLBACK(OnScroll), N);
    g_signal_connect(N->Area, "leave-notify-event", GUARDED_CALLBACK(OnLeave), N);
    g_signal_connect(N->Area, "size-allocate", GUARDED_CALLBACK(OnSizeAllocate), N);
    GtkEnableDrops(N->Area);
    g_signal_connect(N->Window, "key-press-event", GUARDED_CALLBACK(OnKey), N);
    g_signal_connect(N->Window, "key-release-event", GUARDED_CALLBACK(OnKey), N);
    g_signal_connect(N->Window, "focus-in-event", GUARDED_CALLBACK(OnFocusIn), N);
    g_signal_connect(N->Window, "focus-out-event", GUARDED_CALLBACK(OnFocusOut), N);
    g_signal_connect(N->Window, "delete-event", GUARDED_CALLBACK(OnDelete), N);
    g_signal_connect(N->Window, "configure-event", GUARDED_CALLBACK(OnConfigure), N);
    g_signal_connect(N->Window, "window-state-event", GUARDED_CALLBACK(OnWindowState), N);
    g_signal_connect_after(N->Area, "map", GUARDED_CALLBACK(OnMapped), N);
    // The place we give is the client area's, not the frame's: a saved place comes back as it was.
    gtk_window_set_gravity(GTK_WINDOW(N->Window), GDK_GRAVITY_STATIC);
    N->IM = gtk_im_multicontext_new();
    g_signal_connect(N->IM, "commit", GUARDED_CALLBACK(OnCommit), N);
    g_signal_connect(N->IM, "preedit-changed", GUARDED_CALLBACK(OnPreeditChanged), N);
    g_signal_connect(N->IM, "preedit-end", GUARDED_CALLBACK(OnPreeditEnd), N);
    Natives()[W] = N;
    if (HWND Owner = GetWindowOwner(W)) {
      auto It = Natives().find(Owner);
      if (It != Natives().end()) gtk_window_set_transient_for(GTK_WINDOW(N->Window), GTK_WINDOW(It->second->Window));
    }
    MoveNative(W);
  }

  void DestroyNative(HWND W) override {
    auto It = Natives().find(W);
    if (It == Natives().end()) return;
    TNative* N = It->second;
    Natives().erase(It);
    if (Presenting().Wnd == W) Presenting().Wnd = nullptr;
    N->Wnd = nullptr;
    g_object_unref(N->IM);
    gtk_widget_destroy(N->Window);
    delete N;
  }

  void ShowNative(HWND W, bool Show, bool Activate) override {
    TNative* N = Find(W);
    if (!N) return;
    if (Show) {
      MoveNative(W);
      gtk_widget_show_all(N->Window);
      gtk_im_context_set_client_window(N->IM, gtk_widget_get_window(N->Window));
      if (Activate) Present(N);
    } else {
      if (Presenting().Wnd == W) Presenting().Wnd = nullptr;
      gtk_widget_hide(N->Window);
    }
  }

  void MoveNative(HWND W) override {
    TNative* N = Find(W);
    if (!N) return;
    TRect R;
    GetWindowRect(W, &R);
    if (N->Following) return;
    // A window that may be resized asks for no size of its own: it would keep the window from
    // being made smaller than it is now.
    if (N->Resizable) gtk_widget_set_size_request(N->Area, 1, 1);
    else gtk_widget_set_size_request(N->Area, std::max(1, R.Width()), std::max(1, R.Height()));
    gtk_window_move(GTK_WINDOW(N->Window), R.Left, R.Top);
    gtk_window_resize(GTK_WINDOW(N->Window), std::max(1, R.Width()), std::max(1, R.Height()));
  }

  void SetTitle(HWND W, const std::string& T) override {
    if (TNative* N = Find(W)) gtk_window_set_title(GTK_WINDOW(N->Window), T.c_str());
  }

  void FlushNative(HWND W, const TRect& R) override {
    if (TNative* N = Find(W)) gtk_widget_queue_draw_area(N->Area, R.Left, R.Top, R.Width(), R.Height());
  }

  void SetNativeCursor(HWND W, TCursor C) override {
    TNative* N = Find(W);
    if (!N || !gtk_widget_get_window(N->Area)) return;
    TPoint Hot;
    cairo_surface_t* Img = C > 0 ? GetCursorImage(C, &Hot) : nullptr;
    GdkCursor* Cur = Img ? gdk_cursor_new_from_surface(gtk_widget_get_display(N->Area), Img, Hot.X, Hot.Y)
                         : gdk_cursor_new_from_name(gtk_widget_get_display(N->Area), CursorName(C));
    gdk_window_set_cursor(gtk_widget_get_window(N->Area), Cur);
    if (Cur) g_object_unref(Cur);
  }

  void GrabPointer(HWND W) override {
    TNative* N = Find(W);
    if (!N || !gtk_widget_get_window(N->Area) || !gtk_widget_get_visible(N->Window)) return;
    GdkSeat* Seat = gdk_display_get_default_seat(gtk_widget_get_display(N->Area));
    gdk_seat_grab(Seat, gtk_widget_get_window(N->Area), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
  }

  int PointerButtonDown(int Button) const override {
    GdkDisplay* D = gdk_display_get_default();
    GdkDevice* Ptr = D ? gdk_seat_get_pointer(gdk_display_get_default_seat(D)) : nullptr;
    GdkWindow* Root = D ? gdk_screen_get_root_window(gdk_display_get_default_screen(D)) : nullptr;
    if (!Ptr || !Root) return -1;
    GdkModifierType Mask{};
    gdk_device_get_state(Ptr, Root, nullptr, &Mask);
    const GdkModifierType Of = Button == 1 ? GDK_BUTTON1_MASK : Button == 2 ? GDK_BUTTON2_MASK : GDK_BUTTON3_MASK;
    return (Mask & Of) ? 1 : 0;
  }

  void UngrabPointer() override {
    GdkDisplay* D = gdk_display_get_default();
    if (D) gdk_seat_ungrab(gdk_display_get_default_seat(D));
  }

  void ActivateNative(HWND W) override {
    TNative* N = Find(W);
    // Activating a window does not restore it from the minimised state: presenting would, and a
    // floating toolbar that hides with its minimised form, passing the activation on to the form,
    // would bring the form straight back.
    if (N && W != FocusArriving() && !IsIconic(W) && gtk_widget_get_visible(N->Window) &&
        !gtk_window_is_active(GTK_WINDOW(N->Window)))
      Present(N);
  }

  void SetImeCaret(HWND TopLevel, const TRect& Screen) override {
    TNative* N = KeyedNative(TopLevel);
    TRect W;
    if (!N || !GetWindowRect(N->Wnd, &W)) return;
    N->ImeCaret = {Screen.Left - W.Left, Screen.Top - W.Top, Screen.Width(), Screen.Height()};
    N->ImeCaretSet = true;
    gtk_im_context_set_cursor_location(N->IM, &N->ImeCaret);
  }

  // A password edit's method is told so: it then keeps no words of it and offers none.
  void SetImePurpose(HWND Focused, TImePurpose Purpose) override {
    TNative* N = KeyedNative(GetAncestorRoot(Focused));
    if (!N || !N->IM) return;
    const bool Password = Purpose == ipPassword;
    g_object_set(N->IM, "input-purpose", Password ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM,
                 "input-hints", Password ? GTK_INPUT_HINT_NO_SPELLCHECK : GTK_INPUT_HINT_NONE, nullptr);
  }

  // One input context serves a whole window: a composition left in one control must not reach
  // the next (a dead key typed in one cell accenting a letter in another).
  void FocusMoving(HWND From, HWND To) override {
    TNative* Left = From ? KeyedNative(GetAncestorRoot(From)) : nullptr;
    TNative* Entered = To ? KeyedNative(GetAncestorRoot(To)) : nullptr;
    if (Left) {
      // Text a method commits as the focus leaves belongs to the control it was typed in.
      const std::string Text = EndComposition(Left);
      for (const char32_t C : Utf8ToCodePoints(Text)) PostMessage(From, WM_CHAR, static_cast<WPARAM>(C), 1);
    }
    if (Entered && Entered != Left) EndComposition(Entered);
  }

  void WaitForEvents(int64_t TimeoutMs) override {
    guint Source = 0;
    if (TimeoutMs >= 0)
      Source = g_timeout_add(static_cast<guint>(TimeoutMs), [](gpointer P) -> gboolean {
        *static_cast<guint*>(P) = 0;
        return G_SOURCE_REMOVE;
      }, &Source);
    g_main_context_iteration(nullptr, TRUE);
    if (Source) g_source_remove(Source);
    RethrowCallbackException();
  }

  void Wake() override { g_main_context_wakeup(nullptr); }

  // Asked of GDK at each call: it follows the monitors plugged in or out while the program runs.
  std::vector<TMonitorInfo> Monitors() const override {
    std::vector<TMonitorInfo> R;
    GdkDisplay* D = gdk_display_get_default();
    const int N = D ? gdk_display_get_n_monitors(D) : 0;
    for (int I = 0; I < N; ++I) {
      GdkMonitor* M = gdk_display_get_monitor(D, I);
      if (!M) continue;
      GdkRectangle G, W;
      gdk_monitor_get_geometry(M, &G);
      gdk_monitor_get_workarea(M, &W);
      R.push_back({Bounds(G.x, G.y, G.width, G.height), Bounds(W.x, W.y, W.width, W.height), gdk_monitor_is_primary(M) != FALSE});
    }
    return R;
  }

 private:
  static void Present(TNative* N) {
    // Only a window that can take the focus will report it.
    GtkWindow* G = GTK_WINDOW(N->Window);
    if (gtk_window_get_window_type(G) == GTK_WINDOW_TOPLEVEL && gtk_window_get_accept_focus(G))
      Presenting() = {N->Wnd, g_get_monotonic_time()};
    gtk_window_present(G);
  }
  static TNative* Find(HWND W) {
    auto It = Natives().find(W);
    return It == Natives().end() ? nullptr : It->second;
  }
  // The native window whose input method takes the keys of W's controls: a popup never has the
  // keyboard, its owner's window does.
  static TNative* KeyedNative(HWND W) {
    TNative* N = Find(W);
    for (int Depth = 0; N && Depth < 8; ++Depth) {
      if (gtk_window_get_window_type(GTK_WINDOW(N->Window)) != GTK_WINDOW_POPUP) break;
      TNative* Owner = Find(GetWindowOwner(N->Wnd));
      if (!Owner) break;
      N = Owner;
    }
    return N;
  }
};

}  // namespace

Word GdkKeyvalToVirtualKey(unsigned K, bool* Numpad) {
  if (Numpad) *Numpad = false;
  if (K >= GDK_KEY_a && K <= GDK_KEY_z) return static_cast<Word>('A' + (K - GDK_KEY_a));
  if (K >= GDK_KEY_A && K <= GDK_KEY_Z) return static_cast<Word>('A' + (K - GDK_KEY_A));
  if (K >= GDK_KEY_0 && K <= GDK_KEY_9) return static_cast<Word>('0' + (K - GDK_KEY_0));
  if (K >= GDK_KEY_F1 && K <= GDK_KEY_F12) return static_cast<Word>(VK_F1 + (K - GDK_KEY_F1));
  if (K >= GDK_KEY_KP_0 && K <= GDK_KEY_KP_9) {
    if (Numpad) *Numpad = true;
    return static_cast<Word>(VK_NUMPAD0 + (K - GDK_KEY_KP_0));
  }
  auto Pad = [&](Word V) {
    if (Numpad) *Numpad = true;
    return V;
  };
  switch (K) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return: return VK_RETURN;
    case GDK_KEY_KP_Enter: return Pad(VK_RETURN);
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Meta_L: return VK_MENU;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_KP_Left: return Pad(VK_LEFT);
    case GDK_KEY_KP_Up: return Pad(VK_UP);
    case GDK_KEY_KP_Right: return Pad(VK_RIGHT);
    case GDK_KEY_KP_Down: return Pad(VK_DOWN);
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_KP_Delete: return Pad(VK_DELETE);
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_KP_Multiply: return Pad(VK_MULTIPLY);
    case GDK_KEY_KP_Add: return Pad(VK_ADD);
    case GDK_KEY_KP_Subtract: return Pad(VK_SUBTRACT);
    case GDK_KEY_KP_Decimal: case GDK_KEY_KP_Separator: return Pad(VK_DECIMAL);
    case GDK_KEY_KP_Divide: return Pad(VK_DIVIDE);
    case GDK_KEY_Num_Lock: return VK_NUMLOCK;
    case GDK_KEY_Scroll_Lock: return VK_SCROLL;
    case GDK_KEY_semicolon: case GDK_KEY_colon: return VK_OEM_1;
    case GDK_KEY_equal: case GDK_KEY_plus: return VK_OEM_PLUS;
    case GDK_KEY_comma: case GDK_KEY_less: return VK_OEM_COMMA;
    case GDK_KEY_minus: case GDK_KEY_underscore: return VK_OEM_MINUS;
    case GDK_KEY_period: case GDK_KEY_greater: return VK_OEM_PERIOD;
    case GDK_KEY_slash: case GDK_KEY_question: return VK_OEM_2;
    case GDK_KEY_grave: case GDK_KEY_asciitilde: return VK_OEM_3;
    case GDK_KEY_bracketleft: case GDK_KEY_braceleft: return VK_OEM_4;
    case GDK_KEY_backslash: case GDK_KEY_bar: return VK_OEM_5;
    case GDK_KEY_bracketright: case GDK_KEY_braceright: return VK_OEM_6;
    case GDK_KEY_apostrophe: case GDK_KEY_quotedbl: return VK_OEM_7;
    default: return 0;
  }
}

bool InstallGtkBackend(std::string* Error) {
  const char* Display = std::getenv("DISPLAY");
  if (!Display || !*Display) {
    if (Error) *Error = "No X display is set (DISPLAY is empty); the program needs a graphical session.";
    return false;
  }
  // Popups and floating windows are placed in screen coordinates, which only X11 allows.
  setenv("GDK_BACKEND", "x11", 1);
  setenv("GDK_GL", "disable", 1);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    if (Error) *Error = std::string("Cannot open the X display \"") + Display + "\".";
    return false;
  }
  SetWindowBackend(std::make_unique<TGtkBackend>());
  InstallGtkServices();
  return true;
}

bool GetImeCaretLocation(HWND W, TRect* R) {
  auto It = Natives().find(W);
  if (It == Natives().end() || !It->second->ImeCaretSet || !R) return false;
  const GdkRectangle& C = It->second->ImeCaret;
  *R = Bounds(C.x, C.y, C.width, C.height);
  return true;
}

int GetImeInputPurpose(HWND W) {
  auto It = Natives().find(W);
  if (It == Natives().end() || !It->second->IM) return -1;
  GtkInputPurpose P = GTK_INPUT_PURPOSE_FREE_FORM;
  g_object_get(It->second->IM, "input-purpose", &P, nullptr);
  return static_cast<int>(P);
}

void* GetNativeWidget(HWND W) {
  auto It = Natives().find(W);
  return It == Natives().end() ? nullptr : It->second->Window;
}

bool SaveNativeWindowPNG(HWND W, const std::string& Path) {
  auto It = Natives().find(W);
  if (It == Natives().end()) return false;
  GdkWindow* G = gtk_widget_get_window(It->second->Area);
  if (!G) return false;
  GdkPixbuf* P = gdk_pixbuf_get_from_window(G, 0, 0, gdk_window_get_width(G), gdk_window_get_height(G));
  if (!P) return false;
  bool Ok = gdk_pixbuf_save(P, Path.c_str(), "png", nullptr, nullptr);
  g_object_unref(P);
  return Ok;
}
