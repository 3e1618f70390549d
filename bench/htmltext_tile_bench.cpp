// A mini-HTML body tiled with a 1 x 1 pixel picture over a large text, side by side with the
// reference: the same area filled by one repeating Cairo pattern of that pixel.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "htmltext/MiniHtml.h"
#include "htmltext/PictureContainer.h"

namespace {

constexpr int kWidth = 1200, kHeight = 900;

// Gives the PNG file bytes of a single pixel. They go through a temporary file because the bitmap
// is saved by path; the process id in the name keeps parallel runs apart, and the file is gone
// before the return.
std::string DotPng() {
  TBitmap b(1, 1);
  b.GetCanvas()->SetPixels(0, 0, RGB(30, 120, 90));
  const std::string path = "/tmp/quenlow-bench-dot-" + std::to_string(getpid()) + ".png";
  b.SaveToPNGFile(path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

void BM_TiledBodyOneByOne(benchmark::State& state) {
  TBitmap bmp(kWidth, kHeight);
  TPictureContainer pictures(nullptr);
  const std::string png = DotPng();
  TPictureItem* item = pictures.GetItems()->Add();
  item->Name = "dot";
  item->GetPicture()->LoadFromMemory(png.data(), png.size());
  TMiniHtmlParams p;
  p.Canvas = bmp.GetCanvas();
  // The name must match the item's Name above. The text is one space, so nearly all the work is
  // background: 1200 x 900 is 1,080,000 copies of the pixel.
  p.Html = R"(<BODY BACKGROUND="dot"> </BODY>)";
  p.Bounds = Rect(0, 0, kWidth, kHeight);
  p.PictureContainer = &pictures;
  TMiniHtmlVariant v;
  for (auto _ : state) {
    TMiniHtmlOutput o;
    MiniHtmlRender(p, v, o);
    // Reads the far corner, the last pixel a full tiling reaches.
    benchmark::DoNotOptimize(bmp.GetCanvas()->GetPixels(kWidth - 1, kHeight - 1));
  }
}

// The reference: the pixel as a surface, repeated over the area by one fill.
void BM_CairoPatternFillReference(benchmark::State& state) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* dot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* d = cairo_create(dot);
  // The same colour as DotPng's pixel, as fractions of 255.
  cairo_set_source_rgb(d, 30 / 255.0, 120 / 255.0, 90 / 255.0);
  cairo_paint(d);
  cairo_destroy(d);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, dot, 0, 0);
    // Without repeat the source is transparent outside its one pixel, and the fill would colour
    // only the top left corner.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
  }
  cairo_surface_destroy(dot);
  cairo_surface_destroy(target);
}

}  // namespace

BENCHMARK(BM_TiledBodyOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPatternFillReference)->Unit(benchmark::kMillisecond);
