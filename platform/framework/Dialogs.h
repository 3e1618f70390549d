// Dialogs: message boxes (MessageBox, MessageDlg, ShowMessage) as our own modal forms, the open
// and save dialogs and the folder browser. Every box and dialog goes through one request:
// a responder installed by a test answers it; without one the headless backend reports it as
// unexpected (with its text), and a native backend shows the box as our form and the file and
// folder dialogs through the chooser hook the backend installs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Forms.h"

// ---- Message boxes ----
enum : UINT {
  MB_OK = 0x0000,
  MB_OKCANCEL = 0x0001,
  MB_ABORTRETRYIGNORE = 0x0002,
  MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004,
  MB_RETRYCANCEL = 0x0005,
  MB_ICONHAND = 0x0010,
  MB_ICONERROR = 0x0010,
  MB_ICONSTOP = 0x0010,
  MB_ICONQUESTION = 0x0020,
  MB_ICONEXCLAMATION = 0x0030,
  MB_ICONWARNING = 0x0030,
  MB_ICONASTERISK = 0x0040,
  MB_ICONINFORMATION = 0x0040,
  MB_DEFBUTTON1 = 0x0000,
  MB_DEFBUTTON2 = 0x0100,
  MB_DEFBUTTON3 = 0x0200,
  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_TOPMOST = 0x40000,
};
// Answers of MessageBox (the same numbers as the modal results).
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// Shows Text in a modal box with the buttons and icon of Type; returns the IDxxx of the button
// pressed (IDCANCEL when the box is closed). An empty Caption shows "Error".
int MessageBox(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type);
// The framework's box: caption from the type ("Warning", "Error", "Information",
// "Confirmation", the application title for mtCustom); returns the mrXxx of the button.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// An OK box captioned with the application title.
void ShowMessage(const std::string& Msg);
// The form MessageDlg shows (not yet shown; the caller owns it). Its buttons carry the modal
// results; the default button is OK, else Yes; Escape answers Cancel, else No, else OK.
TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// ---- File and folder dialogs ----
enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
  ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

// One entry of a filter "Name (*.ext)|*.ext;*.ex2|...": its name and its patterns.
struct TFileFilter {
  std::string Name;
  std::vector<std::string> Patterns;
};
// Pairs of the filter text; a trailing name without patterns is dropped.
std::vector<TFileFilter> ParseFileFilter(const std::string& Filter);
// The extension to append: "*.onx", ".onx" and "onx" all give "onx".
std::string NormalizeDefaultExt(const std::string& DefaultExt);
// FileName with "." + extension appended when it has none (nothing when Ext is empty).
std::string ApplyDefaultExt(const std::string& FileName, const std::string& DefaultExt);

// ---- The request every box and dialog makes ----
enum TDialogKind { dkMessageBox, dkOpenFile, dkSaveFile, dkFolder };

struct TDialogRequest {
  TDialogKind Kind = dkMessageBox;
  std::string Caption;  // box caption or dialog title
  std::string Text;     // box text
  // Message boxes: the MB_* type, the dialog type and the button captions in their order with
  // the modal result each gives.
  UINT Type = MB_OK;
  TMsgDlgType DlgType = mtCustom;
  std::vector<std::pair<std::string, int>> Buttons;
  // File dialogs.
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;  // where the chooser starts (the dialog's initial folder or another)
  std::string FileName;
  std::string DefaultExt;
  TOpenOptions Options;
  // Folder browser.
  std::string StartFolder;
  bool NewFolderButton = true;
};

struct TDialogAnswer {
  // Message boxes: the result (IDxxx / mrXxx). File and folder dialogs: mrOk or mrCancel.
  int Result = mrCancel;
  std::string FileName;  // file or folder chosen
  std::vector<std::string> Files;  // multiple selection
  int FilterIndex = 0;  // 0 keeps the dialog's
};

using TDialogResponder = std::function<TDialogAnswer(const TDialogRequest& Request)>;
// Installed by tests; null removes it. Returns the previous one.
TDialogResponder SetDialogResponder(TDialogResponder Responder);
// Called for a box or dialog nobody answers in the headless backend (tests make it fail the
// test with the text). Without one, the request raises EUnexpectedDialog.
using TUnexpectedDialogHandler = std::function<void(const TDialogRequest& Request)>;
TUnexpectedDialogHandler SetUnexpectedDialogHandler(TUnexpectedDialogHandler Handler);
// "Caption: text" (or the title of a file dialog) for failure messages.
std::string DescribeDialogRequest(const TDialogRequest& Request);

class EUnexpectedDialog : public Exception {
  using Exception::Exception;
};

// The native choosers (file open/save and folder) the gtk backend installs: fill Answer and
// return true on OK, false on cancel.
using TNativeChooser = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;
void SetNativeChooser(TNativeChooser Chooser);

// Runs a request the way the running backend answers it.
TDialogAnswer RunDialogRequest(const TDialogRequest& Request);

// A responder that answers from a script and keeps every request: tests queue answers;
// a request with nothing queued goes to the unexpected handler (and is answered Cancel).
class TScriptedDialogs {
 public:
  TScriptedDialogs();
  ~TScriptedDialogs();
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;
  void Answer(int Result) { Queue_.push_back(TDialogAnswer{Result, {}, {}, 0}); }
  void AnswerFile(const std::string& FileName) { Queue_.push_back(TDialogAnswer{mrOk, FileName, {}, 0}); }
  void Cancel() { Answer(mrCancel); }
  const std::vector<TDialogRequest>& Requests() const { return Requests_; }
  size_t Pending() const { return Queue_.size(); }

 private:
  TDialogResponder Previous_;
  std::vector<TDialogAnswer> Queue_;
  std::vector<TDialogRequest> Requests_;
};

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TCommonDialog"; }
  virtual bool Execute() = 0;
  const std::string& GetTitle() const { return Title_; }
  void SetTitle(const std::string& V) { Title_ = V; }
  int GetHelpContext() const { return HelpContext_; }
  void SetHelpContext(int V) { HelpContext_ = V; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  std::string Title_;
  int HelpContext_ = 0;
};

class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  std::string ClassName() const override { return "TOpenDialog"; }
  // True when the user chose a file: FileName (and Files) hold the choice; with a DefaultExt
  // a name without extension gets it.
  bool Execute() override;
  const std::string& GetFileName() const { return FileName_; }
  void SetFileName(const std::string& V) { FileName_ = V; }
  TStrings* GetFiles() { return Files_.get(); }
  const std::string& GetFilter() const { return Filter_; }
  void SetFilter(const std::string& V) { Filter_ = V; }
  int GetFilterIndex() const { return FilterIndex_; }
  void SetFilterIndex(int V) { FilterIndex_ = V; }
  const std::string& GetDefaultExt() const { return DefaultExt_; }
  void SetDefaultExt(const std::string& V) { DefaultExt_ = V; }
  const std::string& GetInitialDir() const { return InitialDir_; }
  void SetInitialDir(const std::string& V) { InitialDir_ = V; }
  TOpenOptions GetOptions() const { return Options_; }
  void SetOptions(TOpenOptions V) { Options_ = V; }

 protected:
  virtual TDialogKind Kind() const { return dkOpenFile; }
  std::string FileName_;
  std::unique_ptr<TStringList> Files_;
  std::string Filter_;
  int FilterIndex_ = 1;
  std::string DefaultExt_;
  std::string InitialDir_;
  TOpenOptions Options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  std::string ClassName() const override { return "TSaveDialog"; }

 protected:
  TDialogKind Kind() const override { return dkSaveFile; }
};

// The folder browser: Title, the start folder (a trailing separator is removed; the current
// folder when empty) and whether the new-folder button is offered. True with Folder set on OK.
bool BrowseForFolder(const std::string& Title, const std::string& StartFolder, bool NewFolderButton,
                     std::string& Folder);
