// Unexpected errors: the problem dialog the exception handler shows, and the reports its Close
// button posts to an error log, here a local HTTP server started by the test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "controls/AdvEdit.h"
#include "controls/AdvToolBtn.h"
#include "editor/ErrorForm.h"
#include "editor/Unit2.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/net/HttpPost.h"
#include "support/ScreenSupport.h"
#include "tests/editor/window/MainWindowSupport.h"

std::string ErrorLines(TfError* D);
std::string ErrorPlainText(TfError* D);

namespace {

// An HTTP server on 127.0.0.1 that answers every request after Delay and keeps the bodies.
class ErrorLogServer {
 public:
  explicit ErrorLogServer(int DelayMs = 0) : delay_(DelayMs) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) ADD_FAILURE();
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    Port = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ErrorLogServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> g(lock_);
    return bodies_;
  }

  int Port = 0;

 private:
  void Serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string data;
      char buf[4096];
      size_t end = std::string::npos, length = 0;
      for (;;) {
        if (end == std::string::npos && (end = data.find("\r\n\r\n")) != std::string::npos) {
          const size_t at = data.find("Content-Length:");
          length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 15));
        }
        if (end != std::string::npos && data.size() >= end + 4 + length) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_));
      {
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(data.substr(0, data.find("\r\n")));
        bodies_.push_back(end == std::string::npos ? "" : data.substr(end + 4));
      }
      const std::string reply = "<html><MESSAGE>Thank you</MESSAGE></html>";
      const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) +
                                   "\r\nConnection: close\r\n\r\n" + reply;
      ::send(c, response.data(), response.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  int fd_ = -1;
  int delay_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> requests_, bodies_;
};

// The body a report with these fields is posted as, in the fixed order.
std::string ReportBody(const std::string& Description, const std::string& Email, const std::string& Address,
                       const std::string& Comment) {
  return EncodeFormFields({{"SYSTEMNAME", "Quenlow"},
                           {"TITLE", "1.0"},
                           {"DESCRIPT", Description},
                           {"USERNAME", ""},
                           {"EMAIL", Email},
                           {"IDDATA", Address},
                           {"SYSCODE", "6"},
                           {"ERRCODE", "990"},
                           {"COMMENT", Comment},
                           {"REGCODE", ""},
                           {"STACK", ""}});
}

const char* const Title = "An unexpected internal system error has occured.";

class ProblemReport : public MainWindow {
 protected:
  // Raises E through the application's handler; While runs once the problem dialog shows.
  void Raise(const std::string& Message, const std::function<void(TfError*)>& While) {
    if (!fError) fError = new TfError(Application);
    TfError* dialog = fError;
    auto* timer = new TTimer(dialog);
    timer->SetInterval(20);
    shown_ = false;
    timer->OnTimer = [&, timer, dialog](TObject*) {
      timer->SetEnabled(false);
      shown_ = true;
      While(dialog);
      if (dialog->GetVisible() && dialog->GetModalResult() == mrNone) dialog->SetModalResult(mrCancel);
    };
    Exception e(Message);
    Application->HandleException(Application, &e);
  }
  static std::string Lines(TfError* D) { return ErrorLines(D); }
  bool shown_ = false;
};

TEST_F(ProblemReport, TheDialogShowsTheProblemAndCloseSendsTheReport) {
  StartWith({});
  ShowWindow();
  ErrorLogServer server;
  form->ErrorLogServer = "127.0.0.1";
  form->ErrorLogPort = server.Port;
  // A message with markup characters shows as text and reaches the report unchanged.
  const std::string message = "List index out of bounds (5) <b> & \"more\"";
  Raise(message, [&](TfError* D) {
    EXPECT_EQ(D->GetCaption(), "Problem");
    EXPECT_EQ(D->GetClientWidth(), 487);
    EXPECT_EQ(D->GetClientHeight(), 452);
    EXPECT_EQ(Lines(D), std::string("[") + Title + "][<br><br><br>The problem discovered was <b>]"
                        "[List index out of bounds (5) &lt;b&gt; &amp; &quot;more&quot;]");
    EXPECT_NE(ErrorPlainText(D).find("(5) &lt;b&gt;"), std::string::npos);
    ASSERT_TRUE(SaveScreenArea({D->GetHandle()}, OutputPath("problem-dialog.png")));
    // The headline box and the problem box hold text; the comment box is empty.
    EXPECT_GT(DarkPixels(D, {9, 5, 477, 65}), 300);
    EXPECT_GT(DarkPixels(D, {9, 76, 477, 216}), 500);
    EXPECT_EQ(DarkPixels(D, {70, 292, 470, 396}), 0);
    // A problem while the dialog is open is dropped; the dialog stays as it was.
    Exception again("second");
    form->ShowExceptionDialog(form, again);
    EXPECT_TRUE(D->GetVisible());
    EXPECT_EQ(Lines(D).find("second"), std::string::npos);
    D->eEmail->SetText("user@example.com");
    D->mComment->GetLines()->Add("abc");
    D->btnCloseAboutBox->Click();
  });
  EXPECT_TRUE(shown_);
  // Released after closing: the next problem gets a fresh dialog.
  Pump();
  EXPECT_EQ(fError, nullptr);
  form->WaitForErrorReports();
  ASSERT_EQ(server.Bodies().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "POST /cgi-bin/errorlog.cgi HTTP/1.1");
  const std::string description = std::string(Title) + "\r\n\r\n\r\nThe problem discovered was " + message;
  EXPECT_EQ(form->ErrorDescription, description);
  EXPECT_EQ(server.Bodies()[0], ReportBody(description, "user@example.com", form->LocalAddress, "abc\r\n"));
}

TEST_F(ProblemReport, AnEmptyMessageAndEmptyFields) {
  StartWith({});
  ShowWindow();
  ErrorLogServer server;
  form->ErrorLogServer = "127.0.0.1";
  form->ErrorLogPort = server.Port;
  Raise("", [&](TfError* D) {
    // The title, the introduction, nothing in bold.
    EXPECT_EQ(Lines(D), std::string("[") + Title + "][<br><br><br>The problem discovered was <b>][]");
    D->btnCloseAboutBox->Click();
  });
  form->WaitForErrorReports();
  ASSERT_EQ(server.Bodies().size(), 1u);
  EXPECT_EQ(server.Bodies()[0],
            ReportBody(std::string(Title) + "\r\n\r\n\r\nThe problem discovered was ", "", form->LocalAddress, ""));
  // Without a title only the short introduction comes before the problem.
  auto* d = new TfError(Application);
  d->SetProblem(nullptr, "x", "");
  EXPECT_EQ(Lines(d), "[<br>The problem discovered was <b>][x]");
  delete d;
}

TEST_F(ProblemReport, ReportsAreQueuedEachWithItsOwnFields) {
  StartWith({});
  // The server takes its time: the second report comes while the first is on its way.
  ErrorLogServer server(300);
  form->ErrorLogServer = "127.0.0.1";
  form->ErrorLogPort = server.Port;
  form->ErrorDescription = "first";
  form->ErrorEmail = "a@example.com";
  form->ErrorComment = "one\r\n";
  form->SendErrorReport();
  form->ErrorDescription = "second";
  form->ErrorEmail = "b@example.com";
  form->ErrorComment = "two\r\n";
  form->SendErrorReport();
  form->WaitForErrorReports();
  ASSERT_EQ(server.Bodies().size(), 2u);
  EXPECT_EQ(server.Bodies()[0], ReportBody("first", "a@example.com", form->LocalAddress, "one\r\n"));
  EXPECT_EQ(server.Bodies()[1], ReportBody("second", "b@example.com", form->LocalAddress, "two\r\n"));
  // A later report starts the worker again.
  form->ErrorDescription = "third";
  form->SendErrorReport();
  form->WaitForErrorReports();
  EXPECT_EQ(server.Bodies().size(), 3u);
}

TEST_F(ProblemReport, WithoutTheServerTheDialogClosesAtOnceAndNothingIsSaid) {
  StartWith({});
  ShowWindow();
  int port = 0;
  {
    ErrorLogServer gone;
    port = gone.Port;
  }
  form->ErrorLogServer = "127.0.0.1";
  form->ErrorLogPort = port;
  Raise("boom", [](TfError* D) { D->btnCloseAboutBox->Click(); });
  form->WaitForErrorReports();
}

}  // namespace
