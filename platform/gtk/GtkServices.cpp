// The desktop services of the gtk backend: the GTK clipboard, GTK's file and folder choosers,
// GTK drag and drop (text, URI lists, RTF and our named formats) and the desktop's URI opener,
// each plugged into the framework's hook.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Process.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Shell.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/GtkInternal.h"
#include "platform/windows/Backend.h"
#include "platform/windows/NestedLoop.h"
#include "platform/windows/WindowTree.h"

namespace {

bool GtkActive() {
  TWindowBackend* B = GetWindowBackend();
  return B && B->Name() == "gtk";
}

// ---- Formats and MIME types ----

const char* const kNamedPrefix = "application/x-quenlow-";

// Registered names travel percent-encoded so any name makes a valid MIME type and comes back
// unchanged.
std::string EncodeName(const std::string& Name) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (unsigned char C : Name) {
    if (g_ascii_isalnum(C) || C == '-' || C == '_' || C == '.' || C == '+') R += static_cast<char>(C);
    else {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    }
  }
  return R;
}

std::string DecodeName(const std::string& S) {
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '%' && I + 2 < S.size() && g_ascii_isxdigit(S[I + 1]) && g_ascii_isxdigit(S[I + 2])) {
      R += static_cast<char>(g_ascii_xdigit_value(S[I + 1]) * 16 + g_ascii_xdigit_value(S[I + 2]));
      I += 2;
    } else {
      R += S[I];
    }
  }
  return R;
}

// The MIME type of a format other than text and file lists ("" when it has none).
std::string MimeOf(UINT Format) {
  if (Format == CF_RTF()) return "text/rtf";
  std::string Name = GetClipboardFormatName(Format);
  return Name.empty() ? std::string() : kNamedPrefix + EncodeName(Name);
}

// The format of a MIME type other than text and URI lists (0 when it is none of ours).
UINT FormatOfMime(const std::string& Mime) {
  if (Mime == "text/rtf" || Mime == "application/rtf") return CF_RTF();
  size_t N = std::strlen(kNamedPrefix);
  if (Mime.size() <= N || Mime.compare(0, N, kNamedPrefix) != 0) return 0;
  std::string Name = DecodeName(Mime.substr(N));
  if (Name.empty() || Name.find('\0') != std::string::npos) return 0;
  return RegisterClipboardFormat(Name);
}

std::string AtomName(GdkAtom A) {
  gchar* N = gdk_atom_name(A);
  std::string R = N ? N : "";
  g_free(N);
  return R;
}

// The targets offering Formats; the info of each target is its index in Formats.
GtkTargetList* TargetsFor(const std::vector<UINT>& Formats) {
  GtkTargetList* L = gtk_target_list_new(nullptr, 0);
  for (size_t I = 0; I < Formats.size(); ++I) {
    UINT F = Formats[I];
    if (F == CF_TEXT) gtk_target_list_add_text_targets(L, static_cast<guint>(I));
    else if (F == CF_HDROP) gtk_target_list_add_uri_targets(L, static_cast<guint>(I));
    else if (std::string M = MimeOf(F); !M.empty()) gtk_target_list_add(L, gdk_atom_intern(M.c_str(), FALSE), 0, static_cast<guint>(I));
  }
  return L;
}

// Formats of a copy or drag that another program can be offered.
std::vector<UINT> OfferedFormats(const std::map<UINT, std::string>& Data) {
  std::vector<UINT> R;
  for (auto& [F, B] : Data)
    if (F == CF_TEXT || F == CF_HDROP || !MimeOf(F).empty()) R.push_back(F);
  return R;
}

// Fills a selection request with the bytes of a format.
void Serve(GtkSelectionData* Sel, UINT Format, const std::string& Bytes) {
  if (Format == CF_TEXT) {
    std::string T = Bytes.substr(0, Bytes.find('\0'));
    gtk_selection_data_set_text(Sel, T.data(), static_cast<gint>(T.size()));
  } else if (Format == CF_HDROP) {
    TDataObject D;
    D.SetData(CF_HDROP, Bytes);
    std::vector<gchar*> Uris;
    for (const std::string& F : D.GetFiles())
      if (gchar* U = g_filename_to_uri(F.c_str(), nullptr, nullptr)) Uris.push_back(U);
    Uris.push_back(nullptr);
    gtk_selection_data_set_uris(Sel, Uris.data());
    for (gchar* U : Uris) g_free(U);
  } else {
    gtk_selection_data_set(Sel, gtk_selection_data_get_target(Sel), 8, reinterpret_cast<const guchar*>(Bytes.data()),
                           static_cast<gint>(Bytes.size()));
  }
}

// The bytes of a selection, exactly as long as the owner said.
std::string BytesOf(GtkSelectionData* Sel) {
  gint Len = 0;
  const guchar* P = gtk_selection_data_get_data_with_length(Sel, &Len);
  if (!P || Len <= 0) return std::string();
  return std::string(reinterpret_cast<const char*>(P), static_cast<size_t>(Len));
}

// A text/uri-list read within its length: file URIs become decoded local paths, other URIs
// are kept as they are.
void ParseUriList(const std::string& List, std::vector<std::string>& Files, std::vector<std::string>& Others) {
  size_t I = 0;
  while (I < List.size()) {
    size_t E = List.find_first_of("\r\n", I);
    if (E == std::string::npos) E = List.size();
    std::string Line = List.substr(I, E - I);
    I = E + 1;
    while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\t')) Line.pop_back();
    if (Line.empty() || Line[0] == '#' || Line.find('\0') != std::string::npos) continue;
    if (g_ascii_strncasecmp(Line.c_str(), "file:", 5) == 0) {
      // Only files of this machine: a path named on another host is not ours to open.
      gchar* Host = nullptr;
      if (gchar* Path = g_filename_from_uri(Line.c_str(), &Host, nullptr)) {
        if (!Host || !*Host || g_ascii_strcasecmp(Host, "localhost") == 0 || g_strcmp0(Host, g_get_host_name()) == 0)
          Files.push_back(Path);
        g_free(Path);
      }
      g_free(Host);
    } else {
      Others.push_back(Line);
    }
  }
}

// Runs the GLib loop and our queue until Done, as a modal loop does; a quit request stops it
// (OnQuit is told, the request stays queued for the outer loop).
template <typename TDone, typename TQuit>
void RunNestedLoop(TDone Done, TQuit OnQuit) {
  TNestedLoop Loop;
  while (!Done()) {
    ProcessPendingMessages();
    if (Done()) break;
    TMsg M;
    if (PeekMessage(&M, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
      OnQuit();
      break;
    }
    // The backend's wait iterates the GLib context once, bounded by our next timer.
    if (!g_main_context_iteration(nullptr, FALSE)) WaitMessage();
  }
}

GtkWidget* NativeWindowOf(HWND W) {
  if (!W) return nullptr;
  return static_cast<GtkWidget*>(GetNativeWidget(GetAncestorRoot(W)));
}

// ---- Clipboard ----

struct TClipOffer {
  TClipboardData Data;
  std::vector<UINT> Formats;
};
TClipOffer* CurrentOffer = nullptr;  // ours while we own the clipboard

void ClipGet(GtkClipboard*, GtkSelectionData* Sel, guint Info, gpointer P) {
  auto* O = static_cast<TClipOffer*>(P);
  if (Info >= O->Formats.size()) return;
  auto It = O->Data.find(O->Formats[Info]);
  if (It != O->Data.end()) Serve(Sel, It->first, It->second);
}

bool PublishingNow = false;  // our own copy replaces our previous one

gboolean NoteOwnerChange(gpointer) {
  if (!CurrentOffer) ClipboardOwnerChanged();
  return G_SOURCE_REMOVE;
}

void ClipClear(GtkClipboard*, gpointer P) {
  auto* O = static_cast<TClipOffer*>(P);
  const bool Ours = O == CurrentOffer;
  if (Ours) CurrentOffer = nullptr;
  delete O;
  // Another program took the clipboard from us: its copy is read once GTK is done handing it over.
  if (Ours && !PublishingNow) g_idle_add(GUARDED(NoteOwnerChange), nullptr);
}

void ClipPublish(const TClipboardData& Data) {
  if (!GtkActive()) return;
  GtkClipboard* C = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  auto* O = new TClipOffer{Data, OfferedFormats(Data)};
  GtkTargetList* L = TargetsFor(O->Formats);
  // An empty copy still takes the clipboard, so nothing another program had is left: it
  // offers one private target that carries nothing.
  if (O->Formats.empty()) gtk_target_list_add(L, gdk_atom_intern_static_string("application/x-quenlow.empty"), 0, G_MAXUINT);
  gint N = 0;
  GtkTargetEntry* T = gtk_target_table_new_from_list(L, &N);
  gtk_target_list_unref(L);
  PublishingNow = true;
  const bool Set = gtk_clipboard_set_with_data(C, T, static_cast<guint>(N), GUARDED(ClipGet), GUARDED(ClipClear), O);
  PublishingNow = false;
  if (Set) {
    CurrentOffer = O;
    gtk_clipboard_set_can_store(C, nullptr, 0);
  } else {
    CurrentOffer = nullptr;
    delete O;
  }
  gtk_target_table_free(T, N);
}

// A read of another program's copy, as GTK's own entries paste: the targets first, then the text,
// the formats of ours and the file list, one answer after another; nothing waits for them, so an
// owner that never answers (a stopped program) holds up only this read, until GTK gives up on it.
// A read for the formats alone stops after the targets. A newer read makes the older moot: the
// older asks nothing more and answers nobody.
struct TClipRead {
  std::function<void(bool, TClipboardData)> Done;
  std::function<void(bool, std::vector<UINT>)> FormatsDone;  // set for a read of the formats alone
  TClipboardData Data;
  bool Text = false, Uris = false;
  std::vector<std::pair<GdkAtom, UINT>> Formats;
  size_t Next = 0;
  bool Moot = false;
};
TClipRead* CurrentRead = nullptr;

void ReadNext(TClipRead* R);

void FinishRead(TClipRead* R, bool Answered) {
  if (CurrentRead == R) CurrentRead = nullptr;
  auto Done = std::move(R->Done);
  auto FormatsDone = std::move(R->FormatsDone);
  TClipboardData D = std::move(R->Data);
  std::vector<UINT> F;
  if (FormatsDone && Answered) {
    if (R->Text) F.push_back(CF_TEXT);
    for (const auto& E : R->Formats) F.push_back(E.second);
    if (R->Uris) F.push_back(CF_HDROP);
  }
  const bool Moot = R->Moot;
  delete R;
  if (Moot) return;
  if (FormatsDone) FormatsDone(Answered, std::move(F));
  else Done(Answered, std::move(D));
}

// No targets: nobody owns the clipboard, or its owner did not answer; either way no paste comes.
void OnClipTargets(GtkClipboard*, GdkAtom* Targets, gint N, gpointer P) {
  auto* R = static_cast<TClipRead*>(P);
  if (R->Moot || !Targets || N <= 0) return FinishRead(R, false);
  R->Text = gtk_targets_include_text(Targets, N);
  R->Uris = gtk_targets_include_uri(Targets, N);
  for (gint I = 0; I < N; ++I) {
    const UINT F = FormatOfMime(AtomName(Targets[I]));
    if (F && std::none_of(R->Formats.begin(), R->Formats.end(), [F](const auto& E) { return E.second == F; }))
      R->Formats.push_back({Targets[I], F});
  }
  if (R->FormatsDone) return FinishRead(R, true);
  ReadNext(R);
}

void OnClipText(GtkClipboard*, const gchar* Text, gpointer P) {
  auto* R = static_cast<TClipRead*>(P);
  if (Text && !R->Moot) R->Data[CF_TEXT] = Text;
  ReadNext(R);
}

void OnClipContents(GtkClipboard*, GtkSelectionData* S, gpointer P) {
  auto* R = static_cast<TClipRead*>(P);
  const UINT F = R->Formats[R->Next++].second;
  if (!R->Moot && S && gtk_selection_data_get_length(S) >= 0 && !R->Data.count(F)) R->Data[F] = BytesOf(S);
  ReadNext(R);
}

void OnClipUris(GtkClipboard*, GtkSelectionData* S, gpointer P) {
  auto* R = static_cast<TClipRead*>(P);
  if (!R->Moot && S && gtk_selection_data_get_length(S) >= 0) {
    std::vector<std::string> Files, Others;
    ParseUriList(BytesOf(S), Files, Others);
    if (!Files.empty()) {
      TDataObject D;
      D.SetFiles(Files);
      R->Data[CF_HDROP] = D.GetData(CF_HDROP);
    }
  }
  ReadNext(R);
}

void ReadNext(TClipRead* R) {
  if (R->Moot) return FinishRead(R, false);
  GtkClipboard* C = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (R->Text) {
    R->Text = false;
    gtk_clipboard_request_text(C, GUARDED(OnClipText), R);
  } else if (R->Next < R->Formats.size()) {
    gtk_clipboard_request_contents(C, R->Formats[R->Next].first, GUARDED(OnClipContents), R);
  } else if (R->Uris) {
    R->Uris = false;
    gtk_clipboard_request_contents(C, gdk_atom_intern_static_string("text/uri-list"), GUARDED(OnClipUris), R);
  } else {
    FinishRead(R, true);
  }
}

// Starts a read, making the one under way moot.
bool StartClipRead(TClipRead* R) {
  if (!GtkActive() || CurrentOffer) {  // our own copy is the service's
    delete R;
    return false;
  }
  if (CurrentRead) CurrentRead->Moot = true;
  CurrentRead = R;
  gtk_clipboard_request_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), GUARDED(OnClipTargets), R);
  return true;
}

bool ClipFetch(std::function<void(bool, TClipboardData)> Done) {
  auto* R = new TClipRead;
  R->Done = std::move(Done);
  return StartClipRead(R);
}

bool ClipFormats(std::function<void(bool, std::vector<UINT>)> Done) {
  auto* R = new TClipRead;
  R->FormatsDone = std::move(Done);
  return StartClipRead(R);
}

void OnClipOwnerChange(GtkClipboard*, GdkEvent*, gpointer) { NoteOwnerChange(nullptr); }

// ---- File and folder choosers ----

// GTK's patterns are case-sensitive; the filter's are not ("*.onx" matches "A.ONX").
std::string CaselessPattern(const std::string& P) {
  if (P == "*.*") return "*";
  std::string R;
  for (unsigned char C : P) {
    if (g_ascii_isalpha(C)) {
      R += '[';
      R += static_cast<char>(g_ascii_tolower(C));
      R += static_cast<char>(g_ascii_toupper(C));
      R += ']';
    } else {
      R += static_cast<char>(C);
    }
  }
  return R;
}

struct TChooserRun {
  const TDialogRequest* Req = nullptr;
  GtkWidget* Dialog = nullptr;
  bool Done = false;
  int Response = GTK_RESPONSE_CANCEL;
  // Keys typed while the focus widget is not yet realized, in order (see OnChooserKey).
  std::vector<GdkEvent*> HeldKeys;
  guint ReplaySource = 0;
  gint64 HeldSince = 0;
  bool Replaying = false;
};

// A typed character opens the chooser's location entry and gives it the focus, but the entry
// is realized only when the header around it is revealed, on a later frame; GTK hands keys that
// come before that to the unrealized entry, which drops them with a critical. When keys queue
// up faster than frames come (a quick typist, a busy process), a typed path loses characters.
// Such keys wait here until the focus widget is realized and are then delivered in order.
bool FocusReady(GtkWidget* D) {
  GtkWidget* F = gtk_window_get_focus(GTK_WINDOW(D));
  return !F || gtk_widget_get_realized(F);
}

// Delivers the held keys in order while the focus widget can take them (a key may move the
// focus to another widget still unrealized: the rest wait again). Keys held for long are
// delivered as they are, so a focus that never comes cannot swallow Escape.
void ReplayHeldKeys(TChooserRun& Run, bool Force) {
  Run.Replaying = true;
  while (!Run.HeldKeys.empty() && (Force || FocusReady(Run.Dialog))) {
    GdkEvent* E = Run.HeldKeys.front();
    Run.HeldKeys.erase(Run.HeldKeys.begin());
    gtk_main_do_event(E);
    gdk_event_free(E);
  }
  Run.Replaying = false;
}

constexpr gint64 KeyHoldLimitUs = 1000 * 1000;

// Polled while keys are held: a frame or two after the entry took the focus it is realized.
gboolean ReplayWhenReady(gpointer P) {
  auto* Run = static_cast<TChooserRun*>(P);
  ReplayHeldKeys(*Run, g_get_monotonic_time() - Run->HeldSince > KeyHoldLimitUs);
  if (!Run->HeldKeys.empty()) return G_SOURCE_CONTINUE;
  Run->ReplaySource = 0;
  return G_SOURCE_REMOVE;
}

gboolean OnChooserKey(GtkWidget* D, GdkEventKey* E, gpointer P) {
  auto* Run = static_cast<TChooserRun*>(P);
  if (Run->Replaying || (Run->HeldKeys.empty() && FocusReady(D))) return FALSE;
  Run->HeldKeys.push_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(E)));
  if (!Run->ReplaySource) {
    Run->HeldSince = g_get_monotonic_time();
    Run->ReplaySource = g_timeout_add(10, GUARDED(ReplayWhenReady), Run);
  }
  return TRUE;
}

// In a save dialog the default extension is added to a bare name after the choice; a file of
// that name must be confirmed before it is replaced, as GTK does for the name as typed.
bool ConfirmReplace(GtkWindow* Parent, const std::string& File) {
  std::string Base = ExtractFileName(File);
  GtkWidget* M = gtk_message_dialog_new(Parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
                                        GTK_BUTTONS_NONE, "A file named \"%s\" already exists. Do you want to replace it?",
                                        Base.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(M), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(M), GTK_RESPONSE_CANCEL);
  int R = gtk_dialog_run(GTK_DIALOG(M));
  gtk_widget_destroy(M);
  return R == GTK_RESPONSE_ACCEPT;
}

void OnChooserResponse(GtkDialog* D, gint Response, gpointer P) {
  auto* Run = static_cast<TChooserRun*>(P);
  const TDialogRequest& Req = *Run->Req;
  if (Response == GTK_RESPONSE_ACCEPT && Req.Kind == dkSaveFile && Req.Options.Contains(ofOverwritePrompt)) {
    gchar* F = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(D));
    std::string Name = F ? F : "";
    g_free(F);
    std::string Final = ApplyDefaultExt(Name, Req.DefaultExt);
    if (Final != Name && FileExists(Final) && !ConfirmReplace(GTK_WINDOW(D), Final)) {
      g_signal_stop_emission_by_name(D, "response");
      return;
    }
  }
  Run->Response = Response;
  Run->Done = true;
}

bool NativeChooser(const TDialogRequest& Req, TDialogAnswer& A) {
  GtkFileChooserAction Action = Req.Kind == dkSaveFile ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : Req.Kind == dkFolder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                       : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* Accept = Req.Kind == dkSaveFile ? "_Save" : Req.Kind == dkFolder ? "_Select" : "_Open";
  HWND Owner = GetActiveWindow();
  GtkWidget* Parent = NativeWindowOf(Owner);
  GtkWidget* D = gtk_file_chooser_dialog_new(Req.Caption.c_str(), Parent ? GTK_WINDOW(Parent) : nullptr, Action, "_Cancel",
                                             GTK_RESPONSE_CANCEL, Accept, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* FC = GTK_FILE_CHOOSER(D);
  gtk_dialog_set_default_response(GTK_DIALOG(D), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(D), TRUE);
  gtk_file_chooser_set_local_only(FC, TRUE);
  std::vector<GtkFileFilter*> Filters;
  if (Req.Kind == dkFolder) {
    gtk_file_chooser_set_create_folders(FC, Req.NewFolderButton);
    if (!Req.StartFolder.empty() && DirectoryExists(Req.StartFolder))
      gtk_file_chooser_set_current_folder(FC, Req.StartFolder.c_str());
  } else {
    for (const TFileFilter& F : ParseFileFilter(Req.Filter)) {
      GtkFileFilter* G = gtk_file_filter_new();
      gtk_file_filter_set_name(G, F.Name.c_str());
      for (const std::string& P : F.Patterns) gtk_file_filter_add_pattern(G, CaselessPattern(P).c_str());
      gtk_file_chooser_add_filter(FC, G);  // the chooser takes the floating reference
      Filters.push_back(G);
    }
    if (Req.FilterIndex >= 1 && Req.FilterIndex <= static_cast<int>(Filters.size()))
      gtk_file_chooser_set_filter(FC, Filters[static_cast<size_t>(Req.FilterIndex - 1)]);
    if (Req.Kind == dkOpenFile) gtk_file_chooser_set_select_multiple(FC, Req.Options.Contains(ofAllowMultiSelect));
    gtk_file_chooser_set_show_hidden(FC, Req.Options.Contains(ofForceShowHidden));
    if (Req.Kind == dkSaveFile) gtk_file_chooser_set_do_overwrite_confirmation(FC, Req.Options.Contains(ofOverwritePrompt));
    // The file name may carry its folder; else the initial folder is used.
    std::string Folder = Req.InitialDir, Name = Req.FileName;
    if (!Name.empty() && Name.find('/') != std::string::npos) {
      std::string Dir = ExtractFilePath(Name);
      if (DirectoryExists(Dir)) Folder = Dir;
      Name = ExtractFileName(Name);
    }
    if (!Folder.empty() && DirectoryExists(Folder)) gtk_file_chooser_set_current_folder(FC, Folder.c_str());
    if (!Name.empty()) {
      if (Req.Kind == dkSaveFile) gtk_file_chooser_set_current_name(FC, Name.c_str());
      else if (!Folder.empty() && FileExists(IncludeTrailingPathDelimiter(Folder) + Name))
        gtk_file_chooser_select_filename(FC, (IncludeTrailingPathDelimiter(Folder) + Name).c_str());
    }
  }
  TChooserRun Run;
  Run.Req = &Req;
  g_signal_connect(D, "response", GUARDED_CALLBACK(OnChooserResponse), &Run);
  // Escape and the close button answer through "response" but would also destroy the chooser
  // before its choice is read; it is hidden instead and destroyed below, once.
  g_signal_connect(D, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  Run.Dialog = D;
  g_signal_connect(D, "key-press-event", GUARDED_CALLBACK(OnChooserKey), &Run);
  g_signal_connect(D, "key-release-event", GUARDED_CALLBACK(OnChooserKey), &Run);
  gtk_widget_show(D);
  gtk_window_present(GTK_WINDOW(D));
  // The form the chooser belongs to may be freed meanwhile (a timer, a message): the chooser
  // then ends as cancelled.
  const wl::TWindowWatch OwnerWatch(Owner);
  RunNestedLoop([&] { return Run.Done || (Owner && OwnerWatch.Gone()); }, [&] { Run.Response = GTK_RESPONSE_CANCEL; });
  // Keys still held when the chooser closes were typed for it: they go with it.
  if (Run.ReplaySource) g_source_remove(Run.ReplaySource);
  for (GdkEvent* E : Run.HeldKeys) gdk_event_free(E);
  bool Ok = Run.Done && Run.Response == GTK_RESPONSE_ACCEPT;
  if (Ok) {
    if (Req.Kind == dkOpenFile && Req.Options.Contains(ofAllowMultiSelect)) {
      GSList* L = gtk_file_chooser_get_filenames(FC);
      for (GSList* I = L; I; I = I->next) {
        A.Files.push_back(static_cast<const char*>(I->data));
        g_free(I->data);
      }
      g_slist_free(L);
      if (!A.Files.empty()) A.FileName = A.Files.front();
    } else {
      gchar* F = gtk_file_chooser_get_filename(FC);
      if (!F && Req.Kind == dkFolder) F = gtk_file_chooser_get_current_folder(FC);
      if (F) A.FileName = F;
      g_free(F);
      if (Req.Kind == dkSaveFile) A.FileName = ApplyDefaultExt(A.FileName, Req.DefaultExt);
    }
    GtkFileFilter* Chosen = gtk_file_chooser_get_filter(FC);
    for (size_t I = 0; I < Filters.size(); ++I)
      if (Filters[I] == Chosen) A.FilterIndex = static_cast<int>(I + 1);
    Ok = !A.FileName.empty();
  }
  gtk_widget_destroy(D);
  return Ok;
}

// ---- Drag and drop ----

GdkDragAction ActionsOf(int Effects) {
  int A = 0;
  if (Effects & DROPEFFECT_COPY) A |= GDK_ACTION_COPY;
  if (Effects & DROPEFFECT_MOVE) A |= GDK_ACTION_MOVE;
  if (Effects & DROPEFFECT_LINK) A |= GDK_ACTION_LINK;
  return static_cast<GdkDragAction>(A);
}

int EffectsOf(GdkDragAction A) {
  int E = DROPEFFECT_NONE;
  if (A & GDK_ACTION_COPY) E |= DROPEFFECT_COPY;
  if (A & GDK_ACTION_MOVE) E |= DROPEFFECT_MOVE;
  if (A & GDK_ACTION_LINK) E |= DROPEFFECT_LINK;
  return E;
}

// The one action to answer for an effect (a target naming several gets the first of move,
// copy, link).
GdkDragAction ActionOf(int Effect) {
  if (Effect & DROPEFFECT_MOVE) return GDK_ACTION_MOVE;
  if (Effect & DROPEFFECT_COPY) return GDK_ACTION_COPY;
  if (Effect & DROPEFFECT_LINK) return GDK_ACTION_LINK;
  return static_cast<GdkDragAction>(0);
}

int KeyStateOf(GdkModifierType M) {
  int K = 0;
  if (M & GDK_SHIFT_MASK) K |= MK_SHIFT;
  if (M & GDK_CONTROL_MASK) K |= MK_CONTROL;
  if (M & GDK_MOD1_MASK) K |= MK_ALT;
  if (M & GDK_BUTTON1_MASK) K |= MK_LBUTTON;
  if (M & GDK_BUTTON2_MASK) K |= MK_MBUTTON;
  if (M & GDK_BUTTON3_MASK) K |= MK_RBUTTON;
  return K;
}

int PointerKeyState(GdkDevice* Dev) {
  GdkDisplay* Disp = gdk_display_get_default();
  if (!Dev && Disp) Dev = gdk_seat_get_pointer(gdk_display_get_default_seat(Disp));
  if (!Dev) return 0;
  GdkModifierType M = static_cast<GdkModifierType>(0);
  gdk_device_get_state(Dev, gdk_screen_get_root_window(gdk_screen_get_default()), nullptr, &M);
  return KeyStateOf(M);
}

TPoint RootPoint(GtkWidget* W, gint X, gint Y) {
  gint OX = 0, OY = 0;
  if (GdkWindow* G = gtk_widget_get_window(W)) gdk_window_get_origin(G, &OX, &OY);
  return {OX + X, OY + Y};
}

// A drag of ours in progress (DoDragDrop), so a drop on one of our own windows reports the
// effect our target took.
struct TOutgoing {
  TDataObject Data;
  std::vector<UINT> Formats;
  bool Ended = false, Failed = false, Deleted = false;
  bool AreaGone = false;  // the window the drag started from was destroyed during it
  bool DroppedHere = false;
  int HereEffect = DROPEFFECT_NONE;
  IDropSource* Source = nullptr;
};
TOutgoing* Outgoing = nullptr;

// A drag over one of our windows: its data is asked for once, then every move is answered
// by the target under the pointer.
struct TIncoming {
  GdkDragContext* Ctx = nullptr;  // referenced while we hold its data
  GtkWidget* Widget = nullptr;
  TDataObject Data;
  std::vector<std::string> OtherUris;
  int Pending = 0;
  bool Ready = false, Entered = false, Dropping = false;
  TPoint Pt;
  int Keys = 0;
  guint Time = 0;
  guint LeaveIdle = 0;
};
TIncoming In;

void ResetIncoming() {
  if (In.LeaveIdle) g_source_remove(In.LeaveIdle);
  if (In.Ctx) g_object_unref(In.Ctx);
  In = TIncoming();
}

int AllowedOf(GdkDragContext* Ctx) { return EffectsOf(gdk_drag_context_get_actions(Ctx)); }

void AnswerMotion() {
  int E = DispatchExternalDrag(0, In.Data, In.Keys, In.Pt, AllowedOf(In.Ctx));
  In.Entered = true;
  gdk_drag_status(In.Ctx, ActionOf(E), In.Time);
}

void FinishDrop() {
  // The buttons are up by now; the modifiers held at the drop stay.
  int Keys = In.Keys & ~(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
  int E = DispatchExternalDrag(2, In.Data, Keys, In.Pt, AllowedOf(In.Ctx));
  if (Outgoing) {
    Outgoing->DroppedHere = true;
    Outgoing->HereEffect = E;
  }
  gtk_drag_finish(In.Ctx, E != DROPEFFECT_NONE, (E & DROPEFFECT_MOVE) && !(E & DROPEFFECT_COPY), In.Time);
  ResetIncoming();
}

void DataReady() {
  In.Ready = true;
  if (!In.Data.HasFormat(CF_TEXT) && !In.OtherUris.empty()) {
    std::string T;
    for (const std::string& U : In.OtherUris) T += (T.empty() ? "" : "\r\n") + U;
    In.Data.SetText(T);
  }
  if (In.Dropping) FinishDrop();
  else if (!In.LeaveIdle) AnswerMotion();
}

// Asks the source for every format we understand.
void StartIncoming(GtkWidget* W, GdkDragContext* Ctx, guint Time) {
  ResetIncoming();
  In.Ctx = GDK_DRAG_CONTEXT(g_object_ref(Ctx));
  In.Widget = W;
  std::vector<GdkAtom> Wanted;
  GtkTargetList* Text = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(Text, 0);
  GtkTargetList* Uri = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(Uri, 0);
  GdkAtom T = gtk_drag_dest_find_target(W, Ctx, Text);
  GdkAtom U = gtk_drag_dest_find_target(W, Ctx, Uri);
  gtk_target_list_unref(Text);
  gtk_target_list_unref(Uri);
  if (T != GDK_NONE) Wanted.push_back(T);
  if (U != GDK_NONE) Wanted.push_back(U);
  for (GList* L = gdk_drag_context_list_targets(Ctx); L; L = L->next) {
    GdkAtom A = GDK_POINTER_TO_ATOM(L->data);
    if (FormatOfMime(AtomName(A))) Wanted.push_back(A);
  }
  In.Pending = static_cast<int>(Wanted.size());
  if (Wanted.empty()) {
    In.Ready = true;
    return;
  }
  for (GdkAtom A : Wanted) gtk_drag_get_data(W, Ctx, A, Time);
}

void OnDataReceived(GtkWidget*, GdkDragContext* Ctx, gint, gint, GtkSelectionData* Sel, guint, guint, gpointer) {
  if (Ctx != In.Ctx || In.Pending <= 0) return;
  if (Sel && gtk_selection_data_get_length(Sel) >= 0) {
    std::string Target = AtomName(gtk_selection_data_get_target(Sel));
    if (Target == "text/uri-list") {
      std::vector<std::string> Files;
      ParseUriList(BytesOf(Sel), Files, In.OtherUris);
      if (!Files.empty()) In.Data.SetFiles(Files);
    } else if (UINT F = FormatOfMime(Target)) {
      std::string B = BytesOf(Sel);
      In.Data.SetDataFrom(F, B.data(), B.size());
    } else if (guchar* T = gtk_selection_data_get_text(Sel)) {
      // Read as the clipboard's text is: what is not UTF-8 is refused.
      In.Data.SetText(reinterpret_cast<const char*>(T));
      g_free(T);
    }
  }
  if (--In.Pending == 0) DataReady();
}

gboolean OnDragMotion(GtkWidget* W, GdkDragContext* Ctx, gint X, gint Y, guint Time, gpointer) {
  if (In.LeaveIdle) {
    g_source_remove(In.LeaveIdle);
    In.LeaveIdle = 0;
  }
  if (Ctx != In.Ctx) StartIncoming(W, Ctx, Time);
  In.Widget = W;
  In.Pt = RootPoint(W, X, Y);
  In.Keys = PointerKeyState(gdk_drag_context_get_device(Ctx));
  In.Time = Time;
  if (In.Ready) AnswerMotion();
  else gdk_drag_status(Ctx, static_cast<GdkDragAction>(0), Time);  // answered when the data is here
  return TRUE;
}

// GTK sends a leave just before a drop: the leave is told to the targets only when no drop
// follows.
gboolean LeaveLater(gpointer) {
  In.LeaveIdle = 0;
  if (In.Entered) DispatchExternalDrag(1, In.Data, 0, In.Pt, 0);
  ResetIncoming();
  return G_SOURCE_REMOVE;
}

void OnDragLeave(GtkWidget*, GdkDragContext* Ctx, guint, gpointer) {
  if (Ctx != In.Ctx || In.LeaveIdle) return;
  In.LeaveIdle = g_idle_add(GUARDED(LeaveLater), nullptr);
}

gboolean OnDragDrop(GtkWidget* W, GdkDragContext* Ctx, gint X, gint Y, guint Time, gpointer) {
  if (In.LeaveIdle) {
    g_source_remove(In.LeaveIdle);
    In.LeaveIdle = 0;
  }
  if (Ctx != In.Ctx) {
    int Keys = PointerKeyState(gdk_drag_context_get_device(Ctx));
    StartIncoming(W, Ctx, Time);
    In.Keys = Keys;
  } else {
    In.Keys = PointerKeyState(gdk_drag_context_get_device(Ctx));
  }
  In.Pt = RootPoint(W, X, Y);
  In.Time = Time;
  In.Dropping = true;
  if (In.Ready) FinishDrop();
  return TRUE;
}

// The area our drag starts from: the window holding the capture, else the one under the
// pointer, else the active one.
GtkWidget* DragSourceArea() {
  HWND W = GetCapture();
  if (!W) {
    TPoint P;
    GetCursorPos(&P);
    W = WindowFromPoint(P);
  }
  if (!W) W = GetActiveWindow();
  GtkWidget* Win = NativeWindowOf(W);
  if (!Win) return nullptr;
  GtkWidget* Area = gtk_bin_get_child(GTK_BIN(Win));
  return Area && gtk_widget_get_realized(Area) ? Area : nullptr;
}

void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* Sel, guint Info, guint, gpointer) {
  if (!Outgoing || Info >= Outgoing->Formats.size()) return;
  UINT F = Outgoing->Formats[Info];
  Serve(Sel, F, Outgoing->Data.GetData(F));
}

void OnDragDataDelete(GtkWidget*, GdkDragContext*, gpointer) {
  if (Outgoing) Outgoing->Deleted = true;
}

void OnDragEnd(GtkWidget*, GdkDragContext*, gpointer) {
  if (Outgoing) Outgoing->Ended = true;
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  if (Outgoing) Outgoing->Failed = true;
  return TRUE;  // no slide-back animation
}

void OnDragAreaDestroyed(GtkWidget*, gpointer) {
  if (Outgoing) Outgoing->AreaGone = true;
}

void OnActionChanged(GdkDragContext*, GdkDragAction A, gpointer) {
  if (Outgoing && Outgoing->Source) Outgoing->Source->GiveFeedback(EffectsOf(A));
}

int NativeDrag(const TDataObject& Data, IDropSource* Source, int Allowed, int* Effect) {
  if (Effect) *Effect = DROPEFFECT_NONE;
  GtkWidget* Area = GtkActive() && !Outgoing ? DragSourceArea() : nullptr;
  if (!Area) return DRAGDROP_S_CANCEL;
  // With no button held GTK would wait for a release that never comes, and the next click
  // anywhere would drop the data there: such a drag ends at once.
  const int Keys = PointerKeyState(nullptr);
  if (!(Keys & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_CANCEL;
  TOutgoing Out;
  Out.Data = Data;
  Out.Source = Source;
  std::map<UINT, std::string> All;
  for (UINT F : Data.GetFormats()) All[F] = Data.GetData(F);
  Out.Formats = OfferedFormats(All);
  if (Out.Formats.empty()) return DRAGDROP_S_CANCEL;
  GtkTargetList* Targets = TargetsFor(Out.Formats);
  // The window may be freed by what the loop runs: GTK then never ends the drag, so the loop
  // ends it, and the widget stays allocated until its handlers are taken back.
  g_object_ref(Area);
  gulong Ids[5] = {
      g_signal_connect(Area, "drag-data-get", GUARDED_CALLBACK(OnDragDataGet), nullptr),
      g_signal_connect(Area, "drag-data-delete", GUARDED_CALLBACK(OnDragDataDelete), nullptr),
      g_signal_connect(Area, "drag-end", GUARDED_CALLBACK(OnDragEnd), nullptr),
      g_signal_connect(Area, "drag-failed", GUARDED_CALLBACK(OnDragFailed), nullptr),
      g_signal_connect(Area, "destroy", GUARDED_CALLBACK(OnDragAreaDestroyed), nullptr),
  };
  Outgoing = &Out;
  int Button = (Keys & MK_RBUTTON) && !(Keys & MK_LBUTTON) ? 3 : 1;
  GdkEvent* Current = gtk_get_current_event();
  GdkDragContext* Ctx = gtk_drag_begin_with_coordinates(Area, Targets, ActionsOf(Allowed), Button, Current, -1, -1);
  if (Current) gdk_event_free(Current);
  gtk_target_list_unref(Targets);
  int Result = DRAGDROP_S_CANCEL;
  if (Ctx) {
    g_object_ref(Ctx);
    gulong ActionId = g_signal_connect(Ctx, "action-changed", GUARDED_CALLBACK(OnActionChanged), nullptr);
    RunNestedLoop(
        [&] {
          if (Out.Ended) return true;
          if (Out.AreaGone) {
            gtk_drag_cancel(Ctx);
            Out.Failed = true;
            return true;
          }
          // A source may stop the drag on its own terms; dropping is GTK's to decide.
          if (Source && Source->QueryContinueDrag(false, PointerKeyState(nullptr)) == DRAGDROP_S_CANCEL) {
            gtk_drag_cancel(Ctx);
            Out.Failed = true;
            return true;
          }
          return false;
        },
        [&] {
          gtk_drag_cancel(Ctx);
          Out.Failed = true;
        });
    g_signal_handler_disconnect(Ctx, ActionId);
    int E = DROPEFFECT_NONE;
    if (Out.DroppedHere) E = Out.HereEffect;
    else if (!Out.Failed) E = Out.Deleted ? DROPEFFECT_MOVE : EffectsOf(gdk_drag_context_get_selected_action(Ctx));
    E &= Allowed;
    if (!Out.Failed && E != DROPEFFECT_NONE) {
      if (Effect) *Effect = E;
      Result = DRAGDROP_S_DROP;
    }
    g_object_unref(Ctx);
  }
  for (gulong Id : Ids)
    if (g_signal_handler_is_connected(Area, Id)) g_signal_handler_disconnect(Area, Id);
  g_object_unref(Area);
  Outgoing = nullptr;
  // The drag took the pointer; the control that started it no longer holds it.
  if (GetCapture()) ReleaseCapture();
  return Result;
}

// ---- Links ----

bool OpenUri(const std::string& Uri) {
  if (GtkActive()) {
    GdkAppLaunchContext* Ctx = gdk_display_get_app_launch_context(gdk_display_get_default());
    GError* Err = nullptr;
    bool Ok = g_app_info_launch_default_for_uri(Uri.c_str(), G_APP_LAUNCH_CONTEXT(Ctx), &Err);
    g_clear_error(&Err);
    g_object_unref(Ctx);
    if (Ok) return true;
  }
  return StartProcess("xdg-open", {Uri});
}

}  // namespace

namespace {
void OnDropAreaDestroy(GtkWidget* W, gpointer) {
  if (In.Widget == W) ResetIncoming();
}
}  // namespace

void GtkEnableDrops(GtkWidget* Area) {
  gtk_drag_dest_set(Area, static_cast<GtkDestDefaults>(0), nullptr, 0,
                    static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  g_signal_connect(Area, "drag-motion", GUARDED_CALLBACK(OnDragMotion), nullptr);
  g_signal_connect(Area, "drag-leave", GUARDED_CALLBACK(OnDragLeave), nullptr);
  g_signal_connect(Area, "drag-drop", GUARDED_CALLBACK(OnDragDrop), nullptr);
  g_signal_connect(Area, "drag-data-received", GUARDED_CALLBACK(OnDataReceived), nullptr);
  g_signal_connect(Area, "destroy", GUARDED_CALLBACK(OnDropAreaDestroy), nullptr);
}

void InstallGtkServices() {
  static bool Watching = false;
  if (!Watching) {
    g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change", GUARDED_CALLBACK(OnClipOwnerChange), nullptr);
    Watching = true;
  }
  TClipboardHooks H;
  H.Publish = ClipPublish;
  H.Fetch = ClipFetch;
  H.Formats = ClipFormats;
  SetClipboardHooks(std::move(H));
  SetNativeChooser(NativeChooser);
  SetNativeDragDrop(NativeDrag);
  SetLinkOpener(OpenUri);
}
