/*
 * Shows an RTF document in a label by way of a rich edit that stays hidden. Setting the text only
 * stores it and clears a flag; the next paint streams it into the editor, and later paints reuse
 * what the editor already holds. Each paint then has the editor format its contents into the
 * label's canvas, over the label's rectangle converted to twips.
 */
#include "htmltext/RTFLabel.h"

#include <cmath>

TRTFLabel::TRTFLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  HiddenEditor_ = new TRichEdit(this);
  HiddenEditor_->OnResizeRequest = [](TObject*, const TRect&) {};
  HiddenEditor_->SetVisible(false);
  SetAutoSize(false);
  SetCaption("");
}

TRTFLabel::~TRTFLabel() {
  delete HiddenEditor_;
  HiddenEditor_ = nullptr;
}

void TRTFLabel::Loaded() {
  TCustomLabel::Loaded();
  HiddenEditor_->SetVisible(false);
  HiddenEditor_->SetBounds(0, 0, 10, 10);
  HiddenEditor_->SetBorderStyle(bsNone);
  // The stored value reaches the editor, also when it was read while loading.
  HiddenEditor_->SetWordWrap(WordWrap_);
  SetCaption("");
}

void TRTFLabel::SetWordWrap(bool V) {
  WordWrap_ = V;
  if (HiddenEditor_ && !InState(csLoading)) HiddenEditor_->SetWordWrap(V);
}

TRect TRTFLabel::TwipsRect(const TRect& R, int PixelsX, int PixelsY) {
  double dx = PixelsX == 0 ? 96.0 : PixelsX, dy = PixelsY == 0 ? 96.0 : PixelsY;
  auto nearest = [](double v) { return int(std::lround(v)); };
  TRect t;
  t.Left = nearest((R.Left + 1) / dx * 1440);
  t.Top = nearest((R.Top + 1) / dy * 1440);
  // At 96 pixels per inch a pixel is 15 twips, so R from 0 to 96 gives Left 15 and Right 15 + 1425
  // = 1440.
  t.Right = t.Left + nearest((R.Right - R.Left - 1) / dx * 1440);
  t.Bottom = t.Top + nearest((R.Bottom - R.Top - 1) / dy * 1440);
  return t;
}

void TRTFLabel::RenderRichText(TCanvas* Canvas, const TRect& R) {
  if (!Parsed_) {
    TMemoryStream ms;
    ms.WriteBuffer(RichText_.data(), static_cast<Integer>(RichText_.size()));
    ms.SetPosition(0);
    HiddenEditor_->GetLines()->LoadFromStream(&ms);
    Parsed_ = true;
  }
  TColor bg = (GetTransparent() && GetParent()) ? GetParent()->GetColor() : GetColor();
  HiddenEditor_->Perform(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(bg)));
  TFormatRange fr;
  fr.hdc = Canvas;
  fr.hdcTarget = Canvas;
  fr.rc = TwipsRect(R, GetDeviceCaps(Canvas, LOGPIXELSX), GetDeviceCaps(Canvas, LOGPIXELSY));
  fr.rcPage = fr.rc;
  fr.chrg.cpMin = 0;
  fr.chrg.cpMax = -1;
  HiddenEditor_->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr));
  // A null range ends the formatting: a rich edit then releases what it cached for the device.
  HiddenEditor_->Perform(EM_FORMATRANGE, 0, 0);
}

void TRTFLabel::Paint() {
  SetCaption("");
  TCustomLabel::Paint();
  if (!HiddenEditor_ || Painting_) return;
  // Our rich edit formats into any canvas without a window of its own, so it is never
  // parented; a label without a parent window has nothing to paint on anyway.
  if (!GetParent() || !GetParent()->HandleAllocated()) return;
  Painting_ = true;
  TCanvas* c = GetCanvas();
  SetBkMode(c, TRANSPARENT);
  try {
    RenderRichText(c, TRect{0, 0, GetWidth(), GetHeight()});
  } catch (...) {
    // Cleared on failure too; otherwise the test at the top would keep the document from being
    // painted again.
    Painting_ = false;
    throw;
  }
  Painting_ = false;
}
