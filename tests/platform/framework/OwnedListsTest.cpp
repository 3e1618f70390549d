// The lists that keep their members' places (an owner's components and their names, a parent's
// controls, windows and tab order, a menu's items): after each change of a sequence every lookup
// answers what a plain scan of the list, kept apart by the test, answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"

namespace {

class OwnedListsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetApplication(); }
  void TearDown() override { ResetApplication(); }
};

// A component that logs what it hears of others by name.
class TListener : public TComponent {
 public:
  TListener(TComponent* Owner, std::vector<std::string>* Log) : TComponent(Owner), Log_(Log) {}
  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    if (Op == opRemove) Log_->push_back(GetName() + " heard " + C->GetName());
  }

 private:
  std::vector<std::string>* Log_;
};

// Two owners and what each owns, in order, as the test keeps it.
struct TOwnersModel {
  TComponent* Owners[2];
  std::vector<TComponent*> Owned[2];
  std::vector<std::string> FormerNames;

  // Every index, position and name lookup of both owners against a plain scan of the model.
  void Check(const std::string& Step) const {
    SCOPED_TRACE(Step);
    for (int O = 0; O < 2; ++O) {
      const auto& L = Owned[O];
      ASSERT_EQ(Owners[O]->GetComponentCount(), static_cast<int>(L.size()));
      for (size_t I = 0; I < L.size(); ++I) {
        EXPECT_EQ(Owners[O]->GetComponents(static_cast<int>(I)), L[I]) << I;
        EXPECT_EQ(L[I]->GetComponentIndex(), static_cast<int>(I));
        EXPECT_EQ(L[I]->GetOwner(), Owners[O]);
      }
      auto Scan = [&](const std::string& Name) -> TComponent* {
        for (TComponent* C : L)
          if (!Name.empty() && SameText(C->GetName(), Name)) return C;
        return nullptr;
      };
      for (TComponent* C : L) {
        if (C->GetName().empty()) continue;
        EXPECT_EQ(Owners[O]->FindComponent(C->GetName()), C) << C->GetName();
        EXPECT_EQ(Owners[O]->FindComponent(LowerCase(C->GetName())), C) << C->GetName();
      }
      for (const std::string& N : FormerNames) EXPECT_EQ(Owners[O]->FindComponent(N), Scan(N)) << N;
      EXPECT_EQ(Owners[O]->FindComponent(""), nullptr);
    }
  }
  void Forget(TComponent* C) {
    for (auto& L : Owned) L.erase(std::remove(L.begin(), L.end(), C), L.end());
  }
};

TEST_F(OwnedListsTest, ComponentLookupsAgreeWithAPlainScanAfterEachChange) {
  TComponent A(nullptr), B(nullptr);
  TOwnersModel M{{&A, &B}, {}, {}};
  auto Make = [&](int O, const std::string& Name) {
    auto* C = new TComponent(M.Owners[O]);
    C->SetName(Name);
    M.Owned[O].push_back(C);
    if (!Name.empty()) M.FormerNames.push_back(Name);
    return C;
  };
  for (int I = 0; I < 40; ++I) Make(0, I % 3 ? "Item" + std::to_string(I) : "");
  auto At = [&](int O, size_t I) { return M.Owned[O][I]; };
  auto Rename = [&](TComponent* C, const std::string& Name) {
    C->SetName(Name);
    if (!Name.empty()) M.FormerNames.push_back(Name);
  };
  auto Free = [&](TComponent* C) {
    M.Forget(C);
    delete C;
  };
  auto Move = [&](TComponent* C, int To) {
    M.Forget(C);
    M.Owners[To]->InsertComponent(C);
    M.Owned[To].push_back(C);
  };
  const std::vector<std::pair<std::string, std::function<void()>>> Steps = {
      {"made", [] {}},
      {"renamed", [&] { Rename(At(0, 1), "Renamed"); }},
      {"renamed in another case only", [&] { Rename(At(0, 1), "RENAMED"); }},
      {"name taken back", [&] { Rename(At(0, 2), ""); }},
      {"named where there was none", [&] { Rename(At(0, 3), "Item2"); }},
      {"a name taken by another refused", [&] { EXPECT_THROW(At(0, 4)->SetName("renamed"), EComponentError); }},
      {"first freed", [&] { Free(At(0, 0)); }},
      {"last freed", [&] { Free(M.Owned[0].back()); }},
      {"one in the middle freed", [&] { Free(At(0, 17)); }},
      {"several in the middle freed", [&] { for (int I = 0; I < 5; ++I) Free(At(0, 5 + I)); }},
      {"moved to another owner", [&] { Move(At(0, 10), 1); }},
      {"moved there with its name", [&] { Move(At(0, 1), 1); }},
      {"a name taken in the new owner refused",
       [&] {
         Rename(At(1, 0), "Twin");
         auto* C = Make(0, "TWIN");
         EXPECT_THROW(B.InsertComponent(C), EComponentError);
       }},
      {"moved back", [&] { Move(At(1, 1), 0); }},
      {"the front emptied, the back added to",
       [&] {
         for (int I = 0; I < 8; ++I) Free(At(0, 0));
         for (int I = 0; I < 8; ++I) Make(0, "Late" + std::to_string(I));
       }},
      {"taken out without freeing", [&] {
         TComponent* C = At(0, 3);
         A.RemoveComponent(C);
         M.Forget(C);
         delete C;
       }},
      {"all of one owner freed with it",
       [&] {
         B.DestroyComponents();
         M.Owned[1].clear();
       }},
  };
  for (const auto& [Name, Do] : Steps) {
    Do();
    M.Check(Name);
  }
}

// What is told of a removal: a component that does not say otherwise hears of every component
// of its owner that goes, also through an owner that hears nothing itself (a panel); controls and
// menu items hear of what they hold through their links only, whoever owns it.
TEST_F(OwnedListsTest, RemovalsReachThoseThatHearThemAndWhatIsHeldIsForgottenWhoeverOwnsIt) {
  std::vector<std::string> Log;
  auto* Form = new TForm(Application);
  auto* Other = new TForm(Application);
  auto* Panel = new TPanel(Form);
  auto* Inner = new TListener(Panel, &Log);
  Inner->SetName("Inner");
  auto* Beside = new TComponent(Panel);
  Beside->SetName("Beside");
  auto* Outer = new TListener(Form, &Log);
  Outer->SetName("Outer");
  auto* Gone = new TComponent(Form);
  Gone->SetName("Gone");
  delete Beside;
  delete Gone;
  EXPECT_EQ(Log, (std::vector<std::string>{"Inner heard Beside", "Inner heard Gone", "Outer heard Gone"}));

  struct TCase {
    const char* Name;
    std::function<void(TControl*, TPopupMenu*)> Hold;
    std::function<bool(TControl*)> Holds;
  };
  const TCase Cases[] = {
      {"a control's popup menu", [](TControl* C, TPopupMenu* M) { C->SetPopupMenu(M); },
       [](TControl* C) { return C->GetPopupMenu() != nullptr; }},
  };
  for (const TCase& C : Cases) {
    for (TForm* MenuOwner : {Form, Other}) {
      SCOPED_TRACE(std::string(C.Name) + (MenuOwner == Form ? " of the same owner" : " of another owner"));
      auto* Button = new TButton(Form);
      auto* Menu = new TPopupMenu(MenuOwner);
      C.Hold(Button, Menu);
      EXPECT_TRUE(C.Holds(Button));
      delete Menu;
      EXPECT_FALSE(C.Holds(Button));
      delete Button;
    }
  }
  delete Other;
  delete Form;
}

// A free-notification link is one for both of its ends: when one end drops it (its setter let go
// of the other), the other end may still hold the first. Freeing their owner still tells it, as
// a grid's undo list that holds its grid is told, or it reads a freed component.
TEST_F(OwnedListsTest, AnOwnerBeingFreedTellsAHolderWhoseLinkTheOtherEndDropped) {
  class THolder : public TComponent {
   public:
    using TComponent::TComponent;
    void Hold(TComponent* C) {
      Held_ = C;
      C->FreeNotification(this);
    }
    void Drop() {
      if (Held_) Held_->RemoveFreeNotification(this);
      Held_ = nullptr;
    }
    void Notification(TComponent* C, TOperation Op) override {
      TComponent::Notification(C, Op);
      if (Op == opRemove && C == Held_) Held_ = nullptr;
    }
    ~THolder() override { EXPECT_EQ(Held_, nullptr) << "outlived what it held"; }

   private:
    TComponent* Held_ = nullptr;
  };
  auto* Owner = new TComponent(nullptr);
  auto* First = new THolder(Owner);
  auto* Second = new THolder(Owner);
  First->Hold(Second);
  Second->Hold(First);
  Second->Drop();
  delete Owner;  // the last made goes first, while the first still holds it
}

// Who hears of a removal, against a reference the test keeps: two components hear of each
// other's going while either end's link between them stands (each end's FreeNotification is a
// link of its own, until that end drops it); a component hears of its siblings' going unless its
// class says it does not, and, while their owner itself is being freed, only when its class asks
// to hear even then; a component moved to another owner is told to its former siblings that hear
// them, which forget it. Random links, drops, frees and moves among two owners and components
// of none, then both owners freed, each step's notices compared with the reference's.
TEST_F(OwnedListsTest, WhoHearsOfARemovalAgreesWithAPlainReferenceOverRandomLinksDropsAndFrees) {
  enum TKind { kPlain, kDeaf, kAsker, kKinds };
  using THeard = std::set<std::pair<int, int>>;  // (hearer, gone)
  struct TWorld {
    std::map<const TComponent*, int> Ids;
    THeard Heard;
  };
  class TProbe : public TComponent {
   public:
    TProbe(TComponent* Owner, TKind Kind, int Id, TWorld* W) : TComponent(Owner), Id_(Id), W_(W) {
      if (Kind == kDeaf) SetSiblingNotices(false);
      if (Kind == kAsker) SetSiblingNotices(true, true);
    }
    void Notification(TComponent* C, TOperation Op) override {
      TComponent::Notification(C, Op);
      if (Op != opRemove) return;
      const auto It = W_->Ids.find(C);
      W_->Heard.insert({Id_, It == W_->Ids.end() ? -1 : It->second});
    }

   private:
    int Id_;
    TWorld* W_;
  };
  struct TModel {
    std::vector<TProbe*> Probe;  // by id; null once freed
    std::vector<TKind> Kind;
    std::vector<int> Owner;             // 0, 1 or -1 (none)
    std::vector<std::vector<int>> Owned = {{}, {}};  // in the owners' order
    std::set<std::pair<int, int>> Links;  // (a, b): a->FreeNotification(b) stands
    bool Alive(int I) const { return Probe[size_t(I)] != nullptr; }
    std::set<int> Partners(int X) const {
      std::set<int> P;
      for (auto [A, B] : Links) {
        if (A == X) P.insert(B);
        if (B == X) P.insert(A);
      }
      return P;
    }
    void Forget(int X) {
      for (auto It = Links.begin(); It != Links.end();)
        It = It->first == X || It->second == X ? Links.erase(It) : std::next(It);
    }
    void Unlink(int X, int Y) {
      Links.erase({X, Y});
      Links.erase({Y, X});
    }
  };
  for (unsigned Seed = 1; Seed <= 24; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Rng(Seed);
    auto Pick = [&](size_t N) { return static_cast<size_t>(Rng() % N); };
    TWorld W;
    TModel M;
    TComponent* Owners[2] = {new TComponent(nullptr), new TComponent(nullptr)};
    auto Make = [&] {
      const int O = Pick(4) == 0 ? -1 : static_cast<int>(Pick(2));
      const auto K = static_cast<TKind>(Pick(kKinds));
      const int Id = static_cast<int>(M.Probe.size());
      auto* P = new TProbe(O < 0 ? nullptr : Owners[O], K, Id, &W);
      W.Ids[P] = Id;
      M.Probe.push_back(P);
      M.Kind.push_back(K);
      M.Owner.push_back(O);
      if (O >= 0) M.Owned[size_t(O)].push_back(Id);
    };
    auto AnyAlive = [&]() -> int {
      std::vector<int> A;
      for (int I = 0; I < static_cast<int>(M.Probe.size()); ++I)
        if (M.Alive(I)) A.push_back(I);
      return A.empty() ? -1 : A[Pick(A.size())];
    };
    // Those of X's owner that hear it (all, or only the askers while the owner goes).
    auto Siblings = [&](int X, bool OwnerGoes) {
      std::set<int> S;
      if (M.Owner[size_t(X)] < 0) return S;
      for (int Y : M.Owned[size_t(M.Owner[size_t(X)])])
        if (Y != X && M.Kind[size_t(Y)] != kDeaf && (!OwnerGoes || M.Kind[size_t(Y)] == kAsker)) S.insert(Y);
      return S;
    };
    auto Leave = [&](int X) {
      if (M.Owner[size_t(X)] < 0) return;
      auto& L = M.Owned[size_t(M.Owner[size_t(X)])];
      L.erase(std::find(L.begin(), L.end(), X));
    };
    for (int I = 0; I < 24; ++I) Make();
    for (int Step = 0; Step < 150; ++Step) {
      THeard Expected;
      std::string What;
      const int A = AnyAlive(), B = AnyAlive();
      switch (A < 0 ? 0 : Pick(11)) {
        case 0:
        case 1:
          What = "made";
          Make();
          break;
        case 2:
        case 3:
        case 4:
          What = "link " + std::to_string(A) + "->" + std::to_string(B);
          M.Probe[size_t(A)]->FreeNotification(M.Probe[size_t(B)]);
          if (A != B) M.Links.insert({A, B});
          break;
        case 5:
        case 6: {
          // Mostly a link that stands, so that drops meet links made from both ends.
          int X = A, Y = B;
          if (!M.Links.empty() && Pick(4)) std::tie(X, Y) = *std::next(M.Links.begin(), static_cast<long>(Pick(M.Links.size())));
          What = "drop " + std::to_string(X) + "->" + std::to_string(Y);
          M.Probe[size_t(X)]->RemoveFreeNotification(M.Probe[size_t(Y)]);
          M.Links.erase({X, Y});
          break;
        }
        case 7:
        case 8:
          What = "free " + std::to_string(A);
          for (int Y : M.Partners(A)) Expected.insert({Y, A});
          for (int Y : Siblings(A, false)) Expected.insert({Y, A});
          Leave(A);
          M.Forget(A);
          delete M.Probe[size_t(A)];
          M.Probe[size_t(A)] = nullptr;
          break;
        case 10:
          // Many links at once: past the count where a component's links are found by an index.
          What = "links of all with " + std::to_string(A);
          for (int Y = 0; Y < static_cast<int>(M.Probe.size()); ++Y) {
            if (Y == A || !M.Alive(Y)) continue;
            const bool Out = Pick(2);
            M.Probe[size_t(Out ? A : Y)]->FreeNotification(M.Probe[size_t(Out ? Y : A)]);
            M.Links.insert(Out ? std::pair{A, Y} : std::pair{Y, A});
          }
          break;
        case 9: {
          const int To = M.Owner[size_t(A)] == 0 ? 1 : 0;
          What = "move " + std::to_string(A) + " to " + std::to_string(To);
          for (int Y : Siblings(A, false)) {
            Expected.insert({Y, A});
            M.Unlink(A, Y);
          }
          Leave(A);
          Owners[To]->InsertComponent(M.Probe[size_t(A)]);
          M.Owner[size_t(A)] = To;
          M.Owned[size_t(To)].push_back(A);
          break;
        }
      }
      EXPECT_EQ(W.Heard, Expected) << "step " << Step << ": " << What;
      W.Heard.clear();
    }
    for (int O = 0; O < 2; ++O) {
      THeard Expected;
      // From the last one: each is told to those linked to it and to the siblings that ask.
      while (!M.Owned[size_t(O)].empty()) {
        const int X = M.Owned[size_t(O)].back();
        M.Owned[size_t(O)].pop_back();
        for (int Y : M.Partners(X)) Expected.insert({Y, X});
        for (int Y : Siblings(X, true)) Expected.insert({Y, X});
        M.Forget(X);
        M.Probe[size_t(X)] = nullptr;
      }
      delete Owners[O];
      EXPECT_EQ(W.Heard, Expected) << "owner " << O << " freed";
      W.Heard.clear();
    }
    for (TProbe* P : M.Probe) delete P;  // those of no owner
  }
}

// A parent's controls (graphic ones first, then windowed ones, each bottom to top), its tab order
// and its window's children, against the lists the test keeps.
struct TControlsModel {
  TWinControl* Parent;
  std::vector<TControl*> Graphic;
  std::vector<TWinControl*> Windowed, Tabs;

  void Check(const std::string& Step) const {
    SCOPED_TRACE(Step);
    ASSERT_EQ(Parent->GetControlCount(), static_cast<int>(Graphic.size() + Windowed.size()));
    for (size_t I = 0; I < Graphic.size(); ++I) EXPECT_EQ(Parent->GetControls(static_cast<int>(I)), Graphic[I]) << I;
    for (size_t I = 0; I < Windowed.size(); ++I)
      EXPECT_EQ(Parent->GetControls(static_cast<int>(Graphic.size() + I)), Windowed[I]) << I;
    for (size_t I = 0; I < Tabs.size(); ++I) EXPECT_EQ(Tabs[I]->GetTabOrder(), static_cast<int>(I)) << I;
    std::vector<TWinControl*> TabList;
    for (TWinControl* W : Tabs) TabList.push_back(W);
    std::vector<TWinControl*> Listed;
    Parent->GetTabOrderList(Listed);
    EXPECT_EQ(Listed, TabList);
    std::vector<HWND> Handles;
    for (TWinControl* W : Windowed) Handles.push_back(W->GetHandle());
    EXPECT_EQ(GetChildWindows(Parent->GetHandle()), Handles);
  }
};

TEST_F(OwnedListsTest, ControlWindowAndTabListsAgreeWithAPlainScanAfterEachChange) {
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 400, 300);
  Form->Show();
  TControlsModel M{Form, {}, {}, {}};
  auto AddPanel = [&] {
    auto* P = new TPanel(Form);
    P->SetBounds(static_cast<int>(M.Windowed.size()) * 3, 0, 20, 20);
    P->SetParent(Form);
    M.Windowed.push_back(P);
    M.Tabs.push_back(P);
    return P;
  };
  auto AddLabel = [&] {
    auto* L = new TLabel(Form);
    L->SetParent(Form);
    M.Graphic.push_back(L);
    return L;
  };
  for (int I = 0; I < 30; ++I) AddPanel();
  for (int I = 0; I < 10; ++I) AddLabel();
  auto Drop = [&](TControl* C) {
    M.Graphic.erase(std::remove(M.Graphic.begin(), M.Graphic.end(), C), M.Graphic.end());
    M.Windowed.erase(std::remove(M.Windowed.begin(), M.Windowed.end(), C), M.Windowed.end());
    M.Tabs.erase(std::remove(M.Tabs.begin(), M.Tabs.end(), C), M.Tabs.end());
  };
  auto ToFront = [&](auto& L, auto* C, bool Top) {
    L.erase(std::remove(L.begin(), L.end(), C), L.end());
    L.insert(Top ? L.end() : L.begin(), C);
    if (Top) C->BringToFront();
    else C->SendToBack();
  };
  auto* Form2 = new TForm(Application);
  auto* Elsewhere = new TPanel(Form2);
  Elsewhere->SetParent(Form2);
  const std::vector<std::pair<std::string, std::function<void()>>> Steps = {
      {"made", [] {}},
      {"first panel freed", [&] { TControl* C = M.Windowed.front(); Drop(C); delete C; }},
      {"last panel freed", [&] { TControl* C = M.Windowed.back(); Drop(C); delete C; }},
      {"a panel in the middle freed", [&] { TControl* C = M.Windowed[12]; Drop(C); delete C; }},
      {"a label in the middle freed", [&] { TControl* C = M.Graphic[4]; Drop(C); delete C; }},
      {"a panel brought to the front", [&] { ToFront(M.Windowed, M.Windowed[3], true); }},
      {"a panel sent to the back", [&] { ToFront(M.Windowed, M.Windowed[20], false); }},
      {"a label sent to the back", [&] { ToFront(M.Graphic, M.Graphic[6], false); }},
      {"a label brought to the front", [&] { ToFront(M.Graphic, M.Graphic[1], true); }},
      {"tab order set",
       [&] {
         TWinControl* W = M.Tabs[9];
         M.Tabs.erase(M.Tabs.begin() + 9);
         M.Tabs.insert(M.Tabs.begin() + 2, W);
         W->SetTabOrder(2);
         TWinControl* First = M.Tabs[5];
         M.Tabs.erase(M.Tabs.begin() + 5);
         M.Tabs.insert(M.Tabs.begin(), First);
         First->SetTabOrder(0);
         TWinControl* Last = M.Tabs[0];
         M.Tabs.erase(M.Tabs.begin());
         M.Tabs.push_back(Last);
         Last->SetTabOrder(static_cast<int>(M.Tabs.size()) + 5);
       }},
      {"a panel moved to another parent and back",
       [&] {
         TWinControl* W = M.Windowed[7];
         Drop(W);
         W->SetParent(Elsewhere);
         W->SetParent(Form);
         M.Windowed.push_back(W);
         M.Tabs.push_back(W);
       }},
      {"a window placed under a sibling",
       [&] {
         TWinControl* W = M.Windowed[2];
         TWinControl* Under = M.Windowed[15];
         SetWindowPos(W->GetHandle(), Under->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         std::vector<HWND> Handles;
         for (TWinControl* X : M.Windowed)
           if (X != W) Handles.push_back(X->GetHandle());
         Handles.insert(std::find(Handles.begin(), Handles.end(), Under->GetHandle()), W->GetHandle());
         EXPECT_EQ(GetChildWindows(Form->GetHandle()), Handles);
         // The framework's own order is not told of a change made below it: put back.
         SetWindowPos(W->GetHandle(), M.Windowed[3]->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       }},
      {"the front emptied, the back added to",
       [&] {
         for (int I = 0; I < 6; ++I) {
           TControl* C = M.Windowed.front();
           Drop(C);
           delete C;
         }
         for (int I = 0; I < 6; ++I) AddPanel();
       }},
  };
  for (const auto& [Name, Do] : Steps) {
    Do();
    M.Check(Name);
  }
  delete Form;
  delete Form2;
}

TEST_F(OwnedListsTest, MenuItemListsAgreeWithAPlainScanAfterEachChange) {
  TMenuItem Root(nullptr), Other(nullptr);
  std::vector<TMenuItem*> Model;
  auto Check = [&](const std::string& Step) {
    SCOPED_TRACE(Step);
    ASSERT_EQ(Root.GetCount(), static_cast<int>(Model.size()));
    for (size_t I = 0; I < Model.size(); ++I) {
      EXPECT_EQ(Root.GetItems(static_cast<int>(I)), Model[I]) << I;
      EXPECT_EQ(Root.IndexOf(Model[I]), static_cast<int>(I));
      EXPECT_EQ(Model[I]->GetMenuIndex(), static_cast<int>(I));
      EXPECT_EQ(Model[I]->GetParent(), &Root);
    }
  };
  auto Insert = [&](int At) {
    auto* I = new TMenuItem(nullptr);
    Root.Insert(At, I);
    Model.insert(Model.begin() + std::clamp(At, 0, static_cast<int>(Model.size())), I);
  };
  for (int I = 0; I < 30; ++I) Insert(I);
  auto Take = [&](size_t At) {
    TMenuItem* I = Model[At];
    Model.erase(Model.begin() + static_cast<long>(At));
    return I;
  };
  auto Drop = [&](TMenuItem* I) {
    Root.Remove(I);
    delete I;
  };
  auto Place = [&](TMenuItem* I, int At) {
    Model.erase(std::find(Model.begin(), Model.end(), I));
    Model.insert(Model.begin() + At, I);
    I->SetMenuIndex(At);
  };
  const std::vector<std::pair<std::string, std::function<void()>>> Steps = {
      {"added", [] {}},
      {"inserted at the front", [&] { Insert(0); }},
      {"inserted in the middle", [&] { Insert(11); }},
      {"inserted past the end", [&] { Insert(500); }},
      {"the first removed", [&] { Drop(Take(0)); }},
      {"one in the middle removed", [&] { Drop(Take(9)); }},
      {"the last deleted by index",
       [&] {
         TMenuItem* I = Take(Model.size() - 1);
         Root.Delete(Root.GetCount() - 1);
         EXPECT_EQ(I->GetParent(), nullptr);
         delete I;
       }},
      {"one in the middle freed", [&] { delete Take(14); }},
      {"moved down", [&] { Place(Model[2], 20); }},
      {"moved to the front", [&] { Place(Model[17], 0); }},
      {"moved to the end", [&] { Place(Model[5], static_cast<int>(Model.size()) - 1); }},
      {"taken to another menu and back",
       [&] {
         TMenuItem* I = Take(6);
         Root.Remove(I);
         Other.Add(I);
         EXPECT_EQ(Other.IndexOf(I), 0);
         EXPECT_EQ(Root.IndexOf(I), -1);
         Other.Remove(I);
         Root.Insert(3, I);
         Model.insert(Model.begin() + 3, I);
       }},
      {"not a child", [&] { EXPECT_EQ(Root.IndexOf(&Other), -1); }},
      {"the front emptied, then added to",
       [&] {
         for (int I = 0; I < 5; ++I) delete Take(0);
         for (int I = 0; I < 5; ++I) Insert(0);
       }},
  };
  for (const auto& [Name, Do] : Steps) {
    Do();
    Check(Name);
  }
  Root.Clear();
  EXPECT_EQ(Root.GetCount(), 0);
}

}  // namespace
