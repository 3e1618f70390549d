// The advanced string grid: its settings objects, what it creates and owns, its published
// properties with their defaults, the per-cell hooks through which it asks its events about a
// cell, the table of virtual operations its later layers fill in, column width persistence,
// dimensions, selection and the cell property API.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/AdvHintInfo.h"
#include "controls/AdvStyleIF.h"
#include "grid/BaseGrid.h"
#include "grid/ASGEdit.h"
#include "grid/AsgDD.h"
#include "grid/asgcombo.h"
#include "grid/asgspin.h"
#include "htmltext/PictureContainer.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Forms.h"
#include "platform/framework/RichEdit.h"
#include "platform/graphics/ImgList.h"

class TAdvStringGrid;
class TArrowWindow;
class TPopupButton;
class TAdvStringGridCheck;
class TEditLink;
class TGridDatePicker;
class TAdvRichEdit;
class TGridUniEdit;
class TGridUniCombo;
class TGridUniEditBtn;
class TGridUniMemo;
class TGridTransEdit;
class TControlEdit;
class TControlCombo;
class THintWindow;

class EAdvGridError : public Exception {
  using Exception::Exception;
};

// A stored property: GetName()/SetName(V) over a field with its default.
#define ADVGRID_PROP(Type, Name, Default)      \
 public:                                       \
  Type Get##Name() const { return Name##_; }   \
  void Set##Name(Type V) { Name##_ = V; }      \
                                               \
 private:                                      \
  Type Name##_ = Default;

enum TGridLook { glStandard, glSoft, glClassic, glOrvane, glXP, glListView };
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
enum TScrollType { ssNormal, ssFlat, ssEncarta };
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
enum TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TSet<TCellBorder>;
enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TWheelAction { waMoveSelection, waScroll };
enum TAdvanceDirection { adLeftRight, adTopBottom };
enum TInsertPosition { pInsertBefore, pInsertAfter };
enum THomeEndAction { heFirstLastColumn, heFirstLastRow };
using TColumnSizeLocation = TSettingsLocation;
enum TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
enum TPrintBorders { pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical,
                     pbAroundHorizontal, pbCustom };
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TSortStyle { ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU,
                  ssShortDateUS, ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML,
                  ssImages, ssCheckBox, ssUnicode, ssDateTime, ssTime, ssAlphaNumeric, ssAlphaNumericNoCase };
// The grid's control look (its own name: the framework's TControlStyle is a set of flags).
enum TGridControlStyle { csClassic, csFlat, csWinXP, csBorland, csOrvane, csGlyph, csTheme };
enum TBackgroundDisplay { bdTile, bdFixed, bdCenter, bdGradientHorz, bdGradientVert };

// ---------------------------------------------------------------------------------------------
// Settings objects

class TMouseActions : public TPersistent {
 public:
  explicit TMouseActions(TAdvStringGrid* AGrid) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TMouseActions"; }
  void Assign(TPersistent* Source) override;
  bool GetHotmailRowSelect() const { return HotmailRowSelect_; }
  void SetHotmailRowSelect(bool V);
  bool GetDisjunctRowSelect() const { return DisjunctRowSelect_; }
  void SetDisjunctRowSelect(bool V);
  bool GetDisjunctColSelect() const { return DisjunctColSelect_; }
  void SetDisjunctColSelect(bool V);
  bool GetDisjunctCellSelect() const { return DisjunctCellSelect_; }
  void SetDisjunctCellSelect(bool V);
  ADVGRID_PROP(bool, ColSelect, false)
  ADVGRID_PROP(bool, RowSelect, false)
  ADVGRID_PROP(bool, AllSelect, false)
  ADVGRID_PROP(bool, DirectEdit, false)
  ADVGRID_PROP(bool, DirectComboDrop, false)
  ADVGRID_PROP(bool, DirectDateDrop, false)
  ADVGRID_PROP(bool, AllColumnSize, false)
  ADVGRID_PROP(bool, AllRowSize, false)
  ADVGRID_PROP(bool, CaretPositioning, false)
  ADVGRID_PROP(bool, SizeFixedCol, false)
  ADVGRID_PROP(bool, SizeFixedRow, false)
  ADVGRID_PROP(TGridFixedCellEdit, FixedRowsEdit, fceNone)
  ADVGRID_PROP(TGridFixedCellEdit, FixedColsEdit, fceNone)
  ADVGRID_PROP(bool, RangeSelectAndEdit, false)
  ADVGRID_PROP(bool, NoAutoRangeScroll, false)
  ADVGRID_PROP(bool, PreciseCheckBoxCheck, false)
  ADVGRID_PROP(bool, CheckAllCheck, false)
  ADVGRID_PROP(bool, NodeAllExpandContract, false)
  ADVGRID_PROP(bool, MoveRowOnNodeClick, false)
  ADVGRID_PROP(bool, RowSelectPersistent, false)
  ADVGRID_PROP(bool, SelectOnRightClick, false)
  ADVGRID_PROP(bool, NoScrollOnPartialRow, false)
  ADVGRID_PROP(Integer, WheelIncrement, 0)
  ADVGRID_PROP(TWheelAction, WheelAction, waMoveSelection)
  ADVGRID_PROP(bool, AutoSizeColOnDblClick, true)

 private:
  bool Designing() const;
  TAdvStringGrid* Grid_;
  bool HotmailRowSelect_ = false;
  bool DisjunctRowSelect_ = false;
  bool DisjunctColSelect_ = false;
  bool DisjunctCellSelect_ = false;
};

class TNavigation : public TPersistent {
 public:
  std::string ClassName() const override { return "TNavigation"; }
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(bool, AllowInsertRow, false)
  ADVGRID_PROP(bool, AllowDeleteRow, false)
  ADVGRID_PROP(bool, AdvanceOnEnter, false)
  ADVGRID_PROP(bool, AdvanceInsert, false)
  ADVGRID_PROP(bool, AutoGotoWhenSorted, false)
  ADVGRID_PROP(bool, AutoGotoIncremental, false)
  ADVGRID_PROP(bool, AutoComboDropSize, false)
  ADVGRID_PROP(bool, AllowClipboardShortCuts, false)
  ADVGRID_PROP(bool, AllowRTFClipboard, false)
  ADVGRID_PROP(bool, AllowSmartClipboard, false)
  ADVGRID_PROP(bool, AllowClipboardAlways, false)
  ADVGRID_PROP(bool, AllowClipboardColGrow, true)
  ADVGRID_PROP(bool, AllowClipboardRowGrow, true)
  ADVGRID_PROP(bool, CopyHTMLTagsToClipboard, true)
  ADVGRID_PROP(TAdvanceDirection, AdvanceDirection, adLeftRight)
  ADVGRID_PROP(bool, AdvanceAuto, false)
  ADVGRID_PROP(bool, CursorWalkEditor, false)
  ADVGRID_PROP(bool, MoveRowOnSort, false)
  ADVGRID_PROP(bool, ImproveMaskSel, false)
  ADVGRID_PROP(bool, AlwaysEdit, false)
  ADVGRID_PROP(TInsertPosition, InsertPosition, pInsertBefore)
  ADVGRID_PROP(bool, LineFeedOnEnter, false)
  ADVGRID_PROP(THomeEndAction, HomeEndKey, heFirstLastColumn)
  ADVGRID_PROP(bool, KeepHorizScroll, false)
  ADVGRID_PROP(bool, AllowFmtClipboard, false)
  ADVGRID_PROP(bool, TabToNextAtEnd, false)
  ADVGRID_PROP(bool, EditSelectAll, true)
  ADVGRID_PROP(TAdvanceDirection, TabAdvanceDirection, adLeftRight)
  ADVGRID_PROP(bool, SkipFixedCells, true)
  ADVGRID_PROP(bool, AllowCtrlEnter, true)
  ADVGRID_PROP(bool, AppendOnArrowDown, false)
};

class TColumnSize : public TPersistent {
 public:
  explicit TColumnSize(TAdvStringGrid* AGrid) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TColumnSize"; }
  bool GetStretch() const { return Stretch_; }
  void SetStretch(bool V);
  ADVGRID_PROP(bool, Save, false)
  ADVGRID_PROP(std::string, Key, "")
  ADVGRID_PROP(std::string, Section, "")
  ADVGRID_PROP(Integer, StretchColumn, -1)
  ADVGRID_PROP(bool, SynchWithGrid, false)
  ADVGRID_PROP(TColumnSizeLocation, Location, clRegistry)

 private:
  TAdvStringGrid* Grid_;
  bool Stretch_ = false;
};

class TSizeWhileTyping : public TPersistent {
 public:
  std::string ClassName() const override { return "TSizeWhileTyping"; }
  ADVGRID_PROP(bool, Height, false)
  ADVGRID_PROP(bool, Width, false)
};

class TGrouping : public TPersistent {
 public:
  std::string ClassName() const override { return "TGrouping"; }
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(bool, MergeHeader, false)
  ADVGRID_PROP(bool, MergeSummary, false)
  ADVGRID_PROP(TColor, HeaderColor, clNone)
  ADVGRID_PROP(TColor, SummaryColor, clNone)
  ADVGRID_PROP(TColor, HeaderColorTo, clNone)
  ADVGRID_PROP(TColor, HeaderTextColor, clNone)
  ADVGRID_PROP(bool, Summary, false)
  ADVGRID_PROP(TColor, SummaryTextColor, clNone)
  ADVGRID_PROP(TColor, SummaryColorTo, clNone)
  ADVGRID_PROP(bool, HeaderUnderline, false)
  ADVGRID_PROP(bool, SummaryLine, false)
  ADVGRID_PROP(Integer, SummaryLineWidth, 2)
  ADVGRID_PROP(Integer, HeaderLineWidth, 2)
  ADVGRID_PROP(TColor, SummaryLineColor, 0xFF0000)
  ADVGRID_PROP(TColor, HeaderLineColor, 0xFF0000)
};

// Whether dropped rich text is accepted (the drag-and-drop module's switch).
void SetRTFDropEnabled(bool Value);
bool GetRTFDropEnabled();

class TDragDropSettings : public TPersistent {
 public:
  explicit TDragDropSettings(TAdvStringGrid* AGrid) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TDragDropSettings"; }
  bool GetOleDropRTF() const { return OleDropRTF_; }
  void SetOleDropRTF(bool V);
  bool GetOleDropTarget() const { return OleDropTarget_; }
  // Registers the grid's window as a drop target once, and revokes it on false.
  void SetOleDropTarget(bool V);
  ADVGRID_PROP(bool, OleAcceptText, true)
  ADVGRID_PROP(bool, OleEntireRows, false)
  ADVGRID_PROP(bool, OleDropSource, false)
  ADVGRID_PROP(bool, OleRemoveRows, false)
  ADVGRID_PROP(bool, OleAcceptFiles, true)
  ADVGRID_PROP(bool, OleInsertRows, false)
  ADVGRID_PROP(bool, OleCopyAlways, false)
  ADVGRID_PROP(bool, OleColumnDragDrop, false)

 private:
  TAdvStringGrid* Grid_;
  bool OleDropRTF_ = false;
  bool OleDropTarget_ = false;
};

class TBalloonSettings : public TPersistent {
 public:
  std::string ClassName() const override { return "TBalloonSettings"; }
  void Assign(TPersistent* Source) override;
  bool GetEnable() const { return Enable_; }
  void SetEnable(bool V);
  ADVGRID_PROP(TColor, BackgroundColor, clNone)
  ADVGRID_PROP(TColor, TextColor, clNone)
  ADVGRID_PROP(Integer, ReshowDelay, -1)
  ADVGRID_PROP(Integer, InitialDelay, -1)
  ADVGRID_PROP(Integer, AutoHideDelay, -1)
  ADVGRID_PROP(Byte, Transparency, 0)

 public:
  TNotifyEvent OnEnableChange;

 private:
  bool Enable_ = false;
};

class TShowModified : public TPersistent {
 public:
  std::string ClassName() const override { return "TShowModified"; }
  void Assign(TPersistent* Source) override;
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  ADVGRID_PROP(bool, Enabled, false)

 public:
  TNotifyEvent OnChange;

 private:
  TColor Color_ = 0x00FFFF;
};

class TDragScrollDelays : public TPersistent {
 public:
  std::string ClassName() const override { return "TDragScrollDelays"; }
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(Integer, InitialDelay, 1000)
  ADVGRID_PROP(Integer, RepeatDelay, 250)
};

class TDragScrollMargins : public TPersistent {
 public:
  std::string ClassName() const override { return "TDragScrollMargins"; }
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(Integer, TopMargin, 50)
  ADVGRID_PROP(Integer, BottomMargin, 50)
  ADVGRID_PROP(Integer, LeftMargin, 50)
  ADVGRID_PROP(Integer, RightMargin, 50)
};

class TDragScrollOptions : public TPersistent {
 public:
  std::string ClassName() const override { return "TDragScrollOptions"; }
  void Assign(TPersistent* Source) override;
  TDragScrollDelays* GetDelays() { return &Delays_; }
  void SetDelays(TDragScrollDelays* V) { Delays_.Assign(V); }
  TDragScrollMargins* GetMargins() { return &Margins_; }
  void SetMargins(TDragScrollMargins* V) { Margins_.Assign(V); }
  ADVGRID_PROP(bool, Active, false)

 private:
  TDragScrollDelays Delays_;
  TDragScrollMargins Margins_;
};

// Every setter stores and fires OnChange only when the value differs.
#define ADVGRID_CHANGE_PROP(Type, Name, Default)   \
 public:                                           \
  Type Get##Name() const { return Name##_; }       \
  void Set##Name(Type V) {                         \
    if (Name##_ == V) return;                      \
    Name##_ = V;                                   \
    Changed();                                     \
  }                                                \
                                                   \
 private:                                          \
  Type Name##_ = Default;

class TGridProgressAppearance : public TPersistent {
 public:
  std::string ClassName() const override { return "TGridProgressAppearance"; }
  void Assign(TPersistent* Source) override;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  ADVGRID_CHANGE_PROP(TColor, UnCompleteFontColor, clWindowText)
  ADVGRID_CHANGE_PROP(TColor, CompleteColor, 0x0000FF)
  ADVGRID_CHANGE_PROP(TColor, UnCompleteColor, clNone)
  ADVGRID_CHANGE_PROP(TColor, CompleteFontColor, 0xFF0000)
  ADVGRID_CHANGE_PROP(bool, Stacked, false)
  ADVGRID_CHANGE_PROP(bool, ShowPercentage, true)
  ADVGRID_CHANGE_PROP(bool, ShowBorder, false)
  ADVGRID_CHANGE_PROP(bool, CompletionSmooth, true)
  ADVGRID_CHANGE_PROP(bool, ShowGradient, true)
  ADVGRID_CHANGE_PROP(Integer, Level2Perc, 90)
  ADVGRID_CHANGE_PROP(Integer, Level1Perc, 70)
  ADVGRID_CHANGE_PROP(Integer, Steps, 11)
  ADVGRID_CHANGE_PROP(TColor, Level3Color, 0x0000FF)
  ADVGRID_CHANGE_PROP(TColor, Level1Color, 0x00FFFF)
  ADVGRID_CHANGE_PROP(TColor, Level0Color, 0x00FF00)
  ADVGRID_CHANGE_PROP(TColor, Level3ColorTo, 0xCACAFF)
  ADVGRID_CHANGE_PROP(TColor, Level2ColorTo, 0xA8D3FF)
  ADVGRID_CHANGE_PROP(TColor, Level0ColorTo, 0xE1FFE1)
  ADVGRID_CHANGE_PROP(TColor, Level1ColorTo, 0xCAFFFF)
  ADVGRID_CHANGE_PROP(TColor, BorderColor, 0)
  ADVGRID_CHANGE_PROP(TColor, Level2Color, 0x53A9FF)
};

class THTMLSettings : public TPersistent {
 public:
  std::string ClassName() const override { return "THTMLSettings"; }
  void Assign(TPersistent* Source) override;
  std::vector<Integer>& ColWidths() { return ColWidths_; }
  ADVGRID_PROP(bool, AutoPreview, false)
  ADVGRID_PROP(bool, ConvertSpecialChars, false)
  ADVGRID_PROP(bool, NonBreakingText, false)
  ADVGRID_PROP(bool, SaveColor, true)
  ADVGRID_PROP(bool, SaveFonts, true)
  ADVGRID_PROP(std::string, FooterFile, "")
  ADVGRID_PROP(std::string, HeaderFile, "")
  ADVGRID_PROP(Integer, BorderSize, 1)
  ADVGRID_PROP(Integer, CellSpacing, 0)
  ADVGRID_PROP(Integer, CellPadding, 0)
  ADVGRID_PROP(std::string, TableStyle, "")
  ADVGRID_PROP(std::string, PrefixTag, "")
  ADVGRID_PROP(std::string, SuffixTag, "")
  ADVGRID_PROP(Integer, Width, 100)
  ADVGRID_PROP(bool, XHTML, false)

 private:
  std::vector<Integer> ColWidths_;
};

class TPrintSettings : public TPersistent {
 public:
  explicit TPrintSettings(TAdvStringGrid* AGrid);
  std::string ClassName() const override { return "TPrintSettings"; }
  // Copies from another TPrintSettings; any other source is ignored.
  void Assign(TPersistent* Source) override;
  TFont* GetFont() { return &Font_; }
  void SetFont(TFont* V) { Font_.Assign(V); }
  TFont* GetHeaderFont() { return &HeaderFont_; }
  void SetHeaderFont(TFont* V) { HeaderFont_.Assign(V); }
  TFont* GetFooterFont() { return &FooterFont_; }
  void SetFooterFont(TFont* V) { FooterFont_.Assign(V); }
  TFont* GetFixedFont() { return &FixedFont_; }
  void SetFixedFont(TFont* V) { FixedFont_.Assign(V); }
  TStringList* GetTitleLines() { return &TitleLines_; }
  void SetTitleLines(TStrings* V) { TitleLines_.Assign(V); }
  ADVGRID_PROP(TPrintPosition, Time, ppNone)
  ADVGRID_PROP(TPrintPosition, Date, ppNone)
  ADVGRID_PROP(TPrintPosition, PageNr, ppNone)
  ADVGRID_PROP(TPrintPosition, Title, ppNone)
  ADVGRID_PROP(std::string, PageNumSep, "/")
  ADVGRID_PROP(std::string, DateFormat, "dd/mm/yyyy")
  ADVGRID_PROP(TPrintBorders, Borders, pbSingle)
  ADVGRID_PROP(TPenStyle, BorderStyle, psSolid)
  ADVGRID_PROP(std::string, TitleText, "")
  ADVGRID_PROP(bool, Centered, true)
  ADVGRID_PROP(bool, RepeatFixedRows, false)
  ADVGRID_PROP(bool, RepeatFixedCols, false)
  ADVGRID_PROP(Integer, FooterSize, 0)
  ADVGRID_PROP(Integer, HeaderSize, 0)
  ADVGRID_PROP(Integer, LeftSize, 0)
  ADVGRID_PROP(Integer, RightSize, 0)
  ADVGRID_PROP(Integer, ColumnSpacing, 0)
  ADVGRID_PROP(Integer, RowSpacing, 0)
  ADVGRID_PROP(Integer, TitleSpacing, 0)
  ADVGRID_PROP(TPrinterOrientation, Orientation, poPortrait)
  ADVGRID_PROP(std::string, PagePrefix, "")
  ADVGRID_PROP(std::string, PageSuffix, "")
  ADVGRID_PROP(Integer, FixedHeight, 0)
  ADVGRID_PROP(bool, UseFixedHeight, false)
  ADVGRID_PROP(Integer, FixedWidth, 0)
  ADVGRID_PROP(bool, UseFixedWidth, false)
  ADVGRID_PROP(TFitToPage, FitToPage, fpNever)
  ADVGRID_PROP(bool, NoAutoSize, false)
  ADVGRID_PROP(bool, PrintGraphics, false)
  ADVGRID_PROP(std::string, JobName, "")
  ADVGRID_PROP(bool, NoAutoSizeRow, false)
  ADVGRID_PROP(Integer, PageNumberOffset, 0)
  ADVGRID_PROP(Integer, MaxPagesOffset, 0)
  ADVGRID_PROP(bool, UseDisplayFont, true)
  ADVGRID_PROP(bool, UseDefaultOrientation, false)

 private:
  TAdvStringGrid* Grid_;
  TFont Font_, HeaderFont_, FooterFont_, FixedFont_;
  TStringList TitleLines_;
};

// The floating footer: what the strip at the grid's bottom shows (AdvGridFooter.cpp).
enum TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview };
using TCalcFooterEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TFooterPaintEvent = std::function<void(TObject* Sender, Integer AColumn, TCanvas* Canvas, TRect ARect)>;
// Setters act on the owner grid and its footer panel.
class TFloatingFooter : public TPersistent {
 public:
  explicit TFloatingFooter(TAdvStringGrid* AGrid = nullptr) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TFloatingFooter"; }
  // From another TFloatingFooter only; the border colour, the event, the height and the
  // calculation switch stay.
  void Assign(TPersistent* Source) override;
  bool GetVisible() const { return Visible_; }
  void SetVisible(bool V);
  TFooterStyle GetFooterStyle() const { return FooterStyle_; }
  void SetFooterStyle(TFooterStyle V);
  Integer GetColumn() const { return Column_; }
  void SetColumn(Integer V);
  std::string GetCustomTemplate() const { return CustomTemplate_; }
  void SetCustomTemplate(const std::string& V);
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  TColor GetBorderColor() const { return BorderColor_; }
  void SetBorderColor(TColor V);
  bool GetShowHint() const { return ShowHint_; }
  void SetShowHint(bool V);
  // The panel's height; the grid follows its default row height with it.
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer V);
  ADVGRID_PROP(bool, CalculateHiddenRows, false)
  // Totals are computed only while this is on.
  ADVGRID_PROP(bool, EnableCalculation, true)

 public:
  TCalcFooterEvent OnCalcFooter;
  void InvalidatePanel();

 private:
  TAdvStringGrid* Grid_ = nullptr;
  bool Visible_ = false, ShowHint_ = false;
  TFooterStyle FooterStyle_ = fsFixedLastRow;
  Integer Column_ = 0, Height_ = 21;
  std::string CustomTemplate_;
  TColor Color_ = clBtnFace, BorderColor_ = clNone;
};
class TFooterPanel;
// The search footer's settings (AdvGridSearchFooter.cpp). Every setter fires OnChange; the Show
// flags and Visible only when the value changes.
class TSearchFooter : public TPersistent {
 public:
  TSearchFooter();
  ~TSearchFooter() override;
  std::string ClassName() const override { return "TSearchFooter"; }
  // Copies everything listed except AutoSearch, from another TSearchFooter only.
  void Assign(TPersistent* Source) override;
#define SEARCHFOOTER_PROP(Type, Name, Default) \
 public:                                      \
  Type Get##Name() const { return Name##_; }  \
  void Set##Name(Type V) {                    \
    Name##_ = V;                              \
    Changed();                                \
  }                                           \
                                              \
 private:                                     \
  Type Name##_ = Default;
  SEARCHFOOTER_PROP(bool, AutoSearch, true)
  SEARCHFOOTER_PROP(TColor, Color, clWhite)
  SEARCHFOOTER_PROP(TColor, ColorTo, clBtnFace)
  SEARCHFOOTER_PROP(std::string, FindNextCaption, "Find &next")
  SEARCHFOOTER_PROP(std::string, FindPrevCaption, "Find &previous")
  SEARCHFOOTER_PROP(std::string, HighLightCaption, "Highlight")
  SEARCHFOOTER_PROP(std::string, MatchCaseCaption, "Match case")
  SEARCHFOOTER_PROP(std::string, HintClose, "Close")
  SEARCHFOOTER_PROP(std::string, HintFindNext, "Find next occurence")
  SEARCHFOOTER_PROP(std::string, HintFindPrev, "Find previous occurence")
  SEARCHFOOTER_PROP(std::string, HintHighlight, "Highlight occurences")
  SEARCHFOOTER_PROP(bool, ShowClose, true)
  SEARCHFOOTER_PROP(bool, SearchActiveColumnOnly, false)
  SEARCHFOOTER_PROP(Integer, SearchColumn, -1)
#undef SEARCHFOOTER_PROP
  ADVGRID_CHANGE_PROP(bool, Visible, false)
  ADVGRID_CHANGE_PROP(bool, ShowFindNext, true)
  ADVGRID_CHANGE_PROP(bool, ShowFindPrev, true)
  ADVGRID_CHANGE_PROP(bool, ShowHighLight, true)
  ADVGRID_CHANGE_PROP(bool, ShowMatchCase, true)

 public:
  TFont* GetFont() { return Font_.get(); }
  void SetFont(TFont* V);
  std::string GetLastSearch() const { return LastSearch_; }
  void SetLastSearch(const std::string& V) { LastSearch_ = V; }
  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  void SetAutoThemeAdapt(bool V);
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TFont> Font_;
  std::string LastSearch_;
  bool AutoThemeAdapt_ = false;
};
enum TSortDirection { sdAscending, sdDescending };
enum TSortBlankPosition { blFirst, blLast };
class TSortSettings : public TPersistent {
 public:
  explicit TSortSettings(TAdvStringGrid* AGrid = nullptr) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TSortSettings"; }
  void Assign(TPersistent* Source) override;
  // Show repaints the grid; Row must lie in the grid's fixed rows.
  bool GetShow() const { return Show_; }
  void SetShow(bool V);
  Integer GetRow() const { return Row_; }
  void SetRow(Integer V);
  void SetUpGlyph(TBitmap* V) { UpGlyph_->Assign(V); }
  void SetDownGlyph(TBitmap* V) { DownGlyph_->Assign(V); }
  void SetIndexUpGlyph(TBitmap* V) { IndexUpGlyph_->Assign(V); }
  void SetIndexDownGlyph(TBitmap* V) { IndexDownGlyph_->Assign(V); }
  ADVGRID_PROP(Integer, Column, 0)
  ADVGRID_PROP(bool, FixedCols, false)
  ADVGRID_PROP(bool, IndexShow, false)
  ADVGRID_PROP(TColor, IndexColor, clYellow)
  ADVGRID_PROP(TSortDirection, Direction, sdAscending)
  ADVGRID_PROP(bool, SingleColumn, false)
  ADVGRID_PROP(bool, UndoSort, false)
  ADVGRID_PROP(TSortDirection, InitSortDirection, sdAscending)
  ADVGRID_PROP(bool, Full, true)
  ADVGRID_PROP(bool, IgnoreBlanks, false)
  ADVGRID_PROP(TSortBlankPosition, BlankPos, blFirst)
  ADVGRID_PROP(bool, AutoFormat, true)
  ADVGRID_PROP(bool, NormalCellsOnly, false)
  ADVGRID_PROP(bool, AutoColumnMerge, false)
  ADVGRID_PROP(bool, AutoSortForGrouping, true)
  ADVGRID_PROP(bool, SortOnVirtualCells, true)

 public:
  // Glyphs drawn instead of the painted triangles when both of a pair are set. Copies of the
  // settings share them (the settings are copied by value).
  TBitmap* GetUpGlyph() const { return UpGlyph_.get(); }
  TBitmap* GetDownGlyph() const { return DownGlyph_.get(); }
  TBitmap* GetIndexUpGlyph() const { return IndexUpGlyph_.get(); }
  TBitmap* GetIndexDownGlyph() const { return IndexDownGlyph_.get(); }

 private:
  TAdvStringGrid* Grid_ = nullptr;
  bool Show_ = false;
  Integer Row_ = 0;
  std::shared_ptr<TBitmap> UpGlyph_ = std::make_shared<TBitmap>(), DownGlyph_ = std::make_shared<TBitmap>();
  std::shared_ptr<TBitmap> IndexUpGlyph_ = std::make_shared<TBitmap>(), IndexDownGlyph_ = std::make_shared<TBitmap>();
};
// How check boxes, radio buttons, buttons, progress bars, comments and the fixed-cell gradient
// look. Setters repaint the grid.
class TControlLook : public TPersistent {
 public:
  explicit TControlLook(TAdvStringGrid* AGrid = nullptr);
  ~TControlLook() override;
  std::string ClassName() const override { return "TControlLook"; }
  // Copies the check and radio sizes, style, glyphs, progress margins and border, comment and
  // tick colours and the always-active flags; the rest stays.
  void Assign(TPersistent* Source) override;
#define CONTROLLOOK_PROP(Type, Name, Default)  \
 public:                                       \
  Type Get##Name() const { return Name##_; }   \
  void Set##Name(Type V) {                     \
    Name##_ = V;                               \
    Changed();                                 \
  }                                            \
                                               \
 private:                                      \
  Type Name##_ = Default;
  CONTROLLOOK_PROP(Integer, CheckSize, 15)
  CONTROLLOOK_PROP(bool, CheckAlwaysActive, false)
  CONTROLLOOK_PROP(Integer, RadioSize, 10)
  CONTROLLOOK_PROP(bool, RadioAlwaysActive, false)
  CONTROLLOOK_PROP(TGridControlStyle, ControlStyle, csWinXP)
  CONTROLLOOK_PROP(TColor, Color, clBlack)
  CONTROLLOOK_PROP(TColor, CommentColor, clRed)
  CONTROLLOOK_PROP(bool, DropDownAlwaysVisible, false)
  CONTROLLOOK_PROP(bool, FlatButton, false)
  CONTROLLOOK_PROP(bool, NoDisabledCheckRadioLook, false)
  CONTROLLOOK_PROP(bool, NoDisabledButtonLook, false)
  CONTROLLOOK_PROP(TColor, ProgressBorderColor, 0x808080)
  CONTROLLOOK_PROP(Integer, ProgressMarginX, 2)
  CONTROLLOOK_PROP(Integer, ProgressMarginY, 2)
  CONTROLLOOK_PROP(bool, ProgressXP, false)
#undef CONTROLLOOK_PROP
 public:
  TBitmap* GetCheckedGlyph() const { return CheckedGlyph_.get(); }
  void SetCheckedGlyph(TBitmap* V);
  TBitmap* GetUnCheckedGlyph() const { return UnCheckedGlyph_.get(); }
  void SetUnCheckedGlyph(TBitmap* V);
  TBitmap* GetRadioOnGlyph() const { return RadioOnGlyph_.get(); }
  void SetRadioOnGlyph(TBitmap* V);
  TBitmap* GetRadioOffGlyph() const { return RadioOffGlyph_.get(); }
  void SetRadioOffGlyph(TBitmap* V);
  // clNone leaves the grid's gradient colour as it is.
  TColor GetFixedGradientFrom() const { return FixedGradientFrom_; }
  void SetFixedGradientFrom(TColor V);
  TColor GetFixedGradientTo() const { return FixedGradientTo_; }
  void SetFixedGradientTo(TColor V);

 private:
  void Changed();
  TAdvStringGrid* Grid_;
  std::unique_ptr<TBitmap> CheckedGlyph_, UnCheckedGlyph_, RadioOnGlyph_, RadioOffGlyph_;
  TColor FixedGradientFrom_ = clNone, FixedGradientTo_ = clNone;
};
// Node glyph styles (the XML layer has a TNodeType of its own).
namespace AdvGrid {
enum TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };
}
using AdvGrid::cn3D;
using AdvGrid::cnFlat;
using AdvGrid::cnGlyph;
using AdvGrid::cnLeaf;
using AdvGrid::cnXP;
enum TBackGroundCells { bcNormal, bcFixed, bcAll };

// How node glyphs and tree lines look. Setters of what is drawn repaint the grid when the
// value changes; the rest is stored only.
class TCellNode : public TPersistent {
 public:
  explicit TCellNode(TAdvStringGrid* AGrid = nullptr);
  ~TCellNode() override;
  std::string ClassName() const override { return "TCellNode"; }
  // Copies all ten settings, the glyphs as bitmap copies.
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(TColor, Color, clSilver)
  ADVGRID_PROP(TColor, NodeColor, clBlack)
  ADVGRID_PROP(bool, ExpandOne, false)

 public:
  AdvGrid::TNodeType GetNodeType() const { return NodeType_; }
  void SetNodeType(AdvGrid::TNodeType V);
  bool GetShowTree() const { return ShowTree_; }
  void SetShowTree(bool V);
  bool GetShowTreeFull() const { return ShowTreeFull_; }
  void SetShowTreeFull(bool V);
  Integer GetNodeIndent() const { return NodeIndent_; }
  void SetNodeIndent(Integer V);
  TColor GetTreeColor() const { return TreeColor_; }
  void SetTreeColor(TColor V);
  TBitmap* GetExpandGlyph() const { return ExpandGlyph_.get(); }
  void SetExpandGlyph(TBitmap* V) { ExpandGlyph_->Assign(V); }
  TBitmap* GetContractGlyph() const { return ContractGlyph_.get(); }
  void SetContractGlyph(TBitmap* V) { ContractGlyph_->Assign(V); }

 private:
  void Repaint();
  TAdvStringGrid* Grid_;
  AdvGrid::TNodeType NodeType_ = cnXP;
  bool ShowTree_ = true, ShowTreeFull_ = true;
  Integer NodeIndent_ = 12;
  TColor TreeColor_ = clGray;
  std::unique_ptr<TBitmap> ExpandGlyph_, ContractGlyph_;
};

// Alternating row colours. Active repaints always, colours and lengths only while active.
class TBands : public TPersistent {
 public:
  explicit TBands(TAdvStringGrid* AGrid = nullptr) : Grid_(AGrid) {}
  std::string ClassName() const override { return "TBands"; }
  void Assign(TPersistent* Source) override;
  bool GetActive() const { return Active_; }
  void SetActive(bool V);
  TColor GetPrimaryColor() const { return PrimaryColor_; }
  void SetPrimaryColor(TColor V);
  TColor GetSecondaryColor() const { return SecondaryColor_; }
  void SetSecondaryColor(TColor V);
  Integer GetPrimaryLength() const { return PrimaryLength_; }
  void SetPrimaryLength(Integer V);
  Integer GetSecondaryLength() const { return SecondaryLength_; }
  void SetSecondaryLength(Integer V);
  // PrimaryLength + SecondaryLength, kept up to date by the length setters.
  Integer GetPeriod() const { return Period_; }
  ADVGRID_PROP(bool, Print, false)

 private:
  void Changed();
  TAdvStringGrid* Grid_;
  bool Active_ = false;
  TColor PrimaryColor_ = clInfoBk, SecondaryColor_ = clWindow;
  Integer PrimaryLength_ = 1, SecondaryLength_ = 1, Period_ = 2;
};

// A bitmap tiled or placed behind the cells, or a gradient over the control, which also fills
// the client area no cell covers. Every setter stores and repaints the grid.
class TBackGround : public TPersistent {
 public:
  explicit TBackGround(TAdvStringGrid* AGrid = nullptr);
  ~TBackGround() override;
  std::string ClassName() const override { return "TBackGround"; }
  // Copies every setting, the picture as a copy, and repaints the grid once.
  void Assign(TPersistent* Source) override;
  TBitmap* GetBitmap() const { return Bitmap_.get(); }
  void SetBitmap(TBitmap* V);
  TBackgroundDisplay GetDisplay() const { return Display_; }
  void SetDisplay(TBackgroundDisplay V);
  Integer GetLeft() const { return Left_; }
  void SetLeft(Integer V);
  Integer GetTop() const { return Top_; }
  void SetTop(Integer V);
  TBackGroundCells GetCells() const { return Cells_; }
  void SetCells(TBackGroundCells V);
  TColor GetColor() const { return Color_; }
  void SetColor(TColor V);
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);

 private:
  void Changed();
  TAdvStringGrid* Grid_;
  std::unique_ptr<TBitmap> Bitmap_;
  TBackgroundDisplay Display_ = bdTile;
  Integer Left_ = 0, Top_ = 0;
  TBackGroundCells Cells_ = bcNormal;
  TColor Color_ = clWindow, ColorTo_ = clBtnFace;
};
// Row filter conditions (AdvGridFilter.cpp).
enum TFilterCells { fcVirtual, fcNormal, fcStripHTML, fcCalculated };
enum TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };
class TFilterData : public TCollectionItem {
 public:
  explicit TFilterData(TCollection* Collection) : TCollectionItem(Collection) {}
  std::string ClassName() const override { return "TFilterData"; }
  // Copies the seven settings from another TFilterData; any other source is ignored.
  void Assign(TPersistent* Source) override;
  ADVGRID_PROP(short, Column, 0)
  ADVGRID_PROP(std::string, Condition, "")
  ADVGRID_PROP(bool, CaseSensitive, true)
  ADVGRID_PROP(TFilterCells, Data, fcVirtual)
  ADVGRID_PROP(std::string, Prefix, "")
  ADVGRID_PROP(std::string, Suffix, "")
  ADVGRID_PROP(TFilterOperation, Operation, foSHORT)
};
class TFilter : public TCollection {
 public:
  explicit TFilter(TAdvStringGrid* AGrid);
  std::string ClassName() const override { return "TFilter"; }
  TAdvStringGrid* GetGrid() const { return Grid_; }
  TFilterData* Add() { return static_cast<TFilterData*>(TCollection::Add()); }
  TFilterData* GetItems(Integer Index) const { return static_cast<TFilterData*>(GetItem(Index)); }

 private:
  TAdvStringGrid* Grid_;
};

// What the find takes (AdvGridFind.cpp): each option is one bit of a 16-bit set.
enum TFindOption { fdCaseSensitive, fdWholeCell, fdCondition, fdRowByRow, fdAtStart, fdCurrentRow, fdCurrentCol,
                   fdFixedCells, fdSelect, fdStripHTML, fdBackward, fdHiddenColumns, fdSearchColumn,
                   fdSearchRow };
using TFindOptions = TSet<TFindOption>;
class TSearchPanel;

// ---------------------------------------------------------------------------------------------
// Event types

using TGridHintEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, std::string& HintStr)>;
using TOfficeHintEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, TAdvHintInfo* OfficeHint)>;
using TGridColorEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState,
                                           TBrush* ABrush, TFont* AFont)>;
using TGridBorderEvent =
    std::function<void(TObject* Sender, Integer ARow, Integer ACol, TPen* APen, TCellBorders& Borders)>;
using TGridAlignEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, TAlignment& HAlign,
                                           TVAlignment& VAlign)>;
using TGridFormatEvent = std::function<void(TObject* Sender, Integer ACol, TSortStyle& AStyle, std::string& APrefix,
                                            std::string& ASuffix)>;
using TGetEditorTypeEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, TEditorType& AEditor)>;
using TIsFixedCellEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, bool& IsFixed)>;
using TCanEditCellEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, bool& CanEdit)>;
using TIsPasswordCellEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, bool& IsPassword)>;
using TWordWrapEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& WordWrap)>;
using THasComboEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& HasComboBox)>;
using TGetCheckEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TClickCellEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol)>;
using TRowDisjunctSelectEvent = std::function<void(TObject* Sender, Integer ARow, bool AState, bool& Allow)>;
using TAutoInsertRowEvent = std::function<void(TObject* Sender, Integer ARow)>;
using TCustomCellSizeEvent = std::function<void(TObject* Sender, TCanvas* Canvas, Integer ACol, Integer ARow,
                                                TPoint& ASize, bool Printing)>;
using TGridPrintStartEvent = std::function<void(TObject* Sender, Integer NrOfPages, Integer& FromPage, Integer& ToPage)>;
using TGridPrintCancelEvent = std::function<void(TObject* Sender, Integer PageNr, bool& Cancel)>;
using TGridPrintPageEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, Integer PageNr, Integer PageXSize, Integer PageYSize)>;
using TGridPrintNewPageEvent = std::function<void(TObject* Sender, Integer ARow, bool& NewPage)>;
using TGridPrintPageDoneEvent = std::function<void(TObject* Sender, TCanvas* Canvas, Integer LastRow,
                                                   Integer LastRowOffset, Integer LastPage, Integer PageXSize,
                                                   Integer PageYSize)>;
using TGridPrintColumnWidthEvent = std::function<void(TObject* Sender, Integer ACol, Integer& Width)>;
using TGridPrintRowHeightEvent = std::function<void(TObject* Sender, Integer ARow, Integer& Height)>;
using TSelectionChangedEvent =
    std::function<void(TObject* Sender, Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)>;
using TCellSaveLoadEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TFloatFormatEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& IsFloat,
                                             std::string& FloatFormat)>;
using TCustomCellDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas, Integer ACol, Integer ARow,
                                                TGridDrawState AState, TRect ARect, bool Printing)>;
using TGridBorderPropEvent = std::function<void(TObject* Sender, Integer ARow, Integer ACol, TPen* LeftPen,
                                                TPen* TopPen, TPen* RightPen, TPen* BottomPen)>;
using TDoFitToPageEvent = std::function<void(TObject* Sender, Double& ScaleFactor, bool& Allow)>;

// Module facts: the date picker editor is offered, the grid's registered clipboard format and
// edit-done message.
bool DatePickerAvailable();
UINT CF_GRIDCELLS();
UINT WM_GRIDEDITDONE();
// The high 32 bits of a file's fixed version (-1 when the file has none). This platform keeps no
// version resources; the common-controls library reports the level the system facts give.
Integer GetFileVersionMS(const std::string& FileName);
// The cursor over links in cells: the hand once a grid has been loaded.
TCursor GridURLCursor();

// The grid's drop target: text dropped on a cell is pasted there, a column index raises
// OnOleDropCol, rich text fills one cell, a dropped CSV or workbook file is imported
// (AdvGridOle.cpp). AcceptText and AcceptFiles come from the drag-and-drop settings.
class TGridDropTarget : public TASGDropTarget {
 public:
  explicit TGridDropTarget(TAdvStringGrid* AGrid) : Grid_(AGrid) {}
  void DropText(TPoint Pt, const std::string& Text) override;
  void DropColumn(TPoint Pt, Integer Column) override;
  void DropRTF(TPoint Pt, const std::string& Rtf) override;
  void DropFiles(TPoint Pt, const std::vector<std::string>& Files) override;
  void DragOverTarget(TPoint Pt, bool& Accept, TDropFormats Offered) override;
  void DragLeaveTarget() override;

 private:
  TArrowWindow* Arrow1() const;
  TAdvStringGrid* Grid_;
};

// The source of the grid's own drags: remembers the last move or copy it was offered and keeps
// the column caption under the pointer.
class TGridDropSource : public TASGDropSource {
 public:
  explicit TGridDropSource(TAdvStringGrid* AGrid) : Grid_(AGrid) {}
  int LastEffect = DROPEFFECT_NONE;
  void EffectChanged(int Effect) override;
  void DragContinues() override;

 private:
  TAdvStringGrid* Grid_;
};

// The grid's hint window (AdvGridHint.cpp): shows its caption as mini-HTML, without a border,
// beside the pointer; the scroll-position and sizing hints go through it.
class THTMLHintWindow : public THintWindow {
 public:
  explicit THTMLHintWindow(TComponent* AOwner);
  std::string ClassName() const override { return "THTMLHintWindow"; }
  // (0, 0, width, height) of AHint laid out within MaxWidth.
  TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override;
  // Rect's top-left (screen) places the window; its size comes from the laid-out text.
  void ActivateHint(TRect Rect, const std::string& AHint) override;
  // The size of the text laid out by the last activation.
  Integer GetTextWidth() const { return TextWidth_; }
  Integer GetTextHeight() const { return TextHeight_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;

 private:
  Integer TextWidth_ = 0, TextHeight_ = 0;
};

// The balloon tooltip window (AdvGridHintBalloon.cpp): a popup that, once the pointer rests
// on one of its tools, asks the tool's window for the text (WM_NOTIFY TTN_NEEDTEXT with an
// NMTTDISPINFO) and shows it under a title with an icon. It answers TTM_ADDTOOL, TTM_DELTOOL,
// TTM_ACTIVATE, TTM_SETDELAYTIME, TTM_SETTITLE, TTM_SETTIPTEXTCOLOR, TTM_SETTIPBKCOLOR,
// TTM_SETMAXTIPWIDTH, TTM_UPDATETIPTEXT and TTM_POP; messages it does not know go to
// Params.WndProc. Tools see the pointer through the message queue (TTF_SUBCLASS).
HWND CreateTooltipWindow(const TCreateWindowParams& Params);
// What a tooltip window shows now (empty when hidden): for tests and pictures.
struct TTooltipShown {
  bool Visible = false;
  std::string Title, Text;
  WPARAM Icon = 0;
  TColor TextColor = clNone, BackColor = clNone;
};
TTooltipShown GetTooltipShown(HWND Tooltip);

// ---------------------------------------------------------------------------------------------
// The grid

class TAdvStringGrid;

// The canvas turned round for right-to-left cell content while it lives: rectangles of the
// turned canvas (mirrored areas) land back where the cell lies, left and right alignment of
// text trade places and the canvas reads right to left. A grid that does not read right to
// left leaves everything as it is.
class TGridCanvasOrientation {
 public:
  TGridCanvasOrientation(const TAdvStringGrid* Grid, TCanvas* Canvas, bool Turn);
  ~TGridCanvasOrientation();
  TGridCanvasOrientation(const TGridCanvasOrientation&) = delete;
  TGridCanvasOrientation& operator=(const TGridCanvasOrientation&) = delete;
  bool IsTurned() const { return Turned_; }
  // Where a rectangle of the turned canvas lies in the client area.
  TRect ToDevice(const TRect& R) const;
  // DrawText flags on the turned canvas.
  Cardinal TextFlags(Cardinal Flags) const;

 private:
  const TAdvStringGrid* Grid_;
  TCanvas* Canvas_;
  bool Turned_, KeptRightToLeft_ = false;
};

// The grid's default text editor: filters typed and pasted text by the cell's editor kind,
// validates on leaving keys and completes from the grid's lookup list (AdvGridEditInplace.cpp).
class TAdvInplaceEdit : public TInplaceEdit {
 public:
  explicit TAdvInplaceEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvInplaceEdit"; }
  void UpdateContents() override;
  void WndProc(TMessage& Message) override;
  bool GetVAlign() const { return VAlign_; }
  void SetVAlign(bool V);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  short GetLengthLimit() const { return LengthLimit_; }
  void SetLengthLimit(short V) { LengthLimit_ = V; }
  Integer GetContentCol() const { return ContentCol_; }
  Integer GetContentRow() const { return ContentRow_; }
  bool GetLookupArmed() const { return LookupArmed_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Lies over the whole merged area of the current cell.
  void BoundsChanged() override;

 private:
  bool FilterChar(char32_t& Ch);
  // The caret's line and the last line of the text.
  bool CaretOnFirstLine();
  bool CaretOnLastLine();
  // Sizes the editor over the cell rectangle R to the lines of its text (placement and changes).
  void FitToLines(const TRect& R);
  // Up or Down left the text: the value is stored and validated (Up/Down and Shift+arrows).
  bool StoreAndValidate(bool& Refused);
  void Paste();
  void LookupComplete();
  TAdvStringGrid* AdvGrid() const;
  bool VAlign_ = false, WordWrap_ = false;
  short LengthLimit_ = 0;
  Integer KeyDownSelStart_ = 0;
  bool LookupArmed_ = true;
  Integer ContentCol_ = 0, ContentRow_ = 0;
};

class TControlList;
class TIntList;

// Moves R's Left and Top to where rotated text starts so that its bounding box (width u + v,
// height s + w) takes the alignment (horizontal: left, right, centre; vertical: top, centre,
// bottom) in R.
void RotatedTextOrigin(TRect& R, Integer HAlign, Integer VAlign, Integer s, Integer w, Integer u, Integer v,
                       Integer Angle);

// One hidden row as the hidden-row store answers it: its real index, its height when it was
// hidden and its cells (texts with their properties). Hidden rows stay in the grid's storage,
// which owns their cells; an item only looks at them.
class TGridItem {
 public:
  TGridItem(Integer AIdx, Integer AHeight, const TStringGrid::TRowRef* ARow) : Idx_(AIdx), Height_(AHeight), Row_(ARow) {}
  Integer GetIdx() const { return Idx_; }
  void SetIdx(Integer V) { Idx_ = V; }
  Integer GetHeight() const { return Height_; }
  void SetHeight(Integer V) { Height_ = V; }
  // The row's texts with their objects (Count of them), as a string list.
  void GetItems(TStrings* Into, Integer Count) const;

 private:
  Integer Idx_ = 0, Height_ = 0;
  const TStringGrid::TRowRef* Row_ = nullptr;
};

class TAdvStringGrid : public TBaseGrid, public IAppearanceStyle {
 public:
  explicit TAdvStringGrid(TComponent* AOwner);
  ~TAdvStringGrid() override;
  std::string ClassName() const override { return "TAdvStringGrid"; }

  // ---- Framework overrides ----
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Invalidate() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void ApplyStyle(TAppearanceStyle AStyle) override;
  // The non-client border of the looks is drawn after the framework's.
  void WndProc(TMessage& Message) override;

  // ---- TBaseGrid overrides ----
  bool IsFixed(Integer ACol, Integer ARow) override;
  void GetCellDefaults(Integer ACol, Integer ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
                       TAlignment& AAlignment, TVAlignment& AVAlignment, bool& AWordWrap,
                       TCellGradientDirection& AGradientDirection) override;

  // A stored cell text as the text editors show and take it: a wide cell as its text.
  std::string EditTextOf(const std::string& Stored) const { return EditorTextOf(Stored); }
  std::string GetCurrentCellText() { return EditorTextOf(GetCurrentCell()); }

  // ---- Virtual operations, in slot order. Those whose layer is not built yet answer safely. ----
  virtual void CalcFooter(Integer FooterCol);
  virtual void StoreEditedText(Integer ACol, Integer ARow, const std::string& Value);
  virtual void AdjustSelectAll();
  virtual void PasteCell(Integer ACol, Integer ARow, const std::string& Value);
  virtual std::string GetCurrentCell();
  virtual void SetCurrentCell(const std::string& Value);
  virtual void SetCurrentEditText(const std::string& Value);
  virtual void RestoreCellText();
  virtual bool ToggleCheckBox(Integer ACol, Integer ARow, bool RespectReadOnly);
  virtual std::string GetFormattedCell(TCanvas* Canvas, Integer ACol, Integer ARow);
  virtual bool GetCellType(Integer ACol, Integer ARow, TCellType& AType);
  virtual TCellGraphic* GetCellGraphic(Integer ACol, Integer ARow);
  virtual TPoint GetCellGraphicSize(Integer ACol, Integer ARow);
  virtual TPoint GetCellPrintGraphicSize(Integer ACol, Integer ARow, Double Scale, Integer AvailHeight,
                                        Integer AvailWidth);
  virtual void SelectionChanged(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  virtual void EditorTextHook(Integer ACol, Integer ARow, std::string& Value);
  virtual void AutoInsertRow(Integer ARow);
  virtual void AutoDeleteRow(Integer ARow);
  virtual void UpdateColumnSize(Integer ACol, Integer& AWidth);
  virtual void UpdateAutoColumnSize(Integer ACol, Integer& AWidth);
  virtual void ColumnHeadersChangedHook();
  // The text OnEllipsClick leaves for the current cell's ellipsis button.
  virtual void EllipsClick(const std::string& S, std::string& Result);
  virtual bool MatchFilter(Integer ARow);
  virtual void BeforePaste();
  virtual void AfterPaste();
  // Origin: the copy origin for a block this grid copied, else (-1, -1); WasCopy: the last
  // clipboard operation was a copy, not a cut.
  virtual void CellsPasted(TPoint Origin, const TGridRect& Area, bool WasCopy);
  virtual std::string GetCalcCellText(Integer ACol, Integer ARow);
  virtual std::string SaveCell(Integer ACol, Integer ARow);
  virtual void LoadCell(Integer ACol, Integer ARow, const std::string& Value);
  virtual void CellValidated(Integer ACol, Integer ARow, std::string& Value, bool& Valid);
  virtual void RememberEditCell(Integer ACol, Integer ARow);
  virtual void CanEditCell(Integer ACol, Integer ARow, bool& CanEdit);
  virtual void CellsChanged(const TRect& R);
  virtual void AllCellsChanged();
  virtual void GetCellHint(Integer ACol, Integer ARow, std::string& AHint);
  virtual void GetCellColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  virtual void GetCellPrintColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  virtual void GetCellBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders);
  virtual void GetCellPrintBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders);
  virtual void GetAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign);
  virtual void GetFormat(Integer ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix);
  virtual void GetEditorType(Integer ACol, Integer ARow, TEditorType& AEditor);
  virtual void IsFixedCell(Integer ACol, Integer ARow, bool& IsFixed);
  virtual void CanEdit(Integer ACol, Integer ARow, bool& CanEdit);
  virtual void IsPasswordCell(Integer ACol, Integer ARow, bool& IsPassword);
  virtual void GetCellWordWrap(Integer ACol, Integer ARow, bool& WordWrap);
  virtual bool HasComboBox(Integer ACol, Integer ARow);
  virtual void GetCheckTrue(Integer ACol, Integer ARow, std::string& Value);
  virtual void GetCheckFalse(Integer ACol, Integer ARow, std::string& Value);
  virtual bool HasFilterGlyph(Integer ACol);
  virtual void DeleteRowRange(Integer ARow, Integer ACount);
  virtual bool CanAddRow();
  virtual bool CanInsertRow(Integer ARow);
  virtual bool WheelHook(TShiftState Shift, Integer WheelDelta);
  virtual void AddRow();
  virtual void CustomCellClick(Integer ACol, Integer ARow);
  virtual void FormulaEditHook(Integer ACol, Integer ARow, std::string& Value);
  // Sees (and may change) the rectangle a select-all by the top-left cell applies.
  virtual void SelectAllHook(TGridRect& R);
  // Asked for a release in the rightmost 16 pixels of a sortable cell; false claims the
  // release for the grid's own use there, so it does not sort.
  virtual bool SortClickAtRightEdge(Integer ACol);
  virtual void GotoFirstRow();
  virtual void ReportProgress(Integer Stage, Integer Position);
  virtual void ReportPasteProgress(Integer Pos, Integer Total);
  virtual Cardinal GetVersionNumber();
  virtual std::string GetVersionString();
  virtual bool ValidateCell(const std::string& NewValue);
  virtual bool ValidateWideCell(const WideString& NewValue);
  virtual void RemoveRowsSimple(Integer RowIndex, Integer RCount);
  virtual void RemoveRows(Integer RowIndex, Integer RCount);
  virtual void InsertRows(Integer RowIndex, Integer RCount, bool UpdateControls = true);
  virtual void RemoveCols(Integer ColIndex, Integer CCount);
  virtual void InsertCols(Integer ColIndex, Integer CCount);
  virtual void SubGroupByColumn(Integer ACol);
  virtual void RemoveSubGrouping(Integer ACol);
  virtual void GroupByColumn(Integer ACol);
  virtual void RemoveGrouping();
  virtual void SwapRows(Integer ARow1, Integer ARow2);
  virtual void ClearCellRange(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow);
  virtual void SortByColumn(Integer ACol);
  virtual void SortByIndexes();
  virtual void SortNodeChildren(Integer ARow, Integer ACol);
  virtual void SortNodeChildrenIndexed(Integer ARow);
  virtual void RestoreOriginalOrder();
  // Sorting: cell and row compares (-1, 0, 1); the original order every sort records.
  Integer CompareCells(Integer ACol, Integer ARow1, Integer ARow2, TSortDirection Direction);
  Integer CompareRows(Integer ACol, Integer ARow1, Integer ARow2);
  Integer CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2);
  // Every row (rows out of view counted) in the order it stands in now.
  void InitOriginalOrder();
  // Before a sort: the list covers every row, and rows that came since the last sort take
  // their places next to the rows above them.
  void PrepareOriginalOrder();
  // Once the order is recorded, rows that came since take their places next to the rows above
  // them, before anything moves them away.
  void PlaceNewRows();
  // The records were replaced: the order they came in is the order before any sort.
  void ForgetOriginalOrder();
  std::function<void(TObject* Sender, const std::string& Str1, const std::string& Str2, Integer& Res)> OnCustomCompare;
  std::function<void(TObject* Sender, Integer ACol, Integer Row1, Integer Row2, Integer& Res)> OnRawCompare;
  struct TSortCache;
  // Per-sort cache of texts, styles and numbers; set only while a sort runs.
  TSortCache* SortCache_ = nullptr;
  void SortRowSpan(Integer Lo, Integer Hi, bool Indexed, Integer ACol);
  struct TSortUnits;
  void SortUnitsInPlace(TSortUnits& U, bool Indexed, Integer ACol);
  void SortInsideNodes(Integer ARow, bool Indexed, Integer ACol);
  virtual void RecalcFooter(Integer FooterCol);

  // ---- Owned objects ----
  TMouseActions* GetMouseActions() { return MouseActions_.get(); }
  void SetMouseActions(TMouseActions* V) { MouseActions_->Assign(V); }
  TNavigation* GetNavigation() { return Navigation_.get(); }
  void SetNavigation(TNavigation* V) { Navigation_->Assign(V); }
  TColumnSize* GetColumnSize() { return ColumnSize_.get(); }
  TSizeWhileTyping* GetSizeWhileTyping() { return SizeWhileTyping_.get(); }
  TGrouping* GetGrouping() { return Grouping_.get(); }
  void SetGrouping(TGrouping* V) { Grouping_->Assign(V); }
  TDragDropSettings* GetDragDropSettings() { return DragDropSettings_.get(); }
  TBalloonSettings* GetBalloon() { return Balloon_.get(); }
  void SetBalloon(TBalloonSettings* V) { Balloon_->Assign(V); }
  TShowModified* GetShowModified() { return ShowModified_.get(); }
  void SetShowModified(TShowModified* V) { ShowModified_->Assign(V); }
  TDragScrollOptions* GetDragScrollOptions() { return DragScrollOptions_.get(); }
  void SetDragScrollOptions(TDragScrollOptions* V) { DragScrollOptions_->Assign(V); }
  TGridProgressAppearance* GetProgressAppearance() { return ProgressAppearance_.get(); }
  void SetProgressAppearance(TGridProgressAppearance* V) { ProgressAppearance_->Assign(V); }
  THTMLSettings* GetHTMLSettings() { return HTMLSettings_.get(); }
  void SetHTMLSettings(THTMLSettings* V) { HTMLSettings_->Assign(V); }
  TPrintSettings* GetPrintSettings() { return PrintSettings_.get(); }
  void SetPrintSettings(TPrintSettings* V) { PrintSettings_->Assign(V); }
  TFloatingFooter* GetFloatingFooter() { return FloatingFooter_.get(); }
  TSearchFooter* GetSearchFooter() { return SearchFooter_.get(); }
  TSortSettings* GetSortSettings() { return SortSettings_.get(); }
  TControlLook* GetControlLook() { return ControlLook_.get(); }
  TCellNode* GetCellNode() { return CellNode_.get(); }
  TBands* GetBands() { return Bands_.get(); }
  TBackGround* GetBackGround() { return BackGround_.get(); }
  // Copies the settings and the picture; the grid repaints.
  void SetBackGround(TBackGround* V) { BackGround_->Assign(V); }
  TFilter* GetFilter() { return Filter_.get(); }
  TStringList* GetColumnHeaders() { return ColumnHeaders_.get(); }
  void SetColumnHeaders(TStrings* V);
  TStringList* GetRowHeaders() { return RowHeaders_.get(); }
  void SetRowHeaders(TStrings* V);
  TStringList* GetLookupItems() { return LookupItems_.get(); }
  void SetLookupItems(TStrings* V);
  TFont* GetFixedFont() { return FixedFont_.get(); }
  void SetFixedFont(TFont* V);
  TFont* GetActiveCellFont() { return ActiveCellFont_.get(); }
  void SetActiveCellFont(TFont* V) { ActiveCellFont_->Assign(V); }
  TBitmap* GetRowIndicator() { return RowIndicator_.get(); }
  // Copies the picture and repaints the current row's indicator cell.
  void SetRowIndicator(TBitmap* V);
  TAdvHintInfo* GetOfficeHint() { return OfficeHint_.get(); }
  void SetOfficeHint(TAdvHintInfo* V) { OfficeHint_->Assign(V); }
  THTMLPictureCache* GetPictureCache() { return PictureCache_.get(); }
  TPictureContainer* GetPictureContainer() const { return PictureContainer_; }
  void SetPictureContainer(TPictureContainer* V);
  TCustomImageList* GetGridImages() const { return GridImages_; }
  void SetGridImages(TCustomImageList* V);
  TGridDropTarget* GetDropTarget() const { return DropTarget_.get(); }
  // The column-move arrows (0 up, 1 down, 2 right, 3 left) and the floating header caption of a
  // column drag; none at design time.
  TArrowWindow* GetArrowWindow(Integer Direction) const {
    return Direction >= 0 && Direction < 4 ? ArrowWindows_[Direction] : nullptr;
  }
  TPopupButton* GetPopupButton() const { return PopupButton_; }
  bool GetDropTargetRegistered() const { return DropTargetRegistered_; }

  // ---- Looks and themes (AdvGridLooks.cpp) ----
  TGridLook GetLook() const { return Look_; }
  void SetLook(TGridLook V);
  bool GetAutoThemeAdapt() const { return AutoThemeAdapt_; }
  // On: the current theme's colour scheme is applied at once.
  void SetAutoThemeAdapt(bool V);
  void ThemeAdapt();
  // 0 none, 1 blue, 2 olive, 3 silver.
  void ApplyThemeScheme(Integer Scheme);

  // ---- Published values with stored defaults (their layers act on them) ----
  ADVGRID_PROP(bool, AnchorHint, false)
  ADVGRID_PROP(bool, AutoNumAlign, false)
  ADVGRID_PROP(TEditorType, DefaultEditor, edNormal)
  ADVGRID_PROP(bool, EditWithTags, false)
  ADVGRID_PROP(bool, EnableBlink, false)
  ADVGRID_PROP(bool, EnableHTML, true)
  // On: every cell's text is data, drawn, measured and hinted as it stands (no mini-HTML, RTF or
  // wide form is read from it) and a text of several lines shows its line breaks.
  ADVGRID_PROP(bool, PlainTextCells, false)
  ADVGRID_PROP(bool, EnableWheel, true)
  ADVGRID_PROP(bool, EnhRowColMove, true)
  ADVGRID_PROP(bool, EnhTextSize, false)
  ADVGRID_PROP(bool, ExcelStyleDecimalSeparator, false)
  ADVGRID_PROP(bool, FixedAsButtons, false)
  ADVGRID_PROP(std::string, FloatFormat, "%.2f")
  ADVGRID_PROP(bool, HideFocusRect, false)
  ADVGRID_PROP(TColor, HintColor, clInfoBk)
  ADVGRID_PROP(bool, HintShowCells, false)
  ADVGRID_PROP(bool, HintShowLargeText, false)
  ADVGRID_PROP(bool, HintShowSizing, false)
  ADVGRID_PROP(bool, Hovering, false)
  ADVGRID_PROP(bool, HTMLHint, false)
  // Integral height is kept by SetIntegralHeight (AdvGridSize.cpp), which re-applies the bounds.
  ADVGRID_PROP(TIntelliPan, IntelliPan, ipVertical)
  ADVGRID_PROP(bool, IntelliZoom, true)
  ADVGRID_PROP(bool, Lookup, false)
  ADVGRID_PROP(bool, LookupCaseSensitive, false)
  ADVGRID_PROP(bool, LookupHistory, false)
  ADVGRID_PROP(bool, Multilinecells, false)
  ADVGRID_PROP(bool, OemConvert, false)
  ADVGRID_PROP(TColor, ScrollColor, clNone)
  ADVGRID_PROP(TScrollHintType, ScrollHints, shNone)
  ADVGRID_PROP(bool, ScrollSynch, false)
  ADVGRID_PROP(Integer, ScrollWidth, 17)
  ADVGRID_PROP(bool, SelectionRTFKeep, false)
  ADVGRID_PROP(bool, SizeWithForm, false)
  ADVGRID_PROP(bool, URLEdit, false)

 public:
  // The headers of the active cell: each setter repaints the grid.
  bool GetActiveCellShow() const { return ActiveCellShow_; }
  void SetActiveCellShow(bool V);
  TColor GetActiveCellColor() const { return ActiveCellColor_; }
  void SetActiveCellColor(TColor V);
  TColor GetActiveCellColorTo() const { return ActiveCellColorTo_; }
  void SetActiveCellColorTo(TColor V);
  // Applied to the scroll bars at once.
  TScrollBarAlways GetScrollBarAlways() const { return ScrollBarAlways_; }
  void SetScrollBarAlways(TScrollBarAlways V);
  // Hides the framework's setter so that a selection set through the grid also repaints the
  // active cell's headers.
  void SetSelection(const TGridRect& V);

 private:
  bool ActiveCellShow_ = false;
  TColor ActiveCellColor_ = 0x808080, ActiveCellColorTo_ = clNone;
  TScrollBarAlways ScrollBarAlways_ = saNone;

 public:
  // Link display: the colour and the variant repaint only while links are shown.
  TColor GetURLColor() const { return URLColor_; }
  void SetURLColor(TColor V);
  bool GetURLFull() const { return URLFull_; }
  void SetURLFull(bool V);
  bool GetURLShow() const { return URLShow_; }
  void SetURLShow(bool V);

 private:
  TColor URLColor_ = 0xFF0000;
  bool URLFull_ = false, URLShow_ = false;

 public:
  // ---- Dimensions and appearance (setters with effects) ----
  Integer GetRowCount() const { return TBaseGrid::GetRowCount(); }
  void SetRowCount(Integer Value);
  Integer GetColCount() const { return TBaseGrid::GetColCount(); }
  void SetColCount(Integer Value);
  Integer GetFixedRows() const;
  void SetFixedRows(Integer Value);
  Integer GetFixedCols() const;
  void SetFixedCols(Integer Value);
  bool GetFixedRowAlways() const { return FixedRowAlways_; }
  void SetFixedRowAlways(bool V) { FixedRowAlways_ = V; }
  bool GetFixedColAlways() const { return FixedColAlways_; }
  void SetFixedColAlways(bool V) { FixedColAlways_ = V; }
  Integer GetFixedFooters() const { return FixedFooters_; }
  void SetFixedFooters(Integer V);
  Integer GetFixedRightCols() const { return FixedRightCols_; }
  void SetFixedRightCols(Integer V);
  Integer GetDefaultRowHeight() const { return TBaseGrid::GetDefaultRowHeight(); }
  void SetDefaultRowHeight(Integer Value);
  Integer GetFixedColWidth() const { return GetColWidths(0); }
  void SetFixedColWidth(Integer Value);
  Integer GetFixedRowHeight() const { return FixedRowHeight_; }
  void SetFixedRowHeight(Integer Value);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool Value);
  TVAlignment GetVAlignment() const { return VAlignment_; }
  void SetVAlignment(TVAlignment Value);
  // The DrawText placement of VAlignment: DT_TOP, DT_VCENTER or DT_BOTTOM.
  Cardinal GetVAlignPlacement() const { return VAlignPlacement_; }
  TColor GetSelectionColor() const { return SelectionColor_; }
  void SetSelectionColor(TColor V);
  TColor GetSelectionColorTo() const { return SelectionColorTo_; }
  void SetSelectionColorTo(TColor V);
  TColor GetSelectionTextColor() const { return SelectionTextColor_; }
  void SetSelectionTextColor(TColor V);
  bool GetSelectionRectangle() const { return SelectionRectangle_; }
  void SetSelectionRectangle(bool V);
  bool GetSelectionResizer() const { return SelectionResizer_; }
  void SetSelectionResizer(bool V);
  bool GetShowSelection() const { return ShowSelection_; }
  void SetShowSelection(bool V);
  Integer GetMaxEditLength() const { return MaxEditLength_; }
  void SetMaxEditLength(Integer V);
  bool GetAutoSize() const { return AutoSizeValue_; }
  void SetAutoSize(bool V) override;
  bool GetFlat() const { return Flat_; }
  void SetFlat(bool V);
  TScrollStyle GetScrollBars() const { return ScrollBarsValue_; }
  void SetScrollBars(TScrollStyle V);
  std::string GetVersion() { return VersionNumberToText(GetVersionNumber()); }
  void SetVersion(const std::string&) {}

  // ---- Cell and row property API ----
  TColor GetColors(Integer ACol, Integer ARow) const;
  void SetColors(Integer ACol, Integer ARow, TColor Value);
  void SetColorsTo(Integer ACol, Integer ARow, TColor Value);
  void SetFontColors(Integer ACol, Integer ARow, TColor Value);
  bool GetReadOnly(Integer ACol, Integer ARow);
  void SetReadOnly(Integer ACol, Integer ARow, bool Value);
  // clNone resets only that colour of the row's cells; everything else they hold stays.
  void SetRowColor(Integer ARow, TColor Value);
  void SetRowColorTo(Integer ARow, TColor Value);
  void SetRowFontColor(Integer ARow, TColor Value);
  TControl* GetCellControl(Integer ACol, Integer ARow) const;
  void SetDates(Integer ACol, Integer ARow, TDateTime ADate);
  void RepaintCell(Integer ACol, Integer ARow);
  // Clamped to the grid's columns and rows.
  void RepaintRow(Integer ARow);
  void RepaintCol(Integer ACol);
  void InvalidateGridRect(const TGridRect& ARect);
  bool GetRowSelect(Integer ARow);
  void SetRowSelect(Integer ARow, bool AValue);
  bool GetColSelect(Integer ACol);
  void SetColSelect(Integer ACol, bool AValue);
  void ClearRowSelect();
  void ClearColSelect();
  void SelectionToRowSelect(bool AAll);
  void SelectionToColSelect(bool AAll);
  Integer RowSelectCount();
  // Selected row numbers in the order they were selected.
  const std::vector<Integer>& SelectedRows() const {
    CompactSelectedRows();
    return SelectedRowList_;
  }
  bool GetRowModified(Integer ARow) const;
  void SetRowModified(Integer ARow, bool Value);
  void HighlightInGrid(bool AAll, bool ACase, const std::string& AText);
  void UnHighlightInGrid(bool AAll);
  void HighlightCellRange(const std::string& AText, const std::string& ATag, bool ACase, Integer FromCol,
                          Integer FromRow, Integer ToCol, Integer ToRow);
  void UnHighlightCellRange(const std::string& ATag, Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow);
  TInplaceEdit* GetInplaceEditor() const { return TBaseGrid::GetInplaceEditor(); }
  void SplitAllColumns();
  void MergeListedColumns();
  void MergeColumnsChanged();
  // The columns merged by equal text; every change merges them again.
  TIntList* MergeColumnList() { return MergeColumns_.get(); }
  virtual void SplitColumnCells(Integer ACol);
  virtual void MergeColumnCells(Integer ACol, bool EqualTextOnly);
  // An open edit ends on its own record before merged areas change.
  void MergeCells(Integer ACol, Integer ARow, Integer NumCols, Integer NumRows) override;
  void SplitCells(Integer ACol, Integer ARow) override;
  void SetFixedGradientFromColor(TColor AColor);
  void SetFixedGradientToColor(TColor AColor);
  TColor GetFixedGradientFromColor() const { return FixedGradientFrom_; }
  TColor GetFixedGradientToColor() const { return FixedGradientTo_; }
  // Number of hidden rows and columns, and the real/displayed index mappings (AdvGridRows.cpp).
  virtual Integer NumHiddenRows() const;
  virtual Integer NumHiddenColumns() const;
  // ColCount plus the hidden columns: the number of real columns.
  Integer AllColCount() const;
  Integer MergeColLimit() const override { return AllColCount(); }
  virtual Integer MapRealToDisplayRow(Integer ARow) const;
  virtual Integer MapDisplayToRealRow(Integer ARow) const;
  virtual Integer MapDisplayToRealCol(Integer ACol) const;

  // ---- Painting (AdvGridPaint.cpp) ----
  void GetCellAppearance(Integer ACol, Integer ARow, TCellGradientDirection& AGradientDirection, bool& AWordWrap,
                         TVAlignment& AVAlignment, TAlignment& AAlignment, TFont* AFont, TColor& AColorTo,
                         TBrush* ABrush, bool MapColumn, bool Selectable, bool APrinting,
                         TGridDrawState& AState) override;
  void DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  // Horizontal alignment in the low byte, vertical in the high byte.
  Word GetCellAlignment(Integer ACol, Integer ARow);
  void DrawCellBorders(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect R);
  void DrawLookBorder();
  void DrawColSizingLine(Integer X);
  void DrawRowSizingLine(Integer Y);
  Integer GetPaintPassCount() const { return GetPaintPass(); }
  bool GetEditorShown() const { return EditorShown_; }
  void SetEditorShown(bool V) { EditorShown_ = V; }
  bool GetRangeSelecting() const { return RangeSelecting_; }
  void SetRangeSelecting(bool V) { RangeSelecting_ = V; }
  Integer GetZoomFactor() const { return ZoomFactor_; }
  void SetZoomFactor(Integer V) { ZoomFactor_ = V < -10 ? -10 : (V > 10 ? 10 : V); }
  TColor GetSelectionRectangleColor() const { return SelectionRectangleColor_; }
  void SetSelectionRectangleColor(TColor V) { SelectionRectangleColor_ = V; }
  bool CustomDrawOnly = false;
  bool GraphicCellsWithoutText = false;
  bool GetSaveFormatted() const { return SaveFormatted_; }
  void SetSaveFormatted(bool V) { SaveFormatted_ = V; }
  bool GetSaveWithTags() const { return SaveWithTags_; }
  void SetSaveWithTags(bool V) { SaveWithTags_ = V; }
  // The sort index list: real column numbers, bit 31 set for a descending entry.
  std::vector<Cardinal>& SortIndexes() { return SortIndexes_; }
  // Position of the column in the sort index list, -1 when absent.
  Integer SortIndexPosition(Integer ACol) const;
  // ---- Cell graphics drawing (AdvGridGraphicsPaint.cpp) ----
  // Places and draws a cell's graphic in R (the cell rectangle the pipeline holds after the
  // text); the text took TextWidth (the text step's answer).
  void DrawCellGraphic(TCanvas* C, TRect R, TCellGraphic* Gr, Integer ACol, Integer ARow, TGridDrawState AState,
                       Integer SelRow, TAlignment HAlign, TVAlignment VAlign, Integer W, Integer H,
                       Integer TextWidth);
  void DrawCheckGlyph(TCanvas* C, TRect G, bool Checked, bool Enabled, TGridControlStyle Style);
  void DrawRadioGroup(TCanvas* C, TRect R, Integer ARow, Integer ACol, bool Selected, TStrings* Items,
                      bool Disabled, bool Horizontal, Integer ItemIndex, Integer Count);
  void DrawNodeGlyph(TCanvas* C, TRect R, TCellGraphic* G, Integer ARow, bool NormalRow);
  void DrawTreeLines(TCanvas* C, TRect R, Integer ARow);
  // R mirrored in the client area (right-to-left reading).
  TRect MirrorRect(const TRect& R) const;
  // The area of cell content for right-to-left reading: mirrored in the client area, or, while
  // the floating footer panel draws cells through the grid (GetFooterPainting), widened by
  // XYOffset.X on both sides.
  TRect MirrorTextArea(const TRect& R) const;
  // The framework's right-to-left adjustment of DrawText flags.
  Cardinal DrawTextBiDiModeFlags(Cardinal Flags) const;
  // Follows not Flat while painting: the 3-D edges of fixed cells.
  bool GetCtl3D() const { return Ctl3D_; }
  // The client area outside the cells: background gradient or bitmap.
  void PaintEmptyArea();
  void DrawBackgroundBitmapFixed(TCanvas* C, const TRect& R);
  void TileBackgroundBitmap(TCanvas* C, const TRect& R);
  // The part of the background inside one cell (R: its content rectangle).
  void DrawCellBackground(TCanvas* C, Integer ACol, Integer ARow, const TRect& R, bool FixedCell);
  bool Ctl3D_ = true;

  // ---- Grouping and summary rows (AdvGridGroup.cpp) ----
  // Gives column 0 of the row a summary graphic (ARow: real row).
  void SetSummaryRow(Integer ARow);
  // The real column the grid is grouped by, -1 when none; the sub-grouped column likewise.
  Integer GetGroupColumn() const { return GroupCol_; }
  Integer GetSubGroupColumn() const { return SubGroupCol_; }

  // ---- Floating footer (AdvGridFooter.cpp) ----
  TFooterPanel* GetFooterPanel() const { return FooterPanel_; }
  void InvalidateFooter();
  void FooterRowChanged() override;
  // Aggregates of a column over rows FromRow..ToRow (displayed rows, or real rows when ToRow
  // reaches past the shown data rows).
  Double ColumnSum(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnAvg(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnMin(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnMax(Integer ACol, Integer FromRow, Integer ToRow);
  // The selection step of a shown floating footer; false refuses the cell (the footer row).
  bool FooterSelectCell(Integer ACol, Integer ARow);
  // A row was appended below the footer row: the footer's cells move down to the new last row.
  void FooterRowAppended();
  // Appends an empty row above a fixed-last-row footer; false without one.
  bool AppendRowAboveFooter();
  // Set while the footer panel draws cells through the grid.
  bool GetFooterPainting() const { return FooterPainting_; }
  void SetFooterPainting(bool V) { FooterPainting_ = V; }
  TFooterPaintEvent OnFooterPaint;

  // ---- Nodes (AdvGridNodes.cpp) ----
  bool IsNode(Integer ARow);
  bool IsSummaryRow(Integer ARow);
  // Tree line shape below a row: 0 node row, 1 ends here, 2 goes on down.
  Integer GetNodeLineKind(Integer ARow);
  bool IsNodeContracted(Integer ARow);
  Integer GetNodeLevel(Integer ARow);
  Integer GetNodeSpan(Integer ARow);
  void AddNodeSpan(Integer ARow, Integer Amount);
  // Rows taking real indexes: ARow counts hidden rows too.
  void AddNode(Integer ARow, Integer Span);
  void RemoveNode(Integer ARow);
  void RemoveAllNodes();
  void ExpandNode(Integer ARow);
  void ContractNode(Integer ARow);
  void ExpandAllNodes();
  void ContractAllNodes();
  Integer GetParentNodeRow(Integer ARow);
  bool IsNodeGlyphHit(Integer ARow, Integer X);
  void InsertRealRow(Integer ARow);
  void RemoveRealRow(Integer ARow);
  void InsertNodeChildRow(Integer ARow, Integer Offset);
  void RemoveNodeChildRow(Integer ARow);
  // Shows a contracted node's block and marks it expanded (ExpandNode without ExpandOne).
  void ShowNodeBlock(Integer ARow);
  // The column-0 properties of a real row, in view or not (made when Create and the row has
  // storage), which carry its node level.
  TCellProperties* NodeRowProperties(Integer ARealRow, bool Create);
  bool HTMLControlDown = false;  // a CONTROL button of an HTML cell is held down
  bool BlinkOn = true;           // blink phase of HTML cells

  // ---- Cell content (AdvGridCells.cpp) ----
  // The text step of a cell; answers the width the text took plus 2 (0 when not measured).
  Integer DrawCellText(TCanvas* Canvas, Integer ACol, Integer ARow, TRect R, TGridDrawState AState, Integer SelRow,
                       bool WordWrap, TAlignment HAlign, TVAlignment VAlign, TColor RememberedBrush,
                       TColor RememberedFont);
  void DrawRTFCell(Integer ACol, Integer ARow, TRect R, TCanvas* Canvas, TGridDrawState AState);
  void DrawSortIndicator(TCanvas* Canvas, Integer ACol, Integer Y, Integer X);
  // Whether the cell shows the sort indicator of its column.
  bool ShowsSortIndicator(Integer ACol, Integer ARow);
  TPoint GetCellTextSize(Integer ACol, Integer ARow, bool WordWrapped);
  // The angle of a rotated-text cell; false for other cells.
  virtual bool GetRotatedAngle(Integer ACol, Integer ARow, Integer& Angle);
  // The hidden rich edit through which RTF cells are drawn and measured.
  TRichEdit* GetHiddenRichEdit();
  void CellToRichEdit(Integer ACol, Integer ARow);
  Cardinal GetVertTextFlag() const { return VAlignPlacement_; }

  // ---- Cell values and graphics (AdvGridCells.cpp) ----
  Integer GetCellInteger(Integer ACol, Integer ARow);
  void SetCellInteger(Integer ACol, Integer ARow, Integer Value);
  Double GetCellFloat(Integer ACol, Integer ARow);
  void SetCellFloat(Integer ACol, Integer ARow, Double Value);
  Double GetFloatByRealRow(Integer ACol, Integer ARow);
  WideString GetWideCells(Integer ACol, Integer ARow);
  void SetWideCells(Integer ACol, Integer ARow, const WideString& Value);
  // The room of the graphic on screen or on paper (see GetCellPrintGraphicSize).
  TPoint GraphicSize(Integer ACol, Integer ARow, bool Printing, Double Scale = 1.0, Integer AvailWidth = 0,
                     Integer AvailHeight = 0);
  TCellGraphic* CreateCellGraphic(Integer ACol, Integer ARow);
  bool RemoveCellGraphic(Integer ACol, Integer ARow);
  bool RemoveCellGraphicOfType(Integer ACol, Integer ARow, TCellType CellType);
  // The image number list of a ctImages cell (kept as the graphic's object), nil otherwise.
  TObject* GetCellImages(Integer ACol, Integer ARow);
  Integer GetCellGraphicKey(Integer ACol, Integer ARow);

  // ---- Cell types: queries, state and attaching graphics (AdvGridGraphics.cpp) ----
  // Graphics are looked up by real column; rectangles use displayed columns.
  bool GetRadioIndex(Integer ACol, Integer ARow, Integer& Index);
  // The item list of the radio group in the base cell of the cell's merged area, nil elsewhere.
  TStrings* GetRadioItems(Integer ACol, Integer ARow);
  bool IsRadioCell(Integer ACol, Integer ARow);
  // The space key on a radio cell: the next item (wrapping) becomes the chosen one.
  bool SelectNextRadioItem(Integer ACol, Integer ARow, bool RespectReadOnly);
  bool HasCheckBox(Integer ACol, Integer ARow);
  bool IsCheckBoxHit(Integer ACol, Integer ARow, Integer X, Integer Y);
  bool GetCheckBoxState(Integer ACol, Integer ARow, bool& State);
  bool SetCheckBoxState(Integer ACol, Integer ARow, bool State);
  void CheckAllInColumn(Integer ACol);
  void UncheckAllInColumn(Integer ACol);
  void SetButtonDown(Integer ACol, Integer ARow, bool Down);
  bool IsButtonCell(Integer ACol, Integer ARow);
  // The drawn button of a button cell; an empty rectangle without graphic.
  void GetButtonRect(Integer ACol, Integer ARow, TRect& Rect);
  // Check boxes, radio groups and buttons: cells that open no in-place editor.
  bool HasCellControl(Integer ACol, Integer ARow);
  bool GetCellComment(Integer ACol, Integer ARow, std::string& Comment);
  void GetCellErrorRange(Integer ACol, Integer ARow, Integer& ErrFrom, Integer& ErrLen);
  // Each replaces the cell's graphic. Bitmaps, icons and pictures passed in stay the caller's;
  // item lists, glyphs and image numbers are copied and owned by the graphic.
  TCellGraphic* AddBitmap(Integer ACol, Integer ARow, TBitmap* ABitmap, bool Transparent, TCellHAlign HAlign,
                          TCellVAlign VAlign);
  TCellGraphic* AddIcon(Integer ACol, Integer ARow, TIcon* AIcon, TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddImageIdx(Integer ACol, Integer ARow, Integer Index, TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddDataImage(Integer ACol, Integer ARow, Integer Offset, TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddMultiImage(Integer ACol, Integer ARow, const std::vector<Integer>& Indexes, bool SideBySide,
                              TCellHAlign HAlign, TCellVAlign VAlign);
  // ctCheckBox keeps its state; with Data the cell text is the state (check-true text: checked).
  TCellGraphic* AddCheckBox(Integer ACol, Integer ARow, bool State, bool Data);
  // ctVirtCheckBox: checked while the cell's display text (also from OnGetDisplText) is the
  // check-true text; toggling writes the check-true or check-false text.
  TCellGraphic* AddVirtCheckBox(Integer ACol, Integer ARow);
  TCellGraphic* AddRotated(Integer ACol, Integer ARow, Integer Angle, const std::string& Text);
  TCellGraphic* AddRadio(Integer ACol, Integer ARow, bool SideBySide, TStrings* Items, Integer Index);
  TCellGraphic* AddPicture(Integer ACol, Integer ARow, TPicture* APicture, Integer StretchMode, Integer Margin,
                           TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddFilePicture(Integer ACol, Integer ARow, const std::string& FileName, Integer StretchMode,
                               Integer Margin, TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddProgress(Integer ACol, Integer ARow, TColor Color, TColor RestColor);
  // Text colours on the bar and on the rest, a one-directive format and the value range.
  TCellGraphic* AddProgressFormatted(Integer ACol, Integer ARow, TColor Color, TColor RestColor, TColor FontColor,
                                     TColor RestFontColor, const std::string& Fmt, Integer Minimum, Integer Maximum);
  TCellGraphic* AddProgressPie(Integer ACol, Integer ARow, TColor Color, Integer Percentage);
  TCellGraphic* AddRangeIndicator(Integer ACol, Integer ARow, Integer Range, TColor NegColor, TColor PosColor,
                                  bool ShowValue);
  TCellGraphic* AddXPProgress(Integer ACol, Integer ARow, Integer Minimum, Integer Maximum);
  TCellGraphic* AddComment(Integer ACol, Integer ARow, const std::string& Comment, TColor Color = clNone);
  TCellGraphic* AddButton(Integer ACol, Integer ARow, Integer BWidth, Integer BHeight, const std::string& Caption,
                          TCellHAlign HAlign, TCellVAlign VAlign);
  TCellGraphic* AddBitButton(Integer ACol, Integer ARow, Integer BWidth, Integer BHeight,
                             const std::string& Caption, TBitmap* Glyph, TCellHAlign HAlign, TCellVAlign VAlign);
  std::function<void(TObject* Sender, Integer ARow, bool& CanInsert)> OnCanInsertRow;
  // The cell's graphic (real column) with its alignments, whether text is drawn beside it and
  // the room it takes; nil without graphic.
  TCellGraphic* GetCellGraphicInfo(Integer ACol, Integer ARow, TCellVAlign& VAlign, TCellHAlign& HAlign,
                                   bool& TextBeside, Integer& Height, Integer& Width);
  // Where a graphic of W x H goes in the content rectangle R of a cell whose text took
  // TextWidth (the text step's answer) and that has the given alignments.
  TRect PlaceCellGraphic(TRect R, const TCellGraphic* G, Integer W, Integer H, Integer TextWidth, TAlignment HAlign,
                         TVAlignment VAlign);
  // Where the painter puts the graphic of a cell (displayed column); empty without graphic.
  TRect CellGraphicRect(Integer ACol, Integer ARow);
  // The width plain text takes beside a graphic of GW x GH in the content rectangle R, plus 2
  // (as the text step answers it); 0 for empty or formatted text.
  Integer MeasureTextBesideGraphic(Integer ACol, Integer ARow, TRect R, Integer GW, Integer GH, TCellHAlign CH,
                                   TCellVAlign CV);

  // ---- Lifecycle helpers ----
  void ApplyScrollBarAlways(bool AHideOnly);
  void SaveColumnWidths();
  void LoadColumnWidths();
  void ApplyColumnStretch(Integer ACol);
  void InvalidateGrid();
  void DatePickerCloseUp();
  void RichEditSelectionChanged();
  void ApplyColumnHeaders();
  void ApplyRowHeaders();
  void ClearColumnHeaders();
  void ClearRowHeaders();
  bool GetThemesActive() const { return ThemesActive_; }
  bool GetComCtl6() const { return ComCtl6_; }
  UINT GetWheelMessage() const { return WheelMessage_; }
  Integer GetWheelLines() const { return WheelLines_; }
  Integer GetUpdateCount() const { return UpdateCount_; }
  void BeginUpdate() { ++UpdateCount_; }
  void EndUpdate();
  Integer GetPeakRowCount() const { return PeakRowCount_; }
  Integer GetPeakColCount() const { return PeakColCount_; }
  Integer GetRememberedFixedRows() const { return RememberedFixedRows_; }
  Integer GetRememberedFixedCols() const { return RememberedFixedCols_; }
  bool GetZeroDateFlag() const { return ZeroDate_; }
  void SetZeroDateFlag(bool V) { ZeroDate_ = V; }
  std::string GetCheckTrueText() const { return CheckTrue_; }
  std::string GetCheckFalseText() const { return CheckFalse_; }
  char GetPasswordChar() const { return PasswordChar_; }
  TPoint GetXYOffset() const { return XYOffset_; }
  bool GetEditingSuspended() const { return EditingSuspended_; }
  void SetEditingSuspended(bool V) { EditingSuspended_ = V; }
  bool GetSkipInvalidateOnce() const { return SkipInvalidateOnce_; }
  void SetSkipInvalidateOnce(bool V) { SkipInvalidateOnce_ = V; }
  // Called by the drop settings when the drop target registration changes.
  void UpdateDropTarget();
  // The balloon tooltip window follows Balloon.Enable (made once the grid has its window).
  void UpdateBalloon();
  void CreateBalloon();
  void DestroyBalloon();
  HWND GetBalloonWindow() const { return BalloonWnd_; }

  // ---- Hint window and tooltip notifications (AdvGridHint.cpp) ----
  THTMLHintWindow* GetHTMLHintWindow() const { return HTMLHintWindow_; }
  // WM_NOTIFY: the date picker editor's change and the balloon's text request.
  void WMNotify(TMessage& Message);
  // The cell whose balloon text was asked for last, and that text.
  TPoint GetBalloonCell() const { return BalloonCell_; }
  const std::string& GetBalloonText() const { return BalloonText_; }
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& ATitle, std::string& AText,
                     Integer& AIcon)>
      OnCellBalloon;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, TDateTime ADateTime)> OnDateTimeChange;

  // ---- In-place editing and validation (AdvGridEdit.cpp) ----
  bool CanEditShow() override;
  bool SelectCell(int ACol, int ARow) override;
  void ShowCellEditor(Integer ACol, Integer ARow);
  void EditorToCell(Integer ACol, Integer ARow);
  bool IsCellEditable(Integer ACol, Integer ARow);
  bool CellIsPassword(Integer ACol, Integer ARow);
  void SetComboFallbackIndex(Integer Index) { ComboFallbackIndex_ = Index; }
  Integer GetComboFallbackIndex() const { return ComboFallbackIndex_; }
  void RepaintActiveHeaders(Integer OldCol, Integer OldRow, Integer NewCol, Integer NewRow);
  void ResetColumnOrder();
  // Ends the edit in progress: the special editor's value goes to the cell, the default
  // editor is hidden. Acts only while an editor is active.
  void HideCellEditor();
  // Closes the open editor as Escape does: its cell keeps the text it had.
  void CancelCellEditor();
  // Opens the editor again on the current cell (after a refused value).
  void EditCurrentCell();
  void DoEditingDone(Integer ACol, Integer ARow);
  // The combo editor of edComboEdit and edComboList, created with the grid.
  TASGComboBox* GetComboEditor() const { return ComboEditor_; }
  TCheckBox* GetCheckEditor() const { return CheckEditor_; }
  TAsgSpinEdit* GetSpinEditor() const { return SpinEditor_; }
  TAsgEditBtn* GetEditBtnEditor() const { return EditBtnEditor_; }
  TAsgUnitEditBtn* GetUnitEditor() const { return UnitEditor_; }
  TButton* GetButtonEditor() const { return ButtonEditor_; }
  TControl* GetActiveEditor() const { return ActiveEditor_; }
  TEditorType GetEditorKind() const { return EditorKind_; }
  bool GetEditorActive() const { return EditorActive_; }
  bool GetValidating() const { return Validating_; }
  bool GetLastEditValid() const { return LastEditValid_; }
  bool GetInplaceEditorUsed() const { return InplaceEditorUsed_; }
  bool GetSuppressEditChange() const { return SuppressEditChange_; }
  void SetSuppressEditChange(bool V) { SuppressEditChange_ = V; }
  char32_t GetEditStartChar() const { return EditStartChar_; }
  void SetEditStartChar(char32_t V) { EditStartChar_ = V; }
  std::string GetEditStartText() const { return EditStartText_; }
  std::string GetOrigText() const { return OrigText_; }
  // The default editor was filled with Given for the cell it stands on: that text, left as it
  // is, is no edit (it may lack the cell's tags) and gives the cell back its own text.
  void NoteEditorFilled(const std::string& Given);
  // The kind of a cell's text (ClassifyCellText), plain throughout with PlainTextCells.
  Byte CellTextKind(const std::string& Text) const;
  std::string GetValidatedText() const { return ValidatedText_; }
  Integer GetEditCol() const { return EditCol_; }
  Integer GetEditRow() const { return EditRow_; }
  WideString GetEditWideText() const { return EditWideText_; }
  void SetEditWideText(const WideString& V) { EditWideText_ = V; }
  bool GetInternalMove() const { return InternalMove_; }
  void SetInternalMove(bool V) { InternalMove_ = V; }
  bool GetAdvancing() const { return Advancing_; }
  void SetAdvancing(bool V) { Advancing_ = V; }

  std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Valid)> OnCellValidate;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value, bool& Valid)>
      OnCellValidateWide;
  std::function<void(TObject* Sender, Integer OldRow, Integer NewRow, bool& Allow)> OnRowChanging;
  std::function<void(TObject* Sender, Integer OldCol, Integer NewCol, bool& Allow)> OnColChanging;
  std::function<void(TObject* Sender, Integer OldRow, Integer OldCol, Integer NewRow, Integer NewCol, bool& Allow)>
      OnCellChanging;
  std::function<void(TObject* Sender, Integer OldRow, Integer NewRow)> OnRowUpdate;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex, std::string ASelection)>
      OnComboChange;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex, std::string ASelection,
                     TObject* AObject)>
      OnComboObjectChange;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value)> OnGetEditWideText;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, const WideString& Value)> OnSetEditWideText;
  std::function<void(TObject* Sender, TRect R)> OnCellsChanged;
  TNotifyEvent OnEditingDone;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string Value)> OnEditChange;
  // Sender is the default editor in the clipboard events.
  std::function<void(TObject* Sender, bool& Allow)> OnClipboardCopy, OnClipboardCut, OnClipboardPaste;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Allow)>
      OnClipboardBeforePasteCell;
  int GetEditLimit() override { return MaxEditLength_; }

  // ---- Clipboard copy and paste (AdvGridClipboard.cpp), the binary cell stream
  // (AdvGridStream.cpp) ----
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void CopyRangeToClipboard(const TGridRect& Range, bool Disjunct);
  void CopyCellRTFToClipboard(Integer ACol, Integer ARow);
  void CopyCellStreamToClipboard(const TGridRect& Range);
  // The number of cells of a cell-stream block, of fields of a text paste, else 0.
  Integer PasteClipboardAt(Integer ACol, Integer ARow);
  // A TAB / line-break block; the number of fields read (the empty rest after a final line
  // break included). The whole block is read before a cell changes.
  Integer PasteTextAt(Integer ACol, Integer ARow, const std::string& Text);
  // X: fields of the widest line; Y: lines ending with a line break minus empty lines.
  void MeasureTextBlock(const std::string& Text, TPoint& Size);
  void ExtendSelectionToMerged();
  void SaveCellStream(const TGridRect& Range, TStream* Stream);
  // Reads from the stream's position to its end. The whole stream is checked first: an invalid
  // one raises EReadError and leaves the grid unchanged. Cells landing outside the grid are
  // dropped.
  void LoadCellStream(TPoint Target, TStream* Stream);
  // The random id a cell stream carries, so a paste recognises a block this grid copied.
  Cardinal GetStreamID();
  TPoint GetCopyOrigin() const { return CopyOrigin_; }
  bool GetLastCopy() const { return LastCopy_; }
  // The size (columns, rows) of the block the last paste read.
  TPoint GetPastedBlockSize() const { return PastedBlock_; }
  bool GetCustomClick() const { return CustomClick_; }
  void SetCustomClick(bool V) { CustomClick_ = V; }
  // The clipboard keys of the key-down handling; true when Key was one of them.
  bool ClipboardShortCutKey(Word Key, TShiftState Shift);
  // Limits to which a paste may grow the grid, and of a stream's size in bytes.
  static constexpr Integer MaxClipboardColCount = 4096, MaxClipboardRowCount = 1 << 20;
  static constexpr Int64 MaxCellStreamSize = Int64(256) << 20;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value, bool& Allow)>
      OnClipboardBeforePasteWideCell;

 private:
  // Parses, grows the grid as allowed and loads a stream block at a cell; the block's cells.
  Integer PasteCellStreamAt(Integer ACol, Integer ARow, const std::string& Bytes);
  TPoint CopyOrigin_{0, 0}, PastedBlock_{0, 0};
  bool LastCopy_ = false, CustomClick_ = false;
  Cardinal StreamID_ = 0;

 public:

  // ---- Events of the hooks and this layer ----
  TGridHintEvent OnGridHint;
  TOfficeHintEvent OnOfficeHint;
  TGridColorEvent OnGetCellColor;
  TGridColorEvent OnGetCellPrintColor;
  TGridBorderEvent OnGetCellBorder;
  TGridBorderEvent OnGetCellPrintBorder;
  TGridAlignEvent OnGetAlignment;
  TGridFormatEvent OnGetFormat;
  TGetEditorTypeEvent OnGetEditorType;
  TIsFixedCellEvent OnIsFixedCell;
  TCanEditCellEvent OnCanEditCell;
  TIsPasswordCellEvent OnIsPasswordCell;
  TWordWrapEvent OnGetWordWrap;
  THasComboEvent OnHasComboBox;
  TGetCheckEvent OnGetCheckTrue;
  TGetCheckEvent OnGetCheckFalse;
  TClickCellEvent OnDatePickerCloseUp;
  TNotifyEvent OnRichEditSelectionChange;
  TRowDisjunctSelectEvent OnRowDisjunctSelect;
  TAutoInsertRowEvent OnRowDisjunctSelected;
  // Stored only: printing and custom cell sizing are not part of this system.
  TCustomCellSizeEvent OnCustomCellSize;
  TGridPrintStartEvent OnPrintStart;
  TGridPrintCancelEvent OnPrintCancel;
  TGridPrintPageEvent OnPrintPage;
  TGridPrintNewPageEvent OnPrintNewPage;
  TGridPrintPageDoneEvent OnPrintPageDone;
  TGridPrintColumnWidthEvent OnPrintSetColumnWidth;
  TGridPrintRowHeightEvent OnPrintSetRowHeight;
  TDoFitToPageEvent OnFitToPage;
  TSelectionChangedEvent OnSelectionChanged;
  TAutoInsertRowEvent OnAutoInsertRow;
  TAutoInsertRowEvent OnAutoDeleteRow;
  TCellSaveLoadEvent OnSaveCell;
  TCellSaveLoadEvent OnLoadCell;
  TFloatFormatEvent OnGetFloatFormat;
  TCustomCellDrawEvent OnCustomCellDraw;
  TGridBorderPropEvent OnGetCellBorderProp;
  TNotifyEvent OnAfterPaint;

  // ---- Rows and columns: insertion, removal, clearing (AdvGridRows.cpp) ----
  void DoDeleteRows(Integer RowIndex, Integer RCount, bool AdjustHidden);
  void RemoveRowsFramed(Integer Count, Integer ChangedFrom, Integer ChangedTo, const std::function<void()>& TakeRows);
  void ClearRows(Integer RowIndex, Integer RCount);
  void ClearCols(Integer ColIndex, Integer CCount);
  // Every cell of every row and column, hidden columns and hidden rows included; dimensions stay.
  void ClearAll();
  void Clear() { ClearAll(); }
  // The cells outside the fixed rows, columns, footers and right columns.
  void ClearNormalCells();
  void RemoveSelectedRows();
  void ClearSelectedCells();
  bool IsWideCell(Integer ACol, Integer ARow);
  // Set while the sort clears its scratch rows, which share properties with real rows.
  bool GetClearingScratchRows() const { return ClearingScratchRows_; }
  void SetClearingScratchRows(bool V) { ClearingScratchRows_ = V; }
  std::string GetLookupText() const { return LookupText_; }
  void SetLookupText(const std::string& V) { LookupText_ = V; }
  // Controls placed over cells (rows are real rows); not owned, the entries are.
  TControlList* GetCellControls() { return CellControls_.get(); }
  void AddCellControl(Integer ACol, Integer ARealRow, TControl* AControl);
  void RepositionCellControls();
  const std::vector<Byte>& ModifiedRowList() const { return ModifiedRows_; }

  // ---- Hidden columns and rows (AdvGridRows.cpp) ----
  bool IsHiddenColumn(Integer ACol) const;
  Integer GetHiddenColCount() const { return HiddenColCount_; }
  Integer GetTotalColCount() const { return GetColCount() + HiddenColCount_; }
  Integer MapRealToDisplayCol(Integer ACol) const;
  Integer RealColOf(Integer ACol) const { return MapDisplayToRealCol(ACol); }
  Integer DisplayColOf(Integer ACol) override { return MapRealToDisplayCol(ACol); }
  Integer GetRealCol() const { return MapDisplayToRealCol(GetCol()); }
  bool IsHiddenRow(Integer ARealRow) const;
  Integer GetHiddenRowCount() const { return HiddenStoredRowCount(); }
  Integer DisplayRowOf(Integer ARealRow) const { return MapRealToDisplayRow(ARealRow); }
  Integer RealRowOf(Integer ADisplayRow) const { return MapDisplayToRealRow(ADisplayRow); }
  // The index the disjunct row selection keeps for a displayed row: the real row when it
  // persists while rows are hidden.
  Integer RowSelectIndexOf(Integer ADisplayRow) const {
    return MouseActions_->GetRowSelectPersistent() ? RealRowOf(ADisplayRow) : ADisplayRow;
  }
  void HideRows(Integer FromRow, Integer ToRow);
  void HideRow(Integer ARow) { HideRows(ARow, ARow); }
  void HideRowList(const std::vector<Integer>& Rows);
  void UnHideRows(Integer FromRow, Integer ToRow);
  void UnHideRow(Integer ARow) { UnHideRows(ARow, ARow); }
  void UnHideAllRows();
  // The hidden-row store, ascending by real index.
  std::vector<TGridItem> HiddenRowItems() const;
  bool GetSaveFixedCells() const { return SaveFixedCells_; }
  void SetSaveFixedCells(bool V) { SaveFixedCells_ = V; }
  Integer SaveFirstCol() const;
  Integer SaveFirstRow() const;
  Integer SaveLastCol() const;
  Integer SaveLastRow() const;
  Integer SaveColCount() const;
  Integer SaveRowCount() const;
  Integer GetRow() const { return TBaseGrid::GetRow(); }
  void SetRow(Integer ARow);
  void HideSelection();
  void UnHideSelection();
  bool GetSelectionHidden() const { return SelectionHidden_; }

  // ---- CSV, spreadsheet and text-stream import (AdvGridImport*.cpp) ----
  // Each import reads and checks all of its input first and changes nothing when it is invalid.
  void ImportCsv(const std::string& FileName, bool Append, Integer MaxLines);
  void ImportCsvFile(const std::string& FileName, Integer MaxLines = -1) { ImportCsv(FileName, false, MaxLines); }
  // .xlsx and .ods through liborcus, .xls through FreeXL; an empty sheet name takes the active sheet.
  void ImportExcelSheet(const std::string& FileName, const std::string& SheetName);
  void ImportExcelFile(const std::string& FileName) { ImportExcelSheet(FileName, std::string()); }
  void SaveCellsToStream(TStream* Stream);
  void LoadCellsFromStream(TStream* Stream);
  // An import or load of a whole grid: an open edit ends on its own record first, and a drag lets
  // go of its rows, which hold other records afterwards.
  void ReplacingData();
  // '\0' detects the delimiter per import.
  char GetCsvDelimiter() const { return CsvDelimiter_; }
  void SetCsvDelimiter(char V) { CsvDelimiter_ = V; }
  std::function<void(TObject* Sender, SmallInt Progress)> OnFileProgress;
  // The text stream and the workbook imports never grow the grid beyond these; a CSV file's
  // columns are bounded by its data, and its lines by MaxImportRows.
  static constexpr Integer MaxImportCols = 1024;
  static constexpr Integer MaxImportRows = 50000000;
  // A CSV file or workbook is read up to the size of the largest cell stream; a longer one is refused.
  static constexpr Int64 MaxImportFileSize = MaxCellStreamSize;

  // ---- OLE drag and drop (AdvGridOle.cpp) ----
  // The cell under a screen point (-1 when none).
  void ScreenToCell(TPoint Pt, Integer& ACol, Integer& ARow);
  // The drag the mouse starts from the pressed cell (its real column): a column drag in a fixed
  // row with OleColumnDragDrop, else a text drag of the selection.
  void StartOleDrag(Integer ARow, Integer ACol);
  TGridRect GetDragSourceRange() const { return DragSourceRange_; }
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, bool& Allow)> OnOleDragOver;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Data, bool& Allow)> OnOleDrop;
  std::function<void(TObject* Sender, TGridRect ARect)> OnOleDropped;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, Integer DropCol)> OnOleDropCol;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& FileName, bool& Allow)>
      OnOleDropFile;
  std::function<void(TObject* Sender, int OLEEffect)> OnOleDragStop;

 private:
  friend class TGridDropTarget;
  friend class TGridDropSource;
  std::string OleDragText();
  void HideOleMarkers(bool Vertical, bool Right, bool Button);
  bool OleDropOnOwnSource(Integer ACol, Integer ARow) const;
  // While the grid's own text drag runs, and what a drop on this grid pasted during it.
  bool OleOwnDrag_ = false, OlePasted_ = false;
  TGridRect OlePastedRect_{};

 public:
  // ---- Edit text and current cell access (AdvGridSize.cpp) ----
  void GetStrippedCell(Integer ACol, Integer ARow, std::string& S);
  std::string GetStrippedCell(Integer ACol, Integer ARow);
  void GetCellByRealRow(Integer ACol, Integer ARealRow, std::string& S);
  std::string GetCellByRealRow(Integer ACol, Integer ARealRow);
  // The kept texts of a hidden row, nil when the row is not hidden (valid until the next call).
  TStrings* GetHiddenRowCells(Integer ARealRow);
  void RichEditToText(TRichEdit* Editor, std::string& S);
  void CellToRichEdit(Integer ACol, Integer ARow, TRichEdit* Editor);
  bool GetEditTextFetched() const { return EditTextFetched_; }
  void SetEditTextFetched(bool V) { EditTextFetched_ = V; }
  TCursor GetNormalCursor() const { return NormalCursor_; }
  // The control's cursor, kept as the cursor that hovering restores.
  void SetCursor(TCursor V);
  bool GetIntegralHeight() const { return IntegralHeight_; }
  void SetIntegralHeight(bool V);

  // ---- Auto sizing and measuring (AdvGridSize.cpp) ----
  void AutoSizeColumns(bool DoFixedCols, Integer Padding);
  void AutoSizeCol(Integer ACol, bool OnlyGrow);
  void AutoSizeCol(Integer ACol) { AutoSizeCol(ACol, AutoSizeOnlyGrow_); }
  void AutoSizeRow(Integer ARow, bool OnlyGrow);
  void AutoSizeRow(Integer ARow) { AutoSizeRow(ARow, AutoSizeOnlyGrow_); }
  void AutoSizeRows(bool DoFixedRows, Integer Padding);
  void SizeRowToLines(Integer ARow, Integer Lines, Integer Extra);
  Integer RowLineCount(Integer ARow);
  bool IsCellSelected(Integer ACol, Integer ARow);
  // The selected cells as TAB and CR LF separated text. Field, when given, turns each cell's
  // plain text into its field (in place of quoting multi-line cells).
  std::string GetSelectionText(const std::function<std::string(const std::string&)>& Field = nullptr);
  void PlaceRotatedText(TRect& R, Integer Angle, const std::string& Text, Integer HAlign, Integer VAlign);
  void RepaintCellRange(const TGridRect& R);
  // Column and row limits of automatic sizing (0: no limit) and the only-grow switch.
  Integer MinColWidth = 0, MaxColWidth = 0, MinRowHeight = 0, MaxRowHeight = 0;
  bool FullHeightGraphics = false;
  bool QuoteMultiLineCopy = false;
  bool GetAutoSizeOnlyGrow() const { return AutoSizeOnlyGrow_; }
  void SetAutoSizeOnlyGrow(bool V) { AutoSizeOnlyGrow_ = V; }
  // The row the sort remembers as current; SwapRows keeps it on its data.
  Integer SortCurrentRow = -1;
  // Forgets the row last reported to OnRowUpdate, so the next row set reports -1 as the old row.
  void ForgetRowUpdate() { LastRowUpdate_ = -1; }
  // The original order of the rows by real row (rows out of view counted): each row's place
  // before the sorts, -1 for a row that came since. Rows take their entries with them.
  std::vector<Integer>& OriginalOrder() { return OriginalOrder_; }
  std::function<void(TObject* Sender, Integer ACol, Integer& AWidth)> OnUpdateColumnSize;
  std::function<void(TObject* Sender, Integer ACol, bool& Allow)> OnColumnSize;
  std::function<void(TObject* Sender, Integer ARow, bool& Allow)> OnRowSize;

  // ---- Find (AdvGridFind.cpp) ----
  // Start (-1, -1) begins at the first cell (the last one backwards), any other start after it;
  // Found is (-1, -1) when nothing matches. The scan does not wrap around.
  void SearchCells(TPoint Start, const std::string& Text, TPoint& Found, TFindOptions Options, bool Wide,
                   const WideString& WideText);
  void FindCell(TPoint Start, const std::string& Text, TPoint& Found, TFindOptions Options);
  // The cell test under the options and find text of the last search.
  bool CellMatchesFind(Integer ACol, Integer ARow, bool Wide);
  TPoint GetLastFoundCell() const { return LastFoundCell_; }
  void SetLastFoundCell(TPoint V) { LastFoundCell_ = V; }
  Integer GetFindSearchColumn() const { return FindSearchColumn_; }
  void SetFindSearchColumn(Integer V) { FindSearchColumn_ = V; }
  Integer GetFindSearchRow() const { return FindSearchRow_; }

  // ---- Filter (AdvGridFilter.cpp) ----
  bool GetFilterActive() const { return FilterActive_; }
  // On hides the normal rows that fail the filter, off shows every hidden row again; both
  // recalculate the footers, also when the value stays.
  void SetFilterActive(bool V);
  void ApplyFilter();
  std::function<void(TObject* Sender, short Progress)> OnFilterProgress;

  // ---- Search footer (AdvGridSearchFooter.cpp). The strips at the bottom of the grid: the
  // search panel lies at the very bottom, the floating footer's panel right above it. ----
  TSearchPanel* GetSearchPanel() const { return SearchPanel_; }
  // The height the search panel takes at the bottom of the window (0 while hidden).
  Integer SearchPanelHeight() const;
  // The strip keeps its room: the client area the cells use ends above it, so no row hides
  // behind it at the end of the rows; child panels are still aligned in the whole area.
  TRect GetClientRect() const override;
  void AdjustClientRect(TRect& Rect) override;
  void SyncSearchPanel();
  void SearchEditChanged(TObject* Sender);
  void SearchFooterFindNext(TObject* Sender);
  void SearchFooterFindPrevious(TObject* Sender);
  void SearchFooterClose(TObject* Sender);
  void SearchFooterHighlightClick(TObject* Sender);
  // Steps other layers run while the search footer is shown: Ctrl+F gives its edit the focus
  // (true when it took the key), a cell about to become current is scrolled above the strip, an
  // ended edit repaints the strip, scrolling down keeps the current cell above it.
  bool SearchFooterShortcut(Word Key, TShiftState Shift);
  void SearchFooterRevealRow(Integer ACol, Integer ARow);
  void SearchFooterRepaint();
  void SearchFooterTopLeftStep();
  // After the framework's vertical scrolling: the last rows stay clear of the strip.
  void SearchFooterScrolled(Integer Code);
  // Runs the framework's handling of a key: a key other than the paging and vertical ones keeps
  // TopRow while the strip is shown at the end of the rows; Down or PgDn on the last row then
  // scroll the current cell above the strip.
  void SearchFooterKeyDown(Word Key, const std::function<void()>& FrameworkKey);
  std::function<void(TObject* Sender, const std::string& Value, bool& DefaultSearch)> OnSearchEditChange;

 private:
  void CreateSearchPanel();
  // Parents the search panel to the grid when the grid's window is made.
  void PlaceSearchPanel();
  void SearchFooterKeepRowAbove();
  TFindOptions FindOptions_;
  std::string FindText_;
  WideString FindWideText_;
  TPoint LastFoundCell_{-1, -1};
  Integer FindSearchColumn_ = 0, FindSearchRow_ = 0;
  bool FilterActive_ = false;
  Integer FilterFixedRows_ = 1;
  TSearchPanel* SearchPanel_ = nullptr;  // owned as a component
  bool SearchScrolling_ = false;

 protected:
  std::string GetEditText(int ACol, int ARow) override;
  std::string EditorTextOf(const std::string& Stored) const override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                       TGridDrawInfo& FixedInfo) override;
  void CreateWnd() override;
  void Resize() override;
  TInplaceEdit* CreateEditor() override;
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
  void Paint() override;

 private:
  friend class TDragDropSettings;
  friend class TFooterPanel;
  void GrowList(std::vector<Byte>& L, Integer Count) {
    if (static_cast<Integer>(L.size()) < Count) L.resize(static_cast<size_t>(Count), 0);
  }
  std::unique_ptr<TCustomIniFile> OpenColumnStore();
  void SetRowColorPart(Integer ARow, TColor Value, int Part);
  bool Designing() const { return InState(csDesigning); }

  std::unique_ptr<TMouseActions> MouseActions_;
  std::unique_ptr<TNavigation> Navigation_;
  std::unique_ptr<TColumnSize> ColumnSize_;
  std::unique_ptr<TSizeWhileTyping> SizeWhileTyping_;
  std::unique_ptr<TGrouping> Grouping_;
  std::unique_ptr<TDragDropSettings> DragDropSettings_;
  std::unique_ptr<TBalloonSettings> Balloon_;
  std::unique_ptr<TShowModified> ShowModified_;
  std::unique_ptr<TDragScrollOptions> DragScrollOptions_;
  std::unique_ptr<TGridProgressAppearance> ProgressAppearance_;
  std::unique_ptr<THTMLSettings> HTMLSettings_;
  std::unique_ptr<TPrintSettings> PrintSettings_;
  std::unique_ptr<TFloatingFooter> FloatingFooter_;
  TFooterPanel* FooterPanel_ = nullptr;  // owned as a component
  bool FooterPainting_ = false;
  // Grouping: the grouped column with its width and its header and footer texts, kept while
  // the column is out; the sub-grouped column apart.
  Integer GroupCol_ = -1, GroupColWidth_ = 0, SubGroupCol_ = -1;
  // The grouped column's texts in every fixed row and footer, kept while the column is out.
  std::vector<std::string> GroupHeaderTexts_, GroupFooterTexts_;
  std::unique_ptr<TSearchFooter> SearchFooter_;
  std::unique_ptr<TSortSettings> SortSettings_;
  std::unique_ptr<TControlLook> ControlLook_;
  std::unique_ptr<TCellNode> CellNode_;
  // Nodes added and not removed: HasNodes is asked for every cell painted, so it never scans rows.
  Integer NodeCount_ = 0;
  std::unique_ptr<TBands> Bands_;
  std::unique_ptr<TBackGround> BackGround_;
  std::unique_ptr<TFilter> Filter_;
  std::unique_ptr<TStringList> ColumnHeaders_, RowHeaders_, LookupItems_;
  std::unique_ptr<TFont> FixedFont_, ActiveCellFont_;
  std::unique_ptr<TBitmap> RowIndicator_;
  std::unique_ptr<TAdvHintInfo> OfficeHint_;
  std::unique_ptr<THTMLPictureCache> PictureCache_;
  std::unique_ptr<TCellGraphic> RowCheckGraphic_;
  std::unique_ptr<TGridDropTarget> DropTarget_;
  bool DropTargetRegistered_ = false;
  HWND DropTargetWnd_ = nullptr;
  TPictureContainer* PictureContainer_ = nullptr;
  TCustomImageList* GridImages_ = nullptr;
  TArrowWindow* ArrowWindows_[4] = {nullptr, nullptr, nullptr, nullptr};  // owned as components
  TPopupButton* PopupButton_ = nullptr;

  bool FixedRowAlways_ = false, FixedColAlways_ = false;
  Integer FixedFooters_ = 0, FixedRightCols_ = 0;
  Integer FixedRowHeight_ = 21;
  bool WordWrap_ = true;
  TVAlignment VAlignment_ = vtaTop;
  Cardinal VAlignPlacement_ = 0;
  TColor SelectionColor_ = 0xEACAB6, SelectionColorTo_ = clNone, SelectionTextColor_ = clBlack;
  bool SelectionRectangle_ = false, SelectionResizer_ = false, ShowSelection_ = true;
  Integer MaxEditLength_ = 0;
  bool AutoSizeValue_ = false;
  bool Flat_ = false;
  TScrollStyle ScrollBarsValue_ = ssBoth;
  TColor FixedGradientFrom_ = clWhite, FixedGradientTo_ = clBtnFace;
  TGridLook Look_ = glXP;
  bool AutoThemeAdapt_ = false;
  // Decoration of fixed cells by the look: before the text, and after the text and borders.
  void DrawLookBackground(TCanvas* C, Integer ACol, Integer ARow, const TRect& R);
  void DrawLookDecoration(TCanvas* C, TRect R);

  Integer RememberedFixedRows_ = 1, RememberedFixedCols_ = 1;
  Integer PeakRowCount_ = 0, PeakColCount_ = 0;
  std::vector<Byte> RowSelectList_, ColSelectList_, ModifiedRows_;
  // The modified marks of rows out of view, by real row: a mark comes back with its row.
  std::vector<Byte> HiddenModifiedRows_;
  // Rows leave the list lazily: a deselected row's flag in RowSelectList_ goes to 0 at once and
  // its entry stays until the list is compacted, in one pass, before it is read or shifted.
  mutable std::vector<Integer> SelectedRowList_;
  mutable size_t SelectedRowStale_ = 0;
  void CompactSelectedRows() const;
  std::unique_ptr<TIntList> MergeColumns_;
  bool ZeroDate_ = true;
  std::string CheckTrue_ = "Y", CheckFalse_ = "N";
  char PasswordChar_ = '*';
  TPoint XYOffset_{2, 2};
  bool SaveFormatted_ = true, SaveWithTags_ = true, SaveAllCells_ = true;
  Integer UpdateCount_ = 0;
  bool ThemesActive_ = false, ComCtl6_ = false;
  UINT WheelMessage_ = 0;
  Integer WheelLines_ = 0;
  bool EditingSuspended_ = false;
  bool SkipInvalidateOnce_ = false;
  bool GridLoaded_ = false;
  TCursor RememberedCursor_ = crDefault;
  HWND BalloonWnd_ = nullptr;
  TNotifyEvent RememberedFormResize_;
  TComponent* HookedForm_ = nullptr;
  Integer FormWidth_ = 0, FormHeight_ = 0;
  bool EditorShown_ = false, RangeSelecting_ = false;
  Integer ZoomFactor_ = 0;
  TColor SelectionRectangleColor_ = clBlack;
  std::vector<Cardinal> SortIndexes_;
  TRichEdit* HiddenRichEdit_ = nullptr;
  // In-place editing state.
  TASGComboBox* ComboEditor_ = nullptr;
  TCheckBox* CheckEditor_ = nullptr;
  TAsgSpinEdit* SpinEditor_ = nullptr;
  TAsgEditBtn* EditBtnEditor_ = nullptr;
  TAsgUnitEditBtn* UnitEditor_ = nullptr;
  TButton* ButtonEditor_ = nullptr;
  TControl* ActiveEditor_ = nullptr;
  TEditorType EditorKind_ = edNormal;
  bool EditorActive_ = false, Validating_ = false, EditDonePending_ = false, InplaceEditorUsed_ = false;
  bool LastEditValid_ = true, SuppressEditChange_ = false, InternalMove_ = false, Advancing_ = false;
  char32_t EditStartChar_ = 0;
  std::string EditStartText_, OrigText_, ValidatedText_;
  // The text the default editor was given, for which cell, and that cell's own text then.
  std::string EditGivenText_, EditGivenFrom_;
  TPoint EditGivenCell_{-1, -1};
  // Value as given to the editor standing on the base cell (RealCol, ARow): the cell's own text.
  bool IsEditorGivenText(Integer RealCol, Integer ARow, const std::string& Value);
  // Hides the editor and ends its edit without storing or validating anything.
  void DropCellEditor();
  // The editor stands on, or an edit waits for its validation in, a row from From to To - 1.
  bool EditorInRows(Integer From, Integer To) const;
  // A change of rows ends an open edit first (validated, then stored or dropped); one made by a
  // handler of the validation itself moves the edit's row with its record (-1: gone from view).
  void RowsChanging() override;
  void RowsChanged() override;
  void EndEditForRowChange();
  bool EndingForRowChange_ = false;
  const void* FollowedEditRow_ = nullptr;
  // The rows a drag holds (the row dragged by its header, the rows of an OLE drag's source)
  // follow their records across a change of rows by their storage; a row gone from view is -1.
  void HoldDragRows();
  void FollowDragRows();
  bool RowDragging_ = false;
  Integer RowDragOrigin_ = -1, ColumnsOnly_ = 0;
  std::vector<const void*> HeldDragRows_;
  Integer EditCol_ = 0, EditRow_ = 0, ComboFallbackIndex_ = -1, LastRowUpdate_ = -1;
  WideString OrigWideText_, EditWideText_;
  void CreateCellEditors();
  void FreeCellEditors();

  // ---- Editor controls, the custom link, navigation and in-cell controls ----
  // (AdvGridEdit.cpp, AdvGridEditNav.cpp; the control classes are in AdvGridEditors.h)
 public:
  TAdvStringGridCheck* GetCellChecker() const { return CellChecker_; }
  void SetCellChecker(TAdvStringGridCheck* V);
  // Not owned; the application clears it before it frees the link.
  TEditLink* GetEditLink() const { return EditLink_; }
  void SetEditLink(TEditLink* V);
  TGridDatePicker* GetDateEditor() const { return DateEditor_; }
  TAdvRichEdit* GetRichEditor() const { return RichEditor_; }
  TGridUniEdit* GetUniEditor() const { return UniEditor_; }
  TGridUniCombo* GetUniComboEditor() const { return UniComboEditor_; }
  TGridUniEditBtn* GetUniEditBtnEditor() const { return UniEditBtnEditor_; }
  TGridUniMemo* GetUniMemoEditor() const { return UniMemoEditor_; }
  TGridTransEdit* GetFixedCellEditor() const { return TransEditor_; }
  TControlEdit* GetControlEdit() const { return ControlEdit_; }
  TControlCombo* GetControlCombo() const { return ControlCombo_; }
  void SetEditorActive(bool V) { EditorActive_ = V; }
  void SetValidatingFlag(bool V) { Validating_ = V; }
  // The merged rectangle of a cell with its trailing grid line: an editor one pixel narrower and
  // lower than it covers the cell exactly and leaves the grid lines visible.
  TRect CellEditorRect(Integer ACol, Integer ARow) const;
  // Where an editor of the cell stands: CellEditorRect, one pixel in on the left in a right-to-left grid.
  TRect PlacedEditorRect(Integer ACol, Integer ARow) const;
  // Size-while-typing: the column fits its widest text, the row its tallest.
  void SizeColumnWhileTyping(Integer ACol);
  void SizeRowWhileTyping(Integer ARow);
  void SetLastEditValid(bool V) { LastEditValid_ = V; }
  bool GetIgnoreFocus() const { return IgnoreFocus_; }
  void SetIgnoreFocus(bool V) { IgnoreFocus_ = V; }
  // A closing popup editor: focus arrivals are ignored until the messages that its deactivation
  // set off have been handled.
  void IgnoreFocusWhilePopupCloses();
  bool GetCaretAtClick() const { return CaretAtClick_; }
  void SetCaretAtClick(bool V) { CaretAtClick_ = V; }
  bool GetExitingByKey() const { return ExitingByKey_; }
  TPoint GetAdvanceOrigin() const { return AdvanceOrigin_; }
  // The window procedure a custom link's control had before the grid hooked it.
  TWndMethod& SavedLinkWindowProc() { return SavedLinkProc_; }
  // Moves to the next (previous) cell Tab may enter; wraps; stays put when none qualifies.
  void AdvanceOnTab(bool Backward);
  // Moves to the next (previous) editable cell after an edit; may append a row or column.
  void AdvanceToNextCell(Integer ACol, Integer ARow, bool Reopen, bool Chained, bool Forward, bool ForceReopen,
                         bool IgnoreAdvanceOnEnter);
  // Ends a special editor on Tab, an arrow or Enter and carries the key to the grid.
  void EditorExitKey(Word Key, TShiftState Shift);
  void FocusNextCellControl(Integer ACol, Integer ARow, const std::string& AfterID);
  Integer FirstNavigableCol();
  Integer VisibleRightFixedCols();
  bool HasNodes() override;
  Integer GetNodeIndent(Integer ARow) override;
  // The column order kept for column moves: 0 .. ColCount - 1 after ResetColumnOrder.
  const std::vector<Integer>& GetColumnOrder() const { return ColumnOrder_; }
  // In-cell form controls.
  void ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType, Integer ARow, Integer RealCol,
                             Integer ACol, TRect R, const std::string& CtrlVal, const std::string& CtrlID);
  void CellControlEditDone(TObject* Sender);
  TPoint GetControlCell() const { return ControlCell_; }
  std::string GetControlID() const { return ControlID_; }
  std::string GetControlType() const { return ControlType_; }
  bool GetControlEditActive() const { return ControlEditActive_; }

  std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& S)> OnEllipsClick;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, Integer AValue, bool UpDown)> OnSpinClick;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, Double AValue, bool UpDown)> OnFloatSpinClick;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, TDateTime AValue, bool UpDown)> OnDateSpinClick;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, TDateTime AValue, bool UpDown)> OnTimeSpinClick;
  std::function<void(TObject* Sender, Integer ARow)> OnEndRowSize;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, TEditLink* AEditLink)> OnGetEditorProp;
  std::function<void(TObject* Sender, bool& CanAdd)> OnCanAddRow;
  std::function<void(TObject* Sender, Integer ARow)> OnAutoAddRow;
  std::function<void(TObject* Sender, Integer ACol)> OnAutoInsertCol;
  std::function<void(TObject* Sender, Integer OldRow, Integer OldCol, Integer& NewRow, Integer& NewCol, bool& Allow)>
      OnAutoAdvance;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& CtrlID,
                     const std::string& CtrlType, const std::string& CtrlVal, TStringList* Values, bool& Edit,
                     Integer& DropCount)>
      OnControlComboList;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& CtrlID,
                     const std::string& CtrlType, const std::string& CtrlVal)>
      OnControlEditDone, OnControlClick;

 private:
  TAdvStringGridCheck* CellChecker_ = nullptr;
  TEditLink* EditLink_ = nullptr;
  TWndMethod SavedLinkProc_;
  TGridDatePicker* DateEditor_ = nullptr;
  TAdvRichEdit* RichEditor_ = nullptr;
  TGridUniEdit* UniEditor_ = nullptr;
  TGridUniCombo* UniComboEditor_ = nullptr;
  TGridUniEditBtn* UniEditBtnEditor_ = nullptr;
  TGridUniMemo* UniMemoEditor_ = nullptr;
  TGridTransEdit* TransEditor_ = nullptr;
  TControlEdit* ControlEdit_ = nullptr;
  TControlCombo* ControlCombo_ = nullptr;
  bool IgnoreFocus_ = false, CaretAtClick_ = false, ExitingByKey_ = false, CancellingEdit_ = false;
  TPoint AdvanceOrigin_{0, 0};
  std::vector<Integer> ColumnOrder_;
  TPoint ControlCell_{0, 0};
  std::string ControlID_, ControlType_;
  bool ControlEditActive_ = false;
  // Values refused by validation so far: a cell move that ended an edit whose value was
  // refused does not happen.
  Integer Refusals_ = 0;
  bool ClosingEditor_ = false;
  // One step of Tab navigation (without the key event and the editability repeat).
  void TabStep(bool Backward);
  void TabEndAction();
  // One step of the advance after an edit; answers the target, or false when it ends there.
  bool AdvanceStep(Integer& ACol, Integer& ARow, bool Forward);
  void ReopenAfterAdvance(Integer StartCol, Integer StartRow, bool ForceReopen);
  // Whether the floating footer shows the last row; growing rows for a paste keeps it last.
  bool FooterRowShown() const;
  void GrowRowsAboveFooter(Integer NewCount);
  void AppendEmptyRow();
  // Rows, hidden rows and their bookkeeping (AdvGridRows.cpp).
  void DropRealRows(Integer RealFrom, Integer RealTo);
  // The runs of adjacent real rows (first, last) under the shown rows From .. To, bottom run
  // first, so that removing them in order leaves the real rows of the next run where they are:
  // no run holds a row out of view.
  std::vector<std::pair<Integer, Integer>> ShownRealRuns(Integer From, Integer To) const;
  // Removes the displayed rows Rows (ascending; Real their real rows, none hidden) as removing
  // them a run at a time does, with the storage, the heights and the cell controls brought up
  // to date in one pass each. The caller brings the row selection and modified-row lists up to date.
  void DeleteRowsAtOnce(const std::vector<Integer>& Rows, const std::vector<Integer>& Real);
  // The real rows Real (ascending) leave the storage with their properties, heights and the
  // lists kept by real row, in one pass each; with Lists, the row selection and cell controls too.
  void TakeRealRows(const std::vector<Integer>& Real, bool Lists);
  // The same for the runs ShownRealRuns gives.
  void TakeRealRuns(const std::vector<std::pair<Integer, Integer>>& Runs, bool Lists);
  // Removes the shown rows listed (ascending), not the rows out of view between them, keeping the
  // row selection and modified marks of the others.
  void RemoveShownRows(const std::vector<Integer>& Rows);
  // The shown rows listed (ascending) leave the nodes before they are removed: a node's own row
  // goes alone, its block back in view out of the node (as Delete takes it), and every block
  // shrinks by the rows of it removed. The list follows the rows shown again.
  void RowsLeaveBlocks(std::vector<Integer>& Rows);
  void FreeRowProperties(Integer FromRow, Integer ToRow);
  // Frees the properties of stored rows, hidden ones included.
  void FreeStoredRowProperties(Integer RealFrom, Integer RealTo);
  // Hidden rows leave the grid with their cells.
  void DiscardHiddenRows();
  // Takes the listed real rows (ascending) out of view; answers how many were shown.
  Integer HideRealRows(const std::vector<Integer>& Rows);
  // Real rows inserted at Real (Count > 0) or removed from it (Count < 0), for the lists kept
  // by real row (the marks of rows out of view, the original order).
  void ShiftRealRowLists(Integer Real, Integer Count);
  // The real rows in the order RestoreOriginalOrder gives them.
  std::vector<Integer> OriginalRowOrder();
  // HideRowList without taking over the rows a contracted node hid.
  void HideRealRowList(const std::vector<Integer>& Rows);
  // Brings the listed real rows (ascending, out of view) back.
  void UnHideRowList(const std::vector<Integer>& Rows);
  // Rows shown again are no node's any more.
  void ForgetOutByNode(const std::vector<int>& Back);
  // Nodes: the real row past the block of the node at displayed row ARow; taking a block's
  // rows out of view and bringing back those the blocks between the real rows took.
  Integer NodeBlockEnd(Integer ARow);
  void HideNodeRows(const std::vector<Integer>& Rows);
  void ShowNodeRows(Integer RealFrom, Integer RealTo);
  // The nodes whose blocks hold the real row (its own node not counted), innermost first. Rows
  // out of view count: a node whose row is filtered out or hidden still holds its block.
  std::vector<TCellGraphic*> NodesHoldingRealRow(Integer ARealRow) const;
  // The node graphic of a real row, in view or not; null for a row that heads no node.
  TCellGraphic* NodeOfRealRow(Integer ARealRow) const;
  // Rows moving: the real row past those the shown row ARow carries (its own, and the rows out of
  // view of the block it heads as a node; -1 when rows of that block are in view), and past those
  // a row moved down onto ARow lands after (a contracted node's block out of view).
  Integer CarriedRowsEnd(Integer ARow) const;
  Integer LandingRowsEnd(Integer ARow) const;
  // Whether the move of the shown row From onto To is refused.
  bool RowMoveRefused(Integer From, Integer To) const;
  // Inserts RCount rows before the shown row ARow into the blocks of the nodes Holders (those
  // holding the place, innermost first): each grows by them, and the rows take their level.
  void InsertRowsInBlocks(Integer ARow, Integer RCount, const std::vector<TCellGraphic*>& Holders);
  // Whether a move of the grid's own drag would remove a node's row: a drop carries the rows'
  // texts, not their nodes.
  bool OleMoveRemovesNode();
  // Places the cell controls from the First-th of the list on.
  void PlaceCellControls(Integer First);
  // Rows RCount of which come back (their real indexes ascending) take their marks along.
  void ReturnModifiedMarks(const std::vector<int>& Back);
  void RestoreCurrentRow(Integer SavedRow, Integer SavedTop);
  std::vector<Byte> ColVisible_ = std::vector<Byte>(512, 1);
  Integer HiddenColCount_ = 0;
  bool SaveFixedCells_ = true;
  char CsvDelimiter_ = '\0';
  bool SelectionHidden_ = false;
  TGridRect SavedSelection_;
  bool ClearingScratchRows_ = false;
  std::string LookupText_;
  // What each highlight wrote, by round: the tag (upper case), the block it went over, and each
  // text it made with the text it replaced. Taking a highlight away gives those texts back, so
  // that tags a cell held of its own stay, wherever its row has moved meanwhile.
  struct THighlightRound {
    std::string Tag;
    TRect Block;
    std::map<std::string, std::string> Was;
    // Texts that two different texts were highlighted into: they lose every tag of the name.
    std::set<std::string> Unsure;
  };
  std::vector<THighlightRound> HighlightRounds_;
  // Writes the text of the cell itself, also where a merged area covers it.
  void PutOwnCell(Integer ACol, Integer ARow, const std::string& S);
  // The text a cell held before the highlights of Tag still in it, newest round first.
  std::string UnhighlightedText(const std::string& Tag, std::string S) const;
  std::unique_ptr<TControlList> CellControls_;
  std::unique_ptr<TStringList> HiddenRowCells_;
  bool EditTextFetched_ = false;
  bool IntegralHeight_ = false;
  TCursor NormalCursor_ = crDefault;
  bool AutoSizeOnlyGrow_ = false;
  bool StretchBusy_ = false;
  std::vector<Integer> OriginalOrder_;
  // Rows were inserted that have no place in the original order yet.
  bool OriginalOrderOpen_ = false;
  // ---- Input: keys, mouse buttons, window messages, scrolling, sizing and moving, hover
  // (AdvGridKeys.cpp, AdvGridMouse.cpp, AdvGridWindow.cpp, AdvGridScroll.cpp, AdvGridHover.cpp) ----
 public:
  // A cell picked by keys or mouse in the disjunct cell selection.
  struct TCellKey {
    Integer Col = 0, Row = 0;
    bool operator==(const TCellKey&) const = default;
    // Row by row, as a range is walked.
    bool operator<(const TCellKey& B) const { return Row != B.Row ? Row < B.Row : Col < B.Col; }
  };
  const std::vector<TCellKey>& DisjunctCells() const { return DisjunctCells_; }
  bool IsDisjunctCellSelected(Integer ACol, Integer ARow) const;
  void ClearDisjunctCells();
  // Adds a cell to the disjunct cell selection (as Ctrl+click does on an unlisted cell).
  void SelectDisjunctCell(Integer ACol, Integer ARow);
  // Counts whether or not the grid is visible; EndUpdate at 0 repaints and updates the bars.
  void SuspendUpdate() { ++UpdateCount_; }
  void ResetUpdateCount();
  void ScrollCellInView(Integer ACol, Integer ARow);
  void UpdateProportionalHorz();
  void UpdateProportionalVert();
  void InitFlatScrollBars();
  void DoneFlatScrollBars();
  void UpdateFlatScrollBars();
  bool GetFlatScrollActive() const { return FlatScrollActive_; }
  TScrollType GetScrollType() const { return ScrollType_; }
  void SetScrollType(TScrollType V);
  bool GetScrollProportional() const { return ScrollProportional_; }
  void SetScrollProportional(bool V);
  enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
  void RadioCellClick(Integer ACol, Integer ARow, Integer X, Integer Y);
  void EditFixedCell(Integer ACol, Integer ARow);
  bool IsOnSizingBorder(Integer X, Integer Y);
  void DoMoveColumn(Integer FromIndex, Integer ToIndex);
  void DoMoveRow(Integer FromIndex, Integer ToIndex);
  // The grid's handler of its form's OnResize: follows the form's size with SizeWithForm, then
  // the form's own handler (its exceptions stay here) and the column stretch.
  void FormResized(TObject* Sender);
  void IntelliZoomStep(Integer Step);
  Integer GetZoomSteps() const { return ZoomSteps_; }
  bool GetPanning() const { return Panning_; }
  Integer GetTimerTicks() const { return TimerTicks_; }
  bool GetBlinkPhase() const { return BlinkOn; }
  // The grid's part of a hint request for the cell under HintInfo.CursorPos.
  void FillCellHint(std::string& HintStr, THintInfo& HintInfo);
  TPoint GetHintCell() const { return HintCell_; }
  TPoint GetHotHeaderCell() const { return HotHeaderCell_; }
  std::string GetLastAnchor() const { return LastAnchor_; }
  Integer GetHoverArea() const { return HoverArea_; }
  // The drag-scroll step of a drag over the grid (client coordinates).
  void DragScrollOver(Integer X, Integer Y, TDragState State);
  // A control of the program dragged over the grid (client coordinates): drag scrolling, then
  // the control's answer (OnDragOver decides; no control takes a drag without it).
  bool DragOver(TObject* Source, int X, int Y, ::TDragState State) override;
  // A drop ends the drag scrolling before the grid's OnDragDrop runs.
  void DragDrop(TObject* Source, int X, int Y) override;
  void DragScrollTick();
  bool GetDragScrollTimerActive() const { return DragScrollTimer_ != 0; }
  // Whether the scroll hint window is shown, and its text.
  bool GetScrollHintShown() const { return ScrollHintShown_; }
  std::string GetScrollHintText() const { return ScrollHintText_; }
  Integer GetSortTicks() const { return SortTicks_; }
  std::string GetSizingHintText() const { return SizingHintText_; }
  // The row whose lookup-column text starts with Text (upper case, tags removed), or -1.
  Integer IncrementalLookupRow(const std::string& Text);
  // A typed character (UTF-8, or backspace) for the incremental lookup.
  void IncrementalLookup(const std::string& Typed);
  bool StretchOnWidthChange = true;

  std::function<void(TObject* Sender, Integer ARow, Integer ACol, bool& Allow)> OnCanClickCell;
  TClickCellEvent OnClickCell, OnRightClickCell, OnDblClickCell;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Anchor, bool& AutoHandle)>
      OnAnchorClick;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Anchor)> OnAnchorEnter,
      OnAnchorExit;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, std::string& Anchor)> OnAnchorHint;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool State)> OnCheckBoxClick, OnCheckBoxMouseUp;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow, Integer AIdx)> OnRadioClick, OnRadioMouseUp;
  std::function<void(TObject* Sender, Integer ACol, Integer ARow)> OnButtonClick, OnEditCellDone;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol)> OnComboCloseUp;
  // Node glyph clicks: the displayed row, then the real row.
  std::function<void(TObject* Sender, Integer ARow, Integer ARowReal, bool& Allow)> OnBeforeExpandNode,
      OnBeforeContractNode;
  std::function<void(TObject* Sender, Integer ARow, Integer ARowReal)> OnExpandNode, OnContractNode;
  std::function<void(TObject* Sender, Integer ACol, bool& DoSort)> OnCanSort;
  std::function<void(TObject* Sender, Integer ACol)> OnClickSort, OnEndColumnSize;
  std::function<void(TObject* Sender, const TGridRect& OrigSelection, const TGridRect& NewSelection)>
      OnSelectionResize, OnSelectionResized;
  std::function<void(TObject* Sender, Integer ACol, bool& Allow)> OnColumnMove;
  std::function<void(TObject* Sender, Integer ARow, bool& Allow)> OnRowMove;
  std::function<void(TObject* Sender, Integer ARow, bool& CanDelete)> OnCanDeleteRow;
  std::function<void(TObject* Sender, Integer ARow, std::string& HintStr)> OnScrollHint;
  std::function<void(TObject* Sender, Integer TopRow, Integer LeftCol, Integer& DragScrollDir, bool& CanScroll)>
      OnDragScroll;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Data, bool& Allow)> OnOleDrag;
  std::function<void(TObject* Sender, Integer ARow, Integer ACol)> OnOleDragStart;
  // Drag-scroll directions, as bits of OnDragScroll's direction set.
  static constexpr Integer dsdUp = 1, dsdDown = 2, dsdLeft = 4, dsdRight = 8;

 public:
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  // A contracted node's row carries the rows of its block out of view; a row moved down onto one
  // lands after them. A node with rows of its block in view does not move without them, and
  // nothing moves onto the last row while the floating footer holds it: the move is refused.
  void StoredRowsOfMove(int FromIndex, int ToIndex, int& First, int& Count, int& At) const override;
  // A row dragged by its header follows its record through changes of rows made meanwhile.
  bool BeginRowDrag(int& Origin, int& Destination, TPoint MousePt) override;
  bool CheckRowDrag(int& Origin, int& Destination, TPoint MousePt) override;
  bool EndRowDrag(int& Origin, int& Destination, TPoint MousePt) override;
  bool EndColumnDrag(int& Origin, int& Destination, TPoint MousePt) override;
  void TopLeftChanged() override;
  void SizeChanged(int OldColCount, int OldRowCount) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // One wheel step of the framework grid, keeping the left column in row-select mode.
  bool WheelStep(const std::function<bool()>& Step);
  void DoEnter() override;
  void DoExit() override;
  void Click() override;

 private:
  // The footer rows and fixed right columns an import sets aside, taken from the grid's last rows
  // and columns with their texts and properties and put back into its last rows and columns once
  // the data has its rows and columns: a right column's cells stay in their rows, a footer's in
  // their columns.
  class TFooterAside {
   public:
    TFooterAside(TAdvStringGrid& G, Integer Rows, Integer Cols = 0);
    ~TFooterAside();
    Integer Count() const { return Rows_; }
    Integer Cols() const { return Cols_; }
    // Empties the cells set aside; their properties stay with them.
    void Reset();
    // Puts the cells back; those whose row or column is gone are freed.
    void Restore();

   private:
    struct TCell {
      Integer Col, Row;  // negative: counted from the grid's end
      std::string Text;
      TCellProperties* Props;
      // A cell of a row out of view: Row is its real row.
      bool OutOfView = false;
    };
    TAdvStringGrid& G_;
    Integer Rows_, Cols_;
    std::vector<TCell> Cells_;
    bool Out_ = false;
  };
  // The rows below FirstRow that an import sets aside: the fixed footer rows, and on appending
  // the floating footer's row; and the fixed right columns right of FirstCol.
  Integer ImportFooterRows(Integer FirstRow, bool Append);
  Integer ImportRightCols(Integer FirstCol) const;
  // Frees the properties of a cell taken out of the grid, as clearing the cell frees them.
  void FreeTakenProps(TCellProperties* P);
  // The window-procedure steps ahead of the framework's; false when the message is done.
  bool InputWndProc(TMessage& M);
  void EditorChangeToCell();
  void ComboNotification(UINT Code, HWND From);
  bool WMKeyDown(TMessage& M);
  bool WMChar(TMessage& M);
  bool WMLButtonDown(TMessage& M);
  bool WMLButtonUp(TMessage& M);
  bool WMLButtonDblClk(TMessage& M);
  bool WMRButtonDown(TMessage& M);
  bool WMScroll(TMessage& M, bool Horizontal);
  bool WMMouseWheel(TMessage& M);
  bool WMSize(TMessage& M);
  void WMTimer();
  void PanTick();
  void EndPanning();
  // False when a handler it ran freed the grid.
  bool HoverStep(Integer X, Integer Y, Integer ACol, Integer ARow);
  void MouseLeft();
  bool HitTestAnchor(Integer ACol, Integer ARow, Integer X, Integer Y, std::string& Anchor, std::string& Title,
                     std::string& CtrlID, std::string& CtrlType, std::string& CtrlVal, TRect* CtrlRect = nullptr);
  void OpenAnchor(Integer ACol, Integer ARow, const std::string& Anchor);
  void ToggleDisjunctCell(Integer ACol, Integer ARow, bool Ctrl);
  void RepaintDisjunctCells();
  void ClickSort(Integer ACol, TShiftState Shift);
  void SetEditingOptionTo(bool On);
  void SwallowKey(TMessage& M, Word Key, TShiftState Shift);
  void ApplyFixedSizing(Integer X, Integer Y);
  bool MouseOverResizer(Integer X, Integer Y);
  void StopDragScroll();
  void DrawFixedButtonEdge(bool Down);
  // One step of a column or row move: the drag image, the arrows at the target, auto-scroll.
  void MoveStep(bool Cols, Integer X, Integer Y, Integer ACol, Integer ARow);
  void HideMoveImages();
  void DrawPanSymbol();
  // The cells under a background picture shown at a fixed place; false without one.
  bool FixedPictureCells(TGridRect& R);
  // An editor shown over a check box cell is hidden once the cells scroll or change size.
  void HideCheckBoxEditor();

  // The disjunct cells in the order they were picked, and the same cells sorted by row and
  // column to look them up by (a cell picked costs the log of the list, in any order).
  std::vector<TCellKey> DisjunctCells_;
  std::set<TCellKey> DisjunctSorted_;
  TGridRect KeySelection_;
  Integer LookupTicks_ = 0, TimerTicks_ = 0, ZoomSteps_ = 0, SortTicks_ = 0;
  bool ProportionalPainted_ = false;  // the first paint of a grid without TabStop sized the thumbs
  bool Zooming_ = false, Panning_ = false, InSize_ = false, StoringEdit_ = false, InMouseDown_ = false;
  TPoint PanOrigin_{0, 0};
  TCursor SavedPanCursor_ = crDefault;
  Integer PreviousWidth_ = 0, LastLeftCol_ = 1, LastTopRow_ = 1;
  // Press state shared by the press, the moves and the release.
  TPoint PressedButton_{-1, -1}, PressPoint_{0, 0}, PressOffset_{0, 0}, SizingCell_{-1, -1};
  TPoint SizingCellExtent_{0, 0}, SizingCellOffset_{0, 0}, MoveTarget_{-1, -1};
  Integer PressedHeader_ = -1, HeaderSelectAnchor_ = -1, PressLeftCol_ = 1, PressTopRow_ = 1;
  // Set while the framework handles a release: the grid fires OnClick itself before that.
  bool HoldFrameworkClick_ = false;
  bool DragPending_ = false, ToggleOffPending_ = false, ClearPending_ = false, SelectionResizing_ = false;
  bool FixedColSizing_ = false, FixedRowSizing_ = false, DblClickSized_ = false, MovedBySize_ = false;
  bool ButtonDown_ = false, UserColSizing_ = false, UserRowSizing_ = false, FixedButtonDown_ = false;
  bool FixedColBorderHover_ = false, FixedRowBorderHover_ = false, PressKeepsHorzScroll_ = false;
  bool PressOnSingleSelected_ = false, EditingRemovedForDrag_ = false;
  Integer FixedColBorderIndex_ = -1, FixedRowBorderIndex_ = -1, FixedSizingIndex_ = -1;
  Integer FixedSizingLine_ = -1, HoverArea_ = 0;
  TRect FixedButtonRect_;
  TGridRect LastDragSelection_, LastSelection_, ResizeStartSelection_, DragSourceRange_;
  // Hover.
  TPoint HotHeaderCell_{-1, -1}, HintCell_{-1, -1}, BalloonCell_{-1, -1};
  std::string LastAnchor_;
  bool CursorChanged_ = false, ChangingCursor_ = false;
  // Scrolling.
  TScrollType ScrollType_ = ssNormal;
  bool ScrollProportional_ = false;
  bool FlatScrollActive_ = false, ScrollHintShown_ = false;
  std::string ScrollHintText_, SizingHintText_;
  THintWindow* ScrollHintWindow_ = nullptr;  // owned as a component
  THTMLHintWindow* HTMLHintWindow_ = nullptr;  // owned as a component; also ScrollHintWindow_
  std::string BalloonText_;                  // the balloon text buffer (4096 bytes with its end)
  UINT_PTR DragScrollTimer_ = 0;
  Integer DragScrollDir_ = 0;
  // Column widths of the synchronised resize, kept unrounded.
  std::vector<double> SynchWidths_;
  bool SynchScaling_ = false;
};
