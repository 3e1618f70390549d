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

#include "controls/AdvGlowButton.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/windows/Windows.h"

namespace {

enum TEvent {
  evClick,          // a left click
  evDblClick,       // two left clicks
  evMouseDown,
  evMouseUp,
  evContextPopup,   // a right click
  evMouseWheel,
  evKeyDown,        // a key while focused
  evKeyUp,
  evKeyPress,
  evFormPreview,    // the form's OnKeyDown with KeyPreview, for a key the control has
  evEnter,          // Tab from the other control onto this one
  evExit,           // Tab from this control to the other one
  evExitFreesNext,  // Tab from this control: its OnExit frees the control taking the focus
};

const char* EventName(TEvent E) {
  static const char* Names[] = {"Click",   "DblClick", "MouseDown",   "MouseUp", "ContextPopup",
                                "MouseWheel", "KeyDown", "KeyUp",     "KeyPress", "FormPreview",
                                "Enter",   "Exit",     "ExitFreesNext"};
  return Names[E];
}

enum TFreeWhat { fwControl, fwFormDelete, fwFormRelease };

struct TKind {
  const char* Name;
  std::function<TControl*(TForm*)> Make;
  std::vector<TEvent> Events;
};

template <class T>
TControl* Place(TForm* F, T* C, int W = 80, int H = 24) {
  C->SetParent(F);
  C->SetBounds(20, 60, W, H);
  return C;
}

const std::vector<TKind>& Kinds() {
  static const std::vector<TEvent> Mouse{evClick, evDblClick, evMouseDown, evMouseUp, evContextPopup};
  static const std::vector<TEvent> All{evClick,    evDblClick, evMouseDown,   evMouseUp, evContextPopup,
                                       evMouseWheel, evKeyDown, evKeyUp,       evKeyPress, evFormPreview,
                                       evEnter,    evExit,     evExitFreesNext};
  // The list scrolls by the wheel itself.
  static const std::vector<TEvent> ListEvents = [] {
    std::vector<TEvent> E = All;
    E.erase(std::find(E.begin(), E.end(), evMouseWheel));
    return E;
  }();
  static const std::vector<TKind> K{
      {"Button", [](TForm* F) { auto* B = new TButton(F); B->SetCaption("Go"); return Place(F, B); }, All},
      {"CheckBox", [](TForm* F) { auto* B = new TCheckBox(F); B->SetCaption("Tick"); return Place(F, B); }, All},
      {"Edit", [](TForm* F) { auto* E = new TEdit(F); E->SetText("text"); return Place(F, E, 120); }, All},
      {"ListBox",
       [](TForm* F) {
         auto* L = new TListBox(F);
         for (const char* S : {"one", "two", "three"}) L->GetItems()->Add(S);
         return Place(F, L, 120, 80);
       },
       ListEvents},
      {"Memo", [](TForm* F) { auto* M = new TMemo(F); M->SetText("one\ntwo"); return Place(F, M, 120, 60); }, All},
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
      {"SpeedButton", [](TForm* F) { auto* B = new TSpeedButton(F); B->SetCaption("S"); return Place(F, B); }, Mouse},
      {"GlowButton",
       [](TForm* F) {
         auto* B = new TAdvGlowButton(F);
         B->SetCaption("Glow");
         return Place(F, B);
       },
       All},
  };
  return K;
}

struct TCase {
  const TKind* Kind;
  TEvent Event;
  TFreeWhat Free;
};

std::vector<TCase> Cases() {
  std::vector<TCase> Out;
  for (const TKind& K : Kinds())
    for (TEvent E : K.Events)
      for (TFreeWhat F : {fwControl, fwFormDelete, fwFormRelease}) Out.push_back({&K, E, F});
  return Out;
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& I) {
  static const char* Frees[] = {"FreesControl", "DeletesForm", "ReleasesForm"};
  return std::string(I.param.Kind->Name) + "_" + EventName(I.param.Event) + "_" + Frees[I.param.Free];
}

TPoint Center(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }

void Click(TMouseButton B, TPoint P) {
  InputMouseMove(P);
  InputMouseDown(B, P);
  InputMouseUp(B, P);
}
void Key(Word K) {
  InputKeyDown(K);
  InputKeyUp(K);
}

// Freed memory is filled at once, so a read of a freed control goes wrong in the plain build too.
template <class TParam>
class TFreesFixture : public ::testing::TestWithParam<TParam> {
 protected:
  void SetUp() override {
    mallopt(M_PERTURB, 165);
    ResetApplication();
    UseTestClock(true);
  }
  void TearDown() override {
    ResetApplication();
    mallopt(M_PERTURB, 0);
  }
};

class EventFreesTest : public TFreesFixture<TCase> {};

TEST_P(EventFreesTest, HandlerFreesWhatItWasFiredFor) {
  const TCase& C = GetParam();
  auto* Form = new TForm(Application);
  Form->SetBounds(100, 100, 400, 300);
  // The other control: the focus comes from it and goes to it.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(20, 10, 120, 24);
  Other->SetTabOrder(0);
  TControl* Ctl = C.Kind->Make(Form);
  if (auto* W = dynamic_cast<TWinControl*>(Ctl)) {
    W->SetTabStop(true);
    W->SetTabOrder(1);
  }
  Form->Show();
  Application->ProcessMessages();

  TComponentWatch FormWatch(Form), CtlWatch(Ctl), OtherWatch(Other);
  int Fired = 0;
  auto Free = [&](TControl* What) {
    ++Fired;
    if (Fired > 1) return;
    switch (C.Free) {
      case fwControl: delete What; break;
      case fwFormDelete: delete Form; break;
      case fwFormRelease: Form->Release(); break;
    }
  };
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
      Form->OnKeyDown = [&](TObject*, Word&, TShiftState) { Free(Ctl); };
      break;
    case evEnter: Win->OnEnter = [&](TObject*) { Free(Ctl); }; break;
    case evExit: Win->OnExit = [&](TObject*) { Free(Ctl); }; break;
    case evExitFreesNext: Win->OnExit = [&](TObject*) { Free(Other); }; break;
  }

  switch (C.Event) {
    case evClick:
    case evMouseDown:
    case evMouseUp: Click(mbLeft, Center(Ctl)); break;
    case evDblClick:
      Click(mbLeft, Center(Ctl));
      if (!CtlWatch.Gone() && !FormWatch.Gone()) Click(mbLeft, Center(Ctl));
      break;
    case evContextPopup: Click(mbRight, Center(Ctl)); break;
    case evMouseWheel:
      // The wheel goes to the focused control.
      Win->SetFocus();
      Application->ProcessMessages();
      InputMouseMove(Center(Ctl));
      InputMouseWheel(Center(Ctl), -120);
      break;
    case evKeyDown:
    case evKeyUp:
    case evKeyPress:
    case evFormPreview:
      Win->SetFocus();
      Application->ProcessMessages();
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
  }
  Application->ProcessMessages();

  const std::string Name = CaseName(::testing::TestParamInfo<TCase>(C, 0));
  EXPECT_GE(Fired, 1) << Name << ": the handler was not fired";
  switch (C.Free) {
    case fwControl:
      EXPECT_TRUE(C.Event == evExitFreesNext ? OtherWatch.Gone() : CtlWatch.Gone()) << Name;
      break;
    case fwFormDelete:
    case fwFormRelease: EXPECT_TRUE(FormWatch.Gone()) << Name; break;
  }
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
const char* GestureName(TComboGesture G) {
  static const char* Names[] = {"ClickText", "DblClickText", "ClickButton", "ButtonTwice", "PickItem", "ClickAway"};
  return Names[G];
}

enum TComboEvent {
  ceMouseDown, ceMouseUp, ceClick, ceDblClick, ceDropDown, ceCloseUp, ceSelect, ceChange,
  // The same events of the edit part.
  cePartMouseDown, cePartMouseUp, cePartClick, cePartDblClick,
};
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
  struct TRow {
    TComboBoxStyle Style;
    TComboGesture Gesture;
    std::vector<TComboEvent> Events;
  };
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
  static const char* Frees[] = {"FreesCombo", "DeletesForm", "ReleasesForm"};
  return std::string(I.param.Style == csDropDown ? "DropDown_" : "DropDownList_") + GestureName(I.param.Gesture) +
         "_" + ComboEventName(I.param.Event) + "_" + Frees[I.param.Free];
}

class ComboMouseFreesTest : public TFreesFixture<TComboCase> {};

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
  Combo->SetItemIndex(0);
  Form->Show();
  Application->ProcessMessages();

  TComponentWatch FormWatch(Form), ComboWatch(Combo);
  int Fired = 0;
  auto Free = [&] {
    if (++Fired > 1) return;
    switch (C.Free) {
      case fwControl: delete Combo; break;
      case fwFormDelete: delete Form; break;
      case fwFormRelease: Form->Release(); break;
    }
  };
  TControl* Part = Combo->GetEditPart();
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

  const TPoint Text = Combo->ClientToScreen({20, Combo->GetHeight() / 2});
  const TPoint Arrow = Combo->ClientToScreen({Combo->GetWidth() - 8, Combo->GetHeight() / 2});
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
      Application->ProcessMessages();
      if (!Alive()) break;
      ASSERT_TRUE(Combo->GetDroppedDown()) << Name;
      if (C.Gesture == cgButtonTwice) {
        Click(mbLeft, Arrow);
      } else if (C.Gesture == cgPickItem) {
        const int H = Combo->GetItemHeight();
        Click(mbLeft, Combo->ClientToScreen({20, Combo->GetHeight() + 2 * H + H / 2}));
      } else {
        Click(mbLeft, Form->ClientToScreen(TPoint{300, 250}));
      }
      break;
  }
  Application->ProcessMessages();

  EXPECT_GE(Fired, 1) << Name << ": the handler was not fired";
  EXPECT_TRUE(C.Free == fwControl ? ComboWatch.Gone() : FormWatch.Gone()) << Name;
  if (!FormWatch.Gone()) {
    if (!ComboWatch.Gone()) {
      EXPECT_FALSE(Combo->GetDroppedDown()) << Name;
    }
    delete Form;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ComboMouseFreesTest, ::testing::ValuesIn(ComboCases()), ComboCaseName);

}  // namespace
