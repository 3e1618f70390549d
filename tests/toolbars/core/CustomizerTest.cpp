/*
 * Checks that a toolbar's layout survives a round trip through an ini file. The fixture builds a
 * toolbar with three named buttons and a customizer bound to a temporary file. The tests then
 * mostly follow one path: SaveInitialLayout records the starting state in section CustOrg, Write
 * puts a hand-made layout into section Cust, LoadCustomizedLayout applies it, and
 * RestoreInitialLayout goes back. Names reads the resulting order from the toolbar, so the tests
 * compare what stands there rather than what the file says.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "platform/core/IniFiles.h"
#include "toolbars/AdvToolBarCustomizer.h"

using namespace tbcore;

namespace {

class CustomizerTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's files.
    Dir = std::filesystem::temp_directory_path() / ("quenlow-cust-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Ini = (Dir / "layout.ini").string();
    std::filesystem::remove(Ini);
    for (const char* N : {"Open", "Save", "Print"}) {
      auto* B = AddButton();
      B->SetName(N);
      B->SetCaption(N);
    }
    C = new TToolBarLayoutCustomizer(Form);
    // The tests read and write the sections Cust and CustOrg literally, so this name must change
    // together with them.
    C->SetName("Cust");
    C->IniEnabled = true;
    C->IniFileName = Ini;
    C->SetToolBar(TB);
    // The only command, so CommandID=0 reaches it and any higher index is out of range.
    C->Commands.push_back({"New thing", 2, [this](TObject*) { ++CommandClicks; }, nullptr});
    TB->SetCustomizer(C);
  }
  void TearDown() override {
    ToolBarFixture::TearDown();
    std::filesystem::remove_all(Dir);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> V;
    for (Integer I = 0; I < TB->GetArrangedCount(); ++I) V.push_back(TB->GetArrangedControl(I)->GetName());
    return V;
  }
  // Replaces the customised section, keeping the initial one.
  void Write(const std::string& Text) {
    TIniFile F(Ini);
    // Without this, keys of a longer earlier layout, such as Name3, would stay behind a shorter
    // new one.
    F.EraseSection("Cust");
    size_t From = 0;
    while (From < Text.size()) {
      size_t End = Text.find('\n', From);
      // A last line without a line break still counts; From then becomes size + 1 and ends the
      // loop.
      if (End == std::string::npos) End = Text.size();
      const std::string Line = Text.substr(From, End - From);
      // Splits at the first equals sign only, so a value may contain more of them; a line without
      // one is dropped.
      const size_t Eq = Line.find('=');
      if (Eq != std::string::npos) F.WriteString("Cust", Line.substr(0, Eq), Line.substr(Eq + 1));
      From = End + 1;
    }
  }
  std::filesystem::path Dir;
  std::string Ini;
  TToolBarLayoutCustomizer* C = nullptr;
  int CommandClicks = 0;
};

TEST_F(CustomizerTest, ALayoutReordersReusesMakesAndRemoves) {
  C->SaveInitialLayout();
  // Print and Open exist and are reused, Sep1 and Extra don't and are made, and Save is not
  // listed, so it is taken off.
  Write("ToolBarItemCount=4\nName0=print\nName0.ClassName=AdvToolBarButton\nName0.Caption=Print it\n"
        "Name0.ShowCaption=2\nName1=Sep1\nName1.ClassName=ADVTOOLBARSEPARATOR\n"
        "Name2=Extra\nName2.ClassName=ADVTOOLBARBUTTON\nName2.CommandID=0\nName2.ShowCaption=1\n"
        "Name3=Open\nName3.ClassName=ADVTOOLBARBUTTON\nName3.Visible=0\n");
  C->LoadCustomizedLayout();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Print", "Sep1", "Extra", "Open"}));
  EXPECT_EQ(Buttons[2]->GetCaption(), "Print it") << "found whatever the case of its name";
  EXPECT_FALSE(Buttons[2]->GetShowCaption()) << "only 1 counts as True";
  EXPECT_FALSE(Buttons[0]->GetVisible());
  auto* Extra = dynamic_cast<TAdvToolBarButton*>(TB->GetArrangedControl(2));
  ASSERT_NE(Extra, nullptr);
  EXPECT_TRUE(Extra->GetCustomizerMade());
  EXPECT_EQ(Extra->GetCommandIndex(), 0);
  ASSERT_TRUE(Extra->OnClick);
  Extra->OnClick(Extra);
  EXPECT_EQ(CommandClicks, 1);
  ASSERT_EQ(C->GetRemovedControls().size(), 1u);
  EXPECT_EQ(C->GetRemovedControls()[0], Buttons[1]);
  EXPECT_EQ(Buttons[1]->GetParent(), nullptr);

  // Reset: the initial order again, the made controls freed, the kept one back, the section gone.
  C->RestoreInitialLayout();
  // Extra points to a freed control from here on and must not be used again.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"}));
  EXPECT_TRUE(Buttons[0]->GetVisible());
  EXPECT_EQ(Buttons[2]->GetCaption(), "Print");
  EXPECT_TRUE(C->GetRemovedControls().empty());
  TIniFile Check(Ini);
  EXPECT_FALSE(Check.SectionExists("Cust"));
  EXPECT_TRUE(Check.SectionExists("CustOrg"));
}

TEST_F(CustomizerTest, NoStoredLayoutChangesNothingAndZeroTakesEverythingOff) {
  C->LoadCustomizedLayout();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"}));
  C->SaveInitialLayout();
  Write("ToolBarItemCount=0\n");
  C->LoadCustomizedLayout();
  EXPECT_EQ(TB->GetArrangedCount(), 0);
  EXPECT_EQ(C->GetRemovedControls().size(), 3u);
  C->RestoreInitialLayout();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"}));
  C->IniEnabled = false;
  // The reset erased the section, so it is written again; the same text emptied the toolbar above,
  // which leaves IniEnabled as the only difference.
  Write("ToolBarItemCount=0\n");
  C->LoadCustomizedLayout();
  EXPECT_EQ(TB->GetArrangedCount(), 3) << "without IniEnabled nothing is read";
}

// Damaged layout files load into a usable toolbar without error.
TEST_F(CustomizerTest, DamagedLayoutsLoadSafely) {
  struct Case {
    const char* Text;
    std::vector<std::string> Expected;
  };
  // In order: a name listed twice is placed once, an invalid name is skipped, an existing control
  // is found despite an unknown class while an entry without a class is not placed, a huge count
  // yields just the entry present, a count that is no number changes nothing, and a command index
  // out of range still places the button.
  const Case Cases[] = {
      {"ToolBarItemCount=2\nName0=Save\nName0.ClassName=ADVTOOLBARBUTTON\nName1=Save\nName1.ClassName=ADVTOOLBARBUTTON\n",
       {"Save"}},
      {"ToolBarItemCount=1\nName0=not a name\nName0.ClassName=ADVTOOLBARBUTTON\n", {}},
      {"ToolBarItemCount=2\nName0=Open\nName0.ClassName=Whatever\nName1=Print\n", {"Open"}},
      {"ToolBarItemCount=99999999\nName0=Print\nName0.ClassName=ADVTOOLBARBUTTON\n", {"Print"}},
      {"ToolBarItemCount=abc\n", {"Open", "Save", "Print"}},
      {"ToolBarItemCount=1\nName0=Open\nName0.ClassName=ADVTOOLBARBUTTON\nName0.CommandID=7\n", {"Open"}},
  };
  C->SaveInitialLayout();
  for (const Case& K : Cases) {
    Write(K.Text);
    C->LoadCustomizedLayout();
    EXPECT_EQ(Names(), K.Expected) << K.Text;
    // Brings back the buttons the case took off, so the next one starts from all three again.
    C->RestoreInitialLayout();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Open", "Save", "Print"})) << K.Text;
  }
}

TEST_F(CustomizerTest, TheInitialLayoutIsWrittenAsTheToolBarStands) {
  TB->SetToolBarCaption("Main");
  Buttons[1]->SetHint("Save it");
  C->SaveInitialLayout();
  TIniFile Check(Ini);
  EXPECT_EQ(Check.ReadString("CustOrg", "ATBCaption", ""), "Main");
  // The default of -1 keeps a missing key from passing as a real count.
  EXPECT_EQ(Check.ReadInteger("CustOrg", "ToolBarItemCount", -1), 3);
  EXPECT_EQ(Check.ReadString("CustOrg", "Name1", ""), "Save");
  EXPECT_EQ(Check.ReadString("CustOrg", "Name1.ClassName", ""), "ADVTOOLBARBUTTON");
  EXPECT_EQ(Check.ReadString("CustOrg", "Name1.Hint", ""), "Save it");
  EXPECT_EQ(C->FindToolBarControl("SAVE"), Buttons[1]);
  EXPECT_EQ(C->FindToolBarControl(""), nullptr);
}

// A reset the store refuses (a read-only file) is said and changes nothing: the toolbar keeps the
// layout that the store still holds, and that the next start brings back.
TEST_F(CustomizerTest, AResetTheStoreRefusesLeavesTheLayout) {
  C->SaveInitialLayout();
  Write("ToolBarItemCount=2\nName0=Print\nName0.ClassName=ADVTOOLBARBUTTON\nName1=Open\nName1.ClassName=ADVTOOLBARBUTTON\n");
  C->LoadCustomizedLayout();
  ::chmod(Ini.c_str(), 0444);
  // Expects rather than asserts, so that a failure still reaches the chmod that makes the file
  // writable again.
  EXPECT_THROW(C->RestoreInitialLayout(), EIniFileException);
  ::chmod(Ini.c_str(), 0644);
  // A reset applied before the store failed would show Open, Save, Print here.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Print", "Open"}));
  EXPECT_TRUE(TIniFile(Ini).SectionExists("Cust"));
}

}  // namespace
