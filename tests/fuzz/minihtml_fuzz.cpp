// Feeds arbitrary markup through preparation, layout, drawing and hit-testing, and arbitrary
// bytes through the GIF decoder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "htmltext/GifDecoder.h"
#include "htmltext/MiniHtml.h"
#include "htmltext/MiniHtmlGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  std::string html(reinterpret_cast<const char*>(data), size);
  TDecodedImage img;
  DecodeGifFirstImage(data, size, img);
  StripMiniHtml(html);

  static TBitmap* bmp = [] {
    auto* b = new TBitmap(160, 120);
    b->GetCanvas()->GetFont()->SetName("Arial");
    b->GetCanvas()->GetFont()->SetHeight(-12);
    return b;
  }();
  static TCustomImageList* images = new TCustomImageList(16, 16);
  THTMLPictureCache cache;
  TPictureContainer container;
  TMiniHtmlParams p;
  p.Canvas = bmp->GetCanvas();
  p.Html = html;
  p.Bounds = Rect(0, 0, 160, 120);
  p.Images = images;
  p.PointX = 20;
  p.PointY = 8;
  p.FocusIndex = 0;
  p.HoverIndex = 1;
  p.HoverColor = clYellow;
  p.Cache = &cache;
  p.PictureContainer = &container;
  TMiniHtmlVariant v;
  for (int mode = 0; mode < 3; ++mode) {
    p.MeasureOnly = mode == 0;
    p.NoPaint = mode == 1;
    p.WrapWords = mode != 2;
    TMiniHtmlOutput o;
    MiniHtmlRender(p, v, o);
  }
  // Text prepared as its lines reach it lays out as the same text prepared whole beforehand
  // (where preparing it twice changes nothing more: no "<#" left, the same " & " either way), in
  // the labels' form and the grid's.
  // A byte 1 stands for a long word, so that pieces are also cut inside words, wherever the
  // input puts them.
  std::string expanded;
  for (char ch : html) {
    if (ch == '\x01') expanded.append(2500, 'w');
    else expanded += ch;
  }
  TMiniHtmlVariant g = GridMiniHtmlVariant();
  for (const TMiniHtmlVariant* form : {&v, &g}) {
    auto prepare = [form](const std::string& S) {
      return MiniHtmlLineBreaksToBr(
          MiniHtmlUnescapeHash(MiniHtmlReplaceEntities(S, form->SingleAmpersand), form->UnescapeEveryHash), true);
    };
    const std::string prepared = prepare(expanded);
    // Prepared again, text can change where a line break closed a tag that held an entity
    // ("<CONTROL\r&amp;"): the entity, no longer inside the tag, is replaced the second time.
    if (prepared.find("<#") != std::string::npos ||
        (expanded.find(" & ") == std::string::npos) != (prepared.find(" & ") == std::string::npos) ||
        prepare(prepared) != prepared)
      continue;
    for (bool wrap : {true, false}) {
      TMiniHtmlParams q = p;
      q.Html = expanded;
      q.MeasureOnly = true;
      q.WrapWords = wrap;
      TMiniHtmlOutput a, b;
      MiniHtmlRender(q, *form, a);
      q.Html = prepared;
      MiniHtmlRender(q, *form, b);
      if (a.PlainText != b.PlainText || a.ExtentX != b.ExtentX || a.ExtentY != b.ExtentY) __builtin_trap();
      // Without the plain text, as the grid's cells ask, the same lines.
      q.Html = expanded;
      q.PlainTextWanted = false;
      TMiniHtmlOutput c;
      MiniHtmlRender(q, *form, c);
      if (!c.PlainText.empty() || c.ExtentX != a.ExtentX || c.ExtentY != a.ExtentY) __builtin_trap();
    }
  }
  // The grid's form, its control walks and highlighting.
  for (int mode = 0; mode < 3; ++mode) {
    p.MeasureOnly = mode == 0;
    p.NoPaint = mode == 1;
    p.WrapWords = mode != 1;
    p.ControlDown = true;
    TMiniHtmlOutput o;
    o.ControlID = mode == 1 ? "e1" : "";
    MiniHtmlRender(p, g, o);
  }
  std::string r;
  StripMiniHtml(html, r);
  MiniHtmlNextControlID(html, "e1", r);
  MiniHtmlControlProp(html, "e1", r);
  std::string copy = html;
  MiniHtmlSetControlValue(copy, "e1", html.substr(0, 40));
  if (MiniHtmlUnescape(MiniHtmlEscape(html)) != html) __builtin_trap();
  MiniHtmlHighlight(html.substr(0, 2000), "a", "HI", false, r);
  MiniHtmlUnhighlight(r, "HI", copy);
  return 0;
}
