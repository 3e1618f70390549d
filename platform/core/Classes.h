// The object model's roots and the runtime's collections and streams.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as the framework reports it ("TBitmap"), used in messages.
  virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose state another object of a compatible class can copy.
class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
  // Copies Source into this object; raises EConvertError "Cannot assign a %s to a %s" when
  // neither side knows how.
  virtual void Assign(TPersistent* Source) {
    if (Source) Source->AssignTo(this);
    else AssignError(nullptr);
  }

 protected:
  virtual void AssignTo(TPersistent* Dest) { Dest->AssignError(this); }
  void AssignError(TPersistent* Source) {
    std::string from = Source ? Source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
  }
};

// ---------------------------------------------------------------------------------------------
// Version text of components: the four bytes of a packed number, major in the top byte.

constexpr Cardinal MakeVersionNumber(Byte Major, Byte Minor, Byte Release, Byte Build) {
  return (static_cast<Cardinal>(Major) << 24) | (static_cast<Cardinal>(Minor) << 16) |
         (static_cast<Cardinal>(Release) << 8) | Build;
}
// "a.b.c.d", most significant byte first.
std::string VersionNumberToText(Cardinal Number);

// ---------------------------------------------------------------------------------------------
// TList: a list of untyped pointers; indexes out of range raise EListError.

using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TList : public TObject {
 public:
  std::string ClassName() const override { return "TList"; }
  Integer Add(void* Item);
  void Insert(Integer Index, void* Item);
  void Delete(Integer Index);
  // Removes the first occurrence; its former index, or -1.
  Integer Remove(void* Item);
  void* Extract(void* Item);
  Integer IndexOf(void* Item) const;
  void Clear() { items_.clear(); }
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  // Drops nil entries.
  void Pack();
  void Sort(const TListSortCompare& Compare);
  void* First() const { return Get(0); }
  void* Last() const { return Get(GetCount() - 1); }
  void* Get(Integer Index) const;
  void Put(Integer Index, void* Item);
  void* operator[](Integer Index) const { return Get(Index); }
  Integer GetCount() const { return static_cast<Integer>(items_.size()); }
  // Growing the count adds nil entries.
  void SetCount(Integer NewCount);
  Integer GetCapacity() const { return static_cast<Integer>(items_.capacity()); }
  void SetCapacity(Integer NewCapacity);

 private:
  void Check(Integer Index) const;
  std::vector<void*> items_;
};

// ---------------------------------------------------------------------------------------------
// TStream and its kinds.

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
// Older spellings of the origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

class TStream : public TObject {
 public:
  std::string ClassName() const override { return "TStream"; }
  // Read and Write move up to Count bytes and return how many moved; fewer only at the end of
  // the data. A device that fails raises (EReadError, EWriteError) with its reason.
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  // The new position.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  virtual Int64 GetSize();
  virtual void SetSize(Int64 NewSize);
  Int64 GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  // All or nothing: EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, Int64 Count);
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source's position; Count 0 copies the whole Source from its start.
  Int64 CopyFrom(TStream* Source, Int64 Count);
  // Convenience for text.
  void WriteString(const std::string& S) { WriteBuffer(S.data(), static_cast<Int64>(S.size())); }
  // The bytes from the position to the end.
  std::string ReadRest();
};

class TCustomMemoryStream : public TStream {
 public:
  std::string ClassName() const override { return "TCustomMemoryStream"; }
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 GetSize() override { return static_cast<Int64>(data_.size()); }
  const void* Memory() const { return data_.data(); }
  void* Memory() { return data_.data(); }
  const std::string& DataString() const { return data_; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const std::string& FileName);

 protected:
  std::string data_;
  Int64 position_ = 0;
};

// A file read whole into memory by a string list or a memory stream, unless the caller gives its own
// limit: the size of the largest document the program opens.
constexpr size_t MaxLoadedFileBytes = size_t(64) << 20;

class TMemoryStream : public TCustomMemoryStream {
 public:
  std::string ClassName() const override { return "TMemoryStream"; }
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Clear();
  // Replace the contents; the position goes to 0.
  void LoadFromStream(TStream* Stream);
  // A file longer than MaxBytes (counted as read) raises EFOpenError naming the limit.
  void LoadFromFile(const std::string& FileName, size_t MaxBytes = MaxLoadedFileBytes);
};

// A memory stream over text.
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const std::string& S = std::string());
  std::string ClassName() const override { return "TStringStream"; }
  std::string ReadString(Int64 Count);
};

// File modes; share modes are accepted and ignored.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
 public:
  // Raises EFCreateError "Cannot create file \"F\". reason" or EFOpenError "Cannot open file ...".
  TFileStream(const std::string& FileName, Word Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  std::string ClassName() const override { return "TFileStream"; }
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  const std::string& GetFileName() const { return fileName_; }

 private:
  std::string fileName_;
  int fd_ = -1;
};

// ---------------------------------------------------------------------------------------------
// TStrings / TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  std::string ClassName() const override { return "TStrings"; }

  // The storage every kind provides.
  virtual Integer GetCount() const = 0;
  virtual std::string Get(Integer Index) const = 0;
  virtual TObject* GetObject(Integer Index) const;
  virtual void Put(Integer Index, const std::string& S);
  virtual void PutObject(Integer Index, TObject* AObject);
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void InsertObject(Integer Index, const std::string& S, TObject* AObject) = 0;

  void Insert(Integer Index, const std::string& S) { InsertObject(Index, S, nullptr); }
  virtual Integer Add(const std::string& S) { return AddObject(S, nullptr); }
  virtual Integer AddObject(const std::string& S, TObject* AObject);
  void Append(const std::string& S) { Add(S); }
  void AddStrings(const TStrings* Strings);
  void AddStrings(const std::vector<std::string>& Strings);
  // First index of S compared as the list compares (without regard to case unless the list says
  // otherwise); -1 when absent.
  virtual Integer IndexOf(const std::string& S) const;
  Integer IndexOfName(const std::string& Name) const;
  Integer IndexOfObject(const TObject* AObject) const;
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  bool Equals(const TStrings* Strings) const;

  std::string GetStrings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const std::string& S) { Put(Index, S); }
  std::string operator[](Integer Index) const { return Get(Index); }
  TObject* GetObjects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

  // Lines, each followed by CR LF.
  virtual std::string GetText() const;
  // Splits at CR LF, CR or LF; a final line break adds no empty line.
  virtual void SetText(const std::string& Value);
  std::string GetCommaText() const;
  void SetCommaText(const std::string& Value);
  // Items joined by Delimiter; an item holding a blank (unless StrictDelimiter), the quote or
  // the delimiter is quoted with the quote doubled.
  std::string GetDelimitedText() const;
  void SetDelimitedText(const std::string& Value);
  char GetDelimiter() const { return delimiter_; }
  void SetDelimiter(char C) { delimiter_ = C; }
  char GetQuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char C) { quoteChar_ = C; }
  bool GetStrictDelimiter() const { return strictDelimiter_; }
  void SetStrictDelimiter(bool B) { strictDelimiter_ = B; }
  char GetNameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char C) { nameValueSeparator_ = C; }

  // "Name=Value" lines: Names(i) is the part before the separator ("" when there is none).
  std::string GetName(Integer Index) const;
  std::string Names(Integer Index) const { return GetName(Index); }
  std::string GetValue(const std::string& Name) const;
  // An empty value removes the line; a new name is added at the end.
  void SetValue(const std::string& Name, const std::string& Value);
  std::string GetValueFromIndex(Integer Index) const;
  void SetValueFromIndex(Integer Index, const std::string& Value);

  void BeginUpdate();
  void EndUpdate();
  Integer GetUpdateCount() const { return updateCount_; }

  // A file longer than MaxBytes (counted as read) raises EFOpenError naming the limit.
  void LoadFromFile(const std::string& FileName, size_t MaxBytes = MaxLoadedFileBytes);
  void SaveToFile(const std::string& FileName) const;
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  std::vector<std::string> ToVector() const;

  void Assign(TPersistent* Source) override;

 protected:
  // Called when BeginUpdate starts / EndUpdate ends an update.
  virtual void SetUpdateState(bool Updating) { (void)Updating; }
  // Adds many items at once, inside an update (AddStrings, SetText); without Objects each goes
  // through Add, else through AddObject. A list may place them all in one go.
  virtual void AddMany(const std::vector<std::string>& Strings, const std::vector<TObject*>& Objects);
  // Compares two items as IndexOf does.
  virtual Integer CompareStrings(const std::string& S1, const std::string& S2) const;
  [[noreturn]] void Error(const std::string& Msg, Integer Data) const;

 private:
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
  bool strictDelimiter_ = false;
  Integer updateCount_ = 0;
  bool byteOrderMark_ = false;  // the text read last began with a UTF-8 byte order mark: saved with it again
};

class TStringList;
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override;
  std::string ClassName() const override { return "TStringList"; }

  Integer GetCount() const override { return static_cast<Integer>(items_.size() + pendingCount_); }
  std::string Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;
  // In a sorted list the item goes to its place; a duplicate follows Duplicates.
  Integer AddObject(const std::string& S, TObject* AObject) override;
  Integer IndexOf(const std::string& S) const override;
  void Exchange(Integer Index1, Integer Index2) override;
  void SetText(const std::string& Value) override;

  // What the waiting items stand on: runs of them only in a sorted list, each run in key order
  // (of equal keys the later added first) with each key made from its string by the list's
  // rule, each run at least twice the length of the next, and the count of waiting items true.
  void CheckInvariants() const;

  // Binary search of a sorted list: true when found; Index is the place either way.
  bool Find(const std::string& S, Integer& Index) const;
  virtual void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  bool GetSorted() const { return sorted_; }
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);
  // When set, the list frees its objects as items go.
  bool GetOwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool Updating) override;
  void AddMany(const std::vector<std::string>& Strings, const std::vector<TObject*>& Objects) override;
  // Final: sorting compares keys made once per string by the same rule (SortKey).
  Integer CompareStrings(const std::string& S1, const std::string& S2) const final;
  virtual void Changed();
  virtual void Changing();

 private:
  struct TItem {
    std::string S;
    TObject* Object = nullptr;
  };
  // An item added to a long sorted list waits, with its key, in a run of such items kept in
  // order; the runs are merged as they grow (each the size of at least two of the next) and into
  // the list when it is next read. So n items added one by one cost n log n, not a move of half
  // the list each, and each Add still tells the index its item has.
  struct TPending {
    std::string Key;
    uint64_t Order;  // later adds have greater numbers and go before the equal items there
    TItem Item;
  };
  using TRun = std::vector<TPending>;
  // The list with the waiting items in their places; everything that reads or changes the
  // list's places does this first.
  void Settle() const;
  // Whether two items next to each other compare equal (in a sorted list: any two).
  bool HoldsEqualNeighbours() const;
  static TRun MergeRuns(TRun& A, TRun& B);
  Integer AddSorted(const std::string& S, TObject* AObject);
  void InsertItem(Integer Index, const std::string& S, TObject* AObject);
  void CheckIndex(Integer Index) const;
  void QuickSort(const TStringListSortCompare& Compare);
  // S as CompareStrings sees it: two keys compare as bytes the way their strings compare.
  std::string SortKey(const std::string& S) const;
  mutable std::vector<TItem> items_;
  mutable std::vector<TRun> runs_;
  mutable size_t pendingCount_ = 0;
  uint64_t addOrder_ = 0;
  // The list may hold items that compare equal (added with dupAccept, or before it was sorted or
  // its letter case told apart): then a duplicate's index is the one a search of the whole list
  // finds.
  bool mayHoldEqual_ = false;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// TCollection / TCollectionItem: a list of items that belong to it.

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  // Joins Collection (when given) at its end.
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  std::string ClassName() const override { return "TCollectionItem"; }
  TCollection* GetCollection() const { return collection_; }
  // Moves the item to another collection (or out of any with nullptr).
  void SetCollection(TCollection* Value);
  Integer GetIndex() const;
  void SetIndex(Integer Value);
  Integer GetID() const { return id_; }
  virtual std::string GetDisplayName() const { return ClassName(); }

 protected:
  // Tells the collection that this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  Integer id_ = 0;
};

using TCollectionItemFactory = std::function<TCollectionItem*(TCollection* Collection)>;

class TCollection : public TPersistent {
 public:
  explicit TCollection(TCollectionItemFactory ItemFactory, TPersistent* Owner = nullptr);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  std::string ClassName() const override { return "TCollection"; }

  // A factory making items of class T (constructed with the collection).
  template <typename T>
  static TCollectionItemFactory ItemsOf() {
    return [](TCollection* c) -> TCollectionItem* { return new T(c); };
  }

  TCollectionItem* Add();
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer GetCount() const { return static_cast<Integer>(items_.size()); }
  TCollectionItem* GetItem(Integer Index) const;
  TCollectionItem* operator[](Integer Index) const { return GetItem(Index); }
  TCollectionItem* FindItemID(Integer ID) const;
  TPersistent* GetOwner() const { return owner_; }
  void BeginUpdate();
  void EndUpdate();
  Integer GetUpdateCount() const { return updateCount_; }
  // Copies items from another collection by assigning each new item from its source.
  void Assign(TPersistent* Source) override;

  // Called after a change: Item is the changed item, or nullptr when the whole collection changed.
  std::function<void(TCollection* Sender, TCollectionItem* Item)> OnUpdate;

 protected:
  virtual void Update(TCollectionItem* Item);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  TCollectionItemFactory factory_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  Integer nextId_ = 0;
  Integer updateCount_ = 0;
  bool destroying_ = false;
};
