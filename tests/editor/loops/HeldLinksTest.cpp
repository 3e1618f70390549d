// Every property that holds another component forgets it when that component goes, whoever owns
// it: the holder is then painted, opened, used and freed without touching the freed component
// (the sanitizers stop the test at the first read of freed memory).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/AdvGlowButton.h"
#include "controls/AdvPanel.h"
#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/AdvObj.h"
#include "htmltext/HTMLText.h"
#include "htmltext/PictureContainer.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/graphics/ImgList.h"
#include "platform/windows/Windows.h"
#include "support/TestSupport.h"

namespace {

// Makes a list with a single red picture of the list's own size, so index 0 is the one valid
// index. Owner may be null, and then the caller has to delete the list.
TImageList* NewImages(TComponent* Owner) {
  auto* L = new TImageList(Owner);
  TBitmap B;
  B.SetSize(L->GetWidth(), L->GetHeight());
  B.GetCanvas()->GetBrush()->SetColor(clRed);
  B.GetCanvas()->FillRect(TRect{0, 0, L->GetWidth(), L->GetHeight()});
  L->Add(&B, nullptr);
  return L;
}

// Both indexes are 0, so the root draws from whichever list a case links, ordinary or state. The
// child gives the tree something to expand and collapse.
TTreeView* NewTree(TForm* Form) {
  auto* T = new TTreeView(Form);
  T->SetParent(Form);
  T->SetBounds(0, 0, 150, 100);
  TTreeNode* N = T->GetItems()->Add(nullptr, "node");
  N->SetImageIndex(0);
  N->SetStateIndex(0);
  T->GetItems()->AddChild(N, "child");
  return T;
}

// A grid whose cell (1, 1) opens the application's own editor.
TAdvStringGrid* NewGrid(TForm* Form) {
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, 200, 100);
  // The options are a set held by value: read it, add to it and give it back. Without goEditing
  // the cell would not open an editor.
  TGridOptions O = G->GetOptions();
  O.Include(goEditing);
  G->SetOptions(O);
  // Answers edCustom for whatever cell is asked, which sends the grid to its edit link.
  G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& K) { K = edCustom; };
  return G;
}

// Gives each test a shown form without an owner, held by the fixture.
class HeldLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
  }
  void TearDown() override {
    // The form goes before the application is reset, since it was made under that application and
    // is not owned by it.
    Form.reset();
    ResetApplication();
  }
  // Painting is what makes a holder read its picture list, so this is called after each step of a
  // round.
  static void Paint() {
    UpdateAllWindows();
    Application->ProcessMessages();
  }
  std::unique_ptr<TForm> Form;
};

// Each round links a held component to a holder, deletes the held one first and then goes on
// working with the holder. The getter must answer null after the deletion, and later painting, use
// and freeing must not reach the old component.
TEST_F(HeldLinks, EveryHeldComponentIsForgottenWhenItGoes) {
  // One kind of link. Holder is handed back through the reference parameter, since Hold already
  // returns the held component. Holds and Use cast it without a check, so they must match the type
  // that Hold made.
  struct TCase {
    const char* Name;
    // Makes the holder on the form and the held component with HeldOwner, links them and
    // gives back the held one.
    std::function<TComponent*(TForm* Form, TComponent* HeldOwner, TComponent*& Holder)> Hold;
    std::function<bool(TComponent* Holder)> Holds;
    // What a user does with the holder afterwards, beyond painting it and freeing it.
    std::function<void(TComponent* Holder)> Use;
  };
  const TCase Cases[] = {
      {"tree view images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TTreeView* T = NewTree(F);
         H = T;
         TImageList* L = NewImages(O);
         T->SetImages(L);
         return L;
       },
       [](TComponent* H) { return static_cast<TTreeView*>(H)->GetImages() != nullptr; },
       [](TComponent* H) {
         auto* T = static_cast<TTreeView*>(H);
         T->FullExpand();
         T->GetNodeAt(30, 5);
       }},
      {"tree view state images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TTreeView* T = NewTree(F);
         H = T;
         TImageList* L = NewImages(O);
         T->SetStateImages(L);
         return L;
       },
       [](TComponent* H) { return static_cast<TTreeView*>(H)->GetStateImages() != nullptr; },
       [](TComponent* H) {
         auto* T = static_cast<TTreeView*>(H);
         T->FullExpand();
         T->GetHitTestInfoAt(10, 5);
       }},
      {"tree view images and state images, one list",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TTreeView* T = NewTree(F);
         H = T;
         TImageList* L = NewImages(O);
         T->SetImages(L);
         // One list in two properties: a holder that drops only the first link it finds would
         // still keep the other. Holds answers true while either is set, so both have to be
         // cleared.
         T->SetStateImages(L);
         return L;
       },
       [](TComponent* H) {
         auto* T = static_cast<TTreeView*>(H);
         return T->GetImages() || T->GetStateImages();
       },
       [](TComponent* H) { static_cast<TTreeView*>(H)->FullCollapse(); }},
      {"grid edit link",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TAdvStringGrid* G = NewGrid(F);
         H = G;
         auto* L = new TEditLink(O);
         G->SetEditLink(L);
         return L;
       },
       [](TComponent* H) { return static_cast<TAdvStringGrid*>(H)->GetEditLink() != nullptr; },
       [](TComponent* H) {
         auto* G = static_cast<TAdvStringGrid*>(H);
         G->SetCol(1);
         G->SetRow(1);
         // Opens an editor when the grid still answers edCustom but has no link left to make one.
         G->ShowEditor();
         G->HideCellEditor();
       }},
      {"grid edit link, opened before it goes",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TAdvStringGrid* G = NewGrid(F);
         H = G;
         auto* L = new TEditLink(O);
         G->SetEditLink(L);
         G->SetCol(1);
         G->SetRow(1);
         // The link goes while its editor is open, so the grid has to close, in Use, an editor
         // whose link is no longer there.
         G->ShowEditor();
         return L;
       },
       [](TComponent* H) { return static_cast<TAdvStringGrid*>(H)->GetEditLink() != nullptr; },
       [](TComponent* H) {
         auto* G = static_cast<TAdvStringGrid*>(H);
         G->HideCellEditor();
         G->SetRow(2);
       }},
      {"column drag caption images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         auto* B = new TPopupButton(F);
         B->SetParent(F);
         B->SetBounds(0, 0, 80, 20);
         // The caption names picture 0 of the linked list, so painting it looks into the list, and
         // does so again once the list is gone.
         B->SetCaption("<IMG src=\"idx:0\">caption");
         H = B;
         TImageList* L = NewImages(O);
         B->SetImages(L);
         return L;
       },
       [](TComponent* H) { return static_cast<TPopupButton*>(H)->GetImages() != nullptr; },
       [](TComponent* H) {
         TBitmap Shot;
         Shot.SetSize(80, 20);
         // Draws straight onto a bitmap, so the caption is surely laid out again whatever the
         // screen painting did.
         static_cast<TPopupButton*>(H)->PaintTo(Shot.GetCanvas(), TRect{0, 0, 80, 20});
       }},
      // Mended before: they stay mended.
      {"grid picture container",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TAdvStringGrid* G = NewGrid(F);
         H = G;
         auto* C = new TPictureContainer(O);
         G->SetPictureContainer(C);
         return C;
       },
       [](TComponent* H) { return static_cast<TAdvStringGrid*>(H)->GetPictureContainer() != nullptr; },
       [](TComponent* H) { static_cast<TAdvStringGrid*>(H)->SetCells(1, 1, "<IMG src=\"pic\">"); }},
      {"glow button images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         auto* B = new TAdvGlowButton(F);
         B->SetParent(F);
         H = B;
         TImageList* L = NewImages(O);
         B->SetImages(L);
         // The index stays 0 after the list goes, so the button is painted with an index that has
         // no list behind it.
         B->SetImageIndex(0);
         return L;
       },
       [](TComponent* H) { return static_cast<TAdvGlowButton*>(H)->GetImages() != nullptr; },
       [](TComponent* H) { static_cast<TAdvGlowButton*>(H)->Click(); }},
      {"panel images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         auto* P = new TAdvPanel(F);
         P->SetParent(F);
         P->SetText("<IMG src=\"idx:0\">text");
         H = P;
         TImageList* L = NewImages(O);
         P->SetImages(L);
         return L;
       },
       [](TComponent* H) { return static_cast<TAdvPanel*>(H)->GetImages() != nullptr; },
       [](TComponent*) {}},
      {"HTML static text images",
       [](TForm* F, TComponent* O, TComponent*& H) {
         auto* T = new THTMLStaticText(F);
         T->SetParent(F);
         T->GetHTMLText()->SetText("<IMG src=\"idx:0\">text");
         H = T;
         TImageList* L = NewImages(O);
         T->SetImages(L);
         return L;
       },
       [](TComponent* H) { return static_cast<THTMLStaticText*>(H)->GetImages() != nullptr; },
       [](TComponent*) {}},
      {"control popup menu",
       [](TForm* F, TComponent* O, TComponent*& H) {
         TTreeView* T = NewTree(F);
         H = T;
         auto* M = new TPopupMenu(O);
         T->SetPopupMenu(M);
         return M;
       },
       [](TComponent* H) { return static_cast<TControl*>(H)->GetPopupMenu() != nullptr; },
       [](TComponent*) {}},
  };
  // A second form as owner: holder and held then share no owner, so the news of the deletion has
  // to cross from one form to another. It outlives the loop, and the held components are deleted
  // before it.
  TForm Other(nullptr);
  // Eleven links times three owners make 33 rounds. The null owner checks that forgetting does not
  // depend on an owner passing the word on.
  for (const TCase& C : Cases)
    for (TComponent* Owner : {static_cast<TComponent*>(Form.get()), static_cast<TComponent*>(&Other),
                              static_cast<TComponent*>(nullptr)}) {
      SCOPED_TRACE(std::string(C.Name) +
                   (Owner == Form.get() ? " of the holder's form" : Owner ? " of another form" : " without owner"));
      TComponent* Holder = nullptr;
      TComponent* Held = C.Hold(Form.get(), Owner, Holder);
      // Painted once with the link in place, so that the holder has really used the held component
      // before it goes.
      Paint();
      // Shows that the link was made at all. Without it the check after the deletion would pass
      // for a holder that never linked.
      EXPECT_TRUE(C.Holds(Holder));
      delete Held;
      EXPECT_FALSE(C.Holds(Holder));
      // A control with nothing to redraw might skip painting, so it is marked first.
      if (auto* Control = dynamic_cast<TControl*>(Holder)) Control->Invalidate();
      Paint();
      C.Use(Holder);
      Paint();
      // Freed by hand, though the form owns it: the destructor then runs with the held component
      // already gone, and the form is empty for the next round.
      delete Holder;
      Paint();
    }
}

}  // namespace
