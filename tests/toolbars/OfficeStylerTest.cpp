/*
 * Drives TAdvToolBarOfficeStyler through its style presets and checks the colours it leaves in its
 * appearance objects, the codes it broadcasts and the fonts it refreshes. A recorder registered
 * with the styler collects the broadcast codes, so a test clears that list before the step it
 * wants to measure. Further tests cover form loading, assignment, theme detection and the parent
 * of the notifier window. The last test paints two presets into a bitmap and samples pixels, so
 * its coordinates depend on the layout in the paint helper.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/SystemFacts.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"
#include "platform/graphics/Themes.h"
#include "toolbars/AdvToolBarStylers.h"
#include "toolbars/CodeRecorder.h"

namespace {

// The fixture deletes none of these objects itself. Styler and recorder are created with Form as
// owner, and Form with Application as owner, so cleanup follows that chain.
class OfficeStylerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    ResetSystemFacts();
    Form = new TForm(Application);
    Styler = new TAdvToolBarOfficeStyler(Form);
    Rec = new TCodeRecorder(Form);
    // Registration comes after construction, so codes sent while the constructor applies its
    // colours cannot reach Rec. Tests can therefore expect Codes to start empty.
    Styler->AddControl(Rec);
  }
  void TearDown() override {
    // Some tests change the global SystemFacts. Resetting here works even after a failed ASSERT,
    // because googletest still runs TearDown when a test body returns early.
    ResetSystemFacts();
    ResetApplication();
  }
  TForm* Form = nullptr;
  TAdvToolBarOfficeStyler* Styler = nullptr;
  TCodeRecorder* Rec = nullptr;
};

// Key colours of every preset, each applied to a new styler (which holds Blue).
TEST_F(OfficeStylerTest, KeyColoursOfEveryPreset) {
  // Rows are filled by position, and nine TColor fields stand side by side. Two swapped colours
  // would still compile, so keep the field order and the table columns in step.
  struct Row {
    TToolBarStyle Style;
    TColor Color, ColorTo, Dock, DockTo, Hot, BorderHot, RightHandle, RightHandleTo, Floating;
    int FloatingWidth;
    TDragGripStyle Grip;
    TColor ButtonHot, Caption, CaptionText, Glow, GlowBorder, GlowChecked;
    int Appearance;
    bool Rounded;
  };
  // The system colours are compared as symbolic constants, not as resolved RGB values. The styler
  // must store clHighlight itself, so the expectation does not depend on the desktop's colours.
  const TColor N = clNone, H = clHighlight, F = clBtnFace;
  // Literals are in TColor order, blue-green-red: 0xFDEADA has red DA, green EA and blue FD. The
  // Appearance column does not follow row order and is not unique, since both XP rows expect 6.
  // bsCustom has no row because it brings no colours of its own.
  const Row Rows[] = {
      {bsOffice2003Blue, 0xFDEADA, 0xE4AE88, 0xF5BFA0, 0xFADAC4, 0xFFF1E6, 0xE0C7AD, 0xF1A675, 0x913500, 0x913500, 2, dsDots, 0xCCF4FF, H, clWhite, 0xEEDBC8, 0xE0B99B, clBlack, 0, true},
      {bsOffice2003Silver, 0xECE2E1, 0xB39698, 0xE6D8D8, 0xF7F3F3, 0xE6D8D8, 0xF7F3F3, 0xC8B2B3, 0x927476, 0x927476, 2, dsDots, 0xCCF4FF, H, clWhite, 0xEDD4C0, 0x927476, clBlack, 1, true},
      {bsOffice2003Olive, 0xCFF0EA, 0x8CC0B1, 0xAADADA, 0xE4F1F2, 0xCFF0EA, 0x8CC0B1, 0x8CC2B0, 0x6B7760, 0x6B7760, 2, dsDots, 0xCCF4FF, H, clWhite, 0xCFF0EA, 0x8CC0B1, clBlack, 2, true},
      {bsOffice2003Classic, clWhite, 0xC9D1D5, 0xD2BDB6, 0xD2BDB6, 0xF5F9FA, 0xD8D5D4, clGray, clGray, 0x828F92, 2, dsDots, 0xD2BDB6, clGray, clWhite, clWhite, clBlack, clBlack, 8, true},
      {bsOffice2007Luna, 0xEDD8C7, 0xF6E9D9, 0xEDD8C7, 0xFAF1E9, 0xFFF1E6, 0xE0C7AD, 0xDFD2C5, 0xE0C7AD, 0xE3B28D, 1, dsNone, 0xCCF4FF, 0xF2DAC2, 0xAA6A3E, 0xEEDBC8, 0xE0B99B, 0x45667B, 4, true},
      {bsOffice2007Obsidian, 0xC5BBB4, 0xECECE5, 0xCFC6C1, 0xC5BBB4, 0xF2F0EE, 0xB4B0AE, 0xCAC7C6, 0xB4B0AE, 0xB4B0AE, 1, dsNone, 0xCCF4FF, 0xB8B8B6, clWhite, 0xDFDED6, 0xC0BCB2, 0x45667B, 5, true},
      {bsWindowsXP, F, F, F, F, 0xEFD3C6, H, F, N, H, 2, dsSingleLine, 0xEFD3C6, H, clWhite, clWhite, 0xB9D8DC, clBlack, 6, false},
      {bsOfficeXP, F, F, F, F, 0xEFD3C6, H, F, N, H, 2, dsSingleLine, 0xEFD3C6, H, clWhite, clWhite, 0xB9D8DC, clBlack, 6, false},
      {bsWhidbeyStyle, 0xF5F9FA, 0xA8C0C0, 0xD7E5E5, 0xE7F2F3, 0xF5F9FA, 0xE0C7AD, 0xEBEEEF, 0x7E9898, 0x828F92, 2, dsDots, 0xEED2C1, 0x99A8AC, clWhite, clWhite, 0x99A8AC, clBlack, 7, true},
      {bsOffice2007Silver, 0xE7DCD5, 0xF4F4EE, 0xE5D7D7, 0xF7F3F3, 0xF4F0EE, 0x91908F, 0xC6B0B1, 0x947779, 0xC6B0B1, 1, dsNone, 0xCCF4FF, 0xEFE3DF, 0x595453, 0xF3F3F1, 0xCAC7C6, 0x45667B, 9, true},
  };
  for (const Row& R : Rows) {
    // A fresh styler per row keeps one preset's leftovers from hiding a value that the next one
    // fails to set. For the Blue row SetStyle changes nothing, as Blue is already current, so that
    // row really checks the constructor's result.
    auto* S = new TAdvToolBarOfficeStyler(Form);
    S->SetStyle(R.Style);
    // The expectations below run once per row from the same source lines, so the trace is what
    // tells which style failed.
    SCOPED_TRACE(testing::Message() << "style " << int(R.Style));
    EXPECT_EQ(S->GetStyle(), R.Style);
    EXPECT_EQ(S->GetColor()->GetColor(), R.Color);
    EXPECT_EQ(S->GetColor()->GetColorTo(), R.ColorTo);
    EXPECT_EQ(S->GetColor()->GetDirection(), AdvToolBar::gdVertical);
    EXPECT_EQ(S->GetDockColor()->GetColor(), R.Dock);
    EXPECT_EQ(S->GetDockColor()->GetColorTo(), R.DockTo);
    EXPECT_EQ(S->GetDockColor()->GetSteps(), 128);
    EXPECT_EQ(S->GetDockColor()->GetDirection(), AdvToolBar::gdHorizontal);
    EXPECT_EQ(S->GetColorHot()->GetColor(), R.Hot);
    EXPECT_EQ(S->GetBorderColorHot(), R.BorderHot);
    EXPECT_EQ(S->GetRightHandleColor(), R.RightHandle);
    EXPECT_EQ(S->GetRightHandleColorTo(), R.RightHandleTo);
    EXPECT_EQ(S->GetFloatingWindowBorderColor(), R.Floating);
    EXPECT_EQ(S->GetFloatingWindowBorderWidth(), R.FloatingWidth);
    EXPECT_EQ(S->GetDragGripStyle(), R.Grip);
    EXPECT_EQ(S->GetButtonAppearance()->GetColorHot(), R.ButtonHot);
    EXPECT_EQ(S->GetCaptionAppearance()->GetCaptionColor(), R.Caption);
    EXPECT_EQ(S->GetCaptionAppearance()->GetCaptionTextColor(), R.CaptionText);
    EXPECT_EQ(S->GetGlowButtonAppearance()->Color, R.Glow);
    EXPECT_EQ(S->GetGlowButtonAppearance()->BorderColor, R.GlowBorder);
    EXPECT_EQ(S->GetGlowButtonAppearance()->BorderColorChecked, R.GlowChecked);
    EXPECT_EQ(S->GetGlowButtonAppearance()->GradientHot, ggVertical);
    EXPECT_EQ(S->GetAppearanceStyle(), R.Appearance);
    EXPECT_EQ(S->GetRoundedCorners(), R.Rounded);
    EXPECT_EQ(S->GetShowToolBarBevel(), !R.Rounded);  // only the XP look shows a bevel
    // The compact glow button follows the full one, except in the two Office 2007 presets below.
    if (R.Style != bsOffice2007Luna && R.Style != bsOffice2007Silver) {
      EXPECT_EQ(S->GetCompactGlowButtonAppearance()->ColorHot, S->GetGlowButtonAppearance()->ColorHot);
      EXPECT_EQ(S->GetCompactGlowButtonAppearance()->Color, S->GetGlowButtonAppearance()->Color);
    }
  }
}

TEST_F(OfficeStylerTest, GlowHotDownCheckedAndCompactOverrides) {
  auto* S = new TAdvToolBarOfficeStyler(Form);
  // G is fetched once and read after later SetStyle calls, so the test also relies on presets
  // changing this object in place rather than replacing it.
  TGlowButtonAppearance* G = S->GetGlowButtonAppearance();
  EXPECT_EQ(G->ColorHot, TColor(0xEBFDFF));
  EXPECT_EQ(G->ColorMirrorDown, TColor(0x0E72F1));
  EXPECT_EQ(G->ColorMirrorCheckedTo, TColor(0x56B4FE));
  S->SetStyle(bsWindowsXP);
  EXPECT_EQ(G->ColorMirrorHotTo, TColor(0xEFD3C6));
  EXPECT_EQ(G->BorderColorDown, clHighlight);
  EXPECT_EQ(G->ColorCheckedTo, TColor(0xB9D8DC));
  S->SetStyle(bsOffice2007Luna);
  EXPECT_EQ(G->ColorHot, TColor(0xEBFDFF));
  EXPECT_EQ(S->GetCompactGlowButtonAppearance()->ColorHot, TColor(0xF7F7EF));
  EXPECT_EQ(S->GetCompactGlowButtonAppearance()->BorderColorChecked, TColor(0xB7A38E));
  // The Luna override is partial: the compact button gets its own hot colour, 0xF7F7EF against
  // 0xEBFDFF, but still shares the normal colour with the full button.
  EXPECT_EQ(S->GetCompactGlowButtonAppearance()->Color, G->Color);
  S->SetStyle(bsOffice2007Silver);
  EXPECT_EQ(S->GetCompactGlowButtonAppearance()->ColorMirrorDown, TColor(0xDEE4E4));
  EXPECT_EQ(S->GetCompactGlowButtonAppearance()->BorderColorDown, TColor(0x8A8A8A));
}

TEST_F(OfficeStylerTest, ANewStylerHoldsBlueOverWindowsXP) {
  EXPECT_EQ(Styler->GetStyle(), bsOffice2003Blue);
  EXPECT_EQ(Styler->GetAppearanceStyle(), 0);
  EXPECT_EQ(Styler->GetGlowButtonAppearance()->BorderColorChecked, clBlack);  // from the XP preset
  EXPECT_EQ(Styler->GetBorderColor(), clNone);
  EXPECT_EQ(Styler->GetButtonAppearance()->GetBorderHotColor(), clNavy);
  // The tab background takes the end colour of Blue's toolbar gradient, 0xE4AE88, which is ColorTo
  // in the preset table.
  EXPECT_EQ(Styler->GetTabAppearance()->GetBackGround()->GetColor(), TColor(0xE4AE88));
  EXPECT_EQ(Styler->GetQATAppearance()->GetBorderColor(), TColor(0x913500));
  EXPECT_EQ(Styler->GetGroupAppearance()->GetToolBarAppearance()->GetBorderColorHot(), TColor(0xC7C7C7));
  EXPECT_EQ(Styler->GetNotifierWindow()->GetParent(), Form);
}

TEST_F(OfficeStylerTest, StyleChangesAndTheirBroadcast) {
  Styler->SetStyle(bsOffice2003Blue);  // the current style: nothing
  EXPECT_TRUE(Rec->Codes.empty());

  // Custom: no colour changes, appearance style 8, one code 2.
  const TColor Before = Styler->GetColor()->GetColor();
  Styler->SetStyle(bsCustom);
  // Comparing the whole vector also catches a second broadcast, which a check of the last code
  // alone would miss.
  EXPECT_EQ(Rec->Codes, std::vector<Integer>{2});
  EXPECT_EQ(Styler->GetColor()->GetColor(), Before);
  EXPECT_EQ(Styler->GetAppearanceStyle(), 8);

  // A preset broadcasts along the way and ends with code 2.
  Rec->Codes.clear();
  Styler->SetStyle(bsWindowsXP);
  // This must be an ASSERT: back() on an empty vector is undefined, so the test has to stop here
  // if nothing was recorded.
  ASSERT_FALSE(Rec->Codes.empty());
  EXPECT_EQ(Rec->Codes.back(), 2);
  Rec->Codes.clear();
  // Both XP rows of the preset table are identical, so codes arriving here show that the setter
  // compares the style value and not the resulting colours.
  Styler->SetStyle(bsOfficeXP);  // the same colours, still re-applied
  EXPECT_FALSE(Rec->Codes.empty());
  EXPECT_EQ(Styler->GetAppearanceStyle(), 6);

  // Values above 10: stored, nothing written, code 2.
  Rec->Codes.clear();
  Styler->SetStyle(static_cast<TToolBarStyle>(12));
  EXPECT_EQ(Styler->GetStyle(), 12);
  EXPECT_EQ(Styler->GetAppearanceStyle(), 8);
  EXPECT_EQ(Rec->Codes, std::vector<Integer>{2});
}

TEST_F(OfficeStylerTest, PresetsLeaveWhatTheyDoNotName) {
  Styler->SetStyle(bsOffice2007Luna);
  EXPECT_EQ(Styler->GetButtonAppearance()->GetColor(), TColor(0xFDEADA));  // still Blue
  EXPECT_EQ(Styler->GetColor()->GetSteps(), 64);

  auto* S = new TAdvToolBarOfficeStyler(Form);
  S->SetStyle(bsOffice2003Olive);
  EXPECT_EQ(S->GetRightHandleColorDown(), TColor(0x087FE8));
  EXPECT_EQ(S->GetRightHandleColorDownTo(), TColor(0x7CDAF7));

  // Assign between office stylers leaves the right handle and Style of the target.
  Styler->Assign(S);
  // After Assign, Style no longer describes the colours: the target still reports Luna but shows
  // Olive's 0xCFF0EA. Its right handle stays at Luna's 0xDFD2C5 instead of taking Olive's
  // 0x8CC2B0.
  EXPECT_EQ(Styler->GetStyle(), bsOffice2007Luna);
  EXPECT_EQ(Styler->GetColor()->GetColor(), TColor(0xCFF0EA));
  EXPECT_EQ(Styler->GetDockColor()->GetColor(), TColor(0xAADADA));
  EXPECT_EQ(Styler->GetButtonAppearance()->GetColorDown(), TColor(0x4E91FE));
  EXPECT_EQ(Styler->GetCaptionAppearance()->GetCaptionBorderColor(), clWhite);
  EXPECT_EQ(Styler->GetRightHandleColor(), TColor(0xDFD2C5));
}

TEST_F(OfficeStylerTest, SystemFontRefreshOnStyle) {
  Styler->GetFont()->SetName("Arial");
  Styler->GetTabAppearance()->GetFont()->SetName("Arial");
  // With SystemFont off the pager caption must keep its Arial, while the fonts set to Arial above
  // are expected to change.
  Styler->GetPagerCaption()->SetSystemFont(false);
  Styler->GetPagerCaption()->GetFont()->SetName("Arial");
  SystemFacts.IsVistaOrLater = false;
  // The new style has to differ from Blue, because setting the current style does nothing and
  // would refresh no font.
  Styler->SetStyle(bsOffice2003Silver);
  EXPECT_EQ(Styler->GetFont()->GetName(), "Tahoma");
  EXPECT_EQ(Styler->GetCaptionFont()->GetName(), "Tahoma");
  EXPECT_EQ(Styler->GetTabAppearance()->GetFont()->GetName(), "Tahoma");
  EXPECT_EQ(Styler->GetButtonAppearance()->GetCaptionFont()->GetName(), "Tahoma");
  EXPECT_EQ(Styler->GetPagerCaption()->GetFont()->GetName(), "Arial");
}

TEST_F(OfficeStylerTest, ApplyStyleThroughTheInterface) {
  IAppearanceStyle* I = GetAppearanceStyleIntf(Styler);
  // ASSERT ends the test on a null interface, since the next line dereferences it.
  ASSERT_NE(I, nullptr);
  I->ApplyStyle(asOffice2007Silver);
  EXPECT_EQ(Styler->GetStyle(), bsOffice2007Silver);
  I->ApplyStyle(asOffice2003Olive);
  EXPECT_EQ(Styler->GetStyle(), bsOffice2003Olive);
  EXPECT_EQ(Styler->GetAppearanceStyle(), asOffice2003Olive);
}

// The main window's styler: the form stores Style first, then its own values, which win.
TEST_F(OfficeStylerTest, FormLoadingStoresOliveThenItsValues) {
  auto* S = new TAdvToolBarOfficeStyler(Form);
  S->BeginLoading();
  S->SetStyle(bsOffice2003Olive);
  // Set after the style, as a loading form would do. The 16 must still be there after EndLoading,
  // so finishing the load may not overwrite it.
  S->GetColor()->SetSteps(16);
  S->EndLoading();
  EXPECT_EQ(S->GetStyle(), bsOffice2003Olive);
  EXPECT_EQ(S->GetColor()->GetColor(), TColor(0xCFF0EA));
  EXPECT_EQ(S->GetColor()->GetSteps(), 16);
  EXPECT_EQ(S->GetAppearanceStyle(), asOffice2003Olive);
}

TEST_F(OfficeStylerTest, AutoThemeAdaptPicksClassicWithoutVisualStyles) {
  struct Case {
    bool XP, Themes;
  };
  // These are the three combinations with at least one flag off. In each, scheme detection yields
  // 0 and the styler must end on Classic.
  for (Case C : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    SystemFacts.IsWindowsXPOrLater = C.XP;
    SystemFacts.ThemesActive = C.Themes;
    EXPECT_EQ(DetectThemeScheme(), 0);
    auto* S = new TAdvToolBarOfficeStyler(Form);
    S->BeginLoading();
    S->SetAutoThemeAdapt(true);
    S->EndLoading();
    EXPECT_EQ(S->GetStyle(), bsOffice2003Classic);
    // Each pass builds its own styler, starting from Blue, so Classic has to come from that pass
    // and not from an earlier one.
    delete S;
  }
  ResetSystemFacts();

  // Without AutoThemeAdapt loading changes nothing; the theme-change message re-runs the check.
  Styler->BeginLoading();
  Styler->EndLoading();
  // Under the same reset facts the theme message below leads to Classic, so staying Blue here
  // shows that EndLoading skips the check while AutoThemeAdapt is off.
  EXPECT_EQ(Styler->GetStyle(), bsOffice2003Blue);
  Styler->SetAutoThemeAdapt(true);
  TMessage M{};
  M.Msg = WM_THEMECHANGED;
  // Calling WndProc directly delivers the message without a message loop. Its other fields stay
  // zero.
  Styler->GetNotifierWindow()->WndProc(M);
  EXPECT_EQ(Styler->GetStyle(), bsOffice2003Classic);
}

TEST_F(OfficeStylerTest, NotifierWithoutWindowedOwnerHasNoParent) {
  // A plain component is not a window, so the notifier has nothing to attach to; with a form as
  // owner, its parent is that form.
  TComponent Owner(nullptr);
  auto* S = new TAdvToolBarOfficeStyler(&Owner);
  EXPECT_EQ(S->GetNotifierWindow()->GetParent(), nullptr);
}

// ---- A picture of the olive and blue presets ----

void PaintPresetSample(TCanvas* C, TAdvToolBarOfficeStyler* S, int Top, const AnsiString& Title) {
  // Paints one preset as a strip 60 pixels high starting at Top. Canvas state carries over between
  // calls, so font and brush are set up first. The negative height gives the character size in
  // pixels: 8 points at 96 dpi is 8 * 96 / 72, about 11.
  C->GetFont()->SetName("Tahoma");
  C->GetFont()->SetHeight(-11);
  C->GetFont()->SetColor(clBlack);
  C->GetFont()->SetOrientation(0);
  SetBkMode(C->GetHandle(), TRANSPARENT);
  C->GetBrush()->SetStyle(bsClear);
  // Dock panel with a toolbar on it.
  PaintGradientBand(C, S->GetDockColor()->GetColor(), S->GetDockColor()->GetColorTo(), true,
                    Rect(10, Top, 470, Top + 60), S->GetDockColor()->GetSteps());
  C->GetBrush()->SetStyle(bsClear);
  C->TextOut(14, Top + 2, Title);
  C->GetBrush()->SetStyle(bsSolid);
  PaintGradientBand(C, S->GetColor()->GetColor(), S->GetColor()->GetColorTo(), false, Rect(20, Top + 20, 300, Top + 50),
                    S->GetColor()->GetSteps());
  // Drag grip: raised and sunken lines.
  DrawGripLine3D(C, Point(26, Top + 24), Point(26, Top + 46), true, true);
  DrawGripLine3D(C, Point(31, Top + 24), Point(31, Top + 46), true, false);
  // Buttons: hot and down gradients with their borders.
  TButtonAppearance* B = S->GetButtonAppearance();
  PaintGradientBand(C, B->GetColorHot(), B->GetColorHotTo(), false, Rect(40, Top + 23, 64, Top + 47), 16);
  // A clear brush makes Rectangle draw just the outline; a solid one would cover the hot gradient
  // painted above.
  C->GetBrush()->SetStyle(bsClear);
  C->GetPen()->SetColor(B->GetBorderHotColor());
  C->Rectangle(40, Top + 23, 64, Top + 47);
  C->GetBrush()->SetStyle(bsSolid);
  PaintGradientBand(C, B->GetColorDown(), B->GetColorDownTo(), false, Rect(68, Top + 23, 92, Top + 47), 16);
  PaintGradientBand(C, B->GetColorChecked(), B->GetColorCheckedTo(), false, Rect(96, Top + 23, 120, Top + 47), 16);
  // Right handle.
  PaintGradientBand(C, S->GetRightHandleColor(), S->GetRightHandleColorTo(), false, Rect(288, Top + 20, 300, Top + 50), 16);
  // Glow faces: normal, hot, down, checked (the option button passes no caption).
  TGlowButtonAppearance* G = S->GetGlowButtonAppearance();
  struct Face {
    TColor C, CT, M, MT, Bd;
  } Faces[] = {{G->Color, G->ColorTo, G->ColorMirror, G->ColorMirrorTo, G->BorderColor},
               {G->ColorHot, G->ColorHotTo, G->ColorMirrorHot, G->ColorMirrorHotTo, G->BorderColorHot},
               {G->ColorDown, G->ColorDownTo, G->ColorMirrorDown, G->ColorMirrorDownTo, G->BorderColorDown},
               {G->ColorChecked, G->ColorCheckedTo, G->ColorMirrorChecked, G->ColorMirrorCheckedTo, G->BorderColorChecked}};
  int X = 130;
  for (const Face& F : Faces) {
    DrawOptionGlowFace(C, Rect(X, Top + 22, X + 34, Top + 48), F.C, F.CT, F.M, F.MT, ggVertical, ggVertical, F.Bd,
                       true, false, 2, true, nullptr, "");
    // Faces are 34 wide with a gap of 4, so they start at 130, 168, 206 and 244. The picture test
    // samples x = 185 and 223, the middles of the second and third, so moving the faces means
    // moving those samples.
    X += 38;
  }
  // A captioned glow face and a vertical caption.
  TFont Font;
  Font.SetName("Tahoma");
  Font.SetSize(8);
  TGlowFaceParams P;
  P.R = Rect(310, Top + 20, 380, Top + 50);
  P.Color = G->ColorHot;
  P.ColorTo = G->ColorHotTo;
  P.ColorMirror = G->ColorMirrorHot;
  P.ColorMirrorTo = G->ColorMirrorHotTo;
  P.GradientMirror = ggRadial;
  P.BorderColor = G->BorderColorHot;
  P.RoundedBorder = true;
  P.AntiAlias = 2;
  // P holds a pointer to the local Font, which must stay alive until DrawGlowFace returns.
  P.Font = &Font;
  P.Caption = "&Open";
  P.DropDown = true;
  P.DropDownSplit = true;
  DrawGlowFace(C, P);
  // Caption bar of a floating toolbar.
  TCaptionAppearance* Cap = S->GetCaptionAppearance();
  PaintGradientBand(C, Cap->GetCaptionColorHot(), Cap->GetCaptionColorHotTo(), false, Rect(390, Top + 20, 460, Top + 34), 16);
  C->GetFont()->SetColor(Cap->GetCaptionTextColorHot());
  C->GetBrush()->SetStyle(bsClear);
  C->TextOut(394, Top + 21, "Project");
  C->GetFont()->SetColor(clBlack);
  // Orientation counts tenths of a degree anticlockwise, so 2700 is 270 degrees and the text runs
  // downwards. It goes back to 0 below so that later text is horizontal again.
  C->GetFont()->SetOrientation(2700);
  DrawVerticalHotkeyText(C, "&Save", Point(458, Top + 36));
  C->GetFont()->SetOrientation(0);
}

TEST_F(OfficeStylerTest, PictureOfOliveAndBluePresets) {
  auto Olive = new TAdvToolBarOfficeStyler(Form);
  Olive->SetStyle(bsOffice2003Olive);
  auto Bmp = std::make_unique<TBitmap>(480, 150);
  TCanvas* C = Bmp->GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 480, 150));
  PaintPresetSample(C, Olive, 10, "Office 2003 Olive");
  // Styler is untouched since SetUp and so still holds Blue. The strips cover rows 10 to 69 and 80
  // to 139, which fits the bitmap's height of 150.
  PaintPresetSample(C, Styler, 80, "Office 2003 Blue");
  // Saving before the pixel checks keeps the picture available when one of them fails.
  Bmp->SaveToPNGFile(OutputPath("toolbar-styler.png"));

  // The dock gradients start in their presets' colours; the toolbar's first row too.
  EXPECT_EQ(C->GetPixels(10, 65), TColor(0xAADADA));
  // Row 135 is Top 80 plus 55, below the toolbar, which ends at Top + 50. Here x = 10 is the left
  // edge of the dock gradient, which runs horizontally.
  EXPECT_EQ(C->GetPixels(10, 135), TColor(0xF5BFA0));
  // More steps than rows: later bands overlap the first row, one step away from the start.
  auto Near = [](TColor A, TColor B) {
    // Compares the three 8-bit channels one by one and allows a difference of 3 in each. 0xCFF0EA
    // against 0xCEEFE8 differs by 2, 1 and 1 and passes; a difference of 4 in one channel fails.
    for (int Shift : {0, 8, 16})
      if (std::abs(((A >> Shift) & 0xFF) - ((B >> Shift) & 0xFF)) > 3) return false;
    return true;
  };
  // Column 284 lies between the last glow face, ending at 278, and the right handle, starting at
  // 288, so it shows the bare toolbar gradient. Row 30 is its first row, Top 10 plus 20.
  EXPECT_TRUE(Near(C->GetPixels(284, 30), TColor(0xCFF0EA)));
  EXPECT_TRUE(Near(C->GetPixels(284, 100), TColor(0xFDEADA)));
  // The rectangle's bottom edge, 10 + 50 = 60, is exclusive, so row 59 is the last one painted and
  // should be close to the gradient's end colour.
  EXPECT_TRUE(Near(C->GetPixels(284, 59), TColor(0x8CC0B1))) << std::hex << C->GetPixels(284, 59);
  // The hot glow face (second) is lighter at its top than the down face (third).
  EXPECT_GT((C->GetPixels(185, 34) >> 8) & 0xFF, (C->GetPixels(223, 34) >> 8) & 0xFF);
  // Grip lines: white on the left edge of the raised one.
  EXPECT_EQ(C->GetPixels(25, 40), clWhite);
  // The raised line is drawn at x = 26, so its shadow falls on 27. ColorToRGB is needed because a
  // pixel holds a real RGB value, not a system colour constant.
  EXPECT_EQ(C->GetPixels(27, 40), ColorToRGB(clBtnShadow));
}

}  // namespace
