// The office toolbar styler and its colour presets.
#include "toolbars/AdvToolBarStylers.h"

#include <climits>
#include <functional>
#include <vector>

#include "controls/AdvHintInfo.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

namespace AdvToolBarStylers {

// Turns a style choice into concrete colours, gradients and fonts for a toolbar styler. SetStyle
// maps the style to one of nine columns; tables of setters with one value per column are run for
// it, and plain writer functions fill in what the tables leave out. A hidden notifier window
// passes on the system's theme-change message, which picks a style from the detected scheme when
// automatic adaptation is on. Order matters within a style change: shared values are written
// first, special cases over them, and registered controls get a final notice at the end.
TNotifierWindow::TNotifierWindow(TComponent* AOwner) : TWinControl(AOwner) { SetVisible(false); }

TNotifierWindow::~TNotifierWindow() {
  if (Parent_) Parent_->RemoveControl(this);
}

void TNotifierWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}

}  // namespace AdvToolBarStylers

namespace {

using S = TAdvToolBarOfficeStyler;

// A preset row: one value per preset column, Keep where the preset leaves the property alone.
// Columns: 2003 Blue, 2003 Silver, 2003 Olive, 2003 Classic, 2007 Luna, 2007 Obsidian,
// Windows XP, Whidbey, 2007 Silver.
constexpr int64_t Keep = INT64_MIN;
// The table values have 64 bits so that Keep can lie outside the range of TColor. None is
// therefore an ordinary value that gets written, quite different from Keep.
constexpr int64_t None = clNone;
constexpr int64_t White = clWhite;
constexpr int64_t Black = clBlack;
constexpr int64_t Face = clBtnFace;
constexpr int64_t Hilite = clHighlight;
constexpr int64_t Gray = clGray;
constexpr int64_t Navy = clNavy;

struct TPresetRow {
  std::function<void(S*, int64_t)> Apply;
  // Indexed by the result of PresetColumn, so a new style needs a value here in every row of the
  // tables. A row with too few values would be filled up with 0, which means black or false, not
  // Keep.
  int64_t Values[9];
};

// Colours are written blue, green, red: 0xFDEADA has red 0xDA, green 0xEA and blue 0xFD, a pale
// blue. Keep must be filtered out before this cast, since its low 32 bits are 0 and would come out
// as black.
TColor C(int64_t V) { return static_cast<TColor>(V); }

// Toolbar, dock panel and right handle.
const std::vector<TPresetRow>& ToolBarRows() {
  // Built on the first call and kept for the run. Where a row holds Keep, the property retains
  // what was there before: after Blue, Luna still has 64 steps in its toolbar gradient.
  static const std::vector<TPresetRow> Rows = {
      {[](S* s, int64_t v) { s->GetColor()->SetColor(C(v)); },
       {0xFDEADA, 0xECE2E1, 0xCFF0EA, White, 0xEDD8C7, 0xC5BBB4, Face, 0xF5F9FA, 0xE7DCD5}},
      {[](S* s, int64_t v) { s->GetColor()->SetColorTo(C(v)); },
       {0xE4AE88, 0xB39698, 0x8CC0B1, 0xC9D1D5, 0xF6E9D9, 0xECECE5, Face, 0xA8C0C0, 0xF4F4EE}},
      {[](S* s, int64_t v) { s->GetColor()->SetSteps(Integer(v)); }, {64, 64, 64, 64, Keep, Keep, 64, 64, Keep}},
      {[](S* s, int64_t v) { s->GetDockColor()->SetColor(C(v)); },
       {0xF5BFA0, 0xE6D8D8, 0xAADADA, 0xD2BDB6, 0xEDD8C7, 0xCFC6C1, Face, 0xD7E5E5, 0xE5D7D7}},
      {[](S* s, int64_t v) { s->GetDockColor()->SetColorTo(C(v)); },
       {0xFADAC4, 0xF7F3F3, 0xE4F1F2, 0xD2BDB6, 0xFAF1E9, 0xC5BBB4, Face, 0xE7F2F3, 0xF7F3F3}},
      {[](S* s, int64_t v) { s->GetColorHot()->SetColor(C(v)); },
       {0xFFF1E6, 0xE6D8D8, 0xCFF0EA, 0xF5F9FA, 0xFFF1E6, 0xF2F0EE, 0xEFD3C6, 0xF5F9FA, 0xF4F0EE}},
      {[](S* s, int64_t v) { s->GetColorHot()->SetColorTo(C(v)); },
       {0xFAEADE, 0xE6D8D8, 0xCFF0EA, 0xF5F9FA, 0xFAEADE, 0xF8F8F6, 0xEFD3C6, 0xF5F9FA, 0xF9F9F7}},
      {[](S* s, int64_t v) { s->SetBorderColor(C(v)); },
       {Keep, Keep, Keep, Keep, 0xDFD2C5, 0xB4B0AE, Keep, Keep, 0x939291}},
      {[](S* s, int64_t v) { s->SetBorderColorHot(C(v)); },
       {0xE0C7AD, 0xF7F3F3, 0x8CC0B1, 0xD8D5D4, 0xE0C7AD, 0xB4B0AE, Hilite, 0xE0C7AD, 0x91908F}},
      {[](S* s, int64_t v) { s->SetRightHandleColor(C(v)); },
       {0xF1A675, 0xC8B2B3, 0x8CC2B0, Gray, 0xDFD2C5, 0xCAC7C6, Face, 0xEBEEEF, 0xC6B0B1}},
      {[](S* s, int64_t v) { s->SetRightHandleColorTo(C(v)); },
       {0x913500, 0x927476, 0x6B7760, Gray, 0xE0C7AD, 0xB4B0AE, None, 0x7E9898, 0x947779}},
      {[](S* s, int64_t v) { s->SetRightHandleColorHot(C(v)); },
       {0xD3F8FF, 0xD3F8FF, 0xD3F8FF, 0xD2BDB6, 0xD3F8FF, 0xD3F8FF, 0xEFD3C6, 0xEED2C1, 0xD3F8FF}},
      {[](S* s, int64_t v) { s->SetRightHandleColorHotTo(C(v)); },
       {0x76C1FF, 0x76C1FF, 0x76C1FF, None, 0x76C1FF, 0x76C1FF, None, None, 0x76C1FF}},
      {[](S* s, int64_t v) { s->SetRightHandleColorDown(C(v)); },
       {0x087FE8, Keep, Keep, 0xB59285, 0x087FE8, 0x087FE8, 0xB59284, 0xE8E6E1, 0x087FE8}},
      {[](S* s, int64_t v) { s->SetRightHandleColorDownTo(C(v)); },
       {0x7CDAF7, Keep, Keep, None, 0x7CDAF7, 0x7CDAF7, None, None, 0x7CDAF7}},
      {[](S* s, int64_t v) { s->SetFloatingWindowBorderColor(C(v)); },
       {0x913500, 0x927476, 0x6B7760, 0x828F92, 0xE3B28D, 0xB4B0AE, Hilite, 0x828F92, 0xC6B0B1}},
      {[](S* s, int64_t v) { s->SetFloatingWindowBorderWidth(Integer(v)); }, {2, 2, 2, 2, 1, 1, 2, 2, 1}},
      {[](S* s, int64_t v) { s->SetRoundedCorners(v != 0); }, {1, 1, 1, 1, 1, 1, 0, 1, 1}},
      {[](S* s, int64_t v) { s->SetDragGripStyle(TDragGripStyle(v)); },
       {dsDots, dsDots, dsDots, dsDots, dsNone, dsNone, dsSingleLine, dsDots, dsNone}},
      {[](S* s, int64_t v) { s->SetToolBarBevel(TBevelCut(v)); },
       {bvNone, bvNone, bvNone, bvNone, bvNone, bvNone, bvRaised, bvNone, bvNone}},
      {[](S* s, int64_t v) { s->SetShowToolBarBevel(v != 0); }, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
  };
  return Rows;
}

// Toolbar buttons and caption bars.
const std::vector<TPresetRow>& ButtonRows() {
  // The static rows outlive this call, so their lambdas copy Btn and Cap with [=]; captured by
  // reference, both would dangle once the first call returns.
  auto Btn = [](S* s) { return s->GetButtonAppearance(); };
  auto Cap = [](S* s) { return s->GetCaptionAppearance(); };
  // The three Office 2007 columns hold Keep in all the button rows, so these presets leave the
  // toolbar buttons in the colours they had before. The caption bar rows do give them values.
  static const std::vector<TPresetRow> Rows = {
      {[=](S* s, int64_t v) { Btn(s)->SetColor(C(v)); },
       {0xFDEADA, 0xECE2E1, 0xCFF0EA, Face, Keep, Keep, Face, Face, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorTo(C(v)); },
       {0xE4AE88, 0xB39698, 0x8CC0B1, None, Keep, Keep, Face, None, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorHot(C(v)); },
       {0xCCF4FF, 0xCCF4FF, 0xCCF4FF, 0xD2BDB6, Keep, Keep, 0xEFD3C6, 0xEED2C1, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorHotTo(C(v)); },
       {0x91D0FF, 0x91D0FF, 0x91D0FF, None, Keep, Keep, None, None, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorDown(C(v)); },
       {0x4E91FE, 0x4E91FE, 0x4E91FE, 0xE2B598, Keep, Keep, 0xB59284, 0xE2B598, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorDownTo(C(v)); },
       {0x91D3FF, 0x91D3FF, 0x91D3FF, None, Keep, Keep, None, None, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorChecked(C(v)); },
       {0x8CD5FF, 0x8CD5FF, 0x8CD5FF, 0xD8D5D4, Keep, Keep, Face, Face, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetColorCheckedTo(C(v)); },
       {0x58AFFF, 0x58AFFF, 0x58AFFF, None, Keep, Keep, None, None, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetBorderHotColor(C(v)); },
       {Navy, 0x6F4B4B, 0x385D3F, Black, Keep, Keep, Keep, 0xC56A31, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetBorderDownColor(C(v)); },
       {Navy, 0x6F4B4B, 0x385D3F, Black, Keep, Keep, Keep, 0x6F4B4B, Keep}},
      {[=](S* s, int64_t v) { Btn(s)->SetBorderCheckedColor(C(v)); },
       {Navy, 0x6F4B4B, 0x385D3F, Keep, Keep, Keep, Keep, Keep, Keep}},
      // Presets that colour the buttons give them black captions.
      {[=](S* s, int64_t v) {
         Btn(s)->SetCaptionTextColor(C(v));
         Btn(s)->SetCaptionTextColorHot(C(v));
         Btn(s)->SetCaptionTextColorDown(C(v));
         Btn(s)->SetCaptionTextColorChecked(C(v));
       },
       {Black, Black, Black, Black, Keep, Keep, Black, Black, Keep}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionColor(C(v)); },
       {Hilite, Hilite, Hilite, Gray, 0xF2DAC2, 0xB8B8B6, Hilite, 0x99A8AC, 0xEFE3DF}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionColorTo(C(v)); },
       {Hilite, Hilite, Hilite, Gray, 0xF0D9C1, 0xA0A09E, Hilite, 0x99A8AC, 0xD1C7C3}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionBorderColor(C(v)); },
       {Hilite, Hilite, White, Black, Keep, Keep, Hilite, 0x828F92, 0xC6B0B1}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionColorHot(C(v)); },
       {0xCCF4FF, 0xCCF4FF, 0xCCF4FF, 0xD2BDB6, 0xFFE0C8, 0xAAAAA9, Hilite, 0xADC4C4, 0xEEE2DE}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionColorHotTo(C(v)); },
       {0x91D0FF, 0x91D0FF, 0x91D0FF, 0xD2BDB6, 0xFFEDD6, 0x6E6E6D, Hilite, 0xADC4C4, 0xC7B9B3}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionTextColor(C(v)); },
       {White, White, White, White, 0xAA6A3E, White, White, White, 0x595453}},
      {[=](S* s, int64_t v) { Cap(s)->SetCaptionTextColorHot(C(v)); },
       {Black, Black, Black, White, 0xAA6A3E, White, White, White, 0x595453}},
  };
  return Rows;
}

// Glow button face colours (plain fields: no change event).
const std::vector<TPresetRow>& GlowRows() {
  auto Gl = [](S* s) { return s->GetGlowButtonAppearance(); };
  // These writes send no notice themselves; controls learn of them through the one at the end of
  // SetStyle. The last row leaves BorderColorChecked alone in five of the nine presets, where it
  // holds what an earlier style wrote.
  static const std::vector<TPresetRow> Rows = {
      {[=](S* s, int64_t v) { Gl(s)->Color = C(v); },
       {0xEEDBC8, 0xEDD4C0, 0xCFF0EA, White, 0xEEDBC8, 0xDFDED6, White, White, 0xF3F3F1}},
      {[=](S* s, int64_t v) { Gl(s)->ColorTo = C(v); },
       {0xF6DDC9, 0xE6D8D8, 0xCFF0EA, 0xC9D1D5, 0xF6DDC9, 0xE4E2DB, 0xB9D8DC, 0xDFEDF0, 0xF2F2F0}},
      {[=](S* s, int64_t v) { Gl(s)->ColorMirror = C(v); },
       {0xEDD4C0, 0xEDD4C0, 0xCFF0EA, White, 0xEDD4C0, 0xD7D5CE, 0xB9D8DC, 0xDFEDF0, 0xF8F7F6}},
      {[=](S* s, int64_t v) { Gl(s)->ColorMirrorTo = C(v); },
       {0xF7E1D0, 0xC8B2B3, 0x8CC0B1, 0xC9D1D5, 0xF7E1D0, 0xE7E5E0, 0xB9D8DC, 0xDFEDF0, 0xEEEAE7}},
      {[=](S* s, int64_t v) { Gl(s)->BorderColor = C(v); },
       {0xE0B99B, 0x927476, 0x8CC0B1, Black, 0xE0B99B, 0xC0BCB2, 0xB9D8DC, 0x99A8AC, 0xCAC7C6}},
      {[=](S* s, int64_t v) { Gl(s)->BorderColorChecked = C(v); },
       {Keep, Keep, Keep, Keep, 0x45667B, 0x45667B, Black, Keep, 0x45667B}},
  };
  return Rows;
}

// The hot, down and checked glow colours every preset but Windows XP shares.
void WriteSharedGlow(TGlowButtonAppearance* G) {
  // BorderColorChecked is not among these fields; it comes from GlowRows, which ApplyPreset runs
  // first.
  G->ColorHot = TColor(0xEBFDFF);
  G->ColorHotTo = TColor(0xACECFF);
  G->ColorMirrorHot = TColor(0x59DAFF);
  G->ColorMirrorHotTo = TColor(0xA4E9FF);
  G->BorderColorHot = TColor(0x99CEDB);
  G->ColorDown = TColor(0x76AFF1);
  G->ColorDownTo = TColor(0x4190F3);
  G->ColorMirrorDown = TColor(0x0E72F1);
  G->ColorMirrorDownTo = TColor(0x4C9FFD);
  G->BorderColorDown = TColor(0x45667B);
  G->ColorChecked = TColor(0xB5DBFB);
  G->ColorCheckedTo = TColor(0x78C7FE);
  G->ColorMirrorChecked = TColor(0x9FEBFD);
  G->ColorMirrorCheckedTo = TColor(0x56B4FE);
}

void WriteWindowsXPGlow(TGlowButtonAppearance* G) {
  // One colour for all four parts makes each state a flat face, whatever the gradient settings
  // are.
  G->ColorHot = G->ColorHotTo = G->ColorMirrorHot = G->ColorMirrorHotTo = TColor(0xEFD3C6);
  G->BorderColorHot = clHighlight;
  G->ColorDown = G->ColorDownTo = G->ColorMirrorDown = G->ColorMirrorDownTo = TColor(0xB59284);
  G->BorderColorDown = clHighlight;
  G->ColorChecked = G->ColorCheckedTo = G->ColorMirrorChecked = G->ColorMirrorCheckedTo = TColor(0xB9D8DC);
}

// The compact glow button of the two Office 2007 presets that differ from the full one.
void WriteCompactGlow(TGlowButtonAppearance* G, bool Luna) {
  // Luna true gives the colours of column 4, false those of column 8. The call has to follow the
  // copy from the full button, which would otherwise overwrite them.
  G->ColorHot = TColor(Luna ? 0xF7F7EF : 0xF7F4F2);
  G->ColorHotTo = TColor(Luna ? 0xF7E7D6 : 0xEBE9E2);
  G->ColorMirrorHot = TColor(Luna ? 0xF7EAC3 : 0xEBEBEA);
  G->ColorMirrorHotTo = TColor(Luna ? 0xF7E7D6 : 0xEBE9E2);
  G->BorderColorHot = TColor(Luna ? 0xE7D6B5 : 0xC1B8A0);
  // Down and checked share their colours here, so a pressed and a checked compact button look
  // alike.
  G->ColorDown = G->ColorChecked = TColor(Luna ? 0xDEC6AD : 0xCCC3BF);
  G->ColorDownTo = G->ColorCheckedTo = TColor(Luna ? 0xCEAD8C : 0xD6D6D4);
  G->ColorMirrorDown = G->ColorMirrorChecked = TColor(Luna ? 0xFFD6B5 : 0xDEE4E4);
  G->ColorMirrorDownTo = G->ColorMirrorCheckedTo = TColor(Luna ? 0xC69473 : 0xD6D6D4);
  G->BorderColorDown = G->BorderColorChecked = TColor(Luna ? 0xB7A38E : 0x8A8A8A);
  G->GradientHot = G->GradientMirrorHot = G->GradientDown = G->GradientMirrorDown = ggVertical;
  G->GradientChecked = G->GradientMirrorChecked = ggVertical;
}

// Tabs, pages, groups, the pager caption and the quick-access toolbar. No form of the program
// shows these, so every preset gives them the Office 2003 Blue colours.
void WriteTabsAndPages(S* s, bool Obsidian) {
  // The Obsidian flag affects one thing, the direction of the tab background below; the colours
  // are the same either way.
  TGroupAppearance* Gr = s->GetGroupAppearance();
  Gr->SetTextColor(clBlack);
  // The two parts meet in one colour: ColorTo and ColorMirror are both 0xF1DECC, and the mirror
  // part returns to the 0xFDEADA that the first began with. Changing one of the middle pair alone
  // would show a seam.
  Gr->SetColor(TColor(0xFDEADA));
  Gr->SetColorTo(TColor(0xF1DECC));
  Gr->SetColorMirror(TColor(0xF1DECC));
  Gr->SetColorMirrorTo(TColor(0xFDEADA));
  Gr->SetGradient(ggVertical);
  Gr->SetGradientMirror(ggVertical);
  Gr->SetBorderColor(TColor(0xC2C2C2));

  // The group carries a tab appearance of its own; the styler's tab appearance is filled
  // separately further down, with partly different colours.
  TCustomTabAppearance* GT = Gr->GetTabAppearance();
  GT->SetColorHot(TColor(0xCCF4FF));
  GT->SetColorHotTo(TColor(0xCCF4FF));
  GT->SetColorMirrorHot(TColor(0xCCF4FF));
  GT->SetColorMirrorHotTo(TColor(0x91D0FF));
  GT->SetGradient(ggVertical);
  GT->SetGradientMirror(ggVertical);
  GT->SetColorSelected(TColor(0x9EDFFB));
  GT->SetColorSelectedTo(TColor(0xBAE8FC));
  GT->SetColorMirrorSelected(TColor(0xBAE8FC));
  GT->SetColorMirrorSelectedTo(TColor(0xD4F1FD));
  GT->SetTextColorSelected(clBlack);
  GT->SetBorderColorSelected(TColor(0xA0BFCC));
  GT->SetBorderColorSelectedHot(TColor(0xA0BFCC));
  GT->SetBorderColorHot(clHighlight);
  GT->SetBorderColor(clHighlight);
  GT->SetTextColor(clBlack);
  GT->SetTextColorHot(clBlack);

  TVistaBackground* GP = Gr->GetPageAppearance();
  GP->SetColor(TColor(0xD6F2FE));
  GP->SetColorTo(TColor(0xF9F9F9));
  GP->SetBorderColor(TColor(0xC2C2C2));
  GP->SetColorMirror(TColor(0xF9F9F9));
  GP->SetColorMirrorTo(TColor(0xF9F9F9));
  GP->SetGradient(ggVertical);
  GP->SetGradientMirror(ggVertical);

  TToolBarAppearance* GB = Gr->GetToolBarAppearance();
  GB->GetColor()->SetColor(TColor(0xECF8FD));
  GB->GetColor()->SetColorTo(TColor(0xF9F9F9));
  GB->SetBorderColor(TColor(0xCCD1D3));
  GB->GetColorHot()->SetColor(TColor(0xEEF4F5));
  GB->GetColorHot()->SetColorTo(TColor(0xFDFBFA));
  GB->SetBorderColorHot(TColor(0xC7C7C7));

  // The four background colours equal those of the Luna column in ButtonRows, but the text is
  // black here instead of 0xAA6A3E.
  TCaptionAppearance* GC = Gr->GetCaptionAppearance();
  GC->SetCaptionColor(TColor(0xF2DAC2));
  GC->SetCaptionColorTo(TColor(0xF0D9C1));
  GC->SetCaptionColorHot(TColor(0xFFE0C8));
  GC->SetCaptionColorHotTo(TColor(0xFFEDD6));
  GC->SetCaptionTextColor(clBlack);
  GC->SetCaptionTextColorHot(clBlack);

  TTabAppearance* T = s->GetTabAppearance();
  T->GetBackGround()->SetColor(TColor(0xE4AE88));
  T->GetBackGround()->SetColorTo(TColor(0xFADAC4));
  if (Obsidian) T->GetBackGround()->SetDirection(AdvToolBar::gdVertical);
  T->SetBorderColorHot(clHighlight);
  T->SetBorderColorSelected(TColor(0xE3B28D));
  T->SetBorderColorSelectedHot(TColor(0x60CCF9));
  T->SetTextColor(clBlack);
  T->SetTextColorHot(clBlack);
  T->SetTextColorSelected(clBlack);
  // The second part starts where the first one ends: 0xFEF6F0 to 0xFAF1E9, then 0xFAF1E9 to
  // 0xF6EAE0, one continuous fade.
  T->SetColorSelected(TColor(0xFEF6F0));
  T->SetColorSelectedTo(TColor(0xFAF1E9));
  T->SetColorMirrorSelected(TColor(0xFAF1E9));
  T->SetColorMirrorSelectedTo(TColor(0xF6EAE0));
  T->SetColorHot(TColor(0xCCF4FF));
  T->SetColorHotTo(TColor(0xCCF4FF));
  T->SetColorMirrorHot(TColor(0xCCF4FF));
  T->SetColorMirrorHotTo(TColor(0x91D0FF));
  T->SetGradientHot(ggVertical);
  T->SetGradientMirrorHot(ggVertical);
  T->SetBorderColor(clNone);
  T->SetBorderColorDisabled(clNone);
  T->SetTextColorDisabled(clGray);
  T->SetColorDisabled(clWhite);
  T->SetColorMirrorDisabled(clWhite);
  T->SetColorDisabledTo(clSilver);
  T->SetColorMirrorDisabledTo(clSilver);
  T->SetGradient(ggVertical);
  T->SetGradientSelected(ggVertical);
  T->SetGradientMirrorSelected(ggVertical);
  T->SetGradientDisabled(ggVertical);
  T->SetGradientMirrorDisabled(ggVertical);

  TVistaBackground* P = s->GetPageAppearance();
  // This is the same 0xE3B28D as the border of a selected tab, so tab and page match; change both
  // together.
  P->SetBorderColor(TColor(0xE3B28D));
  P->SetColor(TColor(0xFDEADA));
  P->SetColorTo(TColor(0xFADAC4));
  P->SetColorMirror(TColor(0xFADAC4));
  P->SetColorMirrorTo(TColor(0xFADAC4));
  P->SetGradient(ggVertical);
  P->SetGradientMirror(ggVertical);

  TVistaTextBackground* PC = s->GetPagerCaption();
  // All four colours are equal, so the caption is a flat band and the gradient settings have no
  // visible effect.
  PC->SetColor(TColor(0xE4AE88));
  PC->SetColorTo(TColor(0xE4AE88));
  PC->SetColorMirror(TColor(0xE4AE88));
  PC->SetColorMirrorTo(TColor(0xE4AE88));
  PC->SetBorderColor(TColor(0xF0CAAE));
  PC->SetGradient(ggVertical);
  PC->SetGradientMirror(ggVertical);

  TQATAppearance* Q = s->GetQATAppearance();
  Q->SetColor(TColor(0xFDEADA));
  Q->SetColorTo(TColor(0xE4AE88));
  Q->SetBorderColor(TColor(0x913500));
  // The full-size colours repeat the pager caption's 0xE4AE88, border included, while the normal
  // size fades from 0xFDEADA to 0xE4AE88 inside a 0x913500 border.
  Q->SetFullSizeColor(TColor(0xE4AE88));
  Q->SetFullSizeColorTo(TColor(0xE4AE88));
  Q->SetFullSizeBorderColor(TColor(0xE4AE88));
}

void ApplyRows(S* s, const std::vector<TPresetRow>& Rows, int Column) {
  // Rows run in table order. Column must be 0 to 8: the -1 of PresetColumn would index before the
  // array, which is why SetStyle tests it first. Some setters notify at once, SetRoundedCorners on
  // each call, so registered controls can be called while a preset is half written and must cope
  // with that.
  for (const TPresetRow& Row : Rows)
    if (Row.Values[Column] != Keep) Row.Apply(s, Row.Values[Column]);
}

// The preset column of a style, or -1 for none.
int PresetColumn(TToolBarStyle Style) {
  // These numbers are the column order of the tables, and ApplyPreset tests 4, 5, 6 and 8
  // directly, so moving a column means changing all of these places.
  switch (Style) {
    case bsOffice2003Blue: return 0;
    case bsOffice2003Silver: return 1;
    case bsOffice2003Olive: return 2;
    case bsOffice2003Classic: return 3;
    case bsOffice2007Luna: return 4;
    case bsOffice2007Obsidian: return 5;
    case bsWindowsXP:
    // Office XP has no column of its own and shares that of Windows XP.
    case bsOfficeXP: return 6;
    case bsWhidbeyStyle: return 7;
    case bsOffice2007Silver: return 8;
    // A style without a column is still recorded by SetStyle, and fonts that follow the system are
    // renewed, but no preset colours are written.
    default: return -1;
  }
}

}  // namespace

TAdvToolBarOfficeStyler::TAdvToolBarOfficeStyler(TComponent* AOwner) : TCustomAdvToolBarStyler(AOwner) {
  NotifierWindow_ = new AdvToolBarStylers::TNotifierWindow(this);
  // A windowed control up the owner chain gives the notifier a window that hears the system's
  // theme-change message.
  for (TComponent* O = AOwner; O; O = O->GetOwner())
    if (auto* W = dynamic_cast<TWinControl*>(O)) {
      // The search stops at the nearest windowed owner. If there is none, the notifier stays
      // without a parent, and the theme is looked at only when Loaded runs.
      NotifierWindow_->SetParent(W);
      break;
    }
  NotifierWindow_->OnThemeChange = [this](TObject* Sender) { ThemeChanged(Sender); };
  // Style starts at Blue, so the Blue preset is written over another one to take effect.
  SetStyle(bsWindowsXP);
  // Where the Blue column holds Keep, the value from the first call stays: the glow button's
  // BorderColorChecked is black from the start.
  SetStyle(bsOffice2003Blue);
}

TAdvToolBarOfficeStyler::~TAdvToolBarOfficeStyler() {
  // The notifier goes with the owned components; it must not call back into a half-gone styler.
  if (NotifierWindow_) NotifierWindow_->OnThemeChange = nullptr;
}

void TAdvToolBarOfficeStyler::Notification(TComponent* AComponent, TOperation Operation) {
  // Without the reset that follows, the destructor would write to a notifier that is already
  // freed.
  TCustomAdvToolBarStyler::Notification(AComponent, Operation);
  // The notifier may go first, with the window it sits on.
  if (Operation == opRemove && AComponent == NotifierWindow_) NotifierWindow_ = nullptr;
}

void TAdvToolBarOfficeStyler::Loaded() {
  TCustomAdvToolBarStyler::Loaded();
  // Loading is over at this point, so the detected scheme replaces a style read from the form. At
  // design time this is skipped, which leaves the form's own style in place.
  if (!InState(csDesigning)) ThemeChanged(this);
}

void TAdvToolBarOfficeStyler::ThemeChanged(TObject*) {
  if (!GetAutoThemeAdapt()) return;
  // Three schemes have a matching preset; any other result ends in Classic. A repeated message for
  // an unchanged scheme stops at SetStyle's equality test.
  switch (DetectThemeScheme()) {
    case 1: SetStyle(bsOffice2003Blue); break;
    case 2: SetStyle(bsOffice2003Olive); break;
    case 3: SetStyle(bsOffice2003Silver); break;
    default: SetStyle(bsOffice2003Classic); break;
  }
}

// The cast goes by number, not by name, so the result is right only while both enumerations give
// the same style the same number. SetStyle, in the other direction, maps them case by case.
void TAdvToolBarOfficeStyler::ApplyStyle(TAppearanceStyle AStyle) { SetStyle(static_cast<TToolBarStyle>(AStyle)); }

void TAdvToolBarOfficeStyler::SetStyle(TToolBarStyle Value) {
  // Setting the current style again does nothing, so colours edited by hand survive it. To reapply
  // a preset, another style has to be set in between, as the constructor does.
  if (Value == Style_) return;
  Style_ = Value;
  // The appearance starts as asCustom and gets its own value once the fonts and shared glow
  // colours are in place; a style without a case below stays with asCustom.
  SetAppearanceStyle(asCustom);

  // Fonts that follow the system font get its current name.
  const std::string Sys = SystemFontName();
  if (GetTabAppearance()->GetSystemFont()) GetTabAppearance()->GetFont()->SetName(Sys);
  if (GetPagerCaption()->GetSystemFont()) GetPagerCaption()->GetFont()->SetName(Sys);
  if (GetGroupAppearance()->GetSystemFont()) GetGroupAppearance()->GetFont()->SetName(Sys);
  if (GetButtonAppearance()->GetSystemFont()) GetButtonAppearance()->GetCaptionFont()->SetName(Sys);
  if (GetSystemFont()) {
    GetFont()->SetName(Sys);
    GetCaptionFont()->SetName(Sys);
  }

  const bool SharedGlow = Value == bsOffice2003Blue || Value == bsOffice2003Silver || Value == bsOffice2003Olive ||
                          Value == bsWhidbeyStyle;
  if (SharedGlow) {
    // For these four styles the shared glow colours are there before SetAppearanceStyle is called
    // below. ApplyPreset writes them once more, together with the face colours.
    WriteSharedGlow(GetGlowButtonAppearance());
    GetCompactGlowButtonAppearance()->Assign(GetGlowButtonAppearance());
  }

  switch (Value) {
    case bsOffice2003Blue: SetAppearanceStyle(asOffice2003Blue); break;
    case bsOffice2003Silver: SetAppearanceStyle(asOffice2003Silver); break;
    case bsOffice2003Olive: SetAppearanceStyle(asOffice2003Olive); break;
    // Classic keeps asCustom: toolbars hand it on to nobody, the controls keep their own look.
    case bsOffice2007Luna: SetAppearanceStyle(asOffice2007Luna); break;
    case bsOffice2007Obsidian: SetAppearanceStyle(asOffice2007Obsidian); break;
    case bsWindowsXP:
    case bsOfficeXP: SetAppearanceStyle(asWindowsXP); break;
    case bsWhidbeyStyle: SetAppearanceStyle(asWhidbey); break;
    case bsOffice2007Silver: SetAppearanceStyle(asOffice2007Silver); break;
    default: break;
  }

  const int Column = PresetColumn(Value);
  if (Column >= 0) ApplyPreset(Column);
  // Sent last and without condition, since the plain glow fields raise no event and an earlier
  // notice may have met a half-written preset.
  NotifyControls(tscColors);
}

void TAdvToolBarOfficeStyler::ApplyPreset(int Column) {
  GetColor()->SetDirection(AdvToolBar::gdVertical);
  GetDockColor()->SetDirection(AdvToolBar::gdHorizontal);
  GetDockColor()->SetSteps(128);
  GetColorHot()->SetDirection(AdvToolBar::gdVertical);
  ApplyRows(this, ToolBarRows(), Column);
  ApplyRows(this, ButtonRows(), Column);

  TGlowButtonAppearance* Glow = GetGlowButtonAppearance();
  Glow->Gradient = Glow->GradientMirror = Glow->GradientHot = Glow->GradientMirrorHot = ggVertical;
  Glow->GradientDown = Glow->GradientMirrorDown = Glow->GradientChecked = Glow->GradientMirrorChecked = ggVertical;
  ApplyRows(this, GlowRows(), Column);
  if (Column == 6) WriteWindowsXPGlow(Glow);
  else WriteSharedGlow(Glow);
  // The copy must come before the two special cases, which overwrite part of it. It also replaces
  // compact colours left by an earlier Luna or Silver preset.
  GetCompactGlowButtonAppearance()->Assign(Glow);
  if (Column == 4) WriteCompactGlow(GetCompactGlowButtonAppearance(), true);
  if (Column == 8) WriteCompactGlow(GetCompactGlowButtonAppearance(), false);

  WriteTabsAndPages(this, Column == 5);
}
