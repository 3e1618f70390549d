// The drawing layer: pens, brushes, fonts, the canvas with device-context semantics over Cairo
// image surfaces (text through Pango), regions and clipping, bitmaps, graphics and pictures,
// DrawText, DrawEdge and DrawFrameControl.
//
// A canvas draws into an ARGB32 (or RGB24) Cairo image surface. Shapes are rasterised
// pixel-exact without anti-aliasing, with the device-context conventions: right and bottom
// edges of rectangles are exclusive, a line does not draw its end point, 1-pixel lines lie on
// whole pixels. An HDC is simply a canvas pointer.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

class TCanvas;
class TGraphic;
class TBitmap;
class TFont;
class TBrush;
class TRegion;
struct TFontHandleData;

using HDC = TCanvas*;
using HRGN = TRegion*;
using HFONT = TFontHandleData*;
using HBRUSH = TBrush*;

// ---------------------------------------------------------------------------------------------
// Pens, brushes, fonts

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of the pen (and of fills made with the brush).
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// Base of pen, brush and font: OnChange fires after every change.
class TGraphicsObject : public TPersistent {
 public:
  std::string ClassName() const override { return "TGraphicsObject"; }
  TNotifyEvent OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

class TPen : public TGraphicsObject {
 public:
  std::string ClassName() const override { return "TPen"; }
  TColor GetColor() const { return Color_; }
  void SetColor(TColor Value);
  Integer GetWidth() const { return Width_; }
  void SetWidth(Integer Value);
  TPenStyle GetStyle() const { return Style_; }
  void SetStyle(TPenStyle Value);
  TPenMode GetMode() const { return Mode_; }
  void SetMode(TPenMode Value);
  void Assign(TPersistent* Source) override;

 private:
  TColor Color_ = clBlack;
  Integer Width_ = 1;
  TPenStyle Style_ = psSolid;
  TPenMode Mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  std::string ClassName() const override { return "TBrush"; }
  TBrush() = default;
  explicit TBrush(TColor Color) : Color_(Color) {}
  TColor GetColor() const { return Color_; }
  // A colour makes a clear brush solid.
  void SetColor(TColor Value);
  TBrushStyle GetStyle() const { return Style_; }
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap (not owned); while set, fills tile it instead of the colour.
  TBitmap* GetBitmap() const { return Bitmap_; }
  void SetBitmap(TBitmap* Value);
  HBRUSH GetHandle() { return this; }
  void Assign(TPersistent* Source) override;

 private:
  TColor Color_ = clWhite;
  TBrushStyle Style_ = bsSolid;
  TBitmap* Bitmap_ = nullptr;
};

// A logical font description, as CreateFontIndirect takes it. Heights follow the font rule:
// negative = character (em) height in pixels, positive = cell height, 0 = default.
struct TLogFont {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;   // tenths of a degree, counter-clockwise
  Integer lfOrientation = 0;  // tenths of a degree
  Integer lfWeight = 400;     // 400 normal, 700 bold
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = DEFAULT_CHARSET;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = 0;
  Byte lfPitchAndFamily = 0;
  std::string lfFaceName;
};
constexpr Integer FW_NORMAL = 400;
constexpr Integer FW_BOLD = 700;

// A font object made by CreateFontIndirect; freed with DeleteObject.
struct TFontHandleData {
  TLogFont LogFont;
};
HFONT CreateFontIndirect(const TLogFont& LogFont);
// Fills LogFont from a font handle; the number of bytes "copied" (0 for a null handle).
Integer GetObject(HFONT Font, TLogFont& LogFont);

class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  std::string ClassName() const override { return "TFont"; }
  std::string GetName() const { return Name_; }
  void SetName(const std::string& Value);
  // Points at 96 pixels per inch; stored as a negative pixel height like the framework does.
  // Heights are kept within MaxHeight pixels either way: beyond that the font engine cannot make
  // the font, and a font it failed to make stays broken for every text of its face.
  static constexpr Integer MaxHeight = 32767;
  Integer GetSize() const;
  void SetSize(Integer Value);
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer Value);
  TFontStyles GetStyle() const { return Style_; }
  void SetStyle(TFontStyles Value);
  TColor GetColor() const { return Color_; }
  void SetColor(TColor Value);
  // Rotation of the text in tenths of a degree, counter-clockwise (900 runs upward).
  Integer GetOrientation() const { return Orientation_; }
  void SetOrientation(Integer Value);
  TFontCharset GetCharset() const { return Charset_; }
  void SetCharset(TFontCharset Value);
  TFontPitch GetPitch() const { return Pitch_; }
  void SetPitch(TFontPitch Value);
  Integer GetPixelsPerInch() const { return 96; }
  // A font handle that describes this font (owned by the font, valid until it changes).
  HFONT GetHandle();
  // Takes over the description of a handle (the caller still deletes the handle).
  void SetHandle(HFONT Value);
  void Assign(TPersistent* Source) override;
  // Cached Pango description (PangoFontDescription*), rebuilt after a change.
  void* PangoDescription();

 private:
  void FontChanged();
  std::string Name_ = "MS Sans Serif";
  Integer Height_ = -11;
  TFontStyles Style_;
  TColor Color_ = clWindowText;
  Integer Orientation_ = 0;
  TFontCharset Charset_ = DEFAULT_CHARSET;
  TFontPitch Pitch_ = fpDefault;
  HFONT Handle_ = nullptr;
  void* Desc_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Regions: sets of pixels in device coordinates, made of rectangles.

class TRegion {
 public:
  TRegion();
  explicit TRegion(const TRect& R);
  TRegion(const TRegion& Other);
  TRegion& operator=(const TRegion& Other);
  ~TRegion();
  bool IsEmpty() const;
  TRect Extents() const;
  bool Contains(Integer X, Integer Y) const;
  std::vector<TRect> Rects() const;
  void Clear();
  void UnionRect(const TRect& R);
  void IntersectRect(const TRect& R);
  void SubtractRect(const TRect& R);
  void Union(const TRegion& R);
  void Intersect(const TRegion& R);
  void Subtract(const TRegion& R);
  void Xor(const TRegion& R);
  void Offset(Integer DX, Integer DY);
  bool Equals(const TRegion& R) const;
  void* Native() const { return Region_; }  // cairo_region_t*

 private:
  void* Region_;
};

// Result kinds of region operations.
constexpr Integer RGN_ERROR = 0;
constexpr Integer NULLREGION = 1;
constexpr Integer SIMPLEREGION = 2;
constexpr Integer COMPLEXREGION = 3;
// CombineRgn modes.
constexpr Integer RGN_AND = 1;
constexpr Integer RGN_OR = 2;
constexpr Integer RGN_XOR = 3;
constexpr Integer RGN_DIFF = 4;
constexpr Integer RGN_COPY = 5;

HRGN CreateRectRgn(Integer X1, Integer Y1, Integer X2, Integer Y2);
HRGN CreateRectRgnIndirect(const TRect& R);
// Rounded corners of ellipses W x H, as rows of pixel spans.
HRGN CreateRoundRectRgn(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer W, Integer H);
HRGN CreateEllipticRgn(Integer X1, Integer Y1, Integer X2, Integer Y2);
HRGN CreatePolygonRgn(const TPoint* Points, Integer Count);
// Dest = Src1 op Src2 (Src2 unused for RGN_COPY); Dest may be one of the sources.
Integer CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, Integer Mode);
Integer OffsetRgn(HRGN Rgn, Integer DX, Integer DY);
Integer GetRgnBox(HRGN Rgn, TRect* R);
bool PtInRegion(HRGN Rgn, Integer X, Integer Y);
bool RectInRegion(HRGN Rgn, const TRect& R);
bool EqualRgn(HRGN A, HRGN B);
bool SetRectRgn(HRGN Rgn, Integer X1, Integer Y1, Integer X2, Integer Y2);

bool DeleteObject(HRGN Rgn);
bool DeleteObject(HFONT Font);
bool DeleteObject(HBRUSH Brush);

// ---------------------------------------------------------------------------------------------
// Copy modes (raster operations of CopyRect, Draw, BitBlt).

using TCopyMode = Cardinal;
constexpr TCopyMode cmBlackness = 0x01;
constexpr TCopyMode cmDstInvert = 0x02;
constexpr TCopyMode cmMergeCopy = 0x03;  // source AND brush
constexpr TCopyMode cmMergePaint = 0x04;  // NOT source OR dest
constexpr TCopyMode cmNotSrcCopy = 0x05;
constexpr TCopyMode cmNotSrcErase = 0x06;  // NOT (source OR dest)
constexpr TCopyMode cmPatCopy = 0x07;
constexpr TCopyMode cmPatInvert = 0x08;
constexpr TCopyMode cmPatPaint = 0x09;
constexpr TCopyMode cmSrcAnd = 0x0A;
constexpr TCopyMode cmSrcCopy = 0x0B;
constexpr TCopyMode cmSrcErase = 0x0C;  // source AND NOT dest
constexpr TCopyMode cmSrcInvert = 0x0D;  // source XOR dest
constexpr TCopyMode cmSrcPaint = 0x0E;  // source OR dest
constexpr TCopyMode cmWhiteness = 0x0F;
constexpr Cardinal BLACKNESS = cmBlackness;
constexpr Cardinal DSTINVERT = cmDstInvert;
constexpr Cardinal MERGECOPY = cmMergeCopy;
constexpr Cardinal MERGEPAINT = cmMergePaint;
constexpr Cardinal NOTSRCCOPY = cmNotSrcCopy;
constexpr Cardinal NOTSRCERASE = cmNotSrcErase;
constexpr Cardinal PATCOPY = cmPatCopy;
constexpr Cardinal PATINVERT = cmPatInvert;
constexpr Cardinal PATPAINT = cmPatPaint;
constexpr Cardinal SRCAND = cmSrcAnd;
constexpr Cardinal SRCCOPY = cmSrcCopy;
constexpr Cardinal SRCERASE = cmSrcErase;
constexpr Cardinal SRCINVERT = cmSrcInvert;
constexpr Cardinal SRCPAINT = cmSrcPaint;
constexpr Cardinal WHITENESS = cmWhiteness;

// Background modes.
constexpr Integer TRANSPARENT = 1;
constexpr Integer OPAQUE = 2;

// Text alignment of TextOut (SetTextAlign).
constexpr Cardinal TA_LEFT = 0;
constexpr Cardinal TA_TOP = 0;
constexpr Cardinal TA_RIGHT = 2;
constexpr Cardinal TA_CENTER = 6;
constexpr Cardinal TA_BOTTOM = 8;
constexpr Cardinal TA_BASELINE = 24;
constexpr Cardinal TA_RTLREADING = 256;

// Device capabilities.
constexpr Integer LOGPIXELSX = 88;
constexpr Integer LOGPIXELSY = 90;
constexpr Integer BITSPIXEL = 12;
constexpr Integer HORZRES = 8;
constexpr Integer VERTRES = 10;
// Mapping modes; only MM_TEXT is drawn.
constexpr Integer MM_TEXT = 1;

// ---------------------------------------------------------------------------------------------
// Text metrics

struct TTextMetric {
  Integer tmHeight = 0;
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  Integer tmInternalLeading = 0;
  Integer tmExternalLeading = 0;
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  Integer tmWeight = 400;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = DEFAULT_CHARSET;
};

// ---------------------------------------------------------------------------------------------
// The canvas

class TCanvas : public TPersistent {
 public:
  // A canvas without a surface measures text; drawing on it does nothing.
  TCanvas();
  // Draws into an image surface; device pixel (0,0) is at Origin of the surface, and drawing is
  // kept inside BaseClip (surface coordinates) when given.
  explicit TCanvas(cairo_surface_t* Surface, TPoint Origin = {}, const TRect* BaseClip = nullptr);
  // Draws into the image surface of Cr; Cr's translation becomes the origin and its clip the
  // base clip.
  explicit TCanvas(cairo_t* Cr);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  std::string ClassName() const override { return "TCanvas"; }

  void Attach(cairo_surface_t* Surface, TPoint Origin = {}, const TRect* BaseClip = nullptr);
  void Attach(cairo_t* Cr);
  void Detach();
  cairo_surface_t* GetSurface() const { return Surface_; }
  bool HandleAllocated() const { return Surface_ != nullptr; }
  HDC GetHandle() { return this; }

  TFont* GetFont() { return Font_.get(); }
  void SetFont(TFont* Value) { Font_->Assign(Value); }
  TPen* GetPen() { return Pen_.get(); }
  void SetPen(TPen* Value) { Pen_->Assign(Value); }
  TBrush* GetBrush() { return Brush_.get(); }
  void SetBrush(TBrush* Value) { Brush_->Assign(Value); }
  TPoint GetPenPos() const { return PenPos_; }
  void SetPenPos(TPoint Value) { PenPos_ = Value; }
  TCopyMode GetCopyMode() const { return CopyMode_; }
  void SetCopyMode(TCopyMode Value) { CopyMode_ = Value; }
  // The clip box in logical coordinates (the whole surface when nothing is selected).
  TRect GetClipRect() const;
  // Canvas-level right-to-left text reading (TextOut and TextRect).
  bool GetRightToLeft() const { return RightToLeft_; }
  void SetRightToLeft(bool Value) { RightToLeft_ = Value; }

  // Pixels: reading outside the surface gives clNone; writing outside is ignored.
  TColor GetPixels(Integer X, Integer Y) const;
  void SetPixels(Integer X, Integer Y, TColor Value);

  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void RoundRect(const TRect& R, Integer CX, Integer CY) { RoundRect(R.Left, R.Top, R.Right, R.Bottom, CX, CY); }
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // Pie and Arc: the ellipse in the box, from the ray through (X3,Y3) counter-clockwise to the
  // ray through (X4,Y4).
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Polygon(const TPoint* Points, Integer Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<Integer>(Points.size())); }
  void Polyline(const TPoint* Points, Integer Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<Integer>(Points.size())); }
  void DrawFocusRect(const TRect& R);

  void TextOut(Integer X, Integer Y, const AnsiString& Text);
  // Text at (X,Y) clipped to R; with an opaque background R is filled first.
  void TextRect(const TRect& R, Integer X, Integer Y, const AnsiString& Text);
  TSize TextExtent(const AnsiString& Text);
  Integer TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }

  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  // Copies Source of Canvas onto Dest of this canvas (scaled when the sizes differ) using
  // CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  // Copies Source of Bitmap onto Dest, with pixels of Color replaced by the brush colour.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

  void Lock() {}
  void Unlock() {}
  bool TryLock() { return true; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // Device-context state behind the free functions below.
  Integer BkMode = OPAQUE;
  TColor BkColor = clWhite;
  TColor TextColor = clBlack;
  Cardinal TextAlign = TA_LEFT | TA_TOP;
  Integer MapMode = MM_TEXT;
  TPoint WindowOrg;    // logical point shown at the viewport origin
  TPoint ViewportOrg;  // device point of the window origin
  // Logical -> device (surface pixel) offset.
  TPoint DeviceOffset() const;
  // The current clip region in device coordinates, or null when nothing is selected.
  const TRegion* ClipRegion() const { return Clip_.get(); }
  void SetClipRegion(const TRegion* Rgn);  // device coordinates; null removes
  // Device coordinates are relative to the attach origin; these convert to surface pixels.
  TPoint GetAttachOrigin() const { return Origin_; }
  // Internal: Cairo context prepared for drawing (clip applied); null without a surface.
  cairo_t* CairoContext();
  // Internal: the visible area in surface pixels (base clip, clip region, surface bounds).
  const std::vector<TRect>& VisibleRects();
  // Internal: the address of the canvas's text-layout cache slot (managed by the text code).
  void* PangoLayoutFor(TFont* Font, const std::string& Text);

  struct TSavedState;
  std::vector<std::unique_ptr<TSavedState>> SavedStates;

 private:
  friend struct TCanvasAccess;
  void Init();
  void BrushChanged(TObject*);
  void FontChanged(TObject*);
  void InvalidateVisible();

  cairo_surface_t* Surface_ = nullptr;
  cairo_t* Cr_ = nullptr;
  TPoint Origin_;
  bool HasBaseClip_ = false;
  TRect BaseClip_;
  std::unique_ptr<TRegion> Clip_;
  bool VisibleValid_ = false;
  std::vector<TRect> Visible_;
  bool CrClipValid_ = false;
  std::unique_ptr<TFont> Font_;
  std::unique_ptr<TPen> Pen_;
  std::unique_ptr<TBrush> Brush_;
  TPoint PenPos_;
  TCopyMode CopyMode_ = cmSrcCopy;
  bool RightToLeft_ = false;
  void* Layout_ = nullptr;        // PangoLayout*
  void* LayoutDesc_ = nullptr;    // description the layout was last given
  std::string LayoutText_;
};

// ---------------------------------------------------------------------------------------------
// Device-context functions (HDC is a canvas)

Integer SetBkMode(HDC DC, Integer Mode);
Integer GetBkMode(HDC DC);
TColor SetBkColor(HDC DC, TColor Color);
TColor GetBkColor(HDC DC);
TColor SetTextColor(HDC DC, TColor Color);
TColor GetTextColor(HDC DC);
Cardinal SetTextAlign(HDC DC, Cardinal Align);
Cardinal GetTextAlign(HDC DC);
Integer GetDeviceCaps(HDC DC, Integer Index);
Integer SetMapMode(HDC DC, Integer Mode);
Integer GetMapMode(HDC DC);
bool SetWindowOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old);
bool GetWindowOrgEx(HDC DC, TPoint* P);
bool OffsetWindowOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old);
bool SetViewportOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old);
bool GetViewportOrgEx(HDC DC, TPoint* P);
bool OffsetViewportOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old);
// SaveDC keeps clip, origins, background, text colour and alignment; RestoreDC(-1) the last.
Integer SaveDC(HDC DC);
bool RestoreDC(HDC DC, Integer Saved);

// Clipping. Regions are in device coordinates, rectangles in logical ones.
Integer SelectClipRgn(HDC DC, HRGN Rgn);
Integer ExtSelectClipRgn(HDC DC, HRGN Rgn, Integer Mode);
Integer IntersectClipRect(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2);
Integer ExcludeClipRect(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2);
// 1 and a copy in Rgn when a clip region is selected, 0 when none.
Integer GetClipRgn(HDC DC, HRGN Rgn);
Integer GetClipBox(HDC DC, TRect* R);
bool PtVisible(HDC DC, Integer X, Integer Y);
bool RectVisible(HDC DC, const TRect& R);

// Painters that step along a caller's rectangle (a gradient line by line, a band per step) take
// their sums of its coordinates in 64 bits and bring them back with SaturateInteger, and step
// only over what can show: VisibleSteps narrows the steps [From, To), step I lying at
// Base + I * Size along Y (Vertical) or X and reaching about Size pixels on, to those that can
// reach the clip box, with pixels to spare either side (empty when nothing can show). A
// rectangle two billion pixels high then costs no more steps than the canvas is high.
inline Integer SaturateInteger(int64_t V) {
  return V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : static_cast<Integer>(V);
}
void VisibleSteps(HDC DC, bool Vertical, int64_t Base, double Size, int64_t& From, int64_t& To);
// Fills a region with a brush.
bool FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush);
bool FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, Integer W, Integer H);

HBRUSH CreateSolidBrush(TColor Color);
// The brush of a system colour index (owned by the platform; never deleted).
HBRUSH GetSysColorBrush(Integer Index);
Integer FillRect(HDC DC, const TRect& R, HBRUSH Brush);
Integer FrameRect(HDC DC, const TRect& R, HBRUSH Brush);
bool InvertRect(HDC DC, const TRect& R);
bool PatBlt(HDC DC, Integer X, Integer Y, Integer W, Integer H, Cardinal Rop);
bool BitBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer SX, Integer SY, Cardinal Rop);
bool StretchBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer SX, Integer SY, Integer SW,
                Integer SH, Cardinal Rop);
TColor GetPixel(HDC DC, Integer X, Integer Y);
TColor SetPixel(HDC DC, Integer X, Integer Y, TColor Color);
bool MoveToEx(HDC DC, Integer X, Integer Y, TPoint* Old);
bool LineTo(HDC DC, Integer X, Integer Y);
bool GetTextMetrics(HDC DC, TTextMetric& TM);
bool GetTextExtentPoint32(HDC DC, const AnsiString& Text, TSize* Size);
bool GetTextExtentPoint32W(HDC DC, const WideString& Text, TSize* Size);

// ExtTextOut options.
constexpr Cardinal ETO_OPAQUE = 0x0002;
constexpr Cardinal ETO_CLIPPED = 0x0004;
constexpr Cardinal ETO_RTLREADING = 0x0080;
bool ExtTextOut(HDC DC, Integer X, Integer Y, Cardinal Options, const TRect* R, const AnsiString& Text);
bool ExtTextOutW(HDC DC, Integer X, Integer Y, Cardinal Options, const TRect* R, const WideString& Text);
bool TextOut(HDC DC, Integer X, Integer Y, const AnsiString& Text);

// ---------------------------------------------------------------------------------------------
// DrawText

constexpr Cardinal DT_TOP = 0x00000000;
constexpr Cardinal DT_LEFT = 0x00000000;
constexpr Cardinal DT_CENTER = 0x00000001;
constexpr Cardinal DT_RIGHT = 0x00000002;
constexpr Cardinal DT_VCENTER = 0x00000004;
constexpr Cardinal DT_BOTTOM = 0x00000008;
constexpr Cardinal DT_WORDBREAK = 0x00000010;
constexpr Cardinal DT_SINGLELINE = 0x00000020;
constexpr Cardinal DT_EXPANDTABS = 0x00000040;
constexpr Cardinal DT_TABSTOP = 0x00000080;
constexpr Cardinal DT_NOCLIP = 0x00000100;
constexpr Cardinal DT_EXTERNALLEADING = 0x00000200;
constexpr Cardinal DT_CALCRECT = 0x00000400;
constexpr Cardinal DT_NOPREFIX = 0x00000800;
constexpr Cardinal DT_INTERNAL = 0x00001000;
constexpr Cardinal DT_EDITCONTROL = 0x00002000;
constexpr Cardinal DT_PATH_ELLIPSIS = 0x00004000;
constexpr Cardinal DT_END_ELLIPSIS = 0x00008000;
constexpr Cardinal DT_MODIFYSTRING = 0x00010000;
constexpr Cardinal DT_RTLREADING = 0x00020000;
constexpr Cardinal DT_WORD_ELLIPSIS = 0x00040000;
constexpr Cardinal DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr Cardinal DT_HIDEPREFIX = 0x00100000;
constexpr Cardinal DT_PREFIXONLY = 0x00200000;

struct TDrawTextParams {
  Integer iTabLength = 8;    // in average character widths
  Integer iLeftMargin = 0;   // pixels
  Integer iRightMargin = 0;  // pixels
  Cardinal uiLengthDrawn = 0;  // bytes of the text laid out: a long text only as far as it can show
};

// Draws Text (UTF-8) formatted in Rect and returns the height of the text; with DT_CALCRECT
// nothing is drawn and Rect's right and bottom are set to the text's size.
Integer DrawText(HDC DC, const AnsiString& Text, TRect& Rect, Cardinal Format);
// Count -1 takes the whole text, else the first Count bytes.
Integer DrawText(HDC DC, const AnsiString& Text, Integer Count, TRect* Rect, Cardinal Format);
Integer DrawTextW(HDC DC, const WideString& Text, Integer Count, TRect* Rect, Cardinal Format);
Integer DrawTextEx(HDC DC, const AnsiString& Text, Integer Count, TRect* Rect, Cardinal Format,
                   TDrawTextParams* Params);
Integer DrawTextExW(HDC DC, const WideString& Text, Integer Count, TRect* Rect, Cardinal Format,
                    TDrawTextParams* Params);

// ---------------------------------------------------------------------------------------------
// Edges and frame controls in the classic look

constexpr Cardinal BDR_RAISEDOUTER = 0x0001;
constexpr Cardinal BDR_SUNKENOUTER = 0x0002;
constexpr Cardinal BDR_RAISEDINNER = 0x0004;
constexpr Cardinal BDR_SUNKENINNER = 0x0008;
constexpr Cardinal BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr Cardinal BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr Cardinal BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr Cardinal BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr Cardinal EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr Cardinal EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr Cardinal EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr Cardinal EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr Cardinal BF_LEFT = 0x0001;
constexpr Cardinal BF_TOP = 0x0002;
constexpr Cardinal BF_RIGHT = 0x0004;
constexpr Cardinal BF_BOTTOM = 0x0008;
constexpr Cardinal BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr Cardinal BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr Cardinal BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr Cardinal BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr Cardinal BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr Cardinal BF_MIDDLE = 0x0800;
constexpr Cardinal BF_SOFT = 0x1000;
constexpr Cardinal BF_ADJUST = 0x2000;
constexpr Cardinal BF_FLAT = 0x4000;
constexpr Cardinal BF_MONO = 0x8000;

// Draws the edge and, with BF_ADJUST, shrinks Rect by the space the edge took.
bool DrawEdge(HDC DC, TRect& Rect, Cardinal Edge, Cardinal Flags);

constexpr Cardinal DFC_CAPTION = 1;
constexpr Cardinal DFC_MENU = 2;
constexpr Cardinal DFC_SCROLL = 3;
constexpr Cardinal DFC_BUTTON = 4;

constexpr Cardinal DFCS_CAPTIONCLOSE = 0x0000;
constexpr Cardinal DFCS_CAPTIONMIN = 0x0001;
constexpr Cardinal DFCS_CAPTIONMAX = 0x0002;
constexpr Cardinal DFCS_CAPTIONRESTORE = 0x0003;
constexpr Cardinal DFCS_CAPTIONHELP = 0x0004;
constexpr Cardinal DFCS_MENUARROW = 0x0000;
constexpr Cardinal DFCS_MENUCHECK = 0x0001;
constexpr Cardinal DFCS_MENUBULLET = 0x0002;
constexpr Cardinal DFCS_SCROLLUP = 0x0000;
constexpr Cardinal DFCS_SCROLLDOWN = 0x0001;
constexpr Cardinal DFCS_SCROLLLEFT = 0x0002;
constexpr Cardinal DFCS_SCROLLRIGHT = 0x0003;
constexpr Cardinal DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr Cardinal DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr Cardinal DFCS_BUTTONCHECK = 0x0000;
constexpr Cardinal DFCS_BUTTONRADIO = 0x0004;
constexpr Cardinal DFCS_BUTTON3STATE = 0x0008;
constexpr Cardinal DFCS_BUTTONPUSH = 0x0010;
constexpr Cardinal DFCS_INACTIVE = 0x0100;
constexpr Cardinal DFCS_PUSHED = 0x0200;
constexpr Cardinal DFCS_CHECKED = 0x0400;
constexpr Cardinal DFCS_TRANSPARENT = 0x0800;
constexpr Cardinal DFCS_HOT = 0x1000;
constexpr Cardinal DFCS_ADJUSTRECT = 0x2000;
constexpr Cardinal DFCS_FLAT = 0x4000;
constexpr Cardinal DFCS_MONO = 0x8000;

// Draws a button, check box, radio button, scroll arrow, caption button or menu glyph into Rect;
// with DFCS_ADJUSTRECT a push button's Rect shrinks to its face.
bool DrawFrameControl(HDC DC, TRect& Rect, Cardinal Type, Cardinal State);

// The raised/sunken frame of panels: Width rings of TopColor on the top and left and
// BottomColor on the bottom and right; Rect shrinks by Width.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

// ---------------------------------------------------------------------------------------------
// Graphics and pictures

class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };

// The largest picture file read: a file that never ends (a link to /proc) or a huge one is
// refused instead of read into memory.
constexpr size_t MaxGraphicFileBytes = size_t(64) << 20;

// An image the canvas can draw: bitmaps, PNG images, icons.
class TGraphic : public TPersistent {
 public:
  std::string ClassName() const override { return "TGraphic"; }
  virtual bool GetEmpty() const = 0;
  virtual Integer GetWidth() const = 0;
  virtual Integer GetHeight() const = 0;
  virtual void SetWidth(Integer Value);
  virtual void SetHeight(Integer Value);
  virtual bool GetTransparent() const { return Transparent_; }
  virtual void SetTransparent(bool Value);
  // Decodes an encoded image; raises EInvalidGraphic for bytes it cannot read.
  virtual void LoadFromMemory(const void* Data, size_t Size) = 0;
  void LoadFromBytes(const std::string& Bytes) { LoadFromMemory(Bytes.data(), Bytes.size()); }
  // The encoded form (BMP for bitmaps, PNG for PNG images).
  virtual std::string SaveToBytes() const = 0;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // Reads from the stream's position to its end / writes the encoded form at its position.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // A new graphic of the same class holding a copy (the base re-decodes the encoded form).
  virtual TGraphic* Clone() const;
  // Draws the graphic scaled into Rect (the canvas calls this for Draw and StretchDraw).
  virtual void Draw(TCanvas* Canvas, const TRect& Rect) = 0;
  bool GetModified() const { return Modified_; }
  void SetModified(bool Value) { Modified_ = Value; }
  TNotifyEvent OnChange;

 protected:
  void Changed();
  bool Transparent_ = false;
  bool Modified_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
// How a 32-bit bitmap's alpha is used when drawn: ignored (opaque) or blended.
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A bitmap over a Cairo ARGB32 image surface (premultiplied alpha). New pixels are white.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(Integer Width, Integer Height);
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }
  bool GetEmpty() const override { return Width_ == 0 || Height_ == 0; }
  Integer GetWidth() const override { return Width_; }
  Integer GetHeight() const override { return Height_; }
  void SetWidth(Integer Value) override { SetSize(Value, Height_); }
  void SetHeight(Integer Value) override { SetSize(Width_, Value); }
  // Keeps the overlapping part of the picture; new area is white.
  void SetSize(Integer Width, Integer Height);
  TCanvas* GetCanvas();
  TPixelFormat GetPixelFormat() const { return PixelFormat_; }
  void SetPixelFormat(TPixelFormat Value);
  TAlphaFormat GetAlphaFormat() const { return AlphaFormat_; }
  void SetAlphaFormat(TAlphaFormat Value) { AlphaFormat_ = Value; }
  // A monochrome bitmap holds only black and white: setting it turns light pixels white and
  // the rest black.
  bool GetMonochrome() const { return Monochrome_; }
  void SetMonochrome(bool Value);
  // tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode GetTransparentMode() const { return TransparentMode_; }
  void SetTransparentMode(TTransparentMode Value);
  // Turns the bitmap into a black-and-white mask: pixels of TransparentColor white, others black.
  void Mask(TColor TransparentColor);
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override;
  // Loads the named bitmap from the embedded resources (type "BITMAP", else "PNG");
  // EResNotFound when there is none.
  void LoadFromResourceName(const std::string& Name);
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void Assign(TPersistent* Source) override;
  // Pixels as premultiplied ARGB words, one row; null outside.
  uint32_t* ScanLine(Integer Row);
  const uint32_t* ScanLine(Integer Row) const;
  cairo_surface_t* GetSurface() const { return Surface_; }
  // Takes over an ARGB32 surface (with its alpha).
  void SetSurface(cairo_surface_t* Surface);
  // Writes the bitmap as a PNG file (with alpha when AlphaFormat is not afIgnored).
  void SaveToPNGFile(const std::string& FileName) const;
  // Caller-side notification that pixels were changed directly.
  void PixelsChanged();

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void Recreate(Integer W, Integer H, bool Keep);
  cairo_surface_t* Surface_ = nullptr;
  std::unique_ptr<TCanvas> Canvas_;
  Integer Width_ = 0;
  Integer Height_ = 0;
  TPixelFormat PixelFormat_ = pfDevice;
  TAlphaFormat AlphaFormat_ = afIgnored;
  bool Monochrome_ = false;
  TColor TransparentColor_ = clDefault;
  TTransparentMode TransparentMode_ = tmAuto;
};

class EResNotFound : public Exception { using Exception::Exception; };

// A PNG image: decoded through libpng, alpha kept.
class TPngImage : public TGraphic {
 public:
  TPngImage();
  ~TPngImage() override;
  std::string ClassName() const override { return "TPngImage"; }
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override;
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void Assign(TPersistent* Source) override;
  // The decoded pixels (ARGB32 premultiplied).
  TBitmap* GetBitmap() { return Bitmap_.get(); }

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  std::unique_ptr<TBitmap> Bitmap_;
};

// An icon: the largest image of an ICO file (PNG or DIB entries), drawn with its transparency.
class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;
  std::string ClassName() const override { return "TIcon"; }
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void LoadFromMemory(const void* Data, size_t Size) override;
  std::string SaveToBytes() const override;
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void Assign(TPersistent* Source) override;
  TBitmap* GetBitmap() { return Bitmap_.get(); }

 private:
  std::unique_ptr<TBitmap> Bitmap_;
  std::string Bytes_;
};

using TGraphicFactory = std::function<TGraphic*()>;

// A picture holds one graphic of any registered format.
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  std::string ClassName() const override { return "TPicture"; }
  TGraphic* GetGraphic() const { return Graphic_.get(); }
  // Copies Value (null empties the picture).
  void SetGraphic(TGraphic* Value);
  // The bitmap, replacing any other graphic by an empty bitmap.
  TBitmap* GetBitmap();
  TIcon* GetIcon();
  Integer GetWidth() const { return Graphic_ ? Graphic_->GetWidth() : 0; }
  Integer GetHeight() const { return Graphic_ ? Graphic_->GetHeight() : 0; }
  // By extension ("Unknown picture file extension (.xyz)" otherwise).
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // By content (PNG, BMP, ICO signatures); EInvalidGraphic "Unsupported image format" else.
  void LoadFromMemory(const void* Data, size_t Size);
  void LoadFromStream(TStream* Stream);
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

  // Registry of file formats: extension without the dot, description, factory.
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                 TGraphicFactory Factory);
  static void UnregisterFileFormat(const std::string& Extension);
  static bool SupportsExtension(const std::string& Extension);
  // "All (*.png;*.bmp)|*.png;*.bmp|PNG image (*.png)|*.png|..." for file dialogs.
  static std::string GraphicFilter();

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void GraphicChanged(TObject*);
  std::unique_ptr<TGraphic> Graphic_;
};

// A graphic decoded from bytes by content (PNG, BMP or ICO); null when the bytes are not an
// image this layer reads.
std::unique_ptr<TGraphic> DecodeGraphic(const void* Data, size_t Size);

// ---------------------------------------------------------------------------------------------
// Fonts and colours shared by the layers above

// Pango description of a font (PangoFontDescription*, owned by the caller) and the options all
// contexts share (96 dpi, grey anti-aliasing, metrics hinting on).
void* CreatePangoFontDescription(const TFont* Font);
// The Pango context of this thread (PangoContext*), configured as above.
void* SharedPangoContext();
// Sets the Cairo source to an opaque colour (system colours resolved).
void SetCairoColor(cairo_t* Cr, TColor Color);
// Opaque premultiplied ARGB word of a colour.
uint32_t ColorToPixel(TColor Color);
TColor PixelToColor(uint32_t Pixel);
// Blends two colours: Percent of C1 and the rest of C2 (system colours resolved).
TColor BlendColor(TColor C1, TColor C2, Integer Percent);
// Lighter (Percent > 0) or darker (Percent < 0) by moving toward white or black.
TColor ShadeColor(TColor C, Integer Percent);
