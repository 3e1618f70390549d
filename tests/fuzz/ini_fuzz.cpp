// Reads arbitrary bytes as an INI text, writes every value back and new values (with line breaks
// and NUL among them), and reads the text again: each value must read back as it was written,
// and the rest must not change. A name the format cannot hold is refused and changes nothing.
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
  // The last line of the input is the new value, as it is (CR and NUL included); the text before
  // it has no NUL, which no section or key name can hold.
  size_t cut = all.rfind('\n');
  std::string text = cut == std::string::npos ? all : all.substr(0, cut);
  std::string value = cut == std::string::npos ? std::string() : all.substr(cut + 1);
  for (char& c : text)
    if (c == '\0') c = ' ';
  // The same value over several lines.
  const std::string lines = value + "\n" + value + "\r\n";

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
  back.Set("fuzz", "lines", lines);
  std::string written = back.Serialize();
  // The value as a name: refused when the format cannot hold it, and nothing changes.
  for (bool section : {false, true}) {
    try {
      if (section) back.Set(value, "k", "v");
      else back.Set("fuzz", value, "v");
      std::string got;
      if (!back.Find(section ? value : std::string("fuzz"), section ? std::string("k") : value, got) || got != "v")
        Fail("the name [" + value + "] was written but does not read back", back.Serialize());
    } catch (const EIniFileException&) {
      if (back.Serialize() != written) Fail("a refused name changed the text", back.Serialize());
    }
    back.Parse(written);
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 && written.compare(0, 3, "\xEF\xBB\xBF") != 0)
    Fail("the byte-order mark was lost", written);

  TIniDocument again;
  again.Parse(written);
  for (const TEntry& e : before) {
    std::string want = e.Value, got;
    if (AnsiSameText(Trim(e.Section), "fuzz") && (AnsiSameText(Trim(e.Key), "value") || AnsiSameText(Trim(e.Key), "lines")))
      continue;
    if (!again.Find(e.Section, e.Key, got) || got != want)
      Fail("[" + e.Section + "] " + e.Key + " was [" + want + "], reads back [" + got + "]", written);
  }
  std::string got;
  if (!again.Find("fuzz", "value", got) || got != value)
    Fail("wrote [" + value + "], reads back [" + got + "]", written);
  if (!again.Find("fuzz", "lines", got) || got != lines)
    Fail("wrote [" + lines + "], reads back [" + got + "]", written);
  if (again.Serialize() != written) Fail("a second write-back changed the text", written);
  return 0;
}
