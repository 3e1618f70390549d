// Menu items and menus: the item tree, item state, actions, finding items, shortcuts and their
// text.
#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Menus.h"

// ---- Shortcuts ----

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The key has to fit in the low byte, because ShortCutToKey and ShortCutToText read it back with
  // SC & 0xFF. A larger code gives 0, which IsShortCut takes as "no shortcut".
  if (Key & 0xFF00) return 0;
  TShortCut R = Key;
  if (Shift.Contains(ssShift)) R |= scShift;
  if (Shift.Contains(ssCtrl)) R |= scCtrl;
  if (Shift.Contains(ssAlt)) R |= scAlt;
  return R;
}

void ShortCutToKey(TShortCut SC, Word& Key, TShiftState& Shift) {
  Key = SC & 0xFF;
  Shift = {};
  if (SC & scShift) Shift.Include(ssShift);
  if (SC & scCtrl) Shift.Include(ssCtrl);
  if (SC & scAlt) Shift.Include(ssAlt);
}

namespace {

struct TKeyName {
  Word Key;
  const char* Name;
};
constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Gives the display name of a key without its modifiers. The table is tried first, then the ranges
// whose names can be computed: VK_F1 + 4 gives "F5". An empty result means the key has no name,
// and both callers depend on that to reject it.
std::string KeyText(Word Key) {
  for (const TKeyName& N : KeyNames)
    if (N.Key == Key) return N.Name;
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, static_cast<char>(Key));
  if (Key >= VK_F1 && Key <= VK_F12) return "F" + std::to_string(Key - VK_F1 + 1);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return "Num " + std::to_string(Key - VK_NUMPAD0);
  return std::string();
}

}  // namespace

// Modifiers come out in a fixed order whatever order they were set in, so 'S' with scCtrl and
// scShift reads "Shift+Ctrl+S". A key without a name gives an empty string even when modifiers are
// set.
std::string ShortCutToText(TShortCut SC) {
  std::string Name = KeyText(static_cast<Word>(SC & 0xFF));
  if (Name.empty()) return std::string();
  std::string R;
  if (SC & scShift) R += "Shift+";
  if (SC & scCtrl) R += "Ctrl+";
  if (SC & scAlt) R += "Alt+";
  return R + Name;
}

// The reverse of ShortCutToText, ignoring case and accepting the modifiers in any order. Text
// whose key part is not recognised gives 0, even if valid modifiers came before it.
TShortCut TextToShortCut(const std::string& Text) {
  std::string T = LowerCase(Text);
  TShortCut Mods = 0;
  // Passes repeat until one strips nothing, since a prefix may follow one that the table lists
  // later. "ctrl+shift+f5" loses "ctrl+" in the first pass and "shift+" in the second; the third
  // finds nothing and leaves "f5".
  for (bool Found = true; Found;) {
    Found = false;
    static const std::pair<const char*, TShortCut> Prefixes[] = {{"shift+", scShift}, {"ctrl+", scCtrl}, {"alt+", scAlt}};
    for (const auto& [P, Bit] : Prefixes) {
      size_t N = std::char_traits<char>::length(P);
      // "Ctrl++" would name the plus key, which has no text of its own here.
      if (T.size() > N && T.compare(0, N, P) == 0) {
        Mods |= Bit;
        T.erase(0, N);
        Found = true;
      }
    }
  }
  // Searching through KeyText keeps the two directions in step: a name added there can be parsed
  // here without further change. The lowest matching code wins.
  for (int K = 1; K < 256; ++K) {
    std::string Name = KeyText(static_cast<Word>(K));
    if (!Name.empty() && LowerCase(Name) == T) return static_cast<TShortCut>(Mods | K);
  }
  return 0;
}

// Removes the accelerator marks from a caption: "&Save && Exit" becomes "Save & Exit". A doubled
// ampersand stands for a literal one, and a lone one at the end is dropped.
std::string StripHotkey(const std::string& Caption) {
  std::string R;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        R += '&';
        ++i;
      }
      continue;
    }
    R += Caption[i];
  }
  return R;
}

// Returns the lower-case character after the first single ampersand, or 0 if there is none. In
// "Save && E&xit" the doubled pair is skipped as a whole, so the result is 'x'.
char GetHotkey(const std::string& Caption) {
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // The cast is needed because plain char may be signed, which would make bytes from 128 up
    // negative and let them pass the test below. Such bytes give no hotkey.
    auto C = static_cast<unsigned char>(Caption[i + 1]);
    return C < 128 ? LoCase(static_cast<char>(C)) : 0;
  }
  return 0;
}

// ---- Action link ----

class TMenuActionLink : public TActionLink {
 public:
  // The item owns this link through ActionLink_, so the plain back pointer does not outlive its
  // target. The overrides go through the item's setters, which skip equal values where they
  // compare and report changes to the menu.
  explicit TMenuActionLink(TMenuItem* Client) : TActionLink(Client), Item_(Client) {}
  std::string ClassName() const override { return "TMenuActionLink"; }
  void SetCaption(const std::string& V) override { Item_->SetCaption(V); }
  void SetChecked(bool V) override { Item_->SetChecked(V); }
  void SetEnabled(bool V) override { Item_->SetEnabled(V); }
  void SetGroupIndex(int V) override { Item_->SetGroupIndex(V); }
  void SetHint(const std::string& V) override { Item_->SetHint(V); }
  void SetImageIndex(int V) override { Item_->SetImageIndex(V); }
  void SetVisible(bool V) override { Item_->SetVisible(V); }

 private:
  TMenuItem* Item_;
};

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
  // An item links its images and its action by FreeNotification: clearing a menu of many items
  // owned by a form does not tell each item of every other one.
  SetSiblingNotices(false);
  // One counter serves the items of all menus, so a command number identifies an item without
  // naming its menu. Numbering starts at 1.
  static int NextCommand = 0;
  Command_ = ++NextCommand;
  menu_detail::ItemCreated(this);
}

// The children are freed while this item is still attached to its parent, and it detaches itself
// last. Parent_ is null for a root item or one already taken out.
TMenuItem::~TMenuItem() {
  Destroying();
  menu_detail::ItemDestroyed(this);
  ActionLink_.reset();
  Clear();
  if (Parent_) Parent_->Remove(this);
}

TMenuItem* TMenuItem::GetItems(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EMenuError("Menu index out of range");
  return Items_[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// Attaches an item that has no parent yet; one that sits in another menu must be removed there
// first. A null item is ignored, and an index out of range is clamped, so 99 in a menu of three
// items appends.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->Parent_) throw EMenuError("Menu inserted twice");
  // Putting an item under itself or one of its descendants would close a ring, and the upward walk
  // in GetParentMenu would never end.
  for (TMenuItem* P = this; P; P = P->Parent_)
    if (P == Item) throw EMenuError("Menu inserted twice");
  Index = std::clamp(Index, 0, GetCount());
  Items_.Insert(static_cast<size_t>(Index), Item);
  Item->Parent_ = this;
  MenuChanged(true);
}

// Only detaches the item and does not free it, unlike Clear. The caller has to keep track of it.
void TMenuItem::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) throw EMenuError("Menu index out of range");
  TakeOut(Items_[static_cast<size_t>(Index)]);
}

void TMenuItem::Remove(TMenuItem* Item) {
  // By its place, not its index: items taken out in any order leave holes that asking an index
  // would close each time.
  if (!Items_.Contains(Item)) throw EMenuError("Sub-menu is not in menu");
  TakeOut(Item);
}

// ItemRemoved runs while the item is still linked to its parent. The change is then reported from
// this item, because the removed one no longer has a path to the menu.
void TMenuItem::TakeOut(TMenuItem* Item) {
  menu_detail::ItemRemoved(Item);
  Items_.Remove(Item);
  Item->Parent_ = nullptr;
  MenuChanged(true);
}

// Frees the children, where Delete and Remove merely detach them. Unless the menu is being
// destroyed, each one freed reports its own change.
void TMenuItem::Clear() {
  while (!Items_.Empty()) delete Items_.Back();  // each removes itself
}

int TMenuItem::IndexOf(const TMenuItem* Item) const { return static_cast<int>(Items_.Find(Item)); }

// Looks at direct children only and ignores case and accelerator marks, so "exit" finds "E&xit".
// The first match wins.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  std::string Want = LowerCase(StripHotkey(ACaption));
  for (TMenuItem* I : Items_)
    if (LowerCase(StripHotkey(I->Caption_)) == Want) return I;
  return nullptr;
}

int TMenuItem::GetMenuIndex() const { return Parent_ ? Parent_->IndexOf(this) : -1; }

// Value is the position after the move: in A, B, C, moving A to 2 first leaves B, C and then gives
// B, C, A. The list is edited directly rather than through TakeOut, so the item keeps its parent
// and is not announced as removed.
void TMenuItem::SetMenuIndex(int Value) {
  if (!Parent_) return;
  TMenuItem* P = Parent_;
  int Cur = P->IndexOf(this);
  Value = std::clamp(Value, 0, P->GetCount() - 1);
  if (Value == Cur) return;
  P->Items_.Remove(this);
  P->Items_.Insert(static_cast<size_t>(Value), this);
  MenuChanged(true);
}

// The TMenu constructor sets Menu_ on its root item, so the walk has to reach the top. A tree that
// hangs under no menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* I = this;
  while (I->Parent_) I = I->Parent_;
  return I->Menu_;
}

// The nearest ancestor with its own image list wins, then the menu's list. The search starts at
// the parent because SubMenuImages_ applies to an item's children, not to the item itself.
TCustomImageList* TMenuItem::GetImageList() const {
  for (TMenuItem* P = Parent_; P; P = P->Parent_)
    if (P->SubMenuImages_) return P->SubMenuImages_;
  TMenu* M = GetParentMenu();
  return M ? M->GetImages() : nullptr;
}

// Rebuild is true for changes to structure, text, images or layout, and false for changes of
// checked, enabled, radio or group state. Nothing is reported for an item without a menu or while
// the menu is being destroyed.
void TMenuItem::MenuChanged(bool Rebuild) {
  TMenu* M = GetParentMenu();
  if (M && !M->InState(csDestroying)) M->MenuChanged(M, this, Rebuild);
}

void TMenuItem::SetCaption(const std::string& V) {
  if (V == Caption_) return;
  Caption_ = V;
  MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut V) {
  if (V == ShortCut_) return;
  ShortCut_ = V;
  menu_detail::EnsureEngine();
  MenuChanged(true);
}

// Keeps at most one checked radio item per GroupIndex_ among the children of one parent. Callers
// first store their own new state, since the group is read from this item.
void TMenuItem::TurnSiblingsOff() {
  if (!Parent_) return;
  for (TMenuItem* S : Parent_->Items_)
    if (S != this && S->RadioItem_ && S->GroupIndex_ == GroupIndex_ && S->Checked_) {
      S->Checked_ = false;
      S->MenuChanged(false);
    }
}

void TMenuItem::SetChecked(bool V) {
  if (V == Checked_) return;
  Checked_ = V;
  if (V && RadioItem_) TurnSiblingsOff();
  MenuChanged(false);
}

// An item that becomes a radio item while checked wins over the one already checked in its group.
// SetGroupIndex treats a checked item that changes group the same way.
void TMenuItem::SetRadioItem(bool V) {
  if (V == RadioItem_) return;
  RadioItem_ = V;
  if (V && Checked_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetGroupIndex(int V) {
  if (V == GroupIndex_) return;
  GroupIndex_ = V;
  if (RadioItem_ && Checked_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetDefault(bool V) {
  if (V == Default_) return;
  // One default item per popup.
  if (V && Parent_)
    for (TMenuItem* S : Parent_->Items_) S->Default_ = false;
  // Stored after the loop, which clears this item's flag along with its siblings'.
  Default_ = V;
  MenuChanged(true);
}

void TMenuItem::SetEnabled(bool V) {
  if (V == Enabled_) return;
  Enabled_ = V;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool V) {
  if (V == Visible_) return;
  Visible_ = V;
  MenuChanged(true);
}

void TMenuItem::SetBreak(TMenuBreak V) {
  if (V == Break_) return;
  Break_ = V;
  MenuChanged(true);
}

// Created on first use, so the result is never null. The item keeps ownership.
TBitmap* TMenuItem::GetBitmap() {
  if (!Bitmap_) Bitmap_ = std::make_unique<TBitmap>();
  return Bitmap_.get();
}

// Copies the picture into the item's own bitmap, so the caller keeps V. Null drops the bitmap.
void TMenuItem::SetBitmap(TBitmap* V) {
  if (V) GetBitmap()->Assign(V);
  else Bitmap_.reset();
  MenuChanged(true);
}

void TMenuItem::SetImageIndex(int V) {
  if (V == ImageIndex_) return;
  ImageIndex_ = V;
  MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* V) {
  SubMenuImages_ = V;
  if (V) V->FreeNotification(this);
  MenuChanged(true);
}

TBasicAction* TMenuItem::GetAction() const { return ActionLink_ ? ActionLink_->GetAction() : nullptr; }

// Null only drops the link; the values already taken from the action stay in the item.
void TMenuItem::SetAction(TBasicAction* V) {
  if (!V) {
    ActionLink_.reset();
    return;
  }
  if (!ActionLink_) ActionLink_ = std::make_unique<TMenuActionLink>(this);
  ActionLink_->SetAction(V);
  ActionLink_->OnChange = [this](TObject* S) { ActionChange(S, false); };
  // The first copy is made directly. During loading, values the item already holds take
  // precedence; later changes arrive through OnChange with false and overwrite them.
  ActionChange(V, InState(csLoading));
  V->FreeNotification(this);
}

// With CheckDefaults, a property is taken from the action only if the item still has its default.
// A caption "Open" stays, and so does Enabled_ when false, but an ImageIndex_ of -1 is replaced.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  if (!CheckDefaults || Caption_.empty()) SetCaption(A->GetCaption());
  if (!CheckDefaults || !Checked_) SetChecked(A->GetChecked());
  if (!CheckDefaults || Enabled_) SetEnabled(A->GetEnabled());
  if (!CheckDefaults || HelpContext_ == 0) SetHelpContext(A->GetHelpContext());
  if (!CheckDefaults || Hint_.empty()) SetHint(A->GetHint());
  if (!CheckDefaults || ImageIndex_ == -1) SetImageIndex(A->GetImageIndex());
  if (!CheckDefaults || ShortCut_ == 0) SetShortCut(static_cast<TShortCut>(A->GetShortCut()));
  if (!CheckDefaults || Visible_) SetVisible(A->GetVisible());
}

// Clears the pointers to an image list or action that is being freed. The FreeNotification calls
// in SetSubMenuImages and SetAction ask for this notice.
void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == SubMenuImages_) SubMenuImages_ = nullptr;
  if (ActionLink_ && AComponent == ActionLink_->GetAction()) ActionLink_.reset();
}

void TMenuItem::Click() {
  if (!Enabled_) return;
  // When the linked action does its own auto-check, the toggle is left to it; otherwise one click
  // could flip the state twice.
  if (AutoCheck_ && !(ActionLink_ && dynamic_cast<TCustomAction*>(ActionLink_->GetAction()) &&
                      static_cast<TCustomAction*>(ActionLink_->GetAction())->GetAutoCheck()))
    SetChecked(!Checked_);
  // An OnClick handler takes the place of the action's Execute; the two do not both run.
  if (OnClick) OnClick(this);
  else if (ActionLink_) ActionLink_->Execute(this);
}

void TMenuItem::InitiateAction() {
  if (ActionLink_) ActionLink_->Update();
}

bool TMenuItem::IsOwnerDraw() const {
  if (OnMeasureItem || OnAdvancedDrawItem || OnDrawItem) return true;
  TMenu* M = GetParentMenu();
  return M && M->GetOwnerDraw();
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, ACanvas, Width, Height);
}

// The more detailed handler has priority, and OnDrawItem learns only whether the item is selected.
// With neither set, the default drawing is used.
void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel) {
  if (OnAdvancedDrawItem) OnAdvancedDrawItem(this, ACanvas, ARect, State);
  else if (OnDrawItem) OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
  else menu_detail::DrawItemDefault(this, ACanvas, ARect, State, TopLevel);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  Items_ = new TMenuItem(this);
  Items_->Menu_ = this;
  menu_detail::EnsureEngine();
}

TMenu::~TMenu() {
  // Comes before the items are freed, so that their removal does not reach OnChange one item at a
  // time.
  Destroying();
  menu_detail::MenuDestroyed(this);
  // The root item goes with the menu (it is owned by it); its children are freed with it.
  delete Items_;
  Items_ = nullptr;
}

void TMenu::SetImages(TCustomImageList* V) {
  Images_ = V;
  if (V) V->FreeNotification(this);
  UpdateItems();
}

void TMenu::SetOwnerDraw(bool V) {
  if (V == OwnerDraw_) return;
  OwnerDraw_ = V;
  UpdateItems();
}

void TMenu::SetBiDiMode(TBiDiMode V) {
  if (V == BiDiMode_) return;
  BiDiMode_ = V;
  UpdateItems();
}

// Depth first, with each item tested before its children, so the first match in menu order wins.
// The root itself is not tested.
static TMenuItem* FindIn(TMenuItem* Root, intptr_t Value, TFindItemKind Kind) {
  for (int i = 0; i < Root->GetCount(); ++i) {
    TMenuItem* I = Root->GetItems(i);
    bool Hit = false;
    switch (Kind) {
      case fkCommand: Hit = I->GetCommand() == Value; break;
      case fkHandle: Hit = reinterpret_cast<intptr_t>(I->GetHandle()) == Value; break;
      // Items without a shortcut hold 0, so a search for 0 must not match them.
      case fkShortCut: Hit = Value != 0 && I->GetShortCut() == Value; break;
    }
    if (Hit) return I;
    if (TMenuItem* Sub = FindIn(I, Value, Kind)) return Sub;
  }
  return nullptr;
}

TMenuItem* TMenu::FindItem(intptr_t Value, TFindItemKind Kind) const {
  if (Kind == fkHandle && reinterpret_cast<intptr_t>(Items_->GetHandle()) == Value) return Items_;
  return FindIn(Items_, Value, Kind);
}

// Returns true if the key was used. Only the first item with this shortcut counts: if it or a
// parent is disabled or hidden, the key is refused and no other item is tried.
bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
  TShortCut SC = ShortCut(Key, Shift);
  if (!SC) return false;
  TMenuItem* Item = FindItem(SC, fkShortCut);
  if (!Item) return false;
  // The item and every parent must be usable; parents first get their chance to update.
  std::vector<TMenuItem*> Chain;
  for (TMenuItem* I = Item; I && I != Items_; I = I->GetParent()) Chain.push_back(I);
  // The chain was built from the item upwards and is walked backwards, outermost first. For Save
  // under File it holds Save, File and is checked as File, Save. State is read after
  // InitiateAction, which may have just changed it.
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    (*It)->InitiateAction();
    if (!(*It)->GetEnabled() || !(*It)->GetVisible()) return false;
  }
  menu_detail::PostItemClick(Item);
  return true;
}

// True means the command belongs to this menu, even if Click ignored it because the item is
// disabled.
bool TMenu::DispatchCommand(int ACommand) {
  TMenuItem* Item = FindItem(ACommand, fkCommand);
  if (!Item) return false;
  Item->Click();
  return true;
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  if (OnChange) OnChange(Sender, Source, Rebuild);
  menu_detail::MenuChanged(this);
}

// Refreshes the menu without calling OnChange, unlike MenuChanged.
void TMenu::UpdateItems() { menu_detail::MenuChanged(this); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == Images_) Images_ = nullptr;
}

void TMenu::Loaded() {
  TComponent::Loaded();
  UpdateItems();
}

// ---- TMainMenu ----

TCustomForm* TMainMenu::GetForm() const {
  // A form that currently uses this menu comes before the owner, since the menu may be shown by a
  // form that does not own it. The owner is a fallback and gives null if it is not a form.
  if (Screen)
    for (int i = 0; i < Screen->GetFormCount(); ++i)
      if (Screen->GetForms(i)->GetMenu() == this) return Screen->GetForms(i);
  return dynamic_cast<TCustomForm*>(Owner_);
}

// A handle set explicitly wins. The form is checked again because GetForm may have returned an
// owner that does not show this menu, and HandleAllocated avoids asking for a window that does not
// exist yet.
HWND TMainMenu::GetWindowHandle() const {
  if (WindowHandle_) return WindowHandle_;
  TCustomForm* F = GetForm();
  return F && F->GetMenu() == this && F->HandleAllocated() ? F->GetHandle() : nullptr;
}

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) { TMenu::MenuChanged(Sender, Source, Rebuild); }

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

// Stores the position before OnPopup runs, so the handler can already read it. OnClose follows
// once tracking has returned, if the menu still exists.
void TPopupMenu::Popup(int X, int Y) {
  PopupPoint_ = Point(X, Y);
  // OnPopup, an item's click or a message the menu's loop hands out may free the menu (with
  // its form): then nothing of it is touched again.
  TComponentWatch Watch(this);
  DoPopup(this);
  if (Watch.Gone()) return;
  // Taken and cleared after OnPopup, so a rectangle set in that handler still counts, but for this
  // popup only.
  const TRect Exclude = PopupExclude_;
  PopupExclude_ = TRect{};
  menu_detail::TrackPopupMenu(this, X, Y, Exclude);
  if (Watch.Gone()) return;
  if (OnClose) OnClose(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == PopupComponent_) PopupComponent_ = nullptr;
}
