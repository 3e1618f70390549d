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

TEST_F(SizedBeforeWindowTest, LayoutFollowsTheFinalSize) {
  Check({
      {"list box scroll range",
       [](TForm* F) {
         auto* L = new TListBox(F);
         L->SetParent(F);
         for (int i = 0; i < 40; ++i) L->GetItems()->Add("item " + std::to_string(i));
         return L;
       },
       [](TWinControl* C) { return ScrollOf(C, SB_VERT); }},
      {"tree view scroll range",
       [](TForm* F) {
         auto* T = new TTreeView(F);
         T->SetParent(F);
         for (int i = 0; i < 40; ++i) T->GetItems()->Add(nullptr, "node " + std::to_string(i));
         return T;
       },
       [](TWinControl* C) { return ScrollOf(C, SB_VERT); }},
      {"memo text rectangle and scroll range",
       [](TForm* F) {
         auto* M = new TMemo(F);
         M->SetParent(F);
         M->SetScrollBars(ssVertical);
         for (int i = 0; i < 40; ++i) M->GetLines()->Add("line " + std::to_string(i));
         return M;
       },
       [](TWinControl* C) { return FormatRect(C) + ' ' + ScrollOf(C, SB_VERT); }},
      {"combo box edit part",
       [](TForm* F) {
         auto* B = new TComboBox(F);
         B->SetParent(F);
         return B;
       },
       [](TWinControl* C) { return C->GetControlCount() > 0 ? Box(C->GetControls(0)) : std::string("no edit"); }},
      {"string grid scroll bars",
       [](TForm* F) {
         auto* G = new TStringGrid(F);
         G->SetParent(F);
         G->SetColCount(5);
         G->SetRowCount(8);
         return G;
       },
       [](TWinControl* C) { return ClientOf(C); }},
      {"panel aligned child",
       [](TForm* F) {
         auto* P = new TPanel(F);
         P->SetParent(F);
         auto* Child = new TPanel(F);
         Child->SetParent(P);
         Child->SetAlign(alRight);
         Child->SetWidth(30);
         return P;
       },
       [](TWinControl* C) { return Box(C->GetControls(0)); }},
      {"panel caption shade",
       [](TForm* F) {
         auto* P = new TAdvPanel(F);
         P->SetParent(F);
         P->GetCaption()->SetVisible(true);
         P->GetCaption()->SetShadeType(stHShade);
         return P;
       },
       [](TWinControl* C) {
         TBitmap* B = static_cast<TCustomAdvPanel*>(C)->GetCaptionShadeBitmap();
         return "shade " + std::to_string(B->GetWidth()) + 'x' + std::to_string(B->GetHeight());
       }},
      {"panel group scroll bar",
       [](TForm* F) {
         auto* G = new TAdvPanelGroup(F);
         G->SetParent(F);
         G->SetBevelOuter(bvNone);
         for (int i = 0; i < 2; ++i) {
           auto* P = new TAdvPanel(F);
           P->SetParent(G);
           P->SetBevelOuter(bvNone);
           P->SetBounds(0, 1000 + 10 * i, 50, 100);
         }
         G->ArrangePanels();
         return G;
       },
       [](TWinControl* C) {
         TScrollBar* Bar = static_cast<TAdvPanelGroup*>(C)->GetScrollBar();
         return std::string(Bar->GetVisible() ? "bar " : "no bar ") + Box(C->GetControls(C->GetControlCount() - 1));
       }},
      {"edit text margins",
       [](TForm* F) {
         auto* E = new TAdvEdit(F);
         E->SetParent(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         E->SetFlat(true);
         return E;
       },
       FormatRect},
      {"edit with button",
       [](TForm* F) {
         auto* E = new TAdvEditBtn(F);
         E->SetParent(F);
         E->SetAutoSize(false);  // its height as set, not its font's
         return E;
       },
       Children},
      {"button host",
       [](TForm* F) {
         auto* B = new TEditButton(F);
         B->SetParent(F);
         return B;
       },
       [](TWinControl* C) { return Box(static_cast<TEditButton*>(C)->GetButton()); }},
      {"formatted text",
       [](TForm* F) {
         auto* T = new THTMLStaticText(F);
         T->SetParent(F);
         T->SetAutoSizing(false);
         return T;
       },
       ClientOf},
  });
}

}  // namespace
