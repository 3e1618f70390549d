// The program's entry: starts the editor in a window of the desktop.
#include <cstdio>
#include <string>

#include "editor/AboutBox.h"
#include "editor/ErrorForm.h"
#include "editor/RunScriptDialog.h"
#include "editor/SPHTMLHelp.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Forms.h"
#include "platform/gtk/GtkBackend.h"

// Starts the program: the desktop backend is installed first, since the forms need a display, and
// a failure there ends the process with code 1. Form2 is created ahead of the error form and the
// script dialog because both are handed its pointer before the message loop runs.
TForm2* Form2 = nullptr;

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  std::string error;
  if (!InstallGtkBackend(&error)) {
    std::fprintf(stderr, "Quenlow needs a desktop display: %s\n", error.c_str());
    return 1;
  }
  SPHTMLHelpInitialization();
  Application->Initialize();
  Application->SetTitle("Quenlow");
  Application->SetHelpFile("QuenlowHelp.chm");
  Application->CreateForm(Form2);
  Application->CreateForm(AboutBox);
  Application->CreateForm(fError);
  fError->MainForm = Form2;
  Application->CreateForm(RunScriptDialog);
  RunScriptDialog->MainForm = Form2;
  Application->Run();
  SPHTMLHelpFinalization();
  return 0;
}
