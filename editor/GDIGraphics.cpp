#include "editor/GDIGraphics.h"

#include <cmath>
#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/graphics/GdiPlus.h"

namespace GDIGraphics {

void TLineShape::SetPoints(Integer AX1, Integer AY1, Integer AX2, Integer AY2) {
  X1 = AX1;
  Y1 = AY1;
  X2 = AX2;
  Y2 = AY2;
  const Integer dx = CheckedSub(X1, X2), dy = CheckedSub(Y1, Y2);
  Length = std::sqrt(static_cast<long double>(CheckedAdd(CheckedMul(dx, dx), CheckedMul(dy, dy))));
  HeadSize = 20.0L;
  if (Y1 == Y2) return;
  Angle = std::fabs(std::atan(std::fabs(static_cast<long double>(X2 - X1)) / std::fabs(static_cast<long double>(Y2 - Y1))) -
                    M_PIl / 2) *
          360.0L / 2.0L / M_PIl;
}

void TLineShape::DrawOutline(TGPGraphics* Graphics, const TGPPen* Pen, const float (*Points)[4], int Count) const {
  TGPGraphicsPath path;
  path.StartFigure();
  for (int i = 0; i < Count; ++i) path.AddLine(Points[i][0], Points[i][1], Points[i][2], Points[i][3]);
  path.CloseFigure();
  Graphics->TranslateTransform(static_cast<float>(X1), static_cast<float>(Y1), MatrixOrderPrepend);
  TGPMatrix matrix;
  // Turned about the start so that it points at the end, which lies to the right.
  if (Y2 != Y1) {
    matrix.Rotate(static_cast<float>(Y1 < Y2 ? Angle : -Angle), MatrixOrderPrepend);
    path.Transform(&matrix);
  }
  Graphics->DrawPath(Pen, &path);
  Graphics->ResetTransform();
}

void Arrow::Draw(TGPGraphics* Graphics, const TGPPen* Pen) const {
  const float L = static_cast<float>(Length), H = static_cast<float>(HeadSize);
  const float lines[6][4] = {
      {0, -0.03f * H, L - H, -0.03f * H},        // upper edge of the shaft
      {L - H, -0.05f * H, L - H, -0.2f * H},     // up to the upper barb
      {L - H, -0.2f * H, L, 0},                  // to the tip
      {L, 0, L - H, 0.2f * H},                   // to the lower barb
      {L - H, 0.2f * H, L - H, 0.03f * H},       // back to the shaft
      {L - H, 0.03f * H, 0, 0.03f * H},          // lower edge of the shaft
  };
  DrawOutline(Graphics, Pen, lines, 6);
}

void PathLine::Draw(TGPGraphics* Graphics, const TGPPen* Pen) const {
  const float L = static_cast<float>(Length), H = static_cast<float>(HeadSize);
  const float lines[3][4] = {
      {0, -0.03f * H, L, -0.03f * H},
      {L, -0.03f * H, L, 0.03f * H},
      {L, 0.03f * H, 0, 0.03f * H},
  };
  DrawOutline(Graphics, Pen, lines, 3);
}

}  // namespace GDIGraphics
