// Keys and clicks sent through the X server, awaited until they have arrived and been handled
// rather than for a fixed time: a loaded machine delays them without failing a test, and an
// idle one does not wait at all.
#pragma once

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "display/DisplaySupport.h"

// Counts the button and key releases GDK hands to GTK, and brings back a property changed on a
// window of ours. A click on a window the window manager holds for focusing reaches us only once
// the manager lets it go, later than any round trip on our own connection: a release is
// awaited as the event it is. Whatever else the input made (a last pointer move, which GDK holds
// until a frame unless another event follows) arrives ahead of the property's notice.
class TInputArrival {
 public:
  TInputArrival() {
    Marker_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_add_events(Marker_, GDK_PROPERTY_CHANGE_MASK);
    gtk_widget_realize(Marker_);
    Atom_ = gdk_atom_intern_static_string("QUENLOW_INPUT_ARRIVAL");
    gdk_event_handler_set(&TInputArrival::Handle, this, nullptr);
  }
  ~TInputArrival() {
    gdk_event_handler_set([](GdkEvent* E, gpointer) { gtk_main_do_event(E); }, nullptr, nullptr);
    gtk_widget_destroy(Marker_);
  }
  TInputArrival(const TInputArrival&) = delete;
  TInputArrival& operator=(const TInputArrival&) = delete;

  // Releases sent through the X server since the last Settle.
  void Sent(int Releases) { Sent_ += Releases; }

  // Waits until every release sent has been handled, then for the round trip of a property of
  // ours, and handles what our message loop and GLib's have ready after it.
  void Settle() {
    const gint64 Deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    const long Marker = ++MarkersSent_;
    const guchar Byte = 1;
    bool Asked = false;
    while (g_get_monotonic_time() < Deadline) {
      Application->ProcessMessages();
      if (Seen_ >= Sent_ && !Asked) {
        gdk_property_change(gtk_widget_get_window(Marker_), Atom_, gdk_atom_intern_static_string("STRING"), 8,
                            GDK_PROP_MODE_REPLACE, &Byte, 1);
        gdk_display_flush(gdk_display_get_default());
        Asked = true;
      }
      if (Asked && MarkersSeen_ >= Marker) break;
      // Blocks until the X connection or a source has something, at most a tenth of a second.
      guint Wake = g_timeout_add(100, [](gpointer P) -> gboolean {
        *static_cast<guint*>(P) = 0;
        return G_SOURCE_REMOVE;
      }, &Wake);
      g_main_context_iteration(nullptr, TRUE);
      if (Wake) g_source_remove(Wake);
    }
    if (MarkersSeen_ < Marker) ADD_FAILURE() << "the input sent did not arrive: " << Seen_ << " of " << Sent_ << " releases";
    Seen_ = Sent_ = 0;
    Drain();
  }

  // Handles what both loops have ready, until neither has anything.
  static void Drain() {
    for (int I = 0; I < 1000; ++I) {
      Application->ProcessMessages();
      bool Any = false;
      while (g_main_context_iteration(nullptr, FALSE)) Any = true;
      if (!Any) break;
    }
    Application->ProcessMessages();
  }

 private:
  static void Handle(GdkEvent* E, gpointer Data) {
    auto* Self = static_cast<TInputArrival*>(Data);
    if (E->type == GDK_BUTTON_RELEASE || E->type == GDK_KEY_RELEASE) ++Self->Seen_;
    if (E->type == GDK_PROPERTY_NOTIFY && E->property.atom == Self->Atom_ &&
        E->property.window == gtk_widget_get_window(Self->Marker_))
      ++Self->MarkersSeen_;
    gtk_main_do_event(E);
  }

  GtkWidget* Marker_ = nullptr;
  GdkAtom Atom_ = GDK_NONE;
  long Sent_ = 0, Seen_ = 0;
  long MarkersSent_ = 0, MarkersSeen_ = 0;
};

// Waits until the X server has mapped a top-level window of ours: the window manager has framed
// and placed it by then, so where it is on the screen holds.
inline void AwaitOnScreen(GtkWidget* TopLevel) {
  const gint64 Deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < Deadline) {
    GdkWindow* W = gtk_widget_get_window(TopLevel);
    if (W && !(gdk_window_get_state(W) & GDK_WINDOW_STATE_WITHDRAWN)) return;
    Application->ProcessMessages();
    guint Wake = g_timeout_add(100, [](gpointer P) -> gboolean {
      *static_cast<guint*>(P) = 0;
      return G_SOURCE_REMOVE;
    }, &Wake);
    g_main_context_iteration(nullptr, TRUE);
    if (Wake) g_source_remove(Wake);
  }
  ADD_FAILURE() << "the window was not mapped";
}
