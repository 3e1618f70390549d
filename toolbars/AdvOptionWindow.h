// The toolbar's option window: a borderless popup listing the controls that do not fit, with
// the "Options" and "Add or Remove Buttons" entries, and the check list of buttons that the
// second entry opens.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/Timer.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarPopup.h"

class TAdvCustomQuickAccessToolBar;
class TToolBarLayoutCustomizer;
class TATBPopupWindow;
class TCustomizeOption;

class TOptionSelectorPanel;

// The popup form around one selector panel. The quick access toolbar shows the order of calls:
// create the window, create the panel with the window as owner and parent, pass it to
// SetOptionsPanel, fill and arrange the panel, then SizeToPanel, place the window and show it.
class TOptionSelectorWindow : public TToolBarPopupForm {
 public:
  explicit TOptionSelectorWindow(TComponent* AOwner) : TToolBarPopupForm(AOwner) {}
  static TOptionSelectorWindow* CreateNew(TComponent* AOwner) { return new TOptionSelectorWindow(AOwner); }
  ~TOptionSelectorWindow() override;
  std::string ClassName() const override { return "TOptionSelectorWindow"; }
  void WndProc(TMessage& Message) override;

  TAdvCustomToolBar* GetAdvToolBar() const { return AdvToolBar_; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { AdvToolBar_ = Value; }
  TOptionSelectorPanel* GetOptionsPanel() const { return OptionsPanel_; }
  void SetOptionsPanel(TOptionSelectorPanel* Value) { OptionsPanel_ = Value; }
  // Comes after the panel's ArrangeItems, so that the window is measured against the items of this
  // showing and not those of the last one.
  void SizeToPanel();
  // A window shorter than its panel (one taller than the monitor) shows a part of the panel,
  // which the wheel and the keys scroll.
  void ScrollTo(Integer Pos);
  Integer GetScrollPos() const { return ScrollPos_; }
  Integer GetScrollMax() const;
  // Scrolls by the keys that scroll (arrows, page keys, Home, End): true when Key was one.
  bool ScrollByKey(Word Key);

 protected:
  void DoHide() override;

 private:
  TAdvCustomToolBar* AdvToolBar_ = nullptr;
  TOptionSelectorPanel* OptionsPanel_ = nullptr;
  Integer ScrollPos_ = 0;
};

// Common base of the selector panels. It knows the toolbar it works for through one of two
// pointers, since the quick access toolbar is a class apart from the ordinary toolbar.
class TOptionSelectorPanel : public TToolBarPopupPanel {
 public:
  explicit TOptionSelectorPanel(TComponent* AOwner) : TToolBarPopupPanel(AOwner, 3) {}
  std::string ClassName() const override { return "TOptionSelectorPanel"; }
  AdvToolBar::TGradientDirection GetGradientDirection() const { return GradientDirection_; }
  void SetGradientDirection(AdvToolBar::TGradientDirection Value) { GradientDirection_ = Value; }
  TAdvCustomToolBar* GetAdvToolBar() const { return AdvToolBar_; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { AdvToolBar_ = Value; }
  TAdvCustomQuickAccessToolBar* GetAdvQuickAccessToolBar() const { return AdvQuickAccessToolBar_; }
  void SetAdvQuickAccessToolBar(TAdvCustomQuickAccessToolBar* Value) { AdvQuickAccessToolBar_ = Value; }
  // Does nothing here. A panel that holds items overrides it, so a caller can empty a panel
  // through the base type.
  virtual void ClearItems() {}

 protected:
  // Plain pointers, not owned. The quick access toolbar sets this one to null and the next to
  // itself before it shows its window.
  TAdvCustomToolBar* AdvToolBar_ = nullptr;
  TAdvCustomQuickAccessToolBar* AdvQuickAccessToolBar_ = nullptr;
};

// The text, size and place of an entry that the panel paints itself. Such an entry is no control
// and gets no mouse messages, so its hot and down flags are members of the panel.
struct TSelectorItem {
  Integer Height = 20;
  AnsiString Caption;
  TRect Bounds{};
  Integer Width = 30;
};

// Lists the toolbar's own controls, not copies: they are lent to the panel while the window is
// open and go back when it hides. A filler calls ClearItemList, then AddControl for each control,
// then ArrangeItems, and sizes the window last.
class TControlSelectorPanel : public TOptionSelectorPanel {
 public:
  explicit TControlSelectorPanel(TComponent* AOwner);
  ~TControlSelectorPanel() override;
  std::string ClassName() const override { return "TControlSelectorPanel"; }
  void WndProc(TMessage& Message) override;

  Integer AddControl(TControl* Control);
  void AddSeparator(TAdvToolBarSeparator* Source);
  void ArrangeItems();
  bool IsEmpty() const;
  bool HasOptions() const;
  void ClearItems() override;
  // The toolbar empties the list before it fills the panel again.
  void ClearItemList() { Items_.clear(); }
  // Borrowed pointers, in the order of the list. Emptying the list with ClearItemList frees no
  // control and changes no parent, so the toolbar can call it after it has taken its controls
  // back.
  const std::vector<TControl*>& GetItems() const { return Items_; }

  // The panel also serves a toolbar without the two entries: the quick access toolbar passes false
  // here, and null for the menu and the customizer, each time it opens its window.
  void SetShowAddRemove(bool Value) { ShowAddRemove_ = Value; }
  bool GetShowAddRemove() const { return ShowAddRemove_; }
  void SetOptionMenu(TPopupMenu* Value) { OptionMenu_ = Value; }
  void SetAddRemoveText(const AnsiString& Text);
  void SetOptionsText(const AnsiString& Text);
  void SetCustomizer(TToolBarLayoutCustomizer* Value) { Customizer_ = Value; }
  void SetHotColor(TColor V) { HotColor_ = V; }
  void SetHotColorTo(TColor V) { HotColorTo_ = V; }
  void SetDownColor(TColor V) { DownColor_ = V; }
  void SetDownColorTo(TColor V) { DownColorTo_ = V; }
  void SetTextColor(TColor V) { TextColor_ = V; }
  void SetHotTextColor(TColor V) { HotTextColor_ = V; }
  void SetDownTextColor(TColor V) { DownTextColor_ = V; }
  // The hot, down and text colours of a button appearance.
  void SetButtonColors(TButtonAppearance* A);
  TColor GetHotColor() const { return HotColor_; }
  TColor GetDownColor() const { return DownColor_; }
  TColor GetTextColor() const { return TextColor_; }

  void ShowAddRemovePopup();
  void CloseAddRemovePopup();
  void ShowOptions();

  const TSelectorItem& GetAddRemoveItem() const { return AddRemove_; }
  const TSelectorItem& GetOptionsItem() const { return Options_; }
  bool GetAddRemoveHot() const { return AddRemoveHot_; }
  bool GetAddRemoveDown() const { return AddRemoveDown_; }
  bool GetOptionsHot() const { return OptionsHot_; }
  TATBPopupWindow* GetAddRemovePopup() const { return AddRemovePopup_; }
  TOptionSelectorWindow* GetCustomizeWindow() const { return CustomizeWindow_; }
  TTimer* GetMenuWatchTimer() const { return MenuWatchTimer_; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

 private:
  void UpdateEntryWidths();
  // Looked up on each call and not stored, so it follows a change of parent. It is null without a
  // parent or with one of another class, and callers must test it.
  TOptionSelectorWindow* Window() const { return dynamic_cast<TOptionSelectorWindow*>(GetParent()); }
  void HideCustomizeWindow();
  void MenuWatchTick();
  void PaintEntry(TCanvas* C, const TSelectorItem& Item, bool Hot, bool Down, bool AddRemove);

  std::vector<TControl*> Items_;
  TPlacedSizes Placed_;  // the items as the last arrangement left them
  bool ArrangingItems_ = false;
  TSelectorItem AddRemove_;
  bool AddRemoveHot_ = false, AddRemoveDown_ = false;
  // The bytes of a colour run blue, green, red from the high end: 0x00D2BDB6 is blue 210, green
  // 189 and red 182, a light blue grey.
  TColor DownColor_ = TColor(0x00808080), HotColor_ = TColor(0x00D2BDB6);
  Integer EntryGap_ = 8;
  TColor DownColorTo_ = clNone, HotColorTo_ = clNone, HotTextColor_ = TColor(0x00FFFFFF);
  TColor TextColor_ = TColor(0x00000000), DownTextColor_ = TColor(0x00000000);
  TATBPopupWindow* AddRemovePopup_ = nullptr;
  bool ShowAddRemove_ = true;
  TSelectorItem Options_;
  bool OptionsHot_ = false, OptionsDown_ = false;
  TPopupMenu* OptionMenu_ = nullptr;
  TTimer* MenuWatchTimer_ = nullptr;
  std::vector<TAdvToolBarSeparator*> SeparatorCopies_;
  bool SuppressHide_ = false;
  TToolBarLayoutCustomizer* Customizer_ = nullptr;
  TCustomizeOption* CustomizeOption_ = nullptr;
  TOptionSelectorWindow* CustomizeWindow_ = nullptr;
};

// ---- the check list of a toolbar's buttons ----

class TATBMenuItem {
 public:
  // Deleting an item deletes its whole subtree, because each child runs this destructor in turn.
  // The control in Data is not owned and is left alone.
  ~TATBMenuItem() { Clear(); }
  // The new item belongs to this one. The caller gets the pointer to fill in caption and checks,
  // but must not delete it or keep it past Clear.
  TATBMenuItem* Add() {
    auto* I = new TATBMenuItem;
    I->Parent = this;
    Children_.push_back(I);
    return I;
  }
  // Pointers to the children kept elsewhere are dead after this, as are those to the items below
  // them.
  void Clear() {
    for (TATBMenuItem* C : Children_) delete C;
    Children_.clear();
  }
  Integer Count() const { return static_cast<Integer>(Children_.size()); }
  // The index is not checked: it must lie from 0 to Count() - 1. The -1 that stands for no row
  // elsewhere would turn into a huge unsigned index here.
  TATBMenuItem* Items(Integer I) const { return Children_[static_cast<size_t>(I)]; }
  bool HasChildren() const { return !Children_.empty(); }
  void SetCaption(const AnsiString& V) { Caption = V; }
  void SetChecked(bool V) { Checked = V; }
  void SetCheckable(bool V) { Checkable = V; }

  bool Enabled = true;
  bool Flag2 = true;
  TRect Bounds{};
  // Set by Add. It stays null in an item made directly, such as the root of a tree.
  TATBMenuItem* Parent = nullptr;
  AnsiString Caption;
  bool Checked = false;
  bool Checkable = false;
  // Borrowed. TATBPopupWindow::SetRowControl is the way to set it, since the window then clears it
  // when the control goes; a direct assignment has no such cover.
  TControl* Data = nullptr;

 private:
  std::vector<TATBMenuItem*> Children_;
};

class TATBCustomPopupPanel : public TToolBarPopupPanel {
 public:
  explicit TATBCustomPopupPanel(TComponent* AOwner) : TToolBarPopupPanel(AOwner, 2) {}
  std::string ClassName() const override { return "TATBCustomPopupPanel"; }
};

// Shows the children of one root item as rows that it paints and hit-tests itself, without a
// control for each. A row is known by its index among those children. A sub list is another
// TATBPopupWindow, with a panel of its own.
class TATBPopupPanel : public TATBCustomPopupPanel {
 public:
  explicit TATBPopupPanel(TComponent* AOwner);
  std::string ClassName() const override { return "TATBPopupPanel"; }
  void WndProc(TMessage& Message) override;
  // The rows are arranged at once from the children the root has now, so fill the tree first or
  // call ArrangeRows after adding more. The panel does not own the root, and null leaves it
  // without rows.
  void SetRootItem(TATBMenuItem* Root) {
    Root_ = Root;
    ArrangeRows();
  }
  TATBMenuItem* GetRootItem() const { return Root_; }
  void SetStyler(TCustomAdvMenuStyler* V) { Styler_ = V; }
  void SetShowIconBar(bool V) { ShowIconBar_ = V; }
  void SetShowImages(bool V) { ShowImages_ = V; }
  bool GetShowImages() const { return ShowImages_; }
  void SetImageWidth(Integer V) { ImageWidth_ = V; }
  void ArrangeRows();
  Integer RowAt(Integer X, Integer Y) const;
  void SetHotRow(Integer Index);
  Integer GetHotRow() const { return HotRow_; }
  Integer GetOpenRow() const { return OpenRow_; }
  void InvalidateRow(Integer Index);
  void OpenSubList();
  void CloseSubList();
  void ResetRows();
  void ClickRow(Integer Index);
  void ToggleRow(Integer Index);
  TATBPopupWindow* GetSubListWindow() const { return SubList_; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void PaintRow(TCanvas* C, Integer Index);
  void PaintCheck(TCanvas* C, const TRect& R, bool Hot);
  void PaintImage(TCanvas* C, TControl* Control, const TRect& Cell);
  // Null without a root, but with one the index goes unchecked to Items. RowCount is 0 without a
  // root, so a loop up to it needs no test of its own.
  TATBMenuItem* Row(Integer I) const { return Root_ ? Root_->Items(I) : nullptr; }
  Integer RowCount() const { return Root_ ? Root_->Count() : 0; }
  TATBMenuItem* Root_ = nullptr;
  TCustomAdvMenuStyler* Styler_ = nullptr;
  Integer RowHeight_ = 24;
  // -1 means no row, as 0 is the first one. The hot row and the row with an open sub list are kept
  // apart, so the pointer can move on while the list stays open.
  Integer HotRow_ = -1, OpenRow_ = -1;
  bool ShowImages_ = false, ShowIconBar_ = false;
  Integer ImageWidth_ = 20;
  TColor ImageColor_ = clNone, ImageColorTo_ = TColor(0x00808080);
  TATBPopupWindow* SubList_ = nullptr;
};

// Holds a tree of rows and the panel that shows them. The window owns the tree and the panel looks
// into it.
class TATBPopupWindow : public TToolBarPopupForm {
 public:
  explicit TATBPopupWindow(TComponent* AOwner) : TToolBarPopupForm(AOwner) {
    // Forgets any control of its owner that leaves, linked or not.
    SetSiblingNotices(true);
  }
  static TATBPopupWindow* CreateNew(TComponent* AOwner);
  ~TATBPopupWindow() override;
  std::string ClassName() const override { return "TATBPopupWindow"; }
  void WndProc(TMessage& Message) override;
  void CreateRootItem();
  void SizeToPanel();
  void CloseUp();

  TAdvCustomToolBar* GetAdvToolBar() const { return AdvToolBar_; }
  void SetAdvToolBar(TAdvCustomToolBar* V) { AdvToolBar_ = V; }
  TATBPopupPanel* GetPopupPanel() const { return PopupPanel_; }
  void SetPopupPanel(TATBPopupPanel*) {}
  TATBMenuItem* GetRootItem() const { return Root_.get(); }
  // Gives a row its control; the row forgets the control when that goes.
  void SetRowControl(TATBMenuItem* Row, TControl* Control);
  TNotifyEvent OnDeActivateHide;

 protected:
  void HideOnTimer() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TAdvCustomToolBar* AdvToolBar_ = nullptr;
  TATBPopupPanel* PopupPanel_ = nullptr;
  // Owned here, while the panel keeps a plain pointer to its root. Whoever replaces the tree must
  // give the panel the new root, or it would paint from freed items.
  std::unique_ptr<TATBMenuItem> Root_;
};
