// The settings stores find sections, keys and sub-keys through indexes that each change keeps up
// to date: after every change of a sequence, what they read agrees with a file parsed afresh and
// with a plain scan of every section.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "support/TestSupport.h"

namespace {

// Everything a reader can ask of a store, in one text: sections, their keys and values, and the
// values of a set of names asked one by one (present or not).
std::string ReadAll(TCustomIniFile& Ini, const std::vector<std::string>& Names) {
  // Names serve twice: they are also appended as section names, so sections that are absent,
  // repeated or spelled in another letter case get asked for, not just those ReadSections lists.
  std::string R;
  TStringList Sections;
  Ini.ReadSections(&Sections);
  std::vector<std::string> Asked = Sections.ToVector();
  Asked.insert(Asked.end(), Names.begin(), Names.end());
  for (const std::string& S : Asked) {
    TStringList Keys, Values;
    Ini.ReadSection(S, &Keys);
    Ini.ReadSectionValues(S, &Values);
    R += "[" + S + "] " + Keys.GetCommaText() + " | " + Values.GetCommaText() + "\n";
    for (const std::string& K : Names) R += "  " + K + "=" + Ini.ReadString(S, K, "<none>") + "\n";
  }
  return R;
}

TEST(IniIndexes, ABatchEndsAsTheSameChangesMadeOneByOneAndReadsAsAFreshParseMeanwhile) {
  // Each oddity here is used by a change below: sections met again in another letter case (A and
  // a, B and b), a key given twice in one section (K and k), blank lines before the next header, a
  // key before any header, and a section holding only a comment.
  const std::string Text =
      "; settings\n"
      "loose=before any section\n"
      "[A]\n"
      "K=1\n"
      "k=2\n"
      "other=3\n"
      "\n"
      "\n"
      "[B]\n"
      "x=1\n"
      "[a]\n"
      "K=second section of the name\n"
      "y=4\n"
      "[C]\n"
      "; only a comment\n"
      "\n"
      "[b]\n"
      "x=again\n";
  const std::string Dir = HomeDir("indexed-ini");
  const std::string OneByOne = Dir + "/one.ini", Batched = Dir + "/batch.ini";
  // Both files must start from the same bytes, since the test ends by comparing them byte for
  // byte.
  WriteFileBytesAtomic(OneByOne, Text);
  WriteFileBytesAtomic(Batched, Text);
  TIniFile One(OneByOne), Batch(Batched);
  const std::vector<std::string> Names = {"K", "k", "other", "x", "y", "new", "n2", "A", "b", ""};
  using TChange = std::function<void(TCustomIniFile&)>;
  // The order matters, as each change works on what the earlier ones left: "new" and "n2" are
  // added before the step that deletes them, and B is erased before it is written again.
  const std::vector<std::pair<std::string, TChange>> Changes = {
      {"the first of two keys of a name deleted", [](TCustomIniFile& I) { I.DeleteKey("A", "K"); }},
      {"the second deleted too", [](TCustomIniFile& I) { I.DeleteKey("a", "k"); }},
      {"a missing key deleted", [](TCustomIniFile& I) { I.DeleteKey("A", "missing"); }},
      {"a key added where blank lines end the section", [](TCustomIniFile& I) { I.WriteString("A", "new", "v"); }},
      {"a key added to the section's later twin's name", [](TCustomIniFile& I) { I.WriteString("a", "n2", "w"); }},
      {"a section of two parts erased", [](TCustomIniFile& I) { I.EraseSection("b"); }},
      {"a missing section erased", [](TCustomIniFile& I) { I.EraseSection("missing"); }},
      {"an erased section written again", [](TCustomIniFile& I) { I.WriteString("B", "x", "back"); }},
      {"a value of two lines", [](TCustomIniFile& I) { I.WriteString("C", "y", "one\ntwo"); }},
      {"a key outside any section asked to go (it stays)", [](TCustomIniFile& I) { I.DeleteKey("", "loose"); }},
      {"a value replaced", [](TCustomIniFile& I) { I.WriteString("a", "other", "replaced"); }},
      {"every key of a section deleted, the section kept", [](TCustomIniFile& I) {
         I.DeleteKey("A", "other");
         I.DeleteKey("A", "new");
         I.DeleteKey("A", "n2");
       }},
      {"the first section erased and made again", [](TCustomIniFile& I) {
         I.EraseSection("A");
         I.WriteString("A", "K", "last");
       }},
  };
  // From here Batch keeps its changes in memory until EndUpdate, while One saves each change as it
  // is made. The same indexes in Batch thus have to survive the whole sequence.
  Batch.BeginUpdate();
  for (const auto& [Name, Change] : Changes) {
    SCOPED_TRACE(Name);
    Change(One);
    Change(Batch);
    // Comparing after each change, not only at the end, catches an index that is wrong for a while
    // and names the step that upset it.
    EXPECT_EQ(ReadAll(Batch, Names), ReadAll(One, Names));
  }
  // The batch reaches its file only here, so the files can't be compared earlier.
  Batch.EndUpdate();
  EXPECT_EQ(ReadFileBytes(Batched), ReadFileBytes(OneByOne));
}

// The registry's sub-keys, asked through every road, against a scan of every section of its file.
class RegistryIndexes : public ::testing::Test {
 protected:
  // The backslash right after the key's length is what separates a sub-key from a longer name. For
  // the key Software\Q (10 bytes), Software\Q\A has a backslash at index 10 and is under it;
  // Software\QQ\z has a Q there and is not.
  static bool IsUnder(const std::string& Section, const std::string& Key) {
    return Key.empty() || AnsiSameText(Section, Key) ||
           (Section.size() > Key.size() && Section[Key.size()] == '\\' && AnsiSameText(Section.substr(0, Key.size()), Key));
  }
  static std::vector<std::string> Sections() { return LoadIniDocument(RegistryFileName(HKEY_CURRENT_USER)).Sections(); }
  // GetKeyNames as a scan: the first part of the name of each section under Key, once.
  static std::vector<std::string> ScanKeyNames(const std::string& Key, bool CaseSensitive) {
    TStringList L;
    // This decides whether A and a count as one name, of which the first spelling met is kept, or
    // as two.
    L.SetCaseSensitive(CaseSensitive);
    for (const std::string& S : Sections()) {
      // The key's own section is skipped: it names no sub-key, and nothing would follow the
      // separator that the next line steps over.
      if (!IsUnder(S, Key) || AnsiSameText(S, Key)) continue;
      // With the key Software\Q, the section Software\Q\B\C\D leaves B\C\D, of which only B is a
      // direct sub-key. A rest without a backslash is taken whole.
      const std::string Rest = Key.empty() ? S : S.substr(Key.size() + 1);
      const std::string First = Rest.substr(0, Rest.find('\\'));
      if (L.IndexOf(First) < 0) L.Add(First);
    }
    return L.ToVector();
  }
  // A key exists if a section lies anywhere below it, even when it has no section of its own.
  static bool ScanKeyExists(const std::string& Key) {
    for (const std::string& S : Sections())
      if (IsUnder(S, Key)) return true;
    return false;
  }
  void Check(const std::string& Step) {
    SCOPED_TRACE(Step);
    for (const std::string& K : Asked) {
      SCOPED_TRACE(K);
      TRegistry R;
      EXPECT_EQ(R.KeyExists("\\" + K), ScanKeyExists(K));
      // A key that can't be opened has no names to compare, so its check ends with KeyExists.
      if (!R.OpenKeyReadOnly("\\" + K)) continue;
      for (bool Case : {false, true}) {
        TStringList L;
        // Set before the call, because the list's own setting is expected to govern how
        // GetKeyNames merges names.
        L.SetCaseSensitive(Case);
        R.GetKeyNames(&L);
        EXPECT_EQ(L.ToVector(), ScanKeyNames(K, Case)) << (Case ? "letter case told apart" : "");
      }
      TRegistryIniFile Ini(K);
      TStringList L;
      Ini.ReadSections(&L);
      EXPECT_EQ(L.ToVector(), ScanKeyNames(K, false));
    }
  }
  // Besides the root and real keys, this holds near misses: Soft begins Software but is no key,
  // and QQ, "Q B" and AB each extend the name of another key.
  const std::vector<std::string> Asked = {"",      "Software",         "software\\q",  "Software\\Q\\A", "Software\\Q\\B",
                                          "Soft", "Software\\Q\\A\\x", "Software\\QQ", "Software\\Q B",  "Software\\Q\\AB"};
};

TEST_F(RegistryIndexes, SubKeysAgreeWithAScanOfEverySectionAfterEachChange) {
  // The two names in escaped bytes are é and É in UTF-8, so letter case outside ASCII is covered
  // too.
  const char* Keys[] = {"Software\\Q\\A",       "Software\\q\\a\\x",    "Software\\Q\\a\\X\\deep", "Software\\Q\\AB",
                        "Software\\Q B",        "Software\\QQ\\z",      "Software\\Q\\B\\C\\D",    "Software\\Q\\b\\c",
                        "Software\\Q\\A\\y",    "Software\\Q\\\xC3\xA9", "Software\\Q\\\xC3\x89\\f", "Other"};
  for (const char* K : Keys) {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(std::string("\\") + K, true));
    R.WriteString("v", K);
  }
  Check("made");
  // These run in order: the second delete must fail because the first removed the key, and the
  // last one leaves only Other.
  const std::vector<std::pair<std::string, std::function<void()>>> Changes = {
      {"a key with sub-keys of another letter case deleted", [] { EXPECT_TRUE(TRegistry().DeleteKey("\\Software\\Q\\A")); }},
      {"a missing key deleted", [] { EXPECT_FALSE(TRegistry().DeleteKey("\\Software\\Q\\A")); }},
      {"a key whose name begins another's deleted", [] { EXPECT_TRUE(TRegistry().DeleteKey("\\Software\\QQ")); }},
      {"a key made again below one deleted",
       [] {
         TRegistry R;
         ASSERT_TRUE(R.OpenKey("\\Software\\Q\\A\\again", true));
       }},
      {"a section erased through the INI interface", [] { TRegistryIniFile("Software\\Q").EraseSection("B"); }},
      {"everything under a key deleted", [] { EXPECT_TRUE(TRegistry().DeleteKey("\\Software")); }},
  };
  for (const auto& [Name, Change] : Changes) {
    Change();
    Check(Name);
  }
  // Other lies outside Software, so the last change did not remove it.
  TRegistry().DeleteKey("\\Other");
  // The store's file goes too, as it was before: other tests make it a pipe.
  DeleteFile(RegistryFileName(HKEY_CURRENT_USER));
}

}  // namespace
