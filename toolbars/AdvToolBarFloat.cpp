// A toolbar on the move: the floating window, dragging by grip or caption, floating, docking
// into any panel that accepts it, closing, and the floating window following its form.

#include "platform/core/ComponentWatch.h"
#include "toolbars/AdvToolBar.h"

namespace {
// Right and bottom are exclusive, so neighbouring rectangles do not share a point and an empty
// rectangle contains none.
bool PtInRect(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }
}  // namespace

// ---- floating window ----

TFloatingWindow::TFloatingWindow(TComponent* AOwner) : TCustomForm(AOwner) {
  FrameWidth_ = 2;
  BorderColor_ = TColor(0x006D6D6D);
}

TFloatingWindow* TFloatingWindow::CreateNew(TComponent* AOwner, Integer) { return new TFloatingWindow(AOwner); }

TFloatingWindow::~TFloatingWindow() {
  Destroying();
  // SetParent clears both pointers before it deletes the window on docking, so this branch runs
  // only when the window goes while its toolbar still floats in it.
  if (AdvCustomToolBar_ && AdvCustomToolBar_->FloatingWindow_ == this) {
    // The toolbar goes with this window (its form is closing): its state is stored while it
    // still floats here, with the window's place, else it would be stored as docked.
    AdvCustomToolBar_->SaveStateWhileFloating();
    AdvCustomToolBar_->FloatingWindow_ = nullptr;
  }
}

void TFloatingWindow::Loaded() {
  TCustomForm::Loaded();
  // Kept so that MouseMove can put it back after showing a sizing cursor.
  NormalCursor_ = GetCursor();
}

void TFloatingWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
}

// The toolbar and its window clear each other's pointer when either goes.
void TFloatingWindow::SetAdvCustomToolBar(TAdvCustomToolBar* Value) { AdvCustomToolBar_ = Value; }

void TFloatingWindow::SetBorderWidth(Integer Value) {
  if (Value == FrameWidth_) return;
  FrameWidth_ = Value;
  FitToToolBar();
}

// Wraps the window round the toolbar, leaving the frame plus one pixel on each side. With frame 2,
// a 200 x 50 toolbar sits at (3, 3) in a 206 x 56 window. The window's own top left corner stays
// put.
void TFloatingWindow::FitToToolBar() {
  if (!AdvCustomToolBar_) return;
  const Integer F = FrameWidth_ + 1;
  SetBounds(GetLeft(), GetTop(), AdvCustomToolBar_->GetWidth() + 2 * F, AdvCustomToolBar_->GetHeight() + 2 * F);
  AdvCustomToolBar_->SetLeft(F);
  AdvCustomToolBar_->SetTop(F);
  Invalidate();
}

void TFloatingWindow::Paint() {
  TCustomForm::Paint();
  if (BorderColor_ == clNone) return;
  TCanvas* C = GetCanvas();
  C->GetPen()->SetColor(BorderColor_);
  C->GetPen()->SetWidth(FrameWidth_);
  C->Rectangle(1, 1, GetWidth(), GetHeight());
  const Integer B = FrameWidth_, W = GetWidth(), H = GetHeight();
  // Adds one pixel in the frame's inner corners. With frame 2 the lines cover columns 0 and 1, so
  // (2, 2) is the first pixel inside.
  C->SetPixels(B, B, BorderColor_);
  C->SetPixels(W - B - 1, B, BorderColor_);
  C->SetPixels(B, H - B - 1, BorderColor_);
  C->SetPixels(W - B - 1, H - B - 1, BorderColor_);
}

// Picks the edge to size by: 0 left, 1 top, 2 right, 3 bottom. Right is tested first, then bottom,
// left and top, so the bottom right corner sizes to the right and the bottom left one downwards. A
// press elsewhere starts no sizing.
void TFloatingWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomForm::MouseDown(Button, Shift, X, Y);
  if (!Shift.Contains(ssLeft)) return;
  const Integer W = GetWidth(), H = GetHeight();
  if (X >= W - 5 && X <= W) {
    SizingEdge_ = 2;
    AnchorX_ = W;
    AnchorY_ = Y;
  } else if (Y >= H - 5 && Y <= H) {
    SizingEdge_ = 3;
    AnchorX_ = X;
    AnchorY_ = H;
  } else if (X >= 0 && X <= 5) {
    SizingEdge_ = 0;
    AnchorX_ = 0;
    AnchorY_ = Y;
  } else if (Y >= 0 && Y <= 5) {
    SizingEdge_ = 1;
    AnchorX_ = X;
    AnchorY_ = 0;
  } else {
    return;
  }
  Sizing_ = true;
  // 0 means that no direction has been taken yet, which makes SizeByEdge ask for the larger first
  // movement.
  LastRowChange_ = 0;
}

void TFloatingWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomForm::MouseUp(Button, Shift, X, Y);
  if (!Sizing_) return;
  Sizing_ = false;
  LastRowChange_ = AnchorX_ = AnchorY_ = 0;
}

void TFloatingWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomForm::MouseMove(Shift, X, Y);
  const Integer W = GetWidth(), H = GetHeight();
  TCursor Want = NormalCursor_;
  if ((X >= 0 && X <= 5) || (X >= W - 5 && X <= W)) Want = crSizeWE;
  else if ((Y >= 0 && Y <= 5) || (Y >= H - 5 && Y <= H)) Want = crSizeNS;
  if (GetCursor() != Want) SetCursor(Want);
  if (Shift.Contains(ssLeft) && Sizing_) SizeByEdge(X, Y);
}

// Turns the pull on an edge into a change of the toolbar's row count; the window is not sized
// freely. Pulling a side edge outwards takes a row away, making the bar wider, while pulling the
// top or bottom edge outwards adds one. LastRowChange_ keeps the direction: 1 outwards, 2 inwards.
void TFloatingWindow::SizeByEdge(Integer X, Integer Y) {
  TAdvCustomToolBar* T = AdvCustomToolBar_;
  if (!T) return;
  const Integer R = T->GetFloatingRows();
  const Integer B2 = 2 * FrameWidth_;
  // Size that Count rows would give; false when that count is not possible.
  auto SizeOf = [T](Integer Count, Integer& Wd, Integer& Ht) { return T->GetFloatingSizeForRows(Count, Ht, Wd); };
  Integer Wd = 0, Ht = 0;
  const Integer OldW = GetWidth(), OldH = GetHeight();
  Integer Change = 0;
  bool Rule12 = false;
  const bool Horz = SizingEdge_ == 0 || SizingEdge_ == 2;
  const Integer D = Horz ? X - AnchorX_ : Y - AnchorY_;
  // The first kind of change of an edge and its opposite, as row deltas.
  Integer First = 0, Second = 0;
  switch (SizingEdge_) {
    case 2: First = -1, Second = +1; break;
    case 3: First = +1, Second = -1; break;
    case 0: First = -1, Second = +1; break;
    default: First = +1, Second = -1; break;
  }
  // Right and bottom grow outwards with a positive d, left and top with a negative one.
  const Integer Out = (SizingEdge_ == 2 || SizingEdge_ == 3) ? D : -D;
  // The first change takes more than 5 pixels, further ones the same way take 3, so a small tremor
  // does nothing. Example: on the right edge of a 200 pixel window, X = 206 gives Out = 6 and one
  // row less.
  if ((Out > 5 && LastRowChange_ == 0) || (Out >= 3 && LastRowChange_ == 1)) {
    Change = First;
    Rule12 = true;
    LastRowChange_ = 1;
  } else if ((Out < -5 && LastRowChange_ == 0) || (Out <= -3 && LastRowChange_ == 2)) {
    Change = Second;
    Rule12 = true;
    LastRowChange_ = 2;
  } else if (LastRowChange_ == 1 || LastRowChange_ == 2) {
    // Back over the edge the previous row count would give restores it.
    const Integer Back = LastRowChange_ == 1 ? -First : -Second;
    // Asks for the size the previous row count would give. After a pull to the right from 3 rows
    // to 2, Back is +1, and the third row returns once X is down to the width for 3 rows plus both
    // frames.
    if (!SizeOf(R + Back, Wd, Ht)) return;
    bool Passed = false;
    switch (SizingEdge_) {
      case 2: Passed = LastRowChange_ == 1 ? X <= B2 + Wd : X >= B2 + Wd; break;
      case 3: Passed = LastRowChange_ == 1 ? Y <= B2 + 2 + Ht : Y >= B2 + Ht; break;
      case 0: Passed = LastRowChange_ == 1 ? X >= OldW - (B2 + Wd) : X <= OldW - (B2 + Wd); break;
      default: Passed = LastRowChange_ == 1 ? Y >= OldH - (B2 + 2 + Ht) : Y <= OldH - (B2 + Ht); break;
    }
    if (!Passed) return;
    Change = Back;
  }
  if (Change == 0) return;
  if (Rule12 && !SizeOf(R + Change, Wd, Ht)) {
    // Nothing to change to; the direction is still remembered.
    return;
  }
  T->SetFloatingRows(R + Change);
  // Read back rather than assumed, since the toolbar may keep its old count.
  const bool Changed = T->GetFloatingRows() != R;
  // Growing by the left or top edge must leave the opposite edge in place, so the window moves by
  // whatever it gained: from 200 to 260 wide it goes 60 to the left.
  if (SizingEdge_ == 0) SetLeft(GetLeft() - (GetWidth() - OldW));
  if (SizingEdge_ == 1) SetTop(GetTop() - (GetHeight() - OldH));
  // Mouse positions count from the window's corner, so the anchor is set again at the edge's new
  // place before the next move is measured.
  switch (SizingEdge_) {
    case 2: AnchorX_ = GetWidth(); break;
    case 3: AnchorY_ = GetHeight(); break;
    case 0: AnchorX_ = 0; break;
    default: AnchorY_ = 0; break;
  }
  if (!Rule12 || Changed) Invalidate();
}

// ---- hit tests ----

bool TAdvCustomToolBar::PtInDragGrip(Integer X, Integer Y) const {
  // A floating toolbar is moved by its caption instead. Docked, the grip is a strip at the left
  // end of a horizontal bar or at the top of a vertical one.
  if (DockState_ == tdsFloating || !DragGripShown()) return false;
  const TRect R = IsHorizontal() ? Rect(0, 0, GripSize_, Height_) : Rect(0, 0, Width_, GripSize_);
  return PtInRect(R, {X, Y});
}

bool TAdvCustomToolBar::PtInRightHandle(Integer X, Integer Y) const {
  return ShowRightHandle_ && RightHandleShown() && PtInRect(GetRightHandleRect(), {X, Y});
}

bool TAdvCustomToolBar::PtInFloatingCaption(Integer X, Integer Y) const {
  if (DockState_ != tdsFloating) return false;
  TRect R = GetCaptionRect();
  const TRect O = GetOptionButtonRect(), C = GetCloseButtonRect();
  // The caption ends where the leftmost button begins. An empty rectangle means no such button and
  // is passed over; its left edge would otherwise cut the caption short.
  if (O.Right > O.Left) R.Right = std::min(R.Right, O.Left);
  if (C.Right > C.Left) R.Right = std::min(R.Right, C.Left);
  return PtInRect(R, {X, Y});
}

bool TAdvCustomToolBar::PtInCloseButton(Integer X, Integer Y) const {
  return DockState_ == tdsFloating && PtInRect(GetCloseButtonRect(), {X, Y});
}

bool TAdvCustomToolBar::PtInOptionButton(Integer X, Integer Y) const {
  return DockState_ == tdsFloating && PtInRect(GetOptionButtonRect(), {X, Y});
}

// ---- mouse ----

void TAdvCustomToolBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Dragging_ || Button != mbLeft) return;
  if (MDIMouseDown(X, Y)) return;
  if (DockState_ == tdsFloating) {
    if (PtInFloatingCaption(X, Y)) {
      if (::GetCursor() != crSizeAll) ::SetCursor(crSizeAll);
      // May run the whole drag before it returns, and the toolbar may be gone by then, so nothing
      // here touches a member afterwards.
      StartDrag(Shift, X, Y);
    } else if (PtInOptionButton(X, Y)) {
      if (!OptionDown) {
        OptionDown = true;
        Invalidate();
        OptionClick();
      }
    } else if (PtInCloseButton(X, Y)) {
      // The press only marks the button; MouseUp does the closing.
      if (!CloseDown) {
        CloseDown = true;
        Invalidate();
      }
    }
    return;
  }
  if (PtInDragGrip(X, Y)) {
    // A press on the grip of a locked toolbar is still used up here, so it does not reach the
    // handles below.
    if (!Locked_) StartDrag(Shift, X, Y);
    return;
  }
  if (!InState(csDesigning) && PtInRightHandle(X, Y)) {
    RightHandleDown = true;
    Invalidate();
    OptionClick();
    return;
  }
  if (!InState(csDesigning) && PtInRect(GetCaptionOptionRect(), {X, Y})) {
    StartCaptionFade(cfPress, 20);
    CaptionOptionDown = true;
    Invalidate();
    if (OnOptionClick && Parent_) {
      // A point just below the toolbar, 12 pixels in from its right end. The handler gets it in
      // the parent's coordinates and in screen coordinates.
      const TPoint CP{Left_ + Width_ - 12, Top_ + Height_ + 1};
      OnOptionClick(this, CP, Parent_->ClientToScreen(CP));
    }
  }
}

// Starts or redirects a fade; the sign of Step gives its direction. Hover and press share one
// timer, so a new fade takes over from a running one. At 20 per tick of 40 ms, a rise from 0
// passes 100 on the sixth tick.
void TAdvCustomToolBar::StartCaptionFade(TCaptionFadePhase Phase, Integer Step) {
  if (InState(csDesigning)) return;
  CaptionOptionPhase = Phase;
  CaptionOptionStep = Step;
  if (!CaptionFadeTimer_) {
    CaptionFadeTimer_ = new TTimer(this);
    CaptionFadeTimer_->SetInterval(40);
    CaptionFadeTimer_->OnTimer = [this](TObject*) { CaptionFadeTick(); };
  }
  CaptionFadeTimer_->SetEnabled(true);
}

// The timer is kept and only stopped: it is the one calling us.
void TAdvCustomToolBar::StopCaptionFade() {
  if (CaptionFadeTimer_) CaptionFadeTimer_->SetEnabled(false);
  CaptionOptionPhase = cfStopped;
}

// Moves the current fade one step on. It ends only beyond 0 or 100, so both end values are still
// painted. Any other phase just stops the timer.
void TAdvCustomToolBar::CaptionFadeTick() {
  const TRect Opt = GetCaptionOptionRect();
  if (CaptionOptionPhase == cfHover) {
    CaptionOptionHoverFade += CaptionOptionStep;
    const bool Up = CaptionOptionStep > 0;
    if ((Up && CaptionOptionHoverFade > 100) || (!Up && CaptionOptionHoverFade < 0)) {
      StopCaptionFade();
      if (CaptionOptionHoverFade < 0) {
        CaptionOptionHot = false;
        InvalidateRect(GetHandle(), &Opt, false);
      }
      const TRect Cap = GetCaptionRect();
      InvalidateRect(GetHandle(), &Cap, false);
      CaptionOptionPressFade = 0;
      // Parks the value one step outside the range, so a fade in the other direction begins
      // exactly at the end value: 120 - 20 = 100.
      CaptionOptionHoverFade = CaptionOptionHoverFade > 100 ? 120 : -20;
      return;
    }
  } else if (CaptionOptionPhase == cfPress) {
    CaptionOptionPressFade += CaptionOptionStep;
    const bool Up = CaptionOptionStep > 0;
    if ((Up && CaptionOptionPressFade > 100) || (!Up && CaptionOptionPressFade < 0)) {
      StopCaptionFade();
      if (CaptionOptionPressFade < 0) {
        // The pressed state lasts until the fade out is over, because the fade is still painted
        // from it.
        CaptionOptionDown = false;
        const TRect Cap = GetCaptionRect();
        InvalidateRect(GetHandle(), &Cap, false);
      }
      return;
    }
  } else {
    StopCaptionFade();
    return;
  }
  InvalidateRect(GetHandle(), &Opt, false);
}

// Replaces the hint text only over one of the toolbar's own buttons; elsewhere Info is left as it
// came. The close button's hint is used only if it has a text.
void TAdvCustomToolBar::HintShow(THintInfo& Info) {
  if (!GetShowHint()) return;
  const TPoint P = Info.CursorPos;
  if (DockState_ == tdsFloating) {
    if (ShowClose_ && !HintCloseButton_.empty() && PtInCloseButton(P.X, P.Y)) Info.HintStr = HintCloseButton_;
    else if (ShowOptionIndicator_ && PtInOptionButton(P.X, P.Y)) Info.HintStr = HintOptionButton_;
  } else if (ShowOptionIndicator_ && PtInRightHandle(P.X, P.Y)) {
    Info.HintStr = HintOptionButton_;
  }
}

void TAdvCustomToolBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // During a drag the loop in DragToolBar follows the pointer itself.
  if (Dragging_) return;
  MDIMouseMove(X, Y);
  if (!Shift.Contains(ssLeft) && !Locked_) {
    if (PtInDragGrip(X, Y)) {
      // The cursor is put back only if it is the moving cursor, so one set for another reason
      // survives.
      if (GetCursor() != crSizeAll) SetCursor(crSizeAll);
    } else if (GetCursor() == crSizeAll) {
      SetCursor(LoadedCursor_);
    }
  }
  if (InState(csDesigning)) return;
  if (KeyboardTracking_) {
    TAdvCustomToolBarButton* B = ButtonAt(X, Y);
    // Leaving the buttons does not clear the hot one, so keyboard tracking keeps its place while
    // the pointer is elsewhere.
    if (B && B != HotButton_) SetHotButton(B);
  }
  const bool RH = PtInRightHandle(X, Y);
  if (RH != RightHandleHot) {
    RightHandleHot = RH;
    Invalidate();
  }
  const TRect Opt = GetCaptionOptionRect();
  const bool InOpt = PtInRect(Opt, {X, Y});
  if (InOpt && !CaptionOptionHot) {
    StartCaptionFade(cfHover, 20);
    CaptionOptionHot = true;
    Invalidate();
  } else if (!InOpt && CaptionOptionHot) {
    StartCaptionFade(cfHover, -20);
    CaptionOptionHot = false;
    InvalidateRect(GetHandle(), &Opt, false);
  }
  if (DockState_ == tdsFloating) {
    const bool OH = PtInOptionButton(X, Y), CH = PtInCloseButton(X, Y);
    if (OH != OptionHot || CH != CloseHot) {
      OptionHot = OH;
      CloseHot = CH;
      Invalidate();
    }
  }
}

// Ends whatever MouseDown marked as pressed. Closing comes last because it hides the toolbar or
// moves it to a panel, so the flags are reset before it.
void TAdvCustomToolBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) MDIMouseUp(X, Y);
  if (RightHandleDown) {
    RightHandleDown = false;
    Invalidate();
  }
  if (CaptionOptionDown) {
    // The pressed look fades out; without a fade (designing) it goes at once.
    StartCaptionFade(cfPress, -20);
    if (CaptionOptionPhase == cfStopped) CaptionOptionDown = false;
    Invalidate();
  }
  if (DockState_ != tdsFloating) return;
  if (OptionDown) {
    OptionDown = false;
    Invalidate();
  }
  if (CloseDown) {
    CloseDown = CloseHot = false;
    Invalidate();
    CloseToolBar();
  }
}

// ---- dragging ----

bool TAdvCustomToolBar::CanDockTo(TAdvDockPanel* Panel) const {
  if (!Panel || !DockableTo_.Contains(Panel->GetAlign())) return false;
  // Room is asked for only in a loaded panel with locked height at run time. At design time or
  // while loading, a matching alignment is enough.
  if (Panel->GetLockHeight() && !Panel->InState(csDesigning) && Panel->GetLoadComplete())
    return Panel->FindRowWithRoom(const_cast<TAdvCustomToolBar*>(this)) >= 0;
  return true;
}

// Screen coordinates are used because DragMove compares them with the cursor's position. A top
// panel covering rows 100 to 130 accepts a toolbar down to row 145.
void TAdvCustomToolBar::ReadCandidateRects() {
  for (TDockCandidate& C : Candidates_) {
    const TPoint TL = C.Panel->ClientToScreen({0, 0});
    TRect R = Rect(TL.X, TL.Y, TL.X + C.Panel->GetWidth(), TL.Y + C.Panel->GetHeight());
    // Widened towards the inside of the form, where a toolbar comes from.
    switch (C.Panel->GetAlign()) {
      case daLeft: R.Right += 15; break;
      case daTop: R.Bottom += 15; break;
      case daRight: R.Left -= 15; break;
      case daBottom: R.Top -= 15; break;
    }
    C.Rect = R;
  }
}

// Collects the panels this drag may dock to by walking down from a starting control. Hidden
// controls, the toolbar itself and what lies inside it are skipped, and the walk does not enter a
// dock panel.
void TAdvCustomToolBar::FillCandidates() {
  Candidates_.clear();
  std::function<void(TControl*)> Examine = [&](TControl* C) {
    if (!C || C == this || ContainsControl(C) || !C->Showing()) return;
    if (auto* P = dynamic_cast<TAdvDockPanel*>(C)) {
      for (const TDockCandidate& D : Candidates_)
        if (D.Panel == P) return;
      if (CanDockTo(P)) Candidates_.push_back({P, TRect{}});
      return;
    }
    auto* W = dynamic_cast<TWinControl*>(C);
    if (!W || DockMode_ == dmParentDockPanelOnly) return;
    for (int I = 0; I < W->GetControlCount(); ++I) {
      auto* Child = dynamic_cast<TWinControl*>(W->GetControls(I));
      if (!Child) continue;
      // In this mode only panels sitting directly on the start control count; other containers are
      // not searched.
      if (DockMode_ == dmAllParentDockPanels && !dynamic_cast<TAdvDockPanel*>(Child)) continue;
      Examine(Child);
    }
  };
  TControl* Start = nullptr;
  // Chooses how far the search goes: the last panel alone, its parent's panels or the whole form.
  // Without any panel known, Start stays null and the list stays empty.
  if (DockMode_ == dmParentDockPanelOnly && LastDockPanel_) Start = LastDockPanel_;
  else if (DockMode_ == dmAllParentDockPanels && LastDockPanel_)
    Start = LastDockPanel_->GetParent() ? static_cast<TControl*>(LastDockPanel_->GetParent())
                                        : static_cast<TControl*>(GetParentForm(LastDockPanel_));
  else if (LastDockPanel_) Start = GetParentForm(LastDockPanel_);
  else if (DockPanel_) Start = GetParentForm(DockPanel_);
  Examine(Start);
  ReadCandidateRects();
}

// DragToolBar does not return until the drag ends. While InPress_ is set the request is therefore
// only noted, with its shift state and point.
void TAdvCustomToolBar::StartDrag(TShiftState Shift, Integer X, Integer Y) {
  if (!InPress_) {
    DragToolBar(Shift, X, Y);
    return;
  }
  DragPending_ = true;
  PendingShift_ = Shift;
  PendingAt_ = {X, Y};
}

// Runs its own message loop until the left button is released, the capture is lost or the toolbar
// is gone. Mouse moves go straight to DragMove, other messages are dispatched as usual.
void TAdvCustomToolBar::DragToolBar(TShiftState, Integer X, Integer Y) {
  FillCandidates();
  // A message handed out below (a timer, a release of a form) may free us or a dock panel.
  TComponentWatch Watch(this);
  std::vector<std::unique_ptr<TComponentWatch>> PanelWatches;
  for (const TDockCandidate& C : Candidates_) PanelWatches.push_back(std::make_unique<TComponentWatch>(C.Panel));
  auto DropGonePanels = [&] {
    // Goes backwards, so erasing an entry does not shift those still to be checked.
    for (size_t I = Candidates_.size(); I-- > 0;)
      if (PanelWatches[I]->Gone()) {
        Candidates_.erase(Candidates_.begin() + static_cast<std::ptrdiff_t>(I));
        PanelWatches.erase(PanelWatches.begin() + static_cast<std::ptrdiff_t>(I));
      }
  };
  DragStart_ = {X, Y};
  HWND H = GetHandle();
  SetCapture(H);
  Dragging_ = true;
  // Cleans up after a normal end and after an exception. If the toolbar is gone, only the handle
  // copied into H is used, since the members no longer exist.
  auto End = [this, H, &Watch] {
    if (::GetCursor() == crSizeAll) ::SetCursor(crDefault);
    if (Watch.Gone()) {
      if (::GetCapture() == H) ReleaseCapture();
      return;
    }
    Dragging_ = false;
    if (::GetCapture() == H && HandleAllocated() && GetHandle() == H) ReleaseCapture();
    Candidates_.clear();
  };
  try {
    // Gone is asked first because the other conditions already use the object.
    while (!Watch.Gone() && HandleAllocated() && ::GetCapture() == GetHandle()) {
      TMsg M{};
      if (!GetMessage(&M)) {
        // The quit message has been taken from the queue, so it is posted again for the
        // application's main loop to see.
        PostQuitMessage(static_cast<int>(M.wParam));
        break;
      }
      if (M.message == WM_MOUSEMOVE) {
        TPoint P;
        // The current position is read instead of the message's: the toolbar moves under the
        // pointer, so client coordinates stored in a queued message may be out of date.
        GetCursorPos(&P);
        P = ScreenToClient(P);
        DragMove(P.X, P.Y);
      } else if (M.message == WM_LBUTTONUP) {
        break;
      } else {
        TranslateMessage(&M);
        DispatchMessage(&M);
        if (!Watch.Gone()) DropGonePanels();
      }
    }
  } catch (...) {
    End();
    throw;
  }
  End();
}

// X and Y count from the toolbar's corner. A docked toolbar slides within its panel until the
// pointer is far enough out, a floating one takes its window along; then the candidates are tried.
void TAdvCustomToolBar::DragMove(Integer X, Integer Y) {
  bool Leaving = false;
  TAdvDockPanel* P = DockPanel_;
  if (DockState_ == tdsDocked && P) {
    const Integer R0 = RowIndex_;
    if (IsHorizontal()) {
      const Integer OldLeft = Left_;
      const Integer NewLeft = Left_ + X - DragStart_.X;
      SetLeft(NewLeft);
      // Only whether the pointer left the toolbar decides a move across rows.
      if (Y > Height_) {
        const Integer T0 = Top_;
        SetTop(Top_ + (Y - Height_));
        // Leaving needs an unchanged row and a pointer more than 26 pixels outside. In a panel 30
        // high with the toolbar at top 0, that is Y above 56. The margin exceeds the 15 pixels
        // added in ReadCandidateRects, so the toolbar does not dock again at once.
        Leaving = RowIndex_ == R0 && T0 + Y > P->GetHeight() + 26;
      } else if (Y < 0) {
        const Integer T0 = Top_;
        SetTop(Top_ + Y);
        Leaving = RowIndex_ == R0 && T0 + Y < -26;
      }
      // Left_ differs from NewLeft when the toolbar did not go where it was sent. Only then can a
      // pull along the row's length mean leaving.
      if (!Leaving && Left_ != NewLeft) {
        if (NewLeft > Width_) Leaving = NewLeft > P->GetWidth() + 26;
        else if (X < 0) Leaving = OldLeft + X < -26;
      }
    } else {
      const Integer OldTop = Top_;
      const Integer NewTop = Top_ + Y - DragStart_.Y;
      SetTop(NewTop);
      if (X > Width_) {
        const Integer L0 = Left_;
        SetLeft(Left_ + (X - Width_));
        Leaving = RowIndex_ == R0 && L0 + X > P->GetWidth() + 26;
      } else if (X < 0) {
        const Integer L0 = Left_;
        SetLeft(Left_ + X);
        Leaving = RowIndex_ == R0 && L0 + X < -26;
      }
      if (!Leaving && Top_ != NewTop) {
        if (NewTop > Height_) Leaving = NewTop > P->GetHeight() + 26;
        else if (Y < 0) Leaving = OldTop + Y < -26;
      }
    }
    const Integer W = Width_, H = Height_;
    if (IsHorizontal()) {
      TRect A = Rect(W - 2, 0, W, 2), B = Rect(W - 2, H - 2, W, H);
      InvalidateRect(GetHandle(), &A, false);
      InvalidateRect(GetHandle(), &B, false);
    } else {
      TRect A = Rect(0, H - 3, 3, H), B = Rect(W - 3, H - 3, W, H);
      InvalidateRect(GetHandle(), &A, false);
      InvalidateRect(GetHandle(), &B, false);
    }
  } else if (DockState_ == tdsFloating && FloatingWindow_) {
    const TPoint S = Parent_->ClientToScreen({Left_ + X - DragStart_.X, Top_ + Y - DragStart_.Y});
    // S is the toolbar's new place on the screen, so its offset inside the window is taken off
    // again. Grabbed at X = 10 and now at 25, the window moves 15 to the right.
    FloatingWindow_->SetBounds(S.X - Left_, S.Y - Top_, FloatingWindow_->GetWidth(), FloatingWindow_->GetHeight());
  }
  if ((Leaving && AllowFloating_) || DockState_ == tdsFloating) {
    TPoint Cur;
    GetCursorPos(&Cur);
    for (const TDockCandidate& C : Candidates_) {
      // The current parent is left out, so a toolbar is not docked again where it already is.
      if (!PtInRect(C.Rect, Cur) || static_cast<TWinControl*>(C.Panel) == Parent_) continue;
      SetParent(C.Panel);
      if (DockPanel_ != C.Panel) continue;  // refused: try the next one
      // From now on a horizontal toolbar's left edge is kept one pixel left of the pointer.
      DragStart_.X = 1;
      return;
    }
    if (DockState_ != tdsFloating) {
      Float(0, 0, false);
      // The panel may have changed its size when the toolbar left it.
      ReadCandidateRects();
    }
  }
}

// ---- parent ----

void TAdvCustomToolBar::MoveToParent(TWinControl* AParent) {
  if (!Dragging_ || !HandleAllocated()) {
    TCustomControl::SetParent(AParent);
    return;
  }
  // The drag holds the capture on this window: it must survive the move.
  HWND H = Handle_;
  // With the handle taken out, the base class finds no window to destroy when the parent is
  // cleared. It is put back afterwards, and also if the call throws, since it would otherwise be
  // lost.
  Handle_ = nullptr;
  try {
    TCustomControl::SetParent(nullptr);
  } catch (...) {
    Handle_ = H;
    throw;
  }
  Handle_ = H;
  if (AParent) {
    if (AParent->HandleAllocated() || !GetParentForm(AParent) || true) ::SetParent(H, AParent->GetHandle());
    TCustomControl::SetParent(AParent);
  }
}

// The kind of the new parent decides the state: a dock panel means docked, a floating window means
// floating, anything else tdsOther. A panel can refuse, so callers check DockPanel_ afterwards.
void TAdvCustomToolBar::SetParent(TWinControl* AParent) {
  if (!InState(csDesigning) && !InState(csLoading)) HideOptionWindow();
  if (AParent == Parent_) return;
  auto* P = dynamic_cast<TAdvDockPanel*>(AParent);
  // A panel with no row for us is refused before we leave where we are.
  if (P && P != DockPanel_ && !InState(csDestroying) && P->HeightLocked() && P->FindRowWithRoom(this) < 0) return;
  TWinControl* OldParent = Parent_;
  TAdvDockPanel* Old = DockPanel_;
  const TToolBarDockState Was = DockState_;
  MoveToParent(AParent);
  if (P) {
    if (Old && Old != P) {
      if (!Old->InState(csDestroying) && !InState(csDestroying)) Old->RemoveToolBar(this);
      DockPanel_ = nullptr;
    }
    if (P == Old) return;
    if (Was == tdsFloating) {
      // The height limits are released before the height is set, as they would otherwise hold it
      // to the floating size. Thickness_ is the value Float worked out before leaving the panel.
      KillFloatTimer();
      if (IsHorizontal()) {
        GetConstraints()->SetMinHeight(0);
        GetConstraints()->SetMaxHeight(0);
        SetHeight(Thickness_);
      }
    }
    DockState_ = tdsDocked;
    if (InState(csDestroying)) return;
    // A negative result is a refusal. The state was already set to docked, so it has to be put
    // back along with the parent.
    if (P->AddToolBar(this) < 0) {
      // Refused after all: back where we were, and the panel keeps no trace of us.
      DockState_ = Was;
      P->RemoveToolBar(this);
      DockPanel_ = nullptr;
      if (!InState(csLoading) && OldParent) {
        MoveToParent(OldParent);
        if (Old && static_cast<TWinControl*>(Old) == OldParent && Old->AddToolBar(this) >= 0) DockPanel_ = Old;
      }
      return;
    }
    DockPanel_ = P;
    LastDockPanel_ = P;
    if (ParentStyler_) SetToolBarStyler(nullptr);
    if (TFloatingWindow* F = FloatingWindow_) {
      // Docked again: the window has done its work.
      FloatingWindow_ = nullptr;
      OwnerForm_ = nullptr;
      F->Hide();
      // Both pointers are cleared before the delete, so the window's destructor does not store the
      // toolbar's state as floating.
      F->SetAdvCustomToolBar(nullptr);
      delete F;
    }
    ArrangeControls(true);
    if (!InState(csLoading) && OnDocked) OnDocked(this, DockPanel_);
    return;
  }
  if (Old && !Old->InState(csDestroying) && !InState(csDestroying)) Old->RemoveToolBar(this);
  DockPanel_ = nullptr;
  if (auto* F = dynamic_cast<TFloatingWindow*>(AParent)) {
    DockState_ = tdsFloating;
    FloatingWindow_ = F;
    F->SetAdvCustomToolBar(this);
    // A toolbar from a left or right panel is turned horizontal, the only direction used while
    // floating.
    if (!IsHorizontal()) SetPosition(daTop);
    if (InState(csDestroying)) return;
    ArrangeControls(true);
    if (!InState(csLoading) && OnUnDocked) OnUnDocked(this);
  } else if (AParent) {
    ParentStyler_ = false;
    DockState_ = tdsOther;
    FloatingWindow_ = nullptr;
    if (!InState(csDestroying)) ArrangeControls(true);
  }
}

// ---- floating and closing ----

void TAdvCustomToolBar::Float(Integer X, Integer Y, bool UsePoint) {
  // Does nothing if the toolbar already floats, so it has one window at a time. With UsePoint
  // false the window goes to the mouse cursor, as a drag needs it.
  if (FloatingWindow_ || DockState_ == tdsFloating) return;
  auto* F = TFloatingWindow::CreateNew(GetOwner());
  F->SetBorderIcons({});
  F->SetBorderStyle(bsNone);
  F->SetFormStyle(fsStayOnTop);
  F->SetPosition(poDesigned);
  TCustomAdvToolBarStyler* S = GetStyler();
  F->SetBorderWidth(S->GetFloatingWindowBorderWidth());
  F->SetBorderColor(S->GetFloatingWindowBorderColor());
  const TColor CT = S->GetColor()->GetColorTo();
  F->SetColor(CT == clNone ? S->GetColor()->GetColor() : CT);
  TPoint Pt{X, Y};
  if (!UsePoint) GetCursorPos(&Pt);
  // Taken before SetParent, while the docked layout still stands, and used again when the toolbar
  // returns to a panel.
  Thickness_ = ComputeThickness(true);
  RestoreHiddenControls();
  SetParent(F);
  // If the toolbar did not take the new parent, nothing refers to the window and it is deleted
  // here.
  if (FloatingWindow_ != F) {
    delete F;
    return;
  }
  F->SetAdvCustomToolBar(this);
  F->FitToToolBar();
  F->SetLeft(Pt.X);
  F->SetTop(Pt.Y);
  OwnerForm_ = LastDockPanel_ ? GetParentForm(LastDockPanel_) : nullptr;
  if (OwnerForm_ && OwnerFormShown()) {
    F->Show();
    HiddenWithForm_ = false;
  } else {
    // Marks the window as waiting for its form, so FloatTimerTick shows it once the form appears.
    HiddenWithForm_ = true;
  }
  // The identifier 500 is the one KillFloatTimer uses; the timer ticks every 40 ms.
  FloatTimerId_ = SetTimer(GetHandle(), 500, 40);
}

// Applies only to a floating toolbar. With AutoDockOnClose_ it goes back to its last panel, and
// OnClose is not called if that succeeds; otherwise window and toolbar are hidden and OnClose runs
// last.
void TAdvCustomToolBar::CloseToolBar() {
  if (DockState_ != tdsFloating) return;
  if (AutoDockOnClose_ && LastDockPanel_) {
    SetParent(LastDockPanel_);
    if (DockPanel_ == LastDockPanel_) return;
    // The panel has no room for us: closed as if it had no place to go back to.
  }
  if (FloatingWindow_) FloatingWindow_->Hide();
  SetVisible(false);
  if (OnClose) OnClose(this);
}

void TAdvCustomToolBar::KillFloatTimer() {
  // Asking for the handle could create a window just to stop a timer, so it is checked first. The
  // id is reset in either case.
  if (FloatTimerId_ && HandleAllocated()) KillTimer(GetHandle(), 500);
  FloatTimerId_ = 0;
}

// Whether the owner form shows: visible and not minimised, since a floating window is a window
// of its own that the desktop leaves on the screen when the form is minimised.
bool TAdvCustomToolBar::OwnerFormShown() const {
  return OwnerForm_->GetVisible() && !(OwnerForm_->HandleAllocated() && IsIconic(OwnerForm_->GetHandle()));
}

// Hides the window along with its form and brings it back later. HiddenWithForm_ is set only for a
// window hidden on the form's account, so one hidden by CloseToolBar does not reappear on the next
// tick.
void TAdvCustomToolBar::FloatTimerTick() {
  if (!OwnerForm_ || !FloatingWindow_) return;
  if (!OwnerFormShown()) {
    if (FloatingWindow_->GetVisible()) {
      FloatingWindow_->Hide();
      HiddenWithForm_ = true;
    }
  } else if (HiddenWithForm_ && !FloatingWindow_->GetVisible()) {
    // The form the user brought back keeps the activation, so its keys go on to it.
    const HWND Active = GetActiveWindow();
    FloatingWindow_->Show();
    HiddenWithForm_ = false;
    // Showing the window can take the activation away. It is handed back only if it really moved
    // and the former window still exists.
    if (Active && IsWindow(Active) && GetActiveWindow() != Active) SetActiveWindow(Active);
  }
}
