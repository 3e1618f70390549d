#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/AdvStyleIF.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarStylers.h"

namespace tbcore {

// What a control shows in its shown window, as a bitmap of its own size.
inline std::unique_ptr<TBitmap> Shot(TControl* C) {
  UpdateAllWindows();
  TCustomForm* F = GetParentForm(C);
  cairo_surface_t* S = CaptureWindowSurface(F->GetHandle());
  cairo_surface_flush(S);
  TRect WR;
  GetWindowRect(F->GetHandle(), &WR);
  const TPoint O = C->ClientToScreen({0, 0});
  auto B = std::make_unique<TBitmap>(C->GetWidth(), C->GetHeight());
  for (int Y = 0; Y < C->GetHeight(); ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                            (O.Y - WR.Top + Y) * cairo_image_surface_get_stride(S));
    for (int X = 0; X < C->GetWidth(); ++X) B->ScanLine(Y)[X] = Row[O.X - WR.Left + X];
  }
  B->PixelsChanged();
  cairo_surface_destroy(S);
  return B;
}

// A plain control that takes colour presets, as the grid and the buttons do.
class TStyleRecorder : public TGraphicControl, public IAppearanceStyle {
 public:
  explicit TStyleRecorder(TComponent* AOwner) : TGraphicControl(AOwner) {}
  void ApplyStyle(TAppearanceStyle AStyle) override { Styles.push_back(AStyle); }
  std::vector<TAppearanceStyle> Styles;
};

// A toolbar that counts how often it lays out all of its controls.
class TCountingToolBar : public TAdvToolBar {
 public:
  using TAdvToolBar::TAdvToolBar;
  void AlignControls(TControl* AControl, TRect& Rect) override {
    if (!AControl) ++Layouts;
    TAdvToolBar::AlignControls(AControl, Rect);
  }
  int Layouts = 0;
};

// A form of the application with a dock panel at its top and a toolbar on it.
inline TAdvToolBar* ToolBarOnNewForm(TForm*& Form, TAdvDockPanel*& Panel) {
  Form = new TForm(Application);
  Form->SetBounds(0, 0, 600, 400);
  Panel = new TAdvDockPanel(Form);
  Panel->SetBounds(0, 0, 600, 60);
  Panel->SetParent(Form);
  auto* TB = new TAdvToolBar(Form);
  TB->SetParent(Panel);
  return TB;
}

class ToolBarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    Buttons.clear();
    MakeForm();
  }
  // A form with a dock panel at its top and a toolbar on it.
  void MakeForm() { TB = ToolBarOnNewForm(Form, Panel); }
  void TearDown() override { ResetApplication(); }

  // Added at a Left beyond every control, so it joins the end of the line.
  TAdvToolBarButton* AddButton(Integer W = 24, Integer H = 24) {
    auto* B = new TAdvToolBarButton(Form);
    B->SetAutoSize(false);  // a control of a fixed size
    B->SetBounds(1000 + static_cast<Integer>(Buttons.size()), 0, W, H);
    B->SetParent(TB);
    Buttons.push_back(B);
    return B;
  }
  // Count buttons 40 x 24 showing their captions "B0", "B1"..., named "Btn0", "Btn1"...
  void AddCaptionedButtons(int Count) {
    for (int I = 0; I < Count; ++I) {
      auto* B = AddButton(40, 24);
      B->SetCaption("B" + std::to_string(I));
      B->SetName("Btn" + std::to_string(I));
      B->SetShowCaption(true);
    }
  }
  TAdvToolBarSeparator* AddSeparator() {
    auto* S = new TAdvToolBarSeparator(Form);
    S->SetBounds(2000, 0, 10, 22);
    S->SetParent(TB);
    return S;
  }
  // An image list of the form holding one Size x Size image of Colour.
  TCustomImageList* NewImages(Integer Size, TColor Colour = clRed) {
    auto* L = new TCustomImageList(Form);
    L->SetSize(Size, Size);
    TBitmap Img(Size, Size);
    Img.GetCanvas()->GetBrush()->SetColor(Colour);
    Img.GetCanvas()->FillRect(Rect(0, 0, Size, Size));
    L->Add(&Img, nullptr);
    return L;
  }
  // A fresh form whose toolbar counts its layouts.
  TCountingToolBar* CountingToolBar() {
    SetUp();
    delete TB;
    auto* Counting = new TCountingToolBar(Form);
    TB = Counting;
    TB->SetParent(Panel);
    return Counting;
  }
  // The width the dock row gives the toolbar (a lone toolbar cannot be narrowed by hand).
  void RowGives(Integer Width) {
    TB->SetSizeLock(true);
    TB->SetWidth(Width);
    TB->SetSizeLock(false);
  }
  std::vector<TControl*> Arranged() const {
    std::vector<TControl*> V;
    for (Integer I = 0; I < TB->GetArrangedControls().GetCount(); ++I) V.push_back(TB->GetArrangedControls()[I]);
    return V;
  }
  std::vector<TControl*> Hidden() const {
    std::vector<TControl*> V;
    for (Integer I = 0; I < TB->GetHiddenControls().GetCount(); ++I) V.push_back(TB->GetHiddenControls()[I]);
    return V;
  }

  TForm* Form = nullptr;
  TAdvDockPanel* Panel = nullptr;
  TAdvToolBar* TB = nullptr;
  std::vector<TAdvToolBarButton*> Buttons;
};

}  // namespace tbcore
