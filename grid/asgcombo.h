// The flat combo box the grid's combo editors are made of: it paints its own background, an
// optional etched drop-down button and a border that turns "hot" on hover and focus.
#pragma once

#include <string>

#include "platform/framework/StdCtrls.h"

class TASGCustomCombo : public TCustomComboBox {
 public:
  explicit TASGCustomCombo(TComponent* AOwner);
  std::string ClassName() const override { return "TASGCustomCombo"; }

  // Major number in the top byte, then minor, release and build.
  virtual Cardinal GetVersionNumber() const;

  bool GetAutoFocus() const { return AutoFocus_; }
  void SetAutoFocus(bool V) { AutoFocus_ = V; }
  int GetButtonWidth() const { return ButtonWidth_; }
  // Only 14 to 32 pixels are taken; anything else is ignored.
  void SetButtonWidth(int V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  bool GetEtched() const { return Etched_; }
  void SetEtched(bool V);
  bool GetFocusBorder() const { return FocusBorder_; }
  void SetFocusBorder(bool V) { FocusBorder_ = V; }
  int GetDropWidth() const { return DropWidth_; }
  // Stored always; only a width above 0 reaches the list (CB_SETDROPPEDWIDTH).
  void SetDropWidth(int V);
  bool GetIsWinXP() const { return IsWinXP_; }
  void SetIsWinXP(bool V) { IsWinXP_ = V; }
  bool GetCtl3D() const { return Ctl3D_; }
  void SetCtl3D(bool V) { Ctl3D_ = V; }
  bool GetMouseInControl() const { return MouseIn_; }

  void WndProc(TMessage& Message) override;

 protected:
  virtual void DrawButton(HDC DC);
  void DrawBorders();
  virtual void DrawControlBorder(HDC DC);
  virtual void DrawButtonBorder(HDC DC);
  // Whether the drop-down button and its border are drawn: not right to left here.
  virtual bool ShowsButton() const { return GetBiDiMode() == bdLeftToRight; }
  bool BorderHot() const;
  void FlatPaint(TMessage& Message);
  void CreateWnd() override;
  void MouseEntered(bool OnCombo);
  void MouseLeft(bool OnCombo);

  bool AutoFocus_ = false;
  bool Flat_ = true;
  bool Etched_ = false;
  TColor OldColor_ = clWindow;
  bool OldParentColor_ = false;
  int ButtonWidth_ = 0;
  bool FocusBorder_ = false;
  bool MouseIn_ = false;
  bool OverCombo_ = false, OverEdit_ = false;
  int DropWidth_ = 0;
  bool IsWinXP_ = false;
  bool Ctl3D_ = true;
};

class TASGComboBox : public TASGCustomCombo {
 public:
  explicit TASGComboBox(TComponent* AOwner) : TASGCustomCombo(AOwner) {}
  std::string ClassName() const override { return "TASGComboBox"; }
  // "major.minor.release.build" of GetVersionNumber; storing a text does nothing.
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}
};
