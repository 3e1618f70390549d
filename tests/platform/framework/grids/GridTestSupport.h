// A string grid on a shown form, driven by synthetic input, with hooks that record what the
// grid asks of its descendants.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/Forms.h"
#include "platform/framework/Grids.h"

// Tests act on the grid through the fixture, which turns client coordinates into screen input and
// then runs the message loop, so handlers have run by the time a helper returns. The probe
// overrides note each call in public logs and counters and then pass it on to TStringGrid, so
// behaviour stays that of the plain grid. SetUp leaves the form unshown, so a test can configure
// the grid first and then call ShowAndFocus before sending input.
class TProbeGrid : public TStringGrid {
 public:
  explicit TProbeGrid(TComponent* Owner) : TStringGrid(Owner) {}
  std::vector<std::string> EditLog;          // "c,r=text" per SetEditText
  std::vector<std::string> DrawLog;          // "c,r:FSX" per DrawCell (fixed, selected, focused)
  int ColWidthsChangedCount = 0, RowHeightsChangedCount = 0, TopLeftChangedCount = 0;
  std::vector<std::pair<int, int>> ColumnMoves, RowMoves;
  bool LogDraws = false;

  using TCustomGrid::CalcSizingState;
  using TCustomGrid::GetEditText;

 protected:
  void SetEditText(int ACol, int ARow, const std::string& Value) override {
    // Logged before the inherited call, so the entry holds the value as passed in; text "ab" for
    // column 2, row 3 gives "2,3=ab".
    EditLog.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
    TStringGrid::SetEditText(ACol, ARow, Value);
  }
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override {
    // Off by default, so a test turns it on just around the painting it wants to inspect. A cell
    // with no state flags still logs its colon, as in "2,3:", and a fixed, selected one gives
    // "2,3:FS".
    if (LogDraws) {
      std::string S = std::to_string(ACol) + "," + std::to_string(ARow) + ":";
      if (AState.Contains(gdFixed)) S += "F";
      if (AState.Contains(gdSelected)) S += "S";
      if (AState.Contains(gdFocused)) S += "X";
      DrawLog.push_back(S);
    }
    TStringGrid::DrawCell(ACol, ARow, ARect, AState);
  }
  void ColWidthsChanged() override {
    ++ColWidthsChangedCount;
    TStringGrid::ColWidthsChanged();
  }
  void RowHeightsChanged() override {
    ++RowHeightsChangedCount;
    TStringGrid::RowHeightsChanged();
  }
  void TopLeftChanged() override {
    ++TopLeftChangedCount;
    TStringGrid::TopLeftChanged();
  }
  void ColumnMoved(int From, int To) override {
    ColumnMoves.push_back({From, To});
    TStringGrid::ColumnMoved(From, To);
  }
  void RowMoved(int From, int To) override {
    RowMoves.push_back({From, To});
    TStringGrid::RowMoved(From, To);
  }
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    // The form is created with Application as owner and the grid with the form, so the fixture
    // deletes neither itself.
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 520, 360);
    Grid = new TProbeGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 400, 250);
  }
  void TearDown() override { ResetApplication(); }
  void ShowAndFocus() {
    Form->Show();
    Pump();
    Grid->SetFocus();
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  TPoint At(int X, int Y) const { return Grid->ClientToScreen({X, Y}); }
  // The middle of a cell in client coordinates.
  TPoint Mid(int C, int R) const {
    // Integer division drops the half: edges 10 and 75 give 42.
    TRect Rc = Grid->CellRect(C, R);
    return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
  }
  // Modifiers go down before the key and come up after it in reverse order, so the key's press and
  // release both fall while they are held.
  void Key(Word K, bool Shift = false, bool Ctrl = false) {
    if (Shift) InputKeyDown(VK_SHIFT);
    if (Ctrl) InputKeyDown(VK_CONTROL);
    InputKeyDown(K);
    InputKeyUp(K);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
  }
  // Each click or drag starts after the double-click time, so presses never pair up.
  void Click(TPoint ClientPt, bool Shift = false) {
    AdvanceTestClock(1000);
    if (Shift) InputKeyDown(VK_SHIFT);
    InputMouseMove(At(ClientPt.X, ClientPt.Y));
    InputMouseDown(mbLeft, At(ClientPt.X, ClientPt.Y));
    InputMouseUp(mbLeft, At(ClientPt.X, ClientPt.Y));
    if (Shift) InputKeyUp(VK_SHIFT);
    Pump();
  }
  void Drag(TPoint From, TPoint To) {
    AdvanceTestClock(1000);
    InputMouseMove(At(From.X, From.Y));
    InputMouseDown(mbLeft, At(From.X, From.Y));
    // Lets the grid handle the press before the pointer moves.
    Pump();
    // A halfway stop makes the drag pass through an intermediate point: from X 10 to X 110 it
    // visits 60 first.
    InputMouseMove(At((From.X + To.X) / 2, (From.Y + To.Y) / 2));
    InputMouseMove(At(To.X, To.Y));
    Pump();
    InputMouseUp(mbLeft, At(To.X, To.Y));
    Pump();
  }

  TForm* Form = nullptr;
  TProbeGrid* Grid = nullptr;
};
