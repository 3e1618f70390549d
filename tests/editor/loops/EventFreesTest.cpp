// A user's event handler may free the control it was fired for, or the control's form: the
// framework (and the control's own code) then touches the control no more. One table: each
// control kind with each event it fires, the handler freeing the control (delete), the form
// (delete) or releasing the form, driven by real input. The check: the handler ran, what was
// freed is gone, and the sanitizers say nothing (the plain build overwrites freed blocks, so a
// stale read crashes there too).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/loops/EventFreesTable.h"

#include "controls/AdvEdBtn.h"
#include "controls/AdvEdit.h"
#include "controls/AdvGlowButton.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "grid/asgspin.h"
#include "htmltext/HTMLText.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Menus.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/windows/Windows.h"

namespace {

using namespace eventfrees;


// The caption with its close and min/max buttons is switched on because the Close, Minimize and
// EndCollapse rows click the rectangles of those buttons, and the caption rows click the caption
// itself. The panel sets its own parent and bounds, so its row does not go through Place.
TAdvPanel* MakeAdvPanel(TForm* F) {
  auto* P = new TAdvPanel(F);
  P->SetParent(F);
  P->SetBounds(20, 60, 200, 120);
  P->GetCaption()->SetVisible(true);
  P->GetCaption()->SetCloseButton(true);
  P->GetCaption()->SetMinMaxButton(true);
  P->SetCollapsSteps(4);
  return P;
}
// R is in the control's client coordinates and the result is in screen coordinates, as Click
// wants. A rectangle from 170 to 190 across and 4 to 20 down gives client point (180, 12).
TPoint InPanel(TControl* C, const TRect& R) { return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}); }
// Half the caption's height keeps the point on the caption whatever its size: a height of 24 gives
// client point (20, 12). C must be a TAdvPanel, since the result of the cast is used unchecked.
TPoint OnCaption(TControl* C) { return C->ClientToScreen({20, As<TAdvPanel>(C)->GetCaption()->GetHeight() / 2}); }

// A root with children that have children: every expand road has nodes to open.
TTreeView* MakeDeepTree(TForm* F) {
  auto* T = new TTreeView(F);
  T->SetParent(F);
  T->SetBounds(20, 60, 200, 150);
  for (const char* R : {"one", "two"}) {
    TTreeNode* N = T->GetItems()->Add(nullptr, R);
    // The inner AddChild returns the new child, which then becomes the parent of the leaf. Each
    // root so gets "a" and "b" with a leaf below each, ten nodes in all, six of them with
    // something to expand.
    for (const char* C : {"a", "b"}) T->GetItems()->AddChild(T->GetItems()->AddChild(N, C), "leaf");
  }
  // The numpad star expands the selected node, so the NumpadStar row needs a selection before its
  // key is pressed.
  T->SetSelected(T->GetItems()->GetFirstNode());
  return T;
}
// Finds the expand button by asking the tree itself: it starts one pixel left of the first node's
// text and walks left, at mid-height, until the hit test reports the button. With text starting at
// 38 it tries 37, 36 and so on down to 0. The tree must have a node.
TPoint ExpandButton(TControl* C) {
  auto* T = As<TTreeView>(C);
  TRect R = T->GetItems()->GetFirstNode()->DisplayRect(true);
  for (int X = R.Left - 1; X >= 0; --X)
    if (T->GetHitTestInfoAt(X, (R.Top + R.Bottom) / 2).Contains(htOnButton))
      return C->ClientToScreen({X, (R.Top + R.Bottom) / 2});
  // With no button found, a point 8 pixels left of the text is tried. If that click opens nothing,
  // the test reports that the handler was not fired.
  return C->ClientToScreen({R.Left - 8, (R.Top + R.Bottom) / 2});
}


// The control runs an action instead of a click handler: the action's OnExecute frees.
void ArmAction(TControl* C, TFree Fr) {
  // The action belongs to the control's owner, the form, and not to the control. Deleting the
  // control from OnExecute therefore leaves the running action alive, while deleting the form
  // takes both.
  auto* A = new TAction(C->GetOwner());
  // Fr is captured by value because the parameter is gone by the time the action runs. What Fr
  // itself refers to are locals of the test body, so the handler may run only while that body
  // does.
  A->OnExecute = [Fr](TObject*) { Fr(); };
  C->SetAction(A);
}
// For controls that take an action but need no focus to run it, such as the speed button.
TOwnEvent ActionByClick() {
  return {"ActionClick", ArmAction, [](TControl* C) { Click(mbLeft, Center(C)); }};
}
// The key goes to the focused control, so Focus comes first and has its messages processed before
// the space is pressed.
TOwnEvent ActionBySpace() {
  return {"ActionSpace", ArmAction, [](TControl* C) {
            Focus(C);
            Key(VK_SPACE);
          }};
}

// A click into the control while the focused control's OnExit (its validation, say) frees.
TOwnEvent ClickWhileFocusLeaves() {
  // The handler sits on one control and frees another: the edit loses the focus and its OnExit
  // frees the control being clicked, in the middle of that click.
  return {"ClickWhileFocusLeaves",
          [](TControl* C, TFree Fr) {
            // Control 0 of the form is the edit that the test makes before calling the kind's
            // Make. Were that order changed, this would arm the wrong control.
            auto* Other = dynamic_cast<TWinControl*>(C->GetParent()->GetControls(0));
            Other->OnExit = [Fr](TObject*) { Fr(); };
            // The edit must really hold the focus before Drive clicks, otherwise there is no focus
            // to leave and OnExit has no cause to fire.
            Other->SetFocus();
            Application->ProcessMessages();
          },
          [](TControl* C) { Click(mbLeft, Center(C)); }};
}

// The scroll bar's own events by its arrow and by a key.
std::vector<TOwnEvent> ScrollBarEvents() {
  // OnScroll and OnChange are armed apart, since freeing the bar in one is a different path from
  // freeing it in the other.
  auto Scroll = [](TControl* C, TFree Fr) {
    As<TScrollBar>(C)->OnScroll = [Fr](TObject*, TScrollCode, int&) { Fr(); };
  };
  auto Change = [](TControl* C, TFree Fr) { As<TScrollBar>(C)->OnChange = [Fr](TObject*) { Fr(); }; };
  // Four pixels from the right end is on the arrow: in the bar of 160 by 17 that is client point
  // (156, 8).
  auto Arrow = [](TControl* C) { Click(mbLeft, C->ClientToScreen({C->GetWidth() - 4, C->GetHeight() / 2})); };
  // Thirty pixels from the right end is client x 130 in a bar 160 wide. The thumb stands in the
  // middle at position 50 of 0 to 100, so this falls on the track between thumb and arrow.
  auto Page = [](TControl* C) { Click(mbLeft, C->ClientToScreen({C->GetWidth() - 30, C->GetHeight() / 2})); };
  auto KeyDown = [](TControl* C) {
    Focus(C);
    Key(VK_RIGHT);
  };
  // Two handlers times three ways of moving the bar give six rows. The names must differ, because
  // they become part of the test names.
  return {{"ScrollArrow", Scroll, Arrow}, {"ChangeArrow", Change, Arrow}, {"ScrollPage", Scroll, Page},
          {"ChangePage", Change, Page},   {"ScrollKey", Scroll, KeyDown},   {"ChangeKey", Change, KeyDown}};
}

// Builds the rows for the kinds whose headers this file includes. A row gives the name, the maker,
// the common events it can be driven through, and events of its own. List an event only if the
// input used for it in the test really reaches the control, otherwise the case fails with the
// handler not fired.
std::vector<TKind> FrameworkKinds() {
  const std::vector<TEvent>& Mouse = MouseEvents();
  const std::vector<TEvent>& All = AllEvents();
  const std::vector<TEvent>& Edits = EditEvents();
  // The list scrolls by the wheel itself.
  std::vector<TEvent> ListEvents = All;
  // The erase works on a copy, since AllEvents hands out one shared list. The event must be in the
  // list: erasing at end() is undefined.
  ListEvents.erase(std::find(ListEvents.begin(), ListEvents.end(), evMouseWheel));
  // The spin edit takes no letter ('A' is the key pressed).
  std::vector<TEvent> SpinEvents = Edits;
  // Erasing one event keeps Return and Escape, which EditEvents added, so the spin edit is still
  // driven through both.
  SpinEvents.erase(std::find(SpinEvents.begin(), SpinEvents.end(), evKeyPress));
  return {
      {"Button", [](TForm* F) { auto* B = new TButton(F); B->SetCaption("Go"); return Place(F, B); }, All,
       {ActionByClick(), ActionBySpace()}},
      {"CheckBox", [](TForm* F) { auto* B = new TCheckBox(F); B->SetCaption("Tick"); return Place(F, B); }, All},
      {"Edit", [](TForm* F) { auto* E = new TEdit(F); E->SetText("text"); return Place(F, E, 120); }, All,
       {ClickWhileFocusLeaves()}},
      {"ListBox",
       [](TForm* F) {
         auto* L = new TListBox(F);
         for (const char* S : {"one", "two", "three"}) L->GetItems()->Add(S);
         return Place(F, L, 120, 80);
       },
       ListEvents},
      {"Memo", [](TForm* F) { auto* M = new TMemo(F); M->SetText("one\ntwo"); return Place(F, M, 120, 60); }, All,
       {ClickWhileFocusLeaves()}},
      {"ComboBox",
       [](TForm* F) {
         auto* C = new TComboBox(F);
         for (const char* T : {"alpha", "beta"}) C->GetItems()->Add(T);
         return Place(F, C, 120);
       },
       // Its edit part takes the pointer; the keys and the focus reach the box.
       {evKeyDown, evKeyUp, evKeyPress, evFormPreview, evEnter, evExit, evExitFreesNext}},
      {"RadioButton", [](TForm* F) { auto* R = new TRadioButton(F); R->SetCaption("Pick"); return Place(F, R); }, All},
      {"TreeView",
       [](TForm* F) {
         auto* T = new TTreeView(F);
         T->GetItems()->Add(nullptr, "root");
         return Place(F, T, 120, 80);
       },
       All},
      {"Panel", [](TForm* F) { return Place(F, new TPanel(F), 120, 60); }, Mouse},
      {"SpeedButton", [](TForm* F) { auto* B = new TSpeedButton(F); B->SetCaption("S"); return Place(F, B); }, Mouse,
       {ActionByClick()}},
      {"ScrollBar",
       [](TForm* F) {
         auto* B = new TScrollBar(F);
         // Starting in the middle leaves room to move, so the arrow, the track and the Right key
         // each change the position and OnChange has a reason to fire.
         B->SetParams(50, 0, 100);
         return Place(F, B, 160, 17);
       },
       {},
       ScrollBarEvents()},
      {"GlowButton",
       [](TForm* F) {
         auto* B = new TAdvGlowButton(F);
         B->SetCaption("Glow");
         return Place(F, B);
       },
       All,
       {ActionByClick()}},
      {"AdvPanel",
       [](TForm* F) { return MakeAdvPanel(F); },
       Mouse,
       {{"Close", [](TControl* C, TFree Fr) { As<TAdvPanel>(C)->OnClose = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, InPanel(C, As<TAdvPanel>(C)->CloseButtonRect())); }},
        {"Minimize", [](TControl* C, TFree Fr) { As<TAdvPanel>(C)->OnMinimize = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, InPanel(C, As<TAdvPanel>(C)->MinMaxButtonRect())); }},
        {"EndCollapse", [](TControl* C, TFree Fr) { As<TAdvPanel>(C)->OnEndCollapsExpand = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, InPanel(C, As<TAdvPanel>(C)->MinMaxButtonRect())); }},
        {"CaptionClick", [](TControl* C, TFree Fr) { As<TAdvPanel>(C)->OnCaptionClick = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, OnCaption(C)); }},
        {"CaptionDblClick",
         [](TControl* C, TFree Fr) { As<TAdvPanel>(C)->OnCaptionDBlClick = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { DblClick(OnCaption(C)); }}}},
      {"AdvEdit", [](TForm* F) { auto* E = new TAdvEdit(F); E->SetText("text"); return Place(F, E, 120); }, Edits},
      {"AdvEditBtn",
       [](TForm* F) { auto* E = new TAdvEditBtn(F); E->SetText("text"); return Place(F, E, 120); },
       Edits,
       {{"ClickBtn", [](TControl* C, TFree Fr) { As<TAdvEditBtn>(C)->OnClickBtn = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, Center(As<TAdvEditBtn>(C)->GetEditButton()->GetButton())); }},
        {"F4", [](TControl* C, TFree Fr) { As<TAdvEditBtn>(C)->OnClickBtn = [Fr](TObject*) { Fr(); }; },
         [](TControl* C) {
           // The same OnClickBtn as in the ClickBtn row, reached by the keyboard, so the control
           // is freed inside key handling instead of mouse handling.
           Focus(C);
           Key(VK_F4);
         }}}},
      {"HTMLStaticText",
       [](TForm* F) {
         auto* T = new THTMLStaticText(F);
         T->GetHTMLText()->SetText("some <b>text</b>");
         return Place(F, T, 120, 40);
       },
       All},
      {"AdvToolButton",
       [](TForm* F) {
         auto* B = new TAdvToolButton(F);
         B->SetCaption("T");
         return Place(F, B, 40, 24);
       },
       Mouse,
       {ActionByClick()}},
      {"SpinEdit", [](TForm* F) { auto* E = new TAsgSpinEdit(F); E->SetValue(5); return Place(F, E, 120); },
       SpinEvents},
      {"TreeExpand",
       [](TForm* F) { return MakeDeepTree(F); },
       {},
       {{"ExpandButton", [](TControl* C, TFree Fr) { As<TTreeView>(C)->OnExpanding = [Fr](TObject*, TTreeNode*, bool&) { Fr(); }; },
         [](TControl* C) { Click(mbLeft, ExpandButton(C)); }},
        {"NumpadStar", [](TControl* C, TFree Fr) { As<TTreeView>(C)->OnExpanding = [Fr](TObject*, TTreeNode*, bool&) { Fr(); }; },
         [](TControl* C) {
           Focus(C);
           // The second argument marks the key as a numpad key, and Key passes it on for both the
           // press and the release.
           Key(VK_MULTIPLY, true);
         }},
        {"FullExpand", [](TControl* C, TFree Fr) { As<TTreeView>(C)->OnExpanding = [Fr](TObject*, TTreeNode*, bool&) { Fr(); }; },
         [](TControl* C) { As<TTreeView>(C)->FullExpand(); }}}},
  };
}
// The initializer is there for its effect: it fills the table during static initialization. gtest
// asks Cases() for its values later, when the tests are registered, so the rows are in place by
// then.
const bool FrameworkKindsAdded = AddKinds(FrameworkKinds());

// One test case. The pointers lead into the table of Kinds(), which is a deque so that adding
// kinds at the end leaves earlier ones where they are. The Own list of a kind must not change once
// cases point into it.
struct TCase {
  const TKind* Kind;
  TEvent Event;
  TFreeWhat Free;
  const TOwnEvent* Own = nullptr;  // with evOwn
};

// Crosses the events of a kind, common and own, with the three ways of freeing. The button has 16
// common events and 2 of its own, which makes 18 * 3 = 54 cases.
std::vector<TCase> Cases() {
  std::vector<TCase> Out;
  // K must be a reference: its address is stored in the case, and the address of a loop copy would
  // dangle.
  for (const TKind& K : Kinds()) {
    for (TEvent E : K.Events)
      for (TFreeWhat F : {fwControl, fwFormDelete, fwFormRelease}) Out.push_back({&K, E, F});
    for (const TOwnEvent& O : K.Own)
      for (TFreeWhat F : {fwControl, fwFormDelete, fwFormRelease}) Out.push_back({&K, evOwn, F, &O});
  }
  return Out;
}

// Joins kind, event and way of freeing, for example Button_ActionSpace_DeletesForm. An own event
// gives its own name, because evOwn alone would make several cases of a kind share one, and gtest
// wants unique names of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<TCase>& I) {
  // Indexed by TFreeWhat, so the order must follow that enum.
  static const char* Frees[] = {"FreesControl", "DeletesForm", "ReleasesForm"};
  return std::string(I.param.Kind->Name) + "_" + (I.param.Own ? I.param.Own->Name : EventName(I.param.Event)) + "_" +
         Frees[I.param.Free];
}

// Freed memory is filled at once, so a read of a freed control goes wrong in the plain build too.
template <class TParam>
class TFreesFixture : public ::testing::TestWithParam<TParam> {
 protected:
  void SetUp() override {
    // In glibc a nonzero value also fills newly allocated blocks, with its complement: 165 for
    // freed bytes, 90 for new ones. Reading a member that was not initialized goes wrong as well.
    mallopt(M_PERTURB, 165);
    ResetApplication();
    UseTestClock(true);
  }
  void TearDown() override {
    // The reset runs while filling is still on, so stale reads during the application's cleanup
    // show too. The zero then turns filling off for the tests that follow.
    ResetApplication();
    mallopt(M_PERTURB, 0);
  }
};

class EventFreesTest : public TFreesFixture<TCase> {};

// Runs in four steps: build a form with two controls, arm one handler, drive it with input, then
// check through the watches. After the input starts, Ctl, Other and Form may point to freed
// memory, so the later code asks a watch before it uses them, or knows that the handler has not
// run yet.
TEST_P(EventFreesTest, HandlerFreesWhatItWasFiredFor) {
  const TCase& C = GetParam();
  // A plain pointer, because the handler may delete the form itself. A smart pointer would delete
  // it a second time.
  auto* Form = new TForm(Application);
  Form->SetBounds(100, 100, 400, 300);
  // The other control: the focus comes from it and goes to it.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(20, 10, 120, 24);
  // With tab orders 0 and 1, Tab goes from this edit to the control under test, and from there
  // round to the edit again.
  Other->SetTabOrder(0);
  TControl* Ctl = C.Kind->Make(Form);
  // Graphic controls such as the speed button have no window and cannot take the focus, so the
  // cast gives null and the tab setup is left out.
  if (auto* W = dynamic_cast<TWinControl*>(Ctl)) {
    W->SetTabStop(true);
    W->SetTabOrder(1);
  }
  Form->Show();
  Application->ProcessMessages();

  // The watches are made while everything is alive, and afterwards tell whether a component is
  // gone without touching it.
  TComponentWatch FormWatch(Form), CtlWatch(Ctl), OtherWatch(Other);
  int Fired = 0;
  // Counts the calls but frees once, since a second delete would be the test's own mistake. A
  // repeat can come with fwFormRelease, where the form outlives the handler: FullExpand may then
  // call OnExpanding for further nodes. The handlers below end with this call, because a closure
  // stored in a control can die with it and its captures must not be read afterwards.
  auto Free = [&](TControl* What) {
    ++Fired;
    if (Fired > 1) return;
    switch (C.Free) {
      case fwControl: delete What; break;
      case fwFormDelete: delete Form; break;
      // Release only asks for the deletion. The form goes when messages are processed, so the rest
      // of the input still meets a living control.
      case fwFormRelease: Form->Release(); break;
    }
  };
  // Null for a control without a window. The rows with keys, focus or the wheel use Win unchecked,
  // so they may be listed only for windowed kinds.
  auto* Win = dynamic_cast<TWinControl*>(Ctl);
  switch (C.Event) {
    case evClick: Ctl->OnClick = [&](TObject*) { Free(Ctl); }; break;
    case evDblClick: Ctl->OnDblClick = [&](TObject*) { Free(Ctl); }; break;
    case evMouseDown: Ctl->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { Free(Ctl); }; break;
    case evMouseUp: Ctl->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Free(Ctl); }; break;
    case evContextPopup: Ctl->OnContextPopup = [&](TObject*, TPoint, bool&) { Free(Ctl); }; break;
    case evMouseWheel: Ctl->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { Free(Ctl); }; break;
    case evKeyDown: Win->OnKeyDown = [&](TObject*, Word&, TShiftState) { Free(Ctl); }; break;
    case evKeyUp: Win->OnKeyUp = [&](TObject*, Word&, TShiftState) { Free(Ctl); }; break;
    case evKeyPress: Win->OnKeyPress = [&](TObject*, char&) { Free(Ctl); }; break;
    case evFormPreview:
      Form->SetKeyPreview(true);
      // The handler belongs to the form but frees the focused control, which is the one the key
      // was meant for next.
      Form->OnKeyDown = [&](TObject*, Word&, TShiftState) { Free(Ctl); };
      break;
    case evEnter: Win->OnEnter = [&](TObject*) { Free(Ctl); }; break;
    case evExit: Win->OnExit = [&](TObject*) { Free(Ctl); }; break;
    // Here the victim is the edit about to receive the focus, while the control whose handler runs
    // stays.
    case evExitFreesNext: Win->OnExit = [&](TObject*) { Free(Other); }; break;
    case evKeyReturn:
    case evKeyEscape: {
      const Word Wanted = C.Event == evKeyReturn ? VK_RETURN : VK_ESCAPE;
      // Wanted is captured by value: it is a local of this case block and is gone when the key
      // arrives. The other captures live as long as the test body.
      Win->OnKeyDown = [&, Wanted](TObject*, Word& K, TShiftState) {
        if (K == Wanted) Free(Ctl);
      };
      break;
    }
    case evMouseEnter: Ctl->OnMouseEnter = [&](TObject*) { Free(Ctl); }; break;
    case evMouseLeave: Ctl->OnMouseLeave = [&](TObject*) { Free(Ctl); }; break;
    case evLeaveFreesNext: Ctl->OnMouseLeave = [&](TObject*) { Free(Other); }; break;
    case evOwn: C.Own->Arm(Ctl, [&] { Free(Ctl); }); break;
  }

  switch (C.Event) {
    case evClick:
    case evMouseDown:
    // One click serves three events. When the handler frees at the press, the release that follows
    // arrives where the control no longer is.
    case evMouseUp: Click(mbLeft, Center(Ctl)); break;
    case evDblClick:
      Click(mbLeft, Center(Ctl));
      // Center reads the control, so both watches are asked before the second click is aimed.
      if (!CtlWatch.Gone() && !FormWatch.Gone()) Click(mbLeft, Center(Ctl));
      break;
    case evContextPopup: Click(mbRight, Center(Ctl)); break;
    case evMouseWheel:
      // The wheel goes to the focused control.
      Win->SetFocus();
      Application->ProcessMessages();
      InputMouseMove(Center(Ctl));
      // The amount -120 is one notch of the wheel, turned towards the user.
      InputMouseWheel(Center(Ctl), -120);
      break;
    case evKeyDown:
    case evKeyUp:
    case evKeyPress:
    case evFormPreview:
      Win->SetFocus();
      Application->ProcessMessages();
      // One letter key yields press, character and release, so the same input serves the four
      // events above.
      Key('A');
      break;
    case evEnter:
      Other->SetFocus();
      Application->ProcessMessages();
      Key(VK_TAB);
      break;
    case evExit:
    case evExitFreesNext:
      Win->SetFocus();
      Application->ProcessMessages();
      Key(VK_TAB);
      break;
    case evKeyReturn:
    case evKeyEscape:
      Win->SetFocus();
      Application->ProcessMessages();
      Key(C.Event == evKeyReturn ? VK_RETURN : VK_ESCAPE);
      break;
    case evMouseEnter:
      // Moves the pointer off the controls first, so that the next move is an entry. The largest
      // control driven this way is the panel, which ends at (220, 180), well short of (380, 280).
      InputMouseMove(Form->ClientToScreen(TPoint{380, 280}));
      Application->ProcessMessages();
      InputMouseMove(Center(Ctl));
      break;
    case evMouseLeave:
    case evLeaveFreesNext:
      InputMouseMove(Center(Ctl));
      // The entry must be complete before the pointer moves on, or there would be nothing to
      // leave.
      Application->ProcessMessages();
      // Going straight onto the edit makes leaving one control and entering the other a single
      // move, which evLeaveFreesNext needs: the edit is freed while it is being entered.
      InputMouseMove(Center(Other));
      break;
    case evOwn: C.Own->Drive(Ctl); break;
  }
  // Gives a released form its deletion, and lets messages still queued for freed controls run,
  // before the checks.
  Application->ProcessMessages();

  // The index 0 is a filler: CaseName reads the parameter alone.
  const std::string Name = CaseName(::testing::TestParamInfo<TCase>(C, 0));
  // At least once, not exactly once, as one gesture can raise the same event again while the form
  // awaits its release.
  EXPECT_GE(Fired, 1) << Name << ": the handler was not fired";
  switch (C.Free) {
    case fwControl:
      // In the two rows that free the neighbour, the edit has to be gone. In the others it is the
      // control itself.
      EXPECT_TRUE(C.Event == evExitFreesNext || C.Event == evLeaveFreesNext ? OtherWatch.Gone() : CtlWatch.Gone())
          << Name;
      break;
    case fwFormDelete:
    case fwFormRelease: EXPECT_TRUE(FormWatch.Gone()) << Name; break;
  }
  // After fwControl the form is still there and has to be deleted here. In the other cases the
  // watch keeps it from being deleted twice.
  if (!FormWatch.Gone()) delete Form;
}

INSTANTIATE_TEST_SUITE_P(Table, EventFreesTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace

// The combo box's mouse: presses on its edit part, its text, its button and its drop-down list
// fire the box's events (and the edit part's own); each handler frees the box, or its form.
namespace {

enum TComboGesture {
  cgClickText,     // a click on the edit part, or on a drop-down list's text
  cgDblClickText,  // two clicks there
  cgClickButton,   // a click on the arrow: the list drops
  cgButtonTwice,   // the arrow drops the list, a second click on it closes the list
  cgPickItem,      // the arrow drops the list, a click on its last item picks it
  cgClickAway,     // the arrow drops the list, a click on the form outside closes it
};
// The names stand in the order of the enum, which indexes them. A new gesture needs its name at
// the same place.
const char* GestureName(TComboGesture G) {
  static const char* Names[] = {"ClickText", "DblClickText", "ClickButton", "ButtonTwice", "PickItem", "ClickAway"};
  return Names[G];
}

enum TComboEvent {
  ceMouseDown, ceMouseUp, ceClick, ceDblClick, ceDropDown, ceCloseUp, ceSelect, ceChange,
  // The same events of the edit part.
  cePartMouseDown, cePartMouseUp, cePartClick, cePartDblClick,
};
// Indexed by the enum, with the edit part's four events last, marked Part to keep them apart from
// the box's own in the test names.
const char* ComboEventName(TComboEvent E) {
  static const char* Names[] = {"MouseDown", "MouseUp", "Click", "DblClick", "DropDown", "CloseUp",
                                "Select", "Change", "PartMouseDown", "PartMouseUp", "PartClick", "PartDblClick"};
  return Names[E];
}

struct TComboCase {
  TComboBoxStyle Style;
  TComboGesture Gesture;
  TComboEvent Event;
  TFreeWhat Free;
};

// Each gesture with the events it fires (those it fires before its last click are the rows of
// the shorter gesture).
std::vector<TComboCase> ComboCases() {
  // Groups the events by style and gesture, so that the table stays short and the loops below
  // spread it into cases.
  struct TRow {
    TComboBoxStyle Style;
    TComboGesture Gesture;
    std::vector<TComboEvent> Events;
  };
  // The eleven rows hold 24 events, which the three ways of freeing turn into 72 cases. In a
  // drop-down list the text opens the list as the arrow does, so a click there already fires
  // DropDown, and a second click closes the list again: that is why its cgDblClickText row has
  // CloseUp.
  const std::vector<TRow> Rows{
      {csDropDown, cgClickText, {cePartMouseDown, cePartMouseUp, cePartClick}},
      {csDropDown, cgDblClickText, {cePartDblClick}},
      {csDropDown, cgClickButton, {ceMouseDown, ceDropDown}},
      {csDropDown, cgButtonTwice, {ceMouseUp, ceCloseUp}},
      {csDropDown, cgPickItem, {ceCloseUp, ceClick, ceSelect, ceChange}},
      {csDropDown, cgClickAway, {ceCloseUp}},
      {csDropDownList, cgClickText, {ceMouseDown, ceDropDown}},
      {csDropDownList, cgDblClickText, {ceMouseUp, ceCloseUp}},
      {csDropDownList, cgButtonTwice, {ceMouseUp, ceCloseUp}},
      {csDropDownList, cgPickItem, {ceCloseUp, ceClick, ceSelect, ceChange}},
      {csDropDownList, cgClickAway, {ceCloseUp}},
  };
  std::vector<TComboCase> Out;
  for (const TRow& R : Rows)
    for (TComboEvent E : R.Events)
      for (TFreeWhat F : {fwControl, fwFormDelete, fwFormRelease}) Out.push_back({R.Style, R.Gesture, E, F});
  return Out;
}

std::string ComboCaseName(const ::testing::TestParamInfo<TComboCase>& I) {
  // Example: DropDownList_PickItem_Select_FreesCombo. The table holds two styles, so testing for
  // csDropDown is enough to name both.
  static const char* Frees[] = {"FreesCombo", "DeletesForm", "ReleasesForm"};
  return std::string(I.param.Style == csDropDown ? "DropDown_" : "DropDownList_") + GestureName(I.param.Gesture) +
         "_" + ComboEventName(I.param.Event) + "_" + Frees[I.param.Free];
}

class ComboMouseFreesTest : public TFreesFixture<TComboCase> {};

// The same four steps as the test above, with a gesture of up to two clicks. A handler can already
// fire in the first click, so the second must not depend on the box being alive.
TEST_P(ComboMouseFreesTest, HandlerFreesTheComboOrItsForm) {
  const TComboCase& C = GetParam();
  const std::string Name = ComboCaseName(::testing::TestParamInfo<TComboCase>(C, 0));
  auto* Form = new TForm(Application);
  Form->SetBounds(100, 100, 400, 300);
  auto* Combo = new TComboBox(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(20, 20, 160, 24);
  Combo->SetStyle(C.Style);
  for (const char* T : {"alpha", "beta", "gamma"}) Combo->GetItems()->Add(T);
  // Starts on "alpha", so that picking the last item moves the index from 0 to 2 and OnChange has
  // a change to report.
  Combo->SetItemIndex(0);
  Form->Show();
  Application->ProcessMessages();

  TComponentWatch FormWatch(Form), ComboWatch(Combo);
  int Fired = 0;
  auto Free = [&] {
    // The count goes up before anything is freed. It is a local of the test, so it outlives the
    // box and the form.
    if (++Fired > 1) return;
    switch (C.Free) {
      case fwControl: delete Combo; break;
      case fwFormDelete: delete Form; break;
      case fwFormRelease: Form->Release(); break;
    }
  };
  // The part is used only for the cePart events, which the table lists for csDropDown alone.
  TControl* Part = Combo->GetEditPart();
  // Two handler shapes cover the twelve events: the press and release events take button and
  // position, the others just the sender.
  auto Mouse = [&](TObject*, TMouseButton, TShiftState, int, int) { Free(); };
  auto Notify = [&](TObject*) { Free(); };
  switch (C.Event) {
    case ceMouseDown: Combo->OnMouseDown = Mouse; break;
    case ceMouseUp: Combo->OnMouseUp = Mouse; break;
    case ceClick: Combo->OnClick = Notify; break;
    case ceDblClick: Combo->OnDblClick = Notify; break;
    case ceDropDown: Combo->OnDropDown = Notify; break;
    case ceCloseUp: Combo->OnCloseUp = Notify; break;
    case ceSelect: Combo->OnSelect = Notify; break;
    case ceChange: Combo->OnChange = Notify; break;
    case cePartMouseDown: Part->OnMouseDown = Mouse; break;
    case cePartMouseUp: Part->OnMouseUp = Mouse; break;
    case cePartClick: Part->OnClick = Notify; break;
    case cePartDblClick: Part->OnDblClick = Notify; break;
  }

  // Both points are worked out before the first click, so aiming a later click reads nothing from
  // a box that may be gone. For the box of 160 by 24 they are client points (20, 12) and (152,
  // 12).
  const TPoint Text = Combo->ClientToScreen({20, Combo->GetHeight() / 2});
  const TPoint Arrow = Combo->ClientToScreen({Combo->GetWidth() - 8, Combo->GetHeight() / 2});
  // Both watches count, since deleting the form takes the box with it, and the box can go while
  // the form stays.
  auto Alive = [&] { return !FormWatch.Gone() && !ComboWatch.Gone(); };
  switch (C.Gesture) {
    case cgClickText: Click(mbLeft, Text); break;
    case cgDblClickText:
      Click(mbLeft, Text);
      Click(mbLeft, Text);
      break;
    case cgClickButton: Click(mbLeft, Arrow); break;
    case cgButtonTwice:
    case cgPickItem:
    case cgClickAway:
      Click(mbLeft, Arrow);
      // Processing messages here lets a released form go now, so that the check below sees it.
      Application->ProcessMessages();
      // The first click may already have fired the event: with ButtonTwice and MouseUp, letting go
      // of the arrow frees the box, and there is no list left to close.
      if (!Alive()) break;
      // Stops the test body when the list did not open, as the second click would then mean
      // something else.
      ASSERT_TRUE(Combo->GetDroppedDown()) << Name;
      if (C.Gesture == cgButtonTwice) {
        Click(mbLeft, Arrow);
      } else if (C.Gesture == cgPickItem) {
        const int H = Combo->GetItemHeight();
        // The list hangs below the box, so the point skips the box and two items and goes half
        // into the third. With a box of 24 and items of 16, y is 24 + 32 + 8 = 64, the middle of
        // "gamma".
        Click(mbLeft, Combo->ClientToScreen({20, Combo->GetHeight() + 2 * H + H / 2}));
      } else {
        // The box spans x 20 to 180, so x 300 lies to the right of both the box and the list below
        // it.
        Click(mbLeft, Form->ClientToScreen(TPoint{300, 250}));
      }
      break;
  }
  Application->ProcessMessages();

  EXPECT_GE(Fired, 1) << Name << ": the handler was not fired";
  EXPECT_TRUE(C.Free == fwControl ? ComboWatch.Gone() : FormWatch.Gone()) << Name;
  if (!FormWatch.Gone()) {
    // The box may be read only while its own watch says it is there, even though the form is.
    if (!ComboWatch.Gone()) {
      EXPECT_FALSE(Combo->GetDroppedDown()) << Name;
    }
    delete Form;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ComboMouseFreesTest, ::testing::ValuesIn(ComboCases()), ComboCaseName);

}  // namespace

// A menu item that runs an action: the action's OnExecute frees the item, or the form that owns
// the menu, the item and the action. The form's menu bar by Alt, Down and Return, and a popup menu
// by Down and Return, or by a click on the item.
namespace {

// Keys and mouse reach the item by different code, and so do the menu bar and the popup menu, so
// each road is a case of its own.
enum TMenuRoad { mrBarKeys, mrPopupKeys, mrPopupClick };

struct TMenuCase {
  TMenuRoad Road;
  TFreeWhat Free;
};

// Example: PopupClick_FreesItem. Both arrays follow the order of their enums.
std::string MenuCaseName(const ::testing::TestParamInfo<TMenuCase>& I) {
  static const char* Roads[] = {"BarKeys", "PopupKeys", "PopupClick"};
  static const char* Frees[] = {"FreesItem", "DeletesForm", "ReleasesForm"};
  return std::string(Roads[I.param.Road]) + "_" + Frees[I.param.Free];
}

// Three roads times three ways of freeing make nine cases.
std::vector<TMenuCase> MenuCases() {
  std::vector<TMenuCase> Out;
  for (TMenuRoad R : {mrBarKeys, mrPopupKeys, mrPopupClick})
    for (TFreeWhat F : {fwControl, fwFormDelete, fwFormRelease}) Out.push_back({R, F});
  return Out;
}

class MenuActionFreesTest : public TFreesFixture<TMenuCase> {};

// The freeing happens deep inside a menu's handling: on return, the menu may have lost the chosen
// item, or itself along with the form.
TEST_P(MenuActionFreesTest, ActionFreesTheItemOrItsForm) {
  const TMenuCase& C = GetParam();
  const std::string Name = MenuCaseName(::testing::TestParamInfo<TMenuCase>(C, 0));
  auto* Form = new TForm(Application);
  Form->SetBounds(100, 100, 400, 300);
  // The form owns the item and the action alike, so deleting the item leaves the action whose
  // OnExecute is running.
  auto* Item = new TMenuItem(Form);
  Item->SetCaption("&Run");
  auto* A = new TAction(Form);
  // The item gets no click handler of its own. Choosing it runs the linked action.
  Item->SetAction(A);
  TPopupMenu* Popup = nullptr;
  if (C.Road == mrBarKeys) {
    auto* Bar = new TMainMenu(Form);
    auto* File = new TMenuItem(Form);
    // The bar needs a submenu to open, so the item goes one level down, below "File".
    File->SetCaption("&File");
    File->Add(Item);
    Bar->GetItems()->Add(File);
    Form->SetMenu(Bar);
  } else {
    Popup = new TPopupMenu(Form);
    Popup->GetItems()->Add(Item);
  }
  Form->Show();
  Application->ProcessMessages();
  TComponentWatch FormWatch(Form), ItemWatch(Item);
  int Fired = 0;
  A->OnExecute = [&](TObject*) {
    // Guards against a second delete, as in the tests above. The count still shows a repeated run
    // to the strict check at the end.
    if (++Fired > 1) return;
    switch (C.Free) {
      case fwControl: delete Item; break;
      case fwFormDelete: delete Form; break;
      case fwFormRelease: Form->Release(); break;
    }
  };
  switch (C.Road) {
    case mrBarKeys:
      Form->SetFocus();
      Application->ProcessMessages();
      // Alt enters the menu bar, Down opens "File" and Return runs the item. Messages are
      // processed after each key so that the menu is ready for the next one. After Return the form
      // may be gone, and the loop touches only Application.
      for (Word K : {VK_MENU, VK_DOWN, VK_RETURN}) {
        Key(K);
        Application->ProcessMessages();
      }
      break;
    case mrPopupKeys:
      // Popup does not return until the menu is closed, so the keys have to come from this
      // handler, set before the call.
      MenuIdleHandler = [] {
        // Cleared first so that the keys are sent once. The assignment may destroy the running
        // closure, so nothing after it may read a capture.
        MenuIdleHandler = nullptr;
        Key(VK_DOWN);
        Key(VK_RETURN);
      };
      Popup->Popup(150, 160);
      break;
    case mrPopupClick:
      MenuIdleHandler = [Popup] {
        MenuIdleHandler = nullptr;
        // The click needs the menu's place on the screen, which is known only now that its window
        // is open.
        HWND W = GetMenuPopupWindow(1);
        TRect R;
        GetWindowRect(W, &R);
        // A little inside the corner, on the first and only item: a window at (150, 160) is
        // clicked at (170, 168).
        Click(mbLeft, {R.Left + 20, R.Top + 8});
      };
      Popup->Popup(150, 160);
      break;
  }
  // If the menu closed without calling the handler, it would otherwise stay set and act on the
  // menu of a later test.
  MenuIdleHandler = nullptr;
  Application->ProcessMessages();
  // One choice must run the action exactly once, hence the strict count here.
  EXPECT_EQ(Fired, 1) << Name;
  // With fwControl the item alone must go, and the form is then deleted below.
  EXPECT_TRUE(C.Free == fwControl ? ItemWatch.Gone() : FormWatch.Gone()) << Name;
  if (!FormWatch.Gone()) delete Form;
}

INSTANTIATE_TEST_SUITE_P(Table, MenuActionFreesTest, ::testing::ValuesIn(MenuCases()), MenuCaseName);

}  // namespace
