// Two small outline shapes of the status flow diagram, drawn anti-aliased: an arrow pointing from
// its start to its end, and a plain bar between two points.
#pragma once

#include "platform/core/Component.h"

class TGPGraphics;
class TGPPen;

namespace GDIGraphics {

// The outline of a shape along the line from (X1, Y1) to (X2, Y2); HeadSize is the unit of its
// proportions. Shapes point rightwards: the diagram draws none whose end lies left of its start.
class TLineShape : public TComponent {
 public:
  explicit TLineShape(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TLineShape"; }
  Integer X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  long double Angle = 0;  // degrees from the horizontal, 0 < Angle <= 90; unused for a level line
  long double Length = 0;
  long double HeadSize = 0;
  void SetPoints(Integer AX1, Integer AY1, Integer AX2, Integer AY2);

 protected:
  // Draws the closed outline through Points (in the shape's own frame: x along the line).
  void DrawOutline(TGPGraphics* Graphics, const TGPPen* Pen, const float (*Points)[4], int Count) const;
};

class Arrow : public TLineShape {
 public:
  explicit Arrow(TComponent* AOwner) : TLineShape(AOwner) {}
  std::string ClassName() const override { return "Arrow"; }
  void Draw(TGPGraphics* Graphics, const TGPPen* Pen) const;
};

class PathLine : public TLineShape {
 public:
  explicit PathLine(TComponent* AOwner) : TLineShape(AOwner) {}
  std::string ClassName() const override { return "PathLine"; }
  void Draw(TGPGraphics* Graphics, const TGPPen* Pen) const;
};

}  // namespace GDIGraphics
