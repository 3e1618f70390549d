// The office toolbar styler: the toolbar styler that forms hold, with its colour presets and
// the option to follow the desktop's colour scheme.
#pragma once

#include <cstdint>

#include "controls/AdvStyleIF.h"
#include "toolbars/AdvToolBar.h"

// The first ten share their ordinals with TAppearanceStyle.
enum TToolBarStyle : uint8_t {
  bsOffice2003Blue,
  bsOffice2003Silver,
  bsOffice2003Olive,
  bsOffice2003Classic,
  bsOffice2007Luna,
  bsOffice2007Obsidian,
  bsWindowsXP,
  bsWhidbeyStyle,
  bsCustom,
  bsOffice2007Silver,
  bsOfficeXP
};

namespace AdvToolBarStylers {
// A hidden window that reports the system's theme-change message (the menu styler module has
// its own class of this name).
class TNotifierWindow : public TWinControl {
 public:
  explicit TNotifierWindow(TComponent* AOwner);
  ~TNotifierWindow() override;
  std::string ClassName() const override { return "TNotifierWindow"; }
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};

}  // namespace AdvToolBarStylers

class TAdvToolBarOfficeStyler : public TCustomAdvToolBarStyler, public IAppearanceStyle {
 public:
  explicit TAdvToolBarOfficeStyler(TComponent* AOwner);
  ~TAdvToolBarOfficeStyler() override;
  std::string ClassName() const override { return "TAdvToolBarOfficeStyler"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TToolBarStyle GetStyle() const { return Style_; }
  // Writes the preset's colours and tells the registered controls (code 2); the current value
  // does nothing, bsCustom and unknown values write no colour.
  void SetStyle(TToolBarStyle Value);
  // With AutoThemeAdapt: the Office 2003 preset of the desktop's colour scheme.
  void ThemeChanged(TObject* Sender);
  void ApplyStyle(TAppearanceStyle AStyle) override;
  AdvToolBarStylers::TNotifierWindow* GetNotifierWindow() const { return NotifierWindow_; }

 private:
  void ApplyPreset(int Column);
  AdvToolBarStylers::TNotifierWindow* NotifierWindow_ = nullptr;
  TToolBarStyle Style_ = bsOffice2003Blue;
};
