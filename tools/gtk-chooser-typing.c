/* A bare GTK file chooser, run with gtk_dialog_run, for typing a path into it: shows which GTK
   criticals the chooser raises by itself, without this program's backend.

     cc -o /tmp/chooser tools/gtk-chooser-typing.c $(pkg-config --cflags --libs gtk+-3.0)
     FOLDER=/tmp SLOW=0 /tmp/chooser &    # under Xvfb, then:
     xdotool search --sync --onlyvisible --name '^Open'; sleep 1
     xdotool type --delay 20 /tmp/some/file; xdotool key Return

   FOLDER sets the chooser's folder first. SLOW (ms) makes each key cost that long, as a busy
   process would, so keys queue up ahead of the frames.

   With GTK 3.24: "gtk_tree_model_get_iter_first: assertion 'GTK_IS_TREE_MODEL'" comes in about
   one run in three even with SLOW=0 and slow typing: the location entry's inline completion runs
   while its completion model (the folder, loaded asynchronously) is not there yet. Without
   FOLDER (the chooser opens on its recent files, header hidden) and with SLOW=40,
   "gtk_widget_event: assertion 'WIDGET_REALIZED_FOR_EVENT'" comes for every typed key and the
   keys are lost: the location entry takes the focus before the header revealing it has ticked. */
#include <gtk/gtk.h>
#include <stdlib.h>

static int slow_ms;

static gboolean on_key(GtkWidget *w, GdkEvent *e, gpointer d) {
  (void)w, (void)e, (void)d;
  if (slow_ms) g_usleep((gulong)slow_ms * 1000);
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  slow_ms = getenv("SLOW") ? atoi(getenv("SLOW")) : 0;
  GtkWidget *d = gtk_file_chooser_dialog_new("Open", NULL, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                             GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, NULL);
  if (getenv("FOLDER")) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), getenv("FOLDER"));
  g_signal_connect(d, "key-press-event", G_CALLBACK(on_key), NULL);
  int r = gtk_dialog_run(GTK_DIALOG(d));
  gchar *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
  g_print("response %d file %s\n", r, f ? f : "(none)");
  g_free(f);
  gtk_widget_destroy(d);
  return 0;
}
