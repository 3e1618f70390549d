// The GTK3 backend: top-level and popup windows shown by GTK (X11 only), painted from the
// window layer's back buffers; GDK input becomes the layer's input; the GLib main context is
// iterated by the message loop.
#pragma once

#include <string>

#include "platform/windows/Windows.h"

// Opens the display (forcing the X11 GDK backend and GDK_GL=disable) and installs the backend
// with its desktop services: the GTK clipboard, GTK's file and folder choosers, GTK drag and
// drop and the desktop's link opener. False with a message in Error when there is no display.
bool InstallGtkBackend(std::string* Error);
// Maps a GDK key value to a virtual-key code (0 when it has none); Numpad tells keypad keys.
Word GdkKeyvalToVirtualKey(unsigned Keyval, bool* Numpad = nullptr);
// A screenshot of the window as the X server shows it.
bool SaveNativeWindowPNG(HWND TopLevel, const std::string& Path);
// Where the window's input method was last told the caret stands, for its candidate window
// (window coordinates); false when it was never told.
bool GetImeCaretLocation(HWND TopLevel, TRect* R);
// What the window's input method was told its text is for (a GtkInputPurpose); -1 when the
// window has no method.
int GetImeInputPurpose(HWND TopLevel);
// The native widget (GtkWidget*) of a top-level window, or null.
void* GetNativeWidget(HWND TopLevel);
