// The default window procedure: non-client area (borders and the window's scroll bars), hit
// testing, scroll-bar tracking and the move and size loop.
#include <algorithm>
#include <cstring>

#include "platform/core/Colors.h"
#include "platform/windows/Backend.h"
#include "platform/windows/NestedLoop.h"
#include "platform/windows/WindowTree.h"

using namespace wl;

namespace {

// Keeps the frame of a window that surrounds its client area: how wide it is, how it is painted,
// which part a point hits and what a press there starts. DefWindowProc takes the messages a window
// leaves alone and hands frame work to the DefNc functions, which share one set of geometry
// helpers, so layout, painting and hit testing agree. Scroll state lives in the window record, is
// changed through SetScrollInfo and read again on each paint or drag. A press on a bar or sizing
// edge runs a nested message loop that returns only when the drag ends.
constexpr int ScrollSize = 17;

// Whether the window layer draws a frame for this window: native top-level frames are drawn by
// the desktop, popups and children by us.
bool OwnFrame(HWND W) { return !IsTopLevel(W) || ((W->Style & WS_POPUP) && (W->Style & WS_CAPTION) != WS_CAPTION); }

// The widths add up, so WS_BORDER with WS_EX_CLIENTEDGE gives 3. Each amount must match what
// DefNcPaint draws for the same style, or the client area would overlap the edges or leave a gap
// beside them.
int BorderWidth(HWND W) {
  if (!OwnFrame(W)) return 0;
  int B = 0;
  if (W->ExStyle & WS_EX_CLIENTEDGE) B += 2;
  if (W->ExStyle & WS_EX_STATICEDGE) B += 1;
  if (W->Style & WS_BORDER) B += 1;
  if (W->Style & WS_THICKFRAME) B += 3;
  else if ((W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) B += 2;
  return B;
}

bool BarShown(HWND W, int Bar) { return (W->Style & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0; }

// ---- Menu bar (drawn by the menu code through its handler) ----
TMenuBarHandler& MenuBar() {
  // One handler serves every window. It is built on first use and its callbacks stay empty until
  // SetMenuBarHandler runs, so callers test a callback before calling it.
  static TMenuBarHandler H;
  return H;
}

// The height may depend on the width, as when items wrap, so DefNcCalcSize and GetMenuBarRect must
// both pass the width inside the borders. A negative answer counts as no bar.
int MenuBarHeight(HWND W, int Width) {
  if (!IsTopLevel(W) || W->MessageOnly || !MenuBar().Height) return 0;
  return std::max(0, MenuBar().Height(W, Width));
}

// All rectangles are in window coordinates. Thumb stays empty when there is nothing to scroll or
// the track is too short, and users test it for that.
struct TBarParts {
  TRect Bar, Arrow1, Arrow2, Track, Thumb;
};

// Computes the parts afresh from the window's size and scroll state, so nothing needs updating
// when either changes. A hidden bar gives only empty rectangles.
TBarParts BarParts(HWND W, int Bar) {
  TBarParts P;
  P.Bar = ScrollBarRect(W, Bar);
  if (RectEmpty(P.Bar)) return P;
  bool Vert = Bar == SB_VERT;
  int Len = Vert ? P.Bar.Height() : P.Bar.Width();
  // On a bar shorter than two arrows each arrow takes half the length, which leaves next to no
  // track but never lets the arrows overlap.
  int Arrow = std::min(ScrollSize, Len / 2);
  if (Vert) {
    P.Arrow1 = Bounds(P.Bar.Left, P.Bar.Top, P.Bar.Width(), Arrow);
    P.Arrow2 = Bounds(P.Bar.Left, P.Bar.Bottom - Arrow, P.Bar.Width(), Arrow);
    P.Track = {P.Bar.Left, P.Bar.Top + Arrow, P.Bar.Right, P.Bar.Bottom - Arrow};
  } else {
    P.Arrow1 = Bounds(P.Bar.Left, P.Bar.Top, Arrow, P.Bar.Height());
    P.Arrow2 = Bounds(P.Bar.Right - Arrow, P.Bar.Top, Arrow, P.Bar.Height());
    P.Track = {P.Bar.Left + Arrow, P.Bar.Top, P.Bar.Right - Arrow, P.Bar.Bottom};
  }
  const SCROLLINFO& I = W->Scroll[Bar].Info;
  // Both ends of the range count: 0 to 99 is 100 positions.
  int Range = I.nMax - I.nMin + 1;
  int TrackLen = Vert ? P.Track.Height() : P.Track.Width();
  if (Range <= 0 || TrackLen < 8 || (I.nPage > 0 && static_cast<int>(I.nPage) >= Range)) return P;
  // The thumb takes the page's share of the track but at least 8 pixels. A vertical bar 200 high
  // has a track of 166; with range 0 to 99 and page 10 the thumb is 166 * 10 / 100 = 16 long. The
  // product is taken in 64 bits because a large page would overflow an int.
  int ThumbLen = I.nPage ? std::max(8, static_cast<int>(static_cast<int64_t>(TrackLen) * I.nPage / Range)) : ScrollSize;
  ThumbLen = std::min(ThumbLen, TrackLen);
  // The last position is the one whose page ends at nMax: with 0 to 99 and page 10 that is 90. A
  // page of 0 allows nMax itself.
  int MaxPos = I.nMax - std::max(static_cast<int>(I.nPage) - 1, 0);
  int Span = std::max(1, MaxPos - I.nMin);
  int Pos = std::clamp(I.nPos, I.nMin, std::max(I.nMin, MaxPos));
  // Maps the position onto the free part of the track: with 166 of track, a thumb of 16 and
  // positions 0 to 90, position 45 gives 150 * 45 / 90 = 75. TrackScrollBar does the reverse, so
  // the two formulas must change together.
  int Off = static_cast<int>(static_cast<int64_t>(TrackLen - ThumbLen) * (Pos - I.nMin) / Span);
  if (Vert) P.Thumb = Bounds(P.Track.Left, P.Track.Top + Off, P.Track.Width(), ThumbLen);
  else P.Thumb = Bounds(P.Track.Left + Off, P.Track.Top, ThumbLen, P.Track.Height());
  return P;
}

void Fill(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetColor(Color);
  C->GetBrush()->SetStyle(bsSolid);
  C->FillRect(R);
}

void DrawArrowBox(TCanvas* C, TRect R, int Dir) {
  TRect Box = R;
  DrawFrameControl(C, Box, DFC_SCROLL, static_cast<Cardinal>(Dir));
}

// Disabled arrows are only drawn inactive here; TrackScrollBar reads the same bits to refuse the
// press. The thumb goes on last, over the filled track.
void DrawBar(TCanvas* C, HWND W, int Bar) {
  TBarParts P = BarParts(W, Bar);
  if (RectEmpty(P.Bar)) return;
  bool Vert = Bar == SB_VERT;
  Fill(C, P.Track, BlendColor(clBtnHighlight, clBtnFace, 50));
  const UINT Off = W->Scroll[Bar].DisabledArrows;
  DrawArrowBox(C, P.Arrow1, (Vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | ((Off & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0));
  DrawArrowBox(C, P.Arrow2, (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | ((Off & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0));
  if (!RectEmpty(P.Thumb)) {
    TRect T = P.Thumb;
    Fill(C, T, clBtnFace);
    DrawEdge(C, T, EDGE_RAISED, BF_RECT);
  }
}

}  // namespace

// Window coordinates, inside the borders. When both bars show, each stops short of the corner: a
// 200 x 100 window with a border of 2 has the vertical bar at 181,2 to 198,81 and the horizontal
// one at 2,81 to 181,98, leaving a square that DefNcHitTest reports as the grow box.
TRect wl::ScrollBarRect(HWND W, int Bar) {
  if (!BarShown(W, Bar)) return TRect{};
  int B = BorderWidth(W);
  TRect Inner{B, B, W->Rect.Width() - B, W->Rect.Height() - B};
  bool Both = BarShown(W, SB_VERT) && BarShown(W, SB_HORZ);
  if (Bar == SB_VERT)
    return {Inner.Right - ScrollSize, Inner.Top, Inner.Right, Inner.Bottom - (Both ? ScrollSize : 0)};
  return {Inner.Left, Inner.Bottom - ScrollSize, Inner.Right - (Both ? ScrollSize : 0), Inner.Bottom};
}

// Shrinks the window rectangle in place to the client rectangle. A 200 x 100 window with a border
// of 2, both bars and no menu keeps 2,2 to 181,81.
void wl::DefNcCalcSize(HWND W, TRect* R) {
  int B = BorderWidth(W);
  R->Left += B;
  R->Top += B;
  R->Right -= B;
  R->Bottom -= B;
  // Asked after the borders are off and before the scroll bars are, so the handler sees the same
  // width as in GetMenuBarRect.
  R->Top += MenuBarHeight(W, R->Right - R->Left);
  if (BarShown(W, SB_VERT)) R->Right -= ScrollSize;
  if (BarShown(W, SB_HORZ)) R->Bottom -= ScrollSize;
  // A window smaller than its own frame gets an empty client area, never one with negative width
  // or height.
  if (R->Right < R->Left) R->Right = R->Left;
  if (R->Bottom < R->Top) R->Bottom = R->Top;
}

// Takes a screen point and works in window coordinates, as the client, menu and bar rectangles do.
// The order decides: the sizing edges come last, so they claim only points that no other part
// took.
LRESULT wl::DefNcHitTest(HWND W, TPoint Screen) {
  TRect WR;
  GetWindowRect(W, &WR);
  TPoint P{Screen.X - WR.Left, Screen.Y - WR.Top};
  if (!PtIn(Bounds(0, 0, WR.Width(), WR.Height()), P)) return HTNOWHERE;
  if (PtIn(W->Client, P)) return HTCLIENT;
  if (PtIn(GetMenuBarRect(W), P)) return HTMENU;
  if (PtIn(ScrollBarRect(W, SB_VERT), P)) return HTVSCROLL;
  if (PtIn(ScrollBarRect(W, SB_HORZ), P)) return HTHSCROLL;
  if (BarShown(W, SB_VERT) && BarShown(W, SB_HORZ)) {
    TRect V = ScrollBarRect(W, SB_VERT), H = ScrollBarRect(W, SB_HORZ);
    if (PtIn(TRect{V.Left, H.Top, V.Right, H.Bottom}, P)) return HTGROWBOX;
  }
  if (W->Style & WS_THICKFRAME) {
    int w = WR.Width(), h = WR.Height(), E = 4;
    // Corners need both edges and are tested before single edges. In a 100 x 80 window, 2,78 is
    // within 4 of the left and the bottom and gives HTBOTTOMLEFT, while 2,40 gives HTLEFT.
    bool L = P.X < E, Rt = P.X >= w - E, T = P.Y < E, Bm = P.Y >= h - E;
    if (T && L) return HTTOPLEFT;
    if (T && Rt) return HTTOPRIGHT;
    if (Bm && L) return HTBOTTOMLEFT;
    if (Bm && Rt) return HTBOTTOMRIGHT;
    if (L) return HTLEFT;
    if (Rt) return HTRIGHT;
    if (T) return HTTOP;
    if (Bm) return HTBOTTOM;
  }
  return HTBORDER;
}

void wl::DefNcPaint(HWND W) {
  TRect Bar = GetMenuBarRect(W);
  // The menu bar comes before the OwnFrame test because a top-level window whose frame the desktop
  // draws still has its menu painted here.
  if (!RectEmpty(Bar) && MenuBar().Paint) {
    if (HDC DC = GetWindowDC(W)) {
      IntersectClipRect(DC, Bar.Left, Bar.Top, Bar.Right, Bar.Bottom);
      MenuBar().Paint(W, DC, Bar);
      ReleaseDC(W, DC);
    }
  }
  if (!OwnFrame(W)) return;
  if (BorderWidth(W) == 0 && !BarShown(W, SB_VERT) && !BarShown(W, SB_HORZ)) return;
  HDC DC = GetWindowDC(W);
  if (!DC) return;
  TRect R = Bounds(0, 0, W->Rect.Width(), W->Rect.Height());
  // Keeps the client area out of reach: the thick-frame fill below covers the whole remaining
  // rectangle and would otherwise wipe the window's content.
  ExcludeClipRect(DC, W->Client.Left, W->Client.Top, W->Client.Right, W->Client.Bottom);
  if (W->Style & WS_BORDER) {
    DC->GetBrush()->SetColor(clWindowFrame);
    DC->FrameRect(R);
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
  if (W->Style & WS_THICKFRAME) {
    // Edges are drawn from the outside in. BF_ADJUST shrinks R past each edge, so the next one
    // starts where the last ended; two pixels of edge and one of fill make the 3 that BorderWidth
    // counts.
    DrawEdge(DC, R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    Fill(DC, R, clBtnFace);
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  } else if ((W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(DC, R, EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  if (W->ExStyle & WS_EX_STATICEDGE) DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (W->ExStyle & WS_EX_CLIENTEDGE) DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  DrawBar(DC, W, SB_VERT);
  DrawBar(DC, W, SB_HORZ);
  if (BarShown(W, SB_VERT) && BarShown(W, SB_HORZ)) {
    TRect V = ScrollBarRect(W, SB_VERT), H = ScrollBarRect(W, SB_HORZ);
    Fill(DC, TRect{V.Left, H.Top, V.Right, H.Bottom}, clBtnFace);
  }
  ReleaseDC(W, DC);
}

// ---- Menu bar ----

void SetMenuBarHandler(TMenuBarHandler Handler) { MenuBar() = std::move(Handler); }

int wl::MenuItemHeight() { return MenuBar().ItemHeight ? MenuBar().ItemHeight() : DefaultMenuItemHeight; }

TRect GetMenuBarRect(HWND W) {
  if (!Alive(W)) return TRect{};
  int B = BorderWidth(W);
  int Width = W->Rect.Width() - 2 * B;
  int H = MenuBarHeight(W, Width);
  if (H <= 0 || Width <= 0) return TRect{};
  return {B, B, B + Width, B + H};
}

void DrawMenuBar(HWND W) {
  if (!Alive(W) || !IsTopLevel(W)) return;
  // The bar sits right above the client area: a changed height moves the client area.
  TRect Bar = GetMenuBarRect(W);
  // Without a bar the client area should start right below the border, otherwise at the bar's
  // bottom. Only a difference costs a new layout and a WM_SIZE; a changed caption alone just
  // repaints.
  int Expected = RectEmpty(Bar) ? BorderWidth(W) : Bar.Bottom;
  if (W->Client.Top != Expected) {
    SetWindowPos(W, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SendMessage(W, WM_SIZE, SIZE_RESTORED, MakeLParam(W->Client.Width(), W->Client.Height()));
  }
  InvalidateTree(W, nullptr, false, false, true);
}

// ---- Scroll bars ----

static void FrameChanged(HWND W) {
  // Position and size stay as they are; SWP_FRAMECHANGED makes the client area be worked out
  // again. The outer size has not changed, so WM_SIZE is sent by hand to tell the window its new
  // client size.
  SetWindowPos(W, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SendMessage(W, WM_SIZE, SIZE_RESTORED, MakeLParam(W->Client.Width(), W->Client.Height()));
}

static void RedrawFrame(HWND W) { InvalidateTree(W, nullptr, false, false, true); }

bool ShowScrollBar(HWND W, int Bar, bool Show) {
  if (!Alive(W)) return false;
  DWORD Before = W->Style;
  // Any value other than SB_VERT or SB_HORZ means both bars.
  DWORD Bits = Bar == SB_VERT ? WS_VSCROLL : Bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
  if (Show) W->Style |= Bits;
  else W->Style &= ~Bits;
  // The style is written before the messages go out, so a WM_SIZE handler that asks for the same
  // state again finds nothing to change and the calls do not go round in circles.
  if (W->Style != Before) FrameChanged(W);
  return true;
}

// Switches the arrows only: the track and thumb still answer the pointer. A set bit disables, so
// Arrows of 0 enables both again.
bool EnableScrollBar(HWND W, int Bar, UINT Arrows) {
  if (!Alive(W) || Bar < SB_HORZ || Bar > SB_BOTH || Bar == SB_CTL) return false;
  bool Changed = false;
  for (int B : {SB_HORZ, SB_VERT}) {
    if (Bar != SB_BOTH && Bar != B) continue;
    UINT& Off = W->Scroll[B].DisabledArrows;
    Changed = Changed || Off != (Arrows & ESB_DISABLE_BOTH);
    Off = Arrows & ESB_DISABLE_BOTH;
  }
  if (Changed) RedrawFrame(W);
  return true;
}

UINT GetScrollBarDisabledArrows(HWND W, int Bar) {
  if (!Alive(W) || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  return W->Scroll[Bar].DisabledArrows;
}

// Merges the fields named in fMask into the stored state and returns the position after clamping,
// which may differ from the one asked for. Range is taken before page and page before position,
// for each limits the next.
int SetScrollInfo(HWND W, int Bar, const SCROLLINFO* Info, bool Redraw) {
  if (!Alive(W) || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  SCROLLINFO& I = W->Scroll[Bar].Info;
  if (Info->fMask & SIF_RANGE) {
    I.nMin = Info->nMin;
    I.nMax = std::max(Info->nMin, Info->nMax);
  }
  if (Info->fMask & SIF_PAGE) I.nPage = std::min<UINT>(Info->nPage, static_cast<UINT>(I.nMax - I.nMin + 1));
  if (Info->fMask & SIF_POS) I.nPos = Info->nPos;
  int MaxPos = I.nMax - std::max(static_cast<int>(I.nPage) - 1, 0);
  // A range narrowed without a new page can put MaxPos below nMin; the inner max keeps the clamp's
  // bounds in order, as std::clamp requires.
  I.nPos = std::clamp(I.nPos, I.nMin, std::max(I.nMin, MaxPos));
  if (Info->fMask & SIF_RANGE || Info->fMask & SIF_PAGE) {
    // A bar is needed only when the page does not cover the range: with 0 to 99, a page of 99
    // shows it and a page of 100 hides it. SIF_DISABLENOSCROLL keeps it shown regardless. A change
    // of position alone never shows or hides a bar.
    bool Needed = I.nMax > I.nMin && (I.nPage == 0 || static_cast<int>(I.nPage) <= I.nMax - I.nMin);
    if (Info->fMask & SIF_DISABLENOSCROLL) Needed = true;
    if (Needed != BarShown(W, Bar)) ShowScrollBar(W, Bar, Needed);
  }
  if (Redraw) RedrawFrame(W);
  return I.nPos;
}

// Fills only the fields asked for in fMask and leaves the rest of Info as the caller had it.
// nTrackPos is the thumb's place during a drag, nPos the one last set.
bool GetScrollInfo(HWND W, int Bar, SCROLLINFO* Info) {
  if (!Alive(W) || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return false;
  const SCROLLINFO& I = W->Scroll[Bar].Info;
  if (Info->fMask & SIF_RANGE) Info->nMin = I.nMin, Info->nMax = I.nMax;
  if (Info->fMask & SIF_PAGE) Info->nPage = I.nPage;
  if (Info->fMask & SIF_POS) Info->nPos = I.nPos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = I.nTrackPos;
  return true;
}

// Returns the position before the call, unlike SetScrollInfo, which returns the new one.
int SetScrollPos(HWND W, int Bar, int Pos, bool Redraw) {
  if (!Alive(W) || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  int Old = W->Scroll[Bar].Info.nPos;
  SCROLLINFO I;
  I.fMask = SIF_POS;
  I.nPos = Pos;
  SetScrollInfo(W, Bar, &I, Redraw);
  return Old;
}

int GetScrollPos(HWND W, int Bar) {
  if (!Alive(W) || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  return W->Scroll[Bar].Info.nPos;
}

// The stored position is clamped into the new range, and the bar may appear or vanish with it,
// through SetScrollInfo.
bool SetScrollRange(HWND W, int Bar, int Min, int Max, bool Redraw) {
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  I.nMin = Min;
  I.nMax = Max;
  SetScrollInfo(W, Bar, &I, Redraw);
  return true;
}

// The left button's release may never reach the queue: another client under the pointer or the
// window manager's own grab can take it. While a loop waits for it, the seat is asked every
// 100 ms (where the backend can tell) whether the button is still down, and a release is made
// where it is not; timers come only when no input waits, so a release on its way comes first.
class TReleaseWatch {
 public:
  explicit TReleaseWatch(HWND W) : W_(W) {
    // The headless backend answers -1, so no timer runs there and Tick is false for every message.
    if (GetWindowBackend()->PointerButtonDown(1) >= 0) On_ = SetTimer(W, Id, 100) != 0;
  }
  ~TReleaseWatch() {
    // The window may have been destroyed during the loop, so it is checked before its timer is
    // touched.
    if (On_ && Alive(W_)) KillTimer(W_, Id);
  }
  // Whether M is the watch's own tick, which is never dispatched.
  bool Tick(const TMsg& M) const {
    if (!On_ || M.message != WM_TIMER || M.hwnd != W_ || M.wParam != Id) return false;
    // A release is made only while the layer still counts the button as down and the desktop says
    // 0, up. It enters as ordinary input, in the root window's coordinates, so the waiting loop
    // ends by its usual path.
    if (GetKeyState(VK_LBUTTON) < 0 && GetWindowBackend()->PointerButtonDown(1) == 0) {
      TPoint P;
      GetCursorPos(&P);
      HWND Root = GetAncestorRoot(W_);
      TRect R;
      GetWindowRect(Root, &R);
      InputMouseButtonIn(Root, mbLeft, false, {P.X - R.Left, P.Y - R.Top}, P);
    }
    return true;
  }

 private:
  // The id shares the window's own timer ids: a SetTimer on the same window with this value would
  // replace the watch.
  static constexpr UINT_PTR Id = 0x51E7;
  HWND W_;
  bool On_ = false;
};

// Follows the pointer while a scroll bar is pressed: line and page requests on the arrows and
// the track, thumb tracking on the thumb, then the thumb position and SB_ENDSCROLL.
static void TrackScrollBar(HWND W, int Bar, TPoint Screen) {
  UINT Msg = Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  TRect WR;
  GetWindowRect(W, &WR);
  TPoint P{Screen.X - WR.Left, Screen.Y - WR.Top};
  TBarParts Parts = BarParts(W, Bar);
  bool Vert = Bar == SB_VERT;
  int Code = -1;
  bool Thumb = false;
  const UINT Off = W->Scroll[Bar].DisabledArrows;
  if (PtIn(Parts.Arrow1, P)) {
    if (Off & ESB_DISABLE_LTUP) return;
    Code = SB_LINEUP;
  } else if (PtIn(Parts.Arrow2, P)) {
    if (Off & ESB_DISABLE_RTDN) return;
    Code = SB_LINEDOWN;
  }
  else if (!RectEmpty(Parts.Thumb) && PtIn(Parts.Thumb, P)) Thumb = true;
  else if (!RectEmpty(Parts.Thumb)) Code = (Vert ? P.Y < Parts.Thumb.Top : P.X < Parts.Thumb.Left) ? SB_PAGEUP : SB_PAGEDOWN;
  if (Code < 0 && !Thumb) return;
  // Every scroll message may free the control, its form, or only its window (a style change
  // re-creates it): the loop then ends and touches nothing more.
  TWindowWatch Watch(W);
  TNestedLoop Loop;
  // An arrow or track press sends its one request before the loop starts; the loop then only waits
  // for the release.
  if (Code >= 0) SendMessage(W, Msg, MakeWParam(Code, 0), 0);
  if (Watch.Gone()) return;
  // The distance from the thumb's start to the pointer, taken off every later position so the
  // thumb does not jump to the pointer at the first move.
  int Grab = Thumb ? (Vert ? P.Y - Parts.Thumb.Top : P.X - Parts.Thumb.Left) : 0;
  int TrackPos = W->Scroll[Bar].Info.nPos;
  W->Scroll[Bar].Info.nTrackPos = TrackPos;
  SetCapture(W);
  TReleaseWatch Release(W);
  TMsg M;
  // Losing the capture ends the drag too, which is how WM_CANCELMODE stops it from outside.
  while (!Watch.Gone() && GetCapture() == W && GetMessage(&M, nullptr, 0, 0)) {
    if (Release.Tick(M)) continue;
    // A message filter may take the message, and may also run code that frees the window, hence
    // the check that follows.
    if (CallMsgFilter(&M, MSGF_SCROLLBAR)) continue;
    if (Watch.Gone()) break;
    if (M.message == WM_LBUTTONUP && M.hwnd == W) break;
    if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) break;
    if (M.message == WM_MOUSEMOVE && M.hwnd == W && Thumb) {
      // Measured again at each move, since a handler may have changed the range or the page during
      // the drag.
      TBarParts Now = BarParts(W, Bar);
      const SCROLLINFO& I = W->Scroll[Bar].Info;
      int TrackLen = Vert ? Now.Track.Height() : Now.Track.Width();
      int ThumbLen = Vert ? Now.Thumb.Height() : Now.Thumb.Width();
      int Cur = (Vert ? M.pt.Y - WR.Top - Now.Track.Top : M.pt.X - WR.Left - Now.Track.Left) - Grab;
      int MaxPos = I.nMax - std::max(static_cast<int>(I.nPage) - 1, 0);
      int Span = std::max(1, TrackLen - ThumbLen);
      // The reverse of the offset in BarParts: 75 pixels into 150 free ones, with positions 0 to
      // 90, gives 75 * 90 / 150 = 45. Clamping Cur lets the pointer leave the track while the
      // thumb stops at its end.
      int NewPos = I.nMin + static_cast<int>(static_cast<int64_t>(std::clamp(Cur, 0, Span)) * (MaxPos - I.nMin) / Span);
      if (NewPos != TrackPos) {
        TrackPos = NewPos;
        // Stored before the message goes out, so a handler can read the position through
        // GetScrollInfo with SIF_TRACKPOS.
        W->Scroll[Bar].Info.nTrackPos = TrackPos;
        SendMessage(W, Msg, MakeWParam(SB_THUMBTRACK, TrackPos), 0);
      }
      continue;
    }
    if (M.message == WM_MOUSEMOVE) continue;
    TranslateMessage(&M);
    DispatchMessage(&M);
  }
  if (Watch.Gone()) return;
  if (GetCapture() == W) ReleaseCapture();
  if (Watch.Gone()) return;
  // Escape ends a thumb drag as a release does: the last tracked position is still sent.
  if (Thumb) SendMessage(W, Msg, MakeWParam(SB_THUMBPOSITION, TrackPos), 0);
  if (Watch.Gone()) return;
  SendMessage(W, Msg, MakeWParam(SB_ENDSCROLL, 0), 0);
}

// Moves or sizes a window with the pointer until the button is released, offering each new
// rectangle (screen coordinates) through WM_MOVING or WM_SIZING.
static void MoveSizeLoop(HWND W, LRESULT Hit, TPoint Start) {
  TRect StartRect;
  GetWindowRect(W, &StartRect);
  // A handler may destroy the window (or free its form) at any message: the loop then ends.
  TWindowWatch Watch(W);
  TNestedLoop Loop;
  SendMessage(W, WM_ENTERSIZEMOVE, 0, 0);
  if (Watch.Gone()) return;
  SetCapture(W);
  TReleaseWatch Release(W);
  bool Cancelled = false;
  TMsg M;
  while (!Watch.Gone() && GetCapture() == W && GetMessage(&M, nullptr, 0, 0)) {
    if (Release.Tick(M)) continue;
    if (M.message == WM_LBUTTONUP) break;
    if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) {
      Cancelled = true;
      break;
    }
    if (M.message == WM_MOUSEMOVE && M.hwnd == W) {
      int DX = M.pt.X - Start.X, DY = M.pt.Y - Start.Y;
      // Each rectangle is worked out from the start, not from the last step, so changes a handler
      // makes to one proposal do not add up over the drag.
      TRect R = StartRect;
      WPARAM Edge = 0;
      switch (Hit) {
        case HTCAPTION: R = OffsetRect(R, DX, DY); break;
        case HTLEFT: R.Left += DX; Edge = WMSZ_LEFT; break;
        case HTRIGHT: R.Right += DX; Edge = WMSZ_RIGHT; break;
        case HTTOP: R.Top += DY; Edge = WMSZ_TOP; break;
        case HTBOTTOM: R.Bottom += DY; Edge = WMSZ_BOTTOM; break;
        case HTTOPLEFT: R.Left += DX; R.Top += DY; Edge = WMSZ_TOPLEFT; break;
        case HTTOPRIGHT: R.Right += DX; R.Top += DY; Edge = WMSZ_TOPRIGHT; break;
        case HTBOTTOMLEFT: R.Left += DX; R.Bottom += DY; Edge = WMSZ_BOTTOMLEFT; break;
        case HTBOTTOMRIGHT: case HTGROWBOX: R.Right += DX; R.Bottom += DY; Edge = WMSZ_BOTTOMRIGHT; break;
        default: break;
      }
      // Dragging an edge past the opposite one leaves at least one pixel each way.
      if (R.Right < R.Left + 1) R.Right = R.Left + 1;
      if (R.Bottom < R.Top + 1) R.Bottom = R.Top + 1;
      // The handler gets a pointer to R and may change it; what it leaves there is what
      // SetWindowPos applies.
      SendMessage(W, Hit == HTCAPTION ? WM_MOVING : WM_SIZING, Edge, reinterpret_cast<LPARAM>(&R));
      if (Watch.Gone()) break;
      TPoint TL = R.TopLeft();
      // R is in screen coordinates, but a child is placed relative to its parent's client area.
      if (!IsTopLevel(W)) ScreenToClient(W->Parent, &TL);
      SetWindowPos(W, nullptr, TL.X, TL.Y, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (M.message == WM_MOUSEMOVE) continue;
    TranslateMessage(&M);
    DispatchMessage(&M);
  }
  if (Watch.Gone()) return;
  if (GetCapture() == W) ReleaseCapture();
  if (Watch.Gone()) return;
  // Escape puts the starting rectangle back before WM_EXITSIZEMOVE, so the window sees its final
  // place first.
  if (Cancelled) {
    TPoint TL = StartRect.TopLeft();
    if (!IsTopLevel(W)) ScreenToClient(W->Parent, &TL);
    SetWindowPos(W, nullptr, TL.X, TL.Y, StartRect.Width(), StartRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (Watch.Gone()) return;
  }
  SendMessage(W, WM_EXITSIZEMOVE, 0, 0);
}

// Returns true when the hit started a loop, and only after that loop has ended; the window may be
// gone by then. DefNcHitTest never answers HTCAPTION, so a move starts only when a caller passes
// that code itself.
bool wl::DefNcButtonDown(HWND W, LRESULT Hit, TPoint Screen) {
  switch (Hit) {
    case HTVSCROLL: TrackScrollBar(W, SB_VERT, Screen); return true;
    case HTHSCROLL: TrackScrollBar(W, SB_HORZ, Screen); return true;
    case HTCAPTION: case HTLEFT: case HTRIGHT: case HTTOP: case HTBOTTOM: case HTTOPLEFT: case HTTOPRIGHT:
    case HTBOTTOMLEFT: case HTBOTTOMRIGHT: case HTGROWBOX:
      MoveSizeLoop(W, Hit, Screen);
      return true;
    default: return false;
  }
}

static TCursor CursorForHit(LRESULT Hit) {
  switch (Hit) {
    case HTLEFT: case HTRIGHT: return crSizeWE;
    case HTTOP: case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: case HTGROWBOX: return crSizeNWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
  }
}

// Works as the end of the chain for messages a window does not handle. Several of them climb from
// child to parent by SendMessage, so a form can answer for its controls.
LRESULT DefWindowProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (!Alive(W)) return 0;
  switch (Msg) {
    case WM_NCCREATE: return 1;
    case WM_NCCALCSIZE:
      if (LP) DefNcCalcSize(W, reinterpret_cast<TRect*>(LP));
      return 0;
    case WM_NCHITTEST: return DefNcHitTest(W, LParamToPoint(LP));
    case WM_NCPAINT: DefNcPaint(W); return 0;
    case WM_NCACTIVATE: return 1;
    case WM_ERASEBKGND: {
      // Returning 0 says that nothing was erased: there is no background colour or no device
      // context.
      if (W->Background == clNone || !WP) return 0;
      auto* DC = reinterpret_cast<HDC>(WP);
      Fill(DC, Bounds(0, 0, W->Client.Width(), W->Client.Height()), W->Background);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT PS;
      // The empty pair marks the invalid area as painted; without it WM_PAINT would keep coming.
      BeginPaint(W, &PS);
      EndPaint(W, &PS);
      return 0;
    }
    case WM_SETTEXT:
      W->Text = LP ? reinterpret_cast<const char*>(LP) : "";
      if (IsTopLevel(W) && S().Backend && !W->MessageOnly) S().Backend->SetTitle(W, W->Text);
      return 1;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(W->Text.size());
    case WM_GETTEXT: {
      if (!LP || WP == 0) return 0;
      // WP counts the closing zero: for "Hello" and a buffer of 4, three characters and the zero
      // are written and 3 is returned.
      size_t N = std::min(W->Text.size(), static_cast<size_t>(WP) - 1);
      std::memcpy(reinterpret_cast<char*>(LP), W->Text.data(), N);
      reinterpret_cast<char*>(LP)[N] = 0;
      return static_cast<LRESULT>(N);
    }
    case WM_CLOSE: DestroyWindow(W); return 0;
    case WM_SETCURSOR: {
      // The parent is asked first, and a nonzero answer means it has set the cursor, so the child
      // leaves it alone.
      if ((W->Style & WS_CHILD) && W->Parent && SendMessage(W->Parent, WM_SETCURSOR, WP, LP)) return 1;
      LRESULT Hit = static_cast<SmallInt>(LoWord(static_cast<uintptr_t>(LP)));
      SetCursor(Hit == HTCLIENT ? crDefault : CursorForHit(Hit));
      return 0;
    }
    case WM_MOUSEACTIVATE:
      if ((W->Style & WS_CHILD) && W->Parent) {
        LRESULT R = SendMessage(W->Parent, WM_MOUSEACTIVATE, WP, LP);
        if (R) return R;
      }
      return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN: DefNcButtonDown(W, static_cast<LRESULT>(WP), LParamToPoint(LP)); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off, as they are not part of it. The close is
      // posted, so the window is not destroyed while this message is still being handled.
      if ((WP & 0xFFF0) == SC_CLOSE) PostMessage(W, WM_CLOSE);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
      if ((W->Style & WS_CHILD) && W->Parent) return SendMessage(W->Parent, Msg, WP, LP);
      return 0;
    case WM_ACTIVATE:
      if (LoWord(WP) != WA_INACTIVE) {
        HWND F = GetFocus();
        // Focus already on the window or inside it stays put, so activation does not pull it away
        // from a control.
        if (!F || (F != W && !IsChild(W, F))) SetFocus(W);
      }
      return 0;
    case WM_SETREDRAW:
      W->NoRedraw = WP == 0;
      return 0;
    case WM_CANCELMODE:
      // Giving up the capture also ends a scroll or move loop running for this window, since both
      // go on only while it holds the capture.
      if (GetCapture() == W) ReleaseCapture();
      return 0;
    case WM_GETDLGCODE: return 0;
    default: return 0;
  }
}
