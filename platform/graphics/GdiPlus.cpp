// Vector drawing over Cairo: anti-aliased paths, pens, gradient brushes, images and text.
#include "platform/graphics/GdiPlus.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsInternal.h"

using namespace gfx;

namespace {

// An ARGB value packs alpha in bits 24-31, then red, green and blue. Cairo takes each as a
// fraction and premultiplies by itself, so 0x80FF0000 becomes red 1.0 at alpha 128/255, about 0.5.
void SetARGB(cairo_t* Cr, ARGB C) {
  cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                        (C >> 24) / 255.0);
}
void AddStop(cairo_pattern_t* P, double Offset, ARGB C) {
  cairo_pattern_add_color_stop_rgba(P, Offset, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                    (C & 0xFF) / 255.0, (C >> 24) / 255.0);
}

// cairo_matrix_multiply applies its first operand first, so a point goes through First and then
// Then. The result is built in a local, which lets callers assign it over one of the operands, as
// Apply does.
cairo_matrix_t Combine(const cairo_matrix_t& First, const cairo_matrix_t& Then) {
  cairo_matrix_t R;
  cairo_matrix_multiply(&R, &First, &Then);
  return R;
}

// The order decides whether Op works in the coordinates before or after M. With M scaling by 2 and
// Op moving by 10, the point 0 goes to 20 when prepended (moved, then doubled) and to 10 when
// appended.
void Apply(cairo_matrix_t& M, const cairo_matrix_t& Op, TMatrixOrder Order) {
  // Prepend: the new operation acts first.
  M = Order == MatrixOrderPrepend ? Combine(Op, M) : Combine(M, Op);
}

// Cairo keeps path coordinates in fixed point, where those beyond a few million pixels wrap
// back into view: each point is held within the far device range first, as the canvas does.
void Held(cairo_t* Cr, double& X, double& Y) {
  // The limit is on device pixels, so the point is taken through the current matrix, clamped and
  // taken back. It therefore depends on the transform in force at the call, which must already be
  // the one used for drawing.
  cairo_user_to_device(Cr, &X, &Y);
  X = std::clamp<double>(X, -FarPixels, FarPixels);
  Y = std::clamp<double>(Y, -FarPixels, FarPixels);
  cairo_device_to_user(Cr, &X, &Y);
}
void MoveTo(cairo_t* Cr, double X, double Y) {
  Held(Cr, X, Y);
  cairo_move_to(Cr, X, Y);
}
void LineTo(cairo_t* Cr, double X, double Y) {
  Held(Cr, X, Y);
  cairo_line_to(Cr, X, Y);
}
// cairo_rectangle with its corners held.
void Rectangle(cairo_t* Cr, double X, double Y, double W, double H) {
  // The corners are clamped one by one, so a huge rectangle keeps its edges far outside the view
  // instead of wrapping. A negative W or H gives the same area traced from the opposite side.
  MoveTo(Cr, X, Y);
  LineTo(Cr, X + W, Y);
  LineTo(Cr, X + W, Y + H);
  LineTo(Cr, X, Y + H);
  cairo_close_path(Cr);
}

}  // namespace

// ColorToRGB comes first so that the channel getters work on its result and not on the TColor as
// passed. Alpha has no place in a TColor and comes from the caller.
ARGB ColorToARGB(TColor Color, Byte Alpha) {
  TColor C = ColorToRGB(Color);
  return MakeColor(Alpha, GetRValue(C), GetGValue(C), GetBValue(C));
}

// ---------------------------------------------------------------------------------------------
// Matrix

TGPMatrix::TGPMatrix() { cairo_matrix_init_identity(&M); }
TGPMatrix::TGPMatrix(float M11, float M12, float M21, float M22, float DX, float DY) {
  cairo_matrix_init(&M, M11, M12, M21, M22, DX, DY);
}
// Angles are in degrees here and in radians in Cairo. A positive angle turns from +X towards +Y,
// which is clockwise on a surface whose Y grows downwards.
TStatus TGPMatrix::Rotate(float Angle, TMatrixOrder Order) {
  cairo_matrix_t R;
  cairo_matrix_init_rotate(&R, Angle * M_PI / 180.0);
  Apply(M, R, Order);
  return Ok;
}
TStatus TGPMatrix::Translate(float DX, float DY, TMatrixOrder Order) {
  cairo_matrix_t T;
  cairo_matrix_init_translate(&T, DX, DY);
  Apply(M, T, Order);
  return Ok;
}
TStatus TGPMatrix::Scale(float SX, float SY, TMatrixOrder Order) {
  cairo_matrix_t S;
  cairo_matrix_init_scale(&S, SX, SY);
  Apply(M, S, Order);
  return Ok;
}
TStatus TGPMatrix::Multiply(const TGPMatrix* Other, TMatrixOrder Order) {
  if (!Other) return InvalidParameter;
  Apply(M, Other->M, Order);
  return Ok;
}
TStatus TGPMatrix::Reset() {
  cairo_matrix_init_identity(&M);
  return Ok;
}
// A matrix that collapses the plane, such as a scale by 0, has no inverse and gives
// InvalidParameter.
TStatus TGPMatrix::Invert() { return cairo_matrix_invert(&M) == CAIRO_STATUS_SUCCESS ? Ok : InvalidParameter; }
// The arithmetic is done in double and narrowed at the end. The arguments are both input and
// output, so callers pass the coordinates to be overwritten.
void TGPMatrix::TransformPoint(float& X, float& Y) const {
  double DX = X, DY = Y;
  cairo_matrix_transform_point(&M, &DX, &DY);
  X = static_cast<float>(DX);
  Y = static_cast<float>(DY);
}

// ---------------------------------------------------------------------------------------------
// Paths

TGPGraphicsPath::TGPGraphicsPath(TFillMode FillMode) : FillMode_(FillMode) {}

// The shape builders place their first point through here. StartNew_ decides whether the point
// opens a figure or is joined to the last one by a line. Two AddLine calls with no StartFigure
// between them therefore give Move, Line, Line, Line: the second line is connected to the first.
void TGPGraphicsPath::LineToPoint(float X, float Y) {
  if (StartNew_) {
    Segments.push_back({TSegment::Move, {X, Y, 0, 0, 0, 0}});
    StartNew_ = false;
  } else {
    Segments.push_back({TSegment::Line, {X, Y, 0, 0, 0, 0}});
  }
}

TStatus TGPGraphicsPath::StartFigure() {
  StartNew_ = true;
  return Ok;
}
TStatus TGPGraphicsPath::CloseFigure() {
  // A Close is recorded just for a figure that has points. Closing twice, or closing straight
  // after StartFigure, adds nothing, and either way the next point opens a new figure.
  if (!Segments.empty() && !StartNew_) Segments.push_back({TSegment::Close, {}});
  StartNew_ = true;
  return Ok;
}
TStatus TGPGraphicsPath::AddLine(float X1, float Y1, float X2, float Y2) {
  LineToPoint(X1, Y1);
  LineToPoint(X2, Y2);
  return Ok;
}
TStatus TGPGraphicsPath::AddLines(const TGPPointF* Points, Integer Count) {
  if (!Points || Count < 1) return InvalidParameter;
  for (Integer I = 0; I < Count; ++I) LineToPoint(Points[I].X, Points[I].Y);
  return Ok;
}
// Angles are in degrees from the +X axis of the ellipse's box, growing towards +Y. The arc becomes
// cubic Bezier curves of at most a quarter turn each, since one cubic follows a longer arc poorly.
// A box without area is refused before anything is added.
TStatus TGPGraphicsPath::AddArc(float X, float Y, float W, float H, float Start, float Sweep) {
  if (W <= 0 || H <= 0) return InvalidParameter;
  double RX = W / 2.0, RY = H / 2.0, CX = X + RX, CY = Y + RY;
  Sweep = std::clamp(Sweep, -360.0f, 360.0f);
  // A sweep of 200 degrees gives ceil(200 / 90) = 3 pieces of about 66.7 degrees each. A sweep of
  // 0 still gives one piece, so Step never divides by zero.
  int N = std::max(1, static_cast<int>(std::ceil(std::abs(Sweep) / 90.0)));
  double A = Start * M_PI / 180.0, Step = Sweep * M_PI / 180.0 / N;
  // The start point goes through LineToPoint, so an arc added to an open figure is joined to it by
  // a straight line. AddPie uses this for its first edge.
  LineToPoint(static_cast<float>(CX + RX * std::cos(A)), static_cast<float>(CY + RY * std::sin(A)));
  for (int I = 0; I < N; ++I) {
    // K is the handle length, on the unit circle, that makes a cubic follow an arc of angle Step.
    // For a quarter turn it is 4/3 * tan(22.5 degrees), about 0.552. A negative Step makes K
    // negative, which turns the handles round for a sweep the other way.
    double B = A + Step, K = 4.0 / 3.0 * std::tan(Step / 4);
    double X0 = std::cos(A), Y0 = std::sin(A), X3 = std::cos(B), Y3 = std::sin(B);
    // The handles lie on the tangents at both ends: (-Y0, X0) is the direction at the start and
    // (Y3, -X3) the way back from the end. They are computed on the unit circle and then stretched
    // by RX and RY.
    TSegment S{TSegment::Curve,
               {static_cast<float>(CX + RX * (X0 - K * Y0)), static_cast<float>(CY + RY * (Y0 + K * X0)),
                static_cast<float>(CX + RX * (X3 + K * Y3)), static_cast<float>(CY + RY * (Y3 - K * X3)),
                static_cast<float>(CX + RX * X3), static_cast<float>(CY + RY * Y3)}};
    Segments.push_back(S);
    A = B;
  }
  return Ok;
}
TStatus TGPGraphicsPath::AddBezier(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4) {
  // The start point is joined to an open figure like any other point; the curve segment itself
  // stores two handles and the end point, its start being wherever the path stands.
  LineToPoint(X1, Y1);
  Segments.push_back({TSegment::Curve, {X2, Y2, X3, Y3, X4, Y4}});
  return Ok;
}
TStatus TGPGraphicsPath::AddRectangle(const TGPRectF& R) {
  StartFigure();
  LineToPoint(R.X, R.Y);
  LineToPoint(R.X + R.Width, R.Y);
  LineToPoint(R.X + R.Width, R.Y + R.Height);
  LineToPoint(R.X, R.Y + R.Height);
  return CloseFigure();
}
// The figure is opened and closed around the arc so that the outline joins to nothing before or
// after it. With an empty box AddArc adds no segment, CloseFigure then adds none either, and the
// arc's status is returned.
TStatus TGPGraphicsPath::AddEllipse(float X, float Y, float W, float H) {
  StartFigure();
  TStatus S = AddArc(X, Y, W, H, 0, 360);
  CloseFigure();
  return S;
}
TStatus TGPGraphicsPath::AddPolygon(const TGPPointF* Points, Integer Count) {
  // The check comes before StartFigure, so a refused polygon leaves the path and its open figure
  // as they were.
  if (!Points || Count < 3) return InvalidParameter;
  StartFigure();
  AddLines(Points, Count);
  return CloseFigure();
}
TStatus TGPGraphicsPath::AddPie(float X, float Y, float W, float H, float Start, float Sweep) {
  StartFigure();
  // The centre opens the figure, the arc's first point is joined to it by one straight edge, and
  // closing the figure draws the other edge back to the centre.
  LineToPoint(X + W / 2, Y + H / 2);
  AddArc(X, Y, W, H, Start, Sweep);
  return CloseFigure();
}
TStatus TGPGraphicsPath::Transform(const TGPMatrix* Matrix) {
  if (!Matrix) return Ok;
  for (TSegment& S : Segments) {
    // P holds X, Y pairs: three of them for a curve, one for a move or line and none for a close.
    // Mapping the handles along with the end points is enough, because an affine map of a Bezier
    // curve is the curve of its mapped points.
    int N = S.Kind == TSegment::Curve ? 3 : (S.Kind == TSegment::Close ? 0 : 1);
    for (int I = 0; I < N; ++I) Matrix->TransformPoint(S.P[2 * I], S.P[2 * I + 1]);
  }
  return Ok;
}
TStatus TGPGraphicsPath::Reset() {
  Segments.clear();
  StartNew_ = true;
  return Ok;
}
TStatus TGPGraphicsPath::GetBounds(TGPRectF* Bounds) const {
  if (!Bounds) return InvalidParameter;
  // The box starts inside out, so the first point sets all four sides. If no segment has points it
  // stays that way, and X1 > X2 then selects the empty rectangle.
  float X1 = 1e30f, Y1 = 1e30f, X2 = -1e30f, Y2 = -1e30f;
  for (const TSegment& S : Segments) {
    int N = S.Kind == TSegment::Curve ? 3 : (S.Kind == TSegment::Close ? 0 : 1);
    // Curve handles are counted as well as end points. The box contains the whole curve but can be
    // larger than it, and TGPPathGradientBrush takes its ellipse from this box.
    for (int I = 0; I < N; ++I) {
      X1 = std::min(X1, S.P[2 * I]);
      X2 = std::max(X2, S.P[2 * I]);
      Y1 = std::min(Y1, S.P[2 * I + 1]);
      Y2 = std::max(Y2, S.P[2 * I + 1]);
    }
  }
  *Bounds = X1 > X2 ? TGPRectF{} : TGPRectF{X1, Y1, X2 - X1, Y2 - Y1};
  return Ok;
}
// Replays the segments under the matrix in force, replacing whatever path the context held. The
// fill rule is left set on the context, where a later cairo_fill reads it and a stroke ignores it.
void TGPGraphicsPath::Emit(cairo_t* Cr) const {
  cairo_new_path(Cr);
  for (const TSegment& S : Segments) {
    switch (S.Kind) {
      case TSegment::Move: MoveTo(Cr, S.P[0], S.P[1]); break;
      case TSegment::Line: LineTo(Cr, S.P[0], S.P[1]); break;
      case TSegment::Curve: {
        double P[6] = {S.P[0], S.P[1], S.P[2], S.P[3], S.P[4], S.P[5]};
        // Each handle is clamped separately, so a curve reaching past the far range changes shape
        // out there; clamping the handles keeps them from wrapping round.
        for (int I = 0; I < 6; I += 2) Held(Cr, P[I], P[I + 1]);
        cairo_curve_to(Cr, P[0], P[1], P[2], P[3], P[4], P[5]);
        break;
      }
      case TSegment::Close: cairo_close_path(Cr); break;
    }
  }
  cairo_set_fill_rule(Cr, FillMode_ == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

// ---------------------------------------------------------------------------------------------
// Brushes and pens

void TGPSolidBrush::Apply(cairo_t* Cr) const { SetARGB(Cr, Color_); }

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& R, ARGB Color1, ARGB Color2, TLinearGradientMode Mode)
    : C1_(Color1), C2_(Color2) {
  // The colours change along the line P1_ to P2_ and stay constant across it. The horizontal mode
  // therefore needs no more than the left and right edges, and the diagonals run from corner to
  // corner.
  switch (Mode) {
    case LinearGradientModeHorizontal: P1_ = {R.X, R.Y}; P2_ = {R.X + R.Width, R.Y}; break;
    case LinearGradientModeVertical: P1_ = {R.X, R.Y}; P2_ = {R.X, R.Y + R.Height}; break;
    case LinearGradientModeForwardDiagonal: P1_ = {R.X, R.Y}; P2_ = {R.X + R.Width, R.Y + R.Height}; break;
    case LinearGradientModeBackwardDiagonal: P1_ = {R.X + R.Width, R.Y}; P2_ = {R.X, R.Y + R.Height}; break;
  }
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& R, ARGB Color1, ARGB Color2, TLinearGradientMode Mode)
    : TGPLinearGradientBrush(TGPRectF{float(R.X), float(R.Y), float(R.Width), float(R.Height)}, Color1, Color2, Mode) {}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& P1, const TGPPointF& P2, ARGB Color1, ARGB Color2)
    : P1_(P1), P2_(P2), C1_(Color1), C2_(Color2) {}
// The end points are read in the user space in force when the source is set, so the gradient moves
// and scales with the world transform. Outside the two points the nearer end colour continues.
// cairo_set_source takes its own reference, which is why the pattern can be released at once.
void TGPLinearGradientBrush::Apply(cairo_t* Cr) const {
  cairo_pattern_t* P = cairo_pattern_create_linear(P1_.X, P1_.Y, P2_.X, P2_.Y);
  AddStop(P, 0, C1_);
  AddStop(P, 1, C2_);
  cairo_pattern_set_extend(P, CAIRO_EXTEND_PAD);
  cairo_set_source(Cr, P);
  cairo_pattern_destroy(P);
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath* Path) {
  // Just the path's bounding box is kept, not its outline: the gradient spreads over the ellipse
  // inscribed in that box, whatever the shape of the path.
  if (Path) Path->GetBounds(&Bounds_);
  Center_ = {Bounds_.X + Bounds_.Width / 2, Bounds_.Y + Bounds_.Height / 2};
}
TStatus TGPPathGradientBrush::SetCenterPoint(const TGPPointF& P) {
  Center_ = P;
  return Ok;
}
TStatus TGPPathGradientBrush::SetCenterColor(ARGB Color) {
  CenterColor_ = Color;
  return Ok;
}
// The first colour serves for the whole outline and further entries are ignored. Count is read and
// not written back.
TStatus TGPPathGradientBrush::SetSurroundColors(const ARGB* Colors, Integer* Count) {
  if (!Colors || !Count || *Count < 1) return InvalidParameter;
  SurroundColor_ = Colors[0];
  return Ok;
}
void TGPPathGradientBrush::Apply(cairo_t* Cr) const {
  // The radii are held to at least 0.5 so that the divisions below stay finite for a flat or empty
  // box.
  double RX = std::max(0.5f, Bounds_.Width / 2), RY = std::max(0.5f, Bounds_.Height / 2);
  double EX = Bounds_.X + Bounds_.Width / 2, EY = Bounds_.Y + Bounds_.Height / 2;
  // In the unit circle of the ellipse: from the centre point (radius 0) to the outline.
  cairo_pattern_t* P = cairo_pattern_create_radial((Center_.X - EX) / RX, (Center_.Y - EY) / RY, 0, 0, 0, 1);
  AddStop(P, 0, CenterColor_);
  AddStop(P, 1, SurroundColor_);
  cairo_pattern_set_extend(P, CAIRO_EXTEND_PAD);
  cairo_matrix_t M;
  // A pattern matrix maps user space to pattern space, and cairo_matrix_translate acts before the
  // scale already there: a point is moved to the ellipse's centre, then divided by the radii. For
  // a 100 by 50 box at the origin, (100, 25) becomes (50, 0) and then (1, 0), on the outline
  // circle.
  cairo_matrix_init_scale(&M, 1 / RX, 1 / RY);
  cairo_matrix_translate(&M, -EX, -EY);
  cairo_pattern_set_matrix(P, &M);
  cairo_set_source(Cr, P);
  cairo_pattern_destroy(P);
}

void TGPPen::Apply(cairo_t* Cr) const {
  SetARGB(Cr, Color_);
  // A width of zero or less draws as 1. Like any Cairo line width it is in user units, so a
  // scaling transform thickens the line.
  double W = Width_ <= 0 ? 1.0 : Width_;
  cairo_set_line_width(Cr, W);
  cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr, CAIRO_LINE_JOIN_MITER);
  std::vector<double> D;
  switch (Dash_) {
    case DashStyleDash: D = {3, 1}; break;
    case DashStyleDot: D = {1, 1}; break;
    case DashStyleDashDot: D = {3, 1, 1, 1}; break;
    case DashStyleDashDotDot: D = {3, 1, 1, 1, 1, 1}; break;
    default: break;
  }
  // Dash lengths are given in pen widths: a width of 2 turns {3, 1} into 6 on and 2 off. Pens
  // thinner than 1 use the lengths as they stand, so the pattern does not shrink to nothing.
  for (double& V : D) V *= std::max(1.0, W);
  // With no entries this turns dashing off, which is needed because the context still holds the
  // dashes of the pen applied before.
  cairo_set_dash(Cr, D.data(), static_cast<int>(D.size()), 0);
}

// ---------------------------------------------------------------------------------------------
// Fonts

bool TGPFontFamily::IsAvailable() const {
  // Installed under this name, or replaced by a preferred face through the font configuration
  // (an alias puts its face before the name; an unknown name only gets fallbacks after it).
  FcPattern* P = FcNameParse(reinterpret_cast<const FcChar8*>(Name_.c_str()));
  // The configuration rules must run before the first family is read, since it is their edit that
  // puts an alias in front of Name_. First points into P and so is used before P is destroyed.
  FcConfigSubstitute(nullptr, P, FcMatchPattern);
  FcChar8* First = nullptr;
  bool Aliased = FcPatternGetString(P, FC_FAMILY, 0, &First) == FcResultMatch &&
                 !SameText(reinterpret_cast<char*>(First), Name_);
  FcDefaultSubstitute(P);
  FcResult R;
  FcPattern* M = FcFontMatch(nullptr, P, &R);
  FcChar8* F = nullptr;
  // FcFontMatch returns the nearest font even for an unknown name, so getting a match proves
  // nothing; the family found has to be compared with the one asked for.
  bool Installed = M && FcPatternGetString(M, FC_FAMILY, 0, &F) == FcResultMatch &&
                   SameText(reinterpret_cast<char*>(F), Name_);
  if (M) FcPatternDestroy(M);
  FcPatternDestroy(P);
  return Installed || Aliased;
}

TGPFont::TGPFont(const TGPFontFamily* Family, float Size, Integer Style, TGPUnit Unit)
    : TGPFont(Family ? Family->GetName() : std::string("Arial"), Size, Style, Unit) {}

TGPFont::TGPFont(const std::string& FamilyName, float Size, Integer Style, TGPUnit Unit) : Style_(Style) {
  // Sizes become pixels at 96 per inch: 12 points give 12 * 96 / 72 = 16 pixels, and 25.4
  // millimetres give 96. Other units are taken as pixels already.
  switch (Unit) {
    case UnitPoint: Pixels_ = Size * 96.0f / 72.0f; break;
    case UnitInch: Pixels_ = Size * 96.0f; break;
    case UnitDocument: Pixels_ = Size * 96.0f / 300.0f; break;
    case UnitMillimeter: Pixels_ = Size * 96.0f / 25.4f; break;
    default: Pixels_ = Size; break;
  }
  // The description belongs to this object through Desc_ and is freed in the destructor. The size
  // given to Pango is absolute, in device units, so the resolution set in TextOp does not scale it
  // a second time.
  auto* D = pango_font_description_new();
  pango_font_description_set_family(D, FamilyName.c_str());
  pango_font_description_set_weight(D, (Style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(D, (Style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // As for TFont: a size the font engine cannot make would break the face for every later text.
  pango_font_description_set_absolute_size(D, std::min(std::max(1.0f, Pixels_), float(TFont::MaxHeight)) * PANGO_SCALE);
  Desc_ = D;
}

TGPFont::~TGPFont() { pango_font_description_free(static_cast<PangoFontDescription*>(Desc_)); }

// ---------------------------------------------------------------------------------------------
// Images

TGPImage::TGPImage(const void* Data, size_t Size) { Decode(Data, Size); }
TGPImage::TGPImage(const std::string& FileName) {
  // A constructor used this way reports failure through Status_ instead of throwing: a file that
  // cannot be read, or an Exception raised while decoding, leaves GenericError for the caller to
  // check.
  try {
    const std::string B = ReadFileBytes(FileName, MaxGraphicFileBytes, "an image file");
    Decode(B.data(), B.size());
  } catch (const Exception&) {
    Status_ = GenericError;
  }
}
TGPImage::~TGPImage() = default;

void TGPImage::Decode(const void* Data, size_t Size) {
  // The format comes from the leading data and is set whether or not decoding succeeds, so a
  // damaged PNG can report ImageFormatPNG together with GenericError.
  switch (Sniff(Data, Size)) {
    case sfPng: Format_ = ImageFormatPNG; break;
    case sfBmp: Format_ = ImageFormatBMP; break;
    case sfIco: Format_ = ImageFormatICO; break;
    default: Format_ = ImageFormatUnknown; break;
  }
  Graphic_ = DecodeGraphic(Data, Size);
  Status_ = Graphic_ ? Ok : GenericError;
}
Integer TGPImage::GetWidth() const { return Graphic_ ? Graphic_->GetWidth() : 0; }
Integer TGPImage::GetHeight() const { return Graphic_ ? Graphic_->GetHeight() : 0; }
cairo_surface_t* TGPImage::Surface() const {
  if (!Graphic_) return nullptr;
  // A bitmap gives its own surface, while PNG images and icons give that of the bitmap they hold.
  // Any other graphic class gives null, which DrawImageRect refuses with InvalidParameter.
  if (auto* B = dynamic_cast<TBitmap*>(Graphic_.get())) return B->GetSurface();
  if (auto* P = dynamic_cast<TPngImage*>(Graphic_.get())) return P->GetBitmap()->GetSurface();
  if (auto* I = dynamic_cast<TIcon*>(Graphic_.get())) return I->GetBitmap()->GetSurface();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Graphics

TGPGraphics::TGPGraphics(TCanvas* Canvas) : Cr_(nullptr) {
  cairo_surface_t* S = Canvas ? Canvas->GetSurface() : nullptr;
  if (!S) {
    // Measuring only: a tiny private surface.
    S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    Cr_ = cairo_create(S);
    // The context holds its own reference, so the surface lives until cairo_destroy in the
    // destructor.
    cairo_surface_destroy(S);
  } else {
    Cr_ = cairo_create(S);
    const auto& V = Canvas->VisibleRects();
    // The visible rectangles are in surface pixels, so they are added and clipped before the
    // canvas offset is put into the matrix; after the translation they would land in the wrong
    // place.
    for (const TRect& R : V) cairo_rectangle(Cr_, R.Left, R.Top, R.Width(), R.Height());
    // With nothing visible the clip is an empty rectangle, and drawing has no effect.
    if (V.empty()) cairo_rectangle(Cr_, 0, 0, 0, 0);
    cairo_clip(Cr_);
    TPoint O = Canvas->DeviceOffset();
    cairo_translate(Cr_, O.X, O.Y);
  }
  // Base_ records the matrix with the canvas offset already in it. ApplyTransform puts World_ on
  // top of it, so resetting the world transform returns to the canvas's own coordinates.
  cairo_get_matrix(Cr_, &Base_);
  cairo_matrix_init_identity(&World_);
  ApplyTransform();
}

// Takes a reference of its own to match the cairo_destroy in the destructor. The matrix the caller
// had set becomes Base_, so world transforms work within the caller's coordinates.
TGPGraphics::TGPGraphics(cairo_t* Cr) : Cr_(cairo_reference(Cr)) {
  cairo_save(Cr_);
  cairo_get_matrix(Cr_, &Base_);
  cairo_matrix_init_identity(&World_);
  ApplyTransform();
}

TGPGraphics::~TGPGraphics() {
  // Pending drawing is pushed to the surface before the context goes, so that code reading its
  // pixels directly finds it complete.
  cairo_surface_flush(cairo_get_target(Cr_));
  cairo_destroy(Cr_);
}

// Rebuilds the context's whole matrix and antialiasing from the stored state, so every setter that
// changes World_, Smoothing_ or PixelOffset_ must call it. Starting from Base_ each time means
// that changes do not pile up.
void TGPGraphics::ApplyTransform() {
  cairo_matrix_t M = Combine(World_, Base_);
  if (PixelOffset_ != PixelOffsetModeHighQuality && PixelOffset_ != PixelOffsetModeHalf) {
    // Integer coordinates name pixel centres.
    cairo_matrix_t T;
    // The shift comes last, in device space, so it stays half a pixel at any world scale. With
    // World_ doubling and Base_ adding 5, the coordinate 10 goes to 25 and then 25.5. A one-pixel
    // line there covers 25 to 26, one pixel row, instead of half of two.
    cairo_matrix_init_translate(&T, 0.5, 0.5);
    M = Combine(M, T);
  }
  cairo_set_matrix(Cr_, &M);
  cairo_set_antialias(Cr_, Smoothing_ == SmoothingModeAntiAlias || Smoothing_ == SmoothingModeHighQuality
                               ? CAIRO_ANTIALIAS_DEFAULT
                               : CAIRO_ANTIALIAS_NONE);
}

TStatus TGPGraphics::SetSmoothingMode(TSmoothingMode Mode) {
  Smoothing_ = Mode;
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::SetPixelOffsetMode(TPixelOffsetMode Mode) {
  PixelOffset_ = Mode;
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::SetTextRenderingHint(TTextRenderingHint Hint) {
  TextHint_ = Hint;
  return Ok;
}
TStatus TGPGraphics::TranslateTransform(float DX, float DY, TMatrixOrder Order) {
  cairo_matrix_t T;
  cairo_matrix_init_translate(&T, DX, DY);
  // World_ is changed first and the context's matrix rebuilt from it; a translation put straight
  // on the context would be lost at the next ApplyTransform.
  Apply(World_, T, Order);
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::RotateTransform(float Angle, TMatrixOrder Order) {
  cairo_matrix_t R;
  cairo_matrix_init_rotate(&R, Angle * M_PI / 180.0);
  Apply(World_, R, Order);
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::ScaleTransform(float SX, float SY, TMatrixOrder Order) {
  cairo_matrix_t S;
  cairo_matrix_init_scale(&S, SX, SY);
  Apply(World_, S, Order);
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::SetTransform(const TGPMatrix* Matrix) {
  if (!Matrix) return InvalidParameter;
  // The matrix is copied, so later changes to the caller's object have no effect until
  // SetTransform is called again.
  World_ = Matrix->M;
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::ResetTransform() {
  cairo_matrix_init_identity(&World_);
  ApplyTransform();
  return Ok;
}
TStatus TGPGraphics::SetClip(const TGPRectF& R) {
  // The rectangle is converted with the transform in force now; changing the world transform later
  // does not move the clip.
  Rectangle(Cr_, R.X, R.Y, R.Width, R.Height);
  cairo_clip(Cr_);
  return Ok;
}
TStatus TGPGraphics::ResetClip() {
  // Back to the clip the graphics object was made with.
  cairo_restore(Cr_);
  cairo_save(Cr_);
  ApplyTransform();
  return Ok;
}

TStatus TGPGraphics::DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path) {
  if (!Pen || !Path) return InvalidParameter;
  // The path is emitted first and the pen set after it; cairo_stroke then uses both and clears the
  // path. DrawLine, DrawRectangle, DrawEllipse and the other outline calls all end here.
  Path->Emit(Cr_);
  Pen->Apply(Cr_);
  cairo_stroke(Cr_);
  return Ok;
}
TStatus TGPGraphics::FillPath(const TGPBrush* Brush, const TGPGraphicsPath* Path) {
  if (!Brush || !Path) return InvalidParameter;
  // The brush is applied under the same matrix as the path, so gradient coordinates and path
  // coordinates agree.
  Path->Emit(Cr_);
  Brush->Apply(Cr_);
  cairo_fill(Cr_);
  return Ok;
}
TStatus TGPGraphics::DrawLine(const TGPPen* Pen, float X1, float Y1, float X2, float Y2) {
  TGPGraphicsPath P;
  P.AddLine(X1, Y1, X2, Y2);
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::DrawLines(const TGPPen* Pen, const TGPPointF* Points, Integer Count) {
  TGPGraphicsPath P;
  P.AddLines(Points, Count);
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::DrawRectangle(const TGPPen* Pen, float X, float Y, float W, float H) {
  TGPGraphicsPath P;
  P.AddRectangle({X, Y, W, H});
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::FillRectangle(const TGPBrush* Brush, float X, float Y, float W, float H) {
  if (!Brush) return InvalidParameter;
  // Fills cover whole pixels: no half-pixel shift.
  cairo_save(Cr_);
  // Takes back the shift ApplyTransform added. With no scaling, X = 10 and W = 5 cover 10.5 to
  // 15.5 before this and exactly pixels 10 to 14 after it. The two modes left out had no shift to
  // undo.
  if (PixelOffset_ != PixelOffsetModeHighQuality && PixelOffset_ != PixelOffsetModeHalf) cairo_translate(Cr_, -0.5, -0.5);
  cairo_new_path(Cr_);
  Rectangle(Cr_, X, Y, W, H);
  Brush->Apply(Cr_);
  cairo_fill(Cr_);
  cairo_restore(Cr_);
  return Ok;
}
TStatus TGPGraphics::DrawEllipse(const TGPPen* Pen, float X, float Y, float W, float H) {
  TGPGraphicsPath P;
  P.AddEllipse(X, Y, W, H);
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::FillEllipse(const TGPBrush* Brush, float X, float Y, float W, float H) {
  TGPGraphicsPath P;
  P.AddEllipse(X, Y, W, H);
  return FillPath(Brush, &P);
}
TStatus TGPGraphics::DrawArc(const TGPPen* Pen, float X, float Y, float W, float H, float Start, float Sweep) {
  TGPGraphicsPath P;
  P.AddArc(X, Y, W, H, Start, Sweep);
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::DrawPolygon(const TGPPen* Pen, const TGPPointF* Points, Integer Count) {
  TGPGraphicsPath P;
  // Unlike the other shapes, a polygon's points are checked before drawing, so a null array or
  // fewer than three points is reported to the caller.
  if (P.AddPolygon(Points, Count) != Ok) return InvalidParameter;
  return DrawPath(Pen, &P);
}
TStatus TGPGraphics::FillPolygon(const TGPBrush* Brush, const TGPPointF* Points, Integer Count) {
  TGPGraphicsPath P;
  if (P.AddPolygon(Points, Count) != Ok) return InvalidParameter;
  return FillPath(Brush, &P);
}

TStatus TGPGraphics::DrawImageRect(cairo_surface_t* S, float X, float Y, float W, float H) {
  if (!S) return InvalidParameter;
  int SW = cairo_image_surface_get_width(S), SH = cairo_image_surface_get_height(S);
  // Nothing to draw counts as success. The check also protects the divisions below, and keeps a
  // zero scale away from Cairo, which would put the context into an error state.
  if (SW <= 0 || SH <= 0 || W == 0 || H == 0) return Ok;
  cairo_save(Cr_);
  if (PixelOffset_ != PixelOffsetModeHighQuality && PixelOffset_ != PixelOffsetModeHalf) cairo_translate(Cr_, -0.5, -0.5);
  // The clip is needed because the padded source below covers the whole plane and cairo_paint
  // would fill all of it.
  Rectangle(Cr_, X, Y, W, H);
  cairo_clip(Cr_);
  cairo_translate(Cr_, X, Y);
  // Maps the image's pixels onto the target: 32 pixels drawn 64 wide are scaled by 2. A negative W
  // or H mirrors the image, and the clip rectangle extends the same way.
  cairo_scale(Cr_, W / SW, H / SH);
  cairo_set_source_surface(Cr_, S, 0, 0);
  // At its natural size the image is copied without smoothing, so it stays sharp; at any other
  // size it is filtered.
  cairo_pattern_set_filter(cairo_get_source(Cr_), (W == SW && H == SH) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Padding repeats the border pixels, so filtering at the edges does not mix in transparency from
  // outside the image.
  cairo_pattern_set_extend(cairo_get_source(Cr_), CAIRO_EXTEND_PAD);
  cairo_paint(Cr_);
  cairo_restore(Cr_);
  return Ok;
}
TStatus TGPGraphics::DrawImage(TGPImage* Image, float X, float Y, float W, float H) {
  if (!Image || Image->GetLastStatus() != Ok) return InvalidParameter;
  return DrawImageRect(Image->Surface(), X, Y, W, H);
}
TStatus TGPGraphics::DrawImage(TGPImage* Image, float X, float Y) {
  if (!Image || Image->GetLastStatus() != Ok) return InvalidParameter;
  return DrawImageRect(Image->Surface(), X, Y, static_cast<float>(Image->GetWidth()),
                       static_cast<float>(Image->GetHeight()));
}

// ---------------------------------------------------------------------------------------------
// Text

TStatus TGPGraphics::TextOp(const AnsiString& TextIn, const TGPFont* Font, const TGPRectF& R,
                            const TGPStringFormat* Format, const TGPBrush* Brush, TGPRectF* Bounds) {
  // Drawing and measuring share this one path, so measured text is laid out as it is drawn: a null
  // Brush measures without drawing, and a null Bounds skips the report. Text and prefixes are
  // prepared first, then layout limits, then position, then output.
  if (!Font) return InvalidParameter;
  TGPStringFormat Default;
  if (!Format) Format = &Default;
  std::string Text = TextIn;
  // Pango expects valid UTF-8, and the byte offsets of the hotkey marks below count on whole
  // sequences, so bad input is repaired before either sees it.
  if (!g_utf8_validate(Text.data(), static_cast<gssize>(Text.size()), nullptr)) {
    gchar* V = g_utf8_make_valid(Text.data(), static_cast<gssize>(Text.size()));
    Text = V;
    g_free(V);
  }
  // Hotkey prefixes.
  std::vector<std::pair<int, int>> Marks;
  // Ampersands are taken out of the text while the letters they mark are noted as byte ranges in
  // the text without them. "Save &As" becomes "Save As" with the mark [5, 6), and "&&" leaves one
  // plain "&".
  if (Format->GetHotkeyPrefix() != HotkeyPrefixNone) {
    std::string T;
    for (size_t I = 0; I < Text.size(); ++I) {
      if (Text[I] != '&') {
        T += Text[I];
        continue;
      }
      // A lone ampersand at the very end marks nothing and is dropped.
      if (I + 1 >= Text.size()) break;
      if (Text[I + 1] == '&') {
        T += '&';
        ++I;
        continue;
      }
      // The mark covers the whole UTF-8 sequence, so an accented or non-Latin letter is underlined
      // in full; the limit keeps it inside the text.
      size_t N = std::min<size_t>(Utf8SequenceLength(static_cast<unsigned char>(Text[I + 1])), Text.size() - I - 1);
      // Just the range is noted here. The letter itself is appended by the following passes of the
      // loop, which makes T.size() its start.
      Marks.push_back({static_cast<int>(T.size()), static_cast<int>(T.size() + N)});
    }
    Text = T;
    // Hiding still removes the ampersands, and drops the underlines alone.
    if (Format->GetHotkeyPrefix() == HotkeyPrefixHide) Marks.clear();
  }
  PangoLayout* L = pango_cairo_create_layout(Cr_);
  PangoContext* PC = pango_layout_get_context(L);
  pango_cairo_context_set_resolution(PC, 96);
  cairo_font_options_t* O = cairo_font_options_create();
  cairo_font_options_set_antialias(O, TextHint_ == TextRenderingHintSingleBitPerPixel ||
                                              TextHint_ == TextRenderingHintSingleBitPerPixelGridFit
                                          ? CAIRO_ANTIALIAS_NONE
                                          : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(O, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(PC, O);
  cairo_font_options_destroy(O);
  // The resolution and font options were changed on the context after the layout was made, so the
  // layout has to be told to drop anything computed with the old ones.
  pango_layout_context_changed(L);
  pango_layout_set_font_description(L, static_cast<PangoFontDescription*>(Font->PangoDescription()));
  pango_layout_set_text(L, Text.data(), static_cast<int>(Text.size()));
  PangoAttrList* Attrs = pango_attr_list_new();
  // A new attribute covers the whole text until its indexes are set, which suits the font's own
  // underline and strikeout; the hotkey marks below narrow theirs. The list owns the attributes
  // put into it.
  if (Font->GetStyle() & FontStyleUnderline) pango_attr_list_insert(Attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (Font->GetStyle() & FontStyleStrikeout) pango_attr_list_insert(Attrs, pango_attr_strikethrough_new(TRUE));
  for (auto [S, E] : Marks) {
    PangoAttribute* A = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    A->start_index = S;
    A->end_index = E;
    pango_attr_list_insert(Attrs, A);
  }
  pango_layout_set_attributes(L, Attrs);
  pango_attr_list_unref(Attrs);
  bool NoWrap = Format->GetFormatFlags() & StringFormatFlagsNoWrap;
  // A width of zero or less means R.X is an anchor point and not a box: nothing is wrapped,
  // trimmed or clipped.
  bool Bounded = R.Width > 0;
  if (Bounded) {
    pango_layout_set_width(L, static_cast<int>(R.Width * PANGO_SCALE));
    pango_layout_set_wrap(L, PANGO_WRAP_WORD_CHAR);
    PangoAlignment A = Format->GetAlignment() == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                       : Format->GetAlignment() == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(L, A);
    // Pango has a single ellipsis at the end, so the character and word modes give the same
    // result. The path mode cuts from the middle, keeping both the start and the file name at the
    // end.
    switch (Format->GetTrimming()) {
      case StringTrimmingEllipsisCharacter:
      case StringTrimmingEllipsisWord: pango_layout_set_ellipsize(L, PANGO_ELLIPSIZE_END); break;
      case StringTrimmingEllipsisPath: pango_layout_set_ellipsize(L, PANGO_ELLIPSIZE_MIDDLE); break;
      default: break;
    }
    if (NoWrap) pango_layout_set_height(L, 0);  // one line per paragraph
    else if (R.Height > 0 && pango_layout_get_ellipsize(L) != PANGO_ELLIPSIZE_NONE)
      pango_layout_set_height(L, static_cast<int>(R.Height * PANGO_SCALE));
    // Without an ellipsis a set width would still wrap, so it is removed. Pango then has no box to
    // align in, and the negative width tells the code below to align the text itself.
    if (NoWrap && pango_layout_get_ellipsize(L) == PANGO_ELLIPSIZE_NONE) pango_layout_set_width(L, -1);
  }
  PangoRectangle Log;
  pango_layout_get_pixel_extents(L, nullptr, &Log);
  double X = R.X, Y = R.Y;
  if (Bounded && pango_layout_get_width(L) < 0) {
    // Unwrapped text aligned by hand within the box.
    if (Format->GetAlignment() == StringAlignmentCenter) X += (R.Width - Log.width) / 2;
    else if (Format->GetAlignment() == StringAlignmentFar) X += R.Width - Log.width;
  } else if (!Bounded) {
    // The text is placed around the anchor: centred text 40 wide at X = 100 starts at 80, and
    // far-aligned text starts at 60.
    if (Format->GetAlignment() == StringAlignmentCenter) X -= Log.width / 2.0;
    else if (Format->GetAlignment() == StringAlignmentFar) X -= Log.width;
  }
  // A height of zero or less leaves the top of the text at R.Y. Otherwise text taller than the box
  // gets a negative offset when centred and overhangs equally above and below.
  if (R.Height > 0) {
    if (Format->GetLineAlignment() == StringAlignmentCenter) Y += (R.Height - Log.height) / 2;
    else if (Format->GetLineAlignment() == StringAlignmentFar) Y += R.Height - Log.height;
  }
  // When Pango aligned the text, its offset within the layout is in Log.x and has to be added.
  // When it was aligned above, X already includes it.
  if (Bounds) *Bounds = {static_cast<float>(X + (pango_layout_get_width(L) >= 0 ? Log.x : 0)), static_cast<float>(Y),
                         static_cast<float>(Log.width), static_cast<float>(Log.height)};
  if (Brush) {
    cairo_save(Cr_);
    if (PixelOffset_ != PixelOffsetModeHighQuality && PixelOffset_ != PixelOffsetModeHalf)
      cairo_translate(Cr_, -0.5, -0.5);
    // Clipping needs a box with both dimensions. The save and restore around it keep the clip, the
    // shift and the brush from reaching later drawing.
    if (Bounded && R.Height > 0 && !(Format->GetFormatFlags() & StringFormatFlagsNoClip)) {
      Rectangle(Cr_, R.X, R.Y, R.Width, R.Height);
      cairo_clip(Cr_);
    }
    Brush->Apply(Cr_);
    MoveTo(Cr_, X, Y);
    pango_cairo_show_layout(Cr_, L);
    cairo_restore(Cr_);
  }
  g_object_unref(L);
  return Ok;
}

TStatus TGPGraphics::DrawString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPRectF& R,
                                const TGPStringFormat* Format, const TGPBrush* Brush) {
  // Length counts WideString units, before the conversion to UTF-8. A negative Length, or one at
  // least as long as the text, takes the whole string.
  WideString T = Length >= 0 && static_cast<size_t>(Length) < Text.size() ? Text.substr(0, Length) : Text;
  if (!Brush) return InvalidParameter;
  return TextOp(UTF8Encode(T), Font, R, Format, Brush, nullptr);
}
TStatus TGPGraphics::DrawString(const AnsiString& Text, const TGPFont* Font, const TGPRectF& R,
                                const TGPStringFormat* Format, const TGPBrush* Brush) {
  if (!Brush) return InvalidParameter;
  return TextOp(Text, Font, R, Format, Brush, nullptr);
}
TStatus TGPGraphics::DrawString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPPointF& Origin,
                                const TGPBrush* Brush) {
  // The empty rectangle selects the unbounded path in TextOp, with the origin as the top left of
  // the text and no wrapping or clipping.
  return DrawString(Text, Length, Font, TGPRectF{Origin.X, Origin.Y, 0, 0}, nullptr, Brush);
}
TStatus TGPGraphics::MeasureString(const WideString& Text, Integer Length, const TGPFont* Font, const TGPRectF& R,
                                   const TGPStringFormat* Format, TGPRectF* Bounds) {
  WideString T = Length >= 0 && static_cast<size_t>(Length) < Text.size() ? Text.substr(0, Length) : Text;
  // The null brush makes TextOp measure without drawing, with the same wrapping, trimming and
  // hotkey handling that DrawString would use.
  return TextOp(UTF8Encode(T), Font, R, Format, nullptr, Bounds);
}
TStatus TGPGraphics::MeasureString(const AnsiString& Text, const TGPFont* Font, const TGPRectF& R,
                                   const TGPStringFormat* Format, TGPRectF* Bounds) {
  return TextOp(Text, Font, R, Format, nullptr, Bounds);
}
