// Pictures named by formatted text: THTMLPicture keeps the encoded bytes of an image and shows
// them (GIF frames one by one), THTMLPictureCache finds pictures by address, and
// TPictureContainer holds named pictures.
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Graphics.h"

using TDownloadProgressEvent = std::function<void(TObject* Sender, Cardinal dwSize, Cardinal dwTotSize)>;
using TDownloadCancelEvent = std::function<void(TObject* Sender, bool& Cancel)>;
using TDownloadCompleteEvent = std::function<void(TObject* Sender)>;
using TDownloadErrorEvent = std::function<void(TObject* Sender, const std::string& err)>;

// A picture file is read up to this many bytes; a longer one is refused.
constexpr size_t MaxPictureFileBytes = size_t(32) << 20;
// Reads a regular file whole, within MaxPictureFileBytes; false (and no bytes) otherwise.
bool ReadPictureFile(const std::string& FileName, std::string& Bytes);

class THTMLPictureCache;

class THTMLPicture : public TGraphic {
 public:
  THTMLPicture();
  ~THTMLPicture() override;
  std::string ClassName() const override { return "THTMLPicture"; }

  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override { return EmptyFlag; }
  // The size of the decoded picture (of the shown frame for a GIF); 0 without one.
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  // Keeps the bytes and decodes them; bytes that cannot be decoded raise and leave the
  // picture empty.
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override { return ImageData; }
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  // Reads the whole file (within MaxPictureFileBytes); any failure (a missing file, a longer
  // one too) leaves the picture empty.
  void LoadFromFile(const std::string& FileName);
  // The whole stream from its start (null: nothing); failures propagate.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // Form data through a stream: ReadData loads without OnChange, WriteData writes the bytes.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream) const { SaveToStream(Stream); }
  // Form data: as LoadFromMemory without OnChange; WriteData gives the bytes unchanged.
  void ReadData(const std::string& Bytes);
  std::string WriteData() const { return ImageData; }
  // The embedded resource Name of type "RCDATA"; nothing when there is none.
  void LoadFromResource(const std::string& Name);
  // "RES://name" and "FILE://path" are read; any other address is only recorded.
  void LoadFromAddress(const std::string& Address);
  void CreateOlePicture();
  bool IsGif() const;
  Integer FrameCount();
  Integer FrameDelay(Integer FrameNo);
  Integer FullWidth() const;
  Integer FullHeight() const;
  Integer GetFrame() const { return Frame_; }
  void SetFrame(Integer Value);
  void AdvanceFrame();
  bool StepAnimation();
  bool GetStretch() const { return Stretch; }
  void SetStretch(bool Value) { Stretch = Value; }

  std::string ImageData;
  bool EmptyFlag = true;
  bool Stretch = false;
  Integer PixelsPerInchX = 96;
  Integer PixelsPerInchY = 96;
  std::string RequestedUrl;
  // Set by LoadFromAddress: the cache that holds the picture finds it by this address.
  std::string PictureAddress;
  bool LoadInBackground = true;
  bool DownloadPending = false;
  Integer CachedFrameCount = -1;
  Word FrameLeft = 0;
  Word FrameTop = 0;
  Word FrameWidth = 0;
  Word FrameHeight = 0;
  bool FrameHasTransparency = false;
  Word FrameDisposalMethod = 0;
  Word ScreenWidth = 0;
  Word ScreenHeight = 0;
  Integer NextFrameTime = -1;
  Integer TickCount = -1;

  TNotifyEvent OnFrameChange;
  TDownloadProgressEvent OnDownLoadProgress;
  TDownloadCancelEvent OnDownLoadCancel;
  TDownloadCompleteEvent OnDownLoadComplete;
  TDownloadErrorEvent OnDownLoadError;

  // The decoded picture of the current frame (null when none).
  TGraphic* Decoded() const { return Ole_.get(); }
  // What the decoded picture takes, in bytes: for an animated GIF every frame's, as decoding it
  // gives (frames are decoded once and kept); Unweighable for bytes too costly to weigh. Counting
  // stops once past Limit.
  size_t DecodedBytes(size_t Limit = SIZE_MAX);
  static constexpr size_t Unweighable = SIZE_MAX / 4;

 private:
  friend class THTMLPictureCache;
  void ReleasePicture() { Ole_.reset(); }
  // The frames decoded so far, dropped whenever the bytes change.
  void ClearFrames() {
    Frames_.clear();
    HeadFrame_.reset();
    HeadShared_ = -1;
  }
  // Whether every frame shows the image that lies before the first frame (worked out once).
  bool HeadShared(size_t FirstFrame);
  // Sets PictureAddress, telling the cache that holds the picture.
  void SetAddress(const std::string& Address);
  Integer Frame_ = 1;
  std::shared_ptr<TGraphic> Ole_;
  std::vector<std::shared_ptr<TGraphic>> Frames_;
  std::shared_ptr<TGraphic> HeadFrame_;  // that image, decoded once for all the frames
  int HeadShared_ = -1;                  // -1: not worked out yet
  THTMLPictureCache* Cache_ = nullptr;  // the cache that owns the picture, if any
  size_t CacheSlot_ = 0;                // its place in that cache's list
};

// Pictures loaded by address, owned by the cache and found again by that exact address.
class THTMLPictureCache : public TObject {
 public:
  THTMLPictureCache() = default;
  ~THTMLPictureCache() override;
  THTMLPictureCache(const THTMLPictureCache&) = delete;
  THTMLPictureCache& operator=(const THTMLPictureCache&) = delete;
  std::string ClassName() const override { return "THTMLPictureCache"; }
  THTMLPicture* NewPicture();
  // Exact, case-sensitive match; null when none.
  THTMLPicture* PictureByAddress(const std::string& Address) const;
  // What the renderer asks for: the picture of the address, made and loaded when there is none.
  // A "FILE://" address also finds the picture of the same file named another way. A picture that
  // would take the cache past ByteBudget (encoded and decoded bytes together) is kept empty.
  THTMLPicture* PictureFor(const std::string& Address);
  size_t ByteBudget = size_t(128) << 20;
  size_t GetBytesHeld() const { return BytesHeld_; }
  // Raises EListError for a bad index.
  THTMLPicture* PictureAt(Integer Index) const;
  Integer GetCount() const { return static_cast<Integer>(Items_.size()); }
  void FreePictures();
  bool StepAnimations();

 private:
  friend class THTMLPicture;
  // What P holds, its bytes and decoded pictures; counting stops once past Limit.
  static size_t BytesOf(THTMLPicture* P, size_t Limit);
  void AddressChanged(THTMLPicture* P, const std::string& Old);
  std::vector<std::unique_ptr<THTMLPicture>> Items_;
  // The places in the list of the pictures of each address, in list order.
  std::unordered_map<std::string, std::vector<size_t>> ByAddress_;
  // Looked up at every picture a text names: maps, not lists searched whole.
  std::unordered_map<std::string, THTMLPicture*> Files_;    // device and inode of FILE:// pictures
  std::unordered_map<std::string, THTMLPicture*> Aliases_;  // other addresses of those files
  size_t BytesHeld_ = 0;
};

class TPictureCollection;

class TPictureItem : public TCollectionItem {
 public:
  explicit TPictureItem(TCollection* Collection);
  ~TPictureItem() override;
  std::string ClassName() const override { return "TPictureItem"; }
  THTMLPicture* GetPicture() const { return Picture_.get(); }
  void SetPicture(THTMLPicture* Value) { Picture_->Assign(Value); }
  // Copies Name, Tag and the picture of another item; any other source raises EInvalidCast.
  void Assign(TPersistent* Source) override;
  std::string Name;
  Integer Tag = 0;

 private:
  std::unique_ptr<THTMLPicture> Picture_;
};

class TPictureCollection : public TCollection {
 public:
  explicit TPictureCollection(TComponent* Owner);
  std::string ClassName() const override { return "TPictureCollection"; }
  TPictureItem* Add() { return static_cast<TPictureItem*>(TCollection::Add()); }
  // Raises EListError for a bad index.
  TPictureItem* ItemAt(Integer Index) const { return static_cast<TPictureItem*>(GetItem(Index)); }
  bool StepAnimations();
};

class TPictureContainer : public TComponent {
 public:
  explicit TPictureContainer(TComponent* AOwner = nullptr);
  ~TPictureContainer() override;
  std::string ClassName() const override { return "TPictureContainer"; }
  TPictureCollection* GetItems() const { return Items_.get(); }
  // Copies the items of Value into the container's own collection.
  void SetItems(TPictureCollection* Value);
  // ASCII letter case ignored; the first match in index order; null when none.
  virtual THTMLPicture* PictureByName(const std::string& Name);
  std::string GetVersion() const { return VersionNumberToText(GetVersionNumber()); }
  void SetVersion(const std::string&) {}
  static Cardinal GetVersionNumber() { return 0x01000000; }

 private:
  std::unique_ptr<TPictureCollection> Items_;
};
