// TAdvToolButton: a windowless push button with per-state colours and gradients, optional
// rounded corners, per-state glyphs with a soft shadow when hot, a check style, exclusive
// groups, an optional drop-down part and colour presets.
#pragma once

#include <memory>
#include <string>

#include "controls/AdvStyleIF.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Controls.h"

#include "platform/framework/Buttons.h"

enum TAdvToolButtonStyle { tasButton, tasCheck };
// The button's own state besides Hot.
enum TAdvButtonState { absUp, absDisabled, absPressed, absLatched };

class TAdvToolButton;

class TAdvToolButtonActionLink : public TButtonActionLink<TAdvToolButton> {
 public:
  using TButtonActionLink::TButtonActionLink;
  std::string ClassName() const override { return "TAdvToolButtonActionLink"; }
};

class TAdvToolButton : public TGraphicControl, public IAppearanceStyle {
 public:
  explicit TAdvToolButton(TComponent* AOwner);
  ~TAdvToolButton() override;
  std::string ClassName() const override { return "TAdvToolButton"; }

  // Colours; clNone in a To colour means a solid face, in a border colour no border.
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TColor GetColorHot() const { return ColorHot_; }
  void SetColorHot(TColor V) { ColorHot_ = V; }
  TColor GetColorHotTo() const { return ColorHotTo_; }
  void SetColorHotTo(TColor V) { ColorHotTo_ = V; }
  TColor GetColorDown() const { return ColorDown_; }
  void SetColorDown(TColor V) { ColorDown_ = V; }
  TColor GetColorDownTo() const { return ColorDownTo_; }
  void SetColorDownTo(TColor V) { ColorDownTo_ = V; }
  TColor GetColorChecked() const { return ColorChecked_; }
  void SetColorChecked(TColor V);
  TColor GetColorCheckedTo() const { return ColorCheckedTo_; }
  void SetColorCheckedTo(TColor V);
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  TColor GetBorderDownColor() const { return BorderDownColor_; }
  void SetBorderDownColor(TColor V) { BorderDownColor_ = V; }
  TColor GetBorderHotColor() const { return BorderHotColor_; }
  void SetBorderHotColor(TColor V) { BorderHotColor_ = V; }

  bool GetRounded() const { return Rounded_; }
  void SetRounded(bool V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  bool GetShaded() const { return Shaded_; }
  void SetShaded(bool V);
  bool GetShowCaption() const { return ShowCaption_; }
  void SetShowCaption(bool V);

  TBitmap* GetGlyph() const { return Glyph_.get(); }
  void SetGlyph(TBitmap* V);
  TBitmap* GetGlyphHot() const { return GlyphHot_.get(); }
  void SetGlyphHot(TBitmap* V) { GlyphHot_->Assign(V); }
  TBitmap* GetGlyphDown() const { return GlyphDown_.get(); }
  void SetGlyphDown(TBitmap* V) { GlyphDown_->Assign(V); }
  TBitmap* GetGlyphDisabled() const { return GlyphDisabled_.get(); }
  void SetGlyphDisabled(TBitmap* V) { GlyphDisabled_->Assign(V); }
  // The grey silhouette drawn under a hot glyph.
  TBitmap* GetShadowImage() const { return Shadow_.get(); }

  TButtonLayout GetLayout() const { return Layout_; }
  void SetLayout(TButtonLayout V);
  Integer GetMargin() const { return Margin_; }
  void SetMargin(Integer V);
  Integer GetSpacing() const { return Spacing_; }
  void SetSpacing(Integer V);

  TAdvToolButtonStyle GetStyle() const { return Style_; }
  void SetStyle(TAdvToolButtonStyle V);
  Integer GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(Integer V);
  bool GetDown() const { return Down_; }
  void SetDown(bool V);
  bool GetAllowAllUp() const { return AllowAllUp_; }
  void SetAllowAllUp(bool V);

  bool GetDropDownButton() const { return DropDownButton_; }
  void SetDropDownButton(bool V);
  bool GetDropDownSplit() const { return DropDownSplit_; }
  void SetDropDownSplit(bool V) { DropDownSplit_ = V; }
  TPopupMenu* GetDropDownMenu() const { return DropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* V);

  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  void SetAutoThemeAdapt(bool V);
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}

  // Internal state, readable for those who draw or test the button.
  TAdvButtonState GetState() const { return State_; }
  bool GetHot() const { return Hot_; }

  void ApplyStyle(TAppearanceStyle AStyle) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void Click() override;

  TNotifyEvent OnDropDown;

  // Where glyph and caption go inside a client area of ClientSize (glyph and text positions
  // relative to its top-left).
  static void CalcLayout(TSize ClientSize, TSize GlyphSize, TSize TextSize, TButtonLayout Layout, Integer Margin,
                         Integer Spacing, bool RightToLeft, TPoint& GlyphPos, TPoint& TextPos);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  TControlActionLink* CreateActionLink() override;

 private:
  void DoDropDown();
  void UpdateTracking();
  void MouseEnterHandling();
  void MouseLeaveHandling();
  void UpdateExclusive();
  void ButtonPressed(Integer Group, TAdvToolButton* Sender);
  void ThemeAdapt();
  void BuildShadow();
  void BuildDisabledGlyph();
  void DrawContent(TCanvas* C, TRect R, TPoint Offset, TAdvButtonState ContentState, Cardinal BiDiFlags);
  void SetPreset(TColor C, TColor CTo, TColor Hot, TColor HotTo, TColor Dn, TColor DnTo, TColor Chk, TColor ChkTo,
                 TColor BorderDn, TColor BorderHot, TColor Border, bool Round);
  bool Inside(int X, int Y) const;

  std::unique_ptr<TBitmap> Glyph_, GlyphHot_, GlyphDown_, GlyphDisabled_, Shadow_;
  TColor ColorTo_ = clNone;
  TColor ColorHot_ = 0xCAC7C7;
  TColor ColorHotTo_ = clNone;
  TColor ColorDown_ = 0xD8D3D2;
  TColor ColorDownTo_ = clNone;
  TColor ColorChecked_ = clGray;
  TColor ColorCheckedTo_ = clNone;
  TColor BorderColor_ = clNone;
  TColor BorderDownColor_ = clNone;
  TColor BorderHotColor_ = clNone;
  bool Rounded_ = false;
  bool Flat_ = true;
  bool Shaded_ = true;
  bool ShowCaption_ = true;
  TButtonLayout Layout_ = blGlyphLeft;
  Integer Margin_ = -1;
  Integer Spacing_ = 4;
  TAdvToolButtonStyle Style_ = tasButton;
  Integer GroupIndex_ = 0;
  bool Down_ = false;
  bool AllowAllUp_ = false;
  bool DropDownButton_ = false;
  bool DropDownSplit_ = true;
  TPopupMenu* DropDownMenu_ = nullptr;
  bool AutoThemeAdapt_ = false;
  TAdvButtonState State_ = absUp;
  bool Hot_ = false;
  bool Tracking_ = false;
  // A press that drops the menu runs it after the framework's press handling, which reads us.
  bool InPress_ = false, DropPending_ = false;
};

// Draws a 16-band top-to-bottom gradient over R (outlined when Outline is not clNone); with
// Horizontal the bands run along the width.
void DrawToolButtonGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor Outline, const TRect& R,
                            bool Horizontal = false);
