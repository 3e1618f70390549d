// Operations of the platform beneath every control that grow with a user's input: components
// created, named, looked up and freed by the thousand (with and without an owner), the registry
// with many sub-keys, INI batches of many deletes, tree items reached by index while nodes go,
// and sorted lists filled one item at a time. Each sits beside a control row that is linear.
#include "ScalingTable.h"
#include "ShownForm.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"

namespace {

void FreshApplication() {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
}

// ---- Components ----

// N menu items created under one owner, with names or (the control) without. The heap has
// grown to hold them before the timing: the first touch of fresh memory is not the work timed.
void CreateComponents(benchmark::State& State, int64_t N, bool Named) {
  {
    TComponent Owner(nullptr);
    for (int64_t I = 0; I < N; ++I) new TMenuItem(&Owner);
  }
  for (auto _ : State) {
    TComponent Owner(nullptr);
    for (int64_t I = 0; I < N; ++I) {
      auto* C = new TMenuItem(&Owner);
      if (Named) C->SetName("Item" + std::to_string(I));
    }
    State.PauseTiming();
    Owner.DestroyComponents();
    State.ResumeTiming();
  }
}
void ComponentsCreatedUnnamed(benchmark::State& State, int64_t N) { CreateComponents(State, N, false); }
QUENLOW_SCALING(ComponentsCreatedUnnamed, 2000);
void ComponentsCreatedNamed(benchmark::State& State, int64_t N) { CreateComponents(State, N, true); }
QUENLOW_SCALING(ComponentsCreatedNamed, 2000);

// Every component of an owner found by its name, and its index asked.
void ComponentsFoundByNameAndIndex(benchmark::State& State, int64_t N) {
  TComponent Owner(nullptr);
  std::vector<TComponent*> All;
  for (int64_t I = 0; I < N; ++I) {
    All.push_back(new TComponent(&Owner));
    All.back()->SetName("Item" + std::to_string(I));
  }
  for (auto _ : State) {
    int64_t Sum = 0;
    for (int64_t I = 0; I < N; ++I) {
      Sum += Owner.FindComponent("item" + std::to_string(I)) != nullptr;
      Sum += All[static_cast<size_t>(I)]->GetComponentIndex();
    }
    benchmark::DoNotOptimize(Sum);
  }
}
QUENLOW_SCALING(ComponentsFoundByNameAndIndex, 10000);

// N menu items owned by one component freed one by one in the order they were made, then their
// owner.
void OwnedItemsFreedInCreationOrder(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    auto* Owner = new TComponent(nullptr);
    std::vector<TMenuItem*> All;
    for (int64_t I = 0; I < N; ++I) All.push_back(new TMenuItem(Owner));
    State.ResumeTiming();
    for (TMenuItem* C : All) delete C;
    delete Owner;
  }
}
QUENLOW_SCALING(OwnedItemsFreedInCreationOrder, 2000);

// N panels of a shown form, owned by it, freed one by one in the order they were made.
void PanelsFreedInCreationOrder(benchmark::State& State, int64_t N) {
  TForm* Form = ShownForm();
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<TPanel*> All;
    for (int64_t I = 0; I < N; ++I) {
      All.push_back(new TPanel(Form));
      All.back()->SetBounds(static_cast<int>(I % 600), static_cast<int>(I % 400), 20, 20);
      All.back()->SetParent(Form);
    }
    Application->ProcessMessages();
    State.ResumeTiming();
    for (TPanel* P : All) delete P;
  }
  ResetApplication();
}
QUENLOW_SCALING(PanelsFreedInCreationOrder, 1000);

// A popup menu of N items cleared; the items owned by the form or by nobody.
void ClearPopup(benchmark::State& State, int64_t N, bool Owned) {
  FreshApplication();
  auto* Form = new TForm(Application);
  auto* Popup = new TPopupMenu(Form);
  for (auto _ : State) {
    State.PauseTiming();
    for (int64_t I = 0; I < N; ++I) {
      auto* Item = new TMenuItem(Owned ? Form : nullptr);
      Item->SetCaption("Item " + std::to_string(I));
      Popup->GetItems()->Add(Item);
    }
    State.ResumeTiming();
    Popup->GetItems()->Clear();
  }
  ResetApplication();
}
void PopupMenuClearedItemsOwnedByForm(benchmark::State& State, int64_t N) { ClearPopup(State, N, true); }
QUENLOW_SCALING(PopupMenuClearedItemsOwnedByForm, 5000);
void PopupMenuClearedItemsUnowned(benchmark::State& State, int64_t N) { ClearPopup(State, N, false); }
QUENLOW_SCALING(PopupMenuClearedItemsUnowned, 5000);

// A menu of N items made afresh for each run, and Take timed over it; the items freed after.
template <class TTake>
void OnAMenuOfN(benchmark::State& State, int64_t N, TTake Take) {
  for (auto _ : State) {
    State.PauseTiming();
    TMenuItem Root(nullptr);
    std::vector<TMenuItem*> Items;
    for (int64_t I = 0; I < N; ++I) {
      Items.push_back(new TMenuItem(nullptr));
      Root.Add(Items.back());
    }
    State.ResumeTiming();
    Take(Root, Items);
    State.PauseTiming();
    for (TMenuItem* I : Items) delete I;
    State.ResumeTiming();
  }
}

// Every item of a menu asked for its place, then the items taken out first to last.
void MenuItemsIndexedAndRemovedFromTheFront(benchmark::State& State, int64_t N) {
  OnAMenuOfN(State, N, [](TMenuItem& Root, const std::vector<TMenuItem*>& Items) {
    int64_t Sum = 0;
    for (TMenuItem* I : Items) Sum += I->GetMenuIndex();
    for (TMenuItem* I : Items) Root.Remove(I);
    benchmark::DoNotOptimize(Sum);
  });
}
QUENLOW_SCALING(MenuItemsIndexedAndRemovedFromTheFront, 1000);

// The items of a menu taken out every other one first to last, then the rest: each from among
// the others.
void MenuItemsRemovedEveryOtherThenTheRest(benchmark::State& State, int64_t N) {
  OnAMenuOfN(State, N, [](TMenuItem& Root, const std::vector<TMenuItem*>& Items) {
    for (size_t First : {1, 0})
      for (size_t I = First; I < Items.size(); I += 2) Root.Remove(Items[I]);
  });
}
QUENLOW_SCALING(MenuItemsRemovedEveryOtherThenTheRest, 2000);

// A shown form holding N panels freed; the panels owned by the form or by nobody.
void FreeFormOfPanels(benchmark::State& State, int64_t N, bool Owned) {
  FreshApplication();
  for (auto _ : State) {
    State.PauseTiming();
    auto* Form = new TForm(Application);
    Form->SetBounds(0, 0, 640, 480);
    for (int64_t I = 0; I < N; ++I) {
      auto* P = new TPanel(Owned ? static_cast<TComponent*>(Form) : nullptr);
      P->SetBounds(static_cast<int>(I % 600), static_cast<int>(I % 400), 20, 20);
      P->SetParent(Form);
    }
    Form->Show();
    Application->ProcessMessages();
    State.ResumeTiming();
    delete Form;
  }
  ResetApplication();
}
void FormOfOwnedPanelsFreed(benchmark::State& State, int64_t N) { FreeFormOfPanels(State, N, true); }
QUENLOW_SCALING(FormOfOwnedPanelsFreed, 1000);
void FormOfUnownedPanelsFreed(benchmark::State& State, int64_t N) { FreeFormOfPanels(State, N, false); }
QUENLOW_SCALING(FormOfUnownedPanelsFreed, 1000);

// ---- The registry ----

// A registry key with N sub-keys (each holding one value, and with Nested a sub-key of its own)
// in a store of its own.
struct TRegistryStore {
  explicit TRegistryStore(int64_t N, bool Nested = false) {
    Home = (std::filesystem::temp_directory_path() / ("quenlow-platform-scaling-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home);
    setenv("XDG_CONFIG_HOME", Home.c_str(), 1);
    Fill(N, Nested);
    usleep(60000);  // a file just written is read again until it has aged past the file clock's tick
  }
  ~TRegistryStore() { std::filesystem::remove_all(Home); }
  static void Fill(int64_t N, bool Nested = false) {
    TRegistryIniFile Reg("Software\\Quenlow\\Scaling");
    Reg.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) {
      Reg.WriteString("Sub" + std::to_string(I), "value", std::to_string(I));
      if (Nested) Reg.WriteString("Sub" + std::to_string(I) + "\\Inner", "value", std::to_string(I));
    }
    Reg.EndUpdate();
  }
  std::string Home;
};

// The control: N values of one key read one by one.
void RegistryReadValuesOneByOne(benchmark::State& State, int64_t N) {
  TRegistryStore Store(0);
  {
    TRegistry R;
    R.OpenKey("\\Software\\Quenlow\\Values", true);
    TRegistryIniFile Reg("Software\\Quenlow");
    Reg.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Reg.WriteString("Values", "v" + std::to_string(I), std::to_string(I));
    Reg.EndUpdate();
  }
  usleep(60000);
  TRegistry R;
  R.OpenKey("\\Software\\Quenlow\\Values", false);
  for (auto _ : State) {
    int64_t Sum = 0;
    for (int64_t I = 0; I < N; ++I) Sum += static_cast<int64_t>(R.ReadString("v" + std::to_string(I)).size());
    benchmark::DoNotOptimize(Sum);
  }
}
QUENLOW_SCALING(RegistryReadValuesOneByOne, 200);

// The names of a key's N sub-keys listed; Nested: each has a sub-key of its own, which names it
// once more.
void ListKeyNames(benchmark::State& State, int64_t N, bool Nested) {
  TRegistryStore Store(N, Nested);
  TRegistry R;
  R.OpenKey("\\Software\\Quenlow\\Scaling", false);
  for (auto _ : State) {
    TStringList L;
    R.GetKeyNames(&L);
    benchmark::DoNotOptimize(L.GetCount());
  }
}
void RegistryKeyNamesOfNSubKeys(benchmark::State& State, int64_t N) { ListKeyNames(State, N, false); }
QUENLOW_SCALING(RegistryKeyNamesOfNSubKeys, 200);
void RegistryKeyNamesOfNNestedSubKeys(benchmark::State& State, int64_t N) { ListKeyNames(State, N, true); }
QUENLOW_SCALING(RegistryKeyNamesOfNNestedSubKeys, 200);

void RegistryIniSectionsOfNSubKeys(benchmark::State& State, int64_t N) {
  TRegistryStore Store(N);
  TRegistryIniFile Reg("Software\\Quenlow\\Scaling");
  for (auto _ : State) {
    TStringList L;
    Reg.ReadSections(&L);
    benchmark::DoNotOptimize(L.GetCount());
  }
}
QUENLOW_SCALING(RegistryIniSectionsOfNSubKeys, 200);

// Each of N sub-keys opened and its value read.
void RegistryEachSubKeyOpened(benchmark::State& State, int64_t N) {
  TRegistryStore Store(N);
  TRegistry R;
  for (auto _ : State) {
    int64_t Sum = 0;
    for (int64_t I = 0; I < N; ++I) {
      R.OpenKey("\\Software\\Quenlow\\Scaling\\Sub" + std::to_string(I), false);
      Sum += static_cast<int64_t>(R.ReadString("value").size());
    }
    benchmark::DoNotOptimize(Sum);
  }
}
QUENLOW_SCALING(RegistryEachSubKeyOpened, 200);

// A key with N sub-keys deleted whole.
void RegistryKeyOfNSubKeysDeleted(benchmark::State& State, int64_t N) {
  TRegistryStore Store(0);
  for (auto _ : State) {
    State.PauseTiming();
    TRegistryStore::Fill(N);
    State.ResumeTiming();
    TRegistry R;
    benchmark::DoNotOptimize(R.DeleteKey("\\Software\\Quenlow\\Scaling"));
  }
}
QUENLOW_SCALING(RegistryKeyOfNSubKeysDeleted, 200);

// ---- INI batches ----

struct TIniFileOfSections {
  TIniFileOfSections(int64_t Keys, int64_t Sections) {
    Path = (std::filesystem::temp_directory_path() / ("quenlow-platform-scaling-" + std::to_string(getpid()) + ".ini")).string();
    std::ofstream Out(Path, std::ios::binary);
    Out << "[Keys]\n";
    for (int64_t I = 0; I < Keys; ++I) Out << "key" << I << "=value " << I << "\n";
    for (int64_t I = 0; I < Sections; ++I) Out << "[Section " << I << "]\nx=1\n";
  }
  ~TIniFileOfSections() { std::filesystem::remove(Path); }
  std::string Path;
};

// The keys of a section deleted one by one (first to last) in one batch, which is written once.
void IniBatchOfKeyDeletes(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    TIniFileOfSections F(N, 0);
    TIniFile Ini(F.Path);
    State.ResumeTiming();
    Ini.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Ini.DeleteKey("Keys", "key" + std::to_string(I));
    Ini.EndUpdate();
  }
}
QUENLOW_SCALING(IniBatchOfKeyDeletes, 1000);

// The sections of a file erased one by one in one batch.
void IniBatchOfSectionErasures(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    TIniFileOfSections F(0, N);
    TIniFile Ini(F.Path);
    State.ResumeTiming();
    Ini.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Ini.EraseSection("Section " + std::to_string(I));
    Ini.EndUpdate();
  }
}
QUENLOW_SCALING(IniBatchOfSectionErasures, 1000);

// ---- Tree items by index ----

struct TTreeOfRoots {
  explicit TTreeOfRoots(int64_t N) : Form(ShownForm()), Tree(ShownTree(Form)) {
    TTreeNodes* Items = Tree->GetItems();
    Items->BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Nodes.push_back(Items->Add(nullptr, "node " + std::to_string(I)));
    Items->EndUpdate();
  }
  ~TTreeOfRoots() { ResetApplication(); }
  TForm* Form;
  TTreeView* Tree;
  std::vector<TTreeNode*> Nodes;
};

// The roots of a tree of N deleted one by one, each found as Pick finds it.
template <class TPick>
void DeleteRoots(benchmark::State& State, int64_t N, TPick Pick) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TTreeOfRoots T(N);
      TTreeNodes* Items = T.Tree->GetItems();
      State.ResumeTiming();
      while (Items->GetCount() > 0) Pick(T, Items)->Delete();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
// The control: the last node deleted N times through pointers held.
void TreeLastNodeDeletedThroughHeldPointers(benchmark::State& State, int64_t N) {
  DeleteRoots(State, N, [](TTreeOfRoots& T, TTreeNodes* Items) { return T.Nodes[static_cast<size_t>(Items->GetCount() - 1)]; });
}
QUENLOW_SCALING(TreeLastNodeDeletedThroughHeldPointers, 2000);
// The last node reached by its index and deleted, N times.
void TreeLastNodeDeletedByIndex(benchmark::State& State, int64_t N) {
  DeleteRoots(State, N, [](TTreeOfRoots&, TTreeNodes* Items) { return Items->GetItem(Items->GetCount() - 1); });
}
QUENLOW_SCALING(TreeLastNodeDeletedByIndex, 2000);
// The first node reached by its index and deleted, N times.
void TreeFirstNodeDeletedByIndex(benchmark::State& State, int64_t N) {
  DeleteRoots(State, N, [](TTreeOfRoots&, TTreeNodes* Items) { return Items->GetItem(0); });
}
QUENLOW_SCALING(TreeFirstNodeDeletedByIndex, 2000);

// N nodes added at the end one by one, each then found by its index.
void TreeNodesAddedAndReachedByIndex(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TTreeOfRoots T(0);
      TTreeNodes* Items = T.Tree->GetItems();
      State.ResumeTiming();
      int64_t Sum = 0;
      for (int64_t I = 0; I < N; ++I) {
        Items->Add(nullptr, "node");
        Sum += Items->GetItem(static_cast<int>(I)) != nullptr;
      }
      benchmark::DoNotOptimize(Sum);
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(TreeNodesAddedAndReachedByIndex, 2000);

// ---- Sorted lists filled one by one ----

std::vector<std::string> RandomItems(int64_t N) {
  std::mt19937 R(11);
  std::vector<std::string> W;
  for (int64_t I = 0; I < N; ++I) W.push_back("item " + std::to_string(R() % 10000000));
  return W;
}

void AddOneByOne(benchmark::State& State, int64_t N, bool Sorted) {
  const auto W = RandomItems(N);
  for (auto _ : State) {
    TStringList L;
    L.SetSorted(Sorted);
    int64_t Sum = 0;
    for (const std::string& S : W) Sum += L.Add(S);
    benchmark::DoNotOptimize(Sum);
  }
}
// The control: the same items added to a list that is not sorted.
void UnsortedStringListAddOneByOne(benchmark::State& State, int64_t N) { AddOneByOne(State, N, false); }
QUENLOW_SCALING(UnsortedStringListAddOneByOne, 2000);
void SortedStringListAddOneByOne(benchmark::State& State, int64_t N) { AddOneByOne(State, N, true); }
QUENLOW_SCALING(SortedStringListAddOneByOne, 2000);

// A shown list box filled item by item, sorted or (the control) not, then shown.
void ListBoxAddOneByOne(benchmark::State& State, int64_t N, bool Sorted) {
  TForm* Form = ShownForm();
  const auto W = RandomItems(N);
  for (auto _ : State) {
    State.PauseTiming();
    auto* B = new TListBox(Form);
    B->SetParent(Form);
    B->SetBounds(0, 0, 200, 300);
    B->SetSorted(Sorted);
    Application->ProcessMessages();
    State.ResumeTiming();
    int64_t Sum = 0;
    for (const std::string& S : W) Sum += B->GetItems()->Add(S);
    benchmark::DoNotOptimize(Sum);
    UpdateAllWindows();
    State.PauseTiming();
    delete B;
    State.ResumeTiming();
  }
  ResetApplication();
}
void UnsortedListBoxAddOneByOne(benchmark::State& State, int64_t N) { ListBoxAddOneByOne(State, N, false); }
QUENLOW_SCALING(UnsortedListBoxAddOneByOne, 2000);
void SortedListBoxAddOneByOne(benchmark::State& State, int64_t N) { ListBoxAddOneByOne(State, N, true); }
QUENLOW_SCALING(SortedListBoxAddOneByOne, 2000);

}  // namespace
