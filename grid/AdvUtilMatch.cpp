// Condition matching for filters and find: comparisons, wildcard patterns, negation and
// and/or joins evaluated left to right. Stateless; the locale is read at each call.
#include <vector>

#include "grid/AdvUtil.h"

// The position is 1-based, or -1 when nothing is found. For the set "&;^|" the text "a&b"|c gives
// '|' at 6, since the '&' at 3 stands inside quotes. An unclosed quote hides the rest of the text.
char FirstUnquotedSetChar(const std::string& Set, const std::string& S, Integer& Position) {
  bool Quoted = false;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '"') Quoted = !Quoted;
    if (!Quoted && Set.find(S[i]) != std::string::npos) {
      Position = static_cast<Integer>(i + 1);
      return S[i];
    }
  }
  Position = -1;
  return '\0';
}

// The quotes themselves stay in the result, so that later scans can still tell which parts are
// quoted.
std::string StripUnquotedBlanks(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  bool Quoted = false;
  for (char C : S) {
    if (C == '"') Quoted = !Quoted;
    if (C == ' ' && !Quoted) continue;
    R += C;
  }
  return R;
}

// With ',' as decimal and '.' as thousands separator, 1.234,5 becomes 1234.5.
std::string NormalizeDecimalText(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  for (char C : S) {
    if (C == FormatSettings.DecimalSeparator) R += '.';
    else if (C == FormatSettings.ThousandSeparator) continue;
    else R += C;
  }
  return R;
}

// The order of the parts comes from where D, M and Y first appear in the short date format: for
// M/D/YYYY the day has rank 1 and is read from the second part. The third part runs to the end of
// the text, so a time behind the date makes the parse fail.
bool ParseLocaleDate(const std::string& S, TDateTime& Date) {
  const std::string Fmt = UpperCase(FormatSettings.ShortDateFormat);
  const size_t DP = Fmt.find('D'), MP = Fmt.find('M'), YP = Fmt.find('Y');
  const char Sep = FormatSettings.DateSeparator;
  const size_t S1 = S.find(Sep);
  if (S1 == std::string::npos) return false;
  const size_t S2 = S.find(Sep, S1 + 1);
  if (S2 == std::string::npos) return false;
  Integer Part[3];
  if (!TryStrToInt(S.substr(0, S1), Part[0]) || !TryStrToInt(S.substr(S1 + 1, S2 - S1 - 1), Part[1]) ||
      !TryStrToInt(S.substr(S2 + 1), Part[2]))
    return false;
  // Rank of each of day, month, year among the three positions of the format.
  auto Rank = [&](size_t P) {
    Integer R = 0;
    for (size_t Q : {DP, MP, YP})
      if (Q < P) ++R;
    return R;
  };
  const Integer D = Part[Rank(DP)], M = Part[Rank(MP)], Y = Part[Rank(YP)];
  // The ranges are tested before the casts to Word, which would wrap: a year of 67560 would turn
  // into 2024.
  if (D < 0 || M < 0 || Y < 0 || Y > 65535 || D >= 32 || M > 12) return false;
  return TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Date);
}

namespace {

// The number a normalized text ('.' decimal, no thousands) stands for, whatever the locale.
bool NormalizedToFloat(const std::string& S, Extended& V) {
  // TryStrToFloat expects the locale's decimal separator, so the '.' is turned back after
  // normalizing: 1.234,5 goes through 1234.5 to 1234,5.
  std::string T = NormalizeDecimalText(S);
  if (FormatSettings.DecimalSeparator != '.')
    for (char& C : T)
      if (C == '.') C = FormatSettings.DecimalSeparator;
  return TryStrToFloat(T, V);
}

// The operand after the operator at Pos: a '=' right after it makes the compare or-equal.
std::string ReadOperand(const std::string& C, size_t Pos, bool& OrEqual) {
  // For >=10&<20 with Pos at the '>', OrEqual becomes true and the operand is 10, ended by the
  // '&'. An operator at the end of the condition gives an empty operand.
  size_t i = Pos + 1;
  OrEqual = false;
  if (i < C.size() && C[i] == '=') {
    OrEqual = true;
    ++i;
  }
  while (i < C.size() && C[i] == ' ') ++i;
  std::string Op;
  bool Quoted = false;
  for (; i < C.size(); ++i) {
    const char Ch = C[i];
    if (Ch == ' ') break;
    if (Ch == '"') Quoted = !Quoted;
    if (!Quoted && (Ch == '&' || Ch == '|')) break;
    Op += Ch;
  }
  // One quote is dropped at each end. Inside quotes '&' and '|' did not end the scan, so >"a&b"
  // compares with a&b.
  if (!Op.empty() && Op.front() == '"') Op.erase(0, 1);
  if (!Op.empty() && Op.back() == '"') Op.pop_back();
  return Op;
}

// Sign of T against Op: by number when both convert, else by locale date, else by text.
Integer CompareOperand(const std::string& T, const std::string& Op) {
  Extended A, B;
  // Both sides must convert, else the next kind of compare is tried. By number 10 is above 9,
  // while as text it would sort below.
  if (NormalizedToFloat(T, A) && NormalizedToFloat(Op, B)) return A > B ? 1 : (A < B ? -1 : 0);
  TDateTime DA, DB;
  if (ParseLocaleDate(Op, DB) && ParseLocaleDate(T, DA)) return DA > DB ? 1 : (DA < DB ? -1 : 0);
  // Case counts here, within the first 255 characters; MatchConditionCase upper-cases both sides
  // beforehand when case is to be ignored. Callers use just the sign.
  return StrLComp(T, Op, 255);
}

// Ch has a meaning for pkChar alone. No character satisfies pkFail and no star absorbs it, so a
// pattern holding it cannot match.
enum TPatKind : Byte { pkChar, pkAny, pkStar, pkFail };
struct TPatToken {
  TPatKind Kind;
  char Ch;
};

// Iterative wildcard match: on a mismatch the last star takes one more character.
bool MatchTokens(const std::vector<TPatToken>& P, const std::string& T) {
  // StarP is the token after the last star and StarS the text position where its retry begins. For
  // a*c on abcc the star first takes b, then bc, and the last c ends the match. StarS grows with
  // each retry, so the loop ends.
  size_t p = 0, s = 0, StarP = std::string::npos, StarS = 0;
  while (s < T.size()) {
    if (p < P.size() && P[p].Kind == pkStar) {
      StarP = ++p;
      StarS = s;
    } else if (p < P.size() && (P[p].Kind == pkAny || (P[p].Kind == pkChar && P[p].Ch == T[s]))) {
      ++p;
      ++s;
    } else if (StarP != std::string::npos) {
      p = StarP;
      s = ++StarS;
    } else {
      return false;
    }
  }
  while (p < P.size() && P[p].Kind == pkStar) ++p;
  // Stars left at the end match an empty rest; another token left over means that the text was too
  // short, as with ab? on ab.
  return p == P.size();
}

}  // namespace

// Comparisons are tried first and the wildcard pattern last. Null pointers count as empty strings.
bool MatchOneCondition(const char* Cond, const char* Text) {
  const std::string C = Cond ? Cond : "", T = Text ? Text : "";
  bool G = true, L = true, HasG = false, HasL = false;
  bool OrEqual;
  const size_t GP = C.find('>'), LP = C.find('<'), NP = C.find('!');
  if (GP != std::string::npos) {
    const std::string Op = ReadOperand(C, GP, OrEqual);
    const Integer R = CompareOperand(T, Op);
    G = OrEqual ? R >= 0 : R > 0;
    HasG = true;
  }
  if (LP != std::string::npos) {
    const std::string Op = ReadOperand(C, LP, OrEqual);
    const Integer R = CompareOperand(T, Op);
    L = OrEqual ? R <= 0 : R < 0;
    HasL = true;
  }
  if (NP != std::string::npos) {
    if (GP == std::string::npos) HasG = true;
    if (LP == std::string::npos) HasL = true;
  }
  // MatchFilterCondition splits at unquoted joins itself, so from there a '^' or '&' arrives here
  // just inside quotes; a direct caller can pass both comparisons in one condition. For >5&<10 the
  // text 7 passes and 12 fails.
  if (C.find('^') != std::string::npos && (HasG || HasL)) return G || L;
  if (C.find('&') != std::string::npos && HasG && HasL) return G && L;
  // A comparison that fails does not end the match: the condition is then read as a pattern, in
  // which '>', '<' and '=' are ordinary characters.
  if (GP != std::string::npos && G) return true;
  if (LP != std::string::npos && L) return true;

  // The pattern: quotes match nothing, a '!' anywhere negates the whole match, '\' takes the
  // next character literally (a '\' at the end matches nothing).
  std::vector<TPatToken> P;
  P.reserve(C.size());
  bool Negate = false;
  for (size_t i = 0; i < C.size(); ++i) {
    const char Ch = C[i];
    if (Ch == '!') Negate = true;
    else if (Ch == '"') continue;
    else if (Ch == '*') {
      if (P.empty() || P.back().Kind != pkStar) P.push_back({pkStar, 0});
    } else if (Ch == '?') P.push_back({pkAny, 0});
    else if (Ch == '\\') {
      // Stepping over the escaped character keeps a '*', '?', quote or '!' after the backslash
      // from acting as a sign.
      if (i + 1 < C.size()) P.push_back({pkChar, C[++i]});
      else P.push_back({pkFail, 0});
    } else P.push_back({pkChar, Ch});
  }
  // An empty pattern matches an empty text alone, so a lone '!' holds for every non-empty text.
  return MatchTokens(P, T) != Negate;
}

bool MatchConditionCase(const std::string& Cond, const std::string& Text, bool CaseSensitive) {
  if (CaseSensitive) return MatchOneCondition(Cond.c_str(), Text.c_str());
  return MatchOneCondition(AnsiUpperCase(Cond).c_str(), AnsiUpperCase(Text).c_str());
}

// Joins have no precedence: a|b&c on the text a gives true, then true or false, then true and
// false, hence false. ';', '^' and '|' all mean or. Blanks outside quotes are dropped from the
// condition but not from the text, so a blank to be matched must be quoted.
bool MatchFilterCondition(std::string Cond, std::string Text, bool CaseSensitive) {
  Cond = StripUnquotedBlanks(Trim(Cond));
  if (!Cond.empty() && Cond[0] == '=') Cond.erase(0, 1);
  bool Result = true;
  char Pending = '\0';
  auto Combine = [&](bool V) {
    if (Pending == '\0') Result = V;
    else if (Pending == '&') Result = Result && V;
    else Result = Result || V;
  };
  Integer Pos;
  char Op;
  while ((Op = FirstUnquotedSetChar("&;^|", Cond, Pos)) != '\0') {
    // Pos is 1-based: for a;b it is 2, the piece is the one character before it, and erasing two
    // characters also removes the join.
    const bool V = MatchConditionCase(Cond.substr(0, static_cast<size_t>(Pos - 1)), Text, CaseSensitive);
    Cond.erase(0, static_cast<size_t>(Pos));
    Combine(V);
    // The join is stored after Combine, because it links this result with the next piece.
    Pending = Op;
  }
  // The rest after the last join is a piece too. With a; it is empty, so an empty text passes as
  // well.
  Combine(MatchConditionCase(Cond, Text, CaseSensitive));
  return Result;
}
