// The toolbar styler: the whole look of dock panels and toolbars, and the change codes it
// sends to the ones registered with it.
#include "controls/AdvHintInfo.h"
#include "toolbars/AdvToolBar.h"

// Holds the look shared by dock panels and toolbars and tells registered controls when a part of
// it changes. Change events of the appearance objects and many setters end in NotifyControls,
// which hands a change code to the registered controls that implement IToolBarStylerClient.
// Controls join through AddControl and leave through RemoveControl or, when freed, through
// Notification. The menu styler in use is an assigned one or else the internal one, which takes
// over again when the assigned one goes.
TCustomAdvToolBarStyler::TCustomAdvToolBarStyler(TComponent* AOwner)
    : TComponent(AOwner),
      BackGround_(std::make_unique<TBitmap>()),
      Color_(std::make_unique<TGradientBackground>()),
      DockColor_(std::make_unique<TGradientBackground>()),
      DragGripImage_(std::make_unique<TBitmap>()),
      RightHandleImage_(std::make_unique<TBitmap>()),
      Font_(std::make_unique<TFont>()),
      ButtonAppearance_(std::make_unique<TButtonAppearance>()),
      ColorHot_(std::make_unique<TGradientBackground>()),
      CaptionFont_(std::make_unique<TFont>()),
      ContainerAppearance_(std::make_unique<TContainerAppearance>()),
      GlowButtonAppearance_(std::make_unique<TGlowButtonAppearance>()),
      PagerCaption_(std::make_unique<TVistaTextBackground>()),
      TabAppearance_(std::make_unique<TTabAppearance>()),
      PageAppearance_(std::make_unique<TVistaBackground>()),
      CaptionAppearance_(std::make_unique<TCaptionAppearance>()),
      GroupAppearance_(std::make_unique<TGroupAppearance>()),
      CompactGlowButtonAppearance_(std::make_unique<TGlowButtonAppearance>()),
      QATAppearance_(std::make_unique<TQATAppearance>()) {
  // The internal menu styler lasts until the destructor, so ActiveMenuStyler_ has something to
  // point to whether or not another one is assigned.
  InternalMenuStyler_ = new TAdvMenuStyler(this);
  InternalMenuStyler_->SetName("InternalMenuStyler");
  ActiveMenuStyler_ = InternalMenuStyler_;
  ColorHot_->SetColor(clNone);
  ColorHot_->SetColorTo(clNone);

  // Code is captured by value, which gives each handler its own change code. ColorHot_,
  // ButtonAppearance_ and the fonts get no handler here.
  auto Send = [this](Integer Code) { return [this, Code](TObject*) { NotifyControls(Code); }; };
  Color_->OnChange = Send(tscColors);
  DockColor_->OnChange = Send(tscColors);
  CaptionAppearance_->OnChange = Send(tscColors);
  ContainerAppearance_->OnChange = Send(tscContainer);
  GlowButtonAppearance_->OnChange = Send(tscGlowButton);
  CompactGlowButtonAppearance_->OnChange = Send(tscGlowButton);
  TabAppearance_->OnChange = Send(tscTabPage);
  PageAppearance_->OnChange = Send(tscTabPage);
  GroupAppearance_->OnChange = Send(tscTabPage);
  PagerCaption_->OnChange = Send(tscPagerCaption);
  QATAppearance_->OnChange = Send(tscQAT);

  Font_->SetName(SystemFontName());
  CaptionFont_->SetName(SystemFontName());
}

TCustomAdvToolBarStyler::~TCustomAdvToolBarStyler() {
  // From here on removal notices (the internal menu styler's among them) change nothing.
  Destroying();
  // Appearance objects go first: their events must not reach a half-gone styler.
  for (TNotifyEvent* E : {&Color_->OnChange, &DockColor_->OnChange, &CaptionAppearance_->OnChange,
                          &ContainerAppearance_->OnChange, &GlowButtonAppearance_->OnChange,
                          &CompactGlowButtonAppearance_->OnChange, &TabAppearance_->OnChange,
                          &PageAppearance_->OnChange, &GroupAppearance_->OnChange, &PagerCaption_->OnChange,
                          &QATAppearance_->OnChange})
    *E = nullptr;
  RegisteredControls_.Clear();
  // Deleted by hand while the members are still alive, rather than left to the base class's
  // clean-up of owned components.
  delete InternalMenuStyler_;
  InternalMenuStyler_ = nullptr;
  ActiveMenuStyler_ = nullptr;
}

void TCustomAdvToolBarStyler::Loaded() { TComponent::Loaded(); }

void TCustomAdvToolBarStyler::AddControl(TControl* AControl) {
  // There is no test for duplicates: a control added twice is listed twice and hears each change
  // twice.
  RegisteredControls_.Add(AControl);
  // A control of another owner must still tell us when it goes.
  if (AControl) FreeNotification(AControl);
}

// The free notification asked for in AddControl is not withdrawn; a later removal notice simply
// finds no entry to delete.
void TCustomAdvToolBarStyler::RemoveControl(TControl* AControl) { RegisteredControls_.Remove(AControl); }

void TCustomAdvToolBarStyler::NotifyControls(Integer Code) {
  // The count is taken once, so a control that is registered during the walk waits for the next
  // change.
  const Integer Count = RegisteredControls_.GetCount();
  // A receiver may unregister while we walk; never read past the list's end.
  for (Integer I = 0; I < Count && I < RegisteredControls_.GetCount(); ++I) {
    auto* C = dynamic_cast<TCustomControl*>(RegisteredControls_.GetItems(I));
    // A null entry, or a control that is not a TCustomControl, is passed over and stays
    // registered.
    if (!C) continue;
    if (auto* Client = dynamic_cast<IToolBarStylerClient*>(C)) Client->StylerChanged(Code);
  }
}

void TCustomAdvToolBarStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (InState(csDestroying) || Operation != opRemove || !AComponent) return;
  if (AComponent == AdvMenuStyler_) {
    // Going through the setter makes ActiveMenuStyler_ fall back to the internal styler and sends
    // tscMenuStyler, so the controls do not go on using the one being freed.
    SetAdvMenuStyler(nullptr);
    return;
  }
  // Every occurrence goes: a control registered twice must not stay behind once freed. The
  // component is half destroyed here, so it is matched by address, never by its class.
  for (Integer I = RegisteredControls_.GetCount() - 1; I >= 0; --I)
    if (static_cast<TComponent*>(RegisteredControls_.GetItems(I)) == AComponent) RegisteredControls_.Delete(I);
}

void TCustomAdvToolBarStyler::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCustomAdvToolBarStyler*>(Source);
  if (!S) return TComponent::Assign(Source);
  // Copies the settings of the source's assigned menu styler into the one active here; the two
  // stylers do not come to share it. A source that uses its internal menu styler leaves ours as it
  // is.
  if (ActiveMenuStyler_ && S->AdvMenuStyler_) ActiveMenuStyler_->Assign(S->AdvMenuStyler_);
  Color_->Assign(S->Color_.get());
  DockColor_->Assign(S->DockColor_.get());
  BackGround_->Assign(S->BackGround_.get());
  SetBackGroundTransparent(S->BackGroundTransparent_);
  SetBackGroundDisplay(S->BackGroundDisplay_);
  Font_->Assign(S->Font_.get());
  SetDragGripStyle(S->DragGripStyle_);
  DragGripImage_->Assign(S->DragGripImage_.get());
  RightHandleImage_->Assign(S->RightHandleImage_.get());
  SetFloatingWindowBorderColor(S->FloatingWindowBorderColor_);
  SetFloatingWindowBorderWidth(S->FloatingWindowBorderWidth_);
  CaptionAppearance_->Assign(S->CaptionAppearance_.get());
  ButtonAppearance_->Assign(S->ButtonAppearance_.get());
}

namespace {
// A missing picture empties ours.
void CopyPicture(TBitmap* Dest, TBitmap* Source) {
  if (Source) Dest->Assign(Source);
  else Dest->SetSize(0, 0);
}
}  // namespace

void TCustomAdvToolBarStyler::SetBackGroundTransparent(bool Value) {
  if (BackGroundTransparent_ == Value) return;
  BackGroundTransparent_ = Value;
  NotifyControls(tscBackGround);
}

void TCustomAdvToolBarStyler::SetBackGroundDisplay(AdvToolBar::TBackGroundDisplay Value) {
  if (BackGroundDisplay_ == Value) return;
  BackGroundDisplay_ = Value;
  NotifyControls(tscBackGround);
}

void TCustomAdvToolBarStyler::SetBackGround(TBitmap* Value) {
  // There is no comparison with the old picture: each call notifies, also when a null Value
  // empties it.
  CopyPicture(BackGround_.get(), Value);
  NotifyControls(tscBackGround);
}

void TCustomAdvToolBarStyler::SetAdvMenuStyler(TCustomAdvMenuStyler* Value) {
  AdvMenuStyler_ = Value;
  if (Value) FreeNotification(Value);
  // The active pointer is set before the notice goes out, so a receiver that asks for the menu
  // styler gets the new one.
  ActiveMenuStyler_ = Value ? Value : InternalMenuStyler_;
  NotifyControls(tscMenuStyler);
}

void TCustomAdvToolBarStyler::SetDragGripStyle(TDragGripStyle Value) {
  if (DragGripStyle_ == Value) return;
  DragGripStyle_ = Value;
  NotifyControls(tscDragGrip);
}

void TCustomAdvToolBarStyler::SetDragGripImage(TBitmap* Value) { CopyPicture(DragGripImage_.get(), Value); }

void TCustomAdvToolBarStyler::SetRightHandleImage(TBitmap* Value) {
  CopyPicture(RightHandleImage_.get(), Value);
  NotifyControls(tscColors);
}

void TCustomAdvToolBarStyler::SetFont(TFont* Value) {
  // Null leaves the font as it is, but the notice is sent all the same.
  if (Value) Font_->Assign(Value);
  NotifyControls(tscBackGround);
}

void TCustomAdvToolBarStyler::SetCaptionFont(TFont* Value) {
  if (Value) CaptionFont_->Assign(Value);
  NotifyControls(tscColors);
}

void TCustomAdvToolBarStyler::SetRoundedCorners(bool Value) {
  // Unlike SetToolBarBevel this has no equality test, so a call notifies even when it changes
  // nothing.
  RoundedCorners_ = Value;
  NotifyControls(tscColors);
}

void TCustomAdvToolBarStyler::SetToolBarBevel(TBevelCut Value) {
  if (ToolBarBevel_ == Value) return;
  ToolBarBevel_ = Value;
  NotifyControls(tscColors);
}

void TCustomAdvToolBarStyler::SetShowToolBarBevel(bool Value) {
  if (ShowToolBarBevel_ == Value) return;
  ShowToolBarBevel_ = Value;
  NotifyControls(tscColors);
}

void TCustomAdvToolBarStyler::SetSystemFont(bool Value) {
  if (SystemFont_ == Value) return;
  SystemFont_ = Value;
  // Only switching on touches the fonts. Switching off keeps the names they have at that time.
  if (Value) {
    Font_->SetName(SystemFontName());
    CaptionFont_->SetName(SystemFontName());
  }
}
