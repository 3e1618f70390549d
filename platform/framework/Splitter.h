// The splitter: a bar between two aligned controls that resizes the one before it.
#pragma once

#include "platform/framework/Controls.h"

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* AOwner);
  std::string ClassName() const override { return "TSplitter"; }
  int GetMinSize() const { return MinSize_; }
  void SetMinSize(int V) { MinSize_ = V < 1 ? 1 : V; }
  bool GetBeveled() const { return Beveled_; }
  void SetBeveled(bool V);
  TResizeStyle GetResizeStyle() const { return ResizeStyle_; }
  void SetResizeStyle(TResizeStyle V) { ResizeStyle_ = V; }
  bool GetAutoSnap() const { return AutoSnap_; }
  void SetAutoSnap(bool V) { AutoSnap_ = V; }
  // The control the splitter resizes: the one aligned to the same side that touches it.
  TControl* FindControl() const;
  TNotifyEvent OnMoved;
  TCanResizeEvent OnCanResize;
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool Horizontal() const { return Align_ == alTop || Align_ == alBottom; }
  int MinSize_ = 30;
  bool Beveled_ = false;
  bool AutoSnap_ = true;
  TResizeStyle ResizeStyle_ = rsPattern;
  TControl* Control_ = nullptr;
  TPoint DownPos_;
  int StartSize_ = 0;
  int MaxSize_ = 0;
  bool Dragging_ = false;
};
