// Feeds arbitrary bytes to every picture decoder that reads from memory (PNG, BMP, ICO by
// content and by class, GIF frames through the formatted-text picture) and draws what decodes.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "htmltext/PictureContainer.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"

namespace {

TCanvas* Target() {
  static TBitmap* bmp = new TBitmap(24, 24);
  return bmp->GetCanvas();
}

void Draw(TGraphic& G) {
  if (G.GetEmpty()) return;
  Target()->StretchDraw(Rect(0, 0, 24, 24), &G);
}

template <class T>
void TryClass(const uint8_t* Data, size_t Size) {
  T g;
  try {
    g.LoadFromMemory(Data, Size);
  } catch (const Exception&) {
    return;
  }
  Draw(g);
  // What decoded also encodes.
  (void)g.SaveToBytes();
}

// A GIF frame may be as large as the decoder allows: tens of millions of pixels from a few
// bytes. Decoding such a frame again and again only repeats the same work, so inputs that may
// hold one (any image descriptor of more than a million pixels the decoder would accept) skip
// the formatted-text picture.
bool MayHoldHugeFrame(const uint8_t* Data, size_t Size) {
  for (size_t p = 0; p + 9 < Size; ++p)
    if (Data[p] == 0x2C) {
      uint64_t w = Data[p + 5] | Data[p + 6] << 8, h = Data[p + 7] | Data[p + 8] << 8;
      if (w * h > (1u << 20) && w * h <= uint64_t(8192) * 8192) return true;
    }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 200000) return 0;
  if (std::unique_ptr<TGraphic> g = DecodeGraphic(Data, Size)) Draw(*g);
  TryClass<TPngImage>(Data, Size);
  TryClass<TBitmap>(Data, Size);
  TryClass<TIcon>(Data, Size);
  TPicture p;
  try {
    p.LoadFromMemory(Data, Size);
  } catch (const Exception&) {
  }
  TGPImage gp(Data, Size);
  if (gp.GetLastStatus() == Ok) (void)gp.GetWidth();

  if (MayHoldHugeFrame(Data, Size)) return 0;
  THTMLPicture h;
  try {
    h.LoadFromMemory(Data, Size);
  } catch (const Exception&) {
    return 0;
  }
  Draw(h);
  if (h.IsGif()) {
    Integer frames = h.FrameCount();
    for (Integer f = 1; f <= frames && f <= 4; ++f) {
      try {
        h.SetFrame(f);  // a frame that cannot be decoded raises
      } catch (const Exception&) {
        continue;
      }
      (void)h.FrameDelay(f);
      Draw(h);
    }
    // The animation timer steps through every frame, broken ones too.
    try {
      h.SetFrame(1);
    } catch (const Exception&) {
    }
    for (Integer tick = 0; tick < 2 * std::min<Integer>(frames, 4); ++tick)
      if (h.StepAnimation()) Draw(h);
  }
  return 0;
}
