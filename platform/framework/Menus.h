// Menus: menu items, the main menu (a bar drawn in the form's non-client area) and popup menus,
// shortcuts, and the menu engine that shows drop-downs, cascades and context menus as our own
// popup windows and hands owner-drawn items their measure and draw calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PlacedList.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"  // TOwnerDrawState
#include "platform/graphics/ImgList.h"

class TMenu;
class TMenuItem;
class TMainMenu;
class TPopupMenu;
class TBasicAction;
class TMenuActionLink;

// ---- Shortcuts: a virtual key in the low byte plus modifier bits ----
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+N", "Ctrl+Alt+S", "Shift+F5", "Del" ...; empty for 0 or an unknown key.
std::string ShortCutToText(TShortCut ShortCut);
// The other way round (case-insensitive); 0 when the text names no key.
TShortCut TextToShortCut(const std::string& Text);

// Caption helpers: "&" marks the mnemonic, "&&" is a literal ampersand.
std::string StripHotkey(const std::string& Caption);
// The mnemonic character (lower case) or 0.
char GetHotkey(const std::string& Caption);
constexpr const char* cLineCaption = "-";

class EMenuError : public Exception {
 public:
  using Exception::Exception;
};

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TPopupAlignment { paLeft, paRight, paCenter };
enum TMenuAutoFlag { maAutomatic, maManual, maParent };
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum TTrackButton { tbRightButton, tbLeftButton };

using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuChangeEvent = std::function<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

class TMenuItem : public TComponent {
  friend class TMenu;

 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  std::string ClassName() const override { return "TMenuItem"; }

  // Children.
  int GetCount() const { return static_cast<int>(Items_.Size()); }
  TMenuItem* GetItems(int Index) const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the child out without freeing it.
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  // Frees every child.
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Find(const std::string& ACaption) const;  // by caption without "&"
  TMenuItem* GetParent() const { return Parent_; }
  int GetMenuIndex() const;
  void SetMenuIndex(int Value);
  // The menu whose tree holds this item (nil for a loose item).
  TMenu* GetParentMenu() const;
  // The images for this item: the parent's SubMenuImages, else the menu's Images.
  TCustomImageList* GetImageList() const;
  bool IsLine() const { return Caption_ == cLineCaption; }
  // A unique number of this item (the command of WM_COMMAND).
  int GetCommand() const { return Command_; }
  // The item's menu handle stands for the item itself.
  void* GetHandle() const { return const_cast<TMenuItem*>(this); }

  const std::string& GetCaption() const { return Caption_; }
  void SetCaption(const std::string& V);
  TShortCut GetShortCut() const { return ShortCut_; }
  void SetShortCut(TShortCut V);
  bool GetChecked() const { return Checked_; }
  // Checking a RadioItem unchecks the radio items of its group among the siblings.
  void SetChecked(bool V);
  bool GetRadioItem() const { return RadioItem_; }
  void SetRadioItem(bool V);
  int GetGroupIndex() const { return GroupIndex_; }
  void SetGroupIndex(int V);
  bool GetDefault() const { return Default_; }
  void SetDefault(bool V);
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool V);
  bool GetVisible() const { return Visible_; }
  void SetVisible(bool V);
  TMenuBreak GetBreak() const { return Break_; }
  void SetBreak(TMenuBreak V);
  TBitmap* GetBitmap();
  bool HasBitmap() const { return Bitmap_ && !Bitmap_->GetEmpty(); }
  void SetBitmap(TBitmap* V);
  int GetImageIndex() const { return ImageIndex_; }
  void SetImageIndex(int V);
  TCustomImageList* GetSubMenuImages() const { return SubMenuImages_; }
  void SetSubMenuImages(TCustomImageList* V);
  const std::string& GetHint() const { return Hint_; }
  void SetHint(const std::string& V) { Hint_ = V; }
  int GetHelpContext() const { return HelpContext_; }
  void SetHelpContext(int V) { HelpContext_ = V; }
  bool GetAutoCheck() const { return AutoCheck_; }
  void SetAutoCheck(bool V) { AutoCheck_ = V; }
  TMenuAutoFlag GetAutoLineReduction() const { return AutoLineReduction_; }
  void SetAutoLineReduction(TMenuAutoFlag V) { AutoLineReduction_ = V; }
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* V);

  // Runs OnClick (or the action); AutoCheck toggles Checked first.
  virtual void Click();
  // Lets the action update this item's state.
  virtual void InitiateAction();
  // Measure and draw calls of the engine: the handlers when set, else the engine's own look.
  virtual void MeasureItem(TCanvas* ACanvas, int& Width, int& Height);
  virtual void AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
  // Whether the menu's engine asks this item to measure and draw itself.
  bool IsOwnerDraw() const;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ActionChange(TObject* Sender, bool CheckDefaults);

  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  TMenuDrawItemEvent OnDrawItem;

 protected:
  // Tells the menu that this item (or, with Rebuild, the structure) changed.
  void MenuChanged(bool Rebuild);

 private:
  void SetParentItem(TMenuItem* P) { Parent_ = P; }
  void TurnSiblingsOff();
  // Takes a child out of Items_, telling the menu.
  void TakeOut(TMenuItem* Item);

  struct TItemSlot {
    static size_t& Of(TMenuItem* I) { return I->Slot_; }
  };
  // The children; each keeps its place in its parent's list (Slot_).
  TPlacedList<TMenuItem, TItemSlot> Items_;
  size_t Slot_ = 0;
  TMenuItem* Parent_ = nullptr;
  TMenu* Menu_ = nullptr;  // set on the root item of a menu
  std::string Caption_;
  std::string Hint_;
  TShortCut ShortCut_ = 0;
  bool Checked_ = false;
  bool RadioItem_ = false;
  int GroupIndex_ = 0;
  bool Default_ = false;
  bool Enabled_ = true;
  bool Visible_ = true;
  TMenuBreak Break_ = mbNone;
  std::unique_ptr<TBitmap> Bitmap_;
  int ImageIndex_ = -1;
  TCustomImageList* SubMenuImages_ = nullptr;
  int HelpContext_ = 0;
  bool AutoCheck_ = false;
  TMenuAutoFlag AutoLineReduction_ = maParent;
  int Command_ = 0;
  std::unique_ptr<TMenuActionLink> ActionLink_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  std::string ClassName() const override { return "TMenu"; }

  TMenuItem* GetItems() const { return Items_; }
  TCustomImageList* GetImages() const { return Images_; }
  void SetImages(TCustomImageList* V);
  bool GetOwnerDraw() const { return OwnerDraw_; }
  void SetOwnerDraw(bool V);
  TBiDiMode GetBiDiMode() const { return BiDiMode_; }
  void SetBiDiMode(TBiDiMode V);
  bool IsRightToLeft() const { return BiDiMode_ != bdLeftToRight; }
  // The window that shows this menu (the form of a main menu), or nil.
  virtual HWND GetWindowHandle() const { return WindowHandle_; }
  void SetWindowHandle(HWND V) { WindowHandle_ = V; }

  // Depth first over the whole tree.
  TMenuItem* FindItem(intptr_t Value, TFindItemKind Kind) const;
  // Runs the enabled, visible item with this shortcut (after letting actions update); true when
  // one ran.
  bool IsShortCut(Word Key, TShiftState Shift);
  bool DispatchCommand(int ACommand);
  // The framework's notification of a change; Rebuild means the item structure changed.
  virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
  // Rebuilds what the engine shows (items are measured again).
  void UpdateItems();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  TMenuChangeEvent OnChange;

 protected:
  TMenuItem* Items_;
  TCustomImageList* Images_ = nullptr;
  bool OwnerDraw_ = false;
  TBiDiMode BiDiMode_ = bdLeftToRight;
  HWND WindowHandle_ = nullptr;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  std::string ClassName() const override { return "TMainMenu"; }
  bool GetAutoMerge() const { return AutoMerge_; }
  void SetAutoMerge(bool V) { AutoMerge_ = V; }
  HWND GetWindowHandle() const override;
  // The form whose menu this is (the owner, or any form that shows it).
  TCustomForm* GetForm() const;
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

 private:
  bool AutoMerge_ = false;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  std::string ClassName() const override { return "TPopupMenu"; }
  // Shows the menu with its top-left corner at the screen point (kept on the work area) and
  // returns when it closed; the chosen item's OnClick has run by then.
  virtual void Popup(int X, int Y);
  TPopupAlignment GetAlignment() const { return Alignment_; }
  void SetAlignment(TPopupAlignment V) { Alignment_ = V; }
  bool GetAutoPopup() const { return AutoPopup_; }
  void SetAutoPopup(bool V) { AutoPopup_ = V; }
  TComponent* GetPopupComponent() const { return PopupComponent_; }
  void SetPopupComponent(TComponent* V) {
    PopupComponent_ = V;
    if (V) V->FreeNotification(this);
  }
  TPoint GetPopupPoint() const { return PopupPoint_; }
  // The next Popup keeps the menu clear of this rectangle (screen coordinates), as a native menu
  // keeps clear of its exclusion rectangle: the button it drops from, so that the menu never
  // covers it, wherever the screen's edges move the menu.
  void SetPopupExclude(const TRect& Screen) { PopupExclude_ = Screen; }
  TTrackButton GetTrackButton() const { return TrackButton_; }
  void SetTrackButton(TTrackButton V) { TrackButton_ = V; }
  int GetHelpContext() const { return HelpContext_; }
  void SetHelpContext(int V) { HelpContext_ = V; }
  bool GetMenuAnimation() const { return false; }
  void SetMenuAnimation(bool) {}
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;
  // The menu closed with an item chosen; the item's OnClick runs next.
  TNotifyEvent OnItemChosen;

 protected:
  virtual void DoPopup(TObject* Sender);

 private:
  TPopupAlignment Alignment_ = paLeft;
  bool AutoPopup_ = true;
  TComponent* PopupComponent_ = nullptr;
  TPoint PopupPoint_{-1, -1};
  TRect PopupExclude_;
  TTrackButton TrackButton_ = tbRightButton;
  int HelpContext_ = 0;
};

// ---- The menu engine ----
// Geometry: a popup window has a frame of MenuPopupFrame pixels (its non-client area) around the
// items; its items are laid out in client coordinates from 0,0. Menu-bar items are drawn on the
// form's whole-window canvas, with their rectangles in window coordinates.
constexpr int MenuPopupFrame = 3;

// The menu-bar button size of the non-client metrics (iMenuWidth, iMenuHeight).
struct TMenuMetrics {
  int iMenuWidth = 19;
  int iMenuHeight = 19;
};
TMenuMetrics GetMenuMetrics();
// The system menu-animation setting: kept, never used (popups always appear at once).
bool GetMenuAnimation();
void SetMenuAnimation(bool Value);

// True while a menu is open or the bar is selected from the keyboard.
bool MenuIsActive();
// The open popup windows, first list first (level 1).
int GetMenuPopupCount();
HWND GetMenuPopupWindow(int Level);
// The item whose children a popup window shows, and its level (1 for the first list; 0 when
// the window is no popup of the engine).
TMenuItem* GetMenuPopupItem(HWND Popup);
int GetMenuPopupLevel(HWND Popup);
// The highlighted item of a level (0 = the menu bar), or nil.
TMenuItem* GetMenuSelectedItem(int Level);
// Rectangle (screen coordinates) of the Index-th visible child of Parent as shown by Wnd: a
// popup window of the engine, or a form whose menu bar shows Parent's children.
bool GetMenuItemRect(HWND Wnd, TMenuItem* Parent, int Index, TRect* R);
// The window whose items a measure or draw call of the engine is painting on Canvas (nil when
// the canvas is none of the engine's).
HWND WindowFromMenuCanvas(TCanvas* Canvas);
// The item shown at a screen point (popups first, then the bars of the forms); nil for none.
TMenuItem* MenuItemFromPoint(TPoint ScreenPoint);
// Closes every open menu without choosing.
void CancelMenu();
// The Alt key now held was taken by a control (a menu toolbar leaving its keyboard mode with it):
// its release enters no menu.
void ForgetLoneAlt();
// The size an item takes in a popup (owner-drawn items measure themselves).
TSize MeasureMenuItem(TMenuItem* Item);
// Called by the loop of TPopupMenu::Popup whenever no message is pending (tests inspect the
// open menu and send input from here). Without it, an idle headless loop cancels the menu.
extern std::function<void()> MenuIdleHandler;
// Paints a popup window (frame and items) into a bitmap of the window's size.
bool RenderMenuPopup(HWND Popup, TBitmap* Into);
// The menu bar of a form: height (0 without a bar), item rectangles in window coordinates.
int GetMenuBarHeight(TCustomForm* Form);
// Measures again and repaints every bar and popup showing Menu.
void RefreshMenu(TMenu* Menu);

// Between the menu objects and the engine (not for other callers).
namespace menu_detail {
void EnsureEngine();
void ItemCreated(TMenuItem* Item);
void ItemDestroyed(TMenuItem* Item);
void ItemRemoved(TMenuItem* Item);
void MenuDestroyed(TMenu* Menu);
void MenuChanged(TMenu* Menu);
// Runs the item's click once the current message is done (shortcuts found while a key message
// is being retrieved).
void PostItemClick(TMenuItem* Item);
void DrawItemDefault(TMenuItem* Item, TCanvas* Canvas, TRect R, TOwnerDrawState State, bool TopLevel);
void TrackPopupMenu(TPopupMenu* Menu, int X, int Y, const TRect& Exclude);
}  // namespace menu_detail
