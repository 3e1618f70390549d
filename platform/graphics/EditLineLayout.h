// A line of an edit laid out as Pango draws it: where the caret of a position lies, which
// position a point hits, where the caret stops (whole characters as the user sees them) and where
// Left and Right take it as drawn. A long line is laid out in pieces of a few thousand bytes, each
// kept with its width, so that a change lays out the piece it touches and a paint the pieces that
// show. Pieces meet only where the line laid out whole would look and answer the same: at a caret
// stop, with characters of the line's own direction on both sides (so that no run of the other
// direction, no bracket pair and no cluster crosses it) and the same glyphs either side; a tab
// keeps its stop where the whole line puts it. Positions are characters (UTF-8 sequences) from
// the line's start; x in Pango units (1/1024 pixel) from the line's left edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"

// Whether a text's first strong character runs right to left: the direction its line takes.
bool TextRunsRightToLeft(const std::string& Text);

class TEditLineLayout {
 public:
  // PieceBytes: the bytes a piece holds about (it ends at the first seam found back to half of
  // them, else at the first one after them).
  explicit TEditLineLayout(size_t PieceBytes = 2048);
  ~TEditLineLayout();
  TEditLineLayout(const TEditLineLayout&) = delete;
  TEditLineLayout& operator=(const TEditLineLayout&) = delete;

  // Lays Text out in Font, unless it holds that text in that font already.
  void Assign(TFont* Font, const std::string& Text);
  // Bytes [From, To) of the text became S: the pieces around them are laid out again, the others
  // moved.
  void Replace(size_t From, size_t To, const std::string& S);
  const std::string& Text() const { return Text_; }
  // Whether bytes of the text given were not UTF-8 (Pango was given '?' for each).
  bool Changed() const { return Changed_; }

  int Length() const;
  int64_t Width() const;
  size_t ByteOf(int Ch) const;
  // Where the caret of position Ch is drawn (Pango's strong cursor).
  int64_t CaretX(int Ch);
  // The position a click at X gives.
  int HitTest(int64_t X);
  // The caret stops after and before Ch: grapheme cluster boundaries.
  int NextStop(int Ch);
  int PrevStop(int Ch);
  // Whether Backspace at Ch removes one character of the cluster before it, not the whole.
  bool BackspaceDeletesCharacter(int Ch);
  // The position one step right (or left) of Ch as drawn; -1 past the line's logical start,
  // Length() + 1 past its end.
  int MoveVisually(int Ch, bool Right);
  // The x ranges the characters [A, B) cover as drawn.
  std::vector<std::pair<int64_t, int64_t>> Ranges(int A, int B);
  // Draws the pieces that meet pixels [FromPx, ToPx) of canvas C, with the line's left edge at X
  // and its top at Y, in Color; Clip, when given, limits the drawing.
  void Draw(TCanvas* C, int X, int Y, int FromPx, int ToPx, TColor Color, const TRect* Clip = nullptr);

  // The positions where pieces meet, and how many pieces hold a layout now.
  std::vector<int> Seams() const;
  size_t LayoutsKept() const;
  void CheckInvariants() const;

 private:
  struct TPiece;
  // Characters of the text by the way they take in the line's direction.
  struct TCounts {
    size_t Ltr = 0, Rtl = 0, ArabicDigits = 0, Embeddings = 0, Brackets = 0;
  };
  size_t PieceAt(int Ch) const;  // the piece holding Ch (the last for the end)
  void* NewLayout(size_t From, size_t To, int Indent) const;
  void Lay(TPiece& P);
  void Split(size_t From, size_t To, int FirstChar, int64_t X, std::vector<TPiece>& Out);
  size_t CutAfter(size_t From, size_t To, std::map<uint32_t, size_t>& Closing) const;
  bool Seamless(size_t P) const;
  bool SameApart(size_t P) const;
  void Relay(size_t First, size_t Last);
  void CheckSeams();
  void Use(TPiece& P);
  void Trim();
  void LayAll();
  int64_t Left(const TPiece& P) const;  // where the piece is drawn
  int TabWidth();
  void StepVisually(void* Layout, int In, int Way, int& Index, int& Trailing);
  // Counts the characters of bytes [From, To) in (Sign 1) or out (-1); returns the brackets met.
  size_t Count(size_t From, size_t To, int Sign);
  bool Level() const;  // every character lies at the line's own level
  bool Mixed() const;  // characters of both directions

  std::string Text_;
  void* Desc_ = nullptr;   // PangoFontDescription
  void* Attrs_ = nullptr;  // PangoAttrList, or null
  std::vector<TPiece> Pieces_;
  uint64_t Clock_ = 0;
  bool Changed_ = false;
  bool Rtl_ = false;  // the line runs right to left
  TCounts Counts_;
  int TabWidth_ = 0;  // Pango's distance between default tab stops in this font; 0 unknown
  size_t PieceBytes_;
  // The layout stepped last (held), the strong caret x of its positions and its caret stops as
  // (x, byte index) in the order they are drawn.
  void* StepsOf_ = nullptr;
  std::vector<int> StrongX_;
  std::vector<std::pair<int, int>> Steps_;
};
