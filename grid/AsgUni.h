// Wide string lists and the Unicode edit, memo, edit-with-button and combo controls the grid's
// Unicode editors are made of. Windows here are Unicode throughout: a control keeps its text as
// UTF-8 and offers it as UTF-16 through GetWideText/SetWideText; what stays of the wide window
// machinery is its visible behaviour (characters above U+00FF reach the key-press handlers as
// character 255 and are typed as they came unless a handler drops them).
#pragma once

#include <memory>
#include <string>

#include "grid/ASGEdit.h"
#include "grid/asgcombo.h"
#include "platform/framework/StdCtrls.h"

class TWideStrings;

// An 8-bit view of a wide list: reads and writes convert between UTF-16 and UTF-8.
class TAnsiStringsForWideStrings : public TStrings {
 public:
  explicit TAnsiStringsForWideStrings(TWideStrings* Owner) : Wide_(Owner) {}
  std::string ClassName() const override { return "TAnsiStringsForWideStrings"; }
  Integer GetCount() const override;
  std::string Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;

 private:
  TWideStrings* Wide_;
};

// An abstract list of wide strings with an object per item.
class TWideStrings : public TPersistent {
 public:
  TWideStrings();
  ~TWideStrings() override;
  std::string ClassName() const override { return "TWideStrings"; }

  virtual WideString Get(Integer Index) const = 0;
  virtual Integer GetCapacity() const { return GetCount(); }
  virtual Integer GetCount() const = 0;
  virtual TObject* GetObject(Integer) const { return nullptr; }
  virtual WideString GetTextStr() const;
  virtual void Put(Integer Index, const WideString& S);
  virtual void PutObject(Integer, TObject*) {}
  virtual void SetCapacity(Integer) {}
  virtual void SetTextStr(const WideString& Value);
  virtual void SetUpdateState(bool) {}
  virtual void SetLocale(Cardinal V) { Locale_ = V; }
  virtual Integer Add(const WideString& S);
  virtual Integer AddObject(const WideString& S, TObject* AObject);
  virtual void AddStrings(TStrings* Strings);
  virtual void AddStrings(TWideStrings* Strings);
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Exchange(Integer Index1, Integer Index2);
  // The whole text (each item followed by CR LF) as a new buffer the caller owns.
  virtual WideString GetText() const { return GetTextStr(); }
  // Case-insensitive (WideTextCompare with the list's locale); -1 when absent.
  virtual Integer IndexOf(const WideString& S) const;
  virtual void Insert(Integer Index, const WideString& S) = 0;
  virtual void Move(Integer CurIndex, Integer NewIndex);
  virtual void SetText(const WideString& Text) { SetTextStr(Text); }

  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;
  void BeginUpdate();
  void EndUpdate();
  // Same count and every item equal, with case.
  bool Equals(TWideStrings* Other) const;
  Cardinal GetLocale() const { return Locale_; }
  TStrings* GetAnsiStrings() const { return AnsiStrings_.get(); }
  void SetAnsiStrings(TStrings* V) { AnsiStrings_->Assign(V); }
  WideString GetStrings(Integer Index) const { return Get(Index); }

 private:
  std::unique_ptr<TAnsiStringsForWideStrings> AnsiStrings_;
  Integer UpdateCount_ = 0;
  Cardinal Locale_ = 0x0409;
};

// A wide list kept in memory (what a Unicode combo copies its items through).
class TWideStringList : public TWideStrings {
 public:
  std::string ClassName() const override { return "TWideStringList"; }
  WideString Get(Integer Index) const override;
  Integer GetCount() const override { return static_cast<Integer>(Items_.size()); }
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override { Items_.clear(); }
  void Delete(Integer Index) override;
  void Insert(Integer Index, const WideString& S) override;

 private:
  struct TItem {
    WideString S;
    TObject* O = nullptr;
  };
  std::vector<TItem> Items_;
};

// Negative, 0 or positive: the texts compared without regard to case for the locale.
Integer WideTextCompare(const WideString& S1, const WideString& S2, Cardinal Locale);

// A control's text as wide text, and setting it (a change notifies the control).
WideString GetWideText(TControl* Control);
void SetWideText(TControl* Control, const WideString& Text);

// The wide-character path of the Unicode controls: a character above U+00FF goes through the
// control's key-press handling as character 255 and is typed as it came unless a handler
// replaced or dropped it. Answers whether the character was consumed.
template <typename KeyPressFn, typename InheritedFn>
bool UniKeyPress(TMessage& M, KeyPressFn KeyPress, InheritedFn Inherited) {
  if (M.WParam < 256) return Inherited(M);
  char Key = static_cast<char>(255);
  KeyPress(Key);
  return Key != static_cast<char>(255);
}

class TCustomUNIEdit : public TCustomEdit {
 public:
  explicit TCustomUNIEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomUNIEdit"; }
  WideString GetWideText() { return ::GetWideText(this); }
  void SetWideText(const WideString& V) { ::SetWideText(this, V); }
  bool DoKeyPress(TMessage& Message) override;
};

class TAsgUniEdit : public TCustomUNIEdit {
 public:
  using TCustomUNIEdit::TCustomUNIEdit;
  std::string ClassName() const override { return "TAsgUniEdit"; }
};

class TAsgUniCustomMemo : public TCustomMemo {
 public:
  explicit TAsgUniCustomMemo(TComponent* AOwner);
  std::string ClassName() const override { return "TAsgUniCustomMemo"; }
  WideString GetWideText() { return ::GetWideText(this); }
  void SetWideText(const WideString& V) { ::SetWideText(this, V); }
  bool DoKeyPress(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
};

class TAsgUniMemo : public TAsgUniCustomMemo {
 public:
  using TAsgUniCustomMemo::TAsgUniCustomMemo;
  std::string ClassName() const override { return "TAsgUniMemo"; }
};

// The edit with a button on a Unicode text; it starts empty.
class TAsgUniEditBtn : public TAsgEditBtn {
 public:
  explicit TAsgUniEditBtn(TComponent* AOwner);
  std::string ClassName() const override { return "TAsgUniEditBtn"; }
  WideString GetWideText() { return ::GetWideText(this); }
  void SetWideText(const WideString& V) { ::SetWideText(this, V); }
  bool DoKeyPress(TMessage& Message) override;
};

class TASGUniCustomCombo;

// The items of a Unicode combo: the combo's own item list, read and written as wide text.
class TComboBoxStrings : public TWideStrings {
 public:
  explicit TComboBoxStrings(TCustomComboBox* Combo) : Combo_(Combo) {}
  std::string ClassName() const override { return "TComboBoxStrings"; }
  WideString Get(Integer Index) const override;
  Integer GetCount() const override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
  Integer Add(const WideString& S) override;
  void Clear() override;
  void Delete(Integer Index) override;
  Integer IndexOf(const WideString& S) const override;
  void Insert(Integer Index, const WideString& S) override;

 private:
  TCustomComboBox* Combo_;
};

// The flat combo on Unicode items and text. Its painting differs from the 8-bit one in the
// button placement, the button border and the border when not hot.
class TASGUniCustomCombo : public TASGCustomCombo {
 public:
  explicit TASGUniCustomCombo(TComponent* AOwner);
  std::string ClassName() const override { return "TASGUniCustomCombo"; }
  TComboBoxStrings* GetWideItems() const { return WideItems_.get(); }
  void SetWideItems(TWideStrings* V) { WideItems_->Assign(V); }
  WideString GetWideText() { return ::GetWideText(this); }
  void SetWideText(const WideString& V) { ::SetWideText(this, V); }
  // The character message of the edit part, before any key handling.
  virtual void EditCharHook(TMessage&) {}
  // Characters typed into the combo or its edit part: the hook, the wide-character path, and
  // Enter or Escape closing a dropped list.
  bool DoKeyPress(TMessage& Message) override;
  void WndProc(TMessage& Message) override;

 protected:
  void KeyPress(char& Key) override;
  void DrawButton(HDC DC) override;
  void DrawButtonBorder(HDC DC) override;
  void DrawControlBorder(HDC DC) override;
  // The reading order changes nothing here.
  bool ShowsButton() const override { return true; }

 private:
  std::unique_ptr<TComboBoxStrings> WideItems_;
};

class TASGUniComboBox : public TASGUniCustomCombo {
 public:
  using TASGUniCustomCombo::TASGUniCustomCombo;
  std::string ClassName() const override { return "TASGUniComboBox"; }
};
