/*
 * Builds an edit field with two arrow buttons that steps a number, a date or a time. A click on a
 * TAdvTimerSpeedButton, repeated by its timer while held, passes through TAsgSpinButton's BtnClick
 * to the edit's UpClick or DownClick, and these, like the arrow keys, end in Step. The text is the
 * working value: Step parses it, moves it and writes it back through the setter for the current
 * type. Handlers may free the edit with its buttons during a click or a text change, so a
 * TComponentWatch guards code that goes on afterwards.
 */
#include "grid/asgspin.h"

#include <algorithm>

#include "grid/AdvUtil.h"
#include <climits>
#include <cmath>

#include "platform/core/ComponentWatch.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Themes.h"

namespace {
// Visual-style parts of the "spin" class by arrow, and its states.
constexpr int kSpinPart[] = {4, 3, 1, 2};  // left, right, up, down
constexpr int kStateNormal = 1, kStateHot = 2, kStatePressed = 3;

// Int arithmetic that stops at the ends of the range instead of wrapping round.
int SaturatedAdd(int A, int B) {
  // The sum is formed in a wider type, where two ints cannot overflow: 2147483647 + 1 comes back
  // as 2147483647.
  long long R = static_cast<long long>(A) + B;
  return static_cast<int>(std::clamp<long long>(R, INT_MIN, INT_MAX));
}
}  // namespace

// Skips the first N bytes and returns a position counted from 1, as Pos does, or 0 for no match.
// Passing the last match as N finds the next: in "1/2/2024" the first slash is at 2, and a search
// with N = 2 returns 4.
int PosAfter(const std::string& SubStr, const std::string& S, int N) {
  if (SubStr.empty() || N < 0 || static_cast<size_t>(N) >= S.size()) return 0;
  size_t P = S.find(SubStr, static_cast<size_t>(N));
  return P == std::string::npos ? 0 : static_cast<int>(P) + 1;
}

TDateTime IncYears(TDateTime Date, int N) {
  Word Y, M, D;
  DecodeDate(Date, Y, M, D);
  return EncodeDate(static_cast<Word>(Y + N), M, D);
}

// ---------------------------------------------------------------------------------------------
// TAdvTimerSpeedButton

TAdvTimerSpeedButton::TAdvTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TAdvTimerSpeedButton::~TAdvTimerSpeedButton() = default;

void TAdvTimerSpeedButton::SetArrowKind(TArrowKind V) {
  ArrowKind_ = V;
  Invalidate();
}

void TAdvTimerSpeedButton::SetIsWinXP(bool V) {
  IsWinXP_ = V;
  Invalidate();
}

void TAdvTimerSpeedButton::InvalidateParent() {
  if (Parent_) Parent_->Invalidate();
}

// The press's handlers (the focus it gives the edit, OnEnter) may free the button with its edit.
void TAdvTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone()) return;
  if (ButtonFlags.Contains(bfAllowRepeat)) {
    // The timer is made on the first press and reused afterwards. It stays disabled until its
    // handler and interval are set.
    if (!RepeatTimer_) {
      RepeatTimer_ = std::make_unique<TTimer>(nullptr);
      RepeatTimer_->SetEnabled(false);
    }
    RepeatTimer_->OnTimer = [this](TObject* S) { TimerExpired(S); };
    // The first wait has its own length; TimerExpired changes to the repeat interval at the first
    // tick.
    RepeatTimer_->SetInterval(SpinInitRepeatPause);
    RepeatTimer_->SetEnabled(true);
  }
  InvalidateParent();
}

void TAdvTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  // The release can run handlers that free the button, and its timer would be gone with it.
  if (Watch.Gone()) return;
  if (RepeatTimer_) RepeatTimer_->SetEnabled(false);
  InvalidateParent();
}

void TAdvTimerSpeedButton::TimerExpired(TObject*) {
  RepeatTimer_->SetInterval(SpinRepeatPause);
  // A tick clicks only while the button is still down and holds the mouse capture. Otherwise it
  // does nothing, but the timer keeps running, so clicking resumes if the button goes down again
  // during the same press.
  if (GetState() == bsDown && GetMouseCapture()) {
    // The click's handlers may free the button (with the edit it belongs to).
    TComponentWatch Watch(this);
    try {
      Click();
    } catch (...) {
      // A handler that throws would throw again at each tick, so the repeat is stopped before the
      // exception goes on.
      if (!Watch.Gone()) RepeatTimer_->SetEnabled(false);
      throw;
    }
  }
}

void TAdvTimerSpeedButton::Paint() {
  TRect R = GetClientRect();
  bool Down = GetState() == bsDown || GetState() == bsExclusive;
  if (IsWinXP_) {
    HTHEME Theme = OpenThemeData(Parent_ ? Parent_->GetHandle() : nullptr, "spin");
    // A pressed button looks pressed even under the mouse, so Down is tested before HasMouse_.
    int State = Down ? kStatePressed : HasMouse_ ? kStateHot : kStateNormal;
    // kSpinPart is indexed by the arrow kind, so the order of the table and that of TArrowKind
    // must stay the same.
    DrawThemeBackground(Theme, Canvas_.get(), kSpinPart[ArrowKind_], State, R, nullptr);
    CloseThemeData(Theme);
    return;
  }
  // Left and right arrows are drawn by the system; up and down come from the glyph that the base
  // class paints.
  if (ArrowKind_ == arLeft || ArrowKind_ == arRight) {
    Cardinal Flags = ArrowKind_ == arLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT;
    if (Down) Flags |= DFCS_PUSHED;
    if (GetFlat()) Flags |= DFCS_FLAT;
    DrawFrameControl(Canvas_.get(), R, DFC_SCROLL, Flags);
  } else {
    TSpeedButton::Paint();
  }
  // The focus rectangle is inset by 2 pixels on each side, so a button of 6 pixels or less would
  // leave almost nothing to draw.
  if (ButtonFlags.Contains(bfFocusRect) && R.Width() > 6 && R.Height() > 6)
    Canvas_->DrawFocusRect(Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2));
}

void TAdvTimerSpeedButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_CANCELMODE:
      // The press ends without its release: the repeat stops with it.
      if (RepeatTimer_) RepeatTimer_->SetEnabled(false);
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      // Set before the base call, since the handlers that run there may free the button.
      HasMouse_ = M.Msg == CM_MOUSEENTER;
      TComponentWatch Watch(this);
      TSpeedButton::WndProc(M);
      if (!Watch.Gone()) Invalidate();
      return;
    }
    default: break;
  }
  TSpeedButton::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// TAsgSpinButton

TAsgSpinButton::TAsgSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle.Exclude(csAcceptsControls);
  ControlStyle.Exclude(csSetCaption);
  ControlStyle.Include(csFramed);
  ControlStyle.Include(csOpaque);
  Color_ = clBtnFace;
  // Both buttons must exist before the glyph, arrow and bounds calls below, which work on them.
  UpButton_ = CreateButton();
  DownButton_ = CreateButton();
  SetUpGlyph(nullptr);
  SetDownGlyph(nullptr);
  UpButton_->SetArrowKind(arUp);
  DownButton_->SetArrowKind(arDown);
  SetBounds(Left_, Top_, 15, 25);
  // FocusedButton_ must never be null: the key and focus code uses it without a test.
  FocusedButton_ = UpButton_;
}

TAdvTimerSpeedButton* TAsgSpinButton::CreateButton() {
  auto* B = new TAdvTimerSpeedButton(this);
  B->OnClick = [this](TObject* S) { BtnClick(S); };
  B->OnMouseDown = [this](TObject* S, TMouseButton Btn, TShiftState Sh, int X, int Y) { BtnMouseDown(S, Btn, Sh, X, Y); };
  B->SetVisible(true);
  B->SetEnabled(true);
  // Without this flag MouseDown starts no timer, and a held button would not repeat.
  B->ButtonFlags.Include(bfAllowRepeat);
  B->SetParent(this);
  return B;
}

// A null bitmap brings back the built-in arrow, which holds a single image, so the glyph count is
// set to 1. A bitmap from the caller leaves the count as it was.
void TAsgSpinButton::SetUpGlyph(TBitmap* V) {
  if (V) {
    UpButton_->SetGlyph(V);
    return;
  }
  TBitmap B;
  B.LoadFromResourceName("AsgSpinUp");
  UpButton_->SetGlyph(&B);
  UpButton_->SetNumGlyphs(1);
  UpButton_->Invalidate();
}

void TAsgSpinButton::SetDownGlyph(TBitmap* V) {
  if (V) {
    DownButton_->SetGlyph(V);
    return;
  }
  TBitmap B;
  B.LoadFromResourceName("AsgSpinDown");
  DownButton_->SetGlyph(&B);
  DownButton_->SetNumGlyphs(1);
  DownButton_->Invalidate();
}

void TAsgSpinButton::SetFocusControl(TWinControl* V) {
  FocusControl_ = V;
  // Asks for a notice when the control is freed, so that Notification can clear the pointer before
  // BtnMouseDown uses it again.
  if (V) V->FreeNotification(this);
}

void TAsgSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FocusControl_) FocusControl_ = nullptr;
}

void TAsgSpinButton::SetDirection(TSpinDirection V) {
  // Set before the width changes, because AdjustSize chooses the layout and the minimum width by
  // it.
  Direction_ = V;
  if (HandleAllocated()) RecreateWnd();
  if (V == spHorizontal) {
    SetWidth(20);
    // Stepping up points right and stepping down points left when the buttons lie side by side.
    UpButton_->SetArrowKind(arRight);
    DownButton_->SetArrowKind(arLeft);
  } else {
    SetWidth(15);
    UpButton_->SetArrowKind(arUp);
    DownButton_->SetArrowKind(arDown);
  }
}

void TAsgSpinButton::SetIsWinXP(bool V) {
  IsWinXP_ = V;
  UpButton_->SetIsWinXP(V);
  DownButton_->SetIsWinXP(V);
}

void TAsgSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustSize();
}

void TAsgSpinButton::Loaded() {
  TWinControl::Loaded();
  // AdjustSize does nothing while the component is loading, so the layout is made up for here,
  // after the base has ended that state.
  AdjustSize();
}

void TAsgSpinButton::AdjustSize() {
  if (InState(csLoading) || !UpButton_ || !DownButton_ || Adjusting_) return;
  int W = Width_, H = Height_;
  if (Direction_ == spVertical) {
    W = std::max(W, 15);
    int UpH = H / 2;
    UpButton_->SetBounds(0, 0, W, UpH);
    // The lower button starts one pixel higher so that the two share a border line. With a height
    // of 25 the upper one is 12 high, and the lower one starts at 11 and is 14 high, ending at 25.
    DownButton_->SetBounds(0, UpButton_->GetHeight() - 1, W, H - UpButton_->GetHeight() + 1);
  } else {
    W = std::max(W, 20);
    DownButton_->SetBounds(0, 0, W / 2, H);
    UpButton_->SetBounds(W / 2 + 1, 0, W / 2, H);
  }
  if (W != Width_) {
    // The flag stops a nested call from laying out again while the width is raised to its minimum.
    Adjusting_ = true;
    TWinControl::SetBounds(Left_, Top_, W, H);
    Adjusting_ = false;
  }
}

void TAsgSpinButton::PaintWindow(HDC DC) {
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(clBtnFace);
  DC->FillRect(GetClientRect());
}

void TAsgSpinButton::BtnClick(TObject* Sender) {
  if (Sender == UpButton_) {
    // Handlers get the spin button as the sender, not the inner button that was pressed.
    if (OnUpClick) OnUpClick(this);
  } else if (Sender == DownButton_) {
    if (OnDownClick) OnDownClick(this);
  }
}

void TAsgSpinButton::BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  // The pressed button is made current before the focus moves, so that the focus rectangle appears
  // on it when WM_SETFOCUS arrives.
  SetFocusBtn(static_cast<TAdvTimerSpeedButton*>(Sender));
  // The linked control gets the focus if it is a tab stop, can take it and does not have it yet.
  // Otherwise the spin button may take it, under the same conditions.
  if (FocusControl_ && FocusControl_->GetTabStop() && FocusControl_->CanFocus() && !FocusControl_->Focused())
    FocusControl_->SetFocus();
  else if (GetTabStop() && !Focused() && CanFocus())
    SetFocus();
}

void TAsgSpinButton::SetFocusBtn(TAdvTimerSpeedButton* Btn) {
  if (!GetTabStop() || !CanFocus() || Btn == FocusedButton_) return;
  FocusedButton_->ButtonFlags.Exclude(bfFocusRect);
  FocusedButton_->Invalidate();
  FocusedButton_ = Btn;
  // The focus rectangle moves along only while this control has the focus; if it has not,
  // WM_SETFOCUS adds the flag later.
  if (Focused()) {
    FocusedButton_->ButtonFlags.Include(bfFocusRect);
    FocusedButton_->Invalidate();
  }
}

void TAsgSpinButton::KeyDown(Word& Key, TShiftState Shift) {
  // A click's handler may free the buttons: the key is then spent.
  TComponentWatch Watch(this);
  switch (Key) {
    case VK_SPACE: FocusedButton_->Click(); break;
    case VK_UP:
      SetFocusBtn(UpButton_);
      UpButton_->Click();
      break;
    case VK_DOWN:
      SetFocusBtn(DownButton_);
      DownButton_->Click();
      break;
    default: break;
  }
  // The base call would touch a freed object. Key belongs to the caller, so it can still be
  // cleared to end its handling.
  if (Watch.Gone()) {
    Key = 0;
    return;
  }
  TWinControl::KeyDown(Key, Shift);
}

void TAsgSpinButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    // Asks for the arrow keys, which dialog navigation would otherwise take before KeyDown sees
    // them.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (M.Msg == WM_SETFOCUS) FocusedButton_->ButtonFlags.Include(bfFocusRect);
      else FocusedButton_->ButtonFlags.Exclude(bfFocusRect);
      FocusedButton_->Invalidate();
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// TAsgSpinEdit

TAsgSpinEdit::TAsgSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // Multi-line so that the formatting rectangle can leave room for the buttons.
  ExtraStyle_ |= ES_MULTILINE;
  Button_ = new TAsgSpinButton(this);
  Button_->SetWidth(15);
  Button_->SetHeight(17);
  Button_->SetVisible(true);
  Button_->SetParent(this);
  // A press on the arrows then puts the focus into the edit, not on the buttons.
  Button_->SetFocusControl(this);
  Button_->OnUpClick = [this](TObject* S) { UpClick(S); };
  Button_->OnDownClick = [this](TObject* S) { DownClick(S); };
  SetText("0");
  ControlStyle.Exclude(csSetCaption);
}

// The pointer is dropped and not deleted, because the edit owns the button as a component and
// frees it with its other components.
TAsgSpinEdit::~TAsgSpinEdit() { Button_ = nullptr; }

void TAsgSpinEdit::CreateParams(TCreateParams& P) {
  TCustomMaskEdit::CreateParams(P);
  // WS_CLIPCHILDREN keeps the edit's own painting off the buttons, which are its children.
  P.Style |= static_cast<DWORD>(ES_MULTILINE) | static_cast<DWORD>(WS_CLIPCHILDREN);
  // Right and centre exclude each other, so the opposite style bit is cleared before the wanted
  // one is set.
  if (EditAlign_ == eaRight) P.Style = (P.Style & ~static_cast<DWORD>(ES_CENTER)) | ES_RIGHT;
  if (EditAlign_ == eaCenter) P.Style = (P.Style & ~static_cast<DWORD>(ES_RIGHT)) | ES_CENTER;
}

void TAsgSpinEdit::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  // Bounds set before the window existed have not placed the buttons yet.
  Resized();
}

void TAsgSpinEdit::SetEditRect() {
  if (!HandleAllocated() || !Button_) return;
  bool Border = BorderStyle_ == bsSingle;
  TRect R;
  R.Left = R.Top = Border ? 0 : 1;
  // Ends the text short of the buttons. With a client width of 100 and buttons of 15, the right
  // edge is 83 with a border and 82 without.
  R.Right = GetClientWidth() - Button_->GetWidth() - 2 - (Border ? 0 : 1);
  R.Bottom = GetClientHeight() + 1;
  // Only a multi-line edit obeys this message, hence the ES_MULTILINE style. This form of it does
  // not redraw the text.
  SendMessage(Handle_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
}

int TAsgSpinEdit::GetMinHeight() {
  TFont SystemFont;
  int H = FontTextHeight(Font_.get());
  int Min = std::min(FontTextHeight(&SystemFont), H);
  // With a text height of 16 and a system font of 13, this is 16 + 3 + 2 = 21; a single border 1
  // pixel thick makes it 25.
  int Result = H + Min / 4 + 2;
  if (BorderStyle_ == bsSingle) Result += 4 * GetSystemMetrics(SM_CYBORDER);
  return Result;
}

void TAsgSpinEdit::Resized() {
  if (!Button_) return;
  int MinH = GetMinHeight();
  if (Height_ < MinH) {
    // The new height brings a WM_SIZE, which calls this method again to place the buttons, so
    // nothing more is done in this pass.
    SetHeight(MinH);
    return;
  }
  PlaceEditButton(Button_, Width_, Height_, Ctl3D_, BorderStyle_ == bsSingle);
  SetEditRect();
}

void TAsgSpinEdit::SetDirection(TSpinDirection V) {
  Direction_ = V;
  Button_->SetDirection(V);
  // The width ends as it was; the two changes force a resize, which places the buttons and the
  // text rectangle anew.
  SetWidth(Width_ + 1);
  SetWidth(Width_ - 1);
}

void TAsgSpinEdit::SetSpinTransparent(bool V) {
  Button_->GetUpButton()->SetTransparent(V);
  Button_->GetDownButton()->SetTransparent(V);
  SpinTransparent_ = V;
  SetWidth(Width_ + 1);
  SetWidth(Width_ - 1);
}

void TAsgSpinEdit::SetSpinFlat(bool V) {
  Button_->GetUpButton()->SetFlat(V);
  Button_->GetDownButton()->SetFlat(V);
  SpinFlat_ = V;
}

void TAsgSpinEdit::SetEditAlign(TEditAlign V) {
  EditAlign_ = V;
  // The alignment is a window style applied in CreateParams, so an existing window has to be made
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TAsgSpinEdit::SetIsWinXP(bool V) {
  IsWinXP_ = V;
  Button_->SetIsWinXP(V);
}

void TAsgSpinEdit::SetPrecision(int V) {
  Precision_ = V;
  // Reading the number and writing it back formats it anew: "1.5" becomes "1.50" at a precision of
  // 2.
  if (SpinType_ == sptFloat) SetFloatValue(GetFloatValue());
}

void TAsgSpinEdit::SetSpinType(TAsgSpinType V) {
  // Each case reads the present text as the new type and writes it back in that type's form. Text
  // that does not parse becomes the getter's fallback, such as MinValue_ for a whole number.
  SpinType_ = V;
  switch (V) {
    case sptNormal: SetValue(GetValue()); break;
    case sptFloat: SetFloatValue(GetFloatValue()); break;
    case sptDate: SetDateValue(GetDateValue()); break;
    case sptTime: SetTimeValue(GetTimeValue()); break;
  }
}

void TAsgSpinEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // While loading, the date and time setters only store their value. The text is written from it
  // here, before SetSpinType, which reads the text and would otherwise find the wrong value.
  if (SpinType_ == sptDate) SetText(DateToStr(DateValue_));
  if (SpinType_ == sptTime) SetText(FormatDateTime(FormatSettings.LongTimeFormat, TimeValue_));
  SetSpinType(SpinType_);
}

// ---- Values ----

int TAsgSpinEdit::CheckValue(int V) const {
  // Equal limits, such as 0 and 0, mean that there is no range. The float and date versions follow
  // the same rule.
  if (MinValue_ == MaxValue_) return V;
  return V < MinValue_ ? MinValue_ : V > MaxValue_ ? MaxValue_ : V;
}

double TAsgSpinEdit::CheckFloatValue(double V) const {
  if (MinFloatValue_ == MaxFloatValue_) return V;
  return V < MinFloatValue_ ? MinFloatValue_ : V > MaxFloatValue_ ? MaxFloatValue_ : V;
}

TDateTime TAsgSpinEdit::CheckDateValue(TDateTime V) const {
  if (MinDateValue_ == MaxDateValue_) return V;
  return V < MinDateValue_ ? MinDateValue_ : V > MaxDateValue_ ? MaxDateValue_ : V;
}

int TAsgSpinEdit::GetValue() const {
  Integer V = 0;
  // Empty or unreadable text counts as the lower limit, so a step starts from there.
  return TryStrToInt(GetText(), V) ? V : MinValue_;
}

void TAsgSpinEdit::SetValue(int V) {
  // OnChange may free the edit (also while a spin button repeats).
  TComponentWatch Watch(this);
  SetText(IntToStr(CheckValue(V)));
  if (Watch.Gone()) return;
  if (!EditorEnabled_) SelectAll();
}

double TAsgSpinEdit::GetFloatValue() const {
  Double V = 0;
  return TryStrToFloat(GetText(), V) ? V : MinFloatValue_;
}

void TAsgSpinEdit::SetFloatValue(double V) {
  double X = CheckFloatValue(V);
  // A precision of 0 means as many decimals as the number needs, not none.
  if (Precision_ != 0) SetText(FloatToStrF(X, ffFixed, 15, Precision_));
  else SetText(FloatToStr(X));
}

TDateTime TAsgSpinEdit::GetDateValue() const {
  const std::string& T = GetText();
  // "0" is the text the constructor sets, so an untouched date field starts from the present
  // moment.
  if (T.empty() || T == "0") return Now();
  TDateTime V = 0;
  return TryStrToDate(T, V) ? V : MinDateValue_;
}

void TAsgSpinEdit::SetTextKeepCaret(const std::string& S) {
  int Caret = GetSelStart();
  TComponentWatch Watch(this);
  SetText(S);
  if (Watch.Gone()) return;
  // Step picks the part to change by the caret, so repeated steps stay on the same part only if
  // the caret is put back. It is cut to the new length in case the text got shorter.
  SetSelStart(std::min(Caret, GetTextLen()));
}

void TAsgSpinEdit::SetDateValue(TDateTime V) {
  DateValue_ = V;
  // The raw value is kept until Loaded writes the text and applies the limits.
  if (InState(csLoading)) return;
  DateValue_ = CheckDateValue(V);
  SetTextKeepCaret(DateToStr(DateValue_));
}

TDateTime TAsgSpinEdit::GetTimeValue() const {
  TDateTime V = 0;
  // Unreadable text counts as 0, which is midnight.
  return TryStrToTime(GetText(), V) ? V : 0;
}

void TAsgSpinEdit::SetTimeValue(TDateTime V) {
  TimeValue_ = V;
  if (InState(csLoading)) return;
  SetTextKeepCaret(FormatDateTime(FormatSettings.LongTimeFormat, V));
}

// ---- Stepping ----

void TAsgSpinEdit::UpClick(TObject*) { Step(+1); }

void TAsgSpinEdit::DownClick(TObject*) { Step(-1); }

void TAsgSpinEdit::Step(int Sign) {
  if (ReadOnly_) {
    MessageBeep(0);
    return;
  }
  // Text and caret are read before a setter replaces them, since both decide which part of a date
  // or time is stepped.
  const std::string Text = GetText();
  int S = GetSelStart();
  switch (SpinType_) {
    // The addition stops at the ends of the int range, and SetValue then applies the limits.
    case sptNormal: SetValue(SaturatedAdd(GetValue(), Sign * Increment_)); break;
    case sptFloat: SetFloatValue(GetFloatValue() + Sign * IncrementFloat_); break;
    case sptDate: {
      std::string F = UpperCase(FormatSettings.ShortDateFormat);
      MonthFirst_ = Pos("M", F) < Pos("D", F);
      std::string Sep(1, FormatSettings.DateSeparator);
      int P1 = Pos(Sep, Text);
      int P2 = PosAfter(Sep, Text, P1);
      // The positions count from 1 and the caret from 0, so a caret just before a separator still
      // belongs to the part on its left. In "3/15/2024", P1 is 2 and P2 is 5: carets 0 and 1 give
      // part 1, 2 to 4 give part 2, and later ones part 3.
      int Part = S < P1 ? 1 : S < P2 ? 2 : 3;
      TDateTime D = GetDateValue();
      bool MonthPart = MonthFirst_ ? Part == 1 : Part == 2;
      if (Part == 3) D = IncYears(D, Sign);
      else if (MonthPart) D = IncMonth(D, Sign);
      else D += Sign;
      SetDateValue(D);
      break;
    }
    case sptTime: {
      std::string Sep(1, FormatSettings.TimeSeparator);
      int P1 = Pos(Sep, Text);
      int P2 = PosAfter(Sep, Text, P1);
      // A day is 1.0, so these are an hour, a minute and a second. Without separators both
      // positions are 0 and the step is a second.
      double StepSize = S < P1 ? 1.0 / 24 : S < P2 ? 1.0 / (24 * 60) : 1.0 / (24 * 60 * 60);
      TDateTime T = GetTimeValue();
      if (Sign > 0) {
        T += StepSize;
        // Past midnight the clock starts again rather than showing the next day's time.
        if (T >= 1.0) T -= 1.0;
      } else {
        // A whole day is added first so that the result cannot go below 0. Midnight less an hour
        // gives about 0.958, which is 23:00; 10:00 gives 1.375, and taking the day off again
        // leaves 9:00.
        T = T + 1.0 - StepSize;
        if (T >= 1.0) T -= 1.0;
      }
      SetTimeValue(T);
      break;
    }
  }
}

void TAsgSpinEdit::CheckLimitsOnExit() {
  switch (SpinType_) {
    case sptNormal:
      // The text is rewritten only when its number lies outside the limits; SetValue does the
      // clamping.
      if (CheckValue(GetValue()) != GetValue()) SetValue(GetValue());
      break;
    case sptFloat:
      if (CheckFloatValue(GetFloatValue()) != GetFloatValue()) SetFloatValue(GetFloatValue());
      break;
    case sptDate: {
      // Read once and kept, because an empty field yields the current moment, which would differ
      // between two calls.
      TDateTime D = GetDateValue();
      if (CheckDateValue(D) != D) SetDateValue(D);
      break;
    }
    case sptTime: {
      TDateTime T = GetTimeValue();
      if (CheckDateValue(T) != T) SetTimeValue(T);
      break;
    }
  }
}

// ---- Keys ----

bool TAsgSpinEdit::IsValidChar(char Key) {
  const TFormatSettings& FS = FormatSettings;
  // Backspace edits the text, so it is decided by EditorEnabled_ alone, before the other tests.
  if (Key == 8) return EditorEnabled_;
  // A plain char may be negative for bytes above 127 and would then pass as a control character
  // below 32.
  auto C = static_cast<unsigned char>(Key);
  // This is the widest set of keys for all the types. The tests that follow only take keys away
  // and never allow one again.
  bool Valid = Key == FS.DecimalSeparator || Key == FS.ThousandSeparator || Key == FS.TimeSeparator ||
               Key == FS.DateSeparator || Key == '-' || (Key >= '0' && Key <= '9') || (C < 32 && C != 13);
  const bool Numeric = SpinType_ == sptNormal || SpinType_ == sptFloat;
  auto SeparatorElsewhere = [&](char Sep, TAsgSpinType Own) {
    if (Key != Sep || SpinType_ == Own) return;
    // A separator may double as a sign that numbers use. If the date separator is also the decimal
    // separator, a float field still accepts it, while a time field refuses it.
    bool Shared = Sep == FS.DecimalSeparator || Sep == FS.ThousandSeparator || Sep == '-' || Sep == '+';
    if (!(Shared && Numeric)) Valid = false;
  };
  SeparatorElsewhere(FS.TimeSeparator, sptTime);
  SeparatorElsewhere(FS.DateSeparator, sptDate);

  const std::string Text = GetText();
  // The selection counts characters; the text is searched as bytes.
  const size_t SelS = Utf8ByteOffset(Text, static_cast<size_t>(GetSelStart()));
  const size_t SelE = Utf8ByteOffset(Text, static_cast<size_t>(GetSelStart() + GetSelLength()));
  auto HasOutsideSelection = [&](char Ch) {
    // Selected characters are about to be replaced by the key, so they do not count as present.
    for (size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == Ch && (i < SelS || i >= SelE)) return true;
    return false;
  };
  // A minus is accepted only at the very start, and only if none remains outside the selection.
  // With "-5" fully selected it can be typed again.
  if (Key == '-') {
    if (HasOutsideSelection('-')) Valid = false;
    else if (SelS != 0) Valid = false;
  }
  if (SpinType_ == sptNormal && Key != '-' && !(Key >= '0' && Key <= '9')) Valid = false;
  if (SpinType_ == sptFloat && C != 13 && C != 27) {
    if (Key == FS.ThousandSeparator) Valid = false;
    if (Key == FS.DecimalSeparator && HasOutsideSelection(FS.DecimalSeparator)) Valid = false;
    int D = Pos(std::string(1, FS.DecimalSeparator), Text);
    // Refuses a further digit once the decimals are full. In "1.25" with a precision of 2, D is 2
    // and the length 4 reaches D + 2, so a caret behind the point is blocked, while one before it
    // may still add digits. A selection is exempt because typing replaces it.
    if (Precision_ > 0 && D > 0 && SelS >= static_cast<size_t>(D) && GetSelLength() == 0 && Valid &&
        static_cast<int>(Text.size()) >= D + Precision_)
      Valid = false;
  }
  // Two separators are enough for hours, minutes and seconds.
  if (SpinType_ == sptTime && Key == FS.TimeSeparator && std::count(Text.begin(), Text.end(), FS.TimeSeparator) >= 2)
    Valid = false;
  if (!EditorEnabled_ && C >= 32) Valid = false;
  return Valid;
}

void TAsgSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && ReturnIsTab_) {
    // The Tab is posted as a new key message, so it goes through the normal handling of Tab. The
    // character 13 that still follows is dropped in KeyPress.
    Key = VK_TAB;
    if (HandleAllocated()) PostMessage(Handle_, WM_KEYDOWN, VK_TAB, 0);
  }
  // Delete brings no character to KeyPress, so it has to be blocked here when typing is off.
  if (Key == VK_DELETE && !EditorEnabled_) Key = 0;
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TAsgSpinEdit::KeyPress(char& Key) {
  // The Enter that became a Tab has done its work.
  if (Key == 13 && ReturnIsTab_) {
    Key = 0;
    return;
  }
  if (!IsValidChar(Key)) {
    // A zero key tells the caller that the character is used up.
    Key = 0;
    MessageBeep(0);
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TAsgSpinEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN:
      // These keys are kept from the base class, because a multi-line edit would move the caret
      // with them and Step would then change another part. After the click only M is touched, as
      // OnChange may have freed the edit.
      if (M.WParam == VK_PRIOR || M.WParam == VK_UP) {
        UpClick(this);
        M.Result = 0;
        return;
      }
      if (M.WParam == VK_NEXT || M.WParam == VK_DOWN) {
        DownClick(this);
        M.Result = 0;
        return;
      }
      break;
    case WM_CHAR:
      if (ExcelStyleDecimalSeparator_ && M.WParam == '.' && (M.LParam & KEYDATA_NUMPAD))
        M.WParam = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
      if (M.WParam >= 128) {
        // No character beyond ASCII is part of a number, date or time.
        MessageBeep(0);
        return;
      }
      break;
    case WM_PASTE:
    case WM_CUT:
      // Cut and paste change the text without passing KeyPress, so they are stopped here.
      if (!EditorEnabled_ || ReadOnly_) return;
      break;
    case CM_ENTER:
      // A mouse button held down means that the click is placing the caret, so the text is not
      // selected then, unless typing is off.
      if (AutoSelect_ && (!(GetAsyncKeyState(VK_LBUTTON) < 0) || !EditorEnabled_)) SelectAll();
      break;
    case CM_EXIT: {
      // OnExit may free the edit.
      TComponentWatch Watch(this);
      TCustomMaskEdit::WndProc(M);
      // The limits are applied after OnExit, so they also cover a text that its handler has set.
      if (!Watch.Gone()) CheckLimitsOnExit();
      return;
    }
    case WM_SIZE: {
      TComponentWatch Watch(this);
      TCustomMaskEdit::WndProc(M);
      // The base handles the new size first; the buttons and the text rectangle are then fitted to
      // it.
      if (!Watch.Gone()) Resized();
      return;
    }
    default: break;
  }
  TCustomMaskEdit::WndProc(M);
}
