// TAdvImage: a graphic that keeps the encoded bytes of an image file exactly as loaded and
// always draws the whole picture stretched into the rectangle it is given.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"

class TAdvImage : public TGraphic {
 public:
  TAdvImage() = default;
  ~TAdvImage() override = default;
  std::string ClassName() const override { return "TAdvImage"; }

  // Only another non-empty TAdvImage is copied; nil empties the image; anything else (an
  // empty TAdvImage too) changes nothing.
  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override { return EmptyFlag; }
  // The decoded size in pixels at 96 pixels per inch; 0 without a decoded picture.
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override { return ImageData; }

  // Any failure (a missing file, one past MaxPictureFileBytes, bytes that are no picture) leaves the
  // image empty, and GetLoadError says why.
  void LoadFromFile(const std::string& FileName);
  const std::string& GetLoadError() const { return LoadError_; }
  // The whole stream from its start (null: nothing); failures propagate.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // Form data: as LoadFromStream without OnChange; WriteData writes the bytes unchanged.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream) const { SaveToStream(Stream); }
  void CreateOlePicture();

  std::string ImageData;
  bool EmptyFlag = true;
  Integer PixelsPerInchX = 96;
  Integer PixelsPerInchY = 96;

 private:
  void Load(const std::string& Bytes, bool Notify);
  std::unique_ptr<TGraphic> Picture_;
  std::string LoadError_;
};
