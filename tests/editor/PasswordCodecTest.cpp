#include <gtest/gtest.h>

#include "editor/PasswordCodec.h"
#include "platform/core/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "support/TestSupport.h"

#include <functional>

using namespace PasswordCodec;

namespace {

std::vector<Byte> Bytes(const std::string& s) { return std::vector<Byte>(s.begin(), s.end()); }

std::string Hex(const std::vector<Byte>& v) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (Byte b : v) { s += d[b >> 4]; s += d[b & 15]; }
  return s;
}

}  // namespace

// Vectors worked out step by step outside this code: MD5 and Base64 with another library,
// Blowfish with another implementation keyed with the RIPEMD-256 digest, the feedback chaining by hand.
TEST(PasswordCodec, KnownVectors) {
  EXPECT_EQ(KeyText(), "17LKot85oSTZEBQeZLCS/Q==");
  EXPECT_EQ(Hex(CipherKey()), "5b96e81a7375cbc048819735dbf3824c2cb79ecd08cc03ec6dd960933e9c3874");

  struct Case { const char* plain; const char* hex; const char* stored; };
  const Case cases[] = {
      {"a", "6100", "RHaMig=="},                       // partial block only
      {"ab", "61006200", "9w/1avN8XpI="},              // one full block
      {"abc", "610062006300", "9w/1avN8XpJYhh6g"},     // full block then partial
      {"Z\xC3\xBCrich", "5A00FC007200690063006800", "mV/hRInJ93FbroHoVBrdeBVLvlEsMPEg"},
      {"Secret#1", "53006500630072006500740023003100", "u0FXHPHJTgYV1b+HXzpBNuNw1W8nu6Qs20Wg9O3jZtE="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(HexText(c.plain), c.hex);
    EXPECT_EQ(EncipherPassword(c.plain), c.stored);
    AnsiString back;
    ASSERT_TRUE(DecipherPassword(c.stored, back));
    EXPECT_EQ(back, c.plain);
  }
}

TEST(PasswordCodec, RoundTripsEveryLengthUpToTwenty) {
  const std::string alphabet = "Pa55w0rd!_xyz#ABCDEFGHIJ";
  for (size_t n = 0; n <= 20; ++n) {
    std::string pw = alphabet.substr(0, n);
    SCOPED_TRACE(n);
    AnsiString stored = EncipherPassword(pw);
    if (n == 0) {
      EXPECT_EQ(stored, "");
      continue;
    }
    // Hex text of 4n bytes, no padding added by the cipher, Base64 filled up to a multiple of four.
    EXPECT_EQ(stored.size(), 4 * ((4 * n + 2) / 3));
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(stored).size(), 4 * n);
    AnsiString back;
    ASSERT_TRUE(DecipherPassword(stored, back));
    EXPECT_EQ(back, pw);
  }
  EXPECT_EQ(EncipherPassword("x").size(), 8u);
  EXPECT_EQ(EncipherPassword("xy").size(), 12u);
}

TEST(PasswordCodec, NonAsciiRoundTrips) {
  for (const char* pw : {"Z\xC3\xBCrich", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // Zürich, 日本語
                         "\xF0\x9F\x94\x91key",                                      // a surrogate pair
                         "\xC3\xA9t\xC3\xA9 2024 \xE2\x82\xAC"}) {
    SCOPED_TRACE(pw);
    AnsiString back;
    ASSERT_TRUE(DecipherPassword(EncipherPassword(pw), back));
    EXPECT_EQ(back, pw);
  }
  // One UTF-16 unit per BMP character, two for a character beyond it.
  EXPECT_EQ(HexText("\xE2\x82\xAC"), "AC20");
  EXPECT_EQ(HexText("\xF0\x9F\x94\x91"), "3DD811DD");
}

TEST(PasswordCodec, TrimsBlanksAndControlsBeforeEnciphering) {
  EXPECT_EQ(EncipherPassword("  ab\t\r\n"), EncipherPassword("ab"));
  EXPECT_EQ(EncipherPassword(" \t "), "");
  // Inner blanks are part of the password.
  AnsiString back;
  ASSERT_TRUE(DecipherPassword(EncipherPassword(" a b "), back));
  EXPECT_EQ(back, "a b");
}

TEST(PasswordCodec, EachCallStartsFromTheInitialVector) {
  std::vector<Byte> p = Bytes("0123456789ABCDEF0123");
  EXPECT_EQ(Encipher(p), Encipher(p));
  EXPECT_EQ(Decipher(Encipher(p)), p);
  // Chaining: equal plain blocks give different cipher blocks.
  std::vector<Byte> c = Encipher(Bytes("AAAAAAAAAAAAAAAA"));
  EXPECT_NE(std::vector<Byte>(c.begin(), c.begin() + 8), std::vector<Byte>(c.begin() + 8, c.end()));
}

// Passwords typed into the file by hand are shown as they stand rather than as deciphered noise.
TEST(PasswordCodec, TextNotMadeByTheEncoderIsRefused) {
  AnsiString out = "unchanged";
  for (const char* stored : {"", "my secret", "abcd1234", "hunter2", "====", "!!!"}) {
    SCOPED_TRACE(stored);
    EXPECT_FALSE(DecipherPassword(stored, out));
  }
  EXPECT_EQ(out, "unchanged");
  // Deciphering to hex of odd length, or with lower-case digits, is not the encoder's output.
  EXPECT_FALSE(DecipherPassword(Base64Encode(Encipher(Bytes("610"))), out));
  EXPECT_FALSE(DecipherPassword(Base64Encode(Encipher(Bytes("6a00"))), out));
  EXPECT_FALSE(DecipherPassword(Base64Encode(Encipher(Bytes("610062"))), out));
}

TEST(PasswordCodec, DecodingSkipsCharactersOutsideTheAlphabet) {
  AnsiString back;
  ASSERT_TRUE(DecipherPassword("9w/1\r\navN8 XpI=", back));
  EXPECT_EQ(back, "ab");
}

TEST(PasswordCodec, LoneSurrogateIsShownAsReplacementCharacter) {
  AnsiString back;
  ASSERT_TRUE(DecipherPassword(Base64Encode(Encipher(Bytes("00D84100"))), back));
  EXPECT_EQ(back, "\xEF\xBF\xBD" "A");
}

TEST(PasswordCodec, TakeHexByte) {
  struct Case { const char* in; int value; const char* rest; };
  const Case cases[] = {
      {"FF", 255, ""}, {"0A1", 10, "1"}, {"a0", 0, ""},   // lower case counts 0
      {"1f", 16, ""},  {"fF", 15, ""},   {"G7", 7, ""},  {"-9xx", 9, "xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    AnsiString s = c.in;
    EXPECT_EQ(TakeHexByte(s), c.value);
    EXPECT_EQ(s, c.rest);
  }
  for (const char* shortText : {"", "F"}) {
    AnsiString s = shortText;
    EXPECT_THROW(TakeHexByte(s), EConvertError);
  }
}

// The stored passwords of the fixture projects, read through the DOM as the grid will get them.
TEST(PasswordCodec, FixtureProjects) {
  auto passwords = [](const std::string& file) {
    TXMLDocument doc;
    doc.LoadFromFile(FixturePath("editor/" + file));
    std::vector<AnsiString> texts;
    std::function<void(const IXMLNode&)> walk = [&](const IXMLNode& n) {
      for (IXMLNode c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->GetNodeType() != ntElement) continue;
        if (c->GetLocalName() == "Password") texts.push_back(c->GetText());
        walk(c);
      }
    };
    walk(doc.GetNode());
    return texts;
  };
  std::vector<AnsiString> stored = passwords("passwords.onx");
  ASSERT_EQ(stored.size(), 2u);
  AnsiString plain;
  ASSERT_TRUE(DecipherPassword(stored[0], plain));
  EXPECT_EQ(plain, "Gr\xC3\xBC\xC3\x9F" "e!2024");
  ASSERT_TRUE(DecipherPassword(stored[1], plain));   // blanks around the text are skipped
  EXPECT_EQ(plain, "x");
  EXPECT_EQ(EncipherPassword("x"), "RX+Mig==");

  std::vector<AnsiString> complete = passwords("complete.onx");
  ASSERT_EQ(complete.size(), 1u);
  ASSERT_TRUE(DecipherPassword(complete[0], plain));
  EXPECT_EQ(plain, "R3ader#7");

  for (const AnsiString& handTyped : passwords("password-not-base64.onx")) {
    SCOPED_TRACE(handTyped);
    EXPECT_FALSE(DecipherPassword(handTyped, plain));
  }
}
