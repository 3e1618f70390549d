#include "htmltext/AdvImage.h"

#include "htmltext/PictureContainer.h"
#include "platform/core/SysUtils.h"

void TAdvImage::CreateOlePicture() {
  Picture_.reset();
  std::unique_ptr<TGraphic> g = DecodeGraphic(ImageData.data(), ImageData.size());
  if (!g) throw Exception("Could not load image. Invalid format");
  if (g->GetEmpty()) throw Exception("Could not load image");
  Picture_ = std::move(g);
}

Integer TAdvImage::GetWidth() const { return Picture_ ? Picture_->GetWidth() * PixelsPerInchX / 96 : 0; }

Integer TAdvImage::GetHeight() const { return Picture_ ? Picture_->GetHeight() * PixelsPerInchY / 96 : 0; }

void TAdvImage::Load(const std::string& Bytes, bool Notify) {
  ImageData = Bytes;
  EmptyFlag = false;
  try {
    CreateOlePicture();
  } catch (...) {
    // Bytes that cannot be shown make an empty image, not one that claims a picture.
    EmptyFlag = true;
    throw;
  }
  if (Notify) Changed();
}

void TAdvImage::LoadFromMemory(const void* Data, size_t Size) {
  if (!Data && Size > 0) return;
  Load(std::string(static_cast<const char*>(Data), Size), true);
}

void TAdvImage::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  Stream->SetPosition(0);
  Load(Stream->ReadRest(), true);
}

void TAdvImage::ReadData(TStream* Stream) {
  if (!Stream) return;
  Stream->SetPosition(0);
  Load(Stream->ReadRest(), false);
}

void TAdvImage::SaveToStream(TStream* Stream) const {
  if (Stream) Stream->WriteString(ImageData);
}

void TAdvImage::LoadFromFile(const std::string& FileName) {
  LoadError_.clear();
  try {
    // Counted as read, within the picture limit: a link to a file in /proc never ends.
    Load(ReadFileBytes(FileName, MaxPictureFileBytes, "a picture file"), true);
  } catch (const std::exception& E) {
    LoadError_ = E.what();
    EmptyFlag = true;
  } catch (...) {
    EmptyFlag = true;
  }
}

void TAdvImage::Assign(TPersistent* Source) {
  // Itself as the source (a background set to its own value): it already holds the picture.
  if (Source == this) return;
  EmptyFlag = true;
  Picture_.reset();
  if (!Source) {
    ImageData.clear();
    Changed();
    return;
  }
  auto* src = dynamic_cast<TAdvImage*>(Source);
  if (!src || src->GetEmpty()) return;
  ImageData = src->ImageData;
  EmptyFlag = false;
  CreateOlePicture();
  Changed();
}

void TAdvImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (EmptyFlag || !Picture_ || !Canvas) return;
  Picture_->Draw(Canvas, Rect);
}
