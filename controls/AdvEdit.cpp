// The typed edit: value, conversions, the character filter, keys, clipboard and focus.
#include "controls/AdvEdit.h"
#include "controls/AdvEditChars.h"

#include <algorithm>
#include <cmath>

#include "controls/AdvEdDD.h"
#include "platform/core/ComponentWatch.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Clipbrd.h"

using namespace AdvEdit;
using AdvEditChars::ULen;
using AdvEditChars::USub;

namespace {

// The 1-based character position of Sub in S, 0 when absent.
int UPos(const std::string& Sub, const std::string& S) {
  // The match is a byte offset, so the text before it is counted in characters: "." in "é.5" is at
  // byte offset 2 and gives position 2.
  size_t B = S.find(Sub);
  if (B == std::string::npos) return 0;
  return ULen(S.substr(0, B)) + 1;
}
bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }
char DecSep() { return FormatSettings.DecimalSeparator; }
char ThouSep() { return FormatSettings.ThousandSeparator; }
bool HasChar(const std::string& S, char C) { return S.find(C) != std::string::npos; }
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_LCONTROL) < 0 || GetKeyState(VK_RCONTROL) < 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Module routines

namespace AdvEdit {

// Sorts a text by the characters it contains, trying integer, then float, then hex. So "12" is
// vtInteger although it would also pass as hex, "1.5" is vtFloat and "1F" is vtHex. A second minus
// or decimal separator gives vtOther.
TValueType ClassifyValue(const std::string& S) {
  if (S.empty()) return vtOther;
  bool IsInt = true, IsFloat = true, IsHex = true;
  int LastThou = -1, Decs = 0, Minus = 0;
  std::u32string U = Utf8ToCodePoints(S);
  for (size_t k = 0; k < U.size(); ++k) {
    int i = static_cast<int>(k) + 1;
    char32_t C = U[k];
    if (!(C == '-' || IsDigit(C))) IsInt = false;
    if (!(C == ',' || C == '-' || C == '.' || IsDigit(C))) IsFloat = false;
    if (!(C == '-' || IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'))) IsHex = false;
    if (C == static_cast<unsigned char>(ThouSep())) {
      if (i - LastThou < 3) IsFloat = false;
      LastThou = i;
    }
    if (C == static_cast<unsigned char>(DecSep())) ++Decs;
    if (C == '-') ++Minus;
  }
  if (Minus > 1 || Decs > 1) return vtOther;
  if (IsInt) return vtInteger;
  if (IsFloat) return vtFloat;
  if (IsHex) return vtHex;
  return vtOther;
}

std::string CapitalizeName(const std::string& S) {
  std::string R = S;
  size_t FirstMc = NoMc, Lo = NoMc, Hi = 0;
  RunNameRule(R, 0, R.size(), FirstMc, Lo, Hi);
  return R;
}

// Works on single bytes of UTF-8 because the separators are all ASCII. The apostrophe is not among
// them, so "o'brien" becomes "O'brien".
bool IsNameSeparator(char C) {
  switch (C) {
    case ' ': case '"': case '$': case '(': case ')': case '*': case ',': case '-': case '.': case '/': case ':':
    case '[': case '\\': case ']':
      return true;
    default:
      return false;
  }
}

// Walks the bytes from From up to To, raising a letter when Flag is set and lowering other
// capitals. Only ASCII letters change, so the length stays. From must begin a word, as Flag starts
// set. FirstMc carries the place of the first " Mc" in and out; Lo and Hi widen to cover the
// changed bytes. In "john mcdonald" the space at 4 followed by "Mc" sets FirstMc to 4 and Flag for
// the "d", giving "John McDonald".
void RunNameRule(std::string& R, size_t From, size_t To, size_t& FirstMc, size_t& Lo, size_t& Hi) {
  const size_t Len = R.size();
  bool Flag = true;
  for (size_t K = From; K < To; ++K) {
    char& C = R[K];
    const char Was = C;
    if (IsNameSeparator(C)) {
      Flag = true;
    } else if (Flag) {
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
      Flag = false;
    } else if (C >= 'A' && C <= 'Z') {
      C = static_cast<char>(C - 'A' + 'a');
    }
    if (C != Was) {
      Lo = std::min(Lo, K);
      Hi = std::max(Hi, K + 1);
    }
    // A leading "Mc" or "Mac".
    if ((K == 1 && R.compare(0, 2, "Mc") == 0) || (K == 2 && R.compare(0, 3, "Mac") == 0)) Flag = true;
    // The first " Mc" of the value, and only that one.
    if (K >= 2 && R[K - 2] == ' ' && R[K - 1] == 'M' && C == 'c') {
      if (FirstMc == NoMc) FirstMc = K - 2;
      if (FirstMc == K - 2) Flag = true;
    }
    // " I" or " II" in the last three bytes.
    if (K + 3 >= Len) {
      if (K >= 1 && R[K - 1] == ' ' && C == 'I') Flag = true;
      if (K >= 2 && R[K - 2] == ' ' && R[K - 1] == 'I' && C == 'I') Flag = true;
    }
  }
}

// V is the value after an edit that turned the old bytes From to OldEnd into From to NewEnd. The
// rest must already follow the rule, with FirstMc as it was before the edit. V is corrected in
// place, FirstMc updated, and the byte ranges that changed case are returned. One ASCII letter
// typed at byte 4 means From 4, OldEnd 4 and NewEnd 5.
std::vector<std::pair<size_t, size_t>> RunNameRuleAround(std::string& V, size_t From, size_t OldEnd, size_t NewEnd,
                                                         size_t& FirstMc) {
  const size_t Len = V.size();
  std::vector<std::pair<size_t, size_t>> Changed;
  // Each byte's case follows the byte before it, and a separator starts afresh: the run goes from
  // the start of the first word the change touches to the end of the last, and on to the value's
  // end when that is within reach of the rule for the last bytes.
  const auto WordStart = [&](size_t B) {
    while (B > 0 && !IsNameSeparator(V[B - 1])) --B;
    return B;
  };
  const auto WordEnd = [&](size_t B) {
    while (B < Len && !IsNameSeparator(V[B])) ++B;
    return B + 6 >= Len ? Len : B;
  };
  const auto Run = [&](size_t A, size_t B, size_t& First) {
    size_t Lo = NoMc, Hi = 0;
    RunNameRule(V, A, B, First, Lo, Hi);
    if (Lo < Hi) Changed.push_back({Lo, Hi});
  };
  size_t W0 = WordStart(From);
  const size_t W1 = WordEnd(NewEnd);
  // Running to the end, the run takes in the last bytes of the value as it was and as it is: the
  // rule for the last bytes reaches the letter after them.
  if (W1 == Len) {
    // The last bytes shift with the length, so the shorter of both lengths counts: for 12 bytes
    // grown to 13 the run starts no later than the word reaching byte 6.
    const size_t Shorter = std::min(Len, Len + OldEnd - NewEnd);
    W0 = std::min(W0, WordStart(Shorter > 6 ? Shorter - 6 : 0));
  }
  // Bytes from W1 on were bytes from OldW1 on.
  const size_t OldW1 = W1 + OldEnd - NewEnd;
  const size_t Old = FirstMc;
  if (Old != NoMc && Old + 2 < W0) {
    // The first " Mc" lies before the change, which cannot move it.
    Run(W0, W1, FirstMc);
    return Changed;
  }
  size_t New = NoMc;
  Run(W0, W1, New);
  if (New == NoMc && Old != NoMc) {
    // None in the words run: the first lies after them, where the old one stood unless the change
    // took that one away; then the next one is looked for.
    New = Old >= OldW1 ? Old - OldW1 + W1 : V.find(" Mc", W1);
  }
  // The letter after the first " Mc" is a capital, after any other one it is not: the words after
  // the old first and the new first are run again where the change did not reach them.
  const size_t OldNow = Old != NoMc && Old >= OldW1 ? Old - OldW1 + W1 : NoMc;
  // Starting from New makes the runs below compare each " Mc" with the true first one, so they do
  // not elect another.
  size_t Fixed = New;
  if (OldNow != NoMc && OldNow != New) Run(OldNow + 1, WordEnd(OldNow + 1), Fixed);
  if (New != NoMc && New >= W1 && New != OldNow) Run(New + 1, WordEnd(New + 1), Fixed);
  FirstMc = New;
  return Changed;
}

std::string StripThousandSeparators(const std::string& S) {
  std::string R;
  for (char C : S)
    if (C != ThouSep()) R += C;
  return R;
}

// Text that does not read as a number gives 0, so a caller cannot tell it from a real zero.
double ParseFloatValue(const std::string& S) {
  Extended V = 0;
  if (!TryStrToFloat(StripThousandSeparators(S), V)) return 0;
  return static_cast<double>(V);
}

// Rounds and pads the decimal text itself, half away from zero, so digits beyond what a double
// holds survive: "2.345" with 2 places gives "2.35". Anything but digits, separators and a leading
// minus, such as an exponent, returns false and leaves Out alone, as does a negative Places.
bool FixedDecimalText(const std::string& S, int Places, bool Grouped, std::string& Out) {
  std::string T = StripThousandSeparators(S);
  const bool Negative = !T.empty() && T[0] == '-';
  if (Negative) T.erase(0, 1);
  const size_t D = T.find(DecSep());
  std::string Int = T.substr(0, D), Frac = D == std::string::npos ? "" : T.substr(D + 1);
  auto Digits = [](const std::string& X) {
    return std::all_of(X.begin(), X.end(), [](char C) { return C >= '0' && C <= '9'; });
  };
  if (Int.empty() && Frac.empty()) return false;
  if (!Digits(Int) || !Digits(Frac) || Places < 0) return false;
  const size_t P = static_cast<size_t>(Places);
  const bool Up = Frac.size() > P && Frac[P] >= '5';
  Frac.resize(P, '0');
  // The parts are joined so that a carry can run from the fraction into the integer. For "9.996"
  // with 2 places, "999" becomes "000", a 1 goes in front, and "1000" splits into "10" and "00".
  std::string All = (Int.empty() ? "0" : Int) + Frac;
  if (Up) {
    size_t I = All.size();
    while (I > 0 && All[I - 1] == '9') All[--I] = '0';
    if (I == 0) All.insert(All.begin(), '1');
    else ++All[I - 1];
  }
  Int = All.substr(0, All.size() - P);
  Frac = All.substr(All.size() - P);
  const size_t First = Int.find_first_not_of('0');
  Int = First == std::string::npos ? "0" : Int.substr(First);
  if (Grouped) {
    std::string G;
    for (size_t I = 0; I < Int.size(); ++I) {
      if (I > 0 && (Int.size() - I) % 3 == 0) G += ThouSep();
      G += Int[I];
    }
    Int = G;
  }
  // A value rounded to nothing loses its minus: "-0.004" with 2 places gives "0.00".
  const bool Zero = All.find_first_not_of('0') == std::string::npos;
  Out = (Negative && !Zero ? "-" : "") + Int + (P > 0 ? std::string(1, DecSep()) + Frac : "");
  return true;
}

// Adds the digits from the right: "1F" is 15 + 1 * 16 = 31. A result above 0x7FFFFFFF throws
// EIntOverflow instead of wrapping, so "80000000" fails.
int HexTextToInt(const std::string& S) {
  Int64 Sum = 0, Power = 1;
  for (size_t k = S.size(); k-- > 0;) {
    char C = S[k];
    int D = 0;
    if (C >= '0' && C <= '9') D = C - '0';
    else if (C >= 'A' && C <= 'F') D = C - 'A' + 10;
    else if (C >= 'a' && C <= 'f') D = C - 'a' + 10;
    if (D != 0 && Power > 0x7FFFFFFFLL) throw EIntOverflow("Arithmetic overflow");
    Sum += D * Power;
    if (Sum > 0x7FFFFFFFLL) throw EIntOverflow("Arithmetic overflow");
    // Power stops growing once it is past the int range, so a long run of leading zeros cannot
    // overflow it.
    if (Power <= 0x7FFFFFFFLL) Power *= 16;
  }
  return static_cast<int>(Sum);
}

// Gives one more than the number of characters before the decimal separator: 4 for both "123" and
// "123.4". A result above LengthLimit_ therefore means that the integer part has reached the
// limit.
int IntegerPartLength(const std::string& S) {
  std::string T = StripThousandSeparators(S);
  int P = UPos(std::string(1, DecSep()), T);
  return P > 0 ? P : ULen(T) + 1;
}

}  // namespace AdvEdit

// ---------------------------------------------------------------------------------------------
// Construction

TAdvEdit::TAdvEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  NormalFontColor_ = Font_->GetColor();
  NormalColor_ = Color_;
  Persistence_ = std::make_unique<TPersistence>();
  LabelFont_ = std::make_unique<TFont>();
  LabelFont_->OnChange = [this](TObject*) { UpdateLabelPos(); };
  IsWinXP_ = IsWinXPOrLater();
  ComCtl6_ = SystemFacts.ComCtlMajorVersion > 5;
  // The lookup window and its list are made at run time only. In the list, Enter and a mouse
  // release both lead to SelectLookupItem.
  if (!InDesign()) {
    LookupPopup_ = new TListHintWindow(this);
    LookupPopup_->SetWidth(0);
    LookupPopup_->SetHeight(0);
    LookupList_ = new TListBox(LookupPopup_);
    LookupList_->SetParent(LookupPopup_);
    LookupList_->SetAlign(alClient);
    LookupList_->SetStyle(lbOwnerDrawFixed);
    LookupList_->SetItemHeight(12);
    LookupList_->SetBorderStyle(bsNone);
    LookupList_->SetTabStop(true);
    LookupList_->OnKeyPress = [this](TObject*, char& Key) {
      if (Key == 13) SelectLookupItem();
    };
    LookupList_->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { SelectLookupItem(); };
    LookupPopup_->SetListControl(LookupList_);
  }
  Lookup_ = std::make_unique<TLookupSettings>();
  UpdateStyleBits();
}

TAdvEdit::~TAdvEdit() {
  if (HandleAllocated() && !InDesign()) {
    try {
      SavePersistence();
    } catch (...) {
      // A failing store must not break the destruction of the form.
    }
  }
  // The window outlives this destructor (the base class destroys it), but the drop target dies
  // with the members: unregister it now, since DestroyWnd is no longer ours to reach.
  if (DropTargetRegistered_) {
    RevokeDragDrop(Handle_);
    DropTargetRegistered_ = false;
  }
  if (Label_) {
    // Cleared first, so the label no longer points to this edit while it is being deleted.
    Label_->SetFocusControl(nullptr);
    delete Label_;
    Label_ = nullptr;
  }
}

std::string TAdvEdit::GetVersion() const {
  Cardinal V = GetVersionNumber();
  return IntToStr(static_cast<int>((V >> 24) & 0xFF)) + "." + IntToStr(static_cast<int>((V >> 16) & 0xFF)) + "." +
         IntToStr(static_cast<int>((V >> 8) & 0xFF)) + "." + IntToStr(static_cast<int>(V & 0xFF));
}

int TAdvEdit::PrefixLen() const { return ULen(Prefix_); }

// Writes the text as given: prefix, suffix and formatting are up to the caller.
void TAdvEdit::SetWindowText(const std::string& S) { TCustomEdit::SetText(S); }

// ---------------------------------------------------------------------------------------------
// Value

std::string TAdvEdit::GetText() const {
  // The window text is prefix, value and suffix: with "$" and " kg", "$12 kg" gives "12". The
  // suffix is taken off by its length alone, so each write of the window text has to include it.
  std::string W = TControl::GetText();
  if (!Prefix_.empty() && W.compare(0, Prefix_.size(), Prefix_) == 0) W = W.substr(Prefix_.size());
  if (!Suffix_.empty()) {
    int L = ULen(W), SL = ULen(Suffix_);
    if (L >= SL) W = USub(W, 0, L - SL);
  }
  return W;
}

// The order matters: an empty number becomes "0" before the precision is applied, and prefix and
// suffix go on last. With etMoney and Precision_ 2, "1234.5" becomes "1,234.50" where comma and
// dot are the separators. The state is set to unmodified at the end, so setters that mean a change
// call SetModifiedState(true) afterwards.
void TAdvEdit::SetText(const std::string& Value) {
  std::string V = Value;
  if (V.empty() && (EditType_ == etNumeric || EditType_ == etFloat || EditType_ == etMoney || EditType_ == etHex))
    V = "0";
  if (Precision_ > 0 && !V.empty() && (EditType_ == etMoney || EditType_ == etFloat)) {
    // A plain number keeps its digits; anything else is read as the conversion reads it.
    std::string Fixed;
    if (FixedDecimalText(V, Precision_, EditType_ == etMoney, Fixed)) V = Fixed;
    else if (EditType_ == etMoney) V = Format("%." + IntToStr(Precision_) + "n", ParseFloatValue(V));
    else V = Format("%." + IntToStr(Precision_) + "f", ParseFloatValue(V));
  }
  if (EditType_ == etHex) V = AnsiUpperCase(V);
  SetWindowText(Prefix_ + V + Suffix_);
  SetModifiedState(false);
  if (ShowURL_) SetURLLook(ShowsURL());
}

double TAdvEdit::GetValueAsFloat() const {
  std::string V = GetText();
  switch (EditType_) {
    case etString: {
      // Val: the longest leading number, errors ignored.
      Extended X = 0;
      // Shortens from the right until the text reads as a number: "12 kg" ends as 12, and a text
      // without a leading number ends empty and gives 0.
      std::string T = Trim(V);
      while (!T.empty() && !TryStrToFloat(T, X)) T.pop_back();
      return T.empty() ? 0 : static_cast<double>(X);
    }
    case etNumeric:
    case etFloat:
      if (V.empty() || V == "-") return 0;
      return ParseFloatValue(V);
    case etMoney: {
      if (V.empty()) return 0;
      std::string S = StripThousandSeparators(V);
      // A separator with no digits behind it yet is dropped, so "12." reads as 12.
      if (!S.empty() && S.back() == DecSep()) S.pop_back();
      if (S.empty() || S == "-") return 0;
      return ParseFloatValue(S);
    }
    case etHex: return V.empty() ? 0 : HexTextToInt(V);
    default: return 0;
  }
}

void TAdvEdit::SetValueAsFloat(double X) {
  std::string P = IntToStr(Precision_);
  switch (EditType_) {
    case etString:
    case etFloat: SetText(Precision_ < 0 ? Format("%g", X) : Format("%." + P + "f", X)); break;
    case etNumeric: SetText(Precision_ < 0 ? Format("%g", X) : Format("%." + P + "n", X)); break;
    case etMoney:
      SetText(Precision_ < 0 ? Format("%g", X) : Format("%." + P + "f", X));
      // SetText groups money whenever Precision_ is above 0; this pass makes the grouping follow
      // AutoThousandSeparator_.
      FormatMoneyLive();
      break;
    case etHex: SetText(IntToHex(static_cast<Int64>(std::trunc(X)), 0)); break;
    default: break;
  }
  SetModifiedState(true);
}

void TAdvEdit::SetValueAsInteger(int N) {
  switch (EditType_) {
    case etNumeric:
    case etFloat: SetText(IntToStr(N)); break;
    case etMoney:
      SetText(IntToStr(N));
      FormatMoneyLive();
      break;
    case etHex: SetText(IntToHex(N, 0)); break;
    default: break;
  }
  SetModifiedState(true);
}

void TAdvEdit::SetModifiedState(bool Flag) {
  // While loading or read-only, neither the flags nor the colour change.
  if (InLoading() || GetReadOnly()) return;
  if (ShowModified_) FontColor(Flag ? ModifiedColor_ : NormalFontColor_);
  SetModified(Flag);
  ModifiedState_ = Flag;
}

void TAdvEdit::FontColor(TColor C) {
  if (Font_->GetColor() != C) Font_->SetColor(C);
}

// The value is checked after the new type is set and replaced by zero when it does not fit: "1.5"
// for etNumeric, "1F" for etFloat. "12" fits each number type and keeps its digits, so going from
// etNumeric to etHex changes its worth to 18 but not its text.
void TAdvEdit::SetEditType(TAdvEditType V) {
  if (V == EditType_) return;
  EditType_ = V;
  if (V == etPassword) {
    TCustomEdit::SetPasswordChar('*');
    CanUndo_Adv_ = false;
    UpdateStyleBits();
    if (HandleAllocated()) RecreateWnd();
  } else {
    TCustomEdit::SetPasswordChar(0);
    UpdateStyleBits();
  }
  TValueType T = ClassifyValue(GetText());
  if (V == etNumeric && T != vtInteger) SetValueAsInteger(0);
  else if ((V == etFloat || V == etMoney) && (T == vtOther || T == vtHex)) SetValueAsFloat(0);
  else if (V == etHex && T != vtInteger && T != vtHex) SetValueAsInteger(0);
  if (InDesign() && V == etFloat && Precision_ == 0) SetPrecision(2);
}

void TAdvEdit::SetPasswordChar(char32_t V) {
  if (V == GetPasswordChar()) return;
  TCustomEdit::SetPasswordChar(V);
  UpdateStyleBits();
  // The XOR leaves the bits in which the live window and the wanted style differ. ES_MULTILINE
  // cannot be changed on an existing window, so a difference there needs a new one.
  if (HandleAllocated() && ((GetWindowLongPtr(GetHandle(), GWL_STYLE) ^ ExtraStyle_) & ES_MULTILINE)) RecreateAndNudge();
}

void TAdvEdit::SetPrecision(short V) {
  if (V == Precision_) return;
  if (EditType_ != etString && EditType_ != etFloat && EditType_ != etMoney) return;
  Precision_ = V;
  TValueType T = ClassifyValue(GetText());
  // The value is written again to show the new number of places; SetValueAsFloat also marks it
  // modified.
  if (T == vtOther || T == vtHex) SetValueAsFloat(0);
  else SetValueAsFloat(GetValueAsFloat());
}

void TAdvEdit::SetAutoThousandSeparator(bool V) {
  AutoThousandSeparator_ = V;
  if (EditType_ == etFloat || EditType_ == etMoney) FormatMoneyLive();
}

void TAdvEdit::SetCanUndo(bool V) {
  if (EditType_ == etPassword) V = false;
  if (V == CanUndo_Adv_) return;
  CanUndo_Adv_ = V;
  RecreateAndNudge();
}

void TAdvEdit::SetEditAlign(TEditAlign V) {
  if (V == EditAlign_) return;
  EditAlign_ = V;
  UpdateStyleBits();
  RecreateAndNudge();
}

// The width goes up by one and back, so the new window gets a real size change and ends at its old
// width.
void TAdvEdit::RecreateAndNudge() {
  if (!HandleAllocated()) return;
  RecreateWnd();
  SetWidth(GetWidth() + 1);
  SetWidth(GetWidth() - 1);
}

void TAdvEdit::SetPrefix(const std::string& V) {
  // Read before Prefix_ changes, because GetText takes off the prefix named by that field.
  // SetSuffix keeps the same order.
  std::string Val = GetText();
  Prefix_ = V;
  SetText(Val);
}

void TAdvEdit::SetSuffix(const std::string& V) {
  std::string Val = GetText();
  Suffix_ = V;
  SetText(Val);
}

// ---------------------------------------------------------------------------------------------
// Money formatting and the character filter

// The integer part of a money value as digits, grouped by thousands when AutoThousandSeparator
// is set. Grouping the text keeps every digit: a double holds only about 15 of them.
std::string TAdvEdit::GroupedIntegerPart(const std::string& Whole) const {
  std::string Digits = StripThousandSeparators(Whole);
  const bool AllDigits = std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; });
  if (!AllDigits) {
    // Not a plain number: the value as the conversion reads it.
    double V = std::trunc(std::fabs(GetValueAsFloat()));
    std::string R = AutoThousandSeparator_ ? Format("%n", V) : Format("%f", V);
    size_t ID = R.find(DecSep());
    if (ID != std::string::npos) R.resize(ID);
    return R;
  }
  size_t First = Digits.find_first_not_of('0');
  // No digits, or only zeros, give a single "0": ".5" turns into "0.5" and "007" into "7".
  Digits = First == std::string::npos ? "0" : Digits.substr(First);
  if (!AutoThousandSeparator_) return Digits;
  std::string R;
  for (size_t I = 0; I < Digits.size(); ++I) {
    if (I > 0 && (Digits.size() - I) % 3 == 0) R += ThouSep();
    R += Digits[I];
  }
  return R;
}

// Rewrites the integer part and leaves sign and fraction as typed. The caret keeps its distance
// from the end: when "1234" with the caret at 4 is grouped to "1,234", it moves to 5 - 4 + 4 = 5.
// Any selection is dropped.
void TAdvEdit::FormatMoneyLive() {
  std::string V = GetText();
  if (V.empty()) return;
  int OldLen = ULen(V), OldCaret = GetSelStart();
  std::string Sign;
  std::string Body = V;
  if (Body[0] == '-') {
    Sign = "-";
    Body = Body.substr(1);
  }
  std::string Fraction;
  size_t D = Body.find(DecSep());
  if (D != std::string::npos) Fraction = Body.substr(D, 255);
  std::string IntPart = GroupedIntegerPart(Body.substr(0, D));
  std::string NewText = Prefix_ + Sign + IntPart + Fraction + Suffix_;
  SkipNextChange_ = NewText != TControl::GetText();
  if (SkipNextChange_) {
    // Regrouping is not an edit by the user, so the modified flag is put back as it was.
    bool Mod = GetModified();
    SetWindowText(NewText);
    SetModified(Mod);
  }
  int NewLen = ULen(GetText());
  int C = std::max(0, NewLen - OldLen + OldCaret);
  SetSelStart(C);
  SetSelLength(0);
}

// Caret positions below this limit count as the integer part in HandleChar. For "123.4" it is 4,
// just behind the separator. Without a separator it lies past the whole text, so each position is
// below it.
int TAdvEdit::DecimalCaretLimit() const {
  std::string V = GetText();
  if (HasChar(V, DecSep())) return PrefixLen() + IntegerPartLength(V);
  return PrefixLen() + ULen(V) + ULen(Suffix_) + 1;
}

// True when the nearest thousand separator is less than three characters from the caret, or more
// than three. In "1,234" position 4 is blocked (distance 2) and 5 is free (distance 3); in
// "1,234567" position 8 is blocked (distance 6).
bool TAdvEdit::ThousandGroupBlocked(const std::string& Value, int Caret) const {
  int C = Caret - PrefixLen();
  if (!HasChar(Value, ThouSep())) return false;
  std::string Rest = Value;
  int DMin = ULen(Value);
  while (true) {
    size_t B = Rest.find(ThouSep());
    if (B == std::string::npos) break;
    int P = ULen(Rest.substr(0, B)) + 1;
    int Dist = std::abs(P - C);
    DMin = std::min(DMin, Dist);
    if (Dist < 3) return true;
    // Rest now begins behind that separator, so the caret is counted from there too.
    if (C > P) C -= P;
    Rest = Rest.substr(B + 1);
  }
  return DMin > 3;
}

// True when the fraction has all its Precision_ digits and the caret stands in it. In "1.25" with
// Precision_ 2 that holds at 3; at 1, three characters follow and the integer part may still grow.
bool TAdvEdit::FractionFull(const std::string& Value, int Caret) const {
  int C = Caret - PrefixLen();
  if (Precision_ <= 0) return false;
  int L = ULen(Value);
  if (L - C > Precision_) return false;
  int P = UPos(std::string(1, DecSep()), Value);
  return P > 0 && C >= P && L - P >= Precision_;
}

// Keeps the caret at the same digit: "100" with the caret at 2 becomes "-100" with the caret at 3,
// and back again. If the whole value is selected, or it is empty, the minus replaces it.
// SetWindowText is used because SetText would turn a lone "-" into zero for etFloat and etMoney
// with a precision.
void TAdvEdit::SignToggle(bool ModifiedAfterRemoval) {
  std::string V = GetText();
  int Lp = PrefixLen();
  int Caret = GetSelStart();
  if (ULen(V) == GetSelLength()) {
    V = "-";
    SetWindowText(Prefix_ + V + Suffix_);
    SetSelStart(Lp + 1);
  } else if (HasChar(V, '-')) {
    V = USub(V, 1);
    SetWindowText(Prefix_ + V + Suffix_);
    SetSelStart(std::max(Lp, Caret - 1));
    SetSelLength(0);
    if (ModifiedAfterRemoval) SetModifiedState(true);
  } else {
    V = "-" + V;
    SetWindowText(Prefix_ + V + Suffix_);
    SetSelStart(Caret + 1);
    SetSelLength(0);
    SetModifiedState(true);
  }
}

// NameRuleVersion_ is the text version at which the value was last known to follow the name rule,
// or ~0u when that is unknown. After exactly one change since then, only the words around it are
// run. Otherwise a typed key runs the whole value, and a deletion just marks it unknown.
void TAdvEdit::NameRuleAfterEdit(int SelSBefore, size_t SizeBefore, unsigned VersionBefore, bool Typed) {
  const unsigned Now = GetTextVersion();
  const bool Known = NameRuleVersion_ == VersionBefore;
  if (Now == VersionBefore && (Known || !Typed)) return;
  const std::string& W = TControl::GetText();
  const size_t PB = W.compare(0, Prefix_.size(), Prefix_) == 0 ? Prefix_.size() : 0;
  std::string V = GetText();
  size_t First = NameRuleFirstMc_;
  std::vector<std::pair<size_t, size_t>> Changed;
  bool Local = Known && Now == VersionBefore + 1;
  size_t From = 0, NewEnd = 0;
  if (Local) {
    const int Lp = PrefixLen(), Caret = GetSelStart() - Lp;
    // The lower end is the old selection start when typing and the new caret after Backspace. In
    // 10 bytes without a prefix, one ASCII letter typed at 4 gives an old end of 10 + 5 - 11 = 4;
    // Backspace at 5 gives 10 + 4 - 9 = 5.
    From = Utf8ByteOffset(V, static_cast<size_t>(std::max(0, std::min(SelSBefore - Lp, Caret))));
    NewEnd = Utf8ByteOffset(V, static_cast<size_t>(std::max(0, Caret)));
    // The bytes the edit took out: the text's growth tells them, and they lie after From.
    Local = From <= NewEnd && SizeBefore + NewEnd >= W.size() + From;
  }
  if (Local) {
    Changed = RunNameRuleAround(V, From, SizeBefore + NewEnd - W.size(), NewEnd, First);
  } else if (Typed) {
    First = NoMc;
    size_t Lo = NoMc, Hi = 0;
    RunNameRule(V, 0, V.size(), First, Lo, Hi);
    if (Lo < Hi) Changed.push_back({Lo, Hi});
  } else {
    NameRuleVersion_ = ~0u;
    return;
  }
  if (!Typed) {
    // A deletion changes no case: the value is known to be as the rule leaves it only when the
    // rule would change nothing; otherwise the next key runs it over the whole value.
    NameRuleVersion_ = Changed.empty() ? Now : ~0u;
    NameRuleFirstMc_ = First;
    return;
  }
  const bool Mod = GetModified();
  TComponentWatch Watch(this);
  // The rule keeps the byte count, so replacing one range does not shift the next. PB turns
  // offsets in the value into offsets in the window text.
  for (const auto& C : Changed) {
    const unsigned At = GetTextVersion();
    ReplaceEditText(PB + C.first, PB + C.second, V.substr(C.first, C.second - C.first));
    if (Watch.Gone()) return;
    if (GetTextVersion() != At + 1) {
      // OnChange changed the text as well: what the rule gave is no longer all there is.
      NameRuleVersion_ = ~0u;
      SetModified(Mod);
      return;
    }
  }
  SetModified(Mod);
  NameRuleVersion_ = GetTextVersion();
  NameRuleFirstMc_ = First;
}

// Runs after a key has been dealt with. The Tab is posted, not sent, so it is handled once this
// key is finished: with a limit of 5, "12345" and the caret at 5 trigger it.
void TAdvEdit::ClosingStep() {
  std::string V = GetText();
  if (TabOnFullLength_ && LengthLimit_ > 0 && IntegerPartLength(V) > LengthLimit_ && GetSelLength() == 0 &&
      GetSelStart() == LengthLimit_ && HandleAllocated())
    PostMessage(Handle_, WM_KEYDOWN, VK_TAB, 0);
  if (GetModified()) SetModifiedState(true);
  ShowLookup();
}

// Passes one typed character on, replaces it, changes the text itself or drops the key. General
// keys are settled first, then the length limit, then the rules of EditType_. V, SelS and SelL
// describe the text before the key. Inside the switch a break leads to ClosingStep and a return
// skips it.
void TAdvEdit::HandleChar(TMessage& M) {
  auto Ch = static_cast<char32_t>(M.WParam);
  bool Ctrl = CtrlDown();
  int Lp = PrefixLen();
  int SelS = GetSelStart(), SelL = GetSelLength();
  std::string V = GetText();
  auto Drop = [&M] { M.Result = 0; };
  // The character goes on to the framework, which fires OnKeyPress: that may free the edit.
  TComponentWatch Watch(this);
  auto PassOn = [&](char32_t C) {
    // A Tab never goes into the value: the engine behind us is multi-line.
    if (C == 9) return;
    // Ctrl+A selects what the user may edit: the value, not the prefix and suffix around it.
    if (C == 1) return SelectValue();
    M.WParam = static_cast<WPARAM>(C);
    TCustomEdit::WndProc(M);
  };
  // 1, 2: Enter never reaches the window.
  if (Ctrl && Ch == 13) {
    M.Result = 1;
    return;
  }
  if (Ch == 13) {
    char K = 13;
    if (OnKeyPress) OnKeyPress(this, K);
    return Drop();
  }
  if (Ch == 27 && !CanUndo_Adv_) return PassOn(Ch);
  // Ctrl+C, Ctrl+V and Ctrl+X arrive as 3, 22 and 24. They must pass before the switch, where
  // etHex, for one, would refuse them.
  if (Ctrl && (Ch == 3 || Ch == 22 || Ch == 24)) return PassOn(Ch);
  if (ExcelStyleDecimalSeparator_ && (Ch == '.' || Ch == ',') && (M.LParam & 0x400000))
    Ch = static_cast<unsigned char>(DecSep());
  // Backspace at the front of the value would eat into the prefix.
  if (Ch == 8 && !Prefix_.empty() && SelL == 0 && SelS <= Lp) return Drop();
  // A limit of 3 drops a fourth digit in "123", but from position 4 in "123.4" the caret is in the
  // fraction and typing goes on. With a selection the key is let through, as it replaces text.
  if (LengthLimit_ > 0 && SelL == 0 && IntegerPartLength(V) > LengthLimit_ && Ch != 8 &&
      Ch != static_cast<unsigned char>(DecSep()) && SelS < DecimalCaretLimit())
    return Drop();
  if (Ch == 8 && LengthLimit_ > 0) {
    // The prediction is of the value alone: the prefix and the suffix are no part of its length.
    const int At = SelS - Lp;
    // Removing the decimal separator would join the fraction to the integer part: with a limit of
    // 3, Backspace at 4 in "123.45" predicts "12345", five characters, and is dropped.
    std::string Pred = SelL > 0 ? USub(V, 0, At) + USub(V, At + SelL) : USub(V, 0, At - 1) + USub(V, At);
    if (IntegerPartLength(Pred) - 1 > LengthLimit_) return Drop();
  }
  if (Ctrl && Ch == 10) return Drop();
  bool NumType = EditType_ == etNumeric || EditType_ == etFloat || EditType_ == etMoney;
  if (Ch == '-' && NumType && !Signed_) return Drop();

  const char32_t DS = static_cast<unsigned char>(DecSep()), TS = static_cast<unsigned char>(ThouSep());
  bool Basic = Ch == 8 || Ch == 9 || Ch == 13;
  switch (EditType_) {
    case etString:
    case etPassword: PassOn(Ch); break;
    case etNumeric:
      if (Basic || IsDigit(Ch)) PassOn(Ch);
      else if (Ch == '-') {
        bool Toggled = ULen(V) != SelL;
        SignToggle(false);
        if (!Toggled) return;
      } else if (Ctrl) PassOn(Ch);
      break;
    case etUppercase: PassOn(Utf8CodePoint(AnsiUpperCase(Utf8FromCodePoint(Ch)), 0)); break;
    case etLowerCase: PassOn(Utf8CodePoint(AnsiLowerCase(Utf8FromCodePoint(Ch)), 0)); break;
    case etMixedCase: {
      // Version and size are taken before PassOn changes the text, since NameRuleAfterEdit works
      // out the edit from the difference.
      const unsigned Before = GetTextVersion();
      const size_t Size = TControl::GetText().size();
      PassOn(Ch);
      if (Watch.Gone()) return;
      if (Ch >= 32) {
        NameRuleAfterEdit(SelS, Size, Before, true);
        if (Watch.Gone()) return;
        // Puts the caret behind the typed character, wherever the replacements left it.
        SetSelStart(SelS + 1);
      } else if (Ch == 8) {
        NameRuleAfterEdit(SelS, Size, Before, false);
      }
      break;
    }
    case etRange:
      if (Basic || IsDigit(Ch)) PassOn(Ch);
      else if (Ch == ',' || Ch == '-' || Ch == ';') {
        std::string W = TControl::GetText();
        auto IsSep = [](const std::string& C) { return C == "," || C == "-" || C == ";"; };
        // W includes the prefix because SelS counts it. A range sign needs something before it and
        // may not touch another: in "1-3" a comma at 2 is refused because of the "-" before it.
        if (SelS <= Lp || IsSep(USub(W, SelS - 1, 1)) || IsSep(USub(W, SelS, 1))) return;
        PassOn(Ch);
      }
      break;
    case etHex:
      if (Basic || Ch == '-' || IsDigit(Ch) || (Ch >= 'A' && Ch <= 'F') || (Ch >= 'a' && Ch <= 'f')) PassOn(Ch);
      break;
    case etAlphaNumeric:
      if (Basic || IsDigit(Ch) || (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z')) PassOn(Ch);
      break;
    case etValidChars:
      if (Ch == 8 || (Ch != 0 && UPos(Utf8FromCodePoint(Ch), ValidChars_) > 0)) PassOn(Ch);
      break;
    case etFloat:
    case etMoney: {
      bool Money = EditType_ == etMoney;
      std::string Sel = USub(V, SelS - Lp, SelL);
      if (Money) {
        // A second separator is not typed: the caret moves behind the existing one, ready for the
        // fraction. With Precision_ 0 the key does nothing.
        if (Ch == DS && (HasChar(V, DecSep()) || Precision_ == 0)) {
          if (Precision_ > 0) {
            // A fully selected amount starts again from zero: SetText makes this zero with
            // Precision_ places, whether comma or dot is the decimal separator.
            if (SelL > 0 && SelL == ULen(V)) SetText("0,0");
            std::string NV = GetText();
            int P = UPos(std::string(1, DecSep()), NV);
            if (P > 0) {
              SetSelStart(Lp + P);
              SetSelLength(0);
            }
          }
          return;
        }
        if (!(Basic || Ch == '-' || IsDigit(Ch) || Ch == DS)) {
          ClosingStep();
          return;
        }
      } else {
        if ((Ch == ',' || Ch == '.') && Ch != DS && Ch != TS) return;
        if (!(Basic || Ch == ',' || Ch == '-' || Ch == '.' || IsDigit(Ch))) {
          ClosingStep();
          return;
        }
        // A separator inside the selection is about to be replaced, so a new one may be typed.
        if (Ch == DS && !HasChar(Sel, DecSep())) {
          if (HasChar(V, DecSep())) {
            if (Precision_ > 0) {
              SetSelStart(Lp + UPos(std::string(1, DecSep()), V));
              SetSelLength(0);
            }
            return;
          }
          if (Precision_ == 0) return;
        }
        if (Ch == ',' && HasChar(V, ',') && !HasChar(Sel, ',') && TS != ',') return;
      }
      // steps 5 to 8
      if ((Ch == TS || Ch == DS) && ThousandGroupBlocked(V, SelS)) return;
      // A full fraction is typed over, not extended: with Precision_ 2 and the caret at 3 in
      // "1.25", a 7 selects the 5 and gives "1.27". At the end nothing is left to replace and the
      // key is dropped.
      if (SelL == 0 && (IsDigit(Ch) || Ch == DS) && FractionFull(V, SelS)) {
        if (IsDigit(Ch) && SelS - Lp < ULen(V)) {
          SetSelLength(1);
        } else {
          return;
        }
      }
      if (Ch == DS && V.empty() && SelS == Lp) {
        SetWindowText(Prefix_ + "0" + std::string(1, DecSep()) + Suffix_);
        SetSelStart(Lp + 2);
        SetModifiedState(true);
        return;
      }
      // A minus goes in front of the number: typed over a selection that does not begin the value
      // it would land inside the digits (and the amount read as no number), so it changes the
      // sign as without a selection.
      if (Ch == '-' && (SelL == 0 || SelS > Lp)) {
        short P = Precision_;
        Precision_ = 0;
        SignToggle(true);
        Precision_ = P;
        return;
      }
      PassOn(Ch);
      if (Watch.Gone()) return;
      if (Money) {
        std::string NV = GetText();
        // Grouping waits while the number is unfinished: FormatMoneyLive would turn a lone "-"
        // into "-0".
        if (!(NV.empty() || NV == "-" || Ch == DS)) {
          if (GetModified()) SetModifiedState(true);
          FormatMoneyLive();
        }
      }
      break;
    }
  }
  if (Watch.Gone()) return;
  ClosingStep();
}
