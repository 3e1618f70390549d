/*
 * Implements a tool button that draws itself and can act as a plain, check, grouped or drop-down
 * button. Messages enter through WndProc, and the mouse, hover and group handlers turn them into
 * shared state: State_, Down_, Hot_ and Tracking_. Paint reads that state, brings it in line with
 * the enabled flag, fills the background and passes the rest to DrawContent, which places glyph
 * and caption through CalcLayout. Buttons of a group keep each other exclusive by a message
 * broadcast through their parent. User handlers may free the button, so the code watches for that
 * before touching members again.
 */
#include "controls/AdvToolBtn.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/Themes.h"

#include "platform/framework/Menus.h"

namespace {

constexpr int DropDownWidth = 12;


}  // namespace

// Approximates a gradient with 16 solid bands. Band i gets the start colour plus i/16 of the
// difference, so the last band stops at 15/16: red going from 0 to 255 ends at 239.
void DrawToolButtonGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor Outline, const TRect& R,
                            bool Horizontal) {
  const int Bands = 16;
  TColor F = ColorToRGB(FromColor), T = ColorToRGB(ToColor);
  int SR = GetRValue(F), SG = GetGValue(F), SB = GetBValue(F);
  int ER = GetRValue(T), EG = GetGValue(T), EB = GetBValue(T);
  // Band edges in 64 bits, brought back within the integer range: R may reach its ends.
  double Size = (Horizontal ? int64_t(R.Right) - R.Left : int64_t(R.Bottom) - R.Top) / static_cast<double>(Bands);
  Canvas->GetBrush()->SetStyle(bsSolid);
  for (int i = 0; i < Bands; ++i) {
    TColor C = RGB(SR + RoundToInt(i * (ER - SR) / static_cast<double>(Bands)),
                   SG + RoundToInt(i * (EG - SG) / static_cast<double>(Bands)),
                   SB + RoundToInt(i * (EB - SB) / static_cast<double>(Bands)));
    Canvas->GetPen()->SetColor(C);
    Canvas->GetBrush()->SetColor(C);
    const int64_t From = Round(i * Size);
    // The extra pixel closes gaps left by rounding. A 23 pixel extent gives a Size of 1.4375: band
    // 2 starts at 3, and band 1, starting at 1, would end at 2 without it and leave a line bare.
    const int64_t To = From + Round(Size) + 1;
    if (Horizontal)
      Canvas->FillRect(Rect(SaturateInteger(R.Left + From), R.Top, SaturateInteger(R.Left + To), R.Bottom));
    else
      Canvas->FillRect(Rect(R.Left, SaturateInteger(R.Top + From), R.Right, SaturateInteger(R.Top + To)));
  }
  if (Outline != clNone) {
    Canvas->GetPen()->SetColor(Outline);
    // With a clear brush Rectangle draws only the frame and keeps the bands. The solid style is
    // put back because callers go on filling with this canvas.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->Rectangle(R);
    Canvas->GetBrush()->SetStyle(bsSolid);
  }
}

// ---- The button ----

TAdvToolButton::TAdvToolButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      Glyph_(std::make_unique<TBitmap>()),
      GlyphHot_(std::make_unique<TBitmap>()),
      GlyphDown_(std::make_unique<TBitmap>()),
      GlyphDisabled_(std::make_unique<TBitmap>()),
      Shadow_(std::make_unique<TBitmap>()) {
  // Clicks are the button's own business (see MouseUp), not the framework's.
  ControlStyle = {csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 23, 22);
  SetColor(clBtnFace);
  // Covers edits made to the bitmap in place, which do not pass through SetGlyph.
  Glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TAdvToolButton::~TAdvToolButton() = default;

std::string TAdvToolButton::GetVersion() const { return VersionNumberToText(MakeVersionNumber(1, 3, 4, 0)); }

// clNone as the second colour makes Paint use a plain fill instead of a gradient.
void TAdvToolButton::SetColorTo(TColor V) { ColorTo_ = V; Invalidate(); }
void TAdvToolButton::SetColorChecked(TColor V) { ColorChecked_ = V; Invalidate(); }
void TAdvToolButton::SetColorCheckedTo(TColor V) { ColorCheckedTo_ = V; Invalidate(); }
void TAdvToolButton::SetBorderColor(TColor V) { BorderColor_ = V; Invalidate(); }
void TAdvToolButton::SetRounded(bool V) { Rounded_ = V; Invalidate(); }
void TAdvToolButton::SetDropDownButton(bool V) { DropDownButton_ = V; Invalidate(); }
void TAdvToolButton::SetStyle(TAdvToolButtonStyle V) { Style_ = V; Invalidate(); }

void TAdvToolButton::SetFlat(bool V) {
  if (V == Flat_) return;
  Flat_ = V;
  Invalidate();
}

void TAdvToolButton::SetLayout(TButtonLayout V) {
  if (V == Layout_) return;
  Layout_ = V;
  Invalidate();
}

void TAdvToolButton::SetSpacing(Integer V) {
  if (V == Spacing_) return;
  Spacing_ = V;
  Invalidate();
}

void TAdvToolButton::SetShowCaption(bool V) {
  if (V == ShowCaption_) return;
  ShowCaption_ = V;
  Invalidate();
}

void TAdvToolButton::SetMargin(Integer V) {
  // -1 asks CalcLayout to work the margin out; lower values are refused and the old margin stays.
  if (V < -1 || V == Margin_) return;
  Margin_ = V;
  Invalidate();
}

void TAdvToolButton::SetShaded(bool V) {
  Shaded_ = V;
  // During loading the glyph may not have been read yet, so Loaded builds the shadow then.
  if (V && !InState(csLoading)) BuildShadow();
}

void TAdvToolButton::SetGlyph(TBitmap* V) {
  Glyph_->Assign(V);
  // Derives a disabled image only when there is none, so one already present is kept.
  if (GlyphDisabled_->GetEmpty()) BuildDisabledGlyph();
  Invalidate();
}

void TAdvToolButton::SetGroupIndex(Integer V) {
  if (V == GroupIndex_) return;
  GroupIndex_ = V;
  // Joining a group while down releases the button that was down there, through the same broadcast
  // a press uses.
  UpdateExclusive();
}

void TAdvToolButton::SetAllowAllUp(bool V) {
  if (V == AllowAllUp_) return;
  AllowAllUp_ = V;
  UpdateExclusive();
}

void TAdvToolButton::SetDropDownMenu(TPopupMenu* V) {
  // The old menu must stop reporting to this button before the pointer is replaced. The new one is
  // registered so that Notification can clear the pointer when the menu is freed.
  if (DropDownMenu_) DropDownMenu_->RemoveFreeNotification(this);
  DropDownMenu_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvToolButton::SetAutoThemeAdapt(bool V) {
  AutoThemeAdapt_ = V;
  // In the designer the chosen colours stay as they are.
  if (V && !InState(csDesigning)) ThemeAdapt();
}

void TAdvToolButton::SetDown(bool V) {
  // A plain button outside a group has no lasting down state.
  if (GroupIndex_ == 0 && Style_ == tasButton) V = false;
  // A check button skips the group rules below and can be set either way; Paint derives its
  // pressed look from Down_.
  if (Style_ == tasCheck) {
    Down_ = V;
    Repaint();
    return;
  }
  if (V == Down_) return;
  // The button that is down cannot be raised here unless AllowAllUp_ is set, so a group keeps one
  // button down. Pressing another button still releases it, because ButtonPressed writes Down_
  // directly.
  if (Down_ && !AllowAllUp_) return;
  Down_ = V;
  if (V) {
    if (State_ == absUp) Invalidate();
    State_ = absLatched;
    UpdateExclusive();
  } else {
    State_ = absUp;
    Repaint();
  }
}

void TAdvToolButton::UpdateExclusive() {
  if (GroupIndex_ == 0 || !Parent_) return;
  TMessage M;
  M.Msg = CM_BUTTONPRESSED;
  M.WParam = static_cast<WPARAM>(GroupIndex_);
  // The pointer is sent as a TControl* and must be read back as exactly that type, as WndProc does
  // before its dynamic_cast. A sender of another class then turns into null and is ignored.
  M.LParam = reinterpret_cast<LPARAM>(static_cast<TControl*>(this));
  Parent_->Broadcast(M);
}

// Runs in the buttons that receive the broadcast, the sender included, which drops out by the
// identity test. With A down in group 1, pressing B sets B down and broadcasts; A finds both down
// and releases itself. If the sender is up, only its AllowAllUp_ is taken over, which keeps that
// setting equal across the group.
void TAdvToolButton::ButtonPressed(Integer Group, TAdvToolButton* Sender) {
  if (Group != GroupIndex_ || !Sender || Sender == this) return;
  // Read first: the action's handlers may free the sender, or this button.
  const bool allowAllUp = Sender->AllowAllUp_;
  if (Sender->Down_ && Down_) {
    Down_ = false;
    State_ = absUp;
    // The action's handlers run in here, so a false result leaves before another member is
    // touched.
    if (!UncheckAction(this)) return;
    Invalidate();
  }
  AllowAllUp_ = allowAllUp;
}

bool TAdvToolButton::Inside(int X, int Y) const {
  // The bottom edge row counts as inside, the right edge column does not.
  return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

// Works in two steps. During a press it only sets DropPending_, and WndProc calls it again once
// the framework has finished the press. The state is reset and painted first, so the button does
// not look pressed while the menu is open.
void TAdvToolButton::DoDropDown() {
  State_ = absUp;
  Hot_ = false;
  Repaint();
  // Nothing of ours is used after the handler or the menu: either may free us.
  if (InPress_) {
    DropPending_ = true;
    return;
  }
  TComponentWatch Watch(this);
  if (OnDropDown) OnDropDown(this);
  if (!Watch.Gone() && DropDownMenu_ && PopupMenuHandler) {
    // The button has no window of its own: its position is relative to the parent, which converts
    // the point. The menu opens at the button's lower left corner.
    TPoint P{GetLeft(), GetTop() + GetHeight()};
    if (Parent_) P = Parent_->ClientToScreen(P);
    PopupMenuHandler(DropDownMenu_, P.X, P.Y, this);
  }
}

// A user's handler may free the button (or its form): nothing of it is read after that.
void TAdvToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone() || Button != mbLeft || !GetEnabled()) return;
  // The arrow strip opens the menu whatever DropDownSplit_ says. At a client width of 35 it begins
  // at X = 24.
  if (DropDownButton_ && X > GetClientWidth() - DropDownWidth) {
    DoDropDown();
    return;
  }
  // Without a split the whole face opens the menu, and so does a button that has a menu but no
  // arrow. Only a split button goes on to a normal press here.
  if ((DropDownButton_ && !DropDownSplit_) || (!DropDownButton_ && DropDownMenu_)) {
    DoDropDown();
    return;
  }
  if (!Down_) {
    State_ = absPressed;
    Invalidate();
  }
  // A check button that is already down also needs the pressed state, which the test above skips.
  if (Style_ == tasCheck) {
    State_ = absPressed;
    Repaint();
  }
  // Set only for a real press. The drop-down paths return earlier, so their release finds
  // Tracking_ false and causes no click.
  Tracking_ = true;
}

void TAdvToolButton::MouseMove(TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TGraphicControl::MouseMove(Shift, X, Y);
  if (Watch.Gone()) return;
  // While the mouse is held, the look follows the pointer: leaving the button shows it up, coming
  // back shows it pressed. A button that is down keeps its look throughout.
  if (Tracking_) {
    TAdvButtonState NewState = Down_ ? absLatched : absUp;
    if (Inside(X, Y)) NewState = Down_ ? absLatched : absPressed;
    if (Style_ == tasCheck && Down_) NewState = absPressed;
    if (NewState != State_) {
      State_ = NewState;
      Invalidate();
    }
  } else if (!Hot_) {
    UpdateTracking();
  }
}

void TAdvToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Watch.Gone() || !Tracking_) return;
  Tracking_ = false;
  bool DoClick = Inside(X, Y);
  if (GroupIndex_ == 0) {
    State_ = absUp;
    Hot_ = false;
    if (Style_ == tasCheck) {
      Down_ = !Down_;
      State_ = absUp;
    }
    if (DoClick && State_ != absPressed && State_ != absLatched) Invalidate();
  } else if (DoClick) {
    // SetDown may refuse, as when the only down button of a group is pressed again; the click
    // still follows.
    SetDown(!Down_);
    if (Down_) Repaint();
  } else {
    if (Down_) State_ = absLatched;
    Repaint();
  }
  // Comes after the state is settled, so a click handler sees the new Down_. The handler may free
  // the button, hence the check before hover is updated.
  if (DoClick) Click();
  if (!Watch.Gone()) UpdateTracking();
}

void TAdvToolButton::Click() { TGraphicControl::Click(); }

// Asks for the real cursor position, since hover can become stale without a mouse move, as after a
// release or a change of the enabled state. The result is sent as a message, so it takes the same
// path through WndProc as a real enter or leave.
void TAdvToolButton::UpdateTracking() {
  if (!Flat_ || !GetEnabled()) return;
  TPoint P;
  GetCursorPos(&P);
  if (FindDragTarget(P, true) == this)
    Perform(CM_MOUSEENTER);
  else
    Perform(CM_MOUSELEAVE);
}

// Hover starts only while no window holds the mouse capture, so dragging from another control
// across the button does not light it up.
void TAdvToolButton::MouseEnterHandling() {
  // A button that drags itself on a press shows no hover.
  if (Flat_ && !Hot_ && GetEnabled() && GetDragMode() != dmAutomatic && GetCapture() == nullptr) {
    Hot_ = true;
    Invalidate();
  }
}

void TAdvToolButton::MouseLeaveHandling() {
  if (GetEnabled() && Hot_) {
    Hot_ = false;
    Invalidate();
  }
}

void TAdvToolButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A drop-down asked for by the press runs once the framework is done with the press.
      DropPending_ = false;
      // A false result must end the method at once, before DropPending_ is read, as handlers run
      // during the press.
      if (!HandlePressFirst(this, InPress_, [&] { TGraphicControl::WndProc(M); })) return;
      if (DropPending_) {
        // Cleared before the call because the button may no longer exist after it.
        DropPending_ = false;
        DoDropDown();
      }
      return;
    }
    case CM_MOUSEENTER:
      MouseEnterHandling();
      break;  // the framework then fires OnMouseEnter
    case CM_MOUSELEAVE:
      MouseLeaveHandling();
      break;
    case CM_ENABLEDCHANGED:
      UpdateTracking();
      Repaint();
      return;
    case WM_CANCELMODE:
      // The press ends without its release (a modal window took the input): no click.
      if (Tracking_) {
        Tracking_ = false;
        State_ = Down_ ? absLatched : absUp;
        Invalidate();
      }
      break;
    case CM_BUTTONPRESSED:
      ButtonPressed(static_cast<Integer>(M.WParam),
                    dynamic_cast<TAdvToolButton*>(reinterpret_cast<TControl*>(M.LParam)));
      return;
    case CM_DIALOGCHAR:
      // The accelerator counts only while the button is enabled and visible and its parent is
      // showing. A result of 1 marks the key as handled.
      if (IsAccel(static_cast<Word>(M.WParam), GetCaption()) && GetEnabled() && GetVisible() && Parent_ &&
          Parent_->Showing()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_SYSCOLORCHANGE:
      Invalidate();
      return;
    case WM_THEMECHANGED:
    case CM_SYSFONTCHANGED:
      // Without AutoThemeAdapt_ a theme change leaves the colours alone.
      if (AutoThemeAdapt_) ThemeAdapt();
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(M);
}

TControlActionLink* TAdvToolButton::CreateActionLink() { return new TAdvToolButtonActionLink(this); }

void TAdvToolButton::Loaded() {
  TGraphicControl::Loaded();
  if (Shaded_) BuildShadow();
  if (AutoThemeAdapt_) ThemeAdapt();
}

void TAdvToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Keeps DropDownMenu_ from pointing at a menu that is being destroyed.
  if (Operation == opRemove && DropDownMenu_ && AComponent == static_cast<TComponent*>(DropDownMenu_))
    DropDownMenu_ = nullptr;
}

// ---- Presets ----

void TAdvToolButton::SetPreset(TColor C, TColor CTo, TColor Hot, TColor HotTo, TColor Dn, TColor DnTo, TColor Chk,
                               TColor ChkTo, TColor BorderDn, TColor BorderHot, TColor Border, bool Round) {
  SetColor(C);
  SetColorTo(CTo);
  SetColorHot(Hot);
  SetColorHotTo(HotTo);
  SetColorDown(Dn);
  SetColorDownTo(DnTo);
  SetColorChecked(Chk);
  SetColorCheckedTo(ChkTo);
  SetBorderDownColor(BorderDn);
  SetBorderHotColor(BorderHot);
  SetBorderColor(Border);
  SetRounded(Round);
  // Paint uses the hover and down colours only when the button is flat, so a preset always
  // switches that on.
  SetFlat(true);
}

// Arguments come in pairs for face, hover, down and checked, followed by the down, hover and
// normal borders. The blue, olive and silver 2003 looks differ only in the face pair; the three
// 2007 looks differ in the face pair and the normal border.
void TAdvToolButton::ApplyStyle(TAppearanceStyle AStyle) {
  switch (AStyle) {
    case asWindowsXP:
      SetPreset(0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, clNone, 0xAF987A, 0xC3CECE,
                clNone, true);
      break;
    case asOffice2003Classic:
      SetPreset(clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31, clNone,
                false);
      break;
    case asOffice2003Blue:
      SetPreset(0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, clBlack, clBlack,
                clNone, false);
      break;
    case asOffice2003Olive:
      SetPreset(0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, clBlack, clBlack,
                clNone, false);
      break;
    case asOffice2003Silver:
      SetPreset(0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, clBlack, clBlack,
                clNone, false);
      break;
    case asWhidbey:
      SetPreset(0xEBEEEF, 0x7E9898, 0xDCFFFF, 0x5BC0F7, 0x087FE8, 0x7CDAF7, 0x8ED3FF, 0x55ADFF, clBlack, clBlack,
                clNone, false);
      break;
    case asOffice2007Luna:
      SetPreset(0xEEDBC8, 0xF6DDC9, 0xEBFDFF, 0xACECFF, 0x76AFF1, 0x4190F3, 0xB5DBFB, 0x78C7FE, 0x45667B, 0x99CEDB,
                0xE0B99B, true);
      break;
    case asOffice2007Obsidian:
      SetPreset(0xDFDED6, 0xE4E2DB, 0xEBFDFF, 0xACECFF, 0x76AFF1, 0x4190F3, 0xB5DBFB, 0x78C7FE, 0x45667B, 0x99CEDB,
                0xC0BCB2, true);
      break;
    case asOffice2007Silver:
      SetPreset(0xF3F3F1, 0xEEEAE7, 0xEBFDFF, 0xACECFF, 0x76AFF1, 0x4190F3, 0xB5DBFB, 0x78C7FE, 0x45667B, 0x99CEDB,
                0xCCCAC9, true);
      break;
    default:
      break;  // asCustom and unknown values
  }
}

void TAdvToolButton::ThemeAdapt() {
  std::string Scheme;
  // With theming off the name stays empty and the classic colours are chosen. The version test
  // comes first, so the theme functions are not called on older systems.
  if (IsWinXPOrLater() && IsThemeActive()) GetCurrentThemeName(Scheme);
  if (Scheme == "NormalColor")
    ApplyStyle(asOffice2003Blue);
  else if (Scheme == "HomeStead")
    ApplyStyle(asOffice2003Olive);
  else if (Scheme == "Metallic")
    ApplyStyle(asOffice2003Silver);
  else
    ApplyStyle(asOffice2003Classic);
}

// ---- Derived images ----

void TAdvToolButton::BuildDisabledGlyph() {
  if (Glyph_->GetEmpty()) return;
  GlyphDisabled_->Assign(Glyph_.get());
  TCanvas* C = GlyphDisabled_->GetCanvas();
  for (int y = 0; y < GlyphDisabled_->GetHeight(); ++y)
    for (int x = 0; x < GlyphDisabled_->GetWidth(); ++x) {
      TColor P = C->GetPixels(x, y);
      // Halving the average and adding 96 squeezes brightness into 96 to 223, which lowers the
      // contrast. A pixel of 200, 100, 60 averages 120 and becomes 156.
      int G = ((GetRValue(P) + GetGValue(P) + GetBValue(P)) / 3) / 2 + 96;
      C->SetPixels(x, y, RGB(G, G, G));
    }
}

void TAdvToolButton::BuildShadow() {
  // An empty glyph has no corner pixel to read, so the present shadow is left as it is.
  if (Glyph_->GetEmpty()) return;
  int W = Glyph_->GetWidth(), H = Glyph_->GetHeight();
  Shadow_->SetSize(W, H);
  TCanvas* G = Glyph_->GetCanvas();
  TCanvas* S = Shadow_->GetCanvas();
  // The bottom left pixel defines the transparent colour, so a glyph needs background there.
  TColor Trans = G->GetPixels(0, H - 1);
  // Glyph with its transparent colour made black, XORed with the glyph: glyph pixels become
  // black and the background the transparent colour; black then becomes grey.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      TColor P = G->GetPixels(x, y);
      TColor Copy = P == Trans ? clBlack : P;
      // With background 0xFF00FF, a background pixel gives 0 XOR 0xFF00FF and keeps its colour,
      // while a glyph pixel such as 0x336699 gives 0 and turns grey. The mask drops the byte above
      // the three colour parts.
      TColor X = static_cast<TColor>((static_cast<uint32_t>(Copy) ^ static_cast<uint32_t>(P)) & 0xFFFFFF);
      S->SetPixels(x, y, X == clBlack ? clGray : X);
    }
}

// ---- Painting ----

void TAdvToolButton::CalcLayout(TSize Client, TSize GlyphSize, TSize TextSize, TButtonLayout Layout, Integer Margin,
                                Integer Spacing, bool RightToLeft, TPoint& GlyphPos, TPoint& TextPos) {
  // Mirrors only the side of the glyph; top and bottom layouts read the same in both directions.
  if (RightToLeft) {
    if (Layout == blGlyphLeft)
      Layout = blGlyphRight;
    else if (Layout == blGlyphRight)
      Layout = blGlyphLeft;
  }
  bool Horz = Layout == blGlyphLeft || Layout == blGlyphRight;
  if (Horz) {
    GlyphPos.Y = (Client.cy - GlyphSize.cy + 1) / 2;
    TextPos.Y = (Client.cy - TextSize.cy + 1) / 2;
  } else {
    GlyphPos.X = (Client.cx - GlyphSize.cx + 1) / 2;
    TextPos.X = (Client.cx - TextSize.cx + 1) / 2;
  }
  // With only a glyph or only text there is nothing to separate, and a gap would push it off
  // centre.
  if (TextSize.cx == 0 || GlyphSize.cx == 0) Spacing = 0;
  int ClientExt = Horz ? Client.cx : Client.cy;
  int GlyphExt = Horz ? GlyphSize.cx : GlyphSize.cy;
  int TextExt = Horz ? TextSize.cx : TextSize.cy;
  // Take a client of 100, a glyph of 16 and a text of 40. With both values at -1 the gaps are 44 /
  // 3 = 14, so the glyph starts at 14 and the text at 44. With a Spacing of 4 the block is
  // centred: the margin is 41 / 2 = 20 and the text starts at 40.
  if (Margin == -1) {
    if (Spacing == -1) {
      Margin = (ClientExt - GlyphExt - TextExt) / 3;
      Spacing = Margin;
    } else {
      Margin = (ClientExt - (GlyphExt + Spacing + TextExt) + 1) / 2;
    }
  } else if (Spacing == -1) {
    // Centres the text in the space beyond the glyph. With the same sizes and a Margin of 10 the
    // gap is (100 - 26 - 40) / 2 = 17, and 17 remain after the text.
    Spacing = (ClientExt - (Margin + GlyphExt) - TextExt) / 2;
  }
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextPos.X = GlyphPos.X + GlyphSize.cx + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.X = Client.cx - Margin - GlyphSize.cx;
      TextPos.X = GlyphPos.X - Spacing - TextSize.cx;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextPos.Y = GlyphPos.Y + GlyphSize.cy + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = Client.cy - Margin - GlyphSize.cy;
      TextPos.Y = GlyphPos.Y - Spacing - TextSize.cy;
      break;
  }
}

void TAdvToolButton::DrawContent(TCanvas* C, TRect R, TPoint Offset, TAdvButtonState ContentState,
                                 Cardinal BiDiFlags) {
  bool Design = InState(csDesigning);
  TSize Client{R.Width(), R.Height()};
  TSize GlyphSize = Glyph_->GetEmpty() ? TSize{0, 0} : TSize{Glyph_->GetWidth(), Glyph_->GetHeight()};
  TSize TextSize{0, 0};
  TRect TextBounds{0, 0, 0, 0};
  const std::string& Caption = GetCaption();
  if (!Caption.empty()) {
    TextBounds = Rect(0, 0, Client.cx, 0);
    // Only measures. Paint must already have put the button's font on the canvas, or the size
    // would belong to another font.
    DrawText(C, Caption, TextBounds, DT_CALCRECT | BiDiFlags);
    TextSize = {TextBounds.Width(), TextBounds.Height()};
  }
  TPoint GlyphPos, TextPos;
  CalcLayout(Client, GlyphSize, TextSize, Layout_, Margin_, Spacing_, (BiDiFlags & DT_RIGHT) != 0, GlyphPos,
             TextPos);
  GlyphPos.X += R.Left + Offset.X;
  GlyphPos.Y += R.Top + Offset.Y;
  TextBounds = Rect(TextPos.X + R.Left + Offset.X, TextPos.Y + R.Top + Offset.Y,
                    TextPos.X + R.Left + Offset.X + TextSize.cx, TextPos.Y + R.Top + Offset.Y + TextSize.cy);

  bool Enabled = GetEnabled();
  // The main glyph is the fallback whenever the image for the current state is empty, so G is
  // never null. Disabled goes before hover, and hover on a pressed or down button takes the down
  // image.
  TBitmap* G = Glyph_.get();
  if (!Enabled) {
    if (!GlyphDisabled_->GetEmpty()) G = GlyphDisabled_.get();
  } else if (Hot_) {
    if (State_ == absPressed || State_ == absLatched || Down_) {
      if (!GlyphDown_->GetEmpty()) G = GlyphDown_.get();
    } else if (!GlyphHot_->GetEmpty() && !Design) {
      G = GlyphHot_.get();
    }
  } else if (Down_ && !GlyphDown_->GetEmpty()) {
    G = GlyphDown_.get();
  }
  if (!G->GetEmpty()) {
    // Drawn before the glyph so that the glyph covers it. Paint lifts a hovered flat button by one
    // pixel, so the shadow ends up one pixel below and right of the resting place.
    if (Hot_ && Shaded_ && Enabled && State_ != absPressed && !Shadow_->GetEmpty()) {
      Shadow_->SetTransparent(true);
      C->Draw(GlyphPos.X + 2, GlyphPos.Y + 2, Shadow_.get());
    }
    G->SetTransparent(true);
    C->Draw(GlyphPos.X, GlyphPos.Y, G);
  }
  // Cancels the lift that Paint put into Offset, so on hover only the glyph moves and the caption
  // stays still.
  if (ContentState != absPressed && ContentState != absLatched && Hot_ && Shaded_ && Enabled && Flat_ && !Design) {
    TextBounds.Left += 1;
    TextBounds.Top += 1;
    TextBounds.Right += 1;
    TextBounds.Bottom += 1;
  }
  if (ShowCaption_ && !Caption.empty()) {
    C->GetBrush()->SetStyle(bsClear);
    SetBkMode(C, TRANSPARENT);
    Cardinal Flags = DT_CENTER | DT_VCENTER | BiDiFlags;
    // The light copy, one pixel down and right, goes first and the dark text over it, which gives
    // the engraved look.
    if (ContentState == absDisabled) {
      TRect Emboss = TextBounds;
      Emboss.Left += 1;
      Emboss.Top += 1;
      Emboss.Right += 1;
      Emboss.Bottom += 1;
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C, Caption, Emboss, Flags);
      C->GetFont()->SetColor(clBtnShadow);
      DrawText(C, Caption, TextBounds, Flags);
    } else {
      DrawText(C, Caption, TextBounds, Flags);
    }
  }
}

void TAdvToolButton::Paint() {
  TCanvas* C = GetCanvas();
  bool Design = InState(csDesigning);
  bool Enabled = GetEnabled();
  // The enabled flag is turned into State_ here, at paint time. Disabling the button in the middle
  // of a press also drops Tracking_, so the release no longer clicks.
  if (!Enabled) {
    State_ = absDisabled;
    Tracking_ = false;
  } else if (State_ == absDisabled) {
    State_ = (Down_ && GroupIndex_ != 0) ? absLatched : absUp;
  }
  if (Style_ == tasCheck && Down_) State_ = absPressed;
  // Needed on each paint, because DrawContent changes the colour of the canvas font for disabled
  // text.
  C->GetFont()->Assign(GetFont());

  TRect R = Rect(0, 0, GetWidth(), GetHeight());
  auto Grow = [](TRect& Q, int D) {
    Q.Left -= D;
    Q.Top -= D;
    Q.Right += D;
    Q.Bottom += D;
  };
  if (!Flat_) {
    // DFCS_ADJUSTRECT makes the call shrink R to the area inside the frame, where the content is
    // then laid out.
    Cardinal St = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (State_ == absPressed || State_ == absLatched) St |= DFCS_PUSHED;
    DrawFrameControl(C, R, DFC_BUTTON, St);
  } else {
    if (BorderDownColor_ == clNone || Rounded_) Grow(R, -1);
    C->GetPen()->SetWidth(1);
    C->GetBrush()->SetStyle(bsSolid);
    if (Hot_ && Enabled && !Design) {
      TColor Fill, To, Pen;
      if (State_ == absPressed) {
        Fill = ColorDown_;
        To = ColorDownTo_;
        Pen = BorderDownColor_;
      } else {
        Fill = ColorHot_;
        To = ColorHotTo_;
        Pen = BorderHotColor_;
      }
      // A rounded button gets its outline from RoundRect below; a square one here would show at
      // the corners.
      if (Rounded_) Pen = clNone;
      if (To != clNone) {
        DrawToolButtonGradient(C, Fill, To, Pen, R);
      } else {
        // Rectangle always uses the pen, so giving it the fill colour hides the border.
        if (Pen == clNone) Pen = Fill;
        C->GetPen()->SetColor(Pen);
        C->GetBrush()->SetColor(Fill);
        C->Rectangle(R);
      }
      TColor Border = State_ == absPressed ? BorderDownColor_ : BorderHotColor_;
      if (Rounded_) {
        Grow(R, 1);
        if (Border != clNone) {
          C->GetPen()->SetColor(Border);
          C->GetBrush()->SetStyle(bsClear);
          C->RoundRect(R, 8, 8);
          C->GetBrush()->SetStyle(bsSolid);
        }
      }
      if (DropDownButton_ && DropDownSplit_ && Border != clNone) {
        C->GetPen()->SetColor(Border);
        C->MoveTo(R.Right - DropDownWidth, R.Top);
        C->LineTo(R.Right - DropDownWidth, R.Bottom);
      }
    } else if (Style_ == tasCheck && Down_) {
      TColor Pen = BorderDownColor_;
      if (ColorCheckedTo_ != clNone) {
        DrawToolButtonGradient(C, ColorChecked_, ColorCheckedTo_, Pen, R);
      } else {
        if (Pen == clNone) Pen = ColorChecked_;
        C->GetPen()->SetColor(Pen);
        C->GetBrush()->SetColor(ColorChecked_);
        C->Rectangle(R);
      }
    } else {
      if (ColorTo_ != clNone) {
        TColor Pen = Down_ ? BorderDownColor_ : BorderColor_;
        if (Rounded_) Pen = clNone;
        DrawToolButtonGradient(C, GetColor(), ColorTo_, Pen, R);
      } else {
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(R);
      }
      if (BorderColor_ != clNone) {
        C->GetPen()->SetColor(BorderColor_);
        C->GetBrush()->SetStyle(bsClear);
        if (Rounded_) {
          Grow(R, 1);
          C->RoundRect(R, 8, 8);
        } else {
          C->Rectangle(R);
        }
        C->GetBrush()->SetStyle(bsSolid);
      }
    }
    Grow(R, -1);
  }

  TPoint Offset{0, 0};
  if (State_ == absPressed || State_ == absLatched) {
    // A latched button gets the checked colours, except when it is flat and hovered, where the
    // hover fill stays. Growing R first undoes the one-pixel shrink of the flat branch, so the
    // fill covers the whole face.
    if (State_ == absLatched && (!Flat_ || !Hot_)) {
      Grow(R, 1);
      TColor Pen = Down_ ? BorderDownColor_ : BorderColor_;
      if (ColorCheckedTo_ != clNone) {
        DrawToolButtonGradient(C, ColorChecked_, ColorCheckedTo_, Pen, R);
      } else {
        C->GetBrush()->SetColor(ColorChecked_);
        C->FillRect(R);
      }
    }
    if (!Flat_ && !Design) Offset = {1, 1};
  } else if (Flat_ && Hot_ && Enabled && Shaded_ && !Design) {
    Offset = {-1, -1};
  }

  if (DropDownButton_) {
    int Mid = R.Top + (R.Bottom - R.Top) / 2;
    TColor FC = GetFont()->GetColor();
    C->GetPen()->SetColor(FC);
    C->GetBrush()->SetColor(FC);
    C->GetBrush()->SetStyle(bsSolid);
    // A small arrow in the font colour, measured from the right edge: with R.Right at 22 its tips
    // are at 14, 18 and 16, the last one lower.
    TPoint Tri[3] = {{R.Right - 8, Mid - 1}, {R.Right - 4, Mid - 1}, {R.Right - 6, Mid + 1}};
    C->Polygon(Tri, 3);
    // Takes the arrow strip away from R, so glyph and caption are laid out in what is left.
    R.Right -= DropDownWidth;
  }

  // A grouped button that is down passes as pressed, which keeps DrawContent from shifting its
  // caption on hover.
  TAdvButtonState ContentState = (Down_ && GroupIndex_ != 0) ? absPressed : State_;
  Cardinal BiDi = 0;
  if (UseRightToLeftAlignment()) BiDi |= DT_RIGHT;
  if (UseRightToLeftReading()) BiDi |= DT_RTLREADING;
  DrawContent(C, R, Offset, ContentState, BiDi);
}
