#include <gtest/gtest.h>

#include "controls/menus/MenuTestSupport.h"

using namespace menutest;

namespace {

class AdvMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 300, 200);
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    CancelMenu();
    ResetApplication();
  }
  TMenuItem* Add(TMenuItem* Parent, const std::string& Caption) {
    auto* I = new TMenuItem(Form);
    I->SetCaption(Caption);
    Parent->Add(I);
    return I;
  }
  static bool Hooked(TMenuItem* I) { return static_cast<bool>(I->OnAdvancedDrawItem); }
  TForm* Form = nullptr;
};

TEST_F(AdvMenusTest, PrivateStylerComesAndGoes) {
  auto* Main = new TAdvMainMenu(Form);
  auto* Pop = new TAdvPopupMenu(Form);
  EXPECT_TRUE(Main->GetOwnerDraw());
  EXPECT_EQ(Main->GetTagByte(), 255);
  for (IMenuStylerHost* H : {static_cast<IMenuStylerHost*>(Main), static_cast<IMenuStylerHost*>(Pop)}) {
    TCustomAdvMenuStyler* S = H->GetCurrentStyler();
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(H->GetMenuStyler(), nullptr);
    EXPECT_EQ(S->GetName(), "InternalMenuStyler");
    EXPECT_TRUE(S->IsSubComponent());
    EXPECT_EQ(S->GetOwner(), H->GetMenu());
  }
  EXPECT_EQ(Main->GetCurrentStyler()->ClassName(), "TAdvMenuStyler");
  EXPECT_EQ(Pop->GetCurrentStyler()->ClassName(), "TCustomAdvMenuStyler");

  // An assigned styler replaces the private one, which is freed; nil brings a new one.
  auto* Styler = new TAdvMenuOfficeStyler(Form);
  TCustomAdvMenuStyler* Old = Main->GetInternalStyler();
  int Owned = Main->GetComponentCount();
  Main->SetMenuStyler(Styler);
  EXPECT_EQ(Main->GetCurrentStyler(), Styler);
  EXPECT_EQ(Main->GetInternalStyler(), nullptr);
  EXPECT_EQ(Main->GetComponentCount(), Owned - 1);
  EXPECT_EQ(Styler->GetAttachedMenu(), Main);
  Main->SetMenuStyler(nullptr);
  ASSERT_NE(Main->GetInternalStyler(), nullptr);
  EXPECT_EQ(Main->GetCurrentStyler(), Main->GetInternalStyler());
  (void)Old;
  // The dropped styler no longer reports to the menu, nor calls it on font changes.
  EXPECT_EQ(Styler->GetAttachedMenu(), nullptr);
  EXPECT_FALSE(Styler->GetFont()->OnChange);

  // Freeing the form's styler makes the menus fall back to a new private one.
  Main->SetMenuStyler(Styler);
  Pop->SetMenuStyler(Styler);
  EXPECT_TRUE(Styler->GetFont()->OnChange);  // the main menu's hook stays: the popup has none
  EXPECT_EQ(Styler->GetAttachedMenu(), Pop);  // the last adopter hears the changes
  delete Styler;
  for (IMenuStylerHost* H : {static_cast<IMenuStylerHost*>(Main), static_cast<IMenuStylerHost*>(Pop)}) {
    EXPECT_EQ(H->GetMenuStyler(), nullptr);
    ASSERT_NE(H->GetCurrentStyler(), nullptr);
    EXPECT_EQ(H->GetCurrentStyler()->GetName(), "InternalMenuStyler");
  }
  EXPECT_EQ(Main->GetVersion(), "2.5.0.1");
  Main->SetVersion("9.9.9.9");
  EXPECT_EQ(Main->GetVersion(), "2.5.0.1");
  EXPECT_EQ(Pop->GetVersion(), "2.5.0.1");
}

TEST_F(AdvMenusTest, AMenuFreedFirstLeavesNoReferenceInItsStyler) {
  auto* Styler = new TAdvMenuStyler(Form);
  auto* Main = new TAdvMainMenu(Form);
  Main->SetMenuStyler(Styler);
  ASSERT_EQ(Styler->GetAttachedMenu(), Main);
  ASSERT_EQ(Styler->GetIconBar()->GetMenu(), Main);
  delete Main;
  EXPECT_EQ(Styler->GetAttachedMenu(), nullptr);
  EXPECT_EQ(Styler->GetIconBar()->GetMenu(), nullptr);
  EXPECT_FALSE(Styler->GetFont()->OnChange);
  // Changes after the menu is gone reach nobody.
  Styler->GetIconBar()->SetSize(40);
  Styler->GetFont()->SetName("Arial");

  // Sharing: the menu that adopted the styler last keeps it when the other one goes.
  auto* A = new TAdvPopupMenu(Form);
  auto* B = new TAdvPopupMenu(Form);
  A->SetMenuStyler(Styler);
  B->SetMenuStyler(Styler);
  delete A;
  EXPECT_EQ(Styler->GetAttachedMenu(), B);
  delete B;
  EXPECT_EQ(Styler->GetAttachedMenu(), nullptr);
}

TEST_F(AdvMenusTest, LoadingKeepsThePrivateStylerUntilTheEnd) {
  Form->BeginLoading();
  auto* Styler = new TAdvMenuOfficeStyler(Form);
  auto* Main = new TAdvMainMenu(Form);
  ASSERT_TRUE(Main->InState(csLoading));
  TMenuItem* File = Add(Main->GetItems(), "&File");
  TMenuItem* New = Add(File, "&New");
  Main->SetMenuStyler(Styler);
  // While loading the private styler stays alive, and no item is hooked yet.
  EXPECT_NE(Main->GetInternalStyler(), nullptr);
  EXPECT_EQ(Main->GetCurrentStyler(), Styler);
  EXPECT_FALSE(Hooked(New));
  Form->SetMenu(Main);
  Form->EndLoading();
  EXPECT_EQ(Main->GetInternalStyler(), nullptr);
  EXPECT_EQ(Main->FindComponent("InternalMenuStyler"), nullptr);
  EXPECT_TRUE(Hooked(File));
  EXPECT_TRUE(Hooked(New));
  EXPECT_TRUE(File->GetVisible());
  EXPECT_TRUE(Main->GetOwnerDraw());
}

TEST_F(AdvMenusTest, ItemsKeepTheirOwnHandlers) {
  auto* Pop = new TAdvPopupMenu(Form);
  auto* Own = new TMenuItem(Form);
  int OwnDraws = 0;
  Own->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool) { ++OwnDraws; };
  Own->SetCaption("Own draw");
  auto* OwnMeasure = new TMenuItem(Form);
  int Measures = 0;
  OwnMeasure->OnMeasureItem = [&](TObject*, TCanvas*, int& W, int& H) {
    ++Measures;
    W = 100;
    H = 20;
  };
  OwnMeasure->SetCaption("Own measure");
  Pop->GetItems()->Add(Own);
  Pop->GetItems()->Add(OwnMeasure);
  EXPECT_FALSE(Own->OnAdvancedDrawItem);
  EXPECT_TRUE(Own->OnMeasureItem);  // the menu's measure handler
  EXPECT_TRUE(Hooked(OwnMeasure));
  TCanvas C;
  int W = 0, H = 0;
  OwnMeasure->MeasureItem(&C, W, H);
  EXPECT_EQ(Measures, 1);
  EXPECT_EQ(W, 100);
}

TEST_F(AdvMenusTest, MainMenuHooksChangedItemsOnlyWhileUpdating) {
  auto* Main = new TAdvMainMenu(Form);
  TMenuItem* File = Add(Main->GetItems(), "&File");
  // Outside an update a new item is not hooked.
  TMenuItem* Early = Add(File, "Early");
  EXPECT_FALSE(Hooked(Early));
  EXPECT_FALSE(Main->GetUpdating());
  Main->BeginUpdate();
  Main->BeginUpdate();
  TMenuItem* Late = Add(File, "Late");
  EXPECT_TRUE(Hooked(Late));  // its parent reported the change and brings its children
  EXPECT_TRUE(Hooked(Early));
  TMenuItem* Loose = new TMenuItem(Form);
  Loose->SetCaption("Loose");
  Main->EndUpdate();
  EXPECT_TRUE(Main->GetUpdating());
  EXPECT_EQ(Main->GetUpdateCount(), 1);
  Main->EndUpdate();
  EXPECT_FALSE(Main->GetUpdating());
  EXPECT_EQ(Main->GetUpdateCount(), 0);
  // EndUpdate at count 0 hooks every item of the menu.
  TMenuItem* After = Add(File, "After");
  EXPECT_FALSE(Hooked(After));
  Main->EndUpdate();
  EXPECT_TRUE(Hooked(After));
  EXPECT_FALSE(Hooked(Loose));
  delete Loose;
}

TEST_F(AdvMenusTest, PopupMenuPlacement) {
  Form->Show();
  auto* Pop = new TAdvPopupMenu(Form);
  int Shown = 0;
  Pop->OnPopup = [&](TObject*) { ++Shown; };
  Pop->Popup(10, 10);  // no items: nothing at all
  EXPECT_EQ(Shown, 0);
  Add(Pop->GetItems(), "Add Item");
  Add(Pop->GetItems(), "Remove Item");
  int DW = Screen->GetDesktopWidth();
  TRect Opened{};
  MenuIdleHandler = [&] {
    GetWindowRect(GetMenuPopupWindow(1), &Opened);
    CancelMenu();
  };
  Pop->PopupAtPoint({DW + 50, 40});
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Pop->GetPopupPoint(), Point(DW - 1, 40));
  EXPECT_LE(Opened.Right, DW);
  Pop->Popup(120, 130);
  EXPECT_EQ(Pop->GetPopupPoint(), Point(120, 130));
  EXPECT_EQ(Opened.Left, 120);
}

}  // namespace
