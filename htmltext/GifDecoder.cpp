// GIF: header, logical screen, optional global colour table, then extensions and image
// descriptors; each image is LZW-coded in sub-blocks.
#include "htmltext/GifDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t MaxGifPixels = size_t(8192) * 8192;

class TReader {
 public:
  TReader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Has(size_t k) const { return pos_ + k <= n_; }
  uint8_t U8() { return pos_ < n_ ? d_[pos_++] : 0; }
  uint16_t U16() {
    uint16_t lo = U8();
    uint16_t hi = U8();
    return static_cast<uint16_t>(lo | (hi << 8));
  }
  void Skip(size_t k) { pos_ = (pos_ + k > n_) ? n_ : pos_ + k; }
  // Skips a chain of data sub-blocks up to and including its terminator.
  void SkipSubBlocks() {
    while (pos_ < n_) {
      uint8_t len = U8();
      if (len == 0) return;
      Skip(len);
    }
  }
  const uint8_t* Data() const { return d_; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return n_; }
  void SetPos(size_t p) { pos_ = p > n_ ? n_ : p; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t pos_ = 0;
};

uint32_t Opaque(const uint8_t* rgb) {
  return 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | uint32_t(rgb[2]);
}

}  // namespace

bool DecodeGifFirstImage(const uint8_t* Data, size_t Size, TDecodedImage& Out) {
  Out = TDecodedImage();
  if (!Data || Size < 13 || std::memcmp(Data, "GIF8", 4) != 0) return false;
  TReader r(Data, Size);
  r.Skip(6);
  r.U16();  // logical screen width
  r.U16();  // logical screen height
  uint8_t packed = r.U8();
  r.U8();  // background colour index
  r.U8();  // aspect ratio
  uint8_t globalTable[256 * 3] = {};
  int globalCount = 0;
  if (packed & 0x80) {
    globalCount = 1 << ((packed & 7) + 1);
    if (!r.Has(size_t(globalCount) * 3)) return false;
    std::memcpy(globalTable, r.Data() + r.Pos(), size_t(globalCount) * 3);
    r.Skip(size_t(globalCount) * 3);
  }
  int transparent = -1;
  while (r.Pos() < r.Size()) {
    uint8_t block = r.U8();
    if (block == 0x3B) return false;  // trailer before any image
    if (block == 0x21) {
      uint8_t label = r.U8();
      if (label == 0xF9 && r.Has(6)) {
        uint8_t len = r.U8();
        size_t start = r.Pos();
        uint8_t gpacked = r.U8();
        r.U16();  // delay
        uint8_t index = r.U8();
        transparent = (gpacked & 1) ? index : -1;
        r.SetPos(start + len);
        r.SkipSubBlocks();
      } else {
        r.SkipSubBlocks();
      }
      continue;
    }
    if (block != 0x2C) return false;
    if (!r.Has(9)) return false;
    r.U16();  // left
    r.U16();  // top
    int w = r.U16();
    int h = r.U16();
    uint8_t ipacked = r.U8();
    uint8_t localTable[256 * 3] = {};
    const uint8_t* table = globalTable;
    int tableCount = globalCount;
    if (ipacked & 0x80) {
      tableCount = 1 << ((ipacked & 7) + 1);
      if (!r.Has(size_t(tableCount) * 3)) return false;
      std::memcpy(localTable, r.Data() + r.Pos(), size_t(tableCount) * 3);
      r.Skip(size_t(tableCount) * 3);
      table = localTable;
    }
    bool interlaced = (ipacked & 0x40) != 0;
    if (w <= 0 || h <= 0) return false;
    // A corrupt or hostile descriptor must not make us allocate gigabytes.
    if (size_t(w) * size_t(h) > MaxGifPixels) return false;
    int minCode = r.U8();
    if (minCode < 1 || minCode > 11) return false;

    // Gather the LZW data of the sub-blocks.
    std::vector<uint8_t> lzw;
    while (r.Pos() < r.Size()) {
      uint8_t len = r.U8();
      if (len == 0) break;
      size_t take = r.Has(len) ? len : r.Size() - r.Pos();
      lzw.insert(lzw.end(), r.Data() + r.Pos(), r.Data() + r.Pos() + take);
      r.Skip(len);
    }

    // The buffers grow with what the data decodes to, not with what the descriptor declares: a
    // few bytes may declare a frame of 8192 x 8192.
    std::vector<uint8_t> indexes;
    const size_t total = size_t(w) * size_t(h);
    // LZW dictionary as prefix/suffix chains.
    uint16_t prefix[4096];
    uint8_t suffix[4096];
    uint8_t stack[4097];
    const int clear = 1 << minCode;
    const int eoi = clear + 1;
    int codeSize = minCode + 1;
    int next = clear + 2;
    int prev = -1;
    uint8_t first = 0;
    for (int i = 0; i < clear; ++i) { prefix[i] = 0; suffix[i] = uint8_t(i); }
    uint32_t bits = 0;
    int nbits = 0;
    size_t bp = 0;
    while (indexes.size() < total) {
      while (nbits < codeSize && bp < lzw.size()) {
        bits |= uint32_t(lzw[bp++]) << nbits;
        nbits += 8;
      }
      if (nbits < codeSize) break;
      int code = int(bits & ((1u << codeSize) - 1));
      bits >>= codeSize;
      nbits -= codeSize;
      if (code == clear) {
        codeSize = minCode + 1;
        next = clear + 2;
        prev = -1;
        continue;
      }
      if (code == eoi) break;
      int sp = 0;
      int cur = code;
      if (prev < 0) {
        if (code >= clear) break;  // corrupt: first code must be a literal
        indexes.push_back(uint8_t(code));
        first = uint8_t(code);
        prev = code;
        continue;
      }
      if (code > next || (code >= clear && code < clear + 2)) break;  // corrupt stream
      if (code == next) {
        stack[sp++] = first;
        cur = prev;
      }
      while (cur >= clear && sp < 4096) {
        stack[sp++] = suffix[cur];
        cur = prefix[cur];
      }
      stack[sp++] = uint8_t(cur);
      first = uint8_t(cur);
      while (sp > 0 && indexes.size() < total) indexes.push_back(stack[--sp]);
      if (next < 4096) {
        prefix[next] = uint16_t(prev);
        suffix[next] = first;
        ++next;
        if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
      }
      prev = code;
    }

    // Interlaced images store rows in four passes.
    std::vector<int> rowOf(static_cast<size_t>(h));
    if (interlaced) {
      int k = 0;
      static const int starts[4] = {0, 4, 2, 1};
      static const int steps[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < h; y += steps[pass]) rowOf[size_t(k++)] = y;
    } else {
      for (int y = 0; y < h; ++y) rowOf[size_t(y)] = y;
    }
    // The image ends below the last row the data reached: rows the data never reached would
    // only be clear, and they are what a hostile descriptor asks memory for.
    const size_t rowsDecoded = (indexes.size() + size_t(w) - 1) / size_t(w);
    int rows = 0;
    for (size_t k = 0; k < rowsDecoded; ++k) rows = std::max(rows, rowOf[k] + 1);
    if (rows == 0) rows = 1;
    Out.Width = w;
    Out.Height = rows;
    Out.Pixels.assign(size_t(w) * size_t(rows), 0u);
    for (size_t i = 0; i < indexes.size(); ++i) {
      int row = rowOf[i / size_t(w)];
      int col = int(i % size_t(w));
      int idx = indexes[i];
      if (idx == transparent || idx >= tableCount) continue;
      Out.Pixels[size_t(row) * size_t(w) + size_t(col)] = Opaque(table + idx * 3);
    }
    return true;
  }
  return false;
}
