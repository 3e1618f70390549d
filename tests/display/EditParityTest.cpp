// Every kind of edit against a GTK entry in the same process, given the same clicks and keys
// through the X server: right-to-left and mixed text, clusters of several code points, a click at
// each caret stop as drawn, Home, End, the arrows, a selection copied, Delete, Backspace and a
// drag released outside leave the same text, caret, selection and clipboard. Every kind that masks
// a password does against a GTK entry that hides its text, with word moves and a double click
// too, and tells the input method it types a password.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/AdvEdit.h"
#include "platform/graphics/EditLineLayout.h"
#include "platform/gtk/GtkBackend.h"
#include "display/DisplaySupport.h"
#include "display/InputArrival.h"
#include "display/KeySupport.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "support/TestSupport.h"
#include "support/WholeLineLayout.h"

namespace {

struct TEditState {
  std::string Text;
  int Caret = 0, SelFrom = 0, SelTo = 0;
  std::string Copied;
  bool operator==(const TEditState& O) const {
    return Text == O.Text && Caret == O.Caret && SelFrom == O.SelFrom && SelTo == O.SelTo && Copied == O.Copied;
  }
};

void PrintTo(const TEditState& S, std::ostream* Os) {
  *Os << "{\"" << S.Text << "\" caret " << S.Caret << " selection " << S.SelFrom << ".." << S.SelTo << " copied \""
      << S.Copied << "\"}";
}

// One edit under test, or the reference entry: where a caret stop is drawn on the screen and what
// the edit holds.
struct TEditPlace {
  std::string Name;
  std::function<void()> Focus;
  std::function<void(const std::string&)> Set;
  std::function<TPoint(int)> StopOnScreen;  // the caret of character position I, mid-height
  std::function<TPoint()> RightOutside;     // a point right of the edit, outside it
  std::function<TEditState()> Get;
  // A prefix and suffix drawn in the line with the value: in right-to-left text, clicks and moves at
  // the value's ends go where the line as drawn leads, not where an entry holding the value alone
  // does.
  bool DrawnWithMore = false;
  std::function<TCustomEdit*()> Edit;  // ours; none for the entry
  // A password: each character is a mask of its own, a caret stop of its own, and the text one word.
  bool Masked = false;
  // Ctrl with an arrow or Delete belongs to the place's grid, not to its edit.
  bool CtrlKeysToGrid = false;
};

const char* const Texts[] = {
    "Hello world",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",                  // Hebrew
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",                                          // Arabic
    "id \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42",                                            // mixed
    "cafe\xCC\x81",                                                                      // decomposed
    "a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" "b",                                             // a flag
    "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" "y",     // a family
    "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF",          // Hangul jamo
};

const char* const KeyRows[] = {
    "Home",
    "End",
    "Home Right",
    "Home Left",
    "End Left",
    "End Right",
    "Home Right Right Right",
    "End Left Left Left",
    "Home shift+Right shift+Right ctrl+c",
    "End shift+Left ctrl+c",
    "Home shift+Right Left",
    "Home Delete",
    "End BackSpace",
    "End Left BackSpace",
    "Home Right Delete",
};

// Rows of a password's edit alone: word moves and deletions take the whole text.
const char* const MaskedKeyRows[] = {
    "Home ctrl+Right",
    "End ctrl+Left",
    "Home Right ctrl+Delete",
};

// The keys and clicks of the test awaited as they arrive; made and ended by the fixture.
std::unique_ptr<TInputArrival> Arrival;

void Settle() { Arrival->Settle(); }

// When the last press of the test had arrived: a press may pair with it into a double click.
gint64 LastPressAt = 0;

void Button(bool Down) {
  XFakeButton(Down);
  if (!Down) Arrival->Sent(1);
}

// A click's press and release, handled before the state is read however loaded the machine.
void Click() {
  Button(true);
  Button(false);
  Settle();
  LastPressAt = g_get_monotonic_time();
}

// Waits until a press can no more make a double click with the last one, in our windows or in
// GTK's: apart from where it is, the pairing is a matter of time alone. The last press had
// arrived when it was noted, so neither side can have seen it later.
void AwaitDoubleClickTimePassed() {
  gint GtkMs = 400;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &GtkMs, nullptr);
  const gint64 Apart = (std::max<gint64>(GtkMs, GetDoubleClickTime()) + 20) * 1000;
  const gint64 Left = LastPressAt + Apart - g_get_monotonic_time();
  if (Left > 0) Pump(static_cast<int>(Left / 1000) + 1);
}

// Keys through the X server, each awaited until it has arrived.
void Keys(const std::string& Names) {
  std::istringstream In(Names);
  for (std::string Token; In >> Token;) {
    unsigned Mod = 0;
    if (Token.rfind("shift+", 0) == 0) Mod = XKeycodeOf("Shift_L"), Token = Token.substr(6);
    if (Token.rfind("ctrl+", 0) == 0) Mod = XKeycodeOf("Control_L"), Token = Token.substr(5);
    const unsigned Code = XKeycodeOf(Token);
    ASSERT_NE(Code, 0u) << Token;
    if (Mod) XFakeKey(Mod, true);
    XFakeKey(Code, true);
    XFakeKey(Code, false);
    if (Mod) XFakeKey(Mod, false);
    Arrival->Sent(Mod ? 2 : 1);
    Settle();
  }
}

// Clicks at P, alternately a few pixels above and below it so that no two clicks make a double one.
void ClickAt(TPoint P, bool Up) {
  XFakePointer(P.X, P.Y + (Up ? -5 : 5));
  Click();
}

std::string Clipboard() {
  gchar* T = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string R = T ? T : "";
  g_free(T);
  return R;
}

// A caret stop of a text (character position) and the way its character runs as drawn: 1 left
// to right, -1 right to left, 0 at the end. A click lands a pixel into that character from its
// leading edge, so that the widths' rounding in either widget cannot move it across the edge.
TEditState NotCompared() {
  TEditState S;
  S.Text = "(not compared)";
  return S;
}

struct TStop {
  int Char, Way;
};

std::vector<TStop> CaretStops(const std::string& Text, bool Masked = false) {
  std::vector<TStop> Stops;
  if (Masked) {
    // Masks are drawn left to right, one a character.
    const int N = static_cast<int>(g_utf8_strlen(Text.c_str(), -1));
    for (int I = 0; I <= N; ++I) Stops.push_back({I, 1});
    return Stops;
  }
  PangoLayout* L = pango_layout_new(gdk_pango_context_get());
  pango_layout_set_text(L, Text.data(), static_cast<int>(Text.size()));
  int N = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(L, &N);
  for (int I = 0; I < N; ++I) {
    if (!A[I].is_cursor_position) continue;
    PangoRectangle R{};
    if (I + 1 < N) pango_layout_index_to_pos(L, static_cast<int>(g_utf8_offset_to_pointer(Text.c_str(), I) - Text.c_str()), &R);
    // The end: a pixel past it where the text ends on the right, at its edge on the left (the edit's
    // border lies a pixel further).
    const int Way = I + 1 < N ? (R.width > 0 ? 1 : -1) : (TextRunsRightToLeft(Text) ? 0 : 1);
    Stops.push_back({I, Way});
  }
  g_object_unref(L);
  return Stops;
}



// Every row for one place: the state after each, in one list.
std::vector<std::pair<std::string, TEditState>> RunRows(const TEditPlace& P) {
  std::vector<std::pair<std::string, TEditState>> Got;
  P.Focus();
  for (const char* Text : Texts) {
    const std::vector<TStop> Stops = CaretStops(Text, P.Masked);
    // A click at each caret stop as drawn.
    P.Set(Text);
    bool Up = false;
    for (const TStop& S : Stops) {
      if (P.DrawnWithMore && TextRunsRightToLeft(Text)) {
        Got.push_back({std::string(Text) + " | click at stop " + std::to_string(S.Char), NotCompared()});
        continue;
      }
      const TPoint At = P.StopOnScreen(S.Char);
      ClickAt({At.X + S.Way, At.Y}, Up = !Up);
      Got.push_back({std::string(Text) + " | click at stop " + std::to_string(S.Char), P.Get()});
    }
    std::vector<const char*> Rows(std::begin(KeyRows), std::end(KeyRows));
    if (P.Masked) Rows.insert(Rows.end(), std::begin(MaskedKeyRows), std::end(MaskedKeyRows));
    for (const char* Row : Rows) {
      const bool Edge = std::string(Row).find("Home") == 0 && std::string(Row).find("Left") != std::string::npos;
      const std::string Named = Row;
      const bool Ctrl = Named.find("ctrl+") != std::string::npos && Named.find("ctrl+c") == std::string::npos;
      if ((P.DrawnWithMore && TextRunsRightToLeft(Text) && (Edge || std::string(Row) == "End Right")) ||
          (P.CtrlKeysToGrid && Ctrl)) {
        Got.push_back({std::string(Text) + " | " + Row, NotCompared()});
        continue;
      }
      P.Set(Text);
      const bool Copies = std::string(Row).find("ctrl+c") != std::string::npos;
      if (Copies) gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "-", 1);
      Keys(Row);
      TEditState S = P.Get();
      if (Copies) S.Copied = Clipboard();
      Got.push_back({std::string(Text) + " | " + Row, S});
    }
    if (P.Masked) {
      // A double click inside the text, well apart in time from any other click, so that neither
      // widget pairs it with one.
      P.Set(Text);
      const TPoint In = P.StopOnScreen(Stops.size() > 2 ? Stops[1].Char : 0);
      XFakePointer(In.X + 1, In.Y);
      Settle();
      AwaitDoubleClickTimePassed();
      for (int I = 0; I < 2; ++I) Click();
      Got.push_back({std::string(Text) + " | double click", P.Get()});
      // The press of the drag below, at the same place, must not make it a triple click.
      AwaitDoubleClickTimePassed();
    }
    // A press after the first stop dragged out past the right edge and released there, then a key.
    P.Set(Text);
    const TPoint From = P.StopOnScreen(Stops.size() > 1 ? Stops[1].Char : 0);
    XFakePointer(From.X, From.Y);
    Button(true);
    Settle();
    LastPressAt = g_get_monotonic_time();
    const TPoint Out = P.RightOutside();
    XFakePointer((From.X + Out.X) / 2, From.Y);
    Settle();
    XFakePointer(Out.X, Out.Y);
    Settle();
    Button(false);
    Settle();
    TEditState Dragged = P.Get();
    Got.push_back({std::string(Text) + " | drag released outside", Dragged});
    // Back over the edit with the button up: the selection stays.
    XFakePointer(From.X, From.Y);
    Settle();
    Got.push_back({std::string(Text) + " | moved back after the release", P.Get()});
  }
  return Got;
}

// A GTK entry as a place, in the reference window W; a password one shows its masks in its layout.
TEditPlace EntryPlace(GtkWidget* Entry, GtkWidget*& W, const char* Name = "GTK entry", bool Masked = false) {
  TEditPlace P{Name,
          [&W, Entry] {
            ActivateWindow(W);
            gtk_widget_grab_focus(Entry);
            Settle();
          },
          [Entry](const std::string& T) {
            gtk_entry_set_text(GTK_ENTRY(Entry), T.c_str());
            gtk_editable_set_position(GTK_EDITABLE(Entry), 0);
            Settle();
          },
          [&W, Entry](int I) {
            PangoLayout* L = gtk_entry_get_layout(GTK_ENTRY(Entry));
            const char* T = pango_layout_get_text(L);
            PangoRectangle Strong;
            pango_layout_get_cursor_pos(L, static_cast<int>(g_utf8_offset_to_pointer(T, I) - T), &Strong, nullptr);
            gint OX = 0, OY = 0, X = 0, Y = 0, WX = 0, WY = 0;
            gtk_entry_get_layout_offsets(GTK_ENTRY(Entry), &OX, &OY);
            gtk_widget_translate_coordinates(Entry, W, 0, 0, &X, &Y);
            gdk_window_get_origin(gtk_widget_get_window(W), &WX, &WY);
            return TPoint{WX + X + OX + Strong.x / PANGO_SCALE, WY + Y + gtk_widget_get_allocated_height(Entry) / 2};
          },
          [&W, Entry] {
            gint X = 0, Y = 0, WX = 0, WY = 0;
            gtk_widget_translate_coordinates(Entry, W, gtk_widget_get_allocated_width(Entry), 0, &X, &Y);
            gdk_window_get_origin(gtk_widget_get_window(W), &WX, &WY);
            return TPoint{WX + X + 60, WY + Y + gtk_widget_get_allocated_height(Entry) / 2};
          },
          [Entry] {
            TEditState S;
            S.Text = gtk_entry_get_text(GTK_ENTRY(Entry));
            S.Caret = gtk_editable_get_position(GTK_EDITABLE(Entry));
            if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(Entry), &S.SelFrom, &S.SelTo)) S.SelFrom = S.SelTo = S.Caret;
            return S;
          },
          false,
          nullptr};
  P.Masked = Masked;
  return P;
}

// Every kind of edit on a form shown beside the reference, in the entry's font. A long line is
// put in a memo and a grid that do not wrap and in no edit that draws more than the value.
std::vector<TEditPlace> EditPlaces(const std::string& Family, int FontHeight, bool LongLines) {
  TForm* Form = ShowMappedForm("Quenlow edits", 40, 40, 560, 420);
  GtkWidget* FormWindow = static_cast<GtkWidget*>(GetNativeWidget(Form->GetHandle()));
  Form->GetFont()->SetName(Family);
  Form->GetFont()->SetHeight(FontHeight);
  auto Place = [&](std::function<TCustomEdit*()> E, const std::string& Name, std::function<void(const std::string&)> Set,
                   std::function<std::string()> Value, int Prefix, std::function<void()> Focus) {
    return TEditPlace{Name,
                      [=] {
                        ActivateWindow(FormWindow);
                        Focus();
                        Settle();
                      },
                      [=](const std::string& T) {
                        Set(T);
                        E()->SetSelStart(Prefix);
                        Settle();
                      },
                      [=](int I) {
                        const TPoint P = E()->PosFromChar(Prefix + I);
                        return E()->ClientToScreen({P.X, P.Y + 8});
                      },
                      [=] { return E()->ClientToScreen({E()->GetWidth() + 60, E()->GetHeight() / 2}); },
                      [=] {
                        TEditState S;
                        S.Text = Value();
                        S.Caret = E()->GetCaretPos() - Prefix;
                        S.SelFrom = E()->GetSelStart() - Prefix;
                        S.SelTo = E()->GetSelStart() + E()->GetSelLength() - Prefix;
                        return S;
                      },
                      Prefix > 0, E};
  };
  auto Placed = [&](TCustomEdit* E, int Top) {
    E->SetParent(Form);
    E->SetBounds(10, Top, 300, 26);
    return E;
  };

  std::vector<TEditPlace> Places;
  auto* Edit = static_cast<TEdit*>(Placed(new TEdit(Form), 10));
  Places.push_back(Place([=] { return Edit; }, "edit", [=](const std::string& T) { Edit->SetText(T); }, [=] { return Edit->GetText(); }, 0,
                         [=] { Edit->SetFocus(); }));
  auto* Memo = static_cast<TMemo*>(Placed(new TMemo(Form), 44));
  if (LongLines) {
    Memo->SetWordWrap(false);
    Memo->SetScrollBars(ssHorizontal);
  }
  Places.push_back(Place([=] { return Memo; }, LongLines ? "memo without word wrap" : "memo",
                         [=](const std::string& T) { Memo->SetText(T); }, [=] { return Memo->GetText(); }, 0,
                         [=] { Memo->SetFocus(); }));
  auto* Typed = static_cast<TAdvEdit*>(Placed(new TAdvEdit(Form), 78));
  Typed->SetEditType(etString);
  Places.push_back(Place([=] { return Typed; }, "typed edit", [=](const std::string& T) { Typed->SetText(T); },
                         [=] { return Typed->GetText(); }, 0, [=] { Typed->SetFocus(); }));
  if (!LongLines) {
    auto* Weight = static_cast<TAdvEdit*>(Placed(new TAdvEdit(Form), 112));
    Weight->SetEditType(etString);
    Weight->SetPrefix("$ ");
    Weight->SetSuffix(" kg");
    Places.push_back(Place([=] { return Weight; }, "typed edit with prefix and suffix",
                           [=](const std::string& T) { Weight->SetText(T); }, [=] { return Weight->GetText(); }, 2,
                           [=] { Weight->SetFocus(); }));
  }
  auto* Combo = new TComboBox(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(10, 146, 300, 26);
  Combo->SetStyle(csDropDown);
  TCustomEdit* ComboEdit = Combo->GetEditPart();
  Places.push_back(Place([=] { return ComboEdit; }, "combo's edit", [=](const std::string& T) { Combo->SetText(T); },
                         [=] { return Combo->GetText(); }, 0, [=] { ComboEdit->SetFocus(); }));
  auto* Grid = new TAdvStringGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(10, 190, 500, 120);
  Grid->SetColCount(2);
  Grid->SetRowCount(3);
  Grid->SetColWidths(1, 330);
  Grid->SetDefaultRowHeight(28);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing, goAlwaysShowEditor});
  // A long value stays on one line in the cell's editor.
  if (LongLines) Grid->SetWordWrap(false);
  Grid->GetFont()->SetName(Family);
  Grid->GetFont()->SetHeight(FontHeight);
  Grid->SetCol(1);
  Grid->SetRow(1);
  auto Cell = [=]() -> TCustomEdit* { return Grid->GetInplaceEditor(); };
  Places.push_back(Place(Cell, "grid's cell editor",
                         [=](const std::string& T) {
                           Grid->HideEditor();
                           Grid->SetCells(1, 1, T);
                           Grid->ShowEditor();
                         },
                         [=] { return Cell()->GetText(); }, 0,
                         [=] {
                           Grid->SetFocus();
                           Grid->ShowEditor();
                         }));
  if (!LongLines) {
    // The kinds that mask a password, against the GTK entry that hides its text.
    auto* Secret1 = new TEdit(Form);
    Secret1->SetParent(Form);
    Secret1->SetBounds(10, 320, 250, 26);
    Secret1->SetPasswordChar('*');
    Places.push_back(Place([=] { return Secret1; }, "edit with a password character",
                           [=](const std::string& T) { Secret1->SetText(T); }, [=] { return Secret1->GetText(); }, 0,
                           [=] { Secret1->SetFocus(); }));
    auto* Secret2 = new TAdvEdit(Form);
    Secret2->SetParent(Form);
    Secret2->SetBounds(270, 320, 250, 26);
    Secret2->SetEditType(etPassword);
    Places.push_back(Place([=] { return Secret2; }, "typed password edit", [=](const std::string& T) { Secret2->SetText(T); },
                           [=] { return Secret2->GetText(); }, 0, [=] { Secret2->SetFocus(); }));
    // The same cell editor, for a password cell of the next row.
    Grid->OnGetEditorType = [](TObject*, Integer, Integer ARow, TEditorType& Kind) {
      if (ARow == 2) Kind = edPassword;
    };
    Places.push_back(Place(Cell, "grid's cell editor of a password cell",
                           [=](const std::string& T) {
                             Grid->HideEditor();
                             Grid->SetCells(1, 2, T);
                             Grid->SetRow(2);
                             Grid->ShowEditor();
                           },
                           [=] { return Cell()->GetText(); }, 0,
                           [=] {
                             Grid->SetFocus();
                             Grid->SetRow(2);
                             Grid->ShowEditor();
                           }));
    for (size_t I = Places.size() - 3; I < Places.size(); ++I) Places[I].Masked = true;
    Places.back().CtrlKeysToGrid = true;
  }
  Settle();
  return Places;
}

class EditParity : public TKeyboardDisplayTest {
 protected:
  void SetUp() override {
    TKeyboardDisplayTest::SetUp();
    Arrival = std::make_unique<TInputArrival>();
  }
  void TearDown() override {
    Arrival.reset();
    TKeyboardDisplayTest::TearDown();
  }
  // The entry in the reference window and its font as our edits take it; beside it, when asked
  // for, an entry that hides its text.
  GtkWidget* ShowEntry(GtkWidget** Secret = nullptr) {
    UseLayout("-layout us");
    GtkWidget* Entry = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(Entry), 30);
    if (Secret) {
      *Secret = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(*Secret), 30);
      gtk_entry_set_visibility(GTK_ENTRY(*Secret), FALSE);
      ShowReference("Quenlow reference entry", {Entry, *Secret}, 700, 500);
    } else {
      ShowReference("Quenlow reference entry", {Entry}, 700, 500);
    }
    AwaitOnScreen(Reference);
    Settle();
    const PangoFontDescription* EntryFont = pango_context_get_font_description(gtk_widget_get_pango_context(Entry));
    Family = pango_font_description_get_family(EntryFont);
    double Px = pango_font_description_get_size(EntryFont) / double(PANGO_SCALE);
    if (!pango_font_description_get_size_is_absolute(EntryFont)) Px = Px * 96 / 72;
    FontHeight = -static_cast<int>(Px + 0.5);
    return Entry;
  }
  std::string Family;
  int FontHeight = 0;
};

TEST_F(EditParity, EveryEditKindEditsTheTextAsAGtkEntryDoes) {
  GtkWidget* Secret = nullptr;
  GtkWidget* Entry = ShowEntry(&Secret);
  const auto Reference_ = RunRows(EntryPlace(Entry, Reference));
  const auto SecretReference = RunRows(EntryPlace(Secret, Reference, "GTK password entry", true));
  const std::vector<TEditPlace> Places = EditPlaces(Family, FontHeight, false);

  for (const TEditPlace& P : Places) {
    SCOPED_TRACE(P.Name);
    const auto Got = RunRows(P);
    // The input method is told what the focused edit types.
    EXPECT_EQ(GetImeInputPurpose(GetParentForm(P.Edit())->GetHandle()),
              P.Masked ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM);
    const auto& Expected = P.Masked ? SecretReference : Reference_;
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t I = 0; I < Got.size(); ++I) {
      if (Got[I].second.Text != "(not compared)") {
        EXPECT_EQ(Got[I].second, Expected[I].second) << Got[I].first;
      }
    }
  }
}

}  // namespace

namespace {

// Where the line laid out whole draws the caret of position Ch, in whole pixels as the edits round it.
int CaretPx(const TWholeLine& W, int Ch) {
  const int64_t X = W.CaretX(Ch);
  return static_cast<int>(X >= 0 ? X / PANGO_SCALE : -((-X + PANGO_SCALE - 1) / PANGO_SCALE));
}

std::string Repeated(const std::string& S, size_t Bytes) {
  std::string R;
  while (R.size() < Bytes) R += S;
  return R;
}

struct TLongLine {
  const char* Name;  // the test's
  std::string Text;
  bool Walked;  // of one direction: Left and Right walked end to end in every edit
};

std::vector<TLongLine> LongLines() {
  std::string Hebrew;
  for (int I = 0; I < 1500; ++I) {
    gchar B[8];
    Hebrew += I % 7 == 6 ? std::string(" ") : std::string(B, static_cast<size_t>(g_unichar_to_utf8(0x05D0 + I % 27, B)));
  }
  return {
      // 1,500 letters, a blank every 7th; 400 clusters and 500 accents without a blank.
      {"Hebrew", Hebrew, true},
      {"Thai", Repeated("\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88", 3600), true},
      {"DecomposedAccents", Repeated("\xC3\xA9\xCC\x81\xCC\x81", 3000), true},
      {"BothWaysLeftToRight",
       Repeated("alpha beta \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 42 (gamma) delta, ", 2300), false},
      {"BothWaysRightToLeft",
       Repeated("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D alpha beta 42 (\xD7\x93\xD7\x91\xD7\xA8) "
                "\xD7\x98\xD7\x95\xD7\x91, ",
                2300),
       false},
  };
}

// A key pressed and released on our side, delivered as the backend delivers keys.
void Press(Word VK) {
  InputKeyDown(VK);
  InputKeyUp(VK);
  Application->ProcessMessages();
}

// Long lines of several pieces in each kind of one-line edit, and in a memo that does not wrap,
// against the entry holding the same text and the same line laid out whole by Pango: each caret
// stop drawn where the whole line draws it; Left and Right walked from end to end; the steps from
// the stops around each seam and from every so many others, and Backspace at those stops, as the
// entry takes them; clicks at the stops around each seam finding what they find in the entry.
class LongLineParity : public EditParity, public ::testing::WithParamInterface<size_t> {};

TEST_P(LongLineParity, IsDrawnSteppedDeletedAndClickedAsOneLine) {
  GtkWidget* Entry = ShowEntry();
  const TEditPlace Ref = EntryPlace(Entry, Reference);
  const std::vector<TEditPlace> Places = EditPlaces(Family, FontHeight, true);
  TFont Font;
  Font.SetName(Family);
  Font.SetHeight(FontHeight);
  const TLongLine L = LongLines()[GetParam()];
  TEditLineLayout Cut;
  Cut.Assign(&Font, L.Text);
  const std::vector<int> Seams = Cut.Seams();
  ASSERT_FALSE(Seams.empty()) << "one piece";
  const std::vector<TStop> Stops = CaretStops(L.Text);
  std::vector<int> Sampled, NearSeams;
  for (size_t I = 0; I < Stops.size(); ++I) {
    const int S = Stops[I].Char;
    const bool Near = std::any_of(Seams.begin(), Seams.end(), [&](int Seam) {
      const auto At = std::find_if(Stops.begin(), Stops.end(), [&](const TStop& T) { return T.Char >= Seam; });
      return std::abs(static_cast<long>(At - Stops.begin()) - static_cast<long>(I)) <= 3;
    });
    if (Near) NearSeams.push_back(static_cast<int>(I));
    if (Near || I % 193 == 0 || I + 1 == Stops.size()) Sampled.push_back(S);
  }

  // The entry's steps, Backspace and clicks.
  Ref.Focus();
  Ref.Set(L.Text);
  std::map<int, std::pair<int, int>> Steps;
  std::map<int, TEditState> Backspaced;
  for (int S : Sampled) {
    std::pair<int, int> Step;
    for (const int Way : {1, -1}) {
      gtk_editable_set_position(GTK_EDITABLE(Entry), S);
      g_signal_emit_by_name(Entry, "move-cursor", GTK_MOVEMENT_VISUAL_POSITIONS, Way, FALSE);
      (Way > 0 ? Step.first : Step.second) = gtk_editable_get_position(GTK_EDITABLE(Entry));
    }
    Steps[S] = Step;
    gtk_entry_set_text(GTK_ENTRY(Entry), L.Text.c_str());
    gtk_editable_set_position(GTK_EDITABLE(Entry), S);
    g_signal_emit_by_name(Entry, "backspace");
    Backspaced[S] = Ref.Get();
    gtk_entry_set_text(GTK_ENTRY(Entry), L.Text.c_str());
  }
  std::map<int, int> Clicked;
  bool Up = false;
  for (int I : NearSeams) {
    gtk_editable_set_position(GTK_EDITABLE(Entry), Stops[static_cast<size_t>(I)].Char);
    Settle();
    const TPoint At = Ref.StopOnScreen(Stops[static_cast<size_t>(I)].Char);
    ClickAt({At.X + Stops[static_cast<size_t>(I)].Way, At.Y}, Up = !Up);
    Clicked[I] = Ref.Get().Caret;
  }
  const TWholeLine Whole(Font, L.Text);

  for (const TEditPlace& P : Places) {
    SCOPED_TRACE(P.Name);
    P.Focus();
    P.Set(L.Text);
    TCustomEdit* E = P.Edit();
    ASSERT_EQ(E->GetText(), L.Text);
    const int X0 = E->PosFromChar(0).X;
    for (const TStop& S : Stops) ASSERT_EQ(E->PosFromChar(S.Char).X - X0, CaretPx(Whole, S.Char) - CaretPx(Whole, 0)) << "stop " << S.Char;
    if (L.Walked) {
      // From either end each way: the steps reach the other end through every stop once, or
      // stay at the end they start from.
      for (const Word Start : {VK_HOME, VK_END})
        for (const Word Step : {VK_LEFT, VK_RIGHT}) {
          Press(Start);
          std::vector<int> Passed = {E->GetCaretPos()};
          for (size_t K = 0; K <= Stops.size(); ++K) {
            Press(Step);
            if (E->GetCaretPos() == Passed.back()) break;
            Passed.push_back(E->GetCaretPos());
          }
          if (Passed.size() == 1) continue;
          std::sort(Passed.begin(), Passed.end());
          ASSERT_EQ(Passed.size(), Stops.size()) << "walked from " << (Start == VK_HOME ? "Home" : "End");
          for (size_t K = 0; K < Stops.size(); ++K) ASSERT_EQ(Passed[K], Stops[K].Char);
        }
    }
    for (int S : Sampled) {
      std::pair<int, int> Step;
      for (const Word Key : {VK_RIGHT, VK_LEFT}) {
        E->SetSelStart(S);
        Press(Key);
        (Key == VK_RIGHT ? Step.first : Step.second) = E->GetCaretPos();
      }
      EXPECT_EQ(Step, Steps[S]) << "right and left from " << S;
      E->SetSelStart(S);
      Press(VK_BACK);
      EXPECT_EQ(P.Get(), Backspaced[S]) << "backspace at " << S;
      P.Set(L.Text);
    }
    for (int I : NearSeams) {
      E->SetSelStart(Stops[static_cast<size_t>(I)].Char);
      Settle();
      const TPoint At = P.StopOnScreen(Stops[static_cast<size_t>(I)].Char);
      ClickAt({At.X + Stops[static_cast<size_t>(I)].Way, At.Y}, Up = !Up);
      EXPECT_EQ(P.Get().Caret, Clicked[I]) << "click at stop " << Stops[static_cast<size_t>(I)].Char;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineParity, ::testing::Range<size_t>(0, 5),
                         [](const ::testing::TestParamInfo<size_t>& I) { return std::string(LongLines()[I.param].Name); });

}  // namespace
