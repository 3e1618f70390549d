/*
 * Lays out three rows of grid editor controls, drop-down combos, spin edits and button edits, each
 * under a caption naming its state, and saves the form as a PNG. Local lambdas create and place a
 * control and, for combos and spin edits, return it so that its state can be changed afterwards.
 * The look is compared with nothing: the checks are that the PNG was saved and that the held spin
 * button stepped its edit once. The form must be shown before anything is focused or pressed, and
 * the button is released only after the picture.
 */
#include <gtest/gtest.h>

#include "grid/ASGEdit.h"
#include "grid/asgcombo.h"
#include "grid/asgspin.h"
#include "grid/editors/EditorTestSupport.h"
#include "support/TestSupport.h"

namespace {

class PictureTest : public EditorTest {};

// The editor controls in a few states, saved for a person to look at.
TEST_F(PictureTest, EditorControlsInSeveralStates) {
  Form->SetBounds(100, 100, 560, 200);
  Form->SetCaption("Editors");
  auto Label = [&](int X, int Y, const std::string& S) {
    auto* L = new TLabel(Form);
    L->SetParent(Form);
    L->SetLeft(X);
    L->SetTop(Y);
    L->SetCaption(S);
  };
  auto Combo = [&](int X, const std::string& Text) {
    auto* C = new TASGComboBox(Form);
    C->SetParent(Form);
    C->SetStyle(csDropDownList);
    C->SetBounds(X, 24, 120, 21);
    C->GetItems()->Add(Text);
    C->SetItemIndex(0);
    return C;
  };
  Label(10, 6, "flat");
  Combo(10, "Normal");
  Label(140, 6, "hot border");
  TASGComboBox* Hot = Combo(140, "Focused");
  Hot->SetFocusBorder(true);
  Label(270, 6, "etched");
  Combo(270, "Etched")->SetEtched(true);
  Label(400, 6, "disabled");
  TASGComboBox* Off = Combo(400, "Disabled");
  Off->SetColor(clYellow);
  Off->SetEnabled(false);

  // The kind goes in before the text, because a change of kind rewrites the text.
  auto Spin = [&](int X, TAsgSpinType Kind, const std::string& Text) {
    auto* S = new TAsgSpinEdit(Form);
    S->SetParent(Form);
    S->SetBounds(X, 76, 120, 21);
    S->SetSpinType(Kind);
    S->SetText(Text);
    return S;
  };
  Label(10, 58, "integer");
  Spin(10, sptNormal, "42");
  Label(140, 58, "float, right");
  TAsgSpinEdit* F = Spin(140, sptFloat, "3.14");
  F->SetEditAlign(eaRight);
  Label(270, 58, "date");
  Spin(270, sptDate, "12/31/2007");
  Label(400, 58, "time, horizontal");
  TAsgSpinEdit* T = Spin(400, sptTime, "10:30:00 AM");
  T->SetDirection(spHorizontal);

  Label(10, 110, "edit with button");
  auto* EB = new TAsgEditBtn(Form);
  EB->SetParent(Form);
  EB->SetBounds(10, 128, 120, 21);
  EB->SetButtonCaption("...");
  EB->SetText("C:/data");
  Label(140, 110, "unit edit");
  auto* U = new TAsgUnitEditBtn(Form);
  U->SetParent(Form);
  U->SetBounds(140, 128, 120, 21);
  U->GetUnits()->Add("cm");
  U->GetUnits()->Add("km");
  U->SetUnitID("km");
  U->SetText("12");
  U->SetButtonCaption("...");
  Label(270, 110, "flat button");
  auto* FB = new TAsgEditBtn(Form);
  FB->SetParent(Form);
  FB->SetBounds(270, 128, 120, 21);
  FB->GetButton()->SetFlat(true);
  FB->SetButtonCaption("...");
  Label(400, 110, "spin up held");
  TAsgSpinEdit* Held = Spin(400, sptNormal, "7");
  // Spin places its edits in the second row, so this one is moved down to the third.
  Held->SetTop(128);

  ShowForm();
  Hot->SetFocus();
  Pump();
  // Held down on the spin button: the press stays while the picture is taken.
  TAdvTimerSpeedButton* Up = Held->GetButton()->GetUpButton();
  Press(Up, 5, 3);
  // Pressing the spin button gave its edit the focus, so the combo takes it back while the mouse
  // button is still down.
  Hot->SetFocus();  // the hot border of a focused combo
  Pump();
  UpdateAllWindows();
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("grid-editors.png")));
  // The release over the button is the click that steps 7 to 8; the test clock was not advanced,
  // so no repeat adds to it.
  InputMouseUp(mbLeft, Screen(Up, 5, 3));
  Pump();
  EXPECT_EQ(Held->GetText(), "8");
}

}  // namespace
