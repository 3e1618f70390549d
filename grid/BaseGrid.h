// The base of the advanced string grid: per-cell property objects kept in the string grid's
// object slots, merged cells, display-text events, the grid's own grid lines and active-row
// colour, and the recording side of undo/redo.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Component.h"
#include "platform/framework/Grids.h"

class TBaseGrid;
class TAdvGridUndoRedo;

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };
enum TCellGradientDirection { GradientVertical, GradientHorizontal };

// Editor kinds, in their stored order.
enum TEditorType : Byte {
  edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit, edDateEditUpDown,
  edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase,
  edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit,
  edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edNone, edUniEdit, edUniComboEdit, edUniComboList,
  edUniEditBtn, edUniMemo
};

// What a cell's graphic shows, in its stored order.
enum TCellType : Byte {
  ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage, ctNode, ctRadio,
  ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment, ctButton, ctBitButton,
  ctVirtCheckBox, ctRowCheckBox, ctProgressPie, ctSummary, ctRangeIndicator, ctXPProgress
};
enum TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
enum TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };

// The graphic a cell can carry besides its text. A fresh graphic shows nothing. The object in
// CellObjectRef (bitmap, picture, file picture, item list, image numbers) and the icon in
// CellIcon are owned by the graphic when CellCreated is set; an image number list (ctImages) is
// always owned. Progress bars, pies and range indicators keep colours, not objects: CellColor
// and CellColorTo hold them.
class TCellGraphic : public TPersistent {
 public:
  TCellGraphic() = default;
  ~TCellGraphic() override;
  TCellGraphic(const TCellGraphic&) = delete;
  TCellGraphic& operator=(const TCellGraphic&) = delete;
  std::string ClassName() const override { return "TCellGraphic"; }
  // Copies the fields but neither the object nor the icon.
  void Assign(TPersistent* Source) override;
  // The size a picture or file picture is drawn at in an area (CellAngle: stretch mode,
  // CellIndex: margin); false for other kinds.
  bool GetPictureSize(Integer AvailWidth, Integer AvailHeight, Integer& Width, Integer& Height) const;

  TCellType CellType = ctNone;
  TCellHAlign CellHAlign = haBeforeText;
  TCellVAlign CellVAlign = vaTop;
  Integer CellIndex = 0;
  bool CellTransparent = false;
  bool CellBoolean = false;
  Integer CellAngle = 0;
  Double CellValue = 0;
  Integer CellErrFrom = 0;
  Integer CellErrLen = 0;
  std::string CellText;
  TObject* CellObjectRef = nullptr;
  TObject* CellIcon = nullptr;
  bool CellCreated = false;
  TColor CellColor = clNone;    // bar, pie or negative colour
  TColor CellColorTo = clNone;  // rest of the bar or positive colour
  // Node: -1 or the grouped column; radio group: the index last chosen by SelectNextRadioItem.
  Integer CellTag = 0;
  // Node: a group's header row that grouping inserted, which ungrouping deletes.
  bool GroupHeader = false;
};

// Per-cell properties, created on demand and kept in the cell's object slot. clNone, 0, an
// empty name or an empty style mean "not set".
class TCellProperties : public TPersistent {
 public:
  TCellProperties(TBaseGrid* AOwner, Integer ACol, Integer ARow);
  ~TCellProperties() override;
  TCellProperties(const TCellProperties&) = delete;
  TCellProperties& operator=(const TCellProperties&) = delete;
  std::string ClassName() const override { return "TCellProperties"; }
  // Copies from another TCellProperties; any other source is refused with the framework's
  // assignment error.
  void Assign(TPersistent* Source) override;

  TBaseGrid* GetOwnerGrid() const { return Grid_; }
  // The base cell of the cell that owns these properties, as a point (column, row).
  TPoint GetBaseCell(Integer ACol, Integer ARow) const;

  TAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TAlignment V) { Alignment_ = V; }
  TColor GetBrushColor() const { return BrushColor_; }
  void SetBrushColor(TColor V);
  TColor GetBrushColorTo() const { return BrushColorTo_; }
  void SetBrushColorTo(TColor V);
  TVAlignment GetVAlignment() const { return VAlignment_; }
  void SetVAlignment(TVAlignment V);
  bool GetWordWrap() const { return WordWrap_; }
  void SetWordWrap(bool V);
  // The cell's graphic; the properties own it unless it is the grid's shared graphic.
  TCellGraphic* GetGraphic() const { return Graphic_; }
  // Takes the graphic; a previously held one is freed (unless shared or the same object).
  void SetGraphic(TCellGraphic* V);
  // Gives up the graphic without freeing it.
  TCellGraphic* ReleaseGraphic() {
    TCellGraphic* G = Graphic_;
    Graphic_ = nullptr;
    return G;
  }
  Byte GetCalcKind() const { return CalcKind_ & 0x7F; }
  void SetCalcKind(Byte V) { CalcKind_ = V; }

  Integer OwnerCol = 0;
  Integer OwnerRow = 0;
  TObject* CellObject = nullptr;
  TBrushStyle BrushStyle = bsSolid;
  Integer FontSize = 0;
  TColor FontColor = clNone;
  TFontStyles FontStyle;
  Integer CellSpanY = -1;
  Integer CellSpanX = -1;
  Integer BorderWidth = 0;
  TColor BorderColor = clBlack;
  Integer PaintStamp = 0;
  bool IsBaseCell = true;
  TObject* CalcObject = nullptr;
  Integer NodeLevel = 0;
  // Column 0: the row is out of view inside a contracted node's block, not by a filter or a
  // hide, so expanding the node brings it back. A state of the row's place: not copied.
  bool OutByNode = false;
  TEditorType Editor = edNormal;
  std::string FontName;
  bool ReadOnly = false;
  TCellGradientDirection GradientDirection = GradientVertical;
  TControl* Control = nullptr;

 private:
  void Repaint();
  TBaseGrid* Grid_;
  TCellGraphic* Graphic_ = nullptr;
  TColor BrushColor_ = clNone;
  TColor BrushColorTo_ = clNone;
  TAlignment Alignment_ = taLeftJustify;
  TVAlignment VAlignment_ = vtaTop;
  bool WordWrap_ = true;
  Byte CalcKind_ = 0;
};

using TGetDisplTextEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TGetDisplWideTextEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value)>;

class TBaseGrid : public TStringGrid {
 public:
  explicit TBaseGrid(TComponent* AOwner);
  ~TBaseGrid() override;
  std::string ClassName() const override { return "TBaseGrid"; }

  // ---- Cell text and objects. Negative coordinates read as empty and store nothing; cells
  // beyond the dimensions are kept (sparse storage). ----
  std::string GetCells(Integer ACol, Integer ARow);
  void SetCells(Integer ACol, Integer ARow, const std::string& S);
  TObject* GetObjects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Obj);
  TCellProperties* GetCellProperties(Integer ACol, Integer ARow);
  bool HasCellProperties(Integer ACol, Integer ARow) const;
  void SetCellProperties(Integer ACol, Integer ARow, TCellProperties* AProps);
  void FreeCellProperties(Integer ACol, Integer ARow);
  void FreeCellPropertiesRange(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow);
  // Every properties object the grid holds, also those beyond the current dimensions.
  void FreeAllCellProperties();
  std::string GetRawCell(Integer ACol, Integer ARow) const;
  void SetRawCell(Integer ACol, Integer ARow, const std::string& S);
  TCellProperties* GetRawObject(Integer ACol, Integer ARow) const;
  void SetRawObject(Integer ACol, Integer ARow, TCellProperties* AProps);
  void ResetCell(Integer ACol, Integer ARow);
  void ResetRowCells(Integer ARow);
  void ResetColumnCells(Integer ACol);
  TCellGraphic* GetGraphicObject(Integer ACol, Integer ARow) const;
  void SetGraphicObject(Integer ACol, Integer ARow, TCellGraphic* AGraphic);
  // The graphic shared by the row check boxes: never freed by a cell.
  TCellGraphic* GetSharedGraphic() const { return SharedGraphic_; }

  // ---- Merged cells ----
  // Clips the block to the grid and splits every merged area it overlaps first.
  virtual void MergeCells(Integer ACol, Integer ARow, Integer NumCols, Integer NumRows);
  virtual void SplitCells(Integer ACol, Integer ARow);
  TPoint GetBaseCell(Integer ACol, Integer ARow) const;
  bool ResolveBaseCell(Integer ACol, Integer ARow, Integer& BaseCol, Integer& BaseRow) const;
  bool IsBaseCell(Integer ACol, Integer ARow) const;
  bool IsMergedCell(Integer ACol, Integer ARow) const;
  bool IsCoveredCell(Integer ACol, Integer ARow) const;
  TPoint GetCellSpan(Integer ACol, Integer ARow) const;
  bool HasColSpan(Integer ACol, Integer ARow) const;
  bool HasRowSpan(Integer ACol, Integer ARow) const;
  bool RowsShareMergedCells(Integer ARow1, Integer ARow2) const;
  TRect AbsoluteCellRect(Integer ACol, Integer ARow) const;
  TRect MergedCellRect(Integer ACol, Integer ARow) const;
  TPoint MergedCellSize(Integer ACol, Integer ARow) const;
  void RepaintMergedCell(Integer ACol, Integer ARow);
  // Repaints the cell that holds these properties now, when it can be seen.
  void RepaintCellOf(TCellProperties* P);
  // Held around any change that moves, removes, inserts, hides or drops rows or columns: when
  // the outermost one ends, each merged area whose cells still lie together as merged stays,
  // every other one is split, so that a covered cell only ever resolves to a base covering it.
  // Needed false: the caller knows that no area can be cut (a look at the few rows concerned,
  // RowsTouchMerges) or has split the areas its rows cut itself (SplitAreasAroundRows), so the
  // keeper only keeps the keepers nested in it from looking.
  class TMergeKeeper {
   public:
    explicit TMergeKeeper(TBaseGrid* G, bool Needed = true);
    ~TMergeKeeper();
    TMergeKeeper(const TMergeKeeper&) = delete;
    TMergeKeeper& operator=(const TMergeKeeper&) = delete;

   private:
    TBaseGrid* Grid_;
    bool Active_ = false;
  };
  // Held around an operation made of many steps (grouping and its removal): the merged areas and
  // the rows out of view are checked once when the outermost hold ends, not after each row the
  // operation moves, which in the test builds would walk every merged cell once per row.
  class TMergeCheckHold {
   public:
    explicit TMergeCheckHold(TBaseGrid* G);
    ~TMergeCheckHold();
    TMergeCheckHold(const TMergeCheckHold&) = delete;
    TMergeCheckHold& operator=(const TMergeCheckHold&) = delete;

   private:
    TBaseGrid* Grid_;
    int Unwinding_;
  };
  // Told by the outermost keeper before the change begins and after it ended: a position held
  // across it (an open edit) is ended first or follows its record. The base grid holds no such
  // position, so it does nothing here; the grid with cell editors does.
  virtual void RowsChanging() {}
  virtual void RowsChanged() {}
  // Whether a cell of the displayed rows FromRow .. ToRow takes part in a merged area.
  bool RowsTouchMerges(Integer FromRow, Integer ToRow) const;
  // Whether moving the column (or the displayed row) From to To would leave a merged area's
  // columns (rows) apart or out of order.
  bool MoveCutsMergedArea(bool Rows, Integer From, Integer To) const;
  // Where the stored row S stands once Count stored rows from First moved to stand from At on.
  static Integer StoredRowAfterMove(Integer S, Integer First, Integer Count, Integer At) {
    if (S >= First && S < First + Count) return At + (S - First);
    const Integer R = S < First ? S : S - Count;
    return R >= At ? R + Count : R;
  }
  // Splits every merged area that is not whole inside the grid as it stands.
  void MendMergedAreas();
  // Splits every merged area that holds a cell of the displayed row ARow - 1 and one of ARow: the
  // areas that rows inserted at ARow would cut (and, with ARow + 1, those deleting ARow would),
  // as a keeper would once they were cut. Looks at row ARow only. A change of many rows under one
  // keeper does this at each row, so that no cell resolves to a base the change moved away.
  void SplitAreasAboveRow(Integer ARow);
  // Splits every merged area that taking the displayed rows FromRow .. ToRow out would cut (one
  // holding a row of them and a row beside them), looking at the two rows at the edges only, as
  // a keeper would once they were gone.
  void SplitAreasAroundRows(Integer FromRow, Integer ToRow);
  // Splits every merged area that reaches from left of column Col into it, or from above the
  // displayed row Row into it (areas in rows out of view by their columns only): the cells from
  // there on are about to move apart from the others.
  void SplitMergedAreasAcross(Integer Row, Integer Col);
  // Splits every merged area in view that holds a cell of the block of stored columns FromCol ..
  // ToCol and displayed rows FromRow .. ToRow, looking at the block's cells only: the areas
  // clearing the block, or dropping its rows, cuts.
  void SplitAreasInBlock(Integer FromCol, Integer FromRow, Integer ToCol, Integer ToRow);
  // Splits every merged area in view that moving the displayed row From to To would leave apart,
  // looking at the areas of the rows at From and around To only. Waiting areas are not looked
  // at: callers split with none waiting.
  void SplitAreasCutByRowMove(Integer From, Integer To);
  // Whether every merged area in view that holds a cell of the displayed rows Rows (ascending)
  // lies in those rows whole: hiding them then cuts none.
  bool AreasInsideRows(const std::vector<Integer>& Rows) const;
  // Whether showing again the stored rows out of view in the ranges (From, To) leaves merged
  // areas to SplitAreasWhereRowsReturn: no area waits for rows out of view, and each area a
  // returning row holds lies whole in the run of rows coming back with it. Looks at those rows.
  bool ReturningRowsKeepAreas(const std::vector<std::pair<Integer, Integer>>& Ranges) const;
  // Splits every merged area in view that the rows out of view in the ranges, coming back into
  // the view, would cut (one holding the shown rows above and below a run of them), looking at
  // the rows beside each run only. Called before they come back.
  void SplitAreasWhereRowsReturn(const std::vector<std::pair<Integer, Integer>>& Ranges);
  bool HasSuspendedMerges() const { return !SuspendedMerges_.empty(); }
  // Merged areas in view lie whole inside the grid, each covered cell pointing at a base that
  // covers it; the waiting areas' index holds each of their cells; no cell looks merged while the
  // grid believes it has no merges; a row's height is negated exactly while the row is out of
  // view; the displayed and stored rows map onto each other around each row out of view.
  void CheckInvariants() const;
  void SnapCurrentToBaseCell();
  Integer FixedColsWidth() const;
  Integer FixedRowsHeight() const;

  // ---- Virtual operations the string grid overrides ----
  virtual bool IsFixed(Integer ACol, Integer ARow);
  virtual Integer GetNodeIndent(Integer ARow);
  virtual bool HasNodes();
  virtual void DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);
  virtual void FooterRowChanged();
  virtual void GetDisplText(Integer ACol, Integer ARow, std::string& Value);
  virtual void GetDisplWideText(Integer ACol, Integer ARow, WideString& Value);
  virtual void GetCellDefaults(Integer ACol, Integer ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
                               TAlignment& AAlignment, TVAlignment& AVAlignment, bool& AWordWrap,
                               TCellGradientDirection& AGradientDirection);
  virtual void GetCellAppearance(Integer ACol, Integer ARow, TCellGradientDirection& AGradientDirection,
                                 bool& AWordWrap, TVAlignment& AVAlignment, TAlignment& AAlignment, TFont* AFont,
                                 TColor& AColorTo, TBrush* ABrush, bool MapColumn, bool Selectable, bool APrinting,
                                 TGridDrawState& AState);
  virtual Integer DisplayColOf(Integer ACol);
  // The stored columns a merged area may reach (hidden columns counted).
  virtual Integer MergeColLimit() const { return GetColCount(); }

  // ---- Published ----
  bool GetActiveRowShow() const { return ActiveRowShow_; }
  void SetActiveRowShow(bool V);
  TColor GetActiveRowColor() const { return ActiveRowColor_; }
  void SetActiveRowColor(TColor V);
  bool GetDefaultDrawing() const { return DefaultDrawingValue_; }
  void SetDefaultDrawing(bool V);
  Integer GetGridLineWidth() const { return GridLineWidthValue_; }
  void SetGridLineWidth(Integer V);
  TColor GetGridLineColor() const { return GridLineColor_; }
  void SetGridLineColor(TColor V);
  TAdvGridUndoRedo* GetUndoRedo() const { return UndoRedo_; }
  void SetUndoRedo(TAdvGridUndoRedo* V);
  TGetDisplTextEvent OnGetDisplText;
  TGetDisplWideTextEvent OnGetDisplWideText;

  // ---- Unpublished state shared with the string grid ----
  Integer GetPaintPass() const { return PaintPass_; }
  bool GetFooterRowFlag() const { return FooterRowFlag_; }
  void SetFooterRowFlag(bool V) { FooterRowFlag_ = V; }
  Integer GetDisplTextRowLimit() const { return DisplTextRowLimit_; }
  void SetDisplTextRowLimit(Integer V) { DisplTextRowLimit_ = V; }
  bool GetCellWordWrapDefault() const { return CellWordWrapDefault_; }
  void SetCellWordWrapDefault(bool V) { CellWordWrapDefault_ = V; }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 protected:
  void Paint() override;
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void TopLeftChanged() override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;

  void RepaintMergedFixedCols();
  void RepaintMergedFixedRows();
  TCellProperties* NewDefaultProperties(Integer ACol, Integer ARow);
  // The defaults a cell's new properties start from.
  void SetDefaultProperties(TCellProperties* P, Integer ACol, Integer ARow);

  TCellGraphic* SharedGraphic_ = nullptr;

 private:
  void StoreCellText(Integer ACol, Integer ARow, const std::string& Value);
  // The stored row of a cell (with or without cells) when it is found without a search, in a
  // grid that nothing watches and not in the footer row; nil otherwise. Every SetCells asks it.
  inline TRowRef* QuietRow(Integer ACol, Integer ARow);
  // The first text of a row: its cells are made, then the text stored (apart, so that the
  // common write stays a leaf).
  [[gnu::noinline]] void FirstRowText(TRowRef& Row, Integer ACol, const std::string& S);
  friend class TCellProperties;
  // A merged area as it was when the outermost keeper began: its base and every cell of its
  // block (row by row, the base first), nil where the block was not intact.
  struct TMergedArea {
    TCellProperties* Base;
    Integer SX, SY;
    std::vector<TCellProperties*> Cells;
  };
  std::vector<TMergedArea> CaptureMergedAreas() const;
  // The base (column, displayed row) of each merged area in view holding a cell of the displayed
  // row ARow among the stored columns FromCol .. ToCol, each once.
  void AreasInRow(Integer ARow, Integer FromCol, Integer ToCol, std::vector<TPoint>& Bases) const;
  void UnmergeAreaAt(Integer BX, Integer BY);
  void AreasCutByRowMove(Integer From, Integer To, std::vector<TPoint>& Cut) const;
  void KeepMergedAreas(const std::vector<TMergedArea>* Before);
  // Areas split because rows of theirs went out of view while others stayed: merged again once
  // all their cells are back in view in their places, untouched by another merge.
  // Where the properties that Which picks lie: displayed rows, or stored rows out of view.
  struct TCellPlace {
    Integer Col, Row;
    bool Hidden;
  };
  std::unordered_map<TCellProperties*, TCellPlace> PlacesOf(const std::function<bool(TCellProperties*)>& Which) const;
  // The waiting areas (one forgotten leaves its entry empty until the next restore), and for each
  // of their cells the areas that hold it, so that forgetting a cell costs its own areas only.
  std::vector<TMergedArea> SuspendedMerges_;
  std::unordered_multimap<TCellProperties*, size_t> SuspendedCells_;
  void SuspendMerge(const TMergedArea& A);
  void RestoreSuspendedMerges();
  // A cell's properties freed: no suspended area waits for them any more.
  void ForgetSuspendedCell(TCellProperties* P);
  // Set once a merge was made or copied in; cleared when a mend finds none left, so that grids
  // without merged areas pay nothing for the keeper.
  bool MayHaveMerges_ = false;
  Integer MergeKeepDepth_ = 0;
  Integer MergeCheckHold_ = 0;
  std::vector<TMergedArea> MergeKeepBefore_;
  bool ActiveRowShow_ = false;
  TColor ActiveRowColor_;
  bool DefaultDrawingValue_ = false;
  Integer GridLineWidthValue_ = 1;
  TColor GridLineColor_ = 0xC0C0C0;
  TAdvGridUndoRedo* UndoRedo_ = nullptr;
  Integer PaintPass_ = 1;
  bool FooterRowFlag_ = false;
  Integer DisplTextRowLimit_ = 0;
  bool CellWordWrapDefault_ = true;
};

// ---- Undo and redo records ----

class TUndoRedoItem : public TCollectionItem {
 public:
  explicit TUndoRedoItem(TCollection* Collection) : TCollectionItem(Collection) {}
  std::string ClassName() const override { return "TUndoRedoItem"; }
  void Assign(TPersistent* Source) override;
  Integer Row = 0;
  Integer Col = 0;
  std::string Value;
  std::string OrigValue;
};

class TUndoRedoCollection : public TCollection {
 public:
  explicit TUndoRedoCollection(TPersistent* Owner) : TCollection(TCollection::ItemsOf<TUndoRedoItem>(), Owner) {}
  std::string ClassName() const override { return "TUndoRedoCollection"; }
  TUndoRedoItem* GetItems(Integer Index) const { return static_cast<TUndoRedoItem*>(GetItem(Index)); }
};

using TAdvGridUndoRedoEvent = std::function<void(TObject* Sender, TBaseGrid* Grid, Integer Col, Integer Row,
                                                 const std::string& OrigValue, const std::string& NewValue)>;

class TAdvGridUndoRedo : public TComponent {
 public:
  explicit TAdvGridUndoRedo(TComponent* AOwner);
  ~TAdvGridUndoRedo() override;
  std::string ClassName() const override { return "TAdvGridUndoRedo"; }
  virtual void RegisterChange(Integer ACol, Integer ARow, const std::string& OrigValue, const std::string& Value);
  TUndoRedoCollection* GetItems() const { return Items_.get(); }
  Integer GetLevel() const { return Level_; }
  Integer GetMaxLevel() const { return MaxLevel_; }
  void SetMaxLevel(Integer V) { MaxLevel_ = V; }
  TBaseGrid* GetGrid() const { return Grid_; }
  // Called by the grid when it links itself.
  void SetGrid(TBaseGrid* G);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TAdvGridUndoRedoEvent OnUndo;
  TAdvGridUndoRedoEvent OnRedo;

 private:
  std::unique_ptr<TUndoRedoCollection> Items_;
  Integer Level_ = 0;
  Integer MaxLevel_ = 0;
  TBaseGrid* Grid_ = nullptr;
};
