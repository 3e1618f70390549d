// TImage and TShape.
#include "platform/framework/ImageCtrls.h"

#include <algorithm>

// Shows a picture or a simple figure inside a control's bounds. Changes to the picture, pen or
// brush arrive through OnChange handlers that capture the control and end in Invalidate, so
// drawing happens only in Paint. The image works out its target rectangle afresh at each paint, so
// no cached layout can go stale.
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), Picture_(std::make_unique<TPicture>()) {
  Picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(0, 0, 105, 105);
}

// The handler captures this, so it is detached before Picture_ is destroyed.
TImage::~TImage() { Picture_->OnChange = nullptr; }

void TImage::SetStretch(bool V) {
  Stretch_ = V;
  Invalidate();
}
void TImage::SetProportional(bool V) {
  Proportional_ = V;
  Invalidate();
}
void TImage::SetCenter(bool V) {
  Center_ = V;
  Invalidate();
}
void TImage::SetTransparent(bool V) {
  Transparent_ = V;
  if (TGraphic* G = Picture_->GetGraphic()) G->SetTransparent(V);
  Invalidate();
}

void TImage::SetAutoSize(bool V) {
  TGraphicControl::SetAutoSize(V);
  PictureChanged();
}

void TImage::PictureChanged() {
  TGraphic* G = Picture_->GetGraphic();
  // Only true is pushed, so with Transparent_ off a new graphic keeps its own setting.
  if (G && Transparent_) G->SetTransparent(true);
  if (AutoSize_ && G && !G->GetEmpty()) SetBounds(Left_, Top_, G->GetWidth(), G->GetHeight());
  Invalidate();
}

TRect TImage::DestRect() const {
  TGraphic* G = Picture_->GetGraphic();
  int W = G ? G->GetWidth() : 0, H = G ? G->GetHeight() : 0;
  int CW = Width_, CH = Height_;
  // Without Stretch_, Proportional_ only shrinks: a picture that fits keeps its size.
  if (W > 0 && H > 0 && (Stretch_ || (Proportional_ && (W > CW || H > CH)))) {
    if (Proportional_) {
      // Keep the aspect: the side that hits the limit first decides.
      if (static_cast<long long>(CW) * H < static_cast<long long>(CH) * W) {
        // H comes first because it needs the unscaled W. A 200x100 picture in 105x105 gives H =
        // 100 * 105 / 200 = 52, then W = 105.
        H = static_cast<int>(static_cast<long long>(H) * CW / W);
        W = CW;
      } else {
        W = static_cast<int>(static_cast<long long>(W) * CH / H);
        H = CH;
      }
    } else {
      W = CW;
      H = CH;
    }
  }
  int X = 0, Y = 0;
  if (Center_) {
    // Negative when the picture is wider than the control, which crops both sides about equally.
    X = (CW - W) / 2;
    Y = (CH - H) / 2;
  }
  return Rect(X, Y, X + W, Y + H);
}

void TImage::Paint() {
  TGraphic* G = Picture_->GetGraphic();
  if (!G || G->GetEmpty()) return;
  GetCanvas()->StretchDraw(DestRect(), G);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), Pen_(std::make_unique<TPen>()), Brush_(std::make_unique<TBrush>()) {
  Pen_->OnChange = [this](TObject*) { Invalidate(); };
  Brush_->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 65, 65);
}

TShape::~TShape() {
  Pen_->OnChange = nullptr;
  Brush_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType V) {
  if (Shape_ == V) return;
  Shape_ = V;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* C = GetCanvas();
  C->SetPen(Pen_.get());
  C->SetBrush(Brush_.get());
  int PW = Pen_->GetWidth();
  int X = PW / 2, Y = X;
  // Insets the outline by about half the pen: width 65 with pen 3 gives X = 1, W = 63.
  int W = Width_ - PW + 1, H = Height_ - PW + 1;
  if (PW == 0) {
    W -= 1;
    H -= 1;
  }
  if (Shape_ == stSquare || Shape_ == stRoundSquare || Shape_ == stCircle) {
    int S = std::min(W, H);
    X += (W - S) / 2;
    Y += (H - S) / 2;
    W = H = S;
  }
  switch (Shape_) {
    case stRectangle:
    case stSquare: C->Rectangle(X, Y, X + W, Y + H); break;
    case stRoundRect:
    case stRoundSquare: C->RoundRect(X, Y, X + W, Y + H, std::min(W, H) / 4, std::min(W, H) / 4); break;
    case stEllipse:
    case stCircle: C->Ellipse(X, Y, X + W, Y + H); break;
  }
}
