// The window tree: creation and destruction, geometry, z-order, visibility, device contexts and
// the paint cycle over the back buffers of top-level windows.
#include <algorithm>
#include <map>

#include "platform/core/Colors.h"
#include "platform/windows/WindowTree.h"

namespace wl {

// The state is built on the first call, so code that runs while other globals are still being set
// up can already use it.
TState& S() {
  static TState State;
  return State;
}

// Right and Bottom lie outside the rectangle, as PtIn also has it, so {5,5,5,9} is empty. Inverted
// edges count as empty too.
bool RectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
// Rectangles that do not meet give a default TRect rather than inverted edges: {0,0,10,10} with
// {20,0,30,10} would otherwise come out with Left 20 and Right 10.
TRect Intersect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  if (RectEmpty(R)) return TRect{};
  return R;
}
// An empty side is left out instead of stretching the result, so a running total can start from
// TRect{}: joined with {50,50,60,60} it gives just that rectangle, not one that reaches back to
// 0,0.
TRect Union(const TRect& A, const TRect& B) {
  if (RectEmpty(A)) return B;
  if (RectEmpty(B)) return A;
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}
TRect OffsetRect(const TRect& R, int DX, int DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }
bool PtIn(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// Counting starts at 1, which leaves 0 to TWindowWatch for a handle that was not alive when the
// watch began.
static uint64_t NextWindowSerial() {
  static uint64_t Serial = 0;
  return ++Serial;
}

// Looks the pointer up by address without reading through it, so a handle to a deleted window may
// be passed. A new window at the same address also answers true; Serial tells the two apart.
bool Alive(HWND W) { return W && S().Live.count(W) != 0; }
bool IsTopLevel(HWND W) { return !(W->Style & WS_CHILD) || !W->Parent; }

// Stops where IsTopLevel becomes true, so a WS_CHILD window without a parent is its own root. Null
// gives null.
static HWND Root(HWND W) {
  while (W && (W->Style & WS_CHILD) && W->Parent) W = W->Parent;
  return W;
}

// This and ClientOriginInRoot call each other up the tree, each adding one offset, until a
// top-level window ends the walk at 0,0. With a root whose client starts at 4, a child at
// Rect.Left 10 has its window at 14; if its own client starts at 2, that lies at 16.
TPoint WindowOriginInRoot(HWND W) {
  if (IsTopLevel(W)) return {0, 0};
  TPoint P = ClientOriginInRoot(W->Parent);
  return {P.X + W->Rect.Left, P.Y + W->Rect.Top};
}

TPoint ClientOriginInRoot(HWND W) {
  TPoint P = WindowOriginInRoot(W);
  return {P.X + W->Client.Left, P.Y + W->Client.Top};
}

// Only the root's Rect is in screen coordinates, so the sum inside the root is worked out first
// and the root's position added last.
TPoint ClientOriginOnScreen(HWND W) {
  HWND R = Root(W);
  TPoint P = ClientOriginInRoot(W);
  return {P.X + R->Rect.Left, P.Y + R->Rect.Top};
}

void RecalcClient(HWND W) {
  // WM_NCCALCSIZE shrinks a copy of the window rectangle in place, still in the parent's
  // coordinates; the offset then makes it relative to the window. Rect {100,50,300,200} shrunk to
  // {104,70,296,196} gives Client {4,20,196,146}.
  TRect R = W->Rect;
  SendMessage(W, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&R));
  W->Client = OffsetRect(R, -W->Rect.Left, -W->Rect.Top);
  // A frame larger than the window would leave inverted edges; the client area is held at zero
  // size instead, so its Width and Height do not go negative.
  if (W->Client.Right < W->Client.Left) W->Client.Right = W->Client.Left;
  if (W->Client.Bottom < W->Client.Top) W->Client.Bottom = W->Client.Top;
}

void EnsureBuffer(HWND R) {
  if (R->MessageOnly) return;
  // A window of zero size still gets a 1x1 surface, so a root that is not message-only has a
  // buffer to draw on.
  int w = std::max(1, R->Rect.Width()), h = std::max(1, R->Rect.Height());
  if (R->Buffer && cairo_image_surface_get_width(R->Buffer) == w && cairo_image_surface_get_height(R->Buffer) == h)
    return;
  cairo_surface_t* NewBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // The old picture is copied over, because a resize need not repaint everything. Pixels beyond
  // the old size stay transparent until a window paints them. The old surface is destroyed, so a
  // pointer taken from R->Buffer before this call is stale afterwards.
  if (R->Buffer) {
    cairo_t* cr = cairo_create(NewBuffer);
    cairo_set_source_surface(cr, R->Buffer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(R->Buffer);
  }
  R->Buffer = NewBuffer;
}

// The rectangle of W's client area (or whole window) in root coordinates, cut by every ancestor's
// client area.
static TRect VisibleRectInRoot(HWND W, bool Whole) {
  TPoint O = Whole ? WindowOriginInRoot(W) : ClientOriginInRoot(W);
  TRect R = Whole ? Bounds(O.X, O.Y, W->Rect.Width(), W->Rect.Height())
                  : Bounds(O.X, O.Y, W->Client.Width(), W->Client.Height());
  // Only ancestors cut the rectangle. Children and overlapping siblings do not, so a window can
  // draw over them; InvalidateAbove makes up for that.
  for (HWND P = W; !IsTopLevel(P); P = P->Parent) {
    HWND Par = P->Parent;
    TPoint PO = ClientOriginInRoot(Par);
    R = Intersect(R, Bounds(PO.X, PO.Y, Par->Client.Width(), Par->Client.Height()));
  }
  return R;
}

// A window shows only if it and its ancestors up to the top-level window have WS_VISIBLE. The
// owner of a top-level window plays no part.
static bool Showing(HWND W) {
  for (HWND P = W; P; P = (P->Style & WS_CHILD) ? P->Parent : nullptr) {
    if (!(P->Style & WS_VISIBLE)) return false;
    if (IsTopLevel(P)) break;
  }
  return true;
}

// The tree's order changed: windows are numbered again before the next window to paint is
// chosen.
static void OrderChanged() { ++S().OrderEpoch; }

// W's children changed order, place or visibility: what lies above each is worked out again when
// asked.
static void SiblingsChanged(HWND Parent) {
  if (Parent) Parent->SiblingsStale = true;
}
static void ChildChanged(HWND W) {
  if (!IsTopLevel(W)) SiblingsChanged(W->Parent);
}

// The range from PaintOrder up to but not including PaintOrderEnd holds the window and its
// descendants. For a root with children A (which has a child A1) and B, counting from 1: root 1 to
// 5, A 2 to 4, A1 3 to 4, B 4 to 5.
static void Number(HWND W, uint64_t& Next) {
  W->PaintOrder = Next++;
  for (HWND C : W->Children) Number(C, Next);
  W->PaintOrderEnd = Next;
}

static void NumberWindows() {
  auto& St = S();
  if (St.NumberedEpoch == St.OrderEpoch) return;
  uint64_t Next = 1;
  for (HWND T : St.TopLevels) Number(T, Next);
  St.NumberedEpoch = St.OrderEpoch;
  // The queue is sorted by numbers that have just changed, so its windows are taken out and put
  // back under their new keys. Changing PaintOrder without this would leave entries that
  // RemovePending cannot find.
  std::vector<HWND> Queued;
  Queued.reserve(St.PaintQueue.size());
  for (const auto& E : St.PaintQueue) Queued.push_back(E.second);
  St.PaintQueue.clear();
  for (HWND W : Queued) St.PaintQueue.emplace(W->PaintOrder, W);
}

static void AddPending(HWND W) {
  // PaintQueued stays true while a window is parked, so both flags are needed to tell the cases
  // apart. A parked window goes back in the queue, and FirstQueued parks it again if it still does
  // not show.
  if (W->PaintQueued && !W->PaintParked) return;
  if (W->PaintParked) {
    W->PaintParked = false;
    S().PaintParked.erase(W);
  }
  W->PaintQueued = true;
  // While the numbers are stale the key is too; the queue is keyed afresh before it is read.
  S().PaintQueue.emplace(W->PaintOrder, W);
}

void InvalidateTree(HWND W, const TRect* R, bool Erase, bool Children, bool Frame) {
  // NoRedraw stops the whole branch here, since the children are reached only through this call.
  if (!Alive(W) || W->MessageOnly || W->NoRedraw) return;
  TRect ClientR = Bounds(0, 0, W->Client.Width(), W->Client.Height());
  TRect U = R ? Intersect(*R, ClientR) : ClientR;
  if (!RectEmpty(U)) {
    // The update is a single bounding box, so two small areas far apart also repaint what lies
    // between them.
    W->Update = W->HasUpdate ? Union(W->Update, U) : U;
    W->HasUpdate = true;
    // A request to erase sticks: a later invalidation without Erase does not cancel one that is
    // still waiting.
    W->Erase = W->Erase || Erase;
    AddPending(W);
  }
  if (Frame) {
    W->NcDirty = true;
    AddPending(W);
  }
  if (Children) {
    for (HWND C : W->Children) {
      if (!(C->Style & WS_VISIBLE)) continue;
      // R is in W's client coordinates; the child's window rect is too.
      TRect Area = R ? Intersect(*R, C->Rect) : C->Rect;
      if (RectEmpty(Area)) continue;
      // From W's client coordinates to the child's. For a child with Rect {10,10,60,40} and a
      // client starting at 2,2, the area {10,10,30,20} becomes {-2,-2,18,8}, and the nested call
      // cuts it to {0,0,18,8}. If only the child's frame is touched, nothing is left of the area
      // but the frame is still marked.
      TRect CR = OffsetRect(Area, -C->Rect.Left - C->Client.Left, -C->Rect.Top - C->Client.Top);
      InvalidateTree(C, &CR, true, true, true);
    }
  }
}

// Areas gather in one bounding box on the root and reach the desktop only when FlushPending runs.
void AddFlush(HWND R, const TRect& RootRect) {
  if (RectEmpty(RootRect)) return;
  R->Flush = Union(R->Flush, RootRect);
}

void FlushPending() {
  for (HWND R : S().TopLevels) {
    if (!RectEmpty(R->Flush)) {
      TRect F = R->Flush;
      // Cleared before the backend is called, so that an area added during the call is kept for
      // the next flush.
      R->Flush = TRect{};
      if (S().Backend) S().Backend->FlushNative(R, F);
    }
  }
}

// Painting order: parents before children, lower siblings before higher ones, lower top-level
// windows before higher ones; that is the pre-order of the tree, which numbers the windows. The
// first queued window that shows, among those numbered From to To, paints first; queued windows
// that do not show wait aside until they show or nothing else waits.
static HWND FirstQueued(uint64_t From, uint64_t To) {
  // Has to come before the lookup below: the keys may be out of date, and the rebuild would
  // invalidate an iterator taken earlier.
  NumberWindows();
  auto& St = S();
  auto It = St.PaintQueue.lower_bound({From, nullptr});
  while (It != St.PaintQueue.end() && It->first < To) {
    HWND W = It->second;
    if (!Showing(W)) {
      // Parking keeps hidden windows from being stepped over again on each search. PaintQueued
      // stays set, which is how RemovePending knows that the window still has an entry somewhere.
      It = St.PaintQueue.erase(It);
      W->PaintParked = true;
      St.PaintParked.insert(W);
      continue;
    }
    // The window is returned while still queued; BeginPaint, ValidateRect or PaintNow takes it
    // out.
    if (W->HasUpdate || W->NcDirty) return W;
    It = St.PaintQueue.erase(It);  // validated since it was queued
    W->PaintQueued = false;
  }
  return nullptr;
}

static HWND FirstQueuedIn(HWND W) {
  // Renumbered here as well, because the two numbers passed below are read before FirstQueued gets
  // to do it itself.
  NumberWindows();
  return FirstQueued(W->PaintOrder, W->PaintOrderEnd);
}

// Destroyed windows leave the queue as they go, so every queued window is alive.
bool NextPaintWindow(HWND* Out) {
  auto& St = S();
  *Out = nullptr;
  if (St.PaintQueue.empty() && St.PaintParked.empty()) return false;
  if ((*Out = FirstQueued(0, UINT64_MAX))) return true;
  // A window set aside may show again without being invalidated (an ancestor shown while it
  // did not redraw): it goes back in line.
  std::vector<HWND> Shown;
  // Collected first, as AddPending erases from PaintParked and would upset a loop running over it.
  for (HWND W : St.PaintParked)
    if (Showing(W)) Shown.push_back(W);
  for (HWND W : Shown) AddPending(W);
  if (!Shown.empty() && (*Out = FirstQueued(0, UINT64_MAX))) return true;
  // Nothing that shows waits: what is left is hidden, and its updates are dropped.
  for (HWND W : St.PaintParked) {
    // Update itself is left alone: with HasUpdate false, the next InvalidateTree replaces it
    // instead of joining it.
    W->HasUpdate = false;
    W->NcDirty = false;
    W->PaintQueued = false;
    W->PaintParked = false;
  }
  St.PaintParked.clear();
  return false;
}

static void RemovePending(HWND W) {
  if (!W->PaintQueued) return;
  W->PaintQueued = false;
  if (W->PaintParked) {
    W->PaintParked = false;
    S().PaintParked.erase(W);
  } else {
    // The key matches the stored entry even while the numbering is out of date, because PaintOrder
    // changes only inside NumberWindows, which rebuilds the queue before it returns.
    S().PaintQueue.erase({W->PaintOrder, W});
  }
}

// Each child's place among its siblings and the box of the shown siblings above it.
static void NumberSiblings(HWND Parent) {
  // Worked out only when asked, so moving many children costs one pass at the next paint rather
  // than one for each move.
  if (!Parent->SiblingsStale) return;
  auto& C = Parent->Children;
  TRect Above{};
  for (size_t I = C.Size(); I-- > 0;) {
    C[I]->ZIndex = I;
    // Set before the child's own rectangle is added, walking from the top down, so the box holds
    // only what lies above. With A {0,0,10,10} below B {5,5,20,20}, B gets an empty box and A gets
    // {5,5,20,20}.
    C[I]->HigherBox = Above;
    if (C[I]->Style & WS_VISIBLE) Above = Union(Above, C[I]->Rect);
  }
  Parent->SiblingsStale = false;
}

// Whatever lies above Area (root coordinates) of W in painting order is painted again after W.
static void InvalidateAbove(HWND W, const TRect& Area) {
  // W's own children.
  TPoint CO = ClientOriginInRoot(W);
  // W's drawing is not clipped around its children, so whatever they had in this area is about to
  // be painted over. They have higher paint order numbers than W and so come up after it.
  TRect Local = OffsetRect(Area, -CO.X, -CO.Y);
  for (HWND C : W->Children) {
    if (!(C->Style & WS_VISIBLE)) continue;
    TRect A = Intersect(Local, C->Rect);
    if (RectEmpty(A)) continue;
    TRect CR = OffsetRect(A, -C->Rect.Left - C->Client.Left, -C->Rect.Top - C->Client.Top);
    InvalidateTree(C, &CR, true, true, true);
  }
  // Higher siblings of W and of each ancestor; most windows have none over the area, and the box
  // of those above tells so without a walk of them.
  for (HWND P = W; !IsTopLevel(P); P = P->Parent) {
    HWND Par = P->Parent;
    NumberSiblings(Par);
    TPoint PO = ClientOriginInRoot(Par);
    TRect InParent = OffsetRect(Area, -PO.X, -PO.Y);
    // The box is only an outline of the siblings above. Missing it proves that none is touched;
    // meeting it proves nothing, so each sibling is still tested below.
    if (RectEmpty(Intersect(InParent, P->HigherBox))) continue;
    const auto& Sib = Par->Children;
    // Starts just above P. Siblings below it were not painted over and need nothing.
    for (size_t I = P->ZIndex + 1; I < Sib.Size(); ++I) {
      HWND C = Sib[I];
      if (!(C->Style & WS_VISIBLE)) continue;
      TRect A = Intersect(InParent, C->Rect);
      if (RectEmpty(A)) continue;
      TRect CR = OffsetRect(A, -C->Rect.Left - C->Client.Left, -C->Rect.Top - C->Client.Top);
      InvalidateTree(C, &CR, true, true, true);
    }
  }
}

// The area a child left (Parent's client coordinates) is painted again by the parent; the other
// children there follow when it paints (InvalidateAbove), so hiding or moving one of many
// children does not walk them all.
static void InvalidateUncovered(HWND Parent, const TRect& Area) { InvalidateTree(Parent, &Area, true, false, false); }

void PaintNow(HWND W) {
  if (!Alive(W)) return;
  if (W->NcDirty) {
    W->NcDirty = false;
    SendMessage(W, WM_NCPAINT, 1, 0);
    // The procedure may destroy the window in answer to a message, so W is looked up again before
    // it is read.
    if (!Alive(W)) return;
  }
  if (!W->HasUpdate) {
    // Only the frame was waiting, and no BeginPaint will follow to take the window off the queue.
    RemovePending(W);
    return;
  }
  // Kept to see whether WM_PAINT made progress. BeginPaint clears the update; a procedure that
  // leaves a different area waiting keeps the window queued for another turn, while an unchanged
  // one is dropped below.
  TRect Before = W->Update;
  SendMessage(W, WM_PAINT, 0, 0);
  // A window procedure that does not validate would be asked again forever.
  if (Alive(W) && W->HasUpdate && W->Update == Before) {
    W->HasUpdate = false;
    W->Erase = false;
    RemovePending(W);
  }
}

}  // namespace wl

using namespace wl;

namespace {

// What FreeDC and AttachCanvasToDC need to know about a context handed out here. Window becomes
// null when the window is destroyed while the context is still out.
struct TDCRecord {
  HWND Window;
  TPoint Origin;  // surface pixel of logical 0,0
  TRect Clip;     // surface pixels
};
std::map<HDC, TDCRecord>& DCs() {
  static std::map<HDC, TDCRecord> M;
  return M;
}

HDC MakeDC(HWND W, bool Whole, const TRect* ClipClient) {
  HWND R = Root(W);
  if (!R || R->MessageOnly) return nullptr;
  // Must run before R->Buffer is read, since it may replace the surface.
  EnsureBuffer(R);
  TPoint O = Whole ? WindowOriginInRoot(W) : ClientOriginInRoot(W);
  TRect Clip = VisibleRectInRoot(W, Whole);
  // ClipClient is moved by the same origin as the drawing. BeginPaint passes the update area here,
  // so painting cannot touch pixels outside it.
  if (ClipClient) Clip = Intersect(Clip, OffsetRect(*ClipClient, O.X, O.Y));
  auto* DC = new TCanvas(R->Buffer, O, &Clip);
  DCs()[DC] = {W, O, Clip};
  return DC;
}

void FreeDC(HDC DC) {
  auto It = DCs().find(DC);
  if (It != DCs().end()) {
    HWND W = It->second.Window;
    // The whole clip counts as changed, whatever was drawn. A context whose window is gone flushes
    // nothing, and a null DC passes through without effect.
    if (Alive(W)) AddFlush(Root(W), It->second.Clip);
    DCs().erase(It);
  }
  delete DC;
}

void InsertTopLevel(HWND W) {
  OrderChanged();
  auto& T = S().TopLevels;
  // Taken out first, so the same call places a new window and raises an existing one.
  T.erase(std::remove(T.begin(), T.end(), W), T.end());
  if (W->ExStyle & WS_EX_TOPMOST) {
    T.push_back(W);
  } else {
    // Ordinary windows go just below the first topmost one: with T topmost, raising A in [A, B, T]
    // gives [B, A, T].
    auto It = std::find_if(T.begin(), T.end(), [](HWND X) { return (X->ExStyle & WS_EX_TOPMOST) != 0; });
    T.insert(It, W);
  }
  // Owned windows stay above their owner.
  for (HWND X : std::vector<HWND>(T)) {
    // The loop runs over a copy because the nested call reorders the list. The recursion brings
    // along windows owned by X in turn.
    if (X->Owner == W && X != W && !(X->ExStyle & WS_EX_TOPMOST)) InsertTopLevel(X);
  }
}

}  // namespace

HDC BeginPaint(HWND W, PAINTSTRUCT* PS) {
  if (!Alive(W) || !PS) return nullptr;
  if (W->NcDirty) {
    W->NcDirty = false;
    SendMessage(W, WM_NCPAINT, 1, 0);
  }
  // The pending state is taken and cleared before drawing starts, so an invalidation made from
  // here on counts as a new update rather than being wiped out with this one.
  TRect U = W->HasUpdate ? W->Update : TRect{};
  bool Erase = W->Erase;
  W->HasUpdate = false;
  W->Erase = false;
  W->Update = TRect{};
  RemovePending(W);
  PS->rcPaint = U;
  PS->hdc = MakeDC(W, false, &U);
  PS->fErase = 0;
  if (PS->hdc) {
    TPoint O = ClientOriginInRoot(W);
    // Drawing will cover children and higher siblings in this area, so they are queued now and
    // painted after W.
    InvalidateAbove(W, Intersect(VisibleRectInRoot(W, false), OffsetRect(U, O.X, O.Y)));
  }
  // A non-zero answer to WM_ERASEBKGND means the background is done, so fErase becomes 0; a zero
  // answer sets it to 1 and leaves the erasing to the caller.
  if (PS->hdc && Erase) PS->fErase = SendMessage(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(PS->hdc), 0) ? 0 : 1;
  W->Painting = true;
  return PS->hdc;
}

// Freeing the context only records the area for flushing. UpdateWindow and UpdateAllWindows hand
// it to the backend once their painting is finished.
void EndPaint(HWND W, const PAINTSTRUCT* PS) {
  if (Alive(W)) W->Painting = false;
  if (PS && PS->hdc) FreeDC(PS->hdc);
}

HDC GetDC(HWND W) {
  if (!Alive(W)) return nullptr;
  return MakeDC(W, false, nullptr);
}

HDC GetWindowDC(HWND W) {
  if (!Alive(W)) return nullptr;
  return MakeDC(W, true, nullptr);
}

// The window argument is not used, since the record made with the context knows its window. Unlike
// EndPaint, this flushes at once, because drawing outside the paint cycle has no later step to
// wait for.
int ReleaseDC(HWND, HDC DC) {
  if (!DC) return 0;
  FreeDC(DC);
  FlushPending();
  return 1;
}

void AttachCanvasToDC(TCanvas* Canvas, HDC DC) {
  if (!Canvas || !DC) return;
  // A context made here has its origin and clip on record; another canvas brings its own origin
  // and is attached without a clip. The origins and clip region are copied afterwards, so Canvas
  // draws where DC would.
  auto It = DCs().find(DC);
  if (It != DCs().end()) {
    Canvas->Attach(DC->GetSurface(), It->second.Origin, &It->second.Clip);
  } else {
    Canvas->Attach(DC->GetSurface(), DC->GetAttachOrigin());
  }
  Canvas->WindowOrg = DC->WindowOrg;
  Canvas->ViewportOrg = DC->ViewportOrg;
  Canvas->SetClipRegion(DC->ClipRegion());
}

// ---- Creation and destruction ----

HWND CreateWindowEx(const TCreateWindowParams& P) {
  auto* W = new TWindow;
  W->ClassName = P.ClassName;
  W->Text = P.WindowName;
  // Visibility is held back until the end, so that ShowWindow sees a real change and sends its
  // messages, invalidates and shows the native window.
  W->Style = P.Style & ~WS_VISIBLE;
  W->ExStyle = P.ExStyle;
  W->ClassStyle = P.ClassStyle;
  W->Background = P.Background;
  W->Proc = P.WndProc;
  W->Rect = Bounds(P.X, P.Y, std::max(0, P.Width), std::max(0, P.Height));
  if ((P.Style & WS_CHILD) && P.Parent && Alive(P.Parent)) {
    W->Parent = P.Parent;
    P.Parent->Children.PushBack(W);
    SiblingsChanged(P.Parent);
    OrderChanged();
  } else {
    // A child without a live parent becomes a top-level window. For top-level windows P.Parent
    // names the owner, raised to its root: a dialog given a button as parent is owned by the
    // button's window.
    W->Style &= ~WS_CHILD;
    W->Owner = Alive(P.Parent) ? Root(P.Parent) : nullptr;
  }
  W->Serial = NextWindowSerial();
  // Registered before the first message, since functions called from the window procedure ignore a
  // handle that is not in Live.
  S().Live.insert(W);
  if (IsTopLevel(W)) InsertTopLevel(W);
  // The message carries CreateParam itself, where Win32 passes a CREATESTRUCT. A zero answer
  // cancels creation; Created is still false, so DestroyWindow then sends neither WM_DESTROY nor
  // WM_NCDESTROY.
  if (!SendMessage(W, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(P.CreateParam))) {
    DestroyWindow(W);
    return nullptr;
  }
  RecalcClient(W);
  // The buffer and native window exist before WM_CREATE, so the handler can already draw or
  // measure.
  if (IsTopLevel(W)) {
    EnsureBuffer(W);
    if (S().Backend) S().Backend->CreateNative(W);
  }
  W->Created = true;
  // From here on a failed creation is taken down with the full destruction messages, because
  // Created is set.
  if (SendMessage(W, WM_CREATE, 0, reinterpret_cast<LPARAM>(P.CreateParam)) == -1) {
    DestroyWindow(W);
    return nullptr;
  }
  if (!Alive(W)) return nullptr;
  // Every window learns its size and place as it appears, as on a desktop: a control laying itself
  // out on WM_SIZE is otherwise left with the layout of whatever size it had before its window.
  SendMessage(W, WM_SIZE, SIZE_RESTORED, MakeLParam(W->Client.Width(), W->Client.Height()));
  if (!Alive(W)) return nullptr;
  SendMessage(W, WM_MOVE, 0, MakeLParam(W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top));
  if (!Alive(W)) return nullptr;
  if (P.Style & WS_VISIBLE) ShowWindow(W, (P.ExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  return W;
}

// Such a window is entered in Live only: it is not in TopLevels and gets no buffer, native window
// or creation messages. Created is set, so its procedure still hears WM_DESTROY and WM_NCDESTROY.
HWND AllocateHWnd(WNDPROC Proc) {
  auto* W = new TWindow;
  W->ClassName = "TPUtilWindow";
  W->MessageOnly = true;
  W->Proc = std::move(Proc);
  W->Created = true;
  W->Serial = NextWindowSerial();
  S().Live.insert(W);
  return W;
}

void DeallocateHWnd(HWND W) { DestroyWindow(W); }

bool IsWindow(HWND W) { return Alive(W); }

namespace {
std::vector<TWindowDestroyedProc>& DestroyedListeners() {
  static std::vector<TWindowDestroyedProc> L;
  return L;
}
}  // namespace

void AddWindowDestroyedListener(TWindowDestroyedProc Proc) {
  auto& L = DestroyedListeners();
  // Null and a procedure already listed are ignored, so registering twice does not call it twice.
  if (Proc && std::find(L.begin(), L.end(), Proc) == L.end()) L.push_back(Proc);
}

bool DestroyWindow(HWND W) {
  if (!Alive(W) || W->Destroying) return false;
  // Keeps a DestroyWindow call made from a handler during destruction from starting over. The
  // owned windows below are walked on a copy and looked up again, as destroying one can take
  // others with it.
  W->Destroying = true;
  bool WasVisible = (W->Style & WS_VISIBLE) != 0;
  // Owned top-level windows go first.
  for (HWND X : std::vector<HWND>(S().TopLevels))
    if (Alive(X) && X->Owner == W) DestroyWindow(X);
  if (WasVisible && !IsTopLevel(W)) {
    // Hidden before the parent is invalidated, so the boxes of its siblings no longer count it.
    // The parent then repaints the place it left.
    TRect R = W->Rect;
    W->Style &= ~WS_VISIBLE;
    ChildChanged(W);
    InvalidateUncovered(W->Parent, R);
  }
  OnWindowDestroyed(W);
  // Listeners run while W is still alive and its fields and children can be read.
  for (TWindowDestroyedProc P : DestroyedListeners()) P(W);
  if (W->Created) SendMessage(W, WM_DESTROY, 0, 0);
  // Parents hear WM_DESTROY before their children go and WM_NCDESTROY after. The loop needs a
  // copy, because each child removes itself from Children.
  for (HWND C : W->Children.ToVector()) DestroyWindow(C);
  if (W->Created) SendMessage(W, WM_NCDESTROY, 0, 0);
  if (W->Parent && Alive(W->Parent)) {
    W->Parent->Children.Remove(W);
    SiblingsChanged(W->Parent);
  }
  auto& T = S().TopLevels;
  T.erase(std::remove(T.begin(), T.end(), W), T.end());
  OrderChanged();
  // The queue must not keep W past this point: FirstQueued reads its entries without asking Alive.
  RemovePending(W);
  PurgeWindow(W);
  if (W->Buffer || IsTopLevel(W)) {
    if (!W->MessageOnly && S().Backend) S().Backend->DestroyNative(W);
  }
  // Contexts still out for W stay valid to free. They lose their window, so FreeDC does not look
  // for a root to flush.
  for (auto It = DCs().begin(); It != DCs().end();) {
    if (It->second.Window == W) It->second.Window = nullptr;
    ++It;
  }
  if (W->Buffer) cairo_surface_destroy(W->Buffer);
  // Leaves Live before the memory goes, so that Alive answers false for the old handle.
  S().Live.erase(W);
  delete W;
  return true;
}

// ---- Tree queries ----

HWND GetParent(HWND W) {
  // As in Win32, a child gives its parent and a top-level window its owner.
  if (!Alive(W)) return nullptr;
  return (W->Style & WS_CHILD) ? W->Parent : W->Owner;
}
HWND GetAncestorRoot(HWND W) { return Alive(W) ? Root(W) : nullptr; }
HWND GetWindowOwner(HWND W) { return Alive(W) ? W->Owner : nullptr; }

std::vector<HWND> GetChildWindows(HWND W) { return Alive(W) ? W->Children.ToVector() : std::vector<HWND>{}; }
std::vector<HWND> GetTopLevelWindows() { return S().TopLevels; }

bool IsChild(HWND Parent, HWND W) {
  if (!Alive(Parent) || !Alive(W)) return false;
  // Covers descendants at any depth, but not the window itself. The walk ends at the first window
  // without WS_CHILD, so owned windows are not children.
  for (HWND P = W; P && (P->Style & WS_CHILD); P = P->Parent)
    if (P->Parent == Parent) return true;
  return false;
}

HWND SetParent(HWND W, HWND NewParent) {
  if (!Alive(W)) return nullptr;
  HWND Old = GetParent(W);
  if (NewParent == W->Parent && (W->Style & WS_CHILD)) return Old;
  bool Vis = (W->Style & WS_VISIBLE) != 0;
  if (Vis) {
    if (!IsTopLevel(W)) {
      // Done while W->Parent is still the old parent, which has to repaint the place W leaves.
      InvalidateUncovered(W->Parent, W->Rect);
    }
  }
  OrderChanged();
  if (W->Parent && (W->Style & WS_CHILD)) {
    W->Parent->Children.Remove(W);
    SiblingsChanged(W->Parent);
  } else {
    auto& T = S().TopLevels;
    T.erase(std::remove(T.begin(), T.end(), W), T.end());
    // A child draws into its root's buffer, so a window that stops being top-level gives up its
    // native window and its own surface.
    if (S().Backend && !W->MessageOnly) S().Backend->DestroyNative(W);
    if (W->Buffer) {
      cairo_surface_destroy(W->Buffer);
      W->Buffer = nullptr;
    }
  }
  // Rect keeps its numbers; from now on they are read in the new parent's client coordinates, or
  // as screen coordinates without a live one. Callers that want the window to stay in place must
  // move it.
  if (Alive(NewParent)) {
    W->Parent = NewParent;
    W->Style |= WS_CHILD;
    W->Style &= ~WS_POPUP;
    NewParent->Children.PushBack(W);
    SiblingsChanged(NewParent);
  } else {
    W->Parent = nullptr;
    W->Style &= ~WS_CHILD;
    InsertTopLevel(W);
    EnsureBuffer(W);
    if (S().Backend) {
      S().Backend->CreateNative(W);
      if (Vis) S().Backend->ShowNative(W, true, false);
    }
  }
  if (Vis) InvalidateTree(W, nullptr, true, true, true);
  return Old;
}

// ---- Visibility and state ----

static void ActivateNext(HWND Hidden) {
  if (S().Active != Hidden) return;
  HWND Next = nullptr;
  if (Hidden->Owner && Alive(Hidden->Owner) && (Hidden->Owner->Style & WS_VISIBLE) &&
      !(Hidden->Owner->Style & WS_DISABLED))
    Next = Hidden->Owner;
  if (!Next) {
    auto& T = S().TopLevels;
    for (auto It = T.rbegin(); It != T.rend(); ++It) {
      HWND X = *It;
      if (X != Hidden && (X->Style & WS_VISIBLE) && !(X->Style & WS_DISABLED) && !(X->ExStyle & WS_EX_NOACTIVATE) &&
          !(X->Style & WS_POPUP && X->ExStyle & WS_EX_TOOLWINDOW)) {
        Next = X;
        break;
      }
    }
  }
  SetActiveWindow(Next);
}

bool ShowWindow(HWND W, int Cmd) {
  if (!Alive(W) || W->MessageOnly) return false;
  bool Was = (W->Style & WS_VISIBLE) != 0;
  bool Show = Cmd != SW_HIDE;
  if (Was == Show) {
    // Showing a window that is already visible only activates it; no message goes out and nothing
    // is repainted.
    if (Show && IsTopLevel(W) && Cmd != SW_SHOWNA && Cmd != SW_SHOWNOACTIVATE && !(W->ExStyle & WS_EX_NOACTIVATE))
      SetActiveWindow(W);
    return Was;
  }
  // Sent while the style still has the old visibility. The handler may destroy W, hence the check
  // that follows.
  SendMessage(W, WM_SHOWWINDOW, Show ? 1 : 0, 0);
  if (!Alive(W)) return Was;
  if (Show) W->Style |= WS_VISIBLE;
  else W->Style &= ~WS_VISIBLE;
  // A window shown again comes back in its normal state.
  if (!Show) W->Minimized = W->Maximized = false;
  // Must follow the style change, since the sibling boxes count only visible windows.
  ChildChanged(W);
  if (IsTopLevel(W)) {
    bool Activate = Show && Cmd != SW_SHOWNA && Cmd != SW_SHOWNOACTIVATE && !(W->ExStyle & WS_EX_NOACTIVATE);
    if (Show) {
      EnsureBuffer(W);
      InvalidateTree(W, nullptr, true, true, true);
    }
    if (S().Backend) S().Backend->ShowNative(W, Show, Activate);
    if (Activate) SetActiveWindow(W);
    if (!Show) {
      if (S().Focus && (S().Focus == W || IsChild(W, S().Focus)) && S().Active != W) {
        // focus left with the activation
      }
      // Runs after WS_VISIBLE is gone.
      ActivateNext(W);
    }
  } else {
    if (Show) InvalidateTree(W, nullptr, true, true, true);
    else InvalidateUncovered(W->Parent, W->Rect);
  }
  return Was;
}

bool IsWindowVisible(HWND W) { return Alive(W) && !W->MessageOnly && Showing(W); }

bool IsIconic(HWND W) { return Alive(W) && IsTopLevel(W) && W->Minimized; }
bool IsZoomed(HWND W) { return Alive(W) && IsTopLevel(W) && W->Maximized; }

// Only records what the desktop did: nothing is resized and no message is sent.
void InputWindowState(HWND W, bool Minimized, bool Maximized) {
  if (!Alive(W) || !IsTopLevel(W)) return;
  W->Minimized = Minimized;
  W->Maximized = Maximized;
}

bool EnableWindow(HWND W, bool Enable) {
  if (!Alive(W)) return false;
  bool WasDisabled = (W->Style & WS_DISABLED) != 0;
  // Already in the state asked for. Enabling an enabled window compares false with false and
  // returns without sending WM_ENABLE.
  if (WasDisabled == !Enable) return WasDisabled;
  if (!Enable) {
    // Cancelled before WS_DISABLED is set, so the handler still runs in an enabled window.
    if (S().Capture == W) SendMessage(W, WM_CANCELMODE, 0, 0);
    if (IsTopLevel(W)) {
      // A top-level window that stops taking input keeps no pointer: a capture inside it ends,
      // and the presses that went into it have no release to come.
      HWND C = S().Capture;
      if (C && IsChild(W, C)) {
        SendMessage(C, WM_CANCELMODE, 0, 0);
        // The handler may have released the capture or passed it on; only one still held by C is
        // released.
        if (S().Capture == C) ReleaseCapture();
      }
      CutPressesInto(W);
    }
    if (!Alive(W)) return WasDisabled;
    W->Style |= WS_DISABLED;
  } else {
    W->Style &= ~WS_DISABLED;
  }
  SendMessage(W, WM_ENABLE, Enable ? 1 : 0, 0);
  return WasDisabled;
}

// Looks at the window's own bit. A child of a disabled window still counts as enabled here.
bool IsWindowEnabled(HWND W) { return Alive(W) && !(W->Style & WS_DISABLED); }

// ---- Geometry ----

bool SetWindowPos(HWND W, HWND After, int X, int Y, int CX, int CY, UINT Flags) {
  if (!Alive(W) || W->MessageOnly) return false;
  TRect Old = W->Rect;
  TRect New = Old;
  if (!(Flags & SWP_NOMOVE)) New = Bounds(X, Y, Old.Width(), Old.Height());
  // Follows the move, so the size is measured from the new corner: {10,10,110,60} moved to 30,20
  // and sized 50 by 40 gives {30,20,80,60}. Negative sizes become zero.
  if (!(Flags & SWP_NOSIZE)) New.Right = New.Left + std::max(0, CX), New.Bottom = New.Top + std::max(0, CY);
  bool Moved = New.Left != Old.Left || New.Top != Old.Top;
  bool Sized = New.Width() != Old.Width() || New.Height() != Old.Height();
  bool ZChanged = false;
  if (!(Flags & SWP_NOZORDER)) {
    if (IsTopLevel(W)) {
      OrderChanged();
      if (After == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
      else if (After == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
      auto& T = S().TopLevels;
      if (After == HWND_BOTTOM) {
        T.erase(std::remove(T.begin(), T.end(), W), T.end());
        T.insert(T.begin(), W);
      } else if (After == HWND_TOP || After == HWND_TOPMOST || After == HWND_NOTOPMOST) {
        InsertTopLevel(W);
      } else if (Alive(After)) {
        // The list runs bottom to top, so inserting at After's position puts W just below it: in
        // [A, B, C], placing A after C gives [B, A, C].
        T.erase(std::remove(T.begin(), T.end(), W), T.end());
        T.insert(std::find(T.begin(), T.end(), After), W);
      }
    } else {
      auto& C = W->Parent->Children;
      // The position is compared before and after, so raising a child that is already on top
      // repaints nothing. Markers such as HWND_TOP are only looked up by Alive, not read through;
      // an After that is no sibling puts W on top.
      const size_t Pos = C.IndexOf(W);
      C.Remove(W);
      if (After == HWND_BOTTOM) C.Insert(0, W);
      else if (Alive(After) && After->Parent == W->Parent && After != W) C.Insert(C.IndexOf(After), W);
      else C.PushBack(W);
      ZChanged = C.IndexOf(W) != Pos;
      if (ZChanged) OrderChanged();
    }
  }
  // Stored before the steps below, which read it: RecalcClient, the buffer size and the native
  // move.
  W->Rect = New;
  if (Moved || Sized || ZChanged) ChildChanged(W);
  if (Sized || (Flags & SWP_FRAMECHANGED)) RecalcClient(W);
  if (IsTopLevel(W)) {
    EnsureBuffer(W);
    if ((Moved || Sized) && S().Backend) S().Backend->MoveNative(W);
  }
  bool Visible = (W->Style & WS_VISIBLE) != 0;
  if (Visible && !(Flags & SWP_NOREDRAW) && (Moved || Sized || ZChanged || (Flags & SWP_FRAMECHANGED))) {
    if (!IsTopLevel(W) && (Moved || Sized || ZChanged)) {
      // During a batch the old places are only gathered. Outside one, the parent repaints the old
      // place at once.
      if (W->Parent->ChildMoves > 0) W->Parent->MovedFrom = RectEmpty(W->Parent->MovedFrom) ? Old : Union(W->Parent->MovedFrom, Old);
      else InvalidateUncovered(W->Parent, Old);
    }
    // Moving a top-level window alone needs no repaint, since the picture in its own buffer does
    // not change.
    if (!IsTopLevel(W) || Sized || (Flags & SWP_FRAMECHANGED)) InvalidateTree(W, nullptr, true, true, true);
  }
  if (Moved || Sized) {
    WINDOWPOS Info{W, After, New.Left, New.Top, New.Width(), New.Height(), Flags};
    SendMessage(W, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Info));
    if (!Alive(W)) return true;
    if (Moved) SendMessage(W, WM_MOVE, 0, MakeLParam(W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top));
    if (Sized && Alive(W)) SendMessage(W, WM_SIZE, SIZE_RESTORED, MakeLParam(W->Client.Width(), W->Client.Height()));
  }
  // Shown or hidden last, when the new geometry is in place and its messages have been handled.
  if (Alive(W) && (Flags & SWP_SHOWWINDOW)) ShowWindow(W, (Flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (Alive(W) && (Flags & SWP_HIDEWINDOW)) ShowWindow(W, SW_HIDE);
  return true;
}

void BeginChildMoves(HWND Parent) {
  if (Alive(Parent)) ++Parent->ChildMoves;
}

void EndChildMoves(HWND Parent) {
  // Batches nest: only the End that brings the count to zero repaints, and one without a Begin is
  // ignored. Children that left {0,0,10,10} and {20,0,30,10} cause one invalidation of
  // {0,0,30,10}.
  if (!Alive(Parent) || Parent->ChildMoves == 0 || --Parent->ChildMoves > 0) return;
  const TRect Area = Parent->MovedFrom;
  Parent->MovedFrom = TRect{};
  if (!RectEmpty(Area)) InvalidateUncovered(Parent, Area);
}

bool MoveWindow(HWND W, int X, int Y, int Width, int Height, bool Repaint) {
  return SetWindowPos(W, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

bool BringWindowToTop(HWND W) { return SetWindowPos(W, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool GetWindowRect(HWND W, TRect* R) {
  if (!Alive(W) || !R) return false;
  if (IsTopLevel(W)) {
    *R = W->Rect;
  } else {
    // A child's Rect is relative to the parent's client area, so it is the parent's origin that is
    // added, not the window's own.
    TPoint O = ClientOriginOnScreen(W->Parent);
    *R = OffsetRect(W->Rect, O.X, O.Y);
  }
  return true;
}

bool GetClientRect(HWND W, TRect* R) {
  if (!Alive(W) || !R) return false;
  *R = Bounds(0, 0, W->Client.Width(), W->Client.Height());
  return true;
}

TRect GetWindowBoundsInParent(HWND W) { return Alive(W) ? W->Rect : TRect{}; }

bool ClientToScreen(HWND W, TPoint* P) {
  if (!Alive(W) || !P) return false;
  TPoint O = ClientOriginOnScreen(W);
  P->X += O.X;
  P->Y += O.Y;
  return true;
}

void SetImeCaretRect(HWND W, const TRect& Client) {
  if (!Alive(W)) return;
  const TPoint O = ClientOriginOnScreen(W);
  GetWindowBackend()->SetImeCaret(Root(W), Bounds(Client.Left + O.X, Client.Top + O.Y, Client.Width(), Client.Height()));
}

void SetImePurpose(HWND W, TImePurpose Purpose) {
  if (!Alive(W) || W->ImePurpose == Purpose) return;
  W->ImePurpose = Purpose;
  // The backend hears of it only for the focused window; otherwise the value is just stored.
  if (GetFocus() == W) GetWindowBackend()->SetImePurpose(W, Purpose);
}

TImePurpose GetImePurpose(HWND W) { return Alive(W) ? W->ImePurpose : ipFreeForm; }

bool ScreenToClient(HWND W, TPoint* P) {
  if (!Alive(W) || !P) return false;
  TPoint O = ClientOriginOnScreen(W);
  P->X -= O.X;
  P->Y -= O.Y;
  return true;
}

// Goes by way of the screen, and null stands for the screen itself. With client origins at 100,100
// and 40,30, the point 5,5 becomes 105,105 and then 65,75.
void MapWindowPoints(HWND From, HWND To, TPoint* Points, int Count) {
  for (int i = 0; i < Count; ++i) {
    if (From) ClientToScreen(From, &Points[i]);
    if (To) ScreenToClient(To, &Points[i]);
  }
}

// ---- Window data ----

intptr_t GetWindowLongPtr(HWND W, int Index) {
  if (!Alive(W)) return 0;
  switch (Index) {
    case GWL_STYLE: return static_cast<intptr_t>(W->Style);
    case GWL_EXSTYLE: return static_cast<intptr_t>(W->ExStyle);
    case GWL_USERDATA: return W->UserData;
    case GWL_ID: return W->Id;
    default: return 0;
  }
}

intptr_t SetWindowLongPtr(HWND W, int Index, intptr_t Value) {
  if (!Alive(W)) return 0;
  intptr_t Old = GetWindowLongPtr(W, Index);
  switch (Index) {
    case GWL_STYLE: {
      DWORD NewStyle = static_cast<DWORD>(Value);
      bool VisChange = ((NewStyle ^ W->Style) & WS_VISIBLE) != 0;
      // WS_VISIBLE keeps its old value here, so that the ShowWindow call below sees a change and
      // does the work that goes with it.
      W->Style = (NewStyle & ~WS_VISIBLE) | (W->Style & WS_VISIBLE);
      SendMessage(W, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
      if (VisChange) ShowWindow(W, (NewStyle & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      break;
    }
    case GWL_EXSTYLE:
      W->ExStyle = static_cast<DWORD>(Value);
      SendMessage(W, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), 0);
      break;
    case GWL_USERDATA: W->UserData = Value; break;
    case GWL_ID: W->Id = Value; break;
    default: break;
  }
  return Old;
}

WNDPROC SetWindowProc(HWND W, WNDPROC Proc) {
  if (!Alive(W)) return nullptr;
  WNDPROC Old = std::move(W->Proc);
  W->Proc = std::move(Proc);
  return Old;
}

WNDPROC GetWindowProc(HWND W) { return Alive(W) ? W->Proc : nullptr; }

// An empty procedure falls back to the default handling, so a window may be left without one of
// its own.
LRESULT CallWindowProc(const WNDPROC& Proc, HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Proc) return Proc(W, Msg, WP, LP);
  return DefWindowProc(W, Msg, WP, LP);
}

std::string GetWindowClassName(HWND W) { return Alive(W) ? W->ClassName : std::string(); }
UINT GetClassStyle(HWND W) { return Alive(W) ? W->ClassStyle : 0; }
void SetClassStyle(HWND W, UINT Style) {
  if (Alive(W)) W->ClassStyle = Style;
}
void SetWindowBackground(HWND W, TColor Color) {
  if (Alive(W)) W->Background = Color;
}

bool SetWindowText(HWND W, const std::string& Text) {
  if (!Alive(W)) return false;
  // The text is not stored here; the window's handling of WM_SETTEXT decides. The pointer it
  // receives is good only for the length of the call.
  return SendMessage(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str())) != 0;
}

std::string GetWindowText(HWND W) { return Alive(W) ? W->Text : std::string(); }

void ReplaceWindowText(HWND W, size_t From, size_t To, const std::string& Text) {
  if (!Alive(W)) return;
  // Out-of-range positions are pulled in: with five bytes of text, 2 to 99 replaces 2 to 5, and a
  // To before From inserts at From. No WM_SETTEXT is sent.
  From = std::min(From, W->Text.size());
  To = std::clamp(To, From, W->Text.size());
  W->Text.replace(From, To - From, Text);
  if (IsTopLevel(W) && S().Backend && !W->MessageOnly) S().Backend->SetTitle(W, W->Text);
}

void SetWindowRgn(HWND W, const std::vector<TPoint>& Polygon, bool Redraw) {
  if (!Alive(W)) return;
  W->Region = Polygon;
  if (Redraw && (W->Style & WS_VISIBLE)) {
    // The new shape may leave parts of the old one uncovered, and those are the parent's to paint.
    if (!IsTopLevel(W)) InvalidateUncovered(W->Parent, W->Rect);
    InvalidateTree(W, nullptr, true, true, true);
  }
}

static bool InRegion(HWND W, TPoint WindowPt) {
  const auto& P = W->Region;
  // Fewer than three points enclose nothing, so the window counts as its full rectangle; an empty
  // polygon thus removes the region.
  if (P.size() < 3) return true;
  // Even-odd crossing test at the pixel centre.
  double x = WindowPt.X + 0.5, y = WindowPt.Y + 0.5;
  bool In = false;
  for (size_t i = 0, j = P.size() - 1; i < P.size(); j = i++) {
    double xi = P[i].X, yi = P[i].Y, xj = P[j].X, yj = P[j].Y;
    // The first test passes only for edges that cross the row, so the division cannot be by zero.
    // In the square 0,0 to 10,10, the point 3,3 has one edge to its right, an odd number, and is
    // inside.
    if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) In = !In;
  }
  return In;
}

// The deepest window at InRoot (W's root window coordinates) inside W, whose window rectangle
// contains it; Screen is the same point as the window's hit tests read it.
static HWND HitDescend(HWND W, TPoint InRoot, TPoint Screen) {
  TPoint O = ClientOriginInRoot(W);
  TPoint Local{InRoot.X - O.X, InRoot.Y - O.Y};
  // Outside the client area the point is on W's own frame, where no child can be.
  if (!PtIn(Bounds(0, 0, W->Client.Width(), W->Client.Height()), Local)) return W;
  for (size_t I = W->Children.Size(); I-- > 0;) {
    HWND C = W->Children[I];
    if (!(C->Style & WS_VISIBLE) || !PtIn(C->Rect, Local)) continue;
    if (!InRegion(C, {Local.X - C->Rect.Left, Local.Y - C->Rect.Top})) continue;
    // A disabled child still covers what lies beneath it: the parent gets the pointer, not a lower
    // sibling.
    if (C->Style & WS_DISABLED) return W;
    LRESULT Hit = SendMessage(C, WM_NCHITTEST, 0, PointToLParam(Screen));
    // Lets the pointer through to the next sibling below, or to W if none takes it.
    if (Hit == HTTRANSPARENT) continue;
    return HitDescend(C, InRoot, Screen);
  }
  return W;
}

// Whether the top-level W takes the pointer at InRoot (its own window coordinates).
static bool TopLevelTakes(HWND W, TPoint InRoot) {
  if (!Alive(W) || W->MessageOnly || !(W->Style & WS_VISIBLE)) return false;
  if (!PtIn(Bounds(0, 0, W->Rect.Width(), W->Rect.Height()), InRoot) || !InRegion(W, InRoot)) return false;
  TPoint Screen{W->Rect.Left + InRoot.X, W->Rect.Top + InRoot.Y};
  return SendMessage(W, WM_NCHITTEST, 0, PointToLParam(Screen)) != HTTRANSPARENT;
}

HWND WindowFromPoint(TPoint Screen) {
  // A copy, because the hit test messages may change the list while it is walked.
  auto T = S().TopLevels;
  for (auto It = T.rbegin(); It != T.rend(); ++It) {
    HWND W = *It;
    if (!Alive(W)) continue;
    TPoint InRoot{Screen.X - W->Rect.Left, Screen.Y - W->Rect.Top};
    if (TopLevelTakes(W, InRoot)) return HitDescend(W, InRoot, Screen);
  }
  return nullptr;
}

HWND wl::WindowFromPointInRoot(HWND Root, TPoint InRoot) {
  // Asks this one root only; other top-level windows lying over the same spot are not considered.
  if (!Alive(Root) || !IsTopLevel(Root) || !TopLevelTakes(Root, InRoot)) return nullptr;
  return HitDescend(Root, InRoot, {Root->Rect.Left + InRoot.X, Root->Rect.Top + InRoot.Y});
}

HWND ChildWindowFromPoint(HWND W, TPoint ClientPt) {
  if (!Alive(W)) return nullptr;
  if (!PtIn(Bounds(0, 0, W->Client.Width(), W->Client.Height()), ClientPt)) return nullptr;
  // Looks at direct children only, and ignores regions, hit tests and the disabled state. A point
  // outside the client area gives null, one on no child gives W.
  for (size_t I = W->Children.Size(); I-- > 0;)
    if (HWND C = W->Children[I]; (C->Style & WS_VISIBLE) && PtIn(C->Rect, ClientPt)) return C;
  return W;
}

// ---- Invalidation ----

bool InvalidateRect(HWND W, const TRect* R, bool Erase) {
  if (!Alive(W)) return false;
  InvalidateTree(W, R, Erase, false, false);
  return true;
}

bool ValidateRect(HWND W, const TRect* R) {
  if (!Alive(W)) return false;
  // All or nothing: R must cover the whole update. With {10,10,20,20} waiting, {0,0,50,50} clears
  // it, while {0,0,15,50} leaves all of it in place.
  if (!R || (W->HasUpdate && Intersect(W->Update, *R) == W->Update)) {
    W->HasUpdate = false;
    W->Erase = false;
    W->Update = TRect{};
    RemovePending(W);
  }
  return true;
}

bool RedrawWindow(HWND W, const TRect* R, UINT Flags) {
  if (!Alive(W)) return false;
  if (Flags & RDW_INVALIDATE)
    InvalidateTree(W, R, (Flags & RDW_ERASE) != 0, (Flags & RDW_ALLCHILDREN) != 0, (Flags & RDW_FRAME) != 0);
  if (Flags & RDW_VALIDATE) ValidateRect(W, R);
  if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(W);
  return true;
}

bool UpdateWindow(HWND W) {
  if (!Alive(W)) return false;
  // The window and its children, in painting order.
  for (int Guard = 0; Guard < 10000; ++Guard) {
    // Checked on each turn, as painting may destroy or hide W. The turn limit ends the loop when
    // windows keep invalidating each other.
    if (!Alive(W) || !Showing(W)) break;
    HWND Next = FirstQueuedIn(W);
    if (!Next) break;
    PaintNow(Next);
  }
  FlushPending();
  return true;
}

// Asking does not validate: the area stays pending. With nothing waiting, R becomes empty and the
// answer is false.
bool GetUpdateRect(HWND W, TRect* R, bool Erase) {
  if (!Alive(W)) return false;
  if (R) *R = W->HasUpdate ? W->Update : TRect{};
  if (Erase && W->HasUpdate && W->Erase) {
    HDC DC = GetDC(W);
    W->Erase = SendMessage(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) == 0 && false;
    ReleaseDC(W, DC);
  }
  return W->HasUpdate;
}

void UpdateAllWindows() {
  HWND W;
  // Each turn asks again for the first window, since painting one queues those above it. The limit
  // stops windows that invalidate without end, and one flush follows for all of it.
  for (int Guard = 0; Guard < 100000 && NextPaintWindow(&W); ++Guard) PaintNow(W);
  FlushPending();
}

// ---- Pictures ----

cairo_surface_t* GetWindowBackBuffer(HWND W) {
  if (!Alive(W)) return nullptr;
  HWND R = Root(W);
  EnsureBuffer(R);
  // The surface still belongs to the root and is replaced when its size changes, so callers should
  // neither destroy it nor hold on to it.
  return R->Buffer;
}

cairo_surface_t* CaptureWindowSurface(HWND W) {
  if (!Alive(W) || W->MessageOnly) return nullptr;
  // Brings the buffer up to date, so the picture includes changes that were only waiting to be
  // painted.
  UpdateAllWindows();
  HWND R = Root(W);
  EnsureBuffer(R);
  TPoint O = WindowOriginInRoot(W);
  int w = std::max(1, W->Rect.Width()), h = std::max(1, W->Rect.Height());
  cairo_surface_t* Out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(Out);
  // Shifted so that the window's corner lands on 0,0 of the copy: a child at 14,30 in its root is
  // drawn from -14,-30. The caller owns the new surface and must destroy it.
  cairo_set_source_surface(cr, R->Buffer, -O.X, -O.Y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return Out;
}

bool SaveWindowToPNG(HWND W, const std::string& Path) {
  cairo_surface_t* Surf = CaptureWindowSurface(W);
  if (!Surf) return false;
  bool Ok = cairo_surface_write_to_png(Surf, Path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(Surf);
  return Ok;
}

void wl::DestroyAll() {
  // DestroyWindow refuses a window already being destroyed, which would leave the list as it is;
  // the limit keeps that from looping forever. Message-only windows are not in this list and go in
  // the pass over Live.
  for (int Guard = 0; Guard < 1000 && !S().TopLevels.empty(); ++Guard) DestroyWindow(S().TopLevels.back());
  for (HWND W : std::vector<HWND>(S().Live.begin(), S().Live.end()))
    if (Alive(W)) DestroyWindow(W);
  S().PaintQueue.clear();
  S().PaintParked.clear();
}
