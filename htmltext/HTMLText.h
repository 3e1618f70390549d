// THTMLStaticText: a window control showing mini-HTML text, with bevels and border, vertical
// alignment, automatic size, anchors for mouse and keyboard, blinking, picture animation and
// two small scroll arrows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "htmltext/MiniHtml.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"

// Declares a window control that holds a mini-HTML text with its look options and handles its
// painting, sizing, scrolling and anchors. Painting, measuring and hit testing share one private
// entry, Render, which takes a canvas, a rectangle, a point and anchor indices and reports through
// a TMiniHtmlOutput. Anchor indices, text size, scroll offset and blink phase are kept as members
// between calls and can be read through plain getters.
enum TAutoSizeType { asVertical, asHorizontal, asBoth };

namespace HTMLText {
enum TVAlignment { tvaTop, tvaCenter, tvaBottom };
}

using TAnchorClick = std::function<void(TObject* Sender, const std::string& Anchor)>;
using TOnNewSize = std::function<void(TObject* Sender, Integer NewWidth, Integer NewHeight)>;

// Top-left and bottom-right colours of a bevel: lowered is shadow over highlight.
void StaticTextBevelColors(TBevelCut Kind, TColor& TopLeft, TColor& BottomRight);

// The text list and the picture cache are held by unique_ptr and go with the control. The image
// list and the picture container are plain pointers that the members do not free.
class THTMLStaticText : public TCustomControl {
 public:
  explicit THTMLStaticText(TComponent* AOwner);
  ~THTMLStaticText() override;
  std::string ClassName() const override { return "THTMLStaticText"; }

  virtual std::string GetDisplayHTML() const;
  std::string GetPlainText() const;

  bool GetAutoScroll() const { return AutoScroll_; }
  void SetAutoScroll(bool V);
  TAutoSizeType GetAutoSizeType() const { return AutoSizeType_; }
  // Only stores the value: unlike SetAutoSizing it does not invalidate, so a new direction shows
  // nothing until something else causes a repaint.
  void SetAutoSizeType(TAutoSizeType V) { AutoSizeType_ = V; }
  bool GetAnchorHint() const { return AnchorHint_; }
  void SetAnchorHint(bool V) { AnchorHint_ = V; }
  bool GetAutoSizing() const { return AutoSizing_; }
  // Invalidates even when the value stays the same, as the other inline setters that repaint do.
  void SetAutoSizing(bool V) { AutoSizing_ = V; Invalidate(); }
  TBevelCut GetBevelInner() const { return BevelInner_; }
  void SetBevelInner(TBevelCut V) { BevelInner_ = V; Invalidate(); }
  TBevelCut GetBevelOuter() const { return BevelOuter_; }
  void SetBevelOuter(TBevelCut V) { BevelOuter_ = V; Invalidate(); }
  Integer GetBevelWidth() const { return BevelWidth_; }
  void SetBevelWidth(Integer V) { BevelWidth_ = V; Invalidate(); }
  Integer GetBorderWidth() const { return BorderWidth_; }
  void SetBorderWidth(Integer V) { BorderWidth_ = V; Invalidate(); }
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V) { BorderStyle_ = V; Invalidate(); }
  bool GetEnableBlink() const { return EnableBlink_; }
  void SetEnableBlink(bool V);
  bool GetEllipsis() const { return Ellipsis_; }
  void SetEllipsis(bool V);
  bool GetHover() const { return Hover_; }
  void SetHover(bool V);
  TColor GetHoverColor() const { return HoverColor_; }
  void SetHoverColor(TColor V) { HoverColor_ = V; }
  TColor GetHoverFontColor() const { return HoverFontColor_; }
  void SetHoverFontColor(TColor V) { HoverFontColor_ = V; }
  // Hands out the control's own list, not a copy: edits through it change the shown text, and the
  // caller must not delete it.
  TStrings* GetHTMLText() const { return HTMLText_.get(); }
  void SetHTMLText(TStrings* V);
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  bool GetMiniScroll() const { return MiniScroll_; }
  void SetMiniScroll(bool V);
  TPictureContainer* GetPictureContainer() const { return PictureContainer_; }
  void SetPictureContainer(TPictureContainer* V);
  TColor GetShadowColor() const { return ShadowColor_; }
  void SetShadowColor(TColor V) { ShadowColor_ = V; Invalidate(); }
  Integer GetShadowOffset() const { return ShadowOffset_; }
  void SetShadowOffset(Integer V) { ShadowOffset_ = V; Invalidate(); }
  TColor GetURLColor() const { return URLColor_; }
  void SetURLColor(TColor V);
  HTMLText::TVAlignment GetVAlignment() const { return VAlignment_; }
  void SetVAlignment(HTMLText::TVAlignment V);
  std::string GetVersion() const { return VersionNumberToText(0x01020000); }
  // Ignores its argument, so assigning a version has no effect on GetVersion.
  void SetVersion(const std::string&) {}

  // The events are empty until assigned, and calling an empty std::function throws, so test each
  // one before the call.
  TAnchorClick OnAnchorClick;
  TAnchorClick OnAnchorEnter;
  TAnchorClick OnAnchorExit;
  TAnchorClick OnAnchorKeypress;
  TOnNewSize OnNewSize;

  // Paints the whole control off screen and copies it to the window (Target: the paint
  // canvas; null: the window's device context).
  void DrawContent(bool WithFrame, TCanvas* Target = nullptr);
  // The anchor target under a client point; Hover gets the anchor's rectangle.
  std::string AnchorAt(int X, int Y, TRect& Hover);
  void ScrollTo(Integer Offset);

  // State the tests and the owner look at.
  bool GetBlinkPhase() const { return BlinkPhase_; }
  bool TimerRunning() const { return TimerId_ != 0; }
  Integer GetFocusAnchorIndex() const { return FocusAnchorIndex_; }
  Integer GetHoverAnchorIndex() const { return HoverAnchorIndex_; }
  Integer GetAnchorCount() const { return AnchorCount_; }
  std::string GetFocusAnchorHref() const { return FocusAnchorHref_; }
  Integer GetScrollOffset() const { return ScrollOffset_; }
  Integer GetLastTextWidth() const { return LastTextWidth_; }
  Integer GetLastTextHeight() const { return LastTextHeight_; }
  THTMLPictureCache* GetPictureCache() const { return PictureCache_.get(); }

  void WndProc(TMessage& Message) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Paint() override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char& Key) override;

 private:
  void HTMLTextChanged(TObject*);
  void StartOrStopTimer(bool Need);
  void Timer();
  void OpenOrClick(const std::string& Anchor, const TAnchorClick& Event);
  // The text rectangle as the hit test sees it.
  TRect TextRect() const;
  // AutoSizing: the text measured with all the room it may grow into, and the control sized to
  // it; true when a size changed. It is then placed, drawn and hit-tested in the control's area.
  bool SizeToText();
  // In the layout engine MeasureOnly skips the pass that places each line, while NoPaint keeps it
  // without drawing, so alignment counts in the hit test. The engine does not clear
  // Out.LinkUnderPoint at the start; pass a fresh Out, or an old target survives a miss.
  bool Render(TCanvas* C, TRect R, bool NoPaint, bool MeasureOnly, TPoint P, int Focus, int HoverIndex,
              TMiniHtmlOutput& Out, TCustomImageList* Images, TColor URL, TColor HoverBg, TColor HoverFg);
  TPoint MouseClientPos() const;

  bool AutoScroll_ = false;
  TAutoSizeType AutoSizeType_ = asVertical;
  bool AnchorHint_ = false;
  bool AutoSizing_ = false;
  TBevelCut BevelInner_ = bvNone, BevelOuter_ = bvNone;
  Integer BevelWidth_ = 1;
  Integer BorderWidth_ = 0;
  TBorderStyle BorderStyle_ = bsNone;
  bool EnableBlink_ = false;
  bool Ellipsis_ = false;
  bool Hover_ = false;
  // With clNone the engine leaves the brush or the font colour without a hover change; the
  // underline is still added.
  TColor HoverColor_ = clNone, HoverFontColor_ = clNone;
  std::unique_ptr<TStringList> HTMLText_;
  TCustomImageList* Images_ = nullptr;
  bool MiniScroll_ = false;
  TPictureContainer* PictureContainer_ = nullptr;
  TColor ShadowColor_ = clGray;
  // Added to both coordinates: with 1, a run at (10, 20) gets its shadow at (11, 21). A negative
  // value puts it up and to the left.
  Integer ShadowOffset_ = 1;
  TColor URLColor_ = clBlue;
  HTMLText::TVAlignment VAlignment_ = HTMLText::tvaTop;

  bool BlinkPhase_ = true;
  std::string LastAnchor_;
  TRect LastHoverRect_;
  std::unique_ptr<THTMLPictureCache> PictureCache_;
  // Zero means no timer is running; TimerRunning relies on that.
  UINT_PTR TimerId_ = 0;
  // The engine counts focus from 0, so the first anchor is 0 and -1 matches none.
  Integer FocusAnchorIndex_ = -1;
  // The engine compares its hover index after counting the anchor, so there the first anchor is 1,
  // not 0 as for focus. PointedLink uses the same base.
  Integer HoverAnchorIndex_ = -1;
  Integer LastHoverAnchorIndex_ = 0;
  std::string FocusAnchorHref_;
  // Unless it only measures, the engine stops at the bottom of its bounds, so its link count can
  // leave out anchors further down.
  Integer AnchorCount_ = 0;
  Integer TickCount_ = 0;
  Integer ScrollOffset_ = 0;
  bool ScrollUpShown_ = false, ScrollDownShown_ = false;
  bool MouseIsDown_ = false;
  Integer LastTextWidth_ = 0, LastTextHeight_ = 0;
};
