// Fonts and text: Pango contexts (96 dpi, grey anti-aliasing, metrics hinting), font objects,
// TextOut and friends, text metrics and DrawText with its formatting flags.
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Invariants.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/TextPositions.h"

namespace {

using gfx::Device;
using gfx::RectPath;

// The widest layout Pango can take, in pixels: it counts in 1/PANGO_SCALE pixels in an int.
constexpr Integer MaxLayoutWidth = INT_MAX / PANGO_SCALE;

PangoContext* NewContext() {
  PangoFontMap* Map = pango_cairo_font_map_get_default();
  PangoContext* C = pango_font_map_create_context(Map);
  pango_cairo_context_set_resolution(C, 96);
  cairo_font_options_t* O = cairo_font_options_create();
  cairo_font_options_set_antialias(O, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(O, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(O, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(C, O);
  cairo_font_options_destroy(O);
  return C;
}

PangoContext* Ctx() {
  thread_local PangoContext* C = NewContext();
  return C;
}

bool IsSymbolFace(const std::string& Name) { return SameText(Name, "Symbol"); }

// Cell height over em size for a family, for positive font heights.
double CellRatio(const std::string& Family) {
  thread_local std::map<std::string, double> Cache;
  auto It = Cache.find(Family);
  if (It != Cache.end()) return It->second;
  PangoFontDescription* D = pango_font_description_new();
  pango_font_description_set_family(D, Family.c_str());
  pango_font_description_set_absolute_size(D, 1000 * PANGO_SCALE);
  PangoFontMetrics* M = pango_context_get_metrics(Ctx(), D, nullptr);
  double R = (pango_font_metrics_get_ascent(M) + pango_font_metrics_get_descent(M)) / double(1000 * PANGO_SCALE);
  pango_font_metrics_unref(M);
  pango_font_description_free(D);
  if (R < 0.5 || R > 3) R = 1.15;
  Cache[Family] = R;
  return R;
}

// Text made safe for Pango: valid UTF-8; Symbol-font bullets become U+2022.
std::string PrepareText(const std::string& S, bool Symbol) {
  std::string T;
  if (Symbol) {
    for (size_t I = 0; I < S.size(); ++I) {
      unsigned char C = S[I];
      if (C == 0xB7) T += "\xE2\x80\xA2";
      else if (C == 0xC2 && I + 1 < S.size() && static_cast<unsigned char>(S[I + 1]) == 0xB7) {
        T += "\xE2\x80\xA2";
        ++I;
      } else T += static_cast<char>(C);
    }
  }
  const std::string& Src = Symbol ? T : S;
  if (g_utf8_validate(Src.data(), static_cast<gssize>(Src.size()), nullptr)) return Src;
  gchar* V = g_utf8_make_valid(Src.data(), static_cast<gssize>(Src.size()));
  std::string R(V);
  g_free(V);
  return R;
}

struct TLayoutCache {
  PangoLayout* Layout = nullptr;
  PangoFontDescription* Desc = nullptr;
  std::string Text;
  bool HasAttrs = false;
  bool Plain = true;  // width, wrap, ellipsis, tabs at their defaults
};

TLayoutCache* CacheOf(void*& Slot) {
  if (!Slot) {
    auto* C = new TLayoutCache;
    C->Layout = pango_layout_new(Ctx());
    Slot = C;
  }
  return static_cast<TLayoutCache*>(Slot);
}

PangoAttrList* FontAttrs(TFont* F) {
  TFontStyles S = F->GetStyle();
  if (!S.Contains(fsUnderline) && !S.Contains(fsStrikeOut)) return nullptr;
  PangoAttrList* L = pango_attr_list_new();
  if (S.Contains(fsUnderline)) pango_attr_list_insert(L, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (S.Contains(fsStrikeOut)) pango_attr_list_insert(L, pango_attr_strikethrough_new(TRUE));
  return L;
}

// The canvas's layout set to the font and text, other settings plain.
PangoLayout* PlainLayout(TCanvas* C, TFont* F, const std::string& Text) {
  void*& Slot = *reinterpret_cast<void**>(C->PangoLayoutFor(nullptr, std::string()));
  TLayoutCache* L = CacheOf(Slot);
  auto* D = static_cast<PangoFontDescription*>(F->PangoDescription());
  if (!L->Desc || !pango_font_description_equal(L->Desc, D)) {
    if (L->Desc) pango_font_description_free(L->Desc);
    L->Desc = pango_font_description_copy(D);
    pango_layout_set_font_description(L->Layout, D);
  }
  if (!L->Plain) {
    pango_layout_set_width(L->Layout, -1);
    pango_layout_set_height(L->Layout, -1);
    pango_layout_set_wrap(L->Layout, PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(L->Layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_tabs(L->Layout, nullptr);
    L->Plain = true;
  }
  PangoAttrList* A = FontAttrs(F);
  if (A || L->HasAttrs) {
    pango_layout_set_attributes(L->Layout, A);
    L->HasAttrs = A != nullptr;
    if (A) pango_attr_list_unref(A);
  }
  if (L->Text != Text) {
    pango_layout_set_text(L->Layout, Text.data(), static_cast<int>(Text.size()));
    L->Text = Text;
  }
  return L->Layout;
}

// A one-line text of printable ASCII in one font is measured by shaping it straight on that
// font with HarfBuzz, as Pango's layout does, without the layout's itemising, breaking and line
// building, which cost several times the shaping itself. What a layout would add to such a text
// is settled once per font: which font, script and language Pango gives it (text with a letter
// is Latin, text without one is common), the features, the whole-pixel rounding of each glyph's
// advance and the line's height. A font where any of that does not hold, and every other text,
// goes through the layout.
struct TShapeClass {
  bool Usable = false;
  PangoFont* Font = nullptr;
  hb_font_t* Hb = nullptr;  // owned by Font
  hb_script_t Script = HB_SCRIPT_INVALID;
  hb_language_t Language = nullptr;
  std::vector<hb_feature_t> Features;
  hb_shape_plan_t* Plan = nullptr;  // what hb_shape would look up for every text
  Integer Height = 0;               // of the layout of any such text in the font
  // The widths of texts measured lately, by a hash of the text: headers, repeated values and the
  // "gh" asked for a line's height between cells cost a look-up.
  struct TSeen {
    std::string Text;
    int64_t Units = 0;
  };
  std::vector<TSeen> Seen;
  TShapeClass() = default;
  TShapeClass(const TShapeClass&) = delete;
  TShapeClass& operator=(const TShapeClass&) = delete;
  ~TShapeClass() {
    if (Plan) hb_shape_plan_destroy(Plan);
    if (Font) g_object_unref(Font);
  }
};

struct TShapedFont {
  PangoFontDescription* Desc = nullptr;
  TShapeClass Letters, Others;  // texts with a letter, texts without one
  ~TShapedFont() {
    if (Desc) pango_font_description_free(Desc);
  }
};

hb_buffer_t* ShapeBuffer() {
  thread_local hb_buffer_t* B = hb_buffer_create();
  return B;
}

// The advance of Text shaped in K, each glyph's advance rounded to whole pixels as Pango rounds
// it; the glyph advances go to Widths when it is given.
int64_t ShapedUnits(const TShapeClass& K, const char* Text, int Len, std::vector<int>* Widths = nullptr) {
  hb_buffer_t* B = ShapeBuffer();
  hb_buffer_clear_contents(B);
  hb_buffer_set_direction(B, HB_DIRECTION_LTR);
  hb_buffer_set_script(B, K.Script);
  hb_buffer_set_language(B, K.Language);
  hb_buffer_set_cluster_level(B, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(B, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(B, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(B, Text, Len, 0, Len);
  hb_shape_plan_execute(K.Plan, K.Hb, B, K.Features.data(), static_cast<unsigned>(K.Features.size()));
  unsigned N = 0;
  const hb_glyph_position_t* P = hb_buffer_get_glyph_positions(B, &N);
  int64_t W = 0;
  if (Widths) Widths->clear();
  for (unsigned I = 0; I < N; ++I) {
    const int A = PANGO_UNITS_ROUND(P[I].x_advance);
    W += A;
    if (Widths) Widths->push_back(A);
  }
  return W;
}

// Sets K up from the layout of Sample (every character of its class) in the font D, and keeps it
// only when the layout made one run that the shaping above reproduces glyph for glyph.
void SetUpClass(TShapeClass& K, const PangoFontDescription* D, const std::string& Sample) {
  PangoContext* C = Ctx();
  if (pango_context_get_matrix(C) || !pango_context_get_round_glyph_positions(C) ||
      pango_context_get_gravity(C) != PANGO_GRAVITY_SOUTH)
    return;
  PangoLayout* L = pango_layout_new(C);
  pango_layout_set_font_description(L, D);
  pango_layout_set_text(L, Sample.data(), static_cast<int>(Sample.size()));
  PangoLayoutLine* Line = pango_layout_get_line_count(L) == 1 ? pango_layout_get_line_readonly(L, 0) : nullptr;
  const auto* Run = Line && Line->runs && !Line->runs->next ? static_cast<PangoGlyphItem*>(Line->runs->data) : nullptr;
  const PangoAnalysis* A = Run ? &Run->item->analysis : nullptr;
  constexpr guint8 Shaping = PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_IS_ELLIPSIS |
                             PANGO_ANALYSIS_FLAG_NEED_HYPHEN;
  cairo_font_options_t* O = cairo_font_options_create();
  bool Hinted = false;
  if (A && A->font && PANGO_IS_CAIRO_FONT(A->font))
    if (cairo_scaled_font_t* SF = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(A->font))) {
      cairo_scaled_font_get_font_options(SF, O);
      Hinted = cairo_font_options_get_hint_metrics(O) == CAIRO_HINT_METRICS_ON;
    }
  cairo_font_options_destroy(O);
  if (A && Hinted && A->level == 0 && A->gravity == PANGO_GRAVITY_SOUTH && !(A->flags & Shaping) &&
      !A->extra_attrs && Run->item->offset == 0 && Run->item->length == static_cast<int>(Sample.size()) &&
      (K.Hb = pango_font_get_hb_font(A->font))) {
    K.Font = PANGO_FONT(g_object_ref(A->font));
    K.Script = static_cast<hb_script_t>(g_unicode_script_to_iso15924(static_cast<GUnicodeScript>(A->script)));
    K.Language = hb_language_from_string(pango_language_to_string(A->language), -1);
    hb_feature_t F[32];
    guint NF = 0;
    pango_font_get_features(A->font, F, G_N_ELEMENTS(F), &NF);
    K.Features.assign(F, F + NF);
    hb_segment_properties_t Props = HB_SEGMENT_PROPERTIES_DEFAULT;
    Props.direction = HB_DIRECTION_LTR;
    Props.script = K.Script;
    Props.language = K.Language;
    unsigned NC = 0;
    const int* Coords = hb_font_get_var_coords_normalized(K.Hb, &NC);
    K.Plan = hb_shape_plan_create_cached2(hb_font_get_face(K.Hb), &Props, F, NF, Coords, NC, nullptr);
    PangoRectangle Log;
    pango_layout_get_pixel_extents(L, nullptr, &Log);
    K.Height = Log.height;
    // The glyphs the layout holds, advance for advance, and the same width.
    std::vector<int> Ours;
    const int64_t W = ShapedUnits(K, Sample.data(), static_cast<int>(Sample.size()), &Ours);
    const PangoGlyphString* G = Run->glyphs;
    bool Same = G->num_glyphs == static_cast<int>(Ours.size()) && Log.x == 0 && Log.width == PANGO_PIXELS_CEIL(W);
    for (int I = 0; Same && I < G->num_glyphs; ++I) Same = G->glyphs[I].geometry.width == Ours[static_cast<size_t>(I)];
    K.Usable = Same;
  }
  g_object_unref(L);
}

TShapedFont* ShapedFontOf(const PangoFontDescription* D) {
  thread_local std::vector<std::unique_ptr<TShapedFont>> Fonts;
  thread_local size_t Last = 0;
  if (Last < Fonts.size() && pango_font_description_equal(Fonts[Last]->Desc, D)) return Fonts[Last].get();
  for (size_t I = 0; I < Fonts.size(); ++I)
    if (pango_font_description_equal(Fonts[I]->Desc, D)) return Fonts[Last = I].get();
  // A handful of fonts at a time in practice; a program that goes through many starts over.
  if (Fonts.size() >= 64) Fonts.clear();
  auto F = std::make_unique<TShapedFont>();
  F->Desc = pango_font_description_copy(D);
  std::string Letters, Others;
  for (char Ch = ' '; Ch <= '~'; ++Ch) {
    Letters += Ch;
    if (!g_ascii_isalpha(Ch)) Others += Ch;
  }
  SetUpClass(F->Letters, D, Letters);
  SetUpClass(F->Others, D, Others);
  // Spaces take the font of the text around them, but a text of spaces alone takes the first font
  // that has a space, which need not be the one the other characters take.
  TShapeClass Spaces;
  SetUpClass(Spaces, D, " ");
  if (!Spaces.Usable || Spaces.Font != F->Others.Font) F->Others.Usable = false;
  Fonts.push_back(std::move(F));
  Last = Fonts.size() - 1;
  return Fonts.back().get();
}

// The pixel size of Text laid out alone in F, when the shaping above can give it.
bool ShapedExtent(TFont* F, const std::string& Text, TSize& Size) {
  if (Text.empty() || Text.size() > static_cast<size_t>(INT_MAX) || IsSymbolFace(F->GetName())) return false;
  const TFontStyles S = F->GetStyle();
  if (S.Contains(fsUnderline) || S.Contains(fsStrikeOut)) return false;
  bool Letter = false;
  for (char Ch : Text) {
    const auto U = static_cast<unsigned char>(Ch);
    if (U < 0x20 || U > 0x7E) return false;
    Letter = Letter || g_ascii_isalpha(Ch);
  }
  TShapedFont* SF = ShapedFontOf(static_cast<PangoFontDescription*>(F->PangoDescription()));
  TShapeClass& K = Letter ? SF->Letters : SF->Others;
  if (!K.Usable) return false;
  TShapeClass::TSeen* Seen = nullptr;
  int64_t W;
  if (Text.size() <= 64) {
    if (K.Seen.empty()) K.Seen.resize(256);
    // FNV-1a
    uint32_t H = 2166136261u;
    for (char Ch : Text) H = (H ^ static_cast<unsigned char>(Ch)) * 16777619u;
    Seen = &K.Seen[H % K.Seen.size()];
  }
  if (Seen && Seen->Text == Text) {
    W = Seen->Units;
  } else {
    W = ShapedUnits(K, Text.data(), static_cast<int>(Text.size()));
    if (Seen) {
      Seen->Text = Text;
      Seen->Units = W;
    }
  }
  if (W < 0) return false;
  Size = {static_cast<Integer>(PANGO_PIXELS_CEIL(W)), K.Height};
  return true;
}

TLayoutCache* RawCache(TCanvas* C) {
  void*& Slot = *reinterpret_cast<void**>(C->PangoLayoutFor(nullptr, std::string()));
  return CacheOf(Slot);
}

}  // namespace

namespace gfx {
void ReleaseLayout(void*& Layout, void*& Desc) {
  if (auto* L = static_cast<TLayoutCache*>(Layout)) {
    if (L->Layout) g_object_unref(L->Layout);
    if (L->Desc) pango_font_description_free(L->Desc);
    delete L;
  }
  Layout = nullptr;
  Desc = nullptr;
}
}  // namespace gfx

void* SharedPangoContext() { return Ctx(); }

// Returns the address of the cache slot (the layout itself is made by the text code).
void* TCanvas::PangoLayoutFor(TFont*, const std::string&) { return &Layout_; }

// ---------------------------------------------------------------------------------------------
// Fonts

HFONT CreateFontIndirect(const TLogFont& LogFont) { return new TFontHandleData{LogFont}; }
Integer GetObject(HFONT Font, TLogFont& LogFont) {
  if (!Font) return 0;
  LogFont = Font->LogFont;
  return static_cast<Integer>(sizeof(TLogFont));
}
bool DeleteObject(HFONT Font) {
  if (!Font) return false;
  delete Font;
  return true;
}

TFont::TFont() = default;
TFont::~TFont() {
  delete Handle_;
  if (Desc_) pango_font_description_free(static_cast<PangoFontDescription*>(Desc_));
}

void TFont::FontChanged() {
  delete Handle_;
  Handle_ = nullptr;
  if (Desc_) pango_font_description_free(static_cast<PangoFontDescription*>(Desc_));
  Desc_ = nullptr;
  Changed();
}

void TFont::SetName(const std::string& Value) {
  if (Name_ == Value || Value.empty()) return;
  Name_ = Value;
  FontChanged();
}
Integer TFont::GetSize() const { return -MulDiv(Height_, 72, 96); }
void TFont::SetSize(Integer Value) {
  const Integer MaxSize = MaxHeight * 72 / 96;
  SetHeight(-MulDiv(std::clamp(Value, -MaxSize, MaxSize), 96, 72));
}
void TFont::SetHeight(Integer Value) {
  Value = std::clamp(Value, -MaxHeight, MaxHeight);
  if (Height_ == Value) return;
  Height_ = Value;
  FontChanged();
}
void TFont::SetStyle(TFontStyles Value) {
  if (Style_ == Value) return;
  Style_ = Value;
  FontChanged();
}
void TFont::SetColor(TColor Value) {
  if (Color_ == Value) return;
  Color_ = Value;
  Changed();
}
void TFont::SetOrientation(Integer Value) {
  if (Orientation_ == Value) return;
  Orientation_ = Value;
  FontChanged();
}
void TFont::SetCharset(TFontCharset Value) {
  if (Charset_ == Value) return;
  Charset_ = Value;
  FontChanged();
}
void TFont::SetPitch(TFontPitch Value) {
  if (Pitch_ == Value) return;
  Pitch_ = Value;
  FontChanged();
}

HFONT TFont::GetHandle() {
  if (!Handle_) {
    TLogFont L;
    L.lfHeight = Height_;
    L.lfEscapement = Orientation_;
    L.lfOrientation = Orientation_;
    L.lfWeight = Style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    L.lfItalic = Style_.Contains(fsItalic);
    L.lfUnderline = Style_.Contains(fsUnderline);
    L.lfStrikeOut = Style_.Contains(fsStrikeOut);
    L.lfCharSet = Charset_;
    L.lfFaceName = Name_;
    Handle_ = CreateFontIndirect(L);
  }
  return Handle_;
}

void TFont::SetHandle(HFONT Value) {
  if (!Value) return;
  const TLogFont& L = Value->LogFont;
  if (!L.lfFaceName.empty()) Name_ = L.lfFaceName;
  Height_ = std::clamp(L.lfHeight, -MaxHeight, MaxHeight);
  Orientation_ = L.lfEscapement;
  TFontStyles S;
  if (L.lfWeight >= 600) S.Include(fsBold);
  if (L.lfItalic) S.Include(fsItalic);
  if (L.lfUnderline) S.Include(fsUnderline);
  if (L.lfStrikeOut) S.Include(fsStrikeOut);
  Style_ = S;
  Charset_ = L.lfCharSet;
  FontChanged();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (F == this) return;
    // The handle and the Pango description follow the face alone; painting assigns the same font
    // to the canvas several times a cell, and each new description was made and measured again.
    const bool SameFace = Name_ == F->Name_ && Height_ == F->Height_ && Style_ == F->Style_ &&
                          Orientation_ == F->Orientation_ && Charset_ == F->Charset_ && Pitch_ == F->Pitch_;
    Name_ = F->Name_;
    Height_ = F->Height_;
    Style_ = F->Style_;
    Color_ = F->Color_;
    Orientation_ = F->Orientation_;
    Charset_ = F->Charset_;
    Pitch_ = F->Pitch_;
    if (SameFace) Changed();
    else FontChanged();
    return;
  }
  TPersistent::Assign(Source);
}

void* TFont::PangoDescription() {
  if (!Desc_) Desc_ = CreatePangoFontDescription(this);
  return Desc_;
}

void* CreatePangoFontDescription(const TFont* F) {
  PangoFontDescription* D = pango_font_description_new();
  std::string Family = IsSymbolFace(F->GetName()) ? std::string("Arial") : F->GetName();
  pango_font_description_set_family(D, Family.c_str());
  TFontStyles S = F->GetStyle();
  pango_font_description_set_weight(D, S.Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(D, S.Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  double Px;
  Integer H = F->GetHeight();
  if (H < 0) Px = -double(H);
  else if (H > 0) Px = H / CellRatio(Family);
  else Px = 11;
  Px = std::min(Px, double(TFont::MaxHeight));
  pango_font_description_set_absolute_size(D, Px * PANGO_SCALE);
  return D;
}

// ---------------------------------------------------------------------------------------------
// Single lines of text

namespace {

double Angle(TFont* F) { return F->GetOrientation() * M_PI / 1800.0; }

// Draws one layout at logical (X, Y) honouring alignment, rotation, background and clipping.
void ShowText(TCanvas* C, Integer X, Integer Y, const std::string& Text, const TRect* Clip, const TRect* Opaque,
              bool FillCell) {
  cairo_t* Cr = C->CairoContext();
  if (!Cr) return;
  TFont* F = C->GetFont();
  PangoLayout* L = PlainLayout(C, F, PrepareText(Text, IsSymbolFace(F->GetName())));
  PangoRectangle Log;
  pango_layout_get_pixel_extents(L, nullptr, &Log);
  Integer W = Log.width, H = Log.height;
  Integer Base = pango_layout_get_baseline(L) / PANGO_SCALE;
  Cardinal A = C->TextAlign;
  Integer DX = 0, DY = 0;
  if ((A & TA_CENTER) == TA_CENTER) DX = -W / 2;
  else if (A & TA_RIGHT) DX = -W;
  if ((A & TA_BASELINE) == TA_BASELINE) DY = -Base;
  else if (A & TA_BOTTOM) DY = -H;
  TPoint O = C->DeviceOffset();
  cairo_save(Cr);
  if (Clip) {
    RectPath(Cr, *Clip, O);
    cairo_clip(Cr);
  }
  if (Opaque) {
    SetCairoColor(Cr, C->BkColor);
    RectPath(Cr, *Opaque, O);
    cairo_fill(Cr);
  }
  cairo_translate(Cr, Device(X, O.X), Device(Y, O.Y));
  if (F->GetOrientation() != 0) cairo_rotate(Cr, -Angle(F));
  cairo_translate(Cr, DX, DY);
  if (FillCell && C->BkMode == OPAQUE) {
    SetCairoColor(Cr, C->BkColor);
    cairo_rectangle(Cr, 0, 0, W, H);
    cairo_fill(Cr);
  }
  SetCairoColor(Cr, C->TextColor);
  cairo_move_to(Cr, 0, 0);
  // Strike-out lines are thinner than a pixel; without anti-aliasing they would vanish.
  cairo_set_antialias(Cr, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_show_layout(Cr, L);
  cairo_restore(Cr);
}

}  // namespace

void TCanvas::TextOut(Integer X, Integer Y, const AnsiString& Text) {
  ShowText(this, X, Y, Text, nullptr, nullptr, true);
  PenPos_ = {SaturateInteger(int64_t(X) + TextWidth(Text)), Y};
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, const AnsiString& Text) {
  bool Opaque = BkMode == OPAQUE && Brush_->GetStyle() != bsClear;
  ShowText(this, X, Y, Text, &R, Opaque ? &R : nullptr, Opaque);
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
  TSize Shaped;
  const bool Fast = ShapedExtent(Font_.get(), Text, Shaped);
  if (Fast && !InvariantsChecked) return Shaped;
  PangoLayout* L = PlainLayout(this, Font_.get(), PrepareText(Text, IsSymbolFace(Font_->GetName())));
  PangoRectangle Log;
  pango_layout_get_pixel_extents(L, nullptr, &Log);
  // The test builds lay out every text the shaping measured too: the shaping stands on Pango
  // treating each text of a class as it treated the class's sample.
  if (Fast) QUENLOW_INVARIANT(Shaped.cx == Log.width && Shaped.cy == Log.height);
  return {Log.width, Log.height};
}

bool TextCharPositions(TCanvas* Canvas, const std::string& Text, std::vector<int64_t>& X) {
  X.clear();
  TFont* F = Canvas->GetFont();
  if (IsSymbolFace(F->GetName()) || !g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr))
    return false;
  PangoLayout* L = PlainLayout(Canvas, F, Text);
  if (pango_layout_get_line_count(L) != 1) return false;
  // Byte offset of each character start -> its index.
  std::vector<int> CharAt(Text.size() + 1, -1);
  int N = 0;
  for (const char* P = Text.data(); P < Text.data() + Text.size(); P = g_utf8_next_char(P)) CharAt[static_cast<size_t>(P - Text.data())] = N++;
  CharAt[Text.size()] = N;
  std::vector<int64_t> Advance(static_cast<size_t>(N), 0);
  std::vector<char> Seen(static_cast<size_t>(N), 0);
  PangoLayoutLine* Line = pango_layout_get_line_readonly(L, 0);
  for (GSList* R = Line->runs; R; R = R->next) {
    auto* Run = static_cast<PangoGlyphItem*>(R->data);
    if (Run->item->analysis.level % 2) return false;  // right to left
    const PangoGlyphString* G = Run->glyphs;
    for (int I = 0; I < G->num_glyphs; ++I) {
      const size_t Byte = static_cast<size_t>(Run->item->offset + G->log_clusters[I]);
      if (Byte >= Text.size() || CharAt[Byte] < 0) return false;
      // The cluster must end where the next character starts: one character per cluster.
      int Next = I + 1;
      while (Next < G->num_glyphs && G->log_clusters[Next] == G->log_clusters[I]) ++Next;
      const size_t End = Next < G->num_glyphs ? static_cast<size_t>(Run->item->offset + G->log_clusters[Next])
                                              : static_cast<size_t>(Run->item->offset + Run->item->length);
      if (End > Text.size() || CharAt[End] != CharAt[Byte] + 1) return false;
      Advance[static_cast<size_t>(CharAt[Byte])] += G->glyphs[I].geometry.width;
      Seen[static_cast<size_t>(CharAt[Byte])] = 1;
    }
  }
  for (char S : Seen)
    if (!S) return false;
  X.resize(static_cast<size_t>(N) + 1);
  X[0] = 0;
  for (int I = 0; I < N; ++I) X[static_cast<size_t>(I) + 1] = X[static_cast<size_t>(I)] + Advance[static_cast<size_t>(I)];
  return true;
}

bool TextClusterStart(const std::string& Text, size_t B) {
  if (B == 0 || B >= Text.size()) return true;
  const auto Byte = [&](size_t I) { return static_cast<unsigned char>(Text[I]); };
  if (Byte(B) < 0x80 && Byte(B - 1) < 0x80) return !(Text[B - 1] == '\r' && Text[B] == '\n');
  if ((Byte(B) & 0xC0) == 0x80) return false;
  // The rules look at a few characters each way (a flag's halves are paired from the first).
  constexpr size_t Reach = 64;
  size_t From = B > Reach ? B - Reach : 0, To = std::min(Text.size(), B + Reach);
  while (From < B && (Byte(From) & 0xC0) == 0x80) ++From;
  while (To < Text.size() && (Byte(To) & 0xC0) == 0x80) ++To;
  const char* S = Text.data() + From;
  if (!g_utf8_validate(S, static_cast<gssize>(To - From), nullptr)) return true;
  const auto N = static_cast<int>(g_utf8_strlen(S, static_cast<gssize>(To - From)));
  std::vector<PangoLogAttr> A(static_cast<size_t>(N) + 1);
  pango_get_log_attrs(S, static_cast<int>(To - From), -1, pango_language_get_default(), A.data(), N + 1);
  return A[static_cast<size_t>(g_utf8_strlen(S, static_cast<gssize>(B - From)))].is_cursor_position;
}

int64_t TextWidthUnits(TCanvas* Canvas, const std::string& Text) {
  TFont* F = Canvas->GetFont();
  PangoLayout* L = PlainLayout(Canvas, F, PrepareText(Text, IsSymbolFace(F->GetName())));
  PangoRectangle Log;
  pango_layout_get_extents(L, nullptr, &Log);
  return Log.x + Log.width;
}

bool ExtTextOut(HDC DC, Integer X, Integer Y, Cardinal Options, const TRect* R, const AnsiString& Text) {
  if (!DC) return false;
  const TRect* Clip = (Options & ETO_CLIPPED) && R ? R : nullptr;
  const TRect* Opaque = (Options & ETO_OPAQUE) && R ? R : nullptr;
  ShowText(DC, X, Y, Text, Clip, Opaque, true);
  return true;
}
bool ExtTextOutW(HDC DC, Integer X, Integer Y, Cardinal Options, const TRect* R, const WideString& Text) {
  return ExtTextOut(DC, X, Y, Options, R, UTF8Encode(Text));
}
bool TextOut(HDC DC, Integer X, Integer Y, const AnsiString& Text) {
  if (!DC) return false;
  ShowText(DC, X, Y, Text, nullptr, nullptr, true);
  return true;
}

bool GetTextExtentPoint32(HDC DC, const AnsiString& Text, TSize* Size) {
  if (!DC || !Size) return false;
  *Size = DC->TextExtent(Text);
  return true;
}
bool GetTextExtentPoint32W(HDC DC, const WideString& Text, TSize* Size) {
  return GetTextExtentPoint32(DC, UTF8Encode(Text), Size);
}

namespace {

// What the metrics of a font are made of: they depend on its description alone, so each font is
// measured once (a layout of sample text and Pango's metrics cost far more than a cell of text).
struct TFontMeasures {
  Integer Height, Ascent, InternalLeading, AveCharWidth, MaxCharWidth;
};

struct TMeasuredFont {
  PangoFontDescription* Desc;
  TFontMeasures M;
};

class TFontMeasureCache {
 public:
  ~TFontMeasureCache() {
    for (auto& [Hash, Fonts] : Fonts_)
      for (TMeasuredFont& F : Fonts) pango_font_description_free(F.Desc);
    if (Layout_) g_object_unref(Layout_);
  }

  const TFontMeasures& Of(PangoFontDescription* D) {
    if (Last_ && pango_font_description_equal(Last_->Desc, D)) return Last_->M;
    std::vector<TMeasuredFont>& Bucket = Fonts_[pango_font_description_hash(D)];
    for (TMeasuredFont& F : Bucket)
      if (pango_font_description_equal(F.Desc, D)) {
        Last_ = &F;
        return F.M;
      }
    Last_ = nullptr;  // the bucket may move its entries
    Bucket.push_back({pango_font_description_copy(D), Measure(D)});
    Last_ = &Bucket.back();
    return Last_->M;
  }

 private:
  TFontMeasures Measure(PangoFontDescription* D) {
    if (!Layout_) Layout_ = pango_layout_new(Ctx());
    pango_layout_set_font_description(Layout_, D);
    PangoRectangle Log;
    pango_layout_set_text(Layout_, "Wg", 2);
    pango_layout_get_pixel_extents(Layout_, nullptr, &Log);
    TFontMeasures R;
    R.Height = Log.height;
    R.Ascent = pango_layout_get_baseline(Layout_) / PANGO_SCALE;
    Integer Em = static_cast<Integer>(std::lround(pango_font_description_get_size(D) / double(PANGO_SCALE)));
    R.InternalLeading = std::max(0, R.Height - Em);
    PangoFontMetrics* M = pango_context_get_metrics(Ctx(), D, nullptr);
    R.AveCharWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(M)));
    pango_font_metrics_unref(M);
    pango_layout_set_text(Layout_, "W", 1);
    pango_layout_get_pixel_extents(Layout_, nullptr, &Log);
    R.MaxCharWidth = std::max(R.AveCharWidth, static_cast<Integer>(Log.width));
    return R;
  }

  std::unordered_map<guint, std::vector<TMeasuredFont>> Fonts_;
  TMeasuredFont* Last_ = nullptr;
  PangoLayout* Layout_ = nullptr;
};

const TFontMeasures& MeasuresOf(TFont* F) {
  thread_local TFontMeasureCache Cache;
  return Cache.Of(static_cast<PangoFontDescription*>(F->PangoDescription()));
}

}  // namespace

bool GetTextMetrics(HDC DC, TTextMetric& TM) {
  if (!DC) return false;
  TFont* F = DC->GetFont();
  const TFontMeasures& M = MeasuresOf(F);
  TM = TTextMetric();
  TM.tmHeight = M.Height;
  TM.tmAscent = M.Ascent;
  TM.tmDescent = M.Height - M.Ascent;
  TM.tmInternalLeading = M.InternalLeading;
  TM.tmAveCharWidth = M.AveCharWidth;
  TM.tmMaxCharWidth = M.MaxCharWidth;
  TM.tmWeight = F->GetStyle().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  TM.tmItalic = F->GetStyle().Contains(fsItalic);
  TM.tmUnderlined = F->GetStyle().Contains(fsUnderline);
  TM.tmStruckOut = F->GetStyle().Contains(fsStrikeOut);
  TM.tmCharSet = F->GetCharset();
  return true;
}

// ---------------------------------------------------------------------------------------------
// DrawText

namespace {

// Removes "&" prefixes ("&&" is one "&"); Marks gets the byte ranges of the underlined characters.
std::string StripPrefixes(const std::string& S, std::vector<std::pair<int, int>>& Marks) {
  std::string R;
  R.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '&') {
      R += S[I];
      continue;
    }
    if (I + 1 >= S.size()) break;  // a trailing "&" shows nothing
    if (S[I + 1] == '&') {
      R += '&';
      ++I;
      continue;
    }
    size_t N = static_cast<size_t>(Utf8SequenceLength(static_cast<unsigned char>(S[I + 1])));
    N = std::min(N, S.size() - I - 1);
    if (S[I + 1] != '\r' && S[I + 1] != '\n')
      Marks.push_back({static_cast<int>(R.size()), static_cast<int>(R.size() + N)});
  }
  return R;
}

Integer Ceil(int PangoUnits) { return PANGO_PIXELS_CEIL(PangoUnits); }

Integer LineWidth(PangoLayoutLine* Line) {
  PangoRectangle Log;
  pango_layout_line_get_extents(Line, nullptr, &Log);
  return Ceil(Log.width);
}

}  // namespace

namespace {

Integer TabStep(TFont* Font, const TDrawTextParams* P) {
  const int64_t Step = std::max<int64_t>(1, P->iTabLength > 0 ? P->iTabLength : 8) * MeasuresOf(Font).AveCharWidth;
  return static_cast<Integer>(std::min<int64_t>(Step, MaxLayoutWidth));
}

// Shaped texts kept between calls. Lists and grids draw the same texts frame after frame, and
// shaping a text costs more than drawing it. A text may sit in any of the ways of its set and
// takes the one used least lately, so that the few hundred texts of a frame stay; with one slot
// per text, every pair of texts that met in a slot was shaped again in every frame.
class TShapeCache {
 public:
  ~TShapeCache() {
    for (TEntry& E : Slots_) {
      if (E.Layout) g_object_unref(E.Layout);
      if (E.Desc) pango_font_description_free(E.Desc);
    }
  }

  // Width -1: no wrapping; Wrap 0 none, 1 at words, 2 at words or characters; TabStep 0: default
  // stops; Attrs bit 0 underline, bit 1 strike-out.
  PangoLayout* Get(const std::string& Text, PangoFontDescription* D, int Width, int Wrap, int TabStep, int Attrs) {
    size_t H = std::hash<std::string>{}(Text);
    H ^= (static_cast<size_t>(pango_font_description_hash(D)) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2));
    H ^= (static_cast<size_t>(static_cast<unsigned>(Width)) * 0x100000001B3ull) ^
         (static_cast<size_t>(TabStep) << 24) ^ (static_cast<size_t>(Wrap) << 4) ^ static_cast<size_t>(Attrs);
    TEntry* Set = &Slots_[((H ^ (H >> 29)) & (kSets - 1)) * kWays];
    ++Clock_;
    TEntry* Oldest = Set;
    for (size_t I = 0; I < kWays; ++I) {
      TEntry& E = Set[I];
      if (E.Layout && E.Hash == H && E.Width == Width && E.Wrap == Wrap && E.TabStep == TabStep &&
          E.Attrs == Attrs && E.Text == Text && pango_font_description_equal(E.Desc, D)) {
        E.Used = Clock_;
        return E.Layout;
      }
      if (E.Used < Oldest->Used) Oldest = &E;
    }
    TEntry& E = *Oldest;
    E.Used = Clock_;
    if (!E.Layout) E.Layout = pango_layout_new(Ctx());
    if (!E.Desc || !pango_font_description_equal(E.Desc, D)) {
      if (E.Desc) pango_font_description_free(E.Desc);
      E.Desc = pango_font_description_copy(D);
      pango_layout_set_font_description(E.Layout, D);
    }
    if (Attrs != E.Attrs) {
      PangoAttrList* A = nullptr;
      if (Attrs) {
        A = pango_attr_list_new();
        if (Attrs & 1) pango_attr_list_insert(A, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (Attrs & 2) pango_attr_list_insert(A, pango_attr_strikethrough_new(TRUE));
      }
      pango_layout_set_attributes(E.Layout, A);
      if (A) pango_attr_list_unref(A);
    }
    if (TabStep != E.TabStep) {
      if (TabStep > 0) {
        PangoTabArray* Stops = pango_tab_array_new(1, TRUE);
        pango_tab_array_set_tab(Stops, 0, PANGO_TAB_LEFT, TabStep);
        pango_layout_set_tabs(E.Layout, Stops);
        pango_tab_array_free(Stops);
      } else {
        pango_layout_set_tabs(E.Layout, nullptr);
      }
    }
    pango_layout_set_width(E.Layout, Width >= 0 ? Width * PANGO_SCALE : -1);
    pango_layout_set_wrap(E.Layout, Wrap == 2 ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    pango_layout_set_text(E.Layout, Text.data(), static_cast<int>(Text.size()));
    E.Text = Text;
    E.Hash = H;
    E.Width = Width;
    E.Wrap = Wrap;
    E.TabStep = TabStep;
    E.Attrs = Attrs;
    return E.Layout;
  }

 private:
  static constexpr size_t kSets = 256, kWays = 8;
  struct TEntry {
    PangoLayout* Layout = nullptr;
    PangoFontDescription* Desc = nullptr;
    std::string Text;
    size_t Hash = 0;
    uint64_t Used = 0;  // Clock_ at the last use
    int Width = -1, Wrap = 0, TabStep = 0, Attrs = 0;
  };
  std::vector<TEntry> Slots_ = std::vector<TEntry>(kSets * kWays);
  uint64_t Clock_ = 0;
};

PangoLayout* ShapedLayout(const std::string& Text, PangoFontDescription* D, int Width, int Wrap, int TabStep,
                          int Attrs) {
  thread_local TShapeCache Cache;
  return Cache.Get(Text, D, Width, Wrap, TabStep, Attrs);
}

// The part of a long text that can show in a rectangle. Laying out a text costs time in its
// length (wrapping a long word into a narrow cell, more than linear), and a cell may hold millions
// of characters of which a few dozen show: only the lines that fit are kept, and of each line no
// more characters than fit, counting no character narrower than a fifth of the average (zero-width
// ones are kept without counting). A text that is cut still overflows where the whole one did, so
// ellipses stay where they were.
class TVisibleText {
 public:
  // Width: pixels a line can show; Lines: lines that can show.
  TVisibleText(std::string_view Text, Integer Width, Integer Lines, Integer AveCharWidth)
      : T_(Text), Chars_(static_cast<size_t>(std::max(0, Width)) * 5 / static_cast<size_t>(std::max(1, AveCharWidth)) + 2),
        Lines_(static_cast<size_t>(std::max(1, Lines)) + 1) {}

  // Nothing to cut: too few bytes to hold more characters or lines than can show.
  bool Fits(bool Single) const {
    if (T_.size() > Chars_) return false;
    if (Single) return true;
    size_t Breaks = 0;
    for (char C : T_) Breaks += C == '\n' || C == '\r';
    return Breaks + 1 < Lines_;
  }

  // Alignment: 0 left, 1 centre, 2 right; Single: line breaks are dropped, so the text is one line.
  std::string Cut(bool Single, bool Wrap, int Align) {
    std::string R;
    if (Single) {
      Keep(0, T_.size(), Align, Chars_, true, R);
      return R;
    }
    // Paragraphs end at CR LF, LF or CR; the breaks are kept as they stand.
    size_t Budget = Chars_ * Lines_;
    size_t Pos = 0;
    for (size_t Line = 0; Line < Lines_ && Pos <= T_.size(); ++Line) {
      const size_t End = LineEnd(Pos);
      if (Wrap) {
        // Each shown line holds at least one character: the lines that can show come from the
        // paragraph's first Budget characters.
        const size_t Used = Keep(Pos, End, 0, Budget, false, R);
        Budget -= std::min(Budget, std::max<size_t>(Used, 1));
        if (Budget == 0) break;
      } else {
        Keep(Pos, End, Align, Chars_, false, R);
      }
      if (End >= T_.size()) break;
      const size_t Next = End + (T_[End] == '\r' && End + 1 < T_.size() && T_[End + 1] == '\n' ? 2 : 1);
      R.append(T_.data() + End, Next - End);
      Pos = Next;
    }
    return R;
  }

 private:
  size_t LineEnd(size_t Pos) {
    if (NextLF_ == std::string_view::npos || (NextLF_ < Pos && NextLF_ != T_.size())) NextLF_ = Find('\n', Pos);
    if (NextCR_ == std::string_view::npos || (NextCR_ < Pos && NextCR_ != T_.size())) NextCR_ = Find('\r', Pos);
    return std::min(NextLF_, NextCR_);
  }
  size_t Find(char C, size_t Pos) const {
    const void* P = Pos < T_.size() ? std::memchr(T_.data() + Pos, C, T_.size() - Pos) : nullptr;
    return P ? static_cast<size_t>(static_cast<const char*>(P) - T_.data()) : T_.size();
  }
  // True for the first byte of a character that takes room on a line.
  bool Counts(size_t I) const {
    const unsigned char B = static_cast<unsigned char>(T_[I]);
    if (B < 0x80) return true;
    if ((B & 0xC0) == 0x80) return false;
    const gunichar C = g_utf8_get_char_validated(T_.data() + I, static_cast<gssize>(T_.size() - I));
    return C == static_cast<gunichar>(-1) || C == static_cast<gunichar>(-2) || !g_unichar_iszerowidth(C);
  }
  // Appends the part of [Begin, End) that can show: its first Max counted characters (left), its
  // last (right) or those about its middle (centre). Returns the characters kept.
  size_t Keep(size_t Begin, size_t End, int Align, size_t Max, bool DropBreaks, std::string& Out) {
    size_t From = Begin, To = End, N = 0;
    if (End - Begin > Max) {
      if (Align == 0) {
        To = Forward(Begin, End, Max, N);
      } else if (Align == 2) {
        From = Backward(Begin, End, Max, N);
      } else {
        size_t Mid = Begin + (End - Begin) / 2;
        while (Mid > Begin && (static_cast<unsigned char>(T_[Mid]) & 0xC0) == 0x80) --Mid;
        size_t L = 0;
        From = Backward(Begin, Mid, Max / 2 + 1, N);
        To = Forward(Mid, End, Max / 2 + 1, L);
        N += L;
      }
    } else {
      N = End - Begin;
    }
    if (!DropBreaks) {
      Out.append(T_.data() + From, To - From);
    } else {
      for (size_t I = From; I < To; ++I)
        if (T_[I] != '\r' && T_[I] != '\n') Out += T_[I];
    }
    return N;
  }
  // The end of the first Max counted characters from Begin (and their trailing zero-width ones).
  size_t Forward(size_t Begin, size_t End, size_t Max, size_t& N) const {
    size_t I = Begin;
    for (; I < End; ++I) {
      if (!Counts(I) || T_[I] == '\r' || T_[I] == '\n') continue;
      if (N == Max) break;
      ++N;
    }
    return I;
  }
  // The start of the last Max counted characters before End.
  size_t Backward(size_t Begin, size_t End, size_t Max, size_t& N) const {
    size_t I = End;
    while (I > Begin && N < Max) {
      --I;
      if (Counts(I) && T_[I] != '\r' && T_[I] != '\n') ++N;
    }
    while (I > Begin && (static_cast<unsigned char>(T_[I]) & 0xC0) == 0x80) --I;
    return I;
  }

  std::string_view T_;
  size_t Chars_, Lines_;
  size_t NextLF_ = std::string_view::npos, NextCR_ = std::string_view::npos;
};

// Above this many paragraphs a text is laid out paragraph by paragraph.
constexpr size_t kParagraphsInOneLayout = 16;

// The byte ranges of a text's paragraphs, which end where a layout ends them: at CR LF, LF, CR or
// a paragraph separator.
std::vector<std::pair<size_t, size_t>> ParagraphsOf(const std::string& T) {
  std::vector<std::pair<size_t, size_t>> R;
  size_t Start = 0;
  for (size_t I = 0; I < T.size(); ++I) {
    size_t Sep = 0;
    if (T[I] == '\n') Sep = 1;
    else if (T[I] == '\r') Sep = I + 1 < T.size() && T[I + 1] == '\n' ? 2 : 1;
    else if (static_cast<unsigned char>(T[I]) == 0xE2 && T.compare(I, 3, "\xE2\x80\xA9") == 0) Sep = 3;
    if (!Sep) continue;
    R.push_back({Start, I});
    I += Sep - 1;
    Start = I + 1;
  }
  R.push_back({Start, T.size()});
  return R;
}

// Pango units to whole pixels in 64 bits, rounding as PANGO_PIXELS does.
Integer PangoPixels(int64_t Units) {
  return SaturateInteger((Units + PANGO_SCALE / 2) >> 10);
}

// Pixels of the text's rectangle that can show on the canvas: the rectangle as it is clipped
// (or, with DT_NOCLIP, wherever the canvas can draw); a rotated text may run either way.
void ShownArea(HDC DC, const TRect& Rect, Cardinal F, Integer& Width, Integer& Height) {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  cairo_clip_extents(DC->CairoContext(), &X1, &Y1, &X2, &Y2);
  const int64_t ClipW = static_cast<int64_t>(std::min(X2 - X1, 1e6)), ClipH = static_cast<int64_t>(std::min(Y2 - Y1, 1e6));
  int64_t W = ClipW, H = ClipH;
  if (!(F & DT_NOCLIP)) W = std::min(int64_t(Rect.Right) - Rect.Left, ClipW), H = std::min(int64_t(Rect.Bottom) - Rect.Top, ClipH);
  if (DC->GetFont()->GetOrientation() % 3600 != 0) W = H = W + H;
  Width = static_cast<Integer>(std::max<int64_t>(0, W));
  Height = static_cast<Integer>(std::max<int64_t>(0, H));
}

}  // namespace

Integer DrawTextEx(HDC DC, const AnsiString& TextIn, Integer Count, TRect* Rect, Cardinal F, TDrawTextParams* P) {
  if (!DC || !Rect) return 0;
  std::string_view Whole = TextIn;
  if (Count >= 0 && static_cast<size_t>(Count) < Whole.size()) {
    size_t N = static_cast<size_t>(Count);
    while (N > 0 && (static_cast<unsigned char>(Whole[N]) & 0xC0) == 0x80) --N;  // whole characters only
    Whole = Whole.substr(0, N);
  }
  std::string Text;
  // Measuring, or drawing nowhere (the height is all a caller gets), takes the whole text.
  if (!(F & DT_CALCRECT) && DC->CairoContext()) {
    Integer ShownW = 0, ShownH = 0;
    ShownArea(DC, *Rect, F, ShownW, ShownH);
    const TFontMeasures& M = MeasuresOf(DC->GetFont());
    // "&&" shows as one character.
    const Integer Prefixes = (F & DT_NOPREFIX) ? 1 : 2;
    TVisibleText V(Whole, ShownW * Prefixes, ShownH / std::max(1, M.Height) + 2, M.AveCharWidth);
    const bool Single = F & DT_SINGLELINE;
    if (!V.Fits(Single)) {
      // A path keeps its last part: its head and its tail each keep what can show.
      // An ellipsis cuts the end of a line however it is aligned: the head shows.
      const bool Head = (F & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) || !(F & (DT_CENTER | DT_RIGHT));
      const int Align = Head ? 0 : (F & DT_RIGHT) ? 2 : 1;
      if ((F & DT_PATH_ELLIPSIS) && Single) {
        const size_t Sep = Whole.find_last_of("/\\");
        if (Sep != std::string_view::npos) {
          Text = TVisibleText(Whole.substr(0, Sep), ShownW * Prefixes, 1, M.AveCharWidth).Cut(true, false, 0) +
                 TVisibleText(Whole.substr(Sep), ShownW * Prefixes, 1, M.AveCharWidth).Cut(true, false, 0);
        } else {
          Text = V.Cut(true, false, 0);
        }
      } else {
        Text = V.Cut(Single, (F & DT_WORDBREAK) && !Single, Align);
      }
    } else {
      Text.assign(Whole);
    }
  } else {
    Text.assign(Whole);
  }
  const size_t LaidOut = Text.size();
  TFont* Font = DC->GetFont();
  Text = PrepareText(Text, IsSymbolFace(Font->GetName()));
  TDrawTextParams Defaults;
  if (!P) P = &Defaults;
  // The text's box within the margins, in 64 bits (see Saturate).
  const int64_t Left = int64_t(Rect->Left) + P->iLeftMargin, Right = int64_t(Rect->Right) - P->iRightMargin;
  const int64_t Top = Rect->Top, Bottom = Rect->Bottom;
  const bool Single = F & DT_SINGLELINE;
  const bool Wrap = (F & DT_WORDBREAK) && !Single;
  const bool Calc = F & DT_CALCRECT;
  if (Single) {
    std::string T;
    for (char C : Text)
      if (C != '\r' && C != '\n') T += C;
    Text.swap(T);
  }
  if (F & DT_RTLREADING) {
    // A right-to-left mark at the start of each paragraph sets its reading order.
    std::string T = "\xE2\x80\x8F";
    for (size_t I = 0; I < Text.size(); ++I) {
      T += Text[I];
      if (Text[I] == '\n') T += "\xE2\x80\x8F";
    }
    Text.swap(T);
  }
  std::vector<std::pair<int, int>> Marks;
  if (!(F & DT_NOPREFIX)) Text = StripPrefixes(Text, Marks);
  if (F & DT_HIDEPREFIX) Marks.clear();

  // Tab stops only matter to a text that holds a tab.
  const bool Tabs = (F & DT_EXPANDTABS) && Text.find('\t') != std::string::npos;
  const int64_t Avail = Right - Left;
  const Integer AvailW = static_cast<Integer>(std::clamp<int64_t>(Avail, -MaxLayoutWidth, MaxLayoutWidth));
  const bool Ellipsis = (F & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && AvailW > 0;
  PangoLayout* L = nullptr;
  const bool Shaped = Marks.empty() && !Ellipsis && !(F & DT_PATH_ELLIPSIS);
  const TFontStyles St = Font->GetStyle();
  const auto ShapedOf = [&](const std::string& T) {
    return ShapedLayout(T, static_cast<PangoFontDescription*>(Font->PangoDescription()),
                        Wrap ? std::max(0, AvailW) : -1, Wrap ? ((F & DT_EDITCONTROL) ? 2 : 1) : 0,
                        Tabs ? TabStep(Font, P) : 0,
                        (St.Contains(fsUnderline) ? 1 : 0) | (St.Contains(fsStrikeOut) ? 2 : 0));
  };
  // One layout of many paragraphs costs time in their count times the text's length: such a text
  // is laid out paragraph by paragraph, its lines stacked as one layout stacks them.
  std::vector<std::pair<size_t, size_t>> Paragraphs;
  if (Shaped && !Single) Paragraphs = ParagraphsOf(Text);
  if (Paragraphs.size() <= kParagraphsInOneLayout) Paragraphs.clear();
  if (Shaped && Paragraphs.empty()) {
    // The common case: a text laid out as it was before comes shaped from the cache.
    L = ShapedOf(Text);
  } else if (!Shaped) {
    TLayoutCache* LC = RawCache(DC);
    L = PlainLayout(DC, Font, Text);

    // Path ellipsis: shorten the folder part in the middle and keep the last component.
    if ((F & DT_PATH_ELLIPSIS) && AvailW > 0 && !Wrap) {
      PangoRectangle Log;
      pango_layout_get_pixel_extents(L, nullptr, &Log);
      if (Log.width > AvailW) {
        size_t Sep = Text.find_last_of("/\\");
        std::string Tail = Sep == std::string::npos ? std::string() : Text.substr(Sep);
        std::string Head = Sep == std::string::npos ? Text : Text.substr(0, Sep);
        std::string Best;
        while (!Head.empty()) {
          Head.resize(Utf8PrevChar(Head, Head.size()));
          std::string Try = Head + "\xE2\x80\xA6" + Tail;
          L = PlainLayout(DC, Font, Try);
          pango_layout_get_pixel_extents(L, nullptr, &Log);
          if (Log.width <= AvailW) {
            Best = Try;
            break;
          }
        }
        if (Best.empty()) Best = "\xE2\x80\xA6" + Tail;
        Text = Best;
        Marks.clear();
        L = PlainLayout(DC, Font, Text);
      }
    }

    // Font styles and prefix underlines.
    PangoAttrList* Attrs = FontAttrs(Font);
    if (!Marks.empty()) {
      if (!Attrs) Attrs = pango_attr_list_new();
      for (auto [S, E] : Marks) {
        PangoAttribute* A = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        A->start_index = S;
        A->end_index = E;
        pango_attr_list_insert(Attrs, A);
      }
    }
    if (Attrs || LC->HasAttrs) {
      pango_layout_set_attributes(L, Attrs);
      LC->HasAttrs = Attrs != nullptr;
      if (Attrs) pango_attr_list_unref(Attrs);
    }

    if (Tabs) {
      Integer Step = TabStep(Font, P);
      PangoTabArray* Stops = pango_tab_array_new(1, TRUE);
      pango_tab_array_set_tab(Stops, 0, PANGO_TAB_LEFT, Step);
      pango_layout_set_tabs(L, Stops);
      pango_tab_array_free(Stops);
      LC->Plain = false;
    }
    if (Wrap) {
      pango_layout_set_width(L, std::max(0, AvailW) * PANGO_SCALE);
      pango_layout_set_wrap(L, (F & DT_EDITCONTROL) ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
      LC->Plain = false;
    }
    if (Ellipsis) {
      pango_layout_set_width(L, AvailW * PANGO_SCALE);
      pango_layout_set_ellipsize(L, PANGO_ELLIPSIZE_END);
      if (Wrap && !Calc) {
        // The last line that fits carries the ellipsis.
        PangoRectangle One;
        pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(L, 0), nullptr, &One);
        Integer LineH = std::max(1, One.height);
        pango_layout_set_height(L, -static_cast<int>(std::clamp<int64_t>((Bottom - Top) / LineH, 1, INT_MAX)));
      }
      LC->Plain = false;
    }
  }

  // Lines and their geometry. A line of a paragraph laid out on its own has no Line here: the
  // paragraph's layout is fetched again to draw it (Paragraph indexes Paragraphs).
  struct TLine {
    PangoLayoutLine* Line;
    Integer Top, Bottom, Baseline, Width;
    size_t Paragraph;
  };
  std::vector<TLine> Lines;
  const auto AddLines = [&](PangoLayout* Of, int64_t Offset, size_t Paragraph) {
    PangoLayoutIter* It = pango_layout_get_iter(Of);
    do {
      PangoRectangle LR;
      pango_layout_iter_get_line_extents(It, nullptr, &LR);
      PangoLayoutLine* Line = pango_layout_iter_get_line_readonly(It);
      Lines.push_back({Paragraphs.empty() ? Line : nullptr, PangoPixels(Offset + LR.y),
                       PangoPixels(Offset + LR.y + LR.height),
                       PangoPixels(Offset + pango_layout_iter_get_baseline(It)), LineWidth(Line), Paragraph});
    } while (pango_layout_iter_next_line(It));
    pango_layout_iter_free(It);
  };
  if (Paragraphs.empty()) {
    AddLines(L, 0, 0);
  } else {
    int64_t Offset = 0;  // in Pango units, as one layout sums its lines' heights
    for (size_t I = 0; I < Paragraphs.size(); ++I) {
      PangoLayout* One = ShapedOf(Text.substr(Paragraphs[I].first, Paragraphs[I].second - Paragraphs[I].first));
      AddLines(One, Offset, I);
      PangoRectangle Log;
      pango_layout_get_extents(One, nullptr, &Log);
      Offset += Log.height;
    }
  }

  // Edit-control style: a line only partly inside the rectangle is not shown.
  if ((F & DT_EDITCONTROL) && Wrap && !Calc) {
    size_t Keep = Lines.size();
    for (size_t I = 1; I < Lines.size(); ++I)
      if (Top + Lines[I].Bottom > Bottom) {
        Keep = I;
        break;
      }
    Lines.resize(Keep);
  }
  Integer TextH = Lines.empty() ? 0 : Lines.back().Bottom - Lines.front().Top;
  Integer MaxW = 0;
  for (const TLine& Ln : Lines) MaxW = std::max(MaxW, Ln.Width);
  P->uiLengthDrawn = static_cast<Cardinal>(std::min<size_t>(LaidOut, 0xFFFFFFFFu));

  if (Calc) {
    Rect->Right = SaturateInteger(int64_t(Rect->Left) + MaxW + P->iLeftMargin + P->iRightMargin);
    Rect->Bottom = SaturateInteger(Top + TextH);
    return TextH;
  }

  int64_t Y0 = Top;
  if (Single) {
    if (F & DT_VCENTER) Y0 = (Top + Bottom - TextH) / 2;
    else if (F & DT_BOTTOM) Y0 = Bottom - TextH;
  }
  cairo_t* Cr = DC->CairoContext();
  if (Cr) {
    TPoint O = DC->DeviceOffset();
    auto LineX = [&](const TLine& Ln) -> int64_t {
      if (F & DT_CENTER) return Left + (Avail - Ln.Width) / 2;
      if (F & DT_RIGHT) return Right - Ln.Width;
      return Left;
    };
    cairo_save(Cr);
    if (Font->GetOrientation() % 3600 != 0 && !Lines.empty()) {
      // A rotated font turns the whole block about the start of its first baseline, so the text
      // rises from where it would begin; the clip turns with it and still cuts along the text.
      double PX = Device(LineX(Lines.front()), O.X), PY = Device(Y0 + Lines.front().Baseline - Lines.front().Top, O.Y);
      cairo_translate(Cr, PX, PY);
      cairo_rotate(Cr, -Angle(Font));
      cairo_translate(Cr, -PX, -PY);
    }
    // A clip costs each glyph run more than drawing it: a text whose glyphs all lie well inside
    // the rectangle is drawn without one (lines of a paragraph laid out on their own, rotated,
    // underlined or struck-out text and an opaque background keep it).
    bool Clip = !(F & DT_NOCLIP);
    if (Clip && Shaped && Paragraphs.empty() && Font->GetOrientation() % 3600 == 0 && DC->BkMode != OPAQUE &&
        !St.Contains(fsUnderline) && !St.Contains(fsStrikeOut)) {
      const TRect D = Device(*Rect, O);
      const double L = std::min(D.Left, D.Right), R = std::max(D.Left, D.Right);
      const double T = std::min(D.Top, D.Bottom), B = std::max(D.Top, D.Bottom);
      constexpr double Margin = 1;  // antialiased edges and hinting beside the ink box
      Clip = false;
      for (const TLine& Ln : Lines) {
        PangoRectangle Ink;
        pango_layout_line_get_pixel_extents(Ln.Line, &Ink, nullptr);
        const double X = Device(LineX(Ln), O.X) + Ink.x, Y = Device(Y0 + Ln.Baseline - Lines.front().Top, O.Y) + Ink.y;
        if (X - Margin < L || X + Ink.width + Margin > R || Y - Margin < T || Y + Ink.height + Margin > B) {
          Clip = true;
          break;
        }
      }
    }
    if (Clip) {
      RectPath(Cr, *Rect, O);
      cairo_clip(Cr);
    }
    size_t Shown = SIZE_MAX;  // the paragraph whose layout Next walks
    GSList* Next = nullptr;
    for (const TLine& Ln : Lines) {
      PangoLayoutLine* Line = Ln.Line;
      if (!Line) {
        if (Ln.Paragraph != Shown) {
          const auto [From, To] = Paragraphs[Ln.Paragraph];
          Next = pango_layout_get_lines_readonly(ShapedOf(Text.substr(From, To - From)));
          Shown = Ln.Paragraph;
        }
        if (!Next) break;
        Line = static_cast<PangoLayoutLine*>(Next->data);
        Next = Next->next;
      }
      const double X = Device(LineX(Ln), O.X);
      if (DC->BkMode == OPAQUE) {
        SetCairoColor(Cr, DC->BkColor);
        cairo_rectangle(Cr, X, Device(Y0 + Ln.Top - Lines.front().Top, O.Y), Ln.Width, Ln.Bottom - Ln.Top);
        cairo_fill(Cr);
      }
      SetCairoColor(Cr, DC->TextColor);
      cairo_move_to(Cr, X, Device(Y0 + Ln.Baseline - Lines.front().Top, O.Y));
      cairo_set_antialias(Cr, CAIRO_ANTIALIAS_GRAY);  // keeps thin strike-out lines visible
      pango_cairo_show_layout_line(Cr, Line);
    }
    cairo_restore(Cr);
  }
  if (Single && (F & (DT_VCENTER | DT_BOTTOM))) return SaturateInteger(Y0 - Top + TextH);
  return TextH;
}

Integer DrawText(HDC DC, const AnsiString& Text, TRect& Rect, Cardinal Format) {
  return DrawTextEx(DC, Text, -1, &Rect, Format, nullptr);
}
Integer DrawText(HDC DC, const AnsiString& Text, Integer Count, TRect* Rect, Cardinal Format) {
  return DrawTextEx(DC, Text, Count, Rect, Format, nullptr);
}
Integer DrawTextW(HDC DC, const WideString& Text, Integer Count, TRect* Rect, Cardinal Format) {
  return DrawTextExW(DC, Text, Count, Rect, Format, nullptr);
}
Integer DrawTextExW(HDC DC, const WideString& Text, Integer Count, TRect* Rect, Cardinal Format,
                    TDrawTextParams* Params) {
  WideString T = Count >= 0 && static_cast<size_t>(Count) < Text.size() ? Text.substr(0, Count) : Text;
  return DrawTextEx(DC, UTF8Encode(T), -1, Rect, Format, Params);
}
