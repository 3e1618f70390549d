// Another program holds the clipboard and never answers (it hangs): a paste into any control
// leaves the window painting and its timers running while it waits, the clipboard's formats are
// told at once, and the paste that never comes changes nothing, also once another copy arrives.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/AdvEdBtn.h"
#include "controls/AdvEdit.h"
#include "display/DisplaySupport.h"
#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/Timer.h"

namespace {

// A program that takes the clipboard (Times times over) and stops before it answers anybody.
class TStoppedOwner {
 public:
  explicit TStoppedOwner(int Times = 1) {
    const std::string Count = std::to_string(Times);
    const gchar* Argv[] = {QUENLOW_SILENT_OWNER, Count.c_str(), nullptr};
    gint Out = -1;
    GError* Err = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(Argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                  &Pid_, nullptr, &Out, nullptr, &Err)) {
      ADD_FAILURE() << (Err ? Err->message : "the clipboard owner did not start");
      return;
    }
    // It says so once it owns the clipboard.
    pollfd P{Out, POLLIN, 0};
    char Line[16] = {};
    Owns_ = poll(&P, 1, 10000) == 1 && read(Out, Line, sizeof Line - 1) > 0 && std::string(Line).rfind("owner", 0) == 0;
    close(Out);
  }
  ~TStoppedOwner() { End(); }
  void End() {
    if (Pid_ <= 0) return;
    kill(Pid_, SIGKILL);
    waitpid(Pid_, nullptr, 0);
    Pid_ = 0;
  }
  bool Owns() const { return Owns_; }

 private:
  GPid Pid_ = 0;
  bool Owns_ = false;
};

// The control a paste goes to, how it is pasted into, and the text it shows.
struct TPasteInto {
  const char* Name;
  std::function<TWinControl*(TForm*)> Make;
  std::function<void(TWinControl*)> Paste;
  std::function<std::string(TWinControl*)> Text;
};

void PerformPaste(TWinControl* C) { C->Perform(WM_PASTE); }
std::string TextOf(TWinControl* C) { return C->GetText(); }

template <class T>
TPasteInto Plain(const char* Name) {
  return {Name, [](TForm* F) -> TWinControl* { return new T(F); }, PerformPaste, TextOf};
}

// A grid whose cell (1, 1) holds "keep", with an editor of kind K open on it (none for edNone).
TAdvStringGrid* GridOn(TForm* F, TEditorType K) {
  auto* G = new TAdvStringGrid(F);
  G->SetParent(F);
  G->SetBounds(10, 10, 300, 120);
  G->SetDefaultColWidth(120);
  G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  G->OnGetEditorType = [K](TObject*, Integer, Integer, TEditorType& Out) { Out = K; };
  G->SetCells(1, 1, "keep");
  G->SetFocus();
  G->SetCol(1);
  G->SetRow(1);
  Pump(20);
  if (K != edNone) G->ShowEditor();
  Pump(20);
  return G;
}

template <class TGet>
TPasteInto GridEditor(const char* Name, TEditorType K, TGet EditorOf) {
  return {Name, [K](TForm* F) -> TWinControl* { return GridOn(F, K); },
          [EditorOf](TWinControl* G) { EditorOf(static_cast<TAdvStringGrid*>(G))->Perform(WM_PASTE); },
          [EditorOf](TWinControl* G) { return EditorOf(static_cast<TAdvStringGrid*>(G))->GetText(); }};
}

const std::vector<TPasteInto>& PasteRoads() {
  static const std::vector<TPasteInto> R = {
      {"an edit, by Ctrl+V", [](TForm* F) -> TWinControl* { return new TEdit(F); },
       [](TWinControl*) { Xdotool("key --clearmodifiers ctrl+v"); }, TextOf},
      Plain<TMemo>("a memo"),
      Plain<TMaskEdit>("a masked edit"),
      {"a combo box",
       [](TForm* F) -> TWinControl* {
         auto* C = new TComboBox(F);
         C->SetStyle(csDropDown);
         return C;
       },
       PerformPaste, TextOf},
      Plain<TRichEdit>("a rich edit"),
      Plain<TAdvEdit>("a typed edit"),
      Plain<TAdvEditBtn>("an edit with a button"),
      {"the grid's cells", [](TForm* F) -> TWinControl* { return GridOn(F, edNone); },
       [](TWinControl* G) { static_cast<TAdvStringGrid*>(G)->PasteFromClipboard(); },
       [](TWinControl* G) { return static_cast<TAdvStringGrid*>(G)->GetCells(1, 1); }},
      GridEditor("the grid's text editor", edNormal, [](TAdvStringGrid* G) { return G->GetInplaceEditor(); }),
      GridEditor("the grid's edit with a button", edEditBtn, [](TAdvStringGrid* G) { return G->GetEditBtnEditor(); }),
      GridEditor("the grid's combo", edComboEdit, [](TAdvStringGrid* G) { return G->GetComboEditor(); }),
      GridEditor("the grid's Unicode edit", edUniEdit, [](TAdvStringGrid* G) { return G->GetUniEditor(); }),
  };
  return R;
}

class PasteWaitDisplay : public TGtkDisplayTest {
 protected:
  void SetUp() override {
    TGtkDisplayTest::SetUp();
    ResetClipboard();
  }
  void TearDown() override {
    ResetClipboard();
    TGtkDisplayTest::TearDown();
  }
};

TEST_F(PasteWaitDisplay, APasteFromAClipboardOwnerThatNeverAnswersLeavesTheWindowRunningAndChangesNothing) {
  TStoppedOwner Owner;
  ASSERT_TRUE(Owner.Owns());
  TForm* F = ShowMappedForm("Quenlow paste test", 120, 120, 420, 220);
  int Paints = 0, Ticks = 0;
  F->OnPaint = [&](TObject*) { ++Paints; };
  auto* Clock = new TTimer(F);
  Clock->SetInterval(20);
  Clock->OnTimer = [&](TObject*) { ++Ticks; };
  struct TWaiting {
    const TPasteInto* Road;
    TWinControl* Control;
  };
  std::vector<TWaiting> Waiting;
  for (const TPasteInto& Road : PasteRoads()) {
    SCOPED_TRACE(Road.Name);
    TWinControl* C = Road.Make(F);
    if (!C->GetParent()) {
      C->SetParent(F);
      C->SetBounds(10, 10, 200, 24);
      C->SetText("keep");
      C->SetFocus();
    }
    Pump(30);
    ASSERT_EQ(Road.Text(C), "keep");
    // The formats are told at once, from what is known: nothing yet.
    gint64 Asked = g_get_monotonic_time();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_LT(g_get_monotonic_time() - Asked, 100 * 1000) << "asking for the formats waited";
    const int PaintsBefore = Paints, TicksBefore = Ticks;
    const gint64 Pasted = g_get_monotonic_time();
    Road.Paste(C);
    F->Invalidate();
    // The window paints and its timer runs while the paste waits.
    while ((Paints == PaintsBefore || Ticks < TicksBefore + 3) && g_get_monotonic_time() - Pasted < 5 * G_USEC_PER_SEC) Pump(5);
    const gint64 Took = g_get_monotonic_time() - Pasted;
    EXPECT_LT(Took, 1 * G_USEC_PER_SEC) << "the window was held up for " << Took / 1000 << " ms";
    EXPECT_GT(Paints, PaintsBefore);
    EXPECT_GE(Ticks, TicksBefore + 3);
    EXPECT_EQ(Road.Text(C), "keep");
    C->SetVisible(false);
    Waiting.push_back({&Road, C});
  }
  // The owner goes and another program copies: the pastes that waited bring nothing.
  Owner.End();
  GtkClipboard* CB = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(CB, "fresh", -1);
  Pump(300);
  for (const TWaiting& W : Waiting) EXPECT_EQ(W.Road->Text(W.Control), "keep") << W.Road->Name;
  // A paste asked for now takes the new copy.
  TWinControl* E = Waiting.front().Control;
  E->SetVisible(true);
  E->SetFocus();
  Pump(30);
  Waiting.front().Road->Paste(E);
  const gint64 Start = g_get_monotonic_time();
  while (Waiting.front().Road->Text(E).find("fresh") == std::string::npos && g_get_monotonic_time() - Start < 3 * G_USEC_PER_SEC)
    Pump(10);
  EXPECT_NE(Waiting.front().Road->Text(E).find("fresh"), std::string::npos) << Waiting.front().Road->Text(E);
}

// Programs that take the clipboard one after another and hang: the program notes each change and
// asks none of them anything (each question would hold a window and a timer until it gives up)
// until a paste or a question about the formats comes.
TEST_F(PasteWaitDisplay, OwnersThatTakeTheClipboardAndNeverAnswerAreAskedNothingUntilAPaste) {
  ShowMappedForm("Quenlow owners test", 120, 120, 300, 160);
  Pump(100);
  TStoppedOwner Owner(4000);
  ASSERT_TRUE(Owner.Owns());
  Pump(1500);
  EXPECT_FALSE(Clipboard()->GetReading()) << "an owner change started a read";
  // A menu that asks whether a paste is possible asks the owner, and is told what is known.
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard()->GetReading());
}

// Another program copies 100 MB and takes the clipboard again and again while nobody pastes:
// nothing of it is read (the owner counts what it serves). A question about the formats reads
// none of it either; a paste reads it, whole.
TEST_F(PasteWaitDisplay, ACopyNobodyPastesIsNeverRead) {
  struct TBigOwner {
    std::string Bytes = std::string(size_t{100} << 20, 'x');
    size_t Served = 0;
  } Big;
  ShowMappedForm("Quenlow big copy test", 120, 120, 300, 160);
  GtkClipboard* CB = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkTargetEntry Targets[] = {{const_cast<gchar*>("UTF8_STRING"), 0, 0}};
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(gtk_clipboard_set_with_data(
        CB, Targets, 1,
        [](GtkClipboard*, GtkSelectionData* Sel, guint, gpointer P) {
          auto* B = static_cast<TBigOwner*>(P);
          B->Served += B->Bytes.size();
          gtk_selection_data_set(Sel, gtk_selection_data_get_target(Sel), 8, reinterpret_cast<const guchar*>(B->Bytes.data()),
                                 static_cast<gint>(B->Bytes.size()));
        },
        [](GtkClipboard*, gpointer) {}, &Big));
    Pump(150);
  }
  EXPECT_EQ(Big.Served, 0u);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Big.Served, 0u);
  EXPECT_EQ(Clipboard()->GetAsText().size(), Big.Bytes.size());
  EXPECT_EQ(Big.Served, Big.Bytes.size());
  gtk_clipboard_clear(CB);
  Pump(50);
}

}  // namespace
