// Colour constants and helpers: plain colours are $00BBGGRR, system colours $FF0000nn (nn the
// index into the system colour table), clNone and clDefault are reserved values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Types.h"

namespace colors_detail {
constexpr TColor C(uint32_t v) { return static_cast<TColor>(v); }
}  // namespace colors_detail

// Reserved values.
constexpr TColor clNone = colors_detail::C(0x1FFFFFFF);
constexpr TColor clDefault = colors_detail::C(0x20000000);

// Fixed colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colours: the top byte marks them, the low byte is the table index.
constexpr TColor clSystemColor = colors_detail::C(0xFF000000);
constexpr TColor clScrollBar = colors_detail::C(0xFF000000);
constexpr TColor clBackground = colors_detail::C(0xFF000001);
constexpr TColor clActiveCaption = colors_detail::C(0xFF000002);
constexpr TColor clInactiveCaption = colors_detail::C(0xFF000003);
constexpr TColor clMenu = colors_detail::C(0xFF000004);
constexpr TColor clWindow = colors_detail::C(0xFF000005);
constexpr TColor clWindowFrame = colors_detail::C(0xFF000006);
constexpr TColor clMenuText = colors_detail::C(0xFF000007);
constexpr TColor clWindowText = colors_detail::C(0xFF000008);
constexpr TColor clCaptionText = colors_detail::C(0xFF000009);
constexpr TColor clActiveBorder = colors_detail::C(0xFF00000A);
constexpr TColor clInactiveBorder = colors_detail::C(0xFF00000B);
constexpr TColor clAppWorkSpace = colors_detail::C(0xFF00000C);
constexpr TColor clHighlight = colors_detail::C(0xFF00000D);
constexpr TColor clHighlightText = colors_detail::C(0xFF00000E);
constexpr TColor clBtnFace = colors_detail::C(0xFF00000F);
constexpr TColor clBtnShadow = colors_detail::C(0xFF000010);
constexpr TColor clGrayText = colors_detail::C(0xFF000011);
constexpr TColor clBtnText = colors_detail::C(0xFF000012);
constexpr TColor clInactiveCaptionText = colors_detail::C(0xFF000013);
constexpr TColor clBtnHighlight = colors_detail::C(0xFF000014);
constexpr TColor cl3DDkShadow = colors_detail::C(0xFF000015);
constexpr TColor cl3DLight = colors_detail::C(0xFF000016);
constexpr TColor clInfoText = colors_detail::C(0xFF000017);
constexpr TColor clInfoBk = colors_detail::C(0xFF000018);
constexpr TColor clHotLight = colors_detail::C(0xFF00001A);
constexpr TColor clGradientActiveCaption = colors_detail::C(0xFF00001B);
constexpr TColor clGradientInactiveCaption = colors_detail::C(0xFF00001C);
constexpr TColor clMenuHighlight = colors_detail::C(0xFF00001D);
constexpr TColor clMenuBar = colors_detail::C(0xFF00001E);

// Number of entries in the system colour table (indices 0..30).
constexpr int SystemColorCount = 31;

// RGB composition: red in the low byte.
constexpr TColor RGB(int R, int G, int B) {
  return static_cast<TColor>((static_cast<uint32_t>(R) & 0xFF) | ((static_cast<uint32_t>(G) & 0xFF) << 8) |
                             ((static_cast<uint32_t>(B) & 0xFF) << 16));
}
constexpr Byte GetRValue(TColor C) { return static_cast<Byte>(static_cast<uint32_t>(C) & 0xFF); }
constexpr Byte GetGValue(TColor C) { return static_cast<Byte>((static_cast<uint32_t>(C) >> 8) & 0xFF); }
constexpr Byte GetBValue(TColor C) { return static_cast<Byte>((static_cast<uint32_t>(C) >> 16) & 0xFF); }

// True for $FF0000nn values.
constexpr bool IsSystemColor(TColor C) { return (static_cast<uint32_t>(C) & 0xFF000000u) == 0xFF000000u; }

// The RGB value ($00BBGGRR) of a system colour index from the current table; 0 for an unknown
// index.
TColor GetSysColor(int Index);
// Replaces one entry of the table (tests use it to fix a scheme); RestoreSysColors brings the
// classic palette back.
void SetSysColor(int Index, TColor RGBValue);
void RestoreSysColors();

// A system colour resolved through the table; any other value is returned unchanged (clNone
// and clDefault included, so callers can still test for them).
TColor ColorToRGB(TColor C);

// Names for colour values ("clBtnFace", or "$00BBGGRR" for others) and back; false/0 when a
// name is unknown.
std::string ColorToString(TColor C);
bool IdentToColor(const std::string& Ident, TColor& C);
