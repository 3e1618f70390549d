#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Classes.h"

namespace {

std::string TempDir() {
  std::string d = std::string(std::getenv("HOME")) + "/classes";
  ForceDirectories(d);
  return d;
}

TEST(StringList, TextAndCommaText) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(l.GetCount(), 4);
  EXPECT_EQ(l.GetText(), "a\r\nb\r\nc\r\nd\r\n");
  struct { const char* In; std::vector<std::string> Items; const char* Out; } cases[] = {
      {"a,b,c", {"a", "b", "c"}, "a,b,c"},
      {"  a , b ", {"a", "b"}, "a,b"},
      {"a b", {"a", "b"}, "a,b"},  // blanks split too
      {"\"a b\",\"x\"\"y\"", {"a b", "x\"y"}, "\"a b\",\"x\"\"y\""},
      {"a,", {"a", ""}, "a,"},
      {"a,,b", {"a", "", "b"}, "a,,b"},
      {"", {}, ""},
      {"\"\"", {""}, "\"\""},
  };
  for (auto& c : cases) {
    l.SetCommaText(c.In);
    EXPECT_EQ(l.ToVector(), c.Items) << c.In;
    EXPECT_EQ(l.GetCommaText(), c.Out) << c.In;
  }
  l.SetDelimiter(';');
  l.SetStrictDelimiter(true);
  l.SetDelimitedText("a b;c");
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"a b", "c"}));
}

TEST(StringList, SortedDuplicatesAndCase) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"pear", "Apple", "apple", "fig"}) l.Add(s);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Apple", "fig", "pear"}));  // dupIgnore, case ignored
  EXPECT_EQ(l.IndexOf("PEAR"), 2);
  EXPECT_EQ(l.IndexOf("kiwi"), -1);
  EXPECT_THROW(l.Insert(0, "x"), EStringListError);
  l.SetDuplicates(dupError);
  EXPECT_THROW(l.Add("FIG"), EStringListError);
  l.SetDuplicates(dupAccept);
  l.Add("FIG");
  EXPECT_EQ(l.GetCount(), 4);
  l.SetCaseSensitive(true);
  TStringList u;
  u.Add("b");
  u.Add("B");
  EXPECT_EQ(u.IndexOf("B"), 0);  // unsorted, case ignored by default
  u.SetCaseSensitive(true);
  EXPECT_EQ(u.IndexOf("B"), 1);
  EXPECT_THROW(u.Get(2), EStringListError);
  EXPECT_THROW(u.Delete(-1), EStringListError);
}

// A sorted list loaded in bulk (AddStrings, SetText) holds exactly what adding the same items one
// by one gives: the same order of equal items, the same duplicates dropped or refused, the same
// objects, for every duplicates rule and letter case, into an empty list and into one with items.
TEST(StringList, SortedBulkLoadsMatchOneByOne) {
  const std::vector<std::string> input = {"pear", "Apple", "apple", "fig", "APPLE", "Fig", "kiwi", "apple",
                                          "", "pear", "b", "B", "a", ""};
  const std::vector<std::vector<std::string>> before = {{}, {"apple", "Kiwi", "zz"}, {"x"}};
  struct TState {
    std::vector<std::string> Items;
    std::vector<TObject*> Objects;
    bool Refused = false;
  };
  auto snapshot = [](const TStringList& l, bool refused) {
    TState s{l.ToVector(), {}, refused};
    for (Integer i = 0; i < l.GetCount(); ++i) s.Objects.push_back(l.GetObject(i));
    return s;
  };
  std::vector<TObject> tags(input.size());
  auto fresh = [&](TDuplicates d, bool cs, const std::vector<std::string>& b) {
    auto l = std::make_unique<TStringList>();
    l->SetSorted(true);
    l->SetDuplicates(dupAccept);
    l->SetCaseSensitive(cs);
    for (const auto& s : b) l->Add(s);
    l->SetDuplicates(d);
    return l;
  };
  TStringList source;
  for (size_t i = 0; i < input.size(); ++i) source.AddObject(input[i], &tags[i]);
  std::string text;
  for (const auto& s : input) text += s + "\r\n";

  for (TDuplicates d : {dupIgnore, dupAccept, dupError})
    for (bool cs : {false, true})
      for (const auto& b : before) {
        SCOPED_TRACE("duplicates " + std::to_string(d) + (cs ? " case-sensitive" : " case ignored") + ", " +
                     std::to_string(b.size()) + " items before");
        // One by one, stopping where a duplicate is refused.
        auto one = fresh(d, cs, b);
        bool refused = false;
        try {
          for (size_t i = 0; i < input.size(); ++i) one->AddObject(input[i], &tags[i]);
        } catch (const EStringListError&) {
          refused = true;
        }
        const TState expected = snapshot(*one, refused);
        EXPECT_EQ(refused, d == dupError);

        auto bulk = fresh(d, cs, b);
        refused = false;
        try {
          bulk->AddStrings(&source);
        } catch (const EStringListError&) {
          refused = true;
        }
        const TState got = snapshot(*bulk, refused);
        EXPECT_EQ(got.Items, expected.Items);
        EXPECT_EQ(got.Objects, expected.Objects);
        EXPECT_EQ(got.Refused, expected.Refused);

        auto plain = fresh(d, cs, b);
        refused = false;
        try {
          plain->AddStrings(input);
        } catch (const EStringListError&) {
          refused = true;
        }
        EXPECT_EQ(plain->ToVector(), expected.Items);
        EXPECT_EQ(refused, expected.Refused);

        // SetText starts from an empty list.
        auto empty = fresh(d, cs, {});
        refused = false;
        try {
          for (const auto& s : input) empty->Add(s);
        } catch (const EStringListError&) {
          refused = true;
        }
        auto loaded = fresh(d, cs, b);
        bool loadRefused = false;
        try {
          loaded->SetText(text);
        } catch (const EStringListError&) {
          loadRefused = true;
        }
        EXPECT_EQ(loaded->ToVector(), empty->ToVector());
        EXPECT_EQ(loadRefused, refused);
      }

  // The order itself, pinned for the rule most easily got wrong: equal items latest first, and
  // before the equal items already in the list.
  auto l = fresh(dupAccept, false, {"apple"});
  l->AddStrings(std::vector<std::string>{"b", "Apple", "APPLE", "a"});
  EXPECT_EQ(l->ToVector(), (std::vector<std::string>{"a", "APPLE", "Apple", "apple", "b"}));

  // A handler told of the change before it happens sees the list as it still is.
  std::vector<std::vector<std::string>> seen;
  l->OnChanging = [&](TObject*) { seen.push_back(l->ToVector()); };
  l->AddStrings(std::vector<std::string>{"c", "A"});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"a", "APPLE", "Apple", "apple", "b"}));
  EXPECT_EQ(l->ToVector(), (std::vector<std::string>{"A", "a", "APPLE", "Apple", "apple", "b", "c"}));
}

// A long sorted list takes items one by one in runs kept aside until it is read: every Add gives
// back the index a plain sorted insert gives (the place, or the equal item's for a duplicate
// ignored), refuses what it refuses, and the list reads the same after each step, for every
// duplicates rule and letter case, also when the rule or the case changes on the way.
TEST(StringList, SortedAddsOneByOneAgreeWithAPlainSortedInsert) {
  struct TModel {
    std::vector<std::string> Items;
    bool Case = false;
    TDuplicates Dups = dupIgnore;
    int Compare(const std::string& A, const std::string& B) const { return Case ? AnsiCompareStr(A, B) : AnsiCompareText(A, B); }
    // The binary search as it always was: the first place not less, or an equal item's place.
    bool Find(const std::string& S, int& Index) const {
      int Lo = 0, Hi = static_cast<int>(Items.size()) - 1;
      bool Found = false;
      while (Lo <= Hi) {
        const int Mid = Lo + (Hi - Lo) / 2;
        const int C = Compare(Items[static_cast<size_t>(Mid)], S);
        if (C < 0) {
          Lo = Mid + 1;
        } else {
          Hi = Mid - 1;
          if (C == 0) {
            Found = true;
            if (Dups != dupAccept) Lo = Mid;
          }
        }
      }
      Index = Lo;
      return Found;
    }
    // The index Add gives, or -2 for a refusal.
    int Add(const std::string& S) {
      int I;
      if (Find(S, I) && Dups != dupAccept) return Dups == dupIgnore ? I : -2;
      Items.insert(Items.begin() + I, S);
      return I;
    }
    void Resort() {
      std::stable_sort(Items.begin(), Items.end(), [&](const std::string& A, const std::string& B) { return Compare(A, B) < 0; });
    }
  };
  const char* Words[] = {"pear", "Apple", "apple", "fig", "APPLE", "Fig", "kiwi", "b", "B", "", "a", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"};
  for (TDuplicates D : {dupIgnore, dupAccept, dupError})
    for (bool Case : {false, true}) {
      SCOPED_TRACE("duplicates " + std::to_string(D) + (Case ? " case-sensitive" : " case ignored"));
      std::mt19937 R(5);
      TStringList L;
      L.SetSorted(true);
      L.SetCaseSensitive(Case);
      L.SetDuplicates(D);
      int Changes = 0;
      L.OnChange = [&](TObject*) { ++Changes; };
      TModel M{{}, Case, D};
      for (int Step = 0; Step < 1500; ++Step) {
        std::string S = Words[R() % 13];
        if (R() % 3) S += std::to_string(R() % 400);
        const int ChangesBefore = Changes;
        const size_t SizeBefore = M.Items.size();
        int Got;
        try {
          Got = L.Add(S);
        } catch (const EStringListError&) {
          Got = -2;
        }
        const int Want = M.Add(S);
        ASSERT_EQ(Got, Want) << Step << " " << S;
        ASSERT_EQ(L.GetCount(), static_cast<int>(M.Items.size())) << Step;
        EXPECT_EQ(Changes - ChangesBefore, static_cast<int>(M.Items.size() - SizeBefore)) << "one change told per item taken";
        if (R() % 50 == 0) {
          ASSERT_EQ(L.ToVector(), M.Items) << Step;  // read now and then: the runs settle
        }
        if (R() % 40 == 0) {
          int A, B;
          EXPECT_EQ(L.Find(S, A), M.Find(S, B));
          EXPECT_EQ(A, B);
        }
        if (Step == 700) {  // equal items may be in the list from here on
          L.SetDuplicates(dupAccept);
          M.Dups = dupAccept;
        }
        if (Step == 900) {
          L.SetDuplicates(D);
          M.Dups = D;
        }
        if (Step == 1100) {
          L.SetCaseSensitive(!Case);
          M.Case = !Case;
          M.Resort();
        }
      }
      EXPECT_EQ(L.ToVector(), M.Items);
    }
}

// Sorting a list already filled keeps equal items in the order they stood, with their objects,
// letter case ignored or not as the list says.
TEST(StringList, SortingKeepsEqualItemsInTheirOrder) {
  const std::vector<std::string> input = {"b", "Apple", "", "apple", "\xC3\xA4", "APPLE", "B", "\xC3\x84", "a"};
  std::vector<TObject> tags(input.size());
  for (bool cs : {false, true}) {
    SCOPED_TRACE(cs ? "case-sensitive" : "case ignored");
    TStringList l;
    l.SetCaseSensitive(cs);
    for (size_t i = 0; i < input.size(); ++i) l.AddObject(input[i], &tags[i]);
    std::vector<size_t> expected(input.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
      return (cs ? AnsiCompareStr(input[a], input[b]) : AnsiCompareText(input[a], input[b])) < 0;
    });
    l.SetSorted(true);
    ASSERT_EQ(l.GetCount(), static_cast<Integer>(input.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(l.Get(static_cast<Integer>(i)), input[expected[i]]);
      EXPECT_EQ(l.GetObject(static_cast<Integer>(i)), &tags[expected[i]]);
    }
  }
}

TEST(StringList, NamesValuesObjectsAndEvents) {
  TStringList l;
  int changes = 0, changing = 0;
  l.OnChange = [&](TObject*) { ++changes; };
  l.OnChanging = [&](TObject*) { ++changing; };
  l.Add("Name=Value");
  l.Add("plain");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(l.GetValue("NAME"), "Value");
  EXPECT_EQ(l.Names(1), "");
  l.SetValue("k", "v");
  EXPECT_EQ(l.Get(2), "k=v");
  l.SetValue("k", "");
  EXPECT_EQ(l.GetCount(), 2);
  changes = 0;
  l.BeginUpdate();
  l.Add("x");
  l.Add("y");
  EXPECT_EQ(changes, 0);
  l.EndUpdate();
  EXPECT_EQ(changes, 1);
  TObject o;
  l.AddObject("obj", &o);
  EXPECT_EQ(l.GetObjects(l.IndexOf("obj")), &o);
  TStringList copy;
  copy.Assign(&l);
  EXPECT_TRUE(copy.Equals(&l));
  TPersistent p;
  EXPECT_THROW(copy.Assign(&p), EConvertError);
}

TEST(StringList, FileRoundTrip) {
  std::string f = TempDir() + "/lines.txt";
  TStringList l;
  l.Add("\xC3\xA9t\xC3\xA9");
  l.Add("");
  l.Add("end");
  l.SaveToFile(f);
  TStringList r;
  r.LoadFromFile(f);
  EXPECT_EQ(r.ToVector(), l.ToVector());
  EXPECT_THROW(r.LoadFromFile(TempDir() + "/missing.txt"), EFOpenError);

  // The same lines in every byte form a file or stream may have: with or without a byte order
  // mark, any line break, with or without one after the last line.
  const std::vector<std::string> Want = {"\xC3\xA9t\xC3\xA9", "", "end"};
  for (const std::string Bom : {"", "\xEF\xBB\xBF"})
    for (const std::string Break : {"\r\n", "\n", "\r"})
      for (const bool Last : {false, true}) {
        const std::string Bytes = Bom + Want[0] + Break + Want[1] + Break + Want[2] + (Last ? Break : "");
        SCOPED_TRACE(testing::PrintToString(Bytes));
        {
          TFileStream fs(f, fmCreate);
          fs.WriteString(Bytes);
        }
        TStringList fromFile, fromStream;
        fromFile.LoadFromFile(f);
        EXPECT_EQ(fromFile.ToVector(), Want);
        TMemoryStream m;
        m.WriteString(Bytes);
        m.SetPosition(0);
        fromStream.LoadFromStream(&m);
        EXPECT_EQ(fromStream.ToVector(), Want);
        // Saved again, the lines keep their byte order mark (or its absence).
        const std::string Saved = Bom + Want[0] + "\r\n" + Want[1] + "\r\n" + Want[2] + "\r\n";
        TStringStream Out;
        fromStream.SaveToStream(&Out);
        EXPECT_EQ(Out.DataString(), Saved);
        fromFile.SaveToFile(f);
        TFileStream Back(f, fmOpenRead);
        EXPECT_EQ(Back.ReadRest(), Saved);
      }
}

TEST(ListTest, PointersAndBounds) {
  TList l;
  int a = 1, b = 2, c = 3;
  l.Add(&a);
  l.Add(&b);
  l.Insert(0, &c);
  EXPECT_EQ(l.IndexOf(&a), 1);
  l.Move(0, 2);
  EXPECT_EQ(l.Last(), &c);
  EXPECT_EQ(l.Remove(&a), 0);
  EXPECT_THROW(l.Get(5), EListError);
  l.Add(nullptr);
  l.Pack();
  EXPECT_EQ(l.GetCount(), 2);
}

class TNamedItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  std::string Name;
  void Assign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TNamedItem*>(Source)) Name = s->Name;
    else TCollectionItem::Assign(Source);
  }
};

TEST(Collection, ItemsBelongToTheCollection) {
  TCollection c(TCollection::ItemsOf<TNamedItem>());
  int updates = 0;
  c.OnUpdate = [&](TCollection*, TCollectionItem*) { ++updates; };
  auto* a = static_cast<TNamedItem*>(c.Add());
  a->Name = "a";
  auto* b = static_cast<TNamedItem*>(c.Insert(0));
  b->Name = "b";
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(b->GetIndex(), 0);
  EXPECT_EQ(c.FindItemID(a->GetID()), a);
  EXPECT_GT(updates, 0);
  delete b;  // an item removes itself
  EXPECT_EQ(c.GetCount(), 1);
  TCollection d(TCollection::ItemsOf<TNamedItem>());
  d.Assign(&c);
  ASSERT_EQ(d.GetCount(), 1);
  EXPECT_EQ(static_cast<TNamedItem*>(d[0])->Name, "a");
  EXPECT_THROW(c.GetItem(3), EListError);
}

TEST(Streams, MemoryAndFile) {
  TMemoryStream m;
  m.WriteString("hello world");
  EXPECT_EQ(m.GetSize(), 11);
  m.SetPosition(6);
  char buf[5];
  m.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);
  EXPECT_EQ(m.Seek(-5, soEnd), 6);
  m.SetSize(5);
  EXPECT_EQ(m.GetPosition(), 5);
  std::string f = TempDir() + "/stream.bin";
  {
    TFileStream fs(f, fmCreate);
    EXPECT_EQ(fs.CopyFrom(&m, 0), 5);
  }
  TMemoryStream back;
  back.LoadFromFile(f);
  EXPECT_EQ(back.DataString(), "hello");
  {
    TFileStream fs(f, fmOpenReadWrite);
    fs.Seek(0, soEnd);
    fs.WriteString("!");
    EXPECT_EQ(fs.GetSize(), 6);
  }
  EXPECT_THROW(TFileStream(TempDir() + "/none/x", fmCreate), EFCreateError);
  try {
    TFileStream(TempDir() + "/nothing.bin", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find("nothing.bin"), std::string::npos);
  }
  EXPECT_EQ(VersionNumberToText(0x01020304), "1.2.3.4");
  EXPECT_EQ(VersionNumberToText(MakeVersionNumber(3, 5, 5, 1)), "3.5.5.1");
}

}  // namespace
