// Lookup list and persistence of the typed edit.
#include <filesystem>

#include "controls/edits/EditTestSupport.h"
#include "platform/core/IniFiles.h"
#include "support/TestSupport.h"

namespace {

// Two helpers serve the lookup tests: one builds a focused edit with five display entries, the
// other reads what the popup shows.
class AdvEditListsTest : public AdvEditTestBase {
 protected:
  TAdvEdit* LookupEdit() {
    TAdvEdit* E = Make();
    E->GetLookup()->SetEnabled(true);
    E->GetLookup()->GetDisplayList()->SetCommaText("ABCD,abx,bcd,bce,Other");
    Focus(E);
    return E;
  }
  // A hidden popup gives an empty vector, whatever its list control may still hold.
  static std::vector<std::string> Shown(TAdvEdit* E) {
    std::vector<std::string> R;
    if (!E->GetLookupPopup()->GetVisible()) return R;
    TListBox* L = E->GetLookupPopup()->GetListControl();
    for (int i = 0; i < L->GetCount(); ++i) R.push_back(L->GetItems()->GetStrings(i));
    return R;
  }
};

TEST_F(AdvEditListsTest, LookupOffersMatchesAfterNumChars) {
  TAdvEdit* E = LookupEdit();
  // One character is below NumChars, which is 2 here, so nothing is offered until the "b".
  Type("a");
  EXPECT_TRUE(Shown(E).empty());
  Type("b");
  EXPECT_EQ(Shown(E), (std::vector<std::string>{"ABCD", "abx"}));
  E->SetText("");
  // Matching by case leaves "ABCD" out for "ab"; the added "q" then matches no entry.
  E->GetLookup()->SetCaseSensitive(true);
  Type("ab");
  EXPECT_EQ(Shown(E), (std::vector<std::string>{"abx"}));
  Type("q");
  EXPECT_TRUE(Shown(E).empty());
  // A write of 0 or less to NumChars is ignored.
  E->GetLookup()->SetNumChars(0);
  EXPECT_EQ(E->GetLookup()->GetNumChars(), 2);
}

TEST_F(AdvEditListsTest, LookupSelectionValueListAndMulti) {
  TAdvEdit* E = LookupEdit();
  E->GetLookup()->GetValueList()->SetCommaText("v0,v1");  // shorter than the display list
  std::vector<int> Indexes;
  E->OnLookupIndexSelect = [&](TObject*, int I, std::string&) { Indexes.push_back(I); };
  Type("bc");
  ASSERT_EQ(Shown(E).size(), 2u);
  // Down moves to the second match, "bce". It is row 1 of the popup but entry 3 of the display
  // list, and the event reports 3.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(E->GetText(), "bce");  // beyond the value list: the display text
  EXPECT_FALSE(E->GetLookupPopup()->GetVisible());
  E->SetText("");
  Type("AB");
  // Return without Down takes the first match, "ABCD", entry 0, whose counterpart in the value
  // list is "v0".
  Key(VK_RETURN);
  EXPECT_EQ(E->GetText(), "v0");
  EXPECT_EQ(Indexes, (std::vector<int>{3, 0}));
  // Several values: the completion applies to the last one.
  E->OnLookupIndexSelect = nullptr;
  E->GetLookup()->SetMulti(true);
  E->GetLookup()->GetValueList()->Clear();
  E->SetText("x;");
  // The caret goes behind "x;", so the typed "bc" begins a second value. Completing it gives
  // "x;bcd;" with the caret at its end, position 6.
  E->SetSelStart(2);
  Type("bc");
  EXPECT_EQ(Shown(E), (std::vector<std::string>{"bcd", "bce"}));
  Key(VK_RETURN);
  EXPECT_EQ(E->GetText(), "x;bcd;");
  EXPECT_EQ(E->GetSelStart(), 6);
}

TEST_F(AdvEditListsTest, VisiblePopupKeepsItsWidth) {
  TAdvEdit* E = LookupEdit();
  E->GetLookup()->GetDisplayList()->SetCommaText("bb,bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
  Type("bb");
  int W = E->GetLookupPopup()->GetWidth();
  // The text is now "bbbb", which only the long entry matches; the popup must not resize while it
  // stays open.
  Type("bb");
  EXPECT_EQ(Shown(E).size(), 1u);
  EXPECT_EQ(E->GetLookupPopup()->GetWidth(), W);
  Focus(Other());
  EXPECT_FALSE(E->GetLookupPopup()->GetVisible());
}

TEST_F(AdvEditListsTest, PersistenceRoundTrip) {
  std::string Ini = OutputPath("advedit-persist.ini");
  // A file left by an earlier run would count as a saved value.
  std::filesystem::remove(Ini);
  // Every edit gets the same name, which serves as section and as key of the text.
  auto Build = [&](const std::string& Text) {
    auto* E = new TAdvEdit(Form);
    E->SetName("Mail");
    E->SetParent(Form);
    E->SetPrefix("<");
    E->SetSuffix(">");
    E->SetText(Text);
    E->GetPersistence()->SetEnable(true);
    E->GetPersistence()->SetKey(Ini);
    E->GetLookup()->SetEnabled(true);
    E->GetLookup()->SetHistory(true);
    E->GetLookup()->GetDisplayList()->SetCommaText("design");
    return E;
  };
  // Never saved: the design text stays.
  TAdvEdit* A = Build("design-time");
  A->Loaded();
  EXPECT_EQ(A->GetText(), "design-time");
  EXPECT_EQ(A->GetPersistence()->GetSection(), "Mail");
  A->GetLookup()->GetDisplayList()->SetCommaText("d1,d2,d3");
  A->GetLookup()->GetValueList()->SetCommaText("v1,v2,v3");
  A->SetText("kept");
  // No explicit save is made: once the edit is gone, the file must hold its text and lists.
  A->HandleNeeded();
  delete A;
  TIniFile F(Ini);
  EXPECT_EQ(F.ReadString("Mail", "Mail", ""), "<kept>");
  EXPECT_EQ(F.ReadInteger("Mail", "LOOKUPCOUNT", 0), 3);
  // Stored entries are numbered from 1, so number 2 is "v2".
  EXPECT_EQ(F.ReadString("Mail", "LOOKUPVAL2", ""), "v2");
  // The saved lists replace the designed ones, and stay as they are run after run.
  for (int Run = 0; Run < 3; ++Run) {
    TAdvEdit* B = Build("other");
    B->Loaded();
    EXPECT_EQ(B->GetText(), "kept");
    // Appending instead of replacing would leave "design" in the list or make it longer with each
    // run.
    EXPECT_EQ(B->GetLookup()->GetDisplayList()->GetCommaText(), "d1,d2,d3") << Run;
    EXPECT_EQ(B->GetLookup()->GetValueList()->GetCommaText(), "v1,v2,v3") << Run;
    B->HandleNeeded();
    delete B;
  }
  // A stored "@" is the "never saved" mark and is not restored.
  F.WriteString("Mail", "Mail", "@");
  TAdvEdit* C = Build("design-time");
  C->Loaded();
  EXPECT_EQ(C->GetText(), "design-time");
  // Persistence goes off before the delete, so that the file stays as the next step expects it.
  C->GetPersistence()->SetEnable(false);
  delete C;
  // A damaged count far beyond the entries stored reads the entries there are, at once.
  F.WriteInteger("Mail", "LOOKUPCOUNT", 2147483647);
  // The count is the largest 32-bit int, but three entries are stored; reading by the count alone
  // would go on far past "d3".
  TAdvEdit* D = Build("other");
  D->Loaded();
  EXPECT_EQ(D->GetLookup()->GetDisplayList()->GetCommaText(), "d1,d2,d3");
  EXPECT_EQ(D->GetLookup()->GetValueList()->GetCommaText(), "v1,v2,v3");
  D->GetPersistence()->SetEnable(false);
}

TEST_F(AdvEditListsTest, EmptyKeyIsTheProgramsIniFile) {
  auto* E = new TAdvEdit(Form);
  E->SetName("Ed");
  E->GetPersistence()->SetEnable(true);
  E->SavePersistence();
  EXPECT_EQ(E->GetPersistence()->GetKey(), ChangeFileExt(ParamStr(0), ".INI"));
  // With no key set, the save went to a file named after the test program, so it is removed here.
  std::filesystem::remove(E->GetPersistence()->GetKey());
  E->GetPersistence()->SetEnable(false);
}

}  // namespace
