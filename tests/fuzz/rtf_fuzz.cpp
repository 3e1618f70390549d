// Fuzz target of the RTF reader: any bytes read without a crash, the result writes back as RTF
// that reads again to the same text, and rendering it into a small bitmap works.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/framework/RtfReader.h"
#include "platform/graphics/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  TRtfDocument D = ReadRtf(Bytes);
  std::string Text = D.PlainText();
  TRtfDocument Again = ReadRtf(WriteRtf(D));
  if (Again.PlainText() != Text) __builtin_trap();
  if (Size < 4096) {
    TBitmap B(60, 30);
    TRtfRenderOptions O;
    const int Next = RenderRtf(D, B.GetCanvas(), Rect(0, 0, 60, 30), O);
    if (Next < 0 || Next > D.CharCount()) __builtin_trap();
    // The next page, as a window shows it (the line its bottom cuts included).
    O.FirstChar = Next;
    O.PartialLastLine = true;
    RenderRtf(D, B.GetCanvas(), Rect(0, 0, 60, 30), O);
  }
  return 0;
}
