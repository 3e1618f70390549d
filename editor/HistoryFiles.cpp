#include "editor/HistoryFiles.h"

#include <vector>

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Menus.h"

THistoryFiles::THistoryFiles(TComponent* AOwner) : TComponent(AOwner), Files_(std::make_unique<TStringList>()) {
  const AnsiString folder = GetUserConfigFolder();
  if (!folder.empty()) {
    if (!DirectoryExists(folder)) ForceDirectories(folder, PrivateFolderMode);
    IniFile_ = folder + "/History.ini";
  }
}

THistoryFiles::~THistoryFiles() = default;

void THistoryFiles::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == ParentMenu_) {
    ParentMenu_ = nullptr;
    ItemCount_ = 0;
  }
}

void THistoryFiles::AddFile(const AnsiString& FileName) {
  TIniFile ini(IniFile_);
  TStringList list;
  AnsiString file = FileName;
  if (ExtractFilePath(file).empty()) file = LocalPath_ + file;
  list.Add(file);
  for (Integer k = 1; k <= MaxItems_; ++k) {
    const AnsiString value = ini.ReadString(IniKey_, IntToStr(k), "");
    // File names are case-sensitive here: only the same path is the same file.
    if (value == file || Trim(value).empty()) continue;
    list.Add(value);
  }
  if (Sorted_)
    list.CustomSort([](TStringList* L, Integer A, Integer B) { return AnsiCompareText(L->Get(A), L->Get(B)); });
  while (list.GetCount() < MaxItems_) list.Add("");
  ini.BeginUpdate();
  for (Integer i = 0; i < list.GetCount(); ++i) ini.WriteString(IniKey_, IntToStr(i + 1), list.Get(i));
  ini.EndUpdate();
  RebuildMenu();
}

void THistoryFiles::RebuildMenu() {
  if (!ParentMenu_) {
    MessageBox(nullptr, "ParentMenu not assigned", "", MB_ICONERROR | MB_OK);
    return;
  }
  TIniFile ini(IniFile_);
  ClearMenu(ParentMenu_);
  // A missing file is dropped and the later entries move up one place each; the entry after the
  // last place moves up too, and the places left at the end are emptied. The list is made in
  // one pass and written once.
  std::vector<AnsiString> values;
  Integer dropped = 0, firstDropped = 0;
  for (Integer k = 1; k <= MaxItems_ + 1; ++k) {
    // The entry after the last place comes in only behind a dropped one.
    if (k == MaxItems_ + 1 && dropped == 0) break;
    AnsiString value = ini.ReadString(IniKey_, IntToStr(k), "");
    if (!value.empty() && FileMustExist_ && !FileExists(value)) {
      if (dropped++ == 0) firstDropped = k;
      continue;
    }
    values.push_back(value);
  }
  values.resize(static_cast<size_t>(MaxItems_ + 1));
  bool topMade = false;
  for (Integer k = 1; k <= MaxItems_; ++k) {
    const AnsiString& value = values[static_cast<size_t>(k - 1)];
    if (value.empty()) continue;
    if ((Separator_ == sepTop || Separator_ == sepBoth) && !topMade) {
      auto* sep = new TMenuItem(ParentMenu_);
      sep->SetCaption("-");
      ParentMenu_->Add(sep);
      ++ItemCount_;
      topMade = true;
    }
    AnsiString text = ExtractFileName(value);
    if (ShowFullPath_ && ExtractFilePath(value) != LocalPath_) text = value;
    // An "&" of the path is shown as itself, not taken for the mnemonic mark.
    text = StringReplace(text, "&", "&&", {rfReplaceAll});
    auto* item = new TMenuItem(this);
    item->SetCaption(ShowNumber_ ? '&' + IntToStr(k) + ' ' + text : text);
    item->SetTag(k);
    item->OnClick = [this, item](TObject*) { ItemClick(item); };
    Files_->Add(value);
    ParentMenu_->Add(item);
    ++ItemCount_;
    if (OnCreateItem) OnCreateItem(this, item, value);
  }
  if ((Separator_ == sepBottom || Separator_ == sepBoth) && Files_->GetCount() > 0) {
    auto* sep = new TMenuItem(this);
    sep->SetCaption("-");
    ParentMenu_->Add(sep);
    ++ItemCount_;
  }
  // The menu shows what was read whatever the file takes: dropping the missing entries from it
  // comes last, and a store that refuses it raises only once the menu is whole.
  if (dropped > 0) {
    ini.BeginUpdate();
    for (Integer k = firstDropped; k <= MaxItems_ + 1; ++k) ini.WriteString(IniKey_, IntToStr(k), values[static_cast<size_t>(k - 1)]);
    ini.EndUpdate();
  }
}

void THistoryFiles::ClearMenu(TMenuItem* Menu) {
  if (Menu) {
    for (Integer i = 0; i < ItemCount_ && Position_ < Menu->GetCount(); ++i) delete Menu->GetItems(Position_);
  }
  ItemCount_ = 0;
  Files_->Clear();
}

void THistoryFiles::ItemClick(TMenuItem* Item) {
  if (!OnClickHistoryItem || !Item) return;
  const Integer index = ParentMenu_ ? ParentMenu_->IndexOf(Item) - Position_ : -1;
  // Entries follow the top separator when there is one.
  const Integer first = (Separator_ == sepTop || Separator_ == sepBoth) && Files_->GetCount() > 0 ? 1 : 0;
  const Integer entry = index - first;
  const AnsiString file = entry >= 0 && entry < Files_->GetCount() ? Files_->Get(entry) : AnsiString();
  if (file.empty()) return;
  ClickedFile_ = file;
  OnClickHistoryItem(this, file);
}

void THistoryFiles::SetParentMenu(TMenuItem* Value) {
  if (ParentMenu_) {
    ClearMenu(ParentMenu_);
    ParentMenu_->RemoveFreeNotification(this);
  }
  ParentMenu_ = Value;
  if (ParentMenu_) {
    ParentMenu_->FreeNotification(this);
    if (Position_ > ParentMenu_->GetCount()) Position_ = ParentMenu_->GetCount();
  }
}

void THistoryFiles::SetPosition(Integer Value) {
  if (ParentMenu_ && Value > ParentMenu_->GetCount()) {
    MessageBox(nullptr, "Position out of range", "", MB_ICONERROR | MB_OK);
    return;
  }
  Position_ = Value;
}
