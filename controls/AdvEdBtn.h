// A typed edit with a small button at its right end (click or F4 fires OnClickBtn).
#pragma once

#include "controls/AdvEdit.h"
#include "platform/framework/Buttons.h"

// Declared ahead because HostEdit of TAdvSpeedButton returns this type, which is defined further
// down.
class TAdvEditBtn;

namespace AdvEdBtn {

enum TButtonStyle { bsButton, bsDropDown };

class TAdvSpeedButton : public TSpeedButton {
 public:
  explicit TAdvSpeedButton(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvSpeedButton"; }
  bool GetEtched() const { return Etched_; }
  void SetEtched(bool V);
  bool GetFocused() const { return Focused_; }
  void SetFocused(bool V);
  bool GetHot() const { return Hot_; }
  // The visual-style state the themed drawing would use: 1 normal, 2 hot, 3 pressed, 4 disabled.
  int ThemeState() const;
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  ::TAdvEditBtn* HostEdit() const;
  bool Etched_ = false, Focused_ = false, Hot_ = false, ThemesPossible_ = false;
};

// Copies Glyph into R of the canvas with the colour of its pixel (0, 0) shown as Background.
void BlitGlyph(TCanvas* Canvas, TBitmap* Glyph, TColor Background, const TRect& R);

}  // namespace AdvEdBtn

// A window of its own around one TAdvSpeedButton. Glyph, glyph count and caption are stored in
// that inner button, and the accessors here pass straight through to it without a test, so Button_
// must be set before they are used.
class TEditButton : public TWinControl {
 public:
  explicit TEditButton(TComponent* AOwner);
  std::string ClassName() const override { return "TEditButton"; }
  AdvEdBtn::TAdvSpeedButton* GetButton() const { return Button_; }
  TBitmap* GetGlyph() { return Button_->GetGlyph(); }
  void SetGlyph(TBitmap* V) { Button_->SetGlyph(V); }
  std::string GetButtonCaption() const { return Button_->GetCaption(); }
  void SetButtonCaption(const std::string& V) { Button_->SetCaption(V); }
  int GetNumGlyphs() const { return Button_->GetNumGlyphs(); }
  void SetNumGlyphs(int V) { Button_->SetNumGlyphs(V); }
  int GetButtonWidth() const { return ButtonWidth_; }
  // Stores the number only; nothing is resized or laid out by this call.
  void SetButtonWidth(int V) { ButtonWidth_ = V; }
  TWinControl* GetFocusControl() const { return FocusControl_; }
  void SetFocusControl(TWinControl* V);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;

 private:
  void ButtonMouseUp(TMouseButton Button);
  AdvEdBtn::TAdvSpeedButton* Button_ = nullptr;
  int ButtonWidth_ = 16;
  TWinControl* FocusControl_ = nullptr;
};

// Joins TAdvEdit with a TEditButton. The glyph and caption accessors go through two levels, from
// here to TEditButton and on to its TAdvSpeedButton.
class TAdvEditBtn : public TAdvEdit {
 public:
  explicit TAdvEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvEditBtn"; }
  // One byte for each part, highest first. GetVersion in TAdvEdit asks for it by a virtual call,
  // so this type reports 1.3.1.0.
  Cardinal GetVersionNumber() const override { return 0x01030100; }

  AdvEdBtn::TButtonStyle GetButtonStyle() const { return ButtonStyle_; }
  void SetButtonStyle(AdvEdBtn::TButtonStyle V);
  // Answers 17 while Button_ is null, although a TEditButton starts with a width of 16. The glyph
  // and caption accessors have no such test and need the button to exist.
  int GetButtonWidth() const { return Button_ ? Button_->GetButtonWidth() : 17; }
  void SetButtonWidth(int V);
  const std::string& GetButtonHint() const { return ButtonHint_; }
  void SetButtonHint(const std::string& V);
  bool GetEditorEnabled() const { return EditorEnabled_; }
  // Only records the setting, whereas SetFlat and SetEtched are defined elsewhere.
  void SetEditorEnabled(bool V) { EditorEnabled_ = V; }
  bool GetFlat() const { return BtnFlat_; }
  void SetFlat(bool V);
  bool GetEtched() const { return Etched_; }
  void SetEtched(bool V);
  TBitmap* GetGlyph() { return Button_->GetGlyph(); }
  void SetGlyph(TBitmap* V) { Button_->SetGlyph(V); }
  std::string GetButtonCaption() const { return Button_->GetButtonCaption(); }
  void SetButtonCaption(const std::string& V) { Button_->SetButtonCaption(V); }
  TEditButton* GetEditButton() const { return Button_; }
  bool GetCtl3D() const { return Ctl3D_; }
  // Runs LayoutButton on every call, also when the value stays the same.
  void SetCtl3D(bool V) {
    Ctl3D_ = V;
    LayoutButton();
  }
  // RightMargin_Adv_ is inherited, not declared here.
  int GetRightTextMargin() const { return RightMargin_Adv_; }

  void SetEnabled(bool V) override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  virtual void DoClickBtn();

  TNotifyEvent OnClickBtn;

 protected:
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void LayoutButton();
  void SetEditRect();
  void UpdateFlatButton();

 private:
  // Null until it is assigned, which is the case GetButtonWidth allows for.
  TEditButton* Button_ = nullptr;
  AdvEdBtn::TButtonStyle ButtonStyle_ = AdvEdBtn::bsButton;
  std::string ButtonHint_;
  // TAdvSpeedButton holds an Etched_ of its own, so this is a second copy and not the one its
  // GetEtched returns.
  bool EditorEnabled_ = true, BtnFlat_ = false, Etched_ = false, Ctl3D_ = true;
};
