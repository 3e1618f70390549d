// The colour-preset hand-over between a container (a toolbar and its styler) and the controls
// and stylers placed on it that have presets of their own.
#pragma once

#include <cstdint>

#include "platform/core/Classes.h"

// One byte; the ordinals are shared with the toolbar styler's own style enumeration.
enum TAppearanceStyle : uint8_t {
  asOffice2003Blue,
  asOffice2003Silver,
  asOffice2003Olive,
  asOffice2003Classic,
  asOffice2007Luna,
  asOffice2007Obsidian,
  asWindowsXP,
  asWhidbey,
  asCustom,
  asOffice2007Silver
};

// Implemented by components; holding or dropping a reference never affects their lifetime
// (the owner frees them). Callers find it with dynamic_cast.
class IAppearanceStyle {
 public:
  // The interface's identity where interfaces are queried by GUID.
  static constexpr const char* IID = "{11AC2DDC-C087-4298-AB6E-EA1B5017511B}";
  virtual ~IAppearanceStyle() = default;
  // asCustom and values the implementer does not map change nothing.
  virtual void ApplyStyle(TAppearanceStyle AStyle) = 0;
};

// The interface of an object, or null when it has none.
inline IAppearanceStyle* GetAppearanceStyleIntf(TObject* Obj) { return dynamic_cast<IAppearanceStyle*>(Obj); }
