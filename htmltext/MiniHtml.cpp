// The layout engine: DrawMiniHtml prepares the text and places lines; Line runs over the markup
// of one line twice, once measuring where the line ends and once painting (or hit-testing) it
// at its final place.
#include "htmltext/MiniHtml.h"

#include <glib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cairo.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "htmltext/MiniHtmlGrid.h"
#include "platform/graphics/Themes.h"

namespace {

// Extents and line positions summed over many lines: each line is bounded, their sum is not (a
// huge font on thousands of lines), so sums are taken in 64 bits and saturate at ExtentCeiling,
// far enough from INT_MAX that a line measured or drawn at a saturated top still adds its own
// height (no line is 16 million pixels high). An extent is never negative; a position may be
// (text scrolled up).
constexpr long long ExtentCeiling = INT_MAX - (1LL << 24);
int AddExtent(long long A, long long B) { return static_cast<int>(std::clamp(A + B, 0LL, ExtentCeiling)); }
int AddPosition(long long A, long long B) { return static_cast<int>(std::clamp(A + B, -ExtentCeiling, ExtentCeiling)); }

enum TPassMode { pmMeasuring, pmPainting };

// Characters that preparation or the cutting of runs may act on (a blank only where words wrap);
// any other byte stands for itself in the prepared text, inside a run.
bool PlainByte(char C, bool Wrap) {
  switch (C) {
    case '<': case '>': case '&': case ';': case '#': case '\r': case '\n': return false;
    case ' ': return !Wrap;
    default: return true;
  }
}

// Index of the first byte at or after From that is not plain, or End.
size_t SkipPlain(const char* S, size_t From, size_t End, bool Wrap) {
#if defined(__SSE2__)
  // Without wrapping a blank is looked for as a "<" once more, which changes nothing.
  const __m128i Marks[8] = {_mm_set1_epi8('<'), _mm_set1_epi8('>'), _mm_set1_epi8('&'), _mm_set1_epi8(';'),
                            _mm_set1_epi8('#'), _mm_set1_epi8('\r'), _mm_set1_epi8('\n'),
                            _mm_set1_epi8(Wrap ? ' ' : '<')};
  while (From + 16 <= End) {
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + From));
    __m128i Hit = _mm_cmpeq_epi8(B, Marks[0]);
    for (int K = 1; K < 8; ++K) Hit = _mm_or_si128(Hit, _mm_cmpeq_epi8(B, Marks[K]));
    if (const int Mask = _mm_movemask_epi8(Hit)) return From + size_t(__builtin_ctz(unsigned(Mask)));
    From += 16;
  }
#endif
  while (From < End && PlainByte(S[From], Wrap)) ++From;
  return From;
}

// The text the lines are cut from. Prepared text (entities, "<#", line breaks) is made chunk by
// chunk as the lines reach it, so a long text drawn into a small rectangle costs what shows, not
// what the whole text holds. A chunk ends only where the preparation and the cutting of runs
// cannot see across it: outside every tag, before a "<" that no "<#" takes away, after a CR,
// when words wrap after a blank (a run ends there anyway), or inside a long stretch of plain
// characters, far enough from any "&" or ";" that no entity reaches across. A tag can still
// reach into the next chunk when unescaping a "<#" took its ">" away, and a run into the next
// chunk when a stretch was cut.
class TSource {
 public:
  // A text that is whole already: the markup of one line in the second pass.
  explicit TSource(std::string Whole) : Text(std::move(Whole)) {}
  TSource(const std::string& Raw, const TMiniHtmlVariant& V, bool WrapWords) : raw_(&Raw), v_(&V), wrap_(WrapWords) {}

  std::string Text;  // prepared so far

  // Whether there is text at Pos, preparing more when the prepared part ends before it.
  bool Has(size_t Pos) {
    while (Pos >= Text.size() && Grow()) {
    }
    return Pos < Text.size();
  }
  void Ensure(size_t End) {
    while (End > Text.size() && Grow()) {
    }
  }
  // The rest of the text is dropped: nothing more is prepared.
  void Drop() { next_ = raw_ ? raw_->size() : 0; }

  // Moves Pos, inside a run, to the run's end: the next "<", or past the next blank when words
  // wrap. The rest of the run is not kept in the prepared text; Kept, when given, gets it.
  // Returns whether the run ended with a blank.
  bool SkipRun(size_t& Pos, bool Wrap, std::string* Kept) {
    for (;;) {
      size_t End = Pos;
      while (End < Text.size() && Text[End] != '<' && !(Wrap && Text[End] == ' ')) ++End;
      if (End < Text.size()) {
        const bool Blank = Text[End] == ' ';
        if (Blank) ++End;
        if (Kept) Kept->append(Text, Pos, End - Pos);
        Pos = End;
        return Blank;
      }
      if (Kept) Kept->append(Text, Pos, std::string::npos);
      if (!raw_) {
        Pos = Text.size();
        return false;
      }
      Text.resize(Pos);
      if (next_ >= raw_->size()) return false;
      // A stretch of plain characters is the run's and needs no preparation.
      const size_t Plain = SkipPlain(raw_->data(), next_, raw_->size(), Wrap);
      if (Plain > next_) {
        if (Kept) Kept->append(*raw_, next_, Plain - next_);
        next_ = Plain;
        trailingLt_ = 0;
      }
      Grow();
    }
  }

  // Prepares the next chunk; false when the text is all prepared.
  bool Grow() {
    if (!raw_ || next_ >= raw_->size()) return false;
    const std::string& R = *raw_;
    const size_t From = next_;
    size_t Cut = R.size();
    bool Open = false;  // inside a tag: from a "<" to the first ">" after it
    size_t PlainBefore = 0;  // plain characters right before I
    for (size_t I = From; I < R.size(); ++I) {
      if (I >= From + ChunkSize && !Open &&
          ((R[I] == '<' && (I + 1 >= R.size() || (R[I + 1] != '#' && R[I + 1] != '<'))) || R[I - 1] == '\r' ||
           (wrap_ && R[I - 1] == ' ') || (PlainBefore >= Margin && InsidePlain(R, I)))) {
        Cut = I;
        break;
      }
      if (R[I] == '<') Open = true;
      else if (R[I] == '>') Open = false;
      PlainBefore = PlainByte(R[I], wrap_) ? PlainBefore + 1 : 0;
    }
    std::string Piece = R.substr(From, Cut - From);
    next_ = Cut;
    if (Piece.find('&') != std::string::npos) Piece = MiniHtmlReplaceEntities(Piece, v_->SingleAmpersand);
    if (v_->UnescapeEveryHash) {
      // Every "<#", one character at a time: its ">" may come in a later chunk.
      for (char C : Piece) {
        if (C == '\r' || C == '\n') {
          // Line breaks are converted after the unescaping, for which they are characters.
          trailingLt_ = 0;
          if (C == '\r') Text += "<BR>";
          continue;
        }
        MiniHtmlUnescapeHashStep(C, Text, pending_, trailingLt_);
      }
      return true;
    }
    // Only the text's first "<#" is unescaped; its ">" is in the same chunk, since no chunk ends
    // inside a tag.
    if (!hashDone_ && Piece.find("<#") != std::string::npos) {
      Piece = MiniHtmlUnescapeHash(Piece, false);
      hashDone_ = true;
    }
    Text += MiniHtmlLineBreaksToBr(Piece, true);
    return true;
  }

 private:
  static constexpr size_t ChunkSize = 2048;
  // No entity reaches over more characters than this from its "&" or a ";" before it.
  static constexpr size_t Margin = 8;

  // Whether a cut at I leaves Margin plain characters on either side, and no UTF-8 sequence cut.
  bool InsidePlain(const std::string& R, size_t I) const {
    if (I + Margin > R.size() || (static_cast<unsigned char>(R[I]) & 0xC0) == 0x80) return false;
    for (size_t K = I; K < I + Margin; ++K)
      if (!PlainByte(R[K], wrap_)) return false;
    return true;
  }

  const std::string* raw_ = nullptr;
  const TMiniHtmlVariant* v_ = nullptr;
  bool wrap_ = false;
  size_t next_ = 0;
  bool hashDone_ = false;
  // The every-"<#" form: ">"s still to be taken away, and "<"s that end the text so far.
  size_t pending_ = 0, trailingLt_ = 0;
};

class TEngine {
 public:
  TEngine(const TMiniHtmlParams& P, const TMiniHtmlVariant& V, TMiniHtmlOutput& O) : p_(P), v_(V), o_(O) {}
  bool Run();

 private:
  // Per-pass state that a line changes.
  std::string Line(TPassMode Mode, bool FirstPass, TSource& Src, size_t& Pos, TRect R);
  void ApplyTag(const TMiniHtmlTag& T, const std::string& Tag, TPassMode Mode, bool FirstPass);
  void OpenAnchor(const std::string& Tag, TPassMode Mode);
  void CloseAnchor(TPassMode Mode);
  void Image(const std::string& Tag, TPassMode Mode);
  void Body(const std::string& Tag);
  void Paragraph(const std::string& Tag, TPassMode Mode);
  void ListItem(TPassMode Mode);
  void Control(const std::string& Tag, TPassMode Mode);
  void DrawControl(const std::string& Type, const std::string& Value, int X, int W, int& H);
  bool ResolvePicture(std::string Src, TPassMode Mode, THTMLPicture*& Pic, TSize& Size, bool Draw, bool RightAlign);
  // Characters of a run that can show on the line at most.
  size_t ShownLimit();
  // Bytes of the run of Len bytes at Pos that can show on the line (all of them when few).
  size_t ShownPart(const std::string& Text, size_t Pos, size_t Len, size_t Limit);
  void DrawRun(const std::string& Run, TRect R);
  void Zigzag(int X, int Right, int Bottom);
  TColor BrushOrNone() { auto* b = Canvas()->GetBrush(); return b->GetStyle() == bsClear ? clNone : b->GetColor(); }
  void RestoreBrush(TColor C) {
    if (C == clNone) Canvas()->GetBrush()->SetStyle(bsClear);
    else Canvas()->GetBrush()->SetColor(C);
  }
  TCanvas* Canvas() { return p_.Canvas; }
  int Gh() { return Canvas()->TextHeight("gh"); }
  // Whether "&" marks a prefix depends on a " & " anywhere in the text; only a run holding an "&"
  // is drawn differently, so the text is searched once the first such run comes.
  Cardinal RunFlags(const std::string& Run) {
    if (!prefixKnown_ && Run.find('&') != std::string::npos) {
      prefixKnown_ = true;
      if (p_.Html.find(" & ") != std::string::npos) flags_ |= DT_NOPREFIX;
    }
    return flags_;
  }
  Cardinal DrawFlags(const std::string& Run) {
    Cardinal F = RunFlags(Run);
    return v_.LeadingWhenDrawing ? F : (F & ~DT_EXTERNALLEADING);
  }
  // Sizes written in the text, kept where positions added to them cannot overflow.
  static int BoundedSize(int v) { return std::max(0, std::min(v, 32767)); }
  // Positions written in the text (<OFS> is a canvas coordinate, an indent may pull a line
  // left): the same bound either way.
  static int BoundedOffset(int v) { return std::max(-32767, std::min(v, 32767)); }
  int ToDeviceX(int v) { return int(std::lround(double(v) * GetDeviceCaps(Canvas(), LOGPIXELSX) / 96.0)); }
  int ToDeviceY(int v) { return int(std::lround(double(v) * GetDeviceCaps(Canvas(), LOGPIXELSY) / 96.0)); }

  const TMiniHtmlParams& p_;
  const TMiniHtmlVariant& v_;
  TMiniHtmlOutput& o_;

  std::unique_ptr<TFont> startFont_, font1_, font2_;
  TColor startBrush_ = clNone;
  Cardinal flags_ = 0;
  bool prefixKnown_ = false;
  int gh0_ = 0;

  // Line state.
  TRect line_;       // the rectangle of the pass
  int penX_ = 0;
  int w_ = 0;        // width so far
  int h_ = 0;        // line height
  int subExtra_ = 0, supExtra_ = 0, raise_ = 0;
  int align_ = 0, indent_ = 0;
  int offset_ = 0, startOffset_ = 0;
  bool lineFull_ = false, lineEnded_ = false, hasItem_ = false;
  bool overText_ = false, overPic_ = false;
  std::string lineText_;  // plain text of the runs taken on this line

  // Anchors.
  bool inAnchor_ = false;
  std::string anchorValue_;
  int counter_ = 0;
  int prLeft_ = 0, prTop_ = 0;
  int lineSerial_ = 0, prSerial_ = -1;
  bool anchorHit_ = false;
  int focusLeft_ = 0;
  bool focusOpen_ = false;

  int imageCounter_ = 0, imageUnderPoint_ = -1, listLevel_ = 0;
  bool shadow_ = false, hidden_ = false, errorLine_ = false, sub_ = false, sup_ = false, paraBg_ = false;
  TColor fontBgSaved_ = clNone, paraSaved_ = clNone, hiText_ = clNone, hiBrush_ = clNone;
  bool hiSaved_ = false;
  TColor hoverBrush_ = clNone, hoverText_ = clNone;
  // The font orientation that </ROT> restores, one per pass: the measuring pass of the next
  // line must not use up what the painting pass of this line kept.
  struct TKept {
    int Orientation = 0;
    bool Has = false;
  };
  TKept kept_[2];
  int pass_ = 0;  // 0 measuring a line, 1 placing it

  // The grid's form: whether this pass hit-tests, the ID to locate, and the last box size of a
  // picture or control (a control whose WIDTH is not a number keeps it).
  bool hitTest_ = false;
  std::string locateId_;
  int boxW_ = 0, boxH_ = 0;
};

// A line of the measuring pass must take something of the text; the guard keeps malformed text
// from looping.
bool TEngine::Run() {
  TCanvas* c = Canvas();
  startFont_ = std::make_unique<TFont>();
  startFont_->Assign(c->GetFont());
  font1_ = std::make_unique<TFont>();
  font1_->Assign(c->GetFont());
  font2_ = std::make_unique<TFont>();
  font2_->Assign(c->GetFont());
  startBrush_ = c->GetBrush()->GetColor();
  TBrushStyle startStyle = c->GetBrush()->GetStyle();
  TColor startPen = c->GetPen()->GetColor();
  int startPenWidth = c->GetPen()->GetWidth();
  c->GetBrush()->SetStyle(bsClear);
  SetBkMode(c, TRANSPARENT);

  o_.ExtentX = o_.ExtentY = o_.LinkCount = 0;
  o_.PointedLink = -1;
  o_.PlainText.clear();
  o_.FocusedLink.clear();
  if (v_.ControlTag) {
    o_.LinkTitle.clear();
    o_.ControlRect = TRect{0, 0, 0, 0};
    o_.ControlValue.clear();
    o_.ControlType.clear();
    if (p_.NoPaint) locateId_ = o_.ControlID;
    else o_.ControlID.clear();
  }

  flags_ = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;
  if (v_.AlwaysNoPrefix) {
    flags_ |= DT_NOPREFIX;
    prefixKnown_ = true;
  }
  if (!p_.WrapWords) flags_ |= DT_END_ELLIPSIS;

  TSource rest(p_.Html, v_, p_.WrapWords);

  TRect lineRect = p_.Bounds;
  lineRect.Left += 1;
  gh0_ = Gh();
  bool result = false;
  int counter1 = 0, counter2 = 0, level2 = 0;

  size_t pos = 0;
  while (rest.Has(pos)) {
    c->GetFont()->Assign(font1_.get());
    sub_ = sup_ = false;
    subExtra_ = supExtra_ = raise_ = 0;
    h_ = Gh();
    // The "gh" height of this line's font: a font carried over from the line before counts,
    // for the band over the text and for the cut-off below.
    const int lineGh = h_;
    bool savedInAnchor = inAnchor_;
    std::string savedAnchor = anchorValue_;
    int savedImages = imageCounter_;
    bool sShadow = shadow_, sHidden = hidden_, sSub = sub_, sSup = sup_;
    ++lineSerial_;

    counter_ = counter1;
    size_t before = pos;
    std::string markup = Line(pmMeasuring, true, rest, pos, lineRect);
    counter1 = counter_;
    if (markup.empty() && pos == before) ++pos;  // a line always takes something; never loop

    inAnchor_ = savedInAnchor;
    anchorValue_ = savedAnchor;
    font1_->Assign(c->GetFont());
    int lineWidth = w_;
    h_ += p_.LineGap;
    int lineHeight = h_;

    TRect placed = lineRect;
    if (align_ == 1) {
      if (p_.Bounds.Right - lineWidth > lineRect.Left) placed.Left = p_.Bounds.Right - lineWidth;
    } else if (align_ == 2) {
      int remain = lineRect.Width() - lineWidth;
      if (remain > 0) placed.Left = lineRect.Left + remain / 2;
    }
    placed.Left += indent_;
    placed.Bottom = AddPosition(placed.Top, static_cast<long long>(lineHeight) + subExtra_ + supExtra_);

    if (!p_.MeasureOnly) {
      c->GetFont()->Assign(font2_.get());
      counter_ = counter2;
      listLevel_ = level2;
      imageCounter_ = savedImages;
      shadow_ = sShadow;
      hidden_ = sHidden;
      sub_ = sSub;
      sup_ = sSup;
      int keepSub = subExtra_, keepSup = supExtra_, keepRaise = raise_;
      size_t mpos = 0;
      TSource lineMarkup(std::move(markup));
      Line(p_.NoPaint ? pmMeasuring : pmPainting, false, lineMarkup, mpos, placed);
      subExtra_ = keepSub;
      supExtra_ = keepSup;
      raise_ = keepRaise;
      h_ = lineHeight;
      counter2 = counter_;
      level2 = listLevel_;
      int textBottom = placed.Bottom - raise_;
      if ((overText_ && p_.PointY > textBottom - lineGh && p_.PointY < textBottom) || overPic_) result = true;
      startOffset_ = offset_;
      font2_->Assign(c->GetFont());
    } else {
      level2 = listLevel_;
    }
    const long long step = static_cast<long long>(lineHeight) + subExtra_ + supExtra_;
    lineRect.Top = AddPosition(lineRect.Top, step);
    o_.ExtentY = AddExtent(o_.ExtentY, step);
    if (!p_.MeasureOnly && static_cast<long long>(lineRect.Top) + lineGh > p_.Bounds.Bottom) {
      rest.Drop();
      pos = rest.Text.size();
    }
  }
  o_.LinkCount = std::max(counter1, counter2);
  if (o_.ExtentY == 0) o_.ExtentY = gh0_;
  if (v_.ExtentPadding) o_.ExtentY = AddExtent(o_.ExtentY, 2);

  for (TKept& k : kept_)
    if (k.Has) MiniHtmlRestoreFont(c, k.Orientation, k.Has);
  c->GetBrush()->SetColor(startBrush_);
  if (startStyle == bsClear) c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->Assign(startFont_.get());
  if (v_.RestorePen) {
    c->GetPen()->SetColor(startPen);
    c->GetPen()->SetWidth(startPenWidth);
  }
  return result;
}

std::string TEngine::Line(TPassMode Mode, bool FirstPass, TSource& Src, size_t& Pos, TRect R) {
  TCanvas* c = Canvas();
  // Grows as the source prepares more; a run reaching its end reaches a run's end anyway.
  const std::string& Text = Src.Text;
  bool painting = Mode == pmPainting;
  // Hit tests use the place where the line is finally drawn; the first pass tests only when
  // no second pass will place the line.
  bool hitTest = FirstPass ? p_.MeasureOnly : true;
  hitTest_ = hitTest;
  pass_ = FirstPass ? 0 : 1;
  R.Bottom -= subExtra_;
  line_ = R;
  w_ = 0;
  lineFull_ = lineEnded_ = hasItem_ = false;
  overText_ = overPic_ = false;
  lineText_.clear();
  penX_ = R.Left + (painting ? startOffset_ : 0);
  int trailingBlank = 0;
  std::string markup;

  if (painting && paraBg_) {
    c->GetPen()->SetColor(c->GetBrush()->GetColor());
    c->Rectangle(p_.Bounds.Left, R.Top, p_.Bounds.Right, R.Top + h_);
  }

  while (!lineEnded_ && !lineFull_ && Src.Has(Pos)) {
    // Cut the next run: up to the next tag, or after the first blank when wrapping. Of a run
    // longer than the line can show, only the part that can show is looked at, measured and
    // drawn (it overflows the line all the same); the rest is passed over when the run is taken,
    // into the plain text when that is wanted.
    const size_t limit = ShownLimit();
    const size_t cap = (limit + 1) * 11;
    size_t end = Pos;
    bool longRun = false;
    for (bool ended = false; !ended;) {
      while (end < Text.size() && Text[end] != '<') {
        if (end - Pos >= cap) {
          longRun = true;
          break;
        }
        if (Text[end++] == ' ' && p_.WrapWords) {
          ended = true;
          break;
        }
      }
      ended = ended || longRun || end < Text.size() || !Src.Grow();
    }
    end -= Pos;
    if (end > 0) {
      const size_t shown = ShownPart(Text, Pos, end, limit);
      const bool cut = longRun || shown < end;
      std::string original = Text.substr(Pos, shown);
      std::string run = MiniHtmlReplaceRunEntities(original);
      // Takes the whole run off the text; returns whether it ended with a blank.
      auto consume = [&] {
        const bool plain = FirstPass && p_.PlainTextWanted;
        if (!longRun) {
          if (plain) o_.PlainText += cut ? MiniHtmlReplaceRunEntities(Text.substr(Pos, end)) : run;
          const bool blank = Text[Pos + end - 1] == ' ';
          Pos += end;
          return blank;
        }
        std::string whole;
        const bool blank = Src.SkipRun(Pos, p_.WrapWords, plain ? &whole : nullptr);
        if (plain) o_.PlainText += MiniHtmlReplaceRunEntities(whole);
        return blank;
      };
      int th = c->TextHeight(run);
      if (sub_) subExtra_ = std::max(subExtra_, int(unsigned(th) / 4));
      if (sup_) supExtra_ = std::max(supExtra_, int(unsigned(th) / 4));
      h_ = std::max(h_, th);
      if (hidden_) {
        consume();
        continue;
      }
      int before = w_;
      int rw = 0;
      if (!painting) {
        TRect m = line_;
        DrawTextEx(c, run, -1, &m, RunFlags(run) | DT_CALCRECT, nullptr);
        rw = m.Width();
      } else {
        TRect t{penX_, line_.Top, line_.Right, line_.Bottom};
        if (sup_) t.Bottom -= supExtra_;
        if (sub_) t.Bottom += subExtra_;
        t.Bottom -= raise_;
        if (t.Right > t.Left) {
          if (shadow_) {
            TColor keep = c->GetFont()->GetColor();
            TRect s = t;
            s.Left += p_.ShadowOffset;
            s.Right += p_.ShadowOffset;
            s.Top += p_.ShadowOffset;
            s.Bottom += p_.ShadowOffset;
            c->GetFont()->SetColor(p_.ShadowColor);
            DrawRun(run, s);
            c->GetFont()->SetColor(keep);
          }
          DrawRun(run, t);
          TRect m = t;
          DrawTextEx(c, run, -1, &m, DrawFlags(run) | DT_CALCRECT, nullptr);
          rw = std::min(m.Width(), t.Width());
        }
        if (inAnchor_ && counter_ - 1 == p_.FocusIndex) o_.FocusedLink = anchorValue_;
        if (errorLine_) Zigzag(penX_, penX_ + rw, line_.Bottom);
        penX_ += rw;
      }
      w_ += rw;
      if (hitTest && inAnchor_) {
        int rx = p_.PointX - line_.Left;
        if (rx >= before && rx <= w_) {
          overText_ = true;
          if (p_.PointY > line_.Top) {
            o_.LinkUnderPoint = anchorValue_;
            anchorHit_ = true;
          }
        }
      }
      // Fitting, decided by the measuring pass; the second pass takes the line it was given.
      bool taken = true;
      bool truncate = false;
      if (FirstPass) {
        int avail = line_.Width() - startOffset_;
        // A run wider than the whole line is taken when it starts the line, so a long word
        // stands on its own line instead of running past the edge after other text.
        bool fits = w_ < avail || (rw >= avail && before == 0);
        bool glued = !lineText_.empty() && lineText_.back() != ' ';
        taken = fits || glued || !p_.WrapWords;
        // The grid's cells without wrapping: a run that does not fit after other text is the
        // last one of the text.
        if (v_.NoWrapTruncation && !p_.WrapWords && !fits && !lineText_.empty()) truncate = true;
      } else if (v_.NoWrapTruncation && !p_.WrapWords && !painting) {
        int avail = line_.Width();
        bool fits = w_ < avail || (rw >= avail && before == 0);
        if (!fits && !lineText_.empty()) truncate = true;
      }
      if (taken) {
        markup += original;
        lineText_ += run;
        // A cut run keeps its last blank for the fitting of the runs after it.
        if (consume() && cut) lineText_ += ' ';
        trailingBlank =
            (!cut && !run.empty() && run.back() == ' ' && run.size() == original.size()) ? c->TextWidth(" ") : 0;
        if (truncate) {
          if (FirstPass) {
            Src.Drop();
            Pos = Text.size();
          } else {
            lineEnded_ = true;
          }
          break;
        }
      } else {
        lineEnded_ = true;
        w_ -= rw;
        break;
      }
    }
    if (lineEnded_ || !Src.Has(Pos) || Text[Pos] != '<') continue;
    // A tag: its ">" is in the prepared text, if the text has one at all.
    Src.Ensure(Pos + 8);
    if (Text.size() - Pos <= 2) {
      Src.Drop();
      Pos = Text.size();
      break;
    }
    size_t gt = Text.find('>', Pos);
    for (size_t seen = Text.size(); gt == std::string::npos && Src.Grow(); seen = Text.size()) gt = Text.find('>', seen);
    if (gt == std::string::npos) {
      // A tag without ">" ends the text.
      Src.Drop();
      Pos = Text.size();
      break;
    }
    std::string tag = Text.substr(Pos, gt + 1 - Pos);
    TMiniHtmlTag t = MiniHtmlReadTag(Text.substr(Pos, 8), v_);
    ApplyTag(t, tag, Mode, FirstPass);
    if (lineFull_) break;
    markup += tag;
    Pos += tag.size();
  }

  w_ -= trailingBlank;
  if (w_ > o_.ExtentX) o_.ExtentX = AddExtent(w_, v_.ExtentPadding ? 2 : 0);
  if (painting && focusOpen_ && inAnchor_ && counter_ - 1 == p_.FocusIndex) {
    TRect f{focusLeft_, line_.Bottom - raise_ - Gh(), penX_, line_.Bottom - raise_};
    f.Left -= 1;
    f.Right += 1;
    c->DrawFocusRect(f);
    focusLeft_ = line_.Left + 1;
  }
  return markup;
}

size_t TEngine::ShownLimit() {
  // As the plain text does: no character counts narrower than a fifth of the average.
  const int room = std::max({line_.Width(), line_.Right - penX_, 0});
  TTextMetric tm;
  GetTextMetrics(Canvas(), tm);
  return size_t(room) * 5 / size_t(std::max(1, tm.tmAveCharWidth)) + 2;
}

size_t TEngine::ShownPart(const std::string& Text, size_t Pos, size_t Len, size_t limit) {
  // Zero-width characters count not at all; an entity or a prefixed character may take more
  // bytes for one that shows.
  if (Len <= limit) return Len;
  size_t counted = 0, i = Pos;
  const size_t end = Pos + Len;
  while (i < end && counted < limit) {
    const unsigned char b = static_cast<unsigned char>(Text[i]);
    if (b == '&') {
      // An entity shows as one character; a "&" prefix takes one byte more for it.
      const void* semi = std::memchr(Text.data() + i, ';', std::min<size_t>(11, end - i));
      i = semi ? size_t(static_cast<const char*>(semi) - Text.data()) + 1 : std::min(end, i + 2);
      ++counted;
      continue;
    }
    if (b < 0x80) {
      ++i;
      ++counted;
      continue;
    }
    const gunichar ch = g_utf8_get_char_validated(Text.data() + i, gssize(end - i));
    size_t n = size_t(Utf8SequenceLength(b));
    i = std::min(end, i + std::max<size_t>(1, n));
    if (ch == gunichar(-1) || ch == gunichar(-2) || !g_unichar_iszerowidth(ch)) ++counted;
  }
  return i - Pos;
}

void TEngine::DrawRun(const std::string& Run, TRect R) {
  DrawTextEx(Canvas(), Run, -1, &R, DrawFlags(Run), nullptr);
}

void TEngine::Zigzag(int X, int Right, int Bottom) {
  TCanvas* c = Canvas();
  TColor keep = c->GetPen()->GetColor();
  int keepWidth = c->GetPen()->GetWidth();
  c->GetPen()->SetColor(clRed);
  c->GetPen()->SetWidth(1);
  int x0 = (X / 2) * 2;
  int phase = (x0 % 4 == 0) ? 2 : 0;
  c->MoveTo(x0, Bottom + phase - 1);
  while (x0 < Right) {
    phase = phase == 2 ? 0 : 2;
    c->LineTo(x0 + 2, Bottom + phase - 1);
    x0 += 2;
  }
  c->GetPen()->SetColor(keep);
  c->GetPen()->SetWidth(keepWidth);
}

void TEngine::ApplyTag(const TMiniHtmlTag& T, const std::string& Tag, TPassMode Mode, bool FirstPass) {
  TCanvas* c = Canvas();
  TFont* f = c->GetFont();
  bool painting = Mode == pmPainting;
  auto style = [&](TFontStyle s, bool on) {
    TFontStyles st = f->GetStyle();
    if (on) st.Include(s);
    else st.Exclude(s);
    f->SetStyle(st);
  };
  if (T.Closing) {
    switch (T.Kind) {
      case mtAnchor: CloseAnchor(Mode); break;
      case mtBold: style(fsBold, false); break;
      case mtBlink: f->SetColor(startFont_->GetColor()); break;
      case mtErrorLine: errorLine_ = false; break;
      case mtFont:
        f->SetName(startFont_->GetName());
        f->SetHeight(startFont_->GetHeight());
        if (!(Mode == pmMeasuring) && !p_.InSelection) {
          f->SetColor(startFont_->GetColor());
          RestoreBrush(fontBgSaved_);
        }
        break;
      case mtHighlight:
        // Only a highlight that was switched on is switched off.
        if (painting && hiSaved_) {
          f->SetColor(hiText_);
          RestoreBrush(hiBrush_);
          hiSaved_ = false;
        }
        break;
      case mtItalic: style(fsItalic, false); break;
      case mtListItem: lineEnded_ = true; break;
      case mtOffset: offset_ = 0; break;
      case mtParagraph:
        lineEnded_ = true;
        if (painting) {
          paraBg_ = false;
          RestoreBrush(paraSaved_);
        }
        break;
      case mtRotate: MiniHtmlRestoreFont(c, kept_[pass_].Orientation, kept_[pass_].Has); break;
      case mtSub: sub_ = sup_ = false; break;
      case mtShadow: shadow_ = false; break;
      case mtStrike: style(fsStrikeOut, false); break;
      case mtUnderline: style(fsUnderline, false); break;
      case mtList:
        // Only goes up a level: the text after a list goes on on the same line.
        if (listLevel_ > 0) --listLevel_;
        else style(fsUnderline, false);
        break;
      case mtHidden: hidden_ = false; break;
      default: break;
    }
    return;
  }
  switch (T.Kind) {
    case mtAnchor: OpenAnchor(Tag, Mode); break;
    case mtBold: style(fsBold, true); break;
    case mtBlink:
      if (!p_.BlinkVisible) f->SetColor(startBrush_);
      break;
    case mtBody:
      if (painting && (v_.ReducedBody || !p_.InSelection)) Body(Tag);
      break;
    case mtBreak:
      lineEnded_ = true;
      if (FirstPass && p_.PlainTextWanted) o_.PlainText += "\r";
      break;
    case mtErrorLine: errorLine_ = true; break;
    case mtFont: {
      std::string a = UpperCase(Tag.size() > 5 ? Tag.substr(5) : std::string());
      std::string face = MiniHtmlAttr(a, a, "FACE");
      if (!face.empty()) f->SetName(face);
      std::string color = MiniHtmlAttr(a, a, " COLOR");
      if (!color.empty() && !p_.InSelection) f->SetColor(MiniHtmlColorValue(color));
      std::string bg = MiniHtmlAttr(a, a, "BGCOLOR");
      if (!bg.empty() && painting && !p_.InSelection) {
        fontBgSaved_ = BrushOrNone();
        c->GetBrush()->SetColor(MiniHtmlColorValue(bg));
      }
      if (MiniHtmlHasAttr(a, "SIZE")) f->SetSize(MiniHtmlFontSize(MiniHtmlSizeAttr(a)));
      break;
    }
    case mtHighlight:
      if (painting) {
        hiText_ = f->GetColor();
        hiBrush_ = BrushOrNone();
        hiSaved_ = true;
        c->GetBrush()->SetColor(clHighlight);
        f->SetColor(clHighlightText);
      }
      break;
    case mtRule:
      lineEnded_ = true;
      if (painting) {
        TColor keep = c->GetPen()->GetColor();
        c->GetPen()->SetColor(clBlack);
        c->MoveTo(line_.Left, line_.Bottom + 1);
        c->LineTo(line_.Right, line_.Bottom + 1);
        c->GetPen()->SetColor(keep);
      }
      break;
    case mtItalic: style(fsItalic, true); break;
    case mtIndent: {
      std::string x = MiniHtmlAttrNoCase(Tag, "x");
      if (MiniHtmlIsInt(x)) {
        int v = BoundedSize(MiniHtmlToInt(x));
        if (w_ < v) {
          penX_ = p_.Bounds.Left + v;
          w_ = v;
        }
      }
      break;
    }
    case mtImage: Image(Tag, Mode); break;
    case mtListItem: ListItem(Mode); break;
    case mtOffset: {
      int x = BoundedOffset(MiniHtmlToInt(MiniHtmlAttrNoCase(Tag, "x")));
      penX_ = x;
      w_ = x;
      offset_ = x;
      break;
    }
    case mtParagraph: Paragraph(Tag, Mode); break;
    case mtRotate:
      MiniHtmlSelectRotatedFont(c, MiniHtmlToInt(MiniHtmlAttrNoCase(Tag, "a")), kept_[pass_].Orientation,
                                kept_[pass_].Has);
      break;
    case mtStrike: style(fsStrikeOut, true); break;
    case mtShadow: shadow_ = true; break;
    case mtSub: sub_ = true; break;
    case mtSup: sup_ = true; break;
    case mtUnderline: style(fsUnderline, true); break;
    case mtList:
      if (listLevel_ < INT_MAX) ++listLevel_;
      lineEnded_ = true;
      break;
    case mtHidden: hidden_ = true; break;
    case mtControl: Control(Tag, Mode); break;
    default: break;
  }
}

void TEngine::OpenAnchor(const std::string& Tag, TPassMode Mode) {
  TCanvas* c = Canvas();
  TFont* f = c->GetFont();
  bool painting = Mode == pmPainting;
  if (painting && counter_ == p_.FocusIndex) {
    focusLeft_ = penX_;
    focusOpen_ = true;
  }
  ++counter_;
  bool hoverText = false;
  if (painting && (!p_.HoverOnly || counter_ == p_.HoverIndex)) {
    TFontStyles st = f->GetStyle();
    st.Include(fsUnderline);
    f->SetStyle(st);
    if (p_.HoverColor != clNone) {
      hoverBrush_ = BrushOrNone();
      c->GetBrush()->SetColor(p_.HoverColor);
    }
    if (p_.HoverFontColor != clNone) {
      hoverText_ = f->GetColor();
      f->SetColor(p_.HoverFontColor);
      hoverText = p_.HoverOnly;
    }
  }
  if (!p_.InSelection && !hoverText) f->SetColor(p_.URLColor);
  if (v_.AnchorHref) {
    std::string up = UpperCase(Tag);
    if (MiniHtmlHasAttr(up, "TITLE")) o_.LinkTitle = MiniHtmlAttr(up, Tag, "TITLE");
    // Without HREF the anchor is drawn like any other but has no target to report.
    inAnchor_ = MiniHtmlHasAttr(up, "HREF");
    anchorValue_ = inAnchor_ ? MiniHtmlAttr(up, Tag, "HREF") : std::string();
  } else {
    anchorValue_ = MiniHtmlAnchorValue(Tag);
    inAnchor_ = true;
  }
  prLeft_ = line_.Left + w_;
  prTop_ = line_.Top;
  prSerial_ = lineSerial_;
}

void TEngine::CloseAnchor(TPassMode Mode) {
  TCanvas* c = Canvas();
  TFont* f = c->GetFont();
  bool painting = Mode == pmPainting;
  if (painting && (!p_.HoverOnly || counter_ == p_.HoverIndex)) {
    TFontStyles st = f->GetStyle();
    st.Exclude(fsUnderline);
    f->SetStyle(st);
    if (p_.HoverColor != clNone) RestoreBrush(hoverBrush_);
    if (p_.HoverFontColor != clNone) f->SetColor(hoverText_);
  }
  if (!p_.InSelection) f->SetColor(startFont_->GetColor());
  inAnchor_ = false;
  if (anchorHit_) {
    bool sameLine = prSerial_ == lineSerial_;
    o_.PointedRect = TRect{sameLine ? prLeft_ : line_.Left, sameLine ? prTop_ : line_.Top, line_.Left + w_, line_.Bottom};
    o_.PointedLink = counter_;
    anchorHit_ = false;
  }
  if (counter_ == p_.FocusIndex + 1) {
    int bottom = line_.Bottom - raise_;
    TRect r{focusLeft_ - 1, bottom - Gh(), penX_ + 1, bottom};
    if (painting && focusOpen_) c->DrawFocusRect(r);
    focusOpen_ = false;
  }
}

bool TEngine::ResolvePicture(std::string Src, TPassMode Mode, THTMLPicture*& Pic, TSize& Size, bool Draw,
                             bool RightAlign) {
  TCanvas* c = Canvas();
  bool painting = Mode == pmPainting && Draw;
  Pic = nullptr;
  Size = {};
  bool special = false;
  if (MiniHtmlPosNoCase("IDX:", Src) > 0) {
    special = true;
    Src.erase(0, std::min<size_t>(4, Src.size()));
    int idx = MiniHtmlToInt(Src);
    if (p_.Images && idx >= 0 && idx < p_.Images->GetCount()) {
      Size = {ToDeviceX(p_.Images->GetWidth()), ToDeviceY(p_.Images->GetHeight())};
      int x = RightAlign ? line_.Right - p_.Images->GetWidth() : penX_;
      if (painting && !p_.Printing) {
        p_.Images->Draw(c, x, line_.Top, idx, true);
      } else if (painting) {
        TBitmap bmp;
        p_.Images->GetBitmap(idx, &bmp);
        MiniHtmlStretchBitmap(c,
                              Bounds(x, line_.Top, int(std::lround(p_.Images->GetWidth() * p_.Scale)),
                                     int(std::lround(p_.Images->GetHeight() * p_.Scale))),
                              &bmp);
      }
    }
  }
  for (const char* prefix : {"SSYS:", "LSYS:"}) {
    if (MiniHtmlPosNoCase(prefix, Src) > 0) {
      special = true;
      Src.erase(0, std::min<size_t>(5, Src.size()));
      TSize s;
      int x = RightAlign ? line_.Right - (p_.Images ? p_.Images->GetWidth() : 0) : penX_;
      MiniHtmlShellIcon(c, x, line_.Top, Src, prefix[0] == 'L', painting, p_.Printing, p_.Scale, s);
      Size = {ToDeviceX(s.cx), ToDeviceY(s.cy)};
    }
  }
  if (Src.find(':') == std::string::npos && p_.PictureContainer) Pic = p_.PictureContainer->PictureByName(Src);
  if (Src.find("://") != std::string::npos && p_.Cache) Pic = p_.Cache->PictureFor(Src);
  return special;
}

void TEngine::Image(const std::string& Tag, TPassMode Mode) {
  TCanvas* c = Canvas();
  bool painting = Mode == pmPainting;
  ++imageCounter_;
  std::string up = UpperCase(Tag);
  std::string src = MiniHtmlAttr(up, v_.ImageUpperSrc ? up : Tag, "SRC");
  if (MiniHtmlHasAttr(up, "ALT") && imageUnderPoint_ == imageCounter_) src = MiniHtmlAttr(up, up, "ALT");
  int iw = BoundedSize(MiniHtmlToInt(MiniHtmlAttr(up, up, "WIDTH")));
  int ih = BoundedSize(MiniHtmlToInt(MiniHtmlAttr(up, up, "HEIGHT")));
  THTMLPicture* pic = nullptr;
  TSize size;
  ResolvePicture(src, Mode, pic, size, true, false);
  if (pic && !pic->GetEmpty()) {
    bool stretch = iw >= 1 && ih >= 1;
    if (painting) {
      if (!stretch && v_.AnimatedImageErase && pic->FrameCount() > 1) {
        // Frames may cover only part of the picture: clear its whole area first.
        TColor keepPen = c->GetPen()->GetColor();
        TColor keepBrush = BrushOrNone();
        c->GetPen()->SetColor(startBrush_);
        c->GetBrush()->SetColor(startBrush_);
        c->Rectangle(penX_, line_.Top, penX_ + pic->FullWidth(), line_.Top + pic->FullHeight());
        c->GetPen()->SetColor(keepPen);
        RestoreBrush(keepBrush);
      }
      if (!stretch) {
        pic->SetStretch(false);
        c->Draw(penX_ + pic->FrameLeft, line_.Top + pic->FrameTop, pic);
      } else {
        pic->SetStretch(true);
        c->StretchDraw(Rect(penX_, line_.Top, penX_ + iw, line_.Top + ih), pic);
      }
    }
    size = stretch ? TSize{ToDeviceX(iw), ToDeviceY(ih)} : TSize{ToDeviceX(pic->FullWidth()), ToDeviceY(pic->FullHeight())};
  }
  boxW_ = size.cx;
  boxH_ = size.cy;
  int rx = p_.PointX - line_.Left;
  if (inAnchor_ && rx > w_ && rx < w_ + size.cx && p_.PointY > line_.Top && p_.PointY < line_.Top + size.cy) {
    overPic_ = true;
    o_.LinkUnderPoint = anchorValue_;
    imageUnderPoint_ = imageCounter_;
  }
  if (w_ + size.cx > line_.Width() && size.cx < line_.Width() && w_ > 0) {
    lineFull_ = true;
    --imageCounter_;  // counted again when the next line takes it
  } else {
    w_ += size.cx;
    penX_ += size.cx;
    h_ = std::max(h_, int(size.cy));
  }
  if (MiniHtmlHasAttr(up, "ALIGN")) {
    if (up.find("\"TOP") != std::string::npos) raise_ = h_ - Gh();
    else if (up.find("\"MIDDLE") != std::string::npos) raise_ = int(unsigned(std::max(0, h_ - Gh())) / 2);
  }
  if (v_.ImageWrap && MiniHtmlHasAttr(up, "WRAP")) {
    h_ = Gh();
    raise_ = 0;
  }
}

void TEngine::Body(const std::string& Tag) {
  TCanvas* c = Canvas();
  std::string a = UpperCase(Tag.size() > 5 ? Tag.substr(5) : std::string());
  const TRect& b = p_.Bounds;
  // Inside whatever clip the caller set (a grid cell's): the caller's clip comes back after.
  auto clipped = [&](const std::function<void()>& draw) {
    const Integer saved = SaveDC(c);
    IntersectClipRect(c, b.Left, b.Top, b.Right, b.Bottom);
    draw();
    RestoreDC(c, saved);
  };
  auto usable = [](THTMLPicture* p) { return p && !p->GetEmpty() && p->GetWidth() > 0 && p->GetHeight() > 0; };
  THTMLPicture* pic = nullptr;
  TSize size;
  if (MiniHtmlHasAttr(a, "BACKGROUND")) {
    std::string src = MiniHtmlAttr(a, a, "BACKGROUND");
    // The grid's body takes only container names and cache addresses.
    if (v_.ReducedBody && src.find(':') != std::string::npos && src.find("://") == std::string::npos) src.clear();
    if (!src.empty()) ResolvePicture(src, pmPainting, pic, size, true, false);
    if (usable(pic)) {
      pic->SetStretch(false);
      int pw = pic->GetWidth(), ph = pic->GetHeight();
      clipped([&] {
        // Only the part that can show: an auto-sizing text lays out over a far larger body.
        const TRect v = c->GetClipRect();
        if (v.Width() <= 0 || v.Height() <= 0) return;
        const int w = std::min(b.Width(), v.Right - b.Left), h = std::min(b.Height(), v.Bottom - b.Top);
        if (w <= 0 || h <= 0) return;
        // One tile drawn once, then repeated by a single pattern fill: a tiny tile would
        // otherwise cost one draw per pixel or so.
        cairo_t* cr = c->CairoContext();
        if (!cr) return;
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        {
          TCanvas tc(tile);
          tc.Draw(0, 0, pic);
        }
        cairo_surface_flush(tile);
        const TPoint o = c->DeviceOffset();
        const int x0 = v.Left > b.Left ? v.Left - b.Left : 0, y0 = v.Top > b.Top ? v.Top - b.Top : 0;
        cairo_save(cr);
        cairo_set_source_surface(cr, tile, b.Left + o.X, b.Top + o.Y);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_new_path(cr);
        cairo_rectangle(cr, b.Left + o.X + x0, b.Top + o.Y + y0, w - x0, h - y0);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_destroy(tile);
      });
    }
  }
  if (v_.BodyExtras && MiniHtmlHasAttr(a, "BGTOPLEFT")) {
    ResolvePicture(MiniHtmlAttr(a, a, "BGTOPLEFT"), pmPainting, pic, size, true, false);
    if (usable(pic) && b.Width() > 0 && b.Height() > 0) {
      pic->SetStretch(false);
      clipped([&] { c->Draw(b.Left, b.Top, pic); });
    }
  }
  if (v_.BodyExtras && MiniHtmlHasAttr(a, "BGTOPRIGHT")) {
    ResolvePicture(MiniHtmlAttr(a, a, "BGTOPRIGHT"), pmPainting, pic, size, true, true);
    if (usable(pic)) {
      pic->SetStretch(false);
      clipped([&] { c->Draw(b.Right - pic->GetWidth(), b.Top, pic); });
    }
  }
  if (!MiniHtmlHasAttr(a, "BGCOLOR")) return;
  std::string v = MiniHtmlAttr(a, a, "BGCOLOR");
  if (v_.ReducedBody) {
    // Names (with "CL") and "#" codes only; anything else leaves the brush as it is.
    bool byName = v.find("CL") != std::string::npos, byHex = v.find('#') != std::string::npos;
    if (!byName && !byHex) return;
    TColor col = byHex ? MiniHtmlHexColor(v.substr(v.find('#'))) : MiniHtmlColorByName(LowerCase(v));
    TColor keepPen = c->GetPen()->GetColor();
    c->GetBrush()->SetColor(col);
    c->GetPen()->SetColor(col);
    c->Rectangle(b);
    c->GetPen()->SetColor(keepPen);
    fontBgSaved_ = col;
    return;
  }
  TColor from = v.empty() ? clNone : MiniHtmlColorValue(v);
  bool gradient = v_.BodyExtras && MiniHtmlHasAttr(a, "BGCOLORTO");
  if (!gradient) {
    fontBgSaved_ = BrushOrNone();
    TColor keepPen = c->GetPen()->GetColor();
    if (from == clNone) {
      c->GetBrush()->SetStyle(bsClear);
    } else {
      c->GetBrush()->SetColor(from);
      c->GetPen()->SetColor(from);
      c->Rectangle(b.Left - 2, b.Top, b.Right, b.Bottom);
    }
    c->GetPen()->SetColor(keepPen);
    return;
  }
  std::string tv = MiniHtmlAttr(a, a, "BGCOLORTO");
  TColor to = tv.empty() ? clNone : MiniHtmlColorValue(tv);
  std::string dir = MiniHtmlAttr(a, a, "DIR");
  bool horizontal = dir.empty() || dir == "H";
  if (from != clNone && to != clNone) {
    c->GetPen()->SetColor(from);
    MiniHtmlGradientFill(c, from, to, clNone, 64, b, horizontal);
  }
  c->GetBrush()->SetStyle(bsClear);
}

void TEngine::Paragraph(const std::string& Tag, TPassMode Mode) {
  TCanvas* c = Canvas();
  std::string a = UpperCase(Tag);
  if (MiniHtmlHasAttr(a, "ALIGN")) {
    std::string v = MiniHtmlAttr(a, a, "ALIGN");
    if (v.find("RIGHT") != std::string::npos) align_ = 1;
    if (v.find("LEFT") != std::string::npos) align_ = 0;
    if (v.find("CENTER") != std::string::npos) align_ = 2;
  }
  if (MiniHtmlHasAttr(a, "INDENT")) indent_ = BoundedOffset(MiniHtmlToInt(MiniHtmlAttr(a, a, "INDENT")));
  if (Mode != pmPainting || !MiniHtmlHasAttr(a, "BGCOLOR")) return;
  std::string v = MiniHtmlAttr(a, a, "BGCOLOR");
  TColor from = v.empty() ? clNone : MiniHtmlColorValue(v);
  bool gradient = v_.ParagraphGradient && MiniHtmlHasAttr(a, "BGCOLORTO");
  paraBg_ = true;
  if (!gradient) {
    paraSaved_ = BrushOrNone();
    if (from == clNone) {
      c->GetBrush()->SetStyle(bsClear);
      return;
    }
    c->GetBrush()->SetColor(from);
    c->GetPen()->SetColor(from);
    c->Rectangle(p_.Bounds.Left, line_.Top, p_.Bounds.Right, line_.Bottom);
    return;
  }
  std::string tv = MiniHtmlAttr(a, a, "BGCOLORTO");
  TColor to = tv.empty() ? clNone : MiniHtmlColorValue(tv);
  paraSaved_ = BrushOrNone();
  if (from != clNone && to != clNone) {
    c->GetPen()->SetColor(from);
    MiniHtmlGradientFill(c, from, to, clNone, 64, Rect(p_.Bounds.Left, line_.Top, p_.Bounds.Right, line_.Bottom + 2),
                         true);
  }
  c->GetBrush()->SetStyle(bsClear);
}

void TEngine::ListItem(TPassMode Mode) {
  if (hasItem_) {
    lineFull_ = true;
    return;
  }
  hasItem_ = true;
  // Lists nest as deep as the text says, but indent only as far as other positions written in
  // the text may reach.
  const int indentLevel = std::min(listLevel_, 32767 / 12);
  w_ += indentLevel * 12;
  penX_ += (indentLevel - 1) * 12;
  if (Mode == pmPainting && (!hidden_ || v_.BulletInHidden)) {
    // The symbol font's bullet and its "o" are drawn as their Unicode look-alikes in the
    // current font.
    TRect r{penX_, line_.Top, line_.Right, line_.Bottom};
    std::string bullet = (listLevel_ % 2 != 0) ? "\u2022" : "o";
    DrawText(Canvas(), bullet, -1, &r, DT_NOPREFIX);
  }
  penX_ += 12;
}

void TEngine::Control(const std::string& Tag, TPassMode Mode) {
  // The attributes stand after "<CONTROL" up to the ">".
  std::string attrs = Tag.size() > 8 ? Tag.substr(8) : std::string();
  if (!attrs.empty() && attrs.back() == '>') attrs.pop_back();
  std::string type, id, value, width, prop;
  MiniHtmlParseControl(attrs, type, id, value, width, prop);
  if (width.empty()) return;
  int w = boxW_, h = boxH_;
  if (MiniHtmlIsInt(width)) {
    w = BoundedSize(MiniHtmlToInt(width));
    h = Gh() + 6;
  }
  int x = penX_;
  if (Mode == pmPainting) DrawControl(type, value, x, w, h);
  if (type == "BUTTON") h = 18;
  else if (type == "COMBO") h = 25;
  else if (type == "CHECK" || type == "RADIO") w = h = 16;
  boxW_ = w;
  boxH_ = h;
  if (w_ + w > line_.Width() && line_.Width() > w && w_ > 0) {
    lineFull_ = true;  // the control starts the next line
    return;
  }
  if (hitTest_) {
    int rx = p_.PointX - line_.Left;
    int top = line_.Top;
    bool over = w_ < rx && rx < w_ + w && top < p_.PointY && p_.PointY < top + h;
    if (over || (p_.NoPaint && id == locateId_)) {
      overPic_ = true;
      o_.LinkUnderPoint = "ctrl";
      imageUnderPoint_ = imageCounter_;
      o_.ControlRect = TRect{line_.Left + w_, top, line_.Left + w_ + w, top + h};
      o_.ControlValue = value;
      o_.ControlID = id;
      o_.ControlType = type;
    }
  }
  w_ += w;
  penX_ += w;
  h_ = std::max(h_, h);
}

void TEngine::DrawControl(const std::string& Type, const std::string& Value, int X, int W, int& H) {
  TCanvas* c = Canvas();
  const int L = h_;
  const int B = line_.Bottom - raise_;
  c->GetPen()->SetColor(TColor(0x808080));
  c->GetBrush()->SetStyle(bsClear);
  bool themed = IsWinXPOrLater() && ThemesActive();
  // Values are drawn as they read: "&" is no prefix.
  auto text = [&](const std::string& S, TRect R, Cardinal Flags) { DrawText(c, S, -1, &R, Flags | DT_NOPREFIX); };
  auto themedDraw = [&](const char* Class, int Part, int State, const TRect& R) {
    HTHEME th = OpenThemeData(p_.OwnerWindow, Class);
    DrawThemeBackground(th, c, Part, State, R, nullptr);
    CloseThemeData(th);
  };
  bool checked = UpperCase(Value) == "TRUE";
  if (Type == "EDIT" || Type == "PASSWORD" || Type == "MASK") {
    c->Rectangle(X, B - L + 3, X + W, B + 1);
    text(Type == "PASSWORD" ? MiniHtmlPasswordMask(Value) : Value, TRect{X + 2, B - L + 4, X + W, B}, DT_LEFT | DT_TOP);
  } else if (Type == "COMBO") {
    H = 25;
    c->Rectangle(X, B - L + 3, X + W, B + 1);
    text(Value, TRect{X + 2, B - L + 6, X + W - 17, B}, DT_LEFT | DT_TOP);
    TRect btn{X + W - 19, B - L + 6, X + W - 3, B - 2};
    if (themed) {
      bool hot = X - 2 < p_.PointX && p_.PointX < X + W - 2 && B - H - 2 < p_.PointY && p_.PointY < B - 2;
      themedDraw("combobox", 1, hot ? 2 : 1, btn);
    } else {
      DrawFrameControl(c, btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    }
  } else if (Type == "CHECK") {
    TRect box{X + 2, B - 15, X + 15, B};
    if (themed) themedDraw("button", 3, checked ? 5 : 1, box);
    else DrawFrameControl(c, box, DFC_BUTTON, DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
  } else if (Type == "RADIO") {
    TRect box{X + 2, B - 14, X + 14, B};
    if (themed) themedDraw("button", 2, checked ? 5 : 1, box);
    else DrawFrameControl(c, box, DFC_BUTTON, DFCS_FLAT | DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0));
  } else if (Type == "BUTTON") {
    H = 24;
    TRect box{X + 2, B - 20, X + W - 2, B};
    bool over = X - 2 < p_.PointX && p_.PointX < X + W - 2 && B - 26 < p_.PointY && p_.PointY < B - 2;
    bool pressed = p_.ControlDown && over;
    if (themed) themedDraw("button", 1, pressed ? 3 : over ? 2 : 1, box);
    else DrawFrameControl(c, box, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    box = TRect{box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2};
    text(Value, box, DT_CENTER);
  }
}

}  // namespace

bool MiniHtmlRender(const TMiniHtmlParams& Params, const TMiniHtmlVariant& Variant, TMiniHtmlOutput& Out) {
  if (!Params.Canvas) return false;
  TEngine e(Params, Variant, Out);
  return e.Run();
}

bool DrawMiniHtml(TCanvas* Canvas, std::string Html, TRect Bounds, TCustomImageList* Images, Integer PointX,
                  Integer PointY, Integer FocusIndex, Integer HoverIndex, Integer ShadowOffset, bool NoPaint,
                  bool MeasureOnly, bool Printing, bool InSelection, bool BlinkVisible, bool HoverOnly,
                  bool WrapWords, double Scale, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, std::string& LinkUnderPoint, std::string& PlainText,
                  std::string& FocusedLink, Integer& ExtentX, Integer& ExtentY, Integer& LinkCount,
                  Integer& PointedLink, TRect& PointedRect, THTMLPictureCache* Cache,
                  TPictureContainer* PictureContainer, Integer LineGap) {
  TMiniHtmlParams p;
  p.Canvas = Canvas;
  p.Html = std::move(Html);
  p.Bounds = Bounds;
  p.Images = Images;
  p.PointX = PointX;
  p.PointY = PointY;
  p.FocusIndex = FocusIndex;
  p.HoverIndex = HoverIndex;
  p.ShadowOffset = ShadowOffset;
  p.NoPaint = NoPaint;
  p.MeasureOnly = MeasureOnly;
  p.Printing = Printing;
  p.InSelection = InSelection;
  p.BlinkVisible = BlinkVisible;
  p.HoverOnly = HoverOnly;
  p.WrapWords = WrapWords;
  p.Scale = Scale;
  p.URLColor = URLColor;
  p.HoverColor = HoverColor;
  p.HoverFontColor = HoverFontColor;
  p.ShadowColor = ShadowColor;
  p.Cache = Cache;
  p.PictureContainer = PictureContainer;
  p.LineGap = LineGap;
  TMiniHtmlOutput o;
  o.LinkUnderPoint = LinkUnderPoint;
  o.PointedRect = PointedRect;
  bool r = MiniHtmlRender(p, TMiniHtmlVariant(), o);
  LinkUnderPoint = o.LinkUnderPoint;
  PlainText = o.PlainText;
  FocusedLink = o.FocusedLink;
  ExtentX = o.ExtentX;
  ExtentY = o.ExtentY;
  LinkCount = o.LinkCount;
  PointedLink = o.PointedLink;
  PointedRect = o.PointedRect;
  return r;
}

// ---------------------------------------------------------------------------------------------

void MiniHtmlGradientFill(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor BorderColor, Integer Steps,
                          const TRect& R, bool Horizontal) {
  if (Steps == 0) Steps = 1;
  if (Steps < 0) Steps = 1;
  TColor a = ColorToRGB(FromColor), b = ColorToRGB(ToColor);
  double dr = double(GetRValue(b) - GetRValue(a)) / Steps;
  double dg = double(GetGValue(b) - GetGValue(a)) / Steps;
  double db = double(GetBValue(b) - GetBValue(a)) / Steps;
  double band = double(Horizontal ? R.Width() : R.Height()) / Steps;
  for (int i = 0; i < Steps; ++i) {
    TColor c = RGB(GetRValue(a) + int(std::lround(i * dr)), GetGValue(a) + int(std::lround(i * dg)),
                   GetBValue(a) + int(std::lround(i * db)));
    Canvas->GetPen()->SetColor(c);
    Canvas->GetBrush()->SetColor(c);
    int start = int(std::lround(i * band));
    int size = int(band) + 1;
    if (Horizontal) {
      int l = R.Left + start, r = std::min(R.Right, l + size);
      if (l < r) Canvas->Rectangle(l, R.Top, r, R.Bottom);
    } else {
      int t = R.Top + start, bt = std::min(R.Bottom, t + size);
      if (t < bt) Canvas->Rectangle(R.Left, t, R.Right, bt);
    }
  }
  if (BorderColor != clNone) {
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetPen()->SetColor(BorderColor);
    Canvas->Rectangle(R);
  }
}

void MiniHtmlStretchBitmap(TCanvas* Canvas, const TRect& R, TBitmap* Bitmap) {
  if (Canvas && Bitmap && !Bitmap->GetEmpty()) Canvas->StretchDraw(R, Bitmap);
}

void MiniHtmlSelectRotatedFont(TCanvas* Canvas, Integer Angle, Integer& Kept, bool& HasKept) {
  // A second rotation before the restore keeps the first rotated state, as the kept slot is
  // simply overwritten.
  Kept = Canvas->GetFont()->GetOrientation();
  HasKept = true;
  // A turn by whole circles more is the same turn; any angle written in the text stays in range.
  Canvas->GetFont()->SetOrientation(Angle % 360 * 10);
}

void MiniHtmlRestoreFont(TCanvas* Canvas, Integer& Kept, bool& HasKept) {
  // Without a rotation before it there is nothing to restore.
  if (!HasKept) return;
  Canvas->GetFont()->SetOrientation(Kept);
  HasKept = false;
}

void MiniHtmlShellIcon(TCanvas* Canvas, Integer X, Integer Y, const std::string& Name, bool Large, bool Draw,
                       bool Printing, double Scale, TSize& Size) {
  int s = Large ? 32 : 16;
  Size = {s, s};
  if (!Draw || !Canvas) return;
  // No system icon list here: a plain folder or page glyph stands for the icon.
  bool folder = MiniHtmlIsDirectory(Name);
  int w = Printing ? int(std::lround(s * Scale)) : s;
  TColor keepPen = Canvas->GetPen()->GetColor();
  TColor keepBrush = Canvas->GetBrush()->GetColor();
  TBrushStyle keepStyle = Canvas->GetBrush()->GetStyle();
  Canvas->GetPen()->SetColor(clGray);
  Canvas->GetBrush()->SetColor(folder ? RGB(240, 200, 80) : clWhite);
  if (folder) Canvas->Rectangle(X + 1, Y + w / 4, X + w - 1, Y + w - 2);
  else Canvas->Rectangle(X + w / 5, Y + 1, X + w - w / 5, Y + w - 1);
  Canvas->GetPen()->SetColor(keepPen);
  Canvas->GetBrush()->SetColor(keepBrush);
  Canvas->GetBrush()->SetStyle(keepStyle);
}
