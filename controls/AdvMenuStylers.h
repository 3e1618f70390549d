// The office menu styler: a menu styler whose Style fills its parts with one of the office
// colour presets, and which can follow the desktop's colour scheme.
#pragma once

#include <cstdint>

#include "controls/AdvMenus.h"
#include "controls/AdvStyleIF.h"
#include "platform/framework/Controls.h"

enum TOfficeStyle : uint8_t {
  osOffice2003Blue,
  osOffice2003Silver,
  osOffice2003Olive,
  osOfficeXP,
  osOffice2007Luna,
  osOffice2007Obsidian,
  osCustom,
  osOffice2007Silver
};

namespace AdvMenuStylers {
// A hidden window that reports the system's theme-change message (the toolbar styler module has
// its own class of this name).
class TNotifierWindow : public TWinControl {
 public:
  explicit TNotifierWindow(TComponent* AOwner);
  ~TNotifierWindow() override;
  std::string ClassName() const override { return "TNotifierWindow"; }
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};
}  // namespace AdvMenuStylers

class TAdvMenuOfficeStyler : public TCustomAdvMenuStyler, public IAppearanceStyle {
 public:
  explicit TAdvMenuOfficeStyler(TComponent* AOwner);
  ~TAdvMenuOfficeStyler() override;
  std::string ClassName() const override { return "TAdvMenuOfficeStyler"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  void SetAutoThemeAdapt(bool V) { AutoThemeAdapt_ = V; }
  TOfficeStyle GetStyle() const { return Style_; }
  // Stores the style and applies its preset (osCustom leaves every value as it is).
  void SetStyle(TOfficeStyle Value);
  // With AutoThemeAdapt: the preset of the desktop's colour scheme.
  void AdaptToTheme(TObject* Sender = nullptr);
  void ApplyStyle(TAppearanceStyle AStyle) override;
  AdvMenuStylers::TNotifierWindow* GetNotifier() const { return Notifier_; }

 private:
  AdvMenuStylers::TNotifierWindow* Notifier_ = nullptr;
  TOfficeStyle Style_ = osOffice2003Blue;
  bool AutoThemeAdapt_ = false;
};

// The preset that AdaptToTheme picks for a colour scheme number.
TOfficeStyle OfficeStyleForScheme(int Scheme);
