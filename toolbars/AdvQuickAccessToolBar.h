// The quick access toolbar (a short row of buttons in a tabbed container's caption band, with a
// customize button and a button for what does not fit), its small vista buttons, and the popup
// in which a toolbar shown in compact form unfolds.
#pragma once

#include "controls/AdvGlowButton.h"
#include "toolbars/AdvOptionWindow.h"

class TAdvGlowButton;

// What a quick access toolbar needs of the container it stands in: the caption band it fills
// (in the container's client coordinates) and the container's styler.
class IQuickAccessContainer {
 public:
  virtual ~IQuickAccessContainer() = default;
  virtual TRect QuickAccessBand() const = 0;
  virtual TCustomAdvToolBarStyler* QuickAccessStyler() const = 0;
};

// A small glow-style button: the quick access toolbar's customize and more buttons.
class TAdvVistaButton : public TGraphicControl {
 public:
  explicit TAdvVistaButton(TComponent* AOwner);
  ~TAdvVistaButton() override;
  std::string ClassName() const override { return "TAdvVistaButton"; }
  void WndProc(TMessage& Message) override;

  TGlowButtonAppearance* GetAppearance() const { return Appearance_.get(); }
  void SetAppearance(TGlowButtonAppearance* Value) { Appearance_->Assign(Value); }
  Integer GetGlyphKind() const { return GlyphKind_; }
  void SetGlyphKind(Integer Value);
  Integer GetGlyphVariant() const { return GlyphVariant_; }
  void SetGlyphVariant(Integer Value);
  bool GetHeldDown() const { return HeldDown_; }
  void SetHeldDown(bool Value);
  // Corners (bit 0 top left, 1 top right, 2 bottom left, 3 bottom right) that show the parent.
  Integer GetCornerStyle() const { return CornerStyle_; }
  void SetCornerStyle(Integer Value);
  bool GetHot() const { return Hot_; }
  bool GetPressed() const { return Pressed_; }
  TNotifyEvent OnMouseEnterNotify;
  TNotifyEvent OnMouseLeaveNotify;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool Hot_ = false;
  std::unique_ptr<TGlowButtonAppearance> Appearance_;
  bool Flag_ = false;
  Integer CornerStyle_ = 0;
  bool Pressed_ = false;
  Integer GlyphKind_ = 0;
  Integer GlyphVariant_ = 0;
  bool HeldDown_ = false;
};

class TAdvCustomQuickAccessToolBar : public TCustomControl {
 public:
  explicit TAdvCustomQuickAccessToolBar(TComponent* AOwner);
  ~TAdvCustomQuickAccessToolBar() override;
  std::string ClassName() const override { return "TAdvCustomQuickAccessToolBar"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Only no parent or a quick access container: anything else raises "Invalid Parent".
  void SetParent(TWinControl* AParent) override;

  bool GetFullSize() const { return FullSize_; }
  void SetFullSize(bool Value);
  bool GetShowCustomizeOption() const { return ShowCustomizeOption_; }
  void SetShowCustomizeOption(bool Value);
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* GetDisabledImages() const { return DisabledImages_; }
  void SetDisabledImages(TCustomImageList* Value);
  TPopupMenu* GetDropDownPopupMenu() const { return DropDownPopupMenu_; }
  void SetDropDownPopupMenu(TPopupMenu* Value);
  const AnsiString& GetCustomizeHint() const { return CustomizeHint_; }
  void SetCustomizeHint(const AnsiString& Value);

  // The container's styler told of a change (its change code).
  void StylerChanged(Integer Code);
  // The glow buttons of the shown list show their key tips (for the container's key tips).
  void ShowShortCutHints();
  void HideShortCutHints();

  const TDbgList<TControl*>& GetShownControls() const { return *Shown_; }
  const TDbgList<TControl*>& GetOverflowControls() const { return *Overflow_; }
  TAdvVistaButton* GetCustomizeButton() const { return CustomizeButton_; }
  TAdvVistaButton* GetMoreButton() const { return MoreButton_; }
  TOptionSelectorWindow* GetOptionWindow() const { return OptionWindow_; }
  TControlSelectorPanel* GetOptionPanel() const { return OptionPanel_; }
  // The width the toolbar needs for all its controls.
  Integer NeededWidth() const;
  // Runs the arrangement: shown list, size, places, overflow.
  void Arrange();
  // Opens the option window with the controls that do not fit.
  void ShowMoreWindow();

 protected:
  void Paint() override;
  IQuickAccessContainer* Container() const { return dynamic_cast<IQuickAccessContainer*>(Parent_); }

 private:
  Integer LeftMargin() const;
  Integer RightMargin() const;
  void BuildShownList();
  void FitToContainer();
  void PlaceControls();
  bool UpdateOverflow();
  void ApplyContainerLook();
  void MoreWindowHidden();
  bool IsOwnPart(TControl* C) const;

  bool FullSize_ = false;
  bool ShowCustomizeOption_ = false;
  std::unique_ptr<TDbgList<TControl*>> Shown_;
  std::unique_ptr<TDbgList<TControl*>> Overflow_;
  bool Arranging_ = false;
  TAdvVistaButton* CustomizeButton_ = nullptr;
  TAdvVistaButton* MoreButton_ = nullptr;
  TOptionSelectorWindow* OptionWindow_ = nullptr;
  TControlSelectorPanel* OptionPanel_ = nullptr;
  TCustomImageList* DisabledImages_ = nullptr;
  TCustomImageList* Images_ = nullptr;
  Integer ButtonWidth_ = 14;
  Integer RightGap_ = 2;
  TPopupMenu* DropDownPopupMenu_ = nullptr;
  Integer UpdateCount_ = 0;
  AnsiString CustomizeHint_;
};

class TAdvQuickAccessToolBar : public TAdvCustomQuickAccessToolBar {
 public:
  explicit TAdvQuickAccessToolBar(TComponent* AOwner) : TAdvCustomQuickAccessToolBar(AOwner) {}
  std::string ClassName() const override { return "TAdvQuickAccessToolBar"; }
};

// The popup in which a toolbar shown in compact form unfolds.
class TCompactWindow : public TToolBarPopupForm {
 public:
  explicit TCompactWindow(TComponent* AOwner) : TToolBarPopupForm(AOwner) {}
  static TCompactWindow* CreateNew(TComponent* AOwner) { return new TCompactWindow(AOwner); }
  std::string ClassName() const override { return "TCompactWindow"; }
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAdvCustomToolBar* GetAdvToolBar() const { return AdvToolBar_; }
  void SetAdvToolBar(TAdvCustomToolBar* Value);
  TAdvGlowButton* GetDropDownButton() const { return DropDownButton_; }
  void SetDropDownButton(TAdvGlowButton* Value);
  void SizeToToolBar();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DoHide() override;
  void Paint() override;

 private:
  TAdvCustomToolBar* AdvToolBar_ = nullptr;
  TAdvGlowButton* DropDownButton_ = nullptr;
};
