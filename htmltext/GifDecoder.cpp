// GIF: header, logical screen, optional global colour table, then extensions and image
// descriptors; each image is LZW-coded in sub-blocks.
#include "htmltext/GifDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t MaxGifPixels = size_t(8192) * 8192;

// Reads the two parts of the bytes as one run.
class TReader {
 public:
  explicit TReader(const TGifBytes& B)
      : head_(B.Head), h_(B.Head ? B.HeadSize : 0), tail_(B.Tail), n_(h_ + (B.Tail ? B.TailSize : 0)) {}
  bool Has(size_t k) {
    if (pos_ + k <= n_) return true;
    short_ = true;
    return false;
  }
  uint8_t U8() {
    if (pos_ >= n_) {
      short_ = true;
      return 0;
    }
    const size_t p = pos_++;
    return p < h_ ? head_[p] : tail_[p - h_];
  }
  uint16_t U16() {
    uint16_t lo = U8();
    uint16_t hi = U8();
    return static_cast<uint16_t>(lo | (hi << 8));
  }
  void Skip(size_t k) {
    if (pos_ + k > n_) short_ = true;
    pos_ = (pos_ + k > n_) ? n_ : pos_ + k;
  }
  // Skips a chain of data sub-blocks up to and including its terminator.
  void SkipSubBlocks() {
    while (pos_ < n_) {
      uint8_t len = U8();
      ++hops_;
      if (len == 0) return;
      Skip(len);
    }
  }
  // Up to K bytes (fewer at the end) onto the end of V.
  void Append(std::vector<uint8_t>& V, size_t K) {
    const size_t take = std::min(K, n_ - pos_);
    for (size_t i = 0; i < take; ++i) V.push_back(U8());
    if (take < K) short_ = true;
  }
  void MarkShort() { short_ = true; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return n_; }
  void SetPos(size_t p) { pos_ = p > n_ ? n_ : p; }
  size_t Hops() const { return hops_; }
  // Whether the walk wanted bytes past the end: what it found then depends on what follows.
  bool Short() const { return short_; }

 private:
  const uint8_t* head_;
  size_t h_;
  const uint8_t* tail_;
  size_t n_;
  size_t pos_ = 0;
  size_t hops_ = 0;
  bool short_ = false;
};

uint32_t Opaque(const uint8_t* rgb) {
  return 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | uint32_t(rgb[2]);
}

}  // namespace

bool ReadGifFirstImage(const TGifBytes& Bytes, TGifStep Step, TGifImageInfo& Info, TDecodedImage* Out, size_t* Work) {
  Info = TGifImageInfo();
  if (Out) *Out = TDecodedImage();
  TReader r(Bytes);
  size_t decodedBytes = 0;
  // What the walk read and decoded, whichever way it ends.
  struct TCount {
    size_t* Work;
    TGifImageInfo& Info;
    const TReader& R;
    const size_t& Decoded;
    ~TCount() {
      Info.End = R.Pos();
      Info.Complete = !R.Short();
      if (Work) *Work += R.Hops() + Decoded;
    }
  } count{Work, Info, r, decodedBytes};
  const uint8_t magic[4] = {r.U8(), r.U8(), r.U8(), r.U8()};
  if (r.Size() < 13 || std::memcmp(magic, "GIF8", 4) != 0) return false;
  r.Skip(2);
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
    // Only a decode needs the colours: a measure of each frame of a long animation skips them.
    if (Step == gsDecode)
      for (int i = 0; i < globalCount * 3; ++i) globalTable[i] = r.U8();
    else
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
    Info.Descriptor = r.Pos() - 1;
    Info.Transparent = transparent;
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
      if (Step == gsDecode)
        for (int i = 0; i < tableCount * 3; ++i) localTable[i] = r.U8();
      else
        r.Skip(size_t(tableCount) * 3);
      table = localTable;
    }
    bool interlaced = (ipacked & 0x40) != 0;
    if (w <= 0 || h <= 0) return false;
    // A corrupt or hostile descriptor must not make us allocate gigabytes.
    if (size_t(w) * size_t(h) > MaxGifPixels) return false;
    if (Step == gsLocate) return true;
    int minCode = r.U8();
    if (minCode < 1 || minCode > 11) return false;

    // Gather the LZW data of the sub-blocks.
    std::vector<uint8_t> lzw;
    bool ended = false;
    while (r.Pos() < r.Size() && !ended) {
      uint8_t len = r.U8();
      if (len == 0) ended = true;
      else r.Append(lzw, len);
    }
    if (!ended) r.MarkShort();

    // The buffers grow with what the data decodes to, not with what the descriptor declares: a
    // few bytes may declare a frame of 8192 x 8192. A measure only counts what a decode keeps.
    const bool keep = Step == gsDecode;
    std::vector<uint8_t> indexes;
    size_t produced = 0;
    const size_t total = size_t(w) * size_t(h);
    auto emit = [&](uint8_t i) {
      if (keep) indexes.push_back(i);
      ++produced;
    };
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
    while (produced < total) {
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
        emit(uint8_t(code));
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
      while (sp > 0 && produced < total) emit(stack[--sp]);
      if (next < 4096) {
        prefix[next] = uint16_t(prev);
        suffix[next] = first;
        ++next;
        if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
      }
      prev = code;
    }
    decodedBytes = lzw.size();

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
    const size_t rowsDecoded = (produced + size_t(w) - 1) / size_t(w);
    int rows = 0;
    for (size_t k = 0; k < rowsDecoded; ++k) rows = std::max(rows, rowOf[k] + 1);
    if (rows == 0) rows = 1;
    Info.Width = w;
    Info.Height = rows;
    if (!keep || !Out) return true;
    Out->Width = w;
    Out->Height = rows;
    Out->Pixels.assign(size_t(w) * size_t(rows), 0u);
    for (size_t i = 0; i < indexes.size(); ++i) {
      int row = rowOf[i / size_t(w)];
      int col = int(i % size_t(w));
      int idx = indexes[i];
      if (idx == transparent || idx >= tableCount) continue;
      Out->Pixels[size_t(row) * size_t(w) + size_t(col)] = Opaque(table + idx * 3);
    }
    return true;
  }
  return false;
}

bool DecodeGifFirstImage(const uint8_t* Data, size_t Size, TDecodedImage& Out) {
  TGifImageInfo info;
  return ReadGifFirstImage(TGifBytes{Data, Data ? Size : 0, nullptr, 0}, gsDecode, info, &Out);
}
