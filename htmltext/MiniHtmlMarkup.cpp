/*
 * Classifies markup tags by their leading letters and reads attribute values straight from the
 * tag's text, without building a parse tree. MiniHtmlReadTag needs the whole remaining text, while
 * the attribute readers work on a tag's own text, such as MiniHtmlTagText cuts out. Names are
 * looked up in an upper-cased copy and values can be cut from the original at the same positions,
 * which keeps their letter case. Colour and size values then pass through MiniHtmlColorValue and
 * MiniHtmlFontSize. No state is kept between calls.
 */
#include "htmltext/MiniHtmlMarkup.h"

#include <algorithm>

#include "htmltext/MiniHtmlUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {

// Past the end this gives NUL, which matches no tag letter, so text cut short after "<" ends up as
// mtNone.
char At(const std::string& s, size_t i) { return i < s.size() ? UpCase(s[i]) : '\0'; }

// Only s is upper-cased, so prefix must already be in upper case.
bool StartsNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (At(s, i) != prefix[i]) return false;
  return true;
}

}  // namespace

TMiniHtmlTag MiniHtmlReadTag(const std::string& Rest, const TMiniHtmlVariant& Variant) {
  TMiniHtmlTag t;
  // "</B>" has four characters and closes; a bare "</B" at the end of the text has three, so its
  // "/" is read as the tag letter and gives mtNone.
  t.Closing = Rest.size() > 3 && Rest[1] == '/';
  size_t li = t.Closing ? 2 : 1;
  char c = At(Rest, li);
  char n = At(Rest, li + 1);
  if (t.Closing) {
    switch (c) {
      case 'A': t.Kind = mtAnchor; break;
      case 'B': t.Kind = n == '>' ? mtBold : mtBlink; break;
      case 'E': t.Kind = mtErrorLine; break;
      case 'F': t.Kind = mtFont; break;
      case 'H': t.Kind = mtHighlight; break;
      case 'I': t.Kind = mtItalic; break;
      case 'L': t.Kind = mtListItem; break;
      case 'O': t.Kind = Variant.OffsetTag ? mtOffset : mtNone; break;
      case 'P': t.Kind = mtParagraph; break;
      case 'R': t.Kind = mtRotate; break;
      case 'S': t.Kind = n == 'U' ? mtSub : n == 'H' ? mtShadow : mtStrike; break;
      case 'U': t.Kind = n == '>' ? mtUnderline : mtList; break;
      case 'Z': t.Kind = mtHidden; break;
      default: t.Kind = mtNone; break;
    }
    return t;
  }
  switch (c) {
    case 'A': t.Kind = mtAnchor; break;
    case 'B':
      t.Kind = n == '>' ? mtBold : n == 'L' ? mtBlink : n == 'O' ? mtBody : n == 'R' ? mtBreak : mtNone;
      break;
    case 'C': t.Kind = Variant.ControlTag ? mtControl : mtNone; break;
    case 'E': t.Kind = mtErrorLine; break;
    case 'F': t.Kind = mtFont; break;
    case 'H': t.Kind = n == 'I' ? mtHighlight : n == 'R' ? mtRule : mtNone; break;
    case 'I': t.Kind = n == '>' ? mtItalic : n == 'N' ? mtIndent : n == 'M' ? mtImage : mtNone; break;
    case 'L': t.Kind = mtListItem; break;
    case 'O': t.Kind = (n == 'F' && Variant.OffsetTag) ? mtOffset : mtNone; break;
    case 'P': t.Kind = mtParagraph; break;
    case 'R': t.Kind = mtRotate; break;
    case 'S':
      // Sub- and superscript share their first two letters, so the whole tag is compared, ">"
      // included.
      if (n == '>') t.Kind = mtStrike;
      else if (n == 'H') t.Kind = mtShadow;
      else if (StartsNoCase(Rest, "<SUB>")) t.Kind = mtSub;
      else if (StartsNoCase(Rest, "<SUP>")) t.Kind = mtSup;
      else t.Kind = mtNone;
      break;
    case 'U': t.Kind = n == '>' ? mtUnderline : mtList; break;
    case 'Z': t.Kind = mtHidden; break;
    default: t.Kind = mtNone; break;
  }
  return t;
}

std::string MiniHtmlAttr(const std::string& Upper, const std::string& Source, const std::string& Name) {
  size_t p = Upper.find(Name);
  if (p == std::string::npos) return {};
  // A position found in Upper is valid in Source only because both have the same length.
  size_t q1 = Source.find('"', p + Name.size());
  if (q1 == std::string::npos) return {};
  size_t q2 = Source.find('"', q1 + 1);
  if (q2 == std::string::npos) return {};
  // For FACE="Arial" the quotes are at 5 and 11, so five characters are taken from 6.
  return Source.substr(q1 + 1, q2 - q1 - 1);
}

bool MiniHtmlHasAttr(const std::string& Upper, const std::string& Name) {
  return Upper.find(Name) != std::string::npos;
}

int MiniHtmlSizeAttr(const std::string& Upper) {
  size_t p = Upper.find("SIZE");
  if (p == std::string::npos) return 0;
  size_t eq = Upper.find('=', p + 4);
  if (eq == std::string::npos) return 0;
  std::string rest = Upper.substr(eq + 1);
  size_t q = rest.find('"');
  if (q != std::string::npos) rest.erase(0, q + 1);
  // The leading integer: blanks, a sign and digits up to the first other character.
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  // At most nine characters are taken from here, sign included, so the number stays within 32
  // bits.
  size_t j = i;
  if (j < rest.size() && (rest[j] == '-' || rest[j] == '+')) ++j;
  while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9' && j - i < 9) ++j;
  return MiniHtmlToInt(rest.substr(i, j - i));
}

std::string MiniHtmlAnchorValue(const std::string& Tag) {
  size_t q1 = Tag.find('"');
  if (q1 == std::string::npos) return {};
  size_t q2 = Tag.find('"', q1 + 1);
  if (q2 == std::string::npos) return {};
  return Tag.substr(q1 + 1, q2 - q1 - 1);
}

std::string MiniHtmlAttrNoCase(const std::string& Tag, const std::string& Name) {
  int p = MiniHtmlPosNoCase(Name, Tag);
  if (p == 0) return {};
  // Tag goes in unchanged as Source, so the value keeps its case.
  return MiniHtmlAttr(UpperCase(Tag), Tag, UpperCase(Name));
}

TColor MiniHtmlColorValue(const std::string& Value) {
  // Hex digits are not case-folded here and must arrive in upper case: "#FF8000" gives 255 + 128 *
  // 256 = 33023.
  if (!Value.empty() && Value[0] == '#') return MiniHtmlHexColor(Value);
  return MiniHtmlColorByName(LowerCase(Value));
}

int MiniHtmlFontSize(int Size) {
  // The steps cover 1 to 5 only, so 6 means 6 points, smaller than what 1 gives. Negative sizes
  // pass too, within the same bound.
  switch (Size) {
    case 1: return 8;
    case 2: return 10;
    case 3: return 12;
    case 4: return 14;
    case 5: return 16;
    // Any other number is points, kept to what a font can be made at.
    default: return std::clamp(Size, -TFont::MaxHeight * 72 / 96, TFont::MaxHeight * 72 / 96);
  }
}

std::string MiniHtmlTagText(const std::string& Rest) {
  size_t gt = Rest.find('>');
  if (gt == std::string::npos) return {};
  return Rest.substr(0, gt + 1);
}
