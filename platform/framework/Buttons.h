// The speed button: a windowless button with a glyph, flat or raised, that can stay down and
// belong to a group of exclusive buttons.
#pragma once

#include <memory>

#include "platform/framework/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  std::string ClassName() const override { return "TSpeedButton"; }
  // The glyph holds NumGlyphs images side by side: up, disabled, down, exclusive.
  TBitmap* GetGlyph() { return Glyph_.get(); }
  void SetGlyph(TBitmap* V);
  int GetNumGlyphs() const { return NumGlyphs_; }
  void SetNumGlyphs(int V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  bool GetTransparent() const { return Transparent_; }
  void SetTransparent(bool V);
  bool GetDown() const { return Down_; }
  void SetDown(bool V);
  int GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(int V) { GroupIndex_ = V; }
  bool GetAllowAllUp() const { return AllowAllUp_; }
  void SetAllowAllUp(bool V) { AllowAllUp_ = V; }
  TButtonLayout GetLayout() const { return Layout_; }
  void SetLayout(TButtonLayout V);
  int GetMargin() const { return Margin_; }
  void SetMargin(int V);
  int GetSpacing() const { return Spacing_; }
  void SetSpacing(int V);
  TButtonState GetState() const { return State_; }
  bool MouseInControl() const { return MouseInControl_; }
  void Click() override;
  void WndProc(TMessage& Message) override;

 protected:
  // Caption, checked state and group follow a linked action.
  TControlActionLink* CreateActionLink() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdateExclusive();
  std::unique_ptr<TBitmap> Glyph_;
  int NumGlyphs_ = 1;
  bool Flat_ = false;
  bool Transparent_ = true;
  bool Down_ = false;
  bool Dragging_ = false;
  int GroupIndex_ = 0;
  bool AllowAllUp_ = false;
  TButtonLayout Layout_ = blGlyphLeft;
  int Margin_ = -1;
  int Spacing_ = 4;
  TButtonState State_ = bsUp;
};
