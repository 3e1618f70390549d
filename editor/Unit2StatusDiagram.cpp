// The flow diagram between the status boxes: which connections feed the comparisons, and which
// comparisons feed the reports and e-mails, by the states the status check left.
#include <memory>

#include "editor/GDIGraphics.h"
#include "editor/ImgButton.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/GdiPlus.h"

using GDIGraphics::Arrow;
using GDIGraphics::PathLine;

namespace {

// Takes the control's position and size once, in its parent's coordinates, so all geometry of one
// paint works on the same numbers. Halves round down: with T 10 and H 25, MiddleY gives 22.
struct TBounds {
  Integer L, T, W, H;
  explicit TBounds(const TControl* C) : L(C->GetLeft()), T(C->GetTop()), W(C->GetWidth()), H(C->GetHeight()) {}
  Integer MiddleY() const { return CheckedAdd(T, H / 2); }
  Integer Right() const { return CheckedAdd(L, W); }
};

// The arrow exists only for this one drawing: it is made without an owner, so the unique_ptr has
// to free it. The pen stays the caller's.
void DrawArrow(TGPGraphics* G, const TGPPen* Pen, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  std::unique_ptr<Arrow> a(new Arrow(nullptr));
  a->SetPoints(X1, Y1, X2, Y2);
  a->Draw(G, Pen);
}

}  // namespace

void TForm2::AdvPanel5Paint(TObject*, TCanvas* ACanvas, const TRect&) {
  TGPGraphics graphics(ACanvas);
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  graphics.SetPixelOffsetMode(PixelOffsetModeHighQuality);
  const ARGB green = MakeColor(255, 177, 192, 140);
  const TGPPen thin(green, 2.0f), thick(green, 3.0f);

  const TBounds C1(Connection1), C2(Connection2), S(Structure), D(Data), R(Reports), E(Emails);
  const AnsiString valid = "activeValid", invalid = "activeInvalid", inactive = "inactive";
  // Only "activeValid" counts as on. A state that is none of the three, such as an empty one, is
  // neither on nor off, so a connection in it also stops the arrow of the other one.
  const bool c1 = Connection1Status == valid, c2 = Connection2Status == valid;
  const bool c1Off = Connection1Status == invalid || Connection1Status == inactive;
  const bool c2Off = Connection2Status == invalid || Connection2Status == inactive;

  // The frame around the two comparisons.
  const Integer fx = CheckedSub(S.L, S.W / 6), fy = CheckedSub(S.T, S.H / 6);
  // A sixth of the box is added on both sides: S.W 120 gives margins of 20 and a frame 160 wide.
  const Integer fw = CheckedAdd(S.W, CheckedMul(2, S.W / 6));
  // From the top of Structure to the bottom of Data plus both margins. With S.T 50, D.T 150 and
  // both heights 60, fy is 40 and fh is 210 - 50 + 10 + 10 = 180, so the frame ends at 220.
  const Integer fh = CheckedAdd(CheckedAdd(CheckedSub(CheckedAdd(D.T, D.H), S.T), S.H / 6), D.H / 6);
  // The two arrow heights lie a twentieth of the frame above and below its middle: 121 and 139 in
  // that example.
  const Integer upper = CheckedSub(CheckedAdd(fy, fh / 2), fh / 20), lower = CheckedAdd(CheckedAdd(fy, fh / 2), fh / 20);

  // Connections to the comparisons.
  if (c1 && c2) {
    graphics.DrawRectangle(&thick, static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(fw),
                           static_cast<float>(fh));
    // The bar joins the comparisons only when both are active, whether valid or not.
    auto used = [&](const AnsiString& State) { return State == valid || State == invalid; };
    if (used(StructureStatus) && used(DataStatus)) {
      std::unique_ptr<PathLine> bar(new PathLine(nullptr));
      bar->SetPoints(CheckedAdd(S.L, S.W / 2), CheckedAdd(S.T, S.H), CheckedAdd(D.L, D.W / 2), D.T);
      bar->Draw(&graphics, &thin);
    }
    DrawArrow(&graphics, &thin, C1.Right(), C1.MiddleY(), CheckedSub(fx, 3), upper);
    DrawArrow(&graphics, &thin, C2.Right(), C2.MiddleY(), CheckedSub(fx, 3), lower);
  } else if (c1 && c2Off) {
    // With one valid connection no frame is drawn, so the arrow runs to the Structure box itself.
    DrawArrow(&graphics, &thin, C1.Right(), C1.MiddleY(), S.L, S.MiddleY());
  } else if (c1Off && c2) {
    DrawArrow(&graphics, &thin, C2.Right(), C2.MiddleY(), S.L, S.MiddleY());
  }

  // Comparisons to the outputs.
  const bool s = StructureStatus == valid, d = DataStatus == valid;
  const bool sOff = StructureStatus == inactive, dOff = DataStatus == inactive;
  const bool both = c1 && c2, one = c1 != c2;
  auto fromFrame = [&] {
    DrawArrow(&graphics, &thin, CheckedAdd(fx, fw), upper, R.L, R.MiddleY());
    DrawArrow(&graphics, &thin, CheckedAdd(fx, fw), lower, E.L, E.MiddleY());
  };
  // The two arrows leave a sixth of the height above and below the middle, so they start apart: 10
  // pixels each way for a box 60 high.
  auto fromBox = [&](const TBounds& B) {
    DrawArrow(&graphics, &thin, B.Right(), CheckedSub(B.MiddleY(), B.H / 6), R.L, R.MiddleY());
    DrawArrow(&graphics, &thin, B.Right(), CheckedAdd(B.MiddleY(), B.H / 6), E.L, E.MiddleY());
  };
  if (s && d) {
    fromFrame();
  } else if (s && dOff) {
    // With the other comparison inactive, the source follows the connections: the frame for two
    // valid ones, the box for one, nothing for none. An "activeInvalid" comparison is neither
    // valid nor off, so it leaves the outputs without arrows.
    if (both)
      fromFrame();
    else if (one)
      fromBox(S);
  } else if (sOff && d) {
    if (both)
      fromFrame();
    else if (one)
      fromBox(D);
  }
}
