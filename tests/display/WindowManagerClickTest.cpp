// Clicks made through the X server, as a user's mouse makes them, on a form that a window manager
// frames, places, moves and maximises: each click reaches what is under the pointer and each popup
// opens against its anchor, wherever the window really is.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/AdvToolBtn.h"
#include "display/DisplaySupport.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Grids.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"

// In WindowManagerGlowButton.cpp.
TControl* MakeGlowButton(TWinControl* Parent, const TRect& Bounds, const std::string& Caption, TNotifyEvent OnClick);

namespace {

bool Shell(const std::string& Command) {
  gint Status = 0;
  return g_spawn_command_line_sync(Command.c_str(), nullptr, nullptr, &Status, nullptr) && Status == 0;
}

bool UnderWindowManager() { return Shell("sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q \"window id\"'"); }

std::string Output(const std::string& Command) {
  gchar* Out = nullptr;
  gint Status = 0;
  std::string R;
  if (g_spawn_command_line_sync(Command.c_str(), &Out, nullptr, &Status, nullptr) && Status == 0 && Out) R = Out;
  g_free(Out);
  while (!R.empty() && (R.back() == '\n' || R.back() == ' ')) R.pop_back();
  return R;
}

// Pumps both loops until Done holds or TimeoutMs passed.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 3000) {
  const gint64 End = g_get_monotonic_time() + static_cast<gint64>(TimeoutMs) * 1000;
  while (!Done()) {
    if (g_get_monotonic_time() > End) return false;
    Pump(10);
  }
  return true;
}

// Where a native window's client area really is on the screen, as the X server has it.
TRect RealRectOf(GtkWidget* W) {
  GdkWindow* G = W ? gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(W))) : nullptr;
  if (!G || !gtk_widget_get_mapped(W)) return {};
  gint X = 0, Y = 0;
  gdk_window_get_origin(G, &X, &Y);
  return Bounds(X, Y, gdk_window_get_width(G), gdk_window_get_height(G));
}
TRect RealRect(HWND TopLevel) { return RealRectOf(static_cast<GtkWidget*>(GetNativeWidget(TopLevel))); }

// A point of a control (client coordinates) where it really is on the screen: its place in its
// top-level window, read from the window tree alone, added to the window's real origin.
TPoint RealPoint(TControl* C, TPoint P) {
  TWinControl* Host = dynamic_cast<TWinControl*>(C) ? static_cast<TWinControl*>(C) : C->GetParent();
  if (Host != C) P = {P.X + C->GetLeft(), P.Y + C->GetTop()};
  HWND Root = GetAncestorRoot(Host->GetHandle());
  TPoint S = P;
  ClientToScreen(Host->GetHandle(), &S);
  TRect Believed;
  GetWindowRect(Root, &Believed);
  const TRect Real = RealRect(Root);
  return {S.X - Believed.Left + Real.Left, S.Y - Believed.Top + Real.Top};
}

// A windowed control's window rectangle where it really is on the screen.
TRect RealWindowRect(TWinControl* C) {
  TRect R, Believed;
  GetWindowRect(C->GetHandle(), &R);
  HWND Root = GetAncestorRoot(C->GetHandle());
  GetWindowRect(Root, &Believed);
  const TRect Real = RealRect(Root);
  return Bounds(R.Left - Believed.Left + Real.Left, R.Top - Believed.Top + Real.Top, R.Width(), R.Height());
}

void ClickAt(TPoint P, int Button = 1) {
  Shell("xdotool mousemove --sync " + std::to_string(P.X) + " " + std::to_string(P.Y) + " click " + std::to_string(Button));
}

// The popup windows showing (GTK's own of earlier tests among them).
std::vector<GtkWidget*> ShownPopups() {
  std::vector<GtkWidget*> Found;
  GList* All = gtk_window_list_toplevels();
  for (GList* L = All; L; L = L->next) {
    auto* W = static_cast<GtkWidget*>(L->data);
    if (gtk_window_get_window_type(GTK_WINDOW(W)) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(W)) Found.push_back(W);
  }
  g_list_free(All);
  return Found;
}
std::vector<GtkWidget*>& ShownBefore() {
  static std::vector<GtkWidget*> V;
  return V;
}
// A popup that opened since the test began, or null.
GtkWidget* ShownPopup() {
  for (GtkWidget* W : ShownPopups())
    if (std::find(ShownBefore().begin(), ShownBefore().end(), W) == ShownBefore().end()) return W;
  return nullptr;
}

// A script of steps run from GLib timeouts, so that it goes on inside whatever loop runs (a menu's,
// a drop-down's): each step returns true when done; a step still waiting after its time fails.
class TScript {
 public:
  struct TStep {
    std::string What;
    std::function<bool()> Run;
  };
  void Add(std::string What, std::function<bool()> Run) { Steps_.push_back({std::move(What), std::move(Run)}); }
  // Runs the steps; false (with the step's name in Failed) when one timed out.
  bool Play(std::string* Failed) {
    Next_ = 0;
    Since_ = g_get_monotonic_time();
    Failed_.clear();
    const guint Source = g_timeout_add(10, [](gpointer P) -> gboolean { return static_cast<TScript*>(P)->Tick(); }, this);
    const bool Done = PumpUntil([&] { return Next_ >= Steps_.size() || !Failed_.empty(); }, 20000);
    if (Next_ < Steps_.size() && Failed_.empty()) Failed_ = Steps_[Next_].What + " (the script did not end)";
    g_source_remove(Source);
    *Failed = Failed_;
    Steps_.clear();
    return Done && Failed_.empty();
  }

 private:
  gboolean Tick() {
    if (Busy_ || Next_ >= Steps_.size() || !Failed_.empty()) return G_SOURCE_CONTINUE;
    Busy_ = true;
    const bool Done = Steps_[Next_].Run();
    Busy_ = false;
    if (Done) {
      ++Next_;
      Since_ = g_get_monotonic_time();
    } else if (g_get_monotonic_time() - Since_ > 3000 * 1000) {
      Failed_ = Steps_[Next_].What;
    }
    return G_SOURCE_CONTINUE;
  }
  std::vector<TStep> Steps_;
  size_t Next_ = 0;
  gint64 Since_ = 0;
  bool Busy_ = false;
  std::string Failed_;
};

struct TFixture {
  TForm* Form = nullptr;
  TTreeView* Tree = nullptr;
  TTreeNode* Nodes[3] = {};
  TStringGrid* Grid = nullptr;
  std::vector<TButton*> Buttons;
  TControl* Glow = nullptr;
  TAdvToolButton* Tool = nullptr;
  TComboBox* Combo = nullptr;
  TDateTimePicker* Date = nullptr;
  TPanel* Pane = nullptr;
  TPopupMenu* Context = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* File = nullptr;
  std::vector<std::string> Log;
};

TMenuItem* AddItem(TFixture& Fx, TComponent* Owner, TMenuItem* Parent, const std::string& Caption) {
  auto* I = new TMenuItem(Owner);
  I->SetCaption(Caption);
  I->OnClick = [&Fx, Caption](TObject*) { Fx.Log.push_back(Caption); };
  Parent->Add(I);
  return I;
}

void Build(TFixture& Fx) {
  auto* F = Fx.Form = new TForm(Application);
  F->SetCaption("Quenlow window manager test");
  F->SetBounds(60, 40, 640, 400);
  Fx.Menu = new TMainMenu(F);
  Fx.File = new TMenuItem(F);
  Fx.File->SetCaption("&File");
  Fx.Menu->GetItems()->Add(Fx.File);
  AddItem(Fx, F, Fx.File, "New");
  AddItem(Fx, F, Fx.File, "Open");
  F->SetMenu(Fx.Menu);
  Fx.Context = new TPopupMenu(F);
  AddItem(Fx, F, Fx.Context->GetItems(), "Cut");
  AddItem(Fx, F, Fx.Context->GetItems(), "Copy");

  Fx.Tree = new TTreeView(F);
  Fx.Tree->SetParent(F);
  Fx.Tree->SetBounds(8, 8, 150, 120);
  for (int I = 0; I < 3; ++I) Fx.Nodes[I] = Fx.Tree->GetItems()->Add(nullptr, std::string("Node ") + char('A' + I));

  Fx.Grid = new TStringGrid(F);
  Fx.Grid->SetParent(F);
  Fx.Grid->SetBounds(170, 8, 260, 120);
  Fx.Grid->SetDefaultRowHeight(20);

  for (int I = 0; I < 4; ++I) {
    auto* B = new TButton(F);
    B->SetParent(F);
    B->SetBounds(8, 140 + 24 * I, 90, 22);
    B->SetCaption("Button " + std::to_string(I + 1));
    B->OnClick = [&Fx, I](TObject*) { Fx.Log.push_back("Button " + std::to_string(I + 1)); };
    Fx.Buttons.push_back(B);
  }
  Fx.Glow = MakeGlowButton(F, Bounds(110, 140, 90, 24), "Glow", [&Fx](TObject*) { Fx.Log.push_back("Glow"); });
  Fx.Tool = new TAdvToolButton(F);
  Fx.Tool->SetParent(F);
  Fx.Tool->SetBounds(110, 176, 60, 24);
  Fx.Tool->SetCaption("Tool");
  Fx.Tool->OnClick = [&Fx](TObject*) { Fx.Log.push_back("Tool"); };

  Fx.Combo = new TComboBox(F);
  Fx.Combo->SetParent(F);
  Fx.Combo->SetBounds(220, 140, 140, 22);
  Fx.Combo->SetStyle(csDropDownList);
  for (const char* S : {"Red", "Green", "Blue"}) Fx.Combo->GetItems()->Add(S);
  Fx.Combo->SetItemIndex(0);

  Fx.Date = new TDateTimePicker(F);
  Fx.Date->SetParent(F);
  Fx.Date->SetBounds(380, 140, 140, 22);

  Fx.Pane = new TPanel(F);
  Fx.Pane->SetParent(F);
  Fx.Pane->SetBounds(220, 200, 200, 100);
  Fx.Pane->SetCaption("");
  Fx.Pane->SetPopupMenu(Fx.Context);
}

// The popup's real top-left lies at the anchor point (real screen coordinates), within a pixel or
// two (frames, shadows).
// RightAligned: the popup's top-right corner lies there instead.
::testing::AssertionResult OpensAt(GtkWidget* Popup, TPoint Anchor, const char* What, bool RightAligned = false) {
  if (!Popup) return ::testing::AssertionFailure() << What << ": no popup";
  const TRect R = RealRectOf(Popup);
  const int X = RightAligned ? R.Right : R.Left;
  if (std::abs(X - Anchor.X) <= 2 && std::abs(R.Top - Anchor.Y) <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << What << " opened at " << X << "," << R.Top << ", its anchor is at "
                                       << Anchor.X << "," << Anchor.Y;
}
::testing::AssertionResult OpensAt(HWND Popup, TPoint Anchor, const char* What) {
  return OpensAt(static_cast<GtkWidget*>(GetNativeWidget(Popup)), Anchor, What);
}

struct TClickCase {
  const char* Name;
  // Adds the steps: the clicks and the checks (which record failures with ADD_FAILURE).
  std::function<void(TFixture&, TScript&)> Steps;
};

void AwaitPopup(TScript& S, GtkWidget** Popup) {
  S.Add("a popup opens", [Popup] { return (*Popup = ShownPopup()) != nullptr; });
}
void AwaitLog(TFixture& Fx, TScript& S, std::vector<std::string> Want) {
  S.Add("the log reads " + (Want.empty() ? std::string("nothing") : Want.back()),
        [&Fx, Want] { return Fx.Log == Want; });
}
void AwaitClosed(TFixture&, TScript& S) {
  S.Add("every popup closes", [] { return !ShownPopup() && !MenuIsActive(); });
}

const std::vector<TClickCase>& Cases() {
  static const std::vector<TClickCase> C = {
      {"a tree node",
       [](TFixture& Fx, TScript& S) {
         for (int I : {2, 1}) {
           S.Add("click a node", [&Fx, I] {
             const TRect R = Fx.Nodes[I]->DisplayRect(true);
             ClickAt(RealPoint(Fx.Tree, {R.Left + 4, (R.Top + R.Bottom) / 2}));
             return true;
           });
           S.Add("the node clicked is selected", [&Fx, I] { return Fx.Tree->GetSelected() == Fx.Nodes[I]; });
         }
       }},
      {"a grid cell",
       [](TFixture& Fx, TScript& S) {
         S.Add("click a cell", [&Fx] {
           const TRect R = Fx.Grid->CellRect(2, 3);
           ClickAt(RealPoint(Fx.Grid, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
           return true;
         });
         S.Add("the cell clicked is current", [&Fx] { return Fx.Grid->GetCol() == 2 && Fx.Grid->GetRow() == 3; });
       }},
      {"buttons 24 pixels apart",
       [](TFixture& Fx, TScript& S) {
         std::vector<std::string> Want;
         for (int I : {0, 3, 1}) {
           Want.push_back("Button " + std::to_string(I + 1));
           S.Add("click a button", [&Fx, I] {
             ClickAt(RealPoint(Fx.Buttons[I], {45, 11}));
             return true;
           });
           AwaitLog(Fx, S, Want);
         }
       }},
      {"a glow button",
       [](TFixture& Fx, TScript& S) {
         S.Add("click", [&Fx] {
           ClickAt(RealPoint(Fx.Glow, {45, 12}));
           return true;
         });
         AwaitLog(Fx, S, {"Glow"});
       }},
      {"a tool button",
       [](TFixture& Fx, TScript& S) {
         S.Add("click", [&Fx] {
           ClickAt(RealPoint(Fx.Tool, {30, 12}));
           return true;
         });
         AwaitLog(Fx, S, {"Tool"});
       }},
      {"a menu-bar item and its menu",
       [](TFixture& Fx, TScript& S) {
         static HWND Popup;
         static TRect Item;
         S.Add("click the bar item", [&Fx] {
           GetMenuItemRect(Fx.Form->GetHandle(), Fx.Menu->GetItems(), 0, &Item);
           TRect Believed;
           GetWindowRect(Fx.Form->GetHandle(), &Believed);
           const TRect Real = RealRect(Fx.Form->GetHandle());
           Item = Bounds(Item.Left - Believed.Left + Real.Left, Item.Top - Believed.Top + Real.Top, Item.Width(), Item.Height());
           ClickAt({(Item.Left + Item.Right) / 2, (Item.Top + Item.Bottom) / 2});
           return true;
         });
         S.Add("its menu opens", [] { return (Popup = GetMenuPopupWindow(1)) != nullptr && RealRect(Popup).Width() > 0; });
         S.Add("the menu lies under its item", [] {
           EXPECT_TRUE(OpensAt(Popup, {Item.Left, Item.Bottom}, "the File menu"));
           return true;
         });
         S.Add("click its second item", [&Fx] {
           TRect R;
           GetMenuItemRect(Popup, Fx.File, 1, &R);
           TRect Believed;
           GetWindowRect(Popup, &Believed);
           const TRect Real = RealRect(Popup);
           ClickAt({(R.Left + R.Right) / 2 - Believed.Left + Real.Left, (R.Top + R.Bottom) / 2 - Believed.Top + Real.Top});
           return true;
         });
         AwaitLog(Fx, S, {"Open"});
         AwaitClosed(Fx, S);
       }},
      {"a popup menu",
       [](TFixture& Fx, TScript& S) {
         static HWND Popup;
         static TPoint At;
         S.Add("right-click the pane", [&Fx] {
           At = RealPoint(Fx.Pane, {50, 40});
           ClickAt(At, 3);
           return true;
         });
         S.Add("the menu opens", [] { return (Popup = GetMenuPopupWindow(1)) != nullptr && RealRect(Popup).Width() > 0; });
         S.Add("the menu lies at the pointer", [] {
           EXPECT_TRUE(OpensAt(Popup, At, "the popup menu"));
           return true;
         });
         S.Add("click its first item", [&Fx] {
           TRect R;
           GetMenuItemRect(Popup, Fx.Context->GetItems(), 0, &R);
           TRect Believed;
           GetWindowRect(Popup, &Believed);
           const TRect Real = RealRect(Popup);
           ClickAt({(R.Left + R.Right) / 2 - Believed.Left + Real.Left, (R.Top + R.Bottom) / 2 - Believed.Top + Real.Top});
           return true;
         });
         AwaitLog(Fx, S, {"Cut"});
         AwaitClosed(Fx, S);
       }},
      {"a combo drop-down",
       [](TFixture& Fx, TScript& S) {
         static GtkWidget* Popup;
         S.Add("click the combo", [&Fx] {
           ClickAt(RealPoint(Fx.Combo, {Fx.Combo->GetWidth() - 8, 11}));
           return true;
         });
         AwaitPopup(S, &Popup);
         S.Add("the list lies under the combo", [&Fx] {
           const TRect R = RealWindowRect(Fx.Combo);
           EXPECT_TRUE(OpensAt(Popup, {R.Left, R.Bottom}, "the combo's list"));
           return true;
         });
         S.Add("click its third item", [&Fx] {
           const TRect Real = RealRectOf(Popup);
           const int Row = Real.Height() / 3;
           ClickAt({Real.Left + 20, Real.Top + Row * 2 + Row / 2});
           return true;
         });
         S.Add("the item clicked is chosen", [&Fx] { return Fx.Combo->GetItemIndex() == 2; });
         AwaitClosed(Fx, S);
       }},
      {"a date drop-down",
       [](TFixture& Fx, TScript& S) {
         static GtkWidget* Popup;
         S.Add("click the picker's button", [&Fx] {
           ClickAt(RealPoint(Fx.Date, {Fx.Date->GetWidth() - 8, 11}));
           return true;
         });
         AwaitPopup(S, &Popup);
         S.Add("the calendar lies under the picker", [&Fx] {
           const TRect R = RealWindowRect(Fx.Date);
           EXPECT_TRUE(OpensAt(Popup, {R.Right, R.Bottom}, "the calendar", true));
           return true;
         });
         S.Add("close it", [] {
           Shell("xdotool key Escape");
           return true;
         });
         AwaitClosed(Fx, S);
       }},
  };
  return C;
}

class WindowManagerClicks : public TGtkDisplayTest {};

TEST_F(WindowManagerClicks, EveryTargetAndPopupFollowsTheWindowWhereverTheWindowManagerPutsIt) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (test.sh starts one)";
  ShownBefore() = ShownPopups();
  TFixture Fx;
  Build(Fx);
  Application->SetMainForm(Fx.Form);
  Fx.Form->Show();
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(Fx.Form->GetHandle()));
  ASSERT_NE(Win, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Win) && RealRect(Fx.Form->GetHandle()).Width() > 0; }));
  const std::string Frame = Output("xdotool search --sync --onlyvisible --name '^Quenlow window manager test$'");
  ASSERT_FALSE(Frame.empty());

  struct TPlacement {
    const char* Name;
    std::function<void()> Make;
  };
  const TPlacement Placements[] = {
      {"as the window manager placed it", [] {}},
      {"moved by the window manager",
       [&] {
         const TRect Before = RealRect(Fx.Form->GetHandle());
         Shell("xdotool windowmove --sync " + Frame + " 300 250");
         PumpUntil([&] { return RealRect(Fx.Form->GetHandle()).TopLeft() != Before.TopLeft(); });
       }},
      {"maximised",
       [&] {
         gtk_window_maximize(GTK_WINDOW(Win));
         PumpUntil([&] { return RealRect(Fx.Form->GetHandle()).Width() > 1000; });
       }},
  };
  for (const TPlacement& P : Placements) {
    P.Make();
    // The window manager's answers (configure events) are in before the pointer moves.
    Pump(150);
    const TRect Real = RealRect(Fx.Form->GetHandle());
    TRect Told;
    GetWindowRect(Fx.Form->GetHandle(), &Told);
    EXPECT_EQ(Told, Real) << P.Name << ": the form's place on the screen";
    for (const TClickCase& C : Cases()) {
      SCOPED_TRACE(std::string(C.Name) + ", " + P.Name);
      Fx.Log.clear();
      TScript S;
      C.Steps(Fx, S);
      std::string Failed;
      EXPECT_TRUE(S.Play(&Failed)) << "waiting for: " << Failed << "; log: " << ::testing::PrintToString(Fx.Log);
      if (!Failed.empty()) {
        Shell("xdotool key Escape");
        CancelMenu();
        Pump(100);
      }
    }
  }
}

// A form's place as the program reads it after the window manager moved the form is where the
// form is, and a form given that place opens there again.
TEST_F(WindowManagerClicks, APlaceReadAfterAMoveBringsTheFormBackThere) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (test.sh starts one)";
  auto Show = [](int X, int Y) {
    auto* F = new TForm(Application);
    F->SetCaption("Quenlow placement test");
    F->SetBounds(X, Y, 300, 200);
    F->Show();
    auto* Win = static_cast<GtkWidget*>(GetNativeWidget(F->GetHandle()));
    EXPECT_TRUE(PumpUntil([&] { return Win && gtk_widget_get_mapped(Win) && RealRect(F->GetHandle()).Width() > 0; }));
    Pump(100);
    return F;
  };
  TForm* F = Show(200, 150);
  EXPECT_EQ(RealRect(F->GetHandle()).TopLeft(), (TPoint{200, 150})) << "the client area lies where the program put it";
  const std::string Id = Output("xdotool search --sync --onlyvisible --name '^Quenlow placement test$'");
  ASSERT_FALSE(Id.empty());
  Shell("xdotool windowmove --sync " + Id + " 420 330");
  ASSERT_TRUE(PumpUntil([&] { return RealRect(F->GetHandle()).Left > 400; }));
  Pump(100);
  const TPoint Real = RealRect(F->GetHandle()).TopLeft();
  EXPECT_EQ((TPoint{F->GetLeft(), F->GetTop()}), Real);
  const TPoint Saved{F->GetLeft(), F->GetTop()};
  delete F;
  Pump(50);
  TForm* Again = Show(Saved.X, Saved.Y);
  EXPECT_EQ(RealRect(Again->GetHandle()).TopLeft(), Real) << "the saved place brings the form back to the same place";
  EXPECT_EQ((TPoint{Again->GetLeft(), Again->GetTop()}), Real);
}

}  // namespace
