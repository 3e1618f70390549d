#include "editor/RunScriptDialog.h"

#include "controls/AdvDirectoryEdit.h"
#include "editor/Unit2.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Process.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "editor/forms/FormResources.h"

TRunScriptDialog* RunScriptDialog = nullptr;

TRunScriptDialog::TRunScriptDialog(TComponent* AOwner) : TForm(AOwner) { CreateRunScriptDialogResource(this); }

TRunScriptDialog::~TRunScriptDialog() {
  if (RunScriptDialog == this) RunScriptDialog = nullptr;
}

void TRunScriptDialog::btnRunScriptClick(TObject*) {
  // Without its locations file the run command found no per-user folder: nothing to do. A file it
  // could not write (a full disk) is no reason to stop the run.
  if (!MainForm || MainForm->LocationsFile.empty() ||
      (!FileExists(MainForm->LocationsFile) && !MainForm->LocationsUnwritable))
    return;
  const AnsiString folder = AdvDirectoryEdit1->GetText();
  // Remembered before the folder is tested, so a folder without the product is kept too.
  MainForm->RememberProductFolder(folder, GetHandle());
  const AnsiString program = folder + "/" + ProductExecutable;
  if (!FileExists(program)) {
    MessageBox(GetHandle(), "The file \"" + AnsiString(ProductExecutable) + "\" does not exist in " + folder + "!",
               Application->GetTitle(), MB_ICONERROR | MB_OK);
    return;
  }
  // The project goes to the product as one argument: no shell, so no quoting of paths.
  if (!StartProcess(program, {MainForm->ProjectFileName})) {
    MessageBox(GetHandle(), "Ondrel could not be started from " + program + "!", Application->GetTitle(),
               MB_ICONERROR | MB_OK);
    return;
  }
  SetModalResult(mrOk);
  MessageBox(GetHandle(), "The command has been sent to Ondrel. The program is running in the background.",
             Application->GetTitle(), MB_ICONINFORMATION | MB_OK);
}

void TRunScriptDialog::btnCancelScriptClick(TObject*) { Close(); }
