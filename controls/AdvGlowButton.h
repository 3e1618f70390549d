// The glow button: its colour sets (TGlowButtonAppearance) with their presets, the content
// painter shared by painting and measuring, the key-tip window and the button itself
// (TAdvCustomGlowButton, published as TAdvGlowButton). The toolbar styler keeps two
// appearances and hands them to the glow buttons on its toolbars.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controls/AdvHintInfo.h"
#include "controls/AdvStyleIF.h"
#include "controls/GDIPicture.h"
#include "platform/core/Classes.h"
#include "platform/core/Colors.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/ImgList.h"

enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

// Holds five groups of values, for normal, hot, down, checked and disabled. Each group has a
// border colour, a colour pair with its gradient for one half of the face, and a mirror pair with
// its gradient for the other. Assign copies field by field, so a field added here must be added
// there too, or copies will keep their old value for it.
class TGlowButtonAppearance : public TPersistent {
 public:
  TGlowButtonAppearance();
  std::string ClassName() const override { return "TGlowButtonAppearance"; }
  // From another appearance: every colour and gradient directly, then SystemFont through its
  // setter (so OnChange fires only when that changes). Other sources: the framework's rule.
  void Assign(TPersistent* Source) override;

  // Colours and gradients store only: no change event.
  TColor BorderColor = clSilver;
  TColor BorderColorHot = clBlue;
  TColor BorderColorDown = clNavy;
  TColor BorderColorChecked = clBlue;
  TColor BorderColorDisabled = clGray;
  TColor Color = clWhite;
  TColor ColorTo = 0xFFFFFF;
  // Colours without an initialiser get their value in the constructor body. That runs after the
  // initialisers in this class, so the hot and normal colours it derives from are ready whatever
  // the order of declaration.
  TColor ColorChecked;
  TColor ColorCheckedTo;
  TColor ColorDisabled;
  TColor ColorDisabledTo;
  TColor ColorDown;
  TColor ColorDownTo;
  // The hot colours are the source of the down and checked defaults at construction only. Changing
  // ColorHot afterwards leaves ColorDown and ColorChecked as they were, so a custom scheme has to
  // set those as well.
  TColor ColorHot = 0xF5F0E1;
  TColor ColorHotTo = 0xF9D2B2;
  TColor ColorMirror = clSilver;
  TColor ColorMirrorTo = 0xFFFFFF;
  TColor ColorMirrorHot = 0xF5C8AD;
  TColor ColorMirrorHotTo = 0xFFF8F4;
  TColor ColorMirrorDown;
  TColor ColorMirrorDownTo;
  TColor ColorMirrorChecked;
  TColor ColorMirrorCheckedTo;
  TColor ColorMirrorDisabled;
  TColor ColorMirrorDisabledTo;
  TGDIPGradient Gradient = ggVertical;
  TGDIPGradient GradientMirror = ggVertical;
  TGDIPGradient GradientHot = ggRadial;
  TGDIPGradient GradientMirrorHot = ggRadial;
  TGDIPGradient GradientDown = ggRadial;
  TGDIPGradient GradientMirrorDown = ggRadial;
  TGDIPGradient GradientChecked = ggRadial;
  TGDIPGradient GradientMirrorChecked = ggVertical;
  // The style presets do not write the disabled gradients or colours, so these values outlast a
  // change of style.
  TGDIPGradient GradientDisabled = ggRadial;
  TGDIPGradient GradientMirrorDisabled = ggRadial;

  bool GetSystemFont() const { return SystemFont_; }
  // Setting the value it already has does nothing, which also keeps a handler that sets the same
  // value again from recursing.
  void SetSystemFont(bool Value);

  // May stay empty, as it is tested before the call. It reports the font flag and not the colours,
  // so a listener cannot rely on it to notice a recoloured appearance.
  TNotifyEvent OnChange;

 private:
  bool SystemFont_ = true;
};

// Each channel c with percentage p (negative = darker): max(p, 0) when c is 0, else
// round(c * min(100 + p, 100) / 100) with halves to even.
TColor GlowShadeColor(TColor Color, Integer PercentR, Integer PercentG, Integer PercentB);

// The glow button's presets written straight into an appearance (no change event); false for
// asCustom and unmapped values, which change nothing.
bool ApplyGlowAppearanceStyle(TGlowButtonAppearance* Appearance, TAppearanceStyle AStyle);

// ---- The button ----

// The framework's buttons have a layout type of their own with fewer values.
namespace AdvGlowButton {
// A plain enum puts its value names into the surrounding scope, so without the namespace
// blGlyphLeft and the others would land beside the framework's own. Code outside has to qualify
// them, as TGlowContent does for its Layout.
enum TButtonLayout {
  blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom, blGlyphLeftAdjusted, blGlyphRightAdjusted,
  blGlyphTopAdjusted, blGlyphBottomAdjusted
};
}  // namespace AdvGlowButton

enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };
enum TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };
enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };
enum TShortCutHintPos { shpLeft, shpTop, shpRight, shpBottom };
enum TAdvButtonStyle { bsButton, bsCheck };
enum TDropDownPosition { dpRight, dpBottom };
enum TDropDownDirection { ddDown, ddRight };
enum TButtonSizeState { bsGlyph, bsLabel, bsLarge };
// What OnDrawButton reports: 0 normal, 1 hot, 2 pressed.
enum TGlowButtonState { gbsNormal, gbsHot, gbsPressed };
// The paint state besides hot.
enum TGlowPaintState { gpsUp, gpsDisabled, gpsPressed, gpsLatched };

// Declared ahead because the action link below keeps a pointer to the button before the class is
// defined.
class TAdvCustomGlowButton;
using TGlowButtonDrawEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, TRect Rect, TGlowButtonState State)>;
using TGlowButtonSizeEvent = std::function<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight)>;

// The interval of the fade timer for every glow button (milliseconds).
extern UINT GlowButtonFadeInterval;
// The width (dpRight) or height (dpBottom) of the drop-down part.
constexpr Integer GlowDropDownSize = 13;

// Colour blend of the fades: c1 at 100 % and above, c2 at 0 % and below.
TColor GlowBlendColor(TColor C1, TColor C2, Integer Percent);

// One look of the button: the two halves' colours and gradients and the border.
struct TGlowLook {
  // These defaults equal the normal colours of a new TGlowButtonAppearance. A look is a set of
  // plain values, so it can be blended or altered for one paint without touching the appearance it
  // came from.
  TColor Color = clWhite, ColorTo = clWhite, ColorMirror = clSilver, ColorMirrorTo = clWhite;
  TColor BorderColor = clSilver;
  TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
};

// Everything the content painter needs for one call.
struct TGlowContent {
  TGlowLook Look;
  std::string Caption;
  // The pointers in this struct are borrowed: it has no destructor and frees nothing. The font,
  // image list, picture and glyph must therefore live until GlowPaintContent has returned.
  TFont* Font = nullptr;
  TCustomImageList* Images = nullptr;
  Integer ImageIndex = -1;
  // Kept apart from Enabled, so the caller can choose the state of the image and that of the face
  // independently.
  bool ImageEnabled = true;
  TGDIPPicture* Picture = nullptr;
  TBitmap* Glyph = nullptr;   // from the glyph hook; ignored unless larger than 1 by 1
  TSize ForcedImageSize{0, 0};  // 0 by 0: none
  AdvGlowButton::TButtonLayout Layout = AdvGlowButton::blGlyphLeft;
  Integer Spacing = 2;
  TStringTrimming Trimming = StringTrimmingNone;
  bool WordWrap = true;
  TAntiAlias AntiAlias = aaClearType;
  bool Rounded = true;
  bool BorderSingle = true;
  TButtonPosition Position = bpStandalone;
  bool DropDownButton = false;
  TDropDownPosition DropDownPosition = dpRight;
  TDropDownDirection DropDownDirection = ddDown;
  bool DropDownSplit = true;
  bool Enabled = true;
  bool Highlighted = false;
  bool Hot = false;
  bool FocusRing = false;
  Integer DropDownState = 0;  // 0 none, 1 shown, 2 hot
  bool SkipBackground = false;
};

// Draws the face into R, or with MeasureOnly only returns the content size (image and caption
// with their spacing) and draws nothing.
TSize GlowPaintContent(TCanvas* Canvas, const TRect& R, const TGlowContent& P, bool MeasureOnly);

// The key tip: white-to-silver bands, the text centred, a grey rounded outline.
class TShortCutHintWindow : public THintWindow {
 public:
  explicit TShortCutHintWindow(TComponent* AOwner);
  std::string ClassName() const override { return "TShortCutHintWindow"; }
  // Takes the canvas as an argument and is public, so the tip can be drawn onto a canvas other
  // than the window's own, which the protected Paint does not allow.
  void PaintTo(TCanvas* C);

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
};

// Carries three properties from an action to the button: checked, group index and image index. In
// the framework's scheme each Is...Linked query decides whether the matching setter may pass the
// action's value on, so a query and its setter have to be changed together.
class TAdvGlowButtonActionLink : public TControlActionLink {
 public:
  explicit TAdvGlowButtonActionLink(TObject* AClient);
  std::string ClassName() const override { return "TAdvGlowButtonActionLink"; }
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(int Value) override;
  void SetImageIndex(int Value) override;

 protected:
  // C++ does not dispatch to this override while the base constructor runs, so FClient cannot be
  // filled from there. The client arrives as a plain TObject, while FClient needs the button type.
  void AssignClient(TObject* AClient) override;
  // A borrowed pointer; the link does not own the button.
  TAdvCustomGlowButton* FClient = nullptr;
  Integer FImageIndex = 0;
};

// Input handlers, the action link and the property setters change the state kept here, and
// painting turns that state into a TGlowLook and a TGlowContent for GlowPaintContent. Measuring
// uses the same content type, so anything that alters the space taken by image or caption concerns
// both. The hot flag and the two fade steps are held beside State_ and not inside it, which lets
// hot combine with pressed or latched.
class TAdvCustomGlowButton : public TCustomControl, public IAppearanceStyle {
 public:
  explicit TAdvCustomGlowButton(TComponent* AOwner);
  ~TAdvCustomGlowButton() override;
  std::string ClassName() const override { return "TAdvCustomGlowButton"; }

  // Looks.
  TGlowButtonAppearance* GetAppearance() const { return Appearance_.get(); }
  // Copies the values into the button's own object instead of keeping V. The caller still owns V,
  // and pointers obtained from GetAppearance stay valid across the call. A copy that changes
  // colours only raises no OnChange.
  void SetAppearance(TGlowButtonAppearance* V) { Appearance_->Assign(V); }
  TAntiAlias GetAntiAlias() const { return AntiAlias_; }
  void SetAntiAlias(TAntiAlias V);
  void SetAutoSize(bool V) override;
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  TFocusType GetFocusType() const { return FocusType_; }
  // Repaints even when the value is unchanged. The size is not measured again.
  void SetFocusType(TFocusType V) { FocusType_ = V; Invalidate(); }
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  TCustomImageList* GetHotImages() const { return HotImages_; }
  void SetHotImages(TCustomImageList* V);
  TCustomImageList* GetDisabledImages() const { return DisabledImages_; }
  void SetDisabledImages(TCustomImageList* V);
  Integer GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(Integer V);
  TGDIPPicture* GetPicture() const { return Picture_.get(); }
  // Like the hot and disabled pictures and the office hint, this is copied by Assign into an
  // object the button owns, so V may be freed afterwards.
  void SetPicture(TGDIPPicture* V) { Picture_->Assign(V); }
  TGDIPPicture* GetHotPicture() const { return HotPicture_.get(); }
  void SetHotPicture(TGDIPPicture* V) { HotPicture_->Assign(V); }
  TGDIPPicture* GetDisabledPicture() const { return DisabledPicture_.get(); }
  void SetDisabledPicture(TGDIPPicture* V) { DisabledPicture_->Assign(V); }
  Integer GetMarginHorz() const { return MarginHorz_; }
  void SetMarginHorz(Integer V);
  Integer GetMarginVert() const { return MarginVert_; }
  void SetMarginVert(Integer V);
  TAdvHintInfo* GetOfficeHint() const { return OfficeHint_.get(); }
  void SetOfficeHint(TAdvHintInfo* V) { OfficeHint_->Assign(V); }
  TButtonPosition GetPosition() const { return Position_; }
  void SetPosition(TButtonPosition V);
  bool GetRounded() const { return Rounded_; }
  void SetRounded(bool V);
  bool GetShowCaption() const { return ShowCaption_; }
  void SetShowCaption(bool V);
  bool GetShowDisabled() const { return ShowDisabled_; }
  void SetShowDisabled(bool V);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  Integer GetSpacing() const { return Spacing_; }
  void SetSpacing(Integer V);
  bool GetTransparent() const { return Transparent_; }
  // Only stores the flag and requests no repaint, unlike SetFocusType and SetDropDownSplit.
  void SetTransparent(bool V) { Transparent_ = V; }
  TStringTrimming GetTrimming() const { return Trimming_; }
  void SetTrimming(TStringTrimming V);
  AdvGlowButton::TButtonLayout GetLayout() const { return Layout_; }
  void SetLayout(AdvGlowButton::TButtonLayout V);

  // Behaviour.
  bool GetCancel() const { return Cancel_; }
  void SetCancel(bool V) { Cancel_ = V; }
  bool GetDefault() const { return Default_; }
  void SetDefault(bool V) { Default_ = V; }
  TModalResult GetModalResult() const { return ModalResult_; }
  void SetModalResult(TModalResult V) { ModalResult_ = V; }
  bool GetRepeatClick() const { return RepeatClick_; }
  void SetRepeatClick(bool V) { RepeatClick_ = V; }
  Integer GetInitRepeatPause() const { return InitRepeatPause_; }
  // Stored as given, with no range check, and a repeat already under way is not restarted. The
  // same holds for SetRepeatPause.
  void SetInitRepeatPause(Integer V) { InitRepeatPause_ = V; }
  Integer GetRepeatPause() const { return RepeatPause_; }
  void SetRepeatPause(Integer V) { RepeatPause_ = V; }
  const std::string& GetShortCutHint() const { return ShortCutHint_; }
  void SetShortCutHint(const std::string& V) { ShortCutHint_ = V; }
  TShortCutHintPos GetShortCutHintPos() const { return ShortCutHintPos_; }
  void SetShortCutHintPos(TShortCutHintPos V) { ShortCutHintPos_ = V; }
  std::string GetVersion() const;
  // Accepts a value and drops it, so the property can be written without changing what GetVersion
  // reports.
  void SetVersion(const std::string&) {}

  bool GetDown() const { return Down_; }
  void SetDown(bool V);
  Integer GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(Integer V);
  bool GetAllowAllUp() const { return AllowAllUp_; }
  void SetAllowAllUp(bool V);
  TAdvButtonStyle GetStyle() const { return Style_; }
  // Leaves Down_ and State_ as they are, so a button that is down is not released by a change of
  // style.
  void SetStyle(TAdvButtonStyle V) { Style_ = V; }
  bool GetDropDownButton() const { return DropDownButton_; }
  void SetDropDownButton(bool V);
  TDropDownPosition GetDropDownPosition() const { return DropDownPosition_; }
  void SetDropDownPosition(TDropDownPosition V);
  TDropDownDirection GetDropDownDirection() const { return DropDownDirection_; }
  void SetDropDownDirection(TDropDownDirection V);
  bool GetDropDownSplit() const { return DropDownSplit_; }
  // Requests a repaint but leaves NeedsMeasure_ alone, so the split setting is treated as a matter
  // of looks and not of size.
  void SetDropDownSplit(bool V) { DropDownSplit_ = V; Invalidate(); }
  TPopupMenu* GetDropDownMenu() const { return DropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* V);
  TButtonSizeState GetMaxButtonSizeState() const { return MaxButtonSizeState_; }
  void SetMaxButtonSizeState(TButtonSizeState V);
  TButtonSizeState GetMinButtonSizeState() const { return MinButtonSizeState_; }
  void SetMinButtonSizeState(TButtonSizeState V);
  TButtonSizeState GetButtonSizeState() const { return SizeState_; }
  void SetButtonSizeState(TButtonSizeState V);
  // The size the button needs in a size state.
  TSize GetSizeForState(TButtonSizeState State);

  void ShowShortCutHint();
  void HideShortCutHint();
  // Null as long as no key tip has been created, so callers must test the result.
  TShortCutHintWindow* GetShortCutHintWindow() const { return KeyTip_; }

  // Implements IAppearanceStyle, through which a caller can restyle the button without knowing its
  // class. ApplyGlowAppearanceStyle raises no change event, so a repaint does not follow from the
  // preset alone.
  void ApplyStyle(TAppearanceStyle AStyle) override;
  void Click() override;
  // The framework calls this once the stored properties have been read. Until then they arrive one
  // at a time, so values that depend on each other, such as Down and GroupIndex, can first be
  // settled here.
  void Loaded() override;
  // The framework's way of telling the button that another component is being removed. It matters
  // for the image lists and the drop-down menu, which the button points to but does not own.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

  // Internal state, readable by the toolbars, the customizer and tests.
  TGlowPaintState GetState() const { return State_; }
  bool GetHot() const { return Hot_; }
  bool GetDropDownHot() const { return DropDownHot_; }
  bool GetMenuShowing() const { return MenuShowing_; }
  bool GetActive() const { return Active_; }
  Integer GetHotStep() const { return StepHot_; }
  Integer GetDownStep() const { return StepDown_; }
  bool FadeTimerRunning() const { return FadeTimer_; }
  bool GetCreatedByCustomizer() const { return CreatedByCustomizer_; }
  void SetCreatedByCustomizer(bool V) { CreatedByCustomizer_ = V; }
  Integer GetCommandIndex() const { return CommandIndex_; }
  // Made by a toolbar customizer for one of its commands.
  bool CustomizerMade = false;
  void SetCommandIndex(Integer V) { CommandIndex_ = V; }
  bool CheckedLinked = false;

  TNotifyEvent OnDropDown;
  // TGlowButtonState has no value for disabled or latched, so a handler that needs to tell those
  // apart has to ask the button through GetState.
  TGlowButtonDrawEvent OnDrawButton;
  // Unpublished: after the button's own key-down handling; at the start of Click; after
  // automatic sizing computed a size.
  TKeyEvent OnInternalKeyDown;
  TNotifyEvent OnInternalClick;
  // Width and height are passed by reference, so a handler can replace the computed size as well
  // as read it.
  TGlowButtonSizeEvent OnGetSize;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  TControlActionLink* CreateActionLink() override;
  void CreateWnd() override;

  virtual void RepeatTimerStep();
  // Empty here; a subclass overrides it to draw on top of the finished button.
  virtual void AfterPaint(TCanvas*) {}
  // Leaves the bitmap untouched. An override that supplies a glyph must make it larger than 1 by
  // 1, because the painter ignores anything smaller.
  virtual void GetGlyphHook(TBitmap*) {}
  virtual Cardinal GetVersionNumber() const;
  virtual bool IsMenuButton() const { return false; }

 private:
  // FadeKind_ holds one of these at a time, so the hot and the press fade cannot both be recorded
  // as running, although each has its own step counter.
  enum TFadeKind { fkNone, fkHot, fkDown };
  void ReLay();
  void FixState();
  // The five look functions are const and return by value. A fade can take two of them and mix
  // their colours with GlowBlendColor while Appearance_ stays as it was set.
  TGlowLook LookNormal() const;
  TGlowLook LookHot() const;
  TGlowLook LookDown() const;
  TGlowLook LookChecked() const;
  TGlowLook LookDisabled() const;
  // The size state is a parameter, so content can be built for a state the button is not in,
  // without changing SizeState_ for it. The result carries borrowed pointers and is meant for
  // immediate use.
  TGlowContent ContentFor(TButtonSizeState SizeState, bool ForMeasure);
  // Layout and drop-down position are passed in as well, so a size can be worked out for a
  // combination other than the current one.
  TSize MeasuredSize(TButtonSizeState SizeState, AdvGlowButton::TButtonLayout Layout, TDropDownPosition DDPos);
  void PaintFromParent(TCanvas* C);
  void EnsureFadeTimer();
  void StopFadeTimer();
  void FadeTick();
  void StartRepeat();
  void StopRepeat();
  void DoMouseEnter();
  void DoMouseLeave();
  void ReleaseLogic(int X, int Y);
  bool WouldDropDown() const;
  void DoDropDown();
  void KeyboardDropDown();
  void KeyboardClick();
  void PopupAt();
  void UpdateTracking();
  void UpdateExclusive();
  // Private members are open to other objects of the same class, so one button can call this
  // directly on another.
  void ButtonPressed(Integer Group, TAdvCustomGlowButton* Sender);
  bool InDropDownPart(int X, int Y) const;

  // The unique_ptr members are owned and are freed with the button. Their getters hand out plain
  // pointers, which must not be deleted or kept beyond the button's life.
  std::unique_ptr<TGlowButtonAppearance> Appearance_;
  std::unique_ptr<TGDIPPicture> Picture_, HotPicture_, DisabledPicture_;
  std::unique_ptr<TAdvHintInfo> OfficeHint_;
  TAntiAlias AntiAlias_ = aaClearType;
  TBorderStyle BorderStyle_ = bsSingle;
  TFocusType FocusType_ = ftBorder;
  // Borrowed, so nothing frees these lists along with the button. A list that dies first would
  // leave a dangling pointer unless it is cleared.
  TCustomImageList* Images_ = nullptr;
  TCustomImageList* HotImages_ = nullptr;
  TCustomImageList* DisabledImages_ = nullptr;
  Integer ImageIndex_ = -1;
  Integer MarginHorz_ = 2, MarginVert_ = 2;
  TButtonPosition Position_ = bpStandalone;
  bool Rounded_ = true;
  bool ShowCaption_ = true, ShowDisabled_ = true, WordWrap_ = true;
  Integer Spacing_ = 2;
  bool Transparent_ = false;
  TStringTrimming Trimming_ = StringTrimmingNone;
  AdvGlowButton::TButtonLayout Layout_ = AdvGlowButton::blGlyphLeft;
  bool Cancel_ = false, Default_ = false;
  TModalResult ModalResult_ = mrNone;
  bool RepeatClick_ = false;
  Integer InitRepeatPause_ = 400, RepeatPause_ = 100;
  std::string ShortCutHint_;
  TShortCutHintPos ShortCutHintPos_ = shpTop;
  bool Down_ = false;
  bool LoadedDown_ = false, HasLoadedDown_ = false;
  Integer GroupIndex_ = 0;
  bool AllowAllUp_ = false;
  TAdvButtonStyle Style_ = bsButton;
  bool DropDownButton_ = false;
  TDropDownPosition DropDownPosition_ = dpRight;
  TDropDownDirection DropDownDirection_ = ddDown;
  bool DropDownSplit_ = true;
  TPopupMenu* DropDownMenu_ = nullptr;
  TButtonSizeState MaxButtonSizeState_ = bsLarge, MinButtonSizeState_ = bsGlyph, SizeState_ = bsLarge;
  // Both saved values start equal to the defaults of Layout_ and DropDownPosition_, so putting
  // them back before anything was saved changes nothing on a new button.
  AdvGlowButton::TButtonLayout SavedLayout_ = AdvGlowButton::blGlyphLeft;
  TDropDownPosition SavedDropDownPosition_ = dpRight;

  TGlowPaintState State_ = gpsUp;
  bool Hot_ = false, MouseIn_ = false, Entered_ = false, Tracking_ = false;
  bool Pressed_ = false, PressFade_ = false, PendingPressFade_ = false;
  bool DropDownHot_ = false, MenuShowing_ = false, Active_ = false;
  // A press that drops the menu runs it after the framework's press handling, which reads us.
  bool InPress_ = false, DropPending_ = false;
  // Five additions of 20 go from 0 to 100, the span of the percentage in GlowBlendColor. That
  // function holds the end colour beyond either limit, so a step that overshoots does no harm to
  // the blend.
  Integer StepHot_ = 0, StepDown_ = 0, FadeInc_ = 20;
  TFadeKind FadeKind_ = fkNone;
  bool FadeTimer_ = false;
  bool RepeatTimer_ = false;
  // Starts true, so a new button counts as not yet measured.
  bool NeedsMeasure_ = true;
  TShortCutHintWindow* KeyTip_ = nullptr;
  bool CreatedByCustomizer_ = false;
  Integer CommandIndex_ = -1;
};

// Adds only its constructor and class name. Behaviour belongs in TAdvCustomGlowButton, where other
// descendants share it.
class TAdvGlowButton : public TAdvCustomGlowButton {
 public:
  explicit TAdvGlowButton(TComponent* AOwner) : TAdvCustomGlowButton(AOwner) {}
  std::string ClassName() const override { return "TAdvGlowButton"; }
};
