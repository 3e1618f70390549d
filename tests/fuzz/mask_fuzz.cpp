// Feeds arbitrary masks and texts to the edit-mask language and the masked edit: the first
// line is the mask, the second a value for Text, the rest is typed key by key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/framework/Forms.h"
#include "platform/framework/Mask.h"

namespace {

struct TFuzzMaskEdit : TMaskEdit {
  using TMaskEdit::TMaskEdit;
  using TCustomMaskEdit::BlankRange;
  using TCustomMaskEdit::DoMaskedChar;
  using TCustomMaskEdit::NextInputPos;
};

std::string Line(std::string& S) {
  size_t e = S.find('\n');
  std::string l = S.substr(0, e);
  S = e == std::string::npos ? std::string() : S.substr(e + 1);
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4000) return 0;
  static bool ready = [] {
    if (!Application) ResetApplication();
    return true;
  }();
  (void)ready;
  std::string in(reinterpret_cast<const char*>(Data), Size);
  std::string mask = Line(in), value = Line(in), typed = in;

  TEditMaskParser p(mask);
  std::string edit = p.Apply(value);
  (void)p.Strip(edit);
  (void)p.Complete(edit);
  std::string out;
  for (size_t i = 0; i < p.Positions().size() && i < 64; ++i)
    for (char32_t ch : {U'a', U'Z', U'5', U'-', U' ', U'\u00e9', static_cast<char32_t>(i < value.size() ? value[i] : 0)})
      p.Accepts(i, ch, out);

  TFuzzMaskEdit e(nullptr);
  e.SetEditMask(mask);
  e.SetText(value);
  (void)e.GetMaskedText();
  e.SetEditText(value);
  if (!e.IsMasked()) return 0;  // without a mask the edit takes keys as a plain edit
  int n = static_cast<int>(e.GetEditText().size());
  int positions = static_cast<int>(p.Positions().size());
  for (size_t i = 0; i < typed.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    e.SetSelStart(c % (n + 2));
    if (c < 8) e.BlankRange(c % (n + 1), (c * 3) % (n + 2));
    else e.DoMaskedChar(c);
    // Within its contract: a position of the mask (the caret never stands past it).
    if (positions > 0) (void)e.NextInputPos(c % positions, c & 1);
  }
  (void)e.GetMaskedText();
  try {
    e.ValidateEdit();
  } catch (const EDBEditError&) {
  }
  return 0;
}
