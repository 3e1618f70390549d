// The styled main and popup menus: styler ownership (an assigned styler or a private one),
// hooking items to the measure and draw handlers, the main menu's update counter and the popup
// menu's placement. There is no MDI on this platform: no client window to subclass, so the
// window-list handling has nothing to do; the system's menu animation is left alone.
#include "controls/AdvMenus.h"

#include "platform/framework/Forms.h"

namespace {

constexpr Cardinal AdvMenuVersion = MakeVersionNumber(2, 5, 0, 1);
constexpr const char* InternalStylerName = "InternalMenuStyler";

// One pair of handlers per menu class; they find the styler through the item's menu, so they
// hold no reference of their own.
template <class TMenuClass>
struct TStyledMeasureHandler {
  void operator()(TObject* Sender, TCanvas* Canvas, int& Width, int& Height) const {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (!Item || !GetMenuHost(Item)) return;
    MenuItemMeasure(Item, Canvas, Width, Height, IsSideBarShown(Item));
    Width += MenuCheckMarkExtra;
  }
};

template <class TMenuClass>
struct TStyledDrawHandler {
  void operator()(TObject* Sender, TCanvas* Canvas, TRect R, TOwnerDrawState State) const {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (!Item) return;
    MenuItemDraw(Item, Canvas, R, State, IsSideBarShown(Item));
  }
};

bool IsStyledMeasure(const TMenuMeasureItemEvent& E) {
  return E.target<TStyledMeasureHandler<TAdvMainMenu>>() || E.target<TStyledMeasureHandler<TAdvPopupMenu>>();
}
bool IsStyledDraw(const TAdvancedMenuDrawItemEvent& E) {
  return E.target<TStyledDrawHandler<TAdvMainMenu>>() || E.target<TStyledDrawHandler<TAdvPopupMenu>>();
}

template <class TMenuClass>
void HookOne(TMenuItem* Item) {
  if (Item->OnAdvancedDrawItem.target<TStyledDrawHandler<TMenuClass>>()) return;
  if (!Item->OnMeasureItem || IsStyledMeasure(Item->OnMeasureItem))
    Item->OnMeasureItem = TStyledMeasureHandler<TMenuClass>{};
  if ((!Item->OnAdvancedDrawItem || IsStyledDraw(Item->OnAdvancedDrawItem)) && !Item->OnDrawItem)
    Item->OnAdvancedDrawItem = TStyledDrawHandler<TMenuClass>{};
}

template <class TMenuClass>
void HookTree(TMenuItem* Item, bool Self) {
  if (Self) HookOne<TMenuClass>(Item);
  for (int i = 0; i < Item->GetCount(); ++i) HookTree<TMenuClass>(Item->GetItems(i), true);
}

// The main menu's handler of its styler's font changes; one menu at a time holds it.
struct TStylerFontHook {
  TAdvMainMenu* Menu;
  void operator()(TObject*) const { RefreshMenuHost(Menu, false); }
};

void HookStylerFont(TAdvMainMenu* Menu, TCustomAdvMenuStyler* Styler) {
  if (Styler) Styler->GetFont()->OnChange = TStylerFontHook{Menu};
}

// Takes a menu's traces off a styler it no longer uses (or that outlives it).
void ReleaseStyler(TMenu* Menu, TCustomAdvMenuStyler* Styler) {
  if (!Styler) return;
  auto* Hook = Styler->GetFont()->OnChange.target<TStylerFontHook>();
  if (Hook && Hook->Menu == Menu) Styler->GetFont()->OnChange = nullptr;
  if (Styler->GetAttachedMenu() == Menu) Styler->AttachMenu(nullptr);
}

}  // namespace

// ---- Module routines ----

IMenuStylerHost* GetMenuHost(TMenu* Menu) {
  if (auto* M = dynamic_cast<TAdvMainMenu*>(Menu)) return M;
  if (auto* P = dynamic_cast<TAdvPopupMenu*>(Menu)) return P;
  return nullptr;
}

IMenuStylerHost* GetMenuHost(TMenuItem* Item) {
  if (!Item) return nullptr;
  if (TMenu* M = Item->GetParentMenu()) return GetMenuHost(M);
  return GetMenuHost(dynamic_cast<TMenu*>(Item->GetOwner()));
}

void RefreshMenuHost(IMenuStylerHost* Host, bool Remeasure) {
  if (!Host || !Host->GetMenu()) return;
  if (Remeasure) Host->UpdateItems();
  // A main menu would now take over its form's MDI client; there is none on this platform.
}

void HookMenuItems(TMenu* Menu, TMenuItem* Item) {
  if (!Menu || Menu->InState(csLoading)) return;
  // A changed item brings its sub-items along: items added to it report the parent as source.
  TMenuItem* Root = Item ? Item : Menu->GetItems();
  bool Self = Item != nullptr;
  if (dynamic_cast<TAdvMainMenu*>(Menu)) HookTree<TAdvMainMenu>(Root, Self);
  else if (dynamic_cast<TAdvPopupMenu*>(Menu)) HookTree<TAdvPopupMenu>(Root, Self);
}

TCustomImageList* GetDisabledImageList(TMenuItem* Item) {
  if (!Item) return nullptr;
  TMenu* M = Item->GetParentMenu();
  if (auto* Main = dynamic_cast<TAdvMainMenu*>(M)) return Main->GetDisabledImages();
  if (auto* Pop = dynamic_cast<TAdvPopupMenu*>(M)) return Pop->GetDisabledImages();
  return nullptr;
}

// ---- TMenuStylerSlot ----

void TMenuStylerSlot::CreateInternal() {
  MenuStyler_ = nullptr;
  if (Internal_) {
    TCustomAdvMenuStyler* Old = Internal_;
    Internal_ = nullptr;
    ReleaseStyler(Menu_, Old);
    delete Old;
  }
  Internal_ = Make_(Menu_);
  Internal_->SetName(InternalStylerName);
  Internal_->SetSubComponent(true);
  Current_ = Internal_;
}

bool TMenuStylerSlot::Set(TCustomAdvMenuStyler* Value) {
  if (Value == MenuStyler_) return false;
  TCustomAdvMenuStyler* Old = Current_;
  if (MenuStyler_ && MenuStyler_ != Internal_) MenuStyler_->RemoveFreeNotification(Menu_);
  if (Old) ReleaseStyler(Menu_, Old);
  if (Value) {
    if (Internal_ && !Internal_->InState(csLoading)) {
      TCustomAdvMenuStyler* S = Internal_;
      Internal_ = nullptr;
      delete S;
    }
    MenuStyler_ = Value;
    Current_ = Value;
    Value->FreeNotification(Menu_);
  } else {
    CreateInternal();
  }
  Current_->AttachMenu(Menu_);
  return true;
}

void TMenuStylerSlot::EndLoading() {
  if (Internal_ && Internal_ != Current_) {
    TCustomAdvMenuStyler* S = Internal_;
    Internal_ = nullptr;
    delete S;
  }
}

void TMenuStylerSlot::Notification(TComponent* AComponent) {
  if (AComponent == Internal_) {
    Internal_ = nullptr;
    if (Current_ == AComponent) Current_ = nullptr;
  }
  if (AComponent == MenuStyler_) {
    MenuStyler_ = nullptr;
    Current_ = Internal_;
    if (!Menu_->InState(csDestroying) && AComponent->GetOwner() != Menu_) CreateInternal();
  }
}

void TMenuStylerSlot::Release() {
  // No styler keeps a reference to a freed menu.
  if (MenuStyler_) {
    MenuStyler_->RemoveFreeNotification(Menu_);
    ReleaseStyler(Menu_, MenuStyler_);
  }
  MenuStyler_ = nullptr;
  if (Internal_) {
    ReleaseStyler(Menu_, Internal_);
    TCustomAdvMenuStyler* S = Internal_;
    Internal_ = nullptr;
    Current_ = nullptr;
    delete S;
  }
  Current_ = nullptr;
}

// ---- TAdvMainMenu ----

TAdvMainMenu::TAdvMainMenu(TComponent* AOwner)
    : TMainMenu(AOwner), Stylers_(this, [](TComponent* Owner) -> TCustomAdvMenuStyler* { return new TAdvMenuStyler(Owner); }) {
  SetOwnerDraw(true);
  TagByte_ = 255;
  UpdateCount_ = 0;
  Updating_ = false;
  Stylers_.CreateInternal();
}

TAdvMainMenu::~TAdvMainMenu() { Stylers_.Release(); }


void TAdvMainMenu::SetMenuStyler(TCustomAdvMenuStyler* Value) {
  if (Stylers_.Set(Value)) HookStylerFont(this, Stylers_.GetCurrent());
}

void TAdvMainMenu::SetDisabledImages(TCustomImageList* V) {
  DisabledImages_ = V;
  // Told when the list goes, wherever it is owned.
  if (V) V->FreeNotification(this);
}

void TAdvMainMenu::Loaded() {
  TMainMenu::Loaded();
  SetOwnerDraw(true);
  HookMenuItems(this, nullptr);
  Stylers_.EndLoading();
  if (GetItems()->GetCount() > 0) {
    // Rebuilds the bar with the hooked items.
    TMenuItem* First = GetItems()->GetItems(0);
    bool Visible = First->GetVisible();
    First->SetVisible(false);
    First->SetVisible(true);
    if (!Visible) First->SetVisible(false);
    RefreshMenuHost(this, false);
  }
}

void TAdvMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMainMenu::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  Stylers_.Notification(AComponent);
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
}

void TAdvMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  (void)Rebuild;
  if (Updating_) HookMenuItems(this, Source && Source != GetItems() ? Source : nullptr);
  else RefreshMenuHost(this, false);
  TMainMenu::MenuChanged(Sender, Source, true);
}

void TAdvMainMenu::BeginUpdate() {
  Updating_ = true;
  ++UpdateCount_;
}

void TAdvMainMenu::EndUpdate() {
  if (UpdateCount_ > 0) --UpdateCount_;
  if (UpdateCount_ == 0) {
    HookMenuItems(this, nullptr);
    if (HWND W = GetWindowHandle()) DrawMenuBar(W);
    Updating_ = false;
  }
}

Cardinal TAdvMainMenu::GetVersionNumber() const { return AdvMenuVersion; }
std::string TAdvMainMenu::GetVersion() const { return VersionNumberToText(GetVersionNumber()); }

// ---- TAdvPopupMenu ----

TAdvPopupMenu::TAdvPopupMenu(TComponent* AOwner)
    : TPopupMenu(AOwner),
      Stylers_(this, [](TComponent* Owner) -> TCustomAdvMenuStyler* { return new TCustomAdvMenuStyler(Owner); }) {
  SetOwnerDraw(true);
  TagByte_ = 255;
  Stylers_.CreateInternal();
}

TAdvPopupMenu::~TAdvPopupMenu() { Stylers_.Release(); }


void TAdvPopupMenu::SetMenuStyler(TCustomAdvMenuStyler* Value) { Stylers_.Set(Value); }

void TAdvPopupMenu::SetDisabledImages(TCustomImageList* V) {
  DisabledImages_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvPopupMenu::Loaded() {
  TPopupMenu::Loaded();
  SetOwnerDraw(true);
  HookMenuItems(this, nullptr);
  Stylers_.EndLoading();
}

void TAdvPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TPopupMenu::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  Stylers_.Notification(AComponent);
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
}

void TAdvPopupMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  HookMenuItems(this, Source && Source != GetItems() ? Source : nullptr);
  TPopupMenu::MenuChanged(Sender, Source, Rebuild);
}

void TAdvPopupMenu::Popup(int X, int Y) {
  if (GetItems()->GetCount() == 0) return;
  // Inside the desktop, which may begin left of 0 (a monitor left of the primary one).
  if (Screen) {
    const TRect D = Screen->GetDesktopRect();
    if (X >= D.Right) X = D.Right - 1;
  }
  TPopupMenu::Popup(X, Y);
}

void TAdvPopupMenu::PopupAtPoint(TPoint Point) { Popup(Point.X, Point.Y); }

Cardinal TAdvPopupMenu::GetVersionNumber() const { return AdvMenuVersion; }
std::string TAdvPopupMenu::GetVersion() const { return VersionNumberToText(GetVersionNumber()); }
