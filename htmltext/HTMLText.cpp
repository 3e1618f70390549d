/*
 * Shows mini-HTML text in a control with clickable links, optional scrolling, blinking and
 * automatic sizing. Painting, measuring and hit testing all pass through Render, so they lay the
 * text out from the same fields. DrawContent builds the picture off screen and also records the
 * link count, the focused link and the visible scroll arrows, which the key, mouse and timer
 * handlers read later; these values are as fresh as the last draw. AnchorAt repeats the layout
 * without painting to find the link under a point, and updates the hovered index as it does so.
 * One window timer drives picture animation, arrow scrolling and blinking.
 */
#include "htmltext/HTMLText.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Shell.h"

// Every kind except bvLowered gets the raised colours, bvNone included, so callers test for bvNone
// before they ask.
void StaticTextBevelColors(TBevelCut Kind, TColor& TopLeft, TColor& BottomRight) {
  if (Kind == bvLowered) {
    TopLeft = clBtnShadow;
    BottomRight = clBtnHighlight;
  } else {
    TopLeft = clBtnHighlight;
    BottomRight = clBtnShadow;
  }
}

namespace {
// Timer ids are counted per window, so all instances can use the same one.
constexpr UINT_PTR kTimerId = 1;
constexpr int kArrow = 10;  // size of the scroll arrows
}  // namespace

THTMLStaticText::THTMLStaticText(TComponent* AOwner)
    : TCustomControl(AOwner),
      HTMLText_(std::make_unique<TStringList>()),
      PictureCache_(std::make_unique<THTMLPictureCache>()) {
  SetCaption("");
  SetAutoSize(false);
  SetBounds(Left_, Top_, 100, 20);
  SetDoubleBuffered(true);
  // The handler captures this, so even an edit made directly on the string list resets the link
  // state and repaints.
  HTMLText_->OnChange = [this](TObject* S) { HTMLTextChanged(S); };
}

THTMLStaticText::~THTMLStaticText() {
  if (TimerId_ != 0 && HandleAllocated()) KillTimer(Handle_, kTimerId);
  // Unhooked before the members are destroyed, so a late change to the list cannot call into a
  // control that is being taken apart.
  HTMLText_->OnChange = nullptr;
  PictureCache_->FreePictures();
}

// Lines are joined with nothing between them: "one" and "two" become "onetwo". A space or a break
// has to be part of the lines themselves.
std::string THTMLStaticText::GetDisplayHTML() const {
  std::string s;
  for (Integer i = 0; i < HTMLText_->GetCount(); ++i) s += HTMLText_->Get(i);
  return s;
}

std::string THTMLStaticText::GetPlainText() const { return StripMiniHtml(GetDisplayHTML()); }

void THTMLStaticText::HTMLTextChanged(TObject*) {
  // Both indexes count links in the old text and could point at a different link, or past the last
  // one, in the new text.
  HoverAnchorIndex_ = -1;
  FocusAnchorIndex_ = -1;
  Invalidate();
}

void THTMLStaticText::SetHTMLText(TStrings* V) {
  // Null keeps the current lines; it does not clear them.
  if (V) HTMLText_->Assign(V);
  Invalidate();
}

void THTMLStaticText::SetImages(TCustomImageList* V) {
  Images_ = V;
  // The control does not own the list. This request makes the framework call Notification when the
  // list is destroyed, where the pointer is dropped.
  if (V) V->FreeNotification(this);
  Invalidate();
}

void THTMLStaticText::SetPictureContainer(TPictureContainer* V) {
  PictureContainer_ = V;
  if (V) V->FreeNotification(this);
}

void THTMLStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    if (AComponent == Images_) Images_ = nullptr;
    if (AComponent == PictureContainer_) PictureContainer_ = nullptr;
  }
  TCustomControl::Notification(AComponent, Operation);
}

void THTMLStaticText::SetURLColor(TColor V) {
  if (V == URLColor_) return;
  URLColor_ = V;
  Invalidate();
}

void THTMLStaticText::SetHover(bool V) {
  if (V == Hover_) return;
  Hover_ = V;
  Invalidate();
}

void THTMLStaticText::SetEllipsis(bool V) {
  if (V == Ellipsis_) return;
  Ellipsis_ = V;
  Invalidate();
}

void THTMLStaticText::SetVAlignment(HTMLText::TVAlignment V) {
  if (V == VAlignment_) return;
  VAlignment_ = V;
  // Scrolling works from the top of the text, so it excludes the other alignments: choosing one of
  // them ends scrolling, and SetMiniScroll(true) puts the alignment back to top.
  if (V != HTMLText::tvaTop) MiniScroll_ = false;
  Invalidate();
}

void THTMLStaticText::SetMiniScroll(bool V) {
  if (V == MiniScroll_) return;
  if (!V) ScrollOffset_ = 0;
  else VAlignment_ = HTMLText::tvaTop;
  MiniScroll_ = V;
  Invalidate();
}

// The timer runs only while something needs it. A stopped timer always clears its id, so that
// switching blinking or scrolling on again starts it again.
void THTMLStaticText::StartOrStopTimer(bool Need) {
  if (Need && TimerId_ == 0) {
    // Without a window no timer is made and the id stays 0, which is what lets CreateWnd try
    // again. The interval is 100 milliseconds, about ten ticks a second.
    if (HandleAllocated()) TimerId_ = SetTimer(Handle_, kTimerId, 100);
  } else if (!Need && TimerId_ != 0) {
    if (HandleAllocated()) KillTimer(Handle_, kTimerId);
    TimerId_ = 0;
  }
}

void THTMLStaticText::SetEnableBlink(bool V) {
  EnableBlink_ = V;
  // While the form loads only the value is stored; Loaded starts the timer once all properties are
  // in.
  if (InState(csLoading)) return;
  bool wasRunning = TimerId_ != 0;
  StartOrStopTimer(EnableBlink_ || AutoScroll_);
  // No tick is left to flip the phase, so it is put to false and not left where the last tick had
  // it. Invalidate only marks the area, so the later paint already sees the new phase.
  if (wasRunning && TimerId_ == 0) {
    Invalidate();
    BlinkPhase_ = false;
  }
}

void THTMLStaticText::SetAutoScroll(bool V) {
  AutoScroll_ = V;
  if (InState(csLoading)) return;
  StartOrStopTimer(EnableBlink_ || AutoScroll_);
}

void THTMLStaticText::Loaded() {
  TCustomControl::Loaded();
  SetCaption("");
  StartOrStopTimer(EnableBlink_ || AutoScroll_ || MiniScroll_);
}

void THTMLStaticText::CreateWnd() {
  TCustomControl::CreateWnd();
  // A timer asked for before the window existed starts with it.
  if (TimerId_ == 0 && !InState(csLoading) && (EnableBlink_ || AutoScroll_)) StartOrStopTimer(true);
}

void THTMLStaticText::ScrollTo(Integer Offset) {
  // Stops at the top: from offset 2 a step of -4 gives 0. There is no lower stop here; DrawContent
  // withdraws the down arrow once the end of the text is reached.
  if (MiniScroll_ && !InState(csDesigning)) ScrollOffset_ = std::max(0, Offset);
  Invalidate();
}

TPoint THTMLStaticText::MouseClientPos() const {
  TPoint p;
  GetCursorPos(&p);
  return ScreenToClient(p);
}

// Fills the renderer's parameters from the fields, with what differs between a measure, a hit test
// and a paint passed in. AnchorAt takes the result as whether the point lies on a link.
bool THTMLStaticText::Render(TCanvas* C, TRect R, bool NoPaint, bool MeasureOnly, TPoint P, int Focus,
                             int HoverIndex, TMiniHtmlOutput& Out, TCustomImageList* Images, TColor URL,
                             TColor HoverBg, TColor HoverFg) {
  TMiniHtmlParams p;
  p.Canvas = C;
  p.Html = GetDisplayHTML();
  p.Bounds = R;
  p.Images = Images;
  p.PointX = P.X;
  p.PointY = P.Y;
  p.FocusIndex = Focus;
  p.HoverIndex = HoverIndex;
  p.ShadowOffset = ShadowOffset_;
  p.NoPaint = NoPaint;
  p.MeasureOnly = MeasureOnly;
  p.BlinkVisible = BlinkPhase_;
  p.HoverOnly = Hover_;
  // Ellipsis and word wrap exclude each other.
  p.WrapWords = !Ellipsis_;
  p.URLColor = URL;
  p.HoverColor = HoverBg;
  p.HoverFontColor = HoverFg;
  p.ShadowColor = ShadowColor_;
  p.Cache = PictureCache_.get();
  p.PictureContainer = PictureContainer_;
  return MiniHtmlRender(p, TMiniHtmlVariant(), Out);
}

void THTMLStaticText::Paint() { DrawContent(true, GetCanvas()); }

bool THTMLStaticText::SizeToText() {
  if (!AutoSizing_) return false;
  const TAlign al = GetAlign();
  // A docked side belongs to the parent: alLeft and alRight fix the height, so only the width may
  // follow the text, and alTop and alBottom the reverse. With alClient neither may change.
  const bool growH = (al == alNone || al == alLeft || al == alRight) && (AutoSizeType_ == asHorizontal || AutoSizeType_ == asBoth);
  const bool growV = (al == alNone || al == alTop || al == alBottom) && (AutoSizeType_ == asVertical || AutoSizeType_ == asBoth);
  if (!growH && !growV) return false;
  // Nothing is painted here; the tiny bitmap only supplies a canvas with the right font to measure
  // with.
  TBitmap m(1, 1);
  TCanvas* c = m.GetCanvas();
  c->GetFont()->Assign(GetFont());
  TRect R = TextRect();
  // Undoes what TextRect took off for scrolling, so neither the offset nor the arrow strip affects
  // the measured size.
  if (MiniScroll_) {
    R.Top += ScrollOffset_;
    R.Right += kArrow;
  }
  // Gives the text ample room, so the present width does not force line breaks into the measure.
  if (growH) R.Right += 65535;
  if (growV) R.Bottom += 65535;
  TMiniHtmlOutput out;
  Render(c, R, true, true, MouseClientPos(), -1, HoverAnchorIndex_, out, Images_, URLColor_, HoverColor_, HoverFontColor_);
  bool resized = false;
  // Leaves 6 pixels beyond the text in each direction: a text of 94 by 14 makes a control of 100
  // by 20.
  const int nh = out.ExtentY + 6, nw = out.ExtentX + 6;
  // Sizes are set only when they differ. A repaint caused by the resize then finds nothing to
  // change, so sizing settles and OnNewSize is not raised on every draw.
  if (growV && nh != GetHeight()) {
    SetHeight(nh);
    resized = true;
  }
  if (growH && nw != GetWidth()) {
    SetWidth(nw);
    resized = true;
  }
  return resized;
}

// With a Target the result goes to that canvas; without one it goes straight to the window, which
// must exist by then.
void THTMLStaticText::DrawContent(bool /*WithFrame*/, TCanvas* Target) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return;
  if (!Target && !HandleAllocated()) return;
  // Sized first: a centred, right-aligned or lower text is placed in the area it shows in,
  // never in the far larger one it was measured in.
  const bool resized = SizeToText();
  const int W = GetWidth(), H = GetHeight();
  if (W <= 0 || H <= 0) return;
  // Everything is drawn here first and copied in one go, so the steps in between never show on
  // screen.
  TBitmap bmp(W, H);
  TCanvas* c = bmp.GetCanvas();
  c->GetFont()->Assign(GetFont());
  TRect R = GetClientRect();
  TColor color = GetColor();
  bool bevel = BevelOuter_ != bvNone || BevelInner_ != bvNone;
  bool single = BorderStyle_ == bsSingle;
  // Every repaint draws the frame in the control's colours, whoever asks for it.
  TColor tl, br;
  if (BevelOuter_ != bvNone) {
    StaticTextBevelColors(BevelOuter_, tl, br);
    Frame3D(c, R, tl, br, BevelWidth_);
  }
  Frame3D(c, R, color, color, BorderWidth_);
  if (BevelInner_ != bvNone) {
    StaticTextBevelColors(BevelInner_, tl, br);
    Frame3D(c, R, tl, br, BevelWidth_);
  }
  c->GetPen()->SetColor(color);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetColor(color);
  if (single && BorderWidth_ > 0) {
    c->GetPen()->SetWidth(BorderWidth_);
    c->GetPen()->SetColor(clBlack);
    c->Rectangle(R);
  }
  // Frame3D has shrunk R, so the insets are counted again from the full client area.
  R = GetClientRect();
  if (bevel || single) R = TRect{R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_};
  c->Rectangle(R);
  c->GetPen()->SetWidth(1);
  // The insets add up: with a bevel width of 1, a border width of 2 and both styles on, the text
  // starts 1 + 1 + 2 = 4 pixels in. TextRect has to reach the same sum, or clicks miss the links
  // that are shown.
  if (bevel) R = TRect{R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_};
  if (single) R = TRect{R.Left + BorderWidth_, R.Top + BorderWidth_, R.Right - BorderWidth_, R.Bottom - BorderWidth_};
  TRect R0 = R;

  // Without the keyboard focus -1 is passed, so no link is marked although FocusAnchorIndex_ keeps
  // its place.
  int focus = (HandleAllocated() && GetFocus() == Handle_) ? FocusAnchorIndex_ : -1;
  TPoint mouse = MouseClientPos();
  TMiniHtmlOutput out;
  if (MiniScroll_) {
    R.Top -= ScrollOffset_;
    R.Right -= kArrow;
    // Worked out afresh on each draw, since MouseDown and Timer react only to arrows that are
    // showing.
    ScrollUpShown_ = ScrollDownShown_ = false;
    TMiniHtmlOutput m;
    Render(c, R, true, true, mouse, focus, HoverAnchorIndex_, m, Images_, URLColor_, HoverColor_, HoverFontColor_);
    // With a height of 100 and a text of 150 the arrow stays up to offset 50. In steps of 4 it
    // still shows at 48 and is gone at 52, which ends the scrolling. The arrows use R0, which does
    // not move with the text.
    if (H + ScrollOffset_ <= m.ExtentY) {
      TRect a{R0.Right - kArrow, R0.Bottom - kArrow, R0.Right, R0.Bottom};
      DrawFrameControl(c, a, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT);
      ScrollDownShown_ = true;
    }
    if (ScrollOffset_ > 0) {
      TRect a{R0.Right - kArrow, R0.Top, R0.Right, R0.Top + kArrow};
      DrawFrameControl(c, a, DFC_SCROLL, DFCS_SCROLLUP | DFCS_FLAT);
      ScrollUpShown_ = true;
    }
  }
  if (VAlignment_ != HTMLText::tvaTop) {
    TMiniHtmlOutput m;
    Render(c, R, true, false, mouse, focus, HoverAnchorIndex_, m, Images_, URLColor_, HoverColor_, HoverFontColor_);
    // Never moves the text above the text rectangle's top.
    if (m.ExtentY < H && m.ExtentY < R.Height()) {
      // In a rectangle 100 high, a text of 40 moves down 30 when centred and 60 when at the
      // bottom. AnchorAt repeats this shift and must be changed with it.
      if (VAlignment_ == HTMLText::tvaCenter) R.Top += (R.Height() - m.ExtentY) / 2;
      else R.Top = R.Bottom - m.ExtentY;
    }
  }
  // Keeps long text inside its right edge; with scrolling on, that edge was already moved in by
  // kArrow, clear of the arrows.
  HRGN rgn = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
  SelectClipRgn(c, rgn);
  if (IsEnabledAll()) {
    Render(c, R, false, false, mouse, focus, HoverAnchorIndex_, out, Images_, URLColor_, HoverColor_, HoverFontColor_);
  } else {
    // Disabled text is drawn twice, in white one pixel down and to the right and then in gray on
    // top, which looks engraved. The white pass gets no image list, so those images are drawn
    // once.
    TRect s{R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1};
    c->GetFont()->SetColor(clWhite);
    Render(c, s, false, false, TPoint{0, 0}, focus, HoverAnchorIndex_, out, nullptr, clWhite, clNone, clNone);
    c->GetFont()->SetColor(clGray);
    // Starts the output afresh so that the values kept below come from the gray pass alone.
    out = TMiniHtmlOutput();
    Render(c, R, false, false, TPoint{0, 0}, focus, HoverAnchorIndex_, out, Images_, clGray, clNone, clNone);
  }
  LastTextHeight_ = out.ExtentY;
  LastTextWidth_ = out.ExtentX;
  // The arrow keys wrap around at this count, and KeyPress opens the link kept on the next line.
  AnchorCount_ = out.LinkCount;
  FocusAnchorHref_ = out.FocusedLink;
  SelectClipRgn(c, nullptr);
  DeleteObject(rgn);

  if (Target) {
    Target->Draw(0, 0, &bmp);
  } else {
    HDC dc = GetDC(Handle_);
    if (dc) {
      dc->Draw(0, 0, &bmp);
      ReleaseDC(Handle_, dc);
    }
  }
  // Raised last, because the handler may do anything to the control; this method reads nothing of
  // it afterwards.
  if (AutoSizing_ && resized && OnNewSize) OnNewSize(this, GetWidth(), GetHeight());
}

TRect THTMLStaticText::TextRect() const {
  TRect R = GetClientRect();
  if (MiniScroll_) {
    R.Top -= ScrollOffset_;
    R.Right -= kArrow;
  }
  // The same rectangle the paint draws the text in, so hit tests agree with what is shown.
  bool bevel = BevelOuter_ != bvNone || BevelInner_ != bvNone;
  bool single = BorderStyle_ == bsSingle;
  int in = 0;
  if (bevel || single) in += BevelWidth_;
  if (bevel) in += BevelWidth_;
  if (single) in += BorderWidth_;
  return TRect{R.Left + in, R.Top + in, R.Right - in, R.Bottom - in};
}

// Returns the link under the point, or an empty string. It also sets HoverAnchorIndex_, so even a
// mere query changes which link the next draw treats as hovered. A Hover of -1 on all sides means
// no rectangle was found.
std::string THTMLStaticText::AnchorAt(int X, int Y, TRect& Hover) {
  Hover = TRect{-1, -1, -1, -1};
  TRect R = TextRect();
  TBitmap bmp(1, 1);
  TCanvas* c = bmp.GetCanvas();
  c->GetFont()->Assign(GetFont());
  if (VAlignment_ != HTMLText::tvaTop) {
    TMiniHtmlOutput m;
    Render(c, R, true, false, TPoint{X, Y}, -1, -1, m, Images_, URLColor_, HoverColor_, HoverFontColor_);
    if (m.ExtentY < GetHeight() && m.ExtentY < R.Height()) {
      if (VAlignment_ == HTMLText::tvaCenter) R.Top += (R.Height() - m.ExtentY) / 2;
      else R.Top = R.Bottom - m.ExtentY;
    }
  }
  TMiniHtmlOutput out;
  out.PointedRect = Hover;
  bool blink = BlinkPhase_;
  // The hit test runs with a fixed phase, so its answer does not depend on the moment in the blink
  // cycle. The real phase is put back right after.
  BlinkPhase_ = false;
  bool over = Render(c, R, true, false, TPoint{X, Y}, -1, -1, out, Images_, URLColor_, HoverColor_, HoverFontColor_);
  BlinkPhase_ = blink;
  HoverAnchorIndex_ = out.PointedLink;
  Hover = out.PointedRect;
  if (over) return out.LinkUnderPoint;
  HoverAnchorIndex_ = -1;
  return std::string();
}

void THTMLStaticText::OpenOrClick(const std::string& Anchor, const TAnchorClick& Event) {
  // Links go to the platform's opener, which takes only http, https and mailto.
  if (Anchor.find("://") != std::string::npos || Anchor.find("mailto:") != std::string::npos) {
    ShellOpenLink(Anchor);
    return;
  }
  if (Event) Event(this, Anchor);
}

void THTMLStaticText::MouseMove(TShiftState Shift, int X, int Y) {
  TRect R;
  std::string anchor = AnchorAt(X, Y, R);
  if (!anchor.empty()) {
    if (R.Left == -1) DrawContent(false);
    FocusAnchorIndex_ = -1;
    // Repaints the area of the previously highlighted link when the pointer has reached another
    // one.
    if (Hover_ && (anchor != LastAnchor_ || !(R == LastHoverRect_) || HoverAnchorIndex_ == -1 ||
                   LastHoverAnchorIndex_ != HoverAnchorIndex_))
      InvalidateRect(Handle_, &LastHoverRect_, true);
    // Keeps OnAnchorEnter from firing on every move within a link. Two neighbouring links with the
    // same target count as one here, since only the anchor text is compared.
    if (GetCursor() == crDefault || anchor != LastAnchor_) {
      LastAnchor_ = anchor;
      if (AnchorHint_ && Application) Application->CancelHint();
      SetCursor(crHandPoint);
      TComponentWatch Watch(this);
      if (OnAnchorEnter) OnAnchorEnter(this, anchor);
      if (Watch.Gone()) return;
      if (Hover_ && R.Left != -1) InvalidateRect(Handle_, &R, false);
      LastHoverAnchorIndex_ = HoverAnchorIndex_;
      LastHoverRect_ = R;
    }
  } else if (GetCursor() == crHandPoint) {
    SetCursor(crDefault);
    FocusAnchorIndex_ = -1;
    if (Hover_) {
      InvalidateRect(Handle_, &LastHoverRect_, true);
      HoverAnchorIndex_ = -1;
    }
    TComponentWatch Watch(this);
    if (OnAnchorExit) OnAnchorExit(this, anchor);
    if (Watch.Gone()) return;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

// A user's handler may free the text (or its form): nothing of it is read after that.
void THTMLStaticText::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone()) return;
  MouseIsDown_ = true;
  if (MiniScroll_ && (ScrollUpShown_ || ScrollDownShown_)) {
    TRect R = TextRect();
    R = GetClientRect();
    bool bevel = BevelOuter_ != bvNone || BevelInner_ != bvNone;
    if (bevel) R = TRect{R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_};
    if (BorderStyle_ == bsSingle)
      R = TRect{R.Left + BorderWidth_, R.Top + BorderWidth_, R.Right - BorderWidth_, R.Bottom - BorderWidth_};
    // One press moves the text 4 pixels. While the button stays down over the arrow, MouseIsDown_
    // lets Timer repeat the step.
    if (ScrollUpShown_ && X > R.Right - kArrow && Y < R.Top + kArrow) ScrollTo(ScrollOffset_ - 4);
    if (ScrollDownShown_ && X > R.Right - kArrow && Y > R.Bottom - kArrow) ScrollTo(ScrollOffset_ + 4);
  }
  TRect hover;
  std::string anchor = AnchorAt(X, Y, hover);
  if (!anchor.empty()) OpenOrClick(anchor, OnAnchorClick);
}

void THTMLStaticText::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!Watch.Gone()) MouseIsDown_ = false;
}

void THTMLStaticText::KeyPress(char& Key) {
  TComponentWatch Watch(this);
  TCustomControl::KeyPress(Key);
  if (Watch.Gone()) {
    // Tells the caller that the key is used up, so it does not go on handling it for a control
    // that is gone.
    Key = 0;
    return;
  }
  // Enter and the space bar act on the link that was focused at the last draw.
  if (Key == 13 || Key == 32) OpenOrClick(FocusAnchorHref_, OnAnchorKeypress);
}

void THTMLStaticText::Timer() {
  if (!EnableBlink_ && !AutoScroll_ && !MiniScroll_) return;
  ++TickCount_;
  bool a = PictureCache_->StepAnimations();
  bool b = PictureContainer_ ? PictureContainer_->GetItems()->StepAnimations() : false;
  // Redraws only when some animation moved to a new frame.
  if (a || b) DrawContent(false);
  bool scrollStep = true;
  if (MiniScroll_ && (ScrollUpShown_ || ScrollDownShown_)) {
    // With AutoScroll_ resting the pointer on an arrow is enough; otherwise the mouse button must
    // be held. At 4 pixels a tick the text moves about 40 pixels a second.
    if (!AutoScroll_ && !MouseIsDown_) {
      scrollStep = false;
    } else {
      TPoint p = MouseClientPos();
      TRect cr = GetClientRect();
      if (p.X >= cr.Left && p.X < cr.Right && p.Y >= cr.Top && p.Y < cr.Bottom) {
        bool bevel = BevelOuter_ != bvNone || BevelInner_ != bvNone;
        TRect R = cr;
        if (bevel) R = TRect{R.Left + BevelWidth_, R.Top + BevelWidth_, R.Right - BevelWidth_, R.Bottom - BevelWidth_};
        if (BorderStyle_ == bsSingle)
          R = TRect{R.Left + BorderWidth_, R.Top + BorderWidth_, R.Right - BorderWidth_, R.Bottom - BorderWidth_};
        if (ScrollUpShown_ && p.X > R.Right - kArrow && p.Y < R.Top + kArrow) ScrollTo(ScrollOffset_ - 4);
        if (ScrollDownShown_ && p.X > R.Right - kArrow && p.Y > R.Bottom - kArrow) ScrollTo(ScrollOffset_ + 4);
      }
    }
  }
  if (!scrollStep) return;
  // Every fifth tick is about half a second, so a full blink takes about one. The search ignores
  // case and spares text without the tag a redraw.
  if (TickCount_ % 5 == 0 && UpperCase(GetDisplayHTML()).find("<BLINK") != std::string::npos) {
    DrawContent(true);
    BlinkPhase_ = !BlinkPhase_;
  }
}

void THTMLStaticText::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased, because DrawContent covers the whole client area;
      // erasing first would only flicker.
      M.Result = 1;
      return;
    case WM_TIMER:
      Timer();
      return;
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
    case WM_KILLFOCUS:
    case WM_SETFOCUS:
    case CM_WANTSPECIALKEY: {
      // What the framework fires here (OnResize, OnEnter, OnExit) may free the text.
      TComponentWatch Watch(this);
      TCustomControl::WndProc(M);
      if (Watch.Gone()) return;
      // Gives keyboard users a starting link, but keeps one that was chosen before.
      if (M.Msg == WM_SETFOCUS && FocusAnchorIndex_ < 0) FocusAnchorIndex_ = 0;
      if (M.Msg != CM_WANTSPECIALKEY) {
        Invalidate();
        return;
      }
      // Claims the four arrow keys, whose codes are consecutive, so that the form does not use
      // them to move between controls.
      if (M.WParam >= VK_LEFT && M.WParam <= VK_DOWN) M.Result = 1;
      return;
    }
    case WM_KEYDOWN:
      if (M.WParam == VK_LEFT || M.WParam == VK_UP) {
        DrawContent(false);  // refreshes the anchor count
        // Wraps around: with three links, going back from 0 gives 2 and going forward from 2 gives
        // 0. With no links, going back gives -1, which marks none.
        FocusAnchorIndex_ = FocusAnchorIndex_ < 1 ? AnchorCount_ - 1 : FocusAnchorIndex_ - 1;
        // The inherited handler still runs after this and must not act on the same arrow key.
        M.WParam = 0;
        DrawContent(false);
      } else if (M.WParam == VK_RIGHT || M.WParam == VK_DOWN) {
        DrawContent(false);
        FocusAnchorIndex_ = FocusAnchorIndex_ < AnchorCount_ - 1 ? FocusAnchorIndex_ + 1 : 0;
        M.WParam = 0;
        DrawContent(false);
      }
      break;
    case WM_DESTROY:
      // The id has to be cleared along with the window, since CreateWnd starts a timer for a
      // recreated window only when it is 0.
      if (TimerId_ != 0) {
        KillTimer(Handle_, kTimerId);
        TimerId_ = 0;
      }
      break;
    case CM_MOUSEENTER: {
      TPoint p = MouseClientPos();
      TRect hover;
      std::string anchor = AnchorAt(p.X, p.Y, hover);
      // Covers a pointer that enters directly onto a link; MouseMove then finds the cursor and
      // anchor already set and does not raise the event again.
      if (!anchor.empty() && (GetCursor() == crDefault || anchor != LastAnchor_)) {
        LastAnchor_ = anchor;
        if (AnchorHint_ && Application) Application->CancelHint();
        SetCursor(crHandPoint);
        TComponentWatch Watch(this);
        if (OnAnchorEnter) OnAnchorEnter(this, anchor);
        if (Watch.Gone()) return;
        if (Hover_) DrawContent(false);
        LastHoverRect_ = hover;
      }
      break;
    }
    case CM_MOUSELEAVE:
      // No further mouse move arrives once the pointer is outside, so the highlight is taken off
      // here.
      if (HoverAnchorIndex_ >= 0) {
        HoverAnchorIndex_ = -1;
        if (Hover_ && HandleAllocated()) InvalidateRect(Handle_, &LastHoverRect_, true);
      }
      break;
    case CM_HINTSHOW: {
      auto* info = reinterpret_cast<THintInfo*>(M.LParam);
      if (AnchorHint_ && info) {
        TRect hover;
        std::string anchor = AnchorAt(info->CursorPos.X, info->CursorPos.Y, hover);
        if (!anchor.empty()) {
          TPoint s = ClientToScreen(info->CursorPos);
          // Hint positions are in screen coordinates: a pointer at 200, 300 puts the hint at 210,
          // 290, clear of the link text under it.
          info->HintPos = TPoint{s.X + 10, s.Y - 10};
          info->HintStr = anchor;
        }
      }
      // Zero lets the hint appear; in this framework another result would cancel it.
      M.Result = 0;
      return;
    }
    default: break;
  }
  TCustomControl::WndProc(M);
}
