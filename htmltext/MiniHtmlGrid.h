// The grid's form of the mini-HTML engine and the text routines only the string grid needs:
// embedded <CONTROL> tags (finding, reading, tabbing, writing values back), plain text of a
// cell, and highlighting of search matches. Positions are 1-based; upper-casing is ASCII-only.
#pragma once

#include <string>

#include "htmltext/MiniHtml.h"
#include "platform/windows/Windows.h"

// The switches of the grid's form: no offset tag, the control tag, HREF/TITLE anchors, the
// reduced body, paragraph and picture tags, "&" never a prefix, no extent padding and the
// no-wrap truncation.
TMiniHtmlVariant GridMiniHtmlVariant();

// The grid's form with its 38 parameters. Beyond the common form: ControlDown draws a push
// button under the point pressed; LinkTitle gets the TITLE of the last anchor that had one;
// ControlRect, ControlID, ControlValue and ControlType describe the control under the point
// (with NoPaint, an incoming ControlID also names a control to locate); LinkUnderPoint becomes
// "ctrl" over a control. ExtentX and ExtentY carry no padding and lines no gap.
bool DrawMiniHtml(TCanvas* Canvas, std::string Html, TRect Bounds, TCustomImageList* Images, Integer PointX,
                  Integer PointY, Integer FocusIndex, Integer HoverIndex, Integer ShadowOffset, bool NoPaint,
                  bool MeasureOnly, bool Printing, bool InSelection, bool BlinkVisible, bool HoverOnly,
                  bool WrapWords, bool ControlDown, double Scale, TColor URLColor, TColor HoverColor,
                  TColor HoverFontColor, TColor ShadowColor, std::string& LinkUnderPoint, std::string& PlainText,
                  std::string& FocusedLink, std::string& LinkTitle, Integer& ExtentX, Integer& ExtentY,
                  Integer& LinkCount, Integer& PointedLink, TRect& PointedRect, TRect& ControlRect,
                  std::string& ControlID, std::string& ControlValue, std::string& ControlType,
                  THTMLPictureCache* Cache, TPictureContainer* PictureContainer, HWND OwnerWindow);

// Searching.
// Position of Needle (given in upper case) in the upper-cased Text; also stored in Position.
int MiniHtmlPosUpperOut(const std::string& Needle, const std::string& Text, int& Position);
// The first match that begins after the first StartCount characters; 0 when none.
int MiniHtmlFindFrom(const std::string& Needle, const std::string& Text, int StartCount, bool CaseSensitive,
                     int& Position);

// Escaping of values written into a tag. Escape and Unescape are exact inverses: each is one
// pass over the text, so no value changes by being stored and read back.
std::string MiniHtmlEscape(const std::string& S);
std::string MiniHtmlUnescape(const std::string& S);
// One "*" per character (UTF-8 sequences count once).
std::string MiniHtmlPasswordMask(const std::string& S);

// Embedded controls.
void MiniHtmlParseControl(const std::string& Attributes, std::string& Type, std::string& ID, std::string& Value,
                          std::string& Width, std::string& Prop);
bool MiniHtmlHasControls(const std::string& S);
// The ID of the next editable control (not BUTTON, CHECK or RADIO) after the control with ID;
// an empty ID gives the first editable control; empty when there is none.
void MiniHtmlNextControlID(const std::string& S, const std::string& ID, std::string& Result);
void MiniHtmlControlProp(const std::string& S, const std::string& ID, std::string& Result);
// Rewrites the first control with ID (exact match) with the escaped new value; false and S
// unchanged when there is none.
bool MiniHtmlSetControlValue(std::string& S, const std::string& ID, const std::string& NewValue);

// Plain text and highlighting.
// The visible text with <BR> and <HR> (any case) as CR LF; entities and hidden text kept.
void StripMiniHtml(const std::string& S, std::string& Result);
// The visible text, line-break tags removed like any other.
void MiniHtmlRemoveTags(const std::string& S, std::string& Result);
// The place in S in front of the N-th visible character; 0 beyond the end.
int MiniHtmlVisibleToHtmlPos(const std::string& S, int N);
void MiniHtmlHighlight(const std::string& S, const std::string& Search, const std::string& Tag, bool CaseSensitive,
                       std::string& Result);
void MiniHtmlUnhighlight(const std::string& S, const std::string& Tag, std::string& Result);
