// Framework and library controls sized before their windows exist lay themselves out for the
// size they end with (the table walks every kind that lays itself out when told its size).
#include "controls/AdvEdBtn.h"
#include "controls/AdvEdit.h"
#include "controls/AdvPanel.h"
#include "htmltext/HTMLText.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Grids.h"
#include "platform/framework/StdCtrls.h"
#include "support/SizedBeforeWindow.h"

namespace {

using namespace sized_before_window;

// Runs a table of controls through Check. Each row has a name, a function that builds the control
// on the form, and one that turns its laid-out state into text, so scroll ranges, rectangles and
// bitmap sizes can all be compared as strings. Rows that need no setup pass Parented itself as the
// builder. A measuring function may cast to the concrete class because it only gets what its own
// row built.
TEST_F(SizedBeforeWindowTest, LayoutFollowsTheFinalSize) {
  Check({
      {"list box scroll range",
       [](TForm* F) {
         auto* L = Parented<TListBox>(F);
         // Forty items need more rows than a small box can show, so the vertical scroll state
         // depends on the height.
         for (int i = 0; i < 40; ++i) L->GetItems()->Add("item " + std::to_string(i));
         return L;
       },
       [](TWinControl* C) { return ScrollOf(C, SB_VERT); }},
      {"tree view scroll range",
       [](TForm* F) {
         auto* T = Parented<TTreeView>(F);
         // Added without a parent, the nodes are all top-level and count towards the range without
         // any being expanded.
         for (int i = 0; i < 40; ++i) T->GetItems()->Add(nullptr, "node " + std::to_string(i));
         return T;
       },
       [](TWinControl* C) { return ScrollOf(C, SB_VERT); }},
      {"memo text rectangle and scroll range",
       [](TForm* F) {
         auto* M = Parented<TMemo>(F);
         // The vertical bar takes width from the text, so the measured string joins the text
         // rectangle with the scroll state.
         M->SetScrollBars(ssVertical);
         for (int i = 0; i < 40; ++i) M->GetLines()->Add("line " + std::to_string(i));
         return M;
       },
       [](TWinControl* C) { return FormatRect(C) + ' ' + ScrollOf(C, SB_VERT); }},
      {"combo box edit part",
       Parented<TComboBox>,
       [](TWinControl* C) { return C->GetControlCount() > 0 ? Box(C->GetControls(0)) : std::string("no edit"); }},
      {"string grid scroll bars",
       [](TForm* F) {
         auto* G = Parented<TStringGrid>(F);
         // Scroll bars take their room from the client area, so its size shows whether they
         // appeared for these 5 columns and 8 rows.
         G->SetColCount(5);
         G->SetRowCount(8);
         return G;
       },
       [](TWinControl* C) { return ClientOf(C); }},
      {"panel aligned child",
       [](TForm* F) {
         auto* P = Parented<TPanel>(F);
         auto* Child = new TPanel(F);
         Child->SetParent(P);
         // A right-aligned child moves with its parent's width: without bevels, a parent 200 wide
         // puts this 30-wide child at 170.
         Child->SetAlign(alRight);
         Child->SetWidth(30);
         return P;
       },
       [](TWinControl* C) { return Box(C->GetControls(0)); }},
      {"panel caption shade",
       [](TForm* F) {
         auto* P = Parented<TAdvPanel>(F);
         P->GetCaption()->SetVisible(true);
         P->GetCaption()->SetShadeType(stHShade);
         return P;
       },
       [](TWinControl* C) {
         // The bitmap's own size tells which panel size the shade was made for.
         TBitmap* B = static_cast<TCustomAdvPanel*>(C)->GetCaptionShadeBitmap();
         return "shade " + std::to_string(B->GetWidth()) + 'x' + std::to_string(B->GetHeight());
       }},
      {"panel group scroll bar",
       [](TForm* F) {
         auto* G = Parented<TAdvPanelGroup>(F);
         G->SetBevelOuter(bvNone);
         for (int i = 0; i < 2; ++i) {
           auto* P = new TAdvPanel(F);
           P->SetParent(G);
           P->SetBevelOuter(bvNone);
           // The panels start at tops 1000 and 1010, each 100 high, so they overlap by 90 until
           // ArrangePanels places them.
           P->SetBounds(0, 1000 + 10 * i, 50, 100);
         }
         G->ArrangePanels();
         return G;
       },
       [](TWinControl* C) {
         TScrollBar* Bar = static_cast<TAdvPanelGroup*>(C)->GetScrollBar();
         // Joins the bar's visibility to the box of the last child, so a change in either one
         // shows.
         return std::string(Bar->GetVisible() ? "bar " : "no bar ") + Box(C->GetControls(C->GetControlCount() - 1));
       }},
      {"edit text margins",
       [](TForm* F) {
         auto* E = Parented<TAdvEdit>(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         E->SetFlat(true);
         return E;
       },
       FormatRect},
      {"edit with button",
       [](TForm* F) {
         auto* E = Parented<TAdvEditBtn>(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         return E;
       },
       Children},
      {"button host",
       Parented<TEditButton>,
       [](TWinControl* C) { return Box(static_cast<TEditButton*>(C)->GetButton()); }},
      {"formatted text",
       [](TForm* F) {
         auto* T = Parented<THTMLStaticText>(F);
         // With auto sizing on, the text could decide the size instead of the bounds the control
         // is given.
         T->SetAutoSizing(false);
         return T;
       },
       ClientOf},
  });
}

}  // namespace
