// The docking toolbars' look: the appearance objects that carry their colours, the toolbar
// styler that dock panels and toolbars read when they paint, and the drawing routines they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "platform/core/Classes.h"
#include "platform/core/Component.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"

class TGDIPPicture;
class TCustomImageList;

namespace AdvToolBar {
// Ordered the other way round from the menu and panel modules' enumeration of this name.
enum TGradientDirection { gdHorizontal, gdVertical };
}  // namespace AdvToolBar

// ---------------------------------------------------------------------------------------------
// What a container that places its controls itself placed: each control with the size and
// visibility it had then. A control that changed either since (a caption, a font, an image, auto
// size, shown or hidden) only asks its parent to align; comparing with this tells the container
// that its controls must be placed again, once for however many of them changed.

class TPlacedSizes {
 public:
  void Clear() { Items_.clear(); }
  void Note(TControl* C) { Items_.push_back({C, C->GetWidth(), C->GetHeight(), C->GetVisible()}); }
  // Whether the Count controls that ControlAt gives are those noted, one of them with another
  // size or visibility. A list that changed is placed again by whoever changed it.
  template <class At>
  bool Resized(size_t Count, At ControlAt) const {
    if (Count != Items_.size()) return false;
    bool Any = false;
    for (size_t I = 0; I < Count; ++I) {
      const TItem& P = Items_[I];
      TControl* C = ControlAt(I);
      if (C != P.Control) return false;
      Any = Any || C->GetWidth() != P.Width || C->GetHeight() != P.Height || C->GetVisible() != P.Visible;
    }
    return Any;
  }

 private:
  struct TItem {
    TControl* Control;
    Integer Width, Height;
    bool Visible;
  };
  std::vector<TItem> Items_;
};

// Each control placed or sized asks its parent to lay out all of its controls again; a container
// placing or sizing many of its controls has that done once, when they are done.
class TAlignOnce {
 public:
  explicit TAlignOnce(TWinControl* Control) : Control_(Control) { Control_->DisableAlign(); }
  ~TAlignOnce() { Done(); }
  void Done() {
    if (Control_) std::exchange(Control_, nullptr)->EnableAlign();
  }
  TAlignOnce(const TAlignOnce&) = delete;
  TAlignOnce& operator=(const TAlignOnce&) = delete;

 private:
  TWinControl* Control_;
};

// ---------------------------------------------------------------------------------------------
// The list behind every list of the docking toolbars: reading past the end is an error.

template <class T>
class TDbgList {
 public:
  Integer Add(T Item) {
    Items_.push_back(Item);
    ++Count_[Item];
    ++Version_;
    return static_cast<Integer>(Items_.size()) - 1;
  }
  void Insert(Integer Index, T Item) {
    if (Index < 0 || Index > GetCount()) throw EListError("Index out of bounds in list insert access");
    Items_.insert(Items_.begin() + Index, Item);
    ++Count_[Item];
    ++Version_;
  }
  void Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) throw EListError("Index out of bounds in list delete access");
    Forget(Items_[static_cast<size_t>(Index)]);
    Items_.erase(Items_.begin() + Index);
    ++Version_;
  }
  // Removes the first occurrence; its former index, or -1.
  Integer Remove(T Item) {
    auto C = Count_.find(Item);
    if (C == Count_.end()) return -1;
    // Standing once, it is found from the end as well: lists lose their latest items most.
    Integer I = -1;
    if (C->second == 1) {
      auto It = std::find(Items_.rbegin(), Items_.rend(), Item);
      I = static_cast<Integer>(Items_.rend() - It) - 1;
    } else {
      I = IndexOf(Item);
    }
    Items_.erase(Items_.begin() + I);
    Forget(Item);
    ++Version_;
    return I;
  }
  Integer IndexOf(T Item) const {
    if (!Contains(Item)) return -1;
    auto It = std::find(Items_.begin(), Items_.end(), Item);
    return It == Items_.end() ? -1 : static_cast<Integer>(It - Items_.begin());
  }
  // Membership without a search: asked for every control while a toolbar is laid out.
  bool Contains(T Item) const { return Count_.find(Item) != Count_.end(); }
  T GetItems(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError("Index out of bounds in list read access");
    return Items_[static_cast<size_t>(Index)];
  }
  T operator[](Integer Index) const { return GetItems(Index); }
  Integer GetCount() const { return static_cast<Integer>(Items_.size()); }
  void Clear() {
    Items_.clear();
    Count_.clear();
    ++Version_;
  }
  // Changes with every change of the list: what was worked out from it knows whether it holds.
  uint64_t GetVersion() const { return Version_; }

 private:
  void Forget(T Item) {
    auto It = Count_.find(Item);
    if (It != Count_.end() && --It->second == 0) Count_.erase(It);
  }
  std::vector<T> Items_;
  std::unordered_map<T, Integer> Count_;  // how often each item stands in the list
  uint64_t Version_ = 0;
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
// The active MDI child of a form. The platform has no MDI, so the lookup answers nil until a
// platform with MDI installs its own.
using TMDIChildLookup = std::function<TCustomForm*(TCustomForm* Form)>;
void SetMDIChildLookup(TMDIChildLookup Lookup);

// ---------------------------------------------------------------------------------------------
// The docking toolbar and what it needs of its dock panel, floating window and controls.

#include "controls/AdvHintInfo.h"
#include "controls/AdvToolBtn.h"
#include "controls/GDIPicture.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/framework/Timer.h"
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

class TAdvDockPanel;
class TRowCollection;
class TCustomIniFile;
class TAdvCustomQuickAccessToolBar;

namespace AdvToolBar {
// Not the edit module's location: the registry comes first here.
enum TPersistenceLocation { plRegistry, plIniFile };

// Where a dock panel keeps its layout and a toolbar its floating state.
class TPersistence : public TPersistent {
 public:
  explicit TPersistence(TComponent* AOwner) : Owner_(AOwner) {}
  std::string ClassName() const override { return "TPersistence"; }
  // Copies the four settings without telling anyone.
  void Assign(TPersistent* Source) override;
  TComponent* GetOwner() const { return Owner_; }
  const AnsiString& GetKey() const { return Key_; }
  void SetKey(const AnsiString& Value);
  const AnsiString& GetSection() const { return Section_; }
  void SetSection(const AnsiString& Value);
  TPersistenceLocation GetLocation() const { return Location_; }
  void SetLocation(TPersistenceLocation Value);
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool Value);
  // Whether there is anywhere to read or write.
  bool Usable() const { return Enabled_ && !Key_.empty() && !Section_.empty(); }
  // The store the settings name, open for one load or save.
  std::unique_ptr<TCustomIniFile> OpenStore() const;
  TNotifyEvent OnChange;

 private:
  void Changed();
  TComponent* Owner_;
  AnsiString Key_, Section_;
  TPersistenceLocation Location_ = plRegistry;
  bool Enabled_ = false;
};
}  // namespace AdvToolBar

// One line of toolbars across a dock panel.
class TRowCollectionItem : public TCollectionItem {
 public:
  explicit TRowCollectionItem(TCollection* Collection);
  ~TRowCollectionItem() override;
  std::string ClassName() const override { return "TRowCollectionItem"; }

  const TDbgList<TAdvCustomToolBar*>& GetRowToolBars() const { return *RowToolBars_; }
  TRect GetRowBounds() const { return RowBounds_; }
  void SetRowBounds(const TRect& Value) { RowBounds_ = Value; }
  // Thickness of the row: its thickest toolbar, at least 26.
  Integer RowSize() const;
  bool CanAddToolBar(TAdvCustomToolBar* ToolBar) const;
  // Index of the toolbar in the row, or -1 when it cannot join.
  Integer AddToolBar(TAdvCustomToolBar* ToolBar);
  void RemoveToolBar(TAdvCustomToolBar* ToolBar, bool DeleteIfEmpty);
  // Free room between two neighbours (either may be null for a row end).
  Integer Gap(TAdvCustomToolBar* Before, TAdvCustomToolBar* After) const;
  void LayoutRow();
  void MoveToolBarInRow(TAdvCustomToolBar* ToolBar, Integer& Position, Integer& Length);

 private:
  friend class TRowCollection;
  friend class TAdvDockPanel;
  TRowCollection* Rows() const;
  TAdvDockPanel* Panel() const;
  bool Horz() const;
  Integer Pos(TAdvCustomToolBar* T) const;
  Integer Len(TAdvCustomToolBar* T) const;
  Integer RowStart() const;
  Integer RowEnd() const;
  void SetPos(TAdvCustomToolBar* T, Integer V) const;
  void SetLen(TAdvCustomToolBar* T, Integer V) const;
  void SetCross(TAdvCustomToolBar* T, Integer V) const;
  void MoveRange(Integer A, Integer B, Integer D) const;
  TAdvCustomToolBar* At(Integer I) const;
  Integer Count() const { return RowToolBars_->GetCount(); }
  void PullIntoGaps(Integer I, Integer& E) const;
  void ShrinkInPlace(Integer I, Integer& E) const;
  void SizeFullSize(TAdvCustomToolBar* T) const;

  std::unique_ptr<TDbgList<TAdvCustomToolBar*>> RowToolBars_;
  TRect RowBounds_{};
};

class TRowCollection : public TCollection {
 public:
  explicit TRowCollection(TAdvDockPanel* Owner);
  std::string ClassName() const override { return "TRowCollection"; }
  TAdvDockPanel* GetDockPanel() const { return Owner_; }
  TRowCollectionItem* Add();
  TRowCollectionItem* Insert(Integer Index);
  TRowCollectionItem* Items(Integer Index) const;
  Integer IndexOfToolBar(TAdvCustomToolBar* ToolBar) const;
  void MoveToolBarToRow(TAdvCustomToolBar* ToolBar, Integer Index);
  void DeleteRowIfEmpty(TRowCollectionItem* Row);
  void LayoutRows();
  void UpdateDockSize();
  void ToolBarFullSizeChanged(TAdvCustomToolBar* ToolBar);
  void ToolBarVisibilityChanged(TAdvCustomToolBar* ToolBar);
  void MoveToolBarAcrossRows(TAdvCustomToolBar* ToolBar, Integer& Cross, Integer& Thickness);
  Integer RowGap = 1;
  Integer ToolBarGap = 2;

 private:
  // Takes the toolbar out of its row and gives it a new row at Index (appended past the end).
  void MoveToNewRow(TAdvCustomToolBar* ToolBar, Integer Index);
  TAdvDockPanel* Owner_;
};

// The strip along one side of a form in which toolbars dock, in rows.
class TAdvDockPanel : public TCustomControl, public IToolBarStylerClient {
 public:
  explicit TAdvDockPanel(TComponent* AOwner);
  ~TAdvDockPanel() override;
  std::string ClassName() const override { return "TAdvDockPanel"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // The side the panel docks to (hides the framework's alignment, which follows it).
  TDockAlign GetAlign() const { return Align_; }
  void SetAlign(TDockAlign Value);
  // The framework's alignment names the same four sides; the others align the panel only.
  void SetAlign(TAlign Value);
  Integer GetMinimumSize() const { return MinimumSize_; }
  void SetMinimumSize(Integer Value);
  bool GetLockHeight() const { return LockHeight_; }
  void SetLockHeight(bool Value) { LockHeight_ = Value; }
  bool GetUseRunTimeHeight() const { return UseRunTimeHeight_; }
  void SetUseRunTimeHeight(bool Value);
  void SetPopupMenu(TPopupMenu* Value);
  TCustomAdvToolBarStyler* GetToolBarStyler() const { return ToolBarStyler_; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value);
  TCustomAdvToolBarStyler* GetInternalStyler() const { return InternalStyler_; }
  // The external styler, else the internal one.
  TCustomAdvToolBarStyler* GetStyler() const { return ToolBarStyler_ ? ToolBarStyler_ : InternalStyler_; }
  AnsiString GetVersion() const { return "2.9.1.0"; }
  void SetVersion(const AnsiString&) {}
  void StylerChanged(Integer Code) override;

  TRowCollection* GetRows() const { return Rows_.get(); }
  const TDbgList<TAdvCustomToolBar*>& GetToolBars() const { return *ToolBars_; }
  const TDbgList<TAdvCustomToolBar*>& GetHiddenToolBars() const { return *HiddenToolBars_; }
  TBitmap* GetBackgroundBitmap() const { return BackgroundBitmap_.get(); }
  Integer GetRowInset() const { return RowInset_; }
  Integer GetEndMargin() const { return EndMargin_; }
  bool GetLoadComplete() const { return LoadComplete_; }
  // Rows are fixed: LockHeight at run time once loaded.
  bool HeightLocked() const;
  bool IsHorizontal() const { return Align_ == daTop || Align_ == daBottom; }

  // What the toolbars call.
  Integer AddToolBar(TAdvCustomToolBar* ToolBar);
  void RemoveToolBar(TAdvCustomToolBar* ToolBar);
  void ToolBarBoundsChanging(TAdvCustomToolBar* ToolBar, int& ALeft, int& ATop, int& AWidth, int& AHeight);
  void ToolBarVisibilityChanged(TAdvCustomToolBar* ToolBar);
  void ToolBarFullSizeChanged(TAdvCustomToolBar* ToolBar);
  Integer FindRowWithRoom(TAdvCustomToolBar* ToolBar) const;
  void LayoutRows() { Rows_->LayoutRows(); }

  // Where the layout is kept; setting it copies the settings.
  AdvToolBar::TPersistence* GetPersistence() const { return Persistence_.get(); }
  void SetPersistence(AdvToolBar::TPersistence* Value) { Persistence_->Assign(Value); }
  void SaveLayout();
  void LoadLayout();
  void PersistenceChanged();

 protected:
  void Paint() override;

 private:
  friend class TAdvCustomToolBar;
  // Drops a toolbar that goes away from every list and row, whatever it says of its row.
  void ForgetToolBar(TComponent* ToolBar);
  TCustomAdvToolBarStyler* ToolBarStyler_ = nullptr;
  TCustomAdvToolBarStyler* InternalStyler_ = nullptr;
  TDockAlign Align_ = daTop;
  std::unique_ptr<TRowCollection> Rows_;
  Integer EndMargin_ = 0;
  Integer RowInset_ = 1;
  std::unique_ptr<TDbgList<TAdvCustomToolBar*>> ToolBars_, HiddenToolBars_;
  std::unique_ptr<TBitmap> BackgroundBitmap_;
  std::unique_ptr<AdvToolBar::TPersistence> Persistence_;
  Integer MinimumSize_ = 3;
  bool LockHeight_ = false;
  bool LoadComplete_ = false;
  bool UseRunTimeHeight_ = false;
};

// The borderless stay-on-top window a toolbar floats in: it frames the toolbar and turns drags
// of its edges into more or fewer rows.
class TFloatingWindow : public TCustomForm {
 public:
  explicit TFloatingWindow(TComponent* AOwner);
  static TFloatingWindow* CreateNew(TComponent* AOwner, Integer Dummy = 0);
  ~TFloatingWindow() override;
  std::string ClassName() const override { return "TFloatingWindow"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAdvCustomToolBar* GetAdvCustomToolBar() const { return AdvCustomToolBar_; }
  void SetAdvCustomToolBar(TAdvCustomToolBar* Value);
  // The frame (not the framework's form border).
  Integer GetBorderWidth() const { return FrameWidth_; }
  void SetBorderWidth(Integer Value);
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor Value) { BorderColor_ = Value; }
  void FitToToolBar();
  bool GetSizing() const { return Sizing_; }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;

 private:
  void SizeByEdge(Integer X, Integer Y);
  TAdvCustomToolBar* AdvCustomToolBar_ = nullptr;
  Integer FrameWidth_ = 2;
  TColor BorderColor_ = TColor(0x006D6D6D);
  TCursor NormalCursor_ = crDefault;
  bool Sizing_ = false;
  Integer AnchorX_ = 0, AnchorY_ = 0;
  Integer LastRowChange_ = 0;
  Byte SizingEdge_ = 0;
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
  bool IsVertical() const { return Position_ == daLeft || Position_ == daRight; }
  // Placed by hand on its toolbar, it takes its place in the line by its new position.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The quick access toolbar the control belongs to instead of a toolbar; it stays its owner
  // while the control is lent to the toolbar's option window.
  TAdvCustomQuickAccessToolBar* GetOwnerQAT() const { return OwnerQAT_; }
  void SetOwnerQAT(TAdvCustomQuickAccessToolBar* Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  friend class TAdvCustomToolBar;
  TAdvCustomToolBar* OwnerToolBar_ = nullptr;
  TDockAlign Position_ = daTop;
  TAdvCustomQuickAccessToolBar* OwnerQAT_ = nullptr;
  // Counts the moves of toolbar controls that stand on a parent or a toolbar: what a toolbar
  // worked out from its controls' places holds while the count stays.
  static inline uint64_t Moves_ = 0;
};

enum TAdvSeparatorStyle { ssOffice2003, ssBlank };

// Etched line between groups; sized by its toolbar.
class TAdvToolBarSeparator : public TAdvCustomToolBarControl {
 public:
  explicit TAdvToolBarSeparator(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvToolBarSeparator"; }
  void Assign(TPersistent* Source) override;
  void AdjustSize() override;
  TAdvSeparatorStyle GetSeparatorStyle() const { return SeparatorStyle_; }
  void SetSeparatorStyle(TAdvSeparatorStyle Value);
  TColor GetLineColor() const { return LineColor_; }
  void SetLineColor(TColor Value);

 protected:
  void Paint() override;

 private:
  TAdvSeparatorStyle SeparatorStyle_ = ssOffice2003;
  TColor LineColor_ = clBtnShadow;
};

enum TGlyphPosition { gpLeft, gpTop, gpRight, gpBottom };
// The button's state besides Hot.
enum TAdvToolBarButtonState { tbsUp, tbsDisabled, tbsPressed, tbsMenuOpen, tbsLatched };

// Fixed places for a button's image and caption.
class TAdvToolBarButtonDrawPosition : public TPersistent {
 public:
  std::string ClassName() const override { return "TAdvToolBarButtonDrawPosition"; }
  void Assign(TPersistent* Source) override;
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool V) { Store(Enabled_, V); }
  Integer GetTextX() const { return TextX_; }
  void SetTextX(Integer V) { Store(TextX_, V); }
  Integer GetTextY() const { return TextY_; }
  void SetTextY(Integer V) { Store(TextY_, V); }
  Integer GetImageX() const { return ImageX_; }
  void SetImageX(Integer V) { Store(ImageX_, V); }
  Integer GetImageY() const { return ImageY_; }
  void SetImageY(Integer V) { Store(ImageY_, V); }
  TNotifyEvent OnChange;

 private:
  template <class V>
  void Store(V& Field, V Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange(this);
  }
  bool Enabled_ = false;
  Integer TextX_ = 0, TextY_ = 0, ImageX_ = 0, ImageY_ = 0;
};

class TAdvCustomToolBarButton;
class TOptionSelectorWindow;
class TControlSelectorPanel;
class TToolBarLayoutCustomizer;

class TAdvToolBarButtonActionLink : public TControlActionLink {
 public:
  explicit TAdvToolBarButtonActionLink(TObject* AClient);
  std::string ClassName() const override { return "TAdvToolBarButtonActionLink"; }
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(int Value) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TAdvCustomToolBarButton* Button_ = nullptr;
};

// Push button of a toolbar: per-state glyphs or an image of the toolbar's list, a caption, a
// check style, exclusive groups and an optional drop-down part with its menu.
class TAdvCustomToolBarButton : public TAdvCustomToolBarControl {
 public:
  explicit TAdvCustomToolBarButton(TComponent* AOwner);
  ~TAdvCustomToolBarButton() override;
  std::string ClassName() const override { return "TAdvCustomToolBarButton"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void AdjustSize() override;
  void Click() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  void SetPosition(TDockAlign Value) override;
  virtual bool IsMenuButton() const { return false; }
  virtual Cardinal VersionNumber() const { return 0x02090100; }
  AnsiString GetVersion() const;
  void SetVersion(const AnsiString&) {}

  bool GetAllowAllUp() const { return AllowAllUp_; }
  void SetAllowAllUp(bool Value);
  TButtonAppearance* GetAppearance() const { return Appearance_.get(); }
  void SetAppearance(TButtonAppearance* Value) { Appearance_->Assign(Value); }
  TGlyphPosition GetGlyphPosition() const { return GlyphPosition_; }
  void SetGlyphPosition(TGlyphPosition Value);
  Integer GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(Integer Value);
  bool GetDown() const { return Down_; }
  void SetDown(bool Value);
  bool GetDropDownButton() const { return DropDownButton_; }
  void SetDropDownButton(bool Value);
  TPopupMenu* GetDropDownMenu() const { return DropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);
  bool GetDropDownSplit() const { return DropDownSplit_; }
  void SetDropDownSplit(bool Value) { DropDownSplit_ = Value; }
  TAdvToolBarButtonDrawPosition* GetDrawPosition() const { return DrawPosition_.get(); }
  void SetDrawPosition(TAdvToolBarButtonDrawPosition* Value) { DrawPosition_->Assign(Value); }
  TBitmap* GetGlyph() const { return Glyph_.get(); }
  void SetGlyph(TBitmap* Value);
  TBitmap* GetGlyphHot() const { return GlyphHot_.get(); }
  void SetGlyphHot(TBitmap* Value) { GlyphHot_->Assign(Value); }
  TBitmap* GetGlyphDown() const { return GlyphDown_.get(); }
  void SetGlyphDown(TBitmap* Value) { GlyphDown_->Assign(Value); }
  TBitmap* GetGlyphDisabled() const { return GlyphDisabled_.get(); }
  void SetGlyphDisabled(TBitmap* Value) { GlyphDisabled_->Assign(Value); }
  TBitmap* GetGlyphChecked() const { return GlyphChecked_.get(); }
  void SetGlyphChecked(TBitmap* Value) { GlyphChecked_->Assign(Value); }
  Integer GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(Integer Value);
  TPicture* GetPicture() const { return Picture_.get(); }
  void SetPicture(TPicture* Value);
  TPicture* GetPictureDisabled() const { return PictureDisabled_.get(); }
  void SetPictureDisabled(TPicture* Value);
  bool GetParentStyler() const { return ParentStyler_; }
  void SetParentStyler(bool Value);
  bool GetShaded() const { return Shaded_; }
  void SetShaded(bool Value);
  bool GetShowCaption() const { return ShowCaption_; }
  void SetShowCaption(bool Value);
  TAdvHintInfo* GetOfficeHint() const { return OfficeHint_.get(); }
  void SetOfficeHint(TAdvHintInfo* Value) { OfficeHint_->Assign(Value); }
  TAdvToolButtonStyle GetStyle() const { return Style_; }
  void SetStyle(TAdvToolButtonStyle Value);
  TMenuItem* GetMenuItem() const { return MenuItem_; }
  void SetMenuItem(TMenuItem* Item);
  // Made by its toolbar for one item of the toolbar's menu.
  bool CreatedForMenu = false;
  // The customizer's choice of image stands even where an action gives another.
  bool ForceImageIndex = false;
  // Clicked through the keyboard menu mode rather than by the mouse.
  bool ClickedFromKeyboard = false;
  void SetHot(bool Value);
  void PressMenuButton();
  virtual bool TryDropDownMenu();
  void MakeShade();
  // The owner toolbar's image list went: no image, and the size of a button without one.
  void ImagesGone() { SetImageIndex(-1); }

  // Internal state, readable by the toolbar and tests.
  TAdvToolBarButtonState GetState() const { return State_; }
  void SetState(TAdvToolBarButtonState Value) { State_ = Value; }
  bool GetHot() const { return Hot_; }
  bool GetMouseInControl() const { return MouseInControl_; }
  bool GetMousePressed() const { return MousePressed_; }
  bool GetDropDownOpen() const { return DropDownOpen_; }
  bool GetTracking() const { return Tracking_; }
  Integer GetSpacing() const { return Spacing_; }
  Integer GetMargin() const { return Margin_; }
  void SetMargin(Integer Value) { Margin_ = Value; }
  Integer GetDropDownWidth() const { return DropDownWidth_; }
  TBitmap* GetShadeBitmap() const { return ShadeBitmap_.get(); }
  TTimer* GetLeaveTimer() const { return LeaveTimer_; }
  bool GetCustomizerMade() const { return CustomizerMade_; }
  void SetCustomizerMade(bool Value) { CustomizerMade_ = Value; }
  Integer GetCommandIndex() const { return CommandIndex_; }
  void SetCommandIndex(Integer Value) { CommandIndex_ = Value; }
  Integer GetMergeTag() const { return MergeTag_; }
  void SetMergeTag(Integer Value) { MergeTag_ = Value; }
  // Set by the toolbar's menu tracking.
  bool MenuClickPending = false, MenuClosedByClick = false, MenuOpen = false;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnDropDown;

 protected:
  friend class TAdvCustomToolBar;
  void Paint() override;
  virtual void DrawContent(TCanvas* ACanvas, const TRect& C, TBitmap* AGlyph, TColor TextColor);
  virtual void DrawButton(TCanvas* ACanvas);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  TControlActionLink* CreateActionLink() override;

  // The look chosen for painting.
  struct TLook {
    TColor Color = clNone, ColorTo = clNone, Border = clNone, TextColor = clBlack, DColor = clNone, DColorTo = clNone;
    AdvToolBar::TGradientDirection Direction = AdvToolBar::gdVertical;
    TBitmap* Glyph = nullptr;
  };
  void PaintLook(TCanvas* ACanvas, const TLook& L);
  // The appearance the colours come from: the styler's with ParentStyler, else the own.
  TButtonAppearance* ColourSource() const;
  TCustomAdvToolBarStyler* OwnerStyler() const;
  // The caption font as painting and sizing choose it.
  TFont* CaptionFontFor(bool ForSize) const;
  // The image list and index in effect (DisabledFallback: the toolbar's disabled list).
  TCustomImageList* ImagesInEffect(Integer& Index, bool UseDisabled) const;
  void MouseEntered();
  void MouseLeft(bool FireEvent);
  void CheckMouseLeft();
  void UpdateHover();
  void UpdateExclusive();
  void ButtonPressed(Integer Group, TAdvCustomToolBarButton* Sender);
  void DoDropDownPart();
  bool Inside(int X, int Y) const;
  bool HasMenu() const { return DropDownMenu_ != nullptr || MenuItem_ != nullptr; }

  Integer GroupIndex_ = 0;
  std::unique_ptr<TBitmap> Glyph_;
  bool Down_ = false;
  bool AllowAllUp_ = false;
  Integer Spacing_ = 4;
  bool Flat_ = true;
  Integer Margin_ = 4;
  bool HoverTracking_ = true;
  bool MouseInControl_ = false;
  bool DropDownOpen_ = false;
  std::unique_ptr<TBitmap> GlyphDisabled_, GlyphHot_, GlyphDown_, GlyphChecked_, ShadeBitmap_;
  bool Shaded_ = true;
  TAdvToolButtonStyle Style_ = tasButton;
  bool DropDownButton_ = false;
  TPopupMenu* DropDownMenu_ = nullptr;
  bool ParentStyler_ = true;
  TAdvToolBarButtonState State_ = tbsUp;
  TGlyphPosition GlyphPosition_ = gpLeft;
  bool MousePressed_ = false;
  Integer DropDownWidth_ = 12;
  TMenuItem* MenuItem_ = nullptr;
  Integer ImageIndex_ = -1;
  bool ShadeFromGlyph_ = false;
  bool Tracking_ = false;
  std::unique_ptr<TButtonAppearance> Appearance_;
  bool ShowCaption_ = false;
  bool Hot_ = false;
  std::unique_ptr<TPicture> Picture_, PictureDisabled_;
  TTimer* LeaveTimer_ = nullptr;
  std::unique_ptr<TAdvToolBarButtonDrawPosition> DrawPosition_;
  bool StreamedDown_ = false;
  Integer MergeTag_ = 0;
  std::unique_ptr<TAdvHintInfo> OfficeHint_;
  bool DropDownSplit_ = true;
  bool CustomizerMade_ = false;
  // A press that drops a menu runs it after the framework's press handling, which reads us.
  enum TPendingDrop { pdNone, pdMenuButton, pdDropDownPart };
  bool InPress_ = false;
  TPendingDrop PendingDrop_ = pdNone;
  Integer CommandIndex_ = -1;
};

class TAdvToolBarButton : public TAdvCustomToolBarButton {
 public:
  explicit TAdvToolBarButton(TComponent* AOwner) : TAdvCustomToolBarButton(AOwner) {}
  std::string ClassName() const override { return "TAdvToolBarButton"; }
};

// Stands for one top-level item of a toolbar's menu.
class TAdvToolBarMenuButton : public TAdvCustomToolBarButton {
 public:
  explicit TAdvToolBarMenuButton(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvToolBarMenuButton"; }
  bool IsMenuButton() const override { return true; }

 protected:
  void DrawButton(TCanvas* ACanvas) override;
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

  // What the buttons ask of their toolbar. The option window and the menu mode do not exist
  // yet: nothing to hide, no menu tracked, the hot button is the one the mouse made hot.
  void HideOptionWindow();
  void FillOptionWindow();
  void ShowOptionWindow(Integer X, Integer Y, bool UsePoint);
  TOptionSelectorWindow* GetOptionWindow() const { return OptionWindow_; }
  TControlSelectorPanel* GetOptionPanel() const { return OptionPanel_; }
  // The customizer component (no form of the program links one).
  TToolBarLayoutCustomizer* GetCustomizer() const { return Customizer_; }
  void SetCustomizer(TToolBarLayoutCustomizer* Value);
  // MDI buttons: the platform has no MDI, so without a lookup installed (SetMDIChildLookup) a
  // form never has a maximised child and the buttons never show.
  TCustomForm* FindOwnerForm() const;
  TCustomForm* GetMDIChild() const;
  bool GetMDIButtonsShown() const { return MDIButtonsShown_; }
  TRect GetMDICloseRect() const;
  TRect GetMDIRestoreRect() const;
  TRect GetMDIMinimizeRect() const;
  void DrawMDIButtons(TCanvas* C);
  void CloseMDIChild();
  void RestoreMDIChild();
  void MinimizeMDIChild();
  // The hot and pressed flags of the close (0), restore (1) and minimise (2) buttons.
  bool GetMDIButtonHot(Integer Button) const { return MDIHot_[Button]; }
  bool GetMDIButtonDown(Integer Button) const { return MDIDown_[Button]; }
  bool GetMenuTracking() const { return MenuTracking_; }
  // In keyboard menu mode the hot button stays hot when the mouse leaves it.
  bool MenuModeHoldsHot() const { return KeyboardTracking_; }
  void ButtonHotChanged(TAdvCustomToolBarButton* Button);
  TAdvCustomToolBarButton* GetHotButton() const { return HotButton_; }
  // Shows a button's drop-down menu below it and waits for it to close.
  virtual bool TrackButtonMenu(TAdvCustomToolBarButton* Button);
  // Posted to itself when a drop-down menu has closed.
  static constexpr UINT WM_MENUCLOSED = 0x1400;
  // Gives the menu's items to their buttons again; rebuilds them when one is missing.
  void UpdateMenuButtons();
  TAdvCustomToolBarButton* GetTrackedButton() const { return TrackedButton_; }
  TAdvCustomToolBarButton* GetOpenMenuButton() const { return OpenMenuButton_; }
  TPopupMenu* GetTempMenu() const { return TempMenu_; }

  // Painting and the geometry of the toolbar's parts (client coordinates).
  TRect GetCaptionRect() const;
  TRect GetBackgroundRect() const;
  TRect GetCloseButtonRect() const;
  TRect GetOptionButtonRect() const;
  TRect GetCaptionOptionRect() const;
  TRect GetDragGripRect() const;
  TRect GetRightHandleRect() const;
  bool RightHandleShown() const;
  void DrawDragGrip();
  void DrawRightHandle();
  void DrawCloseButton();
  void DrawOptionButton();
  // Hot and pressed looks of the parts (set by the mouse handling).
  bool RightHandleHot = false, RightHandleDown = false;
  bool CloseHot = false, CloseDown = false, OptionHot = false, OptionDown = false;
  bool CaptionOptionHot = false, CaptionOptionDown = false;
  // The caption option button fades in 40 ms steps of 20 percent: a hover fade blends the hot
  // look with the caption, a press fade the pressed look with the hot one.
  enum TCaptionFadePhase { cfStopped, cfHover, cfPress };
  TCaptionFadePhase CaptionOptionPhase = cfStopped;
  Integer CaptionOptionHoverFade = 0, CaptionOptionPressFade = 0, CaptionOptionStep = 0;
  void CaptionFadeTick();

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
  void SetAutoMDIButtons(bool Value);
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
  // Where the floating state is kept (the dock panel passes its settings on, the section stays).
  AdvToolBar::TPersistence* GetPersistence() const { return Persistence_.get(); }
  void SaveState();
  void LoadState();

  // Menu mode and keyboard.
  virtual void EndMenuMode();
  virtual void ClickToolBarButton(TAdvCustomToolBarButton* Button, bool UseMouseEvent);
  virtual void RunMenuMode(TAdvCustomToolBarButton* Button);
  virtual void BeginMenuMode(TAdvCustomToolBarButton* Button);
  TAdvCustomToolBarButton* FindAccelButton(Word Key) const;
  TAdvCustomToolBarButton* ButtonAt(Integer X, Integer Y) const;
  void SetHotButton(TAdvCustomToolBarButton* Button);
  bool SelectMenuButton(Integer N);
  bool GetInMenuMode() const { return InMenuMode_; }
  bool GetKeyboardTracking() const { return KeyboardTracking_; }
  bool GetNoMenuOpen() const { return NoMenuOpen_; }
  bool IsMenuShortCut(Word Key, TShiftState Shift);

  // Dragging, floating and docking.
  void DragToolBar(TShiftState Shift, Integer X, Integer Y);
  void Float(Integer X, Integer Y, bool UsePoint);
  void CloseToolBar();
  bool CanDockTo(TAdvDockPanel* DockPanel) const;
  bool PtInDragGrip(Integer X, Integer Y) const;
  bool PtInRightHandle(Integer X, Integer Y) const;
  bool PtInFloatingCaption(Integer X, Integer Y) const;
  bool PtInCloseButton(Integer X, Integer Y) const;
  bool PtInOptionButton(Integer X, Integer Y) const;
  bool GetDragging() const { return Dragging_; }
  TCustomForm* GetOwnerForm() const { return OwnerForm_; }
  bool GetHiddenWithForm() const { return HiddenWithForm_; }

  TNotifyEvent OnClose;
  TOptionEvent OnOptionClick;
  // The right handle or the floating option button was pressed.
  void OptionClick();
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
  bool IsHidden(TControl* C) const { return HiddenControls_ && HiddenControls_->Contains(C); }
  // Whether the focused window lies within the toolbar.
  bool GetFocusWithin() const { return FocusWithin_; }

  // Control lists.
  void ControlAdded(TControl* Control);
  // A control was moved by hand (not by the arrangement): it takes its place by position.
  void ControlPlaced(TControl* Control);
  void ControlRemoved(TControl* Control);
  void ApplyStylerToControls();
  Integer GetShrinkRoom() const;
  Integer GetGrowRoom() const;
  // For the customizer.
  Integer GetArrangedCount() const { return ArrangedControls_ ? ArrangedControls_->GetCount() : 0; }
  TControl* GetArrangedControl(Integer Index) const;
  Integer IndexOfArrangedControl(TControl* Control) const;
  void MoveArrangedControl(Integer FromIndex, Integer ToIndex);
  // Puts each control of Order at its index (those past the end stay where they are), every
  // other control after them in its order; the line is arranged once.
  void MoveArrangedControls(const std::vector<TControl*>& Order);
  void CheckInvariants() const;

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
  friend class TAdvDockPanel;
  friend class TRowCollection;
  friend class TRowCollectionItem;
  friend class TFloatingWindow;
  // Stores the state from the floating window's destructor, while the toolbar still floats.
  void SaveStateWhileFloating();
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DragMove(Integer X, Integer Y);
  void FillCandidates();
  void ReadCandidateRects();
  // Changes the framework parent; while dragging the window survives the move.
  void MoveToParent(TWinControl* AParent);
  void KillFloatTimer();
  void FloatTimerTick();
  bool OwnerFormShown() const;
  struct TDockCandidate {
    TAdvDockPanel* Panel;
    TRect Rect;
  };
  std::vector<TDockCandidate> Candidates_;
  bool InMenuMode_ = false, KeyboardTracking_ = false, NoMenuOpen_ = false;
  TAdvCustomToolBarButton* PendingButton_ = nullptr;
  TTimer* PendingTimer_ = nullptr;
  TTimer* CaptionFadeTimer_ = nullptr;
  TOptionSelectorWindow* OptionWindow_ = nullptr;
  TControlSelectorPanel* OptionPanel_ = nullptr;
  TToolBarLayoutCustomizer* Customizer_ = nullptr;
  bool MDIButtonsShown_ = false;
  bool MDIHot_[3] = {false, false, false};
  bool MDIDown_[3] = {false, false, false};
  TRect MDIRect(Integer Button) const;
  bool MDIMouseDown(Integer X, Integer Y);
  void MDIMouseMove(Integer X, Integer Y);
  void MDIMouseUp(Integer X, Integer Y);
  TCustomForm* SubclassedForm_ = nullptr;
  TWndMethod SavedFormProc_;
  void EndMDISubclass();
  TAdvCustomToolBarButton *TrackedButton_ = nullptr, *OpenMenuButton_ = nullptr;
  TPopupMenu* TempMenu_ = nullptr;
  TMenuItem* TempMenuItem_ = nullptr;
  void RestoreTempMenu();
  void MenuClosed();
  // Set false when we go, so that a menu loop or popup still on the stack stops touching us.
  std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
  // While a drop-down's popup runs: where its temporary menu goes should we be freed meanwhile.
  TComponent** PopupOrphan_ = nullptr;
  // Ends our menu mode and lets go of the hooks that point at us (destructor).
  void LeaveMenuHooks();
  TPoint MenuPosition(TAdvCustomToolBarButton* Button, TPopupMenu* Menu) const;
  void StartCaptionFade(TCaptionFadePhase Phase, Integer Step);
  void StopCaptionFade();
  void HintShow(THintInfo& Info);
  void PendingTick();
  bool MenuModeMessage(TMessage& Message);
  bool Dragging_ = false;
  // A drag asked for by a press runs once the framework is done with the press, which reads us.
  bool InPress_ = false, DragPending_ = false;
  TShiftState PendingShift_;
  TPoint PendingAt_{};
  void StartDrag(TShiftState Shift, Integer X, Integer Y);
  TPoint DragStart_{};
  TCustomForm* OwnerForm_ = nullptr;
  bool HiddenWithForm_ = false;
  UINT_PTR FloatTimerId_ = 0;
  TCursor LoadedCursor_ = crDefault;
  void PaintCaption(TCanvas* C);
  void PaintBackground(TCanvas* C);
  void PaintBevel(TCanvas* C);
  void PaintDragGrip(TCanvas* C);
  void PaintRightHandle(TCanvas* C);
  void PaintCaptionOption(TCanvas* C);
  void PaintCloseButton(TCanvas* C);
  void PaintCaptionButtonFace(TCanvas* C, const TRect& R, bool Down, bool Hot);
  void PaintOptionButton(TCanvas* C);
  void PaintRoundedCorners(TCanvas* C);
  void PaintBorder(TCanvas* C);
  // The colour the dock panel shows at a point of the toolbar's client coordinates.
  TColor DockPixel(Integer X, Integer Y) const;
  bool DragGripShown() const;
  Integer StartOffset() const { return DragGripShown() ? GripSize_ + 2 : 2; }
  static bool IsSeparator(TControl* C) { return dynamic_cast<TAdvToolBarSeparator*>(C) != nullptr; }
  Integer LengthOf(TControl* C) const { return IsHorizontal() ? C->GetWidth() : C->GetHeight(); }
  Integer CoordOf(TControl* C) const { return IsHorizontal() ? C->GetLeft() : C->GetTop(); }
  Integer IndexForPosition(TControl* Control) const;
  void PlaceInArranged(TControl* Control);
  void JoinArranged(TControl* Control);
  bool JoinIndexCurrent() const;
  void RebuildJoinIndex();
  void ControlMoved(TControl* Control);
  bool ArrangeLater();
  void NotePlaced();
  void SizeMenuButtons();
  bool PlacedResized() const;
  void BuildArrangedControls();
  bool SideOfParent() const;
  void ReparentHidden(TControl* C);
  Integer GroupSeparator(Integer ArrangedIndex) const;
  bool GroupOthersHidden(Integer ArrangedIndex) const;
  std::vector<TControl*> HiddenFromScratch() const;
  void FitSeparators();
  Integer FloatingLayout(Integer W, Integer& MinFree, Integer& LastFree) const;
  TSize FloatingSizeFor(Integer Rows) const;
  void RecomputeControlSizes();
  void FocusChanged(TWinControl* Focused);

  bool FocusWithin_ = false;
  bool MenuTracking_ = false;
  TAdvCustomToolBarButton* HotButton_ = nullptr;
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
  std::unique_ptr<AdvToolBar::TPersistence> Persistence_;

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
  bool ArrangePending_ = false;  // a change came while alignment was held off
  TPlacedSizes Placed_;  // the arranged controls as the last arrangement left them
  // Where a new control joins the line, found by halving rather than by a walk over every control
  // (a batch of n added controls costs n, not n squared): the greatest coordinate up to each
  // entry of ArrangedControls. It holds while the list, the orientation and the places of the
  // controls are those it was made for; only toolbar controls report their moves, so a line
  // holding any other control walks.
  struct TJoinIndex {
    uint64_t ListVersion = ~uint64_t(0), Moves = ~uint64_t(0);
    bool Horizontal = true;
    bool Usable = false;
    std::vector<Integer> UpTo;
  } Join_;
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
