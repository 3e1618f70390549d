// The toolbar customizer's layout store and the customize entry of the option window.

#include "platform/core/ComponentWatch.h"
#include "toolbars/AdvToolBarCustomizer.h"

#include "toolbars/AdvToolBarCustomizerForm.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "platform/core/IniFiles.h"

namespace {
constexpr Integer MaxItems = 1000;  // a damaged count never makes a runaway loop
// LoadCustomizedLayout puts the stored class in capitals before comparing it, so these keys must
// stay in capitals. A changed key no longer matches layouts already stored, and their missing
// controls would not be made again.
const char* const ClassButton = "ADVTOOLBARBUTTON";
const char* const ClassSeparator = "ADVTOOLBARSEPARATOR";
const char* const ClassGlow = "ADVCUSTOMGLOWBUTTON";

// Any other control gets "-1". That is not empty, so the loader does not skip the entry, but it is
// no known class either: such a control is found again by name and not created.
AnsiString ClassKeyOf(TControl* C) {
  if (dynamic_cast<TAdvToolBarSeparator*>(C)) return ClassSeparator;
  if (dynamic_cast<TAdvToolBarButton*>(C)) return ClassButton;
  if (dynamic_cast<TAdvCustomGlowButton*>(C)) return ClassGlow;
  return "-1";
}

// Position 0 and anything outside 1 to 3 give the left layout, the same default that the loaders
// use when no position is stored.
AdvGlowButton::TButtonLayout LayoutFor(Integer Pos) {
  switch (Pos) {
    case 1: return AdvGlowButton::blGlyphTop;
    case 2: return AdvGlowButton::blGlyphRight;
    case 3: return AdvGlowButton::blGlyphBottom;
    default: return AdvGlowButton::blGlyphLeft;
  }
}
}  // namespace

namespace {
// Shared by all customizers. ShowCustomizer sets it and its guard clears it; the destructor
// compares the dialog's owner, since the open dialog may belong to another customizer.
TCustomizerForm* CustomizerDialog = nullptr;  // one dialog at a time
}

TToolBarLayoutCustomizer::~TToolBarLayoutCustomizer() {
  // Freed while our dialog runs its modal loop (a handler, or a release of our form, inside
  // it): the loop below still uses the dialog, so it outlives us, cut loose and cancelled;
  // ShowCustomizer frees it once the loop has ended.
  if (CustomizerDialog && CustomizerDialog->GetOwner() == this) {
    // A button dialog may be open inside the customizer's dialog. It is cut loose and cancelled as
    // well, so that its own modal loop ends and the outer one can follow.
    if (auto* B = dynamic_cast<TCusBtnForm*>(TCustomizerForm::ActiveButtonDialog())) {
      B->SetCustomizer(nullptr);
      B->SetModalResult(mrCancel);
    }
    CustomizerDialog->SetCustomizer(nullptr);
    // Taken off our list of owned components, or the base destructor would free the dialog while
    // its loop still runs.
    RemoveComponent(CustomizerDialog);
    CustomizerDialog->SetModalResult(mrCancel);
  }
  Destroying();
  // A toolbar that has meanwhile been given another customizer keeps that one.
  if (ToolBar_ && ToolBar_->GetCustomizer() == this) ToolBar_->SetCustomizer(nullptr);
}

// Removed_ holds plain pointers to controls that others own. Each control put there is registered
// with FreeNotification, so its end arrives here and the pointer is dropped before a reset could
// put it back.
void TToolBarLayoutCustomizer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == ToolBar_) ToolBar_ = nullptr;
  if (AComponent == LargeImages) LargeImages = nullptr;
  if (AComponent == Images) Images = nullptr;
  if (auto* C = dynamic_cast<TControl*>(AComponent))
    Removed_.erase(std::remove(Removed_.begin(), Removed_.end(), C), Removed_.end());
}

void TToolBarLayoutCustomizer::SetToolBar(TAdvToolBar* Value) {
  if (Value == ToolBar_) return;
  ToolBar_ = Value;
  // The toolbar may have another owner than we do. The notification makes Notification clear
  // ToolBar_ when the toolbar is freed first.
  if (Value) FreeNotification(Value);
}

// Saving, loading and restoring all return quietly when this is false. The csDesigning test keeps
// a form open in the designer from reading or writing the store.
bool TToolBarLayoutCustomizer::Usable() const {
  return ToolBar_ && IniEnabled && !IniFileName.empty() && !InState(csDesigning);
}

TControl* TToolBarLayoutCustomizer::FindToolBarControl(const AnsiString& Name) const {
  // An empty name finds nothing; otherwise it would match the first unnamed control.
  if (!ToolBar_ || Name.empty()) return nullptr;
  for (Integer I = 0; I < ToolBar_->GetArrangedCount(); ++I) {
    TControl* C = ToolBar_->GetArrangedControl(I);
    if (SameText(C->GetName(), Name)) return C;
  }
  return nullptr;
}

namespace {
// The toolbar's controls by name as FindToolBarControl finds them (the first of a name in the
// line, the case of letters aside), looked up once for a whole layout rather than searched for
// each of its entries.
class TControlsByName {
 public:
  // The index is a snapshot: controls added or renamed later are not seen unless Add is called for
  // them. It holds plain pointers, so it must not outlive the controls.
  explicit TControlsByName(TAdvCustomToolBar* ToolBar) {
    for (Integer I = 0; I < ToolBar->GetArrangedCount(); ++I) Add(ToolBar->GetArrangedControl(I));
  }
  void Add(TControl* C) {
    // emplace leaves an existing key alone, which is what makes the first control of a name win.
    // Unnamed controls stay out.
    if (!C->GetName().empty()) Names_.emplace(UpperCase(C->GetName()), C);
  }
  TControl* Find(const AnsiString& Name) const {
    const auto At = Names_.find(UpperCase(Name));
    return At == Names_.end() ? nullptr : At->second;
  }

 private:
  std::unordered_map<AnsiString, TControl*> Names_;
};
}  // namespace

void TToolBarLayoutCustomizer::SaveInitialLayout() {
  if (!Usable()) return;
  TIniFile Ini(IniFileName);
  Ini.BeginUpdate();  // one read and one write of the file for the whole layout
  // The initial layout has its own section beside the customised one: a customizer named Cust1
  // keeps the first in [Cust1Org] and the second in [Cust1]. Erasing one leaves the other.
  const AnsiString S = GetName() + "Org";
  // Only what differs is written: the toolbar loads the same layout at every start, and a store
  // that may be read but not written then gives its layout without a word.
  auto Put = [&](const AnsiString& Key, const AnsiString& Value) {
    // The ValueExists test matters for empty values: a missing key reads as "", equals an empty
    // caption, and would otherwise not be written.
    if (!Ini.ValueExists(S, Key) || Ini.ReadString(S, Key, "") != Value) Ini.WriteString(S, Key, Value);
  };
  auto PutInt = [&](const AnsiString& Key, Integer Value) { Put(Key, IntToStr(Value)); };
  Put("ATBCaption", ToolBar_->GetToolBarCaption());
  // One position stands for the whole toolbar, taken from its first TAdvToolBarButton; with no
  // such button it is 0.
  Integer Pos = 0;
  for (Integer I = 0; I < ToolBar_->GetArrangedCount(); ++I)
    if (auto* B = dynamic_cast<TAdvToolBarButton*>(ToolBar_->GetArrangedControl(I))) {
      Pos = B->GetGlyphPosition();
      break;
    }
  PutInt("GlyphPosition", Pos);
  PutInt("LargeIcon", LargeImages && ToolBar_->GetImages() == LargeImages ? 1 : 0);
  // Entries past the count are left in the file but not read. If 5 items were stored and 3 are
  // now, Name3 and Name4 remain there without effect.
  PutInt("ToolBarItemCount", ToolBar_->GetArrangedCount());
  for (Integer I = 0; I < ToolBar_->GetArrangedCount(); ++I) {
    TControl* C = ToolBar_->GetArrangedControl(I);
    Put(CustomizedItemKey(I), C->GetName());
    Put(CustomizedItemKey(I, ".ClassName"), ClassKeyOf(C));
    // Both button families have the same settings but are reached through different types, hence
    // two branches. A control of neither kind stores its name and class alone.
    if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(C)) {
      PutInt(CustomizedItemKey(I, ".ImageIndex"), B->GetImageIndex());
      PutInt(CustomizedItemKey(I, ".Visible"), B->GetVisible() ? 1 : 0);
      PutInt(CustomizedItemKey(I, ".ShowCaption"), B->GetShowCaption() ? 1 : 0);
      Put(CustomizedItemKey(I, ".Caption"), B->GetCaption());
      Put(CustomizedItemKey(I, ".Hint"), B->GetHint());
    } else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C)) {
      PutInt(CustomizedItemKey(I, ".ImageIndex"), G->GetImageIndex());
      PutInt(CustomizedItemKey(I, ".Visible"), G->GetVisible() ? 1 : 0);
      PutInt(CustomizedItemKey(I, ".ShowCaption"), G->GetShowCaption() ? 1 : 0);
      Put(CustomizedItemKey(I, ".Caption"), G->GetCaption());
      Put(CustomizedItemKey(I, ".Hint"), G->GetHint());
    }
  }
  Ini.EndUpdate();
}

// Places the controls of Order at their indexes and takes every other control off the toolbar.
void TToolBarLayoutCustomizer::ApplyOrder(const std::vector<TControl*>& Order, bool GlyphOption, Integer GlyphPos,
                                          bool ButtonsOnly) {
  // The bound covers the glyph loop only; the move gets the whole of Order. The callers then take
  // controls off the end of the line until Order.size() are left, so they rely on the listed ones
  // standing first.
  const size_t Count = std::min(Order.size(), static_cast<size_t>(ToolBar_->GetArrangedCount()));
  if (GlyphOption)
    for (size_t I = 0; I < Count; ++I) {
      // LoadCustomizedLayout sets the position on both button families. RestoreInitialLayout
      // passes ButtonsOnly, so glow buttons keep the layout they have.
      if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(Order[I])) B->SetGlyphPosition(static_cast<TGlyphPosition>(GlyphPos));
      else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(Order[I]); G && !ButtonsOnly) G->SetLayout(LayoutFor(GlyphPos));
    }
  // All moved at once: one at a time, each move would shift the line.
  ToolBar_->MoveArrangedControls(Order);
}

// Large icons need both the value 1 and a list: Large = 1 without LargeImages falls back to
// Images. With no usable list the toolbar keeps the images it has.
void TToolBarLayoutCustomizer::ApplyImages(Integer Large) {
  if (Large == 1 && LargeImages) ToolBar_->SetImages(LargeImages);
  else if (Images) ToolBar_->SetImages(Images);
}

// Each stored entry is matched to a control by name or, for a known class, made anew. The settings
// are then applied, the controls put in order, and the ones not listed taken off.
void TToolBarLayoutCustomizer::LoadCustomizedLayout() {
  if (!Usable()) return;
  std::unique_ptr<TIniFile> Ini;
  try {
    Ini = std::make_unique<TIniFile>(IniFileName);
  } catch (const Exception&) {
    return;  // an unreadable store leaves the toolbar as it is
  }
  const AnsiString S = GetName();
  // The default of -1 tells a missing layout from an empty one. A stored 0 goes on with an empty
  // Order, and every control leaves the toolbar.
  const Integer N = Ini->ReadInteger(S, "ToolBarItemCount", -1);
  if (N < 0) return;  // nothing stored
  // The toolbar is arranged once, for the whole layout, not once per control it places.
  TAlignOnce Once(ToolBar_);
  if (Texts.CaptionEditable) ToolBar_->SetToolBarCaption(Ini->ReadString(S, "ATBCaption", ToolBar_->GetToolBarCaption()));
  // A stored 7 becomes 3 and a stored -2 becomes 0, so the later cast to TGlyphPosition gets a
  // value from 0 to 3. With the option off, ApplyOrder ignores Pos.
  const Integer Pos = Texts.GlyphPositionOption ? std::clamp<Integer>(Ini->ReadInteger(S, "GlyphPosition", 0), 0, 3) : 0;
  const Integer Large = Texts.LargeIconOption && LargeImages ? Ini->ReadInteger(S, "LargeIcon", 0) : 0;
  std::vector<TControl*> Order;
  std::set<TControl*> Seen;
  TControlsByName Controls(ToolBar_);
  // A stored count of 50000 reads the first 1000 entries.
  const Integer Count = std::min(N, MaxItems);
  for (Integer I = 0; I < Count; ++I) {
    const AnsiString Name = Ini->ReadString(S, CustomizedItemKey(I), "");
    const AnsiString Class = UpperCase(Ini->ReadString(S, CustomizedItemKey(I, ".ClassName"), ""));
    // A missing class marks a missing entry, because SaveInitialLayout writes one for every
    // control, "-1" included.
    if (Class.empty()) continue;
    TControl* C = Name.empty() ? nullptr : Controls.Find(Name);
    const bool Known = Class == ClassButton || Class == ClassSeparator || Class == ClassGlow;
    if (!C && Known) {
      // A name that cannot name a component, or names another component, makes no control.
      if (!IsValidIdent(Name) || ToolBar_->FindComponent(Name)) continue;
      // The toolbar owns what is made here, so the controls are freed with it.
      // RestoreInitialLayout also depends on this owner to recognise separators, which get no
      // CustomizerMade mark.
      TComponent* Owner = ToolBar_;
      // CommandID is an index into Commands, so reordering that list changes what stored buttons
      // do. With 3 commands, 0 to 2 are accepted; -1 or 3 leaves the button without a command.
      auto Command = [&](auto* B) {
        const Integer Cmd = Ini->ReadInteger(S, CustomizedItemKey(I, ".CommandID"), -1);
        if (Cmd >= 0 && Cmd < static_cast<Integer>(Commands.size())) {
          B->OnClick = Commands[static_cast<size_t>(Cmd)].OnClick;
          if (Commands[static_cast<size_t>(Cmd)].Action) B->SetAction(Commands[static_cast<size_t>(Cmd)].Action);
          B->SetCommandIndex(Cmd);
        }
      };
      if (Class == ClassButton) {
        auto* B = new TAdvToolBarButton(Owner);
        B->SetName(Name);
        B->SetCustomizerMade(true);
        // Set before SetParent, so the control already lies far to the right when it joins the
        // toolbar. ApplyOrder gives it its real place.
        B->SetLeft(100000);
        B->SetParent(ToolBar_);
        Command(B);
        C = B;
      } else if (Class == ClassSeparator) {
        auto* Sep = new TAdvToolBarSeparator(Owner);
        Sep->SetName(Name);
        Sep->SetLeft(100000);
        Sep->SetParent(ToolBar_);
        C = Sep;
      } else {
        auto* G = new TAdvGlowButton(Owner);
        G->SetName(Name);
        G->CustomizerMade = true;
        // SetImages is given a TImageList here, so a toolbar list of another kind is not passed
        // on.
        if (auto* IL = dynamic_cast<TImageList*>(ToolBar_->GetImages())) G->SetImages(IL);
        G->SetBounds(100000, 0, 23, 22);
        G->SetAutoSize(true);
        G->SetParent(ToolBar_);
        Command(G);
        C = G;
      }
      // A later entry with the same name then finds this control, and Seen drops the repeat.
      Controls.Add(C);
    }
    if (!C || !Seen.insert(C).second) continue;  // listed twice: used once
    // Each setting is read only if its option allows it, with the present value as default, so a
    // missing key changes nothing. Visible takes any number but 0 as true, while ShowCaption wants
    // exactly 1: a stored 2 shows the button but turns its caption off.
    if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(C)) {
      if (ItemOptions.Image) {
        B->SetImageIndex(Ini->ReadInteger(S, CustomizedItemKey(I, ".ImageIndex"), B->GetImageIndex()));
        B->ForceImageIndex = Ini->ReadInteger(S, CustomizedItemKey(I, ".ForceImageIndex"), B->ForceImageIndex ? 1 : 0) != 0;
      }
      if (ItemOptions.Visible) B->SetVisible(Ini->ReadInteger(S, CustomizedItemKey(I, ".Visible"), B->GetVisible() ? 1 : 0) != 0);
      if (ItemOptions.ShowCaption) B->SetShowCaption(Ini->ReadInteger(S, CustomizedItemKey(I, ".ShowCaption"), B->GetShowCaption() ? 1 : 0) == 1);
      if (ItemOptions.Caption) B->SetCaption(Ini->ReadString(S, CustomizedItemKey(I, ".Caption"), B->GetCaption()));
      if (ItemOptions.Hint) B->SetHint(Ini->ReadString(S, CustomizedItemKey(I, ".Hint"), B->GetHint()));
    } else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C)) {
      // Glow buttons that the customizer did not make keep their own image, whatever the store
      // says.
      if (ItemOptions.Image && G->CustomizerMade) G->SetImageIndex(Ini->ReadInteger(S, CustomizedItemKey(I, ".ImageIndex"), G->GetImageIndex()));
      if (ItemOptions.Visible) G->SetVisible(Ini->ReadInteger(S, CustomizedItemKey(I, ".Visible"), G->GetVisible() ? 1 : 0) != 0);
      if (ItemOptions.ShowCaption) G->SetShowCaption(Ini->ReadInteger(S, CustomizedItemKey(I, ".ShowCaption"), G->GetShowCaption() ? 1 : 0) == 1);
      if (ItemOptions.Caption) G->SetCaption(Ini->ReadString(S, CustomizedItemKey(I, ".Caption"), G->GetCaption()));
      if (ItemOptions.Hint) G->SetHint(Ini->ReadString(S, CustomizedItemKey(I, ".Hint"), G->GetHint()));
    }
    // Seen has kept Order free of repeats. The loop below compares its size with the number of
    // arranged controls, so a repeat would leave one control too many on the toolbar.
    Order.push_back(C);
  }
  ApplyOrder(Order, Texts.GlyphPositionOption, Pos, false);
  // What the layout does not hold leaves the toolbar and is kept for a reset.
  std::unordered_set<TControl*> Kept(Removed_.begin(), Removed_.end());
  // Works from the end of the line, where ApplyOrder left the unlisted controls. With 6 arranged
  // and 4 in Order, it takes off index 5, then index 4.
  while (ToolBar_->GetArrangedCount() > static_cast<Integer>(Order.size())) {
    TControl* C = ToolBar_->GetArrangedControl(ToolBar_->GetArrangedCount() - 1);
    C->SetParent(nullptr);
    // Removed_ is not emptied by a load, so a control may already be listed when it leaves again.
    // Kept stops a second entry and a second registration.
    if (Kept.insert(C).second) {
      Removed_.push_back(C);
      C->FreeNotification(this);
    }
  }
  ApplyImages(Large);
}

void TToolBarLayoutCustomizer::RestoreInitialLayout() {
  if (!Usable()) return;
  // Opening and erasing are not caught here, unlike the opening in LoadCustomizedLayout: an
  // exception reaches the caller before the toolbar has been touched.
  TIniFile Ini(IniFileName);
  // The user's layout goes from the store first: a store that refuses leaves the toolbar as the
  // store still has it, not reset until the next start brings the old layout back.
  Ini.EraseSection(GetName());
  const AnsiString S = GetName() + "Org";
  // The initial values come back whatever the options in Texts and ItemOptions say; those limit
  // the customised layout only.
  ToolBar_->SetToolBarCaption(Ini.ReadString(S, "ATBCaption", ToolBar_->GetToolBarCaption()));
  const Integer Pos = std::clamp<Integer>(Ini.ReadInteger(S, "GlyphPosition", 0), 0, 3);
  const Integer Large = Ini.ReadInteger(S, "LargeIcon", 0);
  const Integer N = std::min(Ini.ReadInteger(S, "ToolBarItemCount", 0), MaxItems);
  // A count of 0 also means that no initial layout was saved, so the controls stay as they are. In
  // LoadCustomizedLayout a stored 0 clears the toolbar instead.
  if (N > 0) {
    TAlignOnce Once(ToolBar_);
    // The removed controls go back on the toolbar before the name index is built; otherwise it
    // would not find them and they could not return to their places.
    for (TControl* C : Removed_) {
      C->RemoveFreeNotification(this);
      C->SetParent(ToolBar_);
    }
    Removed_.clear();
    std::vector<TControl*> Order;
    std::set<TControl*> Seen;
    const TControlsByName Controls(ToolBar_);
    for (Integer I = 0; I < N; ++I) {
      const AnsiString Name = Ini.ReadString(S, CustomizedItemKey(I), "");
      if (Ini.ReadString(S, CustomizedItemKey(I, ".ClassName"), "").empty()) continue;
      TControl* C = Name.empty() ? nullptr : Controls.Find(Name);
      // Nothing is created here: an initial control that has since been freed is passed over, and
      // the others close up.
      if (!C || !Seen.insert(C).second) continue;
      if (auto* B = dynamic_cast<TAdvToolBarButton*>(C)) {
        B->SetImageIndex(Ini.ReadInteger(S, CustomizedItemKey(I, ".ImageIndex"), B->GetImageIndex()));
        B->SetVisible(Ini.ReadInteger(S, CustomizedItemKey(I, ".Visible"), B->GetVisible() ? 1 : 0) != 0);
        B->SetShowCaption(Ini.ReadInteger(S, CustomizedItemKey(I, ".ShowCaption"), B->GetShowCaption() ? 1 : 0) == 1);
        B->SetCaption(Ini.ReadString(S, CustomizedItemKey(I, ".Caption"), B->GetCaption()));
        B->SetHint(Ini.ReadString(S, CustomizedItemKey(I, ".Hint"), B->GetHint()));
      }
      Order.push_back(C);
    }
    ApplyOrder(Order, true, Pos, true);
    // Only what the customizer made is freed; other controls are kept off the toolbar.
    while (ToolBar_->GetArrangedCount() > static_cast<Integer>(Order.size())) {
      TControl* C = ToolBar_->GetArrangedControl(ToolBar_->GetArrangedCount() - 1);
      auto* B = dynamic_cast<TAdvCustomToolBarButton*>(C);
      auto* G = dynamic_cast<TAdvCustomGlowButton*>(C);
      // Buttons carry a mark of their own. A separator counts as ours when the toolbar owns it,
      // which is how LoadCustomizedLayout makes them.
      const bool Ours = (B && B->GetCustomizerMade()) || (G && G->CustomizerMade) ||
                        (dynamic_cast<TAdvToolBarSeparator*>(C) && C->GetOwner() == ToolBar_);
      if (Ours) {
        // Deleting also takes the control off the toolbar, which is what brings the count down and
        // ends the loop.
        delete C;
      } else {
        C->SetParent(nullptr);
        // No test for repeats is needed: Removed_ was emptied above, and a control that has left
        // the toolbar is not met again.
        Removed_.push_back(C);
        C->FreeNotification(this);
      }
    }
  }
  ApplyImages(Large);
}

TCustomForm* TToolBarLayoutCustomizer::ActiveDialog() { return CustomizerDialog; }

void TToolBarLayoutCustomizer::ShowCustomizer() {
  // While any customizer has its dialog open, a further call does nothing.
  if (!ToolBar_ || CustomizerDialog) return;
  auto* D = new TCustomizerForm(this);
  CustomizerDialog = D;
  // The dialog is ours: freeing us (or our form) inside its modal loop frees it too; then
  // neither it nor we are touched again.
  TComponentWatch Watch(this);
  // Runs on every way out, including a refused position and an exception. It touches only the
  // static pointer and its own members, so it also works after the customizer has been freed, and
  // it deletes the dialog unless that is already gone.
  struct TGuard {
    TCustomizerForm* D;
    TComponentWatch DialogWatch{D};
    ~TGuard() {
      CustomizerDialog = nullptr;
      if (!DialogWatch.Gone()) delete D;
    }
  } Guard{D};
  D->SetCustomizer(this);
  const TCustomizerTexts& T = Texts;
  D->UpButton->SetHint(T.UpHint);
  D->TopButton->SetHint(T.TopHint);
  D->DeleteButton->SetHint(T.DeleteHint);
  D->BtnEdit->SetHint(T.EditHint);
  D->AddButton->SetHint(T.AddHint);
  D->SeparatorButton->SetHint(T.SeparatorHint);
  D->ClearButton->SetHint(T.ClearHint);
  D->BottomButton->SetHint(T.BottomHint);
  D->DownButton->SetHint(T.DownHint);
  D->LblToolbarItems->SetCaption(T.ToolBarItemsLabel);
  D->LblCaption->SetCaption(T.CaptionLabel);
  D->LblGlphPos->SetCaption(T.GlyphPositionLabel);
  D->LblCommands->SetCaption(T.CommandsLabel);
  D->ChkLargeIcon->SetCaption(T.LargeIconCheck);
  D->SetCaption(T.DialogCaption);
  D->ShowCaptionEdit(T.CaptionEditable);
  D->ShowGlyphPosition(T.GlyphPositionOption);
  D->ChkLargeIcon->SetVisible(T.LargeIconOption && LargeImages);
  // Comes before the enabling below, which reads the number of commands in the list and the state
  // the buttons have by then.
  D->FillLists();
  D->CmBxIcon->SetEnabled(T.IconChoiceEnabled);
  // A permission can only take away: a button that is already disabled stays so even when moving
  // is allowed.
  for (TSpeedButton* B : {D->TopButton, D->BottomButton, D->UpButton, D->DownButton})
    B->SetEnabled(B->GetEnabled() && Permissions.Move);
  D->DeleteButton->SetEnabled(D->DeleteButton->GetEnabled() && Permissions.Delete);
  D->ClearButton->SetEnabled(D->ClearButton->GetEnabled() && Permissions.Clear);
  D->AddButton->SetEnabled(Permissions.Add && D->LstBxCommand->GetCount() > 0);
  D->AddGlowButton->SetEnabled(Permissions.Add && D->LstBxCommand->GetCount() > 0);
  D->SeparatorButton->SetEnabled(Permissions.Separator);
  // Dragging within the list is another way of moving an item, so it follows the same permission.
  D->LstBxToolBarItems->SetDragMode(Permissions.Move ? dmAutomatic : dmManual);
  // Below the right end of the toolbar, kept inside the work area of its monitor.
  TWinControl* P = ToolBar_->GetParent();
  // In the parent's coordinates, 12 pixels in from the right end and 1 below. A toolbar at left
  // 10, top 0, 300 wide and 26 high gives (298, 27). Without a parent, the same point is worked
  // out from the toolbar itself.
  const TPoint Anchor{ToolBar_->GetLeft() + ToolBar_->GetWidth() - 12, ToolBar_->GetTop() + ToolBar_->GetHeight() + 1};
  TPoint At = P ? P->ClientToScreen(Anchor) : ToolBar_->ClientToScreen({ToolBar_->GetWidth() - 12, ToolBar_->GetHeight() + 1});
  const TRect WA = GetMonitorWorkArea(At);
  // Moves the dialog up by the overshoot, leaving 2 pixels free. At 900 with a height of 400 and a
  // work area ending at 1040, the overshoot is 262 and the top becomes 638.
  if (At.Y + D->GetHeight() + 2 > WA.Bottom) At.Y -= At.Y + D->GetHeight() + 2 - WA.Bottom;
  if (At.X + D->GetWidth() > WA.Right) {
    // A toolbar on the right edge opens the dialog at its left side.
    if (ToolBar_->GetToolBarPosition() == daRight && P)
      At.X = P->ClientToScreen({ToolBar_->GetLeft() - D->GetWidth(), Anchor.Y}).X;
    else
      At.X = WA.Right - D->GetWidth();
  }
  bool Allow = true;
  // The handler gets the adjusted position and may change it; its values are used without another
  // check against the work area. If it clears Allow, the dialog is freed unshown.
  if (OnPosition) OnPosition(this, At.X, At.Y, Allow);
  if (!Allow) return;
  D->SetBounds(At.X, At.Y, D->GetWidth(), D->GetHeight());
  if (OnBeforeShow) OnBeforeShow(this);
  const int R = D->ShowModal();
  // Must come before any use of a member, since the modal loop may have ended with the customizer
  // or the dialog freed.
  if (Watch.Gone() || Guard.DialogWatch.Gone()) return;
  // The new layout is read from the store, not from the dialog, so it must have been written there
  // by now. A result of 9 brings back the initial layout and does not raise OnApplied.
  if (R == mrOk && D->GetModified()) {
    LoadCustomizedLayout();
    if (OnApplied) OnApplied(this);
  } else if (R == 9) {
    RestoreInitialLayout();
  }
}

// ---- the customize entry ----

TCustomizeOption::TCustomizeOption(TComponent* AOwner) : TOptionSelectorPanel(AOwner), OwnerForm_(AOwner) {}

// SetText does not resize, so this has to follow a change of text. Text 60 wide with a left margin
// of 5 gives 82: the entry is 72 wide and, after the 4 pixels Paint leaves on each side, 64 remain
// for the text.
void TCustomizeOption::SizeToText() {
  SetHeight(25);
  SetWidth(GetCanvas()->TextWidth(Text_) + 2 * LeftMargin_ + 12);
}

void TCustomizeOption::MouseMove(TShiftState Shift, int X, int Y) {
  TOptionSelectorPanel::MouseMove(Shift, X, Y);
  const TRect R = ItemRect();
  const bool In = X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
  // Hot_ and Down_ change together throughout this class, so a hovered entry is painted in the
  // colours for Down_. With the left button held, entering does not light it, so a press begun
  // elsewhere and released here does nothing.
  if (In && !Hot_ && !Shift.Contains(ssLeft)) {
    Hot_ = Down_ = true;
    Invalidate();
  } else if (!In && Hot_) {
    Hot_ = Down_ = false;
    Invalidate();
  }
}

void TCustomizeOption::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TOptionSelectorPanel::MouseDown(Button, Shift, X, Y);
  const TRect R = ItemRect();
  // Covers a press with no move before it, such as a second click after MouseUp has cleared the
  // state.
  if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom && !Down_) {
    Hot_ = Down_ = true;
    Invalidate();
  }
}

void TCustomizeOption::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TOptionSelectorPanel::MouseUp(Button, Shift, X, Y);
  const TRect R = ItemRect();
  // The release counts only inside the entry and while it is lit; dragging out clears Down_ and so
  // cancels the click.
  if (!(X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) || !Down_) return;
  // Cleared and hidden before the dialog opens, because ShowCustomizer does not return until its
  // modal loop ends. It stays the last statement, so no member is used after that loop.
  Hot_ = Down_ = false;
  Invalidate();
  if (auto* W = dynamic_cast<TOptionSelectorWindow*>(OwnerForm_)) W->Hide();
  if (AdvToolBar_ && AdvToolBar_->GetCustomizer()) AdvToolBar_->GetCustomizer()->ShowCustomizer();
}

void TCustomizeOption::WndProc(TMessage& M) {
  TOptionSelectorPanel::WndProc(M);
  // Once the pointer is outside the control MouseMove is no longer called, so a quick exit would
  // leave the entry lit without this.
  if (M.Msg == CM_MOUSELEAVE && (Hot_ || Down_)) {
    Hot_ = Down_ = false;
    Invalidate();
  }
}

void TCustomizeOption::Paint() {
  TOptionSelectorPanel::Paint();
  if (!AdvToolBar_) return;
  TCanvas* C = GetCanvas();
  TColor Col = clNone, ColTo = clNone, Text;
  TCustomAdvMenuStyler* MS = AdvToolBar_->GetStyler()->GetActiveMenuStyler();
  // The menu colours need both a menu and a styler of this type. A null styler fails the cast and
  // takes the button colours instead.
  if (AdvToolBar_->GetMenu() && dynamic_cast<TAdvMenuStyler*>(MS)) {
    TRootItem* R = MS->GetRootItem();
    Text = R->GetSelectedTextColor();
    if (Down_) Col = R->GetSelectedColor(), ColTo = R->GetSelectedColorTo();
    else if (Hot_) Col = R->GetHoverColor(), ColTo = R->GetHoverColorTo(), Text = R->GetHoverTextColor();
  } else {
    TButtonAppearance* A = AdvToolBar_->GetStyler()->GetButtonAppearance();
    Text = A->GetCaptionTextColor();
    if (Down_) Col = A->GetColorDown(), ColTo = A->GetColorDownTo(), Text = A->GetCaptionTextColorDown();
    else if (Hot_) Col = A->GetColorHot(), ColTo = A->GetColorHotTo(), Text = A->GetCaptionTextColorHot();
  }
  const TRect R = ItemRect();
  // clNone means no fill, so an entry that is not lit gets its text alone. Two colours give a
  // gradient with a black frame, one colour a plain filled box.
  if (Col != clNone && ColTo != clNone) {
    PaintGradientBand(C, Col, ColTo, false, R, 40);
    // A clear brush makes Rectangle draw just the frame; a solid one would cover the gradient.
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(clBlack);
    C->Rectangle(R);
    C->GetBrush()->SetStyle(bsSolid);
  } else if (Col != clNone) {
    C->GetBrush()->SetColor(Col);
    C->Rectangle(R);
  }
  // The text is drawn with a clear brush to keep the background behind it, and the solid style is
  // put back afterwards for whatever paints next on this canvas.
  C->GetBrush()->SetStyle(bsClear);
  C->GetFont()->SetColor(Text);
  TRect TR = Rect(R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4);
  DrawText(C, Text_, TR, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  C->GetBrush()->SetStyle(bsSolid);
}
