// TGDIPPicture: a graphic that keeps an image file's encoded bytes as they were loaded and
// decodes them only to draw or measure, so it streams them back unchanged (PNG alpha kept).
#pragma once

#include <string>

#include "platform/graphics/Graphics.h"

class TGDIPPicture : public TGraphic {
 public:
  TGDIPPicture();
  ~TGDIPPicture() override;
  std::string ClassName() const override { return "TGDIPPicture"; }

  // From nil: emptied, OnChange then OnClear. From a TGDIPPicture: its bytes, OnChange. Anything
  // else only marks the picture empty.
  void Assign(TPersistent* Source) override;
  // A BMP is drawn unscaled at the top-left with its bottom-left colour transparent; any other
  // format is scaled into Rect. Bytes that do not decode draw nothing.
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  bool GetEmpty() const override { return Empty_; }
  // The size found by the last draw or measure (0 before).
  Integer GetWidth() const override { return Width_; }
  Integer GetHeight() const override { return Height_; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  // Form data ("Data"): replaces the bytes without an event / writes them all.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream) const;
  // Never raises: a file that cannot be read leaves the picture empty without an event.
  void LoadFromFile(const std::string& FileName);
  // The whole stream from its start; OnChange.
  void LoadFromStream(TStream* Stream);
  // All bytes, also while the picture is marked empty.
  void SaveToStream(TStream* Stream) const;
  void LoadFromClipboardFormat() {}
  void SaveToClipboardFormat() const {}
  // Decodes to learn the size; false (cache untouched) when empty or without bytes.
  bool MeasureImage();

  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override { return Bytes_.DataString(); }
  const std::string& GetBytes() const { return Bytes_.DataString(); }

  TNotifyEvent OnClear;

 private:
  void ReplaceBytes(TStream* Stream);
  TMemoryStream Bytes_;
  bool Empty_ = true;
  Integer Width_ = 0;
  Integer Height_ = 0;
};
