// The floating footer's strip: a panel docked at the grid's bottom that shows the last row as
// fixed totals, a preview of one column of the current row, or a filled-in text template.
#pragma once

#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/ExtCtrls.h"

class TFooterPanel : public TCustomPanel {
 public:
  explicit TFooterPanel(TAdvStringGrid* AGrid);
  std::string ClassName() const override { return "TFooterPanel"; }
  TAdvStringGrid* GetGrid() const { return Grid_; }
  // The template with each "<#n>" replaced by the text of column n of the current row.
  std::string ExpandTemplate(const std::string& Template);
  // The footer column under x (panel coordinates), -1 beyond the columns.
  Integer FooterColumnAt(Integer X);
  // The column whose hint is shown, -1 for none.
  Integer GetHintColumn() const { return HintCol_; }
  // The width of the part that follows the grid's shown columns.
  Integer PaintedWidth();
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void PaintFixedLastRow(TCanvas* C, const TRect& Part);
  void PaintPreview(TCanvas* C, const TRect& Part);
  TAdvStringGrid* Grid_;
  Integer HintCol_ = -1;
};
