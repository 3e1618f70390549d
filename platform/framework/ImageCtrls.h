// TImage (a picture: natural size, stretched, proportional or centred, transparent) and TShape
// (rectangles, rounded rectangles, ellipses, squares and circles with a pen and a brush).
#pragma once

#include <memory>

#include "platform/framework/Controls.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  std::string ClassName() const override { return "TImage"; }
  TPicture* GetPicture() { return Picture_.get(); }
  void SetPicture(TPicture* V) { Picture_->Assign(V); }
  bool GetStretch() const { return Stretch_; }
  void SetStretch(bool V);
  bool GetProportional() const { return Proportional_; }
  void SetProportional(bool V);
  bool GetCenter() const { return Center_; }
  void SetCenter(bool V);
  bool GetTransparent() const { return Transparent_; }
  void SetTransparent(bool V);
  // The rectangle the picture is drawn into (client coordinates).
  TRect DestRect() const;
  void SetAutoSize(bool V) override;
  TNotifyEvent OnProgress;

 protected:
  void Paint() override;
  void PictureChanged();
  std::unique_ptr<TPicture> Picture_;
  bool Stretch_ = false;
  bool Proportional_ = false;
  bool Center_ = false;
  bool Transparent_ = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  std::string ClassName() const override { return "TShape"; }
  TShapeType GetShape() const { return Shape_; }
  void SetShape(TShapeType V);
  TPen* GetPen() { return Pen_.get(); }
  void SetPen(TPen* V) { Pen_->Assign(V); }
  TBrush* GetBrush() { return Brush_.get(); }
  void SetBrush(TBrush* V) { Brush_->Assign(V); }

 protected:
  void Paint() override;
  TShapeType Shape_ = stRectangle;
  std::unique_ptr<TPen> Pen_;
  std::unique_ptr<TBrush> Brush_;
};
