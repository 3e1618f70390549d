// The message queue and loop, sending, timers and the test clock, hooks, focus, activation,
// capture, key state, input routing, system facts and the headless backend.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <thread>
#include <time.h>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/windows/NestedLoop.h"
#include "platform/windows/WindowTree.h"

using namespace wl;

namespace {

// Raw input waiting in the queue: routed to a window when it is retrieved, so that capture and
// focus changes made by earlier messages apply to it.
enum : UINT {
  // IsRaw tests for these codes as one unbroken range from RAW_MOUSEMOVE to RAW_LEAVEALL, so a new
  // kind has to go between those two. They start above 0xFFFF, the largest ordinary window message
  // number, so the two cannot clash.
  RAW_MOUSEMOVE = 0x10001,
  RAW_BUTTONDOWN,
  RAW_BUTTONUP,
  RAW_WHEEL,
  RAW_KEYDOWN,
  RAW_KEYUP,
  RAW_CHAR,
  RAW_LEAVEALL,
};

// Interval and Due are milliseconds, with Due on the scale of NowMs. Seq decides between timers
// due at the same moment: the lower one goes first.
struct TTimerRec {
  HWND Wnd;
  UINT_PTR Id;
  int64_t Interval;
  int64_t Due;
  uint64_t Seq;
  TIMERPROC Proc;
};

// The posted messages: a ring that keeps its storage, so posting allocates nothing once the
// queue has been as long before.
class TMsgRing {
 public:
  bool empty() const { return Size_ == 0; }
  size_t size() const { return Size_; }
  // The mask replaces a modulo and works only for a power-of-two length. With 64 slots and Head_
  // at 62, element 3 is at 65 & 63 = slot 1.
  TMsg& operator[](size_t I) { return Buf_[(Head_ + I) & (Buf_.size() - 1)]; }
  void push_back(const TMsg& M) {
    Reserve();
    (*this)[Size_++] = M;
  }
  void push_front(const TMsg& M) {
    Reserve();
    // Adding the length before taking one off keeps the unsigned value from wrapping: with 64
    // slots, Head_ 0 becomes 63.
    Head_ = (Head_ + Buf_.size() - 1) & (Buf_.size() - 1);
    ++Size_;
    (*this)[0] = M;
  }
  void erase(size_t I) {
    if (I == 0) {
      Head_ = (Head_ + 1) & (Buf_.size() - 1);
    } else {
      for (size_t K = I; K + 1 < Size_; ++K) (*this)[K] = (*this)[K + 1];
    }
    --Size_;
  }
  void insert(size_t I, const TMsg& M) {
    if (I == 0) return push_front(M);
    push_back(M);
    for (size_t K = Size_ - 1; K > I; --K) (*this)[K] = (*this)[K - 1];
    (*this)[I] = M;
  }
  template <class Pred>
  void remove_if(Pred P) {
    // Compacts in place and keeps the order of what stays. Out never passes K, so no entry is
    // overwritten before it has been read.
    size_t Out = 0;
    for (size_t K = 0; K < Size_; ++K)
      if (!P((*this)[K])) (*this)[Out++] = (*this)[K];
    Size_ = Out;
  }
  void clear() { Head_ = Size_ = 0; }

 private:
  void Reserve() {
    // A full ring doubles, starting at 64. The entries are copied in logical order, so the new
    // storage begins at slot 0 and Head_ has to go back to 0 with it.
    if (Size_ < Buf_.size()) return;
    std::vector<TMsg> Bigger(std::max<size_t>(64, Buf_.size() * 2));
    for (size_t K = 0; K < Size_; ++K) Bigger[K] = (*this)[K];
    Buf_.swap(Bigger);
    Head_ = 0;
  }
  std::vector<TMsg> Buf_;  // a power of two long
  size_t Head_ = 0, Size_ = 0;
};

// M is held for each change to Queue, since other threads may post. Timers, key state and the
// click records are used without it and belong to the UI thread.
struct TQueueState {
  std::mutex M;
  std::condition_variable CV;
  TMsgRing Queue;
  bool QuitPending = false;
  int QuitCode = 0;
  std::vector<TTimerRec> Timers;
  uint64_t TimerSeq = 0;
  // Ids handed out by SetTimer for timers that have neither a window nor an id of their own.
  UINT_PTR NextTimerId = 0x10000;
  std::array<uint8_t, 256> KeyDown{};
  std::array<uint8_t, 256> KeyToggle{};
  bool TestClock = false;
  int64_t TestNow = 0;
  DWORD LastTime = 0;
  TPoint LastPos;
  // Double clicks.
  HWND LastDownWnd = nullptr;
  UINT LastDownMsg = 0;
  int64_t LastDownTime = -100000;
  TPoint LastDownPt;
  // Each button's press, until its release: the window and top-level window it went into. A
  // release whose press no window of ours took, or whose press a modal window cut off, is no
  // click anywhere.
  struct TPress {
    HWND Wnd = nullptr;
    HWND Root = nullptr;
    bool Seen = false;
  };
  std::array<TPress, 3> Presses{};
  std::map<std::string, UINT> Registered;
  // Set when Q() builds the state, so whichever thread calls Q() first counts as the UI thread
  // from then on.
  std::thread::id UiThread = std::this_thread::get_id();
};

TQueueState& Q() {
  static TQueueState State;
  return State;
}

const auto StartTime = std::chrono::steady_clock::now();

int64_t RealNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - StartTime).count();
}

// The time stamp of a posted message. Reading the precise clock costs more than posting itself
// on some hosts; a stamp only needs the resolution of a clock tick, which the coarse clock gives
// (on the precise clock's scale, never ahead of it).
int64_t StampNow() {
  if (Q().TestClock) return Q().TestNow;
  timespec T;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &T) != 0) return RealNow();
  const int64_t Start =
      std::chrono::duration_cast<std::chrono::nanoseconds>(StartTime.time_since_epoch()).count();
  const int64_t Now = static_cast<int64_t>(T.tv_sec) * 1000000000 + T.tv_nsec;
  // The coarse clock may still show a tick from before StartTime. A lag of 3 ms would give -3,
  // which becomes a huge number once cast to DWORD, hence the floor at 0.
  return std::max<int64_t>(0, (Now - Start) / 1000000);
}

}  // namespace

// The address of a record is the HHOOK callers hold. Records stay in HookStore after they are
// unhooked, so an old handle still points at valid memory.
struct THookRecord {
  int Type;
  HOOKPROC Proc;
  bool Removed = false;
};

namespace {
// The hooks in force, oldest first; CallHookFrom walks it from the back so that the newest runs
// first.
std::vector<HHOOK>& Hooks() {
  static std::vector<HHOOK> H;
  return H;
}
std::vector<std::unique_ptr<THookRecord>>& HookStore() {
  static std::vector<std::unique_ptr<THookRecord>> H;
  return H;
}

// Runs one hook at most: the nearest of this type below the given position. Older ones run only if
// that hook calls CallNextHookEx. A start of 3 looks at indexes 2, 1, 0, and the list size means
// the newest. With no match the result is 0.
LRESULT CallHookFrom(size_t StartIndexPlusOne, int Type, int Code, WPARAM W, LPARAM L) {
  auto& H = Hooks();
  for (size_t i = std::min(StartIndexPlusOne, H.size()); i-- > 0;) {
    if (H[i]->Type == Type && !H[i]->Removed) {
      HOOKPROC P = H[i]->Proc;
      return P(Code, W, L);
    }
  }
  return 0;
}

bool HasHook(int Type) {
  for (HHOOK H : Hooks())
    if (H->Type == Type && !H->Removed) return true;
  return false;
}
}  // namespace

// Milliseconds since StartTime, or the test clock's value, which moves only when code moves it.
int64_t wl::NowMs() { return Q().TestClock ? Q().TestNow : RealNow(); }

int64_t wl::NextTimerDue() {
  // The largest int64_t stands for no timer at all; WaitMessage tests for exactly that value, and
  // AdvanceTestClock relies on it lying beyond any target.
  int64_t Best = std::numeric_limits<int64_t>::max();
  for (auto& T : Q().Timers) Best = std::min(Best, T.Due);
  return Best;
}

// ---- Backend holder and the headless backend ----

namespace {
// The in-memory screen, and what a desktop that reports no monitor is taken for.
const TMonitorInfo OneScreen{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1024), true};

std::vector<TMonitorInfo>& HeadlessMonitors() {
  static std::vector<TMonitorInfo> M;
  return M;
}

class THeadlessBackend : public TWindowBackend {
 public:
  std::string Name() const override { return "headless"; }
  std::vector<TMonitorInfo> Monitors() const override {
    if (HeadlessMonitors().empty()) return {OneScreen};
    return HeadlessMonitors();
  }
  void WaitForEvents(int64_t TimeoutMs) override {
    std::unique_lock<std::mutex> L(Q().M);
    // Checked under the mutex Enqueue and PostQuitMessage take, so something posted after the
    // caller's last look is seen here instead of being slept through. An early wake-up does no
    // harm, because GetMessage peeks again and comes back.
    if (!Q().Queue.empty() || Q().QuitPending) return;
    // A negative timeout waits until something is posted; WaitMessage passes -1 when no timer is
    // set.
    if (TimeoutMs < 0) Q().CV.wait(L);
    else Q().CV.wait_for(L, std::chrono::milliseconds(TimeoutMs));
  }
  void Wake() override { Q().CV.notify_all(); }
};
}  // namespace

std::unique_ptr<TWindowBackend> CreateHeadlessBackend() { return std::make_unique<THeadlessBackend>(); }

void SetHeadlessMonitors(std::vector<TMonitorInfo> Monitors) { HeadlessMonitors() = std::move(Monitors); }

void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend) { S().Backend = std::move(Backend); }

// Falls back to the headless backend on first use. The pointer stays owned by the shared state and
// ends with the next SetWindowBackend. Code that tests S().Backend directly does without a backend
// instead of creating one.
TWindowBackend* GetWindowBackend() {
  if (!S().Backend) S().Backend = CreateHeadlessBackend();
  return S().Backend.get();
}

// ---- Sending and posting ----

// W's procedure for a window known to be alive.
static LRESULT CallProcOf(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (W->Proc) {
    WNDPROC P = W->Proc;  // the window may subclass or die inside
    return P(W, Msg, WP, LP);
  }
  return DefWindowProc(W, Msg, WP, LP);
}

// Calls the procedure straight away, past the queue, so it may run any code before it returns.
// Callers in this file therefore test Alive again on windows they still need. A window that is
// gone answers 0.
LRESULT SendMessage(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (!Alive(W)) return 0;
  return CallProcOf(W, Msg, WP, LP);
}

static void Enqueue(const TMsg& M, bool Front = false) {
  {
    // The inner block gives the mutex back before the notify, so the woken thread does not run
    // straight into a held lock.
    std::lock_guard<std::mutex> L(Q().M);
    if (Front) Q().Queue.push_front(M);
    else Q().Queue.push_back(M);
  }
  Q().CV.notify_all();
  // The UI thread is not asleep while it posts to itself, so the backend is woken only for posts
  // from other threads.
  if (std::this_thread::get_id() != Q().UiThread && S().Backend) S().Backend->Wake();
}

bool PostMessage(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  // Only the UI thread may ask whether a window lives. A post from another thread is accepted
  // unchecked and returns true; PeekMessage passes over it if the window has gone.
  if (W && std::this_thread::get_id() == Q().UiThread && !Alive(W)) return false;
  TMsg M;
  M.hwnd = W;
  M.message = Msg;
  M.wParam = WP;
  M.lParam = LP;
  M.time = static_cast<DWORD>(StampNow());
  M.pt = S().CursorPos;
  Enqueue(M);
  return true;
}

void PostQuitMessage(int ExitCode) {
  {
    std::lock_guard<std::mutex> L(Q().M);
    // Quitting is a flag and not a queue entry: PeekMessage reports WM_QUIT only after it has
    // found no posted message or input to return. A second call merely replaces the exit code.
    Q().QuitPending = true;
    Q().QuitCode = ExitCode;
  }
  Q().CV.notify_all();
}

UINT RegisterWindowMessage(const std::string& Name) {
  auto& R = Q().Registered;
  auto It = R.find(Name);
  if (It != R.end()) return It->second;
  // Ids count up from 0xC000, so the third new name gets 0xC002. Names are not taken out again,
  // which keeps the count, and so the next id, unique.
  UINT Id = 0xC000 + static_cast<UINT>(R.size());
  R[Name] = Id;
  return Id;
}

// Time and position of the last message taken out of the queue. WM_PAINT, WM_TIMER, WM_QUIT and
// peeks that remove nothing leave both as they were.
DWORD GetMessageTime() { return Q().LastTime; }
TPoint GetMessagePos() { return Q().LastPos; }

void wl::CutPressesInto(HWND Root) {
  for (auto& P : Q().Presses) {
    if (!P.Seen || P.Root != Root) continue;
    HWND W = P.Wnd;
    // Cleared before the message goes out, so that a handler running its own loop already finds no
    // press. The release that comes later then has Seen false and Route drops it.
    P = {};
    // What the window keeps of its press goes (a button drawn down, a selecting drag).
    if (Alive(W)) SendMessage(W, WM_CANCELMODE, 0, 0);
  }
}

// A handle is a pointer, so a later window could get the same address; whatever is left here would
// then reach the wrong one. Raw pointer entries that arrived in this top-level go as well, since
// they carry it in hwnd.
void wl::PurgeWindow(HWND W) {
  {
    std::lock_guard<std::mutex> L(Q().M);
    Q().Queue.remove_if([W](const TMsg& M) { return M.hwnd == W; });
  }
  auto& T = Q().Timers;
  T.erase(std::remove_if(T.begin(), T.end(), [W](const TTimerRec& R) { return R.Wnd == W; }), T.end());
  if (Q().LastDownWnd == W) Q().LastDownWnd = nullptr;
}

// ---- Key state ----

static bool KeyIsDown(int VK) { return VK >= 0 && VK < 256 && Q().KeyDown[static_cast<size_t>(VK)]; }

static void SetKey(int VK, bool Down) {
  if (VK < 0 || VK >= 256) return;
  auto I = static_cast<size_t>(VK);
  // The toggle flips only when the key goes from up to down, so auto-repeat, which reports down
  // again and again, does not flip it.
  if (Down && !Q().KeyDown[I]) Q().KeyToggle[I] ^= 1;
  Q().KeyDown[I] = Down;
}

SHORT GetKeyState(int VK) {
  if (VK < 0 || VK >= 256) return 0;
  auto I = static_cast<size_t>(VK);
  // The high bit means held and the low bit is the toggle. A held key with its toggle set gives
  // 0x8001, which is negative as a SHORT, so callers can test for below zero.
  int V = (Q().KeyDown[I] ? 0x8000 : 0) | (Q().KeyToggle[I] & 1);
  return static_cast<SHORT>(V);
}
// There is no separate live state: keys and buttons change as Route takes their entries, or
// through InputSetModifiers, and both functions show that.
SHORT GetAsyncKeyState(int VK) { return GetKeyState(VK); }

// Route calls SetKey first, so the message for a press includes its own button here and the
// message for a release does not.
static WPARAM MouseKeyFlags() {
  WPARAM F = 0;
  if (KeyIsDown(VK_LBUTTON)) F |= MK_LBUTTON;
  if (KeyIsDown(VK_RBUTTON)) F |= MK_RBUTTON;
  if (KeyIsDown(VK_MBUTTON)) F |= MK_MBUTTON;
  if (KeyIsDown(VK_SHIFT)) F |= MK_SHIFT;
  if (KeyIsDown(VK_CONTROL)) F |= MK_CONTROL;
  return F;
}

void wl::UpdateKeyStateFrom(const TMsg&) {}

// The character for a key when the input source gave none, on a US layout; 0 means the key types
// nothing. Letters follow Shift alone, not the Caps Lock toggle.
uint32_t DefaultCharForKey(Word VK, bool Shift, bool Control) {
  if (VK >= 'A' && VK <= 'Z') {
    // Ctrl with a letter gives its control code: for C, 67 - 65 + 1 = 3.
    if (Control) return static_cast<uint32_t>(VK - 'A' + 1);
    return Shift ? VK : static_cast<uint32_t>(VK + 32);
  }
  if (Control) return (VK == VK_RETURN) ? 10 : 0;
  // The string lists the shifted digits from 0 to 9, so Shift+2 picks index 2, the @ sign.
  if (VK >= '0' && VK <= '9') return Shift ? static_cast<uint32_t>(")!@#$%^&*("[VK - '0']) : VK;
  if (VK >= VK_NUMPAD0 && VK <= VK_NUMPAD9) return static_cast<uint32_t>('0' + VK - VK_NUMPAD0);
  switch (VK) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_DECIMAL: return '.';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_MULTIPLY: return '*';
    case VK_DIVIDE: return '/';
    case VK_OEM_PERIOD: return Shift ? '>' : '.';
    case VK_OEM_COMMA: return Shift ? '<' : ',';
    case VK_OEM_MINUS: return Shift ? '_' : '-';
    case VK_OEM_PLUS: return Shift ? '+' : '=';
    case VK_OEM_1: return Shift ? ':' : ';';
    case VK_OEM_2: return Shift ? '?' : '/';
    case VK_OEM_7: return Shift ? '"' : '\'';
    default: return 0;
  }
}

// ---- Input ----

// Pointer entries keep the top-level they arrived in (hwnd) with the point in its coordinates
// (lParam); entries from a source that knows only the screen point have no window.
static void PostRaw(UINT Kind, WPARAM WP, LPARAM LP, TPoint Pt, uint32_t Ch = 0, HWND Root = nullptr) {
  TMsg M;
  M.hwnd = Root;
  M.message = Kind;
  M.wParam = WP;
  M.lParam = LP;
  M.pt = Pt;
  M.charCode = Ch;
  M.time = static_cast<DWORD>(NowMs());
  Enqueue(M);
}

void InputMouseMove(TPoint P) { PostRaw(RAW_MOUSEMOVE, 0, 0, P); }
void InputMouseDown(TMouseButton B, TPoint P) { PostRaw(RAW_BUTTONDOWN, static_cast<WPARAM>(B), 0, P); }
void InputMouseUp(TMouseButton B, TPoint P) { PostRaw(RAW_BUTTONUP, static_cast<WPARAM>(B), 0, P); }
void InputMouseMoveIn(HWND Root, TPoint InRoot, TPoint P) { PostRaw(RAW_MOUSEMOVE, 0, PointToLParam(InRoot), P, 0, Root); }
void InputMouseButtonIn(HWND Root, TMouseButton B, bool Down, TPoint InRoot, TPoint P) {
  PostRaw(Down ? RAW_BUTTONDOWN : RAW_BUTTONUP, static_cast<WPARAM>(B), PointToLParam(InRoot), P, 0, Root);
}
// The cast through intptr_t keeps the sign of Delta inside the unsigned wParam; Route reverses it,
// so -120 arrives as -120.
void InputMouseWheel(TPoint P, int Delta) { PostRaw(RAW_WHEEL, static_cast<WPARAM>(static_cast<intptr_t>(Delta)), 0, P); }
// Ch may be KeyCharDefault, in which case Route works the character out from the modifiers held at
// that time. The numpad flag travels in lParam until Route builds the real key data.
void InputKeyDown(Word VK, uint32_t Ch, bool Numpad) { PostRaw(RAW_KEYDOWN, VK, Numpad ? 1 : 0, S().CursorPos, Ch); }
void InputKeyUp(Word VK, bool Numpad) { PostRaw(RAW_KEYUP, VK, Numpad ? 1 : 0, S().CursorPos); }
void InputMouseLeaveAll() { PostRaw(RAW_LEAVEALL, 0, 0, S().CursorPos); }

// Decodes UTF-8 and posts one RAW_CHAR for each code point. E2 82 AC starts as 2 with Len 3,
// becomes 0x82 after the second byte and 0x20AC after the third.
void InputText(const std::string& Utf8) {
  size_t i = 0;
  while (i < Utf8.size()) {
    auto C = static_cast<unsigned char>(Utf8[i]);
    uint32_t CP = C;
    int Len = 1;
    if (C >= 0xF0) CP = C & 0x07, Len = 4;
    else if (C >= 0xE0) CP = C & 0x0F, Len = 3;
    else if (C >= 0xC0) CP = C & 0x1F, Len = 2;
    // The bound on the string stops a sequence cut short at the end from reading past it.
    for (int k = 1; k < Len && i + static_cast<size_t>(k) < Utf8.size(); ++k)
      CP = (CP << 6) | (static_cast<unsigned char>(Utf8[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(Len);
    PostRaw(RAW_CHAR, CP, 0, S().CursorPos);
  }
}

// Takes effect at once and not through the queue, so it also applies to input that is still
// waiting to be routed.
void InputSetModifiers(bool Shift, bool Control, bool Alt) {
  SetKey(VK_SHIFT, Shift);
  SetKey(VK_CONTROL, Control);
  SetKey(VK_MENU, Alt);
}

static void SetHover(HWND W) {
  HWND Old = S().Hover;
  if (Old == W) return;
  // Hover is replaced before the old window hears of it, so its WM_MOUSELEAVE handler already sees
  // the new state.
  S().Hover = W;
  if (Alive(Old)) SendMessage(Old, WM_MOUSELEAVE, 0, 0);
}

static HWND RootOf(HWND W) { return GetAncestorRoot(W); }

// Turns a raw input entry into the message for its window; false drops it.
static bool Route(TMsg& M) {
  TPoint Pt = M.pt;
  // A pointer entry from a native window: the window hit, and the point each window of its tree
  // reads, come from the point in that window, never from where we believe it is on the screen.
  HWND Root = (M.message == RAW_MOUSEMOVE || M.message == RAW_BUTTONDOWN || M.message == RAW_BUTTONUP) && Alive(M.hwnd)
                  ? M.hwnd : nullptr;
  const TPoint InRoot = Root ? LParamToPoint(M.lParam) : TPoint{};
  auto InTree = [&](HWND W) { return Root && Alive(W) && RootOf(W) == Root; };
  // The point as W's tree maps it to the screen (the pointer's own place for other trees).
  auto ScreenFor = [&](HWND W) -> TPoint {
    if (!InTree(W)) return Pt;
    // With Root believed to be at (100, 50) and the point at (10, 20) inside it, this gives (110,
    // 70). ScreenToClient takes the same believed origin off again, so a wrong position cancels
    // out.
    return {Root->Rect.Left + InRoot.X, Root->Rect.Top + InRoot.Y};
  };
  auto Under = [&]() -> HWND {
    if (HWND W = Root ? WindowFromPointInRoot(Root, InRoot) : nullptr) return W;
    return WindowFromPoint(Pt);
  };
  // Rewrites M for its target. With the capture, or over the client area, it gets key flags and
  // client coordinates; elsewhere it gets the non-client message, with the hit code in wParam and
  // screen coordinates.
  auto MakeMouse = [&](HWND Target, UINT ClientMsg, UINT NcMsg, LRESULT Hit, WPARAM Flags) {
    M.hwnd = Target;
    if (S().Capture == Target || Hit == HTCLIENT) {
      TPoint C = ScreenFor(Target);
      ScreenToClient(Target, &C);
      M.message = ClientMsg;
      M.wParam = Flags;
      M.lParam = PointToLParam(C);
    } else {
      M.message = NcMsg;
      M.wParam = static_cast<WPARAM>(Hit);
      M.lParam = PointToLParam(ScreenFor(Target));
    }
  };
  switch (M.message) {
    case RAW_LEAVEALL: {
      // The pointer is over no window of ours any more.
      HWND Old = S().Hover;
      // SetHover would send the leave at once; here the entry itself becomes WM_MOUSELEAVE, so the
      // window gets it through the loop like other input.
      S().Hover = nullptr;
      S().CursorPos = {-32000, -32000};
      if (!Alive(Old)) return false;
      M.hwnd = Old;
      M.message = WM_MOUSELEAVE;
      M.wParam = 0;
      M.lParam = 0;
      return true;
    }
    case RAW_MOUSEMOVE: {
      S().CursorPos = Pt;
      HWND Hovered = Under();
      // Hover follows the window really under the pointer, even while a capture sends the move
      // elsewhere.
      SetHover(Hovered);
      HWND Target = S().Capture ? S().Capture : Hovered;
      if (!Alive(Target)) return false;
      // A captured move counts as a client hit without asking, and skips the enabled test and
      // WM_SETCURSOR as well.
      LRESULT Hit = S().Capture ? HTCLIENT : SendMessage(Target, WM_NCHITTEST, 0, PointToLParam(ScreenFor(Target)));
      if (!S().Capture && !IsWindowEnabled(RootOf(Target))) {
        SetCursor(crDefault);
        return false;
      }
      if (!S().Capture) SendMessage(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target), MakeLParam(static_cast<int>(Hit), WM_MOUSEMOVE));
      // The cursor handler may have destroyed the window.
      if (!Alive(Target)) return false;
      MakeMouse(Target, WM_MOUSEMOVE, WM_NCMOUSEMOVE, Hit, MouseKeyFlags());
      return true;
    }
    case RAW_BUTTONDOWN:
    case RAW_BUTTONUP: {
      bool Down = M.message == RAW_BUTTONDOWN;
      auto B = static_cast<TMouseButton>(M.wParam);
      int VK = B == mbLeft ? VK_LBUTTON : B == mbRight ? VK_RBUTTON : VK_MBUTTON;
      // Key state changes before any test that may drop the entry, so a button does not stay
      // marked as held when nobody takes its release.
      SetKey(VK, Down);
      S().CursorPos = Pt;
      HWND Hovered = Under();
      SetHover(Hovered);
      auto& Press = Q().Presses[static_cast<size_t>(B) % 3];
      // The old record is copied and cleared for a press and a release alike. It is filled again
      // only when a press gets through every test below, so a press on a disabled window leaves
      // Seen false and its release is dropped too.
      const auto Pressed = Press;
      Press = {};
      HWND Target = S().Capture ? S().Capture : Hovered;
      if (!Alive(Target)) return false;
      // A release without a capture goes to the window under the pointer, as long as that
      // takes input; one whose press no window took, or a modal window cut off, goes nowhere.
      if (!Down && (!Pressed.Seen || (!S().Capture && !IsWindowEnabled(RootOf(Target))))) return false;
      LRESULT Hit = S().Capture ? HTCLIENT : SendMessage(Target, WM_NCHITTEST, 0, PointToLParam(ScreenFor(Target)));
      UINT Base = B == mbLeft ? WM_LBUTTONDOWN : B == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
      UINT NcBase = B == mbLeft ? WM_NCLBUTTONDOWN : B == mbRight ? WM_NCRBUTTONDOWN : WM_NCMBUTTONDOWN;
      if (Down && !S().Capture) {
        HWND Root = RootOf(Target);
        if (!IsWindowEnabled(Root)) {
          MessageBeep();
          return false;
        }
        // A press in a window that is not active offers to activate it first, unless its extended
        // style declines. WM_MOUSEACTIVATE answers two questions: whether to activate, and whether
        // to swallow the press.
        if (Root != S().Active && !(GetWindowLongPtr(Root, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
          LRESULT MA = SendMessage(Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Root),
                                   MakeLParam(static_cast<int>(Hit), static_cast<int>(Base)));
          if (MA != MA_NOACTIVATE && MA != MA_NOACTIVATEANDEAT) SetActiveWindow(Root);
          if (MA == MA_ACTIVATEANDEAT || MA == MA_NOACTIVATEANDEAT) return false;
          // Both the answer and the activation run window code, which may have destroyed the
          // target.
          if (!Alive(Target)) return false;
        }
        SendMessage(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target), MakeLParam(static_cast<int>(Hit), static_cast<int>(Base)));
        if (!Alive(Target)) return false;
      }
      // The Windows numbers run down, up, double click for each button, so Base + 1 is the release
      // and Base + 2 the double click: 0x201, 0x202 and 0x203 for the left one.
      UINT ClientMsg = Down ? Base : Base + 1;
      UINT NcMsg = Down ? NcBase : NcBase + 1;
      if (Down) {
        auto& QS = Q();
        int64_t Now = NowMs();
        // A double click needs the same window and button, at most 500 ms between the presses and
        // at most 4 / 2 = 2 pixels of movement each way. After a press at (100, 100), one at (102,
        // 99) counts and one at (103, 100) does not.
        bool Dbl = QS.LastDownWnd == Target && QS.LastDownMsg == Base && Now - QS.LastDownTime <= GetDoubleClickTime() &&
                   std::abs(Pt.X - QS.LastDownPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(Pt.Y - QS.LastDownPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        bool ClientHit = S().Capture == Target || Hit == HTCLIENT;
        // In the client area only classes with CS_DBLCLKS get double clicks; others receive a
        // second plain press. Non-client areas get them in any case.
        if (Dbl && (!ClientHit || (GetClassStyle(Target) & CS_DBLCLKS))) {
          ClientMsg = Base + 2;
          NcMsg = NcBase + 2;
          // Forgetting the press makes a third quick one start afresh: down, double click, down.
          QS.LastDownWnd = nullptr;
        } else {
          QS.LastDownWnd = Target;
          QS.LastDownMsg = Base;
          QS.LastDownTime = Now;
          QS.LastDownPt = Pt;
        }
      }
      // Recorded only now that the press is sure to be delivered. The root is stored so that
      // CutPressesInto can find the press from the top-level alone.
      if (Down) Press = {Target, RootOf(Target), true};
      MakeMouse(Target, ClientMsg, NcMsg, Hit, MouseKeyFlags());
      return true;
    }
    case RAW_WHEEL: {
      // The wheel goes to the focused window, else the active one, and to the window under the
      // pointer only when neither is alive.
      HWND Target = S().Focus ? S().Focus : S().Active;
      if (!Alive(Target)) Target = WindowFromPoint(Pt);
      if (!Alive(Target) || !IsWindowEnabled(RootOf(Target))) return false;
      M.hwnd = Target;
      int Delta = static_cast<int>(static_cast<intptr_t>(M.wParam));
      M.message = WM_MOUSEWHEEL;
      // Flags fill the low word and the signed delta the high word, so -120 appears there as
      // 0xFF88.
      M.wParam = MakeWParam(static_cast<int>(MouseKeyFlags()), Delta);
      M.lParam = PointToLParam(Pt);
      return true;
    }
    case RAW_KEYDOWN:
    case RAW_KEYUP: {
      bool Down = M.message == RAW_KEYDOWN;
      auto VK = static_cast<int>(M.wParam);
      // Read before SetKey, since it is what tells a repeat from a first press.
      bool WasDown = KeyIsDown(VK);
      SetKey(VK, Down);
      // Left and right modifier keys also set the general code, which is the one the modifier
      // tests in this file read.
      if (VK == VK_LSHIFT || VK == VK_RSHIFT) SetKey(VK_SHIFT, Down);
      if (VK == VK_LCONTROL || VK == VK_RCONTROL) SetKey(VK_CONTROL, Down);
      if (VK == VK_LMENU || VK == VK_RMENU) SetKey(VK_MENU, Down);
      HWND Target = S().Focus ? S().Focus : S().Active;
      if (!Alive(Target) || !IsWindowEnabled(RootOf(Target))) return false;
      bool Alt = KeyIsDown(VK_MENU);
      // Alt makes a key a system key unless Ctrl is held too, as with AltGr. F10 and VK_MENU
      // itself are system keys either way.
      bool Sys = (Alt && !KeyIsDown(VK_CONTROL)) || VK == VK_F10 || VK == VK_MENU;
      // The repeat count is always 1, and the key code stands where Windows puts the scan code, in
      // bits 16 to 23. VK_RETURN, 13, gives 0x000D0001.
      LPARAM Data = 1 | ((static_cast<LPARAM>(VK) & 0xFF) << 16);
      if (M.lParam) Data |= KEYDATA_NUMPAD;
      if (Alt) Data |= KEYDATA_ALTDOWN;
      // Bit 30 says the key was already down, which marks auto-repeat. A release sets bit 30 and
      // also bit 31, as Windows does.
      if (Down && WasDown) Data |= 0x40000000;
      if (!Down) Data |= static_cast<LPARAM>(0xC0000000u);
      if (Down) {
        uint32_t Ch = M.charCode;
        // Filled in when the key is routed, so Shift and Ctrl are those in force at this place in
        // the input. TranslateMessage turns the result into a character message.
        if (Ch == KeyCharDefault) Ch = DefaultCharForKey(static_cast<Word>(VK), KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL));
        M.charCode = Ch;
      }
      M.hwnd = Target;
      M.message = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
      M.wParam = static_cast<WPARAM>(VK);
      M.lParam = Data;
      return true;
    }
    case RAW_CHAR: {
      HWND Target = S().Focus ? S().Focus : S().Active;
      if (!Alive(Target) || !IsWindowEnabled(RootOf(Target))) return false;
      bool Alt = KeyIsDown(VK_MENU) && !KeyIsDown(VK_CONTROL);
      M.hwnd = Target;
      M.message = Alt ? WM_SYSCHAR : WM_CHAR;
      // wParam already holds the whole code point from InputText and passes through unchanged.
      M.lParam = 1 | (Alt ? KEYDATA_ALTDOWN : 0);
      return true;
    }
    default:
      return true;
  }
}

static bool IsRaw(UINT Msg) { return Msg >= RAW_MOUSEMOVE && Msg <= RAW_LEAVEALL; }

static bool Matches(const TMsg& M, HWND W, UINT Min, UINT Max) {
  // A window filter also lets through messages for the window's children. A null W accepts any
  // window, and Min and Max both 0 accept any message.
  if (W && M.hwnd != W && !IsChild(W, M.hwnd)) return false;
  if (Min == 0 && Max == 0) return true;
  return M.message >= Min && M.message <= Max;
}

// ---- Timers ----

UINT_PTR SetTimer(HWND W, UINT_PTR Id, UINT Elapse, TIMERPROC Proc) {
  if (W && !Alive(W)) return 0;
  auto& QS = Q();
  if (!W && Id == 0) Id = QS.NextTimerId++;
  // Rounds up to whole steps of 10 ms: 15 becomes (15 + 9) / 10 * 10 = 20, and 0 is raised to 10.
  // Widening first keeps a very large Elapse from overflowing.
  int64_t Interval = std::max<int64_t>(10, (static_cast<int64_t>(Elapse) + 9) / 10 * 10);
  for (auto& T : QS.Timers) {
    if (T.Wnd == W && T.Id == Id) {
      T.Interval = Interval;
      T.Due = NowMs() + Interval;
      T.Proc = std::move(Proc);
      T.Seq = ++QS.TimerSeq;
      return Id ? Id : 1;
    }
  }
  QS.Timers.push_back({W, Id, Interval, NowMs() + Interval, ++QS.TimerSeq, std::move(Proc)});
  // A window's timer may have id 0, but returning 0 would mean failure, so the caller gets 1.
  return Id ? Id : 1;
}

bool KillTimer(HWND W, UINT_PTR Id) {
  auto& T = Q().Timers;
  auto It = std::find_if(T.begin(), T.end(), [&](const TTimerRec& R) { return R.Wnd == W && R.Id == Id; });
  if (It == T.end()) return false;
  T.erase(It);
  return true;
}

DWORD GetTickCount() { return static_cast<DWORD>(NowMs()); }

void UseTestClock(bool Enable) {
  if (Enable == Q().TestClock) return;
  // Read before the switch, so that the test clock starts at the current time and does not jump.
  int64_t Now = NowMs();
  Q().TestClock = Enable;
  if (Enable) Q().TestNow = Now;
}

bool TestClockActive() { return Q().TestClock; }

// Steps from one due time to the next instead of jumping, so each timer runs at its own moment.
// From 0, a 30 ms timer advanced by 100 fires at 30, 60 and 90, and the clock ends at 100. It
// turns the test clock on if needed.
void AdvanceTestClock(DWORD Ms) {
  auto& QS = Q();
  if (!QS.TestClock) UseTestClock(true);
  int64_t Target = QS.TestNow + Ms;
  // The limit ends the loop even if timers keep coming due before the target.
  for (int Guard = 0; Guard < 1000000; ++Guard) {
    ProcessPendingMessages();
    if (QS.QuitPending) break;
    int64_t Due = NextTimerDue();
    if (Due > Target) break;
    // A handler may have moved the clock on already, for instance with Sleep; it must not go back.
    QS.TestNow = std::max(QS.TestNow, Due);
  }
  QS.TestNow = std::max(QS.TestNow, Target);
  if (!QS.QuitPending) ProcessPendingMessages();
}

void Sleep(DWORD Ms) {
  // Only moves the clock. Timers that come due meanwhile wait for the next message retrieval.
  if (Q().TestClock) Q().TestNow += Ms;
  else std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// ---- Retrieval ----

bool PeekMessage(TMsg* Out, HWND W, UINT Min, UINT Max, UINT Remove) {
  auto& QS = Q();
  // Posted messages and input.
  for (;;) {
    std::unique_lock<std::mutex> L(QS.M);
    size_t Index = 0;
    bool Found = false;
    for (; Index < QS.Queue.size(); ++Index) {
      const TMsg& M = QS.Queue[Index];
      // The window of a raw entry is unknown until it is routed, so the search stops here whatever
      // the filter says; skipping it would let later messages overtake it.
      if (IsRaw(M.message)) {
        Found = true;  // routed below, then matched
        break;
      }
      if (M.hwnd && std::this_thread::get_id() == QS.UiThread && !Alive(M.hwnd)) continue;
      if (Matches(M, W, Min, Max)) {
        Found = true;
        break;
      }
    }
    if (!Found) break;
    TMsg M = QS.Queue[Index];
    if (IsRaw(M.message)) {
      QS.Queue.erase(Index);
      // Route sends messages, and their handlers may post. The mutex is not recursive, so holding
      // it here would deadlock.
      L.unlock();
      // A dropped entry starts the search again from the front, because handlers may have changed
      // the queue meanwhile.
      if (!Route(M)) continue;
      if (!Matches(M, W, Min, Max) || !Remove) {
        std::lock_guard<std::mutex> L2(QS.M);
        // The routed message goes back to its old place, now with an ordinary code, so it is not
        // routed a second time. Handlers may have shortened the queue, hence the min.
        QS.Queue.insert(std::min(Index, QS.Queue.size()), M);
        if (!Matches(M, W, Min, Max)) {
          // Input for another window blocks nothing: look further on the next call.
          break;
        }
        *Out = M;
        return true;
      }
    } else if (Remove) {
      QS.Queue.erase(Index);
      L.unlock();
    } else {
      *Out = M;
      return true;
    }
    QS.LastTime = M.time;
    QS.LastPos = M.pt;
    // The hook gets a pointer to M before it is copied out, so changes it makes reach the caller.
    // It runs without the lock and sees only queued messages that are being removed.
    if (HasHook(WH_GETMESSAGE)) CallHookFrom(Hooks().size(), WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&M));
    *Out = M;
    return true;
  }
  bool All = Min == 0 && Max == 0;
  // A caller filtering by window is not told of the quit. Removing clears the flag, so code that
  // takes WM_QUIT in an inner loop must post it again for the outer one.
  if (QS.QuitPending && !W && (All || (Min <= WM_QUIT && WM_QUIT <= Max))) {
    if (Remove) QS.QuitPending = false;
    *Out = TMsg{};
    Out->message = WM_QUIT;
    Out->wParam = static_cast<WPARAM>(QS.QuitCode);
    return true;
  }
  if (All || (Min <= WM_PAINT && WM_PAINT <= Max)) {
    HWND P = nullptr;
    // Remove plays no part here: the message is made anew on each peek for as long as
    // NextPaintWindow names a window.
    if (NextPaintWindow(&P) && (!W || P == W || IsChild(W, P))) {
      *Out = TMsg{};
      Out->hwnd = P;
      Out->message = WM_PAINT;
      Out->time = static_cast<DWORD>(NowMs());
      return true;
    }
    if (!P) FlushPending();
  }
  if (All || (Min <= WM_TIMER && WM_TIMER <= Max)) {
    int64_t Now = NowMs();
    TTimerRec* Best = nullptr;
    for (auto& T : QS.Timers) {
      if (T.Due > Now || (W && T.Wnd != W && !IsChild(W, T.Wnd))) continue;
      // The earliest due timer wins, and among equals the lowest Seq, so the one that has waited
      // longest since its last turn.
      if (!Best || T.Due < Best->Due || (T.Due == Best->Due && T.Seq < Best->Seq)) Best = &T;
    }
    if (Best) {
      *Out = TMsg{};
      Out->hwnd = Best->Wnd;
      Out->message = WM_TIMER;
      Out->wParam = Best->Id;
      Out->time = static_cast<DWORD>(Now);
      Out->pt = S().CursorPos;
      if (Remove) {
        // The test clock keeps timers on their regular grid; the real clock counts a full interval
        // from now, so a late timer does not fire in a burst. Due at 100 with interval 10 and seen
        // at 135, the next is 136 on the test clock and 145 on the real one.
        Best->Due = std::max(Best->Due + Best->Interval, Now + 1);
        if (!QS.TestClock) Best->Due = Now + Best->Interval;
        // A fresh number puts this timer behind others due at the same time, so that a short one
        // cannot starve them.
        Best->Seq = ++QS.TimerSeq;
      }
      return true;
    }
  }
  return false;
}

void WaitMessage() {
  TMsg M;
  // Anything already available, even a due timer, ends the wait at once and stays where it is for
  // the caller to fetch.
  if (PeekMessage(&M, nullptr, 0, 0, PM_NOREMOVE)) return;
  auto& QS = Q();
  int64_t Due = NextTimerDue();
  if (QS.TestClock) {
    if (Due != std::numeric_limits<int64_t>::max()) {
      // Virtual time: nothing else can happen before the next timer.
      QS.TestNow = std::max(QS.TestNow, Due);
      return;
    }
    std::unique_lock<std::mutex> L(QS.M);
    // With no timer, only another thread can end this wait. It gets five real seconds before the
    // loop gives up with an exception instead of hanging a test.
    if (QS.Queue.empty() && !QS.QuitPending &&
        !QS.CV.wait_for(L, std::chrono::seconds(5), [&] { return !QS.Queue.empty() || QS.QuitPending; }))
      throw EInvalidOperation("The message loop is waiting, but no timer, input or message can wake it");
    return;
  }
  // -1 means no timer and so no limit; a timer already overdue gives 0, not a negative number that
  // would wait forever.
  int64_t Timeout = Due == std::numeric_limits<int64_t>::max() ? -1 : std::max<int64_t>(0, Due - NowMs());
  GetWindowBackend()->WaitForEvents(Timeout);
}

bool GetMessage(TMsg* Out, HWND W, UINT Min, UINT Max) {
  for (;;) {
    // False only for WM_QUIT, so the usual while loop around this ends there.
    if (PeekMessage(Out, W, Min, Max, PM_REMOVE)) return Out->message != WM_QUIT;
    WaitMessage();
  }
}

bool TranslateMessage(const TMsg* M) {
  if (!M || (M->message != WM_KEYDOWN && M->message != WM_SYSKEYDOWN) || !M->charCode || M->charCode == KeyCharDefault)
    return false;
  TMsg C = *M;
  C.message = M->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  C.wParam = M->charCode;
  C.charCode = 0;
  // Put at the front, so the character follows its own key press directly, ahead of keys already
  // waiting.
  Enqueue(C, true);
  return true;
}

LRESULT DispatchMessage(const TMsg* M) {
  if (!M) return 0;
  if (M->message == WM_TIMER) {
    for (auto& T : Q().Timers) {
      if (T.Wnd == M->hwnd && T.Id == M->wParam && T.Proc) {
        // Copied because the procedure may set or kill timers, which moves or destroys the
        // records. For the same reason the loop returns right after the call.
        TIMERPROC P = T.Proc;
        P(M->hwnd, WM_TIMER, M->wParam, M->time);
        return 0;
      }
    }
  }
  if (!M->hwnd || !Alive(M->hwnd)) return 0;
  if (M->message == WM_PAINT) {
    // Painting goes through PaintNow and not straight to the window procedure as other messages
    // do.
    PaintNow(M->hwnd);
    return 0;
  }
  return CallProcOf(M->hwnd, M->message, M->wParam, M->lParam);
}

int ProcessPendingMessages() {
  int N = 0;
  TMsg M;
  while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
    if (M.message == WM_QUIT) {
      // Posted again so that the loop further out also sees the quit. The count returned leaves it
      // out.
      PostQuitMessage(static_cast<int>(M.wParam));
      break;
    }
    TranslateMessage(&M);
    DispatchMessage(&M);
    ++N;
  }
  FlushPending();
  return N;
}

// ---- Hooks ----

HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc) {
  // Each record has its own allocation, so handles stay valid when the store grows.
  HookStore().push_back(std::make_unique<THookRecord>(THookRecord{IdHook, std::move(Proc)}));
  HHOOK H = HookStore().back().get();
  Hooks().push_back(H);
  return H;
}

bool UnhookWindowsHookEx(HHOOK H) {
  auto& L = Hooks();
  auto It = std::find(L.begin(), L.end(), H);
  if (It == L.end()) return false;
  (*It)->Removed = true;
  // Leaves only the active list; a second call with the same handle finds nothing and returns
  // false.
  L.erase(It);
  return true;
}

LRESULT CallNextHookEx(HHOOK H, int Code, WPARAM W, LPARAM L) {
  auto& List = Hooks();
  auto It = std::find(List.begin(), List.end(), H);
  if (It == List.end() || !H) return 0;
  // The index of H itself serves as the start, so the search begins one below it: from a hook at
  // index 2, index 1 is tried next. A hook removed during its own call is no longer found, and the
  // chain ends with 0.
  return CallHookFrom(static_cast<size_t>(It - List.begin()), H->Type, Code, W, L);
}

// True when a filter hook answers non-zero. The hook gets M itself and can change it.
bool CallMsgFilter(TMsg* M, int Code) {
  if (!HasHook(WH_MSGFILTER)) return false;
  return CallHookFrom(Hooks().size(), WH_MSGFILTER, Code, 0, reinterpret_cast<LPARAM>(M)) != 0;
}

// ---- Focus, activation, capture ----

HWND GetFocus() { return S().Focus; }
HWND GetActiveWindow() { return S().Active; }
HWND GetForegroundWindow() { return S().Active; }
bool SetForegroundWindow(HWND W) {
  if (!Alive(W)) return false;
  SetActiveWindow(GetAncestorRoot(W));
  return true;
}

HWND SetActiveWindow(HWND W) {
  HWND Old = S().Active;
  if (W && !Alive(W)) return Old;
  if (W) W = GetAncestorRoot(W);
  if (W == Old) return Old;
  // Set before the messages go out, so handlers asking for the active window get the new one.
  S().Active = W;
  if (Alive(Old)) {
    SendMessage(Old, WM_NCACTIVATE, 0, 0);
    SendMessage(Old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(W));
  }
  // The old window's handlers may have activated another window or destroyed W, which
  // OnWindowDestroyed takes out of Active. The rest of this activation then no longer applies.
  if (S().Active != W) return Old;
  if (!W) {
    if (S().Focus) SetFocus(nullptr);
    return Old;
  }
  if (S().Backend) S().Backend->ActivateNative(W);
  SendMessage(W, WM_NCACTIVATE, 1, 0);
  SendMessage(W, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Old));
  return Old;
}

HWND SetFocus(HWND W) {
  HWND Old = S().Focus;
  if (W && !Alive(W)) return Old;
  if (W == Old) return Old;
  if (W) {
    HWND Root = GetAncestorRoot(W);
    if (Root != S().Active) {
      // The top-level has to be active first. Its handlers may destroy W or move the focus, even
      // to W itself, so both are looked at again.
      SetActiveWindow(Root);
      if (!Alive(W)) return Old;
      Old = S().Focus;
      if (Old == W) return Old;
    }
  }
  if (S().Backend) {
    S().Backend->FocusMoving(Old, W);
    // The old window's answer to the end of its composition may have moved the focus itself.
    if (W && !Alive(W)) return Old;
    if (S().Focus != Old) {
      Old = S().Focus;
      if (Old == W) return Old;
    }
  }
  S().Focus = W;
  if (W && S().Backend) S().Backend->SetImePurpose(W, W->ImePurpose);
  if (Alive(Old)) SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(W), 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed W; only a window that still
  // has it is told so.
  if (W && S().Focus == W && Alive(W)) SendMessage(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
  return Old;
}

HWND GetCapture() { return S().Capture; }

HWND SetCapture(HWND W) {
  HWND Old = S().Capture;
  if (W && !Alive(W)) return Old;
  S().Capture = W;
  // The old holder learns from lParam who took over. Setting the same window again sends nothing.
  if (Alive(Old) && Old != W) SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(W));
  if (W && S().Backend) S().Backend->GrabPointer(GetAncestorRoot(W));
  return Old;
}

bool ReleaseCapture() {
  HWND Old = S().Capture;
  if (!Old) return true;
  // Cleared first, so that neither the backend nor a handler of WM_CAPTURECHANGED still finds a
  // capture.
  S().Capture = nullptr;
  if (S().Backend) S().Backend->UngrabPointer();
  if (Alive(Old)) SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

// Has to run while W is still linked into the tree and alive: IsChild must recognise its children,
// and SendMessage drops messages to dead windows. Each field is cleared before its window is told.
void wl::OnWindowDestroyed(HWND W) {
  auto Inside = [W](HWND X) { return X && (X == W || IsChild(W, X)); };
  if (Inside(S().Capture)) {
    HWND C = S().Capture;
    S().Capture = nullptr;
    if (S().Backend) S().Backend->UngrabPointer();
    SendMessage(C, WM_CAPTURECHANGED, 0, 0);
  }
  if (Inside(S().Focus)) {
    HWND F = S().Focus;
    S().Focus = nullptr;
    SendMessage(F, WM_KILLFOCUS, 0, 0);
  }
  if (Inside(S().Hover)) S().Hover = nullptr;
  if (S().Active == W) {
    S().Active = nullptr;
    // Activation passes to the owner only if that is visible and enabled; otherwise no window is
    // active.
    if (W->Owner && Alive(W->Owner) && (W->Owner->Style & WS_VISIBLE) && !(W->Owner->Style & WS_DISABLED))
      SetActiveWindow(W->Owner);
  }
}

bool GetCursorPos(TPoint* P) {
  if (!P) return false;
  *P = S().CursorPos;
  return true;
}

bool SetCursorPos(int X, int Y) {
  InputMouseMove({X, Y});
  // The position reads back at once, while hover and WM_MOUSEMOVE follow when the queued move is
  // routed.
  S().CursorPos = {X, Y};
  return true;
}

TCursor SetCursor(TCursor C) {
  TCursor Old = S().Cursor;
  S().Cursor = C;
  if (Old != C && S().Backend) {
    // The shape goes to the top-level of the window that has the capture, else of the one under
    // the pointer. With neither, only the stored value changes.
    HWND Where = S().Capture ? S().Capture : S().Hover;
    if (Alive(Where)) S().Backend->SetNativeCursor(GetAncestorRoot(Where), C);
  }
  return Old;
}

TCursor GetCursor() { return S().Cursor; }

namespace {

struct TCursorImage {
  cairo_surface_t* Image = nullptr;
  TPoint HotSpot;
};

// Shapes live as long as the program: a cursor may be shown again at any time.
std::map<TCursor, TCursorImage>& CursorImages() {
  static std::map<TCursor, TCursorImage> Images;
  return Images;
}

}  // namespace

void DefineCursorImage(TCursor Id, cairo_surface_t* Image, TPoint HotSpot) {
  if (Id <= 0 || !Image) return;
  TCursorImage& C = CursorImages()[Id];
  if (C.Image) cairo_surface_destroy(C.Image);
  // The table holds a reference of its own, so the caller may release its surface afterwards.
  C.Image = cairo_surface_reference(Image);
  C.HotSpot = HotSpot;
  // SetCursor does nothing native when the id stays the same, so a new picture for the cursor on
  // show has to be pushed from here.
  if (S().Cursor == Id && S().Backend) {
    HWND Where = S().Capture ? S().Capture : S().Hover;
    if (Alive(Where)) S().Backend->SetNativeCursor(GetAncestorRoot(Where), Id);
  }
}

// The surface is lent, not handed over: it carries no extra reference, and defining the same id
// again may end it.
cairo_surface_t* GetCursorImage(TCursor Id, TPoint* HotSpot) {
  auto It = CursorImages().find(Id);
  if (It == CursorImages().end()) return nullptr;
  if (HotSpot) *HotSpot = It->second.HotSpot;
  return It->second.Image;
}

// ---- System facts ----

bool SystemParametersInfo(UINT Action, UINT, void* Value) {
  if (!Value) return false;
  switch (Action) {
    case SPI_GETWORKAREA: *static_cast<TRect*>(Value) = GetWorkArea(); return true;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(Value) = 3; return true;
    default: return false;
  }
}

// Callers rely on what this ensures: at least one monitor, none of them empty, exactly one
// primary, and a work area that lies within its monitor.
std::vector<TMonitorInfo> GetMonitors() {
  std::vector<TMonitorInfo> M = GetWindowBackend()->Monitors();
  M.erase(std::remove_if(M.begin(), M.end(), [](const TMonitorInfo& I) { return I.Bounds.Width() <= 0 || I.Bounds.Height() <= 0; }),
          M.end());
  if (M.empty()) return {OneScreen};
  bool Seen = false;
  for (TMonitorInfo& I : M) {
    // Only the first monitor that claims to be primary keeps the mark.
    I.Primary = I.Primary && !Seen;
    Seen = Seen || I.Primary;
    // A work area is part of its monitor; one the desktop does not give is the whole monitor.
    const TRect W = Intersect(I.WorkArea, I.Bounds);
    I.WorkArea = RectEmpty(W) ? I.Bounds : W;
  }
  if (!Seen) M.front().Primary = true;
  return M;
}

namespace {
// How far a point lies from a rectangle (0 inside), squared.
int64_t DistanceSq(const TRect& R, TPoint P) {
  // Right and bottom lie just outside the rectangle, hence the + 1: with Right at 1280, x = 1279
  // is inside and 1280 is one away.
  const int64_t DX = P.X < R.Left ? R.Left - P.X : P.X >= R.Right ? P.X - R.Right + 1 : 0;
  const int64_t DY = P.Y < R.Top ? R.Top - P.Y : P.Y >= R.Bottom ? P.Y - R.Bottom + 1 : 0;
  return DX * DX + DY * DY;
}
TMonitorInfo Primary(const std::vector<TMonitorInfo>& M) {
  for (const TMonitorInfo& I : M)
    if (I.Primary) return I;
  return M.front();
}
}  // namespace

// A point off every monitor gets the nearest one; equal distances keep the earlier in the list.
// The result is a copy, because the list is local.
TMonitorInfo MonitorOfPoint(TPoint P) {
  const std::vector<TMonitorInfo> M = GetMonitors();
  const TMonitorInfo* Best = &M.front();
  for (const TMonitorInfo& I : M)
    if (DistanceSq(I.Bounds, P) < DistanceSq(Best->Bounds, P)) Best = &I;
  return *Best;
}

// The monitor sharing the largest area with R. If none overlaps, as with an empty or off-screen R,
// the one nearest to its centre is taken.
TMonitorInfo MonitorOfRect(const TRect& R) {
  const std::vector<TMonitorInfo> M = GetMonitors();
  const TMonitorInfo* Best = nullptr;
  int64_t Most = 0;
  for (const TMonitorInfo& I : M) {
    const TRect Common = Intersect(I.Bounds, R);
    if (RectEmpty(Common)) continue;
    const int64_t Area = static_cast<int64_t>(Common.Width()) * Common.Height();
    if (Area > Most) Most = Area, Best = &I;
  }
  if (Best) return *Best;
  return MonitorOfPoint({R.Left + R.Width() / 2, R.Top + R.Height() / 2});
}

// Left or Top is negative when a monitor stands left of or above the origin: at -1920 beside a
// primary from 0 to 1920, the width is 3840.
TRect GetDesktopRect() {
  const std::vector<TMonitorInfo> M = GetMonitors();
  TRect U = M.front().Bounds;
  for (const TMonitorInfo& I : M) U = Union(U, I.Bounds);
  return U;
}

int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN: return Primary(GetMonitors()).Bounds.Width();
    case SM_CYSCREEN: return Primary(GetMonitors()).Bounds.Height();
    case SM_XVIRTUALSCREEN: return GetDesktopRect().Left;
    case SM_YVIRTUALSCREEN: return GetDesktopRect().Top;
    case SM_CXVIRTUALSCREEN: return GetDesktopRect().Width();
    case SM_CYVIRTUALSCREEN: return GetDesktopRect().Height();
    case SM_CMONITORS: return static_cast<int>(GetMonitors().size());
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return MenuItemHeight();
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    // The full width of the double-click zone; Route halves it to 2 pixels on either side.
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }
TRect GetMonitorRect(TPoint P) { return MonitorOfPoint(P).Bounds; }
TRect GetMonitorWorkArea(TPoint P) { return MonitorOfPoint(P).WorkArea; }
TRect GetWorkArea() { return Primary(GetMonitors()).WorkArea; }
void MessageBeep(UINT) {}

// ---- Nested loops ----

namespace {
int LoopDepth = 0;
std::vector<std::function<void()>>& LoopEndActions() {
  static std::vector<std::function<void()>> A;
  return A;
}
}  // namespace

TNestedLoop::TNestedLoop() { ++LoopDepth; }

TNestedLoop::~TNestedLoop() {
  // ResetWindowLayer may have set the depth to 0 while a loop object was still alive; the test
  // keeps it from going negative.
  if (LoopDepth > 0) --LoopDepth;
  if (LoopDepth > 0) return;
  std::vector<std::function<void()>> Due;
  // Taken out before they run, so an action may open a loop or register more without disturbing
  // the list being walked.
  Due.swap(LoopEndActions());
  for (auto& A : Due) A();
}

int NestedLoopDepth() { return LoopDepth; }

void WhenLoopsEnd(std::function<void()> Action) {
  if (!Action) return;
  // Outside any loop the action runs at once, before this returns; otherwise it waits for the
  // outermost loop to end. An empty action is ignored.
  if (LoopDepth == 0) Action();
  else LoopEndActions().push_back(std::move(Action));
}

void ResetWindowLayer() {
  // Goes first, since destroying windows can still run handlers that post messages or set timers;
  // the clearing below sweeps those up too.
  DestroyAll();
  auto& QS = Q();
  {
    std::lock_guard<std::mutex> L(QS.M);
    QS.Queue.clear();
    QS.QuitPending = false;
  }
  QS.Timers.clear();
  QS.KeyDown.fill(0);
  QS.KeyToggle.fill(0);
  QS.LastDownWnd = nullptr;
  QS.Presses = {};
  QS.TestClock = false;
  // The records stay in HookStore, so handles kept from before can still be passed in and are
  // simply not found.
  for (HHOOK H : Hooks()) H->Removed = true;
  Hooks().clear();
  // Set directly, without messages, as the windows are already gone.
  S().Focus = S().Active = S().Capture = S().Hover = nullptr;
  S().Cursor = crDefault;
  S().CursorPos = {-1, -1};
  LoopDepth = 0;
  LoopEndActions().clear();
  HeadlessMonitors().clear();
}
