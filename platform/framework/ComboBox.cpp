// The list box and the combo box with its edit part and its drop-down list window.
#include <algorithm>
#include <cstring>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/StdCtrls.h"

namespace {

// One canvas serves all callers, so a measurement has to be taken before the next call gives it
// another font. It needs no window, which lets both constructors ask for a row height before their
// handle exists.
TCanvas& Measure(TFont* Font) {
  static TCanvas C;
  C.GetFont()->Assign(Font);
  return C;
}

// At least 1, so a row height taken from it can serve as a divisor. The sample text has a capital
// and a descender and so spans the full line.
int FontLineHeight(TFont* Font) { return std::max(1, Measure(Font).TextHeight("Wg")); }

// The look shared by list box rows, combo list rows and the closed drop-down list. The text is
// centred by height: in a row 20 high with text 14 high it starts 3 pixels below the top.
void DefaultDrawItem(TCanvas* C, const std::string& S, TRect R, TOwnerDrawState State, TColor Back, TFont* Font) {
  bool Sel = State.Contains(odSelected);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Sel ? clHighlight : Back);
  C->FillRect(R);
  C->GetFont()->Assign(Font);
  if (Sel) C->GetFont()->SetColor(clHighlightText);
  // Set after the highlight colour, so a row both selected and disabled shows gray text on the
  // highlight.
  if (State.Contains(odDisabled)) C->GetFont()->SetColor(clGrayText);
  C->GetBrush()->SetStyle(bsClear);
  int H = C->TextHeight("Wg");
  C->TextRect(R, R.Left + 2, R.Top + (R.Height() - H) / 2, S);
  // The text was drawn with a clear brush and perhaps in the highlight colour, so both are set
  // again before the focus frame is drawn with them.
  if (State.Contains(odFocused) && !State.Contains(odNoFocusRect)) {
    C->GetBrush()->SetColor(Sel ? clHighlight : Back);
    C->GetFont()->SetColor(clBlack);
    C->DrawFocusRect(R);
  }
}

// Lengths are in bytes of the UTF-8 text. An empty prefix matches every string, and a string
// shorter than the prefix matches none.
bool StartsWithNoCase(const std::string& S, const std::string& Prefix) {
  if (Prefix.size() > S.size()) return false;
  return AnsiUpperCase(S.substr(0, Prefix.size())) == AnsiUpperCase(Prefix);
}

}  // namespace

// =============================================================================================
// List box

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  Width_ = 121;
  Height_ = 97;
  TabStop_ = true;
  Color_ = clWindow;
  ControlStyle = {csSetCaption, csDoubleClicks, csClickEvents};
  // Click is called from WndProc on LBN_SELCHANGE, so a selection by key and one by mouse raise it
  // the same way.
  ControlStyle.Exclude(csClickEvents);
  // Runs when the items change. A selection past the new end is dropped, not moved to the last
  // item: with item 4 of 5 selected, deleting one leaves 4 items and the index becomes -1. The
  // first row shown is pulled back into range, or to 0 for an empty list.
  Items_ = std::make_unique<TControlItems>([this] {
    if (ItemIndex_ >= Items_->GetCount()) ItemIndex_ = -1;
    TopIndex_ = std::clamp(TopIndex_, 0, std::max(0, Items_->GetCount() - 1));
    UpdateScroll();
    Invalidate();
  });
  Canvas_ = std::make_unique<TControlCanvas>();
  Canvas_->SetControl(this);
  ItemHeight_ = FontLineHeight(Font_.get()) + 1;
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  if (BorderStyle_ == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

// Selection by the program: an index out of range clears it, and no LBN_SELCHANGE is sent, so
// OnClick does not run. SelectFromUser is the counterpart that notifies.
void TCustomListBox::SetItemIndex(int V) {
  if (V < -1 || V >= GetCount()) V = -1;
  if (V == ItemIndex_) return;
  ItemIndex_ = V;
  MakeVisible(V);
  Invalidate();
}

void TCustomListBox::SetItemHeight(int V) {
  if (V <= 0 || V == ItemHeight_) return;
  ItemHeight_ = V;
  UpdateScroll();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle V) {
  Style_ = V;
  Invalidate();
}

void TCustomListBox::SetSorted(bool V) { Items_->SetSorted(V); }

void TCustomListBox::SetBorderStyle(TBorderStyle V) {
  if (BorderStyle_ == V) return;
  BorderStyle_ = V;
  RecreateWnd();
}

// Whole rows only: a client height of 97 with rows of 16 gives 6. The lower bound of 1 keeps
// paging and scrolling going in a window lower than one row.
int TCustomListBox::VisibleCount() const { return std::max(1, GetClientRect().Height() / std::max(1, ItemHeight_)); }

// The limit keeps the last page full: with 20 items and 6 visible rows the first row shown is at
// most 14. A list that fits entirely stays at 0.
void TCustomListBox::SetTopIndex(int V) {
  V = std::clamp(V, 0, std::max(0, GetCount() - VisibleCount()));
  if (V == TopIndex_) return;
  TopIndex_ = V;
  UpdateScroll();
  Invalidate();
}

// Scrolls no further than needed. With rows 0 to 5 showing, item 8 makes row 3 the first one, so
// that 3 to 8 show; an item above the view becomes the first row.
void TCustomListBox::MakeVisible(int I) {
  if (I < 0) return;
  if (I < TopIndex_) SetTopIndex(I);
  else if (I >= TopIndex_ + VisibleCount()) SetTopIndex(I - VisibleCount() + 1);
}

// The range ends at the last index and the page is the visible rows, so the bar's greatest
// position agrees with SetTopIndex: for 20 items and 6 rows, 19 - 6 + 1 = 14.
void TCustomListBox::UpdateScroll() {
  if (!HandleAllocated()) return;
  SCROLLINFO I;
  I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  I.nMin = 0;
  I.nMax = std::max(0, GetCount() - 1);
  I.nPage = static_cast<UINT>(VisibleCount());
  I.nPos = TopIndex_;
  SetScrollInfo(Handle_, SB_VERT, &I, true);
}

// The index is not checked: a row scrolled off the top gets a negative Y, and one past the end a
// place below the last item.
TRect TCustomListBox::ItemRect(int Index) const {
  TRect C = GetClientRect();
  int Y = (Index - TopIndex_) * ItemHeight_;
  return Rect(0, Y, C.Width(), Y + ItemHeight_);
}

// With Existing, a point on no item gives -1. Without it the answer is a place to insert at: 0
// above the list, the item count below the last row.
int TCustomListBox::ItemAtPos(TPoint P, bool Existing) const {
  if (P.Y < 0) return Existing ? -1 : 0;
  int I = TopIndex_ + P.Y / std::max(1, ItemHeight_);
  if (I >= GetCount()) return Existing ? -1 : GetCount();
  return I;
}

// Owner drawing takes both the style and a handler; with either missing the default look is drawn,
// so the rows are not left blank.
void TCustomListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if ((Style_ == lbOwnerDrawFixed || Style_ == lbOwnerDrawVariable) && OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  DefaultDrawItem(Canvas_.get(), Items_->Get(Index), R, State, Color_, Font_.get());
}

// The canvas borrows DC for the length of the paint and is detached at the end. A row partly below
// the edge is still drawn; the loop ends at the first one wholly outside.
void TCustomListBox::PaintWindow(HDC DC) {
  AttachCanvasToDC(Canvas_.get(), DC);
  Canvas_->GetFont()->Assign(Font_.get());
  TRect C = GetClientRect();
  Canvas_->GetBrush()->SetStyle(bsSolid);
  Canvas_->GetBrush()->SetColor(Color_);
  Canvas_->FillRect(C);
  for (int i = TopIndex_; i < GetCount(); ++i) {
    TRect R = ItemRect(i);
    if (R.Top >= C.Bottom) break;
    TOwnerDrawState S;
    if (i == ItemIndex_) S.Include(odSelected);
    if (i == ItemIndex_ && Focused()) S.Include(odFocused);
    if (!IsEnabledAll()) S.Include(odDisabled);
    // Set afresh for each row, because the draw handler or DefaultDrawItem may have left other
    // colours behind.
    Canvas_->GetBrush()->SetColor(Color_);
    Canvas_->GetFont()->Assign(Font_.get());
    DrawItem(i, R, S);
  }
  Canvas_->Detach();
}

// Selection by mouse or key. Choosing the selected item again merely scrolls it into view. The
// notification comes last because its handler may free the list: nothing here touches a member
// afterwards, and callers that go on need a watch.
void TCustomListBox::SelectFromUser(int Index) {
  if (Index < 0 || Index >= GetCount() || Index == ItemIndex_) {
    MakeVisible(Index);
    return;
  }
  ItemIndex_ = Index;
  MakeVisible(Index);
  Invalidate();
  SendCommandNotify(this, LBN_SELCHANGE);
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // Entering the list or the click on the item may free it.
    TComponentWatch Watch(this);
    if (CanFocus() && !Focused()) SetFocus();
    if (Watch.Gone()) return;
    int I = ItemAtPos({X, Y}, true);
    if (I >= 0) SelectFromUser(I);
    if (Watch.Gone()) return;
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
  // Holding the capture means that the drag began in this list; a button pressed elsewhere and
  // moved over it selects nothing.
  if (Shift.Contains(ssLeft) && GetCapture() == Handle_) {
    TComponentWatch Watch(this);
    int I = ItemAtPos({X, Y}, true);
    if (I >= 0) SelectFromUser(I);
    if (Watch.Gone()) return;
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      // The notifications sent by SelectFromUser and by the double click below come back here and
      // become the click events.
      if (HiWord(M.WParam) == LBN_SELCHANGE) Click();
      else if (HiWord(M.WParam) == LBN_DBLCLK) DblClick();
      return;
    case WM_LBUTTONDBLCLK: {
      TComponentWatch Watch(this);
      TWinControl::WndProc(M);
      if (!Watch.Gone()) SendCommandNotify(this, LBN_DBLCLK);
      return;
    }
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN: {
      TComponentWatch Watch(this);
      TWinControl::WndProc(M);  // OnKeyDown may take the key, or free the list
      if (Watch.Gone()) return;
      // Read after the inherited call, so that what the key handler left in the message counts. A
      // key not listed below changes nothing.
      auto Key = static_cast<Word>(M.WParam);
      int I = ItemIndex_, N = GetCount(), Page = VisibleCount();
      switch (Key) {
        case VK_UP: I = I < 0 ? 0 : I - 1; break;
        case VK_DOWN: I = I + 1; break;
        // Paging keeps one row in common: with 6 visible rows, page down from item 0 goes to 5.
        // With nothing selected, down goes from -1 to item 0.
        case VK_PRIOR: I = I - (Page - 1); break;
        case VK_NEXT: I = I + (Page - 1); break;
        case VK_HOME: I = 0; break;
        case VK_END: I = N - 1; break;
        default: return;
      }
      // An empty list is left out first, since clamping needs an upper bound not below the lower
      // one, and here it would be -1.
      if (N > 0) SelectFromUser(std::clamp(I, 0, N - 1));
      return;
    }
    case WM_CHAR: {
      TComponentWatch Watch(this);
      TWinControl::WndProc(M);  // OnKeyPress may drop the character, or free the list
      if (Watch.Gone() || M.WParam < 32) return;
      std::string Ch = Utf8FromCodePoint(static_cast<char32_t>(M.WParam));
      int N = GetCount();
      // Starts after the selected item and wraps round, trying the selected one last, so typing a
      // letter again steps through its items. With 5 items and item 3 selected the order is 4, 0,
      // 1, 2, 3; with none selected it starts at 0.
      for (int k = 1; k <= N; ++k) {
        int I = (ItemIndex_ + k) % N;
        if (StartsWithNoCase(Items_->Get(I), Ch)) {
          SelectFromUser(I);
          break;
        }
      }
      return;
    }
    case WM_VSCROLL: {
      int Code = LoWord(M.WParam), T = TopIndex_;
      switch (Code) {
        case SB_LINEUP: --T; break;
        case SB_LINEDOWN: ++T; break;
        case SB_PAGEUP: T -= VisibleCount(); break;
        case SB_PAGEDOWN: T += VisibleCount(); break;
        case SB_THUMBTRACK:
        // The message carries the thumb position in 16 bits, so a drag reaches row 65535 at most.
        case SB_THUMBPOSITION: T = HiWord(M.WParam); break;
        default: break;
      }
      SetTopIndex(T);
      return;
    }
    case WM_MOUSEWHEEL:
      // Three rows for each message, whatever the size of the wheel step; SetTopIndex keeps the
      // result in range.
      SetTopIndex(TopIndex_ + (GetWheelDeltaWParam(M.WParam) > 0 ? -3 : 3));
      M.Result = 1;
      return;
    case WM_SIZE:
      TWinControl::WndProc(M);
      UpdateScroll();
      return;
    case LB_GETCURSEL: M.Result = ItemIndex_; return;
    case LB_SETCURSEL: SetItemIndex(static_cast<int>(M.WParam)); M.Result = ItemIndex_; return;
    case LB_GETCOUNT: M.Result = GetCount(); return;
    case LB_ADDSTRING: M.Result = Items_->Add(M.LParam ? reinterpret_cast<const char*>(M.LParam) : ""); return;
    case LB_GETITEMRECT:
      if (M.LParam) *reinterpret_cast<TRect*>(M.LParam) = ItemRect(static_cast<int>(M.WParam));
      M.Result = 1;
      return;
    case LB_ITEMFROMPOINT: {
      int I = ItemAtPos(LParamToPoint(M.LParam), true);
      // The high word is 1 when the point is on no item, and the low word then names the last
      // item: with 5 items, 4 and 1. An empty list gives 0 and 1.
      M.Result = I < 0 ? MakeLParam(std::max(0, GetCount() - 1), 1) : MakeLParam(I, 0);
      return;
    }
    case WM_SETFOCUS:
    // The focus frame depends on the focus, so the rows are repainted; the message still goes on
    // to the inherited handling.
    case WM_KILLFOCUS: Invalidate(); break;
    case CM_FONTCHANGED:
      // The owner-drawn styles keep the row height they were given; the standard one follows the
      // font.
      if (Style_ == lbStandard) ItemHeight_ = FontLineHeight(Font_.get()) + 1;
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

// =============================================================================================
// Combo box: the drop-down list window

class TComboListPopup : public TCustomControl {
 public:
  // Has no owner, so the combo box deletes it in its destructor. It reads the items, colours and
  // indexes straight from the box, which therefore has to outlive it.
  explicit TComboListPopup(TCustomComboBox* Combo) : TCustomControl(nullptr), Combo_(Combo) {
    Visible_ = false;
    ControlStyle = {csOpaque, csDoubleClicks};
    Color_ = clWindow;
  }
  std::string ClassName() const override { return "TComboLBox"; }
  int TopIndex = 0;
  // The rows shown at once: at most DropDownCount_, fewer for a short list, and one blank row when
  // there are no items.
  int Rows() const { return std::max(1, std::min(Combo_->DropDownCount_, Combo_->Items_->GetCount())); }
  void EnsureVisible(int I) {
    if (I < 0) return;
    if (I < TopIndex) TopIndex = I;
    else if (I >= TopIndex + Rows()) TopIndex = I - Rows() + 1;
    UpdateBar();
    Invalidate();
  }
  void UpdateBar() {
    if (!HandleAllocated()) return;
    SCROLLINFO I;
    I.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    I.nMin = 0;
    I.nMax = std::max(0, Combo_->Items_->GetCount() - 1);
    I.nPage = static_cast<UINT>(Rows());
    I.nPos = TopIndex;
    SetScrollInfo(Handle_, SB_VERT, &I, true);
  }
  // Three kinds of answer: an item's index, -1 for the blank space below the last item, and -2 for
  // a point outside the client area, which arrives because the list holds the mouse capture.
  int ItemAt(TPoint P) const {
    TRect C = GetClientRect();
    if (P.X < 0 || P.X >= C.Right || P.Y < 0 || P.Y >= C.Bottom) return -2;  // outside
    int I = TopIndex + P.Y / std::max(1, Combo_->ItemHeight_);
    return I < Combo_->Items_->GetCount() ? I : -1;
  }

 protected:
  // A top-level window without a parent, so the list can reach past the edges of the form. It does
  // not activate, which leaves the keyboard focus in the combo box.
  void CreateParams(TCreateParams& P) override {
    TCustomControl::CreateParams(P);
    P.Style = WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS;
    P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    P.WndParent = nullptr;
  }
  void PaintWindow(HDC DC) override {
    TRect C = GetClientRect();
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(Combo_->GetColor());
    DC->FillRect(C);
    int H = Combo_->ItemHeight_;
    for (int i = TopIndex; i < Combo_->Items_->GetCount(); ++i) {
      int Y = (i - TopIndex) * H;
      if (Y >= C.Bottom) break;
      DRAWITEMSTRUCT D;
      D.CtlType = ODT_COMBOBOX;
      D.itemID = static_cast<UINT>(i);
      D.itemAction = ODA_DRAWENTIRE;
      // The highlight follows HotIndex_, the row under the mouse or last reached by key. It may
      // differ from ItemIndex_, the selection, until a row is clicked.
      D.itemState = i == Combo_->HotIndex_ ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u;
      D.hwndItem = Combo_->HandleAllocated() ? Combo_->GetHandle() : nullptr;
      D.hDC = DC;
      D.rcItem = Rect(0, Y, C.Width(), Y + H);
      D.itemData = reinterpret_cast<uintptr_t>(Combo_->Items_->GetObject(i));
      // The box draws the rows itself, so the open list and the closed box go through the same
      // DrawItem and the same owner-draw handler.
      Combo_->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&D));
    }
  }
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      // A click must not take the focus: the edit part closes the list as soon as it loses it,
      // before the click could choose a row.
      case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
      case WM_MOUSEMOVE: {
        int I = ItemAt(LParamToPoint(M.LParam));
        if (I >= 0 && I != Combo_->HotIndex_) {
          Combo_->HotIndex_ = I;
          Invalidate();
        }
        return;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        int I = ItemAt(LParamToPoint(M.LParam));
        if (I == -2) {
          TPoint S = LParamToPoint(M.LParam);
          ::ClientToScreen(Handle_, &S);
          TRect WR;
          GetWindowRect(Handle_, &WR);
          // A press on the scroll bar of the list scrolls; anywhere else outside closes it.
          if (S.X >= WR.Left && S.X < WR.Right && S.Y >= WR.Top && S.Y < WR.Bottom) {
            TPoint C = S;
            ::ScreenToClient(Handle_, &C);
            // A press in the upper half of the list's height goes one row up, in the lower half
            // one row down. In a list 100 high, Y 30 scrolls up and Y 70 down.
            int T = TopIndex + (C.Y < GetClientRect().Height() / 2 ? -1 : 1);
            TopIndex = std::clamp(T, 0, std::max(0, Combo_->Items_->GetCount() - Rows()));
            UpdateBar();
            Invalidate();
            return;
          }
          Combo_->CloseList(false);
          return;
        }
        if (I >= 0) {
          Combo_->HotIndex_ = I;
          Invalidate();
        }
        // Marks a press begun in the list. The press that opened it went to the combo box, and its
        // release arrives here through the capture; without the mark that release could choose a
        // row.
        Pressed_ = true;
        return;
      }
      case WM_LBUTTONUP: {
        int I = ItemAt(LParamToPoint(M.LParam));
        if (I >= 0 && Pressed_) {
          Pressed_ = false;
          int Old = Combo_->ItemIndex_;
          // The selection and the text are set before the list closes, so the close-up handler
          // finds the new choice. CBN_SELCHANGE follows the closing, and just when the item is
          // another one.
          Combo_->ItemIndex_ = I;
          Combo_->SyncEditText();
          // OnCloseUp may free the combo box and this list with it.
          TComponentWatch Watch(Combo_);
          Combo_->CloseList(true);
          if (Watch.Gone()) return;
          if (I != Old) Combo_->Notify(CBN_SELCHANGE);
          return;
        }
        Pressed_ = false;
        return;
      }
      case WM_VSCROLL: {
        int Code = LoWord(M.WParam), T = TopIndex;
        if (Code == SB_LINEUP) --T;
        else if (Code == SB_LINEDOWN) ++T;
        else if (Code == SB_PAGEUP) T -= Rows();
        else if (Code == SB_PAGEDOWN) T += Rows();
        else if (Code == SB_THUMBTRACK || Code == SB_THUMBPOSITION) T = HiWord(M.WParam);
        TopIndex = std::clamp(T, 0, std::max(0, Combo_->Items_->GetCount() - Rows()));
        UpdateBar();
        Invalidate();
        return;
      }
      case WM_MOUSEWHEEL:
        TopIndex = std::clamp(TopIndex + (GetWheelDeltaWParam(M.WParam) > 0 ? -3 : 3), 0,
                              std::max(0, Combo_->Items_->GetCount() - Rows()));
        UpdateBar();
        Invalidate();
        M.Result = 1;
        return;
      case WM_CAPTURECHANGED:
        // Another window took the mouse, so the list closes without accepting. Closing is set
        // while CloseList gives up the capture itself, which keeps that from closing it a second
        // time.
        if (reinterpret_cast<HWND>(M.LParam) != Handle_ && Combo_->Dropped_ && !Closing) Combo_->CloseList(false);
        return;
      default: break;
    }
    TCustomControl::WndProc(M);
  }

 public:
  bool Closing = false;
  void SetShown(bool V) { Visible_ = V; }

 private:
  TCustomComboBox* Combo_;
  bool Pressed_ = false;
};

// =============================================================================================
// Combo box: the edit part

TComboEditPart::TComboEditPart(TComponent* AOwner, TCustomComboBox* Combo) : TCustomEdit(AOwner), Combo_(Combo) {
  // The box supplies the frame and the colour. The part is no tab stop of its own, otherwise Tab
  // would halt twice in one combo box.
  BorderStyle_ = bsNone;
  AutoSize_ = false;
  AutoSelect_ = true;
  TabStop_ = false;
  ParentColor_ = true;
  LeftMargin_ = 1;
  RightMargin_ = 1;
}

void TComboEditPart::Change() {
  // While the box sets the text itself, nothing is passed back: an assignment by the program would
  // otherwise look like typing and raise the change events.
  if (Combo_->SyncingText_) return;
  Combo_->Text_ = Text_;
  // Keeps the text of the box's window equal to the edited text. Calling DefWindowProc directly
  // goes round the box's own WM_SETTEXT handling, which would set the edit part again.
  if (Combo_->HandleAllocated()) DefWindowProc(Combo_->GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text_.c_str()));
  Combo_->Notify(CBN_EDITUPDATE);
  Combo_->Notify(CBN_EDITCHANGE);
}

void TComboEditPart::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      // The combo box is the active control of its form, not its edit part. Its OnEnter (or the
      // old control's OnExit) may free it, and this part with it.
      TComponentWatch Watch(this);
      if (TCustomForm* F = GetParentForm(this)) F->SetFocusedControl(Combo_);
      if (!Watch.Gone()) DefaultHandler(M);
      return;
    }
    case WM_KILLFOCUS: {
      TComponentWatch Watch(Combo_);
      if (!Combo_->Edit_) break;  // the box is going
      if (Combo_->Dropped_) Combo_->CloseList(false);
      if (Watch.Gone()) return;
      Combo_->Invalidate();
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The combo box's key handlers may free it, and this part with it.
      TComponentWatch Watch(this);
      // The box's key events come first, then its list keys. ComboKey answers false before it has
      // raised any notification, so this part still exists when the rest goes to DefaultHandler as
      // plain editing.
      if (Combo_->DoKeyDown(M) || Watch.Gone()) return;
      auto Key = static_cast<Word>(M.WParam);
      if (Combo_->ComboKey(Key, KeyDataToShiftState(M.LParam))) return;
      DefaultHandler(M);
      return;
    }
    case WM_CHAR: {
      TComponentWatch Watch(this);
      if (Combo_->DoKeyPress(M) || Watch.Gone()) return;
      if (Combo_->ComboChar(static_cast<char32_t>(M.WParam))) return;
      DefaultHandler(M);
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TComponentWatch Watch(this);
      if (Combo_->DoKeyUp(M) || Watch.Gone()) return;
      DefaultHandler(M);
      return;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      // With the list open these two keys belong to it. Answering 0 keeps the form from taking
      // them for its default or cancel button, so they go on to ComboKey as ordinary key messages.
      if (Combo_->Dropped_ && (M.WParam == VK_RETURN || M.WParam == VK_ESCAPE)) {
        M.Result = 0;
        return;
      }
      M.Result = Combo_->Perform(M.Msg, M.WParam, M.LParam);
      return;
    case CN_CHAR:
    case CN_SYSCHAR:
      M.Result = Combo_->Perform(M.Msg, M.WParam, M.LParam);
      return;
    case CM_WANTSPECIALKEY:
      M.Result = Combo_->Perform(M.Msg, M.WParam, M.LParam);
      return;
    default: break;
  }
  TCustomEdit::WndProc(M);
}

// =============================================================================================
// Combo box

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  Width_ = 145;
  TabStop_ = true;
  Color_ = clWindow;
  ControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
  Items_ = std::make_unique<TControlItems>([this] { ItemsChanged(); });
  Canvas_ = std::make_unique<TControlCanvas>();
  Canvas_->SetControl(this);
  ItemHeight_ = FontLineHeight(Font_.get());
  // The height is derived, not chosen: an item height of 16 gives an edit row of 18 and a box of
  // 22. SetBounds uses the same sum.
  Height_ = EditHeight() + 4;
  // Made without an owner: the box frees it, in its destructor or when SetStyle changes to a style
  // without an edit part.
  Edit_ = new TComboEditPart(nullptr, this);
  Edit_->SetParent(this);
  PlaceEdit();
}

TCustomComboBox::~TCustomComboBox() {
  // The edit part goes while the box is whole: losing the focus as it goes, it asks the box.
  if (Edit_) {
    TComboEditPart* E = Edit_;
    // Cleared before the delete, because the handlers that run while the part goes test Edit_ to
    // see whether it is still there.
    Edit_ = nullptr;
    delete E;
  }
  if (List_) {
    delete List_;
    List_ = nullptr;
  }
}

void TCustomComboBox::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  PlaceEdit();
}

// An EditHeight_ of 0 means that the edit row follows the items, two pixels higher.
// CB_SETITEMHEIGHT with index -1 gives it a height of its own.
int TCustomComboBox::EditHeight() const { return EditHeight_ > 0 ? EditHeight_ : ItemHeight_ + 2; }

// Empty for csSimple, which has no button; callers test the width. Otherwise it takes the right
// end of the edit row: in a client area 141 wide with scroll bars of 17 it runs from 124 to 141,
// and EditRect ends at 124.
TRect TCustomComboBox::ButtonRect() const {
  if (Style_ == csSimple) return Rect(0, 0, 0, 0);
  TRect C = GetClientRect();
  int W = GetSystemMetrics(SM_CXVSCROLL);
  return Rect(C.Right - W, C.Top, C.Right, std::min(C.Bottom, C.Top + EditHeight()));
}

TRect TCustomComboBox::EditRect() const {
  TRect C = GetClientRect();
  TRect B = ButtonRect();
  int Right = B.Width() > 0 ? B.Left : C.Right;
  return Rect(C.Left, C.Top, Right, C.Top + EditHeight());
}

void TCustomComboBox::PlaceEdit() {
  if (!Edit_) return;
  TRect R = EditRect();
  Edit_->SetBounds(R.Left + 1, R.Top + 1, std::max(0, R.Width() - 2), std::max(0, R.Height() - 2));
}

void TCustomComboBox::SetBounds(int L, int T, int W, int H) {
  // The height asked for counts for csSimple alone, whose list is part of the box. The other
  // styles are as high as their edit row needs, so setting the old bounds again refreshes the
  // height after a change of font or item height.
  if (Style_ != csSimple) H = EditHeight() + 4;
  TWinControl::SetBounds(L, T, W, H);
  PlaceEdit();
}

// Makes or frees the edit part so that it exists just when the style has one; other methods rely
// on that. The text is then taken from the selected item, so a typed text that is no item is lost.
void TCustomComboBox::SetStyle(TComboBoxStyle V) {
  if (Style_ == V) return;
  Style_ = V;
  if (HasEditPart() && !Edit_) {
    Edit_ = new TComboEditPart(nullptr, this);
    Edit_->SetParent(this);
    Edit_->SetMaxLength(MaxLength_);
  } else if (!HasEditPart() && Edit_) {
    TComboEditPart* E = Edit_;
    Edit_ = nullptr;
    E->SetParent(nullptr);  // a windowed child deleted while parented stays in its parent's lists
    delete E;
  }
  if (Style_ != csSimple) SetBounds(Left_, Top_, Width_, Height_);
  PlaceEdit();
  SyncEditText();
  Invalidate();
}

void TCustomComboBox::SetItems(TStrings* V) { Items_->Assign(V); }

void TCustomComboBox::SetSorted(bool V) { Items_->SetSorted(V); }

void TCustomComboBox::SetMaxLength(int V) {
  MaxLength_ = std::max(0, V);
  if (Edit_) Edit_->SetMaxLength(MaxLength_);
}

void TCustomComboBox::SetItemHeight(int V) {
  if (V <= 0) return;
  ItemHeight_ = V;
  if (IsOwnerDraw() || Style_ == csDropDownList) SetBounds(Left_, Top_, Width_, Height_);
  Invalidate();
}

bool TCustomComboBox::GetDroppedDown() const { return Dropped_; }

void TCustomComboBox::SetDroppedDown(bool V) {
  // Closing from the program counts as a cancel: the close notifications are sent, and the
  // selection stays as it is.
  if (V) OpenList();
  else CloseList(false);
}

HWND TCustomComboBox::GetEditHandle() { return Edit_ ? Edit_->GetHandle() : nullptr; }
HWND TCustomComboBox::GetListHandle() { return List_ && List_->HandleAllocated() ? List_->GetHandle() : nullptr; }

int TCustomComboBox::GetSelStart() const { return Edit_ ? Edit_->GetSelStart() : 0; }
void TCustomComboBox::SetSelStart(int V) {
  if (Edit_) Edit_->SetSelStart(V);
}
int TCustomComboBox::GetSelLength() const { return Edit_ ? Edit_->GetSelLength() : 0; }
void TCustomComboBox::SetSelLength(int V) {
  if (Edit_) Edit_->SetSelLength(V);
}
std::string TCustomComboBox::GetSelText() const { return Edit_ ? Edit_->GetSelText() : std::string(); }
void TCustomComboBox::SelectAll() {
  if (Edit_) Edit_->SelectAll();
}

void TCustomComboBox::Clear() {
  Items_->Clear();
  SetText("");
}

// The focus normally sits in the edit part, a window of its own, so the box counts as focused with
// either.
bool TCustomComboBox::Focused() const {
  if (Edit_ && Edit_->Focused()) return true;
  return TWinControl::Focused();
}

void TCustomComboBox::SetFocus() {
  // OnEnter, or the old control's OnExit, may free the box.
  TComponentWatch Watch(this);
  TWinControl::SetFocus();
  if (Watch.Gone()) return;
  // Handed on to the edit part provided the box really has the focus: a handler may have moved it
  // elsewhere meanwhile.
  if (Edit_ && Edit_->HandleAllocated() && Handle_ && GetFocus() == Handle_) ::SetFocus(Edit_->GetHandle());
}

// Looks without regard to case from the item after After, wraps round and tries After itself last:
// with 3 items and After 1 the order is 2, 0, 1. Any negative After starts at the top, and -1
// comes back when nothing matches or there are no items.
int TCustomComboBox::FindExact(const std::string& S, int After) const {
  int N = Items_->GetCount();
  for (int k = 1; k <= N; ++k) {
    int I = ((After < 0 ? -1 : After) + k) % N;
    if (AnsiUpperCase(Items_->Get(I)) == AnsiUpperCase(S)) return I;
  }
  return -1;
}

int TCustomComboBox::FindPrefix(const std::string& S, int After) const {
  int N = Items_->GetCount();
  for (int k = 1; k <= N; ++k) {
    int I = ((After < 0 ? -1 : After) + k) % N;
    if (StartsWithNoCase(Items_->Get(I), S)) return I;
  }
  return -1;
}

// Makes the edit part, Text_ and the window's text show the selected item, or nothing without one.
// SyncingText_ is a counter, so nested calls keep the edit part quiet until the outermost is done.
void TCustomComboBox::SyncEditText() {
  std::string T = ItemIndex_ >= 0 && ItemIndex_ < Items_->GetCount() ? Items_->Get(ItemIndex_) : std::string();
  ++SyncingText_;
  if (Edit_) {
    Edit_->SetText(T);
    Edit_->SelectAll();
  }
  --SyncingText_;
  Text_ = T;
  if (Handle_) DefWindowProc(Handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text_.c_str()));
  Invalidate();
}

// Sends no notification. The text is set even when the index is the same, which brings back the
// item's text after it was edited.
void TCustomComboBox::SetItemIndex(int V) {
  if (V < -1 || V >= Items_->GetCount()) V = -1;
  ItemIndex_ = V;
  HotIndex_ = V;
  SyncEditText();
  if (List_) List_->EnsureVisible(V);
}

void TCustomComboBox::SetText(const std::string& V) {
  if (V == Text_) return;
  if (HasEditPart()) {
    ++SyncingText_;
    Edit_->SetText(V);
    --SyncingText_;
    Text_ = V;
    // The selection follows the text: an item equal to it without regard to case, or none. The
    // typed spelling is kept.
    ItemIndex_ = FindExact(V, -1);
  } else {
    // A drop-down list shows only its items: a text that is none of them changes nothing.
    int I = FindExact(V, -1);
    if (I < 0) return;
    ItemIndex_ = I;
    // Takes the item's own spelling: setting "red" where the item is "Red" shows "Red".
    Text_ = Items_->Get(I);
  }
  if (Handle_) DefWindowProc(Handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text_.c_str()));
  Invalidate();
}

void TCustomComboBox::ItemsChanged() {
  if (ItemIndex_ >= Items_->GetCount()) ItemIndex_ = -1;
  // A text in an edit part is the user's and outlives its item; without an edit part the text is
  // that of the selected item, and empty once the selection is gone.
  if (!HasEditPart()) Text_ = ItemIndex_ >= 0 ? Items_->Get(ItemIndex_) : std::string();
  if (List_) {
    List_->TopIndex = std::clamp(List_->TopIndex, 0, std::max(0, Items_->GetCount() - 1));
    List_->UpdateBar();
    List_->Invalidate();
  }
  Invalidate();
}

int TCustomComboBox::ItemHeightOf(int Index) {
  int H = ItemHeight_;
  if (Style_ == csOwnerDrawVariable) MeasureItem(Index, H);
  return H;
}

void TCustomComboBox::Notify(UINT Code) { SendCommandNotify(this, Code); }

// A choice by key, wheel or click. The highlight moves in any case, but the selected item chosen
// again is not announced; callers for which that is news notify themselves. The notification comes
// last, as its handler may free the box.
void TCustomComboBox::SelectByUser(int Index) {
  if (Index < 0 || Index >= Items_->GetCount()) return;
  HotIndex_ = Index;
  if (List_) List_->EnsureVisible(Index);
  if (Index == ItemIndex_) return;
  ItemIndex_ = Index;
  SyncEditText();
  Notify(CBN_SELCHANGE);
}

void TCustomComboBox::OpenList() {
  if (Dropped_ || !HandleAllocated()) return;
  TComponentWatch Watch(this);
  // Sent before anything is measured, so that OnDropDown can still fill the items. The handler may
  // also free the box, open the list itself or lose the window, hence the second look at all
  // three.
  Notify(CBN_DROPDOWN);
  if (Watch.Gone() || Dropped_ || !HandleAllocated()) return;
  // A typed text that equals an item selects it without a notification, so that the list opens
  // with that row highlighted.
  if (HasEditPart() && ItemIndex_ < 0) {
    int I = FindExact(Text_, -1);
    if (I >= 0) ItemIndex_ = I;
  }
  Dropped_ = true;
  HotIndex_ = ItemIndex_;
  if (!List_) List_ = new TComboListPopup(this);
  List_->GetFont()->Assign(Font_.get());
  int Rows = List_->Rows();
  bool Scroll = Items_->GetCount() > DropDownCount_;
  int W = std::max(Width_, DroppedWidth_);
  // Eight rows of 16 give 130: the two extra pixels are for the border above and below.
  int H = Rows * ItemHeight_ + 2;
  TPoint P = ClientToScreen({0, 0});
  TRect WR;
  GetWindowRect(Handle_, &WR);
  int Y = WR.Bottom;
  const TRect Work = MonitorOfRect(WR).WorkArea;
  // The list goes above the box when it does not fit below and does fit there. With a work area
  // from 0 to 1040 and a box from 1000 to 1022, a list 130 high would end at 1152, so it starts at
  // 870. When neither side has room it stays below.
  if (Y + H > Work.Bottom && WR.Top - H >= Work.Top) Y = WR.Top - H;
  List_->TopIndex = 0;
  List_->SetBounds(WR.Left, Y, W, H);
  List_->HandleNeeded();
  if (Scroll) ShowScrollBar(List_->GetHandle(), SB_VERT, true);
  List_->UpdateBar();
  // The bound of 0 matters: EnsureVisible returns at once for a negative index, without updating
  // the bar or repainting.
  List_->EnsureVisible(std::max(ItemIndex_, 0));
  SetWindowPos(List_->GetHandle(), HWND_TOPMOST, WR.Left, Y, W, H, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  List_->SetShown(true);
  // With the capture the list receives presses anywhere, which is how a click outside closes it.
  SetCapture(List_->GetHandle());
  (void)P;
  Invalidate();
}

// Accept merely picks which notification is sent; the selection is the caller's business. Each
// closing sends CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP.
void TCustomComboBox::CloseList(bool Accept) {
  if (!Dropped_) return;
  // Cleared first: releasing the capture and hiding the list can lead back here, and that second
  // call then returns at once.
  Dropped_ = false;
  if (List_) {
    List_->Closing = true;
    if (List_->HandleAllocated()) {
      if (GetCapture() == List_->GetHandle()) ReleaseCapture();
      ShowWindow(List_->GetHandle(), SW_HIDE);
    }
    List_->SetShown(false);
    List_->Closing = false;
  }
  Invalidate();
  TComponentWatch Watch(this);
  Notify(Accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (Watch.Gone()) return;
  Notify(CBN_CLOSEUP);
}

// True when the key is used up. Callers hand a false one to the default handling and rely on no
// handler having run by then.
bool TCustomComboBox::ComboKey(Word Key, TShiftState Shift) {
  bool Alt = Shift.Contains(ssAlt);
  if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
    if (Dropped_) CloseList(true);
    else OpenList();
    return true;
  }
  if (Dropped_ && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseList(Key == VK_RETURN);
    return true;
  }
  int N = Items_->GetCount();
  // Without items the arrows are still used up, and the clamp below is not reached with an upper
  // bound of -1.
  if (N == 0) return Key == VK_UP || Key == VK_DOWN;
  int I = ItemIndex_;
  // One row less than the list shows, so a page keeps a row in common: 8 rows of 20 items give 7.
  // A single item gives 1.
  int Page = std::max(1, std::min(DropDownCount_, N) - 1);
  switch (Key) {
    case VK_UP: I = I < 0 ? 0 : I - 1; break;
    case VK_DOWN: I = I + 1; break;
    case VK_PRIOR: I = I < 0 ? 0 : I - Page; break;
    case VK_NEXT: I = I + Page; break;
    case VK_HOME:
      // In a closed box with an edit part, Home and End move the caret in the text.
      if (HasEditPart() && !Dropped_) return false;
      I = 0;
      break;
    case VK_END:
      if (HasEditPart() && !Dropped_) return false;
      I = N - 1;
      break;
    default: return false;
  }
  SelectByUser(std::clamp(I, 0, N - 1));
  return true;
}

// Finds an item by its first letters in a box without an edit part. Returns true when the
// character is used up, even if no item matches.
bool TCustomComboBox::ComboChar(char32_t Ch) {
  if (HasEditPart()) return false;
  if (Ch < 32 || Items_->GetCount() == 0) return Ch == '\r' || Ch == 27;
  DWORD Now = GetTickCount();
  // A pause of more than a second starts a new prefix. The difference is unsigned, so it stays
  // right when the tick count wraps round to 0.
  if (Now - TypedTick_ > 1000) TypedPrefix_.clear();
  TypedTick_ = Now;
  std::string C = Utf8FromCodePoint(Ch);
  // The same single letter again steps to the next item with it; another letter makes the prefix
  // longer. Typing "b" twice goes through the items with "b", while "b" then "e" looks for "be".
  bool Repeat = TypedPrefix_ == C || TypedPrefix_.empty();
  TypedPrefix_ = Repeat ? C : TypedPrefix_ + C;
  // A longer prefix starts one place earlier, so the selected item is tried first and stays if it
  // still fits: from item 2 the search starts after 1, at 2. A repeated letter starts behind it.
  int I = Repeat ? FindPrefix(C, ItemIndex_) : FindPrefix(TypedPrefix_, ItemIndex_ - 1);
  if (I < 0) return true;
  // The item its letters name is the user's choice, news even when it was selected already.
  const bool Again = I == ItemIndex_;
  SelectByUser(I);
  if (Again) Notify(CBN_SELCHANGE);
  return true;
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomComboBox::DoEnter() {
  Invalidate();
  TWinControl::DoEnter();
}

void TCustomComboBox::DoExit() {
  CloseList(false);
  Invalidate();
  TWinControl::DoExit();
}

void TCustomComboBox::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // OnSelect takes the place of the change event: OnChange runs on a selection when there is no
  // OnSelect handler.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if (IsOwnerDraw() && OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  // An index of -1 is the closed box with nothing selected; it is drawn as an empty row.
  std::string S = Index >= 0 && Index < Items_->GetCount() ? Items_->Get(Index) : std::string();
  DefaultDrawItem(Canvas_.get(), S, R, State, Color_, Font_.get());
}

void TCustomComboBox::PaintWindow(HDC DC) {
  TRect C = GetClientRect();
  bool En = IsEnabledAll();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(En ? Color_ : clBtnFace);
  DC->FillRect(C);
  TRect B = ButtonRect();
  if (B.Width() > 0) {
    DrawFrameControl(DC, B, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Dropped_ ? DFCS_PUSHED : 0) | (En ? 0 : DFCS_INACTIVE));
  }
  if (!HasEditPart()) {
    TRect E = EditRect();
    E = Rect(E.Left + 1, E.Top + 1, E.Right - 1, E.Bottom - 1);
    DRAWITEMSTRUCT D;
    D.CtlType = ODT_COMBOBOX;
    // No selection goes into the unsigned field as its largest value; CN_DRAWITEM turns it back
    // into -1.
    D.itemID = static_cast<UINT>(ItemIndex_);
    D.itemAction = ODA_DRAWENTIRE;
    // The closed box shows its item highlighted while it has the focus; once the list is open the
    // highlight is there instead.
    D.itemState = ODS_COMBOBOXEDIT | ((Focused() && !Dropped_) ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u) | (En ? 0u : static_cast<UINT>(ODS_DISABLED));
    D.hwndItem = Handle_;
    D.hDC = DC;
    D.rcItem = E;
    D.itemData = ItemIndex_ >= 0 ? reinterpret_cast<uintptr_t>(Items_->GetObject(ItemIndex_)) : 0;
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&D));
  }
  if (Style_ == csSimple) {
    // The csSimple list is painted inside the box from its first item on: with an edit row of 18
    // the line is at 19 and the items start at 20. The mouse handling counts from the same offset,
    // so the two have to change together.
    int Y = EditHeight() + 2;
    DC->GetPen()->SetColor(clBtnShadow);
    DC->MoveTo(0, Y - 1);
    DC->LineTo(C.Right, Y - 1);
    for (int i = 0; i < Items_->GetCount() && Y < C.Bottom; ++i, Y += ItemHeight_) {
      TOwnerDrawState S;
      if (i == ItemIndex_) S.Include(odSelected);
      AttachCanvasToDC(Canvas_.get(), DC);
      DrawItem(i, Rect(0, Y, C.Right, Y + ItemHeight_), S);
      Canvas_->Detach();
    }
  }
}

void TCustomComboBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      switch (HiWord(M.WParam)) {
        case CBN_SELCHANGE: {
          // OnClick may free the box.
          TComponentWatch Watch(this);
          Click();
          if (!Watch.Gone()) Select();
          break;
        }
        case CBN_EDITCHANGE: Change(); break;
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        default: break;
      }
      return;
    case CN_DRAWITEM: {
      auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
      if (!D) return;
      AttachCanvasToDC(Canvas_.get(), D->hDC);
      Canvas_->GetFont()->Assign(Font_.get());
      Canvas_->GetBrush()->SetColor(Color_);
      TOwnerDrawState S = OwnerDrawStateFromODS(D->itemState);
      // The canvas is attached to the caller's DC for this one item and detached afterwards, so
      // the list window and the closed box can both draw through it.
      DrawItem(static_cast<int>(D->itemID == static_cast<UINT>(-1) ? -1 : static_cast<int>(D->itemID)), D->rcItem, S);
      Canvas_->Detach();
      M.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
      if (!MI) return;
      // The handler starts from the ordinary height, which stands if it changes nothing or there
      // is none.
      int H = ItemHeight_;
      MeasureItem(static_cast<int>(MI->itemID), H);
      MI->itemHeight = static_cast<UINT>(H);
      M.Result = 1;
      return;
    }
    case WM_SETFOCUS:
      if (Edit_ && Edit_->HandleAllocated()) {
        ::SetFocus(Edit_->GetHandle());
        return;
      }
      Invalidate();
      break;
    case WM_KILLFOCUS: {
      TComponentWatch Watch(this);
      // A box with an edit part loses the focus each time it passes it on to that part, so there
      // the part's own loss of focus closes the list.
      if (!Edit_ && Dropped_) CloseList(false);
      if (Watch.Gone()) return;
      Invalidate();
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Focus, drop-down and close-up handlers may free the combo box (with its form).
      TComponentWatch Watch(this);
      TPoint P = LParamToPoint(M.LParam);
      TRect B = ButtonRect();
      bool OnButton = P.X >= B.Left && P.X < B.Right && P.Y >= B.Top && P.Y < B.Bottom;
      if (Style_ == csSimple) {
        int I = (P.Y - EditHeight() - 2) / std::max(1, ItemHeight_);
        // The test of Y is needed beside the index, since division rounds towards zero: with the
        // items starting at 20 and 16 high, Y 10 would also give item 0. Y 37 gives item 1.
        if (P.Y >= EditHeight() + 2 && I < Items_->GetCount()) {
          // A click on an item is the user's choice, news even when it was selected already.
          const bool Again = I == ItemIndex_;
          SelectByUser(I);
          if (Again && !Watch.Gone()) Notify(CBN_SELCHANGE);
        }
      } else if (CanFocus() && !Focused()) {
        SetFocus();
      }
      if (Watch.Gone()) return;
      // Without an edit part the whole box works as the button; with one, a press beside the
      // button leaves the list alone.
      if (Style_ != csSimple && (OnButton || !HasEditPart())) {
        if (Dropped_) CloseList(false);
        else OpenList();
      }
      if (Watch.Gone()) return;
      break;
    }
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (DoKeyDown(M)) return;
      if (ComboKey(static_cast<Word>(M.WParam), KeyDataToShiftState(M.LParam))) return;
      DefaultHandler(M);
      return;
    case WM_CHAR:
      // A character sent to the box goes into its edit part, which runs the key events itself.
      if (Edit_ && Edit_->HandleAllocated()) {
        M.Result = Edit_->Perform(M.Msg, M.WParam, M.LParam);
        return;
      }
      if (DoKeyPress(M)) return;
      ComboChar(static_cast<char32_t>(M.WParam));
      return;
    case CM_ENTER:
      // Entered, a box shows its whole text selected, whatever caret an earlier edit left; a click
      // into the edit part places the caret after this. The letters typed to find an item start
      // afresh: joined to those typed before it was left, they would find nothing.
      if (Edit_) Edit_->SelectAll();
      TypedPrefix_.clear();
      break;
    case WM_MOUSEWHEEL:
      if (Focused() && !Dropped_) {
        SelectByUser(std::clamp(ItemIndex_ + (GetWheelDeltaWParam(M.WParam) > 0 ? -1 : 1), 0, Items_->GetCount() - 1));
        M.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED: Invalidate(); return;
    case CM_FONTCHANGED:
      TWinControl::WndProc(M);
      if (!IsOwnerDraw()) ItemHeight_ = FontLineHeight(Font_.get());
      // The new item height changes the derived height of the box, so the old bounds are set again
      // to apply it and to place the edit part.
      SetBounds(Left_, Top_, Width_, Height_);
      return;
    case WM_SIZE:
      TWinControl::WndProc(M);
      PlaceEdit();
      return;
    case CM_ENABLEDCHANGED:
      if (Edit_) Edit_->SetEnabled(Enabled_);
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

void TCustomComboBox::DefaultHandler(TMessage& M) {
  auto Str = [&]() { return M.LParam ? std::string(reinterpret_cast<const char*>(M.LParam)) : std::string(); };
  int N = Items_->GetCount();
  switch (M.Msg) {
    case WM_SETTEXT: {
      std::string S = Str();
      // A drop-down list refuses a text that is none of its items with -1. SetText would ignore it
      // without telling the sender.
      if (!HasEditPart() && FindExact(S, -1) < 0) {
        M.Result = -1;
        return;
      }
      SetText(S);
      M.Result = 1;
      return;
    }
    case CB_ADDSTRING: M.Result = Items_->Add(Str()); return;
    case CB_INSERTSTRING: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      // An index of -1 or past the end appends, and the answer is the place really used. The cast
      // through a signed type of pointer size keeps -1 intact.
      if (I < 0 || I > N) I = N;
      Items_->Insert(I, Str());
      M.Result = I;
      return;
    }
    case CB_DELETESTRING: {
      auto I = static_cast<int>(M.WParam);
      if (I < 0 || I >= N) {
        M.Result = -1;
        return;
      }
      Items_->Delete(I);
      M.Result = Items_->GetCount();
      return;
    }
    case CB_RESETCONTENT:
      Items_->Clear();
      ItemIndex_ = -1;
      // Clearing the items leaves the text of an edit part standing; this empties it too.
      SyncEditText();
      M.Result = 0;
      return;
    case CB_GETCOUNT: M.Result = N; return;
    case CB_GETCURSEL: M.Result = ItemIndex_; return;
    case CB_SETCURSEL:
      SetItemIndex(static_cast<int>(static_cast<intptr_t>(M.WParam)));
      M.Result = ItemIndex_;
      return;
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (I < 0 || I >= N) {
        M.Result = -1;
        return;
      }
      std::string S = Items_->Get(I);
      if (M.Msg == CB_GETLBTEXT && M.LParam) {
        // The terminating zero is copied as well, so the buffer needs one byte more than the
        // length that CB_GETLBTEXTLEN answers.
        std::memcpy(reinterpret_cast<char*>(M.LParam), S.c_str(), S.size() + 1);
      }
      M.Result = static_cast<LRESULT>(S.size());
      return;
    }
    case CB_FINDSTRINGEXACT:
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
      // The search starts behind this item and wraps; -1 starts at the top. CB_SELECTSTRING
      // matches a prefix, not the whole text, and selects without a notification.
      auto After = static_cast<int>(static_cast<intptr_t>(M.WParam));
      if (N == 0) {
        M.Result = -1;
        return;
      }
      int I = M.Msg == CB_FINDSTRINGEXACT ? FindExact(Str(), After) : FindPrefix(Str(), After);
      if (M.Msg == CB_SELECTSTRING && I >= 0) SetItemIndex(I);
      M.Result = I;
      return;
    }
    case CB_GETITEMDATA: {
      auto I = static_cast<int>(M.WParam);
      M.Result = I >= 0 && I < N ? reinterpret_cast<LRESULT>(Items_->GetObject(I)) : -1;
      return;
    }
    case CB_SETITEMDATA: {
      auto I = static_cast<int>(M.WParam);
      if (I >= 0 && I < N) Items_->PutObject(I, reinterpret_cast<TObject*>(M.LParam));
      M.Result = I >= 0 && I < N ? 0 : -1;
      return;
    }
    case CB_SETITEMHEIGHT: {
      auto I = static_cast<int>(static_cast<intptr_t>(M.WParam));
      auto H = static_cast<int>(M.LParam);
      if (H <= 0 || H > 255) {
        M.Result = -1;
        return;
      }
      // Index -1 sets the edit row and with it the height of the box. Any other index sets the one
      // height that all items share.
      if (I == -1) {
        EditHeight_ = H;
        SetBounds(Left_, Top_, Width_, Height_);
        PlaceEdit();
      } else {
        ItemHeight_ = H;
      }
      Invalidate();
      M.Result = 0;
      return;
    }
    case CB_GETITEMHEIGHT:
      M.Result = static_cast<intptr_t>(M.WParam) == -1 ? EditHeight() : ItemHeight_;
      return;
    case CB_SETDROPPEDWIDTH:
      DroppedWidth_ = static_cast<int>(M.WParam);
      // Answers the width the list will really have: 100 asked for a box 145 wide gives 145, the
      // same maximum that OpenList takes.
      M.Result = std::max(DroppedWidth_, Width_);
      return;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(M.WParam != 0);
      M.Result = 1;
      return;
    case CB_GETDROPPEDSTATE: M.Result = Dropped_ ? 1 : 0; return;
    case CB_GETDROPPEDCONTROLRECT:
      if (M.LParam && List_ && List_->HandleAllocated()) GetWindowRect(List_->GetHandle(), reinterpret_cast<TRect*>(M.LParam));
      M.Result = 1;
      return;
    case CB_SETEDITSEL: {
      if (!Edit_) {
        M.Result = -1;
        return;
      }
      // Read as signed 16-bit numbers, so that an end of 0xFFFF becomes -1, which for EM_SETSEL
      // means the end of the text: 0 and -1 select all of it.
      int S = static_cast<SmallInt>(LoWord(static_cast<uintptr_t>(M.LParam)));
      int E = static_cast<SmallInt>(HiWord(static_cast<uintptr_t>(M.LParam)));
      Edit_->Perform(EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(S)), E);
      M.Result = 1;
      return;
    }
    case CB_GETEDITSEL:
      M.Result = Edit_ ? Edit_->Perform(EM_GETSEL, M.WParam, M.LParam) : -1;
      return;
    case CB_LIMITTEXT:
      SetMaxLength(static_cast<int>(M.WParam));
      M.Result = 1;
      return;
    default: break;
  }
  TWinControl::DefaultHandler(M);
}
