/*
 * Turns a password into a storable text and back. On the way out the text is trimmed, spelled as
 * the hex of its UTF-16 units, run through chained Blowfish and written as Base64; the way back
 * undoes these steps in reverse order and rejects a result that could not be such hex. Each cipher
 * call builds its own Chain from a freshly derived key, so both directions start from the same
 * register. Changing the passphrase, a digest or the chaining leaves texts already stored
 * undecipherable.
 */
#include "editor/PasswordCodec.h"

// Has to stand before the md5.h include, which offers the name CryptoPP::Weak::MD5 only when this
// is defined.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/base64.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>

#include <array>

#include "platform/core/SysUtils.h"

namespace PasswordCodec {

const char* const Passphrase = "7318kWPomt#!$e)vbQ+_2*9";

namespace {

using Block = std::array<Byte, 8>;

// Blowfish keyed once per call; the feedback register starts at the encryption of eight 0xFF bytes.
class Chain {
 public:
  Chain() {
    std::vector<Byte> key = CipherKey();
    // Both directions need enc_, for the register's start value and for a partial last block; dec_
    // serves only whole blocks when deciphering.
    enc_.SetKey(key.data(), key.size());
    dec_.SetKey(key.data(), key.size());
    Block ones;
    ones.fill(0xFF);
    enc_.ProcessBlock(ones.data(), f_.data());
  }

  std::vector<Byte> Run(const std::vector<Byte>& in, bool encipher) {
    std::vector<Byte> out(in.size());
    size_t pos = 0;
    for (; pos + 8 <= in.size(); pos += 8) {
      Block x, y;
      std::copy_n(in.begin() + pos, 8, x.begin());
      if (encipher) {
        for (int k = 0; k < 8; ++k) x[k] ^= f_[k];
        enc_.ProcessBlock(x.data(), y.data());
        std::copy(y.begin(), y.end(), out.begin() + pos);
        for (int k = 0; k < 8; ++k) f_[k] ^= y[k];
      } else {
        dec_.ProcessBlock(x.data(), y.data());
        for (int k = 0; k < 8; ++k) out[pos + k] = y[k] ^ f_[k];
        // x is the ciphertext here, as y is when enciphering, so the register runs through the
        // same values in both directions.
        for (int k = 0; k < 8; ++k) f_[k] ^= x[k];
      }
    }
    // Three UTF-16 units give 12 hex characters, so one whole block and a tail of four bytes; the
    // output is as long as the input, with no padding.
    if (pos < in.size()) {
      // A last partial block is the same in both directions: XOR with the encrypted register.
      Block t;
      enc_.ProcessBlock(f_.data(), t.data());
      for (size_t k = 0; pos + k < in.size(); ++k) out[pos + k] = in[pos + k] ^ t[k];
      for (int k = 0; k < 8; ++k) f_[k] ^= t[k];
    }
    return out;
  }

 private:
  CryptoPP::Blowfish::Encryption enc_;
  CryptoPP::Blowfish::Decryption dec_;
  Block f_{};
};

bool IsEncoderHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

AnsiString KeyText() {
  CryptoPP::Weak::MD5 md5;
  Byte digest[CryptoPP::Weak::MD5::DIGESTSIZE];
  md5.CalculateDigest(digest, reinterpret_cast<const Byte*>(Passphrase), std::char_traits<char>::length(Passphrase));
  return Base64Encode(std::vector<Byte>(digest, digest + sizeof digest));
}

std::vector<Byte> CipherKey() {
  AnsiString text = KeyText();
  std::vector<Byte> key(CryptoPP::RIPEMD256::DIGESTSIZE);
  CryptoPP::RIPEMD256().CalculateDigest(key.data(), reinterpret_cast<const Byte*>(text.data()), text.size());
  return key;
}

AnsiString HexText(const AnsiString& Text) {
  static const char digits[] = "0123456789ABCDEF";
  AnsiString out;
  for (char16_t unit : UTF8Decode(Text)) {
    // "A" is U+0041: low byte 41, high byte 00, written as "4100".
    Byte low = unit & 0xFF, high = unit >> 8;
    for (Byte b : {low, high}) {
      out.push_back(digits[b >> 4]);
      out.push_back(digits[b & 0x0F]);
    }
  }
  return out;
}

std::vector<Byte> Encipher(const std::vector<Byte>& Plain) { return Chain().Run(Plain, true); }
std::vector<Byte> Decipher(const std::vector<Byte>& Cipher) { return Chain().Run(Cipher, false); }

AnsiString Base64Encode(const std::vector<Byte>& Data) {
  AnsiString out;
  // The constructor pumps all the data through at once, so out is complete when it returns; the
  // source owns and deletes the attached filters.
  CryptoPP::StringSource source(Data.data(), Data.size(), true,
                                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
  return out;
}

std::vector<Byte> Base64Decode(const AnsiString& Text) {
  std::string raw;
  CryptoPP::StringSource source(Text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(raw)));
  return std::vector<Byte>(raw.begin(), raw.end());
}

AnsiString EncipherPassword(const AnsiString& Password) {
  AnsiString s = Trim(Password);
  if (s.empty()) return s;
  AnsiString hex = HexText(s);
  return Base64Encode(Encipher(std::vector<Byte>(hex.begin(), hex.end())));
}

bool DecipherPassword(const AnsiString& Stored, AnsiString& Password) {
  if (Stored.empty()) return false;
  try {
    std::vector<Byte> plain = Decipher(Base64Decode(Stored));
    AnsiString hex(plain.begin(), plain.end());
    // The encoder writes only upper-case hex digits in groups of four; anything else means the
    // text was not made by it (a password typed into the file by hand), and deciphering it would
    // only show noise.
    if (hex.empty() || hex.size() % 4 != 0) return false;
    for (char c : hex)
      if (!IsEncoderHexDigit(c)) return false;
    WideString units;
    while (!hex.empty()) {
      // After the size and digit checks above, neither call can throw or count a bad character as
      // 0.
      Byte low = TakeHexByte(hex);
      Byte high = TakeHexByte(hex);
      units.push_back(static_cast<char16_t>(high * 256 + low));
    }
    // The first write to Password: on a false return before this point it keeps the caller's
    // value.
    Password = UTF8Encode(units);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

Byte TakeHexByte(AnsiString& S) {
  if (S.size() < 2) throw EConvertError("'" + S + "' is not a valid hex byte");
  auto nibble = [](char c) -> Byte {
    if (c >= '0' && c <= '9') return static_cast<Byte>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<Byte>(c - 'A' + 10);
    return 0;
  };
  Byte b = static_cast<Byte>(nibble(S[0]) * 16 + nibble(S[1]));
  S.erase(0, 2);
  return b;
}

}  // namespace PasswordCodec
