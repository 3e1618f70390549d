// Dates and times in the framework's day-count form.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/core/SysUtils.h"

namespace {
// The row is picked by IsLeapYear's bool (0 or 1), the column by month minus one.
const Word kDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                           {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// Subtracting it turns that day number into a TDateTime: 1899-12-30 has day number 693594 and
// becomes 0.
constexpr Int64 kDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30
constexpr Int64 kMSecPerDay = 86400000;

// Whole days and milliseconds of a date-time; the fraction counts forward from midnight even
// for dates before 1899-12-30 (where the sign of the fraction is the sign of the whole).
void Split(TDateTime DT, Int64& Days, Int64& MSec) {
  // Truncation goes toward zero and the fraction loses its sign: -1.25 gives day -1 and 21600000
  // ms, which is 06:00 on 1899-12-29.
  long double whole = std::truncl(DT);
  long double frac = std::fabs(DT - whole);
  Days = static_cast<Int64>(whole);
  MSec = static_cast<Int64>(std::llround(frac * kMSecPerDay));
  // A fraction just under a whole day can round up to 86400000 ms, which DecodeTime would show as
  // hour 24. It is held at 23:59:59.999, and the day is not advanced.
  if (MSec >= kMSecPerDay) MSec = kMSecPerDay - 1;
}

int CurrentYear() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

// Places a one- or two-digit year in the hundred years that start at the current year minus the
// window. With current year 2024 and window 50, base is 1974: 80 becomes 1980, while 30 first
// becomes 1930, lies before base and moves to 2030. With window 0 the year stays in the current
// century.
Word ExpandYear(int Y, bool TwoDigits) {
  if (!TwoDigits) return static_cast<Word>(Y);
  int cur = CurrentYear();
  int base = cur - FormatSettings.TwoDigitYearCenturyWindow;
  Y += base / 100 * 100;
  if (FormatSettings.TwoDigitYearCenturyWindow > 0 && Y < base) Y += 100;
  return static_cast<Word>(Y);
}
}  // namespace

bool IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

Word DaysInAMonth(Word Year, Word Month) {
  // Month 0 or 13 gives 0 days, so the table is not read out of range.
  if (Month < 1 || Month > 12) return 0;
  return kDays[IsLeapYear(Year)][Month - 1];
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
  // The month is tested before DaysInAMonth is asked about it. On failure Date is left untouched.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
    return false;
  Int64 d = Day;
  for (Word m = 1; m < Month; ++m) d += DaysInAMonth(Year, m);
  Int64 y = Year - 1;
  // Days of the full years before Year, with one more for each leap year. For 1900-03-01, d is 60
  // (1 + 31 + 28) and the 1899 earlier years add 693595; less kDelta that is 61.
  d += y * 365 + y / 4 - y / 100 + y / 400;
  Date = static_cast<TDateTime>(d - kDelta);
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
  if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
  // The floating-point factors matter: with whole numbers the division would give 0. 18:00 is
  // 64800000 / 86400000 = 0.75.
  Time = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / kMSecPerDay;
  return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

// Undoes TryEncodeDate by taking off whole 400-, 100-, 4- and 1-year blocks, then whole months.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  Int64 days, ms;
  Split(Date, days, ms);
  Int64 t = days + kDelta;  // day number from 0001-01-01 = 1
  // Days before 0001-01-01 have no calendar date here and come back as zeros. FormatInto tests for
  // month 0 before it looks up a month name.
  if (t <= 0) {
    Year = Month = Day = 0;
    return;
  }
  // Counted from 0 from here on, so that the divisions give the number of complete blocks passed.
  --t;
  Int64 y = 1;
  Int64 n400 = t / 146097;
  t %= 146097;
  y += n400 * 400;
  Int64 n100 = t / 36524;
  // The last day of a 400-year block divides to 4 centuries, though it still belongs to the
  // fourth. For 2000-12-31 t is 146096 and 146096 / 36524 is 4; held at 3, it leaves 36524 days to
  // share out.
  if (n100 == 4) n100 = 3;
  t -= n100 * 36524;
  y += n100 * 100;
  Int64 n4 = t / 1461;
  t %= 1461;
  y += n4 * 4;
  Int64 n1 = t / 365;
  // The same for December 31 of a leap year: the 1460 days left in the example divide to 4 years.
  // Held at 3, they give year 2000 and day index 365.
  if (n1 == 4) n1 = 3;
  t -= n1 * 365;
  y += n1;
  Year = static_cast<Word>(y);
  // t is now the day's index within the year, so taking off the length of each full month stops by
  // December at the latest.
  Month = 1;
  while (t >= DaysInAMonth(Year, Month)) t -= DaysInAMonth(Year, Month++);
  Day = static_cast<Word>(t + 1);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  Int64 days, ms;
  Split(Time, days, ms);
  Hour = static_cast<Word>(ms / 3600000);
  Min = static_cast<Word>(ms / 60000 % 60);
  Sec = static_cast<Word>(ms / 1000 % 60);
  MSec = static_cast<Word>(ms % 1000);
}

// 1 is Sunday and 7 is Saturday. The second remainder is for days before 1899-12-30, where C++
// gives a negative one: day -8 gives -2, then 5, and so returns 6, a Friday.
Word DayOfWeek(TDateTime Date) {
  Int64 days, ms;
  Split(Date, days, ms);
  // 1899-12-30 was a Saturday.
  Int64 w = ((days + 6) % 7 + 7) % 7;  // 0 = Sunday
  return static_cast<Word>(w + 1);
}

TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths) {
  Word y, m, d;
  DecodeDate(Date, y, m, d);
  // Months are counted from year 0 so that a step across a year end needs no special case: 2024-01
  // less one month is 24287, which splits into year 2023 and month 12.
  Int64 total = static_cast<Int64>(y) * 12 + (m - 1) + NumberOfMonths;
  Word ny = static_cast<Word>(total / 12), nm = static_cast<Word>(total % 12 + 1);
  // A day the new month lacks becomes its last day: 2024-01-31 plus one month is 2024-02-29. A
  // result in year 0 or 10000 makes EncodeDate throw.
  Word nd = std::min(d, DaysInAMonth(ny, nm));
  Int64 days, ms;
  Split(Date, days, ms);
  TDateTime r = EncodeDate(ny, nm, nd);
  // The time of day moves away from zero on both sides, matching Split: 06:00 on day -1 is -1.25,
  // not -0.75.
  return r >= 0 ? r + ms / static_cast<double>(kMSecPerDay) : r - ms / static_cast<double>(kMSecPerDay);
}

TDateTime Now() {
  // Read once, so the milliseconds and the calendar fields belong to the same moment. The result
  // is local time.
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDate(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1), static_cast<Word>(tm.tm_mday)) +
         EncodeTime(static_cast<Word>(tm.tm_hour), static_cast<Word>(tm.tm_min), static_cast<Word>(tm.tm_sec),
                    static_cast<Word>(ms));
}
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return Now() - std::trunc(Now()); }

// ---------------------------------------------------------------------------------------------
// Formatting

namespace {

std::string Pad2(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

bool StartsNoCase(const std::string& S, size_t i, const char* T) {
  size_t n = std::char_traits<char>::length(T);
  // The length is tested first, so a token cut off by the end of the string does not match.
  return i + n <= S.size() && SameText(S.substr(i, n), T);
}

void FormatInto(std::string& out, const std::string& Fmt, TDateTime DT, int depth) {
  // ShortDateFormat and the other settings may themselves hold c, t or ddddd, even naming
  // themselves. The caller's format is depth 0 and two nested levels are expanded; anything deeper
  // writes nothing, which ends the recursion.
  if (depth > 2) return;
  Word y, mo, d, h, mi, s, ms;
  DecodeDate(DT, y, mo, d);
  DecodeTime(DT, h, mi, s, ms);
  // An AM/PM token anywhere makes the hours 12-hour.
  bool twelve = false;
  {
    // Quoted text is passed over, so a quoted "am/pm" does not switch the clock. The result holds
    // for this format string alone: one nested through t or c is scanned for itself.
    char q = 0;
    for (size_t k = 0; k < Fmt.size(); ++k) {
      if (q) { if (Fmt[k] == q) q = 0; continue; }
      if (Fmt[k] == '"' || Fmt[k] == '\'') { q = Fmt[k]; continue; }
      if (StartsNoCase(Fmt, k, "am/pm") || StartsNoCase(Fmt, k, "a/p") || StartsNoCase(Fmt, k, "ampm")) twelve = true;
    }
  }
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  int h12 = h % 12 == 0 ? 12 : h % 12;
  bool lastWasHour = false;
  size_t i = 0;
  while (i < Fmt.size()) {
    char c = Fmt[i];
    char lc = LoCase(c);
    size_t run = 1;
    while (i + run < Fmt.size() && LoCase(Fmt[i + run]) == lc) ++run;
    if (c == '"' || c == '\'') {
      size_t e = Fmt.find(c, i + 1);
      // A quote that is not closed takes the rest of the format as literal text.
      if (e == std::string::npos) e = Fmt.size();
      out += Fmt.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    // In this switch, continue means the token was written and i moved past it; break falls
    // through to copying the character as it is.
    switch (lc) {
      case 'd':
        if (run == 1) out += std::to_string(d);
        else if (run == 2) out += Pad2(d);
        else if (run == 3) out += FormatSettings.ShortDayNames[DayOfWeek(DT) - 1];
        else if (run == 4) out += FormatSettings.LongDayNames[DayOfWeek(DT) - 1];
        else if (run == 5) FormatInto(out, FormatSettings.ShortDateFormat, DT, depth + 1);
        else FormatInto(out, FormatSettings.LongDateFormat, DT, depth + 1);
        i += run;
        lastWasHour = false;
        continue;
      case 'm':
        // Up to two m's after an hour are minutes, otherwise the month. Separators and quoted text
        // leave the flag set, so "hh:mm" works; "hh:nn:mm" ends in the month, because n cleared
        // it.
        if (lastWasHour && run <= 2) {
          out += run == 1 ? std::to_string(mi) : Pad2(mi);
        } else if (run == 1) out += std::to_string(mo);
        else if (run == 2) out += Pad2(mo);
        else if (run == 3) out += mo ? FormatSettings.ShortMonthNames[mo - 1] : "";
        else out += mo ? FormatSettings.LongMonthNames[mo - 1] : "";
        i += run;
        lastWasHour = false;
        continue;
      case 'y': {
        std::string ys = std::to_string(y);
        // One or two y's give two digits (2005 as 05); more give at least four (800 as 0800).
        if (run <= 2) out += Pad2(y % 100);
        else out += std::string(ys.size() < 4 ? 4 - ys.size() : 0, '0') + ys;
        i += run;
        lastWasHour = false;
        continue;
      }
      case 'h': {
        int hv = twelve ? h12 : h;
        out += run == 1 ? std::to_string(hv) : Pad2(hv);
        i += run;
        lastWasHour = true;
        continue;
      }
      case 'n':
        out += run == 1 ? std::to_string(mi) : Pad2(mi);
        i += run;
        lastWasHour = false;
        continue;
      case 's':
        out += run == 1 ? std::to_string(s) : Pad2(s);
        i += run;
        lastWasHour = false;
        continue;
      case 'z': {
        std::string z = std::to_string(ms);
        // The padding length cannot go below zero, as DecodeTime keeps ms under 1000. 7 ms is "7"
        // for z and "007" for zzz.
        if (run >= 3) z = std::string(3 - z.size(), '0') + z;
        out += z;
        i += run;
        continue;
      }
      case 't':
        FormatInto(out, run == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, DT, depth + 1);
        i += run;
        continue;
      case 'c':
        FormatInto(out, FormatSettings.ShortDateFormat, DT, depth + 1);
        // At exactly midnight only the date is written.
        if (h || mi || s || ms) {
          out += ' ';
          FormatInto(out, FormatSettings.LongTimeFormat, DT, depth + 1);
        }
        i += 1;
        continue;
      case 'a':
        if (StartsNoCase(Fmt, i, "am/pm")) {
          // The case of the marker's first letter decides the case of the output. The choice
          // itself uses the 24-hour h, not h12.
          bool upper = Fmt[i] == 'A';
          out += h < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
          i += 5;
          continue;
        }
        if (StartsNoCase(Fmt, i, "a/p")) {
          bool upper = Fmt[i] == 'A';
          out += h < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
          i += 3;
          continue;
        }
        if (StartsNoCase(Fmt, i, "ampm")) {
          out += h < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
          i += 4;
          continue;
        }
        break;
      case '/':
        out += FormatSettings.DateSeparator;
        ++i;
        continue;
      case ':':
        out += FormatSettings.TimeSeparator;
        ++i;
        continue;
      default: break;
    }
    out += c;
    ++i;
  }
}

// Reads up to MaxDigits digits at S[i]; false when there is none.
bool ReadNum(const std::string& S, size_t& i, int& v, int& digits, int MaxDigits = 9) {
  // digits counts leading zeros too, which lets ParseDate tell "05" from "0005". At most nine
  // digits fit an int; digits past the limit stay unread for the caller to refuse.
  v = 0;
  digits = 0;
  while (i < S.size() && isdigit(static_cast<unsigned char>(S[i])) && digits < MaxDigits) v = v * 10 + (S[i++] - '0'), ++digits;
  return digits > 0;
}
void SkipBlanks(const std::string& S, size_t& i) {
  while (i < S.size() && S[i] == ' ') ++i;
}

// Parses the date at S[i] in the order of ShortDateFormat.
bool ParseDate(const std::string& S, size_t& i, TDateTime& Out) {
  // Order of day, month and year as they first appear in the format.
  std::string order;
  // "dd/mm/yyyy" gives "dmy". A format that lacks one of the three letters falls back to "mdy".
  for (char c : FormatSettings.ShortDateFormat) {
    char l = LoCase(c);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  if (order.size() != 3) order = "mdy";
  int n[3], nd[3], count = 0;
  SkipBlanks(S, i);
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      SkipBlanks(S, i);
      // No further separator ends the date without an error, and i stays on what follows. In "3/4
      // 10:30" the date ends after two numbers and the time is left for ParseTime.
      if (i >= S.size() || S[i] != FormatSettings.DateSeparator) break;
      ++i;
      SkipBlanks(S, i);
    }
    if (!ReadNum(S, i, n[k], nd[k], 4)) return false;
    ++count;
  }
  // A lone number is no date. This also turns away "10:30", which TryStrToDateTime then reads as a
  // time.
  if (count < 2) return false;
  int y = 0, m = 0, d = 0;
  bool twoDigits = false;
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[static_cast<size_t>(k)] == 'y') y = n[k], twoDigits = nd[k] <= 2;
      else if (order[static_cast<size_t>(k)] == 'm') m = n[k];
      else d = n[k];
    }
  } else {
    // Two numbers: month and day in their order, this year.
    std::string md;
    for (char c : order) if (c != 'y') md += c;
    // With y taken out, "dmy" leaves "dm", so the first number is the day.
    m = md[0] == 'm' ? n[0] : n[1];
    d = md[0] == 'm' ? n[1] : n[0];
    y = CurrentYear();
  }
  Word yy = ExpandYear(y, twoDigits);
  return TryEncodeDate(yy, static_cast<Word>(m), static_cast<Word>(d), Out);
}

bool ParseTime(const std::string& S, size_t& i, TDateTime& Out) {
  int v[3] = {0, 0, 0}, nd, count = 0, ms = 0;
  SkipBlanks(S, i);
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      // Unlike in a date, blanks around the separator are not accepted.
      if (i >= S.size() || S[i] != FormatSettings.TimeSeparator) break;
      ++i;
    }
    if (!ReadNum(S, i, v[k], nd, 2)) return false;
    ++count;
  }
  // The digits are read as a count of milliseconds, not as a decimal fraction: "10:20:30.5" means
  // 5 ms, which is also how z writes it.
  if (count >= 3 && i < S.size() && S[i] == FormatSettings.DecimalSeparator) {
    ++i;
    if (!ReadNum(S, i, ms, nd, 3)) return false;
  }
  SkipBlanks(S, i);
  // AM/PM marker.
  auto tryMarker = [&](const std::string& M, bool pm) {
    // An empty marker setting would match at any position, so it is skipped.
    if (!M.empty() && i + M.size() <= S.size() && SameText(S.substr(i, M.size()), M)) {
      // An hour that does not suit the marker leaves i in front of it, and the callers refuse the
      // text because of what remains.
      if (v[0] < 1 || v[0] > 12) return false;
      // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
      v[0] = v[0] % 12 + (pm ? 12 : 0);
      i += M.size();
      return true;
    }
    return false;
  };
  bool marker = tryMarker(FormatSettings.TimeAMString, false) || tryMarker(FormatSettings.TimePMString, true) ||
                tryMarker("AM", false) || tryMarker("PM", true);
  // "5" alone is not a time, but "5 PM" is.
  if (count < 2 && !marker) return false;
  return TryEncodeTime(static_cast<Word>(v[0]), static_cast<Word>(v[1]), static_cast<Word>(v[2]),
                       static_cast<Word>(ms), Out);
}

}  // namespace

std::string FormatDateTime(const std::string& Fmt, TDateTime DateTime) {
  std::string out;
  FormatInto(out, Fmt.empty() ? "c" : Fmt, DateTime, 0);
  return out;
}
std::string DateToStr(TDateTime D) { return FormatDateTime(FormatSettings.ShortDateFormat, D); }
std::string TimeToStr(TDateTime T) { return FormatDateTime(FormatSettings.LongTimeFormat, T); }
std::string DateTimeToStr(TDateTime DT) { return FormatDateTime("c", DT); }

bool TryStrToDate(const std::string& S, TDateTime& Value) {
  size_t i = 0;
  TDateTime d;
  if (!ParseDate(S, i, d)) return false;
  SkipBlanks(S, i);
  // Text left after the date makes the whole string invalid. Value is set only on success.
  if (i != S.size()) return false;
  Value = d;
  return true;
}
bool TryStrToTime(const std::string& S, TDateTime& Value) {
  size_t i = 0;
  TDateTime t;
  if (!ParseTime(S, i, t)) return false;
  SkipBlanks(S, i);
  if (i != S.size()) return false;
  Value = t;
  return true;
}
bool TryStrToDateTime(const std::string& S, TDateTime& Value) {
  size_t i = 0;
  TDateTime d, t = 0;
  // Without a leading date the whole string is tried again as a time alone.
  if (!ParseDate(S, i, d)) return TryStrToTime(S, Value);
  SkipBlanks(S, i);
  // The time may be absent, leaving t at 0, but anything after the date has to parse as one.
  if (i < S.size() && !ParseTime(S, i, t)) return false;
  SkipBlanks(S, i);
  if (i != S.size()) return false;
  // Before 1899-12-30 the time is subtracted, so that Split reads the same time back: day -1 at
  // 06:00 is -1.25.
  Value = d >= 0 ? d + t : d - t;
  return true;
}
TDateTime StrToDate(const std::string& S) {
  TDateTime v;
  if (!TryStrToDate(S, v)) throw EConvertError("'" + S + "' is not a valid date");
  return v;
}
TDateTime StrToTime(const std::string& S) {
  TDateTime v;
  if (!TryStrToTime(S, v)) throw EConvertError("'" + S + "' is not a valid time");
  return v;
}
TDateTime StrToDateTime(const std::string& S) {
  TDateTime v;
  if (!TryStrToDateTime(S, v)) throw EConvertError("'" + S + "' is not a valid date and time");
  return v;
}
TDateTime StrToDateDef(const std::string& S, TDateTime Default) {
  TDateTime v;
  return TryStrToDate(S, v) ? v : Default;
}
