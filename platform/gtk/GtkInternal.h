// What the window part of the gtk backend and its desktop services share.
#pragma once

#include <gtk/gtk.h>

// Plugs the clipboard, the file and folder choosers, drag and drop and the link opener of the
// desktop into the framework's hooks.
void InstallGtkServices();
// Makes the drawing area of a native window a drop site for drags from any program.
void GtkEnableDrops(GtkWidget* Area);
