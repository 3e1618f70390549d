// The recent-files list: most recent first in an INI file, shown as menu items under a parent
// menu item.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Classes.h"
#include "platform/core/Component.h"
#include "platform/core/Types.h"

class TMenuItem;

enum TSeparatorStyle { sepNone, sepTop, sepBottom, sepBoth };

using THistoryItemClick = std::function<void(TObject* Sender, const AnsiString& Filename)>;
using THistoryCreateItem = std::function<void(TObject* Sender, TMenuItem* Item, const AnsiString& Filename)>;

class THistoryFiles : public TComponent {
 public:
  explicit THistoryFiles(TComponent* AOwner);
  ~THistoryFiles() override;
  std::string ClassName() const override { return "THistoryFiles"; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  Byte GetMaxItems() const { return MaxItems_; }
  // Raises 0 to 1, so the list has room for at least one entry. The menu changes only at the next
  // RebuildMenu or AddFile.
  void SetMaxItems(Byte V) { MaxItems_ = V < 1 ? 1 : V; }
  const AnsiString& GetIniKey() const { return IniKey_; }
  void SetIniKey(const AnsiString& V) { IniKey_ = V; }
  const AnsiString& GetLocalPath() const { return LocalPath_; }
  // AddFile puts V straight before a bare file name with no separator between, so V has to end in
  // one.
  void SetLocalPath(const AnsiString& V) { LocalPath_ = V; }
  bool GetShowFullPath() const { return ShowFullPath_; }
  void SetShowFullPath(bool V) { ShowFullPath_ = V; }
  const AnsiString& GetIniFile() const { return IniFile_; }
  void SetIniFile(const AnsiString& V) { IniFile_ = V; }
  TMenuItem* GetParentMenu() const { return ParentMenu_; }
  // Takes the history items out of the old menu but adds none to the new one: call RebuildMenu
  // afterwards. A Position_ beyond the new menu's end is lowered to its item count.
  void SetParentMenu(TMenuItem* Value);
  TSeparatorStyle GetSeparator() const { return Separator_; }
  void SetSeparator(TSeparatorStyle V) { Separator_ = V; }
  Integer GetPosition() const { return Position_; }
  void SetPosition(Integer Value);
  bool GetFileMustExist() const { return FileMustExist_; }
  void SetFileMustExist(bool V) { FileMustExist_ = V; }
  bool GetSorted() const { return Sorted_; }
  void SetSorted(bool V) { Sorted_ = V; }
  bool GetShowNumber() const { return ShowNumber_; }
  void SetShowNumber(bool V) { ShowNumber_ = V; }

  THistoryItemClick OnClickHistoryItem;
  THistoryCreateItem OnCreateItem;

  // Puts the file first, drops an identical older path and rewrites the INI keys. With MaxItems_ 5
  // up to six entries are written; RebuildMenu uses the sixth to fill up when a missing file is
  // dropped.
  void AddFile(const AnsiString& FileName);
  // The menu shows what the file holds; a file that refuses to drop the missing entries raises
  // once the menu is whole.
  void RebuildMenu();
  void ClearMenu(TMenuItem* Menu);
  // Finds the path by the item's place in the menu: with Position_ 3 and a top separator, menu
  // index 5 gives entry 5 - 3 - 1 = 1, the second path.
  void ItemClick(TMenuItem* Item);
  AnsiString GetClickedFile() const { return ClickedFile_; }
  // The paths shown, in menu order.
  TStringList* GetFiles() const { return Files_.get(); }

 private:
  Byte MaxItems_ = 5;
  AnsiString IniKey_ = "History Files";
  AnsiString LocalPath_;
  bool ShowFullPath_ = true;
  AnsiString IniFile_;
  TMenuItem* ParentMenu_ = nullptr;
  TSeparatorStyle Separator_ = sepNone;
  // Must be the menu index where the history items start, because ClearMenu deletes from here and
  // ItemClick subtracts it.
  Integer Position_ = 0;
  bool FileMustExist_ = false;
  bool Sorted_ = false;
  bool ShowNumber_ = true;
  std::unique_ptr<TStringList> Files_;
  // Counts separators as well as entries, since ClearMenu deletes this many items.
  Integer ItemCount_ = 0;
  AnsiString ClickedFile_;
};
