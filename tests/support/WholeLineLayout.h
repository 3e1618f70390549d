// A line laid out whole by Pango, as a one-line entry lays it out, in the context the edits draw
// with: what the edits' lines laid out in pieces are compared with.
#pragma once

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"

// Lays out one text in a Pango layout of its own and answers questions about carets, movement,
// hits and ranges from it. Callers speak in character offsets while Pango speaks in UTF-8 byte
// indexes, so Index and Char translate at each border. Horizontal positions are in Pango units,
// not pixels. The object owns its copy of the text, its context and its layout, and is not
// copyable because its destructor releases the last two.
class TWholeLine {
 public:
  TWholeLine(TFont& F, const std::string& Text) : Text_(Text) {
    auto* Shared = static_cast<PangoContext*>(SharedPangoContext());
    // A new context on the shared font map, given the shared resolution and font options, so that
    // widths agree with what the edits measure.
    Context_ = pango_font_map_create_context(pango_context_get_font_map(Shared));
    pango_cairo_context_set_resolution(Context_, pango_cairo_context_get_resolution(Shared));
    pango_cairo_context_set_font_options(Context_, pango_cairo_context_get_font_options(Shared));
    L_ = pango_layout_new(Context_);
    pango_layout_set_font_description(L_, static_cast<PangoFontDescription*>(F.PangoDescription()));
    pango_layout_set_text(L_, Text.data(), static_cast<int>(Text.size()));
    // The attributes belong to the layout, so they are not freed here and hold only while its text
    // stays unchanged.
    A_ = pango_layout_get_log_attrs_readonly(L_, &N_);
  }
  ~TWholeLine() {
    g_object_unref(L_);
    g_object_unref(Context_);
  }
  TWholeLine(const TWholeLine&) = delete;
  TWholeLine& operator=(const TWholeLine&) = delete;
  // Pango gives one attribute more than there are characters, for the position after the last:
  // "abc" has 4, so the length is 3.
  int Length() const { return N_ - 1; }
  int Index(int Ch) const { return static_cast<int>(g_utf8_offset_to_pointer(Text_.c_str(), Ch) - Text_.c_str()); }
  int Char(int Index) const { return static_cast<int>(g_utf8_pointer_to_offset(Text_.c_str(), Text_.c_str() + Index)); }
  bool Stop(int Ch) const { return A_[Ch].is_cursor_position; }
  bool BackspaceDeletesCharacter(int Ch) const { return A_[Ch].backspace_deletes_character; }
  int64_t Width() const {
    PangoRectangle Log;
    pango_layout_get_extents(L_, nullptr, &Log);
    return Log.x + Log.width;
  }
  int64_t CaretX(int Ch) const {
    PangoRectangle Strong;
    pango_layout_get_cursor_pos(L_, Index(Ch), &Strong, nullptr);
    return Strong.x;
  }
  int MoveVisually(int Ch, bool Right) const {
    int I = 0, Trailing = 0;
    pango_layout_move_cursor_visually(L_, TRUE, Index(Ch), 0, Right ? 1 : -1, &I, &Trailing);
    // Pango reports -1 for a move off the start and G_MAXINT for one off the end; the latter
    // becomes Length() + 1, which no real caret position has.
    if (I < 0) return -1;
    if (I == G_MAXINT) return Length() + 1;
    return Char(I) + Trailing;
  }
  int HitTest(int64_t X) const {
    int I = 0, Trailing = 0;
    pango_layout_xy_to_index(L_, static_cast<int>(X), 0, &I, &Trailing);
    return Char(I) + Trailing;
  }
  // The x ranges characters [A, B) cover, touching ones joined.
  std::vector<std::pair<int64_t, int64_t>> Ranges(int A, int B) const {
    int* X = nullptr;
    int N = 0;
    // N counts pairs, so X holds 2 * N numbers, and the caller must free the array.
    pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(L_, 0), Index(A), Index(B), &X, &N);
    std::vector<std::pair<int64_t, int64_t>> R;
    for (int K = 0; K < N; ++K) R.push_back({X[2 * K], X[2 * K + 1]});
    g_free(X);
    return Joined(R);
  }
  static std::vector<std::pair<int64_t, int64_t>> Joined(std::vector<std::pair<int64_t, int64_t>> R) {
    std::sort(R.begin(), R.end());
    std::vector<std::pair<int64_t, int64_t>> J;
    for (const auto& P : R) {
      // Empty ranges are dropped and overlapping or touching ones merged, which needs the sort
      // above: (10,20), (0,10), (30,30) gives the single range (0,20).
      if (P.first == P.second) continue;
      if (!J.empty() && P.first <= J.back().second) J.back().second = std::max(J.back().second, P.second);
      else J.push_back(P);
    }
    return J;
  }

 private:
  std::string Text_;
  PangoContext* Context_;
  PangoLayout* L_;
  const PangoLogAttr* A_ = nullptr;
  int N_ = 0;
};
