// The customizer's dialogs: the item list beside the commands, and the editor of one item.

#include "platform/core/ComponentWatch.h"
#include "toolbars/AdvToolBarCustomizerForm.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "controls/AdvGlowButton.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/Dialogs.h"
#include "platform/graphics/ImgList.h"

namespace {
// Non-null only while BtnEditClick runs its modal loop. A second BtnEditClick returns at once
// while it is set, and the guard in that method resets it on every way out.
TCusBtnForm* ButtonDialog = nullptr;  // one item dialog at a time

// A component name made of the text's letters, digits and underscores (never empty, never
// starting with a digit).
AnsiString IdentFrom(const AnsiString& Text) {
  // Examples: "Save As" gives "SaveAs", "2 Up" gives "_2Up", and a text of punctuation alone gives
  // "ToolBarButton". The fallback comes before the digit test, so S[0] always exists there.
  AnsiString S;
  for (char Ch : Text)
    if (IsAsciiAlnum(Ch) || Ch == '_') S += Ch;
  if (S.empty()) S = "ToolBarButton";
  if (std::isdigit(static_cast<unsigned char>(S[0]))) S = "_" + S;
  return S;
}

// Looks at the components the toolbar owns and also at the controls it hosts, because a hosted
// control may have another owner. SameText makes the second test ignore case.
bool NamedOnToolBar(TAdvCustomToolBar* TB, const AnsiString& Name) {
  if (TB->FindComponent(Name)) return true;
  for (Integer I = 0; I < TB->GetControlCount(); ++I)
    if (SameText(TB->GetControls(I)->GetName(), Name)) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomizerForm

TCustomizerForm::TCustomizerForm(TComponent* AOwner) : TForm(AOwner) {
  // The resource comes first: it creates the controls and binds the handlers, among them the one
  // DoCreate runs.
  CreateCustomizerFormResource(this);
  DoCreate();
}

TCustomizerForm::~TCustomizerForm() {
  // The records hang on the list box's entries, so they are released while that control still
  // exists. Base destructors free the owned controls later.
  FreeRecords();
  OnDestroy = nullptr;  // the records are gone already
}

// Changes made while the controls are being filled must not count as the user's; FillLists ends
// this state.
void TCustomizerForm::FormCreate(TObject*) { Loading_ = true; }

void TCustomizerForm::FormDestroy(TObject*) { FreeRecords(); }

void TCustomizerForm::FreeRecords() {
  // The list box is null until the form resource has created it.
  if (!LstBxToolBarItems) return;
  TStrings* L = LstBxToolBarItems->GetItems();
  for (Integer I = 0; I < L->GetCount(); ++I) {
    // The string list does not own its objects, so each record is deleted by hand. Entries without
    // a record yield null here, and deleting null does nothing.
    delete dynamic_cast<TATBItemProp*>(L->GetObject(I));
    // Emptying the slot makes a second call harmless, which matters because both FormDestroy and
    // the destructor come here.
    L->PutObject(I, nullptr);
  }
}

TATBItemProp* TCustomizerForm::Record(Integer Index) const {
  TStrings* L = LstBxToolBarItems->GetItems();
  // Callers pass GetItemIndex() unchecked, so -1 for "nothing selected" has to end in null as
  // well.
  if (Index < 0 || Index >= L->GetCount()) return nullptr;
  return dynamic_cast<TATBItemProp*>(L->GetObject(Index));
}

// Looked up afresh on each call instead of being kept, so painting follows the toolbar's current
// image list. Null when there is no customizer, no toolbar or no list.
TCustomImageList* TCustomizerForm::ToolBarImages() const {
  return Customizer_ && Customizer_->GetToolBar() ? Customizer_->GetToolBar()->GetImages() : nullptr;
}

void TCustomizerForm::SetModified() {
  if (!Loading_) Modified_ = true;
}

// Visibility decides more than looks: WriteCustomizedLayout stores the toolbar caption only while
// this edit is visible, and ArrangeOptionControls lays out the group by it.
void TCustomizerForm::ShowCaptionEdit(bool Value) {
  EdtCaption->SetVisible(Value);
  LblCaption->SetVisible(Value);
}

// As with the caption, a hidden box also keeps "GlyphPosition" out of the stored layout.
void TCustomizerForm::ShowGlyphPosition(bool Value) {
  CmBxGlphPos->SetVisible(Value);
  LblGlphPos->SetVisible(Value);
}

// Tries Base1, Base2 and so on, ignoring case, until no control on the toolbar has the name. With
// AdvToolBarSeparator1 and AdvToolBarSeparator2 present it returns AdvToolBarSeparator3. Names
// still pending in the dialog are not considered; SeparatorButtonClick checks those itself.
AnsiString TCustomizerForm::UniqueControlName(TAdvCustomToolBar* ToolBar, const AnsiString& Base) {
  for (Integer N = 1;; ++N) {
    const AnsiString Name = Base + IntToStr(N);
    bool Used = false;
    for (Integer I = 0; I < ToolBar->GetControlCount() && !Used; ++I) Used = SameText(ToolBar->GetControls(I)->GetName(), Name);
    if (!Used) return Name;
  }
}

// Copies the toolbar's state into the dialog. It appends to the lists without emptying them, so it
// is meant for one call on a fresh form, after SetCustomizer. Without a customizer or toolbar it
// returns early and Loading_ stays true.
void TCustomizerForm::FillLists() {
  if (!Customizer_ || !Customizer_->GetToolBar()) return;
  TAdvCustomToolBar* TB = Customizer_->GetToolBar();
  TCustomImageList* Images = TB->GetImages();
  // Images are drawn 2 pixels below the entry's top, so the 3 extra pixels leave 2 above and 1
  // below: a 16 pixel image gets a 19 pixel entry.
  if (Images) LstBxToolBarItems->SetItemHeight(Images->GetHeight() + 3);
  TStrings* Items = LstBxToolBarItems->GetItems();
  // The arranged order becomes the list order, and the list order is what WriteCustomizedLayout
  // numbers the items by.
  for (Integer I = 0; I < TB->GetArrangedCount(); ++I) {
    TControl* C = TB->GetArrangedControl(I);
    if (auto* B = dynamic_cast<TAdvToolBarButton*>(C)) {
      // The record is a working copy. The edit dialog changes the record and leaves the control
      // itself alone, so cancelling needs no undo on the toolbar.
      auto* R = new TATBItemProp;
      R->Item = B;
      R->CommandIndex = B->GetCommandIndex();
      R->CreatedByCustomizer = B->GetCustomizerMade();
      R->Caption = B->GetCaption();
      R->Hint = B->GetHint();
      R->Visible = B->GetVisible();
      R->ImageIndex = B->GetImageIndex();
      R->ForceImageIndex = B->ForceImageIndex;
      R->ShowCaption = B->GetShowCaption();
      Items->AddObject(R->Caption, R);
    } else if (dynamic_cast<TAdvToolBarSeparator*>(C)) {
      // A separator has nothing to edit, so its record keeps the defaults apart from the control,
      // whose name is needed when the layout is written.
      auto* R = new TATBItemProp;
      R->Item = C;
      Items->AddObject("Separator", R);
    } else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C)) {
      auto* R = new TATBItemProp;
      R->Item = G;
      R->CommandIndex = G->GetCommandIndex();
      R->CreatedByCustomizer = G->CustomizerMade;
      R->Caption = G->GetCaption();
      R->Hint = G->GetHint();
      R->Visible = G->GetVisible();
      R->ImageIndex = G->GetImageIndex();
      R->ShowCaption = G->GetShowCaption();
      Items->AddObject(R->Caption, R);
    } else {
      // A control of another kind gets no record. It can still be moved or deleted in the list,
      // and its entry text, the control's name, is what the layout stores.
      Items->Add(C->GetName());
    }
  }
  // A command's entry carries its image index + 1 (nothing for none).
  for (const TToolBarCommand& Cmd : Customizer_->Commands)
    LstBxCommand->GetItems()->AddObject(Cmd.Caption, reinterpret_cast<TObject*>(static_cast<intptr_t>(Cmd.ImageIndex + 1)));
  if (Images) {
    CmBxIcon->SetItemHeight(Images->GetHeight() + 3);
    for (Integer I = 0; I < Images->GetCount(); ++I) CmBxIcon->GetItems()->Add("");
  }
  // Must stay the last entry: AddCommand, LstBxCommandClick and DrawIconEntry all recognise "None"
  // by its position after the images. With 5 images it is entry 5.
  CmBxIcon->GetItems()->Add("None");
  CmBxIcon->SetVisible(Images != nullptr);
  EdtCaption->SetText(TB->GetToolBarCaption());
  // Entry 0 is the fallback for a toolbar without buttons; otherwise the first button found speaks
  // for all of them.
  CmBxGlphPos->SetItemIndex(0);
  for (Integer I = 0; I < TB->GetArrangedCount(); ++I)
    if (auto* B = dynamic_cast<TAdvToolBarButton*>(TB->GetArrangedControl(I))) {
      CmBxGlphPos->SetItemIndex(static_cast<Integer>(B->GetGlyphPosition()));
      break;
    }
  // The null test keeps the box unchecked when neither a large list nor a toolbar list is set,
  // since two null pointers would compare equal.
  ChkLargeIcon->SetChecked(Customizer_->LargeImages && Customizer_->LargeImages == Images);
  if (LstBxCommand->GetCount() > 0) {
    LstBxCommand->SetItemIndex(0);
    // The handler is called directly so that the icon box shows the first command's image from the
    // start.
    LstBxCommandClick(LstBxCommand);
  }
  if (LstBxToolBarItems->GetCount() > 0) LstBxToolBarItems->SetItemIndex(0);
  const TCustomizerItemOptions& O = Customizer_->ItemOptions;
  // One editable property is enough to make the Edit button usable; with none, UpdateButtons keeps
  // it disabled.
  ItemOptions_ = O.Caption || O.ShowCaption || O.Visible || O.Hint || O.Image;
  ArrangeOptionControls();
  UpdateButtons();
  // Cleared last, since setting the caption text and the other controls above can fire change
  // handlers that call SetModified.
  Loading_ = false;
}

// Closes the gaps left by hidden options and removes the whole group when none is left. It reads
// the visibility of the edit, the position box and the check box, so these must be settled before
// the call.
void TCustomizerForm::ArrangeOptionControls() {
  LblCaption->SetVisible(EdtCaption->GetVisible());
  LblGlphPos->SetVisible(CmBxGlphPos->GetVisible());
  // Without the caption edit the remaining options move to the left edge. A position label 60 wide
  // goes to 6 and its box to 6 + 60 + 5 = 71.
  if (!EdtCaption->GetVisible()) {
    if (CmBxGlphPos->GetVisible()) {
      LblGlphPos->SetLeft(6);
      CmBxGlphPos->SetLeft(LblGlphPos->GetLeft() + LblGlphPos->GetWidth() + 5);
      ChkLargeIcon->SetLeft(CmBxGlphPos->GetLeft());
    } else if (ChkLargeIcon->GetVisible()) {
      ChkLargeIcon->SetLeft(50);
    }
  }
  EdtCaption->SetLeft(LblCaption->GetLeft() + LblCaption->GetWidth() + 5);
  // Works back from the box to the label, so it leaves the case above unchanged: 71 - 5 - 60 is 6
  // again.
  LblGlphPos->SetLeft(CmBxGlphPos->GetLeft() - 5 - LblGlphPos->GetWidth());
  const bool Any = EdtCaption->GetVisible() || CmBxGlphPos->GetVisible() || ChkLargeIcon->GetVisible();
  // Stops repeated calls from shrinking the form again: the height is taken off only when the
  // group goes from visible to hidden.
  if (Any == GroupBox2->GetVisible()) return;
  GroupBox2->SetVisible(Any);
  if (!Any) {
    const Integer H = GroupBox2->GetHeight();
    // The form loses the group's height, and the buttons move up by the same amount to keep their
    // distance from the lower edge.
    SetClientHeight(GetClientHeight() - H);
    BtnOk->SetTop(BtnOk->GetTop() - H);
    BtnCancel->SetTop(BtnCancel->GetTop() - H);
    BtnReset->SetTop(BtnOk->GetTop());
  }
}

// Has to run after each change of selection, count or order, since every state below is derived
// from these. An empty selection is -1 and fails all the Sel tests.
void TCustomizerForm::UpdateButtons() {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  const Integer N = LstBxToolBarItems->GetCount();
  // The customizer's permissions hold for every update, not only when the dialog opens.
  const TCustomizerPermissions NoLimits;
  const TCustomizerPermissions& Allowed = Customizer_ ? Customizer_->Permissions : NoLimits;
  const bool Move = Allowed.Move;
  bool Edit = false;
  // Only buttons and glow buttons, existing or new, can be edited. Separators fail the type tests,
  // and controls of other kinds have no record.
  if (ItemOptions_)
    if (TATBItemProp* R = Record(Sel))
      Edit = dynamic_cast<TAdvToolBarButton*>(R->Item) || dynamic_cast<TAdvCustomGlowButton*>(R->Item) || R->NewButton ||
             R->NewGlowButton;
  BtnEdit->SetEnabled(Edit);
  TopButton->SetEnabled(Sel > 0 && Move);
  UpButton->SetEnabled(Sel > 0 && Move);
  // The last entry cannot go further down: with 3 entries, selection 2 fails 2 < 2, while
  // selection 1 passes.
  DownButton->SetEnabled(Sel >= 0 && Sel < N - 1 && Move);
  BottomButton->SetEnabled(Sel >= 0 && Sel < N - 1 && Move);
  AddButton->SetEnabled(LstBxCommand->GetItemIndex() >= 0 && Allowed.Add);
  DeleteButton->SetEnabled(Sel >= 0 && Allowed.Delete);
  ClearButton->SetEnabled(N > 0 && Allowed.Clear);
}

// ---- list actions ----

void TCustomizerForm::TopButtonClick(TObject*) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  if (Sel < 0) return;
  // Move carries the entry's record along with its text, so nothing has to be reattached. The
  // selection then follows the item, letting the user go on moving it.
  LstBxToolBarItems->GetItems()->Move(Sel, 0);
  LstBxToolBarItems->SetItemIndex(0);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::BottomButtonClick(TObject*) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  if (Sel < 0) return;
  // Taken before the move, which leaves the count unchanged, so it is also the item's new index.
  const Integer Last = LstBxToolBarItems->GetCount() - 1;
  LstBxToolBarItems->GetItems()->Move(Sel, Last);
  LstBxToolBarItems->SetItemIndex(Last);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::UpButtonClick(TObject*) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  // Rejects both "nothing selected" (-1) and the first entry, which has no neighbour above to swap
  // with.
  if (Sel <= 0) return;
  LstBxToolBarItems->GetItems()->Exchange(Sel, Sel - 1);
  LstBxToolBarItems->SetItemIndex(Sel - 1);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::DownButtonClick(TObject*) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  // The last entry has no neighbour below, so Sel + 1 would lie outside the list.
  if (Sel < 0 || Sel >= LstBxToolBarItems->GetCount() - 1) return;
  LstBxToolBarItems->GetItems()->Exchange(Sel, Sel + 1);
  LstBxToolBarItems->SetItemIndex(Sel + 1);
  SetModified();
  UpdateButtons();
}

// Puts the entry after the selected one, or at the end when nothing or the last entry is selected.
// With 4 entries, selection 1 gives index 2 and selection 3 gives index 4. The list entry now
// holds the record, which FreeRecords or DeleteButtonClick deletes later.
void TCustomizerForm::InsertEntry(const AnsiString& Text, TATBItemProp* Rec) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  TStrings* L = LstBxToolBarItems->GetItems();
  Integer At;
  if (Sel < 0 || Sel >= L->GetCount() - 1) {
    At = L->GetCount();
    L->AddObject(Text, Rec);
  } else {
    At = Sel + 1;
    L->InsertObject(At, Text, Rec);
  }
  // Selecting the new entry makes several additions in a row appear in the order they were made.
  LstBxToolBarItems->SetItemIndex(At);
}

void TCustomizerForm::AddCommand(bool Glow) {
  const Integer Cmd = LstBxCommand->GetItemIndex();
  if (!Customizer_ || Cmd < 0 || Cmd >= LstBxCommand->GetCount()) return;
  // Item stays null, which marks the record as made in the dialog. No control is created here; the
  // record only describes one.
  auto* R = new TATBItemProp;
  R->NewButton = !Glow;
  R->NewGlowButton = Glow;
  R->CreatedByCustomizer = true;
  // "None" (the last icon entry) or no choice: no image.
  const Integer Icon = CmBxIcon->GetItemIndex();
  // With 5 images the box has 6 entries: choices 0 to 4 are image indexes, while 5 ("None") and -1
  // (no choice) both become -1.
  R->ImageIndex = Icon >= 0 && Icon < CmBxIcon->GetItems()->GetCount() - 1 ? Icon : -1;
  R->ForceImageIndex = true;
  R->Caption = LstBxCommand->GetItems()->Get(Cmd);
  R->Hint = R->Caption;
  R->Visible = true;
  // The position in the command list equals the position in Customizer_->Commands, because
  // FillLists adds the commands in that order.
  R->CommandIndex = Cmd;
  InsertEntry(R->Caption, R);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::AddButtonClick(TObject*) { AddCommand(false); }

void TCustomizerForm::AddGlowButtonClick(TObject*) { AddCommand(true); }

void TCustomizerForm::SeparatorButtonClick(TObject*) {
  if (!Customizer_ || !Customizer_->GetToolBar()) return;
  auto* R = new TATBItemProp;
  R->NewSeparator = true;
  R->CreatedByCustomizer = true;
  // Unique among the toolbar's controls and the separators already added here, so that every
  // new separator of one session keeps a name of its own.
  std::set<AnsiString> Pending;
  // Separators added earlier in this session are not on the toolbar yet, so their names can only
  // be found in the records. Upper case makes the set ignore case like SameText.
  for (Integer I = 0; I < LstBxToolBarItems->GetCount(); ++I)
    if (TATBItemProp* P = Record(I); P && P->NewSeparator) Pending.insert(UpperCase(P->Caption));
  TAdvCustomToolBar* TB = Customizer_->GetToolBar();
  AnsiString Name = UniqueControlName(TB, "AdvToolBarSeparator");
  // Example: AdvToolBarSeparator1 is on the toolbar and AdvToolBarSeparator2 is pending.
  // UniqueControlName proposes 2, which is pending; the loop then tries 1 and 2 in vain and stops
  // at 3.
  for (Integer N = 1; Pending.count(UpperCase(Name)) || NamedOnToolBar(TB, Name); ++N) Name = "AdvToolBarSeparator" + IntToStr(N);
  // For a new separator the caption field holds the component name, while the list shows the plain
  // word "Separator". WriteCustomizedLayout relies on this.
  R->Caption = Name;
  InsertEntry("Separator", R);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::DeleteButtonClick(TObject*) {
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  if (Sel < 0) return;
  // Deleted before the entry, whose slot holds the pointer. Only the record goes: the toolbar's
  // own control is not freed.
  delete Record(Sel);
  LstBxToolBarItems->GetItems()->Delete(Sel);
  const Integer N = LstBxToolBarItems->GetCount();
  // The following entry moves into the selection, or the new last one does. Deleting entry 2 of 3
  // selects 1, and deleting the only entry gives -1.
  LstBxToolBarItems->SetItemIndex(Sel < N ? Sel : N - 1);
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::ClearButtonClick(TObject*) {
  if (LstBxToolBarItems->GetCount() == 0) return;
  // Only a Yes clears: closing the box keeps the list.
  if (MessageDlg("Are you sure that you want to clear ToolBar?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  // Must precede Clear, which would drop the only pointers to the records.
  FreeRecords();
  LstBxToolBarItems->Clear();
  SetModified();
  UpdateButtons();
}

// ---- events ----

void TCustomizerForm::OkBitBtnClick(TObject*) {
  // The layout is written on every OK, whether or not anything was modified.
  WriteCustomizedLayout();
  SetModalResult(mrOk);
}

void TCustomizerForm::LstBxToolBarItemsClick(TObject*) { UpdateButtons(); }

void TCustomizerForm::LstBxToolBarItemsMouseUp(TObject*, TMouseButton, TShiftState, int, int) { UpdateButtons(); }

void TCustomizerForm::LstBxToolBarItemsDblClick(TObject* Sender) {
  // A double click obeys the same conditions as the Edit button, so separators and other controls
  // do not open the item dialog.
  if (BtnEdit->GetEnabled() && BtnEdit->GetVisible()) BtnEditClick(Sender);
}

void TCustomizerForm::EdtCaptionChange(TObject*) { SetModified(); }
void TCustomizerForm::CmBxGlphPosChange(TObject*) { SetModified(); }
void TCustomizerForm::ChkLargeIconClick(TObject*) { SetModified(); }

void TCustomizerForm::LstBxToolBarItemsDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
  // Entries of the item list are dragged to reorder them, commands to add them; drags from
  // elsewhere are refused.
  Accept = Source == LstBxToolBarItems || Source == LstBxCommand;
}

void TCustomizerForm::LstBxToolBarItemsDragDrop(TObject*, TObject* Source, int X, int Y) {
  if (Source == LstBxToolBarItems) {
    const Integer From = LstBxToolBarItems->GetItemIndex();
    // With true as second argument ItemAtPos gives -1 below the last entry, so a drop on empty
    // space changes nothing.
    const Integer To = LstBxToolBarItems->ItemAtPos({X, Y}, true);
    if (From < 0 || To < 0 || From == To) return;
    LstBxToolBarItems->GetItems()->Move(From, To);
    LstBxToolBarItems->SetItemIndex(To);
    SetModified();
  } else if (Source == LstBxCommand && LstBxCommand->GetItemIndex() >= 0) {
    // Works like the Add button: the new entry follows the selected one, and the drop position
    // plays no part.
    AddButtonClick(Source);
  }
}

void TCustomizerForm::LstBxCommandClick(TObject*) {
  const Integer Cmd = LstBxCommand->GetItemIndex();
  const Integer Last = CmBxIcon->GetItems()->GetCount() - 1;
  Integer Icon = Last;
  if (Cmd >= 0) {
    // Undoes the + 1 of FillLists. A stored 4 selects image 3; a stored 0, or an index beyond the
    // available images, leaves "None" selected.
    const auto Stored = static_cast<Integer>(reinterpret_cast<intptr_t>(LstBxCommand->GetItems()->GetObject(Cmd)));
    if (Stored > 0 && Stored - 1 < Last) Icon = Stored - 1;
  }
  CmBxIcon->SetItemIndex(Icon);
  UpdateButtons();
}

// Paints background, image and caption. X collects the caption's offset: with 16 pixel images from
// the list an image entry starts at 2 + 16 + 8 + 8 = 34, a separator at 18 and an entry without a
// record at 10.
void TCustomizerForm::LstBxToolBarItemsDrawItem(TWinControl*, int Index, TRect R, TOwnerDrawState State) {
  TCanvas* C = LstBxToolBarItems->GetCanvas();
  const bool Sel = State.Contains(odSelected);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Sel ? clHighlight : LstBxToolBarItems->GetColor());
  C->FillRect(R);
  C->GetFont()->Assign(LstBxToolBarItems->GetFont());
  C->GetFont()->SetColor(Sel ? clHighlightText : clWindowText);
  TCustomImageList* Images = ToolBarImages();
  TATBItemProp* P = Record(Index);
  Integer X = 2;
  if (P) {
    if (auto* B = dynamic_cast<TAdvToolBarButton*>(P->Item)) {
      // A button's own glyph takes precedence over the image list.
      if (!B->GetGlyph()->GetEmpty()) {
        C->Draw(R.Left + 2, R.Top + 2, B->GetGlyph());
        X += B->GetGlyph()->GetWidth();
      } else if (B->GetImageIndex() >= 0 && Images) {
        // The index comes from the record, not the control, so an image chosen in the item dialog
        // shows before anything reaches the toolbar. The range test covers "None" (-1) and indexes
        // beyond the list.
        if (P->ImageIndex >= 0 && P->ImageIndex < Images->GetCount()) Images->Draw(C, R.Left + 2, R.Top + 2, P->ImageIndex);
        X += Images->GetWidth() + 8;
      } else if (Images) {
        // The image's space stays reserved, which keeps the captions of buttons with and without
        // an image in line.
        X += Images->GetWidth() + 8;
      }
    } else if (dynamic_cast<TAdvToolBarSeparator*>(P->Item) || P->NewSeparator) {
      X += 8;
    } else if (P->NewButton || P->NewGlowButton) {
      // A new button has no control to ask for a glyph, so the toolbar's list and the record's
      // index are all there is to draw from.
      if (Images) {
        if (P->ImageIndex >= 0 && P->ImageIndex < Images->GetCount()) Images->Draw(C, R.Left + 2, R.Top + 2, P->ImageIndex);
        X += Images->GetWidth() + 8;
      }
    } else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(P->Item)) {
      if (!G->GetPicture()->GetEmpty()) {
        G->GetPicture()->Draw(C, Bounds(R.Left + 2, R.Top + 2, G->GetPicture()->GetWidth(), G->GetPicture()->GetHeight()));
        // A glow button may have a picture of its own or an image list of its own; the toolbar's
        // list is not used for it.
        X += G->GetPicture()->GetWidth();
      } else if (TCustomImageList* GI = G->GetImages()) {
        if (P->ImageIndex >= 0 && P->ImageIndex < GI->GetCount()) GI->Draw(C, R.Left + 2, R.Top + 2, P->ImageIndex);
        X += GI->GetWidth() + 8;
      }
    }
  }
  X += 8;
  // A clear brush keeps the text from painting over the background filled above. The solid style
  // is restored afterwards for the next user of the canvas.
  C->GetBrush()->SetStyle(bsClear);
  const Integer TH = C->TextHeight("X");
  C->TextRect(R, R.Left + X, R.Top + (LstBxToolBarItems->GetItemHeight() - TH) / 2, LstBxToolBarItems->GetItems()->Get(Index));
  C->GetBrush()->SetStyle(bsSolid);
}

namespace {
// An entry of an icon box: the image of that index, or "None" after the last image.
void DrawIconEntry(TCustomComboBox* Box, TCustomImageList* Images, int Index, TRect R, TOwnerDrawState State) {
  TCanvas* C = Box->GetCanvas();
  const bool Sel = State.Contains(odSelected);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Sel ? clHighlight : Box->GetColor());
  C->FillRect(R);
  // Without images the count is 0, so entry 0 is "None". Index -1 matches neither branch and
  // leaves just the background.
  const Integer Count = Images ? Images->GetCount() : 0;
  if (Index >= 0 && Index < Count) {
    Images->Draw(C, R.Left + 2, R.Top + 2, Index);
  } else if (Index == Count) {
    C->GetFont()->Assign(Box->GetFont());
    C->GetFont()->SetColor(Sel ? clHighlightText : clWindowText);
    C->GetBrush()->SetStyle(bsClear);
    C->TextOut(R.Left + 4, R.Top + (R.Height() - C->TextHeight("X")) / 2, Box->GetItems()->Get(Index));
    C->GetBrush()->SetStyle(bsSolid);
  }
}
}  // namespace

void TCustomizerForm::CmBxIconDrawItem(TWinControl*, int Index, TRect R, TOwnerDrawState State) {
  DrawIconEntry(CmBxIcon, ToolBarImages(), Index, R, State);
}

TCustomForm* TCustomizerForm::ActiveButtonDialog() { return ButtonDialog; }

void TCustomizerForm::BtnEditClick(TObject*) {
  // The second test keeps a nested call from opening another item dialog during the modal loop.
  if (!Customizer_ || ButtonDialog) return;
  const Integer Sel = LstBxToolBarItems->GetItemIndex();
  TATBItemProp* P = Record(Sel);
  auto* D = new TCusBtnForm(this);
  ButtonDialog = D;
  // Freeing this dialog (its owner) inside the modal loop frees that one too: neither is
  // touched again then.
  TComponentWatch Watch(this);
  struct TGuard {
    TCusBtnForm* D;
    TComponentWatch DialogWatch{D};
    // Runs on every return below. The dialog is deleted only if its watch says it still exists,
    // since its owner may already have freed it.
    ~TGuard() {
      ButtonDialog = nullptr;
      if (!DialogWatch.Gone()) delete D;
    }
  } Guard{D};
  // Needed before the dialog is shown: its icon box finds the images to draw through the
  // customizer.
  D->SetCustomizer(Customizer_);
  const TCustomizerTexts& T = Customizer_->Texts;
  const TCustomizerItemOptions& O = Customizer_->ItemOptions;
  D->LblBtnCaption->SetCaption(T.ButtonCaptionLabel);
  D->LblGlyph->SetCaption(T.ButtonIconLabel);
  D->ChkBtnVis->SetCaption(T.ButtonVisibleCheck);
  D->ChkBtnShowCap->SetCaption(T.ButtonShowCaptionCheck);
  D->LblBtnHint->SetCaption(T.ButtonHintLabel);
  D->SetCaption(T.ButtonDialogCaption);
  TCustomImageList* Images = ToolBarImages();
  const bool IconShown = O.Image && Images;
  if (IconShown) {
    D->CmBxGlyph->SetItemHeight(Images->GetHeight() + 3);
    // Same scheme as the icon box of the customizer: one empty entry per image, then "None".
    for (Integer I = 0; I < Images->GetCount(); ++I) D->CmBxGlyph->GetItems()->Add("");
    D->CmBxGlyph->GetItems()->Add("None");
  }
  D->CmBxGlyph->SetVisible(IconShown);
  if (P) {
    D->EdtBtnCaption->SetText(P->Caption);
    D->EdtBtnHint->SetText(P->Hint);
    D->ChkBtnVis->SetChecked(P->Visible);
    D->ChkBtnShowCap->SetChecked(P->ShowCaption);
    const Integer Count = Images ? Images->GetCount() : 0;
    // An index of -1 or one beyond the list selects the entry after the last image, which is
    // "None".
    D->CmBxGlyph->SetItemIndex(P->ImageIndex >= 0 && P->ImageIndex < Count ? P->ImageIndex : Count);
    auto* G = dynamic_cast<TAdvCustomGlowButton*>(P->Item);
    if (G && !G->CustomizerMade) {
      // The image of a glow button the customizer did not make cannot be changed here. Disabling
      // the box also makes the code after the modal loop skip the image, so the record keeps its
      // index.
      D->CmBxGlyph->SetEnabled(false);
      D->CmBxGlyph->SetItemIndex(-1);
    }
  }
  D->EdtBtnCaption->SetEnabled(O.Caption);
  D->EdtBtnHint->SetVisible(O.Hint);
  if (!O.Image) D->CmBxGlyph->SetVisible(false);
  D->ChkBtnShowCap->SetVisible(O.ShowCaption);
  D->ChkBtnVis->SetVisible(O.Visible);
  D->LblBtnHint->SetVisible(D->EdtBtnHint->GetVisible());
  D->LblGlyph->SetVisible(D->CmBxGlyph->GetVisible());
  // With the show-caption check hidden, the visible check moves up. If a label is visible, the
  // column layout below sets its left edge once more.
  if (!D->ChkBtnShowCap->GetVisible() && D->ChkBtnVis->GetVisible()) {
    D->ChkBtnVis->SetLeft(139);
    D->ChkBtnVis->SetTop(11);
  }
  // The labels share one column as wide as the widest of them.
  Integer W = 0;
  for (TLabel* L : {D->LblBtnCaption, D->LblBtnHint, D->LblGlyph})
    if (L->GetVisible()) W = std::max(W, L->GetWidth());
  if (W > 0) {
    // Example with labels 40, 30 and 25 wide: W is 40, the fields start at 52, and the labels are
    // placed at 7, 17 and 22 so that they all end at 47.
    for (TWinControl* E : {static_cast<TWinControl*>(D->EdtBtnCaption), static_cast<TWinControl*>(D->EdtBtnHint),
                           static_cast<TWinControl*>(D->CmBxGlyph)})
      E->SetLeft(W + 12);
    for (TLabel* L : {D->LblBtnCaption, D->LblBtnHint, D->LblGlyph}) L->SetLeft(W + 7 - L->GetWidth());
    // The checks stay at least 4 pixels right of the caption edit but never move left of where
    // they were.
    const Integer CheckLeft =
        std::max(D->ChkBtnShowCap->GetLeft(), D->EdtBtnCaption->GetLeft() + D->EdtBtnCaption->GetWidth() + 4);
    D->ChkBtnShowCap->SetLeft(CheckLeft);
    D->ChkBtnVis->SetLeft(CheckLeft);
    const Integer GroupRight = D->ChkBtnVis->GetLeft() + D->ChkBtnVis->GetWidth() + 3;
    // Group and form only grow to fit the checks; a size that already suffices is kept.
    if (D->GroupBox1->GetWidth() < GroupRight) D->GroupBox1->SetWidth(GroupRight);
    const Integer FormRight = D->GroupBox1->GetLeft() + D->GroupBox1->GetWidth() + 6;
    if (D->GetClientWidth() < FormRight) D->SetClientWidth(FormRight);
    // OK and Cancel meet at the middle: in a client width of 300 with a 75 wide OK button, OK
    // starts at 75 and Cancel at 150.
    D->BtnOk->SetLeft(D->GetClientWidth() / 2 - D->BtnOk->GetWidth());
    D->BtnCancel->SetLeft(D->BtnOk->GetLeft() + D->BtnOk->GetWidth());
  }
  const TPoint At = ClientToScreen({75, 120});
  D->SetBounds(At.X, At.Y, D->GetWidth(), D->GetHeight());
  const int R = D->ShowModal();
  // The two watches are tested first, because P and the dialog's controls may be gone along with
  // their forms. P is null when the selected entry has no record.
  if (Watch.Gone() || Guard.DialogWatch.Gone() || R != mrOk || !P) return;
  // Other items keep their record untouched. For a new separator this matters, as its caption
  // holds the component name.
  if (!(dynamic_cast<TAdvToolBarButton*>(P->Item) || dynamic_cast<TAdvCustomGlowButton*>(P->Item) || P->NewButton ||
        P->NewGlowButton))
    return;
  P->Caption = D->EdtBtnCaption->GetText();
  P->Hint = D->EdtBtnHint->GetText();
  P->Visible = D->ChkBtnVis->GetChecked();
  P->ShowCaption = D->ChkBtnShowCap->GetChecked();
  if (O.Image && D->CmBxGlyph->GetEnabled() && D->CmBxGlyph->GetVisible()) {
    const Integer Choice = D->CmBxGlyph->GetItemIndex();
    const Integer Last = D->CmBxGlyph->GetItems()->GetCount() - 1;
    // "None" stores no image.
    const Integer Image = Choice >= 0 && Choice < Last ? Choice : -1;
    // Only a real change forces the image; confirming the dialog with the same choice leaves the
    // flag as it was.
    if (Image != P->ImageIndex) {
      P->ForceImageIndex = true;
      P->ImageIndex = Image;
    }
  }
  // The list text has to follow the caption, as WriteCustomizedLayout names a new button after the
  // list text.
  LstBxToolBarItems->GetItems()->Put(Sel, P->Caption);
  SetModified();
}

// Stores the list as one ini section named after the customizer: first the general options, then
// each entry under its position in the list. Does nothing when storing is off or no file name is
// set.
void TCustomizerForm::WriteCustomizedLayout() {
  if (!Customizer_ || !Customizer_->IniEnabled || Customizer_->IniFileName.empty()) return;
  TAdvCustomToolBar* TB = Customizer_->GetToolBar();
  TIniFile Ini(Customizer_->IniFileName);
  Ini.BeginUpdate();  // one read and one write of the file for the whole layout
  const AnsiString S = Customizer_->GetName();
  // Without this, a shorter layout would leave the keys of the former extra items behind.
  Ini.EraseSection(S);
  if (EdtCaption->GetVisible()) Ini.WriteString(S, "ATBCaption", EdtCaption->GetText());
  if (CmBxGlphPos->GetVisible()) Ini.WriteInteger(S, "GlyphPosition", CmBxGlphPos->GetItemIndex());
  if (ChkLargeIcon->GetVisible()) Ini.WriteInteger(S, "LargeIcon", ChkLargeIcon->GetChecked() ? 1 : 0);
  const Integer N = LstBxToolBarItems->GetCount();
  Ini.WriteInteger(S, "ToolBarItemCount", N);
  const TCustomizerItemOptions& O = Customizer_->ItemOptions;
  // Writes just the properties the user may edit; for the others no key exists in the section.
  auto Options = [&](Integer I, TATBItemProp* P) {
    if (O.Image) {
      Ini.WriteInteger(S, CustomizedItemKey(I, ".ImageIndex"), P->ImageIndex);
      Ini.WriteInteger(S, CustomizedItemKey(I, ".ForceImageIndex"), P->ForceImageIndex ? 1 : 0);
    }
    if (O.Visible) Ini.WriteInteger(S, CustomizedItemKey(I, ".Visible"), P->Visible ? 1 : 0);
    if (O.ShowCaption) Ini.WriteInteger(S, CustomizedItemKey(I, ".ShowCaption"), P->ShowCaption ? 1 : 0);
    if (O.Caption) Ini.WriteString(S, CustomizedItemKey(I, ".Caption"), P->Caption);
    if (O.Hint) Ini.WriteString(S, CustomizedItemKey(I, ".Hint"), P->Hint);
  };
  // A new button is named after its text when that can name a component not in use yet;
  // otherwise after the text's letters and digits, numbered until free.
  std::set<AnsiString> Used;
  // All existing and pending names are collected before any new one is made up, so a new button
  // near the top cannot take the name of an item further down.
  for (Integer I = 0; I < N; ++I)
    if (TATBItemProp* P = Record(I)) {
      if (P->Item) Used.insert(UpperCase(P->Item->GetName()));
      else if (P->NewSeparator) Used.insert(UpperCase(P->Caption));
    }
  auto NewName = [&](const AnsiString& Text) {
    AnsiString Name = Text;
    // Examples: "Save" is used as it stands if free, otherwise it becomes "Save1". "Save As" is no
    // identifier, so it becomes "SaveAs", or "SaveAs1" if that is taken.
    if (!IsValidIdent(Name) || Used.count(UpperCase(Name)) || (TB && NamedOnToolBar(TB, Name))) {
      const AnsiString Base = IdentFrom(Text);
      Name = Base;
      for (Integer K = 1; Used.count(UpperCase(Name)) || (TB && NamedOnToolBar(TB, Name)); ++K) Name = Base + IntToStr(K);
    }
    // Reserves the name at once, so two new buttons with the same text get different names within
    // one run.
    Used.insert(UpperCase(Name));
    return Name;
  };
  for (Integer I = 0; I < N; ++I) {
    const AnsiString Text = LstBxToolBarItems->GetItems()->Get(I);
    TATBItemProp* P = Record(I);
    // A control of another kind is stored by name alone, with "-1" in place of a class name, which
    // keeps its position in the order.
    if (!P) {
      Ini.WriteString(S, CustomizedItemKey(I), Text);
      Ini.WriteString(S, CustomizedItemKey(I, ".ClassName"), "-1");
      continue;
    }
    if (P->Item) {
      const bool Glow = dynamic_cast<TAdvCustomGlowButton*>(P->Item) != nullptr;
      if (dynamic_cast<TAdvToolBarButton*>(P->Item) || Glow) {
        Ini.WriteString(S, CustomizedItemKey(I), P->Item->GetName());
        Ini.WriteString(S, CustomizedItemKey(I, ".ClassName"), Glow ? "ADVCUSTOMGLOWBUTTON" : "ADVTOOLBARBUTTON");
        // Only buttons the customizer made carry a command number; the others are known by their
        // name alone.
        if (P->CreatedByCustomizer) Ini.WriteInteger(S, CustomizedItemKey(I, ".CommandID"), P->CommandIndex);
        Options(I, P);
      } else if (dynamic_cast<TAdvToolBarSeparator*>(P->Item)) {
        Ini.WriteString(S, CustomizedItemKey(I), P->Item->GetName());
        Ini.WriteString(S, CustomizedItemKey(I, ".ClassName"), "ADVTOOLBARSEPARATOR");
      }
      continue;
    }
    if (!P->CreatedByCustomizer) continue;
    if (P->NewButton || P->NewGlowButton) {
      Ini.WriteString(S, CustomizedItemKey(I), NewName(Text));
      Ini.WriteString(S, CustomizedItemKey(I, ".ClassName"), P->NewGlowButton ? "ADVCUSTOMGLOWBUTTON" : "ADVTOOLBARBUTTON");
      Ini.WriteInteger(S, CustomizedItemKey(I, ".CommandID"), P->CommandIndex);
      Options(I, P);
    } else if (P->NewSeparator) {
      // The name comes from the record, because the list text is just "Separator" for all of them.
      Ini.WriteString(S, CustomizedItemKey(I), P->Caption);
      Ini.WriteString(S, CustomizedItemKey(I, ".ClassName"), "ADVTOOLBARSEPARATOR");
    }
  }
  // Pairs with BeginUpdate above. No return lies between the two, and a return added there would
  // skip this call.
  Ini.EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TCusBtnForm

TCusBtnForm::TCusBtnForm(TComponent* AOwner) : TForm(AOwner) { CreateCusBtnFormResource(this); }

// Only closes the dialog with mrOk. BtnEditClick then reads the controls and fills the record.
void TCusBtnForm::OkBitBtnClick(TObject*) { SetModalResult(mrOk); }

void TCusBtnForm::CmBxGlyphDrawItem(TWinControl*, int Index, TRect R, TOwnerDrawState State) {
  // The toolbar's image list is fetched at each paint, and a missing customizer or toolbar counts
  // as a list without images.
  DrawIconEntry(CmBxGlyph, Customizer_ && Customizer_->GetToolBar() ? Customizer_->GetToolBar()->GetImages() : nullptr,
                Index, R, State);
}
