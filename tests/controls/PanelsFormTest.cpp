// The main window's panels in the olive preset, rendered headless for a person to look at.
#include <gtest/gtest.h>

#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

// Builds the main window's panel tree by hand, checks a few colours, texts and heights, and saves
// two PNGs, before and after one panel collapses. AdvPanel6 fills the form and holds the tree
// panel at the left, the status panel at the bottom and a plain panel for the rest, which stacks
// the description over the values. Styler1 serves the two panels with a visible caption, Styler2
// the others. The controls are set up between BeginLoading and EndLoading, then shown, and
// messages and paints are run before each picture is saved.
TEST(PanelsForm, MainWindowPanelsInTheOlivePresetRenderToPNG) {
  ResetApplication();
  UseTestClock(true);
  auto* F = new TForm(Application);
  F->BeginLoading();
  F->SetCaption("Quenlow");
  F->SetBounds(100, 60, 792, 566);
  F->SetClientSize(792, 566);
  // Equal to 0x8CC0B1, the colour the tool button gets below: red 177, green 192, blue 140.
  F->SetColor(9224369);

  // Stylers come first, as the form stores them: the preset, then the stored values.
  auto* Styler1 = new TAdvPanelStyler(F);
  Styler1->SetStyle(psOffice2003Olive);
  TAdvPanelSettings* S1 = Styler1->GetSettings();
  S1->GetCaption()->GetFont()->SetStyle({fsBold});
  S1->GetCaption()->SetIndent(10);
  S1->GetCaption()->SetMinMaxButton(true);
  S1->GetCaption()->SetMinMaxButtonColor(clBlack);
  S1->SetIndent(10);
  S1->SetTopIndent(4);
  auto* Styler2 = new TAdvPanelStyler(F);
  Styler2->SetStyle(psOffice2003Olive);
  Styler2->GetSettings()->SetTextVAlign(tvaCenter);

  // Size is the width for alLeft and the height for alTop and alBottom; alClient ignores it, so
  // those calls pass 0. Another alignment would need its own branch here.
  auto Panel = [&](TWinControl* Parent, TAlign Align, int Size, TAdvPanelStyler* Styler) {
    auto* P = new TAdvPanel(F);
    P->SetParent(Parent);
    P->SetAlign(Align);
    if (Align == alLeft) P->SetWidth(Size);
    if (Align == alTop || Align == alBottom) P->SetHeight(Size);
    P->SetStyler(Styler);
    return P;
  };
  TAdvPanel* AdvPanel6 = Panel(F, alClient, 0, Styler2);
  TAdvPanel* AdvPanel1 = Panel(AdvPanel6, alLeft, 213, Styler2);
  auto* Tree = new TTreeView(F);
  Tree->SetParent(AdvPanel1);
  Tree->SetAlign(alClient);
  TTreeNode* Root = Tree->GetItems()->Add(nullptr, "project");
  for (const char* N : {"options", "connection1", "connection2", "structure", "data", "reports", "emails"})
    Tree->GetItems()->AddChild(Root, N);
  // Comes after the children are added, since a node without any has nothing to open.
  Root->Expand(false);
  auto* Right = new TPanel(F);
  Right->SetParent(AdvPanel6);
  Right->SetAlign(alClient);
  Right->SetBevelOuter(bvNone);
  TAdvPanel* AdvPanel4 = Panel(AdvPanel6, alBottom, 179, Styler1);
  AdvPanel4->GetCaption()->SetVisible(true);
  AdvPanel4->GetCaption()->SetText("Project Status");
  AdvPanel4->GetCaption()->SetTopIndent(2);
  TAdvPanel* AdvPanel5 = Panel(AdvPanel4, alClient, 0, Styler2);
  AdvPanel5->OnPaint = [](TObject*, TCanvas* C, TRect) {
    // A stand-in for the status diagram: one box where a button of it would be.
    C->GetBrush()->SetColor(clWhite);
    C->GetPen()->SetColor(clGray);
    C->Rectangle(176, 8, 216, 48);
  };
  TAdvPanel* AdvPanel3 = Panel(Right, alTop, 89, Styler1);
  AdvPanel3->GetCaption()->SetVisible(true);
  AdvPanel3->GetCaption()->SetText("Element Description");
  AdvPanel3->GetCaption()->SetTopIndent(2);
  AdvPanel3->GetCaption()->SetMinMaxCaption(true);
  AdvPanel3->SetText("Select an element of the project tree to see its description.<br>"
                     "<b>Connections</b> name the two databases to compare.");
  TAdvPanel* AdvPanel2 = Panel(Right, alClient, 0, Styler2);
  AdvPanel2->SetText("Values of the selected element");
  auto* Btn = new TAdvToolButton(F);
  Btn->SetParent(AdvPanel2);
  Btn->SetBounds(70, 10, 81, 22);
  Btn->SetCaption("Add Item");
  Btn->SetRounded(true);
  Btn->SetFlat(true);
  // One colour for the normal, hot, down and checked face keeps it the same in each state; only
  // the resting border, black, differs.
  Btn->SetColor(0x8CC0B1);
  Btn->SetColorHot(0x8CC0B1);
  Btn->SetColorDown(0x8CC0B1);
  Btn->SetColorChecked(0x8CC0B1);
  Btn->SetBorderHotColor(0x8CC0B1);
  Btn->SetBorderDownColor(0x8CC0B1);
  Btn->SetBorderColor(clBlack);
  F->EndLoading();
  F->Show();
  Application->ProcessMessages();
  UpdateAllWindows();

  // The olive look reached the panels; the caption bars keep their own texts.
  EXPECT_EQ(AdvPanel3->GetColor(), static_cast<TColor>(0xCFF0EA));
  EXPECT_EQ(AdvPanel3->GetCaption()->GetColor(), static_cast<TColor>(13037543));
  EXPECT_EQ(AdvPanel3->GetCaption()->GetColorTo(), static_cast<TColor>(9747893));
  // The test sets this flag on Styler1 alone, so finding it here shows that the styler's caption
  // settings reached the panel.
  EXPECT_TRUE(AdvPanel3->GetCaption()->GetMinMaxButton());
  EXPECT_EQ(AdvPanel4->GetCaption()->GetText(), "Project Status");
  EXPECT_EQ(AdvPanel4->GetHeight(), 179);
  EXPECT_EQ(AdvPanel3->GetHeight(), 89);
  ASSERT_TRUE(SaveWindowToPNG(F->GetHandle(), OutputPath("panels-olive.png")));

  // Collapsing the description panel from the View menu leaves its caption bar.
  AdvPanel3->SetCollaps(true);
  // Read before messages are pumped, so the collapse must change the height at once: from 89 to
  // 18.
  EXPECT_EQ(AdvPanel3->GetHeight(), 18);
  Application->ProcessMessages();
  UpdateAllWindows();
  ASSERT_TRUE(SaveWindowToPNG(F->GetHandle(), OutputPath("panels-olive-collapsed.png")));
  ResetApplication();
}

}  // namespace
