/*
 * Pins down the appearance classes of the toolbars: the values they start with, which setters
 * raise OnChange, and what Assign copies, ignores or refuses. A ChangeCounter is hooked to an
 * object once its starting state is ready, so its count covers just the steps that follow. Several
 * expectations record uneven behaviour between classes, such as a setter that stores a value
 * silently beside one that reports it. Making the classes uniform would therefore break these
 * tests. The tests share the global SystemFacts, which decides the system font's face and has to
 * be put back after a change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/SystemFacts.h"
#include "toolbars/AdvToolBar.h"

namespace {

// Counts OnChange calls and checks the sender.
struct ChangeCounter {
  // The handler stored in the object captures this counter's address, so the counter has to stay
  // in place for as long as the object may fire. Hooking replaces any earlier handler but does not
  // reset Count.
  int Count = 0;
  TObject* Expected = nullptr;
  template <class T>
  void Hook(T* Obj) {
    Expected = Obj;
    Obj->OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Expected);
      ++Count;
    };
  }
};

// Each object is read straight after construction, with no setter called, so a failure points to a
// changed starting value. The Segoe UI expectations also rely on SystemFacts being in its reset
// state.
TEST(ToolBarAppearance, DefaultsOfEveryClass) {
  TGradientBackground G;
  EXPECT_EQ(G.GetColor(), clWhite);
  EXPECT_EQ(G.GetColorTo(), clBtnFace);
  EXPECT_EQ(G.GetDirection(), AdvToolBar::gdHorizontal);
  EXPECT_EQ(G.GetSteps(), 64);
  EXPECT_EQ(static_cast<int>(AdvToolBar::gdHorizontal), 0);  // the other modules order it the other way

  TButtonAppearance B;
  EXPECT_EQ(B.GetColor(), clNone);
  EXPECT_EQ(B.GetColorChecked(), TColor(0xD8D5D4));
  EXPECT_EQ(B.GetColorDown(), TColor(0xB59285));
  EXPECT_EQ(B.GetColorHot(), TColor(0xD2BDB6));
  // Colour numbers hold blue in the high byte and red in the low one: 0x6A240A is red 0x0A, green
  // 0x24, blue 0x6A, a dark blue.
  EXPECT_EQ(B.GetBorderHotColor(), TColor(0x6A240A));
  EXPECT_EQ(B.GetBorderCheckedColor(), TColor(0x6A240A));
  EXPECT_EQ(B.GetGradientDirection(), AdvToolBar::gdVertical);
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Segoe UI");
  EXPECT_TRUE(B.GetSystemFont());

  TContainerAppearance Ca;
  EXPECT_EQ(Ca.GetLineColor(), clBtnShadow);
  EXPECT_TRUE(Ca.GetLine3D());

  TCaptionAppearance Cp;
  EXPECT_EQ(Cp.GetCaptionColor(), clGray);
  EXPECT_EQ(Cp.GetCaptionTextColor(), clWhite);
  EXPECT_EQ(Cp.GetCaptionColorHot(), clNone);

  TVistaTextBackground V;
  EXPECT_EQ(V.GetBorderColor(), clGray);
  EXPECT_EQ(V.GetColorMirror(), clSilver);
  EXPECT_EQ(V.GetGradient(), ggVertical);
  EXPECT_EQ(V.GetTextColor(), clBlue);
  EXPECT_EQ(V.GetFont()->GetName(), "Segoe UI");
  EXPECT_EQ(V.GetFont()->GetSize(), 8);

  TQATAppearance Q;
  EXPECT_EQ(Q.GetFullSizeColor(), TColor(0xC59F81));
  EXPECT_EQ(Q.GetFullSizeColorTo(), TColor(0xE3B28D));
  EXPECT_EQ(Q.GetFullSizeBorderColor(), clBlack);
  EXPECT_EQ(Q.GetColorTo(), clSilver);

  TToolBarAppearance T;
  EXPECT_EQ(T.GetColor()->GetColor(), clWhite);
  // The toolbar's two gradients start differently: the normal one is white, while both ends of the
  // hot one are clNone.
  EXPECT_EQ(T.GetColorHot()->GetColor(), clNone);
  EXPECT_EQ(T.GetColorHot()->GetColorTo(), clNone);

  TTabAppearance Tab;
  EXPECT_EQ(Tab.ClassName(), "TTabAppearance");
  EXPECT_EQ(Tab.GetBorderColorHot(), clBlue);
  EXPECT_EQ(Tab.GetColorHot(), clYellow);
  EXPECT_EQ(Tab.GetTextColorDisabled(), clWhite);
  EXPECT_EQ(Tab.GetBackGround()->GetColorTo(), clBtnFace);
  EXPECT_EQ(Tab.GetFont()->GetSize(), 8);

  TGroupAppearance Gr;
  EXPECT_EQ(Gr.GetBorderColor(), TColor(0xA3B8AC));
  EXPECT_EQ(Gr.GetSteps(), 64);
  EXPECT_EQ(Gr.GetTextColor(), clBlue);
}

TEST(ToolBarAppearance, SystemFontFollowsTheSystemRule) {
  // Set before B is constructed, because the constructor already picks the face from this fact.
  SystemFacts.IsVistaOrLater = false;
  TButtonAppearance B;
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Tahoma");
  // Restored at once: the later switch back to the system font expects Segoe UI, and other tests
  // in the process read the same global.
  ResetSystemFacts();

  ChangeCounter C;
  C.Hook(&B);
  B.GetCaptionFont()->SetName("Arial");
  B.SetSystemFont(false);
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Arial");  // switching off leaves the face
  // Turning the flag from false to true picks the face anew and overwrites Arial.
  B.SetSystemFont(true);
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Segoe UI");
  B.GetCaptionFont()->SetName("Arial");
  B.SetSystemFont(true);  // unchanged flag: nothing happens
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Arial");
  // Neither the two real changes of the flag nor the direct font edits raised an event.
  EXPECT_EQ(C.Count, 0);
}

TEST(ToolBarAppearance, ChangeEventsOfTheSetterKinds) {
  // Gradient setters fire without comparing; the others only on a change.
  TGradientBackground G;
  ChangeCounter Cg;
  Cg.Hook(&G);
  // 64 and clWhite are already the current values, yet both calls count.
  G.SetSteps(64);
  G.SetColor(clWhite);
  EXPECT_EQ(Cg.Count, 2);

  TVistaBackground V;
  ChangeCounter Cv;
  Cv.Hook(&V);
  // The same call that fires on the gradient class is silent here, since 64 is the current value;
  // 16 then differs and fires once.
  V.SetSteps(64);
  EXPECT_EQ(Cv.Count, 0);
  V.SetSteps(16);
  EXPECT_EQ(Cv.Count, 1);

  TButtonAppearance B;
  ChangeCounter Cb;
  Cb.Hook(&B);
  // These three setters store their value without an event, although the values change; the
  // checked border colour below does report its change.
  B.SetBorderHotColor(clRed);
  B.SetBorderDownColor(clRed);
  B.SetGradientDirectionHot(AdvToolBar::gdHorizontal);
  EXPECT_EQ(B.GetBorderHotColor(), clRed);
  EXPECT_EQ(B.GetGradientDirectionHot(), AdvToolBar::gdHorizontal);
  EXPECT_EQ(Cb.Count, 0);
  B.SetBorderCheckedColor(clRed);
  EXPECT_EQ(Cb.Count, 1);
  TFont F;
  F.SetName("Arial");
  B.SetCaptionFont(&F);  // copied, then the event
  EXPECT_EQ(Cb.Count, 2);
  // A different pointer shows that the appearance keeps a font of its own, so the caller's F stays
  // with the caller.
  EXPECT_NE(B.GetCaptionFont(), &F);
  F.SetSize(20);  // font changes are not hooked
  B.GetCaptionFont()->SetSize(20);
  EXPECT_EQ(Cb.Count, 2);

  TCustomTabAppearance Tab;
  ChangeCounter Ct;
  Ct.Hook(&Tab);
  Tab.SetBorderColorHot(clRed);  // a plain field
  EXPECT_EQ(Ct.Count, 0);
  Tab.GetBackGround()->SetColor(clRed);  // the owned gradient reports through the tab
  EXPECT_EQ(Ct.Count, 1);

  TToolBarAppearance T;
  ChangeCounter Ctb;
  Ctb.Hook(&T);
  // Unlike the tab's background above, a change inside the toolbar's own gradient does not reach
  // the toolbar's OnChange.
  T.GetColor()->SetColor(clRed);  // not hooked
  EXPECT_EQ(Ctb.Count, 0);
  T.SetBorderColor(clRed);
  EXPECT_EQ(Ctb.Count, 1);

  TGroupAppearance Gr;
  ChangeCounter Cgr;
  Cgr.Hook(&Gr);
  Gr.GetCaptionAppearance()->SetCaptionColor(clRed);
  Gr.GetPageAppearance()->SetColor(clRed);
  Gr.GetTabAppearance()->SetColor(clRed);
  Gr.GetToolBarAppearance()->SetBorderColor(clRed);
  EXPECT_EQ(Cgr.Count, 4);  // the four nested appearances pass their changes on (sender: the group)
  // The group's own step count changes from 64 to 3 without an event, so the count stays at the
  // four nested changes.
  Gr.SetSteps(3);
  EXPECT_EQ(Cgr.Count, 4);
}

// Two halves: first a full copy between two button appearances, then sources of a foreign class or
// null, where the classes differ in whether they throw.
TEST(ToolBarAppearance, AssignCopiesWhatEachClassCopies) {
  // Button appearance: seventeen values, no event, font and state directions stay.
  TButtonAppearance A, B;
  // The colours are the distinct numbers 1 to 16, so a value copied into the wrong field shows up,
  // not just a missing one.
  A.SetColor(1);
  A.SetColorTo(2);
  A.SetColorHot(3);
  A.SetColorHotTo(4);
  A.SetColorDown(5);
  A.SetColorDownTo(6);
  A.SetColorChecked(7);
  A.SetColorCheckedTo(8);
  A.SetCaptionTextColor(9);
  A.SetCaptionTextColorHot(10);
  A.SetCaptionTextColorDown(11);
  A.SetCaptionTextColorChecked(12);
  A.SetGradientDirection(AdvToolBar::gdHorizontal);
  A.SetBorderColor(13);
  A.SetBorderHotColor(14);
  A.SetBorderDownColor(15);
  A.SetBorderCheckedColor(16);
  A.SetGradientDirectionHot(AdvToolBar::gdHorizontal);
  A.GetCaptionFont()->SetName("Arial");
  ChangeCounter Cb;
  Cb.Hook(&B);
  B.Assign(&A);
  EXPECT_EQ(Cb.Count, 0);
  const TColor Got[] = {B.GetColor(), B.GetColorTo(), B.GetColorHot(), B.GetColorHotTo(), B.GetColorDown(),
                        B.GetColorDownTo(), B.GetColorChecked(), B.GetColorCheckedTo(), B.GetCaptionTextColor(),
                        B.GetCaptionTextColorHot(), B.GetCaptionTextColorDown(), B.GetCaptionTextColorChecked(),
                        B.GetBorderColor(), B.GetBorderHotColor(), B.GetBorderDownColor(),
                        B.GetBorderCheckedColor()};
  for (int I = 0; I < 16; ++I) EXPECT_EQ(Got[I], I + 1) << I;
  EXPECT_EQ(B.GetGradientDirection(), AdvToolBar::gdHorizontal);
  // A was set to horizontal here and its font to Arial, so B's untouched defaults prove that
  // Assign skips both.
  EXPECT_EQ(B.GetGradientDirectionHot(), AdvToolBar::gdVertical);
  EXPECT_EQ(B.GetCaptionFont()->GetName(), "Segoe UI");

  // Foreign sources: the gradient and button appearances ignore them, the others refuse.
  TGradientBackground G;
  G.SetColor(clRed);
  G.Assign(&A);
  G.Assign(nullptr);
  EXPECT_EQ(G.GetColor(), clRed);
  B.Assign(&G);
  // Still the 1 copied from A earlier: the foreign source neither threw nor altered the target.
  EXPECT_EQ(B.GetColor(), 1);
  TContainerAppearance Ca;
  // A try block rather than EXPECT_THROW, because the message is compared too: it names the
  // source's class and then the target's. FAIL ends the test if nothing is thrown.
  try {
    Ca.Assign(&G);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a TGradientBackground to a TContainerAppearance");
  }
  try {
    // A null source is refused as well, and the message calls it "nil" in place of a class name.
    TVistaBackground().Assign(nullptr);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a nil to a TVistaBackground");
  }
  EXPECT_THROW(TCaptionAppearance().Assign(&G), EConvertError);
  EXPECT_THROW(TQATAppearance().Assign(&G), EConvertError);
  EXPECT_THROW(TToolBarAppearance().Assign(&G), EConvertError);
  EXPECT_THROW(TTabAppearance().Assign(&G), EConvertError);
  EXPECT_THROW(TGroupAppearance().Assign(&G), EConvertError);
}

// Each row fills S, hooks the counter to D alone and then assigns, so the number returned is the
// events raised by Assign itself. Expected is thus the number of copied values that go through a
// reporting setter; the other values arrive silently or not at all.
TEST(ToolBarAppearance, AssignFiresOnlyThroughTheListedSetters) {
  struct Case {
    const char* Name;
    std::function<int()> Run;  // events seen on the target
    int Expected;
  };
  const Case Cases[] = {
      {"caption: direct colours only", [] {
         TCaptionAppearance S, D;
         S.SetCaptionColor(clRed);
         S.SetCaptionBorderColor(clRed);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetCaptionColor(), clRed);
         return C.Count;
       }, 0},
      {"caption: hot-to and hot text through setters", [] {
         TCaptionAppearance S, D;
         S.SetCaptionColorHotTo(clRed);
         S.SetCaptionTextColorHot(clBlack);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         return C.Count;
       }, 2},
      {"container: both through setters", [] {
         TContainerAppearance S, D;
         // Both values differ from the defaults, clBtnShadow and true; with setters that fire only
         // on a change, equal values would raise no event and the count of 2 would be lost.
         S.SetLineColor(clRed);
         S.SetLine3D(false);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_FALSE(D.GetLine3D());
         return C.Count;
       }, 2},
      {"vista: gradient kinds through setters", [] {
         TVistaBackground S, D;
         // Two values are set but a single event is expected; the check on the steps shows that 5
         // arrives all the same.
         S.SetSteps(5);
         S.SetGradient(ggRadial);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetSteps(), 5);
         return C.Count;
       }, 1},
      {"vista text: text colour through its setter, font copied", [] {
         TVistaTextBackground S, D;
         S.SetTextColor(clRed);
         S.GetFont()->SetName("Arial");
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetFont()->GetName(), "Arial");
         return C.Count;
       }, 1},
      {"QAT: full-size-to through its setter, steps not copied", [] {
         TQATAppearance S, D;
         S.SetFullSizeColorTo(clRed);
         // Set to 3 only to show that it stays behind: D keeps its default of 64.
         S.SetSteps(3);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetSteps(), 64);
         return C.Count;
       }, 1},
      {"toolbar: no event", [] {
         TToolBarAppearance S, D;
         // The nested gradient and the hot border colour both reach D, yet the toolbar reports
         // neither.
         S.GetColor()->SetColor(clRed);
         S.SetBorderColorHot(clRed);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetColor()->GetColor(), clRed);
         EXPECT_EQ(D.GetBorderColorHot(), clRed);
         return C.Count;
       }, 0},
      {"tab: text colours through setters, background copied", [] {
         TTabAppearance S, D;
         S.SetTextColor(clRed);
         S.SetTextColorHot(clRed);
         S.SetColorSelected(clRed);
         // A direct change of the tab's background is reported through the tab, but copying it in
         // Assign adds nothing to the 2 events of the text colours.
         S.GetBackGround()->SetColor(clRed);
         S.SetSystemFont(false);
         ChangeCounter C;
         C.Hook(&D);
         D.Assign(&S);
         EXPECT_EQ(D.GetColorSelected(), clRed);
         EXPECT_EQ(D.GetBackGround()->GetColor(), clRed);
         // S has the flag off, so true here means that Assign leaves the target's own flag alone.
         EXPECT_TRUE(D.GetSystemFont());
         return C.Count;
       }, 2},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Run(), C.Expected) << C.Name;
}

// The nested caption, tab and page appearances are copied along with the group's own values, while
// the nested toolbar appearance is left out.
TEST(ToolBarAppearance, GroupAssignLeavesTheToolBarAppearance) {
  TGroupAppearance S, D;
  S.GetToolBarAppearance()->SetBorderColor(clRed);
  S.GetCaptionAppearance()->SetCaptionColor(clRed);
  S.GetTabAppearance()->SetColor(clRed);
  S.GetPageAppearance()->SetBorderColor(clRed);
  S.SetSteps(3);
  S.SetTextColor(clRed);
  S.SetGradient(ggRadial);
  D.Assign(&S);
  // clNone is the target's starting value; the source's red would appear here if Assign took the
  // toolbar appearance too.
  EXPECT_EQ(D.GetToolBarAppearance()->GetBorderColor(), clNone);
  EXPECT_EQ(D.GetCaptionAppearance()->GetCaptionColor(), clRed);
  EXPECT_EQ(D.GetTabAppearance()->GetColor(), clRed);
  EXPECT_EQ(D.GetPageAppearance()->GetBorderColor(), clRed);
  EXPECT_EQ(D.GetSteps(), 3);
  EXPECT_EQ(D.GetTextColor(), clRed);
  EXPECT_EQ(D.GetGradient(), ggRadial);
}

}  // namespace
