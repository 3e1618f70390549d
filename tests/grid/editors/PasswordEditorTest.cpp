// The grid's edits that mask what they edit keep it as every password edit does: the text and the
// input method's composition drawn masked, the method told it types a password, nothing copied or
// cut, no word of it shown by word moves or a double click; and a password cell's text shows in
// no hint of the grid.
#include "grid/AdvGrid.h"
#include "grid/AsgUni.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"
#include "support/MaskedEditChecks.h"

namespace {

class PasswordEditorTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    Uni = nullptr;
    PlainCellEdited = false;
    ResetClipboard();
    G = new TAdvStringGrid(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 160);
    G->SetColCount(3);
    G->SetRowCount(4);
    G->SetDefaultColWidth(150);
    G->SetDefaultRowHeight(28);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    Plain = new TEdit(Form);
    Plain->SetParent(Form);
    Plain->SetBounds(10, 220, 80, 22);
    ShowForm();
  }
  static void KeyWith(Word VK, bool Ctrl) {
    if (Ctrl) InputKeyDown(VK_CONTROL, 0);
    InputKeyDown(VK);
    InputKeyUp(VK);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    Pump();
  }
  TAdvStringGrid* G = nullptr;
  TEdit* Plain = nullptr;
  TAsgUniEdit* Uni = nullptr;
  bool PlainCellEdited = false;
  using EditorTest::Form;
  using EditorTest::Pump;
};

// An edit of the grid that masks its text: how it is opened with a value, and the edit it is.
struct TMaskedEditor {
  const char* Name;
  std::function<TCustomEdit*(PasswordEditorTest& T, TAdvStringGrid* G, const std::string& Value)> Open;
};

const TMaskedEditor MaskedEditors[] = {
    {"default editor of a password cell",
     [](PasswordEditorTest&, TAdvStringGrid* G, const std::string& V) -> TCustomEdit* {
       G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& Kind) { Kind = edPassword; };
       G->HideEditor();
       G->SetCells(1, 1, V);
       G->SetFocus();
       G->SetCol(1);
       G->SetRow(1);
       G->ShowEditor();
       return G->GetInplaceEditor();
     }},
    // The same editor window served a plain cell first.
    {"default editor of a password cell after a plain cell's",
     [](PasswordEditorTest& T, TAdvStringGrid* G, const std::string& V) -> TCustomEdit* {
       G->OnGetEditorType = [](TObject*, Integer, Integer ARow, TEditorType& Kind) {
         Kind = ARow == 2 ? edPassword : edNormal;
       };
       G->HideEditor();
       G->SetFocus();
       if (!T.PlainCellEdited) {
         G->SetCol(1);
         G->SetRow(1);
         G->ShowEditor();
         T.Pump();
         EXPECT_TRUE(G->GetInplaceEditor() && G->GetInplaceEditor()->HandleAllocated() &&
                     G->GetInplaceEditor()->GetPasswordChar() == 0)
             << "no plain cell's editor came first";
         G->HideEditor();
         T.PlainCellEdited = true;
       }
       G->SetCells(1, 2, V);
       G->SetCol(1);
       G->SetRow(2);
       G->ShowEditor();
       return G->GetInplaceEditor();
     }},
    {"password control of a cell",
     [](PasswordEditorTest&, TAdvStringGrid* G, const std::string& V) -> TCustomEdit* {
       G->SetCells(1, 2, "<CONTROL TYPE=\"PASSWORD\" ID=\"p1\" VALUE=\"\" WIDTH=\"80\">");
       if (!G->GetControlEditActive()) G->FocusNextCellControl(1, 2, "");
       G->GetControlEdit()->SetText(V);
       return G->GetControlEdit();
     }},
    {"Unicode edit with a password character",
     [](PasswordEditorTest& T, TAdvStringGrid*, const std::string& V) -> TCustomEdit* {
       if (!T.Uni) {
         T.Uni = new TAsgUniEdit(T.Form);
         T.Uni->SetParent(T.Form);
         T.Uni->SetBounds(200, 220, 150, 22);
         T.Uni->SetPasswordChar('*');
       }
       T.Uni->SetText(V);
       return T.Uni;
     }},
};

TEST_F(PasswordEditorTest, EveryMaskingEditorOfTheGridKeepsItsTextToItself) {
  for (const TMaskedEditor& K : MaskedEditors) {
    SCOPED_TRACE(K.Name);
    TearDown();
    SetUp();
    TCustomEdit* E = K.Open(*this, G, "");
    ASSERT_TRUE(E && E->HandleAllocated());
    MaskedEdit::ExpectTextDrawnMasked(E, [&](const std::string& V) { ASSERT_EQ(K.Open(*this, G, V), E); });
    E->SetText("ab");
    E->SetSelStart(2);
    MaskedEdit::ExpectCompositionMasked(E);
    MaskedEdit::ExpectImeToldPassword(E, Plain);

    K.Open(*this, G, "se cret");
    E->SetFocus();
    Pump();
    MaskedEdit::ExpectCopyAndCutRefused(E, [&] { E->SelectAll(); });

    // Word moves and a double click take the text as one word, blanks and all.
    E->SetSelStart(0);
    KeyWith(VK_RIGHT, true);
    EXPECT_EQ(E->GetSelStart(), 7) << "ctrl+right stopped at a blank";
    const TPoint At = E->PosFromChar(1);
    const TPoint P = E->ClientToScreen({At.X + 1, At.Y + 5});
    for (int I = 0; I < 2; ++I) {
      InputMouseDown(mbLeft, P);
      InputMouseUp(mbLeft, P);
    }
    Pump();
    EXPECT_EQ(E->GetSelLength(), 7) << "a double click selected a word of it";
  }
}

TEST_F(PasswordEditorTest, APasswordCellsTextShowsInNoHint) {
  const std::string Secret = "a password much wider than its column";
  G->SetCells(1, 1, Secret);
  G->SetCells(2, 1, Secret);
  G->OnIsPasswordCell = [](TObject*, Integer, Integer ACol, bool& IsPassword) { IsPassword = ACol == 1; };
  for (const bool LargeText : {true, false}) {
    SCOPED_TRACE(LargeText ? "long text hint" : "cell hint");
    G->SetHintShowLargeText(LargeText);
    G->SetHintShowCells(!LargeText);
    auto Hint = [&](int Col) {
      THintInfo HI;
      const TRect R = G->CellRect(Col, 1);
      HI.CursorPos = {R.Left + 3, R.Top + 3};
      std::string S;
      G->FillCellHint(S, HI);
      return S;
    };
    EXPECT_EQ(Hint(1), "");
    EXPECT_EQ(Hint(2), Secret) << "a plain cell beside it";
  }
}

}  // namespace
