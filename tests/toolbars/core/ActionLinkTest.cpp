// What an action's state does to the buttons linked to it, for every kind of button an action can
// drive: the checked state and the group go through each kind's link, grouped buttons release one
// another, and a link that leaves while the action tells its links is passed over.
#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <string>

#include "controls/AdvGlowButton.h"
#include "controls/AdvToolBtn.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Menus.h"

using namespace tbcore;

namespace {

// One kind of grouped button, reached through the calls all of them share.
struct Kind {
  const char* Name;
  std::function<TControl*(TForm*, TAdvToolBar*)> Make;
  std::function<bool(TControl*)> Down;
  std::function<int(TControl*)> Group;
  std::function<void(TControl*, int)> SetGroup;
  std::function<void(TControl*, bool)> SetAllowAllUp;
  std::function<void(TControl*, bool)> SetDown;
  // The checked state reaches this kind only where a group may have no button down.
  bool CheckedNeedsAllowAllUp;
};

template <class B>
Kind KindOf(const char* Name, bool OnToolBar, bool CheckedNeedsAllowAllUp) {
  return {Name,
          [OnToolBar](TForm* F, TAdvToolBar* TB) -> TControl* {
            auto* b = new B(F);
            b->SetBounds(1000, 0, 23, 22);
            if (OnToolBar) b->SetParent(TB);
            else b->SetParent(F);
            return b;
          },
          [](TControl* C) { return static_cast<B*>(C)->GetDown(); },
          [](TControl* C) { return static_cast<int>(static_cast<B*>(C)->GetGroupIndex()); },
          [](TControl* C, int G) { static_cast<B*>(C)->SetGroupIndex(G); },
          [](TControl* C, bool V) { static_cast<B*>(C)->SetAllowAllUp(V); },
          [](TControl* C, bool V) { static_cast<B*>(C)->SetDown(V); },
          CheckedNeedsAllowAllUp};
}

const Kind Kinds[] = {
    KindOf<TAdvToolButton>("tool button", false, true),
    KindOf<TAdvGlowButton>("glow button", false, false),
    KindOf<TAdvToolBarButton>("toolbar button", true, false),
    KindOf<TSpeedButton>("speed button", false, true),
};

class ActionLinkTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    List = new TActionList(Form);
  }
  TCustomAction* Action(int Group) {
    auto* A = new TAction(Form);
    A->SetActionList(List);
    A->SetGroupIndex(Group);
    A->OnExecute = [this](TObject*) { ++Executed; };
    return A;
  }
  TActionList* List = nullptr;
  int Executed = 0;
};

TEST_F(ActionLinkTest, CheckedAndGroupReachEveryKindOfGroupedButton) {
  // Two actions of one group, each linked to a button of group 1. What the buttons show after
  // each step, "B1 B2" down (D) or up (u); then the groups after the actions' groups change.
  // Kinds whose checked state needs AllowAllUp stay up without it.
  struct Step {
    const char* What;
    std::function<void(TCustomAction*, TCustomAction*)> Do;
    const char* WithAllowAllUp;
    const char* Without;  // AllowAllUp off: the down button of a group stays down
  };
  const Step steps[] = {
      {"check A1", [](auto* A1, auto*) { A1->SetChecked(true); }, "D u", "D u"},
      {"check A2", [](auto*, auto* A2) { A2->SetChecked(true); }, "u D", "u D"},
      {"uncheck A2", [](auto*, auto* A2) { A2->SetChecked(false); }, "u u", "u D"},
  };
  for (const Kind& K : Kinds) {
    for (bool AllowAllUp : {true, false}) {
      SCOPED_TRACE(std::string(K.Name) + (AllowAllUp ? " with AllowAllUp" : " without AllowAllUp"));
      TCustomAction* A1 = Action(1);
      TCustomAction* A2 = Action(1);
      TControl* B1 = K.Make(Form, TB);
      TControl* B2 = K.Make(Form, TB);
      for (TControl* B : {B1, B2}) {
        K.SetGroup(B, 1);
        K.SetAllowAllUp(B, AllowAllUp);
      }
      B1->SetAction(A1);
      B2->SetAction(A2);
      const bool reaches = AllowAllUp || !K.CheckedNeedsAllowAllUp;
      for (const Step& S : steps) {
        S.Do(A1, A2);
        const std::string shown = std::string(K.Down(B1) ? "D" : "u") + " " + (K.Down(B2) ? "D" : "u");
        EXPECT_EQ(shown, reaches ? (AllowAllUp ? S.WithAllowAllUp : S.Without) : "u u") << S.What;
      }
      EXPECT_FALSE(A1->GetChecked()) << "checking A2 unchecked A1";

      // The group follows the action while the button kept the action's group.
      A1->SetGroupIndex(3);
      EXPECT_EQ(K.Group(B1), 3);
      K.SetGroup(B2, 9);
      A2->SetGroupIndex(4);
      EXPECT_EQ(K.Group(B2), 9) << "a group of the button's own stays";
      EXPECT_EQ(Executed, 0) << "nothing was clicked";
      for (TComponent* C : std::initializer_list<TComponent*>{B1, B2, A1, A2}) delete C;
    }
  }
}

TEST_F(ActionLinkTest, ReleasingAGroupMemberClearsItsActionOnlyForItsOwnKind) {
  // A button released by a member of its group clears its action's checked state (the glow
  // button leaves it); a button of another kind with the same group number on the same parent
  // is no member.
  const size_t n = std::size(Kinds);
  for (size_t i = 0; i < n; ++i) {
    const Kind& K = Kinds[i];
    const Kind& Other = Kinds[(i + 1) % n];
    SCOPED_TRACE(std::string(K.Name) + " beside a " + Other.Name);
    TCustomAction* A = Action(0);
    TControl* B1 = K.Make(Form, TB);
    TControl* B2 = K.Make(Form, TB);
    TControl* Stranger = Other.Make(Form, TB);
    Stranger->SetParent(B1->GetParent());
    Other.SetGroup(Stranger, 1);
    for (TControl* B : {B1, B2}) {
      K.SetGroup(B, 1);
      K.SetAllowAllUp(B, true);
    }
    B1->SetAction(A);
    A->SetChecked(true);
    ASSERT_TRUE(K.Down(B1));
    Other.SetDown(Stranger, true);
    EXPECT_TRUE(K.Down(B1)) << "another kind's group is not this one";
    K.SetDown(B2, true);
    EXPECT_FALSE(K.Down(B1));
    EXPECT_EQ(A->GetChecked(), &K == &Kinds[1]);
    for (TComponent* C : std::initializer_list<TComponent*>{B1, B2, Stranger, A}) delete C;
  }
}

TEST_F(ActionLinkTest, CheckBoxesAndRadioButtonsShowTheCheckedStateWithoutAClick) {
  TCustomAction* A = Action(0);
  A->SetChecked(true);
  auto* Box = new TCheckBox(Form);
  Box->SetParent(Form);
  auto* Radio = new TRadioButton(Form);
  Radio->SetParent(Form);
  Box->SetAction(A);
  Radio->SetAction(A);
  EXPECT_TRUE(Box->GetChecked());
  EXPECT_TRUE(Radio->GetChecked());
  A->SetChecked(false);
  EXPECT_FALSE(Box->GetChecked());
  EXPECT_FALSE(Radio->GetChecked());
  A->SetChecked(true);
  EXPECT_TRUE(Box->GetChecked());
  EXPECT_TRUE(Radio->GetChecked());
  EXPECT_EQ(Executed, 0) << "taking the action's state runs no action";
}

TEST_F(ActionLinkTest, ShortCutAndHelpContextReachALinkedMenuItem) {
  TCustomAction* A = Action(0);
  auto* Menu = new TPopupMenu(Form);
  auto* Item = new TMenuItem(Menu);
  Menu->GetItems()->Add(Item);
  Item->SetAction(A);
  A->SetShortCut(ShortCut('K', {ssCtrl}));
  A->SetHelpContext(42);
  EXPECT_EQ(Item->GetShortCut(), ShortCut('K', {ssCtrl}));
  EXPECT_EQ(Item->GetHelpContext(), 42);
}

TEST_F(ActionLinkTest, ButtonsSizeAgainWhenTheirActionListsImagesGo) {
  // A button that shows its action list's image measures without it once the list goes, as a
  // button that never had one.
  struct Case {
    const char* How;
    std::function<void(TActionList*, TCustomImageList*)> Drop;
  };
  const Case cases[] = {
      {"the images freed", [](TActionList*, TCustomImageList* L) { delete L; }},
      {"the list given none", [](TActionList* AL, TCustomImageList*) { AL->SetImages(nullptr); }},
  };
  // A glow button sizes itself as it paints.
  Form->Show();
  auto settle = [] { Application->ProcessMessages(); };
  auto* Plain = static_cast<TAdvToolBarButton*>(Kinds[2].Make(Form, TB));
  auto* PlainGlow = static_cast<TAdvGlowButton*>(Kinds[1].Make(Form, TB));
  PlainGlow->SetCaption("Act");
  PlainGlow->SetAutoSize(true);
  settle();
  for (const Case& C : cases) {
    SCOPED_TRACE(C.How);
    TCustomImageList* Images = NewImages(32);
    List->SetImages(Images);
    TCustomAction* A = Action(0);
    A->SetCaption("Act");
    A->SetImageIndex(0);
    auto* B = static_cast<TAdvToolBarButton*>(Kinds[2].Make(Form, TB));
    auto* G = static_cast<TAdvGlowButton*>(Kinds[1].Make(Form, TB));
    G->SetAutoSize(true);
    B->SetAction(A);
    G->SetAction(A);
    settle();
    ASSERT_GT(B->GetWidth(), 32);
    ASSERT_GT(G->GetWidth(), PlainGlow->GetWidth());
    C.Drop(List, Images);
    settle();
    // Along the toolbar; across it a button fills the toolbar, which the image made thicker.
    EXPECT_EQ(B->GetWidth(), Plain->GetWidth());
    EXPECT_EQ(G->GetWidth(), PlainGlow->GetWidth());
    EXPECT_EQ(G->GetHeight(), PlainGlow->GetHeight());
    for (TComponent* X : std::initializer_list<TComponent*>{B, G, A}) delete X;
  }
}

TEST_F(ActionLinkTest, ALinkFreedWhileTheActionTellsItsLinksIsPassedOver) {
  // A1 tells B1, B1 goes down and releases B2, B2 clears A2, whose handler frees B3: B3 was
  // linked to A1 and not told yet.
  TCustomAction* A1 = Action(1);
  TCustomAction* A2 = Action(2);
  std::vector<TAdvToolBarButton*> B;
  for (int I = 0; I < 3; ++I) {
    auto* b = static_cast<TAdvToolBarButton*>(Kinds[2].Make(Form, TB));
    b->SetGroupIndex(1);
    B.push_back(b);
  }
  B[0]->SetAction(A1);
  B[1]->SetAction(A2);
  B[1]->SetGroupIndex(1);
  B[2]->SetAction(A1);
  B[1]->SetDown(true);
  A2->SetChecked(true);
  A2->OnChange = [&](TObject*) {
    delete B[2];
    B[2] = nullptr;
    A2->OnChange = nullptr;
  };
  A1->SetChecked(true);
  EXPECT_EQ(B[2], nullptr);
  EXPECT_TRUE(B[0]->GetDown());
  EXPECT_FALSE(B[1]->GetDown());
  EXPECT_FALSE(A2->GetChecked());
  // The action still tells the links that remain.
  A1->SetCaption("Later");
  EXPECT_EQ(B[0]->GetCaption(), "Later");
}

}  // namespace
