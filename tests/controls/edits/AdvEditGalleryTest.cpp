// A picture of the edits in their looks, for a person to look at, with a few pixel checks.
#include "controls/AdvDirectoryEdit.h"
#include "controls/edits/EditTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Stacks edits in different looks on one form, saves the window as a PNG, then captures it again
// and compares four pixels with the colours set up earlier. Everything is configured, the focus
// placed and the messages pumped before either picture is taken, because both show only what has
// been painted by then.
class AdvEditGalleryTest : public AdvEditTestBase {};

TEST_F(AdvEditGalleryTest, Gallery) {
  Form->SetBounds(50, 50, 520, 470);
  Form->SetColor(clBtnFace);
  int Y = 12;
  // Each call takes the next row, 34 pixels further down (12, 46, 80). The auto parameter keeps
  // the concrete type, so button setters can be called on the result.
  auto Row = [&](const std::string& Caption, auto* E) {
    E->SetBounds(170, Y, 200, 21);
    E->SetLabelPosition(lpLeftCenter);
    E->SetLabelCaption(Caption);
    Y += 34;
    return E;
  };
  auto* Focused = Row("Focused:", Make());
  Focused->SetFocusColor(TColor(0x00C0FFFF));
  Focused->SetText("has the focus");
  auto* Error = Row("Error:", Make());
  Error->SetShowError(true);
  Error->OnValueValidate = [](TObject*, std::string V, bool& Ok) { Ok = V.find('@') != std::string::npos; };
  // There is no "@" in this text, so the handler attached above rejects it and the edit turns to
  // its error colour.
  Error->SetText("not-an-address");
  auto* Modified = Row("Modified:", Make());
  Modified->SetShowModified(true);
  Modified->SetText("changed");
  Modified->SetModifiedState(true);
  auto* Flat = Row("Flat, soft border:", Make());
  Flat->SetColor(clWhite);
  Flat->SetFlatParentColor(false);
  Flat->SetFlatLineColor(clSilver);
  Flat->SetSoftBorder(true);
  Flat->SetFlat(true);
  Flat->SetText("user@example.org");
  auto* Empty = Row("Empty text:", Make());
  Empty->SetEmptyText("type a name here");
  auto* Url = Row("URL:", Make());
  Url->SetShowURL(true);
  Url->SetText("www.example.org");
  auto* Money = Row("Money, prefix:", Make());
  Money->SetEditType(etMoney);
  Money->SetPrecision(2);
  Money->SetPrefix("$ ");
  Money->SetSuffix(" USD");
  Money->SetEditAlign(AdvEdit::eaRight);
  Money->SetText("1234567.5");
  auto* Marker = Row("Error marker:", Make());
  Marker->SetText("speling mistake");
  Marker->SetErrorMarkerPos(0);
  // Position 0 and length 7 cover exactly "speling".
  Marker->SetErrorMarkerLen(7);
  auto* Disabled = Row("Disabled:", Make());
  Disabled->SetText("cannot edit");
  Disabled->SetEnabled(false);
  auto* Btn = Row("Flat button:", Make<TAdvEditBtn>());
  Btn->SetText("press the button");
  Btn->SetFlat(true);
  Btn->SetEtched(true);
  Btn->SetButtonCaption("...");
  auto* Dir = Make<TAdvDirectoryEdit>();
  // Placed by hand because its label sits above it: 18 extra pixels make the room, and 18 + 34
  // gives the 52 added to Y below.
  Dir->SetBounds(170, Y + 18, 200, 21);
  Dir->SetLabelPosition(lpTopLeft);
  Dir->SetLabelTransparent(true);
  Dir->SetLabelCaption("Ondrel Location Path:");
  Dir->SetText("/opt/ondrel");
  Y += 52;
  auto* Drop = Row("Drop-down button:", Make<TAdvEditBtn>());
  Drop->SetButtonStyle(AdvEdBtn::bsDropDown);
  Drop->SetText("choose");
  Focus(Focused);
  Pump();
  ASSERT_TRUE(SaveWindowToPNG(Form->GetHandle(), OutputPath("advedit-gallery.png")));

  // Colours a fault would change: focus, error, disabled backgrounds; the flat edit's silver line.
  cairo_surface_t* S = CaptureWindowSurface(Form->GetHandle());
  ASSERT_NE(S, nullptr);
  auto Pixel = [&](TControl* C, int X, int Y2) {
    TPoint P = C->ClientToScreen({X, Y2});
    TPoint F = Form->ClientToScreen({0, 0});
    TPoint W = {P.X - F.X, P.Y - F.Y};
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(S);
    const unsigned char* D = cairo_image_surface_get_data(S);
    int Stride = cairo_image_surface_get_stride(S);
    // The capture may include the frame: find the client origin offset from its size.
    int OffX = cairo_image_surface_get_width(S) - Form->GetClientWidth();
    int OffY = cairo_image_surface_get_height(S) - Form->GetClientHeight();
    // Assumes equal borders left, right and below: a surplus of 8 by 30 gives OffX 4 and OffY 26.
    OffX /= 2;
    OffY -= OffX;
    // The stride counts bytes, so the row offset is added before the cast and the column after it.
    auto* Px = reinterpret_cast<const uint32_t*>(D + (W.Y + OffY) * Stride) + W.X + OffX;
    uint32_t V = *Px;
    // Swaps red and blue and drops the top byte: 0xFFFFFFC0 in the surface becomes 0x00C0FFFF.
    return TColor(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
  };
  // Sampled near the right edge, where the short left-aligned text does not reach.
  EXPECT_EQ(Pixel(Focused, Focused->GetClientWidth() - 6, 3), TColor(0x00C0FFFF));
  EXPECT_EQ(Pixel(Error, Error->GetClientWidth() - 6, 3), clRed);
  EXPECT_EQ(Pixel(Disabled, Disabled->GetClientWidth() - 6, 5), clSilver);
  EXPECT_EQ(Pixel(Flat, 100, Flat->GetHeight() - 1), clSilver);
  cairo_surface_destroy(S);
}

}  // namespace
