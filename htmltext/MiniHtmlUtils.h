// Text routines of the mini-HTML engine: colours, case-free search, number reading, the
// preparations that run before layout, and StripMiniHtml. Positions are 1-based, as in the
// rest of the engine; upper- and lower-casing change the ASCII letters only.
#pragma once

#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

// The colour of one of the 40 lower-case names of the markup's colour table; 0 when unknown.
TColor MiniHtmlColorByName(const std::string& Name);
// "#RRGGBB" with upper-case hexadecimal digits; red lands in the low byte.
TColor MiniHtmlHexColor(const std::string& S);
int MiniHtmlHexByte(const std::string& S);

// 1-based position of Sub in S, letter case ignored; 0 when absent.
int MiniHtmlPosNoCase(const std::string& Sub, const std::string& S);
int MiniHtmlPosOut(const std::string& Sub, const std::string& S, int& Position);
// The runtime's integer conversion, returning what was read before the first character that
// does not fit ("12abc" is 12, "$10" is 16).
int MiniHtmlToInt(const std::string& S);
// True when S is a whole number in the runtime's integer syntax.
bool MiniHtmlIsInt(const std::string& S);
bool MiniHtmlReplaceFirst(const std::string& Find, const std::string& Replacement, std::string& S);
// The first "<#" becomes "#" and the first ">" after it goes; with AllOccurrences every "<#"
// is treated (the grid's form).
std::string MiniHtmlUnescapeHash(const std::string& S, bool AllOccurrences = false);
// One character of the every-"<#" form, for text that comes in pieces: appends C to Out, or
// takes it or Out's last "<"s away. Pending and TrailingLt start at 0 and carry over.
void MiniHtmlUnescapeHashStep(char C, std::string& Out, size_t& Pending, size_t& TrailingLt);
std::string MiniHtmlLineBreaksToBr(const std::string& S, bool CRToBr);
bool MiniHtmlIsDirectory(const std::string& Path);

// The nine entities replaced in the whole text before layout (the code-page ones give their
// Unicode characters as UTF-8).
// The grid's form (Grid) turns "&amp;" into one "&" and leaves <CONTROL> tags as they stand.
std::string MiniHtmlReplaceEntities(const std::string& S, bool Grid = false);
// "&nbsp;", "&lt;" and "&gt;", replaced inside a text run only.
std::string MiniHtmlReplaceRunEntities(const std::string& Run);

// The markup's plain text: line-break and rule tags become CR LF, hidden blocks and tags go,
// entities stay as written.
std::string StripMiniHtml(const std::string& S);
