/*
 * Exercises the menu stylers, which hold a menu's look in parts such as the icon bar, root item,
 * side bar and glyphs. The tests read a new styler's values, pass bad property indexes, copy parts
 * and whole stylers, and count how often a change makes an attached menu measure its items again.
 * The office styler adds presets that write over those same parts, so values from an earlier
 * preset can show through a later one and the order of SetStyle calls matters. Stylers are built
 * afresh in each test, while forms and menus hang on the global Application.
 */
#include <gtest/gtest.h>

#include <functional>

#include "controls/menus/MenuTestSupport.h"

using namespace menutest;

namespace {

// A popup menu that counts how often its styler made it measure its items again.
class TCountingPopupMenu : public TAdvPopupMenu {
 public:
  using TAdvPopupMenu::TAdvPopupMenu;
  // Counts the call and then passes it on to the base class, so the menu still does its normal
  // work while being watched.
  void UpdateItems() override {
    ++Remeasures;
    TAdvPopupMenu::UpdateItems();
  }
  // Public so that a test can set it back to zero after attaching a styler and then count only the
  // changes that follow.
  int Remeasures = 0;
};

// Resets the application on both sides of a test. Some tests create forms with Application as
// owner and never delete them, so the reset belongs after the body as well as before it.
class MenuStylerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetApplication(); }
  void TearDown() override { ResetApplication(); }
};

// Pins the values a styler has straight after construction. Later tests lean on them: a field that
// Assign must skip is recognised by still holding its value from this table, for example 0xFFF9F9
// for the icon bar's colour.
TEST_F(MenuStylerTest, NewStylerDefaults) {
  TAdvMenuStyler S(nullptr);
  struct {
    const char* Name;
    // Wide enough to let colours, enums, sizes and flags share one table. A bool arrives as 0 or
    // 1, which is why UseSystemFont is expected to be 1 and SideBar.Visible 0.
    int64_t Value, Expected;
  } Cases[] = {
      {"MenuBorderColor", S.GetMenuBorderColor(), 0x7C7C94},
      {"UseSystemFont", S.GetUseSystemFont(), 1},
      {"IconBar.Size", S.GetIconBar()->GetSize(), 24},
      {"IconBar.Color", S.GetIconBar()->GetColor(), 0xFFF9F9},
      {"IconBar.ColorTo", S.GetIconBar()->GetColorTo(), 0xBBA0A1},
      {"IconBar.GradientDirection", S.GetIconBar()->GetGradientDirection(), gdHorizontal},
      {"IconBar.CheckColor", S.GetIconBar()->GetCheckColor(), 0x6FC0FF},
      {"IconBar.SeparatorColor", S.GetIconBar()->GetSeparatorColor(), clNone},
      {"Separator.Color", S.GetSeparator()->GetColor(), 0x8F6D6E},
      {"Separator.Width", S.GetSeparator()->GetWidth(), 1},
      {"Separator.Margin", S.GetSeparator()->GetMargin(), 2},
      {"Separator.GradientType", S.GetSeparator()->GetGradientType(), gtBoth},
      {"Separator.GradientDirection", S.GetSeparator()->GetGradientDirection(), gdHorizontal},
      {"SelectedItem.Color", S.GetSelectedItem()->GetColor(), 0xC2EEFF},
      {"SelectedItem.CheckColor", S.GetSelectedItem()->GetCheckColor(), 0x3E80FE},
      {"SelectedItem.BorderColor", S.GetSelectedItem()->GetBorderColor(), 0x6F4B4B},
      {"SelectedItem.Font.Color", S.GetSelectedItem()->GetFont()->GetColor(), clWindowText},
      {"RootItem.Color", S.GetRootItem()->GetColor(), 0xE5D7D7},
      {"RootItem.HoverColorTo", S.GetRootItem()->GetHoverColorTo(), 0x9DD8FF},
      {"RootItem.SelectedBorderColor", S.GetRootItem()->GetSelectedBorderColor(), 0x947C7C},
      {"RootItem.SelectedTextColor", S.GetRootItem()->GetSelectedTextColor(), clWindowText},
      {"Background.Color", S.GetBackground()->GetColor(), 0xFFFAFD},
      {"Background.Position", S.GetBackground()->GetPosition(), AdvMenus::bpCenter},
      {"SideBar.Visible", S.GetSideBar()->GetVisible(), 0},
      {"SideBar.Size", S.GetSideBar()->GetSize(), 24},
      {"SideBar.SplitterColor", S.GetSideBar()->GetSplitterColor(), 0x808080},
      {"SideBar.SplitterColorTo", S.GetSideBar()->GetSplitterColorTo(), clBlack},
      {"SideBar.BorderColor", S.GetSideBar()->GetBorderColor(), 0xA19D9D},
      {"SideBar.VisibleIn", S.GetSideBar()->GetVisibleIn(), viFirstVisible},
      {"SideBar.Font.Size", S.GetSideBar()->GetFont()->GetSize(), 14},
      {"SideBar.Font.Color", S.GetSideBar()->GetFont()->GetColor(), 0xFFFFFF},
      {"SideBar.EndMargin", S.GetSideBar()->GetEndMargin(), 6},
      {"Glyphs.SubMenu.Width", S.GetGlyphs()->GetSubMenu()->GetWidth(), 4},
      {"Glyphs.SubMenu.Height", S.GetGlyphs()->GetSubMenu()->GetHeight(), 7},
      {"Glyphs.Check.Width", S.GetGlyphs()->GetCheck()->GetWidth(), 16},
      {"Glyphs.Radio.Height", S.GetGlyphs()->GetRadio()->GetHeight(), 16},
  };
  // EXPECT rather than ASSERT, so one wrong default doesn't hide the others; the name tells which
  // row failed.
  for (const auto& C : Cases) EXPECT_EQ(C.Value, C.Expected) << C.Name;
  // Strings and style sets don't fit the integer column above, so they are compared on their own.
  EXPECT_EQ(S.GetSideBar()->GetFont()->GetName(), "Tahoma");
  // The inner parentheses are needed: the preprocessor would otherwise take the comma in the
  // braced set as a separator between macro arguments.
  EXPECT_TRUE(S.GetSideBar()->GetFont()->GetStyle() == (TFontStyles{fsBold, fsItalic}));
  EXPECT_TRUE(S.GetGlyphs()->GetCheck()->GetTransparent());
  EXPECT_EQ(S.GetAttachedMenu(), nullptr);
}

// Indexed access has two ranges here. The colour and check pairs reject 2, and the pair setter
// also rejects -1, while the root item's selected and hover quartets accept 3 and reject 4.
TEST_F(MenuStylerTest, InvalidPropertyIndexRaisesAndStoresNothing) {
  TAdvMenuStyler S(nullptr);
  // The calls are stored as lambdas, so nothing runs until the loop below invokes them one at a
  // time inside EXPECT_THROW. They capture the styler by reference and must not outlive it.
  std::vector<std::pair<const char*, std::function<void()>>> Calls = {
      {"GradientBar get 2", [&] { S.GetBackground()->GetColorValue(2); }},
      {"GradientBar set -1", [&] { S.GetBackground()->SetColorValue(-1, clRed); }},
      {"IconBar check 2", [&] { S.GetIconBar()->SetCheckColorValue(2, clRed); }},
      {"IconBar radio get 5", [&] { S.GetIconBar()->GetRadioColorValue(5); }},
      {"SelectedItem check 2", [&] { S.GetSelectedItem()->GetCheckColorValue(2); }},
      {"RootItem selected 4", [&] { S.GetRootItem()->GetSelectedColorValue(4); }},
      {"RootItem hover set 4", [&] { S.GetRootItem()->SetHoverColorValue(4, clRed); }},
  };
  for (auto& [Name, Call] : Calls) EXPECT_THROW(Call(), EInvalidPropertyIndex) << Name;
  // EXPECT_THROW checks the exception's type but not its text, so the message needs a catch block.
  // FAIL is reached if the getter returns normally.
  try {
    S.GetRootItem()->GetHoverColorValue(4);
    FAIL();
  } catch (const EInvalidPropertyIndex& E) {
    EXPECT_EQ(E.Message, "Invalid property index 4.");
  }
  // Nothing was stored by the failing setters; index 3 of the quartets is valid.
  EXPECT_EQ(S.GetBackground()->GetColor(), 0xFFFAFD);
  // Index 3 is the last of the quartet and names the same field as HoverColorMirrorTo: it reads
  // clNone first, then the value written by index comes back through the named getter.
  EXPECT_EQ(S.GetRootItem()->GetHoverColorValue(3), clNone);
  S.GetRootItem()->SetHoverColorValue(3, clRed);
  EXPECT_EQ(S.GetRootItem()->GetHoverColorMirrorTo(), clRed);
}

TEST_F(MenuStylerTest, PartsAssignOnlyWhatTheirClassCopies) {
  // B is given values that differ from the defaults and A is left untouched until each Assign.
  // Afterwards a field of A that shows B's value was copied, and one that shows the default was
  // skipped.
  TAdvMenuStyler A(nullptr), B(nullptr);
  // Icon bar: check and radio looks and Size, not the bar's gradient.
  B.GetIconBar()->SetColor(clRed);
  B.GetIconBar()->SetCheckColor(clLime);
  B.GetIconBar()->SetRadioBorder(clBlue);
  // Differs from the default of 24 and lies above the lower limit of 16 that the setter applies,
  // so 30 is stored as given and can be recognised in A.
  B.GetIconBar()->SetSize(30);
  B.GetIconBar()->SetSeparatorColor(clGray);
  A.GetIconBar()->Assign(B.GetIconBar());
  EXPECT_EQ(A.GetIconBar()->GetColor(), 0xFFF9F9);
  EXPECT_EQ(A.GetIconBar()->GetCheckColor(), clLime);
  EXPECT_EQ(A.GetIconBar()->GetRadioBorder(), clBlue);
  EXPECT_EQ(A.GetIconBar()->GetSize(), 30);
  EXPECT_EQ(A.GetIconBar()->GetSeparatorColor(), clGray);

  // Selected item: mirrors, border, font, radio border; not Color or CheckBorder.
  B.GetSelectedItem()->SetColor(clRed);
  B.GetSelectedItem()->SetCheckBorder(clRed);
  B.GetSelectedItem()->SetColorMirror(clLime);
  B.GetSelectedItem()->SetBorderColor(clBlue);
  B.GetSelectedItem()->SetRadioBorder(clTeal);
  B.GetSelectedItem()->GetFont()->SetName("Arial");
  A.GetSelectedItem()->Assign(B.GetSelectedItem());
  EXPECT_EQ(A.GetSelectedItem()->GetColor(), 0xC2EEFF);
  // BorderColor has just become blue in A by the same Assign, so the old value here shows that the
  // check border is held separately and was left out of the copy.
  EXPECT_EQ(A.GetSelectedItem()->GetCheckBorder(), 0x6F4B4B);
  EXPECT_EQ(A.GetSelectedItem()->GetColorMirror(), clLime);
  EXPECT_EQ(A.GetSelectedItem()->GetBorderColor(), clBlue);
  EXPECT_EQ(A.GetSelectedItem()->GetRadioBorder(), clTeal);
  EXPECT_EQ(A.GetSelectedItem()->GetFont()->GetName(), "Arial");

  // Root item: selected and hover looks but not the hover mirror pair or the bar gradient.
  B.GetRootItem()->SetColor(clRed);
  B.GetRootItem()->SetSelectedColorMirrorTo(clLime);
  B.GetRootItem()->SetHoverColorMirror(clLime);
  B.GetRootItem()->SetHoverTextColor(clBlue);
  A.GetRootItem()->Assign(B.GetRootItem());
  EXPECT_EQ(A.GetRootItem()->GetColor(), 0xE5D7D7);
  EXPECT_EQ(A.GetRootItem()->GetSelectedColorMirrorTo(), clLime);
  // The selected mirror pair is copied but the hover one isn't. B's lime stays behind and A keeps
  // clNone.
  EXPECT_EQ(A.GetRootItem()->GetHoverColorMirror(), clNone);
  EXPECT_EQ(A.GetRootItem()->GetHoverTextColor(), clBlue);

  // Background: picture, offsets and position; not margins or colours.
  B.GetBackground()->GetImage()->GetBitmap()->SetSize(5, 5);
  B.GetBackground()->SetOffsetX(3);
  B.GetBackground()->SetPosition(AdvMenus::bpXY);
  B.GetBackground()->SetMarginX(4);
  B.GetBackground()->SetColor(clRed);
  A.GetBackground()->Assign(B.GetBackground());
  // Giving B's bitmap a size of 5 by 5 was enough for it to count as a picture, and the copy in A
  // counts as one too.
  EXPECT_TRUE(A.GetBackground()->HasPicture());
  EXPECT_EQ(A.GetBackground()->GetOffsetX(), 3);
  EXPECT_EQ(A.GetBackground()->GetPosition(), AdvMenus::bpXY);
  EXPECT_EQ(A.GetBackground()->GetMarginX(), 0);
  EXPECT_EQ(A.GetBackground()->GetColor(), 0xFFFAFD);

  // Separator: its own fields and then the gradient bar's.
  B.GetSeparator()->SetWidth(3);
  B.GetSeparator()->SetColor(clRed);
  A.GetSeparator()->Assign(B.GetSeparator());
  EXPECT_EQ(A.GetSeparator()->GetWidth(), 3);
  // Unlike the icon bar, whose gradient colour stayed at its default above, the separator does
  // take over Color.
  EXPECT_EQ(A.GetSeparator()->GetColor(), clRed);

  // Side bar: not the splitter colours or VisibleIn; the caption part always.
  B.GetSideBar()->SetSize(40);
  B.GetSideBar()->SetSplitterColor(clRed);
  B.GetSideBar()->SetVisibleIn(viAnyLevel);
  B.GetSideBar()->SetCaption("Quenlow");
  A.GetSideBar()->Assign(B.GetSideBar());
  EXPECT_EQ(A.GetSideBar()->GetSize(), 40);
  EXPECT_EQ(A.GetSideBar()->GetSplitterColor(), 0x808080);
  EXPECT_EQ(A.GetSideBar()->GetVisibleIn(), viFirstVisible);
  EXPECT_EQ(A.GetSideBar()->GetCaption(), "Quenlow");

  // Glyphs: three copies, not shared bitmaps.
  B.GetGlyphs()->GetCheck()->SetSize(10, 10);
  A.GetGlyphs()->Assign(B.GetGlyphs());
  // A new check glyph is 16 wide, so a width of 10 can be told apart from the default.
  EXPECT_EQ(A.GetGlyphs()->GetCheck()->GetWidth(), 10);
  EXPECT_NE(A.GetGlyphs()->GetCheck(), B.GetGlyphs()->GetCheck());

  // Unrelated sources are refused.
  TFont F;
  // A font has nothing in common with an icon bar. The next line shows that being a part of the
  // same styler isn't enough either: the glyphs refuse the icon bar.
  EXPECT_THROW(A.GetIconBar()->Assign(&F), EConvertError);
  EXPECT_THROW(A.GetGlyphs()->Assign(A.GetIconBar()), EConvertError);
}

TEST_F(MenuStylerTest, StylerAssignCopiesPartsButKeepsBorderColour) {
  TAdvMenuStyler A(nullptr), B(nullptr);
  B.SetMenuBorderColor(clRed);
  B.GetIconBar()->SetSize(40);
  B.GetSeparator()->SetWidth(2);
  B.GetFont()->SetName("Arial");
  // A new styler has this set to true, so a false read from A after the Assign shows that the flag
  // was copied.
  B.SetUseSystemFont(false);
  A.Assign(&B);
  EXPECT_EQ(A.GetMenuBorderColor(), 0x7C7C94);
  EXPECT_EQ(A.GetIconBar()->GetSize(), 40);
  EXPECT_EQ(A.GetSeparator()->GetWidth(), 2);
  EXPECT_EQ(A.GetFont()->GetName(), "Arial");
  EXPECT_FALSE(A.GetUseSystemFont());
  // Only a TAdvMenuStyler (or descendant) is a source; the office styler is not one.
  TAdvMenuOfficeStyler O(nullptr);
  TCustomAdvMenuStyler Plain(nullptr);
  // The text is checked as well as the type: it names the source's class first and the target's
  // second.
  try {
    A.Assign(&O);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a TAdvMenuOfficeStyler to a TAdvMenuStyler");
  }
  EXPECT_THROW(A.Assign(&Plain), EConvertError);
  // The other way round works. Plain is refused as a source for A but accepts B as its own source,
  // so what counts is the class of the object copied from.
  EXPECT_NO_THROW(Plain.Assign(&B));
}

// Follows a change from a styler's part to the menu. Some setters make the menu measure its items
// again and others don't, and the running count tells them apart.
TEST_F(MenuStylerTest, PartsNotifyTheAttachedMenu) {
  auto* Owner = new TForm(Application);
  auto* M = new TCountingPopupMenu(Owner);
  TAdvMenuStyler S(nullptr);
  M->SetMenuStyler(&S);
  // Attaching links both ways: the styler knows its menu, and its parts reach that same menu,
  // which is how a change in the icon bar can get to it.
  EXPECT_EQ(S.GetAttachedMenu(), M);
  EXPECT_EQ(S.GetIconBar()->GetMenu(), M);
  // Clears whatever attaching the styler added, so the totals below start from zero.
  M->Remeasures = 0;
  S.GetIconBar()->SetSize(10);
  // Sizes below 16 are raised to 16, so the requested 10 isn't kept.
  EXPECT_EQ(S.GetIconBar()->GetSize(), 16);
  S.GetIconBar()->SetSize(30);
  EXPECT_EQ(S.GetIconBar()->GetSize(), 30);
  // One for the raised size of 16 and one for 30; the limit doesn't suppress the notification.
  EXPECT_EQ(M->Remeasures, 2);
  // Plain notifications and stored values do not re-measure.
  S.GetIconBar()->SetCheckColor(clRed);
  S.GetSelectedItem()->SetBorderColor(clRed);
  S.GetSideBar()->GetImage()->SetPosition(AdvMenus::bpTiled);
  EXPECT_EQ(M->Remeasures, 2);
  // Re-measure: root-item colours, fonts, the side bar, its image.
  S.GetRootItem()->SetHoverColor(clRed);
  S.GetSelectedItem()->SetUseSystemFont(false);
  // Hands the styler its own font back. The setter still triggers a measurement, so the call
  // counts although the font is the same; the side bar is handed back to itself below for the same
  // reason.
  S.SetFont(S.GetFont());
  TBackground Pic;
  S.GetSideBar()->SetImage(&Pic);
  S.SetSideBar(S.GetSideBar());
  // The earlier 2 plus 5: hover colour, the UseSystemFont switch, font, side-bar image and the
  // side bar itself.
  EXPECT_EQ(M->Remeasures, 7);
  // The side bar's own visibility re-measures a main menu with a window only.
  S.GetSideBar()->SetVisible(true);
  EXPECT_EQ(M->Remeasures, 7);
  // S is destroyed when this body ends, while the menu lives on the heap under its form. Detaching
  // here, with both still alive, keeps the menu from being left with a styler that is gone.
  M->SetMenuStyler(nullptr);
}

// ---- The office styler ----

TEST_F(MenuStylerTest, OfficeStylerStartsBlueAndPresetsLeaveTheirGapsAlone) {
  // No style is set before the first checks, so they show that the constructor itself applies the
  // blue preset.
  TAdvMenuOfficeStyler S(nullptr);
  EXPECT_EQ(S.GetStyle(), osOffice2003Blue);
  EXPECT_FALSE(S.GetAutoThemeAdapt());
  EXPECT_EQ(S.GetMenuBorderColor(), 0x962D00);
  EXPECT_EQ(S.GetIconBar()->GetColor(), 0xFFEFE3);
  EXPECT_EQ(S.GetIconBar()->GetColorTo(), 0xE4AD87);
  EXPECT_EQ(S.GetSeparator()->GetColor(), 0xCB8C6A);

  // XP after blue keeps what the XP preset does not set.
  S.SetStyle(osOfficeXP);
  // This and the two radio values below come from blue, whereas the clBtnFace and clWindow checks
  // after them are values XP does set.
  EXPECT_EQ(S.GetRootItem()->GetGradientDirection(), gdHorizontal);
  EXPECT_EQ(S.GetIconBar()->GetRadioColor(), 0x6FC0FF);
  EXPECT_EQ(S.GetIconBar()->GetRadioBorder(), 0x800000);
  EXPECT_EQ(S.GetIconBar()->GetCheckColor(), clBtnFace);
  EXPECT_EQ(S.GetBackground()->GetColor(), clWindow);

  // Custom after Luna keeps every Luna value.
  S.SetStyle(osOffice2007Luna);
  // Changes the reported style without touching the colours, which lets a preset serve as the
  // starting point for a custom look.
  S.SetStyle(osCustom);
  EXPECT_EQ(S.GetStyle(), osCustom);
  EXPECT_EQ(S.GetRootItem()->GetSelectedColorMirror(), 0x0E72F1);
  EXPECT_EQ(S.GetRootItem()->GetGradientDirection(), gdVertical);
  EXPECT_EQ(S.GetIconBar()->GetSeparatorColor(), 0xC5C5C5);

  // The program's olive preset.
  S.SetStyle(osOffice2003Olive);
  // Leaving a field alone and setting it to clNone are different things. Olive clears the selected
  // mirror colour, which was 0x0E72F1 under Luna, but keeps Luna's icon-bar separator of 0xC5C5C5.
  struct {
    const char* Name;
    TColor Value, Expected;
  } Olive[] = {
      {"Background.Color", S.GetBackground()->GetColor(), 0xF6F6F6},
      {"MenuBorderColor", S.GetMenuBorderColor(), 0x5E8D75},
      {"RootItem.Color", S.GetRootItem()->GetColor(), 0xA8D9D9},
      {"RootItem.ColorTo", S.GetRootItem()->GetColorTo(), 0xE4F0F2},
      {"RootItem.SelectedColor", S.GetRootItem()->GetSelectedColor(), 0xD5F0EC},
      {"RootItem.SelectedColorMirror", S.GetRootItem()->GetSelectedColorMirror(), clNone},
      {"RootItem.SelectedBorderColor", S.GetRootItem()->GetSelectedBorderColor(), 0x5E8D75},
      {"SelectedItem.BorderColor", S.GetSelectedItem()->GetBorderColor(), 0x385D3F},
      {"SelectedItem.ColorTo", S.GetSelectedItem()->GetColorTo(), clNone},
      {"IconBar.Color", S.GetIconBar()->GetColor(), 0xEDFFFF},
      {"IconBar.ColorTo", S.GetIconBar()->GetColorTo(), 0x92C7B8},
      {"IconBar.CheckBorder", S.GetIconBar()->GetCheckBorder(), 0x385D3F},
      // Luna's icon-bar separator stays: olive does not set it.
      {"IconBar.SeparatorColor", S.GetIconBar()->GetSeparatorColor(), 0xC5C5C5},
      {"Separator.Color", S.GetSeparator()->GetColor(), 0x588060},
  };
  for (const auto& C : Olive) EXPECT_EQ(C.Value, C.Expected) << C.Name;
}

// Covers the two ways a style arrives from outside: through the appearance interface, and from the
// desktop theme by way of a window message or the end of loading.
TEST_F(MenuStylerTest, OfficeStylerTakesAppearanceStylesAndThemeSchemes) {
  TAdvMenuOfficeStyler S(nullptr);
  IAppearanceStyle* I = GetAppearanceStyleIntf(&S);
  // ASSERT stops the test here on null, since the loop below calls through this pointer.
  ASSERT_NE(I, nullptr);
  struct {
    TAppearanceStyle In;
    TOfficeStyle Out;
  } Map[] = {
      {asOffice2003Silver, osOffice2003Silver}, {asOffice2003Olive, osOffice2003Olive},
      {asOffice2003Classic, osOfficeXP},        {asWindowsXP, osOfficeXP},
      {asWhidbey, osOfficeXP},                  {asOffice2007Luna, osOffice2007Luna},
      {asOffice2007Obsidian, osOffice2007Obsidian}, {asOffice2007Silver, osOffice2007Silver},
      {asOffice2003Blue, osOffice2003Blue},     {asCustom, osOffice2003Blue},
  };
  // The mapping is many to one: classic 2003, Windows XP and Whidbey all end as the XP preset. The
  // rows run on one styler, so each starts from the style the row before it left.
  for (const auto& M : Map) {
    I->ApplyStyle(M.In);
    EXPECT_EQ(S.GetStyle(), M.Out) << int(M.In);
  }
  EXPECT_EQ(OfficeStyleForScheme(1), osOffice2003Blue);
  EXPECT_EQ(OfficeStyleForScheme(2), osOffice2003Olive);
  EXPECT_EQ(OfficeStyleForScheme(3), osOffice2003Silver);
  // Schemes 1 to 3 have a 2003 preset of their own; 0 falls back to XP.
  EXPECT_EQ(OfficeStyleForScheme(0), osOfficeXP);

  // Without a visual-style theme, following the desktop means the XP preset.
  auto* Form = new TForm(Application);
  // Owned by a form, unlike the stylers above that have no owner, because the notifier checked
  // next takes that form as its parent window.
  auto* Follow = new TAdvMenuOfficeStyler(Form);
  ASSERT_NE(Follow->GetNotifier(), nullptr);
  EXPECT_EQ(Follow->GetNotifier()->GetParent(), Form);
  // SendMessage returns after the window has handled the message, so the style can be checked on
  // the very next line without pumping a queue.
  SendMessage(Follow->GetNotifier()->GetHandle(), WM_THEMECHANGED);
  EXPECT_EQ(Follow->GetStyle(), osOffice2003Blue);  // AutoThemeAdapt is off
  Follow->SetAutoThemeAdapt(true);
  SendMessage(Follow->GetNotifier()->GetHandle(), WM_THEMECHANGED);
  EXPECT_EQ(Follow->GetStyle(), osOfficeXP);
  // An explicit style that differs from XP, so the final check can show that finishing a load
  // replaces it with the desktop's choice while AutoThemeAdapt is on.
  Follow->SetStyle(osOffice2003Olive);
  Follow->BeginLoading();
  Follow->EndLoading();
  EXPECT_EQ(Follow->GetStyle(), osOfficeXP);
}

}  // namespace
