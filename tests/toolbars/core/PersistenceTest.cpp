/*
 * Checks how a dock panel and its toolbars store their layout and floating state and read them
 * back. The fixture puts toolbars named Main, Edit and View on one panel, each in its own row, and
 * Enable turns storing on through the panel, which hands location, key and the enabled flag on to
 * its toolbars. Rows and order go to the panel's section, while a floating position goes to the
 * toolbar's own section. Most tests save, change the layout, load and compare; others write a
 * store by hand and load that. Records are found by toolbar name, so names must be set before a
 * save or load.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

using namespace tbcore;

namespace {

class ToolBarPersistenceTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    // The test's name becomes part of the file name, so tests don't share a store. A slash left in
    // it would be taken as a directory: "TheNextStartFloatsItWhereItWas/IniMoved" has to end in
    // "-IniMoved".
    std::string Name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(Name.begin(), Name.end(), '/', '-');  // a table's rows are named Test/Row
    File = ::testing::TempDir() + "/toolbars-" + Name + ".ini";
    // A file left by an aborted run would be loaded as a layout, and would fail the test that
    // expects no file at all. A missing file is no error here, as the result is ignored.
    std::remove(File.c_str());
    TB->SetName("Main");
    A = NewToolBar("Edit");
    B = NewToolBar("View");
  }
  void TearDown() override {
    // The toolbars store their layout once more as they are freed.
    ToolBarFixture::TearDown();
    std::remove(File.c_str());
  }
  TAdvToolBar* NewToolBar(const std::string& Name) {
    auto* T = new TAdvToolBar(Form);
    T->SetName(Name);
    T->SetShowRightHandle(false);
    for (int I = 0; I < 2; ++I) {
      auto* Btn = new TAdvToolBarButton(Form);
      Btn->SetName(Name + "Btn" + std::to_string(I));
      Btn->SetAutoSize(false);
      Btn->SetBounds(1000 + I, 0, 24, 24);
      Btn->SetParent(T);
    }
    // Joining the panel comes last, with name and buttons in place. On joining, the toolbar also
    // takes over the panel's persistence settings if they are already set.
    T->SetParent(Panel);
    return T;
  }
  // Enabled is set last, when location, key and section are in place. An empty section gives
  // settings that are switched on but incomplete.
  void Enable(const std::string& Section = "Layout") {
    AdvToolBar::TPersistence* P = Panel->GetPersistence();
    P->SetLocation(AdvToolBar::plIniFile);
    P->SetKey(File);
    P->SetSection(Section);
    P->SetEnabled(true);
  }
  // Replaces the whole store. Binary mode keeps the bytes as given, and the temporary stream
  // closes at the end of the statement, so a load right after it sees the full text.
  void Write(const std::string& Text) { std::ofstream(File, std::ios::binary) << Text; }
  // One inner list per row, in the row's own order, as in {{"Main", "Edit"}, {"View"}}. A hidden
  // toolbar stands in no row and so is missing here.
  std::vector<std::vector<std::string>> RowNames() const {
    std::vector<std::vector<std::string>> V;
    for (Integer R = 0; R < Panel->GetRows()->GetCount(); ++R) {
      V.emplace_back();
      const auto& L = Panel->GetRows()->Items(R)->GetRowToolBars();
      for (Integer I = 0; I < L.GetCount(); ++I) V.back().push_back(L[I]->GetName());
    }
    return V;
  }
  std::string File;
  TAdvToolBar *A = nullptr, *B = nullptr;
};

TEST_F(ToolBarPersistenceTest, SettingsChangeOnlyOnARealChangeAndReachTheToolBars) {
  AdvToolBar::TPersistence* P = Panel->GetPersistence();
  EXPECT_EQ(P->GetLocation(), AdvToolBar::plRegistry);
  EXPECT_FALSE(P->GetEnabled());
  EXPECT_EQ(TB->GetPersistence()->GetSection(), "UnDockedAdvToolBars");
  Enable();
  for (TAdvCustomToolBar* T : {static_cast<TAdvCustomToolBar*>(TB), static_cast<TAdvCustomToolBar*>(A)}) {
    EXPECT_TRUE(T->GetPersistence()->GetEnabled());
    EXPECT_EQ(T->GetPersistence()->GetKey(), File);
    EXPECT_EQ(T->GetPersistence()->GetLocation(), AdvToolBar::plIniFile);
    EXPECT_EQ(T->GetPersistence()->GetSection(), "UnDockedAdvToolBars") << "the section stays the toolbar's";
  }
  int Changes = 0;
  P->OnChange = [&](TObject*) { ++Changes; };
  // The key equals the one already stored, so the setter must not report a change.
  P->SetKey(File);
  EXPECT_EQ(Changes, 0);
  AdvToolBar::TPersistence Other(nullptr);
  Other.SetKey("x.ini");
  // Other was never enabled, so the copy also switches storing off; that is why Enable has to run
  // again before the late toolbar joins.
  P->Assign(&Other);
  EXPECT_EQ(Changes, 0) << "assigning copies silently";
  EXPECT_EQ(P->GetKey(), "x.ini");
  EXPECT_FALSE(P->GetEnabled());
  // A toolbar joining later takes the settings as well.
  Enable();
  auto* C = NewToolBar("Late");
  EXPECT_EQ(C->GetPersistence()->GetKey(), File);
}

TEST_F(ToolBarPersistenceTest, NothingIsStoredWithoutKeySectionOrEnabled) {
  Panel->SaveLayout();
  // The first save ran with storing off; this one has it on with a key but no section. The single
  // check at the end covers all the saves.
  Enable("");
  Panel->SaveLayout();
  TB->SaveState();
  EXPECT_FALSE(FileExists(File));
}

TEST_F(ToolBarPersistenceTest, LayoutRoundTripKeepsRowsOrderAndHiddenToolBars) {
  ASSERT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main"}, {"Edit"}, {"View"}}));
  // Edit joins Main's row, behind it; View is hidden.
  A->SetBounds(300, TB->GetTop(), A->GetWidth(), A->GetHeight());
  ASSERT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main", "Edit"}, {"View"}}));
  B->SetVisible(false);
  // Read back from the arranged toolbar instead of assuming the 300 that was asked for.
  const Integer EditLeft = A->GetLeft();
  Enable();
  Panel->SaveLayout();
  TIniFile Ini(File);
  // The toolbar count includes the hidden View, the row count does not: Main and Edit share the
  // one row left. The Name keys count from 1, so View is Name3.
  EXPECT_EQ(Ini.ReadInteger("Layout", "ToolBarCount", 0), 3);
  EXPECT_EQ(Ini.ReadInteger("Layout", "RowCount", 0), 1);
  EXPECT_EQ(Ini.ReadString("Layout", "Name3", ""), "View") << "hidden toolbars come last";
  EXPECT_EQ(Ini.ReadInteger("Layout", "View.Visible", 1), 0);

  // Changed: View shown, Edit on a row of its own.
  B->SetVisible(true);
  A->SetBounds(10, 200, A->GetWidth(), A->GetHeight());
  // Makes sure the layout really differs from the stored one; otherwise the load below would prove
  // nothing.
  ASSERT_NE(RowNames(), (std::vector<std::vector<std::string>>{{"Main", "Edit"}}));
  Panel->LoadLayout();
  EXPECT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main", "Edit"}}));
  EXPECT_EQ(A->GetLeft(), EditLeft);
  EXPECT_FALSE(B->GetVisible());
  EXPECT_EQ(Panel->GetHiddenToolBars().IndexOf(B), 0);
}

// The saved layout is loaded before the height lock takes hold: the panel grows to its rows.
TEST_F(ToolBarPersistenceTest, ALockedPanelLoadsItsLayoutBeforeTheLockHolds) {
  ASSERT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main"}, {"Edit"}, {"View"}}));
  const Integer ThreeRows = Panel->GetHeight();
  Enable();
  Panel->SaveLayout();
  A->SetBounds(300, TB->GetTop(), A->GetWidth(), A->GetHeight());
  B->SetBounds(450, TB->GetTop(), B->GetWidth(), B->GetHeight());
  ASSERT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main", "Edit", "View"}}));
  ASSERT_LT(Panel->GetHeight(), ThreeRows);
  Panel->SetLockHeight(true);
  Panel->BeginLoading();
  // No LoadLayout is called: the end of loading reads the stored layout by itself. With the lock
  // applied first, the panel would keep its one-row height and the last check would fail.
  Panel->EndLoading();
  EXPECT_TRUE(Panel->GetLoadComplete());
  EXPECT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Main"}, {"Edit"}, {"View"}}));
  EXPECT_EQ(Panel->GetHeight(), ThreeRows);
}

TEST_F(ToolBarPersistenceTest, LoadingTakesAToolBarFromAnotherPanelAndGivesUnnamedOnesARow) {
  auto* Bottom = new TAdvDockPanel(Form);
  Bottom->SetAlign(daBottom);
  Bottom->SetParent(Form);
  auto* Other = new TAdvToolBar(Form);
  Other->SetName("Other");
  Other->SetParent(Bottom);
  Enable();
  // "edit" in lower case must still find Edit. Main and View are not in the store, so each gets a
  // row of its own behind the stored one.
  Write("[Layout]\nToolBarCount=2\nRowCount=1\nName1=Other\nName2=edit\nOther.Row=0\nEdit.Row=0\n");
  Panel->LoadLayout();
  EXPECT_EQ(Other->GetDockPanel(), Panel);
  EXPECT_GE(Panel->GetToolBars().IndexOf(Other), 0) << "it stays in our list";
  EXPECT_EQ(Bottom->GetToolBars().IndexOf(Other), -1);
  EXPECT_EQ(RowNames(), (std::vector<std::vector<std::string>>{{"Other", "Edit"}, {"Main"}, {"View"}}));
  // Nothing stored: the form's own layout stands.
  Write("[Layout]\nToolBarCount=0\n");
  Panel->LoadLayout();
  EXPECT_EQ(RowNames().size(), 3u);
}

// Every damaged store loads without an error into rows that hold each shown toolbar once.
TEST_F(ToolBarPersistenceTest, DamagedLayoutsLoadIntoAUsableLayout) {
  // Each text follows a [Layout] header. The last one gives its length, 17, because it holds a
  // null character after nine others; without the length the string would end there.
  const std::vector<std::pair<const char*, std::string>> Cases = {
      {"negative row count", "ToolBarCount=2\nRowCount=-5\nName1=Main\nName2=Edit\n"},
      {"huge row count", "ToolBarCount=2\nRowCount=999999\nName1=Main\nName2=Edit\nMain.Row=500000\n"},
      {"huge toolbar count", "ToolBarCount=2147483647\nRowCount=2\nName1=Main\n"},
      {"row out of range", "ToolBarCount=3\nRowCount=1\nName1=Main\nName2=Edit\nName3=View\nEdit.Row=57\n"
                           "View.Row=-3\n"},
      {"absurd sizes", "ToolBarCount=1\nRowCount=1\nName1=Main\nMain.Row=0\nMain.Width=-40\n"
                       "Main.Height=99999999\nMain.Left=-2147483648\n"},
      {"names twice and unknown", "ToolBarCount=4\nRowCount=2\nName1=Edit\nName2=Edit\nName3=Nobody\n"
                                  "Name4=\nEdit.Row=1\n"},
      {"not numbers", "ToolBarCount=two\nRowCount=x\n"},
      {"not an ini file", std::string("\x01\x02\xff[[[\n=\n\0garbage", 17)},
  };
  Enable();
  // The cases run one after another on the same panel, so each starts from the layout the previous
  // one left.
  for (const auto& [What, Text] : Cases) {
    SCOPED_TRACE(What);
    Write(std::string("[Layout]\n") + Text);
    ASSERT_NO_THROW(Panel->LoadLayout());
    Integer Placed = 0;
    for (Integer R = 0; R < Panel->GetRows()->GetCount(); ++R) {
      const auto& L = Panel->GetRows()->Items(R)->GetRowToolBars();
      EXPECT_GT(L.GetCount(), 0) << "no empty row";
      for (Integer I = 0; I < L.GetCount(); ++I) {
        // A toolbar has a single row index, so one listed in two rows fails here. With the total
        // of 3 below, none is lost either.
        EXPECT_EQ(L[I]->GetRowIndex(), R);
        EXPECT_GT(L[I]->GetWidth(), 0);
        EXPECT_LT(L[I]->GetHeight(), 1000);
        EXPECT_GE(L[I]->GetLeft(), 0);
        ++Placed;
      }
    }
    EXPECT_EQ(Placed, 3) << "each toolbar in one row";
    EXPECT_LE(Panel->GetRows()->GetCount(), 3);
  }
}

TEST_F(ToolBarPersistenceTest, StorageErrorsNeverLeaveTheDestructorAndUnreadableStoresLoadEmpty) {
  AdvToolBar::TPersistence* P = Panel->GetPersistence();
  P->SetLocation(AdvToolBar::plIniFile);
  P->SetKey("/proc/nowhere/cannot/write.ini");
  P->SetSection("Layout");
  P->SetEnabled(true);
  EXPECT_ANY_THROW(Panel->SaveLayout()) << "a direct save reports the failure";
  EXPECT_NO_THROW(Panel->LoadLayout());
  EXPECT_EQ(RowNames().size(), 3u);
  // The store still can't be written at this point. An exception leaving a destructor would end
  // the program, so the failure has to be swallowed inside.
  EXPECT_NO_THROW(delete Panel);
  TB = nullptr;
}

TEST_F(ToolBarPersistenceTest, FloatingStateRoundTrip) {
  Enable();
  TB->Float(100, 120, true);
  ASSERT_EQ(TB->GetDockState(), tdsFloating);
  const Integer Rows = TB->GetFloatingRows();
  TB->SaveState();
  TIniFile Ini(File);
  EXPECT_EQ(Ini.ReadString("UnDockedAdvToolBars", "Main.Name", ""), "Main");
  // State 1 means floating, 0 docked. The default passed to each read differs from the expected
  // value, so a missing entry fails the check instead of passing by chance.
  EXPECT_EQ(Ini.ReadInteger("UnDockedAdvToolBars", "Main.State", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("UnDockedAdvToolBars", "Main.Left", 0), 100);
  EXPECT_EQ(Ini.ReadInteger("UnDockedAdvToolBars", "Main.Top", 0), 120);

  // Docked again, with a button hidden: the state says floating, the button stays hidden.
  auto* Btn = A->GetArrangedControl(0);
  TB->SetParent(Panel);
  ASSERT_EQ(TB->GetDockState(), tdsDocked);
  TB->LoadState();
  EXPECT_EQ(TB->GetDockState(), tdsFloating);
  ASSERT_NE(TB->GetFloatingWindow(), nullptr);
  EXPECT_EQ(TB->GetFloatingWindow()->GetLeft(), 100);
  EXPECT_EQ(TB->GetFloatingWindow()->GetTop(), 120);
  EXPECT_GE(TB->GetFloatingRows(), Rows);

  Btn->SetVisible(false);
  A->SaveState();
  Btn->SetVisible(true);
  // Edit's record lies in the same section as Main's, which says floating. Only the entries under
  // Edit's own name may count: its button is hidden again and it stays docked.
  A->LoadState();
  EXPECT_FALSE(Btn->GetVisible());
  EXPECT_EQ(A->GetDockState(), tdsDocked) << "a record of another toolbar does not apply";

  // Docked before closing: the stored state becomes docked, the rest stays.
  TB->SetParent(Panel);
  TB->SaveState();
  TIniFile After(File);
  EXPECT_EQ(After.ReadInteger("UnDockedAdvToolBars", "Main.State", 1), 0);
  // Saving a docked toolbar updates the state but leaves the last floating position in the store.
  EXPECT_EQ(After.ReadInteger("UnDockedAdvToolBars", "Main.Left", 0), 100);
}

TEST_F(ToolBarPersistenceTest, AFloatingPositionOffTheScreenComesBackReachable) {
  Enable();
  // The name differs from "Main" only in case and must still match. The position lies far to the
  // left of and below the work area, so the load has to pull it in on both axes.
  Write("[UnDockedAdvToolBars]\nMain.Name=MAIN\nMain.State=1\nMain.Left=-90000\nMain.Top=70000\n");
  TB->LoadState();
  ASSERT_NE(TB->GetFloatingWindow(), nullptr);
  const TRect WA = GetWorkArea();
  const TFloatingWindow* F = TB->GetFloatingWindow();
  EXPECT_GE(F->GetLeft(), WA.Left);
  EXPECT_GE(F->GetTop(), WA.Top);
  EXPECT_LE(F->GetTop() + 10, WA.Bottom) << "its caption can be reached";
  EXPECT_LE(F->GetLeft() + 20, WA.Right);
}

// A toolbar floating when its form closes keeps what the user did to it: the form's end frees the
// floating window with the toolbar in it, and the next start floats it where it was, as it was.
// One row for each store and each last gesture.
struct TCloseCase {
  const char* Name;
  AdvToolBar::TPersistenceLocation Store;
  enum { Floated, Moved, Closed } Gesture;
};

class FloatingAtFormCloseTest : public ToolBarPersistenceTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(FloatingAtFormCloseTest, TheNextStartFloatsItWhereItWas) {
  const TCloseCase& C = GetParam();
  // An ini case uses the test's own file; a registry case gets a key ending in its name, such as
  // RegistryMoved, so the cases don't read each other's state.
  const std::string Key = C.Store == AdvToolBar::plIniFile ? File : "Software\\QuenlowTests\\" + std::string(C.Name);
  // Panel is read when the lambda is called, not when it is made, so the second call reaches the
  // panel of the new form.
  auto Persist = [&] {
    AdvToolBar::TPersistence* P = Panel->GetPersistence();
    P->SetLocation(C.Store);
    P->SetKey(Key);
    P->SetSection("Layout");
    P->SetEnabled(true);
  };
  Persist();
  Form->Show();
  TB->Float(100, 120, true);
  ASSERT_NE(TB->GetFloatingWindow(), nullptr) << C.Name;
  TB->SaveState();  // a state stored earlier, which the close must bring up to date
  // Taken now because the toolbar is gone once the form is deleted.
  const Integer Width = TB->GetWidth();
  if (C.Gesture == TCloseCase::Moved) TB->GetFloatingWindow()->SetBounds(300, 240, TB->GetFloatingWindow()->GetWidth(),
                                                                           TB->GetFloatingWindow()->GetHeight());
  if (C.Gesture == TCloseCase::Closed) TB->CloseToolBar();
  // Nothing is saved explicitly after the gesture. A moved window's 300, 240 can reach the store
  // only through what the toolbar saves on its own; otherwise the earlier 100, 120 would come
  // back.
  delete Form;

  // The next start: the same form, whose toolbar reads its state.
  MakeForm();
  TB->SetName("Main");
  Persist();
  Form->Show();
  TB->LoadState();
  EXPECT_EQ(TB->GetDockState(), tdsFloating) << C.Name;
  ASSERT_NE(TB->GetFloatingWindow(), nullptr) << C.Name;
  const TPoint At = C.Gesture == TCloseCase::Moved ? TPoint{300, 240} : TPoint{100, 120};
  EXPECT_EQ(TB->GetFloatingWindow()->GetLeft(), At.X) << C.Name;
  EXPECT_EQ(TB->GetFloatingWindow()->GetTop(), At.Y) << C.Name;
  EXPECT_EQ(TB->GetWidth(), Width) << C.Name;
  // A closed toolbar comes back floating at its old place but hidden: closing changes its
  // visibility, not its dock state.
  EXPECT_EQ(TB->GetVisible(), C.Gesture != TCloseCase::Closed) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(Table, FloatingAtFormCloseTest,
                         ::testing::Values(TCloseCase{"IniFloated", AdvToolBar::plIniFile, TCloseCase::Floated},
                                           TCloseCase{"IniMoved", AdvToolBar::plIniFile, TCloseCase::Moved},
                                           TCloseCase{"IniClosed", AdvToolBar::plIniFile, TCloseCase::Closed},
                                           TCloseCase{"RegistryFloated", AdvToolBar::plRegistry, TCloseCase::Floated},
                                           TCloseCase{"RegistryMoved", AdvToolBar::plRegistry, TCloseCase::Moved},
                                           TCloseCase{"RegistryClosed", AdvToolBar::plRegistry, TCloseCase::Closed}),
                         [](const ::testing::TestParamInfo<TCloseCase>& I) { return std::string(I.param.Name); });

}  // namespace
