// Number-to-text formatting: FloatToStr and friends, FormatFloat and Format.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/SysUtils.h"

namespace {

// One long double through "%.*Le" or "%.*Lf" in the C locale, whatever LC_NUMERIC is: the digits
// are read back by their '.'. Room for every fixed text of Extended, which reaches 4933 digits.
std::string PrintC(const char* Fmt, int Precision, long double V) {
  char buf[5000];
  TCLocaleScope C;
  std::snprintf(buf, sizeof buf, Fmt, Precision, V);
  return buf;
}

// Decimal digits of |V| rounded to Precision significant digits: Digits holds them without
// trailing zeros ("" for zero), Exp10 is the power of ten of the first digit.
void SignificantDigits(long double V, int Precision, std::string& Digits, int& Exp10) {
  // The count of digits after the point is Precision - 1, and printf treats a negative precision
  // as absent and prints six digits, so the lower bound has to hold before the call.
  if (Precision < 1) Precision = 1;
  if (Precision > 18) Precision = 18;
  if (V == 0) {
    Digits.clear();
    Exp10 = 0;
    return;
  }
  // Rounding is left to printf, so the exponent read below already includes a carry: 9.99 at
  // Precision 2 prints as 1.0e+01 and gives Digits "1" and Exp10 1. 1234.5 gives "12345" and 3.
  std::string s = PrintC("%.*Le", Precision - 1, std::fabs(V));
  size_t e = s.find('e');
  Exp10 = std::atoi(s.c_str() + e + 1);
  Digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') Digits += s[i];
  while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
}

std::string SpecialValue(long double V) {
  // NaN has to be tested first, because every ordering comparison with it is false and it would
  // come out as INF.
  if (std::isnan(V)) return "NAN";
  return V < 0 ? "-INF" : "INF";
}

// Fixed notation with Decimals digits after the separator, optionally grouped in thousands.
std::string FixedText(long double V, int Decimals, bool Thousands) {
  if (Decimals < 0) Decimals = 0;
  if (Decimals > 18) Decimals = 18;
  std::string s = PrintC("%.*Lf", Decimals, std::fabs(V));
  // With Decimals 0 printf writes no point, so dot is npos: the whole text becomes the integer
  // part, fp stays empty and no separator is added.
  size_t dot = s.find('.');
  std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  // A zero ThousandSeparator turns grouping off even when the caller asks for it.
  if (Thousands && FormatSettings.ThousandSeparator) {
    std::string g;
    for (size_t i = 0; i < ip.size(); ++i) {
      // A separator goes before a digit when the digits left, itself included, are a multiple of
      // three: in 1234567 that is at i = 1 and i = 4.
      if (i > 0 && (ip.size() - i) % 3 == 0) g += FormatSettings.ThousandSeparator;
      g += ip[i];
    }
    ip = g;
  }
  // Judged on the rounded text and not on V, so -0.001 with two decimals gives 0.00 without a
  // minus.
  bool zero = ip.find_first_not_of("0,") == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  std::string r = (V < 0 && !zero) ? "-" : "";
  r += ip;
  if (!fp.empty()) r += FormatSettings.DecimalSeparator + fp;
  return r;
}

// Scientific notation that keeps trailing zeros, unlike GeneralText. 1234.5 with Precision 5 and
// ExpDigits 3 gives 1.2345E+003, using the configured decimal separator.
std::string ExponentText(long double V, int Precision, int ExpDigits) {
  std::string d;
  int e;
  if (Precision < 1) Precision = 1;
  std::string s = PrintC("%.*Le", std::min(Precision, 18) - 1, std::fabs(V));
  size_t ep = s.find('e');
  e = std::atoi(s.c_str() + ep + 1);
  std::string mant = s.substr(0, ep);
  size_t dot = mant.find('.');
  if (dot != std::string::npos) mant[dot] = FormatSettings.DecimalSeparator;
  // Going through an integer drops the padding printf put on the exponent; ExpDigits then sets a
  // minimum width, and a longer exponent is kept whole.
  std::string ex = std::to_string(std::abs(e));
  if (static_cast<int>(ex.size()) < ExpDigits) ex.insert(0, static_cast<size_t>(ExpDigits) - ex.size(), '0');
  return std::string(V < 0 ? "-" : "") + mant + "E" + (e < 0 ? "-" : "+") + ex;
}

// Shortest text for the requested precision: trailing zeros are already gone from the digits, and
// the exponent e decides between scientific and plain notation.
std::string GeneralText(long double V, int Precision) {
  // A Precision outside 1 to 18 becomes 15 and is not clamped to the nearest bound, so 19 gives 15
  // digits.
  if (Precision <= 0 || Precision > 18) Precision = 15;
  std::string d;
  int e;
  SignificantDigits(V, Precision, d, e);
  if (d.empty()) return "0";
  std::string r = V < 0 ? "-" : "";
  // With Precision 15, 1e15 has e = 15 and becomes 1E15, while 0.0001 has e = -4 and stays plain;
  // 0.00001 becomes 1E-5.
  if (e >= Precision || e < -4) {
    r += d.substr(0, 1);
    if (d.size() > 1) r += FormatSettings.DecimalSeparator + d.substr(1);
    r += "E";
    if (e < 0) r += "-";
    r += std::to_string(std::abs(e));
    return r;
  }
  if (e < 0) {
    r += "0";
    r += FormatSettings.DecimalSeparator;
    // The first digit stands at place -e after the point, so -e - 1 zeros come before it: digits
    // "12" with e = -3 give 0.0012.
    r += std::string(static_cast<size_t>(-e - 1), '0') + d;
    return r;
  }
  // Number of digits before the point. Digits "12" with e = 3 need four, so two zeros are appended
  // for 1200; "125" with e = 1 is split after two for 12.5.
  size_t ip = static_cast<size_t>(e) + 1;
  if (d.size() <= ip) return r + d + std::string(ip - d.size(), '0');
  return r + d.substr(0, ip) + FormatSettings.DecimalSeparator + d.substr(ip);
}

}  // namespace

std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  // Infinities and NaN must leave here: the helpers below look for an exponent or a point in the
  // printed text, and these have neither.
  if (!std::isfinite(Value)) return SpecialValue(Value);
  // Precision counts significant digits for ffGeneral and ffExponent. Digits is the minimum
  // exponent width for ffExponent and the number of decimals for the fixed kinds; ffGeneral
  // ignores it.
  switch (Format) {
    case ffGeneral: return GeneralText(Value, Precision);
    case ffExponent: return ExponentText(Value, Precision, Digits < 0 ? 0 : std::min(Digits, 4));
    case ffFixed: return FixedText(Value, Digits, false);
    case ffNumber: return FixedText(Value, Digits, true);
    case ffCurrency: {
      // The absolute value keeps FixedText from adding a minus, so the sign can go in front of the
      // currency string.
      std::string n = FixedText(std::fabs(Value), Digits, true);
      return (Value < 0 ? "-" : "") + FormatSettings.CurrencyString + n;
    }
  }
  return GeneralText(Value, Precision);
}

std::string FloatToStr(Extended Value) { return FloatToStrF(Value, ffGeneral, 15, 0); }

// A subset of the framework's patterns: "0" and "#" digit places, one decimal point, "," for
// thousands grouping, "E+"/"E-" exponents, quoted literals and up to three ';' sections.
std::string FormatFloat(const std::string& Pattern, Extended Value) {
  if (!std::isfinite(Value)) return SpecialValue(Value);
  // Split into sections, respecting quotes.
  std::vector<std::string> sections(1);
  // Quotes are copied into the sections along with their text, because each later pass over the
  // section tracks them again. A ';' inside quotes does not split.
  char quote = 0;
  for (char c : Pattern) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  std::string sec = sections[0];
  bool useOwnSign = false;
  // An empty second section counts as absent. A chosen one brings its own sign, so no minus is
  // added at the end: "0;(0)" with -5 gives (5).
  if (Value < 0 && sections.size() > 1 && !sections[1].empty()) sec = sections[1], useOwnSign = true;
  if (Value == 0 && sections.size() > 2 && !sections[2].empty()) sec = sections[2];
  if (Pattern.empty()) return FloatToStr(Value);

  // Scan the digit layout.
  int intZeros = 0, fracZeros = 0, fracHashes = 0;
  bool seenPoint = false, thousands = false, expo = false, expPlus = false, anyDigit = false;
  int expDigits = 0;
  quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '0' || c == '#') {
      anyDigit = true;
      // A '0' before the point forces a digit; a '#' there does not count towards the minimum.
      if (!expo && !seenPoint) intZeros += c == '0';
    } else if (c == '.') seenPoint = true;
    else if (c == ',') thousands = true;
    else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      expo = true;
      expPlus = sec[i + 1] == '+';
      size_t j = i + 2;
      while (j < sec.size() && sec[j] == '0') ++j, ++expDigits;
      // Leaves i on the last exponent zero, so the loop steps past it and those zeros are not
      // counted as digit places.
      i = j - 1;
    }
  }
  // Fraction places, up to the exponent.
  {
    bool pt = false;
    char q = 0;
    for (size_t i = 0; i < sec.size(); ++i) {
      char c = sec[i];
      if (q) { if (c == q) q = 0; continue; }
      if (c == '"' || c == '\'') { q = c; continue; }
      if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) break;
      if (c == '.') pt = true;
      else if (pt && c == '0') ++fracZeros;
      else if (pt && c == '#') ++fracHashes;
    }
  }
  // A section without digit places is plain text: it is returned with its quotes removed, and
  // neither the value nor a sign is shown.
  if (!anyDigit) {
    std::string lit;
    char q = 0;
    for (char c : sec) {
      if (q) { if (c == q) q = 0; else lit += c; continue; }
      if (c == '"' || c == '\'') q = c; else lit += c;
    }
    return lit;
  }

  long double v = std::fabs(Value);
  int exponent = 0;
  // Zero is left out because log10 of zero is minus infinity; it keeps exponent 0.
  if (expo && v != 0) {
    int intPlaces = std::max(1, intZeros);
    // Scales v so that it has as many integer digits as the pattern has zeros before the point.
    // 12345 with "0.00E+00" gives 1.23E+04, and with "00.0E+0" gives 12.3E+3.
    exponent = static_cast<int>(std::floor(std::log10(v))) - (intPlaces - 1);
    v /= std::pow(10.0L, exponent);
  }
  // Prints the most decimals the pattern allows, then strips trailing zeros down to the count of
  // '0' places: "0.0##" turns 1.5 into 1.5 and 2 into 2.0.
  int decimals = fracZeros + fracHashes;
  std::string num = PrintC("%.*Lf", decimals, v);
  size_t dot = num.find('.');
  std::string ip = num.substr(0, dot), fp = dot == std::string::npos ? "" : num.substr(dot + 1);
  while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Without a '0' before the point a lone zero disappears, so "#.##" shows 0.5 as .5.
  if (ip == "0" && intZeros == 0) ip.clear();
  // Padding comes before grouping so that the added zeros are grouped too: "0,000" with 5 gives
  // 0,005.
  if (static_cast<int>(ip.size()) < intZeros) ip.insert(0, static_cast<size_t>(intZeros) - ip.size(), '0');
  if (thousands && FormatSettings.ThousandSeparator) {
    std::string g;
    for (size_t i = 0; i < ip.size(); ++i) {
      if (i > 0 && (ip.size() - i) % 3 == 0) g += FormatSettings.ThousandSeparator;
      g += ip[i];
    }
    ip = g;
  }
  std::string body = ip;
  if (!fp.empty()) body += FormatSettings.DecimalSeparator + fp;
  if (expo) {
    std::string ex = std::to_string(std::abs(exponent));
    if (static_cast<int>(ex.size()) < expDigits) ex.insert(0, static_cast<size_t>(expDigits) - ex.size(), '0');
    body += "E";
    if (exponent < 0) body += "-";
    else if (expPlus) body += "+";
    body += ex;
  }
  // Looks at the rounded digits, so a negative value that rounds to zero gets no minus.
  bool isZero = body.find_first_of("123456789") == std::string::npos;
  // Put the number where the first digit place is; literals keep their places.
  std::string out;
  bool placed = false;
  char q = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (q) { if (c == q) q = 0; else out += c; continue; }
    if (c == '"' || c == '\'') { q = c; continue; }
    if (c == '0' || c == '#' || c == '.' || c == ',') {
      // The whole number goes in at the first place character and the later ones are dropped, so
      // literals between places end up after the number.
      if (!placed) out += body, placed = true;
      continue;
    }
    if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      size_t j = i + 2;
      while (j < sec.size() && sec[j] == '0') ++j;
      i = j - 1;
      continue;
    }
    out += c;
  }
  // The minus precedes everything, leading literals included: "x0" with -5 gives -x5.
  if (Value < 0 && !useOwnSign && !isZero) out.insert(0, "-");
  return out;
}

// ---------------------------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void FormatError(const std::string& Fmt) {
  throw EConvertError("Format '" + Fmt + "' invalid or incompatible with argument");
}

}  // namespace

std::string FormatArgs(const std::string& Fmt, const std::vector<TVarRec>& Args) {
  std::string out;
  // Shared position in Args: nextArg advances it, an explicit index moves it, and later directives
  // continue from there.
  size_t argIndex = 0;
  size_t i = 0;
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= Args.size()) FormatError(Fmt);
    return Args[argIndex++];
  };
  // Reads a number or "*" (taken from the arguments); -1 when absent.
  auto readNumber = [&]() -> Int64 {
    if (i < Fmt.size() && Fmt[i] == '*') {
      ++i;
      // The '*' value is taken ahead of the argument being formatted: "%*d" with 5 and 42 pads 42
      // to five characters.
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) FormatError(Fmt);
      return a.VInteger;
    }
    if (i >= Fmt.size() || !isdigit(static_cast<unsigned char>(Fmt[i]))) return -1;
    Int64 n = 0;
    while (i < Fmt.size() && isdigit(static_cast<unsigned char>(Fmt[i]))) {
      // The limit is tested after each digit, so n cannot overflow however long the run of digits
      // is.
      n = n * 10 + (Fmt[i++] - '0');
      if (n > 100000) FormatError(Fmt);  // no directive asks for a width like that
    }
    return n;
  };
  while (i < Fmt.size()) {
    char c = Fmt[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= Fmt.size()) FormatError(Fmt);
    if (Fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"]
    size_t save = i;
    // A leading number may be an index or a width, and the character after it decides: "%2:s"
    // picks the zero-based argument 2, while "%2s" is a width.
    Int64 n = readNumber();
    if (i < Fmt.size() && Fmt[i] == ':') {
      ++i;
      if (n < 0 || static_cast<size_t>(n) >= Args.size()) FormatError(Fmt);
      argIndex = static_cast<size_t>(n);
    } else {
      // No ':' followed, so the position goes back and the same characters are read again as the
      // width.
      i = save;
      if (save < Fmt.size() && Fmt[save] == '*') {
        // "*" was consumed as an argument by readNumber; undo.
        --argIndex;
      }
    }
    bool left = false;
    if (i < Fmt.size() && Fmt[i] == '-') left = true, ++i;
    Int64 width = readNumber();
    Int64 prec = -1;
    if (i < Fmt.size() && Fmt[i] == '.') {
      ++i;
      prec = readNumber();
      // A point without a number means precision 0, while -1 stays for no point at all; "%.s"
      // therefore gives an empty text.
      if (prec < 0) prec = 0;
    }
    if (i >= Fmt.size()) FormatError(Fmt);
    char type = LoCase(Fmt[i++]);
    // Taken after width and precision, since either of them may have used up arguments through
    // '*'.
    const TVarRec& a = nextArg();
    bool isInt = a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64;
    bool isFloat = a.VType == TVarRec::vtExtended;
    std::string s;
    switch (type) {
      case 'd':
      case 'u': {
        if (!isInt) FormatError(Fmt);
        Int64 v = a.VInteger;
        // The magnitude is unsigned so that the lowest Int64 can be negated without overflow. For
        // 'u' a negative value is reread in its own width: -1 gives 4294967295 as vtInteger and
        // 18446744073709551615 as vtInt64.
        uint64_t mag;
        bool neg = false;
        if (type == 'u' && v < 0) mag = a.VType == TVarRec::vtInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
        else if (v < 0) neg = true, mag = 0 - static_cast<uint64_t>(v);
        else mag = static_cast<uint64_t>(v);
        s = std::to_string(mag);
        // Precision is a minimum digit count here, filled before the sign is added: "%.5d" with
        // -42 gives -00042.
        if (prec > 0 && static_cast<Int64>(s.size()) < prec) s.insert(0, static_cast<size_t>(prec) - s.size(), '0');
        if (neg) s.insert(0, "-");
        break;
      }
      case 'x': {
        if (!isInt) FormatError(Fmt);
        s = IntToHex(a.VInteger, prec > 0 ? static_cast<Integer>(prec) : 0);
        break;
      }
      case 'e':
        if (!isFloat && !isInt) FormatError(Fmt);
        // Precision means significant digits, not decimals: "%.3e" with 1234.5 gives 1.23E+003.
        // Integer arguments are accepted too.
        s = FloatToStrF(isFloat ? a.VExtended : a.VInteger, ffExponent, prec < 0 ? 15 : static_cast<Integer>(prec), 3);
        break;
      case 'f':
      case 'n':
      case 'm':
      case 'g': {
        if (!isFloat && !isInt) FormatError(Fmt);
        long double v = isFloat ? a.VExtended : static_cast<long double>(a.VInteger);
        // For 'f', 'n' and 'm' the precision is the number of decimals; the 18 passed as Precision
        // is not used by these formats. For 'g' it is significant digits, and 0 means 15.
        if (type == 'f') s = FloatToStrF(v, ffFixed, 18, prec < 0 ? 2 : static_cast<Integer>(prec));
        else if (type == 'n') s = FloatToStrF(v, ffNumber, 18, prec < 0 ? 2 : static_cast<Integer>(prec));
        else if (type == 'm')
          s = FloatToStrF(v, ffCurrency, 18, prec < 0 ? FormatSettings.CurrencyDecimals : static_cast<Integer>(prec));
        else s = FloatToStrF(v, ffGeneral, prec <= 0 ? 15 : static_cast<Integer>(prec), 3);
        break;
      }
      case 's': {
        if (a.VType == TVarRec::vtString || a.VType == TVarRec::vtChar) s = a.VString;
        else if (a.VType == TVarRec::vtBoolean) s = a.VInteger ? "True" : "False";
        else FormatError(Fmt);
        // For strings the precision is a maximum length in chars: "%.3s" with abcdef gives abc.
        if (prec >= 0 && static_cast<Int64>(s.size()) > prec) s = s.substr(0, static_cast<size_t>(prec));
        break;
      }
      case 'p': {
        if (a.VType != TVarRec::vtPointer) FormatError(Fmt);
        s = IntToHex(static_cast<Int64>(reinterpret_cast<uintptr_t>(a.VPointer)), 16);
        break;
      }
      default: FormatError(Fmt);
    }
    // Width is a minimum, so longer text is not cut; an absent or negative width fails this test
    // and adds no padding.
    if (width > static_cast<Int64>(s.size())) {
      std::string pad(static_cast<size_t>(width) - s.size(), ' ');
      s = left ? s + pad : pad + s;
    }
    out += s;
  }
  return out;
}
