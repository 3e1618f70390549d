// The edit-mask language and the masked edit.
#include "platform/framework/Mask.h"

#include <algorithm>
#include <cctype>

namespace {

// Cuts the text into one string per UTF-8 character, so that index i means mask position i and not
// byte i: "é1" is three bytes but gives two entries.
std::vector<std::string> SplitChars(const std::string& S) {
  std::vector<std::string> R;
  for (size_t i = 0; i < S.size();) {
    size_t N = Utf8NextChar(S, i);
    R.push_back(S.substr(i, N - i));
    i = N;
  }
  return R;
}

// The bound of 128 keeps isalpha within its valid range. Beyond ASCII there is no table: code
// points above 0xBF count as letters, those from 0x80 to 0xBF do not.
bool IsLetter(char32_t C) { return C < 128 ? std::isalpha(static_cast<int>(C)) != 0 : C > 0xBF; }
bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }

}  // namespace

// Works in two passes: the mask is cut into fields at unescaped semicolons, then the first field
// becomes Pos_, one entry per shown character. "!99-99;0;_" gives five positions, since '!' only
// sets a flag, with literals not saved and '_' as the blank.
TEditMaskParser::TEditMaskParser(const std::string& Mask) {
  // Fields: positions;save literals;blank. A ';' escaped with '\' belongs to the positions.
  std::string Body = Mask;
  std::vector<std::string> Fields;
  {
    std::string Cur;
    for (size_t i = 0; i < Mask.size(); ++i) {
      if (Mask[i] == '\\' && i + 1 < Mask.size()) {
        // The backslash stays in the field because the second pass needs it to tell an escaped
        // character from a mask code.
        Cur += Mask.substr(i, 2);
        ++i;
        continue;
      }
      // Only the first two separators split, so "00;1;;" has ';' as its blank character.
      if (Mask[i] == ';' && Fields.size() < 2) {
        Fields.push_back(Cur);
        Cur.clear();
        continue;
      }
      Cur += Mask[i];
    }
    // Pushed even when empty, so Fields[0] exists for an empty mask too.
    Fields.push_back(Cur);
  }
  Body = Fields[0];
  // A missing or empty field keeps the member's default: literals saved, '_' as the blank.
  if (Fields.size() > 1 && !Fields[1].empty()) SaveLiterals_ = Fields[1][0] != '0';
  if (Fields.size() > 2 && !Fields[2].empty()) Blank_ = Utf8CodePoint(Fields[2], 0);
  TCase Case = mcNone;
  auto C = SplitChars(Body);
  for (size_t i = 0; i < C.size(); ++i) {
    const std::string& Ch = C[i];
    TPos P;
    // Each position keeps the case mode in force where it was parsed, so '>' or '<' affects only
    // what follows it.
    P.Case = Case;
    // A backslash at the very end has nothing to escape and falls through to become a literal
    // itself.
    if (Ch == "\\" && i + 1 < C.size()) {
      P.Literal = C[++i];
      Pos_.push_back(P);
      continue;
    }
    // Must be tested before the lone '<' and '>', which would otherwise read "<>" as lower case
    // and then upper case.
    if (Ch == "<" && i + 1 < C.size() && C[i + 1] == ">") {
      Case = mcNone;
      ++i;
      continue;
    }
    if (Ch == "<") { Case = mcLower; continue; }
    if (Ch == ">") { Case = mcUpper; continue; }
    if (Ch == "!") { TrimLeft_ = true; continue; }
    if (Ch.size() == 1) {
      switch (Ch[0]) {
        case 'L': P.Kind = mkLetter, P.Required = true; break;
        case 'l': P.Kind = mkLetter; break;
        case 'A': P.Kind = mkAlphaNum, P.Required = true; break;
        case 'a': P.Kind = mkAlphaNum; break;
        case 'C': P.Kind = mkAny, P.Required = true; break;
        case 'c': P.Kind = mkAny; break;
        case '0': P.Kind = mkDigit, P.Required = true; break;
        case '9': P.Kind = mkDigit; break;
        case '#': P.Kind = mkDigitSign; break;
        // The separator is copied at parse time; a later change of FormatSettings shows only once
        // the mask is parsed again.
        case ':': P.Literal = std::string(1, FormatSettings.TimeSeparator); break;
        case '/': P.Literal = std::string(1, FormatSettings.DateSeparator); break;
        case '_': P.Literal = " "; break;
        default: P.Literal = Ch; break;
      }
    } else {
      P.Literal = Ch;
    }
    Pos_.push_back(P);
  }
}

// Out is written only on success. Apply and SetEditText start with an empty Out and go by that or
// by the result to show the blank.
bool TEditMaskParser::Accepts(size_t I, char32_t Ch, std::string& Out) const {
  if (I >= Pos_.size() || Pos_[I].Kind == mkLiteral) return false;
  const TPos& P = Pos_[I];
  bool Ok = false;
  switch (P.Kind) {
    case mkLetter: Ok = IsLetter(Ch); break;
    case mkAlphaNum: Ok = IsLetter(Ch) || IsDigit(Ch); break;
    case mkAny: Ok = Ch >= 32; break;
    case mkDigit: Ok = IsDigit(Ch); break;
    case mkDigitSign: Ok = IsDigit(Ch) || Ch == '+' || Ch == '-'; break;
    default: break;
  }
  if (!Ok) return false;
  Out = Utf8FromCodePoint(Ch);
  if (P.Case == mcUpper) Out = AnsiUpperCase(Out);
  if (P.Case == mcLower) Out = AnsiLowerCase(Out);
  return true;
}

// Walks the positions while K walks the value. With "00-00", both "12-34" and "1234" give "12-34".
std::string TEditMaskParser::Apply(const std::string& Value) const {
  std::string BlankS = Utf8FromCodePoint(Blank_);
  auto V = SplitChars(Value);
  std::string R;
  size_t K = 0;
  for (size_t i = 0; i < Pos_.size(); ++i) {
    const TPos& P = Pos_[i];
    if (P.Kind == mkLiteral) {
      R += P.Literal;
      // A value that stores literals carries them at their places.
      if (SaveLiterals_ && K < V.size() && V[K] == P.Literal) ++K;
      continue;
    }
    std::string Out;
    // Characters that do not fit are dropped until one does, but a space or blank uses up the
    // position and leaves it empty: for "00", "a1" gives "1_" and " 1" gives "_1".
    while (K < V.size()) {
      const std::string& Ch = V[K++];
      if (Ch == " " || Ch == BlankS) break;
      if (Accepts(i, Utf8CodePoint(Ch, 0), Out)) break;
      Out.clear();
    }
    R += Out.empty() ? BlankS : Out;
  }
  return R;
}

// Inner blanks stay as spaces to hold later characters in place. With "00-00;0", "12-3_" becomes
// "123 " and is trimmed to "123".
std::string TEditMaskParser::Strip(const std::string& EditText) const {
  std::string BlankS = Utf8FromCodePoint(Blank_);
  auto C = SplitChars(EditText);
  std::string R;
  for (size_t i = 0; i < Pos_.size() && i < C.size(); ++i) {
    if (Pos_[i].Kind == mkLiteral) {
      if (SaveLiterals_) R += C[i];
      continue;
    }
    R += C[i] == BlankS ? std::string(" ") : C[i];
  }
  // Blanks of optional positions are trimmed at the end (or at the start with '!').
  if (TrimLeft_) {
    size_t F = R.find_first_not_of(' ');
    // An all-blank text finds npos, for which substr would throw.
    R = F == std::string::npos ? std::string() : R.substr(F);
  } else {
    size_t L = R.find_last_not_of(' ');
    R = L == std::string::npos ? std::string() : R.substr(0, L + 1);
  }
  return R;
}

// A text shorter than the mask counts as empty at the positions it lacks; optional positions are
// not checked.
bool TEditMaskParser::Complete(const std::string& EditText) const {
  std::string BlankS = Utf8FromCodePoint(Blank_);
  auto C = SplitChars(EditText);
  for (size_t i = 0; i < Pos_.size(); ++i)
    if (Pos_[i].Required && (i >= C.size() || C[i] == BlankS || C[i] == " ")) return false;
  return true;
}

// ---- TCustomMaskEdit ----

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const std::string& V) {
  // Has to be read before Mask_ and Parser_ change, because the old parser is what turns the shown
  // text back into a value.
  std::string Old = IsMasked() ? GetMaskedText() : Text_;
  Mask_ = V;
  Parser_ = V.empty() ? nullptr : std::make_unique<TEditMaskParser>(V);
  SetMaxLength(Parser_ ? static_cast<int>(Parser_->Positions().size()) : 0);
  std::string T = Parser_ ? Parser_->Apply(Old) : Old;
  // T is already laid out, so the base is called directly; this class's SetText would run Apply a
  // second time.
  TCustomEdit::SetText(T);
}

std::string TCustomMaskEdit::GetMaskedText() const { return Parser_ ? Parser_->Strip(Text_) : Text_; }

void TCustomMaskEdit::SetText(const std::string& V) {
  if (!Parser_) {
    TCustomEdit::SetText(V);
    return;
  }
  TCustomEdit::SetText(Parser_->Apply(V));
}

// Unlike SetText, a character that does not fit blanks its own position and shifts nothing. With
// "00-00", "1x-34" gives "1_-34" here but "13-4_" through SetText.
void TCustomMaskEdit::SetEditText(const std::string& V) {
  if (!Parser_) {
    TCustomEdit::SetText(V);
    return;
  }
  // Characters taken one per position, as shown.
  auto C = SplitChars(V);
  std::string R;
  std::string BlankS = Utf8FromCodePoint(Parser_->Blank());
  const auto& P = Parser_->Positions();
  for (size_t i = 0; i < P.size(); ++i) {
    if (P[i].Kind == TEditMaskParser::mkLiteral) {
      R += P[i].Literal;
      continue;
    }
    std::string Out;
    if (i < C.size() && Parser_->Accepts(i, Utf8CodePoint(C[i], 0), Out)) R += Out;
    else R += BlankS;
  }
  TCustomEdit::SetText(R);
}

// Needs a parsed mask. Returns the number of positions when no input position lies ahead and -1
// when none lies behind. In "00-00", position 2 leads forward to 3 and back to 1.
int TCustomMaskEdit::NextInputPos(int Pos, bool Forward) const {
  const auto& P = Parser_->Positions();
  int N = static_cast<int>(P.size());
  if (Forward) {
    while (Pos < N && P[static_cast<size_t>(Pos)].Kind == TEditMaskParser::mkLiteral) ++Pos;
    return Pos;
  }
  // The caret can stand past the mask when the text is longer than it.
  Pos = std::min(Pos, N - 1);
  while (Pos >= 0 && P[static_cast<size_t>(Pos)].Kind == TEditMaskParser::mkLiteral) --Pos;
  return Pos;
}

void TCustomMaskEdit::PutChar(int Pos, const std::string& Ch) {
  std::string T = Text_;
  size_t B = Utf8ByteOffset(T, static_cast<size_t>(Pos)), E = Utf8NextChar(T, B);
  T.replace(B, E - B, Ch);
  // Taken while Text_ still holds the old text, which is what undo has to bring back.
  SnapshotForUndo(1);
  Text_ = T;
  LineVersion_ = ~0u;  // the line's layout no longer holds the text
  Modified_ = true;
}

// Blanks the half-open range From to To, cut off at the mask's end. Literals stay, so later
// characters keep their positions.
void TCustomMaskEdit::BlankRange(int From, int To) {
  const auto& P = Parser_->Positions();
  std::string BlankS = Utf8FromCodePoint(Parser_->Blank());
  SnapshotForUndo(0);
  for (int i = From; i < To && i < static_cast<int>(P.size()); ++i) {
    if (P[static_cast<size_t>(i)].Kind == TEditMaskParser::mkLiteral) continue;
    // Byte offsets are found anew for each position, since a blank may take a different number of
    // bytes than the character it replaces.
    size_t B = Utf8ByteOffset(Text_, static_cast<size_t>(i)), E = Utf8NextChar(Text_, B);
    Text_.replace(B, E - B, BlankS);
  }
  LineVersion_ = ~0u;  // the line's layout no longer holds the text
  Modified_ = true;
}

void TCustomMaskEdit::DoMaskedChar(char32_t Ch) {
  if (ReadOnly_) return;
  int N = static_cast<int>(Parser_->Positions().size());
  int SelS = GetSelStart(), SelL = GetSelLength();
  if (Ch == 8) {
    if (SelL > 0) {
      BlankRange(SelS, SelS + SelL);
      Caret_ = SelAnchor_ = SelS;
    } else {
      // Backspace steps over literals: in "00-00" with the caret at 3, it blanks position 1 and
      // puts the caret there.
      int P = NextInputPos(Caret_ - 1, false);
      if (P < 0) return;
      BlankRange(P, P + 1);
      Caret_ = SelAnchor_ = P;
    }
    TextChanged();
    return;
  }
  int P = NextInputPos(SelS, true);
  std::string Out;
  // Checked before anything is blanked, so a refused key leaves both text and selection as they
  // were.
  if (P >= N || !Parser_->Accepts(static_cast<size_t>(P), Ch, Out)) {
    MessageBeep(0);
    return;
  }
  // Has to come before PutChar, or it would wipe the new character when that lands inside the
  // selection.
  if (SelL > 0) BlankRange(SelS, SelS + SelL);
  PutChar(P, Out);
  // Skips literals at once: in "00-00", a digit typed at position 1 moves the caret to 3.
  Caret_ = SelAnchor_ = std::min(N, NextInputPos(P + 1, true));
  TextChanged();
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}

void TCustomMaskEdit::ValidateEdit() {
  // Only edited text is checked, so a field left untouched can be exited even when required
  // positions are empty.
  if (Parser_ && Modified_ && !Parser_->Complete(Text_)) {
    // Focus is taken back first because ValidateError throws.
    if (!InState(csDesigning) && CanFocus() && !Focused()) SetFocus();
    ValidateError();
  }
}

void TCustomMaskEdit::WndProc(TMessage& M) {
  if (!Parser_) {
    TCustomEdit::WndProc(M);
    return;
  }
  switch (M.Msg) {
    case WM_CHAR: {
      if (DoKeyPress(M)) return;
      auto Ch = static_cast<char32_t>(M.WParam);
      if (Ch == 8 || Ch >= 32) DoMaskedChar(Ch);
      else if (Ch == 27 && Modified_ && CanUndo_) Undo();
      else TCustomEdit::DefaultHandler(M);  // clipboard and select-all shortcuts
      return;
    }
    case WM_KEYDOWN:
      if (DoKeyDown(M)) return;
      // Shift+Delete is left to the base handler. Plain Delete without a selection blanks the one
      // position at the caret, which stays put.
      if (M.WParam == VK_DELETE && !(GetKeyState(VK_SHIFT) < 0)) {
        if (ReadOnly_) return;
        int S = GetSelStart(), L = std::max(1, GetSelLength());
        BlankRange(S, S + L);
        Caret_ = SelAnchor_ = S;
        TextChanged();
        return;
      }
      TCustomEdit::DefaultHandler(M);
      return;
    case WM_CUT:
      // Copies before the shared code below blanks the selection; a read-only edit still copies.
      Perform(WM_COPY);
      [[fallthrough]];
    case WM_CLEAR:
      if (GetSelLength() > 0 && !ReadOnly_) {
        int S = GetSelStart();
        BlankRange(S, S + GetSelLength());
        Caret_ = SelAnchor_ = S;
        TextChanged();
      }
      return;
    case WM_PASTE:
      if (EditClipboardReady(this) && EditClipboardHasText()) {
        std::string T = EditClipboardGetText();
        for (size_t i = 0; i < T.size();) {
          Integer L = 1;
          char32_t C = Utf8CodePoint(T, i, &L);
          // Advances by at least one byte, so the loop ends even if a decoded length is zero.
          i += static_cast<size_t>(std::max<Integer>(1, L));
          // A literal of the mask in the pasted text matches its place and is stepped over.
          const auto& Ps = Parser_->Positions();
          // Read again for each character, since DoMaskedChar moves the caret.
          auto At = static_cast<size_t>(GetSelStart());
          if (At < Ps.size() && Ps[At].Kind == TEditMaskParser::mkLiteral && Ps[At].Literal == Utf8FromCodePoint(C)) {
            Caret_ = SelAnchor_ = static_cast<int>(At) + 1;
            continue;
          }
          DoMaskedChar(C);
        }
      }
      return;
    case CM_EXIT:
      // Runs before the base sees the message; when it throws, the base's exit handling is not
      // reached.
      ValidateEdit();
      break;
    default: break;
  }
  TCustomEdit::WndProc(M);
}
