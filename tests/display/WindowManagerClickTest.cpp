// Clicks made through the X server, as a user's mouse makes them, on a form that a window manager
// frames, places, moves and maximises: each click reaches what is under the pointer and each popup
// opens against its anchor, wherever the window really is.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/AdvEdit.h"
#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "display/DisplaySupport.h"
#include "display/MonitorScreen.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/StdCtrls.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarStylers.h"

// In WindowManagerGlowButton.cpp.
TControl* MakeGlowButton(TWinControl* Parent, const TRect& Bounds, const std::string& Caption, TNotifyEvent OnClick);
// In WindowManagerGrid.cpp: a string grid, a cell's rectangle, the current cell (column, row).
TWinControl* MakeGrid(TWinControl* Parent, const TRect& Bounds);
TRect GridCellRect(TWinControl* Grid, int Col, int Row);
TPoint GridCurrentCell(TWinControl* Grid);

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
  Shell("xdotool mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y) + " click " + std::to_string(Button));
}

// The popup windows showing (GTK's own of earlier tests among them); those without content are
// GTK's helpers (a drag's), never a popup of the program.
std::vector<GtkWidget*> ShownPopups() {
  std::vector<GtkWidget*> Found;
  GList* All = gtk_window_list_toplevels();
  for (GList* L = All; L; L = L->next) {
    auto* W = static_cast<GtkWidget*>(L->data);
    if (gtk_window_get_window_type(GTK_WINDOW(W)) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(W) && gtk_bin_get_child(GTK_BIN(W)))
      Found.push_back(W);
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
    // Each step has its own time; the whole script only a bound past their sum, so that a long
    // script on a busy machine is not cut short while every step keeps its time.
    const int Bound = 5000 + 4000 * static_cast<int>(Steps_.size());
    const bool Done = PumpUntil([&] { return Next_ >= Steps_.size() || !Failed_.empty(); }, Bound);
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
  TWinControl* Grid = nullptr;
  std::vector<TButton*> Buttons;
  TControl* Glow = nullptr;
  TAdvToolButton* Tool = nullptr;
  TComboBox* Combo = nullptr;
  TDateTimePicker* Date = nullptr;
  TPanel* Pane = nullptr;
  TPopupMenu* Context = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* File = nullptr;
  TAdvDockPanel* Dock = nullptr;
  TAdvToolBar* Bar = nullptr;        // docked, too short for its buttons
  TAdvToolBarButton* Drop = nullptr;  // its drop-down button
  TPopupMenu* DropMenu = nullptr;
  TAdvToolBar* Floater = nullptr;  // floats in a window of its own
  TAdvPanel* Side = nullptr;       // a captioned panel with a collapse button and a size grip
  TAdvEdit* DragFrom = nullptr;
  TAdvEdit* DragTo = nullptr;
  TStatusBar* Status = nullptr;  // with a size grip at the form's corner
  TPanel* Divided = nullptr;     // a pane shown after its divider was placed, the divider, the rest
  TPanel* DividedPane = nullptr;
  TSplitter* Divider = nullptr;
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

  Fx.Grid = MakeGrid(F, Bounds(170, 8, 260, 120));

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

  auto* Styler = new TAdvToolBarOfficeStyler(F);
  Styler->SetStyle(bsOffice2003Olive);
  Fx.Dock = new TAdvDockPanel(F);
  Fx.Dock->SetParent(F);
  Fx.Dock->SetAlign(alNone);
  Fx.Dock->SetBounds(440, 176, 190, 30);
  Fx.Dock->SetToolBarStyler(Styler);
  Fx.DropMenu = new TPopupMenu(F);
  AddItem(Fx, F, Fx.DropMenu->GetItems(), "Alpha");
  AddItem(Fx, F, Fx.DropMenu->GetItems(), "Beta");
  auto AddBar = [&](const char* Caption, std::vector<const char*> Names) {
    auto* TB = new TAdvToolBar(F);
    TB->SetToolBarCaption(Caption);
    for (const char* Name : Names) {
      auto* B = new TAdvToolBarButton(F);
      B->SetCaption(Name);
      B->SetShowCaption(true);
      B->SetAutoSize(false);
      B->SetBounds(1000, 0, 40, 22);
      B->SetParent(TB);
      B->OnClick = [&Fx, Name](TObject*) { Fx.Log.push_back(Name); };
    }
    TB->SetParent(Fx.Dock);
    return TB;
  };
  Fx.Bar = AddBar("Tools", {"Drop", "Two", "Three", "Four", "Five", "Six", "Seven"});
  Fx.Bar->SetAutoOptionMenu(true);
  for (int I = 0; I < Fx.Bar->GetControlCount(); ++I)
    if (auto* B = dynamic_cast<TAdvToolBarButton*>(Fx.Bar->GetControls(I)); B && B->GetCaption() == "Drop") Fx.Drop = B;
  Fx.Drop->SetDropDownButton(true);
  Fx.Drop->SetDropDownMenu(Fx.DropMenu);
  Fx.Floater = AddBar("Float", {"Eight", "Nine"});

  Fx.Side = new TAdvPanel(F);
  Fx.Side->SetParent(F);
  Fx.Side->SetBounds(440, 220, 180, 110);
  Fx.Side->GetCaption()->SetVisible(true);
  Fx.Side->GetCaption()->SetMinMaxButton(true);
  Fx.Side->SetCanSize(true);

  for (auto** E : {&Fx.DragFrom, &Fx.DragTo}) {
    *E = new TAdvEdit(F);
    (*E)->SetParent(F);
    (*E)->SetBounds(8, E == &Fx.DragFrom ? 250 : 290, 190, 24);
  }
  Fx.DragFrom->SetOleDropSource(true);
  Fx.DragTo->SetOleDropTarget(true);

  Fx.Status = new TStatusBar(F);
  Fx.Status->SetParent(F);
  Fx.Status->GetPanels()->Add()->SetText("wm-project.onx");
  Fx.Divided = new TPanel(F);
  Fx.Divided->SetParent(F);
  Fx.Divided->SetBounds(220, 304, 210, 26);
  Fx.Divided->SetCaption("");
  Fx.DividedPane = new TPanel(F);
  Fx.DividedPane->SetParent(Fx.Divided);
  Fx.DividedPane->SetAlign(alLeft);
  Fx.DividedPane->SetWidth(80);
  Fx.DividedPane->SetVisible(false);
  Fx.Divider = new TSplitter(F);
  Fx.Divider->SetParent(Fx.Divided);
  Fx.Divider->SetAlign(alLeft);
  Fx.Divider->SetWidth(4);
  auto* Rest = new TPanel(F);
  Rest->SetParent(Fx.Divided);
  Rest->SetAlign(alClient);
  // Shown once its divider stands, as the editor's tree is once a project is open.
  Fx.DividedPane->SetVisible(true);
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

// A drag with the left button through the X server: pressed at the point From gives (read when
// the step runs), carried by Travel in steps, released.
void AddDrag(TScript& S, std::function<TPoint()> From, TPoint Travel) {
  static TPoint At;
  S.Add("press", [From] {
    At = From();
    Shell("xdotool mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " mousedown 1");
    return true;
  });
  // A hand takes its time: each step waits a little, so the program sees the button held.
  for (int I = 1; I <= 6; ++I)
    S.Add("move", [Travel, I, Since = gint64(0)]() mutable {
      if (!Since) {
        Shell("xdotool mousemove " + std::to_string(At.X + Travel.X * I / 6) + " " + std::to_string(At.Y + Travel.Y * I / 6));
        Since = g_get_monotonic_time();
      }
      if (g_get_monotonic_time() - Since < 60 * 1000) return false;
      Since = 0;
      return true;
    });
  S.Add("release", [] {
    Shell("xdotool mouseup 1");
    return true;
  });
}

// The real rectangle of a menu's item Index.
TRect RealItemRect(HWND Popup, TMenuItem* Parent, int Index) {
  TRect R, Believed;
  GetMenuItemRect(Popup, Parent, Index, &R);
  GetWindowRect(Popup, &Believed);
  const TRect Real = RealRect(Popup);
  return Bounds(R.Left - Believed.Left + Real.Left, R.Top - Believed.Top + Real.Top, R.Width(), R.Height());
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
           const TRect R = GridCellRect(Fx.Grid, 2, 3);
           ClickAt(RealPoint(Fx.Grid, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
           return true;
         });
         S.Add("the cell clicked is current", [&Fx] { return GridCurrentCell(Fx.Grid) == TPoint{2, 3}; });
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
      {"a toolbar drop-down",
       [](TFixture& Fx, TScript& S) {
         static HWND Popup;
         S.Add("click the button's arrow", [&Fx] {
           ClickAt(RealPoint(Fx.Drop, {Fx.Drop->GetWidth() - 5, Fx.Drop->GetHeight() / 2}));
           return true;
         });
         S.Add("its menu opens", [] { return (Popup = GetMenuPopupWindow(1)) != nullptr && RealRect(Popup).Width() > 0; });
         S.Add("the menu lies under the button", [&Fx] {
           EXPECT_TRUE(OpensAt(Popup, RealPoint(Fx.Drop, {0, Fx.Drop->GetHeight()}), "the drop-down menu"));
           return true;
         });
         S.Add("click its second item", [&Fx] {
           const TRect R = RealItemRect(Popup, Fx.DropMenu->GetItems(), 1);
           ClickAt({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
           return true;
         });
         AwaitLog(Fx, S, {"Beta"});
         AwaitClosed(Fx, S);
       }},
      {"the option window",
       [](TFixture& Fx, TScript& S) {
         static GtkWidget* Popup;
         static std::string Hidden;
         S.Add("click the right handle", [&Fx] {
           const TRect R = Fx.Bar->GetRightHandleRect();
           ClickAt(RealPoint(Fx.Bar, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
           return true;
         });
         AwaitPopup(S, &Popup);
         S.Add("the window lies under the toolbar's end", [&Fx] {
           EXPECT_TRUE(OpensAt(Popup, RealPoint(Fx.Bar, {Fx.Bar->GetWidth() - 12, Fx.Bar->GetHeight() + 1}), "the option window"));
           return true;
         });
         S.Add("click a hidden button in it", [&Fx] {
           const auto& Items = Fx.Bar->GetOptionPanel()->GetItems();
           if (Items.empty()) return false;
           Hidden = Items.front()->GetCaption();
           ClickAt(RealPoint(Items.front(), {Items.front()->GetWidth() / 2, Items.front()->GetHeight() / 2}));
           return true;
         });
         S.Add("the button clicked fires", [&Fx] { return Fx.Log == std::vector<std::string>{Hidden}; });
         AwaitClosed(Fx, S);
       }},
      {"a floating toolbar's caption",
       [](TFixture& Fx, TScript& S) {
         static TRect Before;
         static const TPoint Travel{40, 30};
         AddDrag(S, [&Fx] {
           Before = RealRect(Fx.Floater->GetFloatingWindow()->GetHandle());
           return RealPoint(Fx.Floater, {Fx.Floater->GetCaptionRect().Left + 8, Fx.Floater->GetCaptionRect().Top + 4});
         }, Travel);
         S.Add("the window moved by the pointer's travel", [&Fx] {
           const TRect R = RealRect(Fx.Floater->GetFloatingWindow()->GetHandle());
           return R.Left == Before.Left + Travel.X && R.Top == Before.Top + Travel.Y;
         });
         S.Add("the toolbar still floats", [&Fx] { return Fx.Floater->GetDockState() == tdsFloating; });
       }},
      {"a panel's caption button and grip",
       [](TFixture& Fx, TScript& S) {
         static TRect Before;
         static const TPoint Travel{30, 20};
         for (bool Collapsed : {true, false}) {
           S.Add("click the collapse button", [&Fx] {
             const TRect R = Fx.Side->MinMaxButtonRect();
             ClickAt(RealPoint(Fx.Side, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
             return true;
           });
           S.Add(Collapsed ? "the panel collapses" : "the panel opens", [&Fx, Collapsed] { return Fx.Side->GetCollaps() == Collapsed; });
         }
         AddDrag(S, [&Fx] {
           Before = RealWindowRect(Fx.Side);
           return RealPoint(Fx.Side, {Fx.Side->GetWidth() - 3, Fx.Side->GetHeight() - 3});
         }, Travel);
         S.Add("the panel grew by the pointer's travel", [&Fx] {
           const TRect R = RealWindowRect(Fx.Side);
           return R.TopLeft() == Before.TopLeft() && R.Width() == Before.Width() + Travel.X &&
                  R.Height() == Before.Height() + Travel.Y;
         });
         S.Add("give the panel its size back", [&Fx] {
           Fx.Side->SetBounds(Fx.Side->GetLeft(), Fx.Side->GetTop(), Before.Width(), Before.Height());
           return true;
         });
       }},
      {"the divider beside a pane shown later",
       [](TFixture& Fx, TScript& S) {
         static int Before;
         static const TPoint Travel{40, 0};
         S.Add("the divider stands right of the pane", [&Fx] {
           return RealWindowRect(Fx.DividedPane).Right == RealPoint(Fx.Divider, {0, 0}).X;
         });
         AddDrag(S, [&Fx] {
           Before = Fx.DividedPane->GetWidth();
           return RealPoint(Fx.Divider, {Fx.Divider->GetWidth() / 2, Fx.Divider->GetHeight() / 2});
         }, Travel);
         S.Add("the pane grew by the pointer's travel", [&Fx] {
           return Fx.DividedPane->GetWidth() == Before + Travel.X &&
                  RealWindowRect(Fx.DividedPane).Right == RealPoint(Fx.Divider, {0, 0}).X;
         });
         S.Add("give the pane its width back", [&Fx] {
           Fx.DividedPane->SetWidth(Before);
           return true;
         });
       }},
      {"the status bar's size grip",
       [](TFixture& Fx, TScript& S) {
         static TRect Before, Placed;
         static int BarHeight;
         static bool Maximised;
         static const TPoint Travel{40, 30};
         AddDrag(S, [&Fx] {
           Before = RealRect(Fx.Form->GetHandle());
           GetWindowRect(Fx.Form->GetHandle(), &Placed);
           BarHeight = Fx.Status->GetHeight();
           Maximised = IsZoomed(Fx.Form->GetHandle());
           return RealPoint(Fx.Status, {Fx.Status->GetClientWidth() - 4, Fx.Status->GetClientHeight() - 4});
         }, Travel);
         S.Add("the window grew by the pointer's travel (a maximised one has no grip)", [&Fx] {
           const TRect R = RealRect(Fx.Form->GetHandle());
           if (Maximised) return R == Before;
           return R.TopLeft() == Before.TopLeft() && R.Width() == Before.Width() + Travel.X &&
                  R.Height() == Before.Height() + Travel.Y;
         });
         S.Add("the status bar keeps its height, its place and its text", [&Fx] {
           const TRect B = RealWindowRect(Fx.Status), F = RealRect(Fx.Form->GetHandle());
           return Fx.Status->GetHeight() == BarHeight && B.Bottom == F.Bottom && B.Left == F.Left && B.Right == F.Right &&
                  Fx.Status->GetPanels()->GetItem(0)->GetText() == "wm-project.onx";
         });
         S.Add("give the window its size back", [&Fx] {
           if (!Maximised) Fx.Form->SetBounds(Placed.Left, Placed.Top, Placed.Width(), Placed.Height());
           return true;
         });
         S.Add("the window has its size back", [&Fx] { return RealRect(Fx.Form->GetHandle()) == Before; });
       }},
      {"minimising with a floating toolbar",
       [](TFixture& Fx, TScript& S) {
         auto Native = [](TWinControl* C) { return static_cast<GtkWidget*>(GetNativeWidget(C->GetHandle())); };
         auto Mapped = [Native](TWinControl* C) { return Native(C) && gtk_widget_get_mapped(Native(C)); };
         S.Add("the floating toolbar shows", [&Fx, Mapped] { return Mapped(Fx.Floater->GetFloatingWindow()); });
         // Activated by a click, it passes the activation on to the form as it hides.
         S.Add("click the floating toolbar's caption", [&Fx] {
           ClickAt(RealPoint(Fx.Floater, {Fx.Floater->GetCaptionRect().Left + 8, Fx.Floater->GetCaptionRect().Top + 4}));
           return true;
         });
         S.Add("the floating toolbar is active", [&Fx] { return GetActiveWindow() == Fx.Floater->GetFloatingWindow()->GetHandle(); });
         S.Add("minimise the window", [&Fx, Native] {
           gtk_window_iconify(GTK_WINDOW(Native(Fx.Form)));
           return true;
         });
         S.Add("the window is minimised", [&Fx] { return IsIconic(Fx.Form->GetHandle()); });
         S.Add("the floating toolbar left the screen", [&Fx, Mapped] { return !Mapped(Fx.Floater->GetFloatingWindow()); });
         S.Add("the window stays minimised", [&Fx, Since = gint64(0)]() mutable {
           if (!Since) Since = g_get_monotonic_time();
           EXPECT_TRUE(IsIconic(Fx.Form->GetHandle())) << "the window came back by itself";
           return g_get_monotonic_time() - Since > 400 * 1000;
         });
         S.Add("restore the window", [&Fx, Native] {
           gtk_window_present(GTK_WINDOW(Native(Fx.Form)));
           return true;
         });
         S.Add("the window is back", [&Fx] { return !IsIconic(Fx.Form->GetHandle()); });
         S.Add("the floating toolbar is back", [&Fx, Mapped] { return Mapped(Fx.Floater->GetFloatingWindow()); });
         // The window the user restored keeps the activation: the keys go on to it.
         S.Add("the restored window is active", [&Fx, Since = gint64(0)]() mutable {
           if (!Since) Since = g_get_monotonic_time();
           if (GetActiveWindow() != Fx.Form->GetHandle()) return false;
           return g_get_monotonic_time() - Since > 200 * 1000;
         });
       }},
      {"an edit's text drag",
       [](TFixture& Fx, TScript& S) {
         S.Add("select a text", [&Fx] {
           Fx.DragFrom->SetText("1234");
           Fx.DragTo->SetText("ab");
           Fx.DragFrom->SetFocus();
           Fx.DragFrom->SelectAll();
           return true;
         });
         // Released past the end of the other edit's text: the text lands at its end.
         AddDrag(S, [&Fx] { return RealPoint(Fx.DragFrom, {12, Fx.DragFrom->GetHeight() / 2}); },
                 {Fx.DragTo->GetWidth() - 30, Fx.DragTo->GetTop() - Fx.DragFrom->GetTop()});
         S.Add("the text moved where the pointer let go",
               [&Fx] { return Fx.DragTo->GetText() == "ab1234" && Fx.DragFrom->GetText().empty(); });
       }},
  };
  return C;
}

// Plays a case's steps; a case that times out leaves no menu or popup open for the next one.
void PlayCase(TFixture& Fx, const TClickCase& C, const std::string& Where) {
  SCOPED_TRACE(std::string(C.Name) + ", " + Where);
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

class WindowManagerClicks : public TGtkDisplayTest {};

// One test per place the window manager gives the form and group of cases, so that they run side
// by side: the parameter is the place times three plus the group. The drop-downs and drags take
// longest, so the later groups hold fewer cases.
class WindowManagerPlaces : public TGtkDisplayTest, public ::testing::WithParamInterface<int> {};
const size_t CaseGroups[] = {0, 8, 12, SIZE_MAX};

TEST_P(WindowManagerPlaces, EveryTargetAndPopupFollowsTheWindowWhereverTheWindowManagerPutsIt) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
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
  // Beside the form, clear of it wherever the window manager puts the form.
  Fx.Floater->Float(760, 60, true);
  ASSERT_NE(Fx.Floater->GetFloatingWindow(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return RealRect(Fx.Floater->GetFloatingWindow()->GetHandle()).Width() > 0; }));
  Pump(150);
  ShownBefore() = ShownPopups();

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
  const TPlacement& P = Placements[GetParam() / 3];
  P.Make();
  // The window manager's answers (configure events) are in before the pointer moves.
  Pump(150);
  const TRect Real = RealRect(Fx.Form->GetHandle());
  TRect Told;
  GetWindowRect(Fx.Form->GetHandle(), &Told);
  EXPECT_EQ(Told, Real) << P.Name << ": the form's place on the screen";
  const size_t Last = std::min(CaseGroups[GetParam() % 3 + 1], Cases().size());
  for (size_t I = CaseGroups[GetParam() % 3]; I < Last; ++I) PlayCase(Fx, Cases()[I], P.Name);
}

INSTANTIATE_TEST_SUITE_P(Places, WindowManagerPlaces, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& I) {
                           const int Place = I.param / 3;
                           return std::string(Place == 0 ? "AsPlaced" : Place == 1 ? "Moved" : "Maximised") + "Cases" +
                                  std::to_string(I.param % 3 + 1);
                         });

// ---- A desktop of two monitors ----

// The monitor GDK has at a point of the screen.
TRect MonitorAt(TPoint P, bool WorkArea = false) {
  GdkMonitor* M = gdk_display_get_monitor_at_point(gdk_display_get_default(), P.X, P.Y);
  GdkRectangle G{};
  if (M) {
    if (WorkArea) gdk_monitor_get_workarea(M, &G);
    else gdk_monitor_get_geometry(M, &G);
  }
  return Bounds(G.x, G.y, G.width, G.height);
}

bool Inside(const TRect& R, const TRect& Area) {
  return R.Width() > 0 && R.Left >= Area.Left && R.Top >= Area.Top && R.Right <= Area.Right && R.Bottom <= Area.Bottom;
}

// The form of the application with that caption, shown.
TCustomForm* ShownForm(const std::string& Caption) {
  for (int I = 0; Screen && I < Screen->GetFormCount(); ++I)
    if (Screen->GetForms(I)->GetCaption() == Caption && Screen->GetForms(I)->GetVisible()) return Screen->GetForms(I);
  return nullptr;
}

// A dialog centred on the form (its client area, as the window manager frames both) lies over
// the form's middle, on the form's monitor.
void AwaitCentredOver(TFixture& Fx, TScript& S, const std::string& Caption, TCustomForm** Dialog) {
  S.Add("the dialog shows: " + Caption, [Caption, Dialog] {
    *Dialog = ShownForm(Caption);
    return *Dialog && RealRect((*Dialog)->GetHandle()).Width() > 0;
  });
  S.Add("the window manager has placed it", [Since = gint64(0)]() mutable {
    if (!Since) Since = g_get_monotonic_time();
    return g_get_monotonic_time() - Since > 150 * 1000;
  });
  S.Add("the dialog lies over the middle of the form: " + Caption, [&Fx, Caption, Dialog] {
    const TRect O = RealRect(Fx.Form->GetHandle()), B = RealRect((*Dialog)->GetHandle());
    const TPoint Want{O.Left + (O.Width() - B.Width()) / 2, O.Top + (O.Height() - B.Height()) / 2};
    EXPECT_EQ(B.TopLeft(), Want) << Caption << ": the form's client area is at " << O.Left << "," << O.Top;
    EXPECT_TRUE(Inside(B, MonitorAt(O.TopLeft()))) << Caption << " leaves the form's monitor";
    return true;
  });
}

// Shows a dialog of the form (owned by it: centred on its owner, else on the main window), checks
// that it lies over the form, and closes it.
void AddCentredDialog(TFixture& Fx, TScript& S, const std::string& Caption, TPosition Position, TSize Size) {
  static TCustomForm* Dialog;
  S.Add("show the dialog", [&Fx, Caption, Position, Size] {
    auto* D = new TForm(Position == poOwnerFormCenter ? static_cast<TComponent*>(Fx.Form) : Application);
    D->SetCaption(Caption);
    D->SetBorderStyle(bsDialog);
    D->SetPosition(Position);
    D->SetBounds(0, 0, Size.cx, Size.cy);
    D->Show();
    return true;
  });
  AwaitCentredOver(Fx, S, Caption, &Dialog);
  S.Add("close the dialog", [] {
    delete Dialog;
    return true;
  });
}

// A message box shows in the middle of its owner's monitor.
void AwaitBoxOnTheFormsMonitor(TFixture& Fx, TScript& S, const std::string& Caption) {
  static TCustomForm* Box;
  S.Add("the box shows: " + Caption, [Caption] {
    Box = ShownForm(Caption);
    return Box && RealRect(Box->GetHandle()).Width() > 0;
  });
  S.Add("the box lies in the middle of the form's monitor: " + Caption, [&Fx, Caption, Since = gint64(0)]() mutable {
    if (!Since) Since = g_get_monotonic_time();
    if (g_get_monotonic_time() - Since < 150 * 1000) return false;
    const TRect B = RealRect(Box->GetHandle()), Work = MonitorAt(RealRect(Fx.Form->GetHandle()).TopLeft(), true);
    // Centred with its frame: the title bar moves the client area down a little.
    EXPECT_LE(std::abs((B.Left + B.Right) / 2 - (Work.Left + Work.Right) / 2), 4) << Caption << " at " << B.Left << "," << B.Top;
    EXPECT_LE(std::abs((B.Top + B.Bottom) / 2 - (Work.Top + Work.Bottom) / 2), 40) << Caption << " at " << B.Left << "," << B.Top;
    Shell("xdotool key Return");
    return true;
  });
  S.Add("the box closes: " + Caption, [Caption] { return !ShownForm(Caption); });
}

// Opens a modal box from the loop (not from a step of the script, which goes on inside it).
void OpenBoxLater(std::function<void()> Open) {
  auto* Held = new std::function<void()>(std::move(Open));
  g_timeout_add(0, [](gpointer P) -> gboolean {
    auto* F = static_cast<std::function<void()>*>(P);
    (*F)();
    delete F;
    return G_SOURCE_REMOVE;
  }, Held);
}

// What opens on top of the form besides the table's popups: a styled popup menu on the tree (as
// the editor's), a hint, dialogs centred on the form and message boxes.
const std::vector<TClickCase>& MonitorCases() {
  static const std::vector<TClickCase> C = {
      {"the tree's styled popup menu",
       [](TFixture& Fx, TScript& S) {
         static HWND Popup;
         static TPoint At;
         S.Add("right-click a node", [&Fx] {
           auto* Styled = new TAdvPopupMenu(Fx.Form);
           for (const char* Caption : {"Add Item", "Remove Item"}) AddItem(Fx, Fx.Form, Styled->GetItems(), Caption);
           Fx.Tree->OnMouseUp = [&Fx, Styled](TObject*, TMouseButton B, TShiftState, int X, int Y) {
             if (B != mbRight) return;
             const TPoint P = Fx.Tree->ClientToScreen({X, Y});
             Styled->Popup(P.X, P.Y);
           };
           const TRect R = Fx.Nodes[1]->DisplayRect(true);
           At = RealPoint(Fx.Tree, {R.Left + 6, (R.Top + R.Bottom) / 2});
           ClickAt(At, 3);
           return true;
         });
         S.Add("the menu opens", [] { return (Popup = GetMenuPopupWindow(1)) != nullptr && RealRect(Popup).Width() > 0; });
         S.Add("the menu lies at the pointer", [] {
           EXPECT_TRUE(OpensAt(Popup, At, "the tree's popup menu"));
           return true;
         });
         S.Add("close it", [] {
           Shell("xdotool key Escape");
           return true;
         });
         AwaitClosed(Fx, S);
         S.Add("the tree lets go of its menu", [&Fx] {
           Fx.Tree->OnMouseUp = nullptr;
           return true;
         });
       }},
      {"a button's hint",
       [](TFixture& Fx, TScript& S) {
         static GtkWidget* Hint;
         static TPoint At;
         S.Add("rest the pointer on a button", [&Fx] {
           Application->SetShowHint(true);
           Fx.Buttons[2]->SetHint("Connection2");
           Fx.Buttons[2]->SetShowHint(true);
           At = RealPoint(Fx.Buttons[2], {40, 11});
           Shell("xdotool mousemove " + std::to_string(At.X - 30) + " " + std::to_string(At.Y) + " mousemove " +
                 std::to_string(At.X) + " " + std::to_string(At.Y));
           return true;
         });
         AwaitPopup(S, &Hint);
         S.Add("the hint lies under the pointer", [] {
           EXPECT_TRUE(OpensAt(Hint, {At.X, At.Y + 20}, "the button's hint"));
           return true;
         });
         S.Add("the pointer leaves", [&Fx] {
           Shell("xdotool mousemove " + std::to_string(RealPoint(Fx.Pane, {100, 50}).X) + " " +
                 std::to_string(RealPoint(Fx.Pane, {100, 50}).Y));
           Fx.Buttons[2]->SetShowHint(false);
           return true;
         });
         S.Add("the hint closes", [] { return !ShownPopup(); });
       }},
      {"a dialog centred on the main window, as About",
       [](TFixture& Fx, TScript& S) { AddCentredDialog(Fx, S, "About Quenlow monitor test", poMainFormCenter, {283, 217}); }},
      {"a dialog centred on its owner, as Run Script",
       [](TFixture& Fx, TScript& S) { AddCentredDialog(Fx, S, "Run Script monitor test", poOwnerFormCenter, {319, 243}); }},
      {"a message box of the form",
       [](TFixture& Fx, TScript& S) {
         S.Add("open the box", [&Fx] {
           OpenBoxLater([&Fx] { MessageBox(Fx.Form->GetHandle(), "Integer value (number) required!", "Owned box", MB_OK); });
           return true;
         });
         AwaitBoxOnTheFormsMonitor(Fx, S, "Owned box");
       }},
      {"a message box of nobody, as Warning!",
       [](TFixture& Fx, TScript& S) {
         S.Add("open the box", [] {
           OpenBoxLater([] { MessageBox(nullptr, "HTML help cannot be viewed", "Warning!", MB_ICONEXCLAMATION | MB_OK); });
           return true;
         });
         AwaitBoxOnTheFormsMonitor(Fx, S, "Warning!");
       }},
  };
  return C;
}

struct TMonitorPlace {
  const char* Name;
  const char* Layout;
  TPoint Form;  // where the form's window goes
};
const TMonitorPlace MonitorPlaces[] = {
    {"RightMonitorLeftPrimary", "0,0,1920,1080,primary;1920,0,1920,1080", {2380, 240}},
    {"LeftMonitorLeftPrimary", "0,0,1920,1080,primary;1920,0,1920,1080", {460, 240}},
    {"LeftMonitorRightPrimary", "0,0,1920,1080;1920,0,1920,1080,primary", {460, 240}},
    {"RightMonitorRightPrimary", "0,0,1920,1080;1920,0,1920,1080,primary", {2380, 240}},
};

class WindowManagerMonitors : public TGtkDisplayTest, public ::testing::WithParamInterface<int> {};

// Two monitors side by side, the form on one of them: every popup, hint and dialog opens at its
// anchor on the form's monitor, and the table's clicks reach their targets there.
TEST_P(WindowManagerMonitors, EveryPopupHintAndDialogOpensOnTheMonitorOfItsAnchor) {
  const TMonitorPlace& P = MonitorPlaces[GetParam()];
  if (!UnderMonitors(P.Layout)) return;
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
  ASSERT_EQ(gdk_display_get_n_monitors(gdk_display_get_default()), 2) << "the shim shows GDK two monitors";
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(Screen->GetDesktopRect(), Rect(0, 0, 3840, 1080));
  ShownBefore() = ShownPopups();
  TFixture Fx;
  Build(Fx);
  Fx.Form->SetBounds(P.Form.X, P.Form.Y, 640, 400);
  Application->SetMainForm(Fx.Form);
  Fx.Form->Show();
  ASSERT_TRUE(PumpUntil([&] { return RealRect(Fx.Form->GetHandle()).Width() > 0; }));
  Pump(150);
  const TRect Mon = MonitorAt(RealRect(Fx.Form->GetHandle()).TopLeft());
  ASSERT_EQ(Mon.Left, P.Form.X < 1920 ? 0 : 1920) << "the form stands on the monitor asked for";
  std::vector<const TClickCase*> Run;
  for (const TClickCase& C : Cases())
    for (const char* Name : {"a menu-bar item and its menu", "a popup menu", "a combo drop-down", "a date drop-down",
                             "a toolbar drop-down", "the option window", "a tree node", "buttons 24 pixels apart"})
      if (C.Name == std::string(Name)) Run.push_back(&C);
  for (const TClickCase& C : MonitorCases()) Run.push_back(&C);
  for (const TClickCase* C : Run) PlayCase(Fx, *C, P.Name);
}

INSTANTIATE_TEST_SUITE_P(TwoMonitors, WindowManagerMonitors, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& I) { return std::string(MonitorPlaces[I.param].Name); });

// A monitor plugged in or out while the program runs: the window layer sees it at once, and a
// menu opened afterwards keeps to the monitors there are.
TEST_F(WindowManagerClicks, AMonitorPluggedInOrOutIsSeenAtOnce) {
  const std::string Two = "0,0,1920,1080,primary;1920,0,1920,1080";
  if (!UnderMonitors(Two)) return;
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetMonitorRect({2500, 500}), Rect(1920, 0, 3840, 1080));
  ASSERT_TRUE(ChangeMonitors("0,0,1920,1080,primary"));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(Screen->GetMonitorCount(), 1);
  EXPECT_EQ(GetMonitorRect({2500, 500}), Rect(0, 0, 1920, 1080)) << "the nearest monitor that is left";
  EXPECT_EQ(Screen->GetDesktopWidth(), 1920);
  ASSERT_TRUE(ChangeMonitors("0,0,1920,1080;1920,0,1920,1080,primary"));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetMonitorRect({2500, 500}), Rect(1920, 0, 3840, 1080));
  EXPECT_EQ(Screen->GetPrimaryMonitor()->BoundsRect, Rect(1920, 0, 3840, 1080));
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3840);
}

// A form's place as the program reads it after the window manager moved the form is where the
// form is, and a form given that place opens there again.
TEST_F(WindowManagerClicks, APlaceReadAfterAMoveBringsTheFormBackThere) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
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

// From GDK's X11 backend, whose header brings in Xlib's macros (None among them), which the test
// framework's headers cannot take.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* Window);

namespace {

// The window manager moves W's native window (its frame) by the pointer's way, as a user does.
void MoveNativeWindow(HWND W, TPoint To) {
  GdkWindow* G = gtk_widget_get_window(static_cast<GtkWidget*>(GetNativeWidget(W)));
  ASSERT_NE(G, nullptr);
  const TPoint Before = RealRect(W).TopLeft();
  Shell("xdotool windowmove --sync " + std::to_string(gdk_x11_window_get_xid(G)) + " " + std::to_string(To.X) + " " +
        std::to_string(To.Y));
  ASSERT_TRUE(PumpUntil([&] { return RealRect(W).TopLeft() != Before; }));
  Pump(100);
}

// A floating toolbar's place saved after the window manager moved its window brings it back to
// the same place on the screen.
TEST_F(WindowManagerClicks, AFloatingToolBarsSavedPlaceAfterAMoveBringsItBackThere) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
  const std::string File = ::testing::TempDir() + "/wm-floating-toolbar.ini";
  std::remove(File.c_str());
  auto Make = [&](TAdvToolBar** TB) {
    auto* F = new TForm(Application);
    F->SetCaption("Quenlow floating place test");
    F->SetBounds(100, 100, 400, 200);
    auto* Dock = new TAdvDockPanel(F);
    Dock->SetParent(F);
    *TB = new TAdvToolBar(F);
    (*TB)->SetName("Floater");
    auto* B = new TAdvToolBarButton(F);
    B->SetAutoSize(false);
    B->SetBounds(1000, 0, 40, 22);
    B->SetParent(*TB);
    (*TB)->SetParent(Dock);
    AdvToolBar::TPersistence* P = (*TB)->GetPersistence();
    P->SetLocation(AdvToolBar::plIniFile);
    P->SetKey(File);
    P->SetSection("Layout");
    P->SetEnabled(true);
    F->Show();
    EXPECT_TRUE(PumpUntil([&] { return RealRect(F->GetHandle()).Width() > 0; }));
    return F;
  };
  auto Shown = [](TAdvToolBar* TB) {
    TFloatingWindow* FW = TB->GetFloatingWindow();
    return FW && RealRect(FW->GetHandle()).Width() > 0;
  };
  TAdvToolBar* TB = nullptr;
  TForm* F = Make(&TB);
  TB->Float(600, 500, true);
  ASSERT_TRUE(PumpUntil([&] { return Shown(TB); }));
  Pump(100);
  MoveNativeWindow(TB->GetFloatingWindow()->GetHandle(), {820, 300});
  const TPoint Real = RealRect(TB->GetFloatingWindow()->GetHandle()).TopLeft();
  EXPECT_EQ((TPoint{TB->GetFloatingWindow()->GetLeft(), TB->GetFloatingWindow()->GetTop()}), Real);
  TB->SaveState();
  delete F;
  Pump(100);

  F = Make(&TB);
  TB->LoadState();
  ASSERT_TRUE(PumpUntil([&] { return Shown(TB); }));
  Pump(100);
  EXPECT_EQ(RealRect(TB->GetFloatingWindow()->GetHandle()).TopLeft(), Real) << "the saved place brings it back there";
  delete F;
  std::remove(File.c_str());
}

// How far the window manager's frame reaches past a window's client area on each side.
TRect FrameMargins(HWND W) {
  auto* Win = static_cast<GtkWidget*>(GetNativeWidget(W));
  GdkRectangle F;
  gdk_window_get_frame_extents(gtk_widget_get_window(Win), &F);
  const TRect C = RealRect(W);
  return Rect(C.Left - F.x, C.Top - F.y, F.x + F.width - C.Right, F.y + F.height - C.Bottom);
}

// A window centred on its owner opens on the owner where the window manager put it; near the
// screen's edges its frame stays on the work area (the window manager keeps it there, and the
// program takes the place the window got).
TEST_F(WindowManagerClicks, AWindowCentredOnItsOwnerOpensOnTheOwnerWhereverItWasMoved) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
  const struct {
    const char* Name;
    TPoint To;  // where the window manager moves the owner
  } Cases[] = {
      {"moved within the screen", {480, 360}},
      {"moved to the screen's bottom right corner", {1000, 860}},
      {"moved to the screen's top", {480, 0}},
  };
  auto* Owner = new TForm(Application);
  Owner->SetCaption("Quenlow owner test");
  Owner->SetBounds(100, 100, 400, 300);
  Application->SetMainForm(Owner);
  Owner->Show();
  ASSERT_TRUE(PumpUntil([&] { return RealRect(Owner->GetHandle()).Width() > 0; }));
  Pump(100);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    MoveNativeWindow(Owner->GetHandle(), C.To);
    auto* Box = new TForm(Owner);
    Box->SetCaption("Quenlow centred test");
    Box->SetBorderStyle(bsDialog);
    Box->SetPosition(poOwnerFormCenter);
    Box->SetBounds(0, 0, 240, 360);  // taller than its owner
    Box->Show();
    ASSERT_TRUE(PumpUntil([&] { return RealRect(Box->GetHandle()).Width() > 0; }));
    Pump(150);
    const TRect O = RealRect(Owner->GetHandle()), B = RealRect(Box->GetHandle());
    const TRect Work = GetWorkArea(), Frame = FrameMargins(Box->GetHandle());
    TPoint Want{O.Left + (O.Width() - B.Width()) / 2, O.Top + (O.Height() - B.Height()) / 2};
    Want.X = std::max(Work.Left + Frame.Left, std::min(Want.X, Work.Right - Frame.Right - B.Width()));
    Want.Y = std::max(Work.Top + Frame.Top, std::min(Want.Y, Work.Bottom - Frame.Bottom - B.Height()));
    EXPECT_EQ(B.TopLeft(), Want) << "the owner's client area is at " << O.Left << "," << O.Top;
    delete Box;
    Pump(100);
  }
}

// A toolbar that is a form's menu bar, docked at each edge of the form, the form at each edge of
// the screen: a click on a menu button drops its menu of 3, 8 or 20 items clear of the button and
// on the screen, wherever the screen's edge pushes it, and the click runs no item.
TEST_F(WindowManagerClicks, AMenuBarToolBarsMenusOpenClearOfTheirButtonsAtEveryEdgeOfTheScreen) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
  std::vector<std::string> Log;
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow menu bar edges test");
  F->SetBounds(300, 300, 360, 220);
  auto* Dock = new TAdvDockPanel(F);
  Dock->SetParent(F);
  auto* Menu = new TMainMenu(F);
  for (int Count : {3, 8, 20}) {
    auto* Top = new TMenuItem(F);
    Top->SetCaption("Menu " + std::to_string(Count));
    Menu->GetItems()->Add(Top);
    for (int I = 1; I <= Count; ++I) {
      auto* Item = new TMenuItem(F);
      Item->SetCaption(Top->GetCaption() + " item " + std::to_string(I));
      Item->OnClick = [&Log, Item](TObject*) { Log.push_back(Item->GetCaption()); };
      Top->Add(Item);
    }
  }
  auto* TB = new TAdvToolBar(F);
  TB->SetParent(Dock);
  TB->SetMenu(Menu);
  Application->SetMainForm(F);
  F->Show();
  ASSERT_TRUE(PumpUntil([&] { return RealRect(F->GetHandle()).Width() > 0; }));
  Pump(100);
  const TRect Scr = GetWorkArea();
  const struct {
    const char* Name;
    TDockAlign Side;
    TPoint At;  // where the form's client area goes
  } Places[] = {
      {"top bar at the screen's top", daTop, {300, Scr.Top + 40}},
      {"top bar low on the screen", daTop, {300, Scr.Bottom - 120}},
      {"bottom bar at the screen's bottom", daBottom, {300, Scr.Bottom - 230}},
      {"left bar at the screen's left", daLeft, {Scr.Left + 10, Scr.Bottom - 230}},
      {"right bar at the screen's right", daRight, {Scr.Right - 370, 300}},
  };
  // The steps run from the script's timer, so they go on inside the menu's own loop.
  TScript S;
  for (const auto& P : Places) {
    S.Add(std::string("place the form: ") + P.Name, [&, &P = P] {
      Dock->SetAlign(P.Side);
      F->SetBounds(P.At.X, P.At.Y, 360, 220);
      return true;
    });
    S.Add(std::string("the form stands there: ") + P.Name, [&, &P = P] {
      return RealRect(F->GetHandle()).TopLeft() == P.At && TB->GetToolBarPosition() == P.Side;
    });
    for (int I = 0; I < 3; ++I) {
      static TRect Btn;
      static HWND Popup;
      const std::string Where = std::string(P.Name) + ", menu button " + std::to_string(I + 1);
      S.Add("click " + Where, [&, I] {
        TControl* B = TB->GetArrangedControl(I);
        const TPoint Origin = RealPoint(B, {0, 0});
        Btn = Bounds(Origin.X, Origin.Y, B->GetWidth(), B->GetHeight());
        ClickAt({(Btn.Left + Btn.Right) / 2, (Btn.Top + Btn.Bottom) / 2});
        return true;
      });
      S.Add("its menu opens: " + Where, [] { return (Popup = GetMenuPopupWindow(1)) != nullptr && RealRect(Popup).Width() > 0; });
      S.Add("the release of the click is in: " + Where, [Since = gint64(0)]() mutable {
        if (!Since) Since = g_get_monotonic_time();
        return g_get_monotonic_time() - Since > 150 * 1000;
      });
      S.Add("the menu lies clear of its button, on the screen: " + Where, [&, Where] {
        const TRect R = RealRect(Popup);
        // A styled drop-down lays its top border on the button's bottom row, where it joins it.
        EXPECT_TRUE(R.Right <= Btn.Left || R.Left >= Btn.Right || R.Bottom <= Btn.Top || R.Top >= Btn.Bottom - 1)
            << Where << ": the menu (" << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom
            << ") covers its button (" << Btn.Left << "," << Btn.Top << "," << Btn.Right << "," << Btn.Bottom << ")";
        EXPECT_TRUE(R.Left >= Scr.Left && R.Top >= Scr.Top && R.Right <= Scr.Right && R.Bottom <= Scr.Bottom)
            << Where << ": the menu leaves the screen";
        EXPECT_EQ(Log, std::vector<std::string>{}) << Where;
        Shell("xdotool key Escape");
        return true;
      });
      S.Add("the menu closes: " + Where, [] { return !MenuIsActive(); });
    }
  }
  std::string Failed;
  EXPECT_TRUE(S.Play(&Failed)) << "waiting for: " << Failed;
  CancelMenu();
  EXPECT_EQ(Log, std::vector<std::string>{});
}

// Toolbar buttons that size themselves to their captions grow after the toolbar laid them out
// (measured in the caption font of a styler its dock panel takes while they show): on the desktop
// a click on each button fires that button, and a click on the toolbar's right handle reaches the
// handle, not a button that grew under it.
TEST_F(WindowManagerClicks, ToolBarButtonsThatGrowLeaveTheRightHandleFree) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (tests/support/display-run.sh starts one)";
  std::vector<std::string> Log;
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow growing toolbar test");
  F->SetBounds(120, 120, 600, 160);
  auto* Styler = new TAdvToolBarOfficeStyler(F);
  Styler->SetStyle(bsOffice2003Olive);
  Styler->GetButtonAppearance()->GetCaptionFont()->SetSize(12);
  auto* Dock = new TAdvDockPanel(F);
  Dock->SetParent(F);
  auto* TB = new TAdvToolBar(F);
  TB->SetShowRightHandle(true);
  TB->OnOptionClick = [&Log](TObject*, TPoint, TPoint) { Log.push_back("handle"); };
  std::vector<TAdvToolBarButton*> Buttons;
  for (const char* Name : {"One grown", "Two grown", "Three grown"}) {
    auto* B = new TAdvToolBarButton(F);
    B->SetCaption(Name);
    B->SetShowCaption(true);
    B->SetBounds(1000 + static_cast<int>(Buttons.size()), 0, 23, 22);
    B->SetParent(TB);
    B->OnClick = [&Log, B](TObject*) { Log.push_back(B->GetCaption()); };
    Buttons.push_back(B);
  }
  TB->SetParent(Dock);
  Application->SetMainForm(F);
  F->Show();
  ASSERT_TRUE(PumpUntil([&] { return RealRect(F->GetHandle()).Width() > 0; }));
  Pump(100);
  // The application gives its toolbars another look while they show.
  Dock->SetToolBarStyler(Styler);
  Pump(150);
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), OutputPath("wm-toolbar-grown-buttons.png")));
  const TRect H = TB->GetRightHandleRect();
  ClickAt(RealPoint(TB, {(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2}));
  EXPECT_TRUE(PumpUntil([&] { return !Log.empty(); }));
  EXPECT_EQ(Log, std::vector<std::string>{"handle"});
  TB->HideOptionWindow();
  for (TAdvToolBarButton* B : Buttons) {
    Log.clear();
    ClickAt(RealPoint(B, {B->GetWidth() / 2, B->GetHeight() / 2}));
    EXPECT_TRUE(PumpUntil([&] { return !Log.empty(); }));
    EXPECT_EQ(Log, std::vector<std::string>{B->GetCaption()});
  }
}

// A program fits its window to its toolbar before showing it, so the dock panel is just as wide as
// the toolbar; a button that takes a longer caption while it shows leaves the toolbar inside the
// panel: on the desktop the last button shown and the right handle are seen in the window, and a
// click on the handle reaches it.
TEST_F(WindowManagerClicks, AToolBarWhoseButtonGrowsStaysInsideItsDockPanel) {
  if (!UnderWindowManager()) GTEST_SKIP() << "no window manager runs on this display (test.sh starts one)";
  const TColor ImageColor = TColor(0x00FF00FF), HandleColor = clLime;
  std::vector<std::string> Log;
  auto* F = new TForm(Application);
  F->SetCaption("Quenlow full toolbar row test");
  F->SetBounds(120, 120, 600, 160);
  auto* Dock = new TAdvDockPanel(F);
  Dock->SetParent(F);
  Dock->GetStyler()->SetRightHandleColor(HandleColor);
  Dock->GetStyler()->SetRightHandleColorTo(HandleColor);
  auto* Images = new TCustomImageList(F);
  Images->SetSize(16, 16);
  TBitmap Img(16, 16);
  Img.GetCanvas()->GetBrush()->SetColor(ImageColor);
  Img.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  Images->Add(&Img, nullptr);
  auto* TB = new TAdvToolBar(F);
  TB->SetShowRightHandle(true);
  TB->SetImages(Images);
  TB->OnOptionClick = [&Log](TObject*, TPoint, TPoint) { Log.push_back("handle"); };
  TB->SetParent(Dock);
  std::vector<TAdvToolBarButton*> Buttons;
  for (const char* Name : {"One", "Two", "Three"}) {
    auto* B = new TAdvToolBarButton(F);
    B->SetCaption(Name);
    B->SetShowCaption(true);
    B->SetImageIndex(0);
    B->SetBounds(1000 + static_cast<int>(Buttons.size()), 0, 23, 22);
    B->SetParent(TB);
    Buttons.push_back(B);
  }
  F->SetClientWidth(TB->GetLeft() + TB->GetWidth() + 2 + 1);
  Application->SetMainForm(F);
  F->Show();
  ASSERT_TRUE(PumpUntil([&] { return RealRect(F->GetHandle()).Width() > 0; }));
  Pump(100);
  Buttons[1]->SetCaption("Two, with a much longer caption");
  Pump(150);
  const std::string Path = OutputPath("wm-toolbar-full-row.png");
  ASSERT_TRUE(SaveNativeWindowPNG(F->GetHandle(), Path));
  GdkPixbuf* Shot = gdk_pixbuf_new_from_file(Path.c_str(), nullptr);
  ASSERT_NE(Shot, nullptr);
  // How many pixels of a colour a control's rectangle shows in the window's picture.
  auto Count = [&](TControl* C, TRect R, TColor Colour) {
    const TPoint O = F->ScreenToClient(C->ClientToScreen({R.Left, R.Top}));
    const TColor Want = ColorToRGB(Colour);
    int N = 0;
    for (int Y = std::max(0, O.Y); Y < std::min(O.Y + R.Height(), gdk_pixbuf_get_height(Shot)); ++Y)
      for (int X = std::max(0, O.X); X < std::min(O.X + R.Width(), gdk_pixbuf_get_width(Shot)); ++X) {
        const guchar* D = gdk_pixbuf_get_pixels(Shot) + Y * gdk_pixbuf_get_rowstride(Shot) + X * gdk_pixbuf_get_n_channels(Shot);
        if (RGB(D[0], D[1], D[2]) == Want) ++N;
      }
    return N;
  };
  EXPECT_LE(TB->GetLeft() + TB->GetWidth(), Dock->GetWidth() - 1 - 2) << "the toolbar reaches past its dock panel";
  TAdvToolBarButton* Last = nullptr;
  for (TAdvToolBarButton* B : Buttons)
    if (!TB->GetHiddenControls().Contains(B) && (!Last || B->GetLeft() > Last->GetLeft())) Last = B;
  ASSERT_NE(Last, nullptr);
  EXPECT_GE(Count(Last, Rect(0, 0, Last->GetWidth(), Last->GetHeight()), ImageColor), 16 * 16)
      << "the last button shown is not seen in the window";
  const TRect H = TB->GetRightHandleRect();
  EXPECT_GE(Count(TB, H, HandleColor), H.Width() * H.Height() / 2) << "the right handle is not seen in the window";
  g_object_unref(Shot);
  ClickAt(RealPoint(TB, {(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2}));
  EXPECT_TRUE(PumpUntil([&] { return !Log.empty(); }));
  EXPECT_EQ(Log, std::vector<std::string>{"handle"});
  TB->HideOptionWindow();
}

}  // namespace
