// Settings stores that read but refuse writes (a read-only file, a full disk, a read-only or full
// file system), that take writes but not the access list of the file they replace, or that cannot
// be read at all (a folder in the file's place): every component that keeps settings there is
// made, loaded and freed with the form, and must end normally, show what it read, lose none of it
// and give nobody more rights than the file gave.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/AdvEdit.h"
#include "controls/AdvPanel.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Menus.h"
#include "support/AccessListSupport.h"
#include "support/FaultShim.h"
#include "tests/editor/window/MainWindowSupport.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarCustomizer.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Join(const std::vector<std::string>& Parts) {
  std::string S;
  for (const std::string& P : Parts) S += (S.empty() ? "" : ",") + P;
  return S;
}

// A component (or the whole editor window) that keeps its settings in File.
struct TStoreRow {
  const char* Name;
  std::string Seed;  // the settings the user left in the file
  std::string Unread;  // what it shows when nothing could be read
  // Makes the form, its component and loads it as a form resource does.
  std::function<TForm*(const std::string& File)> Make;
  // What the component shows of its settings.
  std::function<std::string(TForm*)> Shown;
  bool LoadWritesNothing = false;  // loading what was written before rewrites nothing
  bool Tells = false;  // a write refused is said to the user, once
  std::string FileName = "History.ini";  // the store, in the user's settings folder
};

// How the machine says no.
struct TRefusal {
  const char* Name;
  bool Reads;  // the settings can still be read
  std::function<void(const std::string& File)> Apply, Undo;
  bool Writes = false;  // writes land, but without the file's access list and attributes
};

class UnwritableStore : public MainWindow {
 protected:
  std::string productFolder_;  // what the run command read
  std::string lastSaid_;  // the last message Run saw shown
  TForm* NewForm() {
    auto* F = new TForm(Application);
    F->SetBounds(0, 0, 600, 400);
    return F;
  }
  // A dock panel along the form's top, with toolbars named Names.
  static TAdvDockPanel* NewDock(TForm* F, std::initializer_list<const char*> Names) {
    auto* D = new TAdvDockPanel(F);
    D->SetName("Dock");
    D->SetBounds(0, 0, 600, 60);
    D->SetParent(F);
    for (const char* N : Names) {
      auto* T = new TAdvToolBar(F);
      T->SetName(N);
      T->SetParent(D);
    }
    return D;
  }
  // The shown form and what its component shows; the form freed. Boxes: the messages shown.
  std::string Run(const TStoreRow& Row, const std::string& File, size_t* Boxes = nullptr) {
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    TForm* F = nullptr;
    EXPECT_NO_THROW(F = Row.Make(File));
    if (!F) return "(no form)";
    F->Show();
    Pump();
    const std::string S = Row.Shown(F);
    EXPECT_NO_THROW(delete F);
    if (F == form) form = nullptr;
    if (Boxes) *Boxes = dialogs.Requests().size();
    lastSaid_ = dialogs.Requests().empty() ? "" : dialogs.Requests().back().Text;
    return S;
  }
};

TEST_F(UnwritableStore, EveryStoreGivesWhatItReadAndNothingLeavesLoadingOrFreeing) {
  // The whole table runs in one child process with the fault shim preloaded.
  if (!UnderFaultShim()) return;
  ForceDirectories(GetUserConfigFolder());
  const std::string Folder = fs::canonical(GetUserConfigFolder()).string();
  std::optional<TFaultScope> Fault;
  auto FileSystem = [&](const char* Errno, const char* Ops) {
    return [&Fault, &Folder, Errno, Ops](const std::string&) {
      Fault.emplace(std::vector<std::pair<std::string, std::string>>{
          {"QUENLOW_FAULT_DIR", Folder}, {"QUENLOW_FAULT_ERRNO", Errno}, {"QUENLOW_FAULT_OPS", Ops}});
    };
  };
  auto Lift = [&](const std::string&) { Fault.reset(); };
  const TStoreRow Rows[] = {
      {"an edit's text and history",
       "[Mail]\nMail=<stored>\nLOOKUPCOUNT=1\nLOOKUPDISPL1=d1\nLOOKUPVAL1=v1\n", "<design>|",
       [&](const std::string& File) {
         TForm* F = NewForm();
         auto* E = new TAdvEdit(F);
         E->SetName("Mail");
         E->SetParent(F);
         E->SetText("<design>");
         E->GetPersistence()->SetEnable(true);
         E->GetPersistence()->SetKey(File);
         E->GetLookup()->SetEnabled(true);
         E->GetLookup()->SetHistory(true);
         E->Loaded();
         return F;
       },
       [](TForm* F) {
         auto* E = dynamic_cast<TAdvEdit*>(F->FindComponent("Mail"));
         return E->GetText() + "|" + E->GetLookup()->GetDisplayList()->GetCommaText();
       }},
      {"a panel's position", "[P]\nTop=7\nLeft=9\nWidth=80\nHeight=50\nFullHeight=50\nCollaps=0\n", "100,100,200,120",
       [&](const std::string& File) {
         TForm* F = NewForm();
         auto* P = new TAdvPanel(F);
         P->SetName("Panel");
         P->SetParent(F);
         P->SetBounds(100, 100, 200, 120);
         P->GetPosition()->Save = true;
         P->GetPosition()->Location = clInifile;
         P->GetPosition()->Key = File;
         P->GetPosition()->Section = "P";
         P->Loaded();
         return F;
       },
       [](TForm* F) {
         auto* P = dynamic_cast<TControl*>(F->FindComponent("Panel"));
         return Join({IntToStr(P->GetLeft()), IntToStr(P->GetTop()), IntToStr(P->GetWidth()), IntToStr(P->GetHeight())});
       }},
      {"a grid's column sizes", "[G]\nCol0=33\nCol1=44\nCol2=55\n", "64,64,64",
       [&](const std::string& File) {
         TForm* F = NewForm();
         auto* G = new TAdvStringGrid(F);
         G->SetName("Grid");
         G->SetParent(F);
         G->SetColCount(3);
         G->GetColumnSize()->SetSave(true);
         G->GetColumnSize()->SetLocation(clIniFile);
         G->GetColumnSize()->SetKey(File);
         G->GetColumnSize()->SetSection("G");
         G->Loaded();
         return F;
       },
       [](TForm* F) {
         auto* G = dynamic_cast<TAdvStringGrid*>(F->FindComponent("Grid"));
         return Join({IntToStr(G->GetColWidths(0)), IntToStr(G->GetColWidths(1)), IntToStr(G->GetColWidths(2))});
       }},
      {"a dock panel's layout and its toolbars' states",
       "[L]\nToolBarCount=2\nRowCount=2\nName1=B\nB.Row=0\nB.Left=0\nB.Top=0\nB.Visible=1\n"
       "Name2=A\nA.Row=1\nA.Left=0\nA.Top=30\nA.Visible=1\n",
       "A,B",
       [&](const std::string& File) {
         TForm* F = NewForm();
         TAdvDockPanel* D = NewDock(F, {"A", "B"});
         D->GetPersistence()->SetLocation(AdvToolBar::plIniFile);
         D->GetPersistence()->SetKey(File);
         D->GetPersistence()->SetSection("L");
         D->GetPersistence()->SetEnabled(true);
         D->Loaded();
         return F;
       },
       [](TForm* F) {
         auto* D = dynamic_cast<TAdvDockPanel*>(F->FindComponent("Dock"));
         std::vector<std::string> Rows;
         for (Integer R = 0; R < D->GetRows()->GetCount(); ++R) {
           std::string Names;
           const auto& L = D->GetRows()->Items(R)->GetRowToolBars();
           for (Integer I = 0; I < L.GetCount(); ++I) Names += L[I]->GetName();
           Rows.push_back(Names);
         }
         return Join(Rows);
       }},
      {"a toolbar's customised layout",
       "[Cust]\nToolBarItemCount=2\nName0=Print\nName0.ClassName=ADVTOOLBARBUTTON\n"
       "Name1=Open\nName1.ClassName=ADVTOOLBARBUTTON\n",
       "Open,Save,Print",
       [&](const std::string& File) {
         TForm* F = NewForm();
         NewDock(F, {"Tools"});
         auto* T = dynamic_cast<TAdvToolBar*>(F->FindComponent("Tools"));
         int I = 0;
         for (const char* N : {"Open", "Save", "Print"}) {
           auto* B = new TAdvToolBarButton(F);
           B->SetName(N);
           B->SetAutoSize(false);
           B->SetBounds(1000 + I++, 0, 24, 24);
           B->SetParent(T);
         }
         auto* C = new TToolBarLayoutCustomizer(F);
         C->SetName("Cust");
         C->IniEnabled = true;
         C->IniFileName = File;
         C->SetToolBar(T);
         T->SetCustomizer(C);
         T->Loaded();
         return F;
       },
       [](TForm* F) {
         auto* T = dynamic_cast<TAdvToolBar*>(F->FindComponent("Tools"));
         std::vector<std::string> Names;
         for (Integer I = 0; I < T->GetArrangedCount(); ++I) Names.push_back(T->GetArrangedControl(I)->GetName());
         return Join(Names);
       },
       true},
      {"the editor's recent projects",
       "[History Files]\n1=" + Path("complete.onx") + "\n2=" + Path("gone.onx") + "\n3=" + Path("missing.onx") + "\n", "",
       [&](const std::string&) -> TForm* {
         // Start-up drops the missing entry; the project opened is put on the list again.
         StartWith({Path("complete.onx")});
         return form;
       },
       [](TForm* F) {
         TMenuItem* M = dynamic_cast<TForm2*>(F)->RecentProjects1;
         std::vector<std::string> Captions;
         for (Integer I = 0; I < M->GetCount(); ++I) Captions.push_back(M->GetItems(I)->GetCaption());
         return Join(Captions);
       },
       false, true},
      {"the run command's product folder", "[Ondrel Path]\n1=/stored/Ondrel V4\n", TForm2::DefaultProductFolder(),
       [&](const std::string&) -> TForm* {
         StartWith({});
         productFolder_ = form->ReadProductFolder();
         // Run pressed: the folder is remembered again, as the dialog does.
         if (!form->LocationsUnwritable) form->RememberProductFolder(productFolder_, form->GetHandle());
         return form;
       },
       [&](TForm*) { return productFolder_; }, false, true, "Locations.ini"},
  };
  struct sigaction ignore {}, oldAction {};
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const TRefusal Refusals[] = {
      {"a read-only file", true, [](const std::string& File) { ::chmod(File.c_str(), 0444); },
       [](const std::string& File) { ::chmod(File.c_str(), 0644); }},
      {"a full disk", true,
       [&](const std::string&) {
         ignore.sa_handler = SIG_IGN;
         ::sigaction(SIGXFSZ, &ignore, &oldAction);
         rlimit limit = saved;
         limit.rlim_cur = 0;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       [&](const std::string&) {
         ::setrlimit(RLIMIT_FSIZE, &saved);
         ::sigaction(SIGXFSZ, &oldAction, nullptr);
       }},
      {"a folder in its place", false,
       [](const std::string& File) {
         fs::remove(File);
         fs::create_directories(File + "/x");
       },
       [](const std::string& File) { fs::remove_all(File); }},
      {"a read-only file system", true, FileSystem("EROFS", ""), Lift},
      {"a full file system", true, FileSystem("ENOSPC", "open,write,rename,link,mkdir"), Lift},
      {"an access list the file system cannot keep", true,
       [&](const std::string& File) {
         ASSERT_TRUE(ShareWithNobody(File));
         FileSystem("ENOTSUP", "xattr")(File);
       },
       Lift, true},
  };
  // Giving the file to another owner, as a shared file has, needs the superuser.
  const size_t RefusalCount = std::size(Refusals) - (::geteuid() == 0 ? 0 : 1);
  for (const TStoreRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const std::string File = Folder + "/" + Row.FileName;
    ForceDirectories(GetUserConfigFolder());
    fs::remove_all(File);
    std::ofstream(File, std::ios::binary) << Row.Seed;
    size_t Boxes = 0;
    const std::string Read = Run(Row, File, &Boxes);  // what a writable store gives
    EXPECT_EQ(Boxes, 0u);
    ASSERT_NE(Read, Row.Unread) << "the stored settings change what is shown";
    if (Row.LoadWritesNothing) {
      const std::string Settled = Bytes(File);
      struct stat Before {}, After {};
      ::stat(File.c_str(), &Before);
      TForm* F = Row.Make(File);
      ::stat(File.c_str(), &After);
      delete F;
      EXPECT_EQ(Before.st_ino, After.st_ino) << "loading rewrote what it had written";
      EXPECT_EQ(Bytes(File), Settled);
    }
    for (size_t R = 0; R < RefusalCount; ++R) {
      const TRefusal& Refusal = Refusals[R];
      SCOPED_TRACE(Refusal.Name);
      fs::remove_all(File);
      std::ofstream(File, std::ios::binary) << Row.Seed;
      Refusal.Apply(File);
      const TFileRights Shared = RightsOf(File);
      const std::string Shown = Run(Row, File, &Boxes);
      Refusal.Undo(File);
      EXPECT_EQ(Shown, Refusal.Reads ? Read : Row.Unread);
      const TFileRights Now = RightsOf(File);
      if (!Refusal.Writes) {
        EXPECT_EQ(Boxes, Row.Tells ? 1u : 0u) << "said once, where there is someone to tell";
        if (Refusal.Reads) {
          EXPECT_EQ(Bytes(File), Row.Seed) << "what was read is kept";
        }
      } else if (Now.List != Shared.List) {
        // Rewritten: the owning group had no rights of its own, and gets none from the list's mask.
        EXPECT_EQ(Now.Mode & 077u, 0u) << "the rewritten file gives nobody more";
        EXPECT_EQ(Now.Owner, Shared.Owner);
        EXPECT_EQ(Now.Group, Shared.Group);
        EXPECT_EQ(Boxes, Row.Tells ? 1u : 0u) << "the lost list said once, where there is someone to tell";
        if (Row.Tells) {
          EXPECT_NE(lastSaid_.find(File + ".\r\nThe saved file could not keep its access control list"), std::string::npos)
              << lastSaid_;
        }
      } else {
        EXPECT_EQ(Boxes, 0u) << "nothing lost, nothing to say";
      }
    }
    fs::remove_all(File);
  }
}

}  // namespace
