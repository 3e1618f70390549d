// Run > "Run Script with Ondrel": save, find the product's folder, and let the run dialog start it.
#include "controls/AdvDirectoryEdit.h"
#include "editor/RunScriptDialog.h"
#include "editor/Unit2.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"

AnsiString TForm2::DefaultProductFolder() {
  const AnsiString programFiles = GetProgramFilesFolder();
  if (programFiles.empty()) return AnsiString();
  const AnsiString installed = programFiles + "/Ondrel V4";
  if (FileExists(installed + "/" + TRunScriptDialog::ProductExecutable)) return installed;
  return programFiles;
}

void TForm2::RunScript1Click(TObject*) {
  if (!HaveProjectToSave("There is no project to run!")) return;
  // The product runs what is in the file: only a project that was saved goes on to it.
  if (!SaveProject(false, true)) return;
  const AnsiString folder = ReadProductFolder();
  // The program makes the dialog at start-up; a window made without it gets one on first use.
  if (!RunScriptDialog) RunScriptDialog = new TRunScriptDialog(Application);
  RunScriptDialog->MainForm = this;
  RunScriptDialog->AdvDirectoryEdit1->SetText(folder);
  RunScriptDialog->ShowModal();
}

AnsiString TForm2::ReadProductFolder() {
  const AnsiString defaultFolder = DefaultProductFolder();
  LocationsSection = "Ondrel Path";
  LocationsFile.clear();
  LocationsUnwritable = false;
  AnsiString folder;
  const AnsiString userFolder = GetUserConfigFolder();
  if (!userFolder.empty()) {
    if (!DirectoryExists(userFolder)) ForceDirectories(userFolder, PrivateFolderMode);
    const AnsiString file = userFolder + "/Locations.ini";
    LocationsFile = file;
    if (FileExists(file)) {
      folder = TIniFile(file).ReadString(LocationsSection, "1", defaultFolder);
    } else {
      folder = defaultFolder;
      LocationsUnwritable = !RememberProductFolder(defaultFolder, GetHandle());
    }
  }
  return folder;
}

bool TForm2::RememberProductFolder(const AnsiString& Folder, HWND Owner) {
  try {
    TIniFile(LocationsFile).WriteString(LocationsSection, "1", Folder);
    return true;
  } catch (const std::exception& E) {
    MessageBox(Owner, "The product's folder cannot be remembered:\r\n" + AnsiString(E.what()), Application->GetTitle(),
               MB_ICONWARNING | MB_OK);
    return false;
  }
}
