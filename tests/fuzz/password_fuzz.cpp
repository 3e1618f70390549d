// Deciphers arbitrary stored password texts; whatever deciphers must encipher again to a text
// that deciphers to the same password, and the cipher and Base64 layers must undo each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/PasswordCodec.h"
#include "platform/core/SysUtils.h"

using namespace PasswordCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;
  std::string stored(reinterpret_cast<const char*>(Data), Size);
  std::string password;
  if (DecipherPassword(stored, password)) {
    std::string again;
    std::string kept = Trim(password);
    // A password of blanks only is stored as nothing.
    if (!kept.empty() && (!DecipherPassword(EncipherPassword(password), again) || again != kept)) {
      std::fprintf(stderr, "[%s] deciphered to [%s], enciphered again reads [%s]\n", stored.c_str(),
                   password.c_str(), again.c_str());
      std::abort();
    }
  }
  std::vector<Byte> bytes(Data, Data + Size);
  if (Decipher(Encipher(bytes)) != bytes) std::abort();
  if (Base64Decode(Base64Encode(bytes)) != bytes) std::abort();
  (void)Decipher(bytes);
  (void)Base64Decode(stored);
  std::string s = stored;
  while (s.size() >= 2) (void)TakeHexByte(s);
  return 0;
}
