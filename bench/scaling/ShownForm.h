// A fresh application in the project's fonts with one shown form of 640 x 480 on the headless
// screen, and a tree view on it: what the rows that time controls stand on.
#pragma once

#include <cstdlib>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"

inline TForm* ShownForm() {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  TForm* Form = new TForm(Application);
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  return Form;
}

inline TTreeView* ShownTree(TForm* Form) {
  auto* Tree = new TTreeView(Form);
  Tree->SetParent(Form);
  Tree->SetBounds(0, 0, 300, 400);
  Application->ProcessMessages();
  return Tree;
}
