// The form resources of the customizer's dialogs, with the glyphs of their speed buttons.

#include <functional>

#include "toolbars/AdvToolBarCustomizerForm.h"

namespace {

// A glyph pair (enabled, disabled) of 16 x 16 pixels on a fuchsia background, which the speed
// button leaves transparent.
enum TGlyphKind { gkTop, gkUp, gkDown, gkBottom, gkAdd, gkAddGlow, gkSeparator, gkDelete, gkClear, gkEdit };

// Draws one glyph into the 16 pixel wide cell that starts at X0. Shapes are given in cell
// coordinates and X0 is added only horizontally, so the same code paints the enabled cell at 0 and
// the disabled one at 16. Right and bottom bounds are exclusive, as FillRect takes them.
void PaintGlyph(TCanvas* C, Integer X0, TGlyphKind Kind, TColor Ink) {
  C->GetPen()->SetColor(Ink);
  C->GetPen()->SetWidth(1);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Ink);
  auto Bar = [&](Integer L, Integer T, Integer R, Integer B) { C->FillRect(Rect(X0 + L, T, X0 + R, B)); };
  // K counts rows from the tip: K = 0 fills column 8 alone, K = 4 fills columns 4 to 12. Pointing
  // up, the tip lies on row Y; pointing down, it lies on row Y + 4.
  auto Triangle = [&](bool Up, Integer Y) {
    // A 9 pixel wide arrow head pointing up or down, 5 rows high.
    for (Integer K = 0; K < 5; ++K) {
      const Integer Row = Up ? Y + K : Y + 4 - K;
      Bar(8 - K, Row, 8 + K + 1, Row + 1);
    }
  };
  switch (Kind) {
    case gkTop: Bar(3, 2, 14, 4); Triangle(true, 5); Bar(7, 10, 10, 14); break;
    case gkUp: Triangle(true, 3); Bar(7, 8, 10, 13); break;
    case gkDown: Bar(7, 3, 10, 8); Triangle(false, 8); break;
    case gkBottom: Bar(7, 2, 10, 6); Triangle(false, 6); Bar(3, 12, 14, 14); break;
    case gkAdd: Bar(3, 7, 14, 10); Bar(7, 3, 10, 14); break;
    case gkAddGlow:
      // The clear brush makes Ellipse draw only its outline, so the background stays visible
      // inside. It must be solid again before Bar, because FillRect paints with the brush.
      C->GetBrush()->SetStyle(bsClear);
      C->Ellipse(X0 + 1, 1, X0 + 16, 16);
      C->GetBrush()->SetStyle(bsSolid);
      Bar(4, 7, 13, 10);
      Bar(7, 4, 10, 13);
      break;
    case gkSeparator: Bar(7, 1, 9, 15); break;
    case gkDelete:
      // Two strokes, 2 pixels wide, cross over rows 3 to 12: K = 0 paints columns 3-4 and 12-13, K
      // = 9 paints 12-13 and 3-4.
      for (Integer K = 0; K < 10; ++K) {
        Bar(3 + K, 3 + K, 5 + K, 4 + K);
        Bar(12 - K, 3 + K, 14 - K, 4 + K);
      }
      break;
    case gkClear:
      C->GetBrush()->SetStyle(bsClear);
      C->Rectangle(Rect(X0 + 2, 2, X0 + 14, 14));
      C->GetBrush()->SetStyle(bsSolid);
      // A smaller cross, 1 pixel wide, inside the frame: columns 5 and 10 on row 5, swapped by row
      // 10.
      for (Integer K = 0; K < 6; ++K) {
        Bar(5 + K, 5 + K, 6 + K, 6 + K);
        Bar(10 - K, 5 + K, 11 - K, 6 + K);
      }
      break;
    case gkEdit:
      // A pencil going down to the left.
      for (Integer K = 0; K < 8; ++K) Bar(11 - K, 2 + K, 14 - K, 3 + K);
      // The tip stands apart from the shaft, whose last row is row 9, so the two rows between them
      // stay background.
      Bar(2, 12, 4, 14);
      break;
  }
}

// Builds the bitmap as one cell (Single) or two side by side, navy for enabled and gray for
// disabled. A pair is 32 x 16 pixels.
void SetGlyph(TSpeedButton* B, TGlyphKind Kind, bool Single) {
  const Integer N = Single ? 1 : 2;
  TBitmap G(16 * N, 16);
  TCanvas* C = G.GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  // The fill covers both cells, so it has to come before PaintGlyph.
  C->FillRect(Rect(0, 0, 16 * N, 16));
  PaintGlyph(C, 0, Kind, clNavy);
  if (!Single) PaintGlyph(C, 16, Kind, clGray);
  B->SetGlyph(&G);
  // Must agree with the bitmap's width: the button divides the bitmap into N cells of equal width.
  B->SetNumGlyphs(N);
}

// Creates a control, names it, puts it on Parent and places it in the parent's client coordinates.
// Owner and Parent differ for controls inside a group box: the form owns them, the box shows them.
// T_ has its underscore because T is the template parameter.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, Integer L, Integer T_, Integer W, Integer H) {
  auto* C = new T(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(L, T_, W, H);
  return C;
}

// Takes no width or height, since AutoSize fits the label to its caption.
TLabel* MakeLabel(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption, Integer L, Integer T) {
  auto* Lb = new TLabel(Owner);
  Lb->SetName(Name);
  Lb->SetParent(Parent);
  Lb->SetLeft(L);
  Lb->SetTop(T);
  Lb->SetCaption(Caption);
  Lb->SetAutoSize(true);
  return Lb;
}

// Sets the client size rather than the outer size, so the fixed control coordinates fit whatever
// the frame and caption take up.
void DialogLook(TForm* F, const char* Name, const char* Caption, Integer W, Integer H) {
  F->SetName(Name);
  F->SetBorderStyle(bsToolWindow);
  F->SetBorderIcons({biSystemMenu});
  F->SetCaption(Caption);
  F->SetClientWidth(W);
  F->SetClientHeight(H);
  F->SetColor(clBtnFace);
  F->GetFont()->SetName("MS Sans Serif");
  // A negative height asks for character height without internal leading: 8 points at 96 dpi are 8
  // * 96 / 72 = 10.67, so 11 pixels.
  F->GetFont()->SetHeight(-11);
}

}  // namespace

// Builds the controls, stores each in its form field and wires events to the form's own handlers.
// The lambdas capture the bare form pointer, so they may run only while the form lives.
void CreateCustomizerFormResource(TCustomizerForm* F) {
  DialogLook(F, "CustomizerForm", "CustomizerForm", 387, 363);
  F->OnCreate = [F](TObject* S) { F->FormCreate(S); };
  F->OnDestroy = [F](TObject* S) { F->FormDestroy(S); };

  F->GroupBox1 = Make<TGroupBox>(F, F, "GroupBox1", 9, 3, 369, 253);
  TGroupBox* G = F->GroupBox1;
  F->LblToolbarItems = MakeLabel(F, G, "LblToolbarItems", "Toolbar Items:", 9, 10);
  F->LstBxToolBarItems = Make<TListBox>(F, G, "LstBxToolBarItems", 7, 26, 162, 219);
  // With this style the list leaves painting its rows to OnDrawItem, each 20 pixels high.
  F->LstBxToolBarItems->SetStyle(lbOwnerDrawFixed);
  F->LstBxToolBarItems->SetItemHeight(20);
  // Dragging starts by itself on a press. The command list is a drag source too, but only this
  // list gets drag-over and drop handlers here, so it is the target for both.
  F->LstBxToolBarItems->SetDragMode(dmAutomatic);
  F->LstBxToolBarItems->OnClick = [F](TObject* S) { F->LstBxToolBarItemsClick(S); };
  F->LstBxToolBarItems->OnDblClick = [F](TObject* S) { F->LstBxToolBarItemsDblClick(S); };
  F->LstBxToolBarItems->OnMouseUp = [F](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    F->LstBxToolBarItemsMouseUp(S, B, Sh, X, Y);
  };
  F->LstBxToolBarItems->OnDragOver = [F](TObject* S, TObject* Src, int X, int Y, TDragState St, bool& A) {
    F->LstBxToolBarItemsDragOver(S, Src, X, Y, St, A);
  };
  F->LstBxToolBarItems->OnDragDrop = [F](TObject* S, TObject* Src, int X, int Y) { F->LstBxToolBarItemsDragDrop(S, Src, X, Y); };
  F->LstBxToolBarItems->OnDrawItem = [F](TWinControl* C, int I, TRect R, TOwnerDrawState St) {
    F->LstBxToolBarItemsDrawItem(C, I, R, St);
  };

  // One row of the button table. Field and Click are member pointers, so the loop below can set
  // the form's field and call its handler without code for each button.
  struct TButtonRes {
    TSpeedButton* TCustomizerForm::*Field;
    const char* Name;
    const char* Hint;
    TGlyphKind Glyph;
    void (TCustomizerForm::*Click)(TObject*);
  };
  const TButtonRes Buttons[] = {
      {&TCustomizerForm::TopButton, "TopButton", "Move currently selected item to the beginning of the list", gkTop,
       &TCustomizerForm::TopButtonClick},
      {&TCustomizerForm::UpButton, "UpButton", "Move currently selected item up one place", gkUp, &TCustomizerForm::UpButtonClick},
      {&TCustomizerForm::DownButton, "DownButton", "Move selected item down one place", gkDown, &TCustomizerForm::DownButtonClick},
      {&TCustomizerForm::BottomButton, "BottomButton", "Move selected item to the end of the list", gkBottom,
       &TCustomizerForm::BottomButtonClick},
      {&TCustomizerForm::AddButton, "AddButton", "Insert command", gkAdd, &TCustomizerForm::AddButtonClick},
      {&TCustomizerForm::AddGlowButton, "AddGlowButton", "Insert GlowButton", gkAddGlow, &TCustomizerForm::AddGlowButtonClick},
      {&TCustomizerForm::SeparatorButton, "SeparatorButton", "Insert Separator", gkSeparator,
       &TCustomizerForm::SeparatorButtonClick},
      {&TCustomizerForm::DeleteButton, "DeleteButton", "Delete currently selected item", gkDelete,
       &TCustomizerForm::DeleteButtonClick},
      {&TCustomizerForm::ClearButton, "ClearButton", "Clear all toolbar items", gkClear, &TCustomizerForm::ClearButtonClick},
      {&TCustomizerForm::BtnEdit, "BtnEdit", "Edit currently selected item", gkEdit, &TCustomizerForm::BtnEditClick},
  };
  Integer K = 0;
  for (const TButtonRes& R : Buttons) {
    // The table order is the order on the form: the first button is at top 26, level with the
    // lists, the tenth at 26 + 22 * 9 = 224.
    auto* B = Make<TSpeedButton>(F, G, R.Name, 173, 26 + 22 * K++, 23, 22);
    B->SetFlat(true);
    B->SetHint(R.Hint);
    B->SetShowHint(true);
    SetGlyph(B, R.Glyph, R.Glyph == gkSeparator);
    // Copied out of the row because the lambda outlives this function, while R refers to a local
    // table.
    auto Click = R.Click;
    B->OnClick = [F, Click](TObject* S) { (F->*Click)(S); };
    F->*R.Field = B;
  }

  F->LblCommands = MakeLabel(F, G, "LblCommands", "Commands:", 201, 10);
  F->LstBxCommand = Make<TListBox>(F, G, "LstBxCommand", 199, 26, 162, 193);
  F->LstBxCommand->SetDragMode(dmAutomatic);
  F->LstBxCommand->OnClick = [F](TObject* S) { F->LstBxCommandClick(S); };
  F->CmBxIcon = Make<TComboBox>(F, G, "CmBxIcon", 199, 223, 162, 22);
  F->CmBxIcon->SetStyle(csOwnerDrawFixed);
  F->CmBxIcon->SetItemHeight(16);
  F->CmBxIcon->OnDrawItem = [F](TWinControl* C, int I, TRect R, TOwnerDrawState St) { F->CmBxIconDrawItem(C, I, R, St); };

  F->GroupBox2 = Make<TGroupBox>(F, F, "GroupBox2", 9, 258, 369, 65);
  TGroupBox* G2 = F->GroupBox2;
  F->LblCaption = MakeLabel(F, G2, "LblCaption", "Caption", 7, 20);
  F->EdtCaption = Make<TEdit>(F, G2, "EdtCaption", 64, 16, 103, 21);
  F->EdtCaption->OnChange = [F](TObject* S) { F->EdtCaptionChange(S); };
  F->LblGlphPos = MakeLabel(F, G2, "LblGlphPos", "Glyph Position", 200, 21);
  F->CmBxGlphPos = Make<TComboBox>(F, G2, "CmBxGlphPos", 301, 16, 60, 21);
  F->CmBxGlphPos->SetStyle(csDropDownList);
  // The order of adding fixes the item indexes: Left is 0, Bottom is 3.
  for (const char* S : {"Left", "Top", "Right", "Bottom"}) F->CmBxGlphPos->GetItems()->Add(S);
  F->CmBxGlphPos->OnChange = [F](TObject* S) { F->CmBxGlphPosChange(S); };
  F->ChkLargeIcon = Make<TCheckBox>(F, G2, "ChkLargeIcon", 7, 43, 162, 16);
  F->ChkLargeIcon->SetCaption("Large Icon");
  F->ChkLargeIcon->OnClick = [F](TObject* S) { F->ChkLargeIconClick(S); };

  F->BtnOk = Make<TButton>(F, F, "BtnOk", 122, 333, 75, 25);
  F->BtnOk->SetCaption("&OK");
  F->BtnOk->SetDefault(true);
  // OK gets no modal result here, so accepting the input and closing are up to the handler. Cancel
  // closes through its modal result alone.
  F->BtnOk->OnClick = [F](TObject* S) { F->OkBitBtnClick(S); };
  F->BtnCancel = Make<TButton>(F, F, "BtnCancel", 197, 333, 75, 25);
  F->BtnCancel->SetCaption("&Cancel");
  F->BtnCancel->SetCancel(true);
  F->BtnCancel->SetModalResult(mrCancel);
  F->BtnReset = Make<TButton>(F, F, "BtnReset", 303, 334, 75, 24);
  F->BtnReset->SetCaption("&Reset");
  // Reset has no handler here; the value 9 ends the modal dialog and is what tells ShowModal's
  // caller that this button was used.
  F->BtnReset->SetModalResult(9);
  // Comes last, once the controls and handlers are in place.
  F->Loaded();
}

// Built in the same way as the customizer's form, but without create and destroy handlers.
// Coordinates inside the group box count from the box, those of the two buttons from the form.
void CreateCusBtnFormResource(TCusBtnForm* F) {
  DialogLook(F, "CusBtnForm", "CusBtnForm", 248, 140);
  F->GroupBox1 = Make<TGroupBox>(F, F, "GroupBox1", 8, 0, 233, 102);
  TGroupBox* G = F->GroupBox1;
  F->LblBtnCaption = MakeLabel(F, G, "LblBtnCaption", "Caption", 9, 17);
  F->EdtBtnCaption = Make<TEdit>(F, G, "EdtBtnCaption", 50, 14, 73, 21);
  F->LblBtnHint = MakeLabel(F, G, "LblBtnHint", "Hint", 26, 42);
  F->EdtBtnHint = Make<TEdit>(F, G, "EdtBtnHint", 50, 38, 73, 21);
  F->LblGlyph = MakeLabel(F, G, "LblGlyph", "Icon", 23, 67);
  F->CmBxGlyph = Make<TComboBox>(F, G, "CmBxGlyph", 50, 62, 74, 19);
  F->CmBxGlyph->SetStyle(csOwnerDrawFixed);
  F->CmBxGlyph->SetItemHeight(13);
  F->CmBxGlyph->OnDrawItem = [F](TWinControl* C, int I, TRect R, TOwnerDrawState St) { F->CmBxGlyphDrawItem(C, I, R, St); };
  F->ChkBtnShowCap = Make<TCheckBox>(F, G, "ChkBtnShowCap", 129, 17, 97, 17);
  F->ChkBtnShowCap->SetCaption("Show Captions");
  F->ChkBtnVis = Make<TCheckBox>(F, G, "ChkBtnVis", 129, 38, 97, 17);
  F->ChkBtnVis->SetCaption("Visible");
  F->BtnOk = Make<TButton>(F, F, "BtnOk", 49, 109, 75, 25);
  F->BtnOk->SetCaption("&OK");
  F->BtnOk->SetDefault(true);
  F->BtnOk->OnClick = [F](TObject* S) { F->OkBitBtnClick(S); };
  F->BtnCancel = Make<TButton>(F, F, "BtnCancel", 124, 109, 75, 25);
  F->BtnCancel->SetCaption("&Cancel");
  F->BtnCancel->SetCancel(true);
  F->BtnCancel->SetModalResult(mrCancel);
  F->Loaded();
}
