#include "htmltext/MiniHtmlUtils.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"

namespace {

struct TNamedColor {
  const char* Name;
  uint32_t Value;
};

// The fixed colours first, then the system colours, as the table is searched in that order.
const TNamedColor NamedColors[] = {
    {"clred", 0x0000FF},          {"clblack", 0x000000},          {"clblue", 0xFF0000},
    {"clgreen", 0x008000},        {"claqua", 0xFFFF00},           {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},      {"clwhite", 0xFFFFFF},          {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},       {"clgray", 0x808080},           {"clolive", 0x008080},
    {"clnavy", 0x800000},         {"clpurple", 0x800080},         {"clteal", 0x808000},
    {"clmaroon", 0x000080},       {"clbackground", 0xFF000001},   {"clactivecaption", 0xFF000002},
    {"clinactivecaption", 0xFF000003}, {"clmenu", 0xFF000004},    {"clwindow", 0xFF000005},
    {"clwindowframe", 0xFF000006}, {"clmenutext", 0xFF000007},    {"clwindowtext", 0xFF000008},
    {"clcaptiontext", 0xFF000009}, {"clactiveborder", 0xFF00000A}, {"clinactiveborder", 0xFF00000B},
    {"clappworkspace", 0xFF00000C}, {"clhighlight", 0xFF00000D},  {"clhighlighttext", 0xFF00000E},
    {"clbtnface", 0xFF00000F},    {"clbtnshadow", 0xFF000010},    {"clgraytext", 0xFF000011},
    {"clbtntext", 0xFF000012},    {"clinactivecaptiontext", 0xFF000013}, {"clbtnhighlight", 0xFF000014},
    {"cl3ddkshadow", 0xFF000015}, {"cl3dlight", 0xFF000016},      {"clinfotext", 0xFF000017},
    {"clinfobk", 0xFF000018},
};

// Position (0-based) of Sub in S from From on, ASCII case ignored; npos when absent.
size_t FindNoCase(const std::string& S, const std::string& Sub, size_t From = 0) {
  if (Sub.empty()) return std::string::npos;
  if (S.size() < Sub.size()) return std::string::npos;
  for (size_t i = From; i + Sub.size() <= S.size(); ++i) {
    size_t k = 0;
    while (k < Sub.size() && UpCase(S[i + k]) == UpCase(Sub[k])) ++k;
    if (k == Sub.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

TColor MiniHtmlColorByName(const std::string& Name) {
  for (const auto& c : NamedColors)
    if (Name == c.Name) return static_cast<TColor>(c.Value);
  return 0;
}

int MiniHtmlHexByte(const std::string& S) {
  if (S.size() < 2) return 0;
  auto digit = [](unsigned char c) { return c < 'A' ? int(c) - 48 : int(c) - 55; };
  return 16 * digit(static_cast<unsigned char>(S[0])) + digit(static_cast<unsigned char>(S[1]));
}

TColor MiniHtmlHexColor(const std::string& S) {
  auto part = [&](size_t from) { return from < S.size() ? MiniHtmlHexByte(S.substr(from, 2)) : 0; };
  // Odd digits keep their out-of-range values, as the arithmetic does; the sum wraps in 32 bits.
  uint32_t r = static_cast<uint32_t>(part(1));
  uint32_t g = static_cast<uint32_t>(part(3));
  uint32_t b = static_cast<uint32_t>(part(5));
  return static_cast<TColor>(r + g * 256u + b * 65536u);
}

int MiniHtmlPosNoCase(const std::string& Sub, const std::string& S) { return PosText(Sub, S); }

int MiniHtmlPosOut(const std::string& Sub, const std::string& S, int& Position) {
  Position = MiniHtmlPosNoCase(Sub, S);
  return Position;
}

int MiniHtmlToInt(const std::string& S) {
  Integer Value = 0, Code = 0;
  Val(S, Value, Code);
  return Value;
}

bool MiniHtmlIsInt(const std::string& S) {
  Integer Value = 0, Code = 0;
  Val(S, Value, Code);
  return Code == 0;
}

bool MiniHtmlReplaceFirst(const std::string& Find, const std::string& Replacement, std::string& S) {
  size_t p = FindNoCase(S, Find);
  if (p == std::string::npos) return false;
  S.replace(p, Find.size(), Replacement);
  return true;
}

std::string MiniHtmlUnescapeHash(const std::string& S, bool AllOccurrences) {
  if (!AllOccurrences) {
    std::string r = S;
    size_t p = r.find("<#");
    if (p == std::string::npos) return r;
    size_t gt = r.find('>', p + 1);
    r.erase(p, 1);
    if (gt != std::string::npos) r.erase(gt - 1, 1);
    return r;
  }
  std::string r;
  r.reserve(S.size());
  size_t pending = 0, trailingLt = 0;
  for (char c : S) MiniHtmlUnescapeHashStep(c, r, pending, trailingLt);
  return r;
}

void MiniHtmlUnescapeHashStep(char C, std::string& Out, size_t& Pending, size_t& TrailingLt) {
  // Taking out the first "<#" joins the character before it to the "#" and taking out a ">"
  // joins its neighbours, so each removal can make a new "<#" at or before the next one. The
  // "<"s that end the text so far all go before a "#"; every such "<#" takes the first ">" left
  // after it, which are the next ones to come, in turn.
  if (C == '#' && TrailingLt > 0) {
    Out.resize(Out.size() - TrailingLt);
    Pending += TrailingLt;
    TrailingLt = 0;
  } else if (C == '>' && Pending > 0) {
    --Pending;
    return;
  }
  Out += C;
  TrailingLt = C == '<' ? TrailingLt + 1 : 0;
}

std::string MiniHtmlLineBreaksToBr(const std::string& S, bool CRToBr) {
  std::string r;
  r.reserve(S.size());
  for (char c : S) {
    if (c == '\n') continue;
    if (c == '\r') {
      if (CRToBr) r += "<BR>";
      continue;
    }
    r += c;
  }
  return r;
}

bool MiniHtmlIsDirectory(const std::string& Path) {
  struct stat st;
  return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

struct TEntity {
  const char* Name;
  const char* Text;
};

// Our 8-bit text is UTF-8, so the code-page characters are given as their Unicode characters.
const TEntity Entities[] = {
    {"&amp;", "&&"},
    {"&quot;", "\""},
    {"&sect;", "\xC2\xA7"},
    {"&permil;", "\xE2\x80\xB0"},
    {"&reg;", "\xC2\xAE"},
    {"&copy;", "\xC2\xA9"},
    {"&para;", "\xC2\xB6"},
    {"&trade;", "\xE2\x84\xA2"},
    {"&euro;", "\xE2\x82\xAC"},
};

// Replaces every occurrence, scanning on after each replacement; returns whether any was made.
bool ReplaceAllNoCase(std::string& S, const std::string& Find, const std::string& Repl) {
  size_t p = FindNoCase(S, Find);
  if (p == std::string::npos) return false;
  std::string out;
  out.reserve(S.size());
  size_t from = 0;
  while (p != std::string::npos) {
    out.append(S, from, p - from);
    out += Repl;
    from = p + Find.size();
    p = FindNoCase(S, Find, from);
  }
  out.append(S, from, std::string::npos);
  S.swap(out);
  return true;
}

}  // namespace

std::string MiniHtmlReplaceEntities(const std::string& S, bool Grid) {
  if (S.find('&') == std::string::npos) return S;
  if (Grid) {
    // Control values keep their escaped form so that they read back exactly as stored.
    std::string out;
    size_t from = 0;
    for (;;) {
      size_t p = FindNoCase(S, "<CONTROL", from);
      if (p == std::string::npos) break;
      size_t gt = S.find('>', p);
      size_t end = gt == std::string::npos ? S.size() : gt + 1;
      out += MiniHtmlReplaceEntities(S.substr(from, p - from), true);
      out.append(S, p, end - p);
      from = end;
      if (from >= S.size()) return out;
    }
    if (from > 0) return out + MiniHtmlReplaceEntities(S.substr(from), true);
  }
  // "&amp;" can form a new entity with the text after it, so replacing goes on until none is
  // left. Entities never overlap and a replacement holds no ";", so one pass reaches the same
  // text: at each ";" the text so far may end in an entity, which is replaced at once, and only
  // the "&" it may leave can start another. (Sweeping the whole text until nothing changed took
  // one sweep per link of a chain like "&amp;amp;amp;".)
  std::string r;
  r.reserve(S.size());
  for (char ch : S) {
    r += ch;
    if (ch != ';') continue;
    size_t amp = std::string::npos;
    for (size_t i = r.size() - 1; i > 0 && r.size() - i <= 8; --i)
      if (r[i - 1] == '&') {
        amp = i - 1;
        break;
      }
    if (amp == std::string::npos) continue;
    for (const auto& e : Entities) {
      const size_t n = std::strlen(e.Name);
      if (r.size() - amp != n) continue;
      size_t k = 1;
      while (k < n && UpCase(r[amp + k]) == UpCase(e.Name[k])) ++k;
      if (k < n) continue;
      r.resize(amp);
      r += (Grid && e.Text[0] == '&') ? "&" : e.Text;
      break;
    }
  }
  return r;
}

std::string MiniHtmlReplaceRunEntities(const std::string& Run) {
  std::string r = Run;
  if (r.find('&') == std::string::npos) return r;
  // Each is replaced while the run holds it in lower case; each replacement takes the first
  // occurrence in any case.
  // A replacement holds no "&" or ";", so it never forms a new occurrence: the loop ends having
  // replaced, in order, every occurrence up to the last one in lower case. That is done in one
  // pass (one replacement at a time made a run of many entities quadratic).
  static const TEntity runEntities[] = {{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}};
  for (const auto& e : runEntities) {
    const std::string name = e.Name;
    size_t last = r.rfind(name);
    if (last == std::string::npos) continue;
    std::string out;
    out.reserve(r.size());
    size_t from = 0;
    for (size_t p = FindNoCase(r, name); p != std::string::npos && p <= last; p = FindNoCase(r, name, from)) {
      out.append(r, from, p - from);
      out += e.Text;
      from = p + name.size();
    }
    out.append(r, from, std::string::npos);
    r.swap(out);
  }
  return r;
}

std::string StripMiniHtml(const std::string& S) {
  std::string s = S;
  ReplaceAllNoCase(s, "<BR>", "\r\n");
  ReplaceAllNoCase(s, "<HR>", "\r\n");
  // Hidden blocks go first; the text around them is then cleared of tags as a whole, so
  // tags before a hidden block do not survive into the plain text.
  for (const char* mark : {"<z>", "<Z>"}) {
    std::string open = mark;
    std::string close = std::string("</") + mark[1] + ">";
    std::string kept;
    for (;;) {
      size_t p = s.find(open);
      if (p == std::string::npos) break;
      size_t q = s.find(close, p);
      if (q == std::string::npos) break;  // the mark stays; the step ends
      kept.append(s, 0, p);
      s.erase(0, q + close.size());
    }
    s = kept + s;
  }
  std::string result;
  size_t from = 0;
  for (;;) {
    size_t p = s.find('<', from);
    if (p == std::string::npos) break;
    size_t q = s.find('>', p);
    if (q == std::string::npos) break;
    result.append(s, from, p - from);
    from = q + 1;
  }
  result.append(s, from, std::string::npos);
  return result;
}
