// A paste of another program's copy waits for that program without holding up the window: the
// edits paste when its answer comes, and a paste whose answer never comes (or comes for a copy
// since replaced, for an edit since freed, or for an edit the user has left or changed since)
// changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Clipbrd.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/stdctrls/StdTestSupport.h"
#include "support/SlowClipboardOwner.h"

namespace {

struct TPasteRoad {
  const char* Name;
  std::function<TWinControl*(TForm*)> Make;
};

const std::vector<TPasteRoad>& PasteRoads() {
  static const std::vector<TPasteRoad> R = {
      {"an edit", [](TForm* F) { return new TEdit(F); }},
      {"a memo", [](TForm* F) { return new TMemo(F); }},
      {"a masked edit", [](TForm* F) { return new TMaskEdit(F); }},
      {"a combo box",
       [](TForm* F) {
         auto* C = new TComboBox(F);
         C->SetStyle(csDropDown);
         return C;
       }},
      {"a rich edit", [](TForm* F) { return new TRichEdit(F); }},
  };
  return R;
}

// What the other program, the user or the program do once the paste was asked for, and the text
// the edit shows after it unless it pastes.
struct TAnswerCase {
  const char* Name;
  bool Pastes;
  std::function<void(TSlowOwner&, TWinControl*&)> Then;
  const char* Stays = "keep";
};

class PasteWaitTest : public StdCtrlsTest {};

TEST_F(PasteWaitTest, APasteWaitsForTheOtherProgramAndOnlyItsAnswerChangesTheText) {
  const TAnswerCase Cases[] = {
      {"it answers later", true, [](TSlowOwner& O, TWinControl*&) { O.Answer(true, "pasted"); }},
      {"it never answers", false,
       [](TSlowOwner& O, TWinControl*&) {
         O.Answer(false, "");
         // A copy made afterwards does not bring the paste back.
         ClipboardOwnerChanged();
         O.Answer(true, "later copy");
       }},
      {"another copy replaces it before it answers", false,
       [](TSlowOwner& O, TWinControl*&) {
         ClipboardOwnerChanged();
         O.Answer(true, "replaced");
       }},
      {"the edit is freed before it answers", false,
       [](TSlowOwner& O, TWinControl*& E) {
         delete E;
         E = nullptr;
         O.Answer(true, "pasted");
       }},
      {"the user moves on to another edit and types there before it answers", false,
       [](TSlowOwner& O, TWinControl*& E) {
         auto* Next = new TEdit(E->GetOwner());
         Next->SetParent(E->GetParent());
         Next->SetBounds(10, 80, 100, 22);
         Next->SetFocus();
         Pump();
         InputText("typed");
         Pump();
         O.Answer(true, "pasted");
         EXPECT_EQ(Next->GetText(), "typed");
         EXPECT_TRUE(Next->Focused());
         delete Next;
       }},
      {"the program gives the edit another text before it answers", false,
       [](TSlowOwner& O, TWinControl*& E) {
         E->SetText("other");
         O.Answer(true, "pasted");
       },
       "other"},
      {"the user selects another part before it answers", false,
       [](TSlowOwner& O, TWinControl*& E) {
         if (dynamic_cast<TCustomComboBox*>(E)) E->Perform(CB_SETEDITSEL, 0, MakeLParam(1, 3));
         else E->Perform(EM_SETSEL, 1, 3);
         O.Answer(true, "pasted");
       }},
  };
  ShowForm();
  for (const TPasteRoad& Road : PasteRoads())
    for (const TAnswerCase& C : Cases) {
      SCOPED_TRACE(std::string(Road.Name) + ": " + C.Name);
      TSlowOwner Owner;
      TWinControl* E = Road.Make(Form);
      E->SetParent(Form);
      E->SetBounds(10, 10, 200, 60);
      E->SetText("keep");
      E->SetFocus();
      Pump();
      KeyWith('V', false, true);
      EXPECT_EQ(E->GetText(), "keep") << "nothing is pasted before the other program answers";
      EXPECT_GE(Owner.Asked(), 1u);
      C.Then(Owner, E);
      if (!E) continue;
      if (C.Pastes) EXPECT_NE(E->GetText().find("pasted"), std::string::npos) << E->GetText();
      else EXPECT_EQ(E->GetText(), C.Stays);
      delete E;
    }
}

// Another program taking the clipboard is only noted: nothing is read of it until a paste, or a
// question whether one is possible, which reads the formats alone. A paste reads the content once
// however often it is asked for meanwhile.
TEST_F(PasteWaitTest, AnOwnerChangeReadsNothingAndAPasteReadsOnce) {
  ShowForm();
  TSlowOwner Owner;
  for (int I = 0; I < 1000; ++I) ClipboardOwnerChanged();
  EXPECT_EQ(Owner.Asked(), 0u);
  EXPECT_EQ(Owner.FormatsAsked(), 0);
  EXPECT_FALSE(Clipboard()->GetReading());
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Owner.FormatsAsked(), 1);
  Owner.Answer(true, "");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Owner.FormatsAsked(), 1);
  EXPECT_EQ(Owner.Asked(), 0u);
  auto* E = new TEdit(Form);
  E->SetParent(Form);
  E->SetFocus();
  Pump();
  KeyWith('V', false, true);
  KeyWith('V', false, true);
  EXPECT_EQ(Owner.Asked(), 1u);
  Owner.Answer(true, "pasted");
  EXPECT_EQ(E->GetText(), "pasted");
}

// The program's own copy pastes at once; the other program is not asked.
TEST_F(PasteWaitTest, TheProgramsOwnCopyPastesAtOnce) {
  ShowForm();
  TSlowOwner Owner;
  Owner.Answer(true, "");
  Clipboard()->SetAsText("own");
  auto* E = new TEdit(Form);
  E->SetParent(Form);
  E->SetFocus();
  Pump();
  KeyWith('V', false, true);
  EXPECT_EQ(E->GetText(), "own");
  EXPECT_EQ(Owner.Asked(), 0u);
}

}  // namespace
