// Captioned, collapsible panels that show mini-HTML text (TCustomAdvPanel, TAdvPanel), their
// caption bar, status bar, auto size and position settings, and the panel styler that gives
// every panel naming it one shared look (TAdvPanelSettings, TAdvPanelStyler).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "htmltext/AdvImage.h"
#include "controls/AdvStyleIF.h"
#include "htmltext/PictureContainer.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/graphics/ImgList.h"

// Builds a panel control from owned parts (caption, status bar, auto size, position) whose
// contents are overwritten through Assign while the objects themselves stay in place. Caption and
// status bar edits leave those objects as events, so the parts need not know how the panel
// repaints. A shared look is held in one settings object: its setters call Changed, BeginUpdate
// and EndUpdate bracket a batch, and ApplySettings carries the values into a panel. Links to
// stylers, image lists, picture containers and grouped panels are raw pointers, so a link has to
// be dropped when its target goes away. A panel group lays out its child panels and is told by
// them when their size or state changes.
class TCustomAdvPanel;
class TAdvPanelStyler;

enum TGradientDirection { gdVertical, gdHorizontal };
enum TBackGroundPosition { bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTiled, bpStretched, bpCenter };
enum TTextVAlignment { tvaTop, tvaCenter, tvaBottom };
// The position also selects the axis of the expanded extent: a panel with cpTop records its
// height, one with cpLeft its width.
enum TCaptionPosition { cpTop, cpLeft };
enum TCaptionButtonPosition { cbpRight, cbpLeft };
enum TCaptionShape { csRectangle, csRounded, csSemiRounded };
enum TShadeType {
  stNormal, stNoise, stDiagShade, stHShade, stVShade, stHBump, stVBump, stSoftBump, stHardBump, stLMetal, stRMetal,
  stIRadial, stORadial, stHShadeInv, stVShadeInv, stXPCaption, stBitmap, stBitmapRStretch, stBitmapLStretch
};
using TPanelPositionLocation = TSettingsLocation;
// The numeric order matters wherever a value is stored as a number. psCustom is 12 and
// psOffice2007Silver is 13, so psCustom is not the upper bound and a loop that stops there misses
// a preset. Inserting a name in the middle shifts the values after it; append new ones at the end.
enum TAdvPanelStyle {
  psXP, psFlat, psOrvane, psClassic, psOffice2003Blue, psOffice2003Olive, psOffice2003Silver, psOffice2003Classic,
  psOffice2007Luna, psOffice2007Obsidian, psWhidbey, psWindowsXP, psCustom, psOffice2007Silver
};

using TAnchorEvent = std::function<void(TObject* Sender, const std::string& Anchor)>;
using TAnchorHintEvent = std::function<void(TObject* Sender, std::string& Anchor)>;
using TPaintEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect)>;

// ---- Colour routines of the panel module ----

// A stepped gradient of filled rectangles (Steps 0 counts as 1).
void PaintPanelGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, TRect R, int Steps);
// Two halves, each a 128-step gradient; nothing when Color is clNone.
void PaintMirrorGradient(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TColor ColorMirror,
                         TColor ColorMirrorTo, TGradientDirection Direction);
// Percent of Color1 and the rest of Color2; 100 returns Color1 unchanged.
TColor MixColorsByPercent(TColor Color1, TColor Color2, int Percent);

// True for the links a panel opens through the link opener (http://, https://, mailto:, case
// ignored); any other anchor is left to OnAnchorClick.
bool IsOpenableLink(const std::string& Anchor);

// ---- Caption bar settings ----

class TPanelCaption : public TPersistent {
 public:
  // The font and the glyph bitmaps have no in-class initialiser, and SetMinGlyph and SetMaxGlyph
  // dereference theirs without a test, so they have to exist once construction is over.
  TPanelCaption();
  ~TPanelCaption() override;
  std::string ClassName() const override { return "TPanelCaption"; }
  // Only from another caption (else EInvalidCast); text, top indent, visibility, position and
  // MinMaxCaption are not copied.
  void Assign(TPersistent* Source) override;

  const std::string& GetText() const { return Text_; }
  void SetText(const std::string& V);
  bool GetVisible() const { return Visible_; }
  void SetVisible(bool V);
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer V);
  TCaptionPosition GetPosition() const { return Position_; }
  void SetPosition(TCaptionPosition V);
  TCaptionButtonPosition GetButtonPosition() const { return ButtonPosition_; }
  // Stores the side without raising an event, unlike setters that go through Changed. A caller
  // that needs the buttons moved on screen at once has to repaint the panel itself.
  void SetButtonPosition(TCaptionButtonPosition V) { ButtonPosition_ = V; }
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TGradientDirection GetGradientDirection() const { return GradientDirection_; }
  void SetGradientDirection(TGradientDirection V);
  TColor GetCloseColor() const { return CloseColor_; }
  void SetCloseColor(TColor V);
  // Hands out the caption's own font object. The caller may edit it but must not free it or keep
  // it beyond the life of the caption.
  TFont* GetFont() const { return Font_.get(); }
  void SetFont(TFont* V);
  Integer GetIndent() const { return Indent_; }
  void SetIndent(Integer V);
  Integer GetTopIndent() const { return TopIndent_; }
  void SetTopIndent(Integer V);
  bool GetCloseButton() const { return CloseButton_; }
  void SetCloseButton(bool V);
  TColor GetCloseButtonColor() const { return CloseButtonColor_; }
  void SetCloseButtonColor(TColor V);
  TColor GetCloseButtonHoverColor() const { return CloseButtonHoverColor_; }
  // The two hover colours are stored without a notification, so a new value shows up when the
  // button is next painted.
  void SetCloseButtonHoverColor(TColor V) { CloseButtonHoverColor_ = V; }
  TBitmap* GetCloseMinGlyph() const { return CloseMinGlyph_.get(); }
  void SetCloseMinGlyph(TBitmap* V);
  TBitmap* GetCloseMaxGlyph() const { return CloseMaxGlyph_.get(); }
  void SetCloseMaxGlyph(TBitmap* V);
  bool GetMinMaxButton() const { return MinMaxButton_; }
  void SetMinMaxButton(bool V);
  TColor GetMinMaxButtonColor() const { return MinMaxButtonColor_; }
  void SetMinMaxButtonColor(TColor V);
  TColor GetMinMaxButtonHoverColor() const { return MinMaxButtonHoverColor_; }
  void SetMinMaxButtonHoverColor(TColor V) { MinMaxButtonHoverColor_ = V; }
  TBitmap* GetMinGlyph() const { return MinGlyph_.get(); }
  // Copies the picture into the bitmap the caption already owns. The caller keeps V and still has
  // to free it, and a pointer obtained earlier from GetMinGlyph stays valid. The setter itself
  // raises no event.
  void SetMinGlyph(TBitmap* V) { MinGlyph_->Assign(V); }
  TBitmap* GetMaxGlyph() const { return MaxGlyph_.get(); }
  void SetMaxGlyph(TBitmap* V) { MaxGlyph_->Assign(V); }
  bool GetMinMaxCaption() const { return MinMaxCaption_; }
  void SetMinMaxCaption(bool V) { MinMaxCaption_ = V; }
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TCaptionShape GetShape() const { return Shape_; }
  void SetShape(TCaptionShape V);
  TShadeType GetShadeType() const { return ShadeType_; }
  void SetShadeType(TShadeType V);
  Integer GetShadeLight() const { return ShadeLight_; }
  // Values below 200 are stored as 200.
  void SetShadeLight(Integer V);
  Byte GetShadeGrain() const { return ShadeGrain_; }
  // The parameter is a Byte, so a larger integer is narrowed before the setter sees it: 300
  // arrives as 44 (300 - 256). Range checks belong in the caller.
  void SetShadeGrain(Byte V);
  TBitmap* GetBackground() const { return Background_.get(); }
  void SetBackground(TBitmap* V);

  // Separate hooks by kind of edit, so that an owner can tell a shading, state or position change
  // from a plain one. Each field holds a single handler; assigning another replaces the first and
  // cuts off whoever was listening.
  TNotifyEvent OnChange;
  TNotifyEvent OnShadeChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnPositionChange;

 private:
  void Changed();
  void ShadeChanged();
  std::string Text_;
  bool Visible_ = false;
  Integer Height_ = 20;
  TCaptionPosition Position_ = cpTop;
  TCaptionButtonPosition ButtonPosition_ = cbpRight;
  TColor Color_ = clHighlight;
  TColor ColorTo_ = clNone;
  TGradientDirection GradientDirection_ = gdHorizontal;
  TColor CloseColor_ = clBtnFace;
  std::unique_ptr<TFont> Font_;
  Integer Indent_ = 0;
  Integer TopIndent_ = 0;
  bool CloseButton_ = false;
  TColor CloseButtonColor_ = clWhite;
  TColor CloseButtonHoverColor_ = clNone;
  std::unique_ptr<TBitmap> CloseMinGlyph_, CloseMaxGlyph_, MinGlyph_, MaxGlyph_, Background_;
  bool MinMaxButton_ = false;
  TColor MinMaxButtonColor_ = clWhite;
  TColor MinMaxButtonHoverColor_ = clNone;
  bool MinMaxCaption_ = false;
  bool Flat_ = false;
  TCaptionShape Shape_ = csRectangle;
  TShadeType ShadeType_ = stNormal;
  // The default equals the floor that the setter enforces: SetShadeLight(150) also ends up as 200.
  // Code that writes this field directly has to keep to that floor.
  Integer ShadeLight_ = 200;
  Byte ShadeGrain_ = 32;
};

// ---- Status bar settings ----

class TPanelStatusBar : public TPersistent {
 public:
  // SetFont dereferences Font_ without a test, so the font has to be created here.
  TPanelStatusBar();
  ~TPanelStatusBar() override;
  std::string ClassName() const override { return "TPanelStatusBar"; }
  // Only from another status bar (others are ignored): colours, gradient, border and font.
  void Assign(TPersistent* Source) override;

  bool GetVisible() const { return Visible_; }
  void SetVisible(bool V);
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer V);
  const std::string& GetText() const { return Text_; }
  void SetText(const std::string& V);
  Integer GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(Integer V);
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TGradientDirection GetGradientDirection() const { return GradientDirection_; }
  void SetGradientDirection(TGradientDirection V);
  TFont* GetFont() const { return Font_.get(); }
  // Copies into the owned font and leaves V with the caller. There is no call to Changed in this
  // setter.
  void SetFont(TFont* V) { Font_->Assign(V); }
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V);
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  bool GetBevelInner() const { return BevelInner_; }
  void SetBevelInner(bool V);

  TNotifyEvent OnChange;

 private:
  void Changed();
  bool Visible_ = false;
  Integer Height_ = 18;
  std::string Text_;
  // Image lists count from 0, so -1 lies outside any list and a new status bar refers to no image.
  Integer ImageIndex_ = -1;
  TColor Color_ = clBtnFace;
  TColor ColorTo_ = clNone;
  TGradientDirection GradientDirection_ = gdHorizontal;
  std::unique_ptr<TFont> Font_;
  TBorderStyle BorderStyle_ = bsNone;
  TColor BorderColor_ = clBlack;
  bool BevelInner_ = false;
};

// ---- Position persistence settings (kept off on every form of the program) ----

class TPanelPosition : public TPersistent {
 public:
  // Owner is the panel whose bounds are saved and restored. It is a plain back pointer and adds no
  // ownership: the panel holds this object in a unique_ptr, so the panel outlives it.
  explicit TPanelPosition(TCustomAdvPanel* Owner) : Owner_(Owner) {}
  std::string ClassName() const override { return "TPanelPosition"; }
  // Only from another position (else EInvalidCast).
  void Assign(TPersistent* Source) override;
  // These are plain fields: changing one writes nothing by itself and matters at the next
  // SavePosition or LoadPosition. Key and Section both start empty, so a new object saves nothing
  // until both are filled in.
  bool Save = false;
  std::string Key;
  std::string Section;
  TPanelPositionLocation Location = clRegistry;

  // Write / read "Top", "Left", "Height", "FullHeight", "Width" and "Collaps" in Section of the
  // INI file or registry key named Key; nothing without a Key and a Section or while designing.
  void SavePosition();
  // "Height" and "FullHeight" are separate entries because a collapsed panel's current height is
  // not the height it returns to. With "Height" alone, a panel saved while collapsed would have
  // lost its expanded size.
  void LoadPosition();

 private:
  TCustomAdvPanel* Owner_;
};

// ---- Auto size settings ----

class TAutoSize : public TPersistent {
 public:
  // Keeps a back pointer so that switching Enabled on can size the panel straight away. The panel
  // owns this object, not the other way round.
  explicit TAutoSize(TCustomAdvPanel* Owner) : Owner_(Owner) {}
  std::string ClassName() const override { return "TAutoSize"; }
  // Only from another auto size (else EInvalidCast); Enabled through its setter.
  void Assign(TPersistent* Source) override;
  bool GetEnabled() const { return Enabled_; }
  // True sizes the panel at once.
  void SetEnabled(bool V);
  // Choose the directions in which the panel may be sized. They are plain fields, so changing one
  // while Enabled is true resizes nothing until UpdateAutoSize runs again. Set both before Enabled
  // to get the wanted size in a single pass.
  bool Height = true;
  bool Width = true;

 private:
  TCustomAdvPanel* Owner_;
  bool Enabled_ = false;
};

// ---- The panel ----

class TCustomAdvPanel : public TCustomPanel {
 public:
  // SetCaption, SetStatusBar, SetPosition and SetAutoSize dereference their parts without a null
  // test, so the four objects have to be created during construction, before any property is
  // assigned.
  explicit TCustomAdvPanel(TComponent* AOwner);
  ~TCustomAdvPanel() override;
  std::string ClassName() const override { return "TCustomAdvPanel"; }

  // Only from another panel (else EInvalidCast).
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  // The framework calls this with opRemove when another component is being destroyed. Images_,
  // PictureContainer_ and Styler_ are raw pointers and would dangle if they were kept past that
  // call, so a new link of this kind needs handling here too.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Rect is passed by reference, so an override can narrow the area that aligned children are
  // given, for instance to keep them off the caption.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // Scales by the ratio M / D: going from 96 to 144 dots per inch turns 120 into 120 * 144 / 96 =
  // 180. The base class cannot know about pixel values declared here, such as FullHeight_, and a
  // value left unscaled would no longer match the panel.
  void ChangeScale(int M, int D) override;

  // The body text (mini-HTML): repaints and re-applies auto size.
  void SetText(const std::string& V) override;
  TPanelCaption* GetCaption() const { return Caption_.get(); }
  // Takes over the caption's look but not its identity: TPanelCaption::Assign leaves text,
  // visibility and position alone, so this panel keeps its own.
  void SetCaption(TPanelCaption* V) { Caption_->Assign(V); }
  TPanelStatusBar* GetStatusBar() const { return StatusBar_.get(); }
  void SetStatusBar(TPanelStatusBar* V) { StatusBar_->Assign(V); }
  TPanelPosition* GetPosition() const { return Position_.get(); }
  void SetPosition(TPanelPosition* V) { Position_->Assign(V); }
  TAutoSize* GetAutoSize() const { return AutoSize_.get(); }
  void SetAutoSize(TAutoSize* V) { AutoSize_->Assign(V); }
  TAdvImage* GetBackground() const { return Background_.get(); }
  void SetBackground(TAdvImage* V);
  TBackGroundPosition GetBackgroundPosition() const { return BackgroundPosition_; }
  void SetBackgroundPosition(TBackGroundPosition V);
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TColor GetColorMirror() const { return ColorMirror_; }
  void SetColorMirror(TColor V);
  TColor GetColorMirrorTo() const { return ColorMirrorTo_; }
  void SetColorMirrorTo(TColor V);
  TGradientDirection GetGradientDirection() const { return GradientDirection_; }
  void SetGradientDirection(TGradientDirection V);
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  bool GetBorderShadow() const { return BorderShadow_; }
  void SetBorderShadow(bool V);
  TColor GetURLColor() const { return URLColor_; }
  void SetURLColor(TColor V);
  bool GetHover() const { return Hover_; }
  // Hover and its two colours are only stored. Nothing is invalidated here, so a change made while
  // an anchor is highlighted appears at the next repaint.
  void SetHover(bool V) { Hover_ = V; }
  TColor GetHoverColor() const { return HoverColor_; }
  void SetHoverColor(TColor V) { HoverColor_ = V; }
  TColor GetHoverFontColor() const { return HoverFontColor_; }
  void SetHoverFontColor(TColor V) { HoverFontColor_ = V; }
  TColor GetShadowColor() const { return ShadowColor_; }
  void SetShadowColor(TColor V);
  Integer GetShadowOffset() const { return ShadowOffset_; }
  void SetShadowOffset(Integer V);
  bool GetEllipsis() const { return Ellipsis_; }
  void SetEllipsis(bool V);
  Integer GetLineSpacing() const { return LineSpacing_; }
  void SetLineSpacing(Integer V);
  Integer GetIndent() const { return Indent_; }
  void SetIndent(Integer V);
  Integer GetTopIndent() const { return TopIndent_; }
  void SetTopIndent(Integer V);
  TTextVAlignment GetTextVAlign() const { return TextVAlign_; }
  void SetTextVAlign(TTextVAlignment V);
  TCustomImageList* GetImages() const { return Images_; }
  // Links to a list that stays the property of its creator and may serve several controls, so the
  // panel must not free it.
  void SetImages(TCustomImageList* V);
  TPictureContainer* GetPictureContainer() const { return PictureContainer_; }
  void SetPictureContainer(TPictureContainer* V);
  bool GetAnchorHint() const { return AnchorHint_; }
  void SetAnchorHint(bool V) { AnchorHint_ = V; }
  bool GetBuffered() const { return Buffered_; }
  void SetBuffered(bool V) { Buffered_ = V; }
  bool GetCollaps() const { return Collaps_; }
  void SetCollaps(bool V);
  TColor GetCollapsColor() const { return CollapsColor_; }
  void SetCollapsColor(TColor V) { CollapsColor_ = V; }
  Integer GetCollapsDelay() const { return CollapsDelay_; }
  void SetCollapsDelay(Integer V) { CollapsDelay_ = V; }
  Integer GetCollapsSteps() const { return CollapsSteps_; }
  void SetCollapsSteps(Integer V) { CollapsSteps_ = V; }
  bool GetAutoHideChildren() const { return AutoHideChildren_; }
  void SetAutoHideChildren(bool V) { AutoHideChildren_ = V; }
  bool GetCanMove() const { return CanMove_; }
  void SetCanMove(bool V) { CanMove_ = V; }
  bool GetCanSize() const { return CanSize_; }
  void SetCanSize(bool V);
  bool GetShowMoveCursor() const { return ShowMoveCursor_; }
  void SetShowMoveCursor(bool V) { ShowMoveCursor_ = V; }
  // Public fields without setters: changing one notifies nobody and does not move or resize the
  // panel.
  bool FixedTop = false, FixedLeft = false, FixedHeight = false, FixedWidth = false;
  bool GetFreeOnClose() const { return FreeOnClose_; }
  void SetFreeOnClose(bool V) { FreeOnClose_ = V; }
  TAdvPanelStyler* GetStyler() const { return Styler_; }
  // Links the panel to a styler without owning it, since many panels can name the same one.
  void SetStyler(TAdvPanelStyler* V);
  // Also record the expanded extent (height for a top caption, width for a left one).
  void SetHeight(int V);
  void SetWidth(int V);
  Integer GetFullHeight() const { return FullHeight_; }
  // Sets the remembered extent without resizing the panel. While the panel is collapsed, this
  // changes the size it will expand to.
  void SetFullHeight(Integer V) { FullHeight_ = V; }
  std::string GetVersion() const;
  // Ignores its argument, so the version can be listed and assigned like other properties while
  // GetVersion keeps its own answer.
  void SetVersion(const std::string&) {}

  // The anchor under a client point (empty when none) and its rectangle.
  std::string AnchorAt(int X, int Y, TRect& HoverRect);
  // Sizes the panel to its text when auto size is on.
  void UpdateAutoSize();
  // Rebuilds the caption shading bitmap.
  virtual void DrawCaptionShade();
  // Called after every Collaps assignment (a group re-arranges).
  virtual void CollapsChanged() {}
  // Caption button areas in client coordinates (empty rectangle when the button is absent).
  TRect CloseButtonRect() const;
  TRect MinMaxButtonRect() const;
  bool IsHoverClose() const { return HoverClose_; }
  bool IsHoverMinMax() const { return HoverMinMax_; }
  Integer GetBodyHoverIndex() const { return BodyHover_; }
  // The bitmap belongs to the panel. Fetch it again after DrawCaptionShade has run instead of
  // keeping the pointer.
  TBitmap* GetCaptionShadeBitmap() const { return ShadeBitmap_.get(); }

  TNotifyEvent OnCaptionClick;
  TNotifyEvent OnCaptionDBlClick;
  TNotifyEvent OnClose;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnMaximize;
  TNotifyEvent OnEndCollapsExpand;
  TNotifyEvent OnEndMoveSize;
  // The anchor and paint events are std::function objects, and calling an empty one throws
  // std::bad_function_call. Test the event before each call, because a form may leave it
  // unassigned.
  TAnchorEvent OnAnchorClick;
  TAnchorEvent OnAnchorEnter;
  TAnchorEvent OnAnchorExit;
  // The string is passed by non-const reference, unlike in the other anchor events, so a handler
  // can replace the anchor with the text to show as the hint.
  TAnchorHintEvent OnAnchorHint;
  TPaintEvent OnPaint;

 protected:
  void Paint() override;
  // Press, move and release arrive as separate calls, so whatever one of them has to tell the next
  // must be kept in fields, not in locals.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  // Virtual while PaintCaption is private: a descendant can replace the background of the caption
  // band without taking over the painting of the text and buttons.
  virtual void DrawCaptionBackground(TCanvas* ACanvas, TRect Band);
  // Tells a parent panel group to re-arrange.
  void NotifyGroup();
  // Window creation is the point at which a panel newly dropped on a group while designing can be
  // placed, through the group's PlaceNewPanel.
  void CreateWnd() override;

 private:
  friend class TAutoSize;
  // ApplySettings is a friend so that it can reach private members when it copies a look. The word
  // class in the parameter list introduces TAdvPanelSettings, which has not been declared yet at
  // this point; without it the line would not compile.
  friend void ApplySettings(TCustomAdvPanel* Panel, class TAdvPanelSettings* Settings);
  int ButtonSize(bool ForMove) const;
  bool Themed() const;
  TRect CaptionArea() const;
  void PaintCaption(TCanvas* C);
  void PaintStatusBar(TCanvas* C);
  void PaintSizeGrip(TCanvas* C);
  int MeasureHeight(TCanvas* C, const std::string& Html, TRect R);
  void EnterAnchor(const std::string& Anchor);
  void InvalidateHover(TRect R);
  void CaptionPositionChanged();
  void MouseLeaveHandling();

  std::unique_ptr<TPanelCaption> Caption_;
  std::unique_ptr<TPanelStatusBar> StatusBar_;
  std::unique_ptr<TPanelPosition> Position_;
  std::unique_ptr<TAutoSize> AutoSize_;
  std::unique_ptr<TAdvImage> Background_;
  std::unique_ptr<THTMLPictureCache> Cache_;
  // Result of the last DrawCaptionShade, kept so that it can be reused between paints. It goes
  // stale when the shading settings or the caption size change, and has to be rebuilt then.
  std::unique_ptr<TBitmap> ShadeBitmap_;
  TBackGroundPosition BackgroundPosition_ = bpTopLeft;
  TColor ColorTo_ = clNone;
  TColor ColorMirror_ = clNone;
  TColor ColorMirrorTo_ = clNone;
  TGradientDirection GradientDirection_ = gdVertical;
  TColor BorderColor_ = clBlack;
  bool BorderShadow_ = false;
  TColor URLColor_ = clBlue;
  bool Hover_ = false;
  TColor HoverColor_ = clNone;
  TColor HoverFontColor_ = clNone;
  TColor ShadowColor_ = clGray;
  Integer ShadowOffset_ = 2;
  bool Ellipsis_ = false;
  Integer LineSpacing_ = 0;
  Integer Indent_ = 0;
  Integer TopIndent_ = 0;
  TTextVAlignment TextVAlign_ = tvaTop;
  // Not owned, like PictureContainer_ and Styler_ below. Each starts as null and may become null
  // again, so test before use.
  TCustomImageList* Images_ = nullptr;
  TPictureContainer* PictureContainer_ = nullptr;
  bool AnchorHint_ = false;
  bool Buffered_ = true;
  bool Collaps_ = false;
  TColor CollapsColor_ = clGray;
  Integer CollapsDelay_ = 20;
  Integer CollapsSteps_ = 0;
  bool AutoHideChildren_ = true;
  bool CanMove_ = false;
  bool CanSize_ = false;
  bool ShowMoveCursor_ = false;
  bool FreeOnClose_ = false;
  TAdvPanelStyler* Styler_ = nullptr;

  // One field serves both caption positions: it holds a height with cpTop and a width with cpLeft.
  // A panel with a top caption set to a height of 120 keeps 120 here while collapsed. It is 0
  // until an extent has been recorded.
  Integer FullHeight_ = 0;
  TColor SavedColor_ = clBtnFace;
  // The hover indexes start at -1, outside any zero-based index, so a new panel has no anchor
  // under the mouse.
  Integer BodyHover_ = -1;
  Integer CaptionHover_ = -1;
  Integer PrevBodyHover_ = -1;
  std::string LastAnchor_;
  TRect BodyHoverRect_;
  TRect CaptionHoverRect_;
  bool HoverClose_ = false;
  bool HoverMinMax_ = false;
  bool MoveFlag_ = false;
  bool Animating_ = false;
  TPoint StoredOrigin_;
  TSize StoredSize_;
  TCursor StoredCursor_ = crDefault;
  // No control has a size of -1, so the first comparison with the real size always finds a
  // difference.
  int LastWidth_ = -1;
  int LastHeight_ = -1;
};

// Adds nothing but its class name; the behaviour is in the base class. TAdvPanelGroup derives from
// it, so a cast to TAdvPanel also succeeds for a group.
class TAdvPanel : public TCustomAdvPanel {
 public:
  explicit TAdvPanel(TComponent* AOwner) : TCustomAdvPanel(AOwner) {}
  std::string ClassName() const override { return "TAdvPanel"; }
};

// The group is defined before TAdvPanelSettings, so up to that definition the type can only be
// used through pointers.
class TAdvPanelSettings;
class TScrollBar;
enum TGroupStyle { gsVertical, gsHorizontal };

// A panel that stacks the panels placed on it in columns (or one row) and scrolls them when
// they do not fit. It holds references only: the panels belong to their form.
class TAdvPanelGroup : public TAdvPanel {
 public:
  explicit TAdvPanelGroup(TComponent* AOwner);
  // Defined outside the class because DefaultPanel_ is a unique_ptr to a type that is still
  // incomplete here; deleting it needs the full definition.
  ~TAdvPanelGroup() override;
  std::string ClassName() const override { return "TAdvPanelGroup"; }

  void Loaded() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WndProc(TMessage& Message) override;
  // Runs when the group's own Collaps is assigned. A child that collapses reports through
  // PanelChanged instead.
  void CollapsChanged() override;

  TGroupStyle GetGroupStyle() const { return GroupStyle_; }
  void SetGroupStyle(TGroupStyle V);
  Integer GetColumns() const { return Columns_; }
  // Values below 1 are ignored.
  void SetColumns(Integer V);
  Integer GetHorzPadding() const { return HorzPadding_; }
  void SetHorzPadding(Integer V);
  Integer GetVertPadding() const { return VertPadding_; }
  void SetVertPadding(Integer V);
  bool GetScrollSmooth() const { return ScrollSmooth_; }
  void SetScrollSmooth(bool V) { ScrollSmooth_ = V; }
  TAdvPanelSettings* GetDefaultPanel() const { return DefaultPanel_.get(); }
  void SetDefaultPanel(TAdvPanelSettings* V);
  TScrollBar* GetScrollBar() const { return ScrollBar_; }

  void ArrangePanels();
  void UpdateScrollBar();
  // The list := the child controls that are panels.
  void RebuildPanelList();
  // A counter rather than a flag, so that calls can nest: two BeginUpdate calls and one EndUpdate
  // leave it at 1, and the update is still open. Pair the calls on every path, early returns and
  // exceptions included.
  void BeginUpdate() { ++UpdateCount_; }
  void EndUpdate();
  // What a child panel calls when its size or state changed.
  void PanelChanged();
  // Where a panel whose window is created inside the group while designing is placed.
  void PlaceNewPanel(TCustomAdvPanel* Panel);

 protected:
  // One wheel notch is 120 in WheelDelta on Windows, with a positive value for turning away from
  // the user. Returning true marks the message as handled, so it is not offered to a parent.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  // Returns a fresh vector, so a loop over it is not disturbed when the child list is rebuilt or
  // reordered meanwhile.
  std::vector<TCustomAdvPanel*> ChildPanels() const;
  // Heights of the rows that hold a visible panel, in child order.
  std::vector<int> RowHeights() const;
  void ArrangeVertical();
  void ArrangeHorizontal();
  void ScrollChanged(TObject* Sender);
  void RepaintPanels(const std::vector<TCustomAdvPanel*>& Panels);

  TGroupStyle GroupStyle_ = gsVertical;
  Integer Columns_ = 1;
  Integer HorzPadding_ = 8;
  Integer VertPadding_ = 8;
  bool ScrollSmooth_ = false;
  std::unique_ptr<TAdvPanelSettings> DefaultPanel_;
  TScrollBar* ScrollBar_ = nullptr;
  // References only, never deleted from here. An entry for a panel that has left the group or been
  // destroyed is stale until the list is rebuilt, so rebuild it before use after such a change.
  std::vector<TCustomAdvPanel*> Panels_;
  int GroupWidth_ = -1, GroupHeight_ = -1;
  // Moving a child makes it report a size change, which leads back to the group. This flag lets
  // such a nested call be recognised, so that one arrangement does not start another without end.
  bool Arranging_ = false;
  Integer UpdateCount_ = 0;
};

// ---- Settings and styler ----

class TAdvPanelSettings : public TPersistent {
 public:
  // SetFont, SetCaption and SetStatusBar dereference their objects without a test, so all three
  // have to be created here.
  TAdvPanelSettings();
  ~TAdvPanelSettings() override;
  std::string ClassName() const override { return "TAdvPanelSettings"; }
  // Copies every setting of another settings object, property by property (one OnChange).
  void Assign(TPersistent* Source) override;
  // Open a batch before setting several properties: three setters inside one BeginUpdate and
  // EndUpdate pair are then reported once instead of three times. The count allows nesting, and a
  // missing EndUpdate keeps changes held back.
  void BeginUpdate() { ++UpdateCount_; }
  void EndUpdate();
  void Changed();

  // Setters that report a change.
  bool GetAnchorHint() const { return AnchorHint_; }
  // These inline setters do not compare old and new values, so assigning the same value again
  // still calls Changed and can refresh the linked panels. Use a batch when setting many.
  void SetAnchorHint(bool V) { AnchorHint_ = V; Changed(); }
  bool GetAutoHideChildren() const { return AutoHideChildren_; }
  void SetAutoHideChildren(bool V) { AutoHideChildren_ = V; Changed(); }
  TBevelCut GetBevelInner() const { return BevelInner_; }
  void SetBevelInner(TBevelCut V) { BevelInner_ = V; Changed(); }
  TBevelCut GetBevelOuter() const { return BevelOuter_; }
  void SetBevelOuter(TBevelCut V) { BevelOuter_ = V; Changed(); }
  Integer GetBevelWidth() const { return BevelWidth_; }
  void SetBevelWidth(Integer V) { BevelWidth_ = V; Changed(); }
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V) { BorderColor_ = V; Changed(); }
  bool GetBorderShadow() const { return BorderShadow_; }
  void SetBorderShadow(bool V) { BorderShadow_ = V; Changed(); }
  TBorderStyle GetBorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle V) { BorderStyle_ = V; Changed(); }
  Integer GetBorderWidth() const { return BorderWidth_; }
  void SetBorderWidth(Integer V) { BorderWidth_ = V; Changed(); }
  bool GetCanMove() const { return CanMove_; }
  void SetCanMove(bool V) { CanMove_ = V; Changed(); }
  bool GetCanSize() const { return CanSize_; }
  void SetCanSize(bool V) { CanSize_ = V; Changed(); }
  bool GetCollaps() const { return Collaps_; }
  // Reports a change like its neighbours, yet ApplySettings does not copy Collaps, so panels
  // receive the look again and keep their own collapsed state. The same holds for SetText.
  void SetCollaps(bool V) { Collaps_ = V; Changed(); }
  TColor GetCollapsColor() const { return CollapsColor_; }
  void SetCollapsColor(TColor V) { CollapsColor_ = V; Changed(); }
  Integer GetCollapsDelay() const { return CollapsDelay_; }
  void SetCollapsDelay(Integer V) { CollapsDelay_ = V; Changed(); }
  Integer GetCollapsSteps() const { return CollapsSteps_; }
  void SetCollapsSteps(Integer V) { CollapsSteps_ = V; Changed(); }
  TCursor GetCursor() const { return Cursor_; }
  void SetCursor(TCursor V) { Cursor_ = V; Changed(); }
  bool GetHover() const { return Hover_; }
  void SetHover(bool V) { Hover_ = V; Changed(); }
  TColor GetHoverColor() const { return HoverColor_; }
  void SetHoverColor(TColor V) { HoverColor_ = V; Changed(); }
  TColor GetHoverFontColor() const { return HoverFontColor_; }
  void SetHoverFontColor(TColor V) { HoverFontColor_ = V; Changed(); }
  Integer GetIndent() const { return Indent_; }
  void SetIndent(Integer V) { Indent_ = V; Changed(); }
  const std::string& GetText() const { return Text_; }
  void SetText(const std::string& V) { Text_ = V; Changed(); }
  TTextVAlignment GetTextVAlign() const { return TextVAlign_; }
  void SetTextVAlign(TTextVAlignment V) { TextVAlign_ = V; Changed(); }
  Integer GetTopIndent() const { return TopIndent_; }
  void SetTopIndent(Integer V) { TopIndent_ = V; Changed(); }
  TColor GetURLColor() const { return URLColor_; }
  void SetURLColor(TColor V) { URLColor_ = V; Changed(); }
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TColor GetColorMirror() const { return ColorMirror_; }
  void SetColorMirror(TColor V);
  TColor GetColorMirrorTo() const { return ColorMirrorTo_; }
  void SetColorMirrorTo(TColor V);
  TFont* GetFont() const { return Font_.get(); }
  // Copies V and then reports the change. Editing the object returned by GetFont does not pass
  // through this call to Changed.
  void SetFont(TFont* V) { Font_->Assign(V); Changed(); }
  TPanelCaption* GetCaption() const { return Caption_.get(); }
  void SetCaption(TPanelCaption* V) { Caption_->Assign(V); Changed(); }
  TPanelStatusBar* GetStatusBar() const { return StatusBar_.get(); }
  void SetStatusBar(TPanelStatusBar* V) { StatusBar_->Assign(V); Changed(); }

  // Plain fields without notification.
  TColor Color = clBtnFace;
  // Writing any of the fields in this block tells nobody. Call Changed afterwards, or write them
  // before a setter that does, if linked panels should pick up the new values.
  bool FixedTop = false, FixedLeft = false, FixedHeight = false, FixedWidth = false;
  Integer Height = 120;
  std::string Hint;
  TColor ShadowColor = clBlack;
  Integer ShadowOffset = 0;
  bool ShowHint = false;
  bool ShowMoveCursor = false;
  Integer Width = 0;

  // The styler's SettingsChanged has the signature of this event. There is room for one handler,
  // so assigning another on a styler's settings would cut its panels off from later changes.
  TNotifyEvent OnChange;

 private:
  // Several defaults differ from those of a new panel: AutoHideChildren is false here and true
  // there, CollapsDelay 0 against 20, ShadowOffset 0 against 2. Applying untouched settings is
  // therefore not neutral and can change how a panel looks and behaves.
  bool AnchorHint_ = false, AutoHideChildren_ = false;
  TBevelCut BevelInner_ = bvNone, BevelOuter_ = bvNone;
  Integer BevelWidth_ = 1;
  TColor BorderColor_ = clBlack;
  bool BorderShadow_ = false;
  TBorderStyle BorderStyle_ = bsSingle;
  Integer BorderWidth_ = 0;
  bool CanMove_ = false, CanSize_ = false, Collaps_ = false;
  TColor CollapsColor_ = clBtnFace;
  Integer CollapsDelay_ = 0, CollapsSteps_ = 0;
  TCursor Cursor_ = crDefault;
  bool Hover_ = false;
  TColor HoverColor_ = clNone, HoverFontColor_ = clNone;
  Integer Indent_ = 0;
  std::string Text_;
  TTextVAlignment TextVAlign_ = tvaTop;
  Integer TopIndent_ = 0;
  TColor URLColor_ = clBlue;
  TColor ColorTo_ = clNone, ColorMirror_ = clNone, ColorMirrorTo_ = clNone;
  std::unique_ptr<TFont> Font_;
  std::unique_ptr<TPanelCaption> Caption_;
  std::unique_ptr<TPanelStatusBar> StatusBar_;
  Integer UpdateCount_ = 0;
};

// Copies a look into a panel (not its caption text, visibility or position, nor the settings'
// Collaps, Height, Width, Hint, Text or Position).
void ApplySettings(TCustomAdvPanel* Panel, TAdvPanelSettings* Settings);

// A hidden window that reports theme changes.
class TThemeNotifierWindow : public TWinControl {
 public:
  // Starts hidden because the window exists to receive messages, not to be seen.
  explicit TThemeNotifierWindow(TComponent* AOwner) : TWinControl(AOwner) { SetVisible(false); }
  ~TThemeNotifierWindow() override {
    // Takes the window out of its parent's child list, which would otherwise keep a pointer to a
    // destroyed control. The test covers a window that never had a parent.
    if (Parent_) Parent_->RemoveControl(this);
  }
  std::string ClassName() const override { return "TThemeNotifierWindow"; }
  // Windows announces theme changes by a message to windows. The styler is a plain component
  // without a window, so it needs this one to hear of them.
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};


// Joins a non-visual component with the appearance interface, so code that knows only
// IAppearanceStyle can restyle it together with other controls. Whatever route a change takes, it
// ends in the owned settings, and their change event is what leads on to the panels.
class TAdvPanelStyler : public TComponent, public IAppearanceStyle {
 public:
  explicit TAdvPanelStyler(TComponent* AOwner);
  // Panels keep raw pointers to the styler, so they have to hear of its removal through
  // Notification before they use the link again.
  ~TAdvPanelStyler() override;
  std::string ClassName() const override { return "TAdvPanelStyler"; }
  void Loaded() override;

  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  // Only stores the flag; turning it on does not by itself adapt the style to the current theme.
  void SetAutoThemeAdapt(bool V) { AutoThemeAdapt_ = V; }
  TAdvPanelSettings* GetSettings() const { return Settings_.get(); }
  // Copies the given settings into the owned ones (the styler never takes the object).
  void SetSettings(TAdvPanelSettings* V);
  const std::string& GetComments() const { return Comments_; }
  // Free text kept with the component. It does not touch the settings, so no panel is refreshed.
  void SetComments(const std::string& V) { Comments_ = V; }
  TAdvPanelStyle GetStyle() const { return Style_; }
  // Fills the settings from a preset (psCustom changes nothing); one change reaches the panels.
  void SetStyle(TAdvPanelStyle V);
  // Takes the appearance enum of the shared interface, while SetStyle takes the panel's own. They
  // are separate types, so values need an explicit mapping and not a cast.
  void ApplyStyle(TAppearanceStyle AStyle) override;
  // Has the signature of TNotifyEvent, so it can serve as the notifier window's OnThemeChange
  // handler.
  void ThemeChanged(TObject* Sender);

 private:
  void SettingsChanged(TObject* Sender);
  bool AutoThemeAdapt_ = false;
  std::unique_ptr<TAdvPanelSettings> Settings_;
  std::string Comments_;
  TAdvPanelStyle Style_ = psXP;
  // Null until a notifier window has been created, so test it before use.
  TThemeNotifierWindow* Notifier_ = nullptr;
};
