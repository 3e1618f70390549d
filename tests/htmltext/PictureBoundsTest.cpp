// Pictures named by markup cost what their data holds: a GIF's declared size, a file's length,
// the spellings of its path and the number of pictures do not make memory or reading grow past
// fixed bounds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "htmltext/GifDecoder.h"
#include "htmltext/MiniHtml.h"
#include "htmltext/PictureContainer.h"
#include "support/TestSupport.h"

namespace {

void Put16(std::string& S, int V) {
  S += char(V & 0xFF);
  S += char((V >> 8) & 0xFF);
}

// LZW codes packed from the lowest bit up, given out as an image's data: the minimum code size,
// the sub-blocks and their terminator.
struct TCodes {
  std::string Data;
  uint32_t Bits = 0;
  int N = 0;
  void Code(int C, int Size) {
    Bits |= uint32_t(C) << N;
    N += Size;
    while (N >= 8) {
      Data += char(Bits & 0xFF);
      Bits >>= 8;
      N -= 8;
    }
  }
  std::string Blocks(int MinCode) {
    if (N) Data += char(Bits & 0xFF);
    std::string S(1, char(MinCode));
    for (size_t I = 0; I < Data.size(); I += 255) {
      const std::string Chunk = Data.substr(I, 255);
      S += char(Chunk.size());
      S += Chunk;
    }
    return S + char(0);
  }
};

// The start of a GIF on a ScreenW x ScreenH screen with a global table of two colours.
std::string GifHeader(int ScreenW, int ScreenH) {
  std::string S = "GIF89a";
  Put16(S, ScreenW);
  Put16(S, ScreenH);
  S += std::string("\x80\x00\x00", 3);
  S += std::string("\xFF\x00\x00\x00\x00\xFF", 6);
  return S;
}

// A GIF of one Width x Height image on a ScreenW x ScreenH screen, two colours (red, blue),
// whose image data holds Pixels literal codes of colour 0 (a clear code before every two keeps
// the code size at 3 bits).
std::string MakeGif(int ScreenW, int ScreenH, int Width, int Height, size_t Pixels) {
  std::string S = GifHeader(ScreenW, ScreenH);
  S += char(0x2C);
  Put16(S, 0);
  Put16(S, 0);
  Put16(S, Width);
  Put16(S, Height);
  S += char(0);
  const int MinCode = 2, Clear = 4, Eoi = 5, Size = 3;
  TCodes K;
  for (size_t I = 0; I < Pixels; ++I) {
    if (I % 2 == 0) K.Code(Clear, Size);
    K.Code(0, Size);
  }
  K.Code(Eoi, Size);
  S += K.Blocks(MinCode);
  S += char(0x3B);
  return S;
}

// An animated GIF on a ScreenW x ScreenH screen: each frame (Width, Height, Pixels as in MakeGif)
// after a graphic control extension of 10 hundredths of a second.
std::string MakeAnimatedGif(int ScreenW, int ScreenH, const std::vector<std::array<int, 3>>& Frames) {
  std::string S;
  for (size_t I = 0; I < Frames.size(); ++I) {
    const std::string One = MakeGif(ScreenW, ScreenH, Frames[I][0], Frames[I][1], size_t(Frames[I][2]));
    const size_t Image = 6 + 7 + 6;  // header, screen descriptor, colour table
    if (I == 0) S = One.substr(0, Image);
    S += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    S += One.substr(Image, One.size() - Image - 1);  // the image, without the trailer
  }
  S += char(0x3B);
  return S;
}

// An image descriptor of W x H at (0, Top) and data filling it with colour 0 in ever longer runs:
// a few KB decode to millions of pixels.
std::string RunImage(int W, int H, int Top = 0) {
  std::string S(1, char(0x2C));
  Put16(S, 0);
  Put16(S, Top);
  Put16(S, W);
  Put16(S, H);
  S += char(0);
  const int Clear = 4;
  int Size = 3;
  TCodes K;
  const size_t Total = size_t(W) * size_t(H);
  size_t Produced = 0;
  while (Produced < Total) {
    K.Code(Clear, Size);
    Size = 3;
    K.Code(0, Size);
    ++Produced;
    size_t Len = 2;
    // Each code is the entry being made: one pixel longer than the one before.
    for (int Next = Clear + 2; Next < 4096 && Produced < Total; ++Len) {
      K.Code(Next, Size);
      Produced += Len;
      if (++Next == (1 << Size) && Size < 12) ++Size;
    }
  }
  K.Code(Clear + 1, Size);
  return S + K.Blocks(2);
}

// A frame: a graphic control extension and a 1 x 1 image.
std::string SmallFrame() { return std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8) + RunImage(1, 1); }

class PictureBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: CTest runs the tests of this fixture side by side.
    Dir = OutputPath(std::string("picture-bounds-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir + "/sub");
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string Path = Dir + "/" + Name;
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }
  std::string Dir;
};

}  // namespace

// The hostile file of a few bytes that declares an 8192 x 8192 frame decodes to no more than its
// data reaches; a picture whose data fills its frame keeps its whole size.
TEST(GifDecodeBounds, BuffersFollowTheData) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    int Width, Height;  // of the decoded image
  };
  const TCase Cases[] = {
      {"declares 8192 x 8192, holds 2 pixels", MakeGif(8192, 8192, 8192, 8192, 2), 8192, 1},
      {"declares 8192 x 8192 on a small screen", MakeGif(4, 4, 8192, 8192, 3), 8192, 1},
      {"declares 10 x 8192, holds 35 pixels", MakeGif(10, 8192, 10, 8192, 35), 10, 4},
      {"whole 20 x 10", MakeGif(20, 10, 20, 10, 200), 20, 10},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TDecodedImage Img;
    ASSERT_TRUE(DecodeGifFirstImage(reinterpret_cast<const uint8_t*>(K.Bytes.data()), K.Bytes.size(), Img));
    EXPECT_EQ(Img.Width, K.Width);
    EXPECT_EQ(Img.Height, K.Height);
    EXPECT_EQ(Img.Pixels.size(), size_t(K.Width) * size_t(K.Height));
    EXPECT_EQ(Img.Pixels[0], 0xFFFF0000u);  // red, opaque
  }
  EXPECT_LT(MakeGif(8192, 8192, 8192, 8192, 2).size(), 40u);
}

// A file is read only up to a bound, counted as it is read: a file that states no size and never
// ends, and one past the bound, leave the picture empty; one within it loads.
TEST_F(PictureBoundsTest, FileReadIsBounded) {
  const std::string Small = Write("small.gif", MakeGif(20, 10, 20, 10, 200));
  const std::string Long = Dir + "/long.gif";
  {
    std::ofstream(Long, std::ios::binary) << MakeGif(20, 10, 20, 10, 200);
    std::filesystem::resize_file(Long, MaxPictureFileBytes + 1);
  }
  std::string Bytes;
  EXPECT_TRUE(ReadPictureFile(Small, Bytes));
  EXPECT_FALSE(ReadPictureFile(Long, Bytes));
  EXPECT_TRUE(Bytes.empty());
  EXPECT_FALSE(ReadPictureFile(Dir, Bytes));  // a folder

  THTMLPicture Ok;
  Ok.LoadFromAddress("FILE://" + Small);
  EXPECT_FALSE(Ok.GetEmpty());
  EXPECT_EQ(Ok.GetWidth(), 20);
  for (const std::string& Path : {Long, std::string("/proc/self/pagemap")}) {
    SCOPED_TRACE(Path);
    THTMLPicture P;
    P.LoadFromAddress("FILE://" + Path);
    EXPECT_TRUE(P.GetEmpty());
    EXPECT_TRUE(P.ImageData.empty());
  }
}

// Every spelling of one file's path finds the one picture of that file; the cache keeps its
// pictures within its byte budget.
TEST_F(PictureBoundsTest, CacheKeysByFileAndKeepsItsBudget) {
  const std::string Gif = MakeGif(64, 64, 64, 64, 64 * 64);
  Write("a.gif", Gif);
  THTMLPictureCache Cache;
  const std::string Spellings[] = {
      "file://" + Dir + "/a.gif",       "file://" + Dir + "//a.gif",     "file://" + Dir + "/./a.gif",
      "FILE://" + Dir + "/sub/../a.gif", "file://" + Dir + "/sub/.//../a.gif",
  };
  THTMLPicture* First = Cache.PictureFor(Spellings[0]);
  ASSERT_NE(First, nullptr);
  EXPECT_FALSE(First->GetEmpty());
  for (const std::string& S : Spellings) EXPECT_EQ(Cache.PictureFor(S), First) << S;
  EXPECT_EQ(Cache.GetCount(), 1);
  // The exact lookup still finds only the address it was loaded by.
  EXPECT_EQ(Cache.PictureByAddress(Spellings[0]), First);
  EXPECT_EQ(Cache.PictureByAddress(Spellings[1]), nullptr);

  // Through the renderer: twelve references, one decoded picture.
  THTMLPictureCache Drawn;
  std::string Html;
  for (int I = 0; I < 12; ++I) Html += "<img src=\"file://" + Dir + std::string(size_t(I % 4) + 1, '/') + "a.gif\">";
  TBitmap Bmp(400, 200);
  TMiniHtmlParams P;
  P.Canvas = Bmp.GetCanvas();
  P.Html = Html;
  P.Bounds = Rect(0, 0, 400, 200);
  P.Cache = &Drawn;
  TMiniHtmlOutput O;
  MiniHtmlRender(P, TMiniHtmlVariant(), O);
  EXPECT_EQ(Drawn.GetCount(), 1);

  // Budget: each picture holds its bytes and 64 x 64 x 4 decoded; room for two.
  THTMLPictureCache Small;
  const size_t Each = Gif.size() + 64 * 64 * 4;
  Small.ByteBudget = 2 * Each + Each / 2;
  std::vector<THTMLPicture*> Pics;
  for (int I = 0; I < 4; ++I) {
    Write("p" + std::to_string(I) + ".gif", Gif);
    Pics.push_back(Small.PictureFor("file://" + Dir + "/p" + std::to_string(I) + ".gif"));
  }
  EXPECT_FALSE(Pics[0]->GetEmpty());
  EXPECT_FALSE(Pics[1]->GetEmpty());
  EXPECT_TRUE(Pics[2]->GetEmpty());
  EXPECT_TRUE(Pics[2]->ImageData.empty());
  EXPECT_TRUE(Pics[3]->GetEmpty());
  EXPECT_LE(Small.GetBytesHeld(), Small.ByteBudget);
  // A picture kept empty is not read again.
  EXPECT_EQ(Small.PictureFor("file://" + Dir + "/p3.gif"), Pics[3]);
  EXPECT_EQ(Small.GetCount(), 4);
  Small.FreePictures();
  EXPECT_EQ(Small.GetBytesHeld(), 0u);
}

// An animation's frames: each is weighed against the cache's budget when the picture is loaded,
// not only the first; a frame larger than the logical screen is refused rather than decoded; and
// a frame once decoded is kept, not decoded again on every cycle.
TEST_F(PictureBoundsTest, AnimatedGifFramesAreWeighedBoundedAndKept) {
  const std::string Small = MakeAnimatedGif(64, 64, {{64, 64, 64 * 64}, {64, 64, 64 * 64}, {32, 32, 32 * 32}});
  const std::string Huge = MakeAnimatedGif(64, 64, {{64, 64, 64 * 64}, {8192, 8192, 64 * 64}});
  Write("small.gif", Small);
  Write("huge.gif", Huge);

  // Budget: the three frames together (64 x 64, 64 x 64, 32 x 32, 4 bytes a pixel) and the bytes.
  const size_t All = Small.size() + (64 * 64 * 2 + 32 * 32) * 4;
  struct {
    size_t Budget;
    bool Kept;
  } Budgets[] = {{All, true}, {All - 1, false}};
  for (const auto& B : Budgets) {
    SCOPED_TRACE(B.Budget);
    THTMLPictureCache Cache;
    Cache.ByteBudget = B.Budget;
    THTMLPicture* P = Cache.PictureFor("file://" + Dir + "/small.gif");
    EXPECT_EQ(P->GetEmpty(), !B.Kept);
    EXPECT_LE(Cache.GetBytesHeld(), Cache.ByteBudget);
  }

  // Frames decoded in the first cycle are the ones shown in the next.
  THTMLPictureCache Cache;
  THTMLPicture* P = Cache.PictureFor("file://" + Dir + "/small.gif");
  ASSERT_FALSE(P->GetEmpty());
  ASSERT_EQ(P->FrameCount(), 3);
  std::vector<const TGraphic*> Cycle1, Cycle2;
  for (int F = 1; F <= 3; ++F) {
    P->SetFrame(F);
    Cycle1.push_back(P->Decoded());
  }
  for (int F = 1; F <= 3; ++F) {
    P->SetFrame(F);
    Cycle2.push_back(P->Decoded());
  }
  EXPECT_EQ(Cycle1, Cycle2);
  EXPECT_EQ(P->GetWidth(), 32);
  P->SetFrame(1);
  EXPECT_EQ(P->GetWidth(), 64);

  // The frame past the screen shows nothing; the first still shows, and the animation goes on.
  THTMLPictureCache Other;
  THTMLPicture* H = Other.PictureFor("file://" + Dir + "/huge.gif");
  ASSERT_FALSE(H->GetEmpty());
  EXPECT_THROW(H->SetFrame(2), Exception);
  EXPECT_EQ(H->Decoded(), nullptr);
  for (int Tick = 0; Tick < 40; ++Tick) H->StepAnimation();
  H->SetFrame(1);
  EXPECT_EQ(H->GetWidth(), 64);
}

// What a picture holds is what its frames decode to, whatever the frame signatures say: an image
// before the first frame (every frame shows it) and an image behind a control extension whose data
// does not end where a signature expects are weighed as decoded. Each picture is kept with all it
// holds counted, or refused; the rule is checked with every frame decoded.
TEST_F(PictureBoundsTest, AnimatedGifsWeighWhatTheirFramesDecodeTo) {
  // A frame signature whose extension data runs one byte further: the scan takes the image after
  // it for a frame of 0 x 2048, the decoder meets a 2048 x 2048 image.
  const std::string Hidden = std::string("\x21\xF9\x04\x00\x0A\x00\x00\x01\x2C\x00", 10) + RunImage(2048, 2048);
  struct TCase {
    const char* Name;
    std::string Bytes;
    size_t Budget;
    bool Kept;
  };
  const size_t Big = size_t(2048) * 2048 * 4;
  const TCase Cases[] = {
      {"an image before two frames", GifHeader(4, 4) + RunImage(2048, 2048) + SmallFrame() + SmallFrame() + ";", 128 << 20,
       true},
      {"an image before two frames, small budget", GifHeader(4, 4) + RunImage(2048, 2048) + SmallFrame() + SmallFrame() + ";",
       Big / 2, false},
      {"a hidden image", GifHeader(2048, 2048) + SmallFrame() + Hidden + ";", 128 << 20, true},
      {"a hidden image, small budget", GifHeader(2048, 2048) + SmallFrame() + Hidden + ";", Big / 2, false},
  };
  int Row = 0;
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    ASSERT_LT(K.Bytes.size(), 20000u);
    const std::string File = Write(std::to_string(++Row) + ".gif", K.Bytes);
    THTMLPictureCache Cache;
    Cache.ByteBudget = K.Budget;
    THTMLPicture* P = Cache.PictureFor("file://" + File);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->GetEmpty(), !K.Kept);
    EXPECT_LE(Cache.GetBytesHeld(), Cache.ByteBudget);
    if (P->GetEmpty()) continue;
    ASSERT_EQ(P->FrameCount(), 2);
    // Every frame decoded, twice round: what the decoded pictures take is within what was counted.
    std::vector<const TGraphic*> Held;
    size_t HeldBytes = 0;
    for (int Round = 0; Round < 2; ++Round)
      for (int F = 1; F <= P->FrameCount(); ++F) {
        try {
          P->SetFrame(F);
        } catch (const Exception&) {
          continue;
        }
        const TGraphic* G = P->Decoded();
        if (!G || std::find(Held.begin(), Held.end(), G) != Held.end()) continue;
        Held.push_back(G);
        HeldBytes += size_t(G->GetWidth()) * size_t(G->GetHeight()) * 4;
      }
    EXPECT_GE(HeldBytes, Big);  // the large image was shown
    EXPECT_LE(HeldBytes + K.Bytes.size(), Cache.GetBytesHeld());
  }
}
