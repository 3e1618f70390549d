// Small classes the string grid builds on: integer lists that announce their changes, the sort
// column list, the owning list of in-cell controls, a picture file reference, the arrows shown
// while a column or row is moved, the floating header caption of a column drag and a styled
// speed button with its action link.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvToolBtn.h"
#include "platform/core/Classes.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"

using TIntListChangeEvent = std::function<void(TObject* Sender, Integer Col, Integer Row)>;

// A list of 32-bit integers for one cell; changes through SetItem, Add and Delete announce
// themselves. Indexes out of range raise EListError.
class TIntList : public TList {
 public:
  TIntList(Integer Col, Integer Row) : Col_(Col), Row_(Row) {}
  std::string ClassName() const override { return "TIntList"; }
  Integer GetItem(Integer Index) const;
  void SetItem(Integer Index, Integer Value);
  Integer Add(Integer Value);
  void Delete(Integer Index);
  // Without notification.
  void Insert(Integer Index, Integer Value);
  // Deletes the first entry equal to Value; nothing when absent.
  void Remove(Integer Value);
  bool Has(Integer Value) const;
  std::string GetCommaText() const;
  // Clears without notification, then adds every item (one notification each); a non-integer
  // item raises EConvertError after the items before it were added.
  void SetCommaText(const std::string& Value);
  Integer GetCol() const { return Col_; }
  Integer GetRow() const { return Row_; }
  TIntListChangeEvent OnChange;

 protected:
  void Changed();

 private:
  Integer Col_, Row_;
};

// Sort columns in priority order; bit 31 of an entry marks a descending column.
class TSortIndexList : public TIntList {
 public:
  TSortIndexList() : TIntList(0, 0) {}
  std::string ClassName() const override { return "TSortIndexList"; }
  void AddSortColumn(Integer ACol, bool Ascending);
  Integer IndexOfColumn(Integer ACol) const;
  Integer GetSortColumn(Integer Index) const;
  bool GetSortAscending(Integer Index) const;
  void ToggleSortDirection(Integer ACol);
};

// A control placed over a cell.
class TControlItem : public TObject {
 public:
  TControlItem(Integer AX, Integer AY, TControl* AControl) : X(AX), Y(AY), Control(AControl) {}
  std::string ClassName() const override { return "TControlItem"; }
  Integer X, Y;
  TControl* Control;  // not owned
};

// Owns its entries: deleting one frees it, destroying the list frees them all.
class TControlList : public TList {
 public:
  ~TControlList() override;
  std::string ClassName() const override { return "TControlList"; }
  Integer Add(TControlItem* Item) { return TList::Add(Item); }
  TControlItem* GetItem(Integer Index) const { return static_cast<TControlItem*>(Get(Index)); }
  void Delete(Integer Index);
};

// A picture file shown in a cell: only the name and size are held; the file is read at each
// paint.
class TFilePicture : public TPersistent {
 public:
  std::string ClassName() const override { return "TFilePicture"; }
  const std::string& GetFilename() const { return Filename_; }
  // Reads the picture's size; the picture errors pass on for a missing or unreadable file.
  void SetFilename(const std::string& Value);
  Integer GetWidth() const { return Width_; }
  void SetWidth(Integer V) { Width_ = V; }
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer V) { Height_ = V; }
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* Canvas, const TRect& R);

 private:
  std::string Filename_;
  Integer Width_ = 0, Height_ = 0;
};

// A lime arrow (0 up, 1 down, 2 right, 3 left) shaped by a window region.
class TArrowWindow : public TPanel {
 public:
  TArrowWindow(TWinControl* AOwner, Integer Direction);
  std::string ClassName() const override { return "TArrowWindow"; }
  Integer GetDirection() const { return Direction_; }
  // The shape of a direction in its 11 by 11 box.
  static std::vector<TPoint> ArrowPoints(Integer Direction);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;

 private:
  Integer Direction_;
};

// The header caption that floats under the mouse while a column is dragged out.
class TPopupButton : public TCustomControl {
 public:
  explicit TPopupButton(TComponent* AOwner);
  std::string ClassName() const override { return "TPopupButton"; }
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TColor GetGradFrom() const { return GradFrom_; }
  void SetGradFrom(TColor V);
  TColor GetGradTo() const { return GradTo_; }
  void SetGradTo(TColor V);
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The painting, also usable on any canvas (tests, previews).
  void PaintTo(TCanvas* C, const TRect& R);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;

 private:
  bool Flat_ = false;
  TColor GradFrom_ = clNone, GradTo_ = clNone;
  TCustomImageList* Images_ = nullptr;
};

// Bands of DrawGradient with a solid brush (no clNone shortcut), then an outline in Frame when
// it is set.
void DrawButtonGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor Frame, Integer Steps, TRect R,
                        bool Horizontal);

// The grid's button has the tool button's push and check styles (one type, so that a unit can use
// both buttons).
using TAdvGridButtonStyle = TAdvToolButtonStyle;

// 0 without visual styles, else 1 "NormalColor", 2 "HomeStead", 3 "Metallic", 0 any other name.
Integer GetXPColorScheme();
Integer XPColorSchemeOfName(const std::string& ColorName);

class TAdvGridButton : public TGraphicControl {
 public:
  explicit TAdvGridButton(TComponent* AOwner);
  ~TAdvGridButton() override;
  std::string ClassName() const override { return "TAdvGridButton"; }

  bool GetAllowAllUp() const { return AllowAllUp_; }
  void SetAllowAllUp(bool V);
  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  void SetAutoThemeAdapt(bool V);
  bool GetAutoXPStyle() const { return AutoXPStyle_; }
  void SetAutoXPStyle(bool V) { AutoXPStyle_ = V; }
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  TColor GetBorderDownColor() const { return BorderDownColor_; }
  void SetBorderDownColor(TColor V) { BorderDownColor_ = V; }
  TColor GetBorderHotColor() const { return BorderHotColor_; }
  void SetBorderHotColor(TColor V) { BorderHotColor_ = V; }
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TColor GetColorHot() const { return ColorHot_; }
  void SetColorHot(TColor V) { ColorHot_ = V; }
  TColor GetColorHotTo() const { return ColorHotTo_; }
  void SetColorHotTo(TColor V) { ColorHotTo_ = V; }
  TColor GetColorDown() const { return ColorDown_; }
  void SetColorDown(TColor V) { ColorDown_ = V; }
  TColor GetColorDownTo() const { return ColorDownTo_; }
  void SetColorDownTo(TColor V) { ColorDownTo_ = V; }
  TColor GetColorChecked() const { return ColorChecked_; }
  void SetColorChecked(TColor V);
  TColor GetColorCheckedTo() const { return ColorCheckedTo_; }
  void SetColorCheckedTo(TColor V);
  bool GetDown() const { return Down_; }
  void SetDown(bool V);
  bool GetDropDownButton() const { return DropDownButton_; }
  void SetDropDownButton(bool V);
  TPopupMenu* GetDropDownMenu() const { return DropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* V);
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TBitmap* GetGlyph() { return Glyph_.get(); }
  void SetGlyph(TBitmap* V);
  TBitmap* GetGlyphHot() { return GlyphHot_.get(); }
  void SetGlyphHot(TBitmap* V) { GlyphHot_->Assign(V); }
  TBitmap* GetGlyphDown() { return GlyphDown_.get(); }
  void SetGlyphDown(TBitmap* V) { GlyphDown_->Assign(V); }
  TBitmap* GetGlyphDisabled() { return GlyphDisabled_.get(); }
  void SetGlyphDisabled(TBitmap* V) { GlyphDisabled_->Assign(V); }
  TBitmap* GetShadow() { return Shadow_.get(); }
  Integer GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(Integer V);
  TButtonLayout GetLayout() const { return Layout_; }
  void SetLayout(TButtonLayout V);
  Integer GetMargin() const { return Margin_; }
  void SetMargin(Integer V);
  bool GetRounded() const { return Rounded_; }
  void SetRounded(bool V);
  bool GetShaded() const { return Shaded_; }
  void SetShaded(bool V);
  bool GetShowCaption() const { return ShowCaption_; }
  void SetShowCaption(bool V);
  Integer GetSpacing() const { return Spacing_; }
  void SetSpacing(Integer V);
  TAdvGridButtonStyle GetStyle() const { return Style_; }
  void SetStyle(TAdvGridButtonStyle V);
  TButtonState GetState() const { return State_; }
  bool GetHot() const { return Hot_; }
  // Where the last paint put the glyph and the caption (client coordinates).
  TPoint GetGlyphPos() const { return GlyphPos_; }
  TRect GetCaptionRect() const { return CaptionRect_; }

  void SetColorScheme(Integer Scheme);
  void ThemeAdapt();
  void Click() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  // Paints onto any canvas of the button's size (the window paint uses it too).
  void PaintTo(TCanvas* C);

  TNotifyEvent OnDropDown;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  TControlActionLink* CreateActionLink() override;

 private:
  void UpdateExclusive();
  void UpdateTracking();
  void BuildShadow();
  bool Designing() const { return InState(csDesigning); }

  bool AllowAllUp_ = false, AutoThemeAdapt_ = false, AutoXPStyle_ = false;
  TColor BorderColor_ = clNone, BorderDownColor_ = clNone, BorderHotColor_ = clNone;
  TColor ColorTo_ = clNone, ColorHot_ = 0x00CAC7C7, ColorHotTo_ = clNone, ColorDown_ = 0x00D8D3D2,
         ColorDownTo_ = clNone, ColorChecked_ = clGray, ColorCheckedTo_ = clNone;
  bool Down_ = false, DropDownButton_ = false, Flat_ = true;
  TPopupMenu* DropDownMenu_ = nullptr;
  std::unique_ptr<TBitmap> Glyph_, GlyphHot_, GlyphDown_, GlyphDisabled_, Shadow_;
  Integer GroupIndex_ = 0;
  TButtonLayout Layout_ = blGlyphLeft;
  Integer Margin_ = -1, Spacing_ = 4;
  bool Rounded_ = false, Shaded_ = true, ShowCaption_ = true;
  TAdvGridButtonStyle Style_ = tasButton;
  TButtonState State_ = bsUp;
  bool Hot_ = false, Dragging_ = false;
  TPoint GlyphPos_{};
  TRect CaptionRect_{};
};

class TAdvGridButtonActionLink : public TButtonActionLink<TAdvGridButton> {
 public:
  using TButtonActionLink::TButtonActionLink;
  std::string ClassName() const override { return "TAdvGridButtonActionLink"; }
};
