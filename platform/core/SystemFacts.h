// Facts about the host that the Parts branch on. One record, set to what this platform offers;
// tests change it to drive the other branches and put it back with ResetSystemFacts.
#pragma once

struct TSystemFacts {
  bool IsWindowsXPOrLater = true;  // the modern look and font choices apply
  bool IsVistaOrLater = true;      // the system font is "Segoe UI"
  bool ThemesActive = false;       // no visual-style theme: every themed branch draws classic
  bool HasMDI = false;             // there is no MDI client on this platform
  int ComCtlMajorVersion = 6;      // common-controls level the list and menu code asks about
  bool MiddleEast = false;         // right-to-left system locale
};

// The live record.
extern TSystemFacts SystemFacts;

inline bool IsWinXPOrLater() { return SystemFacts.IsWindowsXPOrLater; }
inline bool IsVistaOrLater() { return SystemFacts.IsVistaOrLater; }
inline bool IsThemeActive() { return SystemFacts.ThemesActive; }

// Back to the platform's defaults.
void ResetSystemFacts();
