/*
 * Builds one form with controls in several states, shows it and saves it as a picture. Most of the
 * result is for a person to judge, but two pixels are checked by the test itself, read from the
 * window's device context after everything has been painted. The drop-down list and the calendar
 * are then opened by keyboard and saved as pictures of their own. The steps depend on order: the
 * form is shown before focus is given, messages are pumped before keys are sent, and windows are
 * updated before they are saved.
 */
#include <gtest/gtest.h>

#include "platform/framework/Buttons.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Mask.h"
#include "platform/framework/stdctrls/StdTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The same control is passed to the constructor and set as parent, and the caller gets a plain
// pointer that the test never deletes. The bounds are relative to the parent's client area.
template <typename T>
T* Put(TWinControl* Parent, int X, int Y, int W, int H) {
  auto* C = new T(Parent);
  C->SetParent(Parent);
  C->SetBounds(X, Y, W, H);
  return C;
}

// Every standard control in a few states on one form, saved for a person to look at.
TEST_F(StdCtrlsTest, GalleryOfControls) {
  // The controls below reach to x = 645 (530 + 115) and y = 440 (350 + 90), so one placed further
  // out needs a larger form to appear in the picture.
  Form->SetBounds(50, 50, 660, 470);
  Form->SetColor(clBtnFace);
  Form->SetCaption("Standard controls");
  TWinControl* F = Form;

  Put<TLabel>(F, 10, 10, 100, 15)->SetCaption("&Name:");
  auto* E1 = Put<TEdit>(F, 80, 8, 150, 21);
  E1->SetText("Plain text élan Ærø");
  auto* E2 = Put<TEdit>(F, 240, 8, 120, 21);
  E2->SetPasswordChar('*');
  E2->SetText("secret");
  auto* E3 = Put<TEdit>(F, 370, 8, 120, 21);
  E3->SetText("Disabled");
  E3->SetEnabled(false);
  auto* E4 = Put<TEdit>(F, 500, 8, 140, 21);
  E4->SetText("Right aligned");
  E4->SetAlignment(taRightJustify);

  auto* Mask = Put<TMaskEdit>(F, 80, 36, 150, 21);
  Mask->SetEditMask("(000) 000-0000;1;_");
  // Six digits against a mask with ten digit places, so the field is shown only partly filled.
  Mask->SetText("555123");
  auto* Focus = Put<TEdit>(F, 240, 36, 250, 21);
  Focus->SetText("Focused, with a selection");

  auto* Memo = Put<TMemo>(F, 10, 66, 220, 90);
  Memo->SetScrollBars(ssVertical);
  Memo->SetText("A memo wraps long lines at word boundaries so that nothing is cut off.\r\nSecond paragraph.\r\n"
                "Third\r\nFourth\r\nFifth\r\nSixth\r\nSeventh");

  auto* Combo1 = Put<TComboBox>(F, 240, 66, 150, 21);
  for (const char* S : {"Apple", "Banana", "Cherry"}) Combo1->GetItems()->Add(S);
  // Indexes count from zero, so 1 selects "Banana".
  Combo1->SetItemIndex(1);
  auto* Combo2 = Put<TComboBox>(F, 400, 66, 150, 21);
  Combo2->SetStyle(csDropDownList);
  for (const char* S : {"First", "Second", "Third"}) Combo2->GetItems()->Add(S);
  Combo2->SetItemIndex(0);
  auto* Combo3 = Put<TComboBox>(F, 560, 66, 85, 21);
  Combo3->SetEnabled(false);

  auto* List = Put<TListBox>(F, 240, 96, 150, 60);
  for (const char* S : {"One", "Two", "Three", "Four", "Five", "Six"}) List->GetItems()->Add(S);
  List->SetItemIndex(1);

  auto* C1 = Put<TCheckBox>(F, 400, 96, 120, 17);
  C1->SetCaption("Unchecked");
  auto* C2 = Put<TCheckBox>(F, 400, 116, 120, 17);
  C2->SetCaption("Checked");
  C2->SetChecked(true);
  auto* C3 = Put<TCheckBox>(F, 400, 136, 120, 17);
  C3->SetAllowGrayed(true);
  C3->SetState(cbGrayed);
  C3->SetCaption("Grayed");
  auto* C4 = Put<TCheckBox>(F, 525, 96, 120, 17);
  C4->SetCaption("Disabled");
  C4->SetChecked(true);
  C4->SetEnabled(false);
  auto* R1 = Put<TRadioButton>(F, 525, 116, 120, 17);
  R1->SetCaption("Radio on");
  R1->SetChecked(true);
  auto* R2 = Put<TRadioButton>(F, 525, 136, 120, 17);
  R2->SetCaption("Radio off");

  auto* B1 = Put<TButton>(F, 10, 170, 75, 25);
  B1->SetCaption("OK");
  // The frame check further down reads this button's top edge, so it depends on this state and on
  // the focus being in an edit rather than on another button.
  B1->SetDefault(true);
  auto* B2 = Put<TButton>(F, 95, 170, 75, 25);
  B2->SetCaption("&Cancel");
  auto* B3 = Put<TButton>(F, 180, 170, 75, 25);
  B3->SetCaption("Disabled");
  B3->SetEnabled(false);

  // Two 16 by 16 pictures side by side. The gray square is the green one moved 16 pixels right: 3
  // + 16 = 19 and 13 + 16 = 29. Right and bottom edges are not filled, so each square is 10 by 10.
  TBitmap Glyph(32, 16);
  Glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  Glyph.GetCanvas()->FillRect(Rect(0, 0, 32, 16));
  Glyph.GetCanvas()->GetBrush()->SetColor(clGreen);
  Glyph.GetCanvas()->FillRect(Rect(3, 3, 13, 13));
  Glyph.GetCanvas()->GetBrush()->SetColor(clGray);
  Glyph.GetCanvas()->FillRect(Rect(19, 3, 29, 13));
  auto* S1 = Put<TSpeedButton>(F, 270, 170, 25, 25);
  S1->SetGlyph(&Glyph);
  auto* S2 = Put<TSpeedButton>(F, 300, 170, 25, 25);
  S2->SetGlyph(&Glyph);
  // The group index comes before the down state, because a speed button outside a group does not
  // stay down.
  S2->SetGroupIndex(1);
  S2->SetDown(true);
  auto* S3 = Put<TSpeedButton>(F, 330, 170, 80, 25);
  S3->SetFlat(true);
  S3->SetCaption("Flat");
  S3->SetGlyph(&Glyph);
  auto* S4 = Put<TSpeedButton>(F, 415, 170, 80, 25);
  S4->SetCaption("Off");
  S4->SetGlyph(&Glyph);
  S4->SetEnabled(false);

  auto* P1 = Put<TPanel>(F, 10, 210, 200, 50);
  P1->SetCaption("Raised panel");
  auto* P2 = Put<TPanel>(F, 220, 210, 200, 50);
  P2->SetCaption("Lowered, inner raised, left");
  P2->SetBevelOuter(bvLowered);
  P2->SetBevelInner(bvRaised);
  P2->SetBevelWidth(2);
  P2->SetAlignment(taLeftJustify);
  auto* P3 = Put<TPanel>(F, 430, 210, 210, 50);
  P3->SetBorderStyle(bsSingle);
  P3->SetBevelOuter(bvNone);
  P3->SetCaption("Single border");
  Put<TBevel>(F, 10, 270, 200, 40);
  auto* Bv = Put<TBevel>(F, 220, 288, 200, 4);
  Bv->SetShape(bsTopLine);
  auto* L2 = Put<TLabel>(F, 430, 275, 200, 15);
  L2->SetCaption("A disabled label");
  L2->SetEnabled(false);
  auto* L3 = Put<TLabel>(F, 430, 295, 200, 15);
  L3->SetCaption("Label with a colour");
  L3->SetColor(clYellow);

  auto* SB1 = Put<TScrollBar>(F, 10, 320, 200, 17);
  SB1->SetParams(30, 0, 100);
  SB1->SetPageSize(20);
  auto* SB2 = Put<TScrollBar>(F, 220, 320, 17, 100);
  SB2->SetKind(sbVertical);
  // The bounds are given again because changing the kind can swap width and height, which would
  // turn 17 by 100 into 100 by 17.
  SB2->SetBounds(220, 320, 17, 100);
  SB2->SetPosition(70);

  auto* D1 = Put<TDateTimePicker>(F, 250, 320, 150, 21);
  // A date-time counts days, with the time as a fraction, so adding the two parts joins them:
  // 14:05:09 is 50709 of 86400 seconds, about 0.587 of a day.
  D1->SetDateTime(EncodeDate(2024, 6, 15) + EncodeTime(14, 5, 9, 0));
  D1->SetFormat("dd/MM/yyyy");
  auto* D2 = Put<TDateTimePicker>(F, 410, 320, 110, 21);
  D2->SetKind(dtkTime);
  D2->SetDateMode(dmUpDown);
  D2->SetDateTime(EncodeDate(2024, 6, 15) + EncodeTime(14, 5, 9, 0));
  auto* D3 = Put<TDateTimePicker>(F, 530, 320, 115, 21);
  D3->SetShowCheckbox(true);
  D3->SetChecked(false);
  D3->SetDateTime(EncodeDate(2024, 6, 15));
  D3->SetFormat("yyyy-MM-dd");

  auto* Simple = Put<TComboBox>(F, 10, 350, 200, 90);
  Simple->SetStyle(csSimple);
  // Repeated after the style change so that the control ends up 90 pixels high, with room for its
  // list, whatever the new style did to the height.
  Simple->SetBounds(10, 350, 200, 90);
  for (const char* S : {"Simple", "combo", "box"}) Simple->GetItems()->Add(S);
  Simple->SetItemIndex(1);

  ShowForm();
  Focus->SetFocus();
  Pump();
  // Set after the focus has settled, since gaining focus can itself change an edit's selection.
  // Counting from zero, 9 is the "w" of "with", so six characters select "with a".
  Focus->SetSelStart(9);
  Focus->SetSelLength(6);
  UpdateAllWindows();
  std::string Path = OutputPath("controls-gallery.png");
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), Path));

  // Pixels a fault would change: the default button's dark frame, the selection colour.
  HDC DC = GetWindowDC(Form->GetHandle());
  // The window DC starts at the corner of the whole window, frame included, while this point is in
  // client coordinates. DX and DY are the client area's offset inside the window and must be
  // added. The pixel read lies 10 to the right along the button's top edge.
  TPoint BP = B1->ClientToParent({0, 0}, Form);
  TRect FR;
  GetWindowRect(Form->GetHandle(), &FR);
  TPoint Org = Form->ClientToScreen({0, 0});
  int DX = Org.X - FR.Left, DY = Org.Y - FR.Top;
  EXPECT_EQ(ColorToRGB(DC->GetPixels(BP.X + DX + 10, BP.Y + DY)), ColorToRGB(clWindowFrame));
  // Character 10 lies inside the selected range 9 to 14. Its point is converted to screen
  // coordinates, so subtracting the window's corner is enough and DX and DY are not added again.
  TPoint SelP = Focus->PosFromChar(10);
  TPoint SP = Focus->ClientToScreen(SelP);
  EXPECT_EQ(ColorToRGB(DC->GetPixels(SP.X - FR.Left, SP.Y - FR.Top + 1)), ColorToRGB(clHighlight));
  ReleaseDC(Form->GetHandle(), DC);

  // The open list and calendar are windows of their own.
  Combo2->SetFocus();
  Pump();
  // The key goes to the focused control, hence the focus change and the pump before it.
  Key(VK_F4);
  UpdateAllWindows();
  ASSERT_NE(Combo2->GetListHandle(), nullptr);
  EXPECT_TRUE(SaveWindowToPNG(Combo2->GetListHandle(), OutputPath("controls-combo-list.png")));
  // Closes the list before the focus moves on to the date picker.
  Key(VK_ESCAPE);
  D1->SetFocus();
  Pump();
  Key(VK_F4);
  UpdateAllWindows();
  for (HWND H : GetTopLevelWindows()) {
    // The calendar is looked up by its window class among the top-level windows, and the
    // visibility test passes over one that exists but is not open.
    if (GetWindowClassName(H) == "TMonthCalendarPopup" && IsWindowVisible(H)) {
      EXPECT_TRUE(SaveWindowToPNG(H, OutputPath("controls-calendar.png")));
    }
  }
  Key(VK_ESCAPE);
}

}  // namespace
