// Loading PNG images from the program's resources and making their faded (disabled) copies.
#pragma once

#include <string>

#include "platform/graphics/Graphics.h"

// The colour type a PNG file was stored with; the decoded pixels are always ARGB, but a palette
// image is treated differently when faded.
enum TPngColorType { pctGrayscale, pctRGB, pctPalette, pctGrayscaleAlpha, pctRGBAlpha };

// A PNG image that remembers the colour type of the file it was decoded from.
class TPngImageEx : public TPngImage {
 public:
  std::string ClassName() const override { return "TPngImageEx"; }
  void LoadFromMemory(const void* Data, size_t Size) override;
  void Assign(TPersistent* Source) override;
  TPngColorType GetColorType() const { return ColorType_; }

 private:
  TPngColorType ColorType_ = pctRGBAlpha;
};

// Loads the resource Name of type "PNG" from Module (null: the program's own resources) into
// Image. False, with Image unchanged, when there is no such resource or its bytes are no PNG.
bool LoadPngResource(TPngImage* Image, const std::string& Name, const void* Module = nullptr);

// Makes Dest a copy of Source at one third of its opacity (alpha a becomes a / 3). A palette
// image is copied as it is: its copy keeps the source's opacity.
void MakeFadedPng(TPngImage* Source, TPngImage* Dest);
