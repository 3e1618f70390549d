// The framework's nested loops and stored hooks, each ended with its owner freed inside it.
#include "editor/loops/LoopTable.h"
#include "support/ScreenSupport.h"

#include <memory>

#include "grid/AdvGrid.h"
#include "grid/AdvGridEditors.h"
#include "grid/asgspin.h"
#include "platform/windows/NestedLoop.h"
#include "platform/framework/DateTimePicker.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/DragDrop.h"
#include "platform/framework/StdCtrls.h"
#include "tests/grid/lifetime/PopupEditLink.h"

namespace {

using loops::TLoopRow;
using loops::TLoopScene;

void Press(TPoint P) {
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
}
void Release(TPoint P) {
  InputMouseMove(P);
  InputMouseUp(mbLeft, P);
}

// ---- Modal forms and message boxes ----

void BuildModal(TLoopScene& S) {
  auto* M = new TForm(S.Form);
  M->SetBounds(150, 150, 200, 120);
  S.Component = M;
}
void RunModal(TLoopScene& S) { static_cast<TForm*>(S.Component)->ShowModal(); }
void ReleaseComponentForm(TLoopScene& S) { static_cast<TCustomForm*>(S.Component)->Release(); }

// A message box as the framework builds it, run modally over the form it asks about.
void BuildBox(TLoopScene& S) {
  TForm* Box = CreateMessageDialog("Continue?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo});
  Application->RemoveComponent(Box);
  S.Form->InsertComponent(Box);
  S.Component = Box;
}

// ---- Popup menus ----

TPopupMenu* NewPopup(TComponent* Owner, TForm* ReadOnClose) {
  auto* P = new TPopupMenu(Owner);
  for (const char* C : {"First", "Second"}) {
    auto* I = new TMenuItem(P);
    I->SetCaption(C);
    P->GetItems()->Add(I);
  }
  // OnClose reads the form: it must not run once the menu went.
  P->OnClose = [ReadOnClose](TObject*) { (void)ReadOnClose->GetCaption(); };
  return P;
}
void BuildPopup(TLoopScene& S) { S.Component = NewPopup(S.Form, S.Form); }
void RunPopup(TLoopScene& S) { static_cast<TPopupMenu*>(S.Component)->Popup(200, 200); }

// A popup menu opened from a modal form's loop: the menu's loop lies above the modal one, and a
// release met in the upper loop must wait for both.
void BuildPopupInModal(TLoopScene& S) {
  auto* M = new TForm(S.Form);
  M->SetBounds(150, 150, 200, 120);
  S.Data = M;
  S.Component = NewPopup(M, M);
}
void RunPopupInModal(TLoopScene& S) {
  auto* M = static_cast<TForm*>(S.Data);
  auto* P = static_cast<TPopupMenu*>(S.Component);
  // Opened by a timer of the modal loop, before the harness's own tick.
  auto Menu = std::make_shared<TComponentWatch>(P);
  SetTimer(nullptr, 0, 10, [P, Menu](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    if (!Menu->Gone()) P->Popup(220, 220);
  });
  M->ShowModal();
}
void EndPopupInModal(TLoopScene& S) {
  // Ends the menu, then (if it still runs) the modal form.
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    InputMouseMove({5, 900});
    InputMouseDown(mbLeft, {5, 900});
    InputMouseUp(mbLeft, {5, 900});
  }
  auto* M = static_cast<TForm*>(S.Data);
  if (!S.FormGone() && S.Free != loops::frFormRelease) M->SetModalResult(mrCancel);
}

// ---- The form's menu bar ----

// Alt puts the form's menu bar into its menu mode and Down opens its first menu; the mode is
// the engine's state, not a loop, so the main loop runs it and the harness's tick comes inside.
TMainMenu* NewBar(TComponent* Owner, TForm* F) {
  auto* M = new TMainMenu(Owner);
  auto* File = new TMenuItem(M);
  File->SetCaption("&File");
  auto* Quit = new TMenuItem(M);
  Quit->SetCaption("Quit");
  File->Add(Quit);
  M->GetItems()->Add(File);
  F->SetMenu(M);
  return M;
}
void BuildBar(TLoopScene& S) { S.Component = NewBar(S.Form, S.Form); }
// The menu outlives the form: the application owns it.
void BuildAppBar(TLoopScene& S) { S.Component = NewBar(Application, S.Form); }
void RunBar(TLoopScene& S) {
  S.Form->SetFocus();
  Application->ProcessMessages();
  InputKeyDown(VK_MENU);
  InputKeyUp(VK_MENU);
  Application->ProcessMessages();
  InputKeyDown(VK_DOWN);
  InputKeyUp(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(GetMenuPopupCount(), 1) << "the bar's menu did not open";
  AdvanceTestClock(60);
  Application->ProcessMessages();
  // The Escape of a key end closes the menu; one more leaves the bar.
  InputKeyDown(VK_ESCAPE);
  InputKeyUp(VK_ESCAPE);
  Application->ProcessMessages();
}

// ---- Dragging a control onto another ----

struct TDragScene {
  TListBox* Source = nullptr;
  TPanel* Bin = nullptr;
};

void BuildDrag(TLoopScene& S) {
  static TDragScene D;
  D = TDragScene{};
  // A focusable source: the drag hears Escape through it.
  D.Source = new TListBox(S.Form);
  D.Source->SetParent(S.Form);
  D.Source->SetBounds(10, 10, 80, 60);
  D.Source->GetItems()->Add("item");
  D.Bin = new TPanel(S.Form);
  D.Bin->SetParent(S.Form);
  D.Bin->SetBounds(200, 10, 80, 40);
  // The bin takes the item and deletes it (with a drop) or, on a cancelled drag, its leave
  // handler frees what the case frees.
  D.Bin->OnDragOver = [&S](TObject*, TObject*, int, int, TDragState St, bool& Accept) {
    Accept = true;
    if (St == dsDragLeave && S.End == loops::enKey) S.FreeNow();
  };
  D.Bin->OnDragDrop = [&S](TObject*, TObject*, int, int) { S.FreeNow(); };
  D.Source->OnEndDrag = [](TObject* Sender, TObject*, int, int) { (void)static_cast<TControl*>(Sender)->GetName(); };
  S.Data = &D;
  S.Component = D.Source;
}
void RunDragScene(TLoopScene& S) {
  auto& D = *static_cast<TDragScene*>(S.Data);
  D.Source->SetFocus();
  Press(Center(D.Source));
  Application->ProcessMessages();
  D.Source->BeginDrag(false);
  TPoint Over = Center(D.Bin);
  InputMouseMove({Over.X - 40, Over.Y});
  InputMouseMove(Over);
  Application->ProcessMessages();
  AdvanceTestClock(60);  // the harness's tick: inside the drag
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    Release(Over);
  }
  Application->ProcessMessages();
}

// ---- Drop-down lists ----

void BuildCombo(TLoopScene& S) {
  auto* C = new TComboBox(S.Form);
  C->SetParent(S.Form);
  C->SetBounds(10, 10, 150, 24);
  C->SetStyle(csDropDownList);
  for (const char* T : {"alpha", "beta", "gamma"}) C->GetItems()->Add(T);
  C->SetItemIndex(0);
  C->OnCloseUp = [&S](TObject*) { S.FreeNow(); };
  S.Component = C;
}
void RunCombo(TLoopScene& S) {
  auto* C = static_cast<TComboBox*>(S.Component);
  TPoint P = C->ClientToScreen({C->GetWidth() - 6, C->GetHeight() / 2});
  Press(P);
  Release(P);
  Application->ProcessMessages();
  if (!C->GetDroppedDown()) return;
  AdvanceTestClock(60);
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    // The third item of the list, below the box.
    TPoint Item = C->ClientToScreen({20, C->GetHeight() + 2 * C->GetItemHeight() + C->GetItemHeight() / 2});
    Press(Item);
    Release(Item);
  }
  Application->ProcessMessages();
}

void BuildCalendar(TLoopScene& S) {
  auto* D = new TDateTimePicker(S.Form);
  D->SetParent(S.Form);
  D->SetBounds(10, 10, 160, 24);
  D->SetDateTime(EncodeDate(2024, 6, 15));
  D->OnCloseUp = [&S](TObject*) { S.FreeNow(); };
  D->OnChange = [&S](TObject*) { S.FreeNow(); };
  S.Component = D;
}
void RunCalendar(TLoopScene& S) {
  auto* D = static_cast<TDateTimePicker*>(S.Component);
  TPoint P = D->ClientToScreen({D->GetWidth() - 6, D->GetHeight() / 2});
  Press(P);
  Release(P);
  Application->ProcessMessages();
  if (!D->GetDroppedDown()) return;
  AdvanceTestClock(60);
  HWND Cal = GetCapture();
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else if (Cal) {
    // A day in the middle of the month grid.
    TRect R;
    GetWindowRect(Cal, &R);
    TPoint Day{(R.Left + R.Right) / 2, R.Bottom - (R.Bottom - R.Top) / 3};
    Press(Day);
    Release(Day);
  }
  Application->ProcessMessages();
}

// ---- Scroll-bar tracking ----

// A list box whose first scroll message frees what the case frees.
void BuildScroll(TLoopScene& S) {
  auto* L = new TListBox(S.Form);
  L->SetParent(S.Form);
  L->SetBounds(10, 10, 150, 120);
  for (int i = 0; i < 40; ++i) L->GetItems()->Add("item " + std::to_string(i));
  TWndMethod Saved = L->WindowProc;
  TLoopScene* Scene = &S;
  L->WindowProc = [Saved, Scene](TMessage& M) {
    Saved(M);
    if (M.Msg == WM_VSCROLL && !Scene->FreedOnce_) {
      // Freeing the list box frees this handler too: only locals from here on.
      TLoopScene* Sc = Scene;
      Sc->FreeNow();
      Sc->EndNow();
    }
  };
  S.Component = L;
}
void RunScroll(TLoopScene& S) {
  auto* L = static_cast<TListBox*>(S.Component);
  Application->ProcessMessages();
  TRect R;
  GetWindowRect(L->GetHandle(), &R);
  // The down arrow at the foot of the vertical bar.
  TPoint Arrow{R.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2, R.Bottom - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2};
  S.Entered_ = true;
  Press(Arrow);
  Application->ProcessMessages();
}
void EndScroll(TLoopScene& S) {
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    InputMouseUp(mbLeft, {5, 900});
  }
}
void RecreateHandle(TLoopScene& S) { static_cast<TWinControl*>(S.Component)->RecreateWnd(); }

// ---- Moving a window by the pointer ----

// A panel that answers as a caption everywhere, so that a press moves it.
class TMovablePanel : public TPanel {
 public:
  using TPanel::TPanel;
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_NCHITTEST) {
      M.Result = HTCAPTION;
      return;
    }
    TPanel::WndProc(M);
  }
};

// The same, sized by its bottom-right corner.
class TSizablePanel : public TPanel {
 public:
  using TPanel::TPanel;
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_NCHITTEST) {
      M.Result = HTBOTTOMRIGHT;
      return;
    }
    TPanel::WndProc(M);
  }
};

void BuildSize(TLoopScene& S) {
  auto* P = new TSizablePanel(S.Form);
  P->SetParent(S.Form);
  P->SetBounds(20, 20, 100, 60);
  S.Component = P;
}

void BuildMove(TLoopScene& S) {
  auto* P = new TMovablePanel(S.Form);
  P->SetParent(S.Form);
  P->SetBounds(20, 20, 100, 60);
  S.Component = P;
}
void RunMove(TLoopScene& S) {
  TPoint P = Center(static_cast<TControl*>(S.Component));
  Press(P);
  InputMouseMove({P.X + 20, P.Y + 10});
  Application->ProcessMessages();
}
void EndMove(TLoopScene& S) {
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    InputMouseUp(mbLeft, {300, 300});
  }
}


// ---- The application's hint ----

// The pointer rests on a button with a hint: the application keeps the button and a timer for
// it. Freed while the hint waits (the harness's tick), or while it shows (a later timer).
void BuildHint(TLoopScene& S) {
  auto* B = new TButton(S.Form);
  B->SetParent(S.Form);
  B->SetBounds(20, 20, 80, 24);
  B->SetHint("A hint");
  B->SetShowHint(true);
  S.Component = B;
}
void RunHint(TLoopScene& S) {
  InputMouseMove(Center(static_cast<TControl*>(S.Component)));
  Application->ProcessMessages();
  for (int I = 0; I < 4; ++I) {
    AdvanceTestClock(400);
    Application->ProcessMessages();
  }
}
void RunShownHint(TLoopScene& S) {
  auto Shown = std::make_shared<bool>(false);
  Application->OnShowHint = [Shown](std::string&, bool& CanShow, THintInfo&) { *Shown = CanShow; };
  SetTimer(nullptr, 0, 1200, [&S, Shown](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    EXPECT_TRUE(*Shown) << "the hint did not show";
    S.FreeNow();
    S.EndNow();
  });
  S.Entered_ = true;
  RunHint(S);
}
// A key, or the pointer moving away.
void EndHint(TLoopScene& S) {
  if (S.End == loops::enKey) {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
  } else {
    InputMouseMove({5, 900});
  }
}

// ---- The grid's drag and hooks ----

TPoint CellAt(TAdvStringGrid* G, int C, int R) {
  const TRect Rc = G->CellRect(C, R);
  return G->ClientToScreen({(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2});
}

TAdvStringGrid* NewGrid(TForm* F, int Left) {
  auto* G = new TAdvStringGrid(F);
  G->SetParent(F);
  G->SetBounds(Left, 0, 180, 200);
  G->SetColCount(4);
  G->SetRowCount(12);
  return G;
}

// A cell dragged from the form's grid onto a grid of another form, whose drop handler frees what
// the case frees; by key the drag is cancelled, and the target's drag-over handler frees first.
void BuildGridDrag(TLoopScene& S) {
  ResetDragDrop();
  auto* A = NewGrid(S.Form, 0);
  auto* Other = new TForm(Application);
  Other->SetBounds(600, 100, 300, 300);
  auto* B = NewGrid(Other, 0);
  for (TAdvStringGrid* G : {A, B}) {
    G->GetDragDropSettings()->SetOleDropSource(true);
    G->GetDragDropSettings()->SetOleDropTarget(true);
  }
  Other->Show();
  A->SetCells(1, 1, "moved");
  A->SetSelection({1, 1, 1, 1});
  B->OnOleDrop = [&S](TObject*, Integer, Integer, const std::string&, bool&) { S.FreeNow(); };
  B->OnOleDragOver = [&S](TObject*, Integer, Integer, bool&) {
    if (S.End == loops::enKey) S.FreeNow();
  };
  S.Data = B;
  S.Component = A;
}
void RunGridDrag(TLoopScene& S) {
  auto* A = static_cast<TAdvStringGrid*>(S.Component);
  auto* B = static_cast<TAdvStringGrid*>(S.Data);
  AdvanceTestClock(60);
  const TPoint To = CellAt(B, 2, 3);
  QueueSimulatedDrag({{CellAt(A, 1, 1)}, {To}, {To, 0}}, S.End == loops::enKey);
  A->StartOleDrag(1, 1);
  Application->ProcessMessages();
}

// Two grids hook the form's OnResize; the first is freed (or the form), then the second, then
// the form is resized.
void BuildGridHooks(TLoopScene& S) {
  auto* First = NewGrid(S.Form, 0);
  S.Data = NewGrid(S.Form, 200);
  S.Component = First;
}
void RunGridHooks(TLoopScene& S) {
  AdvanceTestClock(60);
  Application->ProcessMessages();
  if (S.FormGone()) return;
  delete static_cast<TAdvStringGrid*>(S.Data);
  S.Form->SetBounds(100, 100, 460, 330);
  Application->ProcessMessages();
}

// The balloon hint's message hook: the grid's handler of the balloon going away frees what the
// case frees, as the pointer leaves (mouse) or a key is pressed (key).
void BuildGridBalloon(TLoopScene& S) {
  auto* G = NewGrid(S.Form, 0);
  G->GetBalloon()->SetEnable(true);
  G->SetCells(1, 1, "a balloon text");
  TLoopScene* Scene = &S;
  auto Old = G->WindowProc;
  G->WindowProc = [Old, Scene](TMessage& M) {
    if (M.Msg == WM_NOTIFY && M.LParam && reinterpret_cast<NMHDR*>(M.LParam)->code == TTN_POP && !Scene->FreedOnce_) {
      // Freeing the grid frees this handler: only locals from here on.
      TLoopScene* Sc = Scene;
      auto Chain = Old;
      Chain(M);
      Sc->FreeNow();
      return;
    }
    Old(M);
  };
  S.Component = G;
}
void RunGridBalloon(TLoopScene& S) {
  auto* G = static_cast<TAdvStringGrid*>(S.Component);
  G->SetFocus();
  const TPoint P = CellAt(G, 1, 1);
  InputMouseMove(P);
  Application->ProcessMessages();
  AdvanceTestClock(600);
  if (S.End == loops::enKey) {
    InputKeyDown(VK_DOWN);
    InputKeyUp(VK_DOWN);
  } else {
    InputMouseMove(S.Form->ClientToScreen(TPoint{360, 250}));
  }
  Application->ProcessMessages();
}

// A grid's OnTopLeftChanged frees what the case frees: by key a page down scrolls, by mouse
// the scroll bar's down arrow (its tracking loop sends the scroll).
void BuildTopLeft(TLoopScene& S) {
  auto* G = NewGrid(S.Form, 0);
  G->SetRowCount(60);
  G->OnTopLeftChanged = [&S](TObject*) { S.FreeNow(); };
  S.Component = G;
}
void RunTopLeft(TLoopScene& S) {
  auto* G = static_cast<TAdvStringGrid*>(S.Component);
  G->SetFocus();
  G->SetRow(1);
  Application->ProcessMessages();
  AdvanceTestClock(60);
  if (S.End == loops::enKey) {
    InputKeyDown(VK_NEXT);
    InputKeyUp(VK_NEXT);
  } else {
    TRect R;
    GetWindowRect(G->GetHandle(), &R);
    const int Bar = GetSystemMetrics(SM_CXVSCROLL);
    const TPoint Arrow{R.Right - 2 - Bar / 2, R.Bottom - 2 - Bar - Bar / 2};
    // The press scrolls once as the tracking loop starts; the release queued behind it ends it.
    Press(Arrow);
    InputMouseUp(mbLeft, Arrow);
  }
  Application->ProcessMessages();
}

// A spin edit's OnChange during the repeat of a held arrow (the up button by mouse, the up key
// held by key) frees what the case frees at its second change.
void BuildSpinRepeat(TLoopScene& S) {
  auto* E = new TAsgSpinEdit(S.Form);
  E->SetParent(S.Form);
  E->SetBounds(10, 10, 120, 24);
  auto Changes = std::make_shared<int>(0);
  E->OnChange = [&S, Changes](TObject*) {
    if (++*Changes == 2) S.FreeNow();
  };
  S.Component = E;
}
void RunSpinRepeat(TLoopScene& S) {
  auto* E = static_cast<TAsgSpinEdit*>(S.Component);
  AdvanceTestClock(60);
  if (S.End == loops::enKey) {
    E->SetFocus();
    Application->ProcessMessages();
    for (int I = 0; I < 4; ++I) InputKeyDown(VK_UP);
    InputKeyUp(VK_UP);
  } else {
    TControl* Up = E->GetButton()->GetUpButton();
    const TPoint P = Center(Up);
    Press(P);
    Application->ProcessMessages();
    AdvanceTestClock(1000);
    Release(P);
  }
  Application->ProcessMessages();
}

// An open dialog: the chooser's loop is stood in by a responder that hands out messages as that
// loop does, until the harness has freed and asked for the end.
void BuildFileDialog(TLoopScene& S) {
  auto* D = new TOpenDialog(S.Form);
  D->SetTitle("Open");
  D->OnClose = [](TObject* Sender) { (void)static_cast<TOpenDialog*>(Sender)->GetTitle(); };
  S.Component = D;
}
void RunFileDialog(TLoopScene& S) {
  TDialogResponder Previous = SetDialogResponder([&S](const TDialogRequest&) {
    TNestedLoop Loop;
    while (!S.FreedOnce_) Application->HandleMessage();
    Application->ProcessMessages();
    TDialogAnswer A;
    A.Result = mrCancel;
    return A;
  });
  static_cast<TOpenDialog*>(S.Component)->Execute();
  SetDialogResponder(Previous);
}

// A custom editor shown on the popup host form the grids' links share; from inside, the form,
// the first grid or the shared host goes; then both grids edit again.
struct TPopupScene {
  TAdvStringGrid* Grid[2] = {};
  TPopupLink* Link[2] = {};
};
void BuildPopupLinks(TLoopScene& S) {
  static TPopupScene P;
  P = TPopupScene{};
  for (int I = 0; I < 2; ++I) {
    P.Grid[I] = NewGrid(S.Form, I * 200);
    P.Link[I] = new TPopupLink(S.Form);
    P.Link[I]->SetEditStyle(esPopup);
    P.Link[I]->SetPopupWidth(120);
    P.Link[I]->SetPopupHeight(24);
    P.Grid[I]->SetEditLink(P.Link[I]);
    P.Grid[I]->OnGetEditorType = [](TObject*, Integer, Integer, TEditorType& T) { T = edCustom; };
    P.Grid[I]->SetOptions(P.Grid[I]->GetOptions() + TGridOptions{goEditing});
  }
  S.Data = &P;
  S.Component = P.Grid[0];
}
void RunPopupLinks(TLoopScene& S) {
  auto& P = *static_cast<TPopupScene*>(S.Data);
  TComponentWatch First(P.Grid[0]), Second(P.Grid[1]);
  auto Edit = [&](int I) {
    if (S.FormGone() || (I == 0 ? First.Gone() : Second.Gone())) return;
    P.Grid[I]->SetFocus();
    P.Grid[I]->SetCol(1);
    P.Grid[I]->SetRow(1);
    P.Grid[I]->ShowEditor();
    Application->ProcessMessages();
  };
  Edit(0);
  Edit(1);
  AdvanceTestClock(60);  // the harness frees and asks for the end
  Application->ProcessMessages();
  Edit(1);
  Edit(0);
  if (!S.FormGone() && !First.Gone() && P.Link[0]->Edit) P.Link[0]->ClosePopup();
  Application->ProcessMessages();
}
// The popup of the first grid shows when its form or its grid goes; then another window takes
// the activation from the shared host, which outlives them (the application owns it).
void RunPopupHostDeactivated(TLoopScene& S) {
  auto& P = *static_cast<TPopupScene*>(S.Data);
  P.Grid[0]->SetFocus();
  P.Grid[0]->SetCol(1);
  P.Grid[0]->SetRow(1);
  P.Grid[0]->ShowEditor();
  Application->ProcessMessages();
  TCustomForm* Host = P.Link[0]->GetPopupHostForm();
  ASSERT_NE(Host, nullptr);
  TComponentWatch HostWatch(Host);
  EXPECT_TRUE(Host->GetVisible()) << "the popup does not show";
  AdvanceTestClock(60);  // the harness frees
  Application->ProcessMessages();
  auto* Other = new TForm(Application);
  Other->SetBounds(500, 100, 200, 100);
  Other->Show();
  SetActiveWindow(Other->GetHandle());
  Application->ProcessMessages();
  if (!HostWatch.Gone()) {
    SetActiveWindow(Host->GetHandle());
    Application->ProcessMessages();
    SetActiveWindow(Other->GetHandle());
    Application->ProcessMessages();
  }
  delete Other;
}
void FreeSharedHost(TLoopScene& S) {
  auto& P = *static_cast<TPopupScene*>(S.Data);
  delete P.Link[1]->GetPopupHostForm();
}

const std::vector<TLoopRow>& FrameworkRows() {
  using loops::frComponent;
  using loops::frFormDelete;
  using loops::frFormRelease;
  using loops::kAllFrees;
  using loops::kComponentStays;
  using loops::kFreeInHandler;
  static const std::vector<TLoopRow> Rows{
      {"modal form", BuildModal, RunModal},
      {"modal form released", BuildModal, RunModal, frComponent, 0, ReleaseComponentForm},
      {"message box", BuildBox, RunModal},
      {"popup menu", BuildPopup, RunPopup},
      {"popup menu in a modal form", BuildPopupInModal, RunPopupInModal, kAllFrees, 0, nullptr, nullptr, EndPopupInModal},
      {"form menu bar", BuildBar, RunBar},
      {"form menu bar owned by the application", BuildAppBar, RunBar},
      {"control drag", BuildDrag, RunDragScene, kAllFrees, kFreeInHandler},
      {"combo box drop-down", BuildCombo, RunCombo, kAllFrees, kFreeInHandler},
      {"date picker calendar", BuildCalendar, RunCalendar, kAllFrees, kFreeInHandler},
      {"scroll-bar tracking", BuildScroll, RunScroll, kAllFrees, kFreeInHandler, nullptr, nullptr, EndScroll},
      {"scroll-bar tracking, handle re-created", BuildScroll, RunScroll, frComponent, kFreeInHandler | kComponentStays,
       RecreateHandle, nullptr, EndScroll},
      {"move loop", BuildMove, RunMove, kAllFrees, 0, nullptr, nullptr, EndMove},
      {"size loop", BuildSize, RunMove, kAllFrees, 0, nullptr, nullptr, EndMove},
      {"application hint waiting", BuildHint, RunHint, kAllFrees, 0, nullptr, nullptr, EndHint},
      {"application hint shown", BuildHint, RunShownHint, kAllFrees, kFreeInHandler, nullptr, nullptr, EndHint},
      {"grid drag", BuildGridDrag, RunGridDrag, kAllFrees, kFreeInHandler},
      {"grid form resize hook", BuildGridHooks, RunGridHooks},
      {"grid balloon hook", BuildGridBalloon, RunGridBalloon, kAllFrees, kFreeInHandler},
      {"grid top-left change", BuildTopLeft, RunTopLeft, kAllFrees, kFreeInHandler},
      {"spin edit repeat", BuildSpinRepeat, RunSpinRepeat, kAllFrees, kFreeInHandler},
      {"file dialog", BuildFileDialog, RunFileDialog},
      {"grid popup edit links", BuildPopupLinks, RunPopupLinks},
      {"grid popup edit link, shared host deactivated after", BuildPopupLinks, RunPopupHostDeactivated},
      {"grid popup edit links, shared host freed", BuildPopupLinks, RunPopupLinks, frComponent, kComponentStays,
       FreeSharedHost},
  };
  return Rows;
}

}  // namespace

QUENLOW_LOOP_TABLE(FrameworkLoops, FrameworkRows);

namespace {

// A drag from another program remembers the target it is over. That target's window destroyed
// during the drag (its form freed by a timer), the drag forgets it: a target registered later at
// the same address is entered as a new one, and is not told of a leave it never entered.
TEST(ExternalDragHooks, ATargetWhoseWindowWentIsForgotten) {
  ResetApplication();
  ResetDragDrop();
  struct TCounts {
    int Enters = 0, Leaves = 0;
  } N;
  TDropTarget T;
  T.OnDragEnter = [&](const TDataObject&, int, TPoint, int) {
    ++N.Enters;
    return DROPEFFECT_COPY;
  };
  T.OnDragOver = [](int, TPoint, int) { return DROPEFFECT_COPY; };
  T.OnDragLeave = [&] { ++N.Leaves; };
  TDataObject D;
  D.SetText("from elsewhere");
  for (bool Revoke : {false, true}) {
    N = TCounts();
    auto* First = new TForm(Application);
    First->SetBounds(100, 100, 200, 150);
    First->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(RegisterDragDrop(First->GetHandle(), &T));
    DispatchExternalDrag(0, D, MK_LBUTTON, Center(First), DROPEFFECT_COPY);
    EXPECT_EQ(N.Enters, 1);
    // The window goes inside the drag, revoked first or not.
    if (Revoke) RevokeDragDrop(First->GetHandle());
    delete First;
    auto* Second = new TForm(Application);
    Second->SetBounds(400, 100, 200, 150);
    Second->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(RegisterDragDrop(Second->GetHandle(), &T));
    DispatchExternalDrag(0, D, MK_LBUTTON, Center(Second), DROPEFFECT_COPY);
    EXPECT_EQ(N.Enters, 2) << "revoked: " << Revoke;
    EXPECT_EQ(N.Leaves, 0) << "revoked: " << Revoke;
    DispatchExternalDrag(1, D, 0, Center(Second), 0);
    EXPECT_EQ(N.Leaves, 1) << "revoked: " << Revoke;
    RevokeDragDrop(Second->GetHandle());
    delete Second;
  }
  ResetDragDrop();
  ResetApplication();
}

}  // namespace
