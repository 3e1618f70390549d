// The window layer's message dispatch and paint cycle, each beside a bare loop that does the
// same work without the layer.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/framework/Forms.h"

namespace {

// Times two jobs in pairs: a million messages posted to a window and drained, against a std::deque
// emptied through a std::function; and a form of fifty coloured controls repainted, against the
// same rectangles drawn straight onto a cairo image. Both halves of a pair share their counts and
// payloads or rectangles, so their times can be compared. The windowed halves reset the layer or
// the application before building their windows and again at the end.
constexpr int kMessages = 1000000;
constexpr int kControls = 50;

void BM_PostedMessagesDispatched(benchmark::State& State) {
  ResetWindowLayer();
  int64_t Sum = 0;
  TCreateWindowParams P;
  P.Style = WS_POPUP;
  P.Width = P.Height = 10;
  // The procedure holds a reference to the local Sum, so the window must not get messages after
  // this function returns.
  P.WndProc = [&Sum](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    if (Msg == WM_USER + 1) Sum += static_cast<int64_t>(W);
    return Msg == WM_USER + 1 ? 0 : DefWindowProc(H, Msg, W, L);
  };
  HWND Wnd = CreateWindowEx(P);
  // One untimed round first: the steady state is measured, not the first touch of the memory.
  for (int i = 0; i < kMessages; ++i) PostMessage(Wnd, WM_USER + 1, 0, 0);
  // The warm-up messages carry 0, so they pass through the handler without changing Sum.
  ProcessPendingMessages();
  for (auto _ : State) {
    // The whole million is queued before the first dispatch. i & 7 runs through 0 to 7, so eight
    // messages add 28 and one iteration adds 125,000 * 28 = 3,500,000 to Sum.
    for (int i = 0; i < kMessages; ++i) PostMessage(Wnd, WM_USER + 1, static_cast<WPARAM>(i & 7), 0);
    ProcessPendingMessages();
  }
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * kMessages);
  ResetWindowLayer();
}
BENCHMARK(BM_PostedMessagesDispatched)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareQueueDispatched(benchmark::State& State) {
  struct TItem {
    int Msg;
    uintptr_t W;
  };
  int64_t Sum = 0;
  std::function<void(const TItem&)> Handler = [&Sum](const TItem& I) {
    if (I.Msg == 1) Sum += static_cast<int64_t>(I.W);
  };
  std::deque<TItem> Q;
  for (int i = 0; i < kMessages; ++i) Q.push_back({0, 0});
  while (!Q.empty()) Q.pop_front();
  for (auto _ : State) {
    for (int i = 0; i < kMessages; ++i) Q.push_back({1, static_cast<uintptr_t>(i & 7)});
    while (!Q.empty()) {
      // Copied out before the pop, which destroys the element front() refers to.
      TItem I = Q.front();
      Q.pop_front();
      Handler(I);
    }
  }
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * kMessages);
}
BENCHMARK(BM_BareQueueDispatched)->Unit(benchmark::kMillisecond)->Iterations(3);

class TCell : public TCustomControl {
 public:
  TCell(TComponent* Owner, TColor C) : TCustomControl(Owner), Fill_(C) {}

 protected:
  void Paint() override {
    GetCanvas()->GetBrush()->SetColor(Fill_);
    GetCanvas()->FillRect(GetClientRect());
    // With a clear brush Rectangle draws only the outline and leaves the fill standing.
    GetCanvas()->GetBrush()->SetStyle(bsClear);
    GetCanvas()->Rectangle(GetClientRect());
  }

 private:
  TColor Fill_;
};

// Ten cells to a row, 60 by 40 pixels apart. Cell 23 is column 3 of row 2, at 190, 90; the last,
// 49, ends at 606, 206, inside the 620 by 220 area both paint benchmarks use.
std::vector<TRect> CellRects() {
  std::vector<TRect> R;
  for (int i = 0; i < kControls; ++i) R.push_back(Bounds(10 + (i % 10) * 60, 10 + (i / 10) * 40, 56, 36));
  return R;
}

void BM_FormPaintCycle50Controls(benchmark::State& State) {
  ResetApplication();
  auto* F = new TForm(Application);
  F->SetBounds(0, 0, 620, 220);
  auto Rects = CellRects();
  for (int i = 0; i < kControls; ++i) {
    // The form owns the cells. The colour parts stay within 0 to 255 up to i = 51, so a larger
    // kControls needs another formula.
    auto* C = new TCell(F, RGB(i * 5, 100, 200 - i * 3));
    C->SetParent(F);
    C->SetBoundsRect(Rects[static_cast<size_t>(i)]);
  }
  F->Show();
  UpdateAllWindows();
  for (auto _ : State) {
    // RDW_ALLCHILDREN marks the cells along with the form, so each round has the whole tree to
    // paint.
    RedrawWindow(F->GetHandle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateAllWindows();
  }
  State.SetItemsProcessed(State.iterations());
  ResetApplication();
}
BENCHMARK(BM_FormPaintCycle50Controls)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_BarePaintCycle50Rects(benchmark::State& State) {
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 620, 220);
  auto Rects = CellRects();
  for (auto _ : State) {
    TCanvas Form(S);
    Form.GetBrush()->SetColor(clBtnFace);
    Form.FillRect(Rect(0, 0, 620, 220));
    for (int i = 0; i < kControls; ++i) {
      const TRect& R = Rects[static_cast<size_t>(i)];
      TRect Clip = R;
      // The origin is the cell's corner and the clip its rectangle, so the drawing below uses the
      // cell's own coordinates.
      TCanvas C(S, R.TopLeft(), &Clip);
      C.GetBrush()->SetColor(clWhite);
      C.FillRect(Rect(0, 0, R.Width(), R.Height()));
      C.GetBrush()->SetColor(RGB(i * 5, 100, 200 - i * 3));
      C.FillRect(Rect(0, 0, R.Width(), R.Height()));
      C.GetBrush()->SetStyle(bsClear);
      C.Rectangle(Rect(0, 0, R.Width(), R.Height()));
    }
  }
  cairo_surface_destroy(S);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_BarePaintCycle50Rects)->Unit(benchmark::kMicrosecond)->Iterations(10000);

}  // namespace
