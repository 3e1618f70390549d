// An edit with a button for a folder path: the button or F4 opens the folder browser.
#pragma once

#include "controls/AdvEdBtn.h"

using TDirectoryShowEvent = std::function<void(TObject* Sender, std::string& InitialPath)>;
using TDialogCloseEvent = std::function<void(TObject* Sender, std::string NewDirectory, bool OK)>;

class TAdvDirectoryEdit : public TAdvEditBtn {
 public:
  explicit TAdvDirectoryEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TAdvDirectoryEdit"; }

  bool GetAllowNewFolder() const { return AllowNewFolder_; }
  void SetAllowNewFolder(bool V) { AllowNewFolder_ = V; }
  const std::string& GetBrowseDialogText() const { return BrowseDialogText_; }
  void SetBrowseDialogText(const std::string& V) { BrowseDialogText_ = V; }

  // Settings of the typed edit that a folder path has no use for: they read 0 and cannot be set
  // through a directory edit.
  Byte GetEditType() const { return 0; }
  Byte GetEditAlign() const { return 0; }
  Byte GetAutoThousandSeparator() const { return 0; }
  Byte GetExcelStyleDecimalSeparator() const { return 0; }
  Byte GetPasswordChar() const { return 0; }
  Byte GetPrecision() const { return 0; }
  Byte GetSigned() const { return 0; }
  Byte GetShowURL() const { return 0; }
  Byte GetURLColor() const { return 0; }
  void SetEditType(TAdvEditType) = delete;
  void SetEditAlign(AdvEdit::TEditAlign) = delete;
  void SetAutoThousandSeparator(bool) = delete;
  void SetExcelStyleDecimalSeparator(bool) = delete;
  void SetPasswordChar(char32_t) = delete;
  void SetPrecision(short) = delete;
  void SetSigned(bool) = delete;
  void SetShowURL(bool) = delete;
  void SetURLColor(TColor) = delete;
  // The button click and the validation are the directory edit's own.
  static constexpr std::nullptr_t OnClickBtn = nullptr;
  static constexpr std::nullptr_t OnValueValidate = nullptr;

  void DoClickBtn() override;
  virtual void ValidateDirectory(TObject* Sender, std::string Value, bool& IsValid);

  // Where the browser goes: below the edit's bottom-left corner, kept inside the work area.
  static TPoint BrowserPosition(const TRect& EditOnScreen, TSize Browser, const TRect& WorkArea);

  TDirectoryShowEvent OnShowDirectoryDialog;
  TDialogCloseEvent OnDialogClose;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  bool AllowNewFolder_ = true;
  std::string BrowseDialogText_;
};
