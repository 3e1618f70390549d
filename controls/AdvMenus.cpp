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

// ---- TAdvMainMenu ----

TAdvMainMenu::TAdvMainMenu(TComponent* AOwner) : TMainMenu(AOwner) {
  SetOwnerDraw(true);
  TagByte_ = 255;
  UpdateCount_ = 0;
  Updating_ = false;
  CreateInternalStyler();
}

TAdvMainMenu::~TAdvMainMenu() {
  // No styler keeps a reference to a freed menu.
  if (MenuStyler_) {
    MenuStyler_->RemoveFreeNotification(this);
    DropStyler(MenuStyler_);
  }
  MenuStyler_ = nullptr;
  if (InternalStyler_) {
    DropStyler(InternalStyler_);
    TCustomAdvMenuStyler* S = InternalStyler_;
    InternalStyler_ = nullptr;
    CurrentStyler_ = nullptr;
    delete S;
  }
  CurrentStyler_ = nullptr;
}

void TAdvMainMenu::DropStyler(TCustomAdvMenuStyler* Styler) { ReleaseStyler(this, Styler); }

void TAdvMainMenu::CreateInternalStyler() {
  MenuStyler_ = nullptr;
  if (InternalStyler_) {
    // A private styler kept alive while loading gives way to the new one.
    TCustomAdvMenuStyler* Old = InternalStyler_;
    InternalStyler_ = nullptr;
    DropStyler(Old);
    delete Old;
  }
  InternalStyler_ = new TAdvMenuStyler(this);
  InternalStyler_->SetName(InternalStylerName);
  InternalStyler_->SetSubComponent(true);
  CurrentStyler_ = InternalStyler_;
}

void TAdvMainMenu::SetMenuStyler(TCustomAdvMenuStyler* Value) {
  if (Value == MenuStyler_) return;
  TCustomAdvMenuStyler* Old = CurrentStyler_;
  if (MenuStyler_ && MenuStyler_ != InternalStyler_) MenuStyler_->RemoveFreeNotification(this);
  if (Old) DropStyler(Old);
  if (Value) {
    if (InternalStyler_ && !InternalStyler_->InState(csLoading)) {
      TCustomAdvMenuStyler* S = InternalStyler_;
      InternalStyler_ = nullptr;
      delete S;
    }
    MenuStyler_ = Value;
    CurrentStyler_ = Value;
    Value->FreeNotification(this);
  } else {
    CreateInternalStyler();
  }
  CurrentStyler_->AttachMenu(this);
  HookStylerFont(this, CurrentStyler_);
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
  if (InternalStyler_ && InternalStyler_ != CurrentStyler_) {
    TCustomAdvMenuStyler* S = InternalStyler_;
    InternalStyler_ = nullptr;
    delete S;
  }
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
  if (AComponent == InternalStyler_) {
    InternalStyler_ = nullptr;
    if (CurrentStyler_ == AComponent) CurrentStyler_ = nullptr;
  }
  if (AComponent == MenuStyler_) {
    MenuStyler_ = nullptr;
    CurrentStyler_ = InternalStyler_;
    if (!InState(csDestroying) && AComponent->GetOwner() != this) CreateInternalStyler();
  }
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

TAdvPopupMenu::TAdvPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
  SetOwnerDraw(true);
  TagByte_ = 255;
  CreateInternalStyler();
}

TAdvPopupMenu::~TAdvPopupMenu() {
  if (MenuStyler_) {
    MenuStyler_->RemoveFreeNotification(this);
    DropStyler(MenuStyler_);
  }
  MenuStyler_ = nullptr;
  if (InternalStyler_) {
    DropStyler(InternalStyler_);
    TCustomAdvMenuStyler* S = InternalStyler_;
    InternalStyler_ = nullptr;
    CurrentStyler_ = nullptr;
    delete S;
  }
  CurrentStyler_ = nullptr;
}

void TAdvPopupMenu::DropStyler(TCustomAdvMenuStyler* Styler) { ReleaseStyler(this, Styler); }

void TAdvPopupMenu::CreateInternalStyler() {
  MenuStyler_ = nullptr;
  if (InternalStyler_) {
    TCustomAdvMenuStyler* Old = InternalStyler_;
    InternalStyler_ = nullptr;
    DropStyler(Old);
    delete Old;
  }
  InternalStyler_ = new TCustomAdvMenuStyler(this);
  InternalStyler_->SetName(InternalStylerName);
  InternalStyler_->SetSubComponent(true);
  CurrentStyler_ = InternalStyler_;
}

void TAdvPopupMenu::SetMenuStyler(TCustomAdvMenuStyler* Value) {
  if (Value == MenuStyler_) return;
  TCustomAdvMenuStyler* Old = CurrentStyler_;
  if (MenuStyler_ && MenuStyler_ != InternalStyler_) MenuStyler_->RemoveFreeNotification(this);
  if (Old) DropStyler(Old);
  if (Value) {
    if (InternalStyler_ && !InternalStyler_->InState(csLoading)) {
      TCustomAdvMenuStyler* S = InternalStyler_;
      InternalStyler_ = nullptr;
      delete S;
    }
    MenuStyler_ = Value;
    CurrentStyler_ = Value;
    Value->FreeNotification(this);
  } else {
    CreateInternalStyler();
  }
  CurrentStyler_->AttachMenu(this);
}

void TAdvPopupMenu::SetDisabledImages(TCustomImageList* V) {
  DisabledImages_ = V;
  if (V) V->FreeNotification(this);
}

void TAdvPopupMenu::Loaded() {
  TPopupMenu::Loaded();
  SetOwnerDraw(true);
  HookMenuItems(this, nullptr);
  if (InternalStyler_ && InternalStyler_ != CurrentStyler_) {
    TCustomAdvMenuStyler* S = InternalStyler_;
    InternalStyler_ = nullptr;
    delete S;
  }
}

void TAdvPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TPopupMenu::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == InternalStyler_) {
    InternalStyler_ = nullptr;
    if (CurrentStyler_ == AComponent) CurrentStyler_ = nullptr;
  }
  if (AComponent == MenuStyler_) {
    MenuStyler_ = nullptr;
    CurrentStyler_ = InternalStyler_;
    if (!InState(csDestroying) && AComponent->GetOwner() != this) CreateInternalStyler();
  }
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
}

void TAdvPopupMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  HookMenuItems(this, Source && Source != GetItems() ? Source : nullptr);
  TPopupMenu::MenuChanged(Sender, Source, Rebuild);
}

void TAdvPopupMenu::Popup(int X, int Y) {
  if (GetItems()->GetCount() == 0) return;
  if (Screen && X >= Screen->GetDesktopWidth()) X = Screen->GetDesktopWidth() - 1;
  TPopupMenu::Popup(X, Y);
}

void TAdvPopupMenu::PopupAtPoint(TPoint Point) { Popup(Point.X, Point.Y); }

Cardinal TAdvPopupMenu::GetVersionNumber() const { return AdvMenuVersion; }
std::string TAdvPopupMenu::GetVersion() const { return VersionNumberToText(GetVersionNumber()); }
