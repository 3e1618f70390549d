/*
 * Shows an error as HTML text and passes it, with the user's address and comment, to the main
 * form. SetProblem comes first: it fills the dialog and stores the plain strings that bCloseClick
 * copies into the main form before calling SendErrorReport. Closing sets mrOk even when no main
 * form is found.
 */
#include "editor/ErrorForm.h"

#include "controls/AdvEdit.h"
#include "editor/Unit2.h"
#include "htmltext/HTMLText.h"
#include "htmltext/MiniHtmlUtils.h"
#include "platform/framework/StdCtrls.h"
#include "editor/forms/FormResources.h"

TfError* fError = nullptr;

namespace {

// The text as it must read inside markup: the message of an error may hold anything.
AnsiString EscapeMarkup(const AnsiString& S) {
  AnsiString out;
  for (char c : S) {
    // Each source character is escaped once, so the ampersands of inserted entities are not
    // escaped again: "a<b" becomes "a&lt;b".
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

TfError::TfError(TComponent* AOwner) : TForm(AOwner) { CreateErrorFormResource(this); }

TfError::~TfError() {
  if (fError == this) fError = nullptr;
}

void TfError::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // Without this, bCloseClick would use a destroyed form; with null it falls back to the
  // application's main form.
  if (Operation == opRemove && AComponent == MainForm) MainForm = nullptr;
}

void TfError::FormCreate(TObject*) {}

void TfError::FormActivate(TObject*) { BringToFront(); }

void TfError::SetProblem(TObject*, const AnsiString& Problem, const AnsiString& Title) {
  TStrings* lines = lError->GetHTMLText();
  lines->BeginUpdate();
  lines->Clear();
  if (!Title.empty()) {
    lines->Add(Title);
    lines->Add("<br><br><br>The problem discovered was <b>");
  } else {
    lines->Add("<br>The problem discovered was <b>");
  }
  lines->Add(EscapeMarkup(Problem));
  lines->EndUpdate();
  FIntroduction = StripMiniHtml(lines->Get(0) + (lines->GetCount() > 2 ? lines->Get(1) : AnsiString()));
  FProblem = Problem;
  eEmail->SetText("");
  mComment->GetLines()->Clear();
}

void TfError::bCloseClick(TObject*) {
  TForm2* main = MainForm ? MainForm : dynamic_cast<TForm2*>(Application->GetMainForm());
  if (main) {
    // The plain text of the dialog, with the message as it was raised, not as escaped for show.
    main->ErrorDescription = FIntroduction + FProblem;
    main->ErrorEmail = eEmail->GetText();
    AnsiString comment;
    TStrings* lines = mComment->GetLines();
    for (Integer i = 0; i < lines->GetCount(); ++i) comment += lines->Get(i) + "\r\n";
    main->ErrorComment = comment;
    main->SendErrorReport();
  }
  SetModalResult(mrOk);
}
