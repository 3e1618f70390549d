// The grid's mini-HTML hint window and its balloon tooltips: sizes and placement of the hint,
// what the balloon asks the grid and shows, when it comes and goes, and the date picker's
// change notification.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/AdvGrid.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/Forms.h"
#include "support/MonitorSupport.h"
#include "support/TestSupport.h"

namespace {

// A pixel of a captured window as a colour (0x00BBGGRR).
struct TCapture {
  explicit TCapture(HWND W) : S(CaptureWindowSurface(W)) {}
  ~TCapture() {
    if (S) cairo_surface_destroy(S);
  }
  int Width() const { return cairo_image_surface_get_width(S); }
  int Height() const { return cairo_image_surface_get_height(S); }
  TColor At(int X, int Y) const {
    const auto* Row = cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S);
    const uint32_t P = reinterpret_cast<const uint32_t*>(Row)[X];
    return static_cast<TColor>(((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16));
  }
  // Pixels in R darker than half grey.
  int Dark(const TRect& R) const {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const TColor C = At(X, Y);
        if ((C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF) < 3 * 128) ++N;
      }
    return N;
  }
  cairo_surface_t* S;
};

class HintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 520, 320);
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 250);
    G->SetDefaultColWidth(90);
    G->SetDefaultRowHeight(24);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    UseTestClock(false);
    ResetApplication();
  }
  // The screen point in the middle of a cell.
  TPoint CellCentre(Integer C, Integer R) {
    const TRect Cell = G->CellRect(C, R);
    return G->ClientToScreen(TPoint{(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  }
  void MoveTo(TPoint P) {
    InputMouseMove(P);
    ProcessPendingMessages();
  }
  // The grid's answer to a text request with the pointer at P.
  std::string AskBalloon(TPoint P, const char* Preset = nullptr) {
    SetCursorPos(P.X, P.Y);
    NMTTDISPINFO N;
    N.hdr.hwndFrom = G->GetBalloonWindow();
    N.hdr.code = TTN_NEEDTEXT;
    N.lpszText = Preset;
    SendMessage(G->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&N));
    return N.lpszText ? std::string(N.lpszText) : std::string("<none>");
  }
  TForm* Form = nullptr;
  TAdvStringGrid* G = nullptr;
};

TEST_F(HintTest, HintWindowSizesItselfByTheLaidOutTextAndDrawsItsFrame) {
  THTMLHintWindow* H = G->GetHTMLHintWindow();
  ASSERT_NE(H, nullptr);
  // The scroll and sizing hints share it.
  H->SetColor(clInfoBk);
  const std::string Text = "Row <b>42</b> of <i>1000</i>";
  const TRect Need = H->CalcHintRect(1008, Text, nullptr);
  H->ActivateHint(TRect{200, 150, 210, 160}, Text);
  UpdateAllWindows();
  ASSERT_TRUE(IsWindowVisible(H->GetHandle()));
  EXPECT_EQ(H->GetTextWidth(), Need.Right);
  EXPECT_EQ(H->GetTextHeight(), Need.Bottom);
  TRect W;
  GetWindowRect(H->GetHandle(), &W);
  EXPECT_EQ(W.Left, 200);
  EXPECT_EQ(W.Top, 150);
  EXPECT_EQ(W.Width(), H->GetTextWidth() + 16);
  EXPECT_EQ(W.Height(), H->GetTextHeight() + 4);
  EXPECT_EQ(GetWindowLongPtr(H->GetHandle(), GWL_STYLE) & WS_BORDER, 0);
  EXPECT_TRUE(GetClassStyle(H->GetHandle()) & CS_DROPSHADOW);

  SaveWindowToPNG(H->GetHandle(), OutputPath("html_hint.png"));
  TCapture C(H->GetHandle());
  ASSERT_EQ(C.Width(), W.Width());
  // Light frame at the top and left, dark at the bottom and right, the colour inside.
  EXPECT_EQ(C.At(0, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(C.At(W.Width() / 2, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(C.At(W.Width() - 1, W.Height() / 2), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(C.At(W.Width() / 2, W.Height() - 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(C.At(2, W.Height() / 2), ColorToRGB(clInfoBk));
  // The text, tags laid out rather than shown, stands inside the 4-pixel margins.
  EXPECT_GT(C.Dark(TRect{4, 1, W.Width() - 4, W.Height() - 1}), 30);
  EXPECT_EQ(C.Dark(TRect{1, 1, 4, W.Height() - 1}), 0);

  // A new text repaints with its own size.
  H->ActivateHint(TRect{200, 150, 210, 160}, "x");
  GetWindowRect(H->GetHandle(), &W);
  EXPECT_LT(W.Width(), Need.Right + 16);
  EXPECT_EQ(H->GetCaption(), "x");
}

TEST_F(HintTest, HintTextIsLaidOutWithin1008PixelsAndKeptOnTheMonitor) {
  THTMLHintWindow* H = G->GetHTMLHintWindow();
  std::string Long;
  for (int i = 0; i < 60; ++i) Long += "a long hint line ";
  H->ActivateHint(TRect{0, 0, 0, 0}, Long);
  EXPECT_LE(H->GetTextWidth(), 1008 + 2);
  EXPECT_GT(H->GetTextWidth(), 900);

  const TRect M = GetMonitorRect(TPoint{0, 0});
  H->ActivateHint(TRect{M.Right - 20, 100, M.Right, 120}, "beyond the right edge");
  TRect W;
  GetWindowRect(H->GetHandle(), &W);
  EXPECT_EQ(W.Right, M.Right - 2);
  EXPECT_EQ(W.Width(), H->GetTextWidth() + 16);
  EXPECT_EQ(W.Top, 100);

  H->ActivateHint(TRect{100, M.Bottom - 3, 120, M.Bottom}, "below the bottom");
  GetWindowRect(H->GetHandle(), &W);
  EXPECT_EQ(W.Bottom, M.Bottom - 2);
  EXPECT_EQ(W.Height(), H->GetTextHeight() + 4);
  EXPECT_EQ(W.Left, 100);
}

// On a desktop of two monitors the hint of a cell by a monitor's far corner stays on that
// monitor, as it would there alone.
TEST_F(HintTest, AHintIsKeptOnTheMonitorOfItsCell) {
  THTMLHintWindow* H = G->GetHTMLHintWindow();
  for (const TTwoMonitorDesktop& D : TwoMonitorDesktops())
    for (size_t M = 0; M < D.Monitors.size(); ++M) {
      SCOPED_TRACE(std::string(D.Name) + ", cell on monitor " + std::to_string(M));
      const TRect B = D.Monitors[M].Bounds;
      EXPECT_TRUE(PlacedAsOnItsMonitorAlone(D, M, [&] {
        H->ActivateHint(TRect{B.Right - 20, B.Bottom - 3, B.Right, B.Bottom}, "a hint by the monitor's far corner");
        TRect W;
        GetWindowRect(H->GetHandle(), &W);
        return W;
      }));
    }
}

TEST_F(HintTest, BalloonTextRequestsAnswerTheCellUnderThePointer) {
  G->SetEnableHTML(true);
  G->GetBalloon()->SetEnable(true);
  HWND B = G->GetBalloonWindow();
  ASSERT_NE(B, nullptr);
  G->SetCells(1, 1, "<b>Bold</b> text");
  G->SetCells(2, 1, std::string(2000, 'x'));
  G->SetCells(3, 1, "\r\n\tlead\tand tab");  // tabs become blanks first
  G->SetWideCells(1, 2, u"wide \u00e9t\u00e9");
  struct Case {
    Integer C, R;
    std::string Want;
  };
  const Case Cases[] = {{1, 1, "Bold text"},
                        {2, 1, std::string(1021, 'x') + "..."},
                        {3, 1, " lead and tab"},
                        {1, 2, "wide \xc3\xa9t\xc3\xa9"}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.C * 10 + K.R);
    EXPECT_EQ(AskBalloon(CellCentre(K.C, K.R)), K.Want);
    EXPECT_EQ(G->GetBalloonCell(), (TPoint{K.C, K.R}));
    EXPECT_EQ(GetTooltipShown(B).Title, " ");
    EXPECT_EQ(GetTooltipShown(B).Icon, TTI_INFO);
  }
  // Outside the cells: an empty text with the blank title.
  const TRect Last = G->CellRect(G->GetColCount() - 1, G->GetRowCount() - 1);
  EXPECT_EQ(AskBalloon(G->ClientToScreen(TPoint{Last.Right + 5, Last.Bottom + 5})), "");

  // The event changes title, text and icon; a long title is cut, and so is a text beyond the
  // grid's buffer; the colours reach the balloon as set.
  G->OnCellBalloon = [](TObject*, Integer ACol, Integer, std::string& Title, std::string& Text, Integer& Icon) {
    Title = std::string(150, 'T');
    Text = ACol == 2 ? std::string(5000, 'y') : "custom";
    Icon = 3;
  };
  G->GetBalloon()->SetTextColor(clRed);
  G->GetBalloon()->SetBackgroundColor(clYellow);
  EXPECT_EQ(AskBalloon(CellCentre(1, 1)), "custom");
  const TTooltipShown S = GetTooltipShown(B);
  EXPECT_EQ(S.Title, std::string(97, 'T') + "...");
  EXPECT_EQ(S.Icon, TTI_ERROR);
  EXPECT_EQ(S.TextColor, clRed);
  EXPECT_EQ(S.BackColor, clYellow);
  EXPECT_EQ(AskBalloon(CellCentre(2, 1)).size(), 4095u);

  // Switched off, the grid leaves the request alone.
  G->OnCellBalloon = nullptr;
  G->GetBalloon()->SetEnable(false);
  EXPECT_EQ(AskBalloon(CellCentre(1, 1), "kept"), "kept");
}

TEST_F(HintTest, BalloonShowsAfterThePointerRestsAndGoesAgain) {
  UseTestClock(true);
  G->GetBalloon()->SetEnable(true);
  G->GetBalloon()->SetTextColor(clBlack);
  G->GetBalloon()->SetBackgroundColor(0xE0FFFF);
  HWND B = G->GetBalloonWindow();
  G->SetCells(1, 1, "The cell's whole text");
  int Shows = 0, Pops = 0;
  auto Old = G->WindowProc;
  G->WindowProc = [&, Old](TMessage& M) {
    if (M.Msg == WM_NOTIFY && M.LParam) {
      const UINT Code = reinterpret_cast<NMHDR*>(M.LParam)->code;
      Shows += Code == TTN_SHOW;
      Pops += Code == TTN_POP;
    }
    Old(M);
  };
  const TPoint P = CellCentre(1, 1);
  MoveTo(P);
  AdvanceTestClock(300);
  EXPECT_FALSE(GetTooltipShown(B).Visible);
  MoveTo(TPoint{P.X + 1, P.Y});  // moving starts the wait again
  AdvanceTestClock(300);
  EXPECT_FALSE(GetTooltipShown(B).Visible);
  AdvanceTestClock(300);
  TTooltipShown S = GetTooltipShown(B);
  ASSERT_TRUE(S.Visible);
  EXPECT_EQ(S.Text, "The cell's whole text");
  EXPECT_EQ(Shows, 1);
  UpdateAllWindows();
  SaveWindowToPNG(B, OutputPath("balloon.png"));

  // The stem points at the pointer's foot; the body hangs below it in the chosen colours.
  TRect W;
  GetWindowRect(B, &W);
  EXPECT_GT(W.Top, P.Y);
  EXPECT_LT(W.Top, P.Y + 40);
  EXPECT_LE(W.Left, P.X);
  EXPECT_GT(W.Right, P.X);
  {
    TCapture C(B);
    EXPECT_EQ(C.At(C.Width() / 2, C.Height() - 8), TColor(0xE0FFFF));
    EXPECT_GT(C.Dark(TRect{8, 12, C.Width() - 8, C.Height() - 4}), 30);  // the text
  }

  // Leaving the grid takes it down.
  MoveTo(Form->ClientToScreen(TPoint{450, 200}));
  EXPECT_FALSE(GetTooltipShown(B).Visible);
  EXPECT_EQ(Pops, 1);

  // Back on the cell, it comes again and goes by itself after the auto-pop delay.
  MoveTo(P);
  AdvanceTestClock(600);
  EXPECT_TRUE(GetTooltipShown(B).Visible);
  AdvanceTestClock(5100);
  EXPECT_FALSE(GetTooltipShown(B).Visible);

  // A click takes it down; TTM_POP too; an empty cell shows none.
  MoveTo(TPoint{P.X + 2, P.Y});
  AdvanceTestClock(600);
  ASSERT_TRUE(GetTooltipShown(B).Visible);
  SendMessage(B, TTM_POP, 0, 0);
  EXPECT_FALSE(GetTooltipShown(B).Visible);
  MoveTo(CellCentre(2, 2));
  AdvanceTestClock(600);
  EXPECT_FALSE(GetTooltipShown(B).Visible);
  EXPECT_EQ(G->GetBalloonCell(), (TPoint{2, 2}));

  // A title from the event stands in bold beside its icon, above the text.
  G->OnCellBalloon = [](TObject*, Integer, Integer, std::string& Title, std::string&, Integer& Icon) {
    Title = "Cell title";
    Icon = TTI_INFO;
  };
  MoveTo(P);
  AdvanceTestClock(600);
  ASSERT_TRUE(GetTooltipShown(B).Visible);
  UpdateAllWindows();
  SaveWindowToPNG(B, OutputPath("balloon_title.png"));
  TCapture C(B);
  // The info icon: a blue disc at the body's top-left, inside the 8-pixel margin.
  EXPECT_EQ(C.At(8 + 3, 12 + 8 + 8), TColor(0xD07020));
  EXPECT_GT(C.Height(), 12 + 16 + 2 * 8 + 10);
}

TEST_F(HintTest, DatePickerChangesReachTheEventWithTheCurrentCell) {
  G->SetCol(2);
  G->SetRow(3);
  std::vector<std::pair<TPoint, TDateTime>> Seen;
  G->OnDateTimeChange = [&](TObject*, Integer C, Integer R, TDateTime D) { Seen.push_back({TPoint{C, R}, D}); };
  NMDATETIMECHANGE N;
  N.hdr.code = DTN_DATETIMECHANGE;
  N.st.wYear = 2024;
  N.st.wMonth = 2;
  N.st.wDay = 29;
  N.st.wHour = 12;
  SendMessage(G->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&N));
  N.st.wMonth = 0;
  SendMessage(G->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&N));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].first, (TPoint{2, 3}));
  EXPECT_DOUBLE_EQ(Seen[0].second, EncodeDate(2024, 2, 29) + 0.5);
  EXPECT_EQ(Seen[1].second, 0);
}

}  // namespace
