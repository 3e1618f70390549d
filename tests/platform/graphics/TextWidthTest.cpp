// A text measured by the canvas has the width and height Pango gives it laid out alone in the same
// font, whichever way the canvas measured it: texts of every kind, in the fonts the controls use,
// measured again after others and after the font changed.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace {

// Pango's own measure: a layout of its own, in a context of its own set as the canvas's.
class TPangoMeasure {
 public:
  TPangoMeasure() {
    auto* Shared = static_cast<PangoContext*>(SharedPangoContext());
    Context_ = pango_font_map_create_context(pango_context_get_font_map(Shared));
    pango_cairo_context_set_resolution(Context_, pango_cairo_context_get_resolution(Shared));
    pango_cairo_context_set_font_options(Context_, pango_cairo_context_get_font_options(Shared));
    L_ = pango_layout_new(Context_);
  }
  ~TPangoMeasure() {
    g_object_unref(L_);
    g_object_unref(Context_);
  }
  TPangoMeasure(const TPangoMeasure&) = delete;
  TPangoMeasure& operator=(const TPangoMeasure&) = delete;
  // Text as the canvas lays it out (made valid UTF-8), in the font F.
  TSize Of(TFont& F, const std::string& Text) {
    PangoFontDescription* D = pango_font_description_copy(static_cast<PangoFontDescription*>(F.PangoDescription()));
    pango_layout_set_font_description(L_, D);
    pango_font_description_free(D);
    PangoAttrList* A = pango_attr_list_new();
    if (F.GetStyle().Contains(fsUnderline)) pango_attr_list_insert(A, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (F.GetStyle().Contains(fsStrikeOut)) pango_attr_list_insert(A, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(L_, A);
    pango_attr_list_unref(A);
    gchar* V = g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size()));
    pango_layout_set_text(L_, V, -1);
    g_free(V);
    PangoRectangle Log;
    pango_layout_get_pixel_extents(L_, nullptr, &Log);
    return {Log.width, Log.height};
  }

 private:
  PangoContext* Context_;
  PangoLayout* L_;
};

struct TFace {
  const char* Name;
  Integer Height;  // negative: the character height in pixels; positive: the cell height
  TFontStyles Style;
  bool Pairs;  // every pair of printable characters too
};

// The faces the controls and the grid use (the substituted names too), styles and sizes.
const TFace Faces[] = {
    {"DejaVu Sans", -12, {}, true},
    {"DejaVu Sans", -12, {fsBold}, true},
    {"DejaVu Sans", -15, {fsItalic}, false},
    {"DejaVu Sans", -12, {fsBold, fsItalic}, false},
    {"Tahoma", -11, {}, true},
    {"Tahoma", -11, {fsBold}, false},
    {"MS Sans Serif", -11, {}, false},
    {"Segoe UI", -12, {}, true},
    {"Arial", -16, {}, false},
    {"Courier New", -13, {}, false},
    {"DejaVu Serif", -13, {fsItalic}, true},
    {"DejaVu Sans Mono", -12, {}, false},
    {"DejaVu Sans", -7, {}, false},
    {"DejaVu Sans", -40, {}, false},
    {"Tahoma", 14, {}, false},
    {"DejaVu Sans", -12, {fsUnderline}, false},
    {"Tahoma", -11, {fsStrikeOut}, false},
};

constexpr size_t PairCount = 95 * 95;

// Texts of every kind, then every pair of printable characters (the last PairCount).
std::vector<std::string> Texts() {
  std::vector<std::string> T;
  for (char A = ' '; A <= '~'; ++A) T.push_back(std::string(1, A));
  const char* More[] = {
      // kerning and ligatures
      "AV", "AVA", "To", "Ty", "Wa", "LT", "Yo", "P,", "T.", "fi", "fl", "ffi", "ffl", "office affluent",
      "WAVE AVA", "fi fl ffi",
      // numbers and the grid's data
      "0123456789", "r999999c1", "r12c1", "1,234.56", "-0.5e+10", "$ 12.00", "#1", "*", "100%",
      // spaces
      "   ", " a", "a ", "a  b", " 1 ", "~ ~",
      // other scripts, combining marks, both directions, emoji, fallback fonts
      "Gr\xC3\xB6\xC3\x9F" "e Stra\xC3\x9F" "e", "\xC4\xB0stanbul \xC4\xB1\xC4\x9F" "d\xC4\xB1r",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", "e\xCC\x81", "cafe\xCC\x81 A\xCC\x8A",
      "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 abc", "\xF0\x9F\x98\x80",
      "a\xF0\x9F\x98\x80" "b", "1\xEF\xB8\x8F\xE2\x83\xA3", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
      "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", "\xE2\x98\x83", "\xEF\xBF\xBD",
      "a\xC2\xA0" "b", "a\xC2\xAD" "b", "a\xE2\x80\x8D" "b", "\xC2\xB7 bullet",
      // control characters, tabs, line breaks, bytes that are not UTF-8
      "a\tb", "\t", "a\x01" "b", "a\x7F" "b", "a\nb", "a\r\nb", "\r", "a\xFF" "b", "\xC3",
      // markup is text here
      "<b>bold</b> &amp; <i>x</i>",
  };
  T.insert(T.end(), std::begin(More), std::end(More));
  std::string Long;
  for (int I = 0; Long.size() < 3000; ++I) Long += static_cast<char>(' ' + (I * 37) % 95);
  T.push_back(Long);
  for (char A = ' '; A <= '~'; ++A)
    for (char B = ' '; B <= '~'; ++B) T.push_back(std::string{A, B});
  return T;
}

// Measures every text in every face, the faces taking turns on one canvas, twice over in opposite
// orders; names the texts whose size differs from Pango's.
TEST(TextWidthTest, EveryTextMeasuresAsPangoLaysItOutAlone) {
  const std::vector<std::string> All = Texts();
  const auto Measured = [&](size_t F, size_t I) { return Faces[F].Pairs || I < All.size() - PairCount; };
  TPangoMeasure Pango;
  std::vector<std::unique_ptr<TFont>> Fonts;
  std::vector<std::vector<TSize>> Expected(std::size(Faces));
  for (size_t F = 0; F < std::size(Faces); ++F) {
    Fonts.push_back(std::make_unique<TFont>());
    Fonts[F]->SetName(Faces[F].Name);
    Fonts[F]->SetHeight(Faces[F].Height);
    Fonts[F]->SetStyle(Faces[F].Style);
    for (size_t I = 0; I < All.size(); ++I) Expected[F].push_back(Measured(F, I) ? Pango.Of(*Fonts[F], All[I]) : TSize{});
  }
  TCanvas C;
  std::vector<std::string> Wrong;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (size_t N = 0; N < All.size(); ++N) {
      const size_t I = Pass == 0 ? N : All.size() - 1 - N;
      for (size_t F = 0; F < std::size(Faces); ++F) {
        if (!Measured(F, I)) continue;
        C.GetFont()->Assign(Fonts[F].get());
        const TSize S = C.TextExtent(All[I]);
        const TSize& E = Expected[F][I];
        if ((S.cx != E.cx || S.cy != E.cy) && Wrong.size() < 40)
          Wrong.push_back(std::string(Faces[F].Name) + " " + std::to_string(Faces[F].Height) + " \"" +
                          All[I].substr(0, 40) + "\": " + std::to_string(S.cx) + "x" + std::to_string(S.cy) +
                          ", Pango " + std::to_string(E.cx) + "x" + std::to_string(E.cy));
      }
    }
  std::string Report;
  for (const std::string& W : Wrong) Report += W + "\n";
  EXPECT_TRUE(Wrong.empty()) << Report;
}

// Many fonts at a time and a font changed in place between texts: each text is measured in the
// font it is measured in.
TEST(TextWidthTest, ManyFontsAndFontsChangedInPlace) {
  const std::string Some[] = {"Wave", "12.5", " ", "fi AV", "r1c1"};
  TPangoMeasure Pango;
  TCanvas C;
  std::vector<std::string> Wrong;
  for (int Pass = 0; Pass < 3; ++Pass)
    for (Integer Px = 5; Px <= 100; ++Px)
      for (const std::string& T : Some) {
        TFont* F = C.GetFont();
        F->SetName(Px % 3 == 0 ? "Tahoma" : "DejaVu Sans");
        F->SetHeight(-Px);
        F->SetStyle(Px % 2 ? TFontStyles{fsBold} : TFontStyles{});
        const TSize S = C.TextExtent(T), E = Pango.Of(*F, T);
        if ((S.cx != E.cx || S.cy != E.cy) && Wrong.size() < 40)
          Wrong.push_back(std::to_string(Px) + "px \"" + T + "\": " + std::to_string(S.cx) + "x" +
                          std::to_string(S.cy) + ", Pango " + std::to_string(E.cx) + "x" + std::to_string(E.cy));
      }
  std::string Report;
  for (const std::string& W : Wrong) Report += W + "\n";
  EXPECT_TRUE(Wrong.empty()) << Report;
}

}  // namespace
