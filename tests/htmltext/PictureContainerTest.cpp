// Picture sources: GIF frames and animation timing, loading by address, cache and container.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "htmltext/PictureContainer.h"
#include "support/TestSupport.h"

namespace {

// Reads in binary mode so the GIF bytes reach the decoder unchanged. A fixture that cannot be
// opened gives an empty string, not an error, so a wrong path only shows in the checks that
// follow.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath("htmltext/" + name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GifFrames, CountsFramesAndSelectsOne) {
  THTMLPicture pic;
  std::string bytes = ReadFixture("anim3.gif");
  pic.LoadFromMemory(bytes.data(), bytes.size());
  EXPECT_FALSE(pic.GetEmpty());
  EXPECT_EQ(pic.FrameCount(), 3);
  EXPECT_EQ(pic.FrameDelay(1), 10);
  EXPECT_EQ(pic.FrameDelay(2), 20);
  EXPECT_EQ(pic.FrameDelay(3), 10);
  EXPECT_TRUE(pic.FrameHasTransparency) << "frame 3 was the last one asked and has a transparent colour";
  // Frames are numbered from 1. Asking for the delay of one past the last answers -1, while
  // selecting such a frame with SetFrame throws.
  EXPECT_EQ(pic.FrameDelay(4), -1);
  EXPECT_EQ(pic.GetWidth(), 20);
  EXPECT_EQ(pic.FullWidth(), 20);
  EXPECT_EQ(pic.FullHeight(), 10);

  // The handler is attached after loading, so the count covers SetFrame alone.
  int changes = 0;
  pic.OnFrameChange = [&](TObject*) { ++changes; };
  pic.SetFrame(2);
  EXPECT_EQ(changes, 1);
  // Frame 2 covers only part of the 20 by 10 screen: 8 by 6 pixels from (4, 2), which is x 4 to 11
  // and y 2 to 7.
  EXPECT_EQ(pic.FrameLeft, 4);
  EXPECT_EQ(pic.FrameTop, 2);
  EXPECT_EQ(pic.GetWidth(), 8) << "the shown frame is decoded alone";
  EXPECT_EQ(pic.GetHeight(), 6);
  EXPECT_EQ(pic.FullWidth(), 20) << "the logical screen still gives the layout size";
  // Frame 2 is green.
  auto* bmp = dynamic_cast<TBitmap*>(pic.Decoded());
  // Stops the test here if the cast fails, because the next line goes through the pointer.
  ASSERT_NE(bmp, nullptr);
  // The point counts from the frame's own corner, so (3, 3) here is (7, 5) on the logical screen.
  EXPECT_EQ(bmp->GetCanvas()->GetPixels(3, 3), clLime);

  // Beyond the last frame only the header is left: nothing to show, and nothing of the
  // previous frame stays behind.
  EXPECT_THROW(pic.SetFrame(9), Exception);
  EXPECT_EQ(pic.GetWidth(), 0);
}

TEST(GifFrames, FilesWithoutFrameSignatures) {
  THTMLPicture pic;
  std::string bytes = ReadFixture("plain.gif");
  pic.LoadFromMemory(bytes.data(), bytes.size());
  // Zero says the bytes were searched and no frame was found. It differs from -1, which the
  // four-byte picture below answers.
  EXPECT_EQ(pic.FrameCount(), 0);
  EXPECT_EQ(pic.ScreenWidth, 0);
  EXPECT_EQ(pic.FullWidth(), 12) << "falls back to the decoded width";
  EXPECT_EQ(pic.FullHeight(), 7);

  THTMLPicture tiny;
  // A bare start of a signature is refused with an exception, but the object stays usable and
  // reports itself empty.
  EXPECT_THROW(tiny.LoadFromMemory("GIF8", 4), Exception);
  EXPECT_FALSE(tiny.IsGif());
  EXPECT_TRUE(tiny.GetEmpty());
  EXPECT_EQ(tiny.FrameCount(), -1);
}

TEST(GifAnimation, StepsFollowTheFrameDelays) {
  THTMLPicture pic;
  std::string bytes = ReadFixture("anim3.gif");
  pic.LoadFromMemory(bytes.data(), bytes.size());
  THTMLPicture uncounted;
  uncounted.LoadFromMemory(bytes.data(), bytes.size());
  // Loading already leaves a count, as pic steps below without FrameCount being called. The
  // uncounted state therefore has to be set by hand.
  uncounted.CachedFrameCount = -1;
  EXPECT_FALSE(uncounted.StepAnimation());
  EXPECT_EQ(uncounted.TickCount, -1) << "a picture not counted yet takes no tick";

  // Delays 10, 20, 10 at 10 hundredths per tick.
  struct { bool changed; int frame; int next; int ticks; } steps[] = {
      {false, 1, 10, 0}, {false, 1, 10, 1}, {true, 2, 30, 2}, {false, 2, 30, 3},
      {true, 3, 40, 4},  {true, 1, 50, 5},
  };
  // A frame changes once ticks times 10 is greater than NextFrameTime, not when it is equal. At
  // tick 1 the time is 10 against 10 and frame 1 stays; at tick 2 it is 20, so frame 2 comes and
  // its delay of 20 moves the limit to 30. Tick 5 gives 50 against 40 and wraps from frame 3 to
  // frame 1.
  int call = 0;
  // Each row continues from the state the row before left, so rows cannot be reordered or dropped.
  for (const auto& s : steps) {
    ++call;
    EXPECT_EQ(pic.StepAnimation(), s.changed) << "call " << call;
    EXPECT_EQ(pic.GetFrame(), s.frame) << "call " << call;
    EXPECT_EQ(pic.NextFrameTime, s.next) << "call " << call;
    EXPECT_EQ(pic.TickCount, s.ticks) << "call " << call;
  }
  THTMLPicture single;
  std::string plain = ReadFixture("plain.gif");
  single.LoadFromMemory(plain.data(), plain.size());
  // Counted first, so that the refusal to step comes from the missing frames and not from a
  // missing count.
  single.FrameCount();
  EXPECT_FALSE(single.StepAnimation());
}

TEST(PictureLoading, AddressesAndFailures) {
  THTMLPicture file;
  // The scheme is written in capitals to show that letter case does not matter for it.
  file.LoadFromAddress("FILE://" + FixturePath("htmltext/anim3.gif"));
  EXPECT_FALSE(file.GetEmpty());
  EXPECT_EQ(file.GetWidth(), 20);

  // A failed load drops the picture decoded before.
  file.LoadFromFile(FixturePath("htmltext/missing.gif"));
  // A missing file empties the picture without an exception, whereas LoadFromMemory throws on
  // bytes it cannot decode.
  EXPECT_TRUE(file.GetEmpty());
  EXPECT_EQ(file.GetWidth(), 0);
  EXPECT_EQ(file.GetHeight(), 0);

  THTMLPicture bare;
  bare.LoadFromAddress("file://");
  // An address with no path after the scheme is still recorded, although there is nothing to load.
  EXPECT_EQ(bare.PictureAddress, "file://");
  EXPECT_TRUE(bare.GetEmpty());

  THTMLPicture missingRes;
  missingRes.LoadFromAddress("RES://NO_SUCH_PICTURE");
  EXPECT_TRUE(missingRes.GetEmpty());
  EXPECT_EQ(missingRes.PictureAddress, "RES://NO_SUCH_PICTURE");

  // Web addresses are never fetched.
  THTMLPicture web;
  web.LoadInBackground = false;
  web.LoadFromAddress("http://example.invalid/a.gif");
  // With background loading off, the address goes into both fields at once, and the picture stays
  // empty.
  EXPECT_EQ(web.RequestedUrl, "http://example.invalid/a.gif");
  EXPECT_EQ(web.PictureAddress, "http://example.invalid/a.gif");
  EXPECT_TRUE(web.GetEmpty());
  THTMLPicture pending;
  pending.LoadFromAddress("http://example.invalid/a.gif");
  pending.LoadFromAddress("http://example.invalid/b.gif");
  // With the default setting the first address stays pending. A second one arriving meanwhile does
  // not replace it, and PictureAddress is not filled in yet.
  EXPECT_TRUE(pending.DownloadPending);
  EXPECT_EQ(pending.RequestedUrl, "http://example.invalid/a.gif");
  EXPECT_EQ(pending.PictureAddress, "");
  EXPECT_TRUE(pending.GetEmpty());
}

TEST(PictureLoading, AssignCopiesBytesAndResetsAnimation) {
  THTMLPicture a;
  std::string bytes = ReadFixture("anim3.gif");
  a.LoadFromMemory(bytes.data(), bytes.size());
  a.FrameCount();
  THTMLPicture b;
  // Any value other than -1 would do; it makes the reset by Assign visible.
  b.TickCount = 7;
  b.Assign(&a);
  EXPECT_EQ(b.ImageData, a.ImageData);
  EXPECT_FALSE(b.GetEmpty());
  EXPECT_EQ(b.TickCount, -1);
  EXPECT_EQ(b.FrameCount(), 3);
  // A null source is a valid way to clear the picture, stored bytes included.
  b.Assign(nullptr);
  EXPECT_TRUE(b.GetEmpty());
  EXPECT_TRUE(b.ImageData.empty());
}

TEST(PictureCache, LooksUpByExactAddress) {
  THTMLPictureCache cache;
  THTMLPicture* p = cache.NewPicture();
  // The lookup needs only the address, which is kept whether or not the resource exists.
  p->LoadFromAddress("RES://LOGO");
  EXPECT_EQ(cache.PictureByAddress("RES://LOGO"), p);
  // The scheme's case counts here, unlike when an address is loaded, because the cache compares
  // the whole text.
  EXPECT_EQ(cache.PictureByAddress("res://LOGO"), nullptr);
  EXPECT_EQ(cache.PictureAt(0), p);
  EXPECT_THROW(cache.PictureAt(1), EListError);
  cache.NewPicture();
  EXPECT_EQ(cache.GetCount(), 2);
  cache.FreePictures();
  EXPECT_EQ(cache.GetCount(), 0);
}

// Pictures are found by address through an index: the first picture holding an address is the
// one found, a picture given a new address is found under it and no longer under the old one, and
// freeing the pictures forgets every address.
TEST(PictureCache, FindsTheFirstPictureOfEachAddress) {
  THTMLPictureCache cache;
  std::vector<THTMLPicture*> pics;
  // Pictures 0 and 2 share an address, and picture 3 gets none, so it is the one found under the
  // empty address.
  for (const char* a : {"http://a.invalid/1.gif", "http://a.invalid/2.gif", "http://a.invalid/1.gif", ""}) {
    THTMLPicture* p = cache.NewPicture();
    // Needed for the address to be recorded at once. In background mode PictureAddress would stay
    // empty and the lookups below would miss.
    p->LoadInBackground = false;
    if (*a) p->LoadFromAddress(a);
    pics.push_back(p);
  }
  struct {
    const char* Address;
    int Found;  // index into pics; -1 for none
  } const before[] = {{"http://a.invalid/1.gif", 0}, {"http://a.invalid/2.gif", 1}, {"", 3}, {"http://a.invalid/3.gif", -1}};
  for (const auto& c : before)
    EXPECT_EQ(cache.PictureByAddress(c.Address), c.Found < 0 ? nullptr : pics[size_t(c.Found)]) << c.Address;
  // The first holder moves on: the next one of its old address is found there, in list order.
  pics[0]->LoadFromAddress("http://a.invalid/3.gif");
  // Picture 1 already holds this address and comes earlier in the list, so it remains the one
  // found. No picture is left with an empty address, hence the -1 for it below.
  pics[3]->LoadFromAddress("http://a.invalid/2.gif");
  const struct {
    const char* Address;
    int Found;
  } after[] = {{"http://a.invalid/1.gif", 2}, {"http://a.invalid/2.gif", 1}, {"http://a.invalid/3.gif", 0}, {"", -1}};
  for (const auto& c : after)
    EXPECT_EQ(cache.PictureByAddress(c.Address), c.Found < 0 ? nullptr : pics[size_t(c.Found)]) << c.Address;
  cache.FreePictures();
  // Only the addresses of the table are used now; the pointers in pics must not be followed after
  // the pictures are freed.
  for (const auto& c : after) EXPECT_EQ(cache.PictureByAddress(c.Address), nullptr) << c.Address;
  THTMLPicture* again = cache.NewPicture();
  again->LoadInBackground = false;
  again->LoadFromAddress("http://a.invalid/2.gif");
  EXPECT_EQ(cache.PictureByAddress("http://a.invalid/2.gif"), again);
}

TEST(PictureContainer, FindsNamesWithoutRegardToCase) {
  TPictureContainer container;
  TPictureItem* first = container.GetItems()->Add();
  first->Name = "Logo";
  TPictureItem* second = container.GetItems()->Add();
  // Equal to the first name when case is ignored. Duplicates are accepted, and the earlier item
  // wins the lookup.
  second->Name = "LOGO";
  EXPECT_EQ(container.PictureByName("logo"), first->GetPicture());
  EXPECT_EQ(container.PictureByName("other"), nullptr);
  EXPECT_THROW(container.GetItems()->ItemAt(2), EListError);
  EXPECT_EQ(container.GetVersion(), "1.0.0.0");
  EXPECT_EQ(first->GetIndex(), 0);
  EXPECT_EQ(second->GetIndex(), 1);

  TPersistent other;
  // A source that is not a picture item is refused with an exception instead of being ignored.
  EXPECT_THROW(first->Assign(&other), EInvalidCast);
  second->Tag = 5;
  first->Assign(second);
  EXPECT_EQ(first->Name, "LOGO");
  EXPECT_EQ(first->Tag, 5);
}
