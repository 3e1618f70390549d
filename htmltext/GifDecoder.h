// A small decoder for the first image of a GIF byte stream, so mini-HTML pictures need no
// external GIF library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TDecodedImage {
  int Width = 0;
  int Height = 0;
  // Premultiplied ARGB32 in native byte order, row after row (what Cairo's image surfaces take).
  std::vector<uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Decodes the first image of the bytes into an image of that image's own width (its
// descriptor's) and of its height down to the last row the image data reaches. A transparent
// colour index of a graphic control extension before it gives clear pixels. Returns false for
// bytes that are not a decodable GIF; truncated image data keeps what was decoded and leaves the
// rest of the rows it reached clear.
bool DecodeGifFirstImage(const uint8_t* Data, size_t Size, TDecodedImage& Out);
