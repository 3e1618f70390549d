// Drawing calls given a rectangle far larger than their 20 x 20 canvas: each is bounded by what
// can show, so its time stays the same at n and at 10n (a ratio near 1). Stepping over the size
// the rectangle states instead shows a ratio near 10.
#include "ScalingTable.h"

#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "platform/graphics/Graphics.h"
#include "toolbars/AdvToolBar.h"

namespace {

TRect Around(int64_t N) {
  const Integer Side = static_cast<Integer>(N);
  return {-Side, -Side, Side, Side};
}

// Edges, frame controls, 3D frames, region frames and an inverting copy, around the canvas.
void CanvasCallsOnALargeRect(benchmark::State& State, int64_t N) {
  TBitmap B(20, 20);
  TBitmap Src(4, 4);
  TCanvas* C = B.GetCanvas();
  for (auto _ : State) {
    TRect R = Around(N);
    DrawEdge(C, R, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    R = Around(N);
    DrawFrameControl(C, R, DFC_BUTTON, DFCS_BUTTONPUSH);
    R = Around(N);
    DrawFrameControl(C, R, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    R = Around(N);
    Frame3D(C, R, clRed, clBlue, 3);
    HRGN Rgn = CreateRectRgnIndirect(Around(N));
    FrameRgn(C, Rgn, C->GetBrush(), 2, 2);
    DeleteObject(Rgn);
    C->SetCopyMode(cmSrcInvert);
    C->CopyRect(Around(N), Src.GetCanvas(), {0, 0, 4, 4});
    C->SetCopyMode(cmSrcCopy);
  }
}
QUENLOW_SCALING(CanvasCallsOnALargeRect, 1000000);

// The menus', panels' and toolbars' gradients around the canvas.
void ToolbarPaintOnALargeRect(benchmark::State& State, int64_t N) {
  TBitmap B(20, 20);
  TCanvas* C = B.GetCanvas();
  const TRect R = Around(N);
  for (auto _ : State) {
    MenuGradientFill(C, R, clRed, clBlue, gdVertical);
    MenuGradientFill(C, R, clYellow, clNavy, gdHorizontal);
    MenuBandGradient(C, R, clRed, clBlue, gdHorizontal, gtBoth, 6, 1);
    PaintPanelGradient(C, clRed, clBlue, false, R, 64);
    PaintMirrorGradient(C, R, clRed, clBlue, clLime, clNavy, gdVertical);
    DrawToolButtonGradient(C, clRed, clBlue, clBlack, R);
    PaintGradientBand(C, clRed, clBlue, true, R, 40);
  }
}
QUENLOW_SCALING(ToolbarPaintOnALargeRect, 1000000);

}  // namespace
