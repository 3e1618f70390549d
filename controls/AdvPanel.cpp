// The panel: painting, body-text anchors, caption bar and status bar painting, caption
// buttons, collapse and expand, auto size, moving and sizing.
#include "controls/AdvPanel.h"

#include "platform/framework/Shell.h"

#include <algorithm>
#include <cmath>

#include "htmltext/MiniHtml.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/DeferredRelease.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/Themes.h"
#include "platform/windows/NestedLoop.h"

namespace {

// Right and Bottom lie outside, so the empty rectangle that CloseButtonRect and MinMaxButtonRect
// return for a button that is off contains no point at all.
bool PtIn(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// What one run of the engine leaves behind. Callers take only what they asked for: measuring uses
// XS and YS, the hit test uses Anchor and HoverRect, and painting ignores the result.
struct THtmlResult {
  bool Hit = false;
  std::string Anchor;
  Integer XS = 0, YS = 0;
  TRect HoverRect;
};

// One call of the mini-HTML engine with the panel's arguments.
THtmlResult RunHtml(TCanvas* C, const std::string& Html, TRect R, TCustomImageList* Images, int X, int Y,
                    Integer& HoverIndex, Integer ShadowOffset, bool HitTest, bool HeightOnly, bool Hover, bool Wrap,
                    TColor URLColor, TColor HoverColor, TColor HoverFontColor, TColor ShadowColor,
                    THTMLPictureCache* Cache, TPictureContainer* Container, Integer LineSpacing) {
  THtmlResult Res;
  std::string Plain, Focus;
  Integer Count = 0;
  // HoverIndex is a reference to the caller's variable. Painting and hit testing pass BodyHover_
  // or CaptionHover_, so both work on the same index. A caller that only measures passes a local,
  // so that measuring leaves the hover state alone.
  Res.Hit = DrawMiniHtml(C, Html, R, Images, X, Y, -1, HoverIndex, ShadowOffset, HitTest, HeightOnly, false, false,
                         false, Hover, Wrap, 1.0, URLColor, HoverColor, HoverFontColor, ShadowColor, Res.Anchor,
                         Plain, Focus, Res.XS, Res.YS, Count, HoverIndex, Res.HoverRect, Cache, Container,
                         LineSpacing);
  // A miss leaves no anchor text, so callers need only test Anchor for being empty.
  if (!Res.Hit) Res.Anchor.clear();
  return Res;
}

}  // namespace

bool IsOpenableLink(const std::string& Anchor) {
  return StartsText("http://", Anchor) || StartsText("https://", Anchor) || StartsText("mailto:", Anchor);
}

// ---- Colour routines ----

void PaintPanelGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, TRect R, int Steps) {
  // Steps is a divisor below. With one step the whole rectangle gets FromColor.
  if (Steps == 0) Steps = 1;
  TColor F = ColorToRGB(FromColor), T = ColorToRGB(ToColor);
  double SR = GetRValue(F), SG = GetGValue(F), SB = GetBValue(F);
  // Band i gets FromColor plus i of these shares, so the last band stops one share short of
  // ToColor: from 0 to 128 in 64 steps the share is 2, and band 63 has 126.
  double DR = (GetRValue(T) - SR) / Steps, DG = (GetGValue(T) - SG) / Steps, DB = (GetBValue(T) - SB) / Steps;
  // The span and the band offsets in 64 bits, and only the bands that can show: R may reach the
  // ends of the integer range.
  const int64_t Span = Horizontal ? int64_t(R.Right) - R.Left : int64_t(R.Bottom) - R.Top;
  if (Span <= 0) return;  // nothing to fill
  double Size = Span / static_cast<double>(Steps);
  // More bands than pixels only paint the same pixels again: past 65535 of them, no more than
  // the span (gradients of fewer steps keep their colours).
  int64_t First = 0, Last = std::min<int64_t>(Steps, std::max<int64_t>(Span, 65535));
  // Narrowing the loop to the visible bands does not shift the colours, since i still counts from
  // the start of R and both colour and offset are derived from it.
  VisibleSteps(Canvas, !Horizontal, Horizontal ? R.Left : R.Top, Size, First, Last);
  Canvas->GetBrush()->SetStyle(bsSolid);
  for (int64_t i = First; i < Last; ++i) {
    TColor C = RGB(static_cast<int>(SR) + RoundToInt(i * DR), static_cast<int>(SG) + RoundToInt(i * DG),
                   static_cast<int>(SB) + RoundToInt(i * DB));
    Canvas->GetPen()->SetColor(C);
    Canvas->GetBrush()->SetColor(C);
    // Offsets are rounded from the fractional size, and each band is one pixel longer than its
    // whole part, so that rounding leaves no gap. For 100 pixels in 64 steps the size is 1.5625:
    // bands start at 0, 2, 3, 5 and are 2 long, each later band painting over the overlap.
    const int64_t Off = Round(i * Size), Ext = static_cast<int64_t>(std::trunc(Size)) + 1;
    // The extra pixel would carry the last band past the edge: for 128 pixels in 64 steps it
    // starts at 126 and is 3 long, so its end, 129, is cut back to 128.
    if (Horizontal)
      Canvas->FillRect(Rect(SaturateInteger(R.Left + Off), R.Top,
                            SaturateInteger(std::min<int64_t>(R.Right, R.Left + Off + Ext)), R.Bottom));
    else
      Canvas->FillRect(Rect(R.Left, SaturateInteger(R.Top + Off), R.Right,
                            SaturateInteger(std::min<int64_t>(R.Bottom, R.Top + Off + Ext))));
  }
}

void PaintMirrorGradient(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TColor ColorMirror,
                         TColor ColorMirrorTo, TGradientDirection Direction) {
  // Without a first colour nothing is painted, and what is already on the canvas stays.
  if (Color == clNone) return;
  bool Horz = Direction == gdHorizontal;
  TRect First = R, Second = R;
  if (Horz) {
    // The halves meet at the same coordinate, so they neither overlap nor leave a gap. An odd
    // pixel goes to the second half: a width of 5 gives 2 and 3. The subtraction is done in 64
    // bits because it could overflow an int.
    int Half = static_cast<int>((int64_t(R.Right) - R.Left) / 2);
    First.Right = R.Left + Half;
    Second.Left = R.Left + Half;
  } else {
    int Half = static_cast<int>((int64_t(R.Bottom) - R.Top) / 2);
    First.Bottom = R.Top + Half;
    Second.Top = R.Top + Half;
  }
  PaintPanelGradient(Canvas, Color, ColorTo, Horz, First, 128);
  PaintPanelGradient(Canvas, ColorMirror, ColorMirrorTo, Horz, Second, 128);
}

// Percent is the share of Color1. For channels 200 and 100, 50 percent gives 150 and 20 percent
// gives 120. At 100 the colour comes back as it was passed, so a system colour stays one; any
// other share gives a plain RGB value.
TColor MixColorsByPercent(TColor Color1, TColor Color2, int Percent) {
  if (Percent == 100) return Color1;
  TColor A = ColorToRGB(Color1), B = ColorToRGB(Color2);
  double P = Percent / 100.0;
  auto Mix = [P](int X, int Y) { return RoundToInt(P * X + (1 - P) * Y); };
  return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}

// ---- Construction ----

TCustomAdvPanel::TCustomAdvPanel(TComponent* AOwner)
    : TCustomPanel(AOwner),
      Caption_(std::make_unique<TPanelCaption>()),
      StatusBar_(std::make_unique<TPanelStatusBar>()),
      Position_(std::make_unique<TPanelPosition>(this)),
      AutoSize_(std::make_unique<TAutoSize>(this)),
      Background_(std::make_unique<TAdvImage>()),
      Cache_(std::make_unique<THTMLPictureCache>()),
      ShadeBitmap_(std::make_unique<TBitmap>()) {
  // The parts are owned by the panel and report changes through these callbacks, which hold a bare
  // this. What each change needs differs: most only repaint, while a new shade, state or position
  // goes through a method of its own.
  Caption_->OnChange = [this](TObject*) { Invalidate(); };
  Caption_->OnShadeChange = [this](TObject*) { DrawCaptionShade(); };
  Caption_->OnStateChange = [this](TObject*) { CollapsChanged(); };
  Caption_->OnPositionChange = [this](TObject*) { CaptionPositionChanged(); };
  StatusBar_->OnChange = [this](TObject*) { Invalidate(); };
  Background_->OnChange = [this](TObject*) { Invalidate(); };
  // The colour that expanding puts back after CollapsColor_. It is taken again in Loaded, once the
  // stored colour is known, and at the start of each collapse.
  SavedColor_ = GetColor();
  // The extent an expanding panel grows back to. It is a height while the caption is at the top
  // and a width while the caption is at the left.
  FullHeight_ = GetHeight();
  SetDoubleBuffered(true);
}

TCustomAdvPanel::~TCustomAdvPanel() {
  // Save while the window still tells the bounds; without the settings object the later window
  // destruction saves nothing again.
  if (Position_->Save && HandleAllocated()) {
    try {
      Position_->SavePosition();
    } catch (const Exception&) {
      // Nobody is left to tell: the stored position stays as it was.
    }
  }
  Position_.reset();
  // Leave the parent while this is still a windowed control, so it drops us from its list of
  // windowed children.
  if (Parent_) Parent_->RemoveControl(this);
}

std::string TCustomAdvPanel::GetVersion() const { return VersionNumberToText(MakeVersionNumber(1, 7, 7, 2)); }

// The caption and status bar take their space from the height in one position and from the width
// in the other, so the automatic size has to be worked out again before the repaint.
void TCustomAdvPanel::CaptionPositionChanged() {
  UpdateAutoSize();
  DrawCaptionShade();
  Invalidate();
}

// ---- Setters ----

#define PANEL_REPAINT(Setter, Type, Field) \
  void TCustomAdvPanel::Setter(Type V) {   \
    Field = V;                             \
    Invalidate();                          \
  }
// These setters store and repaint without comparing, so setting the present value also repaints.
// Setters that compare first or have more to do are written out below.
PANEL_REPAINT(SetBackgroundPosition, TBackGroundPosition, BackgroundPosition_)
PANEL_REPAINT(SetURLColor, TColor, URLColor_)
PANEL_REPAINT(SetShadowColor, TColor, ShadowColor_)
PANEL_REPAINT(SetShadowOffset, Integer, ShadowOffset_)
PANEL_REPAINT(SetCanSize, bool, CanSize_)
PANEL_REPAINT(SetBorderShadow, bool, BorderShadow_)
PANEL_REPAINT(SetTextVAlign, TTextVAlignment, TextVAlign_)
PANEL_REPAINT(SetGradientDirection, TGradientDirection, GradientDirection_)
PANEL_REPAINT(SetEllipsis, bool, Ellipsis_)
PANEL_REPAINT(SetBorderColor, TColor, BorderColor_)
PANEL_REPAINT(SetIndent, Integer, Indent_)
PANEL_REPAINT(SetTopIndent, Integer, TopIndent_)
PANEL_REPAINT(SetLineSpacing, Integer, LineSpacing_)
#undef PANEL_REPAINT

void TCustomAdvPanel::SetImages(TCustomImageList* V) {
  // The old list is signed off before the new one is signed on, which also works out when both are
  // the same list. The sign-on is what lets Notification clear the pointer when the list is
  // destroyed.
  if (Images_) Images_->RemoveFreeNotification(this);
  Images_ = V;
  if (V) V->FreeNotification(this);
  Invalidate();
}

void TCustomAdvPanel::SetPictureContainer(TPictureContainer* V) {
  if (PictureContainer_ == V) return;
  if (PictureContainer_) PictureContainer_->RemoveFreeNotification(this);
  PictureContainer_ = V;
  if (V) V->FreeNotification(this);
}

void TCustomAdvPanel::SetColorTo(TColor V) {
  if (ColorTo_ == V) return;
  ColorTo_ = V;
  Invalidate();
}
void TCustomAdvPanel::SetColorMirror(TColor V) {
  if (ColorMirror_ == V) return;
  ColorMirror_ = V;
  Invalidate();
}
void TCustomAdvPanel::SetColorMirrorTo(TColor V) {
  if (ColorMirrorTo_ == V) return;
  ColorMirrorTo_ = V;
  Invalidate();
}

void TCustomAdvPanel::SetBackground(TAdvImage* V) {
  Background_->Assign(V);
  Invalidate();
}

void TCustomAdvPanel::SetText(const std::string& V) {
  // The base has to store the text first, because UpdateAutoSize measures what GetText returns.
  TCustomPanel::SetText(V);
  Invalidate();
  UpdateAutoSize();
}

void TCustomAdvPanel::SetStyler(TAdvPanelStyler* V) {
  if (Styler_) Styler_->RemoveFreeNotification(this);
  Styler_ = V;
  if (V) {
    V->FreeNotification(this);
    // During loading the styler is only noted. Loaded applies its settings at the end, after the
    // stored properties and the saved position are in.
    if (!InState(csLoading)) ApplySettings(this, V->GetSettings());
  }
}

void TCustomAdvPanel::SetHeight(int V) {
  TCustomPanel::SetHeight(V);
  // Only an open panel at rest updates the extent to return to. An open panel set from 200 to 150
  // will expand to 150 later; setting a height on it while it is collapsed leaves that 150 alone.
  if (Caption_->GetPosition() == cpTop && !Collaps_ && !Animating_) FullHeight_ = GetHeight();
}

void TCustomAdvPanel::SetWidth(int V) {
  TCustomPanel::SetWidth(V);
  // With the caption at the left the panel collapses sideways, so FullHeight_ holds the width
  // here.
  if (Caption_->GetPosition() == cpLeft && !Collaps_ && !Animating_) FullHeight_ = GetWidth();
}

// ---- Framework operations ----

void TCustomAdvPanel::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCustomAdvPanel*>(Source);
  // A null source or one of another class ends here, before any property has been changed.
  if (!S) throw EInvalidCast("Invalid class typecast");
  if (S == this) return;
  AnchorHint_ = S->AnchorHint_;
  AutoHideChildren_ = S->AutoHideChildren_;
  SetBackground(S->Background_.get());
  SetBackgroundPosition(S->BackgroundPosition_);
  SetBevelInner(S->GetBevelInner());
  SetBevelOuter(S->GetBevelOuter());
  SetBevelWidth(S->GetBevelWidth());
  SetBorderColor(S->BorderColor_);
  SetBorderShadow(S->BorderShadow_);
  SetBorderStyle(S->GetBorderStyle());
  CanMove_ = S->CanMove_;
  SetCanSize(S->CanSize_);
  // Caption, status bar, position and background are copied by content through Assign, so each
  // panel goes on owning its own objects.
  Caption_->Assign(S->Caption_.get());
  CollapsColor_ = S->CollapsColor_;
  CollapsDelay_ = S->CollapsDelay_;
  CollapsSteps_ = S->CollapsSteps_;
  SetColor(S->GetColor());
  SetColorTo(S->ColorTo_);
  SetColorMirror(S->ColorMirror_);
  SetColorMirrorTo(S->ColorMirrorTo_);
  SetCursor(S->GetCursor());
  SetEnabled(S->GetEnabled());
  GetFont()->Assign(S->GetFont());
  FixedTop = S->FixedTop;
  FixedLeft = S->FixedLeft;
  FixedHeight = S->FixedHeight;
  FixedWidth = S->FixedWidth;
  FreeOnClose_ = S->FreeOnClose_;
  SetHeight(S->GetHeight());
  SetHint(S->GetHint());
  Hover_ = S->Hover_;
  HoverColor_ = S->HoverColor_;
  HoverFontColor_ = S->HoverFontColor_;
  // The image list, like the picture container below, is shared by pointer with the source panel.
  // Going through the setter signs this panel up for the list's free notification, which a plain
  // field copy would miss.
  SetImages(S->Images_);
  SetParentColor(S->GetParentColor());
  SetParentFont(S->GetParentFont());
  SetParentShowHint(S->GetParentShowHint());
  SetPictureContainer(S->PictureContainer_);
  SetPopupMenu(S->GetPopupMenu());
  Position_->Assign(S->Position_.get());
  StatusBar_->Assign(S->StatusBar_.get());
  SetShadowColor(S->ShadowColor_);
  SetShadowOffset(S->ShadowOffset_);
  SetShowHint(S->GetShowHint());
  ShowMoveCursor_ = S->ShowMoveCursor_;
  SetTabStop(S->GetTabStop());
  SetTag(S->GetTag());
  SetText(S->GetText());
  SetTextVAlign(S->TextVAlign_);
  SetURLColor(S->URLColor_);
  SetVisible(S->GetVisible());
}

void TCustomAdvPanel::Loaded() {
  TCustomPanel::Loaded();
  // The cursor that MouseMove puts back when the mouse leaves an anchor, and by which it
  // recognises that no anchor has been entered yet.
  StoredCursor_ = GetCursor();
  SavedColor_ = GetColor();
  // Before the fixed bounds are noted: they are the loaded ones.
  if (Position_->Save) Position_->LoadPosition();
  StoredOrigin_ = {GetLeft(), GetTop()};
  // WM_SIZING holds a panel with FixedWidth or FixedHeight to this size, which is why it is taken
  // after LoadPosition has set the bounds.
  StoredSize_ = {GetWidth(), GetHeight()};
  if (Styler_) ApplySettings(this, Styler_->GetSettings());
}

void TCustomAdvPanel::Notification(TComponent* AComponent, TOperation Operation) {
  // The other half of the FreeNotification calls in the setters: dropping the pointer keeps later
  // painting or styling from using a destroyed component.
  if (Operation == opRemove) {
    if (AComponent == Images_) Images_ = nullptr;
    if (AComponent == Styler_) Styler_ = nullptr;
    if (AComponent == PictureContainer_) PictureContainer_ = nullptr;
  }
  TCustomPanel::Notification(AComponent, Operation);
}

void TCustomAdvPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (InState(csDesigning)) NotifyGroup();
  // A plain move repaints nothing here. A new size does, including the child controls. The
  // comparison uses the size after the base call, so a request the base did not carry out does not
  // count as a change.
  if (GetWidth() != LastWidth_ || GetHeight() != LastHeight_) {
    for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->Invalidate();
    Invalidate();
  }
  LastWidth_ = GetWidth();
  LastHeight_ = GetHeight();
}

// Keeps aligned children off the caption and the status bar. With the caption at the left its
// height is the thickness of a vertical bar and comes off the width. A panel 200 high with a
// caption of 20 and a status bar of 18 leaves 20 to 182. Using max and min means a rectangle that
// is already smaller is not widened again.
void TCustomAdvPanel::AlignControls(TControl* AControl, TRect& R) {
  bool Top = Caption_->GetPosition() == cpTop;
  if (Caption_->GetVisible()) {
    if (Top)
      R.Top = std::max(R.Top, Caption_->GetHeight());
    else
      R.Left = std::max(R.Left, Caption_->GetHeight());
  }
  if (StatusBar_->GetVisible()) {
    if (Top)
      R.Bottom = std::min(R.Bottom, GetHeight() - StatusBar_->GetHeight());
    else
      R.Right = std::min(R.Right, GetWidth() - StatusBar_->GetHeight());
  }
  TCustomPanel::AlignControls(AControl, R);
}

void TCustomAdvPanel::ChangeScale(int M, int D) {
  TCustomPanel::ChangeScale(M, D);
  // The caption keeps its own height and font, so they are scaled here by the same ratio: 20 at
  // 144 to 96 becomes 30.
  Caption_->SetHeight(MulDiv(Caption_->GetHeight(), M, D));
  Caption_->GetFont()->SetHeight(MulDiv(Caption_->GetFont()->GetHeight(), M, D));
}

void TCustomAdvPanel::Resize() {
  Invalidate();
  TCustomPanel::Resize();
  UpdateAutoSize();
}

void TCustomAdvPanel::NotifyGroup() {
  // A panel whose parent is no group, or that has no parent, tells nobody: the cast gives null in
  // both cases.
  if (auto* Group = dynamic_cast<TAdvPanelGroup*>(GetParent())) Group->PanelChanged();
}

void TCustomAdvPanel::CreateWnd() {
  TCustomPanel::CreateWnd();
  auto* Group = dynamic_cast<TAdvPanelGroup*>(GetParent());
  if (Group && InState(csDesigning)) Group->PlaceNewPanel(this);
}

// ---- Painting ----

bool TCustomAdvPanel::Themed() const {
  // The one test for the themed look. PaintCaption picks the bar and the button drawing by it and
  // ButtonSize the clickable width, so painting and hit testing switch together.
  return Caption_->GetShadeType() == stXPCaption && IsWinXPOrLater() && IsThemeActive();
}

int TCustomAdvPanel::MeasureHeight(TCanvas* C, const std::string& Html, TRect R) {
  // A local index, so that measuring does not disturb the anchor now hovered. The font must
  // already be set on the canvas, since the height depends on it.
  Integer Hover = -1;
  THtmlResult Res = RunHtml(C, Html, R, Images_, 0, 0, Hover, ShadowOffset_, true, false, Hover_, !Ellipsis_,
                            URLColor_, HoverColor_, HoverFontColor_, ShadowColor_, Cache_.get(), PictureContainer_,
                            LineSpacing_);
  return Res.YS;
}

void TCustomAdvPanel::Paint() {
  TCanvas* Ctl = GetCanvas();
  TRect CR = GetClientRect();
  std::unique_ptr<TBitmap> Buf;
  TCanvas* C = Ctl;
  // The buffer has at least one pixel each way because the client rectangle can be empty.
  // Everything below draws through C, including the OnPaint handler, and reaches the screen in the
  // single Draw at the end.
  if (Buffered_) {
    Buf = std::make_unique<TBitmap>(std::max(1, CR.Width()), std::max(1, CR.Height()));
    C = Buf->GetCanvas();
  }
  int BW = GetBevelWidth();
  bool AnyBevel = GetBevelOuter() != bvNone || GetBevelInner() != bvNone;
  TColor Col = GetColor();
  C->GetPen()->SetWidth(1);
  C->GetBrush()->SetStyle(bsSolid);

  // Background.
  if (ColorTo_ == clNone) {
    C->GetPen()->SetColor(Col);
    C->GetBrush()->SetColor(Col);
    C->FillRect(CR);
  } else if (ColorMirror_ == clNone) {
    PaintPanelGradient(C, Col, ColorTo_, GradientDirection_ == gdHorizontal, CR, 64);
  } else {
    // With both ColorTo_ and ColorMirror_ set, each half of the panel has its own pair of colours;
    // without the mirror colour one gradient runs over the whole client area.
    PaintMirrorGradient(C, CR, Col, ColorTo_, ColorMirror_, ColorMirrorTo_, GradientDirection_);
  }

  // Border and its shadow.
  TRect R = CR;
  // Either a missing colour or a zero width switches the border off, shadow included. With a
  // shadow R gives up two pixels at the right and bottom, which the two shadow lines then fill.
  if (BorderColor_ != clNone && GetBorderWidth() != 0) {
    if (BorderShadow_) {
      R.Right -= 2;
      R.Bottom -= 2;
    }
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(BorderColor_);
    C->Rectangle(R);
    if (BorderShadow_) {
      // The first shadow line is half border colour, the second only a fifth, so the shadow fades
      // towards the button face colour.
      C->GetPen()->SetColor(MixColorsByPercent(BorderColor_, clBtnFace, 50));
      C->MoveTo(R.Right, R.Top);
      C->LineTo(R.Right, R.Bottom);
      C->LineTo(R.Left, R.Bottom);
      C->GetPen()->SetColor(MixColorsByPercent(BorderColor_, clBtnFace, 20));
      C->MoveTo(R.Right + 1, R.Top);
      C->LineTo(R.Right + 1, R.Bottom + 1);
      C->LineTo(R.Left, R.Bottom + 1);
    }
    C->GetBrush()->SetStyle(bsSolid);
  }

  // Bevels.
  auto Bevel = [&](TBevelCut Cut) {
    // Light on the top and left edges makes a cut look raised; bvLowered swaps the two colours,
    // and bvSpace takes the panel's own colour so that the frame only keeps its room.
    TColor Top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor Bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (Cut == bvSpace) Top = Bottom = Col;
    Frame3D(C, R, Top, Bottom, BW);
  };
  if (GetBevelOuter() != bvNone) Bevel(GetBevelOuter());
  if (BorderColor_ == clNone) Frame3D(C, R, Col, Col, 1);
  if (GetBevelInner() != bvNone) Bevel(GetBevelInner());

  // The text area.
  C->GetPen()->SetColor(Col);
  C->GetBrush()->SetColor(Col);
  // The text area starts again from the whole client rectangle, not from what border and bevels
  // left. The caption takes its height less both bevels, as thick as PaintCaption paints the band:
  // a caption of 20 with a bevel of 1 takes 18.
  R = CR;
  bool CapTop = Caption_->GetPosition() == cpTop;
  if (Caption_->GetVisible()) {
    if (CapTop)
      R.Top += Caption_->GetHeight() - 2 * BW;
    else
      R.Left += 2 + Caption_->GetHeight() - 2 * BW;
  }
  if (BorderShadow_) {
    R.Right -= 2;
    R.Bottom -= 3;
  }
  // The clip keeps picture and body text off the caption. It has to be undone by RestoreDC before
  // the caption, status bar and size grip are painted, or they would be cut off where they lie
  // outside this area.
  int Saved = SaveDC(C);
  IntersectClipRect(C, R.Left, R.Top, R.Right, R.Bottom);

  // Background picture; a picture without extent is not tiled.
  if (!Background_->GetEmpty()) {
    int w = Background_->GetWidth(), h = Background_->GetHeight();
    int W = CR.Width(), H = CR.Height();
    // A picture that does not fit starts at the left or top of the area, so its beginning is what
    // shows. With a top caption, an area 300 wide, a picture of 50 and a bevel of 1 it starts at
    // 249; a picture of 400 starts at the left edge.
    int XRight = std::max(R.Left, (R.Right - R.Left) - w - BW);
    int YBottom = std::max(R.Top, H - h - BW);
    switch (BackgroundPosition_) {
      case bpTopLeft: C->Draw(R.Left, R.Top, Background_.get()); break;
      case bpTopRight: C->Draw(XRight, R.Top, Background_.get()); break;
      case bpBottomLeft: C->Draw(R.Left, YBottom, Background_.get()); break;
      case bpBottomRight: C->Draw(XRight, YBottom, Background_.get()); break;
      case bpTiled:
        // The loops advance by the picture's size, so a size of zero would never end them.
        if (w > 0 && h > 0)
          for (int y = R.Top; y < H; y += h)
            for (int x = R.Left; x < W; x += w) C->Draw(x, y, Background_.get());
        break;
      case bpStretched: C->StretchDraw(R, Background_.get()); break;
      case bpCenter: C->Draw(XRight / 2, YBottom / 2, Background_.get()); break;
    }
  }

  int BWd = GetBorderWidth();
  R = Rect(R.Left + BWd + Indent_, R.Top + BWd + TopIndent_, R.Right - BWd, R.Bottom - BWd);
  if (StatusBar_->GetVisible()) {
    if (CapTop)
      R.Bottom -= StatusBar_->GetHeight();
    else
      R.Right -= StatusBar_->GetHeight();
  }
  // The font goes on the canvas before the text is measured, so that the height found belongs to
  // the text that is drawn.
  C->GetFont()->Assign(GetFont());
  if (TextVAlign_ != tvaTop) {
    int YS = MeasureHeight(C, GetText(), R);
    // Text is moved down only if it fits. In an area of 100, text 40 high moves by 30 when centred
    // and by 60 when at the bottom. Text that is too high stays at the top, so its first lines
    // remain visible.
    if (R.Bottom - R.Top > YS) {
      if (TextVAlign_ == tvaCenter)
        R.Top += (R.Bottom - R.Top - YS) / 2;
      else
        R.Top = R.Bottom - YS;
    }
  }
  // BodyHover_ is the index the last hit test worked with, so the anchor under the mouse can be
  // shown as hovered.
  RunHtml(C, GetText(), R, Images_, 0, 0, BodyHover_, ShadowOffset_, false, false, Hover_, !Ellipsis_, URLColor_,
          HoverColor_, HoverFontColor_, ShadowColor_, Cache_.get(), PictureContainer_, LineSpacing_);
  RestoreDC(C, Saved);
  (void)AnyBevel;

  // The order decides what covers what: the bars go over the body, the grip over the status bar,
  // and the handler's drawing over all of it. The grip appears under the same condition on which
  // WM_NCHITTEST allows sizing.
  if (Caption_->GetVisible()) PaintCaption(C);
  if (StatusBar_->GetVisible()) PaintStatusBar(C);
  if (!Collaps_ && CanSize_) PaintSizeGrip(C);
  if (OnPaint) OnPaint(this, C, CR);
  if (Buf) Ctl->Draw(0, 0, Buf.get());
}

// Works inwards on the edges L, T, R and B. The background comes first, then the close button
// takes its share of one edge, the min/max button sits beside it, and the text gets what remains
// after a further 20 pixels for each button. Changing the order moves everything that follows.
void TCustomAdvPanel::PaintCaption(TCanvas* C) {
  TPanelCaption* Cap = Caption_.get();
  TRect CR = GetClientRect();
  int BW = GetBevelWidth();
  int CapH = Cap->GetHeight();
  bool AnyBevel = GetBevelOuter() != bvNone || GetBevelInner() != bvNone;
  bool Top = Cap->GetPosition() == cpTop;
  bool Right = Cap->GetButtonPosition() == cbpRight;
  int L = CR.Left, T = CR.Top, R = CR.Right, B = CR.Bottom;
  if (BorderShadow_) {
    L = T = GetBorderWidth();
    R = R - 2 - GetBorderWidth();
  }
  if (AnyBevel) {
    L += BW;
    T += BW;
    R -= BW;
    B -= BW;
  }
  TColor BarColor = Collaps_ ? Cap->GetCloseColor() : Cap->GetColor();
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(BarColor);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(BarColor);
  bool ThemedBar = Themed();
  // An XP caption without an active theme is painted like a plain one: a gradient if a second
  // colour is set, else one flat colour, which differs between the open and the collapsed state.
  // The remaining shade types go to DrawCaptionBackground.
  if (Cap->GetShadeType() == stNormal || (Cap->GetShadeType() == stXPCaption && !ThemedBar)) {
    TRect Band = Top ? Rect(L, T, R, T + CapH - 2 * BW) : Rect(L, T, L + CapH - 2 * BW, B - (BorderShadow_ ? 3 : 0));
    if (Cap->GetColorTo() != clNone)
      PaintPanelGradient(C, Cap->GetColor(), Cap->GetColorTo(), Cap->GetGradientDirection() == gdHorizontal, Band, 64);
    else
      C->Rectangle(Band);
  } else {
    DrawCaptionBackground(C, Top ? Rect(L, T, R, T + CapH - 2 * BW) : Rect(L, T, L + CapH - 2 * BW, B));
  }

  // Placement: 0 top bar with buttons right, 1 top bar left, 2 left bar top end, 3 left bar bottom end.
  int Place = Top ? (Right ? 0 : 1) : (Right ? 2 : 3);
  // Draws a glyph at the button end of the bar. MovesEdge lets the close glyph push the edge on,
  // so that the min/max button lands beside it; the min/max glyph leaves the edge alone, since the
  // text makes room by the button count.
  auto DrawGlyph = [&](TBitmap* G, bool MovesEdge) {
    int w = G->GetWidth(), h = G->GetHeight();
    G->SetTransparent(true);
    switch (Place) {
      case 0: C->Draw(R - w, T + 2, G); if (MovesEdge) R -= w; break;
      case 1: C->Draw(L, T + 2, G); if (MovesEdge) L += w; break;
      case 2: C->Draw(L + 2, T, G); if (MovesEdge) T += h; break;
      default: C->Draw(L + 2, B - h, G); if (MovesEdge) B -= h; break;
    }
  };
  auto Line = [&](int X1, int Y1, int X2, int Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  // A 14 x 14 window part of the themed bar. There is no window theme to draw it with here, so
  // it takes the classic caption-button look rather than staying blank while it takes clicks.
  auto ThemedPart = [&](int Part) {
    TRect PR;
    switch (Place) {
      case 0: PR = Rect(R - 16, T + 4, R - 2, T + 18); break;
      case 1: PR = Rect(L + 2, T + 4, L + 16, T + 18); break;
      case 2: PR = Rect(L + 4, T + 2, L + 18, T + 16); break;
      default: PR = Rect(L + 4, B - 16, L + 18, B - 2); break;
    }
    // The theme is tried first, and the classic frame is drawn only when that reports failure.
    // Part 18 then becomes a close button, 17 a maximize button and anything else a minimize
    // button.
    HTHEME Theme = OpenThemeData(this, "WINDOW");
    bool Drawn = DrawThemeBackground(Theme, C, Part, 1, PR, nullptr);
    CloseThemeData(Theme);
    if (!Drawn)
      DrawFrameControl(C, PR, DFC_CAPTION,
                       Part == 18 ? DFCS_CAPTIONCLOSE : Part == 17 ? DFCS_CAPTIONMAX : DFCS_CAPTIONMIN);
  };
  if (Cap->GetCloseButton()) {
    if (ThemedBar) {
      ThemedPart(18);
      // The edge moves by the width of the part, so the next one joins it: with the right edge at
      // 200 the close button covers 184 to 198 and the min/max button 170 to 184.
      switch (Place) {
        case 0: R -= 14; break;
        case 1: L += 14; break;
        case 2: T += 14; break;
        default: B -= 14; break;
      }
    } else if (Cap->GetCloseMinGlyph()->GetEmpty() || Cap->GetCloseMaxGlyph()->GetEmpty()) {
      // The drawn cross stands in unless both close glyphs are set, because the open and the
      // collapsed state use one each. The hover colour counts only while the mouse is on the
      // button and only if it is set.
      TColor PenCol = (HoverClose_ && Cap->GetCloseButtonHoverColor() != clNone) ? Cap->GetCloseButtonHoverColor()
                                                                                  : Cap->GetCloseButtonColor();
      C->GetPen()->SetColor(PenCol);
      C->GetPen()->SetWidth(2);
      switch (Place) {
        // The edge moves by 12, the width ButtonSize gives without glyphs, so the clickable area
        // of the next button stays in line with its picture.
        case 0: Line(R - 10, T + 4, R - 4, T + 10); Line(R - 4, T + 4, R - 10, T + 10); R -= 12; break;
        case 1: Line(L + 4, T + 4, L + 10, T + 10); Line(L + 4, T + 10, L + 10, T + 4); L += 12; break;
        case 2: Line(L + 4, T + 4, L + 10, T + 10); Line(L + 10, T + 4, L + 4, T + 10); T += 12; break;
        default: Line(L + 4, B - 4, L + 10, B - 10); Line(L + 4, B - 10, L + 10, B - 4); B -= 12; break;
      }
      C->GetPen()->SetWidth(1);
    } else {
      DrawGlyph(Collaps_ ? Cap->GetCloseMinGlyph() : Cap->GetCloseMaxGlyph(), true);
    }
  }
  if (Cap->GetMinMaxButton() && ThemedBar) {
    ThemedPart(Collaps_ ? 17 : 15);
  } else if (Cap->GetMinMaxButton()) {
    TBitmap* G = Collaps_ ? Cap->GetMaxGlyph() : Cap->GetMinGlyph();
    if (G->GetEmpty()) {
      TColor Col = (HoverMinMax_ && Cap->GetMinMaxButtonHoverColor() != clNone) ? Cap->GetMinMaxButtonHoverColor()
                                                                                : Cap->GetMinMaxButtonColor();
      C->GetPen()->SetWidth(1);
      C->GetPen()->SetColor(Col);
      C->GetBrush()->SetStyle(bsSolid);
      C->GetBrush()->SetColor(Col);
      // Each row holds the three corners of a triangle as x and y pairs, relative to the button
      // end of the bar; the row is chosen by Place. With the right edge at 188 and the top at 0, a
      // collapsed panel gets 178,5 then 184,5 then 181,8, which points down. Vertical bars use the
      // rows that point sideways.
      static const int Down[4][6] = {{-10, 5, -4, 5, -7, 8}, {4, 5, 10, 5, 7, 8}, {5, 10, 5, 4, 8, 7}, {5, -4, 5, -10, 8, -7}};
      static const int Up[4][6] = {{-10, 8, -4, 8, -7, 5}, {4, 8, 10, 8, 7, 5}, {8, 10, 8, 4, 5, 7}, {8, -4, 8, -10, 5, -7}};
      const int* P = Collaps_ ? Down[Place] : Up[Place];
      int BaseX = Place == 0 ? R : L;
      int BaseY = Place == 3 ? B : T;
      TPoint Tri[3] = {{BaseX + P[0], BaseY + P[1]}, {BaseX + P[2], BaseY + P[3]}, {BaseX + P[4], BaseY + P[5]}};
      C->Polygon(Tri, 3);
    } else {
      DrawGlyph(G, false);
    }
  }

  // Text.
  int Buttons = (Cap->GetCloseButton() ? 1 : 0) + (Cap->GetMinMaxButton() ? 1 : 0);
  C->GetFont()->Assign(Cap->GetFont());
  if (Top) {
    if (Right)
      R -= 20 * Buttons;
    else
      L += 20 * Buttons;
    TRect TR = Rect(L + Cap->GetIndent(), T + Cap->GetTopIndent(), R, T + CapH);
    RunHtml(C, Cap->GetText(), TR, Images_, 0, 0, CaptionHover_, ShadowOffset_, false, false, Hover_, false,
            URLColor_, HoverColor_, HoverFontColor_, ShadowColor_, Cache_.get(), PictureContainer_, LineSpacing_);
  } else {
    if (Right)
      T += 20 * Buttons;
    else
      B -= 20 * Buttons;
    C->GetBrush()->SetStyle(bsClear);
    SetBkMode(C, TRANSPARENT);
    // The angle is in tenths of a degree, so the text runs upwards from the bottom end. It is put
    // back to 0 afterwards because the canvas font is used again. A vertical caption is written as
    // plain text without the HTML engine, which is why AnchorAt finds no anchors in it.
    C->GetFont()->SetOrientation(900);
    int Saved = SaveDC(C);
    IntersectClipRect(C, L + Cap->GetTopIndent(), T, L + CapH, B - Cap->GetIndent());
    int TH = C->TextHeight("Wg");
    // Centres the line across the bar: with a bar of 20, no indent and text 14 high it starts 3
    // pixels in. Text thicker than the bar starts at the indent instead of before it.
    int X = L + Cap->GetTopIndent() + std::max(0, (CapH - Cap->GetTopIndent() - TH) / 2);
    C->TextOut(X, B - Cap->GetIndent(), Cap->GetText());
    RestoreDC(C, Saved);
    C->GetFont()->SetOrientation(0);
  }
}

void TCustomAdvPanel::PaintStatusBar(TCanvas* C) {
  TPanelStatusBar* SB = StatusBar_.get();
  int W = GetWidth(), H = GetHeight(), SBH = SB->GetHeight();
  bool Top = Caption_->GetPosition() == cpTop;
  // The bar keeps one pixel of the panel free on its outer sides. With the caption at the left the
  // status bar stands upright at the right, and its height is then its width.
  TRect R = Top ? Rect(1, H - SBH - 1, W - 1, H - 1) : Rect(W - SBH - 1, 1, W - 1, H - 1);
  C->GetPen()->SetWidth(1);
  C->GetBrush()->SetStyle(bsSolid);
  // Without a first colour no background is painted and the panel shows through, even if a second
  // colour is set.
  if (SB->GetColor() != clNone && SB->GetColorTo() != clNone) {
    PaintPanelGradient(C, SB->GetColor(), SB->GetColorTo(), SB->GetGradientDirection() == gdHorizontal, R, 40);
  } else if (SB->GetColor() != clNone) {
    C->GetPen()->SetColor(SB->GetColor());
    C->GetBrush()->SetColor(SB->GetColor());
    C->Rectangle(R);
  }
  // The image is drawn before the text and takes its room from R, so the text starts behind it.
  if (SB->GetImageIndex() >= 0 && Images_) {
    if (Top) {
      Images_->Draw(C, R.Left + 1, R.Top + 2, SB->GetImageIndex(), true);
      R.Left += Images_->GetWidth() + 2;
    } else {
      // The image sits at the lower end of the upright bar, where the size grip is too. While the
      // grip is shown the image keeps 12 pixels from the bottom instead of 1, and the text below
      // likewise 16 instead of 2.
      int Y = (!Collaps_ && CanSize_) ? R.Bottom - Images_->GetHeight() - 12 : R.Bottom - Images_->GetHeight() - 1;
      Images_->Draw(C, R.Left + 2, Y, SB->GetImageIndex(), true);
      R.Bottom -= Images_->GetHeight() + 2;
    }
  }
  C->GetFont()->Assign(SB->GetFont());
  if (Top) {
    R.Left += 2;
    // The status text shares the caption's hover index but works on a copy, so drawing it cannot
    // change the caption's state.
    Integer Hover = CaptionHover_;
    RunHtml(C, SB->GetText(), R, Images_, 0, 0, Hover, ShadowOffset_, false, false, Hover_, false, URLColor_,
            HoverColor_, HoverFontColor_, ShadowColor_, Cache_.get(), PictureContainer_, LineSpacing_);
    R.Left -= 2;
  } else {
    C->GetBrush()->SetStyle(bsClear);
    SetBkMode(C, TRANSPARENT);
    C->GetFont()->SetOrientation(900);
    C->TextOut(R.Left + 2, (!Collaps_ && CanSize_) ? R.Bottom - 16 : R.Bottom - 2, SB->GetText());
    C->GetFont()->SetOrientation(0);
  }
  if (SB->GetBorderStyle() != bsNone && SB->GetBorderColor() != clNone) {
    C->GetPen()->SetColor(SB->GetBorderColor());
    C->GetBrush()->SetStyle(bsClear);
    if (Top)
      C->Rectangle(0, R.Top, R.Right + 1, R.Bottom + 1);
    else
      C->Rectangle(R.Left, R.Top, R.Right + 1, H);
    C->GetBrush()->SetStyle(bsSolid);
  }
  if (SB->GetBevelInner()) {
    // Draws a connected line through the points in turn. The list must hold at least one, because
    // the first is read without a test.
    auto Line = [&](TColor Col, std::initializer_list<TPoint> Pts) {
      C->GetPen()->SetColor(Col);
      auto It = Pts.begin();
      C->MoveTo(It->X, It->Y);
      for (++It; It != Pts.end(); ++It) C->LineTo(It->X, It->Y);
    };
    if (Top) {
      // Grey above and to the left with white below and to the right makes the bar look sunken.
      Line(clGray, {{0, R.Bottom - 1}, {0, R.Top}, {R.Right, R.Top}});
      Line(clWhite, {{0, R.Bottom - 1}, {R.Right - 1, R.Bottom - 1}, {R.Right - 1, R.Top}});
    } else {
      Line(clGray, {{R.Left, H}, {R.Left, R.Top}, {R.Right - 1, R.Top}});
      Line(clWhite, {{R.Left, H}, {R.Right - 1, H}, {R.Right - 1, R.Top}});
    }
  }
}

void TCustomAdvPanel::PaintSizeGrip(TCanvas* C) {
  TRect CR = GetClientRect();
  int BW = GetBevelWidth();
  if (GetBevelOuter() != bvNone || GetBevelInner() != bvNone) CR = Inflated(CR, -2 * BW);
  int R = CR.Right, B = CR.Bottom;
  // Moves the grip inwards so that it stays clear of the shadow lines.
  if (BorderShadow_) {
    R -= 4;
    B -= 4;
  }
  auto Line = [&](int X1, int Y1, int X2, int Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  C->GetPen()->SetColor(clGray);
  C->GetPen()->SetWidth(2);
  // Three grey diagonals of two pixels each, with a white one beside each drawn afterwards, give
  // the ridges. With the corner at 100,100 the longest grey line runs from 100,89 to 89,100 and
  // its white one from 100,88 to 88,100.
  Line(R, B - 11, R - 11, B);
  Line(R, B - 6, R - 7, B);
  Line(R, B - 3, R - 3, B);
  C->GetPen()->SetColor(clWhite);
  C->GetPen()->SetWidth(1);
  Line(R, B - 12, R - 12, B);
  Line(R, B - 8, R - 8, B);
  Line(R, B - 4, R - 4, B);
}

// DrawCaptionShade and DrawCaptionBackground live in AdvPanelShade.cpp.

// ---- Caption buttons ----

int TCustomAdvPanel::ButtonSize(bool ForMove) const {
  // Later tests override earlier ones: 12 without glyphs, then the close glyph, then the min/max
  // glyph, then 16 for the themed look. One width serves both buttons, so close glyphs of 14 with
  // min/max glyphs of 16 give 16. A pair counts only when both its glyphs are set.
  int w = 12;
  if (!Caption_->GetCloseMinGlyph()->GetEmpty() && !Caption_->GetCloseMaxGlyph()->GetEmpty())
    w = Caption_->GetCloseMinGlyph()->GetWidth();
  if (!Caption_->GetMinGlyph()->GetEmpty() && !Caption_->GetMaxGlyph()->GetEmpty())
    w = ForMove ? Caption_->GetMinGlyph()->GetWidth() : Caption_->GetMaxGlyph()->GetWidth();
  if (Themed()) w = 16;
  return w;
}

namespace {

// Place is numbered as in PaintCaption. The area is a square two pixels in from the corner: in a
// client 200 wide with a width of 12, place 0 covers 186 to 198. Places 1 and 2 share the top left
// corner.
TRect ButtonArea(TRect CR, int Place, int w) {
  int L = CR.Left, T = CR.Top, R = CR.Right, B = CR.Bottom;
  switch (Place) {
    case 0: return Rect(R - 2 - w, T + 2, R - 2, T + 2 + w);
    case 1:
    case 2: return Rect(L + 2, T + 2, L + 2 + w, T + 2 + w);
    default: return Rect(L + 2, B - 2 - w, L + 2 + w, B - 2);
  }
}

// The client rectangle after the close button took its share.
TRect AfterClose(TRect CR, int Place, int w) {
  switch (Place) {
    case 0: CR.Right -= w; break;
    case 1: CR.Left += w; break;
    case 2: CR.Top += w; break;
    default: CR.Bottom -= w; break;
  }
  return CR;
}

}  // namespace

TRect TCustomAdvPanel::CloseButtonRect() const {
  if (!Caption_->GetCloseButton()) return {};
  bool Top = Caption_->GetPosition() == cpTop, Right = Caption_->GetButtonPosition() == cbpRight;
  return ButtonArea(GetClientRect(), Top ? (Right ? 0 : 1) : (Right ? 2 : 3), ButtonSize(false));
}

TRect TCustomAdvPanel::MinMaxButtonRect() const {
  if (!Caption_->GetMinMaxButton()) return {};
  bool Top = Caption_->GetPosition() == cpTop, Right = Caption_->GetButtonPosition() == cbpRight;
  int Place = Top ? (Right ? 0 : 1) : (Right ? 2 : 3);
  int w = ButtonSize(false);
  TRect CR = GetClientRect();
  // The close button is always the outer one. Taking off its width puts this button right beside
  // it: 174 to 186 where the close button covers 186 to 198.
  if (Caption_->GetCloseButton()) CR = AfterClose(CR, Place, w);
  return ButtonArea(CR, Place, w);
}

TRect TCustomAdvPanel::CaptionArea() const {
  bool Top = Caption_->GetPosition() == cpTop, Right = Caption_->GetButtonPosition() == cbpRight;
  int Place = Top ? (Right ? 0 : 1) : (Right ? 2 : 3);
  TRect CR = GetClientRect();
  // The close button's width is taken off, but the min/max button still lies inside this area.
  // MouseUp therefore has to remember that a button was hit, or one click would toggle twice.
  if (Caption_->GetCloseButton()) CR = AfterClose(CR, Place, ButtonSize(false));
  int CapH = Caption_->GetHeight();
  return Top ? Rect(CR.Left, CR.Top, CR.Right - 2, CR.Top + CapH) : Rect(CR.Left, CR.Top, CR.Left + CapH, CR.Bottom);
}

// ---- Anchors ----

std::string TCustomAdvPanel::AnchorAt(int X, int Y, TRect& HoverRect) {
  // Builds the text rectangle again from bevel, shadow, border and indent, then lets the engine
  // look for an anchor at the point. A change to where Paint puts the text needs its counterpart
  // here, or links answer beside the place where they show.
  TRect R = GetClientRect();
  int BW = GetBevelWidth();
  if (GetBevelOuter() != bvNone || GetBevelInner() != bvNone) R = Inflated(R, -BW);
  if (BorderShadow_) {
    R.Right -= 2;
    R.Bottom -= 2;
  }
  R = Inflated(R, -GetBorderWidth());
  R.Left += Indent_;
  R.Top += TopIndent_;
  // A canvas of its own serves for measuring, so the panel's canvas and its font are left alone.
  TCanvas C;
  C.GetFont()->Assign(GetFont());
  int YS = 0;
  if (TextVAlign_ != tvaTop) YS = MeasureHeight(&C, GetText(), R);
  auto VAlign = [&](TRect& Q) {
    if (TextVAlign_ != tvaTop && Q.Bottom - Q.Top > YS) {
      if (TextVAlign_ == tvaCenter)
        Q.Top += (Q.Bottom - Q.Top - YS) / 2;
      else
        Q.Top = Q.Bottom - YS;
    }
  };
  bool Top = Caption_->GetPosition() == cpTop;
  int CapH = Caption_->GetHeight();
  THtmlResult Res;
  if (Caption_->GetVisible() && (Top ? Y < CapH : X < CapH)) {
    // A vertical caption is drawn as plain text and so holds no anchors.
    if (!Top) return {};
    R.Bottom = R.Top + CapH;
    VAlign(R);
    R.Left += Caption_->GetIndent();
    R.Top += Caption_->GetTopIndent();
    C.GetFont()->Assign(Caption_->GetFont());
    Res = RunHtml(&C, Caption_->GetText(), R, Images_, X, Y, CaptionHover_, 2, true, false, false, true, URLColor_,
                  clBlue, clRed, clGray, Cache_.get(), PictureContainer_, LineSpacing_);
  } else {
    if (Caption_->GetVisible()) {
      if (Top)
        R.Top += CapH;
      else
        R.Left += CapH;
    }
    VAlign(R);
    C.GetFont()->Assign(GetFont());
    // The hover index is passed as the field itself, so this hit test also updates the state that
    // MouseMove compares and the next painting uses.
    Res = RunHtml(&C, GetText(), R, Images_, X, Y, BodyHover_, 2, true, false, false, true, URLColor_, clBlue,
                  clRed, clGray, Cache_.get(), PictureContainer_, LineSpacing_);
  }
  // On a miss the caller's rectangle keeps its value.
  if (Res.Hit) HoverRect = Res.HoverRect;
  return Res.Anchor;
}

void TCustomAdvPanel::InvalidateHover(TRect R) {
  // Without hover colours there is nothing to redraw, and a panel without a window has nothing to
  // invalidate.
  if (Hover_ && HandleAllocated()) InvalidateRect(GetHandle(), &R, true);
}

void TCustomAdvPanel::EnterAnchor(const std::string& Anchor) {
  // A hint for another anchor may still be showing; it is cancelled before the new anchor takes
  // over. The handler comes last because it may free the panel, so the caller has to check its
  // watch before going on.
  if (AnchorHint_ && Application) Application->CancelHint();
  SetCursor(crHandPoint);
  if (OnAnchorEnter) OnAnchorEnter(this, Anchor);
}

// A user's handler may free the panel (or its form): nothing of it is read after that.
void TCustomAdvPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone()) return;
  TRect HR;
  std::string Anchor = AnchorAt(X, Y, HR);
  if (Anchor.empty()) return;
  // Only web and mail links go to the link opener; any other anchor (a file, a script, a local
  // name) is the program's business, since opening whatever the text names would be unsafe.
  if (IsOpenableLink(Anchor)) {
    // Links opened here do not raise OnAnchorClick; the handler gets only the other anchors.
    ShellOpenLink(Anchor);
  } else if (OnAnchorClick) {
    OnAnchorClick(this, Anchor);
  }
}

void TCustomAdvPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomPanel::MouseMove(Shift, X, Y);
  if (Watch.Gone()) return;
  TRect HR;
  // This must run before the hover fields are compared below, since the hit test writes the new
  // index into BodyHover_ or CaptionHover_.
  std::string Anchor = AnchorAt(X, Y, HR);
  if (Caption_->GetVisible() && !InState(csDesigning)) {
    bool Changed = false;
    // A button's hover state is followed only if a hover colour is set. Both buttons share
    // Changed, so moving from one to the other asks for one repaint, and moving within a button
    // asks for none.
    if (Caption_->GetCloseButtonHoverColor() != clNone) {
      bool V = Caption_->GetCloseButton() && PtIn(CloseButtonRect(), X, Y);
      Changed |= V != HoverClose_;
      HoverClose_ = V;
    }
    if (Caption_->GetMinMaxButtonHoverColor() != clNone) {
      bool V = Caption_->GetMinMaxButton() && PtIn(MinMaxButtonRect(), X, Y);
      Changed |= V != HoverMinMax_;
      HoverMinMax_ = V;
    }
    if (Changed) Invalidate();
  }
  // Cleared on every mouse move. WM_NCHITTEST calls this method and sets the flag only afterwards;
  // the other way round the flag would be lost.
  MoveFlag_ = false;
  bool Top = Caption_->GetPosition() == cpTop;
  bool InCaption = Caption_->GetVisible() && (Top ? Y < Caption_->GetHeight() : X < Caption_->GetHeight());
  // References to the caption's or the body's pair of fields, so the code below serves both and
  // writes back to the right one.
  Integer& Hover = InCaption ? CaptionHover_ : BodyHover_;
  TRect& HoverRect = InCaption ? CaptionHoverRect_ : BodyHoverRect_;
  if (InCaption) {
    // Passing from one area to the other drops the hover in the area left behind, because the hit
    // test only looks at the area the mouse is in now.
    if (BodyHover_ != -1) {
      BodyHover_ = PrevBodyHover_ = -1;
      InvalidateHover(BodyHoverRect_);
    }
  } else if (CaptionHover_ != -1) {
    CaptionHover_ = -1;
    InvalidateHover(CaptionHoverRect_);
  }
  if (!Anchor.empty()) {
    // The text alone does not tell anchors apart, since two links may have the same target. A
    // different rectangle or index also counts as a new one.
    bool NewAnchor = Anchor != LastAnchor_ || HR != HoverRect || (InCaption ? Hover == -1 : Hover != PrevBodyHover_);
    if (NewAnchor) {
      if (!LastAnchor_.empty()) InvalidateHover(InCaption ? HoverRect : Inflated(HoverRect, 1));
      InvalidateHover(HR);
    }
    // Keeps OnAnchorEnter from firing on each move within one anchor: it fires when the normal
    // cursor is still set or when the anchor's text has changed.
    if (GetCursor() == StoredCursor_ || Anchor != LastAnchor_) {
      EnterAnchor(Anchor);
      if (Watch.Gone()) return;
      InvalidateHover(HR);
    }
    LastAnchor_ = Anchor;
    HoverRect = HR;
    if (!InCaption) PrevBodyHover_ = BodyHover_;
  } else if (GetCursor() == crHandPoint) {
    // The hand cursor marks that an anchor had been entered. Putting the stored cursor back, when
    // that is not itself the hand, makes this branch run once for each time an anchor is left.
    SetCursor(StoredCursor_);
    if (OnAnchorExit) OnAnchorExit(this, "");
    if (Watch.Gone()) return;
    Hover = -1;
    InvalidateHover(InCaption ? HoverRect : Inflated(HoverRect, 1));
  }
}

void TCustomAdvPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Watch.Gone() || InState(csDesigning) || !Caption_->GetVisible()) return;
  // With GetMinMaxCaption set, a click on the bar toggles the panel. A button that was hit clears
  // this, so that its own action is not followed by a second toggle further down.
  bool Toggle = Caption_->GetMinMaxCaption();
  if (Caption_->GetCloseButton() && PtIn(CloseButtonRect(), X, Y)) {
    // The panel is hidden before the handler runs, so OnClose sees it closed. The group hears of
    // it only afterwards, and only if the handler left the panel alive.
    SetVisible(false);
    if (OnClose) OnClose(this);
    if (Watch.Gone()) return;
    NotifyGroup();
    if (FreeOnClose_ && HandleAllocated()) {
      // Destroyed once this mouse message is fully handled.
      PostMessage(GetHandle(), CM_RELEASE);
      return;
    }
    Toggle = false;
  }
  if (Caption_->GetMinMaxButton() && PtIn(MinMaxButtonRect(), X, Y)) {
    Toggle = false;
    SetCollaps(!Collaps_);
    if (Watch.Gone()) return;
  }
  if (PtIn(CaptionArea(), X, Y)) {
    // Collapsing runs handlers and a message loop, either of which may free the panel, so the
    // watch is asked before OnCaptionClick is read.
    if (Toggle) SetCollaps(!Collaps_);
    if (Watch.Gone()) return;
    if (OnCaptionClick) OnCaptionClick(this);
  }
}

void TCustomAdvPanel::MouseLeaveHandling() {
  if (BodyHover_ >= 0) {
    BodyHover_ = -1;
    InvalidateHover(Inflated(BodyHoverRect_, 1));
  }
  if (CaptionHover_ >= 0) {
    CaptionHover_ = -1;
    InvalidateHover(Inflated(CaptionHoverRect_, 1));
  }
  TComponentWatch Watch(this);
  if (OnMouseLeave) OnMouseLeave(this);
  if (Watch.Gone()) return;
  // The buttons are repainted only if one of them was shown as hovered; otherwise leaving the
  // panel costs no full repaint.
  if (HoverClose_ || HoverMinMax_) {
    HoverClose_ = HoverMinMax_ = false;
    Invalidate();
  }
}

// ---- Collapse, auto size ----

void TCustomAdvPanel::SetCollaps(bool V) {
  TComponentWatch Watch(this);
  if (Collaps_ && !V && OnMaximize) OnMaximize(this);
  if (!Collaps_ && V && OnMinimize) OnMinimize(this);
  // The steps below let messages through, so another click can arrive in the middle of an
  // animation. Such a call changes nothing and returns here, though its OnMaximize or OnMinimize
  // has already run.
  if (Watch.Gone() || Animating_) return;
  if (V != Collaps_) {
    Animating_ = true;
    // The new state is set before the first step, so the painting between steps shows the caption
    // as it will be at the end. While loading, only this state changes and the size stays as
    // stored.
    Collaps_ = V;
    bool Loading = InState(csLoading);
    if (!Loading) {
      bool Top = Caption_->GetPosition() == cpTop;
      int CapH = Caption_->GetHeight();
      int SBH = StatusBar_->GetVisible() ? StatusBar_->GetHeight() : 0;
      auto Extent = [&] { return Top ? GetHeight() : GetWidth(); };
      // Calls the base directly, so the panel's own setters do not take an intermediate size for
      // the one to return to.
      auto SetExtent = [&](int E) {
        if (Top)
          TCustomPanel::SetHeight(E);
        else
          TCustomPanel::SetWidth(E);
      };
      // The messages handed out between steps run in a nested loop: a form released meanwhile
      // is freed once the outermost loop is over. One freed outright (a handler's delete) ends
      // the animation without touching the panel again.
      auto Step = [&](int Delta) {
        TNestedLoop Loop;
        for (int i = 0; i < CollapsSteps_; ++i) {
          // Each step changes the size, lets messages through so that it becomes visible, and then
          // has the group arrange itself. On false the panel is gone, and the caller must return
          // without touching a member.
          SetExtent(Extent() + Delta);
          if (Application) Application->ProcessMessages();
          if (Watch.Gone()) return false;
          NotifyGroup();
          if (CollapsDelay_ > 0) Sleep(static_cast<DWORD>(CollapsDelay_));
        }
        return true;
      };
      if (V) {
        // Size and colour are noted before the first step changes them; expanding goes back to
        // both.
        FullHeight_ = Extent();
        if (AutoHideChildren_)
          for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->SetVisible(false);
        SavedColor_ = GetColor();
        if (CollapsSteps_ > 0) {
          SetColor(CollapsColor_);
          // Whole division leaves a remainder that SetExtent settles at the end. From 200 down to
          // a caption of 20, with no border or status bar, 7 steps of 25 reach 25, and the last
          // call sets 18.
          int S = Top ? (GetHeight() - CapH - SBH - 2 * GetBorderWidth()) / CollapsSteps_
                      : (GetWidth() - CapH - SBH) / CollapsSteps_;
          if (!Step(-S)) return;
        }
        SetExtent(Top ? CapH + SBH - 2 : CapH + SBH);
      } else {
        if (CollapsSteps_ > 0) {
          SetColor(SavedColor_);
          // The same division upwards: from 18 with 10 steps of 18 the panel reaches 198, and the
          // call below sets the full 200.
          if (!Step((FullHeight_ - CapH - SBH) / CollapsSteps_)) return;
        }
        SetExtent(FullHeight_);
        if (AutoHideChildren_)
          for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->SetVisible(true);
      }
      NotifyGroup();
    }
    Animating_ = false;
  }
  // This and the event also run when the value did not change.
  CollapsChanged();
  if (OnEndCollapsExpand) OnEndCollapsExpand(this);
}

void TCustomAdvPanel::UpdateAutoSize() {
  if (!AutoSize_->GetEnabled() || InState(csLoading)) return;
  int BW = GetBevelWidth(), BWd = GetBorderWidth();
  bool CapVis = Caption_->GetVisible(), SBVis = StatusBar_->GetVisible();
  int CapH = CapVis ? Caption_->GetHeight() : 0;
  int SBH = SBVis ? StatusBar_->GetHeight() : 0;
  // A direction that may grow is measured against a very large limit, one that may not against the
  // present size less the bevels. With only the height automatic the text therefore wraps at the
  // present width and gives the height it needs.
  TRect R = Rect(0, 0, 65535, 65535);
  if (!AutoSize_->Width) R.Right = GetWidth() - 2 * BW;
  if (!AutoSize_->Height) R.Bottom = GetHeight() - 2 * BW;
  TCanvas C;
  C.GetFont()->Assign(GetFont());
  Integer Hover = -1;
  THtmlResult Res = RunHtml(&C, GetText(), R, Images_, 0, 0, Hover, ShadowOffset_, true, true, false, true,
                            URLColor_, HoverColor_, HoverFontColor_, ShadowColor_, Cache_.get(), PictureContainer_,
                            LineSpacing_);
  // Text of 100 by 30 with a bevel of 1, no border or indents, a caption of 20 and no status bar
  // gives 102 by 52 with the caption at the top. With the caption at the left the bar adds to the
  // width instead: 122 by 32.
  int XS = Res.XS + 2 * BWd, YS = Res.YS + 2 * BWd;
  bool Top = Caption_->GetPosition() == cpTop;
  if (AutoSize_->Width) SetWidth(Top ? XS + 2 * BW + Indent_ : XS + 2 * BW + Indent_ + CapH + SBH);
  if (AutoSize_->Height) {
    if (Top)
      SetHeight(YS + 2 * BW + TopIndent_ + CapH + SBH + (CapVis && SBVis ? 2 * BWd : 0));
    else
      SetHeight(YS + 2 * BW + TopIndent_);
  }
  NotifyGroup();
}

// ---- Messages ----

void TCustomAdvPanel::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      GetCanvas()->GetBrush()->SetColor(clWhite);
      break;
    case WM_SIZE:
      TCustomPanel::WndProc(M);
      // The base goes first so that the new width is known. The shade is drawn again only when its
      // bitmap no longer has that width, so a change of height alone does not cost a redraw.
      if (ShadeBitmap_->GetWidth() != GetWidth()) DrawCaptionShade();
      return;
    case WM_DESTROY:
      TCustomPanel::WndProc(M);
      // The destructor lets Position_ go before the window is destroyed, so it can be null here.
      if (Position_ && Position_->Save) {
        try {
          Position_->SavePosition();
        } catch (const Exception&) {
          // A store that cannot be written must not break the window's destruction.
        }
      }
      return;
    case CM_RELEASE:
      // A loop below this message (a modal form, a menu, a drag) may still use the panel.
      if (DeferReleaseInLoops(this)) return;
      // Nothing of the panel may be read after this, not even by the base handler, hence the
      // return straight away.
      delete this;
      return;
    case CM_MOUSEENTER:
      MouseInControl_ = true;
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      MouseInControl_ = false;
      MouseLeaveHandling();
      return;
    case WM_LBUTTONDBLCLK: {
      TComponentWatch Watch(this);
      TCustomPanel::WndProc(M);
      if (Watch.Gone()) return;
      // The coordinates are read as signed values. The area tested is the full bar, not shortened
      // by the close button as in CaptionArea.
      int X = GetXLParam(M.LParam), Y = GetYLParam(M.LParam);
      TRect CR = GetClientRect();
      int CapH = Caption_->GetHeight();
      TRect Area = Caption_->GetPosition() == cpTop ? Rect(CR.Left, CR.Top, CR.Right - 2, CR.Top + CapH)
                                                    : Rect(CR.Left, CR.Top, CR.Left + CapH, CR.Bottom);
      if (Caption_->GetVisible() && PtIn(Area, X, Y) && OnCaptionDBlClick) OnCaptionDBlClick(this);
      return;
    }
    case CM_HINTSHOW: {
      auto* Info = reinterpret_cast<THintInfo*>(M.LParam);
      TRect HR;
      std::string Anchor;
      if (AnchorHint_ && Info) Anchor = AnchorAt(Info->CursorPos.X, Info->CursorPos.Y, HR);
      if (!Anchor.empty()) {
        TComponentWatch Watch(this);
        if (OnAnchorHint) OnAnchorHint(this, Anchor);
        if (Watch.Gone()) return;
        // Info is known to be set here, since otherwise Anchor would still be empty. The hint goes
        // 10 pixels to the right of the cursor and 10 above it, in screen coordinates.
        TPoint P = ClientToScreen(Info->CursorPos);
        Info->HintPos = {P.X + 10, P.Y - 10};
        Info->HintStr = Anchor;
      }
      M.Result = 0;
      return;
    }
    case WM_NCHITTEST: {
      // The base decides first, and only a plain client hit is turned into something else below.
      TCustomPanel::WndProc(M);
      if (InState(csDesigning)) return;
      TPoint P = ScreenToClient(LParamToPoint(M.LParam));
      bool Top = Caption_->GetPosition() == cpTop, Right = Caption_->GetButtonPosition() == cbpRight;
      int w = ButtonSize(true);
      int Buttons = (Caption_->GetCloseButton() ? 1 : 0) + (Caption_->GetMinMaxButton() ? 1 : 0);
      TRect CR = GetClientRect();
      // The buttons are taken out of the strip that moves the panel, so clicks on them stay client
      // clicks and reach MouseUp. Two buttons of 12 take 24 pixels from the end where they sit.
      if (Top && Right) CR.Right -= w * Buttons;
      if (Top && !Right) CR.Left += w * Buttons;
      if (!Top && Right) CR.Top += w * Buttons;
      if (!Top && !Right) CR.Bottom -= w * Buttons;
      int CapH = Caption_->GetHeight();
      bool InStrip = Top ? (P.Y < CapH && P.X > CR.Left && P.X < CR.Right)
                         : (P.X < CapH && P.Y > CR.Top && P.Y < CR.Bottom);
      if (Caption_->GetVisible() && InStrip && M.Result == HTCLIENT && CanMove_) {
        TRect HR;
        // Over a link in the caption the point remains client area, or the link could not be
        // clicked.
        if (AnchorAt(P.X, P.Y, HR).empty()) {
          // Once the point counts as a caption, ordinary mouse moves no longer arrive, so the
          // hover state is brought up to date by hand. It has to happen before MoveFlag_ is set,
          // because MouseMove clears it.
          MouseMove(TShiftState(), P.X, P.Y);
          M.Result = HTCAPTION;
          MoveFlag_ = true;
          SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
      }
      // The sizing corner is as large as the crossing of two scroll bars. A point already taken as
      // caption is no longer HTCLIENT, so moving wins over sizing where the two overlap.
      if (P.Y > GetHeight() - GetSystemMetrics(SM_CYHSCROLL) && P.X > GetWidth() - GetSystemMetrics(SM_CXVSCROLL) &&
          M.Result == HTCLIENT && CanSize_ && !Collaps_) {
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        M.Result = HTBOTTOMRIGHT;
      }
      return;
    }
    case WM_SETCURSOR:
      TCustomPanel::WndProc(M);
      // Comes after the base, which would otherwise set its own cursor over this one.
      if (MoveFlag_ && ShowMoveCursor_) ::SetCursor(crSizeAll);
      return;
    case WM_MOVING: {
      // The window has not moved yet when this message arrives, so this is where it stands now. A
      // fixed direction is put back to it in the proposed rectangle.
      StoredOrigin_ = ClientToScreen({0, 0});
      if (InState(csDesigning)) break;
      auto* R = reinterpret_cast<TRect*>(M.LParam);
      if (R && FixedLeft) {
        // The width is read before the left edge changes, so the rectangle is shifted and not
        // stretched.
        int W = R->Width();
        R->Left = StoredOrigin_.X;
        R->Right = R->Left + W;
      }
      if (R && FixedTop) {
        int H = R->Height();
        R->Top = StoredOrigin_.Y;
        R->Bottom = R->Top + H;
      }
      M.Result = 0;
      return;
    }
    case WM_SIZING: {
      if (InState(csDesigning)) break;
      auto* R = reinterpret_cast<TRect*>(M.LParam);
      if (R) {
        if (FixedWidth) R->Right = R->Left + StoredSize_.cx;
        if (FixedHeight) R->Bottom = R->Top + StoredSize_.cy;
        // Taken after the fixed sizes are put in, so expanding later returns to the size the
        // window really gets. WM_NCHITTEST offers sizing only on an open panel, so dragging the
        // corner cannot store a collapsed extent.
        FullHeight_ = Caption_->GetPosition() == cpTop ? R->Height() : R->Width();
        if (R->Width() != GetWidth()) DrawCaptionShade();
      }
      M.Result = 0;
      return;
    }
    case WM_EXITSIZEMOVE: {
      TComponentWatch Watch(this);
      // The watch covers both the base handling and the event, as either may free the panel before
      // the group is told.
      TCustomPanel::WndProc(M);
      if (Watch.Gone()) return;
      if (OnEndMoveSize) OnEndMoveSize(this);
      if (!Watch.Gone()) NotifyGroup();
      return;
    }
    default:
      break;
  }
  TCustomPanel::WndProc(M);
}
