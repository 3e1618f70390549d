// Image decoders and encoders: PNG through libpng's simplified API, BMP/DIB and ICO of our own.
// All decoders produce Cairo ARGB32 surfaces with premultiplied alpha and reject malformed or
// oversized input instead of reading past it.
#include <png.h>

#include <cstring>

#include "platform/graphics/GraphicsInternal.h"

namespace gfx {

namespace {

// Both limits apply: 32768 x 2048 is exactly 2^26 pixels and passes, while 32768 x 32768 meets the
// side limit but not this one. At four bytes a pixel the cap bounds a surface at 256 MB.
constexpr int64_t kMaxPixels = int64_t(1) << 26;  // 64 M pixels
constexpr int kMaxSide = 32768;

// The side checks come first, so the product is formed only from small values and cannot overflow.
bool SizeOk(int64_t W, int64_t H) { return W > 0 && H > 0 && W <= kMaxSide && H <= kMaxSide && W * H <= kMaxPixels; }

// Reads little-endian whatever the host's order or the pointer's alignment. The top byte is
// widened before its shift because 0x80 and above would not fit a signed int. Callers check the
// bounds.
uint32_t U32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (uint32_t(P[3]) << 24); }
uint16_t U16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
void Put32(std::string& S, uint32_t V) {
  for (int I = 0; I < 4; ++I) S += static_cast<char>((V >> (8 * I)) & 0xFF);
}
void Put16(std::string& S, uint16_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>(V >> 8);
}

cairo_surface_t* NewSurface(int W, int H) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  // Cairo reports failure through an error surface, not a null pointer, so the status is turned
  // into null here. The caller owns a surface that is returned.
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    return nullptr;
  }
  return S;
}

// Bits of a masked channel scaled to 8 bits.
uint8_t Channel(uint32_t V, uint32_t Mask) {
  // Without a set bit the search for the shift below would never stop.
  if (!Mask) return 0;
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  uint32_t M = Mask >> Shift;
  uint32_t X = (V & Mask) >> Shift;
  // Scales with rounding: for mask 0x7C00, M is 31, and a field of 16 gives (16 * 255 + 15) / 31 =
  // 132.
  return static_cast<uint8_t>(M == 255 ? X : (X * 255 + M / 2) / M);
}

}  // namespace

// Looks at leading bytes only, so a match does not mean that the rest decodes. An icon directory
// must also announce at least one entry, which DecodeIco relies on.
TSniffed Sniff(const void* Data, size_t Size) {
  auto* P = static_cast<const uint8_t*>(Data);
  if (!P) return sfUnknown;
  if (Size >= 8 && std::memcmp(P, "\x89PNG\r\n\x1a\n", 8) == 0) return sfPng;
  if (Size >= 2 && P[0] == 'B' && P[1] == 'M') return sfBmp;
  if (Size >= 6 && P[0] == 0 && P[1] == 0 && P[2] == 1 && P[3] == 0 && U16(P + 4) > 0) return sfIco;
  return sfUnknown;
}

cairo_surface_t* DecodePng(const void* Data, size_t Size) {
  png_image Img;
  std::memset(&Img, 0, sizeof Img);
  Img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Img, Data, Size)) return nullptr;
  if (!SizeOk(Img.width, Img.height)) {
    // A successful begin leaves libpng state attached to Img, so a return before the finishing
    // read has to free it.
    png_image_free(&Img);
    return nullptr;
  }
  Img.format = PNG_FORMAT_BGRA;  // the byte order of Cairo's native-endian ARGB words
  cairo_surface_t* S = NewSurface(Img.width, Img.height);
  if (!S) {
    png_image_free(&Img);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(S);
  unsigned char* D = cairo_image_surface_get_data(S);
  int Stride = cairo_image_surface_get_stride(S);
  if (!png_image_finish_read(&Img, nullptr, D, Stride, nullptr)) {
    png_image_free(&Img);
    cairo_surface_destroy(S);
    return nullptr;
  }
  for (unsigned Y = 0; Y < Img.height; ++Y) {
    uint8_t* Row = D + Y * Stride;
    for (unsigned X = 0; X < Img.width; ++X) {
      uint8_t* P = Row + 4 * X;
      // libpng delivers straight alpha as B, G, R, A bytes; each pixel is replaced in place by its
      // premultiplied native-endian word.
      uint32_t W = Premultiply(P[3], P[2], P[1], P[0]);
      std::memcpy(P, &W, 4);
    }
  }
  cairo_surface_mark_dirty(S);
  return S;
}

std::string EncodePng(cairo_surface_t* S, bool Alpha) {
  if (!S) return {};
  cairo_surface_flush(S);
  int W = cairo_image_surface_get_width(S), H = cairo_image_surface_get_height(S);
  int Stride = cairo_image_surface_get_stride(S);
  const unsigned char* D = cairo_image_surface_get_data(S);
  std::vector<uint8_t> Buf(static_cast<size_t>(W) * H * 4);
  for (int Y = 0; Y < H; ++Y) {
    const uint32_t* Row = reinterpret_cast<const uint32_t*>(D + Y * Stride);
    for (int X = 0; X < W; ++X) {
      uint8_t A, R, G, B;
      Unpremultiply(Row[X], A, R, G, B);
      uint8_t* P = &Buf[(static_cast<size_t>(Y) * W + X) * 4];
      P[0] = R;
      P[1] = G;
      P[2] = B;
      // Without Alpha the colour is still unpremultiplied and only the opacity is dropped: a
      // half-transparent red is written as solid red.
      P[3] = Alpha ? A : 255;
    }
  }
  png_image Img;
  std::memset(&Img, 0, sizeof Img);
  Img.version = PNG_IMAGE_VERSION;
  Img.width = W;
  Img.height = H;
  Img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t Len = 0;
  // The first call has no buffer and only reports the length needed; the second writes, and sets
  // Len to the bytes used. A row stride of 0 means tightly packed rows, as Buf has.
  if (!png_image_write_to_memory(&Img, nullptr, &Len, 0, Buf.data(), 0, nullptr)) return {};
  std::string Out(Len, '\0');
  if (!png_image_write_to_memory(&Img, Out.data(), &Len, 0, Buf.data(), 0, nullptr)) return {};
  Out.resize(Len);
  return Out;
}

namespace {

// A device-independent bitmap: header at P (Avail bytes from there), pixels at Bits (BitsAvail
// bytes). Icon DIBs have double height with the AND mask after the colour bits.
cairo_surface_t* DecodeDib(const uint8_t* P, size_t Avail, const uint8_t* Bits, size_t BitsAvail, bool Icon) {
  if (Avail < 12) return nullptr;
  uint32_t HeaderSize = U32(P);
  int64_t W, H;
  uint16_t BitCount;
  uint32_t Compression = 0, ClrUsed = 0;
  size_t PalEntry = 4;
  // The short header has 16-bit dimensions and three-byte palette entries, and its fields end at
  // byte 12, which the first check covers.
  if (HeaderSize == 12) {
    W = U16(P + 4);
    H = static_cast<int16_t>(U16(P + 6));
    BitCount = U16(P + 10);
    PalEntry = 3;
  } else if (HeaderSize >= 40 && HeaderSize <= Avail) {
    W = static_cast<int32_t>(U32(P + 4));
    H = static_cast<int32_t>(U32(P + 8));
    BitCount = U16(P + 14);
    Compression = U32(P + 16);
    ClrUsed = U32(P + 32);
  } else {
    return nullptr;
  }
  // A negative height marks rows stored top first. H is 64 bits wide, so negating even the lowest
  // 32-bit value is fine.
  bool TopDown = H < 0;
  if (TopDown) H = -H;
  // A 32 x 32 icon states a height of 64. Halving before SizeOk also gets a stated height of 1
  // rejected, as it becomes 0.
  if (Icon) H /= 2;
  if (!SizeOk(W, H)) return nullptr;
  // Red, green, blue, alpha. A zero alpha mask makes 32-bit pixels take their top byte as alpha.
  uint32_t Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  size_t PalOffset = HeaderSize;
  if (Compression == 3 /* bit fields */ || Compression == 6) {
    // Longer headers hold the masks themselves, from byte 40; after a shorter one they are 12
    // separate bytes, which push the palette back.
    if (HeaderSize >= 52 && HeaderSize <= Avail) {
      for (int I = 0; I < 3; ++I) Masks[I] = U32(P + 40 + 4 * I);
      if (HeaderSize >= 56) Masks[3] = U32(P + 52);
    } else if (Avail >= HeaderSize + 12) {
      for (int I = 0; I < 3; ++I) Masks[I] = U32(P + HeaderSize + 4 * I);
      PalOffset += 12;
    } else {
      return nullptr;
    }
  } else if (Compression != 0) {
    return nullptr;  // run-length and embedded formats are not read
  } else if (BitCount == 16) {
    Masks[0] = 0x7C00;
    Masks[1] = 0x03E0;
    Masks[2] = 0x001F;
  } else if (BitCount == 32 && HeaderSize >= 56 && HeaderSize <= Avail) {
    Masks[3] = U32(P + 52);
  }
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
    return nullptr;
  std::vector<uint32_t> Palette;
  if (BitCount <= 8) {
    // Zero colours used means a full palette, 16 entries for 4 bits. A shorter one is allowed, and
    // pixels that index past it become opaque black.
    size_t N = ClrUsed ? ClrUsed : (size_t(1) << BitCount);
    if (N > 256) return nullptr;
    if (PalOffset + N * PalEntry > Avail) return nullptr;
    for (size_t I = 0; I < N; ++I) {
      const uint8_t* E = P + PalOffset + I * PalEntry;
      Palette.push_back(0xFF000000u | (uint32_t(E[2]) << 16) | (uint32_t(E[1]) << 8) | E[0]);
    }
  }
  if (!Bits) {
    size_t Off = PalOffset + Palette.size() * PalEntry;
    if (Off > Avail) return nullptr;
    Bits = P + Off;
    BitsAvail = Avail - Off;
  }
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes.
  size_t RowBytes = ((static_cast<size_t>(W) * BitCount + 31) / 32) * 4;
  // The pixel loops read without further checks and depend on this one.
  if (RowBytes * static_cast<size_t>(H) > BitsAvail) return nullptr;
  size_t MaskRow = ((static_cast<size_t>(W) + 31) / 32) * 4;
  // A mask that does not fit in the data is ignored, leaving the icon opaque, rather than failing
  // the decode.
  bool HasMask = Icon && BitCount < 32 && RowBytes * H + MaskRow * H <= BitsAvail;
  cairo_surface_t* S = NewSurface(static_cast<int>(W), static_cast<int>(H));
  if (!S) return nullptr;
  TPixelAccess PA(S);
  bool AnyAlpha = false;
  for (int64_t Y = 0; Y < H; ++Y) {
    // Unless top-down, the first stored row is the bottom one, so Y = 0 reads row H - 1.
    const uint8_t* Src = Bits + RowBytes * static_cast<size_t>(TopDown ? Y : H - 1 - Y);
    uint32_t* Dst = PA.Row(static_cast<Integer>(Y));
    for (int64_t X = 0; X < W; ++X) {
      uint32_t Px = 0xFF000000u;
      switch (BitCount) {
        case 1:
        case 4:
        case 8: {
          size_t Bit = static_cast<size_t>(X) * BitCount;
          // The leftmost pixel sits in the highest bits: at 4 bits, X = 3 starts at bit 12, so
          // byte 1 is shifted by 8 - 4 - 4 = 0 and gives its low half.
          uint32_t Idx = (Src[Bit / 8] >> (8 - BitCount - Bit % 8)) & ((1u << BitCount) - 1);
          Px = Idx < Palette.size() ? Palette[Idx] : 0xFF000000u;
          break;
        }
        case 16: {
          uint32_t V = U16(Src + X * 2);
          Px = 0xFF000000u | (uint32_t(Channel(V, Masks[0])) << 16) | (uint32_t(Channel(V, Masks[1])) << 8) |
               Channel(V, Masks[2]);
          break;
        }
        case 24: Px = 0xFF000000u | (uint32_t(Src[X * 3 + 2]) << 16) | (uint32_t(Src[X * 3 + 1]) << 8) | Src[X * 3]; break;
        case 32: {
          uint32_t V = U32(Src + X * 4);
          uint8_t A = Masks[3] ? Channel(V, Masks[3]) : static_cast<uint8_t>(V >> 24);
          if (A) AnyAlpha = true;
          // Stored unpremultiplied for now, since whether alpha counts is known only after the
          // last row; the closing pass settles it.
          Px = (uint32_t(A) << 24) | (uint32_t(Channel(V, Masks[0])) << 16) | (uint32_t(Channel(V, Masks[1])) << 8) |
               Channel(V, Masks[2]);
          break;
        }
      }
      Dst[X] = Px;
    }
    if (HasMask) {
      const uint8_t* M = Bits + RowBytes * H + MaskRow * static_cast<size_t>(TopDown ? Y : H - 1 - Y);
      // A set mask bit means transparent, and 0 is the premultiplied form of that.
      for (int64_t X = 0; X < W; ++X)
        if ((M[X / 8] >> (7 - X % 8)) & 1) Dst[X] = 0;
    }
  }
  // 32-bit pixels: alpha counts only when some pixel uses it (plain RGB files leave it zero).
  if (BitCount == 32) {
    for (int64_t Y = 0; Y < H; ++Y) {
      uint32_t* Row = PA.Row(static_cast<Integer>(Y));
      for (int64_t X = 0; X < W; ++X) {
        uint32_t V = Row[X];
        Row[X] = AnyAlpha ? Premultiply(V >> 24, (V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF) : (V | 0xFF000000u);
      }
    }
  }
  return S;
}

}  // namespace

cairo_surface_t* DecodeBmp(const void* Data, size_t Size) {
  auto* P = static_cast<const uint8_t*>(Data);
  // 26 bytes are the 14-byte file header plus the smallest DIB header.
  if (Size < 26 || P[0] != 'B' || P[1] != 'M') return nullptr;
  uint32_t Off = U32(P + 10);
  if (Off < 14 || Off > Size) return nullptr;
  return DecodeDib(P + 14, Size - 14, P + Off, Size - Off, false);
}

// Picks one entry from the directory's stated sizes and decodes that alone; if it fails, no other
// entry is tried.
cairo_surface_t* DecodeIco(const void* Data, size_t Size) {
  auto* P = static_cast<const uint8_t*>(Data);
  if (Sniff(Data, Size) != sfIco) return nullptr;
  uint16_t N = U16(P + 4);
  if (6 + size_t(N) * 16 > Size) return nullptr;
  // The largest entry, then the deepest.
  int Best = -1;
  int BestArea = -1, BestDepth = -1;
  for (int I = 0; I < N; ++I) {
    const uint8_t* E = P + 6 + I * 16;
    // A size byte of 0 stands for 256, which does not fit in a byte.
    int W = E[0] ? E[0] : 256, H = E[1] ? E[1] : 256, Depth = U16(E + 6);
    // Strict comparisons keep the earliest of equal entries.
    if (W * H > BestArea || (W * H == BestArea && Depth > BestDepth)) {
      Best = I;
      BestArea = W * H;
      BestDepth = Depth;
    }
  }
  if (Best < 0) return nullptr;
  const uint8_t* E = P + 6 + Best * 16;
  uint32_t Len = U32(E + 8), Off = U32(E + 12);
  // Comparing with Size - Off avoids a sum of two 32-bit values that could wrap.
  if (Off > Size || Len > Size - Off) return nullptr;
  if (Sniff(P + Off, Len) == sfPng) return DecodePng(P + Off, Len);
  return DecodeDib(P + Off, Len, nullptr, 0, true);
}

std::string EncodeBmp(cairo_surface_t* S) {
  if (!S) return {};
  cairo_surface_flush(S);
  int W = cairo_image_surface_get_width(S), H = cairo_image_surface_get_height(S);
  int Stride = cairo_image_surface_get_stride(S);
  const unsigned char* D = cairo_image_surface_get_data(S);
  bool Alpha = false;
  // One pixel that is not fully opaque is enough to choose 32 bits; otherwise alpha is left out
  // and 24 bits are written.
  for (int Y = 0; Y < H && !Alpha; ++Y)
    for (int X = 0; X < W; ++X)
      if ((reinterpret_cast<const uint32_t*>(D + Y * Stride)[X] >> 24) != 255) {
        Alpha = true;
        break;
      }
  int Bpp = Alpha ? 32 : 24;
  uint32_t RowBytes = ((W * Bpp + 31) / 32) * 4;
  uint32_t ImageSize = RowBytes * H;
  std::string Out;
  Out += "BM";
  Put32(Out, 14 + 40 + ImageSize);
  Put32(Out, 0);
  Put32(Out, 14 + 40);
  Put32(Out, 40);
  Put32(Out, W);
  // A positive height promises bottom-up rows, so the loop below must run from the last row to the
  // first.
  Put32(Out, H);
  Put16(Out, 1);
  Put16(Out, static_cast<uint16_t>(Bpp));
  Put32(Out, 0);
  Put32(Out, ImageSize);
  Put32(Out, 3780);
  Put32(Out, 3780);
  Put32(Out, 0);
  Put32(Out, 0);
  for (int Y = H - 1; Y >= 0; --Y) {
    const uint32_t* Row = reinterpret_cast<const uint32_t*>(D + Y * Stride);
    // Marks the row's start for its padding: 3 pixels of 24 bits take 9 bytes and get 3 zeros to
    // reach RowBytes, 12.
    size_t Start = Out.size();
    for (int X = 0; X < W; ++X) {
      uint8_t A, R, G, B;
      Unpremultiply(Row[X], A, R, G, B);
      Out += static_cast<char>(B);
      Out += static_cast<char>(G);
      Out += static_cast<char>(R);
      if (Alpha) Out += static_cast<char>(A);
    }
    while (Out.size() - Start < RowBytes) Out += '\0';
  }
  return Out;
}

}  // namespace gfx
