// The form resources: each function makes a form's components with the form as owner, names
// them, sets their stored properties (a styler's Style first) and binds their events.
#pragma once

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
