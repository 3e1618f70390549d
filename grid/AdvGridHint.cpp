// The grid's mini-HTML hint window and its answers to tooltip notifications: the balloon's
// text, title and colours for the cell under the pointer, and the date picker's change.
#include <algorithm>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "htmltext/MiniHtml.h"
#include "htmltext/MiniHtmlGrid.h"
#include "platform/framework/DateTimePicker.h"

namespace {

// Room for the laid-out text: the 1024-pixel hint less the 16-pixel margins.
constexpr Integer kHintLayoutWidth = 1024 - 16;
// The balloon buffer holds 4096 bytes with the terminating zero; the title 100 and its zero.
constexpr size_t kBalloonBuffer = 4096, kBalloonTitle = 100, kBalloonTextMax = 1024;

// Measures or draws hint text with the hint's fixed colours; returns the laid-out size.
TSize HintMiniHtml(TCanvas* C, const std::string& Html, const TRect& R, bool Measure) {
  // DrawMiniHtml fills all of these by reference, but only XS and YS, the laid-out width and
  // height, are used here.
  std::string Link, Plain, Focused;
  Integer XS = 0, YS = 0, Count = 0, Pointed = -1;
  TRect PR;
  DrawMiniHtml(C, Html, R, nullptr, -1, -1, -1, -1, 1, false, Measure, false, false, true, true,
               /*WrapWords*/ false, 1.0, 0xFF0000, clNone, clNone, 0x808080, Link, Plain, Focused, XS, YS, Count,
               Pointed, PR, nullptr, nullptr, 0);
  return TSize{XS, YS};
}

// Cuts S to at most Max bytes without splitting a UTF-8 sequence.
size_t Utf8Cut(const std::string& S, size_t Max) {
  if (S.size() <= Max) return S.size();
  // S[N] is the first byte left out, and stepping back over continuation bytes (10xxxxxx) finds
  // the start of its character. For "aé", three bytes, with Max 2, S[2] is a continuation byte, so
  // N becomes 1 and only "a" stays.
  size_t N = Max;
  while (N > 0 && (static_cast<unsigned char>(S[N]) & 0xC0) == 0x80) --N;
  return N;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THTMLHintWindow

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void THTMLHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // Paint draws the frame inside the client area, so the system border is taken off.
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
  Params.WindowClass.style |= CS_DROPSHADOW;
}

// Returns the bare text size at the origin. The padding is missing from it: ActivateHint measures
// again and adds its own.
TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
  TCanvas Measure;
  Measure.GetFont()->Assign(GetFont());
  const TSize S = HintMiniHtml(&Measure, AHint, Rect(0, 0, MaxWidth, 0), true);
  return Rect(0, 0, S.cx, S.cy);
}

void THTMLHintWindow::ActivateHint(TRect R, const std::string& AHint) {
  // 1.
  SetText(AHint);
  // 2. Measured within 1008 pixels from the rectangle's left.
  TCanvas Measure;
  // Must be the font Paint uses, or the stored size would not fit the drawn text.
  Measure.GetFont()->Assign(GetFont());
  const TSize S = HintMiniHtml(&Measure, AHint, Rect(R.Left, R.Top, R.Left + kHintLayoutWidth, R.Bottom), true);
  TextWidth_ = S.cx;
  TextHeight_ = S.cy;
  // 3.
  R.Right = R.Left + TextWidth_ + 16;
  // A text of 200 by 30 at (100, 100) gives a window from (100, 100) to (316, 134).
  R.Bottom = R.Top + TextHeight_ + 4;
  // 4. Kept on the monitor of its top-left corner.
  const TRect M = GetMonitorRect(TPoint{R.Left, R.Top});
  if (R.Right > M.Right) {
    // The width is taken before Right moves, since it is computed from both edges. With the
    // monitor's right edge at 1920, a window from 1850 to 2066 moves to 1702 to 1918.
    const Integer W = R.Width();
    R.Right = M.Right - 2;
    R.Left = R.Right - W;
  }
  if (R.Bottom > M.Bottom) {
    R.Bottom = M.Bottom - 2;
    R.Top = R.Bottom - TextHeight_ - 4;
  }
  // 5.
  SetBounds(R.Left, R.Top, R.Width(), R.Height());
  HandleNeeded();
  SetVisible(true);
  // SWP_NOACTIVATE leaves the focus where the user is working. SWP_NOSIZE ignores the two zeros,
  // so the size set by SetBounds stays.
  SetWindowPos(GetHandle(), HWND_TOPMOST, R.Left, R.Top, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  Invalidate();
}

void THTMLHintWindow::Paint() {
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  // 1.
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  // 2. Light on the top and left, dark on the bottom and right.
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(cl3DLight);
  C->MoveTo(R.Left, R.Bottom - 2);
  C->LineTo(R.Left, R.Top);
  C->LineTo(R.Right - 1, R.Top);
  C->GetPen()->SetColor(cl3DDkShadow);
  C->MoveTo(R.Left, R.Bottom - 1);
  C->LineTo(R.Right - 1, R.Bottom - 1);
  // LineTo leaves out its end point, so the line runs one pixel past the top to include the
  // corner.
  C->LineTo(R.Right - 1, R.Top - 1);
  // 3.
  TRect T;
  T.Left = R.Left + 4;
  T.Right = R.Right - 4;
  // Centred by the height ActivateHint stored: a 30-pixel text in a 34-pixel window starts 2
  // pixels down.
  T.Top = R.Top + (R.Height() - TextHeight_) / 2;
  T.Bottom = T.Top + TextHeight_ + 8;
  // 4.
  C->GetBrush()->SetColor(GetColor());
  C->GetFont()->Assign(GetFont());
  HintMiniHtml(C, GetCaption(), T, false);
}

void THTMLHintWindow::WndProc(TMessage& Message) {
  // The message ends here: a changed text only repaints, and the size stays as ActivateHint set
  // it.
  if (Message.Msg == CM_TEXTCHANGED) {
    Invalidate();
    return;
  }
  THintWindow::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void TAdvStringGrid::WMNotify(TMessage& Message) {
  // NMHDR is the first member of the larger notification structures, so its code tells which one
  // the same pointer is cast to below.
  auto* Hdr = reinterpret_cast<NMHDR*>(Message.LParam);
  if (!Hdr) return;
  switch (Hdr->code) {
    case DTN_DATETIMECHANGE: {
      if (OnDateTimeChange) {
        const auto* N = reinterpret_cast<NMDATETIMECHANGE*>(Message.LParam);
        TDateTime D = 0;
        // A date with a zero year, month or day is not converted; the event then gets 0.
        if (N->st.wYear != 0 && N->st.wMonth != 0 && N->st.wDay != 0) D = SystemTimeToDateTime(N->st);
        OnDateTimeChange(this, GetCol(), GetRow(), D);
      }
      TBaseGrid::WndProc(Message);
      return;
    }
    case TTN_SHOW:
    case TTN_POP: return;
    case TTN_NEEDTEXT: {
      if (!Balloon_->GetEnable()) return;
      auto* Info = reinterpret_cast<NMTTDISPINFO*>(Message.LParam);
      // 1.
      TPoint P;
      // The request carries no position, so the cell is found from where the pointer is now,
      // converted from screen to client coordinates.
      GetCursorPos(&P);
      P = ScreenToClient(P);
      Integer ACol = -1, ARow = -1;
      MouseToCell(P.X, P.Y, ACol, ARow);
      // 2.
      std::string Text;
      if (ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount()) {
        // Only the cell contents are looked up by real column. The event and BalloonCell_ keep the
        // display column, which HoverStep compares with the cell under the pointer.
        const Integer RC = MapDisplayToRealCol(ACol);
        Text = GetCells(RC, ARow);
        switch (CellTextKind(Text)) {
          case ckHTML: {
            std::string Plain;
            StripMiniHtml(Text, Plain);
            Text = Plain;
            break;
          }
          case ckRTF:
            // The hidden rich edit must be loaded with this cell first; its plain text is then
            // read back.
            CellToRichEdit(RC, ARow);
            Text = GetHiddenRichEdit()->GetText();
            break;
          case ckWide: Text = UTF8Encode(GetWideCells(RC, ARow)); break;
          default: break;
        }
      }
      // 3.
      std::replace(Text.begin(), Text.end(), '\t', ' ');
      const size_t Skip = Text.find_first_not_of("\r\n\t");
      // A text of nothing but line breaks finds no other character and is erased whole.
      Text.erase(0, Skip == std::string::npos ? Text.size() : Skip);
      // The cut leaves room for the dots: at most 1021 bytes and 3 more make 1024.
      if (Text.size() > kBalloonTextMax) Text = Text.substr(0, Utf8Cut(Text, kBalloonTextMax - 3)) + "...";
      // 4., 5.
      std::string Title = " ";
      // Layout shows neither title nor icon while the title is a single space, so the icon appears
      // only once the event sets a title.
      Integer Icon = 1;
      // Called even when the pointer is over no cell, with an empty text that the handler may
      // fill.
      if (OnCellBalloon) OnCellBalloon(this, ACol, ARow, Title, Text, Icon);
      // 6. A longer text from the event is cut to what the buffer holds.
      BalloonCell_ = {ACol, ARow};
      // Kept in a member because the tooltip reads the pointer after this method has returned; a
      // local string would be gone by then.
      BalloonText_ = Text.substr(0, Utf8Cut(Text, kBalloonBuffer - 1));
      Info->lpszText = BalloonText_.c_str();
      // 7.
      if (Title.size() > kBalloonTitle) Title = Title.substr(0, Utf8Cut(Title, kBalloonTitle - 3)) + "...";
      // 8.
      if (HWND B = Hdr->hwndFrom) {
        // clNone sends nothing, so the tooltip keeps the colour it has. Other colours are resolved
        // to RGB first, since the tooltip keeps only the low 24 bits.
        if (Balloon_->GetTextColor() != clNone)
          SendMessage(B, TTM_SETTIPTEXTCOLOR, static_cast<WPARAM>(ColorToRGB(Balloon_->GetTextColor())), 0);
        if (Balloon_->GetBackgroundColor() != clNone)
          SendMessage(B, TTM_SETTIPBKCOLOR, static_cast<WPARAM>(ColorToRGB(Balloon_->GetBackgroundColor())), 0);
        // The tooltip copies the title while handling the message, so a local string is enough.
        // Sending it for each request also replaces the title of the previous cell.
        SendMessage(B, TTM_SETTITLE, static_cast<WPARAM>(Icon), reinterpret_cast<LPARAM>(Title.c_str()));
      }
      return;
    }
    default: TBaseGrid::WndProc(Message); return;
  }
}
