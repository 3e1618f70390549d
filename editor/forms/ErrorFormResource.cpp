// The problem dialog's form resource.
#include "editor/forms/FormResources.h"

#include "controls/AdvEdit.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "editor/ErrorForm.h"
#include "htmltext/HTMLText.h"
#include "platform/framework/ImageCtrls.h"
#include "platform/framework/StdCtrls.h"

using namespace FormResources;

namespace {

// The form is both owner and parent, so the text sits directly on it and is freed with it. The
// content is left empty for the caller to fill.
THTMLStaticText* HtmlText(TfError* F, const char* Name, int X, int Y, int W, int H) {
  auto* t = new THTMLStaticText(F);
  t->SetName(Name);
  t->SetParent(F);
  t->SetBounds(X, Y, W, H);
  t->GetFont()->SetName("Tahoma");
  t->GetFont()->SetSize(9);
  return t;
}

// Sets only the position, not a size, so a longer text needs a look at what stands to its right.
TLabel* Caption(TfError* F, const char* Name, const char* Text, int X, int Y) {
  auto* l = new TLabel(F);
  l->SetName(Name);
  l->SetParent(F);
  l->SetLeft(X);
  l->SetTop(Y);
  l->SetCaption(Text);
  l->GetFont()->SetName("Tahoma");
  l->GetFont()->SetSize(8);
  return l;
}

// Pen and brush get the same colour, so a shape one pixel wide or high shows as a solid line.
TShape* Line(TfError* F, const char* Name, int X, int Y, int W, int H, TColor Color) {
  auto* s = new TShape(F);
  s->SetName(Name);
  s->SetParent(F);
  s->SetBounds(X, Y, W, H);
  s->GetPen()->SetColor(Color);
  s->GetBrush()->SetColor(Color);
  return s;
}

}  // namespace

void CreateErrorFormResource(TfError* F) {
  F->SetName("fError");
  F->SetBorderStyle(bsDialog);
  // With no border icons the title bar has no close button, which leaves the Close button below as
  // the visible way out.
  F->SetBorderIcons({});
  F->SetCaption("Problem");
  F->SetClientWidth(487);
  F->SetClientHeight(452);
  F->SetColor(OliveGreen);
  F->SetPosition(poMainFormCenter);
  F->GetFont()->SetName("Tahoma");
  F->GetFont()->SetSize(8);

  F->HTMLStaticText1 = HtmlText(F, "HTMLStaticText1", 9, 5, 468, 60);
  F->HTMLStaticText1->SetBorderWidth(1);
  F->HTMLStaticText1->GetHTMLText()->Add(
      "<b>Application Problem</B><br><br>There is a problem which is unexpected. We are sorry ");
  F->HTMLStaticText1->GetHTMLText()->Add("for the inconvenience.");
  F->Shape1 = Line(F, "Shape1", 0, 72, 487, 1, clSilver);

  // The area for the problem's own text, empty at this point. It ends at 216, just above the line
  // at 219.
  F->lError = HtmlText(F, "lError", 9, 76, 468, 140);
  F->lError->SetColor(clWhite);
  F->Shape2 = Line(F, "Shape2", 0, 219, 487, 1, clSilver);

  F->Label1 = Caption(F, "Label1", "Please enter your email address for follow up", 8, 228);
  F->Label2 = Caption(F, "Label2", "Email", 8, 259);
  F->eEmail = new TAdvEdit(F);
  F->eEmail->SetName("eEmail");
  F->eEmail->SetParent(F);
  F->eEmail->SetBounds(64, 255, 289, 21);
  F->eEmail->SetEditType(etString);
  F->eEmail->SetFlat(true);
  F->eEmail->SetColor(clWhite);

  F->Label3 = Caption(F, "Label3", "Comment", 8, 288);
  F->mComment = new TMemo(F);
  F->mComment->SetName("mComment");
  F->mComment->SetParent(F);
  F->mComment->SetBounds(64, 288, 413, 112);
  F->mComment->SetBorderStyle(bsNone);
  // Enter is not taken as a line break in the comment; Ctrl+Enter still makes one.
  F->mComment->SetWantReturns(false);
  // The memo has no border, so two lines draw its right and bottom edges. They lie just outside
  // it, at 64 + 413 = 477 and 288 + 112 = 400, and are each one pixel longer than the memo so that
  // they meet in the corner. Moving or resizing the memo means moving both.
  F->Shape4 = Line(F, "Shape4", 477, 288, 1, 113, clSilver);
  F->Shape5 = Line(F, "Shape5", 64, 400, 414, 1, clSilver);
  F->Shape3 = Line(F, "Shape3", 0, 410, 487, 1, clSilver);

  F->Panel1 = new TAdvPanel(F);
  F->Panel1->SetName("Panel1");
  F->Panel1->SetParent(F);
  // Docked to the bottom, the panel covers 416 to 452 of the client height, below the line at 410.
  F->Panel1->SetAlign(alBottom);
  F->Panel1->SetHeight(36);
  F->Panel1->SetColor(OliveGreen);
  F->Panel1->SetColorTo(OliveLight);
  F->Panel1->SetBevelOuter(bvNone);

  // Centred in the width: 203 + 81 + 203 is 487.
  F->btnCloseAboutBox = OliveToolButton(F, "btnCloseAboutBox", F->Panel1, 203, 6, "Close");
  F->btnCloseAboutBox->OnClick = [F](TObject* S) { F->bCloseClick(S); };

  F->OnCreate = [F](TObject* S) { F->FormCreate(S); };
  F->OnActivate = [F](TObject* S) { F->FormActivate(S); };
  // Comes last, when all components, properties and events are in place.
  F->Loaded();
}
