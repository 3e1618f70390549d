// The editor's own nested loops: the problem dialog the main window shows for an unexpected
// error, run modally, with the main window (freed with the scene's form) or the dialog itself
// freed from inside it; then the dialog is closed by its window's close request (the key) or
// by a click on its Close button.
#include "editor/loops/LoopTable.h"
#include "support/ScreenSupport.h"

#include "controls/AdvToolBtn.h"
#include "editor/ErrorForm.h"
#include "editor/Unit2.h"

namespace {

using loops::TLoopRow;
using loops::TLoopScene;

// The main window belongs to the scene's form, so that freeing the form frees it; the dialog is
// the application's, as the main window makes it.
void BuildErrorDialog(TLoopScene& S) {
  auto* Main = new TForm2(S.Form);
  // A report sent by Close goes nowhere: nothing listens on this port.
  Main->ErrorLogServer = "127.0.0.1";
  Main->ErrorLogPort = 1;
  S.Data = Main;
  if (!fError) fError = new TfError(Application);
  S.Component = fError;
}
void RunErrorDialog(TLoopScene& S) {
  auto* Main = static_cast<TForm2*>(S.Data);
  Exception E("List index out of bounds (5)");
  Main->ShowExceptionDialog(Main, E);
  // The dialog goes once it was shown, whatever went inside its loop.
  Application->ProcessMessages();
  EXPECT_EQ(fError, nullptr);
}
void ReleaseErrorDialog(TLoopScene& S) { static_cast<TCustomForm*>(S.Component)->Release(); }
// The dialog has no key of its own: the window's close request ends it.
void CloseErrorDialog(TLoopScene& S) {
  if (S.End == loops::enMouse) {
    const TPoint P = fError ? Center(fError->btnCloseAboutBox) : TPoint{5, 900};
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    return;
  }
  if (fError && fError->HandleAllocated()) PostMessage(fError->GetHandle(), WM_CLOSE);
}

const std::vector<TLoopRow>& EditorRows() {
  using loops::frComponent;
  using loops::kAllFrees;
  static const std::vector<TLoopRow> Rows{
      {"problem dialog", BuildErrorDialog, RunErrorDialog, kAllFrees, 0, nullptr, nullptr, CloseErrorDialog},
      {"problem dialog released", BuildErrorDialog, RunErrorDialog, frComponent, 0, ReleaseErrorDialog, nullptr,
       CloseErrorDialog},
  };
  return Rows;
}

}  // namespace

QUENLOW_LOOP_TABLE(EditorLoops, EditorRows);
