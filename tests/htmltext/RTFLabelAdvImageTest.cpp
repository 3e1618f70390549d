// The RTF label as the main window places it, and the OLE image's assign and load rules.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <fstream>

#include "htmltext/AdvImage.h"
#include "htmltext/RTFLabel.h"
#include "platform/framework/Forms.h"
#include "support/TestSupport.h"

namespace {

// What the form resource stores for the main window's "Active" label, ending in a zero byte.
const std::string kActiveRtf = std::string(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs16 Active\\par\r\n}\r\n") + std::string(1, '\0');

// Steps between rows by the stride in bytes, since cairo may pad rows, and only then indexes
// 32-bit pixels. The mask drops the top byte, leaving red, green and blue as 0xRRGGBB. The caller
// must pass a flushed image surface with 32-bit pixels and a point inside it, as nothing is
// checked here.
uint32_t PixelOf(cairo_surface_t* S, int X, int Y) {
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S));
  return row[X] & 0xFFFFFF;
}

}  // namespace

TEST(RTFLabel, DrawsActiveAsTheMainWindowDoes) {
  ResetApplication();
  // The application owns the form and the form owns the label, so the test deletes neither.
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 200, 80);
  form->SetColor(RGB(140, 192, 177));
  auto* label = new TRTFLabel(form);
  label->BeginLoading();
  label->SetParent(form);
  label->SetBounds(21, 13, 41, 17);
  label->SetRichText(kActiveRtf);
  label->SetTransparent(true);
  label->SetWordWrap(false);
  label->EndLoading();
  EXPECT_EQ(label->GetVersion(), "1.3.0.0");
  EXPECT_EQ(label->GetCaption(), "");
  form->Show();
  // Messages and pending paints must be worked off before the capture, or the label might not be
  // drawn yet.
  Application->ProcessMessages();
  UpdateAllWindows();
  cairo_surface_t* s = CaptureWindowSurface(form->GetHandle());
  ASSERT_NE(s, nullptr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(s);
  int ink = 0, inkOutside = 0;
  // The same colour as RGB(140, 192, 177) above, in the byte order PixelOf returns: 140 is 8C, 192
  // is C0 and 177 is B1.
  uint32_t bg = 0x8CC0B1;  // the form's colour behind the transparent label
  // The window picture includes the frame: the client area sits at its bottom, centred.
  int ox = (cairo_image_surface_get_width(s) - form->GetClientWidth()) / 2;
  // Takes the bottom border to be as thick as the side ones. For example, a picture 208 by 104
  // around a client area of 200 by 80 gives ox 4 and oy 104 - 80 - 4 = 20.
  int oy = cairo_image_surface_get_height(s) - form->GetClientHeight() - ox;
  for (int y = 0; y < form->GetClientHeight(); ++y)
    for (int x = 0; x < form->GetClientWidth(); ++x) {
      uint32_t p = PixelOf(s, x + ox, y + oy);
      int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      // The label's bounds with right and bottom excluded: 21 + 41 = 62 and 13 + 17 = 30.
      bool inLabel = x >= 21 && x < 62 && y >= 13 && y < 30;
      // The form's colour adds up to 140 + 192 + 177 = 509, so only clearly dark text pixels fall
      // below 250 and faint edge pixels are left out.
      if (sum < 250) (inLabel ? ink : inkOutside)++;
    }
  EXPECT_GT(ink, 40) << "the word is drawn inside the label";
  EXPECT_EQ(inkOutside, 0);
  // A point near the label's top right corner, inside its bounds but clear of the word.
  EXPECT_EQ(PixelOf(s, ox + 60, oy + 14), bg) << "transparent: the form shows through";
  cairo_surface_destroy(s);
  SaveWindowToPNG(form->GetHandle(), OutputPath("rtflabel-active.png"));

  // What the editor was given: every byte, the zero included, as RTF.
  EXPECT_EQ(label->GetHiddenEditor()->GetDocument().PlainText().substr(0, 6), "Active");
  // While the label is transparent its editor takes the form's colour as background; once opaque
  // it takes the label's own.
  EXPECT_EQ(label->GetHiddenEditor()->GetBackgroundColor(), ColorToRGB(RGB(140, 192, 177)));
  label->SetTransparent(false);
  label->SetColor(clYellow);
  label->Invalidate();
  UpdateAllWindows();
  EXPECT_EQ(label->GetHiddenEditor()->GetBackgroundColor(), ColorToRGB(clYellow));
  // A repaint reuses the parsed document; new text is parsed at the next one.
  label->SetRichText("{\\rtf1\\ansi Second}");
  label->Invalidate();
  UpdateAllWindows();
  EXPECT_EQ(label->GetHiddenEditor()->GetDocument().PlainText().substr(0, 6), "Second");
  ResetApplication();
}

TEST(RTFLabel, ParagraphWrapsInsideTheLabelWithoutWordWrap) {
  ResetApplication();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 340, 160);
  form->SetColor(clWhite);
  auto* label = new TRTFLabel(form);
  label->BeginLoading();
  label->SetParent(form);
  label->SetBounds(10, 10, 297, 104);
  label->SetWordWrap(false);
  // The size fs16 is in half points, so the text is 8 points high and needs several lines at this
  // width.
  label->SetRichText(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs16 Choose the project file and the folder "
      "the comparison runs in. The command line below is what the run starts; its output and the "
      "report files go to the folder named here, which must exist and be writable by you.\\par}");
  label->EndLoading();
  form->Show();
  Application->ProcessMessages();
  UpdateAllWindows();
  SaveWindowToPNG(form->GetHandle(), OutputPath("rtflabel-paragraph.png"));
  cairo_surface_t* s = CaptureWindowSurface(form->GetHandle());
  ASSERT_NE(s, nullptr);
  cairo_surface_flush(s);
  int ox = (cairo_image_surface_get_width(s) - form->GetClientWidth()) / 2;
  int oy = cairo_image_surface_get_height(s) - form->GetClientHeight() - ox;
  // Starting at -1 makes the lower limits below fail if no dark pixel is found at all.
  int lowest = -1, rightmost = -1;
  for (int y = 0; y < form->GetClientHeight(); ++y)
    for (int x = 0; x < form->GetClientWidth(); ++x) {
      uint32_t p = PixelOf(s, x + ox, y + oy);
      if (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF) < 250) {
        lowest = std::max(lowest, y);
        rightmost = std::max(rightmost, x);
      }
    }
  cairo_surface_destroy(s);
  // Ink must reach below y 49, which is the label's top plus three lines of about 13 pixels.
  EXPECT_GT(lowest, 10 + 3 * 13) << "the paragraph takes several lines";
  EXPECT_LT(lowest, 10 + 104);
  EXPECT_GT(rightmost, 10 + 200) << "lines fill the width";
  // The label's right edge is at 307, so lines must pass 210 without running out of the label.
  EXPECT_LT(rightmost, 10 + 297);
  ResetApplication();
}

TEST(RTFLabel, TwipsRectangle) {
  // An inch has 1440 twips, so at 96 dpi a pixel is 15: 41 * 15 = 615 and 17 * 15 = 255. Left and
  // top come out one pixel in, not at 0.
  EXPECT_EQ(TRTFLabel::TwipsRect(Rect(0, 0, 41, 17), 96, 96), Rect(15, 15, 615, 255));
  EXPECT_EQ(TRTFLabel::TwipsRect(Rect(0, 0, 41, 17), 0, 0), Rect(15, 15, 615, 255)) << "0 dpi counts as 96";
  // At 192 dpi a pixel is 7.5 twips and halves round up: 7.5 gives 8, 307.5 gives 308 and 127.5
  // gives 128.
  EXPECT_EQ(TRTFLabel::TwipsRect(Rect(0, 0, 41, 17), 192, 192), Rect(8, 8, 308, 128));
}

namespace {

// Encodes a picture of one colour by way of a file and reads it back in binary, so the test can
// compare stored bytes with exactly what was encoded. Each call overwrites the same output file.
std::string PngBytes(int W, int H, TColor C) {
  TBitmap b(W, H);
  b.GetCanvas()->GetBrush()->SetColor(C);
  b.GetCanvas()->FillRect(Rect(0, 0, W, H));
  std::string path = OutputPath("advimage-src.png");
  b.SaveToPNGFile(path);
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(AdvImage, AssignAndLoadRules) {
  std::string png = PngBytes(96, 48, clRed);
  TAdvImage a;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  TMemoryStream ms;
  ms.WriteString(png);
  // The stream is not rewound after the write, so loading must not depend on its current position.
  a.LoadFromStream(&ms);
  EXPECT_FALSE(a.GetEmpty());
  EXPECT_EQ(a.GetWidth(), 96);
  EXPECT_EQ(a.GetHeight(), 48);
  EXPECT_EQ(changes, 1);
  TMemoryStream out;
  a.SaveToStream(&out);
  EXPECT_EQ(out.DataString(), png) << "the bytes are kept exactly";

  // Itself as the source keeps the picture as it is.
  a.Assign(&a);
  // Clearing the target before copying would destroy the source in this case, so self-assignment
  // has to be recognised first.
  EXPECT_FALSE(a.GetEmpty());
  EXPECT_EQ(a.GetWidth(), 96);
  EXPECT_EQ(a.GetHeight(), 48);
  EXPECT_EQ(a.ImageData, png);
  EXPECT_EQ(changes, 1);

  // Assign from an empty image: the target empties, keeps its bytes, no event.
  TAdvImage empty;
  a.Assign(&empty);
  EXPECT_TRUE(a.GetEmpty());
  EXPECT_EQ(a.ImageData, png);
  EXPECT_EQ(changes, 1);
  // From a picture: copied and decoded, one event.
  TAdvImage b;
  b.LoadFromMemory(png.data(), png.size());
  a.Assign(&b);
  EXPECT_FALSE(a.GetEmpty());
  EXPECT_EQ(a.GetWidth(), 96);
  EXPECT_EQ(changes, 2);
  // Any other class changes nothing further and raises nothing.
  TBitmap other(3, 3);
  a.Assign(&other);
  // The target still ends up empty; only the event is withheld.
  EXPECT_TRUE(a.GetEmpty());
  EXPECT_EQ(changes, 2);
  // nil empties and tells.
  a.Assign(nullptr);
  // Unlike an empty image as source, nil also discards the stored bytes and does raise the event.
  EXPECT_TRUE(a.ImageData.empty());
  EXPECT_EQ(changes, 3);

  // Bytes that are no picture.
  TMemoryStream junk;
  junk.WriteString("not a picture at all");
  // Caught by hand so that the message text can be checked along with the exception type.
  try {
    a.LoadFromStream(&junk);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Could not load image. Invalid format");
  }
  EXPECT_TRUE(a.GetEmpty());
  std::string bad = OutputPath("advimage-bad.png");
  { std::ofstream(bad) << "junk"; }
  TAdvImage f;
  // Loading from a file reports neither undecodable content nor a missing file by exception; the
  // image is simply empty, whereas the stream load above throws.
  f.LoadFromFile(bad);
  EXPECT_TRUE(f.GetEmpty());
  f.LoadFromFile(OutputPath("no-such-file.png"));
  EXPECT_TRUE(f.GetEmpty());

  // Drawing fills the rectangle it is given.
  TBitmap canvas(50, 50);
  // The 96 by 48 picture is stretched to 20 by 40 without keeping its proportions. Right and
  // bottom are excluded, so x 24 and y 44 are the last ones painted, and x 27 keeps the bitmap's
  // white.
  canvas.GetCanvas()->StretchDraw(Rect(5, 5, 25, 45), &b);
  EXPECT_EQ(canvas.GetCanvas()->GetPixels(6, 44), clRed);
  EXPECT_EQ(canvas.GetCanvas()->GetPixels(24, 6), clRed);
  EXPECT_EQ(canvas.GetCanvas()->GetPixels(27, 20), clWhite);
}
