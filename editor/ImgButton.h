// An owner-drawn push button showing a PNG image from the program's resources, flat (with
// hover and pressed faces), rounded flat, or in the system's push-button frame.
#pragma once

#include <memory>
#include <string>

#include "editor/PNGFuncs.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/StdCtrls.h"

enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TImgButton : public TButton {
 public:
  explicit TImgButton(TComponent* AOwner);
  ~TImgButton() override;
  std::string ClassName() const override { return "TImgButton"; }

  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  TColor GetColor() const { return FaceColor_; }
  void SetColor(TColor V);
  const std::string& GetCaption() const { return GetText(); }
  void SetCaption(const std::string& V);
  TComponent* GetEditComponent() const { return EditComponent_; }
  void SetEditComponent(TComponent* V);
  bool GetDefault() const { return TButton::GetDefault(); }
  void SetDefault(bool V);
  TColor GetDownColor() const { return DownColor_; }
  void SetDownColor(TColor V) { DownColor_ = V; }
  TPicture* GetButtonHiImage() const { return HiImage_.get(); }
  void SetButtonHiImage(TPicture* V);
  bool GetImageResLoad() const { return ImageResLoad_; }
  void SetImageResLoad(bool V) { ImageResLoad_ = V; }
  const std::string& GetImageResource() const { return ImageResource_; }
  void SetImageResource(const std::string& V);
  int GetImageSize() const { return ImageSize_; }
  void SetImageSize(int V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TButtonLayout GetLayout() const { return Layout_; }
  void SetLayout(TButtonLayout V);
  int GetMargin() const { return Margin_; }
  void SetMargin(int V);
  bool GetNoText() const { return NoText_; }
  void SetNoText(bool V);
  int GetOverMargin() const { return OverMargin_; }
  void SetOverMargin(int V);
  TColor GetOverColor() const { return OverColor_; }
  void SetOverColor(TColor V);
  TColor GetHoverColor() const { return HoverColor_; }
  void SetHoverColor(TColor V) { HoverColor_ = V; }
  bool GetRounded() const { return Rounded_; }
  void SetRounded(bool V);
  TButtonStyle GetStyle() const { return Style_; }
  void SetStyle(TButtonStyle V);

  // (Re)loads ImageResource and its faded copy; nothing while the form loads or is designed.
  void LoadImage();
  // The module whose resources are searched: the program's own.
  const void* ResourceModule() const { return nullptr; }
  // Paints the button for an owner-draw request.
  void DrawItem(const DRAWITEMSTRUCT& DrawItemStruct);
  // The framework tells the button whether it is its form's current default button.
  virtual void SetButtonStyle(bool ADefault);

  // State a status panel or a test may look at.
  bool GetHovering() const { return Hover_; }
  bool GetIsDefault() const { return IsDefault_; }
  TPngImage* GetPngImage() const { return Png_.get(); }
  TPngImage* GetFadedImage() const { return Faded_.get(); }

  void WndProc(TMessage& Message) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;

 private:
  bool Busy() const { return InState(csLoading) || InState(csDesigning); }
  void Shape(TCanvas* C, const TRect& R);
  TColor BorderColor_ = clGray;
  TColor FaceColor_ = clBtnFace;
  TComponent* EditComponent_ = nullptr;
  TColor DownColor_ = clBtnFace;
  std::unique_ptr<TPicture> HiImage_;
  bool ImageResLoad_ = false;
  std::string ImageResource_;
  int ImageSize_ = 0;
  bool Flat_ = false;
  TButtonLayout Layout_ = blGlyphLeft;
  int Margin_ = -1;
  bool NoText_ = false;
  int OverMargin_ = 0;
  TColor OverColor_ = clBlack;
  TColor HoverColor_ = clBtnFace;
  bool Rounded_ = false;
  TButtonStyle Style_ = bsAutoDetect;
  bool Hover_ = false;
  bool IsDefault_ = false;
  bool HiImageSet_ = false;
  std::unique_ptr<TPngImageEx> Png_;
  std::unique_ptr<TPngImageEx> Faded_;
};
