// The menu engine: the menu bar in the form's non-client area, drop-downs, cascades and context
// menus as popup windows of our own, measuring and drawing items (owner-drawn or in the
// framework's plain look), mouse and keyboard handling, and shortcut dispatch.
//
// Input reaches the engine through a message hook on retrieval: while a menu is active every
// key and mouse message is taken over; otherwise shortcuts, Alt, F10, Alt+letter and clicks on
// a menu bar are picked out. The work itself runs when the rewritten message is dispatched to
// the engine's own window, never inside the retrieval.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "platform/core/Colors.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Menus.h"
#include "platform/windows/Backend.h"
#include "platform/windows/NestedLoop.h"

// Run by the loop in TrackPopupMenu when no message is waiting, before that loop goes to sleep. It
// may close the menu or queue messages, which the loop checks for afterwards. An exception from it
// ends the menu and leaves TrackPopupMenu.
std::function<void()> MenuIdleHandler;

namespace {

// These three messages carry a serial number in wParam, the key of a TDeferred in
// TEngine::Deferred. EngineProc ignores a message whose serial is not found there.
constexpr UINT WM_MENU_INPUT = WM_APP + 0x3F10;  // a retrieved input message, taken over
constexpr UINT WM_MENU_CLICK = WM_APP + 0x3F11;  // run an item's click
constexpr UINT WM_MENU_ENTER = WM_APP + 0x3F12;  // select (and maybe open) a bar item

bool AnimationSetting = true;

// One open popup. Items and Rects run in parallel and Selected indexes both, with -1 for no
// selection. Items is a snapshot taken when the popup opened and does not own its pointers, so
// ItemRemoved has to close the menu before a shown item goes away.
struct TPopupLevel {
  HWND Wnd = nullptr;
  TMenuItem* Parent = nullptr;
  std::vector<TMenuItem*> Items;  // visible children
  std::vector<TRect> Rects;       // client coordinates
  int Selected = -1;
};

// Worked out anew where it is needed rather than stored, so an index into it counts the visible
// items at that moment. The rectangles start from the window's top left corner, not the client
// area's, because the bar lies outside the client area.
struct TBarLayout {
  std::vector<TMenuItem*> Items;
  std::vector<TRect> Rects;  // window coordinates
};

// What a rewritten message stands for. Msg is the message as retrieved; Item belongs to
// WM_MENU_CLICK; Wnd, Index and Open belong to WM_MENU_ENTER, where Open tells whether the bar
// item is activated or merely highlighted.
struct TDeferred {
  TMsg Msg;
  TMenuItem* Item = nullptr;
  HWND Wnd = nullptr;
  int Index = -1;
  bool Open = false;
};

struct TEngine {
  HWND MsgWnd = nullptr;
  // Also stored in the user data of MsgWnd. A handle value can be given out again after a reset,
  // so EnsureEngine compares this number to tell its own window from a later one with the same
  // handle.
  intptr_t Cookie = 0;
  HHOOK Hook = nullptr;
  // Items between ItemCreated and ItemDestroyed. A pointer kept across a handler or a queued
  // message is looked up here before use, which tells whether the item still exists without
  // touching it.
  std::unordered_set<TMenuItem*> LiveItems;
  std::map<WPARAM, TDeferred> Deferred;
  WPARAM NextSerial = 1;
  // True while a shortcut is looked up inside the hook. PostItemClick then stores the item in
  // HookClick instead of running its click, and FilterIdle turns it into a WM_MENU_CLICK.
  bool InHook = false;
  TMenuItem* HookClick = nullptr;

  bool Active = false;
  TMenu* Menu = nullptr;
  // Set while a menu bar is in use and null for a context menu, so the input code tests it to tell
  // the two apart.
  HWND BarWnd = nullptr;
  // BarSel can be set while BarOpen is false: the bar is then entered with an item highlighted and
  // no drop-down showing. The arrow keys and the mouse keep to whichever of the two states they
  // find.
  int BarSel = -1;
  bool BarOpen = false;
  // Ordered from the outermost popup to the deepest. The first one holds the mouse capture, the
  // last one receives the keys.
  std::vector<TPopupLevel> Popups;
  // Alt went down without Shift or Ctrl and no other key or mouse press has cancelled it yet; its
  // release then enters the bar.
  bool AltPending = false;
  HWND HotWnd = nullptr;
  int HotIndex = -1;

  // The canvas and window of the item being drawn or measured right now, which is how
  // WindowFromMenuCanvas can answer an owner-draw handler.
  TCanvas* PaintCanvas = nullptr;
  HWND PaintWnd = nullptr;

  // The menu opened under a pressed mouse button, at this point: the release of that press
  // chooses nothing where it stays there (see MouseUp).
  bool OpeningPress = false;
  TPoint OpeningPt;
};

// A function-local static is built on the first call, so a menu item created during static
// initialisation can register itself whatever order the globals are set up in.
TEngine& E() {
  static TEngine X;
  return X;
}

TCanvas& MeasureCanvas() {
  static TCanvas C;
  return C;
}

TFont* MenuFont() { return Screen ? Screen->GetMenuFont() : nullptr; }

// Puts the canvas back to the plain menu look, so a bold font or a colour left by one item does
// not carry over to the next. Without a menu font the canvas keeps the font it has.
void PrepareCanvas(TCanvas* C) {
  if (TFont* F = MenuFont()) C->GetFont()->Assign(F);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(clMenu);
  C->GetPen()->SetColor(clMenuText);
}

// Called from catch blocks, while the exception is still current. Without an Application the
// exception is dropped.
void HandleError() {
  if (Application) Application->HandleCurrentException(Application);
}

// ---- Forms and their bars ----

TCustomForm* FormOfWindow(HWND W) {
  if (!W || !IsWindow(W)) return nullptr;
  auto* F = dynamic_cast<TCustomForm*>(FindControl(W));
  // A form placed inside another control is turned down, so its menu is not treated as a bar of
  // that window.
  return F && !F->GetParent() ? F : nullptr;
}

TMainMenu* BarMenuOf(HWND W) {
  TCustomForm* F = FormOfWindow(W);
  return F ? F->GetMenu() : nullptr;
}

// Positions in the result are the indices used for bar and popup items throughout the engine. They
// differ from the parent's own indices once an item is hidden: of A, hidden B and C, item C has
// index 1 here.
std::vector<TMenuItem*> VisibleChildren(TMenuItem* Parent) {
  std::vector<TMenuItem*> R;
  if (!Parent) return R;
  for (int i = 0; i < Parent->GetCount(); ++i)
    if (Parent->GetItems(i)->GetVisible()) R.push_back(Parent->GetItems(i));
  return R;
}

TSize TextSize(TCanvas* C, const std::string& Text) {
  TRect R{0, 0, 0, 0};
  // An empty caption is measured as a space, so the item still gets the height of a text line.
  DrawText(C, Text.empty() ? std::string(" ") : Text, R, DT_CALCRECT | DT_SINGLELINE);
  return {R.Width(), R.Height()};
}

// The width of the column for images and check marks: 24 without an image list or with images up
// to 16 wide, 40 with images 32 wide. DefaultSize and DrawItemDefault both use it, so measured and
// drawn text positions agree.
int GutterWidth(TMenuItem* Item) {
  TCustomImageList* IL = Item->GetImageList();
  return std::max(16, IL ? IL->GetWidth() : 0) + 8;
}

// The height of a plain item, one line of the menu font with its margins: the system's menu-item
// height (SM_CYMENU), so that room reckoned by it is the room the items take. Measured on a
// canvas of its own, once per menu font.
int PlainItemHeight() {
  TFont* F = MenuFont();
  if (!F) return DefaultMenuItemHeight;
  // Separate from MeasureCanvas, because the system height can be asked for while that canvas is
  // in use for measuring an item, and its font must not change then.
  static TCanvas C;
  static std::string Name;
  static int Height = 0, Measured = DefaultMenuItemHeight;
  static TFontStyles Style;
  if (F->GetName() != Name || F->GetHeight() != Height || F->GetStyle() != Style) {
    Name = F->GetName();
    Height = F->GetHeight();
    Style = F->GetStyle();
    C.GetFont()->Assign(F);
    Measured = std::max(DefaultMenuItemHeight, TextSize(&C, " ").cy + 6);
  }
  return Measured;
}

// The framework's own size of an item: the starting values of a measure call and the size of an
// item that is not owner-drawn.
void DefaultSize(TMenuItem* Item, bool TopLevel, TCanvas* C, int& Width, int& Height) {
  int MenuHeight = GetSystemMetrics(SM_CYMENU);
  // Set before the text is measured, since DrawItemDefault draws a default item in bold and bold
  // text is usually wider. The style stays on the canvas, so the caller has to prepare it again
  // for other use.
  if (Item->GetDefault()) C->GetFont()->SetStyle(C->GetFont()->GetStyle() + TFontStyles{fsBold});
  TSize T = TextSize(C, Item->GetCaption());
  if (TopLevel) {
    Width = T.cx + 12;
    Height = std::max(MenuHeight, T.cy + 4);
    return;
  }
  if (Item->IsLine()) {
    // A separator asks for no width, so it does not widen its column; OpenLevel later stretches
    // its rectangle to the width of the column.
    Width = 0;
    Height = MenuHeight / 2;
    return;
  }
  TCustomImageList* IL = Item->GetImageList();
  // With a gutter of 24 and a caption 50 wide this gives 24 + 4 + 50 + 20 = 98, and a shortcut
  // text 40 wide raises it to 162. The last 20 are the right margin in which DrawItemDefault puts
  // the submenu arrow, so a change here needs the same change there.
  Width = GutterWidth(Item) + 4 + T.cx + 20;
  if (Item->GetShortCut()) Width += 24 + TextSize(C, ShortCutToText(Item->GetShortCut())).cx;
  Height = std::max({MenuHeight, T.cy + 6, IL ? IL->GetHeight() + 4 : 0});
}

// Starts from the framework's size and lets an owner-drawn item change it. The canvas is prepared
// a second time before the handler, which drops the bold style DefaultSize may have set. If the
// handler throws, the values reached so far are used; negative sizes become 0.
TSize MeasureItem(TMenuItem* Item, bool TopLevel, HWND Wnd) {
  TCanvas* C = &MeasureCanvas();
  PrepareCanvas(C);
  int W = 0, H = 0;
  DefaultSize(Item, TopLevel, C, W, H);
  if (Item->IsOwnerDraw()) {
    PrepareCanvas(C);
    // Saved and put back rather than cleared, because measuring can happen while another item is
    // being drawn.
    TCanvas* OldC = E().PaintCanvas;
    HWND OldW = E().PaintWnd;
    E().PaintCanvas = C;
    E().PaintWnd = Wnd;
    try {
      Item->MeasureItem(C, W, H);
    } catch (...) {
      HandleError();
    }
    E().PaintCanvas = OldC;
    E().PaintWnd = OldW;
  }
  return {std::max(0, W), std::max(0, H)};
}

// Items of a bar of the given width at (Left, Top), wrapped into rows when they do not fit.
TBarLayout LayoutBar(TMainMenu* Menu, HWND Wnd, int Left, int Top, int Width, int* Height = nullptr) {
  TBarLayout L;
  if (Height) *Height = 0;
  if (!Menu) return L;
  L.Items = VisibleChildren(Menu->GetItems());
  std::vector<TSize> Sizes;
  for (TMenuItem* I : L.Items) Sizes.push_back(MeasureItem(I, true, Wnd));
  L.Rects.resize(L.Items.size());
  int Y = Top;
  size_t i = 0;
  while (i < L.Items.size()) {
    size_t First = i;
    int X = Left, RowH = 0;
    // The first item of a row is taken even when it is wider than the bar; otherwise the outer
    // loop would not advance. In a bar 120 wide, items of 60, 50 and 40 give a first row of 60 and
    // 50, since 110 + 40 exceeds 120, and the third item starts the second row.
    while (i < L.Items.size() && (i == First || X + Sizes[i].cx <= Left + Width)) {
      L.Rects[i] = Bounds(X, Y, Sizes[i].cx, 0);
      X += Sizes[i].cx;
      RowH = std::max(RowH, Sizes[i].cy);
      ++i;
    }
    // The bottom edges wait until the row is complete, because the tallest item decides the height
    // of its row.
    for (size_t k = First; k < i; ++k) L.Rects[k].Bottom = Y + RowH;
    Y += RowH;
  }
  if (Height) *Height = Y - Top;
  return L;
}

// A bar rectangle without width gives an empty layout, so hit tests and index lookups find nothing
// for a window that shows no bar.
TBarLayout BarLayoutOf(HWND W) {
  TRect Bar = GetMenuBarRect(W);
  if (Bar.Width() <= 0) return {};
  return LayoutBar(BarMenuOf(W), W, Bar.Left, Bar.Top, Bar.Width());
}

// Returns the index of the bar item under a screen point, or -1. The parameter hides the global
// Screen here. Right and bottom edges do not belong to an item, so a point on the border of two
// neighbours hits the one that starts there.
int BarHitTest(HWND W, TPoint Screen) {
  if (!W || !IsWindow(W)) return -1;
  TRect WR;
  GetWindowRect(W, &WR);
  TPoint P{Screen.X - WR.Left, Screen.Y - WR.Top};
  TBarLayout L = BarLayoutOf(W);
  for (size_t i = 0; i < L.Rects.size(); ++i) {
    const TRect& R = L.Rects[i];
    if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return static_cast<int>(i);
  }
  return -1;
}

TOwnerDrawState ItemState(TMenuItem* Item, bool Selected, bool Hot) {
  TOwnerDrawState S;
  if (Selected) S.Include(odSelected);
  if (Hot) S.Include(odHotLight);
  if (!Item->GetEnabled()) {
    S.Include(odDisabled);
    S.Include(odGrayed);
  }
  if (Item->GetChecked()) S.Include(odChecked);
  if (Item->GetDefault()) S.Include(odDefault);
  return S;
}

// Draws one item between SaveDC and RestoreDC, so a handler's changes to the canvas do not reach
// the next item. Exceptions are caught here so that one item that fails to draw does not stop the
// rest of the paint.
void DrawOne(TMenuItem* Item, HDC DC, HWND Wnd, const TRect& R, TOwnerDrawState State, bool TopLevel) {
  int Saved = SaveDC(DC);
  PrepareCanvas(DC);
  E().PaintCanvas = DC;
  E().PaintWnd = Wnd;
  try {
    if (Item->IsOwnerDraw()) Item->AdvancedDrawItem(DC, R, State, TopLevel);
    else menu_detail::DrawItemDefault(Item, DC, R, State, TopLevel);
  } catch (...) {
    HandleError();
  }
  E().PaintCanvas = nullptr;
  E().PaintWnd = nullptr;
  RestoreDC(DC, Saved);
}

void PaintBar(HWND W, HDC DC, const TRect& Bar) {
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(clMenuBar);
  DC->FillRect(Bar);
  // The same layout routine serves drawing and BarHitTest, which keeps the drawn items and the
  // places that react to the mouse in step.
  TBarLayout L = LayoutBar(BarMenuOf(W), W, Bar.Left, Bar.Top, Bar.Width());
  TEngine& S = E();
  for (size_t i = 0; i < L.Items.size(); ++i) {
    int I = static_cast<int>(i);
    bool Mine = S.Active && S.BarWnd == W && S.BarSel == I;
    bool Selected = Mine && S.BarOpen;
    // An item looks hot in two cases: the bar has been entered but nothing is dropped down, or no
    // menu is active and the pointer rests on it. An open item is drawn as selected instead.
    bool Hot = (Mine && !S.BarOpen) || (!S.Active && S.HotWnd == W && S.HotIndex == I);
    DrawOne(L.Items[i], DC, W, L.Rects[i], ItemState(L.Items[i], Selected, Hot), true);
  }
}

// A height of 0 means there is no bar: no main menu, or none of its items visible. FilterIdle uses
// this as a test for a bar and passes a width of 1 << 20, which is 1048576 pixels, wide enough to
// keep the items from wrapping.
int BarHeight(HWND W, int Width) {
  TMainMenu* M = BarMenuOf(W);
  if (!M || VisibleChildren(M->GetItems()).empty()) return 0;
  menu_detail::EnsureEngine();
  int H = 0;
  LayoutBar(M, W, 0, 0, Width, &H);
  return H;
}

void RedrawBar(HWND W) {
  if (W && IsWindow(W)) DrawMenuBar(W);
}

// ---- Popup windows ----

TPopupLevel* LevelOf(HWND W) {
  // The result points into the Popups vector and is good only until a level is opened or closed.
  // Look it up again after running any handler, as PaintPopup does.
  for (TPopupLevel& L : E().Popups)
    if (L.Wnd == W) return &L;
  return nullptr;
}

void PaintPopupFrame(HWND W) {
  HDC DC = GetWindowDC(W);
  if (!DC) return;
  TRect WR;
  GetWindowRect(W, &WR);
  TRect R = Bounds(0, 0, WR.Width(), WR.Height());
  // BF_ADJUST shrinks R by the edge just drawn, so the frame drawn next lies directly inside it.
  DrawEdge(DC, R, EDGE_RAISED, BF_RECT | BF_ADJUST);
  DC->GetBrush()->SetColor(clMenu);
  DC->FrameRect(R);
  ReleaseDC(W, DC);
}

void PaintPopup(HWND W, HDC DC, const TRect& Clip) {
  TPopupLevel* L = LevelOf(W);
  if (!L) return;
  // A paint with no part named, sent rather than asked for, paints every item.
  bool All = Clip.Width() <= 0 || Clip.Height() <= 0;
  // Items lie in columns left to right, each from the top down: the items the part meets are
  // found by halving within each column, so a key that repaints two items of a long menu does
  // not look at all of them.
  size_t i = 0;
  while (i < L->Items.size()) {
    const std::vector<TRect>& Rs = L->Rects;
    int Left = Rs[i].Left;
    // The end of the current column. The rectangles are sorted by Left, so with 30 items at 0 and
    // the rest at 120, starting from item 0 gives 30. A layout that broke this order would break
    // the search.
    size_t End = static_cast<size_t>(std::partition_point(Rs.begin() + static_cast<std::ptrdiff_t>(i), Rs.end(),
                                                          [Left](const TRect& R) { return R.Left <= Left; }) - Rs.begin());
    if (!All && (Rs[i].Right <= Clip.Left || Rs[i].Left >= Clip.Right)) {
      i = End;
      continue;
    }
    // The first item of the column that reaches below the top of the clip; the loop that follows
    // stops at the first item starting at or under its bottom.
    size_t k = All ? i : static_cast<size_t>(std::partition_point(Rs.begin() + static_cast<std::ptrdiff_t>(i),
                                                                  Rs.begin() + static_cast<std::ptrdiff_t>(End),
                                                                  [&Clip](const TRect& R) { return R.Bottom <= Clip.Top; }) - Rs.begin());
    for (; k < End; ++k) {
      if (!All && L->Rects[k].Top >= Clip.Bottom) break;
      TMenuItem* Item = L->Items[k];
      DrawOne(Item, DC, W, L->Rects[k], ItemState(Item, static_cast<int>(k) == L->Selected, false), false);
      // Painting may run a handler that changes the menu; stop when this level went away.
      L = LevelOf(W);
      if (!L || End > L->Items.size()) return;
    }
    i = End;
  }
}

void EndActive();

// Handles the look of a popup and keeps it from being activated. Keys and mouse messages have no
// case here, because the hook takes them over while a menu is active and EngineProc handles them.
LRESULT PopupProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  switch (Msg) {
    // A modal window comes up: the menu closes without choosing, and the input is the window's.
    case WM_CANCELMODE: EndActive(); return 0;
    // Leaves a border of MenuPopupFrame on each side, matching the two frames OpenLevel adds to
    // the window size, so the client area comes out exactly as large as the laid-out items. The
    // rectangle comes first in both forms of the message, so one cast serves both.
    case WM_NCCALCSIZE:
      if (LP) {
        auto* R = reinterpret_cast<TRect*>(LP);
        R->Left += MenuPopupFrame;
        R->Top += MenuPopupFrame;
        R->Right -= MenuPopupFrame;
        R->Bottom -= MenuPopupFrame;
      }
      return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCPAINT: PaintPopupFrame(W); return 0;
    case WM_ERASEBKGND: {
      auto* DC = reinterpret_cast<HDC>(WP);
      if (!DC) return 0;
      TRect C;
      GetClientRect(W, &C);
      DC->GetBrush()->SetStyle(bsSolid);
      DC->GetBrush()->SetColor(clMenu);
      DC->FillRect(C);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(W, &PS);
      if (DC) PaintPopup(W, DC, PS.rcPaint);
      EndPaint(W, &PS);
      return 0;
    }
    // The form keeps its activation and focus while its menu is used.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(W, Msg, WP, LP);
  }
}

// A drop-down under a bar item, a submenu beside its parent popup, and a context menu at a point.
enum TPlacement { plBelow, plRight, plPoint };

// A popup of W x H at Left, Top that covers Exclude (the button or bar item it belongs to) moves
// the least way that takes it clear of it, below, above, right or left of it, on the work area;
// where none of these has room it stays.
void KeepClearOf(const TRect& Exclude, const TRect& Area, int W, int H, int& Left, int& Top) {
  const TRect& E = Exclude;
  auto Covers = [&](int L, int T) { return L < E.Right && L + W > E.Left && T < E.Bottom && T + H > E.Top; };
  // An empty Exclude means there is nothing to keep clear of; that is also the default OpenLevel
  // passes on. The local E hides the engine accessor in this function.
  if (E.Right <= E.Left || E.Bottom <= E.Top || !Covers(Left, Top)) return;
  auto ClampX = [&](int L) { return std::max(Area.Left, std::min(L, Area.Right - W)); };
  auto ClampY = [&](int T) { return std::max(Area.Top, std::min(T, Area.Bottom - H)); };
  // Take an Exclude from (100, 50) to (180, 74), a work area starting at (0, 0) and a popup of 120
  // x 200 at (100, 50). Below is (100, 74), a move of 24; right is (180, 50), a move of 80; above
  // and left fall off the area. The popup goes below.
  const TPoint Sides[] = {{ClampX(Left), E.Bottom}, {ClampX(Left), E.Top - H}, {E.Right, ClampY(Top)}, {E.Left - W, ClampY(Top)}};
  const TPoint* Best = nullptr;
  int BestMove = 0;
  for (const TPoint& P : Sides) {
    if (P.X < Area.Left || P.X + W > Area.Right || P.Y < Area.Top || P.Y + H > Area.Bottom || Covers(P.X, P.Y)) continue;
    const int Move = std::abs(P.X - Left) + std::abs(P.Y - Top);
    // The strict comparison keeps the earlier candidate on a tie, so below is preferred to above,
    // and right to left.
    if (!Best || Move < BestMove) Best = &P, BestMove = Move;
  }
  if (Best) Left = Best->X, Top = Best->Y;
}

// Lays out the visible children of Parent in columns (a Break starts a new one) and opens a
// popup window for them placed against Anchor (screen coordinates), kept on the work area of the
// anchor's monitor and clear of Exclude (a bar item is its own).
bool OpenLevel(TMenuItem* Parent, TRect Anchor, TPlacement How, TPopupAlignment Align, bool SelectFirst,
               TRect Exclude = TRect{}) {
  TEngine& S = E();
  TPopupLevel L;
  L.Parent = Parent;
  L.Items = VisibleChildren(Parent);
  if (L.Items.empty()) return false;
  // The popup window is owned by the form with the bar, else by the top window of the control the
  // context menu belongs to, else by the main form.
  HWND Owner = S.BarWnd;
  if (!Owner && S.Menu) {
    if (auto* C = dynamic_cast<TWinControl*>(dynamic_cast<TPopupMenu*>(S.Menu) ? static_cast<TPopupMenu*>(S.Menu)->GetPopupComponent() : nullptr))
      Owner = C->HandleAllocated() ? GetAncestorRoot(C->GetHandle()) : nullptr;
    if (!Owner && Application && Application->GetMainForm() && Application->GetMainForm()->HandleAllocated())
      Owner = Application->GetMainForm()->GetHandle();
  }
  std::vector<TSize> Sizes;
  for (TMenuItem* I : L.Items) Sizes.push_back(MeasureItem(I, false, nullptr));
  // Columns.
  L.Rects.resize(L.Items.size());
  int X = 0, ClientW = 0, ClientH = 0;
  size_t i = 0;
  while (i < L.Items.size()) {
    size_t First = i;
    int Y = 0, ColW = 0;
    // A Break on the first item of a column has no further effect, as that item starts a column
    // anyway.
    while (i < L.Items.size() && (i == First || L.Items[i]->GetBreak() == mbNone)) {
      L.Rects[i] = Bounds(X, Y, 0, Sizes[i].cy);
      Y += Sizes[i].cy;
      ColW = std::max(ColW, Sizes[i].cx);
      ++i;
    }
    // Stretched to the widest item of the column, so highlight and hit area cover the full column
    // width. PaintPopup also relies on the items of one column sharing the same edges.
    for (size_t k = First; k < i; ++k) L.Rects[k].Right = X + ColW;
    X += ColW;
    ClientW = X;
    ClientH = std::max(ClientH, Y);
  }
  int WinW = ClientW + 2 * MenuPopupFrame, WinH = ClientH + 2 * MenuPopupFrame;
  // On the monitor of the anchor (a bar item, the item of a submenu, the point).
  const TRect Area = MonitorOfRect(Anchor).WorkArea;
  int Left = 0, Top = 0;
  switch (How) {
    case plBelow:
      Left = Anchor.Left;
      Top = Anchor.Bottom;
      // Flips above the bar item only when the popup fits there as a whole; otherwise it stays
      // below and the clamping further down moves it onto the work area.
      if (Top + WinH > Area.Bottom && Anchor.Top - WinH >= Area.Top) Top = Anchor.Top - WinH;
      break;
    case plRight:
      Left = Anchor.Right;
      Top = Anchor.Top - MenuPopupFrame;
      if (Left + WinW > Area.Right) Left = Anchor.Left - WinW;
      break;
    case plPoint:
      Left = Anchor.Left;
      if (Align == paRight) Left -= WinW;
      else if (Align == paCenter) Left -= WinW / 2;
      Top = Anchor.Top;
      if (Left + WinW > Area.Right) Left = Anchor.Left - WinW;
      if (Top + WinH > Area.Bottom) Top = Anchor.Top - WinH;
      break;
  }
  // The maximum is applied last, so a popup larger than the work area keeps its top left corner
  // visible. On an area from 0 to 1000 a popup 1200 wide gets min(Left, -200), and the maximum
  // brings that back to 0.
  Left = std::max(Area.Left, std::min(Left, Area.Right - WinW));
  Top = std::max(Area.Top, std::min(Top, Area.Bottom - WinH));
  KeepClearOf(How == plBelow ? Anchor : Exclude, Area, WinW, WinH, Left, Top);
  TCreateWindowParams P;
  P.ClassName = "TMenuPopupWindow";
  P.Style = WS_POPUP;
  P.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  P.ClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
  P.X = Left;
  P.Y = Top;
  P.Width = WinW;
  P.Height = WinH;
  P.Parent = Owner;
  P.WndProc = PopupProc;
  L.Wnd = CreateWindowEx(P);
  if (!L.Wnd) return false;
  // Separators are passed over, but a disabled item can be selected, the same as with the arrow
  // keys.
  if (SelectFirst)
    for (size_t k = 0; k < L.Items.size(); ++k)
      if (!L.Items[k]->IsLine()) {
        L.Selected = static_cast<int>(k);
        break;
      }
  if (S.Popups.empty()) {
    S.OpeningPress = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
    GetCursorPos(&S.OpeningPt);
  }
  // The level is stored before the window is shown, because painting finds its items through
  // LevelOf and draws nothing for an unknown window. Growing the vector can move the levels, so a
  // reference to one held by a caller is no longer valid after this.
  S.Popups.push_back(L);
  ShowWindow(L.Wnd, SW_SHOWNOACTIVATE);
  // The menu owns the pointer while it is open (a native pointer grab under a display).
  if (S.Popups.size() == 1) SetCapture(L.Wnd);
  if (L.Selected >= 0 && Application) Application->SetHint(GetLongHint(L.Items[static_cast<size_t>(L.Selected)]->GetHint()));
  return true;
}

// Level is the number of popups to keep: with three open, 1 closes the two deepest. A level leaves
// the vector before its window is destroyed, so messages sent during the destruction no longer
// find it.
void CloseLevelsFrom(size_t Level) {
  TEngine& S = E();
  while (S.Popups.size() > Level) {
    HWND W = S.Popups.back().Wnd;
    S.Popups.pop_back();
    if (GetCapture() == W) ReleaseCapture();
    if (IsWindow(W)) DestroyWindow(W);
  }
  // Closing a submenu must leave the mouse capture with the outermost popup, as long as one is
  // open.
  if (!S.Popups.empty() && GetCapture() != S.Popups.front().Wnd) SetCapture(S.Popups.front().Wnd);
}

// The parent's OnClick runs before its popup opens (it may rebuild the items), and actions
// update the children.
void InitPopup(TMenuItem* Parent) {
  try {
    // The root item of a menu has no parent and its OnClick is not run here. The loop below reads
    // the count again on each pass, since an action may change the items.
    if (Parent->GetParent() && Parent->OnClick) Parent->OnClick(Parent);
    for (int i = 0; i < Parent->GetCount(); ++i) Parent->GetItems(i)->InitiateAction();
  } catch (...) {
    HandleError();
  }
}

// Modal-loop filters (WH_MSGFILTER, MSGF_MENU) hear of every selection and of the close.
void NotifyMenuSelect(HWND W, TMenuItem* Item) {
  TMsg M{};
  M.hwnd = W;
  M.message = WM_MENUSELECT;
  if (Item && Item->GetParent()) {
    const bool Popup = Item->GetCount() > 0;
    // An item with a submenu is reported by its position in its parent, another one by its command
    // number, the convention of WM_MENUSELECT.
    const int Id = Popup ? Item->GetParent()->IndexOf(Item) : Item->GetCommand();
    M.wParam = MakeWParam(Id, static_cast<int>(MF_HILITE | (Popup ? static_cast<UINT>(MF_POPUP) : 0u)));
    M.lParam = reinterpret_cast<LPARAM>(Item->GetParent()->GetHandle());
  } else {
    // Flags of 0xFFFF together with no menu handle tell a filter that the menu has closed.
    M.wParam = MakeWParam(0, 0xFFFF);
  }
  CallMsgFilter(&M, MSGF_MENU);
}

// Does nothing when no menu is active, so callers need not check first. The window of the bar is
// remembered and the state cleared before the redraw; otherwise the bar would be painted with its
// item still highlighted.
void EndActive() {
  TEngine& S = E();
  if (!S.Active) return;
  CloseLevelsFrom(0);
  HWND Bar = S.BarWnd;
  S.Active = false;
  S.Menu = nullptr;
  S.BarWnd = nullptr;
  S.BarSel = -1;
  S.BarOpen = false;
  RedrawBar(Bar);
  if (Application) Application->SetHint("");
  NotifyMenuSelect(nullptr, nullptr);
}

// Ends a running menu, drops the hot item and sets the new state, but opens nothing: the caller
// goes on to select a bar item or open a popup.
void BeginActive(TMenu* M, HWND Bar) {
  TEngine& S = E();
  if (S.Active) EndActive();
  if (S.HotWnd) {
    HWND H = S.HotWnd;
    S.HotWnd = nullptr;
    S.HotIndex = -1;
    RedrawBar(H);
  }
  S.Active = true;
  S.Menu = M;
  S.BarWnd = Bar;
  S.BarSel = -1;
  S.BarOpen = false;
}

// Moves the highlight within one popup, -1 clearing it, and opens no submenu. Selecting the same
// item again returns early, so a mouse moving inside an item causes no repaint or notification.
void Select(size_t Level, int Index) {
  TEngine& S = E();
  if (Level >= S.Popups.size()) return;
  TPopupLevel& L = S.Popups[Level];
  if (L.Selected == Index) return;
  // Only the item losing the highlight and the one taking it change.
  for (int I : {L.Selected, Index})
    if (I >= 0 && static_cast<size_t>(I) < L.Rects.size()) InvalidateRect(L.Wnd, &L.Rects[static_cast<size_t>(I)], true);
  L.Selected = Index;
  if (Application)
    Application->SetHint(Index >= 0 ? GetLongHint(L.Items[static_cast<size_t>(Index)]->GetHint()) : std::string());
  // Kept last: a filter runs outside code that may close the menu, and L refers to an element of
  // Popups that would then be gone.
  if (Index >= 0) NotifyMenuSelect(L.Wnd, L.Items[static_cast<size_t>(Index)]);
}

// A message of the popup's modal loop offered to the filters first; true when one took it. Input
// is offered as it was retrieved, and a filter may change it.
bool FilteredInMenuLoop(TMsg& Msg) {
  TEngine& S = E();
  if (Msg.hwnd == S.MsgWnd && Msg.message == WM_MENU_INPUT) {
    auto It = S.Deferred.find(Msg.wParam);
    if (It == S.Deferred.end()) return false;
    TMsg Original = It->second.Msg;
    if (!CallMsgFilter(&Original, MSGF_MENU)) {
      // Looked up again, because the filter may have run code that removed the entry. The filter
      // worked on a copy, and its changes are put back so that HandleInput sees them.
      It = S.Deferred.find(Msg.wParam);
      if (It != S.Deferred.end()) It->second.Msg = Original;
      return false;
    }
    // The rewritten message will not be dispatched, so its entry has to be removed here or it
    // would stay in the map.
    S.Deferred.erase(Msg.wParam);
    return true;
  }
  return CallMsgFilter(&Msg, MSGF_MENU);
}

bool OpenSubmenu(size_t Level, int Index, bool SelectFirst) {
  TEngine& S = E();
  // Deeper popups close even when the item turns out to have no submenu or to be disabled.
  CloseLevelsFrom(Level + 1);
  if (Level >= S.Popups.size() || Index < 0) return false;
  TPopupLevel& L = S.Popups[Level];
  TMenuItem* Item = L.Items[static_cast<size_t>(Index)];
  if (!Item->GetEnabled() || Item->GetCount() == 0) return false;
  // Window and rectangle are copied because InitPopup runs handlers that may close or reopen
  // popups and leave L dangling. LevelOf then tells whether the parent popup is still there.
  HWND W = L.Wnd;
  TRect R = L.Rects[static_cast<size_t>(Index)];
  InitPopup(Item);
  if (!LevelOf(W)) return false;
  TPoint TL = R.TopLeft(), BR = R.BottomRight();
  ClientToScreen(W, &TL);
  ClientToScreen(W, &BR);
  TRect WR;
  GetWindowRect(W, &WR);
  // The right edge is drawn in by one frame, so the submenu overlaps its parent's border. For a
  // parent from 100 to 260 and a frame of 3 it would open at 257.
  return OpenLevel(Item, TRect{WR.Left, TL.Y, WR.Right - MenuPopupFrame, BR.Y}, plRight, paLeft, SelectFirst);
}

// The menu is ended before any handler runs, so a click that opens a dialog or another menu starts
// without this one. The popup menu has to be read first, because EndActive clears Menu. An
// exception from OnItemChosen cancels the click.
void Choose(TMenuItem* Item) {
  auto* Popup = dynamic_cast<TPopupMenu*>(E().Menu);
  EndActive();
  if (Popup && Popup->OnItemChosen) {
    try {
      Popup->OnItemChosen(Popup);
    } catch (...) {
      HandleError();
      return;
    }
  }
  // The handler above may have destroyed the item; the click is dropped then.
  if (!E().LiveItems.count(Item)) return;
  try {
    Item->Click();
  } catch (...) {
    HandleError();
  }
}

// Closes what is open, then selects and drops down the bar item. BarOpen becomes true only if a
// popup really opened, so an item that is disabled or without visible children is left
// highlighted.
void OpenBarItem(int Index, bool SelectFirst) {
  TEngine& S = E();
  CloseLevelsFrom(0);
  HWND W = S.BarWnd;
  TBarLayout L = BarLayoutOf(W);
  if (Index < 0 || Index >= static_cast<int>(L.Items.size())) return;
  S.BarSel = Index;
  S.BarOpen = false;
  TMenuItem* Item = L.Items[static_cast<size_t>(Index)];
  if (Item->GetEnabled() && Item->GetCount() > 0) {
    InitPopup(Item);
    // The handlers run by InitPopup may have ended this menu or started another. The layout is
    // taken again after it, since they may also have changed items or captions.
    if (!S.Active || S.BarWnd != W) return;
    L = BarLayoutOf(W);
    if (Index < static_cast<int>(L.Rects.size())) {
      TRect WR;
      GetWindowRect(W, &WR);
      TRect R = L.Rects[static_cast<size_t>(Index)];
      // From window coordinates to the screen coordinates OpenLevel expects.
      R = {R.Left + WR.Left, R.Top + WR.Top, R.Right + WR.Left, R.Bottom + WR.Top};
      S.BarOpen = OpenLevel(Item, R, plBelow, paLeft, SelectFirst);
    }
  }
  if (Application && !S.BarOpen) Application->SetHint(GetLongHint(Item->GetHint()));
  RedrawBar(W);
}

int BarCount() { return static_cast<int>(BarLayoutOf(E().BarWnd).Items.size()); }

// Gives null for an index out of range, so BarSel can be passed while it is -1.
TMenuItem* BarItem(int Index) {
  TBarLayout L = BarLayoutOf(E().BarWnd);
  return Index >= 0 && Index < static_cast<int>(L.Items.size()) ? L.Items[static_cast<size_t>(Index)] : nullptr;
}

// ---- Input while active ----

bool PopupHit(TPoint Screen, size_t* Level, int* Index) {
  TEngine& S = E();
  // Searched from the deepest popup outwards, so a submenu lying over its parent gets the hit. A
  // point on the frame counts as inside the popup with Index -1; Level and Index are left unset
  // when the result is false.
  for (size_t l = S.Popups.size(); l-- > 0;) {
    TRect WR;
    GetWindowRect(S.Popups[l].Wnd, &WR);
    if (Screen.X < WR.Left || Screen.X >= WR.Right || Screen.Y < WR.Top || Screen.Y >= WR.Bottom) continue;
    *Level = l;
    *Index = -1;
    TPoint P = Screen;
    ScreenToClient(S.Popups[l].Wnd, &P);
    for (size_t i = 0; i < S.Popups[l].Rects.size(); ++i) {
      const TRect& R = S.Popups[l].Rects[i];
      if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) *Index = static_cast<int>(i);
    }
    return true;
  }
  return false;
}

void MouseMove(TPoint Pt) {
  TEngine& S = E();
  size_t L;
  int I;
  if (PopupHit(Pt, &L, &I)) {
    if (I < 0) return;
    TPopupLevel& Lv = S.Popups[L];
    // The submenu of this item is already open; going on would close and reopen it with each mouse
    // move.
    if (Lv.Selected == I && S.Popups.size() > L + 1) return;
    TMenuItem* Item = Lv.Items[static_cast<size_t>(I)];
    // A separator clears the selection, and the branch below closes deeper popups over it.
    Select(L, Item->IsLine() ? -1 : I);
    if (!Item->IsLine() && Item->GetCount() > 0 && Item->GetEnabled()) OpenSubmenu(L, I, false);
    else CloseLevelsFrom(L + 1);
    return;
  }
  if (S.BarWnd) {
    int B = BarHitTest(S.BarWnd, Pt);
    // With a drop-down open, moving along the bar switches to the item under the pointer;
    // otherwise just the highlight follows.
    if (B >= 0 && B != S.BarSel) {
      if (S.BarOpen) OpenBarItem(B, false);
      else {
        S.BarSel = B;
        RedrawBar(S.BarWnd);
      }
    }
  }
}

void MouseDown(TPoint Pt) {
  TEngine& S = E();
  S.OpeningPress = false;
  size_t L;
  int I;
  // A press inside a popup does nothing by itself, as items are chosen on the release. Clearing
  // OpeningPress above lets that release count.
  if (PopupHit(Pt, &L, &I)) return;
  if (S.BarWnd) {
    int B = BarHitTest(S.BarWnd, Pt);
    if (B >= 0) {
      // A second press on the item whose drop-down is open closes the menu.
      if (S.BarOpen && B == S.BarSel) EndActive();
      else OpenBarItem(B, false);
      return;
    }
  }
  // A press outside every menu closes it; the press is used up.
  EndActive();
}

void MouseUp(TPoint Pt, bool Right) {
  TEngine& S = E();
  // The release of the press that opened the menu chooses an item only when the pointer was
  // carried onto it: released where it was pressed, it chooses nothing, whatever the menu
  // came to show under the pointer.
  if (S.OpeningPress) {
    S.OpeningPress = false;
    // With a drag threshold of 4, a release 3 across and 2 down from the opening point chooses
    // nothing; one 5 across is handled as usual.
    if (std::abs(Pt.X - S.OpeningPt.X) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(Pt.Y - S.OpeningPt.Y) <= GetSystemMetrics(SM_CYDRAG))
      return;
  }
  size_t L;
  int I;
  if (PopupHit(Pt, &L, &I)) {
    if (I < 0) return;
    auto* PM = dynamic_cast<TPopupMenu*>(S.Menu);
    if (Right && PM && PM->GetTrackButton() == tbLeftButton) return;
    TMenuItem* Item = S.Popups[L].Items[static_cast<size_t>(I)];
    if (Item->IsLine() || !Item->GetEnabled()) return;
    if (Item->GetCount() > 0) {
      if (S.Popups.size() <= L + 1) OpenSubmenu(L, I, false);
      return;
    }
    Choose(Item);
    return;
  }
  // A bar item without children is merely highlighted by the press, so its click is run here,
  // provided the release lands on the same item.
  if (S.BarWnd && !S.BarOpen) {
    int B = BarHitTest(S.BarWnd, Pt);
    TMenuItem* Item = BarItem(B);
    if (Item && B == S.BarSel && Item->GetEnabled() && Item->GetCount() == 0) Choose(Item);
  }
}

// Steps with wraparound, skipping separators but stopping on disabled items. Among four items,
// down from index 3 gives (3 + 1 + 4) % 4 = 0. With nothing selected it begins at the first or
// last item, by direction. The loop is limited to N steps, so a popup of nothing but separators
// leaves the selection alone.
void MoveSelection(size_t Level, int Dir) {
  TPopupLevel& L = E().Popups[Level];
  int N = static_cast<int>(L.Items.size());
  int I = L.Selected;
  for (int Step = 0; Step < N; ++Step) {
    I = I < 0 ? (Dir > 0 ? 0 : N - 1) : (I + Dir + N) % N;
    if (!L.Items[static_cast<size_t>(I)]->IsLine()) {
      Select(Level, I);
      return;
    }
  }
}

// Moves along the bar with wraparound, from the first of three items leftwards to index 2. An open
// drop-down is replaced by the neighbour's; otherwise just the highlight moves.
void MoveBar(int Dir) {
  TEngine& S = E();
  int N = BarCount();
  if (N == 0) return;
  int I = ((S.BarSel < 0 ? 0 : S.BarSel) + Dir + N) % N;
  if (S.BarOpen) OpenBarItem(I, true);
  else {
    S.BarSel = I;
    if (Application) Application->SetHint(GetLongHint(BarItem(I)->GetHint()));
    RedrawBar(S.BarWnd);
  }
}

void ActivatePopupItem(size_t Level, int I) {
  TEngine& S = E();
  TMenuItem* Item = S.Popups[Level].Items[static_cast<size_t>(I)];
  if (Item->IsLine() || !Item->GetEnabled()) return;
  if (Item->GetCount() > 0) OpenSubmenu(Level, I, true);
  else Choose(Item);
}

void ActivateBarItem(int I) {
  TMenuItem* Item = BarItem(I);
  if (!Item) return;
  // Enabled is not tested here because OpenBarItem does so and then highlights a disabled item
  // without opening it.
  if (Item->GetCount() > 0) OpenBarItem(I, true);
  else if (Item->GetEnabled()) Choose(Item);
}

// Looks for the letter in the deepest open popup, or on the bar when none is open. Characters
// outside ASCII are ignored, and an unmatched one beeps.
void Mnemonic(uint32_t Ch) {
  TEngine& S = E();
  if (Ch == 0 || Ch >= 128) return;
  char C = LoCase(static_cast<char>(Ch));
  if (!S.Popups.empty()) {
    size_t Level = S.Popups.size() - 1;
    TPopupLevel& L = S.Popups[Level];
    std::vector<int> Hits;
    for (size_t i = 0; i < L.Items.size(); ++i)
      if (GetHotkey(L.Items[i]->GetCaption()) == C) Hits.push_back(static_cast<int>(i));
    if (Hits.empty()) {
      MessageBeep();
      return;
    }
    if (Hits.size() == 1) {
      Select(Level, Hits[0]);
      ActivatePopupItem(Level, Hits[0]);
      return;
    }
    // Several items share the letter, so it moves between them without choosing. For hits at 1, 4
    // and 6, a selection at 4 moves to 6, and one at 6 wraps to 1.
    auto Next = std::upper_bound(Hits.begin(), Hits.end(), L.Selected);
    Select(Level, Next == Hits.end() ? Hits.front() : *Next);
    return;
  }
  if (S.BarWnd) {
    TBarLayout BL = BarLayoutOf(S.BarWnd);
    for (size_t i = 0; i < BL.Items.size(); ++i)
      if (GetHotkey(BL.Items[i]->GetCaption()) == C) {
        ActivateBarItem(static_cast<int>(i));
        return;
      }
    MessageBeep();
  }
}

void KeyDown(Word Key, uint32_t Ch) {
  TEngine& S = E();
  size_t N = S.Popups.size();
  switch (Key) {
    case VK_MENU:
    case VK_F10: EndActive(); return;
    case VK_ESCAPE:
      // Escape goes back one step: a submenu closes, then a drop-down leaves the bar entered, then
      // the menu ends. A context menu has no bar to go back to and ends from its first popup.
      if (N > 1) CloseLevelsFrom(N - 1);
      else if (N == 1 && S.BarWnd) {
        CloseLevelsFrom(0);
        S.BarOpen = false;
        RedrawBar(S.BarWnd);
      } else EndActive();
      return;
    case VK_UP:
    case VK_DOWN:
      if (N > 0) MoveSelection(N - 1, Key == VK_DOWN ? 1 : -1);
      else if (S.BarWnd && S.BarSel >= 0) OpenBarItem(S.BarSel, true);
      return;
    case VK_LEFT:
      // In a submenu Left closes it; in the first drop-down it moves to the neighbouring bar item.
      if (N > 1) CloseLevelsFrom(N - 1);
      else if (S.BarWnd) MoveBar(-1);
      return;
    case VK_RIGHT:
      if (N > 0) {
        TPopupLevel& L = S.Popups[N - 1];
        if (L.Selected >= 0) {
          TMenuItem* Item = L.Items[static_cast<size_t>(L.Selected)];
          if (Item->GetEnabled() && Item->GetCount() > 0) {
            OpenSubmenu(N - 1, L.Selected, true);
            return;
          }
        }
      }
      if (S.BarWnd) MoveBar(1);
      return;
    case VK_HOME:
    case VK_END:
      if (N > 0) {
        // Clearing the selection first makes MoveSelection start from the first or the last item.
        Select(N - 1, -1);
        MoveSelection(N - 1, Key == VK_HOME ? 1 : -1);
      }
      return;
    case VK_RETURN:
    case VK_SPACE:
      // In an open popup Space does not act as Enter; it leaves the switch and is tried as a
      // mnemonic below.
      if (Key == VK_SPACE && N > 0) break;
      if (N > 0) {
        if (S.Popups[N - 1].Selected >= 0) ActivatePopupItem(N - 1, S.Popups[N - 1].Selected);
      } else if (S.BarWnd && S.BarSel >= 0) ActivateBarItem(S.BarSel);
      return;
    default: break;
  }
  // Without a usable character the key code is tried instead, which works for digits and letters
  // because their virtual key codes equal their upper-case ASCII codes.
  if (Ch != 0 && Ch != KeyCharDefault) Mnemonic(Ch);
  else if (Key >= '0' && Key <= 'Z') Mnemonic(Key);
}

// Mouse positions come from the message's pt, which is in screen coordinates for client and
// non-client messages alike; HookProc has already taken the message from its target window.
void HandleInput(const TMsg& M) {
  switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyDown(static_cast<Word>(M.wParam), M.charCode); break;
    case WM_CHAR:
    case WM_SYSCHAR: Mnemonic(static_cast<uint32_t>(M.wParam)); break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: MouseMove(M.pt); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: MouseDown(M.pt); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: MouseUp(M.pt, false); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: MouseUp(M.pt, true); break;
    // Other input, such as key releases and the wheel, is used up without effect while a menu is
    // active.
    default: break;
  }
}

// ---- The hook ----

bool IsInput(UINT Msg) {
  return (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST) || (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) ||
         (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONUP) || Msg == WM_CONTEXTMENU;
}

// Rewrites the message in place, so its original window does not receive it. The original is
// copied into D before the fields are overwritten.
void Defer(TMsg& M, UINT As, TDeferred D) {
  TEngine& S = E();
  WPARAM Serial = S.NextSerial++;
  D.Msg = M;
  S.Deferred[Serial] = D;
  M.hwnd = S.MsgWnd;
  M.message = As;
  M.wParam = Serial;
  M.lParam = 0;
}

TCustomForm* FormForKey(HWND W) { return W ? FormOfWindow(GetAncestorRoot(W)) : nullptr; }

// A negative key state means the key is down.
bool NoShiftCtrl() { return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0; }

void ClearHot() {
  TEngine& S = E();
  if (!S.HotWnd) return;
  HWND H = S.HotWnd;
  S.HotWnd = nullptr;
  S.HotIndex = -1;
  RedrawBar(H);
}

// Shortcuts of the popup menus of the focused control and its parents, then of the form's menu.
bool DispatchShortCut(HWND Target, Word Key, TShiftState Shift) {
  TWinControl* C = nullptr;
  // The target may be a window without a control of its own, so the nearest ancestor window that
  // has one is used.
  for (HWND H = Target; H && !C; H = GetParent(H)) C = FindControl(H);
  for (TControl* X = C; X; X = X->GetParent())
    if (X->GetPopupMenu() && X->GetPopupMenu()->IsShortCut(Key, Shift)) return true;
  TCustomForm* F = FormForKey(Target);
  return F && F->GetMenu() && F->GetEnabled() && F->GetMenu()->IsShortCut(Key, Shift);
}

// Looks at messages while no menu is active, still inside the retrieval. It leaves a message as it
// is or turns it into engine work through Defer; item clicks are held back for later.
void FilterIdle(TMsg& M) {
  TEngine& S = E();
  switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto Key = static_cast<Word>(M.wParam);
      if (Key == VK_MENU) {
        S.AltPending = NoShiftCtrl();
        return;
      }
      if (Key == VK_SHIFT || Key == VK_CONTROL) return;
      S.AltPending = false;
      TCustomForm* F = FormForKey(M.hwnd);
      if (Key == VK_F10 && NoShiftCtrl() && F && F->HandleAllocated() && BarHeight(F->GetHandle(), 1 << 20) > 0) {
        // Open is false, so the first bar item is highlighted without dropping down, as with a
        // lone Alt.
        Defer(M, WM_MENU_ENTER, TDeferred{{}, nullptr, F->GetHandle(), 0, false});
        return;
      }
      S.InHook = true;
      S.HookClick = nullptr;
      bool Hit = false;
      try {
        Hit = DispatchShortCut(M.hwnd, Key, KeyDataToShiftState(M.lParam) + GetShiftState());
      } catch (...) {
        // Reset on the way out as well; otherwise later clicks would go on being stored in
        // HookClick instead of run.
        S.InHook = false;
        throw;
      }
      S.InHook = false;
      // The key is replaced by the click, so the focused control does not receive it. Without a
      // recorded item the key goes on unchanged.
      if (Hit && S.HookClick) Defer(M, WM_MENU_CLICK, TDeferred{{}, S.HookClick, nullptr, -1, false});
      S.HookClick = nullptr;
      return;
    }
    case WM_SYSKEYUP:
      if (M.wParam == VK_MENU && S.AltPending) {
        S.AltPending = false;
        TCustomForm* F = FormForKey(M.hwnd);
        if (F && F->HandleAllocated() && BarHeight(F->GetHandle(), 1 << 20) > 0)
          Defer(M, WM_MENU_ENTER, TDeferred{{}, nullptr, F->GetHandle(), 0, false});
        else if (F && F->HandleAllocated() && F->GetEnabled())
          // A form without a menu bar hears of the lone Alt as the system would tell it.
          PostMessage(F->GetHandle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return;
    case WM_SYSCHAR: {
      TCustomForm* F = FormForKey(M.hwnd);
      if (!F || !F->HandleAllocated() || M.wParam >= 128) return;
      HWND W = F->GetHandle();
      TBarLayout L = BarLayoutOf(W);
      char C = LoCase(static_cast<char>(M.wParam));
      // The first bar item with the letter wins. Without a match the message passes on to its
      // window untouched.
      for (size_t i = 0; i < L.Items.size(); ++i)
        if (GetHotkey(L.Items[i]->GetCaption()) == C) {
          Defer(M, WM_MENU_ENTER, TDeferred{{}, nullptr, W, static_cast<int>(i), true});
          return;
        }
      return;
    }
    case WM_NCMOUSEMOVE:
      if (M.wParam == HTMENU) {
        int I = BarHitTest(M.hwnd, M.pt);
        // Repaints only when the pointer has moved to another item, window or off the items.
        if (S.HotWnd != M.hwnd || S.HotIndex != I) {
          ClearHot();
          if (I >= 0) {
            S.HotWnd = M.hwnd;
            S.HotIndex = I;
            RedrawBar(M.hwnd);
          }
        }
        return;
      }
      ClearHot();
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      // Alt with a click is no lone Alt.
      S.AltPending = false;
      return;
    case WM_NCLBUTTONDOWN:
      S.AltPending = false;
      if (M.wParam == HTMENU) {
        int I = BarHitTest(M.hwnd, M.pt);
        // The press itself is replaced, so the window does not act on it. A disabled window, such
        // as one behind a dialog, keeps its bar closed.
        if (I >= 0 && IsWindowEnabled(M.hwnd)) Defer(M, WM_MENU_ENTER, TDeferred{{}, nullptr, M.hwnd, I, true});
      }
      return;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE: ClearHot(); return;
    default: return;
  }
}

// Sees messages as they are retrieved and may change them in place. Messages to the engine's own
// window are let through, or work already deferred would be deferred again.
LRESULT HookProc(int Code, WPARAM W, LPARAM L) {
  TEngine& S = E();
  auto* M = reinterpret_cast<TMsg*>(L);
  if (Code == HC_ACTION && M && M->hwnd != S.MsgWnd) {
    if (S.Active) {
      // An Alt held down as a menu opened is no lone Alt: its release must not enter the bar
      // again once the menu has closed.
      if (IsInput(M->message)) {
        S.AltPending = false;
        // The menu's window no longer takes input (a modal window came up over it): the menu
        // ends, and the input goes where it was routed.
        const HWND Own = !S.Popups.empty() ? S.Popups.front().Wnd : S.BarWnd;
        if (Own && !IsWindowEnabled(GetAncestorRoot(Own))) EndActive();
        else Defer(*M, WM_MENU_INPUT, TDeferred{});
      }
    } else {
      FilterIdle(*M);
    }
  }
  return CallNextHookEx(S.Hook, Code, W, L);
}

LRESULT EngineProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  TEngine& S = E();
  if (Msg != WM_MENU_INPUT && Msg != WM_MENU_CLICK && Msg != WM_MENU_ENTER) return DefWindowProc(W, Msg, WP, LP);
  auto It = S.Deferred.find(WP);
  if (It == S.Deferred.end()) return 0;
  // Copied and removed before it runs, because a handler may start a loop of its own or add
  // further entries.
  TDeferred D = It->second;
  S.Deferred.erase(It);
  try {
    switch (Msg) {
      case WM_MENU_INPUT:
        // Input taken over before the menu closed but dispatched after it is dropped.
        if (S.Active) HandleInput(D.Msg);
        break;
      case WM_MENU_CLICK:
        // The item may have been destroyed between the key press and this dispatch.
        if (S.LiveItems.count(D.Item)) D.Item->Click();
        break;
      case WM_MENU_ENTER: {
        // Read again at this point, since the form may have lost its menu or its window meanwhile.
        TMainMenu* Menu = BarMenuOf(D.Wnd);
        if (!Menu) break;
        BeginActive(Menu, D.Wnd);
        if (D.Open) ActivateBarItem(D.Index);
        else {
          S.BarSel = D.Index;
          if (Application && BarItem(D.Index)) Application->SetHint(GetLongHint(BarItem(D.Index)->GetHint()));
          RedrawBar(D.Wnd);
        }
        break;
      }
      default: break;
    }
  } catch (...) {
    HandleError();
  }
  return 0;
}

// Tells whether an open popup belongs to the item or lists it. Bar items are not searched, as the
// bar layout is not kept between uses.
bool ShowsItem(TMenuItem* Item) {
  for (const TPopupLevel& L : E().Popups) {
    if (L.Parent == Item) return true;
    if (std::find(L.Items.begin(), L.Items.end(), Item) != L.Items.end()) return true;
  }
  return false;
}

}  // namespace

// ---- Between the menu objects and the engine ----

void menu_detail::EnsureEngine() {
  // The handlers are registered once per process, while the state below can be set up again.
  static const bool Installed = [] {
    SetMenuBarHandler(TMenuBarHandler{BarHeight, PaintBar, PlainItemHeight});
    PopupMenuHandler = [](TPopupMenu* M, int X, int Y, TControl* C) {
      if (!M || !M->GetAutoPopup()) return;
      M->SetPopupComponent(C);
      M->Popup(X, Y);
    };
    return true;
  }();
  (void)Installed;
  TEngine& S = E();
  // A reset of the window layer takes our window and hook with it: start again.
  if (S.MsgWnd && IsWindow(S.MsgWnd) && GetWindowLongPtr(S.MsgWnd, GWL_USERDATA) == S.Cookie) return;
  static intptr_t Cookies = 0x4D454E55;
  // The popup levels are dropped without destroying windows, as those belonged to the window layer
  // that was reset. LiveItems is kept, because the menu items outlive the reset.
  S.Popups.clear();
  S.Deferred.clear();
  S.Active = false;
  S.Menu = nullptr;
  S.BarWnd = S.HotWnd = nullptr;
  S.BarSel = S.HotIndex = -1;
  S.BarOpen = S.AltPending = false;
  S.MsgWnd = AllocateHWnd(EngineProc);
  S.Cookie = ++Cookies;
  SetWindowLongPtr(S.MsgWnd, GWL_USERDATA, S.Cookie);
  S.Hook = SetWindowsHookEx(WH_GETMESSAGE, HookProc);
}

void menu_detail::ItemCreated(TMenuItem* Item) { E().LiveItems.insert(Item); }

void menu_detail::ItemDestroyed(TMenuItem* Item) {
  // Taken from the registry first, so a click still queued for this item is dropped.
  E().LiveItems.erase(Item);
  ItemRemoved(Item);
}

// Closes the menu while the popup's pointers to the item are still good.
void menu_detail::ItemRemoved(TMenuItem* Item) {
  if (E().Active && ShowsItem(Item)) EndActive();
}

void menu_detail::MenuDestroyed(TMenu* Menu) {
  TEngine& S = E();
  if (S.Active && S.Menu == Menu) EndActive();
  if (S.HotWnd && BarMenuOf(S.HotWnd) == Menu) {
    S.HotWnd = nullptr;
    S.HotIndex = -1;
  }
}

// Repaints the bars of forms using this menu and the open popups of the active one. Open popups
// keep the items and rectangles they were opened with; new items show the next time the popup
// opens.
void menu_detail::MenuChanged(TMenu* Menu) {
  if (auto* MM = dynamic_cast<TMainMenu*>(Menu)) {
    if (Screen)
      for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* F = Screen->GetForms(i);
        if (F->GetMenu() == MM && F->HandleAllocated() && !F->InState(csDestroying)) DrawMenuBar(F->GetHandle());
      }
  }
  TEngine& S = E();
  if (S.Active && S.Menu == Menu)
    for (const TPopupLevel& L : S.Popups) InvalidateRect(L.Wnd, nullptr, true);
}

void menu_detail::PostItemClick(TMenuItem* Item) {
  TEngine& S = E();
  if (S.InHook) S.HookClick = Item;
  else Item->Click();
}

// Shows a context menu and returns once it has closed, running its own message loop meanwhile. A
// menu without visible items returns at once.
void menu_detail::TrackPopupMenu(TPopupMenu* Menu, int X, int Y, const TRect& Exclude) {
  EnsureEngine();
  TEngine& S = E();
  if (VisibleChildren(Menu->GetItems()).empty()) return;
  BeginActive(Menu, nullptr);
  InitPopup(Menu->GetItems());
  // The actions run by InitPopup may already have ended or replaced the menu, in which case no
  // popup is opened.
  if (!S.Active || S.Menu != Menu ||
      !OpenLevel(Menu->GetItems(), TRect{X, Y, X, Y}, plPoint, Menu->GetAlignment(), false, Exclude)) {
    EndActive();
    return;
  }
  bool Headless = GetWindowBackend() && GetWindowBackend()->Name() == "headless";
  TComponentWatch Watch(Menu);
  TNestedLoop Loop;
  // The watch is asked first, because a handler run by the loop may destroy the menu.
  while (!Watch.Gone() && S.Active && S.Menu == Menu) {
    TMsg Msg;
    if (PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      if (Msg.message == WM_QUIT) {
        EndActive();
        // The quit message is posted again so that the outer loop receives it too.
        PostQuitMessage(static_cast<int>(Msg.wParam));
        break;
      }
      if (FilteredInMenuLoop(Msg)) continue;
      if (Application) Application->ProcessMessage(Msg);
      else {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
      }
      continue;
    }
    if (MenuIdleHandler) {
      try {
        // Called through a copy: a handler that clears or replaces itself would otherwise free
        // the closure it is running in.
        std::function<void()> Handler = MenuIdleHandler;
        Handler();
      } catch (...) {
        EndActive();
        throw;
      }
    }
    // The idle handler may have closed or destroyed the menu, and sleeping then would delay the
    // return.
    if (Watch.Gone() || !S.Active || S.Menu != Menu) break;
    // The queue is checked again before sleeping, since the idle handler may have posted
    // something.
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Nothing will ever arrive on the headless screen: give up rather than hang.
      if (Headless) EndActive();
      else WaitMessage();
    }
  }
}

// Draws a bar item, separator or popup item on a canvas already set up by PrepareCanvas. The bold
// style set here stays on the font, and the caller restores it.
void menu_detail::DrawItemDefault(TMenuItem* Item, TCanvas* C, TRect R, TOwnerDrawState State, bool TopLevel) {
  bool Disabled = State.Contains(odDisabled);
  bool Selected = State.Contains(odSelected);
  bool Hot = State.Contains(odHotLight);
  C->GetBrush()->SetStyle(bsSolid);
  if (Item->GetDefault()) C->GetFont()->SetStyle(C->GetFont()->GetStyle() + TFontStyles{fsBold});
  if (TopLevel) {
    C->GetBrush()->SetColor(clMenuBar);
    C->FillRect(R);
    TRect Edge = R;
    if (Selected) DrawEdge(C, Edge, BDR_SUNKENOUTER, BF_RECT);
    else if (Hot) DrawEdge(C, Edge, BDR_RAISEDINNER, BF_RECT);
    TRect T = R;
    if (Selected) T = {T.Left + 1, T.Top + 1, T.Right + 1, T.Bottom + 1};
    C->GetBrush()->SetStyle(bsClear);
    // A light copy one pixel right and down lies under the grey text and gives the disabled
    // caption its etched look.
    if (Disabled) {
      TRect T1 = {T.Left + 1, T.Top + 1, T.Right + 1, T.Bottom + 1};
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C, Item->GetCaption(), T1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    C->GetFont()->SetColor(Disabled ? clBtnShadow : clMenuText);
    DrawText(C, Item->GetCaption(), T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  if (Item->IsLine()) {
    C->GetBrush()->SetColor(clMenu);
    C->FillRect(R);
    // A dark line with a light one beneath it: for a separator at 40 with height 10, they lie at
    // 44 and 45.
    int Mid = R.Top + R.Height() / 2 - 1;
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetColor(clBtnShadow);
    C->MoveTo(R.Left + 1, Mid);
    C->LineTo(R.Right - 1, Mid);
    C->GetPen()->SetColor(clBtnHighlight);
    C->MoveTo(R.Left + 1, Mid + 1);
    C->LineTo(R.Right - 1, Mid + 1);
    return;
  }
  C->GetBrush()->SetColor(Selected ? clHighlight : clMenu);
  C->FillRect(R);
  TColor TextColor = Selected ? clHighlightText : clMenuText;
  int Gutter = GutterWidth(Item);
  TCustomImageList* IL = Item->GetImageList();
  int Mid = R.Top + R.Height() / 2;
  // An index outside the image list counts as no image, and drawing falls back to the item's
  // bitmap, then to a check mark.
  bool HasImage = IL && Item->GetImageIndex() >= 0 && Item->GetImageIndex() < IL->GetCount();
  if (HasImage) {
    int X = R.Left + (Gutter - IL->GetWidth()) / 2, Y = Mid - IL->GetHeight() / 2;
    // The image takes the place of the tick, so a sunken box shows the checked state instead.
    if (Item->GetChecked()) {
      TRect Box{X - 2, Y - 2, X + IL->GetWidth() + 2, Y + IL->GetHeight() + 2};
      DrawEdge(C, Box, BDR_SUNKENOUTER, BF_RECT);
    }
    IL->Draw(C, X, Y, Item->GetImageIndex(), !Disabled);
  } else if (Item->HasBitmap()) {
    TBitmap* B = Item->GetBitmap();
    C->Draw(R.Left + (Gutter - B->GetWidth()) / 2, Mid - B->GetHeight() / 2, B);
  } else if (Item->GetChecked()) {
    int X = R.Left + Gutter / 2;
    C->GetPen()->SetColor(Disabled ? clGrayText : TextColor);
    C->GetBrush()->SetColor(Disabled ? clGrayText : TextColor);
    if (Item->GetRadioItem()) {
      C->Ellipse(X - 3, Mid - 3, X + 3, Mid + 3);
    } else {
      // A tick, two pixels thick.
      for (int D = 0; D < 2; ++D) {
        C->MoveTo(X - 4, Mid - 1 + D);
        C->LineTo(X - 1, Mid + 2 + D);
        C->LineTo(X + 4, Mid - 3 + D);
      }
    }
  }
  C->GetBrush()->SetStyle(bsClear);
  // The same margins DefaultSize adds: 4 after the gutter and 20 at the right. Caption and
  // shortcut share this rectangle, aligned left and right, and the extra 24 in the measured width
  // keeps them apart.
  TRect T{R.Left + Gutter + 4, R.Top, R.Right - 20, R.Bottom};
  std::string SC = ShortCutToText(Item->GetShortCut());
  auto Text = [&](TColor Color, int Off) {
    C->GetFont()->SetColor(Color);
    TRect A{T.Left + Off, T.Top + Off, T.Right + Off, T.Bottom + Off};
    DrawText(C, Item->GetCaption(), A, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!SC.empty()) DrawText(C, SC, A, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  };
  // The etched look is used on the plain background only; a disabled item under the highlight gets
  // flat grey text.
  if (Disabled && !Selected) {
    Text(clBtnHighlight, 1);
    Text(clBtnShadow, 0);
  } else {
    Text(Disabled ? clGrayText : TextColor, 0);
  }
  if (Item->GetCount() > 0) {
    TColor A = Disabled ? clGrayText : TextColor;
    C->GetPen()->SetColor(A);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(A);
    // For an item ending at 200 the arrow runs from 188 to 192, inside the right margin of 20.
    int X = R.Right - 12;
    std::vector<TPoint> Tri{{X, Mid - 4}, {X + 4, Mid}, {X, Mid + 4}};
    C->Polygon(Tri);
  }
}

// ---- Public engine queries ----

TMenuMetrics GetMenuMetrics() { return TMenuMetrics{}; }
bool GetMenuAnimation() { return AnimationSetting; }
void SetMenuAnimation(bool Value) { AnimationSetting = Value; }

bool MenuIsActive() { return E().Active; }
int GetMenuPopupCount() { return static_cast<int>(E().Popups.size()); }

// Popup levels count from 1 in the public functions, one more than the index into Popups;
// GetMenuPopupLevel uses 0 for a window that is no popup.
HWND GetMenuPopupWindow(int Level) {
  if (Level < 1 || Level > GetMenuPopupCount()) return nullptr;
  return E().Popups[static_cast<size_t>(Level - 1)].Wnd;
}

TMenuItem* GetMenuPopupItem(HWND Popup) {
  TPopupLevel* L = LevelOf(Popup);
  return L ? L->Parent : nullptr;
}

int GetMenuPopupLevel(HWND Popup) {
  TEngine& S = E();
  for (size_t i = 0; i < S.Popups.size(); ++i)
    if (S.Popups[i].Wnd == Popup) return static_cast<int>(i) + 1;
  return 0;
}

TMenuItem* GetMenuSelectedItem(int Level) {
  TEngine& S = E();
  if (!S.Active) return nullptr;
  // Level 0 is the bar, which a context menu does not have.
  if (Level == 0) return S.BarWnd ? BarItem(S.BarSel) : nullptr;
  if (Level > GetMenuPopupCount()) return nullptr;
  const TPopupLevel& L = S.Popups[static_cast<size_t>(Level - 1)];
  return L.Selected >= 0 ? L.Items[static_cast<size_t>(L.Selected)] : nullptr;
}

// Gives the rectangle in screen coordinates for a popup or for a form's bar. Index counts visible
// items, and a null Parent accepts whatever menu the window shows.
bool GetMenuItemRect(HWND Wnd, TMenuItem* Parent, int Index, TRect* R) {
  if (!R || Index < 0) return false;
  if (TPopupLevel* L = LevelOf(Wnd)) {
    if (Parent && Parent != L->Parent) return false;
    if (Index >= static_cast<int>(L->Rects.size())) return false;
    TRect C = L->Rects[static_cast<size_t>(Index)];
    TPoint TL = C.TopLeft(), BR = C.BottomRight();
    ClientToScreen(Wnd, &TL);
    ClientToScreen(Wnd, &BR);
    *R = {TL.X, TL.Y, BR.X, BR.Y};
    return true;
  }
  TMainMenu* M = BarMenuOf(Wnd);
  if (!M || (Parent && Parent != M->GetItems())) return false;
  TBarLayout BL = BarLayoutOf(Wnd);
  if (Index >= static_cast<int>(BL.Rects.size())) return false;
  TRect WR;
  GetWindowRect(Wnd, &WR);
  TRect B = BL.Rects[static_cast<size_t>(Index)];
  *R = {B.Left + WR.Left, B.Top + WR.Top, B.Right + WR.Left, B.Bottom + WR.Top};
  return true;
}

// Answers while an item is being drawn or measured. For popup items measured before their window
// exists the result is null.
HWND WindowFromMenuCanvas(TCanvas* Canvas) { return Canvas && Canvas == E().PaintCanvas ? E().PaintWnd : nullptr; }

TMenuItem* MenuItemFromPoint(TPoint ScreenPoint) {
  size_t L;
  int I;
  // A popup hides the bars beneath it, so a point on its frame gives null instead of looking
  // further.
  if (PopupHit(ScreenPoint, &L, &I)) return I >= 0 ? E().Popups[L].Items[static_cast<size_t>(I)] : nullptr;
  if (Screen)
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
      TCustomForm* F = Screen->GetForms(i);
      if (!F->GetMenu() || !F->HandleAllocated() || !IsWindowVisible(F->GetHandle())) continue;
      int B = BarHitTest(F->GetHandle(), ScreenPoint);
      if (B >= 0) return BarLayoutOf(F->GetHandle()).Items[static_cast<size_t>(B)];
    }
  return nullptr;
}

void CancelMenu() { EndActive(); }

// The next release of Alt will not enter the bar unless Alt is pressed again first.
void ForgetLoneAlt() { E().AltPending = false; }

TSize MeasureMenuItem(TMenuItem* Item) { return Item ? MeasureItem(Item, false, nullptr) : TSize{0, 0}; }

bool RenderMenuPopup(HWND Popup, TBitmap* Into) {
  if (!Into || !LevelOf(Popup)) return false;
  // Pending paints are carried out first, so the captured surface shows the popup's current state.
  UpdateAllWindows();
  cairo_surface_t* S = CaptureWindowSurface(Popup);
  if (!S) return false;
  Into->SetSurface(S);
  return true;
}

int GetMenuBarHeight(TCustomForm* Form) {
  if (!Form || !Form->HandleAllocated()) return 0;
  return GetMenuBarRect(Form->GetHandle()).Height();
}

void RefreshMenu(TMenu* Menu) { menu_detail::MenuChanged(Menu); }
