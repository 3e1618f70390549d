#include "tests/toolbars/core/ToolBarFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "controls/AdvMenuStylers.h"
#include "platform/framework/ExtCtrls.h"
#include "tests/support/TestSupport.h"
#include "toolbars/AdvOptionWindow.h"

using namespace tbcore;

namespace {

// Buttons that size themselves to their caption and image change their size after the toolbar
// laid them out: the toolbar lays them out again, so none of them overlaps another or the
// toolbar's handles, and an auto-sizing toolbar follows them.
class ItemSizeChangeTest : public ToolBarFixture {
 protected:
  void Build(TDockAlign Side) {
    SetUp();
    Form->SetBounds(0, 0, 1200, 1200);
    if (Side != daTop) Panel->SetAlign(Side);
    else Panel->SetWidth(1200);
    Images = new TCustomImageList(Form);
    Images->SetSize(32, 32);
    TBitmap Img(32, 32);
    Img.GetCanvas()->FillRect(Rect(0, 0, 32, 32));
    Images->Add(&Img, nullptr);
    TB->SetImages(Images);
    TB->SetShowRightHandle(true);
    for (const char* Caption : {"One", "Two", "Three"}) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetCaption(Caption);
      B->SetShowCaption(true);
      B->SetBounds(1000 + static_cast<Integer>(Buttons.size()), 0, 23, 22);
      B->SetParent(TB);
      Buttons.push_back(B);
    }
    Other = new TPanel(Form);
    Other->SetBounds(2000, 0, 20, 20);
    Other->SetParent(TB);
  }
  bool Horz() const { return TB->GetToolBarPosition() == daTop || TB->GetToolBarPosition() == daBottom; }
  Integer Along(TControl* C) const { return Horz() ? C->GetLeft() : C->GetTop(); }
  Integer LengthOf(TControl* C) const { return Horz() ? C->GetWidth() : C->GetHeight(); }
  Integer Across(TControl* C) const { return Horz() ? C->GetHeight() : C->GetWidth(); }
  bool Shown(TControl* C) const {
    return C->GetVisible() && C->GetParent() == TB && !TB->GetHiddenControls().Contains(C);
  }

  // What a user sees: items side by side between the grip and the right handle, the handle
  // free, and a toolbar as long and as thick as what it shows when it has the room.
  void ExpectLaidOut(const std::string& Label) {
    std::vector<TControl*> Items;
    for (TControl* C : Arranged())
      if (Shown(C)) Items.push_back(C);
    std::sort(Items.begin(), Items.end(), [&](TControl* A, TControl* B) { return Along(A) < Along(B); });
    const Integer Length = Horz() ? TB->GetWidth() : TB->GetHeight();
    const Integer Start = TB->GetStyler()->GetDragGripStyle() != dsNone ? 9 : 2;
    const Integer HandleStart = Length - TB->GetHandleSize();
    for (size_t I = 0; I < Items.size(); ++I) {
      TControl* C = Items[I];
      const std::string Name = Label + " item " + std::to_string(I);
      EXPECT_GE(Along(C), Start) << Name << " overlaps the drag grip";
      EXPECT_LE(Along(C) + LengthOf(C), HandleStart) << Name << " overlaps the right handle";
      if (I > 0) {
        EXPECT_GE(Along(C), Along(Items[I - 1]) + LengthOf(Items[I - 1])) << Name << " overlaps the one before";
      }
      const TRect Box = C->GetBoundsRect();
      EXPECT_LE(Box.Bottom, TB->GetHeight()) << Name << " sticks out";
      EXPECT_LE(Box.Right, TB->GetWidth()) << Name << " sticks out";
    }
    // A press in the middle of the right handle reaches no item.
    const TRect H = TB->GetRightHandleRect();
    const TPoint Mid{(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2};
    EXPECT_EQ(TB->ControlAtPos(Mid, true), nullptr) << Label << ": an item lies under the right handle";
    EXPECT_LE(Along(TB) + Length, Room) << Label << ": the toolbar stays in its dock panel";
    if (TB->GetHiddenControls().GetCount() > 0) return;
    ASSERT_FALSE(Items.empty()) << Label;
    const Integer End = Along(Items.back()) + LengthOf(Items.back());
    EXPECT_EQ(Length, End + TB->GetHandleSize()) << Label << ": the toolbar's length follows its items";
    Integer Thick = 26;
    for (TControl* C : Items)
      if (!dynamic_cast<TAdvToolBarSeparator*>(C)) Thick = std::max(Thick, Across(C) + 4);
    EXPECT_EQ(Horz() ? TB->GetHeight() : TB->GetWidth(), Thick) << Label << ": the toolbar's thickness follows its items";
  }

  TCustomImageList* Images = nullptr;
  TPanel* Other = nullptr;
  Integer Room = 0;
};

TEST_F(ItemSizeChangeTest, EveryWayAnItemChangesItsSizeLaysTheToolBarOutAgain) {
  struct Case {
    const char* Name;
    std::function<void()> Before;  // part of the first layout
    std::function<void()> Change;
  };
  auto None = [] {};
  const std::vector<Case> Cases = {
      {"caption longer", None, [this] { Buttons[0]->SetCaption("A caption much longer than one"); }},
      {"caption shorter", None, [this] { Buttons[2]->SetCaption("3"); }},
      {"caption emptied", None, [this] { Buttons[1]->SetCaption(""); }},
      {"caption shown", [this] { Buttons[0]->SetShowCaption(false); },
       [this] { Buttons[0]->SetShowCaption(true); }},
      {"font larger", [this] { Buttons[1]->SetParentStyler(false); }, [this] { Buttons[1]->GetFont()->SetSize(24); }},
      {"font smaller",
       [this] {
         Buttons[1]->SetParentStyler(false);
         Buttons[1]->GetFont()->SetSize(24);
       },
       [this] { Buttons[1]->GetFont()->SetSize(6); }},
      {"own font instead of the styler's", [this] { Buttons[2]->GetFont()->SetSize(24); },
       [this] { Buttons[2]->SetParentStyler(false); }},
      {"image from the list", None, [this] { Buttons[0]->SetImageIndex(0); }},
      {"image taken away", [this] { Buttons[0]->SetImageIndex(0); },
       [this] { Buttons[0]->SetImageIndex(-1); }},
      {"glyph", None,
       [this] {
         TBitmap G(40, 40);
         G.GetCanvas()->FillRect(Rect(0, 0, 40, 40));
         Buttons[1]->SetGlyph(&G);
       }},
      {"picture", None,
       [this] {
         TBitmap G(36, 36);
         G.GetCanvas()->FillRect(Rect(0, 0, 36, 36));
         Buttons[2]->GetPicture()->Assign(&G);
       }},
      {"image above the caption", [this] { Buttons[1]->SetImageIndex(0); },
       [this] { Buttons[1]->SetGlyphPosition(gpTop); }},
      {"drop-down part", None, [this] { Buttons[0]->SetDropDownButton(true); }},
      {"auto size turned on",
       [this] {
         Buttons[1]->SetAutoSize(false);
         Buttons[1]->SetCaption("A caption that needs room");
         Buttons[1]->SetWidth(20);
       },
       [this] { Buttons[1]->SetAutoSize(true); }},
      {"hidden", None, [this] { Buttons[0]->SetVisible(false); }},
      {"shown", [this] { Buttons[0]->SetVisible(false); },
       [this] { Buttons[0]->SetVisible(true); }},
      // The dock panel hands its toolbars a styler whose caption font is larger.
      {"another styler", None,
       [this] {
         auto* S = new TAdvToolBarOfficeStyler(Form);
         S->GetButtonAppearance()->GetCaptionFont()->SetSize(16);
         Panel->SetToolBarStyler(S);
       }},
      {"another control wider", None, [this] { Other->SetWidth(90); }},
      {"another control taller", None, [this] { Other->SetHeight(40); }},
      {"another control narrower", [this] { Other->SetWidth(90); },
       [this] { Other->SetWidth(10); }},
  };
  // Room: a dock panel wide enough for everything, and one that holds only what is there first.
  for (TDockAlign Side : {daTop, daLeft})
    for (bool Wide : {true, false})
      for (const Case& K : Cases) {
        Build(Side);
        K.Before();
        TB->ArrangeControls(true);
        TB->UpdateHiddenControls();
        // Without room the dock panel ends where the toolbar does.
        Room = Wide ? 1200 : (Horz() ? TB->GetLeft() + TB->GetWidth() : TB->GetTop() + TB->GetHeight()) + 2;
        if (!Wide) {
          if (Horz()) Form->SetClientWidth(Room);
          else Form->SetClientHeight(Room);
        }
        const std::string Label = std::string(K.Name) + (Side == daTop ? ", across" : ", down") +
                                  (Wide ? ", a wide dock panel" : ", a dock panel as long as the toolbar");
        ExpectLaidOut(Label + " (before)");
        auto Sizes = [this] {
          std::vector<std::tuple<Integer, Integer, bool>> V;
          for (TControl* C : Arranged()) V.emplace_back(C->GetWidth(), C->GetHeight(), C->GetVisible());
          return V;
        };
        const auto Before = Sizes();
        K.Change();
        EXPECT_NE(Sizes(), Before) << Label << ": the item keeps its size";
        ExpectLaidOut(Label);
        TearDown();
      }
}

// Buttons standing in the option window change their size there too: the window places them
// again and takes the new size of its panel.
TEST_F(ItemSizeChangeTest, AnItemThatChangesItsSizeInTheOptionWindowIsPlacedThereAgain) {
  TB->SetShowRightHandle(true);
  for (int I = 0; I < 5; ++I) {
    auto* B = AddButton(40, 24);
    B->SetCaption("B" + std::to_string(I));
    B->SetShowCaption(true);
  }
  Form->Show();
  RowGives(120);
  Application->ProcessMessages();
  ASSERT_GE(TB->GetHiddenControls().GetCount(), 2);
  TB->ShowOptionWindow(0, 0, false);
  TOptionSelectorWindow* W = TB->GetOptionWindow();
  ASSERT_TRUE(W && W->GetVisible());
  TControlSelectorPanel* P = TB->GetOptionPanel();
  ASSERT_GE(P->GetItems().size(), 2u);
  auto* First = dynamic_cast<TAdvToolBarButton*>(P->GetItems().front());
  ASSERT_NE(First, nullptr);
  First->SetAutoSize(true);
  First->SetCaption("A caption wider than the window was");
  ASSERT_GT(First->GetWidth(), 130);
  const std::vector<TControl*>& Items = P->GetItems();
  for (size_t I = 0; I < Items.size(); ++I) {
    const TRect R = Items[I]->GetBoundsRect();
    EXPECT_LE(R.Right, P->GetWidth()) << I << " sticks out of the window";
    for (size_t J = 0; J < I; ++J) {
      const TRect O = Items[J]->GetBoundsRect();
      EXPECT_FALSE(R.Left < O.Right && O.Left < R.Right && R.Top < O.Bottom && O.Top < R.Bottom) << I << " overlaps " << J;
    }
  }
  EXPECT_EQ(W->GetWidth(), P->GetWidth());
  EXPECT_EQ(W->GetHeight(), P->GetHeight());
}

// Every menu button sizes itself to a new menu styler's font; the toolbar is laid out a fixed
// number of times for that, however many buttons there are.
TEST_F(ItemSizeChangeTest, ButtonsResizedTogetherAreLaidOutOnce) {
  auto LayoutsFor = [&](int Count) {
    TCountingToolBar* Counting = CountingToolBar();
    auto* Menu = new TMainMenu(Form);
    for (int I = 0; I < Count; ++I) {
      auto* Item = new TMenuItem(Form);
      Item->SetCaption("Menu " + std::to_string(I));
      Menu->GetItems()->Add(Item);
    }
    TB->SetMenu(Menu);
    auto* Styler = new TAdvMenuOfficeStyler(Form);
    Styler->GetRootItem()->GetFont()->SetSize(20);
    Counting->Layouts = 0;
    const Integer Before = TB->GetArrangedControl(0)->GetWidth();
    TB->GetStyler()->SetAdvMenuStyler(Styler);
    EXPECT_GT(TB->GetArrangedControl(0)->GetWidth(), Before) << "the buttons follow the font";
    const int Layouts = Counting->Layouts;
    TearDown();
    return Layouts;
  };
  const int Few = LayoutsFor(10), Many = LayoutsFor(60);
  EXPECT_EQ(Many, Few);
  EXPECT_LE(Few, 6);
}

// A dock panel just as long as the toolbars of its one row, sized by the program before it shows
// or while it shows: an item that grows keeps its toolbar inside the panel. The toolbar grows
// only into free room of its row, and what does not fit goes to the hidden list, so the last
// item and the right handle stay where a user can reach them.
class ItemGrowsInFullRowTest : public ToolBarFixture {
 protected:
  static constexpr TColor ImageColor = TColor(0x00FF00FF), HandleColor = clLime;

  bool Horz() const { return Panel->IsHorizontal(); }
  Integer Along(TControl* C) const { return Horz() ? C->GetLeft() : C->GetTop(); }
  Integer LengthOf(TControl* C) const { return Horz() ? C->GetWidth() : C->GetHeight(); }
  bool Shown(TAdvToolBar* T, TControl* C) const {
    return C->GetVisible() && C->GetParent() == T && !T->GetHiddenControls().Contains(C);
  }

  TAdvToolBar* AddToolBar() {
    auto* T = new TAdvToolBar(Form);
    T->SetShowRightHandle(true);
    T->SetImages(Images);
    T->SetParent(Panel);
    for (const char* Caption : {"One", "Two", "Three"}) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetCaption(Caption);
      B->SetShowCaption(true);
      B->SetImageIndex(0);
      B->SetBounds(1000 + static_cast<Integer>(Buttons.size()), 1000, 23, 22);
      B->SetParent(T);
      Buttons.push_back(B);
    }
    return T;
  }
  // Before readies the first toolbar's items before the second toolbar joins its row.
  void Build(TDockAlign Side, int Count, const std::function<void()>& Before) {
    SetUp();
    delete TB;
    Form->SetBounds(0, 0, 900, 700);
    Panel->SetAlign(Side);
    Panel->GetStyler()->SetRightHandleColor(HandleColor);
    Panel->GetStyler()->SetRightHandleColorTo(HandleColor);
    Images = new TCustomImageList(Form);
    Images->SetSize(16, 16);
    TBitmap Img(16, 16);
    Img.GetCanvas()->GetBrush()->SetColor(ImageColor);
    Img.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    Images->Add(&Img, nullptr);
    Bars.clear();
    TB = AddToolBar();
    Bars.push_back(TB);
    Before();
    if (Count > 1) {
      // Into the first row, right after the first toolbar.
      TAdvToolBar* T = AddToolBar();
      const Integer At = Along(TB) + LengthOf(TB) + 2;
      if (Horz()) T->SetBounds(At, TB->GetTop(), T->GetWidth(), T->GetHeight());
      else T->SetBounds(TB->GetLeft(), At, T->GetWidth(), T->GetHeight());
      Bars.push_back(T);
    }
  }
  // The panel ends where its row does: one pixel of inset after the 2-pixel gap behind the last
  // toolbar.
  void FitPanel() {
    TAdvToolBar* Last = Bars.back();
    const Integer Length = Along(Last) + LengthOf(Last) + 2 + 1;
    if (Horz()) Form->SetClientWidth(Length);
    else Form->SetClientHeight(Length);
  }

  // Every toolbar inside the row that the panel really has, its shown items between its grip and
  // its right handle; in the panel's picture the right handle and the last shown item of each
  // toolbar show where they are.
  void ExpectInside(const std::string& Label) {
    ASSERT_EQ(Panel->GetRows()->GetCount(), 1) << Label;
    const Integer PanelLength = Horz() ? Panel->GetWidth() : Panel->GetHeight();
    const auto Picture = Shot(Panel);
    auto Count = [&](TControl* C, TRect R, TColor Colour) {
      const TPoint O = Panel->ScreenToClient(C->ClientToScreen({0, 0}));
      R = Rect(O.X + R.Left, O.Y + R.Top, O.X + R.Right, O.Y + R.Bottom);
      int N = 0;
      for (int Y = std::max(0, R.Top); Y < std::min(R.Bottom, Panel->GetHeight()); ++Y)
        for (int X = std::max(0, R.Left); X < std::min(R.Right, Panel->GetWidth()); ++X)
          if (ColorToRGB(PixelToColor(Picture->ScanLine(Y)[X])) == ColorToRGB(Colour)) ++N;
      return N;
    };
    for (size_t K = 0; K < Bars.size(); ++K) {
      TAdvToolBar* T = Bars[K];
      const std::string Name = Label + ", toolbar " + std::to_string(K);
      EXPECT_GE(Along(T), 1 + 2) << Name << " starts before its row";
      EXPECT_LE(Along(T) + LengthOf(T), PanelLength - 1 - 2) << Name << " reaches past the dock panel's end";
      std::vector<TControl*> Items;
      for (Integer I = 0; I < T->GetArrangedControls().GetCount(); ++I)
        if (Shown(T, T->GetArrangedControls()[I])) Items.push_back(T->GetArrangedControls()[I]);
      ASSERT_FALSE(Items.empty()) << Name << " shows nothing";
      std::sort(Items.begin(), Items.end(), [&](TControl* A, TControl* B) { return Along(A) < Along(B); });
      for (size_t I = 1; I < Items.size(); ++I)
        EXPECT_GE(Along(Items[I]), Along(Items[I - 1]) + LengthOf(Items[I - 1])) << Name << " item " << I << " overlaps";
      TControl* Last = Items.back();
      EXPECT_LE(Along(Last) + LengthOf(Last), LengthOf(T) - T->GetHandleSize()) << Name << ": the last item overlaps the right handle";
      // Key pixels: the last item's image and the right handle, seen inside the panel.
      EXPECT_GE(Count(Last, Rect(0, 0, Last->GetWidth(), Last->GetHeight()), ImageColor), 16 * 16)
          << Name << ": the last item's image is not seen in the dock panel";
      const TRect H = T->GetRightHandleRect();
      EXPECT_GE(Count(T, H, HandleColor), H.Width() * H.Height() / 2)
          << Name << ": the right handle is not seen in the dock panel";
    }
  }

  TCustomImageList* Images = nullptr;
  std::vector<TAdvToolBar*> Bars;
};

TEST_F(ItemGrowsInFullRowTest, AnItemThatGrowsKeepsItsToolBarInsideItsDockPanel) {
  struct Case {
    const char* Name;
    std::function<void()> Before;  // part of the first layout
    std::function<void()> Change;  // the middle button of the first toolbar grows
  };
  auto None = [] {};
  const std::vector<Case> Cases = {
      {"longer caption", None, [this] { Buttons[1]->SetCaption("A caption much longer than two"); }},
      {"larger font", [this] { Buttons[1]->SetParentStyler(false); }, [this] { Buttons[1]->GetFont()->SetSize(20); }},
      {"image", [this] { Buttons[1]->SetImageIndex(-1); }, [this] { Buttons[1]->SetImageIndex(0); }},
      {"auto size",
       [this] {
         Buttons[1]->SetAutoSize(false);
         Buttons[1]->SetCaption("A caption that needs room");
         Buttons[1]->SetWidth(30);
       },
       [this] { Buttons[1]->SetAutoSize(true); }},
      {"item shown", [this] { Buttons[1]->SetVisible(false); }, [this] { Buttons[1]->SetVisible(true); }},
  };
  const char* Sides[] = {"left", "top", "right", "bottom"};
  for (TDockAlign Side : {daTop, daBottom, daLeft, daRight})
    for (int Count : {1, 2})
      for (bool BeforeShow : {true, false})
        for (const Case& K : Cases) {
          Build(Side, Count, K.Before);
          const std::string Label = std::string(K.Name) + ", " + Sides[Side] + " panel, " + std::to_string(Count) +
                                    " toolbar(s), sized " + (BeforeShow ? "before it shows" : "while it shows");
          if (BeforeShow) FitPanel();
          Form->Show();
          Application->ProcessMessages();
          if (!BeforeShow) {
            FitPanel();
            Application->ProcessMessages();
          }
          for (TAdvToolBar* T : Bars) ASSERT_EQ(T->GetHiddenControls().GetCount(), 0) << Label << ": all fits at first";
          ExpectInside(Label + " (before)");
          auto Room = [this] { return Buttons[1]->GetVisible() ? LengthOf(Buttons[1]) : 0; };
          const Integer Was = Room();
          K.Change();
          Application->ProcessMessages();
          EXPECT_GT(Room(), Was) << Label << ": the item did not grow";
          ExpectInside(Label);
          // One of them saved for a person to look at.
          if (Side == daTop && Count == 2 && BeforeShow && &K == &Cases[0]) {
            UpdateAllWindows();
            cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
            const bool Saved = cairo_surface_write_to_png(S, OutputPath("toolbar-grown-in-full-row.png").c_str()) ==
                               CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(S);
            EXPECT_TRUE(Saved);
          }
          TearDown();
        }
}

}  // namespace
