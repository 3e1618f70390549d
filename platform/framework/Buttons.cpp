// The speed button.
#include "platform/framework/Buttons.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"

// Turns mouse presses and accelerator keys into clicks on a button without a window of its own,
// and draws it. Down_ is the lasting state and State_ the look of the moment, while Dragging_
// marks a press that began here. Buttons with the same nonzero group on one parent exclude each
// other: SetDown changes its own state, then broadcasts a message that makes the others rise.
// Handlers may free the button during a click or mouse event, so a watch is checked before its
// fields are used again.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  Glyph_ = std::make_unique<TBitmap>();
  Width_ = 23;
  Height_ = 22;
  ControlStyle = {csCaptureMouse, csDoubleClicks};
  ParentColor_ = true;
  Color_ = clBtnFace;
}

TSpeedButton::~TSpeedButton() = default;

TControlActionLink* TSpeedButton::CreateActionLink() { return new TButtonActionLink<TSpeedButton>(this); }

void TSpeedButton::SetGlyph(TBitmap* V) {
  Glyph_->Assign(V);
  // Assumes square images: 64 by 16 means 4. A width that is no multiple of the height, or more
  // than 4 images, leaves the count as it was, so set another count after the glyph.
  if (V && V->GetHeight() > 0 && V->GetWidth() % V->GetHeight() == 0) {
    int N = V->GetWidth() / V->GetHeight();
    if (N >= 1 && N <= 4) NumGlyphs_ = N;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int V) {
  // Paint divides the glyph's width by this count, so it must never be 0.
  NumGlyphs_ = std::clamp(V, 1, 4);
  Invalidate();
}
void TSpeedButton::SetFlat(bool V) {
  Flat_ = V;
  Invalidate();
}
void TSpeedButton::SetTransparent(bool V) {
  Transparent_ = V;
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout V) {
  Layout_ = V;
  Invalidate();
}
void TSpeedButton::SetMargin(int V) {
  Margin_ = V;
  Invalidate();
}
void TSpeedButton::SetSpacing(int V) {
  Spacing_ = V;
  Invalidate();
}

void TSpeedButton::SetDown(bool V) {
  if (GroupIndex_ == 0) V = false;
  if (V == Down_) return;
  // A down button in a group cannot be released this way unless AllowAllUp_ is set; it rises when
  // another button of the group goes down.
  if (Down_ && !V && !AllowAllUp_) return;
  Down_ = V;
  State_ = V ? bsExclusive : bsUp;
  Invalidate();
  // Comes last, because the receivers check that the sender is already down.
  if (V) UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
  if (GroupIndex_ == 0 || !Parent_) return;
  // The pointer travels as a TControl*, the type WndProc casts it back to; the two casts must
  // match.
  TMessage M{CM_BUTTONPRESSED, static_cast<WPARAM>(GroupIndex_), reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0};
  Parent_->Broadcast(M);
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TComponentWatch Watch(this);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone()) return;
  if (Button == mbLeft && IsEnabledAll()) {
    if (!Down_) {
      State_ = bsDown;
      Invalidate();
    }
    // Set only for a left press on an enabled button, so a release that began elsewhere does not
    // click.
    Dragging_ = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!Dragging_) return;
  // The right and bottom edges lie outside: a width of 23 accepts X from 0 to 22.
  bool In = X >= 0 && X < Width_ && Y >= 0 && Y < Height_;
  TButtonState S = In ? bsDown : (Down_ ? bsExclusive : bsUp);
  if (!Down_ && S != State_) {
    State_ = S;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Dragging_ && Button == mbLeft) {
    // Cleared before the click, so messages handled inside it do not see a press in progress.
    Dragging_ = false;
    bool In = X >= 0 && X < Width_ && Y >= 0 && Y < Height_;
    if (GroupIndex_ == 0) {
      State_ = bsUp;
      Invalidate();
    } else if (In) {
      // For a down button without AllowAllUp_ this changes nothing, yet the click still follows.
      SetDown(!Down_);
      if (!Down_) State_ = bsUp;
      Invalidate();
    } else {
      State_ = Down_ ? bsExclusive : bsUp;
      Invalidate();
    }
    if (In) {
      // The click may free the button.
      TComponentWatch Watch(this);
      Click();
      if (Watch.Gone()) return;
    }
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_BUTTONPRESSED: {
      // Other kinds of buttons on the parent announce their groups too: only a speed button's
      // counts here.
      auto* Sender = dynamic_cast<TSpeedButton*>(reinterpret_cast<TControl*>(M.LParam));
      if (!Sender || Sender == this || static_cast<int>(M.WParam) != GroupIndex_ || GroupIndex_ == 0) return;
      // Read first: the action's handlers may free the sender.
      const bool allowAllUp = Sender->AllowAllUp_;
      // Written directly, not through SetDown, which would refuse to release the button. If
      // UncheckAction returns false, no field is touched afterwards.
      if (Down_ && Sender->Down_) {
        Down_ = false;
        State_ = bsUp;
        Invalidate();
        if (!UncheckAction(this)) return;
      }
      // Taken from the sender, so buttons of the group come to share one setting.
      AllowAllUp_ = allowAllUp;
      return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      // OnMouseEnter and OnMouseLeave may free the button.
      TComponentWatch Watch(this);
      TGraphicControl::WndProc(M);
      if (!Watch.Gone() && Flat_) Invalidate();
      return;
    }
    case CM_ENABLEDCHANGED:
      // Rebuilt from Down_, so a button that was down before being disabled looks down again
      // afterwards.
      State_ = IsEnabledAll() ? (Down_ ? bsExclusive : bsUp) : bsDisabled;
      break;
    case WM_CANCELMODE:
      // The press ends without its release (a modal window took the input): no click.
      if (Dragging_) {
        Dragging_ = false;
        State_ = Down_ ? bsExclusive : bsUp;
        Invalidate();
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(M.WParam), Text_) && IsEnabledAll() && Visible_ && Parent_ && Parent_->Showing()) {
        // The key clicks without going through SetDown; the result of 1 reports it as used.
        Click();
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TGraphicControl::WndProc(M);
}

void TSpeedButton::Paint() {
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  bool En = IsEnabledAll();
  TButtonState S = En ? State_ : bsDisabled;
  // Down_ is tested too, so a disabled button that is down still looks sunken.
  bool Pushed = S == bsDown || S == bsExclusive || Down_;
  if (!Flat_ || !Transparent_) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Down_ && S == bsExclusive ? BlendColor(clBtnFace, clWhite, 50) : clBtnFace);
    C->FillRect(R);
  }
  if (Flat_) {
    TRect E = R;
    if (Pushed) DrawEdge(C, E, BDR_SUNKENOUTER, BF_RECT);
    else if (MouseInControl_ && En) DrawEdge(C, E, BDR_RAISEDINNER, BF_RECT);
  } else {
    TRect E = R;
    DrawEdge(C, E, Pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  // Glyph and caption laid out side by side.
  int GW = 0, GH = 0;
  if (!Glyph_->GetEmpty()) {
    GW = Glyph_->GetWidth() / NumGlyphs_;
    GH = Glyph_->GetHeight();
  }
  C->GetFont()->Assign(Font_.get());
  std::string Cap = Text_;
  TRect TR = Rect(0, 0, R.Width(), 0);
  if (!Cap.empty()) DrawText(C, Cap, TR, DT_CALCRECT | DT_SINGLELINE);
  int TW = Cap.empty() ? 0 : TR.Width(), TH = Cap.empty() ? 0 : TR.Height();
  bool Horz = Layout_ == blGlyphLeft || Layout_ == blGlyphRight;
  // Spacing counts only between a glyph and a caption. With a width of 80, a 16 pixel glyph,
  // spacing 4 and a 30 pixel caption, the glyph starts at 15 and the caption at 35.
  int Sp = (GW > 0 && TW > 0) ? Spacing_ : 0;
  int TotalW = Horz ? GW + Sp + TW : std::max(GW, TW);
  int TotalH = Horz ? std::max(GH, TH) : GH + Sp + TH;
  int X = (R.Width() - TotalW) / 2, Y = (R.Height() - TotalH) / 2;
  // A negative margin centers the content; the margin applies only with the glyph at the left or
  // top.
  if (Margin_ >= 0) {
    if (Layout_ == blGlyphLeft) X = Margin_;
    if (Layout_ == blGlyphTop) Y = Margin_;
  }
  int Off = Pushed ? 1 : 0;
  TPoint GP, TP;
  switch (Layout_) {
    case blGlyphLeft: GP = {X, (R.Height() - GH) / 2}; TP = {X + GW + Sp, (R.Height() - TH) / 2}; break;
    case blGlyphRight: TP = {X, (R.Height() - TH) / 2}; GP = {X + TW + Sp, (R.Height() - GH) / 2}; break;
    case blGlyphTop: GP = {(R.Width() - GW) / 2, Y}; TP = {(R.Width() - TW) / 2, Y + GH + Sp}; break;
    case blGlyphBottom: TP = {(R.Width() - TW) / 2, Y}; GP = {(R.Width() - GW) / 2, Y + TH + Sp}; break;
  }
  if (GW > 0) {
    // States without an image of their own use the first. In a 64 by 16 strip of four, the down
    // image is index 2 and starts at 32.
    int Index = 0;
    if (S == bsDisabled && NumGlyphs_ > 1) Index = 1;
    else if (S == bsDown && NumGlyphs_ > 2) Index = 2;
    else if (S == bsExclusive && NumGlyphs_ > 3) Index = 3;
    TBitmap Part(GW, GH);
    Part.GetCanvas()->CopyRect(Rect(0, 0, GW, GH), Glyph_->GetCanvas(), Rect(Index * GW, 0, Index * GW + GW, GH));
    Part.SetTransparent(true);
    Part.SetTransparentMode(tmAuto);
    C->Draw(GP.X + Off, GP.Y + Off, &Part);
  }
  if (TW > 0) {
    C->GetBrush()->SetStyle(bsClear);
    TRect T = Rect(TP.X + Off, TP.Y + Off, TP.X + Off + TW, TP.Y + Off + TH);
    if (!En) {
      // The light copy goes down first, one pixel right and below, so the darker text drawn over
      // it looks engraved.
      TRect T1 = Rect(T.Left + 1, T.Top + 1, T.Right + 1, T.Bottom + 1);
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C, Cap, T1, DT_SINGLELINE);
      C->GetFont()->SetColor(clBtnShadow);
    }
    DrawText(C, Cap, T, DT_SINGLELINE);
  }
}
