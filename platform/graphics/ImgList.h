// Image lists: images of one size kept with their transparency, drawn enabled or greyed.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Graphics.h"

class TCustomImageList;

// Lets an owner of a list hear about its changes and its end.
class TChangeLink {
 public:
  ~TChangeLink();
  TCustomImageList* GetSender() const { return Sender_; }
  TNotifyEvent OnChange;
  // Called when the list is freed; the link is already detached.
  TNotifyEvent OnFree;

 private:
  friend class TCustomImageList;
  TCustomImageList* Sender_ = nullptr;
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

// A component, so forms own their image lists and controls hear when one is freed.
class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* AOwner = nullptr);
  // An unowned list of the given image size.
  TCustomImageList(Integer Width, Integer Height);
  ~TCustomImageList() override;
  std::string ClassName() const override { return "TCustomImageList"; }

  Integer GetWidth() const { return Width_; }
  Integer GetHeight() const { return Height_; }
  // Changing the size clears the list.
  void SetWidth(Integer Value);
  void SetHeight(Integer Value);
  void SetSize(Integer Width, Integer Height);
  Integer GetCount() const { return static_cast<Integer>(Images_.size()); }
  TColor GetBkColor() const { return BkColor_; }
  void SetBkColor(TColor Value) { BkColor_ = Value; }
  TDrawingStyle GetDrawingStyle() const { return DrawingStyle_; }
  void SetDrawingStyle(TDrawingStyle Value) { DrawingStyle_ = Value; }

  // Adds an image (cut into several when it is a multiple of Width wide). A bitmap with alpha
  // (from PNG) keeps it; Mask, when given, marks transparent pixels white. Returns the index of
  // the first image added.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // Pixels of MaskColor become transparent (clDefault: the bottom-left pixel).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddPng(TPngImage* Image);
  // Decodes PNG (or BMP) bytes and adds them.
  Integer AddImageData(const void* Data, size_t Size);
  void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void Delete(Integer Index);
  void Clear();
  void Move(Integer CurIndex, Integer NewIndex);

  // Draws image Index with its top-left at (X,Y); disabled images are drawn greyed.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle Style, TImageType Type,
            bool Enabled = true);
  // The image as a bitmap (white where transparent unless the bitmap keeps alpha: the bitmap's
  // AlphaFormat becomes afDefined).
  bool GetBitmap(Integer Index, TBitmap* Image);
  // The premultiplied pixels of one image (Width x Height words).
  const std::vector<uint32_t>* ImagePixels(Integer Index) const;

  void RegisterChanges(TChangeLink* Link);
  void UnRegisterChanges(TChangeLink* Link);
  void BeginUpdate() { ++UpdateCount_; }
  void EndUpdate();
  TNotifyEvent OnChange;
  void Assign(TPersistent* Source) override;

 protected:
  void Change();

 private:
  std::vector<std::vector<uint32_t>> Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseMaskColor);
  Integer Width_ = 16;
  Integer Height_ = 16;
  TColor BkColor_ = clNone;
  TDrawingStyle DrawingStyle_ = dsNormal;
  std::vector<std::vector<uint32_t>> Images_;
  std::vector<TChangeLink*> Links_;
  Integer UpdateCount_ = 0;
  bool Pending_ = false;
};

// The plain list as forms and controls hold it.
class TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  explicit TImageList(TComponent* AOwner = nullptr) : TCustomImageList(AOwner) {}
  std::string ClassName() const override { return "TImageList"; }
};

// The greyed look of a disabled image: premultiplied pixels in, greyed pixels out.
void MakeDisabledPixels(const uint32_t* In, uint32_t* Out, size_t Count);
