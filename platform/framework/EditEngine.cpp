// The edit engine: TCustomEdit (single- and multi-line) with its EM_* messages, keys, mouse,
// clipboard and undo, and the memo.
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/TextPositions.h"

namespace {

constexpr UINT_PTR kCaretTimer = 0x7E01;
constexpr UINT kCaretBlink = 530;

TCanvas& MeasureCanvas(TFont* Font) {
  static TCanvas C;
  C.GetFont()->Assign(Font);
  return C;
}

bool IsWordChar(char32_t C) {
  if (C == ' ' || C == '\t' || C == '\r' || C == '\n') return false;
  if (C < 128) return std::isalnum(static_cast<int>(C)) || C == '_';
  return true;  // letters of other scripts
}

// The characters of a paragraph from a line's start on, found as far as a line breaker reads
// them: the byte where each starts and, while the text lays out simply, where each lies (as
// TextCharPositions gives it for the paragraph laid out whole). They are laid out in pieces of a
// few thousand bytes cut after a blank: a line of a million characters laid out whole costs more
// than its length and overflows Pango's 32-bit widths, and a change to a long paragraph lays out
// only the pieces of the lines it changes. Each piece is laid out with the character after it, so
// that its last character keeps the kerning it has with the next one.
class TParagraphChars {
 public:
  TParagraphChars(TCanvas* C, const std::string& T, size_t B, size_t E) : C_(C), T_(T), End_(E) {
    At.push_back(B);
    X.push_back(0);
  }
  std::vector<size_t> At;  // byte of each character read, then the byte after the last
  std::vector<int64_t> X;  // where each character laid out starts, then where the last ends
  size_t Count() const { return At.size() - 1; }
  // Whether the paragraph has a character I.
  bool Has(size_t I) {
    while (I >= Count() && At.back() < End_) Read();
    return I < Count();
  }
  // Whether X reaches entry Z.
  bool Placed(size_t Z) {
    while (Z >= X.size() && Simple_ && At.back() < End_) Read();
    return Z < X.size();
  }

 private:
  void Read() {
    if (Simple_ && !ParagraphCharPositions()) Simple_ = false;
    if (Simple_) return;
    for (int K = 0; K < 256 && At.back() < End_; ++K) At.push_back(std::min(Utf8NextChar(T_, At.back()), End_));
  }
  // Lays out the next piece; false when it does not lay out simply (nothing is read then).
  bool ParagraphCharPositions() {
    constexpr size_t Piece = 4096;
    const size_t From = At.back();
    size_t End = End_;
    if (End - From > Piece) {
      // The last blank in the piece's second half, looked for there only.
      const std::string_view Half(T_.data() + From + Piece / 2, Piece / 2 + 1);
      const size_t Blank = Half.rfind(' ');
      if (Blank != std::string_view::npos) {
        End = From + Piece / 2 + Blank + 1;
      } else {
        End = From + Piece;
        while (End < End_ && (static_cast<unsigned char>(T_[End]) & 0xC0) == 0x80) ++End;
      }
    }
    // A tab lies where the tab stops put it, which depends on where its line starts.
    if (std::memchr(T_.data() + From, '\t', End - From)) return false;
    const size_t Next = End < End_ ? std::min(Utf8NextChar(T_, End), End_) - End : 0;
    if (!TextCharPositions(C_, T_.substr(From, End - From + Next), Part_)) return false;
    const size_t Chars = Part_.size() - 1 - (Next ? 1 : 0);
    size_t Stepped = 0;
    for (size_t P = From; P < End; P = std::min(Utf8NextChar(T_, P), End)) ++Stepped;
    if (Stepped != Chars) return false;
    for (size_t P = From; P < End;) At.push_back(P = std::min(Utf8NextChar(T_, P), End));
    const int64_t Base = X.back();
    for (size_t I = 1; I <= Chars; ++I) X.push_back(Base + Part_[I]);
    return true;
  }

  TCanvas* C_;
  const std::string& T_;
  size_t End_;
  bool Simple_ = true;
  std::vector<int64_t> Part_;
};

// The first line break at or after From, and the last before To; npos when there is none. (A
// long paragraph is searched at the speed of memchr, not a byte at a time.)
size_t NextBreak(const std::string& T, size_t From) {
  if (From >= T.size()) return std::string::npos;
  const char* D = T.data();
  const auto* N = static_cast<const char*>(std::memchr(D + From, '\n', T.size() - From));
  const size_t Until = N ? static_cast<size_t>(N - D) : T.size();
  const auto* R = static_cast<const char*>(std::memchr(D + From, '\r', Until - From));
  return R ? static_cast<size_t>(R - D) : N ? Until : std::string::npos;
}

// The characters of T[From, To) as Utf8NextChar steps them, runs of ASCII eight bytes at a time.
int CountChars(const std::string& T, size_t From, size_t To) {
  int N = 0;
  for (size_t P = From; P < To;) {
    uint64_t Eight;
    if (To - P >= 8 && (std::memcpy(&Eight, T.data() + P, 8), (Eight & 0x8080808080808080ULL) == 0)) {
      N += 8;
      P += 8;
    } else {
      ++N;
      P = Utf8NextChar(T, P);
    }
  }
  return N;
}

size_t LastBreak(const std::string& T, size_t To) {
  const char* D = T.data();
  const auto* N = static_cast<const char*>(memrchr(D, '\n', To));
  const size_t After = N ? static_cast<size_t>(N - D) + 1 : 0;
  const auto* R = static_cast<const char*>(memrchr(D + After, '\r', To - After));
  return R ? static_cast<size_t>(R - D) : N ? After - 1 : std::string::npos;
}

// The decomposed form of a cluster without its last character; empty when it has only one.
std::string Utf8DropLastOfDecomposed(const std::string& S) {
  gchar* N = g_utf8_normalize(S.data(), static_cast<gssize>(S.size()), G_NORMALIZE_NFD);
  if (!N) return std::string();
  const std::string D(N);
  g_free(N);
  if (g_utf8_strlen(D.c_str(), -1) <= 1) return std::string();
  return D.substr(0, static_cast<size_t>(g_utf8_find_prev_char(D.c_str(), D.c_str() + D.size()) - D.c_str()));
}

std::string ApplyCase(const std::string& S, TEditCharCase Case) {
  if (Case == ecUpperCase) return AnsiUpperCase(S);
  if (Case == ecLowerCase) return AnsiLowerCase(S);
  return S;
}

}  // namespace

// ---- Construction and styles ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  Width_ = 121;
  Height_ = 21;
  TabStop_ = true;
  AutoSize_ = true;
  Color_ = clWindow;
  Cursor_ = crIBeam;
  ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
}

TCustomEdit::~TCustomEdit() {
  if (HandleAllocated()) KillTimer(Handle_, kCaretTimer);
}

DWORD TCustomEdit::EditStyle() const {
  if (Handle_) return static_cast<DWORD>(GetWindowLongPtr(Handle_, GWL_STYLE));
  DWORD S = ES_AUTOHSCROLL | ES_AUTOVSCROLL | ExtraStyle_;
  if (Alignment_ == taRightJustify) S |= ES_RIGHT;
  if (Alignment_ == taCenter) S |= ES_CENTER;
  if (PasswordChar_) S |= ES_PASSWORD;
  if (ReadOnly_) S |= ES_READONLY;
  if (CharCase_ == ecUpperCase) S |= ES_UPPERCASE;
  if (CharCase_ == ecLowerCase) S |= ES_LOWERCASE;
  if (!HideSelection_) S |= ES_NOHIDESEL;
  return S & ~RemovedStyle_;
}

void TCustomEdit::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | ExtraStyle_;
  if (Alignment_ == taRightJustify) P.Style |= ES_RIGHT;
  if (Alignment_ == taCenter) P.Style |= ES_CENTER;
  if (PasswordChar_) P.Style |= ES_PASSWORD;
  if (ReadOnly_) P.Style |= ES_READONLY;
  if (CharCase_ == ecUpperCase) P.Style |= ES_UPPERCASE;
  if (CharCase_ == ecLowerCase) P.Style |= ES_LOWERCASE;
  if (!HideSelection_) P.Style |= ES_NOHIDESEL;
  P.Style &= ~RemovedStyle_;
  if (BorderStyle_ == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
  P.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomEdit::CreateWnd() {
  ++CreatingText_;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    --CreatingText_;
    throw;
  }
  --CreatingText_;
  DWORD S = EditStyle();
  // A window created with ES_PASSWORD and no character set shows asterisks.
  if ((S & ES_PASSWORD) && !PasswordChar_) PasswordChar_ = '*';
  if ((S & ES_READONLY)) ReadOnly_ = true;
  InvalidateLines();
  FmtRectSet_ = false;
  ResetFormatRect();
  if (AutoSize_) AdjustSize();
  UpdateScrollBars();
}

void TCustomEdit::SetAutoSize(bool V) {
  TWinControl::SetAutoSize(V);
}

void TCustomEdit::AdjustSize() {
  if (!AutoSize_ || InState(csLoading)) return;
  int H = LineHeight() + (BorderStyle_ == bsSingle ? 8 : 2);
  if (H != Height_) SetHeight(H);
}

void TCustomEdit::SetMaxLength(int V) {
  MaxLength_ = std::max(0, V);
}

void TCustomEdit::SetPasswordChar(char32_t V) {
  if (PasswordChar_ == V) return;
  PasswordChar_ = V;
  if (HandleAllocated()) Perform(EM_SETPASSWORDCHAR, V);
}

void TCustomEdit::SetReadOnly(bool V) {
  ReadOnly_ = V;
  if (HandleAllocated()) Perform(EM_SETREADONLY, V ? 1 : 0);
}

void TCustomEdit::SetCharCase(TEditCharCase V) {
  if (CharCase_ == V) return;
  CharCase_ = V;
  if (V != ecNormal) {
    std::string T = ApplyCase(Text_, V);
    if (T != Text_) {
      int A = SelAnchor_, C = Caret_;
      SetText(T);
      SelAnchor_ = A;
      Caret_ = C;
    }
  }
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool V) {
  HideSelection_ = V;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle V) {
  if (BorderStyle_ == V) return;
  BorderStyle_ = V;
  RecreateWnd();
  if (AutoSize_) AdjustSize();
}

void TCustomEdit::SetAlignment(TAlignment V) {
  if (Alignment_ == V) return;
  Alignment_ = V;
  RecreateWnd();
}

// ---- Layout ----

void TCustomEdit::MeasureFont(TCanvas& C) { C.GetFont()->Assign(Font_.get()); }

int TCustomEdit::LineHeight() {
  TCanvas& C = MeasureCanvas(Font_.get());
  return std::max(1, C.TextHeight("Wg"));
}

void TCustomEdit::ResetFormatRect() {
  TRect C = GetClientRect();
  FmtRect_ = Rect(C.Left + LeftMargin_, C.Top + 1, std::max(C.Left + LeftMargin_, C.Right - RightMargin_), C.Bottom);
  // No new lines here: Lines() lays the text out again when the width it wraps at changed.
}

void TCustomEdit::InvalidateLines() {
  LineVersion_ = ~0u;
  KeptLines_.clear();
  LinesValid_ = false;
  LinesTextOnly_ = false;
  LinesChangeEnd_.Known = false;
}

const std::vector<TCustomEdit::TLine>& TCustomEdit::Lines() {
  bool Multi = IsMultiLine();
  bool Wrap = Multi && !(EditStyle() & ES_AUTOHSCROLL);
  int W = FmtRect_.Width();
  if (LinesValid_ && Wrap == LinesWrapped_ && Multi == LinesMulti_ && (!Wrap || W == LinesWidth_)) return Lines_;
  const std::string& T = Text_;
  // A word-wrapping memo breaks a paragraph into lines when it is looked at: a text of a hundred
  // thousand paragraphs opens at the cost of the lines it shows. (The horizontal range of a memo
  // with both scroll bars wants every line's width: it breaks them all.)
  const bool Lazy = Wrap && W > 0 && !(EditStyle() & WS_HSCROLL);
  // Only the text changed since the lines were made: the paragraphs before the first changed
  // byte keep theirs, so text added at the end lays out only what was added.
  size_t B = 0;
  int Ch = 0;
  size_t Kept = 0;
  // The lines from Tail on are those of the paragraphs after a change whose end is known: they are
  // kept too, moved, and the layout stops where they start (TailAt).
  size_t Tail = Lines_.size(), TailAt = std::string::npos;
  const bool Incremental =
      LinesTextOnly_ && Multi && Multi == LinesMulti_ && Wrap == LinesWrapped_ && W == LinesWidth_ && Lazy == LinesLazy_;
  if (!Incremental) AloneWidths_.clear();  // the font may have changed
  const TChangeEnd Change = LinesChangeEnd_;
  bool Eager = false;
  if (Incremental) {
    const size_t Same = std::min(LinesChangedAt_, T.size());
    // Held - 1: the line the change starts in.
    const size_t Held = static_cast<size_t>(
        std::partition_point(Lines_.begin(), Lines_.end(), [&](const TLine& L) { return L.ByteStart <= Same; }) -
        Lines_.begin());
    // A line's break depends on its characters and at most the first of the line after the next,
    // and whether it starts a paragraph on the bytes before it: the lines more than two before the
    // one the change starts in stay (when broken: a pending line is its paragraph's rest).
    if (Held >= 4 && !Lines_[Held - 3].Pending && !Lines_[Held - 2].Pending) {
      Kept = Held - 3;
      B = Lines_[Kept].ByteStart;
      Ch = Lines_[Kept].Start;
    } else {
      size_t ParaStart = Same == 0 ? std::string::npos : LastBreak(T, Same);
      ParaStart = ParaStart == std::string::npos ? 0 : ParaStart + 1;
      Kept = static_cast<size_t>(std::partition_point(Lines_.begin(), Lines_.end(),
                                                      [&](const TLine& L) { return L.ByteStart < ParaStart; }) -
                                 Lines_.begin());
      if (Kept > 0) {
        B = ParaStart;
        if (T[B - 1] == '\r' && B < T.size() && T[B] == '\n') ++B;  // the break became CR LF
        const TLine& Last = Lines_[Kept - 1];
        Ch = Last.Start + Last.Length + static_cast<int>(B - (Last.ByteStart + Last.ByteLength));
      }
    }
    // Broken again, rather than left pending, when the paragraph has broken lines after the one
    // the change starts in: those can be met again and kept.
    Eager = Held > Kept && Held < Lines_.size() && Change.Known && !Lines_[Held - 1].Pending &&
            Lines_[Held].ByteStart == Lines_[Held - 1].ByteStart + Lines_[Held - 1].ByteLength;
    if (LinesChangeEnd_.Known) {
      // The first paragraph that starts after the byte before it is one the change left (a line
      // starts a paragraph when a break lies between it and the line before): from there on the
      // bytes, and so the lines, are those of before.
      const size_t OldEnd = LinesChangeEnd_.OldEnd;
      Tail = static_cast<size_t>(std::partition_point(Lines_.begin() + static_cast<std::ptrdiff_t>(Kept), Lines_.end(),
                                                      [&](const TLine& L) { return L.ByteStart <= OldEnd; }) -
                                 Lines_.begin());
      while (Tail < Lines_.size() && Tail > 0 &&
             Lines_[Tail].ByteStart == Lines_[Tail - 1].ByteStart + Lines_[Tail - 1].ByteLength)
        ++Tail;
      if (Tail < Lines_.size()) TailAt = Lines_[Tail].ByteStart - OldEnd + LinesChangeEnd_.NewEnd;
    }
  }
  LinesWidth_ = W;
  LinesWrapped_ = Wrap;
  LinesMulti_ = Multi;
  LinesLazy_ = Lazy;
  LinesValid_ = true;
  LinesTextOnly_ = false;
  LinesChangeEnd_.Known = false;
  if (!Multi) {
    Lines_.assign(1, {0, LineInStep() ? Line_->Length() : static_cast<int>(Utf8Length(T)), 0, T.size()});
    PendingLines_ = 0;
    LineWidths_.clear();
    WidthsKept_ = false;
    return Lines_;
  }
  TCanvas& C = MeasureCanvas(Font_.get());
  std::vector<TLine> Laid;
  size_t LaidPending = 0;
  bool ReachedTail = false;
  // A line laid out after the change that starts where one of before started (moved by the
  // change) begins the same lines as before: the layout stops there and keeps them. A
  // word-wrapping edit whose lines do not meet those of before for many lines (a paragraph
  // without blanks moves all of them) leaves the rest of the paragraph pending, once it has broken
  // the lines that can show below the change.
  const int Deferral = Lazy ? std::max(100, FmtRect_.Height() / LineHeight() + 1) : 0;
  size_t Met = std::string::npos;
  int PastChange = 0;
  bool Deferred = false;
  const std::function<bool(size_t)> NoStop, Stop = [&](size_t P) {
    if (P < Change.NewEnd) return false;
    const size_t Old = P - Change.NewEnd + Change.OldEnd;
    const auto It = std::partition_point(Lines_.begin() + static_cast<std::ptrdiff_t>(Kept), Lines_.end(),
                                         [&](const TLine& L) { return L.ByteStart < Old; });
    if (It != Lines_.end() && It->ByteStart == Old) {
      Met = static_cast<size_t>(It - Lines_.begin());
      return true;
    }
    if (Lazy && P > Change.NewEnd && ++PastChange > Deferral) Deferred = true;
    return Deferred;
  };
  const std::function<bool(size_t)>& Stops = Incremental && Change.Known ? Stop : NoStop;
  // A pending line holds a paragraph's rest from a line's start (From) on, the whole paragraph
  // when From starts it; BreakPending breaks it into lines from there.
  auto LeavePending = [&](size_t From, size_t ParaEnd) {
    const int Count = CountChars(T, From, ParaEnd);
    Laid.push_back({Ch, Count, From, ParaEnd - From, -1, true});
    ++LaidPending;
    Ch += Count;
  };
  const size_t First = B;
  while (true) {
    if (B == TailAt) {
      ReachedTail = true;
      break;
    }
    size_t E = NextBreak(T, B);
    size_t ParaEnd = E == std::string::npos ? T.size() : E;
    // Broken now: the paragraph the layout starts in and the one the change ends in.
    const bool Now = Eager && (B == First || (B <= Change.NewEnd && Change.NewEnd <= ParaEnd));
    if (Lazy && ParaEnd > B && !Now) {
      LeavePending(B, ParaEnd);
    } else {
      Ch = WrapParagraph(C, T, B, ParaEnd, Ch, Wrap ? W : 0, Laid, AloneWidths_, Stops);
      if (Met != std::string::npos) {
        Tail = Met;
        ReachedTail = true;
        break;
      }
      if (Deferred) {
        Deferred = false;
        Eager = false;
        LeavePending(Laid.back().ByteStart + Laid.back().ByteLength, ParaEnd);
      }
    }
    if (E == std::string::npos) break;
    size_t BreakLen = (T[E] == '\r' && E + 1 < T.size() && T[E + 1] == '\n') ? 2 : 1;
    Ch += static_cast<int>(BreakLen);
    B = E + BreakLen;
  }
  if (!ReachedTail) Tail = Lines_.size();
  if (PendingLines_ > 0)
    for (size_t I = Kept; I < Tail; ++I) PendingLines_ -= Lines_[I].Pending ? 1 : 0;
  PendingLines_ += LaidPending;
  if (WidthsKept_) {
    for (size_t I = Kept; I < Tail; ++I) {
      const auto It = LineWidths_.find(Lines_[I].Width);
      if (It != LineWidths_.end() && --It->second == 0) LineWidths_.erase(It);
    }
    for (TLine& L : Laid) ++LineWidths_[L.Width = LineX(L, L.Length)];
  }
  // The kept lines move by the characters the layout counted up to them: a change can join or
  // part the bytes of one character at its ends (text that is not UTF-8), and then differs from
  // the characters it put in and took out.
  const int Chars = ReachedTail ? Ch - Lines_[Tail].Start : 0;
  const auto KeptEnd = Lines_.begin() + static_cast<std::ptrdiff_t>(Kept);
  Lines_.insert(Lines_.erase(KeptEnd, Lines_.begin() + static_cast<std::ptrdiff_t>(Tail)), Laid.begin(), Laid.end());
  for (size_t I = Kept + Laid.size(); I < Lines_.size(); ++I) {
    TLine& L = Lines_[I];
    L.ByteStart = L.ByteStart - LinesChangeEnd_.OldEnd + LinesChangeEnd_.NewEnd;
    L.Start += Chars;
  }
  return Lines_;
}

int TCustomEdit::BreakPending(int From, int To) {
  Lines();
  if (PendingLines_ == 0) return 0;
  const int Size = static_cast<int>(Lines_.size());
  From = std::clamp(From, 0, Size);
  To = std::clamp(To, From, Size);
  const auto First = Lines_.begin() + From, Last = Lines_.begin() + To;
  if (std::none_of(First, Last, [](const TLine& L) { return L.Pending; })) return 0;
  TCanvas& C = MeasureCanvas(Font_.get());
  std::vector<TLine> Laid;
  int Top = TopLine_;
  for (int I = From; I < To; ++I) {
    if (I == TopLine_) Top = From + static_cast<int>(Laid.size());
    const TLine L = Lines_[static_cast<size_t>(I)];
    if (!L.Pending) {
      Laid.push_back(L);
      continue;
    }
    WrapParagraph(C, Text_, L.ByteStart, L.ByteStart + L.ByteLength, L.Start, LinesWidth_, Laid, AloneWidths_);
    --PendingLines_;
  }
  const int Added = static_cast<int>(Laid.size()) - (To - From);
  TopLine_ = TopLine_ >= To ? TopLine_ + Added : Top;
  Lines_.insert(Lines_.erase(First, Last), Laid.begin(), Laid.end());
  return Added;
}

// Each pending line becomes one line at least, so breaking After + 1 lines from the anchor leaves
// After + 1 broken lines there, and breaking Before lines above it leaves Before above it.
int TCustomEdit::BreakAround(int Anchor, int Before, int After) {
  BreakPending(Anchor, Anchor + After + 1);
  return Anchor + BreakPending(Anchor - Before, Anchor);
}

void TCustomEdit::BreakAll() { BreakPending(0, static_cast<int>(Lines().size())); }

// Line Li of the text shown, the lines from the top one to it broken first so that their count is
// its row; returns where line Li went.
int TCustomEdit::ShowLine(int Li) {
  const int Visible = std::max(1, FmtRect_.Height() / LineHeight());
  if (Li > TopLine_) Li += BreakPending(TopLine_, std::min(Li, TopLine_ + Visible));
  if (Li < TopLine_) {
    TopLine_ = Li;
  } else if (Li >= TopLine_ + Visible) {
    Li += BreakPending(Li - Visible + 1, Li);
    TopLine_ = Li - Visible + 1;
  }
  return Li;
}

// Whether a one-line edit's layout holds the text as it is: then it counts characters and finds
// their bytes at the cost of a piece.
bool TCustomEdit::LineInStep() const {
  return Line_ && LineVersion_ == TextVersion_ && !Line_->Changed() && !IsMultiLine();
}

size_t TCustomEdit::ByteOf(int Pos) const {
  if (Pos <= 0) return 0;
  if (LineInStep() && !PasswordChar_) return Line_->ByteOf(Pos);
  if (!LinesValid_ || !LinesMulti_ || Lines_.empty()) return Utf8ByteOffset(Text_, static_cast<size_t>(Pos));
  const auto It = std::partition_point(Lines_.begin(), Lines_.end(), [&](const TLine& X) { return X.Start <= Pos; });
  const TLine& L = It == Lines_.begin() ? Lines_.front() : *(It - 1);
  const int In = Pos - L.Start;
  const size_t End = L.ByteStart + L.ByteLength;
  // Past the line's end lies its line break: a byte a character.
  if (In > L.Length) return std::min(Text_.size(), End + static_cast<size_t>(In - L.Length));
  // A long line laid out in pieces finds the byte in its piece.
  for (const TKeptLine& K : KeptLines_)
    if (K.Version == TextVersion_ && K.ByteStart == L.ByteStart && K.Text.size() == L.ByteLength && !K.Layout->Changed())
      return L.ByteStart + K.Layout->ByteOf(In);
  size_t B = L.ByteStart;
  for (int K = 0; K < In && B < End; ++K) B = Utf8NextChar(Text_, B);
  return B;
}

// Breaks the paragraph T[B, ParaEnd) (or its part from a line's start), whose first character is
// number Ch, into lines of at most W pixels (W 0: one line) and returns the number after the last
// character it put in a line. A line is the longest run from its start that TextWidth finds
// within W, cut after its last blank when it has one, else where it stops fitting, and one
// character at least. Each run's width is read from where its characters lie, laid out a piece at
// a time as the lines reach them; text that cannot be read that way (tabs, right to left, clusters
// of several characters) measures runs on their own, found by halving instead of one character at
// a time. Before each line after the first, Stop is asked whether to end there, given the byte the
// line would start at.
int TCustomEdit::WrapParagraph(TCanvas& C, const std::string& T, size_t B, size_t ParaEnd, int Ch, int W,
                               std::vector<TLine>& Out, std::unordered_map<char32_t, int64_t>& Alone,
                               const std::function<bool(size_t)>& Stop) {
  if (B >= ParaEnd || W <= 0) {
    const int Count = CountChars(T, B, ParaEnd);
    Out.push_back({Ch, Count, B, ParaEnd - B});
    return Ch + Count;
  }
  TParagraphChars P(&C, T, B, ParaEnd);
  const std::vector<size_t>& At = P.At;
  auto Blank = [&](size_t I) { return T[At[I]] == ' ' || T[At[I]] == '\t'; };
  // Width in pixels of characters [A, Z), as TextWidth would give it. Laid out alone, a run
  // differs from its place in the paragraph only in its last character, which no longer moves
  // closer to the one that followed it.
  auto Width = [&](size_t A, size_t Z) {
    if (!P.Placed(Z)) return C.TextWidth(T.substr(At[A], At[Z] - At[A]));
    const char32_t Last = Utf8CodePoint(T, At[Z - 1]);
    auto It = Alone.find(Last);
    if (It == Alone.end()) It = Alone.emplace(Last, TextWidthUnits(&C, T.substr(At[Z - 1], At[Z] - At[Z - 1]))).first;
    return TextWidthFromUnits(P.X[Z - 1] - P.X[A] + It->second);
  };

  size_t A = 0;
  while (P.Has(A)) {
    if (A > 0 && Stop && Stop(At[A])) break;
    // The most characters from A that still fit: one more at a time while their places are
    // known, else runs twice as long until one does not fit (the rest of a long paragraph is
    // never measured whole), then halving between the last that fit and it.
    size_t Fit = A;
    while (P.Has(Fit) && P.Placed(Fit + 1) && Width(A, Fit + 1) <= W) ++Fit;
    if (P.Has(Fit) && !P.Placed(Fit + 1)) {
      size_t Lo = Fit, Hi = Fit + 1;
      while (Width(A, Hi) <= W) {
        Lo = Hi;
        if (!P.Has(Hi)) break;
        Hi = A + (Hi - A) * 2;
        if (!P.Has(Hi - 1)) Hi = P.Count();
      }
      if (P.Has(Lo)) {
        while (Hi - Lo > 1) {
          const size_t Mid = Lo + (Hi - Lo) / 2;
          (Width(A, Mid) <= W ? Lo : Hi) = Mid;
        }
      }
      Fit = Lo;
    }
    size_t Z = Fit;  // end of this line; all the rest when it fits
    if (P.Has(Fit)) {
      // Cut after the last blank that fits, else where the run stops fitting, else after one
      // character.
      size_t LastBlank = 0;
      for (size_t I = Fit; I > A; --I)
        if (Blank(I - 1)) {
          LastBlank = I;
          break;
        }
      if (LastBlank) Z = LastBlank;
      else if (Fit == A) Z = A + 1;
      // Never inside a cluster drawn as one: back to its start, or past its end when it alone is
      // wider than the line.
      while (Z > A + 1 && !TextClusterStart(T, At[Z])) --Z;
      while (P.Has(Z) && !TextClusterStart(T, At[Z])) ++Z;
    }
    const int Count = static_cast<int>(Z - A);
    Out.push_back({Ch, Count, At[A], At[Z] - At[A]});
    Ch += Count;
    A = Z;
  }
  return Ch;
}

int TCustomEdit::LineIndexOf(int CharIndex) {
  const auto& L = Lines();
  // The last line starting at or before CharIndex (the lines start in order), else the first.
  const auto Find = [&] {
    const auto It = std::partition_point(L.begin(), L.end(), [&](const TLine& X) { return X.Start <= CharIndex; });
    return It == L.begin() ? 0 : static_cast<int>(It - L.begin()) - 1;
  };
  const int Li = Find();
  if (!L[static_cast<size_t>(Li)].Pending) return Li;
  BreakPending(Li, Li + 1);
  return Find();
}

std::string TCustomEdit::DisplayText(const TLine& L) {
  if (PasswordChar_ && !IsMultiLine()) {
    std::string P = Utf8FromCodePoint(PasswordChar_), R;
    for (int i = 0; i < L.Length; ++i) R += P;
    return R;
  }
  std::string S = Text_.substr(L.ByteStart, L.ByteLength);
  // A trailing blank of a wrapped line takes no room.
  return S;
}

TEditLineLayout& TCustomEdit::LineLayout(const TLine& L) {
  if (!IsMultiLine()) {
    if (!Line_) Line_ = std::make_unique<TEditLineLayout>();
    if (LineVersion_ != TextVersion_) {
      Line_->Assign(Font_.get(), DisplayText(L));
      LineVersion_ = TextVersion_;
    }
    return *Line_;
  }
  if (TEditLineLayout* K = KeptLayoutAt(L)) return *K;
  for (TKeptLine& K : KeptLines_)
    if (K.Text.size() == L.ByteLength && Text_.compare(L.ByteStart, L.ByteLength, K.Text) == 0) {
      K.Used = ++KeptClock_;
      K.ByteStart = L.ByteStart;
      K.Version = TextVersion_;
      return *K.Layout;
    }
  constexpr size_t Kept = 128;
  TKeptLine* Slot = nullptr;
  if (KeptLines_.size() < Kept) {
    KeptLines_.push_back({std::string(), std::make_unique<TEditLineLayout>(), 0});
    Slot = &KeptLines_.back();
  } else {
    Slot = &*std::min_element(KeptLines_.begin(), KeptLines_.end(),
                              [](const TKeptLine& A, const TKeptLine& B) { return A.Used < B.Used; });
  }
  std::string D = DisplayText(L);
  Slot->Layout->Assign(Font_.get(), D);
  Slot->Text = std::move(D);
  Slot->Used = ++KeptClock_;
  Slot->ByteStart = L.ByteStart;
  Slot->Version = TextVersion_;
  return *Slot->Layout;
}

TEditLineLayout* TCustomEdit::KeptLayoutAt(const TLine& L) {
  for (TKeptLine& K : KeptLines_)
    if (K.Version == TextVersion_ && K.ByteStart == L.ByteStart && K.Text.size() == L.ByteLength) {
      K.Used = ++KeptClock_;
      return K.Layout.get();
    }
  return nullptr;
}

// A kept layout the change lies in (or touches) takes it, at the cost of its pieces, unless a line
// break came in: a memo that does not wrap lays out no more of a long line for a key than a
// one-line edit does. The layouts before the change stay where they are, those after it move.
void TCustomEdit::KeptLinesChanged(size_t From, size_t OldEnd, size_t NewEnd) {
  const char* Put = Text_.data() + From;
  const bool Breaks = std::memchr(Put, '\n', NewEnd - From) || std::memchr(Put, '\r', NewEnd - From);
  for (TKeptLine& K : KeptLines_) {
    if (K.Version != TextVersion_) continue;
    const size_t End = K.ByteStart + K.Text.size();
    if (K.ByteStart <= From && OldEnd <= End && !Breaks) {
      const std::string S = Text_.substr(From, NewEnd - From);
      K.Layout->Replace(From - K.ByteStart, OldEnd - K.ByteStart, S);
      K.Text.replace(From - K.ByteStart, OldEnd - From, S);
    } else if (K.ByteStart >= OldEnd) {
      K.ByteStart = K.ByteStart - OldEnd + NewEnd;
    } else if (End > From) {
      continue;
    }
    K.Version = TextVersion_ + 1;
  }
}

int TCustomEdit::LineX(const TLine& L, int CharsInLine) {
  if (CharsInLine >= L.Length) {
    // A multi-line edit measures every line for its scroll range: a measure, not a kept layout,
    // unless the line has one at hand.
    if (IsMultiLine()) {
      if (TEditLineLayout* K = KeptLayoutAt(L)) return TextWidthFromUnits(K->Width());
      return MeasureCanvas(Font_.get()).TextWidth(DisplayText(L));
    }
    return TextWidthFromUnits(LineLayout(L).Width());
  }
  return CaretX(L, CharsInLine);
}

int TCustomEdit::CaretX(const TLine& L, int CharsInLine) {
  const int64_t X = LineLayout(L).CaretX(std::clamp(CharsInLine, 0, L.Length));
  return static_cast<int>(X >= 0 ? X / 1024 : -((-X + 1023) / 1024));
}

int TCustomEdit::LineOffsetX(const TLine& L) {
  DWORD S = EditStyle();
  if (!(S & (ES_RIGHT | ES_CENTER))) return 0;
  int W = FmtRect_.Width();
  int TW = LineX(L, L.Length) + 1;
  if (TW >= W) return 0;
  return (S & ES_RIGHT) ? W - TW : (W - TW) / 2;
}

TPoint TCustomEdit::PointOf(int Pos) {
  int Li = LineIndexOf(Pos);
  // The lines between it and the top one broken, so that their count is its row.
  if (Li > TopLine_) Li += BreakPending(TopLine_, Li);
  else if (Li < TopLine_) BreakPending(Li + 1, TopLine_);
  const TLine L = Lines_[static_cast<size_t>(Li)];
  int InLine = std::clamp(Pos - L.Start, 0, L.Length);
  int X = FmtRect_.Left + LineOffsetX(L) + CaretX(L, InLine) - ScrollX_;
  int Y = FmtRect_.Top + (Li - TopLine_) * LineHeight();
  return {X, Y};
}

TPoint TCustomEdit::PosFromChar(int Index) { return PointOf(std::clamp(Index, 0, GetTextLen())); }

int TCustomEdit::CharFromPos(TPoint P) {
  int LH = LineHeight();
  const int Row = P.Y < FmtRect_.Top ? -1 : (P.Y - FmtRect_.Top) / LH;
  if (Row >= 0) BreakPending(TopLine_, TopLine_ + Row + 1);
  else BreakPending(TopLine_ - 1, TopLine_);
  const auto& Ls = Lines_;
  const int Li = std::clamp(TopLine_ + Row, 0, static_cast<int>(Ls.size()) - 1);
  const TLine L = Ls[static_cast<size_t>(Li)];
  const int64_t X = static_cast<int64_t>(P.X) - FmtRect_.Left - LineOffsetX(L) + ScrollX_;
  // Pango's own hit test of the line as drawn, the trailing half of a cluster giving the
  // position after it.
  TEditLineLayout& T = LineLayout(L);
  const int In = std::clamp(T.HitTest(X * 1024), 0, L.Length);
  if (In < L.Length) return L.Start + In;
  int End = L.Start + L.Length;
  // Past the end of a wrapped line: before its last character, so the caret stays on it.
  if (Li + 1 < static_cast<int>(Ls.size()) && Ls[static_cast<size_t>(Li) + 1].Start == End && L.Length > 0)
    return L.Start + T.PrevStop(L.Length);
  return End;
}

int TCustomEdit::LineFromChar(int Index) {
  if (!IsMultiLine()) return 0;
  const int Li = LineIndexOf(Index);
  return Li + BreakPending(0, Li);  // a line's number counts the lines above it
}

// The lines of a multi-line edit know where the text ends; only a text changed since has its
// characters counted.
int TCustomEdit::GetTextLen() const {
  if (LinesValid_ && LinesMulti_ && !Lines_.empty()) return Lines_.back().Start + Lines_.back().Length;
  if (LineInStep()) return Line_->Length();
  return static_cast<int>(Utf8Length(Text_));
}

// ---- Positions ----

int TCustomEdit::NextPos(int Pos) {
  int Len = GetTextLen();
  if (Pos >= Len) return Len;
  const TLine L = Lines_[static_cast<size_t>(LineIndexOf(Pos))];
  if (Pos >= L.Start && Pos < L.Start + L.Length) return L.Start + LineLayout(L).NextStop(Pos - L.Start);
  size_t B = ByteOf(Pos);
  if (Text_.compare(B, 2, "\r\n") == 0) return Pos + 2;
  return Pos + 1;
}

int TCustomEdit::PrevPos(int Pos) {
  if (Pos <= 0) return 0;
  const TLine L = Lines_[static_cast<size_t>(LineIndexOf(Pos))];
  if (Pos > L.Start && Pos <= L.Start + L.Length) return L.Start + LineLayout(L).PrevStop(Pos - L.Start);
  size_t B = ByteOf(Pos);
  if (B >= 2 && Text_.compare(B - 2, 2, "\r\n") == 0) return Pos - 2;
  return Pos - 1;
}

int TCustomEdit::MoveVisually(int Pos, bool Right) {
  const TLine L = Lines_[static_cast<size_t>(LineIndexOf(Pos))];
  if (Pos < L.Start || Pos > L.Start + L.Length) return Right ? NextPos(Pos) : PrevPos(Pos);
  const int To = LineLayout(L).MoveVisually(Pos - L.Start, Right);
  // Past the line's logical start or end: the line before or after, or the text's start; the
  // caret stays at the end of the text.
  if (To < 0) return IsMultiLine() ? PrevPos(L.Start) : 0;
  if (To > L.Length) return IsMultiLine() ? NextPos(L.Start + L.Length) : Pos;
  return L.Start + To;
}

// Backspace with nothing selected: the cluster before the caret goes, or, where the script
// edits a cluster a character at a time, the last character of its decomposed form.
void TCustomEdit::Backspace() {
  if (Caret_ <= 0) return;
  const int From = PrevPos(Caret_);
  const TLine L = Lines_[static_cast<size_t>(LineIndexOf(Caret_))];
  if (PasswordChar_ || From < L.Start || !LineLayout(L).BackspaceDeletesCharacter(Caret_ - L.Start)) {
    DeleteRange(From, Caret_, 2);
    return;
  }
  const size_t B = ByteOf(From), E = ByteOf(Caret_);
  const std::string Keep = Utf8DropLastOfDecomposed(Text_.substr(B, E - B));
  if (Keep.empty()) {
    DeleteRange(From, Caret_, 2);
    return;
  }
  if (ReadOnly_) {
    MessageBeep(0);
    return;
  }
  const int Count = static_cast<int>(Utf8Length(Keep));
  RecordForUndo(2, B, E, Keep.size());
  const bool Piece = WindowHasText();
  Text_.replace(B, E - B, Keep);
  if (Piece) ReplaceWindowText(Handle_, B, E, Keep);
  NextChangeEnd_ = {true, E, B + Keep.size(), Count - (Caret_ - From)};
  Caret_ = SelAnchor_ = From + Count;
  UndoKind_ = 2;
  Modified_ = true;
  TextChanged(B, Piece);
}

// Words are found walking from the position, at the cost of the characters passed over.
int TCustomEdit::WordStart(int Pos) const {
  int P = std::clamp(Pos, 0, GetTextLen());
  size_t B = ByteOf(P);
  for (const bool Word : {false, true}) {
    while (P > 0) {
      const size_t Prev = Utf8PrevChar(Text_, B);
      if (IsWordChar(Utf8CodePoint(Text_, Prev)) != Word) break;
      B = Prev;
      --P;
    }
  }
  return P;
}

int TCustomEdit::WordEnd(int Pos) const {
  const int N = GetTextLen();
  int P = std::clamp(Pos, 0, N);
  size_t B = ByteOf(P);
  for (; P < N && IsWordChar(Utf8CodePoint(Text_, B)); ++P) B = Utf8NextChar(Text_, B);
  for (; P < N && (Text_[B] == ' ' || Text_[B] == '\t'); ++P) ++B;
  return P;
}

// ---- Selection ----

int TCustomEdit::GetSelStart() const { return std::min(SelAnchor_, Caret_); }
int TCustomEdit::GetSelLength() const { return std::abs(Caret_ - SelAnchor_); }

void TCustomEdit::SetSelStart(int V) {
  V = std::clamp(V, 0, GetTextLen());
  SelAnchor_ = Caret_ = V;
  UndoKind_ = 0;
  ScrollCaretIntoView();
  InvalidateText();
}

void TCustomEdit::SetSelLength(int V) {
  int S = GetSelStart();
  SelAnchor_ = S;
  Caret_ = std::clamp(S + V, 0, GetTextLen());
  UndoKind_ = 0;
  ScrollCaretIntoView();
  InvalidateText();
}

std::string TCustomEdit::GetSelText() const {
  int S = GetSelStart(), L = GetSelLength();
  if (L == 0) return std::string();
  const size_t B = ByteOf(S), E = ByteOf(S + L);
  return Text_.substr(B, E - B);
}

void TCustomEdit::SetSelText(const std::string& V) { Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(V.c_str())); }

void TCustomEdit::SelectAll() {
  SelAnchor_ = 0;
  Caret_ = GetTextLen();
  UndoKind_ = 0;
  ScrollCaretIntoView();
  InvalidateText();
}

void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER); }

void TCustomEdit::SetCaret(int Pos, bool Extend) {
  Caret_ = std::clamp(Pos, 0, GetTextLen());
  if (!Extend) SelAnchor_ = Caret_;
  UndoKind_ = 0;
  ScrollCaretIntoView();
  InvalidateText();
}

// ---- Changing the text ----

void TCustomEdit::SnapshotForUndo(int Kind) {
  if (Kind != 0 && Kind == UndoKind_ && CanUndo_) {
    // The step goes on over changes of any shape: it keeps the whole text it began with.
    if (!UndoWhole_) UndoText_ = std::string(Text_).replace(UndoFrom_, UndoLen_, UndoText_);
    UndoWhole_ = true;
    return;
  }
  UndoText_ = Text_;
  UndoWhole_ = true;
  UndoAnchor_ = SelAnchor_;
  UndoCaret_ = Caret_;
  CanUndo_ = true;
  UndoKind_ = Kind;
}

// The undo step keeps the bytes a change replaces, not the whole text: a run of keys of one kind
// grows the piece it covers by what each key reaches beyond it.
void TCustomEdit::RecordForUndo(int Kind, size_t B, size_t E, size_t NewSize) {
  if (Kind != 0 && Kind == UndoKind_ && CanUndo_) {
    if (UndoWhole_) return;
    if (B < UndoFrom_) {
      UndoText_.insert(0, Text_, B, UndoFrom_ - B);
      UndoLen_ += UndoFrom_ - B;
      UndoFrom_ = B;
    }
    const size_t End = UndoFrom_ + UndoLen_;
    if (E > End) {
      UndoText_.append(Text_, End, E - End);
      UndoLen_ += E - End;
    }
    UndoLen_ = UndoLen_ - (E - B) + NewSize;
    return;
  }
  UndoText_.assign(Text_, B, E - B);
  UndoFrom_ = B;
  UndoLen_ = NewSize;
  UndoWhole_ = false;
  UndoAnchor_ = SelAnchor_;
  UndoCaret_ = Caret_;
  CanUndo_ = true;
  UndoKind_ = Kind;
}

bool TCustomEdit::InsertText(const std::string& In, bool Typing, bool Program) {
  if (ReadOnly_ && !Program) {
    MessageBeep(0);
    return false;
  }
  std::string S = In;
  DWORD Style = EditStyle();
  if (!IsMultiLine()) {
    size_t Brk = S.find_first_of("\r\n");
    if (Brk != std::string::npos) S.resize(Brk);
  }
  if (Style & ES_UPPERCASE) S = AnsiUpperCase(S);
  else if (Style & ES_LOWERCASE) S = AnsiLowerCase(S);
  int Len = GetTextLen(), SelS = GetSelStart(), SelL = GetSelLength();
  int Count = static_cast<int>(Utf8Length(S));
  if (MaxLength_ > 0) {
    int Room = MaxLength_ - (Len - SelL);
    if (Count > Room) {
      if (Room <= 0 && (Typing || SelL == 0)) {
        MessageBeep(0);
        if (!(SelL > 0 && !Typing)) return false;
      }
      Room = std::max(0, Room);
      S = S.substr(0, Utf8ByteOffset(S, static_cast<size_t>(Room)));
      Count = Room;
      if (Typing && Count == 0) return false;
    }
  }
  if (S.empty() && SelL == 0) return false;
  const size_t B = ByteOf(SelS), E = ByteOf(SelS + SelL);
  RecordForUndo(Typing && SelL == 0 ? 1 : 0, B, E, S.size());
  const bool Piece = WindowHasText();
  Text_.replace(B, E - B, S);
  if (Piece) ReplaceWindowText(Handle_, B, E, S);
  NextChangeEnd_ = {true, E, B + S.size(), Count - SelL};
  Caret_ = SelAnchor_ = SelS + Count;
  if (Typing) UndoKind_ = 1;
  Modified_ = true;
  TextChanged(B, Piece);
  return true;
}

void TCustomEdit::DeleteRange(int From, int To, int Kind) {
  if (ReadOnly_) {
    MessageBeep(0);
    return;
  }
  if (From > To) std::swap(From, To);
  From = std::clamp(From, 0, GetTextLen());
  To = std::clamp(To, 0, GetTextLen());
  if (From == To) return;
  const size_t B = ByteOf(From), E = ByteOf(To);
  RecordForUndo(Kind, B, E, 0);
  const bool Piece = WindowHasText();
  Text_.erase(B, E - B);
  if (Piece) ReplaceWindowText(Handle_, B, E, std::string());
  NextChangeEnd_ = {true, E, B, From - To};
  Caret_ = SelAnchor_ = From;
  UndoKind_ = Kind;
  Modified_ = true;
  TextChanged(B, Piece);
}

namespace {

size_t SameBytes(const std::string& A, const std::string& B) {
  const size_t N = std::min(A.size(), B.size());
  return static_cast<size_t>(std::mismatch(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(N), B.begin()).first - A.begin());
}

}  // namespace

// A text set as a whole: caret and view at the start, nothing to undo, not modified.
void TCustomEdit::StartAfresh() {
  Caret_ = SelAnchor_ = 0;
  ScrollX_ = 0;
  TopLine_ = 0;
  CanUndo_ = false;
  UndoKind_ = 0;
  Modified_ = false;
}

void TCustomEdit::SetEditText(const std::string& S) {
  const size_t Same = SameBytes(Text_, S);
  Text_ = S;
  StartAfresh();
  TextChanged(Same);
}

bool TCustomEdit::ReplaceEditText(size_t From, size_t To, const std::string& S) {
  From = std::min(From, Text_.size());
  To = std::clamp(To, From, Text_.size());
  if (S.size() == To - From && Text_.compare(From, To - From, S) == 0) return false;
  // OnChange may free the edit.
  TComponentWatch Watch(this);
  NextChangeEnd_ = {true, To, From + S.size(),
                    static_cast<int>(Utf8Length(S)) - static_cast<int>(Utf8Length(Text_.substr(From, To - From)))};
  // The window keeps the text too: it takes the same piece while it has the text as it was.
  const bool Piece = WindowHasText();
  Text_.replace(From, To - From, S);
  if (Piece) ReplaceWindowText(Handle_, From, To, S);
  StartAfresh();
  TextChanged(From, Piece);
  if (Watch.Gone()) return true;
  Perform(CM_TEXTCHANGED);
  return true;
}

bool TCustomEdit::WindowHasText() const {
  return Handle_ && static_cast<size_t>(DefWindowProc(Handle_, WM_GETTEXTLENGTH, 0, 0)) == Text_.size();
}

void TCustomEdit::TextChanged(size_t ChangedFrom, bool WindowHasText) {
  // Lines made for the text as it was can be partly kept (see Lines).
  if (LinesValid_ && LinesMulti_) {
    LinesTextOnly_ = true;
    LinesChangedAt_ = ChangedFrom;
    LinesChangeEnd_ = NextChangeEnd_;
  } else if (LinesTextOnly_) {
    LinesChangedAt_ = std::min(LinesChangedAt_, ChangedFrom);
    LinesChangeEnd_.Known = false;
  }
  // A one-line edit's layout takes the changed piece, at the cost of the pieces it touches; so do
  // the kept layouts of a multi-line edit's lines.
  const bool Known = NextChangeEnd_.Known && ChangedFrom <= NextChangeEnd_.NewEnd && NextChangeEnd_.NewEnd <= Text_.size();
  if (Line_ && LineVersion_ == TextVersion_ && !IsMultiLine() && !PasswordChar_ && Known) {
    Line_->Replace(ChangedFrom, NextChangeEnd_.OldEnd,
                   Text_.substr(ChangedFrom, NextChangeEnd_.NewEnd - ChangedFrom));
    LineVersion_ = TextVersion_ + 1;
  }
  if (IsMultiLine() && Known) KeptLinesChanged(ChangedFrom, NextChangeEnd_.OldEnd, NextChangeEnd_.NewEnd);
  NextChangeEnd_.Known = false;
  LinesValid_ = false;
  ++TextVersion_;
  // Only a caret or anchor inside the text needs its length: the lines of a multi-line edit give
  // it at the cost of what changed, else it is a pass over the whole text.
  if (Caret_ != 0 || SelAnchor_ != 0) {
    if (IsMultiLine()) Lines();
    const int Len = GetTextLen();
    Caret_ = std::clamp(Caret_, 0, Len);
    SelAnchor_ = std::clamp(SelAnchor_, 0, Len);
  }
  if (Handle_ && !WindowHasText) DefWindowProc(Handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text_.c_str()));
  UpdateScrollBars();
  ScrollCaretIntoView();
  InvalidateText();
  if (CreatingText_) return;
  if (Handle_) {
    // The notifications' handlers may free the edit.
    TComponentWatch Watch(this);
    SendCommandNotify(this, EN_UPDATE);
    if (Watch.Gone()) return;
    SendCommandNotify(this, EN_CHANGE);
  } else {
    Change();
  }
}

void TCustomEdit::SetText(const std::string& V) {
  if (V == Text_) return;
  std::string Copy = V;
  // OnChange may free the edit.
  TComponentWatch Watch(this);
  if (Handle_) Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Copy.c_str()));
  else SetEditText(Copy);
  if (Watch.Gone()) return;
  Perform(CM_TEXTCHANGED);
}

void TCustomEdit::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

// ---- Scrolling and painting ----

void TCustomEdit::InvalidateText() {
  if (Handle_) InvalidateRect(Handle_, nullptr, false);
}

void TCustomEdit::ScrollCaretIntoView() {
  if (!Handle_ && FmtRect_.Width() <= 0) return;
  const int Li = LineIndexOf(Caret_);
  const TLine L = Lines_[static_cast<size_t>(Li)];
  bool Wrap = IsMultiLine() && !(EditStyle() & ES_AUTOHSCROLL);
  int W = FmtRect_.Width();
  if (!Wrap) {
    int CX = LineOffsetX(L) + CaretX(L, Caret_ - L.Start);
    if (CX - ScrollX_ < 0) ScrollX_ = std::max(0, CX - W / 4);
    else if (CX - ScrollX_ > W - 2) ScrollX_ = CX - W + 2;
    // No blank area after the text when it shrank.
    if (!IsMultiLine() && ScrollX_ > 0) {
      const int TW = LineX(L, L.Length) + LineOffsetX(L);
      if (TW - ScrollX_ < W - 2) ScrollX_ = std::max(0, TW - W + 2);
    }
  } else {
    ScrollX_ = 0;
  }
  if (IsMultiLine()) {
    ShowLine(Li);
    TopLine_ = std::clamp(TopLine_, 0, std::max(0, static_cast<int>(Lines_.size()) - 1));
    UpdateScrollBars();
  }
}

void TCustomEdit::UpdateScrollBars() {
  if (!Handle_ || !IsMultiLine()) return;
  DWORD S = EditStyle();
  if (S & WS_VSCROLL) {
    SCROLLINFO I;
    I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    I.nMin = 0;
    I.nMax = static_cast<int>(Lines().size()) - 1;
    I.nPage = static_cast<UINT>(std::max(1, FmtRect_.Height() / LineHeight()));
    I.nPos = TopLine_;
    SetScrollInfo(Handle_, SB_VERT, &I, true);
  }
  if (S & WS_HSCROLL) {
    Lines();
    if (!WidthsKept_) {
      LineWidths_.clear();
      for (TLine& L : Lines_) ++LineWidths_[L.Width = LineX(L, L.Length)];
      WidthsKept_ = true;
    }
    const int MaxW = LineWidths_.empty() ? 0 : std::max(0, LineWidths_.rbegin()->first);
    SCROLLINFO I;
    I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    I.nMin = 0;
    I.nMax = MaxW;
    I.nPage = static_cast<UINT>(std::max(1, FmtRect_.Width()));
    I.nPos = ScrollX_;
    SetScrollInfo(Handle_, SB_HORZ, &I, true);
  }
}

void TCustomEdit::PaintWindow(HDC DC) {
  TRect CR = GetClientRect();
  bool Enabled = IsEnabledAll();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(Color_);
  DC->FillRect(CR);
  DC->GetFont()->Assign(Font_.get());
  TColor TextColor = Enabled ? Font_->GetColor() : clGrayText;
  int Saved = SaveDC(DC);
  IntersectClipRect(DC, FmtRect_.Left, FmtRect_.Top, FmtRect_.Right, FmtRect_.Bottom);
  int LH = LineHeight();
  BreakPending(TopLine_, TopLine_ + FmtRect_.Height() / LH + 1);
  const auto& Ls = Lines_;
  bool ShowSel = GetSelLength() > 0 && (Focused() || (EditStyle() & ES_NOHIDESEL));
  int SelS = GetSelStart(), SelE = SelS + GetSelLength();
  DC->GetBrush()->SetStyle(bsClear);
  const int CaretLine = Preedit_.empty() ? -1 : LineIndexOf(Caret_);
  for (int i = TopLine_; i < static_cast<int>(Ls.size()); ++i) {
    int Y = FmtRect_.Top + (i - TopLine_) * LH;
    if (Y >= FmtRect_.Bottom) break;
    const TLine L = Ls[static_cast<size_t>(i)];
    int X0 = FmtRect_.Left + LineOffsetX(L) - ScrollX_;
    if (i == CaretLine) {
      PaintPreeditLine(DC, L, X0, Y, TextColor);
      continue;
    }
    TEditLineLayout& T = LineLayout(L);
    // The line is drawn once, then the selection's ranges as drawn are filled and the same line
    // drawn over them in the highlight colour, clipped to them.
    T.Draw(DC, X0, Y, FmtRect_.Left, FmtRect_.Right, TextColor);
    if (ShowSel) {
      int A = std::max(SelS, L.Start) - L.Start, B = std::min(SelE, L.Start + L.Length) - L.Start;
      bool BreakSelected = SelS <= L.Start + L.Length && SelE > L.Start + L.Length && i + 1 < static_cast<int>(Ls.size());
      std::vector<TRect> Marked;
      const auto Pixels = [](int64_t U) { return static_cast<int>(U >= 0 ? U / 1024 : -((-U + 1023) / 1024)); };
      if (A < B)
        for (const auto& R : T.Ranges(std::max(A, 0), B)) Marked.push_back(Rect(X0 + Pixels(R.first), Y, X0 + Pixels(R.second), Y + LH));
      if (BreakSelected) {
        const int XE = X0 + LineX(L, L.Length);
        Marked.push_back(Rect(XE, Y, XE + 4, Y + LH));
      }
      for (const TRect& R : Marked) {
        DC->GetBrush()->SetStyle(bsSolid);
        DC->GetBrush()->SetColor(clHighlight);
        DC->FillRect(R);
        T.Draw(DC, X0, Y, R.Left, R.Right, clHighlightText, &R);
      }
      DC->GetBrush()->SetStyle(bsClear);
    }
  }
  if (Focused() && CaretVisible_ && GetSelLength() == 0 && Preedit_.empty()) {
    TPoint P = PointOf(Caret_);
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(Font_->GetColor());
    DC->FillRect(Rect(P.X, P.Y, P.X + 1, P.Y + LH));
  }
  RestoreDC(DC, Saved);
}

// The caret's line while the input method composes: the text it has so far shown at the caret,
// underlined, with the caret at its cursor. The line is laid out with it only for the paint.
void TCustomEdit::PaintPreeditLine(HDC DC, const TLine& L, int X0, int Y, TColor TextColor) {
  const std::string D = DisplayText(L);
  const int In = std::clamp(Caret_ - L.Start, 0, L.Length);
  const size_t At = Utf8ByteOffset(D, static_cast<size_t>(In));
  TEditLineLayout T;
  T.Assign(Font_.get(), D.substr(0, At) + Preedit_ + D.substr(At));
  T.Draw(DC, X0, Y, FmtRect_.Left, FmtRect_.Right, TextColor);
  const int Count = static_cast<int>(Utf8Length(Preedit_));
  const int LH = LineHeight();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(TextColor);
  for (const auto& R : T.Ranges(In, In + Count))
    DC->FillRect(Rect(X0 + static_cast<int>(R.first / 1024), Y + LH - 1, X0 + static_cast<int>(R.second / 1024), Y + LH));
  const int Cursor = In + static_cast<int>(Utf8Length(Preedit_.substr(0, static_cast<size_t>(PreeditCursor_))));
  if (Focused()) {
    const int X = X0 + static_cast<int>(T.CaretX(Cursor) / 1024);
    DC->FillRect(Rect(X, Y, X + 1, Y + LH));
  }
  DC->GetBrush()->SetStyle(bsClear);
}

// ---- Messages ----

bool TCustomEdit::FocusByMouse() {
  if (!CanFocus() || Focused()) return true;
  // The focus change runs the other control's OnExit and this one's OnEnter, which may free
  // this edit or its form.
  TComponentWatch Watch(this);
  MouseFocusing_ = true;
  SetFocus();
  if (Watch.Gone()) return false;
  MouseFocusing_ = false;
  return true;
}

void TCustomEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: {
      if (!InState(csDesigning)) {
        if (!FocusByMouse()) return;
        TPoint P = LParamToPoint(M.LParam);
        SetCaret(CharFromPos(P), (M.WParam & MK_SHIFT) != 0);
        MouseSelecting_ = true;
        PreferredX_ = -1;
        // The edit holds the mouse until the button comes up, wherever that is.
        if (Handle_) SetCapture(Handle_);
      }
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The first click of the pair may have come before the focus went elsewhere.
      if (!InState(csDesigning) && !FocusByMouse()) return;
      int P = CharFromPos(LParamToPoint(M.LParam));
      SelAnchor_ = WordStart(P < GetTextLen() ? P + 1 : P);
      if (SelAnchor_ > P) SelAnchor_ = P;
      Caret_ = WordEnd(P);
      // The word only, not the blanks after it.
      for (size_t B = ByteOf(Caret_); Caret_ > SelAnchor_ && B > 0 && (Text_[B - 1] == ' ' || Text_[B - 1] == '\t'); --B)
        --Caret_;
      UndoKind_ = 0;
      MouseSelecting_ = false;
      ScrollCaretIntoView();
      InvalidateText();
      break;
    }
    case WM_MOUSEMOVE:
      if (MouseSelecting_ && (M.WParam & MK_LBUTTON)) SetCaret(CharFromPos(LParamToPoint(M.LParam)), true);
      break;
    case WM_LBUTTONUP:
      MouseSelecting_ = false;
      if (Handle_ && GetCapture() == Handle_) ReleaseCapture();
      break;
    case WM_CAPTURECHANGED:
      MouseSelecting_ = false;
      break;
    case CN_COMMAND:
      if (HiWord(M.WParam) == EN_CHANGE && !CreatingText_) Change();
      return;
    case CM_TEXTCHANGED:
      InvalidateText();
      return;
    case CM_ENTER:
      if (AutoSelect_ && !MouseFocusing_ && !IsMultiLine()) SelectAll();
      break;
    case CM_FONTCHANGED:
      InvalidateLines();
      TWinControl::WndProc(M);
      if (AutoSize_) AdjustSize();
      UpdateScrollBars();  // the lines' widths and count follow the font
      return;
    case WM_SIZE:
      ResetFormatRect();
      FmtRectSet_ = false;
      UpdateScrollBars();
      break;
    case WM_STYLECHANGED:
      InvalidateLines();
      InvalidateText();
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

void TCustomEdit::DefaultHandler(TMessage& M) {
  if (EditDefault(M)) return;
  TWinControl::DefaultHandler(M);
}

bool TCustomEdit::EditDefault(TMessage& M) {
  // Counting the characters is a pass over the whole text: only the messages that need it do.
  const auto Len = [this] { return GetTextLen(); };
  switch (M.Msg) {
    case WM_SETTEXT:
      SetEditText(M.LParam ? std::string(reinterpret_cast<const char*>(M.LParam)) : std::string());
      M.Result = 1;
      return true;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (IsMultiLine() ? static_cast<LRESULT>(DLGC_WANTALLKEYS) : 0);
      return true;
    case WM_SETFOCUS:
      CaretVisible_ = true;
      if (Handle_) SetTimer(Handle_, kCaretTimer, kCaretBlink);
      ScrollCaretIntoView();
      if (Handle_) {
        const TPoint P = PointOf(Caret_);
        SetImeCaretRect(Handle_, Rect(P.X, P.Y, P.X + 1, P.Y + LineHeight()));
      }
      InvalidateText();
      if (Handle_) SendCommandNotify(this, EN_SETFOCUS);
      M.Result = 0;
      return true;
    case WM_KILLFOCUS:
      if (Handle_) KillTimer(Handle_, kCaretTimer);
      MouseSelecting_ = false;
      Preedit_.clear();
      InvalidateText();
      if (Handle_) SendCommandNotify(this, EN_KILLFOCUS);
      M.Result = 0;
      return true;
    case WM_IME_COMPOSITION: {
      // The input method's text so far, drawn at the caret; what it commits comes as characters.
      const auto* C = reinterpret_cast<const TImeComposition*>(M.LParam);
      Preedit_ = C ? C->Text : std::string();
      PreeditCursor_ = C ? std::clamp(C->CursorBytes, 0, static_cast<int>(Preedit_.size())) : 0;
      if (Handle_) {
        const TPoint P = PointOf(Caret_);
        SetImeCaretRect(Handle_, Rect(P.X, P.Y, P.X + 1, P.Y + LineHeight()));
      }
      InvalidateText();
      M.Result = 0;
      return true;
    }
    case WM_TIMER:
      if (M.WParam == kCaretTimer) {
        CaretVisible_ = !CaretVisible_;
        InvalidateText();
        return true;
      }
      return false;
    case WM_KEYDOWN: {
      bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
      bool Multi = IsMultiLine();
      auto Key = static_cast<Word>(M.WParam);
      int SelS = GetSelStart(), SelE = SelS + GetSelLength();
      auto Vertical = [&](int Delta) {
        TPoint P = PointOf(Caret_);
        if (PreferredX_ < 0) PreferredX_ = P.X;
        int Li = LineIndexOf(Caret_);
        // The lines passed over broken, so that Delta counts lines as they show.
        if (Delta > 0) BreakPending(Li, Li + Delta + 1);
        else Li += BreakPending(Li + Delta, Li);
        int Target = ShowLine(std::clamp(Li + Delta, 0, static_cast<int>(Lines_.size()) - 1));
        int LH = LineHeight();
        int Keep = PreferredX_;
        int Pos = CharFromPos({PreferredX_, FmtRect_.Top + (Target - TopLine_) * LH + LH / 2});
        SetCaret(Pos, Shift);
        PreferredX_ = Keep;
      };
      switch (Key) {
        case VK_LEFT:
        case VK_RIGHT: {
          bool Left = Key == VK_LEFT;
          int P;
          if (!Shift && SelS != SelE && !Ctrl) {
            // The end of the selection on that side as drawn.
            const TPoint C = PointOf(Caret_), A = PointOf(SelAnchor_);
            const bool CaretFirst = C.Y != A.Y ? C.Y < A.Y : C.X < A.X;
            P = Left == CaretFirst ? Caret_ : SelAnchor_;
          } else if (Ctrl) {
            P = Left ? WordStart(Caret_) : WordEnd(Caret_);
          } else {
            P = MoveVisually(Caret_, !Left);
          }
          PreferredX_ = -1;
          SetCaret(P, Shift);
          break;
        }
        case VK_UP:
        case VK_DOWN:
          if (!Multi) {
            SetCaret(Key == VK_UP ? PrevPos(Caret_) : NextPos(Caret_), Shift);
          } else {
            Vertical(Key == VK_UP ? -1 : 1);
          }
          break;
        case VK_PRIOR:
        case VK_NEXT:
          if (Multi) {
            int Page = std::max(1, FmtRect_.Height() / LineHeight());
            Vertical(Key == VK_PRIOR ? -Page : Page);
          }
          break;
        case VK_HOME:
        case VK_END: {
          PreferredX_ = -1;
          if (Ctrl || !Multi) {
            SetCaret(Key == VK_HOME ? 0 : Len(), Shift);
          } else {
            const TLine L = Lines_[static_cast<size_t>(LineIndexOf(Caret_))];
            SetCaret(Key == VK_HOME ? L.Start : L.Start + L.Length, Shift);
          }
          break;
        }
        case VK_DELETE:
          if (Shift) {
            Perform(WM_CUT);
          } else if (SelS != SelE) {
            Perform(WM_CLEAR);
          } else if (Ctrl) {
            DeleteRange(Caret_, WordEnd(Caret_), 2);
          } else {
            DeleteRange(Caret_, NextPos(Caret_), 2);
          }
          break;
        case VK_INSERT:
          if (Ctrl) Perform(WM_COPY);
          else if (Shift) Perform(WM_PASTE);
          break;
        default: break;
      }
      M.Result = 0;
      return true;
    }
    case WM_CHAR: {
      auto Ch = static_cast<char32_t>(M.WParam);
      M.Result = 0;
      switch (Ch) {
        case 1: SelectAll(); return true;
        case 3: Perform(WM_COPY); return true;
        case 22: Perform(WM_PASTE); return true;
        case 24: Perform(WM_CUT); return true;
        case 26: Perform(WM_UNDO); return true;
        case 8:
          if (GetSelLength() > 0) {
            if (ReadOnly_) MessageBeep(0);
            else DeleteRange(GetSelStart(), GetSelStart() + GetSelLength(), 0);
          } else {
            Backspace();
          }
          return true;
        case 13:
          if (IsMultiLine()) InsertText("\r\n", true);
          else MessageBeep(0);
          return true;
        case 10:
          // Ctrl+Enter: a line break in a multi-line edit, also where Enter itself is taken elsewhere.
          if (IsMultiLine()) InsertText("\r\n", true);
          return true;
        case 9:
          if (IsMultiLine()) InsertText("\t", true);
          return true;
        default: break;
      }
      if (Ch < 32 || Ch == 127) return true;
      if ((EditStyle() & ES_NUMBER) && (Ch < '0' || Ch > '9')) {
        MessageBeep(0);
        return true;
      }
      InsertText(Utf8FromCodePoint(Ch), true);
      return true;
    }
    case WM_COPY:
      if (GetSelLength() > 0 && !PasswordChar_) EditClipboardSetText(GetSelText());
      return true;
    case WM_CUT:
      if (GetSelLength() > 0 && !PasswordChar_ && !ReadOnly_) {
        EditClipboardSetText(GetSelText());
        DeleteRange(GetSelStart(), GetSelStart() + GetSelLength(), 0);
      }
      return true;
    case WM_PASTE:
      if (EditClipboardHasText()) InsertText(EditClipboardGetText(), false);
      return true;
    case WM_CLEAR:
      if (GetSelLength() > 0) DeleteRange(GetSelStart(), GetSelStart() + GetSelLength(), 0);
      return true;
    case WM_UNDO:
    case EM_UNDO:
      if (!CanUndo_ || ReadOnly_) {
        M.Result = 0;
        return true;
      }
      std::swap(SelAnchor_, UndoAnchor_);
      std::swap(Caret_, UndoCaret_);
      UndoKind_ = 0;
      Modified_ = true;
      if (UndoWhole_) {
        std::swap(Text_, UndoText_);
        TextChanged(SameBytes(Text_, UndoText_));
      } else {
        // The piece goes back, and what stood there is kept for the undo after.
        std::string Now = Text_.substr(UndoFrom_, UndoLen_);
        const bool Piece = WindowHasText();
        Text_.replace(UndoFrom_, UndoLen_, UndoText_);
        if (Piece) ReplaceWindowText(Handle_, UndoFrom_, UndoFrom_ + UndoLen_, UndoText_);
        NextChangeEnd_ = {true, UndoFrom_ + UndoLen_, UndoFrom_ + UndoText_.size(),
                          static_cast<int>(Utf8Length(UndoText_)) - static_cast<int>(Utf8Length(Now))};
        UndoLen_ = UndoText_.size();
        UndoText_ = std::move(Now);
        TextChanged(UndoFrom_, Piece);
      }
      M.Result = 1;
      return true;
    case EM_CANUNDO: M.Result = CanUndo_ ? 1 : 0; return true;
    case EM_EMPTYUNDOBUFFER:
      CanUndo_ = false;
      UndoKind_ = 0;
      UndoText_.clear();
      return true;
    case EM_GETMODIFY: M.Result = Modified_ ? 1 : 0; return true;
    case EM_SETMODIFY: Modified_ = M.WParam != 0; return true;
    case EM_LIMITTEXT: MaxLength_ = static_cast<int>(M.WParam); return true;
    case EM_SETPASSWORDCHAR:
      PasswordChar_ = static_cast<char32_t>(M.WParam);
      if (Handle_) {
        intptr_t S = GetWindowLongPtr(Handle_, GWL_STYLE);
        S = PasswordChar_ ? (S | ES_PASSWORD) : (S & ~static_cast<intptr_t>(ES_PASSWORD));
        SetWindowLongPtr(Handle_, GWL_STYLE, S);
      }
      InvalidateLines();
      ScrollCaretIntoView();
      InvalidateText();
      return true;
    case EM_GETPASSWORDCHAR: M.Result = static_cast<LRESULT>(PasswordChar_); return true;
    case EM_SETREADONLY:
      ReadOnly_ = M.WParam != 0;
      if (Handle_) {
        intptr_t S = GetWindowLongPtr(Handle_, GWL_STYLE);
        S = ReadOnly_ ? (S | ES_READONLY) : (S & ~static_cast<intptr_t>(ES_READONLY));
        SetWindowLongPtr(Handle_, GWL_STYLE, S);
      }
      M.Result = 1;
      return true;
    case EM_GETSEL: {
      auto S = static_cast<DWORD>(GetSelStart()), E = static_cast<DWORD>(GetSelStart() + GetSelLength());
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = S;
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = E;
      M.Result = (S > 0xFFFF || E > 0xFFFF) ? -1 : MakeLParam(static_cast<int>(S), static_cast<int>(E));
      return true;
    }
    case EM_SETSEL: {
      auto S = static_cast<int>(static_cast<intptr_t>(M.WParam)), E = static_cast<int>(M.LParam);
      if (S < 0) {
        SelAnchor_ = Caret_;
      } else {
        const int L = Len();
        if (E < 0) E = L;
        S = std::min(S, L);
        E = std::min(E, L);
        SelAnchor_ = S;
        Caret_ = E;
      }
      UndoKind_ = 0;
      ScrollCaretIntoView();
      InvalidateText();
      return true;
    }
    case EM_REPLACESEL: {
      std::string S = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      if (M.WParam) {
        InsertText(S, false, true);
        return true;
      }
      // Not undoable: the undo step stays the one before, which gives back the whole text it
      // knew (this change too is undone by it).
      bool Saved = CanUndo_;
      std::string SavedText;
      if (CanUndo_ && UndoWhole_) SavedText = UndoText_;
      else if (CanUndo_) SavedText = std::string(Text_).replace(UndoFrom_, UndoLen_, UndoText_);
      int SA = UndoAnchor_, SC = UndoCaret_, SK = UndoKind_;
      InsertText(S, false, true);
      CanUndo_ = Saved;
      UndoText_ = std::move(SavedText);
      UndoWhole_ = true;
      UndoAnchor_ = SA, UndoCaret_ = SC, UndoKind_ = SK;
      return true;
    }
    case EM_GETRECT:
      if (M.LParam) *reinterpret_cast<TRect*>(M.LParam) = FmtRect_;
      return true;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // The formatting rectangle applies to multi-line edits only, as on the platform we mirror.
      if (!IsMultiLine()) return true;
      if (!M.LParam) {
        FmtRectSet_ = false;
        ResetFormatRect();
      } else {
        FmtRect_ = *reinterpret_cast<const TRect*>(M.LParam);
        FmtRectSet_ = true;
      }
      ScrollCaretIntoView();
      if (M.Msg == EM_SETRECT) InvalidateText();
      return true;
    case EM_SETMARGINS:
      if (M.WParam & EC_LEFTMARGIN) LeftMargin_ = LoWord(static_cast<uintptr_t>(M.LParam));
      if (M.WParam & EC_RIGHTMARGIN) RightMargin_ = HiWord(static_cast<uintptr_t>(M.LParam));
      ResetFormatRect();
      InvalidateText();
      return true;
    case EM_GETMARGINS: M.Result = MakeLParam(LeftMargin_, RightMargin_); return true;
    case EM_POSFROMCHAR: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (I < 0 || I >= Len()) {
        M.Result = -1;
        return true;
      }
      TPoint P = PointOf(I);
      M.Result = MakeLParam(P.X, P.Y);
      return true;
    }
    case EM_CHARFROMPOS: {
      TPoint P = LParamToPoint(M.LParam);
      int C = CharFromPos(P);
      M.Result = MakeLParam(C, LineFromChar(C));
      return true;
    }
    case EM_LINEFROMCHAR: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (I < 0) I = GetSelLength() > 0 ? GetSelStart() : Caret_;
      M.Result = LineFromChar(I);
      return true;
    }
    case EM_LINEINDEX: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (I < 0) I = LineFromChar(Caret_);
      BreakAll();
      const auto& Ls = Lines_;
      M.Result = I < static_cast<int>(Ls.size()) ? Ls[static_cast<size_t>(I)].Start : -1;
      return true;
    }
    case EM_LINELENGTH: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (I < 0) I = Caret_;
      const int Li = LineIndexOf(I);
      M.Result = Lines_[static_cast<size_t>(Li)].Length;
      return true;
    }
    case EM_GETLINECOUNT:
      BreakAll();
      M.Result = static_cast<LRESULT>(Lines_.size());
      return true;
    case EM_GETLINE: {
      BreakAll();
      const auto& Ls = Lines_;
      auto I = static_cast<size_t>(M.WParam);
      if (I >= Ls.size() || !M.LParam) {
        M.Result = 0;
        return true;
      }
      auto* Buf = reinterpret_cast<char*>(M.LParam);
      Word Size = 0;
      std::memcpy(&Size, Buf, sizeof(Word));
      size_t N = std::min<size_t>(Size, Ls[I].ByteLength);
      std::memcpy(Buf, Text_.data() + Ls[I].ByteStart, N);
      M.Result = static_cast<LRESULT>(N);
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      if (IsMultiLine()) BreakPending(0, TopLine_);
      M.Result = IsMultiLine() ? TopLine_ : CharFromPos({FmtRect_.Left, FmtRect_.Top});
      return true;
    case EM_LINESCROLL:
      if (IsMultiLine()) {
        BreakAround(TopLine_, std::max(0, -static_cast<int>(M.LParam)), std::max(0, static_cast<int>(M.LParam)));
        TopLine_ = std::clamp(TopLine_ + static_cast<int>(M.LParam), 0, std::max(0, static_cast<int>(Lines().size()) - 1));
        UpdateScrollBars();
        InvalidateText();
      }
      M.Result = 1;
      return true;
    case EM_SCROLLCARET: ScrollCaretIntoView(); InvalidateText(); return true;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      if (!IsMultiLine()) return false;
      bool V = M.Msg == WM_VSCROLL;
      int Code = LoWord(M.WParam);
      int Page = V ? std::max(1, FmtRect_.Height() / LineHeight()) : std::max(1, FmtRect_.Width() - 8);
      int Step = V ? 1 : 8;
      int& Pos = V ? TopLine_ : ScrollX_;
      // The lines a move can reach broken, so that it counts them as they show; the end of the
      // text is the last page of its lines.
      const int Count = static_cast<int>(Lines().size());
      if (V && Code == SB_BOTTOM) BreakPending(Count - Page - 1, Count);
      else if (V && Code != SB_THUMBTRACK && Code != SB_THUMBPOSITION) BreakAround(TopLine_, Page, Page);
      int Max = V ? std::max(0, static_cast<int>(Lines().size()) - Page) : 1 << 20;
      switch (Code) {
        case SB_LINEUP: Pos -= Step; break;
        case SB_LINEDOWN: Pos += Step; break;
        case SB_PAGEUP: Pos -= Page; break;
        case SB_PAGEDOWN: Pos += Page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: Pos = HiWord(M.WParam); break;
        case SB_TOP: Pos = 0; break;
        case SB_BOTTOM: Pos = Max; break;
        default: break;
      }
      Pos = std::clamp(Pos, 0, Max);
      UpdateScrollBars();
      InvalidateText();
      return true;
    }
    case WM_MOUSEWHEEL:
      if (IsMultiLine()) {
        int Delta = GetWheelDeltaWParam(M.WParam);
        int Lines3 = Delta > 0 ? -3 : 3;
        BreakAround(TopLine_, 3, 3);
        TopLine_ = std::clamp(TopLine_ + Lines3, 0, std::max(0, static_cast<int>(Lines().size()) - 1));
        UpdateScrollBars();
        InvalidateText();
        M.Result = 1;
        return true;
      }
      return false;
    default: return false;
  }
}

// ---- Memo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  Width_ = 185;
  Height_ = 89;
  AutoSize_ = false;
  ExtraStyle_ = ES_MULTILINE;
  RemovedStyle_ = ES_AUTOHSCROLL;
  ControlStyle.Exclude(csFixedHeight);
  Lines_ = std::make_unique<TMemoStrings>(this);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  P.Style |= ES_MULTILINE;
  if (WordWrap_) P.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  if (ScrollBars_ == ssVertical || ScrollBars_ == ssBoth) P.Style |= WS_VSCROLL;
  if (ScrollBars_ == ssHorizontal || ScrollBars_ == ssBoth) P.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle V) {
  if (ScrollBars_ == V) return;
  ScrollBars_ = V;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool V) {
  if (WordWrap_ == V) return;
  WordWrap_ = V;
  RemovedStyle_ = V ? static_cast<DWORD>(ES_AUTOHSCROLL) : 0u;
  InvalidateLines();
  RecreateWnd();
}

TPoint TCustomMemo::GetCaretPosXY() {
  const int Li = LineFromChar(Caret_);
  return {Caret_ - TCustomEdit::Lines_[static_cast<size_t>(Li)].Start, Li};
}

void TCustomMemo::WndProc(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    TCustomEdit::WndProc(M);
    if (WantTabs_) M.Result |= DLGC_WANTTAB;
    else M.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB);
    if (!WantReturns_) M.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
    return;
  }
  TCustomEdit::WndProc(M);
}

void TCustomMemo::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  if (Key == '\r' && !WantReturns_) Key = 0;
  if (Key == '\t' && !WantTabs_) Key = 0;
}

// Lines are the hard lines of the text; a final line break does not start another line.
const std::vector<TMemoStrings::TSpan>& TMemoStrings::Index() const {
  const std::string& T = Memo_->GetText();
  if (SpansValid_ && SpansVersion_ == Memo_->GetTextVersion() && SpansTextSize_ == T.size()) return Spans_;
  Spans_.clear();
  SpansNormal_ = true;
  size_t B = 0;
  while (B < T.size()) {
    size_t E = T.find_first_of("\r\n", B);
    if (E == std::string::npos) {
      Spans_.push_back({B, T.size() - B});
      SpansNormal_ = false;
      break;
    }
    Spans_.push_back({B, E - B});
    const bool CrLf = T[E] == '\r' && E + 1 < T.size() && T[E + 1] == '\n';
    SpansNormal_ = SpansNormal_ && CrLf;
    B = E + (CrLf ? 2 : 1);
  }
  SpansValid_ = true;
  SpansVersion_ = Memo_->GetTextVersion();
  SpansTextSize_ = T.size();
  return Spans_;
}

std::string TMemoStrings::Line(size_t I) const {
  const TSpan& L = Index()[I];
  return Memo_->GetText().substr(L.Start, L.Length);
}

// The lines as a list of their own, for changes made between BeginUpdate and EndUpdate.
std::vector<std::string>& TMemoStrings::Edited() {
  if (HasPending_ && SpansVersion_ != Memo_->GetTextVersion()) SetUpdateState(false);
  if (!HasPending_) {
    const size_t N = Index().size();
    Pending_.clear();
    Pending_.reserve(N);
    for (size_t I = 0; I < N; ++I) Pending_.push_back(Line(I));
    HasPending_ = true;
  }
  return Pending_;
}

void TMemoStrings::Join(const std::vector<std::string>& L) {
  size_t Size = 0;
  for (const auto& S : L) Size += S.size() + 2;
  std::string T;
  T.reserve(Size);
  for (const auto& S : L) T.append(S).append("\r\n");
  Memo_->SetText(T);
}

void TMemoStrings::CheckIndex(Integer Index, Integer Count) const {
  if (Index < 0 || Index >= Count) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// A text set on the memo inside an update replaces whatever its lines held, as it does outside
// one: lines taken from an older text are dropped, and read from the memo's text again. (While
// lines are pending, the spans keep the text version they were taken at.)
void TMemoStrings::SetUpdateState(bool Updating) {
  if (Updating || !HasPending_) return;
  std::vector<std::string> L;
  L.swap(Pending_);
  HasPending_ = false;
  if (SpansVersion_ == Memo_->GetTextVersion()) Join(L);
}

Integer TMemoStrings::GetCount() const {
  if (HasPending_ && SpansVersion_ != Memo_->GetTextVersion()) const_cast<TMemoStrings*>(this)->SetUpdateState(false);
  return static_cast<Integer>(HasPending_ ? Pending_.size() : Index().size());
}

std::string TMemoStrings::Get(Integer Index) const {
  CheckIndex(Index, GetCount());
  return HasPending_ ? Pending_[static_cast<size_t>(Index)] : Line(static_cast<size_t>(Index));
}

std::string TMemoStrings::GetText() const {
  if (HasPending_ && SpansVersion_ != Memo_->GetTextVersion()) const_cast<TMemoStrings*>(this)->SetUpdateState(false);
  if (HasPending_) return TStrings::GetText();
  const std::string& T = Memo_->GetText();
  const auto& Ls = Index();
  std::string R;
  R.reserve(T.size() + 2);
  for (const TSpan& L : Ls) R.append(T, L.Start, L.Length).append("\r\n");
  return R;
}

bool TMemoStrings::CanReplace(const std::string& S) const {
  if (GetUpdateCount() > 0 || HasPending_ || S.find_first_of("\r\n") != std::string::npos) return false;
  Index();
  return SpansNormal_;
}

void TMemoStrings::ShiftSpans(size_t FromLine, size_t Delta) {
  for (size_t I = FromLine; I < Spans_.size(); ++I) Spans_[I].Start += Delta;  // wraps round for a negative delta
}

void TMemoStrings::Replace(size_t From, size_t To, const std::string& S) {
  const std::string& T = Memo_->GetText();
  if (S.size() == To - From && T.compare(From, To - From, S) == 0) return;  // as SetText of the same text
  // The edit counts the change once before it tells anyone, who may read the lines.
  SpansTextSize_ = T.size() - (To - From) + S.size();
  SpansVersion_ = Memo_->GetTextVersion() + 1;
  Memo_->ReplaceEditText(From, To, S);
}

// A change outside an update writes the memo's whole text once when it cannot replace just the
// bytes of its line.
void TMemoStrings::Put(Integer Index, const std::string& S) {
  CheckIndex(Index, GetCount());
  if (CanReplace(S)) {
    TSpan& L = Spans_[static_cast<size_t>(Index)];
    const size_t From = L.Start, To = L.Start + L.Length;
    ShiftSpans(static_cast<size_t>(Index) + 1, S.size() - L.Length);
    L.Length = S.size();
    Replace(From, To, S);
    return;
  }
  std::vector<std::string>& L = Edited();
  L[static_cast<size_t>(Index)] = S;
  // A line with breaks of its own is as many lines as the text it writes makes: written at once,
  // inside an update too, so that the lines read and every later index are those outside one.
  if (GetUpdateCount() == 0 || S.find_first_of("\r\n") != std::string::npos) SetUpdateState(false);
}

void TMemoStrings::Clear() {
  Pending_.clear();
  HasPending_ = false;
  Memo_->SetText("");
}

void TMemoStrings::Delete(Integer Index) {
  CheckIndex(Index, GetCount());
  if (CanReplace("")) {
    const TSpan L = Spans_[static_cast<size_t>(Index)];
    Spans_.erase(Spans_.begin() + Index);
    ShiftSpans(static_cast<size_t>(Index), 0 - (L.Length + 2));
    Replace(L.Start, L.Start + L.Length + 2, "");
    return;
  }
  std::vector<std::string>& L = Edited();
  L.erase(L.begin() + Index);
  if (GetUpdateCount() == 0) SetUpdateState(false);
}

void TMemoStrings::InsertObject(Integer Index, const std::string& S, TObject*) {
  CheckIndex(Index, GetCount() + 1);
  if (CanReplace(S)) {
    const size_t I = static_cast<size_t>(Index);
    const size_t At = I < Spans_.size() ? Spans_[I].Start : Memo_->GetText().size();
    Spans_.insert(Spans_.begin() + Index, TSpan{At, S.size()});
    ShiftSpans(I + 1, S.size() + 2);
    Replace(At, At, S + "\r\n");
    return;
  }
  std::vector<std::string>& L = Edited();
  L.insert(L.begin() + Index, S);
  if (GetUpdateCount() == 0 || S.find_first_of("\r\n") != std::string::npos) SetUpdateState(false);
}

void TMemoStrings::SetText(const std::string& Value) {
  Pending_.clear();
  HasPending_ = false;
  Memo_->SetText(AdjustLineBreaks(Value));
}
