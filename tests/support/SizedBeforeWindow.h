// Controls that lay themselves out when told their size: one resized before its window exists
// (its form not shown yet) must show the layout of its final size, the same as one created at that
// size and one resized while its window shows. Each layer's test walks a table of its kinds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace sized_before_window {

inline std::string Box(const TControl* C) {
  std::ostringstream S;
  S << C->GetLeft() << ',' << C->GetTop() << ' ' << C->GetWidth() << 'x' << C->GetHeight();
  return S.str();
}

// The rectangles of the control's children (the parts it places).
inline std::string Children(TWinControl* C) {
  std::string S = "parts";
  for (int i = 0; i < C->GetControlCount(); ++i) S += " [" + Box(C->GetControls(i)) + ']';
  return S;
}

inline std::string ClientOf(TWinControl* C) {
  TRect R = C->GetClientRect();
  return "client " + std::to_string(R.Width()) + 'x' + std::to_string(R.Height());
}

inline std::string ScrollOf(TWinControl* C, int Bar) {
  SCROLLINFO I{};
  I.fMask = SIF_RANGE | SIF_PAGE;
  if (!GetScrollInfo(C->GetHandle(), Bar, &I)) return "no bar";
  return "range " + std::to_string(I.nMin) + ".." + std::to_string(I.nMax) + " page " + std::to_string(I.nPage);
}

inline std::string FormatRect(TWinControl* C) {
  TRect R;
  SendMessage(C->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  std::ostringstream S;
  S << "text " << R.Left << ',' << R.Top << ',' << R.Right << ',' << R.Bottom;
  return S.str();
}

template <class T>
T* Parented(TForm* F) {
  auto* C = new T(F);
  C->SetParent(F);
  return C;
}

struct TKind {
  const char* Name;
  std::function<TWinControl*(TForm*)> Make;          // parented to the form, not sized
  std::function<std::string(TWinControl*)> Measure;  // after the form shows
};

class SizedBeforeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetApplication(); }
  void TearDown() override { ResetApplication(); }

  static constexpr int FirstW = 140, FirstH = 90, FinalW = 260, FinalH = 170;

  // How the control reaches its final size: "early" before its form shows, "created" at it from
  // the start, "live" while its window shows.
  static std::string Layout(const TKind& K, const std::string& Way) {
    auto* Form = new TForm(Application);
    Form->SetBounds(0, 0, 400, 300);
    TWinControl* C = K.Make(Form);
    if (Way == "created") C->SetBounds(8, 8, FinalW, FinalH);
    else C->SetBounds(8, 8, FirstW, FirstH);
    if (Way == "early") C->SetBounds(8, 8, FinalW, FinalH);
    Form->Show();
    if (Way == "live") C->SetBounds(8, 8, FinalW, FinalH);
    Application->ProcessMessages();
    std::string Result = Box(C) + ' ' + K.Measure(C);
    delete Form;
    return Result;
  }

  static void Check(const std::vector<TKind>& Kinds) {
    for (const TKind& K : Kinds) {
      const std::string Live = Layout(K, "live");
      EXPECT_EQ(Layout(K, "early"), Live) << K.Name << ": resized before its window";
      EXPECT_EQ(Layout(K, "created"), Live) << K.Name << ": created at its final size";
    }
  }
};

}  // namespace sized_before_window
