#include "platform/graphics/EditLineLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>

#include "platform/graphics/GraphicsInternal.h"

void* SharedPangoContext();

namespace {

// The bytes a piece holds at most, and at least where it can be cut before an ASCII character
// (never inside a cluster; a blank is best).
constexpr size_t kPieceBytes = 2048;
// Pieces whose layouts are kept at once; the others keep their widths and are laid out again
// when looked at.
constexpr size_t kKeptLayouts = 24;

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
  int64_t X = 0, W = 0;
  PangoLayout* Layout = nullptr;
  uint64_t Used = 0;
};

TEditLineLayout::TEditLineLayout() = default;

TEditLineLayout::~TEditLineLayout() {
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
  }
  Changed_ = false;
  Text_ = ValidBytes(Text.data(), Text.size(), Changed_);
  LayAll();
}

void TEditLineLayout::LayAll() {
  for (TPiece& P : Pieces_)
    if (P.Layout) g_object_unref(P.Layout);
  Pieces_.clear();
  Rtl_ = TextRunsRightToLeft(Text_);
  Split(0, Text_.size(), 0, Pieces_);
  int64_t X = 0;
  for (TPiece& P : Pieces_) {
    P.X = X;
    X += P.W;
  }
}

int64_t TEditLineLayout::Left(const TPiece& P) const { return Rtl_ ? Width() - P.X - P.W : P.X; }

// Cuts bytes [From, To) into pieces, laid out for their widths (the last few layouts kept).
void TEditLineLayout::Split(size_t From, size_t To, int FirstChar, std::vector<TPiece>& Out) {
  int Ch = FirstChar;
  do {
    size_t End = To;
    if (End - From > kPieceBytes) {
      End = From + kPieceBytes;
      size_t Cut = std::string::npos;
      for (size_t I = End; I > From + kPieceBytes / 2; --I) {
        if (Text_[I] == ' ') {
          Cut = I;
          break;
        }
        if (Cut == std::string::npos && static_cast<unsigned char>(Text_[I]) < 0x80) Cut = I;
      }
      if (Cut != std::string::npos) End = Cut;
      while (End < To && (static_cast<unsigned char>(Text_[End]) & 0xC0) == 0x80) ++End;
    }
    TPiece P;
    P.Byte = From;
    P.Bytes = End - From;
    P.Char = Ch;
    P.Chars = CharsIn(Text_.data() + From, End - From);
    Lay(P);
    Out.push_back(P);
    Ch += P.Chars;
    From = End;
  } while (From < To);
}

void TEditLineLayout::Lay(TPiece& P) {
  if (!P.Layout) {
    P.Layout = pango_layout_new(DirectionContext(Rtl_));
    pango_layout_set_auto_dir(P.Layout, FALSE);
    pango_layout_set_font_description(P.Layout, DescOf(Desc_));
    if (Attrs_) pango_layout_set_attributes(P.Layout, static_cast<PangoAttrList*>(Attrs_));
    pango_layout_set_text(P.Layout, Text_.data() + P.Byte, static_cast<int>(P.Bytes));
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

void TEditLineLayout::Replace(size_t From, size_t To, const std::string& S) {
  From = std::min(From, Text_.size());
  To = std::clamp(To, From, Text_.size());
  // The pieces from the one holding From to the one holding To are laid out again.
  auto ByByte = [&](size_t B) {
    const auto It = std::partition_point(Pieces_.begin(), Pieces_.end(), [&](const TPiece& P) { return P.Byte <= B; });
    return It == Pieces_.begin() ? size_t{0} : static_cast<size_t>(It - Pieces_.begin()) - 1;
  };
  const size_t First = Pieces_.empty() ? 0 : ByByte(From == 0 ? 0 : From - 1);
  const size_t Last = Pieces_.empty() ? 0 : ByByte(To);
  const size_t SpanFrom = Pieces_.empty() ? 0 : Pieces_[First].Byte;
  const size_t OldSpanEnd = Pieces_.empty() ? 0 : Pieces_[Last].Byte + Pieces_[Last].Bytes;
  const int FirstChar = Pieces_.empty() ? 0 : Pieces_[First].Char;
  const int OldChars = Pieces_.empty() ? 0 : Pieces_[Last].Char + Pieces_[Last].Chars - FirstChar;
  const int64_t OldW = Pieces_.empty() ? 0 : Pieces_[Last].X + Pieces_[Last].W - Pieces_[First].X;
  const int64_t X0 = Pieces_.empty() ? 0 : Pieces_[First].X;
  for (size_t I = First; I <= Last && I < Pieces_.size(); ++I)
    if (Pieces_[I].Layout) {
      g_object_unref(Pieces_[I].Layout);
      Pieces_[I].Layout = nullptr;
    }
  const std::string Valid = ValidBytes(S.data(), S.size(), Changed_);
  Text_.replace(From, To - From, Valid);
  // A change of the line's direction moves every piece.
  if (TextRunsRightToLeft(Text_) != Rtl_) {
    LayAll();
    return;
  }
  const size_t NewSpanEnd = OldSpanEnd - (To - From) + Valid.size();
  std::vector<TPiece> Laid;
  Split(SpanFrom, NewSpanEnd, FirstChar, Laid);
  int64_t X = X0, NewW = 0;
  int NewChars = 0;
  for (TPiece& P : Laid) {
    P.X = X;
    X += P.W;
    NewW += P.W;
    NewChars += P.Chars;
  }
  const auto B = Pieces_.begin() + static_cast<std::ptrdiff_t>(First);
  const auto E = Pieces_.empty() ? Pieces_.end() : Pieces_.begin() + static_cast<std::ptrdiff_t>(Last + 1);
  const size_t After = First + Laid.size();
  Pieces_.insert(Pieces_.erase(B, E), Laid.begin(), Laid.end());
  for (size_t I = After; I < Pieces_.size(); ++I) {
    TPiece& P = Pieces_[I];
    P.Byte = P.Byte - OldSpanEnd + NewSpanEnd;
    P.Char += NewChars - OldChars;
    P.X += NewW - OldW;
  }
}

int TEditLineLayout::Length() const { return Pieces_.empty() ? 0 : Pieces_.back().Char + Pieces_.back().Chars; }

int64_t TEditLineLayout::Width() const { return Pieces_.empty() ? 0 : Pieces_.back().X + Pieces_.back().W; }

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

}  // namespace

int64_t TEditLineLayout::CaretX(int Ch) {
  if (Pieces_.empty()) return 0;
  TPiece& P = Pieces_[PieceAt(Ch)];
  Lay(P);
  PangoRectangle Strong;
  pango_layout_get_cursor_pos(P.Layout, IndexIn(P.Layout, std::clamp(Ch - P.Char, 0, P.Chars)), &Strong, nullptr);
  return Left(P) + Strong.x;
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
  const int64_t In = std::clamp<int64_t>(X - Left(P), INT_MIN / 2, INT_MAX / 2);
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
  size_t I = PieceAt(Ch);
  // At a piece's start, a move left starts in the piece before.
  if (!Right && I > 0 && Ch == Pieces_[I].Char) --I;
  TPiece& P = Pieces_[I];
  Lay(P);
  int Index = 0, Trailing = 0;
  pango_layout_move_cursor_visually(P.Layout, TRUE, IndexIn(P.Layout, std::clamp(Ch - P.Char, 0, P.Chars)), 0,
                                    Right ? 1 : -1, &Index, &Trailing);
  if (Index < 0) return I == 0 ? -1 : P.Char;
  if (Index == G_MAXINT) return I + 1 == Pieces_.size() ? Length() + 1 : P.Char + P.Chars;
  const char* S = pango_layout_get_text(P.Layout);
  const char* At = S + Index;
  while (Trailing-- > 0) At = g_utf8_next_char(At);
  return P.Char + static_cast<int>(g_utf8_pointer_to_offset(S, At));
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
    for (int K = 0; K < N; ++K) R.push_back({Left(P) + X[2 * K], Left(P) + X[2 * K + 1]});
    g_free(X);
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
    cairo_move_to(Cr, gfx::Device(X, O.X) + static_cast<double>(At) / PANGO_SCALE, gfx::Device(Y, O.Y));
    pango_cairo_show_layout(Cr, P.Layout);
  }
  cairo_restore(Cr);
}
