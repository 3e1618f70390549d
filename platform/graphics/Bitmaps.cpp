// Graphics: the bitmap, PNG image, icon and picture with its registry of file formats.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/Resources.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"

using namespace gfx;

// ---------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetWidth(Integer) {}
void TGraphic::SetHeight(Integer) {}
// Setting the current value again does nothing, so OnChange fires for a real change alone. The
// pixels stay as they are; the flag takes effect when the graphic is drawn or converted.
void TGraphic::SetTransparent(bool Value) {
  if (Transparent_ == Value) return;
  Transparent_ = Value;
  Changed();
}
void TGraphic::Changed() {
  Modified_ = true;
  if (OnChange) OnChange(this);
}
void TGraphic::LoadFromFile(const std::string& FileName) {
  LoadFromBytes(ReadFileBytes(FileName, MaxGraphicFileBytes, "an image file"));
}
// SaveToBytes finishes before the write begins, so an encoder that throws leaves an existing file
// untouched.
void TGraphic::SaveToFile(const std::string& FileName) const { WriteFileBytesAtomic(FileName, SaveToBytes()); }
void TGraphic::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  LoadFromBytes(Stream->ReadRest());
}
void TGraphic::SaveToStream(TStream* Stream) const {
  if (Stream) Stream->WriteString(SaveToBytes());
}
// Copies by encoding and decoding again, so only what the encoded bytes carry survives, and the
// result's class is chosen by DecodeGraphic from those bytes. The caller owns the returned object.
TGraphic* TGraphic::Clone() const {
  std::string Bytes = SaveToBytes();
  std::unique_ptr<TGraphic> G = DecodeGraphic(Bytes.data(), Bytes.size());
  if (!G) throw EInvalidGraphicOperation("Cannot copy a " + ClassName());
  return G.release();
}

// ---------------------------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() = default;
TBitmap::TBitmap(Integer Width, Integer Height) { SetSize(Width, Height); }
TBitmap::~TBitmap() {
  // The canvas holds its own reference to the surface and possibly a cairo context on it, so it
  // goes first and the destroy below can release the pixels.
  Canvas_.reset();
  if (Surface_) cairo_surface_destroy(Surface_);
}

// Replaces the surface with one of W by H pixels. The new surface is complete before any member
// changes, so a throw leaves the bitmap as it was. It does not call Changed; the callers do.
void TBitmap::Recreate(Integer W, Integer H, bool Keep) {
  W = std::max(0, W);
  H = std::max(0, H);
  cairo_surface_t* S = nullptr;
  if (W > 0 && H > 0) {
    // The product is taken in 64 bits so that it cannot overflow. The limit is 2^28 pixels, 1 GiB
    // at four bytes each: 16384 x 16384 still passes, one more row does not.
    if (int64_t(W) * H > (int64_t(1) << 28)) throw EOutOfResources("Out of system resources");
    S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(S);
      throw EOutOfResources("Out of system resources");
    }
    // New pixels start out opaque white, which is what shows in the added area when a bitmap
    // grows.
    cairo_t* Cr = cairo_create(S);
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    if (Keep && Surface_) {
      // SOURCE replaces the white with the old pixels, alpha included; the default operator would
      // blend translucent pixels with white. Only the overlap of both sizes is copied, so
      // shrinking crops at the right and bottom.
      cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(Cr, Surface_, 0, 0);
      cairo_rectangle(Cr, 0, 0, std::min(W, Width_), std::min(H, Height_));
      cairo_fill(Cr);
    }
    cairo_destroy(Cr);
  }
  if (Surface_) cairo_surface_destroy(Surface_);
  Surface_ = S;
  // The size is kept even while one side is 0, so SetWidth then SetHeight makes the bitmap.
  Width_ = W;
  Height_ = H;
  // A canvas handed out earlier stays the same object and is moved to the new surface, or left
  // detached when there is none. Its clip region was meant for the old surface, so it is dropped.
  if (Canvas_) {
    Canvas_->Attach(Surface_);
    Canvas_->SetClipRegion(nullptr);
  }
}

void TBitmap::SetSize(Integer Width, Integer Height) {
  if (Width == Width_ && Height == Height_) return;
  Recreate(Width, Height, true);
  Changed();
}

// The canvas is made on first use and belongs to the bitmap. It can exist before there is a
// surface; Recreate attaches it once both sides are above zero.
TCanvas* TBitmap::GetCanvas() {
  if (!Canvas_) {
    Canvas_ = std::make_unique<TCanvas>();
    if (Surface_) Canvas_->Attach(Surface_);
    Canvas_->OnChange = [this](TObject*) {};
  }
  return Canvas_.get();
}

// Switches the nominal format; the surface remains ARGB32 throughout. pf1bit goes through
// SetMonochrome, which reduces the pixels to black and white, and leaving pf1bit clears the flag
// without bringing the colours back.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (PixelFormat_ == Value) return;
  PixelFormat_ = Value;
  if (Value == pf1bit) SetMonochrome(true);
  else if (Monochrome_) Monochrome_ = false;
  if (Value != pf32bit && Value != pfDevice && AlphaFormat_ != afIgnored && Surface_) {
    // Fewer bits drop the alpha channel: the colours stay, every pixel becomes opaque.
    TPixelAccess PA(Surface_);
    for (Integer Y = 0; Y < Height_; ++Y)
      for (Integer X = 0; X < Width_; ++X) {
        // Colours are stored premultiplied, so they must be divided by alpha before alpha is
        // raised to 255. Half-transparent red 0x80800000 becomes 0xFFFF0000; setting the top byte
        // alone would leave the dark red 0xFF800000.
        uint8_t A, R, G, B;
        Unpremultiply(PA.Row(Y)[X], A, R, G, B);
        PA.Row(Y)[X] = Premultiply(255, R, G, B);
      }
    AlphaFormat_ = afIgnored;
  }
  Changed();
}

// Keeps Monochrome_ and PixelFormat_ in step: true forces pf1bit, and false turns pf1bit into
// pfDevice but leaves other formats alone. Turning it off does not restore the former colours.
void TBitmap::SetMonochrome(bool Value) {
  if (Monochrome_ == Value) return;
  Monochrome_ = Value;
  if (Value && Surface_) {
    TPixelAccess PA(Surface_);
    for (Integer Y = 0; Y < Height_; ++Y)
      for (Integer X = 0; X < Width_; ++X) {
        uint8_t A, R, G, B;
        Unpremultiply(PA.Row(Y)[X], A, R, G, B);
        // Weighted brightness from 0 to 255, with 128 and above becoming white. R 200, G 100, B 50
        // gives (6000 + 5900 + 550) / 100 = 124, hence black.
        int L = (R * 30 + G * 59 + B * 11) / 100;
        PA.Row(Y)[X] = L >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    AlphaFormat_ = afIgnored;
  }
  if (Value) PixelFormat_ = pf1bit;
  else if (PixelFormat_ == pf1bit) PixelFormat_ = pfDevice;
  Changed();
}

// A fixed colour wins; otherwise the key is the bottom left pixel, read afresh on each call, so
// drawing over that corner changes which colour is transparent. Without a surface there is no
// pixel to read and the result is clDefault.
TColor TBitmap::GetTransparentColor() const {
  if (TransparentMode_ == tmFixed) return TransparentColor_;
  if (!Surface_) return clDefault;
  const uint32_t* Row = ScanLine(Height_ - 1);
  // Forcing alpha to 255 makes PixelToColor take the stored channels as they are instead of
  // dividing them by alpha.
  return PixelToColor(Row[0] | 0xFF000000u);
}

// The colour also selects the mode: clDefault means the automatic corner pixel, any other value a
// fixed key. SetTransparentMode keeps the same pairing by resetting the colour when it goes back
// to tmAuto.
void TBitmap::SetTransparentColor(TColor Value) {
  TransparentColor_ = Value;
  TransparentMode_ = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  TransparentMode_ = Value;
  if (Value == tmAuto) TransparentColor_ = clDefault;
  Changed();
}

// Turns the bitmap into its own mask in place: pixels of the given colour become white, the others
// black. The original colours are lost, so mask a copy if they are still needed.
void TBitmap::Mask(TColor TransparentColor) {
  if (!Surface_) return;
  // Only the 24 colour bits are compared; the alpha of a pixel plays no part.
  uint32_t Key = ColorToPixel(TransparentColor) & 0xFFFFFF;
  {
    TPixelAccess PA(Surface_);
    for (Integer Y = 0; Y < Height_; ++Y)
      for (Integer X = 0; X < Width_; ++X)
        PA.Row(Y)[X] = (PA.Row(Y)[X] & 0xFFFFFF) == Key ? 0xFFFFFFFFu : 0xFF000000u;
  }
  Monochrome_ = true;
  PixelFormat_ = pf1bit;
  AlphaFormat_ = afIgnored;
  Changed();
}

// Gives direct access to one row of premultiplied ARGB pixels, or null when the row is out of
// range or there is no surface. The flush completes pending cairo drawing first. The pointer dies
// with the surface, so do not keep it across a resize or load, and call PixelsChanged after
// writing.
uint32_t* TBitmap::ScanLine(Integer Row) {
  if (!Surface_ || Row < 0 || Row >= Height_) return nullptr;
  cairo_surface_flush(Surface_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface_) +
                                     static_cast<ptrdiff_t>(Row) * cairo_image_surface_get_stride(Surface_));
}
const uint32_t* TBitmap::ScanLine(Integer Row) const { return const_cast<TBitmap*>(this)->ScanLine(Row); }

void TBitmap::PixelsChanged() {
  if (Surface_) cairo_surface_mark_dirty(Surface_);
  Changed();
}

// Copies the pixels and leaves PixelFormat_, AlphaFormat_ and Monochrome_ alone, so callers set
// those afterwards. OnChange has already fired once by then.
void TBitmap::SetSurface(cairo_surface_t* Surface) {
  if (!Surface) {
    Recreate(0, 0, false);
    Changed();
    return;
  }
  // A private ARGB32 copy, so the caller keeps its surface.
  Integer W = cairo_image_surface_get_width(Surface), H = cairo_image_surface_get_height(Surface);
  Recreate(W, H, false);
  cairo_t* Cr = cairo_create(Surface_);
  // The fresh surface is opaque white, so SOURCE is needed to carry the alpha of the original over
  // unchanged.
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(Cr, Surface, 0, 0);
  cairo_paint(Cr);
  cairo_destroy(Cr);
  Changed();
}

// Accepts BMP or PNG data, told apart by content. Decoding ends before the bitmap is touched, so
// invalid data throws and the old picture stays.
void TBitmap::LoadFromMemory(const void* Data, size_t Size) {
  cairo_surface_t* S = nullptr;
  TSniffed K = Sniff(Data, Size);
  if (K == sfBmp) S = DecodeBmp(Data, Size);
  else if (K == sfPng) S = DecodePng(Data, Size);
  if (!S) throw EInvalidGraphic("Bitmap image is not valid");
  bool Alpha = false;
  {
    // One pixel with alpha below 255 is enough to mark the image as having alpha, and the search
    // stops there. The scope closes the pixel access before cairo reads the surface in SetSurface.
    TPixelAccess PA(S);
    for (Integer Y = 0; Y < PA.Height && !Alpha; ++Y)
      for (Integer X = 0; X < PA.Width; ++X)
        if ((PA.Row(Y)[X] >> 24) != 255) {
          Alpha = true;
          break;
        }
  }
  SetSurface(S);
  cairo_surface_destroy(S);
  Monochrome_ = false;
  PixelFormat_ = Alpha ? pf32bit : pf24bit;
  AlphaFormat_ = Alpha ? afDefined : afIgnored;
  Changed();
}

std::string TBitmap::SaveToBytes() const { return EncodeBmp(Surface_); }

void TBitmap::SaveToPNGFile(const std::string& FileName) const {
  if (!Surface_) throw EInvalidGraphic("Cannot save an empty bitmap");
  WriteFileBytesAtomic(FileName, EncodePng(Surface_, AlphaFormat_ != afIgnored));
}

void TBitmap::LoadFromResourceName(const std::string& Name) {
  const TEmbeddedResource* R = FindResource(Name, "BITMAP");
  if (!R) R = FindResource(Name, "PNG");
  if (!R) throw EResNotFound("Resource " + Name + " not found");
  LoadFromMemory(R->Data, R->Size);
}

// Paints in one of three ways: with the key colour left out, blended by alpha, or as a plain copy.
// The first ignores the canvas's copy mode; the other two pass it on to Blit.
void TBitmap::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas || !Surface_ || !Canvas->GetSurface()) return;
  const TRect D = Device(Rect, Canvas->DeviceOffset());
  TRect S{0, 0, Width_, Height_};
  if (GetTransparent()) {
    // Pixels of the transparent colour are left out.
    uint32_t Key = ColorToPixel(GetTransparentColor()) & 0xFFFFFF;
    cairo_surface_t* T = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width_, Height_);
    {
      // Builds a temporary copy in which key pixels are fully clear. Only opaque pixels are
      // tested, because a translucent one holds premultiplied channels that could match the key by
      // accident. When alpha is ignored, the stored alpha byte is first overridden with 255.
      TPixelAccess PA(T);
      for (Integer Y = 0; Y < Height_; ++Y) {
        const uint32_t* Src = ScanLine(Y);
        for (Integer X = 0; X < Width_; ++X) {
          uint32_t P = Src[X];
          if (AlphaFormat_ == afIgnored) P |= 0xFF000000u;
          PA.Row(Y)[X] = ((P >> 24) == 255 && (P & 0xFFFFFF) == Key) ? 0 : P;
        }
      }
    }
    Blit(Canvas, D, T, S, cmSrcCopy, true);
    cairo_surface_destroy(T);
    return;
  }
  if (AlphaFormat_ != afIgnored) {
    Blit(Canvas, D, Surface_, S, Canvas->GetCopyMode() == cmSrcCopy ? cmSrcCopy : Canvas->GetCopyMode(), true);
    return;
  }
  Blit(Canvas, D, Surface_, S, Canvas->GetCopyMode(), false);
}

// SetSurface copies pixels only, so the format and transparency settings follow one by one. The
// final Changed tells listeners once those are in place too. A null source empties the bitmap.
void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    if (B->Surface_) SetSurface(B->Surface_);
    else Recreate(0, 0, false);
    PixelFormat_ = B->PixelFormat_;
    AlphaFormat_ = B->AlphaFormat_;
    Monochrome_ = B->Monochrome_;
    TransparentColor_ = B->TransparentColor_;
    TransparentMode_ = B->TransparentMode_;
    Transparent_ = B->Transparent_;
    Changed();
    return;
  }
  if (!Source) {
    Recreate(0, 0, false);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::AssignTo(TPersistent* Dest) {
  if (auto* P = dynamic_cast<TPngImage*>(Dest)) {
    P->Assign(this);
    return;
  }
  TGraphic::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TPngImage

TPngImage::TPngImage() : Bitmap_(std::make_unique<TBitmap>()) {}
TPngImage::~TPngImage() = default;
bool TPngImage::GetEmpty() const { return Bitmap_->GetEmpty(); }
Integer TPngImage::GetWidth() const { return Bitmap_->GetWidth(); }
Integer TPngImage::GetHeight() const { return Bitmap_->GetHeight(); }

// The stream must really be PNG; a BMP is refused here although TBitmap takes both. The previous
// image is replaced only after decoding has succeeded.
void TPngImage::LoadFromMemory(const void* Data, size_t Size) {
  cairo_surface_t* S = Sniff(Data, Size) == sfPng ? DecodePng(Data, Size) : nullptr;
  if (!S) throw EInvalidGraphic("The PNG image is not valid");
  Bitmap_->SetSurface(S);
  cairo_surface_destroy(S);
  Bitmap_->SetAlphaFormat(afDefined);
  Changed();
}

std::string TPngImage::SaveToBytes() const { return EncodePng(Bitmap_->GetSurface(), true); }

void TPngImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas || GetEmpty() || !Canvas->GetSurface()) return;
  Blit(Canvas, Device(Rect, Canvas->DeviceOffset()), Bitmap_->GetSurface(), {0, 0, GetWidth(), GetHeight()}, cmSrcCopy,
       true);
}

void TPngImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* P = dynamic_cast<TPngImage*>(Source)) {
    Bitmap_->Assign(P->Bitmap_.get());
    Changed();
    return;
  }
  // The source bitmap is copied first and the key colour cleared in the copy, so the source keeps
  // its pixels. afDefined comes last, because Assign has just taken over the bitmap's own alpha
  // setting.
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    Bitmap_->Assign(B);
    if (B->GetTransparent() && !B->GetEmpty()) {
      // A transparent bitmap keeps its look: the key colour becomes clear pixels.
      uint32_t Key = ColorToPixel(B->GetTransparentColor()) & 0xFFFFFF;
      for (Integer Y = 0; Y < Bitmap_->GetHeight(); ++Y) {
        uint32_t* Row = Bitmap_->ScanLine(Y);
        for (Integer X = 0; X < Bitmap_->GetWidth(); ++X)
          if ((Row[X] >> 24) == 255 && (Row[X] & 0xFFFFFF) == Key) Row[X] = 0;
      }
      Bitmap_->PixelsChanged();
    }
    Bitmap_->SetAlphaFormat(afDefined);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest) {
  if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
    B->Assign(Bitmap_.get());
    // pf32bit is a format that keeps alpha, so this call leaves the pixels alone; a smaller format
    // would make them opaque.
    B->SetPixelFormat(pf32bit);
    B->SetAlphaFormat(afDefined);
    return;
  }
  TGraphic::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TIcon

TIcon::TIcon() : Bitmap_(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;
bool TIcon::GetEmpty() const { return Bitmap_->GetEmpty(); }
Integer TIcon::GetWidth() const { return Bitmap_->GetWidth(); }
Integer TIcon::GetHeight() const { return Bitmap_->GetHeight(); }

void TIcon::LoadFromMemory(const void* Data, size_t Size) {
  cairo_surface_t* S = DecodeIco(Data, Size);
  if (!S) throw EInvalidGraphic("Icon image is not valid");
  Bitmap_->SetSurface(S);
  cairo_surface_destroy(S);
  Bitmap_->SetAlphaFormat(afDefined);
  // The file's bytes are kept next to the decoded bitmap, so saving a loaded icon returns exactly
  // what was read instead of a new encoding.
  Bytes_.assign(static_cast<const char*>(Data), Size);
  Changed();
}

// Loaded bytes are returned as they are. An icon assigned from a bitmap has none, so a file with a
// single PNG image is put together here; an empty icon gives an empty string.
std::string TIcon::SaveToBytes() const {
  if (!Bytes_.empty()) return Bytes_;
  if (GetEmpty()) return {};
  // One PNG entry.
  std::string Png = EncodePng(Bitmap_->GetSurface(), true);
  std::string Out("\0\0\1\0\1\0", 6);
  // The size fields are one byte wide, and 0 stands for 256: a width of 48 is stored as 48, 256 as
  // 0.
  Out += static_cast<char>(GetWidth() >= 256 ? 0 : GetWidth());
  Out += static_cast<char>(GetHeight() >= 256 ? 0 : GetHeight());
  Out += std::string("\0\0\1\0\x20\0", 6);
  // The PNG's length and its offset, low byte first. The offset is 22, since 6 + 2 + 6 bytes come
  // before these two 4-byte numbers and the PNG follows them directly.
  for (uint32_t V : {static_cast<uint32_t>(Png.size()), uint32_t(22)})
    for (int I = 0; I < 4; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xFF);
  return Out + Png;
}

void TIcon::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas || GetEmpty() || !Canvas->GetSurface()) return;
  Blit(Canvas, Device(Rect, Canvas->DeviceOffset()), Bitmap_->GetSurface(), {0, 0, GetWidth(), GetHeight()}, cmSrcCopy,
       true);
}

void TIcon::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* I = dynamic_cast<TIcon*>(Source)) {
    Bitmap_->Assign(I->Bitmap_.get());
    Bytes_ = I->Bytes_;
    Changed();
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    Bitmap_->Assign(B);
    Bitmap_->SetAlphaFormat(afDefined);
    // The bytes of an earlier icon must go, or SaveToBytes would return them instead of the new
    // picture.
    Bytes_.clear();
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TPicture and the format registry

namespace {

struct TFormat {
  std::string Description;
  TGraphicFactory Factory;
};

// The table is built on the first call, so formats can be registered at any time, even during
// static initialisation. The map keeps the keys sorted, which fixes the order in GraphicFilter.
std::map<std::string, TFormat>& Formats() {
  static std::map<std::string, TFormat> M = {
      {"bmp", {"Bitmaps", [] { return static_cast<TGraphic*>(new TBitmap); }}},
      {"png", {"Portable Network Graphics", [] { return static_cast<TGraphic*>(new TPngImage); }}},
      {"ico", {"Icons", [] { return static_cast<TGraphic*>(new TIcon); }}},
  };
  return M;
}

// Gives the one spelling used for keys: ".PNG", "PNG" and "png" all lead to "png".
std::string LowerExt(std::string E) {
  if (!E.empty() && E[0] == '.') E.erase(0, 1);
  return LowerCase(E);
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  TGraphicFactory Factory) {
  // Registering a known extension replaces its entry. A new factory for "png" is also used by
  // LoadFromMemory, which looks that key up.
  Formats()[LowerExt(Extension)] = {Description, std::move(Factory)};
}
void TPicture::UnregisterFileFormat(const std::string& Extension) { Formats().erase(LowerExt(Extension)); }
bool TPicture::SupportsExtension(const std::string& Extension) { return Formats().count(LowerExt(Extension)) > 0; }

// Builds a file dialog filter of name and pattern pairs separated by bars. With the built-in
// formats it starts "All (*.bmp;*.ico;*.png)|*.bmp;*.ico;*.png|Bitmaps (*.bmp)|*.bmp|Icons".
std::string TPicture::GraphicFilter() {
  std::string All, Each;
  for (const auto& [Ext, F] : Formats()) {
    if (!All.empty()) All += ";";
    All += "*." + Ext;
    Each += "|" + F.Description + " (*." + Ext + ")|*." + Ext;
  }
  return "All (" + All + ")|" + All + Each;
}

// Picks the class by content and returns null both for an unknown format and for data that fails
// to load, so callers test the result instead of catching Exception.
std::unique_ptr<TGraphic> DecodeGraphic(const void* Data, size_t Size) {
  std::unique_ptr<TGraphic> G;
  switch (Sniff(Data, Size)) {
    case sfPng: G = std::make_unique<TPngImage>(); break;
    case sfBmp: G = std::make_unique<TBitmap>(); break;
    case sfIco: G = std::make_unique<TIcon>(); break;
    default: return nullptr;
  }
  try {
    G->LoadFromMemory(Data, Size);
  } catch (const Exception&) {
    return nullptr;
  }
  return G;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::GraphicChanged(TObject*) {
  if (OnChange) OnChange(this);
}

// The picture stores a copy and the caller keeps Value. The copy is finished before Graphic_ is
// replaced, so passing the picture's own graphic works. A null Value empties the picture.
void TPicture::SetGraphic(TGraphic* Value) {
  std::unique_ptr<TGraphic> G;
  if (Value) {
    // The exact type is compared so that a derived class does not lose its extra parts in a plain
    // TBitmap; such classes go through Clone.
    if (dynamic_cast<TBitmap*>(Value) && typeid(*Value) == typeid(TBitmap)) G = std::make_unique<TBitmap>();
    else if (typeid(*Value) == typeid(TPngImage)) G = std::make_unique<TPngImage>();
    else if (typeid(*Value) == typeid(TIcon)) G = std::make_unique<TIcon>();
    if (G) G->Assign(Value);
    else G.reset(Value->Clone());
    // Connected after the copying, so that listeners hear of one change, from the end of this
    // method, and not of the steps on the way.
    G->OnChange = [this](TObject* S) { GraphicChanged(S); };
  }
  Graphic_ = std::move(G);
  GraphicChanged(this);
}

// Asking for the bitmap while the picture holds another kind of graphic, or none, replaces it with
// an empty bitmap and reports a change. GetIcon does the same for icons, so check the kind first
// if the contents matter.
TBitmap* TPicture::GetBitmap() {
  auto* B = dynamic_cast<TBitmap*>(Graphic_.get());
  if (!B) {
    auto N = std::make_unique<TBitmap>();
    B = N.get();
    N->OnChange = [this](TObject* S) { GraphicChanged(S); };
    Graphic_ = std::move(N);
    GraphicChanged(this);
  }
  return B;
}

TIcon* TPicture::GetIcon() {
  auto* I = dynamic_cast<TIcon*>(Graphic_.get());
  if (!I) {
    auto N = std::make_unique<TIcon>();
    I = N.get();
    N->OnChange = [this](TObject* S) { GraphicChanged(S); };
    Graphic_ = std::move(N);
    GraphicChanged(this);
  }
  return I;
}

// The extension picks the class from the registry, and that class then judges the contents. An
// extension that is not registered throws before the file is opened.
void TPicture::LoadFromFile(const std::string& FileName) {
  std::string Ext = LowerExt(ExtractFileExt(FileName));
  auto It = Formats().find(Ext);
  if (It == Formats().end()) throw EInvalidGraphic("Unknown picture file extension (." + Ext + ")");
  // The old graphic stays until the new one has loaded.
  std::unique_ptr<TGraphic> G(It->second.Factory());
  G->LoadFromFile(FileName);
  G->OnChange = [this](TObject* S) { GraphicChanged(S); };
  Graphic_ = std::move(G);
  GraphicChanged(this);
}

void TPicture::SaveToFile(const std::string& FileName) const {
  if (Graphic_) Graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromMemory(const void* Data, size_t Size) {
  std::unique_ptr<TGraphic> G;
  switch (Sniff(Data, Size)) {
    // PNG data goes through the registered factory when there is one, so a replacement class is
    // used here too; BMP and ICO use the built-in classes.
    case sfPng: G.reset(Formats().count("png") ? Formats()["png"].Factory() : new TPngImage); break;
    case sfBmp: G = std::make_unique<TBitmap>(); break;
    case sfIco: G = std::make_unique<TIcon>(); break;
    default: throw EInvalidGraphic("Unsupported image format");
  }
  G->LoadFromMemory(Data, Size);
  G->OnChange = [this](TObject* S) { GraphicChanged(S); };
  Graphic_ = std::move(G);
  GraphicChanged(this);
}

void TPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  std::string Bytes = Stream->ReadRest();
  LoadFromMemory(Bytes.data(), Bytes.size());
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* P = dynamic_cast<TPicture*>(Source)) {
    // Assigning a picture to itself is skipped; otherwise SetGraphic copies the other picture's
    // graphic, and a null one empties this picture.
    if (P != this) SetGraphic(P->GetGraphic());
    return;
  }
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (auto* G = dynamic_cast<TGraphic*>(Dest)) {
    if (Graphic_) G->Assign(Graphic_.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}
