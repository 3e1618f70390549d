/*
 * Checks a toolbar's state rather than its pixels: defaults, the lists of its controls, the
 * setters that depend on where it sits, the styler in effect, and focus. Most tests work on the
 * fixture's TB, which stands on Panel; a test that needs an untouched toolbar makes its own with
 * Form as owner. A control joins through SetParent, and its Left at that moment decides its index
 * in the arranged list, while the hiding order takes newcomers at its end. The styler in effect
 * comes from the panel, the toolbar's own setting or its internal one, and the toolbar is
 * registered with the one it uses.
 */
#include "tests/toolbars/core/ToolBarFixture.h"

#include "controls/AdvEdit.h"
#include "controls/AdvGlowButton.h"
#include "platform/framework/StdCtrls.h"

using namespace tbcore;

namespace {

class ToolBarCoreTest : public ToolBarFixture {};

// T has an owner but no parent, so these values come from construction alone, with no panel or
// arranging involved.
TEST_F(ToolBarCoreTest, NewToolBarDefaults) {
  auto* T = new TAdvToolBar(Form);
  EXPECT_EQ(T->GetWidth(), 60);
  EXPECT_EQ(T->GetHeight(), 26);
  // Both limits are 60, which pins the width; this is why the SetWidth(200) that follows leaves it
  // at 60.
  EXPECT_EQ(T->GetConstraints()->GetMinWidth(), 60);
  EXPECT_EQ(T->GetConstraints()->GetMaxWidth(), 60);
  T->SetWidth(200);  // not wider than MinLength until arranged
  EXPECT_EQ(T->GetWidth(), 60);

  EXPECT_TRUE(T->GetAllowFloating());
  EXPECT_EQ(T->GetAntiAlias(), aaClearType);
  EXPECT_TRUE(T->GetAutoArrangeButtons());
  EXPECT_FALSE(T->GetAutoDockOnClose());
  EXPECT_FALSE(T->GetAutoMDIButtons());
  EXPECT_FALSE(T->GetAutoOptionMenu());
  EXPECT_TRUE(T->GetAutoPositionControls());
  EXPECT_TRUE(T->GetToolBarAutoSize());
  EXPECT_FALSE(T->GetLocked());
  EXPECT_EQ(T->GetToolBarCaption(), "");
  EXPECT_EQ(T->GetCaptionHeight(), 16);
  EXPECT_EQ(T->GetCaptionPosition(), AdvToolBar::cpTop);
  EXPECT_EQ(T->GetCaptionAlignment(), taLeftJustify);
  EXPECT_FALSE(T->GetShowCaption());
  EXPECT_EQ(T->GetCompactImageIndex(), -1);
  EXPECT_TRUE(T->GetShowRightHandle());
  EXPECT_TRUE(T->GetShowClose());
  EXPECT_TRUE(T->GetShowOptionIndicator());
  EXPECT_EQ(T->GetDockableTo(), (TDockableTo{daLeft, daTop, daRight, daBottom}));
  EXPECT_EQ(T->GetDockMode(), dmAll);
  EXPECT_FALSE(T->GetFullSize());
  EXPECT_EQ(T->GetTextAutoOptionMenu(), "Add or Remove Buttons");
  EXPECT_EQ(T->GetTextOptionMenu(), "Options");
  EXPECT_EQ(T->GetToolBarStyler(), nullptr);
  EXPECT_TRUE(T->GetParentStyler());
  EXPECT_TRUE(T->GetParentOptionPicture());
  EXPECT_TRUE(T->GetShowHint());
  EXPECT_EQ(T->GetVersion(), "2.9.1.0");
  // Neither setter changes anything here: the version stays as built in, and the index of a
  // toolbar that is on no panel stays -1.
  T->SetVersion("1.0");
  EXPECT_EQ(T->GetVersion(), "2.9.1.0");
  T->SetToolBarIndex(3);
  EXPECT_EQ(T->GetToolBarIndex(), -1);

  EXPECT_EQ(T->GetToolBarPosition(), daTop);
  EXPECT_EQ(T->GetDockState(), tdsDocked);
  EXPECT_EQ(T->GetGripSize(), 7);
  EXPECT_EQ(T->GetHandleSize(), 14);
  EXPECT_EQ(T->GetMinLength(), 60);
  EXPECT_EQ(T->GetThickness(), 26);
  EXPECT_EQ(T->GetFloatingRows(), 1);
  EXPECT_EQ(T->GetRowIndex(), -1);
  // An ASSERT, because the checks after it dereference the pointer.
  ASSERT_NE(T->GetInternalStyler(), nullptr);
  EXPECT_EQ(T->GetInternalStyler()->GetName(), "InternalStyler");
  EXPECT_TRUE(T->GetInternalStyler()->IsSubComponent());
  // With no parent and no styler given, the internal styler is the one in effect, and T is the
  // first control registered with it.
  EXPECT_EQ(T->GetStyler(), T->GetInternalStyler());
  EXPECT_EQ(T->GetInternalStyler()->GetRegisteredControls().IndexOf(T), 0);
}

// With one button, 0 is the only valid index. The list itself raises on -1, 1 and 5, whereas the
// toolbar's GetArrangedControl answers a bad index with null, so callers must know which of the
// two they use.
TEST_F(ToolBarCoreTest, ListsRaiseOnReadPastTheEnd) {
  AddButton();
  EXPECT_NO_THROW(TB->GetArrangedControls()[0]);
  for (Integer I : {-1, 1, 5}) {
    try {
      TB->GetArrangedControls()[I];
      // Reached only if the read did not raise, and it ends the test there.
      FAIL() << I;
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message, "Index out of bounds in list read access");
    }
  }
  EXPECT_EQ(TB->GetArrangedControl(7), nullptr);
}

TEST_F(ToolBarCoreTest, ControlsJoinByPositionAndLeaveEveryList) {
  auto* A = AddButton();
  auto* B = AddButton();
  auto* C = AddButton();
  EXPECT_EQ(Arranged(), (std::vector<TControl*>{A, B, C}));
  // A control dropped between two others goes before the first one at or after its place.
  struct Case {
    Integer Left;
    Integer Index;
  };
  // A, B and C are 24 wide and stand at Left 9, 33 and 57. A Left of 20 falls between A and B and
  // gives 1; 33 equals B's place and goes before it, also 1; 40 falls before C and gives 2; 500 is
  // past them all and gives 3.
  for (Case K : {Case{0, 0}, Case{20, 1}, Case{33, 1}, Case{40, 2}, Case{500, 3}}) {
    auto* D = new TAdvToolBarButton(Form);
    // The bounds come before SetParent, since joining reads Left to find the index and then lays
    // the line out.
    D->SetBounds(K.Left, 0, 24, 24);
    D->SetParent(TB);
    EXPECT_EQ(TB->IndexOfArrangedControl(D), K.Index) << K.Left;
    EXPECT_EQ(TB->GetHidingOrder().IndexOf(D), 3) << "hiding order appends";
    // Deleting a control must take it out of both lists. It also puts A, B and C back at 9, 33 and
    // 57 for the next case.
    delete D;
    EXPECT_EQ(Arranged(), (std::vector<TControl*>{A, B, C}));
    EXPECT_EQ(TB->GetHidingOrder().GetCount(), 3);
  }
  // Taken off the toolbar: gone from every list, and no longer owned by it.
  B->SetParent(nullptr);
  EXPECT_EQ(Arranged(), (std::vector<TControl*>{A, C}));
  EXPECT_EQ(TB->GetHidingOrder().IndexOf(B), -1);
  EXPECT_EQ(B->GetOwnerToolBar(), nullptr);
  // C closes the gap B left: 9 + 24 = 33.
  EXPECT_EQ(C->GetLeft(), 33);
  // Moving within the list accounts for the removal.
  TB->MoveArrangedControl(0, 1);
  EXPECT_EQ(Arranged(), (std::vector<TControl*>{C, A}));
  EXPECT_EQ(C->GetLeft(), 9);
  TB->MoveArrangedControl(0, 9);  // out of range: ignored
  EXPECT_EQ(Arranged(), (std::vector<TControl*>{C, A}));
}

TEST_F(ToolBarCoreTest, LoadingOrdersChildrenByPosition) {
  // Loading has to begin before the toolbar gets its children. Until EndLoading they keep the
  // bounds they were given; then they are sorted by Left and laid out in one go.
  Form->BeginLoading();
  auto* T = new TAdvToolBar(Form);
  T->SetParent(Panel);
  std::vector<TAdvToolBarButton*> Bs;
  // Child order with Lefts 50, 10, 30, 10: equal places keep child order.
  for (Integer L : {50, 10, 30, 10}) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetAutoSize(false);  // a control of a fixed size
    B->SetBounds(L, 0, 24, 24);
    B->SetParent(T);
    Bs.push_back(B);
  }
  EXPECT_EQ(Bs[0]->GetLeft(), 50) << "nothing is placed while loading";
  Form->EndLoading();
  // Sorted by Left this is 10, 10, 30, 50. Bs[1] stands before Bs[3] because it was added first,
  // so the sort has to be stable.
  std::vector<TControl*> Want{Bs[1], Bs[3], Bs[2], Bs[0]};
  for (Integer I = 0; I < 4; ++I) {
    EXPECT_EQ(T->GetArrangedControls()[I], Want[I]);
    EXPECT_EQ(T->GetHidingOrder()[I], Want[I]);
  }
  EXPECT_EQ(Bs[1]->GetLeft(), 9);
  // Bs[0] comes last, after three buttons of 24: 9 + 72 = 81.
  EXPECT_EQ(Bs[0]->GetLeft(), 9 + 3 * 24);
}

TEST_F(ToolBarCoreTest, SetAdvToolBarMovesTheControl) {
  auto* B = new TAdvToolBarButton(Form);
  // No SetParent is needed: SetAdvToolBar sets the parent as well, and the control enters the
  // toolbar's arranged list.
  B->SetAdvToolBar(TB);
  EXPECT_EQ(B->GetOwnerToolBar(), TB);
  EXPECT_EQ(B->GetParent(), TB);
  auto* Other = new TAdvToolBar(Form);
  Other->SetParent(Panel);
  // Moving straight from one toolbar to another has to clear the first one's list too, or TB would
  // go on arranging a control that is no longer its child.
  B->SetAdvToolBar(Other);
  EXPECT_EQ(TB->IndexOfArrangedControl(B), -1);
  EXPECT_EQ(Other->IndexOfArrangedControl(B), 0);
  B->SetAdvToolBar(nullptr);
  EXPECT_EQ(Other->GetArrangedCount(), 0);
}

TEST_F(ToolBarCoreTest, FreeingTheToolBarTakesItsControlsCleanly) {
  // The toolbar's children go with it; the form that owned them must not free them again
  // (the sanitizer build catches that at tear-down).
  AddButton();
  AddSeparator();
  // TB dangles from here on, so only Panel is asked afterwards.
  delete TB;
  EXPECT_EQ(Panel->GetControlCount(), 0);
}

TEST_F(ToolBarCoreTest, SettersRefusedWhereThePlaceForbidsThem) {
  auto* Float = new TFloatingWindow(Form);
  // The dock state follows the parent: a floating window gives tdsFloating, a dock panel tdsDocked
  // and any other parent, such as the form, tdsOther. What the setters accept depends on that
  // state.
  TB->SetParent(Float);
  EXPECT_EQ(TB->GetDockState(), tdsFloating);
  TB->SetAllowFloating(false);
  TB->SetLocked(true);
  TB->SetToolBarAutoSize(false);
  TB->SetAutoPositionControls(false);
  // While floating, all four calls are dropped without an error and the old values stay.
  EXPECT_TRUE(TB->GetAllowFloating());
  EXPECT_FALSE(TB->GetLocked());
  EXPECT_TRUE(TB->GetToolBarAutoSize());
  EXPECT_TRUE(TB->GetAutoPositionControls());

  TB->SetParent(Panel);
  EXPECT_EQ(TB->GetDockState(), tdsDocked);
  EXPECT_EQ(TB->GetLastDockPanel(), Panel);
  TB->SetAllowFloating(false);
  TB->SetLocked(true);
  // Docked, AllowFloating and Locked can be changed, but the toolbar still insists on sizing
  // itself, so this call is dropped.
  TB->SetToolBarAutoSize(false);
  EXPECT_FALSE(TB->GetAllowFloating());
  EXPECT_TRUE(TB->GetLocked());
  EXPECT_TRUE(TB->GetToolBarAutoSize());

  // On another parent the toolbar may be left as designed.
  TB->SetParent(Form);
  EXPECT_EQ(TB->GetDockState(), tdsOther);
  AddButton();
  // Shows that a width limit is in force, so that there is something for the next call to clear.
  EXPECT_GT(TB->GetConstraints()->GetMaxWidth(), 0);
  TB->SetAutoPositionControls(false);
  EXPECT_FALSE(TB->GetAutoPositionControls());
  // Switching off the positioning of controls switches off automatic sizing with it.
  EXPECT_FALSE(TB->GetToolBarAutoSize());
  auto* C = TB->GetConstraints();
  // One sum covers all four limits, which must be gone once the toolbar no longer sizes itself.
  EXPECT_EQ(C->GetMinWidth() + C->GetMaxWidth() + C->GetMinHeight() + C->GetMaxHeight(), 0);
  Buttons[0]->SetBounds(40, 5, 24, 24);
  TB->ArrangeControls(true);
  EXPECT_EQ(Buttons[0]->GetLeft(), 40) << "left where the designer put it";
}

// The handle size is the room kept at the end of the line. Three buttons of 24 make a toolbar of 9
// + 72 + 14 = 95 with the right handle and 9 + 72 + 4 = 85 without it.
TEST_F(ToolBarCoreTest, ShowRightHandleSetsHandleSize) {
  TB->SetShowRightHandle(false);
  EXPECT_EQ(TB->GetHandleSize(), 4);
  TB->SetShowRightHandle(true);
  EXPECT_EQ(TB->GetHandleSize(), 14);
}

// ---- styler ----

TEST_F(ToolBarCoreTest, StylerFollowsTheDockPanelOrItsOwn) {
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  auto* Other = new TAdvToolBarOfficeStyler(Form);
  // ParentStyler: the panel's styler in effect wins over the one given.
  TB->SetToolBarStyler(Other);
  // ParentStyler is on by default and Panel has been given no styler yet, so the panel's internal
  // one is in effect and Other is passed over.
  EXPECT_EQ(TB->GetStyler(), Panel->GetInternalStyler());
  Panel->SetToolBarStyler(Office);
  EXPECT_EQ(TB->GetStyler(), Office);
  EXPECT_GE(Office->GetRegisteredControls().IndexOf(TB), 0);

  TB->SetParentStyler(false);
  TB->SetToolBarStyler(Other);
  EXPECT_EQ(TB->GetStyler(), Other);
  // Changing stylers must also end the old registration, or Office would go on notifying a toolbar
  // that no longer uses it.
  EXPECT_EQ(Office->GetRegisteredControls().IndexOf(TB), -1);
  EXPECT_GE(Other->GetRegisteredControls().IndexOf(TB), 0);

  // The styler goes: the toolbar falls back on its own and keeps no freed object.
  delete Other;
  EXPECT_EQ(TB->GetToolBarStyler(), nullptr);
  // ParentStyler is still off here, so the fallback is the toolbar's internal styler and not the
  // panel's Office.
  EXPECT_EQ(TB->GetStyler(), TB->GetInternalStyler());
  TB->SetParentStyler(true);
  EXPECT_EQ(TB->GetStyler(), Office);
  delete Office;
  // Panel loses its styler and falls back on its internal one, and the toolbar follows because
  // ParentStyler is on again.
  EXPECT_EQ(TB->GetStyler(), Panel->GetInternalStyler());
  // A change notice makes the toolbar work with its styler, which must by now be a living one.
  EXPECT_NO_THROW(TB->StylerChanged(tscColors));
}

TEST_F(ToolBarCoreTest, PresetReachesControlsThatTakeStyles) {
  auto* Office = new TAdvToolBarOfficeStyler(Form);
  Panel->SetToolBarStyler(Office);
  auto* Rec = new TStyleRecorder(Form);
  Rec->SetBounds(1000, 0, 30, 20);
  Rec->SetParent(TB);
  auto* Glow = new TAdvGlowButton(Form);
  Glow->SetBounds(1100, 0, 30, 20);
  Glow->SetParent(TB);
  // Joining the toolbar is enough for the button to take the styler's appearance; no style change
  // has happened yet.
  EXPECT_EQ(Glow->GetAppearance()->Color, Office->GetGlowButtonAppearance()->Color);

  struct Case {
    TToolBarStyle Style;
    std::vector<TAppearanceStyle> Want;
  };
  for (const Case& K : {Case{bsOffice2003Olive, {asOffice2003Olive}}, Case{bsOffice2007Luna, {asOffice2007Luna}},
                        Case{bsCustom, {}}, Case{bsOffice2003Silver, {asOffice2003Silver}}}) {
    // Cleared for each case, so that only the styles handed on by the next SetStyle are counted.
    Rec->Styles.clear();
    Office->SetStyle(K.Style);
    // Every change code of the preset hands the style on; none for the custom style.
    EXPECT_EQ(Rec->Styles.empty(), K.Want.empty()) << int(K.Style);
    for (TAppearanceStyle S : Rec->Styles) EXPECT_EQ(S, K.Want[0]) << int(K.Style);
    // The toolbar's plain Color is the first colour of the styler's gradient.
    EXPECT_EQ(TB->GetColor(), Office->GetColor()->GetColor());
    EXPECT_EQ(Glow->GetAppearance()->Color, Office->GetGlowButtonAppearance()->Color);
  }
  // A new glow appearance on the styler reaches the glow button (code 7); with a custom style
  // no preset overrides it afterwards.
  Office->SetStyle(bsCustom);
  auto A = std::make_unique<TGlowButtonAppearance>();
  A->Color = TColor(0x123456);
  Office->SetGlowButtonAppearance(A.get());
  Office->NotifyControls(tscGlowButton);
  EXPECT_EQ(Glow->GetAppearance()->Color, TColor(0x123456));
}

// A control with a Transparent property shows the toolbar behind it: when the focus comes in,
// it repaints with the toolbar.
TEST_F(ToolBarCoreTest, FocusComingInRepaintsControlsWithATransparentProperty) {
  // Counts the calls and passes them on, so the edit still repaints as usual.
  class TCountingEdit : public TAdvEdit {
   public:
    using TAdvEdit::TAdvEdit;
    int Invalidations = 0;
    void Invalidate() override {
      ++Invalidations;
      TAdvEdit::Invalidate();
    }
  };
  auto* E = new TCountingEdit(Form);
  E->SetBounds(1000, 0, 60, 22);
  E->SetParent(TB);
  auto* Into = new TEdit(Form);
  Into->SetBounds(1100, 0, 40, 22);
  Into->SetParent(TB);
  auto* Outside = new TEdit(Form);
  Outside->SetBounds(10, 200, 60, 22);
  Outside->SetParent(Form);
  Form->Show();
  Outside->SetFocus();
  UpdateAllWindows();
  ASSERT_EQ(E->GetParent(), TB);
  // Showing the form and the first focus change may already have invalidated the edit, so only the
  // rise from here on counts.
  const int Before = E->Invalidations;
  // The focus goes to the neighbour, not to E, so a repaint of E can only come from the toolbar
  // reacting to focus arriving inside it.
  Into->SetFocus();
  ASSERT_TRUE(TB->GetFocusWithin());
  EXPECT_GT(E->Invalidations, Before);
}

TEST_F(ToolBarCoreTest, FocusWithinFollowsTheFocusedControl) {
  auto* Glow = new TAdvGlowButton(Form);
  Glow->SetBounds(1000, 0, 30, 22);
  Glow->SetParent(TB);
  auto* Outside = new TAdvGlowButton(Form);
  Outside->SetParent(Form);
  // The form has to be shown first, since a window that is not visible cannot take the focus.
  Form->Show();
  Glow->SetFocus();
  EXPECT_TRUE(TB->GetFocusWithin());
  Outside->SetFocus();
  EXPECT_FALSE(TB->GetFocusWithin());
}

// The toolbar given the focus hands it on to its first control that can take it: never to a
// hint window or a disabled control that come first in the tab order.
TEST_F(ToolBarCoreTest, FocusGoesOnToTheFirstFocusableControl) {
  // The hint window and the disabled button are added before the button that should win, so a
  // search that simply took the first child would stop at the wrong one.
  auto* Hint = new THintWindow(Form);
  Hint->SetParent(TB);
  Hint->SetBounds(0, 0, 10, 10);
  Hint->SetVisible(true);
  auto* Off = new TAdvGlowButton(Form);
  Off->SetBounds(900, 0, 30, 22);
  Off->SetParent(TB);
  Off->SetEnabled(false);
  auto* Glow = new TAdvGlowButton(Form);
  Glow->SetBounds(1000, 0, 30, 22);
  Glow->SetParent(TB);
  Form->Show();
  TB->SetFocus();
  // GetFocus returns a window handle, so this checks who really holds the keyboard focus and not a
  // flag kept by the toolbar.
  EXPECT_EQ(GetFocus(), Glow->GetHandle());
}

}  // namespace
