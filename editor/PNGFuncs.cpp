#include "editor/PNGFuncs.h"

#include <cstring>

#include "platform/core/Resources.h"

namespace {

// The colour type byte of the IHDR chunk: signature (8), length (4), "IHDR" (4), width (4),
// height (4), bit depth (1), then the colour type.
TPngColorType ReadColorType(const void* Data, size_t Size) {
  static const unsigned char Sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* P = static_cast<const unsigned char*>(Data);
  if (Size < 26 || std::memcmp(P, Sig, 8) != 0 || std::memcmp(P + 12, "IHDR", 4) != 0) return pctRGBAlpha;
  switch (P[25]) {
    case 0: return pctGrayscale;
    case 2: return pctRGB;
    case 3: return pctPalette;
    case 4: return pctGrayscaleAlpha;
    default: return pctRGBAlpha;
  }
}

}  // namespace

void TPngImageEx::LoadFromMemory(const void* Data, size_t Size) {
  TPngImage::LoadFromMemory(Data, Size);
  ColorType_ = ReadColorType(Data, Size);
}

void TPngImageEx::Assign(TPersistent* Source) {
  TPngImage::Assign(Source);
  if (auto* P = dynamic_cast<TPngImageEx*>(Source)) ColorType_ = P->ColorType_;
  else if (Source) ColorType_ = pctRGBAlpha;
}

bool LoadPngResource(TPngImage* Image, const std::string& Name, const void* Module) {
  // Only the program's own resources exist here; any other module has none.
  if (!Image || Module) return false;
  const TEmbeddedResource* Res = FindResource(Name, "PNG");
  if (!Res) return false;
  // Decode into a scratch image first, so a damaged resource leaves Image as it was.
  TPngImageEx Scratch;
  try {
    Scratch.LoadFromMemory(Res->Data, Res->Size);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  Image->Assign(&Scratch);
  return true;
}

void MakeFadedPng(TPngImage* Source, TPngImage* Dest) {
  if (!Source || !Dest || Source == Dest) return;
  Dest->Assign(Source);
  auto* Typed = dynamic_cast<TPngImageEx*>(Source);
  if (Typed && Typed->GetColorType() == pctPalette) return;
  TBitmap* B = Dest->GetBitmap();
  if (B->GetEmpty()) return;
  // The pixels are premultiplied: scale the colour with the alpha so the colour itself stays.
  for (Integer Y = 0; Y < Source->GetHeight() && Y < B->GetHeight(); ++Y) {
    uint32_t* Row = B->ScanLine(Y);
    for (Integer X = 0; X < Source->GetWidth() && X < B->GetWidth(); ++X) {
      uint32_t P = Row[X];
      uint32_t A = P >> 24;
      if (A == 0) continue;
      uint32_t A2 = A / 3;
      uint32_t Out = A2 << 24;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        uint32_t C = (P >> Shift) & 0xFF;
        uint32_t Straight = (C * 255 + A / 2) / A;
        if (Straight > 255) Straight = 255;
        Out |= ((Straight * A2 + 127) / 255) << Shift;
      }
      Row[X] = Out;
    }
  }
  B->PixelsChanged();
}
