// Panels and bevels.
#pragma once

#include "platform/framework/StdCtrls.h"

// Declares the bevel kinds and the controls drawn with them. A panel holds other controls and
// insets them by its border and bevels, while TBevel only paints a shape within its own bounds.
// Both share TBevelCut, which for panels also offers no ring at all or a blank one.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
using TBevelStyle = TBevelCut;  // bsLowered/bsRaised of TBevel read as bvLowered/bvRaised
using TBevelWidth = int;

// The frame is built from outside in: outer bevel, border, inner bevel. Setters that change its
// thickness realign the children as well as repaint.
class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomPanel"; }
  TBevelCut GetBevelInner() const { return BevelInner_; }
  void SetBevelInner(TBevelCut V);
  TBevelCut GetBevelOuter() const { return BevelOuter_; }
  void SetBevelOuter(TBevelCut V);
  int GetBevelWidth() const { return BevelWidth_; }
  void SetBevelWidth(int V);
  int GetBorderWidth() const { return BorderWidth_; }
  void SetBorderWidth(int V);
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V);
  bool GetFullRepaint() const { return FullRepaint_; }
  // Nothing is repainted here; the flag is read at the next WM_SIZE.
  void SetFullRepaint(bool V) { FullRepaint_ = V; }
  void AdjustClientRect(TRect& Rect) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  TBevelCut BevelInner_ = bvNone;
  // With the other defaults this gives a single raised ring one pixel wide, so children start at
  // 1,1 inside the client area.
  TBevelCut BevelOuter_ = bvRaised;
  int BevelWidth_ = 1;
  int BorderWidth_ = 0;
  TBorderStyle BorderStyle_ = bsNone;
  TAlignment Alignment_ = taCenter;
  bool FullRepaint_ = true;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
  std::string ClassName() const override { return "TPanel"; }
};

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);
  std::string ClassName() const override { return "TBevel"; }
  TBevelShape GetShape() const { return Shape_; }
  void SetShape(TBevelShape V);
  // bvLowered or bvRaised.
  TBevelCut GetStyle() const { return Style_; }
  void SetStyle(TBevelCut V);

 protected:
  void Paint() override;
  TBevelShape Shape_ = bsBox;
  // Paint tests only for bvLowered, so each other value draws with the raised colours.
  TBevelCut Style_ = bvLowered;
};
