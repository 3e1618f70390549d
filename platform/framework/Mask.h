// The masked edit and the framework's edit-mask language.
//
// A mask is "<positions>;<save literals>;<blank>". Positions: L letter, l optional letter,
// A letter or digit, a optional one, C any character, c optional one, 0 digit, 9 optional digit,
// # optional digit or sign, ':' and '/' the time and date separators, '_' a blank literal,
// '\' makes the next character a literal, '>' upper case, '<' lower case, "<>" no case change,
// '!' trims blanks on the left instead of the right. The second field is '0' when literals
// are not stored in Text; the third is the character shown for an empty position ('_').
#pragma once

#include <string>
#include <vector>

#include "platform/framework/StdCtrls.h"

class EDBEditError : public Exception { using Exception::Exception; };

// One parsed mask.
class TEditMaskParser {
 public:
  enum TKind { mkLiteral, mkLetter, mkAlphaNum, mkAny, mkDigit, mkDigitSign };
  enum TCase { mcNone, mcUpper, mcLower };
  struct TPos {
    TKind Kind = mkLiteral;
    bool Required = false;
    TCase Case = mcNone;
    std::string Literal;  // UTF-8 character of a literal position
  };
  explicit TEditMaskParser(const std::string& Mask);
  const std::vector<TPos>& Positions() const { return Pos_; }
  bool SaveLiterals() const { return SaveLiterals_; }
  char32_t Blank() const { return Blank_; }
  bool TrimLeft() const { return TrimLeft_; }
  // Whether Ch may stand at position I; the character after case mapping in Out.
  bool Accepts(size_t I, char32_t Ch, std::string& Out) const;
  // The edit text (one character per position) for a value, as Text would be written.
  std::string Apply(const std::string& Value) const;
  // Text from an edit text (literals kept or dropped, empty positions as blanks).
  std::string Strip(const std::string& EditText) const;
  // True when every required position holds a character.
  bool Complete(const std::string& EditText) const;

 private:
  std::vector<TPos> Pos_;
  bool SaveLiterals_ = true;
  char32_t Blank_ = '_';
  bool TrimLeft_ = false;
};

class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomMaskEdit"; }
  const std::string& GetEditMask() const { return Mask_; }
  void SetEditMask(const std::string& V);
  bool IsMasked() const { return !Mask_.empty(); }
  // The text as shown, one character per mask position.
  std::string GetEditText() const { return Text_; }
  void SetEditText(const std::string& V);
  // Text without the blanks (and without literals when the mask does not store them).
  std::string GetMaskedText() const;
  void SetText(const std::string& V) override;
  // Raises EDBEditError when a required position is empty.
  virtual void ValidateEdit();
  void WndProc(TMessage& Message) override;

 protected:
  virtual void ValidateError();
  int NextInputPos(int Pos, bool Forward) const;
  void PutChar(int Pos, const std::string& Ch);
  void BlankRange(int From, int To);
  void DoMaskedChar(char32_t Ch);
  std::string Mask_;
  std::unique_ptr<TEditMaskParser> Parser_;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
  std::string ClassName() const override { return "TMaskEdit"; }
};
