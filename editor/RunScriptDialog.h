// The "Run Script" dialog: the folder of the comparison product, confirmed or changed by the
// user, and the button that starts the product on the saved project.
#pragma once

#include "platform/framework/Forms.h"

class TAdvPanel;
class TAdvDirectoryEdit;
class TRTFLabel;
class TAdvToolButton;
class TForm2;

class TRunScriptDialog : public TForm {
 public:
  explicit TRunScriptDialog(TComponent* AOwner);
  ~TRunScriptDialog() override;
  std::string ClassName() const override { return "TRunScriptDialog"; }

  TAdvPanel* AdvPanel1 = nullptr;
  TAdvDirectoryEdit* AdvDirectoryEdit1 = nullptr;
  TRTFLabel* RTFLabel1 = nullptr;
  TAdvToolButton* btnRunScript = nullptr;
  TAdvToolButton* btnCancelScript = nullptr;

  // The main window whose project and locations file the buttons use.
  TForm2* MainForm = nullptr;

  void btnRunScriptClick(TObject* Sender);
  void btnCancelScriptClick(TObject* Sender);

  // The product's executable, looked for in the chosen folder.
  static constexpr const char* ProductExecutable = "ondrelv4.exe";
};

// The application's run dialog (made at start-up, after the problem dialog).
extern TRunScriptDialog* RunScriptDialog;
