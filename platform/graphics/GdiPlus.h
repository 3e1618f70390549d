// Anti-aliased vector drawing over Cairo: graphics objects, pens, solid and gradient brushes,
// paths with transforms, images and text with string formats. Colours are ARGB words
// (alpha in the top byte); coordinates are floats in world units (pixels).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

using ARGB = uint32_t;
using TGPColor = ARGB;

// Ok is zero, so a status used as a condition is true on failure; compare with Ok instead. The
// values are not contiguous: 4 and 5 have no name here.
enum TStatus { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6 };

// Each byte is widened to 32 bits before its shift, because a Byte would otherwise promote to
// signed int and an alpha of 128 or more would shift into the sign bit. MakeColor(255, 0x12, 0x34,
// 0x56) gives 0xFF123456.
inline ARGB MakeColor(Byte A, Byte R, Byte G, Byte B) {
  return (static_cast<ARGB>(A) << 24) | (static_cast<ARGB>(R) << 16) | (static_cast<ARGB>(G) << 8) | B;
}
// With three arguments the first is red, not alpha: MakeColor(255, 0, 0) is opaque red,
// 0xFFFF0000.
inline ARGB MakeColor(Byte R, Byte G, Byte B) { return MakeColor(255, R, G, B); }
// An opaque ARGB value of a framework colour (system colours resolved).
ARGB ColorToARGB(TColor Color, Byte Alpha = 255);

struct TGPPointF {
  float X = 0, Y = 0;
};
struct TGPPoint {
  Integer X = 0, Y = 0;
};
// Holds a corner and a size, not two corners: {10, 20, 30, 40} spans x from 10 to 40 and y from 20
// to 60.
struct TGPRectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};
struct TGPRect {
  Integer X = 0, Y = 0, Width = 0, Height = 0;
};
struct TGPSizeF {
  float Width = 0, Height = 0;
};
inline TGPPointF MakePoint(float X, float Y) { return {X, Y}; }
inline TGPRectF MakeRect(float X, float Y, float W, float H) { return {X, Y, W, H}; }

enum TSmoothingMode {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4
};
enum TPixelOffsetMode {
  PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1, PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4
};
enum TTextRenderingHint {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5
};
// The order matters because affine steps do not commute: scaling by 2 and then moving by 10 takes
// x = 1 to 12, while moving first gives 22. Every method here that takes an order defaults to
// prepending.
enum TMatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum TDashStyle { DashStyleSolid, DashStyleDash, DashStyleDot, DashStyleDashDot, DashStyleDashDotDot };
enum TLinearGradientMode {
  LinearGradientModeHorizontal, LinearGradientModeVertical, LinearGradientModeForwardDiagonal,
  LinearGradientModeBackwardDiagonal
};
// The two modes differ where outlines overlap. For two nested rectangles traced in the same
// direction, Alternate leaves the inner one empty and Winding fills it.
enum TFillMode { FillModeAlternate, FillModeWinding };
enum TGPUnit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum TStringAlignment { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
enum TStringTrimming {
  StringTrimmingNone, StringTrimmingCharacter, StringTrimmingWord, StringTrimmingEllipsisCharacter,
  StringTrimmingEllipsisWord, StringTrimmingEllipsisPath
};
enum THotkeyPrefix { HotkeyPrefixNone, HotkeyPrefixShow, HotkeyPrefixHide };
// String format flags.
constexpr Integer StringFormatFlagsDirectionRightToLeft = 0x0001;
// The format flags are separate bits to be joined with |, so NoWrap with NoClip is 0x5000. Test
// them with &, not with ==.
constexpr Integer StringFormatFlagsNoWrap = 0x1000;
constexpr Integer StringFormatFlagsNoClip = 0x4000;
constexpr Integer StringFormatFlagsLineLimit = 0x2000;
// Font styles (bits).
constexpr Integer FontStyleRegular = 0;
constexpr Integer FontStyleBold = 1;
constexpr Integer FontStyleItalic = 2;
// Equals Bold | Italic (1 | 2), not a style of its own, so testing the Bold bit also matches it.
// Bold with underline is 5.
constexpr Integer FontStyleBoldItalic = 3;
constexpr Integer FontStyleUnderline = 4;
constexpr Integer FontStyleStrikeout = 8;

// A 2-D affine matrix (m11 m12 m21 m22 dx dy).
class TGPMatrix {
 public:
  TGPMatrix();
  TGPMatrix(float M11, float M12, float M21, float M22, float DX, float DY);
  TStatus Rotate(float Angle, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus Translate(float DX, float DY, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus Scale(float SX, float SY, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus Multiply(const TGPMatrix* Other, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus Reset();
  // A matrix with a zero determinant, for example one scaled by 0 along an axis, has no inverse,
  // so check the returned status.
  TStatus Invert();
  // Overwrites both arguments with the result; pass copies if the original point is still needed.
  void TransformPoint(float& X, float& Y) const;
  // Public and in Cairo's own type, so it can be handed straight to Cairo calls. Its elements are
  // doubles, although the methods take floats.
  cairo_matrix_t M;
};

// The outline is recorded as a list of segments without needing a Cairo context, so one path can
// be built once and replayed on several contexts. Drawing takes it by const pointer and leaves it
// unchanged.
class TGPGraphicsPath {
 public:
  explicit TGPGraphicsPath(TFillMode FillMode = FillModeAlternate);
  TStatus StartFigure();
  TStatus CloseFigure();
  TStatus AddLine(float X1, float Y1, float X2, float Y2);
  TStatus AddLine(const TGPPointF& P1, const TGPPointF& P2) { return AddLine(P1.X, P1.Y, P2.X, P2.Y); }
  // The array carries no length of its own, so Points must refer to at least Count elements.
  TStatus AddLines(const TGPPointF* Points, Integer Count);
  // The arc of the ellipse in the box, from StartAngle sweeping SweepAngle degrees clockwise.
  TStatus AddArc(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle);
  TStatus AddArc(const TGPRectF& R, float StartAngle, float SweepAngle) {
    return AddArc(R.X, R.Y, R.Width, R.Height, StartAngle, SweepAngle);
  }
  TStatus AddBezier(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4);
  TStatus AddRectangle(const TGPRectF& R);
  TStatus AddEllipse(float X, float Y, float Width, float Height);
  TStatus AddEllipse(const TGPRectF& R) { return AddEllipse(R.X, R.Y, R.Width, R.Height); }
  TStatus AddPolygon(const TGPPointF* Points, Integer Count);
  TStatus AddPie(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle);
  TStatus Transform(const TGPMatrix* Matrix);
  TStatus Reset();
  TStatus GetBounds(TGPRectF* Bounds) const;
  TFillMode GetFillMode() const { return FillMode_; }
  // Changes only the stored mode and leaves the segments alone, so it may be called before or
  // after the outline is built.
  void SetFillMode(TFillMode Mode) { FillMode_ = Mode; }
  // Replays the path onto a Cairo context.
  void Emit(cairo_t* Cr) const;

  // Six floats hold three x, y pairs, which is what a cubic curve needs beyond the current point;
  // a move or line needs one pair and a close none. Nothing has a default value, so set Kind and
  // the coordinates it uses before reading them.
  struct TSegment {
    enum { Move, Line, Curve, Close } Kind;
    float P[6];
  };
  // Order is significant, since a line or curve continues from where the previous segment ended.
  // Code that edits this list directly does not update StartNew_.
  std::vector<TSegment> Segments;

 private:
  void LineToPoint(float X, float Y);
  TFillMode FillMode_;
  // True on a fresh path, which has no current point for a line to continue from.
  bool StartNew_ = true;
};

class TGPBrush {
 public:
  // Virtual so that a gradient or solid brush can be deleted through a TGPBrush pointer; without
  // it that would be undefined behaviour.
  virtual ~TGPBrush() = default;
  // Sets the Cairo source for a fill of the given path bounds.
  virtual void Apply(cairo_t* Cr) const = 0;
};

// SetColor only replaces the stored word. Apply is the one method that receives a context, so a
// colour change cannot reach Cairo before the next Apply.
class TGPSolidBrush : public TGPBrush {
 public:
  explicit TGPSolidBrush(ARGB Color) : Color_(Color) {}
  ARGB GetColor() const { return Color_; }
  void SetColor(ARGB Color) { Color_ = Color; }
  void Apply(cairo_t* Cr) const override;

 private:
  ARGB Color_;
};

// Only two points and two colours are kept, so the rectangle constructors have to reduce their box
// and mode to the end points of a gradient axis. The box itself cannot be recovered afterwards.
class TGPLinearGradientBrush : public TGPBrush {
 public:
  TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2, TLinearGradientMode Mode);
  TGPLinearGradientBrush(const TGPRect& Rect, ARGB Color1, ARGB Color2, TLinearGradientMode Mode);
  TGPLinearGradientBrush(const TGPPointF& P1, const TGPPointF& P2, ARGB Color1, ARGB Color2);
  void Apply(cairo_t* Cr) const override;

 private:
  TGPPointF P1_, P2_;
  ARGB C1_, C2_;
};

// Centre colour at the centre point fading to the surround colour at the path's outline
// (drawn for ellipse-like paths as an elliptic radial gradient over the path's bounds).
class TGPPathGradientBrush : public TGPBrush {
 public:
  // The brush has fields for bounds, centre and colours but none for the path, so it does not
  // follow later changes to the path.
  explicit TGPPathGradientBrush(const TGPGraphicsPath* Path);
  TStatus SetCenterPoint(const TGPPointF& P);
  TStatus SetCenterColor(ARGB Color);
  // Count colours (the first is used for the whole outline).
  TStatus SetSurroundColors(const ARGB* Colors, Integer* Count);
  void Apply(cairo_t* Cr) const override;

 private:
  TGPRectF Bounds_;
  TGPPointF Center_;
  // Both colours start as opaque white, so setting only one of them gives a fade to or from white.
  ARGB CenterColor_ = 0xFFFFFFFF;
  ARGB SurroundColor_ = 0xFFFFFFFF;
};

// The setters store what they are given and report Ok without checking it, so a sensible width is
// up to the caller. Drawing methods take the pen as const, so one pen can serve many calls.
class TGPPen {
 public:
  explicit TGPPen(ARGB Color, float Width = 1.0f) : Color_(Color), Width_(Width) {}
  ARGB GetColor() const { return Color_; }
  TStatus SetColor(ARGB Color) { Color_ = Color; return Ok; }
  float GetWidth() const { return Width_; }
  TStatus SetWidth(float Width) { Width_ = Width; return Ok; }
  TDashStyle GetDashStyle() const { return Dash_; }
  TStatus SetDashStyle(TDashStyle Style) { Dash_ = Style; return Ok; }
  void Apply(cairo_t* Cr) const;

 private:
  ARGB Color_;
  float Width_;
  TDashStyle Dash_ = DashStyleSolid;
};

class TGPFontFamily {
 public:
  // Copies the name and does not look it up; call IsAvailable to learn whether a font exists for
  // it.
  explicit TGPFontFamily(const std::string& Name) : Name_(Name) {}
  const std::string& GetName() const { return Name_; }
  // Whether fontconfig knows an outline font for the name (substitutes count).
  bool IsAvailable() const;

 private:
  std::string Name_;
};

class TGPFont {
 public:
  // Size in Unit (UnitPoint: points at 96 dpi; UnitPixel/UnitWorld: pixels).
  TGPFont(const TGPFontFamily* Family, float Size, Integer Style = FontStyleRegular, TGPUnit Unit = UnitPoint);
  TGPFont(const std::string& FamilyName, float Size, Integer Style = FontStyleRegular, TGPUnit Unit = UnitPoint);
  ~TGPFont();
  // A copy would share the raw Desc_ pointer between two fonts. Deleting it also rules out moving,
  // so keep fonts in place or hold them by pointer.
  TGPFont(const TGPFont&) = delete;
  TGPFont& operator=(const TGPFont&) = delete;
  float GetSizeInPixels() const { return Pixels_; }
  Integer GetStyle() const { return Style_; }
  // Returned untyped, so this header needs no Pango include; the caller must cast it back to
  // Pango's description type.
  void* PangoDescription() const { return Desc_; }

 private:
  float Pixels_;
  Integer Style_;
  void* Desc_;
};

class TGPStringFormat {
 public:
  explicit TGPStringFormat(Integer Flags = 0) : Flags_(Flags) {}
  TStatus SetAlignment(TStringAlignment A) { Align_ = A; return Ok; }
  TStringAlignment GetAlignment() const { return Align_; }
  TStatus SetLineAlignment(TStringAlignment A) { LineAlign_ = A; return Ok; }
  TStringAlignment GetLineAlignment() const { return LineAlign_; }
  TStatus SetTrimming(TStringTrimming T) { Trimming_ = T; return Ok; }
  TStringTrimming GetTrimming() const { return Trimming_; }
  // Replaces the whole set of flags. To add one, pass GetFormatFlags() | Flag: setting 0x4000 over
  // 0x1000 alone would drop NoWrap.
  TStatus SetFormatFlags(Integer Flags) { Flags_ = Flags; return Ok; }
  Integer GetFormatFlags() const { return Flags_; }
  TStatus SetHotkeyPrefix(THotkeyPrefix P) { Prefix_ = P; return Ok; }
  THotkeyPrefix GetHotkeyPrefix() const { return Prefix_; }

 private:
  Integer Flags_;
  TStringAlignment Align_ = StringAlignmentNear;
  TStringAlignment LineAlign_ = StringAlignmentNear;
  // Trimming is by character unless changed; it does not start as StringTrimmingNone.
  TStringTrimming Trimming_ = StringTrimmingCharacter;
  THotkeyPrefix Prefix_ = HotkeyPrefixNone;
};

enum TImageFormat { ImageFormatUnknown, ImageFormatBMP, ImageFormatPNG, ImageFormatICO };

// An image decoded from bytes (PNG, BMP, ICO); Ok status only when decoding succeeded.
class TGPImage {
 public:
  TGPImage(const void* Data, size_t Size);
  explicit TGPImage(const std::string& FileName);
  ~TGPImage();
  // Constructors return no status, so call this after creating an image and before using its size
  // or surface.
  TStatus GetLastStatus() const { return Status_; }
  Integer GetWidth() const;
  Integer GetHeight() const;
  TImageFormat GetRawFormat() const { return Format_; }
  cairo_surface_t* Surface() const;

 private:
  void Decode(const void* Data, size_t Size);
  // The unique_ptr prevents copying, and the declared destructor suppresses an implicit move, so
  // pass images by pointer or reference.
  std::unique_ptr<TGraphic> Graphic_;
  // Starts as a failure, so an image counts as decoded only once Ok has been stored explicitly.
  TStatus Status_ = GenericError;
  TImageFormat Format_ = ImageFormatUnknown;
};

class TGPGraphics {
 public:
  // Over a canvas (its origin and clip apply) or any Cairo context.
  explicit TGPGraphics(TCanvas* Canvas);
  explicit TGPGraphics(cairo_t* Cr);
  ~TGPGraphics();
  TGPGraphics(const TGPGraphics&) = delete;
  TGPGraphics& operator=(const TGPGraphics&) = delete;

  TStatus SetSmoothingMode(TSmoothingMode Mode);
  // The smoothing mode can be read back, for instance to restore it after a temporary change. The
  // pixel offset and text hint have no getter, so callers must remember those themselves.
  TSmoothingMode GetSmoothingMode() const { return Smoothing_; }
  TStatus SetPixelOffsetMode(TPixelOffsetMode Mode);
  TStatus SetTextRenderingHint(TTextRenderingHint Hint);
  TStatus TranslateTransform(float DX, float DY, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus RotateTransform(float Angle, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus ScaleTransform(float SX, float SY, TMatrixOrder Order = MatrixOrderPrepend);
  TStatus SetTransform(const TGPMatrix* Matrix);
  TStatus ResetTransform();
  TStatus SetClip(const TGPRectF& R);
  TStatus ResetClip();

  TStatus DrawLine(const TGPPen* Pen, float X1, float Y1, float X2, float Y2);
  TStatus DrawLines(const TGPPen* Pen, const TGPPointF* Points, Integer Count);
  // W and H are a size, not the opposite corner, whereas DrawLine takes two end points.
  TStatus DrawRectangle(const TGPPen* Pen, float X, float Y, float W, float H);
  TStatus DrawRectangle(const TGPPen* Pen, const TGPRectF& R) { return DrawRectangle(Pen, R.X, R.Y, R.Width, R.Height); }
  TStatus FillRectangle(const TGPBrush* Brush, float X, float Y, float W, float H);
  TStatus FillRectangle(const TGPBrush* Brush, const TGPRectF& R) { return FillRectangle(Brush, R.X, R.Y, R.Width, R.Height); }
  TStatus DrawEllipse(const TGPPen* Pen, float X, float Y, float W, float H);
  TStatus FillEllipse(const TGPBrush* Brush, float X, float Y, float W, float H);
  TStatus DrawArc(const TGPPen* Pen, float X, float Y, float W, float H, float StartAngle, float SweepAngle);
  TStatus DrawPolygon(const TGPPen* Pen, const TGPPointF* Points, Integer Count);
  TStatus FillPolygon(const TGPBrush* Brush, const TGPPointF* Points, Integer Count);
  TStatus DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path);
  TStatus FillPath(const TGPBrush* Brush, const TGPGraphicsPath* Path);
  TStatus DrawImage(TGPImage* Image, float X, float Y, float W, float H);
  TStatus DrawImage(TGPImage* Image, float X, float Y);
  TStatus DrawImageRect(cairo_surface_t* Surface, float X, float Y, float W, float H);
  TStatus DrawString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPRectF& LayoutRect,
                     const TGPStringFormat* Format, const TGPBrush* Brush);
  TStatus DrawString(const AnsiString& Text, const TGPFont* Font, const TGPRectF& LayoutRect,
                     const TGPStringFormat* Format, const TGPBrush* Brush);
  TStatus DrawString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPPointF& Origin,
                     const TGPBrush* Brush);
  // Takes no brush and reports through Bounds, which the caller supplies.
  TStatus MeasureString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPRectF& LayoutRect,
                        const TGPStringFormat* Format, TGPRectF* Bounds);
  TStatus MeasureString(const AnsiString& Text, const TGPFont* Font, const TGPRectF& LayoutRect,
                        const TGPStringFormat* Format, TGPRectF* Bounds);
  // Changes made directly on this context, such as a new matrix, are not reflected in World_ or
  // the stored modes.
  cairo_t* Context() const { return Cr_; }

 private:
  // Has both a brush and a bounds parameter, covering what drawing and measuring need. It takes
  // narrow text without a length, so wide text must be cut and converted before it gets here.
  TStatus TextOp(const AnsiString& Text, const TGPFont* Font, const TGPRectF& R, const TGPStringFormat* Format,
                 const TGPBrush* Brush, TGPRectF* Bounds);
  void ApplyTransform();
  cairo_t* Cr_;
  cairo_matrix_t Base_;
  // Cairo keeps its own copy of the matrix, so changing this field has no effect on drawing until
  // it is sent to the context.
  cairo_matrix_t World_;
  TSmoothingMode Smoothing_ = SmoothingModeDefault;
  TPixelOffsetMode PixelOffset_ = PixelOffsetModeDefault;
  TTextRenderingHint TextHint_ = TextRenderingHintSystemDefault;
};
