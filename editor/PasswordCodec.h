// The cipher that keeps connection passwords out of project files in plain text.
//
// A password is turned into the hex text of its UTF-16 code units (low byte first, upper-case
// digits), enciphered with Blowfish in the codec's own feedback mode, and stored as Base64.
// The key comes from a fixed passphrase, so the codec hides passwords from a casual reader
// of the file; it is not a protection against someone who has the program.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace PasswordCodec {

// The fixed passphrase from which the cipher key is derived.
extern const char* const Passphrase;

// Standard Base64 of the MD5 digest of the passphrase (24 characters).
AnsiString KeyText();

// RIPEMD-256 digest of the key text: the 32-byte Blowfish key.
std::vector<Byte> CipherKey();

// For each UTF-16 code unit of the (UTF-8) text: low byte, then high byte, two upper-case digits each.
AnsiString HexText(const AnsiString& Text);

// The feedback chaining over Blowfish; a fresh register per call, so calls share no state.
std::vector<Byte> Encipher(const std::vector<Byte>& Plain);
std::vector<Byte> Decipher(const std::vector<Byte>& Cipher);

// Base64 without line breaks, filled up with "=".
AnsiString Base64Encode(const std::vector<Byte>& Data);
// Characters outside the Base64 alphabet are skipped.
std::vector<Byte> Base64Decode(const AnsiString& Text);

// The stored form of a password typed by the user: blanks and control characters trimmed at
// both ends; an empty password stays empty.
AnsiString EncipherPassword(const AnsiString& Password);

// Turns a stored text back into the password. False when the text did not come from the
// encoder (the caller then shows the stored text as it is).
bool DecipherPassword(const AnsiString& Stored, AnsiString& Password);

// Takes two characters from the front of S: high nibble, then low nibble; "0"-"9" and "A"-"F"
// count, anything else (lower case included) counts 0. Raises EConvertError when S holds
// fewer than two characters.
Byte TakeHexByte(AnsiString& S);

}  // namespace PasswordCodec
