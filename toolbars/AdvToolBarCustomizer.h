// The toolbar customizer: keeps a toolbar's initial and customised layout of buttons in an INI
// file, and the entry of the option window that opens its dialog.
#pragma once

#include <vector>

#include "toolbars/AdvOptionWindow.h"

class TAdvGlowButton;

struct TToolBarCommand {
  AnsiString Caption;
  Integer ImageIndex = -1;
  TNotifyEvent OnClick;
  TBasicAction* Action = nullptr;
};

// Which per-item settings the user may change (and the layout stores).
struct TCustomizerItemOptions {
  bool Caption = true, ShowCaption = true, Visible = true, Hint = true, Image = true;
};

// Which of the dialog's buttons are allowed.
struct TCustomizerPermissions {
  bool Add = true, Move = true, Delete = true, Clear = true, Separator = true;
};

struct TCustomizerTexts {
  AnsiString UpHint = "Move currently selected item up one place";
  AnsiString ButtonCaptionLabel = "Caption";
  AnsiString TopHint = "Move currently selected item to the beginning of the list";
  AnsiString ButtonIconLabel = "Icon";
  AnsiString ToolBarItemsLabel = "Toolbar Items:";
  AnsiString DeleteHint = "Delete currently selected item";
  AnsiString EditHint = "Edit currently selected item";
  AnsiString CaptionLabel = "Caption";
  AnsiString GlyphPositionLabel = "Glyph Position";
  AnsiString CommandsLabel = "Commands:";
  AnsiString ButtonVisibleCheck = "Visible";
  AnsiString ButtonShowCaptionCheck = "Show Captions";
  AnsiString ButtonHintLabel = "Hint";
  AnsiString AddHint = "Insert command";
  AnsiString SeparatorHint = "Insert Separator";
  AnsiString ClearHint = "Clear all toolbar items";
  AnsiString BottomHint = "Move selected item to the end of the list";
  AnsiString DownHint = "Move selected item down one place";
  AnsiString DialogCaption = "Customize";
  AnsiString LargeIconCheck = "Large Icon";
  AnsiString ButtonDialogCaption = "Customize button";
  AnsiString CustomizeCaption = "Customize";
  bool CaptionEditable = true;
  bool LargeIconOption = false;
  bool GlyphPositionOption = false;
  bool IconChoiceEnabled = true;
};

using TCustomizerPositionEvent = std::function<void(TObject* Sender, Integer& X, Integer& Y, bool& Allow)>;

class TToolBarLayoutCustomizer : public TComponent {
 public:
  explicit TToolBarLayoutCustomizer(TComponent* AOwner) : TComponent(AOwner) {}
  ~TToolBarLayoutCustomizer() override;
  std::string ClassName() const override { return "TToolBarLayoutCustomizer"; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool IniEnabled = false;
  AnsiString IniFileName;
  TAdvToolBar* GetToolBar() const { return ToolBar_; }
  void SetToolBar(TAdvToolBar* Value);
  std::vector<TToolBarCommand> Commands;
  TCustomizerItemOptions ItemOptions;
  TCustomImageList* LargeImages = nullptr;
  TCustomImageList* Images = nullptr;
  TCustomizerPermissions Permissions;
  TCustomizerTexts Texts;
  TNotifyEvent OnBeforeShow;
  TNotifyEvent OnApplied;
  TCustomizerPositionEvent OnPosition;

  void ShowCustomizer();
  void SaveInitialLayout();
  void LoadCustomizedLayout();
  void RestoreInitialLayout();
  TControl* FindToolBarControl(const AnsiString& Name) const;
  const std::vector<TControl*>& GetRemovedControls() const { return Removed_; }
  // The dialog of the customizer, when one is open (for its callers and tests).
  static TCustomForm* ActiveDialog();

 private:
  bool Usable() const;
  void ApplyOrder(const std::vector<TControl*>& Order, bool GlyphOption, Integer GlyphPos, bool ButtonsOnly);
  void ApplyImages(Integer Large);
  TAdvToolBar* ToolBar_ = nullptr;
  std::vector<TControl*> Removed_;
};

// The one entry of the small window that "Options" opens for a toolbar with a customizer.
class TCustomizeOption : public TOptionSelectorPanel {
 public:
  explicit TCustomizeOption(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomizeOption"; }
  void WndProc(TMessage& Message) override;
  void SizeToText();
  TRect ItemRect() const { return Rect(LeftMargin_, TopMargin_, GetWidth() - LeftMargin_, GetHeight() - TopMargin_); }
  const AnsiString& GetText() const { return Text_; }
  void SetText(const AnsiString& V) { Text_ = V; }
  bool GetHot() const { return Hot_; }
  bool GetDown() const { return Down_; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TComponent* OwnerForm_ = nullptr;
  bool Hot_ = false, Down_ = false;
  AnsiString Text_ = "Customize";
};

// The key of item I of a stored layout ("Name3", "Name3.Caption"): the one format its writer
// and its reader share.
inline AnsiString CustomizedItemKey(Integer I, const char* Suffix = "") { return "Name" + IntToStr(I) + Suffix; }
