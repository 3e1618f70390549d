#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/AdvToolBtn.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "support/TestSupport.h"

namespace {

class ToolButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 300, 200);
    Form->SetColor(clWhite);
  }
  void TearDown() override { ResetApplication(); }

  TAdvToolButton* MakeButton(int X, int Y, int W = 81, int H = 22) {
    auto* B = new TAdvToolButton(Form);
    B->SetParent(Form);
    B->SetBounds(X, Y, W, H);
    B->OnClick = [this, B](TObject*) { Log.push_back("click " + B->GetName()); };
    return B;
  }
  void Show() {
    Form->Show();
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  static void Press(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    InputMouseDown(mbLeft, At(C, X, Y));
    Pump();
  }
  static void Release(TControl* C, int X, int Y) {
    InputMouseMove(At(C, X, Y));
    InputMouseUp(mbLeft, At(C, X, Y));
    Pump();
  }
  static void ClickAt(TControl* C, int X, int Y) {
    Press(C, X, Y);
    Release(C, X, Y);
  }
  TColor PixelAt(int X, int Y) {
    UpdateAllWindows();
    cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
    cairo_surface_flush(S);
    TPoint P = Form->ClientToScreen({X, Y});
    TRect WR;
    GetWindowRect(Form->GetHandle(), &WR);
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                            (P.Y - WR.Top) * cairo_image_surface_get_stride(S));
    TColor C = PixelToColor(Row[P.X - WR.Left]);
    cairo_surface_destroy(S);
    return C;
  }

  TForm* Form = nullptr;
  std::vector<std::string> Log;
};

TEST_F(ToolButtonTest, PressMoveAndReleaseFollowThePointer) {
  TAdvToolButton* B = MakeButton(10, 10);
  B->SetName("B");
  Show();
  Press(B, 5, 5);
  EXPECT_EQ(B->GetState(), absPressed);
  InputMouseMove(At(B, 100, 5));  // outside: back up while tracking
  Pump();
  EXPECT_EQ(B->GetState(), absUp);
  InputMouseMove(At(B, 6, 6));
  Pump();
  EXPECT_EQ(B->GetState(), absPressed);
  Release(B, 100, 5);
  EXPECT_EQ(B->GetState(), absUp);
  EXPECT_TRUE(Log.empty());
  // The bottom edge row counts as inside, the right edge column does not.
  Press(B, 5, 5);
  Release(B, 5, 22);
  EXPECT_EQ(Log, std::vector<std::string>{"click B"});
  Press(B, 5, 5);
  Release(B, 81, 5);
  EXPECT_EQ(Log.size(), 1u);
  // Other buttons and disabled buttons do nothing of their own.
  InputMouseDown(mbRight, At(B, 5, 5));
  InputMouseUp(mbRight, At(B, 5, 5));
  Pump();
  EXPECT_EQ(B->GetState(), absUp);
}

TEST_F(ToolButtonTest, GroupsAreExclusiveAndButtonStyleCannotStayDown) {
  TAdvToolButton* A = MakeButton(10, 10);
  TAdvToolButton* B = MakeButton(100, 10);
  TAdvToolButton* Plain = MakeButton(190, 10);
  A->SetName("A");
  B->SetName("B");
  A->SetGroupIndex(1);
  B->SetGroupIndex(1);
  Show();
  Plain->SetDown(true);
  EXPECT_FALSE(Plain->GetDown());
  ClickAt(A, 5, 5);
  EXPECT_TRUE(A->GetDown());
  EXPECT_EQ(A->GetState(), absLatched);
  ClickAt(B, 5, 5);
  EXPECT_TRUE(B->GetDown());
  EXPECT_FALSE(A->GetDown());
  EXPECT_EQ(A->GetState(), absUp);
  ClickAt(B, 5, 5);  // without AllowAllUp the down button stays down
  EXPECT_TRUE(B->GetDown());
  EXPECT_EQ(Log, (std::vector<std::string>{"click A", "click B", "click B"}));
  // AllowAllUp travels to the group's other members and lets the last one go up.
  B->SetAllowAllUp(true);
  EXPECT_TRUE(A->GetAllowAllUp());
  ClickAt(B, 5, 5);
  EXPECT_FALSE(B->GetDown());
  A->SetDown(true);
  B->SetDown(true);
  EXPECT_FALSE(A->GetDown());
}

TEST_F(ToolButtonTest, CheckStyleTogglesOnEveryReleaseButClicksOnlyInside) {
  TAdvToolButton* C = MakeButton(10, 10);
  C->SetName("C");
  C->SetStyle(tasCheck);
  Show();
  ClickAt(C, 5, 5);
  EXPECT_TRUE(C->GetDown());
  Press(C, 5, 5);
  Release(C, 200, 150);
  EXPECT_FALSE(C->GetDown());
  EXPECT_EQ(Log, std::vector<std::string>{"click C"});
  C->SetDown(true);  // a check button needs no group to stay down
  EXPECT_TRUE(C->GetDown());
}

TEST_F(ToolButtonTest, DropDownPartsAndMenus) {
  auto* Menu = new TPopupMenu(Form);
  TAdvToolButton* D = MakeButton(10, 10);
  D->SetName("D");
  D->SetDropDownButton(true);
  D->SetDropDownMenu(Menu);
  D->OnDropDown = [this](TObject*) { Log.push_back("dropdown"); };
  std::vector<TPoint> Shown;
  auto Saved = PopupMenuHandler;
  PopupMenuHandler = [&](TPopupMenu* M, int X, int Y, TControl*) {
    EXPECT_EQ(M, Menu);
    Shown.push_back({X, Y});
  };
  Show();
  ClickAt(D, 75, 5);  // the rightmost 12 pixels
  EXPECT_EQ(Log, std::vector<std::string>{"dropdown"});
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], Form->ClientToScreen({10, 32}));
  ClickAt(D, 20, 5);
  EXPECT_EQ(Log.back(), "click D");
  D->SetDropDownSplit(false);
  ClickAt(D, 20, 5);
  EXPECT_EQ(Log.back(), "dropdown");
  // A menu without the arrow part drops down on every press.
  TAdvToolButton* M = MakeButton(100, 10);
  M->SetDropDownMenu(Menu);
  ClickAt(M, 20, 5);
  EXPECT_EQ(Shown.size(), 3u);
  EXPECT_EQ(Log.size(), 3u);
  delete Menu;
  EXPECT_EQ(D->GetDropDownMenu(), nullptr);
  EXPECT_EQ(M->GetDropDownMenu(), nullptr);
  PopupMenuHandler = Saved;
}

TEST_F(ToolButtonTest, PresetsAndPropertyRules) {
  TAdvToolButton* B = MakeButton(10, 10);
  B->ApplyStyle(asOffice2003Olive);
  EXPECT_EQ(B->GetColor(), static_cast<TColor>(0xCFF0EA));
  EXPECT_EQ(B->GetColorTo(), static_cast<TColor>(0x8CC0B1));
  EXPECT_FALSE(B->GetRounded());
  EXPECT_TRUE(B->GetFlat());
  EXPECT_EQ(B->GetBorderColor(), clNone);
  B->ApplyStyle(asOffice2007Luna);
  EXPECT_TRUE(B->GetRounded());
  EXPECT_EQ(B->GetBorderColor(), static_cast<TColor>(0xE0B99B));
  B->SetFlat(false);
  for (int V : {static_cast<int>(asCustom), 10}) {
    B->ApplyStyle(static_cast<TAppearanceStyle>(V));
    EXPECT_FALSE(B->GetFlat());
    EXPECT_EQ(B->GetColor(), static_cast<TColor>(0xEEDBC8));
  }
  B->ApplyStyle(asWindowsXP);
  B->ApplyStyle(asWindowsXP);
  EXPECT_EQ(B->GetBorderDownColor(), static_cast<TColor>(0xAF987A));
  EXPECT_TRUE(B->GetFlat());
  B->SetMargin(-2);
  EXPECT_EQ(B->GetMargin(), -1);
  B->SetMargin(3);
  EXPECT_EQ(B->GetMargin(), 3);
  EXPECT_EQ(B->GetVersion(), "1.3.4.0");
  B->SetVersion("9.9.9.9");
  EXPECT_EQ(B->GetVersion(), "1.3.4.0");
  IAppearanceStyle* Intf = GetAppearanceStyleIntf(B);
  ASSERT_NE(Intf, nullptr);
  Intf->ApplyStyle(asOffice2003Silver);
  EXPECT_EQ(B->GetColor(), static_cast<TColor>(0xECE2E1));
}

TEST_F(ToolButtonTest, MarginAndSpacingLayoutRules) {
  struct Case {
    TButtonLayout Layout;
    int Margin, Spacing;
    TPoint Glyph, Text;
  };
  // A 100 x 40 client, a 16 x 16 glyph and a 40 x 13 text.
  const Case Cases[] = {
      {blGlyphLeft, -1, -1, {14, 12}, {44, 14}},   // equal gaps: (100 - 56) div 3 = 14
      {blGlyphLeft, -1, 4, {20, 12}, {40, 14}},    // centred together: (100 - 60 + 1) div 2
      {blGlyphLeft, 5, -1, {5, 12}, {40, 14}},     // spacing shares the rest: (100 - 21 - 40) div 2
      {blGlyphLeft, 5, 4, {5, 12}, {25, 14}},
      {blGlyphRight, 5, 4, {79, 12}, {35, 14}},
      {blGlyphTop, -1, 4, {42, 4}, {30, 24}},      // (40 - 33 + 1) div 2 = 4
      {blGlyphBottom, 2, 3, {42, 22}, {30, 6}},
  };
  for (const Case& C : Cases) {
    TPoint G, T;
    TAdvToolButton::CalcLayout({100, 40}, {16, 16}, {40, 13}, C.Layout, C.Margin, C.Spacing, false, G, T);
    EXPECT_EQ(G, C.Glyph) << C.Layout << " " << C.Margin << " " << C.Spacing;
    EXPECT_EQ(T, C.Text) << C.Layout << " " << C.Margin << " " << C.Spacing;
  }
  // Without a caption the spacing is dropped; right-to-left reading swaps left and right.
  TPoint G, T;
  TAdvToolButton::CalcLayout({100, 40}, {16, 16}, {0, 0}, blGlyphLeft, -1, 4, false, G, T);
  EXPECT_EQ(G.X, 42);
  TAdvToolButton::CalcLayout({100, 40}, {16, 16}, {40, 13}, blGlyphLeft, 5, 4, true, G, T);
  EXPECT_EQ(G.X, 79);
}

TBitmap* MakeGlyph() {
  auto* G = new TBitmap(16, 16);
  TCanvas* C = G->GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);  // the transparent colour (bottom-left)
  C->FillRect(Rect(0, 0, 16, 16));
  C->GetBrush()->SetColor(clNavy);
  C->FillRect(Rect(4, 4, 12, 12));
  return G;
}

TEST_F(ToolButtonTest, FacePaintingHotLiftAndDisabledLook) {
  TAdvToolButton* B = MakeButton(10, 10, 40, 30);
  B->SetColor(clYellow);
  B->SetShowCaption(false);
  std::unique_ptr<TBitmap> Glyph(MakeGlyph());
  B->SetGlyph(Glyph.get());
  B->SetShaded(true);  // builds the shadow from the glyph
  Show();
  // A flat solid face without borders lies one pixel inside the bounds.
  EXPECT_EQ(PixelAt(10, 10), clWhite);
  EXPECT_EQ(PixelAt(11, 11), clYellow);
  EXPECT_EQ(PixelAt(48, 38), clYellow);
  EXPECT_EQ(PixelAt(49, 39), clWhite);
  // The glyph is centred: 12 + 4 .. 12 + 12 horizontally inside the 38-pixel face.
  int GX = 10 + (40 - 16 + 1) / 2, GY = 10 + (30 - 16 + 1) / 2;
  EXPECT_EQ(PixelAt(GX + 4, GY + 4), clNavy);
  EXPECT_EQ(PixelAt(GX + 2, GY + 2), clYellow);  // transparent glyph background

  // Hot: the glyph lifts by one pixel and its grey shadow lies one pixel below its normal place.
  B->SetColorHot(clAqua);
  InputMouseMove(At(B, 2, 2));
  Pump();
  ASSERT_TRUE(B->GetHot());
  EXPECT_EQ(PixelAt(GX + 3, GY + 3), clNavy);
  EXPECT_EQ(PixelAt(GX + 12, GY + 12), clGray);
  EXPECT_EQ(PixelAt(GX + 13, GY + 13), clAqua);
  InputMouseMove(At(Form, 250, 150));
  Pump();
  EXPECT_FALSE(B->GetHot());
  // A button dragged on a press shows no hover; OnMouseEnter still fires.
  int Entered = 0;
  B->OnMouseEnter = [&](TObject*) { ++Entered; };
  B->SetDragMode(dmAutomatic);
  InputMouseMove(At(B, 2, 2));
  Pump();
  EXPECT_FALSE(B->GetHot());
  EXPECT_GE(Entered, 1);
  InputMouseMove(At(Form, 250, 150));
  Pump();
  B->SetDragMode(dmManual);

  // Disabled: the generated grey glyph.
  B->SetEnabled(false);
  EXPECT_EQ(B->GetGlyphDisabled()->GetCanvas()->GetPixels(5, 5), RGB(96 + 21, 96 + 21, 96 + 21));
  EXPECT_EQ(PixelAt(GX + 5, GY + 5), RGB(117, 117, 117));
  EXPECT_EQ(B->GetState(), absDisabled);
}

TEST_F(ToolButtonTest, DropDownArrowAndCaptionShareTheNarrowerFace) {
  TAdvToolButton* B = MakeButton(10, 10, 81, 22);
  B->SetColor(clWhite);
  B->GetFont()->SetColor(clBlack);
  B->SetDropDownButton(true);
  Show();
  // A 5-pixel arrow centred vertically near the right edge: the face is 2..79 by 2..20 in
  // button coordinates (two 1-pixel insets), so the arrow spans 71..75 at row 10.
  EXPECT_EQ(PixelAt(10 + 72, 10 + 10), clBlack);
  EXPECT_EQ(PixelAt(10 + 73, 10 + 11), clBlack);
  EXPECT_EQ(PixelAt(10 + 70, 10 + 10), clWhite);
  EXPECT_EQ(PixelAt(10 + 77, 10 + 10), clWhite);
}

}  // namespace
