// Shared fixture of the editor-control tests: a fresh application on the test clock, a shown
// form, input helpers and pixel reads from the painted window.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "grid/AdvGridEditors.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    ResetFormatSettings();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 420, 260);
  }
  void TearDown() override {
    ResetApplication();
    ResetFormatSettings();
  }
  static void Pump() { Application->ProcessMessages(); }
  void ShowForm() {
    Form->Show();
    Pump();
  }
  static void Key(Word VK) {
    InputKeyDown(VK);
    InputKeyUp(VK);
    Pump();
  }
  static void Type(const std::string& Utf8) {
    InputText(Utf8);
    Pump();
  }
  static TPoint Screen(TControl* C, int X, int Y) { return C->ClientToScreen({X, Y}); }
  static void MoveTo(TControl* C, int X, int Y) {
    InputMouseMove(Screen(C, X, Y));
    Pump();
  }
  static void Press(TControl* C, int X, int Y) {
    InputMouseMove(Screen(C, X, Y));
    InputMouseDown(mbLeft, Screen(C, X, Y));
    Pump();
  }
  static void Release(TControl* C, int X, int Y) {
    InputMouseMove(Screen(C, X, Y));
    InputMouseUp(mbLeft, Screen(C, X, Y));
    Pump();
  }
  static void Click(TControl* C, int X, int Y) {
    Press(C, X, Y);
    Release(C, X, Y);
  }
  // A press at From, a move by way of the middle to To and the release there; the next press is
  // a new click.
  static void DragMouse(TControl* C, TPoint From, TPoint To) {
    Press(C, From.X, From.Y);
    MoveTo(C, (From.X + To.X) / 2, (From.Y + To.Y) / 2);
    MoveTo(C, To.X, To.Y);
    Release(C, To.X, To.Y);
    AdvanceTestClock(1000);
  }
  // The painted colour at a point of a window, in that window's own coordinates (non-client
  // area included).
  static TColor WindowPixel(TWinControl* W, int X, int Y) {
    UpdateAllWindows();
    HWND Top = GetAncestorRoot(W->GetHandle());
    TRect TR, WR;
    GetWindowRect(Top, &TR);
    GetWindowRect(W->GetHandle(), &WR);
    cairo_surface_t* S = CaptureWindowSurface(Top);
    cairo_surface_flush(S);
    int PX = WR.Left - TR.Left + X, PY = WR.Top - TR.Top + Y;
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + PY * cairo_image_surface_get_stride(S));
    TColor C = PixelToColor(Row[PX] | 0xFF000000u);
    cairo_surface_destroy(S);
    return C;
  }
  // One picture of a top-level window, for reading many pixels.
  class TShot {
   public:
    explicit TShot(TWinControl* W) : Top_(GetAncestorRoot(W->GetHandle())) {
      UpdateAllWindows();
      GetWindowRect(Top_, &TR_);
      S_ = CaptureWindowSurface(Top_);
      cairo_surface_flush(S_);
    }
    ~TShot() { cairo_surface_destroy(S_); }
    TShot(const TShot&) = delete;
    TShot& operator=(const TShot&) = delete;
    // X, Y in W's window coordinates.
    TColor At(TWinControl* W, int X, int Y) const {
      TRect WR;
      GetWindowRect(W->GetHandle(), &WR);
      int PX = WR.Left - TR_.Left + X, PY = WR.Top - TR_.Top + Y;
      auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S_) + PY * cairo_image_surface_get_stride(S_));
      return PixelToColor(Row[PX] | 0xFF000000u);
    }

   private:
    HWND Top_;
    TRect TR_;
    cairo_surface_t* S_;
  };
  static TColor Sys(TColor C) { return PixelToColor(ColorToPixel(C) | 0xFF000000u); }
  TForm* Form = nullptr;
};

// An application's own editor (edCustom): a plain edit whose leaving keys go through the link.
class TPlainEditLink : public TEditLink {
 public:
  using TEditLink::TEditLink;
  TWinControl* GetEditorControl() override { return Edit; }
  void CreateEditorControl(TWinControl* AParent) override {
    if (!Edit) {
      Edit = new TEdit(GetOwner());
      Edit->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { HandleEditorKey(Key, Shift); };
    }
    Edit->SetParent(AParent);
  }
  std::string GetEditorText() override { return Edit->GetText(); }
  void SetEditorText(const std::string& S) override { Edit->SetText(S); }
  TEdit* Edit = nullptr;
};
