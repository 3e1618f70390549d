// Image lists: fixed-size images stored as premultiplied ARGB, drawn with their alpha.
#include "platform/graphics/ImgList.h"

#include <algorithm>

#include "platform/graphics/GraphicsInternal.h"

using namespace gfx;

// Keeps equally sized images as arrays of premultiplied ARGB words and draws them through a
// temporary cairo surface. Bitmaps come in through Split, which cuts them into cells and applies
// any mask or key colour; the adding and replacing methods then store its parts in Images_. Edits
// end in Change, which tells the registered links and then OnChange, or only notes the change
// while an update is open. A list and its links hold plain pointers to each other, so each
// destructor detaches the other side.
TChangeLink::~TChangeLink() {
  if (Sender_) Sender_->UnRegisterChanges(this);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::TCustomImageList(Integer Width, Integer Height)
    : TComponent(nullptr), Width_(std::max(1, Width)), Height_(std::max(1, Height)) {}

TCustomImageList::~TCustomImageList() {
  std::vector<TChangeLink*> Links;
  // Links_ is emptied first and each link detached before its OnFree, so a handler that
  // unregisters a link cannot disturb this walk.
  Links.swap(Links_);
  for (TChangeLink* L : Links) {
    L->Sender_ = nullptr;
    if (L->OnFree) L->OnFree(this);
  }
}

void TCustomImageList::SetWidth(Integer Value) { SetSize(Value, Height_); }
void TCustomImageList::SetHeight(Integer Value) { SetSize(Width_, Value); }
// Stored pixels are laid out by the old width and height, so a real size change has to drop them.
// Sizes below 1 become 1, which also keeps Split's division by Width_ valid.
void TCustomImageList::SetSize(Integer Width, Integer Height) {
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  if (Width == Width_ && Height == Height_) return;
  Width_ = Width;
  Height_ = Height;
  Images_.clear();
  Change();
}

void TCustomImageList::Change() {
  if (UpdateCount_ > 0) {
    Pending_ = true;
    return;
  }
  Pending_ = false;
  // A handler may register or unregister links, which would invalidate iterators into Links_, so
  // the walk uses a copy.
  std::vector<TChangeLink*> Links = Links_;
  for (TChangeLink* L : Links)
    if (L->OnChange) L->OnChange(this);
  if (OnChange) OnChange(this);
}

void TCustomImageList::EndUpdate() {
  // Only the outermost EndUpdate notifies, once however many changes were held back; an unmatched
  // call does nothing.
  if (UpdateCount_ > 0 && --UpdateCount_ == 0 && Pending_) Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Link) {
  if (!Link) return;
  // A link follows one list at a time, so it leaves its former list first. Registering twice with
  // the same list adds no second entry.
  if (Link->Sender_ && Link->Sender_ != this) Link->Sender_->UnRegisterChanges(Link);
  Link->Sender_ = this;
  if (std::find(Links_.begin(), Links_.end(), Link) == Links_.end()) Links_.push_back(Link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link) {
  if (!Link) return;
  Links_.erase(std::remove(Links_.begin(), Links_.end(), Link), Links_.end());
  if (Link->Sender_ == this) Link->Sender_ = nullptr;
}

std::vector<std::vector<uint32_t>> TCustomImageList::Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor,
                                                           bool UseMaskColor) {
  std::vector<std::vector<uint32_t>> Out;
  if (!Image || Image->GetEmpty()) return Out;
  // A strip 70 wide with Width_ 16 gives 4 images and its last 6 columns are dropped. A bitmap
  // narrower than Width_ still gives one image, whose uncovered pixels stay 0, fully transparent.
  Integer N = std::max(1, Image->GetWidth() / Width_);
  bool Alpha = Image->GetAlphaFormat() != afIgnored;
  uint32_t Key = UseMaskColor ? (ColorToPixel(MaskColor == clDefault ? Image->GetTransparentColor() : MaskColor) &
                                 0xFFFFFF)
                              : 0;
  for (Integer I = 0; I < N; ++I) {
    std::vector<uint32_t> Px(static_cast<size_t>(Width_) * Height_, 0);
    for (Integer Y = 0; Y < Height_ && Y < Image->GetHeight(); ++Y) {
      const uint32_t* Src = Image->ScanLine(Y);
      // Rows below the mask's bottom reuse its last row, while columns beyond its right edge leave
      // the image pixel as it is.
      const uint32_t* M = Mask && !Mask->GetEmpty() ? Mask->ScanLine(std::min(Y, Mask->GetHeight() - 1)) : nullptr;
      for (Integer X = 0; X < Width_; ++X) {
        Integer SX = I * Width_ + X;
        if (SX >= Image->GetWidth()) break;
        uint32_t P = Src[SX];
        if (!Alpha) P |= 0xFF000000u;
        if (M && SX < Mask->GetWidth()) {
          uint8_t A, R, G, B;
          Unpremultiply(M[SX], A, R, G, B);
          // The weights add up to 100, so the threshold is scaled by 100 instead of dividing: grey
          // 128 gives 12800 and clears the pixel, grey 127 gives 12700 and keeps it.
          if (R * 30 + G * 59 + B * 11 >= 128 * 100) P = 0;  // white in the mask is transparent
        }
        // Only opaque pixels are compared, since premultiplying changes the colour bits of the
        // others.
        if (UseMaskColor && (P >> 24) == 255 && (P & 0xFFFFFF) == Key) P = 0;
        Px[static_cast<size_t>(Y) * Width_ + X] = P;
      }
    }
    Out.push_back(std::move(Px));
  }
  return Out;
}

// With 3 images stored, adding a strip of 4 returns 3 and fills indexes 3 to 6. A null or empty
// bitmap returns -1 and notifies nobody.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  auto Parts = Split(Image, Mask, clNone, false);
  if (Parts.empty()) return -1;
  Integer First = GetCount();
  for (auto& P : Parts) Images_.push_back(std::move(P));
  Change();
  return First;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  auto Parts = Split(Image, nullptr, MaskColor, true);
  if (Parts.empty()) return -1;
  Integer First = GetCount();
  for (auto& P : Parts) Images_.push_back(std::move(P));
  Change();
  return First;
}

Integer TCustomImageList::AddPng(TPngImage* Image) { return Image ? Add(Image->GetBitmap(), nullptr) : -1; }

Integer TCustomImageList::AddImageData(const void* Data, size_t Size) {
  std::unique_ptr<TGraphic> G = DecodeGraphic(Data, Size);
  if (!G) throw EInvalidGraphic("Unsupported image format");
  if (auto* P = dynamic_cast<TPngImage*>(G.get())) return AddPng(P);
  if (auto* B = dynamic_cast<TBitmap*>(G.get())) return Add(B, nullptr);
  if (auto* I = dynamic_cast<TIcon*>(G.get())) return Add(I->GetBitmap(), nullptr);
  return -1;
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
  // An Index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) throw EInvalidOperation("Image index out of range");
  auto Parts = Split(Image, Mask, clNone, false);
  Images_.insert(Images_.begin() + Index, std::make_move_iterator(Parts.begin()), std::make_move_iterator(Parts.end()));
  Change();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Image index out of range");
  auto Parts = Split(Image, Mask, clNone, false);
  if (Parts.empty()) return;
  // Only the first cell of a wider bitmap is used, so the count and the other indexes stay put.
  Images_[Index] = std::move(Parts[0]);
  Change();
}

void TCustomImageList::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Image index out of range");
  Images_.erase(Images_.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  if (Images_.empty()) return;
  Images_.clear();
  Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex < 0 || CurIndex >= GetCount() || NewIndex < 0 || NewIndex >= GetCount())
    throw EInvalidOperation("Image index out of range");
  if (CurIndex == NewIndex) return;
  auto Img = std::move(Images_[CurIndex]);
  Images_.erase(Images_.begin() + CurIndex);
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in a b c d gives b c
  // a d.
  Images_.insert(Images_.begin() + NewIndex, std::move(Img));
  Change();
}

// The pointer leads into Images_, so it must not be kept across changes to the list.
const std::vector<uint32_t>* TCustomImageList::ImagePixels(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return &Images_[Index];
}

void MakeDisabledPixels(const uint32_t* In, uint32_t* Out, size_t Count) {
  // Greyed: no colour, lighter, and partly see-through, so it reads as unavailable on any face.
  for (size_t I = 0; I < Count; ++I) {
    uint8_t A, R, G, B;
    Unpremultiply(In[I], A, R, G, B);
    if (!A) {
      Out[I] = 0;
      continue;
    }
    int L = (R * 30 + G * 59 + B * 11) / 100;
    // Luminance 0 to 255 maps to grey 96 to 224. Alpha drops to three quarters, 255 becoming 191,
    // and the result is premultiplied again.
    uint8_t Grey = static_cast<uint8_t>(96 + L * 128 / 255);
    Out[I] = Premultiply(static_cast<uint8_t>(A * 3 / 4), Grey, Grey, Grey);
  }
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, DrawingStyle_, itImage, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle, TImageType Type,
                            bool Enabled) {
  if (!Canvas || !Canvas->GetSurface() || Index < 0 || Index >= GetCount()) return;
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width_, Height_);
  {
    // The inner scope ends this access, marking the surface dirty, before Blit reads it.
    TPixelAccess PA(S);
    const auto& Px = Images_[Index];
    for (Integer R = 0; R < Height_; ++R) {
      const uint32_t* Src = &Px[static_cast<size_t>(R) * Width_];
      uint32_t* Dst = PA.Row(R);
      if (Type == itMask) {
        // The mask is opaque black where alpha is at least 128 and white elsewhere, so it is
        // copied below without blending.
        for (Integer C = 0; C < Width_; ++C) Dst[C] = (Src[C] >> 24) >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
      } else if (Enabled) {
        std::copy(Src, Src + Width_, Dst);
      } else {
        MakeDisabledPixels(Src, Dst, Width_);
      }
    }
  }
  const TPoint O = Canvas->DeviceOffset();
  // The far edges are added in 64 bits, so an X or Y near the Integer limit does not wrap before
  // Device clamps it.
  Blit(Canvas, {Device(X, O.X), Device(Y, O.Y), Device(int64_t(X) + Width_, O.X), Device(int64_t(Y) + Height_, O.Y)}, S,
       {0, 0, Width_, Height_}, cmSrcCopy, Type != itMask);
  cairo_surface_destroy(S);
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= GetCount()) return false;
  Image->SetSize(Width_, Height_);
  const auto& Px = Images_[Index];
  for (Integer R = 0; R < Height_; ++R) std::copy(&Px[R * Width_], &Px[R * Width_] + Width_, Image->ScanLine(R));
  Image->SetPixelFormat(pf32bit);
  // With this format set, Split keeps the alpha if the bitmap is added to a list again.
  Image->SetAlphaFormat(afDefined);
  Image->PixelsChanged();
  return true;
}

void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* L = dynamic_cast<TCustomImageList*>(Source)) {
    if (L == this) return;
    Width_ = L->Width_;
    Height_ = L->Height_;
    BkColor_ = L->BkColor_;
    DrawingStyle_ = L->DrawingStyle_;
    // Links_ and OnChange are not copied: this list keeps its own listeners, and Change tells them
    // about the new contents.
    Images_ = L->Images_;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}
