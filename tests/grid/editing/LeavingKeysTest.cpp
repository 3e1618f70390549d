// Every editor kind left by every way out, its value accepted or refused, against a model of the
// records (an id per row): after each step no other record has changed, and the edited record
// holds the value its validator accepted, or its own value when none was accepted. An edit once
// left is over: Escape afterwards changes no cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/RecordGridTest.h"

namespace {

// Column 1 the id, column 2 the value that is edited; the lists offer A and B.
class LeavingKeysTest : public RecordGridTest {
 public:
  using EditorTest::Type;
  void Prepare() override {
    G->SetOptions(G->GetOptions() + TGridOptions{goTabs, goRangeSelect});
    G->GetComboEditor()->GetItems()->SetText("A\nB\n");
    G->GetUniComboEditor()->GetItems()->SetText("A\nB\n");
  }
  TRecords Records() const {
    TRecords R;
    for (int r = 1; r < G->GetRowCount(); ++r) R[G->GetCells(1, r)] = UTF8Encode(G->GetWideCells(2, r));
    return R;
  }
  bool Open() const { return G->GetEditorShown() || G->GetEditorActive() || G->GetEditorMode(); }
};

// An editor kind: how a new value is given to it, and that value as the cell stores it.
struct TKind {
  const char* Name;
  TEditorType Kind;
  std::function<void(LeavingKeysTest&)> Enter;
  std::function<std::string(LeavingKeysTest&)> Value;
  // Keys the editor keeps for itself (a line break in a memo): the edit stays open.
  std::vector<Word> Keeps = {};
};

std::string InplaceText(LeavingKeysTest& T) { return T.G->GetInplaceEditor()->GetText(); }

const std::vector<TKind>& Kinds() {
  static const std::vector<TKind> K = [] {
    auto Is = [](const char* V) { return [V](LeavingKeysTest&) { return std::string(V); }; };
    auto Typed = [](const char* S) { return [S](LeavingKeysTest&) { LeavingKeysTest::Type(S); }; };
    auto Date = [](LeavingKeysTest& T) { return T.G->GetDateEditor()->GetDisplayText(); };
    auto Spin = [](LeavingKeysTest& T) { return T.G->GetSpinEditor()->GetText(); };
    return std::vector<TKind>{
        {"text editor", edNormal, Typed("X"), InplaceText},
        {"number editor", edNumeric, Typed("7"), InplaceText},
        {"capitals editor", edUpperCase, Typed("x"), InplaceText},
        {"password editor", edPassword, Typed("X"), InplaceText},
        {"integer spin editor", edSpinEdit, [](LeavingKeysTest& T) { T.G->GetSpinEditor()->SetValue(42); }, Spin},
        {"decimal spin editor", edFloatSpinEdit,
         [](LeavingKeysTest& T) { T.G->GetSpinEditor()->SetFloatValue(2.5); }, Is("2.50")},
        {"date spin editor", edDateSpinEdit,
         [](LeavingKeysTest& T) { T.G->GetSpinEditor()->SetDateValue(EncodeDate(2007, 12, 31)); }, Spin},
        {"editable drop-down", edComboEdit, [](LeavingKeysTest& T) { T.G->GetComboEditor()->SetText("B"); }, Is("B")},
        {"drop-down list", edComboList, [](LeavingKeysTest& T) { T.G->GetComboEditor()->SetItemIndex(1); }, Is("B")},
        {"edit with button", edEditBtn, [](LeavingKeysTest& T) { T.G->GetEditBtnEditor()->SetText("B"); }, Is("B")},
        {"Unicode edit", edUniEdit, [](LeavingKeysTest& T) { T.G->GetUniEditor()->SetWideText(u"B"); }, Is("B")},
        {"Unicode drop-down", edUniComboEdit,
         [](LeavingKeysTest& T) { T.G->GetUniComboEditor()->SetWideText(u"B"); }, Is("B")},
        {"Unicode drop-down list", edUniComboList,
         [](LeavingKeysTest& T) { T.G->GetUniComboEditor()->SetItemIndex(1); }, Is("B")},
        {"Unicode edit with button", edUniEditBtn,
         [](LeavingKeysTest& T) { T.G->GetUniEditBtnEditor()->SetWideText(u"B"); }, Is("B")},
        {"Unicode memo", edUniMemo, [](LeavingKeysTest& T) { T.G->GetUniMemoEditor()->SetWideText(u"B"); }, Is("B"),
         {VK_RETURN}},
        {"date picker", edDateEdit,
         [](LeavingKeysTest& T) { T.G->GetDateEditor()->SetDate(EncodeDate(2007, 12, 31)); }, Date},
        {"time picker", edTimeEdit,
         [](LeavingKeysTest& T) { T.G->GetDateEditor()->SetTime(EncodeTime(10, 30, 0, 0)); }, Date},
        {"rich text editor", edRichEdit, [](LeavingKeysTest& T) { T.G->GetRichEditor()->SetText("B"); },
         [](LeavingKeysTest& T) { return T.G->GetRichEditor()->GetRtfText(); }},
        {"application's own editor", edCustom, [](LeavingKeysTest& T) { T.Link->Edit->SetText("B"); }, Is("B")},
    };
  }();
  return K;
}

// The ways out of an edit.
enum TWayOut { woEscape, woReturn, woTab, woUp, woDown, woShiftDown, woClick };
const char* WayOutName(TWayOut W) {
  const char* Names[] = {"Escape", "Return", "Tab", "Up", "Down", "Shift+Down", "a click elsewhere"};
  return Names[W];
}
Word WayOutKey(TWayOut W) {
  const Word Keys[] = {VK_ESCAPE, VK_RETURN, VK_TAB, VK_UP, VK_DOWN, VK_DOWN, 0};
  return Keys[W];
}

class LeavingKeysByKind : public LeavingKeysTest, public ::testing::WithParamInterface<size_t> {};

std::string KindName(const ::testing::TestParamInfo<size_t>& Info) {
  std::string N;
  for (const char C : std::string(Kinds()[Info.param].Name))
    if (isalnum(static_cast<unsigned char>(C))) N += C;
    else if (C == ' ' && !N.empty() && N.back() != '_') N += '_';
  return N;
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeavingKeysByKind, ::testing::Range(size_t(0), Kinds().size()), KindName);

// id5's value edited and left by each way out, twice (a refused value keeps the editor open on
// id5: the second time leaves with the text it was given back), then Escape until no edit is
// open and once more.
TEST_P(LeavingKeysByKind, OnlyTheEditedRecordTakesTheValueItsValidatorAccepted) {
  const TKind& E = Kinds()[GetParam()];
  // A new value accepted, a new value refused, and the editor's own reading of the cell refused
  // (a spin editor reads a text that is no number as its minimum).
  enum TValue { vlAccepted, vlRefused, vlUntouchedRefused };
  const char* ValueNames[] = {", accepted", ", refused", ", left untouched and refused"};
  // With AlwaysEdit an editor opens on every cell the edit moves to.
  for (const bool AlwaysEdit : {false, true})
  for (const TValue Mode : {vlAccepted, vlRefused, vlUntouchedRefused})
    for (const TWayOut Way : {woEscape, woReturn, woTab, woUp, woDown, woShiftDown, woClick}) {
      TearDown();
      SetUp();
      G->GetNavigation()->SetAlwaysEdit(AlwaysEdit);
      const bool Refuse = Mode != vlAccepted;
      SCOPED_TRACE(std::string(E.Name) + ValueNames[Mode] + ", left by " + WayOutName(Way) +
                   (AlwaysEdit ? ", editors always open" : ""));
      G->OnGetEditorType = [&](TObject*, Integer ACol, Integer, TEditorType& K) {
        if (ACol == 2) K = E.Kind;
      };
      std::vector<std::string> Asked;
      bool Accepted = false;
      auto Validated = [&](Integer ACol, Integer ARow, const std::string& V, bool& Valid) {
        Asked.push_back(G->GetCells(1, ARow) + "=" + V + "@" + std::to_string(ACol));
        if (Refuse) Valid = false;
        else Accepted = true;
      };
      G->OnCellValidate = [&](TObject*, Integer ACol, Integer ARow, std::string& V, bool& Valid) {
        Validated(ACol, ARow, V, Valid);
      };
      G->OnCellValidateWide = [&](TObject*, Integer ACol, Integer ARow, WideString& V, bool& Valid) {
        Validated(ACol, ARow, UTF8Encode(V), Valid);
      };
      G->SetTopRow(1);
      ClickCell(2, 5);
      Key(VK_F2);
      ASSERT_TRUE(Open());
      if (Mode != vlUntouchedRefused) E.Enter(*this);
      Pump();
      const std::string Value = E.Value(*this);
      const bool Kept = std::find(E.Keeps.begin(), E.Keeps.end(), WayOutKey(Way)) != E.Keeps.end();
      // While an edit is open id5 may show what is typed; every other record is as it was. Once
      // no edit is open, id5 holds the value accepted, or its own.
      auto Check = [&](const std::string& Step) {
        SCOPED_TRACE(Step);
        TRecords Want = Model, Got = Records();
        if (Open()) Got["id5"] = Want["id5"];
        else if (Accepted) Want["id5"] = Value;
        EXPECT_EQ(Got, Want);
      };
      auto Leave = [&] {
        if (Way == woClick) return ClickCell(2, 8);
        if (Way == woShiftDown) InputKeyDown(VK_SHIFT);
        Key(WayOutKey(Way));
        if (Way == woShiftDown) InputKeyUp(VK_SHIFT);
        Pump();
      };
      Leave();
      Check("left once");
      if (Kept) {
        EXPECT_TRUE(Open()) << "the editor keeps the key for itself";
      }
      if (!Open()) {
        Key(VK_ESCAPE);
        Check("Escape right after the edit was left");
      }
      Leave();
      Check("left twice");
      for (int i = 0; i < 3 && Open(); ++i) Key(VK_ESCAPE);
      Check("given up by Escape");
      Key(VK_ESCAPE);
      Check("Escape once the edit was over");
      for (const std::string& A : Asked) {
        EXPECT_EQ(A.substr(0, 4), "id5=") << A;
        EXPECT_EQ(A.substr(A.size() - 2), "@2") << A;
      }
    }
}

}  // namespace
