// The desktop services of the gtk backend against the real thing: the X clipboard through GTK,
// drags carried by XDND between two of our windows with the pointer moved by the X server's
// test extension, and GTK's file and folder choosers answered from a timeout.
#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/ComponentWatch.h"
#include "display/DisplaySupport.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/StdCtrls.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/windows/Backend.h"
#include "support/TestSupport.h"

namespace {

class GtkServices : public TGtkDisplayTest {
 protected:
  void SetUp() override {
    TGtkDisplayTest::SetUp();
    ResetClipboard();
  }
};

std::vector<std::string> TargetNames() {
  GdkAtom* Targets = nullptr;
  gint N = 0;
  std::vector<std::string> R;
  if (!gtk_clipboard_wait_for_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &Targets, &N)) return R;
  for (gint I = 0; I < N; ++I) {
    gchar* S = gdk_atom_name(Targets[I]);
    R.push_back(S);
    g_free(S);
  }
  g_free(Targets);
  return R;
}

bool Has(const std::vector<std::string>& V, const std::string& S) { return std::find(V.begin(), V.end(), S) != V.end(); }

std::string Contents(const char* Target) {
  GtkSelectionData* S = gtk_clipboard_wait_for_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), gdk_atom_intern(Target, FALSE));
  if (!S) return "<none>";
  gint Len = 0;
  const guchar* P = gtk_selection_data_get_data_with_length(S, &Len);
  std::string R(reinterpret_cast<const char*>(P), static_cast<size_t>(std::max(0, Len)));
  gtk_selection_data_free(S);
  return R;
}

// Another owner of the clipboard: it serves fixed bytes for its targets.
struct TOtherOwner {
  std::vector<std::pair<std::string, std::string>> Offers;  // target, bytes
  void Take() {
    std::vector<GtkTargetEntry> T;
    for (size_t I = 0; I < Offers.size(); ++I)
      T.push_back(GtkTargetEntry{const_cast<gchar*>(Offers[I].first.c_str()), 0, static_cast<guint>(I)});
    ASSERT_TRUE(gtk_clipboard_set_with_data(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), T.data(), static_cast<guint>(T.size()),
        [](GtkClipboard*, GtkSelectionData* Sel, guint Info, gpointer P) {
          const std::string& B = static_cast<TOtherOwner*>(P)->Offers[Info].second;
          gtk_selection_data_set(Sel, gtk_selection_data_get_target(Sel), 8, reinterpret_cast<const guchar*>(B.data()),
                                 static_cast<gint>(B.size()));
        },
        [](GtkClipboard*, gpointer) {}, this));
  }
};

TEST_F(GtkServices, ClipboardRoundTripsTextAndNamedFormatsThroughGtk) {
  GtkClipboard* C = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // Our copy, read by GTK as any program would.
  Clipboard()->SetAsText("Grüße 日本");
  gchar* T = gtk_clipboard_wait_for_text(C);
  ASSERT_NE(T, nullptr);
  EXPECT_STREQ(T, "Grüße 日本");
  g_free(T);

  const UINT Cells = RegisterClipboardFormat("TAdvStringGrid Cells");
  const std::string Binary("r1\0c1\tx\xff", 8);  // a zero byte inside, none at the end
  Clipboard()->Open();
  Clipboard()->SetAsText("cells");
  Clipboard()->SetData(Cells, Binary);
  Clipboard()->SetData(CF_RTF(), "{\\rtf1 b}");
  Clipboard()->Close();
  std::vector<std::string> Names = TargetNames();
  EXPECT_TRUE(Has(Names, "application/x-quenlow-TAdvStringGrid%20Cells"));
  EXPECT_TRUE(Has(Names, "text/rtf"));
  EXPECT_TRUE(Has(Names, "UTF8_STRING"));
  EXPECT_EQ(Contents("application/x-quenlow-TAdvStringGrid%20Cells"), Binary);
  EXPECT_EQ(Contents("text/rtf"), "{\\rtf1 b}");
  EXPECT_EQ(Contents("UTF8_STRING"), "cells");
  EXPECT_EQ(Clipboard()->GetData(Cells), Binary);  // still our own copy

  // Another owner's content, read with its length; a name comes back whatever its case.
  TOtherOwner Other;
  Other.Offers = {{"UTF8_STRING", "col"},
                  {"application/x-quenlow-Grid%20Column", std::string("a\0b\0\0", 5)},
                  {"text/rtf", "{\\rtf1 other}"}};
  Other.Take();
  // Read once the program's loop has seen the other owner take the clipboard.
  Pump(100);
  EXPECT_EQ(Clipboard()->GetAsText(), "col");
  EXPECT_EQ(Clipboard()->GetData(RegisterClipboardFormat("grid column")), std::string("a\0b\0\0", 5));
  EXPECT_EQ(Clipboard()->GetData(CF_RTF()), "{\\rtf1 other}");
  EXPECT_FALSE(Clipboard()->HasFormat(Cells));

  // The edits share it: a paste takes what another program copied, a copy is there for it.
  TForm* F = ShowMappedForm("Clipboard", 100, 100, 300, 120);
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 21);
  gtk_clipboard_set_text(C, "from elsewhere", -1);
  E->PasteFromClipboard();
  EXPECT_EQ(E->GetText(), "from elsewhere");
  E->SetSelStart(5);
  E->SetSelLength(9);
  E->CopyToClipboard();
  T = gtk_clipboard_wait_for_text(C);
  ASSERT_NE(T, nullptr);
  EXPECT_STREQ(T, "elsewhere");
  g_free(T);

  // An empty copy takes the clipboard too: nothing of the other program's is left.
  Other.Take();
  Clipboard()->Clear();
  EXPECT_FALSE(gtk_clipboard_wait_is_text_available(C));
  EXPECT_TRUE(Clipboard()->GetFormats().empty());
}

// ---- Drag and drop ----

struct TDropLog {
  int Enters = 0, Overs = 0, Leaves = 0, Drops = 0;
  std::vector<std::string> Files;
  std::string Text;
  TPoint DropPt;
  int Allowed = 0;
};

// Moves the real pointer from From to To with the button held, then releases it, while our
// drag runs.
void ScriptPointer(TPoint From, TPoint To) {
  std::string S = "sleep 0.4";
  for (int I = 1; I <= 6; ++I) {
    int X = From.X + (To.X - From.X) * I / 6, Y = From.Y + (To.Y - From.Y) * I / 6;
    S += "; xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y) + "; sleep 0.1";
  }
  S += "; xdotool mousemove " + std::to_string(To.X + 3) + " " + std::to_string(To.Y + 2) + "; sleep 0.5; xdotool mouseup 1";
  RunInBackground(S);
}

TEST_F(GtkServices, DropsOfUriListsAndTextArriveThroughXdnd) {
  TForm* Source = ShowMappedForm("Drag source", 60, 60, 200, 150);
  TForm* Target = ShowMappedForm("Drop target", 420, 80, 260, 200);
  TDropLog Log;
  TDropTarget T;
  T.OnDragEnter = [&](const TDataObject& D, int, TPoint, int Allowed) {
    ++Log.Enters;
    Log.Files = D.GetFiles();
    Log.Text = D.GetText();
    Log.Allowed = Allowed;
    return DROPEFFECT_COPY;
  };
  T.OnDragOver = [&](int, TPoint, int) {
    ++Log.Overs;
    return DROPEFFECT_COPY;
  };
  T.OnDragLeave = [&] { ++Log.Leaves; };
  T.OnDrop = [&](const TDataObject& D, int, TPoint Pt, int) {
    ++Log.Drops;
    Log.Files = D.GetFiles();
    Log.Text = D.GetText();
    Log.DropPt = Pt;
    return DROPEFFECT_COPY;
  };
  ASSERT_TRUE(RegisterDragDrop(Target->GetHandle(), &T));
  TRect SR, TR;
  GetWindowRect(Source->GetHandle(), &SR);
  GetWindowRect(Target->GetHandle(), &TR);
  TPoint From{(SR.Left + SR.Right) / 2, (SR.Top + SR.Bottom) / 2}, To{(TR.Left + TR.Right) / 2, (TR.Top + TR.Bottom) / 2};

  struct TCase {
    const char* Name;
    std::vector<std::string> Files;
    std::string Text;
  };
  const TCase Cases[] = {
      {"a file list travels as a URI list", {"/tmp/with space/Grüße.onx", "/tmp/plain.txt", "/tmp/100%.onx"}, ""},
      {"text", {}, "dragged text ✓"},
  };
  for (const TCase& C : Cases) {
    Log = TDropLog();
    TDataObject D;
    if (!C.Files.empty()) D.SetFiles(C.Files);
    if (!C.Text.empty()) D.SetText(C.Text);
    Xdotool("mousemove " + std::to_string(From.X) + " " + std::to_string(From.Y));
    Xdotool("mousedown 1");
    Pump(150);
    ScriptPointer(From, To);
    int Effect = -1;
    EXPECT_EQ(DragOrGiveUp(D, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), DRAGDROP_S_DROP) << C.Name;
    EXPECT_EQ(Effect, DROPEFFECT_COPY) << C.Name;
    EXPECT_EQ(Log.Enters, 1) << C.Name;
    EXPECT_GE(Log.Overs, 1) << C.Name;
    EXPECT_EQ(Log.Drops, 1) << C.Name;
    EXPECT_EQ(Log.Leaves, 0) << C.Name;  // the drop is not preceded by a leave
    EXPECT_EQ(Log.Allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE) << C.Name;
    EXPECT_EQ(Log.Files, C.Files) << C.Name;
    if (!C.Text.empty()) {
      EXPECT_EQ(Log.Text, C.Text) << C.Name;
    }
    EXPECT_EQ(Log.DropPt, (TPoint{To.X + 3, To.Y + 2})) << C.Name;
    Pump(300);
  }
  RevokeDragDrop(Target->GetHandle());
}

// Text another program drags in is read as a paste reads the clipboard's: bytes that are not
// UTF-8 are refused, whichever text target carries them.
TEST_F(GtkServices, TextDroppedByAnotherProgramIsCheckedAsAPastedTextIs) {
  TForm* Target = ShowMappedForm("Drop target", 420, 80, 260, 200);
  TDropLog Log;
  bool HadText = false;
  TDropTarget T;
  T.OnDragEnter = [](const TDataObject&, int, TPoint, int) { return DROPEFFECT_COPY; };
  T.OnDragOver = [](int, TPoint, int) { return DROPEFFECT_COPY; };
  T.OnDrop = [&](const TDataObject& D, int, TPoint, int) {
    ++Log.Drops;
    HadText = D.HasFormat(CF_TEXT);
    Log.Text = D.GetText();
    return DROPEFFECT_COPY;
  };
  ASSERT_TRUE(RegisterDragDrop(Target->GetHandle(), &T));
  // The other program: a window of its own that offers its bytes as UTF-8 text.
  struct TCase {
    const char* Name;
    const char* Target;
    std::string Bytes;
    bool Taken;
  };
  const TCase Cases[] = {
      {"UTF-8 text", "UTF8_STRING", "dropped \xE2\x9C\x93", true},
      {"bytes that are not UTF-8, as UTF8_STRING", "UTF8_STRING", "bad \xFF\xFE end", false},
      {"bytes that are not UTF-8, as text/plain;charset=utf-8", "text/plain;charset=utf-8", "bad \xC3\x28 end", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Log = TDropLog();
    HadText = false;
    GtkWidget* Other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(Other), "Other program");
    gtk_window_move(GTK_WINDOW(Other), 60, 60);
    gtk_window_set_default_size(GTK_WINDOW(Other), 200, 150);
    GtkTargetEntry Offer[] = {{const_cast<gchar*>(C.Target), 0, 0}};
    gtk_drag_source_set(Other, GDK_BUTTON1_MASK, Offer, 1, GDK_ACTION_COPY);
    g_signal_connect(Other, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* Sel, guint, guint, gpointer P) {
                       const std::string& B = static_cast<const TCase*>(P)->Bytes;
                       gtk_selection_data_set(Sel, gtk_selection_data_get_target(Sel), 8,
                                              reinterpret_cast<const guchar*>(B.data()), static_cast<gint>(B.size()));
                     }),
                     const_cast<TCase*>(&C));
    gtk_widget_show_all(Other);
    for (int I = 0; I < 100 && !gtk_widget_get_mapped(Other); ++I) Pump(20);
    Pump(200);
    gint OX = 0, OY = 0, OW = 0, OH = 0;
    gdk_window_get_origin(gtk_widget_get_window(Other), &OX, &OY);
    OW = gtk_widget_get_allocated_width(Other);
    OH = gtk_widget_get_allocated_height(Other);
    TRect TR;
    GetWindowRect(Target->GetHandle(), &TR);
    const TPoint From{OX + OW / 2, OY + OH / 2}, To{(TR.Left + TR.Right) / 2, (TR.Top + TR.Bottom) / 2};
    Xdotool("mousemove " + std::to_string(From.X) + " " + std::to_string(From.Y));
    Pump(100);
    Xdotool("mousedown 1");
    Pump(150);
    ScriptPointer(From, To);
    for (int I = 0; I < 400 && Log.Drops == 0; ++I) Pump(10);
    EXPECT_EQ(Log.Drops, 1);
    EXPECT_EQ(HadText, C.Taken);
    EXPECT_EQ(Log.Text, C.Taken ? C.Bytes : std::string());
    Pump(300);
    gtk_widget_destroy(Other);
    Pump(100);
  }
  RevokeDragDrop(Target->GetHandle());
}

// ---- File and folder choosers ----

// Runs Act on the file chooser once it has been shown for a moment (from a timeout, while the
// dialog's loop runs).
struct TChooserScript {
  std::function<void(GtkWidget* Dialog)> Act;
  int SeenTicks = 0, Ticks = 0;
  bool Acted = false;
  static GtkWidget* FindMapped(GType Type) {
    GtkWidget* Found = nullptr;
    GList* L = gtk_window_list_toplevels();
    for (GList* I = L; I; I = I->next)
      if (G_TYPE_CHECK_INSTANCE_TYPE(I->data, Type) && gtk_widget_get_mapped(GTK_WIDGET(I->data))) Found = GTK_WIDGET(I->data);
    g_list_free(L);
    return Found;
  }
  void Start() {
    g_timeout_add(100, [](gpointer P) -> gboolean {
      auto* S = static_cast<TChooserScript*>(P);
      GtkWidget* D = FindMapped(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (++S->Ticks > 150) return G_SOURCE_REMOVE;
      if (!D || ++S->SeenTicks < 8) return G_SOURCE_CONTINUE;
      S->Acted = true;
      S->Act(D);
      return G_SOURCE_REMOVE;
    }, this);
  }
};

std::vector<std::string> FilterNames(GtkFileChooser* FC) {
  std::vector<std::string> R;
  GSList* L = gtk_file_chooser_list_filters(FC);
  for (GSList* I = L; I; I = I->next) R.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(I->data)));
  g_slist_free(L);
  return R;
}

bool FilterTakes(GtkFileFilter* F, const char* Name) {
  GtkFileFilterInfo Info{};
  Info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  Info.display_name = Name;
  return gtk_file_filter_filter(F, &Info);
}

std::string CurrentFolder(GtkFileChooser* FC) {
  gchar* F = gtk_file_chooser_get_current_folder(FC);
  std::string R = F ? F : "";
  g_free(F);
  return R;
}

TEST_F(GtkServices, FileChoosersShowTheRequestAndAnswer) {
  TForm* F = ShowMappedForm("Choosers", 80, 80, 320, 200);
  gchar* Tmp = g_dir_make_tmp("quenlow-chooser-XXXXXX", nullptr);
  ASSERT_NE(Tmp, nullptr);
  const std::string Dir = Tmp;
  g_free(Tmp);
  for (const char* Name : {"one.onx", "Two.ONX", "notes.xml", "exists.onx"})
    ASSERT_TRUE(g_file_set_contents((Dir + "/" + Name).c_str(), "x", 1, nullptr));

  // Save: title, filters, folder and name from the request; the default extension is added.
  auto* Save = new TSaveDialog(F);
  Save->SetTitle("Save project");
  Save->SetFilter("Project files (*.onx)|*.onx|XML files (*.xml)|*.xml|All files (*.*)|*.*");
  Save->SetFilterIndex(2);
  Save->SetDefaultExt("onx");
  Save->SetInitialDir(Dir);
  Save->SetFileName("report");
  Save->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly});
  TChooserScript S;
  S.Act = [&](GtkWidget* D) {
    GtkFileChooser* FC = GTK_FILE_CHOOSER(D);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(D)), "Save project");
    EXPECT_EQ(gtk_file_chooser_get_action(FC), GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_EQ(FilterNames(FC), (std::vector<std::string>{"Project files (*.onx)", "XML files (*.xml)", "All files (*.*)"}));
    ASSERT_NE(gtk_file_chooser_get_filter(FC), nullptr);
    EXPECT_STREQ(gtk_file_filter_get_name(gtk_file_chooser_get_filter(FC)), "XML files (*.xml)");
    EXPECT_EQ(CurrentFolder(FC), Dir);
    gchar* Name = gtk_file_chooser_get_current_name(FC);
    EXPECT_STREQ(Name, "report");
    g_free(Name);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(FC));
    GSList* Filters = gtk_file_chooser_list_filters(FC);
    auto* Onx = GTK_FILE_FILTER(Filters->data);
    auto* All = GTK_FILE_FILTER(Filters->next->next->data);
    EXPECT_TRUE(FilterTakes(Onx, "Two.ONX"));  // patterns ignore case
    EXPECT_FALSE(FilterTakes(Onx, "notes.xml"));
    EXPECT_TRUE(FilterTakes(All, "README"));   // "*.*" means every file
    g_slist_free(Filters);
    gtk_file_chooser_set_filter(FC, Onx);
    gtk_file_chooser_set_current_name(FC, "result");
    gtk_dialog_response(GTK_DIALOG(D), GTK_RESPONSE_ACCEPT);
  };
  S.Start();
  ASSERT_TRUE(Save->Execute());
  EXPECT_TRUE(S.Acted);
  EXPECT_EQ(Save->GetFileName(), Dir + "/result.onx");
  EXPECT_EQ(Save->GetFilterIndex(), 1);

  // A bare name whose default extension makes an existing file asks before replacing it; a
  // refusal keeps the chooser open.
  struct TReplaceFlow {
    GtkWidget* Dialog = nullptr;
    int Ticks = 0, Asked = 0, Presses = 0;
    bool StillOpen = false;
  } Flow;
  TChooserScript Replace;
  Replace.Act = [&](GtkWidget* D) {
    Flow.Dialog = D;
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(D), "exists");
    g_timeout_add(200, [](gpointer P) -> gboolean {
      auto* F = static_cast<TReplaceFlow*>(P);
      ++F->Ticks;
      if (GtkWidget* M = TChooserScript::FindMapped(GTK_TYPE_MESSAGE_DIALOG)) {
        ++F->Asked;
        gtk_dialog_response(GTK_DIALOG(M), GTK_RESPONSE_CANCEL);
        F->Ticks = 0;
        return G_SOURCE_CONTINUE;
      }
      if (F->Asked == 0) {
        // Save pressed (again while GTK's name completion was still busy).
        if (F->Ticks % 5 == 1 && F->Presses < 4) {
          ++F->Presses;
          gtk_dialog_response(GTK_DIALOG(F->Dialog), GTK_RESPONSE_ACCEPT);
        }
        if (F->Ticks < 40) return G_SOURCE_CONTINUE;
      } else if (F->Ticks < 3) {
        return G_SOURCE_CONTINUE;
      }
      // Still open after the refusal: take another name.
      F->StillOpen = TChooserScript::FindMapped(GTK_TYPE_FILE_CHOOSER_DIALOG) == F->Dialog;
      if (F->StillOpen) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(F->Dialog), "fresh");
        gtk_dialog_response(GTK_DIALOG(F->Dialog), GTK_RESPONSE_ACCEPT);
      }
      return G_SOURCE_REMOVE;
    }, &Flow);
  };
  Replace.Start();
  Save->SetFileName("");
  ASSERT_TRUE(Save->Execute());
  EXPECT_EQ(Flow.Asked, 1);
  EXPECT_TRUE(Flow.StillOpen);
  EXPECT_EQ(Save->GetFileName(), Dir + "/fresh.onx");

  // Open: the picture of the chooser, then Cancel.
  auto* Open = new TOpenDialog(F);
  Open->SetTitle("Open project");
  Open->SetFilter("Project files (*.onx)|*.onx|All files (*.*)|*.*");
  Open->SetInitialDir(Dir);
  TChooserScript O;
  O.Act = [&](GtkWidget* D) {
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(D)), GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_EQ(CurrentFolder(GTK_FILE_CHOOSER(D)), Dir);
    GdkWindow* W = gtk_widget_get_window(D);
    GdkPixbuf* P = gdk_pixbuf_get_from_window(W, 0, 0, gdk_window_get_width(W), gdk_window_get_height(W));
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(P, OutputPath("gtk-chooser.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(P);
    gtk_dialog_response(GTK_DIALOG(D), GTK_RESPONSE_CANCEL);
  };
  O.Start();
  EXPECT_FALSE(Open->Execute());
  EXPECT_TRUE(O.Acted);

  // Folder browser: start folder and the new-folder button as asked.
  for (bool NewFolder : {false, true}) {
    TChooserScript B;
    B.Act = [&](GtkWidget* D) {
      GtkFileChooser* FC = GTK_FILE_CHOOSER(D);
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(D)), "Pick a folder");
      EXPECT_EQ(gtk_file_chooser_get_action(FC), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
      EXPECT_EQ(gtk_file_chooser_get_create_folders(FC), NewFolder);
      EXPECT_EQ(CurrentFolder(FC), Dir);
      gtk_dialog_response(GTK_DIALOG(D), GTK_RESPONSE_ACCEPT);
    };
    B.Start();
    std::string Folder;
    EXPECT_TRUE(BrowseForFolder("Pick a folder", Dir + "/", NewFolder, Folder));
    EXPECT_TRUE(B.Acted);
    EXPECT_EQ(Folder, Dir);
  }
  for (const char* Name : {"one.onx", "Two.ONX", "notes.xml", "exists.onx"}) g_remove((Dir + "/" + Name).c_str());
  g_rmdir(Dir.c_str());
}

// A chooser given no folder starts in the working folder, where the program's files are, not in
// GTK's list of recent files; a folder that is not there counts as none; a file name's own
// folder comes first.
TEST_F(GtkServices, AChooserGivenNoFolderStartsInTheWorkingFolder) {
  TForm* F = ShowMappedForm("Chooser folders", 80, 80, 320, 200);
  gchar* Tmp = g_dir_make_tmp("quenlow-start-XXXXXX", nullptr);
  ASSERT_NE(Tmp, nullptr);
  const std::string Dir = Tmp, Sub = Dir + "/projects";
  g_free(Tmp);
  ASSERT_EQ(g_mkdir(Sub.c_str(), 0700), 0);
  gchar* Was = g_get_current_dir();
  ASSERT_EQ(g_chdir(Dir.c_str()), 0);
  const struct {
    const char* Name;
    bool Save;
    std::string InitialDir, FileName, Starts;
  } Cases[] = {
      {"open, nothing given", false, "", "", Dir},
      {"save, nothing given", true, "", "untitled.onx", Dir},
      {"open, a folder that is not there", false, Dir + "/gone", "", Dir},
      {"save, a name with its folder", true, "", Sub + "/report.onx", Sub},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOpenDialog* D = C.Save ? new TSaveDialog(F) : new TOpenDialog(F);
    D->SetFilter("Command Line Files (*.onx)|*.onx");
    D->SetInitialDir(C.InitialDir);
    D->SetFileName(C.FileName);
    TChooserScript S;
    S.Act = [&](GtkWidget* Dialog) {
      EXPECT_EQ(CurrentFolder(GTK_FILE_CHOOSER(Dialog)), C.Starts);
      gtk_dialog_response(GTK_DIALOG(Dialog), GTK_RESPONSE_CANCEL);
    };
    S.Start();
    EXPECT_FALSE(D->Execute());
    EXPECT_TRUE(S.Acted);
    delete D;
  }
  EXPECT_EQ(g_chdir(Was), 0);
  g_free(Was);
  g_rmdir(Sub.c_str());
  g_rmdir(Dir.c_str());
}

// The chooser's nested loop: the form it belongs to is released or freed, or the dialog itself
// is freed, from inside the loop (a GLib timeout while the chooser shows); then the chooser is
// ended by Escape or by a click on Cancel, where it still shows. Execute returns, touches
// nothing that went, and what was freed is gone.
TEST_F(GtkServices, AChooserWhoseFormOrDialogGoesInsideItsLoopReturns) {
  enum TFree { ReleaseForm, DeleteForm, DeleteDialog };
  for (TFree Free : {ReleaseForm, DeleteForm, DeleteDialog}) {
    for (bool ByKey : {true, false}) {
      const std::string Name = std::string(Free == ReleaseForm ? "form released" : Free == DeleteForm ? "form deleted" : "dialog deleted") +
                               (ByKey ? ", by key" : ", by mouse");
      TForm* F = ShowMappedForm("Chooser loop", 80, 80, 320, 200);
      auto* Open = new TOpenDialog(F);
      Open->SetTitle("Open in a loop");
      // Reads the dialog: it must not run once the dialog went.
      Open->OnClose = [](TObject* Sender) { (void)static_cast<TOpenDialog*>(Sender)->GetTitle(); };
      TComponentWatch FormWatch(F), DialogWatch(Open);
      struct TEnd {
        GtkWidget* Dialog;
        bool ByKey;
        bool Fired = false, Sent = false;
      } End{nullptr, ByKey};
      TChooserScript S;
      S.Act = [&](GtkWidget* D) {
        switch (Free) {
          case ReleaseForm: F->Release(); break;
          case DeleteForm: delete F; break;
          case DeleteDialog: delete Open; break;
        }
        End.Dialog = D;
        g_timeout_add(300, [](gpointer P) -> gboolean {
          auto* E = static_cast<TEnd*>(P);
          E->Fired = true;
          // The chooser may have ended with its form.
          if (TChooserScript::FindMapped(GTK_TYPE_FILE_CHOOSER_DIALOG) != E->Dialog) return G_SOURCE_REMOVE;
          E->Sent = true;
          if (E->ByKey) {
            EXPECT_EQ(std::system("xdotool key Escape"), 0);
          } else {
            GtkWidget* Cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(E->Dialog), GTK_RESPONSE_CANCEL);
            gint X = 0, Y = 0;
            gdk_window_get_origin(gtk_widget_get_window(Cancel), &X, &Y);
            GtkAllocation A;
            gtk_widget_get_allocation(Cancel, &A);
            const std::string Cmd = "xdotool mousemove " + std::to_string(X + A.x + A.width / 2) + " " +
                                    std::to_string(Y + A.y + A.height / 2) + " click 1";
            EXPECT_EQ(std::system(Cmd.c_str()), 0);
          }
          return G_SOURCE_REMOVE;
        }, &End);
      };
      S.Start();
      EXPECT_FALSE(Open->Execute()) << Name;
      EXPECT_TRUE(S.Acted) << Name;
      // The ending timeout runs before its scene goes.
      for (int I = 0; I < 100 && S.Acted && !End.Fired; ++I) Pump(20);
      if (Free != DeleteForm) { EXPECT_TRUE(End.Sent) << Name << ": the chooser was ended by the user"; }
      Pump(100);
      if (Free == DeleteDialog) {
        EXPECT_TRUE(DialogWatch.Gone()) << Name;
      } else {
        EXPECT_TRUE(FormWatch.Gone()) << Name << ": the form outlived its release";
      }
      if (!FormWatch.Gone()) delete F;
      Pump(50);
    }
  }
}

}  // namespace
