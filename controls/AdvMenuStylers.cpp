/*
 * Fills a menu styler from a table of presets in which a row is one property setter and a column
 * is one office style. SetStyle is the single route into the table: the constructor, ApplyStyle
 * and AdaptToTheme all end there. A hidden child window hears WM_THEMECHANGED and calls back into
 * AdaptToTheme, which does nothing unless AutoThemeAdapt is on and otherwise turns the detected
 * scheme number into a style. The styler and that window point at each other, so the callback and
 * the Notifier_ pointer have to be cleared as either one goes away.
 */
#include "controls/AdvMenuStylers.h"

#include <climits>
#include <functional>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

// ---- The notifier window ----

namespace AdvMenuStylers {

TNotifierWindow::TNotifierWindow(TComponent* AOwner) : TWinControl(AOwner) { SetVisible(false); }

// Leaves the parent while this object is still whole, so the parent is not left holding a pointer
// to a destroyed child.
TNotifierWindow::~TNotifierWindow() {
  if (Parent_) Parent_->RemoveControl(this);
}

// The handler runs before the inherited processing, and the message is passed on whether or not it
// was handled. The test of OnThemeChange matters because the styler's destructor empties it while
// this window may still exist.
void TNotifierWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}

}  // namespace AdvMenuStylers

// ---- Presets ----

namespace {

// INT64_MIN lies outside the 32-bit range, so it cannot collide with a colour, a direction or a
// size in the table. It differs from None, which is a real value that gets written to the
// property.
constexpr int64_t Keep = INT64_MIN;  // the preset leaves the value as it is
constexpr int64_t H = gdHorizontal;
constexpr int64_t V = gdVertical;
constexpr int64_t None = clNone;

// One property across all presets. Values are held as int64_t so that colours, gradient
// directions, sizes and the Keep marker fit one array; each Apply casts back to the type its
// setter takes. Colours have red in the low byte: 0x962D00 is red 0x00, green 0x2D, blue 0x96.
struct TPresetRow {
  std::function<void(TAdvMenuOfficeStyler*, int64_t)> Apply;
  // Office 2003 blue, silver, olive, XP, 2007 Luna, Obsidian, 2007 silver.
  int64_t Values[7];
};

TColor Col(int64_t V) { return static_cast<TColor>(V); }
TGradientDirection Dir(int64_t V) { return static_cast<TGradientDirection>(V); }

// The table is built on the first call and shared by all stylers, which works because the lambdas
// capture nothing and get the styler as an argument. A new row needs all seven values: a left-out
// trailing one becomes 0, which is applied as a value and not treated as Keep.
const std::vector<TPresetRow>& PresetRows() {
  using S = TAdvMenuOfficeStyler;
  // These system colour constants go into the table as they are, without being resolved to RGB
  // here.
  const int64_t Window = clWindow, BtnFace = clBtnFace, WindowText = clWindowText;
  static const std::vector<TPresetRow> Rows = {
      {[](S* s, int64_t v) { s->GetBackground()->SetColor(Col(v)); }, {0xF6F6F6, 0xF6F6F6, 0xF6F6F6, Window, 0xF6F6F6, 0xF6F6F6, 0xFAFAFA}},
      {[](S* s, int64_t v) { s->GetBackground()->SetColorTo(Col(v)); }, {0xF6F6F6, 0xF6F6F6, 0xF6F6F6, Window, 0xF6F6F6, 0xF6F6F6, 0xFAFAFA}},
      {[](S* s, int64_t v) { s->SetMenuBorderColor(Col(v)); }, {0x962D00, 0x5E8D75, 0x5E8D75, 0x808080, 0xC0C0C0, 0xC0C0C0, 0x868686}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetColor(Col(v)); }, {0xF5BE9E, 0xE5D7D7, 0xA8D9D9, BtnFace, 0xF2DAC2, 0xB8B8B6, 0xE5D7D7}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetColorTo(Col(v)); }, {0xF7CDB2, 0xF7F3F3, 0xE4F0F2, BtnFace, 0xF0D9C1, 0xA0A09E, 0xF7F3F3}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetGradientDirection(Dir(v)); }, {H, H, H, Keep, V, V, H}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetSelectedColor(Col(v)); }, {0xFFEFE3, 0xF1E9E8, 0xD5F0EC, BtnFace, 0x76AFF1, 0x76AFF1, 0x76AFF1}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetSelectedColorTo(Col(v)); }, {0xE7B593, 0xCDB9BA, 0x9FCEC2, None, 0x4190F3, 0x4190F3, 0x4190F3}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetSelectedColorMirror(Col(v)); }, {None, None, None, None, 0x0E72F1, 0x0E72F1, 0x0E72F1}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetSelectedColorMirrorTo(Col(v)); }, {None, None, None, None, 0x4C9FFD, 0x4C9FFD, 0x4C9FFD}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetSelectedBorderColor(Col(v)); }, {0x962D00, 0x947C7C, 0x5E8D75, 0x7A868A, 0x45667B, 0x45667B, 0x45667B}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverColor(Col(v)); }, {0xCCF4FF, 0xCCF4FF, 0xCCF4FF, 0xEFD3C6, 0xEBFDFF, 0xEBFDFF, 0xEBFDFF}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverColorTo(Col(v)); }, {0x9AD6FF, 0x9AD6FF, 0x9AD6FF, None, 0xABEBFF, 0xABEBFF, 0xABEBFF}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverColorMirror(Col(v)); }, {None, None, None, None, 0x69D6FF, 0x69D6FF, 0x69D6FF}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverColorMirrorTo(Col(v)); }, {None, None, None, None, 0x96E4FF, 0x96E4FF, 0x96E4FF}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverBorderColor(Col(v)); }, {0x6F4B4B, 0x6F4B4B, 0x6F4B4B, 0xC66931, 0x99CEDB, 0x99CEDB, 0x99CEDB}},
      {[](S* s, int64_t v) { s->GetRootItem()->SetHoverTextColor(Col(v)); }, {WindowText, WindowText, WindowText, WindowText, WindowText, WindowText, WindowText}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetColor(Col(v)); }, {0xC2EEFF, 0xC2EEFF, 0xC2EEFF, 0xEFD3C6, 0xEBFDFF, 0xEBFDFF, 0xEBFDFF}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetColorTo(Col(v)); }, {None, None, None, None, 0xABEBFF, 0xABEBFF, 0xABEBFF}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetColorMirror(Col(v)); }, {None, None, None, None, 0x69D6FF, 0x69D6FF, 0x69D6FF}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetColorMirrorTo(Col(v)); }, {None, None, None, None, 0x96E4FF, 0x96E4FF, 0x96E4FF}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetBorderColor(Col(v)); }, {0x800000, 0x080000, 0x385D3F, 0xC66931, 0x99CEDB, 0x99CEDB, 0x99CEDB}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetCheckColor(Col(v)); }, {0x3E80FE, 0x3E80FE, 0x3E80FE, 0xEFD3C6, 0x3E80FE, 0x3E80FE, 0x3E80FE}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetCheckColorTo(Col(v)); }, {None, None, None, None, None, None, None}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetCheckBorder(Col(v)); }, {0x800000, 0x6F4B4B, 0x385D3F, 0xEFD3C6, 0x800000, 0x800000, 0x800000}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetRadioColor(Col(v)); }, {0x3E80FE, 0x3E80FE, 0x3E80FE, 0xEFD3C6, 0x3E80FE, 0x3E80FE, 0x3E80FE}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetRadioColorTo(Col(v)); }, {None, None, None, None, None, None, None}},
      {[](S* s, int64_t v) { s->GetSelectedItem()->SetRadioBorder(Col(v)); }, {0x800000, 0x6F4B4B, 0x385D3F, 0xEFD3C6, 0x800000, 0x800000, 0x800000}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetColor(Col(v)); }, {0xFFEFE3, 0xFFF9F9, 0xEDFFFF, BtnFace, 0xEEEEE9, 0xEEEEE9, 0xEFEFEF}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetColorTo(Col(v)); }, {0xE4AD87, 0xB99D9F, 0x92C7B8, None, 0xEEEEE9, 0xEEEEE9, 0xEFEFEF}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetSize(static_cast<int>(v)); }, {24, 24, 24, 24, 24, 24, 24}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetCheckColor(Col(v)); }, {0x6FC0FF, 0x6FC0FF, 0x6FC0FF, BtnFace, 0x6FC0FF, 0x6FC0FF, 0x6FC0FF}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetCheckColorTo(Col(v)); }, {None, None, None, None, None, None, None}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetCheckBorder(Col(v)); }, {0x800000, 0x6F4B4B, 0x385D3F, BtnFace, 0x800000, 0x800000, 0x800000}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetRadioColor(Col(v)); }, {0x6FC0FF, 0x6FC0FF, 0x6FC0FF, Keep, 0x6FC0FF, 0x6FC0FF, 0x6FC0FF}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetRadioColorTo(Col(v)); }, {None, None, None, Keep, None, None, None}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetRadioBorder(Col(v)); }, {0x800000, 0x6F4B4B, 0x385D3F, Keep, 0x800000, 0x800000, 0x800000}},
      {[](S* s, int64_t v) { s->GetIconBar()->SetSeparatorColor(Col(v)); }, {Keep, Keep, Keep, Keep, 0xC5C5C5, 0xC5C5C5, 0xC5C5C5}},
      {[](S* s, int64_t v) { s->GetSeparator()->SetColor(Col(v)); }, {0xCB8C6A, 0x8F6D6E, 0x588060, 0x7A868A, 0xC5C5C5, 0xC5C5C5, 0xC5C5C5}},
      {[](S* s, int64_t v) { s->GetSeparator()->SetColorTo(Col(v)); }, {None, None, None, None, None, None, None}},
  };
  return Rows;
}

// Maps a style to its index in TPresetRow::Values. The enum value cannot serve as the index,
// because osCustom sits before osOffice2007Silver: that style has enum value 7 but column 6.
// Styles without a column, osCustom among them, give -1.
int PresetColumn(TOfficeStyle Style) {
  switch (Style) {
    case osOffice2003Blue: return 0;
    case osOffice2003Silver: return 1;
    case osOffice2003Olive: return 2;
    case osOfficeXP: return 3;
    case osOffice2007Luna: return 4;
    case osOffice2007Obsidian: return 5;
    case osOffice2007Silver: return 6;
    default: return -1;
  }
}

}  // namespace

// ---- The styler ----

TAdvMenuOfficeStyler::TAdvMenuOfficeStyler(TComponent* AOwner) : TCustomAdvMenuStyler(AOwner) {
  // Gives the parts their starting colours. This can come before the notifier exists because
  // SetStyle does not touch it.
  SetStyle(osOffice2003Blue);
  Notifier_ = new AdvMenuStylers::TNotifierWindow(this);
  // A windowed owner gives the notifier a window that hears broadcast messages.
  for (TComponent* O = AOwner; O; O = O->GetOwner())
    if (auto* W = dynamic_cast<TWinControl*>(O)) {
      // The nearest windowed owner up the chain wins. If there is none, the notifier is left
      // without a parent.
      Notifier_->SetParent(W);
      break;
    }
  // The lambda holds a bare pointer to this styler, so it must be emptied before the styler is
  // gone.
  Notifier_->OnThemeChange = [this](TObject* Sender) { AdaptToTheme(Sender); };
}

TAdvMenuOfficeStyler::~TAdvMenuOfficeStyler() {
  // The notifier goes with the owned components; it must not call back into a half-gone styler.
  if (Notifier_) Notifier_->OnThemeChange = nullptr;
}

// Only the pointer is compared. Without the reset, the destructor would write OnThemeChange
// through a pointer to a destroyed window.
void TAdvMenuOfficeStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAdvMenuStyler::Notification(AComponent, Operation);
  // The notifier may go first, with the window it sits on.
  if (Operation == opRemove && AComponent == Notifier_) Notifier_ = nullptr;
}

// Runs once the stored properties have been read, so AutoThemeAdapt has its loaded value by now.
// When it is on, the scheme's preset replaces the loaded colours.
void TAdvMenuOfficeStyler::Loaded() {
  TCustomAdvMenuStyler::Loaded();
  AdaptToTheme(this);
}

// Style_ is stored even when there is no column, so GetStyle reports osCustom while the parts stay
// untouched. There is no check for an unchanged style: setting the same one again overwrites
// colours that were altered individually. Keep entries retain what was there before, so osOfficeXP
// after osOffice2007Luna still has the vertical root gradient, and after osOffice2003Blue the
// horizontal one.
void TAdvMenuOfficeStyler::SetStyle(TOfficeStyle Value) {
  Style_ = Value;
  int Column = PresetColumn(Value);
  if (Column < 0) return;
  for (const TPresetRow& Row : PresetRows())
    if (Row.Values[Column] != Keep) Row.Apply(this, Row.Values[Column]);
}

// The scheme is detected afresh on each call. SetAutoThemeAdapt only stores the flag, so turning
// it on shows no effect until the next theme message, Loaded or direct call.
void TAdvMenuOfficeStyler::AdaptToTheme(TObject*) {
  if (!AutoThemeAdapt_) return;
  SetStyle(OfficeStyleForScheme(DetectThemeScheme()));
}

// Translates the shared appearance styles into this styler's own; three of them share the XP
// preset. asCustom returns without calling SetStyle, so Style_ keeps its former value, unlike
// SetStyle(osCustom). AutoThemeAdapt is not consulted, so when it is on, a later theme change
// replaces the style chosen here.
void TAdvMenuOfficeStyler::ApplyStyle(TAppearanceStyle AStyle) {
  switch (AStyle) {
    case asOffice2003Blue: SetStyle(osOffice2003Blue); break;
    case asOffice2003Silver: SetStyle(osOffice2003Silver); break;
    case asOffice2003Olive: SetStyle(osOffice2003Olive); break;
    case asOffice2003Classic:
    case asWindowsXP:
    case asWhidbey: SetStyle(osOfficeXP); break;
    case asOffice2007Luna: SetStyle(osOffice2007Luna); break;
    case asOffice2007Obsidian: SetStyle(osOffice2007Obsidian); break;
    case asOffice2007Silver: SetStyle(osOffice2007Silver); break;
    case asCustom: break;
  }
}

// Schemes 2 and 3 are olive and silver, the reverse of their order in TOfficeStyle, so the number
// cannot be cast. Any other number, 0 included, gives the XP preset; the 2007 presets are never
// picked here.
TOfficeStyle OfficeStyleForScheme(int Scheme) {
  switch (Scheme) {
    case 1: return osOffice2003Blue;
    case 2: return osOffice2003Olive;
    case 3: return osOffice2003Silver;
    default: return osOfficeXP;
  }
}
