#include "htmltext/PictureContainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "htmltext/GifDecoder.h"
#include "platform/core/Resources.h"

namespace {

uint16_t U16At(const std::string& d, size_t p) {
  if (p + 1 >= d.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(d[p]) | (static_cast<uint8_t>(d[p + 1]) << 8));
}

// A graphic control extension of block size 4 followed by an image descriptor; it counts only
// when p + 9 lies inside the bytes.
bool FrameSignatureAt(const std::string& d, size_t p) {
  return p + 9 < d.size() && static_cast<uint8_t>(d[p]) == 0x21 && static_cast<uint8_t>(d[p + 1]) == 0xF9 &&
         static_cast<uint8_t>(d[p + 2]) == 0x04 && static_cast<uint8_t>(d[p + 8]) == 0x2C;
}

std::unique_ptr<TGraphic> BitmapOf(const TDecodedImage& img) {
  auto bmp = std::make_unique<TBitmap>(img.Width, img.Height);
  bmp->SetPixelFormat(pf32bit);
  bmp->SetAlphaFormat(afPremultiplied);
  for (int y = 0; y < img.Height; ++y) {
    uint32_t* row = bmp->ScanLine(y);
    if (row) std::memcpy(row, img.Pixels.data() + size_t(y) * size_t(img.Width), size_t(img.Width) * 4);
  }
  bmp->PixelsChanged();
  return bmp;
}

// The bytes a GIF frame is shown from: those before the first frame, then those from the shown
// frame's signature on (the decoder shows the first image it meets).
TGifBytes FrameBytes(const std::string& d, size_t FirstFrame, size_t Shown) {
  const auto* b = reinterpret_cast<const uint8_t*>(d.data());
  FirstFrame = std::min(FirstFrame, d.size());
  Shown = std::min(Shown, d.size());
  return TGifBytes{b, FirstFrame, b + Shown, d.size() - Shown};
}

std::unique_ptr<TGraphic> DecodeGif(const TGifBytes& bytes) {
  TDecodedImage img;
  TGifImageInfo info;
  if (!ReadGifFirstImage(bytes, gsDecode, info, &img)) return nullptr;
  return BitmapOf(img);
}

std::unique_ptr<TGraphic> DecodeBytes(const std::string& bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0)
    return DecodeGif(FrameBytes(bytes, bytes.size(), bytes.size()));
  return DecodeGraphic(bytes.data(), bytes.size());
}

size_t FirstFrameOf(const std::string& d) {
  for (size_t p = 0; p < d.size(); ++p)
    if (FrameSignatureAt(d, p)) return p;
  return d.size();
}

}  // namespace

bool ReadPictureFile(const std::string& FileName, std::string& Bytes) {
  // A device or pipe named in markup is refused unopened (it must not block the drawing), and the
  // bytes are counted as read: some files state 0 and never end.
  std::string Reason;
  return ReadWholeFile(FileName, Bytes, Reason, MaxPictureFileBytes, "a picture file");
}

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

Integer THTMLPicture::GetWidth() const {
  if (!Ole_) return 0;
  return Ole_->GetWidth() * PixelsPerInchX / 96;
}

Integer THTMLPicture::GetHeight() const {
  if (!Ole_) return 0;
  return Ole_->GetHeight() * PixelsPerInchY / 96;
}

bool THTMLPicture::IsGif() const {
  return ImageData.size() >= 5 && std::memcmp(ImageData.data(), "GIF8", 4) == 0;
}

void THTMLPicture::CreateOlePicture() {
  FrameLeft = FrameTop = 0;
  ScreenWidth = ScreenHeight = 0;
  const Integer count = IsGif() ? FrameCount() : 0;
  // A frame decoded before is shown again as it was: an animation steps through its frames on
  // every cycle.
  const bool kept = count > 0 && Frame_ >= 1 && Frame_ <= count;
  if (count > 0) {
    ScreenWidth = U16At(ImageData, 6);
    ScreenHeight = U16At(ImageData, 8);
    // The bytes before the first frame, then everything from the signature of the shown frame
    // on: the decoder shows the first image it meets.
    int m = 1;
    size_t firstFrame = ImageData.size(), shownFrame = ImageData.size();
    for (size_t p = 0; p < ImageData.size(); ++p) {
      if (!FrameSignatureAt(ImageData, p)) continue;
      if (m == 1) firstFrame = p;
      if (m == Frame_) {
        shownFrame = p;
        FrameLeft = U16At(ImageData, p + 9);
        FrameTop = U16At(ImageData, p + 11);
        FrameWidth = U16At(ImageData, p + 13);
        FrameHeight = U16At(ImageData, p + 15);
      }
      ++m;
    }
    if (kept) {
      // An animation's frames are drawn on its logical screen: one larger than the screen is
      // refused rather than decoded (a few bytes can state a frame of 8192 x 8192).
      if (count > 1 && (FrameWidth > ScreenWidth || FrameHeight > ScreenHeight)) {
        ReleasePicture();
        throw Exception("Could not load image. Invalid format");
      }
      if (Frames_.size() != size_t(count)) Frames_.assign(size_t(count), nullptr);
      if (const std::shared_ptr<TGraphic>& f = Frames_[size_t(Frame_ - 1)]) {
        Ole_ = f;
        return;
      }
    }
    if (kept && HeadShared(firstFrame)) {
      // Every frame shows the image before the first one: it is decoded once and shared.
      if (!HeadFrame_) {
        ReleasePicture();
        HeadFrame_ = DecodeGif(FrameBytes(ImageData, firstFrame, ImageData.size()));
        if (!HeadFrame_) throw Exception("Could not load image. Invalid format");
      }
      Ole_ = HeadFrame_;
      Frames_[size_t(Frame_ - 1)] = Ole_;
      return;
    }
    ReleasePicture();
    std::shared_ptr<TGraphic> g = DecodeGif(FrameBytes(ImageData, firstFrame, Frame_ < 1 ? firstFrame : shownFrame));
    if (!g) throw Exception("Could not load image. Invalid format");
    Ole_ = std::move(g);
    if (kept) Frames_[size_t(Frame_ - 1)] = Ole_;
    return;
  }
  ReleasePicture();
  std::shared_ptr<TGraphic> g = DecodeBytes(ImageData);
  if (!g) throw Exception("Could not load image. Invalid format");
  Ole_ = std::move(g);
}

bool THTMLPicture::HeadShared(size_t FirstFrame) {
  if (HeadShared_ < 0) {
    // The walk of the bytes before the first frame alone meets an image whose data ends there:
    // whatever follows, each frame's walk meets that same image first.
    TGifImageInfo info;
    const TGifBytes head = FrameBytes(ImageData, FirstFrame, ImageData.size());
    HeadShared_ = ReadGifFirstImage(head, gsMeasure, info) && info.Complete ? 1 : 0;
  }
  return HeadShared_ == 1;
}

size_t THTMLPicture::DecodedBytes(size_t Limit) {
  size_t n = 0;
  if (IsGif() && FrameCount() > 1) {
    // What decoding every frame holds, measured by the decoder's own walk of each frame's bytes
    // (an image before the frames, or one the signatures do not show, weighs as it decodes). A
    // frame larger than the screen is refused, never decoded: it takes nothing. Walking the
    // frames of a hostile file may cost more than its bytes are worth: past a bound it is not
    // weighed but refused.
    const size_t sw = U16At(ImageData, 6), sh = U16At(ImageData, 8);
    const size_t firstFrame = FirstFrameOf(ImageData);
    const size_t workBound = 8 * ImageData.size() + (size_t(1) << 20);
    const bool shared = HeadShared(firstFrame);
    size_t work = 0;
    for (size_t p = firstFrame; p < ImageData.size(); ++p) {
      if (!FrameSignatureAt(ImageData, p)) continue;
      const size_t w = U16At(ImageData, p + 13), h = U16At(ImageData, p + 15);
      if (w > sw || h > sh) continue;
      TGifImageInfo info;
      if (ReadGifFirstImage(FrameBytes(ImageData, firstFrame, shared ? ImageData.size() : p), gsMeasure, info, nullptr,
                            &work))
        n += size_t(info.Width) * size_t(info.Height) * 4;
      if (shared || n > Limit) break;
      if (work > workBound) return Unweighable;
    }
    return n;
  }
  if (Ole_) n = size_t(std::max(0, Ole_->GetWidth())) * size_t(std::max(0, Ole_->GetHeight())) * 4;
  return n;
}

void THTMLPicture::LoadFromMemory(const void* Data, size_t Size) {
  if (!Data && Size > 0) return;
  ImageData.assign(static_cast<const char*>(Data), Size);
  ClearFrames();
  EmptyFlag = false;
  try {
    CreateOlePicture();
  } catch (...) {
    // A failed load leaves nothing of an earlier picture behind.
    EmptyFlag = true;
    ReleasePicture();
    throw;
  }
  Changed();
}

void THTMLPicture::ReadData(const std::string& Bytes) {
  ImageData = Bytes;
  ClearFrames();
  EmptyFlag = false;
  try {
    CreateOlePicture();
  } catch (...) {
    EmptyFlag = true;
    ReleasePicture();
    throw;
  }
}

void THTMLPicture::LoadFromFile(const std::string& FileName) {
  try {
    std::string bytes;
    if (!ReadPictureFile(FileName, bytes)) throw EFOpenError("Cannot open file \"" + FileName + "\"");
    LoadFromMemory(bytes.data(), bytes.size());
  } catch (...) {
    EmptyFlag = true;
    ReleasePicture();
  }
}

void THTMLPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  Stream->SetPosition(0);
  std::string bytes = Stream->ReadRest();
  LoadFromMemory(bytes.data(), bytes.size());
}

void THTMLPicture::SaveToStream(TStream* Stream) const {
  if (Stream) Stream->WriteString(ImageData);
}

void THTMLPicture::ReadData(TStream* Stream) {
  if (!Stream) return;
  Stream->SetPosition(0);
  ReadData(Stream->ReadRest());
}

void THTMLPicture::LoadFromResource(const std::string& Name) {
  const TEmbeddedResource* r = FindResource(Name, "RCDATA");
  if (!r) return;
  LoadFromMemory(r->Data, r->Size);
}

void THTMLPicture::LoadFromAddress(const std::string& Address) {
  std::string upper = Address;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  if (upper.rfind("RES://", 0) == 0) {
    SetAddress(Address);
    std::string name = Address.substr(6);
    if (!name.empty()) LoadFromResource(name);
  } else if (upper.rfind("FILE://", 0) == 0) {
    SetAddress(Address);
    std::string path = Address.substr(7);
    if (!path.empty()) LoadFromFile(path);
  } else if (!LoadInBackground) {
    // Nothing is ever fetched from the network: the address is only recorded.
    RequestedUrl = Address;
    SetAddress(Address);
  } else if (!DownloadPending) {
    // No download thread exists; the request is recorded as pending and stays empty.
    RequestedUrl = Address;
    DownloadPending = true;
  }
}

void THTMLPicture::SetAddress(const std::string& Address) {
  if (Address == PictureAddress) return;
  const std::string old = std::move(PictureAddress);
  PictureAddress = Address;
  if (Cache_) Cache_->AddressChanged(this, old);
}

Integer THTMLPicture::FrameCount() {
  if (CachedFrameCount != -1) return CachedFrameCount;
  if (!IsGif()) return -1;
  int count = 0;
  for (size_t p = 0; p < ImageData.size(); ++p)
    if (FrameSignatureAt(ImageData, p)) ++count;
  CachedFrameCount = count;
  return count;
}

Integer THTMLPicture::FrameDelay(Integer FrameNo) {
  if (!IsGif()) return -1;
  int result = -1;
  int n = 0;
  for (size_t p = 0; p < ImageData.size(); ++p) {
    if (!FrameSignatureAt(ImageData, p)) continue;
    ++n;
    if (n == FrameNo) {
      uint8_t packed = static_cast<uint8_t>(ImageData[p + 3]);
      result = U16At(ImageData, p + 4);
      FrameHasTransparency = (packed & 1) != 0;
      FrameDisposalMethod = static_cast<Word>((packed >> 3) & 7);
    }
  }
  return result;
}

Integer THTMLPicture::FullWidth() const {
  if (!Ole_) return 0;
  return ScreenWidth > 0 ? ScreenWidth : GetWidth();
}

Integer THTMLPicture::FullHeight() const {
  if (!Ole_) return 0;
  return ScreenHeight > 0 ? ScreenHeight : GetHeight();
}

void THTMLPicture::SetFrame(Integer Value) {
  Frame_ = Value;
  if (!ImageData.empty()) {
    CreateOlePicture();
    if (OnFrameChange) OnFrameChange(this);
  }
}

void THTMLPicture::AdvanceFrame() {
  if (Frame_ < CachedFrameCount) ++Frame_;
  else Frame_ = 1;
}

bool THTMLPicture::StepAnimation() {
  if (CachedFrameCount <= 1 || EmptyFlag) return false;
  bool changed = false;
  if (NextFrameTime == -1) NextFrameTime = FrameDelay(Frame_);
  if (TickCount * 10 >= NextFrameTime) {
    AdvanceFrame();
    try {
      CreateOlePicture();
    } catch (const Exception&) {
      // A frame that cannot be decoded shows nothing; the timer must not raise every tick.
    }
    NextFrameTime += FrameDelay(Frame_);
    changed = true;
  }
  ++TickCount;
  return changed;
}

void THTMLPicture::Assign(TPersistent* Source) {
  EmptyFlag = true;
  ReleasePicture();
  ClearFrames();
  CachedFrameCount = -1;
  NextFrameTime = -1;
  TickCount = -1;
  try {
    SetFrame(1);
  } catch (const Exception&) {
    // The bytes still held could not be shown; they are replaced below or dropped.
  }
  if (!Source) {
    ImageData.clear();
    return;
  }
  if (auto* src = dynamic_cast<THTMLPicture*>(Source)) {
    if (src == this) {
      if (!ImageData.empty()) { EmptyFlag = false; CreateOlePicture(); }
      return;
    }
    ImageData = src->ImageData;
    ClearFrames();
    if (src->GetEmpty() || ImageData.empty()) {
      // An empty picture copies as an empty picture.
      EmptyFlag = true;
      return;
    }
    EmptyFlag = false;
    try {
      CreateOlePicture();
    } catch (...) {
      EmptyFlag = true;
      ReleasePicture();
      throw;
    }
    Changed();
  }
}

void THTMLPicture::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (EmptyFlag || !Ole_ || !Canvas) return;
  if (Stretch) {
    Ole_->Draw(Canvas, Rect);
    return;
  }
  // Natural size at the device's resolution, top-left at the rectangle's, not clipped to it.
  int w = Ole_->GetWidth() * GetDeviceCaps(Canvas, LOGPIXELSX) / 96;
  int h = Ole_->GetHeight() * GetDeviceCaps(Canvas, LOGPIXELSY) / 96;
  Ole_->Draw(Canvas, Bounds(Rect.Left, Rect.Top, w, h));
}

// ---------------------------------------------------------------------------------------------

THTMLPictureCache::~THTMLPictureCache() { FreePictures(); }

THTMLPicture* THTMLPictureCache::NewPicture() {
  Items_.push_back(std::make_unique<THTMLPicture>());
  THTMLPicture* p = Items_.back().get();
  p->Cache_ = this;
  p->CacheSlot_ = Items_.size() - 1;
  ByAddress_[p->PictureAddress].push_back(p->CacheSlot_);
  return p;
}

// Looked up for every picture a text names, at every paint: through the index, not the list.
THTMLPicture* THTMLPictureCache::PictureByAddress(const std::string& Address) const {
  const auto it = ByAddress_.find(Address);
  return it == ByAddress_.end() || it->second.empty() ? nullptr : Items_[it->second.front()].get();
}

void THTMLPictureCache::AddressChanged(THTMLPicture* P, const std::string& Old) {
  if (const auto it = ByAddress_.find(Old); it != ByAddress_.end()) {
    std::vector<size_t>& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), P->CacheSlot_), v.end());
    if (v.empty()) ByAddress_.erase(it);
  }
  std::vector<size_t>& v = ByAddress_[P->PictureAddress];
  v.insert(std::lower_bound(v.begin(), v.end(), P->CacheSlot_), P->CacheSlot_);
}

THTMLPicture* THTMLPictureCache::PictureAt(Integer Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Items_[size_t(Index)].get();
}

THTMLPicture* THTMLPictureCache::PictureFor(const std::string& Address) {
  if (THTMLPicture* p = PictureByAddress(Address)) return p;
  if (const auto It = Aliases_.find(Address); It != Aliases_.end()) return It->second;
  // A file is found under any spelling of its path: by the file the path leads to.
  std::string file;
  std::string upper = Address.substr(0, 7);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  struct stat st {};
  if (upper == "FILE://" && Address.size() > 7 && stat(Address.c_str() + 7, &st) == 0 && S_ISREG(st.st_mode))
    file = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (!file.empty())
    if (const auto It = Files_.find(file); It != Files_.end()) {
      Aliases_.emplace(Address, It->second);
      return It->second;
    }
  THTMLPicture* np = NewPicture();
  np->LoadInBackground = false;
  try {
    np->LoadFromAddress(Address);
  } catch (const Exception&) {
    // A picture that cannot be decoded stays in the cache, empty, and takes no room.
  }
  // The address is remembered even when the load gave up early, so it is not tried again.
  if (np->PictureAddress.empty()) np->SetAddress(Address);
  const size_t room = ByteBudget - std::min(BytesHeld_, ByteBudget);
  const size_t bytes = BytesOf(np, room);
  if (bytes > room) {
    // Past the budget a picture is not kept: it stays, empty, under its address.
    np->ImageData.clear();
    np->Assign(nullptr);
  } else {
    BytesHeld_ += bytes;
  }
  if (!file.empty()) Files_.emplace(file, np);
  return np;
}

size_t THTMLPictureCache::BytesOf(THTMLPicture* P, size_t Limit) {
  const size_t encoded = P->ImageData.size();
  return encoded > Limit ? encoded : encoded + P->DecodedBytes(Limit - encoded);
}

void THTMLPictureCache::FreePictures() {
  ByAddress_.clear();
  Files_.clear();
  Aliases_.clear();
  BytesHeld_ = 0;
  Items_.clear();
}

bool THTMLPictureCache::StepAnimations() {
  bool any = false;
  for (const auto& p : Items_)
    if (p->StepAnimation()) any = true;
  return any;
}

// ---------------------------------------------------------------------------------------------

TPictureItem::TPictureItem(TCollection* Collection)
    : TCollectionItem(Collection), Picture_(std::make_unique<THTMLPicture>()) {}

TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TPictureItem*>(Source);
  if (!src) throw EInvalidCast("Invalid class typecast");
  Name = src->Name;
  Tag = src->Tag;
  Picture_->Assign(src->Picture_.get());
}

TPictureCollection::TPictureCollection(TComponent* Owner) : TCollection(ItemsOf<TPictureItem>(), Owner) {}

bool TPictureCollection::StepAnimations() {
  bool any = false;
  for (Integer i = 0; i < GetCount(); ++i)
    if (ItemAt(i)->GetPicture()->StepAnimation()) any = true;
  return any;
}

// ---------------------------------------------------------------------------------------------

TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), Items_(std::make_unique<TPictureCollection>(this)) {}

TPictureContainer::~TPictureContainer() = default;

void TPictureContainer::SetItems(TPictureCollection* Value) {
  if (Value && Value != Items_.get()) Items_->Assign(Value);
}

THTMLPicture* TPictureContainer::PictureByName(const std::string& Name) {
  std::string n = UpperCase(Name);
  // The count is read again on every step.
  for (Integer i = 0; i < Items_->GetCount(); ++i)
    if (UpperCase(Items_->ItemAt(i)->Name) == n) return Items_->ItemAt(i)->GetPicture();
  return nullptr;
}
