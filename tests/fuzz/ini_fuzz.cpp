// Reads arbitrary bytes as an INI text, writes every value back and one new value, and reads
// the text again: each value must read back as it was written, and the rest must not change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/IniFiles.h"

namespace {

[[noreturn]] void Fail(const std::string& What, const std::string& Text) {
  std::fprintf(stderr, "%s\n--- text ---\n%s\n", What.c_str(), Text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 20000) return 0;
  std::string all(reinterpret_cast<const char*>(Data), Size);
  // A NUL cannot be written into a line of text (a write turns it into a blank), so none is read.
  for (char& c : all)
    if (c == '\0') c = ' ';
  // The last line of the input is the new value; a value holds one line.
  size_t cut = all.rfind('\n');
  std::string text = cut == std::string::npos ? all : all.substr(0, cut);
  std::string value = cut == std::string::npos ? std::string() : all.substr(cut + 1);
  for (char& c : value)
    if (c == '\r') c = ' ';

  TIniDocument doc;
  doc.Parse(text);
  struct TEntry { std::string Section, Key, Value; };
  std::vector<TEntry> before;
  for (const std::string& s : doc.Sections())
    for (auto& kv : doc.Values(s)) before.push_back({s, kv.first, kv.second});

  // Writing back what was read changes no value.
  TIniDocument back;
  back.Parse(text);
  for (const TEntry& e : before) back.Set(e.Section, e.Key, e.Value);
  back.Set("fuzz", "value", value);
  std::string written = back.Serialize();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 && written.compare(0, 3, "\xEF\xBB\xBF") != 0)
    Fail("the byte-order mark was lost", written);

  TIniDocument again;
  again.Parse(written);
  for (const TEntry& e : before) {
    std::string want = e.Value, got;
    if (AnsiSameText(Trim(e.Section), "fuzz") && AnsiSameText(Trim(e.Key), "value")) continue;
    if (!again.Find(e.Section, e.Key, got) || got != want)
      Fail("[" + e.Section + "] " + e.Key + " was [" + want + "], reads back [" + got + "]", written);
  }
  std::string got;
  if (!again.Find("fuzz", "value", got) || got != value)
    Fail("wrote [" + value + "], reads back [" + got + "]", written);
  if (again.Serialize() != written) Fail("a second write-back changed the text", written);
  return 0;
}
