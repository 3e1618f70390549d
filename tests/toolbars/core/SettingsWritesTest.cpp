// Each user action that stores settings writes its file once, however many keys it stores: a
// write per key rereads and rewrites the whole file, which takes seconds for a few hundred keys.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/AdvEdit.h"
#include "controls/AdvPanel.h"
#include "platform/core/IniFiles.h"
#include "tests/toolbars/core/ToolBarFixture.h"
#include "toolbars/AdvToolBarCustomizer.h"
#include "toolbars/AdvToolBarCustomizerForm.h"

using namespace tbcore;

namespace {

// Counts the times a file in Dir is put in place (written and renamed over) while it lives.
class TWriteCounter {
 public:
  // Watches the directory and not the file, since the file may not exist yet and a rename replaces
  // it. Events queue up from here on, so the counter must be made after the directory and before
  // the action. Non-blocking mode lets Writes stop when the queue is empty.
  TWriteCounter(const std::filesystem::path& Dir, std::string Name) : Name_(std::move(Name)) {
    Fd_ = inotify_init1(IN_NONBLOCK);
    if (Fd_ >= 0) inotify_add_watch(Fd_, Dir.c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE);
  }
  ~TWriteCounter() {
    if (Fd_ >= 0) close(Fd_);
  }
  bool Ready() const { return Fd_ >= 0; }
  // Drains the queued events and returns the running total, so a second call adds just what
  // happened in between. A temporary file beside the target has another name and is not counted;
  // its rename into place is one event.
  int Writes() {
    // Aligned because the bytes are read as inotify_event structures, with room for 64 events
    // whose names have the greatest length.
    alignas(inotify_event) char Buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
      const ssize_t N = read(Fd_, Buf, sizeof Buf);
      if (N <= 0) break;
      for (ssize_t At = 0; At < N;) {
        const auto* E = reinterpret_cast<const inotify_event*>(Buf + At);
        // Written beside it and renamed (or linked) into place, or written in place.
        if (E->len && Name_ == E->name) ++Writes_;
        // Events vary in size: a fixed header, then a name of len bytes, padding included.
        At += static_cast<ssize_t>(sizeof(inotify_event) + E->len);
      }
    }
    return Writes_;
  }

 private:
  int Fd_ = -1;
  std::string Name_;
  int Writes_ = 0;
};

class SettingsWritesTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    // The process id keeps test programs running at the same time out of each other's directory.
    Dir = std::filesystem::temp_directory_path() / ("quenlow-writes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Ini = (Dir / "settings.ini").string();
  }
  void TearDown() override {
    // The handler drives a dialog of this test, so it must not stay behind if a case ends early.
    Application->OnIdle = nullptr;
    ToolBarFixture::TearDown();
    std::filesystem::remove_all(Dir);
  }
  // A toolbar of Count buttons with a customizer storing into Ini.
  TToolBarLayoutCustomizer* Customized(int Count) {
    for (int I = 0; I < Count; ++I) {
      auto* B = AddButton();
      B->SetName("Button" + std::to_string(I));
      B->SetCaption("Button " + std::to_string(I));
      B->SetHint("Does thing " + std::to_string(I));
    }
    auto* C = new TToolBarLayoutCustomizer(Form);
    C->SetName("Cust");
    C->IniEnabled = true;
    C->IniFileName = Ini;
    C->SetToolBar(TB);
    TB->SetCustomizer(C);
    Form->Show();
    Application->ProcessMessages();
    return C;
  }
  std::filesystem::path Dir;
  std::string Ini;
};

TEST_F(SettingsWritesTest, EachActionWritesItsSettingsFileOnce) {
  struct Case {
    const char* Action;
    // The lambdas capture by reference and are called after the loop's SetUp, so they see the
    // form, toolbar and path of that round and not those present when the table was built.
    std::function<void()> Run;
    // What the file holds afterwards.
    std::function<void(TIniFile&)> Check;
  } Cases[] = {
      {"the toolbar's initial layout",
       [&] { Customized(40)->SaveInitialLayout(); },
       [](TIniFile& F) {
         // The initial layout goes to a section of its own, the customizer's name with Org added;
         // the current layout uses the plain name. Keys count from 0, so Name39 is the last of 40.
         EXPECT_EQ(F.ReadInteger("CustOrg", "ToolBarItemCount", 0), 40);
         EXPECT_EQ(F.ReadString("CustOrg", "Name39", ""), "Button39");
         EXPECT_EQ(F.ReadString("CustOrg", "Name39.Hint", ""), "Does thing 39");
       }},
      {"OK in the toolbar customizer after a change",
       [&] {
         TToolBarLayoutCustomizer* C = Customized(40);
         // ShowCustomizer does not return until the dialog is closed, so the idle handler operates
         // it from inside. Done stays false to keep idle calls coming until the dialog exists.
         Application->OnIdle = [](TObject*, bool& Done) {
           Done = false;
           auto* D = dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog());
           if (!D) return;
           D->LstBxToolBarItems->SetItemIndex(39);
           // Called by hand, since setting the index in code is not a click and the form would not
           // act on the new selection.
           D->LstBxToolBarItemsClick(D->LstBxToolBarItems);
           D->TopButton->Click();
           D->BtnOk->Click();
         };
         C->ShowCustomizer();
         Application->OnIdle = nullptr;
       },
       [](TIniFile& F) {
         EXPECT_EQ(F.ReadInteger("Cust", "ToolBarItemCount", 0), 40);
         // Moving the last item to the top shifts the others down by one: Button39 is at 0 and
         // Button38 at 39.
         EXPECT_EQ(F.ReadString("Cust", "Name0", ""), "Button39");
         EXPECT_EQ(F.ReadString("Cust", "Name39", ""), "Button38");
       }},
      {"an edit's text and lookup history",
       [&] {
         auto* E = new TAdvEdit(Form);
         E->SetName("Mail");
         E->SetParent(Form);
         E->GetPersistence()->SetEnable(true);
         E->GetPersistence()->SetKey(Ini);
         E->GetLookup()->SetEnabled(true);
         E->GetLookup()->SetHistory(true);
         std::string Items;
         for (int I = 0; I < 50; ++I) Items += (I ? "," : "") + std::string("d") + std::to_string(I);
         E->GetLookup()->GetDisplayList()->SetCommaText(Items);
         E->GetLookup()->GetValueList()->SetCommaText(Items);
         E->SetText("typed");
         E->SavePersistence();
         E->GetPersistence()->SetEnable(false);
       },
       [](TIniFile& F) {
         EXPECT_EQ(F.ReadInteger("Mail", "LOOKUPCOUNT", 0), 50);
         // These keys count from 1, so the fiftieth value, d49, is under LOOKUPVAL50.
         EXPECT_EQ(F.ReadString("Mail", "LOOKUPVAL50", ""), "d49");
       }},
      {"a panel's position",
       [&] {
         auto* P = new TAdvPanel(Form);
         P->SetParent(Form);
         P->GetPosition()->Save = true;
         P->GetPosition()->Location = clInifile;
         P->GetPosition()->Key = Ini;
         P->GetPosition()->Section = "Main";
         P->SetBounds(33, 44, 210, 160);
         P->GetPosition()->SavePosition();
       },
       [](TIniFile& F) {
         EXPECT_EQ(F.ReadInteger("Main", "Left", 0), 33);
         EXPECT_EQ(F.ReadInteger("Main", "Width", 0), 210);
       }},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Action);
    // The framework has already run SetUp once, so each round first undoes the previous one and
    // starts with an empty directory. The last round is undone by the framework's own TearDown.
    TearDown();
    SetUp();
    TWriteCounter Counter(Dir, "settings.ini");
    ASSERT_TRUE(Counter.Ready()) << errno;
    K.Run();
    // Counted before the file is opened for checking, so that only the action's own writes are in
    // the total.
    EXPECT_EQ(Counter.Writes(), 1);
    TIniFile F(Ini);
    K.Check(F);
  }
}

}  // namespace
