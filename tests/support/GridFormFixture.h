// A shown form holding one string grid, for the tests that paint the grid and read its picture
// back. A suite makes the form and grid in its SetUp, sets what it needs and then shows it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

// A grid's client area as it is on screen once every pending paint is done.
inline std::unique_ptr<TBitmap> GridClientSnapshot(TAdvStringGrid* G) {
  UpdateAllWindows();
  auto B = std::make_unique<TBitmap>();
  B->SetSize(G->GetClientWidth(), G->GetClientHeight());
  HDC DC = GetDC(G->GetHandle());
  BitBlt(B->GetCanvas(), 0, 0, B->GetWidth(), B->GetHeight(), DC, 0, 0, SRCCOPY);
  ReleaseDC(G->GetHandle(), DC);
  return B;
}

// A shown 500 x 500 form, for suites that make their own grids on it.
class ShownFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 500);
    Form->Show();
  }
  void TearDown() override { ResetApplication(); }
  TForm* Form = nullptr;
};

class GridFormTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetApplication(); }

  // A FormW x FormH form with a GridW x GridH grid of Cols x Rows cells in its top left corner.
  void MakeGridForm(int FormW, int FormH, int GridW, int GridH, int Cols, int Rows) {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, FormW, FormH);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, GridW, GridH);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
  }
  void ShowForm() {
    Form->Show();
    Application->ProcessMessages();
  }

  // The grid's client area as shown.
  std::unique_ptr<TBitmap> Snapshot() {
    G->Invalidate();
    return GridClientSnapshot(G);
  }

  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
};
