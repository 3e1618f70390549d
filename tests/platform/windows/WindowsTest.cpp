/*
 * Drives the window layer the way a program and its user would and checks what the windows get to
 * see. Tests create windows whose procedures are lambdas that log messages or paint a colour, then
 * feed in events through the Input functions or PostMessage. Input and posted messages wait in a
 * queue until ProcessPendingMessages or PeekMessage takes them out, while focus changes reach the
 * procedures at once. UpdateAllWindows brings the picture up to date before pixels or paint order
 * are compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/Backend.h"
#include "platform/windows/Windows.h"

namespace {

class WindowsTest : public ::testing::Test {
 protected:
  // Resetting both before and after a test keeps its windows from reaching the next one; TearDown
  // runs even when an ASSERT ended the test early.
  void SetUp() override {
    ResetWindowLayer();
    UseTestClock(true);
  }
  void TearDown() override { ResetWindowLayer(); }

  struct TLogged {
    std::vector<std::string>* Log;
    std::string Name;
  };
  // A window with a parent becomes a child placed in the parent's coordinates, one without becomes
  // a popup on the screen. Both are visible from the start, and Style adds to these flags. A null
  // Proc is used where a test needs no procedure of its own.
  static HWND Make(HWND Parent, TRect R, WNDPROC Proc, DWORD Style = 0, DWORD ExStyle = 0) {
    TCreateWindowParams P;
    P.Style = Style | WS_VISIBLE | (Parent ? WS_CHILD : WS_POPUP);
    P.ExStyle = ExStyle;
    P.X = R.Left, P.Y = R.Top, P.Width = R.Width(), P.Height = R.Height();
    P.Parent = Parent;
    P.WndProc = std::move(Proc);
    return CreateWindowEx(P);
  }
  // A window procedure that paints its whole client area in one colour.
  static WNDPROC Filler(TColor C) {
    // C is captured by value because the procedure outlives this call.
    return [C](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
      if (Msg == WM_PAINT) {
        PAINTSTRUCT PS;
        HDC DC = BeginPaint(H, &PS);
        DC->GetBrush()->SetColor(C);
        TRect R;
        GetClientRect(H, &R);
        // Fills the whole client area, not just the invalid part; keeping the colour off children
        // and higher siblings is left to the layer, which the painting tests check.
        DC->FillRect(R);
        EndPaint(H, &PS);
        return 0;
      }
      return DefWindowProc(H, Msg, WP, LP);
    };
  }
};

TEST_F(WindowsTest, FocusMessagesNameTheOtherWindow) {
  std::vector<std::string> Log;
  // Builds a logger for one window. WP carries the handle of the other window, or 0 if there is
  // none, and its class name makes the log readable.
  auto Proc = [&Log](std::string N) {
    return [&Log, N](HWND W, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
      if (Msg == WM_SETFOCUS) Log.push_back(N + " set from " + (WP ? GetWindowClassName(reinterpret_cast<HWND>(WP)) : "none"));
      if (Msg == WM_KILLFOCUS) Log.push_back(N + " kill to " + (WP ? GetWindowClassName(reinterpret_cast<HWND>(WP)) : "none"));
      return DefWindowProc(W, Msg, WP, LP);
    };
  };
  // One parameter block serves all three windows, so whatever isn't set again carries over: b
  // keeps the style and parent set for a.
  TCreateWindowParams P;
  P.Style = WS_POPUP | WS_VISIBLE;
  P.Width = 100, P.Height = 100;
  P.ClassName = "top";
  P.WndProc = Proc("top");
  HWND Top = CreateWindowEx(P);
  P.Style = WS_CHILD | WS_VISIBLE;
  P.Parent = Top;
  P.ClassName = "a";
  P.WndProc = Proc("a");
  HWND A = CreateWindowEx(P);
  P.ClassName = "b";
  P.WndProc = Proc("b");
  HWND B = CreateWindowEx(P);
  // Drops what creation logged; the first expected entry, "top kill to a", shows that the top
  // window already had the focus.
  Log.clear();
  EXPECT_EQ(GetActiveWindow(), Top);
  SetFocus(A);
  SetFocus(B);
  DestroyWindow(B);
  // The focus goes to no window when its owner is destroyed, neither back to a nor up to the
  // parent.
  EXPECT_EQ(GetFocus(), nullptr);
  // The window losing the focus is told before the one gaining it.
  EXPECT_EQ(Log, (std::vector<std::string>{"top kill to a", "a set from top", "a kill to b", "b set from a", "b kill to none"}));
}

// The input method hears what the focused window's text is for: at every focus change, and when
// the purpose of the focused window changes; the purpose of a window without the focus waits.
TEST_F(WindowsTest, TheFocusedWindowsInputPurposeReachesTheInputMethod) {
  using THeard = std::vector<std::pair<HWND, TImePurpose>>;
  // A backend that records the purposes it is told and answers the other calls with the bare
  // minimum: one monitor whose work area is its full size.
  class TListening : public TWindowBackend {
   public:
    explicit TListening(THeard& H) : Heard(H) {}
    std::string Name() const override { return "listening"; }
    void WaitForEvents(int64_t) override {}  // the test posts nothing to wait for
    std::vector<TMonitorInfo> Monitors() const override { return {{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1024), true}}; }
    void SetImePurpose(HWND W, TImePurpose P) override { Heard.push_back({W, P}); }
    // A reference, because the layer takes ownership of the backend while the test still has to
    // read the list.
    THeard& Heard;
  };
  THeard Heard;
  SetWindowBackend(std::make_unique<TListening>(Heard));
  // Puts the headless backend back on any way out of the test. Declared after Heard, it is
  // destroyed first, while the list still exists.
  struct TBack {
    ~TBack() { SetWindowBackend(CreateHeadlessBackend()); }
  } Back;
  const WNDPROC Plain = [](HWND H, UINT Msg, WPARAM WP, LPARAM LP) { return DefWindowProc(H, Msg, WP, LP); };
  HWND Top = Make(nullptr, Rect(0, 0, 200, 100), Plain);
  HWND Password = Make(Top, Rect(0, 0, 100, 20), Plain);
  HWND Text = Make(Top, Rect(0, 30, 100, 50), Plain);
  Heard.clear();
  SetImePurpose(Password, ipPassword);
  // The purpose is stored with the window and goes out at the first SetFocus below.
  EXPECT_TRUE(Heard.empty());
  SetFocus(Password);
  SetFocus(Text);
  SetFocus(Password);
  SetImePurpose(Password, ipFreeForm);
  SetImePurpose(Text, ipPassword);
  // Text was given no purpose before its turn, so ipFreeForm is the default. Its later change to
  // ipPassword adds no fifth entry because Password has the focus then.
  EXPECT_EQ(Heard, (THeard{{Password, ipPassword}, {Text, ipFreeForm}, {Password, ipPassword}, {Password, ipFreeForm}}));
  EXPECT_EQ(GetImePurpose(Text), ipPassword);
}

TEST_F(WindowsTest, KeysBecomeCharactersAndKeyStateFollowsRetrieval) {
  std::vector<std::pair<UINT, WPARAM>> Got;
  SHORT ShiftDuringY = 0;
  HWND W = Make(nullptr, Rect(0, 0, 50, 50), [&](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
    if (Msg == WM_KEYDOWN || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN || Msg == WM_SYSCHAR) Got.push_back({Msg, WP});
    // Read inside the procedure because the key state follows the messages taken from the queue:
    // Shift's release is already queued when Y is handled, yet Shift still counts as down.
    if (Msg == WM_KEYDOWN && WP == 'Y') ShiftDuringY = GetKeyState(VK_SHIFT);
    return DefWindowProc(H, Msg, WP, LP);
  });
  SetFocus(W);
  InputKeyDown(VK_SHIFT);
  InputKeyDown('Y');
  InputKeyUp(VK_SHIFT);
  InputKeyDown(VK_DECIMAL, KeyCharDefault, true);
  InputKeyDown('A', 0);   // an input method sends the text on its own
  // Two bytes of UTF-8 arrive as one WM_CHAR with the code point 0xE9.
  InputText("é");
  // With the Alt key held, the next key comes as WM_SYSKEYDOWN and WM_SYSCHAR instead of the plain
  // messages.
  InputKeyDown(VK_MENU);
  InputKeyDown('F');
  ProcessPendingMessages();
  // A pressed key sets the top bit of the SHORT, which makes it negative.
  EXPECT_LT(ShiftDuringY, 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Key messages carry the key code and character messages the text: F without Shift gives 'F' and
  // then 'f', Y with Shift gives 'Y' twice. The A key has no character after it because 0 was
  // passed for it.
  std::vector<std::pair<UINT, WPARAM>> Expected{{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'Y'},      {WM_CHAR, 'Y'},
                                                {WM_KEYDOWN, VK_DECIMAL}, {WM_CHAR, '.'},       {WM_KEYDOWN, 'A'},
                                                {WM_CHAR, 0xE9},          {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'},
                                                {WM_SYSCHAR, 'f'}};
  EXPECT_EQ(Got, Expected);
}

TEST_F(WindowsTest, MouseRoutingHitTestCaptureAndDoubleClick) {
  std::vector<std::string> Log;
  auto Logger = [&Log](std::string N) {
    return [&Log, N](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
      TPoint P = LParamToPoint(LP);
      if (Msg == WM_LBUTTONDOWN) Log.push_back(N + " down " + std::to_string(P.X) + "," + std::to_string(P.Y));
      if (Msg == WM_LBUTTONDBLCLK) Log.push_back(N + " dbl");
      if (Msg == WM_LBUTTONUP) Log.push_back(N + " up");
      if (Msg == WM_MOUSEMOVE) Log.push_back(N + " move " + std::to_string(P.X) + "," + std::to_string(P.Y));
      // HTTRANSPARENT hands the hit to the sibling below, so glass gets no mouse message though it
      // lies on top.
      if (Msg == WM_NCHITTEST && N == "glass") return HTTRANSPARENT;
      return DefWindowProc(H, Msg, WP, LP);
    };
  };
  HWND Top = Make(nullptr, Rect(100, 100, 300, 300), Logger("top"));
  HWND Child = Make(Top, Rect(10, 10, 60, 60), Logger("child"), WS_BORDER);
  Make(Top, Rect(10, 10, 60, 60), Logger("glass"));  // above the child, but transparent to hits
  // With this style the second press comes as a double click in place of a second "down"; being
  // one pixel off doesn't prevent it.
  SetClassStyle(Child, CS_DBLCLKS);
  InputMouseDown(mbLeft, {120, 120});  // child client (border 1): 9,9
  InputMouseUp(mbLeft, {120, 120});
  InputMouseDown(mbLeft, {121, 120});
  InputMouseUp(mbLeft, {121, 120});
  ProcessPendingMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"child down 9,9", "child up", "child dbl", "child up"}));
  Log.clear();
  // The captured window gets the pointer even outside its bounds, still in its own client
  // coordinates: its client starts at 100 + 10 + 1 = 111, so 250,260 becomes 139,149.
  SetCapture(Child);
  InputMouseMove({250, 260});
  ProcessPendingMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"child move 139,149"}));
  ReleaseCapture();
  Log.clear();
  // The same point without capture goes to the window under it: 250 - 100 = 150 and 260 - 100 =
  // 160.
  InputMouseMove({250, 260});
  ProcessPendingMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"top move 150,160"}));
}

TEST_F(WindowsTest, MessageFilterHookSeesModalLoopMessagesAndChains) {
  HWND W = Make(nullptr, Rect(0, 0, 50, 50), nullptr);
  std::vector<std::string> Log;
  HHOOK First = nullptr, Second = nullptr;
  // The lambda captures First by reference because the handle exists only after SetWindowsHookEx
  // returns, while CallNextHookEx needs it later.
  First = SetWindowsHookEx(WH_MSGFILTER, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    Log.push_back("first " + std::to_string(reinterpret_cast<TMsg*>(LP)->wParam));
    return CallNextHookEx(First, Code, WP, LP);
  });
  Second = SetWindowsHookEx(WH_MSGFILTER, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    auto* M = reinterpret_cast<TMsg*>(LP);
    Log.push_back("second " + std::to_string(M->wParam));
    // LP points at the caller's own message, so the change reaches both the next hook in the chain
    // and the caller.
    if (Code == MSGF_MENU && M->message == WM_KEYDOWN && M->wParam == VK_LEFT) M->wParam = VK_RIGHT;  // rewrite
    return CallNextHookEx(Second, Code, WP, LP);
  });
  std::vector<HWND> Seen;
  HHOOK Get = SetWindowsHookEx(WH_GETMESSAGE, [&](int, WPARAM, LPARAM LP) -> LRESULT {
    Seen.push_back(reinterpret_cast<TMsg*>(LP)->hwnd);
    return 0;
  });
  PostMessage(W, WM_KEYDOWN, VK_LEFT, 0);
  TMsg M;
  ASSERT_TRUE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
  // False means that no hook claimed the message and the caller goes on to handle it.
  EXPECT_FALSE(CallMsgFilter(&M, MSGF_MENU));
  EXPECT_EQ(M.wParam, static_cast<WPARAM>(VK_RIGHT));
  // The hook installed last runs first: it sees VK_LEFT (37), and the older one already sees the
  // rewritten VK_RIGHT (39).
  EXPECT_EQ(Log, (std::vector<std::string>{"second 37", "first 39"}));
  // The single entry comes from PeekMessage; CallMsgFilter doesn't run the WH_GETMESSAGE hook.
  EXPECT_EQ(Seen, std::vector<HWND>{W});
  UnhookWindowsHookEx(Second);
  Log.clear();
  CallMsgFilter(&M, MSGF_MENU);
  // M still holds the rewritten key, so 39 appears even without the second hook.
  EXPECT_EQ(Log, std::vector<std::string>{"first 39"});
  UnhookWindowsHookEx(First);
  UnhookWindowsHookEx(Get);
}

TEST_F(WindowsTest, ScrollBarThumbTrackingAndMoveSizeLoop) {
  std::vector<std::pair<int, int>> Scrolls;
  HWND Top = Make(nullptr, Rect(0, 0, 400, 400), nullptr);
  HWND Grid = Make(Top, Rect(10, 10, 210, 210), [&](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
    // The position travels in the high 16 bits and is read back as a signed number.
    if (Msg == WM_VSCROLL) Scrolls.push_back({LoWord(WP), static_cast<SmallInt>(HiWord(WP))});
    return DefWindowProc(H, Msg, WP, LP);
  });
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range 0 to 99 includes both ends, so with a page of 10 the highest position is 90.
  SI.nMin = 0, SI.nMax = 99, SI.nPage = 10, SI.nPos = 0;
  SetScrollInfo(Grid, SB_VERT, &SI, true);
  TRect CR;
  GetClientRect(Grid, &CR);
  EXPECT_EQ(CR.Width(), 200 - 17);  // the bar took its room
  // Drag the thumb (top of the track at y = 10 + 17) half-way down.
  InputMouseDown(mbLeft, {10 + 190, 10 + 17 + 5});
  // The track is 200 - 2 * 17 = 166 pixels and the thumb about a tenth of it, which leaves some
  // 149 to travel; 73 of them are nearly half of the 90 positions. The check below allows 2 either
  // way for rounding.
  InputMouseMove({10 + 190, 10 + 17 + 5 + 73});
  InputMouseUp(mbLeft, {10 + 190, 10 + 17 + 5 + 73});
  ProcessPendingMessages();
  // The checks below index the first and the last two entries, so fewer than three must stop the
  // test here.
  ASSERT_GE(Scrolls.size(), 3u);
  EXPECT_EQ(Scrolls[0].first, SB_THUMBTRACK);
  EXPECT_NEAR(Scrolls[0].second, 45, 2);
  EXPECT_EQ(Scrolls[Scrolls.size() - 2].first, SB_THUMBPOSITION);
  EXPECT_EQ(Scrolls.back().first, SB_ENDSCROLL);
  // The size loop of a child answering HTBOTTOMRIGHT, with WM_SIZING able to change the size.
  std::vector<UINT> Loop;
  HWND Box = Make(Top, Rect(250, 250, 300, 300), [&](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
    // Every point of the box counts as its bottom right corner, so a press anywhere in it starts
    // the size loop.
    if (Msg == WM_NCHITTEST) return HTBOTTOMRIGHT;
    if (Msg == WM_SIZING) {
      // LP points at the proposed rectangle, and editing it in place changes the size the window
      // gets.
      auto* R = reinterpret_cast<TRect*>(LP);
      if (R->Width() > 80) R->Right = R->Left + 80;
    }
    if (Msg == WM_ENTERSIZEMOVE || Msg == WM_SIZING || Msg == WM_EXITSIZEMOVE) Loop.push_back(Msg);
    return DefWindowProc(H, Msg, WP, LP);
  });
  InputMouseDown(mbLeft, {298, 298});
  InputMouseMove({318, 308});
  // The pointer is now 100,20 from where it was pressed, so the 50 by 50 box would become 150 by
  // 70; the handler cuts the width to 80, which gives the bounds 250,250 to 330,320.
  InputMouseMove({398, 318});
  InputMouseUp(mbLeft, {398, 318});
  ProcessPendingMessages();
  EXPECT_EQ(GetWindowBoundsInParent(Box), Rect(250, 250, 330, 320));
  // One WM_SIZING for each of the two moves, between a single enter and a single exit.
  EXPECT_EQ(Loop, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_SIZING, WM_SIZING, WM_EXITSIZEMOVE}));
}

TEST_F(WindowsTest, PaintingKeepsChildrenAboveTheirParent) {
  HWND Top = Make(nullptr, Rect(0, 0, 100, 100), Filler(clWhite));
  HWND Child = Make(Top, Rect(20, 20, 60, 60), Filler(clRed));
  UpdateAllWindows();
  InvalidateRect(Top, nullptr, true);  // the parent alone repaints ...
  int Painted = 0;
  while (ProcessPendingMessages() > 0) ++Painted;
  UpdateAllWindows();
  cairo_surface_t* S = CaptureWindowSurface(Top);
  auto Px = [&](int X, int Y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels. The mask drops the top byte and leaves red, green and blue.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S))[X] & 0xFFFFFF;
  };
  EXPECT_EQ(Px(30, 30), 0xFF0000u);  // ... and the child is painted again over it
  EXPECT_EQ(Px(5, 5), 0xFFFFFFu);
  cairo_surface_destroy(S);
  // Hiding the child uncovers the parent.
  ShowWindow(Child, SW_HIDE);
  // No UpdateAllWindows comes before this capture: the uncovered parent must show without it.
  S = CaptureWindowSurface(Top);
  EXPECT_EQ(Px(30, 30), 0xFFFFFFu);
  cairo_surface_destroy(S);
}

TEST_F(WindowsTest, RegisteredMessagesAndPostedOrder) {
  UINT A = RegisterWindowMessage("GridEditDone");
  // Windows gives registered messages numbers from 0xC000 up, clear of the system's and a window's
  // own ones.
  EXPECT_GE(A, 0xC000u);
  // Asking for a name again returns the same number, so separate users of a name agree on it.
  EXPECT_EQ(RegisterWindowMessage("GridEditDone"), A);
  EXPECT_NE(RegisterWindowMessage("MSWHEEL_ROLLMSG"), A);
  std::vector<std::pair<WPARAM, LPARAM>> Got;
  HWND W = Make(nullptr, Rect(0, 0, 10, 10), [&](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
    if (Msg == A) Got.push_back({WP, LP});
    return DefWindowProc(H, Msg, WP, LP);
  });
  PostMessage(W, A, 2, 5);
  PostMessage(W, A, 3, 7);
  DestroyWindow(W);  // nothing is delivered to a destroyed window
  // Neither the two messages queued before the destruction nor this late one may reach the
  // procedure.
  PostMessage(W, A, 9, 9);
  ProcessPendingMessages();
  EXPECT_TRUE(Got.empty());
}

TEST_F(WindowsTest, DisabledScrollBarArrowsIgnoreThePointer) {
  std::vector<int> Codes;
  HWND Top = Make(nullptr, Rect(0, 0, 400, 400), nullptr);
  HWND List = Make(Top, Rect(10, 10, 210, 210), [&](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
    // The end-of-scroll message is left out so that a working click on an arrow counts as one
    // code.
    if (Msg == WM_VSCROLL && LoWord(WP) != SB_ENDSCROLL) Codes.push_back(LoWord(WP));
    return DefWindowProc(H, Msg, WP, LP);
  });
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0, SI.nMax = 99, SI.nPage = 10, SI.nPos = 50;
  SetScrollInfo(List, SB_VERT, &SI, true);
  // Handles the queue after each click, so a click is finished under the arrow state it was made
  // in.
  auto Click = [](TPoint P) {
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    ProcessPendingMessages();
  };
  // Both points lie in the bar on the right edge, 5 pixels from its top and bottom end and so
  // inside the 17-pixel arrows.
  const TPoint Up{10 + 190, 10 + 5}, Down{10 + 190, 210 - 5};
  EXPECT_TRUE(EnableScrollBar(List, SB_BOTH, ESB_DISABLE_LTUP));
  EXPECT_EQ(GetScrollBarDisabledArrows(List, SB_VERT), ESB_DISABLE_LTUP);
  // SB_BOTH also sets the state of the horizontal bar, though only the vertical one was given a
  // range.
  EXPECT_EQ(GetScrollBarDisabledArrows(List, SB_HORZ), ESB_DISABLE_LTUP);
  Click(Up);
  Click(Down);
  EXPECT_EQ(Codes, (std::vector<int>{SB_LINEDOWN}));
  EnableScrollBar(List, SB_VERT, ESB_DISABLE_BOTH);
  Click(Up);
  Click(Down);
  // Still the one code from before: with both arrows disabled neither click adds any.
  EXPECT_EQ(Codes.size(), 1u);
  EnableScrollBar(List, SB_VERT, ESB_ENABLE_BOTH);
  Click(Up);
  EXPECT_EQ(Codes, (std::vector<int>{SB_LINEDOWN, SB_LINEUP}));
  // SB_CTL names neither of the window's own two bars, so the call is refused.
  EXPECT_FALSE(EnableScrollBar(List, SB_CTL, ESB_DISABLE_BOTH));
}

// Siblings invalidated in any order paint bottom to top after their parent; a window inside a
// hidden parent does not paint.
TEST_F(WindowsTest, PendingWindowsPaintInTreeOrder) {
  std::vector<int> Order;
  auto Painter = [&](int Id) {
    return [&Order, Id](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
      if (Msg == WM_PAINT) {
        PAINTSTRUCT PS;
        // BeginPaint marks the window as painted; without it the window would stay pending and be
        // asked again.
        BeginPaint(H, &PS);
        EndPaint(H, &PS);
        Order.push_back(Id);
        return 0;
      }
      return DefWindowProc(H, Msg, WP, LP);
    };
  };
  HWND Top = Make(nullptr, Rect(0, 0, 300, 100), Painter(0));
  std::vector<HWND> Kids;
  // The children stand 60 apart and are 50 wide, so they don't overlap and the order comes from
  // the tree alone. Kids[0] has the Id 1.
  for (int i = 1; i <= 4; ++i) Kids.push_back(Make(Top, Rect(i * 60, 10, i * 60 + 50, 60), Painter(i)));
  HWND Hidden = Make(Kids[3], Rect(0, 0, 10, 10), Painter(9));
  UpdateAllWindows();
  ShowWindow(Kids[3], SW_HIDE);
  // Settles the paints that creation and hiding left behind, so the log cleared next holds just
  // what the test invalidates.
  UpdateAllWindows();
  Order.clear();
  for (int i : {2, 0, 3, 1}) InvalidateRect(Kids[static_cast<size_t>(i)], nullptr, true);
  InvalidateRect(Hidden, nullptr, true);
  InvalidateRect(Top, nullptr, true);
  UpdateAllWindows();
  // The parent comes first though it was invalidated last. Ids 4 and 9 are missing: one is hidden,
  // the other lies inside it.
  EXPECT_EQ(Order, (std::vector<int>{0, 1, 2, 3}));
  // UpdateWindow paints the window's own subtree only, in the same order.
  Order.clear();
  InvalidateRect(Kids[1], nullptr, true);
  InvalidateRect(Kids[0], nullptr, true);
  UpdateWindow(Kids[1]);
  // Kids[0] is invalid too but isn't part of this subtree, so its Id 1 stays pending until
  // UpdateAllWindows.
  EXPECT_EQ(Order, (std::vector<int>{2}));
  UpdateAllWindows();
  EXPECT_EQ(Order, (std::vector<int>{2, 1}));
}

// Overlapping siblings with children of their own: whatever a change uncovers or covers, the
// painted picture is the one a repaint of everything gives (no stale pixels, nothing painted
// under a sibling that lies above it).
TEST_F(WindowsTest, EveryChangeOfOverlappingWindowsPaintsWhatAWholeRepaintPaints) {
  struct TTree {
    HWND Top, A, B, C, A1, B1, Far;
  };
  // A window created later lies above its earlier siblings, so A is the lowest of the three
  // overlapping ones and C the highest. A1 reaches under B, and B1 under C, so the children are
  // partly covered too.
  auto Build = [&] {
    TTree T;
    T.Top = Make(nullptr, Rect(0, 0, 200, 200), Filler(clWhite));
    T.A = Make(T.Top, Rect(10, 10, 110, 110), Filler(clRed));
    T.B = Make(T.Top, Rect(50, 50, 150, 150), Filler(clLime));
    T.C = Make(T.Top, Rect(90, 90, 190, 190), Filler(clBlue));
    T.A1 = Make(T.A, Rect(5, 5, 60, 60), Filler(clYellow));
    T.B1 = Make(T.B, Rect(30, 30, 95, 95), Filler(clAqua));
    T.Far = Make(T.Top, Rect(0, 170, 30, 200), Filler(clFuchsia));  // overlaps nothing
    // The change must start from a finished picture, or a full first paint could hide stale
    // pixels.
    UpdateAllWindows();
    return T;
  };
  auto Picture = [](HWND W) {
    cairo_surface_t* S = CaptureWindowSurface(W);
    const int Stride = cairo_image_surface_get_stride(S), H = cairo_image_surface_get_height(S);
    // The bytes are copied because the surface is released before the pictures are compared.
    std::vector<unsigned char> P(cairo_image_surface_get_data(S), cairo_image_surface_get_data(S) + Stride * H);
    cairo_surface_destroy(S);
    return P;
  };
  const std::vector<std::pair<std::string, std::function<void(TTree&)>>> Changes = {
      {"hide the middle one", [](TTree& T) { ShowWindow(T.B, SW_HIDE); }},
      {"hide and show again", [](TTree& T) {
         // The update in between paints over the place B had, so showing it again has to bring its
         // pixels and its child's back.
         ShowWindow(T.B, SW_HIDE);
         UpdateAllWindows();
         ShowWindow(T.B, SW_SHOW);
       }},
      {"move the lowest over the highest", [](TTree& T) { MoveWindow(T.A, 80, 80, 100, 100, true); }},
      {"move the highest away", [](TTree& T) { MoveWindow(T.C, 120, 0, 70, 70, true); }},
      {"grow the middle one", [](TTree& T) { MoveWindow(T.B, 40, 40, 130, 130, true); }},
      {"destroy the middle one", [](TTree& T) { DestroyWindow(T.B); }},
      {"hand a child to the highest", [](TTree& T) { SetParent(T.A1, T.C); }},
      {"bring the lowest to the top", [](TTree& T) { SetWindowPos(T.A, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"send the highest to the bottom", [](TTree& T) { SetWindowPos(T.C, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"cut the middle one to a triangle", [](TTree& T) { SetWindowRgn(T.B, {{0, 0}, {100, 0}, {0, 100}}, true); }},
      {"move two in one batch", [](TTree& T) {
         // The two moves take effect as one batch, with A and C both leaving their old places and
         // ending up in new ones.
         BeginChildMoves(T.Top);
         MoveWindow(T.A, 100, 0, 100, 100, true);
         MoveWindow(T.C, 0, 100, 100, 100, true);
         EndChildMoves(T.Top);
       }},
      {"a child painted while its parent is hidden, then shown", [](TTree& T) {
         ShowWindow(T.B, SW_HIDE);
         // The child is invalidated while it can't be seen, and A moves before B returns, so B1
         // has to appear correctly in a changed picture.
         InvalidateRect(T.B1, nullptr, true);
         UpdateAllWindows();
         MoveWindow(T.A, 60, 60, 100, 100, true);
         ShowWindow(T.B, SW_SHOW);
       }},
      {"a parent painted alone, its child updated first", [](TTree& T) {
         InvalidateRect(T.B, nullptr, true);
         InvalidateRect(T.B1, nullptr, true);
         // Paints the child ahead of its parent; when B is painted afterwards, it must not cover
         // B1.
         UpdateWindow(T.B1);
       }},
      {"a window added between the others", [](TTree& T) {
         // Without a procedure of its own the window shows just its background colour. It is
         // created on top, and inserting it after T.B then puts it directly below B.
         HWND New = Make(T.Top, Rect(30, 30, 130, 130), nullptr);
         SetWindowBackground(New, clGray);
         SetWindowPos(New, T.B, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
       }},
      {"the far one moved under the others", [](TTree& T) { MoveWindow(T.Far, 70, 70, 30, 30, true); }},
  };
  for (const auto& [Name, Change] : Changes) {
    SCOPED_TRACE(Name);
    // Every change gets a fresh tree, so one case can't influence the next.
    ResetWindowLayer();
    TTree T = Build();
    Change(T);
    UpdateAllWindows();
    auto Got = Picture(T.Top);
    // Invalidates the top window with its frame and all its descendants, which makes the second
    // picture the reference for the first.
    RedrawWindow(T.Top, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    UpdateAllWindows();
    auto Whole = Picture(T.Top);
    size_t Differ = 0;
    // Counts the differing bytes, so a failure tells how much of the picture is wrong. Both
    // pictures have the same size because no change resizes Top.
    for (size_t I = 0; I < Got.size(); ++I) Differ += Got[I] != Whole[I];
    EXPECT_EQ(Differ, 0u);
  }
}

// Posted messages come out in order however the queue wraps, grows, is filtered or purged.
TEST_F(WindowsTest, PostedMessagesKeepTheirOrderThroughTheQueue) {
  std::vector<std::pair<int, int>> Got;
  auto Recorder = [&](int Id) {
    return [&Got, Id](HWND H, UINT Msg, WPARAM WP, LPARAM LP) -> LRESULT {
      if (Msg == WM_USER) Got.push_back({Id, static_cast<int>(WP)});
      return DefWindowProc(H, Msg, WP, LP);
    };
  };
  HWND A = Make(nullptr, Rect(0, 0, 10, 10), Recorder(1));
  HWND B = Make(nullptr, Rect(0, 0, 10, 10), Recorder(2));
  int Next = 0;
  std::vector<std::pair<int, int>> Want;
  for (int Round = 0; Round < 3; ++Round) {
    // Next runs on through the rounds, so a message left over from an earlier round would show up
    // by its number.
    for (int i = 0; i < 150; ++i, ++Next) {
      // Every third message goes to B, which spreads its 50 per round among A's 100.
      HWND To = Next % 3 ? A : B;
      PostMessage(To, WM_USER, static_cast<WPARAM>(Next), 0);
      Want.push_back({To == A ? 1 : 2, Next});
    }
    // B's messages first, taken from the middle of the queue, then the rest in order.
    TMsg M;
    while (PeekMessage(&M, B, 0, 0, PM_REMOVE)) DispatchMessage(&M);
    ProcessPendingMessages();
    std::vector<std::pair<int, int>> ToB, ToA;
    // Splitting keeps the posting order within each window; joining B's part in front of A's gives
    // the order of delivery.
    for (auto& W : Want) (W.first == 2 ? ToB : ToA).push_back(W);
    ToB.insert(ToB.end(), ToA.begin(), ToA.end());
    EXPECT_EQ(Got, ToB);
    Got.clear();
    Want.clear();
  }
  for (int i = 0; i < 10; ++i) {
    PostMessage(A, WM_USER, static_cast<WPARAM>(i), 0);
    // B's numbers start at 100, so one of A's messages among the results would stand out.
    PostMessage(B, WM_USER, static_cast<WPARAM>(100 + i), 0);
  }
  DestroyWindow(A);  // its messages go, B's stay in order
  ProcessPendingMessages();
  // Stops here on a wrong count, since the loop below reads ten entries.
  ASSERT_EQ(Got.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Got[static_cast<size_t>(i)], std::make_pair(2, 100 + i));
}

}  // namespace
