// Text operations on text with 2-, 3- and 4-byte UTF-8 characters, in every kind of edit: the
// positions of an edit count characters, so no operation may cut a character or land the caret
// inside one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/AdvEdBtn.h"
#include "controls/AdvEdit.h"
#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/Mask.h"
#include "platform/framework/RichEdit.h"

namespace {

enum TOp { opPaste, opType, opDelete, opBack, opShiftHomePaste, opLookup, opDrop };

// A text operation on an edit holding Text with the selection (Sel, SelLen); "X" in every text
// stands for the multi-byte character under test. Positions count characters.
struct TextCase {
  const char* Name;
  std::string Text;
  int Sel, SelLen;
  TOp Op;
  std::string Arg;  // pasted, typed or dropped text; the lookup item for opLookup
  int Limit;        // length limit in characters, 0 for none
  std::string Expect;
  int ExpectSel, ExpectSelLen;
  int DropAt = 0;  // the character a drop lands before
};

const std::vector<TextCase> kCases = {
    // Paste at the caret, after and before the character, and of the character itself.
    {"paste after it in the middle", "ZXrich", 2, 0, opPaste, "PQ", 0, "ZXPQrich", 4, 0},
    {"paste after it at the end", "abX", 3, 0, opPaste, "PQ", 0, "abXPQ", 5, 0},
    {"paste before it at the start", "Xab", 1, 0, opPaste, "PQ", 0, "XPQab", 3, 0},
    {"paste between two", "XXX", 2, 0, opPaste, "PQ", 0, "XXPQX", 4, 0},
    {"paste the character", "ab", 1, 0, opPaste, "XX", 0, "aXXb", 3, 0},
    // Paste over a selection (the pasted text ends selected where the kind keeps it so).
    {"paste over it", "aXb", 1, 1, opPaste, "PQ", 0, "aPQb", 1, 2},
    {"paste over a selection after it", "XXab", 2, 1, opPaste, "P", 0, "XXPb", 2, 1},
    {"Shift+Home then paste", "XaX", 3, 0, opShiftHomePaste, "PQ", 0, "PQ", 0, 2},
    // Typing, over a selection and at the caret.
    {"type over it", "aXb", 1, 1, opType, "q", 0, "aqb", 2, 0},
    {"type it over a selection", "aXbc", 2, 1, opType, "X", 0, "aXXc", 3, 0},
    {"type it after it at the start", "Xab", 1, 0, opType, "X", 0, "XXab", 2, 0},
    {"type after it at the end", "abX", 3, 0, opType, "q", 0, "abXq", 4, 0},
    // Delete and Backspace take the whole character.
    {"delete it at the start", "Xab", 0, 0, opDelete, "", 0, "ab", 0, 0},
    {"delete it in the middle", "aXb", 1, 0, opDelete, "", 0, "ab", 1, 0},
    {"delete it at the end", "abX", 2, 0, opDelete, "", 0, "ab", 2, 0},
    {"delete after it", "XXab", 2, 0, opDelete, "", 0, "XXb", 2, 0},
    {"backspace it at the start", "Xab", 1, 0, opBack, "", 0, "ab", 0, 0},
    {"backspace it in the middle", "aXb", 2, 0, opBack, "", 0, "ab", 1, 0},
    {"backspace it at the end", "abX", 3, 0, opBack, "", 0, "ab", 2, 0},
    {"backspace a selection", "aXbX", 1, 2, opBack, "", 0, "aX", 1, 0},
    // A length limit counts characters.
    {"type up to the limit", "aXb", 3, 0, opType, "q", 4, "aXbq", 4, 0},
    {"type beyond the limit", "XaXb", 4, 0, opType, "q", 4, "XaXb", 4, 0},
    {"type over a selection at the limit", "aXbX", 1, 1, opType, "q", 4, "aqbX", 2, 0},
    {"paste up to the limit", "aX", 2, 0, opPaste, "XX", 4, "aXXX", 4, 0},
    {"paste over a selection at the limit", "XabX", 1, 2, opPaste, "XX", 4, "XXXX", 1, 2},
    // Completion of the typed start from a list of values.
    {"complete after it at the start", "X", 1, 0, opLookup, "XaXbc", 0, "XaXbc", 2, 3},
    {"complete after it in the middle", "aX", 2, 0, opLookup, "aXbcX", 0, "aXbcX", 3, 2},
    {"complete after two of them", "XX", 2, 0, opLookup, "XXbX", 0, "XXbX", 3, 1},
    // At most 255 characters come from the list.
    {"complete a long value", "X", 1, 0, opLookup, "Xa" + std::string(300, 'X'), 0, "Xa" + std::string(255, 'X'), 2,
     255},
    // Text dropped onto the edit.
    {"drop after it in the middle", "aXb", 3, 0, opDrop, "PX", 0, "aXPXb", 4, 0, 2},
    {"drop before it at the start", "Xab", 3, 0, opDrop, "Q", 0, "QXab", 1, 0, 0},
};

// A list value before the wanted one that shares the text up to the caret but not the character
// typed next: a completion that reads less than the whole typed start takes it.
std::string Decoy(const std::string& Text) { return Text + "~~"; }

std::string Fill(const std::string& Template, const std::string& X) {
  std::string R;
  for (char C : Template) R += C == 'X' ? X : std::string(1, C);
  return R;
}

class MultiByteTextTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetClipboard();
    ResetDragDrop();
    Form->SetBounds(100, 100, 420, 260);
    ShowForm();
  }
  void TearDown() override {
    ResetDragDrop();
    ResetClipboard();
    EditorTest::TearDown();
  }

  // One kind of edit: how to make it with a text, a selection and the case's extras, and how to
  // read it back.
  struct Kind {
    const char* Name;
    // Makes the edit focused with Text; answers false when the kind has no such feature
    // (a length limit, completion, drops).
    std::function<bool(MultiByteTextTest&, const TextCase&, const std::string& Text, const std::string& Item)> Open;
    bool PasteSelects = false;  // a paste over a selection leaves the pasted text selected
  };

  // The control freed after each case, and how the case reads and selects in the edit under test.
  TWinControl* Owned = nullptr;
  TAdvStringGrid* G = nullptr;
  std::function<std::string()> ReadText;
  std::function<int()> ReadSel, ReadSelLen;
  std::function<void(int, int)> Select;
  TAdvEdit* DropTarget = nullptr;
  int Lead = 0;  // window positions before the value

  void Discard() {
    delete Owned;
    Owned = nullptr;
    G = nullptr;
    DropTarget = nullptr;
    Lead = 0;
    Pump();
  }
  template <class T>
  void Bind(T* E) {
    ReadText = [E] { return E->GetText(); };
    ReadSel = [E] { return E->GetSelStart(); };
    ReadSelLen = [E] { return E->GetSelLength(); };
    Select = [E](int S, int L) {
      E->SetSelStart(S);
      E->SetSelLength(L);
    };
  }
  template <class T>
  T* Plain(const TextCase& C, const std::string& Text) {
    auto* E = new T(Form);
    Owned = E;
    E->SetParent(Form);
    E->SetBounds(10, 10, 300, 24);
    E->SetText(Text);
    if (C.Limit > 0) E->SetMaxLength(C.Limit);
    E->SetFocus();
    Pump();
    Bind(E);
    return E;
  }
  // A typed edit, which also takes drops.
  template <class T>
  T* Typed(const TextCase& C, const std::string& Text) {
    T* E = Plain<T>(C, Text);
    if (C.Op == opDrop) {
      E->SetOleDropTarget(true);
      DropTarget = E;
    }
    return E;
  }
  // A grid whose cell (1, 1) opens with an editor of kind K holding Text.
  TAdvStringGrid* GridWith(TEditorType K, const TextCase& C, const std::string& Text, const std::string& Item) {
    G = new TAdvStringGrid(Form);
    Owned = G;
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 240);
    G->SetDefaultColWidth(150);
    TGridOptions O = G->GetOptions();
    O.Include(goEditing);
    G->SetOptions(O);
    if (C.Limit > 0) G->SetMaxEditLength(C.Limit);
    if (C.Op == opLookup) {
      G->SetLookup(true);
      G->GetLookupItems()->Add(Decoy(Text));
      G->GetLookupItems()->Add(Item);
    }
    G->OnGetEditorType = [K](TObject*, Integer, Integer, TEditorType& Out) { Out = K; };
    G->SetCells(1, 1, Text);
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    Pump();
    G->ShowEditor();
    Pump();
    // The Unicode combo completes from its own items only.
    if (C.Op == opLookup && K == edUniComboEdit) {
      G->GetUniComboEditor()->GetItems()->Add(Decoy(Text));
      G->GetUniComboEditor()->GetItems()->Add(Item);
    }
    return G;
  }

  // A framework edit: no completion, no drops.
  template <class E>
  static Kind Framework(const char* Name) {
    return {Name, [](MultiByteTextTest& F, const TextCase& C, const std::string& Text, const std::string&) {
              if (C.Op == opLookup || C.Op == opDrop) return false;
              F.Plain<E>(C, Text);
              return true;
            }};
  }
  // A typed edit: drops, and a paste over a selection leaves the pasted text selected.
  template <class E>
  static Kind TypedKind(const char* Name) {
    return {Name,
            [](MultiByteTextTest& F, const TextCase& C, const std::string& Text, const std::string&) {
              if (C.Op == opLookup) return false;
              F.Typed<E>(C, Text);
              return true;
            },
            true};
  }
  // A grid editor of kind K, read through Get; Completes and Limits say which extras it has.
  template <class Get>
  static Kind GridKind(const char* Name, TEditorType K, Get EditorOf, bool Completes, bool Limits,
                       bool PasteSelects = false) {
    return {Name,
            [=](MultiByteTextTest& F, const TextCase& C, const std::string& Text, const std::string& Item) {
              if (C.Op == opDrop || (C.Op == opLookup && !Completes) || (C.Limit > 0 && !Limits)) return false;
              F.Bind(EditorOf(F.GridWith(K, C, Text, Item)));
              return true;
            },
            PasteSelects};
  }

  static std::vector<Kind> Kinds() {
    return {
        Framework<TEdit>("TEdit"),
        Framework<TMemo>("TMemo"),
        Framework<TMaskEdit>("TMaskEdit"),
        Framework<TComboBox>("TComboBox"),
        Framework<TRichEdit>("TRichEdit"),
        TypedKind<TAdvEdit>("TAdvEdit"),
        TypedKind<TAdvEditBtn>("TAdvEditBtn"),
        {"TAdvEdit between a prefix and a suffix",
         [](MultiByteTextTest& F, const TextCase& C, const std::string& Text, const std::string&) {
           // The window's own limit counts the prefix and the suffix too.
           if (C.Op == opLookup || C.Limit > 0) return false;
           auto* E = F.Typed<TAdvEdit>(C, Text);
           E->SetPrefix("€ ");
           E->SetSuffix(" 😀");
           // The window positions count the prefix's two characters before the value.
           F.Lead = 2;
           F.ReadSel = [E] { return E->GetSelStart() - 2; };
           F.Select = [E](int S, int L) {
             E->SetSelStart(S + 2);
             E->SetSelLength(L);
           };
           return true;
         },
         true},
        GridKind("grid text editor", edNormal, [](TAdvStringGrid* G) { return G->GetInplaceEditor(); }, true, true,
                 true),
        GridKind("grid edit with button", edEditBtn, [](TAdvStringGrid* G) { return G->GetEditBtnEditor(); }, false,
                 true),
        GridKind("grid combo", edComboEdit, [](TAdvStringGrid* G) { return G->GetComboEditor(); }, true, false),
        GridKind("grid Unicode combo", edUniComboEdit, [](TAdvStringGrid* G) { return G->GetUniComboEditor(); }, true,
                 false),
        GridKind("grid Unicode edit", edUniEdit, [](TAdvStringGrid* G) { return G->GetUniEditor(); }, false, false),
        GridKind("grid Unicode edit with button", edUniEditBtn,
                 [](TAdvStringGrid* G) { return G->GetUniEditBtnEditor(); }, false, false),
        GridKind("grid Unicode memo", edUniMemo, [](TAdvStringGrid* G) { return G->GetUniMemoEditor(); }, false,
                 false),
    };
  }

  static void TypeChar(const std::string& S) {
    const char32_t Ch = Utf8CodePoint(S, 0);
    InputKeyDown('Q', Ch);
    InputKeyUp('Q');
    Pump();
  }
  static void CtrlV() {
    InputKeyDown(VK_CONTROL, 0);
    InputKeyDown('V');
    InputKeyUp('V');
    InputKeyUp(VK_CONTROL);
    Pump();
  }
  void DropText(const std::string& S, int At) {
    TAdvEdit* E = DropTarget;
    At += Lead;
    TPoint P = At < E->GetTextLen() ? E->PosFromChar(At) : E->PosFromChar(E->GetTextLen() - 1);
    P.X += At < E->GetTextLen() ? 1 : 30;
    IDropSource Plain;
    int Effect = 0;
    TDataObject Data;
    Data.SetText(S);
    QueueSimulatedDrag({{E->ClientToScreen({P.X, P.Y + 4}), MK_LBUTTON}});
    DoDragDrop(Data, &Plain, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect);
    Pump();
  }
  void Run(const TextCase& C, const std::string& X) {
    const std::string Text = Fill(C.Text, X), Arg = Fill(C.Arg, X);
    switch (C.Op) {
      case opPaste:
      case opShiftHomePaste: Clipboard()->SetAsText(Arg); break;
      default: break;
    }
    Select(C.Sel, C.SelLen);
    switch (C.Op) {
      case opPaste: CtrlV(); break;
      case opShiftHomePaste:
        InputKeyDown(VK_SHIFT, 0);
        Key(VK_HOME);
        InputKeyUp(VK_SHIFT);
        CtrlV();
        break;
      case opType: TypeChar(Arg); break;
      case opDelete: Key(VK_DELETE); break;
      case opBack: Key(VK_BACK); break;
      case opLookup: {
        // The next character of the item is typed; the rest comes from the list.
        const std::string Typed = Fill(C.Text, X);
        TypeChar(Arg.substr(Typed.size(), Utf8NextChar(Arg, Typed.size()) - Typed.size()));
        break;
      }
      case opDrop: DropText(Arg, C.DropAt); break;
    }
  }
};

TEST_F(MultiByteTextTest, EveryEditKeepsWholeCharactersThroughEveryOperation) {
  for (const Kind& K : Kinds()) {
    for (const std::string X : {"ü", "€", "😀"}) {
      for (const TextCase& C : kCases) {
        SCOPED_TRACE(std::string(K.Name) + " / " + C.Name + " / " + X);
        const std::string Text = Fill(C.Text, X), Arg = Fill(C.Arg, X);
        if (!K.Open(*this, C, Text, Arg)) continue;
        ASSERT_EQ(ReadText(), Text);
        Run(C, X);
        EXPECT_EQ(ReadText(), Fill(C.Expect, X));
        int Sel = C.ExpectSel, Len = C.ExpectSelLen;
        const bool PastedOver = (C.Op == opPaste && C.SelLen > 0) || C.Op == opShiftHomePaste;
        if (PastedOver && !K.PasteSelects) Sel += Len, Len = 0;
        EXPECT_EQ(ReadSel(), Sel);
        EXPECT_EQ(ReadSelLen(), Len);
        Discard();
      }
    }
  }
}

// Typed number edits whose value stands between a multi-byte currency prefix and unit suffix:
// keys and pastes land in the value, counted in characters.
TEST_F(MultiByteTextTest, NumberEditsBetweenMultiByteAffixesEditTheValue) {
  const struct {
    const char* Name;
    TAdvEditType Type;
    std::string Value;
    int Sel, SelLen;  // in the value
    TOp Op;
    std::string Arg;
    std::string Expect;
    int ExpectSel;
  } Cases[] = {
      {"digit in a float", etFloat, "12.5", 2, 0, opType, "3", "123.5", 3},
      {"digit over a selected digit", etFloat, "12.5", 1, 1, opType, "7", "17.5", 2},
      {"backspace in a float", etFloat, "12.5", 1, 0, opBack, "", "2.5", 0},
      {"delete in a float", etFloat, "12.5", 0, 0, opDelete, "", "2.5", 0},
      {"paste into a float", etFloat, "12.5", 2, 0, opPaste, "34", "1234.5", 4},
      {"digit in a number", etNumeric, "120", 3, 0, opType, "4", "1204", 4},
      {"paste into a number", etNumeric, "120", 0, 0, opPaste, "9", "9120", 1},
      {"letter refused", etNumeric, "120", 1, 0, opType, "x", "120", 1},
  };
  for (const auto& C : Cases) {
    for (const std::string Prefix : {"€ ", "😀"}) {
      SCOPED_TRACE(std::string(C.Name) + " / " + Prefix);
      TextCase Row{C.Name, "", 0, 0, C.Op, C.Arg, 0, "", 0, 0};
      auto* E = Typed<TAdvEdit>(Row, "");
      E->SetEditType(C.Type);
      E->SetPrecision(C.Type == etFloat ? 1 : 0);
      E->SetPrefix(Prefix);
      E->SetSuffix(" m²");
      E->SetText(C.Value);
      const int Lp = static_cast<int>(Utf8Length(Prefix));
      E->SetSelStart(Lp + C.Sel);
      E->SetSelLength(C.SelLen);
      if (C.Op == opPaste) Clipboard()->SetAsText(C.Arg);
      switch (C.Op) {
        case opPaste: CtrlV(); break;
        case opType: TypeChar(C.Arg); break;
        case opBack: Key(VK_BACK); break;
        case opDelete: Key(VK_DELETE); break;
        default: break;
      }
      EXPECT_EQ(E->GetText(), C.Expect);
      EXPECT_EQ(E->GetSelStart() - Lp, C.ExpectSel);
      Discard();
    }
  }
}

}  // namespace
