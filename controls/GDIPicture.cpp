/*
 * Keeps an image as encoded bytes and decodes a fresh TGPImage from them for each draw or measure.
 * A successful load replaces Bytes_ and clears Empty_; that flag can hide bytes that are still
 * held. Width_ and Height_ are only a cache filled by decoding, so a new load leaves the previous
 * size in place until a decode refreshes it.
 */
#include "controls/GDIPicture.h"

#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/graphics/GdiPlus.h"

TGDIPPicture::TGDIPPicture() = default;
TGDIPPicture::~TGDIPPicture() = default;

void TGDIPPicture::Assign(TPersistent* Source) {
  Empty_ = true;
  if (!Source) {
    Bytes_.Clear();
    Changed();
    if (OnClear) OnClear(this);
    return;
  }
  if (auto* Src = dynamic_cast<TGDIPPicture*>(Source)) {
    if (Src == this) {
      // Empty_ was set at the top, so self-assignment works it out again from the byte count;
      // otherwise the picture would hide its own image.
      Empty_ = Bytes_.GetSize() == 0;
      return;
    }
    std::string Copy = Src->Bytes_.DataString();
    Bytes_.Clear();
    Bytes_.WriteBuffer(Copy.data(), static_cast<Int64>(Copy.size()));
    Empty_ = false;
    Changed();
  }
  // Other classes: the old bytes stay but are no longer drawn, measured or written.
}

void TGDIPPicture::ReplaceBytes(TStream* Stream) {
  Stream->SetPosition(0);
  // The rest is read in full before Bytes_ is cleared, so a read that raises leaves the old bytes
  // intact.
  std::string All = Stream->ReadRest();
  Bytes_.Clear();
  Bytes_.WriteBuffer(All.data(), static_cast<Int64>(All.size()));
  Bytes_.SetPosition(0);
}

void TGDIPPicture::ReadData(TStream* Stream) {
  if (!Stream) return;
  ReplaceBytes(Stream);
  Empty_ = false;
}

void TGDIPPicture::WriteData(TStream* Stream) const {
  if (!Stream) return;
  const std::string& B = Bytes_.DataString();
  Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

void TGDIPPicture::SaveToStream(TStream* Stream) const { WriteData(Stream); }

void TGDIPPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  ReplaceBytes(Stream);
  Empty_ = false;
  Changed();
}

void TGDIPPicture::LoadFromMemory(const void* Data, size_t Size) {
  Bytes_.Clear();
  Bytes_.WriteBuffer(Data, static_cast<Int64>(Size));
  Bytes_.SetPosition(0);
  Empty_ = false;
  Changed();
}

void TGDIPPicture::LoadFromFile(const std::string& FileName) {
  try {
    TStringStream File(ReadFileBytes(FileName, MaxGraphicFileBytes, "an image file"));
    ReplaceBytes(&File);
  } catch (const Exception&) {
    // The old bytes are still in Bytes_ when the read fails; this flag alone stops them from being
    // drawn.
    Empty_ = true;
    return;
  }
  Empty_ = false;
  if (OnClear) OnClear(this);
  Changed();
}

bool TGDIPPicture::MeasureImage() {
  if (Empty_ || Bytes_.GetSize() == 0) return false;
  const std::string& B = Bytes_.DataString();
  TGPImage Image(B.data(), B.size());
  if (Image.GetLastStatus() == Ok) {
    Width_ = Image.GetWidth();
    Height_ = Image.GetHeight();
  } else {
    // Undecodable bytes measure 0 by 0 and still return true: the result says that bytes were
    // there, not that they decoded.
    Width_ = 0;
    Height_ = 0;
  }
  return true;
}

void TGDIPPicture::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty_ || Bytes_.GetSize() == 0 || !Canvas) return;
  const std::string& B = Bytes_.DataString();
  TGPImage Image(B.data(), B.size());
  if (Image.GetLastStatus() != Ok) return;
  if (Image.GetRawFormat() == ImageFormatBMP) {
    TBitmap Bmp;
    try {
      Bmp.LoadFromMemory(B.data(), B.size());
    } catch (const Exception&) {
      return;
    }
    Bmp.SetTransparent(true);
    Canvas->Draw(Rect.Left, Rect.Top, &Bmp);
    return;
  }
  Width_ = Image.GetWidth();
  Height_ = Image.GetHeight();
  TGPGraphics G(Canvas);
  // DrawImage takes a width and height, not a right and bottom edge: a Rect of 10, 20, 110, 70
  // draws at 10, 20 in a size of 100 by 50.
  G.DrawImage(&Image, static_cast<float>(Rect.Left), static_cast<float>(Rect.Top),
              static_cast<float>(Rect.Right - Rect.Left), static_cast<float>(Rect.Bottom - Rect.Top));
}
