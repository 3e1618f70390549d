// The string grid's lifecycle (construction, window creation, loading, copying, destruction),
// its per-cell hooks, the default answers of the operations its later layers fill in, column
// width persistence and the module's registered formats.
#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/asgcheck.h"

#include <algorithm>

#include "grid/AdvGridFooter.h"
#include "grid/AdvGridSearch.h"
#include "grid/AdvObj.h"
#include "grid/AdvUtil.h"
#include "platform/core/Registry.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Forms.h"

// ---------------------------------------------------------------------------------------------
// Module state

Integer GetFileVersionMS(const std::string& FileName) {
  // Only the common-controls library reports a version here: the level the system facts give.
  if (SameText(FileName, "comctl32.dll")) return SystemFacts.ComCtlMajorVersion << 16;
  // The result is a plain signed number with the major version in its high word: level 6 reads as
  // 0x00060000. The name test ignores case, so "COMCTL32.DLL" finds the same entry.
  return -1;
}

namespace {
// One cursor for the whole program, not one per grid; it stays crDefault until Loaded of a first
// grid sets the hand.
TCursor URLCursor = crDefault;

// The handler a grid puts in its form's OnResize. Several grids on one form chain their
// handlers; the type lets a grid that goes find its place in the chain and unlink itself.
struct TFormResizeHook {
  // Not owned. The destructor takes the hook out of the chain before this pointer would dangle.
  TAdvStringGrid* Grid;
  void operator()(TObject* Sender) const { Grid->FormResized(Sender); }
};
}  // namespace

TCursor GridURLCursor() { return URLCursor; }

// The check runs once, on the first call, and the answer is kept. GetFileVersionMS leaves the low
// word zero, so level 4 (0x00040000) fails against 0x00040045 and level 5 (0x00050000) passes.
bool DatePickerAvailable() {
  static const bool Available = GetFileVersionMS("comctl32.dll") > 0x00040045;
  return Available;
}

// Registered on the first call and cached; Windows gives the same number for the same name, so
// grids in other programs recognise the format.
UINT CF_GRIDCELLS() {
  static const UINT Format = RegisterClipboardFormat("TAdvStringGrid Cells");
  return Format;
}

UINT WM_GRIDEDITDONE() {
  static const UINT Msg = RegisterWindowMessage("GridEditDone");
  return Msg;
}

namespace {
// Registers the module's formats when the program starts, as the module's initialisation does.
struct TGridModuleInit {
  // Runs during static initialisation. The two calls below are made only to fill the cached
  // numbers; their results are not needed here.
  TGridModuleInit() {
    SetRTFDropEnabled(false);
    CF_GRIDCELLS();
    WM_GRIDEDITDONE();
  }
} GridModuleInit;

// The number behind GetVersionNumber and both version texts. The month in GetVersionString is a
// separate literal and does not follow it.
constexpr Cardinal GridVersionNumber = MakeVersionNumber(3, 5, 5, 1);
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TAdvStringGrid::TAdvStringGrid(TComponent* AOwner) : TBaseGrid(AOwner) {
  ControlStyle.Include(csAcceptsControls);
  // All settings objects are made before the first size or count setter below. Methods such as
  // Resize, Invalidate and UpdateBalloon use them without a null test, so a new settings object
  // belongs in this block too.
  MouseActions_ = std::make_unique<TMouseActions>(this);
  Navigation_ = std::make_unique<TNavigation>();
  ColumnSize_ = std::make_unique<TColumnSize>(this);
  SizeWhileTyping_ = std::make_unique<TSizeWhileTyping>();
  Grouping_ = std::make_unique<TGrouping>();
  DragDropSettings_ = std::make_unique<TDragDropSettings>(this);
  Balloon_ = std::make_unique<TBalloonSettings>();
  ShowModified_ = std::make_unique<TShowModified>();
  DragScrollOptions_ = std::make_unique<TDragScrollOptions>();
  ProgressAppearance_ = std::make_unique<TGridProgressAppearance>();
  HTMLSettings_ = std::make_unique<THTMLSettings>();
  PrintSettings_ = std::make_unique<TPrintSettings>(this);
  // Held by a raw pointer because the grid owns it as a component; it gets its parent only in
  // CreateWnd.
  FooterPanel_ = new TFooterPanel(this);
  FloatingFooter_ = std::make_unique<TFloatingFooter>(this);
  SearchFooter_ = std::make_unique<TSearchFooter>();
  SortSettings_ = std::make_unique<TSortSettings>(this);
  ControlLook_ = std::make_unique<TControlLook>(this);
  CellNode_ = std::make_unique<TCellNode>(this);
  Bands_ = std::make_unique<TBands>(this);
  BackGround_ = std::make_unique<TBackGround>(this);
  Filter_ = std::make_unique<TFilter>(this);
  ColumnHeaders_ = std::make_unique<TStringList>();
  RowHeaders_ = std::make_unique<TStringList>();
  MergeColumns_ = std::make_unique<TIntList>(0, 0);
  LookupItems_ = std::make_unique<TStringList>();
  FixedFont_ = std::make_unique<TFont>();
  ActiveCellFont_ = std::make_unique<TFont>();
  RowIndicator_ = std::make_unique<TBitmap>();
  OfficeHint_ = std::make_unique<TAdvHintInfo>();
  PictureCache_ = std::make_unique<THTMLPictureCache>();
  RowCheckGraphic_ = std::make_unique<TCellGraphic>();
  // Only borrows the graphic that RowCheckGraphic_ owns, so the owner must not be replaced without
  // setting this pointer again.
  SharedGraphic_ = RowCheckGraphic_.get();
  CreateSearchPanel();

  // The handlers are connected only after their objects exist. They capture the grid itself, which
  // is sound because the grid owns the objects that hold them. The hook comes first, so a derived
  // grid hears of a header change before the headers are applied.
  ColumnHeaders_->OnChange = [this](TObject*) {
    ColumnHeadersChangedHook();
    ApplyColumnHeaders();
  };
  RowHeaders_->OnChange = [this](TObject*) { ApplyRowHeaders(); };
  MergeColumns_->OnChange = [this](TObject*, Integer, Integer) { MergeColumnsChanged(); };
  ProgressAppearance_->OnChange = [this](TObject*) { InvalidateGrid(); };
  // Switching the balloon on or off makes or destroys its window through UpdateBalloon; the other
  // balloon settings are read when CreateBalloon makes the window.
  Balloon_->OnEnableChange = [this](TObject*) { UpdateBalloon(); };
  ShowModified_->OnChange = [this](TObject*) { RepaintCol(0); };
  FixedFont_->OnChange = [this](TObject*) { InvalidateGrid(); };
  ActiveCellFont_->OnChange = [this](TObject*) { InvalidateGrid(); };

  FixedFont_->SetName("Tahoma");
  FixedFont_->SetStyle({fsBold});
  ActiveCellFont_->SetStyle({fsBold});
  if (Designing()) ActiveCellFont_->SetName("Tahoma");
  // The editors take the theme flag when they are made.
  ThemesActive_ = IsWinXPOrLater() && IsThemeActive();
  // Takes the major version from the high word: 0x00060000 gives 6 and turns the flag on,
  // 0x00050000 gives 5 and leaves it off.
  ComCtl6_ = ((GetFileVersionMS("COMCTL32.DLL") >> 16) & 0xFFFF) > 5;
  if (!Designing()) CreateCellEditors();
  HTMLHintWindow_ = new THTMLHintWindow(this);
  ScrollHintWindow_ = HTMLHintWindow_;
  // At design time the arrows and the popup button stay null, which is why Loaded tests
  // PopupButton_ before using it.
  if (!Designing()) {
    for (Integer d = 0; d < 4; ++d) ArrowWindows_[d] = new TArrowWindow(this, d);
    PopupButton_ = new TPopupButton(this);
    PopupButton_->SetVisible(false);
  }

  SetRowCount(10);
  // Passes the inherited column count through this class's own setter; the number itself does not
  // change.
  SetColCount(GetColCount());
  SetWidth(400);
  SetHeight(250);
  SetVAlignment(vtaTop);

  // Follow the owner form's size, keeping any handler it had.
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner); Form && !Designing()) {
    // Set only for a grid owned by a form at run time. The destructor uses it to decide whether
    // there is a hook to undo.
    HookedForm_ = Form;
    // The old handler must be saved before the next line replaces it. With a form handler H and
    // grids A and then B, the form ends up calling B, B remembers A's hook and A remembers H.
    RememberedFormResize_ = Form->OnResize;
    Form->OnResize = TFormResizeHook{this};
    FormWidth_ = Form->GetWidth();
    FormHeight_ = Form->GetHeight();
    // Asks the form to announce its own removal, so that Notification can clear HookedForm_ if the
    // form goes before the grid.
    Form->FreeNotification(this);
  }

  // Calls the base setter directly, past this class's own one; FixedRowHeight_ is set to the same
  // 21 by hand.
  TBaseGrid::SetDefaultRowHeight(21);
  FixedRowHeight_ = 21;
  ScrollWidth_ = GetSystemMetrics(SM_CXVSCROLL);
  WheelMessage_ = WM_MOUSEWHEEL;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &WheelLines_);
  // Reads the base's counts rather than this class's getters. IsFixedCell compares them with the
  // row and column count when FixedRowAlways_ or FixedColAlways_ is on.
  RememberedFixedRows_ = TBaseGrid::GetFixedRows();
  RememberedFixedCols_ = TBaseGrid::GetFixedCols();
  PeakColCount_ = std::max(PeakColCount_, GetColCount());
}

TAdvStringGrid::~TAdvStringGrid() {
  // The editors call back into the grid from their window procedures: they go while the grid is
  // still whole, not later with the owned components.
  FreeCellEditors();
  // Freed here instead of with the owned components, and cleared so that later steps of the
  // destruction find no panel.
  delete SearchPanel_;
  SearchPanel_ = nullptr;
  // Null when the owner is no form, at design time, or when Notification has already seen the form
  // go; there is then nothing to unlink.
  if (HookedForm_) {
    if (auto* Form = dynamic_cast<TCustomForm*>(HookedForm_)) {
      // The grid's handler is the form's own or remembered by a grid hooked later: the handler
      // below this grid's takes its place, so no grid keeps a handler of a freed grid.
      const auto* Top = Form->OnResize.target<TFormResizeHook>();
      if (Top && Top->Grid == this) {
        // Top points into the handler overwritten here and must not be read afterwards.
        Form->OnResize = RememberedFormResize_;
      } else {
        // Walks down the chain from the newest grid. With handler H and grids A, B and C hooked in
        // that order, freeing A goes from C to B, finds that B remembers A and gives B the handler
        // H. The walk ends at the first handler that is not a grid's hook.
        for (TAdvStringGrid* Above = Top ? Top->Grid : nullptr; Above;) {
          const auto* Below = Above->RememberedFormResize_.target<TFormResizeHook>();
          if (Below && Below->Grid == this) {
            // Below points into the function replaced here, so the loop has to stop right after
            // it.
            Above->RememberedFormResize_ = RememberedFormResize_;
            break;
          }
          Above = Below ? Below->Grid : nullptr;
        }
      }
    }
    HookedForm_->RemoveFreeNotification(this);
    HookedForm_ = nullptr;
  }
  DestroyBalloon();
  // Puts back the cursor noted in Loaded, or crDefault for a grid that was not loaded.
  SetCursor(RememberedCursor_);
  // The widths have to be written in the destructor's body, while the columns and ColumnSize_
  // still exist.
  if (ColumnSize_->GetSave()) {
    try {
      SaveColumnWidths();
    } catch (const Exception&) {
      // A store that cannot be written must not stop the grid from going away.
    }
  }
  // Revoked for the window that was registered, and before DropTarget_ is freed with the other
  // members; otherwise the system would keep a pointer to a freed target.
  if (DropTargetRegistered_) RevokeDragDrop(DropTargetWnd_);
  DropTargetRegistered_ = false;
}

// Clears the grid's pointers to components it does not own when one of them is freed, so that no
// later call reaches a dead object. A new reference of this kind needs a line here and a
// FreeNotification in its setter.
void TAdvStringGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == PictureContainer_) PictureContainer_ = nullptr;
  if (AComponent == GridImages_) GridImages_ = nullptr;
  if (AComponent == HookedForm_) HookedForm_ = nullptr;
  if (AComponent == EditLink_) EditLink_ = nullptr;
  // The checker is compared as a component. Without the first test a null AComponent would equal
  // the null cast of a missing checker.
  if (AComponent && AComponent == dynamic_cast<TComponent*>(GetCellChecker())) SetCellChecker(nullptr);
}

void TAdvStringGrid::SetPictureContainer(TPictureContainer* V) {
  // The early return keeps the notification as it is when the same container is set again.
  if (V == PictureContainer_) return;
  if (PictureContainer_) PictureContainer_->RemoveFreeNotification(this);
  PictureContainer_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvStringGrid::SetEditLink(TEditLink* V) {
  if (V == EditLink_) return;
  // One link serves both ways: it stays while the old link still names this grid.
  if (EditLink_ && EditLink_->GetLinkedGrid() != this) EditLink_->RemoveFreeNotification(this);
  EditLink_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvStringGrid::SetGridImages(TCustomImageList* V) {
  // There is no test for an unchanged list: setting the same one drops its notification, adds it
  // again and still repaints.
  if (GridImages_) GridImages_->RemoveFreeNotification(this);
  GridImages_ = V;
  if (V) V->FreeNotification(this);
  Invalidate();
}

// Can run more than once in a grid's life, as the window may be made anew. What hangs on the
// handle is set up here: the children's parent, the timer, the drop target and the balloon.
void TAdvStringGrid::CreateWnd() {
  if (InState(csDestroying)) return;
  TBaseGrid::CreateWnd();
  if (!GetParent()) return;
  FooterPanel_->SetParent(this);
  // A hidden footer gets height 0 as well, so it takes no room at the bottom.
  FooterPanel_->SetHeight(FloatingFooter_->GetVisible() ? FloatingFooter_->GetHeight() : 0);
  FooterPanel_->SetVisible(FloatingFooter_->GetVisible());
  PlaceSearchPanel();
  if (ColumnSize_->GetSave()) LoadColumnWidths();
  // A tick every half second. The timer belongs to the window, so a new window needs it set again.
  SetTimer(Handle_, 111, 500);
  // Completes a registration that UpdateDropTarget had to leave open for lack of a window.
  if (DragDropSettings_->GetOleDropTarget() && !Designing()) UpdateDropTarget();
  // While the grid is loading the balloon waits for Loaded, when its settings have been read.
  if (Balloon_->GetEnable() && !InState(csLoading)) CreateBalloon();
  // Only for a grid newly placed in the designer; one read from a form keeps the font stored with
  // it.
  if (Designing() && !GridLoaded_ && !InState(csLoading)) GetFont()->SetName("Tahoma");
}

void TAdvStringGrid::Loaded() {
  TBaseGrid::Loaded();
  RememberedCursor_ = GetCursor();
  ApplyColumnHeaders();
  ApplyRowHeaders();
  URLCursor = crHandPoint;
  // The target may have been made before these two settings were read, so it gets their final
  // values now.
  if (DropTargetRegistered_ && DropTarget_) {
    DropTarget_->AcceptText = DragDropSettings_->GetOleAcceptText();
    DropTarget_->AcceptFiles = DragDropSettings_->GetOleAcceptFiles();
  }
  if (GetLook() == glOrvane) {
    FixedGradientFrom_ = 0xC0C0C0;
    FixedGradientTo_ = clWhite;
    if (PopupButton_) {
      PopupButton_->SetGradFrom(FixedGradientFrom_);
      PopupButton_->SetGradTo(FixedGradientTo_);
    }
  }
  // Repeats the load of CreateWnd, since the window may have been made before the key, section and
  // column count were final.
  if (ColumnSize_->GetSave()) LoadColumnWidths();
  RememberedFixedRows_ = TBaseGrid::GetFixedRows();
  RememberedFixedCols_ = TBaseGrid::GetFixedCols();
  PeakRowCount_ = std::max(PeakRowCount_, GetRowCount());
  // Automatic sizing never goes below a usable column or row once the grid is loaded.
  MinRowHeight = GetDefaultRowHeight();
  MinColWidth = 10;
  GridLoaded_ = true;
  // The always-open editor is handled by the navigation settings. The framework's own option is
  // translated into that setting and then removed, so the two do not both act.
  if (GetOptions().Contains(goAlwaysShowEditor)) {
    Navigation_->SetAlwaysEdit(true);
    SetOptions(GetOptions() - TGridOptions{goAlwaysShowEditor});
  }
  // The themed control style cannot be drawn without an active theme, so it falls back to the
  // classic one.
  if (!ThemesActive_ && ControlLook_->GetControlStyle() == csTheme && !Designing())
    ControlLook_->SetControlStyle(csClassic);
  if (Balloon_->GetEnable()) CreateBalloon();
  SearchFooter_->SetAutoThemeAdapt(AutoThemeAdapt_);  // brings the search panel in line too
  ApplyScrollBarAlways(false);
  // Comes last, so that the colours of the theme are not overwritten by the look's gradient set
  // above.
  if (AutoThemeAdapt_) ThemeAdapt();
}

// A source that is no string grid is ignored without an error, and so is the grid itself. Sizes
// are set before widths and texts, because the cells must exist before they are filled.
void TAdvStringGrid::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAdvStringGrid*>(Source);
  if (!S || S == this) return;
  GetFont()->Assign(S->GetFont());
  // Several values are written straight to their fields, without the repaint or other effect of
  // their setters; the notifications at the end cover the whole grid.
  ActiveCellColor_ = S->ActiveCellColor_;
  ActiveCellColorTo_ = S->ActiveCellColorTo_;
  ActiveCellFont_->Assign(S->ActiveCellFont_.get());
  ActiveCellShow_ = S->ActiveCellShow_;
  SetActiveRowShow(S->GetActiveRowShow());
  SetAlign(S->GetAlign());
  AnchorHint_ = S->AnchorHint_;
  AutoNumAlign_ = S->AutoNumAlign_;
  AutoSizeValue_ = S->AutoSizeValue_;
  // Stored only: SetAutoThemeAdapt would apply the theme at once.
  AutoThemeAdapt_ = S->AutoThemeAdapt_;
  MouseActions_->Assign(S->MouseActions_.get());
  Navigation_->Assign(S->Navigation_.get());
  Grouping_->Assign(S->Grouping_.get());
  SearchFooter_->Assign(S->SearchFooter_.get());
  PrintSettings_->Assign(S->PrintSettings_.get());
  Filter_->Assign(S->Filter_.get());
  HTMLSettings_->Assign(S->HTMLSettings_.get());
  Bands_->Assign(S->Bands_.get());
  CellNode_->Assign(S->CellNode_.get());
  SortSettings_->Assign(S->SortSettings_.get());
  DragScrollOptions_->Assign(S->DragScrollOptions_.get());
  ProgressAppearance_->Assign(S->ProgressAppearance_.get());
  OfficeHint_->Assign(S->OfficeHint_.get());
  SetColCount(S->GetColCount());
  SetRowCount(S->GetRowCount());
  SetFixedRows(S->GetFixedRows());
  SetFixedCols(S->GetFixedCols());
  // The default width has to come before the single widths below, since setting a default resets
  // the columns to it.
  SetDefaultColWidth(S->GetDefaultColWidth());
  SetDefaultRowHeight(S->GetDefaultRowHeight());
  SetOptions(S->GetOptions());
  // Cells are copied as they are, not through the text stream, whose line format would turn
  // tabs and backspaces into line breaks and cut wide texts and multi-line cells.
  for (Integer c = 0; c < S->GetColCount(); ++c) SetColWidths(c, S->GetColWidths(c));
  for (Integer r = 0; r < S->GetRowCount(); ++r)
    for (Integer c = 0; c < S->GetColCount(); ++c) SetRawCell(c, r, S->GetRawCell(c, r));
  // The rectangle is in cells, with right and bottom one past the last column and row.
  CellsChanged(TRect{0, 0, GetColCount(), GetRowCount()});
  AllCellsChanged();
}

void TAdvStringGrid::Invalidate() {
  // Swallows a single repaint. The flag is tested before the update count, so a call made during
  // an update uses it up as well.
  if (SkipInvalidateOnce_) {
    SkipInvalidateOnce_ = false;
    return;
  }
  if (UpdateCount_ > 0) return;
  TBaseGrid::Invalidate();
  // The footer is a child window with its own painting, so invalidating the grid does not reach
  // it.
  if (!InState(csLoading)) InvalidateFooter();
}

void TAdvStringGrid::EndUpdate() {
  // Lowered before the test, as Invalidate does nothing while the count is above 0. After two
  // BeginUpdate calls the first EndUpdate leaves 1 and paints nothing, the second reaches 0 and
  // repaints. A call without a matching BeginUpdate stays at 0 and still repaints.
  if (UpdateCount_ > 0) --UpdateCount_;
  if (UpdateCount_ == 0) {
    Invalidate();
    UpdateScrollRange();
    DrawLookBorder();
  }
}

void TAdvStringGrid::InvalidateGrid() { Invalidate(); }

void TAdvStringGrid::Resize() {
  TBaseGrid::Resize();
  // A gradient is stretched over the control, so a new size changes its colours everywhere and not
  // just in the strip uncovered.
  if ((BackGround_->GetDisplay() == bdGradientHorz || BackGround_->GetDisplay() == bdGradientVert) &&
      BackGround_->GetColorTo() != clNone)
    Invalidate();
  ApplyScrollBarAlways(false);
  RepositionCellControls();
}

void TAdvStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const Integer RH = GetDefaultRowHeight();
  // Trims the height to whole default rows. For a height of 250, rows of 21, a single border and
  // no horizontal bar, C is 248, 17 of it is left over, and 231 plus 4 gives 235. Passing 235 in
  // again gives 235, so repeated calls settle. During an update the height is taken as it comes.
  if (GetIntegralHeight() && UpdateCount_ == 0 && RH > 0) {
    // Room for the horizontal bar is kept only when the columns do not all fit.
    Integer HS = GetVisibleColCount() + TBaseGrid::GetFixedCols() < GetColCount() ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    Integer B = GetBorderStyle() == bsSingle ? 2 : 0;
    Integer C = AHeight - HS - B;
    AHeight = C - (C % RH) + HS + 2 * B;
  }
  TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
  DrawLookBorder();
}

TInplaceEdit* TAdvStringGrid::CreateEditor() { return new TAdvInplaceEdit(this); }

void TAdvStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  TBaseGrid::DrawCell(ACol, ARow, ARect, AState);
}


// With a kept bar AHideOnly has no effect. With saNone, true hides the bars that have nothing to
// scroll and false changes nothing, which is how Loaded and Resize call it.
void TAdvStringGrid::ApplyScrollBarAlways(bool AHideOnly) {
  if (!HandleAllocated()) return;
  // Fixed and scrolling rows together cover the grid: 9 visible and 1 fixed row of 10 count as
  // all.
  const bool AllRows = GetVisibleRowCount() + TBaseGrid::GetFixedRows() >= GetRowCount();
  const bool AllCols = GetVisibleColCount() + TBaseGrid::GetFixedCols() >= GetColCount();
  if (ScrollBarAlways_ != saNone) {
    // Only a direction with nothing to scroll is shown or hidden here; one that does scroll is
    // left to the framework.
    if (AllRows) ShowScrollBar(Handle_, SB_VERT, ScrollBarAlways_ == saVert || ScrollBarAlways_ == saBoth);
    if (AllCols) ShowScrollBar(Handle_, SB_HORZ, ScrollBarAlways_ == saHorz || ScrollBarAlways_ == saBoth);
    // A bar kept with nothing to scroll shows its arrows disabled.
    EnableScrollBar(Handle_, SB_VERT, AllRows ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    EnableScrollBar(Handle_, SB_HORZ, AllCols ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
  } else if (AHideOnly) {
    if (AllRows) ShowScrollBar(Handle_, SB_VERT, false);
    if (AllCols) ShowScrollBar(Handle_, SB_HORZ, false);
  }
}

void TAdvStringGrid::DatePickerCloseUp() {
  if (OnDatePickerCloseUp) OnDatePickerCloseUp(this, GetRow(), GetCol());
}

void TAdvStringGrid::RichEditSelectionChanged() {
  if (OnRichEditSelectionChange) OnRichEditSelectionChange(this);
}

void TAdvStringGrid::UpdateBalloon() {
  if (InState(csLoading)) return;
  if (Balloon_->GetEnable()) CreateBalloon();
  else DestroyBalloon();
}

// May be called again at any time: with a window in place it only adds the grid's current window
// as a tool, otherwise it makes the window and gives it its settings.
void TAdvStringGrid::CreateBalloon() {
  if (!HandleAllocated()) return;  // CreateWnd makes it
  TOOLINFO Tool;
  // The whole grid window is the tool, named by its handle instead of a rectangle, and the tooltip
  // watches its mouse messages by itself.
  Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  Tool.hwnd = Handle_;
  Tool.uId = reinterpret_cast<uintptr_t>(Handle_);
  // No fixed text: the tooltip asks the grid each time it is about to show, and the request
  // arrives in WMNotify.
  Tool.lpszText = LPSTR_TEXTCALLBACK;
  if (BalloonWnd_) {
    // A new window of the grid: the tool follows it.
    SendMessage(BalloonWnd_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&Tool));
    return;
  }
  constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_BALLOON = 0x40;
  constexpr WPARAM TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3, TitleIcon = 3;
  TCreateWindowParams P;
  P.ClassName = "Tooltips_Class32";
  P.Style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON;
  P.Parent = Handle_;
  // The window goes with its owner's window too: forget it then.
  P.WndProc = [this](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    // Compares the handle, so the end of an older balloon window does not clear the pointer to a
    // newer one.
    if (Msg == WM_NCDESTROY && H == BalloonWnd_) BalloonWnd_ = nullptr;
    return DefWindowProc(H, Msg, W, L);
  };
  BalloonWnd_ = CreateTooltipWindow(P);
  // On failure the pointer stays null, and a later call tries again.
  if (!BalloonWnd_) return;
  SetWindowPos(BalloonWnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(BalloonWnd_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&Tool));
  // Transparency counts the other way from alpha: 55 gives an alpha of 200, and 0 leaves an
  // ordinary opaque window. The layered style must be set before the alpha can take effect.
  if (const Byte T = Balloon_->GetTransparency(); T != 0) {
    constexpr DWORD LWA_ALPHA = 2;
    SetWindowLongPtr(BalloonWnd_, GWL_EXSTYLE, GetWindowLongPtr(BalloonWnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
    CallSetLayeredWindowAttributes(BalloonWnd_, 0, static_cast<Byte>(255 - T), LWA_ALPHA);
  }
  static const char Title[] = "ToolTipText";
  SendMessage(BalloonWnd_, TTM_SETTITLE, TitleIcon, reinterpret_cast<LPARAM>(Title));
  // In all three delays -1 means that the tooltip keeps its own default.
  if (Balloon_->GetInitialDelay() != -1)
    SendMessage(BalloonWnd_, TTM_SETDELAYTIME, TTDT_INITIAL, Balloon_->GetInitialDelay());
  if (Balloon_->GetReshowDelay() != -1)
    SendMessage(BalloonWnd_, TTM_SETDELAYTIME, TTDT_RESHOW, Balloon_->GetReshowDelay());
  if (Balloon_->GetAutoHideDelay() != -1)
    SendMessage(BalloonWnd_, TTM_SETDELAYTIME, TTDT_AUTOPOP, Balloon_->GetAutoHideDelay());
}

void TAdvStringGrid::DestroyBalloon() {
  HWND W = BalloonWnd_;
  // Cleared first, so that the window's WM_NCDESTROY, sent from within DestroyWindow, finds
  // nothing to reset and a nested call does nothing.
  BalloonWnd_ = nullptr;
  if (W) DestroyWindow(W);
}

// Brings the registration in line with the setting and does nothing when the two already agree, so
// it can be called after every change.
void TAdvStringGrid::UpdateDropTarget() {
  const bool Want = DragDropSettings_->GetOleDropTarget();
  if (Want && !DropTargetRegistered_) {
    // Kept after a revoke, so switching the setting on again reuses the same object.
    if (!DropTarget_) DropTarget_ = std::make_unique<TGridDropTarget>(this);
    if (!HandleAllocated()) return;  // registered when the window is made
    // Remembered for the revoke, which must name the window that was registered.
    DropTargetWnd_ = GetHandle();
    DropTargetRegistered_ = RegisterDragDrop(DropTargetWnd_, DropTarget_.get());
  } else if (!Want && DropTargetRegistered_) {
    RevokeDragDrop(DropTargetWnd_);
    DropTargetRegistered_ = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Column width persistence

std::unique_ptr<TCustomIniFile> TAdvStringGrid::OpenColumnStore() {
  // Null means that nothing is kept: saving is off, the key or the section is empty, or the grid
  // is in the designer. Both callers then simply return.
  if (!ColumnSize_->GetSave() || ColumnSize_->GetKey().empty() || ColumnSize_->GetSection().empty() ||
      Designing())
    return nullptr;
  // The same Key names a file here and a registry path below.
  if (ColumnSize_->GetLocation() == clIniFile) return std::make_unique<TIniFile>(ColumnSize_->GetKey());
  return std::make_unique<TRegistryIniFile>(ColumnSize_->GetKey());
}

void TAdvStringGrid::SaveColumnWidths() {
  auto Store = OpenColumnStore();
  if (!Store) return;
  // One write of the file for all the columns.
  Store->BeginUpdate();
  // Entries are named by position, Col0, Col1 and so on, so a stored width belongs to the place of
  // a column and not to its header.
  for (Integer i = 0; i < GetColCount(); ++i)
    Store->WriteInteger(ColumnSize_->GetSection(), "Col" + IntToStr(i), GetColWidths(i));
  Store->EndUpdate();
}

void TAdvStringGrid::LoadColumnWidths() {
  auto Store = OpenColumnStore();
  if (!Store) return;
  for (Integer i = 0; i < GetColCount(); ++i) {
    // The current width is the default, so a column without an entry keeps the width it has.
    Integer W = Store->ReadInteger(ColumnSize_->GetSection(), "Col" + IntToStr(i), GetColWidths(i));
    if (W != GetColWidths(i)) SetColWidths(i, W);
  }
}


// ---------------------------------------------------------------------------------------------
// Per-cell hooks

bool TAdvStringGrid::IsFixed(Integer ACol, Integer ARow) {
  // With 10 rows and 2 fixed footers, rows 8 and 9 are fixed. Footers and right columns are
  // decided before IsFixedCell, so OnIsFixedCell is not asked about them.
  if (FixedFooters_ > 0 && ARow >= GetRowCount() - FixedFooters_) return true;
  if (FixedRightCols_ > 0 && ACol >= GetColCount() - FixedRightCols_) return true;
  bool Result = false;
  IsFixedCell(ACol, ARow, Result);
  return Result;
}

void TAdvStringGrid::GetCellDefaults(Integer ACol, Integer ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
                                     TAlignment& AAlignment, TVAlignment& AVAlignment, bool& AWordWrap,
                                     TCellGradientDirection& AGradientDirection) {
  TGridDrawState State;
  // The base fills in its defaults first and the grid's appearance then works on top of them.
  TBaseGrid::GetCellDefaults(ACol, ARow, AFont, ABrush, AColorTo, AAlignment, AVAlignment, AWordWrap,
                             AGradientDirection);
  GetCellAppearance(ACol, ARow, AGradientDirection, AWordWrap, AVAlignment, AAlignment, AFont, AColorTo, ABrush,
                    false, false, false, State);
  // With bands on, the answer carries no background of its own, whatever the appearance step
  // chose.
  if (Bands_->GetActive()) {
    if (ABrush) ABrush->SetColor(clNone);
    AColorTo = clNone;
  }
}

// The two events take the cell in different order: OnGridHint gets the row first, OnOfficeHint the
// column. Many events of the grid differ in this way, so check the event type before adding a
// call.
void TAdvStringGrid::GetCellHint(Integer ACol, Integer ARow, std::string& AHint) {
  if (OnGridHint) {
    OnGridHint(this, ARow, ACol, AHint);
    // The hint text also becomes the notes of the office hint, so OnOfficeHint starts from it.
    OfficeHint_->GetNotes()->SetText(AHint);
  }
  if (OnOfficeHint) OnOfficeHint(this, ACol, ARow, OfficeHint_.get());
}

// Colours come in layers, each over the one before: the active cell's headers, the cell's own
// properties, then the event. Font and brush may be null, and a handler gets them as they are.
void TAdvStringGrid::GetCellColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont) {
  if (ActiveCellShow_) {
    Integer D = DisplayColOf(ACol);
    // Matches the row header in column 0 of the current row and the column header in row 0 above
    // the current column, each only if the grid has such a fixed column or row.
    if ((ARow == GetRow() && D == 0 && TBaseGrid::GetFixedCols() > 0) ||
        (D == GetCol() && ARow == 0 && TBaseGrid::GetFixedRows() > 0)) {
      if (AFont) AFont->Assign(ActiveCellFont_.get());
      if (ABrush) ABrush->SetColor(ActiveCellColor_);
    }
  }
  if (TCellProperties* P = GetRawObject(ACol, ARow)) {
    TCellType T = ctEmpty;
    GetCellType(ACol, ARow, T);
    // Only these kinds take the cell's own background here; for other graphics the brush stays as
    // it was.
    const bool PlainKind = T == ctIcon || T == ctNone || T == ctImageList || T == ctEmpty || T == ctImages ||
                           T == ctComment;
    if (PlainKind && P->GetBrushColor() != clNone && ABrush) ABrush->SetColor(P->GetBrushColor());
    if (AFont) {
      // clNone, an empty style, size 0 and an empty name each mean "not set" and leave that part
      // of the font alone.
      if (P->FontColor != clNone) AFont->SetColor(P->FontColor);
      if (!P->FontStyle.Empty()) AFont->SetStyle(P->FontStyle);
      if (P->FontSize != 0) AFont->SetSize(P->FontSize);
      if (!P->FontName.empty()) AFont->SetName(P->FontName);
    }
  }
  if (OnGetCellColor) OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TAdvStringGrid::GetCellPrintColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush,
                                       TFont* AFont) {
  if (OnGetCellPrintColor) OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TAdvStringGrid::GetCellBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders) {
  // Group headers are nodes and summary rows carry a summary graphic; both belong to the
  // grouping layer, which answers through these two questions.
  TCellGraphic* G = GetGraphicObject(0, ARow);
  const bool IsNode = G && G->CellType == ctNode;
  const bool IsSummary = G && G->CellType == ctSummary;
  // Replaces the borders passed in instead of adding to them. Column 0, which holds the node or
  // summary graphic, is left out, and the event below still has the last word.
  if (Grouping_->GetHeaderUnderline() && IsNode && ACol > 0) {
    Borders = {cbBottom};
    if (APen) APen->SetColor(Grouping_->GetHeaderLineColor()), APen->SetWidth(Grouping_->GetHeaderLineWidth());
  }
  if (Grouping_->GetSummaryLine() && IsSummary && ACol > 0) {
    Borders = {cbTop};
    if (APen) APen->SetColor(Grouping_->GetSummaryLineColor()), APen->SetWidth(Grouping_->GetSummaryLineWidth());
  }
  if (OnGetCellBorder) OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TAdvStringGrid::GetCellPrintBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders) {
  if (OnGetCellPrintBorder) OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

void TAdvStringGrid::GetAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign) {
  // Only the starting value; a handler may align the column differently.
  if (ACol == 0 && MouseActions_->GetHotmailRowSelect()) HAlign = taCenter;
  if (OnGetAlignment) OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void TAdvStringGrid::GetFormat(Integer ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix) {
  if (OnGetFormat) OnGetFormat(this, ACol, AStyle, APrefix, ASuffix);
}

void TAdvStringGrid::GetEditorType(Integer ACol, Integer ARow, TEditorType& AEditor) {
  if (OnGetEditorType) OnGetEditorType(this, ACol, ARow, AEditor);
}

void TAdvStringGrid::IsFixedCell(Integer ACol, Integer ARow, bool& IsFixed) {
  // The answer only ever turns from false to true. The event is asked last and only about cells
  // not yet fixed, so a handler can add fixed cells but not free one.
  if (!IsFixed) {
    // Covers a grid shrunk to its headers: with one remembered fixed row and a row count of 1, row
    // 0 stays fixed.
    IsFixed = (FixedRowAlways_ && ARow < RememberedFixedRows_ && GetRowCount() == RememberedFixedRows_) ||
              (FixedColAlways_ && ACol < RememberedFixedCols_ && GetColCount() == RememberedFixedCols_) ||
              ACol < GetFixedCols() || ARow < GetFixedRows();
  }
  if (!IsFixed && OnIsFixedCell) OnIsFixedCell(this, ARow, ACol, IsFixed);
}

void TAdvStringGrid::CanEditCell(Integer ACol, Integer ARow, bool& CanEdit) {
  if (OnCanEditCell) OnCanEditCell(this, ARow, ACol, CanEdit);
}

void TAdvStringGrid::CanEdit(Integer ACol, Integer ARow, bool& CanEdit) {
  // A merged area is judged by its base cell, for the properties as well as for the event.
  TPoint B = GetBaseCell(ACol, ARow);
  if (TCellProperties* P = GetRawObject(B.X, B.Y); P && CanEdit) {
    // A refusal passed in is kept. The read-only mark and the editing option are looked at only
    // for a cell that has properties; other cells go straight to CanEditCell, whose handler may
    // change the answer either way.
    CanEdit = !P->ReadOnly;
    if (!GetOptions().Contains(goEditing) && !EditingSuspended_ && !MouseActions_->GetRangeSelectAndEdit())
      CanEdit = false;
  }
  CanEditCell(B.X, B.Y, CanEdit);
}

void TAdvStringGrid::IsPasswordCell(Integer ACol, Integer ARow, bool& IsPassword) {
  if (OnIsPasswordCell) OnIsPasswordCell(this, ARow, ACol, IsPassword);
}

void TAdvStringGrid::GetCellWordWrap(Integer ACol, Integer ARow, bool& WordWrap) {
  if (OnGetWordWrap) OnGetWordWrap(this, ACol, ARow, WordWrap);
}

bool TAdvStringGrid::HasComboBox(Integer ACol, Integer ARow) {
  bool Result = false;
  if (OnHasComboBox) OnHasComboBox(this, ACol, ARow, Result);
  return Result;
}

void TAdvStringGrid::GetCheckTrue(Integer ACol, Integer ARow, std::string& Value) {
  // The stored text is the default, so without a handler the cell uses it unchanged.
  Value = CheckTrue_;
  if (OnGetCheckTrue) OnGetCheckTrue(this, ACol, ARow, Value);
}

void TAdvStringGrid::GetCheckFalse(Integer ACol, Integer ARow, std::string& Value) {
  Value = CheckFalse_;
  if (OnGetCheckFalse) OnGetCheckFalse(this, ACol, ARow, Value);
}

bool TAdvStringGrid::HasFilterGlyph(Integer) { return false; }

// ---------------------------------------------------------------------------------------------
// Operations of later layers: safe answers until those layers fill them in.

void TAdvStringGrid::AdjustSelectAll() {}
void TAdvStringGrid::EditorTextHook(Integer, Integer, std::string&) {}
void TAdvStringGrid::ColumnHeadersChangedHook() {}
bool TAdvStringGrid::CanAddRow() { return true; }
bool TAdvStringGrid::WheelHook(TShiftState, Integer) { return false; }
// Goes through this class's row count setter, so the row is added at the end.
void TAdvStringGrid::AddRow() { SetRowCount(GetRowCount() + 1); }
void TAdvStringGrid::CustomCellClick(Integer, Integer) {}
void TAdvStringGrid::FormulaEditHook(Integer, Integer, std::string&) {}
void TAdvStringGrid::SelectAllHook(TGridRect&) {}
bool TAdvStringGrid::SortClickAtRightEdge(Integer) { return true; }
void TAdvStringGrid::GotoFirstRow() {
  // A grid of fixed rows only has no first row to go to.
  if (GetFixedRows() < GetRowCount()) SetRow(GetFixedRows());
}
void TAdvStringGrid::ReportProgress(Integer, Integer) {}
void TAdvStringGrid::ReportPasteProgress(Integer, Integer) {}
// Virtual, so a derived grid that answers another number changes GetVersionString and GetVersion
// with it.
Cardinal TAdvStringGrid::GetVersionNumber() { return GridVersionNumber; }
std::string TAdvStringGrid::GetVersionString() { return VersionNumberToText(GetVersionNumber()) + " June, 2007"; }
