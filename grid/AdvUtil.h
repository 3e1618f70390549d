// Free routines the grid shares: how cell texts and numbers are classified and cleaned, the
// one-line escapes of multi-line cells, wide text carried in 8-bit cells, dates for sorting and
// paste series, small text and geometry helpers, and the stateless cell painters.
// Positions are 1-based and 0 means "not found", as the runtime's string functions count.
#pragma once

#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/windows/Windows.h"

class TControl;

class TWinControl;

// ---------------------------------------------------------------------------------------------
// Classification

// What a cell text is; decides how it is drawn, hinted, measured and sorted. 4 is never made.
enum TCellTextKind : Byte { ckPlain = 0, ckHTML = 1, ckRTF = 2, ckFormula = 3, ckWide = 5 };
// What a number text is.
enum TNumberKind : Byte { nkInteger = 0, nkFloat = 1, nkNone = 2, nkENotation = 5 };

Byte ClassifyCellText(const std::string& S, bool HTML);
Byte ClassifyNumberText(const std::string& S);
// A text the runtime's number conversion accepts: thousand separators dropped, the decimal
// separator as '.', a leading currency sign or '(' dropped, "(12)" negative.
std::string CleanNumberText(const std::string& S);

// ---------------------------------------------------------------------------------------------
// Links, references, case

bool IsURLText(const std::string& S);
// Removes everything up to and including the first "://" (else the first "mailto:").
void StripURLProtocol(std::string& S);
// "R<row>C<col>" in either case; X is the column, Y the row. P is untouched on failure.
bool ParseR1C1(const std::string& S, TPoint& P);
std::string MixedCaseText(const std::string& S);
char LowerChar(char C);
// Every character replaced by Ch (password cells); UTF-8 sequences count as one character.
void MaskText(std::string& S, char Ch);
// OEM (code page 437) bytes to the system code page (UTF-8); ASCII stays.
void OemToAnsiText(std::string& S);
// Doubled Ch becomes one, a single Ch is dropped.
std::string CollapseDoubledChar(char Ch, const std::string& S);

// ---------------------------------------------------------------------------------------------
// Line breaks inside cells (a cell's line break is CR LF)

// CR LF -> #11 and the whole text in double quotes (clipboard text, CSV).
std::string QuoteLineBreaks(const std::string& S);
// #11 -> CR LF (quotes stay).
std::string RestoreLineBreaks(const std::string& S);
// Only for a text with a CR: CR -> TAB, LF -> BS (the text stream).
std::string LineBreaksToTabBs(const std::string& S);
// Only for a text with a BS: TAB -> CR, BS -> LF; without MultiLine only the first line.
std::string TabBsToLineBreaks(const std::string& S, bool MultiLine);
// '~' -> CR LF; a text that is exactly "^" becomes empty (CSV import).
std::string TildeToLineBreaks(const std::string& S);
// The two characters "\n" -> CR (header lists).
std::string BackslashNToCR(const std::string& S);
// The text before the first CR; S loses it and the CR (and a LF after it); without KeepRest S
// is emptied.
std::string TakeFirstLine(std::string& S, bool KeepRest);
Integer CountTextLines(const std::string& S, bool MultiLine);
std::string StripCarriageReturns(const std::string& S);

// ---------------------------------------------------------------------------------------------
// Quotes, tokens, positions

// Position that ends an odd run of Quote characters (or the last character when it is Quote);
// 0 when none.
Integer UnpairedQuotePos(char Quote, const std::string& S);
Integer CountUnpairedQuotes(char Quote, const std::string& S);
Integer CountCharOccurrences(char Ch, const std::string& S);
// The text before the first Separator; S loses it and the separator's first character. Without
// a separator the token is empty and S stays.
std::string TakeToken(std::string& S, const std::string& Separator);
Integer FirstCharPos(char Ch, const std::string& S);
// As FirstCharPos; Position is written only when found.
bool CharIndexOf(char Ch, const std::string& S, Integer& Position);
// Position is written in every case.
bool PosToVar(const std::string& Needle, const std::string& S, Integer& Position);
// Needle in the upper-cased text (the needle is not upper-cased).
Integer UpperTextPos(const std::string& Needle, const std::string& S);
Integer WideTextPos(const WideString& Needle, const WideString& S);
// First occurrence of a zero-terminated needle in a zero-terminated text; null when the needle is
// empty, longer than the text or absent.
const WideChar* WideStrPos(const WideChar* S, const WideChar* Needle);

// ---------------------------------------------------------------------------------------------
// Wide text in 8-bit cells: "|\" followed by each UTF-16 unit as two bytes, high byte first.

WideString DecodeWideCellText(const std::string& S);
std::string EncodeWideCellText(const WideString& W);
// A text typed into a cell's text editor that begins with "|\" as the wide form does: UTF-8 without
// a NUL, which no stored wide form of such a text is.
bool IsTypedBarBackslashText(const std::string& S);
// How a text a user gave (typed, pasted, chosen in an editor) is stored: one that begins with "|\"
// goes into the wide form, which reads back as that text; stored as it stands, its bytes would
// read as wide characters. Any other text is stored as it stands.
std::string StoredTextOf(const std::string& Text);

// ---------------------------------------------------------------------------------------------
// Dates

// Month, day, year / day, month, year, separated by '/', '.' or '-' (the same one twice); 0 when
// the text is no date. Years below 26 are 20xx, other two-digit years 19xx, and a year written
// with four digits is that year. A number that forms no date raises EConvertError.
TDateTime ParseDateMonthFirst(const std::string& S);
TDateTime ParseDateDayFirst(const std::string& S);
bool HasTwoDateSeparators(const std::string& S);
// The next date of a paste series; the steps are 16-bit differences (65535 is -1).
TDateTime IncDateParts(Word YearStep, Word MonthStep, Word DayStep, TDateTime Date, TDateTime PlainStep);

// ---------------------------------------------------------------------------------------------
// Conditions of filters and find: '>x', '<=x' (number, locale date or text), wildcard patterns
// with '*', '?', a backslash before a literal and a negating '!', joined by '&' and '|' ';' '^'
// strictly left to right.

bool MatchFilterCondition(std::string Cond, std::string Text, bool CaseSensitive);
// One condition without joins; without CaseSensitive both texts are upper-cased first.
bool MatchConditionCase(const std::string& Cond, const std::string& Text, bool CaseSensitive);
bool MatchOneCondition(const char* Cond, const char* Text);
// The first character of Set outside double quotes with its 1-based position; '\0' and -1 when
// none.
char FirstUnquotedSetChar(const std::string& Set, const std::string& S, Integer& Position);
std::string StripUnquotedBlanks(const std::string& S);
// Decimal separators as '.', thousand separators dropped.
std::string NormalizeDecimalText(const std::string& S);
// A date in the order of the locale's short date format; the year stays as written.
bool ParseLocaleDate(const std::string& S, TDateTime& Date);

// ---------------------------------------------------------------------------------------------
// Numbers and geometry

bool CellInGridRect(const TRect& GridRect, Integer ACol, Integer ARow);
inline Integer MaxOf(Integer A, Integer B) { return A > B ? A : B; }
inline Integer MinOf(Integer A, Integer B) { return A < B ? A : B; }
// Limits of 0 or less mean "no limit"; equal limits leave the value.
Integer ClampToLimits(Integer Value, Integer Lower, Integer Upper);
TColor HalveColor(TColor C);

// Formats one number with a format text that comes from cell data or an event ("%.2f",
// "%d of 200"). Exactly one numeric directive (d u x e f g n m, with optional '-', width and
// precision) is accepted, "%%" is a percent sign; any other format leaves Fmt unformatted and
// the result false. Integer directives take the value rounded.
bool FormatNumberText(const std::string& Fmt, Extended Value, std::string& Out);

// ---------------------------------------------------------------------------------------------
// Painters

struct TXPProgressParams {
  TColor Level0Color = clNone, Level0ColorTo = clNone;
  TColor Level1Color = clNone, Level1ColorTo = clNone;
  TColor Level2Color = clNone, Level2ColorTo = clNone;
  TColor Level3Color = clNone, Level3ColorTo = clNone;
  Integer Level1Perc = 70, Level2Perc = 90;
  TColor BorderColor = clBlack;
  bool ShowBorder = false, Stacked = false, ShowPercentage = true;
  TFont* Font = nullptr;
  bool CompletionSmooth = true, ShowGradient = true;
  Integer Steps = 11;
  TColor Background = clWhite;
  bool Vertical = false;
};

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& R, bool Horizontal);
TColor BlendColorAt(TColor Color, TColor ColorTo, Integer Low, Integer High, Integer Position);
void FillRectColor(TCanvas* Canvas, const TRect& R, TColor Color);
void DrawProgressBar(TCanvas* Canvas, TRect R, TColor Color, TColor FontColor, TColor RestColor,
                     TColor RestFontColor, Double Value, Integer MarginX, Integer MarginY, Integer Minimum,
                     Integer Maximum, const std::string& Fmt, TColor BorderColor);
void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor Color, Integer Percentage);
void DrawRangeIndicator(TCanvas* Canvas, TRect R, Integer Value, Integer Range, bool ShowValue, TColor NegColor,
                        TColor PosColor);
void DrawXPProgress(TCanvas* Canvas, TRect R, Integer Percentage, const TXPProgressParams& Params);
// Red zigzag under Count characters from First (0-based) of a single-line text laid out in R
// with the canvas font.
void DrawErrorZigzag(TWinControl* Owner, TCanvas* Canvas, const std::string& Text, const TRect& R, Integer YOffset,
                     Integer First, Integer Count);
// The drop-down button of a combo cell: the right 16 pixels of R, 1 shorter at top and bottom,
// 2 pixels in from the right.
TRect ComboButtonRect(const TRect& R);
void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed);
void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, TColor Background, const TRect& R);
void DrawResourceBitmap(TCanvas* Canvas, TColor Background, const TRect& R, const std::string& Name);
// The layered-window calls are not offered by this window system: both do nothing and succeed.
bool CallUpdateLayeredWindow(HWND Wnd, HDC DstDC, const TPoint* DstPt, const TSize* Size, HDC SrcDC,
                             const TPoint* SrcPt, TColor Key, const void* Blend, DWORD Flags);
bool CallSetLayeredWindowAttributes(HWND Wnd, TColor Key, Byte Alpha, DWORD Flags);

// The height of "0" in Font (the default font when null), as the editors size themselves by it.
int FontTextHeight(TFont* Font);
// Places the button of a button or spin edit at the edit's right edge.
void PlaceEditButton(TControl* Button, int EditWidth, int EditHeight, bool Ctl3D, bool SingleBorder);
