/*
 * Implements the basic containers: a list of raw pointers, lists of strings with objects attached,
 * and collections that own their items. The general string list builds its text, delimited and
 * name=value forms on a few basic operations, which the concrete list supplies over a vector. Past
 * a small size, single adds to a sorted string list wait in sorted runs beside that vector, and
 * operations that need true positions call Settle first to merge them in. Updates nest by a
 * counter, so that a batch of changes is announced once, when the outermost one closes.
 */
#include "platform/core/Classes.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/core/Invariants.h"
#include "platform/core/KeyedSort.h"

std::string VersionNumberToText(Cardinal Number) {
  return std::to_string(Number >> 24) + "." + std::to_string((Number >> 16) & 0xFF) + "." +
         std::to_string((Number >> 8) & 0xFF) + "." + std::to_string(Number & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// TList

void TList::Check(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}
Integer TList::Add(void* Item) {
  items_.push_back(Item);
  return GetCount() - 1;
}
void TList::Insert(Integer Index, void* Item) {
  // Index may equal the count, which appends; Check would refuse that value.
  if (Index < 0 || Index > GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  items_.insert(items_.begin() + Index, Item);
}
void TList::Delete(Integer Index) {
  Check(Index);
  items_.erase(items_.begin() + Index);
}
Integer TList::Remove(void* Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}
void* TList::Extract(void* Item) {
  Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  Delete(i);
  return Item;
}
Integer TList::IndexOf(void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<Integer>(it - items_.begin());
}
void TList::Exchange(Integer Index1, Integer Index2) {
  Check(Index1);
  Check(Index2);
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
}
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  Check(CurIndex);
  Check(NewIndex);
  void* item = items_[static_cast<size_t>(CurIndex)];
  items_.erase(items_.begin() + CurIndex);
  // NewIndex is the place after the removal: moving 0 to 2 in A B C D leaves B C D, then gives B C
  // A D.
  items_.insert(items_.begin() + NewIndex, item);
}
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }
// Stable: items for which Compare gives 0 keep their order.
void TList::Sort(const TListSortCompare& Compare) {
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
}
void* TList::Get(Integer Index) const {
  Check(Index);
  return items_[static_cast<size_t>(Index)];
}
void TList::Put(Integer Index, void* Item) {
  Check(Index);
  items_[static_cast<size_t>(Index)] = Item;
}
// Growing fills the new places with null; shrinking drops the pointers and frees nothing they
// point to.
void TList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw EListError("List count out of bounds (" + IntToStr(NewCount) + ")");
  items_.resize(static_cast<size_t>(NewCount), nullptr);
}
void TList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < GetCount()) throw EListError("List capacity out of bounds (" + IntToStr(NewCapacity) + ")");
  items_.reserve(static_cast<size_t>(NewCapacity));
}

// ---------------------------------------------------------------------------------------------
// TStrings

TObject* TStrings::GetObject(Integer Index) const {
  (void)Index;
  return nullptr;
}
void TStrings::Put(Integer Index, const std::string& S) {
  // Read before the deletion, which would lose the object along with the old string.
  TObject* o = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, o);
}
void TStrings::PutObject(Integer Index, TObject* AObject) {
  (void)Index;
  (void)AObject;
}
Integer TStrings::AddObject(const std::string& S, TObject* AObject) {
  Integer i = GetCount();
  InsertObject(i, S, AObject);
  return i;
}
// Objects is either empty or runs parallel to Strings; its length is not checked, so a shorter one
// would be read past its end.
void TStrings::AddMany(const std::vector<std::string>& Strings, const std::vector<TObject*>& Objects) {
  for (size_t i = 0; i < Strings.size(); ++i)
    if (Objects.empty()) Add(Strings[i]);
    else AddObject(Strings[i], Objects[i]);
}
void TStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  // Everything is copied out before the first add, so a list added to itself is doubled instead of
  // being read while it grows.
  std::vector<std::string> s;
  std::vector<TObject*> o;
  const Integer n = Strings->GetCount();
  s.reserve(static_cast<size_t>(n));
  o.reserve(static_cast<size_t>(n));
  for (Integer i = 0; i < n; ++i) {
    s.push_back(Strings->Get(i));
    o.push_back(Strings->GetObject(i));
  }
  BeginUpdate();
  try {
    AddMany(s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
void TStrings::AddStrings(const std::vector<std::string>& Strings) {
  BeginUpdate();
  try {
    AddMany(Strings, {});
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
Integer TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
  return AnsiCompareText(S1, S2);
}
Integer TStrings::IndexOf(const std::string& S) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}
Integer TStrings::IndexOfName(const std::string& Name) const {
  for (Integer i = 0; i < GetCount(); ++i) {
    std::string s = Get(i);
    // The first separator ends the name, so with "=" the line "a=b=c" is named "a"; a line without
    // a separator has no name and is passed over.
    size_t p = s.find(nameValueSeparator_);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}
Integer TStrings::IndexOfObject(const TObject* AObject) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}
void TStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  try {
    std::string s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    std::string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    // NewIndex counts places after this deletion, as in TList::Move.
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
bool TStrings::Equals(const TStrings* Strings) const {
  if (!Strings || Strings->GetCount() != GetCount()) return false;
  for (Integer i = 0; i < GetCount(); ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

// Every line gets a line break, the last one too, so a list holding one empty string gives a bare
// break while an empty list gives no text. SetText tells the two apart again.
std::string TStrings::GetText() const {
  std::string r;
  for (Integer i = 0; i < GetCount(); ++i) r += Get(i) + "\r\n";
  return r;
}
void TStrings::SetText(const std::string& Value) {
  BeginUpdate();
  try {
    Clear();
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < Value.size()) {
      size_t e = Value.find_first_of("\r\n", i);
      if (e == std::string::npos) e = Value.size();
      lines.push_back(Value.substr(i, e - i));
      // CR, LF and the pair CR LF each end one line. In "a\r\nb" the break is found at 1, this
      // step moves to 2, and the next line starts at 3. Two LFs in a row give an empty line
      // between them, but a break at the very end adds none.
      if (e < Value.size() && Value[e] == '\r' && e + 1 < Value.size() && Value[e + 1] == '\n') ++e;
      i = e + 1;
    }
    AddMany(lines, {});
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::GetDelimitedText() const {
  Integer n = GetCount();
  // Without the quotes a single empty string would give empty text, which SetDelimitedText reads
  // as no items at all.
  if (n == 1 && Get(0).empty()) return std::string(2, quoteChar_);
  std::string r;
  for (Integer i = 0; i < n; ++i) {
    std::string s = Get(i);
    bool quote = false;
    for (char c : s) {
      unsigned char u = static_cast<unsigned char>(c);
      // Such characters would split the item or be taken for its quoting when read back. With a
      // comma as delimiter and strict mode off, the items a and b c become a,"b c".
      if (c == quoteChar_ || c == delimiter_ || u == 0 || (!strictDelimiter_ && u <= 32)) {
        quote = true;
        break;
      }
    }
    if (i > 0) r += delimiter_;
    r += quote ? AnsiQuotedStr(s, quoteChar_) : s;
  }
  return r;
}
void TStrings::SetDelimitedText(const std::string& Value) {
  // In non-strict mode control characters and spaces around items are skipped, and an unquoted
  // blank also ends an item, so "a b" is two items. The bounds test lets the loops below run up to
  // the end of the text.
  auto blank = [&](size_t i) {
    return i < Value.size() && static_cast<unsigned char>(Value[i]) <= 32 && !strictDelimiter_;
  };
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    while (blank(p)) ++p;
    while (p < Value.size()) {
      std::string s;
      if (Value[p] == quoteChar_) {
        s = AnsiExtractQuotedStr(Value, p, quoteChar_);
      } else {
        size_t b = p;
        while (p < Value.size() && Value[p] != delimiter_ &&
               (strictDelimiter_ || static_cast<unsigned char>(Value[p]) > 32))
          ++p;
        s = Value.substr(b, p - b);
      }
      Add(s);
      while (blank(p)) ++p;
      if (p < Value.size() && Value[p] == delimiter_) {
        // A delimiter as the last character stands for one more empty item, which the outer loop
        // would not reach: "a," gives "a" and "". In "a,,b" the middle item comes from the loop
        // itself, which reads an empty run between the two commas.
        if (p + 1 == Value.size()) Add("");
        do {
          ++p;
        } while (blank(p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
std::string TStrings::GetCommaText() const {
  // GetDelimitedText takes its format from the object's fields, so the comma format is swapped in
  // for the call; the cast permits that in a const getter.
  TStrings* self = const_cast<TStrings*>(this);
  char d = delimiter_, q = quoteChar_;
  bool st = strictDelimiter_;
  self->delimiter_ = ',';
  self->quoteChar_ = '"';
  self->strictDelimiter_ = false;
  std::string r = GetDelimitedText();
  self->delimiter_ = d;
  self->quoteChar_ = q;
  self->strictDelimiter_ = st;
  return r;
}
void TStrings::SetCommaText(const std::string& Value) {
  char d = delimiter_, q = quoteChar_;
  bool st = strictDelimiter_;
  delimiter_ = ',';
  quoteChar_ = '"';
  strictDelimiter_ = false;
  try {
    SetDelimitedText(Value);
  } catch (...) {
    // The caller's own format comes back even when parsing fails, before the exception goes on.
    delimiter_ = d, quoteChar_ = q, strictDelimiter_ = st;
    throw;
  }
  delimiter_ = d, quoteChar_ = q, strictDelimiter_ = st;
}

std::string TStrings::GetName(Integer Index) const {
  std::string s = Get(Index);
  size_t p = s.find(nameValueSeparator_);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}
std::string TStrings::GetValue(const std::string& Name) const {
  Integer i = IndexOfName(Name);
  if (i < 0) return std::string();
  std::string s = Get(i);
  // IndexOfName only returns lines that contain the separator, so the find succeeds here. The rest
  // of the line is the value, further separators included: "a=b=c" gives "b=c".
  return s.substr(s.find(nameValueSeparator_) + 1);
}
// An empty value removes the line instead of storing "Name="; removing a name that is not there
// does nothing. Only the first line of that name is changed.
void TStrings::SetValue(const std::string& Name, const std::string& Value) {
  Integer i = IndexOfName(Name);
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line = Name + nameValueSeparator_ + Value;
  if (i < 0) Add(line);
  else Put(i, line);
}
std::string TStrings::GetValueFromIndex(Integer Index) const {
  std::string s = Get(Index);
  size_t p = s.find(nameValueSeparator_);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}
// An empty value deletes the line, so the lines after it move up by one; a loop over rising
// indexes has to allow for that.
void TStrings::SetValueFromIndex(Integer Index, const std::string& Value) {
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  Put(Index, GetName(Index) + nameValueSeparator_ + Value);
}

// Only the outermost call reaches SetUpdateState. Each BeginUpdate needs its EndUpdate on the
// exception path too, or the list stays silent for good.
void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}
void TStrings::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// A file's or stream's lines: a UTF-8 byte order mark is no text, but is written back as it came.
static const char kByteOrderMark[] = "\xEF\xBB\xBF";
void TStrings::LoadFromStream(TStream* Stream) {
  std::string Data = Stream->ReadRest();
  // Data shorter than three bytes compares unequal, so it is kept whole as text.
  const bool Mark = Data.compare(0, 3, kByteOrderMark) == 0;
  SetText(Mark ? Data.substr(3) : Data);
  // Set only after SetText has succeeded; a failed load leaves the old setting.
  byteOrderMark_ = Mark;
}
void TStrings::LoadFromFile(const std::string& FileName, size_t MaxBytes) {
  TStringStream Bytes(ReadFileBytes(FileName, MaxBytes, "a text file read whole"));
  LoadFromStream(&Bytes);
}
void TStrings::SaveToFile(const std::string& FileName) const {
  WriteFileBytesAtomic(FileName, (byteOrderMark_ ? kByteOrderMark : "") + GetText());
}
void TStrings::SaveToStream(TStream* Stream) const {
  Stream->WriteString((byteOrderMark_ ? kByteOrderMark : "") + GetText());
}
std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> r;
  for (Integer i = 0; i < GetCount(); ++i) r.push_back(Get(i));
  return r;
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TStrings*>(Source)) {
    // Clear below would empty the source as well if a list were assigned to itself.
    if (s == this) return;
    BeginUpdate();
    try {
      Clear();
      delimiter_ = s->delimiter_;
      quoteChar_ = s->quoteChar_;
      nameValueSeparator_ = s->nameValueSeparator_;
      strictDelimiter_ = s->strictDelimiter_;
      AddStrings(s);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::Error(const std::string& Msg, Integer Data) const {
  throw EStringListError(StringReplace(Msg, "%d", IntToStr(Data), {}));
}

// ---------------------------------------------------------------------------------------------
// TStringList

static const char* kIndexError = "List index out of bounds (%d)";

// The handlers go first, so that none is called with a list being destroyed. Settle brings waiting
// items into the vector, where the loop below can reach the objects they own.
TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  Settle();
  if (ownsObjects_)
    for (TItem& it : items_) delete it.Object;
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(kIndexError, Index);
}
void TStringList::Changed() {
  if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}
void TStringList::Changing() {
  if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}
// Calls the handlers directly instead of through Changing: BeginUpdate has already raised the
// counter when it gets here, so Changing would stay silent.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    if (OnChanging) OnChanging(this);
  } else if (OnChange) {
    OnChange(this);
  }
}
Integer TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return caseSensitive_ ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
std::string TStringList::Get(Integer Index) const {
  Settle();
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].S;
}
TObject* TStringList::GetObject(Integer Index) const {
  Settle();
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].Object;
}
void TStringList::Put(Integer Index, const std::string& S) {
  // A new string in the same place could break the order the binary searches rely on. Objects play
  // no part in that order, so PutObject has no such test.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  Settle();
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].S = S;
  Changed();
}
void TStringList::PutObject(Integer Index, TObject* AObject) {
  Settle();
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}
void TStringList::Clear() {
  Settle();
  if (items_.empty()) return;
  Changing();
  std::vector<TItem> old;
  // Swapped out before the objects are deleted, so code run by their destructors finds the list
  // already empty.
  old.swap(items_);
  mayHoldEqual_ = false;
  if (ownsObjects_)
    for (TItem& it : old) delete it.Object;
  Changed();
}
void TStringList::Delete(Integer Index) {
  Settle();
  CheckIndex(Index);
  Changing();
  TObject* o = items_[static_cast<size_t>(Index)].Object;
  items_.erase(items_.begin() + Index);
  if (ownsObjects_) delete o;
  Changed();
}
// Checks neither the index nor the sort order: callers pass a place that is valid and, in a sorted
// list, keeps the order.
void TStringList::InsertItem(Integer Index, const std::string& S, TObject* AObject) {
  Settle();
  Changing();
  items_.insert(items_.begin() + Index, TItem{S, AObject});
  Changed();
}
void TStringList::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > GetCount()) Error(kIndexError, Index);
  InsertItem(Index, S, AObject);
}
Integer TStringList::AddObject(const std::string& S, TObject* AObject) {
  if (sorted_) return AddSorted(S, AObject);
  const Integer index = GetCount();
  InsertItem(index, S, AObject);
  return index;
}
// Returns the index the string has once everything waiting is merged in. In a longer list the item
// goes into a run and the vector is left alone, so a series of adds does not shift the vector's
// tail each time.
Integer TStringList::AddSorted(const std::string& S, TObject* AObject) {
  Integer index;
  // With dupError a duplicate raises; with dupIgnore the caller gets the index of the item already
  // there and nothing is added.
  const auto Duplicate = [&](Integer At) {
    if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
    return At;
  };
  // A short list takes the item in its place at once.
  if (!pendingCount_ && items_.size() < 64) {
    if (Find(S, index)) {
      if (duplicates_ != dupAccept) return Duplicate(index);
      // The flag may stay true after the equal items are gone, but false must mean there are none:
      // the code below then takes its own count as the duplicate's index.
      mayHoldEqual_ = true;
    }
    InsertItem(index, S, AObject);
    return index;
  }
  // Its index: the items with smaller keys, in the list and in each run; it goes before the
  // equal ones.
  std::string Key = SortKey(S);
  size_t Less = 0, Hi = items_.size();
  // Binary search for the first item whose key is not smaller; its position is also the number of
  // smaller keys in the vector.
  while (Less < Hi) {
    const size_t Mid = Less + (Hi - Less) / 2;
    if (SortKey(items_[Mid].S) < Key) Less = Mid + 1;
    else Hi = Mid;
  }
  bool Equal = Less < items_.size() && SortKey(items_[Less].S) == Key;
  for (const TRun& R : runs_) {
    auto It = std::lower_bound(R.begin(), R.end(), Key, [](const TPending& P, const std::string& K) { return P.Key < K; });
    // Counts add up because the new item goes before its equals: 40 smaller keys in the vector, 3
    // in one run and 1 in another make the index 44.
    Less += static_cast<size_t>(It - R.begin());
    Equal = Equal || (It != R.end() && It->Key == Key);
  }
  if (Equal && duplicates_ != dupAccept) {
    // With no equal items in the list, the one match stands right after all the smaller keys, so
    // Less is its index and no merge is needed.
    if (!mayHoldEqual_) return Duplicate(static_cast<Integer>(Less));
    // Which of the equal items a search finds depends on the whole list.
    Settle();
    Find(S, index);
    return Duplicate(index);
  }
  if (Equal) mayHoldEqual_ = true;
  Changing();
  runs_.emplace_back();
  runs_.back().push_back(TPending{std::move(Key), ++addOrder_, TItem{S, AObject}});
  ++pendingCount_;
  // Runs merge like carries in a binary counter: sizes 2, 1 and a new 1 become 2, 2 and then 4. An
  // item is therefore merged only a logarithmic number of times, and few runs have to be searched
  // at each add.
  while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() <= runs_.back().size()) {
    TRun Merged = MergeRuns(runs_[runs_.size() - 2], runs_.back());
    runs_.pop_back();
    runs_.back().swap(Merged);
  }
  QUENLOW_CHECK(*this);
  Changed();
  return static_cast<Integer>(Less);
}
void TStringList::CheckInvariants() const {
  size_t Waiting = 0;
  for (size_t r = 0; r < runs_.size(); ++r) {
    const TRun& R = runs_[r];
    QUENLOW_INVARIANT(!R.empty());
    // Run sizes are powers of two that strictly fall, so each is at least double the next.
    if (r + 1 < runs_.size()) QUENLOW_INVARIANT(R.size() >= 2 * runs_[r + 1].size());
    Waiting += R.size();
    // A run changes only as the last one (an add, or the merge that makes it): its items are
    // checked then, so that a list of n adds costs what its merges cost, not n squared.
    if (r + 1 < runs_.size()) continue;
    for (size_t i = 0; i < R.size(); ++i) {
      QUENLOW_INVARIANT(R[i].Key == SortKey(R[i].Item.S));
      QUENLOW_INVARIANT(R[i].Order <= addOrder_);
      if (i) QUENLOW_INVARIANT(R[i - 1].Key < R[i].Key || (R[i - 1].Key == R[i].Key && R[i - 1].Order > R[i].Order));
    }
  }
  QUENLOW_INVARIANT(Waiting == pendingCount_);
  // Items may wait only while the list is sorted; SetSorted settles before it turns the flag off.
  QUENLOW_INVARIANT(!pendingCount_ || sorted_);
}
// Both runs in one, by key; of equal keys the later added first.
TStringList::TRun TStringList::MergeRuns(TRun& A, TRun& B) {
  TRun R;
  R.reserve(A.size() + B.size());
  // The items are moved out, leaving A and B with emptied strings; callers discard both or replace
  // their contents.
  std::merge(std::make_move_iterator(A.begin()), std::make_move_iterator(A.end()), std::make_move_iterator(B.begin()),
             std::make_move_iterator(B.end()), std::back_inserter(R), [](const TPending& X, const TPending& Y) {
               return X.Key < Y.Key || (X.Key == Y.Key && X.Order > Y.Order);
             });
  return R;
}
// Const because it changes only where items are kept, not which items the list holds or their
// order. It raises no events, since AddSorted raised them when each item was added.
void TStringList::Settle() const {
  if (!pendingCount_) return;
  while (runs_.size() >= 2) {
    TRun Merged = MergeRuns(runs_[runs_.size() - 2], runs_.back());
    runs_.pop_back();
    runs_.back().swap(Merged);
  }
  TRun Added;
  Added.swap(runs_.back());
  runs_.clear();
  pendingCount_ = 0;
  // An added item goes before the equal items already there. Few added items (a list read after
  // each Add) find their places by binary searches, folding a few items each; many go in by one
  // walk that folds every item once.
  const size_t N = items_.size();
  size_t Log = 1;
  while ((size_t{1} << Log) < N) ++Log;
  // For 1000 items Log is 10, as 1024 is the first power of two to reach 1000. Up to 99 added
  // items are then searched for, while 100 or more take the walk.
  const bool Search = Added.size() * Log < N;
  const auto PlaceOf = [&](size_t From, const std::string& Key) {
    size_t Lo = From, Hi = N;
    while (Lo < Hi) {
      const size_t Mid = Lo + (Hi - Lo) / 2;
      if (SortKey(items_[Mid].S) < Key) Lo = Mid + 1;
      else Hi = Mid;
    }
    return Lo;
  };
  // A single item is inserted in place, without building a second vector.
  if (Search && Added.size() == 1) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(PlaceOf(0, Added[0].Key)), std::move(Added[0].Item));
    QUENLOW_CHECK(*this);
    return;
  }
  std::vector<TItem> Merged;
  Merged.reserve(N + Added.size());
  size_t j = 0;
  std::string Have = Search || items_.empty() ? std::string() : SortKey(items_[0].S);
  for (TPending& P : Added) {
    if (Search) {
      // Added is in key order, so no place lies before j. Starting the search there also keeps it
      // off the items already moved out, whose strings can no longer be compared.
      for (const size_t At = PlaceOf(j, P.Key); j < At; ++j) Merged.push_back(std::move(items_[j]));
    } else {
      while (j < N && Have < P.Key) {
        Merged.push_back(std::move(items_[j]));
        // Have is the key of the item at j, and is worked out anew only when j advances.
        if (++j < N) Have = SortKey(items_[j].S);
      }
    }
    Merged.push_back(std::move(P.Item));
  }
  for (; j < N; ++j) Merged.push_back(std::move(items_[j]));
  items_.swap(Merged);
  QUENLOW_CHECK(*this);
}
// A sorted list takes many items as one-by-one adds would place them, sorting once: an added
// item goes before the equal items already there (so equal items end up latest first), a
// duplicate is dropped (dupIgnore) or the first one refused ends the load with the items
// before it in the list (dupError). Each string is folded once, not at every comparison.
void TStringList::AddMany(const std::vector<std::string>& Strings, const std::vector<TObject*>& Objects) {
  Settle();
  // Set without looking for equal items, since the flag is allowed to be true when there are none.
  if (sorted_ && duplicates_ == dupAccept) mayHoldEqual_ = true;
  if (!sorted_ || Strings.empty()) {
    TStrings::AddMany(Strings, Objects);
    return;
  }
  const size_t n = Strings.size();
  // The keys go in latest first, so that equal items come out of the stable order that way.
  TSortKeys keys, have;
  keys.Reserve(n);
  for (size_t i = n; i-- > 0;) keys.Add(SortKey(Strings[i]));
  have.Reserve(items_.size());
  for (const TItem& it : items_) have.Add(SortKey(it.S));
  std::vector<char> same;  // same[k]: order[k] has the key of order[k - 1]
  std::vector<size_t> order = StableOrder(keys, &same);
  // Turns positions among the reversed keys back into input indexes. For the input b, a, B with
  // case ignored, the sorted positions 1, 0, 2 become the inputs 1, 2, 0: a, then B, then b, the
  // later of the equals first.
  for (size_t& i : order) i = n - 1 - i;
  const auto key = [&](size_t i) { return keys[n - 1 - i]; };
  std::vector<char> keep(n, 1);
  size_t refused = n;  // dupError: where in the input the first duplicate stands
  if (duplicates_ != dupAccept) {
    size_t j = 0;  // the list's items before j have smaller keys than the group's
    for (size_t g = 0; g < n;) {
      size_t h = g + 1;
      while (h < n && same[h]) ++h;
      // [g, h) holds equal items, latest first: order[h - 1] came first.
      while (j < have.Size() && have[j] < key(order[g])) ++j;
      const bool inList = j < have.Size() && have[j] == key(order[g]);
      // Of a group of equal strings only the earliest in the input is kept, and not even that one
      // when the list already has the key.
      for (size_t k = g; k < h; ++k) keep[order[k]] = !inList && k == h - 1;
      // The first duplicate is the group's earliest string when the list already has the key, and
      // otherwise its second earliest. For x, y, x added to an empty list, the group of x holds
      // inputs 2 and 0, so refused becomes 2.
      if (inList) refused = std::min(refused, order[h - 1]);
      else if (h - g > 1) refused = std::min(refused, order[h - 2]);
      g = h;
    }
    // Replaces the choice made per group: everything before the refused string goes in, and
    // everything from it on is left out, strings without a duplicate too.
    if (duplicates_ == dupError)
      for (size_t i = 0; i < n; ++i) keep[i] = i < refused;
  }
  // When every string is dropped the list stays as it is and no event is raised.
  if (std::find(keep.begin(), keep.end(), 1) != keep.end()) {
    Changing();
    // Copied in the order given, where the texts lie one after another, then moved into place.
    std::vector<TItem> added;
    added.reserve(n);
    // A dropped string leaves a blank entry, so that added keeps the input's indexes, which order
    // uses.
    for (size_t i = 0; i < n; ++i)
      added.push_back(keep[i] ? TItem{Strings[i], Objects.empty() ? nullptr : Objects[i]} : TItem{});
    std::vector<TItem> merged;
    merged.reserve(items_.size() + n);
    size_t j = 0;
    for (size_t i : order) {
      if (!keep[i]) continue;
      // The added item goes before the equal items already there.
      for (; j < items_.size() && have[j] < key(i); ++j) merged.push_back(std::move(items_[j]));
      merged.push_back(std::move(added[i]));
    }
    for (; j < items_.size(); ++j) merged.push_back(std::move(items_[j]));
    items_.swap(merged);
    Changed();
  }
  // Raised last, when the strings before the duplicate are in the list and OnChange has been
  // called.
  if (duplicates_ == dupError && refused < n) throw EStringListError("String list does not allow duplicates");
}
// The merges and AddSorted order strings by this key while Find uses CompareStrings. The two must
// agree on order and equality, so a change to one needs the matching change in the other.
std::string TStringList::SortKey(const std::string& S) const { return caseSensitive_ ? S : AnsiUpperCase(S); }
bool TStringList::Find(const std::string& S, Integer& Index) const {
  Settle();
  Integer lo = 0, hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    Integer mid = lo + (hi - lo) / 2;
    Integer c = CompareStrings(items_[static_cast<size_t>(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates the match is the only one, and lo = mid ends the loop on it,
        // hi being mid - 1 by now. With dupAccept the search goes on to the left and ends at the
        // first of the equal items.
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  // When nothing matches, this is the place where S would keep the list in order.
  Index = lo;
  return found;
}
Integer TStringList::IndexOf(const std::string& S) const {
  if (!sorted_) return TStrings::IndexOf(S);
  Integer i;
  if (!Find(S, i)) return -1;
  return i;
}
void TStringList::Exchange(Integer Index1, Integer Index2) {
  Settle();
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
  Changed();
}
void TStringList::SetText(const std::string& Value) { TStrings::SetText(Value); }

// Stable, whatever its name says, and raises no events; CustomSort adds them. The items stay in
// place until the sorting ends, because Compare reads them from the list by index.
void TStringList::QuickSort(const TStringListSortCompare& Compare) {
  Settle();
  // Sort a permutation, then apply it, so the comparer sees the list's current indexes.
  std::vector<Integer> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return Compare(this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(items_.size());
  for (Integer i : order) sorted.push_back(items_[static_cast<size_t>(i)]);
  items_.swap(sorted);
}
void TStringList::Sort() {
  Settle();
  if (items_.size() < 2) return;
  const std::vector<size_t> order = StableOrderByKey(items_, [this](const TItem& it) { return SortKey(it.S); });
  Changing();
  std::vector<TItem> sorted;
  sorted.reserve(items_.size());
  for (size_t i : order) sorted.push_back(std::move(items_[i]));
  items_.swap(sorted);
  Changed();
}
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  Settle();
  if (items_.size() < 2) return;
  Changing();
  QuickSort(Compare);
  Changed();
}
// Needs a settled list in key order, where equal strings stand side by side, so comparing
// neighbours is enough.
bool TStringList::HoldsEqualNeighbours() const {
  for (size_t i = 1; i < items_.size(); ++i)
    if (SortKey(items_[i - 1].S) == SortKey(items_[i].S)) return true;
  return false;
}
void TStringList::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  // Items may wait only in a sorted list, so they are merged before the flag can go off. Turning
  // it off leaves the strings in their present order.
  Settle();
  if (Value) Sort();
  sorted_ = Value;
  // Adds to an unsorted list do not maintain the flag, and equal strings already present are kept,
  // so it is worked out again here.
  if (Value) mayHoldEqual_ = HoldsEqualNeighbours();
}
void TStringList::SetCaseSensitive(bool Value) {
  if (caseSensitive_ == Value) return;
  // The waiting items' keys follow the old rule.
  Settle();
  caseSensitive_ = Value;
  // The order depends on the rule: B stands before a by plain bytes, but after it once case is
  // ignored. Strings such as a and A can also become equal, hence the new check for equal
  // neighbours.
  if (sorted_) Sort();
  if (sorted_) mayHoldEqual_ = HoldsEqualNeighbours();
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }
// An item takes itself out of its collection; Delete and Clear rely on this and only delete the
// item.
TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}
// The item leaves its old collection before it joins the new one, so it is never in two. With null
// it ends up in none, and the caller then has to delete it.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}
// Searches the collection from its start, so asking every item for its index takes time that grows
// with the square of the count.
Integer TCollectionItem::GetIndex() const {
  if (!collection_) return -1;
  auto& v = collection_->items_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<Integer>(it - v.begin());
}
void TCollectionItem::SetIndex(Integer Value) {
  Integer cur = GetIndex();
  if (cur < 0 || Value == cur) return;
  auto& v = collection_->items_;
  // Out-of-range values are clamped, not refused: among 3 items, 10 becomes 2 and -5 becomes 0.
  if (Value < 0) Value = 0;
  if (Value >= static_cast<Integer>(v.size())) Value = static_cast<Integer>(v.size()) - 1;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}
void TCollectionItem::Changed(bool AllItems) {
  // A null item tells Update that the whole collection may have changed. During an update nothing
  // is sent; EndUpdate sends a single null notice instead.
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemFactory ItemFactory, TPersistent* Owner)
    : factory_(std::move(ItemFactory)), owner_(Owner) {}
TCollection::~TCollection() {
  // Set before Clear, so that the items removed there announce nothing from a collection that is
  // going away.
  destroying_ = true;
  OnUpdate = nullptr;
  Clear();
}
void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // Numbers only count up, so one freed by a deletion is not given out again. An item that moves
  // to another collection gets a new number there.
  Item->id_ = nextId_++;
  Changed();
}
// Detaches the item without deleting it; an item not in the list is merely marked as having no
// collection.
void TCollection::RemoveItem(TCollectionItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it != items_.end()) items_.erase(it);
  Item->collection_ = nullptr;
  if (!destroying_) Changed();
}
TCollectionItem* TCollection::Add() {
  if (!factory_) throw EInvalidOperation("Collection has no item class");
  TCollectionItem* item = factory_(this);
  // An item whose constructor was given the collection has already joined it; this catches a
  // factory that leaves it out.
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}
// The item is appended and then moved, so outside an update a handler can be called twice, the
// first time with the item still at the end.
TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}
void TCollection::Delete(Integer Index) { delete GetItem(Index); }
void TCollection::Clear() {
  if (items_.empty()) return;
  // The loop ends because each deleted item removes itself from the list. Going from the back
  // means no remaining item has to shift.
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}
TCollectionItem* TCollection::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return items_[static_cast<size_t>(Index)];
}
TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* i : items_)
    if (i->id_ == ID) return i;
  return nullptr;
}
void TCollection::BeginUpdate() { ++updateCount_; }
void TCollection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}
void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}
void TCollection::Update(TCollectionItem* Item) {
  if (OnUpdate && !destroying_) OnUpdate(this, Item);
}
void TCollection::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TCollection*>(Source)) {
    if (c == this) return;
    BeginUpdate();
    try {
      Clear();
      // Each copy is made by this collection's own factory and gets a new id. If one fails, the
      // old items are already gone and the copies made so far remain.
      for (TCollectionItem* i : c->items_) Add()->Assign(i);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}
