/*
 * Builds the dialog from its form resource; destroying the instance held in AboutBox clears that
 * global.
 */
#include "editor/AboutBox.h"

#include "editor/forms/FormResources.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) { CreateAboutBoxResource(this); }

TAboutBox::~TAboutBox() {
  if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::btnCloseAboutBoxClick(TObject*) { SetModalResult(mrOk); }
