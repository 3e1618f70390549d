// What the toolbars' popup windows have in common: a borderless form that is a popup of the
// window that opens it, hides itself once it loses the activation, keeps its owner's caption
// looking active while it has it and offers a sizing grip in its bottom right corner; and the
// framed panel that such a popup shows.
#pragma once

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Timer.h"
#include "toolbars/AdvToolBar.h"

class TToolBarPopupPanel;

class TToolBarPopupForm : public TCustomForm {
 public:
  explicit TToolBarPopupForm(TComponent* AOwner);
  void WndProc(TMessage& Message) override;

  bool GetHideOnDeactivate() const { return HideOnDeactivate_; }
  void SetHideOnDeactivate(bool Value) { HideOnDeactivate_ = Value; }
  TTimer* GetHideTimer() const { return HideTimer_; }

  // A freshly created popup: no caption, border or icons, above other windows, not shown yet.
  void SetUpAsPopup();
  // The same with a first size, no scrolling and no border width.
  void SetUpAsPopup(Integer Width, Integer Height);
  // Shows the popup beside the item Item of Anchor (in Anchor's client coordinates), Gap pixels
  // to its right, kept above the work area's bottom and moved to the item's left when it would
  // leave the work area on the right.
  void ShowBeside(TControl* Anchor, const TRect& Item, Integer Gap);

 protected:
  void CreateParams(TCreateParams& Params) override;
  // What the hide timer does once the deactivation has settled: hides the popup.
  virtual void HideOnTimer();
  // Lost the activation: hides a little later, when it hides on deactivation at all.
  void HideAfterDeactivate();
  // The window of the component that created the popup, once it has one.
  HWND CreatorWindow() const;
  // Keeps the outermost window above W looking active while the popup has the activation.
  static void KeepCaptionActive(HWND W);
  void SizeToPanel(TToolBarPopupPanel* Panel);

  bool HideOnDeactivate_ = true;
  TComponent* OwnerAtCreation_ = nullptr;
  TTimer* HideTimer_ = nullptr;
};

// The content panel of a popup: a face (with an optional gradient) inside a one pixel frame.
class TToolBarPopupPanel : public TCustomPanel {
 public:
  TToolBarPopupPanel(TComponent* AOwner, Integer Margin);
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor Value) { ColorTo_ = Value; }
  TColor GetWindowBorderColor() const { return WindowBorderColor_; }
  void SetWindowBorderColor(TColor Value) { WindowBorderColor_ = Value; }
  virtual Integer GetContentHeight() { return GetHeight(); }

 protected:
  void Paint() override;
  TColor ColorTo_ = clNone;
  AdvToolBar::TGradientDirection GradientDirection_ = AdvToolBar::gdHorizontal;
  TColor WindowBorderColor_ = TColor(0x00808080);
  Integer TopMargin_, LeftMargin_;
};
