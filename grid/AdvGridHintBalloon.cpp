// The balloon tooltip window: a popup with a rounded body and a stem pointing at the pointer,
// a title with an icon and the tool's text. The text is asked for when the pointer has rested
// on a tool for the initial delay, and the balloon goes after the auto-pop delay, when the
// pointer leaves the tool, on a click or key, or when its owner says TTM_POP.
#include <algorithm>
#include <map>

#include "grid/AdvGrid.h"

namespace {

constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;
constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;
// Geometry of the balloon.
constexpr Integer kMargin = 8, kStem = 12, kStemOffset = 16, kIconSize = 16, kRound = 6;
// A text without a maximum width wraps like a paragraph instead of running across the screen.
constexpr Integer kDefaultWrap = 400;

struct TTool {
  TOOLINFO Info;
  std::string Text;  // for tools that do not ask for it
};

struct TTip {
  HWND Self = nullptr;
  WNDPROC Chain;
  HHOOK Hook = nullptr;
  std::vector<TTool> Tools;
  bool Active = true;
  std::string Title;
  WPARAM Icon = TTI_NONE;
  TColor TextColor = clInfoText, BackColor = clInfoBk;
  Integer Initial = -1, Reshow = -1, AutoPop = -1;
  Integer MaxWidth = -1;
  Integer Pending = -1, Shown = -1;  // tool indexes
  bool Reshowing = false;            // the next tip follows one just hidden
  std::string Text;
  // Layout in window coordinates.
  TRect Body, IconRect, TitleRect, TextRect;
  std::vector<TPoint> Shape;

  Integer InitialDelay() const { return Initial >= 0 ? Initial : static_cast<Integer>(GetDoubleClickTime()); }
  Integer ReshowDelay() const { return Reshow >= 0 ? Reshow : InitialDelay() / 5; }
  Integer AutoPopDelay() const { return AutoPop >= 0 ? AutoPop : InitialDelay() * 10; }
};

std::map<HWND, std::unique_ptr<TTip>>& Tips() {
  static std::map<HWND, std::unique_ptr<TTip>> M;
  return M;
}

TTip* TipOf(HWND W) {
  auto It = Tips().find(W);
  return It == Tips().end() ? nullptr : It->second.get();
}

HWND ToolWindow(const TOOLINFO& T) {
  return (T.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(T.uId) : T.hwnd;
}

// The tool under the pointer when a message for Wnd arrives; -1 when none.
Integer ToolAt(TTip& T, HWND Wnd) {
  TPoint P;
  GetCursorPos(&P);
  for (size_t i = 0; i < T.Tools.size(); ++i) {
    const TOOLINFO& I = T.Tools[i].Info;
    const HWND W = ToolWindow(I);
    if (W != Wnd || !IsWindow(W)) continue;
    TPoint C = P;
    ScreenToClient(W, &C);
    TRect R;
    if (I.uFlags & TTF_IDISHWND) GetClientRect(W, &R);
    else R = I.rect;
    if (C.X >= R.Left && C.X < R.Right && C.Y >= R.Top && C.Y < R.Bottom) return static_cast<Integer>(i);
  }
  return -1;
}

void Notify(TTip& T, const TOOLINFO& I, UINT Code) {
  if (!IsWindow(I.hwnd)) return;
  NMHDR H;
  H.hwndFrom = T.Self;
  H.idFrom = I.uId;
  H.code = Code;
  SendMessage(I.hwnd, WM_NOTIFY, I.uId, reinterpret_cast<LPARAM>(&H));
}

// False when the owner's TTN_POP handler took the tooltip down (T is gone then).
bool Hide(TTip& T) {
  KillTimer(T.Self, kHideTimer);
  if (T.Shown < 0) return true;
  const TOOLINFO I = T.Tools[static_cast<size_t>(T.Shown)].Info;
  T.Shown = -1;
  T.Text.clear();
  ShowWindow(T.Self, SW_HIDE);
  const HWND Self = T.Self;
  Notify(T, I, TTN_POP);
  return TipOf(Self) == &T;
}

void CancelPending(TTip& T) {
  T.Pending = -1;
  KillTimer(T.Self, kShowTimer);
}

void SetupFonts(TFont* Text, TFont* Title) {
  if (Screen) Text->Assign(Screen->GetHintFont());
  Title->Assign(Text);
  Title->SetStyle(TFontStyles{fsBold});
}

// Sizes the balloon for its title and text, places it by the pointer on the pointer's monitor
// and gives it its shape.
void Layout(TTip& T) {
  TCanvas C;
  TFont TextFont, TitleFont;
  SetupFonts(&TextFont, &TitleFont);
  TPoint P;
  GetCursorPos(&P);
  const TRect Mon = GetMonitorRect(P);
  const Integer Wrap =
      std::max<Integer>(40, std::min<Integer>(T.MaxWidth > 0 ? T.MaxWidth : kDefaultWrap, Mon.Width() - 4 * kMargin));
  C.GetFont()->Assign(&TextFont);
  TRect TR = Rect(0, 0, Wrap, 0);
  DrawText(&C, T.Text, TR, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  const bool HasTitle = !T.Title.empty() && T.Title != " ";
  const bool HasIcon = T.Icon != TTI_NONE && HasTitle;
  TRect HR = Rect(0, 0, 0, 0);
  if (HasTitle) {
    C.GetFont()->Assign(&TitleFont);
    HR = Rect(0, 0, Wrap, 0);
    DrawText(&C, T.Title, HR, DT_CALCRECT | DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  const Integer IconW = HasIcon ? kIconSize + 6 : 0;
  const Integer HeadH = HasTitle ? std::max<Integer>(HR.Height(), HasIcon ? kIconSize : 0) : 0;
  const Integer InnerW = std::max<Integer>(TR.Width(), IconW + HR.Width());
  const Integer InnerH = HeadH + (HasTitle ? 4 : 0) + TR.Height();
  const Integer W = InnerW + 2 * kMargin, BodyH = InnerH + 2 * kMargin, H = BodyH + kStem;

  // The stem points at the pointer's foot; the body hangs below it, or above it near the bottom.
  const bool Below = P.Y + 20 + H <= Mon.Bottom;
  const Integer TipY = Below ? P.Y + 20 : P.Y - 2;
  Integer X = P.X - kStemOffset - kStem / 2;
  X = std::max(Mon.Left, std::min(X, Mon.Right - W));
  const Integer Y = Below ? TipY : TipY - H;
  const Integer TipX = std::max(kRound + 1, std::min(P.X - X, W - kRound - 1));
  T.Body = Below ? Rect(0, kStem, W, H) : Rect(0, 0, W, BodyH);
  const TRect& B = T.Body;
  const Integer IX = B.Left + kMargin, IY = B.Top + kMargin;
  T.IconRect = HasIcon ? Rect(IX, IY + (HeadH - kIconSize) / 2, IX + kIconSize, IY + (HeadH - kIconSize) / 2 + kIconSize)
                       : Rect(IX, IY, IX, IY);
  T.TitleRect = Rect(IX + IconW, IY + (HeadH - HR.Height()) / 2, B.Right - kMargin, IY + (HeadH + HR.Height()) / 2);
  const Integer TextTop = IY + HeadH + (HasTitle ? 4 : 0);
  T.TextRect = Rect(IX, TextTop, IX + TR.Width(), TextTop + TR.Height());

  // Rounded corners cut at 45 degrees, and the stem.
  const Integer r = kRound, q = 2;
  std::vector<TPoint>& S = T.Shape;
  S.clear();
  const Integer SL = std::max(B.Left + r, TipX - kStem / 2), SR = std::min(B.Right - r, TipX + kStem / 2);
  S.push_back({B.Left + r, B.Top});
  if (Below) {
    S.push_back({SL, B.Top});
    S.push_back({TipX, 0});
    S.push_back({SR, B.Top});
  }
  S.push_back({B.Right - r, B.Top});
  S.push_back({B.Right - q, B.Top + q});
  S.push_back({B.Right, B.Top + r});
  S.push_back({B.Right, B.Bottom - r});
  S.push_back({B.Right - q, B.Bottom - q});
  S.push_back({B.Right - r, B.Bottom});
  if (!Below) {
    S.push_back({SR, B.Bottom});
    S.push_back({TipX, H});
    S.push_back({SL, B.Bottom});
  }
  S.push_back({B.Left + r, B.Bottom});
  S.push_back({B.Left + q, B.Bottom - q});
  S.push_back({B.Left, B.Bottom - r});
  S.push_back({B.Left, B.Top + r});
  S.push_back({B.Left + q, B.Top + q});

  SetWindowRgn(T.Self, S, false);
  SetWindowPos(T.Self, HWND_TOPMOST, X, Y, W + 1, H + 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(T.Self, nullptr, true);
}

void Show(TTip& T, Integer Index) {
  const TTool& Tool = T.Tools[static_cast<size_t>(Index)];
  const TOOLINFO I = Tool.Info;
  std::string Text = Tool.Text;
  if (I.lpszText == LPSTR_TEXTCALLBACK) {
    NMTTDISPINFO N;
    N.hdr.hwndFrom = T.Self;
    N.hdr.idFrom = I.uId;
    N.hdr.code = TTN_NEEDTEXT;
    N.uFlags = I.uFlags;
    N.lParam = I.lParam;
    if (!IsWindow(I.hwnd)) return;
    SendMessage(I.hwnd, WM_NOTIFY, I.uId, reinterpret_cast<LPARAM>(&N));
    if (!TipOf(T.Self)) return;  // the owner took the tooltip down meanwhile
    Text = N.lpszText && N.lpszText != LPSTR_TEXTCALLBACK ? std::string(N.lpszText) : std::string(N.szText);
  }
  // Nothing to say: no balloon.
  if (Text.empty()) return;
  T.Text = Text;
  T.Shown = Index;
  Notify(T, I, TTN_SHOW);
  if (!TipOf(T.Self) || T.Shown != Index) return;
  T.Reshowing = false;
  Layout(T);
  SetTimer(T.Self, kHideTimer, static_cast<UINT>(std::max<Integer>(T.AutoPopDelay(), 10)));
}

void DrawIcon(TCanvas* C, const TRect& R, WPARAM Icon) {
  C->GetPen()->SetWidth(1);
  if (Icon == TTI_WARNING) {
    C->GetBrush()->SetColor(0x00C8FF);
    C->GetPen()->SetColor(0x0080B0);
    C->Polygon({{R.Left + R.Width() / 2, R.Top}, {R.Right - 1, R.Bottom - 1}, {R.Left, R.Bottom - 1}});
    C->GetPen()->SetColor(clBlack);
    const Integer X = R.Left + R.Width() / 2;
    C->MoveTo(X, R.Top + 5);
    C->LineTo(X, R.Bottom - 6);
    C->MoveTo(X, R.Bottom - 4);
    C->LineTo(X, R.Bottom - 3);
    return;
  }
  const bool Error = Icon == TTI_ERROR;
  C->GetBrush()->SetColor(Error ? 0x2020D0 : 0xD07020);
  C->GetPen()->SetColor(Error ? 0x101080 : 0x804010);
  C->Ellipse(R);
  C->GetPen()->SetColor(clWhite);
  C->GetPen()->SetWidth(2);
  if (Error) {
    C->MoveTo(R.Left + 5, R.Top + 5);
    C->LineTo(R.Right - 5, R.Bottom - 5);
    C->MoveTo(R.Right - 5, R.Top + 5);
    C->LineTo(R.Left + 5, R.Bottom - 5);
  } else {
    const Integer X = R.Left + R.Width() / 2;
    C->MoveTo(X, R.Top + 3);
    C->LineTo(X, R.Top + 5);
    C->MoveTo(X, R.Top + 7);
    C->LineTo(X, R.Bottom - 3);
  }
  C->GetPen()->SetWidth(1);
}

void Paint(TTip& T) {
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(T.Self, &PS);
  TCanvas* C = DC;
  if (C && T.Shown >= 0) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(T.BackColor);
    C->GetPen()->SetColor(T.TextColor == clInfoText ? TColor(0x646464) : T.TextColor);
    C->GetPen()->SetWidth(1);
    C->Polygon(T.Shape);
    TFont TextFont, TitleFont;
    SetupFonts(&TextFont, &TitleFont);
    TextFont.SetColor(T.TextColor);
    TitleFont.SetColor(T.TextColor);
    if (T.IconRect.Width() > 0) DrawIcon(C, T.IconRect, T.Icon);
    C->GetBrush()->SetStyle(bsClear);
    if (T.TitleRect.Height() > 0) {
      C->GetFont()->Assign(&TitleFont);
      TRect R = T.TitleRect;
      DrawText(C, T.Title, R, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    C->GetFont()->Assign(&TextFont);
    TRect R = T.TextRect;
    DrawText(C, T.Text, R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    C->GetBrush()->SetStyle(bsSolid);
  }
  EndPaint(T.Self, &PS);
}

// The pointer and the keys on their way to the tools' windows.
void Relay(TTip& T, const TMsg& M) {
  if (!T.Active || T.Tools.empty()) return;
  switch (M.message) {
    case WM_MOUSEMOVE: {
      const Integer At = ToolAt(T, M.hwnd);
      if (At < 0) {
        T.Reshowing = false;
        if (Hide(T)) CancelPending(T);
        return;
      }
      if (T.Shown >= 0 && At != T.Shown) {
        if (!Hide(T)) return;
        T.Reshowing = true;
      }
      // The tip comes once the pointer rests: every move starts the wait again. Over the tip's
      // own tool the wait only matters when the owner pops the tip meanwhile (a new cell).
      if (T.Shown >= 0) T.Reshowing = true;
      T.Pending = At;
      SetTimer(T.Self, kShowTimer,
               static_cast<UINT>(std::max<Integer>(T.Reshowing ? T.ReshowDelay() : T.InitialDelay(), 10)));
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSELEAVE:
      T.Reshowing = false;
      if (Hide(T)) CancelPending(T);
      return;
    default: return;
  }
}

LRESULT TipProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  TTip* T = TipOf(W);
  if (!T) return DefWindowProc(W, Msg, WP, LP);
  switch (Msg) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(*T); return 0;
    case WM_TIMER:
      if (WP == kShowTimer) {
        KillTimer(W, kShowTimer);
        const Integer P = T->Pending;
        T->Pending = -1;
        if (P < 0 || P >= static_cast<Integer>(T->Tools.size()) || !T->Active || P == T->Shown) return 0;
        const HWND Tool = ToolWindow(T->Tools[static_cast<size_t>(P)].Info);
        TPoint Cur;
        GetCursorPos(&Cur);
        if (WindowFromPoint(Cur) != Tool || ToolAt(*T, Tool) != P) return 0;
        Show(*T, P);
        return 0;
      }
      if (WP == kHideTimer) {
        T->Reshowing = false;
        Hide(*T);
        return 0;
      }
      break;
    case TTM_ADDTOOL: {
      const auto* I = reinterpret_cast<const TOOLINFO*>(LP);
      if (!I) return 0;
      Hide(*T);
      CancelPending(*T);
      // A tool given again replaces the old one; tools of windows gone are dropped.
      auto& L = T->Tools;
      L.erase(std::remove_if(L.begin(), L.end(),
                             [&](const TTool& X) {
                               return (X.Info.hwnd == I->hwnd && X.Info.uId == I->uId) || !IsWindow(ToolWindow(X.Info));
                             }),
              L.end());
      TTool Tool;
      Tool.Info = *I;
      if (I->lpszText != LPSTR_TEXTCALLBACK) {
        if (I->lpszText) Tool.Text = I->lpszText;
        Tool.Info.lpszText = nullptr;
      }
      L.push_back(Tool);
      return 1;
    }
    case TTM_DELTOOL: {
      const auto* I = reinterpret_cast<const TOOLINFO*>(LP);
      if (!I) return 0;
      if (!Hide(*T)) return 0;
      CancelPending(*T);
      auto& L = T->Tools;
      L.erase(std::remove_if(L.begin(), L.end(),
                             [&](const TTool& X) { return X.Info.hwnd == I->hwnd && X.Info.uId == I->uId; }),
              L.end());
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      const auto* I = reinterpret_cast<const TOOLINFO*>(LP);
      if (!I) return 0;
      for (size_t i = 0; i < T->Tools.size(); ++i) {
        TTool& X = T->Tools[i];
        if (X.Info.hwnd != I->hwnd || X.Info.uId != I->uId) continue;
        if (I->lpszText == LPSTR_TEXTCALLBACK) {
          X.Info.lpszText = LPSTR_TEXTCALLBACK;
          X.Text.clear();
        } else {
          X.Info.lpszText = nullptr;
          X.Text = I->lpszText ? I->lpszText : "";
          if (T->Shown == static_cast<Integer>(i)) {
            T->Text = X.Text;
            Layout(*T);
          }
        }
      }
      return 0;
    }
    case TTM_ACTIVATE:
      T->Active = WP != 0;
      if (!T->Active && Hide(*T)) CancelPending(*T);
      return 0;
    case TTM_SETDELAYTIME: {
      const Integer V = static_cast<Integer>(static_cast<int16_t>(LP & 0xFFFF));
      switch (WP) {
        case TTDT_AUTOMATIC:
          T->Initial = V;
          T->Reshow = V < 0 ? -1 : V / 5;
          T->AutoPop = V < 0 ? -1 : V * 10;
          break;
        case TTDT_RESHOW: T->Reshow = V; break;
        case TTDT_AUTOPOP: T->AutoPop = V; break;
        case TTDT_INITIAL: T->Initial = V; break;
        default: break;
      }
      return 0;
    }
    case TTM_SETTITLE:
      T->Icon = WP <= TTI_ERROR ? WP : TTI_NONE;
      T->Title = LP ? std::string(reinterpret_cast<const char*>(LP)) : std::string();
      if (T->Shown >= 0) Layout(*T);
      return 1;
    case TTM_SETTIPTEXTCOLOR:
      T->TextColor = static_cast<TColor>(WP & 0xFFFFFF);
      if (T->Shown >= 0) InvalidateRect(W, nullptr, true);
      return 0;
    case TTM_SETTIPBKCOLOR:
      T->BackColor = static_cast<TColor>(WP & 0xFFFFFF);
      if (T->Shown >= 0) InvalidateRect(W, nullptr, true);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const Integer Old = T->MaxWidth;
      T->MaxWidth = static_cast<Integer>(LP);
      return Old;
    }
    case TTM_POP:
      // Only what is shown goes: a wait begun by the pointer still brings the next tip.
      if (T->Shown >= 0) T->Reshowing = true;
      Hide(*T);
      return 0;
    case WM_NCDESTROY: {
      KillTimer(W, kShowTimer);
      KillTimer(W, kHideTimer);
      if (T->Hook) UnhookWindowsHookEx(T->Hook);
      WNDPROC Chain = std::move(T->Chain);
      Tips().erase(W);
      return Chain ? Chain(W, Msg, WP, LP) : DefWindowProc(W, Msg, WP, LP);
    }
    default: break;
  }
  return T->Chain ? T->Chain(W, Msg, WP, LP) : DefWindowProc(W, Msg, WP, LP);
}

}  // namespace

HWND CreateTooltipWindow(const TCreateWindowParams& Params) {
  TCreateWindowParams P = Params;
  auto Tip = std::make_unique<TTip>();
  Tip->Chain = Params.WndProc;
  P.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  P.Style &= ~static_cast<DWORD>(WS_VISIBLE);
  // Until the window exists its messages go past the tooltip's state.
  P.WndProc = [](HWND W, UINT Msg, WPARAM WP, LPARAM LP) { return TipProc(W, Msg, WP, LP); };
  HWND W = CreateWindowEx(P);
  if (!W) return nullptr;
  Tip->Self = W;
  TTip* T = Tip.get();
  Tips()[W] = std::move(Tip);
  T->Hook = SetWindowsHookEx(WH_GETMESSAGE, [W](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    TTip* Me = TipOf(W);
    if (!Me) return 0;
    // The later hooks see the message first: relaying it may take the tooltip down, and this
    // hook with it, after which the chain could not be followed.
    const LRESULT R = CallNextHookEx(Me->Hook, Code, WP, LP);
    Me = TipOf(W);
    if (Me && Code == HC_ACTION && LP) Relay(*Me, *reinterpret_cast<const TMsg*>(LP));
    return R;
  });
  return W;
}

TTooltipShown GetTooltipShown(HWND Tooltip) {
  TTooltipShown S;
  TTip* T = TipOf(Tooltip);
  if (!T) return S;
  S.Visible = T->Shown >= 0 && IsWindowVisible(Tooltip);
  S.Title = T->Title;
  S.Text = T->Text;
  S.Icon = T->Icon;
  S.TextColor = T->TextColor;
  S.BackColor = T->BackColor;
  return S;
}
