// Dragging controls onto each other inside the program, and the group box the dialogs use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "support/PixelSupport.h"
#include "support/TestSupport.h"

namespace {

// Puts two list boxes side by side on one form and has their drag handlers append to Log, so a
// test can compare the whole order of events as strings. TDragState is logged as a number: in the
// expected logs 0 is the entry onto Target, 2 a move over it and 1 the last call before a drag
// that ends on nothing.
class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 300);
    Source = new TListBox(Form);
    Source->SetParent(Form);
    Source->SetBounds(10, 10, 150, 200);
    for (const char* S : {"one", "two", "three"}) Source->GetItems()->Add(S);
    Target = new TListBox(Form);
    Target->SetParent(Form);
    Target->SetBounds(200, 10, 150, 200);
    // AcceptDrops is read at each call, so a test can change the answer between two drags without
    // replacing the handler.
    Target->OnDragOver = [this](TObject*, TObject* Src, int X, int Y, TDragState State, bool& Accept) {
      Log.push_back("over " + std::to_string(State) + " " + std::to_string(X) + "," + std::to_string(Y));
      Accept = Src == Source && AcceptDrops;
    };
    Target->OnDragDrop = [this](TObject*, TObject* Src, int X, int Y) {
      Log.push_back("drop " + std::string(Src == Source ? "source" : "?") + " " + std::to_string(X) + "," + std::to_string(Y));
    };
    // The test for a null T comes first because one test sets Target itself to null. Without it a
    // drag that ended nowhere would compare equal and be logged as "end target".
    Source->OnEndDrag = [this](TObject*, TObject* T, int, int) { Log.push_back(T && T == Target ? "end target" : "end none"); };
    Form->Show();
    Pump();
  }
  void TearDown() override { ResetApplication(); }
  static void Pump() { Application->ProcessMessages(); }
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  // The pointer is moved to P before the press, and the messages are pumped before returning, so
  // the caller can check the results at once.
  static void Down(TPoint P) {
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
  }
  static void Move(TPoint P) {
    InputMouseMove(P);
    Pump();
  }
  static void Up(TPoint P) {
    InputMouseUp(mbLeft, P);
    Pump();
  }

  TForm* Form = nullptr;
  TListBox* Source = nullptr;
  TListBox* Target = nullptr;
  bool AcceptDrops = true;
  std::vector<std::string> Log;
};

TEST_F(DragTest, AnAutomaticDragStartsPastTheThresholdAndDropsOnATakingControl) {
  Source->SetDragMode(dmAutomatic);
  Down(At(Source, 20, 20));
  EXPECT_EQ(Source->GetItemIndex(), 1) << "the press still selects";
  Move(At(Source, 24, 23));
  // The pointer has gone 4 pixels across and 3 down from the press.
  EXPECT_FALSE(Log.size()) << "within the threshold nothing is dragged";
  // Dragging() is already true here, before the first drag event, so it also covers a press that
  // may still become a drag.
  EXPECT_TRUE(Source->Dragging());
  Move(At(Target, 30, 40));
  Up(At(Target, 31, 41));
  // The single move onto Target gives both an entry and a move at 30,40. The release one pixel
  // further gives another move before the drop, and the end event comes last.
  EXPECT_EQ(Log, (std::vector<std::string>{"over 0 30,40", "over 2 30,40", "over 2 31,41", "drop source 31,41", "end target"}));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(GetCapture(), nullptr) << "the mouse is given back";
}

TEST_F(DragTest, RefusedDropsEscapeAndPlainClicksDropNothing) {
  Source->SetDragMode(dmAutomatic);
  struct Case {
    const char* Name;
    bool Accept;
    bool Escape;
    bool Moves;
    std::vector<std::string> Tail;
  };
  // Tail is the expected end of the log. For the click it is empty, so the search for "drop" and
  // the last Dragging check carry that case.
  const Case Cases[] = {
      {"refused", false, false, true, {"over 1 30,40", "end none"}},
      {"escape", true, true, true, {"over 1 30,40", "end none"}},
      {"click", true, false, false, {}},
  };
  for (const Case& K : Cases) {
    AdvanceTestClock(1000);  // each press a single click
    Log.clear();
    AcceptDrops = K.Accept;
    Down(At(Source, 20, 5));
    if (K.Moves) Move(At(Target, 30, 40));
    if (K.Escape) {
      Source->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
      EXPECT_FALSE(Source->Dragging()) << K.Name;
    }
    // In the escape case the button is still released over Target, at a spot that would accept the
    // drop, so the cancelled drag must not come back to life.
    Up(At(K.Moves ? Target : Source, K.Moves ? 30 : 20, K.Moves ? 40 : 5));
    // Takes as many entries from the end as the case expects. A shorter log is taken whole, which
    // keeps the iterator inside the vector and lets the comparison fail normally.
    const std::vector<std::string> Tail(Log.size() >= K.Tail.size() ? Log.end() - static_cast<long>(K.Tail.size()) : Log.begin(),
                                        Log.end());
    EXPECT_EQ(Tail, K.Tail) << K.Name;
    for (const std::string& S : Log) EXPECT_EQ(S.find("drop"), std::string::npos) << K.Name;
    EXPECT_FALSE(Source->Dragging()) << K.Name;
  }
  // A manual control drags only when asked to.
  Source->SetDragMode(dmManual);
  Log.clear();
  AdvanceTestClock(1000);
  Down(At(Source, 20, 5));
  Move(At(Target, 30, 40));
  Up(At(Target, 30, 40));
  EXPECT_TRUE(Log.empty());
  AdvanceTestClock(1000);
  Down(At(Source, 20, 5));
  // Asked for while the button is held, the drag follows the same move and release that did
  // nothing above. AcceptDrops is still true from the click case.
  Source->BeginDrag(true);
  Move(At(Target, 30, 40));
  Up(At(Target, 30, 40));
  EXPECT_EQ(Log.back(), "end target");
}

TEST_F(DragTest, ATargetFreedDuringTheDragIsForgotten) {
  Source->SetDragMode(dmAutomatic);
  Down(At(Source, 20, 5));
  Move(At(Target, 30, 40));
  delete Target;
  Target = nullptr;
  // This point on the form lay inside Target, which covered x 200 to 350, so the release lands
  // where the freed control used to be.
  Up(At(Form, 250, 50));
  EXPECT_EQ(Log.back(), "end none");
}

TEST(GroupBoxTest, FramesItsChildrenBelowItsCaption) {
  ResetApplication();
  auto* F = new TForm(Application);
  F->SetBounds(50, 50, 300, 200);
  F->SetColor(clBtnFace);
  auto* G = new TGroupBox(F);
  G->SetParent(F);
  G->SetBounds(10, 10, 200, 120);
  G->SetCaption("Options");
  auto* Inner = new TPanel(F);
  Inner->SetParent(G);
  Inner->SetAlign(alClient);
  EXPECT_TRUE(G->ControlStyle.Contains(csAcceptsControls));
  EXPECT_GT(Inner->GetTop(), 5) << "aligned children stand below the caption";
  EXPECT_LT(Inner->GetTop() + Inner->GetHeight(), 120);
  Inner->SetAlign(alNone);
  // Hidden so that the pixels sampled below are those of the group box and not of the child that
  // filled it.
  Inner->SetVisible(false);
  F->Show();
  Application->ProcessMessages();
  UpdateAllWindows();
  TBitmap B;
  B.SetSurface(CaptureWindowSurface(F->GetHandle()));
  B.SaveToPNGFile(OutputPath("framework-group-box.png"));
  TRect WR;
  GetWindowRect(F->GetHandle(), &WR);
  const TPoint O = G->ClientToScreen({0, 0});
  TBitmap Part(200, 120);
  // The capture starts at the window's corner, so the window's screen origin is subtracted from
  // that of the group box.
  Part.GetCanvas()->CopyRect(Rect(0, 0, 200, 120), B.GetCanvas(), Bounds(O.X - WR.Left, O.Y - WR.Top, 200, 120));
  // The frame's shadow line runs along the left and the bottom; the caption cuts the top line.
  EXPECT_EQ(Part.GetCanvas()->GetPixels(0, 60), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Part.GetCanvas()->GetPixels(100, 118), ColorToRGB(clBtnShadow));
  // The top line runs at row 5, level with the caption's text and not at the control's edge.
  // Column 150 is well to the right of the caption.
  EXPECT_EQ(Part.GetCanvas()->GetPixels(150, 5), ColorToRGB(clBtnShadow));
  TBitmap Caption(60, 14);
  Caption.GetCanvas()->CopyRect(Rect(0, 0, 60, 14), Part.GetCanvas(), Rect(8, 0, 68, 14));
  const TRect Ink = InkBounds(&Caption, ColorToRGB(clBtnFace));
  // Ink is measured inside the cut-out, which begins at x 8, so a left edge below 4 means the text
  // starts before x 12 of the group box.
  EXPECT_LT(Ink.Left, 4) << "the caption starts 8 pixels in";
  EXPECT_GT(Ink.Width(), 25) << "the caption text";
  ResetApplication();
}

}  // namespace
