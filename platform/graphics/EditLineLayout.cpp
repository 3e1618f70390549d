#include "platform/graphics/EditLineLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

#include "platform/core/Invariants.h"
#include "platform/graphics/GraphicsInternal.h"

namespace {

// Pieces whose layouts are kept at once; the others keep their widths and are laid out again
// when looked at.
constexpr size_t kKeptLayouts = 24;
// A seam looks this many characters each way for the nearest strong character, and lays this
// many each way out whole and apart.
constexpr int kStrongReach = 32;
constexpr int kShapeReach = 6;
// Bytes each side of a seam that decide whether it holds: a change further off leaves it sound.
constexpr size_t kSeamContext = 4 * (kStrongReach + kShapeReach + 2);
// Seams laid out whole and apart for one piece at most: a text that fails them all (letters that
// join, with no blank for thousands of bytes) is laid out in one piece.
constexpr int kShapeTrials = 16;

PangoFontDescription* DescOf(void* D) { return static_cast<PangoFontDescription*>(D); }

// Text Pango takes as it stands: bytes that are not UTF-8 become '?', one for one, so that byte
// offsets stay those of the text.
std::string ValidBytes(const char* S, size_t N, bool& Changed) {
  std::string R(S, N);
  const char* End = nullptr;
  size_t At = 0;
  while (!g_utf8_validate(R.data() + At, static_cast<gssize>(R.size() - At), &End)) {
    At = static_cast<size_t>(End - R.data());
    R[At++] = '?';
    Changed = true;
  }
  return R;
}

// The pieces of a line take the direction of the whole line (that of its first strong character),
// not each its own: a context for each way.
PangoContext* DirectionContext(bool Rtl) {
  thread_local PangoContext* Made[2] = {nullptr, nullptr};
  PangoContext*& C = Made[Rtl ? 1 : 0];
  if (!C) {
    auto* Shared = static_cast<PangoContext*>(SharedPangoContext());
    C = pango_font_map_create_context(pango_context_get_font_map(Shared));
    pango_cairo_context_set_resolution(C, pango_cairo_context_get_resolution(Shared));
    pango_cairo_context_set_font_options(C, pango_cairo_context_get_font_options(Shared));
    pango_context_set_base_dir(C, Rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  }
  return C;
}

int CharsIn(const char* S, size_t N) { return static_cast<int>(g_utf8_strlen(S, static_cast<gssize>(N))); }

bool Starts(const std::string& T, size_t P) { return P >= T.size() || (static_cast<unsigned char>(T[P]) & 0xC0) != 0x80; }
size_t PrevChar(const std::string& T, size_t P) {
  do --P;
  while (P > 0 && !Starts(T, P));
  return P;
}
size_t NextChar(const std::string& T, size_t P) {
  do ++P;
  while (P < T.size() && !Starts(T, P));
  return P;
}
gunichar CharAt(const std::string& T, size_t P) { return g_utf8_get_char(T.data() + P); }

// The bidi class of a character, as Pango's own bidi pass gives it.
PangoBidiType BidiType(gunichar C) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return pango_bidi_type_for_unichar(C);
  G_GNUC_END_IGNORE_DEPRECATIONS
}
// A bracket the bidi algorithm pairs: an opening or closing punctuation that mirrors, named by its
// opening character (0 for none).
gunichar Bracket(gunichar C, bool* Opens = nullptr) {
  const GUnicodeType T = g_unichar_type(C);
  gunichar M = 0;
  if ((T != G_UNICODE_OPEN_PUNCTUATION && T != G_UNICODE_CLOSE_PUNCTUATION) || !g_unichar_get_mirror_char(C, &M)) return 0;
  if (Opens) *Opens = T == G_UNICODE_OPEN_PUNCTUATION;
  return T == G_UNICODE_OPEN_PUNCTUATION ? C : M;
}
bool Embedding(gunichar C) { return (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069); }
bool Regional(gunichar C) { return C >= 0x1F1E6 && C <= 0x1F1FF; }
// Scripts whose letters take another shape beside a letter of theirs.
bool Joins(gunichar C) {
  switch (g_unichar_get_script(C)) {
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_SYRIAC:
    case G_UNICODE_SCRIPT_NKO:
    case G_UNICODE_SCRIPT_MONGOLIAN:
    case G_UNICODE_SCRIPT_MANDAIC:
    case G_UNICODE_SCRIPT_PHAGS_PA:
    case G_UNICODE_SCRIPT_MANICHAEAN:
    case G_UNICODE_SCRIPT_PSALTER_PAHLAVI:
    case G_UNICODE_SCRIPT_ADLAM:
    case G_UNICODE_SCRIPT_HANIFI_ROHINGYA:
    case G_UNICODE_SCRIPT_SOGDIAN:
      return true;
    default:
      return false;
  }
}

// The glyphs of a one-line layout as drawn, left to right: font, glyph, advance and offsets.
using TGlyphs = std::vector<std::tuple<PangoFont*, PangoGlyph, int, int, int>>;
void AddGlyphs(PangoLayout* L, TGlyphs& Out) {
  for (GSList* R = pango_layout_get_line_readonly(L, 0)->runs; R; R = R->next) {
    const auto* Run = static_cast<const PangoGlyphItem*>(R->data);
    for (int I = 0; I < Run->glyphs->num_glyphs; ++I) {
      const PangoGlyphInfo& G = Run->glyphs->glyphs[I];
      Out.emplace_back(Run->item->analysis.font, G.glyph, G.geometry.width, G.geometry.x_offset, G.geometry.y_offset);
    }
  }
}

// The bracket pairs the bidi algorithm finds in a line, as seen from a piece's start: a seam
// inside a pair whose closing bracket may lie after it could change how the pair is drawn (a pair
// takes the direction of its content, a bracket alone that of its neighbours).
class TBracketPairs {
 public:
  // Last: the last closing bracket of each kind in the text, shared by the pieces of one split.
  TBracketPairs(const std::string& T, size_t From, std::map<uint32_t, size_t>& Last) : T_(T), Scanned_(From), Last_(Last) {}
  // Whether a bracket opened after the piece's start and still open at P may close after P.
  bool Across(size_t P) {
    Scan(P);
    for (const TOpened& O : Opened_)
      if (O.At < P && O.Closed >= P && LastClosing(O.Id) != std::string::npos && LastClosing(O.Id) >= P) return true;
    return false;
  }

 private:
  struct TOpened {
    size_t At;
    uint32_t Id;
    size_t Closed = std::string::npos;
  };
  // Pairs brackets up to P as the bidi algorithm does: a closing bracket closes the innermost
  // open one of its kind and every one opened inside it.
  void Scan(size_t P) {
    while (Scanned_ < P && Scanned_ < T_.size()) {
      const gunichar C = CharAt(T_, Scanned_);
      bool Opens = false;
      const gunichar Id = Bracket(C, &Opens);
      if (Id && BidiType(C) == PANGO_BIDI_TYPE_ON) {
        if (Opens) {
          Opened_.push_back({Scanned_, Id});
          Open_.push_back(Opened_.size() - 1);
        } else {
          for (size_t K = Open_.size(); K-- > 0;)
            if (Opened_[Open_[K]].Id == Id) {
              for (size_t J = K; J < Open_.size(); ++J) Opened_[Open_[J]].Closed = Scanned_;
              Open_.resize(K);
              break;
            }
        }
      }
      Scanned_ = NextChar(T_, Scanned_);
    }
  }
  size_t LastClosing(uint32_t Id) {
    const auto It = Last_.find(Id);
    if (It != Last_.end()) return It->second;
    size_t Found = std::string::npos;
    for (size_t P = T_.size(); P > 0;) {
      P = PrevChar(T_, P);
      bool Opens = true;
      if (Bracket(CharAt(T_, P), &Opens) == Id && !Opens) {
        Found = P;
        break;
      }
    }
    return Last_[Id] = Found;
  }

  const std::string& T_;
  size_t Scanned_;
  std::vector<TOpened> Opened_;
  std::vector<size_t> Open_;
  std::map<uint32_t, size_t>& Last_;
};

}  // namespace

bool TextRunsRightToLeft(const std::string& Text) {
  // The first strong character decides, as a layout left to choose its own direction does; Pango
  // marks its finder deprecated without offering another in its interface.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const PangoDirection D = pango_find_base_dir(Text.data(), static_cast<int>(Text.size()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  return D == PANGO_DIRECTION_RTL;
}

struct TEditLineLayout::TPiece {
  size_t Byte = 0, Bytes = 0;
  int Char = 0, Chars = 0;
  int64_t X = 0, W = 0;  // from the line's start along its direction, and the width
  PangoLayout* Layout = nullptr;
  uint64_t Used = 0;
  bool Tabs = false;  // holds a tab
  int Indent = 0;     // the layout's content lies this far into it (a piece with tabs)
};

TEditLineLayout::TEditLineLayout(size_t PieceBytes) : PieceBytes_(std::max<size_t>(PieceBytes, 16)) {}

TEditLineLayout::~TEditLineLayout() {
  if (StepsOf_) g_object_unref(StepsOf_);
  for (TPiece& P : Pieces_)
    if (P.Layout) g_object_unref(P.Layout);
  if (Desc_) pango_font_description_free(DescOf(Desc_));
  if (Attrs_) pango_attr_list_unref(static_cast<PangoAttrList*>(Attrs_));
}

void TEditLineLayout::Assign(TFont* Font, const std::string& Text) {
  auto* D = static_cast<PangoFontDescription*>(Font->PangoDescription());
  const TFontStyles S = Font->GetStyle();
  const bool Under = S.Contains(fsUnderline), Strike = S.Contains(fsStrikeOut);
  bool SameFont = Desc_ && pango_font_description_equal(DescOf(Desc_), D);
  const int Want = (Under ? 1 : 0) | (Strike ? 2 : 0);
  int Have = 0;
  if (Attrs_) {
    PangoAttrIterator* It = pango_attr_list_get_iterator(static_cast<PangoAttrList*>(Attrs_));
    if (pango_attr_iterator_get(It, PANGO_ATTR_UNDERLINE)) Have |= 1;
    if (pango_attr_iterator_get(It, PANGO_ATTR_STRIKETHROUGH)) Have |= 2;
    pango_attr_iterator_destroy(It);
  }
  SameFont = SameFont && Want == Have;
  if (SameFont && !Pieces_.empty() && Text == Text_) return;
  if (!SameFont) {
    if (Desc_) pango_font_description_free(DescOf(Desc_));
    Desc_ = pango_font_description_copy(D);
    if (Attrs_) pango_attr_list_unref(static_cast<PangoAttrList*>(Attrs_));
    Attrs_ = nullptr;
    if (Want) {
      PangoAttrList* L = pango_attr_list_new();
      if (Under) pango_attr_list_insert(L, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (Strike) pango_attr_list_insert(L, pango_attr_strikethrough_new(TRUE));
      Attrs_ = L;
    }
    TabWidth_ = 0;
  }
  Changed_ = false;
  Text_ = ValidBytes(Text.data(), Text.size(), Changed_);
  LayAll();
  QUENLOW_CHECK(*this);
}

size_t TEditLineLayout::Count(size_t From, size_t To, int Sign) {
  const size_t Brackets = Counts_.Brackets;
  for (size_t P = From; P < To; P = NextChar(Text_, P)) {
    const gunichar C = CharAt(Text_, P);
    const PangoBidiType T = BidiType(C);
    size_t* N = T == PANGO_BIDI_TYPE_L                                ? &Counts_.Ltr
                : T == PANGO_BIDI_TYPE_R || T == PANGO_BIDI_TYPE_AL   ? &Counts_.Rtl
                : T == PANGO_BIDI_TYPE_AN                             ? &Counts_.ArabicDigits
                : Embedding(C)                                        ? &Counts_.Embeddings
                : Bracket(C)                                          ? &Counts_.Brackets
                                                                      : nullptr;
    if (N) *N += static_cast<size_t>(Sign);
  }
  return Counts_.Brackets > Brackets ? Counts_.Brackets - Brackets : Brackets - Counts_.Brackets;
}

bool TEditLineLayout::Level() const { return Counts_.Rtl == 0 && Counts_.ArabicDigits == 0 && Counts_.Embeddings == 0; }

bool TEditLineLayout::Mixed() const { return Rtl_ ? Counts_.Ltr > 0 : Counts_.Rtl + Counts_.ArabicDigits > 0; }

void TEditLineLayout::LayAll() {
  for (TPiece& P : Pieces_)
    if (P.Layout) g_object_unref(P.Layout);
  Pieces_.clear();
  Rtl_ = TextRunsRightToLeft(Text_);
  Counts_ = {};
  Count(0, Text_.size(), 1);
  Split(0, Text_.size(), 0, 0, Pieces_);
  Trim();
}

int64_t TEditLineLayout::Left(const TPiece& P) const { return Rtl_ ? Width() - P.X - P.W : P.X; }

void* TEditLineLayout::NewLayout(size_t From, size_t To, int Indent) const {
  PangoLayout* L = pango_layout_new(DirectionContext(Rtl_));
  pango_layout_set_auto_dir(L, FALSE);
  pango_layout_set_font_description(L, DescOf(Desc_));
  if (Attrs_) pango_layout_set_attributes(L, static_cast<PangoAttrList*>(Attrs_));
  // Pango counts tab stops from the layout's edge, indent included: a piece starting past the
  // line's start is indented to where it starts between two stops.
  if (Indent) pango_layout_set_indent(L, Indent);
  pango_layout_set_text(L, Text_.data() + From, static_cast<int>(To - From));
  return L;
}

int TEditLineLayout::TabWidth() {
  if (TabWidth_ == 0) {
    // A tab at the start of a line reaches the first stop.
    PangoLayout* L = pango_layout_new(DirectionContext(false));
    pango_layout_set_font_description(L, DescOf(Desc_));
    if (Attrs_) pango_layout_set_attributes(L, static_cast<PangoAttrList*>(Attrs_));
    pango_layout_set_text(L, "\t", 1);
    PangoRectangle Log;
    pango_layout_get_extents(L, nullptr, &Log);
    g_object_unref(L);
    TabWidth_ = std::max(1, Log.width);
  }
  return TabWidth_;
}

// Whether the line could be cut at byte P without a user finding the seam, as far as the
// characters around it tell: P starts a cluster, no joiner, mark or flag binds across it, and
// what lies between the nearest strong characters on each side takes the line's own level.
bool TEditLineLayout::Seamless(size_t P) const {
  if (P == 0 || P >= Text_.size() || !Starts(Text_, P) || Counts_.Embeddings) return false;
  const gunichar C0 = CharAt(Text_, PrevChar(Text_, P)), C1 = CharAt(Text_, P);
  if (C0 == 0x200D || C1 == 0x200D || C1 == 0x200C || g_unichar_ismark(C1) || Regional(C0) || Regional(C1)) return false;
  if (BidiType(C0) == PANGO_BIDI_TYPE_B || BidiType(C1) == PANGO_BIDI_TYPE_B) return false;
  if (Joins(C0) && Joins(C1)) return false;
  if (Level()) return true;
  const auto Own = [&](PangoBidiType T) {
    return Rtl_ ? T == PANGO_BIDI_TYPE_R || T == PANGO_BIDI_TYPE_AL : T == PANGO_BIDI_TYPE_L;
  };
  const auto Neutral = [](PangoBidiType T) {
    return T == PANGO_BIDI_TYPE_WS || T == PANGO_BIDI_TYPE_ON || T == PANGO_BIDI_TYPE_S || T == PANGO_BIDI_TYPE_BN;
  };
  // Back: a mark takes the type of what it follows.
  size_t Q = P;
  PangoBidiType T = PANGO_BIDI_TYPE_ON;
  for (int K = 0; K < kStrongReach && Q > 0; ++K) {
    Q = PrevChar(Text_, Q);
    T = BidiType(CharAt(Text_, Q));
    if (!Neutral(T) && T != PANGO_BIDI_TYPE_NSM) break;
  }
  if (!Own(T)) return false;
  Q = P;
  for (int K = 0; K < kStrongReach && Q < Text_.size(); ++K, Q = NextChar(Text_, Q)) {
    T = BidiType(CharAt(Text_, Q));
    if (!Neutral(T)) return Own(T);
  }
  return false;
}

// Whether a few characters each side of P laid out whole draw the glyphs they draw laid out
// apart at P (no kerning, ligature or joining across it), with P a caret stop and the stops and
// Backspace's ways around it the same.
bool TEditLineLayout::SameApart(size_t P) const {
  size_t A = P, B = P;
  const auto Tabs = [&](size_t Q) { return Text_[Q] == '\t'; };
  for (int K = 0; K < kShapeReach && A > 0; ++K) {
    const size_t Q = PrevChar(Text_, A);
    if (Tabs(Q)) break;
    A = Q;
  }
  for (int K = 0; K < kShapeReach && B < Text_.size() && !Tabs(B); ++K) B = NextChar(Text_, B);
  auto* Whole = static_cast<PangoLayout*>(NewLayout(A, B, 0));
  auto* Before = static_cast<PangoLayout*>(NewLayout(A, P, 0));
  auto* After = static_cast<PangoLayout*>(NewLayout(P, B, 0));
  int NW = 0, NB = 0, NA = 0;
  const PangoLogAttr* W = pango_layout_get_log_attrs_readonly(Whole, &NW);
  const PangoLogAttr* Bf = pango_layout_get_log_attrs_readonly(Before, &NB);
  const PangoLogAttr* Af = pango_layout_get_log_attrs_readonly(After, &NA);
  const int At = NB - 1;
  bool Same = NW == NB + NA - 1 && W[At].is_cursor_position;
  for (int I = 1; Same && I + 1 < NW; ++I) {
    if (I == At) continue;
    const PangoLogAttr& O = I < At ? Bf[I] : Af[I - At];
    Same = W[I].is_cursor_position == O.is_cursor_position &&
           W[I].backspace_deletes_character == O.backspace_deletes_character;
  }
  if (Same) {
    TGlyphs Whole_, Apart;
    AddGlyphs(Whole, Whole_);
    AddGlyphs(Rtl_ ? After : Before, Apart);
    AddGlyphs(Rtl_ ? Before : After, Apart);
    Same = Whole_ == Apart;
  }
  g_object_unref(Whole);
  g_object_unref(Before);
  g_object_unref(After);
  return Same;
}

// The end of a piece starting at From in the span [From, To): a seam at a word's start back from
// the piece's size to half of it, else any seam there, else the first after it, else To.
size_t TEditLineLayout::CutAfter(size_t From, size_t To, std::map<uint32_t, size_t>& Closing) const {
  const size_t Target = From + PieceBytes_, Low = From + PieceBytes_ / 2;
  const bool Pairs = Mixed() && Counts_.Brackets > 0;
  TBracketPairs Brackets(Text_, From, Closing);
  int Trials = 0;
  const auto Fits = [&](size_t P) {
    if (Trials >= kShapeTrials || !Seamless(P) || (Pairs && Brackets.Across(P))) return false;
    ++Trials;
    return SameApart(P);
  };
  for (size_t P = Target; P > Low; --P)
    if (Text_[P - 1] == ' ' && Text_[P] != ' ' && Fits(P)) return P;
  for (size_t P = Target; P > Low; --P)
    if (Fits(P)) return P;
  for (size_t P = Target + 1; P < To && Trials < kShapeTrials; ++P)
    if (Fits(P)) return P;
  return To;
}

// Cuts bytes [From, To) into pieces, laid out for their widths; only the last few keep their
// layouts, so that a long paste holds no more of them than a text set whole.
void TEditLineLayout::Split(size_t From, size_t To, int FirstChar, int64_t X, std::vector<TPiece>& Out) {
  std::map<uint32_t, size_t> Closing;
  const size_t Before = Out.size();
  int Ch = FirstChar;
  do {
    const size_t End = To - From > PieceBytes_ ? CutAfter(From, To, Closing) : To;
    TPiece P;
    P.Byte = From;
    P.Bytes = End - From;
    P.Char = Ch;
    P.Chars = CharsIn(Text_.data() + From, End - From);
    P.X = X;
    P.Tabs = std::find(Text_.begin() + static_cast<std::ptrdiff_t>(From), Text_.begin() + static_cast<std::ptrdiff_t>(End),
                       '\t') != Text_.begin() + static_cast<std::ptrdiff_t>(End);
    Lay(P);
    Out.push_back(P);
    if (Out.size() - Before > kKeptLayouts) {
      TPiece& Old = Out[Out.size() - 1 - kKeptLayouts];
      if (Old.Layout) g_object_unref(Old.Layout);
      Old.Layout = nullptr;
    }
    Ch += P.Chars;
    X += P.W;
    From = End;
  } while (From < To);
}

void TEditLineLayout::Lay(TPiece& P) {
  if (!P.Layout) {
    P.Indent = P.Tabs ? static_cast<int>(P.X % TabWidth()) : 0;
    P.Layout = static_cast<PangoLayout*>(NewLayout(P.Byte, P.Byte + P.Bytes, P.Indent));
  }
  PangoRectangle Log;
  pango_layout_get_extents(P.Layout, nullptr, &Log);
  P.W = Log.x + Log.width;
  Use(P);
}

void TEditLineLayout::Use(TPiece& P) {
  P.Used = ++Clock_;
  if (Pieces_.size() <= kKeptLayouts) return;
  size_t Live = 0;
  TPiece* Oldest = nullptr;
  for (TPiece& Q : Pieces_)
    if (Q.Layout) {
      ++Live;
      if (&Q != &P && (!Oldest || Q.Used < Oldest->Used)) Oldest = &Q;
    }
  if (Live > kKeptLayouts && Oldest) {
    g_object_unref(Oldest->Layout);
    Oldest->Layout = nullptr;
  }
}

// The layouts beyond the kept number go, the least lately used first.
void TEditLineLayout::Trim() {
  std::vector<TPiece*> Live;
  for (TPiece& P : Pieces_)
    if (P.Layout) Live.push_back(&P);
  if (Live.size() <= kKeptLayouts) return;
  const auto Cut = Live.end() - static_cast<std::ptrdiff_t>(kKeptLayouts);
  std::nth_element(Live.begin(), Cut, Live.end(), [](const TPiece* A, const TPiece* B) { return A->Used < B->Used; });
  for (auto It = Live.begin(); It != Cut; ++It) {
    g_object_unref((*It)->Layout);
    (*It)->Layout = nullptr;
  }
}

// Pieces [First, Last] (their bytes those of the text as it is) are cut and laid out again; the
// pieces after them move. Where a bracket pair would cross the seam after the last, the next piece
// is taken in too.
void TEditLineLayout::Relay(size_t First, size_t Last) {
  const auto End = [&](size_t I) { return I + 1 < Pieces_.size() ? Pieces_[I + 1].Byte : Text_.size(); };
  int OldChars = 0;
  int64_t OldW = 0;
  for (size_t I = First; I <= Last; ++I) {
    OldChars += Pieces_[I].Chars;
    OldW += Pieces_[I].W;
  }
  std::vector<TPiece> Laid;
  Split(Pieces_[First].Byte, End(Last), Pieces_[First].Char, Pieces_[First].X, Laid);
  std::map<uint32_t, size_t> Closing;
  while (Last + 1 < Pieces_.size() && Mixed() && Counts_.Brackets > 0 &&
         TBracketPairs(Text_, Laid.back().Byte, Closing).Across(End(Last))) {
    const TPiece Tail = Laid.back();
    Laid.pop_back();
    if (Tail.Layout) g_object_unref(Tail.Layout);
    ++Last;
    OldChars += Pieces_[Last].Chars;
    OldW += Pieces_[Last].W;
    Split(Tail.Byte, End(Last), Tail.Char, Tail.X, Laid);
  }
  int NewChars = 0;
  int64_t NewW = 0;
  for (const TPiece& P : Laid) {
    NewChars += P.Chars;
    NewW += P.W;
  }
  for (size_t I = First; I <= Last; ++I)
    if (Pieces_[I].Layout) g_object_unref(Pieces_[I].Layout);
  const auto B = Pieces_.begin() + static_cast<std::ptrdiff_t>(First);
  Pieces_.insert(Pieces_.erase(B, B + static_cast<std::ptrdiff_t>(Last - First + 1)), Laid.begin(), Laid.end());
  // The pieces after move; one holding a tab is laid out again where its tabs reach other stops,
  // which changes its width, until one absorbs the move.
  int64_t Shift = NewW - OldW;
  for (size_t I = First + Laid.size(); I < Pieces_.size(); ++I) {
    TPiece& P = Pieces_[I];
    P.Char += NewChars - OldChars;
    P.X += Shift;
    if (P.Tabs && Shift % TabWidth() != 0) {
      const int64_t Was = P.W;
      if (P.Layout) g_object_unref(P.Layout);
      P.Layout = nullptr;
      Lay(P);
      Shift += P.W - Was;
    }
  }
  Trim();
}

// After a change that may have broken seams far from it (characters of the other direction came
// in, or brackets changed where both directions meet), the pieces around each broken seam are
// joined and cut again.
void TEditLineLayout::CheckSeams() {
  std::vector<bool> Broken(Pieces_.size(), false);
  std::map<uint32_t, size_t> Closing;
  const bool Pairs = Mixed() && Counts_.Brackets > 0;
  size_t Start = 0;
  for (size_t I = 1; I < Pieces_.size(); ++I) {
    const size_t P = Pieces_[I].Byte;
    Broken[I] = !Seamless(P) || (Pairs && TBracketPairs(Text_, Start, Closing).Across(P));
    if (!Broken[I]) Start = P;
  }
  for (size_t I = Pieces_.size(); I-- > 1;) {
    if (!Broken[I]) continue;
    size_t J = I;
    while (J > 1 && Broken[J - 1]) --J;
    Relay(J - 1, I);
    I = J;
  }
}

void TEditLineLayout::Replace(size_t From, size_t To, const std::string& S) {
  From = std::min(From, Text_.size());
  To = std::clamp(To, From, Text_.size());
  const std::string Valid = ValidBytes(S.data(), S.size(), Changed_);
  if (Pieces_.empty()) {
    Text_.replace(From, To - From, Valid);
    LayAll();
    QUENLOW_CHECK(*this);
    return;
  }
  const bool WasLevel = Level(), WasMixed = Mixed();
  // Counted by what went and came, unless the change cuts a character.
  const bool Whole = Starts(Text_, From) && Starts(Text_, To);
  size_t Brackets = Whole ? Count(From, To, -1) : 1;
  // The pieces from the one holding the byte before From to the one holding To are laid out
  // again.
  const auto ByByte = [&](size_t B) {
    const auto It = std::partition_point(Pieces_.begin(), Pieces_.end(), [&](const TPiece& P) { return P.Byte <= B; });
    return It == Pieces_.begin() ? size_t{0} : static_cast<size_t>(It - Pieces_.begin()) - 1;
  };
  size_t First = ByByte(From == 0 ? 0 : From - 1), Last = ByByte(To);
  Text_.replace(From, To - From, Valid);
  if (Whole) {
    Brackets += Count(From, From + Valid.size(), 1);
  } else {
    Counts_ = {};
    Count(0, Text_.size(), 1);
  }
  for (size_t I = Last + 1; I < Pieces_.size(); ++I) Pieces_[I].Byte = Pieces_[I].Byte - To + From + Valid.size();
  // A change of the line's direction moves every piece; an embedding lets none be cut.
  if (TextRunsRightToLeft(Text_) != Rtl_ || (Counts_.Embeddings && Pieces_.size() > 1)) {
    LayAll();
    QUENLOW_CHECK(*this);
    return;
  }
  // The seams at the span's ends hold unless the change came near what decides them.
  const auto End = [&](size_t I) { return I + 1 < Pieces_.size() ? Pieces_[I + 1].Byte : Text_.size(); };
  const size_t ChangeEnd = From + Valid.size();
  while (First > 0 && From < Pieces_[First].Byte + kSeamContext &&
         !(Seamless(Pieces_[First].Byte) && SameApart(Pieces_[First].Byte)))
    --First;
  while (Last + 1 < Pieces_.size() && End(Last) < ChangeEnd + kSeamContext && !(Seamless(End(Last)) && SameApart(End(Last))))
    ++Last;
  Relay(First, Last);
  if ((WasLevel && !Level()) || (!WasMixed && Mixed()) || (Mixed() && Brackets > 0)) CheckSeams();
  QUENLOW_CHECK(*this);
}

// The pieces cover the text exactly and in order, each counted and placed after the one before,
// each seam at a place where pieces may meet, and every layout kept holds its piece's text at its
// width; the stepped layout's stops lie in the order they are drawn.
void TEditLineLayout::CheckInvariants() const {
  if (Pieces_.empty()) return;
  size_t Byte = 0;
  int Char = 0;
  int64_t X = 0;
  for (size_t I = 0; I < Pieces_.size(); ++I) {
    const TPiece& P = Pieces_[I];
    QUENLOW_INVARIANT(P.Byte == Byte && P.Char == Char && P.X == X);
    QUENLOW_INVARIANT(P.Byte + P.Bytes <= Text_.size() && Starts(Text_, P.Byte));
    QUENLOW_INVARIANT(P.Bytes > 0 || Pieces_.size() == 1);
    QUENLOW_INVARIANT(P.Chars == CharsIn(Text_.data() + P.Byte, P.Bytes));
    QUENLOW_INVARIANT(P.Tabs == (Text_.find('\t', P.Byte) < P.Byte + P.Bytes));
    if (I > 0) QUENLOW_INVARIANT(Seamless(P.Byte));
    if (P.Layout) {
      QUENLOW_INVARIANT(std::string(pango_layout_get_text(P.Layout)) == Text_.substr(P.Byte, P.Bytes));
      PangoRectangle Log;
      pango_layout_get_extents(P.Layout, nullptr, &Log);
      QUENLOW_INVARIANT(P.W == Log.x + Log.width);
    }
    Byte += P.Bytes;
    Char += P.Chars;
    X += P.W;
  }
  QUENLOW_INVARIANT(Byte == Text_.size());
  QUENLOW_INVARIANT(Rtl_ == TextRunsRightToLeft(Text_));
  QUENLOW_INVARIANT(std::is_sorted(Steps_.begin(), Steps_.end(), [](const auto& A, const auto& B) { return A.first < B.first; }));
}

int TEditLineLayout::Length() const { return Pieces_.empty() ? 0 : Pieces_.back().Char + Pieces_.back().Chars; }

int64_t TEditLineLayout::Width() const { return Pieces_.empty() ? 0 : Pieces_.back().X + Pieces_.back().W; }

std::vector<int> TEditLineLayout::Seams() const {
  std::vector<int> R;
  for (size_t I = 1; I < Pieces_.size(); ++I) R.push_back(Pieces_[I].Char);
  return R;
}

size_t TEditLineLayout::LayoutsKept() const {
  return static_cast<size_t>(std::count_if(Pieces_.begin(), Pieces_.end(), [](const TPiece& P) { return P.Layout; }));
}

size_t TEditLineLayout::PieceAt(int Ch) const {
  const auto It = std::partition_point(Pieces_.begin(), Pieces_.end(), [&](const TPiece& P) { return P.Char + P.Chars <= Ch; });
  return std::min(static_cast<size_t>(It - Pieces_.begin()), Pieces_.size() - 1);
}

size_t TEditLineLayout::ByteOf(int Ch) const {
  if (Pieces_.empty() || Ch <= 0) return 0;
  const TPiece& P = Pieces_[PieceAt(Ch)];
  const char* S = Text_.data() + P.Byte;
  const int In = std::clamp(Ch - P.Char, 0, P.Chars);
  return P.Byte + static_cast<size_t>(g_utf8_offset_to_pointer(S, In) - S);
}

namespace {

// Index in the piece's layout of its character In, and back.
int IndexIn(PangoLayout* L, int In) {
  const char* S = pango_layout_get_text(L);
  return static_cast<int>(g_utf8_offset_to_pointer(S, In) - S);
}
int CharIn(PangoLayout* L, int Index) {
  const char* S = pango_layout_get_text(L);
  return static_cast<int>(g_utf8_pointer_to_offset(S, S + Index));
}


// Where Pango puts the strong caret of every character position [0, chars] of a one-line layout,
// worked out in one walk over its runs: Pango's own answer walks the line again for each
// position. A position beside a cluster of several characters, or inside a stop of several, is
// asked of Pango.
std::vector<int> StrongCarets(PangoLayout* L) {
  const char* T = pango_layout_get_text(L);
  int NA = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(L, &NA);
  const int Chars = NA - 1;
  PangoLayoutLine* Line = pango_layout_get_line_readonly(L, 0);
  const int Bytes = Line->start_index + Line->length;
  std::vector<int> CharOf(static_cast<size_t>(Bytes) + 1, Chars), ByteOf(static_cast<size_t>(Chars) + 1, Bytes);
  for (int B = 0, C = 0; B < Bytes; ++C) {
    const int Next = static_cast<int>(g_utf8_next_char(T + B) - T);
    ByteOf[static_cast<size_t>(C)] = B;
    for (int K = B; K < Next && K < Bytes; ++K) CharOf[static_cast<size_t>(K)] = C;
    B = Next;
  }
  // Per character: its run's level, whether it is a cluster alone, and the x of its leading and
  // trailing edges from the line's left, as the line's index-to-x gives them.
  std::vector<int> Lead(static_cast<size_t>(Chars), 0), Trail(static_cast<size_t>(Chars), 0);
  std::vector<int> Level(static_cast<size_t>(Chars), 0);
  std::vector<char> Lone(static_cast<size_t>(Chars), 0);
  struct TCluster {
    int Start, StartX, EndX;  // byte in the item; x at its logical start and end
  };
  std::vector<TCluster> Cl;
  int RunX = 0;
  for (const GSList* R = Line->runs; R; R = R->next) {
    const auto* Run = static_cast<const PangoGlyphItem*>(R->data);
    const PangoItem* It = Run->item;
    const PangoGlyphString* G = Run->glyphs;
    const bool Odd = It->analysis.level % 2;
    int W = 0;
    for (int I = 0; I < G->num_glyphs; ++I) W += G->glyphs[I].geometry.width;
    Cl.clear();
    int X = Odd ? W : 0;
    for (int K = 0; K < G->num_glyphs; ++K) {
      const int I = Odd ? G->num_glyphs - 1 - K : K;
      if (Cl.empty() || G->log_clusters[I] != Cl.back().Start) {
        if (!Cl.empty()) Cl.back().EndX = X;
        Cl.push_back({G->log_clusters[I], X, 0});
      }
      X += Odd ? -G->glyphs[I].geometry.width : G->glyphs[I].geometry.width;
    }
    if (!Cl.empty()) Cl.back().EndX = Odd ? 0 : W;
    const int First = CharOf[static_cast<size_t>(It->offset)], End = CharOf[static_cast<size_t>(It->offset + It->length)];
    const auto EndOf = [&](size_t Q) { return Q + 1 < Cl.size() ? Cl[Q + 1].Start : It->length; };
    for (int C = First; C < End; ++C) Level[static_cast<size_t>(C)] = It->analysis.level;
    for (size_t Q = 0; Q < Cl.size(); ++Q)
      if (CharOf[static_cast<size_t>(It->offset + EndOf(Q))] == CharOf[static_cast<size_t>(It->offset + Cl[Q].Start)] + 1)
        Lone[static_cast<size_t>(CharOf[static_cast<size_t>(It->offset + Cl[Q].Start)])] = 1;
    size_t Q = 0;
    for (int C = First; C < End; ++C) {
      const int Index = ByteOf[static_cast<size_t>(C)] - It->offset;
      while (Q + 1 < Cl.size() && Cl[Q + 1].Start <= Index) ++Q;
      if (Cl.empty()) continue;
      // The caret x of the cluster's stops lie evenly between its edges.
      int Stops = 0, Before = 0;
      for (int P = CharOf[static_cast<size_t>(It->offset + Cl[Q].Start)]; P < CharOf[static_cast<size_t>(It->offset + EndOf(Q))]; ++P)
        if (A[P].is_cursor_position) {
          if (P < C) ++Before;
          ++Stops;
        }
      const auto At = [&](int Off) {
        return RunX + (Stops ? ((Stops - Off) * Cl[Q].StartX + Off * Cl[Q].EndX) / Stops : Cl[Q].StartX);
      };
      Lead[static_cast<size_t>(C)] = At(Before);
      Trail[static_cast<size_t>(C)] = At(Before + 1);
    }
    RunX += W;
  }
  const bool LineRtl = pango_layout_line_get_resolved_direction(Line) == PANGO_DIRECTION_RTL;
  const int LineLevel = LineRtl ? 1 : 0;
  PangoRectangle Log;
  pango_layout_line_get_extents(Line, nullptr, &Log);
  std::vector<int> X(static_cast<size_t>(Chars) + 1, 0);
  for (int P = 0; P <= Chars; ++P) {
    const size_t U = static_cast<size_t>(P);
    // The trailing edge of the character before, where it runs the line's way at no deeper a
    // level than the one after (or the one after runs the other way), else the leading edge of
    // the one after.
    const int L1 = P == 0 ? LineLevel : Level[U - 1], L2 = P == Chars ? LineLevel : Level[U];
    const int X1 = P == 0 ? (LineRtl ? Log.width : 0) : Trail[U - 1];
    const int X2 = P == Chars ? (LineRtl ? 0 : Log.width) : Lead[U];
    X[U] = L1 % 2 == LineLevel && (L1 <= L2 || L2 % 2 != LineLevel) ? X1 : X2;
  }
  PangoRectangle Strong;
  pango_layout_get_cursor_pos(L, 0, &Strong, nullptr);
  const int Shift = Strong.x - X[0];
  for (int P = 0; P <= Chars; ++P) {
    const size_t U = static_cast<size_t>(P);
    if (!A[P].is_cursor_position) continue;
    const bool Plain = (P == 0 || (Lone[U - 1] && A[P - 1].is_cursor_position)) &&
                       (P == Chars || (Lone[U] && (P + 1 == Chars || A[P + 1].is_cursor_position)));
    if (Plain) {
      X[U] += Shift;
    } else {
      pango_layout_get_cursor_pos(L, ByteOf[U], &Strong, nullptr);
      X[U] = Strong.x;
    }
  }
  return X;
}
}  // namespace

int64_t TEditLineLayout::CaretX(int Ch) {
  if (Pieces_.empty()) return 0;
  TPiece& P = Pieces_[PieceAt(Ch)];
  Lay(P);
  PangoRectangle Strong;
  pango_layout_get_cursor_pos(P.Layout, IndexIn(P.Layout, std::clamp(Ch - P.Char, 0, P.Chars)), &Strong, nullptr);
  return Left(P) + Strong.x - P.Indent;
}

int TEditLineLayout::HitTest(int64_t X) {
  if (Pieces_.empty()) return 0;
  // The pieces lie in their order from the line's start: from the right in right-to-left lines.
  const int64_t Along = Rtl_ ? Width() - X : X;
  auto It = std::partition_point(Pieces_.begin(), Pieces_.end(), [&](const TPiece& P) { return P.X + P.W <= Along; });
  if (It == Pieces_.end()) --It;
  TPiece& P = *It;
  Lay(P);
  int Index = 0, Trailing = 0;
  const int64_t In = std::clamp<int64_t>(X - Left(P) + P.Indent, INT_MIN / 2, INT_MAX / 2);
  pango_layout_xy_to_index(P.Layout, static_cast<int>(In), 0, &Index, &Trailing);
  return P.Char + CharIn(P.Layout, Index) + Trailing;
}

int TEditLineLayout::NextStop(int Ch) {
  const int N = Length();
  if (Ch >= N) return N;
  TPiece& P = Pieces_[PieceAt(Ch)];
  Lay(P);
  int Count = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(P.Layout, &Count);
  int In = Ch - P.Char + 1;
  while (In < P.Chars && !A[In].is_cursor_position) ++In;
  return P.Char + std::min(In, P.Chars);
}

int TEditLineLayout::PrevStop(int Ch) {
  if (Ch <= 0 || Pieces_.empty()) return 0;
  TPiece& P = Pieces_[PieceAt(Ch - 1)];
  Lay(P);
  int Count = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(P.Layout, &Count);
  int In = Ch - P.Char - 1;
  while (In > 0 && !A[In].is_cursor_position) --In;
  return P.Char + std::max(In, 0);
}

bool TEditLineLayout::BackspaceDeletesCharacter(int Ch) {
  if (Ch <= 0 || Pieces_.empty()) return false;
  TPiece& P = Pieces_[PieceAt(Ch - 1)];
  Lay(P);
  int Count = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(P.Layout, &Count);
  const int In = Ch - P.Char;
  return In < Count && A[In].backspace_deletes_character;
}

int TEditLineLayout::MoveVisually(int Ch, bool Right) {
  if (Pieces_.empty()) return Right ? 1 : -1;
  // Pieces meet where both sides run the line's way, so the step crosses a seam into the piece
  // before or after in the line's order: a step toward the line's start from a seam is taken in
  // the piece before it.
  const bool Back = Right == Rtl_;
  size_t I = PieceAt(Ch);
  if (Back && I > 0 && Ch == Pieces_[I].Char) --I;
  TPiece& P = Pieces_[I];
  Lay(P);
  int Index = 0, Trailing = 0;
  StepVisually(P.Layout, std::clamp(Ch - P.Char, 0, P.Chars), Right ? 1 : -1, Index, Trailing);
  if (Index < 0) return I == 0 ? -1 : P.Char;
  if (Index == G_MAXINT) return I + 1 == Pieces_.size() ? Length() + 1 : P.Char + P.Chars;
  const char* S = pango_layout_get_text(P.Layout);
  const char* At = S + Index;
  while (Trailing-- > 0) At = g_utf8_next_char(At);
  return P.Char + static_cast<int>(g_utf8_pointer_to_offset(S, At));
}

// Pango's visual step, over the layout's caret stops put once in the order they are drawn: its
// own step lays them out and sorts them again for every key.
void TEditLineLayout::StepVisually(void* Layout, int In, int Way, int& Index, int& Trailing) {
  auto* L = static_cast<PangoLayout*>(Layout);
  if (StepsOf_ != Layout) {
    if (StepsOf_) g_object_unref(StepsOf_);
    // Held while kept, so that no other layout takes its address.
    StepsOf_ = g_object_ref(L);
    StrongX_ = StrongCarets(L);
    Steps_.clear();
    int N = 0;
    const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(L, &N);
    const char* T = pango_layout_get_text(L);
    const char* P = T;
    for (int C = 0; C < N; ++C, P = g_utf8_next_char(P))
      if (A[C].is_cursor_position) Steps_.push_back({StrongX_[static_cast<size_t>(C)], static_cast<int>(P - T)});
    std::stable_sort(Steps_.begin(), Steps_.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    QUENLOW_CHECK(*this);
  }
  PangoLayoutLine* Line = pango_layout_get_line_readonly(L, 0);
  const int Len = Line->length;
  const int Old = IndexIn(L, In);
  Trailing = 0;
  int N = 0;
  const PangoLogAttr* A = pango_layout_get_log_attrs_readonly(L, &N);
  int X = 0;
  if (In < N && A[In].is_cursor_position) {
    X = StrongX_[static_cast<size_t>(In)];
  } else {
    PangoRectangle Strong;
    pango_layout_get_cursor_pos(L, Old, &Strong, nullptr);
    X = Strong.x;
  }
  // Among stops drawn at the same x, a step left leaves from the first, a step right from the
  // last.
  const int Count = static_cast<int>(Steps_.size());
  const auto Lo = std::lower_bound(Steps_.begin(), Steps_.end(), X, [](const auto& S, int V) { return S.first < V; });
  const auto Hi = std::upper_bound(Steps_.begin(), Steps_.end(), X, [](int V, const auto& S) { return V < S.first; });
  int Vis = Lo == Hi ? -1 : static_cast<int>((Way < 0 ? Lo : Hi - 1) - Steps_.begin());
  const bool Ltr = pango_layout_line_get_resolved_direction(Line) != PANGO_DIRECTION_RTL;
  if (Vis == -1 && Old == Len) Vis = Ltr ? Count : 0;
  const bool Back = Ltr ? Way < 0 : Way > 0;
  if (Back && Old == 0) {
    Index = -1;
    return;
  }
  if (!Back && Old == Len) {
    Index = G_MAXINT;
    return;
  }
  const int To = Vis + Way;
  Index = To < 0 || To >= Count ? Len : Steps_[static_cast<size_t>(To)].second;
}

std::vector<std::pair<int64_t, int64_t>> TEditLineLayout::Ranges(int A, int B) {
  std::vector<std::pair<int64_t, int64_t>> R;
  if (Pieces_.empty() || A >= B) return R;
  for (size_t I = PieceAt(A); I < Pieces_.size() && Pieces_[I].Char < B; ++I) {
    TPiece& P = Pieces_[I];
    Lay(P);
    const int From = IndexIn(P.Layout, std::clamp(A - P.Char, 0, P.Chars));
    const int To = IndexIn(P.Layout, std::clamp(B - P.Char, 0, P.Chars));
    if (From >= To) continue;
    int* X = nullptr;
    int N = 0;
    pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(P.Layout, 0), From, To, &X, &N);
    const int64_t At = Left(P) - P.Indent;
    for (int K = 0; K < N; ++K) R.push_back({At + X[2 * K], At + X[2 * K + 1]});
    g_free(X);
    // Pango leaves part of a range's last cluster out where its glyphs lie side by side (marks
    // without a font of their script): at a seam the range goes on, over the whole cluster to the
    // piece's edge, where the line's own level puts it.
    if (B > P.Char + P.Chars) {
      int Count = 0;
      const PangoLogAttr* L = pango_layout_get_log_attrs_readonly(P.Layout, &Count);
      int In = P.Chars - 1;
      while (In > 0 && !L[In].is_cursor_position) --In;
      PangoRectangle Strong;
      pango_layout_get_cursor_pos(P.Layout, IndexIn(P.Layout, std::max(In, A - P.Char)), &Strong, nullptr);
      const int64_t Caret = At + Strong.x;
      R.push_back(Rtl_ ? std::make_pair(Left(P), Caret) : std::make_pair(Caret, Left(P) + P.W));
    }
  }
  return R;
}

void TEditLineLayout::Draw(TCanvas* C, int X, int Y, int FromPx, int ToPx, TColor Color, const TRect* Clip) {
  cairo_t* Cr = C->CairoContext();
  if (!Cr || Pieces_.empty()) return;
  const TPoint O = C->DeviceOffset();
  cairo_save(Cr);
  if (Clip) {
    gfx::RectPath(Cr, *Clip, O);
    cairo_clip(Cr);
  }
  SetCairoColor(Cr, Color);
  const int64_t From = (static_cast<int64_t>(FromPx) - X - 1) * PANGO_SCALE;
  const int64_t To = (static_cast<int64_t>(ToPx) - X + 1) * PANGO_SCALE;
  for (TPiece& P : Pieces_) {
    const int64_t At = Left(P);
    if (At + P.W <= From || At >= To) continue;
    Lay(P);
    cairo_move_to(Cr, gfx::Device(X, O.X) + static_cast<double>(At - P.Indent) / PANGO_SCALE, gfx::Device(Y, O.Y));
    pango_cairo_show_layout(Cr, P.Layout);
  }
  cairo_restore(Cr);
}
