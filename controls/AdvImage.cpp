/*
 * Keeps a picture as its encoded bytes and the graphic decoded from them; a load replaces both,
 * and a copy decodes the source's bytes again, so two images share no decoded object.
 */
#include "controls/AdvImage.h"

TAdvImage::TAdvImage() = default;
TAdvImage::~TAdvImage() = default;

void TAdvImage::Assign(TPersistent* Source) {
  if (!Source) {
    Bytes_.clear();
    Decoded_.reset();
    Changed();
    return;
  }
  auto* Src = dynamic_cast<TAdvImage*>(Source);
  if (Src == this) return;
  if (Src && !Src->GetEmpty()) {
    std::string Copy = Src->Bytes_;
    LoadFromMemory(Copy.data(), Copy.size());
    return;
  }
  Decoded_.reset();
}

void TAdvImage::LoadFromMemory(const void* Data, size_t Size) {
  // Decoding comes first, so bytes are stored only once they have proved readable.
  std::unique_ptr<TGraphic> G = DecodeGraphic(Data, Size);
  if (!G) {
    Bytes_.clear();
    Decoded_.reset();
    throw EInvalidGraphic("Unsupported image format");
  }
  Bytes_.assign(static_cast<const char*>(Data), Size);
  Decoded_ = std::move(G);
  Changed();
}

void TAdvImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Decoded_ && Canvas) Canvas->StretchDraw(Rect, Decoded_.get());
}
