// The form resources: each function makes a form's components with the form as owner, names
// them, sets their stored properties (a styler's Style first) and binds their events.
#pragma once

#include "platform/core/Colors.h"

class TComponent;
class TWinControl;
class TAdvToolButton;

class TForm2;
class TAboutBox;
class TRunScriptDialog;
class TfError;

void CreateForm2Resource(TForm2* Form);
// Parts of the main window's resource, each in a unit of its own.
void CreateForm2ProblemList(TForm2* Form);
void CreateForm2PropertyGrid(TForm2* Form);
void CreateForm2StatusButtons(TForm2* Form);
void CreateAboutBoxResource(TAboutBox* Form);
void CreateRunScriptDialogResource(TRunScriptDialog* Form);
void CreateErrorFormResource(TfError* Form);

namespace FormResources {

// The forms' olive theme.
constexpr TColor OliveGreen = 9224369;   // red 177, green 192, blue 140
constexpr TColor OliveLight = 13627626;  // red 234, green 240, blue 207

// One of the program's own tool buttons (the dialogs' Close and Run buttons, the add and remove
// button): 81 x 22 at (X, Y), flat and rounded, olive in every state with an olive frame while
// hot or pressed and a black one otherwise, not following the desktop's theme.
TAdvToolButton* OliveToolButton(TComponent* Owner, const char* Name, TWinControl* Parent, int X, int Y,
                                const char* Caption);

// A component of the form, owned and named.
template <typename T>
T* Make(TComponent* Owner, const char* Name) {
  T* c = new T(Owner);
  c->SetName(Name);
  return c;
}

}  // namespace FormResources
