// The date-time picker and its calendar drop-down.
#include "platform/framework/DateTimePicker.h"
#include "platform/core/ComponentWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Shows a date or time as a row of fields cut from a format string, and lets keys, digits, clicks
// or a drop-down calendar change it. ParseFormat builds the fields, PaintWindow draws them and
// records their boxes, and Step and TypeDigit edit the selected one. Edits pass through
// ChangeByUser, which applies the limits and calls NotifyParent; the CN_NOTIFY case in WndProc
// then raises the events. Property setters skip that path and just store and repaint. The calendar
// popup never takes focus: the picker handles its keys, while mouse capture brings clicks to the
// popup.
SYSTEMTIME DateTimeToSystemTime(TDateTime D) {
  SYSTEMTIME S;
  DecodeDate(D, S.wYear, S.wMonth, S.wDay);
  DecodeTime(D, S.wHour, S.wMinute, S.wSecond, S.wMilliseconds);
  S.wDayOfWeek = static_cast<Word>(DayOfWeek(D) - 1);
  return S;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& S) {
  return EncodeDate(S.wYear, S.wMonth, S.wDay) + EncodeTime(S.wHour, S.wMinute, S.wSecond, S.wMilliseconds);
}

namespace {

// A TDateTime counts days, with the time of day as the fraction: 45000.75 splits into day 45000
// and 0.75, which is 18:00.
TDateTime DatePart(TDateTime D) { return std::floor(D); }
TDateTime TimePart(TDateTime D) { return D - std::floor(D); }

// Clamps the date parts but not the time parts, so callers must pass a valid hour, minute and
// second. Milliseconds become zero.
TDateTime Compose(int Y, int Mo, int D, int H, int Mi, int S) {
  Y = std::clamp(Y, 1, 9999);
  Mo = std::clamp(Mo, 1, 12);
  // The day comes last because its limit depends on the clamped year and month: 31 with February
  // 2023 becomes 28.
  D = std::clamp(D, 1, static_cast<int>(DaysInAMonth(static_cast<Word>(Y), static_cast<Word>(Mo))));
  return EncodeDate(static_cast<Word>(Y), static_cast<Word>(Mo), static_cast<Word>(D)) +
         EncodeTime(static_cast<Word>(H), static_cast<Word>(Mi), static_cast<Word>(S), 0);
}

// Wraps V into Lo..Hi, both included. The second modulo is needed because % keeps the sign of a
// negative operand: Wrap(0, 1, 12) gives -1, then 11, and returns 12.
int Wrap(int V, int Lo, int Hi) {
  int N = Hi - Lo + 1;
  return Lo + (((V - Lo) % N) + N) % N;
}

}  // namespace

// ---- The calendar that drops down ----

class TCalendarPopup : public TCustomControl {
 public:
  // The popup has no owner, so the picker must delete it; it does so in its destructor and when it
  // opens a new calendar.
  TCalendarPopup(TDateTimePicker* Picker, TDateTime Date) : TCustomControl(nullptr), Picker_(Picker) {
    Visible_ = false;
    Color_ = clWindow;
    ControlStyle = {csOpaque};
    SetCursorDate(Date);
  }
  std::string ClassName() const override { return "TMonthCalendarPopup"; }
  static constexpr int CellW = 24, CellH = 17, HeadH = 22, DaysH = 18;
  // Seven columns of 24 plus 2 make 170 pixels; the height is 22 + 18 + 6 * 17 + 2 = 144.
  static int PopupWidth() { return 7 * CellW + 2; }
  static int PopupHeight() { return HeadH + DaysH + 6 * CellH + 2; }
  TDateTime CursorDate() const { return Cursor_; }
  // Drops the time of day and turns the page to the month of the new date, so moving past a
  // month's end with the keys shows the next month.
  void SetCursorDate(TDateTime D) {
    Cursor_ = DatePart(D);
    Word Y, M, Dd;
    DecodeDate(Cursor_, Y, M, Dd);
    Year_ = Y;
    Month_ = M;
    Invalidate();
  }
  // Sets the flag alone; the picker shows and hides the actual window with SetWindowPos and
  // ShowWindow.
  void SetShown(bool V) { Visible_ = V; }
  // True while CloseCalendar releases the capture and hides the window, so the resulting
  // WM_CAPTURECHANGED is not taken for a cancel.
  bool Closing = false;

 protected:
  void CreateParams(TCreateParams& P) override {
    TCustomControl::CreateParams(P);
    // A parentless popup window can reach beyond the picker's form. WS_EX_NOACTIVATE below keeps
    // the focus in the picker, whose WndProc handles the keys.
    P.Style = WS_POPUP | WS_BORDER;
    P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    P.WndParent = nullptr;
  }
  TDateTime FirstCell() const {
    TDateTime First = EncodeDate(static_cast<Word>(Year_), static_cast<Word>(Month_), 1);
    int Dow = DayOfWeek(First) - 1;  // 0 = Sunday
    // At least one day of the previous month is shown, so a month starting on Sunday gets a whole
    // leading week. For 1 November 2023, a Wednesday, Dow is 3 and the grid starts on 29 October.
    // At most 7 + 31 = 38 cells are needed, which fits the 42 drawn.
    return First - (Dow == 0 ? 7 : Dow);
  }
  // Used for both painting and hit testing, so the arrows respond exactly where they are drawn.
  TRect ArrowRect(bool Prev) const {
    int W = GetClientRect().Width();
    return Prev ? Rect(2, 2, 20, HeadH - 2) : Rect(W - 20, 2, W - 2, HeadH - 2);
  }
  void Paint() override {
    TCanvas* C = GetCanvas();
    TRect R = GetClientRect();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWindow);
    C->FillRect(R);
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(Rect(0, 0, R.Right, HeadH));
    TRect A = ArrowRect(true), B = ArrowRect(false);
    DrawFrameControl(C, A, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(C, B, DFC_SCROLL, DFCS_SCROLLRIGHT);
    C->GetFont()->Assign(Picker_->GetFont());
    C->GetFont()->SetStyle({fsBold});
    C->GetBrush()->SetStyle(bsClear);
    TRect T = Rect(20, 0, R.Right - 20, HeadH);
    DrawText(C, FormatSettings.LongMonthNames[Month_ - 1] + " " + std::to_string(Year_), T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    C->GetFont()->SetStyle({});
    for (int i = 0; i < 7; ++i) {
      TRect D = Rect(i * CellW + 1, HeadH, (i + 1) * CellW + 1, HeadH + DaysH);
      DrawText(C, FormatSettings.ShortDayNames[i].substr(0, 2), D, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    C->GetPen()->SetColor(clBtnShadow);
    C->MoveTo(2, HeadH + DaysH - 1);
    C->LineTo(R.Right - 2, HeadH + DaysH - 1);
    TDateTime D0 = FirstCell();
    for (int k = 0; k < 42; ++k) {
      TDateTime D = D0 + k;
      Word Y, M, Dd;
      DecodeDate(D, Y, M, Dd);
      TRect Cell = Rect((k % 7) * CellW + 1, HeadH + DaysH + (k / 7) * CellH, (k % 7 + 1) * CellW + 1, HeadH + DaysH + (k / 7 + 1) * CellH);
      // Both values are whole days, so rounding to integers avoids comparing floating-point
      // numbers directly.
      bool Sel = std::lround(D) == std::lround(Cursor_);
      if (Sel) {
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(clHighlight);
        C->FillRect(Cell);
      }
      // A clear brush keeps the text from painting over the highlight just filled.
      C->GetBrush()->SetStyle(bsClear);
      C->GetFont()->SetColor(Sel ? clHighlightText : (M == Month_ ? clWindowText : clGrayText));
      DrawText(C, std::to_string(Dd), Cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      // Without this a click could activate the popup and take the focus from the picker, whose
      // WM_KILLFOCUS case cancels the calendar.
      case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
      case WM_LBUTTONDOWN: {
        TPoint P = LParamToPoint(M.LParam);
        TRect R = GetClientRect();
        auto In = [&](const TRect& X) { return P.X >= X.Left && P.X < X.Right && P.Y >= X.Top && P.Y < X.Bottom; };
        // Capture also delivers clicks made outside the popup; these cancel it. The close-up
        // handler may free the picker and this popup with it, so nothing here is touched after the
        // call.
        if (!In(R)) {
          Picker_->CloseCalendar(false);
          return;
        }
        if (In(ArrowRect(true)) || In(ArrowRect(false))) {
          int Mo = Month_ + (In(ArrowRect(true)) ? -1 : 1);
          int Y = Year_;
          if (Mo < 1) Mo = 12, --Y;
          if (Mo > 12) Mo = 1, ++Y;
          Word CY, CM, CD;
          DecodeDate(Cursor_, CY, CM, CD);
          // Compose shortens the day to fit the new month, so going back from 31 March lands on
          // the last day of February.
          SetCursorDate(Compose(Y, Mo, CD, 0, 0, 0));
          return;
        }
        if (P.Y >= HeadH + DaysH) {
          // Row times seven plus column: at x = 50, y = 80 the row is (80 - 40) / 17 = 2 and the
          // column 2, so K is 16. The client area is slightly wider and taller than the cells,
          // hence the cap at column 6 and the check against 42.
          int K = ((P.Y - HeadH - DaysH) / CellH) * 7 + std::min(6, P.X / CellW);
          if (K >= 0 && K < 42) {
            // Sets the field directly instead of calling SetCursorDate, so the page does not turn
            // under the mouse when the day belongs to a neighbouring month.
            Cursor_ = FirstCell() + K;
            Pressed_ = true;
            Invalidate();
          }
        }
        return;
      }
      case WM_LBUTTONUP:
        // A release counts only after a press on a day cell. The release of the click that opened
        // the calendar, or of one on an arrow, leaves it open.
        if (Pressed_) {
          Pressed_ = false;
          Picker_->CloseCalendar(true);
        }
        return;
      case WM_CAPTURECHANGED:
        // LParam names the window gaining the capture. Losing it to another window would stop
        // outside clicks from arriving, so the calendar is cancelled.
        if (reinterpret_cast<HWND>(M.LParam) != Handle_ && !Closing && Picker_->GetDroppedDown()) Picker_->CloseCalendar(false);
        return;
      default: break;
    }
    TCustomControl::WndProc(M);
  }

 private:
  TDateTimePicker* Picker_;
  TDateTime Cursor_ = 0;
  int Year_ = 2000, Month_ = 1;
  bool Pressed_ = false;
};

// ---- The picker ----

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  Width_ = 186;
  Height_ = 21;
  TabStop_ = true;
  Color_ = clWindow;
  ControlStyle = {csFixedHeight, csReflector, csDoubleClicks};
  DateTime_ = Now();
  // The fields hold layout, not values, so a new date needs just a repaint. The default formats
  // are read from FormatSettings here and are not read again until a setter calls ParseFormat.
  ParseFormat();
}

TDateTimePicker::~TDateTimePicker() { delete Calendar_; }

void TDateTimePicker::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.ExStyle |= WS_EX_CLIENTEDGE;
}

TDateTime TDateTimePicker::GetDate() const { return DatePart(DateTime_); }
TDateTime TDateTimePicker::GetTime() const { return TimePart(DateTime_); }

// Applies no minimum or maximum and sends no notification; that belongs to ChangeByUser.
void TDateTimePicker::SetDateTime(TDateTime V) {
  DateTime_ = V;
  Invalidate();
}
void TDateTimePicker::SetDate(TDateTime V) { SetDateTime(DatePart(V) + TimePart(DateTime_)); }
void TDateTimePicker::SetTime(TDateTime V) { SetDateTime(DatePart(DateTime_) + TimePart(V)); }

void TDateTimePicker::SetKind(TDateTimeKind V) {
  Kind_ = V;
  ParseFormat();
  Invalidate();
}
void TDateTimePicker::SetDateMode(TDTDateMode V) {
  DateMode_ = V;
  Invalidate();
}
void TDateTimePicker::SetDateFormat(TDTDateFormat V) {
  DateFormat_ = V;
  ParseFormat();
  Invalidate();
}
void TDateTimePicker::SetFormat(const std::string& V) {
  Format_ = V;
  ParseFormat();
  Invalidate();
}
void TDateTimePicker::SetShowCheckbox(bool V) {
  ShowCheckbox_ = V;
  Invalidate();
}
void TDateTimePicker::SetChecked(bool V) {
  Checked_ = V;
  Invalidate();
}

// Cuts the format into runs of one repeated letter, each a field or literal text. "hh:mm:ss" gives
// hour, ":", minute, ":", second, while "dd.mm.yyyy" reads the same mm as a month.
void TDateTimePicker::ParseFormat() {
  std::string F = Format_;
  if (F.empty()) F = Kind_ == dtkDate ? FormatSettings.ShortDateFormat : FormatSettings.LongTimeFormat;
  bool HasAmPm = F.find('t') != std::string::npos || F.find("AMPM") != std::string::npos ||
                 F.find("ampm") != std::string::npos || F.find("am/pm") != std::string::npos;
  Fields_.clear();
  bool AfterHour = false;
  for (size_t i = 0; i < F.size();) {
    char C = F[i];
    size_t N = 1;
    while (i + N < F.size() && F[i + N] == C) ++N;
    TField Fd;
    // Must be tested before the single letters, or the m in these markers would be read as a month
    // or minute.
    if (F.compare(i, 4, "AMPM") == 0 || F.compare(i, 4, "ampm") == 0 || F.compare(i, 5, "am/pm") == 0) {
      Fd.Kind = 'a';
      N = F.compare(i, 5, "am/pm") == 0 ? 5 : 4;
    } else if (C == '\'' || C == '"') {
      // Quoted text is taken literally without its quotes; if the closing quote is missing, the
      // rest of the format becomes the literal.
      size_t E = F.find(C, i + 1);
      Fd.Literal = F.substr(i + 1, (E == std::string::npos ? F.size() : E) - i - 1);
      N = (E == std::string::npos ? F.size() : E + 1) - i;
    } else if (C == 'd' || C == 'D') {
      Fd.Kind = 'd', Fd.Width = N >= 2 ? 2 : 1;
    } else if (C == 'M' || (C == 'm' && !AfterHour)) {
      Fd.Kind = 'm', Fd.Width = N >= 2 ? 2 : 1;
    } else if (C == 'm' || C == 'n' || C == 'N') {
      Fd.Kind = 'n', Fd.Width = 2;
    } else if (C == 'y' || C == 'Y') {
      Fd.Kind = 'y', Fd.Width = N >= 3 ? 4 : 2;
    } else if (C == 'h' || C == 'H') {
      // A lower-case h shows 12-hour time only if the format also has an AM/PM marker.
      Fd.Kind = 'h', Fd.Width = N >= 2 ? 2 : 1, Fd.H12 = C == 'h' && HasAmPm;
      AfterHour = true;
    } else if (C == 's' || C == 'S') {
      Fd.Kind = 's', Fd.Width = 2;
    } else if (C == 't') {
      Fd.Kind = 'a';
    } else {
      Fd.Literal = F.substr(i, N);
    }
    // Minutes end the effect of the hour, so in "hh:mm dd.mm" the second mm is a month again.
    // Literals between hour and minute leave the flag alone.
    if (Fd.Kind != 'h' && Fd.Kind != 0) AfterHour = Fd.Kind == 'n' ? false : AfterHour;
    Fields_.push_back(Fd);
    i += N;
  }
  // Selects the first editable field. -1 means there is none, which Step and TypeDigit check
  // before indexing.
  Field_ = -1;
  for (size_t k = 0; k < Fields_.size(); ++k)
    if (Fields_[k].Kind) {
      Field_ = static_cast<int>(k);
      break;
    }
}

std::string TDateTimePicker::FieldText(const TField& F) const {
  if (!F.Kind) return F.Literal;
  SYSTEMTIME S = DateTimeToSystemTime(DateTime_);
  int V = 0;
  switch (F.Kind) {
    case 'd': V = S.wDay; break;
    case 'm': V = S.wMonth; break;
    case 'y': V = F.Width == 4 ? S.wYear : S.wYear % 100; break;
    // In 12-hour form both 0 and 12 show as 12, and 13 shows as 1.
    case 'h': V = F.H12 ? (S.wHour % 12 == 0 ? 12 : S.wHour % 12) : S.wHour; break;
    case 'n': V = S.wMinute; break;
    case 's': V = S.wSecond; break;
    case 'a': return S.wHour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
    default: break;
  }
  char Buf[16];
  // The width is a minimum: 7 becomes "07" at width 2, while 12 at width 1 still prints in full.
  std::snprintf(Buf, sizeof(Buf), "%0*d", F.Width, V);
  return Buf;
}

std::string TDateTimePicker::GetDisplayText() const {
  std::string R;
  for (const TField& F : Fields_) R += FieldText(F);
  return R;
}

TRect TDateTimePicker::ButtonRect() const {
  TRect C = GetClientRect();
  int W = GetSystemMetrics(SM_CXVSCROLL);
  return Rect(C.Right - W, C.Top, C.Right, C.Bottom);
}

TRect TDateTimePicker::CheckRect() const {
  TRect C = GetClientRect();
  int T = C.Top + (C.Height() - 13) / 2;
  return Rect(C.Left + 3, T, C.Left + 16, T + 13);
}

void TDateTimePicker::PaintWindow(HDC DC) {
  TRect C = GetClientRect();
  bool En = IsEnabledAll();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(En ? Color_ : clBtnFace);
  DC->FillRect(C);
  int X = C.Left + 2;
  if (ShowCheckbox_) {
    TRect CR = CheckRect();
    DrawFrameControl(DC, CR, DFC_BUTTON, DFCS_BUTTONCHECK | (Checked_ ? DFCS_CHECKED : 0));
    X = CR.Right + 3;
  }
  DC->GetFont()->Assign(Font_.get());
  // A fixed sample with a tall letter and a descender gives the fields one common height and
  // baseline.
  int H = DC->TextHeight("Wg");
  int Y = C.Top + (C.Height() - H) / 2;
  bool Active = En && (!ShowCheckbox_ || Checked_);
  for (size_t k = 0; k < Fields_.size(); ++k) {
    // Must be a reference, because the Box stored below is what WM_LBUTTONDOWN uses to find the
    // clicked field.
    TField& F = Fields_[k];
    std::string T = FieldText(F);
    int W = DC->TextWidth(T);
    F.Box = Rect(X, Y, X + W, Y + H);
    // The highlight is hidden while the calendar is open, since keys then move the calendar's
    // cursor instead of editing a field.
    bool Sel = F.Kind && static_cast<int>(k) == Field_ && Focused() && !Dropped_;
    if (Sel) {
      DC->GetBrush()->SetStyle(bsSolid);
      DC->GetBrush()->SetColor(clHighlight);
      DC->FillRect(F.Box);
    }
    DC->GetBrush()->SetStyle(bsClear);
    DC->GetFont()->SetColor(Sel ? clHighlightText : (Active ? Font_->GetColor() : clGrayText));
    DC->TextOut(X, Y, T);
    X += W;
  }
  TRect B = ButtonRect();
  if (DateMode_ == dmComboBox) {
    DrawFrameControl(DC, B, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Dropped_ ? DFCS_PUSHED : 0) | (En ? 0 : DFCS_INACTIVE));
  } else {
    TRect U = Rect(B.Left, B.Top, B.Right, B.Top + B.Height() / 2);
    TRect D = Rect(B.Left, U.Bottom, B.Right, B.Bottom);
    DrawFrameControl(DC, U, DFC_SCROLL, DFCS_SCROLLUP | (UpDownPressed_ == 1 ? DFCS_PUSHED : 0) | (En ? 0 : DFCS_INACTIVE));
    DrawFrameControl(DC, D, DFC_SCROLL, DFCS_SCROLLDOWN | (UpDownPressed_ == -1 ? DFCS_PUSHED : 0) | (En ? 0 : DFCS_INACTIVE));
  }
}

// SendMessage and Perform both return only after the handlers have run, so the stack structure
// stays valid. A handler may free the picker, so callers need a watch before touching members
// afterwards.
void TDateTimePicker::NotifyParent(UINT Code) {
  NMDATETIMECHANGE N;
  N.hdr.hwndFrom = HandleAllocated() ? GetHandle() : nullptr;
  N.hdr.idFrom = N.hdr.hwndFrom ? static_cast<uintptr_t>(GetWindowLongPtr(N.hdr.hwndFrom, GWL_ID)) : 0;
  N.hdr.code = Code;
  N.dwFlags = (ShowCheckbox_ && !Checked_) ? GDT_NONE : GDT_VALID;
  N.st = DateTimeToSystemTime(DateTime_);
  HWND P = N.hdr.hwndFrom ? ::GetParent(N.hdr.hwndFrom) : nullptr;
  // A child window reports to its parent; otherwise the picker sends itself CN_NOTIFY, so the
  // events are raised without a parent.
  if (P && (GetWindowLongPtr(N.hdr.hwndFrom, GWL_STYLE) & WS_CHILD))
    SendMessage(P, WM_NOTIFY, N.hdr.idFrom, reinterpret_cast<LPARAM>(&N));
  else
    Perform(CN_NOTIFY, N.hdr.idFrom, reinterpret_cast<LPARAM>(&N));
}

void TDateTimePicker::ChangeByUser(TDateTime V) {
  // A limit of zero means no limit.
  if (MinDate_ != 0 && V < MinDate_) V = MinDate_;
  if (MaxDate_ != 0 && V > MaxDate_) V = MaxDate_;
  // An unchanged value is not reported, so stepping against a limit stays silent. Below, the value
  // is stored before notifying so that handlers read the new one.
  if (V == DateTime_) return;
  DateTime_ = V;
  Invalidate();
  NotifyParent(DTN_DATETIMECHANGE);
}

void TDateTimePicker::Step(int Delta) {
  if (Field_ < 0 || (ShowCheckbox_ && !Checked_)) return;
  SYSTEMTIME S = DateTimeToSystemTime(DateTime_);
  int Y = S.wYear, Mo = S.wMonth, D = S.wDay, H = S.wHour, Mi = S.wMinute, Se = S.wSecond;
  switch (Fields_[static_cast<size_t>(Field_)].Kind) {
    // Fields wrap without carrying into their neighbours: one step up from 31 January gives 1
    // January, not 1 February.
    case 'd': D = Wrap(D + Delta, 1, DaysInAMonth(static_cast<Word>(Y), static_cast<Word>(Mo))); break;
    case 'm': Mo = Wrap(Mo + Delta, 1, 12); break;
    // The year does not wrap; Compose holds it within 1 to 9999.
    case 'y': Y += Delta; break;
    case 'h': H = Wrap(H + Delta, 0, 23); break;
    case 'n': Mi = Wrap(Mi + Delta, 0, 59); break;
    case 's': Se = Wrap(Se + Delta, 0, 59); break;
    // Either direction switches between morning and afternoon: 15 becomes 27 % 24 = 3, and 3
    // becomes 15.
    case 'a': H = (H + 12) % 24; break;
    default: return;
  }
  // Cleared before the change is reported, since a handler may free the picker.
  Typed_ = TypedDigits_ = 0;
  ChangeByUser(Compose(Y, Mo, D, H, Mi, Se));
}

// Collects digits into a number and applies it after each key. In a day field, 3 sets day 3 at
// once, then 1 makes 31, cut to the month's length, and the selection moves on.
void TDateTimePicker::TypeDigit(int Digit) {
  if (Field_ < 0) return;
  const TField& F = Fields_[static_cast<size_t>(Field_)];
  int MaxDigits = F.Kind == 'y' ? F.Width : 2;
  Typed_ = Typed_ * 10 + Digit;
  ++TypedDigits_;
  SYSTEMTIME S = DateTimeToSystemTime(DateTime_);
  int Y = S.wYear, Mo = S.wMonth, D = S.wDay, H = S.wHour, Mi = S.wMinute, Se = S.wSecond;
  int V = Typed_;
  switch (F.Kind) {
    // A leading zero leaves the day as it is, so typing 0 then 7 gives day 7.
    case 'd': if (V >= 1) D = std::min(V, static_cast<int>(DaysInAMonth(static_cast<Word>(Y), static_cast<Word>(Mo)))); break;
    case 'm': if (V >= 1) Mo = std::min(V, 12); break;
    // A four-digit year waits for its fourth digit, so no half-typed year is applied. A two-digit
    // one falls in the 2000s: 2 then 4 gives 2002, then 2024.
    case 'y': Y = F.Width == 4 ? (TypedDigits_ == 4 ? V : Y) : 2000 + V % 100; break;
    case 'h': H = std::min(V, 23); break;
    case 'n': Mi = std::min(V, 59); break;
    case 's': Se = std::min(V, 59); break;
    default: return;
  }
  ChangeByUser(Compose(Y, Mo, D, H, Mi, Se));
  if (TypedDigits_ >= MaxDigits) {
    Typed_ = TypedDigits_ = 0;
    MoveField(1);
  }
}

void TDateTimePicker::MoveField(int Delta) {
  int N = static_cast<int>(Fields_.size());
  int I = Field_;
  // Skips literals and wraps at the ends: in "dd.mm.yyyy", right from the year at index 4 returns
  // to 0. The count stops the search when no field is editable.
  for (int k = 0; k < N; ++k) {
    I = Wrap(I + Delta, 0, N - 1);
    if (Fields_[static_cast<size_t>(I)].Kind) break;
  }
  Field_ = I;
  Typed_ = TypedDigits_ = 0;
  Invalidate();
}

void TDateTimePicker::OpenCalendar() {
  if (Dropped_ || !HandleAllocated() || Kind_ != dtkDate) return;
  // OnDropDown may free the picker (with its form).
  TComponentWatch Watch(this);
  // Sent before the calendar is built, so a handler can still change the date it opens with. The
  // state is checked again afterwards because the handler may have opened the calendar or
  // destroyed the window.
  NotifyParent(DTN_DROPDOWN);
  if (Watch.Gone() || Dropped_ || !HandleAllocated()) return;
  auto* Cal = new TCalendarPopup(this, DateTime_);
  // The previous popup is kept, hidden, until now, because CloseCalendar can be called from inside
  // that popup's own WndProc.
  delete Calendar_;
  Calendar_ = Cal;
  Cal->GetFont()->Assign(Font_.get());
  TRect WR;
  GetWindowRect(Handle_, &WR);
  int W = TCalendarPopup::PopupWidth() + 2, H = TCalendarPopup::PopupHeight() + 2;
  // Lines up the right edges and opens below. If that passes the left of the work area it lines up
  // the left edges, and if it passes the bottom it opens above the picker.
  int X = WR.Right - W, Y = WR.Bottom;
  const TRect Work = MonitorOfRect(WR).WorkArea;
  if (X < Work.Left) X = WR.Left;
  if (Y + H > Work.Bottom) Y = WR.Top - H;
  Cal->SetBounds(X, Y, W, H);
  Cal->HandleNeeded();
  SetWindowPos(Cal->GetHandle(), HWND_TOPMOST, X, Y, W, H, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Cal->SetShown(true);
  Dropped_ = true;
  // Capture lets the popup see clicks outside itself, which its WndProc treats as a cancel.
  SetCapture(Cal->GetHandle());
  Invalidate();
}

void TDateTimePicker::CloseCalendar(bool Accept) {
  if (!Dropped_) return;
  // Cleared first so that a nested call, such as one caused by losing capture or focus, returns at
  // the check above.
  Dropped_ = false;
  auto* Cal = static_cast<TCalendarPopup*>(Calendar_);
  TDateTime Picked = Cal ? Cal->CursorDate() : DatePart(DateTime_);
  if (Cal) {
    Cal->Closing = true;
    if (Cal->HandleAllocated()) {
      // Another window may already hold the capture, and it must not be taken away from it.
      if (GetCapture() == Cal->GetHandle()) ReleaseCapture();
      ShowWindow(Cal->GetHandle(), SW_HIDE);
    }
    Cal->SetShown(false);
    Cal->Closing = false;
  }
  if (Accept) {
    if (ShowCheckbox_ && !Checked_) Checked_ = true;
    // OnChange may free the picker (with its form).
    TComponentWatch Watch(this);
    // The calendar picks a day only, so the current time of day is added back.
    ChangeByUser(Picked + TimePart(DateTime_));
    if (Watch.Gone()) return;
  }
  Invalidate();
  // Kept last because the close-up handler may free the picker.
  NotifyParent(DTN_CLOSEUP);
}

void TDateTimePicker::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}
void TDateTimePicker::DropDown() {
  if (OnDropDown) OnDropDown(this);
}
void TDateTimePicker::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TDateTimePicker::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_NOTIFY: {
      auto* H = reinterpret_cast<NMHDR*>(M.LParam);
      if (!H) return;
      if (H->code == DTN_DATETIMECHANGE) Change();
      else if (H->code == DTN_DROPDOWN) DropDown();
      else if (H->code == DTN_CLOSEUP) CloseUp();
      return;
    }
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case CN_KEYDOWN:
      // Enter and Escape skip the inherited handling while the calendar is open, leaving them for
      // the WM_KEYDOWN case to close it.
      if (Dropped_ && (M.WParam == VK_RETURN || M.WParam == VK_ESCAPE)) {
        M.Result = 0;
        return;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (DoKeyDown(M)) return;
      auto Key = static_cast<Word>(M.WParam);
      bool Alt = GetKeyState(VK_MENU) < 0 || (M.LParam & KEYDATA_ALTDOWN);
      // An open calendar takes the keys first. Moves change just its cursor; DateTime_ stays as it
      // was until the calendar is accepted, and other keys are swallowed.
      if (Dropped_) {
        auto* Cal = static_cast<TCalendarPopup*>(Calendar_);
        switch (Key) {
          case VK_RETURN: CloseCalendar(true); return;
          case VK_ESCAPE: CloseCalendar(false); return;
          case VK_F4: CloseCalendar(true); return;
          case VK_LEFT: Cal->SetCursorDate(Cal->CursorDate() - 1); return;
          case VK_RIGHT: Cal->SetCursorDate(Cal->CursorDate() + 1); return;
          case VK_UP:
            if (Alt) CloseCalendar(true);
            else Cal->SetCursorDate(Cal->CursorDate() - 7);
            return;
          case VK_DOWN: Cal->SetCursorDate(Cal->CursorDate() + 7); return;
          case VK_PRIOR: Cal->SetCursorDate(IncMonth(Cal->CursorDate(), -1)); return;
          case VK_NEXT: Cal->SetCursorDate(IncMonth(Cal->CursorDate(), 1)); return;
          default: return;
        }
      }
      if (DateMode_ == dmComboBox && Kind_ == dtkDate && (Key == VK_F4 || (Alt && Key == VK_DOWN))) {
        OpenCalendar();
        return;
      }
      switch (Key) {
        case VK_UP: Step(1); return;
        case VK_DOWN: Step(-1); return;
        case VK_LEFT: MoveField(-1); return;
        case VK_RIGHT: MoveField(1); return;
        case VK_SPACE:
          if (ShowCheckbox_) {
            Checked_ = !Checked_;
            Invalidate();
            NotifyParent(DTN_DATETIMECHANGE);
          }
          return;
        default: break;
      }
      DefaultHandler(M);
      return;
    }
    case WM_CHAR:
      if (DoKeyPress(M)) return;
      if (M.WParam >= '0' && M.WParam <= '9' && !Dropped_) TypeDigit(static_cast<int>(M.WParam - '0'));
      return;
    case WM_LBUTTONDOWN: {
      // Focus, change, drop-down and close-up handlers may free the picker (with its form).
      TComponentWatch Watch(this);
      if (CanFocus() && !Focused()) SetFocus();
      if (Watch.Gone()) return;
      TPoint P = LParamToPoint(M.LParam);
      auto In = [&](const TRect& R) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; };
      TRect B = ButtonRect();
      if (ShowCheckbox_ && In(CheckRect())) {
        Checked_ = !Checked_;
        Invalidate();
        NotifyParent(DTN_DATETIMECHANGE);
      } else if (In(B)) {
        if (DateMode_ == dmComboBox) {
          if (Dropped_) CloseCalendar(false);
          else OpenCalendar();
        } else {
          // One number serves as both the pressed half for PaintWindow and the direction for Step.
          UpDownPressed_ = P.Y < B.Top + B.Height() / 2 ? 1 : -1;
          Step(UpDownPressed_);
        }
      } else {
        for (size_t k = 0; k < Fields_.size(); ++k)
          if (Fields_[k].Kind && P.X >= Fields_[k].Box.Left && P.X < Fields_[k].Box.Right) {
            Field_ = static_cast<int>(k);
            Typed_ = TypedDigits_ = 0;
          }
      }
      if (Watch.Gone()) return;
      Invalidate();
      break;
    }
    case WM_LBUTTONUP:
      if (UpDownPressed_) {
        UpDownPressed_ = 0;
        Invalidate();
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // A half-typed number must not continue after the focus has moved away and back.
      Typed_ = TypedDigits_ = 0;
      TComponentWatch Watch(this);
      if (M.Msg == WM_KILLFOCUS && Dropped_) CloseCalendar(false);
      if (Watch.Gone()) return;
      Invalidate();
      break;
    }
    default: break;
  }
  TWinControl::WndProc(M);
}
