// Unexpected errors: the problem dialog, and the report posted to the error log in the background.
#include <deque>
#include <mutex>

#include "editor/ErrorForm.h"
#include "editor/Unit2.h"
#include "editor/WebPost.h"
#include "platform/core/Process.h"
#include "platform/core/SysUtils.h"

// The reports waiting for the worker, each with its own copy of the fields, and the worker.
struct TErrorReports {
  struct TReport {
    AnsiString Server, Version, Description, Email, Address, Comment;
    Integer Port = 0;
  };
  std::mutex Lock;
  std::deque<TReport> Queue;
  bool Busy = false;  // the worker takes the queue (under Lock)
  TThread Worker;
};

void TForm2::CaptureLocalAddress() { LocalAddress = GetLocalIPAddress(); }

void TForm2::ShowExceptionDialog(TObject*, const Exception& E) {
  // A failing problem dialog must never start a chain of problem dialogs.
  try {
    Screen->SetCursor(crDefault);
    if (!fError) fError = new TfError(Application);
    if (fError->GetVisible()) return;
    fError->MainForm = this;
    fError->FreeNotification(this);
    fError->SetProblem(this, ErrorPrefix + E.Message, "An unexpected internal system error has occured.");
    // The dialog, or this window, may be freed by what the modal loop runs; nothing of this
    // window is used from here on.
    fError->ShowModal();
    TfError* shown = fError;
    fError = nullptr;
    if (shown) shown->Release();
    Application->ProcessMessages();
  } catch (...) {
  }
}

void TForm2::SendErrorReport() {
  if (!FErrorReports) FErrorReports = std::make_shared<TErrorReports>();
  TErrorReports& reports = *FErrorReports;
  bool start = false;
  {
    std::lock_guard<std::mutex> guard(reports.Lock);
    reports.Queue.push_back(
        {ErrorLogServer, VersionText, ErrorDescription, ErrorEmail, LocalAddress, ErrorComment, ErrorLogPort});
    if (!reports.Busy) start = reports.Busy = true;
  }
  if (!start) return;
  // The worker that last emptied the queue may not have ended yet.
  if (reports.Worker.GetRunning()) reports.Worker.WaitFor();
  reports.Worker.OnExecute = [this](TThread* Sender) { tdSendErrorRun(Sender); };
  reports.Worker.Start();
}

void TForm2::tdSendErrorRun(TThread*) {
  TErrorReports& reports = *FErrorReports;
  for (;;) {
    TErrorReports::TReport report;
    {
      std::lock_guard<std::mutex> guard(reports.Lock);
      if (reports.Queue.empty()) {
        reports.Busy = false;
        return;
      }
      report = reports.Queue.front();
      reports.Queue.pop_front();
    }
    // Every failure is silent: the user has been told about the problem already.
    try {
      TWebPost post;
      post.SetServer(report.Server);
      post.SetPort(report.Port);
      post.SetAction("/cgi-bin/errorlog.cgi");
      post.SetTimeOut(15000);
      const std::pair<const char*, AnsiString> fields[] = {
          {"SYSTEMNAME", "Quenlow"}, {"TITLE", report.Version},  {"DESCRIPT", report.Description},
          {"USERNAME", ""},          {"EMAIL", report.Email},    {"IDDATA", report.Address},
          {"SYSCODE", "6"},          {"ERRCODE", "990"},         {"COMMENT", report.Comment},
          {"REGCODE", ""},           {"STACK", ""}};
      for (const auto& [name, value] : fields) {
        TWebPostItem* item = post.GetItems()->Add();
        item->SetName(name);
        item->SetValue(value);
      }
      if (post.Post()) {
        // The server may answer with a message of its own; it is read and let go.
        const size_t open = post.Response.find("<MESSAGE>");
        if (open != AnsiString::npos) {
          const size_t from = open + 9, close = post.Response.find("</MESSAGE>", from);
          (void)post.Response.substr(from, close == AnsiString::npos ? AnsiString::npos : close - from);
        }
      }
    } catch (...) {
    }
  }
}

void TForm2::WaitForErrorReports() {
  if (FErrorReports && FErrorReports->Worker.GetRunning()) FErrorReports->Worker.WaitFor();
}
