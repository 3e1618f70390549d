/*
 * Checks that a panel's bounds and collapsed state survive in an ini file or the registry, and
 * that absent or unusable entries leave the designed layout in place. Load imitates a form
 * resource: it sets the bounds and the storage settings between BeginLoading and EndLoading, and
 * the stored values are in effect when it returns. Saving is driven by SavePosition or by the loss
 * of the panel's window. Tests that read the store back therefore save or destroy first and then
 * look at the raw entries.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/AdvPanel.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

class PanelPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 500, 400);
    Dir = std::filesystem::path(std::getenv("HOME")) / "panel-positions";
    // Entries left by an earlier run would be applied by Load and change the expected bounds.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    IniName = (Dir / "panels.ini").string();
  }
  void TearDown() override { ResetApplication(); }

  // A panel as a form resource would load it, with persistence set up.
  TAdvPanel* Load(TPanelPositionLocation Loc, const std::string& Key, const std::string& Section,
                  bool DesignedCollapsed = false) {
    auto* P = new TAdvPanel(Form);
    P->BeginLoading();
    P->SetParent(Form);
    P->SetBevelOuter(bvNone);
    P->GetCaption()->SetVisible(true);
    P->SetBounds(10, 20, 150, 100);
    P->SetFullHeight(100);
    if (DesignedCollapsed) P->SetCollaps(true);
    // The settings must be complete before EndLoading, since no later call in Load could apply the
    // stored position.
    P->GetPosition()->Save = true;
    P->GetPosition()->Location = Loc;
    P->GetPosition()->Key = Key;
    P->GetPosition()->Section = Section;
    P->EndLoading();
    return P;
  }

  TForm* Form = nullptr;
  std::filesystem::path Dir;
  std::string IniName;
};

TEST_F(PanelPositionTest, IniAndRegistryRoundTripBoundsAndCollapse) {
  struct Store {
    TPanelPositionLocation Loc;
    std::string Key;
  };
  for (const Store& S : {Store{clInifile, IniName}, Store{clRegistry, "Software\\Quenlow\\Panels"}}) {
    SCOPED_TRACE(S.Key);
    TAdvPanel* P = Load(S.Loc, S.Key, "Main");
    P->SetBounds(33, 44, 210, 160);
    // The expanded height is kept apart from the current one, so a panel saved while collapsed can
    // still open to 160 after loading.
    P->SetFullHeight(160);
    P->SetCollaps(true);
    int Collapsed = P->GetHeight();
    ASSERT_LT(Collapsed, 160);
    P->GetPosition()->SavePosition();

    TAdvPanel* Q = Load(S.Loc, S.Key, "Main");
    EXPECT_EQ(Q->GetLeft(), 33);
    EXPECT_EQ(Q->GetTop(), 44);
    EXPECT_EQ(Q->GetWidth(), 210);
    EXPECT_TRUE(Q->GetCollaps());
    EXPECT_EQ(Q->GetHeight(), Collapsed);
    EXPECT_EQ(Q->GetFullHeight(), 160);
    Q->SetCollaps(false);
    EXPECT_EQ(Q->GetHeight(), 160);
    // Q was expanded after the save, and Form is never shown in this test. Freeing the panels must
    // leave the stored state as it was, since Collaps is still read as 1 below.
    delete P;
    delete Q;
  }
  // What the two stores hold.
  TIniFile Ini(IniName);
  EXPECT_EQ(Ini.ReadString("Main", "Top", ""), "44");
  EXPECT_EQ(Ini.ReadString("Main", "FullHeight", ""), "160");
  EXPECT_EQ(Ini.ReadString("Main", "Collaps", ""), "1");
  TRegistry Reg;
  // The section becomes a subkey of Key in the registry, where the ini file has a section of that
  // name.
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Quenlow\\Panels\\Main"));
  EXPECT_EQ(Reg.ReadString("Left"), "33");
  EXPECT_EQ(Reg.ReadString("Width"), "210");
}

TEST_F(PanelPositionTest, WindowDestructionSavesAndAFreedPanelSavesItsLastBounds) {
  TAdvPanel* P = Load(clInifile, IniName, "Win");
  P->SetBounds(5, 6, 170, 90);
  Form->Show();
  Application->ProcessMessages();
  // Saving on destruction needs a window to destroy, so the test stops here if showing the form
  // created none.
  ASSERT_TRUE(P->HandleAllocated());
  delete P;  // freed on its own: the bounds are not lost
  TIniFile Ini(IniName);
  EXPECT_EQ(Ini.ReadString("Win", "Left", ""), "5");
  EXPECT_EQ(Ini.ReadString("Win", "Height", ""), "90");

  TAdvPanel* Q = Load(clInifile, IniName, "Win2");
  Form->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(Q->HandleAllocated());
  Q->SetLeft(77);
  // Q itself is still alive and SavePosition is not called, so the entry can only come from the
  // destruction of its window.
  Form->DestroyHandle();  // the form's window goes first
  // Ini was opened before this save, so the read relies on TIniFile looking at the current file
  // contents.
  EXPECT_EQ(Ini.ReadString("Win2", "Left", ""), "77");
}

TEST_F(PanelPositionTest, MissingAndMalformedEntries) {
  {
    std::ofstream F(IniName);
    // Height is a valid integer but negative, and Width is above 2147483647, the largest 32-bit
    // int.
    F << "[Bad]\nTop=abc\nLeft=\nHeight=-5\nWidth=99999999999999\nCollaps=2\nFullHeight=x\n";
    // These values sit at the limits of a 32-bit int, where Left + Width would already overflow.
    F << "[Huge]\nTop=-2147483648\nLeft=2147483647\nHeight=2147483647\nWidth=2147483647\nCollaps=0\n"
         "FullHeight=2147483647\n";
  }
  // Missing file, missing section, and values that are no integers all keep the designed
  // bounds, and so do sizes and places far beyond any screen; a stored "Collaps" other than 1
  // expands a panel designed collapsed.
  struct Case {
    std::string Section;
    bool DesignedCollapsed;
  };
  for (const Case& C : {Case{"Nothing", false}, Case{"Nothing", true}, Case{"Bad", true}, Case{"Huge", false}}) {
    SCOPED_TRACE(C.Section);
    TAdvPanel* P = Load(clInifile, IniName, C.Section, C.DesignedCollapsed);
    EXPECT_EQ(P->GetLeft(), 10);
    EXPECT_EQ(P->GetTop(), 20);
    EXPECT_EQ(P->GetWidth(), 150);
    // A panel designed collapsed must also return to its full height of 100, not just clear its
    // flag.
    EXPECT_EQ(P->GetHeight(), 100);
    EXPECT_FALSE(P->GetCollaps());
    EXPECT_EQ(P->GetFullHeight(), 100);
    delete P;
  }
  TAdvPanel* Missing = Load(clInifile, (Dir / "absent.ini").string(), "S");
  EXPECT_EQ(Missing->GetHeight(), 100);
  Missing->GetPosition()->Save = false;  // keep the absent file absent
  delete Missing;
  EXPECT_FALSE(std::filesystem::exists(Dir / "absent.ini"));
}

TEST_F(PanelPositionTest, WithoutKeyOrSectionNothingIsReadOrWritten) {
  {
    std::ofstream F(IniName);
    F << "[]\nTop=300\n";
  }
  TAdvPanel* NoSection = Load(clInifile, IniName, "");
  // The file holds Top=300, so 20 shows that the designed top was kept.
  EXPECT_EQ(NoSection->GetTop(), 20);
  NoSection->GetPosition()->SavePosition();
  TAdvPanel* NoKey = Load(clInifile, "", "S");
  NoKey->GetPosition()->SavePosition();
  TIniFile Ini(IniName);
  TStringList Sections;
  Ini.ReadSections(&Sections);
  // The file starts with one section header, so a second section would mean that a save had
  // written something.
  EXPECT_LE(Sections.GetCount(), 1);
  // Nor may a save use the section alone as a file name or, as checked below, as a registry key.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "S"));
  TRegistry Reg;
  EXPECT_FALSE(Reg.KeyExists("\\S"));
}

TEST_F(PanelPositionTest, AssignCopiesSettingsAndRejectsOtherClasses) {
  // Both panels live on the stack without an owner, so they are destroyed at the end of the test.
  TAdvPanel A(nullptr), B(nullptr);
  A.GetPosition()->Save = true;
  A.GetPosition()->Key = "k";
  A.GetPosition()->Section = "s";
  A.GetPosition()->Location = clInifile;
  B.SetPosition(A.GetPosition());
  EXPECT_TRUE(B.GetPosition()->Save);
  EXPECT_EQ(B.GetPosition()->Key, "k");
  EXPECT_EQ(B.GetPosition()->Section, "s");
  EXPECT_EQ(B.GetPosition()->Location, clInifile);
  // A caption object is not a position object, so Assign must throw instead of ignoring it.
  EXPECT_THROW(B.GetPosition()->Assign(A.GetCaption()), EInvalidCast);
}

}  // namespace
