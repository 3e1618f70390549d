/*
 * Tests a toolbar that lives in a caption band, along with a small round-trip of the Vista button
 * and the compact window. A test band reports the rectangle and styler the toolbar may use, and
 * the fixture puts the toolbar in that band, where tests add 22 by 22 buttons. The toolbar then
 * decides which buttons stay in the row and which overflow into an option window, and the tests
 * read the result back through its lists, bounds and parents. The band's width is a plain field,
 * so a test that resizes the band around a filled toolbar calls Arrange afterwards.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include "platform/framework/Menus.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"
#include "toolbars/AdvQuickAccessToolBar.h"

using namespace tbcore;

namespace {

// The caption band of a tabbed container, as the quick access toolbar sees it.
class TCaptionBand : public TCustomControl, public IQuickAccessContainer {
 public:
  explicit TCaptionBand(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    // Owned by the component passed in, here the form, and not by the band: the owner frees it, so
    // the band must not.
    Styler = new TAdvToolBarOfficeStyler(AOwner);
    SetColor(TColor(0x00F0D9C2));
  }
  // Starts at (4, 2) and is 26 high whatever BandWidth is; the height of 26 and top of 2 that the
  // tests expect of the toolbar come from here.
  TRect QuickAccessBand() const override { return Rect(4, 2, 4 + BandWidth, 2 + 26); }
  TCustomAdvToolBarStyler* QuickAccessStyler() const override { return Styler; }
  Integer BandWidth = 300;
  TAdvToolBarOfficeStyler* Styler;

 protected:
  void Paint() override {
    GetCanvas()->GetBrush()->SetColor(GetColor());
    GetCanvas()->FillRect(GetClientRect());
  }
};

class QuickAccessToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 200);
    Band = new TCaptionBand(Form);
    Band->SetBounds(0, 0, 500, 30);
    Band->SetParent(Form);
    Q = new TAdvQuickAccessToolBar(Form);
    // The band implements IQuickAccessContainer, which is what makes it acceptable as a parent; a
    // plain form is refused with an exception.
    Q->SetParent(Band);
  }
  void TearDown() override { ResetApplication(); }
  // Adds a 22 by 22 button at the end of the row. The toolbar orders its controls by Left, so the
  // button starts far to the right, at 1000 plus the control count, and lands after those already
  // arranged. Auto-sizing is turned off before the bounds are set so that the width the tests
  // calculate with stays 22.
  TAdvToolBarButton* Add(const char* Name) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetName(Name);
    B->SetAutoSize(false);
    B->SetBounds(1000 + Q->GetControlCount(), 0, 22, 22);
    B->SetParent(Q);
    return B;
  }
  std::vector<TControl*> Shown() const {
    std::vector<TControl*> V;
    for (Integer I = 0; I < Q->GetShownControls().GetCount(); ++I) V.push_back(Q->GetShownControls()[I]);
    return V;
  }
  TForm* Form = nullptr;
  TCaptionBand* Band = nullptr;
  TAdvQuickAccessToolBar* Q = nullptr;
};

TEST_F(QuickAccessToolBarTest, OnlyAContainerMayHoldIt) {
  auto* Other = new TAdvQuickAccessToolBar(Form);
  try {
    Other->SetParent(Form);
    FAIL() << "a form took the toolbar";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Invalid Parent");
  }
  // The refusal must leave no half-made link: the parent is still null after the exception.
  EXPECT_EQ(Other->GetParent(), nullptr);
  Other->SetParent(nullptr);
}

TEST_F(QuickAccessToolBarTest, ControlsStandInARowAndTheToolBarFitsTheBand) {
  auto* A = Add("A");
  auto* B = Add("B");
  EXPECT_EQ(Shown(), (std::vector<TControl*>{A, B}));
  EXPECT_EQ(A->GetMargin(), 1) << "a toolbar button joining gets a margin of 1";
  EXPECT_EQ(Q->GetHeight(), 26);
  EXPECT_EQ(Q->GetTop(), 2);
  // Half the height plus 2 gives 15, so A stands at 15 and B at 37.
  const Integer Left = 26 / 2 + 2;
  EXPECT_EQ(A->GetLeft(), Left);
  EXPECT_EQ(B->GetLeft(), Left + 22);
  EXPECT_EQ(A->GetTop(), 3 + (26 - 4 - 22) / 2) << "centred in the row";
  // Two buttons take 44, so the width is 15 + 12 + 14 + 2 + 44 = 87 and the minimum of 60 does not
  // come into play.
  EXPECT_EQ(Q->GetWidth(), std::max<Integer>(60, Left + 12 + 14 + 2 + 44));
  // Moving a control to the front reorders the row by Left.
  B->SetLeft(0);
  EXPECT_EQ(Shown(), (std::vector<TControl*>{B, A}));
  // Full size takes the whole band.
  Q->SetFullSize(true);
  EXPECT_EQ(Q->GetWidth(), 300);
  // At full size the row starts at 4 instead of 15. B is the one checked because the move above
  // put it first.
  EXPECT_EQ(B->GetLeft(), 4);
}

TEST_F(QuickAccessToolBarTest, WhatDoesNotFitGoesToTheMoreButtonAndComesBack) {
  Q->SetShowCustomizeOption(true);
  ASSERT_NE(Q->GetCustomizeButton(), nullptr);
  EXPECT_TRUE(Q->GetCustomizeButton()->GetVisible());
  EXPECT_EQ(Q->GetCustomizeButton()->GetGlyphKind(), 3);
  std::vector<TAdvToolBarButton*> Bs;
  for (const char* N : {"A", "B", "C", "D", "E", "F"}) Bs.push_back(Add(N));
  Band->BandWidth = 100;
  Q->Arrange();
  ASSERT_GT(Q->GetOverflowControls().GetCount(), 0);
  ASSERT_NE(Q->GetMoreButton(), nullptr);
  EXPECT_TRUE(Q->GetMoreButton()->GetVisible());
  EXPECT_FALSE(Q->GetCustomizeButton()->GetVisible());
  // The number kept is read back and not fixed here, so the checks below hold for whatever split
  // the toolbar makes, provided something overflows.
  const Integer Kept = Q->GetShownControls().GetCount();
  EXPECT_EQ(Kept + Q->GetOverflowControls().GetCount(), 6);
  EXPECT_EQ(Q->GetOverflowControls()[0], Bs[static_cast<size_t>(Kept)]) << "the first that passes the end and all after it";
  TControl* Out = Q->GetOverflowControls()[0];
  EXPECT_LT(Out->GetTop(), 0) << "out of sight";
  // The kept buttons must end before the 28 pixels reserved at the right. In a toolbar 100 wide
  // the limit is 72: buttons ending at 37 and 59 fit, a third ending at 81 does not.
  for (Integer I = 0; I < Kept; ++I) EXPECT_LE(Bs[static_cast<size_t>(I)]->GetLeft() + 22, Q->GetWidth() - 12 - 14 - 2);

  // The more button opens the option window with the overflow and the customize button.
  TPoint M = Q->GetMoreButton()->ClientToScreen({5, 5});
  Form->Show();
  Application->ProcessMessages();
  // Taken once the form is on screen and its messages are handled, so that the mouse input below
  // lands on the button where it now stands.
  M = Q->GetMoreButton()->ClientToScreen({5, 5});
  InputMouseMove(M);
  InputMouseDown(mbLeft, M);
  Application->ProcessMessages();
  ASSERT_NE(Q->GetOptionWindow(), nullptr);
  EXPECT_TRUE(Q->GetOptionWindow()->GetVisible());
  EXPECT_TRUE(Q->GetMoreButton()->GetHeldDown());
  // The extra one is the customize button. With two buttons kept, the panel lists 6 - 2 + 1 = 5
  // items.
  EXPECT_EQ(Q->GetOptionPanel()->GetItems().size(), static_cast<size_t>(6 - Kept + 1));
  // Overflowing controls are not copied: while the window is open they are reparented to its
  // panel, and hiding it has to hand them back.
  EXPECT_EQ(Out->GetParent(), Q->GetOptionPanel());
  InputMouseUp(mbLeft, M);
  Application->ProcessMessages();
  int Clicks = 0;
  Out->OnClick = [&](TObject*) { ++Clicks; };
  Out->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  Out->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Q->GetOptionWindow()->GetVisible()) << "a click on a listed button closes the window";
  EXPECT_FALSE(Q->GetMoreButton()->GetHeldDown());
  EXPECT_EQ(Out->GetParent(), Q) << "given back when the window hides";

  // Room again: all come back, the more button goes and the customize button returns.
  Band->BandWidth = 400;
  Q->Arrange();
  EXPECT_EQ(Q->GetOverflowControls().GetCount(), 0);
  EXPECT_EQ(Q->GetShownControls().GetCount(), 6);
  // The more button is hidden, not freed, so it can still be asked for its state here.
  EXPECT_FALSE(Q->GetMoreButton()->GetVisible());
  EXPECT_TRUE(Q->GetCustomizeButton()->GetVisible());
}

// Buttons on a quick access toolbar belong to it: they show their hot look, and a group reaches
// from the more window to the toolbar.
TEST_F(QuickAccessToolBarTest, ItsButtonsShowHotAndKeepTheirGroupAcrossTheMoreWindow) {
  std::vector<TAdvToolBarButton*> Bs;
  for (const char* N : {"A", "B", "C", "D", "E", "F"}) Bs.push_back(Add(N));
  for (TAdvToolBarButton* B : Bs) EXPECT_EQ(B->GetOwnerQAT(), Q);
  Form->Show();
  Application->ProcessMessages();
  TAdvToolBarButton* A = Bs[0];
  A->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(A->GetHot());
  A->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(A->GetHot());

  Band->BandWidth = 100;
  Q->Arrange();
  ASSERT_GT(Q->GetOverflowControls().GetCount(), 0);
  auto* Out = dynamic_cast<TAdvToolBarButton*>(Q->GetOverflowControls()[0]);
  ASSERT_NE(Out, nullptr);
  A->SetGroupIndex(1);
  Out->SetGroupIndex(1);
  A->SetDown(true);
  // Opens the window without mouse input, which moves Out to the option panel while A stays on the
  // toolbar. The two then have different parents, so their shared group has to be found through
  // the owning toolbar.
  Q->ShowMoreWindow();
  ASSERT_EQ(Out->GetParent(), Q->GetOptionPanel());
  EXPECT_EQ(Out->GetOwnerQAT(), Q) << "lent to the window, it still belongs to the toolbar";
  Out->SetDown(true);
  EXPECT_FALSE(A->GetDown()) << "released from the more window";

  // Freed first, the toolbar leaves no owner behind.
  auto* Other = new TAdvToolBarButton(Form);
  Other->SetParent(Q);
  ASSERT_EQ(Other->GetOwnerQAT(), Q);
  // Takes the button off before the toolbar is deleted, so it is no longer among the toolbar's
  // children when that happens; its owner must be cleared all the same.
  Other->SetParent(nullptr);
  delete Q;
  // The fixture's pointer would dangle after the delete.
  Q = nullptr;
  EXPECT_EQ(Other->GetOwnerQAT(), nullptr);
}

TEST_F(QuickAccessToolBarTest, ImagesChangeTheHeightAndTheCustomizeButtonDropsItsMenu) {
  auto* L16 = new TImageList(Form);
  L16->SetHeight(16);
  auto* L24 = new TImageList(Form);
  L24->SetHeight(24);
  Band->BandWidth = 300;
  Q->SetParent(nullptr);  // outside the band its size is its own
  Q->SetHeight(26);
  Q->SetImages(L16);
  EXPECT_EQ(Q->GetHeight(), 26) << "a first list changes nothing";
  Q->SetImages(L24);
  // Changing from one list to another moves the height by the difference of the image heights: 26
  // + (24 - 16) = 34. Removing the list takes its whole height away: 34 - 24 = 10.
  EXPECT_EQ(Q->GetHeight(), 34);
  Q->SetImages(nullptr);
  EXPECT_EQ(Q->GetHeight(), 10);
  Q->SetImages(L16);
  // The list is freed while the toolbar still refers to it.
  delete L16;
  EXPECT_EQ(Q->GetImages(), nullptr) << "a freed list is let go";
}

TEST_F(QuickAccessToolBarTest, VistaButtonsTrackTheMouseAndClick) {
  auto* V = new TAdvVistaButton(Form);
  EXPECT_EQ(V->GetWidth(), 22);
  EXPECT_EQ(V->GetHeight(), 23);
  V->SetParent(Form);
  int Clicks = 0, Enters = 0, Leaves = 0;
  V->OnClick = [&](TObject*) { ++Clicks; };
  V->OnMouseEnterNotify = [&](TObject*) { ++Enters; };
  V->OnMouseLeaveNotify = [&](TObject*) { ++Leaves; };
  // The messages go straight to the button, so no real mouse position is involved. Enter, press,
  // release and leave together must give one notification of each kind.
  V->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(V->GetHot());
  V->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  EXPECT_TRUE(V->GetPressed());
  V->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_FALSE(V->GetPressed());
  V->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Enters, 1);
  EXPECT_EQ(Leaves, 1);
  V->SetEnabled(false);
  V->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  V->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_EQ(Clicks, 1) << "a disabled button does not click";
}

TEST_F(QuickAccessToolBarTest, PictureOfTheToolBarInItsBand) {
  Q->SetShowCustomizeOption(true);
  for (const char* N : {"A", "B", "C"}) {
    auto* B = Add(N);
    B->SetCaption(N);
    B->SetShowCaption(true);
  }
  Form->Show();
  Application->ProcessMessages();
  auto Pic = Shot(Band);
  // Kept for viewing; the checks below work on the picture in memory.
  Pic->SaveToPNGFile(OutputPath("toolbar-quick-access.png"));
  TQATAppearance* A = Band->Styler->GetQATAppearance();
  // The rounded band: the band colour outside its ends, the appearance inside.
  EXPECT_EQ(Pic->GetCanvas()->GetPixels(2, 15), Band->GetColor());
  // A point in the middle of the toolbar, converted to the band's coordinates because the picture
  // is of the band and not of the toolbar.
  const TPoint Mid = Q->ClientToParent({Q->GetWidth() / 2, 1});
  const TColor Top = Pic->GetCanvas()->GetPixels(Mid.X, Mid.Y + 1);
  EXPECT_NE(Top, Band->GetColor());
  (void)A;
  // The buttons' captions stand inside the toolbar.
  TBitmap Part(Q->GetWidth(), Q->GetHeight());
  // Cuts the toolbar's area out of the band's picture, so that what is measured next excludes the
  // rest of the band.
  Part.GetCanvas()->CopyRect(Rect(0, 0, Q->GetWidth(), Q->GetHeight()), Pic->GetCanvas(),
                             Bounds(Q->GetLeft(), Q->GetTop(), Q->GetWidth(), Q->GetHeight()));
  EXPECT_GT(InkBounds(&Part, Band->GetColor()).Width(), 40);
  // The customize button stands at the right end.
  EXPECT_EQ(Q->GetCustomizeButton()->GetLeft(), Q->GetWidth() - 12 - 14);
}

TEST_F(QuickAccessToolBarTest, TheCompactWindowHoldsTheToolBarAndReleasesItsButton) {
  auto* TB = new TAdvToolBar(Form);
  TB->SetBounds(0, 0, 120, 26);
  auto* Drop = new TAdvGlowButton(Form);
  Drop->SetParent(Form);
  Drop->SetDown(true);
  auto* W = TCompactWindow::CreateNew(Form);
  W->SetAdvToolBar(TB);
  W->SetDropDownButton(Drop);
  TB->SetParent(W);
  W->SizeToToolBar();
  // The window leaves a border of one pixel on each side, hence 2 more in both directions and the
  // toolbar at 1.
  EXPECT_EQ(W->GetWidth(), TB->GetWidth() + 2);
  EXPECT_EQ(W->GetHeight(), TB->GetHeight() + 2);
  EXPECT_EQ(TB->GetLeft(), 1);
  EXPECT_EQ(W->GetColor(), TB->GetStyler()->GetColor()->GetColor());
  W->Show();
  W->Hide();
  EXPECT_FALSE(Drop->GetDown()) << "hiding releases the drop-down button";
  // The window was given this button and is not told here that it goes. The second show and hide
  // has no expectation of its own: it must simply get through without touching the freed button.
  delete Drop;
  W->Show();
  W->Hide();
}

}  // namespace
