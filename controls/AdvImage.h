// TAdvImage: the background picture of panels. It keeps the encoded bytes it was loaded from
// and the picture decoded from them (PNG, BMP or ICO).
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"

class TAdvImage : public TGraphic {
 public:
  TAdvImage();
  ~TAdvImage() override;
  std::string ClassName() const override { return "TAdvImage"; }
  // From nil: emptied, OnChange. From a non-empty TAdvImage: its bytes, decoded again, OnChange.
  // From an empty picture or another class: only marked empty.
  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override { return !Decoded_; }
  Integer GetWidth() const override { return Decoded_ ? Decoded_->GetWidth() : 0; }
  Integer GetHeight() const override { return Decoded_ ? Decoded_->GetHeight() : 0; }
  // Raises EInvalidGraphic for bytes that are no picture (the image stays empty).
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override { return Bytes_; }
  void Draw(TCanvas* Canvas, const TRect& Rect) override;

 private:
  std::string Bytes_;
  std::unique_ptr<TGraphic> Decoded_;
};
