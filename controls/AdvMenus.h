// Styled owner-drawn menus: the menu styler and its appearance parts, the painting routines,
// the measure and draw handlers every item of a styled menu gets, and the main and popup menus
// that hand their items to them (TAdvMainMenu, TAdvPopupMenu).
#pragma once

#include <memory>
#include <string>

#include "controls/AdvMenuUtil.h"
#include "controls/AdvPanel.h"  // TGradientDirection (gdVertical, gdHorizontal)
#include "platform/framework/Menus.h"

class TCustomAdvMenuStyler;
class TAdvMainMenu;
class TAdvPopupMenu;
class IMenuStylerHost;

enum TGradientType { gtLeft, gtRight, gtBoth };
enum TSideBarVisibleIn { viFirstVisible, viFirstLevel, viAnyLevel };
enum TDirection { dDownToUp, dUpToDown };

namespace AdvMenus {
// The panel module has a shorter enumeration with some of these names.
enum TBackgroundPosition {
  bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTopCenter, bpBottomCenter, bpTiled, bpStretched, bpCenter, bpXY
};
}  // namespace AdvMenus

// ---- Appearance parts of a styler ----
// Each part knows the menu its styler is attached to and tells it about changes: "notify"
// (the next paint shows the value) or "re-measure" (the menu rebuilds its items).

class TGradientBar : public TPersistent {
 public:
  TGradientBar();
  std::string ClassName() const override { return "TGradientBar"; }
  void Assign(TPersistent* Source) override;

  // Index 0 Color, 1 ColorTo; any other raises EInvalidPropertyIndex.
  TColor GetColorValue(int Index) const;
  void SetColorValue(int Index, TColor Value);
  TColor GetColor() const { return GetColorValue(0); }
  void SetColor(TColor V) { SetColorValue(0, V); }
  TColor GetColorTo() const { return GetColorValue(1); }
  void SetColorTo(TColor V) { SetColorValue(1, V); }
  TGradientDirection GetGradientDirection() const { return GradientDirection_; }
  void SetGradientDirection(TGradientDirection V) { GradientDirection_ = V; }

  TMenu* GetMenu() const { return Menu_; }
  void SetMenu(TMenu* V) { Menu_ = V; }

 protected:
  void Changed(bool Remeasure) const;
  TGradientDirection GradientDirection_ = gdVertical;
  TMenu* Menu_ = nullptr;
  TColor Color_;
  TColor ColorTo_;
};

class TSeparator : public TGradientBar {
 public:
  TSeparator();
  std::string ClassName() const override { return "TSeparator"; }
  void Assign(TPersistent* Source) override;
  TGradientType GetGradientType() const { return GradientType_; }
  void SetGradientType(TGradientType V) { GradientType_ = V; }
  int GetGradientWidth() const { return GradientWidth_; }
  void SetGradientWidth(int V) { GradientWidth_ = V; }
  int GetMargin() const { return Margin_; }
  void SetMargin(int V) { Margin_ = V; }
  int GetWidth() const { return Width_; }
  void SetWidth(int V) { Width_ = V; }

 private:
  TGradientType GradientType_ = gtBoth;
  int GradientWidth_ = 0;
  int Margin_ = 2;
  int Width_ = 1;
};

// A bar that also holds the look of the check and radio marks drawn on it.
class TCheckRadioBar : public TGradientBar {
 public:
  // Both marks start in MarkColor with no second colour, framed in the border colour 0x6F4B4B.
  explicit TCheckRadioBar(TColor MarkColor);
  std::string ClassName() const override { return "TCheckRadioBar"; }

  // Index 0 colour, 1 colour-to; any other raises EInvalidPropertyIndex.
  TColor GetCheckColorValue(int Index) const;
  void SetCheckColorValue(int Index, TColor V);
  TColor GetRadioColorValue(int Index) const;
  void SetRadioColorValue(int Index, TColor V);
  TColor GetCheckColor() const { return GetCheckColorValue(0); }
  void SetCheckColor(TColor V) { SetCheckColorValue(0, V); }
  TColor GetCheckColorTo() const { return GetCheckColorValue(1); }
  void SetCheckColorTo(TColor V) { SetCheckColorValue(1, V); }
  TColor GetRadioColor() const { return GetRadioColorValue(0); }
  void SetRadioColor(TColor V) { SetRadioColorValue(0, V); }
  TColor GetRadioColorTo() const { return GetRadioColorValue(1); }
  void SetRadioColorTo(TColor V) { SetRadioColorValue(1, V); }
  TColor GetCheckBorder() const { return CheckBorder_; }
  void SetCheckBorder(TColor V) { CheckBorder_ = V; }
  TColor GetRadioBorder() const { return RadioBorder_; }
  void SetRadioBorder(TColor V) { RadioBorder_ = V; }
  TGradientDirection GetCheckGradientDirection() const { return CheckGradientDirection_; }
  void SetCheckGradientDirection(TGradientDirection V) { CheckGradientDirection_ = V; }
  TGradientDirection GetRadioGradientDirection() const { return RadioGradientDirection_; }
  void SetRadioGradientDirection(TGradientDirection V) { RadioGradientDirection_ = V; }

 protected:
  TColor RadioBorder_;
  TColor CheckBorder_;
  TColor RadioColor_;
  TColor RadioColorTo_;
  TColor CheckColor_;
  TColor CheckColorTo_;
  TGradientDirection CheckGradientDirection_ = gdVertical;
  TGradientDirection RadioGradientDirection_ = gdVertical;
};

class TIconBar : public TCheckRadioBar {
 public:
  TIconBar();
  std::string ClassName() const override { return "TIconBar"; }
  // Check and radio colours, Size and SeparatorColor; not the bar's own gradient.
  void Assign(TPersistent* Source) override;

  int GetSize() const { return Size_; }
  // At least 16; the menu measures its items again.
  void SetSize(int V);
  TColor GetSeparatorColor() const { return SeparatorColor_; }
  void SetSeparatorColor(TColor V) { SeparatorColor_ = V; }

 private:
  int Size_ = 24;
  TColor SeparatorColor_;
};

class TSelectedItem : public TCheckRadioBar {
 public:
  TSelectedItem();
  ~TSelectedItem() override;
  std::string ClassName() const override { return "TSelectedItem"; }
  // Mirror colours, border, font and the check and radio looks; not Color, ColorTo, the
  // gradient direction or CheckBorder.
  void Assign(TPersistent* Source) override;

  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V) { BorderColor_ = V; }
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* V);
  bool GetUseSystemFont() const { return UseSystemFont_; }
  void SetUseSystemFont(bool V);
  TColor GetColorMirror() const { return ColorMirror_; }
  void SetColorMirror(TColor V) { ColorMirror_ = V; }
  TColor GetColorMirrorTo() const { return ColorMirrorTo_; }
  void SetColorMirrorTo(TColor V) { ColorMirrorTo_ = V; }

 private:
  TColor BorderColor_;
  std::unique_ptr<TFont> Font_;
  bool UseSystemFont_ = true;
  TColor ColorMirror_;
  TColor ColorMirrorTo_;
};

class TRootItem : public TGradientBar {
 public:
  TRootItem();
  ~TRootItem() override;
  std::string ClassName() const override { return "TRootItem"; }
  // Font and the selected and hover looks, except the hover mirror pair and the bar gradient.
  void Assign(TPersistent* Source) override;

  // Index 0 colour, 1 colour-to, 2 mirror, 3 mirror-to; the menu measures again.
  TColor GetSelectedColorValue(int Index) const;
  void SetSelectedColorValue(int Index, TColor V);
  TColor GetHoverColorValue(int Index) const;
  void SetHoverColorValue(int Index, TColor V);
  TColor GetSelectedColor() const { return GetSelectedColorValue(0); }
  void SetSelectedColor(TColor V) { SetSelectedColorValue(0, V); }
  TColor GetSelectedColorTo() const { return GetSelectedColorValue(1); }
  void SetSelectedColorTo(TColor V) { SetSelectedColorValue(1, V); }
  TColor GetSelectedColorMirror() const { return GetSelectedColorValue(2); }
  void SetSelectedColorMirror(TColor V) { SetSelectedColorValue(2, V); }
  TColor GetSelectedColorMirrorTo() const { return GetSelectedColorValue(3); }
  void SetSelectedColorMirrorTo(TColor V) { SetSelectedColorValue(3, V); }
  TColor GetHoverColor() const { return GetHoverColorValue(0); }
  void SetHoverColor(TColor V) { SetHoverColorValue(0, V); }
  TColor GetHoverColorTo() const { return GetHoverColorValue(1); }
  void SetHoverColorTo(TColor V) { SetHoverColorValue(1, V); }
  TColor GetHoverColorMirror() const { return GetHoverColorValue(2); }
  void SetHoverColorMirror(TColor V) { SetHoverColorValue(2, V); }
  TColor GetHoverColorMirrorTo() const { return GetHoverColorValue(3); }
  void SetHoverColorMirrorTo(TColor V) { SetHoverColorValue(3, V); }
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* V);
  bool GetUseSystemFont() const { return UseSystemFont_; }
  void SetUseSystemFont(bool V);
  TColor GetSelectedBorderColor() const { return SelectedBorderColor_; }
  void SetSelectedBorderColor(TColor V) { SelectedBorderColor_ = V; }
  TColor GetSelectedTextColor() const { return SelectedTextColor_; }
  void SetSelectedTextColor(TColor V) { SelectedTextColor_ = V; }
  TColor GetHoverTextColor() const { return HoverTextColor_; }
  void SetHoverTextColor(TColor V) { HoverTextColor_ = V; }
  TColor GetHoverBorderColor() const { return HoverBorderColor_; }
  void SetHoverBorderColor(TColor V) { HoverBorderColor_ = V; }
  TGradientDirection GetHoverGradientDirection() const { return HoverGradientDirection_; }
  void SetHoverGradientDirection(TGradientDirection V) { HoverGradientDirection_ = V; }
  TGradientDirection GetSelectedGradientDirection() const { return SelectedGradientDirection_; }
  void SetSelectedGradientDirection(TGradientDirection V) { SelectedGradientDirection_ = V; }

 private:
  std::unique_ptr<TFont> Font_;
  TColor SelectedBorderColor_;
  TColor SelectedTextColor_;
  bool UseSystemFont_ = true;
  TColor HoverTextColor_;
  TColor HoverBorderColor_;
  TColor Selected_[4];
  TColor Hover_[4];
  TGradientDirection HoverGradientDirection_ = gdVertical;
  TGradientDirection SelectedGradientDirection_ = gdVertical;
};

class TBackground : public TGradientBar {
 public:
  TBackground();
  ~TBackground() override;
  std::string ClassName() const override { return "TBackground"; }
  // The picture, offsets and position; not the margins or the gradient.
  void Assign(TPersistent* Source) override;

  // Created on first read; a bitmap in it is drawn transparent (bottom-left pixel colour).
  TPicture* GetImage();
  // Copies the picture (nil clears it), then notifies.
  void SetImage(TPicture* V);
  // The picture holds a graphic that is not empty (never creates the picture).
  bool HasPicture() const;
  int GetOffsetX() const { return OffsetX_; }
  void SetOffsetX(int V) { OffsetX_ = V; }
  int GetOffsetY() const { return OffsetY_; }
  void SetOffsetY(int V) { OffsetY_ = V; }
  AdvMenus::TBackgroundPosition GetPosition() const { return Position_; }
  void SetPosition(AdvMenus::TBackgroundPosition V) { Position_ = V; }
  int GetMarginX() const { return MarginX_; }
  void SetMarginX(int V) { MarginX_ = V; }
  int GetMarginY() const { return MarginY_; }
  void SetMarginY(int V) { MarginY_ = V; }
  // Where the picture goes in R by Position and the offsets.
  void GetPicturePos(const TRect& R, int& X, int& Y);
  // The bitmap the background is composed in before it is copied to its target.
  TBitmap* GetWorkBitmap();

 private:
  std::unique_ptr<TPicture> Image_;
  int OffsetX_ = 0;
  int OffsetY_ = 0;
  AdvMenus::TBackgroundPosition Position_ = AdvMenus::bpCenter;
  int MarginX_ = 0;
  int MarginY_ = 0;
  std::unique_ptr<TBitmap> WorkBitmap_;
};

class TMenuGlyphs : public TPersistent {
 public:
  TMenuGlyphs();
  ~TMenuGlyphs() override;
  std::string ClassName() const override { return "TMenuGlyphs"; }
  void Assign(TPersistent* Source) override;
  TBitmap* GetSubMenu() const { return SubMenu_.get(); }
  void SetSubMenu(TBitmap* V);
  TBitmap* GetCheck() const { return Check_.get(); }
  void SetCheck(TBitmap* V);
  TBitmap* GetRadio() const { return Radio_.get(); }
  void SetRadio(TBitmap* V);
  TMenu* GetMenu() const { return Menu_; }
  void SetMenu(TMenu* V) { Menu_ = V; }

 private:
  void SetGlyph(TBitmap* Target, TBitmap* V);
  std::unique_ptr<TBitmap> SubMenu_;
  std::unique_ptr<TBitmap> Check_;
  std::unique_ptr<TBitmap> Radio_;
  TMenu* Menu_ = nullptr;
};

// Loads one of the menu glyphs "ADVSUBMENUITEM", "ADVCHECKITEM", "ADVRADIOITEM": from the
// program's bitmap resources when there, else from the built-in black-on-white pattern.
void LoadMenuGlyph(TBitmap* Bitmap, const std::string& ResourceName);
// Draws the set (dark) pixels of a monochrome glyph in Color; other bitmaps are drawn as they
// are, transparent by their bottom-left pixel.
void DrawMenuGlyph(TCanvas* Canvas, int X, int Y, TBitmap* Glyph, TColor Color);

class TBarCaption : public TPersistent {
 public:
  TBarCaption();
  ~TBarCaption() override;
  std::string ClassName() const override { return "TBarCaption"; }
  void Assign(TPersistent* Source) override;
  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V) { Alignment_ = V; }
  const std::string& GetCaption() const { return Caption_; }
  void SetCaption(const std::string& V) { Caption_ = V; }
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* V);
  TColor GetShadowColor() const { return ShadowColor_; }
  void SetShadowColor(TColor V) { ShadowColor_ = V; }
  int GetDepth() const { return Depth_; }
  void SetDepth(int V) { Depth_ = V; }
  TDirection GetDirection() const { return Direction_; }
  void SetDirection(TDirection V) { Direction_ = V; }
  // The caption's distance from the end of the bar (not published).
  int GetEndMargin() const { return EndMargin_; }
  TMenu* GetMenu() const { return Menu_; }
  void SetMenu(TMenu* V) { Menu_ = V; }

 protected:
  void Changed(bool Remeasure) const;
  std::string Caption_;
  std::unique_ptr<TFont> Font_;
  int EndMargin_ = 6;
  TDirection Direction_ = dDownToUp;
  TColor ShadowColor_;
  int Depth_ = 1;
  TAlignment Alignment_ = taLeftJustify;
  TMenu* Menu_ = nullptr;
};

class TSideBar : public TBarCaption {
 public:
  TSideBar();
  ~TSideBar() override;
  std::string ClassName() const override { return "TSideBar"; }
  void Assign(TPersistent* Source) override;
  bool GetVisible() const { return Visible_; }
  // Re-measures only a main menu whose window exists.
  void SetVisible(bool V);
  TSideBarVisibleIn GetVisibleIn() const { return VisibleIn_; }
  void SetVisibleIn(TSideBarVisibleIn V) { VisibleIn_ = V; }
  TBackground* GetImage() const { return Image_.get(); }
  void SetImage(TBackground* V);
  TBackground* GetBackground() const { return Background_.get(); }
  void SetBackground(TBackground* V);
  int GetSize() const { return Size_; }
  void SetSize(int V) { Size_ = V; }
  TColor GetSplitterColor() const { return SplitterColor_; }
  void SetSplitterColor(TColor V) { SplitterColor_ = V; }
  TColor GetSplitterColorTo() const { return SplitterColorTo_; }
  void SetSplitterColorTo(TColor V) { SplitterColorTo_ = V; }
  int GetSplitterWidth() const { return SplitterWidth_; }
  void SetSplitterWidth(int V) { SplitterWidth_ = V; }
  int GetSplitterMargin() const { return SplitterMargin_; }
  void SetSplitterMargin(int V) { SplitterMargin_ = V; }
  int GetSplitterGradientWidth() const { return SplitterGradientWidth_; }
  void SetSplitterGradientWidth(int V) { SplitterGradientWidth_ = V; }
  TGradientType GetSplitterGradientType() const { return SplitterGradientType_; }
  void SetSplitterGradientType(TGradientType V) { SplitterGradientType_ = V; }
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V) { BorderColor_ = V; }

 private:
  bool Visible_ = false;
  std::unique_ptr<TBackground> Background_;
  std::unique_ptr<TBackground> Image_;
  int SplitterWidth_ = 1;
  int Size_ = 24;
  int SplitterMargin_ = 0;
  int SplitterGradientWidth_ = 0;
  TGradientType SplitterGradientType_ = gtBoth;
  TColor BorderColor_;
  TColor SplitterColor_;
  TColor SplitterColorTo_;
  TSideBarVisibleIn VisibleIn_ = viFirstVisible;
};

// ---- The styler ----

class TCustomAdvMenuStyler : public TComponent {
 public:
  explicit TCustomAdvMenuStyler(TComponent* AOwner);
  ~TCustomAdvMenuStyler() override;
  std::string ClassName() const override { return "TCustomAdvMenuStyler"; }
  // Only from a TAdvMenuStyler (or descendant): every part, the font and UseSystemFont; the
  // border colour stays. Anything else raises the assignment error.
  void Assign(TPersistent* Source) override;

  // Sets the menu the parts report to, then notifies it.
  void AttachMenu(TMenu* Menu);
  TMenu* GetAttachedMenu() const { return Menu_; }

  TBackground* GetBackground() const { return Background_.get(); }
  void SetBackground(TBackground* V);
  TIconBar* GetIconBar() const { return IconBar_.get(); }
  void SetIconBar(TIconBar* V);
  TSelectedItem* GetSelectedItem() const { return SelectedItem_.get(); }
  void SetSelectedItem(TSelectedItem* V);
  TRootItem* GetRootItem() const { return RootItem_.get(); }
  void SetRootItem(TRootItem* V);
  TMenuGlyphs* GetGlyphs() const { return Glyphs_.get(); }
  void SetGlyphs(TMenuGlyphs* V);
  TSideBar* GetSideBar() const { return SideBar_.get(); }
  void SetSideBar(TSideBar* V);
  TSeparator* GetSeparator() const { return Separator_.get(); }
  void SetSeparator(TSeparator* V);
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* V);
  bool GetUseSystemFont() const { return UseSystemFont_; }
  void SetUseSystemFont(bool V);
  TColor GetMenuBorderColor() const { return MenuBorderColor_; }
  void SetMenuBorderColor(TColor V) { MenuBorderColor_ = V; }
  // Caches the composed background picture of a popup.
  TBitmap* GetWorkBitmap() const { return WorkBitmap_.get(); }

 protected:
  void Changed(bool Remeasure) const;

 private:
  bool UseSystemFont_ = true;
  std::unique_ptr<TSeparator> Separator_;
  std::unique_ptr<TBackground> Background_;
  std::unique_ptr<TFont> Font_;
  std::unique_ptr<TIconBar> IconBar_;
  std::unique_ptr<TMenuGlyphs> Glyphs_;
  std::unique_ptr<TRootItem> RootItem_;
  std::unique_ptr<TSelectedItem> SelectedItem_;
  std::unique_ptr<TSideBar> SideBar_;
  TColor MenuBorderColor_;
  TMenu* Menu_ = nullptr;
  std::unique_ptr<TBitmap> WorkBitmap_;
};

class TAdvMenuStyler : public TCustomAdvMenuStyler {
 public:
  explicit TAdvMenuStyler(TComponent* AOwner) : TCustomAdvMenuStyler(AOwner) {}
  std::string ClassName() const override { return "TAdvMenuStyler"; }
};

// ---- Painting primitives ----

// One pen line per pixel row (gdVertical) or column (gdHorizontal); EndColor clNone fills solid.
void MenuGradientFill(TCanvas* Canvas, const TRect& R, TColor StartColor, TColor EndColor,
                      TGradientDirection Direction);
// The part of a gradient over Whole that falls into Target.
void MenuGradientPart(TCanvas* Canvas, const TRect& Whole, const TRect& Target, TColor Color, TColor ColorTo,
                      TGradientDirection Direction);
void MenuGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                     TColor BorderColor, bool Fill);
void MenuMirrorGradientBox(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor MirrorColor,
                           TColor MirrorColorTo, TGradientDirection Direction, TColor BorderColor, bool Fill);
// Separator lines and splitters: solid in the middle, fading toward the ends.
void MenuBandGradient(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TGradientDirection Direction,
                      TGradientType GradientType, int GradientWidth, int Margin);
void DrawMenuBackground(TCanvas* Canvas, const TRect& R, TBackground* Background, bool WithColor);

// ---- The styler host of a menu ----

// What items and parts reach a styled menu through. Lifetime follows component ownership.
class IMenuStylerHost {
 public:
  virtual ~IMenuStylerHost() = default;
  virtual void UpdateItems() = 0;
  virtual TMenu* GetMenu() = 0;
  virtual TCustomAdvMenuStyler* GetMenuStyler() = 0;
  virtual TCustomAdvMenuStyler* GetCurrentStyler() = 0;
  virtual void SetMenuStyler(TCustomAdvMenuStyler* Value) = 0;
  virtual Byte GetTagByte() = 0;
  virtual void SetTagByte(Byte Value) = 0;
};

// The host of a TAdvMainMenu or TAdvPopupMenu; null for any other menu.
IMenuStylerHost* GetMenuHost(TMenu* Menu);
// The host of the item's menu (its owner's, for an item outside a menu tree).
IMenuStylerHost* GetMenuHost(TMenuItem* Item);
// Re-measure rebuilds the items; a plain notification shows at the next paint.
void RefreshMenuHost(IMenuStylerHost* Host, bool Remeasure);
// Gives the item (and its sub-items), or every item of the menu, the menu's handlers.
void HookMenuItems(TMenu* Menu, TMenuItem* Item);

// ---- Item measuring and drawing ----

// An item of a menu bar.
bool IsRootItem(TMenuItem* Item);
bool IsSideBarShown(TMenuItem* Item);
// The shortcut's text, with "Win+" in front for bit $0200.
std::string MenuShortCutText(TShortCut ShortCut);
void MenuItemMeasure(TMenuItem* Item, TCanvas* Canvas, int& Width, int& Height, bool SideBarShown);
void MenuItemDraw(TMenuItem* Item, TCanvas* Canvas, TRect R, TOwnerDrawState State, bool SideBarShown);
// The window system widens owner-drawn items by a check mark (SM_CXMENUCHECK - 1); our menu
// engine does not, so the menus' measure handlers add it.
constexpr int MenuCheckMarkExtra = 12;
// True while a popup window carries the styled frame's window procedure.
bool IsPopupFrameHooked(HWND Wnd);

// ---- The menus ----

// The styler a menu draws with: the one assigned to it, else a private one the menu owns.
class TMenuStylerSlot {
 public:
  using TMakeStyler = TCustomAdvMenuStyler* (*)(TComponent* Owner);
  TMenuStylerSlot(TMenu* Menu, TMakeStyler Make) : Menu_(Menu), Make_(Make) {}
  TMenuStylerSlot(const TMenuStylerSlot&) = delete;
  TMenuStylerSlot& operator=(const TMenuStylerSlot&) = delete;

  TCustomAdvMenuStyler* GetMenuStyler() const { return MenuStyler_; }
  TCustomAdvMenuStyler* GetCurrent() const { return Current_; }
  TCustomAdvMenuStyler* GetInternal() const { return Internal_; }
  // A new private styler; one kept alive while loading gives way to it.
  void CreateInternal();
  // False when Value already is the menu's styler; otherwise the new styler is attached.
  bool Set(TCustomAdvMenuStyler* Value);
  // At the end of loading, a private styler that gave way to an assigned one is freed.
  void EndLoading();
  void Notification(TComponent* AComponent);
  // Takes the menu's traces off its stylers and frees the private one (the menu is going).
  void Release();

 private:
  TMenu* Menu_;
  TMakeStyler Make_;
  TCustomAdvMenuStyler* MenuStyler_ = nullptr;
  TCustomAdvMenuStyler* Internal_ = nullptr;
  TCustomAdvMenuStyler* Current_ = nullptr;
};

class TAdvMainMenu : public TMainMenu, public IMenuStylerHost {
 public:
  explicit TAdvMainMenu(TComponent* AOwner);
  ~TAdvMainMenu() override;
  std::string ClassName() const override { return "TAdvMainMenu"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

  // IMenuStylerHost
  void UpdateItems() override { TMainMenu::UpdateItems(); }
  TMenu* GetMenu() override { return this; }
  TCustomAdvMenuStyler* GetMenuStyler() override { return Stylers_.GetMenuStyler(); }
  TCustomAdvMenuStyler* GetCurrentStyler() override { return Stylers_.GetCurrent(); }
  void SetMenuStyler(TCustomAdvMenuStyler* Value) override;
  Byte GetTagByte() override { return TagByte_; }
  void SetTagByte(Byte Value) override { TagByte_ = Value; }

  TCustomAdvMenuStyler* GetInternalStyler() const { return Stylers_.GetInternal(); }
  TCustomImageList* GetDisabledImages() const { return DisabledImages_; }
  void SetDisabledImages(TCustomImageList* V);
  void BeginUpdate();
  void EndUpdate();
  bool GetUpdating() const { return Updating_; }
  int GetUpdateCount() const { return UpdateCount_; }
  virtual Cardinal GetVersionNumber() const;
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}

 private:
  TMenuStylerSlot Stylers_;
  Byte TagByte_ = 255;
  bool Updating_ = false;
  int UpdateCount_ = 0;
  TCustomImageList* DisabledImages_ = nullptr;
};

class TAdvPopupMenu : public TPopupMenu, public IMenuStylerHost {
 public:
  explicit TAdvPopupMenu(TComponent* AOwner);
  ~TAdvPopupMenu() override;
  std::string ClassName() const override { return "TAdvPopupMenu"; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;
  // Nothing without items; X stays left of the desktop's right edge.
  void Popup(int X, int Y) override;
  virtual void PopupAtPoint(TPoint Point);

  void UpdateItems() override { TPopupMenu::UpdateItems(); }
  TMenu* GetMenu() override { return this; }
  TCustomAdvMenuStyler* GetMenuStyler() override { return Stylers_.GetMenuStyler(); }
  TCustomAdvMenuStyler* GetCurrentStyler() override { return Stylers_.GetCurrent(); }
  void SetMenuStyler(TCustomAdvMenuStyler* Value) override;
  Byte GetTagByte() override { return TagByte_; }
  void SetTagByte(Byte Value) override { TagByte_ = Value; }

  TCustomAdvMenuStyler* GetInternalStyler() const { return Stylers_.GetInternal(); }
  TCustomImageList* GetDisabledImages() const { return DisabledImages_; }
  void SetDisabledImages(TCustomImageList* V);
  virtual Cardinal GetVersionNumber() const;
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}

 private:
  TMenuStylerSlot Stylers_;
  Byte TagByte_ = 255;
  TCustomImageList* DisabledImages_ = nullptr;
};

// The disabled image list of the item's menu (TAdvMainMenu or TAdvPopupMenu), else null.
TCustomImageList* GetDisabledImageList(TMenuItem* Item);
