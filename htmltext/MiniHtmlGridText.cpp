// Text routines of the grid's form: controls inside a cell text, plain text and highlighting.
#include "htmltext/MiniHtmlGrid.h"

#include "platform/core/SysUtils.h"

namespace {

bool StartsNoCase(const std::string& S, size_t At, const char* Prefix) {
  for (size_t k = 0; Prefix[k]; ++k)
    if (At + k >= S.size() || UpCase(S[At + k]) != Prefix[k]) return false;
  return true;
}

// Replaces every occurrence of Find (ASCII case ignored), repeating while the text still holds
// one, since a removal can join the parts of a new occurrence.
void RemoveAllNoCase(std::string& S, const std::string& Find) {
  if (Find.empty()) return;
  while (PosText(Find, S) > 0) S = StringReplace(S, Find, "", TReplaceFlags{rfReplaceAll, rfIgnoreCase});
}

void ReplaceEveryNoCase(std::string& S, const std::string& Find, const std::string& Repl) {
  S = StringReplace(S, Find, Repl, TReplaceFlags{rfReplaceAll, rfIgnoreCase});
}

struct TControlTag {
  std::string Type, ID, Value, Width, Prop;
};

// Walks the controls of S ("<CONTROL " with the blank, any case). Visit gets the text before
// the tag's "<" (inclusive), the tag from "CONTROL" to its ">", its attributes and the text
// after the tag; it returns true to stop.
template <typename F>
void WalkControls(const std::string& S, F Visit) {
  std::string front;
  std::string copy = S;
  for (;;) {
    size_t p = UpperCase(copy).find("<CONTROL ");
    if (p == std::string::npos) return;
    front += copy.substr(0, p + 1);
    copy.erase(0, p + 1);
    size_t gt = copy.find('>');
    std::string tag = gt == std::string::npos ? copy : copy.substr(0, gt + 1);
    TControlTag c;
    MiniHtmlParseControl(tag, c.Type, c.ID, c.Value, c.Width, c.Prop);
    std::string after = gt == std::string::npos ? std::string() : copy.substr(gt + 1);
    if (Visit(front, c, after)) return;
  }
}

}  // namespace

int MiniHtmlPosUpperOut(const std::string& Needle, const std::string& Text, int& Position) {
  Position = Pos(Needle, UpperCase(Text));
  return Position;
}

int MiniHtmlFindFrom(const std::string& Needle, const std::string& Text, int StartCount, bool CaseSensitive,
                     int& Position) {
  Position = 0;
  std::string rest = StartCount > 0 ? (size_t(StartCount) < Text.size() ? Text.substr(size_t(StartCount)) : std::string())
                                    : Text;
  int p = CaseSensitive ? Pos(Needle, rest) : Pos(UpperCase(Needle), UpperCase(rest));
  if (p > 0) Position = p + (StartCount > 0 ? StartCount : 0);
  return Position;
}

std::string MiniHtmlEscape(const std::string& S) {
  std::string r;
  r.reserve(S.size());
  for (char c : S) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '"': r += "&quot;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c; break;
    }
  }
  return r;
}

std::string MiniHtmlUnescape(const std::string& S) {
  static const struct {
    const char* Name;
    char Ch;
  } entities[] = {{"&LT;", '<'}, {"&GT;", '>'}, {"&AMP;", '&'}, {"&QUOT;", '"'}};
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    bool done = false;
    if (S[i] == '&') {
      for (const auto& e : entities) {
        if (StartsNoCase(S, i, e.Name)) {
          r += e.Ch;
          i += std::char_traits<char>::length(e.Name);
          done = true;
          break;
        }
      }
    }
    if (!done) r += S[i++];
  }
  return r;
}

std::string MiniHtmlPasswordMask(const std::string& S) {
  std::string r;
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) r += '*';
  return r;
}

void MiniHtmlParseControl(const std::string& Attributes, std::string& Type, std::string& ID, std::string& Value,
                          std::string& Width, std::string& Prop) {
  std::string up = UpperCase(Attributes);
  auto read = [&](const char* Key) -> std::string {
    size_t p = up.find(Key);
    if (p == std::string::npos) return {};
    std::string rest = Attributes.substr(p + 1);
    size_t q = rest.find('"');
    if (q != std::string::npos) rest.erase(0, q + 1);
    size_t q2 = rest.find('"');
    if (q2 == std::string::npos) return {};
    return rest.substr(0, q2);
  };
  Type = UpperCase(read("TYPE="));
  Width = read("WIDTH=");
  ID = read("ID=");
  Value = MiniHtmlUnescape(read("VALUE="));
  Prop = read("PROP=");
}

bool MiniHtmlHasControls(const std::string& S) { return UpperCase(S).find("<CONTROL") != std::string::npos; }

void MiniHtmlNextControlID(const std::string& S, const std::string& ID, std::string& Result) {
  Result.clear();
  bool found = ID.empty();
  WalkControls(S, [&](const std::string&, const TControlTag& c, const std::string&) {
    if (found && c.Type != "BUTTON" && c.Type != "CHECK" && c.Type != "RADIO") {
      Result = c.ID;
      return true;
    }
    if (c.ID == ID) found = true;
    return false;
  });
}

void MiniHtmlControlProp(const std::string& S, const std::string& ID, std::string& Result) {
  Result.clear();
  WalkControls(S, [&](const std::string&, const TControlTag& c, const std::string&) {
    if (c.ID != ID) return false;
    Result = c.Prop;
    return true;
  });
}

bool MiniHtmlSetControlValue(std::string& S, const std::string& ID, const std::string& NewValue) {
  std::string escaped = MiniHtmlEscape(NewValue);
  bool done = false;
  std::string result;
  WalkControls(S, [&](const std::string& Front, const TControlTag& c, const std::string& After) {
    if (c.ID != ID) return false;
    std::string body = "CONTROL ID=\"" + ID + "\" VALUE=\"" + escaped + "\" WIDTH=\"" + c.Width + "\" TYPE=\"" + c.Type + "\"";
    if (!c.Prop.empty()) body += " PROP=\"" + c.Prop + "\"";
    result = Front + body + ">" + After;
    done = true;
    return true;
  });
  if (done) S = result;
  return done;
}

void MiniHtmlRemoveTags(const std::string& S, std::string& Result) {
  Result.clear();
  size_t from = 0;
  for (;;) {
    size_t p = S.find('<', from);
    if (p == std::string::npos) break;
    size_t q = S.find('>', p);
    if (q == std::string::npos) break;  // the rest stays as it is
    Result.append(S, from, p - from);
    from = q + 1;
  }
  Result.append(S, from, std::string::npos);
}

void StripMiniHtml(const std::string& S, std::string& Result) {
  std::string s = S;
  ReplaceEveryNoCase(s, "<BR>", "\r\n");
  ReplaceEveryNoCase(s, "<HR>", "\r\n");
  MiniHtmlRemoveTags(s, Result);
}

int MiniHtmlVisibleToHtmlPos(const std::string& S, int N) {
  int counter = 1;
  bool inTag = false;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '<') inTag = true;
    if (counter == N) return int(i) + 1;
    if (!inTag) ++counter;
    if (S[i] == '>') inTag = false;
  }
  return counter == N ? int(S.size()) + 1 : 0;
}

namespace {

// Walks the markup once, forward: the place in front of the N-th visible character, as
// MiniHtmlVisibleToHtmlPos finds it, for N that never go down.
class TVisibleCursor {
 public:
  explicit TVisibleCursor(const std::string& S) : S_(S) {}
  // 0-based place in S; npos when it cannot be reached (behind a "<" that never closes).
  size_t Place(int N) {
    for (; i_ < S_.size(); ++i_) {
      if (counter_ == N) return i_;
      if (S_[i_] == '<') inTag_ = true;
      if (!inTag_) ++counter_;
      if (S_[i_] == '>') inTag_ = false;
    }
    return counter_ == N ? S_.size() : std::string::npos;
  }

 private:
  const std::string& S_;
  size_t i_ = 0;
  int counter_ = 1;
  bool inTag_ = false;
};

}  // namespace

void MiniHtmlHighlight(const std::string& S, const std::string& Search, const std::string& Tag, bool CaseSensitive,
                       std::string& Result) {
  Result.clear();
  std::string visible;
  MiniHtmlRemoveTags(S, visible);
  const std::string open = "<" + Tag + ">", close = "</" + Tag + ">";
  if (Search.empty()) {
    Result = S;
    return;
  }
  const std::string hay = CaseSensitive ? visible : UpperCase(visible);
  const std::string needle = CaseSensitive ? Search : UpperCase(Search);
  // The markup is copied once, the tags put in on the way: matches come in order and never
  // overlap, so each place lies at or after the one before.
  TVisibleCursor Cursor(S);
  size_t copied = 0, lastClose = std::string::npos;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) {
    const int p = int(at) + 1, e = p + int(needle.size());
    // A match inside a "<" that never closes cannot be placed in the markup; it is left alone.
    size_t hp = Cursor.Place(p);
    if (hp == std::string::npos) continue;
    // A match right after the previous one starts behind that one's end tag, so the two
    // never nest (a nested pair would leave the rest of the text highlighted).
    if (hp != lastClose && S.compare(hp, close.size(), close) == 0) hp += close.size();
    const size_t he = Cursor.Place(e);
    if (he == std::string::npos) continue;
    Result.append(S, copied, hp - copied);
    Result += open;
    Result.append(S, hp, he - hp);
    Result += close;
    copied = he;
    lastClose = he;
  }
  Result.append(S, copied, std::string::npos);
}

void MiniHtmlUnhighlight(const std::string& S, const std::string& Tag, std::string& Result) {
  Result = S;
  std::string t = UpperCase(Tag);
  RemoveAllNoCase(Result, "<" + t + ">");
  RemoveAllNoCase(Result, "</" + t + ">");
}
