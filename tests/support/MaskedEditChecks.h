// What an edit that masks its text (a password) must never give away, checked alike on every kind
// of edit that has a password character: its text and what the input method composes in it are
// drawn masked, the input method is told it types a password, and no copy or cut takes the text.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/windows/Windows.h"

namespace MaskedEdit {

// The edit's window as painted, byte for byte.
inline std::string Picture(TWinControl* C) {
  C->Invalidate();
  UpdateWindow(C->GetHandle());
  cairo_surface_t* S = CaptureWindowSurface(C->GetHandle());
  if (!S) return "";
  cairo_surface_flush(S);
  const std::string Bytes(reinterpret_cast<const char*>(cairo_image_surface_get_data(S)),
                          static_cast<size_t>(cairo_image_surface_get_stride(S) * cairo_image_surface_get_height(S)));
  cairo_surface_destroy(S);
  return Bytes;
}

// Two values of as many characters, as unlike in width as a font makes them, must be drawn alike,
// and unlike no value at all.
inline void ExpectTextDrawnMasked(TCustomEdit* E, const std::function<void(const std::string&)>& SetValue) {
  SetValue("");
  const std::string Empty = Picture(E);
  SetValue("WWWW");
  const std::string Wide = Picture(E);
  SetValue("iiii");
  EXPECT_TRUE(Wide == Picture(E)) << "the value shows through the mask";
  EXPECT_FALSE(Wide == Empty) << "the masked value is not drawn";
}

// The same for what the input method composes at the caret, which stays out of the text.
inline void ExpectCompositionMasked(TCustomEdit* E) {
  const std::string Text = E->GetText();
  const auto Composing = [&](const char* T) {
    TImeComposition C{T, static_cast<int>(std::strlen(T))};
    E->Perform(WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&C));
    return Picture(E);
  };
  const std::string None = Composing("");
  const std::string Wide = Composing("WWW");
  const std::string Narrow = Composing("iii");
  Composing("");
  EXPECT_TRUE(Wide == Narrow) << "the composition shows through the mask";
  EXPECT_FALSE(Wide == None) << "the composition is not drawn";
  EXPECT_EQ(E->GetText(), Text);
}

// The input method hears that the edit types a password, and that a plain edit does not.
inline void ExpectImeToldPassword(TCustomEdit* E, TWinControl* Plain) {
  EXPECT_EQ(GetImePurpose(E->GetHandle()), ipPassword);
  EXPECT_EQ(GetImePurpose(Plain->GetHandle()), ipFreeForm);
}

// Every way to copy or cut the selected text leaves the clipboard and the text as they were.
inline void ExpectCopyAndCutRefused(TCustomEdit* E, const std::function<void()>& SelectAll) {
  const std::string Text = E->GetText();
  const struct {
    const char* Name;
    std::function<void()> Do;
  } Roads[] = {
      {"WM_COPY", [&] { E->Perform(WM_COPY); }},
      {"WM_CUT", [&] { E->Perform(WM_CUT); }},
      {"CopyToClipboard", [&] { E->CopyToClipboard(); }},
      {"CutToClipboard", [&] { E->CutToClipboard(); }},
      {"ctrl+c", [] { InputKeyDown(VK_CONTROL, 0); InputKeyDown('C'); InputKeyUp('C'); InputKeyUp(VK_CONTROL); }},
      {"ctrl+x", [] { InputKeyDown(VK_CONTROL, 0); InputKeyDown('X'); InputKeyUp('X'); InputKeyUp(VK_CONTROL); }},
      {"ctrl+insert", [] { InputKeyDown(VK_CONTROL, 0); InputKeyDown(VK_INSERT); InputKeyUp(VK_INSERT); InputKeyUp(VK_CONTROL); }},
      {"shift+delete", [] { InputKeyDown(VK_SHIFT, 0); InputKeyDown(VK_DELETE); InputKeyUp(VK_DELETE); InputKeyUp(VK_SHIFT); }},
  };
  for (const auto& R : Roads) {
    EditClipboardSetText("-");
    SelectAll();
    ASSERT_GT(E->GetSelLength(), 0) << R.Name;
    R.Do();
    Application->ProcessMessages();
    EXPECT_EQ(EditClipboardGetText(), "-") << R.Name;
    EXPECT_EQ(E->GetText(), Text) << R.Name;
  }
}

}  // namespace MaskedEdit
