// The rich edit: the document beside the edit engine, the attribute objects, the lines and
// formatting a range into a device context.
#include "platform/framework/RichEdit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentWatch.h"
#include "platform/core/SysUtils.h"

namespace {

// Returns the index of an equal element, appending X when there is none. The table only grows at
// its end, so indices handed out earlier stay valid while more formats are added.
template <typename T>
int Intern(std::vector<T>& V, const T& X) {
  for (size_t I = 0; I < V.size(); ++I)
    if (V[I] == X) return static_cast<int>(I);
  V.push_back(X);
  return static_cast<int>(V.size()) - 1;
}

// A document with no text still holds one paragraph without runs, and that state counts as no
// lines. Two empty paragraphs are not empty here: they are two lines.
bool IsEmptyDoc(const TRtfDocument& D) { return D.Paragraphs.size() == 1 && D.Paragraphs[0].Runs.empty(); }

// A paragraph as the edit engine holds it (see TRtfDocument::PlainText): line breaks are CR LF.
void AppendPlain(std::string& Out, const TRtfParagraph& P) {
  for (const auto& R : P.Runs)
    for (char C : R.Text) {
      if (C == '\v') Out += "\r\n";
      else Out += C;
    }
}

// Must give exactly the number of bytes AppendPlain writes, because paragraph offsets are computed
// from it. A '\v' is one byte in the run but two as CR LF, hence the extra count: "a\vb" is 3 + 1
// = 4.
size_t PlainSize(const TRtfParagraph& P) {
  size_t N = 0;
  for (const auto& R : P.Runs) N += R.Text.size() + static_cast<size_t>(std::count(R.Text.begin(), R.Text.end(), '\v'));
  return N;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {
  RichLines_ = std::make_unique<TRichEditStrings>(this);
  SelAttributes_ = std::make_unique<TTextAttributes>(this, atSelected);
  DefAttributes_ = std::make_unique<TTextAttributes>(this, atDefaultText);
  Paragraph_ = std::make_unique<TParaAttributes>(this);
  // The default format has to be set before the empty document is made, since that document takes
  // it.
  Default_ = FormatFromFont();
  Doc_ = PlainTextDocument("", Default_);
}

TCustomRichEdit::~TCustomRichEdit() = default;

// The const_cast is there because GetFont is called on a non-const object; the font is only read.
TRtfCharFormat TCustomRichEdit::FormatFromFont() const {
  auto* Self = const_cast<TCustomRichEdit*>(this);
  TFont* F = Self->GetFont();
  TRtfCharFormat R;
  R.FontName = F->GetName();
  // Sizes are kept in half points, so a 12 point font gives 24. The floor of 2 keeps the size at
  // one point or more when the font reports zero or less.
  R.SizeHalfPoints = std::max(2, F->GetSize() * 2);
  TFontStyles S = F->GetStyle();
  R.Bold = S.Contains(fsBold);
  R.Italic = S.Contains(fsItalic);
  R.Underline = S.Contains(fsUnderline);
  R.StrikeOut = S.Contains(fsStrikeOut);
  R.Color = F->GetColor();
  return R;
}

// Calls the memo's SetText explicitly, as this class's own override would rebuild the document
// from plain text and lose its formats. While Syncing_ is above zero, Change does not read the
// text back into the document. After the call no member may be touched until Watch shows that the
// control still exists.
bool TCustomRichEdit::SyncEngine() {
  ParaStartsValid_ = false;
  // OnChange may free the control.
  TComponentWatch Watch(this);
  ++Syncing_;
  try {
    TCustomMemo::SetText(Doc_.PlainText());
  } catch (...) {
    if (!Watch.Gone()) --Syncing_;
    throw;
  }
  if (Watch.Gone()) return false;
  --Syncing_;
  return true;
}

// Computes byte offsets with two bytes for the CR LF between paragraphs. For "ab", "" and "c" the
// starts are 0, 4 and 6, and the final Pos of 7 is the size the engine's text must have.
void TCustomRichEdit::IndexParagraphs() {
  ParaStarts_.clear();
  ParaStarts_.reserve(Doc_.Paragraphs.size());
  size_t Pos = 0;
  for (size_t I = 0; I < Doc_.Paragraphs.size(); ++I) {
    if (I) Pos += 2;
    ParaStarts_.push_back(Pos);
    Pos += PlainSize(Doc_.Paragraphs[I]);
  }
  // Made for the engine's text only when that is the document's.
  ParaStartsValid_ = Pos == GetText().size();
  ParaStartsVersion_ = GetTextVersion();
  ParaStartsTextSize_ = Pos;
}

// Called after the document has changed, so the former paragraph count is worked out backwards:
// with 5 paragraphs now and one replaced by three, OldParas is 5 + 1 - 3 = 3.
bool TCustomRichEdit::SyncParagraphs(size_t From, size_t OldCount, size_t NewCount) {
  const size_t Paras = Doc_.Paragraphs.size(), OldParas = Paras + OldCount - NewCount;
  const size_t Size = GetText().size();
  // The old offsets can be used only if they still describe the engine's text: same version, same
  // size, and one entry for each former paragraph. On any mismatch the whole text is pushed and
  // the index made anew.
  if (!ParaStartsValid_ || ParaStartsVersion_ != GetTextVersion() || ParaStartsTextSize_ != Size ||
      ParaStarts_.size() != OldParas || From + OldCount > OldParas) {
    if (!SyncEngine()) return false;
    IndexParagraphs();
    return true;
  }
  // The bytes of the old paragraphs and what replaces them. Paragraphs are joined by CR LF: a
  // change that reaches the end takes the break before it along, one that covers everything has
  // none to take.
  size_t Begin, End;
  std::string New;
  std::vector<size_t> Starts;
  Starts.reserve(NewCount);
  // A kept paragraph follows, so each new paragraph brings its own trailing break. With "ab",
  // "cd", "ef" at 0, 4, 8, replacing "cd" by "x" swaps bytes 4 to 8 for "x\r\n", and "ef" moves to
  // 8 + 3 - 4 = 7.
  if (From + OldCount < OldParas) {
    Begin = ParaStarts_[From];
    End = ParaStarts_[From + OldCount];
    for (size_t K = 0; K < NewCount; ++K) {
      Starts.push_back(Begin + New.size());
      AppendPlain(New, Doc_.Paragraphs[From + K]);
      New += "\r\n";
    }
  } else {
    // The change reaches the end of the text. Deleting the last of "ab", "cd", "ef" starts at 8 -
    // 2 = 6, so the break after "cd" goes too; a pure append (OldCount 0) starts at Size and
    // writes its own leading break.
    Begin = From == 0 ? 0 : OldCount > 0 ? ParaStarts_[From] - 2 : Size;
    End = Size;
    for (size_t K = 0; K < NewCount; ++K) {
      if (From + K > 0) New += "\r\n";
      Starts.push_back(Begin + New.size());
      AppendPlain(New, Doc_.Paragraphs[From + K]);
    }
  }
  const auto At = ParaStarts_.begin() + static_cast<std::ptrdiff_t>(From);
  // erase returns the position after the removed entries, which is where the new starts belong; At
  // itself is no longer valid by then.
  ParaStarts_.insert(ParaStarts_.erase(At, At + static_cast<std::ptrdiff_t>(OldCount)), Starts.begin(), Starts.end());
  const size_t NewSize = Size - (End - Begin) + New.size();
  for (size_t I = From + NewCount; I < ParaStarts_.size(); ++I) ParaStarts_[I] = ParaStarts_[I] + New.size() - (End - Begin);
  // What OnChange does to the control meanwhile (a change of its own) leaves the index stale.
  ParaStartsValid_ = false;
  // Taken before the replacement, so that edits made by a handler during it show up as additional
  // version steps.
  const unsigned Version = GetTextVersion();
  TComponentWatch Watch(this);
  ++Syncing_;
  bool Changed = false;
  try {
    Changed = ReplaceEditText(Begin, End, New);
  } catch (...) {
    if (!Watch.Gone()) --Syncing_;
    throw;
  }
  if (Watch.Gone()) return false;
  --Syncing_;
  // The index is accepted only if the version moved by exactly the one step of this replacement,
  // or not at all when nothing changed, and the size is the computed one. Otherwise it stays
  // invalid and the next call pushes the whole text.
  if (GetTextVersion() == Version + (Changed ? 1u : 0u) && GetText().size() == NewSize) {
    ParaStartsValid_ = true;
    ParaStartsVersion_ = GetTextVersion();
    ParaStartsTextSize_ = NewSize;
  }
  return true;
}

// The document is normalized before the engine gets its text, so both hold the same content.
// Invalidate is skipped when the control was freed during the push.
void TCustomRichEdit::DocChanged() {
  NormalizeDocument(Doc_);
  if (!SyncEngine()) return;
  Invalidate();
}

void TCustomRichEdit::SetDocument(const TRtfDocument& Doc) {
  Doc_ = Doc;
  // A pending insertion format was chosen for the caret in the old document and must not colour
  // text typed into the new one.
  HasInsertFormat_ = false;
  DocChanged();
}

void TCustomRichEdit::LoadRtf(const std::string& Bytes) {
  // Takes the default from the control's font again, replacing what DefAttributes may have set. It
  // is needed before reading, because ReadRtf starts from it.
  Default_ = FormatFromFont();
  Doc_ = ReadRtf(Bytes, Default_);
  HasInsertFormat_ = false;
  DocChanged();
}

void TCustomRichEdit::SetText(const std::string& V) { SetTextAs(V, false); }

void TCustomRichEdit::SetTextAs(const std::string& V, bool AsLines) {
  if (LooksLikeRtf(V)) {
    LoadRtf(V);
    return;
  }
  Doc_ = PlainTextDocument(V, Default_);
  // Without AsLines, "a\r\n" gets one more paragraph than with it, so the caret can stand on the
  // empty line after the break. That paragraph has no runs, so EndFormat carries its font.
  if (!AsLines && !V.empty() && (V.back() == '\r' || V.back() == '\n')) {
    TRtfParagraph Last;
    Last.EndFormat = Default_;
    Doc_.Paragraphs.push_back(Last);
  }
  HasInsertFormat_ = false;
  DocChanged();
}

// When the engine's text came from the document, reading it back is skipped, but the inherited
// notification still runs. For the user's edits the document is updated first, so code called from
// the inherited Change sees the new state.
void TCustomRichEdit::Change() {
  if (Syncing_ == 0) TakeEngineText(GetText());
  TCustomMemo::Change();
}

// Produces one unit per code point of the engine's text, in the same order, so a selection
// position can index Units directly. "a\vb" followed by "c" gives a CR LF b CR LF c, 7 units. The
// last paragraph adds no break, so its EndFormat is not in the units.
void TCustomRichEdit::Flatten(std::vector<TUnit>& Units, std::vector<TRtfCharFormat>& Fmts,
                              std::vector<TRtfParaFormat>& Paras) const {
  for (size_t Pi = 0; Pi < Doc_.Paragraphs.size(); ++Pi) {
    const auto& P = Doc_.Paragraphs[Pi];
    int Para = Intern(Paras, P.Format);
    for (const auto& R : P.Runs) {
      int F = Intern(Fmts, R.Format);
      for (char32_t C : Utf8ToCodePoints(R.Text)) {
        if (C == '\v') {
          Units.push_back({'\r', F, Para});
          Units.push_back({'\n', F, Para});
        } else {
          Units.push_back({C, F, Para});
        }
      }
    }
    if (Pi + 1 < Doc_.Paragraphs.size()) {
      int F = Intern(Fmts, P.EndFormat);
      Units.push_back({'\r', F, Para});
      Units.push_back({'\n', F, Para});
    }
  }
}

// The reverse of Flatten: CR LF, a lone CR or a lone LF ends a paragraph, and neighbouring
// characters of equal format join into one run. Fmt and Para of each unit must be valid indices
// into the two tables.
void TCustomRichEdit::Rebuild(const std::vector<TUnit>& Units, const std::vector<TRtfCharFormat>& Fmts,
                              const std::vector<TRtfParaFormat>& Paras) {
  TRtfDocument D;
  TRtfParagraph Cur;
  int CurPara = -1;
  // Read before Doc_ is replaced: if no characters remain, the last paragraph keeps the old end
  // format, so an emptied control does not lose its font.
  TRtfCharFormat LastFmt = Doc_.Paragraphs.empty() ? Default_ : Doc_.Paragraphs.back().EndFormat;
  // A paragraph takes the format of its first character. One without characters takes that of its
  // break, which is the only unit it has.
  auto Finish = [&](int BreakFmt, int BreakPara) {
    Cur.Format = Paras[static_cast<size_t>(CurPara >= 0 ? CurPara : BreakPara)];
    Cur.EndFormat = Fmts[static_cast<size_t>(BreakFmt)];
    D.Paragraphs.push_back(std::move(Cur));
    Cur = TRtfParagraph();
    CurPara = -1;
  };
  for (size_t I = 0; I < Units.size(); ++I) {
    const TUnit& U = Units[I];
    if (U.C == '\r' || U.C == '\n') {
      if (U.C == '\r' && I + 1 < Units.size() && Units[I + 1].C == '\n') ++I;
      Finish(U.Fmt, U.Para);
      continue;
    }
    if (CurPara < 0) CurPara = U.Para;
    std::string T;
    T += Utf8FromCodePoint(U.C);
    const TRtfCharFormat& F = Fmts[static_cast<size_t>(U.Fmt)];
    if (!Cur.Runs.empty() && Cur.Runs.back().Format == F) Cur.Runs.back().Text += T;
    else Cur.Runs.push_back(TRtfRun{T, F});
    LastFmt = F;
  }
  // The last paragraph has no break of its own. If it is empty it follows the unit before it,
  // which is the previous paragraph's break; with no units at all it takes the first known format.
  Cur.Format = CurPara >= 0 ? Paras[static_cast<size_t>(CurPara)]
               : !Units.empty()  ? Paras[static_cast<size_t>(Units.back().Para)]
               : Paras.empty()   ? TRtfParaFormat()
                                 : Paras.front();
  Cur.EndFormat = LastFmt;
  D.Paragraphs.push_back(std::move(Cur));
  Doc_ = std::move(D);
  NormalizeDocument(Doc_);
  ParaStartsValid_ = false;
}

// Finds the changed middle by comparing the old and new text from both ends, so everything outside
// it keeps its formats. From "abc" to "abXc" the common prefix is 2 and the suffix 1, and X takes
// the format of b.
void TCustomRichEdit::TakeEngineText(const std::string& Text) {
  std::vector<TUnit> Old;
  std::vector<TRtfCharFormat> Fmts;
  std::vector<TRtfParaFormat> Paras;
  Flatten(Old, Fmts, Paras);
  if (Paras.empty()) Paras.push_back(TRtfParaFormat());
  std::u32string New = Utf8ToCodePoints(Text);
  size_t Pre = 0;
  while (Pre < Old.size() && Pre < New.size() && Old[Pre].C == New[Pre]) ++Pre;
  size_t Suf = 0;
  // The suffix is limited to what the prefix left over, or both would claim the same characters.
  // From "aa" to "aaa" the prefix is 2, so the suffix must stay 0 and one new character remains.
  while (Suf < Old.size() - Pre && Suf < New.size() - Pre && Old[Old.size() - 1 - Suf].C == New[New.size() - 1 - Suf])
    ++Suf;
  int Fmt, Para;
  // The pending insertion format wins, then the character before the change, then the one after
  // it. With no old text at all, the first paragraph's EndFormat decides.
  if (HasInsertFormat_) Fmt = Intern(Fmts, InsertFormat_);
  else if (Pre > 0) Fmt = Old[Pre - 1].Fmt;
  else if (Pre < Old.size()) Fmt = Old[Pre].Fmt;
  else Fmt = Intern(Fmts, Doc_.Paragraphs.empty() ? Default_ : Doc_.Paragraphs.front().EndFormat);
  Para = Pre > 0 ? Old[Pre - 1].Para : Pre < Old.size() ? Old[Pre].Para : 0;
  std::vector<TUnit> Units(Old.begin(), Old.begin() + static_cast<std::ptrdiff_t>(Pre));
  for (size_t I = Pre; I < New.size() - Suf; ++I) Units.push_back({New[I], Fmt, Para});
  Units.insert(Units.end(), Old.end() - static_cast<std::ptrdiff_t>(Suf), Old.end());
  // The insertion format serves one change only. Text typed after it inherits the format from the
  // character before it.
  HasInsertFormat_ = false;
  Rebuild(Units, Fmts, Paras);
  Invalidate();
}

int TCustomRichEdit::FormatRange(TFormatRange& Range, bool Render) {
  HDC DC = Range.hdc ? Range.hdc : Range.hdcTarget;
  int DpiX = DC ? GetDeviceCaps(DC, LOGPIXELSX) : 0;
  int DpiY = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 0;
  if (DpiX <= 0) DpiX = 96;
  if (DpiY <= 0) DpiY = 96;
  // Converts twips to pixels, rounding to nearest: 720 twips at 96 dpi are 48 pixels.
  auto Px = [](int Tw, int Dpi) { return static_cast<int>(std::lround(static_cast<double>(Tw) * Dpi / 1440.0)); };
  TRect R = Rect(Px(Range.rc.Left, DpiX), Px(Range.rc.Top, DpiY), Px(Range.rc.Right, DpiX), Px(Range.rc.Bottom, DpiY));
  TRtfRenderOptions O;
  // Formatting for a device always wraps at the rectangle's width: the control's own word-wrap
  // setting governs only how it shows itself on screen.
  O.WordWrap = true;
  // Without a device context the range can only be measured, whatever the caller asked for.
  O.Render = Render && DC;
  O.Background = BkColor_;
  O.FirstChar = std::max(0, Range.chrg.cpMin);
  O.LastChar = Range.chrg.cpMax;
  int Used = 0;
  int Next = RenderRtf(Doc_, DC, R, O, &Used);
  // Converts the used height back to twips and overwrites the caller's bottom edge: 48 pixels at
  // 96 dpi add 720 to Top. A caller formatting page after page has to set rc.Bottom again before
  // each call.
  Range.rc.Bottom = Range.rc.Top + static_cast<int>(std::lround(static_cast<double>(Used) * 1440.0 / DpiY));
  return Next;
}

void TCustomRichEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case EM_FORMATRANGE:
      M.Result = M.LParam ? FormatRange(*reinterpret_cast<TFormatRange*>(M.LParam), M.WParam != 0) : 0;
      return;
    case EM_SETBKGNDCOLOR: {
      // clNone means that no colour was set, so the window colour is reported as the previous one.
      TColor Old = BkColor_ == clNone ? ColorToRGB(clWindow) : BkColor_;
      BkColor_ = M.WParam ? clNone : static_cast<TColor>(M.LParam);
      M.Result = Old;
      Invalidate();
      return;
    }
    case CM_FONTCHANGED:
      // The inherited handling runs first, then the default format is read from the font. Runs
      // already in the document keep their own formats.
      TCustomMemo::WndProc(M);
      Default_ = FormatFromFont();
      return;
    case EM_REQUESTRESIZE: {
      // The size the text's layout takes at the width it is drawn at, as a request to the owner.
      const TSize S = MeasureRtf(Doc_, std::max(1, GetClientWidth() - 2), GetWordWrap());
      if (OnResizeRequest) OnResizeRequest(this, TRect{0, 0, S.cx, S.cy});
      M.Result = 0;
      return;
    }
    default: break;
  }
  // A handler the message reaches (OnChange) may free the control.
  TComponentWatch Watch(this);
  TCustomMemo::WndProc(M);
  if (Watch.Gone()) return;
  CheckSelectionChange();
}

void TCustomRichEdit::CheckSelectionChange() {
  if (InState(csDestroying)) return;
  const int S = GetSelStart(), L = GetSelLength();
  if (S == LastSelStart_ && L == LastSelLength_) return;
  // The new values are stored before the event fires, so a message sent from the handler does not
  // report the same selection again. The event comes last because the handler may free the
  // control.
  LastSelStart_ = S;
  LastSelLength_ = L;
  if (OnSelectionChange) OnSelectionChange(this);
}

void TCustomRichEdit::PaintWindow(HDC DC) {
  TRect CR = GetClientRect();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(BkColor_ != clNone ? BkColor_ : Color_);
  DC->FillRect(CR);
  TRtfRenderOptions O;
  O.WordWrap = GetWordWrap();
  O.Render = true;
  // A line that does not fit whole is clipped by the rectangle, not left out.
  O.PartialLastLine = true;
  TRect R = Rect(CR.Left + 1, CR.Top + 1, CR.Right - 1, CR.Bottom);
  int Used = 0;
  // Keeps the rectangle at least one pixel high when the client area is too small for the margin.
  R.Bottom = std::max(R.Bottom, R.Top + 1);
  DC->GetBrush()->SetStyle(bsClear);
  IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  RenderRtf(Doc_, DC, R, O, &Used);
}

// ---------------------------------------------------------------------------------------------
// TTextAttributes

TRtfCharFormat TTextAttributes::Get() const {
  TCustomRichEdit* E = Editor_;
  if (Type_ == atDefaultText) return E->Default_;
  if (E->HasInsertFormat_ && E->GetSelLength() == 0) return E->InsertFormat_;
  std::vector<TCustomRichEdit::TUnit> U;
  std::vector<TRtfCharFormat> F;
  std::vector<TRtfParaFormat> P;
  E->Flatten(U, F, P);
  int S = E->GetSelStart();
  int I = E->GetSelLength() > 0 ? S : S - 1;
  while (I >= 0 && I < static_cast<int>(U.size()) && (U[static_cast<size_t>(I)].C == '\r' || U[static_cast<size_t>(I)].C == '\n'))
    I += E->GetSelLength() > 0 ? 1 : -1;
  if (I >= 0 && I < static_cast<int>(U.size())) return F[static_cast<size_t>(U[static_cast<size_t>(I)].Fmt)];
  if (!U.empty()) return F[static_cast<size_t>(U.front().Fmt)];
  return E->Doc_.Paragraphs.empty() ? E->Default_ : E->Doc_.Paragraphs.front().EndFormat;
}

// Fn edits one format in place and may run many times. Default attributes are applied to the whole
// document, a selection to its units, and a bare caret only to the pending insertion format.
template <typename F>
void TTextAttributes::Change(F Fn) {
  TCustomRichEdit* E = Editor_;
  if (Type_ == atDefaultText) {
    Fn(E->Default_);
    for (auto& P : E->Doc_.Paragraphs) {
      Fn(P.EndFormat);
      for (auto& R : P.Runs) Fn(R.Format);
    }
    E->DocChanged();
    return;
  }
  int S = E->GetSelStart(), L = E->GetSelLength();
  if (L == 0) {
    TRtfCharFormat X = Get();
    Fn(X);
    E->InsertFormat_ = X;
    E->HasInsertFormat_ = true;
    // An empty document takes the format for what it shows next.
    if (E->Doc_.Empty())
      for (auto& P : E->Doc_.Paragraphs) P.EndFormat = X;
    return;
  }
  std::vector<TCustomRichEdit::TUnit> U;
  std::vector<TRtfCharFormat> Fmts;
  std::vector<TRtfParaFormat> Paras;
  E->Flatten(U, Fmts, Paras);
  for (int I = S; I < S + L && I < static_cast<int>(U.size()); ++I) {
    // Works on a copy, because other units outside the selection may share the same table entry.
    // Breaks in the selection are changed too, and Rebuild turns their format into the paragraph's
    // EndFormat.
    TRtfCharFormat X = Fmts[static_cast<size_t>(U[static_cast<size_t>(I)].Fmt)];
    Fn(X);
    U[static_cast<size_t>(I)].Fmt = Intern(Fmts, X);
  }
  if (Paras.empty()) Paras.push_back(TRtfParaFormat());
  // Only formats changed, so the engine's text needs no new push and a repaint is enough.
  E->Rebuild(U, Fmts, Paras);
  E->Invalidate();
}

std::string TTextAttributes::GetName() const { return Get().FontName; }
void TTextAttributes::SetName(const std::string& V) {
  Change([&](TRtfCharFormat& F) { F.FontName = V; });
}
int TTextAttributes::GetSize() const { return Get().SizeHalfPoints / 2; }
void TTextAttributes::SetSize(int V) {
  // Half points are held between 2 and 3276, which is 1 to 1638 points.
  Change([&](TRtfCharFormat& F) { F.SizeHalfPoints = std::clamp(V * 2, 2, 3276); });
}
// Points to pixels at 96 per inch, where adding 36 rounds to nearest: 10 points give 996 / 72 =
// 13. SetHeight goes back with 984 / 96 = 10.
int TTextAttributes::GetHeight() const { return (GetSize() * 96 + 36) / 72; }
void TTextAttributes::SetHeight(int V) { SetSize((V * 72 + 48) / 96); }
TFontStyles TTextAttributes::GetStyle() const {
  TRtfCharFormat F = Get();
  TFontStyles S;
  if (F.Bold) S.Include(fsBold);
  if (F.Italic) S.Include(fsItalic);
  if (F.Underline) S.Include(fsUnderline);
  if (F.StrikeOut) S.Include(fsStrikeOut);
  return S;
}
// Sets all four flags, so a style absent from V is switched off across the range.
void TTextAttributes::SetStyle(TFontStyles V) {
  Change([&](TRtfCharFormat& F) {
    F.Bold = V.Contains(fsBold);
    F.Italic = V.Contains(fsItalic);
    F.Underline = V.Contains(fsUnderline);
    F.StrikeOut = V.Contains(fsStrikeOut);
  });
}
TColor TTextAttributes::GetColor() const { return Get().Color; }
void TTextAttributes::SetColor(TColor V) {
  Change([&](TRtfCharFormat& F) { F.Color = V; });
}

void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    TFontStyles S = F->GetStyle();
    std::string Name = F->GetName();
    int Size = F->GetSize();
    TColor Color = F->GetColor();
    Change([&](TRtfCharFormat& X) {
      X.FontName = Name;
      X.SizeHalfPoints = std::clamp(Size * 2, 2, 3276);
      X.Color = Color;
      X.Bold = S.Contains(fsBold);
      X.Italic = S.Contains(fsItalic);
      X.Underline = S.Contains(fsUnderline);
      X.StrikeOut = S.Contains(fsStrikeOut);
    });
    return;
  }
  if (auto* A = dynamic_cast<TTextAttributes*>(Source)) {
    // Copied before the change, since the source may belong to the same editor and its answer
    // could shift while formats are rewritten.
    TRtfCharFormat Src = A->Get();
    Change([&](TRtfCharFormat& X) { X = Src; });
    return;
  }
  TPersistent::Assign(Source);
}

void TTextAttributes::AssignTo(TPersistent* Dest) {
  if (auto* F = dynamic_cast<TFont*>(Dest)) {
    TRtfCharFormat X = Get();
    F->SetName(X.FontName);
    // Whole points only: a size of 21 half points reaches the font as 10.
    F->SetSize(X.SizeHalfPoints / 2);
    F->SetColor(X.Color);
    F->SetStyle(GetStyle());
    return;
  }
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TParaAttributes

namespace {

// The paragraphs the engine range [S, S+L] touches (engine positions: paragraph ends are CR LF).
std::pair<int, int> ParagraphSpan(const TRtfDocument& D, int S, int L) {
  int Pos = 0, First = -1, Last = -1;
  for (size_t I = 0; I < D.Paragraphs.size(); ++I) {
    std::string T = D.Paragraphs[I].Text();
    // Counts code points, matching the selection positions, while the '\v' scan may go by bytes
    // because that character is a single byte in UTF-8.
    int Len = static_cast<int>(Utf8ToCodePoints(T).size());
    for (char C : T)
      if (C == '\v') ++Len;  // a line break is CR LF in the engine
    int End = Pos + Len;
    if (First < 0 && S <= End) First = static_cast<int>(I);
    if (S + L <= End || I + 1 == D.Paragraphs.size()) {
      Last = static_cast<int>(I);
      if (First < 0) First = Last;
      break;
    }
    Pos = End + 2;
  }
  return {std::max(0, First), std::max(0, Last)};
}

}  // namespace

// When the selection touches several paragraphs, the first one answers for all.
TRtfParaFormat TParaAttributes::Get() const {
  auto Span = ParagraphSpan(Editor_->Doc_, Editor_->GetSelStart(), Editor_->GetSelLength());
  if (Editor_->Doc_.Paragraphs.empty()) return {};
  return Editor_->Doc_.Paragraphs[static_cast<size_t>(Span.first)].Format;
}

// Paragraph formats are not part of the engine's text, so neither the text nor the paragraph index
// has to be renewed.
template <typename F>
void TParaAttributes::Change(F Fn) {
  auto& D = Editor_->Doc_;
  if (D.Paragraphs.empty()) return;
  auto Span = ParagraphSpan(D, Editor_->GetSelStart(), Editor_->GetSelLength());
  for (int I = Span.first; I <= Span.second && I < static_cast<int>(D.Paragraphs.size()); ++I)
    Fn(D.Paragraphs[static_cast<size_t>(I)].Format);
  Editor_->Invalidate();
}

TAlignment TParaAttributes::GetAlignment() const {
  switch (Get().Alignment) {
    case raRight: return taRightJustify;
    case raCenter: return taCenter;
    default: return taLeftJustify;
  }
}
void TParaAttributes::SetAlignment(TAlignment V) {
  Change([&](TRtfParaFormat& P) { P.Alignment = V == taRightJustify ? raRight : V == taCenter ? raCenter : raLeft; });
}
// Indents are stored in twips, 20 to the point: 36 points are kept as 720. Reading drops a
// fraction, so 30 twips read as 1.
int TParaAttributes::GetFirstIndent() const { return Get().FirstIndent / 20; }
void TParaAttributes::SetFirstIndent(int V) {
  Change([&](TRtfParaFormat& P) { P.FirstIndent = V * 20; });
}
int TParaAttributes::GetLeftIndent() const { return Get().LeftIndent / 20; }
void TParaAttributes::SetLeftIndent(int V) {
  Change([&](TRtfParaFormat& P) { P.LeftIndent = V * 20; });
}
int TParaAttributes::GetRightIndent() const { return Get().RightIndent / 20; }
void TParaAttributes::SetRightIndent(int V) {
  Change([&](TRtfParaFormat& P) { P.RightIndent = V * 20; });
}

// ---------------------------------------------------------------------------------------------
// TRichEditStrings

void TRichEditStrings::ParagraphsChanged(size_t From, size_t OldCount, size_t NewCount) {
  auto& D = Editor_->Doc_;
  for (size_t I = From; I < From + NewCount && I < D.Paragraphs.size(); ++I) NormalizeParagraph(D.Paragraphs[I]);
  if (GetUpdateCount() > 0) {
    // During an update the engine lags behind the document, so the old offsets must not serve a
    // later partial replacement.
    Editor_->ParaStartsValid_ = false;
    Pending_ = true;
    return;
  }
  if (!Editor_->SyncParagraphs(From, OldCount, NewCount)) return;
  Editor_->Invalidate();
}

void TRichEditStrings::SetUpdateState(bool Updating) {
  if (Updating || !Pending_) return;
  // Cleared before the push, because OnChange may free the control and this object with it.
  Pending_ = false;
  if (!Editor_->SyncEngine()) return;
  Editor_->Invalidate();
}

Integer TRichEditStrings::GetCount() const {
  const auto& D = Editor_->Doc_;
  return IsEmptyDoc(D) ? 0 : static_cast<Integer>(D.Paragraphs.size());
}

std::string TRichEditStrings::Get(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  std::string T = Editor_->Doc_.Paragraphs[static_cast<size_t>(Index)].Text();
  // A line break inside a paragraph is handed out as LF, not as the internal '\v'.
  std::replace(T.begin(), T.end(), '\v', '\n');
  return T;
}

void TRichEditStrings::Put(Integer Index, const std::string& S) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  auto& D = Editor_->Doc_;
  const TRtfParagraph& P = D.Paragraphs[static_cast<size_t>(Index)];
  // The whole new text takes the format of the line's first run, so mixed formatting in the
  // replaced line is not kept.
  TRtfCharFormat F = P.Runs.empty() ? P.EndFormat : P.Runs.front().Format;
  // A line with line breaks becomes several paragraphs, each with this one's formats: kept in
  // one paragraph they were no paragraphs to the lines, and RTF written from it lost them.
  TRtfDocument Parts = PlainTextDocument(S, F);
  for (auto& Q : Parts.Paragraphs) {
    Q.Format = P.Format;
    Q.EndFormat = P.EndFormat;
  }
  const auto At = D.Paragraphs.begin() + Index;
  // P refers into the list and is invalid after this, so both formats were copied into the parts
  // above. Moving the single paragraph out leaves the count at 1 for the call below.
  if (Parts.Paragraphs.size() == 1) *At = std::move(Parts.Paragraphs.front());
  else D.Paragraphs.insert(D.Paragraphs.erase(At), Parts.Paragraphs.begin(), Parts.Paragraphs.end());
  ParagraphsChanged(static_cast<size_t>(Index), 1, Parts.Paragraphs.size());
}

void TRichEditStrings::Clear() {
  // A pending insertion format survives this, and InsertObject gives it to lines added afterwards.
  Editor_->Doc_ = PlainTextDocument("", Editor_->Default_);
  Editor_->DocChanged();
}

void TRichEditStrings::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  auto& D = Editor_->Doc_;
  D.Paragraphs.erase(D.Paragraphs.begin() + Index);
  // The document is kept at one paragraph or more. Deleting the only line is therefore reported as
  // one paragraph replaced by one empty one, not as a removal.
  if (D.Paragraphs.empty()) {
    D = PlainTextDocument("", Editor_->Default_);
    ParagraphsChanged(0, 1, 1);
    return;
  }
  ParagraphsChanged(static_cast<size_t>(Index), 1, 0);
}

void TRichEditStrings::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  (void)AObject;
  int Count = GetCount();
  if (Index < 0 || Index > Count) Error("List index out of bounds (%d)", Index);
  auto& D = Editor_->Doc_;
  TRtfCharFormat F = Editor_->HasInsertFormat_ ? Editor_->InsertFormat_ : Editor_->Default_;
  TRtfParaFormat PF;
  // Without a pending insertion format, the new line follows the paragraph now at Index, or the
  // last one when appending; the last run's format is used. The paragraph format stays the
  // default.
  if (!Editor_->HasInsertFormat_ && Count > 0) {
    const auto& N = D.Paragraphs[static_cast<size_t>(std::min(Index, Count - 1))];
    F = N.Runs.empty() ? N.EndFormat : N.Runs.back().Format;
  }
  TRtfParagraph P;
  P.EndFormat = F;
  P.Format = PF;
  // Lines added with a line break become several paragraphs.
  TRtfDocument Parts = PlainTextDocument(S, F);
  // With no lines the document still has its one empty paragraph, so this is 1 - 0 = 1 and the
  // paragraph is replaced. Otherwise both counts agree and it is 0, a pure insertion.
  const size_t Replaced = D.Paragraphs.size() - static_cast<size_t>(Count);  // the empty document's paragraph
  if (Count == 0) D.Paragraphs.clear();
  D.Paragraphs.insert(D.Paragraphs.begin() + Index, Parts.Paragraphs.begin(), Parts.Paragraphs.end());
  ParagraphsChanged(static_cast<size_t>(Index), Replaced, Parts.Paragraphs.size());
}

// Each line ends in CR LF, the last included, so "a" and "b" give "a\r\nb\r\n". SetText reads with
// AsLines, so that final break adds no empty line on the way back.
std::string TRichEditStrings::GetText() const {
  if (GetCount() == 0) return "";
  return Editor_->Doc_.PlainText() + "\r\n";
}

void TRichEditStrings::SetText(const std::string& Value) { Editor_->SetTextAs(Value, true); }

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  std::string Bytes = Stream->ReadRest();
  // With PlainText set, RTF source is shown as its raw characters instead of being parsed.
  if (Editor_->PlainText_) {
    Editor_->Doc_ = PlainTextDocument(Bytes, Editor_->Default_);
    Editor_->DocChanged();
  } else {
    Editor_->LoadRtf(Bytes);
  }
}

void TRichEditStrings::SaveToStream(TStream* Stream) const {
  Stream->WriteString(Editor_->PlainText_ ? GetText() : WriteRtf(Editor_->Doc_));
}

void TRichEditStrings::LoadFromFile(const std::string& FileName, size_t MaxBytes) {
  // The file is read completely before the document is touched, so a failed read leaves the
  // present text in place.
  TStringStream S(ReadFileBytes(FileName, MaxBytes, "a text file read whole"));
  LoadFromStream(&S);
}

void TRichEditStrings::SaveToFile(const std::string& FileName) const {
  // Saved whole through a temporary file, as every other save: opening the name for writing
  // would follow a link planted there and cut the old file short before a write that may fail.
  TMemoryStream S;
  SaveToStream(&S);
  S.SaveToFile(FileName);
}
