// A grid, or its form, freed by a handler the grid itself called, and hooks the grid leaves
// behind: the grid's code touches nothing of what went, and no hook calls into a freed grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/asgspin.h"
#include "grid/editors/EditorTestSupport.h"
#include "platform/core/ComponentWatch.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/DragDrop.h"
#include "support/TestSupport.h"
#include "tests/grid/lifetime/PopupEditLink.h"

namespace {

class GridFreedInsideTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetDragDrop();
    Form->SetBounds(50, 50, 900, 300);
  }
  void TearDown() override {
    ResetDragDrop();
    EditorTest::TearDown();
  }
  TAdvStringGrid* MakeGrid(TForm* F, int Left) {
    auto* G = new TAdvStringGrid(F);
    G->SetParent(F);
    G->SetBounds(Left, 0, 420, 260);
    G->SetColCount(5);
    G->SetRowCount(40);
    return G;
  }
  // A fresh form and its editing grid, cell (1, 1) holding "12"; ShowAtFirstCell shows them with
  // that cell current.
  TAdvStringGrid* NewEditingGrid() {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
    G->SetCells(1, 1, "12");
    return G;
  }
  void ShowAtFirstCell(TAdvStringGrid* G) {
    ShowForm();
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    Pump();
  }
  // Frees Victim once, counting in Fired: a handler of the grid calls it, and freeing the grid
  // frees that handler, so it uses only what it was given.
  static std::function<void()> FreeOnce(TComponent* Victim, const TComponentWatch& Gone, int& Fired) {
    return [&Fired, &Gone, Victim] {
      if (Gone.Gone()) return;
      ++Fired;
      delete Victim;
    };
  }
  static TPoint Center(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }
  static TPoint At(TAdvStringGrid* G, int C, int R) {
    const TRect Rc = G->CellRect(C, R);
    return G->ClientToScreen({(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2});
  }
};

// Grids hooked into one form's OnResize unlink themselves in any order: the form's own handler
// still runs, and no freed grid's handler is called.
TEST_F(GridFreedInsideTest, GridsLeaveTheFormsResizeChainInAnyOrder) {
  struct TCase {
    const char* Name;
    std::vector<int> FreeOrder;  // indexes of the three grids
  };
  const std::vector<TCase> Cases{
      {"first then second", {0, 1}},
      {"second then first", {1, 0}},
      {"middle only", {1}},
      {"last only", {2}},
      {"all, first first", {0, 1, 2}},
      {"all, last first", {2, 1, 0}},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    UseTestClock(true);
    auto* F = new TForm(Application);
    F->SetBounds(50, 50, 600, 400);
    int Own = 0;
    F->OnResize = [&Own](TObject*) { ++Own; };
    std::vector<TAdvStringGrid*> Grids;
    for (int i = 0; i < 3; ++i) {
      auto* G = MakeGrid(F, i * 150);
      G->SetBounds(i * 150, 0, 140, 100);
      G->SetSizeWithForm(true);
      Grids.push_back(G);
    }
    F->Show();
    Pump();
    for (int i : C.FreeOrder) {
      delete Grids[static_cast<size_t>(i)];
      Grids[static_cast<size_t>(i)] = nullptr;
    }
    std::vector<int> Widths;
    for (TAdvStringGrid* G : Grids) Widths.push_back(G ? G->GetWidth() : 0);
    Own = 0;
    F->SetBounds(50, 50, 640, 430);
    Pump();
    EXPECT_EQ(Own, 1) << C.Name;
    // The grids that stay still follow the form.
    for (size_t i = 0; i < Grids.size(); ++i) {
      if (!Grids[i]) continue;
      EXPECT_EQ(Grids[i]->GetWidth(), Widths[i] + 40) << C.Name;
    }
  }
}

// The target's drop handlers free the source grid, its form, or the target grid: the drag
// returns and nobody writes into what went.
TEST_F(GridFreedInsideTest, OleDropHandlersFreeingAGridOrItsForm) {
  struct TCase {
    const char* Name;
    bool Dropped;  // OnOleDropped rather than OnOleDrop
    int What;      // 0 the source grid, 1 the source's form, 2 the target grid
  };
  const std::vector<TCase> Cases{
      {"drop frees source", false, 0}, {"dropped frees source", true, 0}, {"drop frees source form", false, 1},
      {"dropped frees source form", true, 1}, {"drop frees target", false, 2}, {"dropped frees target", true, 2},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    ResetDragDrop();
    UseTestClock(true);
    auto* SourceForm = new TForm(Application);
    SourceForm->SetBounds(50, 50, 440, 300);
    auto* TargetForm = new TForm(Application);
    TargetForm->SetBounds(500, 50, 440, 300);
    TAdvStringGrid* A = MakeGrid(SourceForm, 0);
    TAdvStringGrid* B = MakeGrid(TargetForm, 0);
    for (TAdvStringGrid* G : {A, B}) {
      G->GetDragDropSettings()->SetOleDropSource(true);
      G->GetDragDropSettings()->SetOleDropTarget(true);
    }
    SourceForm->Show();
    TargetForm->Show();
    Pump();
    A->SetCells(1, 1, "moved");
    A->SetSelection({1, 1, 1, 1});
    TComponent* Victim = C.What == 0 ? static_cast<TComponent*>(A) : C.What == 1 ? static_cast<TComponent*>(SourceForm) : B;
    TComponentWatch Gone(Victim);
    auto Free = [&] {
      if (!Gone.Gone()) delete Victim;
    };
    if (C.Dropped) B->OnOleDropped = [&](TObject*, TGridRect) { Free(); };
    else B->OnOleDrop = [&](TObject*, Integer, Integer, const std::string&, bool&) { Free(); };
    const TPoint To = At(B, 2, 3);
    QueueSimulatedDrag({{At(A, 1, 1)}, {To}, {To, 0}});
    A->StartOleDrag(1, 1);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << C.Name;
    // A target that went took nothing: the source keeps its cell.
    if (C.What == 2) {
      EXPECT_EQ(A->GetCells(1, 1), "moved") << C.Name;
    }
  }
}

// A custom editor link shown on the popup host form: two grids with one link each share the
// host; freeing the host under one link does not leave the other pointing at it.

TEST_F(GridFreedInsideTest, PopupEditLinksOfTwoGridsShareOneHost) {
  TAdvStringGrid* A = MakeGrid(Form, 0);
  TAdvStringGrid* B = MakeGrid(Form, 440);
  auto* LA = new TPopupLink(Form);
  auto* LB = new TPopupLink(Form);
  for (auto [G, L] : {std::pair{A, LA}, std::pair{B, LB}}) {
    L->SetEditStyle(esPopup);
    L->SetPopupWidth(120);
    L->SetPopupHeight(24);
    G->SetEditLink(L);
    G->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& T) { T = edCustom; };
    G->SetOptions(G->GetOptions() + TGridOptions{goEditing});
  }
  ShowForm();
  auto Edit = [&](TAdvStringGrid* G, TPopupLink* L, const std::string& Text) {
    G->SetFocus();
    G->SetCol(1);
    G->SetRow(1);
    G->ShowEditor();
    Pump();
    ASSERT_NE(L->GetPopupHostForm(), nullptr);
    ASSERT_NE(L->Edit, nullptr);
    EXPECT_TRUE(L->Edit->GetVisible());
    L->Edit->SetText(Text);
    L->ClosePopup();
    EXPECT_EQ(G->GetCells(1, 1), Text);
  };
  Edit(A, LA, "first");
  Edit(B, LB, "second");
  EXPECT_EQ(LA->GetPopupHostForm(), LB->GetPopupHostForm());
  Edit(A, LA, "again");
  // The application frees the host (and the editors on it): the next edits make a new one, which
  // both links share again.
  delete LA->GetPopupHostForm();
  Edit(B, LB, "after");
  Edit(A, LA, "both");
  EXPECT_EQ(LA->GetPopupHostForm(), LB->GetPopupHostForm());
}

// Handlers that delete their own control while the control's code still runs: OnTopLeftChanged
// on every way the grid scrolls, and a spin edit's OnChange during a held button's repeat.
TEST_F(GridFreedInsideTest, TopLeftChangedDeletingItsGrid) {
  struct TCase {
    const char* Name;
    std::function<void(TAdvStringGrid*)> Scroll;
  };
  const std::vector<TCase> Cases{
      {"page down key", [](TAdvStringGrid* G) { Key(VK_NEXT); (void)G; }},
      {"arrow down past the last row shown", [](TAdvStringGrid* G) {
         G->SetRow(G->GetTopRow() + G->GetVisibleRowCount() - 1);
         Key(VK_DOWN);
       }},
      {"scroll message", [](TAdvStringGrid* G) { SendMessage(G->GetHandle(), WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0); }},
      {"top row set", [](TAdvStringGrid* G) { G->SetTopRow(10); }},
      {"row set out of view", [](TAdvStringGrid* G) { G->SetRow(30); }},
  };
  for (const TCase& C : Cases) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    ShowForm();
    G->SetFocus();
    G->SetRow(1);
    Pump();
    TComponentWatch Gone(G);
    G->OnTopLeftChanged = [G, &Gone](TObject*) {
      if (!Gone.Gone()) delete G;
    };
    C.Scroll(G);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << C.Name;
  }
}

TEST_F(GridFreedInsideTest, SpinEditDeletedByItsChangeWhileTheButtonRepeats) {
  for (TAsgSpinType T : {sptNormal, sptFloat, sptDate, sptTime}) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 300, 200);
    auto* E = new TAsgSpinEdit(Form);
    E->SetParent(Form);
    E->SetBounds(10, 10, 120, 24);
    E->SetSpinType(T);
    ShowForm();
    TComponentWatch Gone(E);
    int Changes = 0;
    E->OnChange = [E, &Gone, &Changes](TObject*) {
      if (++Changes == 2 && !Gone.Gone()) delete E;
    };
    // Hold the up button: the first step on the press, then the repeat.
    TControl* Up = E->GetButton()->GetUpButton();
    const TPoint P = Up->ClientToScreen({Up->GetWidth() / 2, Up->GetHeight() / 2});
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
    AdvanceTestClock(1000);
    Pump();
    InputMouseUp(mbLeft, P);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << static_cast<int>(T);
  }
}

}  // namespace

namespace {

// The balloon hint's message hook sees the pointer leave and takes the balloon down; the grid's
// TTN_POP handler frees the grid (and the balloon with it) or its form: the hook stops there.
TEST_F(GridFreedInsideTest, BalloonHookWhenThePopFreesTheGrid) {
  for (bool WholeForm : {false, true}) {
    ResetApplication();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    TAdvStringGrid* G = MakeGrid(Form, 0);
    ShowForm();
    G->GetBalloon()->SetEnable(true);
    G->SetCells(1, 1, "a balloon text");
    HWND B = G->GetBalloonWindow();
    ASSERT_NE(B, nullptr);
    const TPoint P = At(G, 1, 1);
    MoveTo(G, G->ScreenToClient(P).X, G->ScreenToClient(P).Y);
    AdvanceTestClock(600);
    ASSERT_TRUE(GetTooltipShown(B).Visible);
    TComponent* Victim = WholeForm ? static_cast<TComponent*>(Form) : G;
    TComponentWatch Gone(Victim);
    auto Old = G->WindowProc;
    G->WindowProc = [Old, Victim](TMessage& M) {
      if (M.Msg == WM_NOTIFY && M.LParam && reinterpret_cast<NMHDR*>(M.LParam)->code == TTN_POP) {
        // Freeing the grid frees this handler: only locals from here on.
        TComponent* V = Victim;
        delete V;
        return;
      }
      Old(M);
    };
    const TPoint Beside = Form->ClientToScreen(TPoint{470, 200});
    InputMouseMove(Beside);
    Pump();
    EXPECT_TRUE(Gone.Gone()) << WholeForm;
    // Later messages pass the hook chain untroubled.
    InputMouseMove({Beside.X - 200, Beside.Y});
    Pump();
  }
}

}  // namespace

namespace {

// A typed character opens the inplace editor; OnKeyPress or OnEditChange, fired on the way, frees
// the grid or its form: the grid's key and edit handling stop there. Every editor kind the key
// opens takes the same path, the plain edit too.
TEST_F(GridFreedInsideTest, TypingThatOpensTheEditorFreesTheGrid) {
  // The key press as the grid fires it, or as the opened editor fires it for the key handed on.
  enum TEvent { evKeyPress, evEditorKeyPress, evEditChange };
  enum TFree { frGrid, frFormDelete, frFormRelease };
  struct TCase {
    TEditorType Editor;
    TEvent Event;
    TFree Free;
    bool RangeSelect = false;  // typing under range selection opens the editor through a click
  };
  std::vector<TCase> Cases;
  for (TEditorType E : {edNormal, edNumeric, edSpinEdit, edFloatSpinEdit, edComboEdit, edEditBtn})
    for (TEvent Ev : {evKeyPress, evEditorKeyPress, evEditChange})
      for (TFree F : {frGrid, frFormDelete, frFormRelease})
        // Only the combo fires the key press again for the key handed on.
        if (Ev != evEditorKeyPress || E == edComboEdit) Cases.push_back({E, Ev, F});
  for (TEvent Ev : {evKeyPress, evEditChange})
    for (TFree F : {frGrid, frFormDelete, frFormRelease}) Cases.push_back({edNormal, Ev, F, true});
  for (const TCase& C : Cases) {
    const std::string Name = "editor " + std::to_string(static_cast<int>(C.Editor)) +
                             (C.Event == evKeyPress         ? " key press"
                              : C.Event == evEditorKeyPress ? " editor's key press"
                                                            : " edit change") +
                             (C.RangeSelect ? " under range selection" : "") + " frees " +
                             (C.Free == frGrid ? "grid" : C.Free == frFormDelete ? "form" : "form by release");
    TAdvStringGrid* G = NewEditingGrid();
    G->GetMouseActions()->SetRangeSelectAndEdit(C.RangeSelect);
    G->OnGetEditorType = [E = C.Editor](TObject*, Integer, Integer, TEditorType& T) { T = E; };
    ShowAtFirstCell(G);
    TComponent* Victim = C.Free == frGrid ? static_cast<TComponent*>(G) : Form;
    TComponentWatch Gone(Victim);
    int Fired = 0;
    // Freeing the grid frees this handler: only locals from here on.
    auto FreeIt = [&Fired, Victim, &Gone, Free = C.Free] {
      if (++Fired > 1 || Gone.Gone()) return;
      if (Free == frFormRelease) static_cast<TForm*>(Victim)->Release();
      else delete Victim;
    };
    if (C.Event == evKeyPress) G->OnKeyPress = [FreeIt](TObject*, char&) { FreeIt(); };
    if (C.Event == evEditorKeyPress)
      G->OnKeyPress = [FreeIt, G](TObject* Sender, char&) {
        if (Sender != G) FreeIt();
      };
    if (C.Event == evEditChange) G->OnEditChange = [FreeIt](TObject*, Integer, Integer, const std::string&) { FreeIt(); };
    Type("7");
    Pump();
    EXPECT_GE(Fired, 1) << Name;
    EXPECT_TRUE(Gone.Gone()) << Name;
  }
}

}  // namespace

namespace {

// An application's editor whose every step, as the grid drives it while it opens, may free the
// grid or its form.
enum TLinkStep { lsCreate, lsPlace, lsVisible, lsLook, lsProperties, lsText, lsFocus, lsControl, lsEnter, lsNone };

class TFreeingLink : public TEditLink {
 public:
  using TEditLink::TEditLink;
  // Called with each step the grid takes; true when it freed the grid (and maybe this link).
  std::function<bool(TLinkStep)>* Step = nullptr;
  TWinControl* GetEditorControl() override {
    if (At(lsControl)) return nullptr;
    return Edit;
  }
  void CreateEditorControl(TWinControl* AParent) override {
    if (At(lsCreate)) return;
    if (!Edit) {
      Edit = new TEdit(GetOwner());
      // The editor's own OnEnter as it takes the focus.
      Edit->OnEnter = [F = Step](TObject*) { F && (*F)(lsEnter); };
    }
    Edit->SetParent(AParent);
  }
  void PlaceEditor(TRect R) override {
    if (!At(lsPlace)) TEditLink::PlaceEditor(R);
  }
  void SetEditorVisible(bool V) override {
    if (!At(lsVisible)) TEditLink::SetEditorVisible(V);
  }
  void ApplyCellLook(TColor, TFont*) override { At(lsLook); }
  void ApplyProperties() override { At(lsProperties); }
  void SetEditorText(const std::string& S) override {
    if (!At(lsText) && Edit) Edit->SetText(S);
  }
  void FocusEditor(bool Show) override {
    if (!At(lsFocus)) TEditLink::FocusEditor(Show);
  }
  std::string GetEditorText() override { return Edit ? Edit->GetText() : std::string(); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TEditLink::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Edit) Edit = nullptr;
  }
  TEdit* Edit = nullptr;

 private:
  // Only the step's own locals are used once it returned true: this link may be gone.
  bool At(TLinkStep S) {
    std::function<bool(TLinkStep)>* F = Step;
    return F && (*F)(S);
  }
};

// The editor kinds of the opening table, each a test of its own so that they run side by side.
struct TOpeningKind {
  TEditorType Editor;
  const char* Name;
  TEditStyle Style = esInplace;
};
const std::vector<TOpeningKind> OpeningKinds{
    {edNormal, "plain"},
    {edSpinEdit, "spin"},
    {edFloatSpinEdit, "float spin"},
    {edTimeSpinEdit, "time spin"},
    {edDateSpinEdit, "date spin"},
    {edComboEdit, "combo edit"},
    {edComboList, "combo list"},
    {edEditBtn, "edit button"},
    {edNumericEditBtn, "numeric edit button"},
    {edFloatEditBtn, "float edit button"},
    {edUnitEditBtn, "unit edit"},
    {edCheckBox, "check box"},
    {edDateEdit, "date"},
    {edDateEditUpDown, "date up-down"},
    {edTimeEdit, "time"},
    {edButton, "button"},
    {edCustom, "custom in place"},
    {edCustom, "custom popup", esPopup},
    {edRichEdit, "rich"},
    {edUniEdit, "Unicode edit"},
    {edUniComboEdit, "Unicode combo edit"},
    {edUniComboList, "Unicode combo list"},
    {edUniEditBtn, "Unicode edit button"},
    {edUniMemo, "Unicode memo"},
};

class GridFreedWhileOpening : public GridFreedInsideTest, public ::testing::WithParamInterface<size_t> {};

// Each editor kind opened each way the grid offers; every handler the opening reaches frees the
// grid or its form in turn: the opening stops there, touching nothing of what went.
TEST_P(GridFreedWhileOpening, OpeningAnEditorWhoseHandlerFreesTheGrid) {
  const TOpeningKind& K = OpeningKinds[GetParam()];
  enum THandler {
    hnEditText,        // the text to edit asked for
    hnEditMask,        // the default editor's mask asked for
    hnEditChange,      // the grid told of the editor's new text
    hnComboChange,     // a list falling back to its first item
    hnComboObject,     // the same, with the item's object
    hnWideText,        // a Unicode editor's text asked for
    hnEditorProp,      // the application sets up its editor
    hnEditorEnter,     // the editor takes the focus
    hnEditorChange,    // the editor's own change event as it is filled
    hnEditorClick,     // the check box cleared from its last edit
    hnEditorDropDown,  // the list or calendar dropped at once
    hnFormDeactivate,  // the popup editor's form takes the activation from the grid's
    hnLink,            // a step of the application's editor (Link says which)
  };
  // The ways an editor opens: a key, the mouse (also with direct editing), the program, and the
  // editor of the cell before left by Enter, which advances and opens the next.
  enum TWay { wyTyping, wyF2, wyClick, wyDirectClick, wyDoubleClick, wyProgram, wyAdvance, wyRefused };
  const std::vector<std::pair<THandler, const char*>> Handlers{
      {hnEditText, "edit text"},
      {hnEditMask, "edit mask"},
      {hnEditChange, "edit change"},
      {hnComboChange, "combo change"},
      {hnComboObject, "combo object change"},
      {hnWideText, "wide text"},
      {hnEditorProp, "editor prop"},
      {hnEditorEnter, "editor enter"},
      {hnEditorChange, "editor change"},
      {hnEditorClick, "editor click"},
      {hnEditorDropDown, "editor drop-down"},
      {hnFormDeactivate, "form deactivate"},
      {hnLink, "link"},
  };
  const std::vector<std::pair<TLinkStep, const char*>> Steps{
      {lsCreate, "create"},         {lsPlace, "place"}, {lsVisible, "visible"}, {lsLook, "look"},
      {lsProperties, "properties"}, {lsText, "text"},   {lsFocus, "focus"},     {lsControl, "control"},
      {lsEnter, "editor enter"},
  };
  const std::vector<std::pair<TWay, const char*>> Ways{{wyTyping, "typing"},
                                                       {wyF2, "F2"},
                                                       {wyClick, "click"},
                                                       {wyDirectClick, "direct click"},
                                                       {wyDoubleClick, "double click"},
                                                       {wyProgram, "program"},
                                                       {wyAdvance, "advance"}, {wyRefused, "refused value"}};
  struct TCase {
    THandler Handler;
    TLinkStep Link;
    TWay Way;
    bool WholeForm;
  };
  // Which handlers each kind reaches while it opens: some only on the key that opened it.
  auto Reaches = [](TEditorType E, TEditStyle Style, THandler H, TWay W) {
    const bool Spin = E == edSpinEdit || E == edFloatSpinEdit || E == edTimeSpinEdit || E == edDateSpinEdit;
    const bool EditBtn = E == edEditBtn || E == edNumericEditBtn || E == edFloatEditBtn;
    const bool Uni = E >= edUniEdit && E <= edUniMemo;
    const bool Typed = W == wyTyping;
    // Enter leaves the plain editor and the check box for the next cell; the others keep it.
    if (W == wyAdvance && E != edNormal && E != edCheckBox) return false;
    // Enter validates the value in the editors that validate it on their way out (the Unicode
    // memo keeps Enter as a line break, the rich editor too); a refused value opens the editor
    // again, which still has the focus.
    if (W == wyRefused &&
        (!(E == edNormal || Spin || EditBtn || E == edComboEdit || E == edUnitEditBtn || E == edUniEdit ||
           E == edUniEditBtn) ||
         H == hnEditorEnter))
      return false;
    switch (H) {
      case hnEditText:
        return true;
      case hnEditMask:
        return E == edNormal;
      case hnEditChange:
        return Spin || (Typed && (E == edNormal || E == edComboEdit || EditBtn));
      case hnComboChange:
        return E == edComboList || (Typed && (E == edComboEdit || E == edUniComboEdit));
      case hnComboObject:
        return E == edComboList || (Typed && E == edComboEdit);
      case hnWideText:
        return Uni;
      case hnEditorProp:
      case hnLink:
        return E == edCustom;
      case hnEditorEnter:
        return E != edNormal && E != edCustom;
      case hnEditorChange:
        return Spin || EditBtn || E == edUnitEditBtn || E == edRichEdit || E == edUniEdit || E == edUniEditBtn ||
               E == edUniMemo || (Typed && (E == edComboEdit || E == edUniComboEdit));
      case hnEditorClick:
        return E == edCheckBox && W != wyAdvance;  // cleared by the first opening
      case hnEditorDropDown:
        return E == edComboEdit || E == edComboList || E == edDateEdit || E == edUniComboEdit || E == edUniComboList;
      case hnFormDeactivate:
        return E == edCustom && Style == esPopup;
    }
    return false;
  };
  std::vector<TCase> Cases;
  for (auto [W, WName] : Ways)
    // The form goes with the grid inside it; whether the grid or its form is freed differs only in
    // what else goes, so two ways suffice for the form.
    for (bool WholeForm : {false, true}) {
      if (WholeForm && W != wyTyping && W != wyProgram) continue;
      for (auto [H, HName] : Handlers) {
        if (!Reaches(K.Editor, K.Style, H, W)) continue;
        if (H != hnLink)
          Cases.push_back({H, lsNone, W, WholeForm});
        else
          for (auto [S, SName] : Steps) Cases.push_back({hnLink, S, W, WholeForm});
      }
    }
  RecordProperty("rows", static_cast<int>(Cases.size()));
  for (const TCase& C : Cases) {
    std::string Name = std::string(K.Name) + " by " + Ways[static_cast<size_t>(C.Way)].second + ", ";
    if (C.Handler == hnLink)
      Name += std::string("link ") + Steps[static_cast<size_t>(C.Link)].second;
    else
      Name += Handlers[static_cast<size_t>(C.Handler)].second;
    Name += C.WholeForm ? " frees the form" : " frees the grid";
    TAdvStringGrid* G = NewEditingGrid();
    G->GetMouseActions()->SetDirectComboDrop(true);
    G->GetMouseActions()->SetDirectDateDrop(true);
    G->GetMouseActions()->SetDirectEdit(C.Way == wyDirectClick);
    G->GetNavigation()->SetAdvanceOnEnter(true);
    G->OnGetEditorType = [E = K.Editor](TObject*, Integer, Integer, TEditorType& T) { T = E; };
    // A value no list holds (cell (1, 1) holds "12" too), so that the lists fall back to their
    // first item.
    G->SetCells(2, 1, "12");
    for (TStrings* Items : {G->GetComboEditor()->GetItems(), G->GetUniComboEditor()->GetItems()}) {
      Items->Add("first");
      Items->Add("second");
    }
    // The check box as a former edit left it.
    G->GetCheckEditor()->SetChecked(true);
    auto* Link = new TFreeingLink(Form);
    Link->SetEditStyle(K.Style);
    Link->SetPopupWidth(120);
    Link->SetPopupHeight(24);
    G->SetEditLink(Link);
    ShowAtFirstCell(G);
    TComponent* Victim = C.WholeForm ? static_cast<TComponent*>(Form) : G;
    TComponentWatch Gone(Victim);
    bool Armed = false;
    int Fired = 0;
    // Freeing the grid frees the handler that calls this: only locals from here on.
    auto FreeIt = [&Armed, &Fired, &Gone, Victim] {
      if (!Armed || Gone.Gone()) return false;
      ++Fired;
      delete Victim;
      return true;
    };
    auto Free = [&FreeIt] { FreeIt(); };
    const TNotifyEvent Frees = [Free](TObject*) { Free(); };
    std::function<bool(TLinkStep)> Step = [&FreeIt, S = C.Link](TLinkStep At) { return At == S && FreeIt(); };
    Link->Step = &Step;
    // The grid's own control for the kind: none for the plain editor and the application's.
    const std::vector<std::pair<std::vector<TEditorType>, TWinControl*>> Controls{
        {{edSpinEdit, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit}, G->GetSpinEditor()},
        {{edComboEdit, edComboList}, G->GetComboEditor()},
        {{edEditBtn, edNumericEditBtn, edFloatEditBtn}, G->GetEditBtnEditor()},
        {{edUnitEditBtn}, G->GetUnitEditor()},
        {{edCheckBox}, G->GetCheckEditor()},
        {{edDateEdit, edDateEditUpDown, edTimeEdit}, G->GetDateEditor()},
        {{edButton}, G->GetButtonEditor()},
        {{edRichEdit}, G->GetRichEditor()},
        {{edUniEdit}, G->GetUniEditor()},
        {{edUniComboEdit, edUniComboList}, G->GetUniComboEditor()},
        {{edUniEditBtn}, G->GetUniEditBtnEditor()},
        {{edUniMemo}, G->GetUniMemoEditor()},
    };
    TWinControl* Editor = nullptr;
    for (const auto& [Served, Control] : Controls)
      if (std::find(Served.begin(), Served.end(), K.Editor) != Served.end()) Editor = Control;
    switch (C.Handler) {
      case hnEditText:
        G->OnGetEditText = [Free](TObject*, int, int, std::string&) { Free(); };
        break;
      case hnEditMask:
        G->OnGetEditMask = [Free](TObject*, int, int, std::string&) { Free(); };
        break;
      case hnEditChange:
        G->OnEditChange = [Free](TObject*, Integer, Integer, std::string) { Free(); };
        break;
      case hnComboChange:
        G->OnComboChange = [Free](TObject*, Integer, Integer, Integer, std::string) { Free(); };
        break;
      case hnComboObject:
        G->OnComboObjectChange = [Free](TObject*, Integer, Integer, Integer, std::string, TObject*) { Free(); };
        break;
      case hnWideText:
        G->OnGetEditWideText = [Free](TObject*, Integer, Integer, WideString&) { Free(); };
        break;
      case hnEditorProp:
        G->OnGetEditorProp = [Free](TObject*, Integer, Integer, TEditLink*) { Free(); };
        break;
      case hnEditorEnter:
        if (Editor) Editor->OnEnter = Frees;
        break;
      case hnEditorChange:
        if (auto* E = dynamic_cast<TCustomEdit*>(Editor)) E->OnChange = Frees;
        if (auto* E = dynamic_cast<TCustomComboBox*>(Editor)) E->OnChange = Frees;
        if (auto* E = dynamic_cast<TDateTimePicker*>(Editor)) E->OnChange = Frees;
        break;
      case hnEditorClick:
        if (Editor) Editor->OnClick = Frees;
        break;
      case hnEditorDropDown:
        if (auto* E = dynamic_cast<TCustomComboBox*>(Editor)) E->OnDropDown = Frees;
        if (auto* E = dynamic_cast<TDateTimePicker*>(Editor)) E->OnDropDown = Frees;
        break;
      case hnFormDeactivate:
        Form->OnDeactivate = Frees;
        break;
      case hnLink:
        break;
    }
    // The press may free the grid before its release: the point is taken first.
    const TPoint P = At(G, 1, 1), Beside = At(G, 2, 1);
    auto ClickAt = [](TPoint P) {
      InputMouseMove(P);
      InputMouseDown(mbLeft, P);
      Pump();
      InputMouseUp(mbLeft, P);
      Pump();
    };
    if (C.Way == wyAdvance || C.Way == wyRefused) {
      G->EditCurrentCell();
      Pump();
    }
    if (C.Way == wyRefused) {
      Type("7");
      G->OnCellValidate = [](TObject*, Integer, Integer, std::string&, bool& Valid) { Valid = false; };
      G->OnCellValidateWide = [](TObject*, Integer, Integer, WideString&, bool& Valid) { Valid = false; };
    }
    Armed = true;
    switch (C.Way) {
      case wyAdvance:
      case wyRefused:
        Key(VK_RETURN);
        break;
      case wyTyping:
        Type("7");
        break;
      case wyF2:
        Key(VK_F2);
        break;
      case wyClick:
      case wyDirectClick:
        ClickAt(P);
        break;
      // The first click makes the cell current, the second opens its editor.
      case wyDoubleClick:
        ClickAt(Beside);
        ClickAt(Beside);
        break;
      case wyProgram:
        G->EditCurrentCell();
        break;
    }
    Pump();
    Armed = false;
    EXPECT_EQ(Fired, 1) << Name;
    EXPECT_TRUE(Gone.Gone()) << Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GridFreedWhileOpening, ::testing::Range<size_t>(0, OpeningKinds.size()),
                         [](const ::testing::TestParamInfo<size_t>& I) { return TestName(OpeningKinds[I.param].Name); });

}  // namespace

namespace {

// An open editor left by Return, Tab or a click on another control, its value accepted or
// refused; the validation (plain or wide) or the handler of the refused value's reopening frees
// the grid or its form: the editor, the grid's navigation and the focus change stop there.
TEST_F(GridFreedInsideTest, LeavingAnEditorWhoseValidationFreesTheGrid) {
  enum THandler { hvValidate, hvValidateWide, hvReopen };
  enum TExit { exReturn, exTab, exClickAway };
  struct TKind {
    TEditorType Editor;
    const char* Name;
    std::function<void()> Change;  // changes the value the editor holds
  };
  const auto Typed = [] { Type("7"); };
  const auto Down = [] { Key(VK_DOWN); };
  // The check box stores no text: it validates nothing.
  const std::vector<TKind> Kinds{
      {edNormal, "plain", Typed},
      {edSpinEdit, "spin", Typed},
      {edFloatSpinEdit, "float spin", Typed},
      {edComboEdit, "combo edit", Typed},
      {edComboList, "combo list", Down},
      {edEditBtn, "edit button", Typed},
      {edUnitEditBtn, "unit edit", Typed},
      {edDateEdit, "date", [] { Key(VK_UP); }},
      {edUniEdit, "Unicode edit", Typed},
      {edUniComboEdit, "Unicode combo edit", Typed},
      {edUniComboList, "Unicode combo list", Down},
      {edUniEditBtn, "Unicode edit button", Typed},
      {edUniMemo, "Unicode memo", Typed},
  };
  struct TCase {
    size_t Kind;
    THandler Handler;
    TExit Exit;
    bool Accepted;
    bool WholeForm;
  };
  auto Wide = [](TEditorType E) { return E >= edUniEdit && E <= edUniMemo; };
  std::vector<TCase> Cases;
  for (size_t K = 0; K < Kinds.size(); ++K)
    for (THandler H : {hvValidate, hvValidateWide, hvReopen})
      for (TExit X : {exReturn, exTab, exClickAway})
        for (bool Accepted : {true, false})
          for (bool WholeForm : {false, true}) {
            const TEditorType E = Kinds[K].Editor;
            // The Unicode editors validate through the wide handler, the others through the plain one.
            if ((H == hvValidate && Wide(E)) || (H == hvValidateWide && !Wide(E))) continue;
            // Only a refused value opens the editor again.
            if (H == hvReopen && Accepted) continue;
            // The memo keeps Return as a line break.
            if (E == edUniMemo && X == exReturn) continue;
            // The plain editor left for another control stays closed on a refused value.
            if (E == edNormal && H == hvReopen && X == exClickAway) continue;
            Cases.push_back({K, H, X, Accepted, WholeForm});
          }
  static const char* HandlerNames[] = {"validation", "wide validation", "reopening"};
  static const char* ExitNames[] = {"Return", "Tab", "a click elsewhere"};
  for (const TCase& C : Cases) {
    const TKind& K = Kinds[C.Kind];
    const std::string Name = std::string(K.Name) + " left by " + ExitNames[C.Exit] + ", value " +
                             (C.Accepted ? "accepted" : "refused") + ", " + HandlerNames[C.Handler] + " frees the " +
                             (C.WholeForm ? "form" : "grid");
    TAdvStringGrid* G = NewEditingGrid();
    G->SetBounds(0, 40, 420, 220);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(430, 40, 60, 24);
    G->SetOptions(G->GetOptions() + TGridOptions{goTabs});
    G->OnGetEditorType = [E = K.Editor](TObject*, Integer, Integer, TEditorType& T) { T = E; };
    for (TStrings* Items : {G->GetComboEditor()->GetItems(), G->GetUniComboEditor()->GetItems()})
      for (const char* S : {"12", "second", "third"}) Items->Add(S);
    ShowAtFirstCell(G);
    G->EditCurrentCell();
    Pump();
    K.Change();
    TComponent* Victim = C.WholeForm ? static_cast<TComponent*>(Form) : G;
    TComponentWatch Gone(Victim);
    int Fired = 0;
    const std::function<void()> Free = FreeOnce(Victim, Gone, Fired);
    const bool Accepted = C.Accepted;
    const bool FreeInValidation = C.Handler != hvReopen;
    G->OnCellValidate = [Free, Accepted, FreeInValidation](TObject*, Integer, Integer, std::string&, bool& Valid) {
      Valid = Accepted;
      if (FreeInValidation) Free();
    };
    G->OnCellValidateWide = [Free, Accepted, FreeInValidation](TObject*, Integer, Integer, WideString&, bool& Valid) {
      Valid = Accepted;
      if (FreeInValidation) Free();
    };
    if (C.Handler == hvReopen) {
      G->OnGetEditText = [Free](TObject*, int, int, std::string&) { Free(); };
      G->OnGetEditWideText = [Free](TObject*, Integer, Integer, WideString&) { Free(); };
    }
    const TPoint Away = Center(Other);
    switch (C.Exit) {
      case exReturn: Key(VK_RETURN); break;
      case exTab: Key(VK_TAB); break;
      case exClickAway:
        InputMouseMove(Away);
        InputMouseDown(mbLeft, Away);
        Pump();
        InputMouseUp(mbLeft, Away);
        break;
    }
    Pump();
    EXPECT_EQ(Fired, 1) << Name;
    EXPECT_TRUE(Gone.Gone()) << Name;
  }
}

// Handlers after which the grid's code went on with the grid, or a control of it: the edit
// buttons' OnEllipsClick, the header editor's validation and OnEditingDone, the cell-look
// questions asked while an editor opens, OnAnchorEnter, OnAnchorClick on a cell reference, and the
// grid's timer (a cell selected by hovering, blinking text read). Each frees the grid or its form.
TEST_F(GridFreedInsideTest, HandlersTheGridWentOnAfter) {
  struct TCase {
    const char* Name;
    // Makes the handler call Free; may set the grid up for the gesture.
    std::function<void(TAdvStringGrid*, std::function<void()>)> Arm;
    std::function<void(TAdvStringGrid*, TForm*)> Drive;
  };
  auto ClickAt = [](TPoint P) {
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
    InputMouseUp(mbLeft, P);
    Pump();
  };
  auto Opened = [](TEditorType E) {
    return [E](TAdvStringGrid* G, std::function<void()> Fr) {
      G->OnGetEditorType = [E](TObject*, Integer, Integer, TEditorType& T) { T = E; };
      G->OnEllipsClick = [Fr](TObject*, Integer, Integer, std::string&) { Fr(); };
    };
  };
  auto ClickButtonOf = [ClickAt](TAsgEditBtn* (*Of)(TAdvStringGrid*)) {
    return [ClickAt, Of](TAdvStringGrid* G, TForm*) {
      G->EditCurrentCell();
      Pump();
      ClickAt(Center(Of(G)->GetButton()->GetButton()));
    };
  };
  auto OpenEditor = [](TAdvStringGrid* G, TForm*) { G->EditCurrentCell(); };
  // A header cell edited, then a click back into the grid's cells ends the edit.
  auto EditHeader = [ClickAt](TAdvStringGrid* G, TForm*) {
    G->GetMouseActions()->SetFixedRowsEdit(fceLeftClick);
    const TPoint Cell = At(G, 1, 2);
    ClickAt(At(G, 2, 0));
    Type("x");
    ClickAt(Cell);
  };
  auto Anchor = [](const char* Html) {
    return [Html](TAdvStringGrid* G) {
      G->SetColWidths(1, 200);
      G->SetCells(1, 2, Html);
      const TRect R = G->CellRect(1, 2);
      return G->ClientToScreen({R.Left + 8, (R.Top + R.Bottom) / 2});
    };
  };
  const std::vector<TCase> Cases{
      {"cell button clicked", Opened(edButton),
       [ClickAt](TAdvStringGrid* G, TForm*) {
         G->EditCurrentCell();
         Pump();
         ClickAt(Center(G->GetButtonEditor()));
       }},
      {"cell button by Space", Opened(edButton),
       [](TAdvStringGrid* G, TForm*) {
         G->EditCurrentCell();
         Pump();
         Key(VK_SPACE);
       }},
      {"edit button's button", Opened(edEditBtn),
       ClickButtonOf([](TAdvStringGrid* G) { return static_cast<TAsgEditBtn*>(G->GetEditBtnEditor()); })},
      {"Unicode edit button's button", Opened(edUniEditBtn),
       ClickButtonOf([](TAdvStringGrid* G) { return static_cast<TAsgEditBtn*>(G->GetUniEditBtnEditor()); })},
      {"header editor validation",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnCellValidate = [Fr](TObject*, Integer, Integer, std::string&, bool&) { Fr(); };
       },
       EditHeader},
      {"header editor editing done",
       [](TAdvStringGrid* G, std::function<void()> Fr) { G->OnEditingDone = [Fr](TObject*) { Fr(); }; }, EditHeader},
      {"cell colour asked as the editor opens",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnGetCellColor = [Fr](TObject*, Integer, Integer, TGridDrawState, TBrush*, TFont*) { Fr(); };
       },
       OpenEditor},
      {"fixed cell asked as the editor opens",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnIsFixedCell = [Fr](TObject*, Integer, Integer, bool&) { Fr(); };
       },
       OpenEditor},
      {"word wrap asked as the editor opens",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnGetWordWrap = [Fr](TObject*, Integer, Integer, bool&) { Fr(); };
       },
       OpenEditor},
      {"alignment asked as the editor opens",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnGetAlignment = [Fr](TObject*, Integer, Integer, TAlignment&, TVAlignment&) { Fr(); };
       },
       OpenEditor},
      {"display text asked as the editor opens",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->SetAutoNumAlign(true);
         G->OnGetDisplText = [Fr](TObject*, Integer, Integer, std::string&) { Fr(); };
       },
       OpenEditor},
      {"display and wide display text asked back to back",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnGetDisplText = [Fr](TObject*, Integer, Integer, std::string&) { Fr(); };
         G->OnGetDisplWideText = [](TObject*, Integer, Integer, WideString&) {};
       },
       OpenEditor},
      {"anchor entered",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnAnchorEnter = [Fr](TObject*, Integer, Integer, const std::string&) { Fr(); };
       },
       [Anchor](TAdvStringGrid* G, TForm*) {
         const TPoint P = Anchor("<a href=\"one\">first link</a>")(G);
         InputMouseMove({P.X, P.Y + 40});
         Pump();
         InputMouseMove(P);
       }},
      {"cell anchor clicked",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->OnAnchorClick = [Fr](TObject*, Integer, Integer, const std::string&, bool& AutoHandle) {
           AutoHandle = true;
           Fr();
         };
       },
       [Anchor, ClickAt](TAdvStringGrid* G, TForm*) { ClickAt(Anchor("<a href=\"cell://R5C3\">go to</a>")(G)); }},
      {"cell selected by hovering",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->SetHovering(true);
         G->OnSelectCell = [Fr](TObject*, Integer, Integer, bool&) { Fr(); };
       },
       [](TAdvStringGrid* G, TForm*) {
         InputMouseMove(At(G, 3, 4));
         Pump();
         AdvanceTestClock(600);
       }},
      {"blinking text read on the timer",
       [](TAdvStringGrid* G, std::function<void()> Fr) {
         G->SetEnableBlink(true);
         G->SetCells(1, 3, "<blink>on</blink>");
         Pump();
         G->OnGetDisplText = [Fr](TObject*, Integer, Integer, std::string&) { Fr(); };
       },
       [](TAdvStringGrid*, TForm*) { AdvanceTestClock(600); }},
  };
  for (const TCase& C : Cases)
    for (bool WholeForm : {false, true}) {
      const std::string Name = std::string(C.Name) + (WholeForm ? ", form freed" : ", grid freed");
      TAdvStringGrid* G = NewEditingGrid();
      ShowAtFirstCell(G);
      TComponent* Victim = WholeForm ? static_cast<TComponent*>(Form) : G;
      TComponentWatch Gone(Victim);
      int Fired = 0;
      C.Arm(G, FreeOnce(Victim, Gone, Fired));
      C.Drive(G, Form);
      Pump();
      EXPECT_EQ(Fired, 1) << Name;
      EXPECT_TRUE(Gone.Gone()) << Name;
    }
}

}  // namespace
