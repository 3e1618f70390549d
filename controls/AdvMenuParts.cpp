// The menu styler's object model: appearance parts, their defaults, change notifications and
// Assign rules, the menu glyphs, and the styler that owns the parts.
#include "controls/AdvMenus.h"

#include <array>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Resources.h"
#include "platform/framework/Forms.h"

namespace {

// The screen's menu font, or the framework's default font before there is a screen.
void CopyMenuFont(TFont* Into) {
  if (Screen) Into->Assign(Screen->GetMenuFont());
}

// The parts' Changed methods all end here. They pass true where item sizes may differ afterwards,
// as with a new font, and false where a repaint is enough.
void NotifyMenu(TMenu* Menu, bool Remeasure) { RefreshMenuHost(GetMenuHost(Menu), Remeasure); }

}  // namespace

// ---- TGradientBar ----

TGradientBar::TGradientBar() : Color_(static_cast<TColor>(0xD8BDAF)), ColorTo_(clNone) {}

void TGradientBar::Changed(bool Remeasure) const { NotifyMenu(Menu_, Remeasure); }

// Index 0 is the start colour and 1 the end colour. A clNone at 1 means a plain bar, since
// MenuGradientFill then repeats the start colour.
TColor TGradientBar::GetColorValue(int Index) const {
  switch (Index) {
    case 0: return Color_;
    case 1: return ColorTo_;
    default: throw EInvalidPropertyIndex(Index);
  }
}

// Stores the value without calling Changed, so the caller has to see to the refresh, as the
// styler's part setters do after Assign.
void TGradientBar::SetColorValue(int Index, TColor Value) {
  switch (Index) {
    case 0: Color_ = Value; break;
    case 1: ColorTo_ = Value; break;
    default: throw EInvalidPropertyIndex(Index);
  }
}

// Accepts any gradient bar, whatever its derived type, and takes only the two colours and the
// direction. The derived Assign methods rely on this for sources of another kind.
void TGradientBar::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TGradientBar*>(Source)) {
    SetColorValue(0, S->GetColorValue(0));
    SetColorValue(1, S->GetColorValue(1));
    GradientDirection_ = S->GradientDirection_;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TSeparator ----

TSeparator::TSeparator() {
  // These fields belong to TGradientBar, so they cannot stand in an initializer list here and are
  // set over the base defaults in the body. The other derived parts do the same.
  Color_ = static_cast<TColor>(0x8F6D6E);
  ColorTo_ = clNone;
  GradientDirection_ = gdHorizontal;
}

// There is no early return: a separator gives its own fields and then its colours through the
// base, while another kind of gradient bar gives only the colours and direction.
void TSeparator::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSeparator*>(Source)) {
    Width_ = S->Width_;
    GradientType_ = S->GradientType_;
    GradientWidth_ = S->GradientWidth_;
    Margin_ = S->Margin_;
  }
  TGradientBar::Assign(Source);
}

// ---- TCheckRadioBar ----

TCheckRadioBar::TCheckRadioBar(TColor MarkColor)
    : RadioBorder_(static_cast<TColor>(0x6F4B4B)),
      CheckBorder_(static_cast<TColor>(0x6F4B4B)),
      RadioColor_(MarkColor),
      RadioColorTo_(clNone),
      CheckColor_(MarkColor),
      CheckColorTo_(clNone) {}

TColor TCheckRadioBar::GetCheckColorValue(int Index) const {
  switch (Index) {
    case 0: return CheckColor_;
    case 1: return CheckColorTo_;
    default: throw EInvalidPropertyIndex(Index);
  }
}

// A bad index throws before Changed is reached, so nothing is stored and no refresh is sent. A
// colour cannot alter item sizes, hence the false.
void TCheckRadioBar::SetCheckColorValue(int Index, TColor V) {
  switch (Index) {
    case 0: CheckColor_ = V; break;
    case 1: CheckColorTo_ = V; break;
    default: throw EInvalidPropertyIndex(Index);
  }
  Changed(false);
}

TColor TCheckRadioBar::GetRadioColorValue(int Index) const {
  switch (Index) {
    case 0: return RadioColor_;
    case 1: return RadioColorTo_;
    default: throw EInvalidPropertyIndex(Index);
  }
}

void TCheckRadioBar::SetRadioColorValue(int Index, TColor V) {
  switch (Index) {
    case 0: RadioColor_ = V; break;
    case 1: RadioColorTo_ = V; break;
    default: throw EInvalidPropertyIndex(Index);
  }
  Changed(false);
}

// ---- TIconBar ----

TIconBar::TIconBar() : TCheckRadioBar(static_cast<TColor>(0x6FC0FF)), SeparatorColor_(clNone) {
  Color_ = static_cast<TColor>(0xFFF9F9);
  ColorTo_ = static_cast<TColor>(0xBBA0A1);
  GradientDirection_ = gdHorizontal;
}

// Never goes below 16, the width of the built-in check and radio patterns: 10 becomes 16, while 24
// stays 24. The bar takes room beside the items, so they are measured again.
void TIconBar::SetSize(int V) {
  Size_ = V > 16 ? V : 16;
  Changed(true);
}

// From an icon bar, the check and radio fields are written directly and SetSize sends the one
// notification, instead of a refresh for each colour.
void TIconBar::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TIconBar*>(Source)) {
    CheckColor_ = S->CheckColor_;
    CheckColorTo_ = S->CheckColorTo_;
    CheckBorder_ = S->CheckBorder_;
    CheckGradientDirection_ = S->CheckGradientDirection_;
    RadioColor_ = S->RadioColor_;
    RadioColorTo_ = S->RadioColorTo_;
    RadioBorder_ = S->RadioBorder_;
    RadioGradientDirection_ = S->RadioGradientDirection_;
    SetSize(S->Size_);
    SeparatorColor_ = S->SeparatorColor_;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TSelectedItem ----

TSelectedItem::TSelectedItem()
    : TCheckRadioBar(static_cast<TColor>(0x3E80FE)),
      BorderColor_(static_cast<TColor>(0x6F4B4B)),
      Font_(std::make_unique<TFont>()),
      ColorMirror_(clNone),
      ColorMirrorTo_(clNone) {
  Color_ = static_cast<TColor>(0xC2EEFF);
  ColorTo_ = clNone;
  GradientDirection_ = gdVertical;
  CopyMenuFont(Font_.get());
  // Has to follow the font copy, which would otherwise replace this colour with that of the menu
  // font.
  Font_->SetColor(clWindowText);
}

TSelectedItem::~TSelectedItem() = default;

// Copies the contents of V into the part's own font, so the caller keeps ownership of V. Text may
// become wider or taller, so a new measurement is asked for.
void TSelectedItem::SetFont(TFont* V) {
  Font_->Assign(V);
  Changed(true);
}

void TSelectedItem::SetUseSystemFont(bool V) {
  UseSystemFont_ = V;
  Changed(true);
}

void TSelectedItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSelectedItem*>(Source)) {
    ColorMirror_ = S->ColorMirror_;
    ColorMirrorTo_ = S->ColorMirrorTo_;
    BorderColor_ = S->BorderColor_;
    Font_->Assign(S->Font_.get());
    SetUseSystemFont(S->UseSystemFont_);
    // The start colour is written directly because the setter call for the end colour that follows
    // notifies for both. The radio pair below works the same way.
    CheckColor_ = S->CheckColor_;
    SetCheckColorValue(1, S->CheckColorTo_);
    CheckGradientDirection_ = S->CheckGradientDirection_;
    RadioColor_ = S->RadioColor_;
    SetRadioColorValue(1, S->RadioColorTo_);
    RadioBorder_ = S->RadioBorder_;
    RadioGradientDirection_ = S->RadioGradientDirection_;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TRootItem ----

TRootItem::TRootItem()
    : Font_(std::make_unique<TFont>()),
      SelectedBorderColor_(static_cast<TColor>(0x947C7C)),
      SelectedTextColor_(clWindowText),
      HoverTextColor_(clWindowText),
      HoverBorderColor_(static_cast<TColor>(0x6F4B4B)),
      Selected_{static_cast<TColor>(0xF2E8E8), static_cast<TColor>(0xCDB8B9), clNone, clNone},
      Hover_{static_cast<TColor>(0xCFF6FF), static_cast<TColor>(0x9DD8FF), clNone, clNone} {
  Color_ = static_cast<TColor>(0xE5D7D7);
  ColorTo_ = static_cast<TColor>(0xF7F2F2);
  GradientDirection_ = gdHorizontal;
  CopyMenuFont(Font_.get());
}

TRootItem::~TRootItem() = default;

TColor TRootItem::GetSelectedColorValue(int Index) const {
  // The range test guards the plain four-element array, which has no check of its own. Slots 2 and
  // 3 start out as clNone.
  if (Index < 0 || Index > 3) throw EInvalidPropertyIndex(Index);
  return Selected_[Index];
}

void TRootItem::SetSelectedColorValue(int Index, TColor V) {
  if (Index < 0 || Index > 3) throw EInvalidPropertyIndex(Index);
  Selected_[Index] = V;
  Changed(true);
}

TColor TRootItem::GetHoverColorValue(int Index) const {
  if (Index < 0 || Index > 3) throw EInvalidPropertyIndex(Index);
  return Hover_[Index];
}

void TRootItem::SetHoverColorValue(int Index, TColor V) {
  if (Index < 0 || Index > 3) throw EInvalidPropertyIndex(Index);
  Hover_[Index] = V;
  Changed(true);
}

void TRootItem::SetFont(TFont* V) {
  Font_->Assign(V);
  Changed(true);
}

void TRootItem::SetUseSystemFont(bool V) {
  UseSystemFont_ = V;
  Changed(true);
}

void TRootItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TRootItem*>(Source)) {
    Font_->Assign(S->Font_.get());
    SetUseSystemFont(S->UseSystemFont_);
    // As in TSelectedItem, one slot is stored silently and the setter for its partner sends the
    // notification. These setters pass true, so each one also asks for a new measurement.
    Selected_[0] = S->Selected_[0];
    SetSelectedColorValue(1, S->Selected_[1]);
    SelectedGradientDirection_ = S->SelectedGradientDirection_;
    SelectedBorderColor_ = S->SelectedBorderColor_;
    SelectedTextColor_ = S->SelectedTextColor_;
    Hover_[0] = S->Hover_[0];
    SetHoverColorValue(1, S->Hover_[1]);
    HoverGradientDirection_ = S->HoverGradientDirection_;
    HoverBorderColor_ = S->HoverBorderColor_;
    HoverTextColor_ = S->HoverTextColor_;
    Selected_[2] = S->Selected_[2];
    SetSelectedColorValue(3, S->Selected_[3]);
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TBackground ----

TBackground::TBackground() {
  Color_ = static_cast<TColor>(0xFFFAFD);
  ColorTo_ = clNone;
  GradientDirection_ = gdVertical;
  // Creates the picture object at once. HasPicture still answers false until the picture holds a
  // graphic that isn't empty.
  GetImage();
}

TBackground::~TBackground() = default;

// More than a getter: it creates a missing picture, and on each call it marks a bitmap graphic as
// transparent. A bitmap loaded into the picture from outside therefore becomes transparent at the
// next call, which is what TSideBar::SetBackground counts on.
TPicture* TBackground::GetImage() {
  if (!Image_) Image_ = std::make_unique<TPicture>();
  if (auto* B = dynamic_cast<TBitmap*>(Image_->GetGraphic())) {
    B->SetTransparent(true);
    B->SetTransparentMode(tmAuto);
  }
  return Image_.get();
}

// Null destroys the picture, so pointers obtained earlier from GetImage become invalid. A later
// GetImage call creates a new, empty one.
void TBackground::SetImage(TPicture* V) {
  if (V) GetImage()->Assign(V);
  else Image_.reset();
  Changed(false);
}

// Looks at Image_ directly rather than through GetImage, so asking creates nothing and changes no
// transparency.
bool TBackground::HasPicture() const {
  return Image_ && Image_->GetGraphic() && !Image_->GetGraphic()->GetEmpty();
}

// Returns the top left corner for the picture; the first switch settles the column and the second
// the row. In a width of 200, a picture 50 wide with OffsetX 10 goes to 10 on the left, 85 in the
// centre and 160 on the right.
void TBackground::GetPicturePos(const TRect& R, int& X, int& Y) {
  X = R.Left;
  Y = R.Top;
  // Needed before the size is read, since Image_ may be null after SetImage(nullptr). The caller
  // then gets the corner of R.
  if (!HasPicture()) return;
  int PW = Image_->GetWidth(), PH = Image_->GetHeight();
  switch (Position_) {
    case AdvMenus::bpTopLeft:
    case AdvMenus::bpBottomLeft: X += OffsetX_; break;
    case AdvMenus::bpTopRight:
    case AdvMenus::bpBottomRight: X += RectWidth(R) + OffsetX_ - PW; break;
    case AdvMenus::bpTopCenter:
    case AdvMenus::bpBottomCenter:
    case AdvMenus::bpCenter: X += (RectWidth(R) - PW) / 2 + OffsetX_; break;
    // Tiled, stretched and bpXY pictures keep the corner of R; DrawMenuBackground places those
    // itself.
    default: break;
  }
  switch (Position_) {
    case AdvMenus::bpTopLeft:
    case AdvMenus::bpTopRight:
    case AdvMenus::bpTopCenter: Y += OffsetY_; break;
    case AdvMenus::bpBottomLeft:
    case AdvMenus::bpBottomRight:
    // The offset is added here too, so a negative one lifts the picture off the bottom edge:
    // height 100, PH 30 and OffsetY -5 give 65.
    case AdvMenus::bpBottomCenter: Y += RectHeight(R) + OffsetY_ - PH; break;
    case AdvMenus::bpCenter: Y += (RectHeight(R) - PH) / 2 + OffsetY_; break;
    default: break;
  }
}

// Created at first use and then kept by the background, so painting again only resizes it. Callers
// must not delete it.
TBitmap* TBackground::GetWorkBitmap() {
  if (!WorkBitmap_) WorkBitmap_ = std::make_unique<TBitmap>();
  return WorkBitmap_.get();
}

void TBackground::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TBackground*>(Source)) {
    // A source without a usable picture is passed on as null, so any picture held here is dropped
    // as well.
    SetImage(S->HasPicture() ? S->GetImage() : nullptr);
    OffsetX_ = S->OffsetX_;
    OffsetY_ = S->OffsetY_;
    Position_ = S->Position_;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- Glyphs ----

namespace {

struct TGlyphPattern {
  const char* Name;
  int Width, Height;
  // Set pixels as (row, first column, last column) runs.
  std::vector<std::array<int, 3>> Runs;
};

const std::vector<TGlyphPattern>& GlyphPatterns() {
  // Built once, at the first call. A row may have several runs: in the check mark, row 7 sets
  // column 4 and columns 8 to 10, the two arms of the tick. The submenu rows are 1, 2, 3, 4, 3, 2
  // and 1 pixels long, a triangle pointing right.
  static const std::vector<TGlyphPattern> P = {
      {"ADVSUBMENUITEM", 4, 7, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 2}, {5, 0, 1}, {6, 0, 0}}},
      {"ADVCHECKITEM",
       16,
       16,
       {{4, 11, 11},
        {5, 10, 11},
        {6, 9, 11},
        {7, 4, 4},
        {7, 8, 10},
        {8, 4, 5},
        {8, 7, 9},
        {9, 4, 8},
        {10, 5, 7},
        {11, 6, 6}}},
      {"ADVRADIOITEM", 16, 16, {{5, 6, 9}, {6, 5, 10}, {7, 5, 10}, {8, 5, 10}, {9, 5, 10}, {10, 6, 9}}},
  };
  return P;
}

}  // namespace

// A bitmap resource of that name wins over the built-in pattern, so a program can supply its own
// glyphs. A name found in neither place raises EResNotFound.
void LoadMenuGlyph(TBitmap* Bitmap, const std::string& ResourceName) {
  if (FindResource(ResourceName, "BITMAP")) {
    Bitmap->LoadFromResourceName(ResourceName);
    return;
  }
  for (const TGlyphPattern& G : GlyphPatterns()) {
    if (G.Name != ResourceName) continue;
    Bitmap->SetSize(G.Width, G.Height);
    TCanvas* C = Bitmap->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, G.Width, G.Height});
    C->GetBrush()->SetColor(clBlack);
    // The last column of a run is included, but FillRect leaves out its right and bottom edges,
    // hence the + 1. The run {4, 11, 11} becomes the rectangle 11, 4, 12, 5, a single pixel.
    for (const auto& Run : G.Runs) C->FillRect(TRect{Run[1], Run[0], Run[2] + 1, Run[0] + 1});
    // This flag makes DrawMenuGlyph recolour the black pixels instead of copying the bitmap as it
    // is.
    Bitmap->SetMonochrome(true);
    return;
  }
  throw EResNotFound("Resource " + ResourceName + " not found");
}

void DrawMenuGlyph(TCanvas* Canvas, int X, int Y, TBitmap* Glyph, TColor Color) {
  if (!Glyph || Glyph->GetEmpty()) return;
  // A glyph with colours of its own is drawn unchanged, and Color is ignored.
  if (!Glyph->GetMonochrome()) {
    Canvas->Draw(X, Y, Glyph);
    return;
  }
  // A monochrome glyph: its black pixels take the colour, the white ones stay see-through.
  TColor RGBColor = ColorToRGB(Color);
  TCanvas* G = Glyph->GetCanvas();
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(RGBColor);
  // Each black pixel costs one FillRect, 16 for the built-in submenu arrow. The mask drops the top
  // byte, so only the three colour channels decide what counts as black.
  for (int Row = 0; Row < Glyph->GetHeight(); ++Row)
    for (int Col = 0; Col < Glyph->GetWidth(); ++Col)
      if ((G->GetPixels(Col, Row) & 0xFFFFFF) == 0) Canvas->FillRect(TRect{X + Col, Y + Row, X + Col + 1, Y + Row + 1});
}

TMenuGlyphs::TMenuGlyphs()
    : SubMenu_(std::make_unique<TBitmap>()), Check_(std::make_unique<TBitmap>()), Radio_(std::make_unique<TBitmap>()) {
  // All three names used here have a built-in pattern, so the glyphs can be made even when the
  // program carries no such resources.
  LoadMenuGlyph(SubMenu_.get(), "ADVSUBMENUITEM");
  SubMenu_->SetTransparent(true);
  LoadMenuGlyph(Check_.get(), "ADVCHECKITEM");
  Check_->SetTransparent(true);
  LoadMenuGlyph(Radio_.get(), "ADVRADIOITEM");
  Radio_->SetTransparent(true);
}

TMenuGlyphs::~TMenuGlyphs() = default;

// The part keeps its own bitmap and copies V into it. Transparency is set after the copy, so it
// holds whatever V was set to.
void TMenuGlyphs::SetGlyph(TBitmap* Target, TBitmap* V) {
  Target->Assign(V);
  Target->SetTransparent(true);
  NotifyMenu(Menu_, false);
}

void TMenuGlyphs::SetSubMenu(TBitmap* V) { SetGlyph(SubMenu_.get(), V); }
void TMenuGlyphs::SetCheck(TBitmap* V) { SetGlyph(Check_.get(), V); }
void TMenuGlyphs::SetRadio(TBitmap* V) { SetGlyph(Radio_.get(), V); }

// Each setter notifies the menu, so a full copy sends three refreshes.
void TMenuGlyphs::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TMenuGlyphs*>(Source)) {
    SetSubMenu(S->SubMenu_.get());
    SetCheck(S->Check_.get());
    SetRadio(S->Radio_.get());
    return;
  }
  TPersistent::Assign(Source);
}

// ---- Side bar ----

TBarCaption::TBarCaption() : Font_(std::make_unique<TFont>()), ShadowColor_(clNone) {
  Font_->SetName("Tahoma");
  Font_->SetSize(14);
  Font_->SetColor(static_cast<TColor>(0xFFFFFF));
  Font_->SetStyle(TFontStyles{fsBold, fsItalic});
}

TBarCaption::~TBarCaption() = default;

void TBarCaption::Changed(bool Remeasure) const { NotifyMenu(Menu_, Remeasure); }

void TBarCaption::SetFont(TFont* V) {
  Font_->Assign(V);
  Changed(true);
}

// Writes the fields and the font without calling Changed. For a whole side bar, the styler's
// SetSideBar sends the refresh once the copy is complete.
void TBarCaption::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TBarCaption*>(Source)) {
    EndMargin_ = S->EndMargin_;
    Alignment_ = S->Alignment_;
    Caption_ = S->Caption_;
    Font_->Assign(S->Font_.get());
    ShadowColor_ = S->ShadowColor_;
    Depth_ = S->Depth_;
    Direction_ = S->Direction_;
    return;
  }
  TPersistent::Assign(Source);
}

TSideBar::TSideBar()
    : Background_(std::make_unique<TBackground>()),
      Image_(std::make_unique<TBackground>()),
      BorderColor_(static_cast<TColor>(0xA19D9D)),
      SplitterColor_(static_cast<TColor>(0x808080)),
      SplitterColorTo_(clBlack) {}

TSideBar::~TSideBar() = default;

void TSideBar::SetVisible(bool V) {
  Visible_ = V;
  // The cast gives null for a bar with no menu and for a menu of another kind. In those cases, or
  // before the main menu has a window, the value is stored without a notification.
  auto* Main = dynamic_cast<TAdvMainMenu*>(Menu_);
  if (Main && Main->GetWindowHandle()) Changed(true);
}

// The image is itself a TBackground, so its offsets and position come along with the picture.
void TSideBar::SetImage(TBackground* V) {
  Image_->Assign(V);
  Changed(true);
}

void TSideBar::SetBackground(TBackground* V) {
  Background_->Assign(V);
  Background_->GetImage();  // a bitmap picture becomes transparent
  Changed(true);
}

// Goes on to the base in either case: a side bar also hands over its caption settings, and a plain
// TBarCaption source gives just those.
void TSideBar::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSideBar*>(Source)) {
    SetVisible(S->Visible_);
    Image_->Assign(S->Image_.get());
    Background_->Assign(S->Background_.get());
    Size_ = S->Size_;
    SplitterWidth_ = S->SplitterWidth_;
    SplitterMargin_ = S->SplitterMargin_;
    SplitterGradientWidth_ = S->SplitterGradientWidth_;
    SplitterGradientType_ = S->SplitterGradientType_;
    BorderColor_ = S->BorderColor_;
  }
  TBarCaption::Assign(Source);
}

// ---- The styler ----

TCustomAdvMenuStyler::TCustomAdvMenuStyler(TComponent* AOwner) : TComponent(AOwner), MenuBorderColor_(static_cast<TColor>(0x7C7C94)) {
  // The parts are created without a menu. AttachMenu gives them one later.
  SideBar_ = std::make_unique<TSideBar>();
  Background_ = std::make_unique<TBackground>();
  IconBar_ = std::make_unique<TIconBar>();
  SelectedItem_ = std::make_unique<TSelectedItem>();
  RootItem_ = std::make_unique<TRootItem>();
  Glyphs_ = std::make_unique<TMenuGlyphs>();
  Separator_ = std::make_unique<TSeparator>();
  Font_ = std::make_unique<TFont>();
  CopyMenuFont(Font_.get());
  UseSystemFont_ = true;
  WorkBitmap_ = std::make_unique<TBitmap>();
}

TCustomAdvMenuStyler::~TCustomAdvMenuStyler() {
  // A menu still hooked to the font hears nothing more from it.
  Font_->OnChange = nullptr;
  Background_.reset();
  IconBar_.reset();
  SelectedItem_.reset();
  RootItem_.reset();
  Glyphs_.reset();
  SideBar_.reset();
  Separator_.reset();
  Font_.reset();
  WorkBitmap_.reset();
}

void TCustomAdvMenuStyler::Changed(bool Remeasure) const { NotifyMenu(Menu_, Remeasure); }

// Each part keeps its own menu pointer and notifies through it, so a new part must be added to
// this list or its changes won't reach the menu. The refresh comes last, when all the parts listed
// here point to the new menu.
void TCustomAdvMenuStyler::AttachMenu(TMenu* Menu) {
  Menu_ = Menu;
  Background_->SetMenu(Menu);
  IconBar_->SetMenu(Menu);
  SelectedItem_->SetMenu(Menu);
  RootItem_->SetMenu(Menu);
  Glyphs_->SetMenu(Menu);
  SideBar_->SetMenu(Menu);
  Separator_->SetMenu(Menu);
  Changed(false);
}

// TBackground::Assign writes the offsets and position after SetImage has already notified, so this
// further refresh covers them.
void TCustomAdvMenuStyler::SetBackground(TBackground* V) {
  Background_->Assign(V);
  Changed(false);
}

void TCustomAdvMenuStyler::SetIconBar(TIconBar* V) {
  IconBar_->Assign(V);
  Changed(false);
}

void TCustomAdvMenuStyler::SetSelectedItem(TSelectedItem* V) {
  SelectedItem_->Assign(V);
  Changed(false);
}

void TCustomAdvMenuStyler::SetRootItem(TRootItem* V) {
  RootItem_->Assign(V);
  Changed(false);
}

void TCustomAdvMenuStyler::SetGlyphs(TMenuGlyphs* V) {
  Glyphs_->Assign(V);
  Changed(false);
}

// Asks for a new measurement, unlike most part setters here, because the bar's size and visibility
// affect the room taken in the menu.
void TCustomAdvMenuStyler::SetSideBar(TSideBar* V) {
  SideBar_->Assign(V);
  Changed(true);
}

// TSeparator::Assign sends no notification itself, so this is the only refresh for a new
// separator.
void TCustomAdvMenuStyler::SetSeparator(TSeparator* V) {
  Separator_->Assign(V);
  Changed(false);
}

void TCustomAdvMenuStyler::SetFont(TFont* V) {
  Font_->Assign(V);
  Changed(true);
}

void TCustomAdvMenuStyler::SetUseSystemFont(bool V) {
  UseSystemFont_ = V;
  Changed(true);
}

// Copies the contents part by part, so the two stylers share no objects. Menu_ is left alone: the
// target stays attached to its own menu, which hears of the changes through the setters.
void TCustomAdvMenuStyler::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TAdvMenuStyler*>(Source)) {
    SetBackground(S->GetBackground());
    SetIconBar(S->GetIconBar());
    SetSelectedItem(S->GetSelectedItem());
    SetRootItem(S->GetRootItem());
    SetGlyphs(S->GetGlyphs());
    SetSideBar(S->GetSideBar());
    SetSeparator(S->GetSeparator());
    // The font is copied directly because SetUseSystemFont on the next line asks for a new
    // measurement that covers both.
    Font_->Assign(S->GetFont());
    SetUseSystemFont(S->GetUseSystemFont());
    return;
  }
  TComponent::Assign(Source);
}
