// An edit's line laid out in pieces: changed piece by piece, it answers as the same text laid out
// afresh does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/EditLineLayout.h"
#include "platform/graphics/Graphics.h"

namespace {

// Bits of text a line is made of: one way, or both (where runs of either way cross the pieces' cuts
// the order they are drawn in may differ, but never the characters, bytes and caret stops).
struct TLineKind {
  const char* Name;
  std::vector<std::string> Bits;
  int Way;  // 1 left to right, -1 right to left, 0 both
};

TEST(EditLineLayout, ALongLineChangedPieceByPieceAnswersAsOneLaidOutAfresh) {
  const TLineKind Kinds[] = {
      {"left to right", {"word ", "\xC3\xA9t\xC3\xA9 ", "e\xCC\x81", "abc", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xE6\x97\xA5 "}, 1},
      {"right to left", {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "}, -1},
      {"both ways", {"word ", "e\xCC\x81", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "42 ", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}, 0},
  };
  TFont F;
  for (const TLineKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    std::mt19937 Rng(7);
    const auto Bit = [&] { return K.Bits[Rng() % K.Bits.size()]; };
    std::string Text;
    while (Text.size() < 9000) Text += Bit();
    TEditLineLayout Kept;
    Kept.Assign(&F, Text);
    for (int Step = 0; Step < 40; ++Step) {
      // A change at a caret stop: a bit put in, a run taken out, or both.
      TEditLineLayout Fresh;
      Fresh.Assign(&F, Text);
      const int A = Fresh.NextStop(static_cast<int>(Rng() % static_cast<unsigned>(Fresh.Length() + 1)));
      const int B = Fresh.NextStop(std::min(Fresh.Length(), A + static_cast<int>(Rng() % (Step % 3 == 0 ? 3000u : 4u))));
      const size_t From = Fresh.ByteOf(A), To = Fresh.ByteOf(B);
      const std::string Put = Step % 4 == 1 ? std::string() : Bit();
      Kept.Replace(From, To, Put);
      Text.replace(From, To - From, Put);
      SCOPED_TRACE("step " + std::to_string(Step));
      Fresh.Assign(&F, Text);
      ASSERT_EQ(Kept.Text(), Text);
      ASSERT_EQ(Kept.Length(), Fresh.Length());
      int64_t Before = Kept.CaretX(0);
      for (int I = 0; I <= Fresh.Length(); I += 1 + static_cast<int>(Rng() % 97)) {
        ASSERT_EQ(Kept.ByteOf(I), Fresh.ByteOf(I)) << "at " << I;
        EXPECT_EQ(Kept.NextStop(I), Fresh.NextStop(I)) << "at " << I;
        EXPECT_EQ(Kept.PrevStop(I), Fresh.PrevStop(I)) << "at " << I;
        // Where a piece is cut may differ, and with it the kerning at the cut: a pixel a piece.
        if (K.Way != 0) {
          EXPECT_NEAR(static_cast<double>(Kept.CaretX(I)), static_cast<double>(Fresh.CaretX(I)), 1024.0 * 8) << "at " << I;
          // The caret goes the line's way, across the pieces too.
          if (I > 0) {
            EXPECT_GE((Kept.CaretX(I) - Before) * K.Way, 0) << "at " << I;
          }
          Before = Kept.CaretX(I);
        }
      }
      EXPECT_NEAR(static_cast<double>(Kept.Width()), static_cast<double>(Fresh.Width()), 1024.0 * 8);
      // A click at a caret's place finds that caret.
      const int I = Fresh.NextStop(Fresh.Length() / 2);
      if (K.Way != 0) {
        EXPECT_EQ(Kept.CaretX(Kept.HitTest(Kept.CaretX(I))), Kept.CaretX(I));
      }
    }
  }
}

}  // namespace
