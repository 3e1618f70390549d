// The customizer's dialogs: the toolbar items beside the commands, with buttons to move, insert,
// delete, clear and edit items (TCustomizerForm), and the editor of one item (TCusBtnForm).
#pragma once

#include "platform/framework/Buttons.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "toolbars/AdvToolBarCustomizer.h"

// What one entry of the item list stands for: an item of the toolbar, or one made in the dialog.
class TATBItemProp : public TObject {
 public:
  std::string ClassName() const override { return "TATBItemProp"; }
  // Points to the toolbar's control, which the record does not own. Null for an entry made in the
  // dialog; then one of the three New flags tells its kind.
  TControl* Item = nullptr;
  // Decides whether an existing button is stored with its command number, and is required for a
  // new entry to be stored at all.
  bool CreatedByCustomizer = false;
  bool NewSeparator = false;
  bool NewButton = false;
  // -1 means no image. Otherwise an index into the toolbar's images or, for an existing glow
  // button, into that button's own list.
  Integer ImageIndex = -1;
  // For a new separator this holds the component name and not a text to show.
  AnsiString Caption;
  bool ShowCaption = false;
  AnsiString Hint;
  bool Visible = true;
  AnsiString Text;
  // Position in the customizer's command list; -1 when there is no command.
  Integer CommandIndex = -1;
  // True for each button added in the dialog, and for an existing one once a different image was
  // chosen.
  bool ForceImageIndex = false;
  bool NewGlowButton = false;
};

// Call SetCustomizer and settle which options are visible before FillLists, which loads the lists
// and arranges the controls. From then on the handlers change only the list and its records; OK
// writes the result to the customizer's ini file.
class TCustomizerForm : public TForm {
 public:
  // Builds the dialog from its form resource.
  explicit TCustomizerForm(TComponent* AOwner);
  ~TCustomizerForm() override;
  std::string ClassName() const override { return "TCustomizerForm"; }

  TGroupBox* GroupBox1 = nullptr;
  TLabel* LblToolbarItems = nullptr;
  // The entries' objects are TATBItemProp records that the form must delete itself, or null for
  // controls of other kinds.
  TListBox* LstBxToolBarItems = nullptr;
  TSpeedButton* TopButton = nullptr;
  TSpeedButton* UpButton = nullptr;
  TSpeedButton* DownButton = nullptr;
  TSpeedButton* BottomButton = nullptr;
  TSpeedButton* AddButton = nullptr;
  TSpeedButton* AddGlowButton = nullptr;
  TSpeedButton* SeparatorButton = nullptr;
  TSpeedButton* DeleteButton = nullptr;
  TSpeedButton* ClearButton = nullptr;
  TSpeedButton* BtnEdit = nullptr;
  TLabel* LblCommands = nullptr;
  // The entries' objects are numbers, image index + 1, cast to pointers. They must never be
  // dereferenced or deleted.
  TListBox* LstBxCommand = nullptr;
  // One entry per toolbar image, then "None".
  TComboBox* CmBxIcon = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TLabel* LblCaption = nullptr;
  TEdit* EdtCaption = nullptr;
  TLabel* LblGlphPos = nullptr;
  TComboBox* CmBxGlphPos = nullptr;
  TCheckBox* ChkLargeIcon = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;
  TButton* BtnReset = nullptr;

  TToolBarLayoutCustomizer* GetCustomizer() const { return Customizer_; }
  // Only the pointer is kept: the form does not free the customizer, which must stay alive while
  // the dialog is in use.
  void SetCustomizer(TToolBarLayoutCustomizer* Value) { Customizer_ = Value; }
  // Becomes true with the first change after loading and is not reset by the form, even when the
  // change is undone by hand.
  bool GetModified() const { return Modified_; }
  bool GetLoading() const { return Loading_; }
  // The record of an entry of the item list (null for a control of another kind).
  TATBItemProp* Record(Integer Index) const;

  void FillLists();
  void ArrangeOptionControls();
  // To be called by any new code that alters the list or its selection.
  void UpdateButtons();
  void ShowCaptionEdit(bool Value);
  void ShowGlyphPosition(bool Value);
  void SetModified();
  void WriteCustomizedLayout();
  // Checks only the controls now on the toolbar, so names the dialog has yet to store need a test
  // of their own.
  static AnsiString UniqueControlName(TAdvCustomToolBar* ToolBar, const AnsiString& Base);

  // Handlers bound by the form resource.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void OkBitBtnClick(TObject* Sender);
  void LstBxToolBarItemsClick(TObject* Sender);
  void LstBxToolBarItemsMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void LstBxToolBarItemsDblClick(TObject* Sender);
  void LstBxToolBarItemsDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void LstBxToolBarItemsDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void LstBxToolBarItemsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void LstBxCommandClick(TObject* Sender);
  void CmBxIconDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void EdtCaptionChange(TObject* Sender);
  void CmBxGlphPosChange(TObject* Sender);
  void ChkLargeIconClick(TObject* Sender);
  void TopButtonClick(TObject* Sender);
  void UpButtonClick(TObject* Sender);
  void DownButtonClick(TObject* Sender);
  void BottomButtonClick(TObject* Sender);
  void AddButtonClick(TObject* Sender);
  void AddGlowButtonClick(TObject* Sender);
  void SeparatorButtonClick(TObject* Sender);
  void DeleteButtonClick(TObject* Sender);
  void ClearButtonClick(TObject* Sender);
  void BtnEditClick(TObject* Sender);

  // The item dialog while BtnEditClick shows it.
  static TCustomForm* ActiveButtonDialog();

 private:
  // Hands the record over to the item list; the caller must not delete it afterwards.
  void InsertEntry(const AnsiString& Text, TATBItemProp* Rec);
  void AddCommand(bool Glow);
  // Leaves the entries in place without their records, so Record returns null for them from then
  // on.
  void FreeRecords();
  TCustomImageList* ToolBarImages() const;
  TToolBarLayoutCustomizer* Customizer_ = nullptr;
  bool Modified_ = false;
  // Starts as true so that nothing counts as a change before FillLists has finished.
  bool Loading_ = true;
  // Set by FillLists from the customizer's item options; while false, no item can be edited.
  bool ItemOptions_ = false;
};

// A passive dialog: BtnEditClick of the customizer form fills its controls, lays them out, shows
// it and reads them back after OK. It never touches the item's record itself.
class TCusBtnForm : public TForm {
 public:
  explicit TCusBtnForm(TComponent* AOwner);
  std::string ClassName() const override { return "TCusBtnForm"; }

  TGroupBox* GroupBox1 = nullptr;
  TLabel* LblBtnCaption = nullptr;
  TEdit* EdtBtnCaption = nullptr;
  TLabel* LblBtnHint = nullptr;
  TEdit* EdtBtnHint = nullptr;
  TLabel* LblGlyph = nullptr;
  // Its entries match the toolbar's images by index with "None" last, and are painted by
  // CmBxGlyphDrawItem.
  TComboBox* CmBxGlyph = nullptr;
  TCheckBox* ChkBtnShowCap = nullptr;
  TCheckBox* ChkBtnVis = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;

  TToolBarLayoutCustomizer* GetCustomizer() const { return Customizer_; }
  // Not owned. Used only to find the toolbar's images while painting the icon box.
  void SetCustomizer(TToolBarLayoutCustomizer* Value) { Customizer_ = Value; }
  void OkBitBtnClick(TObject* Sender);
  void CmBxGlyphDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);

 private:
  TToolBarLayoutCustomizer* Customizer_ = nullptr;
};

// The form resources of the two dialogs.
void CreateCustomizerFormResource(TCustomizerForm* Form);
// Has to set all the control pointers of the form, since BtnEditClick uses them without a null
// test.
void CreateCusBtnFormResource(TCusBtnForm* Form);
