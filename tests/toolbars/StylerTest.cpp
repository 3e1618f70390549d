/*
 * Checks what a toolbar styler starts with, which integer code each of its setters sends to the
 * registered controls, how it forgets freed controls and menu stylers, and what Assign copies. The
 * fixture registers one recorder with the styler; codes pile up there until Take() hands them over
 * and empties the record, so an expectation covers just what ran since the Take() before it.
 * Registered entries and the menu styler are plain references to objects the styler does not own,
 * which is why several tests delete them while the styler lives on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/AdvMenuStylers.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/CodeRecorder.h"

namespace {

// Windowed but not a custom control: registered, never told.
class TPlainRecorder : public TWinControl, public IToolBarStylerClient {
 public:
  explicit TPlainRecorder(TComponent* AOwner) : TWinControl(AOwner) {}
  void StylerChanged(Integer Code) override { Codes.push_back(Code); }
  std::vector<Integer> Codes;
};

// Form belongs to Application, and Styler and Rec belong to Form, so the test bodies delete none
// of them as cleanup. A test that does delete Rec must not call Take() afterwards, since Take()
// reads through that pointer.
class ToolBarStylerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Styler = new TCustomAdvToolBarStyler(Form);
    Rec = new TCodeRecorder(Form);
    // Rec is already registered when a test body starts, so an AddControl(Rec) in a test makes a
    // second entry.
    Styler->AddControl(Rec);
  }
  void TearDown() override { ResetApplication(); }
  // Copies the record before clearing it, so a second call in a row returns an empty list.
  std::vector<Integer> Take() {
    auto C = Rec->Codes;
    Rec->Codes.clear();
    return C;
  }
  TForm* Form = nullptr;
  TCustomAdvToolBarStyler* Styler = nullptr;
  TCodeRecorder* Rec = nullptr;
};

using Codes = std::vector<Integer>;

TEST_F(ToolBarStylerTest, DefaultsOfAPlainStyler) {
  EXPECT_EQ(Styler->GetAppearanceStyle(), 0);
  for (TGradientBackground* G : {Styler->GetColor(), Styler->GetDockColor()}) {
    EXPECT_EQ(G->GetColor(), clWhite);
    EXPECT_EQ(G->GetColorTo(), clBtnFace);
    EXPECT_EQ(G->GetSteps(), 64);
    EXPECT_EQ(G->GetDirection(), AdvToolBar::gdHorizontal);
  }
  EXPECT_EQ(Styler->GetColorHot()->GetColor(), clNone);
  EXPECT_EQ(Styler->GetColorHot()->GetColorTo(), clNone);
  EXPECT_EQ(Styler->GetBorderColor(), clNone);
  EXPECT_EQ(Styler->GetBorderColorHot(), clNone);
  EXPECT_EQ(Styler->GetFloatingWindowBorderWidth(), 2);
  EXPECT_EQ(Styler->GetFloatingWindowBorderColor(), TColor(0x6D6D6D));
  EXPECT_EQ(Styler->GetRightHandleColor(), TColor(0x9E9E9E));
  EXPECT_EQ(Styler->GetRightHandleColorDown(), TColor(0x76C1FF));
  EXPECT_EQ(Styler->GetRightHandleColorDownTo(), TColor(0x2DA0FF));
  EXPECT_EQ(Styler->GetDragGripStyle(), dsDots);
  EXPECT_EQ(Styler->GetBackGroundDisplay(), AdvToolBar::bdTile);
  EXPECT_TRUE(Styler->GetBackGroundTransparent());
  EXPECT_TRUE(Styler->GetBackGround()->GetEmpty());
  EXPECT_TRUE(Styler->GetRoundedCorners());
  EXPECT_EQ(Styler->GetToolBarBevel(), bvNone);
  EXPECT_FALSE(Styler->GetShowToolBarBevel());
  EXPECT_EQ(Styler->GetFont()->GetName(), "Segoe UI");
  EXPECT_EQ(Styler->GetCaptionFont()->GetName(), "Segoe UI");
  // An ASSERT, because the next lines read through this pointer.
  ASSERT_NE(Styler->GetInternalMenuStyler(), nullptr);
  EXPECT_EQ(Styler->GetInternalMenuStyler()->GetName(), "InternalMenuStyler");
  EXPECT_EQ(Styler->GetInternalMenuStyler()->GetOwner(), Styler);
  // With no menu styler set from outside, the internal one is the active one.
  EXPECT_EQ(Styler->GetActiveMenuStyler(), Styler->GetInternalMenuStyler());
  EXPECT_EQ(Styler->GetAdvMenuStyler(), nullptr);
}

// The cases run in order on one styler and build on each other. "RightHandleColor same" sends
// nothing only because the case before it already set clRed, and likewise for the display and the
// grip style, so a case must not be moved away from its partner.
TEST_F(ToolBarStylerTest, EachSetterSendsItsCode) {
  struct Case {
    const char* Name;
    std::function<void(TCustomAdvToolBarStyler*)> Set;
    // The full list of codes the call may send, in order; an empty list means the setter stays
    // silent, and an extra broadcast fails the case just as a missing one does.
    Codes Expected;
  };
  // Equal in value to the styler's font but a separate object. SetFont and SetCaptionFont
  // broadcast even so, unlike setters such as SetRightHandleColor, which stay silent when the
  // value does not change.
  TFont SameFont;
  SameFont.Assign(Styler->GetFont());
  TBitmap Pic(4, 4);
  const Case Cases[] = {
      {"BackGround", [&](auto* S) { S->SetBackGround(&Pic); }, {1}},
      {"BackGroundDisplay", [](auto* S) { S->SetBackGroundDisplay(AdvToolBar::bdStretch); }, {1}},
      {"BackGroundDisplay same", [](auto* S) { S->SetBackGroundDisplay(AdvToolBar::bdStretch); }, {}},
      {"BackGroundTransparent", [](auto* S) { S->SetBackGroundTransparent(false); }, {1}},
      {"Font equal to the current one", [&](auto* S) { S->SetFont(&SameFont); }, {1}},
      {"Color.Color", [](auto* S) { S->GetColor()->SetColor(clRed); }, {2}},
      {"DockColor.Steps same value", [](auto* S) { S->GetDockColor()->SetSteps(64); }, {2}},
      {"CaptionAppearance", [](auto* S) { S->GetCaptionAppearance()->SetCaptionColor(clRed); }, {2}},
      {"RightHandleImage", [&](auto* S) { S->SetRightHandleImage(&Pic); }, {2}},
      {"CaptionFont", [&](auto* S) { S->SetCaptionFont(&SameFont); }, {2}},
      {"RoundedCorners same", [](auto* S) { S->SetRoundedCorners(true); }, {2}},
      {"RightHandleColor", [](auto* S) { S->SetRightHandleColor(clRed); }, {2}},
      {"RightHandleColor same", [](auto* S) { S->SetRightHandleColor(clRed); }, {}},
      {"FloatingWindowBorderWidth", [](auto* S) { S->SetFloatingWindowBorderWidth(3); }, {2}},
      {"BorderColorHot", [](auto* S) { S->SetBorderColorHot(clRed); }, {2}},
      {"ToolBarBevel", [](auto* S) { S->SetToolBarBevel(bvRaised); }, {2}},
      {"ShowToolBarBevel", [](auto* S) { S->SetShowToolBarBevel(true); }, {2}},
      {"ContainerAppearance", [](auto* S) { S->GetContainerAppearance()->SetLine3D(false); }, {4}},
      {"DragGripStyle", [](auto* S) { S->SetDragGripStyle(dsNone); }, {5}},
      {"DragGripStyle same", [](auto* S) { S->SetDragGripStyle(dsNone); }, {}},
      {"AdvMenuStyler nil again", [](auto* S) { S->SetAdvMenuStyler(nullptr); }, {6}},
      {"GlowButtonAppearance", [](auto* S) { S->GetGlowButtonAppearance()->SetSystemFont(false); }, {7}},
      {"CompactGlowButtonAppearance", [](auto* S) { S->GetCompactGlowButtonAppearance()->SetSystemFont(false); }, {7}},
      {"TabAppearance", [](auto* S) { S->GetTabAppearance()->SetColor(clRed); }, {10}},
      {"PageAppearance", [](auto* S) { S->GetPageAppearance()->SetColor(clRed); }, {10}},
      {"GroupAppearance nested", [](auto* S) { S->GetGroupAppearance()->GetTabAppearance()->SetColor(clRed); }, {10}},
      {"PagerCaption", [](auto* S) { S->GetPagerCaption()->SetTextColor(clRed); }, {11}},
      {"QATAppearance", [](auto* S) { S->GetQATAppearance()->SetColor(clRed); }, {12}},
      // Not broadcast at all.
      {"ButtonAppearance.Color", [](auto* S) { S->GetButtonAppearance()->SetColor(clRed); }, {}},
      {"ColorHot.Color", [](auto* S) { S->GetColorHot()->SetColor(clRed); }, {}},
      {"DragGripImage", [&](auto* S) { S->SetDragGripImage(&Pic); }, {}},
      {"SystemFont", [](auto* S) { S->SetSystemFont(false); }, {}},
      {"AutoThemeAdapt", [](auto* S) { S->SetAutoThemeAdapt(true); }, {}},
      {"ButtonAppearance assigned", [](auto* S) {
         // B is gone once the lambda returns, so the styler may take its values but must not keep
         // its address. Handing over a whole appearance is as silent as changing its colour in
         // place.
         TButtonAppearance B;
         B.SetColor(clRed);
         S->SetButtonAppearance(&B);
       }, {}},
  };
  // Take() both reads and empties the record, so no code leaks from one case into the next.
  for (const Case& C : Cases) {
    C.Set(Styler);
    EXPECT_EQ(Take(), C.Expected) << C.Name;
  }
  EXPECT_EQ(Styler->GetButtonAppearance()->GetColor(), clRed);
  // A width of 4, the width of Pic, shows that the picture's content arrived.
  EXPECT_EQ(Styler->GetBackGround()->GetWidth(), 4);
  EXPECT_NE(Styler->GetBackGround(), &Pic);  // copied, never taken
}

// Switching the system font off leaves the names as they are; switching it on overwrites both with
// "Segoe UI". Neither that nor renaming a font in place reaches the controls, whereas SetFont
// sends 1.
TEST_F(ToolBarStylerTest, SystemFontSwitchesTheFontNames) {
  Styler->GetFont()->SetName("Arial");
  Styler->GetCaptionFont()->SetName("Arial");
  Styler->SetSystemFont(false);
  EXPECT_EQ(Styler->GetFont()->GetName(), "Arial");
  Styler->SetSystemFont(true);
  EXPECT_EQ(Styler->GetFont()->GetName(), "Segoe UI");
  EXPECT_EQ(Styler->GetCaptionFont()->GetName(), "Segoe UI");
  EXPECT_TRUE(Take().empty());
}

TEST_F(ToolBarStylerTest, RegistrationAndWhoIsTold) {
  Styler->AddControl(Rec);  // twice: told twice
  auto* Plain = new TPlainRecorder(Form);
  Styler->AddControl(Plain);
  // A null is kept as an entry of its own, as the count further down shows, so NotifyControls has
  // to step over it.
  Styler->AddControl(nullptr);
  Styler->NotifyControls(5);
  EXPECT_EQ(Take(), (Codes{5, 5}));
  EXPECT_TRUE(Plain->Codes.empty());

  // One call takes out one entry, not every entry of that control: two registrations less one
  // leave a single 2 in the record.
  Styler->RemoveControl(Rec);
  Styler->NotifyControls(2);
  EXPECT_EQ(Take(), (Codes{2}));
  Styler->RemoveControl(Rec);
  Styler->RemoveControl(Rec);  // never registered now: nothing
  Styler->NotifyControls(2);
  EXPECT_TRUE(Take().empty());
  // Four entries were made, Rec twice, Plain and the null. Two removals found Rec and the third
  // found nothing, so 4 - 2 = 2 remain.
  EXPECT_EQ(Styler->GetRegisteredControls().GetCount(), 2);
  try {
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    Styler->GetRegisteredControls().GetItems(2);
    FAIL() << "read past the end";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Index out of bounds in list read access");
  }
}

TEST_F(ToolBarStylerTest, FreedControlsLeaveTheList) {
  // Registered twice, then freed: no entry may stay behind.
  Styler->AddControl(Rec);
  delete Rec;
  // The fixture's pointer would otherwise dangle.
  Rec = nullptr;
  EXPECT_EQ(Styler->GetRegisteredControls().GetCount(), 0);
  // Walks an empty list; an entry left behind would make this call into the freed recorder.
  Styler->NotifyControls(2);

  // A control of another owner is removed as well.
  TComponent OtherOwner(nullptr);
  // Far is not owned by Form, so its removal cannot depend on the styler and the control sharing
  // an owner.
  auto* Far = new TCodeRecorder(&OtherOwner);
  Styler->AddControl(Far);
  Styler->NotifyControls(7);
  EXPECT_EQ(Far->Codes, Codes{7});
  delete Far;
  EXPECT_EQ(Styler->GetRegisteredControls().GetCount(), 0);
}

// The receiver changes the list from inside the broadcast that is walking it. NotifyControls
// therefore cannot rely on a count it read before the walk.
TEST_F(ToolBarStylerTest, AReceiverMayUnregisterWhileBeingTold) {
  class TLeaver : public TCustomControl, public IToolBarStylerClient {
   public:
    TLeaver(TComponent* AOwner, TCustomAdvToolBarStyler* S) : TCustomControl(AOwner), Styler(S) {}
    void StylerChanged(Integer) override { Styler->RemoveControl(this); }
    TCustomAdvToolBarStyler* Styler;
  };
  auto* L = new TLeaver(Form, Styler);
  // Rec is taken out and added again after L, so that the leaver stands first. When it goes, the
  // list drops from two entries to one and index 1 no longer exists. The test leaves open whether
  // Rec is told in that round.
  Styler->RemoveControl(Rec);
  Styler->AddControl(L);
  Styler->AddControl(Rec);
  Styler->NotifyControls(2);  // the list shrinks under the walk: no read past its end
  EXPECT_EQ(Styler->GetRegisteredControls().GetCount(), 1);
}

TEST_F(ToolBarStylerTest, MenuStylerReferenceAndItsRemoval) {
  auto* Menu = new TAdvMenuStyler(Form);
  Styler->SetAdvMenuStyler(Menu);
  EXPECT_EQ(Styler->GetActiveMenuStyler(), Menu);
  Styler->SetAdvMenuStyler(Menu);  // the same value still broadcasts
  // Deleting the menu styler clears the reference, falls back to the internal one and broadcasts
  // too. That is the third 6 below, after one from each SetAdvMenuStyler call.
  delete Menu;
  EXPECT_EQ(Styler->GetAdvMenuStyler(), nullptr);
  EXPECT_EQ(Styler->GetActiveMenuStyler(), Styler->GetInternalMenuStyler());
  EXPECT_EQ(Take(), (Codes{6, 6, 6}));

  // A menu styler of another owner is let go as well.
  TComponent OtherOwner(nullptr);
  auto* Far = new TAdvMenuStyler(&OtherOwner);
  Styler->SetAdvMenuStyler(Far);
  delete Far;
  EXPECT_EQ(Styler->GetAdvMenuStyler(), nullptr);
}

// Assign copies a chosen set of values, not the whole styler. The source differs from the defaults
// in every value set here, so a value that still shows its default afterwards was left out of the
// copy.
TEST_F(ToolBarStylerTest, AssignCopiesTheListedValues) {
  TCustomAdvToolBarStyler Src(nullptr);
  Src.GetColor()->SetColor(clRed);
  Src.GetDockColor()->SetSteps(16);
  Src.GetCaptionAppearance()->SetCaptionColor(clRed);
  Src.GetButtonAppearance()->SetColor(clRed);
  Src.SetDragGripStyle(dsNone);
  Src.SetFloatingWindowBorderWidth(5);
  Src.SetBackGroundDisplay(AdvToolBar::bdCenter);
  Src.GetFont()->SetName("Arial");
  Src.SetRightHandleColor(clRed);
  Src.SetBorderColor(clRed);
  Src.GetContainerAppearance()->SetLineColor(clRed);
  // Empties the record so that the codes checked below come from Assign alone.
  Take();
  Styler->Assign(&Src);
  EXPECT_EQ(Styler->GetColor()->GetColor(), clRed);
  EXPECT_EQ(Styler->GetDockColor()->GetSteps(), 16);
  EXPECT_EQ(Styler->GetCaptionAppearance()->GetCaptionColor(), clRed);
  EXPECT_EQ(Styler->GetButtonAppearance()->GetColor(), clRed);
  EXPECT_EQ(Styler->GetDragGripStyle(), dsNone);
  EXPECT_EQ(Styler->GetFloatingWindowBorderWidth(), 5);
  EXPECT_EQ(Styler->GetBackGroundDisplay(), AdvToolBar::bdCenter);
  EXPECT_EQ(Styler->GetFont()->GetName(), "Arial");
  // The right handle colour, the border colour and the container appearance are not copied, so
  // these three still show the target's defaults. Anyone adding a value to Assign has to change
  // these expectations with it.
  EXPECT_EQ(Styler->GetRightHandleColor(), TColor(0x9E9E9E));
  EXPECT_EQ(Styler->GetBorderColor(), clNone);
  EXPECT_EQ(Styler->GetContainerAppearance()->GetLineColor(), clBtnShadow);
  // Codes of the setters that ran: display 1, grip 5, border width 2.
  EXPECT_EQ(Take(), (Codes{1, 5, 2}));

  // A source that is not a styler is refused, with both class names in the message.
  TGradientBackground G;
  try {
    Styler->Assign(&G);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a TGradientBackground to a TCustomAdvToolBarStyler");
  }
}

TEST_F(ToolBarStylerTest, AssignCopiesTheSourceMenuLookIntoTheActiveMenuStyler) {
  TCustomAdvToolBarStyler Src(nullptr);
  auto* SrcMenu = new TAdvMenuStyler(Form);
  SrcMenu->GetSelectedItem()->SetBorderColor(clRed);
  Src.SetAdvMenuStyler(SrcMenu);
  // The source's active menu styler is SrcMenu and the target's is its internal one, so the look
  // goes from the first into the second.
  Styler->Assign(&Src);
  EXPECT_EQ(Styler->GetInternalMenuStyler()->GetSelectedItem()->GetBorderColor(), clRed);
  EXPECT_EQ(Styler->GetAdvMenuStyler(), nullptr);  // the reference itself is not copied
  Src.SetAdvMenuStyler(nullptr);

  // An office menu styler cannot be copied into a plain one: the error stops the copy there.
  auto* Office = new TAdvMenuOfficeStyler(Form);
  Src.SetAdvMenuStyler(Office);
  // Set so that a copied colour would show. The target stays clWhite because the menu look is
  // copied before the colours, so an Assign that throws there leaves the remaining values
  // untouched.
  Src.GetColor()->SetColor(clRed);
  EXPECT_THROW(Styler->Assign(&Src), EConvertError);
  EXPECT_EQ(Styler->GetColor()->GetColor(), clWhite);
  Src.SetAdvMenuStyler(nullptr);
}

}  // namespace
