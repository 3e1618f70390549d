// Our RTF reader and writer and the renderer of rich text into a canvas.
//
// The document model is paragraphs of runs; a run is UTF-8 text with one character format. The
// reader takes the common subset: groups, \fonttbl with \fcharset, \colortbl, \f \fs \b \i \ul
// \strike \cf \highlight \plain, \pard \par \line \tab, \ql \qc \qr \qj, \li \ri \fi \sb \sa,
// \'hh in the font's code page, \uN with \ucN fallbacks (surrogate pairs joined), and skips the
// destinations it does not show (\*, \info, \stylesheet, \pict, headers ...). It never throws:
// text that is not RTF is read as plain text, broken RTF keeps what was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Types.h"

class TCanvas;

enum TRtfAlignment { raLeft, raRight, raCenter, raJustify };

struct TRtfCharFormat {
  std::string FontName = "Arial";
  int SizeHalfPoints = 20;  // 10 points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TColor Color = clWindowText;  // clWindowText: the automatic colour
  TColor BackColor = clNone;
  bool operator==(const TRtfCharFormat& O) const {
    return FontName == O.FontName && SizeHalfPoints == O.SizeHalfPoints && Bold == O.Bold && Italic == O.Italic &&
           Underline == O.Underline && StrikeOut == O.StrikeOut && Color == O.Color && BackColor == O.BackColor;
  }
  bool operator!=(const TRtfCharFormat& O) const { return !(*this == O); }
};

struct TRtfParaFormat {
  TRtfAlignment Alignment = raLeft;
  int LeftIndent = 0;   // twips
  int RightIndent = 0;  // twips
  int FirstIndent = 0;  // twips, relative to LeftIndent
  int SpaceBefore = 0;  // twips
  int SpaceAfter = 0;   // twips
  bool operator==(const TRtfParaFormat& O) const {
    return Alignment == O.Alignment && LeftIndent == O.LeftIndent && RightIndent == O.RightIndent &&
           FirstIndent == O.FirstIndent && SpaceBefore == O.SpaceBefore && SpaceAfter == O.SpaceAfter;
  }
};

struct TRtfRun {
  std::string Text;  // UTF-8; "\v" is a line break inside the paragraph, "\t" a tab
  TRtfCharFormat Format;
};

struct TRtfParagraph {
  std::vector<TRtfRun> Runs;
  TRtfParaFormat Format;
  // The format of an empty paragraph's (invisible) end mark.
  TRtfCharFormat EndFormat;
  std::string Text() const;
};

struct TRtfDocument {
  std::vector<TRtfParagraph> Paragraphs;  // at least one after reading
  // Paragraphs joined by CR LF, line breaks as CR LF too.
  std::string PlainText() const;
  // Characters as the renderer counts them: each code point one, each paragraph end one.
  int CharCount() const;
  bool Empty() const;
};

// Reading. ReadRtf takes the bytes of an RTF document; text that does not start with "{\rtf"
// is taken as plain text (UTF-8, else Windows-1252). Default is the format of text that sets
// none. WasRtf tells which way the bytes were read.
TRtfDocument ReadRtf(const std::string& Bytes, const TRtfCharFormat& Default = TRtfCharFormat(), bool* WasRtf = nullptr);
bool LooksLikeRtf(const std::string& Bytes);
// Plain text (CR LF, CR or LF separate paragraphs) in one format.
TRtfDocument PlainTextDocument(const std::string& Text, const TRtfCharFormat& Format = TRtfCharFormat());

// Writing: an RTF document our reader (and other readers) read back to the same model.
std::string WriteRtf(const TRtfDocument& Doc);

// Joins neighbouring runs of equal format and drops empty ones.
void NormalizeDocument(TRtfDocument& Doc);
void NormalizeParagraph(TRtfParagraph& P);

// Rendering. Lays the paragraphs out in Rect (pixels of the canvas; WordWrap wraps at its
// width), from character FirstChar to LastChar (-1: to the end), in whole lines that fit the
// height (the first line always). With Render the lines are drawn, otherwise only measured.
// Returns the index of the first character that did not fit (CharCount() when all did) and sets
// UsedHeight to the height the drawn lines take.
struct TRtfRenderOptions {
  bool WordWrap = true;
  bool Render = true;
  TColor Background = clNone;  // filled behind the text when set
  int FirstChar = 0;
  int LastChar = -1;
  // A line that starts above the rectangle's bottom but runs past it is drawn too (clipped), as
  // a window shows its text; otherwise only whole lines are.
  bool PartialLastLine = false;
};
int RenderRtf(const TRtfDocument& Doc, TCanvas* Canvas, const TRect& Rect, const TRtfRenderOptions& Options, int* UsedHeight = nullptr);
// The size the whole document needs at Width (word wrap) or unbounded (no wrap).
TSize MeasureRtf(const TRtfDocument& Doc, int Width, bool WordWrap);
