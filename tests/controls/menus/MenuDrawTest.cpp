#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/menus/MenuTestSupport.h"
#include "support/TestSupport.h"

using namespace menutest;

namespace {

class MenuDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    MenuIdleHandler = nullptr;
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 300, 200);
    Popup = new TAdvPopupMenu(Form);
    Styler = new TAdvMenuStyler(Form);
    Popup->SetMenuStyler(Styler);
    Measure.GetFont()->Assign(Screen->GetMenuFont());
  }
  void TearDown() override {
    MenuIdleHandler = nullptr;
    CancelMenu();
    ResetApplication();
  }
  TMenuItem* Add(TMenuItem* Parent, const std::string& Caption, int Image = -1, TShortCut SC = 0) {
    auto* I = new TMenuItem(Form);
    I->SetCaption(Caption);
    I->SetImageIndex(Image);
    I->SetShortCut(SC);
    Parent->Add(I);
    return I;
  }
  int TextW(const std::string& S) {
    TRect R{0, 0, 0, 0};
    DrawText(&Measure, S, R, DT_CALCRECT | DT_SINGLELINE);
    return R.Width();
  }
  int TextH(const std::string& S) {
    TRect R{0, 0, 0, 0};
    DrawText(&Measure, S, R, DT_CALCRECT | DT_SINGLELINE);
    return R.Height();
  }
  TSize Measured(TMenuItem* I, int W = 0, int H = 19) {
    TCanvas C;
    C.GetFont()->Assign(Screen->GetMenuFont());
    MenuItemMeasure(I, &C, W, H, IsSideBarShown(I));
    return {W, H};
  }

  TForm* Form = nullptr;
  TAdvPopupMenu* Popup = nullptr;
  TAdvMenuStyler* Styler = nullptr;
  TCanvas Measure;
};

TEST_F(MenuDrawTest, MeasuredHeightsAndWidths) {
  TMenuItem* Root = Popup->GetItems();
  TMenuItem* Plain = Add(Root, "Remove Item");
  TMenuItem* Line = Add(Root, "-");
  TMenuItem* Keyed = Add(Root, "&New", -1, ShortCut('N', {ssCtrl}));
  TMenuItem* Win = Add(Root, "&New", -1, static_cast<TShortCut>(ShortCut('N', {ssCtrl}) | 0x0200));

  // No image list: ((19 - 3 + 5 + 1) div 2) * 2 = 22; icon bar + 15 + text + 7.
  EXPECT_EQ(Measured(Plain), (TSize{24 + 15 + TextW("Remove Item") + 7, 22}));
  EXPECT_EQ(Measured(Line), (TSize{-2, 3}));
  EXPECT_EQ(Measured(Keyed).cx, 24 + 15 + TextW("&NewCtrl+N") + 7);
  EXPECT_EQ(MenuShortCutText(Win->GetShortCut()), "Win+Ctrl+N");
  EXPECT_EQ(Measured(Win).cx, 24 + 15 + TextW("&NewWin+Ctrl+N") + 7 + Measure.TextWidth("Win+"));
  Styler->GetSeparator()->SetWidth(4);
  EXPECT_EQ(Measured(Line).cy, 6);

  // With an image list every popup item is at least the list's height + 5, even without an image.
  TImageList IL(nullptr);
  IL.SetSize(16, 20);
  Popup->SetImages(&IL);
  EXPECT_EQ(Measured(Plain).cy, 26);
  EXPECT_EQ(Measured(Plain, 0, 24).cy, 30);  // the larger of the two, + 5, even
  // Without the system font: text height + 6, rounded up to even, whatever the image.
  Styler->SetUseSystemFont(false);
  Styler->GetFont()->SetHeight(-15);
  Measure.GetFont()->Assign(Styler->GetFont());
  int Expected = ((TextH("Remove Item") + 6 + 1) / 2) * 2;
  EXPECT_EQ(Measured(Plain).cy, Expected);
  EXPECT_EQ(Measured(Plain).cx, 24 + 15 + TextW("Remove Item") + 7);
  Popup->SetImages(nullptr);

  // A wider icon bar widens every item.
  Styler->GetIconBar()->SetSize(30);
  EXPECT_EQ(Measured(Plain).cx, 30 + 15 + TextW("Remove Item") + 7);
}

TEST_F(MenuDrawTest, MenuBarItemsAndTheSideBar) {
  auto* Main = new TAdvMainMenu(Form);
  TMenuItem* File = Add(Main->GetItems(), "&File");
  TMenuItem* Help = Add(Main->GetItems(), "Help", 3);
  TMenuItem* New = Add(File, "&New");
  TMenuItem* About = Add(Help, "About ...");
  TMenuItem* Pop = Add(Popup->GetItems(), "Add Item");
  ASSERT_TRUE(IsRootItem(File));
  ASSERT_FALSE(IsRootItem(New));
  ASSERT_FALSE(IsRootItem(Pop));
  // A bar item: the bar button height; its width is the text alone (plus an image when it has
  // one from a list).
  EXPECT_EQ(Measured(File), (TSize{TextW("&File"), 19}));
  EXPECT_EQ(Measured(Help), (TSize{TextW("Help"), 19}));
  TImageList IL(nullptr);
  IL.SetSize(16, 16);
  Main->SetImages(&IL);
  EXPECT_EQ(Measured(Help).cx, 16 + TextW("Help") + 7);
  EXPECT_EQ(Measured(File).cx, TextW("&File"));
  Main->SetImages(nullptr);

  // The side bar widens only the drop-down of the first visible bar item; popup menus never.
  TCustomAdvMenuStyler* S = Main->GetCurrentStyler();
  S->GetSideBar()->SetVisible(true);
  int Plain = Measured(About).cx;
  EXPECT_TRUE(IsSideBarShown(New));
  EXPECT_FALSE(IsSideBarShown(About));
  EXPECT_EQ(Measured(New).cx, 24 + 15 + TextW("&New") + 7 + 24 + 1);
  EXPECT_EQ(Measured(About).cx, Plain);
  Styler->GetSideBar()->SetVisible(true);
  EXPECT_FALSE(IsSideBarShown(Pop));
  Styler->GetSideBar()->SetVisibleIn(viFirstLevel);
  EXPECT_TRUE(IsSideBarShown(Pop));
  File->SetVisible(false);
  S->GetSideBar()->SetVisibleIn(viFirstVisible);
  EXPECT_TRUE(IsSideBarShown(About));  // Help is now the first visible bar item
  // A side bar item after a column break is not widened.
  TMenuItem* Col = Add(Help, "Next column");
  Col->SetBreak(mbBreak);
  EXPECT_EQ(Measured(Col).cx, 24 + 15 + TextW("Next column") + 7);
}

// ---- A popup with icons, checks, a radio item, a separator, a disabled item and a submenu ----

struct TPopupShot {
  TBitmap Bitmap;
  TRect Window;                // screen
  std::vector<TRect> Items;    // bitmap coordinates
  TColor At(int X, int Y) { return Bitmap.GetCanvas()->GetPixels(X, Y); }
};

TEST_F(MenuDrawTest, PopupItemsAreDrawnInTheStylersLook) {
  TImageList* IL = ProgramImages(Form);
  Popup->SetImages(IL);
  TMenuItem* Root = Popup->GetItems();
  Add(Root, "Cut", 6, ShortCut('X', {ssCtrl}));
  TMenuItem* Checked = Add(Root, "Checked");
  Checked->SetChecked(true);
  TMenuItem* Radio = Add(Root, "Radio");
  Radio->SetRadioItem(true);
  Radio->SetChecked(true);
  TMenuItem* ImageChecked = Add(Root, "Image checked", 7);
  ImageChecked->SetChecked(true);
  Add(Root, "-");
  TMenuItem* Disabled = Add(Root, "Disabled");
  Disabled->SetEnabled(false);
  TMenuItem* More = Add(Root, "More");
  Add(More, "Inner");
  Styler->GetIconBar()->SetRadioColor(clLime);
  for (int i = 0; i < Root->GetCount(); ++i) EXPECT_TRUE(Root->GetItems(i)->OnAdvancedDrawItem) << i;

  TPopupShot Shot;
  MenuIdleHandler = [&] {
    HWND W = GetMenuPopupWindow(1);
    ASSERT_NE(W, nullptr);
    TRect First;
    ASSERT_TRUE(GetMenuItemRect(W, nullptr, 0, &First));
    InputMouseMove(Center(First));  // Cut is selected
    Pump();
    GetWindowRect(W, &Shot.Window);
    ASSERT_TRUE(RenderMenuPopup(W, &Shot.Bitmap));
    TRect R;
    for (int i = 0; GetMenuItemRect(W, nullptr, i, &R); ++i)
      Shot.Items.push_back(TRect{R.Left - Shot.Window.Left, R.Top - Shot.Window.Top, R.Right - Shot.Window.Left,
                                 R.Bottom - Shot.Window.Top});
    EXPECT_TRUE(IsPopupFrameHooked(W));
    CancelMenu();
  };
  Popup->Popup(200, 150);
  ASSERT_EQ(Shot.Items.size(), 7u);
  // The popup (the first list of a popup menu) moved up by one pixel.
  EXPECT_EQ(Shot.Window.Left, 200);
  EXPECT_EQ(Shot.Window.Top, 149);

  const int L = Shot.Items[0].Left;  // client origin in the bitmap
  const int Mid = (Shot.Items[5].Top + Shot.Items[5].Bottom) / 2;  // a row without a check box
  // Frame: one ring of the border colour, then background; no gap for a popup menu.
  EXPECT_EQ(Shot.At(0, Mid), 0x7C7C94);
  EXPECT_EQ(Shot.At(1, Mid), 0xFFFAFD);
  EXPECT_EQ(Shot.At(2, Mid), 0xFFFAFD);
  for (int X = 0; X < Shot.Bitmap.GetWidth(); X += 7) EXPECT_EQ(Shot.At(X, 0), 0x7C7C94) << X;
  // Icon bar: a horizontal gradient from its colour toward its colour-to; background right of it.
  EXPECT_EQ(Shot.At(L, Mid), 0xFFF9F9);
  int R2, G2, B2;
  SplitColor(Shot.At(L + 23, Mid), R2, G2, B2);
  EXPECT_EQ(R2, 0xF9 + (0xA1 - 0xF9) * 23 / 24);
  EXPECT_EQ(Shot.At(Shot.Items[5].Right - 3, Mid), 0xFFFAFD);

  // The selected item: its colour inside a frame of the border colour.
  const TRect& Cut = Shot.Items[0];
  EXPECT_EQ(Shot.At(Cut.Left, Cut.Top + 5), 0x6F4B4B);
  EXPECT_EQ(Shot.At(Cut.Right - 1, Cut.Top + 5), 0x6F4B4B);
  EXPECT_EQ(Shot.At(Cut.Left + 40, Cut.Top + 2), 0xC2EEFF);
  // Its shortcut ends ten pixels before the item's right edge.
  int Rightmost = -1;
  for (int X = Cut.Left + 24; X < Cut.Right - 1; ++X)
    for (int Y = Cut.Top + 2; Y < Cut.Bottom - 2; ++Y)
      if ((Shot.At(X, Y) & 0xFF) < 0x80) Rightmost = X;
  EXPECT_LE(Rightmost, Cut.Right - 11);
  EXPECT_GE(Rightmost, Cut.Right - 14);
  // Its image sits in the middle of the icon bar.
  TRect IR{Cut.Left, Cut.Top + 1, Cut.Left + 24, Cut.Bottom - 1};
  CenterRect(IR, std::min(IR.Width(), IR.Height()), std::min(IR.Width(), IR.Height()));
  CenterRect(IR, 16, 16);
  EXPECT_EQ(Shot.At(IR.Left + 6, IR.Top + 8), clWhite);  // the page icon's body

  // A checked item without an image: the check glyph in clBtnText in a box of the check colours.
  auto GlyphBox = [&](const TRect& Item, TRect& Box, TRect& Glyph) {
    Box = TRect{Item.Left, Item.Top + 1, Item.Left + 24, Item.Bottom - 1};
    int S = std::min(Box.Width(), Box.Height());
    CenterRect(Box, S, S);
    Glyph = Box;
    CenterRect(Glyph, 16, 16);
  };
  TRect Box, Glyph;
  GlyphBox(Shot.Items[1], Box, Glyph);
  EXPECT_EQ(Shot.At(Box.Left, (Box.Top + Box.Bottom) / 2), 0x6F4B4B);
  EXPECT_EQ(Shot.At(Glyph.Left + 1, Glyph.Top + 1), 0x6FC0FF);
  TColor Ink = ColorToRGB(clBtnText);
  EXPECT_EQ(Shot.At(Glyph.Left + 11, Glyph.Top + 4), Ink);
  EXPECT_EQ(Shot.At(Glyph.Left + 6, Glyph.Top + 11), Ink);
  EXPECT_EQ(Shot.At(Glyph.Left + 5, Glyph.Top + 7), 0x6FC0FF);  // not part of the tick
  // The radio item: the dot in the radio colours.
  GlyphBox(Shot.Items[2], Box, Glyph);
  EXPECT_EQ(Shot.At(Glyph.Left + 1, Glyph.Top + 1), clLime);
  EXPECT_EQ(Shot.At(Glyph.Left + 7, Glyph.Top + 7), Ink);
  EXPECT_EQ(Shot.At(Glyph.Left + 4, Glyph.Top + 7), clLime);
  // A checked item with an image: the image over a check box.
  GlyphBox(Shot.Items[3], Box, Glyph);
  EXPECT_EQ(Shot.At(Box.Left, (Box.Top + Box.Bottom) / 2), 0x6F4B4B);
  EXPECT_EQ(Shot.At(Box.Left + 1, Box.Top + 1), 0x6FC0FF);
  EXPECT_EQ(Shot.At(Glyph.Left + 5, Glyph.Top + 10), 0x40C8F0);  // the folder icon

  // The separator: one line in the middle, from icon bar + margin to the right margin.
  const TRect& Sep = Shot.Items[4];
  int SepY = Sep.Top + Sep.Height() / 2;
  EXPECT_EQ(Sep.Height(), 3);
  EXPECT_EQ(Shot.At(Sep.Left + 26, SepY), 0x8F6D6E);
  EXPECT_NE(Shot.At(Sep.Left + 25, SepY), 0x8F6D6E);
  EXPECT_EQ(Shot.At(Sep.Right - 3, SepY), 0x8F6D6E);
  EXPECT_NE(Shot.At(Sep.Right - 2, SepY), 0x8F6D6E);
  EXPECT_NE(Shot.At(Sep.Left + 40, SepY - 1), 0x8F6D6E);

  // The disabled item's caption is drawn twice: in clBtnHighlight one pixel down and right,
  // then in clBtnShadow.
  const TRect& Dis = Shot.Items[5];
  // (Text is anti-aliased: its darkest pixels carry the ink colour.)
  int Highlight = 0, Darkest = 3 * 255;
  for (int X = Dis.Left + 24; X < Dis.Right; ++X)
    for (int Y = Dis.Top; Y < Dis.Bottom; ++Y) {
      int R, G, B;
      SplitColor(Shot.At(X, Y), R, G, B);
      Darkest = std::min(Darkest, R + G + B);
      if (Shot.At(X, Y) == ColorToRGB(clBtnHighlight)) ++Highlight;
    }
  int SR, SG, SB;
  SplitColor(clBtnShadow, SR, SG, SB);
  EXPECT_NEAR(Darkest, SR + SG + SB, 9);
  EXPECT_GE(Highlight, 3);

  // The submenu arrow: the glyph in black near the right edge.
  const TRect& Sub = Shot.Items[6];
  int AY = (Sub.Top + Sub.Bottom - 5) / 2;
  TRect A{Sub.Right - 8, AY, Sub.Right - 5, AY + 6};
  CenterRect(A, 4, 7);
  EXPECT_EQ(Shot.At(A.Left, A.Top), clBlack);
  EXPECT_EQ(Shot.At(A.Left + 3, A.Top + 3), clBlack);
  EXPECT_NE(Shot.At(A.Left + 3, A.Top), clBlack);
  EXPECT_EQ(L, MenuPopupFrame);
}

TEST_F(MenuDrawTest, MenuBarDropDownsAndCascades) {
  TProgramMenu P;
  P.Build();
  TMenuItem* Recent = P.Items["RecentProjects1"];
  P.Add(Recent, "Recent1", "C:\\one.onx");  // hooked: the menu is updating
  ASSERT_TRUE(P.Items["Recent1"]->OnAdvancedDrawItem);
  HWND W = P.Form->GetHandle();
  TCustomAdvMenuStyler* S = P.Styler;

  // The last bar item paints the bar's gradient on to the end of the client area.
  UpdateAllWindows();
  TBitmap Bar;
  Bar.SetSurface(CaptureWindowSurface(W));
  TRect WR, CR, Help;
  GetWindowRect(W, &WR);
  GetClientRect(W, &CR);
  ASSERT_TRUE(GetMenuItemRect(W, P.Menu->GetItems(), 3, &Help));
  TPoint CO = P.Form->ClientToScreen({0, 0});
  int Y = (Help.Top + Help.Bottom) / 2 - WR.Top;
  int Left = CO.X - WR.Left, Width = CR.Width();
  for (int X : {Help.Right - WR.Left + 5, Left + Width - 1}) {
    int R, G, B, R1, G1, B1, R2, G2, B2;
    SplitColor(Bar.GetCanvas()->GetPixels(X, Y), R, G, B);
    SplitColor(S->GetRootItem()->GetColor(), R1, G1, B1);
    SplitColor(S->GetRootItem()->GetColorTo(), R2, G2, B2);
    EXPECT_NEAR(R, R1 + (R2 - R1) * (X - Left) / Width, 1) << X;
    EXPECT_NEAR(B, B1 + (B2 - B1) * (X - Left) / Width, 1) << X;
  }

  // The drop-down hangs from its bar item, with a gap in its border under the item.
  TRect File;
  ASSERT_TRUE(GetMenuItemRect(W, P.Menu->GetItems(), 0, &File));
  Click(Center(File));
  ASSERT_EQ(GetMenuPopupCount(), 1);
  HWND Drop = GetMenuPopupWindow(1);
  TRect DR;
  UpdateAllWindows();
  GetWindowRect(Drop, &DR);
  EXPECT_EQ(DR.Left, File.Left);
  EXPECT_EQ(DR.Top, File.Bottom - 1);
  TBitmap D;
  ASSERT_TRUE(RenderMenuPopup(Drop, &D));
  TColor Border = S->GetMenuBorderColor(), Back = S->GetBackground()->GetColor();
  EXPECT_EQ(D.GetCanvas()->GetPixels(0, 0), Border);
  EXPECT_EQ(D.GetCanvas()->GetPixels(1, 0), Back);
  EXPECT_EQ(D.GetCanvas()->GetPixels(File.Width() - 2, 0), Back);
  EXPECT_EQ(D.GetCanvas()->GetPixels(File.Width() - 1, 0), Border);
  EXPECT_EQ(D.GetCanvas()->GetPixels(File.Width() + 10, 0), Border);
  // The open bar item: selected colours in its border colour.
  Bar.SetSurface(CaptureWindowSurface(W));
  EXPECT_EQ(Bar.GetCanvas()->GetPixels(File.Left - WR.Left, File.Top - WR.Top + 3), S->GetRootItem()->GetSelectedBorderColor());

  // A cascade opens clear of its parent's frame.
  TRect RecentR;
  ASSERT_TRUE(GetMenuItemRect(Drop, nullptr, 2, &RecentR));
  InputMouseMove(Center(RecentR));
  Pump();
  AdvanceTestClock(1000);
  Pump();
  ASSERT_EQ(GetMenuPopupCount(), 2);
  HWND Cascade = GetMenuPopupWindow(2);
  UpdateAllWindows();
  TRect CRc;
  GetWindowRect(Cascade, &CRc);
  EXPECT_EQ(CRc.Left, DR.Right);
  EXPECT_TRUE(IsPopupFrameHooked(Cascade));

  // Hiding a popup takes the frame's window procedure off it again.
  ASSERT_TRUE(IsPopupFrameHooked(Drop));
  SendMessage(Cascade, WM_SHOWWINDOW, 0, 0);
  EXPECT_FALSE(IsPopupFrameHooked(Cascade));
  CancelMenu();
  EXPECT_FALSE(IsPopupFrameHooked(Drop));
}

TEST_F(MenuDrawTest, SideBarWithRotatedCaption) {
  TSideBar* SB = Styler->GetSideBar();
  SB->SetVisible(true);
  SB->SetVisibleIn(viFirstLevel);
  SB->SetCaption("Quenlow");
  SB->GetBackground()->SetColor(clNavy);
  SB->GetBackground()->SetColorTo(clNone);
  SB->GetImage()->SetColor(clNone);
  TMenuItem* Root = Popup->GetItems();
  for (const char* C : {"Add Item", "Remove Item", "-", "Properties", "Refresh", "Close"}) Add(Root, C);
  TBitmap Shot;
  TRect WR, First;
  MenuIdleHandler = [&] {
    HWND W = GetMenuPopupWindow(1);
    GetWindowRect(W, &WR);
    GetMenuItemRect(W, nullptr, 0, &First);
    ASSERT_TRUE(RenderMenuPopup(W, &Shot));
    CancelMenu();
  };
  Popup->Popup(100, 100);
  ASSERT_FALSE(Shot.GetEmpty());
  Shot.SaveToPNGFile(OutputPath("advmenu-sidebar.png"));
  TCanvas* C = Shot.GetCanvas();
  int L = First.Left - WR.Left, H = Shot.GetHeight();
  // Border at the band's edge, the band's colour, the splitter column, then the icon bar.
  EXPECT_EQ(C->GetPixels(L, H / 2), 0xA19D9D);
  EXPECT_EQ(C->GetPixels(L + 2, H - 8), clNavy);
  EXPECT_EQ(C->GetPixels(L + 23, H / 2), 0xA19D9D);
  EXPECT_EQ(C->GetPixels(L + 24, H / 2), 0x808080);
  EXPECT_EQ(C->GetPixels(L + 25, H / 2), 0xFFF9F9);
  // The caption: white text running upward from the bottom of the band.
  int White = 0, Top = H;
  for (int Y = 0; Y < H; ++Y)
    for (int X = L + 1; X < L + 23; ++X)
      if (C->GetPixels(X, Y) == clWhite) {
        ++White;
        Top = std::min(Top, Y);
      }
  EXPECT_GT(White, 30);
  EXPECT_GT(Top, 10);
}

// A styled popup walked with the keys and with the mouse shows at every step what a fresh paint
// of the whole popup shows: the items are repainted alone, the side bar and the frame are kept.
// In one column and in two (a break before "Open").
TEST_F(MenuDrawTest, AWalkShowsWhatAWholePaintShows) {
  TSideBar* SB = Styler->GetSideBar();
  SB->SetVisible(true);
  SB->SetVisibleIn(viFirstLevel);
  SB->SetCaption("Quenlow");
  SB->GetBackground()->SetColor(clNavy);
  Styler->SetMenuBorderColor(clMaroon);
  TMenuItem* Root = Popup->GetItems();
  for (bool Columns : {false, true}) {
    SCOPED_TRACE(Columns ? "two columns" : "one column");
    Root->Clear();
    for (const char* C : {"Add Item", "Remove Item", "-", "Properties", "Refresh", "-", "Close", "Open", "Save", "Print"})
      Add(Root, C, -1, C[0] == 'P' ? 16464 : 0);
    Root->GetItems(8)->SetEnabled(false);
    if (Columns) Root->GetItems(7)->SetBreak(mbBarBreak);
    auto Key = [](Word K) {
      InputKeyDown(K);
      InputKeyUp(K);
      Pump();
    };
    int Steps = 0;
    bool Done = false;
    // One walk: the pumps inside come back to the idle handler.
    MenuIdleHandler = [&] {
      if (Done) return;
      Done = true;
      HWND W = GetMenuPopupWindow(1);
      auto Same = [&](const std::string& How) {
        ++Steps;
        TBitmap Walked, Whole;
        ASSERT_TRUE(RenderMenuPopup(W, &Walked));
        InvalidateRect(W, nullptr, true);
        ASSERT_TRUE(RenderMenuPopup(W, &Whole));
        ASSERT_EQ(Walked.GetWidth(), Whole.GetWidth());
        int Differ = 0, FirstX = -1, FirstY = -1;
        for (int Y = 0; Y < Whole.GetHeight(); ++Y)
          for (int X = 0; X < Whole.GetWidth(); ++X)
            if (Walked.GetCanvas()->GetPixels(X, Y) != Whole.GetCanvas()->GetPixels(X, Y) && Differ++ == 0) {
              FirstX = X;
              FirstY = Y;
            }
        EXPECT_EQ(Differ, 0) << How << ": first at " << FirstX << "," << FirstY;
        EXPECT_EQ(Walked.GetCanvas()->GetPixels(0, 0), clMaroon) << How;
      };
      Same("opened");
      {
        // Every item of every column is painted: each caption leaves dark pixels in its place.
        TBitmap Shot;
        ASSERT_TRUE(RenderMenuPopup(W, &Shot));
        TRect WR, R;
        GetWindowRect(W, &WR);
        for (int i = 0; GetMenuItemRect(W, nullptr, i, &R); ++i) {
          TMenuItem* Item = Root->GetItems(i);
          if (Item->IsLine() || !Item->GetEnabled()) continue;
          int Dark = 0;
          for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
              TColor P = Shot.GetCanvas()->GetPixels(X - WR.Left, Y - WR.Top);
              if ((P & 0xFF) < 0x60 && ((P >> 8) & 0xFF) < 0x60 && ((P >> 16) & 0xFF) < 0x60) ++Dark;
            }
          EXPECT_GT(Dark, 10) << Item->GetCaption();
        }
      }
      for (int i = 0; i < 10; ++i) {
        Key(VK_DOWN);
        Same("Down " + std::to_string(i));
      }
      for (int i = 0; i < 3; ++i) {
        Key(VK_UP);
        Same("Up " + std::to_string(i));
      }
      Key(VK_END);
      Same("End");
      TRect R;
      for (int i = 0; GetMenuItemRect(W, nullptr, i, &R); i += 3) {
        InputMouseMove(Center(R));
        Pump();
        Same("hover " + std::to_string(i));
      }
      CancelMenu();
    };
    Popup->Popup(100, 100);
    MenuIdleHandler = nullptr;
    EXPECT_GT(Steps, 15);
  }
}

}  // namespace
