// Grid editors and the grid sized before their windows exist lay themselves out for the size they
// end with.
#include "grid/ASGEdit.h"
#include "grid/AdvGrid.h"
#include "grid/asgspin.h"
#include "support/SizedBeforeWindow.h"

namespace {

using namespace sized_before_window;

TEST_F(SizedBeforeWindowTest, GridControlsFollowTheFinalSize) {
  Check({
      {"grid spin edit",
       [](TForm* F) {
         auto* E = Parented<TAsgSpinEdit>(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         return E;
       },
       [](TWinControl* C) { return Box(static_cast<TAsgSpinEdit*>(C)->GetButton()) + ' ' + FormatRect(C); }},
      {"grid edit with button",
       [](TForm* F) {
         auto* E = Parented<TAsgEditBtn>(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         return E;
       },
       [](TWinControl* C) { return Box(static_cast<TAsgEditBtn*>(C)->GetButton()) + ' ' + FormatRect(C); }},
      {"grid stretch column",
       [](TForm* F) {
         auto* G = Parented<TAdvStringGrid>(F);
         G->SetColCount(4);
         for (int c = 0; c < 4; ++c) G->SetColWidths(c, 30);
         G->GetColumnSize()->SetStretch(true);
         return G;
       },
       [](TWinControl* C) {
         auto* G = static_cast<TAdvStringGrid*>(C);
         std::string S = "widths";
         for (int c = 0; c < G->GetColCount(); ++c) S += ' ' + std::to_string(G->GetColWidths(c));
         return S + ' ' + ClientOf(C);
       }},
      {"grid proportional thumbs",
       [](TForm* F) {
         auto* G = Parented<TAdvStringGrid>(F);
         G->SetRowCount(60);
         G->SetColCount(12);
         G->SetScrollProportional(true);
         return G;
       },
       [](TWinControl* C) { return ScrollOf(C, SB_VERT) + ' ' + ScrollOf(C, SB_HORZ); }},
  });
}

}  // namespace
