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

// GIF bytes read as one run made of two parts: an animation's frame is shown from the bytes before
// its first frame followed by the bytes from the shown frame on.
struct TGifBytes {
  const uint8_t* Head = nullptr;
  size_t HeadSize = 0;
  const uint8_t* Tail = nullptr;
  size_t TailSize = 0;
};

// How far ReadGifFirstImage goes: to the first image's descriptor, through its data (the size it
// decodes to, no pixels kept), or to its pixels.
enum TGifStep { gsLocate, gsMeasure, gsDecode };

// The first image of the bytes: where its descriptor lies (an offset in the run) and where the walk
// stopped, the transparent
// colour index in force for it (-1: none), and, once measured or decoded, its decoded size.
struct TGifImageInfo {
  size_t Descriptor = 0;
  size_t End = 0;         // where the walk stopped: what it read lies before it
  bool Complete = false;  // the walk never wanted a byte past the end of the bytes
  int Transparent = -1;
  int Width = 0;
  int Height = 0;
};

// Walks the bytes to their first image, as far as Step says; Out (gsDecode only) takes its pixels.
// Every step takes the same walk and the same data, so a measure is what a decode holds. Work, when
// given, grows by the bytes walked and decoded. False for bytes that are not a decodable GIF.
bool ReadGifFirstImage(const TGifBytes& Bytes, TGifStep Step, TGifImageInfo& Info, TDecodedImage* Out = nullptr,
                       size_t* Work = nullptr);

// Decodes the first image of the bytes into an image of that image's own width (its
// descriptor's) and of its height down to the last row the image data reaches. A transparent
// colour index of a graphic control extension before it gives clear pixels. Returns false for
// bytes that are not a decodable GIF; truncated image data keeps what was decoded and leaves the
// rest of the rows it reached clear.
bool DecodeGifFirstImage(const uint8_t* Data, size_t Size, TDecodedImage& Out);
