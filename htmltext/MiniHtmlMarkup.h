// The tag language of formatted text: which tag a "<" starts, and how attribute values are read.
// Tags are told apart by one or two letters, not by names; a variant of the engine switches
// single tags and attributes on and off.
#pragma once

#include <string>

#include "platform/core/Types.h"

enum TMiniHtmlTagKind {
  mtNone,        // recognised as a tag, but does nothing and is removed
  mtAnchor,      // <A>
  mtBold,        // <B>
  mtBlink,       // <BLINK>, and </B followed by anything but ">"
  mtBody,        // <BODY>
  mtBreak,       // <BR>
  mtErrorLine,   // <E>
  mtFont,        // <FONT>
  mtHighlight,   // <HI>, and every </H...
  mtRule,        // <HR>
  mtItalic,      // <I>
  mtIndent,      // <IND>
  mtImage,       // <IMG>
  mtListItem,    // <LI>
  mtOffset,      // <OFS>
  mtParagraph,   // <P>
  mtRotate,      // <ROT>
  mtStrike,      // <S>
  mtShadow,      // <SHAD>
  mtSub,         // <SUB>; closing: </SU... ends both sub- and superscript
  mtSup,         // <SUP>
  mtUnderline,   // <U>
  mtList,        // <UL>
  mtHidden,      // <Z>
  mtControl,     // <CONTROL> of the grid's form
};

struct TMiniHtmlTag {
  TMiniHtmlTagKind Kind = mtNone;
  bool Closing = false;
};

// What a form of the engine knows beyond the common core. The panels' and static text's form
// is the default; the grid's form turns the offset tag, the body's extra pictures and
// gradients, the paragraph gradient and the picture wrap off and the control tag on.
struct TMiniHtmlVariant {
  bool OffsetTag = true;          // <OFS x=""> and </OFS>
  bool ControlTag = false;        // <CONTROL ...>
  bool BodyExtras = true;         // BGTOPLEFT, BGTOPRIGHT, BGCOLORTO, DIR of <BODY>
  bool ParagraphGradient = true;  // BGCOLORTO of <P>
  bool ImageWrap = true;          // WRAP of <IMG>
  bool UnescapeEveryHash = false; // every "<#" is unescaped, not only the first
  bool AlwaysNoPrefix = false;    // "&" never marks a prefix character
  bool ExtentPadding = true;      // 2 pixels added to ExtentX and ExtentY
  // The grid's form:
  bool AnchorHref = false;        // <A> value from HREF (no HREF: no anchor state), TITLE reported
  bool ReducedBody = false;       // <BODY> only BACKGROUND (container or cache) and BGCOLOR, also in selection
  bool ImageUpperSrc = false;     // the whole <IMG> tag upper-cased, SRC too
  bool AnimatedImageErase = false;  // an animated picture's full area is cleared before its frame
  bool BulletInHidden = false;    // <LI> bullets drawn inside hidden text too
  bool RestorePen = false;        // the pen's colour and width come back at the end
  bool LeadingWhenDrawing = false;  // text drawn with DT_EXTERNALLEADING as measured
  bool SingleAmpersand = false;   // "&amp;" gives one "&"; entities inside <CONTROL> tags stay
  bool NoWrapTruncation = false;  // without wrapping, a run that does not fit after text ends the text
};

// The tag that starts Rest (Rest[0] is "<"). Rest is the remaining text, since whether a tag
// closes depends on how much text is left.
TMiniHtmlTag MiniHtmlReadTag(const std::string& Rest, const TMiniHtmlVariant& Variant);

// The value of attribute Name: its first occurrence in Upper (the upper-cased tag), then the
// text between the first two double quotes after it, taken from Source at the same place
// (Upper itself, or the tag as written). Empty when the name or the quotes are missing.
std::string MiniHtmlAttr(const std::string& Upper, const std::string& Source, const std::string& Name);
// True when Name occurs in Upper.
bool MiniHtmlHasAttr(const std::string& Upper, const std::string& Name);
// The SIZE rule: the text after the "=" that follows the name, up to and including the first
// double quote dropped when there is one, read as the leading integer.
int MiniHtmlSizeAttr(const std::string& Upper);
// The anchor value: the text between the first two double quotes of the tag as written.
std::string MiniHtmlAnchorValue(const std::string& Tag);
// An attribute found without regard to case and taken from the tag as written (x of <IND>
// and <OFS>, a of <ROT>).
std::string MiniHtmlAttrNoCase(const std::string& Tag, const std::string& Name);
// A colour value: "#RRGGBB" or a colour name of the table (black for an unknown name).
TColor MiniHtmlColorValue(const std::string& Value);
// <FONT SIZE>: 1 to 5 give 8 to 16 points; any other number is the size in points, kept
// within what a font can be made at.
int MiniHtmlFontSize(int Size);

// The tag at the start of Rest up to and including its first ">"; empty when there is none.
std::string MiniHtmlTagText(const std::string& Rest);
