// TRTFLabel: a windowless label that shows an RTF document, formatted by a hidden rich edit
// into the label's canvas.
#pragma once

#include <string>

#include "platform/framework/RichEdit.h"
#include "platform/framework/StdCtrls.h"

class TRTFLabel : public TCustomLabel {
 public:
  explicit TRTFLabel(TComponent* AOwner);
  ~TRTFLabel() override;
  std::string ClassName() const override { return "TRTFLabel"; }

  // The RTF source, passed to the editor byte for byte; shown at the next repaint.
  const std::string& GetRichText() const { return RichText_; }
  void SetRichText(const std::string& V) {
    RichText_ = V;
    Parsed_ = false;
  }
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  std::string GetVersion() const { return VersionNumberToText(GetVersionNumber()); }
  void SetVersion(const std::string&) {}
  virtual Cardinal GetVersionNumber() const { return 0x01030000; }

  // Formats RichText into R of the canvas.
  void RenderRichText(TCanvas* Canvas, const TRect& R);
  // The formatting rectangle in twips for R at the given resolution (0 counts as 96), with a
  // margin of one pixel.
  static TRect TwipsRect(const TRect& R, int PixelsX, int PixelsY);
  TRichEdit* GetHiddenEditor() const { return HiddenEditor_; }

  void Loaded() override;

 protected:
  void Paint() override;

 private:
  TRichEdit* HiddenEditor_ = nullptr;
  std::string RichText_;
  bool Painting_ = false;
  bool Parsed_ = false;  // the editor holds RichText already: a repaint need not parse it again
};
