// The search footer: its settings, its strip (edit, buttons, check box) and what the grid does
// when the user types, finds next or previous, highlights or closes it; and the steps that keep
// the current cell above the strip while it is shown.
#include <algorithm>

#include "grid/AdvGridSearch.h"
#include "grid/AdvUtil.h"
#include "platform/core/ComponentWatch.h"

namespace {
// Leaves room for the caption buttons, which start at 5 and are 23 high.
constexpr Integer SearchStripHeight = 32;

void LoadGlyph(TBitmap* B, const char* Name) {
  try {
    B->LoadFromResourceName(Name);
  } catch (const Exception&) {
    // A missing glyph leaves the button without a picture; it still works.
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

TSearchFooter::TSearchFooter() : Font_(std::make_unique<TFont>()) {}

TSearchFooter::~TSearchFooter() = default;

// Copies the settings of V into the footer's own font; V stays with the caller.
void TSearchFooter::SetFont(TFont* V) {
  Font_->Assign(V);
  Changed();
}

void TSearchFooter::SetAutoThemeAdapt(bool V) {
  AutoThemeAdapt_ = V;
  Changed();
}

// A source of another type is ignored without an error. The fields are set directly instead of
// through their setters, so the strip is brought up to date once, by the Changed at the end.
void TSearchFooter::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSearchFooter*>(Source);
  if (!S) return;
  Color_ = S->Color_;
  ColorTo_ = S->ColorTo_;
  FindNextCaption_ = S->FindNextCaption_;
  FindPrevCaption_ = S->FindPrevCaption_;
  HighLightCaption_ = S->HighLightCaption_;
  MatchCaseCaption_ = S->MatchCaseCaption_;
  HintClose_ = S->HintClose_;
  HintFindNext_ = S->HintFindNext_;
  HintFindPrev_ = S->HintFindPrev_;
  HintHighlight_ = S->HintHighlight_;
  ShowClose_ = S->ShowClose_;
  ShowFindNext_ = S->ShowFindNext_;
  ShowFindPrev_ = S->ShowFindPrev_;
  ShowHighLight_ = S->ShowHighLight_;
  ShowMatchCase_ = S->ShowMatchCase_;
  SearchActiveColumnOnly_ = S->SearchActiveColumnOnly_;
  SearchColumn_ = S->SearchColumn_;
  Visible_ = S->Visible_;
  Font_->Assign(S->Font_.get());
  Changed();
}

// ---------------------------------------------------------------------------------------------
// The edit and the strip

TRetEdit::TRetEdit(TComponent* AOwner) : TEdit(AOwner) { ExtraStyle_ |= ES_MULTILINE; }

void TRetEdit::CreateParams(TCreateParams& Params) {
  TEdit::CreateParams(Params);
  // Multi-line so that Return reaches the edit instead of the form's default button.
  Params.Style |= ES_MULTILINE;
}

void TRetEdit::WndProc(TMessage& M) {
  if (M.Msg == WM_KEYDOWN && M.WParam == VK_RETURN && OnReturn) {
    OnReturn(this);
    M.Result = 0;
    return;
  }
  // The key press is followed by a character message, which would put a line break into a
  // multi-line edit. It is dropped even if OnReturn is not set, so typing cannot produce a second
  // line.
  if (M.Msg == WM_CHAR && M.WParam == 13) {
    M.Result = 0;
    return;
  }
  TEdit::WndProc(M);
}

// Only creates the controls, so that captions, hints and colors can be set on the panel early.
// They get their parent, place and events in CreateWnd.
TSearchPanel::TSearchPanel(TComponent* AOwner) : TPanel(AOwner) {
  Edit_ = new TRetEdit(this);
  FindNext_ = new TAdvGridButton(this);
  FindPrev_ = new TAdvGridButton(this);
  Highlight_ = new TAdvGridButton(this);
  Close_ = new TAdvGridButton(this);
  MatchCase_ = new TCheckBox(this);
}

void TSearchPanel::SetColorTo(TColor V) {
  ColorTo_ = V;
  Invalidate();
}

void TSearchPanel::CreateWnd() {
  TPanel::CreateWnd();
  if (!GlyphsLoaded_) {
    // CreateWnd runs again whenever the window is recreated, but the pictures are loaded once. The
    // flag is set first, so a failed load is not tried again.
    GlyphsLoaded_ = true;
    LoadGlyph(FindNext_->GetGlyph(), "ASGARDOWN");
    LoadGlyph(FindNext_->GetGlyphDisabled(), "ASGARDOWND");
    LoadGlyph(FindPrev_->GetGlyph(), "ASGARUP");
    LoadGlyph(FindPrev_->GetGlyphDisabled(), "ASGARUPD");
    LoadGlyph(Close_->GetGlyph(), "ASGCLOSE");
    LoadGlyph(Close_->GetGlyphHot(), "ASGCLOSEH");
    LoadGlyph(Close_->GetGlyphDown(), "ASGCLOSED");
    LoadGlyph(Highlight_->GetGlyph(), "ASGHI");
    LoadGlyph(Highlight_->GetGlyphDisabled(), "ASGHID");
  }
  // 1. The edit.
  Edit_->SetParent(this);
  // From right to left the edit is mirrored to the right edge: in a panel 400 wide it starts at
  // 400 - 110 - 25 = 265.
  const Integer EditLeft = UseRightToLeftAlignment() ? GetWidth() - 110 - 25 : 25;
  Edit_->SetBounds(EditLeft, 6, 110, Edit_->GetHeight());
  Edit_->OnChange = [this](TObject* Sender) { EditChanged(Sender); };
  Edit_->OnReturn = [this](TObject*) {
    if (OnForwardClick) OnForwardClick(this);
  };
  auto CaptionButton = [this](TAdvGridButton* B, Integer Left, const std::string& Caption, const std::string& Hint,
                              TNotifyEvent* Event) {
    B->SetParent(this);
    B->SetBounds(Left, 5, 90, 23);
    B->SetHint(Hint);
    B->SetShowHint(!Hint.empty());
    B->SetCaption(Caption);
    B->SetEnabled(false);
    B->SetParentFont(true);
    // Holds the address of the panel's event, not a copy of its handler. A handler set or changed
    // after the window is made is therefore the one that runs on the click.
    B->OnClick = [this, Event](TObject*) {
      if (*Event) (*Event)(this);
    };
  };
  // 2., 3.
  CaptionButton(FindNext_, 140, FindNextCaption, FindNextHint, &OnForwardClick);
  // The places are fixed, with 5 pixels between the controls: the edit ends at 135, find-next
  // covers 140 to 230, find-previous 235 to 325 and highlight 330 to 420.
  CaptionButton(FindPrev_, 235, FindPrevCaption, FindPrevHint, &OnBackwardClick);
  // 4.
  Close_->SetParent(this);
  Close_->SetBounds(5, 7, 14, 14);
  Close_->SetCaption("");
  Close_->SetHint(CloseHint);
  Close_->SetShowHint(!CloseHint.empty());
  Close_->SetParentFont(true);
  Close_->OnClick = [this](TObject*) {
    if (OnExitClick) OnExitClick(this);
  };
  // 5. The highlight button stays down until it is clicked again.
  CaptionButton(Highlight_, 330, HighlightCaption, HighlightHint, &OnHighlightClick);
  Highlight_->GetFont()->SetStyle({});
  Highlight_->SetStyle(tasCheck);
  // 6.
  MatchCase_->SetParent(this);
  MatchCase_->SetTop(8);
  // Without the highlight button the check box takes its place. SyncSearchPanel uses the same two
  // positions and must be changed along with this line.
  MatchCase_->SetLeft(Highlight_->GetVisible() ? 425 : 330);
  MatchCase_->SetCaption(MatchCaseCaption);
}

void TSearchPanel::EditChanged(TObject*) {
  const bool HasText = !Edit_->GetText().empty();
  FindNext_->SetEnabled(HasText);
  FindPrev_->SetEnabled(HasText);
  Highlight_->SetEnabled(HasText);
  if (OnEditChange) OnEditChange(this);
}

void TSearchPanel::Paint() {
  TPanel::Paint();
  TCanvas* C = GetCanvas();
  const TRect R = GetClientRect();
  C->GetBrush()->SetColor(GetColor());
  // Pen and brush have the same color, so the rectangle that covers the panel's own painting shows
  // no frame.
  C->GetPen()->SetColor(GetColor());
  if (ColorTo_ == clNone) C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  else DrawGradient(C, GetColor(), ColorTo_, 32, R, false);
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TAdvStringGrid::CreateSearchPanel() {
  // The strip belongs to the grid as a component but has no parent yet and is hidden with height
  // 0; PlaceSearchPanel puts it into the window.
  SearchPanel_ = new TSearchPanel(this);
  SearchPanel_->SetAlign(alBottom);
  SearchPanel_->SetHeight(0);
  SearchPanel_->SetBorderWidth(0);
  SearchPanel_->SetVisible(false);
  SearchPanel_->OnEditChange = [this](TObject* Sender) { SearchEditChanged(Sender); };
  SearchPanel_->OnForwardClick = [this](TObject* Sender) { SearchFooterFindNext(Sender); };
  SearchPanel_->OnBackwardClick = [this](TObject* Sender) { SearchFooterFindPrevious(Sender); };
  SearchPanel_->OnExitClick = [this](TObject* Sender) { SearchFooterClose(Sender); };
  SearchPanel_->OnHighlightClick = [this](TObject* Sender) { SearchFooterHighlightClick(Sender); };
  // From here on a change reported by the settings brings the whole strip up to date.
  // SearchFooter_ must exist before this method is called.
  SearchFooter_->OnChange = [this](TObject*) { SyncSearchPanel(); };
}

void TAdvStringGrid::PlaceSearchPanel() {
  if (!SearchPanel_) return;
  const bool Shown = SearchFooter_->GetVisible();
  // Placed at the lower edge before it gets its parent, so that the bottom alignment finds it
  // below what is already there.
  if (Shown) SearchPanel_->SetBounds(0, GetClientHeight(), GetClientWidth(), SearchStripHeight);
  SearchPanel_->SetParent(this);
  SearchPanel_->SetVisible(Shown);
  SearchPanel_->SetHeight(Shown ? SearchStripHeight : 0);
}

// Zero stands for no strip: none created, switched off in the settings or not visible at the
// moment. The other steps test this value instead of the separate conditions.
Integer TAdvStringGrid::SearchPanelHeight() const {
  return SearchPanel_ && SearchFooter_->GetVisible() && SearchPanel_->GetVisible() ? SearchPanel_->GetHeight() : 0;
}

TRect TAdvStringGrid::GetClientRect() const {
  TRect R = TBaseGrid::GetClientRect();
  // Takes the strip out of the cells' area: 300 pixels become 268 with a strip of 32. In a grid
  // lower than the strip the height stops at 0 instead of turning negative.
  R.Bottom -= std::min(R.Height(), SearchPanelHeight());
  return R;
}

void TAdvStringGrid::AdjustClientRect(TRect& Rect) {
  TBaseGrid::AdjustClientRect(Rect);
  // Aligned controls are laid out in this rectangle. The height taken off in GetClientRect is
  // given back here, or the strip would be aligned above its own place.
  Rect.Bottom += SearchPanelHeight();
}

void TAdvStringGrid::SyncSearchPanel() {
  if (!SearchPanel_) return;
  TSearchPanel* P = SearchPanel_;
  TSearchFooter* F = SearchFooter_.get();
  // Carries the settings over to the strip and its controls. It can be called any number of times,
  // as each value is simply set again.
  P->SetColor(F->GetColor());
  P->SetColorTo(F->GetColorTo());
  // The strip lies below the floating footer's panel: coming into view it starts at the
  // bottom edge, so the bottom alignment keeps it there.
  if (F->GetVisible() && !P->GetVisible())
    P->SetBounds(0, std::max(GetClientHeight(), P->GetTop() + P->GetHeight()), GetClientWidth(), SearchStripHeight);
  // The highlight is held in the stored texts: a strip going away takes it along, or a save or
  // a copy would carry the tags.
  if (!F->GetVisible() && P->GetHighlightButton()->GetDown()) {
    P->GetHighlightButton()->SetDown(false);
    UnHighlightInGrid(false);
  }
  P->SetVisible(F->GetVisible());
  // The texts are kept in the panel for CreateWnd, which applies them when the window is made, and
  // are also given to the controls directly for a window that already exists.
  P->FindNextCaption = F->GetFindNextCaption();
  P->FindPrevCaption = F->GetFindPrevCaption();
  P->MatchCaseCaption = F->GetMatchCaseCaption();
  P->HighlightCaption = F->GetHighLightCaption();
  P->FindNextHint = F->GetHintFindNext();
  P->FindPrevHint = F->GetHintFindPrev();
  P->CloseHint = F->GetHintClose();
  P->HighlightHint = F->GetHintHighlight();
  P->GetFindNextButton()->SetCaption(P->FindNextCaption);
  P->GetFindPrevButton()->SetCaption(P->FindPrevCaption);
  P->GetHighlightButton()->SetCaption(P->HighlightCaption);
  P->GetMatchCase()->SetCaption(P->MatchCaseCaption);
  P->GetFont()->Assign(F->GetFont());
  for (TAdvGridButton* B : {P->GetFindNextButton(), P->GetFindPrevButton(), P->GetHighlightButton()}) {
    // Theme adaption goes before the grid's control style. Styles without a case below leave the
    // button's look as it is.
    if (F->GetAutoThemeAdapt()) {
      B->SetAutoThemeAdapt(true);
      B->SetFlat(true);
      continue;
    }
    switch (ControlLook_->GetControlStyle()) {
      case csFlat: B->SetFlat(true); break;
      case csWinXP:
        B->SetAutoXPStyle(true);
        B->SetFlat(false);
        break;
      case csClassic:
        B->SetAutoXPStyle(false);
        B->SetFlat(false);
        break;
      default: break;
    }
  }
  P->GetFindNextButton()->SetVisible(F->GetShowFindNext());
  P->GetFindPrevButton()->SetVisible(F->GetShowFindPrev());
  P->GetHighlightButton()->SetVisible(F->GetShowHighLight());
  P->GetMatchCase()->SetVisible(F->GetShowMatchCase());
  P->GetCloseButton()->SetVisible(F->GetShowClose());
  auto Hint = [](TControl* C, const std::string& H) {
    C->SetHint(H);
    C->SetShowHint(!H.empty());
  };
  Hint(P->GetFindNextButton(), P->FindNextHint);
  Hint(P->GetFindPrevButton(), P->FindPrevHint);
  Hint(P->GetCloseButton(), P->CloseHint);
  Hint(P->GetHighlightButton(), P->HighlightHint);
  P->GetMatchCase()->SetLeft(F->GetShowHighLight() ? 425 : 330);
  // Hidden controls also get height 0 and their usual height back when shown.
  for (TAdvGridButton* B : {P->GetFindNextButton(), P->GetFindPrevButton(), P->GetHighlightButton()})
    B->SetHeight(B->GetVisible() ? 23 : 0);
  P->GetMatchCase()->SetHeight(P->GetMatchCase()->GetVisible() ? 17 : 0);
  const Integer Before = SearchPanelHeight();
  P->SetHeight(F->GetVisible() ? SearchStripHeight : 0);
  if (SearchPanelHeight() != Before || F->GetVisible() != (Before > 0)) {
    // The cells' room changed.
    if (HandleAllocated()) UpdateScrollRange();
    Invalidate();
  }
}

void TAdvStringGrid::SearchEditChanged(TObject*) {
  TSearchPanel* P = SearchPanel_;
  TSearchFooter* F = SearchFooter_.get();
  const std::string Text = P->GetEdit()->GetText();
  // 1.
  bool DefaultSearch = true;
  // The handler sees the new text before the search and can prevent the search by clearing
  // DefaultSearch.
  if (OnSearchEditChange) OnSearchEditChange(this, Text, DefaultSearch);
  // 2.
  if (DefaultSearch && F->GetAutoSearch()) {
    TFindOptions Options{fdSelect};
    const bool Highlighting = P->GetHighlightButton()->GetDown();
    // Highlighted cells hold the highlight's tags.
    if (Highlighting) Options.Include(fdStripHTML);
    if (P->GetMatchCase()->GetChecked()) Options.Include(fdCaseSensitive);
    if (F->GetSearchActiveColumnOnly()) Options.Include(fdCurrentCol);
    // A column outside the grid is ignored, so a setting left over from a wider grid does not
    // limit the search to a column that is gone.
    if (F->GetSearchColumn() >= 0 && F->GetSearchColumn() < GetColCount()) {
      FindSearchColumn_ = F->GetSearchColumn();
      Options.Include(fdSearchColumn);
    }
    if (!Text.empty()) {
      // 3.
      TPoint Found;
      // Each change of the text searches from the beginning, not from the last match. The result
      // is kept as the starting point for find-next and find-previous.
      FindCell(TPoint{-1, -1}, Text, Found, Options);
      LastFoundCell_ = Found;
      // A negative column means no match: the edit turns red and the old highlight goes, as it
      // belonged to the previous text.
      if (Found.X < 0) {
        P->GetEdit()->SetColor(clRed);
        UnHighlightInGrid(false);
      } else {
        P->GetEdit()->SetColor(clWindow);
        ScrollCellInView(Found.X, Found.Y);
        // The old marks are part of the stored texts and must come off before the new text is
        // marked, or both would remain in the cells.
        UnHighlightInGrid(false);
        if (Highlighting) HighlightInGrid(false, false, Text);
      }
    } else {
      // 4.
      P->GetEdit()->SetColor(clWindow);
      UnHighlightInGrid(false);
    }
  }
  // 5.
  SearchFooterKeepRowAbove();
}

void TAdvStringGrid::SearchFooterKeepRowAbove() {
  const Integer Visible = GetVisibleRowCount();
  // Scrolls down two rows if the current row is the last visible one or lies below. With top row
  // 10 and 8 visible, rows 10 to 17 show; row 17 is greater than 10 + 8 - 2 = 16, so the top row
  // becomes 12. Nothing moves if all rows fit.
  if (GetRow() > GetTopRow() + Visible - 2 && Visible + TBaseGrid::GetFixedRows() < GetRowCount())
    SetTopRow(std::min(GetTopRow() + 2, std::max(TBaseGrid::GetFixedRows(), GetRowCount() - 1)));
}

void TAdvStringGrid::SearchFooterFindNext(TObject*) {
  const std::string Text = SearchPanel_->GetEdit()->GetText();
  if (!SearchFooter_->GetAutoSearch()) {
    // Without automatic search typing does not look for anything, so the last found cell may
    // belong to another text. A changed text starts from the beginning, an unchanged one goes on
    // from the last match.
    if (SearchFooter_->GetLastSearch() != Text) LastFoundCell_ = TPoint{-1, -1};
    SearchFooter_->SetLastSearch(Text);
  }
  TPoint Found;
  FindCell(LastFoundCell_, Text, Found, TFindOptions{fdSelect});
  // A miss is stored as well, so the next click does not go on from the earlier match.
  LastFoundCell_ = Found;
  SearchFooterKeepRowAbove();
}

void TAdvStringGrid::SearchFooterFindPrevious(TObject*) {
  const std::string Text = SearchPanel_->GetEdit()->GetText();
  if (!SearchFooter_->GetAutoSearch()) {
    // Find-next and find-previous share the last text and the last cell, so changing direction
    // goes on from the same match.
    if (SearchFooter_->GetLastSearch() != Text) LastFoundCell_ = TPoint{-1, -1};
    SearchFooter_->SetLastSearch(Text);
  }
  TPoint Found;
  FindCell(LastFoundCell_, Text, Found, TFindOptions{fdSelect, fdBackward});
  LastFoundCell_ = Found;
  SearchFooterKeepRowAbove();
}

// Only the setting changes here. SyncSearchPanel, tied to the settings' OnChange, hides the strip
// and removes a highlight that is still on.
void TAdvStringGrid::SearchFooterClose(TObject*) { SearchFooter_->SetVisible(false); }

void TAdvStringGrid::SearchFooterHighlightClick(TObject*) {
  // The button has already changed its state when the click arrives, so down means that the
  // highlight was just switched on.
  if (SearchPanel_->GetHighlightButton()->GetDown())
    HighlightInGrid(false, false, SearchPanel_->GetEdit()->GetText());
  else
    UnHighlightInGrid(false);
}

// ---------------------------------------------------------------------------------------------
// Steps of the keyboard, the cell selection, the end of an edit and scrolling

bool TAdvStringGrid::SearchFooterShortcut(Word Key, TShiftState Shift) {
  // True means that the key is used up. Without a visible strip Ctrl+F is left to others; with one
  // it is taken even if the edit cannot get the focus.
  if (Key != 'F' || !Shift.Contains(ssCtrl) || !SearchFooter_->GetVisible() || !SearchPanel_) return false;
  TRetEdit* E = SearchPanel_->GetEdit();
  if (E->CanFocus()) E->SetFocus();
  return true;
}

void TAdvStringGrid::SearchFooterRevealRow(Integer ACol, Integer ARow) {
  if (SearchPanelHeight() == 0 || ARow < 0) return;
  // The client area ends at the strip's top.
  const Integer Limit = GetClientHeight() + 2;
  // Scrolls row by row, since rows may differ in height, until the cell's bottom is at most 2
  // pixels past the client area. With a client height of 268, a bottom at 300 and steps of 21 it
  // takes two: 279 is still over 270, 258 is not. The whole merged area counts, and a negative
  // column stands for the first.
  while (ARow <= GetRowCount() - 1 && Limit < MergedCellRect(std::max(0, ACol), ARow).Bottom) {
    const Integer Top = GetTopRow();
    SetTopRow(Top + 1);
    if (GetTopRow() == Top) break;  // the grid cannot scroll further
  }
}

void TAdvStringGrid::SearchFooterRepaint() {
  if (!SearchFooter_->GetVisible() || !SearchPanel_) return;
  SearchPanel_->Invalidate();
  TRetEdit* E = SearchPanel_->GetEdit();
  // The width ends up as it was; changing it back and forth makes the edit draw itself anew.
  E->SetWidth(E->GetWidth() + 1);
  E->SetWidth(E->GetWidth() - 1);
}

void TAdvStringGrid::SearchFooterTopLeftStep() {
  // Only a scroll downwards needs the extra step. SearchScrolling_ keeps the SetTopRow below,
  // which changes the top row itself, from starting another step.
  if (SearchPanelHeight() == 0 || SearchScrolling_ || GetTopRow() <= LastTopRow_) return;
  if (MergedCellRect(GetCol(), GetRow()).Bottom > GetClientHeight() && GetTopRow() < GetRowCount() - 1) {
    SearchScrolling_ = true;
    SetTopRow(GetTopRow() + 1);
    SearchScrolling_ = false;
  }
}

void TAdvStringGrid::SearchFooterScrolled(Integer Code) {
  if (SearchPanelHeight() == 0) return;
  // The first top row that shows the last row: 90 with 100 rows and 10 visible.
  const Integer Bottom = GetRowCount() - GetVisibleRowCount();
  // At the end of a scroll the grid goes one row past Bottom, so that the strip does not cover the
  // last row. A line up from there must therefore skip Bottom: from 91 it arrives at 90 and is
  // moved to 89, or the end of the scroll would push it back to 91.
  if (Code == SB_LINEUP && GetTopRow() == Bottom) SetTopRow(std::max(TBaseGrid::GetFixedRows(), GetTopRow() - 1));
  else if (Code == SB_ENDSCROLL && GetTopRow() == Bottom) SetTopRow(GetTopRow() + 1);
}

// Runs the framework's key handling, passed in as FrameworkKey, and corrects the scroll position
// around it for the strip.
void TAdvStringGrid::SearchFooterKeyDown(Word Key, const std::function<void()>& FrameworkKey) {
  const bool Shown = SearchPanelHeight() > 0;
  const bool Vertical = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP ||
                        Key == VK_DOWN;
  if (Shown && !Vertical && GetTopRow() >= GetRowCount() - GetVisibleRowCount()) {
    // At the end of the rows the strip covers the last one; other keys must not scroll it back.
    const Integer Top = GetTopRow();
    // Holds back painting while the key may scroll and the top row is put back. Every way out with
    // the grid still alive must reach EndUpdate, the exception included.
    BeginUpdate();
    TComponentWatch Watch(this);
    try {
      FrameworkKey();
    } catch (...) {
      if (!Watch.Gone()) EndUpdate();
      throw;
    }
    if (Watch.Gone()) return;
    SetTopRow(Top);
    EndUpdate();
  } else {
    // The key's events (OnTopLeftChanged among them) may free the grid.
    TComponentWatch Watch(this);
    FrameworkKey();
    if (Watch.Gone()) return;
  }
  // The framework considers the last row shown when it may still be under the strip. After Down or
  // Page Down the grid scrolls on until the cell is clear of it, or until the top row no longer
  // changes, which would otherwise loop forever.
  if (Shown && (Key == VK_DOWN || Key == VK_NEXT) && GetRow() == GetRowCount() - 1) {
    const Integer Limit = GetClientHeight() + 2;
    while (MergedCellRect(GetCol(), GetRow()).Bottom > Limit) {
      const Integer Top = GetTopRow();
      SetTopRow(Top + 1);
      if (GetTopRow() == Top) break;
    }
  }
}
