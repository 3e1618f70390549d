// A shown form holding an editing grid of records idN / kN in rows 1-9 (column 1 the id, column 2
// the value that is edited) with the application's own editor linked, and a model of those
// records: the fixture of the tests that follow each record through edits and changes of rows.
#pragma once

#include <map>
#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/editors/EditorTestSupport.h"

using TRecords = std::map<std::string, std::string>;

class RecordGridTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    Form->SetBounds(50, 50, 460, 300);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 440, 280);
    G->SetColCount(4);
    G->SetRowCount(10);
    for (int r = 0; r < 10; ++r) G->SetRowHeights(r, 22);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    Link = new TPlainEditLink(Form);
    G->SetEditLink(Link);
    for (int r = 1; r < 10; ++r) {
      G->SetCells(1, r, "id" + std::to_string(r));
      G->SetCells(2, r, "k" + std::to_string(r));
      Model["id" + std::to_string(r)] = "k" + std::to_string(r);
    }
    Prepare();
    ShowForm();
    G->SetFocus();
    Pump();
  }
  // What a table adds to the grid before the form shows.
  virtual void Prepare() = 0;
  TPoint Mid(int C, int R) const {
    const TRect Rc = G->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  void ClickCell(int C, int R, TShiftState Shift = {}) {
    const TPoint P = Mid(C, R);
    if (Shift.Contains(ssCtrl)) InputKeyDown(VK_CONTROL);
    Click(G, P.X, P.Y);
    if (Shift.Contains(ssCtrl)) InputKeyUp(VK_CONTROL);
    AdvanceTestClock(1000);
  }
  TAdvStringGrid* G = nullptr;
  TPlainEditLink* Link = nullptr;
  TRecords Model;
};
