// An edit's line laid out in pieces answers as the same line laid out whole by Pango: every caret
// stop, its place, the steps left and right, clicks and Backspace, for long lines of every script
// and direction, laid out at once or changed piece by piece.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/EditLineLayout.h"
#include "platform/graphics/Graphics.h"
#include "support/WholeLineLayout.h"

namespace {

// Checks T's pieces, then T against the line laid out whole at every Step-th position and at each seam and the
// positions around it: caret stops, Backspace's way, the caret's place, a click a pixel either
// side of each caret, and the selection's ranges across each seam; and the steps left and right
// from the stops up to Reach stops from each seam (Pango takes time in the square of a
// right-to-left run's length for each step of the whole line).
void ExpectAsOneLine(TEditLineLayout& T, TFont& F, int Step, int Reach) {
  T.CheckInvariants();
  const std::string& Text = T.Text();
  const TWholeLine W(F, Text);
  ASSERT_EQ(T.Length(), W.Length());
  EXPECT_EQ(T.Width(), W.Width());
  const auto Next = [&](int I) {
    do ++I;
    while (I < W.Length() && !W.Stop(I));
    return std::min(I, W.Length());
  };
  const auto Prev = [&](int I) {
    do --I;
    while (I > 0 && !W.Stop(I));
    return std::max(I, 0);
  };
  std::vector<int> At, Moves;
  for (int I = 0; I <= W.Length(); I += Step) At.push_back(I);
  for (int S : T.Seams()) {
    for (int I = std::max(0, S - 8); I <= std::min(W.Length(), S + 8); ++I) At.push_back(I);
    int A = S, B = S;
    for (int K = 0; K < Reach; ++K) A = Prev(A), B = Next(B);
    for (int I = A; I <= B; I = Next(I)) {
      Moves.push_back(I);
      if (I == W.Length()) break;
    }
  }
  At.push_back(W.Length());
  for (int I : At) {
    SCOPED_TRACE("at " + std::to_string(I));
    ASSERT_EQ(T.NextStop(I), Next(I));
    ASSERT_EQ(T.PrevStop(I), I == 0 ? 0 : Prev(I));
    if (I > 0) {
      ASSERT_EQ(T.BackspaceDeletesCharacter(I), W.BackspaceDeletesCharacter(I));
    }
    if (!W.Stop(I)) continue;
    ASSERT_EQ(T.CaretX(I), W.CaretX(I));
    for (const int64_t D : {-PANGO_SCALE, PANGO_SCALE}) ASSERT_EQ(T.HitTest(W.CaretX(I) + D), W.HitTest(W.CaretX(I) + D));
  }
  for (int I : Moves) {
    SCOPED_TRACE("step from " + std::to_string(I));
    ASSERT_EQ(T.MoveVisually(I, true), W.MoveVisually(I, true));
    ASSERT_EQ(T.MoveVisually(I, false), W.MoveVisually(I, false));
  }
  for (int S : T.Seams()) {
    const int A = std::max(0, S - 3), B = std::min(W.Length(), S + 3);
    EXPECT_EQ(TWholeLine::Joined(T.Ranges(A, B)), W.Ranges(A, B)) << "across " << S;
  }
}

// Steps from one end of the line to the other, either way, reach it, passing no stop twice and,
// in a line of one direction, every caret stop.
void ExpectWalkedEndToEnd(TEditLineLayout& T, bool OneWay) {
  std::vector<int> Stops;
  for (int I = 0; I < T.Length(); I = T.NextStop(I)) Stops.push_back(I);
  Stops.push_back(T.Length());
  const bool Rtl = TextRunsRightToLeft(T.Text());
  for (const bool Forward : {true, false}) {
    SCOPED_TRACE(Forward ? "from the start" : "from the end");
    std::vector<int> Passed;
    int At = Forward ? 0 : T.Length();
    const int Past = Forward ? T.Length() + 1 : -1;
    for (size_t K = 0; K <= Stops.size() && At != Past; ++K) {
      Passed.push_back(At);
      At = T.MoveVisually(At, Forward != Rtl);
    }
    ASSERT_EQ(At, Past);
    std::sort(Passed.begin(), Passed.end());
    EXPECT_EQ(std::unique(Passed.begin(), Passed.end()), Passed.end());
    if (OneWay) {
      EXPECT_EQ(Passed, Stops);
    }
  }
}

std::string Repeat(const std::string& S, size_t Bytes) {
  std::string R;
  while (R.size() < Bytes) R += S;
  return R;
}

// Hebrew letters with a blank every 7th character.
std::string HebrewWords(int Letters) {
  std::string R;
  for (int I = 0; I < Letters; ++I) {
    if (I % 7 == 6) {
      R += ' ';
      continue;
    }
    gchar B[8];
    R.append(B, static_cast<size_t>(g_unichar_to_utf8(0x05D0 + I % 27, B)));
  }
  return R;
}

// Pieces of about this many bytes make a line of a thousand bytes several pieces, which Pango
// lays out whole fast enough to be asked about every position.
constexpr size_t kPiece = 200;

struct TLongLine {
  const char* Name;
  std::string Text;
  bool OneWay = true;  // characters of one direction only
};

const std::vector<TLongLine>& LongLines() {
  static const std::vector<TLongLine> Lines = {
      {"Hebrew, a blank every 7th letter", HebrewWords(320)},
      {"Thai clusters, no blank", Repeat("\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88", 600)},
      {"decomposed accents, no blank", Repeat("\xC3\xA9\xCC\x81\xCC\x81", 600)},
      {"both ways in a left-to-right line",
       Repeat("alpha beta \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 42 (gamma) delta, ", 600), false},
      {"both ways in a right-to-left line",
       Repeat("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D alpha beta 42 (\xD7\x93\xD7\x91\xD7\xA8) "
              "\xD7\x98\xD7\x95\xD7\x91, ",
              600),
       false},
      {"Arabic words", Repeat("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 ", 600)},
      {"Arabic digits in a left-to-right line", Repeat("id \xD9\xA1\xD9\xA2\xD9\xA3 abc ", 600), false},
      {"a right-to-left run in brackets", Repeat("ab (\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd) ef ", 600), false},
      {"tabs", Repeat("name\tvalue\t12\tx ", 600)},
      {"emoji joined into one", Repeat("x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7y ", 600)},
      {"digits, no blank", Repeat("0123456789", 600)},
      {"one long word", Repeat("ab", 600)},
  };
  return Lines;
}

TEST(EditLineLayout, ALongLineLaidOutInPiecesAnswersAsTheWholeLine) {
  TFont F;
  for (const TLongLine& L : LongLines()) {
    SCOPED_TRACE(L.Name);
    TEditLineLayout T(kPiece);
    T.Assign(&F, L.Text);
    EXPECT_GE(T.Seams().size(), 2u);
    ExpectAsOneLine(T, F, 1, 1);
    ExpectWalkedEndToEnd(T, L.OneWay);
  }
}

// A line of one piece steps left and right from every caret stop as Pango steps the line.
TEST(EditLineLayout, AShortLineStepsAsPangoStepsIt) {
  const char* const Lines[] = {
      "Hello world",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
      "id \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42 (x) \xD7\xA2\xD7\x95 end",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc 12 \xD7\xA2\xD7\x95",
      "cafe\xCC\x81 \xC3\xA9\xCC\x81\xCC\x81",
      "a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" "b x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7y",
      "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF",
      "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88 x",
      "a\tb\t\xD7\xA9\tc",
      "12 \xD9\xA1\xD9\xA2 34",
  };
  TFont F;
  for (const char* Text : Lines) {
    SCOPED_TRACE(Text);
    TEditLineLayout T;
    T.Assign(&F, Text);
    ASSERT_TRUE(T.Seams().empty());
    const TWholeLine W(F, Text);
    for (int I = 0; I <= W.Length(); ++I) {
      if (!W.Stop(I)) continue;
      EXPECT_EQ(T.MoveVisually(I, true), W.MoveVisually(I, true)) << "right from " << I;
      EXPECT_EQ(T.MoveVisually(I, false), W.MoveVisually(I, false)) << "left from " << I;
    }
  }
}

// A random change at a caret stop, again and again: a bit put in, a run taken out, or both.
TEST(EditLineLayout, ALongLineChangedPieceByPieceAnswersAsTheWholeLine) {
  struct TKind {
    const char* Name;
    std::vector<std::string> Bits;
  };
  const TKind Kinds[] = {
      {"left to right", {"word ", "\xC3\xA9t\xC3\xA9 ", "e\xCC\x81", "abc", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xE6\x97\xA5 ", "\t"}},
      {"right to left", {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", "12 "}},
      {"both ways", {"word ", "e\xCC\x81", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "42 ", "(", ") ", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}},
  };
  TFont F;
  for (const TKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    std::mt19937 Rng(7);
    const auto Bit = [&] { return K.Bits[Rng() % K.Bits.size()]; };
    std::string Text;
    while (Text.size() < 1200) Text += Bit();
    TEditLineLayout Kept(kPiece);
    Kept.Assign(&F, Text);
    for (int Step = 0; Step < 30; ++Step) {
      SCOPED_TRACE("step " + std::to_string(Step));
      const TWholeLine W(F, Text);
      auto Stop = [&](int I) {
        while (I < W.Length() && !W.Stop(I)) ++I;
        return I;
      };
      const int A = Stop(static_cast<int>(Rng() % static_cast<unsigned>(W.Length() + 1)));
      const int B = Stop(std::min(W.Length(), A + static_cast<int>(Rng() % (Step % 3 == 0 ? 400u : 4u))));
      const size_t From = static_cast<size_t>(W.Index(A)), To = static_cast<size_t>(W.Index(B));
      const std::string Put = Step % 4 == 1 ? std::string() : Bit();
      Kept.Replace(From, To, Put);
      Text.replace(From, To - From, Put);
      ASSERT_EQ(Kept.Text(), Text);
      ExpectAsOneLine(Kept, F, 7, 0);
      if (HasFatalFailure()) return;
    }
  }
}

// A long paste keeps no more layouts than the same text set whole.
TEST(EditLineLayout, APasteKeepsNoMoreLayoutsThanTheTextSetWhole) {
  TFont F;
  const std::string Long = Repeat("pasted words of a long line ", 1 << 20);
  TEditLineLayout Set, Pasted;
  Set.Assign(&F, Long);
  Pasted.Assign(&F, "abc");
  Pasted.Replace(3, 3, Long);
  EXPECT_LE(Pasted.LayoutsKept(), Set.LayoutsKept());
  EXPECT_LE(Set.LayoutsKept(), 24u);
}

}  // namespace

namespace {

// Lines of words of both directions, brackets, digits of both kinds, marks, marks of direction,
// ligatures and clusters that the font draws apart, in either direction of the line.
std::vector<std::string> MixedShortLines(int Count, int Words, unsigned Seed) {
  const char* const Bits[] = {"abc", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "(", ")", "[x", "]", "12", "\xD9\xA3\xD9\xA4", " ",
                              "fi", "e\xCC\x81", "\xE2\x86\x92", "\"", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "a.b", "-",
                              "\xD7\x90\xD7\x91(\xD7\x92)", "\xE2\x80\x8F", "\t", "\xD7\x90\xD6\xB8", "\xE2\x80\x8B",
                              "x\xCC\x80\xCC\x81", "\xF0\x9F\x98\x80", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", "ffi"};
  std::mt19937 Rng(Seed);
  std::vector<std::string> Lines;
  for (int I = 0; I < Count; ++I) {
    std::string S;
    const int N = 1 + static_cast<int>(Rng() % static_cast<unsigned>(Words));
    for (int K = 0; K < N; ++K) S += Bits[Rng() % (sizeof Bits / sizeof *Bits)];
    Lines.push_back(S);
  }
  return Lines;
}

// The steps left and right from every caret stop, taken over the stops put once in the order
// they are drawn, are the steps Pango takes over the line laid out whole.
TEST(EditLineLayout, MixedLinesStepAsPangoStepsThem) {
  TFont F;
  for (const std::string& Text : MixedShortLines(400, 16, 11)) {
    SCOPED_TRACE(Text);
    TEditLineLayout T;
    T.Assign(&F, Text);
    const TWholeLine W(F, Text);
    for (int I = 0; I <= W.Length(); ++I) {
      if (!W.Stop(I)) continue;
      ASSERT_EQ(T.MoveVisually(I, true), W.MoveVisually(I, true)) << "right from " << I;
      ASSERT_EQ(T.MoveVisually(I, false), W.MoveVisually(I, false)) << "left from " << I;
      ASSERT_EQ(T.CaretX(I), W.CaretX(I)) << "caret of " << I;
    }
    T.CheckInvariants();
  }
}

// Lines no seam may cut (a bracket pair around the whole, a left-to-right word before words of
// the other way) step as Pango steps them, at lengths where Pango's own step is slow; a walk
// from one end reaches the other passing no stop twice.
TEST(EditLineLayout, LinesOfOnePieceStepAsPangoStepsThem) {
  const std::string Hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";
  TFont F;
  for (const size_t Bytes : {size_t{4096}, size_t{16384}}) {
    for (const bool Brackets : {true, false}) {
      std::string Text = Brackets ? "x (" : "word ";
      while (Text.size() < Bytes) Text += Hebrew;
      if (Brackets) Text += ")";
      SCOPED_TRACE(std::to_string(Bytes) + (Brackets ? " bytes in brackets" : " bytes after a word"));
      TEditLineLayout T;
      T.Assign(&F, Text);
      ASSERT_TRUE(T.Seams().empty());
      ExpectWalkedEndToEnd(T, false);
      // Pango's step over the whole line takes seconds at these lengths: a few stops, at both
      // ends, at the word's end and in the middle.
      if (Bytes > 4096) continue;
      const TWholeLine W(F, Text);
      for (const int I : {0, 5, W.Length() / 2, W.Length()}) {
        ASSERT_EQ(T.MoveVisually(I, true), W.MoveVisually(I, true)) << "right from " << I;
        ASSERT_EQ(T.MoveVisually(I, false), W.MoveVisually(I, false)) << "left from " << I;
      }
    }
  }
}

// A line grown and shrunk a character at a time across each piece size's bounds (B - 1, B, B + 1,
// 2B, 2B + 1 bytes) keeps its pieces whole and answers as the line laid out whole after every step.
TEST(EditLineLayout, PiecesFollowTheLineAcrossTheirSizes) {
  TFont F;
  const std::string Bits[] = {"a", " ", "\xD7\xA9", "(", ")", "1", "\xC3\xA9"};
  for (const size_t B : {size_t{16}, size_t{40}}) {
    for (const bool Mixed : {false, true}) {
      SCOPED_TRACE(std::to_string(B) + (Mixed ? " mixed" : " left to right"));
      std::mt19937 Rng(static_cast<unsigned>(B));
      const auto Bit = [&] { return Bits[Rng() % (Mixed ? 7 : 2)]; };
      TEditLineLayout T(B);
      std::string Text;
      T.Assign(&F, Text);
      const auto Check = [&] {
        ASSERT_EQ(T.Text(), Text);
        T.CheckInvariants();
        ExpectAsOneLine(T, F, 1, 2);
      };
      // Up past 2B + 1 bytes, then down to nothing, a character at a random place each step.
      for (int Way : {1, -1}) {
        for (;;) {
          const TWholeLine W(F, Text);
          int At = static_cast<int>(Rng() % static_cast<unsigned>(W.Length() + 1));
          while (At < W.Length() && !W.Stop(At)) ++At;
          if (Way > 0) {
            const size_t From = static_cast<size_t>(W.Index(At));
            if (Text.size() > 2 * B + 2) break;
            const std::string Put = Bit();
            T.Replace(From, From, Put);
            Text.insert(From, Put);
          } else {
            if (Text.empty()) break;
            const int A = At == W.Length() ? T.PrevStop(At) : At;
            const size_t Start = static_cast<size_t>(W.Index(A)), End = static_cast<size_t>(W.Index(T.NextStop(A)));
            T.Replace(Start, End, "");
            Text.erase(Start, End - Start);
          }
          Check();
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
