// The docking toolbars' look: the appearance objects that carry their colours, the toolbar
// styler that dock panels and toolbars read when they paint, and the drawing routines they share.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "platform/core/Classes.h"
#include "platform/core/Component.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"

class TGDIPPicture;
class TCustomImageList;

namespace AdvToolBar {
// Ordered the other way round from the menu and panel modules' enumeration of this name.
enum TGradientDirection { gdHorizontal, gdVertical };
}  // namespace AdvToolBar

// ---------------------------------------------------------------------------------------------
// The list behind every list of the docking toolbars: reading past the end is an error.

template <class T>
class TDbgList {
 public:
  Integer Add(T Item) {
    Items_.push_back(Item);
    return static_cast<Integer>(Items_.size()) - 1;
  }
  void Insert(Integer Index, T Item) {
    if (Index < 0 || Index > GetCount()) throw EListError("Index out of bounds in list insert access");
    Items_.insert(Items_.begin() + Index, Item);
  }
  void Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) throw EListError("Index out of bounds in list delete access");
    Items_.erase(Items_.begin() + Index);
  }
  // Removes the first occurrence; its former index, or -1.
  Integer Remove(T Item) {
    Integer I = IndexOf(Item);
    if (I >= 0) Items_.erase(Items_.begin() + I);
    return I;
  }
  Integer IndexOf(T Item) const {
    auto It = std::find(Items_.begin(), Items_.end(), Item);
    return It == Items_.end() ? -1 : static_cast<Integer>(It - Items_.begin());
  }
  T GetItems(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError("Index out of bounds in list read access");
    return Items_[static_cast<size_t>(Index)];
  }
  T operator[](Integer Index) const { return GetItems(Index); }
  Integer GetCount() const { return static_cast<Integer>(Items_.size()); }
  void Clear() { Items_.clear(); }

 private:
  std::vector<T> Items_;
};

// ---------------------------------------------------------------------------------------------
// Appearance objects. Setter kinds: "C" compares and fires OnChange only on a change; "W"
// stores and fires without comparing; plain fields store and tell nobody.

#define TB_PROP_C(Type, Name, Init)                                          \
 public:                                                                    \
  Type Get##Name() const { return Name##_; }                                \
  void Set##Name(Type Value) {                                              \
    if (Name##_ == Value) return;                                           \
    Name##_ = Value;                                                        \
    Changed();                                                              \
  }                                                                         \
                                                                            \
 private:                                                                   \
  Type Name##_ = Init;

#define TB_PROP_F(Type, Name, Init)                      \
 public:                                                \
  Type Get##Name() const { return Name##_; }            \
  void Set##Name(Type Value) { Name##_ = Value; }       \
                                                        \
 private:                                               \
  Type Name##_ = Init;

// Stores the flag; turning it on gives Font the system face. Never a change event.
void SetSystemFontFlag(bool& Flag, bool Value, TFont* Font);

class TGradientBackground : public TPersistent {
 public:
  std::string ClassName() const override { return "TGradientBackground"; }
  // From another gradient: every value directly (no event). Other sources are ignored.
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  Integer GetSteps() const { return Steps_; }
  void SetSteps(Integer Value) { Steps_ = Value; Changed(); }
  TColor GetColor() const { return Color_; }
  void SetColor(TColor Value) { Color_ = Value; Changed(); }
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor Value) { ColorTo_ = Value; Changed(); }
  AdvToolBar::TGradientDirection GetDirection() const { return Direction_; }
  void SetDirection(AdvToolBar::TGradientDirection Value) { Direction_ = Value; Changed(); }
  TNotifyEvent OnChange;

 private:
  Integer Steps_ = 64;
  TColor Color_ = clWhite;
  TColor ColorTo_ = clBtnFace;
  AdvToolBar::TGradientDirection Direction_ = AdvToolBar::gdHorizontal;
};

class TButtonAppearance : public TPersistent {
 public:
  TButtonAppearance();
  ~TButtonAppearance() override;
  std::string ClassName() const override { return "TButtonAppearance"; }
  // From another button appearance: the seventeen colours and directions directly (no event);
  // not the caption font, the state directions or SystemFont. Other sources are ignored.
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(TColor, ColorHot, TColor(0xD2BDB6))
  TB_PROP_C(TColor, ColorTo, clNone)
  TB_PROP_C(TColor, Color, clNone)
  TB_PROP_C(TColor, ColorHotTo, clNone)
  TB_PROP_C(TColor, ColorDownTo, clNone)
  TB_PROP_C(TColor, ColorDown, TColor(0xB59285))
  TB_PROP_F(TColor, BorderDownColor, TColor(0x6A240A))
  TB_PROP_C(TColor, BorderColor, clNone)
  TB_PROP_F(TColor, BorderHotColor, TColor(0x6A240A))
  TB_PROP_C(AdvToolBar::TGradientDirection, GradientDirection, AdvToolBar::gdVertical)
  TB_PROP_C(TColor, ColorChecked, TColor(0xD8D5D4))
  TB_PROP_C(TColor, ColorCheckedTo, clNone)
  TB_PROP_C(TColor, CaptionTextColorChecked, clBlack)
  TB_PROP_C(TColor, CaptionTextColor, clBlack)
  TB_PROP_C(TColor, CaptionTextColorHot, clBlack)
  TB_PROP_C(TColor, CaptionTextColorDown, clBlack)
  TB_PROP_C(TColor, BorderCheckedColor, TColor(0x6A240A))
  TB_PROP_F(AdvToolBar::TGradientDirection, GradientDirectionDown, AdvToolBar::gdVertical)
  TB_PROP_F(AdvToolBar::TGradientDirection, GradientDirectionHot, AdvToolBar::gdVertical)
  TB_PROP_F(AdvToolBar::TGradientDirection, GradientDirectionChecked, AdvToolBar::gdVertical)

 public:
  TFont* GetCaptionFont() const { return CaptionFont_.get(); }
  void SetCaptionFont(TFont* Value);
  bool GetSystemFont() const { return SystemFont_; }
  void SetSystemFont(bool Value) { SetSystemFontFlag(SystemFont_, Value, CaptionFont_.get()); }

 private:
  std::unique_ptr<TFont> CaptionFont_;
  bool SystemFont_ = true;
};

class TContainerAppearance : public TPersistent {
 public:
  std::string ClassName() const override { return "TContainerAppearance"; }
  // From another container appearance through the setters; others: the conversion error.
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(bool, Line3D, true)
  TB_PROP_C(TColor, LineColor, clBtnShadow)
};

class TCaptionAppearance : public TPersistent {
 public:
  std::string ClassName() const override { return "TCaptionAppearance"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(TColor, CaptionTextColorHot, clWhite)
  TB_PROP_C(TColor, CaptionTextColor, clWhite)
  TB_PROP_C(TColor, CaptionBorderColorHot, clNone)
  TB_PROP_C(TColor, CaptionColorHot, clNone)
  TB_PROP_C(TColor, CaptionColorTo, clNone)
  TB_PROP_C(TColor, CaptionColor, clGray)
  TB_PROP_C(TColor, CaptionColorHotTo, clNone)
  TB_PROP_C(TColor, CaptionBorderColor, clNone)
};

class TVistaBackground : public TPersistent {
 public:
  std::string ClassName() const override { return "TVistaBackground"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(Integer, Steps, 64)
  TB_PROP_C(TColor, Color, clWhite)
  TB_PROP_C(TColor, ColorTo, clWhite)
  TB_PROP_C(TColor, ColorMirror, clSilver)
  TB_PROP_C(TColor, ColorMirrorTo, clWhite)
  TB_PROP_C(TColor, BorderColor, clGray)
  TB_PROP_C(TGDIPGradient, GradientMirror, ggVertical)
  TB_PROP_C(TGDIPGradient, Gradient, ggVertical)
};

class TVistaTextBackground : public TVistaBackground {
 public:
  TVistaTextBackground();
  ~TVistaTextBackground() override;
  std::string ClassName() const override { return "TVistaTextBackground"; }
  void Assign(TPersistent* Source) override;
  TB_PROP_C(TColor, TextColor, clBlue)

 public:
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* Value);
  bool GetSystemFont() const { return SystemFont_; }
  void SetSystemFont(bool Value) { SetSystemFontFlag(SystemFont_, Value, Font_.get()); }

 private:
  std::unique_ptr<TFont> Font_;
  bool SystemFont_ = true;
};

class TQATAppearance : public TPersistent {
 public:
  std::string ClassName() const override { return "TQATAppearance"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(TColor, FullSizeColorTo, TColor(0xE3B28D))
  TB_PROP_C(TColor, FullSizeColor, TColor(0xC59F81))
  TB_PROP_C(TColor, FullSizeBorderColor, clBlack)
  TB_PROP_C(Integer, Steps, 64)
  TB_PROP_C(TColor, Color, clWhite)
  TB_PROP_C(TColor, ColorTo, clSilver)
  TB_PROP_C(TColor, BorderColor, clGray)
};

class TToolBarAppearance : public TPersistent {
 public:
  TToolBarAppearance();
  ~TToolBarAppearance() override;
  std::string ClassName() const override { return "TToolBarAppearance"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(TColor, BorderColorHot, clNone)
  TB_PROP_C(TColor, BorderColor, clNone)

 public:
  // The gradients' own changes are not passed on.
  TGradientBackground* GetColor() const { return Color_.get(); }
  void SetColor(TGradientBackground* Value) { Color_->Assign(Value); }
  TGradientBackground* GetColorHot() const { return ColorHot_.get(); }
  void SetColorHot(TGradientBackground* Value) { ColorHot_->Assign(Value); }

 private:
  std::unique_ptr<TGradientBackground> Color_;
  std::unique_ptr<TGradientBackground> ColorHot_;
};

class TCustomTabAppearance : public TPersistent {
 public:
  TCustomTabAppearance();
  ~TCustomTabAppearance() override;
  std::string ClassName() const override { return "TCustomTabAppearance"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_C(TColor, BorderColor, clBtnFace)
  TB_PROP_F(TColor, BorderColorHot, clBlue)
  TB_PROP_C(TColor, Color, clBtnFace)
  TB_PROP_C(TColor, ColorTo, clWhite)
  TB_PROP_C(TColor, ColorHot, clYellow)
  TB_PROP_C(TColor, ColorHotTo, clNone)
  TB_PROP_C(TColor, ColorSelectedTo, clBtnFace)
  TB_PROP_C(TColor, BorderColorDisabled, clNone)
  TB_PROP_C(TColor, BorderColorSelected, clBtnFace)
  TB_PROP_C(TColor, ColorDisabled, clNone)
  TB_PROP_C(TColor, ColorDisabledTo, clNone)
  TB_PROP_C(TColor, ColorSelected, clWhite)
  TB_PROP_C(TColor, ColorMirror, clWhite)
  TB_PROP_C(TColor, ColorMirrorTo, clWhite)
  TB_PROP_C(TColor, ColorMirrorHot, clNone)
  TB_PROP_C(TColor, ColorMirrorHotTo, clNone)
  TB_PROP_C(TGDIPGradient, GradientMirror, ggVertical)
  TB_PROP_C(TGDIPGradient, GradientMirrorHot, ggVertical)
  TB_PROP_C(TGDIPGradient, Gradient, ggVertical)
  TB_PROP_C(TGDIPGradient, GradientHot, ggVertical)
  TB_PROP_C(TColor, ColorMirrorDisabledTo, clNone)
  TB_PROP_C(TColor, ColorMirrorDisabled, clNone)
  TB_PROP_C(TColor, ColorMirrorSelectedTo, clWhite)
  TB_PROP_C(TColor, ColorMirrorSelected, clWhite)
  TB_PROP_C(TGDIPGradient, GradientSelected, ggVertical)
  TB_PROP_C(TGDIPGradient, GradientDisabled, ggVertical)
  TB_PROP_C(TGDIPGradient, GradientMirrorSelected, ggVertical)
  TB_PROP_C(TGDIPGradient, GradientMirrorDisabled, ggVertical)
  TB_PROP_C(TColor, TextColorDisabled, clWhite)
  TB_PROP_C(TColor, TextColorSelected, clBlue)
  TB_PROP_C(TColor, TextColor, clBlue)
  TB_PROP_C(TColor, TextColorHot, clBlue)
  TB_PROP_C(TColor, BorderColorSelectedHot, clNone)
  TB_PROP_C(TColor, BorderColorDown, clNone)

 public:
  // Its own changes reach this object's OnChange.
  TGradientBackground* GetBackGround() const { return BackGround_.get(); }
  void SetBackGround(TGradientBackground* Value) { BackGround_->Assign(Value); }
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* Value);
  bool GetSystemFont() const { return SystemFont_; }
  void SetSystemFont(bool Value) { SetSystemFontFlag(SystemFont_, Value, Font_.get()); }

 private:
  std::unique_ptr<TGradientBackground> BackGround_;
  std::unique_ptr<TFont> Font_;
  bool SystemFont_ = true;
};

class TTabAppearance : public TCustomTabAppearance {
 public:
  std::string ClassName() const override { return "TTabAppearance"; }
};

class TGroupAppearance : public TPersistent {
 public:
  TGroupAppearance();
  ~TGroupAppearance() override;
  std::string ClassName() const override { return "TGroupAppearance"; }
  // Not the toolbar appearance or SystemFont.
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  TB_PROP_F(Integer, Steps, 64)
  TB_PROP_C(TColor, Color, clWhite)
  TB_PROP_C(TColor, ColorTo, clWhite)
  TB_PROP_C(TColor, ColorMirror, clSilver)
  TB_PROP_C(TColor, ColorMirrorTo, clWhite)
  TB_PROP_C(TColor, BorderColor, TColor(0xA3B8AC))
  TB_PROP_C(TGDIPGradient, GradientMirror, ggVertical)
  TB_PROP_C(TGDIPGradient, Gradient, ggVertical)
  TB_PROP_C(TColor, TextColor, clBlue)

 public:
  TCaptionAppearance* GetCaptionAppearance() const { return CaptionAppearance_.get(); }
  void SetCaptionAppearance(TCaptionAppearance* Value) { CaptionAppearance_->Assign(Value); }
  TVistaBackground* GetPageAppearance() const { return PageAppearance_.get(); }
  void SetPageAppearance(TVistaBackground* Value) { PageAppearance_->Assign(Value); }
  TToolBarAppearance* GetToolBarAppearance() const { return ToolBarAppearance_.get(); }
  void SetToolBarAppearance(TToolBarAppearance* Value) { ToolBarAppearance_->Assign(Value); }
  TCustomTabAppearance* GetTabAppearance() const { return TabAppearance_.get(); }
  void SetTabAppearance(TCustomTabAppearance* Value) { TabAppearance_->Assign(Value); }
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* Value);
  bool GetSystemFont() const { return SystemFont_; }
  void SetSystemFont(bool Value) { SetSystemFontFlag(SystemFont_, Value, Font_.get()); }

 private:
  std::unique_ptr<TCaptionAppearance> CaptionAppearance_;
  std::unique_ptr<TVistaBackground> PageAppearance_;
  std::unique_ptr<TToolBarAppearance> ToolBarAppearance_;
  std::unique_ptr<TCustomTabAppearance> TabAppearance_;
  std::unique_ptr<TFont> Font_;
  bool SystemFont_ = true;
};

#undef TB_PROP_C
#undef TB_PROP_F

// ---------------------------------------------------------------------------------------------
// The toolbar styler.

namespace AdvToolBar {
// The grid has a background display enumeration with some of these names.
enum TBackGroundDisplay { bdTile, bdCenter, bdStretch };
}  // namespace AdvToolBar
enum TDragGripStyle { dsDots, dsSingleLine, dsDoubleLine, dsFlatDots, dsNone };

// What a styler tells the dock panels and toolbars registered with it. The codes:
constexpr Integer tscBackGround = 1;   // background picture or font
constexpr Integer tscColors = 2;       // colours
constexpr Integer tscContainer = 4;    // separator look
constexpr Integer tscDragGrip = 5;     // drag grip style
constexpr Integer tscMenuStyler = 6;   // menu styler
constexpr Integer tscGlowButton = 7;   // glow button appearances
constexpr Integer tscTabPage = 10;     // tab, page or group
constexpr Integer tscPagerCaption = 11;
constexpr Integer tscQAT = 12;         // quick-access toolbar

// Implemented by the windowed custom controls that take a styler's change codes (dock panels,
// toolbars).
class IToolBarStylerClient {
 public:
  virtual ~IToolBarStylerClient() = default;
  virtual void StylerChanged(Integer Code) = 0;
};

class TCustomAdvToolBarStyler : public TComponent {
 public:
  explicit TCustomAdvToolBarStyler(TComponent* AOwner);
  ~TCustomAdvToolBarStyler() override;
  std::string ClassName() const override { return "TCustomAdvToolBarStyler"; }
  // Only from another toolbar styler; see the source for what is copied.
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Registration of the controls that receive change codes (duplicates allowed).
  void AddControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  const TDbgList<TControl*>& GetRegisteredControls() const { return RegisteredControls_; }
  void NotifyControls(Integer Code);

  bool GetBackGroundTransparent() const { return BackGroundTransparent_; }
  AdvToolBar::TBackGroundDisplay GetBackGroundDisplay() const { return BackGroundDisplay_; }
  TBitmap* GetBackGround() const { return BackGround_.get(); }
  TGradientBackground* GetColor() const { return Color_.get(); }
  TGradientBackground* GetDockColor() const { return DockColor_.get(); }
  TCustomAdvMenuStyler* GetInternalMenuStyler() const { return InternalMenuStyler_; }
  TCustomAdvMenuStyler* GetAdvMenuStyler() const { return AdvMenuStyler_; }
  TCustomAdvMenuStyler* GetActiveMenuStyler() const { return ActiveMenuStyler_; }
  TDragGripStyle GetDragGripStyle() const { return DragGripStyle_; }
  TBitmap* GetDragGripImage() const { return DragGripImage_.get(); }
  TBitmap* GetRightHandleImage() const { return RightHandleImage_.get(); }
  TFont* GetFont() const { return Font_.get(); }
  bool GetRoundedCorners() const { return RoundedCorners_; }
  TColor GetRightHandleColor() const { return RightHandleColor_; }
  TColor GetRightHandleColorHot() const { return RightHandleColorHot_; }
  TColor GetRightHandleColorTo() const { return RightHandleColorTo_; }
  TColor GetRightHandleColorHotTo() const { return RightHandleColorHotTo_; }
  Integer GetFloatingWindowBorderWidth() const { return FloatingWindowBorderWidth_; }
  TColor GetFloatingWindowBorderColor() const { return FloatingWindowBorderColor_; }
  TButtonAppearance* GetButtonAppearance() const { return ButtonAppearance_.get(); }
  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  void SetAutoThemeAdapt(bool Value) { AutoThemeAdapt_ = Value; }
  TColor GetRightHandleColorDownTo() const { return RightHandleColorDownTo_; }
  TColor GetRightHandleColorDown() const { return RightHandleColorDown_; }
  TBevelCut GetToolBarBevel() const { return ToolBarBevel_; }
  bool GetShowToolBarBevel() const { return ShowToolBarBevel_; }
  TColor GetBorderColorHot() const { return BorderColorHot_; }
  TColor GetBorderColor() const { return BorderColor_; }
  TGradientBackground* GetColorHot() const { return ColorHot_.get(); }
  TFont* GetCaptionFont() const { return CaptionFont_.get(); }
  // The TAppearanceStyle ordinal handed to the controls on toolbars; 8 hands none.
  Byte GetAppearanceStyle() const { return AppearanceStyle_; }
  TContainerAppearance* GetContainerAppearance() const { return ContainerAppearance_.get(); }
  TGlowButtonAppearance* GetGlowButtonAppearance() const { return GlowButtonAppearance_.get(); }
  TVistaTextBackground* GetPagerCaption() const { return PagerCaption_.get(); }
  TTabAppearance* GetTabAppearance() const { return TabAppearance_.get(); }
  TVistaBackground* GetPageAppearance() const { return PageAppearance_.get(); }
  TCaptionAppearance* GetCaptionAppearance() const { return CaptionAppearance_.get(); }
  TGroupAppearance* GetGroupAppearance() const { return GroupAppearance_.get(); }
  TGlowButtonAppearance* GetCompactGlowButtonAppearance() const { return CompactGlowButtonAppearance_.get(); }
  TQATAppearance* GetQATAppearance() const { return QATAppearance_.get(); }
  bool GetSystemFont() const { return SystemFont_; }

  // Published by the office styler; here for the internal stylers and the presets.
  void SetBackGroundTransparent(bool Value);
  void SetBackGroundDisplay(AdvToolBar::TBackGroundDisplay Value);
  void SetBackGround(TBitmap* Value);
  void SetColor(TGradientBackground* Value) { Color_->Assign(Value); }
  void SetDockColor(TGradientBackground* Value) { DockColor_->Assign(Value); }
  void SetAdvMenuStyler(TCustomAdvMenuStyler* Value);
  void SetDragGripStyle(TDragGripStyle Value);
  void SetDragGripImage(TBitmap* Value);
  void SetRightHandleImage(TBitmap* Value);
  void SetFont(TFont* Value);
  void SetRoundedCorners(bool Value);
  void SetRightHandleColor(TColor Value) { SetColorValue(RightHandleColor_, Value); }
  void SetRightHandleColorHot(TColor Value) { SetColorValue(RightHandleColorHot_, Value); }
  void SetRightHandleColorTo(TColor Value) { SetColorValue(RightHandleColorTo_, Value); }
  void SetRightHandleColorHotTo(TColor Value) { SetColorValue(RightHandleColorHotTo_, Value); }
  void SetRightHandleColorDown(TColor Value) { SetColorValue(RightHandleColorDown_, Value); }
  void SetRightHandleColorDownTo(TColor Value) { SetColorValue(RightHandleColorDownTo_, Value); }
  void SetFloatingWindowBorderWidth(Integer Value) { SetColorValue(FloatingWindowBorderWidth_, Value); }
  void SetFloatingWindowBorderColor(TColor Value) { SetColorValue(FloatingWindowBorderColor_, Value); }
  void SetButtonAppearance(TButtonAppearance* Value) { ButtonAppearance_->Assign(Value); }
  void SetToolBarBevel(TBevelCut Value);
  void SetShowToolBarBevel(bool Value);
  void SetBorderColorHot(TColor Value) { SetColorValue(BorderColorHot_, Value); }
  void SetBorderColor(TColor Value) { SetColorValue(BorderColor_, Value); }
  void SetColorHot(TGradientBackground* Value) { ColorHot_->Assign(Value); }
  void SetCaptionFont(TFont* Value);
  void SetContainerAppearance(TContainerAppearance* Value) { ContainerAppearance_->Assign(Value); }
  void SetGlowButtonAppearance(TGlowButtonAppearance* Value) { GlowButtonAppearance_->Assign(Value); }
  void SetPagerCaption(TVistaTextBackground* Value) { PagerCaption_->Assign(Value); }
  void SetTabAppearance(TTabAppearance* Value) { TabAppearance_->Assign(Value); }
  void SetPageAppearance(TVistaBackground* Value) { PageAppearance_->Assign(Value); }
  void SetCaptionAppearance(TCaptionAppearance* Value) { CaptionAppearance_->Assign(Value); }
  void SetGroupAppearance(TGroupAppearance* Value) { GroupAppearance_->Assign(Value); }
  void SetCompactGlowButtonAppearance(TGlowButtonAppearance* Value) { CompactGlowButtonAppearance_->Assign(Value); }
  void SetQATAppearance(TQATAppearance* Value) { QATAppearance_->Assign(Value); }
  void SetSystemFont(bool Value);

 protected:
  void SetAppearanceStyle(Byte Value) { AppearanceStyle_ = Value; }

 private:
  template <class V>
  void SetColorValue(V& Field, V Value) {
    if (Field == Value) return;
    Field = Value;
    NotifyControls(tscColors);
  }

  bool BackGroundTransparent_ = true;
  AdvToolBar::TBackGroundDisplay BackGroundDisplay_ = AdvToolBar::bdTile;
  std::unique_ptr<TBitmap> BackGround_;
  std::unique_ptr<TGradientBackground> Color_;
  std::unique_ptr<TGradientBackground> DockColor_;
  TCustomAdvMenuStyler* InternalMenuStyler_ = nullptr;  // owned as a component
  TCustomAdvMenuStyler* AdvMenuStyler_ = nullptr;
  TCustomAdvMenuStyler* ActiveMenuStyler_ = nullptr;
  TDragGripStyle DragGripStyle_ = dsDots;
  std::unique_ptr<TBitmap> DragGripImage_;
  std::unique_ptr<TBitmap> RightHandleImage_;
  std::unique_ptr<TFont> Font_;
  TDbgList<TControl*> RegisteredControls_;
  bool RoundedCorners_ = true;
  TColor RightHandleColor_ = TColor(0x9E9E9E);
  TColor RightHandleColorHot_ = TColor(0xD2BDB6);
  TColor RightHandleColorTo_ = clBlack;
  TColor RightHandleColorHotTo_ = clBlack;
  Integer FloatingWindowBorderWidth_ = 2;
  TColor FloatingWindowBorderColor_ = TColor(0x6D6D6D);
  std::unique_ptr<TButtonAppearance> ButtonAppearance_;
  bool AutoThemeAdapt_ = false;
  TColor RightHandleColorDownTo_ = TColor(0x2DA0FF);
  TColor RightHandleColorDown_ = TColor(0x76C1FF);
  TBevelCut ToolBarBevel_ = bvNone;
  bool ShowToolBarBevel_ = false;
  TColor BorderColorHot_ = clNone;
  TColor BorderColor_ = clNone;
  std::unique_ptr<TGradientBackground> ColorHot_;
  std::unique_ptr<TFont> CaptionFont_;
  Byte AppearanceStyle_ = 0;
  std::unique_ptr<TContainerAppearance> ContainerAppearance_;
  std::unique_ptr<TGlowButtonAppearance> GlowButtonAppearance_;
  std::unique_ptr<TVistaTextBackground> PagerCaption_;
  std::unique_ptr<TTabAppearance> TabAppearance_;
  std::unique_ptr<TVistaBackground> PageAppearance_;
  std::unique_ptr<TCaptionAppearance> CaptionAppearance_;
  std::unique_ptr<TGroupAppearance> GroupAppearance_;
  std::unique_ptr<TGlowButtonAppearance> CompactGlowButtonAppearance_;
  std::unique_ptr<TQATAppearance> QATAppearance_;
  bool SystemFont_ = true;
};

// ---------------------------------------------------------------------------------------------
// Drawing routines shared by the toolbar controls. They keep no state.

// Stepped two-colour fill, one rectangle per step; 0 steps count as 1.
void PaintGradientBand(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                       Integer Steps);

namespace AdvToolBar {
// P >= 100 gives Color1 as it is, P <= 0 Color2; otherwise the rounded per-channel blend.
TColor MixColorsByPercent(TColor Color1, TColor Color2, Integer Percent);
}  // namespace AdvToolBar

// A three-pixel-wide raised or sunken line from P1 to P2.
void DrawGripLine3D(TCanvas* Canvas, TPoint P1, TPoint P2, bool Vertical, bool Raised);
// Text in a font rotated to run downward, with the hotkey underline as a vertical line.
void DrawVerticalHotkeyText(TCanvas* Canvas, const AnsiString& Text, TPoint P);
// Opaque ARGB of a framework colour.
ARGB MakeGDIPColor(TColor Color);
void DrawRoundRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height,
                          Integer Radius);
void DrawRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height);

// The inputs of a glow face, by role.
struct TGlowFaceParams {
  TRect R;
  TColor Color = clWhite, ColorTo = clWhite;
  TColor ColorMirror = clWhite, ColorMirrorTo = clWhite;
  TColor BorderColor = clNone;
  TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
  bool RoundedBorder = false;
  Integer AntiAlias = 0;  // 0 none, 1 ClearType grid-fit, 2 anti-alias
  TGDIPPicture* Picture = nullptr;
  TCustomImageList* Images = nullptr;
  Integer ImageIndex = -1;
  bool ImageEnabled = true;
  bool Focus = false;
  bool Enabled = true;
  Integer Layout = 0;  // picture left of, above, right of, below the text
  TFont* Font = nullptr;
  AnsiString Caption;
  bool DropDown = false, DropDownSplit = false, ArrowBottom = false;
};
// A face in two gradient halves with border, focus, picture, caption and drop-down arrow.
void DrawGlowFace(TCanvas* Canvas, const TGlowFaceParams& P);
// The toolbar option button's face: no picture, image or arrow, layout 0.
void DrawOptionGlowFace(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                        TColor ColorMirrorTo, TGDIPGradient Gradient, TGDIPGradient GradientMirror,
                        TColor BorderColor, bool Rounded, bool Focus, Integer AntiAlias, bool Enabled, TFont* Font,
                        const AnsiString& Caption);
// Drops hint windows and windowed controls that cannot take the focus; null does nothing.
void RemoveUnfocusableControls(std::vector<TControl*>* List);

// ---------------------------------------------------------------------------------------------
// The docking toolbar and what it needs of its dock panel, floating window and controls.

#include "controls/AdvHintInfo.h"
#include "controls/GDIPicture.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/ImgList.h"

enum TDockAlign { daLeft, daTop, daRight, daBottom };
using TDockableTo = TSet<TDockAlign>;
enum TToolBarDockState { tdsDocked, tdsFloating, tdsOther };
enum TDockMode { dmAll, dmAllParentDockPanels, dmParentDockPanelOnly };
namespace AdvToolBar {
// Not the panel module's caption position.
enum TCaptionPosition { cpTop, cpBottom };
}  // namespace AdvToolBar

class TAdvCustomToolBar;
using TDockedEvent = std::function<void(TObject* Sender, class TAdvDockPanel* AdvDockPanel)>;
using TOptionEvent = std::function<void(TObject* Sender, TPoint ClientPoint, TPoint ScreenPoint)>;

// The dock panel as far as its toolbars reach it so far: the styler in effect and the hooks a
// toolbar calls. Rows, alignment and layout are still to come; the hooks do nothing yet.
class TAdvDockPanel : public TCustomControl, public IToolBarStylerClient {
 public:
  explicit TAdvDockPanel(TComponent* AOwner);
  ~TAdvDockPanel() override;
  std::string ClassName() const override { return "TAdvDockPanel"; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCustomAdvToolBarStyler* GetToolBarStyler() const { return ToolBarStyler_; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value);
  TCustomAdvToolBarStyler* GetInternalStyler() const { return InternalStyler_; }
  // The external styler, else the internal one.
  TCustomAdvToolBarStyler* GetStyler() const { return ToolBarStyler_ ? ToolBarStyler_ : InternalStyler_; }
  void StylerChanged(Integer Code) override;
  virtual void ToolBarBoundsChanging(TAdvCustomToolBar*, int&, int&, int&, int&) {}
  virtual void ToolBarVisibilityChanged(TAdvCustomToolBar*) {}
  virtual void ToolBarFullSizeChanged(TAdvCustomToolBar*) {}
  virtual void LayoutRows() {}

 private:
  void StylerMoved();
  TCustomAdvToolBarStyler* ToolBarStyler_ = nullptr;
  TCustomAdvToolBarStyler* InternalStyler_ = nullptr;
};

// The floating window a toolbar lives in while floating; so far only its identity and the fit
// to its toolbar.
class TFloatingWindow : public TCustomControl {
 public:
  explicit TFloatingWindow(TComponent* AOwner) : TCustomControl(AOwner) {}
  std::string ClassName() const override { return "TFloatingWindow"; }
  virtual void FitToToolBar() {}
};

// Base of the controls a toolbar knows by kind: they learn their toolbar and its side.
class TAdvCustomToolBarControl : public TGraphicControl {
 public:
  explicit TAdvCustomToolBarControl(TComponent* AOwner);
  ~TAdvCustomToolBarControl() override;
  std::string ClassName() const override { return "TAdvCustomToolBarControl"; }
  TAdvCustomToolBar* GetOwnerToolBar() const { return OwnerToolBar_; }
  // Moves the control onto ToolBar (nil: off its toolbar).
  virtual void SetAdvToolBar(TAdvCustomToolBar* ToolBar);
  TDockAlign GetPosition() const { return Position_; }
  virtual void SetPosition(TDockAlign Value);

 protected:
  friend class TAdvCustomToolBar;
  TAdvCustomToolBar* OwnerToolBar_ = nullptr;
  TDockAlign Position_ = daTop;
};

// Etched line between groups; sized by its toolbar.
class TAdvToolBarSeparator : public TAdvCustomToolBarControl {
 public:
  explicit TAdvToolBarSeparator(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvToolBarSeparator"; }
  void AdjustSize() override;
};

// Push button of a toolbar; so far it keeps the size it is given (its automatic size and
// painting come with the buttons themselves).
class TAdvCustomToolBarButton : public TAdvCustomToolBarControl {
 public:
  explicit TAdvCustomToolBarButton(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvCustomToolBarButton"; }
  virtual bool IsMenuButton() const { return false; }
  Integer GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(Integer Value) { ImageIndex_ = Value; }

 private:
  Integer ImageIndex_ = -1;
};

class TAdvToolBarButton : public TAdvCustomToolBarButton {
 public:
  explicit TAdvToolBarButton(TComponent* AOwner) : TAdvCustomToolBarButton(AOwner) {}
  std::string ClassName() const override { return "TAdvToolBarButton"; }
};

class TAdvCustomToolBar : public TCustomControl, public IToolBarStylerClient {
 public:
  explicit TAdvCustomToolBar(TComponent* AOwner);
  ~TAdvCustomToolBar() override;
  std::string ClassName() const override { return "TAdvCustomToolBar"; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Update() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void StylerChanged(Integer Code) override;

  // Properties.
  bool GetAllowFloating() const { return AllowFloating_; }
  void SetAllowFloating(bool Value);
  TAntiAlias GetAntiAlias() const { return AntiAlias_; }
  void SetAntiAlias(TAntiAlias Value);
  bool GetAutoArrangeButtons() const { return AutoArrangeButtons_; }
  void SetAutoArrangeButtons(bool Value);
  bool GetAutoDockOnClose() const { return AutoDockOnClose_; }
  void SetAutoDockOnClose(bool Value) { AutoDockOnClose_ = Value; }
  bool GetAutoMDIButtons() const { return AutoMDIButtons_; }
  void SetAutoMDIButtons(bool Value) { AutoMDIButtons_ = Value; }
  bool GetAutoOptionMenu() const { return AutoOptionMenu_; }
  void SetAutoOptionMenu(bool Value) { AutoOptionMenu_ = Value; }
  bool GetAutoPositionControls() const { return AutoPositionControls_; }
  void SetAutoPositionControls(bool Value);
  bool GetToolBarAutoSize() const { return AutoSizeTB_; }
  // The toolbar's own sizing (not the framework's AutoSize).
  void SetToolBarAutoSize(bool Value);
  bool GetLocked() const { return Locked_; }
  void SetLocked(bool Value);
  const AnsiString& GetToolBarCaption() const { return Caption_; }
  void SetToolBarCaption(const AnsiString& Value);
  TFont* GetCaptionFont() const { return CaptionFont_.get(); }
  void SetCaptionFont(TFont* Value);
  Integer GetCaptionHeight() const { return CaptionHeight_; }
  void SetCaptionHeight(Integer Value);
  AdvToolBar::TCaptionPosition GetCaptionPosition() const { return CaptionPosition_; }
  void SetCaptionPosition(AdvToolBar::TCaptionPosition Value);
  TAlignment GetCaptionAlignment() const { return CaptionAlignment_; }
  void SetCaptionAlignment(TAlignment Value);
  bool GetShowCaption() const { return ShowCaption_; }
  void SetShowCaption(bool Value);
  const AnsiString& GetCompactCaption() const { return CompactCaption_; }
  void SetCompactCaption(const AnsiString& Value) { CompactCaption_ = Value; }
  TGDIPPicture* GetCompactPicture() const { return CompactPicture_.get(); }
  void SetCompactPicture(TGDIPPicture* Value) { CompactPicture_->Assign(Value); }
  Integer GetCompactImageIndex() const { return CompactImageIndex_; }
  void SetCompactImageIndex(Integer Value) { CompactImageIndex_ = Value; }
  const AnsiString& GetHintOptionButton() const { return HintOptionButton_; }
  void SetHintOptionButton(const AnsiString& Value) { HintOptionButton_ = Value; }
  const AnsiString& GetHintCloseButton() const { return HintCloseButton_; }
  void SetHintCloseButton(const AnsiString& Value) { HintCloseButton_ = Value; }
  bool GetShowRightHandle() const { return ShowRightHandle_; }
  void SetShowRightHandle(bool Value);
  bool GetShowClose() const { return ShowClose_; }
  void SetShowClose(bool Value) { ShowClose_ = Value; }
  bool GetShowOptionIndicator() const { return ShowOptionIndicator_; }
  void SetShowOptionIndicator(bool Value);
  TDockableTo GetDockableTo() const { return DockableTo_; }
  void SetDockableTo(TDockableTo Value) { DockableTo_ = Value; }
  TDockMode GetDockMode() const { return DockMode_; }
  void SetDockMode(TDockMode Value) { DockMode_ = Value; }
  bool GetFullSize() const { return FullSize_; }
  void SetFullSize(bool Value);
  const AnsiString& GetTextAutoOptionMenu() const { return TextAutoOptionMenu_; }
  void SetTextAutoOptionMenu(const AnsiString& Value) { TextAutoOptionMenu_ = Value; }
  const AnsiString& GetTextOptionMenu() const { return TextOptionMenu_; }
  void SetTextOptionMenu(const AnsiString& Value) { TextOptionMenu_ = Value; }
  TCustomAdvToolBarStyler* GetToolBarStyler() const { return ToolBarStyler_; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value);
  bool GetParentStyler() const { return ParentStyler_; }
  void SetParentStyler(bool Value);
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* GetDisabledImages() const { return DisabledImages_; }
  void SetDisabledImages(TCustomImageList* Value);
  TMainMenu* GetMenu() const { return Menu_; }
  void SetMenu(TMainMenu* Value);
  TPopupMenu* GetOptionMenu() const { return OptionMenu_; }
  void SetOptionMenu(TPopupMenu* Value);
  TGDIPPicture* GetOptionPicture() const { return OptionPicture_.get(); }
  void SetOptionPicture(TGDIPPicture* Value) { OptionPicture_->Assign(Value); }
  TGDIPPicture* GetOptionDisabledPicture() const { return OptionDisabledPicture_.get(); }
  void SetOptionDisabledPicture(TGDIPPicture* Value) { OptionDisabledPicture_->Assign(Value); }
  bool GetParentOptionPicture() const { return ParentOptionPicture_; }
  void SetParentOptionPicture(bool Value);
  Integer GetToolBarIndex() const { return -1; }
  void SetToolBarIndex(Integer) {}
  TAdvHintInfo* GetOfficeHint() const { return OfficeHint_.get(); }
  void SetOfficeHint(TAdvHintInfo* Value) { OfficeHint_->Assign(Value); }
  AnsiString GetVersion() const { return "2.9.1.0"; }
  void SetVersion(const AnsiString&) {}

  TNotifyEvent OnClose;
  TOptionEvent OnOptionClick;
  TDockedEvent OnDocked;
  TNotifyEvent OnUnDocked;

  // Internal state other toolbar code relies on.
  TDockAlign GetToolBarPosition() const { return Position_; }
  TToolBarDockState GetDockState() const { return DockState_; }
  TAdvDockPanel* GetDockPanel() const { return DockPanel_; }
  TAdvDockPanel* GetLastDockPanel() const { return LastDockPanel_; }
  TFloatingWindow* GetFloatingWindow() const { return FloatingWindow_; }
  const TDbgList<TControl*>& GetArrangedControls() const { return *ArrangedControls_; }
  const TDbgList<TControl*>& GetHidingOrder() const { return *HidingOrder_; }
  const TDbgList<TControl*>& GetHiddenControls() const { return *HiddenControls_; }
  Integer GetGripSize() const { return GripSize_; }
  Integer GetHandleSize() const { return HandleSize_; }
  Integer GetMinLength() const { return MinLength_; }
  Integer GetFullLength() const;
  Integer GetFullLengthField() const { return FullLength_; }
  Integer GetThickness() const { return Thickness_; }
  Integer GetFloatingRows() const { return FloatingRows_; }
  bool GetArranging() const { return Arranging_; }
  bool GetSizeLock() const { return SizeLock_; }
  void SetSizeLock(bool Value) { SizeLock_ = Value; }
  Integer GetRowIndex() const { return RowIndex_; }
  void SetRowIndex(Integer Value) { RowIndex_ = Value; }
  TCustomAdvToolBarStyler* GetInternalStyler() const { return InternalStyler_; }
  TCustomAdvToolBarStyler* GetStyler() const { return Styler_; }
  bool IsHorizontal() const { return Position_ == daTop || Position_ == daBottom; }
  bool IsHidden(TControl* C) const { return HiddenControls_ && HiddenControls_->IndexOf(C) >= 0; }
  // Whether the focused window lies within the toolbar.
  bool GetFocusWithin() const { return FocusWithin_; }

  // Control lists.
  void ControlAdded(TControl* Control);
  void ControlRemoved(TControl* Control);
  void ApplyStylerToControls();
  Integer GetShrinkRoom() const;
  Integer GetGrowRoom() const;
  // For the customizer.
  Integer GetArrangedCount() const { return ArrangedControls_ ? ArrangedControls_->GetCount() : 0; }
  TControl* GetArrangedControl(Integer Index) const;
  Integer IndexOfArrangedControl(TControl* Control) const;
  void MoveArrangedControl(Integer FromIndex, Integer ToIndex);

  // Arrangement and sizing.
  void ArrangeControls(bool Resize);
  void UpdateSize();
  void SetPosition(TDockAlign Value);
  void UpdateHiddenControls();
  void RestoreHiddenControls();
  void ControlUsed(TControl* Control);
  Integer ComputeThickness(bool ForFloating) const;
  Integer GetMaxFloatingRows() const;
  void SetFloatingRows(Integer Count);
  TSize GetFloatingSize() const;
  bool GetFloatingSizeForRows(Integer Count, Integer& Height, Integer& Width) const;

 protected:
  bool DragGripShown() const;
  Integer StartOffset() const { return DragGripShown() ? GripSize_ + 2 : 2; }
  static bool IsSeparator(TControl* C) { return dynamic_cast<TAdvToolBarSeparator*>(C) != nullptr; }
  Integer LengthOf(TControl* C) const { return IsHorizontal() ? C->GetWidth() : C->GetHeight(); }
  Integer CoordOf(TControl* C) const { return IsHorizontal() ? C->GetLeft() : C->GetTop(); }
  Integer IndexForPosition(TControl* Control) const;
  void PlaceInArranged(TControl* Control);
  void ControlMoved(TControl* Control);
  void BuildArrangedControls();
  bool SideOfParent() const;
  void ReparentHidden(TControl* C);
  Integer GroupSeparator(Integer ArrangedIndex) const;
  bool GroupOthersHidden(Integer ArrangedIndex) const;
  Integer FloatingLayout(Integer W, Integer& MinFree, Integer& LastFree) const;
  TSize FloatingSizeFor(Integer Rows) const;
  void RecomputeControlSizes();
  void FocusChanged(TWinControl* Focused);

  bool FocusWithin_ = false;
  bool AllowFloating_ = true;
  TAntiAlias AntiAlias_ = aaClearType;
  bool AutoArrangeButtons_ = true;
  bool AutoDockOnClose_ = false;
  bool AutoMDIButtons_ = false;
  bool AutoOptionMenu_ = false;
  bool AutoPositionControls_ = true;
  bool AutoSizeTB_ = true;
  bool Locked_ = false;
  AnsiString Caption_;
  std::unique_ptr<TFont> CaptionFont_;
  Integer CaptionHeight_ = 16;
  AdvToolBar::TCaptionPosition CaptionPosition_ = AdvToolBar::cpTop;
  TAlignment CaptionAlignment_ = taLeftJustify;
  bool ShowCaption_ = false;
  AnsiString CompactCaption_;
  std::unique_ptr<TGDIPPicture> CompactPicture_;
  Integer CompactImageIndex_ = -1;
  AnsiString HintOptionButton_, HintCloseButton_;
  bool ShowRightHandle_ = true;
  bool ShowClose_ = true;
  bool ShowOptionIndicator_ = true;
  TDockableTo DockableTo_{daLeft, daTop, daRight, daBottom};
  TDockMode DockMode_ = dmAll;
  bool FullSize_ = false;
  AnsiString TextAutoOptionMenu_ = "Add or Remove Buttons";
  AnsiString TextOptionMenu_ = "Options";
  TCustomAdvToolBarStyler* ToolBarStyler_ = nullptr;
  bool ParentStyler_ = true;
  TCustomImageList* Images_ = nullptr;
  TCustomImageList* DisabledImages_ = nullptr;
  TMainMenu* Menu_ = nullptr;
  TPopupMenu* OptionMenu_ = nullptr;
  std::unique_ptr<TGDIPPicture> OptionPicture_, OptionDisabledPicture_;
  bool ParentOptionPicture_ = true;
  std::unique_ptr<TAdvHintInfo> OfficeHint_;

  TDockAlign Position_ = daTop;
  TToolBarDockState DockState_ = tdsDocked;
  TAdvDockPanel* DockPanel_ = nullptr;
  TAdvDockPanel* LastDockPanel_ = nullptr;
  TFloatingWindow* FloatingWindow_ = nullptr;
  std::unique_ptr<TDbgList<TControl*>> ArrangedControls_, HidingOrder_, HiddenControls_, CompactControls_;
  Integer GripSize_ = 7;
  Integer HandleSize_ = 14;
  Integer MinLength_ = 60;
  Integer FullLength_ = 0;
  Integer Thickness_ = 26;
  Integer FloatingRows_ = 1;
  bool Arranging_ = false;
  bool SizeLock_ = false;
  bool Reparenting_ = false;  // a hidden control changes parent; not a list change
  Integer RowIndex_ = -1;
  bool InCompactMode_ = false;
  TCustomAdvToolBarStyler* InternalStyler_ = nullptr;
  TCustomAdvToolBarStyler* Styler_ = nullptr;
};

class TAdvToolBar : public TAdvCustomToolBar {
 public:
  explicit TAdvToolBar(TComponent* AOwner) : TAdvCustomToolBar(AOwner) {}
  std::string ClassName() const override { return "TAdvToolBar"; }
};
