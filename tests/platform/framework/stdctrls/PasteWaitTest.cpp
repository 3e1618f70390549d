// A paste of another program's copy waits for that program without holding up the window: the
// edits paste when its answer comes, and a paste whose answer never comes (or comes for a copy
// since replaced, or for an edit since freed) changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Clipbrd.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/stdctrls/StdTestSupport.h"

namespace {

// Another program holding the clipboard: it answers each read when the test says. A copy of the
// program's own takes the clipboard from it.
class TSlowOwner {
 public:
  TSlowOwner() {
    SetClipboardHooks({[this](const TClipboardData&) { Ours_ = true; },
                       [this](std::function<void(bool, TClipboardData)> Done) {
                         if (Ours_) return false;
                         Asked_.push_back(std::move(Done));
                         return true;
                       }});
  }
  ~TSlowOwner() { SetClipboardHooks({}); }
  // Answers the reads asked so far, and lets the loop run the pastes that waited.
  void Answer(bool Answered, const std::string& Text) {
    std::vector<std::function<void(bool, TClipboardData)>> Asked;
    Asked.swap(Asked_);
    for (auto& Done : Asked) Done(Answered, Answered ? TClipboardData{{CF_TEXT, Text}} : TClipboardData{});
    AdvanceTestClock(20);
    Application->ProcessMessages();
  }
  size_t Asked() const { return Asked_.size(); }

 private:
  std::vector<std::function<void(bool, TClipboardData)>> Asked_;
  bool Ours_ = false;
};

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

// What the other program does once the paste was asked for.
struct TAnswerCase {
  const char* Name;
  bool Pastes;
  std::function<void(TSlowOwner&, TWinControl*&)> Then;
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
      else EXPECT_EQ(E->GetText(), "keep");
      delete E;
    }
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
