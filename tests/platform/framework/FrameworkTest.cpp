#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/Timer.h"

namespace {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
  }
  void TearDown() override { ResetApplication(); }
  static void Pump() { Application->ProcessMessages(); }
  static TPoint ScreenPointOf(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
};

// A focusable custom control that paints a filled box and records what reaches it.
class TBox : public TCustomControl {
 public:
  explicit TBox(TComponent* Owner, TColor Fill = clWhite) : TCustomControl(Owner), Fill_(Fill) { SetTabStop(true); }
  std::vector<std::string>* Log = nullptr;
  TColor Fill() const { return Fill_; }
  HWND LastSetFocusFrom = reinterpret_cast<HWND>(1);
  HWND LastKillFocusTo = reinterpret_cast<HWND>(1);

 protected:
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(Fill_);
    C->FillRect(GetClientRect());
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(GetClientRect());
    C->GetFont()->SetColor(clBlack);
    C->TextOut(6, 6, GetCaption());
  }
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_SETFOCUS) LastSetFocusFrom = reinterpret_cast<HWND>(M.WParam);
    if (M.Msg == WM_KILLFOCUS) LastKillFocusTo = reinterpret_cast<HWND>(M.WParam);
    TCustomControl::WndProc(M);
  }
  void DoEnter() override {
    if (Log) Log->push_back("enter " + GetName());
    TCustomControl::DoEnter();
  }
  void DoExit() override {
    if (Log) Log->push_back("exit " + GetName());
    TCustomControl::DoExit();
  }

 private:
  TColor Fill_;
};

// A windowless control that logs mouse enter and leave.
class TSpot : public TGraphicControl {
 public:
  TSpot(TComponent* Owner, std::vector<std::string>* Log) : TGraphicControl(Owner), Log_(Log) {}

 protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log_->push_back("enter " + GetName());
    if (M.Msg == CM_MOUSELEAVE) Log_->push_back("leave " + GetName());
    TGraphicControl::WndProc(M);
  }
  void Paint() override {
    GetCanvas()->GetBrush()->SetColor(clYellow);
    GetCanvas()->FillRect(GetClientRect());
  }

 private:
  std::vector<std::string>* Log_;
};

TForm* MakeForm(int W = 300, int H = 200) {
  auto* F = new TForm(Application);
  F->SetBounds(100, 100, W, H);
  return F;
}

TEST_F(FrameworkTest, TabOrderMovesFocusSkippingDisabledAndReportsOtherWindow) {
  TForm* F = MakeForm();
  std::vector<std::string> Log;
  TBox* A = new TBox(F);
  TBox* B = new TBox(F);
  TBox* C = new TBox(F);
  TBox* D = new TBox(F);
  A->SetName("A"), B->SetName("B"), C->SetName("C"), D->SetName("D");
  for (TBox* X : {A, B, C, D}) {
    X->Log = &Log;
    X->SetParent(F);
  }
  A->SetBounds(10, 10, 50, 20);
  B->SetBounds(10, 40, 50, 20);
  C->SetBounds(10, 70, 50, 20);
  D->SetBounds(10, 100, 50, 20);
  C->SetEnabled(false);
  D->SetTabOrder(1);  // tab order: A, D, B, C
  F->Show();
  Pump();
  ASSERT_TRUE(A->Focused());
  EXPECT_EQ(F->GetActiveControl(), A);
  EXPECT_EQ(Screen->GetActiveControl(), A);

  InputKeyDown(VK_TAB);
  InputKeyUp(VK_TAB);
  Pump();
  EXPECT_TRUE(D->Focused());
  EXPECT_EQ(D->LastSetFocusFrom, A->GetHandle());
  EXPECT_EQ(A->LastKillFocusTo, D->GetHandle());

  InputKeyDown(VK_TAB);
  Pump();
  EXPECT_TRUE(B->Focused());
  InputKeyDown(VK_TAB);  // C is disabled: wraps to A
  Pump();
  EXPECT_TRUE(A->Focused());

  InputKeyDown(VK_SHIFT);
  InputKeyDown(VK_TAB);
  InputKeyUp(VK_TAB);
  InputKeyUp(VK_SHIFT);
  Pump();
  EXPECT_TRUE(B->Focused());
  std::vector<std::string> Expected{"enter A", "exit A", "enter D", "exit D", "enter B", "exit B", "enter A", "exit A", "enter B"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(FrameworkTest, WantedSpecialKeysAndDialogKeysDoNotType) {
  TForm* F = MakeForm();
  TBox* A = new TBox(F);
  TBox* B = new TBox(F);
  A->SetParent(F);
  B->SetParent(F);
  A->SetBounds(0, 0, 40, 20);
  B->SetBounds(0, 30, 40, 20);
  std::string Typed;
  A->OnKeyPress = [&](TObject*, char& K) { Typed += K; };
  std::vector<Word> Downs;
  A->OnKeyDown = [&](TObject*, Word& K, TShiftState) { Downs.push_back(K); };
  F->Show();
  Pump();
  ASSERT_TRUE(A->Focused());
  InputKeyDown('X');
  InputKeyDown(VK_SHIFT);
  InputKeyDown('Y');
  InputKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Typed, "xY");
  // Tab is a dialog key: it moves the focus and is neither a key-down of A nor a character.
  InputKeyDown(VK_TAB);
  Pump();
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(Typed, "xY");
  EXPECT_EQ((std::vector<Word>{'X', VK_SHIFT, 'Y'}), Downs);
  // Key preview: the form sees the key first and can swallow it.
  F->SetKeyPreview(true);
  int FormKeys = 0;
  F->OnKeyDown = [&](TObject*, Word& K, TShiftState) {
    ++FormKeys;
    if (K == 'Q') K = 0;
  };
  std::vector<Word> BDowns;
  B->OnKeyDown = [&](TObject*, Word& K, TShiftState) { BDowns.push_back(K); };
  InputKeyDown('Q');
  InputKeyDown('R');
  Pump();
  EXPECT_EQ(FormKeys, 2);
  EXPECT_EQ(BDowns, std::vector<Word>{'R'});
}

TEST_F(FrameworkTest, CaptureSurvivesNestedLoopAndFollowsThePointerOutside) {
  TForm* F = MakeForm();
  TBox* A = new TBox(F);
  A->SetParent(F);
  A->SetBounds(10, 10, 60, 40);
  A->ControlStyle.Include(csCaptureMouse);
  F->Show();
  Pump();
  std::vector<TPoint> Moves;
  bool NestedRan = false;
  A->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) { Moves.push_back({X, Y}); };
  A->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    // A nested loop (like a drag loop): a timer ends it.
    bool Done = false;
    TTimer* T = new TTimer(nullptr);
    T->SetInterval(50);
    T->OnTimer = [&](TObject*) { Done = true; };
    while (!Done && !Application->GetTerminated()) Application->HandleMessage();
    delete T;
    NestedRan = true;
  };
  InputMouseMove(ScreenPointOf(A, 5, 5));
  InputMouseDown(mbLeft, ScreenPointOf(A, 5, 5));
  Pump();
  ASSERT_TRUE(NestedRan);
  EXPECT_EQ(GetCapture(), A->GetHandle());
  EXPECT_EQ(GetCaptureControl(), A);
  Moves.clear();
  InputMouseMove(ScreenPointOf(A, 200, 150));  // far outside A (and over the form)
  Pump();
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0].X, 200);
  EXPECT_EQ(Moves[0].Y, 150);
  InputMouseUp(mbLeft, ScreenPointOf(A, 200, 150));
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FrameworkTest, TimersFireInDueOrderUnderTheTestClock) {
  TForm* F = MakeForm();
  F->Show();
  Pump();
  std::vector<std::pair<int, DWORD>> Fired;
  DWORD Start = GetTickCount();
  TTimer* T1 = new TTimer(F);
  TTimer* T2 = new TTimer(F);
  T1->SetInterval(30);
  T2->SetInterval(45);
  T1->OnTimer = [&](TObject*) { Fired.push_back({1, GetTickCount() - Start}); };
  T2->OnTimer = [&](TObject*) { Fired.push_back({2, GetTickCount() - Start}); };
  // A window timer of 1 ms runs at the 10 ms resolution.
  SetTimer(F->GetHandle(), 7, 1, [&](HWND, UINT, UINT_PTR Id, DWORD) { Fired.push_back({static_cast<int>(Id), GetTickCount() - Start}); });
  AdvanceTestClock(35);
  KillTimer(F->GetHandle(), 7);
  AdvanceTestClock(60);
  // 45 ms runs as 50 ms.
  std::vector<std::pair<int, DWORD>> Expected{{7, 10}, {7, 20}, {1, 30}, {7, 30}, {2, 50}, {1, 60}, {1, 90}};
  EXPECT_EQ(Fired, Expected);
  T1->SetEnabled(false);
  Fired.clear();
  AdvanceTestClock(45);
  EXPECT_EQ(Fired, (std::vector<std::pair<int, DWORD>>{{2, 100}}));
}

TEST_F(FrameworkTest, ShowModalReturnsModalResultAndReenablesOtherForms) {
  TForm* Main = MakeForm();
  Application->SetMainForm(Main);
  Main->Show();
  Pump();
  TForm* Dlg = MakeForm(200, 100);
  Dlg->SetPosition(poMainFormCenter);
  bool MainDisabledDuring = false;
  TTimer* T = new TTimer(Dlg);
  T->SetInterval(100);
  T->OnTimer = [&](TObject*) {
    MainDisabledDuring = !IsWindowEnabled(Main->GetHandle());
    Dlg->SetModalResult(mrOk);
  };
  int Closes = 0;
  Dlg->OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
  int R = Dlg->ShowModal();
  EXPECT_EQ(R, mrOk);
  EXPECT_TRUE(MainDisabledDuring);
  EXPECT_TRUE(IsWindowEnabled(Main->GetHandle()));
  EXPECT_FALSE(Dlg->GetVisible());
  EXPECT_EQ(Closes, 1);
  // Centred on the main form.
  EXPECT_EQ(Dlg->GetLeft(), Main->GetLeft() + (300 - 200) / 2);
  EXPECT_EQ(Dlg->GetTop(), Main->GetTop() + (200 - 100) / 2);
  // Close on a modal form answers mrCancel; a refusing OnCloseQuery keeps the loop going.
  int Queries = 0;
  Dlg->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++Queries > 1; };
  T->OnTimer = [&](TObject*) { Dlg->Close(); };
  EXPECT_EQ(Dlg->ShowModal(), mrCancel);
  EXPECT_EQ(Queries, 2);
  Dlg->Show();
  EXPECT_THROW(Dlg->ShowModal(), EInvalidOperation);
}

TEST_F(FrameworkTest, ExceptionInHandlerReachesOnExceptionAndLoopGoesOn) {
  TForm* F = MakeForm();
  TBox* A = new TBox(F);
  A->SetParent(F);
  A->SetBounds(0, 0, 50, 50);
  F->Show();
  Pump();
  std::vector<std::string> Seen;
  Application->OnException = [&](TObject* Sender, const Exception& E) {
    Seen.push_back(E.Message + (Sender == A ? " from A" : ""));
  };
  int Clicks = 0;
  A->OnClick = [&](TObject*) {
    ++Clicks;
    throw EConvertError("bad value");
  };
  for (int i = 0; i < 2; ++i) {
    InputMouseDown(mbLeft, ScreenPointOf(A, 5, 5));
    InputMouseUp(mbLeft, ScreenPointOf(A, 5, 5));
    AdvanceTestClock(600);  // no double click
  }
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(Seen, (std::vector<std::string>{"bad value from A", "bad value from A"}));
  // The same through Run: a timer throws, the next one ends the program.
  Application->SetMainForm(F);
  int Ticks = 0;
  TTimer* T = new TTimer(F);
  T->SetInterval(10);
  T->OnTimer = [&](TObject*) {
    if (++Ticks == 3) F->Close();
    else throw Exception("tick");
  };
  Application->Run();
  EXPECT_EQ(Ticks, 3);
  EXPECT_EQ(Seen.size(), 4u);
  EXPECT_TRUE(Application->GetTerminated());
}

// Aligned children added one at a time (at the top, at the bottom, on the left) or in one
// batch end at the same places, each stacked against the one before, and the window shows each
// in its own colour where it ended.
TEST_F(FrameworkTest, AlignedChildrenAddedOneByOneEndStacked) {
  struct Case {
    const char* Name;
    TAlign Align;
    bool AtStart;  // each new child placed before the others
    bool Batch;    // added between DisableAlign and EnableAlign
  };
  const Case Cases[] = {
      {"top, each at the top", alTop, true, false},   {"top, each at the bottom", alTop, false, false},
      {"bottom, each at the bottom", alBottom, true, false}, {"left, each at the left", alLeft, true, false},
      {"top, in a batch", alTop, true, true},
  };
  constexpr int N = 24, Step = 12;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetApplication();
    TForm* F = MakeForm(400, 330);
    F->Show();
    Pump();
    std::vector<TBox*> Boxes;
    if (C.Batch) F->DisableAlign();
    for (int i = 0; i < N; ++i) {
      auto* B = new TBox(F, static_cast<TColor>(0x100000 * (i % 7) + 0x30 * i + 0x0F));
      const int Size = Step - (i % 3);
      // Placed before (or after) every aligned child there, so that it goes to the edge.
      if (C.Align == alLeft) B->SetBounds(C.AtStart ? -1 : 1000, 0, Size, 10);
      else if (C.Align == alBottom) B->SetBounds(0, C.AtStart ? 1000 : -100, 10, Size);
      else B->SetBounds(0, C.AtStart ? -1 : 1000, 10, Size);
      B->SetParent(F);
      B->SetAlign(C.Align);
      Boxes.push_back(B);
    }
    if (C.Batch) F->EnableAlign();
    Pump();
    // The order from the edge: the newest first when each went before the others.
    std::vector<TBox*> Order = Boxes;
    if (C.AtStart && !C.Batch) std::reverse(Order.begin(), Order.end());
    const TRect Client = F->GetClientRect();
    int At = C.Align == alBottom ? Client.Bottom : 0;
    cairo_surface_t* Screen = GetWindowBackBuffer(F->GetHandle());
    ASSERT_NE(Screen, nullptr);
    cairo_surface_flush(Screen);
    const TPoint O = F->ClientToScreen({0, 0});
    TRect WR;
    GetWindowRect(F->GetHandle(), &WR);
    for (TBox* B : Order) {
      const int Size = Step - (static_cast<int>(std::find(Boxes.begin(), Boxes.end(), B) - Boxes.begin()) % 3);
      TRect Want;
      if (C.Align == alLeft) Want = Rect(At, 0, At + Size, Client.Bottom), At += Size;
      else if (C.Align == alBottom) Want = Rect(0, At - Size, Client.Right, At), At -= Size;
      else Want = Rect(0, At, Client.Right, At + Size), At += Size;
      ASSERT_EQ(B->GetBoundsRect(), Want);
      // The pixel inside the box's frame, in the window's picture.
      const int X = O.X - WR.Left + Want.Left + 3, Y = O.Y - WR.Top + Want.Top + 3;
      const auto* Px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Screen) +
                                                         Y * cairo_image_surface_get_stride(Screen)) + X;
      const TColor Fill = static_cast<TColor>(((*Px >> 16) & 0xFF) | (*Px & 0xFF00) | ((*Px & 0xFF) << 16));
      EXPECT_EQ(Fill, B->Fill()) << "box at " << Want.Left << "," << Want.Top;
    }
  }
}

TEST_F(FrameworkTest, AlignsTopBottomLeftClientInFrameworkOrder) {
  TForm* F = MakeForm(400, 300);
  F->Show();
  auto Make = [&](TAlign A, int W, int H) {
    auto* C = new TBox(F);
    C->SetBounds(0, 0, W, H);
    C->SetParent(F);
    C->SetAlign(A);
    return C;
  };
  TBox* Client = Make(alClient, 10, 10);
  TBox* Top = Make(alTop, 10, 30);
  TBox* Left = Make(alLeft, 50, 10);
  TBox* Bottom = Make(alBottom, 10, 20);
  TBox* Top2 = Make(alTop, 10, 25);
  Top2->SetTop(100);  // below the first top control
  EXPECT_EQ(Top->GetBoundsRect(), Rect(0, 0, 400, 30));
  EXPECT_EQ(Top2->GetBoundsRect(), Rect(0, 30, 400, 55));
  EXPECT_EQ(Bottom->GetBoundsRect(), Rect(0, 280, 400, 300));
  EXPECT_EQ(Left->GetBoundsRect(), Rect(0, 55, 50, 280));
  EXPECT_EQ(Client->GetBoundsRect(), Rect(50, 55, 400, 280));
  // Resizing the form realigns, and an anchored control keeps its right distance.
  auto* Anch = new TBox(F);
  Anch->SetBounds(300, 100, 40, 20);
  Anch->SetParent(F);
  Anch->SetAnchors({akTop, akRight});
  F->SetBounds(F->GetLeft(), F->GetTop(), 500, 400);
  EXPECT_EQ(Bottom->GetBoundsRect(), Rect(0, 380, 500, 400));
  EXPECT_EQ(Client->GetBoundsRect(), Rect(50, 55, 500, 380));
  EXPECT_EQ(Anch->GetBoundsRect(), Rect(400, 100, 440, 120));
  // Hiding a top control gives its room to the client.
  Top->SetVisible(false);
  EXPECT_EQ(Top2->GetBoundsRect(), Rect(0, 0, 500, 25));
  EXPECT_EQ(Client->GetBoundsRect(), Rect(50, 25, 500, 380));
  // Freeing a windowed child directly takes it out of the parent; the next alignment must not
  // reach it.
  delete Top2;
  EXPECT_EQ(F->GetControlCount(), 5);
  F->SetBounds(F->GetLeft(), F->GetTop(), 450, 400);
  EXPECT_EQ(Client->GetBoundsRect(), Rect(50, 0, 450, 380));
}

// Aligning looks only at the children that take part in it, among many that do not; a child
// that starts or stops taking part (by its alignment, its anchors or its parent) is seen at once.
TEST_F(FrameworkTest, AlignmentSeesEachChildThatStartsOrStopsTakingPart) {
  TForm* F = MakeForm(400, 300);
  F->Show();
  for (int i = 0; i < 40; ++i) {
    auto* Idle = new TBox(F);
    Idle->SetBounds(5 * i, 250, 4, 4);
    Idle->SetParent(F);
  }
  auto Make = [&](TWinControl* Parent, int Left, int Top, int H) {
    auto* C = new TBox(F);
    C->SetBounds(Left, Top, 10, H);
    C->SetParent(Parent);
    return C;
  };
  auto Resize = [&](int W, int H) { F->SetBounds(F->GetLeft(), F->GetTop(), W, H); };
  TBox* A = Make(F, 0, 50, 30);
  TBox* B = Make(F, 0, 60, 20);
  TBox* Other = Make(F, 200, 200, 40);
  EXPECT_EQ(A->GetBoundsRect(), Rect(0, 50, 10, 80));
  A->SetAlign(alTop);
  EXPECT_EQ(A->GetBoundsRect(), Rect(0, 0, 400, 30));
  B->SetAlign(alTop);
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 30, 400, 50));
  // Anchors make a child take part; anchored to the left and top again, it stays put.
  TBox* C = Make(F, 300, 100, 20);
  C->SetAnchors({akTop, akRight});
  Resize(500, 300);
  EXPECT_EQ(C->GetBoundsRect(), Rect(400, 100, 410, 120));
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 30, 500, 50));
  C->SetAnchors({akLeft, akTop});
  Resize(450, 300);
  EXPECT_EQ(C->GetBoundsRect(), Rect(400, 100, 410, 120));
  // A stops taking part: it keeps its place, and B takes the edge at the next alignment.
  A->SetAlign(alNone);
  Resize(420, 300);
  EXPECT_EQ(A->GetBoundsRect(), Rect(0, 0, 450, 30));
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 0, 420, 20));
  // B aligns in the window it moves to, and here again when it comes back.
  B->SetParent(Other);
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 0, Other->GetClientWidth(), 20));
  A->SetAlign(alTop);
  EXPECT_EQ(A->GetBoundsRect(), Rect(0, 0, 420, 30));
  B->SetTop(100);
  B->SetParent(F);
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 30, 420, 50));
  // Freed, it leaves the alignment; the child that stayed keeps the edge.
  delete A;
  Resize(400, 300);
  EXPECT_EQ(B->GetBoundsRect(), Rect(0, 0, 400, 20));
}

// A windowed child made hidden before a splitter aligned to the same edge, and shown later (the
// main window's tree beside its divider): shown, it takes the edge and the splitter stands after
// it, whatever the order the two were made in and also when it is shown while alignment waits;
// dragging the splitter then sizes it.
TEST_F(FrameworkTest, AChildShownLaterTakesItsEdgeBeforeItsSplitterWhichThenSizesIt) {
  const struct {
    const char* Name;
    TAlign Align;
    bool Deferred;  // shown between DisableAlign and EnableAlign
  } Cases[] = {
      {"left", alLeft, false}, {"top", alTop, false}, {"right", alRight, false},
      {"bottom", alBottom, false}, {"left, shown while alignment waits", alLeft, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetApplication();
    TForm* F = MakeForm(400, 300);
    F->Show();
    const bool Horizontal = C.Align == alLeft || C.Align == alRight;
    auto* Pane = new TBox(F);
    Pane->SetParent(F);
    Pane->SetAlign(C.Align);
    if (Horizontal) Pane->SetWidth(120);
    else Pane->SetHeight(90);
    Pane->SetVisible(false);
    auto* Split = new TSplitter(F);
    Split->SetParent(F);
    Split->SetAlign(C.Align);
    if (Horizontal) Split->SetWidth(4);
    else Split->SetHeight(4);
    auto* Rest = new TBox(F);
    Rest->SetParent(F);
    Rest->SetAlign(alClient);
    Pump();
    if (C.Deferred) F->DisableAlign();
    Pane->SetVisible(true);
    if (C.Deferred) F->EnableAlign();
    Pump();
    const TRect Client = F->GetClientRect();
    const int Size = Horizontal ? 120 : 90;
    TRect WantPane, WantSplit;
    switch (C.Align) {
      case alLeft: WantPane = Rect(0, 0, Size, Client.Bottom), WantSplit = Rect(Size, 0, Size + 4, Client.Bottom); break;
      case alTop: WantPane = Rect(0, 0, Client.Right, Size), WantSplit = Rect(0, Size, Client.Right, Size + 4); break;
      case alRight:
        WantPane = Rect(Client.Right - Size, 0, Client.Right, Client.Bottom);
        WantSplit = Rect(Client.Right - Size - 4, 0, Client.Right - Size, Client.Bottom);
        break;
      default:
        WantPane = Rect(0, Client.Bottom - Size, Client.Right, Client.Bottom);
        WantSplit = Rect(0, Client.Bottom - Size - 4, Client.Right, Client.Bottom - Size);
        break;
    }
    EXPECT_EQ(Pane->GetBoundsRect(), WantPane);
    EXPECT_EQ(Split->GetBoundsRect(), WantSplit);
    ASSERT_EQ(Split->FindControl(), Pane);
    // Dragged 30 pixels into the rest of the form, the splitter gives the pane those pixels.
    const TPoint Grip = ScreenPointOf(Split, Split->GetWidth() / 2, Split->GetHeight() / 2);
    const int Sign = C.Align == alLeft || C.Align == alTop ? 1 : -1;
    const TPoint To = Horizontal ? TPoint{Grip.X + Sign * 30, Grip.Y} : TPoint{Grip.X, Grip.Y + Sign * 30};
    InputMouseMove(Grip);
    InputMouseDown(mbLeft, Grip);
    InputMouseMove(To);
    InputMouseUp(mbLeft, To);
    Pump();
    EXPECT_EQ(Horizontal ? Pane->GetWidth() : Pane->GetHeight(), Size + 30);
    EXPECT_EQ(Split->FindControl(), Pane) << "the splitter still stands beside the pane";
  }
}

TEST_F(FrameworkTest, MouseEnterAndLeaveBetweenWindowlessControls) {
  TForm* F = MakeForm();
  std::vector<std::string> Log;
  auto* A = new TSpot(F, &Log);
  auto* B = new TSpot(F, &Log);
  A->SetName("A");
  B->SetName("B");
  A->SetParent(F);
  B->SetParent(F);
  A->SetBounds(10, 10, 40, 40);
  B->SetBounds(50, 10, 40, 40);  // touching A
  F->Show();
  Pump();
  InputMouseMove(ScreenPointOf(F, 20, 20));
  Pump();
  InputMouseMove(ScreenPointOf(F, 30, 30));
  Pump();
  InputMouseMove(ScreenPointOf(F, 55, 20));
  Pump();
  InputMouseMove(ScreenPointOf(F, 200, 150));  // the form itself
  Pump();
  InputMouseMove(ScreenPointOf(F, 60, 20));
  Pump();
  InputMouseLeaveAll();
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"enter A", "leave A", "enter B", "leave B", "enter B", "leave B"}));
  // While another control holds the capture nothing else is entered.
  Log.clear();
  auto* W = new TBox(F);
  W->SetParent(F);
  W->SetBounds(150, 100, 30, 30);
  InputMouseMove(ScreenPointOf(F, 160, 110));
  InputMouseDown(mbLeft, ScreenPointOf(F, 160, 110));
  InputMouseMove(ScreenPointOf(F, 20, 20));
  Pump();
  EXPECT_EQ(Log, std::vector<std::string>{});
  InputMouseUp(mbLeft, ScreenPointOf(F, 20, 20));
  Pump();
  EXPECT_EQ(Log, std::vector<std::string>{"enter A"});
}

class TWatcher : public TComponent {
 public:
  TWatcher(TComponent* Owner, std::vector<std::string>* Log) : TComponent(Owner), Log_(Log) {}
  TComponent* Ref = nullptr;
  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    if (Op == opRemove && C == Ref) {
      Log_->push_back(GetName() + " lost " + C->GetName());
      Ref = nullptr;
    }
  }
  ~TWatcher() override { Log_->push_back("free " + GetName()); }

 private:
  std::vector<std::string>* Log_;
};

TEST_F(FrameworkTest, OwnerFreesComponentsAndSendsFreeNotifications) {
  std::vector<std::string> Log;
  auto* Owner = new TComponent(nullptr);
  auto* Other = new TComponent(nullptr);
  auto* W1 = new TWatcher(Owner, &Log);
  auto* W2 = new TWatcher(Owner, &Log);
  auto* Outside = new TWatcher(Other, &Log);
  W1->SetName("W1");
  W2->SetName("W2");
  Outside->SetName("Outside");
  W1->Ref = W2;           // same owner: told without asking
  Outside->Ref = W1;      // another owner: needs FreeNotification
  W1->FreeNotification(Outside);
  EXPECT_EQ(Owner->GetComponentCount(), 2);
  EXPECT_EQ(Owner->FindComponent("w2"), W2);
  EXPECT_THROW(W2->SetName("W1"), EComponentError);
  EXPECT_THROW(W2->SetName("1abc"), EComponentError);
  delete W2;
  EXPECT_EQ(Log, (std::vector<std::string>{"free W2", "W1 lost W2"}));
  Log.clear();
  delete Owner;
  EXPECT_EQ(Log, (std::vector<std::string>{"free W1", "Outside lost W1"}));
  EXPECT_EQ(Outside->Ref, nullptr);
  delete Other;
}

// A watch sees its component go, and its own end is no news to anyone: the watched component
// would pass it on to everything it owns, which a grid's paint paid for in every cell.
TEST_F(FrameworkTest, AWatchSeesItsComponentGoAndEndsWithoutANotice) {
  struct TCounter : TComponent {
    using TComponent::TComponent;
    int Removals = 0;
    void Notification(TComponent* C, TOperation Op) override {
      TComponent::Notification(C, Op);
      Removals += Op == opRemove;
    }
  };
  auto* Owner = new TCounter(nullptr);
  auto* Owned = new TCounter(Owner);
  {
    TComponentWatch Outer(Owner);
    { TComponentWatch Inner(Owner); }
    auto Kept = std::make_unique<TComponentWatch>(Owner);
    TComponentWatch Last(Owner);
    Kept.reset();  // ends before a watch made after it
    EXPECT_FALSE(Outer.Gone());
  }
  EXPECT_EQ(Owner->Removals, 0);
  EXPECT_EQ(Owned->Removals, 0);
  TComponentWatch Watch(Owner), Other(Owned);
  delete Owner;
  EXPECT_TRUE(Watch.Gone());
  EXPECT_TRUE(Other.Gone());
}

TEST_F(FrameworkTest, LoadingCallsLoadedInCreationOrderWithOwnStateCleared) {
  std::vector<std::string> Log;
  struct TProbe : TComponent {
    TProbe(TComponent* O, std::vector<std::string>* L, std::string N) : TComponent(O), L_(L), N_(std::move(N)) {}
    void Loaded() override {
      L_->push_back(N_ + (InState(csLoading) ? " loading" : " ?"));
      TComponent::Loaded();
      for (int i = 0; i < GetOwner()->GetComponentCount(); ++i)
        if (GetOwner()->GetComponents(i)->InState(csLoading)) L_->back() += " +";
    }
    std::vector<std::string>* L_;
    std::string N_;
  };
  TForm* F = new TForm(nullptr);
  F->BeginLoading();
  new TProbe(F, &Log, "first");
  new TProbe(F, &Log, "second");
  EXPECT_TRUE(F->GetComponents(1)->InState(csLoading));
  F->EndLoading();
  EXPECT_EQ(Log, (std::vector<std::string>{"first loading +", "second loading"}));
  EXPECT_FALSE(F->InState(csLoading));
  delete F;
}

TEST_F(FrameworkTest, ActionDrivesLinkedControlAndRunsOnClick) {
  TForm* F = MakeForm();
  auto* List = new TActionList(F);
  auto* A = new TAction(F);
  A->SetActionList(List);
  A->SetCaption("Run");
  int Runs = 0;
  A->OnExecute = [&](TObject*) { ++Runs; };
  auto* B = new TBox(F);
  B->SetParent(F);
  B->SetAction(A);
  EXPECT_EQ(B->GetCaption(), "Run");
  A->SetEnabled(false);
  EXPECT_FALSE(B->GetEnabled());
  A->SetEnabled(true);
  B->Click();
  EXPECT_EQ(Runs, 1);
  delete A;
  EXPECT_EQ(B->GetAction(), nullptr);
  EXPECT_EQ(List->GetActionCount(), 0);
}

TEST_F(FrameworkTest, HintShowsAfterPauseAndHidesOnClick) {
  TForm* F = MakeForm();
  auto* A = new TBox(F);
  A->SetParent(F);
  A->SetBounds(10, 10, 60, 30);
  A->SetHint("Create a New Project|Long text");
  A->SetShowHint(true);
  F->Show();
  Pump();
  std::string Shown;
  struct THintProbe : THintWindow {
    using THintWindow::THintWindow;
  };
  InputMouseMove(ScreenPointOf(A, 5, 5));
  Pump();
  EXPECT_EQ(Application->GetHint(), "Long text");
  ASSERT_EQ(Application->GetHintWindow(), nullptr);
  AdvanceTestClock(600);
  THintWindow* HW = Application->GetHintWindow();
  ASSERT_NE(HW, nullptr);
  EXPECT_TRUE(IsWindowVisible(HW->GetHandle()));
  EXPECT_EQ(HW->GetCaption(), "Create a New Project");
  TRect R;
  GetWindowRect(HW->GetHandle(), &R);
  EXPECT_EQ(R.Top, ScreenPointOf(A, 5, 5).Y + 20);
  InputMouseDown(mbLeft, ScreenPointOf(A, 5, 5));
  Pump();
  EXPECT_FALSE(IsWindowVisible(HW->GetHandle()));
}

TEST_F(FrameworkTest, FormWithTwoCustomPaintedControlsRendersToPNG) {
  TForm* F = MakeForm(240, 140);
  F->SetCaption("Two boxes");
  auto* A = new TBox(F, RGB(200, 60, 60));
  auto* B = new TBox(F, RGB(60, 120, 220));
  A->SetParent(F);
  B->SetParent(F);
  A->SetBounds(20, 20, 90, 60);
  B->SetBounds(130, 20, 90, 60);
  A->SetCaption("Left");
  B->SetCaption("Right");
  auto* Spot = new TSpot(F, nullptr);
  Spot->SetParent(F);
  Spot->SetBounds(20, 100, 200, 20);
  F->Show();
  UpdateAllWindows();
  cairo_surface_t* S = CaptureWindowSurface(F->GetHandle());
  ASSERT_NE(S, nullptr);
  auto Pixel = [&](int X, int Y) {
    cairo_surface_flush(S);
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S));
    return Row[X] & 0xFFFFFF;
  };
  EXPECT_EQ(Pixel(60, 70), 0xC83C3Cu);   // inside A
  EXPECT_EQ(Pixel(170, 70), 0x3C78DCu);  // inside B
  EXPECT_EQ(Pixel(20, 20), 0x000000u);   // A's frame
  EXPECT_EQ(Pixel(100, 110), 0xFFFF00u); // the windowless control
  EXPECT_EQ(Pixel(5, 5), static_cast<uint32_t>(ColorToPixel(clBtnFace)) & 0xFFFFFF);
  cairo_surface_destroy(S);
  ASSERT_TRUE(SaveWindowToPNG(F->GetHandle(), OutputPath("form.png")));
}

}  // namespace
