// Exceptions and the string, number, date, file and folder helpers of the runtime.
// Strings are 1-based where the framework's are (Pos, Copy, Delete, Insert); 8-bit text is UTF-8.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

// ---------------------------------------------------------------------------------------------
// Exceptions

// The base of every failure the system raises; Message is the fixed English text shown to users.
class Exception : public std::exception {
 public:
  explicit Exception(std::string Msg) : Message(std::move(Msg)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

class EAbort : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EIntOverflow : public Exception { using Exception::Exception; };
class ERangeError : public Exception { using Exception::Exception; };
class EDivByZero : public Exception { using Exception::Exception; };
class EMathError : public Exception { using Exception::Exception; };
class EInvalidOp : public EMathError { using EMathError::EMathError; };
class EZeroDivide : public EMathError { using EMathError::EMathError; };
class EOverflow : public EMathError { using EMathError::EMathError; };
class EListError : public Exception { using Exception::Exception; };
class EStringListError : public EListError { using EListError::EListError; };
class EInvalidCast : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EInvalidArgument : public Exception { using Exception::Exception; };
class EInvalidPointer : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EAssertionFailed : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EInOutError : public Exception { using Exception::Exception; };
// A failure of the operating system; ErrorCode is the errno value.
class EOSError : public Exception {
 public:
  EOSError(std::string Msg, int Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
  int ErrorCode;
};

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------------
// Locale record, read at every call so tests and the program can change it.

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string CurrencyString = "$";
  Byte CurrencyDecimals = 2;
  // Two-digit years are placed within this many years of the current year.
  Word TwoDigitYearCenturyWindow = 50;
  std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
  std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The live locale record.
extern TFormatSettings FormatSettings;
// Puts the default (US English) settings back.
void ResetFormatSettings();

// ---------------------------------------------------------------------------------------------
// 1-based string helpers. Case operations without "Ansi" touch ASCII letters only.

// Position (1-based) of the first occurrence of SubStr in S; 0 when absent or SubStr is empty.
Integer Pos(const std::string& SubStr, const std::string& S);
// As Pos, starting the search at Offset (1-based); 0 when Offset is out of 1..Length(S).
Integer PosEx(const std::string& SubStr, const std::string& S, Integer Offset = 1);
// Count characters from Index (1-based); Index below 1 counts from the start, out-of-range
// parts are cut, a negative Count gives "".
std::string Copy(const std::string& S, Integer Index, Integer Count);
// Removes Count characters from Index; nothing happens when Index is out of range or Count <= 0.
void Delete(std::string& S, Integer Index, Integer Count);
// Inserts Source before Index; an Index below 1 inserts at the start, beyond the end appends.
void Insert(const std::string& Source, std::string& S, Integer Index);
inline Integer Length(const std::string& S) { return static_cast<Integer>(S.size()); }

// Remove characters with codes 0..32 at the ends.
std::string Trim(const std::string& S);
std::string TrimLeft(const std::string& S);
std::string TrimRight(const std::string& S);

// ASCII letters only, in every locale: names, keywords, schemes and accelerators are compared
// with these, never with the C library's case functions, whose folding follows LC_CTYPE (in a
// Turkish locale 'i' does not fold to 'I').
constexpr char UpCase(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }
constexpr char LoCase(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }
constexpr bool IsAsciiLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
constexpr bool IsAsciiDigit(char C) { return C >= '0' && C <= '9'; }
constexpr bool IsAsciiAlnum(char C) { return IsAsciiLetter(C) || IsAsciiDigit(C); }
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
// Whole-Unicode case mapping of UTF-8 text.
std::string AnsiUpperCase(const std::string& S);
std::string AnsiLowerCase(const std::string& S);
WideString WideUpperCase(const WideString& S);
WideString WideLowerCase(const WideString& S);

// Ordinal comparison: < 0, 0 or > 0.
Integer CompareStr(const std::string& S1, const std::string& S2);
// Ordinal comparison with ASCII letters folded to upper case.
Integer CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
// Comparison with whole-Unicode case folding.
Integer AnsiCompareText(const std::string& S1, const std::string& S2);
Integer AnsiCompareStr(const std::string& S1, const std::string& S2);
bool AnsiSameText(const std::string& S1, const std::string& S2);
Integer WideCompareText(const WideString& S1, const WideString& S2);
// Ordinal comparison of at most MaxLen bytes.
Integer StrLComp(const std::string& S1, const std::string& S2, size_t MaxLen);
// Position of SubStr in S ignoring ASCII case (1-based, 0 when absent).
Integer PosText(const std::string& SubStr, const std::string& S);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          TReplaceFlags Flags);
std::string StringOfChar(char Ch, Integer Count);
// Quoted form with the quote doubled inside ("it's" -> 'it''s').
std::string QuotedStr(const std::string& S);
std::string AnsiQuotedStr(const std::string& S, char Quote);
// Reads a quoted string starting at Pos (0-based); on return Pos is after the closing quote.
// Text without a leading quote is returned unchanged and Pos is not moved.
std::string AnsiExtractQuotedStr(const std::string& S, size_t& Pos, char Quote);
bool StartsText(const std::string& SubText, const std::string& Text);
bool EndsText(const std::string& SubText, const std::string& Text);
// Line breaks of any kind (CR, LF, CR LF) become CR LF.
std::string AdjustLineBreaks(const std::string& S);

// ---------------------------------------------------------------------------------------------
// UTF-8 and UTF-16. Invalid input becomes U+FFFD; nothing is dropped silently.

WideString UTF8Decode(const std::string& S);
std::string UTF8Encode(const WideString& S);
// Byte count of the UTF-8 sequence that starts with Lead (1 for stray continuation bytes).
Integer Utf8SequenceLength(unsigned char Lead);
// 0-based byte offsets: the start of the character after / before the one at Index.
size_t Utf8NextChar(const std::string& S, size_t Index);
size_t Utf8PrevChar(const std::string& S, size_t Index);
// Number of characters in S.
size_t Utf8Length(const std::string& S);
// Byte offset of the character CharIndex (0-based); S.size() when beyond the end.
size_t Utf8ByteOffset(const std::string& S, size_t CharIndex);
// Count characters from the 1-based character Index, never cutting a sequence.
std::string Utf8Copy(const std::string& S, Integer Index, Integer Count);
// The code point at byte Index, and its length in Len.
char32_t Utf8CodePoint(const std::string& S, size_t Index, Integer* Len = nullptr);
std::string Utf8FromCodePoint(char32_t C);
// True when S is well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
bool IsValidUtf8(const std::string& S);
// The code points of UTF-8 text; invalid bytes become U+FFFD one at a time.
std::u32string Utf8ToCodePoints(const std::string& S);

// ---------------------------------------------------------------------------------------------
// Numbers

// The C library reads and writes numbers by LC_NUMERIC, which the program takes from the user's
// environment: where it would decide a separator, these use the C locale's '.' instead. Only
// FormatSettings decides the separators users see.
// strtold in the C locale.
long double StrToFloatC(const char* S, char** End = nullptr);
// Switches this thread to the C locale while it lives (for snprintf and sscanf of numbers).
class TCLocaleScope {
 public:
  TCLocaleScope();
  ~TCLocaleScope();
  TCLocaleScope(const TCLocaleScope&) = delete;
  TCLocaleScope& operator=(const TCLocaleScope&) = delete;

 private:
  void* Saved_;
};

std::string IntToStr(Int64 Value);
// Upper-case hexadecimal with at least Digits digits; negative values show their two's complement
// (32 bits for values that fit in Integer, else 64).
std::string IntToHex(Int64 Value, Integer Digits);
// Whole text as an integer: leading blanks, optional sign, decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; 32-bit range (hexadecimal up to $FFFFFFFF, read as the
// two's complement). Raises EConvertError "'S' is not a valid integer value".
Integer StrToInt(const std::string& S);
Integer StrToIntDef(const std::string& S, Integer Default);
bool TryStrToInt(const std::string& S, Integer& Value);
Int64 StrToInt64(const std::string& S);
Int64 StrToInt64Def(const std::string& S, Int64 Default);
bool TryStrToInt64(const std::string& S, Int64& Value);
// Reads as much of S as forms an integer (rules of StrToInt). Code is 0 when the whole text was
// read, else the 1-based position of the first character not read (1 for an empty text). The
// sign is applied only when the whole text was read; Value holds what was read so far.
void Val(const std::string& S, Integer& Value, Integer& Code);
// Floating-point reading with "." as the separator, as the framework's Val does.
void Val(const std::string& S, Double& Value, Integer& Code);

// Shortest text with up to 15 significant digits, the locale's decimal separator.
std::string FloatToStr(Extended Value);
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
// Pattern formatting ("0.00", "#,##0.##", "0.###E+00", sections split by ';').
std::string FormatFloat(const std::string& Pattern, Extended Value);
// Blanks around, optional sign, digits with the locale's decimal separator, optional exponent.
// Raises EConvertError "'S' is not a valid floating point value".
Extended StrToFloat(const std::string& S);
Extended StrToFloatDef(const std::string& S, Extended Default);
bool TryStrToFloat(const std::string& S, Extended& Value);
bool TryStrToFloat(const std::string& S, Double& Value);

std::string BoolToStr(bool B, bool UseBoolStrs = false);
bool StrToBool(const std::string& S);
bool TryStrToBool(const std::string& S, bool& Value);

// Round half to even, as the floating unit does. Raises EInvalidOp beyond the Int64 range.
Int64 Round(Extended X);
// Round for pixel and colour arithmetic, where values stay well inside the Integer range.
inline Integer RoundToInt(double X) { return static_cast<Integer>(Round(X)); }
Int64 Trunc(Extended X);
Extended Frac(Extended X);
Extended Int(Extended X);
// Nearest integer of A * B / C computed on 64 bits, halves away from zero; -1 when C is 0.
Integer MulDiv(Integer A, Integer B, Integer C);

// Checked integer arithmetic: raise EIntOverflow "Integer overflow" when the result does not fit.
Integer CheckedAdd(Integer A, Integer B);
Integer CheckedSub(Integer A, Integer B);
Integer CheckedMul(Integer A, Integer B);
Integer CheckedNeg(Integer A);
Int64 CheckedAdd64(Int64 A, Int64 B);
Int64 CheckedSub64(Int64 A, Int64 B);
Int64 CheckedMul64(Int64 A, Int64 B);
// Narrows a 64-bit value to Integer, raising EIntOverflow when it does not fit.
Integer CheckedInt(Int64 V);
// Integer division truncating toward zero; EDivByZero "Division by zero" for B = 0 and
// EIntOverflow for MinInt div -1.
Integer Div(Integer A, Integer B);
Integer Mod(Integer A, Integer B);

// The runtime's generator: RandSeed is its state, Random(N) gives 0..N-1 (0 for N <= 0),
// Random() a value in [0, 1), Randomize seeds it from the clock.
extern Cardinal RandSeed;
Integer Random(Integer N);
Extended Random();
void Randomize();

// ---------------------------------------------------------------------------------------------
// Format: "%" [index ":"] ["-"] [width] ["." precision] type, with types d u x e f g n m p s and
// "%%"; width and precision may be "*". Arguments travel as TVarRec, never through printf, and a
// directive that does not match its argument raises EConvertError.

struct TVarRec {
  enum TKind { vtInteger, vtInt64, vtExtended, vtString, vtBoolean, vtChar, vtPointer };
  TKind VType = vtInteger;
  Int64 VInteger = 0;
  Extended VExtended = 0;
  std::string VString;
  const void* VPointer = nullptr;

  TVarRec(int V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned V) : VType(vtInt64), VInteger(V) {}
  TVarRec(long V) : VType(vtInt64), VInteger(V) {}
  TVarRec(unsigned long V) : VType(vtInt64), VInteger(static_cast<Int64>(V)) {}
  TVarRec(long long V) : VType(vtInt64), VInteger(V) {}
  TVarRec(unsigned long long V) : VType(vtInt64), VInteger(static_cast<Int64>(V)) {}
  TVarRec(short V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned short V) : VType(vtInteger), VInteger(V) {}
  TVarRec(signed char V) : VType(vtInteger), VInteger(V) {}
  TVarRec(unsigned char V) : VType(vtInteger), VInteger(V) {}
  TVarRec(bool V) : VType(vtBoolean), VInteger(V) {}
  TVarRec(char V) : VType(vtChar), VString(1, V) {}
  TVarRec(double V) : VType(vtExtended), VExtended(V) {}
  TVarRec(float V) : VType(vtExtended), VExtended(V) {}
  TVarRec(long double V) : VType(vtExtended), VExtended(V) {}
  TVarRec(const char* V) : VType(vtString), VString(V ? V : "") {}
  TVarRec(const std::string& V) : VType(vtString), VString(V) {}
  TVarRec(const WideString& V);
  TVarRec(const void* V) : VType(vtPointer), VPointer(V) {}
};

std::string FormatArgs(const std::string& Fmt, const std::vector<TVarRec>& Args);
inline std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args) {
  return FormatArgs(Fmt, std::vector<TVarRec>(Args));
}
template <typename... A>
std::string Format(const std::string& Fmt, const A&... Args) {
  return FormatArgs(Fmt, std::vector<TVarRec>{TVarRec(Args)...});
}

// ---------------------------------------------------------------------------------------------
// Dates and times: TDateTime counts days since 30 December 1899, the fraction is the time of day.

TDateTime EncodeDate(Word Year, Word Month, Word Day);  // EConvertError "Invalid argument to date encode"
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);  // "Invalid argument to time encode"
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
Word DayOfWeek(TDateTime Date);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(Word Year);
Word DaysInAMonth(Word Year, Word Month);
TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths = 1);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Tokens: d dd ddd dddd ddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm a/p ampm c t tt,
// "/" and ":" for the locale's separators, text in quotes as it stands.
std::string FormatDateTime(const std::string& Fmt, TDateTime DateTime);
std::string DateToStr(TDateTime Date);
std::string TimeToStr(TDateTime Time);
std::string DateTimeToStr(TDateTime DateTime);
// Parse in the order of ShortDateFormat, numbers separated by DateSeparator; a missing year is
// the current one; two-digit years follow the century window. EConvertError "'S' is not a valid date".
TDateTime StrToDate(const std::string& S);
TDateTime StrToTime(const std::string& S);  // "'S' is not a valid time"
TDateTime StrToDateTime(const std::string& S);  // "'S' is not a valid date and time"
bool TryStrToDate(const std::string& S, TDateTime& Value);
bool TryStrToTime(const std::string& S, TDateTime& Value);
bool TryStrToDateTime(const std::string& S, TDateTime& Value);
TDateTime StrToDateDef(const std::string& S, TDateTime Default);

// ---------------------------------------------------------------------------------------------
// Files, folders and paths ("/" separated).

constexpr char PathDelim = '/';
bool FileExists(const std::string& FileName);  // a regular file (or link to one)
bool DirectoryExists(const std::string& Directory);
// Creates one folder level; false when it cannot (also when it exists).
bool CreateDir(const std::string& Dir);
// Creates every missing level (with Mode less the umask); true when the folder exists afterwards.
bool ForceDirectories(const std::string& Dir, unsigned Mode = 0777);
// Folders and files that may hold the user's settings or passwords: for the user alone.
constexpr unsigned PrivateFolderMode = 0700;
constexpr unsigned PrivateFileMode = 0600;
bool RemoveDir(const std::string& Dir);
bool DeleteFile(const std::string& FileName);
bool RenameFile(const std::string& OldName, const std::string& NewName);
Int64 FileSize(const std::string& FileName);  // -1 when it cannot be read
// Folder part with its trailing separator ("/a/b.txt" -> "/a/"); "" for a bare name.
std::string ExtractFilePath(const std::string& FileName);
// Folder part without the trailing separator (except for the root).
std::string ExtractFileDir(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
// Extension with its dot (".txt"); "" when none.
std::string ExtractFileExt(const std::string& FileName);
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
std::string IncludeTrailingPathDelimiter(const std::string& S);
std::string ExcludeTrailingPathDelimiter(const std::string& S);
// Absolute form, relative names taken from the current directory, "." and ".." resolved.
std::string ExpandFileName(const std::string& FileName);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& Dir);
// The one way files are opened: a named pipe, a device, a socket or a folder is refused at once
// (never waited on). Flags are open() flags; with O_CREAT a missing file is created (mode 0666
// less the umask). Returns the descriptor, or -1 with Reason set.
int OpenRegularFile(const std::string& FileName, int Flags, std::string& Reason);
// Which file a name leads to (device and inode), to tell whether a name still names the file it
// named before; empty (false) when the name leads to no file.
struct TFileIdentity {
  unsigned long long Device = 0, Inode = 0;
  bool Known = false;
  explicit operator bool() const { return Known; }
  bool operator==(const TFileIdentity& O) const { return Known == O.Known && Device == O.Device && Inode == O.Inode; }
};
// The file the name leads to now, through symbolic links.
TFileIdentity FileIdentity(const std::string& FileName);
// The file an open descriptor reads or writes.
TFileIdentity FileIdentityOf(int Fd);
// Writes all of Data to the descriptor, going on after interruptions and short writes; false with
// errno set when a write fails (ENOSPC when nothing more could be written).
bool WriteAll(int Fd, const std::string& Data);
// Whole file as bytes; false with Reason set when it cannot be opened or read, or holds more than
// MaxBytes: a file stating a larger size is refused unread, and the bytes are counted as read too
// (a file in /proc states none). LimitName says whose limit it is ("It is larger than N bytes,
// the limit of <LimitName>"). Identity, when given, gets the file that was read.
bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string& Reason,
                   size_t MaxBytes = static_cast<size_t>(-1), const std::string& LimitName = std::string(),
                   TFileIdentity* Identity = nullptr);
// Whole file as bytes; raises EFOpenError "Cannot open file \"F\". <reason>" when it cannot, or
// EReadError "Cannot read file \"F\". <reason>" when it opened but failed to read.
std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes = static_cast<size_t>(-1),
                          const std::string& LimitName = std::string());
// A file a save replaces, held by its folder: the folder stays open, so a save through the anchor
// lands in the folder that held the file however its path changes meanwhile (a folder renamed or
// replaced by a link, names swapped). Open walks the name one component at a time and follows a
// symbolic link (anywhere on the path) only when the user or the superuser made it, or when nobody
// else may write to the folder holding it; a link that leads to no file is refused.
class TFileAnchor {
 public:
  TFileAnchor() = default;
  ~TFileAnchor();
  TFileAnchor(TFileAnchor&& O) noexcept;
  TFileAnchor& operator=(TFileAnchor&& O) noexcept;
  TFileAnchor(const TFileAnchor&) = delete;
  TFileAnchor& operator=(const TFileAnchor&) = delete;
  // False with Reason set when the name cannot be followed to a folder.
  bool Open(const std::string& FileName, std::string& Reason);
  void Close();
  bool IsOpen() const { return Folder_ >= 0; }
  int GetFolder() const { return Folder_; }
  const std::string& GetFileName() const { return FileName_; }  // as it was given
  const std::string& GetFolderName() const { return FolderName_; }
  const std::string& GetName() const { return Name_; }  // the entry in the folder
  const TFileIdentity& GetFolderIdentity() const { return FolderIdentity_; }
  // The file the entry held when the anchor was opened (empty: none).
  const TFileIdentity& GetFileIdentity() const { return FileIdentity_; }
  // The file the entry holds now (empty: none, or a link, which *IsLink then tells).
  TFileIdentity FileNow(bool* IsLink = nullptr) const;

 private:
  int Folder_ = -1;
  std::string FileName_, FolderName_, Name_;
  TFileIdentity FolderIdentity_, FileIdentity_;
};
// What replacing the anchored file would change of its owner or group, which a copy made by the
// user cannot always keep ("" when both are kept or there is no file).
std::string OwnershipChangeOnSave(const TFileAnchor& Anchor);
// Writes through a temporary file in the anchor's folder put in place of the entry, so a failure
// never leaves half a file. The save lands only on Expected (empty: on no file, the name must be
// free): a name that now leads elsewhere or nowhere is refused, also when it changes during the
// save (the temporary file is exchanged with the entry, and put back unless what it displaced is
// Expected). A file without write permission, or not a regular file, is refused and kept. A new file
// gets NewMode less the umask; a replaced file keeps its mode without set-user-ID and set-group-ID,
// and its group (and its owner where that can be given); a save that could not keep them is
// refused unless AllowOwnerChange. A replacement carries the file's access control list and its
// other extended attributes before it takes its place; where they cannot be set, it gets no more
// rights than the old file gave (its group the rights of the list's group entry) and NotKept, when
// given, says what was lost (else ""). False with Reason set when the file was not written.
// Written, when given, receives the file now in place.
bool WriteFileAt(const TFileAnchor& Anchor, const TFileIdentity& Expected, const std::string& Data, std::string& Reason,
                 unsigned NewMode = 0666, bool AllowOwnerChange = false, TFileIdentity* Written = nullptr,
                 std::string* NotKept = nullptr);
// WriteFileAt the file the name leads to now (a link is written through: its final target is
// replaced and the link kept).
bool WriteFileAtomic(const std::string& FileName, const std::string& Data, std::string& Reason,
                     unsigned NewMode = 0666, std::string* NotKept = nullptr);
// The same; raises EFCreateError "Cannot create file \"F\". <reason>".
void WriteFileBytesAtomic(const std::string& FileName, const std::string& Data, unsigned NewMode = 0666);

// The running program: its full file name and its folder (with trailing separator), and the
// command-line arguments (ParamStr(0) is the program's file name).
std::string GetExecutablePath();
std::string GetExecutableFolder();
Integer ParamCount();
std::string ParamStr(Integer Index);
// Lets the program record its arguments (else they come from /proc/self/cmdline).
void SetCommandLine(int argc, char** argv);

// The text of errno value Code.
std::string SysErrorMessage(int Code);

// ---------------------------------------------------------------------------------------------
// Well-known folders (no trailing separator; "" when they cannot be found).

// The per-user application-data folder: $XDG_CONFIG_HOME when it is absolute, else ~/.config.
std::string GetAppDataFolder();
// The program's own per-user folder: GetAppDataFolder() + "/Quenlow" (not created here).
std::string GetUserConfigFolder();
// The folder that stands for Program Files: $QUENLOW_PROGRAM_FILES when set, else "/opt".
std::string GetProgramFilesFolder();
