#include "tests/toolbars/core/ToolBarFixture.h"

#include <functional>
#include <memory>

using namespace tbcore;

namespace {

class ButtonSizeTest : public ToolBarFixture {
 protected:
  void SetUp() override {
    ToolBarFixture::SetUp();
    Images = NewImages(16);
  }
  // Text as the button measures its caption: the styler's caption font on a styled toolbar.
  static TSize Measure(TFont* Font, const AnsiString& Text) {
    TBitmap B(1, 1);
    B.GetCanvas()->SetFont(Font);
    return B.GetCanvas()->TextExtent(Text);
  }
  TCustomImageList* Images = nullptr;
};

TEST_F(ButtonSizeTest, MainWindowButtonsAndEmptyOnes) {
  TB->SetImages(Images);
  std::vector<TAdvToolBarButton*> Bs;
  for (int I = 0; I < 3; ++I) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetImageIndex(0);
    B->SetBounds(1000 + I, 0, 23, 22);
    B->SetParent(TB);
    Bs.push_back(B);
  }
  for (auto* B : Bs) {
    EXPECT_EQ(B->GetWidth(), 24);
    EXPECT_EQ(B->GetHeight(), 24);
  }
  EXPECT_EQ(TB->GetHeight(), 28);

  // Nothing to show: 15 wide (27 with a drop-down part), as high as the toolbar allows.
  auto* E = new TAdvToolBarButton(Form);
  E->SetBounds(2000, 0, 23, 22);
  E->SetParent(TB);
  EXPECT_EQ(E->GetWidth(), 15);
  EXPECT_EQ(E->GetHeight(), 24);
  E->SetDropDownButton(true);
  EXPECT_EQ(E->GetWidth(), 27);
  // A separator on a 28-pixel toolbar.
  auto* S = AddSeparator();
  EXPECT_EQ(S->GetWidth(), 10);
  EXPECT_EQ(S->GetHeight(), 24);
}

TEST_F(ButtonSizeTest, EveryGlyphPositionWithAndWithoutCaption) {
  struct Case {
    TGlyphPosition Pos;
    bool Caption;
  };
  for (TDockAlign Side : {daTop, daLeft}) {
    for (Case K : {Case{gpLeft, false}, Case{gpTop, false}, Case{gpRight, false}, Case{gpBottom, false},
                   Case{gpLeft, true}, Case{gpTop, true}, Case{gpRight, true}, Case{gpBottom, true}}) {
      SetUp();
      if (Side == daLeft) Panel->SetAlign(daLeft);
      TB->SetImages(Images);
      auto* B = new TAdvToolBarButton(Form);
      B->SetImageIndex(0);
      B->SetCaption("Open");
      B->SetShowCaption(K.Caption);
      B->SetGlyphPosition(K.Pos);
      B->SetParent(TB);
      TFont* F = TB->GetStyler()->GetActiveMenuStyler() ? TB->GetStyler()->GetButtonAppearance()->GetCaptionFont()
                                                        : B->GetFont();
      const Integer TW = K.Caption ? Measure(F, "Open").cx : 0;
      const Integer TH = Measure(F, "gh").cy;
      // Along the button and across it.
      Integer Along, Across;
      if (K.Pos == gpLeft || K.Pos == gpRight) {
        Along = (K.Caption ? 16 + 4 + TW : 16) + 8;
        Across = std::max(TH, 16) + 8;
      } else if (K.Caption) {
        Along = std::max(16, TW) + 8;
        Across = TH + 16 + 4 + 8;
      } else {
        Along = 16 + 8;  // no caption to stack with: as wide as the image
        Across = std::max(TH, 16) + 8;
      }
      Across = std::max(Across, 26 - 4);  // the toolbar's thickness when the button joined
      const std::string Label = std::string(Side == daTop ? "top " : "left ") + std::to_string(K.Pos) +
                                (K.Caption ? " caption" : "");
      EXPECT_EQ(Side == daTop ? B->GetWidth() : B->GetHeight(), Along) << Label;
      EXPECT_EQ(Side == daTop ? B->GetHeight() : B->GetWidth(), Across) << Label;
      TearDown();
    }
  }
}

TEST_F(ButtonSizeTest, ButtonsPlacedAfterJoiningTakeTheirPlaces) {
  // The order a form built in code uses: parent first, then the place, then the image.
  TB->SetImages(Images);
  std::vector<TAdvToolBarButton*> Bs;
  for (int I = 0; I < 3; ++I) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetParent(TB);
    B->SetBounds(9 + 24 * I, 1, 24, 24);
    B->SetImageIndex(0);
    Bs.push_back(B);
  }
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(TB->GetArrangedControl(I), Bs[static_cast<size_t>(I)]) << I;
    EXPECT_EQ(Bs[static_cast<size_t>(I)]->GetLeft(), 9 + 24 * I) << I;
    EXPECT_EQ(Bs[static_cast<size_t>(I)]->GetTop(), 2) << I;
  }
  EXPECT_EQ(TB->GetWidth(), 9 + 3 * 24 + 14);
  EXPECT_EQ(Panel->GetHeight(), 30);
  // Moved by hand past its neighbour, a button changes places with it.
  Bs[0]->SetLeft(40);
  EXPECT_EQ(TB->GetArrangedControl(1), Bs[0]);
  EXPECT_EQ(Bs[1]->GetLeft(), 9);
  EXPECT_EQ(Bs[0]->GetLeft(), 33);
}

TEST_F(ButtonSizeTest, ButtonsSizeAgainWhenTheirToolBarsImagesGo) {
  // However a toolbar loses its image list, its buttons end as large as buttons that never had an
  // image, and the toolbar as long as one that holds those.
  struct Case {
    const char* How;
    std::function<void(TAdvToolBar*, TCustomImageList*)> Drop;
    Integer IndexAfter;  // a freed list's indexes point nowhere; taken off, the next list's
  };
  const Case cases[] = {
      {"the list freed", [](TAdvToolBar*, TCustomImageList* L) { delete L; }, -1},
      {"the toolbar given none", [](TAdvToolBar* T, TCustomImageList*) { T->SetImages(nullptr); }, 0},
  };
  auto fill = [this](TAdvToolBar* T, bool WithImages) {
    std::vector<TAdvToolBarButton*> Bs;
    for (int I = 0; I < 3; ++I) {
      auto* B = new TAdvToolBarButton(Form);
      if (WithImages) B->SetImageIndex(0);
      B->SetBounds(1000 + I, 0, 23, 22);
      B->SetParent(T);
      Bs.push_back(B);
    }
    return Bs;
  };
  auto* Plain = new TAdvToolBar(Form);
  Plain->SetParent(Panel);
  const std::vector<TAdvToolBarButton*> Reference = fill(Plain, false);
  for (const Case& C : cases) {
    SCOPED_TRACE(C.How);
    TCustomImageList* List = NewImages(16);
    auto* T = new TAdvToolBar(Form);
    T->SetParent(Panel);
    T->SetImages(List);
    const std::vector<TAdvToolBarButton*> Bs = fill(T, true);
    ASSERT_EQ(Bs[0]->GetWidth(), 24);
    C.Drop(T, List);
    for (size_t I = 0; I < Bs.size(); ++I) {
      EXPECT_EQ(Bs[I]->GetImageIndex(), C.IndexAfter);
      EXPECT_EQ(Bs[I]->GetWidth(), Reference[I]->GetWidth()) << I;
      EXPECT_EQ(Bs[I]->GetHeight(), Reference[I]->GetHeight()) << I;
    }
    EXPECT_EQ(T->GetWidth(), Plain->GetWidth());
  }
}

}  // namespace
