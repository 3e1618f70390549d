// A fast typist opens a cell's editor with the first key and types on before the editor is up:
// every key of the burst is queued before the first is handled. Whatever the editor kind, the
// cell ends with the keys in the order they were typed.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/editors/EditorTestSupport.h"

namespace {

class FirstKeyTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetColCount(3);
    G->SetRowCount(4);
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    Link = new TPlainEditLink(Form);
    G->SetEditLink(Link);
    G->GetComboEditor()->GetItems()->SetText("abc\nbca\ncab\n");
    G->GetUniComboEditor()->GetItems()->SetText("abc\nbca\ncab\n");
    G->SetCells(1, 1, "old");
    ShowForm();
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    Pump();
  }
  TAdvStringGrid* G = nullptr;
  TPlainEditLink* Link = nullptr;
};

// Every editor kind that takes typed text, with a burst typed onto its cell and what the cell
// then holds.
struct TKindCase {
  const char* Name;
  TEditorType Kind;
  const char* Typed;
  const char* Stored;
  Word Leave = VK_RETURN;
  const char* Before = "old";  // the cell's text when the burst begins
  // The cell's text as the editor stores it, where that is not the text itself.
  std::function<std::string(FirstKeyTest&)> Read = nullptr;
};

const std::vector<TKindCase>& KindCases() {
  static const std::vector<TKindCase> Cases = {
      {"text editor", edNormal, "bca", "bca"},
      {"editable drop-down", edComboEdit, "bca", "bca"},
      {"drop-down list (found by its letters)", edComboList, "ca", "cab"},
      {"spin editor", edSpinEdit, "231", "231"},
      {"edit with button", edEditBtn, "bca", "bca"},
      {"number edit", edNumeric, "231", "231"},
      {"positive number edit", edPositiveNumeric, "231", "231"},
      {"decimal number edit", edFloat, "2.5", "2.5"},
      {"capitals edit", edUpperCase, "bca", "BCA"},
      {"lower case edit", edLowerCase, "BCA", "bca"},
      {"password edit", edPassword, "bca", "bca"},
      {"number edit with button", edNumericEditBtn, "231", "231"},
      {"decimal number edit with button", edFloatEditBtn, "2.5", "2.5"},
      // The typed number takes the place of the value; the cell's unit stays.
      {"unit edit with button", edUnitEditBtn, "23", "23cm", VK_RETURN, "5cm"},
      {"application's own editor", edCustom, "bca", "bca"},
      {"Unicode edit", edUniEdit, "bca", "bca"},
      {"Unicode drop-down", edUniComboEdit, "bca", "bca"},
      {"Unicode drop-down list (found by its letters)", edUniComboList, "ca", "cab"},
      {"Unicode edit with button", edUniEditBtn, "bca", "bca"},
      // Return is a new line in a memo: Tab leaves it.
      {"Unicode memo", edUniMemo, "bca", "bca", VK_TAB},
      // The cell keeps rich text; its plain text, less the paragraph's end, is what was typed.
      {"rich text editor", edRichEdit, "bca", "bca", VK_RETURN, "old",
       [](FirstKeyTest& T) {
         std::string Text = T.G->GetRichEditor()->GetText();
         while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
         return Text;
       }},
  };
  return Cases;
}

// A burst as an input method gives it (characters alone), or as a keyboard does (each key
// pressed and released), all of it queued before the first is handled.
void TypeBurst(const std::string& Text, bool AsKeys) {
  if (!AsKeys) return InputText(Text);
  for (const char C : Text) {
    const Word VK = C == '.' ? Word(VK_OEM_PERIOD) : static_cast<Word>(toupper(static_cast<unsigned char>(C)));
    if (isupper(static_cast<unsigned char>(C))) InputKeyDown(VK_SHIFT);
    InputKeyDown(VK, static_cast<uint32_t>(C));
    InputKeyUp(VK);
    if (isupper(static_cast<unsigned char>(C))) InputKeyUp(VK_SHIFT);
  }
}

TEST_F(FirstKeyTest, EveryEditorKindKeepsTheOrderOfAFastBurstOfKeys) {
  for (const bool AsKeys : {false, true})
    for (const TKindCase& K : KindCases()) {
      TearDown();
      SetUp();
      SCOPED_TRACE(std::string(K.Name) + (AsKeys ? ", typed as key presses" : ", typed as characters"));
      G->OnGetEditorType = [&](TObject*, Integer ACol, Integer, TEditorType& Kind) {
        if (ACol == 1) Kind = K.Kind;
      };
      G->SetCells(1, 1, K.Before);
      ASSERT_FALSE(G->GetEditorMode());
      TypeBurst(K.Typed, AsKeys);
      Pump();
      Key(K.Leave);
      const std::string Got = K.Read ? K.Read(*this) : UTF8Encode(G->GetWideCells(1, 1));
      EXPECT_EQ(Got, K.Stored);
    }
}

}  // namespace
